// The Extract Options dialog as a user meets it: what it shows at first use
// and with stored choices, what OK keeps in the settings, the empty folder it
// refuses, Cancel keeping everything, the folder panel, and Return.
#include "app/dialogs/ExtractOptionsDialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>

#include "foundation/files/LStandardFolders.h"
#include "foundation/settings/Settings.h"
#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LCommands.h"
#include "tests/support/ScriptedPanelRunner.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/qt/DialogTestKit.h"
#include "tests/support/qt/WindowTestKit.h"

namespace tessary::test {
namespace {

// Drives the extract options dialog through callbacks queued on a responder, which act as the user
// while Run is going on. A test queues its callback before calling Run, copies what the controls
// show into locals, and checks those and the stored settings once Run has returned. The callbacks
// finish by closing the dialog with OK, Cancel or Return, since Run comes back only after that.
// The settings are the state shared between tests, so the fixture blanks the three it uses before
// each one.
constexpr std::int32_t kRadios[] = {kOverwriteAllRadio, kOverwriteNewerRadio, kOverwritePromptRadio,
                                    kOverwriteNeverRadio};

class ExtractOptionsDialogTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // User settings outlast a single test, so a choice kept by one test would otherwise show
        // up as the stored choice of the next and the first-use test would depend on the order of
        // running.
        for (const char* key : {"DefExtractFolder", "CreateNewFolder", "Overwrite"}) {
            SettingsWriteStringCurrentUser("Extract", key, "");
        }
    }
    static std::string Setting(const char* key) {
        char value[kSettingsTextSize] = {};
        SettingsReadStringCurrentUser("Extract", key, "", value);
        return value;
    }
    static std::string Field(LWindow& dialog) {
        char text[kLShortStringSize] = {};
        dialog.GetControlText(kExtractFolderField, text);
        return text;
    }
    // Gives the first checked radio in the order of kRadios, so a second one left on by mistake
    // would not be noticed here. Zero means that none is on.
    static std::int32_t CheckedRadio(LWindow& dialog) {
        for (std::int32_t id : kRadios) {
            if (LButtonIsChecked(&dialog, id)) return id;
        }
        return 0;
    }

    ScriptedModalResponder responder;
    ScopedTempDir dir;
};

TEST_F(ExtractOptionsDialogTest, FirstUseOffersDocumentsAndKeepsEveryFile) {
    // The expected folder is asked for at run time, not written down, because it differs from one
    // user account to another.
    LShortString documents;
    GetDocumentsFolder(documents);
    std::string title, field;
    std::int32_t radio = 0;
    responder.Then([&](LWindow& dialog) {
        title = dialog.title.c_str();
        field = Field(dialog);
        radio = CheckedRadio(dialog);
        dialog.SendCommand(kLCommandCancel);
    });
    ExtractOptionsDialog dialog("my archive");
    EXPECT_FALSE(dialog.Run(nullptr));
    EXPECT_EQ(title, "Extract Options - my archive");
    EXPECT_EQ(field, documents.c_str());
    EXPECT_EQ(radio, kOverwriteNeverRadio);
    // Cancel keeps nothing.
    EXPECT_EQ(Setting("DefExtractFolder"), "");
    EXPECT_EQ(Setting("CreateNewFolder"), "");
}

