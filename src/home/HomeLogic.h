#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/LongId.h"
#include "home/Command.h"
#include "home/HomeEventLists.h"
#include "home/HomeLogicParts.h"
#include "home/ProgressRecord.h"

namespace ql {

class CharacterData;
class CommandManager;
class HomeContext;
class HomeModelItem;
class HomeSettings;
struct GrantUnit;
class IndexedValueTable;
class GameData;
class PlayerState;
class RewardBundle;
class RewardEntryList;
struct RewardEntry;
struct RowIntPair;
struct HomeSelections;
struct SelectionChoice;
struct TeamRoomMember;
struct TierRow;

// Where the command manager hands each command that ran successfully. The base drops it (reset, then
// deleted), so a manager without a real sink keeps nothing.
class CommandSink {
public:
    virtual ~CommandSink() = default;
    // Releases whatever the sink still holds.
    virtual void shutdown() {}
    virtual void add(std::unique_ptr<Command> command);
};

// The sink of the home: keeps the executed commands, in execution order, for the next batch.
class CommandOutbox final : public CommandSink {
public:
    ~CommandOutbox() override;
    // Resets and drops every command held, from the last to the first.
    void shutdown() override;
    void add(std::unique_ptr<Command> command) override;
    // Hands over every command held (possibly none) and starts a new empty list.
    std::vector<std::unique_ptr<Command>> takeAll();
    size_t size() const { return commands_.size(); }

private:
    std::vector<std::unique_ptr<Command>> commands_;
};

// The player's home logic: the home context, the player state (not owned), the tick counter and the
// command manager that runs the due commands at each tick. Main thread only.
class HomeLogic {
public:
    HomeLogic();
    ~HomeLogic();
    HomeLogic(const HomeLogic&) = delete;
    HomeLogic& operator=(const HomeLogic&) = delete;

    // Marks the logic initialized, takes the context, attaches the player state (which must outlive the
    // logic or be detached with another init) and stores the home value.
    void init(std::unique_ptr<HomeContext> context, PlayerState* state, int32_t homeValue);
    // Replaces the context (the old one is deleted); nothing happens for the context already held.
    void setHomeContext(std::unique_ptr<HomeContext> context);
    // Runs the due commands, checks the context, then counts the tick.
    void tick();
    // Before the logic is deleted, in this order: tears down and deletes the connection's lists; the tick
    // returns to 0; drops every pending command and shuts the sink down; shuts down and deletes the first
    // home-side object; deletes the context; clears and deletes the small record and the battle lists; then
    // zeroes the rest (the second home-side object is deleted with it).
    void destroy();

    bool isInitialized() const { return initialized_; }
    int32_t getTick() const { return tick_; }
    HomeContext* getHomeContext() const { return context_.get(); }
    PlayerState* getPlayerState() const { return playerState_; }
    int32_t getHomeValue() const { return homeValue_; }
    CommandManager& getCommandManager() { return *manager_; }
    // The listener lists the commands raise once they ran (home/HomeEventLists.h). Who listens is no part
    // of the logic's state, so a screen holding the logic read-only joins and leaves them too.
    HomeEventLists& events() const { return events_; }
    const CommandManager& getCommandManager() const { return *manager_; }
    // The lists kept for the server connection, the small record and the battle lists: made with the
    // logic, null once destroy ran.
    ConnectionLists* connectionLists() const { return connectionLists_.get(); }
    LogicMarks* marks() const { return marks_.get(); }
    BattleLists* battleLists() const { return battleLists_.get(); }
    // The two objects of the home model's side (none until set; index 0 or 1, others are ignored). A
    // replaced object is shut down and deleted.
    void setHomeSideObject(int index, std::unique_ptr<LogicPart> object);
    LogicPart* homeSideObject(int index) const;
    // The value the command batch carries to describe the home state: 0 in this version.
    int32_t checksum() const { return 0; }

    // The tier table over the tier rows (built from the loaded tables by init; never null).
    const IndexedValueTable& getTierTable() const { return *tierTable_; }
    // Replaces the tier table (null gives an empty one).
    void setTierTable(std::unique_ptr<IndexedValueTable> table);
    // The context's settings record (the player's progress); null without a context.
    HomeSettings* getProgress() const;
    // A configuration value of the home model, its built-in default without an entry; 0 without a model.
    int32_t getConfig(int32_t id) const;

