/*
 * Starts a desktop entry or a plain program as a detached process and, on request, waits for it to
 * end. LaunchApplicationAndWait splits the first word off the command line and branches on it: a
 * desktop entry goes through LaunchExternalApplication, another existing file is run directly as a
 * command. For a waited desktop entry, the launch hands back an end notice descriptor, which
 * LAppExitWatcher takes over, polls and closes. Watch has to come before Wait, because Wait relies
 * on the descriptor and the notRunning flag that Watch sets.
 */
#include "foundation/apps/LApplicationLaunch.h"

#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "foundation/files/LFolders.h"
#include "foundation/files/LPath.h"
#include "foundation/process/LShellCommandJob.h"
#include "foundation/system/LDesktopEntry.h"
#include "foundation/system/LProgramEnvironment.h"
#include "foundation/text/LArgumentSplitter.h"
#include "foundation/threads/LPollWait.h"
#include "foundation/threads/LProgressPrintf.h"
#include "foundation/threads/LWaitable.h"

namespace {

// A command runs at most two hours when it is waited for.
constexpr int kCommandWaitMs = 7200000;

// Only the name decides; the file is not opened here, so a broken entry is noticed later, when it
// is loaded.
bool IsDesktopEntry(const char* path) {
    LShortString extension;
    return PathGetExtension(extension, path) && std::strcmp(extension.c_str(), ".desktop") == 0;
}

// The arguments of a command line (blanks separate, double quotes group).
void AppendArguments(const char* line, std::vector<std::string>* argv) {
    // The words are added behind what argv already holds, so the caller must put the program in
    // first.
    LArgumentSplitter splitter(line);
    while (splitter.Next()) argv->emplace_back(splitter.argument.c_str());
}

void Report(LWaitable* sink, const std::string& text) {
    if (sink) sink->ReportError(text.c_str());
}

// The application's name for the status lines: a desktop entry's Name, else
// the file name without its extension.
void ApplicationTitle(LShortString& title, const char* path, const LDesktopEntry* entry) {
    const char* name = entry ? entry->Get("Name") : nullptr;
    // An entry without a Name, or with an empty one, falls through to the file name, and the whole
    // path is the last resort.
    if (name && *name) {
        title.Set(name);
    } else if (PathGetFileNameNoExt(title, path) < 0) {
        title.Set(path);
    }
}

}  // namespace

LTaskResult LaunchExternalApplication(LWaitable* progress, const char* path, const char* arguments, bool /*newInstance*/,
                              int* endNotice) {
    // Set before anything can fail, so that a caller never finds a stale descriptor after a failed
    // start.
    if (endNotice) *endNotice = -1;
    LShortString name;
    if (PathGetFileNameNoExt(name, path) < 0) name.Set(path);
    LProgressPrintf(progress, 0, "Launching %s", name.c_str());

    LToolCommand command;
    if (IsDesktopEntry(path)) {
        LDesktopEntry entry;
        const char* exec = entry.Load(path) ? entry.Get("Exec") : nullptr;
        // SplitExec may put several words into argv, the program first. An empty result is
        // refused, since the caller's arguments would otherwise move up into the program's place.
        if (!exec || !LDesktopEntry::SplitExec(exec, &command.argv) || command.argv.empty()) {
            Report(progress, std::string(name.c_str()) + " cannot be started: its desktop entry names no program.");
            return LTaskResult::Failed;
        }
    } else {
        command.argv.emplace_back(path);
    }
    // The caller's arguments follow those of the entry: an Exec of "viewer --new" with the
    // arguments "my file.txt" (quoted) and b gives viewer, --new, my file.txt, b.
    AppendArguments(arguments, &command.argv);
    command.captureOutput = false;
    command.ownSession = true;

    int error = 0;
    if (!LStartCommandDetached(command, &error, endNotice)) {
        Report(progress, std::string(name.c_str()) + " cannot be started: " + std::strerror(error));
        return LTaskResult::Failed;
    }
    return LTaskResult::Done;
}

LAppExitWatcher::LAppExitWatcher(LWaitable* sink, const char* title) : sink_(sink), title_(title) {}

