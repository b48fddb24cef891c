#pragma once

// The home command classes. Each is its field table (wire order; see FieldCommand), its type id and its
// execute. Server commands (200..499) derive from ServerCommand; the table's kBase row places the server
// value and the base fields. Client commands (500..599) write the base fields first.
//
// Commands whose execution the server alone applies are CarriedCommand: the client sends, decodes and
// copies them, and running them changes nothing on this side.

#include <span>
#include <vector>

#include "data/GameData.h"
#include "home/CommandFactory.h"
#include "home/FieldCommand.h"
#include "home/HomeContext.h"

namespace ql {

class CommandFactory;
class HomeEntry;
class RewardBundle;
struct CounterBlock;
struct RewardEntry;
struct SettingsRange;

// ---- records carried by commands ----

// A bundle of grant units of a finished track step: a value, then the units.
struct GrantBundle {
    int32_t value = 0;
    std::vector<GrantUnit> units;
    void encode(ChecksumSink& stream) const;
    void decode(ByteStream& stream);
};

// A value for a data row.
struct RowValue {
    int32_t value = 0;
    const GameData* row = nullptr;
    void encode(ChecksumSink& stream) const;
    void decode(ByteStream& stream);
};

// An event slot: a kind, a row and a value.
struct EventSlot {
    int32_t kind = 0;
    const GameData* row = nullptr;
    int32_t value = 0;
    void encode(ChecksumSink& stream) const;
    void decode(ByteStream& stream);
};

// A home entry with its type id in front; an unknown type id refuses the stream.
class HomeEntryRecord final : public CommandRecord {
public:
    void encode(ChecksumSink& stream) const override;
    void decode(ByteStream& stream) override;
    std::unique_ptr<HomeEntry> entry;
};

// ---- server commands ----

#define QL_SERVER_COMMAND(Name, Id) class Name final : public TableCommand<Name, Id, ServerCommand>
#define QL_CARRIED_SERVER_COMMAND(Name, Id) class Name final : public CarriedCommand<Name, Id, ServerCommand>
#define QL_CLIENT_COMMAND(Name, Id) class Name final : public TableCommand<Name, Id>
#define QL_CARRIED_COMMAND(Name, Id) class Name final : public CarriedCommand<Name, Id>

QL_SERVER_COMMAND(ServerSetNameCommand, 201) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    static constexpr int32_t kMaxName = 60;
    static constexpr CommandField kFields[] = {
        {FieldKind::kString, "name", 0, kMaxName}, {FieldKind::kVarInt, "premiumCost"}, {FieldKind::kBase, ""}};
};

// A balance grant. Fields: paid, amount, source id (the GlobalId of the row it comes from, -1 for none),
// extra value, text, purchase value, base.
QL_SERVER_COMMAND(ServerPremiumCurrencyCommand, 202) {
public:
    enum : int { kPaid, kAmount, kSourceId, kExtraValue, kText, kPurchaseValue };
    static constexpr CommandField kFields[] = {
        {FieldKind::kBool, "paid"},       {FieldKind::kInt32, "amount"},       {FieldKind::kInt32, "sourceId", -1},
        {FieldKind::kInt32, "extraValue"}, {FieldKind::kStringRef, "text"},    {FieldKind::kVarInt, "purchaseValue"},
        {FieldKind::kBase, ""}};
    // -1 without a player state.
    int execute(HomeLogic& logic, int mode, int reserved) override;

private:
    void applyGrantSource(PlayerState& state, HomeContext& context) const;
};

// Applies one grant unit to the home: types 4 (a variant becomes owned), 6 (list 4 raised), 8 (balance),
// 10 (nothing) and 19 (a queued value). Other known types need resource rows that the screens' side
// resolves and change nothing here (a debug line); an unknown type is reported. Sums saturate.
void applyGrantUnit(HomeLogic& logic, const GrantUnit& unit, bool fromDelivery);

// What the caller of a grant passes on to the notifications: four ints (a to d) and a 64-bit value e
// whose bits 32 to 39 hold the noCap flag of the count additions; deliveryKind names the delivery in
// progress for a grant from a delivery (-1 for none).
struct GrantCaller {
    int32_t a = 0;
    int32_t b = 0;
    int32_t c = 0;
    int32_t d = 0;
    int64_t e = 0;
    int32_t deliveryKind = -1;

