#include "archive/zip/LZipToolDelete.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "archive/zip/LZipDirectory.h"
#include "foundation/files/LFileBasics.h"
#include "foundation/files/LPath.h"
#include "foundation/files/LSiblingFolder.h"
#include "foundation/process/LRunShellCommand.h"
#include "foundation/process/LToolProcess.h"
#include "foundation/text/LFormat.h"
#include "foundation/text/LUtf.h"
#include "foundation/threads/LWaitHandler.h"

namespace {

constexpr const char* kZipTool = "/usr/bin/zip";

// The archive as zip's command line takes it: a path that begins with '-'
// would be read as an option (and "--" may not come before the archive).
std::string ArchiveArgument(const char* archivePath) {
    std::string argument = archivePath;
    if (!argument.empty() && argument[0] == '-') argument.insert(0, "./");
    return argument;
}

// The name as zip shows an entry marked as UTF-8: it runs in a locale it
// takes for ASCII and writes every other character as "#Uxxxx" (or "#Lxxxxxx"
// above U+FFFF), and matches patterns against that form. Empty for ASCII
// names and for names that are not UTF-8.
std::string ZipEscapedName(const std::string& name) {
    if (IsAsciiString(name.c_str())) return std::string();
    std::vector<char32_t> codePoints(name.size() + 1);
    if (Utf8ToUtf32(codePoints.data(), name.c_str(), codePoints.size()) != kUtfDone) return std::string();
    std::string escaped;
    for (const char32_t* c = codePoints.data(); *c; ++c) {
        if (*c < 0x80) {
            escaped += static_cast<char>(*c);
            continue;
        }
        char hex[16];
        LFormatInto(hex, sizeof hex, *c > 0xFFFF ? "#L%06x" : "#U%04x", static_cast<unsigned>(*c));
        escaped += hex;
    }
    return escaped;
}

// A folder's or an entry's name with '/' separators and no trailing '/'.
std::string CleanName(const LZipToolDeletion& deletion) {
    std::string name = deletion.name;
    for (char& c : name)
        if (c == '\\') c = '/';
    if (deletion.folder)
        while (!name.empty() && name.back() == '/') name.pop_back();
    return name;
}

// The patterns of the deletions: each name literally, and for non-ASCII names
// also in zip's escaped form, unless that form is itself the name of an entry
// (which the escaped pattern would then delete too). False for an empty name.
bool DeletionPatterns(const char* archivePath, const std::vector<LZipToolDeletion>& deletions,
                      std::vector<std::string>& patterns) {
    std::vector<std::pair<std::string, bool>> escaped;  // escaped name, folder
    for (const LZipToolDeletion& deletion : deletions) {
        std::string name = CleanName(deletion);
        if (name.empty()) return false;
        patterns.push_back(LZipToolPattern(name.c_str()) + (deletion.folder ? "/*" : ""));
        std::string other = ZipEscapedName(name);
        if (!other.empty()) escaped.emplace_back(other, deletion.folder);
    }
    if (escaped.empty()) return true;
    LZipDirectory directory;
    LZipReadCentralDirectory(directory, archivePath);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < directory.Count(); ++i) names.push_back(LZipEntryNameWithSlashes(directory.At(i)));
    for (const auto& pair : escaped) {
        const std::string& name = pair.first;
        const bool folder = pair.second;
        const std::string prefix = name + "/";
        bool taken = std::any_of(names.begin(), names.end(), [&](const std::string& entry) {
            return folder ? entry.compare(0, prefix.size(), prefix) == 0 : entry == name;
        });
        if (!taken) patterns.push_back(LZipToolPattern(name.c_str()) + (folder ? "/*" : ""));
    }
    return true;
}

// zip -d with the patterns: those without line breaks on its standard input,
// the others on its command line. Answers as ZipToolDeleteNames.
LTaskResult RunZipDeletePatterns(const char* archivePath, const std::vector<std::string>& patterns, LWaitable* progress,
                                 LToolOutputSink* sink) {
    LSiblingTemporaryFolder staging;
    if (!staging.Create(archivePath)) return LTaskResult::Failed;
    LToolCommand command{kZipTool, "-b", staging.Path(), "-d", "-@", ArchiveArgument(archivePath), "--"};
    std::string input;
    for (const std::string& pattern : patterns) {
        if (pattern.find_first_of("\r\n") != std::string::npos)
            command.argv.push_back(pattern);
        else
            input.append(pattern).append("\n");
    }
    command.captureOutput = true;
    LWaitHandler nobody;
    LWaitable& waitable = progress ? *progress : static_cast<LWaitable&>(nobody);
    LToolProcess process;
    process.SetOutputSink(sink);
    if (!LRunShellCommandWithPipes(process, command)) return LTaskResult::Failed;
    if (process.WriteInput(input, waitable)) process.CloseInput();
    const LToolResult& result = process.Wait(waitable);
    if (result.end == LToolEnd::Cancelled) return LTaskResult::Cancelled;
    return result.ExitedWith(0) ? LTaskResult::Done : LTaskResult::Failed;
}

// zip -d of one name.
bool RunZipDelete(LZipToolCommand& record, const LZipToolDeletion& deletion, LWaitable* progress) {
    if (ZipToolDeleteNames(record.archivePath.c_str(), {deletion}, progress) != LTaskResult::Done) return false;
    record.Init(nullptr);
    return true;
}

}  // namespace

std::string LZipToolPattern(const char* name) {
    std::string pattern;
    if (name == nullptr) return pattern;
    if (name[0] == '-') pattern = "./";
    for (const char* p = name; *p; ++p) {
        if (std::strchr("[]*?\\", *p)) pattern += '\\';
        pattern += *p;
    }
    return pattern;
}

bool ZipToolDeleteEntry(const char* archivePath, const char* entryName, const char* password, LWaitable* progress) {
    if (archivePath == nullptr || entryName == nullptr || *entryName == 0) return false;
    LZipToolCommand record;
    record.Init(archivePath);
    record.entryName = entryName;
    record.password = password ? password : "";
    return RunZipDelete(record, {entryName, false}, progress);
}

bool ZipToolDeleteFolder(const char* archivePath, const char* folderName, const char* password, LWaitable* progress) {
    if (archivePath == nullptr || folderName == nullptr) return false;
    std::string folder = folderName;
    for (char& c : folder)
        if (c == '\\') c = '/';
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    if (folder.empty()) return false;
    LZipToolCommand record;
    record.Init(archivePath);
    record.folderPath.Set(std::string_view(folder));
    record.password = password ? password : "";
    return RunZipDelete(record, {folder, true}, progress);
}

LTaskResult ZipToolDeleteNames(const char* archivePath, const std::vector<LZipToolDeletion>& names, LWaitable* progress,
                               LToolOutputSink* sink) {
    if (archivePath == nullptr || *archivePath == 0) return LTaskResult::Failed;
    std::vector<std::string> patterns;
    if (!DeletionPatterns(archivePath, names, patterns) || patterns.empty()) return LTaskResult::Failed;
    return RunZipDeletePatterns(archivePath, patterns, progress, sink);
}
