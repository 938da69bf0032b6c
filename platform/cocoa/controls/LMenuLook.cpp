/*
 * Recolours menus, open lists and message boxes through their Qt palettes so that they match a
 * dark or light window. An application-wide event filter handles menus at each Show event: it
 * finds the window the menu opens from, asks whether that window is dark and applies the look
 * before the menu handles the event. Menu bars, lists and boxes get their look from direct calls.
 * Both routes end in the same two helpers, one setting a dark palette and one removing it.
 */
#include "platform/cocoa/controls/LMenuLook.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>

#include "platform/cocoa/controls/LNativeWindowWidget.h"

namespace {

const QColor kWhite(255, 255, 255);
const QColor kDisabledText(160, 160, 160);
const QColor kWindowBackground(75, 75, 75);
const QColor kMenuBackground(48, 48, 48);
const QColor kButtonBackground(64, 64, 64);

// Whether the window a menu opens from shows the dark look.
bool OpensFromDarkWindow(QMenu* menu) {
    // A submenu's parent is another menu, so the climb passes through the whole chain to the first
    // widget that is no menu.
    QWidget* from = menu->parentWidget();
    while (qobject_cast<QMenu*>(from)) from = from->parentWidget();
    QWidget* window = from ? from->window() : QApplication::activeWindow();
    const LNativeWindowWidget* top = window ? LNativeWindowWidget::Of(window) : nullptr;
    return top && top->DarkBackground();
}

class MenuLookFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* menu = qobject_cast<QMenu*>(watched)) LApplyMenuLook(menu, OpensFromDarkWindow(menu));
        }
        // False lets the Show event go on to the widget; true would swallow it.
        return false;
    }
};

}  // namespace

namespace {

// The dark colours over a background; buttons take their own grey so that
// they stand out from it.
void ApplyDark(QWidget* widget, const QColor& background, const QColor& button) {
    // Starts from the application's palette for this kind of widget, not the widget's current one,
    // so repeated calls give the same result and roles not set below, such as Highlight, keep the
    // desktop's colour.
    QPalette colours = QApplication::palette(widget);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor text = group == QPalette::Disabled ? kDisabledText : kWhite;
        for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Light, QPalette::Midlight,
                                         QPalette::AlternateBase})
            colours.setColor(group, role, background);
        colours.setColor(group, QPalette::Button, button);
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text,
                                         QPalette::BrightText, QPalette::HighlightedText})
            colours.setColor(group, role, text);
        colours.setColor(group, QPalette::Mid, QColor(100, 100, 100));
        colours.setColor(group, QPalette::Dark, QColor(32, 32, 32));
    }
    widget->setPalette(colours);
}

// Back to the colours the widget inherits.
void ApplyLight(QWidget* widget) {
    // An empty palette drops the widget's own colours and clears WA_SetPalette, so it inherits
    // again. A widget that never had its own palette is left untouched.
    if (widget->testAttribute(Qt::WA_SetPalette)) widget->setPalette(QPalette());
}

}  // namespace

void LApplyMenuLook(QWidget* widget, bool dark) {
    if (!widget) return;
    if (!dark) return ApplyLight(widget);
    // Passing one colour for both background and button keeps the Button role from showing as a
    // separate shade.
    const QColor background = qobject_cast<QMenuBar*>(widget) ? kWindowBackground : kMenuBackground;
    ApplyDark(widget, background, background);
}

void LApplyListLook(QWidget* list, bool dark) {
    if (!list) return;
    if (!dark) return ApplyLight(list);
    ApplyDark(list, kMenuBackground, kMenuBackground);
}

void LApplyBoxLook(QWidget* box, bool dark) {
    if (!box) return;
    if (!dark) return ApplyLight(box);
    ApplyDark(box, kWindowBackground, kButtonBackground);
}

bool LWindowOfWidgetIsDark(QWidget* widget) {
    QWidget* window = widget ? widget->window() : nullptr;
    const LNativeWindowWidget* top = window ? LNativeWindowWidget::Of(window) : nullptr;
    return top && top->DarkBackground();
}

void LInstallMenuLook() {
    static MenuLookFilter* filter = nullptr;
    // A call made before the application object exists installs nothing and leaves the pointer
    // null, so a later call can still succeed.
    if (filter || !qApp) return;
    filter = new MenuLookFilter(qApp);
    qApp->installEventFilter(filter);
}
