/*
 * Builds and edits Qt menus whose items are actions carrying a command number, with -1 for items
 * that have none. Changes by command search submenus depth first, while access by index stays on
 * the menu's own level. Titles are cleaned and escaped for Qt on the way in and turned back into
 * plain text in fixed-size buffers on the way out. The free functions apply the same operations to
 * one main menu, which SetMainMenu must register first. They also keep a nested disable count,
 * which attaching a submenu inside the main menu lowers and restores.
 */
#include "platform/cocoa/desktop/LCocoaMenuImpl.h"

#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <algorithm>
#include <cstring>
#include <functional>

#include "foundation/text/LUtf.h"
#include "platform/cocoa/desktop/LMainMenu.h"
#include "platform/cocoa/desktop/LMenu.h"
#include "graphics/qt/LDisplayText.h"

namespace {

// Not owned. It becomes null by itself when the menu bar is destroyed, and LMainMenuExists then
// answers false.
QPointer<QMenuBar> theMainMenu;
// The number of LMainMenuBeginDisable calls not yet matched by an end; it never drops below zero.
int theDisableCount = 0;

// Walks the items of a menu depth first; the visitor gets each item and the
// menu that holds it and answers false to stop.
bool Walk(QWidget* menu, const std::function<bool(QWidget* owner, QAction* item)>& visit) {
    // A null menu counts as an empty one that was walked to its end, so callers can pass the main
    // menu without checking it.
    if (!menu) return true;
    for (QAction* item : menu->actions()) {
        if (!visit(menu, item)) return false;
        // An item is visited before the contents of its submenu, so the first match is the one
        // nearest the top in reading order. A stop inside a submenu is passed up and ends the
        // whole walk.
        if (QMenu* sub = item->menu()) {
            if (!Walk(sub, visit)) return false;
        }
    }
    return true;
}

// The menu is the main menu or lies somewhere inside it.
bool InMainMenu(QWidget* menu) {
    QWidget* main = theMainMenu.data();
    if (!menu || !main) return false;
    if (menu == main) return true;
    bool found = false;
    Walk(main, [&](QWidget*, QAction* item) {
        // The walk stops at the match; otherwise the next item would overwrite found with false.
        found = item->menu() == menu;
        return !found;
    });
    return found;
}

// The cleaned title as Qt's item text, where "&" marks a mnemonic: a
// literal "&" is written twice.
QString Clean(const char* title) {
    // For example, "R&&D" is cleaned to "R&D" and then doubled again to "R&&D", so Qt shows one
    // ampersand and no mnemonic.
    char cleaned[kLShortStringSize] = {};
    LMenuCleanTitle(title, cleaned);
    return LDisplayText(cleaned).replace(QLatin1Char('&'), QLatin1String("&&"));
}

void CopyTitle(const QString& text, char* titleBuffer) {
    // The buffer must hold kLShortStringSize bytes. The doubled ampersands are undone first, so
    // they take no room, and a long title is cut between characters with a byte left for the
    // terminator.
    QByteArray bytes = QString(text).replace(QLatin1String("&&"), QLatin1String("&")).toUtf8();
    const std::size_t n =
        Utf8CutLength(bytes.constData(), static_cast<std::size_t>(bytes.size()), kLShortStringSize - 1);
    std::memcpy(titleBuffer, bytes.constData(), n);
    titleBuffer[n] = 0;
}

// A submenu that already hangs in a menu is copied: Qt's menus, like the
// design's, have one parent.
QMenu* Attachable(QMenu* subMenu) {
    // A menu whose action has not been added to any widget is used as it is. A copy holds the same
    // action objects, so a later change to an item shows in both menus, but an item added to one
    // does not appear in the other.
    if (!subMenu || subMenu->menuAction()->associatedObjects().isEmpty()) return subMenu;
    auto* copy = new QMenu(subMenu->title());
    for (QAction* item : subMenu->actions()) copy->addAction(item);
    return copy;
}

}  // namespace

