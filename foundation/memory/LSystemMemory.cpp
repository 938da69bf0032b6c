/*
 * Reads small /proc text files and turns their numbers into byte counts. ReadProcFile fetches the
 * text and MemInfoBytes finds a line in it. LGetAvailableMemory joins the meminfo figures with the
 * process's data limit and its size from statm. Sums and products saturate at UINT64_MAX, so a
 * huge value never wraps into a small one.
 */
#include "foundation/memory/LSystemMemory.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t kMaxProcFile = 64 * 1024;

// The start of a small /proc file as text (at most 64 KiB); false when it
// cannot be read.
bool ReadProcFile(const char* procRoot, const char* name, std::string* text) {
    const std::string path = std::string(procRoot ? procRoot : "/proc") + "/" + name;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    text->assign(kMaxProcFile, '\0');
    std::size_t filled = 0;
    bool ok = true;
    // One read may give less than asked, so reading goes on until the end of the file, an error or
    // a full buffer. An interrupted read is tried again.
    while (filled < kMaxProcFile) {
        ssize_t n = read(fd, text->data() + filled, kMaxProcFile - filled);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        filled += static_cast<std::size_t>(n);
    }
    close(fd);
    text->resize(filled);
    return ok;
}

// The number that the text starts with (after blanks), saturating.
std::uint64_t LeadingNumber(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    std::uint64_t value = 0;
    // Without a leading digit from_chars leaves value untouched, so the answer is 0.
    const auto [end, error] = std::from_chars(text, text + std::strlen(text), value);
    (void)end;
    return error == std::errc::result_out_of_range ? UINT64_MAX : value;
}

// The value of a "Name:   1234 kB" line of meminfo in bytes.
bool MemInfoBytes(const std::string& text, const char* name, std::uint64_t* bytes) {
    // The colon keeps Inactive from matching a line such as Inactive(anon).
    std::string key = std::string(name) + ":";
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        if (text.compare(at, key.size(), key) == 0) {
            // The key holds no newline, so a match lies within this line and the length cannot go
            // below 0.
            std::string line = text.substr(at + key.size(), end - at - key.size());
            std::size_t digits = line.find_first_not_of(" \t");
            if (digits == std::string::npos || line[digits] < '0' || line[digits] > '9') return false;
            // A line with 2048 kB gives 2048 * 1024 = 2097152 bytes.
            const std::uint64_t kib = LeadingNumber(line.c_str());
            *bytes = kib > UINT64_MAX / 1024 ? UINT64_MAX : kib * 1024;
            return true;
        }
        at = end + 1;
    }
    return false;
}

std::uint64_t SaturatingMultiply(std::uint64_t a, std::uint64_t b) {
    // Testing a first avoids a division by zero.
    if (a && b > UINT64_MAX / a) return UINT64_MAX;
    return a * b;
}

}  // namespace

std::uint64_t LGetUsableMemory(const char* procRoot) {
    std::string text;
    std::uint64_t free = 0, inactive = 0;
    if (!ReadProcFile(procRoot, "meminfo", &text)) return 0;
    // Both lines are needed: one missing or malformed makes the whole answer 0, not a partial sum.
    if (!MemInfoBytes(text, "MemFree", &free) || !MemInfoBytes(text, "Inactive", &inactive)) return 0;
    return free > UINT64_MAX - inactive ? UINT64_MAX : free + inactive;
}

std::uint64_t LGetFreePhysicalMemory(const char* procRoot) {
    std::string text;
    std::uint64_t free = 0;
    if (!ReadProcFile(procRoot, "meminfo", &text) || !MemInfoBytes(text, "MemFree", &free)) return 0;
    return free;
}

std::uint64_t LGetAvailableMemory(const char* procRoot) {
    rlimit limit{};
    if (getrlimit(RLIMIT_DATA, &limit) != 0) return UINT64_MAX;
    std::uint64_t room = limit.rlim_cur == RLIM_INFINITY ? UINT64_MAX : static_cast<std::uint64_t>(limit.rlim_cur);

    // The first field of statm is the virtual size in pages.
    std::string statm;
    if (ReadProcFile(procRoot, "self/statm", &statm) && !statm.empty() && statm[0] >= '0' && statm[0] <= '9') {
        // With a limit of 10000000 bytes, 1000 pages of 4096 bytes leave room for 5904000.
        const std::uint64_t pages = LeadingNumber(statm.c_str());
        long pageSize = sysconf(_SC_PAGESIZE);
        std::uint64_t virtualSize = SaturatingMultiply(pages, pageSize > 0 ? static_cast<std::uint64_t>(pageSize) : 4096);
        // A process already above its limit has no room left.
        room = room > virtualSize ? room - virtualSize : 0;
    }
    // An unreadable meminfo counts as 0 here and so decides the result.
    return std::min(room, LGetUsableMemory(procRoot));
}
