/*
 * Keeps a linked list of the windows that take numbered events and brings those events to their
 * handlers on the main thread. A poster holds a record pointer and pairs it with the generation
 * the record had at posting; a queued event is delivered only when LLiveWindowContains still finds
 * that pair in the list. Senders that hold a view or an anchor are matched to a record on the main
 * thread instead. Removed records move to a spare store, out of reach of the lookups, and serve
 * later windows under a new generation. Apart from commands, which go through the view's window
 * binding, events end in DeliverEventToWindow.
 */
#include "platform/cocoa/controls/LLiveWindows.h"

#include <QTimer>
#include <memory>
#include <vector>

#include "foundation/threads/LMainQueue.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LWindowBinding.h"
#include "ui/framework/LInterWinMessageHandler.h"
#include "ui/framework/LWindow.h"

namespace {

// The list, newest first, and the records freed from it: freed records are
// used again for later windows, which is exactly the case the generation
// number guards against.
struct LiveWindowList {
    LIOSEventHandlerRecord* head = nullptr;
    std::vector<LIOSEventHandlerRecord*> spare;
    // Starts at 1 because 0 marks a record out of use: LLiveWindowRemove stores 0, so no number
    // given out here equals that of a retired record.
    std::uint64_t nextGeneration = 1;

    // Runs at process exit, as the list is a function-local static. head moves on before the
    // delete, since next lives inside the record being freed.
    ~LiveWindowList() {
        while (head) {
            LIOSEventHandlerRecord* record = head;
            head = record->next;
            delete record;
        }
        for (LIOSEventHandlerRecord* record : spare) delete record;
    }
};

// Built on the first call, so code that runs during static initialization also finds a constructed
// list.
LiveWindowList& List() {
    static LiveWindowList list;
    return list;
}

}  // namespace

// One event in transit: the record and its generation at sending time, and the
// anchor of the record's window's view.
struct LIOSEventHandlerPerformerData {
    LIOSEventHandlerRecord* pRecord = nullptr;
    std::uint64_t generation = 0;
    // Stays null for an event posted off the main thread, where the window is not read. Only the
    // delayed path looks at it.
    LViewAnchorRef hTargetHandle;
    std::uint32_t EventId = 0;
    std::int64_t Data1 = 0;
    std::int64_t Data2 = 0;

    // The delayed path finds the window again by its view.
    bool UpdateRecord() {
        LNativeView* view = hTargetHandle ? hTargetHandle->View() : nullptr;
        if (!view) return false;
        LIOSEventHandlerRecord* record = LLiveWindowFindByView(view);
        if (!record) return false;
        pRecord = record;
        // Takes the generation of the record found now, so the check in ProcessEvent passes for
        // whichever record holds the view at that moment, even if it is not the one the event was
        // posted to.
        generation = record->generation;
        return true;
    }
};

// Carries events to the main thread and drops those whose record has gone.
class LIOSEventHandlerPerformer {
public:
    static void ProcessEventInMainThread(std::shared_ptr<LIOSEventHandlerPerformerData> data, bool wait) {
        // Queueing the event and then blocking would make the main thread wait for a queue only it
        // can empty, so it runs the event directly. The queued blocks share ownership of the data
        // and keep it alive until they have run.
        if (wait && LIsMainThread()) {
            ProcessEvent(*data);
        } else if (wait) {
            LPostToMainQueueAndWait([data] { ProcessEvent(*data); });
        } else {
            LPostToMainQueue([data] { ProcessEvent(*data); });
        }
    }

    static void ProcessEvent(const LIOSEventHandlerPerformerData& data) {
        if (!LLiveWindowContains(data.pRecord, data.generation)) return;
        DeliverEventToWindow(data.pRecord, data.EventId, data.Data1, data.Data2);
    }

    static void ProcessEventDelayed(std::shared_ptr<LIOSEventHandlerPerformerData> data) {
        QTimer::singleShot(1, [data] {
            if (data->UpdateRecord()) ProcessEvent(*data);
        });
    }
};

