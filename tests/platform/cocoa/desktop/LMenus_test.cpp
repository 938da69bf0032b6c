// Menus built from tables, commands of chosen items, the main menu during a
// modal run, key equivalents and the display text of keys.
#include <QMenu>
#include <QMenuBar>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QShortcutEvent>
#include <QTest>
#include <cctype>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/desktop/LCocoaMenuImpl.h"
#include "platform/cocoa/desktop/LMainMenu.h"
#include "platform/cocoa/desktop/LMenu.h"
#include "platform/cocoa/controls/LViewHandlers.h"
#include "ui/framework/LKeyHandler.h"
#include "ui/framework/LPaintControl.h"
#include "tests/support/qt/WindowTestKit.h"
#include "ui/framework/LKey.h"

using tessary::test::CreateShown;
using tessary::test::RecordingWindow;

namespace {

using Strings = std::vector<std::string>;

// The fixture makes `bar` the application's main menu with `window` as the window it serves. Tests
// choose items by triggering their actions and then read from `window.Ids()` which commands
// arrived and in what order. Tests that need a main menu fill the bar through `Build`; the others
// work on a context menu of their own.
class Menus : public tessary::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        CreateShown(window);
        LMainMenuSet(&bar, &window);
    }
    void TearDown() override {
        // The main menu is registered with pointers to two members of the fixture, so they are
        // taken back before the fixture is destroyed.
        LMainMenuSet(nullptr, nullptr);
        WindowTest::TearDown();
    }
    // Feeds the table to the main menu one top-level submenu at a time. An empty shortcut list is
    // passed on with a count of 0.
    void Build(const std::vector<LMenuTableRecord>& table, const std::vector<LMenuShortcut>& shortcuts = {}) {
        LMenuResetTableDepth();
        const int count = static_cast<int>(table.size());
        // There is no increment because each call returns the index at which the next one
        // continues. In `kTable` the top-level menus start at records 0 and 8, and reaching 12
        // ends the loop. A return value that did not advance would loop forever.
        for (int index = 0; index < count;) {
            index = LMenuAddSubmenuFromTable(LMainMenuHolder(), table.data(), index, count, shortcuts.data(),
                                             static_cast<int>(shortcuts.size()));
        }
    }
    Strings TopTitles() const {
        Strings titles;
        for (QAction* item : bar.actions()) titles.push_back(item->text().toStdString());
        return titles;
    }

    RecordingWindow window;
    QMenuBar bar;
};

// A record of -1 with a title opens a submenu and -1 without one closes the innermost open
// submenu, so the two must balance: the two closing records in a row end "Recent" and then "File".
// A record of 0 without a title is a separator. In titles a single "&" is not shown, "&&" stands
// for one "&", and the part after the tab is left out of the item's text.
const std::vector<LMenuTableRecord> kTable = {
    {-1, "&File", 0},   {3001, "&Open...\tCtrl+O", 0}, {0, nullptr, 0},      {-3002, "Close", 0},
    {-1, "Recent", 0},  {3003, "None", 0},             {-1, nullptr, 0},     {-1, nullptr, 0},
    {-1, "&Edit", 0},   {3010, "Cu&t", 0},             {3011, "Save && Quit", 0}, {-1, nullptr, 0},
};

