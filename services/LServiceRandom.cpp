/*
 * Draws numbers from a replaceable process-wide source or, without one, from std::rand, which is
 * seeded first if nothing has seeded it yet.
 */
#include "services/LServiceRandom.h"

#include <cstdlib>
#include <utility>

#include "foundation/system/LRandom.h"

namespace {

LServiceRandomSource theSource;

}  // namespace

LServiceRandomSource LSetServiceRandomSource(LServiceRandomSource source) {
    return std::exchange(theSource, std::move(source));
}

std::uint32_t LServiceRandom() {
    if (theSource) return theSource();
    if (!LIsRandomSeeded()) LSeedRandom();
    return static_cast<std::uint32_t>(std::rand());
}
