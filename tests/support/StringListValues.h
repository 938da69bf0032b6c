#pragma once
// The items of a string list as standard strings, to compare in assertions.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/text/LStringList.h"

namespace tessary::test {

inline std::vector<std::string> StringsOf(const LStringList& list) {
    std::vector<std::string> strings;
    for (std::uint64_t i = 0; i < list.count; ++i) strings.emplace_back(list[i]);
    return strings;
}

}  // namespace tessary::test
