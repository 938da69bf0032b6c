// Command keys, sending, posting and routing of commands (LCommands.h), the
// bindings between views and windows (LWindowBinding.h) and the queue of
// posted commands (LCommandQueue.h).
#include <QScrollArea>
#include <algorithm>

#include "foundation/system/LAssociatedData.h"
#include "foundation/threads/LMainQueue.h"
#include "platform/cocoa/controls/LCocoaWindowContentView.h"
#include "platform/cocoa/controls/LCommandQueue.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LCustomCocoaScrollView.h"
#include "platform/cocoa/controls/LLiveWindows.h"
#include "platform/cocoa/controls/LNativeWindowWidget.h"
#include "platform/cocoa/controls/LWindowBinding.h"
#include "platform/qt/LModalGate.h"
#include "platform/qt/LViewTraits.h"
#include "ui/framework/LWindow.h"

namespace {

// The addresses of these three are the keys; their values are not used. Each has to stay a
// separate object.
const char kWindowKey = 0;  // on a window's view: its LWindow
const char kOwnerKey = 0;   // on a window's view: the owner's life record
const char kRouteKey = 0;   // on a window's view: the anchor of the view commands go to

// The cast is unchecked, so nothing but an LWindowLife may be stored under kOwnerKey.
LWindowLifeRef OwnerLife(const QWidget* view) {
    return std::static_pointer_cast<LWindowLife>(LAssociatedData::GetDataDirect(view, &kOwnerKey));
}

}  // namespace

// Bindings.

void LBindWindowToView(QWidget* view, LWindow* window) { LAssociatedData::SetData(window, view, &kWindowKey); }

// Stores the route's anchor, not the widget, so that LViewFindCommandRoute can tell when the
// route's view has gone and fall back to the parents. A null route clears the entry.
void LSetCommandRoute(QWidget* view, QWidget* route) {
    if (!view) return;
    LAssociatedData::SetDataDirect(route ? LViewGetAnchor(LNativeViewOf(route)) : nullptr, view, &kRouteKey);
}

void LUnbindWindowFromView(QWidget* view) { LAssociatedData::SetData(nullptr, view, &kWindowKey); }

LWindow* LWindowForWidget(const QWidget* view) {
    return view ? static_cast<LWindow*>(LAssociatedData::GetData(view, &kWindowKey)) : nullptr;
}

LWindow* LGetWindowForView(LNativeView* view) { return LWindowForWidget(LQtWidget(view)); }

QWidget* LWindowWidget(const LWindow* window) { return window ? LQtWidget(window->view) : nullptr; }

LNativeWindowWidget* LTopLevelOf(const LWindow* window) { return LNativeWindowWidget::Of(LWindowWidget(window)); }

LCustomCocoaScrollView* LHostScrollViewOf(const LWindow* window) {
    QWidget* view = LWindowWidget(window);
    for (QWidget* up = view ? view->parentWidget() : nullptr; up && !up->isWindow(); up = up->parentWidget()) {
        // The nearest scroll view decides: it counts only when the window's view is its content
        // widget. A window nested deeper inside the scrolled content gets null.
        if (auto* scroll = dynamic_cast<LCustomCocoaScrollView*>(up)) return scroll->widget() == view ? scroll : nullptr;
    }
    return nullptr;
}

// Tests isHidden rather than isVisible, so a view in a top-level window that is not shown yet does
// not count as hidden. The top-level widget itself is not tested.
bool LWidgetHiddenOrHasHiddenAncestor(const QWidget* view) {
    for (const QWidget* up = view; up && !up->isWindow(); up = up->parentWidget()) {
        if (up->isHidden()) return true;
    }
    return false;
}

bool LViewIsInViewTree(LNativeView* view) {
    QWidget* widget = LQtWidget(view);
    return widget && widget->parentWidget() != nullptr;
}

void LDeliverCommand(LWindow* window, std::int32_t id, std::int32_t detail) {
    // The life record is taken before the handler runs, because OnCommand may delete the window.
    // Afterwards the record is the only thing that may be read until it confirms the window still
    // exists.
    LWindowLifeRef life = window->Life();
    window->OnCommand(id, detail);
    if (!life->window) return;  // the handler deleted its window
    // Controls are refreshed after each command except help, and only while the window is alive
    // and visible.
    if (id != kLCommandHelp && window->IsAlive() && LWindowIsVisible(window)) window->UpdateControls();
}

