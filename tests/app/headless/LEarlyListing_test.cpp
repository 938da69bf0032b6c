// The archive a start names, read on a worker while the window is built: the
// window shows exactly what its own open shows, a file the worker could not
// read gives the same message as before, and ending the program or cancelling
// the wait while the worker reads is safe.
#include "app/headless/LEarlyListing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "app/window/MainDialogRules.h"
#include "foundation/settings/Settings.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/ProgressTaskRecorder.h"
#include "tests/support/ScriptedAnswerer.h"

namespace tessary::test {
namespace {

class EarlyListing : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        SettingsWriteStringCurrentUser("Settings", "ShowStartScreen", "0");
        SettingsWriteStringCurrentUser("Settings", "DontShowSplitzipExplaination", "1");
    }
    void TearDown() override {
        QXHoldEarlyListings(false);
        QXDropEarlyListing();
        MainWindowFixture::TearDown();
    }

    // What the window shows of an open archive: the tree's folders, every
    // folder's rows with all their cells, and the status line.
    struct Shown {
        std::vector<std::string> lines;
        bool operator==(const Shown&) const = default;
    };
    Shown WhatIsShown() {
        Shown shown;
        std::vector<LTreeNode*> nodes = {Root()};
        for (std::size_t at = 0; at < nodes.size(); ++at) {
            char text[kLShortStringSize] = {};
            LTreeViewGetItemText(window.get(), kMainFolderTree, nodes[at], text);
            shown.lines.push_back(std::string("folder ") + text);
            LTreeViewSelectItem(window.get(), kMainFolderTree, nodes[at]);
            window->FillFileList(nodes[at]);
            for (int row = 0; row < LListViewGetCount(window.get(), kMainFileList); ++row) {
                std::string line = "  ";
                for (int column = 0; column < kFileListColumnCount; ++column) {
                    char cell[kLShortStringSize] = {};
                    LListViewGetCellText(window.get(), kMainFileList, row, column, cell);
                    line += std::string(cell) + "|";
                }
                shown.lines.push_back(line);
            }
            for (LTreeNode* child = LTreeViewGetFirstChild(window.get(), kMainFolderTree, nodes[at]);
                 child != nullptr; child = LTreeViewGetNextSibling(window.get(), kMainFolderTree, child))
                nodes.push_back(child);
        }
        shown.lines.push_back(std::string("status ") + window->statusDetails.GetText());
        return shown;
    }

    // A zip of many stored entries, made by Python's zipfile.
    std::string ManyEntriesZip(int folders) {
        const std::string path = dir / "many.zip";
        const ToolRun made = RunTool({"python3", "-c",
                                      "import sys, zipfile\n"
                                      "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                      "    for f in range(int(sys.argv[2])):\n"
                                      "        for n in range(100):\n"
                                      "            z.writestr('folder-%05d/file-%03d.txt' % (f, n), b'x')\n",
                                      path, std::to_string(folders)},
                                     dir.path());
        EXPECT_EQ(made.exitCode, 0) << made.errorOutput;
        return path;
    }
};

TEST_F(EarlyListing, TheWindowShowsWhatItsOwnOpenShows) {
    const std::string zip = MakeArchive("some.zip");
    Start();
    ProgressTaskRecorder ownTasks;
    ASSERT_TRUE(window->OpenArchiveAtStartup(zip.c_str()));
    const Shown own = WhatIsShown();
    EXPECT_NE(std::find(ownTasks.titles.begin(), ownTasks.titles.end(), "Loading ..."), ownTasks.titles.end());
    window.reset();

    Start();
    QXStartEarlyListing(zip.c_str());
    ProgressTaskRecorder earlyTasks;
    ASSERT_TRUE(window->OpenArchiveAtStartup(zip.c_str()));
    EXPECT_FALSE(QXEarlyListingPending());
    // The folder records came from the worker: the open built none.
    EXPECT_EQ(std::find(earlyTasks.titles.begin(), earlyTasks.titles.end(), "Loading ..."), earlyTasks.titles.end());
    EXPECT_EQ(WhatIsShown(), own);
    EXPECT_TRUE(window->IsArchiveLoaded());
    EXPECT_TRUE(window->archive->IsEditable());
}

