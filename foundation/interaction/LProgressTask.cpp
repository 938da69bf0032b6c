#include "foundation/interaction/LProgressTask.h"

#include <atomic>

#include "foundation/threads/LHeadlessProgress.h"

namespace {

std::atomic<LProgressTaskRunner*> g_runner{nullptr};

}  // namespace

LProgressTaskRunner* LSetProgressTaskRunner(LProgressTaskRunner* runner) { return g_runner.exchange(runner); }

LTaskResult LRunProgressTask(void* ownerView, const char* title, int width, const LProgressWork& work) {
    if (!work) return LTaskResult::Failed;
    if (LProgressTaskRunner* runner = g_runner.load()) return runner->RunProgressTask(ownerView, title, width, work);
    LHeadlessProgress progress;
    return work(progress);
}