    bool noCap() const { return ((static_cast<uint64_t>(e) >> 32) & 0xFFu) != 0; }
};
// The same with the caller's values: type 4 also lists the variant among the settings' new variants and
// tells the player's listener; type 8 tells the free-grant (from a delivery) or paid notification; types 9,
// 11 and 24 also tell the context's listener (the home observer); the count additions take noCap from e.
void applyGrantUnit(HomeLogic& logic, const GrantUnit& unit, bool fromDelivery, const GrantCaller& caller);

// The rewards of a finished track step: the step's claim key is released, every grant unit of every bundle
// is applied, and the settings range it carries moves to the home settings. 1 without a player state, 2
// without a home context.
QL_SERVER_COMMAND(ServerTierClaimCommand, 203) {
public:
    enum : int { kContextValue, kBundles, kExtraRecord, kTrackKind, kTrackLevel, kTrackIndex, kSignalValue,
                 kApplyFlag, kSecondFlag, kSourceRow, kValueA, kValueB };
    int execute(HomeLogic& logic, int mode, int reserved) override;
    static constexpr CommandField kFields[] = {
        {FieldKind::kVarInt, "contextValue"},
        {FieldKind::kRecordList, "bundles", 0, 0, &createRecordOf<GrantBundle>},
        {FieldKind::kOptionalRecord, "extraRecord", 0, 0, &createRecordOf<SettingsRange>},
        {FieldKind::kVarInt, "trackKind"},
        {FieldKind::kVarInt, "trackLevel"},
        {FieldKind::kVarInt, "trackIndex"},
        {FieldKind::kVarInt, "signalValue"},
        {FieldKind::kBool, "applyFlag"},
        {FieldKind::kBool, "secondFlag"},
        {FieldKind::kRow, "sourceRow", 0, 2},
        {FieldKind::kVarInt, "valueA", -1},
        {FieldKind::kVarInt, "valueB"},
        {FieldKind::kBase, ""}};
};

// Replaces the home model.
QL_SERVER_COMMAND(ServerSetHomeModelCommand, 204) {
public:
    static constexpr CommandField kFields[] = {
        {FieldKind::kOptionalRecord, "model", 0, 0, &createRecordOf<HomeModel>}, {FieldKind::kBase, ""}};
    int execute(HomeLogic& logic, int mode, int reserved) override;
};

QL_SERVER_COMMAND(ServerCharacterValuesCommand, 205) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    static constexpr CommandField kFields[] = {{FieldKind::kInt32, "progressValue"},
                                               {FieldKind::kRecordList, "values", 0, 0, &createRecordOf<RowValue>},
                                               {FieldKind::kBase, ""}};
};

QL_SERVER_COMMAND(ServerNoticeCommand, 206) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    static std::unique_ptr<CommandRecord> createEntry() { return std::make_unique<HomeEntryRecord>(); }
    static constexpr CommandField kFields[] = {{FieldKind::kOptionalRecord, "notice", 0, 0, &createEntry},
                                               {FieldKind::kBase, ""}};
};

QL_SERVER_COMMAND(ServerAddItemCommand, 207) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    static constexpr CommandField kFields[] = {
        {FieldKind::kVarInt, "rowId"}, {FieldKind::kVarInt, "amount"}, {FieldKind::kBase, ""}};
};

QL_SERVER_COMMAND(ServerDeductPremiumCommand, 208) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    static constexpr CommandField kFields[] = {{FieldKind::kBase, ""}, {FieldKind::kInt32, "amount"}};
};

QL_SERVER_COMMAND(ServerProgressValuesCommand, 209) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    static constexpr CommandField kFields[] = {
        {FieldKind::kVarInt, "valueO"}, {FieldKind::kVarInt, "valueP"}, {FieldKind::kBase, ""}};
};

QL_SERVER_COMMAND(ServerOffersCommand, 211) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    static constexpr CommandField kFields[] = {
        {FieldKind::kRecordList, "offers", 0, 0, &createRecordOf<RewardBundle>}, {FieldKind::kBase, ""}};
};

// The value 1 sets the settings' completion flag (and tells the home observer); any other value changes
// nothing. 1 without a home context.
QL_SERVER_COMMAND(ServerProgressMarkCommand, 212) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    static constexpr CommandField kFields[] = {{FieldKind::kVarInt, "value"}, {FieldKind::kBase, ""}};
};