LIOSEventHandlerRecord* LLiveWindowAdd(LWindow* window) {
    if (!window) return nullptr;
    // Adding a window twice gives back its record with handler and generation unchanged, so events
    // already queued for it still match.
    if (LIOSEventHandlerRecord* existing = LLiveWindowFind(window)) return existing;
    LiveWindowList& list = List();
    LIOSEventHandlerRecord* record;
    if (!list.spare.empty()) {
        record = list.spare.back();
        list.spare.pop_back();
    } else {
        record = new LIOSEventHandlerRecord;
    }
    record->next = list.head;
    record->window = window;
    record->handler = nullptr;
    // A new number on every use, also for a record taken from spare: events still queued for its
    // earlier window carry the older number.
    record->generation.store(list.nextGeneration++);
    list.head = record;
    return record;
}

void LLiveWindowRemove(LWindow* window) {
    if (!window) return;
    LiveWindowList& list = List();
    // link is the address of the pointer that leads to the record, either head or the previous
    // record's next, so unlinking the first record needs no case of its own.
    for (LIOSEventHandlerRecord** link = &list.head; *link; link = &(*link)->next) {
        LIOSEventHandlerRecord* record = *link;
        if (record->window != window) continue;
        *link = record->next;
        record->next = nullptr;
        record->window = nullptr;
        record->handler = nullptr;
        // A worker thread may still hold this pointer. If it posts now it reads 0, which matches
        // no listed record, and the main thread drops the event.
        record->generation.store(0);
        list.spare.push_back(record);
        return;
    }
}

bool LRemoveLiveWindowRecord(LWindow* window) {
    if (LIOSEventHandlerRecord* record = LLiveWindowFind(window)) {
        record->handler = nullptr;
        LLiveWindowRemove(window);
    }
    return true;
}

void LRegisterLiveWindow(LWindow* window, LInterWinMessageHandler* handler, bool* registered) {
    // A flag that is already set keeps the handler given first. Without a flag, a second call
    // replaces the handler in the existing record.
    if (!window || (registered && *registered)) return;
    if (LIOSEventHandlerRecord* record = LLiveWindowAdd(window)) record->handler = handler;
    if (registered) *registered = true;
}

LIOSEventHandlerRecord* LLiveWindowFind(LWindow* window) {
    if (!window) return nullptr;
    for (LIOSEventHandlerRecord* record = List().head; record; record = record->next) {
        if (record->window == window) return record;
    }
    return nullptr;
}

LIOSEventHandlerRecord* LLiveWindowFindByView(LNativeView* view) {
    if (!view) return nullptr;
    for (LIOSEventHandlerRecord* record = List().head; record; record = record->next) {
        if (record->window && record->window->view == view) return record;
    }
    return nullptr;
}

bool LLiveWindowContains(const LIOSEventHandlerRecord* record, std::uint64_t generation) {
    if (!record) return false;
    for (LIOSEventHandlerRecord* listed = List().head; listed; listed = listed->next) {
        // The passed pointer is only compared. If a record was removed at generation 5 and reused
        // at 6, its address matches again, but an event queued with 5 is refused.
        if (listed == record) return listed->generation == generation;
    }
    return false;
}

std::size_t LLiveWindowCount() {
    std::size_t count = 0;
    for (LIOSEventHandlerRecord* record = List().head; record; record = record->next) ++count;
    return count;
}

void DeliverEventToWindow(LIOSEventHandlerRecord* record, std::uint32_t eventId, std::int64_t data1,
                          std::int64_t data2) {
    if (!record || !record->window || !record->window->IsAlive()) return;
    // A command id ends here even with a handler present; SendEventOnMainThread takes commands out
    // before this point.
    if (eventId == kLEventCommand || !record->handler) return;
    record->handler->HandleMessage(eventId, data1, data2);
}

