#pragma once
// The main window's command table: ids 3000-3175, one entry each, naming the
// function that runs the command or marking it as passed on to the main
// window's base handler. Built at compile time; the table holds every id of
// the range exactly once.

#include <array>
#include <cstdint>

class MainDialog;

using MainCommandHandler = void (*)(MainDialog& window, std::int32_t id, std::int32_t detail);

inline constexpr std::int32_t kMainFirstCommand = 3000;
inline constexpr std::int32_t kMainLastCommand = 3175;
inline constexpr std::size_t kMainCommandCount = kMainLastCommand - kMainFirstCommand + 1;

// The handler of an id of the table; null for an id passed on (or outside
// the table).
MainCommandHandler MainCommandHandlerOf(std::int32_t id);

// The guards' notices in the info bar.
inline constexpr const char* kNotEditableNotice =
    "Archive file is not editable. View the help page for editable formats";
inline constexpr const char* kNotSplittableNotice =
    "Archive file cannot be split. View the help page for splittable formats";
inline constexpr const char* kNotEncryptableNotice =
    "Archive file cannot be encrypted. View the help page for encryptable formats";

