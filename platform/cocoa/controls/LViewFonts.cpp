// Fonts sized for a view's or a window's backing scale.
#include "graphics/LGuiFont.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "ui/framework/LWindow.h"

void LGuiFont::CreateForView(LNativeView* view, int sizeStep, bool bold, bool italic) {
    const double scale = LViewGetBackingScale(view);
    Create(nullptr, bold, italic, 0, static_cast<float>((kLSystemFontSize + static_cast<float>(sizeStep)) * scale));
}

void LGuiFont::CreateScaled(LWindow* window, const char* faceName, bool bold, bool italic, bool underlined,
                            float size) {
    const double scale = LViewGetBackingScale(window ? window->view : nullptr);
    Create(faceName, bold, italic, 0, static_cast<float>(size * scale));
    underline = underlined;
}
