// The selected item's title of a pull-down list by id.
#include <string>

#include "foundation/text/LUtf.h"
#include "platform/cocoa/controls/LCocoaPullDownListImpl.h"
#include "platform/cocoa/controls/LControlLookup.h"
#include "platform/cocoa/controls/LControlTextFunctions.h"

void LPullDownListGetSelectedText(LWindow* window, std::int32_t id, char* text260) {
    if (!text260) return;
    text260[0] = '\0';
    auto* list = LFindControl<LCocoaPullDownListImpl>(window, id);
    if (!list) return;
    const int selected = list->GetSelectedItem();
    if (selected < 0) return;
    const std::string title = list->GetItemTitleAtIndex(selected);
    Utf8SafeCopy(text260, title.c_str(), kLShortStringSize);
}
