#pragma once
// Allocations that answer null instead of failing.
//
// A request of at most 1,000,000 bytes is always attempted; a larger one is
// refused when it exceeds half of LGetAvailableMemory, so that code with a
// smaller fallback buffer does not ask for memory the system cannot give.

#include <cstdint>

// Array new that never throws; null when refused or when the system says no.
std::uint8_t* LNewArrayChecked(std::uint64_t size);
// Frees *buffer and stores a new array from LNewArrayChecked (content not
// kept); answers the new array.
std::uint8_t* LReallocBuffer(std::uint8_t** buffer, std::uint64_t size);

// An array of n 32-bit units under the rule of LNewArrayChecked.
std::uint32_t* LNewArrayOf32(std::uint64_t n);
// Frees *array and stores a new one from LNewArrayOf32 (content not kept);
// answers the new array.
std::uint32_t* LReplaceArrayOf32(std::uint32_t** array, std::uint64_t n);

// A singly linked list of owned byte buffers.
struct LBufferListNode {
    LBufferListNode* next = nullptr;
    std::uint8_t* buffer = nullptr;  // array new, owned
};
// Frees every record from the head on (the buffer, then the record) and leaves
// the head null.
void LFreeBufferList(LBufferListNode** head);
