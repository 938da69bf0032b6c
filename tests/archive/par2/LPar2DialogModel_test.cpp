/*
 * Tests the model behind the PAR2 dialog without the dialog itself. The first two tests feed
 * tables of choices to the plain functions that decide which controls are enabled and that turn
 * the typed fields into a request or a refusal. The others let the model's Ok start the real tool
 * on a zip archive, with message boxes answered from a script and tasks recorded. Ok tells whether
 * the dialog may close, which is separate from the outcome of the operation.
 */
#include "archive/par2/LPar2DialogModel.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "foundation/components/LComponents.h"
#include "tests/archive/par2/Par2TestSupport.h"
#include "tests/support/ProgressTaskRecorder.h"
#include "tests/support/ScriptedAnswerer.h"

namespace tessary::test {
namespace {

TEST(Par2DialogChoices, CreateOptionsAreEnabledOnlyForCreate) {
    // The last two rows have both custom switches on and still expect everything disabled: the
    // operation outweighs them.
    struct Case {
        LPar2Operation operation;
        bool customRedundancy, customBlockCount;
        bool lists, redundancyField, blockCountField;
    } cases[] = {
        {LPar2Operation::Create, false, false, true, false, false},
        {LPar2Operation::Create, true, false, true, true, false},
        {LPar2Operation::Create, false, true, true, false, true},
        {LPar2Operation::Verify, true, true, false, false, false},
        {LPar2Operation::Repair, true, true, false, false, false},
    };
    for (const Case& c : cases) {
        LPar2Choices choices;
        choices.operation = c.operation;
        choices.customRedundancy = c.customRedundancy;
        choices.customBlockCount = c.customBlockCount;
        const LPar2EnabledControls enabled = LPar2EnabledControlsFor(choices);
        // Names the operation alone, so the three create rows carry the same trace and differ by
        // the expected values in the message.
        SCOPED_TRACE(static_cast<int>(c.operation));
        EXPECT_EQ(enabled.redundancyList, c.lists);
        EXPECT_EQ(enabled.blockCountList, c.lists);
        EXPECT_EQ(enabled.redundancyField, c.redundancyField);
        EXPECT_EQ(enabled.blockCountField, c.blockCountField);
    }
}

TEST(Par2DialogChoices, CustomFieldsAreReadOrRefused) {
    // The texts and titles are compared in full, so rewording a message in the dialog means
    // changing it here too.
    constexpr const char* kEmpty = "Empty Custom Field";
    constexpr const char* kPercentRange = "Percentage Redundancy value should be between 0 and 100 inclusive";
    constexpr const char* kPercentTitle = "Percentage Redundancy Invalid";
    constexpr const char* kBlockWhole = "Block Count value should be a whole number";
    struct Case {
        const char* redundancy;  // null: "Default"
        const char* blockCount;  // null: "Default"
        // Expected numbers, compared for accepted rows alone; refused rows leave them at 0. Blanks
        // around a number are ignored, so " 20 " gives 20. The block count is tried on both sides
        // of the 64-bit limit: 18446744073709551615 is accepted, and one more is refused instead
        // of wrapping to 0.
        unsigned percent;
        std::uint64_t blocks;
        const char* refusal;  // null: accepted
        const char* title;
    } cases[] = {
        {nullptr, nullptr, 0, 0, nullptr, nullptr},
        {"0", nullptr, 0, 0, nullptr, nullptr},
        {"100", nullptr, 100, 0, nullptr, nullptr},
        {" 20 ", "300", 20, 300, nullptr, nullptr},
        {nullptr, "18446744073709551615", 0, UINT64_MAX, nullptr, nullptr},
        {"", nullptr, 0, 0, "Please fill in the Percentage Redundancy field", kEmpty},
        {"  ", nullptr, 0, 0, "Please fill in the Percentage Redundancy field", kEmpty},
        {"101", nullptr, 0, 0, kPercentRange, kPercentTitle},
        {"65537", nullptr, 0, 0, kPercentRange, kPercentTitle},  // not 1, as 16 bits would keep it
        {"-5", nullptr, 0, 0, kPercentRange, kPercentTitle},
        {"1.5", nullptr, 0, 0, kPercentRange, kPercentTitle},
        {nullptr, "", 0, 0, "Please fill in the Block Count field", kEmpty},
        {nullptr, "ten", 0, 0, kBlockWhole, "Block Count Invalid"},
        {nullptr, "18446744073709551616", 0, 0, kBlockWhole, "Block Count Invalid"},
    };
    for (const Case& c : cases) {
        LPar2Choices choices;
        // A null entry switches the custom field off, while an empty string leaves it on with
        // nothing typed. That difference separates the default from a refusal.
        choices.customRedundancy = c.redundancy != nullptr;
        choices.redundancyText = c.redundancy ? c.redundancy : "";
        choices.customBlockCount = c.blockCount != nullptr;
        choices.blockCountText = c.blockCount ? c.blockCount : "";
        SCOPED_TRACE(std::string(c.redundancy ? c.redundancy : "Default") + " / " +
                     (c.blockCount ? c.blockCount : "Default"));
        LPar2Request request;
        LPar2Refusal refusal;
        ASSERT_EQ(LPar2ReadChoices(choices, request, refusal), c.refusal == nullptr) << refusal.text;
        if (c.refusal) {
            EXPECT_EQ(refusal.text, c.refusal);
            EXPECT_EQ(refusal.title, c.title);
            // After a refusal there is no request worth reading, so the row ends here.
            continue;
        }
        EXPECT_EQ(request.redundancyPercent, c.percent);
        EXPECT_EQ(request.blockCount, c.blocks);

        // The fields count only for a create.
        choices.operation = LPar2Operation::Verify;
        // The request still holds the values of the create, so this also shows that its operation
        // is written anew.
        ASSERT_TRUE(LPar2ReadChoices(choices, request, refusal));
        EXPECT_EQ(request.operation, LPar2Operation::Verify);
    }
}

class Par2DialogModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(MakeZipArchive(dir.path(), "my archive.zip", 100000));
        archive = dir / "my archive.zip";
    }

