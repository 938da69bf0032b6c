/*
 * Checks reading a desktop entry file, splitting its Exec line into arguments, and writing such a
 * line. Two layers of escaping are involved: Parse undoes the one for values, then SplitExec
 * undoes the quoting of arguments. The last test sends awkward paths through both layers and back.
 */
#include "foundation/system/LDesktopEntry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(LDesktopEntry, ReadsOnlyTheDesktopEntryGroup) {
    LDesktopEntry entry;
    ASSERT_TRUE(entry.Parse("# comment\n"
                            "[Desktop Action New]\nName=Wrong\n"
                            "[Desktop Entry]\r\n"
                            "Type = Application\n"
                            "Name=My\\sApp\\ttab\\\\slash\\q\n"
                            "Name=Second\n"
                            "Exec=/usr/bin/app %U\n"
                            "Broken line\n"
                            "[Other]\nHidden=true\n"));
    EXPECT_STREQ(entry.Get("Type"), "Application");
    EXPECT_STREQ(entry.Get("Name"), "My App\ttab\\slash\\q");
    EXPECT_STREQ(entry.Get("Exec"), "/usr/bin/app %U");
    EXPECT_EQ(entry.Get("Hidden"), nullptr);
    EXPECT_FALSE(LDesktopEntry().Parse("[Desktop Action]\nName=x\n"));
    EXPECT_FALSE(LDesktopEntry().Load("/nonexistent/file.desktop"));
}

TEST(LDesktopEntry, ExecArguments) {
    // A field code such as %U vanishes and %% becomes one percent sign. An empty pair of quotes is
    // one empty argument, whereas an empty line succeeds with none. An open quote fails and still
    // clears the old list.
    struct Case {
        std::string exec;
        bool ok;
        std::vector<std::string> arguments;
    } cases[] = {
        {"/usr/bin/app %U", true, {"/usr/bin/app"}},
        {"app  --flag   100%%", true, {"app", "--flag", "100%"}},
        {"\"/opt/My App/app\" \"a \\\"b\\\" \\$c \\`d\\` \\\\e\"", true, {"/opt/My App/app", "a \"b\" $c `d` \\e"}},
        {"\"\"", true, {""}},
        {"\"open", false, {}},
        {"", true, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments{"old"};
        EXPECT_EQ(LDesktopEntry::SplitExec(c.exec, &arguments), c.ok) << c.exec;
        EXPECT_EQ(arguments, c.arguments) << c.exec;
    }
}

TEST(LDesktopEntry, HostilePathsSurviveWritingAndReading) {
    const char* paths[] = {
        "/opt/plain/bin/app",
        "/home/u/My Apps/app",
        "/tmp/$(touch x)/`id`/\"q\"/back\\slash/100%/%U",
        "/tmp/new\nline/tab\there",
        " /leading blank",
    };
    for (const char* path : paths) {
        // Quoting has to come first and value escaping second, the reverse of how they are undone.
        // The check below matters because Parse works by lines, and a raw newline in the path
        // would end the Exec value early.
        std::string line = "Exec=" + LDesktopEntry::EscapeValue(LDesktopEntry::QuoteExecArgument(path) + " --flag");
        ASSERT_EQ(line.find('\n'), std::string::npos) << path;
        LDesktopEntry entry;
        ASSERT_TRUE(entry.Parse("[Desktop Entry]\n" + line + "\n"));
        std::vector<std::string> arguments;
        ASSERT_TRUE(LDesktopEntry::SplitExec(entry.Get("Exec"), &arguments)) << path;
        EXPECT_EQ(arguments, (std::vector<std::string>{path, "--flag"}));
    }
}
