#include "net/EmbeddedHomeRecord.h"

#include <type_traits>

#include "core/ByteStream.h"

namespace ql {

namespace {

void readRecord(NamedRowRefs& record, ByteStream& stream) { record.decode(stream); }
void readRecord(PlayerInfo& record, ByteStream& stream) { record.read(stream); }
void readRecord(NamedIdValues& record, ByteStream& stream) { record.decode(stream); }
void readRecord(MemberIdentity& record, ByteStream& stream) { record.decode(stream); }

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

String describe(const MemberIdentity& r) {
    const LongId id = r.id != nullptr ? *r.id : LongId();
    return String::format("MemberIdentity{id=%d/%d, values=%d,%d,%d, identity=%s}", id.high, id.low, r.value1,
                          r.value2, r.value3, describeRefs(r.identity.get()).c_str());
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
    auto copy = std::make_unique<EmbeddedHomeRecord<T>>();
    if constexpr (std::is_copy_assignable_v<T>) {
        *copy->value_ = *value_;
    } else {
        // Records that own what they point to are copied through their own wire form.
        ByteStream out(64);
        value_->encode(out);
        ByteStream in(out.getData(), out.getLength());
        readRecord(*copy->value_, in);
        copyLocal(*value_, *copy->value_);
    }
    return copy;
}

template <typename T>
bool EmbeddedHomeRecord<T>::decode(ByteStream& stream) {
    readRecord(*value_, stream);
    if (stream.hasFailed()) {
        value_ = std::make_unique<T>();
        return false;
    }
    return true;
}

template <typename T>
String EmbeddedHomeRecord<T>::toString() const {
    return describe(*value_);
}

template class EmbeddedHomeRecord<NamedRowRefs>;
template class EmbeddedHomeRecord<PlayerInfo>;
template class EmbeddedHomeRecord<NamedIdValues>;
template class EmbeddedHomeRecord<MemberIdentity>;

// A null name's length, then four varints.
const EmbeddedCodec kNamedRowRefsCodec{"NamedRowRefs", &create<NamedRowRefs>, 4 + 4};
// The id, seven text lengths and nine ints (the booleans share bytes).
const EmbeddedCodec kPlayerProfileCodec{"PlayerProfileRecord", &create<PlayerInfo>, 8 + 7 * 4 + 9 * 4};
// Row references, a whole id and three varints.
const EmbeddedCodec kNamedIdValuesCodec{"NamedIdValues", &create<NamedIdValues>, 8 + 8 + 3};
// A whole id, three varints and row references.
const EmbeddedCodec kMemberIdentityCodec{"MemberIdentity", &create<MemberIdentity>, 8 + 3 + 8};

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

MemberIdentity* memberIdentity(FieldRecord& holder) {
    return embeddedHomeRecord<MemberIdentity>(holder, "record", kMemberIdentityCodec);
}

PlayerInfo* playerProfile(FieldRecord& holder) {
    return embeddedHomeRecord<PlayerInfo>(holder, "record", kPlayerProfileCodec);
}

const PlayerInfo* playerProfile(const FieldRecord& holder) {
    return playerProfile(const_cast<FieldRecord&>(holder));
}

} // namespace ql
