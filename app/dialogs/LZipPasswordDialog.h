#pragma once
// LZipPasswordDialog: the "Password Required" window that asks for the
// password of an archive (the window's prompts and the Convert dialog's): a
// line saying why (101), "Password:" (103) and beside it the field (102),
// which hides what is typed; OK with an
// empty field shows "Please enter a password" at the field and keeps the
// window open; Help opens the topic "encryption". Main thread only.

#include <cstdint>

#include "foundation/text/LString.h"
#include "ui/framework/LDialog.h"

class LArchiveBase;

class LZipPasswordDialog : public LDialog {
public:
    static constexpr std::int32_t kLabelId = 101;
    static constexpr std::int32_t kPasswordId = 102;
    static constexpr std::int32_t kFieldLabelId = 103;
    static constexpr const char* kExplanation =
        "This archive is protected by a password.  Please enter the password for this archive to complete this "
        "operation.";
    static constexpr std::int32_t kWidth = 480;   // points
    static constexpr std::int32_t kHeight = 149;

    // Runs the window once over the owner view's window: true with the typed
    // text for OK, false for Cancel.
    static bool Ask(LNativeView* ownerView, LShortString& password);

    // Asks until the archive accepts a password or the user cancels (the
    // messages of the prompt in between): true when one was accepted, which
    // the archive then keeps with its has-password flag set.
    static bool PromptForArchive(LNativeView* ownerView, LArchiveBase& archive);

    void OnInitDialog() override;
    bool OnOK() override;
    void OnHelp() override;

private:
    LZipPasswordDialog() = default;
    static void Build(LWindow* window, std::int32_t x0, std::int32_t y0, bool withButtons);

    LShortString* password_ = nullptr;
};
