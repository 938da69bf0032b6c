#pragma once
// Window services the dialogs use beside the creation functions: the close
// box, closing as the close box would, and following another window's
// closing, minimising and restoring. Main thread only; a missing window does
// nothing.

#include <functional>

class LWindow;

// Gives the top-level window a close box or takes it away.
void LWindowSetClosable(LWindow* window, bool closable);
bool LWindowIsClosable(LWindow* window);
// Closes the window as its close box does (the window may refuse).
void LWindowPerformClose(LWindow* window);
// A panel closes itself when it loses the focus and sits at the pop-up menu
// level meanwhile; nothing for a window that is no panel.
void LWindowSetAutoCloseOnFocusLost(LWindow* window, bool autoClose);

enum class LWindowChange {
    Closing,         // the window is being destroyed
    Miniaturized,
    Deminiaturized,
    LiveResizeStarted,  // the user began to size the shown window
};
// Calls the handler when the observed window changes; answers a token for
// LWindowStopObservingChanges (0 when the window has no native side). The
// observation ends by itself when the window is destroyed.
int LWindowObserveChanges(LWindow* observed, std::function<void(LWindowChange)> handler);
void LWindowStopObservingChanges(int token);
