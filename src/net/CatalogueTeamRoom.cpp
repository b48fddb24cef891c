/*
 * Describes the bodies of service 57 messages as constant tables and adds one check on values.
 * Field arrays feed the kShapes entries directly, or through the row shapes kPickRow and kMark
 * where a list repeats them. The two entries that carry a marked seat also name isValidMark, which
 * looks the fields up by name in a filled record. Other code gets the table from
 * catalogueTeamRoomShapes.
 */
#include "net/CatalogueMessage.h"
#include "net/CatalogueRecords.h"

// The team room (service 57): the player's picks, swap requests and suggestions, and the server's
// notices of phases, turns, picks and members. A marked seat is -1/-1 or a side 0..1 and a seat 0..2.

namespace ql {

namespace {

using namespace ql::fields;
using namespace ql::records;

// Accepts a seat only as a pair. Side 1 with seat 2 passes and -1 with -1 passes, but side -1 with
// seat 0 fails: it is not the unmarked pair, and the range test wants a side of at least 0. The
// two names must match the field names in f22151 and f22154.
bool isValidMark(const FieldRecord& message) {
    const int64_t side = message.number("markedSide");
    const int64_t seat = message.number("markedSeat");
    if (side == -1 && seat == -1) {
        return true;
    }
    return side >= 0 && side <= 1 && seat >= 0 && seat <= 2;
}

constexpr Field f12152[] = {row("character"), varInt("pickKind")};
constexpr Field f16417[] = {id("target"), int32("characterId")};
// Shared by 16912, 18532 and 22614.
constexpr Field fTarget[] = {optId("target")};
constexpr Field f16991[] = {boolean("accept"), optId("requester")};
constexpr Field fRequester[] = {optId("requester")};

constexpr Field f21001[] = {optRecord("first", kTeamRoomMember), optRecord("second", kTeamRoomMember)};
constexpr Field f22151[] = {varInt("duration"), varInt("markedSide", -1), varInt("markedSeat", -1)};
constexpr Field f22152[] = {compactId("player"), varInt("result"), rowKey("character"), boolean("closesRequest"),
                            varInt("pickKind")};
constexpr Field fPickRow[] = {int64("player"), row("character")};
// One row of a picks list, used by both 22153 and 22164, so the two lists keep the same layout.
constexpr FieldShape kPickRow{"PlayerPick", fPickRow};
constexpr Field fMark[] = {int64("player"), boolean("marked")};
constexpr FieldShape kMark{"PlayerMark", fMark};
constexpr Field f22153[] = {list("picks", kPickRow, false)};
constexpr Field f22154[] = {optRecord("member", kTeamRoomMember), varInt("duration"), varInt("markedSide", -1),
                            varInt("markedSeat", -1), compactId("player")};
constexpr Field f22155[] = {varInt("result"), row("expectedCharacter"), boolean("closesRequest", true),
                            row("character")};
constexpr Field fMember[] = {optRecord("member", kTeamRoomMember)};
constexpr Field f22158[] = {varInt("duration")};
constexpr Field f22164[] = {list("picks", kPickRow, false), list("marks", kMark, false)};
constexpr Field f23157[] = {id("player")};
constexpr Field f28163[] = {varInt("reason"), optId("target")};
constexpr Field f28164[] = {id("from"), id("to"), int32("characterId")};

// Ascends by message number. The optional third value of a shape is its check; only 22151 and
// 22154 have one, being the entries with markedSide and markedSeat. Another message that gains
// these fields needs &isValidMark as well.
constexpr MessageShape kShapes[] = {
    {12152, 57, {"Message12152", f12152}},
    {16417, 57, {"Message16417", f16417}},
    {16912, 57, {"Message16912", fTarget}},
    {16991, 57, {"Message16991", f16991}},
    {18532, 57, {"Message18532", fTarget}},
    {21001, 57, {"Message21001", f21001}},
    {22151, 57, {"Message22151", f22151, &isValidMark}},
    {22152, 57, {"Message22152", f22152}},
    {22153, 57, {"Message22153", f22153}},
    {22154, 57, {"Message22154", f22154, &isValidMark}},
    {22155, 57, {"Message22155", f22155}},
    {22156, 57, {"Message22156", fMember}},
    {22157, 57, {"Message22157", fMember}},
    {22158, 57, {"Message22158", f22158}},
    {22164, 57, {"Message22164", f22164}},
    {22614, 57, {"Message22614", fTarget}},
    {23157, 57, {"Message23157", f23157}},
    {24915, 57, {"Message24915", fRequester}},
    {28163, 57, {"Message28163", f28163}},
    {28164, 57, {"Message28164", f28164}},
    {29381, 57, {"Message29381", fRequester}},
};

} // namespace

std::span<const MessageShape> catalogueTeamRoomShapes() { return kShapes; }

} // namespace ql
