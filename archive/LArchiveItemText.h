#pragma once
// A text field of an archive item (its name, folder and display texts).
//
// Listings make items by the hundred thousand, so a text takes 16 bytes in
// the item: up to 14 bytes are kept inside it, a longer text lives in a
// shared block that copies of the item and the following items with the same
// text (the items of one folder, set one after the other) refer to. Texts are
// cut to at most 4,095 bytes, never inside a UTF-8 sequence, as the program's
// fixed path texts are; Set() tells the caller when a text did not fit.
//
// Reading is as with the fixed texts: c_str() (never null), the conversion
// to const char*, size(), IsEmpty().

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "foundation/text/LFormatArgs.h"

class LArchiveItemText {
public:
    // A longer text, shared by the fields that hold it.
    struct Block {
        std::uint32_t references;  // changed atomically
        std::uint32_t length;
        char text[1];
    };

    // The longest text kept (the program's path limit less the terminator).
    static constexpr std::size_t kMaxLength = 4095;

    LArchiveItemText() = default;
    LArchiveItemText(const char* source) { Set(source); }
    LArchiveItemText(const LArchiveItemText& other);
    LArchiveItemText& operator=(const LArchiveItemText& other);
    ~LArchiveItemText() { Release(); }

    // Copies at most 4,095 bytes, cut at a UTF-8 character boundary (and at a
    // zero byte within a view). Answers false when the text had to be cut
    // (the cut text is stored all the same). A null text gives "".
    bool Set(const char* source);
    bool Set(std::string_view source);
    LArchiveItemText& operator=(const char* source) {
        Set(source);
        return *this;
    }

    // The bounded formatter (at most 4,095 bytes); answers false when output
    // was dropped.
    template <typename... Args>
    bool Format(const char* format, const Args&... args) {
        return LWithFormatArgs([&](LFormatArgs list) { return FormatList(format, list); }, args...);
    }
    bool FormatList(const char* format, LFormatArgs args);

    const char* c_str() const { return IsShared() ? SharedBlock()->text : inline_; }
    operator const char*() const { return c_str(); }
    std::string_view view() const { return std::string_view(c_str(), size()); }
    std::size_t size() const { return IsShared() ? SharedBlock()->length : static_cast<unsigned char>(inline_[kTag]); }
    bool IsEmpty() const { return c_str()[0] == 0; }

    // Texts of the same identity hold the same text (equal texts may still
    // differ in identity): a cheap key for tables of the texts that items
    // share, such as their folders.
    struct Identity {
        std::uint64_t first = 0;
        std::uint64_t second = 0;
        bool operator==(const Identity&) const = default;
    };
    Identity IdentityOf() const {
        Identity identity;
        std::memcpy(&identity, inline_, sizeof identity);
        return identity;
    }

private:
    static constexpr std::size_t kTag = 15;                 // byte holding the length, or kSharedTag
    static constexpr unsigned char kSharedTag = 0xFF;
    static constexpr std::size_t kInlineCapacity = kTag - 1;  // bytes kept inside, the terminator apart

    bool IsShared() const { return static_cast<unsigned char>(inline_[kTag]) == kSharedTag; }
    Block* SharedBlock() const;
    void Release();
    void Store(const char* text, std::size_t length);

    // Inline: the text, its terminator, and its length in the last byte.
    // Shared: the block's address in the first bytes and kSharedTag last.
    char inline_[16] = {};
};
