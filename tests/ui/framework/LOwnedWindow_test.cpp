// The owned window that follows its owner: hidden and shown again with it,
// closed with it, and the auto-closing kind that ends when it loses the
// focus or its owner is minimised or sized.
#include "ui/framework/LOwnedWindow.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/cocoa/controls/LCocoaPanelImpl.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LDialogWindows.h"
#include "platform/cocoa/controls/LNativeWindowWidget.h"
#include "platform/cocoa/controls/LWindowBinding.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "platform/qt/LModalGate.h"
#include "tests/support/qt/WindowTestKit.h"

using tessary::test::WaitFor;

namespace {

// These tests open an owner window and an owned window over it, then minimise, size or close the
// owner and watch what becomes of the owned one. An owned window that is opened goes through
// LWindowCreate first and Create with the owner second. Its end is read from two places: view
// turning null, and the codes that RecordingOwned keeps in ends. Effects that arrive through
// events are awaited with WaitFor, while those of a direct EndDialog are checked at once.
class OwnedWindow : public tessary::test::WindowTest {};

}  // namespace

namespace {

class RecordingOwned : public LOwnedWindow {
public:
    std::vector<std::int32_t> ends;
    // The code is noted before the base call, because the tests take a null view as the sign that
    // the window has ended. Calls that arrive once view is null are passed on but not noted, so
    // ends holds the codes given to a live window.
    void EndDialog(std::int32_t code) override {
        if (view) ends.push_back(code);
        LOwnedWindow::EndDialog(code);
    }
};

// The owner is opened modeless, so the call returns and the test can go on to drive it.
void MakeOwner(tessary::test::RecordingWindow& owner) {
    LWindowCreate(&owner, 400, 300, kLWindowTitled | kLWindowClosable | kLWindowResizable, false, nullptr);
    owner.OpenModeless(nullptr, kLShowCentredOnScreen, true);
}

}  // namespace

TEST_F(OwnedWindow, AnOwnedWindowFollowsItsOwnerAndClosesWithIt) {
    // A window without a miniaturise button of its own hides and comes back
    // with its owner; one with it stays where it is.
    for (bool ownButton : {false, true}) {
        SCOPED_TRACE(ownButton);
        // Both windows are new in each pass, since closing the owner at the end of the pass ends
        // the pair.
        tessary::test::RecordingWindow owner;
        MakeOwner(owner);
        RecordingOwned owned;
        LWindowCreate(&owned, 200, 100, kLWindowTitled | kLWindowClosable | (ownButton ? kLWindowMiniaturizable : 0),
                      false, owner.view);
        ASSERT_TRUE(owned.Create(&owner, kLShowCentredOnOwner));
        ASSERT_TRUE(WaitFor([&] { return LWindowIsVisible(&owned); }));

        LTopLevelOf(&owner)->showMinimized();
        if (ownButton) {
            ASSERT_TRUE(WaitFor([&] { return LTopLevelOf(&owner)->isMinimized(); }));
            // Nothing is expected to happen here, so there is no condition to wait for. Running
            // the pending events gives a wrong hide the chance to show before the check.
            tessary::test::RunPendingEvents();
            EXPECT_TRUE(LWindowIsVisible(&owned)) << "stays while its owner is minimised";
        } else {
            ASSERT_TRUE(WaitFor([&] { return !LWindowIsVisible(&owned); })) << "hides with its minimised owner";
        }
        LTopLevelOf(&owner)->showNormal();
        // With its own button the window never left, so this wait is met immediately; without it,
        // the window has to be shown again first.
        ASSERT_TRUE(WaitFor([&] { return LWindowIsVisible(&owned); })) << "comes back with it";

        owner.Close();
        ASSERT_TRUE(WaitFor([&] { return owned.view == nullptr; })) << "closes with its owner";
        // The vector must hold exactly one code: a second end while the window was still up would
        // add another entry and fail the comparison.
        EXPECT_EQ(owned.ends, std::vector<std::int32_t>{kLCommandCancel});
    }
}

