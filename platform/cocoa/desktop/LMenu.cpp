/*
 * Fills menus from tables, finds the window a menu belongs to, turns framework keys into Qt
 * shortcuts and carries out a chosen item. A menu has its window attached as data, and a submenu
 * without one asks the menu it sits in. A key goes from LKey through LKeyEquivalent to
 * QKeySequence. When a shortcut fires, the event filter puts its key into file-wide state around
 * the item's activation, and LMenuHandleItemClick uses that to offer the key to the window's key
 * handler before sending the command. A current popup's paint control or window takes precedence
 * over the item's own menu.
 */
#include "platform/cocoa/desktop/LMenu.h"

#include <QApplication>
#include <QKeyEvent>
#include <QShortcutEvent>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <algorithm>
#include <memory>
#include <string>

#include "foundation/system/LAssociatedData.h"
#include "graphics/LGuiImage.h"
#include "graphics/qt/LQtGraphicsHandles.h"
#include "platform/cocoa/controls/LControlTextFunctions.h"
#include "platform/cocoa/controls/LDarkThemeViews.h"
#include "platform/cocoa/controls/LFieldEditor.h"
#include "platform/cocoa/desktop/LCocoaMenuImpl.h"
#include "platform/cocoa/desktop/LMainMenu.h"
#include "platform/qt/LKeyboardLayout.h"
#include "platform/qt/LQtViews.h"
#include "platform/cocoa/controls/LViewHandlers.h"
#include "platform/qt/LKeyCodes.h"
#include "platform/qt/LQtKeyCode.h"
#include "ui/framework/LKeyHandler.h"
#include "ui/framework/LPaintControl.h"
#include "ui/framework/LWindow.h"
#include "graphics/qt/LDisplayText.h"

namespace {

// Only the address matters, as the key of the associated data; the value is not read.
const char kMenuWindowKey = 0;

LMenu theMainMenuHolder;
QPointer<QMenu> theHelpMenu;
// How many table submenus are being filled around the current record. A direct call of
// LMenuAddSubmenuFromTable sees 0 after a reset, the nested ones at least 1.
int theTableDepth = 0;
// Held as a life reference, so a window that has closed since is answered as null.
LWindowLifeRef theCurrentPopupWindow;
// A plain pointer with no such guard: whoever sets it must set it back to null before the control
// goes away.
LPaintControl* theCurrentPopupPaintControl = nullptr;

// Drops the access-key markers, then doubles the ampersands that are left, because Qt would take a
// single one as a marker of its own. "&File" becomes "File", and "R&&D" is cleaned to "R&D" and
// comes out as "R&&D".
QString Cleaned(const char* title) {
    char cleaned[kLShortStringSize] = {};
    LMenuCleanTitle(title, cleaned);
    return LDisplayText(cleaned).replace(QLatin1Char('&'), QLatin1String("&&"));
}

// The menu an item sits in.
QWidget* MenuOf(const QAction* item) {
    for (QObject* object : item->associatedObjects()) {
        if (auto* widget = qobject_cast<QWidget*>(object)) return widget;
    }
    return nullptr;
}

// A null table finds nothing, and of several entries for a command the first one counts.
const LMenuShortcut* FindShortcut(const LMenuShortcut* shortcuts, int count, std::int32_t command) {
    for (int i = 0; shortcuts && i < count; ++i) {
        if (shortcuts[i].command == command) return &shortcuts[i];
    }
    return nullptr;
}

}  // namespace

// --- Windows of menus -----------------------------------------------------

void LMenuSetWindow(QWidget* menu, LWindow* window) {
    if (!menu) return;
    if (!window) {
        LAssociatedData::SetDataDirect(nullptr, menu, &kMenuWindowKey);
        return;
    }
    // The life reference is stored instead of the window itself, so a menu that outlives its
    // window does not lead to a dangling pointer.
    LAssociatedData::SetDataDirect(std::make_shared<LWindowLifeRef>(window->Life()), menu, &kMenuWindowKey);
    // The data is keyed by the menu's address. It has to go with the menu, or a later widget at
    // the same address could inherit the window.
    QObject::connect(menu, &QObject::destroyed, [menu] { LAssociatedData::RemoveObject(menu); });
}