    // ---- tiers and tracks ----
    // The level track (5, 0) of the progress points, plus 2; 1 without progress.
    int32_t getLevelFromPoints() const;
    // Kind 10 (free) and 9 (premium): bit tier + 2 of the track's set; kind 6: kind6Progress - 2 >= tier.
    bool isTierClaimed(int32_t kind, int32_t track, int32_t tier) const;
    // max(0, extra + points - last threshold) / configuration value 39; 0 without track, tier or value.
    int32_t countClaimableTiersOf(int32_t kind, int32_t track, int32_t extra) const;
    // The same less the track's completed count.
    int32_t countClaimableTiers(int32_t kind, int32_t track, int32_t extra) const;
    // Tiers of (kind, track) reached by points that are not claimed.
    int32_t countUnclaimedReached(int32_t kind, int32_t track, int32_t points) const;
    // The tier when it is reached and not claimed; else null.
    const TierRow* getClaimableTierRow(int32_t kind, int32_t track, int32_t tier) const;
    // The sum of the first rewards' amounts of that type over the tiers reached by points.
    int32_t sumTierRewardOfType(int32_t kind, int32_t track, int32_t points, int32_t type) const;
    // Appends to out what completing the track gives now: for each tier of the given table on the track
    // (kind 10, or 9 while the track is premium) that its points reach and that is not claimed, from the
    // tier's rewards: a character-points reward (type 12) as {41, amount} past track 13, else {1, twice the
    // amount}; otherwise a copy of the first reward that can still be granted with those already in out,
    // or, on tracks up to 14, a copy of a first reward of type 6, 10, 14 or 40. Then a copy of extra for
    // each claimable tier past the last. Nothing without progress or the track.
    void collectTrackRewards(int32_t track, const IndexedValueTable& tiers, const RewardEntry& extra,
                             RewardEntryList& out) const;
    // collectTrackRewards over the logic's tier table with the track's filler entry.
    void collectDefaultTrackRewards(int32_t track, RewardEntryList& out) const;
    // How many free tiers past the track's points configuration value 42 buys, each costing its length.
    int32_t countAffordableTiers(int32_t track) const;
    // counterA = max(0, counterA + amount); the player's listener hears the change.
    void addToProgressCounter(int32_t amount);
    // Kind 10 / 9: marks the bit in the track's free / premium set; kind 6: kind6Progress = bit. Callers
    // pass the tier index + 2.
    void markTierClaimed(int32_t kind, int32_t track, int32_t bit);
    // Whether the tier may be claimed: 0 yes; 1 without player or context, while its claim is pending, or
    // for a tier of kind 9 or 10 without progress or track, or a reward the player cannot take (type 12
    // for a character not owned); 2 when it is not reached or already claimed; 3 for a premium tier of a
    // free track; 4 / 5 when the player already has what rows B / A of a type 39 / 41 reward would give.
    // The reward tested is the tier's first reward.
    int checkTierClaim(int32_t kind, const GameData* row, int32_t track, int32_t tier) const;
    // Claims the tier (the check's code when it refuses): its claim key becomes pending; rewards that
    // apply at once (types 13, 18, 29, 37, 44) mark the tier claimed here, the others wait for the server's
    // confirmation (the tier claim command) and are remembered as a claimed triple.
    // target: the claiming caller's record, handed on with a counter reward's notification (may be null).
    int claimTier(int32_t kind, const GameData* row, int32_t track, int32_t tier, void* target = nullptr);

    // ---- prices, checks and purchases (home/HomeChecks.cpp) ----
    // The exchange rates of the home: premium currency for an amount of the common currency (rate 0) or
    // of level points (rate 1) = ceil(100 x amount / rate), of well-known row E (rate 2); 0 for an amount
    // of 0 or less; INT32_MAX (never affordable) for a positive amount without a positive rate. Saturating.
    static int32_t exchangeRate(int which);
    static int32_t conversionAmount();
    static int32_t premiumFor(int which, int32_t amount);
    static int32_t premiumForCurrency(int32_t amount) { return premiumFor(0, amount); }
    static int32_t premiumForItems(int32_t amount) { return premiumFor(1, amount); }
    // The state of an offer or notice group by type: 1 the offer with the id (else at the position),
    // 2 the main offers, 4..6 the three notices, 8 the visible offers, 9 / 10 the offers of type 3 / 5;
    // 2 for any other type or without one.
    int32_t getStateByType(int32_t type, int32_t id, int32_t position) const;
    // The row is available: not null, not excluded by its own column, and, when server-gated, listed by
    // the model with an offset of 0 or less (passesServerGate). The columns: a table-23 entry's Disabled
    // and Flag3, a character's hidden flag (Flag2) and first character flag (Flag1); a row of another
    // table has neither.
    bool isRowAvailable(const GameData* row) const;
    // True for a row that is not gated; a gated row needs a model row entry with an offset of 0 or less.
    bool passesServerGate(const GameData* row, bool gated) const;
    // The model's value for the row is 1: the row cannot be chosen now (false without a model).
    bool isRowMarkedUnavailable(const GameData* row) const;
    // Price of the next level: the model's level-up price at the row's level.
    int32_t getLevelUpPrice(const GameData* row) const;
    // Points the row needs for its current level (tier (7, 0, level)'s threshold); 0 without the tier.
    int32_t getPointsForLevel(const GameData* row) const;
    // 0 or a refusal's code (the codes are documented at each definition).
    int checkRowUsable(const GameData* row) const;
    int checkOfferClaim(int32_t offerId) const;
    // Seconds left of an offer's time limit (its c, counted from the home data's arrival), at least 0; -1
    // for an offer without a limit (0 or less) or a context without an arrival time.
    int32_t offerSecondsLeft(const RewardBundle& offer) const;
    bool isOfferExpired(const RewardBundle& offer) const { return offerSecondsLeft(offer) == 0; }
    int checkOpenOffer(int32_t offerIndex, const GameData* row) const;
    int checkCombinedChoice(int32_t listIndex, int32_t index, bool value) const;
    int checkLimitedEventPurchase() const;
    int checkLevelUp(const GameData* row, bool usePremium) const;
    int checkUnlockItem(int32_t index, bool usePremium) const;
    int checkBuyRow(const GameData* row, const GameData* currencyRow) const;
    int checkSelection(const GameData* owner, const GameData* choice, int32_t slot, bool fromStore) const;
    int checkSelectionPurchase(const GameData* character, const GameData* choice, bool payWithBalance) const;
    int checkReleaseCostTarget(const GameData* row) const;
    int checkConvertResource(const GameData* row) const;
    // The purchases: each runs its check first and returns its code when it refuses (buyLimitedEventUnit
    // returns 0 then), changing nothing.
    int buyLimitedEventUnit();
    int levelUp(const GameData* row, bool usePremium);
    int unlockItem(int32_t index, bool usePremium);
    int buyRow(const GameData* row, const GameData* currencyRow);
    // Raises the character's level to level (at most the maximum level); its level points are raised to
    // what the new level needs. Nothing when the level is already reached or without a tier for it.
    void setCharacterLevel(const GameData* row, int32_t level, int reason);
    // The level the last setCharacterLevel that changed a level raised from (the screens show the step);
    // 0 before any.
    static int32_t levelBeforeLastSet() { return sLevelBeforeSet; }
    // A row of one of the four item classes bought through the cost list (2 to 5).
    static bool isRowOfListedClass(const GameData* row);
    // The character has the first character flag and a model entry with an offset above 0.
    bool isRowAnnounced(const GameData* row) const;
    // The newest track's points reach the tier at which it rewards the row.
    bool isRowReachedOnNewestTrack(const GameData* row) const;
    // No character of table 16 passes isCharacterPurchasable (true for an empty table).
    bool noCharacterPurchasable() const;
    // Some character of table 16 passes isCharacterPurchasable.
    bool anyCharacterPurchasable() const { return playerState_ != nullptr && !noCharacterPurchasable(); }
    // Some shown collectable character the player does not hold is of one of the listed item classes.
    bool hasMissingListedClassCharacter() const;