QL_SERVER_COMMAND(ServerProgressFlag7Command, 213) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    static constexpr CommandField kFields[] = {{FieldKind::kBool, "flag"}, {FieldKind::kBase, ""}};
};

QL_SERVER_COMMAND(ServerProgressPairCommand, 214) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    static constexpr CommandField kFields[] = {
        {FieldKind::kVarInt, "valueM"}, {FieldKind::kVarInt, "valueN"}, {FieldKind::kBase, ""}};
};

QL_SERVER_COMMAND(ServerProgressTextCommand, 215) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    static constexpr CommandField kFields[] = {{FieldKind::kPresentString, "text"}, {FieldKind::kBase, ""}};
};

QL_SERVER_COMMAND(ServerRemoveEventSlotCommand, 216) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    static constexpr CommandField kFields[] = {
        {FieldKind::kVarInt, "kind"}, {FieldKind::kRow, "row"}, {FieldKind::kBase, ""}};
};

QL_SERVER_COMMAND(ServerAddPairCommand, 217) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    static constexpr CommandField kFields[] = {
        {FieldKind::kVarInt, "key"}, {FieldKind::kVarInt, "value"}, {FieldKind::kBase, ""}};
};

// Adds the progress entry numbered entryNumber when the settings lack it.
QL_SERVER_COMMAND(ServerTrackTimeBaseCommand, 218) {
public:
    enum : int { kEntryNumber, kDuration };
    static constexpr CommandField kFields[] = {
        {FieldKind::kVarInt, "entryNumber"}, {FieldKind::kVarInt, "duration"}, {FieldKind::kBase, ""}};
    // 1 without a home context or its settings.
    int execute(HomeLogic& logic, int mode, int reserved) override;
};

QL_SERVER_COMMAND(ServerTrackPremiumCommand, 219) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    static constexpr CommandField kFields[] = {{FieldKind::kVarInt, "number"}, {FieldKind::kBase, ""}};
};

QL_SERVER_COMMAND(ServerProgressFlag17Command, 221) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    static constexpr CommandField kFields[] = {{FieldKind::kBool, "flag"}, {FieldKind::kBase, ""}};
};

QL_SERVER_COMMAND(ServerProgressRecordCommand, 222) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    static constexpr CommandField kFields[] = {
        {FieldKind::kBase, ""}, {FieldKind::kOptionalRecord, "record", 0, 0, &createRecordOf<CounterBlock>}};
};

QL_SERVER_COMMAND(ServerEventSlotsCommand, 223) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    static constexpr CommandField kFields[] = {
        {FieldKind::kBase, ""}, {FieldKind::kOptionalRecordList, "slots", 0, 0, &createRecordOf<EventSlot>}};
};

QL_SERVER_COMMAND(ServerProgressFixedIntCommand, 224) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    static constexpr CommandField kFields[] = {{FieldKind::kInt32, "value"}, {FieldKind::kBase, ""}};
};

// A purchase with the balance. Fields: item, available, kind, cost.
QL_SERVER_COMMAND(ServerPaymentCommand, 225) {
public:
    enum : int { kItem, kAvailable, kKind, kCost };
    static constexpr CommandField kFields[] = {{FieldKind::kVarInt, "item"}, {FieldKind::kVarInt, "available"},
                                               {FieldKind::kVarInt, "kind"}, {FieldKind::kVarInt, "cost"},
                                               {FieldKind::kBase, ""}};
    // The check's code: 1 bad request, 2 not enough balance, 3 not available, 0 paid.
    int check(const HomeLogic& logic) const;
    int execute(HomeLogic& logic, int mode, int reserved) override;
};

// Replaces the reward ladder of the home context.
QL_SERVER_COMMAND(ServerCombinedListCommand, 226) {
public:
    static constexpr CommandField kFields[] = {
        {FieldKind::kOptionalRecord, "list", 0, 0, &createRecordOf<RewardLadder>}, {FieldKind::kBase, ""}};
    int execute(HomeLogic& logic, int mode, int reserved) override;
};

// Replaces the selections of the home context.
QL_SERVER_COMMAND(ServerCostEntriesCommand, 227) {
public:
    static constexpr CommandField kFields[] = {
        {FieldKind::kBase, ""}, {FieldKind::kOptionalRecord, "costEntries", 0, 0, &createRecordOf<HomeSelections>}};
    int execute(HomeLogic& logic, int mode, int reserved) override;
};

