/*
 * Checks how LOverwriteQuestion decides about one conflict after another. The mode settles it
 * alone, except for mode 2, which shows a box and may keep the answer for later conflicts. That
 * memory belongs to the object, so a caller needs one object for a whole run, and these tests make
 * a new one for each case. The texts and the date format come from the caller.
 */
#include "archive/LOverwriteQuestion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/LExtractOverwrite.h"
#include "foundation/time/LDateTime.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestEnvironment.h"

using namespace tessary::test;

namespace {

// The extractors' texts.
const LOverwriteQuestionTexts& kTexts = LExtractOverwriteTexts();

// Built as local time, since the question shows local time. The single-digit days, months and
// hours show that the dates are padded with zeros.
const std::time_t kOlder = LocalTime(2023, 11, 2, 8, 30, 0);
const std::time_t kNewer = LocalTime(2024, 3, 5, 14, 7, 9);

// Mode 0 skips and mode 1 overwrites only with a newer entry. Values without a meaning of their
// own, such as 7 and -1, overwrite without asking.
TEST(LOverwriteQuestion, ModesThatDoNotAsk) {
    struct Case {
        std::int32_t mode;
        std::time_t existing;
        std::time_t entry;
        LOverwriteAnswer expected;
    };
    const Case cases[] = {
        {0, kOlder, kNewer, LOverwriteAnswer::Skip},
        {0, kNewer, kOlder, LOverwriteAnswer::Skip},
        {1, kOlder, kNewer, LOverwriteAnswer::Overwrite},
        {1, kNewer, kOlder, LOverwriteAnswer::Skip},
        {1, kNewer, kNewer, LOverwriteAnswer::Skip},  // the same date is not newer
        {3, kNewer, kOlder, LOverwriteAnswer::Overwrite},
        {7, kNewer, kOlder, LOverwriteAnswer::Overwrite},
        {-1, kNewer, kOlder, LOverwriteAnswer::Overwrite},
    };
    ScriptedAnswerer answerer;  // any question fails the test
    for (const Case& c : cases) {
        LOverwriteQuestion question(c.mode, kTexts);
        EXPECT_EQ(question.Decide("a.txt", c.existing, c.entry), c.expected) << "mode " << c.mode;
    }
    EXPECT_TRUE(answerer.boxes().empty());
}

// An answer is the position of its button counted from 1: 1 overwrites, 2 cancels and 3 skips. The
// format takes the name, then the date of the existing file, then that of the entry.
TEST(LOverwriteQuestion, AsksWithTheCallersTexts) {
    ScriptedAnswerer answerer;
    answerer.AnswerBox(1);
    LOverwriteQuestion question(2, kTexts);
    EXPECT_EQ(question.Decide("dir/a b.txt", kOlder, kNewer), LOverwriteAnswer::Overwrite);
    ASSERT_EQ(answerer.boxes().size(), 1u);
    const AskedMessageBox& box = answerer.boxes()[0];
    EXPECT_EQ(box.headline, "Overwrite File?");
    EXPECT_EQ(box.text,
              "The file 'dir/a b.txt' already exists.  The current file date is 2023-11-02 08:30:00 and the archive "
              "file date is 2024-03-05 14:07:09.\r\nWould you like to overwrite this file?");
    EXPECT_EQ(box.buttons, (std::vector<std::string>{"Overwrite File", "Cancel", "Skip File"}));
    EXPECT_EQ(box.checkBoxTitle, "Do this for all conflicts");
    EXPECT_FALSE(box.checkBoxInitial);
}

TEST(LOverwriteQuestion, AnswersAndTheRememberedAnswer) {
    struct Case {
        int button;
        bool forAll;
        LOverwriteAnswer first;
        LOverwriteAnswer second;  // the next conflict (asked again unless remembered)
        std::size_t boxes;
    };
    const Case cases[] = {
        {1, false, LOverwriteAnswer::Overwrite, LOverwriteAnswer::Skip, 2},
        {3, false, LOverwriteAnswer::Skip, LOverwriteAnswer::Skip, 2},
        {1, true, LOverwriteAnswer::Overwrite, LOverwriteAnswer::Overwrite, 1},
        {3, true, LOverwriteAnswer::Skip, LOverwriteAnswer::Skip, 1},
        {2, true, LOverwriteAnswer::Cancel, LOverwriteAnswer::Skip, 2},  // a cancel is never remembered
    };
    for (const Case& c : cases) {
        ScriptedAnswerer answerer;
        answerer.AnswerBox(c.button, c.forAll);
        // The second conflict is answered with a skip, so after a first "overwrite" it tells a new
        // question from a remembered answer. After a first "skip" only the number of boxes can.
        if (c.boxes == 2) answerer.AnswerBox(3);
        LOverwriteQuestion question(2, kTexts);
        EXPECT_EQ(question.Decide("a", kOlder, kNewer), c.first) << c.button << c.forAll;
        // The dates are swapped: a remembered "overwrite" holds even when the existing file is the
        // newer one.
        EXPECT_EQ(question.Decide("b", kNewer, kOlder), c.second) << c.button << c.forAll;
        EXPECT_EQ(answerer.boxes().size(), c.boxes);
        // No queued answer may be left over, which would mean that an expected question was not
        // asked.
        EXPECT_TRUE(answerer.ScriptDone());
    }
}

TEST(LOverwriteQuestion, CallerDateFormatAndNoCheckBox) {
    LOverwriteQuestionTexts texts = kTexts;
    texts.messageFormat = "'%s'  %s / %s\r\n?";
    texts.checkBoxTitle = "";
    // Both dates pass through this function, which must write its text into the buffer it is
    // given, within size.
    texts.formatDate = [](std::time_t value, char* buffer, std::size_t size) { LFormatDate(value, buffer, size); };
    ScriptedAnswerer answerer;
    answerer.AnswerBox(3, true);
    LOverwriteQuestion question(2, texts);
    EXPECT_EQ(question.Decide("x", kOlder, kNewer), LOverwriteAnswer::Skip);
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].text, "'x'  2023-11-02 / 2024-03-05\r\n?");
    EXPECT_EQ(answerer.boxes()[0].checkBoxTitle, "");
    // The answer came with the check box set, but without a title there is no box to tick, so
    // nothing may be remembered.
    EXPECT_FALSE(question.HasRememberedAnswer());
}

}  // namespace
