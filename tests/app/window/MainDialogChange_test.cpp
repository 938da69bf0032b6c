// Changing the open archive from the main window: adding through the panels,
// a drop and the clipboard, new folders, removing rows and folders, moving a
// folder in the tree, each on real zip, 7z and tar.gz archives checked with
// the tools themselves, each also cancelled half-way, and on an encrypted zip.
#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/dialogs/LConverterOffer.h"
#include "app/LSiblingInstall.h"
#include "app/dialogs/LZipPasswordDialog.h"
#include "app/window/MainDialog.h"
#include "app/window/MainDialogRules.h"
#include "services/LInstallServices.h"
#include "services/core/LRelatedPrograms.h"
#include "archive/LArchiveBase.h"
#include "archive/LArchiveResult.h"
#include "foundation/interaction/LInteraction.h"
#include "foundation/files/LFolders.h"
#include "foundation/codecs/LFileUrl.h"
#include "foundation/settings/Settings.h"
#include "foundation/files/LStandardFolders.h"
#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LControlLookup.h"
#include "platform/cocoa/controls/LListViewFunctions.h"
#include "platform/cocoa/controls/LNativeWindowWidget.h"
#include "platform/cocoa/controls/LTooltipFunctions.h"
#include "platform/cocoa/controls/LWindowBinding.h"
#include "platform/cocoa/desktop/LCocoaListView.h"
#include "platform/cocoa/desktop/LCocoaTooltipImpl.h"
#include "platform/cocoa/desktop/LCocoaTreeView.h"
#include "platform/cocoa/desktop/LMainMenu.h"
#include "platform/qt/LQtViews.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "tests/support/FakePasteboard.h"
#include "tests/support/ProgressTaskRecorder.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/ScriptedPanelRunner.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"
#include "tests/support/qt/DialogTestKit.h"
#include "tests/support/qt/WindowTestKit.h"
#include "ui/framework/LClipboard.h"
#include "ui/framework/LDragDrop.h"

namespace tessary::test {
namespace {

// The entries a peer tool lists, sorted, folders with a trailing '/'.
std::vector<std::string> PeerList(const std::string& archive, const std::string& password = "") {
    std::vector<std::string> names;
    // Each branch leaves one name per line in text, whatever its tool prints, so the splitting
    // below serves all three formats.
    std::string text;
    if (archive.ends_with(".zip")) {
        text = RunTool({"zipinfo", "-1", archive}).output;
    } else if (archive.ends_with(".7z")) {
        std::vector<std::string> argv = {"7zz", "l", "-slt", "-ba", archive};
        if (!password.empty()) argv.push_back("-p" + password);
        const std::string listing = RunTool(argv).output;
        std::string path;
        std::size_t at = 0;
        // The technical listing of 7zz prints one "Name = value" line per property and shows
        // folders without a trailing slash. The offsets 7 and 13 are the lengths of "Path = " and
        // "Attributes = ". An entry with "Path = docs" whose attributes begin with D becomes
        // "docs/", which is the form the zip and tar listings already have.
        while ((at = listing.find("Path = ", at)) != std::string::npos) {
            const std::size_t end = listing.find('\n', at);
            path = listing.substr(at + 7, end - at - 7);
            const std::size_t attributes = listing.find("Attributes = ", end);
            const bool folder = attributes != std::string::npos && listing.compare(attributes + 13, 1, "D") == 0;
            text += path + (folder ? "/" : "") + "\n";
            // The search goes on from the end of the path line, so the same entry is not found
            // twice.
            at = end;
        }
    } else {
        text = RunTool({"tar", "-tzf", archive}).output;
    }
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        // A last line without a newline ends where the text ends; start then lies past the size
        // and the loop stops.
        if (end == std::string::npos) end = text.size();
        std::string name = text.substr(start, end - start);
        // Drops the "./" that tar may store, so "./docs/a.txt" compares equal to "docs/a.txt". A
        // bare "./" becomes empty and is left out by the next line.
        if (name.rfind("./", 0) == 0) name.erase(0, 2);
        if (!name.empty()) names.push_back(name);
        start = end + 1;
    }
    // Sorting makes the result independent of the order inside the archive, so tests can compare
    // whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

// Compares whole names, so a folder has to be given with its slash: with "docs/" in the list,
// asking for "docs" gives false.
bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Gives each test a temporary folder with two trees: "src", from which archives are packed, and
// "extra", whose files are added later. A test usually packs an archive, opens it in a real main
// window, brings the window into the state a user would with Show and SelectRows, and then sends a
// menu command. The outcome is read back from disk with outside tools, so the window's own view is
// not the only witness.
class MainDialogChangeTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        source = dir / "src";
        MakeFolders(source + "/docs/sub");
        ASSERT_TRUE(WriteFile(source + "/docs/a.txt", std::string(3000, 'a')));
        ASSERT_TRUE(WriteFile(source + "/docs/sub/b.txt", "bee"));
        ASSERT_TRUE(WriteFile(source + "/top.txt", std::string(5000, 't')));
        ASSERT_TRUE(WriteFile(source + "/zeta.bin", std::string(2048, 'z')));
        extra = dir / "extra";
        MakeFolders(extra + "/pics/inner");
        ASSERT_TRUE(WriteFile(extra + "/one.txt", "one"));
        ASSERT_TRUE(WriteFile(extra + "/two.txt", "two"));
        ASSERT_TRUE(WriteFile(extra + "/three.txt", "three"));
        ASSERT_TRUE(WriteFile(extra + "/pics/p.txt", "p"));
        ASSERT_TRUE(WriteFile(extra + "/pics/inner/q.txt", "q"));
        // Each setting is emptied first, so values left by an earlier run do not matter. Then the
        // success message after an add and the question before a removal are switched off; with
        // them on, the tests that expect no message box at all would fail.
        for (const char* name : {"DontShowAddSuccess", "ConfirmRemove", "HideExtensions", "HiddenFiles"})
            SettingsWriteStringCurrentUser("Settings", name, "");
        SettingsWriteStringCurrentUser("Settings", "DontShowAddSuccess", "1");
        SettingsWriteStringCurrentUser("Settings", "ConfirmRemove", "0");
    }
    void TearDown() override {
        // The window goes first, while the settings and the base fixture it was started under are
        // still in place.
        window.reset();
        // The settings store outlives the test: a later test in the same
        // process must find the removal confirmation and the rest as a
        // fresh start leaves them.
        for (const char* name : {"DontShowAddSuccess", "ConfirmRemove", "HideExtensions", "HiddenFiles"})
            SettingsDeleteValue(kSettingsCurrentUser, "Settings", name);
        WindowTest::TearDown();
    }

    // Settings that matter at start-up have to be written before this call. The top-level window
    // can appear some time after SetUpMainWindow returns, hence the wait. The reference stays
    // valid until TearDown or until another call replaces the window.
    MainDialog& Start() {
        window = std::make_unique<MainDialog>();
        window->SetUpMainWindow();
        EXPECT_TRUE(WaitFor([&] { return LTopLevelOf(window.get()) != nullptr; }));
        return *window;
    }

    // Packs the three top entries of src with the tool that fits the extension; a name that is
    // neither .zip nor .7z becomes a gzip tar. The password is used for zip only. A tool that
    // fails is recorded as a test failure, but the path is returned all the same, so the caller's
    // next step will usually fail too.
    std::string MakeArchive(const std::string& name, const std::string& password = "") {
        const std::string path = dir / name;
        std::vector<std::string> argv;
        if (name.ends_with(".zip")) {
            argv = {"zip", "-qr"};
            if (!password.empty()) argv.insert(argv.end(), {"-P", password});
            argv.push_back(path);
        } else if (name.ends_with(".7z")) {
            argv = {"7zz", "a", "-bd", path};
        } else {
            argv = {"tar", "czf", path};
        }
        argv.insert(argv.end(), {"docs", "top.txt", "zeta.bin"});
        // Run inside src, so the stored names are relative, such as "docs/a.txt", and do not carry
        // the temporary folder's path.
        const ToolRun run = RunTool(argv, source);
        EXPECT_EQ(run.exitCode, 0) << run.errorOutput;
        return path;
    }

    LTreeNode* Root() { return LTreeViewGetRoot(window.get(), kMainFolderTree); }
    // Searches the direct children only and gives nullptr when no label matches. Tests look
    // folders up again after a change instead of holding on to a node, since a change can rebuild
    // the tree.
    LTreeNode* Child(LTreeNode* node, const std::string& name) {
        for (LTreeNode* child = LTreeViewGetFirstChild(window.get(), kMainFolderTree, node); child != nullptr;
             child = LTreeViewGetNextSibling(window.get(), kMainFolderTree, child)) {
            char text[kLShortStringSize] = {};
            LTreeViewGetItemText(window.get(), kMainFolderTree, child, text);
            if (name == text) return child;
        }
        return nullptr;
    }
    // Selecting the node from code is not relied on to fill the list, so FillFileList is called as
    // well. The active pane matters because Remove acts on the pane that has it: with the list
    // active the selected rows go, with the tree active the selected folder.
    void Show(LTreeNode* node) {
        LTreeViewSelectItem(window.get(), kMainFolderTree, node);
        window->FillFileList(node);
        window->activePane = kMainFileList;
    }
    // Selects the rows of the names in the list.
    void SelectRows(const std::vector<std::string>& names) {
        // Row -1 clears the selection, so afterwards just the rows named here are selected. A name
        // that has no row is passed over without an error; a test that depends on all of them has
        // to check the selected count.
        LListViewSelectRow(window.get(), kMainFileList, -1);
        for (int row = 0; row < LListViewGetCount(window.get(), kMainFileList); ++row) {
            char text[kLShortStringSize] = {};
            LListViewGetCellText(window.get(), kMainFileList, row, kColumnName, text);
            if (std::find(names.begin(), names.end(), text) != names.end())
                LListViewSetRowSelected(window.get(), kMainFileList, row, true);
        }
        window->activePane = kMainFileList;
    }

    ScopedTempDir dir;
    std::string source;
    std::string extra;
    std::unique_ptr<MainDialog> window;
};

// ---- Round trips on real archives ----

TEST_F(MainDialogChangeTest, AddNewFolderAndRemoveRoundTripOnEveryEditableFormat) {
    // One window serves all three formats, so each round also checks that opening an archive
    // replaces what the window held from the last one.
    MainDialog& main = Start();
    for (const std::string name : {"t.zip", "t.7z", "t.tar.gz"}) {
        SCOPED_TRACE(name);
        const std::string path = MakeArchive(name);
        ASSERT_TRUE(main.OpenArchive(path.c_str(), false));
        ScriptedAnswerer answerer;
        ScriptedPanelRunner panels;

        // Add Files into "docs", then Add Folder at the root.
        Show(Child(Root(), "docs"));
        // The panel's answer is queued before the command, because the command shows its panel and
        // uses the choice before it returns.
        panels.Choose({extra + "/one.txt", extra + "/two.txt"});
        main.SendCommand(3007);
        Show(Root());
        panels.Choose({extra + "/pics"});
        main.SendCommand(3006);
        // The listing comes from the file on disk, so it shows that the change was written and not
        // merely displayed. The tree is checked separately below.
        std::vector<std::string> listed = PeerList(path);
        EXPECT_TRUE(Contains(listed, "docs/one.txt") && Contains(listed, "docs/two.txt")) << ::testing::PrintToString(listed);
        EXPECT_TRUE(Contains(listed, "pics/p.txt") && Contains(listed, "pics/inner/q.txt"));
        EXPECT_NE(Child(Root(), "pics"), nullptr);

        // Two new folders in the root: the second is numbered.
        Show(Root());
        main.SendCommand(3008);
        // The root is shown again so that the second folder gets the same parent as the first; the
        // number is added only when a sibling already has the name.
        Show(Root());
        main.SendCommand(3008);
        listed = PeerList(path);
        EXPECT_TRUE(Contains(listed, "New Folder/")) << ::testing::PrintToString(listed);
        EXPECT_TRUE(Contains(listed, "New Folder (1)/")) << ::testing::PrintToString(listed);

        // Remove one row, then three.
        Show(Root());
        SelectRows({"zeta.bin"});
        main.SendCommand(3012);
        listed = PeerList(path);
        EXPECT_FALSE(Contains(listed, "zeta.bin"));
        EXPECT_TRUE(Contains(listed, "top.txt"));
        Show(Child(Root(), "docs"));
        // "sub" is a folder row. Its file "sub/b.txt" is not selected itself and has to go with
        // it.
        SelectRows({"one.txt", "two.txt", "sub"});
        main.SendCommand(3012);
        listed = PeerList(path);
        EXPECT_FALSE(Contains(listed, "docs/one.txt") || Contains(listed, "docs/two.txt") ||
                     Contains(listed, "docs/sub/b.txt"))
            << ::testing::PrintToString(listed);
        EXPECT_TRUE(Contains(listed, "docs/a.txt"));
        // The message to the right is built only when the expectation fails, so boxes()[0] is not
        // touched while the list is empty.
        EXPECT_TRUE(answerer.boxes().empty()) << answerer.boxes()[0].headline << ": " << answerer.boxes()[0].text;
        EXPECT_TRUE(panels.ScriptDone());
    }
}

