/*
 * Builds a resizable dialog from dialog units, connects its key and resize handling, and restores
 * any saved placement before Open runs it modally over the owner's window.
 */
#include "ui/framework/LKeyHandlerDialog.h"

#include "platform/cocoa/controls/LViewHandlers.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "platform/cocoa/desktop/LApplicationWindows.h"

namespace {

// A dialog-unit product rounded to whole pixels.
std::int32_t Pixels(float unit, float count) { return static_cast<std::int32_t>(double(unit * count) + 0.5); }

}  // namespace

bool LKeyHandlerDialog::DoModal(LNativeView* ownerView, const char* name, float width, float height,
                                float minimumWidth, float minimumHeight) {
    if (LDialog::view && LViewIsInViewTree(LDialog::view) && !destroying) {
        ShowWindow(true);
        return false;
    }
    // Rounds to the nearest pixel: a unit of 7.5 times a count of 3 gives 22.5, which becomes 23.
    const std::int32_t pixelWidth = Pixels(dialogUnitX, width), pixelHeight = Pixels(dialogUnitY, height);
    const std::int32_t minWidth = Pixels(dialogUnitX, minimumWidth), minHeight = Pixels(dialogUnitY, minimumHeight);
    LWindowCreate(this, pixelWidth, pixelHeight, kLWindowTitled | kLWindowClosable | kLWindowResizable, false,
                  nullptr);
    // The base classes repeat the names window and view, so each use is qualified. LDialog::view
    // is read only after LWindowCreate, which has to give the dialog its view first.
    LKeyHandler::window = this;
    LKeyHandler::view = LDialog::view;
    LViewSetKeyHandler(LDialog::view, this);
    windowName = name;
    LResizable::window = LDialog::view ? LGetWindowForView(LDialog::view) : nullptr;
    if (LResizable::window) {
        LWindowSetResizeHandler(this, this);
        limitWidth = minWidth;
        limitHeight = minHeight;
        LWindowSetMinSize(this, minWidth, minHeight);
    }
    // A null name skips the restore, and the window keeps the size computed above.
    if (name) LWindowRestorePlacement(this, name, pixelWidth, pixelHeight, minWidth, minHeight, false);
    return Open(LGetWindowForView(ownerView), kLShowCentredOnScreen);
}
