#pragma once

// A line of a reward list that shows one reward entry; the line's item is the entry's item row (the
// table-29 row of an item reward, rewardItemRow). The entry stays its list's. Main thread only.

namespace ql {

class GameData;
struct RewardEntry;

class ItemLine {
public:
    explicit ItemLine(const RewardEntry* entry = nullptr) : entry_(entry) {}
    const RewardEntry* entry() const { return entry_; }
    void setEntry(const RewardEntry* entry) { entry_ = entry; }
    // The item of the line's entry; null without an entry or for an entry that is not an item.
    const GameData* getItem() const;

private:
    const RewardEntry* entry_;
};

} // namespace ql
