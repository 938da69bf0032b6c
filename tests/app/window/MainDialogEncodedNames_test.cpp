// Zips made on other systems store their names in a code page (CP437,
// Shift-JIS, CP866, GBK) without the UTF-8 flag, or in bytes that are no
// text at all, and source trees store paths of a thousand bytes and more.
// The file list shows such a name readably, and every action on
// its row (properties, open, extract selected, copy, drag out, remove) acts
// on exactly the entry the row stands for, as the archive stores it: the
// files come out under the stored bytes, as the UNZIP word writes them, and
// `unzip -Z1` shows what a removal left.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/dialogs/ExtractOptionsDialog.h"
#include "app/window/MainDialog.h"
#include "foundation/settings/Settings.h"
#include "foundation/text/LString.h"
#include "foundation/text/LUtf.h"
#include "platform/cocoa/controls/LListViewFunctions.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/UrlOpenRecorder.h"
#include "tests/support/qt/DialogTestKit.h"
#include "ui/framework/LClipboard.h"

namespace tessary::test {
namespace {

// A zip made on Unix whose entries have exactly these names (bytes, no UTF-8
// flag), each file holding its own name.
void MakeZipWithNames(const std::string& archive, const std::vector<std::string>& names) {
    const char* script =
        "import os, sys, zipfile\n"
        "names = [os.fsencode(n) for n in sys.argv[2:]]\n"
        "marks = [('N%03d' % i).encode().ljust(len(n), b'_') for i, n in enumerate(names)]\n"
        "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
        "    for m, n in zip(marks, names):\n"
        "        info = zipfile.ZipInfo(m.decode())\n"
        "        info.create_system = 3\n"
        "        info.external_attr = 0o644 << 16\n"
        "        z.writestr(info, n)\n"
        "data = open(sys.argv[1], 'rb').read()\n"
        "for m, n in zip(marks, names): data = data.replace(m, n)\n"
        "open(sys.argv[1], 'wb').write(data)\n";
    std::vector<std::string> argv = {"python3", "-c", script, archive};
    argv.insert(argv.end(), names.begin(), names.end());
    const ToolRun run = RunTool(argv);
    ASSERT_EQ(run.exitCode, 0) << run.errorOutput;
}

std::set<std::string> UnzipNames(const std::string& archive) {
    const ToolRun run = RunTool({"unzip", "-Z1", archive});
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput;
    std::set<std::string> names;
    for (std::size_t start = 0, end; (end = run.output.find('\n', start)) != std::string::npos; start = end + 1)
        names.insert(run.output.substr(start, end - start));
    return names;
}

std::string Shown(const std::string& stored) {
    LString text;
    LUtf8DecodeForDisplay(&text, stored.c_str());
    return text.c_str();
}

class MainDialogEncodedNamesTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        for (const char* name : {"ConfirmRemove", "HiddenFiles"}) SettingsWriteStringCurrentUser("Settings", name, "0");
    }
    // The row showing this text, selected alone (in the folder shown).
    void SelectShown(const std::string& text) {
        const std::vector<std::string> rows = Rows();
        int found = -1;
        for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
            const bool wanted = rows[static_cast<std::size_t>(row)] == text;
            if (wanted) found = row;
            LListViewSetRowSelected(window.get(), kMainFileList, row, wanted);
        }
        ASSERT_GE(found, 0) << text;
        window->activePane = kMainFileList;
    }
    // Shows the folder of the tree whose items read as this path ("a/b").
    void ShowFolder(const std::string& path) {
        LTreeNode* node = Root();
        for (std::size_t start = 0; node != nullptr && start <= path.size();) {
            const std::size_t end = std::min(path.find('/', start), path.size());
            node = Child(node, path.substr(start, end - start));
            start = end + 1;
        }
        ASSERT_NE(node, nullptr) << path;
        LTreeViewSelectItem(window.get(), kMainFolderTree, node);
        window->FillFileList(node);
    }

    ScriptedModalResponder responder;
    ScriptedAnswerer answerer;
    UrlOpenRecorder opened;
};