    // An item of table 29 the player may take now: it has an owner character the player holds, its kind
    // column (Int7) is 5 or 6, for kind 6 the progress owns its prerequisite item (its second reference),
    // and the progress does not own it yet.
    bool isNewItemAvailable(const GameData* item) const;
    bool anyNewItemAvailable() const;

    // ---- events (home/HomeEvents.cpp) ----
    // The progress's best score total a feature kind needs: 12 value 10036, 13 value 10037, 17 value
    // 10049; any other kind the threshold of the unlock tier (track (6, 0), reward type 13) that unlocks
    // it (kind 33 looked up as 7), 0 without one.
    int32_t getLimitForType(int32_t kind) const;
    // A feature kind the player has not reached yet (never while value 10018 or progress flag 6 is 1):
    // kinds 8, 10 and 11 below the best score of value 10043; kind 9 while the owned items of slot 4 sum to
    // no model value (PlayerState::sumOwnedVariantValues); 12, 13 and 17 below getLimitForType; 19 never;
    // any other kind while its unlock tier lies above the reached score tier.
    bool isFeatureLocked(int32_t kind) const;
    // Whether the model's event is offered to the player now (see the definition).
    bool isEventAvailable(const HomeModelItem& event) const;

    // ---- rows a collection screen offers (home/RowAvailability.cpp) ----
    // Whether the row may be offered in the screen's mode: 0 when it may, else the reason. Always 0 while
    // the model's value 6 is 1; 1 for a mode below 0, above 10 or in 6..9; 9 for a row given as the empty
    // choice; 0 for no row or mode 10. Modes 0..4 (rows of table 28): 4 when the row's character is one
    // whose base entry the player does not hold, 3 when the row asks for a newer progress track or a
    // higher level than the home has (its MinTrack, MinLevel), 5 when a home condition of the row is not
    // met (rowConditionsMet). Mode 5 (rows of table 52): 7 for the character's base entry, 8 for an event
    // id other than -1 that the home does not offer now (isEventIdOffered).
    int getRowAvailability(const GameData* row, bool emptyChoice, int32_t mode) const;
    // The home conditions of a table-28 row: the model offers events of its EventKind and its FeatureKind
    // is not locked (0 asks nothing); true for rows of other tables.
    bool rowConditionsMet(const GameData* row) const;
    // An event of the model (either list) with that id is offered now (isEventAvailable).
    bool isEventIdOffered(int32_t eventId) const;

    // ---- the collection (characters of table 16; home/CollectionQueries.cpp) ----
    // The model's row entry of the character; null without model or entry.
    const RowIntPair* findModelRowEntry(const GameData* row) const;
    // 0 not shown yet, 1 announced (inside its window), 2 waiting for the server, 3 released; 0 for a row
    // that is not a collectable character.
    int32_t getRowTimeState(const GameData* row) const;
    bool isRowReleased(const GameData* row) const { return getRowTimeState(row) == 3; }
    // A team room member with the character and the player's equipment for it: the chosen items of
    // params 4 and 5, the character's level, and the selection group's choices of slots 0 and 1 (value 1
    // when the group offers the choice to the character). Without a player state only the character.
    void fillMemberLoadout(TeamRoomMember& member, const GameData* character) const;
    // The character's value for a track number: -1 without base entry; its item class when it names no
    // release track; else max(class, release track - number + 4) clamped to 3..5.
    int32_t rowTrackValue(const GameData* row, int32_t trackNumber) const;
    // The model's level ladder at the character's value for the newest track.
    int32_t getLadderPriceForRow(const GameData* row) const;
    // (home/CollectionQueries.cpp) The premium price of a character: the ladder price, or the smaller of
    // it and the amount of the progress's offer for the row (offerAmountForModel) when there is one.
    int32_t getPriceForRow(const GameData* row) const;
    // A selectable character the collection shows (and the shop offers): no first flag, or a model row
    // entry with an offset below 1.
    bool isShownCollectable(const CharacterData& row) const;
    // Collectable characters without the first character flag, or with it and a model entry whose offset
    // is below 1, that the player owns (of item class 6 for the second).
    int32_t countOwnedCollectable() const;
    // The player's characters that are highlighted (CharacterData::isHighlighted): the home screen's
    // character badge.
    int32_t countOwnedHighlighted() const;
    int32_t countOwnedClass6Characters() const;
    // Collectable characters, table order: released; visible (no first flag, or a model entry, or owned);
    // by time state 1 and / or 2.
    std::vector<const GameData*> collectReleasedCharacters() const;
    std::vector<const GameData*> collectVisibleCharacters() const;
    std::vector<const GameData*> collectByTimeState(bool want1, bool want2) const;
    // Owned characters: one reaches the unlock level of items of kind 4 / 5, or the selection level (the
    // unlock level of gear slot 0); one's score is above value 10008; how many have list-4 points below
    // the maximum level's points.
    bool anyOwnedReachesLevel4() const;
    bool anyOwnedReachesLevel5() const;
    bool hasSelectionLevel(const GameData* row) const;
    bool anyOwnedHasSelectionLevel() const;
    bool hasCharacterAboveScoreCap() const;
    int32_t countOwnedBelowMaxPoints() const;
    bool hasMaxPoints(const GameData* row) const;