TEST_F(MainDialogChangeTest, AddFilesTakesEveryFileThePanelGives) {
    MainDialog& main = Start();
    const std::string path = MakeArchive("many.zip");
    ASSERT_TRUE(main.OpenArchive(path.c_str(), false));
    std::vector<std::string> chosen;
    MakeFolders(dir / "many");
    for (int i = 0; i < 300; ++i) {
        chosen.push_back(dir / ("many/f" + std::to_string(i) + ".txt"));
        ASSERT_TRUE(WriteFile(chosen.back(), "x"));
    }
    ScriptedPanelRunner panels;
    // All 300 paths come from one panel answer, so a limit on the number of chosen files would
    // show as a shortfall in the count below.
    panels.Choose(chosen);
    main.SendCommand(3007);
    // The six are "docs/", "docs/a.txt", "docs/sub/", "docs/sub/b.txt", "top.txt" and "zeta.bin".
    EXPECT_EQ(PeerList(path).size(), 6u + 300u);  // zip -r stores the two folders too
    EXPECT_EQ(RunTool({"unzip", "-tq", path}).exitCode, 0);
}

// ---- Cancelled half-way: the archive as it was ----

// The names in a folder: a change writes its new archive beside the old one.
std::set<std::string> FolderNames(const std::filesystem::path& folder) {
    std::set<std::string> names;
    // With an error code passed in, a folder that cannot be opened gives an empty set instead of
    // an exception.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) names.insert(entry.path().filename());
    return names;
}

// A progress sink that cancels at the first poll after the condition holds
// (for example: the archive on disk has changed), or at a poll count.
class CancelWhen final : public LWaitable {
public:
    // The condition is kept and called at each poll until it first holds. Whatever it captures by
    // reference has to live as long as the sink.
    explicit CancelWhen(std::function<bool()> condition) : condition_(std::move(condition)) {}
    // fired_ is a latch. Once the condition has held it is not asked again, and the cancel stays
    // in inner_ even if the condition turns false later, for example when the archive is put back
    // as it was.
    bool IsSignalled() override {
        if (!fired_ && condition_()) {
            fired_ = true;
            inner_.Cancel();
        }
        return inner_.IsSignalled();
    }
    int WaitForStop(int timeoutMs) override {
        // Called for its side effect: the condition is tested before each wait, so work that only
        // waits and does not ask IsSignalled is cancelled too.
        IsSignalled();
        return inner_.WaitForStop(timeoutMs);
    }
    int WaitForStopOrSignal(const LSignalObject& signal, int timeoutMs) override {
        IsSignalled();
        return inner_.WaitForStopOrSignal(signal, timeoutMs);
    }
    int WaitForStopOrFds(LPollSet* set, int timeoutMs) override {
        IsSignalled();
        return inner_.WaitForStopOrFds(set, timeoutMs);
    }
    void ReportError(const char* text) override { inner_.ReportError(text); }
    void SetStatusText(const char* text, int line) override { inner_.SetStatusText(text, line); }
    void SetProgress(double fraction) override { inner_.SetProgress(fraction); }
    void SetIndeterminate() override { inner_.SetIndeterminate(); }
    void SetDeterminate() override { inner_.SetDeterminate(); }
    // Lets a test prove that the cancel took place. Without that check, a change that ended before
    // the condition held could be mistaken for a cancelled one.
    bool fired() const { return fired_; }

private:
    std::function<bool()> condition_;
    LHeadlessProgress inner_;
    bool fired_ = false;
};

// Runs the task of one title with the cancelling sink, every other task
// (the reading of the archive afterwards) with a sink of its own.
class CancelTaskRunner final : public LProgressTaskRunner {
public:
    // Installs itself on construction, and the destructor puts the previous runner back, so nested
    // runners have to end in reverse order. The sink is held by reference and is therefore
    // declared before the runner in each test.
    CancelTaskRunner(std::string title, LWaitable& sink)
        : title_(std::move(title)), sink_(sink), previous_(LSetProgressTaskRunner(this)) {}
    ~CancelTaskRunner() override { LSetProgressTaskRunner(previous_); }
    LTaskResult RunProgressTask(void*, const char* title, int, const LProgressWork& work) override {
        // The title alone decides which task gets the cancelling sink. If the title does not
        // match, the change runs to its end, which the tests notice through fired().
        if (title_ == title) return work(sink_);
        LHeadlessProgress other;
        return work(other);
    }

private:
    std::string title_;
    LWaitable& sink_;
    LProgressTaskRunner* previous_;
};

TEST_F(MainDialogChangeTest, CancelledChangesLeaveTheArchiveByteIdentical) {
    MainDialog& main = Start();
    for (const std::string name : {"c.zip", "c.7z", "c.tar.gz"}) {
        SCOPED_TRACE(name);
        const std::string path = MakeArchive(name);
        const std::string original = ReadFile(path);
        ASSERT_TRUE(main.OpenArchive(path.c_str(), false));
        // Reads the whole file again at each call, so it turns true at the first poll after the
        // archive on disk differs by even one byte.
        auto changed = [&] { return ReadFile(path) != original; };

        // An add of three files cancelled once the first is in: "Discard
        // Changes" puts the archive back.
        {
            // The archive is rewritten as files go in, so the first difference on disk means that
            // "one.txt" has arrived while the others are still to come.
            CancelWhen sink(changed);
            CancelTaskRunner tasks("Adding Files ...", sink);
            ScriptedAnswerer answerer;
            ScriptedPanelRunner panels;
            panels.Choose({extra + "/one.txt", extra + "/two.txt", extra + "/three.txt"});
            answerer.AnswerBox(1);  // Discard Changes
            main.SendCommand(3007);
            EXPECT_TRUE(sink.fired());
            ASSERT_EQ(answerer.boxes().size(), 1u);
            EXPECT_EQ(answerer.boxes()[0].headline, "Archive Canceled");
            EXPECT_EQ(answerer.boxes()[0].buttons, (std::vector<std::string>{"Discard Changes", "Keep Changes"}));
            // The comparison sits inside EXPECT_TRUE so that a failure does not print two binary
            // archives.
            EXPECT_TRUE(ReadFile(path) == original);
        }
        // "Keep Changes" keeps what was added before the cancel.
        {
            CancelWhen sink(changed);
            CancelTaskRunner tasks("Adding Files ...", sink);
            ScriptedAnswerer answerer;
            ScriptedPanelRunner panels;
            panels.Choose({extra + "/one.txt", extra + "/two.txt", extra + "/three.txt"});
            answerer.AnswerBox(2);  // Keep Changes
            main.SendCommand(3007);
            // "one.txt" was in when the cancel came and "three.txt" was not reached. Nothing is
            // said of "two.txt", because that depends on when the next poll falls.
            const std::vector<std::string> listed = PeerList(path);
            EXPECT_TRUE(Contains(listed, "one.txt")) << ::testing::PrintToString(listed);
            EXPECT_FALSE(Contains(listed, "three.txt"));
        }
        // "Keep Changes" left an altered archive behind, so the first bytes are written back. It
        // is then opened again, because the window still lists the entries of the altered file.
        ASSERT_TRUE(WriteFile(path, original));
        ASSERT_TRUE(main.OpenArchive(path.c_str(), true));

        // A removal of three rows: a whole run changes the archive; one
        // cancelled half-way, at the first poll once the new archive has
        // begun beside the old one, leaves it as it was.
        {
            // This sink does not fire. The full removal runs through the same runner and title as
            // the cancelled one below, which shows that an unchanged archive there is due to the
            // cancel.
            CancelWhen never([] { return false; });
            CancelTaskRunner tasks("Removing ...", never);
            Show(Root());
            SelectRows({"docs", "top.txt", "zeta.bin"});
            main.SendCommand(3012);
            ASSERT_TRUE(ReadFile(path) != original);
        }
        ASSERT_TRUE(WriteFile(path, original));
        ASSERT_TRUE(main.OpenArchive(path.c_str(), true));
        {
            const std::filesystem::path folder = std::filesystem::path(path).parent_path();
            // Taken right before the removal starts, so an extra name in the folder can only come
            // from the removal itself.
            const std::set<std::string> before = FolderNames(folder);
            // Watches the folder and not the archive. The new archive shows up as another file
            // while the old one is still whole, which is the moment wanted here; waiting for the
            // archive's own bytes to change would be too late.
            CancelWhen sink([&] { return FolderNames(folder) != before; });
            CancelTaskRunner tasks("Removing ...", sink);
            ScriptedAnswerer answerer;
            answerer.AnswerBox(1);
            Show(Root());
            SelectRows({"docs", "top.txt", "zeta.bin"});
            main.SendCommand(3012);
            EXPECT_TRUE(sink.fired());
            EXPECT_TRUE(ReadFile(path) == original);
            ASSERT_EQ(answerer.boxes().size(), 1u);
            EXPECT_EQ(answerer.boxes()[0].headline, "Delete Canceled");
            // The same set of names means that the half-written archive was cleared away as well.
            EXPECT_EQ(FolderNames(folder), before);
        }
        // A move cancelled once the archive has changed.
        ASSERT_TRUE(main.OpenArchive(path.c_str(), true));
        {
            CancelWhen sink(changed);
            CancelTaskRunner tasks("Moving ...", sink);
            ScriptedAnswerer answerer;
            // MoveTreeItem takes the folder to move from the tree's selection and gets only the
            // target, so the selection has to be set first.
            LTreeViewSelectItem(window.get(), kMainFolderTree, Child(Child(Root(), "docs"), "sub"));
            main.MoveTreeItem(kMainFolderTree, Root());
            EXPECT_TRUE(sink.fired());
            EXPECT_TRUE(ReadFile(path) == original);
        }
    }
}

// ---- Moving folders in the tree ----

