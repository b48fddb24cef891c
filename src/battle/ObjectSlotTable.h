#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// The objects of an arena kept outside a running battle (the map editor's logic holds one): owned entries
// in numbered slots, advanced together with the table's clock, and thirteen value arrays, each with its
// count. Main thread only.

namespace ql {

class ObjectSlotTable {
public:
    static constexpr int kArrayCount = 13;

    // One object in a slot; advanced with the table.
    class Entry {
    public:
        virtual ~Entry() = default;
        virtual void advance(float /*dt*/) {}
    };

    ObjectSlotTable() = default;
    ~ObjectSlotTable();
    ObjectSlotTable(const ObjectSlotTable&) = delete;
    ObjectSlotTable& operator=(const ObjectSlotTable&) = delete;

    // Puts the entry into the first empty slot (a new one at the end when none is empty); its slot, or -1
    // for no entry.
    int32_t add(std::unique_ptr<Entry> entry);
    // The entry of a slot; null for an empty slot or one out of range.
    Entry* at(int32_t slot) const;
    int32_t slotCount() const { return static_cast<int32_t>(slots_.size()); }
    // The slots that hold an entry.
    int32_t entryCount() const;

    // dt seconds pass: the clock, then every entry in slot order (a negative or non-finite dt is 0).
    void advance(float dt);
    float time() const { return time_; }

    // Deletes every owned entry; the table keeps no slot.
    void release();
    // Every array freed and its count set to 0.
    void freeArrays();

    // Array i (0 to kArrayCount - 1) and its count.
    std::vector<int32_t>& array(int i) { return arrays_.at(static_cast<size_t>(i)).values; }
    int32_t count(int i) const { return arrays_.at(static_cast<size_t>(i)).count; }
    void setCount(int i, int32_t count) { arrays_.at(static_cast<size_t>(i)).count = count; }

private:
    struct CountedArray {
        std::vector<int32_t> values;
        int32_t count = 0;
    };

    std::vector<std::unique_ptr<Entry>> slots_;
    std::array<CountedArray, kArrayCount> arrays_;
    float time_ = 0.0f;
};

} // namespace ql
