/*
 * Implements a list that owns an array of separately allocated texts. Both ways of adding an item
 * get their slot from one growth routine, fill it, then raise the count and write the null slot
 * behind it. Growth moves only the pointers, so a text keeps its address until it is removed or
 * the list is cleared, overwritten by a move or destroyed.
 */
#include "foundation/text/LStringList.h"

#include <cstring>
#include <utility>

namespace {
constexpr std::uint64_t kGrowthFactor = 8;
}

// One entry is set aside for the closing null, so a single slot gives capacity 0 and the first
// addition already grows the array.
LStringListTemplate<char>::LStringListTemplate(std::uint64_t slots) {
    if (slots == 0) return;
    items = new char*[slots]();
    capacity = slots - 1;
}

LStringListTemplate<char>::LStringListTemplate(LStringListTemplate&& other) noexcept
    : items(std::exchange(other.items, nullptr)),
      count(std::exchange(other.count, 0)),
      capacity(std::exchange(other.capacity, 0)) {}

LStringListTemplate<char>& LStringListTemplate<char>::operator=(LStringListTemplate&& other) noexcept {
    if (this != &other) {
        // The old texts must go first, as the next lines overwrite the only pointers to them.
        FreeAll();
        items = std::exchange(other.items, nullptr);
        count = std::exchange(other.count, 0);
        capacity = std::exchange(other.capacity, 0);
    }
    return *this;
}

LStringListTemplate<char>::~LStringListTemplate() { FreeAll(); }

void LStringListTemplate<char>::FreeAll() {
    for (std::uint64_t i = 0; i < count; ++i) delete[] items[i];
    delete[] items;
    items = nullptr;
    count = 0;
    capacity = 0;
}

// The first array has 8 entries and capacity 7; the eighth item finds count 7 and moves to 64
// entries with capacity 63. The count is left for the caller to raise.
char** LStringListTemplate<char>::NextSlot() {
    if (count >= capacity) {
        std::uint64_t slots = items ? (capacity + 1) * kGrowthFactor : kGrowthFactor;
        char** fresh = new char*[slots]();
        if (items) std::memcpy(fresh, items, count * sizeof(char*));
        delete[] items;
        items = fresh;
        capacity = slots - 1;
    }
    return &items[count];
}

// The text may be an item of this same list, since growing the array does not move it.
char* LStringListTemplate<char>::Add(const char* text) {
    if (!text) text = "";
    std::size_t n = std::strlen(text) + 1;
    char** slot = NextSlot();
    char* copy = new char[n];
    std::memcpy(copy, text, n);
    *slot = copy;
    items[++count] = nullptr;
    return copy;
}

char* LStringListTemplate<char>::AddBuffer(std::uint64_t size) {
    char** slot = NextSlot();
    // At least one byte is needed to hold the terminator written next.
    char* buffer = new char[size ? size : 1];
    buffer[0] = 0;
    *slot = buffer;
    items[++count] = nullptr;
    return buffer;
}

std::int32_t LStringListTemplate<char>::Find(const char* text) const {
    if (!text) return -1;
    for (std::uint64_t i = 0; i < count; ++i) {
        if (std::strcmp(items[i], text) == 0) return static_cast<std::int32_t>(i);
    }
    return -1;
}

void LStringListTemplate<char>::RemoveAt(std::uint64_t index) {
    if (index >= count) return;
    delete[] items[index];
    // With 5 items and index 1, three pointers move down and slot 4 becomes the null end. Order is
    // kept, but later items change index.
    std::memmove(&items[index], &items[index + 1], (count - index - 1) * sizeof(char*));
    --count;
    items[count] = nullptr;
}

void LStringListTemplate<char>::Clear() {
    for (std::uint64_t i = 0; i < count; ++i) delete[] items[i];
    count = 0;
    if (items) items[0] = nullptr;
}
