#pragma once
// The random numbers of the product services (the usage sample, the counter
// picked for the statistics). The system library's generator, seeded once per
// process, unless a test installs a seeded source of its own.

#include <cstdint>
#include <functional>

using LServiceRandomSource = std::function<std::uint32_t()>;

// Installs a source (empty: the system library's) and answers the one it
// replaces.
LServiceRandomSource LSetServiceRandomSource(LServiceRandomSource source);
// A number from the installed source, or rand() after seeding it once.
std::uint32_t LServiceRandom();
