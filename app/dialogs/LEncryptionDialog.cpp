/*
 * Carries the user's choice to add, change or remove an archive's password from the controls
 * through to the finished task. Run opens the window laid out by Build, OnInitDialog picks the
 * starting radio button from protected_, and UpdateControls keeps the fields in step with that
 * choice. OnOK first has LCheckEncryptionEntries judge the texts alone, then tests the current
 * password on the archive, and only then starts the task. The result stays in outcome_ and
 * succeeded_, where the caller reads it after the dialog has closed.
 */
#include "app/dialogs/LEncryptionDialog.h"

#include <strings.h>

#include <cstring>

#include "app/headless/tasks/LEncryptionTask.h"
#include "archive/LArchiveBase.h"
#include "formats/sevenzip/L7ZipArchive.h"
#include "foundation/interaction/LInteraction.h"
#include "foundation/power/LSleepPrevention.h"
#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LControlAccess.h"
#include "platform/cocoa/controls/LControlBubble.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "platform/cocoa/controls/LControlTextFunctions.h"
#include "platform/cocoa/controls/LDarkThemeViews.h"
#include "ui/framework/LDarkTheme.h"
#include "ui/framework/LHelpTopic.h"

namespace {

// Wide enough for equal margins of 18 points: the group box and the fields end at 622, which is
// 640 - 18.
constexpr std::int32_t kEncryptionWidth = 640;
constexpr std::int32_t kEncryptionHeight = 355;

}  // namespace

// Reports only the first thing wrong, so the order of the tests decides which message appears:
// with Change, an empty current password is reported before a mismatch of the new ones. It reads
// no control and no archive. The texts must not be null, since their first characters are read
// directly.
LEncryptionEntryCheck LCheckEncryptionEntries(LEncryptionChoice choice, const char* current, const char* newPassword,
                                              const char* retyped) {
    const bool remove = choice == LEncryptionChoice::Remove;
    if (choice != LEncryptionChoice::Add && *current == 0) return {kEncryptionCurrentId, "Please enter the current password."};
    if (!remove) {
        // Compared before the test for emptiness, so "abc" in just one of the two fields counts as
        // a mismatch; "Please enter a password." appears only when both are empty. Upper and lower
        // case differ here.
        if (std::strncmp(newPassword, retyped, 260) != 0) return {kEncryptionRetypeId, "Passwords do not match."};
        if (*newPassword == 0) return {kEncryptionNewId, "Please enter a password."};
        // The bytes are read as unsigned because a plain char may be signed, and 0xC3 would then
        // be -61 and pass the test below. An "é" in UTF-8 is C3 A9, so its first byte already ends
        // the loop.
        for (const unsigned char* c = reinterpret_cast<const unsigned char*>(newPassword); *c != 0; ++c) {
            if (*c >= 0x80) {
                return {0,
                        "The file format only supports English letters, numbers and generic symbols in passwords.  "
                        "Use of other characters in passwords is a security risk!",
                        true};
            }
        }
        // Ordinary blanks pass. A password with both a tab and a non-English letter never gets
        // here, as the loop above has already returned the alert.
        if (std::strpbrk(newPassword, "\t\n\r\\") != nullptr)
            return {kEncryptionNewId, "Tabs, newline characters, or backslashes(\\) are not allowed."};
    }
    return {};
}

// Any one of the three signs is enough to treat the archive as protected. The archive is held by
// reference, so it must outlive the dialog.
LEncryptionDialog::LEncryptionDialog(LArchiveBase& archive, bool protectedArchive)
    : archive_(archive), protected_(protectedArchive || archive.HasPassword() || !archive.password.IsEmpty()) {}

bool LEncryptionDialog::Run(LNativeView* ownerView) {
    LDialogSpec spec;
    spec.Fill(kEncryptionDialogTitle, kEncryptionWidth, kEncryptionHeight, &LEncryptionDialog::Build, 0);
    return DoModal(ownerView, spec);
}

