/*
 * Keeps the installed timer service in an atomic pointer, where null stands for the default manual
 * service, built on first use, so the answer of LSetEventLoopTimer can be passed back to restore
 * what was there.
 */
#include "foundation/threads/LEventLoopTimer.h"

#include <atomic>

#include "foundation/threads/LManualEventLoopTimer.h"

namespace {

LEventLoopTimer& DefaultService() {
    static LManualEventLoopTimer service;
    return service;
}

std::atomic<LEventLoopTimer*> theService{nullptr};

}  // namespace

LEventLoopTimer* LSetEventLoopTimer(LEventLoopTimer* service) { return theService.exchange(service); }

LEventLoopTimer& LGetEventLoopTimer() {
    LEventLoopTimer* service = theService.load();
    return service ? *service : DefaultService();
}
