#pragma once
// Sending the open archive by e-mail. SendArchiveByEmail picks the drawn
// send form or the classic "Send Archive as Email" dialog, EmailArchiveDlg,
// which asks for the recipient, subject and body, remembers defaults,
// offers to send the parts of a split zip archive together or one per
// e-mail, sends inside the progress dialog and reports the result.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/threads/LTaskResult.h"
#include "ui/framework/LDialog.h"

class LArchiveBase;

// What the dialogs need of an archive.
struct LEmailArchive {
    std::string path;
    std::string extension;  // with its dot
    bool multiVolume = false;
    // Split archives: every file in sending order, split parts first, the
    // archive's own file last.
    std::vector<std::string> parts;

    static LEmailArchive From(LArchiveBase& archive);
};

enum : std::int32_t {
    kEmailArchiveRecipient = 101,
    kEmailArchiveRecipientLabel = 102,
    kEmailArchiveTopSeparator = 103,
    kEmailArchiveContentGroup = 104,
    kEmailArchiveSubject = 105,
    kEmailArchiveSubjectLabel = 106,
    kEmailArchiveBody = 107,
    kEmailArchiveBodyLabel = 108,
    kEmailArchiveKeepDefaults = 110,
    kEmailArchiveSettingsButton = 111,
};

// What became of an archive handed to SendArchiveByEmail.
enum class LEmailSendOutcome {
    NotSent,   // cancelled, refused or failed
    Sent,      // the mail server (or the local sendmail) took the message
    Composed,  // the mail program composed it; the user sends it from there
};

// The text that tells the user the message waits in the mail program.
inline constexpr const char* kEmailComposedInMailProgram =
    "The email has been opened in your mail program with the archive attached. Check it and press Send there.";

class EmailArchiveDlg : public LDialog {
public:
    explicit EmailArchiveDlg(LEmailArchive archive) : archive_(std::move(archive)) {}

    // The configuration check, then the modal dialog.
    LEmailSendOutcome Run(LNativeView* ownerView);

    static void Build(LWindow* window, std::int32_t x0, std::int32_t y0, bool withButtons);
    void OnInitDialog() override;
    bool OnOK() override;
    void OnCommand(std::int32_t id, std::int32_t detail) override;
    void OnHelp() override;

    // The result of the last send (Failed before any), and whether the mail
    // program only composed it.
    LTaskResult lastResult = LTaskResult::Failed;
    bool lastComposed = false;

private:
    void FitKeepDefaultsRow();
    void StoreDefaults();
    bool Refuse(std::int32_t id, const char* text);

    LEmailArchive archive_;
};

// Sends the archive through the drawn send form (useNewForm) or the classic
// dialog, and tells whether it was sent, only composed, or neither.
LEmailSendOutcome SendArchiveByEmail(LNativeView* ownerView, LArchiveBase* archive, bool useNewForm);
LEmailSendOutcome SendArchiveByEmail(LNativeView* ownerView, const LEmailArchive& archive, bool useNewForm);
