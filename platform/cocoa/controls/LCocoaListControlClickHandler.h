#pragma once
// LCocoaListControlClickHandler: turns mouse presses on a list-like control
// (a scroll area: the list and tree views) into commands for its window. It
// watches the application's presses, leaves them untouched so the control's
// own selection handling runs, and posts the click command for a single
// press, the double-click command for the second press of a double click and
// the right-click command for a right press (Meta+left counts as right). A
// press posts only when the control's window is active, the press falls into
// the control's rows area (not its header), the window is alive and visible,
// and the control is enabled and shown. Return or Enter typed in the control
// (without modifiers) opens what a double click opens: it posts the
// double-click command, when there is one, and goes no further. Platform
// code only; main thread.

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <memory>

#include "platform/qt/LClickCounter.h"

class QAbstractScrollArea;
class LWindow;
struct LWindowLife;

class LCocoaListControlClickHandler : public QObject {
public:
    // Finds the control by id in the window's view; a control that is no
    // scroll area gets no monitor.
    LCocoaListControlClickHandler(std::int32_t controlId, LWindow* window);
    ~LCocoaListControlClickHandler() override;

    // Stops watching; later presses post nothing.
    void Invalidate();
    bool IsActive() const { return monitoring_; }

    std::int32_t ClickCommand() const { return clickCommand_; }
    void SetClickCommand(std::int32_t id) { clickCommand_ = id; }
    std::int32_t DoubleClickCommand() const { return doubleClickCommand_; }
    void SetDoubleClickCommand(std::int32_t id) { doubleClickCommand_ = id; }
    std::int32_t RightClickCommand() const { return rightClickCommand_; }
    void SetRightClickCommand(std::int32_t id) { rightClickCommand_ = id; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool PressedReturn(QObject* watched, QEvent* event);

    QPointer<QAbstractScrollArea> control_;
    // The window is read through its life record: the handler goes with the
    // control, which can outlive the window object and still be clicked.
    std::shared_ptr<LWindowLife> windowLife_;
    bool monitoring_ = false;
    LClickCounter counter_;
    std::int32_t clickCommand_ = 0;
    std::int32_t doubleClickCommand_ = 0;
    std::int32_t rightClickCommand_ = 0;
};
