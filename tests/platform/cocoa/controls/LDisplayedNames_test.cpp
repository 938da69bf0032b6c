// A file or entry name that is not UTF-8 (a zip made on another system in its
// code page, or bytes in no encoding) reads the same way wherever the window
// shows it: a bubble, a menu item added for a file, a progress window's line,
// a button's title. None of them shows replacement marks.
#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "platform/cocoa/controls/LTooltipFunctions.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "platform/cocoa/desktop/LCocoaMenuImpl.h"
#include "platform/cocoa/desktop/LCocoaTooltipImpl.h"
#include "platform/cocoa/desktop/LMainMenu.h"
#include "platform/cocoa/desktop/LMenu.h"
#include "tests/support/qt/WindowTestKit.h"

using tessary::test::CreateShown;
using tessary::test::RecordingWindow;
using tessary::test::ViewOf;
using tessary::test::WaitFor;

namespace {

// Sends names that are not valid UTF-8 through four ways of showing text, then reads back what the
// Qt object holds and compares it with one expected spelling. The fixture supplies what those ways
// share: a window with control 10 for the bubble to point at, and a menu bar whose File submenu
// holds item 3003, before which new items go. TearDown detaches the main menu while the bar and
// the window still exist.
class DisplayedNames : public tessary::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        CreateShown(window, 600, 400);
        LTextStaticCreate(&window, 10, "Target", LTextStaticFormat{}, 100, 100, 80, 20);
        LMainMenuSet(&bar, &window);
        LMenuResetTableDepth();
        const std::vector<LMenuTableRecord> table = {{-1, "File", 0}, {3003, "Clear Recent", 0}, {-1, nullptr, 0}};
        LMenuAddSubmenuFromTable(LMainMenuHolder(), table.data(), 0, static_cast<int>(table.size()), nullptr, 0);
    }
    void TearDown() override {
        LMainMenuSet(nullptr, nullptr);
        WindowTest::TearDown();
    }

    RecordingWindow window;
    QMenuBar bar;
};

TEST_F(DisplayedNames, ANameInACodePageOrInNoEncodingReadsTheSameEverywhere) {
    // A place shows the name and returns the text found there. When nothing is found it returns a
    // note in brackets, so the comparison fails with a readable reason and no null pointer is
    // followed.
    struct Place {
        const char* what;
        std::function<QString(const char* name)> shown;
    };
    std::int32_t next = 0;
    const std::vector<Place> places = {
        {"bubble at a control",
         [&](const char* name) {
             LBubbleTip* record = LWindowBubbleTip(&window);
             LTooltipShowAtControl(&window, record, 10, name);
             LCocoaTooltipImpl* tip = record->ExistingTooltip();
             // The bubble need not be up when the call returns, so its text is read only once it
             // is shown and visible.
             if (!tip || !WaitFor([&] { return tip->IsShown() && tip->isVisible(); })) return QString("(not shown)");
             return tip->View()->Text();
         }},
        {"recent file's menu item",
         [&](const char* name) {
             const std::int32_t command = 3100 + ++next;
             LMainMenuInsertItemBefore(command, 3003, name);
             QMenu* file = LCocoaMenuImpl::GetSubmenu(&bar, "File");
             // Looked up by command, since the title is the very thing under test.
             QAction* item = file ? LCocoaMenuImpl::FindFirstItem(file, command) : nullptr;
             return item ? item->text() : QString("(no item)");
         }},
        {"progress window's line",
         [&](const char* name) {
             const std::int32_t id = 200 + ++next;
             LTextStaticCreate(&window, id, name, LTextStaticFormat{}, 200, 10 + 25 * next, 300, 20);
             auto* line = qobject_cast<QLabel*>(LQtWidget(LFindControlView(window.view, id)));
             return line ? line->text() : QString("(no line)");
         }},
        {"button title",
         [&](const char* name) {
             const std::int32_t id = 200 + ++next;
             LButtonCreatePush(&window, id, name, 10, 10 + 25 * next, 200, 21);
             auto* button = qobject_cast<QAbstractButton*>(LQtWidget(LFindControlView(window.view, id)));
             return button ? button->text() : QString("(no button)");
         }},
    };
    // Such a name reads as Mac OS Roman, the rule for every view.
    const struct {
        // Neither name is valid UTF-8: 0x82 is a continuation byte with no lead, 0xE9 wants two
        // continuation bytes but meets a "t", and 0xFF never occurs. In Mac OS Roman they are
        // U+00C7, U+00C8 and U+02C7, which the second column spells in UTF-8.
        const char* bytes;
        const char* shown;
    } names[] = {
        {"caf\x82.txt", "caf\xC3\x87.txt"},
        {"\xE9t\xE9 \xFF.txt", "\xC3\x88t\xC3\x88 \xCB\x87.txt"},
    };
    for (const Place& place : places) {
        for (const auto& name : names) {
            const QString shown = place.shown(name.bytes);
            // Checked apart from the spelling, so a failed decoding is told from a wrong choice of
            // encoding.
            EXPECT_FALSE(shown.contains(QChar::ReplacementCharacter)) << place.what << ": " << shown.toStdString();
            EXPECT_EQ(shown.toStdString(), name.shown) << place.what;
        }
    }
}

}  // namespace