    // ---- the checks the home commands run before they change anything (home/HomeChecks.cpp) ----
    // True without a player state.
    bool lacksPlayer() const { return playerState_ == nullptr; }
    // 1 without player or context, else 0.
    int checkHasStateAndContext() const { return playerState_ == nullptr || context_ == nullptr ? 1 : 0; }
    // 1 without player or context, or when the progress has no track numbered number; else 0.
    int checkTrackMissing(int32_t number) const;
    // 1 without player or context; 2 for mode 1 or 2 when the player does not hold the row; else 0.
    int checkRowAccess(const GameData* row, int32_t mode) const;
    // 3 without player or for a row that is not an item (table 23); 1 when the player does not own it; 2
    // when it is already the selected one of its (character, param); else 0.
    int checkItemSelectable(const GameData* item) const;
    // 2 for a null row; 1 without player or when the row is not among the owned derived characters; 2
    // when the model marks the row (its value 1); else 0.
    int checkDerivedRow(const GameData* row) const;
    // The cost entry list's checks: 1 without context or row; 2 without the list; then 3 when the list
    // needs no selection and 4 when the row is not in the first group of the others (checkCostEntryRow),
    // 3 unless the row may leave the target (checkRemoveTarget); for checkTargetSwap 3 without a target,
    // 4 for the target's own row, 0 for a linked row of the target with its item class, else 5.
    int checkCostEntryRow(const GameData* row) const;
    int checkRemoveTarget(const GameData* row) const;
    int checkTargetSwap(const GameData* row) const;
    // The cost entry list and its target, as the checks over the target begin: 1 without context, 2
    // without the list, 3 without a target (list and target left as far as found); else 0.
    int32_t findCostTarget(const HomeSelections*& list, const SelectionChoice*& target) const;
    // What the screens show of a character's release: 6 while it is too early; for the next release 3
    // (newest track premium and the character reached on it), 0 (premium only), 2 (reached only) or 1;
    // otherwise 4, or 5 while the player holds fewer class-6 characters than the character asks for.
    int checkReleaseState(const GameData* row) const;
    // (home/OwnedItemChecks.cpp) 3 for a null row; 1 without progress or when the progress does not own
    // the item; 2 for a locked item (a table-29 row with its Flag1 set); else 0.
    int checkOwnedItem(const GameData* row) const;
    // 1 without a value, player or context; 2 when the value would change the extra value's bit 1 (the
    // extra value refuses it); else 0.
    int checkExtraRecord(const int32_t* value) const;
    // (home/HomeChecks.cpp) The price of a slot choice (a row of table 62) in well-known row E: its Int1
    // column; 0 for another row or none.
    static int32_t getChoicePrice(const GameData* choice);
    // (home/RowSetPlacement.cpp) Whether a table-52 or table-68 row may take position in the progress's row
    // set: 1 without player or progress or for a null row; 3 when the position is not one allowed for the
    // row (row_set::isPositionAllowed); 1 when the row's character is one whose base entry the player does
    // not hold; 4 when the row already holds that position; 0 for a free row (index column -1); else 0
    // when the row is in the set and 1 when it is not.
    int checkPlaceTable68Row(const GameData* row, int32_t position) const;
    // Applies one grant unit of the types the delivery routines do not apply themselves (characters and
    // levels, the well-known resource rows, the pool); false for a type it does not know.
    bool applyGrantType(const GrantUnit& unit, int reason, bool noCap);
    // Moves progress entry number along its threshold group (10, number): steps times (at least once) to
    // the end of the next threshold after its start; the start only grows. The distance moved, told to
    // the context's listener; -1 without the entry.
    int32_t advanceEntry(int32_t number, int32_t steps);
    // (home/ChoiceRows.cpp) Appends the choice rows (table 52, table order) the player may be offered:
    // with a class (not -1) other than 9, not excluded by the progress, of owner when one is given, and
    // whose character the player holds or bundle grants (none: only held ones).
    void collectChoiceRows(std::vector<const GameData*>& out, const GameData* owner, const RewardBundle* bundle) const;
    // The same with the characters that a list of rewards grants (its entries of type 3 or 30) in place
    // of the bundle's; a null list grants none.
    void collectChoiceRowsGranted(std::vector<const GameData*>& out, const GameData* owner,
                                  const RewardEntryList* granted) const;
    // (home/ChoiceRows.cpp) Some choice row of collectChoiceRows (owner, no bundle) has the class.
    bool hasChoiceOfClass(const GameData* owner, int32_t choiceClass) const;
    // (home/SelectionQueries.cpp) The level of the first tier of the track (kind, id), in track order,
    // that is not claimed yet; -1 when every tier is claimed or the track is missing.
    int32_t firstUnclaimedLevel(int32_t kind, int32_t id) const;
    // The character's level has reached the unlock level of param-4 items.
    bool isLevelCapped(const GameData* character) const;
    // The level at which items of the row's param unlock; whether the player's level of the item's
    // character has reached it (or is exactly it). False for a row that is not an item.
    int32_t itemUnlockLevel(const GameData* item) const;
    bool isUnlockLevelReached(const GameData* item) const;
    bool isAtUnlockLevel(const GameData* item) const;

