/*
 * Maps memory straight from the kernel in whole multiples of kLHugePageSize, at addresses aligned
 * to it. Since mmap promises no more than ordinary page alignment, an area is mapped one huge page
 * too large and trimmed. Unmapping repeats the rounding, so it needs the size first asked for.
 */
#include "foundation/memory/LHugePages.h"

#include <cstdint>
#include <sys/mman.h>

namespace {

std::size_t WholePages(std::size_t size) { return (size + kLHugePageSize - 1) / kLHugePageSize * kLHugePageSize; }

}  // namespace

void* LMapHugePageArea(std::size_t size) { return LMapAlignedArea(size, true); }

void* LMapAlignedArea(std::size_t size, bool hugePages) {
    // The bound keeps the rounding and the extra huge page from wrapping around.
    if (size == 0 || size > SIZE_MAX - 2 * kLHugePageSize) return nullptr;
    size = WholePages(size);
    // A huge page more than needed, then the unaligned head and tail go back.
    const std::size_t mapped = size + kLHugePageSize;
    void* area = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(area);
    // A 2 MiB request mapped as 4 MiB at 5 MiB is aligned to 6 MiB, and 1 MiB goes back at each
    // end.
    const std::uintptr_t aligned = (start + kLHugePageSize - 1) / kLHugePageSize * kLHugePageSize;
    if (aligned > start) munmap(area, aligned - start);
    const std::uintptr_t end = start + mapped;
    if (end > aligned + size) munmap(reinterpret_cast<void*>(aligned + size), end - aligned - size);
    madvise(reinterpret_cast<void*>(aligned), size, hugePages ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

void LUnmapHugePageArea(void* area, std::size_t size) {
    if (area != nullptr && size != 0) munmap(area, WholePages(size));
}
