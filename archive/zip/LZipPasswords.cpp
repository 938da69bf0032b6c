/*
 * Puts encryption on a zip archive, or takes it off, by running zipcloak on a private copy and
 * then putting that copy in the archive's place. Adding and removing share one path: check the
 * password, find the tool, copy, run, judge the output, commit. The commit comes last, so a return
 * at an earlier step leaves the archive as it was. Taking a password off has two more checks, a
 * test read of one entry before the copy and an unzip test of the result after the run, because
 * zipcloak's own password check is weak.
 */
#include "archive/zip/LZipPasswords.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "archive/zip/LZipArchive.h"
#include "archive/zip/LZipDirectory.h"
#include "archive/zip/MinizipApi.h"
#include "archive/zip/MinizipRoutines.h"
#include "foundation/components/LComponents.h"
#include "foundation/files/LFileBasics.h"
#include "foundation/files/LFileCopy.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LPath.h"
#include "foundation/files/LReplacementFile.h"
#include "foundation/files/LSiblingFolder.h"
#include "foundation/power/LSleepPrevention.h"
#include "foundation/process/LRunShellCommand.h"
#include "foundation/threads/LWaitHandler.h"
#include "foundation/threads/LWaitable.h"

namespace {

constexpr std::int64_t kDefaultBudgetMs = 60000;
// At this limit the division gives 300,004,999 / 5,000 = 60,000, the default, so the budget grows
// without a jump: 300,005,000 bytes get 60,001 ms.
constexpr std::int64_t kLargeArchiveBytes = 300004999;
constexpr std::int64_t kBytesPerBudgetMs = 5000;

constexpr const char* kWrongPasswordText = "The password entered is not valid for this archive.";
constexpr const char* kToolErrorMarker = "zipcloak error:";
// Used both to answer the tool and to strip its output, so the wording must match what zipcloak
// prints at the start of a line.
constexpr const char* kPrompts[] = {"Enter password:", "Verify password:"};

// The output without the prompt lines, from its first other character on.
std::string WithoutPrompts(const std::string& output) {
    std::string text;
    std::size_t at = 0;
    while (at < output.size()) {
        std::size_t end = output.find('\n', at);
        // A last line without a newline still counts; at then passes the end and the loop stops.
        if (end == std::string::npos) end = output.size();
        std::string_view line(output.data() + at, end - at);
        bool prompt = false;
        // A line shorter than the prompt yields only itself from substr and so does not match. A
        // matching line is dropped whole, with whatever follows the prompt.
        for (const char* p : kPrompts) prompt = prompt || line.substr(0, std::strlen(p)) == p;
        if (!prompt) text.append(line).append("\n");
        at = end + 1;
    }
    std::size_t first = text.find_first_not_of(" \t\r\n");
    std::size_t last = text.find_last_not_of(" \t\r\n");
    // Output of prompts and blanks alone becomes an empty string, which LZipcloakJudge takes as a
    // failed run.
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// False when the password really fails on the archive's first encrypted
// entry that can be test-read (its data decrypted and checked against its
// CRC): zipcloak checks only a byte of each entry, which a wrong password
// passes once in 256 tries. True when it opens the entry, or when no entry
// can be tested here.
bool PasswordOpensFirstEntry(const char* archivePath, const char* password) {
    LZipDirectory directory;
    if (!LZipReadCentralDirectory(directory, archivePath) || !EnsureMinizipApi()) return true;
    const LZipDirectoryEntry* chosen = nullptr;
    // Testing before the decrement lets index 0 be visited without the unsigned counter wrapping
    // in the body.
    for (std::size_t i = directory.Count(); i-- > 0;) {
        const LZipDirectoryEntry& entry = directory.At(i);
        if (!entry.IsEncrypted() || (entry.Method() != 0 && entry.Method() != 8)) continue;
        // An empty entry is only a fallback, as it has no content to check. With sizes met in the
        // order 0, 0, 120, the first empty one is chosen, then replaced by the one of 120 bytes,
        // which ends the search.
        if (chosen == nullptr || (chosen->uncompressedSize == 0 && entry.uncompressedSize > 0)) chosen = &entry;
        if (chosen->uncompressedSize > 0) break;
    }
    if (chosen == nullptr) return true;
    std::string name(chosen->name.c_str());
    return MinizipTestExtract(archivePath, name.c_str(), password);
}

// Reads every entry of the decrypted copy with unzip: entries that a wrong
// password passed zipcloak's check byte come out as garbage and fail their
// CRC. Done when sound (or there is no unzip to ask), Failed for garbage.
LTaskResult CheckDecryptedCopy(LWaitable& progress, const char* copy) {
    LShortString unzip;
    if (!ResolveComponentPath("infozip", unzip)) return LTaskResult::Done;
    LToolProcess process;
    if (!LRunShellCommandReadOutput(process, LToolCommand{unzip.c_str(), "-tqq", copy})) return LTaskResult::Done;
    const LToolResult& result = process.Wait(progress);
    if (result.end == LToolEnd::Cancelled) return LTaskResult::Cancelled;
    // Only these two complaints count as garbage. Another ending of unzip, such as a timeout
    // without either text, gives Done, so this check can reject a copy only on clear evidence.
    const std::string text = result.output + result.errorOutput;
    bool garbage = text.find("bad CRC") != std::string::npos || text.find("invalid compressed data") != std::string::npos;
    return garbage ? LTaskResult::Failed : LTaskResult::Done;
}

}  // namespace

std::int64_t ZipcloakTimeBudget(const char* path) {
    struct stat st;
    // Without a size to go by, the default applies. For example, 1,000,000,000 bytes would give
    // 200,000 ms.
    if (path == nullptr || stat(path, &st) != 0) return kDefaultBudgetMs;
    if (st.st_size > kLargeArchiveBytes) return st.st_size / kBytesPerBudgetMs;
    return kDefaultBudgetMs;
}

bool LZipcloakAcceptsPassword(const char* password, LShortString& error) {
    // Must come first: the tests below read the string.
    if (password == nullptr || *password == 0) {
        error.Set("Please enter a password");
        return false;
    }
    // The limit counts bytes, not characters: 27 characters of three UTF-8 bytes each make 81 and
    // are refused.
    if (std::strlen(password) > kZipcloakPasswordLimit) {
        error.Format("The password is too long: zip encryption takes at most %d bytes.",
                     static_cast<int>(kZipcloakPasswordLimit));
        return false;
    }
    for (const char* c = password; *c; ++c) {
        // Where char is signed, bytes from 0x80 up are negative and would fall below 0x20,
        // refusing every non-ASCII password.
        auto byte = static_cast<unsigned char>(*c);
        if (byte < 0x20 || byte == 0x7F) {
            error.Set("The password cannot contain control characters.");
            return false;
        }
    }
    return true;
}

LToolCommand LZipcloakCommand(const char* toolPath, const char* stagingFolder, const char* archivePath,
                              const char* password, bool decrypt) {
    LToolCommand command;
    command.argv.emplace_back(toolPath);
    if (decrypt) command.argv.emplace_back("-d");
    // The folder is the value of "-b", so the two arguments must stay next to each other.
    command.argv.emplace_back("-b");
    command.argv.emplace_back(stagingFolder);
    // A relative name that begins with '-' would be read as an option.
    std::string archive = archivePath;
    if (!archive.empty() && archive[0] == '-') archive.insert(0, "./");
    command.argv.push_back(std::move(archive));
    command.stdinMode = LStdinMode::Terminal;
    // Both answers are given even for decrypting, where only the first prompt appears. Each holds
    // a plain copy of the password, which the caller has to overwrite.
    for (const char* prompt : kPrompts) command.answers.push_back({prompt, password});
    return command;
}

LZipcloakVerdict LZipcloakJudge(const LToolResult& result, bool decrypt, LShortString& error) {
    error.Set("");
    std::string text = WithoutPrompts(result.output + result.errorOutput);
    const char* generic =
        decrypt ? "The password could not be removed from the archive." : "The password could not be added to the archive.";
    // A run that prints nothing besides its prompts fails even with exit status 0.
    if (result.end != LToolEnd::Exited || text.empty()) {
        error.Set(generic);
        return LZipcloakVerdict::Failed;
    }
    // Has to precede the exit status test, since a wrong password still ends with status 0.
    if (decrypt && text.find("wrong password") != std::string::npos) {
        error.Set(kWrongPasswordText);
        return LZipcloakVerdict::WrongPassword;
    }
    std::size_t marker = text.find(kToolErrorMarker);
    if (marker != std::string::npos) {
        error.Set(std::string_view(text).substr(marker));
        return LZipcloakVerdict::Failed;
    }
    if (result.exitCode != 0) {
        error.Format("%s (zipcloak exit status %d)", generic, result.exitCode);
        return LZipcloakVerdict::Failed;
    }
    return LZipcloakVerdict::Done;
}

LArchiveResult LZipArchive::RunZipcloak(LWaitable& progress, const char* toolPassword, bool decrypt) {
    errorText.Set("");
    LShortString message;
    if (!LZipcloakAcceptsPassword(toolPassword, message)) {
        errorText = message.c_str();
        return LArchiveResult::Failed;
    }
    LShortString tool;
    LString missing;
    if (!LEnsureComponent("zipcloak3x64", tool, owner, &missing)) {
        errorText.Set(missing.view());
        return LArchiveResult::Failed;
    }
    // Shared by the cancel points, so that each shows the same status text and returns the same
    // result.
    auto cancelled = [&]() {
        progress.SetStatusText("Canceling ...", 0);
        return LArchiveResult::Cancelled;
    };
    if (progress.IsSignalled()) return cancelled();

    // Taken before the copy is made and handed to the commit, so a change made at any time after
    // this point can be noticed.
    struct stat before;
    if (stat(path.c_str(), &before) != 0 || !S_ISREG(before.st_mode)) {
        errorText.Format("Failed to open \"%s\" for read operations", path.c_str());
        return LArchiveResult::Failed;
    }
    PreventSleepBegin(this);
    // Declared right after the begin call, so every return below ends the sleep prevention exactly
    // once.
    struct SleepEnd {
        ~SleepEnd() { PreventSleepEnd(); }
    } sleepEnd;
    // Rejects a wrong password before the cost of copying the archive.
    if (decrypt && !PasswordOpensFirstEntry(path.c_str(), toolPassword)) {
        errorText.Set(kWrongPasswordText);
        return LArchiveResult::Failed;
    }

    // zipcloak works on a copy in a private folder beside the archive, which
    // also takes the tool's own temporary file.
    LSiblingTemporaryFolder staging;
    LShortString name;
    std::string copy;
    if (staging.Create(path.c_str()) && PathGetFileName(name, path.c_str()))
        copy = std::string(staging.Path()) + "/" + name.c_str();
    // An empty copy path means that the folder or the file name could not be had, so both failures
    // share this message.
    if (copy.empty() || !LCopyFileReplacing(path.c_str(), copy.c_str())) {
        errorText.Format("Failed to write in the folder of \"%s\".", path.c_str());
        return LArchiveResult::Failed;
    }
    // Declared outside the block below because it is waited on after the command is gone.
    LToolProcess process;
    {
        LToolCommand command = LZipcloakCommand(tool.c_str(), staging.Path(), copy.c_str(), toolPassword, decrypt);
        command.timeoutMs = ZipcloakTimeBudget(path.c_str());
        bool started = RunShellCommandPiped(process, command);
        // Overwrites the password in the answers before the start is checked, so a failed start
        // gets the same treatment.
        for (LToolPromptAnswer& rule : command.answers) std::fill(rule.answer.begin(), rule.answer.end(), '\0');
        if (!started) {
            errorText.Set("The zipcloak tool could not be started.");
            return LArchiveResult::Failed;
        }
    }
    const LToolResult& result = process.Wait(progress);
    if (result.end == LToolEnd::Cancelled) return cancelled();
    if (result.end == LToolEnd::TimedOut) {
        errorText.Set("The zipcloak tool did not finish in time.");
        return LArchiveResult::Failed;
    }
    LZipcloakVerdict verdict = LZipcloakJudge(result, decrypt, message);
    if (verdict != LZipcloakVerdict::Done) {
        errorText = message.c_str();
        return LArchiveResult::Failed;
    }
    // The test read covered a single entry; this one covers the whole result, before it can
    // replace the archive.
    if (decrypt) {
        LTaskResult check = CheckDecryptedCopy(progress, copy.c_str());
        if (check == LTaskResult::Cancelled) return cancelled();
        if (check == LTaskResult::Failed) {
            errorText.Set(kWrongPasswordText);
            return LArchiveResult::Failed;
        }
    }
    // The archive is replaced only when nobody changed it meanwhile.
    switch (LCommitStagedFile(copy.c_str(), path.c_str(), &before)) {
    case LStagedCommit::Done:
        break;
    case LStagedCommit::TargetChanged:
        errorText.Set("The archive was changed by another program while the password was being changed.");
        return LArchiveResult::Failed;
    case LStagedCommit::Failed:
        errorText.Format("Failed to write \"%s\".", path.c_str());
        return LArchiveResult::Failed;
    }
    // Changed only after the commit, so a failed or cancelled run keeps the old state.
    hasPassword = !decrypt;
    RefreshModificationTime();
    return LArchiveResult::Done;
}

LArchiveResult LZipArchive::AddPassword(LWaitable* progress, const char* newPassword) {
    // RunZipcloak needs a reference, so a null progress is replaced by a local handler that
    // nothing here signals; it lives until the call returns.
    LWaitHandler nobody;
    return RunZipcloak(progress ? *progress : nobody, newPassword, false);
}

LArchiveResult LZipArchive::RemovePassword(LWaitable* progress, const char* oldPassword) {
    LWaitHandler nobody;
    return RunZipcloak(progress ? *progress : nobody, oldPassword, true);
}

LArchiveResult LZipArchive::AddPasswordSilently(const char* newPassword) { return AddPassword(nullptr, newPassword); }

LArchiveResult LZipArchive::RemovePasswordSilently(const char* oldPassword) {
    return RemovePassword(nullptr, oldPassword);
}
