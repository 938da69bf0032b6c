/*
 * Keeps a mutex-guarded linked list of notices and joins their texts into two strings. Registering
 * puts a node at the head, so joining from the head gives the newest first; the list owns the
 * nodes but not the texts.
 */
#include "foundation/components/LComponentNotices.h"

#include <mutex>

namespace {

constexpr const char* kSeparator = "\r\n\r\n===================\r\n\r\n";

struct NoticeList {
    std::mutex mutex;
    LComponentNotice* head = nullptr;
    ~NoticeList() {
        while (LComponentNotice* notice = head) {
            // The head moves on before the delete, since next lives inside the node being freed.
            head = notice->next;
            delete notice;
        }
    }
};

// Made on first use, so registrations from other static initialisers find it.
NoticeList& Notices() {
    static NoticeList list;
    return list;
}

void AppendNotice(LString& out, const char* text) {
    if (!text || !*text) return;
    // Text that the caller already had in out also gets a separator after it.
    if (!out.IsEmpty()) out.Append(kSeparator);
    out.Append(text);
}

}  // namespace

LComponentNotice* LRegisterComponentNotice(const char* first, const char* second) {
    NoticeList& list = Notices();
    std::lock_guard<std::mutex> guard(list.mutex);
    auto* notice = new LComponentNotice{list.head, first, second};
    list.head = notice;
    return notice;
}

void LJoinComponentNotices(LString& a, LString& b) {
    NoticeList& list = Notices();
    std::lock_guard<std::mutex> guard(list.mutex);
    for (const LComponentNotice* notice = list.head; notice; notice = notice->next) {
        AppendNotice(a, notice->first);
        AppendNotice(b, notice->second);
    }
}