TEST_F(MainDialogChangeTest, MovingAFolderNumbersItsNameAndRefusesItsOwnChild) {
    // "target" already holds "x" and "x (1)", so a folder "x" that arrives there has to become "x
    // (2)". Each of the three has a file of its own, which makes it possible to see that none was
    // merged into or replaced by another.
    MakeFolders(source + "/target/x/in");
    MakeFolders(source + "/target/x (1)");
    ASSERT_TRUE(WriteFile(source + "/target/x/in/old.txt", "o"));
    ASSERT_TRUE(WriteFile(source + "/target/x (1)/one.txt", "1"));
    MakeFolders(source + "/mover/x/deep");
    ASSERT_TRUE(WriteFile(source + "/mover/x/deep/moved.txt", "m"));
    MainDialog& main = Start();
    for (const std::string name : {"m.zip", "m.7z", "m.tar.gz"}) {
        SCOPED_TRACE(name);
        const std::string path = dir / name;
        // MakeArchive packs a fixed set of names, so the command for these two folders is put
        // together here.
        std::vector<std::string> argv = name.ends_with(".zip") ? std::vector<std::string>{"zip", "-qr", path}
                                        : name.ends_with(".7z") ? std::vector<std::string>{"7zz", "a", "-bd", path}
                                                                : std::vector<std::string>{"tar", "czf", path};
        argv.insert(argv.end(), {"target", "mover"});
        ASSERT_EQ(RunTool(argv, source).exitCode, 0);
        ASSERT_TRUE(main.OpenArchive(path.c_str(), false));
        ScriptedAnswerer answerer;

        // Into its own child: refused, nothing changed.
        const std::string before = ReadFile(path);
        LTreeNode* mover = Child(Root(), "mover");
        LTreeViewSelectItem(window.get(), kMainFolderTree, mover);
        answerer.AnswerBox(1);
        // "deep" lies two levels below "mover", so the refusal has to look at the whole line of
        // ancestors and not just at the direct parent.
        main.MoveTreeItem(kMainFolderTree, Child(Child(mover, "x"), "deep"));
        ASSERT_EQ(answerer.boxes().size(), 1u);
        EXPECT_EQ(answerer.boxes()[0].headline, "Illegal Operation");
        EXPECT_EQ(answerer.boxes()[0].text, "This operation is not allowed.  Parent folders cannot be moved to their children.");
        EXPECT_TRUE(ReadFile(path) == before);

        // Onto its own parent: nothing moves.
        LTreeViewSelectItem(window.get(), kMainFolderTree, Child(Root(), "mover"));
        // "mover" already lies in the root. The archive keeps its bytes and no box is shown.
        main.MoveTreeItem(kMainFolderTree, Root());
        EXPECT_TRUE(ReadFile(path) == before);

        // "mover/x" onto "target", which holds "x" and "x (1)": "x (2)".
        LTreeViewSelectItem(window.get(), kMainFolderTree, Child(Child(Root(), "mover"), "x"));
        main.MoveTreeItem(kMainFolderTree, Child(Root(), "target"));
        const std::vector<std::string> listed = PeerList(path);
        EXPECT_TRUE(Contains(listed, "target/x (2)/deep/moved.txt")) << ::testing::PrintToString(listed);
        EXPECT_TRUE(Contains(listed, "target/x/in/old.txt"));
        EXPECT_TRUE(Contains(listed, "target/x (1)/one.txt"));
        EXPECT_FALSE(Contains(listed, "mover/x/deep/moved.txt"));
        // The one box is still the refusal from the first move: neither the move onto its own
        // parent nor the numbered one asked or reported anything.
        EXPECT_EQ(answerer.boxes().size(), 1u);
        // The window shows the target, holding the moved folder.
        EXPECT_NE(Child(Child(Root(), "target"), "x (2)"), nullptr);
    }
}

TEST_F(MainDialogChangeTest, AMovedFolderMustFitThePathLimitsWithEverythingBelowIt) {
    // Paths inside an archive take the system's limits: 4,095 bytes less
    // room for a folder's '/', names of 255 bytes.
    const std::string longFile(150, 'f');
    const std::string longFolder(200, 'l');
    // Each round adds a slash and 200 bytes. After 19 rounds the length is 200 + 19 * 201 = 4019,
    // and the loop stops; the chain is then 20 folders deep.
    std::string farChain = longFolder;  // "far/" and this make a path of over 3,900 bytes
    while (farChain.size() < 3940) farChain += "/" + longFolder;
    MakeFolders(source + "/deep");
    MakeFolders(source + "/nest/" + std::string(100, 'n'));
    MakeFolders(source + "/far/" + farChain);
    ASSERT_TRUE(WriteFile(source + "/deep/" + longFile, "f"));
    ASSERT_TRUE(WriteFile(source + "/nest/" + std::string(100, 'n') + "/n.txt", "n"));
    ASSERT_TRUE(WriteFile(source + "/far/" + farChain + "/x.txt", "x"));
    const std::string path = dir / "p.zip";
    ASSERT_EQ(RunTool({"zip", "-qr", path, "deep", "nest", "far"}, source).exitCode, 0);
    MainDialog& main = Start();
    ASSERT_TRUE(main.OpenArchive(path.c_str(), false));

    // The totals show which part breaks the limit. 3950 + "/deep" is 3955 and fits, but "/" and
    // the 150-byte file name bring it to 4106. 4000 + "/nest" is 4005 and fits, but the 100-byte
    // folder below ends at 4106. 4090 + "/nest" is 4095, which leaves no room for the folder's own
    // slash.
    const struct {
        const char* folder;
        std::string into;
        std::string name;
        bool fits;
    } cases[] = {
        {"deep", "", "d", true},
        {"deep", "far", "deep", true},
        {"deep", std::string(3950, 'a'), "deep", false},  // its file too long
        {"nest", std::string(4000, 'b'), "nest", false},  // the folder below it too long
        {"nest", std::string(4090, 'c'), "nest", false},  // the folder itself too long
        {"deep", "", std::string(255, 'd'), true},   // the longest name
        {"deep", "", std::string(256, 'd'), false},  // a name longer than any may be
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " into " + c.into.substr(0, 8));
        // Only the check is called and nothing moves, so all cases can share one open archive. The
        // target path is plain text and need not exist in the archive.
        EXPECT_EQ(main.ValidateMovePaths(Child(Root(), c.folder), c.into.c_str(), c.name.c_str()), c.fits);
    }

    // A drag that would make a path too long says so and moves nothing.
    const std::string before = ReadFile(path);
    ScriptedAnswerer answerer;
    answerer.AnswerBox(1);
    LTreeViewSelectItem(window.get(), kMainFolderTree, Child(Root(), "deep"));
    LTreeNode* farthest = Child(Root(), "far");
    // Goes down one folder per step: at advances by 201, the name and its slash, which makes 20
    // steps for the 4019 bytes. A missing level gives null and ends the walk, and the assertion
    // below reports it.
    for (std::size_t at = 0; farthest != nullptr && at < farChain.size(); at += longFolder.size() + 1)
        farthest = Child(farthest, longFolder.c_str());
    ASSERT_NE(farthest, nullptr);
    // The target is 4 + 4019 = 4023 bytes long with its leading "far/". Adding "/deep/" and the
    // 150-byte file name gives 4179, past the limit.
    main.MoveTreeItem(kMainFolderTree, farthest);
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].headline, "Path Too Long");
    EXPECT_EQ(answerer.boxes()[0].text, "The folder cannot be moved because the path will be too long.");
    EXPECT_TRUE(ReadFile(path) == before);
    EXPECT_NE(Child(Root(), "deep"), nullptr);

    // A rename is checked the same way, and its label put back.
    answerer.AnswerBox(1);
    // 256 bytes is one more than a name may have. The false return is the refusal, after which the
    // tree shows the old label.
    EXPECT_FALSE(main.OnTreeLabelEdited(Child(Root(), "deep"), std::string(256, 'r').c_str()));
    // The answerer keeps each box it was shown, so this one is second and the failed drag's box
    // stays at index 0.
    ASSERT_EQ(answerer.boxes().size(), 2u);
    EXPECT_EQ(answerer.boxes()[1].headline, "Path Too Long");
    EXPECT_TRUE(ReadFile(path) == before);
    EXPECT_NE(Child(Root(), "deep"), nullptr);
}

// A row of the tree dragged onto another row, as Qt delivers the drag to the
// tree's rows area: enter, move and drop at the target row's middle.
bool DropTreeRow(LCocoaTreeViewImpl* tree, const QMimeData& data, LTreeNode* target) {
    // The row's own rectangle gives the drop point, so the target has to be laid out and its
    // parents expanded for the point to fall on it.
    const QPoint at = tree->visualRect(tree->IndexOfNode(target)).center();
    QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &enter);
    // Qt sends neither move nor drop to a widget that did not accept the enter, so the drag ends
    // here in the same way.
    if (!enter.isAccepted()) return false;
    QDragMoveEvent move(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &move);
    QDropEvent drop(QPointF(at), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &drop);
    // Says only that the tree took the drop. The move may run after the event has returned, so
    // callers wait for its outcome.
    return drop.isAccepted();
}

TEST_F(MainDialogChangeTest, AFolderDraggedInTheTreeOntoAnotherMovesThere) {
    MakeFolders(source + "/target/x");
    ASSERT_TRUE(WriteFile(source + "/target/x/old.txt", "o"));
    MakeFolders(source + "/mover/x/deep");
    ASSERT_TRUE(WriteFile(source + "/mover/x/deep/moved.txt", "m"));
    MainDialog& main = Start();
    // Looked up once and used for both archives; the drag events have to go to the real Qt widget
    // behind the control.
    auto* tree = dynamic_cast<LCocoaTreeViewImpl*>(LQtWidget(LFindControlView(main.view, kMainFolderTree)));
    ASSERT_NE(tree, nullptr);
    for (const std::string name : {"d.zip", "d.7z"}) {
        SCOPED_TRACE(name);
        const std::string path = dir / name;
        std::vector<std::string> argv = name.ends_with(".zip") ? std::vector<std::string>{"zip", "-qr", path}
                                                               : std::vector<std::string>{"7zz", "a", "-bd", path};
        argv.insert(argv.end(), {"target", "mover"});
        ASSERT_EQ(RunTool(argv, source).exitCode, 0);
        ASSERT_TRUE(main.OpenArchive(path.c_str(), false));
        ScriptedAnswerer answerer;

        // "mover/x" dragged onto "target", which holds an "x": "x (1)".
        LTreeNode* dragged = Child(Child(Root(), "mover"), "x");
        LTreeViewSelectItem(window.get(), kMainFolderTree, dragged);
        // The row is selected first, since the data describes the row being dragged. The caller
        // owns the data, and the events only borrow it, so it has to outlive both drops below.
        std::unique_ptr<QMimeData> data(tree->MimeDataOfDraggedRow());
        ASSERT_TRUE(DropTreeRow(tree, *data, Child(Root(), "target")));
        ASSERT_TRUE(WaitFor([&] { return Contains(PeerList(path), "target/x (1)/deep/moved.txt"); }))
            << ::testing::PrintToString(PeerList(path));
        const std::vector<std::string> listed = PeerList(path);
        EXPECT_TRUE(Contains(listed, "target/x/old.txt"));
        EXPECT_FALSE(Contains(listed, "mover/x/deep/moved.txt"));
        EXPECT_NE(Child(Child(Root(), "target"), "x (1)"), nullptr);
        EXPECT_TRUE(answerer.boxes().empty());

        // A folder dropped onto its own child is refused as the menu's move is.
        LTreeNode* target = Child(Root(), "target");
        LTreeViewSelectItem(window.get(), kMainFolderTree, target);
        const std::string before = ReadFile(path);
        answerer.AnswerBox(1);
        // The data from the first drag is used again, although "target" is now the selected row.
        // What is to be moved is the selected folder, here onto its own child.
        ASSERT_TRUE(DropTreeRow(tree, *data, Child(target, "x")));
        ASSERT_TRUE(WaitFor([&] { return answerer.boxes().size() == 1; }));
        EXPECT_EQ(answerer.boxes()[0].headline, "Illegal Operation");
        EXPECT_TRUE(ReadFile(path) == before);
    }

    // A row of another tree is not taken for one of this tree's; files from
    // another program go on to the window beneath the tree.
    QMimeData foreign;
    // The format is the tree's own but the content was not written by this tree, so matching the
    // type alone is not enough to be accepted.
    foreign.setData(QString::fromLatin1(kLTreeViewRowModelType), QByteArray("1:feed"));
    EXPECT_FALSE(tree->IsOwnDraggedRow(&foreign));
    const QPoint at = tree->visualRect(tree->IndexOfNode(Root())).center();
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QString::fromStdString(extra + "/one.txt"))});
    // Holds only file addresses and no row data, so the tree has no row of its own to move.
    QDragEnterEvent fromFiles(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &fromFiles);
    EXPECT_TRUE(fromFiles.isAccepted()) << "the window takes files dropped over the tree";
}

// ---- New Folder where the engine can make one ----