// ---- client commands ----

#define QL_ROW_FIELD {FieldKind::kRow, "row"}

// Raises the state of the model's event of a kind; at state 2 the newest track gains the event's offer count.
QL_CLIENT_COMMAND(SetEventStateCommand, 503) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    // 0 when the command may run, else the refusal's code.
    int check(const HomeLogic& logic) const;
    static constexpr CommandField kFields[] = {{FieldKind::kVarInt, "eventKind"}, {FieldKind::kVarInt, "state"}};
};
// Makes a usable row the progress's first row.
QL_CLIENT_COMMAND(SelectProgressRowCommand, 505) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    // 0 when the command may run, else the refusal's code.
    int check(const HomeLogic& logic) const;
    static constexpr CommandField kFields[] = {QL_ROW_FIELD};
};
QL_CLIENT_COMMAND(EditSlotRowsCommand, 506) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    // 0 when the command may run, else the refusal's code.
    int check(const HomeLogic& logic) const;
    static constexpr CommandField kFields[] = {QL_ROW_FIELD, {FieldKind::kVarInt, "mode"}};
};
QL_CLIENT_COMMAND(SetProgressKindCommand, 508) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    static constexpr CommandField kFields[] = {{FieldKind::kVarInt, "selectedValue"}};
};
QL_CLIENT_COMMAND(BuyCapacityCommand, 509) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    // 0 when the command may run, else the refusal's code.
    int check(const HomeLogic& logic) const;
    static constexpr std::span<const CommandField> kFields{};
};
QL_CARRIED_COMMAND(EmptyCommand, 511) {
public:
    static constexpr std::span<const CommandField> kFields{};
};
QL_CLIENT_COMMAND(ToggleProgressSwitchCommand, 512) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    static constexpr std::span<const CommandField> kFields{};
};
QL_CLIENT_COMMAND(ResolveNoticeCommand, 514) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    static constexpr CommandField kFields[] = {{FieldKind::kVarInt, "entryId"}, {FieldKind::kVarInt, "logValue"}};
};
// Sets the state of an offer or notice group (HomeLogic::getStateByType's types) by its setting.
QL_CLIENT_COMMAND(SettingCommand, 515) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    // 0 when the command may run, else the refusal's code.
    int check(const HomeLogic& logic) const;
    static constexpr CommandField kFields[] = {{FieldKind::kVarInt, "setting"}, {FieldKind::kVarInt, "value"},
                                               {FieldKind::kVarInt, "valueA"}, {FieldKind::kVarInt, "valueB"}};
};
// Claims a tier of a track (HomeLogic::claimTier); fails with the claim check's code.
QL_CLIENT_COMMAND(ClaimTrackTierCommand, 517) {
public:
    enum : int { kKind, kRow, kTrack, kTier };
    int execute(HomeLogic& logic, int mode, int reserved) override;
    // The tier is 0 or more and the target row is set.
    bool hasTierAndTarget() const;
    // The caller's record that receives the claim (kept by the caller, not transmitted): the progress
    // record's counter notification of the claim hands it on.
    void setTarget(void* target) { target_ = target; }
    void* target() const { return target_; }
    static constexpr CommandField kFields[] = {{FieldKind::kVarInt, "kind"}, QL_ROW_FIELD,
                                               {FieldKind::kVarInt, "track"}, {FieldKind::kVarInt, "tier"}};

private:
    void* target_ = nullptr;
};
// Opens (claims, or makes buyable) an offer of the progress and pays its price by its offer type.
QL_CLIENT_COMMAND(OpenOfferCommand, 519) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    // 0 when the command may run, else the refusal's code.
    int check(const HomeLogic& logic) const;
    static constexpr CommandField kFields[] = {{FieldKind::kVarInt, "offerIndex"}, QL_ROW_FIELD};
};
// Raises a character's level (HomeLogic::levelUp); fails with the check's code.
QL_CLIENT_COMMAND(LevelUpCommand, 520) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    // 0 when the command may run, else the refusal's code.
    int check(const HomeLogic& logic) const;
    static constexpr CommandField kFields[] = {QL_ROW_FIELD, {FieldKind::kBool, "usePremium"}};
};
// Buys the model's resource pack packIndex with premium currency: its price (intList2) is spent and its
// amount (ladderSearchList) of the common currency added. A refused purchase changes nothing and succeeds.
QL_CLIENT_COMMAND(BuyResourcePackCommand, 521) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    // 1 without a player state, context or model, for an index outside the price list or a negative price
    // or amount; 2 when the
    // balance is below the price; else 0.
    int check(const HomeLogic& logic) const;
    static constexpr CommandField kFields[] = {{FieldKind::kVarInt, "packIndex"}};
};
// Raises the grade (the low four bits of the row's packed value) of a row to state when state ranks higher.
QL_CLIENT_COMMAND(SetItemGradeCommand, 522) {
public:
    enum : int { kRow, kState };
    static constexpr CommandField kFields[] = {QL_ROW_FIELD, {FieldKind::kInt32, "state"}};
    // 1 without a player state or home context; 0 when the state needs no ownership or the row is owned;
    // else 2.
    int check(const HomeLogic& logic) const;
    int execute(HomeLogic& logic, int mode, int reserved) override;
};
QL_CLIENT_COMMAND(SetIndexedRowCommand, 525) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    // 0 when the command may run, else the refusal's code.
    int check(const HomeLogic& logic) const;
    static constexpr CommandField kFields[] = {QL_ROW_FIELD, {FieldKind::kInt8, "slot"}};
};
// Every item of table 29 that became available (HomeLogic::isNewItemAvailable) becomes owned by the progress.
QL_CLIENT_COMMAND(UnlockOpenItemsCommand, 526) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    static constexpr std::span<const CommandField> kFields{};
};
// Whether the player may pick the row of table 43: 5 without a row; 0 when the linked context's configuration
// value 6 is 1 (every row open); 3 while the player's level (the tier reached by the best score total) is
// below the row's required level (Int3 of a table-43 row; other rows need none); else 0.
int table43LockCode(const HomeLogic& logic, const GameData* row);
// The table-43 row the player picks in the row list: it becomes the linked context's selected row. The
// check is the list's lock check (table43LockCode); a refusal changes nothing.
QL_CLIENT_COMMAND(SetProgressSecondRowCommand, 527) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    // 0 when the command may run, else the refusal's code (table43LockCode; 1 without a linked context).
    int check(const HomeLogic& logic) const;
    static constexpr CommandField kFields[] = {QL_ROW_FIELD};
};
QL_CLIENT_COMMAND(ValueCommand, 528) {
public:
    ValueCommand() = default;
    // The command as the screens make it: the entry's id and the value logged with it.
    ValueCommand(int32_t entryId, int32_t logValue) {
        setInt(0, entryId);
        setInt(1, logValue);
    }
    int execute(HomeLogic& logic, int mode, int reserved) override;
    static constexpr CommandField kFields[] = {{FieldKind::kVarInt, "entryId"}, {FieldKind::kVarInt, "logValue"}};
};
QL_CLIENT_COMMAND(SelectItemCommand, 529) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    // 0 when the command may run, else the refusal's code.
    int check(const HomeLogic& logic) const;
    static constexpr CommandField kFields[] = {QL_ROW_FIELD};
};
QL_CLIENT_COMMAND(SetProgressLevelFlagCommand, 530) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    static constexpr CommandField kFields[] = {{FieldKind::kInt32, "level"}};
};
// Clears the buyable flag of a buyable offer.
QL_CLIENT_COMMAND(ClearOfferBuyableCommand, 531) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    // 0 when the command may run, else the refusal's code.
    int check(const HomeLogic& logic) const;
    static constexpr CommandField kFields[] = {{FieldKind::kVarInt, "value"}, {FieldKind::kVarInt, "offerId"}};
};
QL_CLIENT_COMMAND(RemoveProgressRowCommand, 532) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    static constexpr CommandField kFields[] = {QL_ROW_FIELD};
};
// Marks every mission of the progress seen (its first marker).
QL_CLIENT_COMMAND(MarkMissionsSeenCommand, 533) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    static constexpr std::span<const CommandField> kFields{};
};
QL_CLIENT_COMMAND(BuyPremiumTrackCommand, 534) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    // 0 when the command may run, else the refusal's code.
    int check(const HomeLogic& logic) const;
    static constexpr CommandField kFields[] = {{FieldKind::kVarInt, "entryNumber"}, {FieldKind::kBool, "paidFlag"}};
};
QL_CLIENT_COMMAND(CountTrackCompletionCommand, 535) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    // 0 when the command may run, else the refusal's code.
    int check(const HomeLogic& logic) const;
    static constexpr CommandField kFields[] = {{FieldKind::kVarInt, "kind"}, {FieldKind::kVarInt, "trackNumber"}};
};
QL_CLIENT_COMMAND(BuyTrackTierCommand, 536) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    // 0 when the command may run, else the refusal's code.
    int check(const HomeLogic& logic) const;
    static constexpr CommandField kFields[] = {{FieldKind::kVarInt, "trackNumber"}};
};
// Places a table-52 row at a position of the progress's row set (RowSetPlacement); position -1 takes the
// row off its position. Fails with -1.
QL_CLIENT_COMMAND(PlaceTable52RowCommand, 538) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    // 1 for a row outside table 52; 4 for position -1 while the row holds no position; else as
    // HomeLogic::checkPlaceTable68Row.
    int check(const HomeLogic& logic) const;
    static constexpr CommandField kFields[] = {QL_ROW_FIELD, {FieldKind::kVarInt, "value", -1}};
};
QL_CLIENT_COMMAND(MarkTrackCompletedCommand, 539) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    static constexpr CommandField kFields[] = {{FieldKind::kVarInt, "trackNumber"}};
};
// Buys one unit of the limited event (HomeLogic::buyLimitedEventUnit).
QL_CLIENT_COMMAND(BuyLimitedEventCommand, 540) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    // 0 when the command may run, else the refusal's code.
    int check(const HomeLogic& logic) const;
    static constexpr std::span<const CommandField> kFields{};
};
QL_CLIENT_COMMAND(ClearProgressFixedIntCommand, 541) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    static constexpr std::span<const CommandField> kFields{};
};
// Places a choice in a slot of a character.
QL_CLIENT_COMMAND(SelectionCommand, 543) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    // 0 when the command may run, else the refusal's code.
    int check(const HomeLogic& logic) const;
    static constexpr CommandField kFields[] = {{FieldKind::kRow, "owner"}, {FieldKind::kRow, "choice"},
                                               {FieldKind::kUByte, "slot"}, {FieldKind::kBool, "fromStore"}};
};

