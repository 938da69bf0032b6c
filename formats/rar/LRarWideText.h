#pragma once
// The wide (wchar_t, UTF-32 here) texts of the rar library's interface.

#include <cstddef>
#include <string>

// UTF-32 text (ended by 0) to UTF-8, whole; "" for null. Malformed code
// points become U+FFFD.
std::string LRarWideToUtf8(const wchar_t* text);
// UTF-8 to UTF-32 into a buffer of capacity characters, always terminated
// when capacity > 0; false when the text did not fit whole or was malformed.
bool LRarUtf8ToWide(wchar_t* output, const std::string& text, std::size_t capacity);
