/*
 * Holds a home entry as a fixed header followed by fields whose number and kinds come from a
 * layout string chosen by type id. The constructor and clear set up the fields, encode and decode
 * walk the same string in the same order, and the number, id, row and text accessors check a
 * field's kind before they use it. Numbers, ids and rows sit in the field itself, while texts,
 * rewards and other larger parts live in an owned block that may be null. The order of letters in
 * a layout is therefore both the wire order and the index that callers pass.
 */
#include "home/HomeEntry.h"

#include "core/ByteStream.h"
#include "core/ByteStreamCopy.h"
#include "core/ChecksumSink.h"
#include "core/Log.h"
#include "home/HomeWire.h"

namespace ql {

using home_wire::kMaxText;
using home_wire::ok;

namespace {

// The fields after the base body, one character each, by type id 48..94:
// V varint, B boolean, S text, T nullable text, L compact id, R row, 8 table-8 row, W reward list,
// w optional reward list, E optional reward, O optional reward slot, Q quads, N named row refs,
// X localized text, P pair of texts, G long, Z trailing varint.
constexpr const char* kLayouts[] = {
    "VW",              // 48
    "VVV",             // 49
    "VVVVV",           // 50
    "VVV",             // 51
    "VVV",             // 52
    "VLVVV",           // 53
    "VLVV",            // 54
    "WVw",             // 55
    "V",               // 56
    "SB",              // 57
    "L8S",             // 58
    "VVLLVVVVV",       // 59
    "VVLLBVVV",        // 60
    "VLL8VVVVVVVVVVV", // 61
    "VLLVVBVVV",       // 62
    "WVVTw",           // 63
    "VVV",             // 64
    "VRV",             // 65
    "",                // 66
    "VO",              // 67
    "VVVE",            // 68
    "WV",              // 69
    "WVVTw",           // 70 (the kind of 63)
    "VV",              // 71
    "V",               // 72
    "V",               // 73
    "VV",              // 74
    "VV",              // 75
    "",                // 76
    "VVVVV",           // 77
    "VV",              // 78
    "Q",               // 79
    "V",               // 80
    "V",               // 81
    "N",               // 82
    "XXXPSVB",         // 83
    "VV",              // 84
    "VVGVT",           // 85
    "V",               // 86
    "S",               // 87
    "VV",              // 88
    "VV",              // 89
    "VVVZ",            // 90
    "VV",              // 91
    "VVV",             // 92
    "VVV",             // 93
    "V",               // 94
};
// Ties the table to the type range: adding a type means moving kLastType and adding a layout
// together, or the build stops. It checks the count only, not that each string stands at its own
// id.
static_assert(sizeof(kLayouts) / sizeof(kLayouts[0]) == HomeEntry::kLastType - HomeEntry::kFirstType + 1);

// V has no case of its own and falls to the default, as would any letter without a case. A new
// letter therefore needs a case here, or its field is treated as a varint.
EntryField kindOf(char code) {
    switch (code) {
    case 'B': return EntryField::kBool;
    case 'S': return EntryField::kText;
    case 'T': return EntryField::kNullableText;
    case 'L': return EntryField::kCompactId;
    case 'R': return EntryField::kRow;
    case '8': return EntryField::kTable8Row;
    case 'W': return EntryField::kRewards;
    case 'w': return EntryField::kOptionalRewards;
    case 'E': return EntryField::kOptionalReward;
    case 'O': return EntryField::kOptionalSlot;
    case 'Q': return EntryField::kQuads;
    case 'N': return EntryField::kNamedRowRefs;
    case 'X': return EntryField::kLocalizedText;
    case 'P': return EntryField::kStringPair;
    case 'G': return EntryField::kLong;
    case 'Z': return EntryField::kTrailingVarInt;
    default: return EntryField::kVarInt;
    }
}

// Does no range check of its own; type must lie within kFirstType to kLastType, which
// createHomeEntry ensures for the entries it makes.
const char* layoutOf(int32_t type) {
    return kLayouts[type - HomeEntry::kFirstType];
}

// Which field holds the extra value, by type; -1 for none.
int extraFieldOf(int32_t type) {
    switch (type) {
    case 88:
    case 89:
    case 91:
        return 1;
    case 64:
    case 90:
    case 92:
    case 93:
        return 2;
    default:
        return -1;
    }
}

} // namespace

HomeEntry::HomeEntry(int32_t typeId) : type_(typeId) {
    makeFields();
}

HomeEntry::~HomeEntry() = default;

// Sizes fields_ to the layout and gives the fields their starting values. Type 55 (\"WVw\") gets
// three fields: the first with an empty reward list, the second with no list needed, and the third
// with its optional list absent.
void HomeEntry::makeFields() {
    fields_.clear();
    const char* layout = layoutOf(type_);
    int n = 0;
    while (layout[n] != '\0') {
        ++n;
    }
    fields_.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        if (kindOf(layout[i]) == EntryField::kRewards) {
            fields_[static_cast<size_t>(i)].own().rewards = std::make_unique<RewardEntryList>();
        }
        // The same value that decode uses when the stream ends before this field, so a fresh entry
        // and one read without the field agree.
        if (kindOf(layout[i]) == EntryField::kTrailingVarInt) {
            fields_[static_cast<size_t>(i)].number = 1;
        }
    }
}

