#pragma once
// An xdg-email first on PATH for the object's lifetime: it writes each of its
// arguments on a line of its own and ends with the given status.

#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "tests/support/TestEnvironment.h"

namespace tessary::test {

class FakeXdgEmail {
public:
    explicit FakeXdgEmail(int status = 0) {
        std::string script =
            "#!/bin/sh\n"
            "dir=$(dirname \"$0\")\n"
            "printf '%s\\n' \"$@\" > \"$dir/args\"\n";
        if (status != 0) script += "echo 'no mail program' >&2\nexit " + std::to_string(status) + "\n";
        WriteFile(folder_ / "xdg-email", script);
        chmod((folder_ / "xdg-email").c_str(), 0755);
        path_.Set("PATH", (folder_.path() + ":" + std::getenv("PATH")).c_str());
    }
    std::string Arguments() const { return ReadFile(folder_ / "args"); }

private:
    ScopedTempDir folder_;
    ScopedEnv path_;
};

}  // namespace tessary::test
