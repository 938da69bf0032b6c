// The window's keys on real key presses: a key does what choosing its menu
// item would, so a key whose item is disabled (a read-only archive, nothing
// picked, the wrong pane) runs nothing.
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <QAction>
#include <QMenuBar>
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/window/LMainWindow.h"
#include "tests/support/qt/DialogTestKit.h"
#include "ui/framework/LClipboard.h"

#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "platform/cocoa/desktop/LCocoaMenuImpl.h"
#include "platform/cocoa/desktop/LMainMenu.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/UrlOpenRecorder.h"

namespace {

using tessary::test::MainWindowFixture;
using tessary::test::ScriptedAnswerer;
using tessary::test::ScriptedModalResponder;
using tessary::test::WaitFor;

// The commands the keys of the window's table give; they are recorded
// instead of run ('clos' hides the window, and Ctrl+, opens the settings
// through the application menu's item).
constexpr std::int32_t kKeyCommands[] = {3012, 3013, 3032, 3033, 3009, 3041, 3006, 3037, 3000, 3007, 3036, 3001,
                                         3035, 3093, 3087, 3089, 3048, 3049, 3132};

class KeyRecordingDialog : public MainDialog {
public:
    void OnCommand(std::int32_t id, std::int32_t detail) override {
        for (std::int32_t command : kKeyCommands) {
            if (id == command) {
                received.push_back(id);
                return;
            }
        }
        MainDialog::OnCommand(id, detail);
    }
    std::vector<std::int32_t> received;
};

class MainDialogKeysTest : public MainWindowFixture {
protected:
    KeyRecordingDialog& StartRecording() {
        auto dialog = std::make_unique<KeyRecordingDialog>();
        KeyRecordingDialog& recording = *dialog;
        window = std::move(dialog);
        window->SetUpMainWindow();
        EXPECT_TRUE(WaitFor([&] { return Top() != nullptr && Top()->isVisible(); }));
        Top()->activateWindow();
        EXPECT_TRUE(WaitFor([&] { return QApplication::activeWindow() == Top(); }));
        return recording;
    }
    // The key shown beside the window's first menu item of the command.
    QString MenuItemShortcut(std::int32_t command) const {
        for (QAction* action : Top()->findChildren<QAction*>()) {
            if (LCocoaMenuImpl::CommandOf(action) == command) return action->shortcut().toString();
        }
        return {};
    }
    // Presses the key on the widget that has the keyboard in the window.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr && focus->window() == Top() ? focus : Top(), key, modifiers);
    }
};

