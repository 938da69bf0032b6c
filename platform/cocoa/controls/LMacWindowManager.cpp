/*
 * Follows one native top-level window on behalf of its LWindow: an event filter on the widget and
 * on its QWindow turns Qt events into activation, close, minimise, zoom, resize and Escape
 * handling. The LWindow is reached through a life reference and asked for again after handlers
 * have run, since a handler may delete it in the middle of an event. Leaving full screen takes
 * several passes of the main queue, so requests that must wait for it are kept in members and
 * carried out by DidExitFullScreen. Resizes pass through DidResize to LResizableOnWindowResized,
 * which lets the window correct the frame before its controls are laid out. The character sizes
 * measured here are copied to the window and its embedded windows.
 */
#include "platform/cocoa/controls/LMacWindowManager.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <cmath>

#include "foundation/threads/LMainQueue.h"
#include "platform/cocoa/controls/LCocoaMouseCaptureImpl.h"
#include "platform/cocoa/controls/LCocoaPanelImpl.h"
#include "platform/cocoa/controls/LControlTextFunctions.h"
#include "platform/cocoa/controls/LFieldEditor.h"
#include "platform/cocoa/controls/LLiveWindows.h"
#include "platform/cocoa/controls/LNativeWindowWidget.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "platform/cocoa/controls/LWindowBinding.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "platform/cocoa/desktop/LCocoaToolbarImpl.h"
#include "platform/qt/LNotificationCenter.h"
#include "platform/qt/LScreenGeometry.h"
#include "platform/qt/LViewTraits.h"
#include "ui/framework/LDarkTheme.h"
#include "ui/framework/LResizable.h"
#include "ui/framework/LWindow.h"

namespace {

// Held as a plain widget: the pointer is read while widgets are torn down.
QPointer<QWidget> theMainWindow;

constexpr std::uint64_t kEscapeKeyCode = 0x35000000;

// Sent to every view below a window whose backing scale changed.

void NotifySubviews(QWidget* view, const char* name) {
    if (!view) return;
    // children() also lists layouts and other objects that are not widgets, hence the cast. A
    // subview is told before its own children, and the view passed in gets no notification itself.
    for (QObject* child : view->children()) {
        auto* subview = qobject_cast<QWidget*>(child);
        if (!subview) continue;
        LNotificationCenter::Default().Post(name, LNativeViewOf(subview));
        NotifySubviews(subview, name);
    }
}

}  // namespace

LMacWindowManager::LMacWindowManager(LNativeWindowWidget* window, LWindow* kestWindow)
    : QObject(window), window_(window), kestLife_(LLifeOfWindow(kestWindow)) {
    window->SetManager(this);
    window->installEventFilter(this);
    if (QWindow* handle = window->windowHandle()) {
        screenConnection_ = connect(handle, &QWindow::screenChanged, this, [this](QScreen* s) { ScreenChanged(s); });
    }
    // The signal covers the whole application; FocusChanged itself sorts out widgets that belong
    // to other windows.
    focusConnection_ =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { FocusChanged(now); });
    // The starting value that ScreenChanged compares a new screen's scale with.
    scale_ = window->devicePixelRatioF();
    UpdateCharacterSize();
    // The window and its embedded windows follow a switch of the look.
    darkThemeObserver_ = LNotificationCenter::Default().AddObserver(
        kLDarkThemeDidChangeNotification, nullptr, [this](const char*, const void*) {
            // Both are tested when the notification arrives, because the LWindow or the native
            // window may have gone while the observer is still registered.
            if (KestWindow() && window_) LWindowFollowDarkTheme(KestWindow(), embedded_);
        });
}

LWindow* LMacWindowManager::KestWindow() const { return LWindowOfLife(kestLife_); }

void LMacWindowManager::SetKestWindow(LWindow* window) { kestLife_ = LLifeOfWindow(window); }

LMacWindowManager::~LMacWindowManager() {
    // The observer's callback captures this, so it must be gone before the members are. After
    // WindowDestroyed window_ is null and the native window is not touched again.
    LNotificationCenter::Default().RemoveObserver(darkThemeObserver_);
    if (watchedHandle_) watchedHandle_->removeEventFilter(this);
    QObject::disconnect(appStateConnection_);
    QObject::disconnect(focusConnection_);
    QObject::disconnect(screenConnection_);
    if (window_) {
        window_->removeEventFilter(this);
        window_->SetManager(nullptr);
    }
}

