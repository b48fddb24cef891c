/*
 * Steers a bot character from one entry, runBotBrain, which checks the battle's state and the
 * think interval, refreshes the known enemies and hands over to thinkAndAct. That method fills
 * goal with scores and points, picks one, and acts through botMove, moveTo and useAbilitiesOn. The
 * ability paths meet in useAbilityOfType, which selects a slot and either fires it or holds the
 * super back. Between calls the bot remembers its timing in nextThinkTick and scheduledThinkTick,
 * and the super's progress in superPending and superSeen. Because the generator is shared, adding,
 * dropping or moving a draw changes the results of the draws after it.
 */
#include <algorithm>
#include <climits>

#include "battle/Battle.h"
#include "battle/BattleGeometry.h"
#include "battle/BattlePlayer.h"
#include "battle/CharacterObject.h"
#include "battle/GameModes.h"
#include "battle/TileCell.h"
#include "battle/TileKind.h"
#include "battle/TileMap.h"
#include "core/BattleRandom.h"
#include "core/BitUtils.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table20Data.h"

// The brain of the characters the battle drives itself: every few ticks (by difficulty) a bot perceives
// its enemies, weighs four goals (fight the best enemy, retreat from the enemy group, an unused slot, the
// mode's objective), takes the best and turns it into a move and ability uses. Integer arithmetic only;
// every draw comes from the battle's shared generator in a fixed order (emotes use a sequence of their own).

namespace ql {

namespace {

constexpr int32_t kGroupRadius = 1200;  // allies and enemies this near the bot or its target count
constexpr int32_t kPlanDistance = 1200; // fight and retreat points lie this far out
// Each try turns the plan direction by a fresh random angle and the first fitting point ends the
// loop, so a plan uses between 1 and 10 draws.
constexpr int32_t kPlanTries = 10;

int64_t unitsSquared(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // Widened before the subtraction and the squares: a distance of 50,000 units squares to
    // 2,500,000,000, which no longer fits 32 bits.
    const int64_t dx = int64_t{x2} - x1;
    const int64_t dy = int64_t{y2} - y1;
    return dx * dx + dy * dy;
}

int32_t healthPercent(const CharacterObject& c) {
    // The division truncates, so 999 of 1,000 hit points read as 99. A character without maximum
    // hit points reads as 0 rather than dividing by zero.
    return c.maxHitPoints > 0 ? static_cast<int32_t>(int64_t{c.hitPoints} * 100 / c.maxHitPoints) : 0;
}

int32_t unitDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return static_cast<int32_t>(isqrt64(unitsSquared(x1, y1, x2, y2)));
}

bool withinUnits(const CharacterObject& a, int32_t x, int32_t y, int32_t reach) {
    return unitsSquared(a.x, a.y, x, y) <= int64_t{reach} * reach;
}

IntPoint clampIntoMap(const TileMap& map, int32_t x, int32_t y) {
    // The inner max keeps the upper bound from falling under the lower one, which std::clamp
    // requires even for a tiny or empty map. A width of 6,000 units allows x from 1 to 5,998.
    return {std::clamp(x, 1, std::max(1, map.widthUnits() - 2)), std::clamp(y, 1, std::max(1, map.heightUnits() - 2))};
}

bool walkableAt(const TileMap& map, const IntPoint& p) {
    // A tile is 300 units wide, so x = 650 falls in column 2. A missing cell and a cell without a
    // tile both count as not walkable.
    const TileCell* cell = map.getCell(p.x / 300, p.y / 300);
    return cell != nullptr && cell->tile != nullptr && !cell->tile->blocksMovement;
}

bool isPlayerCharacter(const CharacterObject& c) { return c.rowKind() == 0; }

// The reach of the row's first ability in units as the ability data computes it (its range and its
// projectile's part, no extra range); rows made without data keep their stored reach.
int32_t firstAbilityReach(const ObjectRow& row) {
    if (row.data != nullptr && row.data->isCharacterData()) {
        // The static cast is valid only behind the isCharacterData test. A character row whose
        // ability reference is empty falls through to the stored reach.
        if (const Table20Data* ability = static_cast<const CharacterData*>(row.data)->getTable20Row1().get()) {
            return ability->computeValueA(0);
        }
    }
    return row.abilities[0].reach;
}

// The objective rows of the mode: what the mode drops (table 18), the mode's own objective, the carried
// item, the rule objects and the common row.
std::vector<const ObjectRow*> objectiveRows(const Battle& b, const CharacterObject& bot) {
    std::vector<const ObjectRow*> rows;
    // Null rows are dropped here, so callers may dereference what they get, but the list itself
    // can come back empty.
    const auto add = [&rows](const ObjectRow* row) {
        if (row != nullptr) {
            rows.push_back(row);
        }
    };
    const int32_t mode = b.gameMode;
    const bool dropModes = mode == 27 || mode == 11 || mode == 0 || mode == 29;
    // Bots of row kind 21 skip the drop row in modes 27, 11, 0 and 29, yet still get it in modes
    // 6, 9, 10 and 14.
    if ((dropModes && bot.rowKind() != 21) || mode == 6 || mode == 9 || mode == 10 || mode == 14) {
        add(mode == 29 ? b.modeObjectiveRow : b.dropRowForMode(mode)); // mode 29 drops nothing: its own row
    }
    if (mode == 3 || mode == 15 || mode == 17 || mode == 23 || mode == 26) {
        add(b.modeObjectiveRow);
    }
    // Mode 23 is in this list and in the one before, so its bots can be sent to the mode's
    // objective or to the carried item.
    if (mode == 5 || mode == 16 || mode == 21 || mode == 22 || mode == 23) {
        add(b.carriedItemRow);
    }
    if (b.hasRule(1)) {
        add(b.ruleObjectiveRows[0]);
    }
    if (b.hasRule(18)) {
        add(b.ruleObjectiveRows[1]);
    }
    add(b.commonObjectiveRow);
    return rows;
}

// The radius around a zone objective the bots spread over (0: they go to the object itself).
int32_t objectiveRadius(int32_t mode) {
    // The modes with a radius are the ones thinkAndAct scores as zones. Keep both lists in step: a
    // zone mode with radius 0 would count no teammate as inside, so its score would not be
    // divided.
    switch (mode) {
    case 17: return 1050 - 300;
    case 23: return 300;
    case 26: return 900;
    default: return 0;
    }
}

bool hasClosingZone(int32_t mode) { return mode == 6 || mode == 9 || mode == 20 || mode == 24; }

// The sums of the players' scores of the bot's team and of the others.
void teamScoreSums(const Battle& b, int32_t team, int32_t& own, int32_t& other) {
    // The outputs are reset first, so the caller's old values do not matter. Empty player slots
    // are skipped, and every player not on the given team lands in the second sum.
    own = other = 0;
    for (int32_t i = 0; i < b.playerCount; ++i) {
        if (const BattlePlayer* p = b.getPlayer(i)) {
            (p->team == team ? own : other) += p->score;
        }
    }
}

} // namespace

