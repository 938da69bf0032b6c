#pragma once
// LKeyHandler: receives the keys of the view it is attached to
// (LViewSetKeyHandler) as framework key codes (platform/qt/LKeyCodes.h).
// Each operation answers whether it took the key; a key nobody takes goes on
// to the enclosing view.

#include <cstdint>

#include "ui/framework/LNativeTypes.h"

class LWindow;

class LKeyHandler {
public:
    virtual ~LKeyHandler() = default;

    // A typed character of 255 or below, as a signed byte.
    virtual bool OnChar(std::int8_t) { return false; }
    virtual bool OnKeyDown(std::uint64_t) { return false; }
    virtual bool OnKeyRepeat(std::uint64_t) { return false; }
    virtual bool OnKeyUp(std::uint64_t) { return false; }

    LWindow* window = nullptr;
    LNativeView* view = nullptr;
};