// Command keys.

void LViewSetCommandId(LNativeView* view, std::int32_t id, const void* key) {
    if (LViewTraits* traits = LViewTraits::Of(LQtWidget(view))) traits->SetCommandId(id, key);
}

// The -1 for a view without traits is negative like an unset id, so LViewSendCommandWithKey then
// refreshes the window and sends nothing.
std::int32_t LViewGetCommandId(LNativeView* view, const void* key) {
    LViewTraits* traits = LViewTraits::Of(LQtWidget(view));
    return traits ? traits->GetCommandId(key) : -1;
}

// Sending.

bool LViewSendCommand(LNativeView* sender, std::int32_t id, std::int32_t detail, LWindow* window) {
    // A control sends to the window it sits in. One of a window already
    // deleted (the toolkit deletes its widgets later) may still get events,
    // focus among them: it sends nothing, also when a newer window took the
    // deleted one's memory.
    if (!LWindow::Exists(window)) return false;
    QWidget* control = LQtWidget(sender);
    QWidget* own = LWindowWidget(window);
    // The sender must sit in a native top-level window and within the view of the window it names;
    // otherwise nothing is sent or refreshed.
    if (!LNativeWindowWidget::Of(control) || !own || !own->isAncestorOf(control)) return false;
    if (!window->IsAlive()) return false;
    if (id >= 0) {
        LDeliverCommand(window, id, detail);
        return true;
    }
    // An unset command key only refreshes the window.
    if (LWindowIsVisible(window)) window->UpdateControls();
    // False although the controls may have been refreshed: the answer tells only whether a command
    // was delivered.
    return false;
}

bool LViewSendCommandWithKey(LNativeView* sender, const void* key, LWindow* window) {
    return LViewSendCommand(sender, LViewGetCommandId(sender, key), 0, window);
}

// Leaves out the tests on the sender, which is ignored, and on the id: a negative id is delivered
// too.
void LViewSendCommandUnchecked(LNativeView*, std::int32_t id, std::int32_t detail, LWindow* window) {
    if (!LWindow::Exists(window) || !window->IsAlive()) return;
    LDeliverCommand(window, id, detail);
}

void LWindow::SendCommand(std::int32_t id) {
    // The command goes to the window now bound to the view, which need not be this one. After
    // LUnbindWindowFromView it goes nowhere.
    LWindow* bound = LGetWindowForView(view);
    if (!bound) return;
    LViewSendCommandUnchecked(view, id, 0, bound);
}

// Posting.

void LViewPostCommandToWindow(std::int32_t id, std::int32_t detail, LWindow* window) {
    if (!window) return;
    if (!LIsMainThread()) {
        // Off the main thread only the window's life record is touched; the
        // post is made on the main thread, in the order of this thread's posts.
        LWindowLifeRef life = window->Life();
        LPostToMainQueue([life, id, detail] {
            if (life->window) LViewPostCommandToWindow(id, detail, life->window);
        });
        return;
    }
    // The post is addressed to the view. Deliver looks up the window bound to it at that later
    // moment.
    LViewPostCommandToView(id, detail, window->view);
}

void LViewPostCommandToView(std::int32_t id, std::int32_t detail, LNativeView* view) {
    LViewAnchorRef anchor = LViewGetAnchor(view);
    if (!anchor) return;  // no view, or not a framework view: nothing could receive it
    LCommandQueue::Instance().Post(LCommandData{anchor, id, detail});
}

bool LViewPostCommand(LNativeView*, std::int32_t id, LWindow* window) {
    // Refuses a negative id, a window being destroyed and a view without a parent. True means the
    // post was attempted, not that the command will arrive.
    if (!window || !window->view || !LViewIsInViewTree(window->view) || id < 0 || window->destroying) return false;
    window->PostCommand(id);
    return true;
}

