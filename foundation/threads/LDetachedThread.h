#pragma once
// LDetachedThread: a thread object that belongs to a list and deletes itself
// when its Run ends.
//
// Start puts the object at the head of its owner list; when Run returns the
// thread takes itself off the list and deletes itself. StopAll ends every
// thread still in a list: it takes each one off, writes its stop signal,
// joins it and deletes it. Whichever of the two takes the object off the list
// owns it, so an object is deleted exactly once. Objects are made with new.

#include "foundation/threads/LThreadOwner.h"

class LDetachedThread;

struct LDetachedThreadList {
    LDetachedThread* head = nullptr;
    LLockObject lock;
};

class LDetachedThread : public LThreadOwner {
public:
    // Adds the thread to the list and starts it. Answers 0 once it runs, 1 when
    // stop was written before it started (it still runs and ends by itself),
    // or the error number of a failed thread creation (the object is then off
    // the list and still the caller's).
    int Start(LDetachedThreadList* ownerList, int priority);

    // Writes the stop signal of every thread in the list.
    static void SignalAll(LDetachedThreadList* list);
    // Stops, joins and deletes every thread in the list.
    static void StopAll(LDetachedThreadList* list);

    LDetachedThread* next = nullptr;
    LDetachedThreadList* ownerList = nullptr;

protected:
    void ThreadEnded() override;

private:
    static bool Unlink(LDetachedThreadList* list, LDetachedThread* thread);
};