// Climbs from a submenu to the menu its action sits in until one has a window attached. The first
// entry found decides: if its window is gone the answer is null and the outer menus are not asked.
// A widget that is no QMenu, such as the bar, ends the climb, and the limit of 64 steps ends a
// circular nesting.
LWindow* LMenuWindow(QWidget* menu) {
    for (int depth = 0; menu && depth < 64; ++depth) {
        if (auto life = std::static_pointer_cast<LWindowLifeRef>(LAssociatedData::GetDataDirect(menu, &kMenuWindowKey))) {
            return LWindowOfLife(*life);
        }
        auto* qmenu = qobject_cast<QMenu*>(menu);
        menu = qmenu ? MenuOf(qmenu->menuAction()) : nullptr;
    }
    return nullptr;
}

// --- The holder -----------------------------------------------------------

LMenu::LMenu(const char* title, LWindow* window) : window(window), ownsMenu(true) {
    auto* created = new QMenu(Cleaned(title));
    menu = created;
    LMenuSetWindow(created, window);
}

LMenu::~LMenu() {
    // A menu that has been given a parent is deleted by that parent, so only one still without is
    // deleted here.
    if (ownsMenu && menu && !menu->parent()) delete menu;
}

// --- Tables ---------------------------------------------------------------

void LMenuAddTableItem(LMenu* holder, std::int32_t command, const char* title, const LMenuShortcut* shortcuts,
                       int count, std::int32_t image) {
    if (!holder || !holder->menu) return;
    // The passed table wins over the holder's own shortcuts. It also returns before the image is
    // looked at, so an item with an entry here gets no picture.
    if (const LMenuShortcut* entry = FindShortcut(shortcuts, count, command)) {
        LCocoaMenuImpl::AddItem(holder->menu, command, title);
        LMenuSetItemShortcut(holder->menu, command, entry->key);
        return;
    }
    if (image < 1) {
        QAction* item = LCocoaMenuImpl::AddItem(holder->menu, command, title);
        if (const LMenuShortcut* own = FindShortcut(holder->shortcuts, holder->shortcutCount, command)) {
            // Set on the new item alone, unlike LMenuSetItemShortcut above, which covers the items
            // of the command found in the menu.
            item->setShortcut(LMenuKeySequence(LMenuKeyEquivalentForKey(own->key)));
        }
        return;
    }
    QAction* item = LCocoaMenuImpl::AddItem(holder->menu, command, title);
    LGuiCocoaImage picture;
    // The image number serves as the resource name, 12 being looked up as "12". If loading fails
    // the item stays, without an icon.
    if (picture.LoadFromResourceFolders(std::to_string(image).c_str()) && picture.image) {
        item->setIcon(LImageIcon(*picture.image, 16));
    }
}

void LMenuResetTableDepth() { theTableDepth = 0; }

int LMenuAddSubmenuFromTable(LMenu* holder, const LMenuTableRecord* table, int index, int count,
                             const LMenuShortcut* shortcuts, int shortcutCount) {
    // The answer is the index of the first record not used up: the next one after a plain item,
    // the one past the closing record after a submenu. Bad arguments answer index + 1 too, so a
    // caller's loop still moves on.
    if (!holder || !holder->menu || !table || index < 0 || index >= count) return index + 1;
    const LMenuTableRecord& record = table[index];
    // Building a top-level menu again replaces the one there.
    if (record.title && theTableDepth == 0) {
        if (QMenu* existing = LMenuFindSubmenu(&theMainMenuHolder, record.title)) {
            LCocoaMenuImpl::RemoveSubmenu(holder->menu, existing);
        }
    }
    if (record.command == -1 && record.title) {
        auto* created = new QMenu(Cleaned(record.title), holder->menu);
        LMenuSetWindow(created, holder->window);
        created->menuAction()->setData(-1);
        holder->menu->addAction(created->menuAction());
        // A holder for the time of filling only. The new menu has a parent, so the holder's
        // destructor leaves it alone.
        LMenu filling;
        filling.menu = created;
        filling.window = holder->window;
        int next = index + 1;
        LMenuAddItemsFromTable(&filling, table, &next, count, shortcuts, shortcutCount);
        return next;
    }
    LMenuAddTableItem(holder, record.command, record.title, shortcuts, shortcutCount, record.image);
    return index + 1;
}

