#include "foundation/memory/LSlab.h"

#include "foundation/memory/LHugePages.h"

LSlab::LSlab(std::size_t size) : size_(size) {
#if defined(__SANITIZE_ADDRESS__)
    // Sanitizer builds give every container heap room of its own, so that
    // one running past its end into the next is found.
    size = 0;
    size_ = 0;
#endif
    if (size == 0) return;
    // Less than a huge page comes from the heap: a huge page faulted in for a
    // small archive would be mostly waste.
    hugePages_ = size >= kLHugePageSize;
    block_ = static_cast<char*>(hugePages_ ? LMapHugePageArea(size) : ::operator new(size, std::nothrow));
    if (block_ == nullptr) size_ = 0;
}

LSlab::~LSlab() {
    if (block_ == nullptr) return;
    if (hugePages_) {
        LUnmapHugePageArea(block_, size_);
    } else {
        ::operator delete(block_);
    }
}

void* LSlab::Take(std::size_t size, std::size_t alignment) {
    const std::size_t start = (used_ + alignment - 1) / alignment * alignment;
    if (block_ == nullptr || start > size_ || size > size_ - start) return nullptr;
    used_ = start + size;
    return block_ + start;
}

bool LSlab::Holds(const void* pointer) const {
    const char* at = static_cast<const char*>(pointer);
    return block_ != nullptr && at >= block_ && at < block_ + size_;
}