TEST_F(Menus, TablesBuildMenusAndBuildingAgainReplacesThem) {
    Build(kTable);
    Build(kTable);
    EXPECT_EQ(TopTitles(), (Strings{"File", "Edit"}));
    // Submenus are looked up by the title as shown, without the "&" of the table.
    QMenu* file = LCocoaMenuImpl::GetSubmenu(&bar, "File");
    ASSERT_NE(file, nullptr);
    Strings items;
    // A submenu appears among its parent's actions as an ordinary item, which is why "Recent" is
    // in the expected list but its "None" is not.
    for (QAction* item : file->actions()) items.push_back(item->isSeparator() ? "-" : item->text().toStdString());
    EXPECT_EQ(items, (Strings{"Open...", "-", "Close", "Recent"}));
    char title[kLShortStringSize];
    EXPECT_TRUE(LMainMenuGetItemTitle(3011, title));
    EXPECT_STREQ(title, "Save & Quit");
    EXPECT_TRUE(LMainMenuGetItemTitle(3002, title)) << "a negative record adds the negated command";
    EXPECT_TRUE(LMainMenuGetItemTitle(3003, title)) << "submenus nest";
    EXPECT_FALSE(LMainMenuGetItemTitle(4000, title));
    // A command without an item counts as disabled.
    EXPECT_FALSE(LMainMenuIsItemEnabled(4000));

    // "Help" finds the application's help menu.
    QMenu help("Help");
    // `help` is a local object, so the registration is undone a few lines below, before the menu
    // goes out of scope.
    LMainMenuSetHelpMenu(&help);
    EXPECT_EQ(LMenuFindSubmenu(LMainMenuHolder(), "Help"), &help);
    LMainMenuSetHelpMenu(nullptr);

    // Removing reaches every depth; deleting keeps to the own level and the
    // submenus of kept items.
    EXPECT_TRUE(LCocoaMenuImpl::RemoveItem(&bar, 3003));
    // Command 3003 sits in "Recent", a submenu of "File", so finding it gone shows that removal
    // started at the bar went down two levels.
    EXPECT_FALSE(LMainMenuGetItemTitle(3003, title));
    LCocoaMenuImpl::DeleteItem(&bar, 3010);
    EXPECT_FALSE(LMainMenuGetItemTitle(3010, title));
    // Command 3001 is the first item of "File", so an item inserted before it becomes the first
    // action of that menu.
    LMainMenuInsertItemBefore(3020, 3001, "First");
    EXPECT_EQ(file->actions().first()->text(), "First");
}

TEST_F(Menus, ChosenItemsSendTheirCommandToTheOwningWindow) {
    Build(kTable);
    // Command 3010 is one level below the bar and 3003 two levels below it; both must reach the
    // same window.
    LCocoaMenuImpl::FindFirstItem(&bar, 3010)->trigger();
    LCocoaMenuImpl::FindFirstItem(&bar, 3003)->trigger();
    EXPECT_EQ(window.Ids(), (std::vector<std::int32_t>{3010, 3003}));

    // A context menu of another window, and the pop-up window override.
    RecordingWindow other;
    CreateShown(other);
    LMenu context("Context", &other);
    LCocoaMenuImpl::AddItem(context.menu, 77, "Do");
    LCocoaMenuImpl::FindFirstItem(context.menu, 77)->trigger();
    EXPECT_EQ(other.Ids(), (std::vector<std::int32_t>{77}));
    // The pop-up window takes precedence over the window the context menu was made with: the same
    // item that just sent 77 to `other` now sends it to `window`.
    LMenuSetCurrentPopupMenuWindow(&window);
    LCocoaMenuImpl::FindFirstItem(context.menu, 77)->trigger();
    // The override is state outside the test and points to a fixture member, so it is cleared as
    // soon as the item has been triggered.
    LMenuSetCurrentPopupMenuWindow(nullptr);
    EXPECT_EQ(window.Ids(), (std::vector<std::int32_t>{3010, 3003, 77}));

    // The opening command of a delegate.
    LMainMenuDelegate delegate(qobject_cast<QMenu*>(context.menu), &window, 88);
    // The signal is emitted by hand, so no menu has to open on screen. Only the last command is
    // compared because the earlier ones are still recorded.
    emit qobject_cast<QMenu*>(context.menu)->aboutToShow();
    EXPECT_EQ(window.Ids().back(), 88);
}

