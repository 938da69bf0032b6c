// Removing, renaming and moving items of archives whose stored names are
// spelled otherwise than the window shows them: a leading "/", "./" (every
// name of a `tar cf x.tar .`), a backslash between folders, or two stored
// names shown as one item. Each change must act on exactly the entry the
// user picked, or refuse and name the entries, and is checked with the
// archive's own peer tool.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/window/MainDialog.h"
#include "app/window/MainDialogRules.h"
#include "foundation/settings/Settings.h"
#include "platform/cocoa/controls/LListViewFunctions.h"
#include "platform/cocoa/controls/LWindowBinding.h"
#include "platform/cocoa/desktop/LCocoaTreeView.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"
#include "tests/support/qt/WindowTestKit.h"

namespace tessary::test {
namespace {

// The names as stored: `unzip -Z1` for a zip, `tar tf` for a tar.
std::set<std::string> StoredNames(const std::string& archive) {
    // Both tar spellings go to one call, since tar finds out by itself whether the file it lists
    // is compressed. The literal quoting style matters for the names tested here: by default tar
    // prints a backslash as two, and "dir\file.txt" would not compare equal to its stored name.
    const bool zip = archive.ends_with(".zip");
    const ToolRun run = RunTool(zip ? std::vector<std::string>{"unzip", "-Z1", archive}
                                    : std::vector<std::string>{"tar", "tf", archive, "--quoting-style=literal"});
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput;
    std::set<std::string> names;
    // A name counts once its line end is found, so text after the last line end is dropped. The
    // names go into a set: the order of the entries is lost, and a name stored twice is seen once.
    for (std::size_t start = 0, end; (end = run.output.find('\n', start)) != std::string::npos; start = end + 1)
        names.insert(run.output.substr(start, end - start));
    return names;
}

// The files' names as the tar class shows them: no "./", '\\' read as '/',
// no empty parts; folder entries left out. Our own tar rebuild (".tgz")
// stores the entries it keeps under these names.
std::set<std::string> ShownFiles(const std::set<std::string>& stored) {
    std::set<std::string> shown;
    for (const std::string& name : stored) {
        // The emptiness test has to come first, because back() on an empty string is undefined.
        if (name.empty() || name.back() == '/') continue;
        std::string text;
        std::size_t at = 0;
        // Cuts the name at either kind of slash and joins the parts that count. "./a//b.txt" gives
        // ".", "a", "" and "b.txt"; the first and third are skipped, which leaves "a/b.txt".
        while (at < name.size()) {
            // With no further slash the search returns npos. Clamping it to the size makes the
            // rest of the name the last part, and end + 1 then ends the loop.
            const std::size_t end = std::min(name.find_first_of("/\\", at), name.size());
            const std::string part = name.substr(at, end - at);
            if (!part.empty() && part != ".") text += (text.empty() ? "" : "/") + part;
            at = end + 1;
        }
        shown.insert(text);
    }
    return shown;
}

// Writes an archive whose entries have exactly these names (a name ending
// in '/' is a folder), with Python's zipfile or tarfile, which store names
// as given.
void MakeWithNames(const std::string& archive, const std::vector<std::string>& names) {
    std::string list;
    // The names travel as one argument with a line end after each, and the script drops empty
    // pieces. A name can therefore hold blanks and backslashes, but no line end.
    for (const std::string& name : names) list += name + "\n";
    // Each file holds its own name as its content, so that no entry but a folder is empty. Mode
    // 'w' starts the archive afresh, which lets a test write the same path again and again.
    const char* script =
        "import io, sys, tarfile, zipfile\n"
        "names = [n for n in sys.argv[2].split('\\n') if n]\n"
        "if sys.argv[1].endswith('.zip'):\n"
        "    with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
        "        for n in names: z.writestr(zipfile.ZipInfo(n), b'' if n.endswith('/') else n.encode())\n"
        "else:\n"
        "    with tarfile.open(sys.argv[1], 'w:gz' if sys.argv[1].endswith('gz') else 'w') as t:\n"
        "        for n in names:\n"
        "            i = tarfile.TarInfo(n)\n"
        "            if n.endswith('/'): i.type = tarfile.DIRTYPE; t.addfile(i)\n"
        "            else: d = n.encode(); i.size = len(d); t.addfile(i, io.BytesIO(d))\n";
    const ToolRun run = RunTool({"python3", "-c", script, archive, list});
    // A failed ASSERT returns from this function alone, which is why it must return void. The test
    // that called it goes on with its next line.
    ASSERT_EQ(run.exitCode, 0) << run.errorOutput;
}

class MainDialogStoredNamesTest : public WindowTest {
protected:
    // The three settings are written before the window is made, so that its construction and
    // set-up already find them. The base class goes first here and last in TearDown, which undoes
    // these steps in reverse order.
    void SetUp() override {
        WindowTest::SetUp();
        for (const char* name : {"ConfirmRemove", "HiddenFiles", "ShowLaunchWizard"})
            SettingsWriteStringCurrentUser("Settings", name, "0");
        window = std::make_unique<MainDialog>();
        window->SetUpMainWindow();
        ASSERT_TRUE(WaitFor([&] { return LTopLevelOf(window.get()) != nullptr; }));
    }
    void TearDown() override {
        window.reset();
        for (const char* name : {"ConfirmRemove", "HiddenFiles", "ShowLaunchWizard"})
            SettingsDeleteValue(kSettingsCurrentUser, "Settings", name);
        WindowTest::TearDown();
    }

