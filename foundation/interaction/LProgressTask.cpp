#include "foundation/interaction/LProgressTask.h"

#include <atomic>

#include "foundation/threads/LWaitHandler.h"

namespace {

std::atomic<LProgressTaskRunner*> g_runner{nullptr};
// The waitable of the worker scope open on this thread, if any.
thread_local LWaitable* t_workerProgress = nullptr;

}  // namespace

LProgressTaskRunner* LSetProgressTaskRunner(LProgressTaskRunner* runner) { return g_runner.exchange(runner); }

LTaskResult LRunProgressTask(void* ownerView, const char* title, int width, const LProgressWork& work) {
    if (!work) return LTaskResult::Failed;
    if (t_workerProgress != nullptr) return work(*t_workerProgress);
    if (LProgressTaskRunner* runner = g_runner.load()) return runner->RunProgressTask(ownerView, title, width, work);
    // Nobody sees or cancels it: the cancel check of every entry is free,
    // and no status text is kept.
    LWaitHandler progress;
    return work(progress);
}

LProgressTaskWorkerScope::LProgressTaskWorkerScope(LWaitable& progress) : previous_(t_workerProgress) {
    t_workerProgress = &progress;
}

LProgressTaskWorkerScope::~LProgressTaskWorkerScope() { t_workerProgress = previous_; }
