#pragma once
// LEncryptionDialog: the "Encryption Manager" window. It adds a password to
// the archive, changes it or removes it: it checks the entries at the fields
// they concern, runs the encryption task "Encrypt" (for a zip archive whose
// password zipcloak cannot take off, once more by rebuilding the archive
// through the 7-Zip tool) and tells the outcome. Main thread only.

#include <cstdint>

#include "foundation/text/LString.h"
#include "ui/framework/LDialog.h"

class LArchiveBase;

inline constexpr std::int32_t kEncryptionGroupId = 101;
inline constexpr std::int32_t kEncryptionPromptId = 102;
inline constexpr std::int32_t kEncryptionAddId = 104;
inline constexpr std::int32_t kEncryptionChangeId = 105;
inline constexpr std::int32_t kEncryptionRemoveId = 106;
inline constexpr std::int32_t kEncryptionCurrentLabelId = 109;
inline constexpr std::int32_t kEncryptionCurrentId = 110;
inline constexpr std::int32_t kEncryptionNewLabelId = 112;
inline constexpr std::int32_t kEncryptionNewId = 113;
inline constexpr std::int32_t kEncryptionRetypeLabelId = 115;
inline constexpr std::int32_t kEncryptionRetypeId = 116;

inline constexpr const char* kEncryptionDialogTitle = "Encryption Manager";

// The choice the dialog offers.
enum class LEncryptionChoice { Add, Change, Remove };

// What is wrong with the entries, before the archive is asked: the field to
// show the message at, or the security alert (control 0 with a message).
struct LEncryptionEntryCheck {
    std::int32_t control = 0;
    const char* message = nullptr;  // null: the entries are fine
    bool alert = false;             // shown as the "Invalid characters in password" alert
};
LEncryptionEntryCheck LCheckEncryptionEntries(LEncryptionChoice choice, const char* current, const char* newPassword,
                                              const char* retyped);

class LEncryptionDialog : public LDialog {
public:
    // The dialog for the archive; protectedArchive: the caller knows it has a
    // password (a stored one counts too).
    LEncryptionDialog(LArchiveBase& archive, bool protectedArchive);

    // Runs the dialog over the owner view's window; true when it closed after
    // the task ran (whatever its outcome), false for Cancel.
    bool Run(LNativeView* ownerView);
    // The outcome flags of the task (kEncryptionRemoved, kEncryptionAdded).
    int Outcome() const { return outcome_; }
    bool Succeeded() const { return succeeded_; }

    void OnInitDialog() override;
    void UpdateControls() override;
    bool OnOK() override;
    void OnHelp() override;

private:
    static void Build(LWindow* window, std::int32_t x0, std::int32_t y0, bool withButtons);
    LEncryptionChoice Choice();

    LArchiveBase& archive_;
    bool protected_ = false;
    int outcome_ = 0;
    bool succeeded_ = false;
};
