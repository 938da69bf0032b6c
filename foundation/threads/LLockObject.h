#pragma once
// LLockObject: a recursive mutex guarding state shared between threads.
// LLockHolder locks one for the lifetime of a scope.

#include <pthread.h>

class LLockObject {
public:
    LLockObject();
    ~LLockObject();
    LLockObject(const LLockObject&) = delete;
    LLockObject& operator=(const LLockObject&) = delete;

    void Lock();
    void Unlock();

private:
    pthread_mutex_t mutex_;
};

class LLockHolder {
public:
    explicit LLockHolder(LLockObject& lock) : lock_(lock) { lock_.Lock(); }
    ~LLockHolder() { lock_.Unlock(); }
    LLockHolder(const LLockHolder&) = delete;
    LLockHolder& operator=(const LLockHolder&) = delete;

private:
    LLockObject& lock_;
};
