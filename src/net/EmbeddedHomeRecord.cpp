#include "net/EmbeddedHomeRecord.h"

#include "core/ByteStream.h"
#include "core/Log.h"
#include "data/GameData.h"

namespace ql {

namespace {

template <typename T>
void readRecord(T& record, ByteStream& stream) {
    record.decode(stream);
}
void readRecord(PlayerInfo& record, ByteStream& stream) { record.read(stream); }
void readRecord(RewardEntry& record, ByteStream& stream) { decodeRewardEntry(stream, record); }

// A decoded record worth a debug line: the id-and-values rows reach the home through many messages.
template <typename T>
void logDecoded(const T&) {}
void logDecoded(const NamedIdValues& record) { debugLog(String("NamedIdValues decoded: ") + describeRecord(record)); }

template <typename T>
void writeRecord(const T& record, ChecksumSink& stream) {
    record.encode(stream);
}
void writeRecord(const RewardEntry& record, ChecksumSink& stream) { encodeRewardEntry(stream, record); }

// What a copy through the wire form leaves behind.
void copyLocal(const PlayerInfo& from, PlayerInfo& to) { to.label = from.label; }
template <typename T>
void copyLocal(const T&, T&) {}

String describe(const NamedRowRefs& r) {
    return String::format("NamedRowRefs{name=\"%s\", value=%d, rowA=%d, rowB=%d, index=%d}", r.name.c_str(),
                          r.value, r.rowA, r.rowB, r.index);
}

String describeRefs(const NamedRowRefs* refs) {
    return refs != nullptr ? describe(*refs) : String("null");
}

String describe(const NamedIdValues& r) {
    const LongId id = r.id != nullptr ? *r.id : LongId();
    return String::format("NamedIdValues{refs=%s, id=%d/%d, values=%d,%d,%d}", describeRefs(r.refs.get()).c_str(),
                          id.high, id.low, r.values[0], r.values[1], r.values[2]);
}

String describe(const LocalizedText& r) {
    return String::format("LocalizedText{kind=%d, text=\"%s\"}", r.kind, r.text.c_str());
}

String describe(const CounterItem& r) {
    String out = String::format("CounterItem{value=%d, flag=%d, slot=", r.value, r.flag ? 1 : 0);
    if (r.slot == nullptr) {
        out += "none}";
        return out;
    }
    out += r.slot->kindAmount != nullptr
               ? String::format("{kind=%d, amount=%d", r.slot->kindAmount->kind, r.slot->kindAmount->amount)
               : String("{kindAmount=none");
    out += r.slot->reward != nullptr ? String::format(", reward=%d x%d}}", r.slot->reward->type, r.slot->reward->value)
                                     : String(", reward=none}}");
    return out;
}

String describe(const SettingsSlotBlock& r) {
    return String::format("SettingsSlotBlock{rewardSlots=%d, first=%d, second=%d, playerSlots=%d}",
                          static_cast<int>(r.rewardSlots.size()), r.first, r.second,
                          static_cast<int>(r.playerSlots.size()));
}

String describe(const KindValue& r) { return String::format("KindValue{kind=%d, value=%d}", r.kind, r.value); }

String describe(const RewardEntry& r) {
    return String::format("RewardEntry{type=%d, amount=%d, row=%d, index=%d}", r.type, r.value,
                          r.row != nullptr ? r.row->getGlobalId() : 0, r.extra);
}

String textOf(const std::unique_ptr<String>& text) { return text != nullptr ? *text : String("null"); }

// The profile's compressed text is never shown.
String describe(const ProfileSummary& r) {
    return String::format("ProfileSummary{id=%d/%d, name=\"%s\", value=%d, ids=%d}", r.id.high, r.id.low,
                          textOf(r.name).c_str(), r.value, r.ids != nullptr ? static_cast<int>(r.ids->size()) : -1);
}

String describe(const ProfileDetails& r) {
    return String::format("ProfileDetails{id=%d/%d, name=\"%s\", value=%d}", r.head.id.high, r.head.id.low,
                          textOf(r.head.name).c_str(), r.head.value);
}

String describe(const PairedIdentityRecord& r) {
    const LongId id = r.id != nullptr ? *r.id : LongId();
    return String::format("PairedIdentityRecord{id=%d/%d, first=%d, second=%d, named=%s, valueRow=%s}", id.high,
                          id.low, r.first, r.second, r.named != nullptr ? textOf(r.named->text).c_str() : "none",
                          r.valueRow != nullptr ? textOf(r.valueRow->text).c_str() : "none");
}

String describe(const GroupMemberStatus& r) {
    return String::format("GroupMemberStatus{id=%d/%d, a=%d, b=%d, c=%d, d=%d, members=%d}", r.id.high, r.id.low,
                          r.a, r.b, r.c, r.d, static_cast<int>(r.members.size()));
}

String describe(const GroupSummary& r) {
    return String::format("%s{id=%d/%d, name=\"%s\"}", r.kind() == 1 ? "GroupSummaryEx" : "GroupSummary",
                          r.id.high, r.id.low, textOf(r.name).c_str());
}

String describe(const PlayerInfo& r) {
    const LongId id = r.id != nullptr ? *r.id : LongId();
    return String::format("PlayerProfileRecord{id=%d/%d, text1=\"%s\", group=%s, rowRefs=%s}", id.high, id.low,
                          r.texts[0] != nullptr ? r.texts[0]->c_str() : "null", r.groupId != nullptr ? "yes" : "no",
                          r.rowRefs != nullptr ? "yes" : "no");
}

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
    ByteStream out(64);
    writeRecord(*value_, out);
    ByteStream in(out.getData(), out.getLength());
    readRecord(*copy->value_, in);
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
        value_ = std::make_unique<T>();
        return false;
    }
    logDecoded(*value_);
    return true;
}

template <typename T>
String EmbeddedHomeRecord<T>::toString() const {
    return describe(*value_);
}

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
const EmbeddedCodec kProfileSummaryCodec{"ProfileSummary", &create<ProfileSummary>, kProfileHeadBytes + 1};
// The head, a 64-bit value and five varints.
const EmbeddedCodec kProfileDetailsCodec{"ProfileDetails", &create<ProfileDetails>, kProfileHeadBytes + 8 + 5};
// A compact id and two varints (the booleans share bytes).
const EmbeddedCodec kPairedIdentityCodec{"PairedIdentityRecord", &create<PairedIdentityRecord>, 2 + 2};
// Three varints, a whole id, two compact ids, the members' count, a row and a varint.
const EmbeddedCodec kGroupMemberStatusCodec{"GroupMemberStatus", &create<GroupMemberStatus>, 3 + 8 + 4 + 1 + 1 + 1};
// A compact id, a text, a row and seven varints; the extended form adds a count and three varints.
const EmbeddedCodec kGroupSummaryCodec{"GroupSummary", &create<GroupSummary>, 2 + 4 + 1 + 7};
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

NamedRowRefs* namedRowRefs(FieldRecord& holder) {
    return embeddedHomeRecord<NamedRowRefs>(holder, "refs", kNamedRowRefsCodec);
}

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
    if (GroupSummary* summary = embeddedHomeRecord<GroupSummary>(holder, "record", kGroupSummaryCodec)) {
        return summary;
    }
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

PlayerInfo* playerProfile(FieldRecord& holder) {
    return embeddedHomeRecord<PlayerInfo>(holder, "record", kPlayerProfileCodec);
}

const PlayerInfo* playerProfile(const FieldRecord& holder) {
    return playerProfile(const_cast<FieldRecord&>(holder));
}

} // namespace ql
