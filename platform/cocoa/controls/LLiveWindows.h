#pragma once
// The live-window list: windows that accept numbered events (id, two 64-bit
// data words) from other windows and from worker threads, each with the
// message handler it registered.
//
// The list is changed and read on the main thread only. An event sent from
// another thread carries the anchor of the target view; the main thread finds
// the record of that view's window, and drops the event when the view, the
// window or its record has gone. Every record carries a generation number, so
// an event queued for one record never reaches a later window whose record
// happens to take the same memory.

#include <atomic>
#include <cstdint>

#include "platform/qt/LViewAnchor.h"
#include "ui/framework/LNativeTypes.h"

class LWindow;
class LInterWinMessageHandler;

struct LIOSEventHandlerRecord {
    LIOSEventHandlerRecord* next = nullptr;
    LWindow* window = nullptr;
    LInterWinMessageHandler* handler = nullptr;  // may be null: events dropped, commands still work
    // Unique for the life of the process. Records are kept for reuse, never
    // freed, so another thread may read it while it holds a record pointer.
    std::atomic<std::uint64_t> generation{0};
};

// Event id -1 means a command: data 1 is the command id, data 2 the detail.
inline constexpr std::uint32_t kLEventCommand = 0xFFFFFFFFu;

// The record of the window (created at the head when it has none); null for a
// null window.
LIOSEventHandlerRecord* LLiveWindowAdd(LWindow* window);
// Unlinks and frees the window's record.
void LLiveWindowRemove(LWindow* window);
// Clears the record's handler, then removes it; always true.
bool LRemoveLiveWindowRecord(LWindow* window);
// Registers once: adds the window with the handler and sets *registered.
void LRegisterLiveWindow(LWindow* window, LInterWinMessageHandler* handler, bool* registered);
LIOSEventHandlerRecord* LLiveWindowFind(LWindow* window);
LIOSEventHandlerRecord* LLiveWindowFindByView(LNativeView* view);
bool LLiveWindowContains(const LIOSEventHandlerRecord* record, std::uint64_t generation);
std::size_t LLiveWindowCount();

// Sends an event to the view's window. A command (-1) is delivered at once to
// the window bound to the view. Any other id goes to the window's record: on
// the main thread at once, from another thread through the main queue, the
// caller waiting until it was handled. False when no window or record matched.
bool LViewSendEvent(LNativeView* view, std::uint32_t eventId, std::int64_t data1, std::int64_t data2);
bool LViewSendEvent(const LViewAnchorRef& anchor, std::uint32_t eventId, std::int64_t data1,
                    std::int64_t data2);

// Delivers on the main thread at once unless forced to go through the queue;
// a queued event, also one posted from another thread, reaches the record
// only while that very record (same generation as at posting) is still
// listed.
void PostEventToWindow(LIOSEventHandlerRecord* record, std::uint32_t eventId, std::int64_t data1,
                       std::int64_t data2, bool wait, bool forceAsynchronous);
// Calls the handler when the record's window is alive, the id is not -1 and
// the record has a handler.
void DeliverEventToWindow(LIOSEventHandlerRecord* record, std::uint32_t eventId, std::int64_t data1,
                          std::int64_t data2);
// The delayed path: after one millisecond the window is looked up again by
// the view it had when the event was sent.
void PostEventToWindowDelayed(LIOSEventHandlerRecord* record, std::uint32_t eventId, std::int64_t data1,
                              std::int64_t data2);
