// A scheduled launch is told by the first argument of the kept command line.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/system/LProgramEnvironment.h"
#include "services/core/LStartFlags.h"

namespace {

// The flag is matched whole and with its case, so "-sevendaysX" and "-Downgrade" do not count, nor
// does a flag behind a file name.
TEST(StartFlags, ScheduledLaunchIsTheFirstArgumentOnly) {
    struct Case {
        std::vector<const char*> arguments;
        bool scheduled;
    };
    const Case cases[] = {
        {{"tessary", "-sevendays"}, true},
        {{"tessary", "-surveysched", "x"}, true},
        {{"tessary", "-downgrade"}, true},
        {{"tessary", "-psn_0_1", "-downgrade"}, true},  // the launcher's argument is dropped first
        {{"tessary", "-Downgrade"}, false},
        {{"tessary", "-sevendaysX"}, false},
        {{"tessary", "/a.zip", "-sevendays"}, false},
        {{"tessary"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.size() > 1 ? c.arguments[1] : "(none)");
        std::vector<char*> argv;
        // The filter takes a writable argv like main's, but the texts are literals, so nothing may
        // write through these pointers.
        for (const char* argument : c.arguments) argv.push_back(const_cast<char*>(argument));
        LFilterProgramArguments(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(IsScheduledLaunch(), c.scheduled);
    }
    // An empty command line replaces the last case's, so that no arguments stay behind for later
    // tests.
    LFilterProgramArguments(0, nullptr);
}

}  // namespace
