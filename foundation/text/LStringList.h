#pragma once
// The string list: an array of owned zero-terminated texts.
//
// items holds count texts, each in its own buffer, followed by a null slot;
// capacity counts the usable slots (the array has capacity + 1 entries). The
// array grows eightfold when full: 0, 8, 64, 512 ... entries. An empty list may
// have no array at all.

#include <cstdint>

template <typename C> class LStringListTemplate;

template <>
class LStringListTemplate<char> {
public:
    char** items = nullptr;
    std::uint64_t count = 0;
    std::uint64_t capacity = 0;

    LStringListTemplate() = default;
    // A list with an array of `slots` entries (capacity slots - 1).
    explicit LStringListTemplate(std::uint64_t slots);
    LStringListTemplate(const LStringListTemplate&) = delete;
    LStringListTemplate& operator=(const LStringListTemplate&) = delete;
    LStringListTemplate(LStringListTemplate&& other) noexcept;
    LStringListTemplate& operator=(LStringListTemplate&& other) noexcept;
    ~LStringListTemplate();

    // Appends a copy of the text (null counts as "") and answers the copy.
    char* Add(const char* text);
    // Appends a new buffer of `size` bytes holding the empty text and answers it.
    char* AddBuffer(std::uint64_t size);
    // Index of the first item equal to the text (byte compare), or -1.
    std::int32_t Find(const char* text) const;
    // Frees the item at the index and closes the gap; past the end nothing happens.
    void RemoveAt(std::uint64_t index);
    // Frees every item and keeps the array.
    void Clear();

    const char* operator[](std::uint64_t index) const { return items[index]; }

private:
    // Makes room for one more item; answers the slot to fill.
    char** NextSlot();
    void FreeAll();
};

using LStringList = LStringListTemplate<char>;
