#include "platform/qt/LModifierState.h"

#include <QGuiApplication>

#include "platform/qt/LKeyCodes.h"
#include "platform/qt/LKeyboardLayout.h"

std::uint32_t LQueryClassicModifiers() {
    if (!QGuiApplication::instance()) return 0;
    // The classic bits are the key code's modifier bits one byte lower.
    std::uint32_t classic = static_cast<std::uint32_t>(LModifierKeysHeld() >> 8);
    if (LKeyboardLayout::CapsLock()) classic |= kLClassicCapsLock;
    return classic;
}
