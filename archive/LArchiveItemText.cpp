/*
 * Keeps a text in sixteen bytes, either directly or as the address of a reference-counted heap
 * block, with the last byte telling which. Both Set overloads work out how many bytes to keep and
 * hand them to Store, which picks the form; FormatList reaches it through Set. Longer texts pass
 * through a per-thread cache of one block, so a text repeated in a row gains a reference rather
 * than another copy.
 */
#include "archive/LArchiveItemText.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/text/LFormat.h"
#include "foundation/text/LUtf.h"

namespace {

using Block = LArchiveItemText::Block;

std::atomic_ref<std::uint32_t> References(Block* block) { return std::atomic_ref<std::uint32_t>(block->references); }

void Retain(Block* block) { References(block).fetch_add(1, std::memory_order_relaxed); }

void Unref(Block* block) {
    // fetch_sub answers the count from before, so 1 means this was the last reference. The acquire
    // and release order puts other threads' use of the block before the free.
    if (References(block).fetch_sub(1, std::memory_order_acq_rel) == 1) std::free(block);
}

Block* MakeBlock(const char* text, std::size_t length) {
    auto* block = static_cast<Block*>(std::malloc(offsetof(Block, text) + length + 1));
    if (block == nullptr) throw std::bad_alloc();
    block->references = 1;
    block->length = static_cast<std::uint32_t>(length);
    std::memcpy(block->text, text, length);
    block->text[length] = 0;
    return block;
}

// The last longer text stored by this thread: listings set the folder of
// one item after another, so the items of a folder share its block.
struct LastBlock {
    Block* block = nullptr;
    ~LastBlock() {
        if (block != nullptr) Unref(block);
    }
};
thread_local LastBlock lastBlock;

Block* SharedOrNewBlock(const char* text, std::size_t length) {
    Block* last = lastBlock.block;
    if (last != nullptr && last->length == length && std::memcmp(last->text, text, length) == 0) {
        Retain(last);
        return last;
    }
    Block* block = MakeBlock(text, length);
    // MakeBlock's one reference goes to the caller; this second one belongs to lastBlock and keeps
    // the block alive until another longer text replaces it or the thread ends.
    Retain(block);
    lastBlock.block = block;
    if (last != nullptr) Unref(last);
    return block;
}

}  // namespace

LArchiveItemText::Block* LArchiveItemText::SharedBlock() const {
    Block* block;
    std::memcpy(&block, inline_, sizeof block);
    return block;
}

LArchiveItemText::LArchiveItemText(const LArchiveItemText& other) {
    std::memcpy(inline_, other.inline_, sizeof inline_);
    if (IsShared()) Retain(SharedBlock());
}

LArchiveItemText& LArchiveItemText::operator=(const LArchiveItemText& other) {
    if (this == &other) return *this;
    if (other.IsShared()) Retain(other.SharedBlock());
    Release();
    std::memcpy(inline_, other.inline_, sizeof inline_);
    return *this;
}

void LArchiveItemText::Release() {
    if (IsShared()) Unref(SharedBlock());
    inline_[0] = 0;
    inline_[kTag] = 0;
}

void LArchiveItemText::Store(const char* text, std::size_t length) {
    // The text may lie inside this field's own block: keep it until stored.
    Block* old = IsShared() ? SharedBlock() : nullptr;
    if (length <= kInlineCapacity) {
        // The source may be inline_ itself, and memcpy must not overlap, hence the detour.
        // Fourteen bytes fill places 0 to 13, the terminator takes 14 and the length 15; a
        // fifteenth byte needs a block.
        char copy[kInlineCapacity + 1];
        if (length > 0) std::memcpy(copy, text, length);
        if (length > 0) std::memcpy(inline_, copy, length);
        inline_[length] = 0;
        inline_[kTag] = static_cast<char>(length);
    } else {
        Block* block = SharedOrNewBlock(text, length);
        std::memcpy(inline_, &block, sizeof block);
        inline_[kTag] = static_cast<char>(kSharedTag);
    }
    if (old != nullptr) Unref(old);
}

bool LArchiveItemText::Set(const char* source) {
    if (source == nullptr) source = "";
    // Counting stops at 4,096, which is enough to know that the text is too long.
    std::size_t length = strnlen(source, kMaxLength + 1);
    std::size_t keep = length <= kMaxLength ? length : Utf8CutLength(source, length, kMaxLength);
    Store(source, keep);
    return keep == length;
}

bool LArchiveItemText::Set(std::string_view source) {
    const char* zero = source.empty() ? nullptr : static_cast<const char*>(std::memchr(source.data(), 0, source.size()));
    std::size_t length = zero != nullptr ? static_cast<std::size_t>(zero - source.data()) : source.size();
    std::size_t keep = length <= kMaxLength ? length : Utf8CutLength(source.data(), length, kMaxLength);
    Store(source.data(), keep);
    // Compared with the whole view: "ab", a zero byte and "c" make 4 bytes of which 2 are kept, so
    // the answer is false.
    return keep == source.size();
}

bool LArchiveItemText::FormatList(const char* format, LFormatArgs args) {
    // The separate buffer lets the arguments refer to this field's own text, which stays unchanged
    // until Set.
    char buffer[kMaxLength + 1];
    bool fits = LFormatIntoBuffer(buffer, sizeof buffer, format, args);
    Set(buffer);
    return fits;
}
