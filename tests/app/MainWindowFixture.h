#pragma once
// The main window with real archives: a small source tree, archives of it
// made by the everyday tools at test time (zip, 7z, tar.gz, iso) or by the rar
// fixtures, and the window started and opened on one as a user would.

#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/window/MainDialog.h"
#include "foundation/components/LComponents.h"
#include "foundation/settings/Settings.h"
#include "platform/cocoa/controls/LListViewFunctions.h"
#include "platform/cocoa/controls/LNativeWindowWidget.h"
#include "platform/cocoa/controls/LWindowBinding.h"
#include "platform/cocoa/desktop/LApplicationWindows.h"
#include "tests/formats/rar/RarFixtures.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"
#include "tests/support/qt/WindowTestKit.h"

namespace tessary::test {

class MainWindowFixture : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // A plain start shows the welcome window a moment after the main
        // window, and it takes the focus: a test that waits for a window to
        // have the focus, or types into one, could meet it on a slow run.
        SettingsWriteStringCurrentUser("Settings", "ShowLaunchWizard", "0");
        // A window that ends the program only notes it here: a real quit
        // would be queued and end the event loop of a later test.
        LSetApplicationQuitHandler([this] { ++quits; });
        source = dir / "src";
        MakeFolders(source + "/docs/sub");
        ASSERT_TRUE(WriteFile(source + "/docs/a.txt", std::string(3000, 'a')));
        ASSERT_TRUE(WriteFile(source + "/docs/sub/b.txt", "bee"));
        ASSERT_TRUE(WriteFile(source + "/top.txt", std::string(5000, 't')));
        ASSERT_TRUE(WriteFile(source + "/zeta.bin", Noise(2048)));
    }
    void TearDown() override {
        window.reset();
        LSetApplicationQuitHandler(nullptr);
        WindowTest::TearDown();
    }

    MainDialog& Start() {
        window = std::make_unique<MainDialog>();
        window->SetUpMainWindow();
        EXPECT_TRUE(WaitFor([&] { return Top() != nullptr && Top()->isVisible(); }));
        return *window;
    }
    QWidget* Top() const { return LTopLevelOf(window.get()); }

    // An archive of the source tree (or of `items` in it) made by its tool.
    std::string MakeArchive(const std::string& name, const std::vector<std::string>& items = {"docs", "top.txt",
                                                                                              "zeta.bin"}) {
        const std::string path = dir / name;
        if (name.ends_with(".rar")) {
            std::vector<rar::Entry> entries = {
                {"docs", "", true},         {"docs/a.txt", std::string(3000, 'a')}, {"docs/sub", "", true},
                {"docs/sub/b.txt", "bee"}, {"top.txt", std::string(5000, 't')},     {"zeta.bin", Noise(2048)},
            };
            EXPECT_TRUE(WriteFile(path, rar::Rar5Archive(entries)));
            return path;
        }
        std::vector<std::string> argv;
        if (name.ends_with(".zip")) {
            argv = {"zip", "-qr", path};
        } else if (name.ends_with(".7z")) {
            argv = {"7zz", "a", "-bd", path};
        } else if (name.ends_with(".tar.gz")) {
            argv = {"tar", "czf", path};
        } else if (name.ends_with(".iso")) {
            argv = {"genisoimage", "-quiet", "-R", "-J", "-o", path, "."};
        }
        if (!name.ends_with(".iso")) argv.insert(argv.end(), items.begin(), items.end());
        const ToolRun run = RunTool(argv, source);
        EXPECT_EQ(run.exitCode, 0) << name << ": " << run.errorOutput;
        return path;
    }
    // Opens the archive in the window (the rar library from the build tree).
    bool Open(const std::string& path) {
        if (path.ends_with(".rar")) LSetComponentRootForTesting(TESSARY_BUILD_ROOT);
        const bool opened = window->OpenArchive(path.c_str(), false);
        LSetComponentRootForTesting(nullptr);
        return opened;
    }

    LTreeNode* Root() { return LTreeViewGetRoot(window.get(), kMainFolderTree); }
    LTreeNode* Child(LTreeNode* node, const std::string& name) {
        for (LTreeNode* child = LTreeViewGetFirstChild(window.get(), kMainFolderTree, node); child != nullptr;
             child = LTreeViewGetNextSibling(window.get(), kMainFolderTree, child)) {
            char text[kLShortStringSize] = {};
            LTreeViewGetItemText(window.get(), kMainFolderTree, child, text);
            if (name == text) return child;
        }
        return nullptr;
    }
    std::vector<std::string> Rows() {
        std::vector<std::string> names;
        for (int row = 0; row < LListViewGetCount(window.get(), kMainFileList); ++row) {
            char text[kLShortStringSize] = {};
            LListViewGetCellText(window.get(), kMainFileList, row, 0, text);
            names.emplace_back(text);
        }
        return names;
    }
    // Selects the rows of these names only.
    void SelectRows(const std::vector<std::string>& names) {
        const std::vector<std::string> rows = Rows();
        for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
            bool wanted = false;
            for (const std::string& name : names) wanted = wanted || name == rows[static_cast<std::size_t>(row)];
            LListViewSetRowSelected(window.get(), kMainFileList, row, wanted);
        }
    }

    ScopedTempDir dir;
    std::string source;
    std::unique_ptr<MainDialog> window;
    int quits = 0;  // the program's ends asked for
};

}  // namespace tessary::test
