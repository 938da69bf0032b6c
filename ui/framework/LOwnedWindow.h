#pragma once
// LOwnedWindow: a modeless dialog window that belongs to another window. It
// closes when its owner closes, hides while the owner is minimised and comes
// back with it. With auto-close on it behaves like a popover: it ends itself
// as a cancel ('not!') when it loses the focus or when its owner is sized by
// the user, minimised or closes; a panel then also stays usable while
// another window runs modally.

#include <cstddef>
#include <memory>
#include <vector>

#include "ui/framework/LDialog.h"

class LOwnedWindow : public LDialog {
public:
    LOwnedWindow();
    // Ends a window that is still shown with 'ok  '.
    ~LOwnedWindow() override;

    bool autoClose = false;
    bool closable = true;  // the native window gets a close box

    void SetAutoClose(bool on);
    // Creates the native window without a close box over the owner view and
    // shows it centred on the screen.
    bool CreateSized(LNativeView* ownerView);
    // Shows the window beside its owner (not modally) and starts following it.
    bool Create(LWindow* owner, int mode) override;
    // Ends the window, then deletes its child records.
    void EndDialog(std::int32_t code) override;
    void OnDeactivate() override;

    // A record that belongs to the window while it is up (the following of
    // its owner is one): deleted through its own destructor when the window
    // ends, in the order queued.
    class ChildRecord {
    public:
        virtual ~ChildRecord() = default;
    };
    void QueueChildRecord(std::unique_ptr<ChildRecord> record);
    std::size_t ChildRecordCount() const { return childRecords_.size(); }

private:
    void Follow(LWindow* owner);
    void StopFollowing();
    void DeleteChildRecords();

    LWindowLifeRef owner_;
    std::vector<std::unique_ptr<ChildRecord>> childRecords_;
    ChildRecord* following_ = nullptr;  // the record of the owner's observation, among the child records
};
