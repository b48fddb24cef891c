/*
 * Describes the bodies of incoming messages as constant tables, built from the inside out: small
 * record shapes first, then the records that nest them, then the message bodies and last the table
 * of types. When a message of one of these types arrives, decode reads its fields in array order
 * into a FieldRecord, and handlers then look them up by name. Since the position of a field is
 * part of the format, a field added, removed or moved here makes the fields after it read from the
 * wrong bytes. Shapes common to several catalogue files come from the records header.
 */
#include "net/CatalogueMessage.h"
#include "net/CatalogueRecords.h"

// The server's messages of service 9: the group's state, rooms and feeds, notices, the profile list and
// the party.

namespace ql {

namespace {

using namespace ql::fields;
using namespace ql::records;

// Group state.
constexpr Field fUpdateDetails[] = {varInt("detailC"), varInt("detailB"), varInt("detailA")};
// The order on the wire is C, B, A; sorting the names would swap the first and last values.
constexpr FieldShape kUpdateDetails{"GroupMemberUpdateDetails", fUpdateDetails};
// An update without details is valid, and valueB reads -1 until a body sets it.
constexpr Field fMemberUpdate[] = {id("id"), varInt("valueA"), varInt("valueB", -1),
                                   optRecord("details", kUpdateDetails)};
constexpr FieldShape kGroupMemberUpdate{"GroupMemberUpdate", fMemberUpdate};
constexpr Field f20207[] = {varInt("ownValue"), varInt("stateValue"), list("updates", kGroupMemberUpdate, false)};

constexpr Field fCounters[] = {varInt("a"), varInt("b"), varInt("c"), list("pairs", kIntPair, false)};
// Used twice in GroupStatus, as first and as second, so a change here moves the fields behind both
// places.
constexpr FieldShape kStatusCounters{"StatusCounters", fCounters};
constexpr Field fStatusMember[] = {compactId("id"), varInt("a"), varInt("b"), varInt("c")};
constexpr FieldShape kStatusMember{"StatusMember", fStatusMember};
constexpr Field fStatusTag[] = {compactId("id"), varInt("value")};
constexpr FieldShape kStatusTag{"StatusTag", fStatusTag};
// Each of the four parts is optional by itself, so a handler has to test the presence of the one
// it needs and cannot infer it from another.
constexpr Field fGroupStatus[] = {optRecord("first", kStatusCounters), optRecord("member", kStatusMember),
                                  optRecord("tag", kStatusTag), optRecord("second", kStatusCounters)};
constexpr FieldShape kGroupStatus{"GroupStatus", fGroupStatus};
// There are two levels of absence: no status at all, or a status whose four parts are all missing.
constexpr Field f22165[] = {optRecord("status", kGroupStatus)};

constexpr Field fDetailsMember[] = {row("rowA"), row("rowB"), varInt("a"), varInt("b"), varInt("c")};
constexpr FieldShape kDetailsMember{"DetailsMember", fDetailsMember};
constexpr Field fLimit[] = {varInt("limit")};
// A record around a single number, so that GroupDetails can leave it out: an absent limit stays
// distinct from a limit of 0.
constexpr FieldShape kLimit{"BoxLimit", fLimit};
// The members here are the short DetailsMember records of two rows and three numbers, not the
// GroupMember records of the shared header. The limit is optional and sits mid-record, so the
// place of the text and of all later fields depends on its presence.
constexpr Field fGroupDetails[] = {compactId("id"),
                                   row("row"),
                                   list("members", kDetailsMember, false),
                                   list("settings", kIntPair, false),
                                   record("names", kNamedRowRefs),
                                   optRecord("limit", kLimit),
                                   text("text"),
                                   varInt("valueA"),
                                   varInt("valueB"),
                                   row("rowA"),
                                   row("rowB"),
                                   row("rowC"),
                                   row("rowD"),
                                   row("lastRow")};
constexpr FieldShape kGroupDetails{"GroupDetails", fGroupDetails};
// The details are always part of the body, while the group entry may be missing, so code that
// reads entry has to check for it first.
constexpr Field f24113[] = {record("details", kGroupDetails), optRecord("entry", kGroupEntry), row("row"),
                            varInt("value")};
constexpr Field fThree[] = {varInt("a"), varInt("b"), varInt("c")};
constexpr Field f20206[] = {id("id"), varInt("value")};
constexpr Field fRosterSeat[] = {compactId("id"), rowKey("row")}; // the row shown by its text key
constexpr FieldShape kRosterSeat{"RosterSeat", fRosterSeat};
// The key is the same pair of varlongs that identifies a TeamRoom. The seats use the list form of
// the group profile's members, where a count of -1 means that no list was sent.
constexpr Field fRoster[] = {record("key", kLongPair), varInt("value"), list("seats", kRosterSeat)};
constexpr FieldShape kRoomRoster{"RoomRoster", fRoster};
constexpr Field f22163[] = {optRecord("roster", kRoomRoster)};
// Shared by types 22166 and 22159, which belong to different groups of the table below.
constexpr Field fValueTexts[] = {varInt("value"), list("texts", kTextItem, false)};

// Rooms and feeds.
constexpr Field f22150[] = {optRecord("room", kTeamRoom)};
constexpr Field fParticipantItem[] = {row("row"), varInt("countA"), varInt("countB"), varInt("countC")};
constexpr FieldShape kParticipantItem{"FeedParticipantItem", fParticipantItem};
// Third level of nesting in a feed: an entry lists participants, and a participant lists items.
// Two fields follow the items, so the item list must be read in full before c and names can be
// found.
constexpr Field fParticipant[] = {varInt("a"),    id("id"),          varInt("b"),
                                  boolean("flag"), list("items", kParticipantItem, false),
                                  varInt("c"),    record("names", kNamedRowRefs)};
constexpr FieldShape kFeedParticipant{"FeedParticipant", fParticipant};
constexpr Field fSender[] = {compactId("fromId"), varInt("fromValue", -1), string("fromText"), compactId("toId")};
constexpr FieldShape kFeedSender{"FeedSender", fSender};
constexpr Field fLinks[] = {record("key", kLongPair), boolean("linkFlag"), varInt("linkA"), varInt("linkB")};
constexpr FieldShape kFeedLinks{"FeedLinks", fLinks};
// The letters do not follow the wire order: valueJ comes third, and valueK precedes valueF. The
// last argument of tailValue is the position of the field it depends on, counted from 0: valueA is
// 0, links is 22 and tailCount is 23. With a tailCount of 0 there is no tailValue in the body;
// with 1 it is read. A field inserted or removed before tailCount means the 23 has to be changed
// as well.
constexpr Field fFeedEntry[] = {varInt("valueA"),
                                varInt("valueB"),
                                varInt("valueJ"),
                                varInt("valueC"),
                                varInt("valueD"),
                                varInt("valueE"),
                                boolean("flagA"),
                                row("row"),
                                varInt("rowValue"),
                                varInt("valueK", -1),
                                int64("stampA"),
                                int64("stampB"),
                                varInt("valueF"),
                                boolean("flagB"),
                                intList("numbers", false),
                                list("participants", kFeedParticipant, false),
                                varInt("valueG"),
                                boolean("flagC"),
                                varInt("valueH", -1),
                                boolean("flagD"),
                                varInt("valueI"),
                                optRecord("sender", kFeedSender),
                                optRecord("links", kFeedLinks),
                                varInt("tailCount"),
                                varIntIfPositive("tailValue", 23)};
constexpr FieldShape kFeedEntry{"FeedEntry", fFeedEntry};
constexpr Field f23458[] = {boolean("replace"), list("entries", kFeedEntry, false)};
// Two fixed 64-bit fields, unlike the varlongs of kLongPair, so that record cannot stand in for
// them.
constexpr Field f23459[] = {int64("first"), int64("second"), varInt("value", -1)};

// Notices.
constexpr Field fInt32Value[] = {int32("value")};
// The flag does not shorten the body: code and text are both read whatever useCode says, and
// choosing between them is left to the handler.
constexpr Field f20300[] = {boolean("useCode"), int32("code"), text("text")};
constexpr Field fResult[] = {varInt("result")};
constexpr Field f24104[] = {varInt("first"), varInt("second"), varInt("third")};
constexpr Field fReason[] = {int32("reason")};
// Differs from fCode only in its default. Types 24108 and 24220 show -1 after clear or a refused
// body, so there a code of 0 can only have come from a body or a caller.
constexpr Field fCodeMinus1[] = {int32("code", -1)};
constexpr Field fCode[] = {int32("code")};
// The same field name as in fResult but of the int32 kind, so swapping the two arrays would
// misread the body even though the handlers would still find their field.
constexpr Field fResult32[] = {int32("result")};
constexpr Field f24117[] = {boolean("success")};
constexpr Field f24177[] = {varInt("result"), varInt("amount")};
constexpr Field f24178[] = {varInt("result"), row("row")};
constexpr Field f24758[] = {varInt("first"), string("text"), varInt("second")};
constexpr Field f28275[] = {varInt("kind"), string("text")};
// Despite its name, flag is a number that starts at -1, so reading it as a plain boolean would
// take the unset state for true.
constexpr Field f28363[] = {varInt("flag", -1), varInt("entry", -1)};
constexpr Field f28686[] = {varInt("value", -1), string("text")};
constexpr Field f29900[] = {bytes("block")};

// Profile list.
constexpr Field f22100[] = {varInt("status"), optRecord("profile", kProfileDetails)};
// Shared by types 22101 and 22103; the two arrays below that begin with the same status and player
// each serve two types as well.
constexpr Field fStatusPlayer[] = {varInt("status"), compactId("player")};
// Holds any number of the profiles that type 22100 carries singly and optionally.
constexpr Field f22102[] = {list("profiles", kProfileDetails, false)};
constexpr Field fStatusPlayerValue[] = {varInt("status"), compactId("player"), varInt("value")};
constexpr Field fStatusPlayerText[] = {varInt("status"), compactId("player"), text("text")};
constexpr Field f22107[] = {compactId("player"), varInt("state"),  varInt("value2"),
                            varInt("value3"),    varInt("value4"), varInt("value5")};
constexpr Field f22111[] = {compactId("player"), varInt("a"), varInt("b")};
constexpr Field f22202[] = {row("map")};

// Party.
constexpr Field fPartyMember[] = {boolean("ready"), id("playerId"),   row("rowA"),       row("rowB"),
                                  varInt("m1"),     varInt("m2"),     varInt("m3"),      varInt("m4"),
                                  varInt("m5"),     boolean("flag"),  varInt("m6"),      varInt("m7"),
                                  varInt("m8"),     varInt("m9"),     varInt("m10"),     varInt("m11"),
                                  varInt("m12"),    record("names", kNamedRowRefs),      row("rowC"),
                                  row("rowD"),      row("rowE"),      row("rowF"),       varInt("m13")};
// The numbers m1 to m13 are not one run: a flag separates m5 from m6, and the names record with
// four rows stands between m12 and m13.
constexpr FieldShape kPartyMember{"PartyMember", fPartyMember};
constexpr Field fPartyInvitation[] = {id("fromId"), id("toId"), text("text"), varInt("a"), varInt("b")};
constexpr FieldShape kPartyInvitation{"PartyInvitation", fPartyInvitation};
constexpr Field fPartyRequest[] = {id("fromId"), id("toId"), record("profile", kPlayerProfileRecord)};
constexpr FieldShape kPartyRequest{"PartyRequest", fPartyRequest};
// The leader is optional, while the lists of members, invitations and requests are fields of their
// own, so the leader's absence says nothing about them. flagD, flagE and flagF start as true,
// unlike the other flags, so a freshly made or cleared record already has them set. extraValues is
// the one list here declared without the false argument; copying the form of its neighbours would
// change how it is handled.
constexpr Field fPartyRecord[] = {varInt("kind"),
                                  boolean("flagA"),
                                  varInt("valueA"),
                                  id("partyId"),
                                  varInt("valueB"),
                                  boolean("flagB"),
                                  boolean("flagC"),
                                  varInt("valueC"),
                                  varInt("valueD"),
                                  varInt("valueE"),
                                  row("row"),
                                  optRecord("leader", kProfileSummary),
                                  list("members", kPartyMember, false),
                                  list("invitations", kPartyInvitation, false),
                                  list("requests", kPartyRequest, false),
                                  intList("values", false),
                                  boolean("flagD", true),
                                  boolean("flagE", true),
                                  boolean("flagF", true),
                                  boolean("flagG"),
                                  intList("extraValues")};
constexpr FieldShape kPartyRecord{"PartyRecord", fPartyRecord};
constexpr Field f24124[] = {record("party", kPartyRecord)};
constexpr Field f24129[] = {varInt("subject"), varInt("result")};
constexpr Field f24130[] = {varInt("a"), varInt("b"), varInt("c", -1)};
constexpr Field fPartyInvite[] = {id("inviterId"), record("profile", kPlayerProfileRecord)};
// Not the same layout as PartyInvitation above: this one carries the inviter's profile, that one
// has both ids, a text and two numbers.
constexpr FieldShape kPartyInvite{"PartyInvite", fPartyInvite};
// The field is called invitation, but its shape is kPartyInvite.
constexpr Field f24589[] = {varInt("kind"), record("invitation", kPartyInvite)};

// Several types may name the same array, as 24105 and 24125 do with fReason; they stay distinct
// messages because the type id and the printed name come from the row. For example, an incoming
// 24125 gets a record with the single int32 field reason, and its messageType() still answers
// 24125. A new type needs its row here as well as its field array, since the accessor below hands
// out nothing but this table.
constexpr MessageShape kShapes[] = {
    {20207, 9, {"Message20207", f20207}},
    {22165, 9, {"Message22165", f22165}},
    {24113, 9, {"Message24113", f24113}},
    {22162, 9, {"Message22162", fThree}},
    {20206, 9, {"Message20206", f20206}},
    {22163, 9, {"Message22163", f22163}},
    {22166, 9, {"Message22166", fValueTexts}},

    {22150, 9, {"Message22150", f22150}},
    {23458, 9, {"Message23458", f23458}},
    {23459, 9, {"Message23459", f23459}},

    {20205, 9, {"Message20205", fInt32Value}},
    {20300, 9, {"Message20300", f20300}},
    {22109, 9, {"Message22109", fResult}},
    {24104, 9, {"Message24104", f24104}},
    {24105, 9, {"Message24105", fReason}},
    {24108, 9, {"Message24108", fCodeMinus1}},
    {24115, 9, {"Message24115", fCode}},
    {24116, 9, {"Message24116", fResult32}},
    {24117, 9, {"Message24117", f24117}},
    {24177, 9, {"Message24177", f24177}},
    {24178, 9, {"Message24178", f24178}},
    {24220, 9, {"Message24220", fCodeMinus1}},
    {24758, 9, {"Message24758", f24758}},
    {28275, 9, {"Message28275", f28275}},
    {28363, 9, {"Message28363", f28363}},
    {28686, 9, {"Message28686", f28686}},
    {29900, 9, {"Message29900", f29900}},

    {22100, 9, {"Message22100", f22100}},
    {22101, 9, {"Message22101", fStatusPlayer}},
    {22102, 9, {"Message22102", f22102}},
    {22103, 9, {"Message22103", fStatusPlayer}},
    {22104, 9, {"Message22104", fStatusPlayerValue}},
    {22105, 9, {"Message22105", fStatusPlayerValue}},
    {22106, 9, {"Message22106", fStatusPlayerText}},
    {22107, 9, {"Message22107", f22107}},
    {22111, 9, {"Message22111", f22111}},
    {22125, 9, {"Message22125", fStatusPlayerText}},
    {22202, 9, {"Message22202", f22202}},
    {22159, 9, {"Message22159", fValueTexts}},

    {24124, 9, {"Message24124", f24124}},
    {24125, 9, {"Message24125", fReason}},
    {24129, 9, {"Message24129", f24129}},
    {24130, 9, {"Message24130", f24130}},
    {24589, 9, {"Message24589", f24589}},
};

} // namespace

// The span covers the whole static array and takes its length from it, so a row added above is
// included without a count to update.
std::span<const MessageShape> catalogueServerShapes() { return kShapes; }

} // namespace ql
