/*
 * Checks what the program learns about its surroundings: the reported system version, its own
 * arguments, the first word of a command line, the locale name and whether it runs as root.
 * Several of these keep state for the whole process, so the tests that change the version or the C
 * locale set them back at the end. Environment variables are changed through ScopedEnv.
 */
#include "foundation/system/LProgramEnvironment.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <unistd.h>
#include <vector>

#include "foundation/system/LSystemVersion.h"
#include "foundation/text/LString.h"
#include "tests/foundation/system/SystemTestSupport.h"

using namespace tessary::test;

TEST(SystemVersion, EmulatedVersionAndTestHook) {
    int major = -1, minor = -1, patch = -1;
    GetSystemVersion(&major, &minor, &patch);
    EXPECT_EQ(major, 12);
    EXPECT_EQ(minor, 0);
    EXPECT_EQ(patch, 0);
    LSetSystemVersionForTesting(10, 15, 7);
    GetSystemVersion(&major, &minor, &patch);
    // Packs the three parts into one number, 10 * 10000 + 15 * 100 + 7 = 101507, so one comparison
    // covers them all.
    EXPECT_EQ(major * 10000 + minor * 100 + patch, 101507);
    // Null is accepted for parts the caller does not want.
    GetSystemVersion(nullptr, &minor, nullptr);
    EXPECT_EQ(minor, 15);
    // The override lasts for the whole process, so the default checked at the top has to be put
    // back for later tests.
    LSetSystemVersionForTesting(12, 0, 0);
}

TEST(ProgramArguments, OnlyASecondPsnArgumentIsDropped) {
    // Just the argument right after the program name is looked at, and it goes if it starts with
    // -psn. The same text in first or third place stays, and -ps is too short to match.
    struct Case {
        std::vector<const char*> given;
        std::vector<std::string> kept;
    } cases[] = {
        {{"app", "-psn_0_1234", "file"}, {"app", "file"}},
        {{"app", "file", "-psn_0_1234"}, {"app", "file", "-psn_0_1234"}},
        {{"-psn_0_1", "file"}, {"-psn_0_1", "file"}},
        {{"app", "-psn"}, {"app"}},
        {{"app", "-ps"}, {"app", "-ps"}},
        {{"app"}, {"app"}},
    };
    for (const auto& c : cases) {
        std::vector<char*> argv;
        for (const char* a : c.given) argv.push_back(const_cast<char*>(a));
        argv.push_back(nullptr);
        LFilterProgramArguments(static_cast<int>(c.given.size()), argv.data());
        ASSERT_EQ(LProgramArgumentCount(), static_cast<int>(c.kept.size()));
        char** kept = LProgramArguments();
        for (std::size_t i = 0; i < c.kept.size(); ++i) EXPECT_EQ(kept[i], c.kept[i]);
        // The kept list must end in a null pointer like argv, also after an argument was dropped
        // and the rest moved up.
        EXPECT_EQ(kept[c.kept.size()], nullptr);
    }
}

TEST(SplitFirstArgument, FirstWordAndRest) {
    const std::string longPath = "/" + std::string(4200, 'p');  // longer than any path
    // A quoted first word ends at the closing quote or at the end of the line, a plain one at a
    // blank or tab. One separator is then skipped, so two blanks leave one at the start of the
    // rest. Failure empties both outputs.
    struct Case {
        std::string line;
        bool ok;
        std::string first, rest;
    } cases[] = {
        {"\"/opt/My App/bin/app\" -a \"b c\"", true, "/opt/My App/bin/app", "-a \"b c\""},
        {"/usr/bin/tool  x y", true, "/usr/bin/tool", " x y"},  // one separator only
        {"/usr/bin/tool\targ", true, "/usr/bin/tool", "arg"},
        {"tool", true, "tool", ""},
        {"\"unterminated path", true, "unterminated path", ""},
        {"\"\" rest", true, "", "rest"},
        {"", false, "", ""},
        {longPath + " arg", false, "", ""},             // never a cut path
        {"\"" + longPath + "\"", false, "", ""},
    };
    for (const auto& c : cases) {
        char first[kLShortStringSize] = "old";
        LString rest("old");
        EXPECT_EQ(LSplitFirstArgument(first, sizeof first, &rest, c.line.c_str()), c.ok) << c.line;
        EXPECT_EQ(std::string(first), c.first) << c.line;
        EXPECT_EQ(std::string(rest.c_str()), c.rest) << c.line;
    }
    char first[4];
    LString rest;
    EXPECT_FALSE(LSplitFirstArgument(first, sizeof first, &rest, nullptr));
}

TEST(ProgramLocale, NameFromTheEnvironmentInOrder) {
    // The order is LC_ALL, LC_MESSAGES, LANG, and a variable set to an empty string counts as not
    // set.
    struct Case {
        const char *all, *messages, *lang, *expected;
    } cases[] = {
        {"de_DE.UTF-8", "fr_FR.UTF-8", "en_US.UTF-8", "de_DE.UTF-8"},
        {"", "fr_FR.UTF-8", "en_US.UTF-8", "fr_FR.UTF-8"},
        {nullptr, nullptr, "en_US.UTF-8", "en_US.UTF-8"},
        {nullptr, "", "", ""},
    };
    for (const auto& c : cases) {
        ScopedEnv env;
        env.Set("LC_ALL", c.all).Set("LC_MESSAGES", c.messages).Set("LANG", c.lang);
        char name[kLShortStringSize] = "old";
        LProgramLocaleName(name, sizeof name);
        EXPECT_STREQ(name, c.expected);
    }
    ScopedEnv env;
    env.Set("LC_ALL", "de_DE.UTF-8");
    // The name needs 11 characters and a terminator. In 5 bytes it is dropped altogether, since a
    // cut name could mean another locale.
    char small[5] = "old";
    LProgramLocaleName(small, sizeof small);
    EXPECT_STREQ(small, "");
}

TEST(ProgramLocale, SetOnceAndRemembered) {
    {
        ScopedEnv env;
        env.Set("LC_ALL", nullptr).Set("LC_MESSAGES", nullptr).Set("LANG", "C.UTF-8");
        // Must be the first call in the process, because the name chosen here is the one later
        // calls return.
        EXPECT_STREQ(LSetProgramLocale(LC_CTYPE), "C.UTF-8");
        EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C.UTF-8");
    }
    ScopedEnv env;
    env.Set("LC_ALL", "POSIX");
    // LC_ALL now says POSIX, yet the remembered name comes back.
    EXPECT_STREQ(LSetProgramLocale(LC_CTYPE), "C.UTF-8");
    std::setlocale(LC_ALL, "C");
}

TEST(RunningAsRoot, UserIdOrUserVariable) {
    ScopedEnv env;
    env.Set("USER", "root");
    EXPECT_TRUE(LIsRunningAsRoot());
    env.Set("USER", "someone");
    // With USER set to another name the user id alone decides, so the test also holds when run as
    // root.
    EXPECT_EQ(LIsRunningAsRoot(), getuid() == 0);
}
