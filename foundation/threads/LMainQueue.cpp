#include "foundation/threads/LMainQueue.h"

#include <atomic>
#include <thread>

#include "foundation/threads/LManualMainQueue.h"

namespace {

// Static initialisers run on the thread that starts the program.
const std::thread::id theMainThread = std::this_thread::get_id();

LMainQueue& DefaultQueue() {
    static LManualMainQueue* queue = new LManualMainQueue;  // lives to the end
    return *queue;
}

std::atomic<LMainQueue*> theQueue{nullptr};

}  // namespace

LMainQueue* LSetMainQueue(LMainQueue* queue) { return theQueue.exchange(queue); }

LMainQueue& LGetMainQueue() {
    LMainQueue* queue = theQueue.load();
    return queue ? *queue : DefaultQueue();
}

bool LIsMainThread() { return std::this_thread::get_id() == theMainThread; }
