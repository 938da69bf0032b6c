#include "ui/drawn/LDrawRegistry.h"

#include <algorithm>

#include "ui/drawn/LDrawElement.h"

LDrawRegistry::LDrawRegistry(std::uint64_t initialCapacity) : capacity_(std::max<std::uint64_t>(initialCapacity, 2)) {
    table_ = new LDrawElement*[capacity_];
    std::fill(table_, table_ + capacity_, LDrawNullElement());
}

LDrawRegistry::~LDrawRegistry() { delete[] table_; }

LDrawRegistry& LDrawRegistry::Live() {
    static LDrawRegistry registry;
    return registry;
}

std::uint64_t LDrawRegistry::FindFree() const {
    LDrawElement* null = LDrawNullElement();
    for (std::uint64_t i = searchStart_; i < high_; ++i) {
        if (table_[i] == null) return i;
    }
    for (std::uint64_t i = 1; i < searchStart_ && i < capacity_; ++i) {
        if (table_[i] == null) return i;
    }
    return 0;
}

std::uint64_t LDrawRegistry::Register(LDrawElement* element) {
    std::uint64_t index = next_;
    if (index >= capacity_) {
        if (std::uint64_t free = FindFree()) {
            index = free;
            searchStart_ = free;
            next_ = free;
        } else {
            const std::uint64_t grown = capacity_ * 2;
            auto** table = new LDrawElement*[grown];
            std::copy(table_, table_ + capacity_, table);
            std::fill(table + capacity_, table + grown, LDrawNullElement());
            delete[] table_;
            table_ = table;
            capacity_ = grown;
        }
    }
    table_[index] = element;
    if (index <= high_) {
        next_ = high_ + 1;
    } else {
        high_ = index;
        next_ = index + 1;
    }
    element->handle = index;
    element->registry = this;
    return index;
}

void LDrawRegistry::Release(LDrawElement* element) {
    const std::uint64_t index = element->handle;
    if (index == 0 || index > high_ || index >= capacity_) return;
    if (table_[index] == element) table_[index] = LDrawNullElement();
}

LDrawElement* LDrawRegistry::Lookup(std::uint64_t handle) const {
    if (handle > high_ || handle >= capacity_) return LDrawNullElement();
    return table_[handle];
}