    LTreeNode* Root() { return LTreeViewGetRoot(window.get(), kMainFolderTree); }
    // The tree node of a folder path ("a/b"), or null.
    LTreeNode* Node(const std::string& path) {
        // An empty path never enters the loop and so gives the root. For "docs/sub" the first turn
        // finds "docs" below the root and the second finds "sub" below that.
        LTreeNode* node = Root();
        for (std::size_t start = 0; node != nullptr && start < path.size();) {
            std::size_t slash = path.find('/', start);
            if (slash == std::string::npos) slash = path.size();
            const std::string part = path.substr(start, slash - start);
            LTreeNode* found = nullptr;
            for (LTreeNode* child = LTreeViewGetFirstChild(window.get(), kMainFolderTree, node);
                 child != nullptr && found == nullptr; child = LTreeViewGetNextSibling(window.get(), kMainFolderTree, child)) {
                char text[kLShortStringSize] = {};
                LTreeViewGetItemText(window.get(), kMainFolderTree, child, text);
                if (part == text) found = child;
            }
            // A part without a match leaves null here. That ends the outer loop and becomes the
            // result, so a caller must check it before using the node.
            node = found;
            start = slash + 1;
        }
        return node;
    }
    // Shows the folder and selects the rows of the names in the file list.
    void SelectRows(const std::string& folder, const std::vector<std::string>& rows) {
        LTreeNode* node = Node(folder);
        ASSERT_NE(node, nullptr) << folder;
        LTreeViewSelectItem(window.get(), kMainFolderTree, node);
        // The list is filled by a direct call, so the rows are there for the loop below without
        // waiting for the tree's selection to be handled.
        window->FillFileList(node);
        // Row -1 clears the selection. Rows left selected by an earlier step would otherwise be
        // removed together with the wanted ones.
        LListViewSelectRow(window.get(), kMainFileList, -1);
        int selected = 0;
        for (int row = 0; row < LListViewGetCount(window.get(), kMainFileList); ++row) {
            char text[kLShortStringSize] = {};
            LListViewGetCellText(window.get(), kMainFileList, row, kColumnName, text);
            if (std::find(rows.begin(), rows.end(), text) == rows.end()) continue;
            LListViewSetRowSelected(window.get(), kMainFileList, row, true);
            ++selected;
        }
        // A missing row makes the count too small, and a name shown in two rows makes it too
        // large. For "/abs.txt" and "abs.txt" this also proves that the window shows them as one
        // row.
        ASSERT_EQ(selected, static_cast<int>(rows.size())) << folder;
        window->activePane = kMainFileList;
    }
    void SelectFolder(const std::string& folder) {
        LTreeNode* node = Node(folder);
        ASSERT_NE(node, nullptr) << folder;
        LTreeViewSelectItem(window.get(), kMainFolderTree, node);
        window->FillFileList(node);
        window->activePane = kMainFolderTree;
    }