void LMenuCleanTitle(const char* title, char* outBuffer) {
    if (!outBuffer) return;
    std::size_t n = 0;
    // Copying stops at a tab, so a shortcut text behind it is dropped. A single ampersand is
    // skipped and a pair gives one: "Cu&t" becomes "Cut" and "R&&D" becomes "R&D". Null is read as
    // an empty title.
    for (const char* p = title ? title : ""; *p && *p != '\t' && n < kLShortStringSize - 1; ++p) {
        if (*p == '&') {
            if (p[1] != '&') continue;
            ++p;
        }
        outBuffer[n++] = *p;
    }
    // Never leaves a cut UTF-8 sequence at the end.
    if (n > 0) {
        // Steps back over continuation bytes to the lead byte of the last character, whose value
        // tells how long the character should be. If just two bytes of a three-byte character
        // fitted, 2 is less than 3 and both are dropped.
        std::size_t start = n - 1;
        while (start > 0 && (static_cast<unsigned char>(outBuffer[start]) & 0xC0) == 0x80) --start;
        unsigned char lead = static_cast<unsigned char>(outBuffer[start]);
        std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (n - start < length) n = start;
    }
    outBuffer[n] = 0;
}

QAction* LCocoaMenuImpl::CreateItem(std::int32_t command, const char* title, QObject* parent) {
    auto* item = new QAction(Clean(title), parent);
    // Any negative command is stored as -1. Such an item is disabled and gets no click handler, so
    // it serves as a plain caption.
    item->setData(command < 0 ? -1 : command);
    item->setEnabled(command >= 0);
    if (command >= 0) {
        // The item is also the context of the connection, so the captured pointer cannot outlive
        // it.
        QObject::connect(item, &QAction::triggered, item, [item] { LMenuHandleItemClick(item); });
        item->installEventFilter(LMenuShortcutFilter());
    }
    return item;
}

std::int32_t LCocoaMenuImpl::CommandOf(const QAction* item) {
    bool ok = false;
    int command = item ? item->data().toInt(&ok) : -1;
    // An action whose data was never set, or does not convert to a number, also reads as -1.
    return ok ? command : -1;
}

QList<QAction*> LCocoaMenuImpl::FindItems(QWidget* menu, std::int32_t command) {
    QList<QAction*> items;
    // Items without a command all share -1, so a search for it would match unrelated items; it
    // finds nothing instead.
    if (command == -1) return items;
    Walk(menu, [&](QWidget*, QAction* item) {
        if (!item->isSeparator() && CommandOf(item) == command) items.append(item);
        return true;
    });
    return items;
}

QAction* LCocoaMenuImpl::FindFirstItem(QWidget* menu, std::int32_t command) {
    QList<QAction*> items = FindItems(menu, command);
    return items.isEmpty() ? nullptr : items.first();
}

QAction* LCocoaMenuImpl::AddItem(QWidget* menu, std::int32_t command, const char* title) {
    if (!menu) return nullptr;
    QAction* item = CreateItem(command, title, menu);
    menu->addAction(item);
    return item;
}

void LCocoaMenuImpl::EnableItem(QWidget* menu, std::int32_t command, bool enabled) {
    // The same command may stand in several places, and each of them is changed.
    for (QAction* item : FindItems(menu, command)) item->setEnabled(enabled);
}

bool LCocoaMenuImpl::IsItemEnabled(QWidget* menu, std::int32_t command) {
    QAction* item = FindFirstItem(menu, command);
    return item && item->isEnabled();
}

void LCocoaMenuImpl::EnableItems(QWidget* menu, bool enabled) {
    if (!menu) return;
    // Touches the top level alone. Disabling a submenu's own entry is enough to keep the user out
    // of it, and the items inside keep their state.
    for (QAction* item : menu->actions()) item->setEnabled(enabled);
}

void LCocoaMenuImpl::CheckItem(QWidget* menu, std::int32_t command, bool checked) {
    // Only the first item with the command is checked, unlike enabling or renaming, which reach
    // all of them.
    QAction* item = FindFirstItem(menu, command);
    if (!item) return;
    item->setCheckable(true);
    item->setChecked(checked);
}

void LCocoaMenuImpl::SetItemTitle(QWidget* menu, std::int32_t command, const char* title) {
    QString cleaned = Clean(title);
    for (QAction* item : FindItems(menu, command)) item->setText(cleaned);
}

bool LCocoaMenuImpl::RemoveItem(QWidget* menu, std::int32_t command) {
    if (command == -1) return false;
    // Matches are gathered first and removed afterwards, so the menus do not change under the
    // walk.
    QList<QPair<QWidget*, QAction*>> found;
    Walk(menu, [&](QWidget* owner, QAction* item) {
        if (!item->isSeparator() && CommandOf(item) == command) found.append({owner, item});
        return true;
    });
    for (const auto& [owner, item] : found) {
        owner->removeAction(item);
        // An item is deleted only by the menu that is its parent; one shared with a copied submenu
        // is just taken out. Deletion is deferred because the call may come from the item's own
        // click.
        if (item->parent() == owner) item->deleteLater();
    }
    return !found.isEmpty();
}

