#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/LongId.h"
#include "core/String.h"

// What the player owns and has reached: three ids, the name, balances and counters, and seventeen
// numbered lists of (data row, int) entries (amounts held, per-character values and levels, item states,
// packed grade values, a queue of pending values). One small set of operations reads and changes every
// list, and every change is reported to the state's listener.
//
// The state arrives in the home data message (decode) and is written back by encode; checksum encodes it
// into a checksum-only sink. Additions saturate at the int32 limits instead of wrapping. Main thread only.

namespace ql {

class ByteStream;
class ChecksumSink;
class GameData;
class HomeLogic;
class IndexedValueTable;
class RewardBundle;
struct RewardEntry;
class RewardEntryList;
struct PlayerStateEntry;

// The player's extra record: one 4-byte value carried in the state's byte form. Its check accepts a
// value whose bit 1 matches the record's and refuses any other.
class PlayerExtraRecord {
public:
    PlayerExtraRecord() = default;
    explicit PlayerExtraRecord(int32_t value) : value(value) {}
    void encode(ChecksumSink& stream) const;
    // A new record read from the stream.
    static std::unique_ptr<PlayerExtraRecord> decode(ByteStream& stream);
    bool accepts(int32_t candidate) const { return ((value ^ candidate) & 2) == 0; }