    // ---- counts over the characters' base entries (home/CollectionQueries.cpp) ----
    // The class a count groups a character by: its rarity for the newest track (rowRarity); the raw class
    // is its item class (getItemClass: 6 for a character with a release track).
    int32_t getRowClassFor(const GameData* character) const { return rowRarity(character); }
    // Base entries (kind 0, character shown) whose character the player holds / is released / is released
    // or owned (the derived list), optionally of a class (raw or not).
    int32_t countOwnedByClass(int32_t itemClass, bool raw) const;
    int32_t countReleasedByClass(int32_t itemClass, bool raw) const;
    int32_t countReleasedOrOwnedByClass(int32_t itemClass, bool raw) const;
    int32_t countReleased() const;
    int32_t countReleasedOrOwned() const;
    // The items (table 23) of the character with the param that the model does not mark unavailable: how
    // many, and the n-th (from 0; null past the last).
    int32_t countAvailableItems(int32_t param, const GameData* character) const;
    const GameData* findAvailableItem(int32_t param, const GameData* character, int32_t n) const;

    // ---- release cycles, rarity and entry checks (home/HomeContextQueries.cpp) ----
    // A character's status from its parts: 0 not selectable; with the first character flag 0 without a
    // model entry, 3 when the entry's count is 0 or less, else 2; otherwise, by the release track o of its
    // base entry against the newest track n: o = n + 2 gives 1 while t < limit and 0 after; 0 while
    // n < o - 1; 3 (usable) otherwise, also without a base entry or track.
    static int32_t variantStatus(bool selectable, bool firstFlag, const RowIntPair* entry, bool hasBase,
                                 int32_t releaseTrack, int32_t newest, int64_t t, int64_t limit);
    // The character's release track lies ahead (within the cycle), is the one after next (the cycle's
    // end), or is the cycle's end while the time base is below configuration value 68 days.
    bool isWithinCycle(const GameData* row) const;
    bool isCycleEnd(const GameData* row) const;
    bool isCycleEndSoon(const GameData* row) const;
    bool isStatus1Or2(const GameData* row) const;
    // The first character flag is set and the model's entry for the row has a positive count.
    bool isFlaggedAndCounted(const GameData* row) const;
    // The item class of the character's base entry, raised for a release track o ahead of the newest
    // track n to o - n + 4, always within 0..5; 0 without a base entry.
    static int32_t rarityFor(int32_t itemClass, int32_t releaseTrack, int32_t newest);
    int32_t rowRarity(const GameData* row) const;
    // Track (1, 0)'s level of the row's list-2 value, plus 2.
    int32_t levelOfSecondValue(const GameData* row) const;
    // Some tier of track (6, 0) whose first reward has the type has a level above value.
    bool hasGroup6RewardOfType(int32_t value, int32_t type) const;
    // The threshold of the first track-(6, 0) tier rewarding type 44; 0 without one.
    int32_t group6LevelCap() const;
    // 1 when points d already reach level c of track (7, 0); 3 when b < a; otherwise 2 when d raised by
    // at most b - a + 1 points reaches it, else 3.
    int32_t reachCheck(int32_t a, int32_t b, int32_t c, int32_t d) const;
    // Progress entry checks (entries are the progress's numbered tracks; the next threshold is the tier
    // of ladder (10, number) after the entry's points):
    // entryStatus: 1 without model, player or entry; 3 without a next threshold; 2 when the balance is
    // below value 41; else 0.
    int32_t entryStatus(int32_t number) const;
    // entryStatusFlagged: 1 without model; 4 when number is not the newest entry; 3 when it is done; 5
    // when flag is set and there is no next threshold; 2 when the balance is below value 40 (flag) or 38;
    // else 0.
    int32_t entryStatusFlagged(int32_t number, bool flag) const;
    // The next threshold minus the entry's points; -1 without either.
    int32_t entryGap(int32_t number) const;
    // 1 without model; 2 when the balance is below value 10006, else 0.
    int32_t balanceBelow10006() const;
    // 1 without model or player state, or for a > 2 or no context; else 0.
    int32_t stateStatus(int32_t a) const;
    // A character drawn for a local battle: among the selectable characters of table 16 without the
    // first character flag, not in excluded, whose release track (if any) is at most progress + 1; with
    // uniform each counts once, else 6, 5, 4, 3, 2 or 1 times for rarity 0 to 5 (rarityFor with
    // progress). One draw from random; null (and no draw) without candidates.
    const GameData* pickRandomCharacter(int32_t& random, bool uniform, const std::vector<const GameData*>& excluded,
                                        int32_t progress) const;
    // Appends the characters of the base entries whose item class is rarity, whose status is usable (3)
    // and that the player does not hold (not in the derived list).
    void charactersOfRarity(int32_t rarity, std::vector<const GameData*>& out) const;
    // The player's level of the row; 0 without a player state.
    int32_t currentLevel(const GameData* row) const;
    // The model's level ladder at the row's level - 1; 0 beyond it.
    int32_t valueForLevel(const GameData* row) const;

