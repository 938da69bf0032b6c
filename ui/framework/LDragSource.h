#pragma once
// LDragSource: what a portable window attaches to a view that starts drags.
// The view reports the end of a drag session that started from it.

#include "ui/framework/LNativeTypes.h"

class LWindow;

class LDragSource {
public:
    virtual ~LDragSource() = default;

    LWindow* window = nullptr;
    LNativeView* view = nullptr;
    const void* session = nullptr;  // the drag under way, or null
};
