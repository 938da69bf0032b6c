// A modal dialog run over an owner that is not the active window: the owner
// comes to the front for it, and the dialog is raised after it, so it is
// never left behind its owner (a display without a window manager stacks
// windows only as the program raises them).
#include <QEvent>
#include <QObject>
#include <QWidget>
#include <QWindow>
#include <string>
#include <vector>

#include "platform/cocoa/controls/LWindowFunctions.h"
#include "tests/support/qt/WindowTestKit.h"

using namespace tessary::test;

namespace {

class ModalOverOwner : public WindowTest {};

// Records which of the watched windows was raised, in order.
class RaiseRecorder final : public QObject {
public:
    std::vector<std::string> raised;
    void Watch(QWidget* top, const char* name) {
        top->setProperty("recordedName", name);
        top->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ZOrderChange) raised.emplace_back(watched->property("recordedName").toString().toStdString());
        return false;
    }
};

// Notes the owner a window carries for the window system at the moment it is
// shown (a window manager reads it only then).
class OwnerAtShowRecorder final : public QObject {
public:
    bool shown = false;
    QWindow* ownerAtShow = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && !shown) {
            shown = true;
            QWindow* handle = static_cast<QWidget*>(watched)->windowHandle();
            ownerAtShow = handle ? handle->transientParent() : nullptr;
        }
        return false;
    }
};

}  // namespace

TEST_F(ModalOverOwner, TheDialogIsRaisedAfterItsOwner) {
    RecordingWindow owner;
    CreateShown(owner);
    RecordingWindow other;
    CreateShown(other);
    // Another window is active, as after a message box closed on a display
    // that gives the keyboard back to nobody.
    ViewOf(other)->window()->activateWindow();
    RunPendingEvents();

    RaiseRecorder recorder;
    recorder.Watch(ViewOf(owner)->window(), "owner");
    RecordingWindow dialog;
    LWindowCreate(&dialog, 300, 200, kLWindowTitled | kLWindowClosable, false, owner.view);
    recorder.Watch(ViewOf(dialog)->window(), "dialog");
    std::vector<std::string> atReady;
    dialog.onCommand = [&](RecordingWindow& w, std::int32_t id, std::int32_t) {
        if (id != kLCommandWindowReady) return;
        atReady = recorder.raised;
        w.EndDialog(kLCommandOK);
    };
    EXPECT_TRUE(dialog.Open(&owner, kLShowCentredOnOwner));
    ASSERT_FALSE(atReady.empty());
    EXPECT_EQ(atReady.back(), "dialog") << ::testing::PrintToString(atReady);
}

TEST_F(ModalOverOwner, TheWindowSystemKnowsTheDialogsOwnerWhenItIsFirstShown) {
    RecordingWindow owner;
    CreateShown(owner);
    RecordingWindow dialog;
    LWindowCreate(&dialog, 300, 200, kLWindowTitled | kLWindowClosable, false, owner.view);
    OwnerAtShowRecorder recorder;
    ViewOf(dialog)->window()->installEventFilter(&recorder);
    dialog.onCommand = [&](RecordingWindow& w, std::int32_t id, std::int32_t) {
        if (id == kLCommandWindowReady) w.EndDialog(kLCommandOK);
    };
    EXPECT_TRUE(dialog.Open(&owner, kLShowCentredOnOwner));
    ASSERT_TRUE(recorder.shown);
    EXPECT_EQ(recorder.ownerAtShow, ViewOf(owner)->window()->windowHandle());
}