TEST_F(MainDialogChangeTest, NewFolderIsOfferedForEveryArchiveThatCanTakeOne) {
    struct Case {
        std::string name;
        std::vector<std::string> make;  // the tool's command
        std::vector<std::string> list;  // the peer's listing command
        bool offered;
    };
    const std::string at = dir.path();
    const std::vector<Case> cases = {
        {"n.zip", {"zip", "-qr", at + "/n.zip", "docs", "top.txt"}, {"zipinfo", "-1", at + "/n.zip"}, true},
        {"n.7z", {"7zz", "a", "-bd", at + "/n.7z", "docs", "top.txt"}, {"7zz", "l", "-ba", "-slt", at + "/n.7z"}, true},
        {"n.tar", {"tar", "cf", at + "/n.tar", "docs", "top.txt"}, {"tar", "-tf", at + "/n.tar"}, true},
        {"n.tar.gz", {"tar", "czf", at + "/n.tar.gz", "docs", "top.txt"}, {"tar", "-tzf", at + "/n.tar.gz"}, true},
        {"n.arj", {"arj", "a", "-y", at + "/n.arj", "docs/a.txt", "top.txt"}, {}, false},
        {"n.tar.bz2", {"tar", "cjf", at + "/n.tar.bz2", "docs", "top.txt"}, {}, false},
    };
    // The same window opens all six in turn, so the state of New Folder has to follow each
    // archive. The two that cannot take a folder come last, after four that enabled the item, and
    // a state left over from before would show.
    MainDialog& main = Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(RunTool(c.make, source).exitCode, 0);
        ASSERT_TRUE(main.OpenArchive((dir / c.name).c_str(), false));
        ScriptedAnswerer answerer;
        EXPECT_EQ(LMainMenuIsItemEnabled(3008), c.offered);
        // For the other formats the disabled item is the whole test, and their empty listing
        // commands are not run.
        if (!c.offered) continue;
        Show(Child(Root(), "docs"));
        main.SendCommand(3008);
        const std::string listed = RunTool(c.list).output;
        // Searched as text, because the tools print folders differently: zip and tar end them with
        // a slash, while 7zz writes a line such as "Path = docs/New Folder".
        EXPECT_NE(listed.find("docs/New Folder"), std::string::npos) << listed;
        EXPECT_NE(listed.find("docs/a.txt"), std::string::npos) << listed;
        EXPECT_NE(Child(Child(Root(), "docs"), "New Folder"), nullptr);
        EXPECT_TRUE(answerer.boxes().empty()) << answerer.boxes()[0].headline << ": " << answerer.boxes()[0].text;
    }
}

// ---- Remove follows the row the user picks ----

TEST_F(MainDialogChangeTest, PickingARowEnablesRemoveAndTheTreeRootDisablesIt) {
    MainDialog& main = Start();
    ASSERT_TRUE(main.OpenArchive(MakeArchive("r.zip").c_str(), false));
    LTreeViewSelectItem(window.get(), kMainFolderTree, Root());
    // Sent by hand so that the menu is brought up to date at once. The selection also does this by
    // itself, but later, as the wait further down shows.
    main.SendCommand(kMainTreeSelection);
    EXPECT_FALSE(LMainMenuIsItemEnabled(3012)) << "the root cannot be removed";
    {
        // Reached all the same (its key with a row of the list selected):
        // refused, and the archive stays as it was.
        ScriptedAnswerer refusal;
        refusal.AnswerBox(1);
        const std::string before = ReadFile(dir / "r.zip");
        LListViewSelectRow(window.get(), kMainFileList, 1);
        // The list has a selected row, but the active pane is the tree and its selection is the
        // root, so the command is aimed at the root.
        window->activePane = kMainFolderTree;
        main.SendCommand(3012);
        ASSERT_EQ(refusal.boxes().size(), 1u);
        EXPECT_EQ(refusal.boxes()[0].headline, "Cannot Remove");
        EXPECT_TRUE(ReadFile(dir / "r.zip") == before);
    }
    // A row picked in the list: the click's command alone brings Remove on.
    LListViewSelectRow(window.get(), kMainFileList, 1);
    main.SendCommand(kMainListActivate);
    EXPECT_TRUE(LMainMenuIsItemEnabled(3012));
    // A folder picked in the tree.
    LTreeViewSelectItem(window.get(), kMainFolderTree, Child(Root(), "docs"));
    // No command is sent this time: the selection alone has to enable Remove, once its
    // notification has been handled.
    EXPECT_TRUE(WaitFor([] { return LMainMenuIsItemEnabled(3012); }));

    // A file just added at the root, picked and removed again.
    ScriptedAnswerer answerer;
    ScriptedPanelRunner panels;
    // "docs" is still selected from the step before. Going back to the root decides where the new
    // file will be stored.
    LTreeViewSelectItem(window.get(), kMainFolderTree, Root());
    main.SendCommand(kMainTreeSelection);
    panels.Choose({extra + "/one.txt"});
    main.SendCommand(3007);
    ASSERT_TRUE(Contains(PeerList(dir / "r.zip"), "one.txt"));
    SelectRows({"one.txt"});
    main.SendCommand(kMainListActivate);
    ASSERT_TRUE(LMainMenuIsItemEnabled(3012));
    main.SendCommand(3012);
    EXPECT_TRUE(answerer.boxes().empty()) << answerer.boxes()[0].headline << ": " << answerer.boxes()[0].text;
    // The complete list is compared, so it would also show a file lost or added by accident. It is
    // what the archive held before "one.txt" came in.
    EXPECT_EQ(PeerList(dir / "r.zip"), (std::vector<std::string>{"docs/", "docs/a.txt", "docs/sub/", "docs/sub/b.txt",
                                                                "top.txt", "zeta.bin"}));
}

// ---- Encrypted zip: new entries encrypted, nothing decrypted on disk ----

TEST_F(MainDialogChangeTest, AnEncryptedZipStaysEncryptedThroughEveryChange) {
    MainDialog& main = Start();
    const std::string path = MakeArchive("locked.zip", "secret");
    ScriptedAnswerer answerer;
    ScriptedModalResponder responder;
    // Queued before the archive is opened, because the password dialog is modal and has to be
    // answered within OpenArchive. One answer is queued for the whole test; the later changes are
    // expected to go on with the password already given.
    responder.Then([](LWindow& dialog) {
        dialog.SetControlText(LZipPasswordDialog::kPasswordId, "secret");
        dialog.SendCommand(kLCommandOK);
    });
    ASSERT_TRUE(main.OpenArchive(path.c_str(), false));
    // The file entries that zipinfo reports as not encrypted.
    auto unencryptedFiles = [&] {
        const std::string verbose = RunTool({"zipinfo", "-v", path}).output;
        std::vector<std::string> plain;
        std::size_t at = 0;
        while ((at = verbose.find("Central directory entry #", at)) != std::string::npos) {
            const std::size_t next = verbose.find("Central directory entry #", at + 1);
            // A block reaches up to the next entry's heading; the last one reaches to the end of
            // the text.
            const std::string block = verbose.substr(at, next == std::string::npos ? std::string::npos : next - at);
            // The name stands on an indented line after the block's first blank line, and 4 is the
            // length of the line breaks and the two spaces before it.
            const std::size_t nameStart = block.find("\n\n  ") + 4;
            const std::string entry = block.substr(nameStart, block.find('\n', nameStart) - nameStart);
            const std::size_t sizeAt = block.find("uncompressed size:");
            // 18 is the length of "uncompressed size:"; the padding after it is skipped. Entries
            // of 0 bytes are taken for folders, which have no content to encrypt. The files used
            // in this test all have content, so none of them is passed over.
            const bool empty = sizeAt != std::string::npos &&
                               block.compare(block.find_first_not_of(' ', sizeAt + 18), 7, "0 bytes") == 0;
            const bool folder = empty;
            const std::size_t status = block.find("file security status:");
            const std::size_t word = status == std::string::npos ? status : block.find_first_not_of(' ', status + 21);
            // 21 is the length of "file security status:", and word is where its value begins.
            // "not encrypted" starts with "not", so that entry is reported. An entry without the
            // status line is reported as well, so an unknown state counts as a failure.
            if (!folder && (word == std::string::npos || block.compare(word, 9, "encrypted") != 0)) plain.push_back(entry);
            // Behind the last entry the position moves to the end of the text, where the next
            // search finds nothing.
            at = next == std::string::npos ? verbose.size() : next;
        }
        return plain;
    };
    // Checked before any change, so a later failure is due to the change and not to how the
    // archive was made.
    ASSERT_TRUE(unencryptedFiles().empty());

    ScriptedPanelRunner panels;
    panels.Choose({extra + "/one.txt"});
    main.SendCommand(3007);
    EXPECT_TRUE(Contains(PeerList(path), "one.txt"));
    EXPECT_TRUE(unencryptedFiles().empty()) << ::testing::PrintToString(unencryptedFiles()) << RunTool({"zipinfo", "-v", path}).output;
    // Testing makes unzip decrypt and check each entry, so this covers the old entries and the new
    // one. The same test with an empty password has to fail, which shows that the marks in the
    // listing are backed by real encryption.
    EXPECT_EQ(RunTool({"unzip", "-tq", "-P", "secret", path}).exitCode, 0);
    EXPECT_NE(RunTool({"unzip", "-tq", "-P", "", path}).exitCode, 0);
    // With -p the content goes to standard output, with no messages and no file written.
    const ToolRun content = RunTool({"unzip", "-p", "-P", "secret", path, "one.txt"});
    EXPECT_EQ(content.output, "one");

    Show(Root());
    SelectRows({"zeta.bin"});
    main.SendCommand(3012);
    EXPECT_FALSE(Contains(PeerList(path), "zeta.bin"));
    EXPECT_TRUE(unencryptedFiles().empty());
    EXPECT_EQ(RunTool({"unzip", "-tq", "-P", "secret", path}).exitCode, 0);

    // The move gives the entry a new name, and its content must still be encrypted under it.
    LTreeViewSelectItem(window.get(), kMainFolderTree, Child(Child(Root(), "docs"), "sub"));
    main.MoveTreeItem(kMainFolderTree, Root());
    EXPECT_TRUE(Contains(PeerList(path), "sub/b.txt"));
    EXPECT_TRUE(unencryptedFiles().empty());
    EXPECT_EQ(RunTool({"unzip", "-tq", "-P", "secret", path}).exitCode, 0);
    EXPECT_NE(RunTool({"unzip", "-tq", "-P", "", path}).exitCode, 0);
    EXPECT_TRUE(answerer.boxes().empty());
}

// ---- Stored names that differ from the shown ones ----

