#pragma once
// LMacWindowManager: the controller of a top-level window. It binds the Qt
// window to its portable LWindow, keeps the character-size metrics every
// layout uses, turns the window's events into calls of the portable window's
// operations and into commands (activation, close requests, minimising,
// resizing, Esc), runs the full-screen transitions with the requests that must
// wait for their end, works out which edge the user dragged, and vends the
// field editors of the window's line editors.
//
// The manager is an event filter on the window widget; it lives from the
// window's creation to its destruction. CloseWindow cuts its link to the
// portable window first, so events that arrive while the window closes reach
// no portable window.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <memory>
#include <vector>

#include "platform/qt/LScreens.h"

class LWindow;
struct LWindowLife;
class LResizable;
class LNativeWindowWidget;
class LCocoaTextInputFieldEditor;
class QKeyEvent;
class QScreen;
class QWindow;

class LMacWindowManager : public QObject {
    Q_OBJECT
public:
    LMacWindowManager(LNativeWindowWidget* window, LWindow* kestWindow);
    ~LMacWindowManager() override;

    LNativeWindowWidget* Window() const { return window_; }
    // The window this manager serves, null once that window is gone.
    LWindow* KestWindow() const;
    void SetKestWindow(LWindow* window);
    LResizable* ResizableHandler() const { return resizable_; }
    void SetResizableHandler(LResizable* handler) { resizable_ = handler; }

    float CharWidthPixels() const { return charWidthPixels_; }
    float CharHeightPixels() const { return charHeightPixels_; }
    float CharWidthPoints() const { return charWidthPoints_; }
    float CharHeightPoints() const { return charHeightPoints_; }

    bool CloseWindowByEsc() const { return closeByEsc_; }
    void SetCloseWindowByEsc(bool close) { closeByEsc_ = close; }

    // Full screen.
    bool IsWindowInFullScreen() const;
    bool IsWindowTogglingFullScreen() const { return togglingOut_; }
    void HideWindowOnExitingFullScreen() { hideOnExit_ = true; }
    void CloseWindowOnExitingFullScreen() { closeOnExit_ = true; }
    void RedrawWindowOnExitingFullScreen() { redrawOnExit_ = true; }
    // A frame (Qt top-left logical rectangle) applied once full screen is left.
    void SetWindowFrameOnExitingFullScreen(const QRect& frame) { frameAfterExit_ = frame; }
    // Enters or leaves full screen; the end of the transition comes on a later
    // pass of the event loop, once the window has its windowed frame again.
    void ToggleFullScreen();
    // The windowed frame while the window is in full screen or leaving it,
    // else the frame now (Qt top-left logical rectangle).
    QRect WindowedFrame() const;

    void AddEmbeddedWindow(LWindow* window);
    void RemoveEmbeddedWindow(LWindow* window);
    void RelayoutControls();
    void UpdateCharacterSize();

    // Commands sent when the application becomes or stops being active.
    void HandleAppActivation(int command);
    void HandleAppDeactivation(int command);

    // The Esc action: the content view's key handler first, then "not!" when
    // the window closes by Esc.
    void Cancel();
    // A key the window hands on (a plain space nobody in the window took):
    // the content view's key handler gets it unless it saw it on its way up.
    void KeyDown(const QKeyEvent* event);
    // Shows the window and makes it active.
    void ShowWindow();
    void CloseWindow();

    // The field editor of a line editor of this window (cached on it), or
    // null for anything else.
    LCocoaTextInputFieldEditor* FieldEditorFor(QWidget* client);

    // The window that was last active and is no panel.
    static LNativeWindowWidget* ApplicationMainWindow();
    // The window widget is being destroyed: the manager lets go of it.
    void WindowDestroyed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DidBecomeKey();
    void DidResignKey();
    // The window was covered or uncovered, shown or hidden.
    void DidChangeOcclusionState();
    void WatchWindowHandle();
    bool ShouldClose();
    void StateChanged(Qt::WindowStates old);
    void DidResize();
    void ScreenChanged(QScreen* screen);
    void DidExitFullScreen();
    void AwaitWindowedFrame(int passesLeft);
    void FocusChanged(QWidget* now);
    void Redraw();
    LScreenRect CurrentFrame() const;

    LNativeWindowWidget* window_;  // cleared by the window's destructor
    // Held by its life record: a window destroyed without being closed
    // leaves no pointer behind for a later look switch or focus change.
    std::shared_ptr<LWindowLife> kestLife_;
    LResizable* resizable_ = nullptr;
    std::vector<LWindow*> embedded_;
    float charWidthPoints_ = 0, charHeightPoints_ = 0, charWidthPixels_ = 0, charHeightPixels_ = 0;
    LScreenRect lastFrame_;
    bool haveFrame_ = false;
    bool inResize_ = false;  // applying the frame a sizing event asked for
    double scale_ = 1.0;
    QRect frameAfterExit_;
    QRect windowedFrame_;  // the frame before entering full screen
    bool togglingOut_ = false;
    bool closeOnExit_ = false, hideOnExit_ = false, redrawOnExit_ = false;
    bool closeByEsc_ = false;
    int activationCommand_ = 0, deactivationCommand_ = 0;
    QMetaObject::Connection appStateConnection_;
    QMetaObject::Connection focusConnection_;
    QMetaObject::Connection screenConnection_;
    int darkThemeObserver_ = 0;
    QPointer<QWindow> watchedHandle_;  // whose exposure the manager follows
};

// The resize handler's part of a live resize of the window: names the dragged
// edge in the handler's sizing event (whose handler may change the pixel
// rectangle, which the window then takes), and lays out again when the client
// size changed.
void LResizableOnWindowResized(LResizable* handler, LNativeWindowWidget* window, const LScreenRect& previousFrame);