    // Members are destroyed in reverse order, so the folder with the archives outlives the window
    // that has one of them open.
    ScopedTempDir dir;
    std::unique_ptr<MainDialog> window;
};

// ---- Zip entries whose stored names are spelled otherwise ----

TEST_F(MainDialogStoredNamesTest, RemovingARowTakesOutExactlyTheEntryItStandsFor) {
    struct Case {
        const char* label;
        std::vector<std::string> stored;
        std::string folder;                // shown folder ("" the root)
        std::vector<std::string> rows;     // rows removed there
        std::set<std::string> left;        // what the archive holds afterwards
    };
    const std::vector<Case> cases = {
        {"a leading slash alone", {"/abs.txt", "keep.txt"}, "", {"abs.txt"}, {"keep.txt"}},
        {"a backslash", {"dir\\file.txt", "dir\\other.txt", "keep.txt"}, "dir", {"file.txt"},
         {"dir\\other.txt", "keep.txt"}},
        {"dot and slash", {"./rel.txt", "./sub/deep.txt", "keep.txt"}, "sub", {"deep.txt"}, {"./rel.txt", "keep.txt"}},
        {"doubled slash", {"a//b.txt", "a/c.txt"}, "a", {"b.txt"}, {"a/c.txt"}},
    };
    for (const char* extension : {".zip", ".tar", ".tgz"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.label) + extension);
            // The cases of one extension share this path, and each writes over the archive that
            // the case before it left changed.
            const std::string path = dir / (std::string("names") + extension);
            MakeWithNames(path, c.stored);
            const std::string before = ReadFile(path);
            ASSERT_TRUE(window->OpenArchive(path.c_str(), false));
            // Opening never writes to the archive.
            EXPECT_EQ(ReadFile(path), before);
            // No answer is prepared, because none of these removals may ask or complain. A box
            // that does appear is recorded, and its text is printed with the failure.
            ScriptedAnswerer answerer;
            SelectRows(c.folder, c.rows);
            window->RemoveItems();
            EXPECT_TRUE(answerer.boxes().empty())
                << (answerer.boxes().empty() ? "" : answerer.boxes()[0].text);
            // Copied because the backslash case changes it for zip alone, while the same case is
            // run for the tars as well.
            std::set<std::string> left = c.left;
            // A change of a zip writes '/' for the '\\' of its stored names.
            if (std::string(extension) == ".zip" && c.stored[0] == "dir\\file.txt") left = {"dir/other.txt", "keep.txt"};
            // Both sides are brought to their shown form, so "./rel.txt" and "rel.txt" count as
            // equal here. The plain tar and the zip are held to the exact stored spelling.
            if (std::string(extension) == ".tgz")
                EXPECT_EQ(ShownFiles(StoredNames(path)), ShownFiles(left));
            else
                EXPECT_EQ(StoredNames(path), left);
        }
    }
}

TEST_F(MainDialogStoredNamesTest, TwoStoredNamesShownAsOneItemAreNamedAndNothingChanges) {
    // "/abs.txt" and "abs.txt" both show as the row "abs.txt" of the root;
    // "./docs/" and "docs/" as the folder "docs".
    for (const char* extension : {".zip", ".tar", ".tgz"}) {
        SCOPED_TRACE(extension);
        const std::string path = dir / (std::string("twice") + extension);
        // No folder entry is stored. The folder "docs" exists through its two files alone, one
        // below "./docs" and one below "docs", so a change of the folder would touch both
        // spellings.
        MakeWithNames(path, {"/abs.txt", "abs.txt", "./docs/a.txt", "docs/b.txt", "keep.txt"});
        const std::set<std::string> before = StoredNames(path);
        ASSERT_TRUE(window->OpenArchive(path.c_str(), false));
        {
            // Every block has its own answerer, so its count of boxes starts at zero and exactly
            // one message is expected for each refused change.
            ScriptedAnswerer answerer;
            answerer.AnswerBox(1);
            SelectRows("", {"abs.txt"});
            window->RemoveItems();
            ASSERT_EQ(answerer.boxes().size(), 1u);
            const std::string text = answerer.boxes()[0].text;
            // The quotation marks are part of the search. Without them "abs.txt" would also be
            // found inside "/abs.txt", and the second check would pass though one name was
            // missing. The same holds for the two spellings of "docs" below.
            EXPECT_NE(text.find("\"/abs.txt\""), std::string::npos) << text;
            EXPECT_NE(text.find("\"abs.txt\""), std::string::npos) << text;
            EXPECT_EQ(StoredNames(path), before);
        }
        {
            ScriptedAnswerer answerer;
            answerer.AnswerBox(1);
            SelectFolder("docs");
            window->RemoveFolder();
            ASSERT_EQ(answerer.boxes().size(), 1u);
            const std::string text = answerer.boxes()[0].text;
            EXPECT_NE(text.find("\"./docs\""), std::string::npos) << text;
            EXPECT_NE(text.find("\"docs\""), std::string::npos) << text;
            EXPECT_EQ(StoredNames(path), before);
        }
        {
            ScriptedAnswerer answerer;
            answerer.AnswerBox(1);
            // Renaming is refused like removing: false tells the tree to drop the edited label,
            // and the stored names must stay as they were.
            EXPECT_FALSE(window->OnTreeLabelEdited(Node("docs"), "papers"));
            ASSERT_EQ(answerer.boxes().size(), 1u);
            EXPECT_NE(answerer.boxes()[0].text.find("\"./docs\""), std::string::npos) << answerer.boxes()[0].text;
            EXPECT_EQ(StoredNames(path), before);
        }
    }
}

