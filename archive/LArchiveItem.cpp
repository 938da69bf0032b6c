#include "archive/LArchiveItem.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <new>
#include <strings.h>
#include <sys/stat.h>

#include "foundation/files/LFileBirthTime.h"
#include "foundation/memory/LFixedSizePool.h"
#include "foundation/memory/LHugePages.h"
#include "foundation/files/LPath.h"

// Listings hold items by the million: a field that makes the item bigger
// makes every big listing bigger by as many megabytes as it has bytes.
static_assert(sizeof(LArchiveItem) <= 104, "an archive item grew");

namespace {

// A sort key of an item: its kind (folders first) and the first bytes of its
// name folded as strcasecmp folds them, most significant first, so that
// comparing the numbers compares kind and names as LArchiveItemPrecedes
// does; `at` is the item's place in the collected order.
constexpr std::size_t kKeyNameBytes = 15;
struct SortKey {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    std::uint32_t at = 0;
    bool longName = false;  // the name has more bytes than the key holds
};

SortKey KeyOf(const LArchiveItem& item, std::uint32_t at) {
    unsigned char bytes[1 + kKeyNameBytes] = {};
    bytes[0] = item.isFolder ? 0 : 1;
    const char* name = item.name.c_str();
    std::size_t length = 0;
    for (; length < kKeyNameBytes && name[length] != 0; ++length)
        bytes[1 + length] = static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(name[length])));
    SortKey key;
    for (std::size_t i = 0; i < 8; ++i) key.high = key.high << 8 | bytes[i];
    for (std::size_t i = 8; i < 16; ++i) key.low = key.low << 8 | bytes[i];
    key.at = at;
    key.longName = length == kKeyNameBytes && name[length] != 0;
    return key;
}

#if !defined(__SANITIZE_ADDRESS__)
LFixedSizePool& ItemPool() {
    // Never destroyed: items may outlive every other object at exit.
    static LFixedSizePool* pool = new LFixedSizePool(sizeof(LArchiveItem), alignof(LArchiveItem));
    return *pool;
}
#endif

}  // namespace

void* LArchiveItem::operator new(std::size_t size) {
#if !defined(__SANITIZE_ADDRESS__)
    if (size == sizeof(LArchiveItem)) {
        if (void* slot = ItemPool().Allocate()) return slot;
        throw std::bad_alloc();
    }
#endif
    return ::operator new(size);
}

void LArchiveItem::operator delete(void* item, std::size_t size) noexcept {
#if !defined(__SANITIZE_ADDRESS__)
    if (size == sizeof(LArchiveItem)) {
        ItemPool().Free(item);
        return;
    }
#endif
    ::operator delete(item, size);
}

void LArchiveItem::Reserve(std::size_t count) {
#if !defined(__SANITIZE_ADDRESS__)
    ItemPool().Reserve(count);
#else
    (void)count;
#endif
}

void LArchiveItem::ReleaseReserve() {
#if !defined(__SANITIZE_ADDRESS__)
    ItemPool().ReleaseReserve();
#endif
}

LArchiveItem::LArchiveItem(const char* path) {
    LShortString fileName;
    PathGetFileName(fileName, path);
    name.Set(fileName.c_str());
    struct stat info {};
    if (path == nullptr || stat(path, &info) != 0) return;
    isFolder = S_ISDIR(info.st_mode);
    std::int64_t birth = 0;
    if (LGetFileBirthTime(path, &birth)) time = birth;
}

LArchiveItem::LArchiveItem(const LArchiveItem& other) {
    *this = other;
    reservedWord = 0;
    if (views_) views_->viewMark = false;
}

LArchiveItem& LArchiveItem::operator=(const LArchiveItem& other) {
    if (this == &other) {
        next = nullptr;
        return *this;
    }
    name = other.name;
    folder = other.folder;
    time = other.time;
    packedSize = other.packedSize;
    size = other.size;
    reservedWord = other.reservedWord;
    isFolder = other.isFolder;
    storedName = other.storedName;
    if (other.views_) {
        Views() = *other.views_;
    } else {
        views_.reset();
    }
    next = nullptr;
    return *this;
}

