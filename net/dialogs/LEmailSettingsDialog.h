#pragma once
// LEmailSettingsDialog: the modal "Email Settings" dialog. The user chooses
// how mail leaves the machine (the mail program, sendmail, direct delivery
// to the recipient's mail exchanger, or an SMTP server), the SMTP server
// (typed or picked from the provider list), the login, TLS and fall-back
// options and the default reply address. OK checks the entries, signs in to
// the servers that use OAuth, and writes the "Email" settings that the
// e-mail dispatch reads for every message; the password is stored
// enciphered only. Main thread only.

#include <cstdint>

#include "ui/framework/LDialog.h"

// Control ids.
enum : std::int32_t {
    kEmailSendMethodGroup = 101,
    kEmailUseMailProgram = 104,
    kEmailUseSendmail = 105,
    kEmailSendDirect = 106,
    kEmailUseSmtp = 108,
    kEmailServerCombo = 110,
    kEmailServerLabel = 111,
    kEmailUserNameField = 113,
    kEmailUserNameLabel = 114,
    kEmailPasswordField = 115,
    kEmailPasswordLabel = 116,
    kEmailUseTlsCheck = 117,
    kEmailDownSendCheck = 118,
    kEmailReplyGroup = 122,
    kEmailReplyField = 123,
    kEmailReplyLabel = 124,
};

// The commands the server list sends when its selection changes.
inline constexpr std::int32_t kEmailServerSelectionCommand = 9000;
inline constexpr std::int32_t kEmailServerSelectionCommand2 = 9001;

class LEmailSettingsDialog : public LDialog {
public:
    // Makes the controls at the origin (points), with the button row when asked.
    static void Build(LWindow* window, std::int32_t x0, std::int32_t y0, bool withButtons);

    void OnInitDialog() override;
    bool OnOK() override;
    void UpdateControls() override;
    void OnCommand(std::int32_t id, std::int32_t detail) override;
    void OnHelp() override;

private:
    // The server OK saves: the bracketed server of a provider row, the typed
    // text otherwise, empty for the heading row.
    std::string ChosenServer();
    // Shows the text at the control and answers false (the dialog stays open).
    bool Refuse(std::int32_t id, const char* text);
};

// Runs the dialog modally over the owner view's window; true when it was
// closed with OK (the settings were written).
bool OpenEmailSettingsDialog(LNativeView* ownerView);