// ---- Tars made as `tar cf x.tar .` ----

TEST_F(MainDialogStoredNamesTest, DotTarsTakeDeletesRenamesAndMoves) {
    const std::string source = dir / "src";
    MakeFolders(source + "/docs/sub");
    MakeFolders(source + "/other");
    ASSERT_TRUE(WriteFile(source + "/top.txt", "top"));
    ASSERT_TRUE(WriteFile(source + "/zeta.txt", "zeta"));
    ASSERT_TRUE(WriteFile(source + "/docs/a.txt", "a"));
    ASSERT_TRUE(WriteFile(source + "/docs/sub/b.txt", "b"));
    ASSERT_TRUE(WriteFile(source + "/other/c.txt", "c"));
    for (const char* name : {"x.tar", "x.tgz"}) {
        SCOPED_TRACE(name);
        const std::string path = dir / name;
        // Packing "." from inside the source folder puts "./" in front of every stored name and
        // adds an entry "./" for the folder itself.
        ASSERT_EQ(RunTool({"tar", std::string(name).ends_with("gz") ? "czf" : "cf", path, "."}, source).exitCode, 0);
        ASSERT_TRUE(window->OpenArchive(path.c_str(), false));
        ScriptedAnswerer answerer;
        // Gives an empty text while no box has appeared, otherwise the words of the last one.
        // Comparing it with "" after each step makes a failure print the message that came up.
        auto noBox = [&] {
            return answerer.boxes().empty() ? std::string() : answerer.boxes().back().headline + ": " + answerer.boxes().back().text;
        };

        // The steps build on one another in the same archive: the move further down looks for
        // "papers/sub", which exists only once "docs" has been renamed.
        SelectRows("", {"top.txt"});
        window->RemoveItems();
        EXPECT_EQ(noBox(), "");
        EXPECT_EQ(StoredNames(path).count("./top.txt"), 0u);
        // The neighbour must still be there under its stored spelling. Without this check a tar
        // that had lost all its entries would pass the one above.
        EXPECT_EQ(StoredNames(path).count("./zeta.txt"), 1u);

        SelectFolder("other");
        window->RemoveFolder();
        EXPECT_EQ(noBox(), "");

        ASSERT_NE(Node("docs"), nullptr);
        EXPECT_TRUE(window->OnTreeLabelEdited(Node("docs"), "papers"));
        EXPECT_EQ(noBox(), "");

        // The call below names just the pane and the target, so the folder to move has to be
        // selected first.
        LTreeViewSelectItem(window.get(), kMainFolderTree, Node("papers/sub"));
        window->MoveTreeItem(kMainFolderTree, Root());
        EXPECT_EQ(noBox(), "");

        std::set<std::string> names;
        // Names are compared without a leading "./", so an entry written anew may have either
        // spelling. The archive's own "./" becomes empty and is left out.
        for (std::string name : StoredNames(path)) {
            if (name.rfind("./", 0) == 0) name.erase(0, 2);
            if (!name.empty()) names.insert(name);
        }
        // "top.txt" and "other" are gone, "docs" is now "papers", and "sub" has taken its file
        // along to the root. The entries of the two folders themselves must have followed too.
        EXPECT_EQ(names, (std::set<std::string>{"papers/", "papers/a.txt", "sub/", "sub/b.txt", "zeta.txt"}));
        EXPECT_EQ(RunTool({"tar", "tf", path}).exitCode, 0);
    }
}

}  // namespace
}  // namespace tessary::test
