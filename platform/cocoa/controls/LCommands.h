#pragma once
// Commands from views to windows.
//
// A control's action becomes a command (id, notify code) for the window bound
// to its nearest window view: sent at once, or posted and delivered in posting
// order on a later pass of the main event loop. A posted command holds the
// anchor of the window's view, not the window: the window is found again from
// the view at delivery, and a command whose window has gone is dropped.
// Delivery calls OnCommand and then UpdateControls when the window is still
// alive and visible; a negative id only refreshes. While a modal run is up,
// posted commands for windows other than the modal one wait until it ends.
//
// Sending runs on the main thread. Posting may be called from any thread: off
// the main thread a post is handed to the main queue and made there.

#include <cstdint>

#include "ui/framework/LNativeTypes.h"

class LWindow;

// Command keys: a view remembers the command id it sends for one of its events
// under a key (the address of a private one-byte static of the control).
void LViewSetCommandId(LNativeView* view, std::int32_t id, const void* key);
// The id under the key; -1 when none.
std::int32_t LViewGetCommandId(LNativeView* view, const void* key);

// Synchronous delivery with the sender checks: false for a null or dead
// window, a sender in no window, and a negative id (which only refreshes a
// visible window).
bool LViewSendCommand(LNativeView* sender, std::int32_t id, std::int32_t detail, LWindow* window);
bool LViewSendCommandWithKey(LNativeView* sender, const void* key, LWindow* window);
// Synchronous delivery without them: nothing for a null or dead window.
void LViewSendCommandUnchecked(LNativeView* sender, std::int32_t id, std::int32_t detail, LWindow* window);
// Guarded post: false for a null or dead window or a negative id.
bool LViewPostCommand(LNativeView* sender, std::int32_t id, LWindow* window);
// Unguarded post of (id, detail) for the window's view.
void LViewPostCommandToWindow(std::int32_t id, std::int32_t detail, LWindow* window);
// Post for a view that has no window of its own (a paint control's host view):
// the host delivers it.
void LViewPostCommandToView(std::int32_t id, std::int32_t detail, LNativeView* view);
// Bubbling post: up the view tree to the first window view, which receives the
// command as a post; id 0 posts nothing.
void LViewBubbleCommand(LNativeView* view, std::int32_t id, std::int32_t notifyCode);
// The action of a control: bubbles the control's tag with notify code 0.
void LViewPostAction(LNativeView* control);

// The view that receives commands for a view: its route (the owner's view),
// else the nearest ancestor that is a window view or routes commands.
LNativeView* LViewFindCommandRoute(LNativeView* view);
void LWindowSendCommandToParent(LWindow* window, std::int32_t id);
void LWindowPostCommandToParent(LWindow* window, std::int32_t id);
// From then on the window's parent commands go to the owner (null: none).
void LWindowSetOwner(LWindow* window, LWindow* owner);
// The owner recorded by LWindowSetOwner while it is alive, else null.
LWindow* LWindowGetOwner(LWindow* window);

// The control with the id among the container's direct subviews, or among the
// parts of a composite control (a stepper field, a radio group) found there.
LNativeView* LFindControlView(LNativeView* container, std::int32_t id);
bool LWindowIsVisible(LWindow* window);
// The window bound to the content view of the top-level window holding the
// window's view.
LWindow* LWindowGetTopLevel(LWindow* window);
// Posted commands still waiting for delivery (held by a modal run or not yet
// reached); for tests and diagnostics.
int LPendingPostedCommands();
