#pragma once
// Small helpers shared by the file operations of this folder.

#include <cstddef>
#include <string>
#include <sys/stat.h>

// Folder walks stop descending here: every level holds an open folder.
inline constexpr int kLMaxTreeDepth = 256;

// The same file (device and inode).
inline bool LSameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Writes every byte, resuming after interruptions and partial writes.
bool LWriteAll(int fd, const void* data, std::size_t length);

// Reads exactly length bytes, resuming after interruptions and partial
// reads; false on a read error or an early end of the file.
bool LReadExact(int fd, void* data, std::size_t length);

// Appends everything left to read from the descriptor to text, resuming after
// interruptions; false on a read error or when more than limit bytes came.
bool LReadAll(int fd, std::string* text, std::size_t limit = std::string::npos);
