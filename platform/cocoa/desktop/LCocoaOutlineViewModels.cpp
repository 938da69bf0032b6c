#include "platform/cocoa/desktop/LCocoaOutlineViewModels.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "foundation/memory/LFixedSizePool.h"

namespace {

std::uint64_t NextNodeSerial() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

#if !defined(__SANITIZE_ADDRESS__)
// Never destroyed: nodes may outlive every other object at exit.
LFixedSizePool& NodePool() {
    static LFixedSizePool* pool = new LFixedSizePool(sizeof(LTreeNode), alignof(LTreeNode));
    return *pool;
}
#endif

}  // namespace

LTreeNode::LTreeNode() : serial(NextNodeSerial()) {}

void* LTreeNode::operator new(std::size_t size) {
#if !defined(__SANITIZE_ADDRESS__)
    if (size == sizeof(LTreeNode)) {
        if (void* slot = NodePool().Allocate()) return slot;
        throw std::bad_alloc();
    }
#endif
    return ::operator new(size);
}

void LTreeNode::operator delete(void* node, std::size_t size) noexcept {
#if !defined(__SANITIZE_ADDRESS__)
    if (size == sizeof(LTreeNode)) {
        NodePool().Free(node);
        return;
    }
#endif
    (void)size;
    ::operator delete(node);
}

int LTreeNode::IndexInParent() const {
    if (!parent) return -1;
    for (std::size_t i = 0; i < parent->children.size(); ++i) {
        if (parent->children[i].get() == this) return static_cast<int>(i);
    }
    return -1;
}

LTreeNode* LTreeNode::InsertChild(std::unique_ptr<LTreeNode> child, int index) {
    child->parent = this;
    LTreeNode* added = child.get();
    if (index < 0 || index >= static_cast<int>(children.size())) {
        children.push_back(std::move(child));
    } else {
        children.insert(children.begin() + index, std::move(child));
    }
    return added;
}

std::unique_ptr<LTreeNode> LTreeNode::Detach() {
    const int index = IndexInParent();
    if (index < 0) return nullptr;
    std::unique_ptr<LTreeNode> self = std::move(parent->children[static_cast<std::size_t>(index)]);
    parent->children.erase(parent->children.begin() + index);
    parent = nullptr;
    return self;
}

std::vector<int> LTreeNode::IndexPath() const {
    std::vector<int> path;
    for (const LTreeNode* node = this; node->parent; node = node->parent) path.push_back(node->IndexInParent());
    std::reverse(path.begin(), path.end());
    return path;
}

int LSortDescriptor::Compare(const LCocoaOutlineViewRowModel* a, const LCocoaOutlineViewRowModel* b) const {
    if (!comparator) return 0;
    const int order = comparator(a ? a->ValueForKey(key) : nullptr, b ? b->ValueForKey(key) : nullptr);
    return ascending ? order : -order;
}

void LNumericSortKey(const QString& text, std::string& key) {
    // Each step of LCompareTextsNumeric in as few bytes as keep its order: a
    // text unit (case-folded) in the UTF-8 form of its value (one byte for
    // ASCII; the forms sort as the values do and none is the start of
    // another); a run of digits as the byte '0' (where the run's first digit
    // stands against other units, none of which folds to '0'), its
    // significant length in two bytes, then one byte per digit. Up to a
    // difference both keys have read the same steps, so a run's digits only
    // ever meet digits.
    const QChar* p = text.constData();
    const qsizetype n = text.size();
    key.resize(static_cast<std::size_t>(n) * 4);  // the most a unit takes: a run of one digit
    char* out = key.data();
    auto isDigit = [](QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; };
    for (qsizetype i = 0; i < n;) {
        const char16_t ascii = p[i].unicode();
        if (ascii < 0x80 && !isDigit(p[i])) {
            // Folding ASCII only lowers A to Z: no call for most names.
            *out++ = static_cast<char>(ascii >= 'A' && ascii <= 'Z' ? ascii + ('a' - 'A') : ascii);
            ++i;
            continue;
        }
        if (!isDigit(p[i])) {
            const char16_t unit = p[i].toCaseFolded().unicode();
            if (unit < 0x80) {
                *out++ = static_cast<char>(unit);
            } else if (unit < 0x800) {
                *out++ = static_cast<char>(0xC0 | (unit >> 6));
                *out++ = static_cast<char>(0x80 | (unit & 0x3F));
            } else {
                *out++ = static_cast<char>(0xE0 | (unit >> 12));
                *out++ = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
                *out++ = static_cast<char>(0x80 | (unit & 0x3F));
            }
            ++i;
            continue;
        }
        qsizetype start = i;
        while (start < n && p[start].unicode() == '0') ++start;
        qsizetype end = start;
        while (end < n && isDigit(p[end])) ++end;
        const auto length = static_cast<std::uint32_t>(std::min<qsizetype>(end - start, 0xFFFF));
        *out++ = '0';
        *out++ = static_cast<char>(length >> 8);
        *out++ = static_cast<char>(length);
        for (qsizetype k = start; k < end; ++k) *out++ = static_cast<char>(p[k].unicode());
        i = end;
    }
    key.resize(static_cast<std::size_t>(out - key.data()));
}

int LCompareTextsNumeric(const QString& a, const QString& b) {
    const QChar* pa = a.constData();
    const QChar* pb = b.constData();
    const qsizetype na = a.size();
    const qsizetype nb = b.size();
    qsizetype i = 0, j = 0;
    auto isDigit = [](QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; };
    while (i < na && j < nb) {
        if (isDigit(pa[i]) && isDigit(pb[j])) {
            // Compare the runs by value: skip leading zeros, then the longer
            // run is larger, then digit by digit.
            qsizetype si = i, sj = j;
            while (si < na && pa[si].unicode() == '0') ++si;
            while (sj < nb && pb[sj].unicode() == '0') ++sj;
            qsizetype ei = si, ej = sj;
            while (ei < na && isDigit(pa[ei])) ++ei;
            while (ej < nb && isDigit(pb[ej])) ++ej;
            if (ei - si != ej - sj) return ei - si < ej - sj ? -1 : 1;
            for (qsizetype k = 0; k < ei - si; ++k) {
                if (pa[si + k] != pb[sj + k]) return pa[si + k] < pb[sj + k] ? -1 : 1;
            }
            i = ei;
            j = ej;
            continue;
        }
        const char16_t ca = pa[i].toCaseFolded().unicode();
        const char16_t cb = pb[j].toCaseFolded().unicode();
        if (ca != cb) return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < na) return 1;
    if (j < nb) return -1;
    return 0;
}
