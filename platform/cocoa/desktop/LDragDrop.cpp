/*
 * Clears a drop target's per-drag state; flavorKind, window and view survive.
 */
#include "platform/cocoa/desktop/LDragDrop.h"

LDropTarget::~LDropTarget() = default;

void LDropTarget::Reset() {
    pasteboard = nullptr;
    currentFlavor = 0;
    itemId = 0;
    fileList.Clear();
}
