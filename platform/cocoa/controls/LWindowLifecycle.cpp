// Creating, first showing, showing and destroying the native side of windows.
#include <QApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QPointer>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "platform/cocoa/controls/LCocoaPanelImpl.h"
#include "platform/cocoa/controls/LCocoaWindowContentView.h"
#include "platform/cocoa/controls/LCocoaWindowImpl.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LCustomCocoaScrollView.h"
#include "platform/cocoa/controls/LDarkThemeViews.h"
#include "platform/cocoa/controls/LLiveWindows.h"
#include "platform/cocoa/controls/LMacWindowManager.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "platform/cocoa/controls/LWindowBinding.h"
#include "platform/cocoa/controls/LWindowFirstFrame.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "platform/qt/LEventPump.h"
#include "platform/qt/LNotificationCenter.h"
#include "platform/qt/LViewTraits.h"
#include "ui/framework/LDarkTheme.h"
#include "ui/framework/LWindow.h"

namespace {

// Falls back to the primary screen when the widget is null or its top-level window has no
// window-system handle yet. The answer can still be null when no screen is attached, so
// LWindowCreate tests it again.
QScreen* ScreenOf(QWidget* widget) {
    QWidget* top = widget ? widget->window() : nullptr;
    QScreen* screen = top && top->windowHandle() ? top->windowHandle()->screen() : nullptr;
    return screen ? screen : QGuiApplication::primaryScreen();
}

// A window manager reads whose dialog a window is only when the window is
// first mapped: a modal window learns its owner before it shows, or it could
// sit apart from (and behind) the window it belongs to.
void NameTheOwnerBeforeMapping(LWindow* window, LNativeWindowWidget* top) {
    // Modality is read from the window's level, so LWindowSetModalLevel has to run before the
    // first showing for the owner to be named here.
    if (top->isVisible() || !LWindowIsAtModalLevel(window)) return;
    LWindow* owner = LWindowGetOwner(window);
    LNativeWindowWidget* ownerTop = owner ? LTopLevelOf(owner) : nullptr;
    if (!ownerTop || ownerTop == top || !ownerTop->windowHandle()) return;
    // winId() forces the window-system window into being; without it windowHandle() could still be
    // null and the transient parent would not be set.
    top->winId();
    if (QWindow* handle = top->windowHandle()) handle->setTransientParent(ownerTop->windowHandle());
}

// Gives the first control that takes the focus by Tab the focus.
void SelectFirstKeyView(QWidget* content) {
    if (!content) return;
    // The focus chain is a ring, so the walk ends when it comes back to the content view.
    for (QWidget* next = content->nextInFocusChain(); next && next != content; next = next->nextInFocusChain()) {
        // The ring runs through the whole top-level window, so widgets outside this content are
        // stepped over.
        if (!content->isAncestorOf(next)) continue;
        if ((next->focusPolicy() & Qt::TabFocus) && next->isEnabled() && !LWidgetHiddenOrHasHiddenAncestor(next)) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

// Forgets the view's native side: bindings, embedded registration, the view.
void CloseNative(LWindow* window, QWidget* view) {
    // The view is unbound before anything is hidden or deleted, so a lookup from the view during
    // the teardown no longer reaches the window.
    if (view) {
        LUnbindWindowFromView(view);
        LWindowSetOwner(window, nullptr);
    }
    if (window->topLevel) {
        // A top-level window is closed by its manager; an embedded one has no manager of its own
        // and is taken out of the one that runs the surrounding top-level window.
        if (LMacWindowManager* manager = window->controller) manager->CloseWindow();
    } else if (view) {
        if (LNativeWindowWidget* top = LNativeWindowWidget::Of(view)) {
            if (LMacWindowManager* manager = top->Manager()) manager->RemoveEmbeddedWindow(window);
        }
        // With scrollers the view sits inside a scroll view, and that host is what has to go;
        // deleting the inner view alone would leave an empty scroll view in the parent.
        QWidget* host = LHostScrollViewOf(window);
        QWidget* gone = host ? host : view;
        gone->hide();
        // Deletion waits for the event loop, because the call may come from an event handler of
        // this very view or of a control inside it.
        gone->deleteLater();
    }
    LWindowDeleteTitleBarLabel(window);
    // With view and controller null, a later LWindowReleaseNative finds nothing left to close.
    window->view = nullptr;
    window->controller = nullptr;
    window->nativeWindow = nullptr;
    window->destroying = false;
}

}  // namespace

// Builds the native window, its content view and its manager, then ties them to the portable
// window. Sizes arrive in screen pixels and are turned into Qt's logical units. The window is left
// hidden; LWindowPrepareToShow or ShowWindow brings it up.
void LWindowCreate(LWindow* window, std::int32_t width, std::int32_t height, std::uint32_t styleMask, bool panel,
                   LNativeView* ownerView) {
    if (!window) return;
    QScreen* screen = ScreenOf(LQtWidget(ownerView));
    double scale = screen && screen->devicePixelRatio() > 0 ? screen->devicePixelRatio() : 1.0;
    // On a screen of scale 2 a width of 801 gives 400.5, rounded to 401. Zero and negative sizes
    // end up as 1, so the geometry is not empty.
    int contentWidth = std::max(1, static_cast<int>(std::lround(std::max(width, 1) / scale)));
    int contentHeight = std::max(1, static_cast<int>(std::lround(std::max(height, 1) / scale)));
    QRect area = screen ? screen->availableGeometry() : QRect(0, 0, contentWidth, contentHeight);
    // Centres the content in the work area: 400 wide in an area 1440 wide starting at 0 gives x =
    // 520.
    QRect content(area.x() + (area.width() - contentWidth) / 2, area.y() + (area.height() - contentHeight) / 2,
                  contentWidth, contentHeight);

    // Dark needs both the program's look and this window's own wish. It is settled before the
    // native window is built, because the style mask passed to the constructor depends on it.
    const bool dark = IsDarkTheme() && window->darkTheme;
    if (dark) styleMask |= kLWindowTexturedBackground;
    window->panel = panel;
    LNativeWindowWidget* top = panel ? static_cast<LNativeWindowWidget*>(new LCocoaPanelImpl(styleMask))
                                     : static_cast<LNativeWindowWidget*>(new LCocoaWindowImpl(styleMask));
    top->SetEnabled(true);
    auto* view = new LCocoaWindowContentView(window);
    view->SetIsParentEmbeddedWindow(false);
    top->SetContentView(view);
    top->setGeometry(content);
    top->SetMinSize(QSize());
    top->ApplyLayoutNow();
    top->winId();  // the window-system window, so screens and child windows work before showing
    auto* manager = new LMacWindowManager(top, window);

    // The window's fields are filled before the view is bound, so code that finds the window
    // through the view sees its native side complete.
    window->view = LNativeViewOf(view);
    window->nativeWindow = LNativeWindowOf(top);
    window->controller = manager;
    window->topLevel = true;
    LBindWindowToView(view, window);
    // Commands of the new window's view are routed to the view of its owner.
    LSetCommandRoute(view, LQtWidget(ownerView));
    if (dark) {
        top->SetDarkBackground(true);
        view->SetHasDarkBackground(true);
        if (styleMask & kLWindowTitled) LWindowCreateTitleBarLabel(window);
    }
}

// Takes the dark look off this window and then off the windows around it, moving outwards through
// LWindowGetTopLevel until a window answers itself or one is met that shows no dark background.
void LWindow::DisableDarkTheme() {
    LWindow* window = this;
    while (window && window->view) {
        auto* content = dynamic_cast<LCocoaWindowContentView*>(LQtWidget(window->view));
        const bool applied = content && content->HasDarkBackground();
        // The wish is cleared even where the dark look was not applied, so a window that is light
        // now does not turn dark later.
        window->darkTheme = false;
        if (!applied) break;
        // An embedded window shares the native window with its surroundings, so the frame's
        // background changes only when the loop reaches the top-level window itself.
        if (LNativeWindowWidget* top = LNativeWindowWidget::Of(content); top && window->topLevel) {
            top->SetDarkBackground(false);
        }
        content->SetHasDarkBackground(false);
        LWindowDeleteTitleBarLabel(window);
        LViewEnableDarkThemeRecursive(window->view, false);
        content->update();
        LWindow* above = LWindowGetTopLevel(window);
        if (above == window) break;
        window = above;
    }
}

// Makes the content view of a window that lives inside another one, bare or in a scroll view.
// Answers null, with the window unchanged, when the window is null or the parent has no view yet.
LNativeView* LWindowCreateEmbeddedView(LWindow* window, LWindow* parent, bool horizontalScroller,
                                       bool verticalScroller) {
    QWidget* parentView = LWindowWidget(parent);
    if (!window || !parentView) return nullptr;
    auto* view = new LCocoaWindowContentView(window);
    view->SetIsParentEmbeddedWindow(true);
    if (!horizontalScroller && !verticalScroller) {
        view->setParent(parentView);
        // A bare view starts with no size; it covers nothing until it is given a geometry.
        view->setGeometry(0, 0, 0, 0);
        view->show();
    } else {
        auto* scroll = new LCustomCocoaScrollView(QRect(), -1, parentView);
        scroll->SetScrollers(horizontalScroller, verticalScroller);
        // The view takes the viewport's size before the scroll view adopts it.
        view->resize(scroll->viewport()->size());
        scroll->SetSubView(view);
        scroll->show();
    }
    // ShowWindow reads these two flags to decide whether to hide the scroll view or the bare view,
    // so they must match the branch taken above.
    window->scrollsHorizontally = horizontalScroller;
    window->scrollsVertically = verticalScroller;
    window->topLevel = false;
    window->view = LNativeViewOf(view);
    LBindWindowToView(view, window);
    // Three cases: all three conditions hold and the view turns dark; the look is dark but the
    // parent or this window declines, or the look is light and the parent declines, and the wish
    // is dropped; the look is light and the parent wants dark, and the wish stays as it is.
    if (IsDarkTheme() && parent->darkTheme && window->darkTheme) {
        view->SetHasDarkBackground(true);
        if (auto* scroll = LCustomCocoaScrollView::EnclosingOf(view)) scroll->EnableDarkTheme(true);
    } else if (IsDarkTheme() || !parent->darkTheme) {
        // Light while the look is light keeps the wish (a switch follows it).
        window->darkTheme = false;
    }
    if (LNativeWindowWidget* top = LNativeWindowWidget::Of(parentView)) {
        if (LMacWindowManager* manager = top->Manager()) {
            manager->AddEmbeddedWindow(window);
            // The character measures come from the surrounding top-level window's manager, since
            // an embedded window gets no manager of its own.
            window->charWidthPixels = manager->CharWidthPixels();
            window->charHeightPixels = manager->CharHeightPixels();
            window->charWidthPoints = manager->CharWidthPoints();
            window->charHeightPoints = manager->CharHeightPoints();
        }
    }
    return window->view;
}

// Runs the dialog's initialisation, places the window, lays its controls out, gives the first
// control the focus and then shows the window. The order matters: the handlers may add or change
// controls, and both layout and focus need the final set.
void LWindowPrepareToShow(LWindow* window, int mode, bool show) {
    if (!window) return;
    // The life record outlives the window. OnInitDialog and UpdateControls run window code that
    // may destroy the window, and the checks after them stop before the dead pointer is used.
    LWindowLifeRef life = window->Life();
    // Reset first, so that after OnInitDialog a changed state means the window placed itself, and
    // the centring asked for by the mode is skipped.
    window->placementState = kLPlacementNone;
    window->OnInitDialog();
    if (!life->window) return;
    window->PostCommand(kLCommandWindowReady);
    if (window->placementState == kLPlacementNone) {
        if (mode == kLShowCentredOnScreen) window->CenterOnScreen();
        if (mode == kLShowCentredOnOwner) window->CenterOnOwner();
    }
    window->UpdateControls();
    if (!life->window) return;
    window->shown = true;
    LNativeWindowWidget* top = LTopLevelOf(window);
    if (top && top->Manager()) top->Manager()->RelayoutControls();
    if (top) SelectFirstKeyView(top->ContentView());
    // An embedded window has no visibility of its own at the native top level, so it is asked
    // separately.
    bool visible = window->topLevel ? (top && top->isVisible()) : LWindowIsVisible(window);
    // A window its own initialisation has already shown is left alone, even when show is false.
    if (!visible) window->ShowWindow(show);
}

// Shows the window and keeps painting until it is exposed on screen or the time runs out.
void LWindowShowAndPaint(LWindow* window, int timeoutMs) {
    if (!window) return;
    window->ShowWindow(true);
    LNativeWindowWidget* top = LTopLevelOf(window);
    if (!top) return;
    // Painting runs events, and one of them may close the window. The guarded pointer then turns
    // null and ends the wait.
    QPointer<QWidget> watched(top);
    LPaintShownWindowsUntil(
        [watched] { return !watched || (watched->windowHandle() && watched->windowHandle()->isExposed()); },
        timeoutMs);
}

void LWindowPrepareFirstFrame(LWindow* window) {
    if (!window) return;
    LNativeWindowWidget* top = LTopLevelOf(window);
    if (!top || top->isVisible()) return;
    // Creates the native window without showing it; the grab that follows lays the contents out
    // and draws them off screen, so that work is done before the window appears.
    top->winId();
    (void)top->grab();
}

// An embedded window is shown or hidden as a plain widget; a top-level one goes through its
// manager, which also handles full screen.
void LWindow::ShowWindow(bool show) {
    if (!topLevel) {
        QWidget* host = scrollsHorizontally || scrollsVertically ? static_cast<QWidget*>(LHostScrollViewOf(this))
                                                                 : LWindowWidget(this);
        if (!host) return;
        bool wasHidden = host->isHidden();
        host->setHidden(!show);
        // Tooltips and the whole tree are refreshed only on the change from hidden to shown; a
        // repeated show just schedules an update.
        if (show && wasHidden) {
            LViewResetToolTips(LNativeViewOf(host));
            LViewRedrawTree(view);
        }
        if (show) host->update();
        return;
    }
    LNativeWindowWidget* top = LTopLevelOf(this);
    LMacWindowManager* manager = top ? top->Manager() : nullptr;
    if (!manager) return;
    if (show) {
        // Has to precede the showing, because the owner is read when the window is mapped.
        NameTheOwnerBeforeMapping(this, top);
        manager->ShowWindow();
        return;
    }
    // A full-screen window leaves full screen first. While that change is still running the hiding
    // is handed to the manager, to be done at its end; otherwise the window is hidden at once.
    if (manager->IsWindowInFullScreen()) manager->ToggleFullScreen();
    if (manager->IsWindowTogglingFullScreen()) {
        manager->HideWindowOnExitingFullScreen();
    } else {
        top->hide();
    }
}

// Tears a window down in a fixed order: focus, the window's own OnDestroy, the notification, paint
// controls, owned items, then the native side. Last, the owner is enabled again and may get the
// keyboard back.
void LWindowDestroy(LWindow* window) {
    if (!window) return;
    window->shown = false;
    QWidget* view = LWindowWidget(window);
    LWindow* owner = nullptr;
    LWindowLifeRef ownerLife;
    bool hadKeyboard = false;
    if (view) {
        LNativeWindowWidget* top = LNativeWindowWidget::Of(view);
        // Read now, because closing the window takes its active state away and the answer is
        // needed at the end.
        hadKeyboard = window->topLevel && top && top->isActiveWindow();
        // Focus is dropped while the window is still whole, so that focus-lost handlers of its
        // controls do not run against a half-destroyed window.
        if (top && top->focusWidget() && (top->focusWidget() == view || view->isAncestorOf(top->focusWidget()))) {
            top->focusWidget()->clearFocus();
        }
        LWindowLifeRef life = window->Life();
        window->OnDestroy();
        // OnDestroy may delete the window; its pointer must not be touched after that.
        if (!life->window) return;
        // Observers are told while the view still exists, since the view is what identifies the
        // window to them.
        LNotificationCenter::Default().Post(kLMacWindowDestroyNotification, window->view);
        LViewDestroyPaintControls(window->view);
        auto* panel = qobject_cast<LCocoaPanelImpl*>(top);
        // A panel that does not close by itself on losing the focus hands activation back to its
        // parent panel.
        if (window->topLevel && panel && !panel->AutoCloseOnFocusLost()) {
            if (auto* parentPanel = qobject_cast<LCocoaPanelImpl*>(panel->ParentWindow())) parentPanel->activateWindow();
        }
        owner = LWindowGetOwner(window);
        // The owner's life is held as well, because deleting the owned items below runs
        // destructors that could end the owner too.
        if (owner) ownerLife = owner->Life();
    }
    while (window->owned) {
        LWindowDeleteChildSafeListItemBase* item = window->owned;
        // Each item is unlinked before it is deleted, so the list head does not point at a dying
        // item while its destructor runs.
        window->owned = item->nextOwned;
        item->nextOwned = nullptr;
        delete item;
    }
    // The view is looked up afresh, as the destructors above may have changed it.
    CloseNative(window, LWindowWidget(window));
    // The owner is enabled again only if it survived the teardown.
    if (ownerLife && ownerLife->window && ownerLife->window->IsAlive()) {
        LWindowSetEnabled(ownerLife->window->view, true);
        // The keyboard goes back to the owner, as a window manager would do;
        // on a bare X server nothing else does, and the owner's menu bar then
        // closes each menu it opens.
        if (hadKeyboard) {
            LNativeWindowWidget* ownerTop = LNativeWindowWidget::Of(LWindowWidget(ownerLife->window));
            if (ownerTop && ownerTop->isVisible() && ownerTop->CanBecomeKeyWindow()) ownerTop->activateWindow();
        }
    }
}

// Last clean-up of a window's native side. It takes the window off the live list and closes
// whatever LWindowDestroy has not already closed.
void LWindowReleaseNative(LWindow* window) {
    if (!window) return;
    LRemoveLiveWindowRecord(window);
    if (window->view || window->controller) CloseNative(window, LWindowWidget(window));
}

void LViewDestroyPaintControls(LNativeView* view) {
    QWidget* widget = LQtWidget(view);
    if (!widget) return;
    // Covers descendants at every depth, but not the view itself.
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        if (LViewTraits* traits = LViewTraits::Of(child)) traits->DetachPaintControl();
    }
}

// Helpers of the portable window's operations.

void LWindowSetModalLevel(LWindow* window) {
    LNativeWindowWidget* top = LTopLevelOf(window);
    if (!top) return;
    // This level is the mark that LWindowIsAtModalLevel reads back, and through it the naming of
    // the owner before mapping.
    top->SetLevel(LNativeWindowWidget::kModalPanelLevel);
    // Before the window shows: Qt takes modality from the first showing.
    if (!top->isVisible()) top->setWindowModality(Qt::ApplicationModal);
}

bool LWindowIsAtModalLevel(LWindow* window) {
    LNativeWindowWidget* top = LTopLevelOf(window);
    return top && top->Level() == LNativeWindowWidget::kModalPanelLevel;
}

bool LWindowIsApplicationMainWindow(LWindow* window) {
    LNativeWindowWidget* top = LTopLevelOf(window);
    return top && top == LMacWindowManager::ApplicationMainWindow();
}

void LWindowAttachChild(LWindow* owner, LWindow* child) {
    LNativeWindowWidget* parent = LTopLevelOf(owner);
    LNativeWindowWidget* top = LTopLevelOf(child);
    // An embedded window resolves to its surrounding top-level window, so owner and child can be
    // the same native window; attaching that to itself is refused.
    if (parent && top && parent != top) parent->AttachChild(top);
}

void LWindowDetachChild(LWindow* owner, LWindow* child) {
    LNativeWindowWidget* parent = LTopLevelOf(owner);
    LNativeWindowWidget* top = LTopLevelOf(child);
    if (parent && top) parent->DetachChild(top);
}

void LWindowSetCloseByEsc(LWindow* window, bool close) {
    LNativeWindowWidget* top = LTopLevelOf(window);
    if (top && top->Manager()) top->Manager()->SetCloseWindowByEsc(close);
}

void LWindowMakeFloatingPanel(LWindow* window) {
    // The cast gives null for an ordinary window, which is then left as it is.
    if (auto* panel = qobject_cast<LCocoaPanelImpl*>(LTopLevelOf(window))) panel->SetFloatingPanel(true);
}

void LWindowToggleToolbar(LWindow* window) {
    LNativeWindowWidget* top = LTopLevelOf(window);
    // isHidden() tells the tool bar's own state, so the toggle also works while the window itself
    // is not on screen.
    if (top && top->ToolBar()) top->ToolBar()->setHidden(!top->ToolBar()->isHidden());
}

// A top-level window is laid out by its manager; an embedded one lays its controls out directly
// over its present size, from (0, 0).
void LWindowRelayoutControls(LWindow* window) {
    if (!window || !window->view) return;
    if (window->topLevel) {
        if (window->controller) window->controller->RelayoutControls();
        return;
    }
    std::int32_t width = 0, height = 0;
    LWindowGetSize(window, &width, &height);
    window->LayoutControls(0, 0, width, height);
}
