/*
 * Acts on one window's native top-level window or on the program's windows together, through Qt's
 * window states. The calls for one window first resolve it to its native window and do nothing
 * when there is none. Hiding the program records the windows it hides, and unhiding shows just
 * those again, so windows that were hidden before stay hidden. Quitting goes to an installed
 * handler if there is one, otherwise to the event loop.
 */
#include "platform/cocoa/desktop/LApplicationWindows.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <vector>

#include "platform/cocoa/controls/LMacWindowManager.h"
#include "platform/cocoa/controls/LNativeWindowWidget.h"
#include "platform/cocoa/controls/LWindowBinding.h"
#include "platform/cocoa/controls/LWindowFunctions.h"

namespace {

std::function<void()>& QuitHandler() {
    static std::function<void()> handler;
    return handler;
}

// The windows hidden by LApplicationHide, to show again.
std::vector<QPointer<QWidget>>& HiddenWindows() {
    // Guarded pointers, because a window may be deleted while the program is hidden; its entry
    // then reads as null and is skipped.
    static std::vector<QPointer<QWidget>> windows;
    return windows;
}

}  // namespace

void LWindowSetResizeHandler(LWindow* window, LResizable* handler) {
    LNativeWindowWidget* top = LTopLevelOf(window);
    if (top && top->Manager()) top->Manager()->SetResizableHandler(handler);
}

bool LWindowIsMinimized(const LWindow* window) {
    const LNativeWindowWidget* top = LTopLevelOf(window);
    return top && top->isMinimized();
}

bool LWindowHasMiniaturizeButton(const LWindow* window) {
    const LNativeWindowWidget* top = LTopLevelOf(window);
    return top && (top->StyleMask() & kLWindowMiniaturizable);
}

void LWindowMinimize(LWindow* window) {
    if (LNativeWindowWidget* top = LTopLevelOf(window)) top->setWindowState(top->windowState() | Qt::WindowMinimized);
}

void LWindowDeminimize(LWindow* window) {
    LNativeWindowWidget* top = LTopLevelOf(window);
    if (!top || !top->isMinimized()) return;
    // Only the minimised bit is cleared, so a window that was maximised before comes back
    // maximised.
    top->setWindowState(top->windowState() & ~Qt::WindowMinimized);
    top->show();
}

void LWindowZoom(LWindow* window) {
    LNativeWindowWidget* top = LTopLevelOf(window);
    if (!top) return;
    // The exclusive-or flips the maximised bit and leaves the other states alone.
    top->setWindowState(top->windowState() ^ Qt::WindowMaximized);
    top->show();
}

void LWindowOrderFront(LWindow* window) {
    LNativeWindowWidget* top = LTopLevelOf(window);
    if (!top) return;
    top->show();
    top->raise();
    top->activateWindow();
}

void LApplicationDeminimizeAll() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isMinimized()) {
            top->setWindowState(top->windowState() & ~Qt::WindowMinimized);
            top->show();
        }
    }
}

void LApplicationMinimizeAll() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // Limited to this program's own window class, so menus and other Qt top-level widgets are
        // not minimised.
        if (top->isVisible() && qobject_cast<LNativeWindowWidget*>(top)) top->showMinimized();
    }
}

void LApplicationHide() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && qobject_cast<LNativeWindowWidget*>(top)) {
            HiddenWindows().emplace_back(top);
            top->hide();
        }
    }
}

void LApplicationUnhide() {
    std::vector<QPointer<QWidget>> windows;
    // The list is emptied before any window is shown, so a hide triggered by a showing window
    // starts a fresh list instead of changing the one being walked.
    windows.swap(HiddenWindows());
    for (const QPointer<QWidget>& top : windows) {
        if (top) top->show();
    }
}

void ActivateApplication(LWindow* mainWindow) {
    // Unhiding comes first, so that the main window is raised last, above the others.
    LApplicationUnhide();
    LWindowOrderFront(mainWindow);
}

void LRequestApplicationQuit() {
    if (QuitHandler()) {
        QuitHandler()();
        return;
    }
    // Queued: the loop ends once the caller's work has returned to it.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
}

void LSetApplicationQuitHandler(std::function<void()> handler) { QuitHandler() = std::move(handler); }
