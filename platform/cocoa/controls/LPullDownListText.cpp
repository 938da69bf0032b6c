// The selected item's title of a pull-down list by id.
#include <string>

#include "foundation/text/LUtf.h"
#include "platform/cocoa/controls/LCocoaPullDownListImpl.h"
#include "platform/cocoa/controls/LControlLookup.h"
#include "platform/cocoa/controls/LControlTextFunctions.h"

void LPullDownListGetSelectedText(LWindow* window, std::int32_t id, char* textBuffer) {
    if (!textBuffer) return;
    // Emptied first, so a missing list or no selection leaves an empty string, not old text.
    textBuffer[0] = '\0';
    auto* list = LFindControl<LCocoaPullDownListImpl>(window, id);
    if (!list) return;
    const int selected = list->GetSelectedItem();
    if (selected < 0) return;
    const std::string title = list->GetItemTitleAtIndex(selected);
    // The copy is bounded by kLShortStringSize, not by the caller's real size, so the buffer must
    // hold at least that much.
    Utf8SafeCopy(textBuffer, title.c_str(), kLShortStringSize);
}
