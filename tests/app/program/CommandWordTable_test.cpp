// The table of the command words: README's list of the words and their
// options is the table's, and a word whose options are missing says which
// and prints its usage line, both made from the table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/headless/LCommandWords.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"

using namespace tessary::test;

namespace {

// The rows of README's table of the words, below its "| word | options |" head.
std::vector<std::string> ReadmeRows() {
    const std::string text = ReadFile(TESSARY_README);
    std::vector<std::string> rows;
    std::size_t at = text.find("\n| word | options |\n");
    if (at == std::string::npos) return rows;
    at = text.find('\n', text.find('\n', at + 1) + 1) + 1;  // past the head and its rule
    while (at < text.size() && text[at] == '|') {
        const std::size_t end = text.find('\n', at);
        rows.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return rows;
}

TEST(CommandWordTable, ReadmeListsTheWordsOfTheTable) {
    std::vector<std::string> made;
    for (const LCommandWord& word : LCommandWordTable()) made.push_back(LCommandWordReadmeRow(word));
    EXPECT_EQ(ReadmeRows(), made);
}

TEST(CommandWordTable, AWordWithoutItsOptionsNamesThemAndPrintsItsUsage) {
    ScopedTempDir folder;
    struct Case {
        std::vector<std::string> arguments;
        std::string said;
    };
    const std::vector<Case> cases = {
        {{"ZIP", "-f", "x"}, "ZIP needs -a.\n"},
        {{"extract", "-a", "x.zip"}, "EXTRACT needs -d.\n"},
        {{"UNZIP"}, "UNZIP needs -a and -d.\n"},
        {{"DECRYPT", "-a", "x.zip", "-p"}, "DECRYPT needs -p.\n"},
        {{"SPLIT", "-a", "x.zip"}, "SPLIT needs -s and -z.\n"},
        {{"EMAIL", "-e", "a@example.org"}, "EMAIL needs -a.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        std::vector<std::string> argv = {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM", TESSARY_PROGRAM};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const ToolRun run = RunTool(argv, folder.path());
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.output, "");
        const LCommandWord* word = LFindCommandWord(c.arguments[0].c_str());
        ASSERT_NE(word, nullptr);
        EXPECT_EQ(run.errorOutput, c.said + LCommandWordUsage(*word) + "\n");
    }
    EXPECT_TRUE(FolderEntries(folder.path()).empty());
    // The usage line of a word with a compression letter and a second name.
    EXPECT_EQ(LCommandWordUsage(*LFindCommandWord("zip")),
              "Usage: tessary ZIP -a archive [-f files and folders] [-p password] [-o replace] [-cx|-cf|-cs|-ct]");
    EXPECT_EQ(LCommandWordUsage(*LFindCommandWord("Merge")),
              "Usage: tessary CONVERT|MERGE -a archives (a \".zip\" is left alone) -d target folders [-p passwords] "
              "[-o replace]");
}

}  // namespace
