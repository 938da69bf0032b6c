/*
 * Turns framework views dark or light and answers questions about the window and enabled state
 * behind a view. The per-control setters go through EnableControl, which checks the window's dark
 * flag, finds the control by id and hands it to LViewEnableDarkTheme. That ends in
 * LViewTraits::EnableDarkTheme, which decides the final value from the background of the window's
 * content view, stores it and then calls the view's hook. The content view should therefore have
 * its background before its controls are turned dark.
 */
#include "platform/cocoa/controls/LDarkThemeViews.h"

#include <QWidget>

#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LDarkDrawing.h"
#include "platform/cocoa/controls/LNativeWindowWidget.h"
#include "platform/cocoa/controls/LWindowBinding.h"
#include "platform/qt/LViewTraits.h"
#include "ui/framework/LWindow.h"

// A request to turn dark can still end light: the value becomes 0 when the content view has a
// light background, and the hook is then called with false. Turning off skips that check.
void LViewTraits::EnableDarkTheme(bool on) {
    if (on == IsDarkThemeEnabled()) return;
    int value = 0;
    if (on) {
        // A view placed in a light window stays light.
        QWidget* view = Widget();
        // A view without a parent has no window to ask and simply turns dark, as does one whose
        // content view has no traits.
        LNativeWindowWidget* top = view->parentWidget() ? LNativeWindowWidget::Of(view) : nullptr;
        LViewTraits* content = top ? LViewTraits::Of(top->ContentView()) : nullptr;
        value = content ? (content->HasDarkBackground() ? 1 : 0) : 1;
    }
    // Stored before the hook runs; the hook gets the decided value, not the request.
    SetDarkThemeValue(value);
    EnableDarkThemeForView(value != 0);
}

void LViewEnableDarkTheme(LNativeView* view, bool on) {
    if (LViewTraits* traits = LViewTraits::Of(LQtWidget(view))) traits->EnableDarkTheme(on);
}

bool LViewIsDarkThemeEnabled(LNativeView* view) {
    LViewTraits* traits = LViewTraits::Of(LQtWidget(view));
    return traits && traits->IsDarkThemeEnabled();
}

// The view itself is left as it is; the change starts with its children. The loop walks Qt's live
// child list, so a hook must not add or remove siblings meanwhile.
void LViewEnableDarkThemeRecursive(LNativeView* view, bool on) {
    QWidget* widget = LQtWidget(view);
    if (!widget) return;
    for (QObject* child : widget->children()) {
        auto* subview = qobject_cast<QWidget*>(child);
        // Children can be layouts or other plain objects, and a child that is a window of its own
        // does not belong to this view's area.
        if (!subview || subview->isWindow()) continue;
        LViewEnableDarkTheme(LNativeViewOf(subview), on);
        LViewEnableDarkThemeRecursive(LNativeViewOf(subview), on);
    }
}

void LDarkThemeBackgroundColor(LRGBColor* color) {
    static const LRGBColor background = kLDarkBackground;
    if (color) *color = background;
}

namespace {

// A control found here still passes the content background check in EnableDarkTheme, so it may
// stay light.
void EnableControl(LWindow* window, std::int32_t id) {
    if (!window || !window->UsesDarkTheme()) return;
    if (LNativeView* control = LFindControlView(window->view, id)) LViewEnableDarkTheme(control, true);
}

}  // namespace

void LButtonEnableDarkTheme(LWindow* window, std::int32_t id) { EnableControl(window, id); }
void LCheckBoxEnableDarkTheme(LWindow* window, std::int32_t id) { EnableControl(window, id); }
void LRadioButtonEnableDarkTheme(LWindow* window, std::int32_t id) { EnableControl(window, id); }
void LGroupEnableDarkTheme(LWindow* window, std::int32_t id) { EnableControl(window, id); }
void LSeparatorEnableDarkTheme(LWindow* window, std::int32_t id) { EnableControl(window, id); }
void LTextInputEnableDarkTheme(LWindow* window, std::int32_t id) { EnableControl(window, id); }
void LComboBoxEnableDarkTheme(LWindow* window, std::int32_t id) { EnableControl(window, id); }

void LPullDownListEnableDarkTheme(LWindow* window, std::int32_t id) {
    if (window && window->view) EnableControl(window, id);
}

// The search starts at the parent, so a window bound to the view itself is not the answer.
LWindow* LViewFindParentWindow(LNativeView* view) {
    QWidget* widget = LQtWidget(view);
    for (QWidget* up = widget ? widget->parentWidget() : nullptr; up; up = up->parentWidget()) {
        if (LWindow* window = LWindowForWidget(up)) return window;
    }
    return nullptr;
}

bool LWindowIsAlive(LWindow* window) { return window && window->IsAlive(); }

// A null view counts as enabled. A plain Qt widget answers with isEnabled, which is also false
// while an ancestor is disabled.
bool LViewIsEnabled(LNativeView* view) {
    QWidget* widget = LQtWidget(view);
    if (!widget) return true;
    LViewTraits* traits = LViewTraits::Of(widget);
    return traits ? traits->IsViewEnabled() : widget->isEnabled();
}