void LWindow::PostCommand(std::int32_t id) {
    // The binding is widget data, so it is not looked up off the main thread;
    // LViewPostCommandToWindow changes threads first.
    if (!LIsMainThread()) {
        LViewPostCommandToWindow(id, 0, this);
        return;
    }
    LWindow* bound = LGetWindowForView(view);
    if (!bound) return;
    LViewPostCommandToWindow(id, 0, bound);
}

// Climbs from the view to the nearest one that belongs to a live window and posts to that window.
// A window view that is not registered as live ends the climb, so the command never passes it to
// reach an outer window. Id 0 counts as no command.
void LViewBubbleCommand(LNativeView* view, std::int32_t id, std::int32_t notifyCode) {
    if (id == 0) return;
    for (QWidget* widget = LQtWidget(view); widget; widget = widget->parentWidget()) {
        if (LLiveWindowFindByView(LNativeViewOf(widget))) {
            if (LWindow* window = LWindowForWidget(widget)) LViewPostCommandToWindow(id, notifyCode, window);
            return;
        }
        LViewTraits* traits = LViewTraits::Of(widget);
        if ((traits && traits->IsWindowView()) || !widget->parentWidget()) return;
    }
}

void LViewPostAction(LNativeView* control) {
    LViewTraits* traits = LViewTraits::Of(LQtWidget(control));
    if (!traits) return;
    // The tag serves as the command id, so a control with tag 0 posts nothing.
    LViewBubbleCommand(control, static_cast<std::int32_t>(traits->Tag()), 0);
}

// Routing.

LNativeView* LViewFindCommandRoute(LNativeView* view) {
    QWidget* widget = LQtWidget(view);
    if (!widget) return nullptr;
    auto route = std::static_pointer_cast<LViewAnchor>(LAssociatedData::GetDataDirect(widget, &kRouteKey));
    // An explicit route wins over the parents, which lets a window send to an owner that is not
    // among its ancestors. Otherwise the climb starts at the parent, so a window's view does not
    // find itself.
    if (route && route->View()) return route->View();
    for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (LWindowForWidget(up)) return LNativeViewOf(up);
        LViewTraits* traits = LViewTraits::Of(up);
        if (traits && traits->CanRouteCommands()) return LNativeViewOf(up);
    }
    return nullptr;
}

void LWindowSendCommandToParent(LWindow* window, std::int32_t id) {
    if (!window) return;
    LNativeView* route = LViewFindCommandRoute(window->view);
    // Runs the parent's handler before returning, whereas LWindowPostCommandToParent queues the
    // command. The route may be a view that routes commands but has no window; the command is then
    // dropped.
    if (LWindow* parent = LGetWindowForView(route)) LViewSendCommandUnchecked(route, id, 0, parent);
}

void LWindowPostCommandToParent(LWindow* window, std::int32_t id) {
    if (!window) return;
    LNativeView* route = LViewFindCommandRoute(window->view);
    if (LWindow* parent = LGetWindowForView(route)) LViewPostCommandToWindow(id, 0, parent);
}

// Keeps two entries in step: the owner's life record for LWindowGetOwner and its view's anchor for
// routing. The anchor shares its key with LSetCommandRoute, so setting an owner replaces a route
// set there, and a null owner clears it.
void LWindowSetOwner(LWindow* window, LWindow* owner) {
    QWidget* view = LWindowWidget(window);
    if (!view) return;
    LAssociatedData::SetDataDirect(LLifeOfWindow(owner), view, &kOwnerKey);
    LViewAnchorRef route = owner ? LViewGetAnchor(owner->view) : nullptr;
    LAssociatedData::SetDataDirect(route, view, &kRouteKey);
}

LWindow* LWindowGetOwner(LWindow* window) {
    LWindowLifeRef life = OwnerLife(LWindowWidget(window));
    return LWindowOfLife(life);
}

// Finding controls and visibility.

LNativeView* LFindControlView(LNativeView* container, std::int32_t id) {
    QWidget* widget = LQtWidget(container);
    if (!widget) return nullptr;
    for (QObject* child : widget->children()) {
        auto* view = qobject_cast<QWidget*>(child);
        LViewTraits* traits = LViewTraits::Of(view);
        if (!traits) continue;
        if (traits->Tag() == id) return LNativeViewOf(view);
        if (!traits->HoldsNestedControls()) continue;
        for (QObject* part : view->children()) {
            auto* partView = qobject_cast<QWidget*>(part);
            LViewTraits* partTraits = LViewTraits::Of(partView);
            if (partTraits && partTraits->Tag() == id) return LNativeViewOf(partView);
        }
    }
    return nullptr;
}

