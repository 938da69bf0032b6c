/*
 * Wraps QMenu in small handles, fills the menus by command id and runs them for a window. A run
 * takes one of two ways: with a responder installed, the menu is flattened into lines and the
 * responder's answer is sent to the window here; otherwise the real menu pops up and the chosen
 * item sends its own command. Both ways return the command, or 0 for no choice. The responder is
 * shared by all menus, and a menu must be filled before it is run.
 */
#include "platform/cocoa/desktop/LPopupMenus.h"

#include <QAction>
#include <QFont>
#include <QMenu>
#include <QWidget>

#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "platform/cocoa/controls/LScreenFunctions.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "platform/cocoa/desktop/LCocoaMenuImpl.h"
#include "platform/qt/LQtViews.h"
#include "ui/framework/LWindow.h"
#include "graphics/qt/LDisplayText.h"

// The menu behind the opaque handle.
struct LNativeMenu {
    QMenu* menu = nullptr;
};

namespace {

LPopupMenuResponder& Responder() {
    static LPopupMenuResponder responder;
    return responder;
}

const char* const kShortcutProperty = "tessaryShortcut";

QMenu* MenuOf(LNativeMenu* menu) { return menu ? menu->menu : nullptr; }

// Walks the menu depth first, so a submenu's lines come straight after its own line. An item, then
// a submenu with two items, gives the depths 0, 0, 1, 1.
void CollectLines(QMenu* menu, int depth, std::vector<LPopupMenuLine>& lines) {
    for (QAction* item : menu->actions()) {
        LPopupMenuLine line;
        line.depth = depth;
        line.separator = item->isSeparator();
        line.enabled = item->isEnabled();
        line.checked = item->isChecked();
        line.isDefault = item == menu->defaultAction();
        if (!line.separator) {
            line.command = LCocoaMenuImpl::CommandOf(item);
            const QString text = item->text();
            // The item's text may carry its shortcut after a tab. Only the part before it is the
            // title; the shortcut is read from the property that LNativeMenuAddItem set.
            const qsizetype tab = text.indexOf(QLatin1Char('\t'));
            line.title = (tab < 0 ? text : text.left(tab)).toStdString();
            line.shortcut = item->property(kShortcutProperty).toString().toStdString();
        }
        if (QMenu* sub = item->menu()) {
            line.submenu = true;
            // A submenu's line opens further lines and is no choice of its own, so it reports no
            // command.
            line.command = 0;
            lines.push_back(line);
            CollectLines(sub, depth + 1, lines);
            continue;
        }
        lines.push_back(line);
    }
}

}  // namespace

// Returning the former responder lets the caller put it back later.
LPopupMenuResponder LSetPopupMenuResponder(LPopupMenuResponder responder) {
    LPopupMenuResponder previous = std::move(Responder());
    Responder() = std::move(responder);
    return previous;
}

LNativeMenu* LNativeMenuCreate() { return new LNativeMenu{new QMenu()}; }

// Takes handles from LNativeMenuCreate only. Deleting the menu deletes its submenus and, through
// their destroyed signals, their handles, so a submenu's handle must not be used afterwards;
// passed in here itself, it would be deleted twice.
void LNativeMenuDestroy(LNativeMenu* menu) {
    if (!menu) return;
    delete menu->menu;
    delete menu;
}

void LNativeMenuAddItem(LNativeMenu* menu, std::int32_t command, const char* title, const char* shortcutText) {
    QMenu* target = MenuOf(menu);
    if (!target) return;
    QAction* item = LCocoaMenuImpl::AddItem(target, command, title);
    // The shortcut text is for show and binds no key. "Copy" with "Ctrl+C" becomes one text with a
    // tab between, while the property keeps "Ctrl+C" apart for CollectLines.
    if (item && shortcutText && *shortcutText) {
        // Qt shows the text after a tab as the item's shortcut column.
        item->setProperty(kShortcutProperty, QString::fromUtf8(shortcutText));
        item->setText(item->text() + QLatin1Char('\t') + QString::fromUtf8(shortcutText));
    }
}

void LNativeMenuAddSeparator(LNativeMenu* menu) {
    if (QMenu* target = MenuOf(menu)) target->addSeparator();
}

LNativeMenu* LNativeMenuAddSubmenu(LNativeMenu* menu, const char* title) {
    QMenu* target = MenuOf(menu);
    if (!target) return nullptr;
    QMenu* sub = target->addMenu(LDisplayText(title));
    auto* handle = new LNativeMenu{sub};
    // The handle lives as long as the submenu.
    QObject::connect(sub, &QObject::destroyed, [handle] { delete handle; });
    return handle;
}

