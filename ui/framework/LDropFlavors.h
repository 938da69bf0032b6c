#pragma once
// Drop flavors: 32-bit codes that stand for pasteboard flavor types. 0 is no
// flavor (the empty type); 'hfs ' stands for files (the file-URL type). Codes
// for types met on pasteboards are handed out from a process-wide counter
// that starts at 1. Main thread only.

#include <cstdint>
#include <string>

#include "foundation/text/LFourCC.h"

inline constexpr std::uint32_t kLFlavorNone = 0;
inline constexpr std::uint32_t kLFlavorFiles = LFourCC("hfs ");

// The type of a code: the empty type for 0, the file-URL type for 'hfs '
// (registering it under that code), else the registered type or the empty
// type.
std::string LDropFlavorToType(std::uint32_t flavor);
// The code of a type: its registered code; a type not registered, or
// registered with 0, gets the next counter value.
std::uint32_t LDropTypeToFlavor(const std::string& type);
// Registers a type under a code; a type that is present only gets the new code.
void LDropRegisterFlavor(const std::string& type, std::uint32_t flavor);
