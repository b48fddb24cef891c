/*
 * Declares battle, ranking and small service messages as constant field tables that the catalogue
 * turns into creatable messages. Simple bodies are one flat array, while the battle start is built
 * from smaller shapes and hands each player to BattleSetup through an embedded codec. The order
 * inside an array is the wire order, so inserting or moving a field changes what every later field
 * reads.
 */
#include "net/CatalogueMessage.h"
#include "net/BattleSetup.h"
#include "net/CatalogueRecords.h"

// Battle-side, ranking and small service messages, the account-link answers of service 9 and the id
// lists of 24777.

namespace ql {

namespace {

using namespace ql::fields;
using namespace ql::records;

constexpr Field f20402[] = {int32("value")};
// The datagram endpoint (net/BattleMessages.h datagram_endpoint): port, host, token and cipher settings.
constexpr Field f24112[] = {varInt("port"), text("host"), secretBytes("token"), secretBytes("extra")};
constexpr Field f22377[] = {int32("state", -1)};
constexpr Field f26085[] = {int32("value", -1)};
constexpr Field f10401[] = {int32("value"), int32("value2"), int32("value3")};
// `text` is a bytes field despite its name, so it is carried as raw data and not as a string.
constexpr Field f25165[] = {int32("value", -1), bytes("text")};
constexpr Field f20405[] = {int32("value1"), int32("value2"), int32("value3"), int32("value4"), int32("value5"),
                            boolean("flag")};
constexpr Field f20105[] = {int32("listKind"), boolean("flagA", true), boolean("flagB"),
                            list32("players", kPlayerProfileRecord)};
// The id at the end travels as two varints, low half first. 24131 in the group catalogue sends its
// halves high first, so code that joins them must not be shared blindly.
constexpr Field f24403[] = {varInt("listKind"), varInt("count"),       row("row"),         text("title"),
                            list("entries", kPairedIdentityRecord),    varInt("ownScore", -1),
                            varInt("ownRank", -1), varInt("idLow"),    varInt("idHigh"),   text("footer")};
constexpr Field f10177[] = {text("textA"), text("textB"), varInt("value")};
constexpr Field f14101[] = {boolean("flagA"), boolean("flagB")};
constexpr Field f14177[] = {boolean("flag")};
constexpr Field f14178[] = {int32("valueA"), int32("valueB")};
constexpr Field f23457[] = {varInt("value"), text("text"), list("records", kFiveIntRecord, false)};
constexpr Field f23774[] = {string("text")};
constexpr Field fInt32Value[] = {int32("value")};
// Same record shape as 24179 below but under another field name: code looks it up as `record` here
// and as `offer` there.
constexpr Field f24777[] = {record("record", kIdListRecord)};
// The play-again offer as it stands (state, accepted ids, declined ids, time left in ms).
constexpr Field f24179[] = {record("offer", kIdListRecord)};
// The battle start: its players (each by its own codec), int pairs and ints, each list behind an int count.
constexpr Field kBattleStartParticipantFields[] = {embedded("participant", kBattleParticipantCodec)};
// List elements are given as a FieldShape, so the participant's codec is wrapped in a shape with a
// single embedded field. A reader therefore goes through `participant` to reach the BattleSetup.
constexpr FieldShape kBattleStartParticipant{"BattleParticipant", kBattleStartParticipantFields};
constexpr Field kBattleStartPairFields[] = {int32("first"), int32("second")};
constexpr FieldShape kBattleStartPair{"Int32Pair", kBattleStartPairFields};
// Wraps the single int32 of fInt32Value as a list element; changing that array would also change
// 24201, 24203 and 24206.
constexpr FieldShape kBattleStartValue{"Int32Value", fInt32Value};
// The names do not follow the wire: `a4`, the start tick, is read after all three lists, not next
// to `a3`. A list with count 0 adds no elements, and the next field follows its count directly.
constexpr Field f20559[] = {int32("a1"), int32("a2"), int32("a3"),
                            list32("participants", kBattleStartParticipant, false),
                            list32("pairs", kBattleStartPair, false), list32("values", kBattleStartValue, false),
                            int32("a4"), varInt("b1"), varInt("b2"), varInt("b3"), varInt("b4"), boolean("flag1"),
                            varInt("b5"), varInt("b6"), row("row"), optRecord("profile", kProfileSummary),
                            boolean("flag2"), boolean("flag3"), varInt("c1"), varInt("c2"), varInt("c3"),
                            varInt("c4"), boolean("flag4")};

// The second number in a row sets the service, whatever heading the row stands under; 24179, for
// example, is on service 27. The battle start takes its type from kBattleStartType, so the row and
// the code using that constant cannot drift apart.
constexpr MessageShape kShapes[] = {
    {24112, 27, {"Message24112", f24112}},
    // Services 3, 4, 7, 10, 13 and 30.
    {14106, 7, {"Message14106", {}}},
    {14211, 30, {"Message14211", {}}},
    {14213, 30, {"Message14213", {}}},
    {14214, 30, {"Message14214", {}}},
    {20406, 4, {"Message20406", {}}},
    {20402, 4, {"Message20402", f20402}},
    {22377, 10, {"Message22377", f22377}},
    {26085, 10, {"Message26085", f26085}},
    {10401, 4, {"Message10401", f10401}},
    {25165, 10, {"Message25165", f25165}},
    {20405, 4, {"Message20405", f20405}},
    {kBattleStartType, 4, {"Message20559", f20559}},
    {20105, 3, {"Message20105", f20105}},
    {24403, 13, {"Message24403", f24403}},
    // Service 27.
    {10177, 27, {"Message10177", f10177}},
    {14101, 27, {"Message14101", f14101}},
    {14117, 27, {"Message14117", {}}},
    {14177, 27, {"Message14177", f14177}},
    {14178, 27, {"Message14178", f14178}},
    {23457, 27, {"Message23457", f23457}},
    // Account links and texts (service 9).
    {23774, 9, {"Message23774", f23774}},
    {24201, 9, {"Message24201", fInt32Value}},
    {24203, 9, {"Message24203", fInt32Value}},
    {24206, 9, {"Message24206", fInt32Value}},
    {24214, 9, {"Message24214", {}}},
    {24215, 9, {"Message24215", {}}},
    {24216, 9, {"Message24216", {}}},
    {24777, 9, {"Message24777", f24777}},
    {24179, 27, {"Message24179", f24179}},
};

} // namespace

// Hands out the static rows themselves, whose addresses the catalogue keeps. This family is the
// first it reads, so its declaration wins if a later family repeats a type.
std::span<const MessageShape> catalogueBattleAndServiceShapes() { return kShapes; }

} // namespace ql
