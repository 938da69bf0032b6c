/*
 * Builds, edits and reads back the menu bar of one top-level window from records of command, title
 * and key. A single guarded pointer, theBar, is the shared state: creation sets it, destruction
 * clears it, and functions that work on the bar return early without it. Items are added and found
 * through LCocoaMenuImpl, while shortcuts take the key translation of LMenu.h and leave their raw
 * key code on the action, to be read back unchanged. Adding menus ends in a relayout of the
 * window.
 */
#include "platform/cocoa/desktop/LMainMenuBar.h"

#include <QMenuBar>
#include <QPointer>
#include <cstring>
#include <vector>

#include "foundation/text/LUtf.h"
#include "graphics/LGuiImage.h"
#include "graphics/qt/LQtGraphicsHandles.h"
#include "platform/cocoa/controls/LNativeWindowWidget.h"
#include "platform/cocoa/controls/LWindowBinding.h"
#include "platform/cocoa/desktop/LCocoaMenuImpl.h"
#include "platform/cocoa/desktop/LMenu.h"
#include "ui/framework/LKey.h"
#include "graphics/qt/LDisplayText.h"

namespace {

// The framework key code of an item's shortcut, kept on its action.
constexpr const char* kKeyProperty = "LMenuBarKey";

// The pointer turns null by itself when the bar is deleted along with its window, so the null
// checks below cover that case too.
QPointer<QMenuBar> theBar;

// The buffer must hold kLShortStringSize bytes: the text is cut to at most one less, which leaves
// room for the closing zero.
void CopyText(const QString& text, char* outBuffer) {
    const QByteArray bytes = text.toUtf8();
    const std::size_t length =
        Utf8CutLength(bytes.constData(), static_cast<std::size_t>(bytes.size()), kLShortStringSize - 1);
    std::memcpy(outBuffer, bytes.constData(), length);
    outBuffer[length] = '\0';
}

QString TitleText(const char* title) { return LDisplayText(title); }

// The bar's height changes with its menus: the window lays its content out
// again at once, so heights read before it shows are right.
void Relayout() {
    if (LNativeWindowWidget* top = theBar ? LNativeWindowWidget::Of(theBar) : nullptr) top->ApplyLayoutNow();
}

// Key 0 changes nothing, so it does not take an earlier shortcut away. The shortcut is set by
// command on the items found under the menu, while the key code is noted only on the item passed
// in.
void SetKey(QWidget* menu, QAction* item, std::int32_t command, std::uint32_t key) {
    if (!item || key == 0) return;
    LMenuSetItemShortcut(menu, command, LKey(key, (key & kLKeyModifierMask) != 0));
    item->setProperty(kKeyProperty, key);
}

// The wanted title takes the same conversion the menus got when they were added, so the two
// compare equal. The first match in bar order wins.
QMenu* MenuOf(const char* title) {
    if (!theBar) return nullptr;
    const QString wanted = TitleText(title);
    for (QAction* action : theBar->actions()) {
        if (action->menu() && action->menu()->title() == wanted) return action->menu();
    }
    return nullptr;
}

}  // namespace

bool LMainMenuBarCreate(LWindow* window) {
    LNativeWindowWidget* top = LTopLevelOf(window);
    if (!top) return false;
    auto* bar = new QMenuBar;
    // Keeps the bar a widget inside the window; otherwise Qt may hand the menus to the desktop's
    // own global menu bar.
    bar->setNativeMenuBar(false);
    bar->setObjectName("MainMenu");
    top->SetMenuBar(bar);
    // Must be set before Relayout, which finds the window through this pointer and does nothing
    // while it is null.
    theBar = bar;
    Relayout();
    LMainMenuSet(bar, window);
    return true;
}

void LMainMenuBarDestroy() {
    if (!theBar) return;
    LMainMenuSet(nullptr, nullptr);
    if (LNativeWindowWidget* top = LNativeWindowWidget::Of(theBar)) {
        top->SetMenuBar(nullptr);
    } else {
        // Without a native window around it nobody else takes the bar down, so it is deleted here.
        delete theBar.data();
    }
    theBar = nullptr;
}

bool LMainMenuBarExists() { return theBar != nullptr; }

LWindow* LMainMenuBarWindow() { return theBar ? LMenuWindow(theBar) : nullptr; }

void LMainMenuBarInsertItemBefore(std::int32_t command, std::int32_t beforeCommand, const char* title) {
    if (theBar) LCocoaMenuImpl::InsertItemBefore(theBar, command, beforeCommand, title);
}

namespace {

QMenu* AddMenu(const char* title, const LMenuBarItem* items, int count) {
    if (!theBar) return nullptr;
    QMenu* menu = theBar->addMenu(TitleText(title));
    for (int i = 0; i < count; ++i) {
        const LMenuBarItem& record = items[i];
        if (!record.title) {
            menu->addSeparator();
            continue;
        }
        QAction* item = LCocoaMenuImpl::AddItem(menu, record.command, record.title);
        SetKey(menu, item, record.command, record.key);
    }
    Relayout();
    return menu;
}

}  // namespace

bool LMainMenuBarAddMenu(const char* title, const LMenuBarItem* items, int count) {
    return AddMenu(title, items, count) != nullptr;
}

