/*
 * Checks how split-test states are looked up in, drawn for and added to one settings string, SVar.
 * The lookup table works on plain strings; the fixture tests go through the settings store, with
 * scripted words where exact draws matter. A drawn state is recorded as a code and read back from
 * then on, so the order of first calls decides which random bit a name gets.
 */
#include "foundation/settings/LSplitTest.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/process/LToolProcess.h"
#include "foundation/settings/Settings.h"
#include "foundation/threads/LWaitHandler.h"
#include "tests/foundation/settings/SettingsTestHome.h"

namespace {

using namespace tessary::test;

std::string Recorded() {
    LString text;
    SettingsReadValue(kSettingsCurrentUser, "Software", "SVar", "", &text);
    return text.c_str();
}

// Random words from a script: each fetch answers the next word.
int gFetches = 0;
std::int32_t gWords[4] = {};
std::int32_t ScriptedWord() { return gWords[gFetches++ % 4]; }

class SplitTest : public SettingsFolderTest {
protected:
    void SetUp() override { gFetches = 0; }
    void TearDown() override { LSetSplitTestRandomSourceForTesting(nullptr); }
    // Words not given are 0 and draw off; after the fourth the script starts over. The fetch count
    // is left alone, so call this before the first draw.
    void Script(std::int32_t a, std::int32_t b, std::int32_t c = 0, std::int32_t d = 0) {
        gWords[0] = a, gWords[1] = b, gWords[2] = c, gWords[3] = d;
        LSetSplitTestRandomSourceForTesting(ScriptedWord);
    }
};

// Dkth carries its state in the last letter, the other names in a trailing on or off. Codes stand
// in the record without separators, and the leftmost match decides.
TEST(SplitTestLookup, FindsTheFirstCodeOfTheName) {
    struct Case {
        const char *name, *recorded;
        bool found, state;
    } cases[] = {
        {"Dkth", "Dkth", true, true},
        {"Dkth", "Dktt", true, false},  // 'h' + 12
        {"Dkth", "DkttDkth", true, false},
        {"Dkth", "XyzaDkthFoooff", true, true},
        {"Dkth", "Dktx", false, false},
        {"Dkth", "", false, false},
        {"TESSARYDarkv2", "DkthTESSARYDarkv2off", true, false},
        {"TESSARYDarkv2", "TESSARYDarkv2on", true, true},
        {"Feature2", "Featureon", true, true},  // a recorded name that begins the asked one decides
        {"Feat", "Featureon", false, false},
        {"Other", "Featureon", false, false},
        // A name with an upper-case letter inside finds its own code, which
        // the split cuts into pieces.
        {"NewDialog", "XyzaNewDialogoffNewDialogon", true, false},
        {"AbcdEfgh", "AbcdEfghoff", true, false},
        {"NewDialog", "NewDialogonx", false, false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected state, so a lookup that reports success without
        // setting it fails.
        bool state = !c.state;
        EXPECT_EQ(SplitTestLookup(c.name, c.recorded, &state), c.found) << c.name << " in " << c.recorded;
        if (c.found) {
            EXPECT_EQ(state, c.state) << c.name << " in " << c.recorded;
        }
    }
}

TEST_F(SplitTest, DrawnStatesAreRecordedAndKept) {
    // Bits come from the lowest bit up: 0b10 draws off, then on.
    Script(0b10, 0);
    ASSERT_TRUE(SettingsWriteStringCurrentUser("Software", "SVar", "Oldvon"));
    EXPECT_FALSE(SplitTestVariable("Dkth"));
    // Bit 1 of the word is set, so this draw gives on; its code goes behind what was recorded,
    // leaving the unrelated Oldvon in place.
    EXPECT_TRUE(LSplitTestVariable("NewDialog"));
    EXPECT_EQ(Recorded(), "OldvonDkttNewDialogon");
    EXPECT_FALSE(SplitTestVariable("Dkth"));
    EXPECT_TRUE(SplitTestVariable("NewDialog"));
    EXPECT_EQ(Recorded(), "OldvonDkttNewDialogon");

    // Two-code variables: the on-code wins when both are there.
    ASSERT_TRUE(SettingsWriteStringCurrentUser("Software", "SVar", "TESSARYDarkv2offTESSARYDarkv2on"));
    EXPECT_TRUE(SplitTestTwoCodes("TESSARYDarkv2on", "TESSARYDarkv2off"));
    EXPECT_EQ(Recorded(), "TESSARYDarkv2offTESSARYDarkv2on");
    EXPECT_FALSE(LSplitTestVariant("TESSARYInfobarconvertv2on", "TESSARYInfobarconvertv2off"));
    EXPECT_EQ(Recorded(), "TESSARYDarkv2offTESSARYDarkv2onTESSARYInfobarconvertv2off");
    // Dkth, NewDialog and the Infobarconvert pair took bits 0, 1 and 2 of the first word; the
    // repeated questions and the Dark pair drew nothing.
    EXPECT_EQ(gFetches, 1);

    // Deleting the record draws again.
    ASSERT_TRUE(SettingsDeleteValue(kSettingsCurrentUser, "Software", "SVar"));
    SplitTestVariable("Dkth");
    EXPECT_EQ(Recorded().size(), 4u);
}

TEST_F(SplitTest, AWordGivesThirtyOneBits) {
    Script(0x7FFFFFFF, 0);
    // Names of equal length, Varaa to Varbf, keep one from being the beginning of another, whose
    // recorded code would then answer without a draw.
    auto name = [](int i) { return std::string("Var") + static_cast<char>('a' + i / 26) + static_cast<char>('a' + i % 26); };
    for (int i = 0; i < 31; ++i) EXPECT_TRUE(SplitTestVariable(name(i).c_str())) << i;
    EXPECT_EQ(gFetches, 1);
    EXPECT_FALSE(SplitTestVariable(name(31).c_str()));
    EXPECT_EQ(gFetches, 2);
}

TEST_F(SplitTest, OtherProcessesSeeTheSameStatesAndLoseNoCodes) {
    const std::string names[] = {"Dkth", "NewDialog", "Infobar"};
    bool states[3];
    for (int i = 0; i < 3; ++i) states[i] = SplitTestVariable(names[i].c_str());
    std::string expected;
    for (int i = 0; i < 3; ++i) expected += names[i] + "=" + (states[i] ? "1" : "0") + "\n";

    // Two processes ask for the same variables and for 30 new ones each, at once.
    LToolProcess children[2];
    // Both children start before either is waited for, so their additions to the record can
    // overlap.
    for (int c = 0; c < 2; ++c) {
        LToolCommand command{TESSARY_SETTINGS_CHILD, "svar", names[0], names[1], names[2]};
        for (int i = 0; i < 30; ++i) command.argv.push_back("Child" + std::to_string(c) + "Var" + std::to_string(i));
        command.timeoutMs = 120000;
        ASSERT_TRUE(children[c].Start(command));
    }
    LWaitHandler nobody;
    for (LToolProcess& child : children) {
        const LToolResult& result = child.Wait(nobody);
        ASSERT_TRUE(result.ExitedWith(0)) << result.errorOutput;
        // The child prints in argument order, so its output begins with the three states this
        // process drew.
        EXPECT_EQ(result.output.substr(0, expected.size()), expected);
    }
    const std::string recorded = Recorded();
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < 30; ++i) {
            // A code must be there for each of the 60 new names, whichever process wrote last; the
            // drawn state itself is not known here.
            bool state;
            const std::string name = "Child" + std::to_string(c) + "Var" + std::to_string(i);
            EXPECT_TRUE(SplitTestLookup(name.c_str(), recorded.c_str(), &state)) << name;
        }
    }
}

TEST(SplitTestRandom, WordsHaveThirtyOneBits) {
    std::int32_t combined = 0;
    for (int i = 0; i < 64; ++i) {
        std::int32_t word = SplitTestRandomWord();
        EXPECT_GE(word, 0);
        combined |= word;
    }
    // Combining 64 words shows that bits above the low 16 get set as well.
    EXPECT_GT(combined, 0xFFFF);
    EXPECT_EQ(HostNameHash(), HostNameHash());
}

}  // namespace
