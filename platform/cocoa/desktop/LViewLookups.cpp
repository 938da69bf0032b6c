#include "platform/cocoa/desktop/LViewLookups.h"

#include "platform/cocoa/controls/LControlLookup.h"
#include "platform/cocoa/desktop/LCocoaListView.h"
#include "platform/cocoa/desktop/LCocoaTreeView.h"

// Our list and tree views are their own scroll views: the id names them.
LCocoaListViewImpl* LGetListViewImpl(LWindow* window, std::int32_t id) {
    return LFindControl<LCocoaListViewImpl>(window, id);
}

LCocoaTreeViewImpl* LGetTreeViewImpl(LWindow* window, std::int32_t id) {
    return LFindControl<LCocoaTreeViewImpl>(window, id);
}

bool LControlIsListView(LWindow* window, std::int32_t id) { return LGetListViewImpl(window, id) != nullptr; }
