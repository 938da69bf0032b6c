/*
 * Carries out window and view requests of portable code on Qt widgets: activation, focus,
 * stacking, visibility, repainting, tooltips and the title-bar label. Most functions turn the
 * native view or window into its widget, return early when there is none, and then call Qt or the
 * framework view's own traits. Windows that scroll are represented by their host scroll view where
 * enabling or repainting is concerned. The title-bar label is a record owned by the window: it is
 * created once, laid out again as needed and deleted explicitly.
 */
#include "platform/cocoa/controls/LViewServices.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLineEdit>
#include <QWindow>
#include <algorithm>
#include <functional>

#include "platform/cocoa/controls/LCocoaPanelImpl.h"
#include "platform/cocoa/controls/LCocoaViewBase.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LCustomCocoaScrollView.h"
#include "platform/cocoa/controls/LMacWindowManager.h"
#include "platform/cocoa/controls/LNativeWindowWidget.h"
#include "platform/cocoa/controls/LWindowBinding.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "platform/qt/LViewTraits.h"
#include "ui/framework/LTooltipBubble.h"
#include "ui/framework/LWindow.h"
#include "graphics/qt/LDisplayText.h"

// The title-bar label of a dark window: its text and the frame it would have
// in the title area (points, the title area's coordinates).
class LTitleBarLabel {
public:
    LTitleBarLabelFrame frame;
};

namespace {

const char* const kExposedSeenProperty = "tessaryExposedSeen";

}  // namespace

// An embedded window counts as active while its host is enabled, or when it has no host. A
// top-level window must be enabled; then Qt's active window decides while the application is
// active. With the application inactive, a window counts as active only if it has no child
// windows.
bool LWindowIsActive(LWindow* window) {
    if (!window) return false;
    if (!window->topLevel) {
        QWidget* host = window->scrollsHorizontally || window->scrollsVertically
                            ? static_cast<QWidget*>(LHostScrollViewOf(window))
                            : LWindowWidget(window);
        return !host || host->isEnabled();
    }
    LNativeWindowWidget* top = LTopLevelOf(window);
    if (!top || !top->Enabled()) return false;
    if (QGuiApplication::applicationState() == Qt::ApplicationActive) return top->isActiveWindow();
    return top->ChildWindows().empty();
}

void LWindowSetEnabled(LNativeView* view, bool enabled) {
    LNativeWindowWidget* top = LNativeWindowWidget::Of(LQtWidget(view));
    if (!top) return;
    top->SetEnabled(enabled);
    // The focus flag belongs to the native window, which Qt may not have created yet; without a
    // handle only the widget's own state changes.
    if (QWindow* handle = top->windowHandle()) handle->setFlag(Qt::WindowDoesNotAcceptFocus, !enabled);
}

void LWindowBringToFront(LNativeView* view) {
    LNativeWindowWidget* top = LNativeWindowWidget::Of(LQtWidget(view));
    if (!top) return;
    auto* panel = qobject_cast<LCocoaPanelImpl*>(top);
    // Read before the topmost mark is cleared below. A plain window or a topmost panel drops to
    // the normal level, while a panel that is not topmost keeps the level it has.
    if (!panel || panel->IsTopMost()) top->SetLevel(LNativeWindowWidget::kNormalLevel);
    if (panel) panel->SetIsTopMost(false);
    top->show();
    top->raise();
    // A window that cannot become key is still shown and raised, but does not take activation.
    if (top->CanBecomeKeyWindow()) top->activateWindow();
}

// Works for any top-level widget, unlike LWindowBringToFront, and so leaves levels alone and
// activates without asking whether the window can become key.
void LViewBringWindowToFront(LNativeView* view) {
    QWidget* widget = LQtWidget(view);
    QWidget* top = widget ? widget->window() : nullptr;
    if (!top) return;
    top->show();
    top->raise();
    top->activateWindow();
}

void LWindowMakeFirstResponder(LWindow* window, LNativeView* view) {
    LNativeWindowWidget* top = LTopLevelOf(window);
    if (!top) return;
    QWidget* target = LQtWidget(view);
    if (target) {
        target->setFocus(Qt::OtherFocusReason);
    } else if (QWidget* focus = top->focusWidget()) {
        // A null view means that nothing in the window should keep the focus.
        focus->clearFocus();
    }
}

LNativeView* LGetFocusView() {
    QWidget* active = QApplication::activeWindow();
    QWidget* focus = active ? active->focusWidget() : nullptr;
    return focus ? LNativeViewOf(focus) : nullptr;
}