// Choosing an item first ends the edit in progress, and the end of an edit
// may close the window (a dialog that ends on its field's last edit). The
// views of a window deleted in full screen stay up a while: the item's
// command then goes nowhere.
TEST_F(Menus, AnItemWhoseEditEndedItsWindowSendsNothing) {
    // Allocated on the heap because the field's handler below deletes it in the middle of the
    // test.
    auto* gone = new RecordingWindow;
    CreateShown(*gone);
    auto* field = new QLineEdit(tessary::test::ViewOf(*gone));
    field->show();
    LMenu context("Context", gone);
    LCocoaMenuImpl::AddItem(context.menu, 77, "Do");
    // The guarded pointer turns null when the full-screen widget is destroyed, which is how the
    // test later learns that the views are really gone.
    QPointer<QWidget> top = tessary::test::ShowFullScreen(*gone);
    ASSERT_FALSE(top.isNull());
    field->setFocus();
    // Focus arrives asynchronously. Without the wait the keys could be typed before the field has
    // an edit in progress to end.
    ASSERT_TRUE(tessary::test::WaitFor([&] { return QApplication::focusWidget() == field; }));
    QTest::keyClicks(field, "typed");
    bool ended = false;
    // The window is deleted from inside a signal of its own field, while the chosen item is still
    // being handled. From here on `gone` must not be used.
    QObject::connect(field, &QLineEdit::editingFinished, [&] {
        ended = true;
        delete gone;
    });

    LCocoaMenuImpl::FindFirstItem(context.menu, 77)->trigger();
    EXPECT_TRUE(ended) << "the edit ended before the command";
    // Waiting for the views to go leaves time for a late command to show up. Since the deleted
    // window can't be asked, the check looks at the main menu's window: the command must not fall
    // back to it.
    ASSERT_TRUE(tessary::test::WaitFor([&] { return top.isNull(); }));
    EXPECT_TRUE(window.Ids().empty());
}

// Only an edit in progress ends: a read-only field keeps its focus, and the
// command still goes out.
TEST_F(Menus, AnItemLeavesAReadOnlyFieldAlone) {
    auto* field = new QLineEdit(tessary::test::ViewOf(window));
    field->setReadOnly(true);
    field->show();
    LMenu context("Context", &window);
    LCocoaMenuImpl::AddItem(context.menu, 78, "Do");
    // The field can only become the focus widget while its window is active.
    tessary::test::ViewOf(window)->window()->activateWindow();
    field->setFocus();
    ASSERT_TRUE(tessary::test::WaitFor([&] { return QApplication::focusWidget() == field; }));
    bool ended = false;
    QObject::connect(field, &QLineEdit::editingFinished, [&] { ended = true; });
    LCocoaMenuImpl::FindFirstItem(context.menu, 78)->trigger();
    // Three things are checked together: the edit was not ended, the focus did not move, and the
    // command still arrived.
    EXPECT_FALSE(ended);
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(window.Ids(), (std::vector<std::int32_t>{78}));
}

TEST_F(Menus, ItemsAreDisabledDuringAModalRun) {
    Build(kTable);
    // Starts as true so that the test fails if the callback below never runs.
    bool enabledDuringRun = true;
    RecordingWindow dialog;
    LWindowCreate(&dialog, 300, 200, kLWindowTitled | kLWindowClosable, false, window.view);
    // The state has to be read while the modal run is on, so the check sits in the dialog's own
    // command handler. It acts on the ready command only, and ending the dialog there lets `Open`
    // return.
    dialog.onCommand = [&](RecordingWindow& w, std::int32_t id, std::int32_t) {
        if (id != kLCommandWindowReady) return;
        enabledDuringRun = LCocoaMenuImpl::GetSubmenu(&bar, "File")->menuAction()->isEnabled();
        w.EndDialog(kLCommandOK);
    };
    dialog.Open(&window, kLShowCentredOnOwner);
    EXPECT_FALSE(enabledDuringRun);
    // The end of the run must enable the menu again without any call from the test.
    EXPECT_TRUE(LCocoaMenuImpl::GetSubmenu(&bar, "File")->menuAction()->isEnabled());
    EXPECT_TRUE(LMainMenuIsItemEnabled(3001));
}