    // ---- progress record and track advance (home/TrackAdvance.cpp) ----
    // The record the screens subscribe to; the commands tell it what they changed.
    HomeProgressRecord& getProgressRecord() { return progressRecord_; }
    const HomeProgressRecord& getProgressRecord() const { return progressRecord_; }
    // Up to steps times moves the track's points to the threshold of its next free-ladder tier (kind 10);
    // the event sink and the progress record hear (number, points gained), with 0 when nothing moved.
    // The points gained (0 without a context, the track or a further tier).
    int32_t advanceTrack(int32_t number, int32_t steps);

    // ---- characters to buy, choice rows, grades (home/CharacterChoices.cpp) ----
    // A collectable character (shown: no first flag, or a model entry with an offset of 0 or less) that
    // the player lacks, of item class 6, not too early, and either not the next release with enough
    // class-6 characters owned (its base row's required count), or the next release reached on a newest
    // track that is not premium.
    bool isCharacterPurchasable(const GameData* row) const;
    // The model's price of each purchasable character's value on the newest track, in table order.
    void collectPurchasablePrices(std::vector<int32_t>& out) const;
    // A table-52 choice row is offered: not excluded (Flag4), of a class (Keyword2) other than -1, and,
    // when server-gated (Flag5), listed by the model with an offset of 0 or less (passesServerGate).
    bool isChoiceRowAvailable(const GameData* row) const;
    // Base rows whose character is released or in the set.
    int32_t countReleasedOrInSet(const std::vector<const GameData*>& set) const;
    // One of the base rows whose character is released, drawn with the battle generator (asked for a
    // number below the count; not advanced without released rows, which give null).
    const GameData* pickRandomReleased(int32_t& random) const;
    // The grade thresholds of indexes 1..3 (kGradeThresholds[g - 1]); a grade above 3 counts as 0.
    static constexpr uint32_t kGradeThresholds[3] = {1'000, 3'000, 6'000};
    // The row's grade g is above 0, index is 1..3 and threshold[g - 1] is below threshold[index - 1].
    bool isGradeBelow(const GameData* row, int32_t index) const;
    // The characters owned (the ones not owned for index 3) whose grade is below that of index.
    int32_t countOwnedBelowGrade(int32_t index) const;
    // Over the tiers of track (6, 0) in order, the first non-zero sum of the amounts of type-37 rewards of
    // a tier's rewards; -1 when none.
    int32_t firstTierType37Amount() const;
    // The tier table's amountStepValue: the threshold of the kind-6 tier at which the type-37 amounts reach
    // the amount (up to 5).
    int32_t amountStepValue(int32_t amount) const;

    // ---- level unlocks and premium purchases (home/LevelUnlocks.cpp) ----
    // The table-23 row of param (4 or 5) that the character unlocks at the level for param: the first row
    // referring to the character whose Flag1 equals flag, that the player does not hold and the progress
    // has not unlocked yet; null below that level or without such a row.
    const GameData* findUnlockForLevel(int32_t param, const GameData* row, bool flag) const;
    // The character has reached the unlock level of param (the tier table's item unlock level).
    bool reachesUnlockLevel(const GameData* row, int32_t param) const;
    // Appends the rows findUnlockForLevel gives (without, then with the flag) to the progress's unlocked
    // rows; how many were added.
    int32_t unlockRowsForLevel(int32_t param, const GameData* row);
    // Premium bought with money: the player's purchased total grows (PlayerState::addPremiumPurchased with
    // 4 and 3). Nothing without a player.
    void addPurchasedPremium(int32_t amount);

    // ---- the status questions of the home's screens (home/HomeStatusQueries.cpp) ----
    // Counts come from the model's quads {a, b, c, count} (HomeModel::countFor); the progress value is
    // the best score total, the newest progress entry the progress track. Status codes are as the callers
    // branch on them; each answers without changing anything.
    // m = the count for (a, b, c), at least 0; with p = value 39: m for p 0, 0 for p -1, else m mod p.
    int32_t valueModuloCycle(int32_t a, int32_t b, int32_t c) const;
    // 1 without model, player, context or entry b; 0 while the entry's level is below the count for
    // (a, b, 0); else 2.
    int32_t entryReached(int32_t a, int32_t b) const;
    // With the newest entry's number n and c the count for (10, n, the row's global id): 0 for c of 0 or
    // less, else the level of tier c of ladder (10, n) (0 past the ladder).
    int32_t levelOfRowInCurrentEntry(const GameData* row) const;
    // 1 without model; 2 when the model's profile entry a is missing or its level is at least b; else 0
    // when there is a newest entry, 1 otherwise.
    int32_t entryProgressCheck(int32_t a, int32_t b) const;
    // 1 without model or for i outside the model's price ladder; 2 when the balance is below its value i;
    // else 0.
    int32_t balanceBelowTier(int32_t i) const;
    // The model's thresholds (HomeModel::thresholds) at most a; the smallest of them, value 10043 when
    // there are none.
    int32_t countAtMost(int32_t a) const;
    int32_t minThreshold() const;
    // The newest track's last threshold of its free ladder (10, n) or, once the track is premium, of its
    // premium ladder (9, n), less the track's points; at least 0 (0 without the track).
    int32_t tierRemaining() const;
    // 1 without model or player; when the settings' int list holds a and there is a newest entry, 2 when
    // tierRemaining is 0, else 0; 1 otherwise.
    int32_t progressStatus(int32_t a) const;
    // The claimable records are the missions (the reward slots of the settings' slot block): {reward row,
    // value a, premium-only marker t2 as the skip flag}; records with the skip flag count only with all.
    bool hasRecordNumber(bool all, int32_t n) const; // never for n = -1
    int32_t countRecordRow(bool all, const GameData* row) const;
    bool hasRecordRow(bool all, const GameData* row) const { return countRecordRow(all, row) > 0; }
    // A character for sale: 1 without model or context, or for a hidden, excluded or not selectable
    // character; 3 when it is not purchasable (isCharacterPurchasable) or has no model entry; 4 when the
    // entry's count is positive; 2 without the cost list; 5 when the cost list has no entry for it; 6 when
    // it is the cost list's target; else 0.
    int32_t characterStatus(const GameData* row) const;
    // 1 without model; 2 for any row but well-known row B; 4 while the model's best score is not reached
    // (HomeModel::isBestScoreReached); with n = the table-3 row "OfflineStart"'s first amount: when n > 0
    // and n x value 10055 >= 100, 3 while the player holds less than n of row B, else 0; 1 otherwise.
    int32_t resourceRowStatus(const GameData* row) const;
    // The cost list's target as the current offer: 1 without context; 2 without the list; 3 without a
    // target; 4 while the target still needs points; 0 for the target's row or one of its linked rows;
    // else 5.
    int32_t offerSlotStatus(const GameData* row) const;
    // 0 without a row or while some offer has stock; else, with the model's item for the row
    // (HomeContext::findEntryForRow): 1 when its offer count is 0 or less and its stock positive, else 0.
    int32_t offerRowStatus(const GameData* row) const;
    // A choice row (table 52, 28 or 68) of a character: 1 when the player lacks the character; 3 when n
    // is outside 1..3 (rows with a character) or 1..2 (rows without); 4 when n is the row's stored slot
    // (the character's selection group holds it at slot n - 1); 0 for a row without a group (-1); else 0
    // when the row is held (granted once) and 1 when it is not.
    int32_t rowBuyStatus(const GameData* row, int32_t n) const;
    // Whether a row is shown for a screen type (see the definition for the codes).
    int32_t rowShowStatus(const GameData* row, bool flag, int32_t type) const;
    // 5 without a row; 0 while configuration value 6 is 1; 3 while the progress value is below the row's
    // minimum (table 28's Int2; 0 for other rows); else 0.
    int32_t progressGate(const GameData* row) const;
    // Type 3 is unlocked while the player holds some of well-known row B or configuration value 9 is 1;
    // any other type always.
    bool isUnlockedByResource(int32_t type) const;
    // Owned characters (the derived list) the model does not mark (its value for the row is 0).
    int32_t countRowsNotReady() const;
    // The player's count of the row, lowered to the stock of the offer for the row when there is one.
    int32_t boundedCount(const GameData* row) const;
    // Track number may start: it has points, is not completed and entryStatusFlagged (number, false) is 0.
    bool canStartTrack(int32_t number) const;
    // Some row of the list is not excluded and the model's value for it equals the model's int value 29
    // (0 when absent).
    bool listHasMatchingRow(const std::vector<const GameData*>& list) const;
    // The item, then every other slot row of the same owner (progressOwnerOf); their number.
    int32_t collectItemsForBase(const GameData* item, std::vector<const GameData*>& out) const;
    // Over the cost list (the entry's group g = value6): a row of rows A of item class g decides (is it
    // the entry's row); else the first selected entry with the entry's row or group g (is its row the
    // entry's); else the first other entry of group g (is its value1 the entry's); false otherwise.
    bool tierEntryMatches(const SelectionChoice& entry) const;
    // ---- the home's attention badges (home/AttentionMarks.cpp) ----
    // The marks of a badge group (0: the main badge, 1: the group-offer badge; 0 for any other group):
    // group 0 counts the first notice (notice flag set, state below 2), the third notice (once the player
    // owns configuration value 10012 characters, state below 2) and the first main offer while it is open,
    // available and claimable. Both groups then count every open offer of their group (offer type 5 is
    // group 1) that is visible, not a main offer, available and of a type the home shows, unless model
    // value 12 is 1 (the offers are marked elsewhere) or, for offer type 3, model value 13 is 1.
    int32_t countAttentionMarks(int32_t group) const;
    // An offer can be taken as it stands: none of its item rewards (type 4) is an item the progress
    // already owns.
    bool isOfferAvailable(const RewardBundle& offer) const;
    // The offer types the home shows a mark for: every type but 2 (offers the open-offer check refuses).
    static bool isShownOfferType(int32_t offerType) { return offerType != 2; }

private:
    bool initialized_ = false;
    std::unique_ptr<CommandManager> manager_;
    std::unique_ptr<ConnectionLists> connectionLists_;
    std::unique_ptr<LogicMarks> marks_;
    std::unique_ptr<HomeContext> context_;
    PlayerState* playerState_ = nullptr;
    std::unique_ptr<IndexedValueTable> tierTable_;
    int32_t tick_ = 0;
    std::unique_ptr<LogicPart> homeSide_[2];
    int32_t homeValue_ = 0;
    std::unique_ptr<BattleLists> battleLists_;
    HomeProgressRecord progressRecord_;
    mutable HomeEventLists events_;
    static inline int32_t sLevelBeforeSet = 0;
};

// Holds the commands added to the logic until their tick and runs them.
//
// At each tick the pending list is walked once in the order of adding: a command that is due runs (mode 3,
// extra 0); on success its execute tick becomes the current tick and it goes to the sink, on failure it is
// logged and dropped. A command that is not yet due, or that may not run yet (type 500..599 before the
// logic is initialized), keeps its place and the walk goes on. A delivery (1000 and above) never runs from
// the queue: it is refused when added.
class CommandManager {
public:
    explicit CommandManager(HomeLogic& logic);
    ~CommandManager();
    CommandManager(const CommandManager&) = delete;
    CommandManager& operator=(const CommandManager&) = delete;

