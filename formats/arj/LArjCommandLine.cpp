/*
 * Turns an operation request into an argument vector plus prompt answers, runs it through the
 * process runner and reports how it ended. Run builds and starts the command, Wait blocks until
 * the process is over, and Succeeded then judges the stored result, so they are meant to be called
 * in that order. Building is a plain function without state, so a command can be made without
 * starting anything.
 */
#include "formats/arj/LArjCommandLine.h"

#include "formats/arj/LArjListing.h"
#include "foundation/threads/LCancelNotice.h"
#include "foundation/threads/LWaitHandler.h"

namespace {

// A waitable that never reports a cancel, for runs that must end by themselves.
class Uncancellable final : public LWaitable {
public:
    explicit Uncancellable(LWaitable& inner) : inner_(inner) {}
    bool IsSignalled() override { return false; }
    // The waits go to a handler of this object that nothing here signals, so a stop requested on
    // inner_ does not end them. Only the reporting calls reach inner_.
    int WaitForStop(int timeoutMs) override { return nobody_.WaitForStop(timeoutMs); }
    int WaitForStopOrSignal(const LSignalObject& signal, int timeoutMs) override {
        return nobody_.WaitForStopOrSignal(signal, timeoutMs);
    }
    int WaitForStopOrFds(LPollSet* set, int timeoutMs) override { return nobody_.WaitForStopOrFds(set, timeoutMs); }
    void ReportError(const char* text) override { inner_.ReportError(text); }
    void SetStatusText(const char* text, int line) override { inner_.SetStatusText(text, line); }
    void SetProgress(double fraction) override { inner_.SetProgress(fraction); }
    void SetIndeterminate() override { inner_.SetIndeterminate(); }
    void SetDeterminate() override { inner_.SetDeterminate(); }

private:
    LWaitable& inner_;
    LWaitHandler nobody_;
};

}  // namespace

bool LArjBuildCommand(LToolCommand& command, const LArjRunSpec& spec) {
    // Start from an empty command, so that nothing of an earlier build survives on an early
    // return.
    command = LToolCommand();
    if (spec.password.find_first_of("\r\n") != std::string::npos) return false;
    const bool hasPassword = !spec.password.empty();
    std::vector<std::string>& argv = command.argv;
    argv.push_back(spec.toolPath);
    bool names = false;
    bool baseFolder = false;
    switch (spec.code) {
        case kArjList: argv.emplace_back("v"); break;
        case kArjTest: argv.emplace_back("t"); break;
        case kArjAdd:
        case kArjUpdate:
            argv.emplace_back(spec.code == kArjAdd ? "a" : "u");
            argv.emplace_back("-a1");
            if (spec.recurse) argv.emplace_back("-r");
            names = baseFolder = true;
            break;
        case kArjDelete:
            argv.emplace_back("d");
            argv.emplace_back("-p1");
            names = true;
            break;
        case kArjExtract:
            argv.emplace_back("x");
            argv.emplace_back("-p1");
            // The target is joined to its switch in one argument; spaces in the path need no
            // quoting because no shell splits it.
            argv.push_back("-ht" + spec.target);
            names = true;
            break;
        case kArjEncrypt:
            if (!hasPassword) {
                command.argv.clear();
                return false;
            }
            argv.emplace_back("g");
            break;
        default: command.argv.clear(); return false;
    }
    argv.emplace_back("-y");
    // Adding a.txt with a password and no recursion gives: a -a1 -y -g? -! -- archive ./ a.txt.
    // Listing and deleting leave out the password switch.
    if (hasPassword && spec.code != kArjList && spec.code != kArjDelete) argv.emplace_back("-g?");
    argv.emplace_back("-!");
    argv.emplace_back("--");
    argv.push_back(spec.archive);
    if (names) {
        if (baseFolder) argv.emplace_back("./");
        argv.insert(argv.end(), spec.names.begin(), spec.names.end());
    }
    command.workingFolder = spec.workingFolder;
    if (hasPassword) {
        command.stdinMode = LStdinMode::Pipe;
        command.answers.push_back({kArjPasswordPrompt, spec.password});
        // The same password answers the verifying prompt, so the two entries match.
        command.answers.push_back({kArjPasswordAgainPrompt, spec.password});
    }
    return true;
}

bool LArjCommandLine::Run(const LArjRunSpec& spec) {
    LToolCommand command;
    if (!LArjBuildCommand(command, spec)) return false;
    return process_.Start(command);
}

bool LArjCommandLine::Wait(LWaitable& progress, bool cancellable) {
    if (cancellable) {
        LCancelNotice notice(progress);
        process_.Wait(notice);
    } else {
        Uncancellable waitable(progress);
        process_.Wait(waitable);
    }
    const LToolEnd end = process_.Result().end;
    // An end by signal counts as ended too, so true does not mean success; ask Succeeded for that.
    return end == LToolEnd::Exited || end == LToolEnd::Signalled;
}

void LArjCommandLine::Abort() { process_.Terminate(); }

bool LArjCommandLine::Succeeded() const { return LArjRunSucceeded(process_.Result()); }