LNativeWindowWidget* LMacWindowManager::ApplicationMainWindow() {
    return qobject_cast<LNativeWindowWidget*>(theMainWindow.data());
}

// For a native window that goes before its manager. Clearing window_ makes later events and blocks
// still waiting in the main queue stop at their null checks.
void LMacWindowManager::WindowDestroyed() {
    if (!window_) return;
    window_->removeEventFilter(this);
    if (watchedHandle_) watchedHandle_->removeEventFilter(this);
    watchedHandle_ = nullptr;
    if (theMainWindow == window_) theMainWindow = nullptr;
    QObject::disconnect(appStateConnection_);
    QObject::disconnect(focusConnection_);
    QObject::disconnect(screenConnection_);
    window_ = nullptr;
    kestLife_.reset();
    resizable_ = nullptr;
}

bool LMacWindowManager::IsWindowInFullScreen() const { return window_ && window_->isFullScreen(); }

void LMacWindowManager::AddEmbeddedWindow(LWindow* window) {
    // UpdateCharacterSize writes through each entry, so a window must be taken out before it is
    // deleted. Duplicates are kept, and RemoveEmbeddedWindow takes out one entry per call.
    if (window) embedded_.push_back(window);
}

void LMacWindowManager::RemoveEmbeddedWindow(LWindow* window) {
    auto it = std::find(embedded_.begin(), embedded_.end(), window);
    if (it != embedded_.end()) embedded_.erase(it);
}

void LMacWindowManager::RelayoutControls() {
    if (resizable_) resizable_->LayoutPass(resizable_->window);
}

void LMacWindowManager::UpdateCharacterSize() {
    if (!KestWindow()) return;
    static const QString kSample = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    QFont font = QApplication::font();
    font.setPixelSize(13);
    QFontMetricsF metrics(font);
    // The average advance over the 62 sample characters, rounded to whole points: a sample 450
    // points wide gives 450 / 62 = 7.26, so 7.
    charWidthPoints_ = static_cast<float>(std::round(metrics.horizontalAdvance(kSample) / kSample.size()));
    charHeightPoints_ = static_cast<float>(std::round(metrics.height()));
    if (window_ && window_->windowHandle() && window_->windowHandle()->screen()) {
        // Pixel sizes are scaled from the rounded point sizes, so 7 points at scale 2 make 14
        // pixels. While the window has no screen the pixel members keep their earlier values.
        double scale = window_->windowHandle()->screen()->devicePixelRatio();
        charWidthPixels_ = static_cast<float>(charWidthPoints_ * scale);
        charHeightPixels_ = static_cast<float>(charHeightPoints_ * scale);
    }
    auto copy = [this](LWindow* target) {
        target->charWidthPixels = charWidthPixels_;
        target->charHeightPixels = charHeightPixels_;
        target->charWidthPoints = charWidthPoints_;
        target->charHeightPoints = charHeightPoints_;
    };
    copy(KestWindow());
    for (LWindow* embedded : embedded_) {
        if (embedded) copy(embedded);
    }
}

void LMacWindowManager::HandleAppActivation(int command) {
    activationCommand_ = command;
    // Without this, every call would add a connection and one change of state would send the
    // command several times.
    QObject::disconnect(appStateConnection_);
    appStateConnection_ = connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        // One connection serves both directions, and the commands are read when the state changes,
        // so either can be replaced later. Every state other than active counts as deactivation; a
        // command of 0 sends nothing.
        int command = s == Qt::ApplicationActive ? activationCommand_ : deactivationCommand_;
        if (KestWindow() && command != 0) KestWindow()->SendCommand(command);
    });
}

void LMacWindowManager::HandleAppDeactivation(int command) {
    deactivationCommand_ = command;
    // Needed only when no connection exists yet. Passing the stored activation command back in
    // leaves it as it was.
    if (!appStateConnection_) HandleAppActivation(activationCommand_);
}

void LMacWindowManager::Cancel() {
    QWidget* content = window_ ? window_->ContentView() : nullptr;
    LViewTraits* traits = LViewTraits::Of(content);
    // The content view has the first claim on Escape. The window gets its cancel command only when
    // the view did not take the key and closeByEsc_ is set.
    if (traits && traits->HandleKeyCode(kEscapeKeyCode)) return;
    if (closeByEsc_ && KestWindow()) KestWindow()->SendCommand(kLCommandCancel);
}