// Returns null, after reporting, for an id outside the range; callers must check before they
// decode into the result.
std::unique_ptr<HomeEntry> createHomeEntry(int32_t typeId) {
    if (typeId < HomeEntry::kFirstType || typeId > HomeEntry::kLastType) {
        reportError(String::format("HomeEntry: no entry type %d", typeId).c_str(), true);
        return nullptr;
    }
    return std::unique_ptr<HomeEntry>(new HomeEntry(typeId));
}

// Types 63 and 70 share one layout, and field 2 decides which of them is reported, whatever id the
// entry was made with. An entry made as 63 reports 70 while field 2 is 0. Code in this class that
// needs the layout uses type_, and either id leads to the same one.
int32_t HomeEntry::getType() const {
    if (type_ == 63 || type_ == 70) {
        return getInt(2) != 0 ? 63 : 70;
    }
    return type_;
}

// An index out of range reads as a varint. It thus never matches the id, row or text kinds, but
// the number accessors have to test the index themselves.
EntryField HomeEntry::fieldKind(int i) const {
    return kindOf(i >= 0 && i < fieldCount() ? layoutOf(type_)[i] : 'V');
}

// Must stay in step with decode: the same header order, then one value per layout letter. No type
// id is written here, so the reader has to know the type before it can decode.
void HomeEntry::encode(ChecksumSink& stream) const {
    stream.writeInt(number);
    stream.writeBoolean(flag);
    stream.writeBoolean(secondFlag);
    stream.writeInt(value);
    stream.writeStringReference(text.get());
    stream.writeVarInt(extra);
    for (int i = 0; i < fieldCount(); ++i) {
        const HomeEntryValue& f = fields_[static_cast<size_t>(i)];
        // A shared empty block stands in for a field that has none, so the cases below can read
        // its members without a null test and write the field as empty.
        static const HomeEntryObjects kNone;
        const HomeEntryObjects& o = f.objects != nullptr ? *f.objects : kNone;
        switch (fieldKind(i)) {
        case EntryField::kVarInt:
        case EntryField::kTrailingVarInt:
            stream.writeVarInt(static_cast<int32_t>(f.number));
            break;
        case EntryField::kBool:
            stream.writeBoolean(f.number != 0);
            break;
        case EntryField::kText:
            stream.writeString(o.text);
            break;
        case EntryField::kNullableText:
            stream.writeStringReference(o.nullableText.get());
            break;
        case EntryField::kCompactId:
            home_wire::writeCompactLongId(stream, f.id);
            break;
        case EntryField::kRow:
        case EntryField::kTable8Row:
            stream.writeDataReference(f.row);
            break;
        case EntryField::kRewards:
            // A missing list is written as a count of 0, because this kind has no presence flag;
            // the optional kind below goes through its own encoder.
            if (o.rewards != nullptr) {
                encodeRewardList(stream, *o.rewards);
            } else {
                stream.writeVarInt(0);
            }
            break;
        case EntryField::kOptionalRewards:
            encodeOptionalRewardList(stream, o.rewards);
            break;
        case EntryField::kOptionalReward:
            encodeOptionalReward(stream, o.reward);
            break;
        case EntryField::kOptionalSlot:
            home_wire::writeOptional(stream, o.slot);
            break;
        case EntryField::kQuads:
            home_wire::writeValues(stream, o.quads);
            break;
        case EntryField::kNamedRowRefs:
            (o.refs != nullptr ? *o.refs : NamedRowRefs()).encode(stream);
            break;
        case EntryField::kLocalizedText:
            (o.localized != nullptr ? *o.localized : LocalizedText()).encode(stream);
            break;
        case EntryField::kStringPair:
            (o.pair != nullptr ? *o.pair : StringPair()).encode(stream);
            break;
        case EntryField::kLong:
            stream.writeLong(f.number);
            break;
        }
    }
}