void LCocoaMenuImpl::InsertSeparatorBefore(QWidget* menu, std::int32_t command) {
    QWidget* holder = nullptr;
    QAction* before = nullptr;
    Walk(menu, [&](QWidget* owner, QAction* item) {
        // A command of -1 rejects each item, so the walk ends without a holder and nothing is
        // inserted.
        if (item->isSeparator() || CommandOf(item) != command || command == -1) return true;
        holder = owner;
        before = item;
        return false;
    });
    if (!holder) return;
    auto* separator = new QAction(holder);
    separator->setSeparator(true);
    holder->insertAction(before, separator);
}

void LCocoaMenuImpl::SetItemToolTip(QWidget* menu, std::int32_t command, const char* text) {
    QString tip = LDisplayText(text);
    for (QAction* item : FindItems(menu, command)) item->setToolTip(tip);
}

QAction* LCocoaMenuImpl::InsertItemAfter(QWidget* menu, std::int32_t command, std::int32_t afterCommand,
                                         const char* title) {
    QWidget* holder = nullptr;
    QAction* after = nullptr;
    Walk(menu, [&](QWidget* owner, QAction* item) {
        if (item->isSeparator() || CommandOf(item) != afterCommand || afterCommand == -1) return true;
        holder = owner;
        after = item;
        return false;
    });
    // An item of the menu's top level has no menu of its own to go into.
    if (!holder || holder == menu) return after;
    QList<QAction*> items = holder->actions();
    int index = items.indexOf(after);
    // When the found item is the last, next is null, and Qt then appends the new one.
    QAction* next = index + 1 < items.size() ? items[index + 1] : nullptr;
    QAction* item = CreateItem(command, title, holder);
    holder->insertAction(next, item);
    return after;
}

QList<QAction*> LCocoaMenuImpl::Items(QWidget* menu) { return menu ? menu->actions() : QList<QAction*>(); }

QAction* LCocoaMenuImpl::AddSubmenu(QWidget* menu, const char* title, QMenu* subMenu) {
    if (!menu || !subMenu) return nullptr;
    QMenu* attached = Attachable(subMenu);
    // The parent takes ownership. The window flags are passed along because setParent without them
    // would turn the popup into an ordinary child widget.
    if (!attached->parent()) attached->setParent(menu, attached->windowFlags());
    attached->setTitle(Clean(title));
    // Gives the submenu's entry no command, so searches by command pass over it but still look
    // inside.
    attached->menuAction()->setData(-1);
    menu->addAction(attached->menuAction());
    return attached->menuAction();
}

void LCocoaMenuImpl::AddSubmenu(QWidget* menu, std::int32_t command, QMenu* subMenu) {
    QAction* item = FindFirstItem(menu, command);
    if (!item || !subMenu) return;
    int lowered = 0;
    if (InMainMenu(menu)) {
        // The disable is lifted while the submenu is attached and then put back the same number of
        // times: a count of 2 is ended twice and begun twice. InMainMenu has shown that a main
        // menu exists, so each end lowers the count and the loop finishes.
        while (LMainMenuDisableCount() > 0) {
            LMainMenuEndDisable();
            ++lowered;
        }
    }
    QMenu* attached = Attachable(subMenu);
    attached->setTitle(item->text());
    item->setMenu(attached);
    while (lowered-- > 0) LMainMenuBeginDisable();
}

void LCocoaMenuImpl::RemoveSubmenu(QWidget* menu, QMenu* subMenu) {
    if (!menu || !subMenu) return;
    menu->removeAction(subMenu->menuAction());
}

void LCocoaMenuImpl::RemoveSubmenu(QWidget* menu, const char* title) { RemoveSubmenu(menu, GetSubmenu(menu, title)); }

QMenu* LCocoaMenuImpl::GetSubmenu(QWidget* menu, int index) {
    const QList<QAction*> items = Items(menu);
    return index >= 0 && index < items.size() ? items[index]->menu() : nullptr;
}

QMenu* LCocoaMenuImpl::GetSubmenu(QWidget* menu, const char* title) {
    const QString cleaned = Clean(title);
    for (QAction* item : Items(menu)) {
        // The first item with this text decides; if it has no submenu the result is null and later
        // items are not tried.
        if (item->text() == cleaned) return item->menu();
    }
    return nullptr;
}

