// The Split Zip dialog: its size list and part count, the checks of its
// fields (as a table), and a split run through the window as a user runs it,
// checked with zip and unzip.
#include "app/dialogs/LSplitZipDialog.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "foundation/settings/Settings.h"
#include "foundation/interaction/LInteraction.h"
#include "platform/cocoa/controls/LControlAccess.h"
#include "platform/cocoa/controls/LControlTextFunctions.h"
#include "tests/app/dialogs/DialogTestSupport.h"
#include "tests/support/ProgressTaskRecorder.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"
#include "tests/support/qt/DialogTestKit.h"
#include "tests/support/qt/WindowTestKit.h"

namespace tessary::test {
namespace {

// Carries nothing beyond the window environment that running the dialog needs. The checks of sizes
// and choices work on plain functions, so they use TEST with a suite name of their own.
class SplitZipDialogTest : public WindowTest {};

// A stored zip of incompressible data of about the size.
std::string MakeZip(const ScopedTempDir& dir, const std::string& name, std::size_t size) {
    // The fixed seed gives the same bytes on every run, so archive sizes and part counts do not
    // vary.
    std::mt19937 random(7);
    std::string data(size, '\0');
    for (char& c : data) c = static_cast<char>(random() & 0xFF);
    MakeFolders(dir / "src");
    // The source files stay in src after zipping: data.bin is compared with the joined archive
    // later, and folder listings have to count src. EXPECT is used because ASSERT cannot return
    // from a function that has a result.
    EXPECT_TRUE(WriteFile(dir / "src/data.bin", data));
    EXPECT_TRUE(WriteFile(dir / "src/note.txt", "a note"));
    // Run from inside src so the entries carry bare names, as the later extraction of "data.bin"
    // requires. With -0 the data is stored, so the archive is slightly larger than the requested
    // size.
    EXPECT_EQ(RunTool({"zip", "-q", "-0", dir / name, "data.bin", "note.txt"}, dir / "src").exitCode, 0);
    return dir / name;
}

TEST(SplitZipChoices, SizesAndPartCounts) {
    struct Case {
        int index;
        const char* custom;
        std::uint64_t bytes;
    };
    // Index 0 is 2 * 1048576 and index 5 is 700 * 1048576. Index 8 takes its text as whole
    // megabytes, so "100" gives 104857600. Empty text, a fraction, a sign, letters and an index
    // outside the list all give 0. Sizes over the part limit, such as "5000", pass through here
    // unchanged; LCheckSplitChoice refuses them.
    for (const Case& c : {Case{0, "", 2097152}, Case{5, "", 734003200}, Case{6, "", 4294967294},
                          Case{7, "", 4294967294}, Case{8, "100", 104857600}, Case{8, "4096", 4294967296},
                          Case{8, "5000", 5242880000}, Case{8, "", 0}, Case{8, "1.5", 0}, Case{8, "-5", 0},
                          Case{8, "x", 0}, Case{9, "", 0}, Case{-1, "", 0}}) {
        EXPECT_EQ(LSplitSizeFor(c.index, c.custom), c.bytes) << c.index << " " << c.custom;
    }
    // n x the size gives n files; one byte more gives n + 1.
    EXPECT_EQ(LSplitPartCount(3 * 2097152ull, 2097152), 3u);
    EXPECT_EQ(LSplitPartCount(3 * 2097152ull + 1, 2097152), 4u);
    // An archive smaller than one part still makes one file.
    EXPECT_EQ(LSplitPartCount(1, 2097152), 1u);
    // Needs 64-bit arithmetic: 5368709120 bytes are more than one part of 4294967294 and less than
    // two, so the count is 2.
    EXPECT_EQ(LSplitPartCount(5ull << 30, 4294967294ull), 2u);
    // A size of 0 is what LSplitSizeFor gives for unusable text, so the count has to answer 0 for
    // it and not divide.
    EXPECT_EQ(LSplitPartCount(100, 0), 0u);
}

TEST(SplitZipChoices, ChecksTellWhatIsWrongAtItsField) {
    ScopedTempDir dir;
    const std::string folder = dir.path();
    // Ten megabytes leave room for the 2 MB size used in the target rows, so those can fail only
    // because of the target.
    const std::uint64_t archive = 10ull << 20;
    struct Case {
        std::uint64_t archiveSize;
        bool exists;
        int index;
        std::uint64_t size;
        std::string target;
        // Where the bubble belongs; 0 goes with an accepted choice.
        std::int32_t control;
        const char* message;  // null: accepted
        // The target after the check has completed it, compared for accepted rows only.
        std::string fixed;
    };
    const char* sizeText = "Invalid split file size. Must be less than the archive size.";
    const char* nameText = "Invalid file name. Cannot be empty or contain invalid characters (\\/:*?\"<>|).";
    const char* folderText = "Invalid save location. The output drive and/or folder does not exist.";
    // With index 8 a bad size is blamed on the custom field, otherwise on the list. A part as
    // large as the archive is refused, and so is an archive that does not exist. 4096 MB is
    // 4294967296, two bytes over the list's largest size, which is accepted. Accepted targets gain
    // .zip unless they already end in it in either case: notes.txt becomes notes.txt.zip and
    // UPPER.ZIP stays.
    const Case cases[] = {
        {archive, true, 0, 0, folder + "/a.zip", kSplitSizeListId, "Please indicate a split size.", ""},
        {archive, true, 8, 0, folder + "/a.zip", kSplitCustomFieldId, "Please indicate a split size.", ""},
        {archive, true, 2, archive, folder + "/a.zip", kSplitSizeListId, sizeText, ""},
        {archive, false, 0, 2097152, folder + "/a.zip", kSplitSizeListId, sizeText, ""},
        {5ull << 30, true, 8, 4096ull << 20, folder + "/a.zip", kSplitCustomFieldId,
         "Invalid split file size. Parts can be at most 4,095 MB.", ""},
        {5ull << 30, true, 7, 4294967294ull, folder + "/a.zip", 0, nullptr, folder + "/a.zip"},
        {archive, true, 0, 2097152, folder + "/missing/a.zip", kSplitTargetFieldId, folderText, ""},
        {archive, true, 0, 2097152, "a.zip", kSplitTargetFieldId, folderText, ""},
        {archive, true, 0, 2097152, folder + "/", kSplitTargetFieldId, nameText, ""},
        {archive, true, 0, 2097152, folder + "/ lead.zip", kSplitTargetFieldId, nameText, ""},
        {archive, true, 0, 2097152, folder + "/a*b.zip", kSplitTargetFieldId, nameText, ""},
        {archive, true, 0, 2097152, folder + "/a|b.zip", kSplitTargetFieldId, nameText, ""},
        {archive, true, 0, 2097152, folder + "/a\"b.zip", kSplitTargetFieldId, nameText, ""},
        {archive, true, 0, 2097152, folder + "/plain", 0, nullptr, folder + "/plain.zip"},
        {archive, true, 0, 2097152, folder + "/notes.txt", 0, nullptr, folder + "/notes.txt.zip"},
        {archive, true, 0, 2097152, folder + "/UPPER.ZIP", 0, nullptr, folder + "/UPPER.ZIP"},
    };
    for (const Case& c : cases) {
        LShortString target;
        const LSplitChoiceCheck check = LCheckSplitChoice(c.archiveSize, c.exists, c.index, c.size, c.target.c_str(), target);
        EXPECT_EQ(check.control, c.control) << c.target << " " << c.size;
        // EXPECT_STREQ takes null pointers: two nulls match, and a null against a text fails, so
        // accepted and refused rows share this line.
        EXPECT_STREQ(check.message, c.message) << c.target << " " << c.size;
        if (c.message == nullptr) {
            EXPECT_EQ(std::string(target.c_str()), c.fixed);
        }
    }
}

// The dialog as a user drives it: the proposals, a custom size refused and
// then taken with its file count, one question for the names of an earlier
// set the new one takes, the split, and the size kept for next time.
TEST_F(SplitZipDialogTest, SplitsIntoPartsThePeersJoin) {
    ScopedTempDir dir;
    // An entry over two parts at most: zip 3.0 joins no entry that spans three.
    const std::string archive = MakeZip(dir, "photos.zip", 1500000);
    // The new set is just .z01 and .zip, as 1500000 bytes make two parts of 1 MB. Leftover higher
    // parts under the target's name must still bring up one question, which names the first of
    // them, and must be gone after the split.
    ASSERT_TRUE(WriteFile(dir / "photos-split.z02", "part of an earlier set"));
    ASSERT_TRUE(WriteFile(dir / "photos-split.z09", "beyond the new set"));
    SettingsWriteStringCurrentUser("Settings", "LastSplitSizeId", "12");  // out of range: the first entry
    BubbleRecorder bubbles;
    ScriptedAnswerer answers;
    // Queued before the run, because the question comes up while OK is being handled inside the
    // modal loop.
    answers.AnswerBox(1);  // "Overwrite"
    ScriptedModalResponder responder;
    ProgressTaskRecorder tasks;
    std::string shown, proposal, size, countFixed, countCustom, unitCustom;
    bool customEnabledAtFirst = true;
    int selectedAtFirst = -1;
    responder.Then([&](LWindow& window) {
        auto text = [&](std::int32_t id) {
            char buffer[kLShortStringSize] = {};
            window.GetControlText(id, buffer);
            return std::string(buffer);
        };
        shown = text(kSplitArchiveFieldId);
        proposal = text(kSplitTargetFieldId);
        size = text(kSplitArchiveSizeId);
        // Read while the first list entry is still chosen: 1.43 MB fits into one part of 2 MB,
        // hence "1 File(s)".
        countFixed = text(kSplitPartCountId);
        selectedAtFirst = LPullDownListGetSelection(&window, kSplitSizeListId);
        customEnabledAtFirst = LControlIsEnabled(&window, kSplitCustomFieldId);
        // Choosing the entry and sending the list's command go together, as for a user's choice;
        // the command is what makes the dialog enable the custom field and count again.
        LPullDownListSelect(&window, kSplitSizeListId, kSplitCustomIndex);
        window.SendCommand(kSplitSizeListId);
        window.SetControlText(kSplitCustomFieldId, "3");
        window.SendCommand(kSplitCustomFieldId);
        window.SendCommand(kLCommandOK);  // 3 MB of 1.4 MB: refused
        window.SetControlText(kSplitCustomFieldId, "1");
        window.SendCommand(kSplitCustomFieldId);
        countCustom = text(kSplitPartCountId);
        unitCustom = text(kSplitCustomUnitId);
        // Typed without .zip, so that the check has to add it; Target() is expected to end in it.
        window.SetControlText(kSplitTargetFieldId, (dir / "photos-split").c_str());
        window.SendCommand(kLCommandOK);
    });
    LSplitZipDialog dialog(archive.c_str());
    // The checks after the run read the files and boxes it leaves, so there is no point in going
    // on without a split.
    ASSERT_TRUE(dialog.Run(nullptr));
    EXPECT_EQ(responder.titles(), std::vector<std::string>{"Split Zip Archive"});
    EXPECT_EQ(shown, archive);
    EXPECT_EQ(proposal, dir / "photos-split.zip");
    // 1500000 / 1048576 is 1.43; the few header bytes do not change the second decimal.
    EXPECT_EQ(size, "1.43 MB");
    EXPECT_EQ(selectedAtFirst, 0);
    EXPECT_EQ(countFixed, "1 File(s)");
    EXPECT_FALSE(customEnabledAtFirst);
    // For a custom size the count moves from its own control to the unit's control, and the first
    // is emptied so that it is not shown twice.
    EXPECT_EQ(countCustom, "");
    EXPECT_EQ(unitCustom, "MB2 File(s)");
    EXPECT_EQ(bubbles.Lines(),
              std::vector<std::string>{"120:Invalid split file size. Must be less than the archive size."});
    ASSERT_EQ(answers.boxes().size(), 1u);
    EXPECT_EQ(answers.boxes()[0].headline, "File Exists");
    EXPECT_EQ(answers.boxes()[0].text, "\"photos-split.z02\" already exists.  Do you want to overwrite it with this split zip?");
    EXPECT_EQ(tasks.titles, std::vector<std::string>{"Splitting Zip Archive..."});

    EXPECT_EQ(std::string(dialog.Target()), dir / "photos-split.zip");
    EXPECT_FALSE(PathExists(dir / "photos-split.z09"));  // no stale part beside the new set
    // A split size of 0 makes zip join the parts into a single archive, which unzip then tests and
    // extracts. The comparison with the source file shows that no byte was lost at the part
    // border.
    const ToolRun joined = RunTool({"zip", "-q", "-s", "0", dir / "photos-split.zip", "--out", dir / "joined.zip"});
    ASSERT_EQ(joined.exitCode, 0) << joined.output << joined.errorOutput;
    EXPECT_EQ(RunTool({"unzip", "-tq", dir / "joined.zip"}).exitCode, 0);
    EXPECT_EQ(RunTool({"unzip", "-p", dir / "joined.zip", "data.bin"}).output, ReadFile(dir / "src/data.bin"));
    // The default of -1 makes a setting that was not written fail here. Index, byte size and typed
    // text are stored separately, and the text is what fills the custom field.
    EXPECT_EQ(SettingsReadInt("Settings", "LastSplitSizeId", -1), kSplitCustomIndex);
    EXPECT_EQ(SettingsReadInt64("Settings", "LastSplitSize", -1), 1048576);
    char custom[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser("Settings", "LastSplitCustom", "", custom);
    EXPECT_STREQ(custom, "1");
}

// Files named like the new set's: "Cancel" leaves every one as it was,
// "Overwrite" leaves exactly the new set (no part of an older, longer set).
TEST_F(SplitZipDialogTest, ExistingSetFilesAreReplacedOnlyOnOverwrite) {
    const struct {
        const char* label;
        // The first name is the one the question is expected to quote, so the order in a row
        // matters.
        std::vector<std::string> existing;  // files of the set's names before
    } cases[] = {
        {"nothing", {}},
        {".z01 only", {"set.z01"}},
        {".zip only", {"set.zip"}},
        {"older three-part set", {"set.zip", "set.z01", "set.z02", "set.z03"}},
    };
    for (const auto& c : cases) {
        for (const int answer : {2, 1}) {  // "Cancel", "Overwrite"
            // With no files in the way no question is asked, so there is nothing to cancel and one
            // run is enough.
            if (c.existing.empty() && answer == 2) continue;
            SCOPED_TRACE(std::string(c.label) + (answer == 1 ? ", overwrite" : ", cancel"));
            ScopedTempDir dir;
            MakeZip(dir, "a.zip", 3000000);  // two parts of 2 MB
            // Each file's content holds its own name, so a file that was swapped or rewritten is
            // noticed after Cancel.
            for (const std::string& name : c.existing) ASSERT_TRUE(WriteFile(dir / name, "user data " + name));
            ScriptedAnswerer answers;
            // An answer is queued only where a question is due; the empty case has to get through
            // without one.
            if (!c.existing.empty()) answers.AnswerBox(answer);
            ScriptedModalResponder responder;
            responder.Then([&](LWindow& window) {
                LPullDownListSelect(&window, kSplitSizeListId, 0);
                window.SendCommand(kSplitSizeListId);
                window.SetControlText(kSplitTargetFieldId, (dir / "set.zip").c_str());
                window.SendCommand(kLCommandOK);
                // Declining the overwrite returns to the open dialog, which then has to be
                // cancelled or Run would not end. After a split that worked the window is already
                // being destroyed and gets no further command.
                if (!window.destroying) window.SendCommand(kLCommandCancel);
            });
            LSplitZipDialog dialog((dir / "a.zip").c_str());
            EXPECT_EQ(dialog.Run(nullptr), answer == 1);
            if (!c.existing.empty()) {
                ASSERT_EQ(answers.boxes().size(), 1u);
                EXPECT_EQ(answers.boxes()[0].text,
                          "\"" + c.existing.front() + "\" already exists.  Do you want to overwrite it with this split zip?");
            }
            if (answer == 2) {
                for (const std::string& name : c.existing) EXPECT_EQ(ReadFile(dir / name), "user data " + name);
                EXPECT_EQ(FolderEntries(dir.path()).size(), c.existing.size() + 2);  // a.zip and src besides
                continue;
            }
            // An exact listing: .z02 and .z03 of the older set must be gone, and no temporary file
            // may remain.
            EXPECT_EQ(FolderEntries(dir.path()), (std::set<std::string>{"a.zip", "set.z01", "set.zip", "src"}));
            EXPECT_EQ(RunTool({"7zz", "t", "-bso0", "-bsp0", dir / "set.zip"}).exitCode, 0);
        }
    }
}

// A failed split keeps the dialog open with the writer's reason; Cancel
// leaves everything as it was.
TEST_F(SplitZipDialogTest, AFailedSplitKeepsTheDialogOpen) {
    ScopedTempDir dir;
    const std::string archive = MakeZip(dir, "a.zip", 2500000);
    // Larger than 2 MB, so a split into 2 MB parts passes the size check and the failure comes
    // from the writer, which finds no zip structure in the data.
    ASSERT_TRUE(WriteFile(dir / "broken.zip", std::string(3000000, 'x')));
    ScriptedAnswerer answers;
    answers.AnswerBox(1);  // "Split Process Error"
    ScriptedModalResponder responder;
    ProgressTaskRecorder tasks;
    bool stillOpen = false;
    responder.Then([&](LWindow& window) {
        window.SendCommand(kLCommandOK);
        // Taken between OK and Cancel, as Cancel closes the window in any case.
        stillOpen = !window.destroying;
        window.SendCommand(kLCommandCancel);
    });
    LSplitZipDialog dialog((dir / "broken.zip").c_str());
    EXPECT_FALSE(dialog.Run(nullptr));
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(answers.boxes().size(), 1u);
    EXPECT_EQ(answers.boxes()[0].headline, "Split Process Error");
    EXPECT_EQ(answers.boxes()[0].text, "Corrupt file.");
    EXPECT_EQ(answers.boxes()[0].alertStyle, kLAlertStyleCritical);
    // No part and no half-written target of the failed split is left in the folder.
    EXPECT_EQ(FolderEntries(dir.path()), (std::set<std::string>{"a.zip", "broken.zip", "src"}));
}

}  // namespace
}  // namespace tessary::test