// What the cost list's pool covers of an entry's remaining: 0 for an empty pool.
int32_t coveredByPool(const HomeSelections& list, const SelectionChoice& entry);

// Sets one configuration flag of the home settings. 1 without settings.
int setSettingsFlag(HomeLogic& logic, int32_t id, bool on);
int replaceSettingsValue(HomeLogic& logic, int32_t key, int32_t value);
// The flag commands: with settings the flag is set and the player's listener told (the command's type id,
// the flag); without settings nothing happens. Always 0.
int applyFlagCommand(HomeLogic& logic, int type, int32_t id, bool on);
// The value commands: 1 without settings; else the value replaces the keyed one, the progress record hears
// of flag 25 (kFlag25) and the player's listener is told (the command's type id, the value).
int applyValueCommand(HomeLogic& logic, int type, int32_t key, int32_t value);

// Shows one reward: a one-entry reward list with a copy of the reward goes to the home context's listener
// (onRewardHandedOn), the list is freed, then the reward screens refresh. Nothing happens without a context.
void showRewardList(HomeLogic& logic, const RewardEntry& reward);

template <typename Self, int32_t TypeId, int32_t FlagId>
class ConfigFlagCommand : public TableCommand<Self, TypeId> {
public:
    static constexpr CommandField kFields[] = {{FieldKind::kBool, "flag"}};
    int execute(HomeLogic& logic, int /*mode*/, int /*reserved*/) override {
        return applyFlagCommand(logic, TypeId, FlagId, this->getBool(0));
    }
};
// Replaces one keyed configuration value of the home settings with the command's value.
template <typename Self, int32_t TypeId, int32_t Key, FieldKind Kind>
class ConfigValueCommand : public TableCommand<Self, TypeId> {
public:
    static constexpr CommandField kFields[] = {{Kind, "value"}};
    int execute(HomeLogic& logic, int /*mode*/, int /*reserved*/) override {
        return applyValueCommand(logic, TypeId, Key, this->getInt(0));
    }
};