int LCocoaMenuImpl::GetSubmenuIndex(QWidget* menu, std::int32_t command) {
    // Searches the top level alone, and -1 is accepted here: it finds the first item without a
    // command.
    const QList<QAction*> items = Items(menu);
    for (int i = 0; i < items.size(); ++i) {
        if (!items[i]->isSeparator() && CommandOf(items[i]) == command) return i;
    }
    return -1;
}

QAction* LCocoaMenuImpl::InsertItem(QWidget* menu, std::int32_t command, int index, const char* title) {
    if (!menu) return nullptr;
    const QList<QAction*> items = Items(menu);
    QAction* item = CreateItem(command, title, menu);
    // An index outside the menu appends. With three items, index 1 puts the new one before the
    // second, while 3 or -1 puts it last.
    menu->insertAction(index >= 0 && index < items.size() ? items[index] : nullptr, item);
    return item;
}

QAction* LCocoaMenuImpl::InsertItemBefore(QWidget* menu, std::int32_t command, std::int32_t beforeCommand,
                                          const char* title) {
    QWidget* holder = nullptr;
    QAction* before = nullptr;
    Walk(menu, [&](QWidget* owner, QAction* item) {
        if (item->isSeparator() || CommandOf(item) != beforeCommand || beforeCommand == -1) return true;
        holder = owner;
        before = item;
        return false;
    });
    // Unlike InsertItemAfter, this also inserts at the menu's top level and returns the new item.
    if (!holder) return nullptr;
    QAction* item = CreateItem(command, title, holder);
    holder->insertAction(before, item);
    return item;
}

void LCocoaMenuImpl::DeleteItem(QWidget* menu, std::int32_t command) {
    if (!menu || command == -1) return;
    // The loop runs over its own list, so removing an item does not disturb it. All matches are
    // removed, in submenus too, but a matching item's own submenu is not searched. The action
    // objects are not deleted, in contrast to RemoveItem.
    for (QAction* item : Items(menu)) {
        if (!item->isSeparator() && CommandOf(item) == command) {
            menu->removeAction(item);
        } else if (QMenu* sub = item->menu()) {
            DeleteItem(sub, command);
        }
    }
}

QAction* LCocoaMenuImpl::AddSeparator(QWidget* menu) {
    if (!menu) return nullptr;
    auto* separator = new QAction(menu);
    separator->setSeparator(true);
    menu->addAction(separator);
    return separator;
}

QAction* LCocoaMenuImpl::InsertSeparator(QWidget* menu, int index) {
    if (!menu) return nullptr;
    const QList<QAction*> items = Items(menu);
    auto* separator = new QAction(menu);
    separator->setSeparator(true);
    menu->insertAction(index >= 0 && index < items.size() ? items[index] : nullptr, separator);
    return separator;
}

void LCocoaMenuImpl::SetTitle(QWidget* menu, const char* title) {
    if (auto* qmenu = qobject_cast<QMenu*>(menu)) qmenu->setTitle(Clean(title));
}

void LCocoaMenuImpl::GetTitle(QWidget* menu, char* titleBuffer) {
    if (!titleBuffer) return;
    // Emptied first, so a menu bar or a null menu, which has no title, leaves a valid empty
    // string.
    titleBuffer[0] = 0;
    if (auto* qmenu = qobject_cast<QMenu*>(menu)) CopyTitle(qmenu->title(), titleBuffer);
}

int LCocoaMenuImpl::GetItemCount(QWidget* menu) { return static_cast<int>(Items(menu).size()); }

void LCocoaMenuImpl::ClearMenu(QWidget* menu) {
    // Takes the items out without deleting them; each stays with its parent object.
    for (QAction* item : Items(menu)) menu->removeAction(item);
}

void LCocoaMenuImpl::SetItemTitleAt(QWidget* menu, int index, const char* title) {
    const QList<QAction*> items = Items(menu);
    if (index >= 0 && index < items.size()) items[index]->setText(Clean(title));
}

bool LCocoaMenuImpl::GetItemTitle(QWidget* menu, std::int32_t command, char* titleBuffer) {
    if (!titleBuffer) return false;
    titleBuffer[0] = 0;
    QAction* item = FindFirstItem(menu, command);
    if (!item) return false;
    CopyTitle(item->text(), titleBuffer);
    return true;
}

bool LCocoaMenuImpl::GetItemTitleAt(QWidget* menu, int index, char* titleBuffer) {
    if (!titleBuffer) return false;
    titleBuffer[0] = 0;
    const QList<QAction*> items = Items(menu);
    if (index < 0 || index >= items.size()) return false;
    CopyTitle(items[index]->text(), titleBuffer);
    return true;
}

