/*
 * Keeps one process-wide map from an (object address, key address) pair to a slot, guarded by a
 * single mutex. Both setters build a whole slot and hand it to Store, which inserts, replaces or
 * erases; the getters look the pair up under the same lock and return a copy of the pointer.
 * RemoveObject relies on the map's order, in which the entries of one object lie side by side.
 */
#include "foundation/system/LAssociatedData.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// Only its address matters: it is the key of the overloads that take none.
const char kDefaultKey = 0;

// A setter fills one member and leaves the other null. As Store replaces the slot as a whole,
// GetData returns null for a key last set through SetDataDirect.
struct Slot {
    void* data = nullptr;
    std::shared_ptr<void> direct;
};

// Addresses as integers: they are only compared, never followed.
using Key = std::pair<std::uintptr_t, std::uintptr_t>;  // object, key

Key MakeKey(const void* object, const void* key) {
    return Key(reinterpret_cast<std::uintptr_t>(object), reinterpret_cast<std::uintptr_t>(key));
}

struct Table {
    std::mutex lock;
    std::map<Key, Slot> slots;
};

Table& TheTable() {
    static Table* table = new Table;  // lives to the end: objects may go away during exit
    return *table;
}

// Stores or removes a slot. A replaced direct value is released only after the
// lock is given up, so that its destructor may use the table.
void Store(const void* object, const void* key, Slot slot, bool remove) {
    if (!object) return;
    Table& table = TheTable();
    std::shared_ptr<void> released;
    {
        std::lock_guard<std::mutex> guard(table.lock);
        auto it = table.slots.find(MakeKey(object, key));
        if (it != table.slots.end()) {
            // Moved out first, so neither the erase nor the assignment below runs the old value's
            // destructor under the lock.
            released = std::move(it->second.direct);
            if (remove) table.slots.erase(it);
            else it->second = std::move(slot);
        } else if (!remove) {
            table.slots.emplace(MakeKey(object, key), std::move(slot));
        }
    }
}

}  // namespace

void LAssociatedData::SetData(void* data, const void* object, const void* key) {
    Slot slot;
    slot.data = data;
    Store(object, key, std::move(slot), data == nullptr);
}

void* LAssociatedData::GetData(const void* object, const void* key) {
    Table& table = TheTable();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.slots.find(MakeKey(object, key));
    return it == table.slots.end() ? nullptr : it->second.data;
}

void LAssociatedData::SetData(void* data, const void* object) { SetData(data, object, &kDefaultKey); }

void* LAssociatedData::GetData(const void* object) { return GetData(object, &kDefaultKey); }

void LAssociatedData::SetDataDirect(std::shared_ptr<void> value, const void* object, const void* key) {
    // Must be read before the move below, which empties value.
    bool remove = value == nullptr;
    Slot slot;
    slot.direct = std::move(value);
    Store(object, key, std::move(slot), remove);
}

std::shared_ptr<void> LAssociatedData::GetDataDirect(const void* object, const void* key) {
    Table& table = TheTable();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.slots.find(MakeKey(object, key));
    return it == table.slots.end() ? nullptr : it->second.direct;
}

void LAssociatedData::RemoveObject(const void* object) {
    Table& table = TheTable();
    // Declared before the guard and so destroyed after it: the values' destructors run with the
    // lock given up.
    std::vector<std::shared_ptr<void>> released;
    std::lock_guard<std::mutex> guard(table.lock);
    // A null key sorts lowest, so this lands on the object's first entry. With (0x10,5), (0x20,1),
    // (0x20,9), removing 0x20 starts at (0x20,1) and erases up to the end.
    auto it = table.slots.lower_bound(MakeKey(object, nullptr));
    while (it != table.slots.end() && it->first.first == reinterpret_cast<std::uintptr_t>(object)) {
        if (it->second.direct) released.push_back(std::move(it->second.direct));
        it = table.slots.erase(it);
    }
}
