#pragma once
// Plain and buffered files, and whole-file reading.

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

#include "foundation/text/LString.h"

// A file descriptor (-1 when closed), closed with the object.
class LFile {
public:
    LFile() = default;
    explicit LFile(int descriptor) : fd(descriptor) {}
    ~LFile() { Close(); }
    LFile(const LFile&) = delete;
    LFile& operator=(const LFile&) = delete;

    // open() with close-on-exec added; closes a file still open first.
    bool Open(const char* path, int flags, mode_t mode = 0666);
    void Close();
    bool IsOpen() const { return fd >= 0; }

    // Reads one line into the buffer (size bytes, terminated), without its
    // end. CR, LF, CR LF and LF CR end a line; bytes beyond size - 1 are read
    // and dropped. True when a line end was met; at the end of the file, true
    // when any byte was read.
    bool ReadLine(char* buffer, std::size_t size);
    // Reads up to count bytes and terminates after them (the buffer holds
    // count + 1 bytes). Answers the bytes read; 0 on a closed file.
    std::size_t Read(char* buffer, std::size_t count);
    // True when every byte was written; with a closed file true only for an
    // empty text.
    bool WriteString(const char* text);
    // The text and "\n"; false on a closed file.
    bool WriteLine(const char* text);

    int fd = -1;
};

// Line reading through an 8192-byte buffer; LF, CR and CR LF end lines.
class LBufferedFile {
public:
    LBufferedFile() = default;
    ~LBufferedFile() { Close(); }
    LBufferedFile(const LBufferedFile&) = delete;
    LBufferedFile& operator=(const LBufferedFile&) = delete;

    // Opens the file read-only.
    bool Open(const char* path);
    // Takes over an open descriptor.
    void Attach(int descriptor);
    void Close();
    bool IsOpen() const { return fd >= 0; }

    // The same contract as LFile::ReadLine.
    bool ReadLine(char* buffer, std::size_t size);

    int fd = -1;

private:
    // Makes a byte available; false at the end of the file.
    bool Fill();

    char buffer_[8192];
    std::size_t position_ = 0;
    std::size_t count_ = 0;
};

// The largest file LReadFile takes.
inline constexpr std::uint64_t kLReadFileLimit = 3000000000ull;

// Reads the whole file, under a shared lock (waiting up to 5 s for a writer),
// into the string and terminates it. False when the file cannot be opened or
// locked, cannot be read, or is larger than 3,000,000,000 bytes.
bool LReadFile(const char* path, LString& text);

// LReadFile, then by the first bytes: FF FE is UTF-16 little-endian, FE FF
// UTF-16 big-endian, both converted to UTF-8 after the mark (up to a 0 unit);
// EF BB BF is UTF-8, taken after the mark; anything else is taken unchanged.
bool LReadTextFile(const char* path, LString& text);
