// What the program writes to its own log: its start, archive errors and
// tools that failed, checked with real child processes.
#include "foundation/files/LProgramLog.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/files/LLogFile.h"
#include "foundation/process/LToolProcess.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "foundation/threads/LThreadTags.h"
#include "tests/support/TestEnvironment.h"

using namespace tessary::test;

namespace {

// What the log gained since the mark.
class LogWatch {
public:
    // The mark is the log's size at this moment, so a watch has to be made before the action it
    // measures. Entries written by anything else in between count as well.
    LogWatch() : start_(ReadFile(LLogFile::Shared().Path()).size()) {}
    // Reads the whole log again and cuts off the part before the mark. The log may only grow while
    // a watch lives: substr throws when the file has become shorter than start_.
    std::string Added() const { return ReadFile(LLogFile::Shared().Path()).substr(start_); }

private:
    std::size_t start_;
};

LToolResult RunTool(std::vector<std::string> argv) {
    LHeadlessProgress progress;
    return LRunTool(LToolCommand(std::move(argv)), progress);
}

}  // namespace

TEST(ProgramLog, TheLogLivesInThePrivateStateFolder) {
    LLogProgramStart("-exe zip");
    EXPECT_EQ(LLogFile::Shared().Path(), TestHome() + "/state/tessary/Tessary.log");
    EXPECT_EQ(ModeOf(TestHome() + "/state/tessary"), 0700u);
    EXPECT_EQ(ModeOf(LLogFile::Shared().Path()), 0600u);
}

TEST(ProgramLog, StartErrorsAndFailedToolsAreWrittenWithoutArguments) {
    LLogProgramStart(nullptr);  // from the start on, failed tools are written down
    // After sh -c and its script, the next word becomes $0, so -pSECRET stands in the argument
    // list without changing what the script does. In the kill case $$ is the shell's own process
    // number, so it ends by a signal and has no exit status.
    struct Case {
        std::vector<std::string> argv;  // empty: not a tool case
        const char* expected;           // in the entry; null: no entry
    } cases[] = {
        {{"sh", "-c", "echo 'first line' >&2; echo second >&2; exit 3", "-pSECRET"},
         "Tool sh exited with status 3: first line"},
        {{"false", "-pSECRET"}, "Tool false exited with status 1"},
        {{"tessary-no-such-tool", "-pSECRET"}, "Tool tessary-no-such-tool could not start: No such file or directory"},
        {{"sh", "-c", "kill -9 $$"}, "Tool sh was ended by signal 9"},
        {{"true", "-pSECRET"}, nullptr},
    };
    for (const Case& c : cases) {
        // A new watch for each case, so that an entry from an earlier tool can neither satisfy nor
        // spoil this check.
        LogWatch watch;
        RunTool(c.argv);
        const std::string added = watch.Added();
        if (!c.expected) {
            EXPECT_EQ(added, "") << c.argv[0];
            continue;
        }
        EXPECT_NE(added.find(c.expected), std::string::npos) << added;
        EXPECT_EQ(added.find("SECRET"), std::string::npos) << "arguments stay out of the log";
    }

    LogWatch watch;
    // The tag has to be set before the two entries are written, since both are expected to carry
    // MAIN.
    LogSetThreadTag("MAIN");
    LLogProgramStart("window");
    LLogArchiveError("The archive \"a.zip\" is damaged.");
    const std::string added = watch.Added();
    EXPECT_NE(added.find(" MAIN Tessary "), std::string::npos) << added;
    EXPECT_NE(added.find(" started (window), process "), std::string::npos) << added;
    EXPECT_NE(added.find(" MAIN Error: The archive \"a.zip\" is damaged.\n"), std::string::npos) << added;
    // The tag outlives this test otherwise and would show in the entries of later tests in the
    // same process.
    LResetThreadTagsForTesting();
}