// The origin x, y is added to every position, and withButtons false leaves out the row with Help,
// Cancel and OK.
void LEncryptionDialog::Build(LWindow* window, std::int32_t x, std::int32_t y, bool withButtons) {
    if (IsDarkTheme()) {
        LWindowEnableDarkTheme(window);
    } else {
        LViewEnableDarkThemeRecursive(window->view, false);
    }
    const LTextStaticFormat plain;
    LGroupCreateInRect(window, kEncryptionGroupId, "Encryption Options", x + 18, y + 14, 604, 150);
    LTextStaticCreate(window, kEncryptionPromptId, "Please select the encryption option you wish to perform.", plain,
                      x + 30, y + 40, 578, 21);
    // Choice() expects at most one of these three to be checked, so they are made together,
    // directly after their group box and its prompt.
    LButtonCreateRadio(window, kEncryptionAddId, "Add password protection to the archive", x + 30, y + 82, 578, 21);
    LButtonCreateRadio(window, kEncryptionChangeId, "Change the current password", x + 30, y + 108, 578, 21);
    LButtonCreateRadio(window, kEncryptionRemoveId, "Remove the current password", x + 30, y + 134, 578, 21);
    LTextInputFormat secret;
    secret.password = 1;
    LTextStaticCreate(window, kEncryptionCurrentLabelId, "Current Password:", plain, x + 18, y + 190, 299, 21);
    LTextInputCreate(window, kEncryptionCurrentId, secret, x + 323, y + 190, 299);
    LTextStaticCreate(window, kEncryptionNewLabelId, "New Password:", plain, x + 18, y + 222, 299, 21);
    LTextInputCreate(window, kEncryptionNewId, secret, x + 323, y + 222, 299);
    LTextStaticCreate(window, kEncryptionRetypeLabelId, "Retype New Password:", plain, x + 18, y + 254, 299, 21);
    LTextInputCreate(window, kEncryptionRetypeId, secret, x + 323, y + 254, 299);
    if (!withButtons) return;
    LButtonCreateHelp(window, x + 18, y + 318);
    LButtonCreateCancel(window, x + 408, y + 318, 100);
    LButtonCreateOK(window, x + 522, y + 318, 100, "OK");
}

// The radio button must be checked before UpdateControls runs, because that reads the choice back
// from the buttons to decide which fields are enabled.
void LEncryptionDialog::OnInitDialog() {
    SetWindowText(kEncryptionDialogTitle);
    LButtonSetCheck(this, protected_ ? kEncryptionRemoveId : kEncryptionAddId, 1);
    CenterOnOwner();
    UpdateControls();
}

// Add is also the answer when none of the buttons is checked.
LEncryptionChoice LEncryptionDialog::Choice() {
    if (LButtonIsChecked(this, kEncryptionRemoveId)) return LEncryptionChoice::Remove;
    if (LButtonIsChecked(this, kEncryptionChangeId)) return LEncryptionChoice::Change;
    return LEncryptionChoice::Add;
}

// Add enables only the two new password fields, Remove only the current one, and Change all three.
// An unprotected archive leaves Add as the only radio button that can be picked.
void LEncryptionDialog::UpdateControls() {
    LControlSetEnabled(this, kEncryptionAddId, !protected_);
    LControlSetEnabled(this, kEncryptionChangeId, protected_);
    LControlSetEnabled(this, kEncryptionRemoveId, protected_);
    const LEncryptionChoice choice = Choice();
    for (std::int32_t id : {kEncryptionCurrentLabelId, kEncryptionCurrentId})
        LControlSetEnabled(this, id, choice != LEncryptionChoice::Add);
    for (std::int32_t id : {kEncryptionNewLabelId, kEncryptionNewId, kEncryptionRetypeLabelId, kEncryptionRetypeId})
        LControlSetEnabled(this, id, choice != LEncryptionChoice::Remove);
}