void LMacWindowManager::KeyDown(const QKeyEvent* event) {
    // A key that has already been through the content view must not be handled there a second
    // time.
    if (!window_ || window_->ContentViewSawKey()) return;
    if (LViewTraits* content = LViewTraits::Of(window_->ContentView())) content->HandleKeyDown(event);
}

void LMacWindowManager::ShowWindow() {
    if (!window_) return;
    window_->show();
    window_->raise();
    if (window_->CanBecomeKeyWindow()) window_->activateWindow();
    // Applies when no resize or move has recorded a frame yet, so that the next resize has a frame
    // to be compared with.
    if (!haveFrame_) {
        lastFrame_ = CurrentFrame();
        haveFrame_ = true;
    }
}

void LMacWindowManager::CloseWindow() {
    // The LWindow is let go first, so events that still arrive while the native window goes down
    // do not call its handlers.
    kestLife_.reset();
    resizable_ = nullptr;
    if (!window_) return;
    for (LNativeWindowWidget* child : window_->ChildWindows()) window_->DetachChild(child);
    // The close is put off until the window has left full screen. DidExitFullScreen then calls
    // CloseWindow again, as the LWindow was already let go above, and that second call reaches the
    // end.
    if (IsWindowInFullScreen()) {
        closeOnExit_ = true;
        ToggleFullScreen();
        return;
    }
    // The exit is already under way, so noting the request is enough; a second toggle would be
    // wrong here.
    if (togglingOut_) {
        closeOnExit_ = true;
        return;
    }
    // Without the filter, the events caused by hiding no longer come back to this manager.
    window_->removeEventFilter(this);
    window_->hide();
    // Deleted once the event being handled has returned: the close may come
    // from a handler running inside one of the window's own widgets.
    window_->deleteLater();
}

void LMacWindowManager::ToggleFullScreen() {
    if (!window_) return;
    if (IsWindowInFullScreen()) {
        // Set before showNormal because the window can stop reporting full screen before it has
        // its old frame back. Until the exit ends, WindowedFrame and CloseWindow rely on this
        // flag.
        togglingOut_ = true;
        window_->showNormal();
        AwaitWindowedFrame(50);
        return;
    }
    if (KestWindow()) LWindowLayoutTitleBarLabel(KestWindow());
    Redraw();
    // Must be read before showFullScreen changes it. WindowedFrame answers with it during full
    // screen, and AwaitWindowedFrame waits for the window to return to it.
    windowedFrame_ = window_->FrameRect();
    window_->showFullScreen();
    QPointer<LMacWindowManager> self(this);
    // The controls are laid out on a later pass. The guarded pointer covers a manager deleted
    // before the block runs.
    LPostToMainQueue([self] {
        if (self) self->RelayoutControls();
    });
}

QRect LMacWindowManager::WindowedFrame() const {
    if (!window_) return QRect();
    return IsWindowInFullScreen() || togglingOut_ ? windowedFrame_ : window_->FrameRect();
}

// The window system gives the windowed frame back on a later pass: the
// transition ends once the window has it (or after a bounded number of passes).
void LMacWindowManager::AwaitWindowedFrame(int passesLeft) {
    QPointer<LMacWindowManager> self(this);
    LPostToMainQueue([self, passesLeft] {
        if (!self || !self->window_) return;
        // Each pass posts the next one. Starting from 50 the check is repeated at most 50 times,
        // and the pass with 0 left ends the exit even if the frame never matched, so togglingOut_
        // does not stay set for a frame that never comes.
        if (self->window_->FrameRect() != self->windowedFrame_ && passesLeft > 0) {
            self->AwaitWindowedFrame(passesLeft - 1);
        } else {
            self->DidExitFullScreen();
        }
    });
}

void LMacWindowManager::DidExitFullScreen() {
    // Cleared before a close is posted, because CloseWindow would otherwise take its togglingOut_
    // branch and put the close off again.
    togglingOut_ = false;
    Redraw();
    QPointer<LMacWindowManager> self(this);
    // Exactly one deferred request: close wins over hide, hide over a frame,
    // a frame over a redraw; the others wait for a later exit.
    if (closeOnExit_) {
        closeOnExit_ = false;
        LPostToMainQueue([self] {
            if (!self) return;
            // A close that began in ShouldClose usually still has its LWindow, which then closes
            // itself. One that began in CloseWindow has let it go, so only the native window is
            // left to close.
            if (self->KestWindow() && self->KestWindow()->IsAlive()) {
                self->KestWindow()->Close();
            } else {
                self->CloseWindow();
            }
        });
    } else if (hideOnExit_) {
        hideOnExit_ = false;
        LPostToMainQueue([self] {
            if (self && self->window_) self->window_->hide();
        });
    } else if (!frameAfterExit_.isEmpty()) {
        QRect frame = frameAfterExit_;
        frameAfterExit_ = QRect();
        LPostToMainQueue([self, frame] {
            if (self && self->window_) self->window_->SetFrameRect(frame);
        });
    } else if (redrawOnExit_) {
        redrawOnExit_ = false;
        LPostToMainQueue([self] {
            if (self && self->window_ && LViewIsOnScreen(LNativeViewOf(self->window_->ContentView()))) self->Redraw();
        });
    }
}

