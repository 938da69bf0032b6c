// A second process for the settings tests, started by them to change the
// same files at the same time as other processes.
//
//   foundation_settings_child shared SECTION PREFIX COUNT
//       sets COUNT shared settings PREFIX<i> = PREFIX<i>; exit status 0 when all were stored
//   foundation_settings_child svar NAME...
//       prints "NAME=1" or "NAME=0" for each split-test variable

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/settings/LSplitTest.h"
#include "foundation/settings/SharedSettings.h"

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "shared") == 0) {
        bool ok = true;
        const int count = std::atoi(argv[4]);
        for (int i = 0; i < count; ++i) {
            const std::string name = argv[3] + std::to_string(i);
            ok = SharedSettingsSetValue(argv[2], name.c_str(), name.c_str()) && ok;
        }
        return ok ? 0 : 1;
    }
    if (argc >= 3 && std::strcmp(argv[1], "svar") == 0) {
        for (int i = 2; i < argc; ++i) std::printf("%s=%d\n", argv[i], SplitTestVariable(argv[i]) ? 1 : 0);
        return 0;
    }
    std::fprintf(stderr, "usage: %s shared SECTION PREFIX COUNT | svar NAME...\n", argv[0]);
    return 2;
}
