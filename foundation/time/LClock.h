#pragma once
// The wall clock of the program's time stamps that tests must control (token
// expiries): seconds since 1970. Tests install their own clock.

#include <cstdint>
#include <functional>

std::int64_t LSecondsNow();
// Installs a clock (empty: the system's) and answers the one it replaces.
std::function<std::int64_t()> LSetClock(std::function<std::int64_t()> clock);
