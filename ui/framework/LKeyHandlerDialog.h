#pragma once
// LKeyHandlerDialog: a resizable dialog that handles its own keys, with a
// minimum size and a placement remembered under a window name (the sign-in
// windows). Main thread only.

#include "ui/framework/LDialog.h"
#include "ui/framework/LKeyHandler.h"
#include "ui/framework/LResizable.h"

class LKeyHandlerDialog : public LDialog, public LKeyHandler, public LResizable {
public:
    // Makes the window (width x height dialog units, resizable, never smaller
    // than the minimum), takes its keys, restores the placement saved under
    // the name and runs it modally over the owner view's window. True when it
    // ended with 'ok  '; false when it ended otherwise, and false at once
    // (the open window brought forward) when it is already open. The name is
    // kept, not copied: callers pass literals.
    bool DoModal(LNativeView* ownerView, const char* name, float width, float height, float minimumWidth,
                 float minimumHeight);

    const char* windowName = nullptr;
};