// The owner's botLevel wins unless it is -1, then the battle's creatorValue applies, and 3 stands
// in when there is no battle. The result sets both the think interval and how often the bot
// hesitates.
int32_t CharacterObject::botDifficulty() const {
    const Battle* b = battle();
    const BattlePlayer* player = b != nullptr ? b->getPlayer(owner) : nullptr;
    if (player != nullptr && player->botLevel != -1) {
        return player->botLevel;
    }
    return b != nullptr ? b->creatorValue : 3;
}

// Row kinds 16 and 1 need no charge. Of the others only a player character with a fully charged
// owner passes, so a bot of kind 21, for example, is held to its first slot in useAbilityOfType.
bool CharacterObject::canUseSuper() const {
    if (rowKind() == 16 || rowKind() == 1) {
        return true;
    }
    const Battle* b = battle();
    const BattlePlayer* player = b != nullptr ? b->getPlayer(owner) : nullptr;
    return isPlayerCharacter(*this) && player != nullptr && player->isChargeFull();
}

// True means a slot was chosen, not that something was fired: a super being held, a busy bot and a
// bot carrying an item also return true, and most callers then stop. The options are, in order:
// target in the open, low line clear, super allowed, and use the slot directly without the hold or
// the super charge step.
bool CharacterObject::useAbilityOfType(int32_t type, const AbilityRowInfo* onlyRow, const AbilityRowInfo* exceptRow,
                                       const AbilityRowInfo* exceptRow2, int32_t aimAtX, int32_t aimAtY, bool flag,
                                       const uint8_t (&options)[4]) {
    Battle* b = battle();
    if (b == nullptr || row == nullptr) {
        return false;
    }
    const bool mayAct = castTime <= 0 && !hasActiveAbility(0);
    // Slots are walked from last to first, so when two slots share the type the super is
    // considered before the main ability.
    for (int32_t i = static_cast<int32_t>(abilities.size()) - 1; i >= 0; --i) {
        AbilitySlot& slot = abilities[static_cast<size_t>(i)];
        const AbilityRowInfo* ability = slot.ability;
        if (ability == nullptr || !ability->present() || ability->type != type) {
            continue;
        }
        // A shot that goes for the point is always fine; others need the target seen (or a bot flag of the
        // shot) and, by the flags, the target in the open. Linking shots are not for bots.
        if (ability->projectileId != 0) {
            const ObjectRow* shot = b->rowCache != nullptr ? b->rowCache->find(ability->projectileId) : nullptr;
            const bool a = shot != nullptr && shot->botFlagA;
            const bool bFlag = shot != nullptr && shot->botFlagB;
            const bool open = options[0] != 0;
            // Worked through for a shot that is not aimed: with botFlagA or botFlagB it needs
            // options[0]; with neither, or without a known shot row, it needs only the caller's
            // flag.
            const bool fits = (shot != nullptr && shot->aimed) || ((a || bFlag || flag) && (a ? open : (!bFlag || open)));
            if (!fits || (shot != nullptr && shot->kind == 12)) {
                continue;
            }
        }
        // These two movement kinds need a line free of low obstacles as well as an open target.
        // Calls from abilitiesAt always pass, since they set both options to 1.
        if (type == 2 && (ability->movementKind == 1 || ability->movementKind == 7) && !(options[0] != 0 && options[1] != 0)) {
            continue;
        }
        if ((onlyRow != nullptr && ability != onlyRow) || (exceptRow != nullptr && ability == exceptRow) ||
            (exceptRow2 != nullptr && ability == exceptRow2)) {
            continue;
        }
        if (!slot.canUse() || !mayAct) {
            continue;
        }
        // Every slot but the first waits for the owner's super charge.
        if (i > 0 && !(canUseSuper() && options[2] != 0)) {
            continue;
        }
        // Reach counts in sub-tiles of 100 units, and the test below adds one tile of slack: range
        // 20 with chargeLevel 3 gives 23, so the aim point may be up to 2,600 units away. A reach
        // of 0 skips the distance test.
        int32_t reach = ability->movementKind == 15 ? 30 : ability->rangeSubTiles;
        if (ability->movementKind != 15 && chargeLevel > 0) {
            reach += chargeLevel; // chargeLevel x 1,300 / 13 hundredths: whole sub-tiles
        }
        if (reach > 0 && unitDistance(x, y, aimAtX, aimAtY) > reach * 100 + 300) {
            continue;
        }
        // A carrier fires nothing from here. It drops a held super and reports success, so callers
        // do not go on to another type.
        if (carriedItem != nullptr) {
            superPending = false;
            return true;
        }
        if (options[3] == 0) {
            // The first call that picks slot 1 sets superPending and fires nothing; a later call
            // that finds it still set fires. Picking slot 0 during a hold only clears the hold, so
            // changing back to the main ability also costs a call.
            if (i == 1 && !superPending) {
                superPending = true; // the super waits one think
                if (BattlePlayer* player = b->getPlayer(owner)) {
                    ++player->superHolds;
                }
            } else if (i == 0 && superPending) {
                superPending = false;
            } else if (!isBusy()) {
                // The second slot's use spends the owner's super charge like a player's super; the first
                // slot needs none, whatever its ability.
                if (i > 0 && i == superSlot()) {
                    useSuper(aimAtX, aimAtY, false);
                } else {
                    useAbility(i, aimAtX, aimAtY, false);
                }
            }
        } else if (!isBusy()) {
            slot.use(*this, aimAtX, aimAtY, false, false);
        }
        return true;
    }
    return false;
}