void LMenuAddItemsFromTable(LMenu* holder, const LMenuTableRecord* table, int* index, int count,
                            const LMenuShortcut* shortcuts, int shortcutCount) {
    // The index is both start and result. With 0 (-1, "View"), 1 (5, "Zoom"), 2 (-1, null), 3 (0,
    // null), record 0 opens View, the nested call adds command 5, steps past the close and comes
    // back with 3, and this call adds the separator and ends at 4.
    if (!holder || !table || !index) return;
    while (*index < count) {
        const LMenuTableRecord& record = table[*index];
        if (record.command >= 1 && record.title) {
            LMenuAddTableItem(holder, record.command, record.title, shortcuts, shortcutCount, record.image);
            ++*index;
        } else if (record.command <= -2 && record.title) {
            // A command of -2 or below is added under its positive value, -40 as 40. The record's
            // image is not used: the -1 passed instead means no picture.
            LMenuAddTableItem(holder, -record.command, record.title, shortcuts, shortcutCount, -1);
            ++*index;
        } else if (record.command == -1 && record.title) {
            // Raised around the call so that a nested submenu is not taken for a top-level one,
            // which would replace a main menu entry of the same title.
            ++theTableDepth;
            *index = LMenuAddSubmenuFromTable(holder, table, *index, count, shortcuts, shortcutCount);
            --theTableDepth;
        } else if (record.command == -1) {
            // Steps past the closing record before returning, so the level that opened this menu
            // goes on right behind it.
            ++*index;
            return;
        } else if (record.command == 0 && !record.title) {
            LCocoaMenuImpl::AddSeparator(holder->menu);
            ++*index;
        } else {
            // Records that fit no case, such as command 0 with a title, are stepped over; without
            // this the loop would not end.
            ++*index;
        }
    }
}

QMenu* LMenuFindSubmenu(LMenu* holder, const char* title) {
    if (!holder || !holder->menu) return nullptr;
    char cleaned[kLShortStringSize] = {};
    LMenuCleanTitle(title, cleaned);
    // A registered help menu answers for this title without a search, but only in the main menu.
    if (holder == &theMainMenuHolder && std::string(cleaned) == "Help" && theHelpMenu) return theHelpMenu;
    if (auto* own = qobject_cast<QMenu*>(holder->menu); own && own->title() == Cleaned(title)) return own;
    return LCocoaMenuImpl::GetSubmenu(holder->menu, title);
}

void LMenuAddSubmenu(LMenu* holder, LMenu* other, const char* title) {
    if (holder && other) LCocoaMenuImpl::AddSubmenu(holder->menu, title, qobject_cast<QMenu*>(other->menu));
}

void LMenuCheckItem(LMenu* holder, std::int32_t command) {
    if (holder) LCocoaMenuImpl::CheckItem(holder->menu, command, true);
}

QAction* LMenuAddImageItem(LMenu* holder, std::int32_t command, const char* title, const LGuiCocoaImage& image) {
    if (!holder) return nullptr;
    QAction* item = LCocoaMenuImpl::AddItem(holder->menu, command, title);
    if (item && image.image) item->setIcon(LImageIcon(*image.image, 16));
    return item;
}

// --- The main menu --------------------------------------------------------

void LMainMenuSet(QWidget* menuBar, LWindow* mainWindow) {
    // The holder, the window attached to the bar and the main menu of LCocoaMenuImpl are set
    // together to stay in step. With a null bar the cast below gives null, which clears the last
    // one as well.
    theMainMenuHolder.menu = menuBar;
    theMainMenuHolder.window = mainWindow;
    LMenuSetWindow(menuBar, mainWindow);
    LCocoaMenuImpl::SetMainMenu(qobject_cast<QMenuBar*>(menuBar));
}

LMenu* LMainMenuHolder() { return &theMainMenuHolder; }

bool LMainMenuAllowsKeyCommand(LWindow* window, std::int32_t command) {
    if (!window || window != theMainMenuHolder.window || !theMainMenuHolder.menu) return true;
    const QList<QAction*> items = LCocoaMenuImpl::FindItems(theMainMenuHolder.menu, command);
    return items.isEmpty() || std::any_of(items.begin(), items.end(), [](QAction* item) { return item->isEnabled(); });
}

void LMainMenuSetHelpMenu(QMenu* menu) { theHelpMenu = menu; }

void LMainMenuInsertItemBefore(std::int32_t command, std::int32_t beforeCommand, const char* title) {
    LCocoaMenuImpl::InsertItemBefore(LCocoaMenuImpl::MainMenu(), command, beforeCommand, title);
}

