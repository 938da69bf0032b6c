#pragma once
// The modifier keys down now, in the classic form (Command 0x100, Shift
// 0x200, Caps Lock 0x400, Option 0x800, Control 0x1000). Ctrl is Command,
// Alt is Option and Meta is Control, as everywhere in the program.

#include <cstdint>

std::uint32_t LQueryClassicModifiers();