// Reads into the fields already laid out for the entry's type. It stops at the first failure and
// leaves the later fields with their earlier values, so the caller must test the stream before
// using the entry.
void HomeEntry::decode(ByteStream& stream) {
    number = stream.readInt();
    flag = stream.readBoolean();
    secondFlag = stream.readBoolean();
    value = stream.readInt();
    text = stream.readStringPointer(kMaxText);
    extra = stream.readVarInt();
    for (int i = 0; i < fieldCount() && ok(stream); ++i) {
        HomeEntryValue& f = fields_[static_cast<size_t>(i)];
        switch (fieldKind(i)) {
        case EntryField::kVarInt:
            f.number = stream.readVarInt();
            break;
        case EntryField::kTrailingVarInt:
            // The field may be absent only where the stream ends, since isAtEnd looks at the whole
            // stream; with more data after the entry, the next varint is taken as this field.
            // encode writes it in every case.
            f.number = stream.isAtEnd() ? 1 : stream.readVarInt();
            break;
        case EntryField::kBool:
            f.number = stream.readBoolean() ? 1 : 0;
            break;
        case EntryField::kText:
            f.own().text = stream.readString(kMaxText);
            break;
        case EntryField::kNullableText:
            f.own().nullableText = stream.readStringPointer(kMaxText);
            break;
        case EntryField::kCompactId:
            f.id = home_wire::readCompactLongId(stream);
            break;
        case EntryField::kRow:
            f.row = stream.readDataReference();
            break;
        case EntryField::kTable8Row:
            // Written exactly like a plain row reference; the table is named only on reading.
            f.row = stream.readDataReferenceOfTable(8);
            break;
        case EntryField::kRewards:
            // A new list replaces the old one, so decoding twice into one entry does not pile up
            // rewards.
            f.own().rewards = std::make_unique<RewardEntryList>();
            decodeRewardList(stream, *f.own().rewards);
            break;
        case EntryField::kOptionalRewards:
            f.own().rewards = decodeOptionalRewardList(stream);
            break;
        case EntryField::kOptionalReward:
            f.own().reward = decodeOptionalReward(stream);
            break;
        case EntryField::kOptionalSlot:
            f.own().slot = home_wire::readOptional<RewardSlot>(stream);
            break;
        case EntryField::kQuads:
            f.own().quads.clear();
            home_wire::readValues(stream, f.own().quads);
            break;
        case EntryField::kNamedRowRefs:
            f.own().refs = std::make_unique<NamedRowRefs>();
            f.own().refs->decode(stream);
            break;
        case EntryField::kLocalizedText:
            f.own().localized = std::make_unique<LocalizedText>();
            f.own().localized->decode(stream);
            break;
        case EntryField::kStringPair:
            f.own().pair = std::make_unique<StringPair>();
            f.own().pair->decode(stream);
            break;
        case EntryField::kLong:
            f.number = stream.readLong();
            break;
        }
    }
}

// The type is kept, and makeFields rebuilds the fields for it, so the entry can be decoded into
// again.
void HomeEntry::clear() {
    number = 0;
    flag = false;
    secondFlag = false;
    value = 0;
    text.reset();
    extra = 0;
    makeFields();
}

// Comes from a field of the layout and not from the header's extra member. For type 90 this is
// field 2, the last plain varint and not the trailing one; types without such a field give 0.
int32_t HomeEntry::getExtraValue() const {
    const int field = extraFieldOf(type_);
    return field >= 0 ? getInt(field) : 0;
}

// Index 3 is the P in the layout of type 83. The type test comes first because other types may
// have fewer than four fields.
bool HomeEntry::hasTextPair() const {
    return type_ == 83 && fields_[3].objects != nullptr && fields_[3].objects->pair != nullptr;
}

// An entry has at most one pair, so an index other than 0 gives null.
const StringPair* HomeEntry::getTextPair(int index) const {
    return hasTextPair() && index == 0 ? fields_[3].objects->pair.get() : nullptr;
}

// Copies by encoding into bytes and decoding into a new entry, so a field that encode or decode
// leaves out would be lost here as well. getType may turn 63 into 70 or back, which is harmless to
// the bytes because both have the same layout.
std::unique_ptr<HomeEntry> HomeEntry::clone() const {
    return copyViaByteStream(*this, createHomeEntry(getType()));
}

const HomeEntryObjects* HomeEntry::objectsAt(int i) const {
    return i >= 0 && i < fieldCount() ? fields_[static_cast<size_t>(i)].objects.get() : nullptr;
}

HomeEntryValue* HomeEntry::field(int i) {
    return i >= 0 && i < fieldCount() ? &fields_[static_cast<size_t>(i)] : nullptr;
}

// Narrows to 32 bits, so a long field should be read with getLong when its value may be larger.
int32_t HomeEntry::getInt(int i) const {
    return static_cast<int32_t>(getLong(i));
}

// Booleans come back as 0 or 1. Kinds that hold no number give 0, which a caller cannot tell from
// a stored 0.
int64_t HomeEntry::getLong(int i) const {
    switch (fieldKind(i)) {
    case EntryField::kVarInt:
    case EntryField::kTrailingVarInt:
    case EntryField::kBool:
    case EntryField::kLong:
        return i >= 0 && i < fieldCount() ? fields_[static_cast<size_t>(i)].number : 0;
    default:
        return 0;
    }
}