TEST_F(MainDialogChangeTest, RemovalTakesExactlyTheChosenEntriesWhateverTheirStoredNames) {
    MainDialog& main = Start();
    // "./a.txt" from `tar cf x.tar .`, and "/abs.txt" written by Python.
    const std::string dotted = dir / "dotted.tar";
    // Packing "." stores each name with a leading "./", while the window shows "top.txt" without
    // it.
    ASSERT_EQ(RunTool({"tar", "cf", dotted, "."}, source).exitCode, 0);
    const std::string absolute = dir / "absolute.tar";
    // GNU tar strips a leading slash by default, so Python writes these entries and keeps the
    // names as given. "abs.txt.bak" begins with the name of the entry to remove, so a comparison
    // by prefix would take it too.
    ASSERT_EQ(RunTool({"python3", "-c",
                       "import tarfile,io,sys\n"
                       "t=tarfile.open(sys.argv[1],'w')\n"
                       "for n in ['/abs.txt','abs.txt.bak','./rel.txt','keep.txt']:\n"
                       "  d=n.encode(); i=tarfile.TarInfo(n); i.size=len(d); t.addfile(i,io.BytesIO(d))\n"
                       "t.close()\n",
                       absolute})
                  .exitCode,
              0);
    // remove holds names as the list shows them; gone and kept hold names as the archive stores
    // them.
    struct Case {
        std::string archive;
        std::vector<std::string> remove;
        std::vector<std::string> gone;
        std::vector<std::string> kept;
    };
    const std::vector<Case> cases = {
        {dotted, {"top.txt"}, {"./top.txt"}, {"./zeta.bin", "./docs/a.txt"}},
        {absolute, {"abs.txt", "rel.txt"}, {"/abs.txt", "./rel.txt"}, {"abs.txt.bak", "keep.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        ASSERT_TRUE(main.OpenArchive(c.archive.c_str(), false));
        ScriptedAnswerer answerer;
        // No box is expected. The answer is there so that an unexpected one can close, after which
        // the check on boxes() reports it.
        answerer.AnswerBox(1);
        Show(Root());
        SelectRows(c.remove);
        // SelectRows passes over names it cannot find, so the count proves that each chosen entry
        // has a row under its shown name.
        ASSERT_EQ(LListViewGetSelectedCount(window.get(), kMainFileList), static_cast<int>(c.remove.size()));
        main.SendCommand(3012);
        // PeerList does not fit here: it drops the "./" that matters in this test, and it reads
        // tar archives as gzip, while these are plain.
        const std::string listing = RunTool({"tar", "-tf", c.archive}).output;
        std::vector<std::string> names;
        for (std::size_t start = 0, end; (end = listing.find('\n', start)) != std::string::npos; start = end + 1)
            names.push_back(listing.substr(start, end - start));
        for (const std::string& kept : c.kept) EXPECT_TRUE(Contains(names, kept)) << kept << " " << listing;
        // Exactly those went, with no word of failure.
        EXPECT_TRUE(answerer.boxes().empty()) << (answerer.boxes().empty() ? "" : answerer.boxes()[0].text);
        for (const std::string& gone : c.gone) EXPECT_FALSE(Contains(names, gone)) << gone;
    }
}

// ---- Free space before an add ----

TEST_F(MainDialogChangeTest, AnAddLargerThanTheVolumeOffersToFreeSpaceAndChangesNothing) {
    MainDialog& main = Start();
    const std::string path = MakeArchive("s.zip");
    const std::string original = ReadFile(path);
    ASSERT_TRUE(main.OpenArchive(path.c_str(), false));
    // 8 TiB that take no blocks.
    const std::string huge = extra + "/huge.bin";
    ASSERT_TRUE(WriteFile(huge, ""));
    // The LL suffix makes the shift 64 bits wide; 8 * 2^40 would not fit in an int. Extending an
    // empty file leaves a hole, so the size is there without the space being used.
    ASSERT_EQ(truncate(huge.c_str(), 8LL << 40), 0);
    // Answer 1 deletes temporary files and tries again, answer 2 declines. Neither can make room
    // for 8 TiB, so both end in the second box.
    for (const int answer : {1, 2}) {
        SCOPED_TRACE(answer);
        ScriptedAnswerer answerer;
        ScriptedPanelRunner panels;
        // Declared after the archive was opened, so the titles belong to this add alone.
        ProgressTaskRecorder tasks;
        panels.Choose({huge});
        answerer.AnswerBox(answer);
        answerer.AnswerBox(1);
        main.SendCommand(3007);
        ASSERT_EQ(answerer.boxes().size(), 2u);
        EXPECT_EQ(answerer.boxes()[0].headline, "Disk Space Not Enough");
        EXPECT_EQ(answerer.boxes()[0].text,
                  "C:\\ drive is full. Would you like to free up some space by deleting temporary files and try again?");
        EXPECT_EQ(answerer.boxes()[0].buttons, (std::vector<std::string>{"Delete temporary files and try again", "No"}));
        EXPECT_EQ(answerer.boxes()[1].headline, "No Space");
        EXPECT_TRUE(Contains(tasks.titles, "Calculating"));
        EXPECT_EQ(Contains(tasks.titles, "Deleting Temporary Files"), answer == 1);
        // The space is checked before the add begins, so the task that would write to the archive
        // must not have been started.
        EXPECT_FALSE(Contains(tasks.titles, "Adding Files ..."));
        EXPECT_TRUE(ReadFile(path) == original);
    }
}

// ---- Renaming a folder in the tree ----

// What the peer tool says about the archive's health.
int PeerTest(const std::string& archive) {
    // Exit code 0 stands for a sound archive with each of the tools.
    if (archive.ends_with(".zip")) return RunTool({"unzip", "-tq", archive}).exitCode;
    if (archive.ends_with(".7z")) return RunTool({"7zz", "t", "-bd", archive}).exitCode;
    // tar has no test command for this; listing has to unpack the whole gzip stream, so damage
    // there shows in the exit code.
    return RunTool({"tar", "-tzf", archive}).exitCode;
}

TEST_F(MainDialogChangeTest, RenamingAFolderRewritesEverythingBelowItOrNothing) {
    // No start screen: its timer selects the root of a first window.
    SettingsWriteStringCurrentUser("Settings", "ShowLaunchWizard", "0");
    MainDialog& main = Start();
    for (const std::string name : {"r.zip", "r.7z", "r.tar.gz"}) {
        SCOPED_TRACE(name);
        const std::string path = MakeArchive(name);
        const std::string original = ReadFile(path);
        ASSERT_TRUE(main.OpenArchive(path.c_str(), false));

        // Typed in the tree: the rename runs once the edit has ended.
        {
            ScriptedAnswerer answerer;
            ProgressTaskRecorder tasks;
            LTreeViewSelectItem(window.get(), kMainFolderTree, Child(Root(), "docs"));
            main.BeginRenameTreeItem();
            QLineEdit* field = nullptr;
            // The edit field opens some time after the call. It is the widget that has the focus
            // then, and the condition stores it in field while testing for it.
            ASSERT_TRUE(WaitFor([&] { return (field = qobject_cast<QLineEdit*>(QApplication::focusWidget())) != nullptr; }));
            // With the old label selected, typing replaces it; otherwise the new text could be put
            // into or behind "docs".
            field->selectAll();
            QTest::keyClicks(field, "papers");
            QTest::keyClick(field, Qt::Key_Return);
            ASSERT_TRUE(WaitFor([&] { return Child(Root(), "papers") != nullptr; }));
            EXPECT_TRUE(answerer.boxes().empty());
            EXPECT_TRUE(Contains(tasks.titles, "Rebuilding ...")) << ::testing::PrintToString(tasks.titles);
        }
        std::vector<std::string> listed = PeerList(path);
        EXPECT_TRUE(Contains(listed, "papers/a.txt")) << ::testing::PrintToString(listed);
        EXPECT_TRUE(Contains(listed, "papers/sub/b.txt"));
        EXPECT_TRUE(Contains(listed, "top.txt"));
        // Searching backwards from position 0 can match only at the start, so this fails for any
        // entry still stored under the old name.
        for (const std::string& entry : listed) EXPECT_NE(entry.rfind("docs", 0), 0u) << entry;
        EXPECT_EQ(PeerTest(path), 0);
        // The renamed folder is shown, its contents in the list.
        LTreeNode* papers = Child(Root(), "papers");
        ASSERT_NE(papers, nullptr);
        // The rewritten archive is read in again, so the selection is compared with the node as it
        // is found now.
        EXPECT_EQ(LTreeViewGetSelection(window.get(), kMainFolderTree), papers);
        EXPECT_EQ(Child(Root(), "docs"), nullptr);
        EXPECT_NE(Child(papers, "sub"), nullptr);
        char first[kLShortStringSize] = {};
        LListViewGetCellText(window.get(), kMainFileList, 0, kColumnName, first);
        // "sub" in the first row shows two things: the list was filled for the renamed folder, and
        // folders come ahead of the file "a.txt".
        EXPECT_STREQ(first, "sub");

        // A deeper folder, by the synchronous path.
        ASSERT_TRUE(main.OnTreeLabelEdited(Child(papers, "sub"), "inner"));
        listed = PeerList(path);
        EXPECT_TRUE(Contains(listed, "papers/inner/b.txt")) << ::testing::PrintToString(listed);
        EXPECT_NE(Child(Child(Root(), "papers"), "inner"), nullptr);

        // Cancelled half-way, at the first poll once the new archive has begun
        // beside the old one: the archive as it was, the label put back, no
        // message.
        ASSERT_TRUE(WriteFile(path, original));
        ASSERT_TRUE(main.OpenArchive(path.c_str(), true));
        {
            const std::filesystem::path folder = std::filesystem::path(path).parent_path();
            const std::set<std::string> before = FolderNames(folder);
            CancelWhen sink([&] { return FolderNames(folder) != before; });
            CancelTaskRunner tasks("Rebuilding ...", sink);
            ScriptedAnswerer answerer;
            // No answer is queued, since a cancelled rename asks nothing, unlike a cancelled add
            // or removal. The false return makes the tree keep the old label.
            EXPECT_FALSE(main.OnTreeLabelEdited(Child(Root(), "docs"), "halfway"));
            EXPECT_TRUE(sink.fired());
            EXPECT_TRUE(answerer.boxes().empty());
            EXPECT_TRUE(ReadFile(path) == original);
            EXPECT_NE(Child(Root(), "docs"), nullptr);
            EXPECT_EQ(Child(Root(), "halfway"), nullptr);
            EXPECT_EQ(FolderNames(folder), before);
        }
        EXPECT_EQ(PeerTest(path), 0);
    }
}

// ---- Items dragged out of the window ----

TEST_F(MainDialogChangeTest, ItemsDraggedOutAreExtractedAndOfferedAsFileUrls) {
    MainDialog& main = Start();
    // The list view is the same for all archives, so it is looked up once, before the first is
    // opened.
    auto* list = LFindControl<LCocoaListViewImpl>(window.get(), kMainFileList);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->dragEnabled());
    for (const std::string name : {"d.zip", "d.7z", "d.tar.gz"}) {
        SCOPED_TRACE(name);
        const std::string path = MakeArchive(name);
        ASSERT_TRUE(main.OpenArchive(path.c_str(), false));
        ScriptedAnswerer answerer;

        // Rows picked at the root and dragged as Qt starts a drag of rows:
        // the drag carries the extracted files.
        Show(Root());
        SelectRows({"docs", "top.txt"});
        {
            // The drag is not executed. The two session calls below do what Qt would cause at its
            // start and end, so no real drag loop holds up the test. The drag owns the mime data
            // given to it.
            QDrag drag(list);
            drag.setMimeData(new QMimeData);
            list->Manager()->DraggingSessionWillBegin(list->Manager()->SelectedNodes(), &drag);
            // Read after the session has begun, because that is when the files are extracted and
            // the folder is known.
            const std::string folder = main.dragFolder.c_str();
            ASSERT_FALSE(folder.empty());
            EXPECT_EQ(drag.mimeData()->urls(), (QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(folder + "/docs")),
                                                            QUrl::fromLocalFile(QString::fromStdString(folder + "/top.txt"))}));
            // The files are checked after the session has ended, since a receiver may still be
            // reading them then. The point given lies outside the window, as for a drop somewhere
            // else.
            list->Manager()->DraggingSessionEnded(&drag, QPointF(-100, -100));
            EXPECT_EQ(RunTool({"diff", "-r", source + "/docs", folder + "/docs"}).exitCode, 0);
            EXPECT_TRUE(ReadFile(folder + "/top.txt") == ReadFile(source + "/top.txt"));
            EXPECT_FALSE(LFileExists((folder + "/zeta.bin").c_str()));
            // With two items dragged, dragPath holds the first.
            EXPECT_EQ(std::string(main.dragPath.c_str()), folder + "/docs");
        }

        // The next drag starts from an empty drag folder.
        SelectRows({"zeta.bin"});
        // Extracting and collecting are called directly here, which makes the result code visible.
        ASSERT_EQ(main.ExtractForDrag(false), LArchiveResult::Done);
        std::vector<std::string> files;
        main.PrepareDragFiles(files);
        const std::string folder = main.dragFolder.c_str();
        EXPECT_EQ(files, (std::vector<std::string>{folder + "/zeta.bin"}));
        EXPECT_TRUE(ReadFile(folder + "/zeta.bin") == ReadFile(source + "/zeta.bin"));
        // "top.txt" came from the drag before. If it were still there, old files could be offered
        // along with new ones.
        EXPECT_FALSE(LFileExists((folder + "/top.txt").c_str()));

        // Nothing picked in the list: the folder picked in the tree.
        Show(Child(Root(), "docs"));
        // Show made the list the active pane, so it is the empty selection that makes the folder
        // in the tree the one to extract.
        LListViewSelectRow(window.get(), kMainFileList, -1);
        ASSERT_EQ(main.ExtractForDrag(false), LArchiveResult::Done);
        // files still holds the path from the last call. The check for a single entry shows that
        // the list is replaced, not added to.
        main.PrepareDragFiles(files);
        EXPECT_EQ(files, (std::vector<std::string>{folder + "/docs"}));
        EXPECT_EQ(RunTool({"diff", "-r", source + "/docs", folder + "/docs"}).exitCode, 0);
        EXPECT_TRUE(answerer.boxes().empty());
    }

    // A folder with nothing in it, and an archive gone from its place: said
    // so, nothing offered.
    MakeFolders(source + "/void");
    const std::string path = dir / "e.zip";
    ASSERT_EQ(RunTool({"zip", "-qr", path, "void", "top.txt"}, source).exitCode, 0);
    ASSERT_TRUE(main.OpenArchive(path.c_str(), false));
    ScriptedAnswerer answerer;
    // One answer for each of the two failures that follow; their headlines are compared in order
    // at the end.
    answerer.AnswerBox(1);
    answerer.AnswerBox(1);
    Show(Child(Root(), "void"));
    LListViewSelectRow(window.get(), kMainFileList, -1);
    EXPECT_EQ(main.ExtractForDrag(false), LArchiveResult::Failed);
    // The window still has this archive open, so its tree and rows remain while the file behind
    // them is gone.
    ASSERT_TRUE(std::filesystem::remove(path));
    Show(Root());
    SelectRows({"top.txt"});
    EXPECT_EQ(main.ExtractForDrag(false), LArchiveResult::Failed);
    std::vector<std::string> headlines;
    for (const auto& box : answerer.boxes()) headlines.push_back(box.headline);
    ASSERT_EQ(headlines, (std::vector<std::string>{"Empty Folder", "Archive Missing"}));
    EXPECT_EQ(answerer.boxes()[0].text,
              "Folder is empty. Please make sure that the folder you are trying to copy contains at least one file");
    std::vector<std::string> files;
    main.PrepareDragFiles(files);
    EXPECT_TRUE(files.empty());
}

