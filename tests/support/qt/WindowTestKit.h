#pragma once
// What the window tests share: the started desktop layer, a window that
// records what reaches it, a plain framework control, and waiting for a
// condition while the event loop runs. Header only, for test programs that
// link the window framework and the platform layer.

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

#include "platform/LPlatform.h"
#include "platform/cocoa/controls/LMacWindowManager.h"
#include "platform/cocoa/controls/LNativeWindowWidget.h"
#include "platform/cocoa/controls/LWindowBinding.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "platform/qt/LQtViews.h"
#include "platform/qt/LViewTraits.h"
#include "ui/framework/LWindow.h"

namespace tessary::test {

// Waits until the condition holds, running the event loop; false after the
// deadline.
inline bool WaitFor(const std::function<bool()>& condition, int deadlineMs = 5000) {
    return QTest::qWaitFor(condition, deadlineMs);
}

// Runs what the event loop has queued now (posted calls, deferred deletes).
inline void RunPendingEvents() {
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Every window test starts the desktop layer and leaves no window behind.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { LStartPlatform(); }
    void TearDown() override { RunPendingEvents(); }
};

// A window that records the operations the framework calls.
class RecordingWindow : public LWindow {
public:
    struct Command {
        std::int32_t id;
        std::int32_t detail;
        bool operator==(const Command&) const = default;
    };

    std::vector<Command> commands;
    int updates = 0;
    int inits = 0;
    int readies = 0;
    int destroys = 0;
    int activations = 0;
    bool okAnswer = true;
    bool cancelAnswer = true;
    // Whether unhandled commands go on to the base class.
    bool callBase = true;
    // Runs after recording a command (may end or delete the window).
    std::function<void(RecordingWindow&, std::int32_t, std::int32_t)> onCommand;
    std::function<void(RecordingWindow&)> onDestroy;
    std::function<void(RecordingWindow&)> onInit;

    void OnInitDialog() override {
        ++inits;
        if (onInit) onInit(*this);
    }
    void OnWindowReady() override { ++readies; }
    void OnDestroy() override {
        ++destroys;
        if (onDestroy) onDestroy(*this);
    }
    bool OnOK() override { return okAnswer; }
    bool OnCancel() override { return cancelAnswer; }
    void UpdateControls() override { ++updates; }
    void OnActivate() override { ++activations; }
    void OnCommand(std::int32_t id, std::int32_t detail) override {
        commands.push_back({id, detail});
        LWindowLifeRef life = Life();
        if (onCommand) onCommand(*this, id, detail);
        if (life->window && callBase) LWindow::OnCommand(id, detail);
    }

    std::vector<std::int32_t> Ids() const {
        std::vector<std::int32_t> ids;
        for (const Command& command : commands) ids.push_back(command.id);
        return ids;
    }
};

// A plain framework control: a widget with a tag, inside a window's view.
class TestControl : public QWidget, public LViewTraits {
public:
    TestControl(QWidget* parent, std::int64_t id, bool composite = false)
        : QWidget(parent), LViewTraits(this), composite_(composite) {
        SetTag(id);
        setGeometry(0, 0, 20, 20);
        show();
    }
    bool HoldsNestedControls() const override { return composite_; }
    QWidget* RadioButtonGroup() const override { return group; }

    QWidget* group = nullptr;

private:
    bool composite_;
};

inline QWidget* ViewOf(const LWindow& window) { return LQtWidget(window.view); }

// Creates and shows a top-level window of the size (pixels), lets its posted
// 'wrdy' arrive and, for a recording window, starts its records afresh.
inline void CreateShown(LWindow& window, int width = 400, int height = 300, LWindow* owner = nullptr,
                        std::uint32_t style = kLWindowTitled | kLWindowClosable | kLWindowResizable) {
    LWindowCreate(&window, width, height, style, false, owner ? owner->view : nullptr);
    LWindowPrepareToShow(&window, kLShowCentredOnScreen, true);
    RunPendingEvents();
    if (auto* recording = dynamic_cast<RecordingWindow*>(&window)) {
        recording->commands.clear();
        recording->updates = 0;
    }
}

// Takes a shown top-level window to full screen, makes it the active window
// and answers its top-level widget. A window object deleted in full screen
// leaves full screen before its widgets are closed: until the widget answered
// here has gone, its controls are up, take input and are painted, while the
// window they were made for no longer exists.
inline QPointer<QWidget> ShowFullScreen(LWindow& window) {
    LNativeWindowWidget* top = LTopLevelOf(&window);
    if (!top || !top->Manager()) return nullptr;
    top->Manager()->ToggleFullScreen();
    if (!WaitFor([&] { return top->isFullScreen(); })) return nullptr;
    QApplication::setActiveWindow(top);
    return top;
}

}  // namespace tessary::test
