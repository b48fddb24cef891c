/*
 * Describes the group's messages and the tally messages as constant field tables, layered from
 * small shapes up to whole bodies. Records such as a group entry, a member status or a tally stage
 * are defined once and nested by several messages, so an edit to a shared shape reaches all its
 * users. The rows at the end bind bodies to types on services 11 and 60, and the catalogue picks
 * them up from there. In 22160 the page's `kind` decides which summary shape its entries have, so
 * it has to be read before them.
 */
#include "net/CatalogueMessage.h"
#include "net/CatalogueRecords.h"

// The group (service 11): group lists, rosters and statuses, the group's requests, stream and panel
// entries; and the tally pages and status of service 60.

namespace ql {

namespace {

using namespace ql::fields;
using namespace ql::records;

// Group lists and rosters.
constexpr Field fEntries[] = {list("entries", kGroupEntry)};
// The fEntries body with the query text in front; the two need separate tables because that text
// shifts everything after it.
constexpr Field f24310[] = {text("query"), list("entries", kGroupEntry)};
constexpr Field fOwnGroup[] = {row("row"), record("entry", kGroupEntry)};
// Used by 24399, where the whole record is optional: a missing group drops the row and the entry
// together.
constexpr FieldShape kOwnGroup{"OwnGroup", fOwnGroup};
constexpr Field f24399[] = {varInt("value"), optRecord("ownGroup", kOwnGroup), boolean("flag")};
constexpr Field f24309[] = {id("groupId"), id("memberId")};
// `reset` comes before the statuses, so a reader knows it before it handles the list.
constexpr Field f24364[] = {boolean("reset"), list("statuses", kGroupMemberStatus, false)};
// Serves 24365 and the request 14322 alike.
constexpr Field fPlayer[] = {id("playerId")};
constexpr Field fEvent[] = {id("playerId"),    varInt("value1"), varInt("value2"),     boolean("flag1"),
                            optRecord("status", kGroupMemberStatus), varInt("value3", -1), boolean("flag2")};
// The status inside an event is optional, but the fields after it are still read, so an event
// without a status keeps its `value3` and `flag2`.
constexpr FieldShape kGroupEventRecord{"GroupEventRecord", fEvent};
// The player's id stands outside the optional event as well as inside it, so the message still
// names a player when no event comes with it.
constexpr Field f24555[] = {id("playerId"), optRecord("event", kGroupEventRecord)};

constexpr Field f24313[] = {record("profile", kGroupProfile)};
// Differs from 24313 only by the leading `ownGroup` flag, which is enough to make the two bodies
// incompatible.
constexpr Field f24301[] = {boolean("ownGroup"), record("profile", kGroupProfile)};
constexpr Field f24308[] = {id("groupId"), record("member", kGroupMember)};

// Requests.
constexpr Field fTwoIds[] = {id("first"), id("second")};
// The player is a compactId here, a different field kind from the plain id in requests such as
// 14302 or 14321.
constexpr Field f12160[] = {varInt("kind"), varInt("value1"), varInt("value2"), varInt("requestId"),
                            compactId("playerId")};
// Shared by 12173, 12196 and 12234.
constexpr Field fRecordId[] = {varInt("recordId")};
constexpr Field fRow[] = {row("row")};
// `second` is an optional id, so its absence can be told apart from a given id.
constexpr Field f14302[] = {id("playerId"), optId("second")};
constexpr Field f14306[] = {id("memberId"), varInt("rank")};
constexpr Field f14307[] = {id("memberId"), text("text")};
constexpr Field fText[] = {text("text")};
constexpr Field f14316[] = {text("name"),       row("rowA"),      row("rowB"),
                            varInt("value1"),   varInt("value2"), boolean("flag")};
constexpr Field f14321[] = {id("playerId"), boolean("accept")};
// `value6` stands before `value5`. The position in the array decides the wire order, so sorting
// these by name would swap the two values.
constexpr Field f14324[] = {text("text"),     int32("value1"), int32("value2"), int32("value3", 30),
                            int32("value4"),  boolean("flag"), int32("value6"), int32("value5")};
constexpr Field f14330[] = {int32("value"), text("text")};
constexpr Field fThree[] = {varInt("value1"), varInt("value2"), varInt("value3")};
constexpr Field f14469[] = {row("row"), varInt("value")};

// Notifications, stream and panel entries.
// One value per data row key (table 64): the key and the value as two varints.
constexpr Field fKeyValue[] = {varInt("key"), varInt("value")};
// An entry of 22196, where each key comes with exactly one value; several values per key need the
// shape kTallyKeyLists.
constexpr FieldShape kRowKeyValue{"RowKeyValue", fKeyValue};
constexpr Field f22196[] = {varInt("value"), list("entries", kRowKeyValue)};
constexpr Field f22234[] = {varInt("value"), list("entries", kNamedIdValues)};
// The player's id is two varints, high half first, and not an id field, so it has to be joined by
// the reader. The entries come from kStreamEntries, which 24311 and 24312 also use: a change to
// that set affects the lists and the single entry alike.
constexpr Field f24131[] = {varInt("playerHigh"), varInt("playerLow"), polyList("entries", kStreamEntries)};
constexpr Field f24311[] = {polyList("entries", kStreamEntries)};
constexpr Field f24312[] = {poly("entry", kStreamEntries)};
constexpr Field fEntryId[] = {id("entryId")};
constexpr Field f24319[] = {id("playerId"), id("entryId")};
constexpr Field fInt32Value[] = {int32("value")};
constexpr Field f24333[] = {varInt("code"), varInt("value")};
// The list form of the panel entries; 24412 carries one entry from the same kPanelEntries set.
constexpr Field f24411[] = {polyList("entries", kPanelEntries)};
constexpr Field f24412[] = {poly("entry", kPanelEntries)};

// Tallies (service 60).
// The entry's row may be a row of any table (0 for none); its int list always carries a count.
constexpr Field fTallyItem[] = {varInt("value1"), varInt("value2"), row("row"), intList("values", false),
                                boolean("flag")};
// Nested two levels deep: items lie in a stage, and a stage lies in the status of 22161. A field
// added here changes the length of each item in both the current and the next stage.
constexpr FieldShape kTallyItem{"TallyItem", fTallyItem};
constexpr Field fTallyStage[] = {varInt("stageId"), varInt("value2"), varInt("value3"), varInt("value4"),
                                 list("items", kTallyItem, false)};
constexpr FieldShape kTallyStage{"TallyStage", fTallyStage};
constexpr Field fPlayerTally[] = {compactId("playerId"), varInt("value1"), varInt("value2"), varInt("value3"),
                                  varInt("value4", -1),  compactId("otherId"), varInt("value5"), varInt("value6"),
                                  varInt("value7"),      boolean("flag"),  varInt("value8"), varInt("value9"),
                                  varInt("value10")};
// Holds two compact ids, with `otherId` in the middle of the values, so the numbered values are
// not one unbroken run on the wire.
constexpr FieldShape kPlayerTally{"PlayerTally", fPlayerTally};
constexpr Field fGroupTally[] = {compactId("groupId"), varInt("value1"), varInt("value2"), varInt("value3"),
                                 varInt("value4"),     varInt("value5"), varInt("value6")};
constexpr FieldShape kGroupTally{"GroupTally", fGroupTally};
constexpr Field fTallyStatus[] = {optRecord("stage", kTallyStage), optRecord("player", kPlayerTally),
                                  optRecord("group", kGroupTally), optRecord("nextStage", kTallyStage)};
// The four parts are optional independently of each other, and their order matters: the two stages
// share one shape but are separated by the player and group tallies.
constexpr FieldShape kTallyStatus{"TallyStatus", fTallyStatus};
// A page of kind 2 carries the extended summaries.
constexpr Field f22160[] = {varInt("kind"),   compactId("playerId"), varInt("value1"), varInt("value2"),
                            listByKind("entries", kGroupSummary, kGroupSummaryEx, 0, 2), varInt("requestId")};
// Absence is possible at two levels: the message may hold no status at all, or a status in which
// some or all of the four parts are missing. Code must check both before it reads a stage.
constexpr Field f22161[] = {optRecord("status", kTallyStatus)};
constexpr Field fKeyLists[] = {varInt("key"), intList("list1"), intList("list2")};
// One key with two int lists, each with its own length. They do not pass the `false` that the
// tally item's list does, so the two list forms are not interchangeable.
constexpr FieldShape kTallyKeyLists{"TallyKeyLists", fKeyLists};
constexpr Field f22173[] = {varInt("value"), list("entries", kTallyKeyLists)};

// Type, service, then name and fields. The order of rows affects only the index a shape gets in
// the catalogue, not the wire, but a type may appear once across all families.
constexpr MessageShape kShapes[] = {
    {24304, 11, {"Message24304", fEntries}},
    {24310, 11, {"Message24310", f24310}},
    {24399, 11, {"Message24399", f24399}},
    {24313, 11, {"Message24313", f24313}},
    {24301, 11, {"Message24301", f24301}},
    {24308, 11, {"Message24308", f24308}},
    {24309, 11, {"Message24309", f24309}},
    {24364, 11, {"Message24364", f24364}},
    {24365, 11, {"Message24365", fPlayer}},
    {24555, 11, {"Message24555", f24555}},

    {10119, 11, {"Message10119", fTwoIds}},
    {10309, 11, {"Message10309", {}}},
    {12160, 11, {"Message12160", f12160}},
    {12173, 11, {"Message12173", fRecordId}},
    {12196, 11, {"Message12196", fRecordId}},
    {12234, 11, {"Message12234", fRecordId}},
    {14299, 11, {"Message14299", fRow}},
    {14302, 11, {"Message14302", f14302}},
    {14304, 11, {"Message14304", {}}},
    {14306, 11, {"Message14306", f14306}},
    {14307, 11, {"Message14307", f14307}},
    {14308, 11, {"Message14308", {}}},
    {14315, 11, {"Message14315", fText}},
    {14316, 11, {"Message14316", f14316}},
    {14321, 11, {"Message14321", f14321}},
    {14322, 11, {"Message14322", fPlayer}},
    {14324, 11, {"Message14324", f14324}},
    {14330, 11, {"Message14330", f14330}},
    {14370, 11, {"Message14370", fThree}},
    {14469, 11, {"Message14469", f14469}},

    {22196, 11, {"Message22196", f22196}},
    {22234, 11, {"Message22234", f22234}},
    {24131, 11, {"Message24131", f24131}},
    {24311, 11, {"Message24311", f24311}},
    {24312, 11, {"Message24312", f24312}},
    {24318, 11, {"Message24318", fEntryId}},
    {24319, 11, {"Message24319", f24319}},
    {24321, 11, {"Message24321", fInt32Value}},
    {24333, 11, {"Message24333", f24333}},
    {24411, 11, {"Message24411", f24411}},
    {24412, 11, {"Message24412", f24412}},
    {24418, 11, {"Message24418", fEntryId}},

    {22160, 60, {"Message22160", f22160}},
    {22161, 60, {"Message22161", f22161}},
    {22173, 60, {"Message22173", f22173}},
};

} // namespace

// Returns a view of the static table; the catalogue keeps the addresses of these rows, so they
// must not become temporaries.
std::span<const MessageShape> catalogueGroupShapes() { return kShapes; }

} // namespace ql
