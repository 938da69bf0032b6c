// The tool bar's button pictures, loaded by number.
#include <string>

#include "graphics/LGuiImage.h"
#include "ui/drawn/LTabbedToolBar.h"

bool LTabbedToolBarPrivate::LoadImage(int number, LGuiCocoaImage* slot) {
    if (!slot) return false;
    LReleaseAndNil(slot);
    LGuiIcon icon;
    if (icon.LoadResourceId(number)) *slot = icon.image;
    // The help picture has no second form.
    if (slot->IsEmpty() && number != kLToolHelpImage) slot->LoadResource(std::to_string(number).c_str());
    return !slot->IsEmpty();
}
