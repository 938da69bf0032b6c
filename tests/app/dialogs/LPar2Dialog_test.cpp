// The Par2 Manager window driven as a user would: its controls and their
// enabling, a refused field keeping it open, and create, verify and repair on
// an archive made at test time, run in the real progress window.
#include "app/dialogs/LPar2Dialog.h"

#include <QWidget>

#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LControlAccess.h"
#include "platform/cocoa/controls/LControlTextFunctions.h"
#include "tests/archive/par2/Par2TestSupport.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/qt/DialogTestKit.h"
#include "tests/support/qt/WindowTestKit.h"
#include "ui/framework/LModalDialog.h"

namespace tessary::test {
namespace {

// Runs the recovery file dialog on a freshly made zip, with the real progress window switched on
// for the time of each test. Queued callbacks choose an action and press OK, an answerer replies
// to the boxes, and the tests then check the outcome kept in the dialog's model and the files on
// disk. The long test is one chain: the files written by create are what verify and repair work
// from after the archive is damaged. A second copy of the archive, set aside during set-up, is the
// measure for "unchanged" and "repaired".
class Par2Dialog : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // This switch reaches beyond the fixture, so TearDown turns it off again and tests that
        // run later do not get the window.
        LInstallProgressWindowRunner(true);
        // The space and the quotes in the name are there on purpose: a path that is split or
        // quoted wrongly on its way would fail to find the archive.
        ASSERT_TRUE(MakeZipArchive(dir.path(), "my 'archive'.zip", 100000));
        archive = dir / "my 'archive'.zip";
        original = dir / "original";
        ASSERT_TRUE(WriteFile(original, ReadFile(archive)));
    }
    void TearDown() override {
        LInstallProgressWindowRunner(false);
        WindowTest::TearDown();
        // A modal window left open by one test would get in the way of the next, so it is reported
        // here, at the test that left it.
        EXPECT_EQ(TopModalWindow(), nullptr);
    }

    // Chooses an item of a pull-down list as a click would.
    static void Choose(LWindow& window, std::int32_t list, int item) {
        LPullDownListSelect(&window, list, item);
        // Selecting the item does not by itself tell the window, so the list's command is sent as
        // well; that lets the dialog update the fields that depend on the choice.
        window.SendCommand(list);
    }
    // As a click: the radio on and the rest of its group off (setting a
    // button's state touches that button only).
    static void Click(LWindow& window, std::int32_t radio) {
        for (std::int32_t choice : {kPar2CreateButton, kPar2VerifyButton, kPar2RepairButton})
            LButtonSetCheck(&window, choice, choice == radio);
        window.SendCommand(radio);
    }
    static std::string Text(LWindow& window, std::int32_t id) {
        char text[kLShortStringSize] = {};
        window.GetControlText(id, text);
        return text;
    }

    ScopedTempDir dir;
    std::string archive;
    std::string original;
    ScriptedAnswerer answerer;
};