// Orders a move to the point, or to a hiding tile near it. coverNearBot measures nearness from the
// bot instead of the search centre, needClearLine accepts only cover with a clear line to the goal
// point, and searchAroundBot centres the search on the bot. False means no move was ordered.
bool CharacterObject::botMove(int32_t toX, int32_t toY, bool useAbilities, bool coverNearBot, bool needClearLine,
                              bool searchAroundBot) {
    Battle* b = battle();
    if (b == nullptr || b->tileMap.width() == 0) {
        return false;
    }
    const TileMap& map = b->tileMap;
    const IntPoint clamped = clampIntoMap(map, toX, toY);
    toX = clamped.x;
    toY = clamped.y;
    int32_t mx = 0; // tiles kept clear of each edge
    int32_t my = 0;
    if (hasClosingZone(b->gameMode)) {
        // Keep clear of the closing zone: its margin plus two tiles from every edge.
        mx = std::min(zoneMargin(b->gameMode, b->tick, false) + 2, map.width() / 2);
        // Capping at half the map stops the two margins from crossing once the zone has closed
        // far. With a zone margin of 4 the bot keeps 6 tiles away, so on a map 18,000 units wide
        // toX ends between 1,801 and 16,198.
        my = std::min(zoneMargin(b->gameMode, b->tick, true) + 2, map.height() / 2);
        toX = std::clamp(toX, mx * 300 + 1, std::max(mx * 300 + 1, map.widthUnits() - mx * 300 - 2));
        toY = std::clamp(toY, my * 300 + 1, std::max(my * 300 + 1, map.heightUnits() - my * 300 - 2));
    }
    // The nearest cover tile within 3 tiles of the centre.
    const int32_t centreColumn = (searchAroundBot ? x : toX) / 300;
    const int32_t centreRow = (searchAroundBot ? y : toY) / 300;
    const int32_t fromColumn = coverNearBot ? x / 300 : centreColumn;
    const int32_t fromRow = coverNearBot ? y / 300 : centreRow;
    int64_t best = INT64_MAX;
    IntPoint cover{-1, -1};
    // The search square is at most 7 by 7 tiles, cut to the map and to the margins above, so cover
    // inside the closing zone is never chosen.
    for (int32_t column = std::max(mx, centreColumn - 3); column <= std::min(map.width() - 1 - mx, centreColumn + 3); ++column) {
        for (int32_t r = std::max(my, centreRow - 3); r <= std::min(map.height() - 1 - my, centreRow + 3); ++r) {
            const TileCell* cell = map.getCell(column, r);
            if (cell == nullptr || !cell->hides) {
                continue;
            }
            const int64_t d = int64_t{column - fromColumn} * (column - fromColumn) + int64_t{r - fromRow} * (r - fromRow);
            // On equal distance the earlier tile stays, lower column first and then lower row.
            // Testing the distance before the line means a line is traced only for a tile that
            // would win.
            if (d >= best) {
                continue;
            }
            // The point lies 100 units inside the tile on both axes: column 4 starts at 1,200 and
            // gives x = 1,300.
            const IntPoint point{(3 * column + 1) * 100, (3 * r + 1) * 100};
            if (needClearLine && !map.isLineClear(point.x, point.y, toX, toY)) {
                continue;
            }
            best = d;
            cover = point;
        }
    }
    if (cover.x >= 0) {
        toX = cover.x;
        toY = cover.y;
    }
    if (unitsSquared(x, y, toX, toY) < 200 * 200) {
        return false; // nearer than 200 units: no move
    }
    moveTo(toX, toY, false, 0);
    // Reached only after a move was ordered, and it aims at the final point, which may be the
    // cover tile. The brain asks for this when it retreats, dodges or roams with health below 60
    // percent, so that a movement ability can speed the way.
    if (useAbilities) {
        abilitiesAt(toX, toY);
    }
    return true;
}

bool CharacterObject::abilitiesAt(int32_t atX, int32_t atY) {
    const Battle* b = battle();
    if (b == nullptr) {
        return false;
    }
    const TileMap& map = b->tileMap;
    const bool flipped = flippedView();
    // The aim is pulled into the view window around the bot, so a far destination becomes a point
    // at the window's edge in each axis.
    atX = std::clamp(atX, x - map.viewExtentLeftUnits(x), x + map.viewExtentRightUnits(x));
    atY = std::clamp(atY, y - map.viewExtentTopUnits(y, flipped), y + map.viewExtentBottomUnits(y, flipped));
    const uint8_t options[4] = {1, 1, 1, 0};
    // The first type that is taken ends the pass. The options count the target as open and allow
    // the super, because the aim is a place and not an enemy.
    for (const int32_t type : {2, 1, 3}) {
        if (useAbilityOfType(type, nullptr, nullptr, nullptr, atX, atY, false, options)) {
            return true;
        }
    }
    return false;
}

// Tries the abilities in a fixed order: dash, the support types, type 5, the main attack, and last
// a healing shot at an ally. seen goes down as the flag of useAbilityOfType, while the other three
// conditions travel in the options.
void CharacterObject::useAbilitiesOn(CharacterObject& enemy, bool seen, bool inOpen, bool lowLineClear, bool superAllowed) {
    Battle* b = battle();
    if (b == nullptr || row == nullptr) {
        return;
    }
    // Hesitation: low difficulties let human players off now and then; the draw is made at every difficulty.
    const int32_t hesitation = b->random(100);
    const int32_t difficulty = botDifficulty();
    // A draw of 60 holds a difficulty 0 bot back but lets difficulty 1 act; from difficulty 2 the
    // threshold is 0 and no draw is below it.
    const int32_t threshold = difficulty == 0 ? 70 : difficulty == 1 ? 50 : 0;
    if (hesitation < threshold && !enemy.isBot && isPlayerCharacter(enemy)) {
        return;
    }
    // The two draws stand in statements of their own because C++ does not fix the order in which
    // call arguments are evaluated; inside the clampIntoMap call the x and y values could swap.
    const int32_t jitterX = b->nextInRange(-150, 150);
    const int32_t jitterY = b->nextInRange(-150, 150);
    const IntPoint aim = clampIntoMap(b->tileMap, enemy.x + jitterX, enemy.y + jitterY);
    const bool playerLike = isPlayerCharacter(enemy) || enemy.rowKind() == 16 || enemy.rowKind() == 1;
    const AbilityRowInfo* first = firstAbility();
    // A bot whose first ability moves it may dash at any target; other bots dash only at player
    // characters and row kinds 16 and 1.
    const bool moving = first != nullptr && first->present() && first->movementKind != 0;
    // A target with a single maximum hit point is not worth the super, and a retreating caller can
    // forbid it too.
    const bool superOk = enemy.maxHitPoints > 1 && superAllowed;
    const uint8_t options[4] = {static_cast<uint8_t>(inOpen), static_cast<uint8_t>(lowLineClear),
                                static_cast<uint8_t>(superOk), 0};
    // Dashes (type 2) go at the aim point, except the battle's one dash that bots leave alone.
    const AbilityRowInfo* skipped = nullptr;
    for (const AbilitySlot& slot : abilities) {
        if (slot.ability != nullptr && b->botSkippedAbilityId != 0 && slot.ability->globalId == b->botSkippedAbilityId) {
            skipped = slot.ability;
        }
    }
    if ((playerLike || moving) && useAbilityOfType(2, nullptr, skipped, nullptr, aim.x, aim.y, seen, options)) {
        return;
    }
    if (playerLike) {
        // The results are ignored on purpose of order: one type being taken does not end the pass,
        // and the later types and the main attack are still tried.
        for (const int32_t type : {3, 6, 7, 8, 9, 10}) {
            useAbilityOfType(type, nullptr, nullptr, nullptr, 0, 0, seen, options);
        }
    }
    if (seen) {
        int32_t companions = 0;
        for (const GameObject* object : manager->objects()) {
            companions += object != this && object->objectType() == 0 && object->owner == owner ? 1 : 0;
        }
        // Aimed at the bot's own position, so the distance is 0 and no reach can rule it out. With
        // another object of the same owner around, it is used only when the super is available.
        if ((companions == 0 || canUseSuper()) && useAbilityOfType(5, nullptr, nullptr, nullptr, x, y, true, options)) {
            return;
        }
    }
    // The second ability heals allies when its shot covers an area.
    const AbilityRowInfo* support = nullptr;
    if (const AbilityRowInfo* second = secondAbility(); second != nullptr && second->present() && second->projectileId != 0) {
        const ObjectRow* shot = b->rowCache != nullptr ? b->rowCache->find(second->projectileId) : nullptr;
        if (shot != nullptr && shot->areaRowId > 0) {
            support = second;
        }
    }
    // The healing ability is passed as the excepted row, so a shot that could serve an ally is not
    // spent on the enemy here.
    if (useAbilityOfType(0, nullptr, support, nullptr, aim.x, aim.y, seen, options)) {
        if (!abilities.empty() && abilities[0].ability != nullptr && abilities[0].ability->lockFlag) {
            // Intervals are in milliseconds and a tick is 50 of them: 400 ms plans the next think
            // 8 ticks ahead. That think considers only the fight goal and orders no new move.
            scheduledThinkTick = b->tick + abilities[0].ability->attackIntervalMs / 50;
        }
        return;
    }
    // Reached only when no attack was taken. The ally must also be in a clear line, and the shot
    // is then limited to the support row.
    if (superOk && support != nullptr) {
        CharacterObject* ally = weakestAlly();
        if (ally != nullptr && b->tileMap.isLineClear(x, y, ally->x, ally->y)) {
            const uint8_t all[4] = {1, 1, 1, 0};
            useAbilityOfType(0, support, nullptr, nullptr, ally->x, ally->y, true, all);
        }
    }
}

