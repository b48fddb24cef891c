#include "battle/ObjectSlotTable.h"

#include <cmath>

namespace ql {

ObjectSlotTable::~ObjectSlotTable() {
    release();
    freeArrays();
}

int32_t ObjectSlotTable::add(std::unique_ptr<Entry> entry) {
    if (entry == nullptr) {
        return -1;
    }
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i] == nullptr) {
            slots_[i] = std::move(entry);
            return static_cast<int32_t>(i);
        }
    }
    slots_.push_back(std::move(entry));
    return static_cast<int32_t>(slots_.size() - 1);
}

ObjectSlotTable::Entry* ObjectSlotTable::at(int32_t slot) const {
    return slot >= 0 && slot < slotCount() ? slots_[static_cast<size_t>(slot)].get() : nullptr;
}

int32_t ObjectSlotTable::entryCount() const {
    int32_t n = 0;
    for (const std::unique_ptr<Entry>& entry : slots_) {
        n += entry != nullptr ? 1 : 0;
    }
    return n;
}

void ObjectSlotTable::advance(float dt) {
    const float step = std::isfinite(dt) && dt > 0.0f ? dt : 0.0f;
    time_ += step;
    // By index, the size read again each time: an entry may add to the table while it advances.
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (Entry* entry = slots_[i].get()) {
            entry->advance(step);
        }
    }
}

void ObjectSlotTable::release() {
    // From the last slot down, each taken out of its slot before it is deleted.
    while (!slots_.empty()) {
        std::unique_ptr<Entry> last = std::move(slots_.back());
        slots_.pop_back();
        last.reset();
    }
}

void ObjectSlotTable::freeArrays() {
    for (CountedArray& array : arrays_) {
        std::vector<int32_t>().swap(array.values);
        array.count = 0;
    }
}

} // namespace ql