    // Appends a command; null is ignored, a delivery is reported and dropped.
    void add(std::unique_ptr<Command> command);
    // The old sink is shut down and deleted; null restores the dropping base sink.
    void setSink(std::unique_ptr<CommandSink> sink);
    CommandSink& getSink() { return *sink_; }
    void tick();
    // Whether the command may run now (its tick aside).
    bool canRun(const Command& command) const;
    const std::vector<std::unique_ptr<Command>>& getPending() const { return pending_; }
    // Drops every pending command, shuts the sink down.
    void clear();

private:
    HomeLogic& logic_;
    std::vector<std::unique_ptr<Command>> pending_;
    std::unique_ptr<CommandSink> sink_;
};

struct CommandBatch;

// Receives each command batch the home sends (the network layer wraps it in its message).
class CommandBatchSender {
public:
    virtual ~CommandBatchSender() = default;
    virtual void sendBatch(std::unique_ptr<CommandBatch> batch) = 0;
};

// The home mode's share of the logic: stamps and queues the commands of the screens and the server,
// advances the logic in 50 ms ticks from the frame time and sends the executed commands in batches.
//
// A batch goes out after an update in which a command was added, and at the latest when the tick counter
// passes a multiple of 200 (every 10 s), even without commands, so that the server hears the tick.
// Installs a CommandOutbox as the logic's sink. Main thread only.
class HomeTicker {
public:
    static constexpr double kTickSeconds = 0.05;
    static constexpr double kMaxFrameSeconds = 0.1;
    static constexpr int32_t kSendEveryTicks = 200;
    // One call catches up at most a day of logic time: every tick of a real pause runs (the account
    // window's resume hands over the whole pause); time beyond a day (a broken clock, a non-finite span) is
    // dropped, so that it cannot stall the game.
    static constexpr int32_t kMaxTicksPerCall = 1728000;