TEST_F(EarlyListing, ABigArchivesFoldersAreCountedAsItsOwnOpenCountsThem) {
    // Big enough that the folders below the root are filled on after the
    // root's rows: one folder lists a name twice, which the sums must count
    // once, as the window's own open does.
    const std::string zip = dir / "twice.zip";
    const ToolRun made = RunTool({"python3", "-W", "ignore", "-c",
                                  "import sys, zipfile\n"
                                  "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                  "    for f in range(700):\n"
                                  "        for n in range(100):\n"
                                  "            z.writestr('folder-%03d/file-%03d.txt' % (f, n), b'x' * (n + 1))\n"
                                  "    z.writestr('folder-123/file-007.txt', b'again')\n",
                                  zip},
                                 dir.path());
    ASSERT_EQ(made.exitCode, 0) << made.errorOutput;
    // The rows the open left in the list (the root's) with all their cells,
    // then those of the folder with the name listed twice, and the status
    // line.
    const auto rows = [&](std::vector<std::string>& lines) {
        for (int row = 0; row < LListViewGetCount(window.get(), kMainFileList); ++row) {
            std::string line;
            for (int column = 0; column < kFileListColumnCount; ++column) {
                char cell[kLShortStringSize] = {};
                LListViewGetCellText(window.get(), kMainFileList, row, column, cell);
                line += std::string(cell) + "|";
            }
            lines.push_back(line);
        }
    };
    const auto shown = [&] {
        std::vector<std::string> lines;
        rows(lines);
        lines.push_back("status " + std::string(window->statusDetails.GetText()));
        LTreeNode* twice = LTreeViewGetFirstChild(window.get(), kMainFolderTree, Root());
        for (; twice != nullptr; twice = LTreeViewGetNextSibling(window.get(), kMainFolderTree, twice)) {
            char text[kLShortStringSize] = {};
            LTreeViewGetItemText(window.get(), kMainFolderTree, twice, text);
            if (std::string(text) == "folder-123") break;
        }
        EXPECT_NE(twice, nullptr);
        LTreeViewSelectItem(window.get(), kMainFolderTree, twice);
        window->FillFileList(twice);
        rows(lines);
        return lines;
    };
    Start();
    ASSERT_TRUE(window->OpenArchiveAtStartup(zip.c_str()));
    const std::vector<std::string> own = shown();
    window.reset();

    Start();
    QXStartEarlyListing(zip.c_str());
    ProgressTaskRecorder earlyTasks;
    ASSERT_TRUE(window->OpenArchiveAtStartup(zip.c_str()));
    // The records came from the worker.
    EXPECT_EQ(std::find(earlyTasks.titles.begin(), earlyTasks.titles.end(), "Loading ..."), earlyTasks.titles.end());
    const std::string status = window->statusDetails.GetText();
    EXPECT_NE(status.find("70000 Files"), std::string::npos) << status;
    EXPECT_EQ(shown(), own);
}

