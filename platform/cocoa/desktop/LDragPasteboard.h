#pragma once
// The drag's pasteboard as the desktop layer holds it (platform code only).

#include <QMimeData>

struct LDragPasteboard {
    const QMimeData* data = nullptr;
};