    // sender may be null (batches are then dropped after being made).
    HomeTicker(HomeLogic& logic, CommandBatchSender* sender);
    ~HomeTicker();
    HomeTicker(const HomeTicker&) = delete;
    HomeTicker& operator=(const HomeTicker&) = delete;

    // Until ready, added commands are refused (logged and dropped).
    void setReady(bool ready) { ready_ = ready; }
    void setSender(CommandBatchSender* sender) { sender_ = sender; }

    // Stamps the command (both ticks the current tick, at least 1 outside 200..499; the player id the
    // player state's) and queues it. False, logged, for null and while not ready; the command is dropped.
    bool addCommand(std::unique_ptr<Command> command);
    // A delivery from the server (type 1000) is applied at once (with the delivery bit of the mode) and
    // dropped, never queued or sent; false while not ready or when it fails. Any other command goes to
    // addCommand.
    bool applyDelivery(std::unique_ptr<Command> command);

    // The frame update: the frame time clamped to 0.1 s, times speed, then updateLogic.
    void update(float frameSeconds, float speed = 1.0f);
    // Runs the ticks the time allows (one forced tick when a command was added, or for the first update),
    // then sends when due.
    void updateLogic(double seconds);
    // Takes the executed commands into one batch and hands it to the sender.
    void sendPendingCommands(bool finalBatch);
    // Sends the final batch once and stops the logic for good.
    void stopLogic();
    // The first-update rule is over: from now on only the time and added commands make ticks.
    void clearForcedTick() { forceSingleTick_ = false; }
    bool isForcedTickPending() const { return forceSingleTick_; }

    bool isLogicStopped() const { return logicStopped_; }
    int32_t getLastSentTick() const { return lastSentTick_; }
    // A home entered again starts counting its sent ticks from 0.
    void resetLastSentTick() { lastSentTick_ = 0; }
    double getAccumulator() const { return accumulator_; }
    int getBatchesSent() const { return batchesSent_; }

private:
    HomeLogic& logic_;
    CommandBatchSender* sender_;
    CommandOutbox* outbox_ = nullptr; // owned by the logic's command manager
    double accumulator_ = 0.0;
    bool ready_ = true;
    bool commandAdded_ = false;
    bool forceSingleTick_ = true;
    bool logicStopped_ = false;
    bool finalBatchSent_ = false;
    int32_t lastSentTick_ = 0;
    int batchesSent_ = 0;
};

// (home/HomeStatusQueries.cpp) The characters (rows of table 16) a row names in its text column
// "CharacterNames", split at '|', in text order; empty names are skipped, a name of no character is
// reported (naming the row) and skipped.
// Empty for a null row or a row without the column.
std::vector<const GameData*> rowsFromNameList(const GameData* row);

} // namespace ql
