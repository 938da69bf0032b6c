/*
 * Writes a text report for a crashed process and later finds the newest report that belongs to
 * this program. In the handler process, RunCrashHandlerProcess reads a crash record from standard
 * input, and LWriteCrashReport adds the executable and memory mappings taken from the process's
 * folder under procRoot. A later run calls FindLatestCrashReport, which checks names or header
 * lines and collects the matches in a list that owns its texts. Writer and finder are tied by the
 * file name's prefix and by the header labels and values, so a change to one side must be made to
 * the other.
 */
#include "services/core/crash/LCrashReportFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/files/LBundle.h"
#include "foundation/files/LReplacementFile.h"
#include "foundation/files/LStandardFolders.h"
#include "foundation/system/LCrashSignals.h"

namespace {

constexpr const char kProgramName[] = "Tessary";
// This counts the terminating zero, so a line piece or a value holds at most 259 bytes.
constexpr std::size_t kLineLimit = 260;

struct Mapping {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::uint64_t offset = 0;
    std::string path;
};

std::vector<Mapping> ReadMappings(const std::string& mapsPath) {
    std::vector<Mapping> mappings;
    std::ifstream in(mapsPath);
    std::string line;
    while (std::getline(in, line)) {
        Mapping m;
        unsigned long long start = 0, end = 0, offset = 0;
        int pathAt = 0;
        // Permissions, device and inode are skipped, which leaves three stored numbers, and %n is
        // not counted among them. It records where the path starts, so a path with blanks is kept
        // whole. A mapping without a file gets an empty path.
        if (std::sscanf(line.c_str(), "%llx-%llx %*s %llx %*s %*s %n", &start, &end, &offset, &pathAt) < 3) continue;
        m.start = start;
        m.end = end;
        m.offset = offset;
        if (pathAt > 0 && static_cast<std::size_t>(pathAt) <= line.size()) m.path = line.substr(static_cast<std::size_t>(pathAt));
        mappings.push_back(std::move(m));
    }
    return mappings;
}

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ReadLink(const std::string& path) {
    char buffer[4096];
    const ssize_t n = readlink(path.c_str(), buffer, sizeof buffer - 1);
    // readlink adds no terminating zero, so the string is built from the returned length. An error
    // or an empty result gives an empty string.
    if (n <= 0) return {};
    return std::string(buffer, static_cast<std::size_t>(n));
}

// The first entry for the thread wins. A thread without a tag gives an empty string and not null,
// so callers may test its first character directly.
const char* TagOf(const LCrashRecord& record, std::int32_t thread) {
    for (int i = 0; i < record.tagCount; ++i) {
        if (record.tags[i].thread == thread) return record.tags[i].tag;
    }
    return "";
}

// The text after the key's blanks, up to a line end, at most 259 bytes.
std::string ValueAfter(const char* line, std::size_t keyLength) {
    const char* p = line + keyLength;
    while (*p == ' ' || *p == '\t') ++p;
    std::string value;
    while (*p && *p != '\r' && *p != '\n' && value.size() < kLineLimit - 1) value += *p++;
    return value;
}

// A local date and time as the calendar gives it.
std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm broken{};
    broken.tm_year = year - 1900;
    broken.tm_mon = month - 1;
    broken.tm_mday = day;
    broken.tm_hour = hour;
    broken.tm_min = minute;
    broken.tm_sec = second;
    // A negative value lets mktime work out from the date whether daylight saving time applies.
    broken.tm_isdst = -1;
    return std::mktime(&broken);
}

// "Tessary_2026-12-13-025001_123.ips"-style names: the time after the first '-'.
bool TimeFromIpsName(const char* name, std::time_t& when) {
    const char* dash = std::strchr(name, '-');
    if (!dash) return false;
    int year, month, day, hour, minute, second;
    // The width of two splits the unseparated time: "025001" becomes 2, 50 and 1. All six numbers
    // must be there, or the name is refused.
    if (std::sscanf(dash + 1, "%d-%d-%d-%2d%2d%2d", &year, &month, &day, &hour, &minute, &second) != 6) return false;
    when = LocalTime(year, month, day, hour, minute, second);
    return true;
}

// The part of a path from the install prefix's folder name on.
std::string FromName(const std::string& path, const std::string& name) {
    if (name.empty()) return path;
    // The first occurrence counts. Comparing only from there on lets the same bundle match under
    // different parents: "/a/Tessary/bin/x" and "/b/Tessary/bin/x" both give "Tessary/bin/x".
    const std::size_t at = path.find(name);
    return at == std::string::npos ? std::string() : path.substr(at);
}

