#pragma once
// LDrawRegistry: the table of live drawn elements that turns an element into
// a numeric handle (its entry index), so that elements can name one another
// without holding pointers to elements that may be deleted first.
//
// Entry 0 and every free entry hold the null element; entry 0 is never handed
// out. Indexes are handed out from `next`; once `next` reaches the capacity,
// free entries are searched for (from `searchStart` up to `high`, then from 1
// up to `searchStart`) and when none is free the table doubles. The table
// never shrinks, and `high` and `next` are never lowered on release, so a
// stale handle names the null element until its entry is reused.
//
// One registry serves the process (Live()); tests make their own.

#include <cstdint>

class LDrawElement;

class LDrawRegistry {
public:
    explicit LDrawRegistry(std::uint64_t initialCapacity = 1024);
    ~LDrawRegistry();
    LDrawRegistry(const LDrawRegistry&) = delete;
    LDrawRegistry& operator=(const LDrawRegistry&) = delete;

    // The process's registry, made on first use.
    static LDrawRegistry& Live();

    // Stores the element and answers its index (also written to its handle).
    std::uint64_t Register(LDrawElement* element);
    // Frees the entry when it still holds this element.
    void Release(LDrawElement* element);
    // The element of an index: the null element above `high` or in a free entry.
    LDrawElement* Lookup(std::uint64_t handle) const;

    std::uint64_t Next() const { return next_; }
    std::uint64_t High() const { return high_; }
    std::uint64_t Capacity() const { return capacity_; }
    std::uint64_t SearchStart() const { return searchStart_; }

private:
    std::uint64_t FindFree() const;

    LDrawElement** table_ = nullptr;
    std::uint64_t next_ = 1;
    std::uint64_t high_ = 1;
    std::uint64_t searchStart_ = 1;
    std::uint64_t capacity_ = 0;
};