    int32_t value = 0;
};

class PlayerState;

// Receives the player state's change notifications; every operation does nothing by default.
class PlayerStateListener {
public:
    virtual ~PlayerStateListener() = default;
    virtual void onListChanged(int /*list*/, int /*reason*/) {}
    // A list emptied or its front entry taken (the list index, the list after, the reason, 0); by default
    // the plain list change above.
    virtual void onListCleared(int index, const std::vector<PlayerStateEntry>& /*list*/, int reason, int32_t /*zero*/) {
        onListChanged(index, reason);
    }
    // unapplied: the part of an increase that was not applied (capped or saturated).
    // A claimed home entry of type 49, 50, 52, 65 or 67 (ValueCommand) changed the player's home: the entry's
    // type, the row it names (the character of 49, the owner of 52, the item of 65 and 67; null for 50) and
    // its value (49's amount, 50's progress item number, 52's choice GlobalId, 65's and 67's amount).
    virtual void onHomeEntryApplied(int32_t /*type*/, const GameData* /*row*/, int32_t /*value*/) {}
    virtual void onListValueChanged(int /*list*/, const GameData* /*row*/, int32_t /*newValue*/, int /*reason*/,
                                    int32_t /*callerInt*/, int32_t /*unapplied*/, const GameData* /*callerRow*/,
                                    int64_t /*callerValue*/) {}
    virtual void onPremiumAdded(int32_t /*amount*/, int32_t /*a*/, int32_t /*b*/) {}
    virtual void onPremiumEarned(int32_t /*amount*/, int32_t /*a*/, int32_t /*b*/, int32_t /*source*/) {}
    virtual void onItemGranted(const GameData* /*row*/, int32_t /*oldLevel*/, int32_t /*newLevel*/,
                               const GameData* /*item*/, int32_t /*one*/, int32_t /*oldCount*/, int32_t /*newCount*/,
                               int /*reason*/) {}
    virtual void onValue4Added(const GameData* /*row*/, int32_t /*amount*/, int32_t /*oldValue*/,
                               int32_t /*newValue*/, int /*reason*/) {}
    // Progress tracks: a track reset; a track completed (its completed count and the free and premium
    // ladders' highest claimed bits, 0 for a free track's premium ladder); the progress counter changed;
    // a finished step confirmed by the server.
    virtual void onTrackReset(int32_t /*number*/) {}
    virtual void onTrackCompleted(int32_t /*number*/, int32_t /*completedCount*/, int32_t /*freeBit*/,
                                  int32_t /*premiumBit*/) {}
    // What completing the track gives (HomeLogic::collectDefaultTrackRewards), told just before the
    // completion marks its tiers claimed; the list stays with the caller.
    virtual void onTrackCompletionRewards(int32_t /*number*/, const RewardEntryList& /*rewards*/) {}
    virtual void onProgressCounterChanged(int32_t /*value*/, int32_t /*amount*/) {}
    virtual void onTrackStepClaimed(int32_t /*kind*/, int32_t /*level*/, int32_t /*track*/) {}
    // A tier claimed on this side (its reward applies at once): kind, bit (index + 2), track; and a
    // special reward (type 29) taken.
    virtual void onTierClaimed(int32_t /*kind*/, int32_t /*bit*/, int32_t /*track*/) {}
    virtual void onSpecialClaimed(int32_t /*type*/) {}
    // A level bought for a character (the row, the old and new level, the price paid in the currency, the
    // currency count after, the currency row); an item unlocked (table 23); a unit of the limited event
    // bought (the stock taken per unit).
    virtual void onLevelChanged(const GameData* /*row*/, int32_t /*oldLevel*/, int32_t /*newLevel*/,
                                int32_t /*price*/, int32_t /*currencyCount*/, const GameData* /*currency*/) {}
    virtual void onItemUnlocked(const GameData* /*item*/) {}
    virtual void onLimitedStockChanged(int32_t /*step*/) {}
    // A change the screens follow without details (slots, rows, selections).
    virtual void onProgressChanged(int /*reason*/) {}
    // A row checked against the finished cost target.
    virtual void onItemChecked(const GameData* /*row*/) {}
    // The cost pool spent on the target (its row, its progress after, the tier rewards passed, the pool
    // left), or, with neither target nor other entries, converted into the tracked resource (pool left 0,
    // the amount added).
    virtual void onCostPoolSpent(const GameData* /*target*/, int32_t /*progress*/,
                                 const RewardEntryList& /*rewards*/, int32_t /*pool*/) {}
    virtual void onCostPoolConverted(int32_t /*pool*/, int32_t /*amount*/) {}
    // Premium currency spent (what for, the row's id or -1, a detail or -1, the amount) and a premium
    // purchase of a resource pack (its price, the packs bought, the amount granted).
    // The two extras after the amount: -1 for none (an offer bought tells its valueC and stock).
    virtual void onResourceSpent(int /*kind*/, int32_t /*id*/, int32_t /*detail*/, int32_t /*amount*/,
                                 int32_t /*b*/, int32_t /*c*/) {}
    // Without extras.
    void onResourceSpent(int kind, int32_t id, int32_t detail, int32_t amount) {
        onResourceSpent(kind, id, detail, amount, -1, -1);
    }
    virtual void onPremiumPurchase(int32_t /*price*/, int32_t /*count*/, int32_t /*amount*/) {}
    // The extra value replaced (PlayerState::setExtra); the slot rows or chosen items of the progress
    // edited (the slot screens rebuild).
    // (the record stays with the state)
    virtual void onExtraSet(const PlayerExtraRecord& /*record*/) {}
    virtual void onSlotsChanged() {}
    // Points added to the pool of the selections (the amount, the pool after).
    virtual void onPoolPointsAdded(int32_t /*amount*/, int32_t /*pool*/) {}
    // The home's second counter grown by a grant (amount, before, after, reason); a row the player has
    // now seen (a grant that lists it among the seen rows).
    virtual void onSecondCounterAdded(int32_t /*amount*/, int32_t /*before*/, int32_t /*after*/, int /*reason*/) {}
    virtual void onRowSeen(const GameData* /*row*/) {}
    // The server's deliveries: a character's score grown (the character, its score and the score total
    // before); a row joined the progress's excluded-row set; the cached resource row's count may have
    // changed (no row and 1 when the delivery does not say which); the score tiers counted as claimed up
    // to a new progress value.
    virtual void onScoreAdded(const GameData* /*character*/, int32_t /*oldValue*/, int32_t /*oldTotal*/) {}
    virtual void onRowAnnounced(const GameData* /*row*/) {}
    virtual void onCachedRowCountChanged(const GameData* /*row*/, int32_t /*count*/) {}
    virtual void onScoreTiersClaimed(int32_t /*progress*/) {}
    // The player's name set by the server; premium currency taken back by the server (the amount).
    virtual void onNameChanged(const String& /*name*/) {}
    virtual void onPremiumDeducted(int32_t /*amount*/) {}
    // A command told the player what it changed: its type id, the value it names (a level, a flag, a count;
    // 0 when none) and the row it names (null when none).
    virtual void onCommandApplied(int /*type*/, int32_t /*value*/, const GameData* /*row*/) {}
    // One more completion of a track counted (the tier kind, the completions counted, the track, the track's
    // filler entry, which lives for the call only).
    // The cost entries: what the pool would cover of a row's entry and what would be left of it (a preview;
    // nothing changed); the target released (the row taken out of the selection or null when its progress
    // went back to the pool) with the preview of the row asked for; a row taken out of the selection (the
    // new target's row and progress, null and 0 without one, and the pool).
    virtual void onCostEntryPreviewed(const GameData* /*row*/, int32_t /*covered*/, int32_t /*rest*/) {}
    virtual void onCostTargetReleased(const GameData* /*released*/, const GameData* /*row*/, int32_t /*covered*/,
                                      int32_t /*rest*/) {}
    virtual void onCostTargetRemoved(const GameData* /*row*/, const GameData* /*target*/, int32_t /*progress*/,
                                     int32_t /*pool*/) {}
    virtual void onTrackCompletionCounted(int32_t /*kind*/, int32_t /*count*/, int32_t /*track*/,
                                          const RewardEntry& /*filler*/) {}
    // A table-23 variant made owned by a grant (the variant, the reason, the caller's value).
    virtual void onVariantGranted(const GameData* /*variant*/, int /*reason*/, int64_t /*callerValue*/) {}
    // A delivery told to the player's side: its kind and value (0 for the kinds that only notify and carry
    // none). Kinds whose routines have notifications of their own (scores, grants, counts) do not use it.
    virtual void onDeliveryNotice(int32_t /*kind*/, int32_t /*value*/) {}
    // Deliveries 105 (on) and 106 (off) while the linked context holds its event record (the slot block):
    // the record's value (its first int), on or off, and the delivery's value.
    virtual void onEventRecordNotice(int32_t /*recordValue*/, bool /*on*/, int32_t /*value*/) {}
    // A delivery flagged the offer; picked is the character its points reward (type 12) goes to, null
    // when it has none or no character is below the maximum level's points.
    virtual void onOfferFlagged(const RewardBundle& /*offer*/, const GameData* /*picked*/) {}
    // A delivery raised a progress item's value: the item's number and the amount.
    virtual void onTrackValueRaised(int32_t /*number*/, int32_t /*amount*/) {}
    // The state takes another listener in this one's place (this one is deleted right after).
    virtual void onDetach() {}
    // Once, when a local state built with this listener (createLocal) has its starting model set up: the
    // state as it then stands.
    virtual void onModelSetup(const PlayerState& /*state*/) {}
};

// The listener a state has unless it is given another: every notification does nothing.
class NullPlayerStateListener final : public PlayerStateListener {};

struct PlayerStateEntry {
    int32_t value = 0;
    const GameData* row = nullptr; // none in a queue entry
    int32_t position = -1;         // -1 in a row-keyed entry; the place in a queue list
};

// The maximum amount of a row and whether it is a soft cap (an increase that starts below the maximum
// may pass it). maximum <= 0: no cap.
struct RowCap {
    int32_t maximum = 0;
    bool soft = false;
};
using RowCapLookup = RowCap (*)(const GameData* row);
// The rule of the held amounts (table 5): the row's Maximum and SoftCap columns; no cap for a row of any
// other table. Rows are matched by identity, never read unless they are table-5 rows.
RowCap tableFiveRowCap(const GameData* row);

class PlayerState {
public:
    static constexpr int kListCount = 17;
    static constexpr int kQueueList = 15;
    static constexpr int32_t kMaxNameLength = 200;