TEST(MenuKeys, KeyEquivalents) {
    // `code` is the key with its modifiers, `text` and `mask` are the menu key equivalent made
    // from it, and `sequence` is the Qt shortcut made from that equivalent.
    struct Case {
        std::uint32_t code;
        const char* text;
        std::uint32_t mask;
        const char* sequence;
    };
    // Shift stays in the mask for a letter, so Shift+E gives "e" plus Shift. For '1' it goes into
    // the character instead: the text becomes "!" and the mask keeps Command alone. In the
    // sequences Command reads as "Ctrl" and Control as "Meta", because Qt swaps the two names on
    // macOS.
    const Case cases[] = {
        {'S' | kLKeyCommand, "s", kLKeyCommand, "Ctrl+S"},
        {'E' | kLKeyCommand | kLKeyShift, "e", kLKeyCommand | kLKeyShift, "Ctrl+Shift+E"},
        {'1' | kLKeyCommand | kLKeyShift, "!", kLKeyCommand, "Ctrl+!"},
        {',' | kLKeyCommand | kLKeyOption, ",", kLKeyCommand | kLKeyOption, "Ctrl+Alt+,"},
        {LKeyCodeOfHardwareKey(96, kLKeyShift), "\xEF\x9C\x88", kLKeyShift, "Shift+F5"},
        {LKeyCodeOfHardwareKey(51, kLKeyCommand), "\x08", kLKeyCommand, "Ctrl+Backspace"},
        {LKeyCodeOfHardwareKey(126, kLKeyControl), "\xEF\x9C\x80", kLKeyControl, "Meta+Up"},
    };
    for (const Case& c : cases) {
        const LKeyEquivalent equivalent = LMenuKeyEquivalentForKey(LKey(c.code, true));
        EXPECT_EQ(equivalent.text.toStdString(), c.text) << std::hex << c.code;
        EXPECT_EQ(equivalent.modifierMask, c.mask) << std::hex << c.code;
        EXPECT_EQ(LMenuKeySequence(equivalent).toString().toStdString(), c.sequence) << std::hex << c.code;
    }
}

TEST(MenuKeys, DisplayTexts) {
    struct Case {
        std::uint32_t code;
        const char* text;
    };
    // Modifier signs come in the fixed order Control, Option, Shift, Command, whatever the order
    // in the code. Shift+1 shows "!" without a Shift sign, since the character already tells it.
    // Modifiers without a key show just their signs, a hardware key without a name shows
    // "Unknown", and code 0 gives an empty text.
    const Case cases[] = {
        {'S' | kLKeyCommand, "\u2318S"},
        {' ' | kLKeyControl | kLKeyOption | kLKeyCommand, "\u2303\u2325\u2318Space"},
        {'1' | kLKeyCommand | kLKeyShift, "\u2318!"},
        {LKeyCodeOfHardwareKey(96, kLKeyShift), "\u21E7F5"},
        {kLKeyCommand | kLKeyShift, "\u21E7\u2318"},
        {LKeyCodeOfHardwareKey(102, kLKeyCommand), "\u2318Unknown"},
        {0, ""},
    };
    for (const Case& c : cases) {
        char text[kLShortStringSize];
        LKey::GetDisplayText(LKey(c.code, true), text);
        EXPECT_STREQ(text, c.text) << std::hex << c.code;
    }
    // This is the distinction behind the rows above: with '1' Shift selects another character,
    // while with 'A' it remains a modifier of its own.
    EXPECT_TRUE(LKeyIsShiftSensitive(LKey('1', true)));
    EXPECT_FALSE(LKeyIsShiftSensitive(LKey('A', true)));
}

TEST_F(Menus, ShortcutTablesGiveItemsTheirKeys) {
    // The first shortcut is given while the menus are built, the second below is set on an item
    // that already exists. Both tables match by command.
    Build(kTable, {{LKey('O' | kLKeyCommand, true), 3001}});
    EXPECT_EQ(LCocoaMenuImpl::FindFirstItem(&bar, 3001)->shortcut().toString(), "Ctrl+O");
    const LMenuShortcut table[] = {{LKey('X' | kLKeyCommand, true), 3010}};
    LMainMenuSetItemShortcut(3010, table, 1);
    EXPECT_EQ(LCocoaMenuImpl::FindFirstItem(&bar, 3010)->shortcut().toString(), "Ctrl+X");
}

}  // namespace

