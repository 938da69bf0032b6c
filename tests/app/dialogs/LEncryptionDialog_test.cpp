// The Encryption Manager: the checks of its entries (as a table), the
// controls it enables for each choice, and adding, changing and refusing
// passwords on real archives as a user does, checked with unzip and 7zz.
#include "app/dialogs/LEncryptionDialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/headless/tasks/LEncryptionTask.h"
#include "archive/LArchiveBase.h"
#include "formats/factory/LArchiveFactory.h"
#include "foundation/files/LPath.h"
#include "foundation/interaction/LInteraction.h"
#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LControlAccess.h"
#include "platform/cocoa/controls/LTooltipFunctions.h"
#include "platform/cocoa/desktop/LCocoaTooltipImpl.h"
#include "tests/app/dialogs/DialogTestSupport.h"
#include "tests/support/ProgressTaskRecorder.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"
#include "tests/support/qt/DialogTestKit.h"
#include "tests/support/qt/WindowTestKit.h"

namespace tessary::test {
namespace {

// Checks the password entries of the encryption dialog through a plain function fed from a table,
// then runs the dialog on real archives. The window tests get a zip or 7z from a shared helper,
// queue a callback that types passwords and presses OK, and call Run. Afterwards they look at
// three things: the boxes and bubbles shown, the state of the archive object, and whether unzip or
// 7zz accepts the file on disk with a given password. The temporary folder is declared before the
// archive, so it outlives the object that works on a file in it.
class EncryptionDialogTest : public WindowTest {};

TEST(EncryptionEntries, ChecksTellWhatIsWrongAtItsField) {
    // Compared to the letter, including the two spaces between its sentences.
    const char* security =
        "The file format only supports English letters, numbers and generic symbols in passwords.  Use of other "
        "characters in passwords is a security risk!";
    // The control is the field the message belongs to. It is 0 both when nothing is wrong and when
    // the message is an alert for the whole dialog, so the message and the alert flag are needed
    // to tell those two apart.
    struct Case {
        LEncryptionChoice choice;
        const char* current;
        const char* fresh;
        const char* retyped;
        std::int32_t control;
        const char* message;  // null: fine
        bool alert;
    };
    // Add ignores the current password and Remove ignores the new ones, while Change and Remove
    // both need the current one. The retyped entry must match in case: "new" and "New" differ. In
    // the rows about forbidden characters both entries are the same, so the character is the one
    // thing wrong, and a forward slash is allowed though a backslash is not. The escaped bytes are
    // UTF-8 for a word with two accented letters; the "t" ends the escape before it because it is
    // no hex digit, which a letter from a to f would not do.
    const Case cases[] = {
        {LEncryptionChoice::Add, "", "new", "new", 0, nullptr, false},  // no current password needed
        {LEncryptionChoice::Change, "", "new", "new", kEncryptionCurrentId, "Please enter the current password.", false},
        {LEncryptionChoice::Remove, "", "", "", kEncryptionCurrentId, "Please enter the current password.", false},
        {LEncryptionChoice::Remove, "old", "", "", 0, nullptr, false},
        {LEncryptionChoice::Add, "", "new", "New", kEncryptionRetypeId, "Passwords do not match.", false},
        {LEncryptionChoice::Add, "", "", "", kEncryptionNewId, "Please enter a password.", false},
        {LEncryptionChoice::Change, "old", "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9", 0, security, true},
        {LEncryptionChoice::Add, "", "back\\slash", "back\\slash", kEncryptionNewId,
         "Tabs, newline characters, or backslashes(\\) are not allowed.", false},
        {LEncryptionChoice::Add, "", "tab\there", "tab\there", kEncryptionNewId,
         "Tabs, newline characters, or backslashes(\\) are not allowed.", false},
        {LEncryptionChoice::Add, "", "a/slash", "a/slash", 0, nullptr, false},
    };
    for (const Case& c : cases) {
        const LEncryptionEntryCheck check = LCheckEncryptionEntries(c.choice, c.current, c.fresh, c.retyped);
        EXPECT_EQ(check.control, c.control) << c.fresh;
        EXPECT_STREQ(check.message, c.message) << c.fresh;
        EXPECT_EQ(check.alert, c.alert) << c.fresh;
    }
}

// Makes an archive holding one file, a.txt, and returns it with its contents read, owned by the
// caller. A name ending in ".zip" is built with zip and other names with 7zz; an empty password
// gives a plain archive. The checks are EXPECTs because an ASSERT cannot be used in a function
// that returns a value, so after a failure the test goes on with whatever was made.
std::unique_ptr<LArchiveBase> Made(const ScopedTempDir& dir, const std::string& name, const std::string& password) {
    MakeFolders(dir / "src");
    EXPECT_TRUE(WriteFile(dir / "src/a.txt", "alpha\n"));
    const std::string path = dir / name;
    std::vector<std::string> argv;
    if (name.size() > 4 && name.substr(name.size() - 4) == ".zip") {
        argv = {"zip", "-q"};
        // The tools differ in how they take a password: zip wants it as an argument of its own
        // after -P, 7zz wants it joined to -p. Either way a password with a space, such as "old
        // pass", stays within one argument.
        if (!password.empty()) argv.insert(argv.end(), {"-P", password});
    } else {
        argv = {"7zz", "a", "-bso0", "-bsp0"};
        if (!password.empty()) argv.push_back("-p" + password);
    }
    // The archive path comes before the file to add, and the file is named relative to src, where
    // the tool runs, so the entry is just "a.txt".
    argv.insert(argv.end(), {path, "a.txt"});
    EXPECT_EQ(RunTool(argv, dir / "src").exitCode, 0);
    LShortString extension;
    PathGetExtension(extension, path.c_str());
    std::unique_ptr<LArchiveBase> archive(CreateArchiveForExtension(extension.c_str(), path.c_str()));
    archive->SetArchivePath(path.c_str());
    // Neither command asks for hidden file names, so the contents can be listed without a password
    // even when the data is encrypted.
    EXPECT_EQ(archive->ReadContents(path.c_str(), nullptr), LArchiveResult::Done);
    return archive;
}

// Adding to a plain zip: only "Add" can be chosen, the current password is
// not asked; the archive then needs the new password.
TEST_F(EncryptionDialogTest, AddsAPasswordToAPlainArchive) {
    ScopedTempDir dir;
    std::unique_ptr<LArchiveBase> archive = Made(dir, "plain.zip", "");
    ScriptedAnswerer answers;
    answers.AnswerBox(1);
    ScriptedModalResponder responder;
    ProgressTaskRecorder tasks;
    // Filled in the order of the ids in the loop below: add, change, remove, current, new, retype.
    // The expected list further down must keep to that order.
    std::vector<bool> enabled;
    bool addChecked = false;
    responder.Then([&](LWindow& window) {
        for (std::int32_t id : {kEncryptionAddId, kEncryptionChangeId, kEncryptionRemoveId, kEncryptionCurrentId,
                                kEncryptionNewId, kEncryptionRetypeId})
            enabled.push_back(LControlIsEnabled(&window, id));
        addChecked = LButtonIsChecked(&window, kEncryptionAddId);
        // The slash tries in a real archive what the table of entries only claims to be allowed.
        window.SetControlText(kEncryptionNewId, "open/sesame");
        window.SetControlText(kEncryptionRetypeId, "open/sesame");
        window.SendCommand(kLCommandOK);
    });
    // The second argument is false for the plain archives here and true for the protected ones in
    // the next test.
    LEncryptionDialog dialog(*archive, false);
    EXPECT_TRUE(dialog.Run(nullptr));
    EXPECT_EQ(responder.titles(), std::vector<std::string>{"Encryption Manager"});
    EXPECT_EQ(enabled, (std::vector<bool>{true, false, false, false, true, true}));
    EXPECT_TRUE(addChecked);
    EXPECT_EQ(tasks.titles, std::vector<std::string>{"Encrypt"});
    ASSERT_EQ(answers.boxes().size(), 1u);
    EXPECT_EQ(answers.boxes()[0].headline, "Encryption Added");
    EXPECT_EQ(answers.boxes()[0].text, "Encryption was successfully added to this archive.");
    EXPECT_EQ(dialog.Outcome(), kEncryptionAdded);
    // The open archive object has to learn about the password as well as the file on disk, since
    // it goes on being used after the dialog.
    EXPECT_TRUE(archive->hasPassword);
    EXPECT_EQ(RunTool({"unzip", "-tq", "-P", "open/sesame", dir / "plain.zip"}).exitCode, 0);
    // The refusal of a wrong password shows that the entry is really encrypted; a plain zip would
    // pass the line above with any password.
    EXPECT_NE(RunTool({"unzip", "-tq", "-P", "wrong", dir / "plain.zip"}).exitCode, 0);
}

// A protected 7z: a wrong current password is refused at its field, the
// right one changes the password; and removing it from a zip.
TEST_F(EncryptionDialogTest, ChangesAndRemovesPasswords) {
    struct Case {
        const char* name;
        bool change;
        const char* headline;
    };
    for (const Case& c : {Case{"locked.7z", true, "Password Changed"}, Case{"locked.zip", false, "Encryption Removed"}}) {
        SCOPED_TRACE(c.name);
        ScopedTempDir dir;
        std::unique_ptr<LArchiveBase> archive = Made(dir, c.name, "old pass");
        ScriptedAnswerer answers;
        answers.AnswerBox(1);
        ScriptedModalResponder responder;
        bool removeChecked = false;
        std::string bubble;  // what the bubble over the dialog reads after the next event
        std::vector<bool> enabled;
        responder.Then([&](LWindow& window) {
            // Read before the radios are touched, because for a protected archive the dialog must
            // open with Remove chosen, in both cases.
            removeChecked = LButtonIsChecked(&window, kEncryptionRemoveId);
            if (c.change) {
                // Remove is turned off by hand as Change is turned on, and UpdateControls then
                // lets the dialog work out the enabling for the new choice before it is recorded
                // below.
                LButtonSetCheck(&window, kEncryptionRemoveId, 0);
                LButtonSetCheck(&window, kEncryptionChangeId, 1);
                window.UpdateControls();
            }
            for (std::int32_t id : {kEncryptionAddId, kEncryptionChangeId, kEncryptionRemoveId, kEncryptionCurrentId,
                                    kEncryptionNewId})
                enabled.push_back(LControlIsEnabled(&window, id));
            window.SetControlText(kEncryptionCurrentId, "not it");
            // The new password is filled in for the removal too, where its field is disabled and
            // the text plays no part.
            window.SetControlText(kEncryptionNewId, "new pass");
            window.SetControlText(kEncryptionRetypeId, "new pass");
            // The refusal comes after the "Testing password..." window went.
            window.SendCommand(kLCommandOK);
            // The bubble is looked for only after the waiting events have run; read straight after
            // the command, it might not be up yet.
            RunPendingEvents();
            LCocoaTooltipImpl* tip = LWindowBubbleTip(&window)->ExistingTooltip();
            // With no bubble the text stays empty, so the comparison after Run fails with a clear
            // message instead of the callback following a null pointer.
            if (tip != nullptr && tip->isVisible()) bubble = tip->Text().toStdString();
            // Only the current password is typed again. The other two fields still hold "new pass"
            // from the refused try, and this second OK closes the dialog.
            window.SetControlText(kEncryptionCurrentId, "old pass");
            window.SendCommand(kLCommandOK);
        });
        LEncryptionDialog dialog(*archive, true);
        EXPECT_TRUE(dialog.Run(nullptr));
        EXPECT_TRUE(removeChecked);
        // The last value is the new password field: enabled for the change, disabled for the
        // removal.
        EXPECT_EQ(enabled, (std::vector<bool>{false, true, true, true, c.change}));
        EXPECT_EQ(bubble, "The password is not valid for this archive.");
        // One box for two presses of OK: the wrong password is told in the bubble alone, and the
        // box reports the success.
        ASSERT_EQ(answers.boxes().size(), 1u);
        EXPECT_EQ(answers.boxes()[0].headline, c.headline);
        const std::string path = dir / c.name;
        if (c.change) {
            EXPECT_EQ(RunTool({"7zz", "t", "-bso0", "-bsp0", "-pnew pass", path}).exitCode, 0);
            // The old password must stop working, or the file could have been left as it was with
            // only the report changed.
            EXPECT_NE(RunTool({"7zz", "t", "-bso0", "-bsp0", "-pold pass", path}).exitCode, 0);
        } else {
            // No password is given to unzip, so the test succeeds only when the entry is no longer
            // encrypted.
            EXPECT_EQ(RunTool({"unzip", "-tq", path}).exitCode, 0);
            EXPECT_FALSE(archive->hasPassword);
        }
    }
}

// A password outside ASCII gets the security alert and changes nothing.
TEST_F(EncryptionDialogTest, RefusesPasswordsOutsideAscii) {
    ScopedTempDir dir;
    std::unique_ptr<LArchiveBase> archive = Made(dir, "plain.zip", "");
    // The whole file is kept in memory, so the comparison at the end catches a rewrite that leaves
    // the archive valid but not the same.
    const std::string before = ReadFile(dir / "plain.zip");
    ScriptedAnswerer answers;
    answers.AnswerBox(1);
    ScriptedModalResponder responder;
    responder.Then([&](LWindow& window) {
        window.SetControlText(kEncryptionNewId, "\xC3\xA9t\xC3\xA9");
        window.SetControlText(kEncryptionRetypeId, "\xC3\xA9t\xC3\xA9");
        window.SendCommand(kLCommandOK);
        // The alert leaves the dialog open, so Cancel has to end it, and that is why Run gives
        // false.
        window.SendCommand(kLCommandCancel);
    });
    LEncryptionDialog dialog(*archive, false);
    EXPECT_FALSE(dialog.Run(nullptr));
    ASSERT_EQ(answers.boxes().size(), 1u);
    EXPECT_EQ(answers.boxes()[0].headline, "Invalid characters in password");
    EXPECT_EQ(answers.boxes()[0].alertStyle, kLAlertStyleCritical);
    EXPECT_EQ(ReadFile(dir / "plain.zip"), before);
}

}  // namespace
}  // namespace tessary::test
