/*
 * Counts open brackets under one mutex and calls the inhibitor when the count leaves 0 and when it
 * returns there. The inhibitor runs with the mutex held, so it must not call these functions
 * itself.
 */
#include "foundation/power/LSleepPrevention.h"

#include <mutex>

namespace {

std::mutex theMutex;
LSleepInhibitor* theInhibitor = nullptr;
// Stays null after a failed Inhibit, and outlives a switch of theInhibitor so that Release reaches
// the right object.
LSleepInhibitor* theActiveInhibitor = nullptr;  // the one asked to inhibit
std::uint64_t theCount = 0;

}  // namespace

LSleepInhibitor* LSetSleepInhibitor(LSleepInhibitor* inhibitor) {
    std::lock_guard<std::mutex> hold(theMutex);
    LSleepInhibitor* previous = theInhibitor;
    theInhibitor = inhibitor;
    return previous;
}

void PreventSleepBegin(const void*) {
    std::lock_guard<std::mutex> hold(theMutex);
    if (theCount++ == 0 && theInhibitor && theInhibitor->Inhibit()) theActiveInhibitor = theInhibitor;
}

void PreventSleepEnd() {
    std::lock_guard<std::mutex> hold(theMutex);
    // An unmatched end would otherwise wrap the count.
    if (theCount == 0) return;
    if (--theCount == 0 && theActiveInhibitor) {
        theActiveInhibitor->Release();
        theActiveInhibitor = nullptr;
    }
}

std::uint64_t PreventSleepCount() {
    std::lock_guard<std::mutex> hold(theMutex);
    return theCount;
}
