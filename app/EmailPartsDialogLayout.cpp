/*
 * Builds the split-archive mail dialog from fixed offsets to the origin (x, y), in the order text
 * view, question, group, radio buttons. No text is put into the view here; it can be reached later
 * through its control id. The button row comes last, so a caller that has its own buttons gets the
 * same content without it.
 */
#include "app/EmailPartsDialogLayout.h"

#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "platform/cocoa/controls/LControlTextFunctions.h"
#include "platform/cocoa/controls/LDarkThemeViews.h"
#include "platform/cocoa/desktop/LEditView.h"
#include "ui/framework/LDarkTheme.h"
#include "ui/framework/LWindow.h"

void EmailPartsDialogLayout(LWindow* window, std::int32_t x, std::int32_t y, bool withButtons) {
    // The window takes the desktop's appearance before its controls are made.
    if (IsDarkTheme()) {
        LWindowEnableDarkTheme(window);
    } else {
        LViewEnableDarkThemeRecursive(window->view, false);
    }
    LEditFlags text;
    text.readOnly = true;
    text.border = true;
    text.verticalScroller = true;
    LEditViewCreate(window, kEmailPartsTextId, text, x + 18, y + 14, 564, 85);
    LTextStaticCreate(window, kEmailPartsQuestionId, kEmailPartsQuestion, LTextStaticFormat{}, x + 18, y + 109, 564,
                      21);
    // The frame runs from y + 135 to y + 217, which encloses both radio rows: y + 161 to y + 182
    // and y + 187 to y + 208.
    LGroupCreateInRect(window, kEmailPartsGroupId, kEmailPartsGroupTitle, x + 18, y + 135, 564, 82);
    LButtonCreateRadio(window, kEmailPartsTogetherId, kEmailPartsTogether, x + 30, y + 161, 538, 21);
    LButtonCreateRadio(window, kEmailPartsOnePerPartId, kEmailPartsOnePerPart, x + 30, y + 187, 538, 21);
    if (!withButtons) return;
    LButtonCreateHelp(window, x + 18, y + 227);
    // OK ends at x + 582, the right edge of the 564 wide controls; Cancel ends at x + 468, 14
    // before OK.
    LButtonCreateOK(window, x + 482, y + 227, 100, "OK");
    LButtonCreateCancel(window, x + 368, y + 227, 100);
}