    PlayerState();
    virtual ~PlayerState();
    PlayerState(const PlayerState&) = delete;
    PlayerState& operator=(const PlayerState&) = delete;

    // Empties every list, drops the note and the extra value, zeroes the counters, option -1; the
    // listener becomes the default one.
    void release();
    void clear() { release(); }
    virtual void encode(ChecksumSink& stream) const;
    // Reads into this state (each list emptied first). A list count other than 17 is reported; 17 lists
    // are read all the same.
    virtual void decode(ByteStream& stream);
    void setOwner(HomeLogic* logic) { owner_ = logic; }
    HomeLogic* getOwner() const { return owner_; }
    void setSecondBase(int64_t value) { secondBase_ = value; }
    void setContextWord(int64_t value) { setSecondBase(value); }
    int64_t getContextWord() const { return secondBase_; }
    // The running checksum of the encoded state.
    uint32_t checksum() const;
    uint32_t computeChecksum() const { return checksum(); }
    // A new state equal to this one (through its byte form).
    std::unique_ptr<PlayerState> clone() const;

    // Takes over the listener (null restores the default one). The listener in place is told onDetach and
    // deleted first; the listener already in place given again stays, untold.
    void setListener(std::unique_ptr<PlayerStateListener> listener);
    PlayerStateListener& getListener() const { return *listener_; }