CharacterObject* CharacterObject::weakestAlly() const {
    const Battle* b = battle();
    if (b == nullptr || manager == nullptr) {
        return nullptr;
    }
    const bool flipped = flippedView();
    CharacterObject* best = nullptr;
    int32_t lowest = 999999999;
    for (CharacterObject* c : manager->characters()) {
        if (!c->isAlive() || c->team != team || !isPlayerCharacter(*c) || healthPercent(*c) > 50 ||
            !b->tileMap.isInViewWindow(x, y, c->x, c->y, 0, 0, 0, flipped) || !manager->isVisibleTo(b->tileMap, x, y, const_cast<Battle*>(b)->getTeamMarkers(team), c->x, c->y, flipped, team)) {
            continue;
        }
        // Compares hit points, not percentages, among allies at half health or less: 900 of 2,000
        // is chosen over 1,200 of 5,000. On a tie the earlier character stays.
        if (c->hitPoints < lowest) {
            lowest = c->hitPoints;
            best = c;
        }
    }
    return best;
}

void CharacterObject::chooseEmote() {
    Battle* b = battle();
    BattlePlayer* player = b != nullptr ? b->getPlayer(owner) : nullptr;
    if (player == nullptr) {
        return;
    }
    // A sequence of the owner's own: the shared one is left exactly as it was.
    int32_t* state = b->getRandom();
    // Nothing may return between this line and the restore at the end, or the battle would go on
    // with the emote sequence in place of its shared one.
    const int32_t saved = *state;
    *state = static_cast<int32_t>(static_cast<uint32_t>(player->index) + b->randomSeed);
    const int32_t last = player->lastEmoteTick;
    const int32_t cooldown = last <= 0 ? 0 : b->emoteCooldownTicks + 20;
    // The state restarts from the same seed on each call, so this wait repeats from tick to tick
    // and the deadline stands still. A wait of 10 adds 200 ticks. The combat condition further
    // asks for 60 ticks since the last fight.
    const int32_t wait = b->random(60);
    if (b->tick >= last + cooldown + wait * 20 && b->tick >= lastCombatTick + 60) {
        const int32_t r = b->random(100);
        // Splits the draw into shares of 35, 35, 20 and 10 in a hundred for emotes 4, 3, 2 and 1.
        player->lastEmote = r < 35 ? 4 : r < 70 ? 3 : r < 90 ? 2 : 1;
        player->lastEmoteTick = b->tick;
    }
    *state = saved;
}

void CharacterObject::runDebugBrain() {
    Battle* b = battle();
    const int32_t t = b->tick;
    // Acts at the earliest on every third tick: after acting at 100 the next turn is 103.
    if (t <= nextThinkTick + 2) {
        return;
    }
    const int32_t baseX = team == 0 ? 2000 : 3000;
    const int32_t offsetX = b->nextInRange(-500, 500);
    const int32_t baseY = y > 5000 ? 2500 : 6000; // "above" on the map: the larger y
    const int32_t offsetY = b->nextInRange(-300, 300);
    botRetreating = true;
    nextThinkTick = t;
    // Looks with the third argument false first and widens the search only when that finds nobody;
    // seen remembers which of the two succeeded.
    CharacterObject* enemy = bestEnemy(false, false, false, knownEnemies);
    const bool seen = enemy != nullptr;
    if (enemy == nullptr) {
        enemy = bestEnemy(false, false, true, knownEnemies);
    }
    if (enemy == nullptr) {
        return;
    }
    useAbilitiesOn(*enemy, seen, true, true, true);
    abilitiesAt(baseX + offsetX, baseY + offsetY);
}

// Has to be called on every tick, because scheduledThinkTick is matched by equality: a skipped
// tick would lose the planned follow-up attack.
void CharacterObject::runBotBrain() {
    Battle* b = battle();
    if (b == nullptr || row == nullptr || !isBot || botSuspended || rowKind() == 16 || rowKind() == 1) {
        return;
    }
    if (b->debugBrain) {
        runDebugBrain();
        return;
    }
    if (b->endCheckPaused || linkTicks != 0) {
        return;
    }
    const int32_t t = b->tick;
    // Placed before the interval test, so emotes are considered on every tick that gets this far
    // and not only when the bot thinks.
    if (b->variant != 1 && b->variant != 6 && b->variant != 7) {
        chooseEmote();
    }
    const int32_t difficulty = botDifficulty();
    // The test below is strictly greater, so the real gap is one tick longer: difficulty 3 with a
    // think at 100 thinks again at 111. Lower difficulties wait 21 ticks, higher ones 7.
    const int32_t interval = b->debugRun ? 6 : difficulty < 3 ? 20 : difficulty == 3 ? 10 : 6;
    if (thinkNow) {
        thinkNow = false;
    } else if (!(t > nextThinkTick + interval || t == scheduledThinkTick)) {
        return;
    }
    if (BattlePlayer* player = b->getPlayer(owner)) {
        player->idleTicks = 0;
    }
    // Must come before the choice, which reads knownEnemies for the target and for the strength of
    // the enemy group.
    perceiveEnemies();
    // Catches the moment the super becomes available: this think is spent on setting the hold, so
    // the next one may fire it at once. superSeen is refreshed after each full think, which arms
    // the step again once the charge has been spent.
    if (!superSeen && canUseSuper()) {
        if (BattlePlayer* player = b->getPlayer(owner)) {
            ++player->superHolds;
        }
        superPending = true;
        superSeen = true;
        nextThinkTick = t;
        return;
    }
    // A busy bot uses up its think, so it waits a full interval before looking again.
    if (isBusy()) {
        nextThinkTick = t;
        return;
    }
    thinkAndAct(t);
    superSeen = canUseSuper();
}

