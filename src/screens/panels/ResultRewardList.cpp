/*
 * Turns a battle result into progress lines and answers each line's goal, gain, shown value,
 * completion and priority. The list's constructor reads the panel's fields and event info, wraps
 * each item through one of the three factories and lets add() put the line in its place. A line
 * stores plain pointers to its item and entry, so the panel's data must outlive the list. The
 * source is told by which pointer is set: the first list's item is tested first, then the
 * second's, then the event's.
 */
#include "screens/panels/ResultRewardList.h"

#include <algorithm>
#include <cstdint>

#include "app/ModelViewportDisplay.h"
#include "core/Log.h"
#include "core/String.h"
#include "scene3d/ModelHolder.h"
#include "screens/panels/CompositePanel.h"
#include "screens/panels/ResultFields.h"
#include "screens/rewards/RewardItemView.h"

namespace ql {

std::unique_ptr<ResultRewardLine> ResultRewardLine::forFirstList(const ResultProgressItem& item) {
    return std::make_unique<ResultRewardLine>(&item, nullptr, nullptr, nullptr, false);
}

std::unique_ptr<ResultRewardLine> ResultRewardLine::forSecondList(const ResultProgressItem& item, bool unlockFlag) {
    return std::make_unique<ResultRewardLine>(nullptr, &item, nullptr, nullptr, unlockFlag);
}

std::unique_ptr<ResultRewardLine> ResultRewardLine::forEventItem(const ResultEventItem& item, const ResultEventEntry* entry) {
    return std::make_unique<ResultRewardLine>(nullptr, nullptr, &item, entry, false);
}

// The unlock flag is kept just for a second-list item; with any other source it is stored as
// false, whatever was passed.
ResultRewardLine::ResultRewardLine(const ResultProgressItem* itemA, const ResultProgressItem* itemB,
                                   const ResultEventItem* eventItem, const ResultEventEntry* eventEntry, bool unlockFlag)
    : itemA_(itemA), itemB_(itemB), eventItem_(eventItem), eventEntry_(eventEntry), unlockFlag_(itemB != nullptr && unlockFlag) {}

ResultRewardLine::~ResultRewardLine() {
    // The display is taken off its parent before it is freed, otherwise the parent would keep a
    // pointer to a dead child.
    for (DisplayObject* shown : {static_cast<DisplayObject*>(lineViewport_.get())}) {
        if (shown != nullptr && shown->getParent() != nullptr) {
            shown->getParent()->removeChild(shown);
        }
    }
    lineViewport_.reset();
    lineCard_.reset();
}

int32_t ResultRewardLine::goal() const {
    if (const ResultProgressItem* item = itemA_ != nullptr ? itemA_ : itemB_) {
        return item->goal;
    }
    return eventItem_ != nullptr ? eventItem_->rewardValue : 0;
}

int32_t ResultRewardLine::gain() const {
    if (const ResultProgressItem* item = itemA_ != nullptr ? itemA_ : itemB_) {
        return item->gain;
    }
    if (eventItem_ == nullptr) {
        return 0;
    }
    // The difference is taken in 64 bits, as two ints can lie further apart than an int holds:
    // 2000000000 less -2000000000 is 4000000000, which is returned as 2147483647.
    const int64_t gain = static_cast<int64_t>(eventItem_->value) - (eventEntry_ != nullptr ? eventEntry_->value : 0);
    return static_cast<int32_t>(std::clamp<int64_t>(gain, INT32_MIN, INT32_MAX));
}

int32_t ResultRewardLine::shownValue() const {
    if (const ResultProgressItem* item = itemA_ != nullptr ? itemA_ : itemB_) {
        return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(item->progress) + item->gain, INT32_MIN, INT32_MAX));
    }
    return eventItem_ != nullptr ? eventItem_->value : 0;
}

bool ResultRewardLine::isComplete() const {
    if (itemA_ != nullptr || itemB_ != nullptr) {
        return shownValue() >= goal();
    }
    return eventItem_ != nullptr && eventItem_->complete;
}

int32_t ResultRewardLine::priority() const {
    // Open lines sort as 5, 10, 20 and complete ones as 105, 110, 120, so a complete second-list
    // line still comes after an open event line.
    const int32_t base = itemA_ != nullptr ? 10 : itemB_ != nullptr ? 5 : 20;
    return base + (isComplete() ? 100 : 0);
}

void ResultRewardLine::setLineViewport(std::unique_ptr<ModelViewportDisplay> viewport) {
    // The old display leaves its parent before the assignment below destroys it.
    if (lineViewport_ != nullptr && lineViewport_->getParent() != nullptr) {
        lineViewport_->getParent()->removeChild(lineViewport_.get());
    }
    lineViewport_ = std::move(viewport);
}

void ResultRewardLine::setLineCard(std::unique_ptr<RewardItemView> card) { lineCard_ = std::move(card); }

void ResultRewardLine::update(float dt) {
    if (lineViewport_ != nullptr && lineViewport_->viewport() != nullptr) {
        lineViewport_->viewport()->update(dt);
    }
    if (lineCard_ != nullptr) {
        lineCard_->update(dt);
    }
}

ResultRewardList::ResultRewardList(CompositePanel* panel) : panel_(panel) {
    if (panel == nullptr) {
        return;
    }
    const ResultFields& fields = panel->fields();
    if (fields.hasRewardLists) {
        for (const ResultProgressItem& item : fields.rewardItemsA) {
            add(ResultRewardLine::forFirstList(item));
        }
        for (const ResultProgressItem& item : fields.rewardItemsB) {
            add(ResultRewardLine::forSecondList(item, fields.unlockFlag));
        }
    }
    const ResultEventInfo& event = panel->eventInfo();
    // Event lines don't depend on hasRewardLists; a result may give either group, both or none.
    if (event.isEventShown()) {
        for (size_t i = 0; i < event.items().size(); ++i) {
            const ResultEventItem& item = event.items()[i];
            const ResultEventEntry* entry = event.findRewardLineSource(item);
            // An item without an entry is logged but still gets its line; its gain is then its
            // whole value.
            if (entry == nullptr) {
                debugLog(String::format("battle result: event item %d has no entry in the record", static_cast<int>(i)));
            }
            add(ResultRewardLine::forEventItem(item, entry));
        }
    }
}

ResultRewardList::~ResultRewardList() = default;

void ResultRewardList::add(std::unique_ptr<ResultRewardLine> line) {
    if (line == nullptr) {
        return;
    }
    const int32_t priority = line->priority();
    // The comparison is strict, so a line of equal priority goes behind those already there.
    // Priorities are compared at insertion and the lines are not sorted again later.
    const auto at = std::find_if(lines_.begin(), lines_.end(),
                                 [priority](const auto& other) { return other->priority() > priority; });
    lines_.insert(at, std::move(line));
}

void ResultRewardList::update(float dt) {
    for (const auto& line : lines_) {
        line->update(dt);
    }
}

const ResultRewardLine* ResultRewardList::line(int32_t index) const {
    // An index outside the list gives null, so callers can probe positions without checking the
    // count first.
    return index >= 0 && index < lineCount() ? lines_[static_cast<size_t>(index)].get() : nullptr;
}

int32_t ResultRewardList::completedCount() const {
    return static_cast<int32_t>(
        std::count_if(lines_.begin(), lines_.end(), [](const auto& line) { return line->isComplete(); }));
}

} // namespace ql
