/*
 * Runs the password prompt against an archive that records each password it is asked about and a
 * scripted user who types, cancels and closes message boxes. Each case gives the steps of the user
 * and then compares the result, the passwords that reached the archive, the boxes shown and the
 * password left in the archive.
 */
#include "archive/LArchivePasswordPrompt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/LockedArchive.h"
#include "tests/support/ScriptedAnswerer.h"

using tessary::test::AskedMessageBox;
using tessary::test::LockedArchive;
using tessary::test::ScriptedAnswerer;

TEST(ArchivePasswordPrompt, AsksUntilAcceptedOrCancelled) {
    struct Step {
        enum Kind { Type, Cancel } kind;
        std::string text;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        bool accepted;
        std::vector<std::string> checked;        // what the archive was asked
        std::vector<std::string> boxHeadlines;   // the message boxes shown
    };
    const Case cases[] = {
        {"right at once", {{Step::Type, "right"}}, true, {"right"}, {}},
        {"wrong, then right",
         {{Step::Type, "wrong"}, {Step::Type, "right"}},
         true,
         {"wrong", "right"},
         {"Incorrect Password"}},
        {"empty is refused without asking the archive, then cancel",
         {{Step::Type, ""}, {Step::Cancel, ""}},
         false,
         {},
         {"Password Invalid"}},
        {"wrong, then cancel", {{Step::Type, "wrong"}, {Step::Cancel, ""}}, false, {"wrong"}, {"Incorrect Password"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LockedArchive archive;
        // A known text with hasPassword off shows that a cancelled prompt leaves both as they
        // were, even after a wrong attempt.
        archive.password.Set("kept");
        archive.hasPassword = false;
        ScriptedAnswerer user;
        // The whole script is queued before the call, since the prompt loops until it is accepted
        // or cancelled and needs its answers ready.
        for (const Step& step : c.steps) {
            if (step.kind == Step::Cancel) {
                user.CancelPrompt();
            } else {
                user.AnswerPrompt(step.text);
                // Any text but "right" leads to a message box, the empty one included, so its
                // answer is queued directly after the typed text.
                if (step.text != "right") user.AnswerBox(1);
            }
        }
        EXPECT_EQ(LPromptForArchivePassword(archive, nullptr), c.accepted);
        EXPECT_TRUE(user.ScriptDone());
        EXPECT_EQ(archive.asked, c.checked);
        EXPECT_STREQ(archive.password.c_str(), c.accepted ? "right" : "kept");
        EXPECT_EQ(archive.hasPassword, c.accepted);
        // One prompt per step, the cancelled one included: a refused password must bring the
        // prompt back.
        ASSERT_EQ(user.prompts().size(), c.steps.size());
        for (const auto& prompt : user.prompts()) {
            EXPECT_EQ(prompt.title, "Password Required");
            EXPECT_TRUE(prompt.secret);
        }
        std::vector<std::string> headlines;
        for (const AskedMessageBox& box : user.boxes()) {
            headlines.push_back(box.headline);
            EXPECT_EQ(box.buttons, std::vector<std::string>{"OK"});
            EXPECT_EQ(box.text, box.headline == "Incorrect Password" ? "The password entered is not valid for this archive."
                                                                      : "Please enter a password");
        }
        EXPECT_EQ(headlines, c.boxHeadlines);
    }
}
