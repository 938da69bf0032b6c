/*
 * Keeps a table from timer owners to the life records of their windows and looks a firing timer up
 * in it; an owner not in the table counts as its own window if it is one.
 */
#include "platform/cocoa/controls/LWindowTimers.h"

#include <map>

#include "foundation/threads/LTimerOwner.h"
#include "ui/framework/LWindow.h"

namespace {

std::map<const LTimerOwner*, LWindowLifeRef>& Owners() {
    static std::map<const LTimerOwner*, LWindowLifeRef> owners;
    return owners;
}

}  // namespace

void LSetTimerOwnerWindow(const LTimerOwner* owner, LWindow* window) {
    if (!owner) return;
    if (window) {
        Owners()[owner] = window->Life();
    } else {
        Owners().erase(owner);
    }
}

LWindow* LWindowForTimer(LEventLoopTimerCallback callback, void* userData) {
    if (callback != &LTimerOwner::TimerCallback || !userData) return nullptr;
    auto* owner = static_cast<LTimerOwner*>(userData);
    auto it = Owners().find(owner);
    // A listed owner whose window has died answers null.
    if (it != Owners().end()) return it->second->window;
    return dynamic_cast<LWindow*>(owner);
}
