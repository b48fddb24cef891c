/*
 * Describes the bodies of messages in services 26, 23 and 33 as constant tables; nothing is read,
 * written or sent here. A Field array lists the fields of one body, a FieldShape wraps an array so
 * that it can be nested as a record, list item or choice, and kShapes ties a message number and
 * its service to an array. The tables are built bottom up, so an item's fields and shape have to
 * stand above the message that nests them. The one way out of the file is catalogueSocialShapes,
 * since the unnamed namespace hides the rest.
 */
#include "net/CatalogueMessage.h"
#include "net/CatalogueRecords.h"

// Social requests and answers (service 26), the player actions of service 23 and the list updates of
// service 33.

namespace ql {

namespace {

using namespace ql::fields;
using namespace ql::records;

// Service 26.
constexpr Field fPlayer[] = {id("playerId")};
constexpr Field f10502[] = {id("playerId"), int32("source"), int32("value")};
// Shared by 10512, 10513, 10514, 10516 and 10517, so an edit here changes the layout of all five.
constexpr Field fIdTexts[] = {list32("ids", kTextItem)};
// Built with list and kStringItem where fIdTexts uses list32 and kTextItem, so 10515 needs its own
// array although the field is also called ids.
constexpr Field f10515[] = {list("ids", kStringItem)};
constexpr Field f10576[] = {boolean("enabled")};
constexpr Field f13922[] = {id("playerId"), text("text")};
constexpr Field f14326[] = {id("playerId"), text("text1"), text("text2")};
constexpr Field f14365[] = {varInt("value1"), varInt("value2"), varInt("value3"), varInt("value4")};
constexpr Field f20106[] = {boolean("silent", true), record("info", kPlayerProfileRecord)};
// The digits in the names do not give the position: text3 stands third, ahead of value3, text1 and
// text2. Sorting the fields by name would change the declared layout.
constexpr Field fSocialEntry[] = {int32("value1"), int32("value2"), text("text3"),
                                  int32("value3"), text("text1"),   text("text2")};
constexpr FieldShape kSocialListEntry{"SocialListEntry", fSocialEntry};
constexpr Field f20107[] = {list32("entries", kSocialListEntry)};
constexpr Field fSocialItem[] = {int32("value"), record("profile", kPlayerProfileRecord)};
constexpr FieldShape kSocialPlayerItem{"SocialPlayerItem", fSocialItem};
constexpr Field f20199[] = {list32("items", kSocialPlayerItem, false)};
constexpr Field f20501[] = {id("playerId"), int32("code")};
// Shared by 22089 and 23302.
constexpr Field fCodeText[] = {varInt("code"), text("text")};

// Service 23.
constexpr Field fCompactPlayer[] = {compactId("playerId", -1)};
constexpr Field f14357[] = {list("players", kIdItem, false), varInt("value")};
constexpr Field fText[] = {text("text")};
constexpr Field fValue[] = {varInt("value")};
constexpr Field fThree[] = {varInt("value1"), varInt("value2"), varInt("value3")};
constexpr Field f14363[] = {row("row"), intList("values")};
constexpr Field fTwoIds[] = {id("first"), id("second")};
constexpr Field f14369[] = {row("row"), optId("playerId"), varInt("value1"), varInt("value2"), varInt("value3")};
constexpr Field f14373[] = {int32("value"), boolean("flag")};
constexpr Field f14374[] = {boolean("flag")};
constexpr Field f14882[] = {id("playerId"), boolean("flag1"), boolean("flag2")};
constexpr Field fPlayerName[] = {id("playerId"), text("name")};
// Gives the two name fields a shape of their own, because record() in 24582 takes a FieldShape and
// not a bare array.
constexpr FieldShape kPlayerNameRecord{"PlayerNameRecord", fPlayerName};
constexpr Field f24582[] = {int32("value"), record("player", kPlayerNameRecord)};

// Service 33.
constexpr Field f14700[] = {varInt("position", -1), boolean("refresh")};
constexpr Field f14701[] = {varInt("entryId", -1), varInt("value", -1)};
constexpr Field fListEntry[] = {varInt("id", -1), text("text1"), text("text2")};
constexpr FieldShape kListUpdateEntry{"ListUpdateEntry", fListEntry};
constexpr Field f24700[] = {list("entries", kListUpdateEntry, false)};
constexpr Field fByPlayer[] = {id("playerId")};
constexpr FieldShape kByPlayer{"JoinByPlayer", fByPlayer};
constexpr Field fByCode[] = {string("code")};
constexpr FieldShape kByCode{"JoinByCode", fByCode};
// The last field is a choice between two shapes under the one name byPlayer: kByPlayer holds a
// player id, kByCode a string.
constexpr Field f24701[] = {varInt("value1", -1), varInt("value2", -1), choice("byPlayer", kByPlayer, kByCode)};

// Entries are grouped by service (26, then 23, then 33) and ascend by number only inside a group:
// 23302 is followed by 14352. A binary search over the whole table would therefore miss entries.
// An empty field list, as in 10504 or 14353, declares a message without fields, and the number in
// the name repeats the entry's first value, so both must be changed together.
constexpr MessageShape kShapes[] = {
    {10501, 26, {"Message10501", fPlayer}},
    {10502, 26, {"Message10502", f10502}},
    {10504, 26, {"Message10504", {}}},
    {10506, 26, {"Message10506", fPlayer}},
    {10512, 26, {"Message10512", fIdTexts}},
    {10513, 26, {"Message10513", fIdTexts}},
    {10514, 26, {"Message10514", fIdTexts}},
    {10515, 26, {"Message10515", f10515}},
    {10516, 26, {"Message10516", fIdTexts}},
    {10517, 26, {"Message10517", fIdTexts}},
    {10576, 26, {"Message10576", f10576}},
    {10599, 26, {"Message10599", {}}},
    {13922, 26, {"Message13922", f13922}},
    {14326, 26, {"Message14326", f14326}},
    {14365, 26, {"Message14365", f14365}},
    {15793, 26, {"Message15793", {}}},
    {20106, 26, {"Message20106", f20106}},
    {20107, 26, {"Message20107", f20107}},
    {20199, 26, {"Message20199", f20199}},
    {20501, 26, {"Message20501", f20501}},
    {22089, 26, {"Message22089", fCodeText}},
    {23302, 26, {"Message23302", fCodeText}},

    {14352, 23, {"Message14352", fCompactPlayer}},
    {14353, 23, {"Message14353", {}}},
    {14356, 23, {"Message14356", {}}},
    {14357, 23, {"Message14357", f14357}},
    {14359, 23, {"Message14359", fText}},
    {14360, 23, {"Message14360", fValue}},
    {14361, 23, {"Message14361", fValue}},
    {14362, 23, {"Message14362", fThree}},
    {14363, 23, {"Message14363", f14363}},
    {14364, 23, {"Message14364", fTwoIds}},
    {14367, 23, {"Message14367", fPlayer}},
    {14368, 23, {"Message14368", fCompactPlayer}},
    {14369, 23, {"Message14369", f14369}},
    {14373, 23, {"Message14373", f14373}},
    {14374, 23, {"Message14374", f14374}},
    {14882, 23, {"Message14882", f14882}},
    {24582, 23, {"Message24582", f24582}},

    {14700, 33, {"Message14700", f14700}},
    {14701, 33, {"Message14701", f14701}},
    {24700, 33, {"Message24700", f24700}},
    {24701, 33, {"Message24701", f24701}},
};

} // namespace

// The span points into the constant array, which lives as long as the program, so a caller may
// keep it and nothing is copied.
std::span<const MessageShape> catalogueSocialShapes() { return kShapes; }

} // namespace ql