// Replaces the chosen goal while the bot carries an item. False leaves the decision to the normal
// goals; true ends the think even when no move was found, for example in mode 16 without a drop
// point.
bool CharacterObject::runCarryErrand(int32_t t) {
    Battle* b = battle();
    const int32_t mode = b != nullptr ? b->gameMode : -1;
    if (b == nullptr || (mode != 5 && mode != 16 && mode != 21 && mode != 22)) {
        return false;
    }
    const TileMap& map = b->tileMap;
    const int32_t width = map.widthUnits();
    const int32_t height = map.heightUnits();
    botRetreating = true;
    nextThinkTick = t;
    if (mode == 5) {
        // To the middle of the own goal line; the shot probe only draws.
        moveTo(width / 2, team == 1 ? height - 1200 : 1200, false, 0);
        IntPoint shot;
        // The result is dropped, but the call has to stay: it may draw from the shared generator,
        // and later draws depend on that.
        shotProbe(shot);
    } else if (mode == 16) {
        // To a drop point ('8' marker) of the own half.
        const int32_t k = b->pickPlacementTile('8', -1, {}, 0, 0, team == 1 ? 2 : 1);
        // k numbers the cells row by row. On a map 20 tiles wide, 65 is column 5 and row 3, so the
        // move goes to (1500, 900).
        if (k >= 0 && map.width() > 0) {
            moveTo((k % map.width()) * 300, (k / map.width()) * 300, false, 0);
        }
    } else if (mode == 22) {
        // To the first mode object of another team.
        for (const int32_t objectId : b->mode22ObjectIds) {
            const GameObject* object = manager != nullptr ? manager->getObjectById(objectId) : nullptr;
            if (object == nullptr || object->team == team) {
                continue;
            }
            moveTo(object->x, object->y, false, 0);
            const int64_t d = unitsSquared(x, y, object->x, object->y);
            // The limits are squares less one: the draw happens from 2,100 units away with a held
            // super and from 1,200 units without.
            if (d > (superPending ? 4409999 : 1439999)) {
                b->random(100); // the distance probe
            }
            break;
        }
    } else {
        // Away from the enemies, the nearer the harder.
        int64_t sumX = 0;
        int64_t sumY = 0;
        for (const CharacterObject* c : manager->characters()) {
            if (!c->isAlive() || c->team == team || !isPlayerCharacter(*c)) {
                continue;
            }
            const int32_t d = unitDistance(x, y, c->x, c->y);
            // An enemy on the very same spot gives no direction, and the divisions below would be
            // by zero.
            if (d <= 0) {
                continue;
            }
            // At 900 units the weight is 7,000, and from 2,700 units on it stays at 1,000.
            // Dividing by d afterwards makes each enemy push with its weight alone, and the factor
            // 1,000 keeps the integer division from losing the direction.
            const int64_t weight = int64_t{std::clamp(10 - d / 300, 1, 10)} * 1000;
            sumX += (int64_t{x} - c->x) * weight / d;
            sumY += (int64_t{y} - c->y) * weight / d;
        }
        const int64_t length = isqrt64(sumX * sumX + sumY * sumY);
        // The length is 0 without enemies or when their pushes cancel out; the bot then gets no
        // new move and nothing is drawn.
        if (length > 0) {
            IntPoint p = clampIntoMap(map, static_cast<int32_t>(x + sumX * 3000 / length), static_cast<int32_t>(y + sumY * 3000 / length));
            // The point 3,000 units away is shifted on x and then on y, in separate statements so
            // that the draws keep their order, and is brought back into the map each time.
            p = clampIntoMap(map, p.x + b->random(3000) - 1500, p.y);
            p = clampIntoMap(map, p.x, p.y + b->random(3000) - 1500);
            moveTo(p.x, p.y, false, 0);
        }
    }
    return true;
}