void LMacWindowManager::Redraw() {
    if (!window_) return;
    window_->update();
    if (QWidget* content = window_->ContentView()) content->update();
}

LScreenRect LMacWindowManager::CurrentFrame() const {
    if (!window_) return LScreenRect{};
    QRect frame = window_->FrameRect();
    return LScreens::FromTopLeft(frame.x(), frame.y(), frame.width(), frame.height());
}

void LMacWindowManager::DidBecomeKey() {
    // A panel can become the key window, but it does not replace the application's main window.
    if (window_ && !window_->IsPanel()) theMainWindow = window_;
    if (!KestWindow()) return;
    LTooltipHide(KestWindow(), KestWindow()->tooltip);
    if (KestWindow()->shown) {
        KestWindow()->UpdateControls();
        LWindowInvalidate(KestWindow());
    }
    LToolbarValidateVisibleItems(window_);
    // Asked again because the calls above can run code of the window that deletes it.
    if (!KestWindow()) return;
    KestWindow()->OnActivate();
    if (LViewTraits* focus = LViewTraits::Of(QApplication::focusWidget())) focus->WindowActivationChanged(true);
}

void LMacWindowManager::DidResignKey() {
    // In every case, also when the window is gone already, a control's
    // mouse capture ends with the window's activation.
    struct ReleaseAtEnd {
        // Done in a destructor so that the capture ends on every way out, the early returns
        // included, and only after OnDeactivate has run.
        ~ReleaseAtEnd() { LCocoaMouseCaptureImpl::Shared().ReleaseCapture(); }
    } release;
    if (!KestWindow()) return;
    LTooltipHide(KestWindow(), KestWindow()->tooltip);
    if (!window_->isMinimized()) {
        KestWindow()->UpdateControls();
        LWindowInvalidate(KestWindow());
    }
    if (!KestWindow()) return;
    KestWindow()->OnDeactivate();
    LToolbarValidateVisibleItems(window_);
    if (LViewTraits* focus = LViewTraits::Of(window_->focusWidget())) focus->WindowActivationChanged(false);
}

void LMacWindowManager::DidChangeOcclusionState() {
    // Qt also sends an expose event when a window stops showing; nothing needs drawing then.
    if (!KestWindow() || !window_ || !LViewIsOnScreen(KestWindow()->view)) return;
    Redraw();
    LViewRedrawTree(KestWindow()->view);
}

void LMacWindowManager::WatchWindowHandle() {
    QWindow* handle = window_ ? window_->windowHandle() : nullptr;
    // The QWindow can be created late or replaced, which is why both Show and WinIdChange lead
    // here. The filter moves from the old handle to the new one, and a handle already watched is
    // left alone.
    if (!handle || handle == watchedHandle_) return;
    if (watchedHandle_) watchedHandle_->removeEventFilter(this);
    watchedHandle_ = handle;
    handle->installEventFilter(this);
}

bool LMacWindowManager::ShouldClose() {
    // True lets Qt close the native window by itself, which is right once no LWindow is left to
    // ask.
    if (!KestWindow()) return true;
    ShowWindow();
    LWindow* window = KestWindow();
    // The life reference outlasts the window. OnCancel may delete the LWindow, and life->window
    // then reads null where the plain pointer would dangle.
    LWindowLifeRef life = window->Life();
    if (!window->OnCancel()) return false;
    if (!life->window) return true;  // the handler deleted its window
    // The close is refused for now and happens after the exit, through closeOnExit_.
    if (IsWindowInFullScreen()) {
        closeOnExit_ = true;
        ToggleFullScreen();
        return false;
    }
    if (KestWindow()) {
        KestWindow()->Close();
        return false;
    }
    return true;
}