namespace {

// Takes the keys it is told to, as a control of the window would.
class TakingKeyHandler : public LKeyHandler {
public:
    bool OnKeyDown(std::uint64_t) override { return takeKeyDown; }
    // Records the character even when it is refused, so a test can tell that it was offered.
    bool OnChar(std::int8_t c) override {
        chars.push_back(c);
        return takeChar;
    }
    bool takeKeyDown = false;
    bool takeChar = false;
    std::vector<std::int8_t> chars;
};

class RecordingPaintControl : public LPaintControl {
public:
    void OnCommand(std::int32_t id, std::int32_t detail) override { commands.emplace_back(id, detail); }
    std::vector<std::pair<std::int32_t, std::int32_t>> commands;
};

// Delivers the shortcut straight to the action, so neither focus nor a matching key on the item is
// needed. `sendEvent` returns after the event was handled, and the result can be checked at once.
void PressShortcut(QAction* item, const char* keys) {
    QShortcutEvent event(QKeySequence(keys), 0);
    QCoreApplication::sendEvent(item, &event);
}

}  // namespace

TEST_F(Menus, AShortcutGoesToTheWindowsKeyHandlerFirst) {
    LMenu context("Context", &window);
    QAction* withCommand = LCocoaMenuImpl::AddItem(context.menu, 77, "Do");
    QAction* plain = LCocoaMenuImpl::AddItem(context.menu, 78, "Plain");
    TakingKeyHandler handler;
    // The handler is a local object, so it is taken off the view again at the end of the test.
    LViewSetKeyHandler(window.view, &handler);
    struct Case {
        QAction* item;
        const char* keys;
        bool takeKeyDown;
        bool takeChar;
        bool sent;
    };
    // Each row names what the handler takes and whether the command is still sent. The second row
    // would fail if the character were offered with Command held, because the handler is set to
    // take it.
    const Case cases[] = {
        {withCommand, "Ctrl+K", true, false, false},  // the control took the key
        {withCommand, "Ctrl+K", false, true, true},   // with Command the character is not offered
        {plain, "K", false, true, false},             // the control took the typed character
        {plain, "K", false, false, true},
    };
    for (const Case& c : cases) {
        window.commands.clear();
        handler.takeKeyDown = c.takeKeyDown;
        handler.takeChar = c.takeChar;
        PressShortcut(c.item, c.keys);
        EXPECT_EQ(!window.Ids().empty(), c.sent) << c.keys;
    }
    EXPECT_FALSE(handler.chars.empty());
    // Compared without regard to case, since the test does not fix whether the handler gets 'k' or
    // 'K'.
    EXPECT_EQ(std::toupper(handler.chars.back()), 'K');
    // Chosen with the mouse (no key), the command goes straight on.
    handler.takeKeyDown = handler.takeChar = true;
    window.commands.clear();
    withCommand->trigger();
    EXPECT_EQ(window.Ids(), (std::vector<std::int32_t>{77}));
    LViewSetKeyHandler(window.view, nullptr);
}

// Takes the repeats of a held key it is told to, and counts what reaches it.
class RepeatCountingKeyHandler : public LKeyHandler {
public:
    // Never takes the first press, so that one goes on to the menu in both halves of the test.
    bool OnKeyDown(std::uint64_t) override {
        ++downs;
        return false;
    }
    bool OnKeyRepeat(std::uint64_t) override {
        ++repeats;
        return takeRepeats;
    }
    int downs = 0, repeats = 0;
    bool takeRepeats = false;
};

// A held menu key: its first press reaches the window's key handler as a key
// down, the presses the keyboard repeats as repeats.
TEST_F(Menus, ARepeatedShortcutKeyReachesTheKeyHandlersRepeat) {
    LMenu context("Context", &window);
    QAction* item = LCocoaMenuImpl::AddItem(context.menu, 77, "Do");
    LMenuSetItemShortcut(context.menu, 77, LKey('K' | kLKeyCommand, true));
    QWidget* top = tessary::test::ViewOf(window)->window();
    top->addAction(item);  // the key works while the window is active
    ASSERT_TRUE(tessary::test::WaitFor([&] { return QApplication::activeWindow() == top; }));
    RepeatCountingKeyHandler handler;
    LViewSetKeyHandler(window.view, &handler);
    // One press and its release, both marked as repeated or not, in the way a held key arrives in
    // Qt as a series of such pairs.
    auto press = [&](bool repeat) {
        QTest::simulateEvent(top, true, Qt::Key_K, Qt::ControlModifier, "k", repeat);
        QTest::simulateEvent(top, false, Qt::Key_K, Qt::ControlModifier, "k", repeat);
    };
    press(false);
    press(true);
    press(true);
    // Of the three presses one counts as a key down and two as repeats. The handler refused them
    // all, so the command was sent three times.
    EXPECT_EQ(handler.downs, 1);
    EXPECT_EQ(handler.repeats, 2);
    EXPECT_EQ(window.Ids(), (std::vector<std::int32_t>{77, 77, 77}));
    // A handler that takes the repeats keeps them from the menu.
    handler.takeRepeats = true;
    window.commands.clear();
    press(false);
    press(true);
    // The first press is still refused and sends 77; the repeat is taken by the handler and sends
    // nothing.
    EXPECT_EQ(window.Ids(), (std::vector<std::int32_t>{77}));
    LViewSetKeyHandler(window.view, nullptr);
}

