#pragma once
// LTextInputDialog: the one-line text dialog ("Enter your text"): a label,
// a text field, a separator and help, OK and Cancel, run by one call.

#include <cstdint>

#include "foundation/text/LString.h"
#include "ui/framework/LDialog.h"

class LTextInputDialog : public LDialog {
public:
    static constexpr std::int32_t kLabelId = 101;
    static constexpr std::int32_t kFieldId = 102;

    // Runs the dialog over the owner view's window: textBuffer holds the initial
    // text and, after OK, the accepted one (at most 4,095 bytes); Cancel leaves
    // it as it was. The label defaults to the title followed by ":"; without
    // a help topic the help button is hidden and help opens "index"; the OK
    // button takes okTitle when given; a secret field does not show what is
    // typed. True for OK.
    static bool Run(char* textBuffer, const char* title, LNativeView* ownerView, const char* label,
                    const char* helpTopic, const char* placeholder, const char* okTitle, bool secret = false);

    void OnInitDialog() override;
    bool OnOK() override;
    void OnHelp() override;
    // Hides the help button without a help topic, then lays the controls out.
    void LayoutControls(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) override;

private:
    LTextInputDialog() = default;
    static void Build(LWindow* window, std::int32_t x0, std::int32_t y0, bool withButtons, bool secret);

    char* text_ = nullptr;
    LShortString title_, label_, helpTopic_, placeholder_, okTitle_;
};
