// Clipboard commands, pull-down lists and combo boxes (with their history)
// made and driven by id, hyperlinks and image controls by pixels, and
// turning a window dark.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <string>

#include "foundation/settings/Settings.h"
#include "platform/cocoa/controls/LCocoaComboBoxImpl.h"
#include "platform/cocoa/controls/LCocoaHyperLinkImpl.h"
#include "platform/cocoa/controls/LCocoaPullDownListImpl.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "platform/cocoa/controls/LControlTextFunctions.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "tests/support/qt/WindowTestKit.h"

using tessary::test::CreateShown;
using tessary::test::RecordingWindow;
using tessary::test::RunPendingEvents;
using tessary::test::ViewOf;
using tessary::test::WaitFor;

namespace {

// Exercises the functions that act on the contents of controls: clipboard commands, list
// selection, saved combo box history, link addresses and image placement, plus the switch to the
// dark theme. Each test creates its controls by id on a fresh window, calls the functions and then
// reads the result through another function or from the Qt widget itself. The history test also
// works through the user's settings, and its steps build on one another, since each load sees what
// the save before it wrote.
class ControlTextFunctions : public tessary::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        CreateShown(window, 600, 400);
    }
    QWidget* Control(std::int32_t id) { return LQtWidget(LFindControlView(window.view, id)); }
    std::string Text(std::int32_t id) {
        char buffer[kLShortStringSize] = {};
        LControlGetText(&window, id, buffer);
        return buffer;
    }

    RecordingWindow window;
};

TEST_F(ControlTextFunctions, ClipboardCommandsGoToTheFocusedInput) {
    LTextInputCreate(&window, 10, LTextInputFormat{}, 10, 10, 200);
    auto* input = static_cast<QLineEdit*>(Control(10));
    // A widget only has the keyboard focus while its window is active, so the window is activated
    // first. Both changes can take effect late, hence the wait before typing.
    ViewOf(window)->window()->activateWindow();
    input->setFocus();
    ASSERT_TRUE(WaitFor([&] { return input->hasFocus(); }));
    QTest::keyClicks(input, "archive");
    EXPECT_TRUE(LIsEditingText());
    input->selectAll();
    // Cutting works on the selection, so the whole text is selected first. The clipboard keeps the
    // word afterwards, which is why pasting twice gives it twice.
    LControlCut(&window, 10);
    EXPECT_EQ(Text(10), "");
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("archive"));
    LControlPaste(&window, 10);
    LControlPaste(&window, 10);
    EXPECT_EQ(Text(10), "archivearchive");
    // Focus alone doesn't count as editing: once the focused input is read-only, LIsEditingText
    // answers false.
    input->setReadOnly(true);
    EXPECT_FALSE(LIsEditingText());
    // Another id: nothing happens.
    LControlPaste(&window, 11);
    EXPECT_EQ(Text(10), "archivearchive");
}

TEST_F(ControlTextFunctions, PullDownListsChooseByIdAndSendTheirId) {
    LPullDownListCreate(&window, 20, 10, 10, 150, 21);
    EXPECT_EQ(Control(20)->height(), 24) << "the light bezel's 3 points";
    LPullDownListCreateForLayout(&window, 21);
    // Until a layout places it, the list waits above the visible area at y = -300 with a
    // provisional size of 500 by 30.
    EXPECT_EQ(Control(21)->geometry(), QRect(0, -300, 500, 30));
    LPullDownListSelect(&window, 20, 0);  // empty: nothing
    EXPECT_EQ(LPullDownListGetSelection(&window, 20), -1);
    EXPECT_EQ(LPullDownListAddItem(&window, 20, "Fastest"), 0);
    EXPECT_EQ(LPullDownListAddItem(&window, 20, "Best"), 1);
    LPullDownListSelect(&window, 20, 1);
    EXPECT_EQ(LPullDownListGetSelection(&window, 20), 1);
    // The command sent on a change of selection is the control's own id, set at creation without a
    // separate call.
    EXPECT_EQ(static_cast<LCocoaPullDownListImpl*>(Control(20))->SelectionChangeCommand(), 20);
}

