#pragma once
// The encryption worker: takes an archive's password off, puts a new one on,
// or both (a change), through the archive's own password operations (zip:
// zipcloak; 7z: the 7-Zip tool; arj: the arj tool). The Encryption Manager,
// the main window's decrypt and re-encrypt steps, the converter and the
// command words all run it, as the progress task "Encrypt" or under a title
// of their own.
//
// A cancel never leaves the archive with less protection than it had: when
// the user cancels after the old password came off, or while the new one is
// being put on, the new one comes off again and the old one goes back on.
// A failure after the old password came off puts it back on as well.

#include <cstdint>

#include "foundation/text/LString.h"
#include "foundation/threads/LTaskResult.h"

class LArchiveBase;
class LWaitable;

// What the worker did, as bits of its outcome flags.
inline constexpr int kEncryptionRemoved = 1;  // a password was taken off
inline constexpr int kEncryptionAdded = 2;    // a password was put on

inline constexpr const char* kEncryptionDefaultStatus = "Applying encryption settings ...";
inline constexpr const char* kEncryptionCanceledText = "Encryption Canceled";

struct LEncryptionRecord {
    LArchiveBase* archive = nullptr;
    LShortString oldPassword;           // empty: the archive has none
    LShortString newPassword;           // empty: none is put on
    const char* statusText = nullptr;   // null: kEncryptionDefaultStatus
    int* outcome = nullptr;             // kEncryptionRemoved | kEncryptionAdded (may be null)
    bool useDummy = false;              // zip: take the password off by rebuilding without it
};

// The worker: Done, Cancelled (the archive keeps the password it had) or
// Failed (the archive's errorText says why).
LTaskResult LEncryptionWorker(LWaitable& progress, LEncryptionRecord* record);

// Runs the worker as a progress task with the title over the owner view
// (null: the current modal window, or no window at all).
LTaskResult RunEncryptionTask(void* ownerView, const char* title, LEncryptionRecord& record);

// Takes the encryption off a zip archive by extracting it and making it anew
// through the 7-Zip tool, without a password; the new file replaces the
// archive only when it is complete. The route of the Encryption Manager when
// zipcloak failed. Done, Cancelled (errorText "Encryption Canceled") or
// Failed.
LTaskResult LRemoveZipPasswordByRebuilding(LWaitable& progress, LArchiveBase& archive, const char* password);