class SetProgressFlag21Command final : public ConfigFlagCommand<SetProgressFlag21Command, 544, 21> {};
// Draws a new chosen row for the owner of the first indexed row.
QL_CLIENT_COMMAND(ShuffleChosenItemCommand, 545) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    // 0 when the command may run, else the refusal's code.
    int check(const HomeLogic& logic) const;
    static constexpr std::span<const CommandField> kFields{};
};
QL_CLIENT_COMMAND(SetItemGradeFlagCommand, 547) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    static constexpr CommandField kFields[] = {QL_ROW_FIELD, {FieldKind::kBool, "flag"}};
};
class SetProgressFlag22Command final : public ConfigFlagCommand<SetProgressFlag22Command, 548, 22> {};
class SetProgressFlag24Command final : public ConfigFlagCommand<SetProgressFlag24Command, 549, 24> {};
// Chooses an entry of the reward ladder; fails with the check's code.
QL_CLIENT_COMMAND(SelectCombinedEntryCommand, 550) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    // 0 when the command may run, else the refusal's code.
    int check(const HomeLogic& logic) const;
    static constexpr CommandField kFields[] = {
        {FieldKind::kVarInt, "listIndex"}, {FieldKind::kVarInt, "index"}, {FieldKind::kBool, "flag"}};
};
QL_CLIENT_COMMAND(TakeQueuedValueCommand, 551) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    static constexpr CommandField kFields[] = {QL_ROW_FIELD};
};
// Replaces the player's extra value with the command's boxed value.
QL_CLIENT_COMMAND(SetPlayerExtraCommand, 552) {
public:
    enum : int { kExtra };
    static constexpr CommandField kFields[] = {{FieldKind::kBoxedVarInt, "extra"}};
    // 1 without the box, player state or home context; 2 when the two values differ in their bit 2.
    int check(const HomeLogic& logic) const;
    int execute(HomeLogic& logic, int mode, int reserved) override;
};
QL_CLIENT_COMMAND(ResetCounterMCommand, 553) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    static constexpr std::span<const CommandField> kFields{};
};
// Tells the screens of a feature event while the progress allows it.
QL_CLIENT_COMMAND(FeatureEventCommand, 554) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    // 0 when the command may run, else the refusal's code.
    int check(const HomeLogic& logic) const;
    static constexpr CommandField kFields[] = {{FieldKind::kVarInt, "value"}};
};
// Places a table-68 row at a position of the progress's row set (RowSetPlacement). Fails with -1.
QL_CLIENT_COMMAND(PlaceTable68RowCommand, 555) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    // 1 for a row outside table 68; else HomeLogic::checkPlaceTable68Row.
    int check(const HomeLogic& logic) const;
    static constexpr CommandField kFields[] = {QL_ROW_FIELD, {FieldKind::kVarInt, "position"}};
};
class SetProgressFlag25Command final
    : public ConfigValueCommand<SetProgressFlag25Command, 556, 25, FieldKind::kVarInt> {};