    // The cap rule of rows with a maximum (process-wide; tableFiveRowCap by default, and null restores it).
    static void setRowCapLookup(RowCapLookup lookup);

    // ---- lists ----
    // True for 0..16; another index is reported.
    static bool checkListIndex(int list);
    int findInList(int list, const GameData* row) const;
    // The position of the row's entry in the list, -1 without one.
    int findEntryIndex(int list, const GameData* row) const { return findInList(list, row); }
    int32_t getListValue(int list, const GameData* row) const;
    void setListValue(int list, const GameData* row, int32_t value, int reason);
    // Adds delta (see the cap rule); returns the delta applied. Sums saturate at the int32 limits.
    int32_t addToList(int list, const GameData* row, int32_t delta, int reason, bool noCap = false,
                      int32_t callerInt = 0, const GameData* callerRow = nullptr, int64_t callerValue = -1);
    void clearList(int list, int reason);
    int getListLength(int list) const;
    int32_t getListValueAt(int list, int position) const;
    const std::vector<PlayerStateEntry>& getList(int list) const;

    // Queue lists.
    void pushQueue(int list, int32_t value, int reason);
    // Removes and returns the first value; 0 (reported) for an empty queue.
    int32_t popQueue(int list, int reason);
    int32_t takeFirst(int list, int reason) { return popQueue(list, reason); }
    int getQueueLength(int list) const { return getListLength(list); }
    int32_t getQueueValue(int list, int position) const { return getListValueAt(list, position); }

    // ---- typed accessors ----
    int32_t getCount(const GameData* row) const { return getListValue(0, row); }
    // The player state's count value (counter C).
    int32_t getCount() const { return counterC; }
    int32_t getCharacterScore(const GameData* row) const { return getListValue(1, row); }
    // Whether the player owns the row: for a character (table 16) the count of its base entry of table 23,
    // for any other row its own count, above 0.
    bool hasItem(const GameData* row) const;
    int32_t getValue4(const GameData* row) const { return getListValue(4, row); }
    int32_t getLevel(const GameData* row) const; // list 5 + 1
    void setLevel(const GameData* row, int32_t level);
    int32_t getGrade(const GameData* row) const; // low four bits of list 7
    bool hasStateFlag(const GameData* row) const;
    // List 7: keeps the bits above the low four, the low four become n.
    void setPackedValue(const GameData* row, int32_t n, int reason);
    void setGrade(const GameData* row, int32_t grade, int reason) { setPackedValue(row, grade, reason); }
    // List 7: bit 0x10 set or cleared (bits 5..7 cleared); reported without a positive value.
    void setGradeFlag(const GameData* row, bool on);

    // List 4: adds amount (addToList) and tells the listener the old and new values.
    void addValue4(const GameData* row, int32_t amount, int reason);
    // With indexRow's row index i in 0..4: sets list 10 + i for row. Returns the row index (-1 without an
    // index row); any other index sets nothing.
    int32_t setIndexedValue(const GameData* row, const GameData* indexRow, int32_t value);
    // List 0 reaches amount.
    bool hasAtLeast(const GameData* row, int32_t amount) const { return getCount(row) >= amount; }
    // The same; when it does not and report is set, the owning logic's progress record hears that the
    // player is short of the row (the row, amount, a, b).
    bool hasAtLeast(const GameData* row, int32_t amount, bool report, int32_t a, int32_t b) const;
    // List-0 counts of the two resource rows of table 5 that the tables cache at load.
    int32_t getRowACount() const;
    int32_t getRowBCount() const;
    // The player's count of the cached resource row (well-known row F); 0 before the rows resolve.
    int32_t getCachedRowCount() const;
    // 2 when the queue list is empty, 0 otherwise; 1 without a state.
    static int isQueueEmpty(const PlayerState* state);
    // Whether a purchase may go ahead: 0 yes; 1 not a purchase (no state, a price of 0 or less, an amount
    // of 0 or less, or a mode other than 0 and 3); 2 short of the premium balance (mode 0) or of the
    // currency row's list-0 count (mode 3); 3 when needed is below the price. The caller passes the
    // currency row of mode 3 (none counts as 0 held).
    static int checkPurchase(const PlayerState* state, int32_t price, int32_t needed, int mode, int32_t amount,
                             const GameData* currencyRow);
    // With the currency row cached at load (well-known row C).
    static int checkPurchase(const PlayerState* state, int32_t price, int32_t needed, int mode, int32_t amount);
    int checkPurchase(int32_t price, int32_t needed, int mode, int32_t amount) const {
        return checkPurchase(this, price, needed, mode, amount);
    }

