#pragma once
// How much memory the process may still ask for.
//
// The readers take the folder that stands for /proc (null: /proc itself) so
// that tests can point them at a fake one.

#include <cstdint>

// (MemFree + Inactive) of <procRoot>/meminfo in bytes; 0 when it cannot be read.
std::uint64_t LGetUsableMemory(const char* procRoot = nullptr);
// MemFree of <procRoot>/meminfo in bytes; 0 when it cannot be read.
std::uint64_t LGetFreePhysicalMemory(const char* procRoot = nullptr);
// The smaller of (soft data-size limit minus the process's virtual size from
// <procRoot>/self/statm, never below 0; nothing subtracted when statm cannot be
// read) and LGetUsableMemory. All ones when the limit cannot be read.
std::uint64_t LGetAvailableMemory(const char* procRoot = nullptr);
