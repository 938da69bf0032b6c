#pragma once
// Framework key codes of Qt key events (platform code only). Modifiers follow
// the program's convention: Ctrl is Command, Alt is Option, Meta is Control.

#include <QKeyEvent>
#include <cstdint>

// The modifier bits (16-23) of Qt's modifier state.
std::uint64_t LModifierBits(Qt::KeyboardModifiers modifiers);
// The modifier bit a modifier key stands for (0 for other keys and for Caps
// Lock).
std::uint64_t LModifierBitOfKey(int qtKey);
// Whether the key is a modifier key (Shift, Ctrl, Alt, Meta, Caps Lock).
bool LIsModifierKey(int qtKey);
// The framework key code of a key event.
std::uint64_t LMakeKeyCode(const QKeyEvent* event);