String HomeEntry::describe() const {
    if (type_ != 62) {
        return String();
    }
    // The indices follow the layout of type 62: ids at 1 and 2, the boolean at 5, varints
    // elsewhere.
    const LongId a = getId(1);
    const LongId b = getId(2);
    return String::format("entry 62: %d, (%d, %d), (%d, %d), %d, %d, %s, %d, %d, %d", getInt(0), a.high, a.low, b.high,
                          b.low, getInt(3), getInt(4), getInt(5) != 0 ? "yes" : "no", getInt(6), getInt(7), getInt(8));
}

LongId HomeEntry::getId(int i) const {
    return fieldKind(i) == EntryField::kCompactId && i < fieldCount() ? fields_[static_cast<size_t>(i)].id : LongId();
}

const GameData* HomeEntry::getRow(int i) const {
    const EntryField kind = fieldKind(i);
    return (kind == EntryField::kRow || kind == EntryField::kTable8Row) && i >= 0 && i < fieldCount()
               ? fields_[static_cast<size_t>(i)].row
               : nullptr;
}

// A plain text field never gives null: without a block it points to a shared empty string. Null
// means a nullable text that is absent, a field of another kind or an index out of range.
const String* HomeEntry::getText(int i) const {
    if (i < 0 || i >= fieldCount()) {
        return nullptr;
    }
    const HomeEntryObjects* o = fields_[static_cast<size_t>(i)].objects.get();
    static const String kEmpty;
    if (fieldKind(i) == EntryField::kText) {
        return o != nullptr ? &o->text : &kEmpty;
    }
    return fieldKind(i) == EntryField::kNullableText && o != nullptr ? o->nullableText.get() : nullptr;
}

// Does not test the kind; it relies on the list being set only for the two reward list kinds. An
// optional list that is absent gives null.
const RewardEntryList* HomeEntry::getRewards(int i) const {
    return objectsAt(i) != nullptr ? objectsAt(i)->rewards.get() : nullptr;
}

const RewardEntry* HomeEntry::getReward(int i) const {
    return objectsAt(i) != nullptr ? objectsAt(i)->reward.get() : nullptr;
}

const RewardSlot* HomeEntry::getSlot(int i) const {
    return objectsAt(i) != nullptr ? objectsAt(i)->slot.get() : nullptr;
}

// The kind test is needed because the quads are held by value in the block, so a block alone does
// not show that the field is of this kind.
const std::vector<IntQuad>* HomeEntry::getQuads(int i) const {
    return fieldKind(i) == EntryField::kQuads && objectsAt(i) != nullptr ? &objectsAt(i)->quads : nullptr;
}

const NamedRowRefs* HomeEntry::getNamedRowRefs(int i) const {
    return objectsAt(i) != nullptr ? objectsAt(i)->refs.get() : nullptr;
}

const LocalizedText* HomeEntry::getLocalizedText(int i) const {
    return objectsAt(i) != nullptr ? objectsAt(i)->localized.get() : nullptr;
}

// Does nothing for kinds that hold no number or for an index out of range.
void HomeEntry::setInt(int i, int64_t v) {
    switch (fieldKind(i)) {
    case EntryField::kVarInt:
    case EntryField::kTrailingVarInt:
    case EntryField::kLong:
        if (HomeEntryValue* f = field(i)) {
            // Only long fields keep all 64 bits. A varint field keeps the low 32, so 4294967301 is
            // stored as 5.
            f->number = fieldKind(i) == EntryField::kLong ? v : static_cast<int32_t>(v);
        }
        break;
    case EntryField::kBool:
        if (HomeEntryValue* f = field(i)) {
            f->number = v != 0 ? 1 : 0;
        }
        break;
    default:
        break;
    }
}

void HomeEntry::setId(int i, const LongId& id) {
    if (fieldKind(i) == EntryField::kCompactId && field(i) != nullptr) {
        field(i)->id = id;
    }
}

void HomeEntry::setRow(int i, const GameData* row) {
    const EntryField kind = fieldKind(i);
    if ((kind == EntryField::kRow || kind == EntryField::kTable8Row) && field(i) != nullptr) {
        field(i)->row = row;
    }
}

// Stores a copy, so the caller keeps its string. Null becomes an empty text in a plain field and
// an absent one in a nullable field; other kinds are left alone.
void HomeEntry::setText(int i, const String* value) {
    HomeEntryValue* f = field(i);
    if (f == nullptr) {
        return;
    }
    if (fieldKind(i) == EntryField::kText) {
        f->own().text = value != nullptr ? *value : String();
    } else if (fieldKind(i) == EntryField::kNullableText) {
        f->own().nullableText = value != nullptr ? std::make_unique<String>(*value) : nullptr;
    }
}

} // namespace ql