// ---- A drop from another program and a paste ----

TEST_F(MainDialogChangeTest, DroppedAndPastedFilesEndInTheCurrentFolder) {
    MainDialog& main = Start();
    const std::string path = MakeArchive("dropped.zip");
    ASSERT_TRUE(main.OpenArchive(path.c_str(), false));
    ScriptedAnswerer answerer;

    FakePasteboard drag;
    // Each file is an item of its own with one address, as when several files are dragged
    // together.
    for (const std::string& file : {extra + "/one.txt", extra + "/two.txt", extra + "/three.txt", extra + "/pics"})
        drag.items.push_back({{"text/uri-list", LFileUrlFromPath(file.c_str())}});
    LDragInfo info;
    info.pasteboard = &drag;
    info.drag = 7;
    info.view = main.view;
    LStringList dropped(8);
    // Turns the addresses back into paths; the count shows that all four items were taken.
    LDropCollectFiles(info, &dropped);
    ASSERT_EQ(dropped.count, 4u);
    Show(Child(Root(), "docs"));
    EXPECT_EQ(main.AddDroppedFiles(dropped), 0);
    std::vector<std::string> listed = PeerList(path);
    // "docs/pics/inner/q.txt" shows that a dropped folder is added with the folders inside it.
    for (const char* name : {"docs/one.txt", "docs/two.txt", "docs/three.txt", "docs/pics/inner/q.txt"})
        EXPECT_TRUE(Contains(listed, name)) << name << ::testing::PrintToString(listed);

    // Copied files on the clipboard, as a file manager offers them.
    FakePasteboard clipboard;
    ASSERT_TRUE(WriteFile(dir / "pasted.txt", "pasted"));
    clipboard.items.push_back({{"text/uri-list", LFileUrlFromPath((dir / "pasted.txt").c_str())}});
    // The local clipboard takes the place of the real one for just one command. It is taken out
    // again at once, so that no pointer to it stays behind.
    LPasteboard* previous = LSetClipboardPasteboard(&clipboard);
    Show(Root());
    main.SendCommand(3087);
    LSetClipboardPasteboard(previous);
    listed = PeerList(path);
    EXPECT_TRUE(Contains(listed, "pasted.txt")) << ::testing::PrintToString(listed);
    EXPECT_EQ(RunTool({"unzip", "-tq", path}).exitCode, 0);
    EXPECT_TRUE(answerer.boxes().empty());

    // One dropped archive asks first; "Open" opens it.
    const std::string other = MakeArchive("other.7z");
    // The only item dropped is itself an archive, so it could be meant either way. The drop of
    // four items before it was added without a question.
    LStringList one(2);
    one.Add(other.c_str());
    answerer.AnswerBox(1);
    main.AddDroppedFiles(one);
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].headline, "Add or Open?");
    EXPECT_EQ(answerer.boxes()[0].buttons, (std::vector<std::string>{"Open", "Add"}));
    EXPECT_STREQ(main.currentArchivePath.c_str(), other.c_str());
}

// ---- The filter, the size warning, list files ----

TEST_F(MainDialogChangeTest, TheIgnoreFilesFilter) {
    // The two settings are passed in their stored form, where an empty text has the same effect as
    // "0". hiddenTest says whether the check for hidden names applies to this call.
    struct Case {
        const char* hideExtensions;
        const char* hiddenFiles;
        const char* path;
        bool hiddenTest;
        bool included;
    };
    // With HideExtensions at "1" the extension is compared without regard to case and as a whole,
    // so "Thumbs.DB" is left out and "a.dbx" stays. With HiddenFiles at "1" a name that begins
    // with a dot is left out, but only when hiddenTest is true.
    const Case cases[] = {
        {"1", "", "/x/Thumbs.DB", true, false}, {"", "", "/x/Thumbs.DB", true, true},
        {"0", "", "/x/a.db", true, true},       {"1", "", "/x/a.dbx", true, true},
        {"", "1", "/x/.hidden", true, false},   {"", "1", "/x/.hidden", false, true},
        {"", "1", "/x/visible", true, true},    {"", "0", "/x/.hidden", true, true},
    };
    for (const Case& c : cases) {
        SettingsWriteStringCurrentUser("Settings", "HideExtensions", c.hideExtensions);
        SettingsWriteStringCurrentUser("Settings", "HiddenFiles", c.hiddenFiles);
        EXPECT_EQ(MainDialog::ShouldIncludeFile(c.path, c.hiddenTest), c.included)
            << c.path << " " << c.hideExtensions << "/" << c.hiddenFiles;
    }
}

// Every road that gathers the user's files into the archive applies the
// "Ignore Files" settings, inside folders at every depth, and a hidden
// folder goes with everything below it.
TEST_F(MainDialogChangeTest, IgnoreFilesReachEveryAddAndEveryDepth) {
    LShortString documents;
    ASSERT_TRUE(GetDocumentsFolder(documents));
    // The tree lies in the Documents folder because Quick Zip packs that folder, and the other
    // roads can use it from there as well.
    const std::string tree = std::string(documents.c_str()) + "/ftree";
    MakeFolders(tree + "/in");
    MakeFolders(tree + "/.hiddendir");
    // One file for each way to be left out: a hidden name at the top, a hidden name deeper down, a
    // visible name in a hidden folder, and a .db file with mixed case. "visible.txt" is stored
    // under every setting.
    for (const char* name : {"visible.txt", ".hidden", "in/.deephidden", ".hiddendir/inner.txt", "thumbs.DB"})
        ASSERT_TRUE(WriteFile(tree + "/" + name, name));
    SettingsWriteStringCurrentUser("Settings", "ZelvoDontPrompt", "1");
    SettingsWriteStringCurrentUser("Settings", "ZelvoCreateNew", "1");
    MainDialog& main = Start();

    enum class Road { AddFiles, AddFolder, Drop, Paste, QuickZip };
    // Written in sorted order, since the stored names are compared as a whole with the sorted
    // listing.
    const std::vector<std::string> all = {".hidden", ".hiddendir/inner.txt", "in/.deephidden", "thumbs.DB",
                                          "visible.txt"};
    const struct {
        const char* hiddenFiles;
        const char* hideExtensions;
        std::vector<std::string> stored;
    } settings[] = {
        {"0", "0", all},
        {"1", "0", {"thumbs.DB", "visible.txt"}},
        {"0", "1", {".hidden", ".hiddendir/inner.txt", "in/.deephidden", "visible.txt"}},
    };
    // Five roads with three settings each, and each of the 15 runs starts from a new archive.
    for (const Road road : {Road::AddFiles, Road::AddFolder, Road::Drop, Road::Paste, Road::QuickZip}) {
        for (const auto& setting : settings) {
            SCOPED_TRACE(std::to_string(static_cast<int>(road)) + " hidden " + setting.hiddenFiles + " db " +
                         setting.hideExtensions);
            SettingsWriteStringCurrentUser("Settings", "HiddenFiles", setting.hiddenFiles);
            SettingsWriteStringCurrentUser("Settings", "HideExtensions", setting.hideExtensions);
            // zip adds to an archive that is already there, so the entries of the last run would
            // still be in it.
            std::filesystem::remove(dir / "ignore.zip");
            const std::string path = MakeArchive("ignore.zip");
            // The entries that were there from the start, so that they can be left out of the
            // comparison.
            const std::vector<std::string> before = PeerList(path);
            ASSERT_TRUE(main.OpenArchive(path.c_str(), false));
            Show(Root());
            ScriptedAnswerer answerer;
            ScriptedPanelRunner panels;
            FakePasteboard board;
            LStringList gathered(8);
            // An added folder keeps its own name in the archive, so its files are found below
            // "ftree/". Removing this prefix makes the results of all roads comparable.
            std::string prefix = "ftree/";
            std::string archive = path;
            switch (road) {
            case Road::AddFiles:
                // Here the contents of the folder are chosen one by one, folders among them. They
                // land at the root of the archive, which is why the prefix is empty for this road.
                panels.Choose({tree + "/visible.txt", tree + "/.hidden", tree + "/thumbs.DB", tree + "/in",
                               tree + "/.hiddendir"});
                main.SendCommand(3007);
                prefix = "";
                break;
            case Road::AddFolder:
                panels.Choose({tree});
                main.SendCommand(3006);
                break;
            case Road::Drop:
                gathered.Add(tree.c_str());
                main.AddDroppedFiles(gathered);
                break;
            case Road::Paste: {
                board.items.push_back({{"text/uri-list", LFileUrlFromPath(tree.c_str())}});
                LPasteboard* previous = LSetClipboardPasteboard(&board);
                main.SendCommand(3087);
                LSetClipboardPasteboard(previous);
                break;
            }
            case Road::QuickZip:
                main.SendCommand(3015);
                // Quick Zip makes an archive of its own and opens it, so the path comes from the
                // window and not from the archive packed above.
                archive = main.currentArchivePath.c_str();
                prefix = std::string("Documents/ftree/");
                break;
            }
            std::vector<std::string> stored;
            for (const std::string& name : PeerList(archive)) {
                // Leaves out folder entries, names outside the prefix and what was there before.
                // An empty prefix matches every name. PeerList gives no empty names, so back() has
                // a character to look at.
                if (name.back() == '/' || name.compare(0, prefix.size(), prefix) != 0 || Contains(before, name)) continue;
                stored.push_back(name.substr(prefix.size()));
            }
            EXPECT_EQ(stored, setting.stored) << ::testing::PrintToString(PeerList(archive));
            EXPECT_TRUE(answerer.boxes().empty());
            if (road == Road::QuickZip) {
                // The new archive must not have packed itself.
                EXPECT_FALSE(Contains(PeerList(archive), "Documents/MyDocuments.zip"));
                // The window goes back to the other archive before the new one is deleted, so it
                // is not left with a missing file. The deletion also keeps the new archive out of
                // the next Quick Zip.
                main.OpenArchive(path.c_str(), false);
                std::filesystem::remove(archive);
            }
        }
    }
}

// A path too long for the archive's records is named, not passed over in
// silence; "Continue" adds the rest.
TEST_F(MainDialogChangeTest, AFolderAddNamesWhatIsTooLongToTake) {
    MainDialog& main = Start();
    const std::string path = MakeArchive("long.zip");
    ASSERT_TRUE(main.OpenArchive(path.c_str(), false));
    const std::string tree = dir / "deep";
    MakeFolders(tree);
    ASSERT_TRUE(WriteFile(tree + "/short.txt", "s"));
    // A file whose path is 4,095 bytes long: the system holds it, the
    // archive's records (which keep room for a folder's '/') do not.
    std::string longPath = tree;
    while (4095 - longPath.size() > 250) longPath += "/" + std::string(200, 'n');
    MakeFolders(longPath);
    // The file fills what is left: one byte for the slash, 13 for "-too-long.txt" and the rest in
    // n. If the folders take 3900 bytes, 195 remain, which gives 181 times n.
    longPath += "/" + std::string(4095 - longPath.size() - 1 - 13, 'n') + "-too-long.txt";
    // On Linux a path may have 4096 bytes with its closing zero, so this is the longest that a
    // system call takes.
    ASSERT_EQ(longPath.size(), 4095u);
    ASSERT_TRUE(WriteFile(longPath, "l"));
    Show(Root());
    ScriptedAnswerer answerer;
    answerer.AnswerBox(1);  // "Continue"
    ScriptedPanelRunner panels;
    panels.Choose({tree});
    main.SendCommand(3006);
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].headline, "Destination Path Too Long");
    // At most the first 95 bytes of the folder's path are compared, so the check does not depend
    // on how the message shows the rest of such a long path.
    EXPECT_NE(answerer.boxes()[0].text.find("Would you like to skip \"" + tree.substr(0, 95)), std::string::npos)
        << answerer.boxes()[0].text;
    const std::vector<std::string> listed = PeerList(path);
    // The short file beside it was added, so only the one entry was skipped.
    EXPECT_TRUE(Contains(listed, "deep/short.txt")) << ::testing::PrintToString(listed);
    ASSERT_EQ(panels.requests().size(), 1u);
    EXPECT_EQ(panels.requests()[0].title, "Add Folder");
    EXPECT_EQ(panels.requests()[0].prompt, "Select a folder to add to the current archive.");
}