// True only when all five header checks hold. The time in when may be set even if the result is
// false, so it counts only with a true result.
bool ReportNamesThisProgram(const std::string& path, const std::string& bundleName, const std::string& executable,
                            std::time_t& when) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // A report still being written holds its lock a short time.
    bool locked = false;
    // Up to 100 tries 10 ms apart wait about one second. A report that is still locked after that
    // is read all the same.
    for (int attempt = 0; attempt < 100 && !locked; ++attempt) {
        locked = flock(fd, LOCK_SH | LOCK_NB) == 0;
        if (!locked) usleep(10000);
    }
    // From here the stream owns the descriptor, so fclose closes it and with that drops the shared
    // lock. Only when fdopen fails must it be closed directly.
    FILE* in = fdopen(fd, "r");
    if (!in) {
        close(fd);
        return false;
    }
    bool process = false, pathOk = false, identifier = false, version = false, date = false;
    bool processSeen = false, versionSeen = false, dateSeen = false;
    char line[kLineLimit];
    // A line longer than the buffer arrives in pieces, and each piece is examined as if it were a
    // line of its own.
    while (std::fgets(line, sizeof line, in)) {
        const char* p = line;
        while (*p == ' ' || *p == '\t') ++p;
        std::size_t wordLength = 0;
        while (p[wordLength] && !std::isspace(static_cast<unsigned char>(p[wordLength]))) ++wordLength;
        const std::string word(p, wordLength);
        const std::string value = ValueAfter(p, wordLength);
        // Only the first "Process:", "Version:" and "Date/Time:" lines count, while a later
        // "Path:" or "Identifier:" line replaces the earlier result.
        if (word == "Process:" && !processSeen) {
            processSeen = true;
            process = value.find(kProgramName) != std::string::npos;
        } else if (word == "Path:") {
            // The name must be found in the value first. Otherwise two paths without it would both
            // shorten to an empty string and pass as equal.
            pathOk = value.find(bundleName) != std::string::npos &&
                     FromName(value, bundleName) == FromName(executable, bundleName);
        } else if (word == "Identifier:") {
            identifier = value == kLCrashReportIdentifier;
        } else if (word == "Version:" && !versionSeen) {
            versionSeen = true;
            // The writer puts the version down twice, as "V (V)", and only the part before the
            // first blank is compared.
            version = value.substr(0, value.find(' ')) == kLCrashReportVersion;
        } else if (word == "Date/Time:" && !dateSeen) {
            dateSeen = true;
            int year, month, day, hour, minute, second;
            // Milliseconds and zone follow the seconds and are ignored, so the time is taken as
            // local time of the reading process.
            if (std::sscanf(value.c_str(), "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second) == 6) {
                when = LocalTime(year, month, day, hour, minute, second);
                date = true;
            }
        }
    }
    std::fclose(in);
    return process && pathOk && identifier && version && date;
}

}  // namespace

bool LGetCrashReportFolder(LShortString& folder) {
    LShortString log;
    if (!GetLogFolder(log) || log.IsEmpty()) return false;
    const std::string path = std::string(log.c_str()) + "/CrashReports";
    // The length must stay below the string's size to leave room for the terminating zero; a
    // longer path is refused, not cut.
    if (path.size() >= kLShortStringSize) return false;
    // A folder left by an earlier call is the normal case, so EEXIST counts as success. The mode
    // 0700 keeps a new one private to the user.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    folder = path.c_str();
    return true;
}

