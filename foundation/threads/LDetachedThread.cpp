/*
 * Runs a heap-made thread object from its entry in a list to its deletion. The list's lock decides
 * who deletes it: the ending thread in ThreadEnded or StopAll, whichever unlinks it first. Start
 * holds lock_ until it is done with the members, which keeps ThreadEnded from deleting them under
 * it.
 */
#include "foundation/threads/LDetachedThread.h"

#include <unistd.h>

#include "foundation/threads/LPollWait.h"

int LDetachedThread::Start(LDetachedThreadList* list, int priority) {
    ownerList = list;
    {
        // On the list before the thread exists: a short Run could otherwise reach ThreadEnded,
        // find nothing to unlink and leave the object undeleted.
        LLockHolder hold(list->lock);
        next = list->head;
        list->head = this;
    }
    stop.Reset();
    finished.Reset();
    started.Reset();
    int result = 0;
    {
        LLockHolder hold(lock_);
        running_ = true;
        priority_ = priority;
        result = pthread_create(&thread_, nullptr, [](void* self) -> void* {
            LDetachedThread* thread = static_cast<LDetachedThread*>(self);
            thread->threadId_ = static_cast<int>(gettid());
            thread->started.Signal();
            thread->Run();
            thread->ThreadEnded();
            return nullptr;
        }, this);
        if (result != 0) {
            running_ = false;
        } else {
            hasThread_ = true;
            if (LWaitForStopFdOrSignal(stop.ReadFd(), started, -1) == 1) result = 1;
        }
    }
    if (result > 1 || result < 0) {
        LLockHolder hold(list->lock);
        Unlink(list, this);
        return result;
    }
    // Nothing of this object may be touched from here on: a thread that has
    // already ended has deleted it.
    return result;
}

bool LDetachedThread::Unlink(LDetachedThreadList* list, LDetachedThread* thread) {
    // link addresses the pointer that leads to the current entry, so the head needs no special
    // case. The caller holds the list's lock.
    for (LDetachedThread** link = &list->head; *link; link = &(*link)->next) {
        if (*link == thread) {
            *link = thread->next;
            thread->next = nullptr;
            return true;
        }
    }
    return false;
}

void LDetachedThread::ThreadEnded() {
    {
        LLockHolder hold(lock_);
        running_ = false;
        threadId_ = -1;
    }
    LDetachedThreadList* list = ownerList;
    list->lock.Lock();
    if (!Unlink(list, this)) {
        // StopAll took it off the list: it joins and deletes this object.
        list->lock.Unlock();
        finished.Signal();
        return;
    }
    {
        LLockHolder hold(lock_);
        // Nobody will join this thread any more, so it detaches itself to have its resources
        // released when it exits.
        pthread_detach(pthread_self());
        hasThread_ = false;
    }
    list->lock.Unlock();
    finished.Signal();
    delete this;
}

void LDetachedThread::SignalAll(LDetachedThreadList* list) {
    LLockHolder hold(list->lock);
    for (LDetachedThread* thread = list->head; thread; thread = thread->next) thread->stop.Signal();
}

void LDetachedThread::StopAll(LDetachedThreadList* list) {
    // All are told to stop first, so they wind down side by side while the loop waits for one
    // after another.
    SignalAll(list);
    for (;;) {
        LDetachedThread* thread = nullptr;
        {
            LLockHolder hold(list->lock);
            thread = list->head;
            if (!thread) return;
            list->head = thread->next;
            thread->next = nullptr;
        }
        // Waits without the list's lock, since the ending thread needs it in ThreadEnded.
        thread->SignalStopAndWait();
        delete thread;
    }
}
