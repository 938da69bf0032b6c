/*
 * Hands a window's client size on to its own layout code and reports the limit fields.
 */
#include "ui/framework/LResizable.h"

#include "platform/cocoa/controls/LWindowFunctions.h"
#include "ui/framework/LWindow.h"

void LResizable::LayoutPass(LWindow* target) {
    if (!target || !target->view) return;
    std::int32_t width = 0, height = 0;
    LWindowGetSize(target, &width, &height);
    target->LayoutControls(0, 0, width, height);
}

void LResizable::GetSizeLimit(std::int32_t* width, std::int32_t* height) const {
    // Either pointer may be null when only one limit is wanted.
    if (width) *width = limitWidth;
    if (height) *height = limitHeight;
}