// Runs every progress task headless, except that the add itself is
// cancelled before it starts: what matters is whether it was reached.
class StopAtTheAdd final : public LProgressTaskRunner {
public:
    StopAtTheAdd() : previous_(LSetProgressTaskRunner(this)) {}
    ~StopAtTheAdd() override { LSetProgressTaskRunner(previous_); }
    LTaskResult RunProgressTask(void*, const char* title, int, const LProgressWork& work) override {
        // Noted before the decision, so an add that is stopped still counts as reached.
        titles.emplace_back(title);
        // Cancelled without calling the work, so no test has to copy four billion bytes.
        if (titles.back() == "Adding Files ...") return LTaskResult::Cancelled;
        LHeadlessProgress progress;
        return work(progress);
    }
    std::vector<std::string> titles;

private:
    LProgressTaskRunner* previous_;
};

// The size warning counts the archive and the new files: a total of exactly
// 4,000,000,000 bytes adds without it, one byte more asks, and "Cancel"
// leaves the archive as it was. Sparse files make the sizes.
TEST_F(MainDialogChangeTest, TheSizeWarningBeginsOneBytePastFourBillion) {
    // The keyword is needed because the function and the structure share one name.
    struct statvfs volume {};
    // Two times 4,000,000,000 is 8,000,000,000; the 9,000,000,000 asked for below leaves some room
    // beyond that.
    ASSERT_EQ(statvfs(dir.path().c_str(), &volume), 0);
    // The space check wants room for the files twice (the copy made beside).
    if (static_cast<std::uint64_t>(volume.f_bavail) * volume.f_frsize < 9000000000ULL)
        GTEST_SKIP() << "the space check needs 9 GB free";
    MainDialog& main = Start();
    const std::string existing = MakeArchive("sized.zip");
    const std::uint64_t archiveSize = std::filesystem::file_size(existing);
    // For the existing archive its size is taken off, so that archive and files together meet the
    // limit. If it had 1,000 bytes, the files would have 3,999,999,000, and the total would be
    // 4,000,000,000.
    const struct {
        bool newArchive;
        std::uint64_t files;  // bytes of the two new files together
        bool warned;
    } cases[] = {
        {true, 4000000000ULL, false},
        {true, 4000000001ULL, true},
        {false, 4000000000ULL - archiveSize, false},
        {false, 4000000001ULL - archiveSize, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.files) + (c.newArchive ? " into a new archive" : " into sized.zip"));
        ScriptedAnswerer answerer;
        ScriptedPanelRunner panels;
        if (c.newArchive) {
            panels.Choose({dir / ("new" + std::to_string(c.files) + ".zip")});
            main.SendCommand(3000);  // File > New, named in its save panel
        } else {
            ASSERT_TRUE(main.OpenArchive(existing.c_str(), false));
        }
        // A new archive has no bytes to keep: it is named but not yet on disk, and the end of the
        // loop checks that this is still so.
        const std::string before = c.newArchive ? "" : ReadFile(existing);
        for (const char* name : {"big1.bin", "big2.bin"}) {
            // The character at index 3 is the digit. 4,000,000,001 is split into 2,000,000,000 and
            // 2,000,000,001, so neither file passes the limit alone and it is the sum that counts.
            const std::uint64_t size = name[3] == '1' ? c.files / 2 : c.files - c.files / 2;
            // Emptied first and then extended, so the file left by the case before does not
            // matter.
            ASSERT_TRUE(WriteFile(dir / name, ""));
            ASSERT_EQ(truncate((dir / name).c_str(), static_cast<off_t>(size)), 0);
        }
        if (c.warned) answerer.AnswerBox(2);  // "Cancel"
        panels.Choose({dir / "big1.bin", dir / "big2.bin"});
        // Installed only now, so the titles do not include tasks from creating or opening the
        // archive.
        StopAtTheAdd tasks;
        main.SendCommand(3007);
        EXPECT_EQ(answerer.boxes().size(), c.warned ? 1u : 0u);
        if (c.warned && !answerer.boxes().empty()) {
            EXPECT_EQ(answerer.boxes()[0].headline, "File Size Warning");
            EXPECT_EQ(answerer.boxes()[0].buttons, (std::vector<std::string>{"Continue", "Cancel"}));
        }
        // "Cancel" in the warning keeps the add from being started. Without a warning it is
        // reached once and then stopped by the runner.
        EXPECT_EQ(std::count(tasks.titles.begin(), tasks.titles.end(), "Adding Files ..."), c.warned ? 0 : 1)
            << ::testing::PrintToString(tasks.titles);
        if (c.newArchive) {
            EXPECT_FALSE(PathExists(main.currentArchivePath.c_str()));
        } else {
            EXPECT_EQ(ReadFile(existing), before);
        }
    }
}

TEST_F(MainDialogChangeTest, ListFilesNameTheNewArchiveAndStay) {
    SettingsWriteStringCurrentUser("Settings", "RightClickUseName", "1");
    SettingsWriteStringCurrentUser("Settings", "RightClickUsePath", "1");
    MainDialog& main = Start();
    const std::string photos = dir / "photos";
    MakeFolders(photos);
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) ASSERT_TRUE(WriteFile(photos + "/" + name, name));
    const std::string list = dir / "list.txt";
    // The list file separates the full paths with tabs.
    const std::string text = photos + "/a.txt\t" + photos + "/b.txt\t" + photos + "/c.txt";
    ASSERT_TRUE(WriteFile(list, text));
    ScriptedAnswerer answerer;
    ASSERT_TRUE(main.ZipListedFiles(list.c_str(), true));
    // The three files share a folder, so the archive takes that folder's name and is put inside
    // it. The entries are stored without the folder.
    EXPECT_EQ(PeerList(photos + "/photos.zip"), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    // The user's list file stays.
    EXPECT_EQ(ReadFile(list), text);

    // Taken: "photos (1).zip".
    ASSERT_TRUE(main.ZipListedFiles(list.c_str(), true));
    // The first archive is not overwritten. Three entries also mean that "photos.zip", now in the
    // same folder, was not packed along with the listed files.
    EXPECT_EQ(PeerList(photos + "/photos (1).zip").size(), 3u);
    EXPECT_EQ(access(list.c_str(), F_OK), 0);

    // One listed folder names the archive after itself.
    const std::string single = dir / "single.txt";
    ASSERT_TRUE(WriteFile(single, extra + "/pics"));
    ASSERT_TRUE(main.ZipListedFiles(single.c_str(), true));
    // For a folder the archive lies beside it, and the entries keep the folder's name.
    EXPECT_TRUE(Contains(PeerList(extra + "/pics.zip"), "pics/p.txt"));
}

// ---- Removing with the confirmation the settings leave on ----

// With "ConfirmRemove" never set, each removal asks: one row by its name,
// three rows by their count, a folder by its name. "Cancel" leaves the
// archive byte for byte; "Remove" takes exactly the rows.
TEST_F(MainDialogChangeTest, RemovalsAskFirstUnlessTheUserTurnedItOff) {
    // SetUp switched the question off. The value is deleted and not set to "1", so that the
    // behaviour without any stored value is what gets tested.
    SettingsDeleteValue(kSettingsCurrentUser, "Settings", "ConfirmRemove");
    MainDialog& main = Start();
    const std::string path = MakeArchive("asked.zip");
    ASSERT_TRUE(main.OpenArchive(path.c_str(), false));
    const std::string before = ReadFile(path);
    const std::string note = "  Note:  This operation cannot be undone.";
    const struct {
        std::vector<std::string> rows;  // empty: the tree's "docs" folder
        std::string question;
    } cases[] = {
        {{"top.txt"}, "Are you sure you want to remove 'top.txt' from the archive?" + note},
        {{"top.txt", "zeta.bin", "docs"}, "Are you sure you want to remove these 3 items from the archive?" + note},
        {{}, "Are you sure that you want to remove the folder 'docs' and all of it's contents from the archive?" + note},
    };
    // Each case is cancelled and checked to leave the archive as it was, so all three can use the
    // same one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question);
        ScriptedAnswerer answerer;
        answerer.AnswerBox(2);  // "Cancel"
        if (c.rows.empty()) {
            LTreeViewSelectItem(window.get(), kMainFolderTree, Child(Root(), "docs"));
            // Selecting the folder is not enough: the tree has to be the active pane for Remove to
            // take the folder and not a row of the list.
            main.activePane = kMainFolderTree;
        } else {
            Show(Root());
            SelectRows(c.rows);
        }
        main.SendCommand(3012);
        ASSERT_EQ(answerer.boxes().size(), 1u);
        EXPECT_EQ(answerer.boxes()[0].headline, "Confirm Remove");
        EXPECT_EQ(answerer.boxes()[0].text, c.question);
        EXPECT_EQ(answerer.boxes()[0].buttons, (std::vector<std::string>{"Remove", "Cancel"}));
        EXPECT_EQ(ReadFile(path), before);
    }
    ScriptedAnswerer answerer;
    answerer.AnswerBox(1);  // "Remove"
    Show(Root());
    SelectRows({"top.txt", "zeta.bin"});
    main.SendCommand(3012);
    // After "Remove" only the two selected files are gone, and the folder beside them is complete.
    EXPECT_EQ(PeerList(path), (std::vector<std::string>{"docs/", "docs/a.txt", "docs/sub/", "docs/sub/b.txt"}));
}

// ---- Handing the archive on ----

// Email and Burn with nothing loaded say why instead of doing nothing: the
// Email hint in the info bar, the Burn hint at its button.
TEST_F(MainDialogChangeTest, EmailAndBurnWithoutAnArchiveSayWhy) {
    MainDialog& main = Start();
    ScriptedAnswerer answerer;
    main.SendCommand(3019);
    EXPECT_TRUE(main.infoBar.shown);
    EXPECT_STREQ(main.infoBar.message, "Open an archive or add files to the empty archive to use the Email tool");
    main.SendCommand(3098);
    // Once the tool bar has laid out its buttons.
    ASSERT_TRUE(WaitFor([&] {
        // Gives false until the button has a place on the tool bar. The hint is shown at that
        // point, so the command is sent only afterwards.
        std::int32_t x = 0, y = 0;
        return main.toolBar != nullptr && main.toolBar->BubbleTipPoint(3039, &x, &y);
    }));
    main.SendCommand(3039);
    // Only an existing hint is asked for, so a null here means that the command showed none.
    LCocoaTooltipImpl* tip = LWindowBubbleTip(&main)->ExistingTooltip();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->IsShown());
    EXPECT_EQ(tip->Text().toStdString(), "Open an existing archive to use the Burn tool");
    EXPECT_TRUE(answerer.boxes().empty());
}

// ---- The converter offers ----