TEST_F(Menus, ThePopUpPaintControlTakesTheChosenItemBeforeAnyWindow) {
    LMenu context("Context", &window);
    QAction* item = LCocoaMenuImpl::AddItem(context.menu, 77, "Do");
    RecordingPaintControl control;
    LMenuSetCurrentPopupMenuPaintControl(&control);
    // The window is set as well, and it is also the context menu's own window, so both other ways
    // for the command are open. The paint control must win over them, and the window must not get
    // a second copy.
    LMenuSetCurrentPopupMenuWindow(&window);
    item->trigger();
    // Both overrides point to objects that end with the test, so they are cleared before anything
    // is checked.
    LMenuSetCurrentPopupMenuPaintControl(nullptr);
    LMenuSetCurrentPopupMenuWindow(nullptr);
    EXPECT_EQ(control.commands, (std::vector<std::pair<std::int32_t, std::int32_t>>{{77, 0}}));
    EXPECT_TRUE(window.Ids().empty());
}

TEST_F(Menus, ASubmenuAttachedWhileModalRunsDisableTheMenuKeepsTheCount) {
    Build(kTable);
    // Two calls stand for two nested modal runs, so the count is 2 when the submenu is attached.
    LMainMenuBeginDisable();
    LMainMenuBeginDisable();
    QMenu recent("Recent files");
    LCocoaMenuImpl::AddItem(&recent, 3099, "a.zip");
    QAction* open = LCocoaMenuImpl::FindFirstItem(&bar, 3001);
    ASSERT_NE(open, nullptr);
    // At the moment the submenu is attached the main menu is enabled: its
    // count is down to 0 and every top-level item is enabled.
    int countWhenAttached = -1;
    bool topLevelEnabledWhenAttached = false;
    // The action reports a change when it gets its menu, which is the one moment the temporary
    // state can be observed from outside.
    QObject::connect(open, &QAction::changed, &bar, [&] {
        // Changes from before the menu is set are skipped, and so are those after the first
        // reading, when the count may already be restored.
        if (!open->menu() || countWhenAttached >= 0) return;
        countWhenAttached = LMainMenuDisableCount();
        topLevelEnabledWhenAttached = true;
        for (QAction* top : bar.actions()) topLevelEnabledWhenAttached &= top->isEnabled();
    });
    LCocoaMenuImpl::AddSubmenu(&bar, 3001, &recent);
    ASSERT_NE(open->menu(), nullptr);
    EXPECT_EQ(countWhenAttached, 0);
    EXPECT_TRUE(topLevelEnabledWhenAttached);
    // The submenu takes over the text of the item it is attached to, in place of its own "Recent
    // files".
    EXPECT_EQ(open->menu()->title(), open->text());
    // Attaching brought the count to 0 for a moment but must put back the full 2, not just a plain
    // disabled state. Otherwise the two ends below would not balance.
    EXPECT_EQ(LMainMenuDisableCount(), 2);
    EXPECT_FALSE(LCocoaMenuImpl::GetSubmenu(&bar, "File")->menuAction()->isEnabled());
    LMainMenuEndDisable();
    LMainMenuEndDisable();
    EXPECT_TRUE(LCocoaMenuImpl::GetSubmenu(&bar, "File")->menuAction()->isEnabled());
}

