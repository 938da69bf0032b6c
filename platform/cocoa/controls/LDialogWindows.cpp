/*
 * Implements title, close box and close requests by looking up a window's native top-level widget
 * and acting on it; a failed lookup ends the call quietly. Change observation is kept in a
 * file-wide table that maps an integer token to a widget, an event filter and a notification
 * subscription. Resizing and minimising reach the handler through the Qt filter, closing through
 * the destroy notification, which then ends the observation. Stopping by token undoes both
 * hookups.
 */
#include "platform/cocoa/controls/LDialogWindows.h"

#include <QEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QWindowStateChangeEvent>
#include <map>
#include <memory>

#include "platform/cocoa/controls/LCocoaPanelImpl.h"
#include "platform/cocoa/controls/LNativeWindowWidget.h"
#include "platform/cocoa/controls/LWindowBinding.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "platform/qt/LNotificationCenter.h"
#include "ui/framework/LWindow.h"
#include "graphics/qt/LDisplayText.h"

void LWindow::SetWindowText(const char* text) {
    title = text ? text : "";
    // Without topLevel the text is only stored in title and no native title bar changes.
    if (LNativeWindowWidget* top = topLevel ? LTopLevelOf(this) : nullptr) {
        top->setWindowTitle(LDisplayText(title.c_str()));
    }
}

void LWindowSetClosable(LWindow* window, bool closable) {
    LNativeWindowWidget* top = LTopLevelOf(window);
    if (!top) return;
    const std::uint32_t style = top->StyleMask();
    // The whole mask is replaced, so start from the current one to keep the other style bits.
    top->SetStyleMask(closable ? (style | kLWindowClosable) : (style & ~kLWindowClosable));
}

bool LWindowIsClosable(LWindow* window) {
    LNativeWindowWidget* top = LTopLevelOf(window);
    return top && (top->StyleMask() & kLWindowClosable);
}

void LWindowPerformClose(LWindow* window) {
    if (LNativeWindowWidget* top = LTopLevelOf(window)) top->close();
}

void LWindowSetAutoCloseOnFocusLost(LWindow* window, bool autoClose) {
    // The cast gives null both for no widget and for one that is no panel, so one test covers
    // both.
    if (auto* panel = dynamic_cast<LCocoaPanelImpl*>(LTopLevelOf(window))) panel->SetAutoCloseOnFocusLost(autoClose);
}

namespace {

class ChangeFilter : public QObject {
public:
    explicit ChangeFilter(std::function<void(LWindowChange)> handler) : handler_(std::move(handler)) {}

    void Notify(LWindowChange change) {
        // The handler may end the observation: keep it alive for the call.
        std::function<void(LWindowChange)> handler = handler_;
        handler(change);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            auto* top = qobject_cast<LNativeWindowWidget*>(watched);
            // With a program size of 400x300, a resize from 400x300 to 420x300 is reported; one
            // that ends at 400x300 is not.
            const auto* resize = static_cast<QResizeEvent*>(event);
            // Sizes the program set are no live resize; neither is the size
            // a window gets while it is not shown.
            if (top && top->isVisible() && resize->oldSize().isValid() && resize->size() != resize->oldSize() &&
                resize->size() != top->ProgramContentSize())
                Notify(LWindowChange::LiveResizeStarted);
            return false;
        }
        if (event->type() != QEvent::WindowStateChange) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        // Only a flip of the minimised bit counts: maximising a normal window leaves was and now
        // both false and reports nothing.
        const bool was = static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized;
        const bool now = widget && (widget->windowState() & Qt::WindowMinimized);
        // Notify may delete this filter, so only locals are used from here on.
        if (now && !was) Notify(LWindowChange::Miniaturized);
        if (!now && was) Notify(LWindowChange::Deminiaturized);
        return false;
    }

private:
    std::function<void(LWindowChange)> handler_;
};

struct Observation {
    // Becomes null by itself when the widget is deleted first.
    QPointer<QWidget> window;
    std::unique_ptr<ChangeFilter> filter;
    int destroyToken = 0;
};

std::map<int, Observation> theObservations;
// Starts at 1 because 0 means that nothing is observed.
int theNextToken = 1;

}  // namespace

int LWindowObserveChanges(LWindow* observed, std::function<void(LWindowChange)> handler) {
    LNativeWindowWidget* top = LTopLevelOf(observed);
    if (!top || !handler) return 0;
    const int token = theNextToken++;
    Observation& observation = theObservations[token];
    observation.window = top;
    observation.filter = std::make_unique<ChangeFilter>(std::move(handler));
    // Qt does not take ownership of the filter; the table entry keeps it alive.
    top->installEventFilter(observation.filter.get());
    observation.destroyToken = LNotificationCenter::Default().AddObserver(
        kLMacWindowDestroyNotification, observed->view, [token](const char*, const void*) {
            auto it = theObservations.find(token);
            if (it == theObservations.end()) return;
            it->second.filter->Notify(LWindowChange::Closing);
            // The handler may have stopped this token already, leaving it invalid, so look the
            // entry up again by token.
            LWindowStopObservingChanges(token);
        });
    return token;
}

void LWindowStopObservingChanges(int token) {
    auto it = theObservations.find(token);
    if (it == theObservations.end()) return;
    // Moved out so the filter outlives the erase until it is detached; a repeated stop finds no
    // entry.
    Observation observation = std::move(it->second);
    theObservations.erase(it);
    if (observation.window) observation.window->removeEventFilter(observation.filter.get());
    LNotificationCenter::Default().RemoveObserver(observation.destroyToken);
}