// Needs a battle, which runBotBrain has checked. Slot 0 of goal is the fight, 1 the retreat and 3
// the objective. Every way out sets nextThinkTick, the errand doing it itself; a new branch must
// do the same or the bot would think again on the next tick.
void CharacterObject::thinkAndAct(int32_t t) {
    Battle* b = battle();
    const TileMap& map = b->tileMap;
    const int32_t width = map.widthUnits();
    const int32_t height = map.heightUnits();
    const int32_t health = healthPercent(*this);

    // ---- evaluation ----
    goal = BotGoal{};
    botRetreating = false;
    const int32_t mode = b->gameMode;
    const bool zoneLike = mode == 17 || mode == 23 || mode == 26;
    // At 50 ms a tick, objectives are ignored for the first 15 seconds, or the first 3 in zone
    // modes.
    if (t >= (zoneLike ? 60 : 300)) {
        const std::vector<const ObjectRow*> rows = objectiveRows(*b, *this);
        GameObject* objective = rows.empty() ? nullptr : objectiveObject(rows, team);
        if (objective != nullptr) {
            IntPoint p{objective->x, objective->y};
            const int32_t radius = objectiveRadius(mode);
            if (radius > 0) {
                IntPoint v{radius, 0};
                // Lands on the circle around the zone's centre, not somewhere inside it. The draw
                // is made only in modes that have a radius.
                rotateVector(v, b->random(360));
                p.x += v.x;
                p.y += v.y;
            }
            const int32_t d = unitDistance(x, y, p.x, p.y);
            // Near and healthy makes an objective attractive: 600 units away at 80 percent health
            // gives -30 + 80 + 10 = 60 before the draw, while 2,000 units away gives -10, raised
            // to 1.
            int32_t score = b->random(20) + std::max(1, -d / 20 + health + 10);
            if (zoneLike) {
                // A zone is held by the team: each teammate already nearer to the point (and inside the
                // zone) makes it a quarter as worth going to.
                score = b->random(20) + std::max(1, health / 5 + (mode == 23 ? 100 : 5));
                const int64_t dd = int64_t{d} * d;
                const int64_t rr = int64_t{radius} * radius;
                for (const CharacterObject* c : manager->characters()) {
                    const int64_t cd = unitsSquared(c->x, c->y, p.x, p.y);
                    // All distances are compared as squares. Every match divides again and
                    // truncates, so a score of 40 with two nearer teammates becomes 10 and then 2.
                    if (c != this && c->isAlive() && c->team == team && cd < dd && cd < rr) {
                        score /= 4;
                    }
                }
            }
            if (objective->objectType() == 3 && objective->row != nullptr && objective->row->kind == 0) {
                // For these objects health does not matter and distance weighs less: 1,200 units
                // away still gives 90 before the draw.
                score = b->random(20) + std::max(1, -d / 60 + 110);
            }
            goal.score[3] = score;
            goal.point[3] = p;
        }
    }
    CharacterObject* enemy = bestEnemy(false, false, true, knownEnemies);
    bool seen = false;
    bool inOpen = false;
    bool lowLineClear = false;
    if (enemy != nullptr && map.isLineClear(x, y, enemy->x, enemy->y)) {
        seen = inOpen = true;
    } else if (CharacterObject* visible = bestEnemy(false, false, false, knownEnemies)) {
        enemy = visible;
        seen = inOpen = true;
    } else if ((enemy = bestEnemy(false, false, true, knownEnemies)) != nullptr) {
        seen = map.isLineClear(x, y, enemy->x, enemy->y);
        // A target can be open without being seen, when only the line past solid walls is clear.
        // Shots with botFlagA or botFlagB may then still be fired at it.
        inOpen = seen || map.isLineClearOfSolidWalls(x, y, enemy->x, enemy->y);
    }
    const bool known = targetKnown;
    int32_t fightWill = 0;
    if (enemy != nullptr) {
        lowLineClear = map.isLineClearOfLowObstacles(x, y, enemy->x, enemy->y);
        // Strength of the two sides near the bot and its target.
        int32_t allies = 0;
        for (const CharacterObject* c : manager->characters()) {
            // A teammate near both the bot and the target counts once. The bot is left out because
            // its own health enters the sum below in full.
            if (c != this && c->isAlive() && c->team == team &&
                (withinUnits(*c, x, y, kGroupRadius) || withinUnits(*c, enemy->x, enemy->y, kGroupRadius))) {
                allies += healthPercent(*c);
            }
        }
        int32_t enemies = 0;
        int64_t centreX = enemy->x;
        int64_t centreY = enemy->y;
        int32_t groupSize = 1;
        for (const CharacterObject* c : knownEnemies) {
            // The target is not part of the enemies sum, but it is part of the centre, which is
            // why groupSize starts at 1 and the division below is never by zero.
            if (c != enemy && (withinUnits(*c, x, y, kGroupRadius) || withinUnits(*c, enemy->x, enemy->y, kGroupRadius))) {
                enemies += healthPercent(*c);
                centreX += c->x;
                centreY += c->y;
                ++groupSize;
            }
        }
        const IntPoint centre{static_cast<int32_t>(centreX / groupSize), static_cast<int32_t>(centreY / groupSize)};
        // Example: allies 150, health 80, other enemies 100, an unprotected target and 2 points
        // held give 45 + 80 - 30 + 100 - 20 - 100 = 75 before the mode has its say.
        int32_t will = allies * 30 / 100 + health + (isSpecialBattleKind(mode) ? 0 : -enemies * 30 / 100) +
                       enemy->heldPoints * 5 + (enemy->spawnProtected ? 0 : 100) - heldPoints * 10 - 100;
        // A first slot below 1,000 charge can turn the decision: the 75 of the example falls to
        // 15, under the limit of 40 for a fight.
        if (!abilities.empty() && abilities[0].charge < 1000) {
            will -= 60;
        }
        // The modes below count from h, so h - 100 leaves the will as it was, h - 140 takes 40
        // away and h + 200 adds 300.
        const int32_t h = will + 100;
        if (mode == 0) {
            int32_t own = 0;
            int32_t other = 0;
            teamScoreSums(*b, team, own, other);
            // With a target of 10, early holds while both sums are under 9. After that a trailing
            // bot gains 300 when a lead deadline is running and 40 otherwise, a leading one loses
            // 40, and a tie changes nothing.
            const bool early = own < b->scoreTarget - 1 && other < b->scoreTarget - 1;
            if (own < other) {
                will = early ? h - 100 : b->leadDeadlineTick != 0 ? h + 200 : h - 60;
            } else {
                will = early || other >= own ? h - 100 : h - 140;
            }
        } else if (mode == 6 || mode == 9 || mode == 10 || mode == 14) {
            if (isPlayerCharacter(*enemy)) {
                will = h + damageBonusPercent - enemy->damageBonusPercent - 100;
            }
        } else if (mode == 17) {
            // The zone race: behind, the bots fight the harder the more they trail, and hard at the end.
            const int32_t own = b->teamScore(team);
            const int32_t other = b->teamScore(team ^ 1);
            const int32_t lastStretch = getModeDurationTicks(17) - 400;
            // Trailing by 15 gives an extra of 50, which raises the will by 170 in all; level or
            // ahead it rises by 20. In the last 400 ticks the rise is 320 when behind and 120
            // otherwise.
            const int32_t extra = t < lastStretch ? (own < other ? (other - own) * 10 - 100 : -100) : (own < other ? 200 : 0);
            will = h + 20 + extra;
        } else if (mode == 3) {
            int32_t own = 0;
            int32_t other = 0;
            teamScoreSums(*b, team, own, other);
            const bool lastStretch = t >= getModeDurationTicks(3) - 400;
            // Before the last 400 ticks neither side's will changes. In them a trailing bot gains
            // 300 and a leading one loses 30; a tie leaves the will alone throughout.
            if (own < other) {
                will = lastStretch ? h + 200 : will;
            } else if (other < own) {
                will = h + (lastStretch ? 0 : 30) - 130;
            }
        } else if (mode == 7) {
            if (t >= getModeDurationTicks(7) - 400 && team == 0) {
                will = h;
            }
        } else {
            // Cancels out for most bots, since 100 + 30 - 130 is 0; row kind 21 ends up 30 lower.
            will = h + (rowKind() == 21 ? 0 : 30) - 130;
        }
        will += b->nextInRange(-10, 10);
        // The mode and team are tested first, so other bots do not make this draw.
        if (mode == 7 && team == 1 && b->nextInRange(0, 10) < 4) {
            will += 300;
        }
        fightWill = will;
        // Within two tiles of both a side edge and a top or bottom edge there is little room to
        // fall back, so the bot fights whatever its will.
        const bool cornered = (x < 600 || x > width - 600) && (y < 600 || y > height - 600);
        if (will > 40 || cornered) {
            int32_t dx = enemy->x - x;
            int32_t dy = enemy->y - y;
            scaleToLength(dx, dy, kPlanDistance);
            // The target's own position is the fallback when no try finds a walkable point with a
            // clear line. The tries lie 1,200 units toward the target, turned by up to 60 degrees
            // either way.
            IntPoint plan{enemy->x, enemy->y};
            for (int32_t i = 0; i < kPlanTries; ++i) {
                IntPoint v{dx, dy};
                rotateVector(v, b->nextInRange(-60, 60));
                const IntPoint p = clampIntoMap(map, x + v.x, y + v.y);
                if (walkableAt(map, p) && map.isLineClear(p.x, p.y, enemy->x, enemy->y)) {
                    plan = p;
                    break;
                }
            }
            // Weak targets and those holding points attract: 30 percent health and nothing held
            // gives 75 before the draw, full health gives 5.
            int32_t score = (isSpinning() ? 100 : 0) +
                            enemy->heldPoints * 5 + b->random(20) - healthPercent(*enemy) + 105;
            if (rowKind() == 21 && (enemy->rowKind() == 16 || enemy->rowKind() == 1)) {
                score /= 2;
            }
            goal.score[0] = score;
            goal.point[0] = clampIntoMap(map, plan.x, plan.y);
        } else {
            int32_t dx = centre.x - x;
            int32_t dy = centre.y - y;
            scaleToLength(dx, dy, kPlanDistance);
            IntPoint plan{-1, -1};
            for (int32_t i = 0; i < kPlanTries; ++i) {
                IntPoint v{dx, dy};
                rotateVector(v, b->nextInRange(-45, 45));
                const IntPoint p = clampIntoMap(map, x - v.x, y - v.y);
                // The reverse of the fight test: the line to the group's centre must be blocked,
                // so the point offers cover.
                if (walkableAt(map, p) && !map.isLineClear(p.x, p.y, centre.x, centre.y)) {
                    plan = p;
                    break;
                }
            }
            if (plan.x < 0) {
                // No cover away from the group: straight back, a little to the side.
                const int32_t sideX = b->nextInRange(-150, 150);
                const int32_t sideY = b->nextInRange(-150, 150);
                // This last resort is clamped into the map but not tested for being walkable.
                plan = clampIntoMap(map, x - dx + sideX, y - dy + sideY);
            }
            // The retreat grows more urgent with lost health and with points to lose: 30 percent
            // health and 2 points held give 100 before the draw. Only one of slots 0 and 1 is
            // filled in a think.
            goal.score[1] = heldPoints * 15 + b->random(20) - health + 100;
            goal.point[1] = plan;
        }
    }

    // ---- decision ----
    int32_t chosen = -1;
    if (t == scheduledThinkTick) {
        // A planned follow-up looks at the fight alone; without a positive fight score it counts
        // as no goal.
        chosen = goal.score[0] >= 1 ? 0 : -1;
    } else {
        int32_t bestScore = 0;
        for (int32_t i = 0; i < 4; ++i) {
            // Starting from 0 with a strict comparison means scores of 0 or less never win, and a
            // tie goes to the lower slot, so a fight beats an objective.
            if (goal.score[i] > bestScore) {
                bestScore = goal.score[i];
                chosen = i;
            }
        }
    }
    const bool mainActive = hasActiveAbility(0);
    const int32_t superType = superSlot() >= 0 && abilities[static_cast<size_t>(superSlot())].ability != nullptr
                                  ? abilities[static_cast<size_t>(superSlot())].ability->type
                                  : -1;

    // ---- dispatch ----
    if (BattlePlayer* player = b->getPlayer(owner)) {
        // Entry 4 counts the thinks without a goal. The count is taken before the errand, so it
        // records the choice even when an errand overrides it.
        ++player->botChoices[chosen < 0 ? 4 : chosen];
    }
    if (carriedItem != nullptr && runCarryErrand(t)) {
        return;
    }
    if (chosen < 0) {
        nextThinkTick = t;
        if (mainActive) {
            return;
        }
        const GameObject* shot = incomingProjectile(600);
        // The type test must come before the casts. An aimX of -1 is treated as a projectile
        // without an aim point, and such a shot is not dodged.
        if (shot != nullptr && shot->objectType() == 1 && static_cast<const ProjectileObject*>(shot)->aimX != -1) {
            int32_t dx = static_cast<const ProjectileObject*>(shot)->aimX - x;
            int32_t dy = static_cast<const ProjectileObject*>(shot)->aimY - y;
            scaleToLength(dx, dy, 600);
            // Steps 600 units directly away from the place the projectile is aimed at, not from
            // the projectile itself.
            const IntPoint p = clampIntoMap(map, x - dx, y - dy);
            botRetreating = true;
            botMove(p.x, p.y, health < 60, true, false, false);
            return;
        }
        // Roam: near the nearest human ally around the centre, else about the map's centre.
        const int32_t square = mode == 2 || mode == 7 || mode == 11 ? 12000 : 2100;
        const CharacterObject* lead = nullptr;
        int64_t nearest = int64_t{9999999} * 9999999;
        for (const CharacterObject* c : manager->characters()) {
            if (c != this && c->isAlive() && c->team == team && isPlayerCharacter(*c) && !c->isBot &&
                std::abs(c->x - width / 2) <= square && std::abs(c->y - height / 2) <= square) {
                const int64_t d = unitsSquared(x, y, c->x, c->y);
                if (d < nearest) {
                    nearest = d;
                    lead = c;
                }
            }
        }
        IntPoint p;
        if (lead != nullptr) {
            p.x = lead->x + b->random(301) - 150;
            p.y = lead->y + b->random(301) - 150;
        } else {
            p.x = width / 2 + b->random(1201) - 600;
            p.y = height / 2 + b->random(1201) - 600;
            if (mode == 2 || mode == 11) {
                // Toward the enemy's last turret, or deep into the enemy's half when none stands.
                const CharacterObject* turret = nullptr;
                for (const CharacterObject* c : manager->characters()) {
                    if (c->isAlive() && c->team != team && c->rowKind() == 6) {
                        turret = c;
                    }
                }
                if (turret != nullptr) {
                    p = {turret->x, turret->y};
                } else {
                    p.y = team == 0 ? b->random(601) + 2700 : height - b->random(601) - 2700;
                }
            }
            // Spreads bots without a lead over three lanes by id: remainder 1 goes near the left
            // edge, 2 near the right edge, and 0 keeps the x chosen above, which may be the
            // turret's.
            if (id % 3 == 1) {
                p.x = b->random(601) + 300;
            } else if (id % 3 == 2) {
                p.x = width + b->random(601) - 900;
            }
        }
        const int32_t jitterX = b->nextInRange(-300, 300);
        const int32_t jitterY = b->nextInRange(-300, 300);
        p = clampIntoMap(map, p.x + jitterX, p.y + jitterY);
        botMove(p.x, p.y, health < 60, true, false, false);
        // The nearest breakable obstacle close by is shot at.
        int64_t nearestObstacle = INT64_MAX;
        IntPoint obstacle{-1, -1};
        // Walks the map except its last column and last row, and keeps the first of equally near
        // obstacles.
        for (int32_t column = 0; column <= map.width() - 2; ++column) {
            for (int32_t r = 0; r <= map.height() - 2; ++r) {
                const TileCell* cell = map.getCell(column, r);
                if (cell == nullptr || cell->tile == nullptr || !cell->tile->blocksMovement || !cell->tile->isSpecialBlocking()) {
                    continue;
                }
                const int64_t d = unitsSquared(x, y, column * 300 + 150, r * 300 + 150);
                if (d < nearestObstacle) {
                    nearestObstacle = d;
                    obstacle = {column * 300 + 150, r * 300 + 150};
                }
            }
        }
        // The limit is 1,500 squared, so obstacles from five tiles away on are left alone.
        if (obstacle.x >= 0 && nearestObstacle < 2250000) {
            const bool clear = map.isLineClearIgnoringSpecial(x, y, obstacle.x, obstacle.y);
            // The third option is 0, so no super is spent on an obstacle and only the first slot
            // can fire.
            const uint8_t options[4] = {static_cast<uint8_t>(clear), static_cast<uint8_t>(clear), 0, 0};
            useAbilityOfType(0, nullptr, nullptr, nullptr, obstacle.x, obstacle.y, clear, options);
        }
        // Lane probe: draws only.
        if (b->random(100) < 30) {
            b->nextInRange(-600, 600);
            if (team == 1) {
                b->nextInRange(0, 1200);
            } else {
                b->nextInRange(-1200, 0);
            }
        }
        return;
    }
    if (mainActive) {
        if (isSpinning()) {
            // The spin steers itself: toward the target, or the map's centre without one.
            const IntPoint toward = enemy != nullptr ? IntPoint{enemy->x, enemy->y} : IntPoint{width / 2, height / 2};
            // Only the spin's goal angle is changed; while the main ability is active no move or
            // new ability is ordered, whatever goal was chosen.
            spinGoalAngle = fixedAtan2(toward.x - x, toward.y - y);
        }
        nextThinkTick = t;
        return;
    }
    if (chosen == 1) {
        botRetreating = true;
        // Takes cover nearest to the bot, within the search square around the retreat point,
        // because reaching it soon matters more than ending exactly at the point.
        botMove(goal.point[1].x, goal.point[1].y, health < 60, true, false, false);
        if (enemy != nullptr) {
            // A super of type 2 is a dash toward the aim point, which would undo the retreat, so
            // the super is forbidden then.
            useAbilitiesOn(*enemy, seen, inOpen, lowLineClear, superType != 2);
        }
        nextThinkTick = t;
        return;
    }
    if (chosen >= 2) {
        botRetreating = true;
        moveTo(goal.point[chosen].x, goal.point[chosen].y, false, 0);
        // With a negative will and health under 70 percent the bot only walks to its objective and
        // does not provoke the enemy.
        if (enemy != nullptr && !(fightWill < 0 && health < 70)) {
            useAbilitiesOn(*enemy, seen, inOpen, lowLineClear, true);
        }
        nextThinkTick = t;
        return;
    }
    // A planned follow-up skips the movement and goes straight to the attack, leaving the current
    // move as it is.
    if (t != scheduledThinkTick) {
        const IntPoint fight = goal.point[0];
        if (mode == 7 && team == 1) {
            if (known) {
                // In reach of the first ability the bot looks for cover around itself instead of the point.
                const int32_t reach = firstAbilityReach(*row);
                // Kept 200 units short of the full reach: a reach of 2,700 counts from under 2,500
                // units.
                const bool inReach = enemy != nullptr && seen && unitDistance(x, y, enemy->x, enemy->y) < reach - 200;
                botMove(fight.x, fight.y, false, false, true, inReach);
            } else {
                // The four draws alternate between position and jitter, and each has its own
                // statement. Merging them into the call below would leave their order open.
                const int32_t px = width / 2 + b->random(1201);
                const int32_t jitterX = b->nextInRange(-300, 300);
                const int32_t py = b->random(601);
                const int32_t jitterY = b->nextInRange(-300, 300);
                const IntPoint p = clampIntoMap(map, px + jitterX - 600, py + jitterY + 2700);
                botMove(p.x, p.y, false, true, false, false);
            }
        } else if (known) {
            if (mode == 7) {
                moveTo(fight.x, fight.y, false, 0);
            } else {
                // Cover is wanted here only with a clear line to the fight point, and the tile
                // nearest to that point wins.
                botMove(fight.x, fight.y, false, false, true, false);
            }
        }
    }
    if (enemy != nullptr) {
        useAbilitiesOn(*enemy, seen, inOpen, lowLineClear, true);
    }
    nextThinkTick = t;
}

