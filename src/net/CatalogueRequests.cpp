/*
 * Describes request bodies as constant tables; apart from one accessor there is no code to run. A
 * field array gives the order of a body on the wire, and a row of kShapes ties such an array to a
 * type id, a service and a printed name. CatalogueMessage takes a row, builds its FieldRecord from
 * the row's body and encodes from it, while callers fill the fields by name. Renaming a field
 * therefore affects the code that sets it, and moving one changes the bytes sent.
 */
#include "net/CatalogueMessage.h"
#include "net/CatalogueRecords.h"

// The client's requests of service 9: battle entry and exit, party and group, player and card actions,
// text entries, map editing and the own team-room member, account and client-level notices.

namespace ql {

namespace {

using namespace ql::fields;
using namespace ql::records;

// Battle entry and exit.
constexpr Field f14103[] = {row("chosenRow"), rowList("extraRows"), varInt("entryId", -1), varInt("entryKind", -1),
                            varInt("clientFlags")};
constexpr Field f14118[] = {row("firstRow"), row("secondRow"), varInt("requestKind"), boolean("automatic"),
                            row("settingRow")};
constexpr Field f14104[] = {id("targetId"), boolean("fromListState")};
constexpr Field f14115[] = {int64("entryKey"), int64("entryValue")};
// Shared by types 14116, 16002, 17683 and 18686, so a change here alters all four bodies.
constexpr Field fText[] = {string("text")};
constexpr Field f14109[] = {boolean("option")};
// A byte block of the native side, handed over by the log-in's data callback.
constexpr Field f17339[] = {bytes("data")};
constexpr Field fReportEntry[] = {row("primaryRow"), row("secondaryRow"), varInt("value"), boolean("flag"),
                                  text("name")};
// One element of the entries list in f14110; it has to be declared before that array, which refers
// to it.
constexpr FieldShape kBattleReportEntry{"BattleReportEntry", fReportEntry};
constexpr Field f14110[] = {varInt("battleValue"), varInt("localTeam"), varInt("modeScore"), row("battleRow"),
                            list("entries", kBattleReportEntry, false)};

// Party and group.
constexpr Field f14350[] = {varInt("entryId", -1), varInt("entryKind", -1), varInt("requestKind", -1),
                            boolean("flag"), compactId("inviteeId")};
// The first three fields match f14350 in name, order and default. The bodies part at the fourth,
// which is a row here and a flag followed by an invitee id there.
constexpr Field f14351[] = {varInt("entryId", -1), varInt("entryKind", -1), varInt("requestKind", -1), row("row")};
constexpr Field f14354[] = {row("rowA"), row("rowB"), row("rowC"), row("rowD"), varInt("valueA"), varInt("valueB")};
constexpr Field f14355[] = {boolean("ready")};
// The id travels as two plain varInt fields rather than one id field, so a caller has to set both
// halves by name.
constexpr Field f14358[] = {varInt("idHigh"), varInt("idLow"), varInt("source")};
// Neither extraValue nor extraRow is tied to hasExtra, as a varIntIfPositive field is tied to its
// count. Both keep their place in the body when the flag is false, with extraValue at -1 unless it
// was set.
constexpr Field f14371[] = {string("code"), boolean("hasExtra"), int32("extraValue", -1), row("extraRow")};
constexpr Field f14777[] = {boolean("optionA")};
// Laid out like f14777 but under another field name, so code that fills one cannot be reused for
// the other unchanged.
constexpr Field f14778[] = {boolean("optionB")};
constexpr Field f14479[] = {varInt("answer"), id("inviterId"), boolean("remember")};
constexpr Field f12110[] = {compactId("playerId"), intList("values")};
constexpr Field f12111[] = {compactId("playerId"), compactId("otherId")};
constexpr Field f14199[] = {varInt("entryValue", -1), varInt("entryKind", -1)};
constexpr Field f14366[] = {varInt("state"), varInt("value", -1)};
constexpr Field f17190[] = {id("groupId"), text("groupName")};
constexpr Field f14881[] = {id("playerId"), id("groupId")};

// Player, list and card actions.
constexpr Field fCompactPlayer[] = {compactId("playerId")};
constexpr Field f12106[] = {compactId("playerId"), text("text")};
constexpr Field f12125[] = {compactId("playerId"), int64("firstValue"), int64("secondValue")};
// Has the field names of f12125, but the player id is an id field here and a compactId there, so
// the two types cannot share one array.
constexpr Field f14598[] = {id("playerId"), int64("firstValue"), int64("secondValue")};
// The profile may be absent, and value comes after it, so where value starts in the body depends
// on whether the record was sent.
constexpr Field f14113[] = {id("playerId"), optRecord("profileRecord", kPlayerProfileRecord), varInt("value")};
constexpr Field fPlayer[] = {id("playerId")};
// The counterpart of f12106 with an id field in place of the compactId.
constexpr Field f14317[] = {id("playerId"), text("text")};
constexpr Field f14301[] = {text("name"),       text("description"), row("mainRow"),        row("secondRow"),
                            varInt("settingA"), varInt("settingB"),  boolean("mainRowFlag")};
constexpr Field f14403[] = {boolean("alternate"), varInt("kind"), row("row"), varInt("value")};
constexpr Field f12998[] = {row("row")};
// An unset rowValue goes out as -1, which keeps it distinct from an explicit 0.
constexpr Field f12100[] = {text("text"), varInt("rowValue", -1), row("item")};
constexpr Field f12854[] = {varInt("count"), varInt("kind")};

// Text entries.
constexpr Field f10212[] = {text("text"), boolean("confirmed")};
constexpr Field f14600[] = {text("text")};

// Map editing and the own team-room member.
constexpr Field f12103[] = {compactId("mapId"), bytes("mapData")};
constexpr Field f12155[] = {varInt("roomKind"), row("character"), boolean("tentative")};
// The reserved field holds the first place in the body, and dropping it would shift all that
// follows. Each selection is a value and then its row, 0 before 1.
constexpr Field f12157[] = {varInt("reserved"),        row("character"),       row("skinA"),
                            row("skinB"),              varInt("selection0Value"), row("selection0Row"),
                            varInt("selection1Value"), row("selection1Row")};

// Account and client level.
constexpr Field fValue[] = {varInt("value")};
constexpr Field f14277[] = {varInt("requestId")};
// Separate from fValue because a default belongs to the field: sent without a fill function, type
// 14867 carries 5.
constexpr Field f14867[] = {varInt("value", 5)};
constexpr Field f10160[] = {list32("texts", kTextItem)};
// Nine separate strings, text0 to text8, rather than a counted list. Each has a fixed place, so
// unset ones are still part of the body and the flag is always the tenth field.
constexpr Field f10321[] = {string("text0"), string("text1"), string("text2"), string("text3"), string("text4"),
                            string("text5"), string("text6"), string("text7"), string("text8"), boolean("flag")};

// An empty field list, as in the row of 14107, means the message is its type id alone and encode
// has no field to write. For the row of 14867, messageType() answers 14867, serviceId() answers 9
// and the body is the single field of f14867. The name kShapes is repeated in other catalogue
// files, which works because each table sits in an unnamed namespace.
constexpr MessageShape kShapes[] = {
    {14103, 9, {"Message14103", f14103}},
    {14118, 9, {"Message14118", f14118}},
    {14104, 9, {"Message14104", f14104}},
    {14115, 9, {"Message14115", f14115}},
    {14116, 9, {"Message14116", fText}},
    {14107, 9, {"Message14107", {}}},
    {14108, 9, {"Message14108", {}}},
    {14109, 9, {"Message14109", f14109}},
    {14110, 9, {"Message14110", f14110}},

    {14350, 9, {"Message14350", f14350}},
    {14351, 9, {"Message14351", f14351}},
    {14354, 9, {"Message14354", f14354}},
    {14355, 9, {"Message14355", f14355}},
    {14358, 9, {"Message14358", f14358}},
    {14371, 9, {"Message14371", f14371}},
    {14777, 9, {"Message14777", f14777}},
    {14778, 9, {"Message14778", f14778}},
    {14880, 9, {"Message14880", {}}},
    {14479, 9, {"Message14479", f14479}},
    {12110, 9, {"Message12110", f12110}},
    {12111, 9, {"Message12111", f12111}},
    {14199, 9, {"Message14199", f14199}},
    {14366, 9, {"Message14366", f14366}},
    {17190, 9, {"Message17190", f17190}},
    {14881, 9, {"Message14881", f14881}},

    {12101, 9, {"Message12101", fCompactPlayer}},
    {12102, 9, {"Message12102", {}}},
    {12104, 9, {"Message12104", fCompactPlayer}},
    {12105, 9, {"Message12105", fCompactPlayer}},
    {12106, 9, {"Message12106", f12106}},
    {12125, 9, {"Message12125", f12125}},
    {14598, 9, {"Message14598", f14598}},
    {14113, 9, {"Message14113", f14113}},
    {14305, 9, {"Message14305", fPlayer}},
    {14317, 9, {"Message14317", f14317}},
    {14406, 9, {"Message14406", fPlayer}},
    {14301, 9, {"Message14301", f14301}},
    {14403, 9, {"Message14403", f14403}},
    {12998, 9, {"Message12998", f12998}},
    {12100, 9, {"Message12100", f12100}},
    {12854, 9, {"Message12854", f12854}},

    {10212, 9, {"Message10212", f10212}},
    {14600, 9, {"Message14600", f14600}},
    {16002, 9, {"Message16002", fText}},
    {17683, 9, {"Message17683", fText}},
    {17339, 9, {"Message17339", f17339}},
    {18686, 9, {"Message18686", fText}},

    {12107, 9, {"Message12107", {}}},
    {12108, 9, {"Message12108", {}}},
    {12103, 9, {"Message12103", f12103}},
    {12155, 9, {"Message12155", f12155}},
    {12157, 9, {"Message12157", f12157}},

    {10055, 9, {"Message10055", {}}},
    {14114, 9, {"Message14114", {}}},
    {14303, 9, {"Message14303", {}}},
    {14405, 9, {"Message14405", {}}},
    {16000, 9, {"Message16000", {}}},
    {16939, 9, {"Message16939", {}}},
    {17000, 9, {"Message17000", {}}},
    {14166, 9, {"Message14166", fValue}},
    {14277, 9, {"Message14277", f14277}},
    {14867, 9, {"Message14867", f14867}},
    {10160, 9, {"Message10160", f10160}},
    {10321, 9, {"Message10321", f10321}},
};

} // namespace

// Returns a view of the static table, not a copy. CatalogueMessage keeps the address of its row,
// so the rows must outlive every message, as static storage ensures.
std::span<const MessageShape> catalogueRequestShapes() { return kShapes; }

} // namespace ql
