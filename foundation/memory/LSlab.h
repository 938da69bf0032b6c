#pragma once
// One block of memory for many containers that are filled once, together,
// and freed together (the folder records of an open archive).
//
// Each container given its own heap block faults its fresh pages in one by
// one; the slab is one block, of huge pages when it is big, sized for all of
// them before they are filled. Its containers carve their room from it in
// turn and never give it back; the block goes when the last container
// holding it goes. Sanitizer builds have no block: every container's room
// comes from the heap, where an overrun is found.

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>

class LSlab {
public:
    // A block of at least `size` bytes; when the system gives none, every
    // request goes to the heap instead.
    explicit LSlab(std::size_t size);
    ~LSlab();
    LSlab(const LSlab&) = delete;
    LSlab& operator=(const LSlab&) = delete;

    // The next `size` bytes at that alignment, or null when the block has
    // no more room. One thread at a time.
    void* Take(std::size_t size, std::size_t alignment);
    bool Holds(const void* pointer) const;

    // Room that Take needs for `count` objects of T, alignment included.
    template <class T>
    static constexpr std::size_t RoomFor(std::size_t count) {
        return count * sizeof(T) + alignof(T);
    }

private:
    char* block_ = nullptr;
    std::size_t size_ = 0;
    std::size_t used_ = 0;
    bool hugePages_ = false;
};

// The allocator of a container whose room comes from a slab. One made
// without a slab (and every copy of a container made by copying) uses the
// heap; requests the slab has no room for go to the heap as well.
template <class T>
class LSlabAllocator {
public:
    using value_type = T;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;

    LSlabAllocator() = default;
    explicit LSlabAllocator(std::shared_ptr<LSlab> slab) : slab_(std::move(slab)) {}
    template <class U>
    LSlabAllocator(const LSlabAllocator<U>& other) : slab_(other.slab_) {}

    T* allocate(std::size_t count) {
        if (slab_ != nullptr) {
            if (void* taken = slab_->Take(count * sizeof(T), alignof(T))) return static_cast<T*>(taken);
        }
        return static_cast<T*>(::operator new(count * sizeof(T)));
    }
    void deallocate(T* pointer, std::size_t) {
        if (slab_ != nullptr && slab_->Holds(pointer)) return;
        ::operator delete(pointer);
    }
    // A copy of a container does not keep the slab alive.
    LSlabAllocator select_on_container_copy_construction() const { return LSlabAllocator(); }

    template <class U>
    bool operator==(const LSlabAllocator<U>& other) const {
        return slab_ == other.slab_;
    }

private:
    template <class U>
    friend class LSlabAllocator;
    std::shared_ptr<LSlab> slab_;
};