void LMacWindowManager::StateChanged(Qt::WindowStates old) {
    if (!window_) return;
    Qt::WindowStates now = window_->windowState();
    bool wasMinimized = old & Qt::WindowMinimized;
    bool minimized = now & Qt::WindowMinimized;
    if (minimized && !wasMinimized && KestWindow()) {
        LTooltipHide(KestWindow(), KestWindow()->tooltip);
        KestWindow()->OnMinimize();
        // The resizable's window may be another one than the manager's, so it must be alive and
        // sit in this native window. Commands below 1 are not sent.
        if (resizable_ && resizable_->window && resizable_->window->IsAlive() &&
            LTopLevelOf(resizable_->window) == window_ && resizable_->minimiseCommand >= 1) {
            resizable_->window->SendCommand(resizable_->minimiseCommand);
        }
    } else if (!minimized && wasMinimized && KestWindow()) {
        KestWindow()->OnRestore();
    }
    bool wasZoomed = old & Qt::WindowMaximized;
    bool zoomed = now & Qt::WindowMaximized;
    if (zoomed != wasZoomed && resizable_ && !minimized) {
        // The window's own zoom and restore commands take the place of the
        // window system's zoom.
        LWindow* target = resizable_->window;
        // Entering the zoomed state picks zoomCommand, leaving it picks restoreCommand. When the
        // number is below 1, the window system's own change stands.
        int command = wasZoomed ? resizable_->restoreCommand : resizable_->zoomCommand;
        if (command >= 1 && target && target->IsAlive() && LTopLevelOf(target) == window_) {
            window_->setWindowState(old);
            target->SendCommand(command);
        }
    }
}

void LMacWindowManager::DidResize() {
    // The frame before this resize, read before lastFrame_ is renewed below: the dragged edge is
    // worked out from the difference between the two.
    LScreenRect previous = haveFrame_ ? lastFrame_ : CurrentFrame();
    if (resizable_ && !inResize_) {
        // The handler may set the frame itself, which resizes the window again from inside this
        // call. The flag makes that inner resize record the frame and do nothing more.
        inResize_ = true;
        LResizableOnWindowResized(resizable_, window_, previous);
        inResize_ = false;
    }
    lastFrame_ = CurrentFrame();
    haveFrame_ = true;
}

void LMacWindowManager::ScreenChanged(QScreen* screen) {
    if (!screen) return;
    double scale = screen->devicePixelRatio();
    double old = scale_;
    scale_ = scale;
    if (old != scale) LNotificationCenter::Default().Post(kLWindowDidChangeBackingProperties, LNativeWindowOf(window_));
    // Only a change in the whole part of the scale goes further: 1.25 to 1.5 gives 1 both times
    // and stops here, while 1.5 to 2 measures and lays out again.
    if (static_cast<int>(old) == static_cast<int>(scale) || !KestWindow()) return;
    // Comes before the notifications and the layout pass, so that they find the new character
    // sizes in the window.
    UpdateCharacterSize();
    NotifySubviews(window_->ContentView(), kLViewFrameDidChangeNotification);
    RelayoutControls();
    Redraw();
}

void LMacWindowManager::FocusChanged(QWidget* now) {
    if (!now || !window_ || now->window() != window_) return;
    auto* edit = qobject_cast<QLineEdit*>(now);
    if (!edit) return;
    QWidget* client = edit;
    // The line edit inside an editable combo box stands for the combo box, so the field editor is
    // looked up and made under the combo box itself.
    if (auto* combo = qobject_cast<QComboBox*>(edit->parentWidget()); combo && combo->lineEdit() == edit) client = combo;
    // Must be asked before FieldEditorFor, which creates a missing editor and would hide the
    // difference.
    bool made = !LCocoaTextInputFieldEditor::Of(client);
    LCocoaTextInputFieldEditor* editor = FieldEditorFor(client);
    // An editor made by this focus change missed the focus event itself.
    if (made && editor) editor->DidBecomeFirstResponder();
}

LCocoaTextInputFieldEditor* LMacWindowManager::FieldEditorFor(QWidget* client) {
    if (!client) return nullptr;
    if (LCocoaTextInputFieldEditor* cached = LCocoaTextInputFieldEditor::Of(client)) return cached;
    QLineEdit* edit = qobject_cast<QLineEdit*>(client);
    if (auto* combo = qobject_cast<QComboBox*>(client)) edit = combo->lineEdit();
    if (!edit) return nullptr;
    // The client may sit in an embedded window with an LWindow of its own; the manager's window
    // serves only when none is found.
    LWindow* window = LWindowForWidget(client);
    if (!window) window = KestWindow();
    return new LCocoaTextInputFieldEditor(client, edit, window);
}

