/*
 * Carries home records inside message bodies by handing reading and writing to each record's own
 * wire code, and renders them as text for debug lines. Each codec pairs a record type with a
 * create function, which builds the wrapper that then decodes, encodes and clones the record.
 * Small overload sets hide from the wrapper how the record types differ in method names and in
 * what needs copying or logging. The accessors that close the code go the other way, from a holder
 * record back to the typed record. They recognise the type by the codec's address, so type and
 * codec must stay paired.
 */
#include "net/EmbeddedHomeRecord.h"

#include "core/ByteStream.h"
#include "core/Log.h"
#include "data/GameData.h"

namespace ql {

namespace {

// Default for records that have a decode method. PlayerInfo and RewardEntry are read by other
// names and get plain overloads, which win over the template on an equal match. A new overload
// must stand above the member templates that call it: one added later in this unnamed namespace
// would not be found when they are instantiated.
template <typename T>
void readRecord(T& record, ByteStream& stream) {
    // Nothing is returned from here, so a failure shows only in the stream's failed state, which
    // EmbeddedHomeRecord::decode tests afterwards.
    record.decode(stream);
}
void readRecord(PlayerInfo& record, ByteStream& stream) { record.read(stream); }
void readRecord(RewardEntry& record, ByteStream& stream) { decodeRewardEntry(stream, record); }

// A decoded record worth a debug line: the id-and-values rows reach the home through many messages.
template <typename T>
void logDecoded(const T&) {}
// Preferred to the empty template, so NamedIdValues is the one record type whose successful decode
// is logged here.
void logDecoded(const NamedIdValues& record) { debugLog(String("NamedIdValues decoded: ") + describeRecord(record)); }

// Counterpart of readRecord. For each type the two must agree on the wire form, because clone
// reads back what this writes. PlayerInfo needs no overload here, since its writer is already
// called encode.
template <typename T>
void writeRecord(const T& record, ChecksumSink& stream) {
    record.encode(stream);
}
void writeRecord(const RewardEntry& record, ChecksumSink& stream) { encodeRewardEntry(stream, record); }

// What a copy through the wire form leaves behind.
void copyLocal(const PlayerInfo& from, PlayerInfo& to) { to.label = from.label; }
template <typename T>
void copyLocal(const T&, T&) {}

// Each record's text follows the field renderer's rules (field_text::RecordText), its fields in the
// order they travel.
using field_text::RecordText;

// The nameAbsent flag decides between null and text, not the name's content, so a present but
// empty name is still passed on as text.
String describe(const NamedRowRefs& r) {
    RecordText out("NamedRowRefs");
    if (r.nameAbsent) {
        out.null("name");
    } else {
        out.text("name", r.name);
    }
    return out.integer("value", r.value).integer("rowA", r.rowA).integer("rowB", r.rowB).integer("index", r.index).finish();
}

// For optional references: a null pointer becomes the null marker instead of being dereferenced.
String describeRefs(const NamedRowRefs* refs) {
    return refs != nullptr ? describe(*refs) : String(field_text::kNull);
}

String describe(const NamedIdValues& r) {
    return RecordText("NamedIdValues")
        .nested("refs", describeRefs(r.refs.get()))
        .id("id", r.id.get())
        .ints("values", r.values)
        .finish();
}

String describe(const LocalizedText& r) {
    return RecordText("LocalizedText").integer("kind", r.kind).text("text", r.text).finish();
}

// Two labels differ from the members behind them: amount prints value and index prints extra. The
// row appears as its global id, and a reward without a row prints 0 there, not null.
String describe(const RewardEntry& r) {
    return RecordText("RewardEntry")
        .integer("type", r.type)
        .integer("amount", r.value)
        .integer("row", r.row != nullptr ? r.row->getGlobalId() : 0)
        .integer("index", r.extra)
        .finish();
}

String describeReward(const RewardEntry* r) { return r != nullptr ? describe(*r) : String(field_text::kNull); }

String describe(const KindAmount& r) {
    return RecordText("KindAmount").integer("kind", r.kind).integer("amount", r.amount).finish();
}

// Either half may be missing and each is tested on its own, so a slot holding just a reward prints
// a null kindAmount followed by that reward.
String describe(const RewardSlot& r) {
    return RecordText("RewardSlot")
        .nested("kindAmount", r.kindAmount != nullptr ? describe(*r.kindAmount) : String(field_text::kNull))
        .nested("reward", describeReward(r.reward.get()))
        .finish();
}

String describe(const CounterItem& r) {
    return RecordText("CounterItem")
        .nested("slot", r.slot != nullptr ? describe(*r.slot) : String(field_text::kNull))
        .integer("value", r.value)
        .flag("flag", r.flag)
        .finish();
}

// Appends the fields both settings slots share to the caller's text and leaves it open, so that
// the caller can add its own fields and call finish.
void describeSlotBase(RecordText& out, const SettingsSlot& r) {
    out.integer("a", r.a).integer("b", r.b).integer("c", r.c).integer("d", r.d).integer("e", r.e);
    out.row("row", r.row).integer("f", r.f).integer("g", r.g);
}

String describe(const SettingsRewardSlot& r) {
    RecordText out("SettingsRewardSlot");
    describeSlotBase(out, r);
    return out.nested("reward", describeReward(r.reward.get()))
        .nested("bonus", describeReward(r.bonus.get()))
        .integer("p", r.p)
        .integer("q", r.q)
        .integer("r", r.r)
        .integer("s", r.s)
        .flag("t1", r.t1)
        .flag("t2", r.t2)
        .finish();
}

String describe(const SettingsPlayerSlot& r) {
    RecordText out("SettingsPlayerSlot");
    describeSlotBase(out, r);
    return out.id("player", r.player).integer("value", r.value).flag("flag", r.flag).finish();
}

// The slots are dereferenced without a test, so neither list may hold a null element. The generic
// lambda selects the describe overload from the element's type.
String describe(const SettingsSlotBlock& r) {
    return RecordText("SettingsSlotBlock")
        .list("rewardSlots", r.rewardSlots, [](const auto& slot) { return describe(*slot); })
        .integer("first", r.first)
        .integer("second", r.second)
        .list("playerSlots", r.playerSlots, [](const auto& slot) { return describe(*slot); })
        .finish();
}

String describe(const KindValue& r) {
    return RecordText("KindValue").integer("kind", r.kind).integer("value", r.value).finish();
}

String describeId(const LongId& id) { return formatLongId(id); }

// The profile's compressed text is never shown.
void describeSummaryHead(RecordText& out, const ProfileSummary& r) {
    // Continues a text the caller has begun, which lets ProfileSummary and ProfileDetails share
    // these fields and add their own ending.
    out.id("id", r.id).text("name", r.name.get()).integer("value", r.value).row("row", r.row);
    // Tells only whether the block is there: present gives the hidden marker, absent gives null.
    if (r.longText != nullptr) {
        out.nested("longText", String(field_text::kHidden));
    } else {
        out.null("longText");
    }
    out.id("secondId", r.secondId).text("secondText", r.secondText.get()).integer("value2", r.value2);
}

String describe(const ProfileSummary& r) {
    RecordText out("ProfileSummary");
    describeSummaryHead(out, r);
    // The list as a whole is optional, so a null pointer is kept apart from a list that is present
    // but has no ids.
    if (r.ids != nullptr) {
        out.list("ids", *r.ids, &describeId);
    } else {
        out.null("ids");
    }
    return out.finish();
}

// Calls describeSummaryHead on the held head, not describe, so the head's fields are printed
// inline and its ids list is left out.
String describe(const ProfileDetails& r) {
    RecordText out("ProfileDetails");
    describeSummaryHead(out, r.head);
    return out.integer("stamp", r.stamp).ints("values", r.values).finish();
}

// The references are held by value here, so no null case arises and describe is called directly.
String describe(const NamedText& r) {
    return RecordText("NamedText").text("text", r.text.get()).nested("refs", describe(r.refs)).finish();
}

String describe(const TextValueRow& r) {
    return RecordText("TextValueRow").text("text", r.text.get()).integer("value", r.value).row("row", r.row).finish();
}

String describe(const PairedIdentityRecord& r) {
    return RecordText("PairedIdentityRecord")
        .id("id", r.id.get())
        .integer("first", r.first)
        .integer("second", r.second)
        .nested("named", r.named != nullptr ? describe(*r.named) : String(field_text::kNull))
        .nested("valueRow", r.valueRow != nullptr ? describe(*r.valueRow) : String(field_text::kNull))
        .finish();
}

// value3 is printed ahead of value2 because the travel order counts, not the numbers in the names.
String describe(const MemberIdentity& r) {
    return RecordText("MemberIdentity")
        .id("id", r.id.get())
        .integer("value1", r.value1)
        .nested("identity", describeRefs(r.identity.get()))
        .integer("value3", r.value3)
        .integer("value2", r.value2)
        .finish();
}

// The flagged-id record: two ints, the id, an int, two more ids, the three flags, the row, an int, the
// last flag, then the members; what is kept beside the wire follows.
String describe(const GroupMemberStatus& r) {
    return RecordText("GroupMemberStatus")
        .integer("a", r.a)
        .integer("b", r.b)
        .id("id", r.id)
        .integer("c", r.c)
        .id("idA", r.idA)
        .id("idB", r.idB)
        .flag("flag1", r.flags[0])
        .flag("flag2", r.flags[1])
        .flag("flag3", r.flags[2])
        .row("row", r.row)
        .integer("d", r.d)
        .flag("lastFlag", r.lastFlag)
        .list("members", r.members,
              [](const auto& member) { return member != nullptr ? describe(*member) : String(field_text::kNull); })
        .flag("fromContact", r.fromContact)
        .integer("score", r.score)
        .finish();
}

// One describer serves both forms. A kind() of 1 must mean that the object really is a
// GroupSummaryEx, because the static_cast does no check of its own. Such a record prints list and
// more after values; any other kind stops at values.
String describe(const GroupSummary& r) {
    const auto* ex = r.kind() == 1 ? static_cast<const GroupSummaryEx*>(&r) : nullptr;
    RecordText out(ex != nullptr ? "GroupSummaryEx" : "GroupSummary");
    out.id("id", r.id).text("name", r.name.get()).row("row", r.row).ints("values", r.values);
    if (ex != nullptr) {
        out.ints("list", ex->list).ints("more", ex->more);
    }
    return out.finish();
}

String describe(const PlayerInfo& r) {
    static constexpr const char* kTextLabels[] = {"text1", "text2", "text3", "text4", "text5", "text6"};
    static constexpr const char* kValueLabels[] = {"value1", "value2", "value3", "value4", "value5"};
    RecordText out("PlayerProfileRecord");
    out.id("id", r.id.get());
    // The array sizes drive these loops while the labels come from the fixed tables above, so
    // enlarging texts beyond six or values beyond five needs more labels, or the index runs past
    // the table.
    for (size_t i = 0; i < r.texts.size(); ++i) {
        out.text(kTextLabels[i], r.texts[i].get());
    }
    for (size_t i = 0; i < r.values.size(); ++i) {
        out.integer(kValueLabels[i], r.values[i]);
    }
    out.id("groupId", r.groupId.get());
    // The group's name and numbers mean something only together with a group id, so without one
    // the text shows a null groupId and goes straight on to text7.
    if (r.groupId != nullptr) {
        out.integer("groupValue1", r.groupValue1)
            .text("groupName", r.groupName.get())
            .integer("groupValue2", r.groupValue2)
            .integer("groupValue3", r.groupValue3);
    }
    // moreValues is split around the row references: elements 0 and 1 print as value6 and value7
    // before them, elements 2 and 3 as value8 and value9 after them.
    out.text("text7", r.text7.get()).integer("value6", r.moreValues[0]).integer("value7", r.moreValues[1]);
    out.nested("rowRefs", describeRefs(r.rowRefs.get()));
    return out.integer("value8", r.moreValues[2]).integer("value9", r.moreValues[3]).finish();
}

// Each instantiation is an ordinary function, so its address can be stored in an EmbeddedCodec and
// called without knowing T.
template <typename T>
std::unique_ptr<EmbeddedRecord> create() {
    return std::make_unique<EmbeddedHomeRecord<T>>();
}

} // namespace

template <typename T>
std::unique_ptr<EmbeddedRecord> EmbeddedHomeRecord<T>::clone() const {
    // Each record is copied through its own wire form (as the records copy themselves), then what the
    // wire does not carry.
    auto copy = std::make_unique<EmbeddedHomeRecord<T>>();
    // Going through bytes spares T from having to be copyable, but a member that encode does not
    // write is lost unless copyLocal carries it over.
    ByteStream out(64);
    writeRecord(*value_, out);
    ByteStream in(out.getData(), out.getLength());
    readRecord(*copy->value_, in);
    // Copies the label for PlayerInfo and does nothing for other types. It comes after the read so
    // that the read cannot overwrite it.
    copyLocal(*value_, *copy->value_);
    return copy;
}

template <typename T>
void EmbeddedHomeRecord<T>::encode(ChecksumSink& stream) const {
    writeRecord(*value_, stream);
}

template <typename T>
bool EmbeddedHomeRecord<T>::decode(ByteStream& stream) {
    readRecord(*value_, stream);
    if (stream.hasFailed()) {
        // Drops the half-read record so that no mix of old and new fields stays behind. The object
        // itself is replaced, so a pointer or reference taken from value() before a failed decode
        // no longer holds; a successful decode works in place and keeps it valid.
        value_ = std::make_unique<T>();
        return false;
    }
    logDecoded(*value_);
    return true;
}

template <typename T>
String EmbeddedHomeRecord<T>::toString() const {
    // The overload is fixed by T at compile time. GroupSummaryEx has none of its own and binds to
    // the GroupSummary one, which tells the forms apart through kind().
    return describe(*value_);
}

// The member bodies are defined here and not in the header, so each record type used with the
// wrapper must be instantiated in this list, or other sources that use it fail to link. A new type
// also needs a describe overload and a codec.
template class EmbeddedHomeRecord<NamedRowRefs>;
template class EmbeddedHomeRecord<PlayerInfo>;
template class EmbeddedHomeRecord<NamedIdValues>;
template class EmbeddedHomeRecord<ProfileSummary>;
template class EmbeddedHomeRecord<ProfileDetails>;
template class EmbeddedHomeRecord<PairedIdentityRecord>;
template class EmbeddedHomeRecord<GroupMemberStatus>;
template class EmbeddedHomeRecord<GroupSummary>;
template class EmbeddedHomeRecord<GroupSummaryEx>;
template class EmbeddedHomeRecord<LocalizedText>;
template class EmbeddedHomeRecord<CounterItem>;
template class EmbeddedHomeRecord<SettingsSlotBlock>;
template class EmbeddedHomeRecord<KindValue>;
template class EmbeddedHomeRecord<RewardEntry>;

// A null name's length, then four varints.
const EmbeddedCodec kNamedRowRefsCodec{"NamedRowRefs", &create<NamedRowRefs>, 4 + 4};
// The id, seven text lengths and nine ints (the booleans share bytes).
const EmbeddedCodec kPlayerProfileCodec{"PlayerProfileRecord", &create<PlayerInfo>, 8 + 7 * 4 + 9 * 4};
// Row references, a whole id and three varints.
const EmbeddedCodec kNamedIdValuesCodec{"NamedIdValues", &create<NamedIdValues>, 8 + 8 + 3};
// The shared head: an id, a text, a varint, a row, a block, an id, a text and a varint; then the list's count.
constexpr int32_t kProfileHeadBytes = 2 + 4 + 1 + 1 + 4 + 2 + 4 + 1;
// The head adds up to 2 + 4 + 1 + 1 + 4 + 2 + 4 + 1 = 19 bytes, so this entry comes to 20 and the
// details below to 19 + 8 + 5 = 32.
const EmbeddedCodec kProfileSummaryCodec{"ProfileSummary", &create<ProfileSummary>, kProfileHeadBytes + 1};
// The head, a 64-bit value and five varints.
const EmbeddedCodec kProfileDetailsCodec{"ProfileDetails", &create<ProfileDetails>, kProfileHeadBytes + 8 + 5};
// A compact id and two varints (the booleans share bytes).
const EmbeddedCodec kPairedIdentityCodec{"PairedIdentityRecord", &create<PairedIdentityRecord>, 2 + 2};
// Three varints, a whole id, two compact ids, the members' count, a row and a varint.
const EmbeddedCodec kGroupMemberStatusCodec{"GroupMemberStatus", &create<GroupMemberStatus>, 3 + 8 + 4 + 1 + 1 + 1};
// A compact id, a text, a row and seven varints; the extended form adds a count and three varints.
const EmbeddedCodec kGroupSummaryCodec{"GroupSummary", &create<GroupSummary>, 2 + 4 + 1 + 7};
// Four bytes more than the plain form: 18 against 14.
const EmbeddedCodec kGroupSummaryExCodec{"GroupSummaryEx", &create<GroupSummaryEx>, 2 + 4 + 1 + 7 + 1 + 3};
// A 32-bit kind and a text's length.
const EmbeddedCodec kLocalizedTextCodec{"LocalizedText", &create<LocalizedText>, 4 + 4};
// The slot's boolean, a varint and a boolean.
const EmbeddedCodec kCounterItemCodec{"CounterItem", &create<CounterItem>, 1};
// Two list counts and two varints.
const EmbeddedCodec kSettingsSlotBlockCodec{"SettingsSlotBlock", &create<SettingsSlotBlock>, 4};
// Two varints.
const EmbeddedCodec kKindValueCodec{"KindValue", &create<KindValue>, 2};
// Type, amount, a row and an index: four varints at least.
const EmbeddedCodec kRewardEntryCodec{"RewardEntry", &create<RewardEntry>, 4};

} // namespace ql