TEST_F(Par2Dialog, CreateWithCustomChoicesThenVerifyAndRepairThroughTheWindow) {
    ScriptedModalResponder responder;
    // Which of the four custom controls are enabled at one moment. The defaulted comparison lets
    // whole lists of these snapshots be compared in one check.
    struct Enabling {
        bool redundancyList, redundancyField, blockCountList, blockCountField;
        bool operator==(const Enabling&) const = default;
    };
    auto enabling = [](LWindow& window) {
        return Enabling{LControlIsEnabled(&window, kPar2RedundancyList), LControlIsEnabled(&window, kPar2RedundancyField),
                        LControlIsEnabled(&window, kPar2BlockCountList), LControlIsEnabled(&window, kPar2BlockCountField)};
    };
    std::vector<Enabling> seen;
    std::string shownPath, okTitle;
    bool createChosen = false, stayedOpen = false;
    responder.Then([&](LWindow& window) {
        shownPath = Text(window, kPar2ArchivePathField);
        okTitle = Text(window, kLCommandOK);
        createChosen = LButtonIsChecked(&window, kPar2CreateButton);
        seen.push_back(enabling(window));
        // Item 1 is the custom choice in both lists: it enables the field beside its own list and
        // leaves the other field as it was.
        Choose(window, kPar2RedundancyList, 1);
        seen.push_back(enabling(window));
        Choose(window, kPar2BlockCountList, 1);
        seen.push_back(enabling(window));
        // Verify needs no creation choices and disables all four controls. Create is then clicked
        // again so that OK starts a creation.
        Click(window, kPar2VerifyButton);
        seen.push_back(enabling(window));
        Click(window, kPar2CreateButton);

        // An empty custom field is asked for and the window stays.
        window.SendCommand(kLCommandOK);
        // Both custom fields are empty at this point, yet just one box is expected, naming the
        // redundancy field: the check stops at the first empty one.
        stayedOpen = window.IsAlive();
        window.SetControlText(kPar2RedundancyField, "20");
        window.SetControlText(kPar2BlockCountField, "40");
        window.SendCommand(kLCommandOK);
    });
    answerer.AnswerBox(1);  // "Empty Custom Field"
    answerer.AnswerBox(1);  // the result
    {
        LPar2Dialog dialog(archive.c_str());
        EXPECT_TRUE(dialog.Run(nullptr));
        EXPECT_FALSE(dialog.Repaired());
        EXPECT_EQ(dialog.Model().LastOutcome(), LPar2Outcome::Done);
    }
    EXPECT_EQ(responder.titles(), std::vector<std::string>{"Par2 Manager"});
    EXPECT_EQ(shownPath, archive);
    EXPECT_EQ(okTitle, "Ok");
    EXPECT_TRUE(createChosen);
    // The four snapshots in order: at opening, after custom redundancy, after custom block count,
    // and with Verify chosen.
    EXPECT_EQ(seen, (std::vector<Enabling>{{true, false, true, false},
                                           {true, true, true, false},
                                           {true, true, true, true},
                                           {false, false, false, false}}));
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(answerer.boxes().size(), 2u);
    EXPECT_EQ(answerer.boxes()[0].headline, "Empty Custom Field");
    EXPECT_EQ(answerer.boxes()[0].text, "Please fill in the Percentage Redundancy field");
    EXPECT_EQ(answerer.boxes()[1].headline, "Par2 Process Result");
    // Only a part of the result text is looked for, and the whole text is printed when it is
    // missing.
    EXPECT_NE(answerer.boxes()[1].text.find("Block size:"), std::string::npos) << answerer.boxes()[1].text;
    EXPECT_TRUE(Par2Files(dir.path()).count("my 'archive'.zip.par2"));

    // Damage, then verify and repair from the window.
    ASSERT_TRUE(DamageFile(archive, 5000));
    // The order matters. Verify must find the damage and leave it there, giving RepairNeeded;
    // repair then mends the same file and gives Done. The other way round, verify would find
    // nothing wrong.
    for (std::int32_t radio : {kPar2VerifyButton, kPar2RepairButton}) {
        // The radio is captured by copy, as the callback is stored in a responder that lives
        // longer than this round of the loop.
        responder.Then([&, radio](LWindow& window) {
            Click(window, radio);
            window.SendCommand(kLCommandOK);
        });
        answerer.AnswerBox(1);
        LPar2Dialog dialog(archive.c_str());
        SCOPED_TRACE(radio);
        // True even when verify finds damage: the result of Run says that the process was carried
        // out, and LastOutcome says what it found.
        EXPECT_TRUE(dialog.Run(nullptr));
        EXPECT_EQ(dialog.Model().LastOutcome(),
                  radio == kPar2VerifyButton ? LPar2Outcome::RepairNeeded : LPar2Outcome::Done);
        EXPECT_EQ(dialog.Repaired(), radio == kPar2RepairButton);
    }
    EXPECT_TRUE(SameBytes(archive, original));
    // Both scripts must be used up. A box or window that never came would leave its entry behind
    // and be noticed only here.
    EXPECT_TRUE(answerer.ScriptDone());
    EXPECT_TRUE(responder.ScriptDone());
}

TEST_F(Par2Dialog, CancelLeavesEverythingAsItWas) {
    ScriptedModalResponder responder;
    responder.Then([&](LWindow& window) { window.SendCommand(kLCommandCancel); });
    LPar2Dialog dialog(archive.c_str());
    EXPECT_FALSE(dialog.Run(nullptr));
    EXPECT_FALSE(dialog.Repaired());
    EXPECT_TRUE(answerer.boxes().empty());
    // No recovery files may appear after a Cancel, and the archive must still match its copy byte
    // for byte.
    EXPECT_TRUE(Par2Files(dir.path()).empty());
    EXPECT_TRUE(SameBytes(archive, original));
}

}  // namespace
}  // namespace tessary::test