LAppExitWatcher::~LAppExitWatcher() {
    // Closing the notice only ends the watching; the application itself is left alone.
    if (notice_ >= 0) close(notice_);
}

bool LAppExitWatcher::Watch(int endNotice) {
    if (notice_ >= 0) close(notice_);
    notice_ = endNotice;
    pollfd entry{notice_, POLLIN, 0};
    // The time-out of 0 makes this a look, not a wait. Any event counts as the end, a hang-up
    // included, and a negative descriptor is treated as an application that has already ended.
    const bool ended = notice_ < 0 || (LPollRetrying(&entry, 1, 0) > 0 && entry.revents != 0);
    notRunning = ended;
    if (ended && sink_) {
        LShortString text;
        text.Format("%s is not running.", title_.c_str());
        sink_->ReportError(text.c_str());
    }
    return !ended;
}

LTaskResult LAppExitWatcher::Wait() {
    // A notice that Watch found ended stays open until the destructor, so notRunning has to be
    // tested as well as the descriptor.
    if (notice_ < 0 || notRunning || !sink_) return LTaskResult::Failed;
    LPollSet set;
    set.Add(notice_, POLLIN);
    // The answer 1 is the sink's cancel; every other answer counts as the application having quit.
    return sink_->WaitForStopOrFdsForever(&set) == 1 ? LTaskResult::Cancelled : LTaskResult::Done;
}

LTaskResult LaunchApplicationAndWait(LWaitable* sink, const LLaunchRequest& request) {
    char first[kLShortStringSize];
    LString rest;
    const char* line = request.commandLine.c_str();
    // When no first word came out, the message shows the whole line instead, so that it still
    // names something.
    if (!LSplitFirstArgument(first, sizeof first, &rest, line) || !LFileExists(first)) {
        LShortString text;
        text.Format("%s doesn't exist", *first ? first : line);
        Report(sink, text.c_str());
        return LTaskResult::Failed;
    }

    if (IsDesktopEntry(first)) {
        LDesktopEntry entry;
        // LaunchExternalApplication loads the entry again for itself. It is loaded here to give
        // this message before anything starts and to supply the title for the status lines.
        if (!entry.Load(first) || !entry.Get("Exec")) {
            LShortString text;
            text.Format("Failed to get bundle identifier for application \"%s\"", first);
            Report(sink, text.c_str());
            return LTaskResult::Failed;
        }
        LShortString identifier;
        PathGetFileNameNoExt(identifier, first);
        const bool ownProgram = std::strstr(identifier.c_str(), "com.orvelsoftware.") ||
                                std::strstr(identifier.c_str(), "com.Orvel Software.");
        int notice = -1;
        // The notice is asked for only when waiting, because without the watcher nobody here would
        // close it.
        const LTaskResult launched = LaunchExternalApplication(sink, first, rest.c_str(), ownProgram, request.wait ? &notice : nullptr);
        if (launched != LTaskResult::Done || !request.wait) return launched;
        LShortString title;
        ApplicationTitle(title, first, &entry);
        LProgressPrintf(sink, 0, "Waiting for %s", title.c_str());
        LProgressPrintf(sink, 1, "%s will resume when %s has exited.", "Tessary", title.c_str());
        // From Watch on, the watcher owns the descriptor and closes it on both ways out. An
        // application that ends before Watch looks gives Failed, even though its start succeeded.
        LAppExitWatcher watcher(sink, title.c_str());
        if (!watcher.Watch(notice)) return LTaskResult::Failed;
        return watcher.Wait();
    }

    LToolCommand command;
    command.argv.emplace_back(first);
    AppendArguments(rest.c_str(), &command.argv);
    command.captureOutput = false;
    // Unlike a desktop entry, a command gets no ownSession here, and its wait has a time limit.
    if (request.wait) return RunShellCommandDetached(sink, command, kCommandWaitMs, nullptr);
    int error = 0;
    if (!LStartCommandDetached(command, &error)) {
        Report(sink, std::string(first) + " cannot be started: " + std::strerror(error));
        return LTaskResult::Failed;
    }
    return LTaskResult::Done;
}
