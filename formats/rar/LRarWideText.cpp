#include "formats/rar/LRarWideText.h"

#include <vector>

#include "foundation/text/LUtf.h"

std::string LRarWideToUtf8(const wchar_t* text) {
    if (text == nullptr) return std::string();
    std::vector<char32_t> points;
    for (const wchar_t* p = text; *p != 0; ++p) points.push_back(static_cast<char32_t>(*p));
    points.push_back(0);
    std::string out(points.size() * 4 + 1, '\0');
    Utf32ToUtf8(out.data(), points.data(), out.size());
    out.resize(std::char_traits<char>::length(out.c_str()));
    return out;
}

bool LRarUtf8ToWide(wchar_t* output, const std::string& text, std::size_t capacity) {
    if (capacity == 0) return false;
    std::vector<char32_t> points(capacity, 0);
    const int result = Utf8ToUtf32(points.data(), text.c_str(), capacity);
    for (std::size_t i = 0; i < capacity; ++i) {
        output[i] = static_cast<wchar_t>(points[i]);
        if (points[i] == 0) break;
    }
    return result == kUtfDone;
}
