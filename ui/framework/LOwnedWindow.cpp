/*
 * Ties a modeless window to the changes of its owner through an observation kept among its child
 * records. Create shows the window first and then calls Follow, which replaces an earlier
 * observation and registers a callback that closes, hides, shows or cancels the window. Ending the
 * window drops the records, and the observation stops with them.
 */
#include "ui/framework/LOwnedWindow.h"

#include "platform/cocoa/controls/LDialogWindows.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "platform/cocoa/desktop/LApplicationWindows.h"

LOwnedWindow::LOwnedWindow() { placementState = kLPlacementCentredOnOwner; }

namespace {

// The observation of the owner's changes, given up with the record.
class OwnerObservation final : public LOwnedWindow::ChildRecord {
public:
    explicit OwnerObservation(int token) : token_(token) {}
    ~OwnerObservation() override {
        if (token_) LWindowStopObservingChanges(token_);
    }
    OwnerObservation(const OwnerObservation&) = delete;
    OwnerObservation& operator=(const OwnerObservation&) = delete;

private:
    int token_;
};

}  // namespace

// Following stops first, so an owner change cannot reach the window while it ends. The last call
// covers a window for which EndDialog is skipped.
LOwnedWindow::~LOwnedWindow() {
    StopFollowing();
    if (IsAlive()) EndDialog(kLCommandOK);
    DeleteChildRecords();
}

void LOwnedWindow::QueueChildRecord(std::unique_ptr<ChildRecord> record) {
    if (record) childRecords_.push_back(std::move(record));
}

void LOwnedWindow::DeleteChildRecords() {
    following_ = nullptr;
    // Taken out first: a record's destructor may queue or end nothing here.
    std::vector<std::unique_ptr<ChildRecord>> records = std::move(childRecords_);
    childRecords_.clear();
    // Resetting one by one destroys the records in the order queued, which a vector's own
    // destructor does not promise.
    for (std::unique_ptr<ChildRecord>& record : records) record.reset();
}

void LOwnedWindow::SetAutoClose(bool on) {
    if (on == autoClose) return;
    autoClose = on;
    // Follow passes the flag to the native window, so an open window follows its owner anew;
    // otherwise the flag is just stored.
    if (IsAlive()) Follow(LWindowOfLife(owner_));
}

bool LOwnedWindow::CreateSized(LNativeView* ownerView) {
    closable = false;
    LWindowCreate(this, 0, 0, kLWindowTitled, panel, ownerView);
    return Create(LGetWindowForView(ownerView), kLShowCentredOnScreen);
}

bool LOwnedWindow::Create(LWindow* owner, int mode) {
    if (!view) return false;
    LWindowSetClosable(this, closable);
    if (!OpenModeless(owner, mode, true)) return false;
    owner_ = LLifeOfWindow(owner);
    Follow(owner);
    return true;
}

void LOwnedWindow::Follow(LWindow* owner) {
    StopFollowing();
    LWindowSetAutoCloseOnFocusLost(this, autoClose);
    if (!owner) return;
    LWindowLifeRef self = Life();
    const int token = LWindowObserveChanges(owner, [this, self](LWindowChange change) {
        // The lambda holds a raw this, so the life record is checked before a member is touched.
        if (!self->window || !IsAlive()) return;
        if (autoClose) {
            if (change != LWindowChange::Deminiaturized) SendCommand(kLCommandCancel);
            return;
        }
        switch (change) {
            case LWindowChange::Closing:
                LWindowPerformClose(this);
                break;
            // A window with a miniaturise button of its own stays when its
            // owner goes to the dock, and the user brings it back himself.
            case LWindowChange::Miniaturized:
                if (!LWindowHasMiniaturizeButton(this)) ShowWindow(false);
                break;
            case LWindowChange::Deminiaturized:
                if (!LWindowHasMiniaturizeButton(this)) ShowWindow(true);
                break;
            case LWindowChange::LiveResizeStarted:
                break;
        }
    });
    auto observation = std::make_unique<OwnerObservation>(token);
    following_ = observation.get();
    QueueChildRecord(std::move(observation));
}

void LOwnedWindow::StopFollowing() {
    if (!following_) return;
    for (auto record = childRecords_.begin(); record != childRecords_.end(); ++record) {
        if (record->get() != following_) continue;
        // Moved out before the erase, so the observation ends only after the list is whole again.
        std::unique_ptr<ChildRecord> gone = std::move(*record);
        childRecords_.erase(record);
        break;
    }
    following_ = nullptr;
}

void LOwnedWindow::EndDialog(std::int32_t code) {
    if (!view) return;
    // Cleared before the base class ends the window, so a loss of focus during the closing returns
    // early from OnDeactivate and sends no second cancel.
    autoClose = false;
    LDialog::EndDialog(code);
    DeleteChildRecords();
}

void LOwnedWindow::OnDeactivate() {
    if (!autoClose) return;
    LWindowMakeFirstResponder(this, nullptr);
    ShowWindow(false);
    SendCommand(kLCommandCancel);
}
