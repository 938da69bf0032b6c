/*
 * Reads and writes files through raw descriptors. LFile goes to the system for each operation and
 * holds no bytes itself, so the descriptor's offset is its position; LBufferedFile reads blocks
 * ahead, so there the offset can be past what the caller has seen. LReadFile uses an LFile to load
 * a whole file under a shared lock, and LReadTextFile turns that result into UTF-8 according to
 * its leading mark. Reads interrupted by a signal are repeated, and a descriptor of -1 means
 * closed.
 */
#include "foundation/files/LFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/files/LFileBasics.h"
#include "foundation/files/LFileLock.h"
#include "foundation/text/LUtf.h"

namespace {

// One byte; false at the end of the file or on an error.
bool ReadByte(int fd, char* c) {
    for (;;) {
        ssize_t n = read(fd, c, 1);
        if (n == 1) return true;
        if (n < 0 && errno == EINTR) continue;
        return false;
    }
}

// Keeps a byte when there is room for it and the terminator.
void Keep(char* buffer, std::size_t size, std::size_t& length, char c) {
    // Holds length to at most size - 1, so the callers can put the terminator at buffer[length].
    // With size 4 the line "abcdef" leaves "abc".
    if (size > 0 && length + 1 < size) buffer[length++] = c;
}

}  // namespace

bool LFile::Open(const char* path, int flags, mode_t mode) {
    Close();
    if (!path || !*path) return false;
    fd = open(path, flags | O_CLOEXEC, mode);
    return fd >= 0;
}

void LFile::Close() {
    if (fd >= 0) close(fd);
    fd = -1;
}

bool LFile::ReadLine(char* buffer, std::size_t size) {
    std::size_t length = 0;
    bool any = false;
    bool ended = false;
    char c;
    while (fd >= 0 && ReadByte(fd, &c)) {
        any = true;
        if (c == '\r' || c == '\n') {
            ended = true;
            char next;
            // CR LF and LF CR are thus one end, while LF LF is two. A byte that is no partner
            // belongs to the next line and is put back by moving the offset, which needs a
            // descriptor that can seek.
            char pair = c == '\r' ? '\n' : '\r';
            if (ReadByte(fd, &next) && next != pair) lseek(fd, -1, SEEK_CUR);
            break;
        }
        Keep(buffer, size, length, c);
    }
    if (size > 0) buffer[length] = 0;
    return ended || any;
}

std::size_t LFile::Read(char* buffer, std::size_t count) {
    std::size_t total = 0;
    // One read may bring less than asked, as from a pipe, so this goes on until count is reached,
    // the input ends or an error comes.
    while (fd >= 0 && total < count) {
        ssize_t n = read(fd, buffer + total, count - total);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        total += static_cast<std::size_t>(n);
    }
    buffer[total] = 0;
    return total;
}

bool LFile::WriteString(const char* text) {
    std::size_t length = text ? std::strlen(text) : 0;
    if (fd < 0) return length == 0;
    return LWriteAll(fd, text, length);
}

bool LFile::WriteLine(const char* text) {
    // Checked here because WriteString accepts an empty text on a closed file, and the newline
    // would then go to descriptor -1.
    if (fd < 0) return false;
    return WriteString(text) && LWriteAll(fd, "\n", 1);
}

bool LBufferedFile::Open(const char* path) {
    Close();
    if (!path || !*path) return false;
    fd = open(path, O_RDONLY | O_CLOEXEC);
    return fd >= 0;
}

void LBufferedFile::Attach(int descriptor) {
    Close();
    fd = descriptor;
}

void LBufferedFile::Close() {
    if (fd >= 0) close(fd);
    fd = -1;
    // Drops the bytes read ahead; otherwise the next descriptor's first lines would come from the
    // previous file.
    position_ = count_ = 0;
}