bool LWindowIsVisible(LWindow* window) {
    if (!window) return false;
    if (window->topLevel) {
        LNativeWindowWidget* top = LTopLevelOf(window);
        // A minimized window counts as not visible, so LDeliverCommand does not refresh its
        // controls.
        return top && top->isVisible() && !top->isMinimized();
    }
    QWidget* view = LWindowWidget(window);
    // A scrolling window is judged by the scroll view that hosts its content; the tab page test
    // below is not reached for it.
    if (window->scrollsHorizontally || window->scrollsVertically) {
        LCustomCocoaScrollView* host = LHostScrollViewOf(window);
        return host && host->parentWidget() && !LWidgetHiddenOrHasHiddenAncestor(host);
    }
    if (!view || !view->parentWidget() || LWidgetHiddenOrHasHiddenAncestor(view)) return false;
    for (QWidget* up = view; up && !up->isWindow(); up = up->parentWidget()) {
        LViewTraits* traits = LViewTraits::Of(up);
        // Only the nearest view with a test is asked, starting at the window's own view; its
        // answer is final even if further tab pages lie above.
        if (traits && traits->TabPageSelectedTest()) return traits->TabPageSelectedTest()();
    }
    return true;
}

LWindow* LWindowGetTopLevel(LWindow* window) {
    LNativeWindowWidget* top = LTopLevelOf(window);
    return top ? LWindowForWidget(top->ContentView()) : nullptr;
}

int LPendingPostedCommands() { return LCommandQueue::Instance().Pending(); }

// The queue of posted commands.

LCommandQueue& LCommandQueue::Instance() {
    static LCommandQueue queue;
    return queue;
}

void LCommandQueue::Post(LCommandData record) {
    records_.push_back(std::move(record));
    Schedule();
}

void LCommandQueue::Schedule() {
    // One pump at a time is enough, since it works through all the records it may deliver.
    if (scheduled_ || records_.empty()) return;
    scheduled_ = true;
    LPostToMainQueue([this] { Pump(); });
}

void LCommandQueue::Pump() {
    // Cleared before any delivery, so that a command posted by a handler can schedule a new pump.
    // A modal loop run inside that handler depends on it to get its commands.
    scheduled_ = false;
    for (;;) {
        // Takes the oldest record the modal gate admits. With A for a blocked window queued before
        // B for an admitted one, B is delivered and A keeps its place for a later pump. Records
        // whose view has gone are taken too, so that Deliver drops them. The search restarts each
        // round because a delivery can change the list and invalidate iterators.
        auto next = std::find_if(records_.begin(), records_.end(), [](const LCommandData& record) {
            LNativeView* view = record.view ? record.view->View() : nullptr;
            return !view || LModalGate::Instance().Admits(LQtWidget(view));
        });
        if (next == records_.end()) return;
        // Moved out and erased before delivery, so a nested pump cannot deliver the same record
        // again.
        LCommandData record = std::move(*next);
        records_.erase(next);
        // A delivery may run a modal loop that pumps (and posts) meanwhile.
        Deliver(record);
    }
}

void LCommandQueue::Deliver(const LCommandData& record) {
    QWidget* view = record.view ? LQtWidget(record.view->View()) : nullptr;
    if (!view) return;  // the view has gone
    if (LWindow* window = LWindowForWidget(view)) {
        // A window no longer alive swallows the command; it is not passed on as an orphan.
        if (window->IsAlive()) LDeliverCommand(window, record.command, record.extraDetail);
        return;
    }
    // A view without a window: a content view drops it, a paint control's host
    // delivers it to its control.
    if (dynamic_cast<LCocoaWindowContentView*>(view)) return;
    if (LViewTraits* traits = LViewTraits::Of(view)) traits->DeliverOrphanCommand(record.command, record.extraDetail);
}
