#pragma once
// The program's log: "Tessary.log" in the log folder (GetLogFolder), one
// line per entry, "YYYY-MM-DD hh:mm:ss text" ("YYYY-MM-DD hh:mm:ss TAG text"
// from a thread with a log tag, LThreadTags.h), appended.
//
// The file is private (0600), never reached through a link (a link at its
// name, or a log folder that is a link, makes the log refuse to write), and
// bounded: when an entry would take it past its limit, the file becomes
// "Tessary.log.1" (replacing the previous one) and a new file starts. Entries
// never hold passwords; callers leave them out. Writing is serialised, so
// threads may log at once.

#include <cstdint>
#include <mutex>
#include <string>

class LLogFile {
public:
    static constexpr std::uint64_t kDefaultLimitBytes = 1 << 20;

    // A log in the given folder (made, 0700, when missing) with the given
    // size limit; the program's own log is Shared().
    LLogFile(std::string folder, std::uint64_t limitBytes = kDefaultLimitBytes);
    ~LLogFile();
    LLogFile(const LLogFile&) = delete;
    LLogFile& operator=(const LLogFile&) = delete;

    // The program's log, in the log folder.
    static LLogFile& Shared();

    // Appends one entry (a line break inside the text is written as a blank).
    // False when the log cannot be written.
    bool Write(const char* text);

    const std::string& Folder() const { return folder_; }
    std::string Path() const { return folder_ + "/Tessary.log"; }
    // Entries and bytes written by this object.
    std::uint64_t EntriesWritten() const { return entries_; }
    std::uint64_t BytesWritten() const { return bytes_; }

private:
    bool Open();
    void Close();

    std::string folder_;
    std::uint64_t limit_;
    std::recursive_mutex mutex_;
    int folderFd_ = -1;
    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::uint64_t entries_ = 0;
    std::uint64_t bytes_ = 0;
};