    // ---- questions over the data tables (table 23: variant entries of the characters of table 16) ----
    // False for an entry left out of ownership (its disabled flag); else list 6 is 1 or 2.
    bool isItemOwnedState(const GameData* item) const;
    // Sets list 6 of every other entry of the same character and param from 2 to 1, then item's to 2.
    void selectItem(const GameData* item);
    // List 6 becomes 1 unless the item is already owned.
    void markItemOwned(const GameData* item);
    // The owned entry of the character with the param: among several the last selected one (list 6 value
    // 2) in table order, else the first; null without one.
    const GameData* findTable23Row(int32_t param, const GameData* character) const;
    // The characters of the base entries (kind 0, character not hidden) with a list-0 count above 0
    // (mode 0) or below 1 (mode 1), in table order.
    std::vector<const GameData*> collectDerivedList(int mode) const;
    bool isInDerivedList(const GameData* character) const;
    // The character of the first base entry (kind 0, character not hidden) with a count of at least 1.
    const GameData* firstOwnedCharacter() const;
    // Base entries whose character is not hidden and whose list-0 count is above 0.
    int countOwnedCharacters() const;
    // The base entries (kind 0, character shown) the player holds: one per owned character.
    int countOwnedBaseItems() const { return countOwnedCharacters(); }
    // List 1 summed over the characters that are not hidden, have type code 0 and are not of kind 2 or 7
    // (saturating).
    int32_t sumCharacterValues() const;
    // 0 for b up to 30, 1 up to 80, 2 up to 300, 3 up to 500, else 4; b = the row's list-1 value plus a
    // fifth of sumCharacterValues.
    int32_t getTier(const GameData* row) const;
    // Grants a variant entry: its list-0 count becomes 1, its character's grade becomes 1, and the
    // listener hears the character's levels and the entry's counts before and after.
    void unlockVariant(const GameData* variant, int reason);
    void grantItem(const GameData* item, int reason) { unlockVariant(item, reason); }
    // The row of table 5 needs a positive amount and list 0 reaches it.
    bool hasEnoughFor(const GameData* row) const;

    // ---- more questions and grants (home/PlayerStateGrants.cpp) ----
    // The owned items (isItemOwnedState) of the character with the param that are available to the owning
    // logic (HomeLogic::isRowAvailable); 0 without an owning logic.
    int32_t sumTable23Values(int32_t param, const GameData* character) const;
    // Over the owned items of the param: the sum of the owning logic's model values for each item
    // (HomeModel::getValueForRow), saturating; 0 without an owning logic or model.
    int32_t sumOwnedVariantValues(int32_t param) const;
    // Some owned character (the derived list) has an item class of at least itemClass.
    bool anyDerivedClassAtLeast(int32_t itemClass) const;
    // Whether the queued values of list 15 fall short of bringing every owned character below the tier
    // table's maximum level points up to it (see the definition in the .cpp).
    bool isList15Short(const IndexedValueTable& tiers) const;
    // List-0 count of well-known row E; the setter sets the second cached row instead (well-known row F,
    // the row of setCachedRowCount; the listener hears the change).
    int32_t getWellKnownCount() const;
    void setWellKnownCount(int32_t value, int reason);
    // Sets the list-0 count of the cached resource row (well-known row F).
    void setCachedRowCount(int32_t amount, int reason);
    // Replaces the extra record and tells the listener (a null record is taken silently).
    void setExtra(std::unique_ptr<PlayerExtraRecord> record);
    void setExtra(int32_t value) { setExtra(std::make_unique<PlayerExtraRecord>(value)); }
    const PlayerExtraRecord* getExtra() const { return extra.get(); }
    // The extra record's value, 0 without a record.
    int32_t getExtraValue() const { return extra != nullptr ? extra->value : 0; }
    // Raises the character to the level: its list-4 points are topped up to the points the level needs
    // (tier (7, 0, level - 1) of the tiers), then its level is set. Never lowers a level or points; a
    // level below 2 or a null row changes nothing.
    void raiseToLevel(const GameData* character, int32_t level, const IndexedValueTable& tiers, int reason);