LArchiveItemView& LArchiveItem::Views() {
    if (!views_) views_ = std::make_unique<LArchiveItemView>();
    return *views_;
}

const LArchiveItemView& LArchiveItem::ViewFields() const {
    static const LArchiveItemView kCleared;
    return views_ ? *views_ : kCleared;
}

bool LArchiveItemPrecedes(const LArchiveItem& a, const LArchiveItem& b) {
    if (a.isFolder != b.isFolder) return a.isFolder;
    return strcasecmp(a.name.c_str(), b.name.c_str()) < 0;
}

void LInsertArchiveItemSorted(LArchiveItem*& head, LArchiveItem* item) {
    if (item == nullptr) return;
    LArchiveItem** link = &head;
    while (*link != nullptr && !LArchiveItemPrecedes(*item, **link)) link = &(*link)->next;
    item->next = *link;
    *link = item;
}

void LArchiveItemList::Clear(LArchiveItem*& head) {
    while (head != nullptr) {
        LArchiveItem* next = head->next;
        delete head;
        head = next;
    }
}

LArchiveItemCollector::~LArchiveItemCollector() {
    for (LArchiveItem* item : items_) delete item;
}

void LArchiveItemCollector::Add(LArchiveItem* item) {
    if (item == nullptr) return;
    item->next = nullptr;
    // A listing that proves large grows into whole huge pages: growing by
    // doubling from the heap maps fresh memory, page by page, at every step.
    constexpr std::size_t kHugeFrom = 8192;
    constexpr std::size_t kHugeCount = kLHugePageSize / sizeof(LArchiveItem*);
    if (items_.size() == items_.capacity() && items_.size() >= kHugeFrom)
        items_.reserve(std::max(items_.size() * 2, kHugeCount));
    items_.push_back(item);
}

void LArchiveItemCollector::Reserve(std::size_t count) { items_.reserve(count); }

void LArchiveItemCollector::Finish(LArchiveItem*& head) {
    if (items_.empty()) return;
    // The list's own items go first, so that among equal names they stay ahead
    // of the newly collected ones, as sequential insertion would keep them.
    // Listings of many items hold nothing else this large: one array, never a copy.
    Items all;
    if (head == nullptr) {
        all.swap(items_);
    } else {
        std::size_t count = items_.size();
        for (LArchiveItem* item = head; item != nullptr; item = item->next) ++count;
        all.reserve(count);
        for (LArchiveItem* item = head; item != nullptr; item = item->next) all.push_back(item);
        all.insert(all.end(), items_.begin(), items_.end());
        Items().swap(items_);
    }
    // The order of LArchiveItemPrecedes, equal names in the order collected,
    // sorted by keys in one array: the items themselves, spread over many
    // pages, are read once each instead of at every comparison.
    std::vector<SortKey, LHugePageAllocator<SortKey>> keys(all.size());
    for (std::size_t i = 0; i < all.size(); ++i) keys[i] = KeyOf(*all[i], static_cast<std::uint32_t>(i));
    std::sort(keys.begin(), keys.end(), [&all](const SortKey& a, const SortKey& b) {
        if (a.high != b.high) return a.high < b.high;
        if (a.low != b.low) return a.low < b.low;
        if (a.longName != b.longName) return b.longName;
        if (a.longName) {
            // Both names go on past the key: the rest of them decides.
            const int rest = strcasecmp(all[a.at]->name.c_str() + kKeyNameBytes, all[b.at]->name.c_str() + kKeyNameBytes);
            if (rest != 0) return rest < 0;
        }
        return a.at < b.at;
    });
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) all[keys[i].at]->next = all[keys[i + 1].at];
    all[keys.back().at]->next = nullptr;
    head = all[keys.front().at];
}

void LArchiveItemHolder::Set(const char* source) {
    path = source;
    delete item;
    item = new LArchiveItem(source);
}
