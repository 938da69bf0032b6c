#include "platform/qt/LModifierState.h"

#include <QGuiApplication>

#include "platform/qt/LKeyboardLayout.h"

std::uint32_t LQueryClassicModifiers() {
    if (!QGuiApplication::instance()) return 0;
    const Qt::KeyboardModifiers down = QGuiApplication::queryKeyboardModifiers();
    std::uint32_t classic = 0;
    if (down & Qt::ControlModifier) classic |= kLClassicCommand;
    if (down & Qt::ShiftModifier) classic |= kLClassicShift;
    if (down & Qt::AltModifier) classic |= kLClassicOption;
    if (down & Qt::MetaModifier) classic |= kLClassicControl;
    if (LKeyboardLayout::CapsLock()) classic |= kLClassicCapsLock;
    return classic;
}