void PostEventToWindow(LIOSEventHandlerRecord* record, std::uint32_t eventId, std::int64_t data1,
                       std::int64_t data2, bool wait, bool forceAsynchronous) {
    if (!record) return;
    // Direct delivery makes no generation check. A record removed earlier is still dropped,
    // because its window is null.
    if (LIsMainThread() && !forceAsynchronous) {
        DeliverEventToWindow(record, eventId, data1, data2);
        return;
    }
    if (!LIsMainThread()) {
        // Off the main thread only the record's address and its generation
        // are read; the main thread delivers only while that very record is
        // still listed, so a window that took over the record's memory in
        // between never sees the event.
        auto data = std::make_shared<LIOSEventHandlerPerformerData>();
        data->pRecord = record;
        data->generation = record->generation.load();
        data->EventId = eventId;
        data->Data1 = data1;
        data->Data2 = data2;
        LIOSEventHandlerPerformer::ProcessEventInMainThread(data, wait);
        return;
    }
    auto data = std::make_shared<LIOSEventHandlerPerformerData>();
    data->pRecord = record;
    data->generation = record->generation;
    data->hTargetHandle = record->window ? LViewGetAnchor(record->window->view) : nullptr;
    data->EventId = eventId;
    data->Data1 = data1;
    data->Data2 = data2;
    LIOSEventHandlerPerformer::ProcessEventInMainThread(data, wait);
}

void PostEventToWindowDelayed(LIOSEventHandlerRecord* record, std::uint32_t eventId, std::int64_t data1,
                              std::int64_t data2) {
    if (!record) return;
    auto data = std::make_shared<LIOSEventHandlerPerformerData>();
    data->pRecord = record;
    data->generation = record->generation;
    // Taken while the record still names its window. UpdateRecord later replaces both the record
    // and the generation by what this anchor leads to.
    data->hTargetHandle = record->window ? LViewGetAnchor(record->window->view) : nullptr;
    data->EventId = eventId;
    data->Data1 = data1;
    data->Data2 = data2;
    LIOSEventHandlerPerformer::ProcessEventDelayed(data);
}

namespace {

// The main-thread half of LViewSendEvent.
bool SendEventOnMainThread(LNativeView* view, std::uint32_t eventId, std::int64_t data1, std::int64_t data2) {
    if (!view) return false;
    // A command needs no live-window record, so a window that never registered gets it too. Both
    // data words are cut to 32 bits.
    if (eventId == kLEventCommand) {
        LWindow* window = LGetWindowForView(view);
        if (!window) return false;
        LViewSendCommandUnchecked(view, static_cast<std::int32_t>(data1), static_cast<std::int32_t>(data2), window);
        return true;
    }
    LIOSEventHandlerRecord* record = LLiveWindowFindByView(view);
    if (!record) return false;
    DeliverEventToWindow(record, eventId, data1, data2);
    // True says that a record matched, also when the event was dropped for want of a handler or a
    // live window.
    return true;
}

}  // namespace

bool LViewSendEvent(LNativeView* view, std::uint32_t eventId, std::int64_t data1, std::int64_t data2) {
    if (LIsMainThread()) return SendEventOnMainThread(view, eventId, data1, data2);
    return LViewSendEvent(LViewGetAnchor(view), eventId, data1, data2);
}

bool LViewSendEvent(const LViewAnchorRef& anchor, std::uint32_t eventId, std::int64_t data1, std::int64_t data2) {
    if (!anchor) return false;
    if (LIsMainThread()) return SendEventOnMainThread(anchor->View(), eventId, data1, data2);
    // Off the main thread: only the anchor, the id and the data travel; the
    // main thread finds the window and its record, and the sender waits.
    bool answer = false;
    // answer is captured by reference, which works only because the call blocks until the block
    // has run.
    LPostToMainQueueAndWait([&answer, anchor, eventId, data1, data2] {
        answer = SendEventOnMainThread(anchor->View(), eventId, data1, data2);
    });
    return answer;
}