namespace ql {

// This holder names its field "refs", while the other accessors here look for "record"; a wrong
// name simply yields null. The pointer is borrowed: the holder's field owns the wrapper and the
// wrapper owns the record.
NamedRowRefs* namedRowRefs(FieldRecord& holder) {
    return embeddedHomeRecord<NamedRowRefs>(holder, "refs", kNamedRowRefsCodec);
}

// Dropping const selects the other overload, so a single lookup serves both; without the cast this
// would call itself endlessly. The result is const again for the caller.
const NamedRowRefs* namedRowRefs(const FieldRecord& holder) {
    return namedRowRefs(const_cast<FieldRecord&>(holder));
}

NamedIdValues* namedIdValues(FieldRecord& holder) {
    return embeddedHomeRecord<NamedIdValues>(holder, "record", kNamedIdValuesCodec);
}

ProfileSummary* profileSummary(FieldRecord& holder) {
    return embeddedHomeRecord<ProfileSummary>(holder, "record", kProfileSummaryCodec);
}

ProfileDetails* profileDetails(FieldRecord& holder) {
    return embeddedHomeRecord<ProfileDetails>(holder, "record", kProfileDetailsCodec);
}

PairedIdentityRecord* pairedIdentity(FieldRecord& holder) {
    return embeddedHomeRecord<PairedIdentityRecord>(holder, "record", kPairedIdentityCodec);
}

GroupMemberStatus* groupMemberStatus(FieldRecord& holder) {
    return embeddedHomeRecord<GroupMemberStatus>(holder, "record", kGroupMemberStatusCodec);
}

GroupSummary* groupSummary(FieldRecord& holder) {
    // The two forms have separate codecs, so at most one lookup can match. For a holder of the
    // extended form this one returns null because the codec addresses differ, and the second finds
    // the record.
    if (GroupSummary* summary = embeddedHomeRecord<GroupSummary>(holder, "record", kGroupSummaryCodec)) {
        return summary;
    }
    // The GroupSummaryEx pointer converts to its base here. A holder of neither form ends with
    // null.
    return embeddedHomeRecord<GroupSummaryEx>(holder, "record", kGroupSummaryExCodec);
}

LocalizedText* localizedText(FieldRecord& holder) {
    return embeddedHomeRecord<LocalizedText>(holder, "record", kLocalizedTextCodec);
}

CounterItem* counterItem(FieldRecord& holder) {
    return embeddedHomeRecord<CounterItem>(holder, "record", kCounterItemCodec);
}

const CounterItem* counterItem(const FieldRecord& holder) { return counterItem(const_cast<FieldRecord&>(holder)); }

SettingsSlotBlock* settingsSlotBlock(FieldRecord& holder) {
    return embeddedHomeRecord<SettingsSlotBlock>(holder, "record", kSettingsSlotBlockCodec);
}

KindValue* kindValue(FieldRecord& holder) {
    return embeddedHomeRecord<KindValue>(holder, "record", kKindValueCodec);
}

RewardEntry* rewardEntry(FieldRecord& holder) {
    return embeddedHomeRecord<RewardEntry>(holder, "record", kRewardEntryCodec);
}

// The template argument and the codec must name the same record type. The lookup casts to
// EmbeddedHomeRecord of that type once the codec address matches, and the compiler cannot notice a
// wrong pair.
PlayerInfo* playerProfile(FieldRecord& holder) {
    return embeddedHomeRecord<PlayerInfo>(holder, "record", kPlayerProfileCodec);
}

const PlayerInfo* playerProfile(const FieldRecord& holder) {
    return playerProfile(const_cast<FieldRecord&>(holder));
}

} // namespace ql