TEST_F(ExtractOptionsDialogTest, StoredChoicesAreShownAndOkKeepsTheNewOnes) {
    // A row holds the stored value, the radio it must show, the radio the user then picks and the
    // value OK must keep. The values are 0 for never, 1 for newer, 2 for prompt and 3 for all: a
    // stored "2" shows prompt, and picking all keeps "3". The pick differs from the stored choice
    // in each row, so a dialog that merely left the setting alone would fail.
    const struct {
        const char* stored;
        std::int32_t shown;
        std::int32_t chosen;
        const char* kept;
    } cases[] = {
        {"2", kOverwritePromptRadio, kOverwriteAllRadio, "3"},
        {"3", kOverwriteAllRadio, kOverwriteNewerRadio, "1"},
        {"1", kOverwriteNewerRadio, kOverwriteNeverRadio, "0"},
        {"0", kOverwriteNeverRadio, kOverwritePromptRadio, "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        SettingsWriteStringCurrentUser("Extract", "Overwrite", c.stored);
        // Written again in each round, because OK in the round before replaced it with the
        // temporary folder.
        SettingsWriteStringCurrentUser("Extract", "DefExtractFolder", "/stored/folder");
        std::int32_t shown = 0;
        std::string field;
        responder.Then([&](LWindow& dialog) {
            shown = CheckedRadio(dialog);
            field = Field(dialog);
            dialog.SetControlText(kExtractFolderField, dir.path().c_str());
            // All four radios are set, the chosen one on and the rest off, because setting one
            // does not clear the others and two could end up checked.
            for (std::int32_t id : kRadios) LButtonSetCheck(&dialog, id, id == c.chosen);
            dialog.SendCommand(kLCommandOK);
        });
        ExtractOptionsDialog dialog("a");
        EXPECT_TRUE(dialog.Run(nullptr));
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(field, "/stored/folder");
        EXPECT_EQ(Setting("Overwrite"), c.kept);
        EXPECT_EQ(Setting("DefExtractFolder"), dir.path());
        // The callback does not touch this choice. In the first round the setting was blank, so
        // "1" is what the dialog keeps by default; later rounds start from that "1".
        EXPECT_EQ(Setting("CreateNewFolder"), "1");
    }
}

TEST_F(ExtractOptionsDialogTest, AnEmptyFolderIsRefusedAndNothingIsKept) {
    bool stayedOpen = false;
    responder.Then([&](LWindow& dialog) {
        dialog.SetControlText(kExtractFolderField, "");
        dialog.SendCommand(kLCommandOK);
        // Read between the refused OK and the Cancel, the one moment that tells a refusal from a
        // dialog that closed. The Cancel is still needed to let Run return.
        stayedOpen = dialog.IsAlive() && TopModalWindow() != nullptr;
        dialog.SendCommand(kLCommandCancel);
    });
    ExtractOptionsDialog dialog("a");
    EXPECT_FALSE(dialog.Run(nullptr));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(Setting("DefExtractFolder"), "");
    // The overwrite choice is checked too, since a refused OK must not store the other fields
    // before it looks at the folder.
    EXPECT_EQ(Setting("Overwrite"), "");
}

TEST_F(ExtractOptionsDialogTest, BrowseReplacesTheFolderOnlyWhenOneIsChosen) {
    ScriptedPanelRunner panels;
    // The panel answers are used in the order queued: the first browse is cancelled and must leave
    // the typed text, the second one picks the folder.
    panels.Cancel();
    panels.Choose({dir.path()});
    std::string afterCancel, afterChoice;
    responder.Then([&](LWindow& dialog) {
        dialog.SetControlText(kExtractFolderField, "/typed");
        dialog.SendCommand(kExtractBrowseButton);
        afterCancel = Field(dialog);
        dialog.SendCommand(kExtractBrowseButton);
        afterChoice = Field(dialog);
        dialog.SendCommand(kLCommandCancel);
    });
    ExtractOptionsDialog dialog("a");
    dialog.Run(nullptr);
    EXPECT_EQ(afterCancel, "/typed");
    EXPECT_EQ(afterChoice, dir.path());
    // An ASSERT, because the lines below index the first request.
    ASSERT_EQ(panels.requests().size(), 2u);
    EXPECT_EQ(panels.requests()[0].title, "Extract Location");
    EXPECT_EQ(panels.requests()[0].prompt, "Extract Here");
}

TEST_F(ExtractOptionsDialogTest, ReturnInTheFolderFieldExtracts) {
    responder.Then([&](LWindow& dialog) {
        dialog.SetControlText(kExtractFolderField, dir.path().c_str());
        QWidget* top = ViewOf(dialog)->window();
        // Qt gives a widget the keyboard focus only when its window is active, so activation has
        // to come before setFocus.
        top->activateWindow();
        QApplication::setActiveWindow(top);
        QLineEdit* field = top->findChild<QLineEdit*>();
        // An EXPECT with a null check, not an ASSERT: an ASSERT would return from the callback and
        // skip the closing step at its end.
        EXPECT_NE(field, nullptr);
        if (field != nullptr) {
            field->setFocus();
            QTest::keyClick(field, Qt::Key_Return);
        }
        // If Return did not close the dialog, Cancel does, so that Run returns false and the test
        // fails instead of waiting forever.
        if (dialog.IsAlive() && TopModalWindow() != nullptr) dialog.SendCommand(kLCommandCancel);
    });
    ExtractOptionsDialog dialog("a");
    EXPECT_TRUE(dialog.Run(nullptr));
    EXPECT_EQ(Setting("DefExtractFolder"), dir.path());
}

}  // namespace
}  // namespace tessary::test