const std::string kCp437 = "caf\x82.txt";                      // "café" in code page 437
const std::string kShiftJis = "\x83\x65\x83\x58\x83\x67.txt";  // "テスト" in Shift-JIS
const std::string kInvalid = "bad\xff\xfe.txt";                // no code page's text, no UTF-8
const std::string kCp866Folder = "\x8f\xa0\xaa\xa5\xe2";       // "Пакет" in code page 866
const std::string kGbk = "\xd6\xd0\xce\xc4.txt";               // "中文" in GBK
// Folders of 200 bytes: one and a name of 99 bytes make a stored path of 300
// bytes, four and a name of 196 bytes one of 1,000.
const std::string kFolder200 = std::string(200, 'f');
const std::string kFolders800 = kFolder200 + "/" + kFolder200 + "/" + kFolder200 + "/" + kFolder200;

TEST_F(MainDialogEncodedNamesTest, EveryActionOnARowActsOnTheStoredEntry) {
    struct Case {
        const char* label;
        std::string folder;  // "" for the root
        std::string name;
    };
    const std::vector<Case> cases = {
        {"CP437", "", kCp437},
        {"Shift-JIS", "", kShiftJis},
        {"invalid UTF-8", "", kInvalid},
        {"GBK in a CP866 folder", kCp866Folder, kGbk},
        {"a path of 300 bytes", kFolder200, std::string(95, 'p') + ".txt"},
        {"a path of 1,000 bytes", kFolders800, std::string(192, 'q') + ".txt"},
    };
    const std::string replacement = "\xEF\xBF\xBD";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string stored = c.folder.empty() ? c.name : c.folder + "/" + c.name;
        const std::string archive = dir / "legacy.zip";
        RunTool({"rm", "-rf", archive, dir / "word", dir / "selected"}, "/");
        MakeZipWithNames(archive, {stored, "keep.txt"});
        // What the UNZIP word writes for the entry.
        const ToolRun word = RunTool({"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM=", TESSARY_PROGRAM,
                                      "UNZIP", "-a", archive, "-d", dir / "word", "-o"});
        ASSERT_EQ(word.exitCode, 0) << word.output << word.errorOutput;
        const std::string written = dir / ("word/" + stored);
        ASSERT_EQ(ReadFile(written), stored);

        Start();
        ASSERT_TRUE(Open(archive));
        if (!c.folder.empty()) ShowFolder(Shown(c.folder));
        // The row reads as the name by the display rule, with nothing replaced.
        const std::vector<std::string> rows = Rows();
        EXPECT_NE(std::find(rows.begin(), rows.end(), Shown(c.name)), rows.end());
        for (const std::string& row : rows) EXPECT_EQ(row.find(replacement), std::string::npos) << row;

        // Properties: the file, named as stored.
        SelectShown(Shown(c.name));
        const std::size_t boxes = answerer.boxes().size();
        answerer.AnswerBox(1);
        window->OnCommand(3079, 0);
        ASSERT_EQ(answerer.boxes().size(), boxes + 1);
        const std::string properties = answerer.boxes().back().text;
        EXPECT_NE(properties.find("File Name:  " + c.name), std::string::npos) << properties;
        EXPECT_EQ(properties.find("Sub Files"), std::string::npos) << properties;
        // Its encoding as it is shown (Mac OS Roman) and written (the stored
        // bytes), never a code page the list did not read it in.
        const bool ascii = std::all_of(stored.begin(), stored.end(), [](char b) { return (b & 0x80) == 0; });
        if (!ascii) {
            EXPECT_TRUE(properties.ends_with("Name Encoding:  Not UTF-8 (shown as Mac OS Roman, extracted as stored)"))
                << properties;
        }

        // Open File: the file's own bytes are handed to the desktop.
        window->OnCommand(3072, 0);
        const std::string openedPath = opened.opened().empty() ? std::string() : opened.opened().back();
        EXPECT_TRUE(openedPath.ends_with("/" + c.name)) << openedPath;
        EXPECT_EQ(ReadFile(openedPath), stored);

        // Extract selected: written under the stored bytes, as the word writes it.
        const std::string selected = dir / "selected";
        MakeFolders(selected);
        responder.Then([selected](LWindow& dialog) {
            dialog.SetControlText(kExtractFolderField, selected.c_str());
            dialog.SendCommand(kLCommandOK);
        });
        window->OnCommand(3033, 0);
        EXPECT_TRUE(responder.ScriptDone());
        EXPECT_EQ(answerer.boxes().size(), boxes + 1) << answerer.boxes().back().text;
        EXPECT_EQ(TreeBelow(selected), (std::set<std::string>{"legacy", "legacy/" + c.name}));
        EXPECT_EQ(ReadFile(selected + "/legacy/" + c.name), ReadFile(written));

        // Copy and drag out: the same file.
        LClipboardSetFiles(LStringList(1));
        window->OnCommand(3089, 0);
        LStringList copied(4);
        LClipboardGetFiles(&copied);
        const std::string copy = copied.count == 1 ? copied[0] : "";
        EXPECT_TRUE(copy.ends_with("/" + c.name)) << copy;
        EXPECT_EQ(ReadFile(copy), stored);
        window->ExtractForDrag(false);
        EXPECT_TRUE(std::string(window->dragPath.c_str()).ends_with("/" + c.name)) << window->dragPath.c_str();
        EXPECT_EQ(ReadFile(window->dragPath.c_str()), stored);

        // Remove: exactly that entry goes, without a word.
        window->RemoveItems();
        EXPECT_EQ(answerer.boxes().size(), boxes + 1) << answerer.boxes().back().text;
        EXPECT_EQ(UnzipNames(archive), (std::set<std::string>{"keep.txt"}));
        window.reset();
    }
}

