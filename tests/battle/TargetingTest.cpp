/*
 * Exercises target choice and attack checks on a small open map with one wall piece, then the idle
 * behaviour of characters that have no player. The fixture builds the battle. Tests place
 * characters through two helpers, fill in a target query and compare the pointer that findTarget
 * returns; some also ask canAttack about a given character. Positions are in units of 300 to a
 * tile, while query ranges count hundreds. The last test steps the battle and records what changes
 * from tick to tick.
 */
#include <gtest/gtest.h>

#include "BattleTestSupport.h"

// How characters pick and check targets by themselves, and what creatures and turrets do without one.

namespace ql::test {
namespace {

class TargetingTest : public ::testing::Test {
protected:
    TileKindSet kinds = testKinds();
    ObjectRowCache rows;
    // Declared after rows, so it is destroyed first and the rows outlive the battle whose
    // characters were made from them.
    std::unique_ptr<Battle> battle;
    const ObjectRow* hero = nullptr;

    // Also called by hand from the table test, where it swaps in a new battle. The row cache is
    // not reset, so another hero row is added on each call.
    void SetUp() override {
        battle = std::make_unique<Battle>(1, 1, 6);
        battle->startDelayActive = false;
        // A row of this text takes 21 characters for 20 tiles, so tile (x, y) is at index y * 21 +
        // x.
        std::string text = openText(20, 20);
        // A wall piece at tile (12, 10): blocks the lines east of the searcher's row.
        text[10 * 21 + 12] = '#';
        ASSERT_TRUE(battle->loadTileMap(kinds, text, {}));
        hero = rows.add(characterRow(1, 0, 0, 3000));
    }
    CharacterObject* player(int team, int x, int y, const ObjectRow* row = nullptr) {
        // The player must be added first: the character is then placed for the newest entry,
        // playerCount - 1.
        battle->addPlayer(makePlayer(team, false, row != nullptr ? row : hero));
        return battle->placeCharacter(battle->playerCount - 1, row != nullptr ? row : hero, x, y);
    }
    CharacterObject* creature(const ObjectRow* row, int team, int x, int y) {
        // The cast is unchecked, so the row must be one that creates a character.
        auto* c = static_cast<CharacterObject*>(createGameObject(row));
        c->owner = -1;
        c->team = team;
        EXPECT_TRUE(battle->objects.add(c));
        c->setPosition(x, y, 0);
        return c;
    }
};

TEST_F(TargetingTest, TheNearestAcceptableCharacterWinsAndTheFirstOfEqualsStays) {
    CharacterObject* self = player(0, 3000, 3000);
    // At equal distance the earlier placed character must stay chosen, so east has to be created
    // before west.
    CharacterObject* east = player(1, 3000 + 500, 2000); // both 500² + 1000² away
    CharacterObject* west = player(1, 3000 - 500, 2000);
    CharacterObject::TargetQuery query;
    query.range = 20;
    query.ignoreSight = true;
    EXPECT_EQ(self->findTarget(query), east);
    // Now 400² + 1000² = 1,160,000 against 1,250,000 for east, so the later placed one wins on
    // distance alone.
    west->setPosition(3000 - 400, 2000, 0);
    EXPECT_EQ(self->findTarget(query), west);
    // The range is inclusive: exactly 1,000 units is in, one more is out.
    CharacterObject::TargetQuery near = query;
    // Range 10 means 1,000 units. West is put 1,001 away, and east about 3,500 away so that it
    // cannot be the answer instead.
    near.range = 10;
    west->setPosition(3000, 1999, 0);
    east->setPosition(5500, 5500, 0);
    EXPECT_EQ(self->findTarget(near), nullptr);
    EXPECT_FALSE(self->canAttack(*west, 10, true, true, false, false));
    west->setPosition(3000, 2000, 0);
    EXPECT_EQ(self->findTarget(near), west);
    EXPECT_TRUE(self->canAttack(*west, 10, true, true, false, false));
    // Allies are never targets of an attack query; protected and untargetable characters neither.
    CharacterObject* ally = player(0, 3100, 3100);
    EXPECT_FALSE(self->canAttack(*ally, 20, false, true, false, false));
    west->setPosition(3000, 3500, 0);
    // At 500 units west would be the nearest enemy, so only the protection can keep it from being
    // chosen.
    west->invulnerableTicks = 5;
    EXPECT_NE(self->findTarget(query), west);
}

TEST_F(TargetingTest, FiltersTeamsAndTheLinesDecideTheCandidates) {
    struct Case {
        const char* what;
        int filter;
        bool alliesOnly;
        bool anyHealth;
        bool clearLines;
        bool allyHurt;
        const char* expected; // "enemy", "turret", "ally", "none"
    };
    // The enemy is 700 units away, the turret 900 and the ally 1,000. Without a filter the enemy
    // wins, so "turret" as a result proves that the enemy was ruled out and not merely farther
    // off.
    const Case cases[] = {
        {"any", 1, false, false, false, false, "enemy"},
        {"row kind 6 only", 3, false, false, false, false, "turret"},
        {"anything but kind 6", 4, false, false, false, false, "enemy"},
        {"player characters and bosses", 2, false, false, false, false, "enemy"},
        {"a full-health ally is skipped", 1, true, false, false, false, "none"},
        {"a hurt ally", 1, true, false, false, true, "ally"},
        {"any health: the searcher itself, nearest of all", 1, true, true, false, false, "self"},
        {"the four lines must be clear", 1, false, false, true, false, "turret"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A new battle for each case, since characters left from the previous one would compete as
        // targets.
        SetUp();
        CharacterObject* self = player(0, 3150, 3150);
        // The enemy stands behind the wall piece (east), the turret (row kind 6) in the open to the north.
        CharacterObject* enemy = player(1, 3150 + 700, 3150);
        ObjectRow turretRow = characterRow(2, 6, 0, 2000);
        CharacterObject* turret = creature(rows.add(turretRow), 1, 3150, 3150 - 900);
        CharacterObject* ally = player(0, 3150 - 1000, 3150);
        if (k.allyHurt) {
            ally->hitPoints = 1000;
        }
        CharacterObject::TargetQuery query;
        query.range = 20;
        query.filter = k.filter;
        query.ignoreSight = true;
        query.alliesOnly = k.alliesOnly;
        query.anyHealth = k.anyHealth;
        query.clearLines = k.clearLines;
        const CharacterObject* found = self->findTarget(query);
        // Turns the pointer into a word, so a failure names who was chosen instead of printing an
        // address.
        const std::string name = found == enemy ? "enemy" : found == turret ? "turret" : found == ally ? "ally"
                                 : found == self ? "self" : found == nullptr ? "none" : "other";
        EXPECT_EQ(name, k.expected);
    }
}

TEST_F(TargetingTest, ARowThatIsNeverATargetIsPassedOver) {
    ObjectRow decoyRow = characterRow(5, 0, 300, 2000);
    decoyRow.neverTarget = true;
    CharacterObject* self = player(0, 3000, 3000);
    // The decoy is 300 units away and the other enemy 900, so distance alone would pick the decoy.
    CharacterObject* decoy = player(1, 3000, 3300, rows.add(decoyRow));
    CharacterObject* farther = player(1, 3000, 3900);
    CharacterObject::TargetQuery query;
    query.range = 20;
    query.ignoreSight = true;
    EXPECT_EQ(self->findTarget(query), farther);
    farther->setPosition(3000, 9000, 0);
    EXPECT_EQ(self->findTarget(query), nullptr);
    // An attack on it is still possible when it is chosen some other way.
    EXPECT_TRUE(self->canAttack(*decoy, 20, false, true, false, false));
}

TEST_F(TargetingTest, AnOwnerLessCreaturePrefersPlayerCharacters) {
    ObjectRow beastRow = characterRow(3, 5, 300, 2000);
    CharacterObject* beast = creature(rows.add(beastRow), 2, 3000, 3000);
    CharacterObject* hunter = player(1, 3000, 3500);              // 250,000
    CharacterObject* other = creature(rows.add(characterRow(4, 5, 300, 2000)), 1, 3300, 3000); // 90,000 + 360,000
    CharacterObject::TargetQuery query;
    // The comparison adds 360,000 to the squared distance of a candidate that is no player
    // character. At 500 units the hunter wins with 250,000 against 450,000, although the other is
    // only 300 away; at 700 it loses with 490,000. These two positions would pass with any
    // addition between 160,000 and 400,000.
    query.range = 20;
    query.ignoreSight = true;
    EXPECT_EQ(beast->findTarget(query), hunter);
    hunter->setPosition(3000, 3700, 0); // 490,000
    EXPECT_EQ(beast->findTarget(query), other);
}

TEST_F(TargetingTest, ACharacterInABushIsSeenOnlyWhenRevealed) {
    // Replaces the fixture's battle, so the characters must be placed after this.
    battle = std::make_unique<Battle>(1, 1, 6);
    std::string text = openText(20, 20);
    text[8 * 21 + 10] = 'b';
    ASSERT_TRUE(battle->loadTileMap(kinds, text, {}));
    CharacterObject* self = player(0, 10 * 300 + 150, 12 * 300 + 150);
    CharacterObject* hidden = player(1, 10 * 300 + 150, 8 * 300 + 150);
    // Set by hand because no tick runs here. The searcher is four tiles away, 1,200 units, so
    // range is not what hides the character.
    hidden->inCover = true;
    // With the tick at 100 the last hit and attack lie 1,100 ticks back, so neither counts as
    // recent.
    hidden->lastHitTick = hidden->lastAttackTick = -1000;
    battle->tick = 100;
    CharacterObject::TargetQuery query;
    query.range = 20;
    EXPECT_EQ(self->findTarget(query), nullptr);
    EXPECT_FALSE(self->canAttack(*hidden, 20, false, false, false, false));
    hidden->revealed = true;
    hidden->revealTicks = 3;
    EXPECT_EQ(self->findTarget(query), hidden);
    EXPECT_TRUE(self->canAttack(*hidden, 20, false, false, false, false));
}

TEST_F(TargetingTest, TurretsTurnAndCreaturesWanderAtTheirPace) {
    // Turrets: rows that do not move but leave an object (or attack). An owned turret turns like one of
    // the map's.
    ObjectRow spinner = characterRow(5, 9, 0, 2000);
    spinner.hasAttack = false;
    spinner.areaRowId = 17000001;
    CharacterObject* fan = creature(rows.add(spinner), 3, 1000, 1000);
    ObjectRow gunRow = characterRow(6, 9, 0, 2000);
    gunRow.hasAttack = false;
    gunRow.areaRowId = 17000001;
    // Damage is what sets this row apart from the spinner: the gun is checked by its timer, the
    // fan by a steady turn.
    gunRow.damage = 100;
    CharacterObject* gun = creature(rows.add(gunRow), 3, 5000, 1000);
    gun->owner = 0;
    ObjectRow walkerRow = characterRow(7, 5, 3000, 2000); // (fast: a new order comes once it stands)
    walkerRow.hasAttack = false;
    CharacterObject* walker = creature(rows.add(walkerRow), 3, 3000, 3000);
    std::vector<int> fanAngles;
    std::vector<int> gunTurns;
    std::vector<int> walkerOrders;
    int lastGun = gun->facingAngle;
    int lastArrival = walker->arrivalTick;
    for (int t = 0; t < 100; ++t) {
        battle->step(nullptr, nullptr);
        fanAngles.push_back(fan->facingAngle);
        if (gun->wanderTimer == 0) {
            gunTurns.push_back(t);
        }
        // A changed arrival tick counts as a new order only if it lies ahead; a change to the
        // current or a past tick is ignored.
        if (walker->arrivalTick != lastArrival && walker->arrivalTick > battle->tick) {
            walkerOrders.push_back(t);
            EXPECT_LE(std::abs(walker->pathX.front() - walker->x), 3000);
        }
        lastArrival = walker->arrivalTick;
        lastGun = gun->facingAngle;
    }
    (void)lastGun;
    // The 99 compared steps add up to 1,287 degrees, so the wrap at 360 is covered too, for
    // example from 355 to 8.
    for (size_t i = 1; i < fanAngles.size(); ++i) {
        EXPECT_EQ(fanAngles[i], (fanAngles[i - 1] + 13) % 360);
    }
    // The gun's timer starts again every 15th tick (after 700 ms); the walker is ordered at most every 20.
    ASSERT_GE(gunTurns.size(), 5u);
    for (size_t i = 1; i < gunTurns.size(); ++i) {
        EXPECT_EQ(gunTurns[i] - gunTurns[i - 1], 15);
    }
    // Without at least two orders the loop below would compare nothing and pass.
    ASSERT_GE(walkerOrders.size(), 2u);
    for (size_t i = 1; i < walkerOrders.size(); ++i) {
        EXPECT_GE(walkerOrders[i] - walkerOrders[i - 1], 20);
    }
}

} // namespace
} // namespace ql::test
