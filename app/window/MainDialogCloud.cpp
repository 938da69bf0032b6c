// Uploading the archive to cloud storage (3147 Dropbox, 3148 Google Drive,
// 3150 the upload launcher, 3166 the Dropbox button). Each service works when
// it is set up (Dropbox's app key, Google's client id) and an archive is
// open; otherwise the command says the service is not set up.

#include <sys/stat.h>

#include "app/window/MainDialog.h"
#include "foundation/interaction/LInteraction.h"
#include "foundation/threads/LProgressRangeObserver.h"
#include "net/cloud/LCloudAppKeys.h"
#include "net/cloud/LDropboxStorage.h"
#include "net/cloud/LGoogleDriveStorage.h"
#include "net/dialogs/LBrowserSignInDialog.h"
#include "platform/cocoa/desktop/LApplicationWindows.h"
#include "platform/cocoa/desktop/LPopupMenus.h"
#include "ui/framework/LModalDialog.h"

namespace {

constexpr std::int32_t kUploadToDropbox = 3147;
constexpr std::int32_t kUploadToGoogleDrive = 3148;
constexpr std::int32_t kCloudLauncher = 3150;
constexpr std::int32_t kDropboxButton = 3166;

// Signs in (silently, or through the sign-in window when the service asks
// for it) and uploads the archive under its own full path, inside the
// progress window.
class LCloudUploadTask final : public LModalDialog {
public:
    LCloudUploadTask(LCloudStorage& client, const char* providerName, const char* archivePath, LWindow* mainWindow)
        : LModalDialog(Heading("Uploading to %s", providerName).c_str()),
          client_(client),
          providerName_(providerName),
          archivePath_(archivePath),
          mainWindow_(mainWindow) {}

    bool Run() override {
        LProgressRangeObserver connecting(this, 0.0, 0.05);
        connecting.SetStatusText(Heading("Connecting to %s", providerName_).c_str(), 0);
        LCloudAccessReason reason = LCloudAccessReason::None;
        result = client_.VerifyAccess(connecting, &reason, LCloudAccess::AppItems);
        SetStatusText("", 1);
        if (reason == LCloudAccessReason::NeedsSignIn) result = client_.Authorize(connecting, LCloudAccess::AppItems);
        if (result != LTaskResult::Done) return false;
        // The sign-in happened in the browser: the program comes back to the front.
        LApplicationDeminimizeAll();
        LWindowOrderFront(mainWindow_);
        ActivateApplication(mainWindow_);
        char link[kLShortStringSize] = {};
        result = client_.Upload(*this, archivePath_, archivePath_, link, true, nullptr);
        return result == LTaskResult::Done;
    }

    LTaskResult result = LTaskResult::Failed;

private:
    static LShortString Heading(const char* format, const char* name) {
        LShortString text;
        text.Format(format, name);
        return text;
    }

    LCloudStorage& client_;
    const char* providerName_;
    const char* archivePath_;
    LWindow* mainWindow_;
};

}  // namespace

void MainDialog::UploadToCloud(std::int32_t id) {
    const bool dropbox = id == kUploadToDropbox || id == kCloudLauncher || id == kDropboxButton;
    if (dropbox && archive && LDropboxIsSetUp()) {
        if (id == kCloudLauncher) {
            // The launcher offers its one service; the chosen item comes back as 3147.
            LNativeMenu* menu = LNativeMenuCreate();
            LNativeMenuAddItem(menu, kUploadToDropbox, "Upload to Dropbox", nullptr);
            PopUpMenuAtMouse(menu, false);
            LNativeMenuDestroy(menu);
            return;
        }
        UploadToDropbox();
        return;
    }
    const bool drive = id == kUploadToGoogleDrive;
    if (drive && archive && LGoogleDriveIsSetUp()) {
        UploadToGoogleDrive();
        return;
    }
    LMessageBoxParams box;
    box.Init(view, drive ? "Upload to Google Drive failed" : "Upload to Dropbox failed", drive ? "Google Drive" : "Dropbox");
    box.informativeText = "The cloud storage service is not set up in this version.";
    LMessageBox(box);
}

LTaskResult MainDialog::RunCloudUpload(LCloudStorage& client, const char* providerName) {
    struct stat info {};
    if (stat(currentArchivePath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return LTaskResult::Failed;
    LInstallSignInWindows(view);
    LCloudUploadTask task(client, providerName, currentArchivePath.c_str(), this);
    task.DoModal(view);
    return task.result;
}

void MainDialog::UploadToDropbox() {
    LDropboxStorage client;
    const LTaskResult result = RunCloudUpload(client, "Dropbox");
    static const char* const kOutcome[] = {"Upload to Dropbox complete", "Upload to Dropbox cancelled",
                                           "Upload to Dropbox failed"};
    LMessageBoxParams box;
    box.Init(view, kOutcome[static_cast<int>(result)], "Dropbox");
    // What the client learnt of a failure (the service's summary, an
    // abandoned upload) goes with it.
    if (result != LTaskResult::Done && *client.ErrorText()) {
        box.informativeText.AppendFormat("\n\n%s", client.ErrorText());
    }
    LMessageBox(box);
}

void MainDialog::UploadToGoogleDrive() {
    LGoogleDriveStorage client;
    // A cancel counts as a failure here: the upload did not happen.
    const LTaskResult result = RunCloudUpload(client, "Google Drive");
    LMessageBoxParams box;
    box.Init(view, result == LTaskResult::Done ? "Upload to Google Drive complete" : "Upload to Google Drive failed",
             "Google Drive");
    LMessageBox(box);
}
