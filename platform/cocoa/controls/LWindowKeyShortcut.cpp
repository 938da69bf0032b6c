#include "platform/cocoa/controls/LWindowKeyShortcut.h"

#include <QApplication>
#include <QKeyEvent>
#include <QShortcut>
#include <QWidget>

namespace {

// Claims Return, Enter and Escape for an open list before the shortcuts see
// them. The toolkit offers a key to the focused widget first, as a shortcut
// override; the list acts on these keys right there but leaves the offer
// unclaimed, so the window's shortcut would take the same key after it.
class LOpenListKeys : public QObject {
public:
    LOpenListKeys() { qApp->installEventFilter(this); }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool listKey = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape;
        if (!listKey || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
        if (!QApplication::activePopupWidget()) return false;
        event->accept();  // the list still sees it, and acts on it
        return false;
    }
};

}  // namespace

QShortcut* LMakeWindowKeyShortcut(QWidget* owner, const QList<QKeySequence>& keys) {
    static LOpenListKeys* const openListKeys = new LOpenListKeys;  // lives with the process
    (void)openListKeys;
    auto* shortcut = new QShortcut(owner);
    shortcut->setKeys(keys);
    shortcut->setContext(Qt::WindowShortcut);
    return shortcut;
}