// False means a direction was open. True means all eight were blocked, or that there is no battle;
// out then belongs to the direction whose line got farthest, or stays at the bot's position when
// none left the spot.
bool CharacterObject::openDirectionPoint(int32_t distance, IntPoint& out) {
    Battle* b = battle();
    out = {x, y};
    if (b == nullptr) {
        return true;
    }
    const int32_t r = b->random(360);
    int64_t best = 0;
    bool blocked = true;
    // Eight directions 45 degrees apart from a random start, so a call costs one draw however many
    // are tested.
    for (int32_t k = 0; k < 360; k += 45) {
        const IntPoint d{fixedRotateSecond(distance, 0, r + k), fixedRotate(distance, 0, r + k)};
        IntPoint stop;
        blocked = lineStopPoint(spawnSizeClass(), x, y, x + d.x, y + d.y, b->tileMap, stop, 0, 0);
        if (!blocked) {
            out = {x - d.x, y - d.y};
            break;
        }
        const int64_t dx = int64_t{stop.x} - x;
        const int64_t dy = int64_t{stop.y} - y;
        if (dx * dx + dy * dy > best) {
            best = dx * dx + dy * dy;
            out = {x - d.x, y - d.y};
        }
    }
    return blocked;
}

// Tests 20 points, 18 degrees apart, on a ring around the bot, starting at a random angle. The
// result is in sub-tiles of 100 units, not in units, and stays (-1, -1) on failure.
bool CharacterObject::freeSubTileAround(IntPoint& out) {
    Battle* b = battle();
    out = {-1, -1};
    if (b == nullptr) {
        return false;
    }
    const TileMap& map = b->tileMap;
    const int32_t sx = x / 100;
    const int32_t sy = y / 100;
    const int32_t reach = viewWindowSettings().horizontalReach;
    const int32_t r = b->random(360);
    for (int32_t k = 0; k < 360; k += 18) {
        const int32_t a = (r + k) % 360;
        // There are three sub-tiles to a tile, so a map 20 tiles wide allows 0 to 59. Near an edge
        // several angles can therefore test the same place.
        const int32_t cx = std::clamp(sx + fixedRotateSecond(reach, 0, a), 0, std::max(0, map.width() * 3 - 1));
        const int32_t cy = std::clamp(sy + fixedRotate(reach, 0, a), 0, std::max(0, map.height() * 3 - 1));
        if (map.isSubTileFree(spawnSizeClass(), cx, cy, false, false)) {
            out = {cx, cy};
            return true;
        }
    }
    return false;
}

