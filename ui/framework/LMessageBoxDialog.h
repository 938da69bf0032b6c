#pragma once
// LMessageBoxDialog: a message box with large choice buttons, each with a
// caption and a note line, an optional Cancel (or Close) button and an
// optional "Show this dialog again" check box. It answers the code of the
// chosen button, or -1 when it was cancelled; the check box's state stays in
// the object for the caller to keep under its own settings key.

#include <cstdint>

#include "foundation/text/LString.h"
#include "ui/framework/LDialog.h"

// One choice; a table of them ends at the first entry whose code is 0 or
// negative, which is never shown.
struct LMessageBoxDialogButton {
    std::int32_t code;
    const char* caption;
    const char* note;
};

class LMessageBoxDialog : public LDialog {
public:
    // The texts and the table are not copied: they must outlive the box.
    LMessageBoxDialog(LNativeView* ownerView, const char* title, const char* message, const char* detail,
                      const LMessageBoxDialogButton* table, std::int32_t defaultCode, bool closeStyle);

    // Runs the box: the chosen button's code, or -1.
    int DoModal();

    float width = 0;   // dialog units; both 0 sizes the box to its content
    float height = 0;
    bool cancelAllowed = true;  // false: Escape and Cancel do not close the box, no Cancel button
    bool cancelShown = true;
    bool checkBoxShown = false;
    bool checkBoxState = true;  // updated when the box closes
    LShortString checkBoxText{"Show this dialog again"};

    std::int32_t ButtonCount() const { return buttonCount_; }
    std::int32_t Result() const { return result_; }

    void OnInitDialog() override;
    bool OnOK() override;
    bool OnCancel() override;
    void OnCommand(std::int32_t id, std::int32_t detail) override;
    void LayoutControls(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) override;

private:
    void ReadCheckBox();

    LNativeView* ownerView_;
    const char* title_;
    const char* message_;
    const char* detail_;
    const LMessageBoxDialogButton* table_;
    std::int32_t buttonCount_ = 0;
    std::int32_t result_ = -1;
    std::int32_t defaultCode_;
    bool closeStyle_;
    LGUILayoutItem* detailItem_ = nullptr;
};
