#include "platform/qt/LQtKeyCode.h"

#include <QGuiApplication>

#include "platform/qt/LKeyCodes.h"
#include "platform/qt/LKeyboardLayout.h"

std::uint64_t LModifierBits(Qt::KeyboardModifiers modifiers) {
    std::uint64_t bits = 0;
    if (modifiers & Qt::ControlModifier) bits |= kLKeyCommand;
    if (modifiers & Qt::ShiftModifier) bits |= kLKeyShift;
    if (modifiers & Qt::AltModifier) bits |= kLKeyOption;
    if (modifiers & Qt::MetaModifier) bits |= kLKeyControl;
    return bits;
}

std::uint64_t LModifierBitOfKey(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Control: return kLKeyCommand;
        case Qt::Key_Shift: return kLKeyShift;
        case Qt::Key_Alt: return kLKeyOption;
        case Qt::Key_Meta: return kLKeyControl;
        default: return 0;
    }
}

std::uint64_t LModifierKeysHeld() {
    return QGuiApplication::instance() ? LModifierBits(QGuiApplication::queryKeyboardModifiers()) : 0;
}

bool LIsModifierKey(int qtKey) { return LModifierBitOfKey(qtKey) != 0 || qtKey == Qt::Key_CapsLock; }

std::uint64_t LMakeKeyCode(const QKeyEvent* event) {
    if (!event) return 0;
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    const int keyCode = LKeyboardLayout::KeyCodeForQtKey(event->key(), keypad);
    // What the key types without modifiers, for keys the layout does not
    // know: the typed text when it is a character, else the key itself
    // (Qt names character keys by their upper-case character).
    std::uint16_t unit = 0;
    const QString text = event->text();
    if (!text.isEmpty() && text.at(0).unicode() >= 0x20 && text.at(0).unicode() != 0x7F) {
        unit = text.at(0).unicode();
    } else if (event->key() >= 0x20 && event->key() < 0x10000 && event->key() != 0x7F) {
        unit = std::uint16_t(event->key());
    }
    // A modifier key's event reports the state before it; the key's own bit
    // is as the key leaves it.
    std::uint64_t modifiers = LModifierBits(event->modifiers());
    if (const std::uint64_t bit = LModifierBitOfKey(event->key())) {
        modifiers = event->type() == QEvent::KeyRelease ? (modifiers & ~bit) : (modifiers | bit);
    }
    return LMakeKeyCodeFor(keyCode, unit, modifiers, LKeyboardLayout::CapsLock());
}
