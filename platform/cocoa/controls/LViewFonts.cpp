// Fonts sized for a window's backing scale.
#include "graphics/LGuiFont.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "ui/framework/LWindow.h"

// Multiplies the size by the window's backing scale, so 12 at scale 2 creates a 24 font, and sets
// the underline afterwards because Create is not passed it.
void LGuiFont::CreateScaled(LWindow* window, const char* faceName, bool bold, bool italic, bool underlined,
                            float size) {
    const double scale = LViewGetBackingScale(window ? window->view : nullptr);
    Create(faceName, bold, italic, 0, static_cast<float>(size * scale));
    underline = underlined;
}
