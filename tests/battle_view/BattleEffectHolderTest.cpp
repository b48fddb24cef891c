#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle_view/state/BattleEffectHolder.h"

namespace ql::test {
namespace {

struct Log {
    std::vector<std::string> lines;
};

struct Recorded : HeldTimedEffect {
    Recorded(Log& log, std::string name, float seconds) : HeldTimedEffect(seconds), log(log), name(std::move(name)) {}
    ~Recorded() override { log.lines.push_back(name + " deleted"); }
    void update(float left) override { log.lines.push_back(name + " " + std::to_string(static_cast<int>(left * 10.0f + 0.5f))); }
    Log& log;
    std::string name;
};

struct Owned : HeldObject {
    explicit Owned(Log& log) : log(log) {}
    ~Owned() override { log.lines.push_back("object deleted"); }
    Log& log;
};

// Timed effects run in list order with their remaining time; one that runs out is deleted without an update
// and the others keep their order. Emptying the owned objects leaves the timed effects.
TEST(BattleEffectHolderTest, TimedEffectsRunOutInOrderAndTheOwnedObjectsEmptyApart) {
    Log log;
    {
        BattleEffectHolder holder;
        holder.addTimedEffect(std::make_unique<Recorded>(log, "a", 0.3f));
        holder.addTimedEffect(std::make_unique<Recorded>(log, "b", 0.1f));
        holder.addTimedEffect(std::make_unique<Recorded>(log, "c", 0.5f));
        holder.addTimedEffect(nullptr);
        holder.addObject(std::make_unique<Owned>(log));
        holder.addObject(nullptr);
        EXPECT_EQ(holder.timedEffectCount(), 3u);
        EXPECT_EQ(holder.objectCount(), 1u);
        holder.update(0.1f);
        EXPECT_EQ(log.lines, (std::vector<std::string>{"a 2", "b deleted", "c 4"}));
        EXPECT_EQ(holder.timedEffectCount(), 2u);
        log.lines.clear();
        holder.clearObjects();
        EXPECT_EQ(log.lines, (std::vector<std::string>{"object deleted"}));
        EXPECT_EQ(holder.timedEffectCount(), 2u);
        log.lines.clear();
        holder.update(0.25f);
        EXPECT_EQ(log.lines, (std::vector<std::string>{"a deleted", "c 2"}));
        log.lines.clear();
    }
    EXPECT_EQ(log.lines, (std::vector<std::string>{"c deleted"})); // the holder deletes what is left
}

} // namespace
} // namespace ql::test
