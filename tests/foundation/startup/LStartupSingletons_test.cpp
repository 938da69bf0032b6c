/*
 * Checks that creating the startup singletons twice still registers each listed notice once, and
 * that the joined text has them in a fixed order.
 */
#include "foundation/startup/LStartupSingletons.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/components/LComponentNotices.h"

TEST(StartupSingletons, RegistersTheNoticesOfTheToolsAndCodecsOnceInTheirOrder) {
    LCreateStartupSingletons();
    // The second call must add nothing, which the search for duplicates below relies on.
    LCreateStartupSingletons();
    LString first, second;
    LJoinComponentNotices(first, second);
    const std::string text = first.c_str();
    // The About box shows the newest first.
    std::size_t at = 0;
    for (const char* start : {"This application runs the par2 command-line tool",
                              "This application runs command-line tools distributed under the GNU General",
                              "This application runs the ARJ command-line tool",
                              "This application runs the 7-Zip command-line tool",
                              "This application may use the MP3EL component.",
                              "This application may use the FFmpeg component.", "FAAC, the Freeware",
                              "This application may use the a52dec component.",
                              "This application may use the aacdec component."}) {
        // The search begins where the previous notice was found, so one that stands too early in
        // the text is not found and fails the test. Searching again from found + 1 shows a
        // repetition further down.
        const std::size_t found = text.find(start, at);
        ASSERT_NE(found, std::string::npos) << start;
        EXPECT_EQ(text.find(start, found + 1), std::string::npos) << start << " registered twice";
        at = found;
    }
}