bool LMainMenuBarAddApplicationMenu(const char* title, const LMenuBarItem* items, int count) {
    QMenu* menu = AddMenu(title, items, count);
    if (!menu) return false;
    // The program's own commands (Settings, Hide, Quit) answer their keys in
    // every window of the program, a start screen or a tool window over the
    // main window too; a modal dialog still holds them back.
    for (QAction* item : menu->actions()) item->setShortcutContext(Qt::ApplicationShortcut);
    return true;
}

// The open menus form a stack, and items go to its last one. With (-1, "File"), (-1, "Recent"),
// (7, "A"), (-1, null), (8, "Quit"), (-1, null), item 7 lands in Recent, the first close returns
// to File for item 8 and the second empties the stack. A close without an open menu is ignored.
bool LMainMenuBarAddMenus(const LMenuBarItem* table, int count) {
    if (!theBar) return false;
    std::vector<QMenu*> open;
    for (int i = 0; i < count; ++i) {
        const LMenuBarItem& record = table[i];
        if (record.command == -1) {
            if (!record.title) {
                if (!open.empty()) open.pop_back();
            } else {
                QMenu* menu = open.empty() ? theBar->addMenu(TitleText(record.title))
                                           : open.back()->addMenu(TitleText(record.title));
                open.push_back(menu);
            }
            continue;
        }
        if (open.empty()) continue;
        if (!record.title) {
            open.back()->addSeparator();
            continue;
        }
        QAction* item = LCocoaMenuImpl::AddItem(open.back(), record.command, record.title);
        SetKey(open.back(), item, record.command, record.key);
    }
    Relayout();
    return true;
}

int LMainMenuBarRemoveMenu(const char* title) {
    if (!theBar) return 0;
    int removed = 0;
    // Taking the menu's action off the bar is what lets the next search move on to another menu
    // and the loop end.
    while (QMenu* menu = MenuOf(title)) {
        theBar->removeAction(menu->menuAction());
        // Deleted later from the event loop, so a menu can be removed while one of its own items
        // is still being handled.
        menu->deleteLater();
        // The title goes at once, so a new menu of the same title is not
        // mistaken for the one on its way out.
        menu->setTitle(QString());
        ++removed;
    }
    return removed;
}

int LMainMenuBarMenuCount() {
    if (!theBar) return 0;
    int count = 0;
    // Actions without a menu are left out here and in LMainMenuBarMenuTitle alike, which keeps
    // this count and those indices in step.
    for (QAction* action : theBar->actions()) count += action->menu() ? 1 : 0;
    return count;
}

void LMainMenuBarMenuTitle(int index, char* titleBuffer) {
    // Emptied first, so a missing bar or an index out of range still leaves a valid string.
    titleBuffer[0] = '\0';
    if (!theBar) return;
    int at = 0;
    for (QAction* action : theBar->actions()) {
        if (!action->menu()) continue;
        if (at++ == index) {
            CopyText(action->menu()->title(), titleBuffer);
            return;
        }
    }
}

int LMainMenuBarItemCount(const char* title) {
    QMenu* menu = MenuOf(title);
    return menu ? static_cast<int>(menu->actions().size()) : -1;
}

bool LMainMenuBarItemAt(const char* title, int index, LMenuBarItem* item, char* titleBuffer) {
    QMenu* menu = MenuOf(title);
    if (!menu || index < 0 || index >= menu->actions().size()) return false;
    QAction* action = menu->actions()[index];
    item->command = action->isSeparator() ? 0 : LCocoaMenuImpl::CommandOf(action);
    // An action without the property gives an invalid variant, which reads as 0, the code for no
    // shortcut.
    item->key = action->property(kKeyProperty).toUInt();
    item->title = nullptr;
    // Qt keeps a literal ampersand doubled in an item's text: "Cut && Paste" is answered as "Cut &
    // Paste".
    CopyText(action->isSeparator() ? QString() : action->text().replace("&&", "&"), titleBuffer);
    return true;
}

void LMainMenuBarSetItemKey(std::int32_t command, std::uint32_t key) {
    if (!theBar) return;
    QAction* item = LCocoaMenuImpl::FindFirstItem(theBar, command);
    SetKey(theBar, item, command, key);
}

std::string LMainMenuBarKeyText(std::uint32_t key) {
    if (key == 0) return {};
    return LMainMenuBarKeyText(LKey(key, (key & kLKeyModifierMask) != 0));
}

std::string LMainMenuBarKeyText(const LKey& key) {
    if (key.code == 0) return {};
    // The same two translations as for an item's shortcut, so this text and the one in the bar
    // agree.
    return LMenuKeySequence(LMenuKeyEquivalentForKey(key)).toString(QKeySequence::NativeText).toStdString();
}

void LMainMenuBarSetItemImage(std::int32_t command, const LGuiCocoaImage& image) {
    if (!theBar) return;
    LCocoaMenuImpl::SetItemImage(theBar, command, image.image ? LImageIcon(*image.image, 16) : QIcon());
}

bool LMainMenuBarItemHasImage(std::int32_t command) {
    if (!theBar) return false;
    QAction* item = LCocoaMenuImpl::FindFirstItem(theBar, command);
    return item != nullptr && !item->icon().isNull();
}