bool LMacWindowManager::eventFilter(QObject* watched, QEvent* event) {
    if (!window_) return false;
    if (watched == watchedHandle_) {
        // The window system tells a change of what shows of the window by
        // exposing it.
        if (event->type() == QEvent::Expose) DidChangeOcclusionState();
        return false;
    }
    if (watched != window_) return false;
    switch (event->type()) {
        case QEvent::Show:
        case QEvent::WinIdChange:
            WatchWindowHandle();
            break;
        case QEvent::WindowActivate:
            DidBecomeKey();
            break;
        case QEvent::WindowDeactivate:
            DidResignKey();
            break;
        case QEvent::Close:
            if (!ShouldClose()) {
                event->ignore();
                // ignore() tells Qt that the close is refused, and true keeps the event from the
                // window's own close handling.
                return true;
            }
            break;
        case QEvent::WindowStateChange:
            StateChanged(static_cast<QWindowStateChangeEvent*>(event)->oldState());
            break;
        case QEvent::Resize:
            DidResize();
            break;
        case QEvent::Move: {
            // Dragging the left or top edge both moves and resizes the window, and the move can
            // arrive first with the new size in place. Recording it here would leave DidResize no
            // difference to find the edge from.
            LScreenRect now = CurrentFrame();
            // A move that belongs to a resize is judged with the resize.
            if (!haveFrame_ || (now.width == lastFrame_.width && now.height == lastFrame_.height)) {
                lastFrame_ = now;
                haveFrame_ = true;
            }
            break;
        }
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            // The keypad modifier is masked out, so it does not matter; Escape with Shift, Control
            // or the like goes on as an ordinary key.
            if (key->key() == Qt::Key_Escape && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                Cancel();
                return true;
            }
            break;
        }
        default:
            break;
    }
    return false;
}

void LResizableOnWindowResized(LResizable* handler, LNativeWindowWidget* window, const LScreenRect& previousFrame) {
    if (!handler || !window) return;
    LWindow* target = handler->window;
    if (!target || !target->IsAlive() || LTopLevelOf(target) != window) return;
    std::vector<LScreenInfo> screens = LScreens::Current();
    QRect qtFrame = window->FrameRect();
    LScreenRect frame = LScreens::FromTopLeft(qtFrame.x(), qtFrame.y(), qtFrame.width(), qtFrame.height());
    // A negative event id means that no sizing event is sent. The pixel conversion also needs a
    // screen list and the window's own screen.
    if (handler->sizingEventId >= 0 && !screens.empty() && window->windowHandle() && window->windowHandle()->screen()) {
        int edge = LDraggedEdgeCode(frame, previousFrame);
        int screenIndex = LScreens::IndexOfWindowScreen(window->windowHandle());
        LPixelRect rect = LScreenFrameToPixelRect(screens, screenIndex, frame);
        LWindowLifeRef life = target->Life();
        // The address of the local rect travels in data 2 so the receiver can change it in place.
        // This depends on being on the main thread, where the event is handled before the call
        // returns.
        LViewSendEvent(target->view, static_cast<std::uint32_t>(handler->sizingEventId), edge,
                       static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(&rect)));
        // life->window is tested first, because target may have been deleted by the handler and
        // must not be touched then.
        if (!life->window || !target->IsAlive()) return;
        LScreenRect wanted = LPixelRectToScreenFrame(screens, rect, nullptr);
        // Setting the frame causes another resize, so it is done only when the receiver's
        // rectangle, converted back, differs from the present frame.
        if (!(wanted == frame)) {
            double x = 0, y = 0;
            LScreens::ToTopLeft(wanted, &x, &y);
            window->SetFrameRect(QRect(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)),
                                       static_cast<int>(std::lround(wanted.width)),
                                       static_cast<int>(std::lround(wanted.height))));
        }
    }
    std::int32_t width = 0, height = 0;
    // Read after any correction of the frame, so the layout works with the final size. A resize
    // that leaves this size as it was at the last layout skips the pass.
    LWindowGetSize(target, &width, &height);
    if (width != handler->lastWidth || height != handler->lastHeight) {
        handler->LayoutPass(target);
        handler->lastWidth = width;
        handler->lastHeight = height;
    }
    LWindowLayoutTitleBarLabel(target);
    window->update();
}