void LMainMenuSetItemShortcut(std::int32_t command, const LMenuShortcut* shortcuts, int count) {
    // A command without an entry keeps the shortcut it has.
    if (const LMenuShortcut* entry = FindShortcut(shortcuts, count, command)) {
        LMenuSetItemShortcut(LCocoaMenuImpl::MainMenu(), command, entry->key);
    }
}

// --- Key equivalents ------------------------------------------------------

namespace {

// The character a key types under the modifiers (classic modifier bits).
std::uint16_t BaseCharacter(std::uint32_t code, std::uint32_t modifiers) {
    // The top byte is a hardware key code, translated directly when present. Otherwise the low 16
    // bits are a character, whose key is looked up in the current layout so that the modifiers can
    // be applied to it; one the layout lacks is answered unchanged.
    const std::uint32_t hardware = (code >> 24) & 0xFF;
    if (hardware != 0) return LTranslateKeyCode(static_cast<int>(hardware), modifiers);
    const std::uint16_t character = static_cast<std::uint16_t>(code & 0xFFFF);
    const LKeyboardLayoutData* layout = LGetKeyboardLayoutData();
    const int key = LFindKeyCodeForChar(character, layout);
    // Key 0 types 'a': it counts as found for that letter only.
    if (key != 0 || character == 'A' || character == 'a') return LTranslateKeyCode(key, modifiers);
    return character;
}

// AppKit's characters for keys that type none.
std::uint16_t FunctionKeyCharacter(std::uint32_t hardware, std::uint16_t otherwise) {
    static const int kF1to12[] = {122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111};
    static const int kF13to20[] = {105, 107, 113, 106, 64, 79, 80, 90};
    for (int i = 0; i < 12; ++i) {
        // Hardware code 120 is at index 1 and gives 0xF705, which LMenuKeySequence turns into
        // Qt::Key_F1 + 1, that is F2. The order of the table is therefore the order of the keys.
        if (static_cast<int>(hardware) == kF1to12[i]) return static_cast<std::uint16_t>(0xF704 + i);
    }
    for (int i = 0; i < 8; ++i) {
        // Continues right after the first twelve, 0xF704 + 12 being 0xF710, and ends at 0xF717,
        // the upper bound LMenuKeySequence tests for.
        if (static_cast<int>(hardware) == kF13to20[i]) return static_cast<std::uint16_t>(0xF710 + i);
    }
    switch (hardware) {
        case 36: return 0x0D;
        case 51: return 0x08;
        case 53: return 0x1B;
        case 117: return 0x7F;
        case 126: return 0xF700;
        case 125: return 0xF701;
        case 123: return 0xF702;
        case 124: return 0xF703;
        case 115: return 0xF729;
        case 119: return 0xF72B;
        case 116: return 0xF72C;
        case 121: return 0xF72D;
        case 114: return 0xF746;
        case 110: return 0xF735;
        default: return otherwise;
    }
}

}  // namespace

LKeyEquivalent LMenuKeyEquivalentForKey(const LKey& key) {
    std::uint32_t modifiers = key.code & kLKeyModifierMask;
    // Only Shift takes part in finding the character; the other modifiers go into the mask alone.
    const std::uint32_t translation = (key.code & kLKeyShift) ? kLClassicShift : 0;
    const std::uint16_t base = BaseCharacter(key.code, translation);
    LKeyEquivalent equivalent;
    const char low = static_cast<char>(base & 0xFF);
    const bool hasCase = (low >= 'a' && low <= 'z') || (low >= 'A' && low <= 'Z');
    if (hasCase) {
        // A letter key: its lower case, Shift telling the upper case.
        equivalent.text = QString(QChar(low)).toLower();
    } else {
        equivalent.text = QString(QChar(base));
        // Where Shift has already made the character, it leaves the mask, or it would be asked for
        // twice: if Shift+1 types "!", the equivalent is "!" without Shift.
        if ((modifiers & kLKeyShift) && LKeyIsShiftSensitive(key)) modifiers &= ~kLKeyShift;
    }
    const std::uint32_t hardware = (key.code >> 24) & 0xFF;
    // Done last, because for a hardware code it replaces the text found above: a listed key gets
    // its function character, another one the base character.
    if (hardware != 0) equivalent.text = QString(QChar(FunctionKeyCharacter(hardware, base)));
    equivalent.modifierMask = modifiers & (kLKeyCommand | kLKeyShift | kLKeyOption | kLKeyControl);
    return equivalent;
}