void LNativeMenuEnableItem(LNativeMenu* menu, std::int32_t command, bool enabled) {
    LCocoaMenuImpl::EnableItem(MenuOf(menu), command, enabled);
}

void LNativeMenuCheckItem(LNativeMenu* menu, std::int32_t command, bool checked) {
    LCocoaMenuImpl::CheckItem(MenuOf(menu), command, checked);
}

bool LNativeMenuIsItemEnabled(LNativeMenu* menu, std::int32_t command) {
    return LCocoaMenuImpl::IsItemEnabled(MenuOf(menu), command);
}

void LNativeMenuSetDefaultItem(LNativeMenu* menu, std::int32_t command) {
    QMenu* target = MenuOf(menu);
    if (!target) return;
    // Looks at this menu's own items, not those of its submenus, and stops at the first match.
    // Without a match nothing changes.
    for (QAction* item : target->actions()) {
        if (item->isSeparator() || LCocoaMenuImpl::CommandOf(item) != command) continue;
        QFont font = item->font();
        font.setBold(true);
        item->setFont(font);
        target->setDefaultAction(item);
        return;
    }
}

std::vector<LPopupMenuLine> LNativeMenuLines(LNativeMenu* menu) {
    std::vector<LPopupMenuLine> lines;
    if (QMenu* target = MenuOf(menu)) CollectLines(target, 0, lines);
    return lines;
}

namespace {

// Runs the menu by the one pop-up path and answers the chosen command (0:
// none). The chosen item itself sends its command to the window recorded
// for the run.
std::int32_t RunNativeMenu(QMenu* target, const std::function<void()>& popUp) {
    QAction* chosen = nullptr;
    // The slot writes to a local variable by reference, so popUp has to return only after the
    // choice is made, and the connection is cut before this function ends.
    const QMetaObject::Connection noting =
        QObject::connect(target, &QMenu::triggered, target, [&chosen](QAction* item) { chosen = item; });
    popUp();
    QObject::disconnect(noting);
    const std::int32_t command = chosen ? LCocoaMenuImpl::CommandOf(chosen) : 0;
    // Negative ids count as no choice: a chosen item with command -3 answers 0.
    return command > 0 ? command : 0;
}

// What a responder answers, sent to the window as a chosen item would.
std::int32_t Respond(LNativeMenu* menu, LWindow* window, std::int32_t x, std::int32_t y, bool rightAligned) {
    LPopupMenuRun run;
    run.lines = LNativeMenuLines(menu);
    run.x = x;
    run.y = y;
    run.rightAligned = rightAligned;
    const std::int32_t command = Responder()(run);
    // No menu item is triggered on this way, so the command has to be sent here. The callers have
    // already checked the window, its view and that a responder is set.
    if (command > 0) LViewSendCommandUnchecked(window->view, command, 0, window);
    return command > 0 ? command : 0;
}

}  // namespace

std::int32_t LNativeMenuPopUp(LNativeMenu* menu, LWindow* window, std::int32_t x, std::int32_t y,
                              bool rightAligned) {
    QMenu* target = MenuOf(menu);
    if (!target || !window || !window->view) return 0;
    if (Responder()) return Respond(menu, window, x, y, rightAligned);
    const double scale = LViewGetBackingScale(window->view);
    // Window pixels become the view's units, cut toward zero: at scale 2, x = 301 gives 150. If
    // the menu is 120 wide and right aligned, its left edge moves to 30. A responder gets the
    // unscaled point instead.
    int left = static_cast<int>(x / scale);
    if (rightAligned) left -= target->sizeHint().width();
    return RunNativeMenu(target, [&] { LMenuPopUp(target, window, nullptr, false, left, static_cast<int>(y / scale)); });
}

std::int32_t LNativeMenuPopUpAtMouse(LNativeMenu* menu, LWindow* window, bool rightAligned) {
    QMenu* target = MenuOf(menu);
    if (!target || !window || !window->view) return 0;
    if (Responder()) {
        // The mouse in the window's pixels, as the point a responder gets:
        // the top left of the cursor's rectangle in the window's view.
        LPixelRect cursor;
        LGetMouseCursorRect(&cursor, window->view);
        return Respond(menu, window, cursor.left, cursor.top, rightAligned);
    }
    return RunNativeMenu(target, [&] { LMenuPopUpAtMouse(window, target, rightAligned); });
}
