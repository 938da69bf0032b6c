#pragma once
// Memory asked of the system in 2 MiB areas that the kernel is asked to back
// with huge pages.
//
// Touching a fresh page costs a fault, and on virtual machines a dear one:
// for a big buffer filled once (a listing's records, a sort's keys), the
// faults cost more than the work done in it. An area of huge pages faults
// once every 2 MiB instead of every 4 KiB.

#include <cstddef>
#include <new>

constexpr std::size_t kLHugePageSize = 2u << 20;

// An area of `size` bytes (rounded up to a whole number of huge pages) at an
// address that is a multiple of kLHugePageSize; null when there is no memory.
void* LMapHugePageArea(std::size_t size);
// The same area, backed with huge pages or (hugePages false) with small ones
// only, each faulted in when first touched: for an area of which little may
// ever be used.
void* LMapAlignedArea(std::size_t size, bool hugePages);
// Gives back an area that LMapHugePageArea or LMapAlignedArea answered for
// the same size.
void LUnmapHugePageArea(void* area, std::size_t size);

// An allocator for containers that grow big (a listing's buffers, a big
// archive's folder records): requests of at least a huge page are mapped as
// huge-page areas, smaller ones come from the heap. Sanitizer builds take
// everything from the heap, so that a container running past its end is
// found.
template <class T>
class LHugePageAllocator {
#if defined(__SANITIZE_ADDRESS__)
    static constexpr bool kSanitized = true;
#else
    static constexpr bool kSanitized = false;
#endif

public:
    using value_type = T;

    LHugePageAllocator() = default;
    template <class U>
    LHugePageAllocator(const LHugePageAllocator<U>&) {}

    T* allocate(std::size_t count) {
        const std::size_t size = count * sizeof(T);
        if (size < kLHugePageSize || kSanitized) return static_cast<T*>(::operator new(size));
        void* area = LMapHugePageArea(size);
        if (area == nullptr) throw std::bad_alloc();
        return static_cast<T*>(area);
    }
    void deallocate(T* pointer, std::size_t count) {
        const std::size_t size = count * sizeof(T);
        if (size < kLHugePageSize || kSanitized) {
            ::operator delete(pointer);
        } else {
            LUnmapHugePageArea(pointer, size);
        }
    }

    template <class U>
    bool operator==(const LHugePageAllocator<U>&) const {
        return true;
    }
};