TEST_F(MainDialogKeysTest, AKeyRunsItsCommandOnlyWhileItsMenuItemIsEnabled) {
    ScriptedAnswerer answerer;
    KeyRecordingDialog& main = StartRecording();
    const std::string readOnly = MakeArchive("r.iso");
    const std::string editable = MakeArchive("e.zip");
    const struct Key {
        const char* label;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::int32_t command;
    } keys[] = {
        {"Delete", Qt::Key_Delete, Qt::NoModifier, 3012},
        {"F2", Qt::Key_F2, Qt::NoModifier, 3013},
        {"Ctrl+E", Qt::Key_E, Qt::ControlModifier, 3032},
        {"Ctrl+Shift+E", Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier, 3033},
        {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, 3009},
    };
    const struct State {
        const char* label;
        std::string archive;  // empty: none open
        std::int32_t pane;    // where the keyboard is
        std::vector<std::int32_t> enabled;  // the key commands whose items are enabled
    } states[] = {
        // With no archive the items keep their first state: the commands
        // run, and their guards answer.
        {"no archive", "", kMainFileList, {3012, 3013, 3032, 3033, 3009}},
        {"read-only, list", readOnly, kMainFileList, {3032, 3033, 3009}},
        {"read-only, tree", readOnly, kMainFolderTree, {3032, 3033, 3009}},
        {"editable, a row picked", editable, kMainFileList, {3012, 3032, 3033, 3009}},
        {"editable, a folder picked in the tree", editable, kMainFolderTree, {3012, 3013, 3032, 3033, 3009}},
    };
    for (const State& state : states) {
        SCOPED_TRACE(state.label);
        if (!state.archive.empty()) {
            ASSERT_TRUE(Open(state.archive));
        }
        LWindowMakeFirstResponder(window.get(), LFindControlView(window->view, state.pane));
        ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() != nullptr; }));
        window->SendCommand(state.pane == kMainFileList ? 3046 : 3060);  // the pane took the keyboard
        if (state.pane == kMainFileList && !state.archive.empty()) {
            SelectRows({"top.txt"});
            window->SendCommand(kMainListActivate);
        }
        if (state.pane == kMainFolderTree) {
            LTreeViewSelectItem(window.get(), kMainFolderTree, Child(Root(), "docs"));
            window->SendCommand(kMainTreeSelection);
        }
        window->UpdateControls();
        std::vector<std::int32_t> enabled;
        for (std::int32_t command : {3012, 3013, 3032, 3033, 3009}) {
            if (LMainMenuIsItemEnabled(command)) enabled.push_back(command);
        }
        EXPECT_EQ(enabled, state.enabled);
        for (const Key& key : keys) {
            SCOPED_TRACE(key.label);
            main.received.clear();
            Press(key.key, key.modifiers);
            const bool itemEnabled = LMainMenuIsItemEnabled(key.command);
            EXPECT_EQ(main.received, itemEnabled ? std::vector<std::int32_t>{key.command} : std::vector<std::int32_t>{});
        }
    }
    EXPECT_TRUE(answerer.boxes().empty()) << answerer.boxes()[0].headline << ": " << answerer.boxes()[0].text;
}

TEST_F(MainDialogKeysTest, EveryKeyOfTheTableRunsItsCommandAndEachShortcutHasOneOwner) {
    ScriptedAnswerer answerer;
    KeyRecordingDialog& main = StartRecording();
    ASSERT_TRUE(Open(MakeArchive("e.zip")));
    // A folder picked in the tree, files on the clipboard: every key's item
    // is enabled.
    LWindowMakeFirstResponder(window.get(), LFindControlView(window->view, kMainFolderTree));
    ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() != nullptr; }));
    window->SendCommand(3060);
    LTreeViewSelectItem(window.get(), kMainFolderTree, Child(Root(), "docs"));
    window->SendCommand(kMainTreeSelection);
    LStringList files(4);
    files.Add((source + "/top.txt").c_str());
    LClipboardSetFiles(files);
    window->UpdateControls();

    const struct Key {
        const char* label;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::int32_t command;  // 0: checked on its own below
    } keys[] = {
        {"Ctrl+Backspace", Qt::Key_Backspace, Qt::ControlModifier, 3041},
        {"Delete", Qt::Key_Delete, Qt::NoModifier, 3012},
        // A key of two commands gives the first of its table (the tool
        // bar's; it runs what the menu's does).
        {"Ctrl+F", Qt::Key_F, Qt::ControlModifier, 3037},
        {"Ctrl+N", Qt::Key_N, Qt::ControlModifier, 3000},
        {"Ctrl+T", Qt::Key_T, Qt::ControlModifier, 3036},
        {"Ctrl+L", Qt::Key_L, Qt::ControlModifier, 3035},
        {"Ctrl+Shift+E", Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier, 3033},
        {"Ctrl+E", Qt::Key_E, Qt::ControlModifier, 3032},
        {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, 3009},
        {"F2", Qt::Key_F2, Qt::NoModifier, 3013},
        {"Alt+F2", Qt::Key_F2, Qt::AltModifier, 3093},
        {"Ctrl+V", Qt::Key_V, Qt::ControlModifier, 3087},
        {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, 3089},
        {"Ctrl+X", Qt::Key_X, Qt::ControlModifier, 3132},
        // Back and Forward, with the folder tree holding the keyboard.
        {"Alt+Left", Qt::Key_Left, Qt::AltModifier, 3048},
        {"Alt+Right", Qt::Key_Right, Qt::AltModifier, 3049},
    };
    for (const Key& key : keys) {
        SCOPED_TRACE(key.label);
        main.received.clear();
        Press(key.key, key.modifiers);
        EXPECT_EQ(main.received, std::vector<std::int32_t>{key.command});
    }

    // The second commands of Ctrl+F, Ctrl+T and Ctrl+L are the menu's
    // items of the same operations: the menu shows the key beside them.
    for (const auto& [command, shortcut] : std::map<std::int32_t, QString>{
             {3006, QStringLiteral("Ctrl+F")}, {3007, QStringLiteral("Ctrl+T")}, {3001, QStringLiteral("Ctrl+L")}}) {
        SCOPED_TRACE(command);
        EXPECT_EQ(MenuItemShortcut(command), shortcut);
    }

    // Ctrl+, opens the settings sheet.
    {
        ScriptedModalResponder sheets;
        sheets.Then([](LWindow& sheet) { sheet.SendCommand(kLCommandCancel); });
        Press(Qt::Key_Comma, Qt::ControlModifier);
        EXPECT_EQ(sheets.titles(), std::vector<std::string>{"Tessary Settings"});
    }
    // Ctrl+W hides the window; it stays alive.
    Press(Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(WaitFor([&] { return !Top()->isVisible(); }));

    // No shortcut belongs to two items of the window: Qt would run neither.
    std::map<QString, QString> owners;
    for (QAction* action : Top()->findChildren<QAction*>()) {
        if (action->shortcut().isEmpty()) continue;
        const QString key = action->shortcut().toString();
        EXPECT_FALSE(owners.count(key)) << key.toStdString() << ": " << owners[key].toStdString() << " and "
                                        << action->text().toStdString();
        owners[key] = action->text();
    }
    EXPECT_EQ(owners.count(QStringLiteral("Ctrl+,")), 1u);
    EXPECT_TRUE(answerer.boxes().empty());
}

