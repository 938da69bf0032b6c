// Uploading the archive to cloud storage (3147 Dropbox, 3148 Google Drive,
// 3150 the upload launcher, 3166 the Dropbox button).
#include "app/MainDialog.h"
#include "foundation/interaction/LInteraction.h"

void MainDialog::UploadToCloud(std::int32_t id) {
    const bool drive = id == 3148;
    LMessageBoxParams box;
    box.Init(view, drive ? "Upload to Google Drive failed" : "Upload to Dropbox failed", drive ? "Google Drive" : "Dropbox");
    box.informativeText = "The cloud storage service is not set up in this version.";
    LMessageBox(box);
}