bool LWindowIsFocused(LWindow* window, LNativeView* view) {
    LNativeWindowWidget* top = LTopLevelOf(window);
    QWidget* widget = LQtWidget(view);
    if (!top || !widget) return false;
    // A plain Qt widget that accepts no focus is ruled out; framework views are exempt from this
    // test.
    if (!LViewTraits::Of(widget) && widget->focusPolicy() == Qt::NoFocus) return false;
    // Compares with the window's own focus widget, so the answer can be true while another window
    // is active.
    return top->focusWidget() == widget;
}

LNativeView* LWindowGetControlView(LWindow* window, std::int32_t id) {
    if (!window) return nullptr;
    LNativeView* control = LFindControlView(window->view, id);
    // A control wrapped in a scroll view is represented by its document, so callers get the inner
    // view, or null when the scroll view is empty.
    if (auto* scroll = dynamic_cast<LCustomCocoaScrollView*>(LQtWidget(control))) {
        return scroll->DocumentView() ? LNativeViewOf(scroll->DocumentView()) : nullptr;
    }
    return control;
}

LNativeView* LTextInputGetFocusEditor(LWindow* window, std::int32_t id) {
    if (!window) return nullptr;
    QWidget* control = LQtWidget(LFindControlView(window->view, id));
    if (!control) return nullptr;
    QWidget* focus = control->window()->focusWidget();
    auto* edit = qobject_cast<QLineEdit*>(focus);
    // The editor may be the control itself or a line edit inside it, as in an editable combo box.
    // Focus elsewhere in the same window gives null.
    if (!edit || (edit != control && !control->isAncestorOf(edit))) return nullptr;
    return LNativeViewOf(edit);
}

void LWindowBringControlToFront(LWindow* window, std::int32_t id) {
    if (!window) return;
    if (QWidget* control = LQtWidget(LFindControlView(window->view, id))) control->raise();
}

void LWindowPlaceControl(LWindow* window, std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t width,
                         std::int32_t height) {
    if (window) window->PlaceControl(id, x, y, width, height);
}

void LViewSetEnabled(LNativeView* view, bool enabled) {
    QWidget* widget = LQtWidget(view);
    if (!widget) return;
    // Framework views take the state their own way: a window's view enables
    // and disables its controls, never through Qt's state, which it would
    // hand down to every control inside.
    if (LViewTraits* traits = LViewTraits::Of(widget)) {
        traits->SetViewEnabled(enabled);
    } else {
        widget->setEnabled(enabled);
    }
    widget->update();
}

void LViewSetVisible(LNativeView* view, bool visible) {
    QWidget* widget = LQtWidget(view);
    if (!widget) return;
    widget->setHidden(!visible);
    if (visible) {
        if (LViewTraits* traits = LViewTraits::Of(widget)) {
            // A radio button group is a widget of its own, so it has to be shown along with its
            // view. Hiding does not touch it here.
            if (QWidget* group = traits->RadioButtonGroup()) group->setHidden(false);
        }
    }
    LViewRedrawTree(view);
}

void LViewRedrawTree(LNativeView* view) {
    QWidget* widget = LQtWidget(view);
    if (!widget) return;
    widget->update();
    // findChildren descends through all levels. Each update only schedules a repaint, so nothing
    // is drawn during the loop.
    for (QWidget* child : widget->findChildren<QWidget*>()) child->update();
}

void LWindowInvalidate(LWindow* window) {
    if (!window) return;
    if (window->topLevel) {
        LNativeWindowWidget* top = LTopLevelOf(window);
        LMacWindowManager* manager = top ? top->Manager() : nullptr;
        // During a full-screen transition the repaint is left to the manager, to be done on exit,
        // and no update is issued now.
        if (manager && manager->IsWindowTogglingFullScreen()) {
            manager->RedrawWindowOnExitingFullScreen();
            return;
        }
    }
    QWidget* target = window->scrollsHorizontally || window->scrollsVertically
                          ? static_cast<QWidget*>(LHostScrollViewOf(window))
                          : LWindowWidget(window);
    if (target) target->update();
}

bool LViewIsOnScreen(LNativeView* view) {
    QWidget* widget = LQtWidget(view);
    LWindow* window = LWindowForWidget(widget);
    if (!widget || !window) return false;
    LNativeWindowWidget* top = LTopLevelOf(window);
    if (top && top->isMinimized()) return false;
    // Exposure is consulted only for the top level's content view. Other views, and a window
    // without a native handle, fall through to LWindowIsVisible.
    if (top && top->ContentView() == widget && top->windowHandle()) {
        // Until the window has been seen exposed once, the view counts as on
        // screen; afterwards while it is exposed.
        bool exposed = top->windowHandle()->isExposed();
        if (exposed) widget->setProperty(kExposedSeenProperty, true);
        return exposed || !widget->property(kExposedSeenProperty).toBool();
    }
    return LWindowIsVisible(window);
}

