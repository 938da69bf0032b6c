#pragma once
// Helpers shared by the tests of the operating-system queries.

#include <string>
#include <unistd.h>

#include "tests/support/TestEnvironment.h"

namespace tessary::test {

// A fake process entry: <root>/proc/<name>/exe pointing to the executable.
inline void AddFakeProcess(const std::string& root, const std::string& name, const std::string& executable) {
    MakeFolders(root + "/proc/" + name);
    symlink(executable.c_str(), (root + "/proc/" + name + "/exe").c_str());
}

}  // namespace tessary::test
