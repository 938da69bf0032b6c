// The option parser of the command words, which of their starts stay in
// their own process, and the exit status their notes make.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/headless/LCommandWords.h"
#include "foundation/files/LPath.h"

namespace {

struct Arguments {
    explicit Arguments(std::vector<std::string> texts) : texts_(std::move(texts)) {
        for (std::string& text : texts_) pointers_.push_back(text.data());
        pointers_.push_back(nullptr);
    }
    char** argv() { return pointers_.data(); }
    int argc() const { return static_cast<int>(texts_.size()); }

private:
    std::vector<std::string> texts_;
    std::vector<char*> pointers_;
};

std::vector<std::string> Items(const LStringList& list) {
    std::vector<std::string> items;
    for (std::uint64_t i = 0; i < list.count; ++i) items.emplace_back(list[i]);
    return items;
}

TEST(CommandWordOptions, ValuesAndListsAsTheWordsReadThem) {
    struct Case {
        std::vector<std::string> arguments;
        const char* option;
        bool found;
        std::vector<std::string> values;  // the list; its first entry is the single value
    };
    const std::vector<Case> cases = {
        // Options ignore case; a list stops at the next argument that begins with '-'.
        {{"t", "ZIP", "-A", "x.zip", "-f", "a", "b", "-p", "pw"}, "-a", true, {"x.zip"}},
        {{"t", "ZIP", "-a", "x.zip", "-F", "a", "b", "-p", "pw"}, "-f", true, {"a", "b"}},
        {{"t", "zip", "-f", "a", "b"}, "-f", true, {"a", "b"}},
        // The first occurrence counts.
        {{"t", "UNZIP", "-d", "one", "-d", "two"}, "-d", true, {"one"}},
        // An option in the last place counts as absent.
        {{"t", "UNZIP", "-a", "x.zip", "-p"}, "-p", false, {}},
        {{"t", "UNZIP", "-a", "x.zip"}, "-d", false, {}},
        // An option followed by another option has an empty list but is there.
        {{"t", "ENCRYPT", "-a", "-p", "pw"}, "-a", true, {}},
    };
    for (const Case& c : cases) {
        std::string label;
        for (const std::string& argument : c.arguments) label += argument + " ";
        SCOPED_TRACE(label + "/ " + c.option);
        Arguments arguments(c.arguments);
        LStringList list;
        list.Add("stale");
        EXPECT_EQ(GetOptionValues(arguments.argv(), arguments.argc(), c.option, list), c.found);
        EXPECT_EQ(Items(list), c.values);
        LShortString value("stale");
        EXPECT_EQ(GetOptionValue(arguments.argv(), arguments.argc(), c.option, value), c.found);
        // The single value is the next argument whatever it is.
        const std::string expected =
            !c.found ? "" : (c.values.empty() ? std::string("-p") : c.values.front());
        EXPECT_EQ(std::string(value.c_str()), expected);
    }
}

TEST(CommandWordOptions, CompressionLetterAndPresence) {
    struct Case {
        std::vector<std::string> arguments;
        char letter;
    };
    const std::vector<Case> cases = {
        {{"t", "ZIP", "-a", "x.zip", "-cx"}, 'x'},
        {{"t", "ZIP", "-ct", "-a", "x.zip"}, 't'},
        {{"t", "ZIP", "-CS"}, 'S'},  // taken as it is: an upper-case letter falls back to Normal
        {{"t", "ZIP", "+cf"}, 'f'},  // the first character may be anything
        {{"t", "ZIP", "-a", "x.zip"}, 'n'},
        {{"t", "ZIP", "-cxx"}, 'n'},
    };
    for (const Case& c : cases) {
        Arguments arguments(c.arguments);
        EXPECT_EQ(GetCompressionOption(arguments.argv(), arguments.argc()), c.letter) << c.arguments.back();
    }
    Arguments arguments({"t", "UNZIP", "-a", "x.zip", "-O", "-d", "out"});
    EXPECT_TRUE(HasOption(arguments.argv(), arguments.argc(), "-o"));
    EXPECT_FALSE(HasOption(arguments.argv(), arguments.argc(), "-m"));
    // Presence counts the last argument too.
    Arguments last({"t", "UNZIP", "-a", "x.zip", "-m"});
    EXPECT_TRUE(HasOption(last.argv(), last.argc(), "-m"));
}

TEST(CommandWordOptions, OnlyArgumentOneNamesAWordOrAFormThatStaysHere) {
    struct Case {
        std::vector<std::string> arguments;
        bool staysHere;
    };
    const std::vector<Case> cases = {
        {{"t", "unzip", "-a", "x.zip"}, true},
        {{"t", "Email", "-a", "x.zip"}, true},
        {{"t", "-extract", "x.zip"}, true},
        {{"t", "-extractip", "x.zip"}, true},
        {{"t", "-compress", "list"}, true},
        {{"t", "-add", "x.zip", "list"}, true},
        // Forms are matched without regard to case.
        {{"t", "-EXTRACT", "x.zip"}, true},
        {{"t", "-Extract", "x.zip"}, true},
        {{"t", "-ExtractIP", "x.zip"}, true},
        {{"t", "-COMPRESS", "list"}, true},
        {{"t", "-Add", "x.zip", "list"}, true},
        // The forms that open the window go to a running one.
        {{"t", "-ZIP", "list"}, false},
        {{"t", "-emzip", "list"}, false},
        // An operand named like a word is a file.
        {{"t", "-zip", "split"}, false},
        {{"t", "-unzip", "email"}, false},
        {{"t", "a.zip"}, false},
        {{"t"}, false},
    };
    for (const Case& c : cases) {
        Arguments arguments(c.arguments);
        EXPECT_EQ(LMustRunInThisProcess(arguments.argv(), arguments.argc()), c.staysHere) << c.arguments.back();
    }
}

TEST(CommandWordOptions, RelativePathsAreTheWorkingFolders) {
    LShortString here;
    ASSERT_TRUE(LGetCurrentDirectory(here));
    LStringList paths;
    paths.Add("a.zip");
    paths.Add("/abs/b.zip");
    paths.Add("sub/c.zip");
    LMakeOptionPathsAbsolute(paths);
    EXPECT_EQ(Items(paths), (std::vector<std::string>{std::string(here.c_str()) + "/a.zip", "/abs/b.zip",
                                                      std::string(here.c_str()) + "/sub/c.zip"}));
}

TEST(CommandWordStatus, TheWorstNoteIsTheExitStatus) {
    LResetCommandWordStatus();
    EXPECT_EQ(LCommandWordExitStatus(), 0);
    LNoteCommandWordStatus(LCommandWordStatus::Done);
    EXPECT_EQ(LCommandWordExitStatus(), 0);
    LNoteCommandWordStatus(LCommandWordStatus::Usage);
    LNoteCommandWordStatus(LCommandWordStatus::Failed);
    EXPECT_EQ(LCommandWordExitStatus(), 2);
    LResetCommandWordStatus();
}

}  // namespace
