// The window's keys on real key presses: a key does what choosing its menu
// item would, so a key whose item is disabled (a read-only archive, nothing
// picked, the wrong pane) runs nothing.
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "platform/cocoa/desktop/LMainMenu.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/ScriptedAnswerer.h"

namespace {

using tessary::test::MainWindowFixture;
using tessary::test::ScriptedAnswerer;
using tessary::test::WaitFor;

// The commands the keys below give; they are recorded instead of run.
constexpr std::int32_t kKeyCommands[] = {3012, 3013, 3032, 3033, 3009};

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
        for (std::int32_t command : kKeyCommands) {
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

}  // namespace