TEST_F(EarlyListing, AFileTheWorkerCannotTakeGivesWhatTheOpenAlwaysGave) {
    // Each file is opened once by the window alone and once after a read
    // ahead: the same boxes, the same outcome, the same rows.
    const std::string sevenZipNamedZip = MakeArchive("real.7z");
    ASSERT_TRUE(WriteFile(dir / "seven.zip", ReadFile(sevenZipNamedZip)));
    ASSERT_TRUE(WriteFile(dir / "garbage.zip", "this is not a zip archive at all\n"));
    ASSERT_TRUE(WriteFile(dir / "empty.zip", ""));
    const std::string whole = MakeArchive("whole.zip");
    const std::string bytes = ReadFile(whole);
    ASSERT_TRUE(WriteFile(dir / "cut.zip", bytes.substr(0, bytes.size() / 2)));
    // The cases the open reports (garbage, an empty file) must say so.
    struct Case {
        std::string name;
        bool reported;
    };
    const Case cases[] = {{"seven.zip", false}, {"garbage.zip", true}, {"empty.zip", true}, {"cut.zip", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / c.name;
        std::vector<AskedMessageBox> boxes[2];
        Shown shown[2];
        bool opened[2] = {};
        for (int early = 0; early < 2; ++early) {
            Start();
            ScriptedAnswerer answerer;
            for (int i = 0; i < 4; ++i) answerer.AnswerBox(1);
            if (early == 1) QXStartEarlyListing(path.c_str());
            opened[early] = window->OpenArchiveAtStartup(path.c_str());
            EXPECT_FALSE(QXEarlyListingPending());
            boxes[early] = answerer.boxes();
            shown[early] = WhatIsShown();
            window.reset();
        }
        ASSERT_EQ(boxes[0].size(), boxes[1].size());
        for (std::size_t i = 0; i < boxes[0].size(); ++i) {
            EXPECT_EQ(boxes[0][i].headline, boxes[1][i].headline);
            EXPECT_EQ(boxes[0][i].text, boxes[1][i].text);
        }
        EXPECT_EQ(opened[0], opened[1]);
        if (c.reported) {
            EXPECT_FALSE(opened[1]);
            EXPECT_FALSE(boxes[1].empty());
        }
        EXPECT_EQ(shown[0], shown[1]);
    }
}

TEST_F(EarlyListing, AFileChangedOrAnotherOpenedFirstIsReadByTheOpen) {
    const std::string zip = MakeArchive("some.zip");
    const std::string other = MakeArchive("other.zip", {"top.txt"});
    Start();
    // Another archive opened first: the read-ahead one is dropped.
    QXStartEarlyListing(zip.c_str());
    ASSERT_TRUE(window->OpenArchiveAtStartup(other.c_str()));
    EXPECT_FALSE(QXEarlyListingPending());
    EXPECT_EQ(Rows(), std::vector<std::string>{"top.txt"});
    window.reset();

    // The file replaced after the worker read it: the open reads the new one.
    Start();
    QXStartEarlyListing(zip.c_str());
    ASSERT_TRUE(WriteFile(zip + ".new", ReadFile(other)));
    ASSERT_EQ(std::rename((zip + ".new").c_str(), zip.c_str()), 0);
    ProgressTaskRecorder tasks;
    ASSERT_TRUE(window->OpenArchiveAtStartup(zip.c_str()));
    EXPECT_EQ(Rows(), std::vector<std::string>{"top.txt"});
}

TEST_F(EarlyListing, EndingWhileTheWorkerReadsIsSafe) {
    const std::string zip = ManyEntriesZip(2000);
    // The program ends (or the window opens nothing) while the worker reads.
    QXStartEarlyListing(zip.c_str());
    EXPECT_TRUE(QXEarlyListingPending());
    QXDropEarlyListing();
    EXPECT_FALSE(QXEarlyListingPending());

    // The user cancels the wait for it, shown once the worker has not ended
    // within a short wait (it is held from reading): the open says so and
    // shows nothing, and the next open reads the archive itself.
    Start();
    ScriptedAnswerer answerer;
    answerer.AnswerBox(1);
    ProgressTaskRecorder tasks;
    tasks.progress.Cancel();
    QXHoldEarlyListings(true);
    QXStartEarlyListing(zip.c_str());
    EXPECT_FALSE(window->OpenArchiveAtStartup(zip.c_str()));
    ASSERT_EQ(tasks.titles, std::vector<std::string>{"Reading Contents ..."});
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].text, "Open Archive was canceled.");
    EXPECT_EQ(answerer.boxes()[0].headline, "Open Canceled");
    EXPECT_FALSE(window->IsArchiveLoaded());
    EXPECT_FALSE(QXEarlyListingPending());
}

TEST_F(EarlyListing, AReadEndingWhileTheWindowPaintsShowsNoProgressWindow) {
    // The worker reads only once the open is about to wait for it, and has
    // ended when the wait begins: the listing is taken without a progress
    // window flashing up.
    const std::string zip = MakeArchive("some.zip");
    Start();
    QXHoldEarlyListings(true);
    QXStartEarlyListing(zip.c_str());
    ProgressTaskRecorder tasks;
    const QXEarlyOpen early = QXTakeEarlyListing(zip.c_str(), window->view, [] {
        const int ended = QXEarlyListingsEnded();
        QXHoldEarlyListings(false);
        while (QXEarlyListingsEnded() == ended) std::this_thread::yield();
    });
    EXPECT_EQ(early.state, QXEarlyOpen::State::Listed);
    EXPECT_TRUE(tasks.titles.empty());
}

}  // namespace
}  // namespace tessary::test
