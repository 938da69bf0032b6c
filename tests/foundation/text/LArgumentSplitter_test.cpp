/*
 * Checks how a command line is cut into words, by calling Next until it returns false and copying
 * the current argument each time, and how the words after the program name are counted.
 */
#include "foundation/text/LArgumentSplitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
std::vector<std::string> Split(const char* line) {
    LArgumentSplitter splitter(line);
    std::vector<std::string> arguments;
    while (splitter.Next()) arguments.emplace_back(splitter.argument.c_str());
    return arguments;
}
}  // namespace

TEST(ArgumentSplitter, QuotesBackslashSpacesAndBlanks) {
    using V = std::vector<std::string>;
    // A backslash joins words just before a blank; elsewhere, and at the end of the line, it stays
    // as text. Quotes may open inside a word: ab"cd ef"gh gives abcd ef and gh without the blank
    // between them being lost to the first word.
    struct Case {
        const char* line;
        V arguments;
    } cases[] = {
        {"prog \"a b\" c\\ d e", {"prog", "a b", "c d", "e"}},
        {"  \t one   two  ", {"one", "two"}},
        {"path\\to\\x y", {"path\\to\\x", "y"}},
        {"ab\"cd ef\"gh", {"abcd ef", "gh"}},
        {"\"unterminated quote", {"unterminated quote"}},
        {"a\\", {"a\\"}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Split(c.line), c.arguments) << c.line;
}

TEST(ArgumentSplitter, CountArgumentsLeavesOutTheProgramName) {
    EXPECT_EQ(LArgumentSplitter("prog \"a b\" c\\ d e").CountArguments(), 3);
    EXPECT_EQ(LArgumentSplitter("prog").CountArguments(), 0);
    // With no program name to leave out, the count stays at 0 and does not become -1.
    EXPECT_EQ(LArgumentSplitter("").CountArguments(), 0);
}