TEST_F(OwnedWindow, AnAutoClosingWindowEndsAsACancelWhenItLosesTheFocusOrItsOwnerIsMinimisedOrSized) {
    tessary::test::RecordingWindow owner;
    MakeOwner(owner);
    enum class Trigger { FocusLost, OwnerMinimised, OwnerSizedByTheUser };
    // One owner serves all three passes, so it must still be open and back to normal when a pass
    // is over; only the owned window is made anew.
    for (Trigger trigger : {Trigger::OwnerSizedByTheUser, Trigger::FocusLost, Trigger::OwnerMinimised}) {
        SCOPED_TRACE(static_cast<int>(trigger));
        RecordingOwned owned;
        owned.SetAutoClose(true);
        LWindowCreate(&owned, 200, 100, kLWindowTitled, false, owner.view);
        ASSERT_TRUE(owned.Create(&owner, kLShowCentredOnOwner));
        ASSERT_TRUE(WaitFor([&] { return LWindowIsVisible(&owned); }));
        QWidget* ownerWindow = LTopLevelOf(&owner);
        switch (trigger) {
            case Trigger::FocusLost:
                // The handler is called directly, so this case does not depend on the display
                // really moving the focus.
                owned.OnDeactivate();  // the focus went to the owner
                break;
            case Trigger::OwnerMinimised:
                ownerWindow->showMinimized();
                break;
            case Trigger::OwnerSizedByTheUser:
                // The program sizing the owner is no live resize.
                LWindowSetSize(&owner, 420, 320, false);
                // An end set off by the program's own sizing could still be waiting in the event
                // queue, so the queue is run before the window is checked to be open.
                tessary::test::RunPendingEvents();
                ASSERT_NE(owned.view, nullptr) << "still open before the user sizes the owner";
                // Resizing the Qt widget goes round LWindowSetSize, and so stands for the user
                // dragging the frame.
                ownerWindow->resize(ownerWindow->size() + QSize(30, 20));
                break;
        }
        ASSERT_TRUE(WaitFor([&] { return owned.view == nullptr; }));
        EXPECT_EQ(owned.ends, std::vector<std::int32_t>{kLCommandCancel});
        // Undoes the minimising of the last case, and changes nothing for an owner that was never
        // minimised.
        ownerWindow->showNormal();
    }
    owner.Close();
}

TEST_F(OwnedWindow, AnAutoClosingPanelSitsAtThePopUpLevelAndTakesWorkWhileAnotherWindowIsModal) {
    tessary::test::RecordingWindow owner;
    MakeOwner(owner);
    RecordingOwned owned;
    owned.SetAutoClose(true);
    // The fifth argument is true here and false in the other tests; the cast below needs the top
    // level to be an LCocoaPanelImpl.
    LWindowCreate(&owned, 200, 100, kLWindowTitled, true, owner.view);
    ASSERT_TRUE(owned.Create(&owner, kLShowCentredOnOwner));
    auto* panel = dynamic_cast<LCocoaPanelImpl*>(LTopLevelOf(&owned));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->AutoCloseOnFocusLost());
    EXPECT_EQ(panel->Level(), LNativeWindowWidget::kPopUpMenuLevel);

    QWidget modal;
    // The gate is a single shared instance, so Begin needs its End with the same widget, or the
    // modal state would outlast this test. The checks in between are EXPECTs, which do not return
    // early and skip End.
    LModalGate::Instance().Begin(&modal);
    EXPECT_TRUE(panel->WorksWhenModal());
    EXPECT_TRUE(LModalGate::Instance().Admits(panel));
    EXPECT_FALSE(LModalGate::Instance().Admits(LTopLevelOf(&owner)));
    // The panel was let through only for being auto-closing: with the modal widget still in place,
    // switching the flag off takes effect on the open panel and the gate turns it away like the
    // owner.
    owned.SetAutoClose(false);
    EXPECT_FALSE(panel->AutoCloseOnFocusLost());
    EXPECT_FALSE(LModalGate::Instance().Admits(panel));
    LModalGate::Instance().End(&modal);
    owned.EndDialog(kLCommandOK);
    owner.Close();
}

namespace {

class NotedRecord : public LOwnedWindow::ChildRecord {
public:
    // The log is held by reference and written in the destructor, so it must outlive the record;
    // the test declares it outside the block that holds the window.
    NotedRecord(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    ~NotedRecord() override { log_.push_back(name_); }

private:
    std::vector<std::string>& log_;
    std::string name_;
};

}  // namespace

// The window's child records (its following of the owner among them) live
// while it is up and are deleted in order when it ends; a window that never
// ended deletes them with itself.
TEST_F(OwnedWindow, TheChildRecordsAreDeletedWhenTheWindowEnds) {
    tessary::test::RecordingWindow owner;
    MakeOwner(owner);
    std::vector<std::string> log;
    {
        RecordingOwned owned;
        LWindowCreate(&owned, 200, 100, kLWindowTitled | kLWindowClosable, false, owner.view);
        ASSERT_TRUE(owned.Create(&owner, kLShowCentredOnOwner));
        // Create has already queued one record by itself, so the two added below bring the count
        // to 3.
        EXPECT_EQ(owned.ChildRecordCount(), 1u) << "the following of the owner";
        owned.QueueChildRecord(std::make_unique<NotedRecord>(log, "first"));
        owned.QueueChildRecord(std::make_unique<NotedRecord>(log, "second"));
        EXPECT_EQ(owned.ChildRecordCount(), 3u);
        EXPECT_TRUE(log.empty());
        owned.EndDialog(kLCommandOK);
        // Checked without running events first: the records must be gone, oldest first, by the
        // time EndDialog returns.
        EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
        EXPECT_EQ(owned.ChildRecordCount(), 0u);
        // The owner is no longer followed: closing it ends nothing more.
        owner.Close();
        tessary::test::RunPendingEvents();
        EXPECT_EQ(owned.ends, std::vector<std::int32_t>{kLCommandOK});
    }
    log.clear();
    {
        RecordingOwned never;
        // This window is neither created nor ended, so its destructor at the closing brace is what
        // deletes the record.
        never.QueueChildRecord(std::make_unique<NotedRecord>(log, "kept"));
    }
    EXPECT_EQ(log, std::vector<std::string>{"kept"});
}