bool LBufferedFile::Fill() {
    // Unread bytes are kept, so ReadLine can call this before every byte and the system is asked
    // only when the block is used up.
    if (position_ < count_) return true;
    if (fd < 0) return false;
    for (;;) {
        ssize_t n = read(fd, buffer_, sizeof buffer_);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        position_ = 0;
        count_ = static_cast<std::size_t>(n);
        return true;
    }
}

bool LBufferedFile::ReadLine(char* buffer, std::size_t size) {
    std::size_t length = 0;
    bool any = false;
    bool ended = false;
    while (Fill()) {
        char c = buffer_[position_++];
        any = true;
        if (c == '\n') {
            ended = true;
            break;
        }
        if (c == '\r') {
            ended = true;
            // When the CR was the last byte of the block, Fill loads the next one, so a split CR
            // LF still ends one line. LF CR is not joined here: "a\n\rb" gives "a", "" and "b".
            if (Fill() && buffer_[position_] == '\n') ++position_;
            break;
        }
        Keep(buffer, size, length, c);
    }
    if (size > 0) buffer[length] = 0;
    return ended || any;
}

bool LReadFile(const char* path, LString& text) {
    if (!path || !*path) return false;
    LFile file;
    if (!file.Open(path, O_RDONLY)) return false;
    // The lock lasts until the destructor of file closes the descriptor, so it covers the
    // measuring and all reads below.
    if (FlockWithRetry(file.fd, LOCK_SH, 5000) != 0) return false;
    struct stat st;
    if (fstat(file.fd, &st) != 0 || static_cast<std::uint64_t>(st.st_size) > kLReadFileLimit) return false;
    std::uint64_t expected = static_cast<std::uint64_t>(st.st_size);
    LString content;
    content.Reserve(expected + 1);
    for (;;) {
        if (content.length + 1 >= content.capacity) {
            // Full: the file may have grown since it was measured (or has no
            // size, like a pipe). Look for one more byte before growing.
            char extra;
            ssize_t n = read(file.fd, &extra, 1);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return false;
            if (n == 0) break;
            if (content.length + 1 > kLReadFileLimit) return false;
            // Doubles the capacity, or adds 65536 while it is smaller, so input of unknown size
            // needs few growths.
            std::uint64_t more = content.capacity < 65536 ? 65536 : content.capacity;
            content.Reserve(content.capacity + more);
            content.data[content.length++] = extra;
            continue;
        }
        ssize_t n = read(file.fd, content.data + content.length, content.capacity - 1 - content.length);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        content.length += static_cast<std::uint64_t>(n);
        if (content.length > kLReadFileLimit) return false;
    }
    content.data[content.length] = 0;
    // Reached only on success; a failed read leaves the caller's string as it was.
    text = std::move(content);
    return true;
}

bool LReadTextFile(const char* path, LString& text) {
    LString raw;
    if (!LReadFile(path, raw)) return false;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(raw.data);
    bool littleEndian = raw.length >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
    bool bigEndian = raw.length >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF;
    if (littleEndian || bigEndian) {
        // Leaves out the mark and drops an odd last byte: 7 bytes give (7 - 2) / 2 = 2 units.
        std::size_t units = (raw.length - 2) / 2;
        std::vector<char16_t> wide(units + 1);
        for (std::size_t i = 0; i < units; ++i) {
            unsigned a = bytes[2 + 2 * i], b = bytes[3 + 2 * i];
            wide[i] = static_cast<char16_t>(littleEndian ? (a | b << 8) : (a << 8 | b));
        }
        wide[units] = 0;
        // Every unit becomes at most three bytes (a pair of two units four).
        std::vector<char> utf8(units * 3 + 1);
        Utf16ToUtf8(utf8.data(), wide.data(), utf8.size());
        text = utf8.data();
        return true;
    }
    if (raw.length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        LString rest;
        rest = "";
        rest.Append(raw.data + 3, raw.length - 3);
        text = std::move(rest);
        return true;
    }
    text = std::move(raw);
    return true;
}