// Unlocks an item of table 23 (HomeLogic::unlockItem); fails with the check's code.
QL_CLIENT_COMMAND(UnlockItemCommand, 557) {
public:
    UnlockItemCommand() = default;
    // The command for a table-23 row (its row index; -1 without a row) and the payment choice.
    UnlockItemCommand(const GameData* row, bool usePremium) {
        setInt(0, row != nullptr ? row->getRowIndex() : -1);
        setBool(1, usePremium);
    }
    int execute(HomeLogic& logic, int mode, int reserved) override;
    // 0 when the command may run, else the refusal's code.
    int check(const HomeLogic& logic) const;
    static constexpr CommandField kFields[] = {{FieldKind::kVarInt, "itemIndex"}, {FieldKind::kBool, "usePremium"}};
};
// Buys a choice for a character in well-known row E or the balance; fails with the check's code.
QL_CLIENT_COMMAND(ChooseSlotItemCommand, 558) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    // 0 when the command may run, else the refusal's code.
    int check(const HomeLogic& logic) const;
    static constexpr CommandField kFields[] = {{FieldKind::kRow, "character", 0, 16}, {FieldKind::kRow, "choice", 0, 62},
                                               {FieldKind::kVarInt, "value"}, {FieldKind::kBool, "payWithBalance"}};
};
QL_CLIENT_COMMAND(PreviewCostEntryCommand, 559) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    int check(const HomeLogic& logic) const;
    static constexpr CommandField kFields[] = {QL_ROW_FIELD};
};
// Buys a character (HomeLogic::buyRow); fails with the check's code.
QL_CLIENT_COMMAND(BuyRowCommand, 560) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    // 0 when the command may run, else the refusal's code.
    int check(const HomeLogic& logic) const;
    static constexpr CommandField kFields[] = {{FieldKind::kRow, "row", 0, 16}, {FieldKind::kRow, "currencyRow", 0, 5}};
};
QL_CLIENT_COMMAND(SelectCostTargetCommand, 561) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    int check(const HomeLogic& logic) const;
    static constexpr CommandField kFields[] = {QL_ROW_FIELD};
};
// Asks whether a row may finish the current cost target; the player state's listener hears of the row.
QL_CLIENT_COMMAND(CheckItemCommand, 562) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    // 1 without a home context, 2 without selections, 3 without a target, 4 while the target still needs
    // progress, 0 when the row is the target's row or one of its rows, else 5.
    int check(const HomeLogic& logic) const;
    static constexpr CommandField kFields[] = {QL_ROW_FIELD};
};
// Spends the cost pool on the target (HomeSelections::spendPool).
QL_CLIENT_COMMAND(SpendCostPoolCommand, 563) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    // 1 without a home context, 2 without selections, 3 while the list is not active, else 0.
    int check(const HomeLogic& logic) const;
    static constexpr std::span<const CommandField> kFields{};
};
// Releases the cost target's progress into the pool; fails with the check's code.
QL_CLIENT_COMMAND(ReleaseCostTargetCommand, 564) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    // 0 when the command may run, else the refusal's code.
    int check(const HomeLogic& logic) const;
    static constexpr CommandField kFields[] = {QL_ROW_FIELD};
};
QL_CLIENT_COMMAND(RemoveCostTargetCommand, 565) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    int check(const HomeLogic& logic) const;
    static constexpr CommandField kFields[] = {QL_ROW_FIELD};
};
// Converts row B into the tracked resource; fails with the check's code.
QL_CLIENT_COMMAND(ConvertResourceCommand, 566) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    // 0 when the command may run, else the refusal's code.
    int check(const HomeLogic& logic) const;
    static constexpr CommandField kFields[] = {{FieldKind::kRow, "row", 0, 5}};
};
class SetProgressFlag28Command final
    : public ConfigValueCommand<SetProgressFlag28Command, 567, 28, FieldKind::kInt32> {};