TEST_F(MainDialogChangeTest, ConverterOfferGroupsAndArguments) {
    // The extension is compared without regard to case, and one extension can belong to two
    // groups, as .mov and .raw do.
    EXPECT_TRUE(LIsSoundFile("/m/SONG.MP3"));
    EXPECT_TRUE(LIsSoundFile("/m/clip.mov") && LIsVideoFile("/m/clip.mov"));
    EXPECT_TRUE(LIsImageFile("/m/x.Raw") && LIsSoundFile("/m/x.raw"));
    // "/m/jpg" is a file called "jpg" without an extension, so it is not an image.
    EXPECT_FALSE(LIsImageFile("/m/jpg") || LIsVideoFile("/m/readme.txt"));

    for (const char* name : {"AllowPromoteForImage", "AllowPromoteForSound", "AllowPromoteForRip", "AllowPromoteForVideo"})
        SettingsWriteStringCurrentUser("Settings", name, "");
    // Has a file for each group, and "c.mov", which fits two of them.
    const std::vector<std::string> files = {"/a/p.jpg", "/a/s.mp3", "/a/v.mkv", "/a/c.mov", "/a/t.cda", "/a/d.txt"};
    LConverterGroups groups = LSortForConverterOffers(files);
    EXPECT_EQ(groups.images, (std::vector<std::string>{"/a/p.jpg"}));
    EXPECT_EQ(groups.sounds, (std::vector<std::string>{"/a/s.mp3"}));
    EXPECT_EQ(groups.videos, (std::vector<std::string>{"/a/v.mkv", "/a/c.mov"}));  // video before sound
    EXPECT_EQ(groups.discTracks, (std::vector<std::string>{"/a/t.cda"}));
    EXPECT_EQ(groups.others, (std::vector<std::string>{"/a/d.txt"}));
    // With the video offer off, "c.mov" falls to the sounds because its extension is a sound's
    // too, while "v.mkv" fits no other group and joins the rest.
    SettingsWriteStringCurrentUser("Settings", "AllowPromoteForVideo", "0");
    groups = LSortForConverterOffers(files);
    EXPECT_EQ(groups.sounds, (std::vector<std::string>{"/a/s.mp3", "/a/c.mov"}));
    EXPECT_EQ(groups.others, (std::vector<std::string>{"/a/v.mkv", "/a/d.txt"}));
    // The video offer is off already, so this switches off the last three. All files then come
    // back as the rest, in the order they were given.
    for (const char* name : {"AllowPromoteForImage", "AllowPromoteForSound", "AllowPromoteForRip"})
        SettingsWriteStringCurrentUser("Settings", name, "0");
    groups = LSortForConverterOffers(files);
    EXPECT_FALSE(groups.anyAllowed);
    EXPECT_EQ(groups.others, files);

    // Each path is put in quotes of its own, so a path with spaces stays one argument. The first
    // parameter becomes the label.
    EXPECT_EQ(LBurnerArguments("t.zip", {"/a/t.z01", "/a/t.z02", "/a/t.zip"}),
              "-type data -label \"t.zip\" \"/a/t.z01\" \"/a/t.z02\" \"/a/t.zip\"");
    EXPECT_EQ(LConverterArguments({"/a/p.jpg", "/a/q.png"}), "-show -clear \"/a/p.jpg\" \"/a/q.png\"");
    // Without files the result is empty and does not hold the options alone.
    EXPECT_EQ(LConverterArguments({}), "");
}

// Burn and File > Launch run the program through one install-and-run: a
// program that is there starts with its argument text; one that is not says
// so, after the install says why it could not.
TEST_F(MainDialogChangeTest, BurnAndTheLaunchItemsStartTheirProgramOrSayItIsNotInstalled) {
    const std::string bin = dir / "bin";
    MakeFolders(bin);
    // Writes its arguments, one a line, to "<bin>/<name>.args".
    const auto stub = [&](const std::string& name) {
        // The script writes to a ".part" file and renames it at the end. The final name therefore
        // appears with its content complete, and a wait for the file cannot read half of it.
        const std::string out = bin + "/" + name + ".args";
        EXPECT_TRUE(WriteFile(bin + "/" + name, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + out + ".part'\nmv '" +
                                                    out + ".part' '" + out + "'\n"));
        EXPECT_EQ(chmod((bin + "/" + name).c_str(), 0755), 0);
        return out;
    };
    // The burner is found by its full name, as its desktop entry names it.
    const std::string burnerArgs = stub("flintdisc");
    LShortString data;
    GetDataFolder(data);
    const std::string entries = std::string(data.c_str()) + "/applications";
    MakeFolders(entries);
    const std::string entry = entries + "/com.orvelsoftware.flintdisc.desktop";
    ASSERT_TRUE(WriteFile(entry, "[Desktop Entry]\nType=Application\nName=Flintdisc Disc Burner\nExec=" + bin +
                                     "/flintdisc\n"));
    const std::string paperuneArgs = stub("Paperune");
    // The test's own folder comes first in the search path, and the system folders stay so that
    // the script can find mv.
    ScopedEnv path("PATH", (bin + ":/usr/bin:/bin").c_str());
    LInstallServices services;
    LProductServices* previous = LSetProductServices(&services);
    MainDialog& main = Start();
    const std::string archive = MakeArchive("burn.zip");
    ASSERT_TRUE(main.OpenArchive(archive.c_str(), false));
    // printf runs its format once even without arguments, so a program started with none leaves a
    // single empty line, "\\n" in the table.
    struct Case {
        std::int32_t command;
        std::string started;  // the arguments file of the program that must start ("": none)
        std::string lines;    // what it got
        const char* missing;  // the program said to be missing
    } cases[] = {
        {3039, burnerArgs, "-type\ndata\n-label\nburn.zip\n" + archive + "\n", nullptr},
        {3100, burnerArgs, "\n", nullptr},  // no arguments: one empty line
        {3095, burnerArgs, "\n", nullptr},
        {3101, paperuneArgs, "\n", nullptr},
        {3102, "", "", "Lumbrant"},
        {3103, "", "", "Vidmorrow"},
        {3104, "", "", "Tonevault"},
    };
    for (const Case& c : cases) {
        // Three cases share one arguments file. The file of the last case would end the wait at
        // once and be read in place of the new one.
        if (!c.started.empty()) unlink(c.started.c_str());
        ScriptedAnswerer answerer;
        // Two answers, for the note that the install is not available and the one that the program
        // is missing. A program that starts uses neither.
        answerer.AnswerBox(1);
        answerer.AnswerBox(1);
        main.OnCommand(c.command, 0);
        if (c.missing) {
            ASSERT_EQ(answerer.boxes().size(), 2u) << c.command;
            EXPECT_EQ(answerer.boxes()[0].text, kInstallOnDemandNotAvailable) << c.command;
            EXPECT_EQ(answerer.boxes()[1].text, std::string(c.missing) + " is not installed on this computer.");
            continue;
        }
        EXPECT_TRUE(answerer.boxes().empty()) << c.command << ": " << answerer.boxes()[0].text;
        // The program runs as a process of its own, so its file can appear after the command has
        // returned.
        ASSERT_TRUE(WaitFor([&] { return access(c.started.c_str(), F_OK) == 0; })) << c.command;
        EXPECT_EQ(ReadFile(c.started), c.lines) << c.command;
    }
    // The entry lies outside the test's temporary folder and has to be removed by hand. The
    // services are a local object and are taken out before they go.
    unlink(entry.c_str());
    LSetProductServices(previous);
}

TEST_F(MainDialogChangeTest, TakingTheImageOfferAndDecliningTheSoundOfferAddsTheRest) {
    for (const char* name : {"AllowPromoteForImage", "AllowPromoteForSound", "AllowPromoteForRip", "AllowPromoteForVideo"})
        SettingsWriteStringCurrentUser("Settings", name, "");
    // The image converter, when installed: a program on PATH that writes
    // down the arguments it was started with.
    const std::string bin = dir / "bin";
    MakeFolders(bin);
    const std::string started = dir / "lumbrant-started";
    ASSERT_TRUE(WriteFile(bin + "/Lumbrant", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + started + ".part'\nmv '" +
                                                 started + ".part' '" + started + "'\n"));
    ASSERT_EQ(chmod((bin + "/Lumbrant").c_str(), 0755), 0);
    LInstallServices services;
    LProductServices* previous = LSetProductServices(&services);
    struct Case {
        bool installed;
        bool photoAdded;  // false: handed to the converter instead
        const char* box;  // the one message ("": none)
    } cases[] = {
        // Not installed and nothing to install it from: the photo is added
        // unconverted, and the message says so.
        {false, true, "Lumbrant is not installed on this computer. The files were added without conversion."},
        {true, false, ""},
    };
    MainDialog& main = Start();
    for (const Case& c : cases) {
        // Without the test's folder in the search path the converter counts as not installed. The
        // system folders are kept in both cases, since the archive tools are needed too.
        ScopedEnv path("PATH", c.installed ? (bin + ":/usr/bin:/bin").c_str() : "/usr/bin:/bin");
        // A file left from an earlier start would look like a new start of the converter.
        std::filesystem::remove(started);
        const std::string archive = MakeArchive(c.installed ? "media2.zip" : "media.zip");
        ASSERT_TRUE(main.OpenArchive(archive.c_str(), false));
        for (const char* name : {"photo.jpg", "song.mp3", "track.cda", "notes.txt"})
            ASSERT_TRUE(WriteFile(extra + "/" + name, name));
        ScriptedAnswerer answerer;
        answerer.AnswerBox(1);  // "Continue" of the install that is not available
        answerer.AnswerBox(1);  // the message
        // The two offers are answered in the order they come: the image offer is taken and the
        // sound offer declined. Nothing is queued for the disc track, which is added without an
        // offer.
        ScriptedModalResponder responder;
        responder.Then([](LWindow& dialog) {
            EXPECT_EQ(dialog.title.c_str(), std::string("Lumbrant Image Compression Software"));
            dialog.SendCommand(kLCommandOK);
        });
        responder.Then([](LWindow& dialog) {
            EXPECT_EQ(dialog.title.c_str(), std::string("Tonevault Sound Compression Software"));
            // Ticking the box and then declining is meant to switch this offer off for later adds;
            // the setting is checked at the end of the round.
            LButtonSetCheck(&dialog, LConverterOfferDialog::CheckBoxId(LConverterKind::kSound), 1);
            dialog.SendCommand(kLCommandCancel);
        });
        // Whether the photo was in the archive when each box was shown: the
        // note speaks of the add, so it comes once the add has run.
        struct Witness final : LInteractionAnswerer {
            LInteractionAnswerer* next = nullptr;
            std::function<bool()> added;
            std::vector<bool> seen;
            int AnswerMessageBox(LMessageBoxParams& params) override {
                // Looks into the archive before passing the box on, so each value belongs to the
                // moment that box was shown.
                seen.push_back(added());
                return next->AnswerMessageBox(params);
            }
            bool AnswerTextPrompt(LTextPromptParams& params) override { return next->AnswerTextPrompt(params); }
        } witness;
        witness.added = [&] { return Contains(PeerList(archive), "photo.jpg"); };
        // Has to come after the scripted answerer was created, because the one in place at this
        // moment becomes the next and gets the boxes.
        witness.next = LSetInteractionAnswerer(&witness);
        LStringList dropped(8);
        for (const char* name : {"photo.jpg", "song.mp3", "track.cda", "notes.txt"})
            dropped.Add((extra + "/" + name).c_str());
        main.AddDroppedFiles(dropped);
        // The scripted answerer goes back in before the witness goes out of scope.
        LSetInteractionAnswerer(witness.next);
        if (*c.box) {
            // Only the last box counts: the one before it, about the install, comes while the
            // photo is not yet in the archive.
            EXPECT_TRUE(!witness.seen.empty() && witness.seen.back()) << "the note came before the add";
        }
        const std::vector<std::string> listed = PeerList(archive);
        // Disc tracks are added like any other file.
        EXPECT_TRUE(Contains(listed, "song.mp3") && Contains(listed, "notes.txt") && Contains(listed, "track.cda"))
            << ::testing::PrintToString(listed);
        EXPECT_EQ(Contains(listed, "photo.jpg"), c.photoAdded) << ::testing::PrintToString(listed);
        EXPECT_TRUE(responder.ScriptDone());
        if (*c.box) {
            ASSERT_FALSE(answerer.boxes().empty());
            EXPECT_EQ(answerer.boxes().back().text, c.box);
        } else {
            EXPECT_TRUE(answerer.boxes().empty()) << answerer.boxes()[0].text;
            // The converter got "-show -clear" and the photo.
            ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(started); }));
            // The script writes one argument a line, so this also shows that the photo's path
            // arrived as a single argument.
            EXPECT_EQ(ReadFile(started), "-show\n-clear\n" + extra + "/photo.jpg\n");
        }
        char value[kSettingsTextSize] = {};
        SettingsReadStringCurrentUser("Settings", "AllowPromoteForSound", "", value);
        // The declined sound offer with its box ticked is stored as "0", and the image offer that
        // was taken is stored as "1", so it will be made again.
        EXPECT_STREQ(value, "0");
        // Emptied again so that the second round is asked about sounds as well; otherwise the
        // second scripted answer would be left over.
        SettingsWriteStringCurrentUser("Settings", "AllowPromoteForSound", "");
        SettingsReadStringCurrentUser("Settings", "AllowPromoteForImage", "", value);
        EXPECT_STREQ(value, "1");
    }
    LSetProductServices(previous);
}

}  // namespace
}  // namespace tessary::test
