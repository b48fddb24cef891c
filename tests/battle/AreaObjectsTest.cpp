#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "BattleTestSupport.h"

// The objects attacks leave on the ground, and the hit radius of a shot over its flight.

namespace ql::test {
namespace {

TEST(AreaObjectsTest, APlayersOldestObjectsExpireAtItsLimitAndNewOnesStandApart) {
    TileKindSet kinds = testKinds();
    ObjectRowCache rows;
    const ObjectRow* mine = rows.add(otherRow(18, 1, 9));
    Battle battle(1, 1, 6);
    ASSERT_TRUE(battle.loadTileMap(kinds, openText(20, 20), {}));
    GameObjectType3* first = spawnAreaObjects(mine, 3000, 3000, 3, 4, 0, 0, battle);
    ASSERT_NE(first, nullptr);
    std::vector<GameObjectType3*> placed;
    for (GameObject* o : battle.objects.objects()) {
        placed.push_back(static_cast<GameObjectType3*>(o));
    }
    ASSERT_EQ(placed.size(), 3u);
    // The first stands on the point; the others are pushed out to 200 units, never on top of another.
    EXPECT_EQ(placed[0]->x, 3000);
    EXPECT_EQ(placed[0]->y, 3000);
    for (size_t i = 0; i < placed.size(); ++i) {
        for (size_t k = i + 1; k < placed.size(); ++k) {
            const int64_t dx = placed[i]->x - placed[k]->x;
            const int64_t dy = placed[i]->y - placed[k]->y;
            EXPECT_GE(dx * dx + dy * dy, 10000);
        }
        EXPECT_EQ(placed[i]->owner, 0);
        EXPECT_FALSE(placed[i]->armed);
    }
    // Below the limit nothing expires; at it, the player's oldest is expired first (another player's are
    // kept).
    spawnAreaObjects(mine, 1000, 1000, 3, 4, 1, 1, battle);
    EXPECT_NE(spawnAreaObjects(mine, 5000, 5000, 1, 4, 0, 0, battle), nullptr);
    EXPECT_FALSE(placed[0]->armed);
    EXPECT_NE(spawnAreaObjects(mine, 5000, 5000, 2, 4, 0, 0, battle), nullptr);
    int expired = 0;
    for (GameObject* o : battle.objects.objects()) {
        const auto* t = static_cast<const GameObjectType3*>(o);
        expired += t->armed && t->fuse == 0 ? 1 : 0;
        if (t->owner == 1) {
            EXPECT_FALSE(t->armed);
        }
    }
    EXPECT_EQ(expired, 1);
    EXPECT_TRUE(placed[0]->armed);
    // Nothing for a row of another table or a count of 0.
    EXPECT_EQ(spawnAreaObjects(rows.add(otherRow(17, 2)), 3000, 3000, 1, 4, 0, 0, battle), nullptr);
    EXPECT_EQ(spawnAreaObjects(mine, 3000, 3000, 0, 4, 0, 0, battle), nullptr);
}

TEST(AreaObjectsTest, TheHitRadiusGoesFromItsStartShareToItsEndShareOverTheFlight) {
    struct Case {
        int start, end, progress, percent;
    };
    const Case cases[] = {
        {0, 0, 500, 100},     // both read as 100
        {100, 100, 0, 100},
        {50, 150, 0, 50},
        {50, 150, 500, 100},
        {50, 150, 1000, 150},
        {0, 200, 250, 125},   // 0 read as 100
        {200, 0, 2000, 100},  // progress clamped to the end
        {-20, 200, 500, 150}, // below 1 is unset too
    };
    ObjectRowCache rows;
    for (const Case& c : cases) {
        ObjectRow shot = otherRow(6, std::abs(c.start) * 1000 + c.end);
        shot.hitRadius = 200;
        shot.radiusStartPercent = c.start;
        shot.radiusEndPercent = c.end;
        ProjectileObject projectile(rows.add(shot));
        EXPECT_EQ(projectile.hitRadiusPercent(c.progress), c.percent) << c.start << " " << c.end << " " << c.progress;
    }
}

TEST(AreaObjectsTest, AShotLeavesItsRowsObjectsOnlyForTheFinishReasonTheRowNames) {
    const struct {
        int32_t onlyFor; // the row's finish reason (0: any)
        int32_t reason;  // how the shot ends
        size_t left;     // type-3 objects left
    } cases[] = {{0, 1, 2}, {3, 3, 2}, {3, 1, 0}, {0, 5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.onlyFor << " " << c.reason);
        TileKindSet kinds = testKinds();
        ObjectRowCache rows;
        const ObjectRow* mine = rows.add(otherRow(18, 1, 9));
        ObjectRow shotRow = otherRow(6, 1);
        shotRow.finishSpawnRowId = mine->globalId;
        shotRow.finishSpawnReason = c.onlyFor;
        Battle battle(1, 1, 6);
        battle.rowCache = &rows;
        ASSERT_TRUE(battle.loadTileMap(kinds, openText(20, 20), {}));
        auto* shot = static_cast<ProjectileObject*>(createGameObject(&shotRow));
        shot->setPosition(3000, 3000, 0);
        ASSERT_TRUE(battle.objects.add(shot));
        shot->launch(3000, 4000, 0, 10);
        shot->spawnCount = 2;
        shot->finish(c.reason);
        shot->finish(3); // a shot finishes once
        size_t left = 0;
        for (GameObject* o : battle.objects.objects()) {
            left += o->objectType() == 3 ? 1 : 0;
        }
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(shot->finishReason, c.reason);
    }
}

// The shot's spawn count and limit are taken as the firing code set them: a count of 0 leaves nothing,
// a limit of 0 expires every older object of the player; a count far beyond any row is bounded. The
// objects keep their row's own life (the attached duration is for objects stuck to a hit).
TEST(AreaObjectsTest, AShotLeavesItsSpawnCountOfObjectsAndItsPlayerKeepsFewerThanItsLimit) {
    const struct {
        const char* what;
        int32_t count, limit;
        int32_t older;      // the player's objects already standing
        int32_t made;       // new objects
        int32_t expired;    // of the older ones
    } cases[] = {
        {"no count: nothing, nothing expires", 0, 0, 2, 0, 0},
        {"below the limit", 1, 4, 2, 1, 0},
        {"at the limit: the oldest goes", 1, 2, 2, 1, 1},
        {"limit 0: every older one goes", 2, 0, 3, 2, 3},
        {"a count beyond reason is bounded", 1000000, 2000000, 0, Battle::kMaxSpawnedAtOnce, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TileKindSet kinds = testKinds();
        ObjectRowCache rows;
        const ObjectRow* mine = rows.add(otherRow(18, 1, 9));
        ObjectRow shotRow = otherRow(6, 1);
        shotRow.finishSpawnRowId = mine->globalId;
        Battle battle(1, 1, 6);
        battle.rowCache = &rows;
        ASSERT_TRUE(battle.loadTileMap(kinds, openText(20, 20), {}));
        if (c.older > 0) {
            ASSERT_NE(spawnAreaObjects(mine, 1500, 1500, c.older, 99, 0, 0, battle), nullptr);
        }
        const std::vector<GameObject*> before = battle.objects.objects();
        auto* shot = static_cast<ProjectileObject*>(createGameObject(&shotRow));
        shot->setPosition(3000, 3000, 0);
        ASSERT_TRUE(battle.objects.add(shot));
        shot->launch(3000, 4000, 0, 10);
        shot->owner = 0;
        shot->team = 0;
        shot->spawnCount = c.count;
        shot->spawnParam1 = c.limit;
        shot->modifiers.attachedDurationTicks = 30;
        shot->finish(1);
        int32_t made = 0;
        int32_t expired = 0;
        for (GameObject* o : battle.objects.objects()) {
            if (o->objectType() != 3) {
                continue;
            }
            const auto* t = static_cast<const GameObjectType3*>(o);
            const bool isOlder = std::find(before.begin(), before.end(), o) != before.end();
            made += isOlder ? 0 : 1;
            expired += isOlder && t->armed && t->fuse == 0 ? 1 : 0;
            if (!isOlder) {
                EXPECT_EQ(t->fuse, 0); // the row's life, not the attached duration
            }
        }
        EXPECT_EQ(made, c.made);
        EXPECT_EQ(expired, c.expired);
    }
}

TEST(AreaObjectsTest, AnExpiredObjectLetsGoOfItsLinkAndAKindFortyNineOneOfItsTeam) {
    const struct {
        int32_t kind;
        bool withAnnounce;
        int32_t team; // afterwards
    } cases[] = {{49, false, -1}, {9, true, 1}, {49, true, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.withAnnounce);
        ObjectRowCache rows;
        GameObjectType3 object(rows.add(otherRow(18, 1, c.kind)));
        GameObjectType3 told(rows.add(otherRow(18, 2, 9)));
        GameObjectType3 linked(rows.add(otherRow(18, 3, 9)));
        object.team = 1;
        object.link = &linked;
        object.announce = c.withAnnounce ? &told : nullptr;
        object.expire();
        EXPECT_TRUE(object.armed);
        EXPECT_EQ(object.fuse, 0);
        EXPECT_TRUE(object.shouldRemove());
        EXPECT_EQ(object.link, nullptr);
        EXPECT_EQ(object.team, c.team);
        EXPECT_EQ(told.announced, c.withAnnounce);
    }
}

} // namespace
} // namespace ql::test