void LCocoaMenuImpl::SetItemImage(QWidget* menu, std::int32_t command, const QIcon& image) {
    for (QAction* item : FindItems(menu, command)) item->setIcon(image);
}

void LCocoaMenuImpl::SetItemImage(QAction* item, const QIcon& checkedImage, const QIcon& uncheckedImage) {
    if (!item) return;
    QIcon both;
    // One icon holds both pictures, and Qt chooses by the item's check state. An icon that reports
    // no sizes adds nothing for its state.
    for (const QSize& size : checkedImage.availableSizes())
        both.addPixmap(checkedImage.pixmap(size), QIcon::Normal, QIcon::On);
    for (const QSize& size : uncheckedImage.availableSizes())
        both.addPixmap(uncheckedImage.pixmap(size), QIcon::Normal, QIcon::Off);
    item->setIcon(both);
}

void LCocoaMenuImpl::ShowItem(QWidget* menu, std::int32_t command, bool visible) {
    for (QAction* item : FindItems(menu, command)) item->setVisible(visible);
}

void LCocoaMenuImpl::SetMainMenu(QMenuBar* menu) {
    theMainMenu = menu;
    // The count belonged to the menu being replaced, so the new one starts with no disable
    // pending.
    theDisableCount = 0;
}

QMenuBar* LCocoaMenuImpl::MainMenu() { return theMainMenu; }

bool LMainMenuExists() { return theMainMenu != nullptr; }

void LMainMenuEnableItem(std::int32_t command, bool enabled) {
    LCocoaMenuImpl::EnableItem(theMainMenu, command, enabled);
}

bool LMainMenuIsItemEnabled(std::int32_t command) { return LCocoaMenuImpl::IsItemEnabled(theMainMenu, command); }

void LMainMenuCheckItem(std::int32_t command, bool checked) {
    LCocoaMenuImpl::CheckItem(theMainMenu, command, checked);
}

bool LMainMenuIsItemChecked(std::int32_t command) {
    QAction* item = LCocoaMenuImpl::FindFirstItem(theMainMenu, command);
    return item && item->isChecked();
}

void LMainMenuCheckRadioItem(std::int32_t first, std::int32_t last, std::int32_t command) {
    // The counter is wider than the commands, so the loop still ends when last is the largest
    // 32-bit value. For 10 to 12 with command 11, all three are cleared and then 11 is checked;
    // numbers with no item are passed over.
    for (std::int64_t id = first; id <= last; ++id) LMainMenuCheckItem(static_cast<std::int32_t>(id), false);
    LMainMenuCheckItem(command, true);
}

void LMainMenuSetItemTitle(std::int32_t command, const char* title) {
    LCocoaMenuImpl::SetItemTitle(theMainMenu, command, title);
}

bool LMainMenuGetItemTitle(std::int32_t command, char* titleBuffer) {
    return LCocoaMenuImpl::GetItemTitle(theMainMenu, command, titleBuffer);
}

bool LMainMenuRemoveItem(std::int32_t command) { return LCocoaMenuImpl::RemoveItem(theMainMenu, command); }

void LMainMenuInsertSeparatorBefore(std::int32_t command) {
    LCocoaMenuImpl::InsertSeparatorBefore(theMainMenu, command);
}

void LMainMenuSetItemToolTip(std::int32_t command, const char* text) {
    LCocoaMenuImpl::SetItemToolTip(theMainMenu, command, text);
}

void LMainMenuInsertItemAfter(std::int32_t command, std::int32_t afterCommand, const char* title) {
    LCocoaMenuImpl::InsertItemAfter(theMainMenu, command, afterCommand, title);
}

void LMainMenuBeginDisable() {
    if (!theMainMenu) return;
    // Only the first begin disables the items. Of two nested pairs, the inner one changes just the
    // count, and the items come back with the second end.
    if (theDisableCount++ == 0) LCocoaMenuImpl::EnableItems(theMainMenu, false);
}

void LMainMenuEndDisable() {
    // An end without a begin is ignored, which keeps the count from going negative.
    if (!theMainMenu || theDisableCount == 0) return;
    // Enables each top-level item, since the states from before the first begin are not recorded;
    // set any item that should stay disabled again afterwards.
    if (--theDisableCount == 0) LCocoaMenuImpl::EnableItems(theMainMenu, true);
}

int LMainMenuDisableCount() { return theDisableCount; }