    ScopedTempDir dir;
    std::string archive;
    int ownerTag = 0;
    // Any non-null address serves as the owner passed to Ok.
    void* owner = &ownerTag;
    ScriptedAnswerer answerer;
    ProgressTaskRecorder tasks;
};

TEST_F(Par2DialogModelTest, OkRunsTheChosenOperationInThePar2Task) {
    const std::string original = dir / "original";
    ASSERT_TRUE(WriteFile(original, ReadFile(archive)));
    ToolRunRecorder tools;
    LPar2DialogModel model(archive.c_str());
    EXPECT_EQ(model.ArchivePath(), archive);

    model.choices.customRedundancy = true;
    model.choices.redundancyText = "20";
    model.choices.customBlockCount = true;
    model.choices.blockCountText = "200";
    // The result box of each finished run takes one answer, so a missing or surplus box would
    // break the script.
    answerer.AnswerBox(1);
    // The operation was not set, so this also relies on create being the first choice.
    EXPECT_TRUE(model.Ok(owner));
    EXPECT_EQ(model.LastOutcome(), LPar2Outcome::Done);
    EXPECT_EQ(tasks.titles, std::vector<std::string>{"PAR2"});
    const std::vector<std::string>& create = tools.runs().at(0);
    EXPECT_NE(std::find(create.begin(), create.end(), "-r20"), create.end());
    EXPECT_NE(std::find(create.begin(), create.end(), "-b200"), create.end());
    EXPECT_EQ(answerer.boxes().back().headline, "Par2 Process Result");
    EXPECT_FALSE(model.Repaired());

    ASSERT_TRUE(DamageFile(archive, 4242));
    model.choices.operation = LPar2Operation::Verify;
    answerer.AnswerBox(1);
    // The dialog may close although the archive needs a repair: the true answer means that the
    // operation ran, and the outcome tells how it ended.
    EXPECT_TRUE(model.Ok(owner));
    EXPECT_EQ(model.LastOutcome(), LPar2Outcome::RepairNeeded);
    EXPECT_FALSE(model.Repaired());

    // A cancelled repair is not a repair.
    model.choices.operation = LPar2Operation::Repair;
    // The task's progress is cancelled before the operation starts. No answer is queued, because a
    // cancelled run shows no result box.
    tasks.progress.Cancel();
    EXPECT_TRUE(model.Ok(owner));
    EXPECT_EQ(model.LastOutcome(), LPar2Outcome::Cancelled);
    EXPECT_FALSE(model.Repaired());

    // The first recorder's progress stays cancelled, so a new one takes over for the repair that
    // is to finish.
    ProgressTaskRecorder freshTasks;
    answerer.AnswerBox(1);
    EXPECT_TRUE(model.Ok(owner));
    EXPECT_EQ(model.LastOutcome(), LPar2Outcome::Done);
    EXPECT_TRUE(model.Repaired());
    EXPECT_TRUE(SameBytes(archive, original));
    // All queued answers were used, so each box that was expected did appear.
    EXPECT_TRUE(answerer.ScriptDone());
}

TEST_F(Par2DialogModelTest, OkShowsWhyNothingRuns) {
    LPar2DialogModel model(archive.c_str());

    // A custom field to correct: the dialog stays.
    model.choices.customBlockCount = true;
    answerer.AnswerBox(1);
    EXPECT_FALSE(model.Ok(owner));
    EXPECT_EQ(answerer.boxes().back().headline, "Empty Custom Field");

    // No tool.
    LSetComponentRootForTesting(dir.path().c_str());
    answerer.AnswerBox(1);
    // The empty field is still there, yet the box is about the missing tool: that is checked
    // before the fields are read. The dialog closes, since nothing typed in it could help.
    EXPECT_TRUE(model.Ok(owner));
    // Put back before the checks, so that the archive case below is not stopped by the missing
    // tool.
    LSetComponentRootForTesting(nullptr);
    EXPECT_NE(answerer.boxes().back().text.find("Install the Debian package par2"), std::string::npos)
        << answerer.boxes().back().text;

    // The archive went away while the dialog was open.
    ASSERT_EQ(std::remove(archive.c_str()), 0);
    answerer.AnswerBox(1);
    EXPECT_TRUE(model.Ok(owner));
    EXPECT_EQ(answerer.boxes().back().headline, "Archive Missing");
    EXPECT_EQ(answerer.boxes().back().text,
              "The archive file " + archive + " no longer exists (it has been deleted, moved, or renamed).");

    // All three cases ended before a task was started, and the model does not report a repair.
    EXPECT_TRUE(tasks.titles.empty());
    EXPECT_FALSE(model.Repaired());
}

}  // namespace
}  // namespace tessary::test
