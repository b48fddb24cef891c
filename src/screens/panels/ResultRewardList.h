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

// One progress line: which list it came from, its goal and gain, and whether it is complete.
class ResultRewardLine {
public:
    enum Source : int32_t { kFirstList, kSecondList, kEventItem };
    ResultRewardLine(Source source, bool complete) : source_(source), complete_(complete) {}
    virtual ~ResultRewardLine();

    Source source() const { return source_; }
    bool isComplete() const { return complete_; }
    // 10 for the first list, 5 for the second, 20 for an event item; 100 more when complete.
    int32_t priority() const;
    virtual void update(float /*dt*/) {}

private:
    Source source_;
    bool complete_;
};

class ResultRewardList {
public:
    explicit ResultRewardList(CompositePanel* panel) : panel_(panel) {}
    ~ResultRewardList();
    ResultRewardList(const ResultRewardList&) = delete;
    ResultRewardList& operator=(const ResultRewardList&) = delete;

    // Inserts the line before the first line of a higher priority.
    void add(std::unique_ptr<ResultRewardLine> line);
    void update(float dt);
    int32_t lineCount() const { return static_cast<int32_t>(lines_.size()); }
    const ResultRewardLine* line(int32_t index) const;
    int32_t completedCount() const;
    int32_t incompleteCount() const { return lineCount() - completedCount(); }
    CompositePanel* panel() const { return panel_; }

private:
    CompositePanel* panel_; // not owned
    std::vector<std::unique_ptr<ResultRewardLine>> lines_;
};

} // namespace ql