bool LWriteCrashReport(const LCrashRecord& record, const char* folder, LShortString& reportPath, const char* procRoot) {
    // Cleared first, and set again only after Commit, so a failure leaves the path empty.
    reportPath = "";
    const std::string processFolder = std::string(procRoot) + "/" + std::to_string(record.pid);
    std::string executable = ReadLink(processFolder + "/exe");
    // If the process's link cannot be read, the path of the running executable is used in its
    // place.
    if (executable.empty()) {
        LShortString own;
        if (LGetExecutablePath(own)) executable = own.c_str();
    }
    const std::vector<Mapping> mappings = ReadMappings(processFolder + "/maps");

    const std::time_t when = static_cast<std::time_t>(record.seconds);
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[64];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
    char dateTime[96];
    char zone[16];
    std::strftime(zone, sizeof zone, "%z", &local);
    std::snprintf(dateTime, sizeof dateTime, "%04d-%02d-%02d %02d:%02d:%02d.%03d %s", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, record.milliseconds, zone);

    std::string text;
    char line[512];
    // Keys are padded to 18 columns, and ValueAfter skips those blanks when the report is read.
    // The lambda writes into the shared line buffer, so each call overwrites what was there.
    auto add = [&](const char* key, const std::string& value) {
        std::snprintf(line, sizeof line, "%-18s%s\n", key, value.c_str());
        text += line;
    };
    add("Process:", std::string(kProgramName) + " [" + std::to_string(record.pid) + "]");
    add("Path:", executable);
    add("Identifier:", kLCrashReportIdentifier);
    add("Version:", std::string(kLCrashReportVersion) + " (" + kLCrashReportVersion + ")");
    add("Code Type:", "X86-64");
    add("Date/Time:", dateTime);
    std::snprintf(line, sizeof line, "%s (%d), code %d at 0x%016llx", LCrashSignalName(record.signal), record.signal,
                  record.code, static_cast<unsigned long long>(record.faultAddress));
    // The argument is converted to a std::string before add runs, so the text is already copied
    // when add reuses line.
    add("Exception Type:", line);
    const char* crashedTag = TagOf(record, record.thread);
    add("Crashed Thread:", std::to_string(record.thread) + (crashedTag[0] ? std::string(" ") + crashedTag : ""));
    text += "\nThread Tags:\n";
    for (int i = 0; i < record.tagCount; ++i) {
        std::snprintf(line, sizeof line, "%-8d %s\n", record.tags[i].thread, record.tags[i].tag);
        text += line;
    }
    text += "\nThread " + std::to_string(record.thread) + (crashedTag[0] ? std::string(" ") + crashedTag : "") +
            " Crashed:\n";
    for (int i = 0; i < record.frameCount; ++i) {
        const std::uint64_t address = record.frames[i];
        const Mapping* found = nullptr;
        for (const Mapping& m : mappings) {
            // The end address is outside the mapping, so an address on the border of two
            // neighbours belongs to the second.
            if (address >= m.start && address < m.end) {
                found = &m;
                break;
            }
        }
        if (found && !found->path.empty()) {
            std::snprintf(line, sizeof line, "%-3d %-30s 0x%016llx %s + 0x%llx\n", i, BaseName(found->path).c_str(),
                          static_cast<unsigned long long>(address), found->path.c_str(),
                          static_cast<unsigned long long>(address - found->start + found->offset));
        } else {
            std::snprintf(line, sizeof line, "%-3d %-30s 0x%016llx\n", i, "???",
                          static_cast<unsigned long long>(address));
        }
        text += line;
    }

    // The name has to start with the program's name, which the search filters on, and the process
    // id separates reports of the same second. Since it does not end in ".ips", the search checks
    // the contents.
    const std::string target =
        std::string(folder) + "/" + kProgramName + "_" + stamp + "_" + std::to_string(record.pid) + ".crash";
    if (target.size() >= kLShortStringSize) return false;
    LReplacementFile file;
    if (!file.Create(target.c_str(), 0600)) return false;
    std::size_t written = 0;
    // A write may take only part of the text or be interrupted. Any other failure returns before
    // Commit.
    while (written < text.size()) {
        const ssize_t n = write(file.Descriptor(), text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<std::size_t>(n);
    }
    if (!file.Commit()) return false;
    reportPath = target.c_str();
    return true;
}

LCrashReportList::~LCrashReportList() { FreeCrashReportList(*this); }

void FreeCrashReportList(LCrashReportList& list) {
    // The head moves on before the node is deleted, so the list stays valid at each step. It ends
    // empty, which makes the destructor harmless after a direct call.
    while (LCrashReportNode* node = list.head) {
        list.head = node->next;
        delete[] node->text;
        delete node;
    }
}

// Without a folder the default one is searched. False means that the folder could not be opened,
// nothing matched, or the newest path is too long for path; created is then left as it was.
bool FindLatestCrashReport(LShortString& path, const char* folder, std::time_t* created) {
    path = "";
    LShortString reports;
    if (folder) {
        reports = folder;
    } else if (!LGetCrashReportFolder(reports)) {
        return false;
    }
    LShortString bundle, executable;
    LGetBundlePath(bundle);
    LGetExecutablePath(executable);
    const std::string bundleName = BaseName(bundle.c_str());

    DIR* dir = opendir(reports.c_str());
    if (!dir) return false;
    LCrashReportList candidates;
    while (const dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strncmp(name, kProgramName, std::strlen(kProgramName)) != 0) continue;
        const std::string full = std::string(reports.c_str()) + "/" + name;
        std::time_t when = 0;
        const std::size_t length = std::strlen(name);
        // An ".ips" file is judged by its name alone and never opened. Every other name with the
        // right prefix has its header lines read.
        const bool ips = length > 4 && std::strcmp(name + length - 4, ".ips") == 0;
        const bool candidate = ips ? TimeFromIpsName(name, when)
                                   : ReportNamesThisProgram(full, bundleName, executable.c_str(), when);
        if (!candidate) continue;
        // A newer entry for the same time replaces the path.
        LCrashReportNode* same = candidates.head;
        while (same && same->created != when) same = same->next;
        if (!same) {
            same = new LCrashReportNode;
            same->created = when;
            same->next = candidates.head;
            candidates.head = same;
        }
        // A new node also passes through here, so its text must start out null for the delete to
        // do nothing.
        delete[] same->text;
        same->text = new char[full.size() + 1];
        std::memcpy(same->text, full.c_str(), full.size() + 1);
    }
    closedir(dir);
    const LCrashReportNode* newest = candidates.head;
    for (const LCrashReportNode* node = candidates.head; node; node = node->next) {
        // The list holds one node for each time, so there are no ties to settle and its order does
        // not matter.
        if (node->created > newest->created) newest = node;
    }
    if (!newest || std::strlen(newest->text) >= kLShortStringSize) return false;
    path = newest->text;
    if (created) *created = newest->created;
    return true;
}

bool RunCrashHandlerProcess() {
    // Started by hand from a terminal there is no crash to report.
    if (isatty(0)) return false;
    LCrashRecord record;
    // Without a complete record nothing is written, and the report folder is not even created.
    if (!LReadCrashRecord(0, record)) return false;
    LShortString folder, report;
    if (!LGetCrashReportFolder(folder)) return false;
    return LWriteCrashReport(record, folder.c_str(), report);
}