TEST_F(ControlTextFunctions, ComboBoxesKeepTheirHistory) {
    LComboBoxCreate(&window, 30, 10, 10, 200);
    EXPECT_EQ(Control(30)->height(), 24);
    const char* section = "ComboHistory/Destination";
    // "Item 1" to "Item 3" are the list and "Item 0" is the text of the field. After loading, "/c"
    // is therefore at index 2 while the field shows "/b". The search is case-sensitive, so "/C"
    // isn't found.
    SettingsWriteStringCurrentUser(section, "Count", "3");
    SettingsWriteStringCurrentUser(section, "Item 1", "/a");
    SettingsWriteStringCurrentUser(section, "Item 2", "/b");
    SettingsWriteStringCurrentUser(section, "Item 3", "/c");
    SettingsWriteStringCurrentUser(section, "Item 0", "/b");
    LComboBoxLoadHistory(&window, 30, section);
    EXPECT_EQ(LComboBoxFindItem(&window, 30, "/c"), 2);
    EXPECT_EQ(LComboBoxFindItem(&window, 30, "/C"), -1);
    EXPECT_EQ(Text(30), "/b");

    // Saving puts the current text first and drops its older place in the list: "/a", "/b", "/c"
    // with "/c" chosen becomes "/c", "/a", "/b". Loading again shows that this order was really
    // stored.
    LComboBoxSelectText(&window, 30, "/c");
    LComboBoxSaveHistory(&window, 30, section);
    LComboBoxLoadHistory(&window, 30, section);
    EXPECT_EQ(LComboBoxFindItem(&window, 30, "/c"), 0);
    EXPECT_EQ(LComboBoxFindItem(&window, 30, "/a"), 1);
    EXPECT_EQ(LComboBoxFindItem(&window, 30, "/b"), 2);
    EXPECT_EQ(Text(30), "/c");

    // A hand-edited count far beyond the history loads what the nine entries
    // hold (absent ones as one empty entry) instead of looping to it.
    SettingsWriteStringCurrentUser(section, "Count", "2147483647");
    LComboBoxLoadHistory(&window, 30, section);
    // The three stored paths plus a single empty entry make 4. The absent items all read as empty,
    // and a text already in the list isn't added again.
    EXPECT_EQ(static_cast<LCocoaComboBoxImpl*>(Control(30))->Manager()->GetItemCount(), 4);
    EXPECT_EQ(LComboBoxFindItem(&window, 30, "/b"), 2);
    EXPECT_EQ(LComboBoxFindItem(&window, 30, ""), 3);

    LComboBoxDeleteAllItems(&window, 30);
    EXPECT_EQ(LComboBoxFindItem(&window, 30, "/a"), -1);
}

TEST_F(ControlTextFunctions, HyperLinksAndImagesByPixels) {
    LHyperLinkCreate(&window, 40, "Help", "https://example.org/help page", 20, 30, 100, 20);
    auto* link = static_cast<LCocoaHyperLinkImpl*>(Control(40));
    EXPECT_EQ(link->geometry(), QRect(20, 30, 100, 20));
    // The space in the address is percent-encoded, so the stored URL differs from the string
    // passed in.
    EXPECT_EQ(link->URL(), "https://example.org/help%20page");
    LHyperLinkSetURL(&window, 40, "https://example.org/");
    EXPECT_EQ(link->URL(), "https://example.org/");

    // The y given here includes the toolbar's height, yet the control must end up at 50. The
    // function takes that height off again, so a caller that leaves it out would place the image
    // too high by that amount.
    LImageControlCreate(&window, 41, 0, 10, 50 + LWindowGetToolbarHeight(window.view), 32, 32);
    EXPECT_EQ(Control(41)->geometry(), QRect(10, 50, 32, 32));
}

TEST_F(ControlTextFunctions, EnablingTheDarkThemeMarksTheWindowOnce) {
    // The flag is cleared first so that the call has something to change, whatever the window
    // started with.
    window.darkTheme = false;
    LWindowEnableDarkTheme(&window);
    EXPECT_TRUE(window.darkTheme);
    // Light look: nothing else changes, and a second call does nothing.
    EXPECT_EQ(window.titleBarLabel, nullptr);
    LWindowEnableDarkTheme(&window);
    EXPECT_EQ(window.titleBarLabel, nullptr);
}

}  // namespace
