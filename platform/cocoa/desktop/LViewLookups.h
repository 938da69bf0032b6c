#pragma once
// The list and tree view implementations behind a control id. Main thread.

#include <cstdint>

class LCocoaListViewImpl;
class LCocoaTreeViewImpl;
class LWindow;

// The view with the id when it is of the class; null otherwise.
LCocoaListViewImpl* LGetListViewImpl(LWindow* window, std::int32_t id);
LCocoaTreeViewImpl* LGetTreeViewImpl(LWindow* window, std::int32_t id);
// Whether the id names a list view.
bool LControlIsListView(LWindow* window, std::int32_t id);
