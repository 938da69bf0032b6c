#include "foundation/interaction/LProgressTask.h"

#include <atomic>

#include "foundation/threads/LWaitHandler.h"

namespace {

std::atomic<LProgressTaskRunner*> g_runner{nullptr};

}  // namespace

LProgressTaskRunner* LSetProgressTaskRunner(LProgressTaskRunner* runner) { return g_runner.exchange(runner); }

LTaskResult LRunProgressTask(void* ownerView, const char* title, int width, const LProgressWork& work) {
    if (!work) return LTaskResult::Failed;
    if (LProgressTaskRunner* runner = g_runner.load()) return runner->RunProgressTask(ownerView, title, width, work);
    // Nobody sees or cancels it: the cancel check of every entry is free,
    // and no status text is kept.
    LWaitHandler progress;
    return work(progress);
}
