#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// The progress lines of a battle result: one per progress item the battle moved (the result's two reward
// lists) and one per item of the battle event, kept in the order the popup pages them (by priority,
// equal priorities in the order they came). The popup shows them in pages of up to three numbered holders.
// Main thread only.

namespace ql {

class CompositePanel;
class ModelViewportDisplay;
class RewardItemView;
struct ResultEventEntry;
struct ResultEventItem;
struct ResultProgressItem;

// One progress line: an item of the first reward list, of the second, or of the event (with its entry);
// the items belong to the result the popup read.
class ResultRewardLine {
public:
    enum Source : int32_t { kFirstList, kSecondList, kEventItem };
    static std::unique_ptr<ResultRewardLine> forFirstList(const ResultProgressItem& item);
    static std::unique_ptr<ResultRewardLine> forSecondList(const ResultProgressItem& item, bool unlockFlag);
    static std::unique_ptr<ResultRewardLine> forEventItem(const ResultEventItem& item, const ResultEventEntry* entry);
    ResultRewardLine(const ResultProgressItem* itemA, const ResultProgressItem* itemB, const ResultEventItem* eventItem,
                     const ResultEventEntry* eventEntry, bool unlockFlag);
    virtual ~ResultRewardLine();
    ResultRewardLine(const ResultRewardLine&) = delete;
    ResultRewardLine& operator=(const ResultRewardLine&) = delete;

    const ResultProgressItem* itemA() const { return itemA_; }
    const ResultProgressItem* itemB() const { return itemB_; }
    const ResultEventItem* eventItem() const { return eventItem_; }
    const ResultEventEntry* eventEntry() const { return eventEntry_; }
    bool unlockFlag() const { return unlockFlag_; }
    Source source() const { return itemA_ != nullptr ? kFirstList : itemB_ != nullptr ? kSecondList : kEventItem; }

    // The goal: the item's (an event item: its reward entry's value); the gain: the item's (an event item:
    // its value less its entry's, its whole value without one); the start the bar shows: progress + gain
    // (an event item: its value).
    int32_t goal() const;
    int32_t gain() const;
    int32_t shownValue() const;
    // progress + gain reaches the goal (an event item: its own completion flag).
    bool isComplete() const;
    // 10 for the first list, 5 for the second, 20 for an event item; 100 more when complete.
    int32_t priority() const;

    // The event line's model display and card (the event line display fills them); kept until the line goes.
    void setLineViewport(std::unique_ptr<ModelViewportDisplay> viewport);
    void setLineCard(std::unique_ptr<RewardItemView> card);
    ModelViewportDisplay* lineViewport() const { return lineViewport_.get(); }
    RewardItemView* lineCard() const { return lineCard_.get(); }
    // Advances the line's model display and card.
    void update(float dt);

private:
    const ResultProgressItem* itemA_;
    const ResultProgressItem* itemB_;
    const ResultEventItem* eventItem_;
    const ResultEventEntry* eventEntry_;
    std::unique_ptr<ModelViewportDisplay> lineViewport_;
    std::unique_ptr<RewardItemView> lineCard_;
    bool unlockFlag_;
};

class ResultRewardList {
public:
    // The lines of the panel's result (none without a panel): the first reward list's items, the second's
    // (with the result's unlock flag), then a shown event's items with their entries; sorted by priority.
    explicit ResultRewardList(CompositePanel* panel);
    ~ResultRewardList();
    ResultRewardList(const ResultRewardList&) = delete;
    ResultRewardList& operator=(const ResultRewardList&) = delete;

    // Inserts the line before the first line of a higher priority.
    void add(std::unique_ptr<ResultRewardLine> line);
    void update(float dt);
    int32_t lineCount() const { return static_cast<int32_t>(lines_.size()); }
    const ResultRewardLine* line(int32_t index) const;
    ResultRewardLine* mutableLine(int32_t index) { return const_cast<ResultRewardLine*>(line(index)); }
    int32_t completedCount() const;
    int32_t incompleteCount() const { return lineCount() - completedCount(); }
    CompositePanel* panel() const { return panel_; }

private:
    CompositePanel* panel_; // not owned
    std::vector<std::unique_ptr<ResultRewardLine>> lines_;
};

} // namespace ql