QKeySequence LMenuKeySequence(const LKeyEquivalent& equivalent) {
    if (equivalent.text.isEmpty()) return QKeySequence();
    const char16_t c = equivalent.text.at(0).unicode();
    int key = 0;
    if (c >= 0xF704 && c <= 0xF717) {
        // 0xF704 adds 0 and 0xF717 adds 19, so the range runs from F1 to F20.
        key = Qt::Key_F1 + (c - 0xF704);
    } else {
        switch (c) {
            case 0x0D: key = Qt::Key_Return; break;
            case 0x08: key = Qt::Key_Backspace; break;
            case 0x1B: key = Qt::Key_Escape; break;
            case 0x7F: key = Qt::Key_Delete; break;
            case 0xF700: key = Qt::Key_Up; break;
            case 0xF701: key = Qt::Key_Down; break;
            case 0xF702: key = Qt::Key_Left; break;
            case 0xF703: key = Qt::Key_Right; break;
            case 0xF729: key = Qt::Key_Home; break;
            case 0xF72B: key = Qt::Key_End; break;
            case 0xF72C: key = Qt::Key_PageUp; break;
            case 0xF72D: key = Qt::Key_PageDown; break;
            case 0xF746: key = Qt::Key_Help; break;
            case 0xF735: key = Qt::Key_Menu; break;
            // Qt's key codes for letters are the upper-case characters: "a" becomes 0x41,
            // Qt::Key_A.
            default: key = QChar(c).toUpper().unicode(); break;
        }
    }
    int modifiers = 0;
    // Command maps to Qt's Ctrl and Control to Meta, so Command+T becomes Ctrl+T.
    if (equivalent.modifierMask & kLKeyCommand) modifiers |= Qt::CTRL;
    if (equivalent.modifierMask & kLKeyShift) modifiers |= Qt::SHIFT;
    if (equivalent.modifierMask & kLKeyOption) modifiers |= Qt::ALT;
    if (equivalent.modifierMask & kLKeyControl) modifiers |= Qt::META;
    return QKeySequence(key | modifiers);
}

void LMenuSetItemShortcut(QWidget* menu, std::int32_t command, const LKey& key) {
    const QKeySequence sequence = LMenuKeySequence(LMenuKeyEquivalentForKey(key));
    for (QAction* item : LCocoaMenuImpl::FindItems(menu, command)) item->setShortcut(sequence);
}

// --- Choosing -------------------------------------------------------------

void LMenuSetCurrentPopupMenuWindow(LWindow* window) {
    theCurrentPopupWindow = LLifeOfWindow(window);
}

LWindow* LMenuCurrentPopupMenuWindow() { return LWindowOfLife(theCurrentPopupWindow); }

void LMenuSetCurrentPopupMenuPaintControl(LPaintControl* control) { theCurrentPopupPaintControl = control; }

LPaintControl* LMenuCurrentPopupMenuPaintControl() { return theCurrentPopupPaintControl; }

namespace {

// The key of the shortcut being handled (valid while theMenuKeyActive), and
// whether it is a repeat of a held key.
bool theMenuKeyActive = false;
std::uint64_t theMenuKey = 0;
bool theMenuKeyRepeats = false;

// The key press a shortcut comes from: the shortcut event carries neither its
// key event nor the repeat flag, so the filter notes them from the override
// question that comes before every shortcut.
struct KeyBeforeShortcut {
    QKeyCombination combination;
    bool repeats = false;
};
KeyBeforeShortcut theKeyBeforeShortcut;

// Takes over the activation of an action by its shortcut, so that the key and its repeat flag are
// known while the item's command runs.
class MenuShortcutFilter : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride) {
            const auto* key = static_cast<const QKeyEvent*>(event);
            theKeyBeforeShortcut = {key->keyCombination(), key->isAutoRepeat()};
            // Only noted here, not consumed: the focused widget can still claim the key for
            // itself.
            return false;
        }
        if (event->type() != QEvent::Shortcut) return false;
        auto* item = qobject_cast<QAction*>(watched);
        auto* shortcut = static_cast<QShortcutEvent*>(event);
        // What is not an unambiguous shortcut of an action is left to Qt's own handling.
        if (!item || shortcut->isAmbiguous() || shortcut->key().isEmpty()) return false;
        const QKeyCombination combination = shortcut->key()[0];
        // LMakeKeyCode works on a key event, so one is made up from the first combination of the
        // sequence.
        const QKeyEvent key(QEvent::KeyPress, combination.key(), combination.keyboardModifiers());
        // Saved and put back afterwards, because the item may run a nested event loop, such as a
        // modal dialog's, in which another shortcut passes through here.
        const bool wasActive = theMenuKeyActive;
        const std::uint64_t previous = theMenuKey;
        const bool previousRepeats = theMenuKeyRepeats;
        theMenuKeyActive = true;
        theMenuKey = LMakeKeyCode(&key);
        // The noted press counts only if it was the same key, so a held key noted earlier does not
        // make a different one a repeat. The modifiers are not compared.
        theMenuKeyRepeats =
            theKeyBeforeShortcut.repeats && theKeyBeforeShortcut.combination.key() == combination.key();
        item->activate(QAction::Trigger);
        theMenuKeyActive = wasActive;
        theMenuKey = previous;
        theMenuKeyRepeats = previousRepeats;
        // Consumed, or the action would handle the event too and trigger a second time.
        return true;
    }
};