// Return, or Enter on the keypad, on a row of the file list does what a
// double click on it does: a folder is entered, and a file is taken out of
// the archive and opened with its program.
TEST_F(MainDialogKeysTest, ReturnOnARowOfTheFileListOpensItAsADoubleClickDoes) {
    ScriptedAnswerer answerer;
    tessary::test::UrlOpenRecorder opened;
    Start();
    ASSERT_TRUE(Open(MakeArchive("e.zip")));
    LTreeViewSelectItem(window.get(), kMainFolderTree, Root());
    window->FillFileList(Root());
    LWindowMakeFirstResponder(window.get(), LFindControlView(window->view, kMainFileList));
    ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() != nullptr; }));
    const auto shows = [&](const char* name) {
        const std::vector<std::string> rows = Rows();
        return std::find(rows.begin(), rows.end(), name) != rows.end();
    };
    const struct Step {
        const char* label;
        const char* row;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* then;  // a row the list shows afterwards
    } steps[] = {
        {"Return on a folder", "docs", Qt::Key_Return, Qt::NoModifier, "a.txt"},
        {"Enter on a folder", "sub", Qt::Key_Enter, Qt::KeypadModifier, "b.txt"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.label);
        ASSERT_TRUE(shows(step.row));
        SelectRows({step.row});
        Press(step.key, step.modifiers);
        EXPECT_TRUE(WaitFor([&] { return shows(step.then); }));
    }
    EXPECT_TRUE(opened.opened().empty());
    // A file: the program is asked to open the file taken out of the archive.
    SelectRows({"b.txt"});
    Press(Qt::Key_Return, Qt::NoModifier);
    ASSERT_TRUE(WaitFor([&] { return !opened.opened().empty(); }));
    const std::filesystem::path file(opened.opened().front());
    EXPECT_EQ(file.filename(), "b.txt");
    EXPECT_EQ(std::filesystem::file_size(file), 3u);
    EXPECT_TRUE(answerer.boxes().empty());
}

}  // namespace
