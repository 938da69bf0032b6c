#include "foundation/interaction/LProgressTask.h"

#include <atomic>

#include "foundation/interaction/LHeadlessProgress.h"

namespace {

std::atomic<LProgressTaskRunner*> g_runner{nullptr};

}  // namespace

LProgressTaskRunner* LSetProgressTaskRunner(LProgressTaskRunner* runner) { return g_runner.exchange(runner); }

int LRunProgressTask(void* ownerView, const char* title, int width, const LProgressWork& work) {
    if (!work) return 2;
    if (LProgressTaskRunner* runner = g_runner.load()) return runner->RunProgressTask(ownerView, title, width, work);
    LHeadlessProgress progress;
    return work(progress);
}
