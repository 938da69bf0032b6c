/*
 * Exercises message boxes and text prompts without a screen, in two modes. With a ScriptedAnswerer
 * alive, queued answers are used up in order and what each dialog would have shown is recorded for
 * inspection. With no answerer installed, the calls return at once with a default answer. Button
 * answers are numbered from 1 in both modes.
 */
#include "foundation/interaction/LInteraction.h"

#include <gtest/gtest.h>

#include "tests/support/ScriptedAnswerer.h"

using namespace tessary::test;

TEST(MessageBox, ScriptedAnswerReadsBackTheExactTextsAndTheCheckBox) {
    ScriptedAnswerer user;
    user.AnswerBox(2, true);
    LMessageBoxParams box;
    box.Init(nullptr, "The file \"a.txt\" already exists. Do you want to overwrite it?", "File Conflict");
    box.button1 = "Overwrite";
    box.button2 = "No";
    box.suppressionShown = true;
    box.suppressionTitle = "Do this for all conflicts.";
    EXPECT_EQ(LMessageBox(box), 2);
    EXPECT_TRUE(box.suppressionState);
    ASSERT_EQ(user.boxes().size(), 1u);
    EXPECT_EQ(user.boxes()[0].headline, "File Conflict");
    EXPECT_EQ(user.boxes()[0].text, "The file \"a.txt\" already exists. Do you want to overwrite it?");
    EXPECT_EQ(user.boxes()[0].buttons, (std::vector<std::string>{"Overwrite", "No"}));
    EXPECT_EQ(user.boxes()[0].checkBoxTitle, "Do this for all conflicts.");
    EXPECT_TRUE(user.ScriptDone());
}

// The state is set to true before Init and the script ticks the box as well, yet it must end as
// false: neither a leftover value nor a tick counts when no check box is shown.
TEST(MessageBox, InitGivesOneOkButtonAndAskIsTrueOnlyForTheFirstButton) {
    ScriptedAnswerer user;
    user.AnswerBox(1, true);  // no check box shown: its state stays false
    LMessageBoxParams box;
    box.suppressionState = true;
    box.Init(nullptr, "text", "Headline");
    EXPECT_EQ(LMessageBox(box), 1);
    EXPECT_FALSE(box.suppressionState);
    EXPECT_EQ(user.boxes()[0].buttons, (std::vector<std::string>{"OK"}));
    EXPECT_EQ(user.boxes()[0].alertStyle, 1);

    // Two answers are queued for two identical questions, so the differing results can come from
    // the button number alone: 1 gives true, 2 gives false.
    user.AnswerBox(1);
    user.AnswerBox(2);
    EXPECT_TRUE(LMessageBoxAsk(nullptr, "Replace?", "Adding file to archive", "Yes", "No"));
    EXPECT_FALSE(LMessageBoxAsk(nullptr, "Replace?", "Adding file to archive", "Yes", "No"));
}

TEST(MessageBox, HeadlessAnswersNeverWaitAndChooseTheLastButton) {
    // The call returns the answerer it replaces. Null here proves that none was still installed,
    // which the headless results below depend on.
    ASSERT_EQ(LSetInteractionAnswerer(nullptr), nullptr);
    struct Case {
        const char* buttons[3];
        int answer;
    } cases[] = {{{"OK", "", ""}, 1}, {{"Overwrite", "No", ""}, 2}, {{"Yes", "No", "Cancel"}, 3}};
    // An empty label means the button is absent, so the last button's number equals the count of
    // labels: "Overwrite", "No", "" answers 2. The preset check box state must survive, as nobody
    // changed it.
    for (const Case& c : cases) {
        LMessageBoxParams box;
        box.Init(nullptr, "text", "Headline");
        box.button1 = c.buttons[0];
        box.button2 = c.buttons[1];
        box.button3 = c.buttons[2];
        box.suppressionShown = true;
        box.suppressionState = true;
        EXPECT_EQ(LMessageBox(box), c.answer) << c.buttons[0];
        EXPECT_TRUE(box.suppressionState);
    }
    LTextPromptParams prompt;
    prompt.title = "Password Required";
    prompt.text = "unchanged";
    EXPECT_FALSE(LPromptForText(prompt));
    EXPECT_STREQ(prompt.text.c_str(), "unchanged");
}

TEST(TextPrompt, ScriptedAnswersAcceptAndCancel) {
    ScriptedAnswerer user;
    user.AnswerPrompt("s3cret \"$(x)\"");
    user.CancelPrompt();
    LTextPromptParams prompt;
    prompt.title = "Password Required";
    prompt.label = "Password:";
    prompt.secret = true;
    EXPECT_TRUE(LPromptForText(prompt));
    EXPECT_STREQ(prompt.text.c_str(), "s3cret \"$(x)\"");
    // A cancelled prompt leaves the caller's text alone, so the value accepted by the first prompt
    // is still there. Callers must go by the return value, not by whether the text is empty.
    EXPECT_FALSE(LPromptForText(prompt));
    EXPECT_STREQ(prompt.text.c_str(), "s3cret \"$(x)\"");
    ASSERT_EQ(user.prompts().size(), 2u);
    EXPECT_EQ(user.prompts()[0].title, "Password Required");
    EXPECT_EQ(user.prompts()[0].label, "Password:");
    EXPECT_TRUE(user.prompts()[0].secret);
}