bool CharacterObject::shotProbe(IntPoint& out) {
    Battle* b = battle();
    out = {-1, -1};
    if (b == nullptr || manager == nullptr) {
        return false;
    }
    for (const CharacterObject* c : manager->characters()) {
        // The limit is 450 squared plus one, so a character exactly 450 units away still blocks
        // the probe. Carriable characters do not, while one without a row does.
        if (c != this && c->isAlive() && (c->row == nullptr || !c->row->carriable) && unitsSquared(x, y, c->x, c->y) < 202501) {
            return false;
        }
    }
    const TileMap& map = b->tileMap;
    const int32_t width = map.widthUnits();
    const int32_t height = map.heightUnits();
    const bool flipped = flippedView();
    std::vector<TeamMarker>* markers = b->getTeamMarkers(team);
    const auto seen = [&](int32_t px, int32_t py) {
        return manager->canSee(map, x, y, markers, px, py, flipped, team);
    };
    // The same line runCarryErrand walks to in mode 5; the two values belong together.
    const int32_t goalY = team == 1 ? height - 1200 : 1200;
    // Goes outward from the middle, one tile at a time on alternating sides, so the visible point
    // nearest to the middle wins.
    for (const int32_t offset : {0, -300, 300, -600, 600, -900, 900}) {
        if (seen(width / 2 + offset, goalY)) {
            out = {width / 2 + offset, goalY};
            return true;
        }
    }
    // The draw stands first in the condition and is made even on a map without columns. Only draws
    // under 30 go on to the wider search.
    if (b->random(100) >= 30 || map.width() <= 0) {
        return false;
    }
    const int32_t columns = map.width();
    const int32_t s = b->random(columns);
    // Distances in tiles, farthest first, so the longest visible shot is taken; a held super
    // doubles the first from 1,800 to 3,600 units.
    const int32_t steps[3] = {superPending ? 12 : 6, superPending ? 9 : 4, superPending ? 6 : 2};
    for (const int32_t k : steps) {
        const int32_t py = team == 1 ? y + k * 300 : y - k * 300;
        for (int32_t i = 0; i < columns; ++i) {
            // Starts at a random column and wraps round: with 20 columns and s = 18 the order is
            // 18, 19, 0, 1 and so on, each column once.
            const int32_t px = ((s + i) % columns) * 300 + 100;
            if (seen(px, py)) {
                out = {px, py};
                return true;
            }
        }
    }
    return false;
}

} // namespace ql
