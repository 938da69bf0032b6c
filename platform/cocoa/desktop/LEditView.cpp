#include "platform/cocoa/desktop/LEditView.h"

#include <QFrame>
#include <cmath>

#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LCustomCocoaScrollView.h"
#include "platform/cocoa/desktop/LCocoaEditViewImpl.h"
#include "platform/qt/LQtViews.h"
#include "ui/framework/LDarkTheme.h"
#include "ui/framework/LWindow.h"

LNativeView* LEditViewCreate(LWindow* window, std::int32_t id, const LEditFlags& flags, double x, double y,
                             double width, double height) {
    QWidget* container = window ? LQtWidget(window->view) : nullptr;
    if (!container) return nullptr;
    const QRect rect(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)),
                     static_cast<int>(std::lround(width)), static_cast<int>(std::lround(height)));
    auto* scroll = new LCustomCocoaScrollView(rect, id, container);
    // The edit view scrolls its own text: it fills the scroll view, which
    // draws the border.
    scroll->SetScrollers(false, false);
    scroll->setWidgetResizable(true);
    if (flags.border) {
        scroll->setFrameShape(QFrame::StyledPanel);
        scroll->setFrameShadow(QFrame::Sunken);
    }
    auto* edit = new LCocoaEditViewImpl(QRect(QPoint(0, 0), scroll->viewport()->size()), window, flags);
    scroll->SetSubView(edit);
    // The scroll view only frames the text: Tab, a click or the window
    // giving it the focus puts the keyboard into the text itself.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFocusProxy(edit);
    if (IsDarkTheme() && window->darkTheme) edit->enableDarkTheme(true);
    scroll->show();
    return LNativeViewOf(scroll);
}

LCocoaEditViewImpl* LGetEditViewImpl(LWindow* window, std::int32_t id) {
    auto* scroll =
        qobject_cast<LCustomCocoaScrollView*>(LQtWidget(LFindControlView(window ? window->view : nullptr, id)));
    return scroll ? qobject_cast<LCocoaEditViewImpl*>(scroll->DocumentView()) : nullptr;
}

void LEditViewSetText(LWindow* window, std::int32_t id, const char* text) {
    if (LCocoaEditViewImpl* edit = LGetEditViewImpl(window, id)) edit->setText(text ? text : "");
}
