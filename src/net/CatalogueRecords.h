#pragma once

#include "net/EmbeddedHomeRecord.h"
#include "net/FieldTable.h"

// Field tables of the records that several message bodies nest (wire order). A record is a FieldRecord of
// its shape; the messages of net/CatalogueMessage.h carry them.

namespace ql::records {

using namespace ql::fields;

// Home records nested by their own codec (net/EmbeddedHomeRecord.h): each holder shape has one Embedded
// field, so Record, OptRecord and list fields frame them as usual.

// A name with two row references (home/PayloadRecords.h); namedRowRefs(holder) reaches it.
inline constexpr Field kNamedRowRefsFields[] = {embedded("refs", kNamedRowRefsCodec)};
inline constexpr FieldShape kNamedRowRefs{"NamedRowRefs", kNamedRowRefsFields};

inline constexpr Field kIdFields[] = {id("id")};
inline constexpr FieldShape kIdItem{"Id", kIdFields};
inline constexpr Field kTextFields[] = {text("text")};
inline constexpr FieldShape kTextItem{"Text", kTextFields};
inline constexpr Field kStringFields[] = {string("text")};
inline constexpr FieldShape kStringItem{"String", kStringFields};
inline constexpr Field kIntPairFields[] = {varInt("first"), varInt("second")};
inline constexpr FieldShape kIntPair{"IntPair", kIntPairFields};
inline constexpr Field kIntTripleFields[] = {varInt("first"), varInt("second"), varInt("third")};
inline constexpr FieldShape kIntTriple{"IntTriple", kIntTripleFields};
inline constexpr Field kFiveIntFields[] = {varInt("a"), varInt("b"), varInt("c"), varInt("d"), varInt("e")};
inline constexpr FieldShape kFiveIntRecord{"FiveIntRecord", kFiveIntFields};

// A text shown by kind (home/PayloadRecords.h); localizedText(holder) reaches it.
inline constexpr Field kLocalizedTextFields[] = {embedded("record", kLocalizedTextCodec)};
inline constexpr FieldShape kLocalizedText{"LocalizedText", kLocalizedTextFields};

// Two 64-bit values as varlongs: the key of rooms and feed entries.
inline constexpr Field kLongPairFields[] = {varLong("first"), varLong("second")};
inline constexpr FieldShape kLongPair{"LongPair", kLongPairFields};

// A player's profile as the player lists carry it (PlayerInfo, home/PlayerInfo.h); playerProfile(holder)
// reaches it.
inline constexpr Field kPlayerProfileFields[] = {embedded("record", kPlayerProfileCodec)};
inline constexpr FieldShape kPlayerProfileRecord{"PlayerProfileRecord", kPlayerProfileFields};

// The short profile and the profile details (home/PayloadRecords.h, home/ProfileRecords.h);
// profileSummary(holder) and profileDetails(holder) reach them.
inline constexpr Field kProfileSummaryFields[] = {embedded("record", kProfileSummaryCodec)};
inline constexpr FieldShape kProfileSummary{"ProfileSummary", kProfileSummaryFields};
inline constexpr Field kProfileDetailsFields[] = {embedded("record", kProfileDetailsCodec)};
inline constexpr FieldShape kProfileDetails{"ProfileDetails", kProfileDetailsFields};

// A ranked identity with its optional name and row (home/ProfileRecords.h); pairedIdentity(holder).
inline constexpr Field kPairedIdentityFields[] = {embedded("record", kPairedIdentityCodec)};
inline constexpr FieldShape kPairedIdentityRecord{"PairedIdentityRecord", kPairedIdentityFields};

// A player's status in a group with its member identities (home/ProfileRecords.h);
// groupMemberStatus(holder) reaches it.
inline constexpr Field kGroupMemberStatusFields[] = {embedded("record", kGroupMemberStatusCodec)};
inline constexpr FieldShape kGroupMemberStatus{"GroupMemberStatus", kGroupMemberStatusFields};

// A group's summary and its extended form (home/ProfileRecords.h); groupSummary(holder) reaches either.
inline constexpr Field kGroupSummaryFields[] = {embedded("record", kGroupSummaryCodec)};
inline constexpr FieldShape kGroupSummary{"GroupSummary", kGroupSummaryFields};
inline constexpr Field kGroupSummaryExFields[] = {embedded("record", kGroupSummaryExCodec)};
inline constexpr FieldShape kGroupSummaryEx{"GroupSummaryEx", kGroupSummaryExFields};

// Row references with an id and three values (home/ProfileRecords.h); namedIdValues(holder) reaches it.
inline constexpr Field kNamedIdValuesFields[] = {embedded("record", kNamedIdValuesCodec)};
inline constexpr FieldShape kNamedIdValues{"NamedIdValues", kNamedIdValuesFields};

// One group in the group lists.
inline constexpr Field kGroupEntryFields[] = {id("id"),         text("name"),     row("rowA"),   varInt("value1"),
                                              varInt("value2"), varInt("value3"), varInt("value4"), row("rowB"),
                                              text("text"),     varInt("value5"), boolean("flag"), varInt("value6")};
inline constexpr FieldShape kGroupEntry{"GroupEntry", kGroupEntryFields};

// One member of a group: its id, role row index, score, presence, the rank pair (after a positive
// rankCount), display record, event slot and the group event block (after a positive eventBlockCount).
inline constexpr Field kGroupMemberFields[] = {
    id("memberId"),       varInt("roleIndex"),  varInt("score"),        varInt("presenceState"),
    varInt("lastSeenSeconds"), varInt("rankCount"), varIntIfPositive("altRank", 5), varIntIfPositive("rank", 5),
    boolean("unavailable"), record("displayRecord", kNamedRowRefs), varInt("slotId", -1), boolean("priority"),
    varInt("eventBlockCount"), varIntIfPositive("block1", 12), varIntIfPositive("block2", 12),
    varIntIfPositive("block3", 12), varIntIfPositive("block4", 12), varIntIfPositive("groupEventUsed", 12),
    varIntIfPositive("groupEventLimit", 12), varIntIfPositive("groupEventCount", 12),
    varIntIfPositive("block8", 12), boolIfPositive("groupEventEligible", 12), varInt("lastValue")};
inline constexpr FieldShape kGroupMember{"GroupMember", kGroupMemberFields};
// A group's details: its entry, a text and the member list (-1: none sent).
inline constexpr Field kGroupProfileFields[] = {record("entry", kGroupEntry), text("description"),
                                                list("members", kGroupMember)};
inline constexpr FieldShape kGroupProfile{"GroupProfile", kGroupProfileFields};

// The ids of a battle's two lists (also carried by the battle result).
inline constexpr Field kIdListFields[] = {int32("first"), list("listA", kIdItem, false),
                                          list("listB", kIdItem, false), int32("second"), int32("third")};
inline constexpr FieldShape kIdListRecord{"IdListRecord", kIdListFields};

// One member of a team room: side 0 or 1, seat 0 to 2 (checked on receipt).
bool isValidTeamRoomMember(const FieldRecord& member);
inline constexpr Field kTeamMemberCharacterFields[] = {varInt("characterId"), varInt("level"), varInt("kind4Total"),
                                                       varInt("kind5Total"), varInt("entryValue")};
inline constexpr FieldShape kTeamMemberCharacter{"TeamMemberCharacter", kTeamMemberCharacterFields};
// Its rows are shown by their text keys.
inline constexpr Field kTeamRoomMemberFields[] = {
    compactId("id"),     optRecord("info", kNamedRowRefs), varInt("modeValue"), varInt("side"),
    varInt("seat"),      rowKey("character"), varInt("level"),     rowKey("extraRow"),
    rowKey("itemRow4"),  rowKey("itemRow5"), boolean("locked"),    varInt("gear0Value"),
    rowKey("gear0Row"),  varInt("gear1Value"), rowKey("gear1Row"),
    list("characters", kTeamMemberCharacter, false)};
inline constexpr FieldShape kTeamRoomMember{"TeamRoomMember", kTeamRoomMemberFields, &isValidTeamRoomMember};
inline constexpr Field kTeamRoomFields[] = {record("key", kLongPair), row("mode"), varInt("kind"),
                                            list("members", kTeamRoomMember), varInt("value")};
inline constexpr FieldShape kTeamRoom{"TeamRoom", kTeamRoomFields};

// Group stream entries: a common head, then each type's own fields.
inline constexpr Field kStreamBaseFields[] = {compactId("firstId"), compactId("secondId"), text("text"),
                                              varInt("value1"),     varInt("value2"),     boolean("flag1")};
inline constexpr FieldShape kStreamBase{"StreamEntry", kStreamBaseFields};
inline constexpr Field kStream2Fields[] = {record("base", kStreamBase), text("text2"), boolean("flag2")};
inline constexpr Field kStream3Fields[] = {record("base", kStreamBase), text("text2"), text("text3"),
                                           varInt("value3", 1), record("names", kNamedRowRefs)};
inline constexpr Field kStream4LinkFields[] = {compactId("id"), text("text")};
inline constexpr FieldShape kStream4Link{"StreamLink", kStream4LinkFields};
inline constexpr Field kStream4Fields[] = {record("base", kStreamBase), varInt("value3"),
                                           optRecord("link", kStream4Link)};
inline constexpr Field kStream5Fields[] = {record("base", kStreamBase), varInt("value3"), id("otherId"),
                                           boolean("flag2"),  text("text2"),   text("text3"),
                                           string("text4"),   varInt("value4"), varInt("value5"),
                                           varInt("value6")};
inline constexpr Field kStream6Fields[] = {record("base", kStreamBase), row("row")};
inline constexpr Field kStream8Fields[] = {record("base", kStreamBase), row("row"), optId("otherId"),
                                           text("text2"), varInt("value3"), varInt("value4")};
inline constexpr Field kStream77Fields[] = {record("base", kStreamBase), id("otherId"), varInt("value3"),
                                            varInt("value4"), varInt("value5")};
inline constexpr FieldShape kStreamEntry2{"StreamEntry2", kStream2Fields};
inline constexpr FieldShape kStreamEntry3{"StreamEntry3", kStream3Fields};
inline constexpr FieldShape kStreamEntry4{"StreamEntry4", kStream4Fields};
inline constexpr FieldShape kStreamEntry5{"StreamEntry5", kStream5Fields};
inline constexpr FieldShape kStreamEntry6{"StreamEntry6", kStream6Fields};
inline constexpr FieldShape kStreamEntry8{"StreamEntry8", kStream8Fields};
inline constexpr FieldShape kStreamEntry77{"StreamEntry77", kStream77Fields};
inline constexpr PolyRow kStreamEntryRows[] = {{2, &kStreamEntry2}, {3, &kStreamEntry3}, {4, &kStreamEntry4},
                                               {5, &kStreamEntry5}, {6, &kStreamEntry6}, {8, &kStreamEntry8},
                                               {77, &kStreamEntry77}};
inline constexpr PolyTable kStreamEntries{"StreamEntry", kStreamEntryRows};

// Panel entries: a common head, then each type's own fields (types 1 and 2 share one layout).
inline constexpr Field kPanelBaseFields[] = {id("firstId"), id("secondId"), text("text"), varInt("value1"),
                                             varInt("value2"), boolean("flag1"), boolean("flag2", true)};
inline constexpr FieldShape kPanelBase{"PanelEntry", kPanelBaseFields};
inline constexpr Field kPanelOtherFields[] = {varInt("value6", -1), id("otherId")};
inline constexpr FieldShape kPanelOther{"PanelOther", kPanelOtherFields};
inline constexpr Field kPanel1Fields[] = {record("base", kPanelBase), text("text2"), boolean("flag3"),
                                          varInt("value3"), varInt("value4"), varInt("value5"),
                                          optRecord("other", kPanelOther)};
inline constexpr Field kPanel3Fields[] = {record("base", kPanelBase), id("otherId"), text("text2"), row("row"),
                                          text("text3"), boolean("flag3"), optId("extraId")};
inline constexpr Field kPanel4Fields[] = {record("base", kPanelBase), id("otherId"), text("text2"), row("row"),
                                          optId("extraId")};
inline constexpr Field kPanel5Fields[] = {record("base", kPanelBase), text("text2"), id("otherId"), text("text3"),
                                          row("row"), optId("extraId")};
inline constexpr Field kPanel6Fields[] = {record("base", kPanelBase), text("text3"), optId("extraId"),
                                          id("otherId"), text("text2"), row("row")};
inline constexpr Field kPanel7Fields[] = {record("base", kPanelBase), varInt("value3")};
inline constexpr Field kPanel9Fields[] = {record("base", kPanelBase)};
inline constexpr FieldShape kPanelEntry1{"PanelEntry1", kPanel1Fields};
inline constexpr FieldShape kPanelEntry3{"PanelEntry3", kPanel3Fields};
inline constexpr FieldShape kPanelEntry4{"PanelEntry4", kPanel4Fields};
inline constexpr FieldShape kPanelEntry5{"PanelEntry5", kPanel5Fields};
inline constexpr FieldShape kPanelEntry6{"PanelEntry6", kPanel6Fields};
inline constexpr FieldShape kPanelEntry7{"PanelEntry7", kPanel7Fields};
inline constexpr FieldShape kPanelEntry9{"PanelEntry9", kPanel9Fields};
inline constexpr PolyRow kPanelEntryRows[] = {{1, &kPanelEntry1}, {2, &kPanelEntry1}, {3, &kPanelEntry3},
                                              {4, &kPanelEntry4}, {5, &kPanelEntry5}, {6, &kPanelEntry6},
                                              {7, &kPanelEntry7}, {9, &kPanelEntry9}};
inline constexpr PolyTable kPanelEntries{"PanelEntry", kPanelEntryRows};

} // namespace ql::records

#include <optional>

namespace ql {

// A new group stream entry of a type (2, 3, 4, 5, 6, 8, 77) at its defaults; none for any other type.
std::optional<FieldRecord> createStreamEntry(int32_t type);
// A new panel entry of a type (1 to 7, 9) at its defaults; none for any other type.
std::optional<FieldRecord> createPanelEntry(int32_t type);
// Stream entries of type 2 answer the first query; entries of type 4 whose value3 is 114 or 115 the second.
bool streamEntryFlagQuery1(const FieldRecord& entry);
bool streamEntryFlagQuery2(const FieldRecord& entry);
// A panel entry of type 1 or 2 takes flag3 and the optional {value6, otherId} of an entry of type 2;
// any other pair of entries is left as it is.
void mergePanelEntry(FieldRecord& entry, const FieldRecord& other);

} // namespace ql