    // A state for playing without a server: the start amounts of the table-3 row "OfflineStart"
    // (IntValues: premium, common currency, currency row C), the first base entry granted with grade 2,
    // with allCharacters every selectable character's base entry, with maxed every param-0 item's
    // character at level 9 with 1410 points and every param-4 item owned. The listener (null: the
    // default one) hears it all.
    static std::unique_ptr<PlayerState> createLocal(std::unique_ptr<PlayerStateListener> listener, bool allCharacters,
                                                    bool maxed);
    // createLocal without listener or options, with the fixed offline ids and the flag set.
    static std::unique_ptr<PlayerState> createOfflineDefault();

    const LongId& getThirdId() const { return thirdId; }
    const String& getName() const { return name; }
    void setName(const String& text) { name = text; }
    void setPlayerId(const LongId& id) { playerId = id; }
    void setAccountId(const LongId& id) { accountId = id; }
    int32_t getOptionWord() const { return option; }
    // Counter E: 0 until the player has played the first battle (the home data then starts it on the device).
    int32_t firstBattleValue() const { return countersEtoJ[0]; }
    // Counter F: the player's progress stage (below 2 for a new player), handed to the message manager.
    int32_t progressStageValue() const { return countersEtoJ[1]; }
    // Counter G: the player's play mode as the server sets it; 1 has battles on the device keep the
    // model's record of the player (the start kind 2).
    int32_t modeValue() const { return countersEtoJ[2]; }
    void setFlag(bool value) { flag = value; }

    // ---- balances ----
    int32_t getPremiumBalance() const { return balance; }
    int32_t getPaidBalance() const { return paidBalance; }
    void setPremiumBalance(int32_t value) { balance = value; }
    void setPaidBalance(int32_t value) { paidBalance = value; }
    int32_t getBalance() const { return balance; }
    void addPremiumPurchased(int32_t amount, int32_t a, int32_t b);
    void addPremiumEarned(int32_t amount, int32_t a, int32_t b, int32_t source);
    void spendPremium(int32_t amount);
    bool canAfford(int32_t amount) const { return balance >= amount; }
    // The same; when the balance falls short and report is non-zero, the owning logic's progress record
    // hears it (amount, report).
    bool canAfford(int32_t amount, int32_t report) const;
    void addToTotal(int32_t n) { grantedTotal = saturatingAdd(grantedTotal, n); }
    void setLastValue(int32_t n) { lastGrantValue = n; }

    // ---- fields ----
    int32_t baseInt = 0;
    LongId playerId;
    LongId accountId;
    LongId thirdId;
    String name;
    bool flag = false;
    int32_t option = -1;
    int32_t balance = 0;
    int32_t paidBalance = 0;
    int32_t counterC = 0;
    int32_t counterD = 0;
    int32_t grantedTotal = 0;
    std::array<int32_t, 6> countersEtoJ{};
    int32_t counterK = 0;
    int32_t counterL = 0;
    std::unique_ptr<PlayerExtraRecord> extra; // none until decoded or set
    int32_t counterM = 0;
    std::unique_ptr<String> note;
    int32_t counterN = 0;
    int32_t lastGrantValue = 0;
    int32_t counterO = 0;

private:
    static int32_t saturatingAdd(int32_t a, int32_t b);
    std::vector<PlayerStateEntry>* listAt(int list);
    PlayerStateEntry* entryFor(int list, const GameData* row);

    HomeLogic* owner_ = nullptr;
    int64_t secondBase_ = 0;
    std::array<std::vector<PlayerStateEntry>, kListCount> lists_;
    // Row -> first position, per list, for lists longer than kLinearSearch: entries are only ever appended
    // between the structural changes that drop the index (clear, taking the front of a queue, decode), so
    // a lookup indexes the entries appended since it last ran.
    static constexpr size_t kLinearSearch = 16;
    void dropIndex(int list);
    mutable std::array<std::unordered_map<const GameData*, int>, kListCount> rowIndex_;
    mutable std::array<size_t, kListCount> indexedCount_{};
    std::unique_ptr<PlayerStateListener> listener_;
};

// (home/PlayerStateGrants.cpp) Amount i of the table-3 row "OfflineStart"'s int list; 0 without the row or
// the amount.
int32_t offlineStartAmount(int i);

} // namespace ql
