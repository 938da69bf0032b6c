/*
 * Asks the user for one line of text in a modal dialog and writes the answer back into the
 * caller's buffer. Run stores the arguments in a dialog object and starts it with a spec whose
 * callback, Build, makes the controls with provisional texts and places. OnInitDialog then puts in
 * the real texts, builds the layout table and enlarges the window if needed. The buffer is written
 * in OnOK alone, so it must stay valid until Run returns.
 */
#include "ui/framework/LTextInputDialog.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "ui/framework/LHelpTopic.h"
#include "ui/framework/LPixelRounding.h"

namespace {


}  // namespace

bool LTextInputDialog::Run(char* textBuffer, const char* title, LNativeView* ownerView, const char* label,
                           const char* helpTopic, const char* placeholder, const char* okTitle, bool secret) {
    // The constructor is private, so std::make_unique could not reach it; the dialog is deleted
    // when Run returns.
    std::unique_ptr<LTextInputDialog> dialog(new LTextInputDialog());
    dialog->text_ = textBuffer;
    // Null and empty strings are treated alike: an empty member later means that the argument was
    // not given.
    dialog->title_.Set(title ? title : "");
    dialog->label_.Set(label ? label : "");
    dialog->helpTopic_.Set(helpTopic ? helpTopic : "");
    dialog->placeholder_.Set(placeholder ? placeholder : "");
    dialog->okTitle_.Set(okTitle ? okTitle : "");
    LDialogSpec spec;
    spec.Fill("Enter your text", 480, 125,
              [secret](LWindow* window, std::int32_t x0, std::int32_t y0, bool withButtons) {
                  Build(window, x0, y0, withButtons, secret);
              },
              0);
    return dialog->DoModal(ownerView, spec);
}

// Makes the controls at fixed places given in points from x0, y0, which place turns into window
// pixels. At a backing scale of 2 with x0 and y0 at 0, the label at 18, 14 with size 444 by 21
// lands at 36, 28 with size 888 by 42.
void LTextInputDialog::Build(LWindow* window, std::int32_t x0, std::int32_t y0, bool withButtons, bool secret) {
    const double scale = LViewGetBackingScale(window->view);
    auto place = [&](std::int32_t id, int x, int y, int width, int height) {
        window->PlaceControl(id, static_cast<std::int32_t>((x0 + x) * scale), static_cast<std::int32_t>((y0 + y) * scale),
                             static_cast<std::int32_t>(width * scale), static_cast<std::int32_t>(height * scale));
    };
    LTextStaticCreateForLayout(window, kLabelId, "Put your text here:", LTextStaticFormat{});
    place(kLabelId, 18, 14, 444, 21);
    LTextInputFormat input;
    input.password = secret ? 1 : 0;
    LTextInputCreate(window, kFieldId, input, 18, 40, 444);
    place(kFieldId, 18, 40, 444, 21);
    LSeparatorCreate(window, kLSeparatorId, 18, 72, 444);
    place(kLSeparatorId, 18, 72, 444, 2);
    // Without buttons, the label, the field and the separator are the whole content.
    if (!withButtons) return;
    LButtonCreateHelp(window, 18, 88);
    place(kLCommandHelp, 18, 88, 21, 21);
    // The right edge, 362 + 100 = 462, meets that of the field, 18 + 444. Cancel ends at 248 + 100
    // = 348, which leaves a gap of 14 points.
    LButtonCreateOK(window, 362, 88, 100, "OK");
    place(kLCommandOK, 362, 88, 100, 21);
    LButtonCreateCancel(window, 248, 88, 100);
    place(kLCommandCancel, 248, 88, 100, 21);
}

void LTextInputDialog::OnInitDialog() {
    SetWindowText(title_.c_str());
    // A title "Name" without a label gives the label "Name:".
    if (label_.IsEmpty()) {
        LShortString label;
        label.Set(title_.c_str());
        std::string withColon = std::string(label.c_str()) + ":";
        SetStaticText(kLabelId, withColon.c_str());
    } else {
        SetStaticText(kLabelId, label_.c_str());
    }
    if (!placeholder_.IsEmpty()) SetControlPrompt(kFieldId, placeholder_.c_str());
    SetControlText(kFieldId, text_ ? text_ : "");
    // With the initial text selected, typing replaces it at once.
    SelectAllText(kFieldId);
    if (!okTitle_.IsEmpty()) SetButtonText(kLCommandOK, okTitle_.c_str());

    // Margins and line height come from the dialog units, so they follow the units' scale instead
    // of the fixed points used in Build.
    const std::int32_t side = LRoundToPixels(2 * dialogUnitX);
    const std::int32_t margin = LRoundToPixels(0.94f * dialogUnitY);
    const std::int32_t line = LRoundToPixels(1.23f * dialogUnitY);
    // The layout keeps a control at its minimum width: the label, the field
    // and the separator keep the 444 points they were made with (a minimum
    // of 0 left them without any width at all).
    const std::int32_t width444 = static_cast<std::int32_t>(444 * LViewGetBackingScale(view));
    LGUILayoutTableTemplateW* content = AddPaddedTable(&layoutRoot, this, side, margin, side, margin);
    content->AddRowWithControl(kLabelId, width444, line, 100, 0);
    AddRowGap(content);
    content->AddRowWithControl(kFieldId, width444, line, 100, 0);
    AddRowGap(content);
    content->AddRowWithControl(kLSeparatorId, width444, 2, 100, 0);
    content->Finish();
    layoutRoot.AddDialogButtonRow(true, true, true, 0, -1, -1, -1);

    // The window grows to what the layout needs.
    std::int32_t width = 0, height = 0;
    LWindowGetSize(this, &width, &height);
    layoutRoot.Measure(layoutRoot.GetStartLevel(this, width));
    // Each side grows on its own and neither shrinks: a window of 480 by 125 whose layout needs
    // 520 by 120 becomes 520 by 125.
    if (layoutRoot.minHeight > height || layoutRoot.minWidth > width) {
        width = std::max(width, layoutRoot.minWidth);
        height = std::max(height, layoutRoot.minHeight);
        LWindowSetSize(this, width, height, false);
    }
    // Centering comes after the size is settled, since a later change of size would move the
    // window off center. The controls are then laid out with that same final size.
    CenterOnOwner();
    LayoutControls(0, 0, width, height);
}

void LTextInputDialog::LayoutControls(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    // Done on each layout pass, before the base class places the controls.
    if (helpTopic_.IsEmpty()) ShowControl(kLCommandHelp, false);
    LDialog::LayoutControls(x, y, width, height);
}

bool LTextInputDialog::OnOK() {
    // This is the one write to the caller's buffer, which is why Cancel leaves it untouched.
    // Without a buffer the text is dropped and OK still succeeds.
    if (text_) GetControlText(kFieldId, text_);
    return true;
}

void LTextInputDialog::OnHelp() { LOpenHelpTopic(view, helpTopic_.IsEmpty() ? "index" : helpTopic_.c_str()); }