TEST(MenuImages, AnItemShowsOnePictureCheckedAndAnotherUnchecked) {
    QAction item("Item");
    item.setCheckable(true);
    QPixmap red(16, 16), blue(16, 16);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    LCocoaMenuImpl::SetItemImage(&item, QIcon(red), QIcon(blue));
    // Qt's On state of an icon belongs to a checked item and Off to an unchecked one, so the first
    // picture given is the checked one.
    EXPECT_EQ(item.icon().pixmap(16, QIcon::Normal, QIcon::On).toImage().pixelColor(8, 8), QColor(Qt::red));
    EXPECT_EQ(item.icon().pixmap(16, QIcon::Normal, QIcon::Off).toImage().pixelColor(8, 8), QColor(Qt::blue));
    LCocoaMenuImpl::SetItemImage(nullptr, QIcon(red), QIcon(blue));  // nothing
}

// A key of the window's table does what choosing its menu item would:
// nothing while the item is disabled, and no other shortcut of the key runs.
TEST_F(Menus, AKeyOfADisabledItemSendsNothing) {
    Build(kTable);
    // Each entry ties a key to a command. The fourth names a command that has no item in the main
    // menu, so there is no disabled item to hold it back.
    const LShortcutEntry keys[] = {
        {static_cast<std::int32_t>(kLKeyCommand | 'O'), 0, 3001},
        {static_cast<std::int32_t>(kLKeyCommand | 'H'), 0, 3010},  // over the standard 'hide'
        {static_cast<std::int32_t>(LKeyCodeOfHardwareKey(51, kLKeyCommand)), 0, 3011},
        {static_cast<std::int32_t>(kLKeyCommand | 'K'), 0, 4000},  // no menu item
    };
    // This item stays enabled throughout. The "disabled" case still expects nothing to be sent, so
    // an item outside the main menu must not count.
    QMenu context("Context");
    LCocoaMenuImpl::AddItem(&context, 3001, "Open");  // the same command outside the main menu
    RecordingWindow other;
    CreateShown(other);
    struct Case {
        const char* label;
        std::int32_t disabled;  // the command whose items are disabled (0: none)
        std::uint32_t key;
        RecordingWindow* to;
        std::vector<std::int32_t> sent;
    };
    // Plain Delete falls back to the Command+Delete entry: it sends 3011 while another item is
    // disabled and nothing while 3011 itself is. The last row sends 3001 although its item is
    // disabled, because the main menu belongs to `window` and not to `other`.
    const Case cases[] = {
        {"enabled", 0, kLKeyCommand | 'O', &window, {3001}},
        {"disabled", 3001, kLKeyCommand | 'O', &window, {}},
        {"disabled over a standard key", 3010, kLKeyCommand | 'H', &window, {}},
        {"plain Delete gives Command+Delete's disabled item", 3011, LKeyCodeOfHardwareKey(51), &window, {}},
        {"Command+Delete", 3011, LKeyCodeOfHardwareKey(51, kLKeyCommand), &window, {}},
        {"another item disabled", 3010, LKeyCodeOfHardwareKey(51), &window, {3011}},
        {"no menu item", 3001, kLKeyCommand | 'K', &window, {4000}},
        {"a window the menu is not for", 3001, kLKeyCommand | 'O', &other, {3001}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Sets all three commands each time, so that no row inherits the disabled item of the one
        // before; 0 matches none and enables them all.
        for (std::int32_t command : {3001, 3010, 3011}) LMainMenuEnableItem(command, command != c.disabled);
        c.to->commands.clear();
        // The key counts as handled even when nothing is sent. That result is what keeps a
        // disabled item's key from going on to another shortcut.
        EXPECT_TRUE(LHandleStandardShortcut(c.to, c.key, keys, static_cast<int>(std::size(keys))));
        EXPECT_EQ(c.to->Ids(), c.sent);
    }
    // One enabled item of the command is enough.
    LMainMenuEnableItem(3001, false);
    // Command 3001 now has a disabled item in "File" and a new enabled one in "Edit", so the key
    // sends it again.
    LCocoaMenuImpl::AddItem(LCocoaMenuImpl::GetSubmenu(&bar, "Edit"), 3001, "Open Again");
    window.commands.clear();
    LHandleStandardShortcut(&window, kLKeyCommand | 'O', keys, static_cast<int>(std::size(keys)));
    EXPECT_EQ(window.Ids(), std::vector<std::int32_t>{3001});
}