// Assigns, removes or clears a character's slot choices; fails with the check's code.
QL_CLIENT_COMMAND(SetRowChoiceCommand, 568) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    // 0 when the command may run, else the refusal's code.
    int check(const HomeLogic& logic) const;
    static constexpr CommandField kFields[] = {{FieldKind::kRow, "rowA"}, {FieldKind::kRow, "rowB"},
                                               {FieldKind::kBool, "flag"}, {FieldKind::kVarInt, "value", -1}};
};
// Claims one reward of a row counter; fails with the check's code.
QL_CLIENT_COMMAND(ClaimCollectionRewardCommand, 569) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    // 0 when the command may run, else the refusal's code.
    int check(const HomeLogic& logic) const;
    static constexpr CommandField kFields[] = {QL_ROW_FIELD, {FieldKind::kVarInt, "value"}, {FieldKind::kBool, "flag"}};
};
QL_CLIENT_COMMAND(SetLastRowCommand, 570) {
public:
    int execute(HomeLogic& logic, int mode, int reserved) override;
    // 0 when the command may run, else the refusal's code.
    int check(const HomeLogic& logic) const;
    static constexpr CommandField kFields[] = {QL_ROW_FIELD};
};

#undef QL_ROW_FIELD
#undef QL_SERVER_COMMAND
#undef QL_CARRIED_SERVER_COMMAND
#undef QL_CLIENT_COMMAND
#undef QL_CARRIED_COMMAND

// Every home command class by type id.
std::span<const CommandRegistration> homeCommandTable();
// Registers homeCommandTable in the factory; true when every class was accepted. Registering twice in one
// factory is harmless (the second pass is refused quietly).
bool registerHomeCommands(CommandFactory& factory);

} // namespace ql
