// A screen's deferred-delete list: objects leave the tree and hide at once and go at the next flush.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "ui/DeferredDeletes.h"
#include "ui/DisplayObject.h"

namespace ql {
namespace {

// A sprite that says when it goes and may run something then.
class Tracked final : public Sprite {
public:
    Tracked(std::vector<int>& gone, int id) : gone_(gone), id_(id) {}
    ~Tracked() override {
        gone_.push_back(id_);
        if (onDelete) {
            onDelete();
        }
    }
    std::function<void()> onDelete;

private:
    std::vector<int>& gone_;
    int id_;
};

TEST(DeferredDeletesTest, AnObjectLeavesItsParentHiddenAndGoesAtTheNextFlush) {
    std::vector<int> gone;
    Sprite parent;
    DeferredDeletes list;
    auto first = std::make_unique<Tracked>(gone, 1);
    auto second = std::make_unique<Tracked>(gone, 2);
    Tracked* kept = first.get();
    parent.addChild(first.get());
    list.defer(std::move(first));
    list.defer(std::move(second)); // one without a parent
    list.defer(nullptr);           // ignored
    EXPECT_EQ(parent.getNumChildren(), 0);
    EXPECT_FALSE(kept->isVisible());
    EXPECT_TRUE(list.holds(kept));
    EXPECT_EQ(list.size(), 2u);
    EXPECT_TRUE(gone.empty());
    list.flush();
    EXPECT_EQ(gone, (std::vector<int>{1, 2}));
    EXPECT_EQ(list.size(), 0u);
}

TEST(DeferredDeletesTest, AFullListGrowsToTwiceItsCountFromFive) {
    std::vector<int> gone;
    DeferredDeletes list;
    const struct {
        int count;
        size_t capacity;
    } cases[] = {{1, 5}, {5, 5}, {6, 10}, {11, 20}};
    int added = 0;
    for (const auto& c : cases) {
        while (added < c.count) {
            list.defer(std::make_unique<Tracked>(gone, added++));
        }
        EXPECT_EQ(list.capacity(), c.capacity) << c.count;
    }
}

// An object whose deletion defers another (a view letting its part go) leaves that one for the next flush;
// the list that goes deletes what it still holds.
TEST(DeferredDeletesTest, WhatADeletionDefersWaitsForTheNextFlush) {
    std::vector<int> gone;
    {
        DeferredDeletes list;
        auto outer = std::make_unique<Tracked>(gone, 1);
        outer->onDelete = [&] { list.defer(std::make_unique<Tracked>(gone, 2)); };
        list.defer(std::move(outer));
        list.flush();
        EXPECT_EQ(gone, std::vector<int>{1});
        EXPECT_EQ(list.size(), 1u);
    }
    EXPECT_EQ(gone, (std::vector<int>{1, 2}));
}

} // namespace
} // namespace ql