// A folder named in a code page, moved and renamed in the tree: it keeps its
// stored name when moved, and its file goes along under its stored bytes.
TEST_F(MainDialogEncodedNamesTest, AFolderNamedInACodePageIsMovedAndRenamedWhole) {
    const std::string archive = dir / "folders.zip";
    MakeZipWithNames(archive, {kCp866Folder + "/" + kGbk, "other/keep.txt"});
    auto files = [&] {
        std::set<std::string> names;
        for (const std::string& name : UnzipNames(archive))
            if (!name.ends_with("/")) names.insert(name);
        return names;
    };
    Start();
    ASSERT_TRUE(Open(archive));
    LTreeNode* folder = Child(Root(), Shown(kCp866Folder));
    ASSERT_NE(folder, nullptr);
    LTreeViewSelectItem(window.get(), kMainFolderTree, folder);
    window->MoveTreeItem(kMainFolderTree, Child(Root(), "other"));
    EXPECT_TRUE(answerer.boxes().empty()) << answerer.boxes()[0].text;
    EXPECT_EQ(files(), (std::set<std::string>{"other/keep.txt", "other/" + kCp866Folder + "/" + kGbk}));

    LTreeNode* other = Child(Root(), "other");
    ASSERT_NE(other, nullptr);
    folder = Child(other, Shown(kCp866Folder));
    ASSERT_NE(folder, nullptr);
    EXPECT_TRUE(window->OnTreeLabelEdited(folder, "renamed"));
    EXPECT_TRUE(answerer.boxes().empty()) << answerer.boxes()[0].text;
    EXPECT_EQ(files(), (std::set<std::string>{"other/keep.txt", "other/renamed/" + kGbk}));
}

// A folder deep in a path of 1,000 bytes, renamed in the tree to a name of
// 250 bytes: its file goes along, named by the longer path.
TEST_F(MainDialogEncodedNamesTest, AFolderDeepInALongPathIsRenamed) {
    const std::string archive = dir / "deep.zip";
    const std::string name = std::string(192, 'q') + ".txt";
    MakeZipWithNames(archive, {kFolders800 + "/" + name, "other/keep.txt"});
    Start();
    ASSERT_TRUE(Open(archive));
    ShowFolder(kFolders800);
    EXPECT_EQ(Rows(), std::vector<std::string>{name});
    LTreeNode* deepest = LTreeViewGetSelection(window.get(), kMainFolderTree);
    ASSERT_NE(deepest, nullptr);
    const std::string renamed = std::string(250, 'r');
    EXPECT_TRUE(window->OnTreeLabelEdited(deepest, renamed.c_str()));
    EXPECT_TRUE(answerer.boxes().empty()) << answerer.boxes()[0].text;
    std::set<std::string> files;
    for (const std::string& stored : UnzipNames(archive))
        if (!stored.ends_with("/")) files.insert(stored);
    const std::string moved = kFolder200 + "/" + kFolder200 + "/" + kFolder200 + "/" + renamed + "/" + name;
    EXPECT_EQ(files, (std::set<std::string>{"other/keep.txt", moved}));
    EXPECT_EQ(RunTool({"unzip", "-t", archive}).exitCode, 0);
}

}  // namespace
}  // namespace tessary::test