// The window view's key handler takes the menu's key itself. A handler that
// closed the window on the key took it.
bool KeyHandlerTakesMenuKey(const LWindowLifeRef& life) {
    LWindow* window = LWindowOfLife(life);
    // An item chosen with the mouse has no active key, so its command goes ahead without asking
    // the handler.
    if (!theMenuKeyActive || !window) return false;
    LKeyHandler* handler = LViewGetKeyHandler(window->view);
    if (!handler) return false;
    LSetCurrentKeyState(theMenuKey);
    if (theMenuKeyRepeats ? handler->OnKeyRepeat(theMenuKey) : handler->OnKeyDown(theMenuKey)) return true;
    if (!LWindowOfLife(life)) return true;
    // A combination with Command is not typed text, so it is not offered as a character.
    if (theMenuKey & kLKeyCommand) return false;
    const std::uint16_t character = LKeyCodeToChar(theMenuKey);
    // OnChar takes a signed byte, which limits the character to 1 to 255. The cast through the
    // unsigned byte keeps its bits: 0xE9 arrives as -23.
    return character != 0 && character <= 255 &&
           handler->OnChar(static_cast<std::int8_t>(static_cast<std::uint8_t>(character)));
}

}  // namespace

QObject* LMenuShortcutFilter() {
    // Made once, on the first call. That call must come after the application object exists, as
    // the installation is not tried again.
    static auto* filter = [] {
        auto* made = new MenuShortcutFilter;  // lives as long as the program
        // It also hears the override question before every shortcut.
        if (QCoreApplication* application = QCoreApplication::instance()) application->installEventFilter(made);
        return made;
    }();
    return filter;
}

void LMenuHandleItemClick(QAction* item) {
    if (!item) return;
    // A popup of a paint control sends the command straight to that control, without ending an
    // edit or asking a key handler.
    if (LPaintControl* control = LMenuCurrentPopupMenuPaintControl()) {
        control->OnCommand(LCocoaMenuImpl::CommandOf(item), 0);
        return;
    }
    LWindow* window = LMenuCurrentPopupMenuWindow();
    // Without a current popup window, the menu the item sits in names the window, through its
    // outer menus if need be.
    if (!window) window = LMenuWindow(MenuOf(item));
    if (!window || !LWindowIsAlive(window)) return;
    // Ending an edit or handling the key may close the window: it is looked
    // up again after each.
    const LWindowLifeRef life = window->Life();
    // An edit in progress ends (and commits) before the command runs.
    if (LIsEditingText()) {
        LViewLoseEditControlFocus(LQtWidget(window->view));
        if (!LWindowIsAlive(LWindowOfLife(life))) return;
    }
    // A key that a control of the window handles itself is no menu shortcut.
    if (KeyHandlerTakesMenuKey(life)) return;
    window = LWindowOfLife(life);
    if (!LWindowIsAlive(window)) return;
    window->SendCommand(LCocoaMenuImpl::CommandOf(item));
}

LMainMenuDelegate::LMainMenuDelegate(QMenu* menu, LWindow* window, std::int32_t menuOpeningCommand)
    : QObject(menu), window(window), menuOpeningCommand(menuOpeningCommand) {
    if (!menu) return;
    // The delegate is a child of the menu and goes with it, and as the connection's context it
    // takes the connection along. The command is sent just before the menu shows, and one below 1
    // sends nothing.
    QObject::connect(menu, &QMenu::aboutToShow, this, [this] {
        if (this->window && this->menuOpeningCommand >= 1) this->window->SendCommand(this->menuOpeningCommand);
    });
}
