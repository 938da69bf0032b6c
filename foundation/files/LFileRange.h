#pragma once
// Copying a range of one open file into another.

#include <cstdint>

// Copies `length` bytes of `in`, starting at `offset`, to `out` at its current
// file position (which moves past them); `in`'s own position is not used.
// In-kernel where the file systems allow it, else through a buffer. When the
// copy appends to `out`, holes of a sparse `in` stay holes. False when a read
// or write failed or `in` ended before the range did.
bool LCopyFileRange(int in, std::uint64_t offset, int out, std::uint64_t length);
