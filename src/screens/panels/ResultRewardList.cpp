#include "screens/panels/ResultRewardList.h"

#include <algorithm>

namespace ql {

ResultRewardLine::~ResultRewardLine() = default;

int32_t ResultRewardLine::priority() const {
    const int32_t base = source_ == kFirstList ? 10 : source_ == kSecondList ? 5 : 20;
    return base + (complete_ ? 100 : 0);
}

ResultRewardList::~ResultRewardList() = default;

void ResultRewardList::add(std::unique_ptr<ResultRewardLine> line) {
    if (line == nullptr) {
        return;
    }
    const int32_t priority = line->priority();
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
    return index >= 0 && index < lineCount() ? lines_[static_cast<size_t>(index)].get() : nullptr;
}

int32_t ResultRewardList::completedCount() const {
    return static_cast<int32_t>(
        std::count_if(lines_.begin(), lines_.end(), [](const auto& line) { return line->isComplete(); }));
}

} // namespace ql
