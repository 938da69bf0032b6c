/*
 * Carries out a launch click: it counts the click, then starts the program, installing it first
 * when it is absent. Installing and starting each run inside a modal progress window, whose Run
 * does the work. After an install the program is searched for repeatedly until it turns up, the
 * tests run out or the suite closes. The functions at the end open the maker's pages, all through
 * LOpenSuiteUrl.
 */
#include "services/suite/LSuiteLaunch.h"

#include <cstring>
#include <string>

#include "foundation/apps/LApplicationLaunch.h"
#include "foundation/files/LOpenURL.h"
#include "foundation/interaction/LInteraction.h"
#include "foundation/system/LApplications.h"
#include "foundation/threads/LWaitable.h"
#include "platform/qt/LEventPump.h"
#include "services/core/LProductServices.h"
#include "services/LRelatedProgramLaunch.h"
#include "services/core/LRelatedPrograms.h"
#include "services/suite/LSuiteDialog.h"
#include "ui/framework/LModalDialog.h"

namespace {

// Tests for an installed program after an install: this many, a second apart.
constexpr int kInstalledTests = 30;
constexpr int kInstalledTestIntervalMs = 1000;

class LaunchProgress final : public LModalDialog {
public:
    explicit LaunchProgress(const char* path) : LModalDialog(kSuiteTitle), path_(path) {}
    bool Run() override { return LaunchExternalApplication(this, path_, nullptr, true) == LTaskResult::Done; }

private:
    // Not copied: the caller's path must stay valid until DoModal returns.
    const char* path_;
};

class InstallProgress final : public LModalDialog {
public:
    explicit InstallProgress(const LSuiteProgram& program) : LModalDialog("Install Program") {
        request_.applicationName = program.shortName;
        request_.installerTag = "su";
    }
    bool Run() override {
        result = LGetProductServices().DownloadInstallOnDemandComponent(*this, &request_);
        return result == LTaskResult::Done;
    }
    // Kept beside Run's bool, which cannot tell a cancelled install from a failed one. It starts
    // as Failed, so an install that never ran counts as failed.
    LTaskResult result = LTaskResult::Failed;

private:
    InstallOnDemandRequest request_;
};

// Ready once the suite closes: a wait for the installed program ends then.
class SuiteClosed final : public LSilentWaitable {
public:
    explicit SuiteClosed(LSuiteDialog& dialog) : dialog_(dialog), life_(dialog.Life()) {}
    // The life record is asked first, so the dialog is not touched once its window is gone.
    bool IsSignalled() override { return !life_->window || dialog_.IsClosing(); }
    int WaitForStop(int) override { return IsSignalled() ? 1 : 0; }
    int WaitForStopOrSignal(const LSignalObject&, int) override { return IsSignalled() ? 1 : 2; }
    int WaitForStopOrFds(LPollSet*, int) override { return IsSignalled() ? 1 : 2; }

private:
    LSuiteDialog& dialog_;
    LWindowLifeRef life_;
};

// A path that does not fit with its terminating zero is refused, not cut: 4096 bytes take at most
// 4095 characters.
bool FindProgram(const LSuiteProgram& program, char* path, std::size_t size) {
    std::string found;
    if (!LFindRelatedProgram(program.shortName, found) || found.size() >= size) return false;
    std::memcpy(path, found.c_str(), found.size() + 1);
    return true;
}

}  // namespace

bool RunExternalApplication(LNativeView* ownerView, const char* path) {
    LaunchProgress progress(path);
    return progress.DoModal(ownerView) == 1;
}

void RunSuiteTask(LSuiteDialog& dialog, const LSuiteTile& tile) {
    if (!tile.program) return;
    const LSuiteProgram& program = *tile.program;
    const bool installed = IsRelatedProgramInstalled(program.shortName);
    // Counted before anything is started, so cancelled and failed launches count too.
    CountSuiteLinkUse(program.shortName, dialog.CurrentTab().c_str(), tile.task ? tile.task->task : "", installed);
    char path[4096];
    if (installed) {
        if (FindProgram(program, path, sizeof path)) RunExternalApplication(dialog.view, path);
        return;
    }

    // Taken before the modal install, during which the suite may close; the error box then gets no
    // owner.
    const LWindowLifeRef life = dialog.Life();
    InstallProgress install(program);
    install.DoModal(dialog.view);
    // The user's own cancelling needs no message.
    if (install.result == LTaskResult::Cancelled) return;
    if (install.result != LTaskResult::Done) {
        LMessageBoxParams box;
        box.Init(life->window ? dialog.view : nullptr, kSuiteCannotLaunch, "Tessary File Compression");
        LMessageBox(box);
        return;
    }
    // The installer may finish putting the program in place after it said
    // done: look for it a while, as long as the suite stays open.
    SuiteClosed closed(dialog);
    for (int test = 0; test < kInstalledTests; ++test) {
        if (closed.IsSignalled()) return;
        if (FindProgram(program, path, sizeof path)) {
            RunExternalApplication(dialog.view, path);
            return;
        }
        // No wait follows the last test, so 30 tests span about 29 seconds. Events are pumped
        // meanwhile, which lets the user close the suite and end the wait.
        if (test + 1 < kInstalledTests) LWaitPumpingEvents(&closed, true, kInstalledTestIntervalMs);
    }
}

void LOpenSuiteUrl(const std::string& url, LNativeView* ownerView) {
    // An empty address means that no web host is configured.
    if (!url.empty()) {
        OpenURL(url.c_str());
        return;
    }
    LMessageBoxParams box;
    box.Init(ownerView, kSuiteWebNotSetUp, kSuiteTitle);
    LMessageBox(box);
}

void OpenProgramWebPage(const LSuiteProgram& program, LNativeView* ownerView) {
    LOpenSuiteUrl(LSuiteProgramPageUrl(program), ownerView);
}

void OpenNewsletterSignupPage(LNativeView* ownerView) { LOpenSuiteUrl(LSuiteNewsletterUrl(), ownerView); }
