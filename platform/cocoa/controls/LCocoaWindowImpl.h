#pragma once
// LCocoaWindowImpl: the top-level window of a portable LWindow.

#include "platform/cocoa/controls/LNativeWindowWidget.h"

class LCocoaWindowImpl : public LNativeWindowWidget {
    Q_OBJECT
public:
    explicit LCocoaWindowImpl(std::uint32_t styleMask);
};
