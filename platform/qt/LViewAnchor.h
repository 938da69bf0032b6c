#pragma once
// LViewAnchor: a shared handle of a framework view that work in transit
// (posted commands, events from other threads) holds instead of the view.
//
// The view clears its anchor when it is destroyed, so a record that reaches
// the main thread after its view has gone finds the anchor empty and is
// dropped. Anchors may be copied on any thread; View() is read on the main
// thread only, where views are created and destroyed.

#include <memory>

#include "ui/framework/LNativeTypes.h"

class LViewAnchor {
public:
    // The view, or null once it has been destroyed. Main thread only.
    LNativeView* View() const { return view_; }

private:
    friend class LViewTraits;
    LNativeView* view_ = nullptr;
};
using LViewAnchorRef = std::shared_ptr<LViewAnchor>;

// The anchor of a framework view; empty for null, for a view that is not a
// framework view, and for one that has been destroyed. Safe on any thread.
LViewAnchorRef LViewGetAnchor(LNativeView* view);