// Returning false keeps the dialog open so that an entry can be corrected. Once the task has run,
// the answer is true even after a cancel or a failure, so callers must ask Succeeded() for the
// real result.
bool LEncryptionDialog::OnOK() {
    LPreventSleepScope awake(this);
    const LEncryptionChoice choice = Choice();
    char current[kLShortStringSize] = {}, newPassword[kLShortStringSize] = {}, retyped[kLShortStringSize] = {};
    GetControlText(kEncryptionCurrentId, current);
    GetControlText(kEncryptionRetypeId, retyped);
    // A disabled field can still hold text typed before the choice was switched. Skipping the new
    // password for Remove, and clearing the current one for Add, keeps such leftovers out of the
    // record and out of the archive's state below.
    if (choice != LEncryptionChoice::Remove) GetControlText(kEncryptionNewId, newPassword);
    if (choice == LEncryptionChoice::Add) current[0] = 0;

    const LEncryptionEntryCheck check = LCheckEncryptionEntries(choice, current, newPassword, retyped);
    if (check.alert) {
        LWindowShowAlert(this, check.message, "Invalid characters in password", kLAlertStyleCritical);
        return false;
    }
    if (check.message != nullptr) {
        LControlShowBubble(this, check.control, check.message);
        return false;
    }
    // The choice is tested first, so Add never asks the archive about a password it does not have.
    if (choice != LEncryptionChoice::Add && !archive_.TestPassword(current, view)) {
        LControlShowBubble(this, kEncryptionCurrentId, "The password is not valid for this archive.");
        return false;
    }
    // The archive knows its password from here on, so that taking it off
    // works whatever the listing told.
    if (choice != LEncryptionChoice::Add) {
        archive_.password.Set(current);
        archive_.hasPassword = true;
        archive_.SetHasPassword(true);
    }

    // The record holds pointers to archive_ and outcome_, and the two passwords express the
    // choice: the old one is empty for Add, the new one for Remove.
    LEncryptionRecord record;
    record.archive = &archive_;
    record.oldPassword.Set(current);
    record.newPassword.Set(newPassword);
    record.outcome = &outcome_;
    LTaskResult result = RunEncryptionTask(view, "Encrypt", record);
    if (result == LTaskResult::Cancelled) {
        LWindowShowMessage(
            this, "The encryption process has been canceled.  No changes were made to the current encryption scheme.",
            "Encryption Canceled");
        return true;
    }
    if (result == LTaskResult::Failed) {
        // An error text from the archive is shown as it is and ends the attempt, so the second
        // route for zip is tried only when no such text exists.
        if (!archive_.errorText.IsEmpty()) {
            LWindowShowMessage(this, archive_.errorText.c_str(), "Error");
            return true;
        }
        if (strcasecmp(archive_.FormatExtension(), ".zip") != 0) {
            LWindowShowMessage(this,
                               "The encryption process could not be completed as requested.  Please make sure the "
                               "archive is not read only or it is not in use by another application and try again "
                               "later.",
                               "Error");
            return true;
        }
        // The other route for zip: the 7-Zip tool must read the archive with
        // the current password first.
        L7ZipArchive reader;
        reader.password.Set(current);
        reader.hasPassword = *current != 0;
        // Each step runs only if the one before it succeeded, so the contents are not read unless
        // the reader is ready and accepted the path.
        bool readable = reader.ready && reader.SetArchivePath(archive_.path.c_str()) &&
                        reader.ReadContents(archive_.path.c_str(), view) == LArchiveResult::Done;
        if (readable) {
            // The same record goes in again with just this flag changed, so the second run reports
            // into the same outcome_.
            record.useDummy = true;
            result = RunEncryptionTask(view, "Encrypt", record);
        }
        if (!readable || result != LTaskResult::Done) {
            LWindowShowMessage(this,
                               "The encryption process could not be completed as requested. Encryption component "
                               "seemed unresponsive. Please restart your PC and try again later.",
                               "Error");
            return true;
        }
    }
    // Reached when the first run was neither cancelled nor failed, or when the second one ended as
    // Done.
    succeeded_ = true;
    // This replaces the current password stored before the task. After Remove newPassword is
    // empty, so both password flags turn false.
    archive_.password.Set(newPassword);
    archive_.hasPassword = *newPassword != 0;
    archive_.SetHasPassword(archive_.hasPassword);
    // The flags are combined bits: a change removes the old password and adds the new one, so it
    // carries both. Any other value closes the dialog without a message.
    switch (outcome_) {
    case kEncryptionRemoved | kEncryptionAdded:
        LWindowShowMessage(this, "The password for this archive was successfully changed.", "Password Changed");
        break;
    case kEncryptionAdded:
        LWindowShowMessage(this, "Encryption was successfully added to this archive.", "Encryption Added");
        break;
    case kEncryptionRemoved:
        LWindowShowMessage(this, "Encryption was successfully removed from this archive.", "Encryption Removed");
        break;
    default:
        break;
    }
    return true;
}

void LEncryptionDialog::OnHelp() { LOpenHelpTopic(view, "encryption"); }
