/*
 * Keeps per-view state and a table from view address to anchor. The constructor enters a view in
 * the table and the destructor takes it out and empties the anchor, so holders of the anchor learn
 * that the view is gone. Calls of the edit mode that a class does not override climb from parent
 * to parent.
 */
#include "platform/qt/LViewTraits.h"

#include <cstring>
#include <map>
#include <mutex>

#include "foundation/system/LAssociatedData.h"
#include "foundation/text/LUtf.h"
#include "platform/qt/LQtViews.h"

namespace {

// Views by address, so threads can find a view's anchor without touching the
// view. An entry lives exactly as long as its view.
struct AnchorTable {
    std::mutex lock;
    std::map<const QWidget*, LViewAnchorRef> anchors;
};

AnchorTable& Anchors() {
    static AnchorTable* table = new AnchorTable;  // views may go away during exit
    return *table;
}

}  // namespace

LViewTraits::LViewTraits(QWidget* self) : self_(self), anchor_(std::make_shared<LViewAnchor>()) {
    // The anchor is filled before it enters the table, so a lookup from another thread cannot find
    // it still empty.
    anchor_->view_ = LNativeViewOf(self);
    AnchorTable& table = Anchors();
    std::lock_guard<std::mutex> hold(table.lock);
    table.anchors[self] = anchor_;
}

LViewTraits::~LViewTraits() {
    {
        // The entry goes first, so no new holder can get the anchor while it is being emptied. The
        // block ends the lock before the associated data is removed, as the mutex is not
        // recursive.
        AnchorTable& table = Anchors();
        std::lock_guard<std::mutex> hold(table.lock);
        table.anchors.erase(self_);
    }
    anchor_->view_ = nullptr;
    LAssociatedData::RemoveObject(self_);
}

LViewTraits* LViewTraits::Of(const QWidget* widget) {
    return widget ? dynamic_cast<LViewTraits*>(const_cast<QWidget*>(widget)) : nullptr;
}

void LViewTraits::SetCommandId(std::int32_t id, const void* key) {
    for (auto& entry : commandIds_) {
        // Keys match by address, not by what they point to.
        if (entry.first == key) {
            entry.second = id;
            return;
        }
    }
    commandIds_.emplace_back(key, id);
}

std::int32_t LViewTraits::GetCommandId(const void* key) const {
    for (const auto& entry : commandIds_) {
        if (entry.first == key) return entry.second;
    }
    return -1;
}

void LViewTraits::SetLWindowRect(const QRect& rect) { self_->setGeometry(rect); }

void LViewTraits::SetLWindowOrigin(const QPoint& origin) {
    // Goes through the virtual SetLWindowRect, as SetLWindowSize does, so a class that overrides
    // it sees moves and resizes too.
    SetLWindowRect(QRect(origin, self_->geometry().size()));
}

void LViewTraits::SetLWindowSize(const QSize& size) { SetLWindowRect(QRect(self_->geometry().topLeft(), size)); }

void LViewTraits::GetLWindowText(char* buffer, std::size_t size) const {
    if (!buffer || size == 0) return;
    // Never ends inside a UTF-8 sequence.
    Utf8SafeCopy(buffer, GetLWindowText().c_str(), size);
}

LViewTraits* LViewTraits::SuperviewTraits() const { return Of(self_->parentWidget()); }

void LViewTraits::StartLWindowEditMode() {
    // The climb ends at the first parent that is no framework view, even if one stands above it.
    if (LViewTraits* parent = SuperviewTraits()) parent->StartLWindowEditMode();
}

void LViewTraits::FinishLWindowEditMode() {
    if (LViewTraits* parent = SuperviewTraits()) parent->FinishLWindowEditMode();
}

void LViewTraits::RelayoutLWindowEditMode() {
    if (LViewTraits* parent = SuperviewTraits()) parent->RelayoutLWindowEditMode();
}

LViewAnchorRef LViewGetAnchor(LNativeView* view) {
    if (!view) return nullptr;
    AnchorTable& table = Anchors();
    std::lock_guard<std::mutex> hold(table.lock);
    auto it = table.anchors.find(LQtWidget(view));
    // The reference is copied under the lock, so the destructor cannot erase the entry during the
    // copy.
    return it == table.anchors.end() ? nullptr : it->second;
}