void LViewResetToolTips(LNativeView* view) {
    QWidget* widget = LQtWidget(view);
    if (!widget) return;
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        QString tip = child->toolTip();
        if (tip.isEmpty()) continue;
        // Clearing the tip and setting it again makes Qt send tooltip change events although the
        // text ends up the same. The view's own tip is not touched, only those of its descendants.
        child->setToolTip(QString());
        child->setToolTip(tip);
    }
}

bool LViewIsOpaque(LNativeView* view) {
    auto* base = dynamic_cast<LCocoaViewBase*>(LQtWidget(view));
    // A widget that is not an LCocoaViewBase counts as opaque.
    return !base || base->IsOpaque();
}

LNativeView* LViewGetEnclosingScrollView(LNativeView* view) {
    QWidget* widget = LQtWidget(view);
    return widget ? LNativeViewOf(LCustomCocoaScrollView::EnclosingOf(widget)) : nullptr;
}

// Lists direct children in Qt's order, which changes when a child is raised, for example by
// LWindowBringControlToFront.
std::vector<LNativeView*> LViewSubviews(LNativeView* view) {
    std::vector<LNativeView*> subviews;
    if (QWidget* widget = LQtWidget(view))
        for (QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            subviews.push_back(LNativeViewOf(child));
    return subviews;
}

void LViewSetNeedsDisplay(LNativeView* view) {
    if (QWidget* widget = LQtWidget(view)) widget->update();
}

// Reports the state Qt knows from the events it has received, not a fresh query of the hardware.
bool LMouseButtonHeld() { return QGuiApplication::mouseButtons() != Qt::NoButton; }

void LViewSetToolTip(LNativeView* view, const char* text) {
    QWidget* widget = LQtWidget(view);
    if (!widget) return;
    widget->setToolTip(text && *text ? LDisplayText(text) : QString());
}

void LViewGetToolTip(LNativeView* view, LString& text) {
    QWidget* widget = LQtWidget(view);
    text = widget ? widget->toolTip().toUtf8().constData() : "";
}

void LTooltipHide(LWindow* window, LTooltipBubble* tooltip) {
    if (!window || !window->IsAlive() || !tooltip) return;
    // The target goes first. For an LBubbleTip, Hide only asks the tooltip to give way, so a
    // bubble may remain on screen with its target already forgotten.
    tooltip->ForgetTarget();
    tooltip->Hide();
}

double LTitleBarLabelWidth(double titleWidth, double areaWidth) {
    double width = areaWidth - 130;
    // In an area of 400 the normal width is 270. A title of 200 keeps 270, one of 300 widens it to
    // 302, and one of 340 is capped at 335.
    if (titleWidth > width) width = std::min(titleWidth + 2, areaWidth - 65);
    return width;
}

void LWindowCreateTitleBarLabel(LWindow* window) {
    // An existing label is kept; replacing the pointer would leak it.
    if (!window || window->titleBarLabel) return;
    LNativeWindowWidget* top = LTopLevelOf(window);
    if (!top) return;
    // The label's frame in the title area: the native title bar stays, so the
    // area is the window's width and the height of a standard title bar.
    constexpr double kTitleAreaHeight = 22;
    auto* label = new LTitleBarLabel;
    // For a window 400 wide this is 65, 2, 270, 17. The layout call below then replaces the width
    // to suit the title.
    label->frame = LTitleBarLabelFrame{65, kTitleAreaHeight - 20, top->width() - 130.0, 17};
    window->titleBarLabel = label;
    LWindowLayoutTitleBarLabel(window);
}

// Recomputes only the width, from the current title and window width, so it has to run again after
// either changes.
void LWindowLayoutTitleBarLabel(LWindow* window) {
    if (!window || !window->titleBarLabel) return;
    LNativeWindowWidget* top = LTopLevelOf(window);
    if (!top) return;
    QFont font = QApplication::font();
    font.setPixelSize(13);
    double titleWidth = QFontMetricsF(font).horizontalAdvance(LDisplayText(window->title.c_str()));
    window->titleBarLabel->frame.width = LTitleBarLabelWidth(titleWidth, top->width());
}

LTitleBarLabelFrame LWindowGetTitleBarLabelFrame(LWindow* window) {
    return window && window->titleBarLabel ? window->titleBarLabel->frame : LTitleBarLabelFrame{};
}

void LWindowDeleteTitleBarLabel(LWindow* window) {
    if (!window) return;
    delete window->titleBarLabel;
    // Clearing the pointer makes a second call harmless and lets LWindowCreateTitleBarLabel make a
    // new label.
    window->titleBarLabel = nullptr;
}
