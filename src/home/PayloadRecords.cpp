/*
 * Writes the home records to a checksum sink and reads them back from a byte stream. The values
 * carry no field names, so each decode has to read in the order and with the integer format its
 * encode used. Optional parts are marked by a boolean, a null reference or a length of -1, and
 * variable lists start with their count. List loops test the stream before each element so that a
 * failed read ends them early. BitSet and ProfileSummary also keep derived values, a bit count and
 * an unpacked text, which are refreshed or dropped when new data is read.
 */
#include "home/PayloadRecords.h"

#include <algorithm>

#include "core/ByteStream.h"
#include "core/ChecksumSink.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/GameData.h"
#include "home/HomeWire.h"
#include "json/JsonNode.h"

namespace ql {

using home_wire::kMaxText;
using home_wire::ok;

// kind is a plain int here, not a varint as in the records below. Changing it means changing
// decode as well, or the text would be read from the wrong position.
void LocalizedText::encode(ChecksumSink& stream) const {
    stream.writeInt(kind);
    stream.writeString(text);
}

void LocalizedText::decode(ByteStream& stream) {
    kind = stream.readInt();
    text = stream.readString(kMaxText);
}

// Returns a reference to this object's text, to the localized string or to the caller's fallback.
// The fallback must therefore outlive the use of the result; a temporary would be gone after the
// calling expression.
const String& LocalizedText::resolve(const String& fallback) const {
    switch (kind) {
    case 0:
        return text;
    case 1: {
        const String* localized = localize(text);
        return localized != nullptr ? *localized : fallback;
    }
    case 2:
        return fallback;
    // decode stores whatever number it reads, so an unknown kind can get this far. It is reported
    // and then handled like kind 2.
    default:
        reportError(String::format("LocalizedText: unknown text kind %d", kind).c_str(), true);
        return fallback;
    }
}

void StringPair::encode(ChecksumSink& stream) const {
    stream.writeString(first);
    stream.writeString(second);
}

void StringPair::decode(ByteStream& stream) {
    first = stream.readString(kMaxText);
    second = stream.readString(kMaxText);
}

void NamedRowRefs::encode(ChecksumSink& stream) const {
    // A null reference keeps a missing name distinct from an empty one.
    stream.writeStringReference(nameAbsent ? nullptr : &name);
    stream.writeVarInt(value);
    stream.writeVarInt(rowA);
    stream.writeVarInt(rowB);
    stream.writeVarInt(index);
}

void NamedRowRefs::decode(ByteStream& stream) {
    if (std::unique_ptr<String> read = stream.readStringPointer(kMaxText)) {
        name = *read;
        nameAbsent = false;
    } else {
        // The old text stays in name, so readers have to look at nameAbsent first.
        nameAbsent = true;
    }
    value = stream.readVarInt();
    rowA = stream.readVarInt();
    rowB = stream.readVarInt();
    index = stream.readVarInt();
}

// Clears the numbers but leaves name and nameAbsent as they are. index goes back to -1, while the
// other fields use 0.
void NamedRowRefs::reset() {
    value = 0;
    rowA = 0;
    rowB = 0;
    index = -1;
}

// Stores the row's global id instead of a pointer, with 0 standing for no row.
void NamedRowRefs::setRow(const GameData* row) { rowB = row != nullptr ? row->getGlobalId() : 0; }

void KindAmount::encode(ChecksumSink& stream) const {
    stream.writeVarInt(kind);
    stream.writeVarInt(amount);
}

void KindAmount::decode(ByteStream& stream) {
    kind = stream.readVarInt();
    amount = stream.readVarInt();
}

void KindValue::encode(ChecksumSink& stream) const {
    stream.writeVarInt(kind);
    stream.writeVarInt(value);
}

void KindValue::decode(ByteStream& stream) {
    kind = stream.readVarInt();
    value = stream.readVarInt();
}

void IntQuad::encode(ChecksumSink& stream) const {
    stream.writeVarInt(a);
    stream.writeVarInt(b);
    stream.writeVarInt(c);
    stream.writeVarInt(d);
}

void IntQuad::decode(ByteStream& stream) {
    a = stream.readVarInt();
    b = stream.readVarInt();
    c = stream.readVarInt();
    d = stream.readVarInt();
}

// No count is written, so both sides must agree on the length of values.
void SixIntRecord::encode(ChecksumSink& stream) const {
    for (int32_t value : values) {
        stream.writeVarInt(value);
    }
}

void SixIntRecord::decode(ByteStream& stream) {
    for (int32_t& value : values) {
        value = stream.readVarInt();
    }
}

std::unique_ptr<SixIntRecord> SixIntRecord::clone() const {
    auto copy = std::make_unique<SixIntRecord>();
    copy->values = values;
    return copy;
}

void encodeRewardEntry(ChecksumSink& stream, const RewardEntry& entry) {
    stream.writeVarInt(entry.type);
    stream.writeVarInt(entry.value);
    stream.writeDataReference(entry.row);
    stream.writeVarInt(entry.extra);
}

void decodeRewardEntry(ByteStream& stream, RewardEntry& entry) {
    entry.type = stream.readVarInt();
    entry.value = stream.readVarInt();
    // The row belongs to the data tables; the entry only names it.
    entry.row = const_cast<GameData*>(stream.readDataReference());
    entry.extra = stream.readVarInt();
}

// Rows are compared by address: entries match when they point to the same row object.
bool rewardEntriesEqual(const RewardEntry& a, const RewardEntry& b) {
    return a.type == b.type && a.value == b.value && a.row == b.row && a.extra == b.extra;
}

// The copy is a new entry but shares the row pointer, as the row belongs to the data tables.
std::unique_ptr<RewardEntry> copyRewardEntry(const RewardEntry& entry) {
    return std::make_unique<RewardEntry>(entry.type, entry.value, entry.row, entry.extra);
}

void encodeRewardList(ChecksumSink& stream, const RewardEntryList& list) {
    stream.writeVarInt(list.count());
    for (int i = 0; i < list.count(); ++i) {
        // The list must hold no null entries here, since an entry is written without a presence
        // flag.
        encodeRewardEntry(stream, *list.at(i));
    }
}

// Appends to the list without clearing it first, so a reused list keeps its old entries. If the
// stream fails inside an entry, that entry is still added and the loop then stops.
void decodeRewardList(ByteStream& stream, RewardEntryList& list) {
    const int32_t count = home_wire::readListCount(stream);
    for (int32_t i = 0; i < count && ok(stream); ++i) {
        auto entry = std::make_unique<RewardEntry>();
        decodeRewardEntry(stream, *entry);
        // release gives up the unique_ptr's hold as the entry passes to the list.
        list.add(entry.release());
    }
}

void encodeOptionalRewardList(ChecksumSink& stream, const std::unique_ptr<RewardEntryList>& list) {
    stream.writeBoolean(list != nullptr);
    if (list != nullptr) {
        encodeRewardList(stream, *list);
    }
}

std::unique_ptr<RewardEntryList> decodeOptionalRewardList(ByteStream& stream) {
    // The flag is read before the stream is tested, so a failed read also gives null instead of a
    // half-filled list.
    if (!stream.readBoolean() || !ok(stream)) {
        return nullptr;
    }
    auto list = std::make_unique<RewardEntryList>();
    decodeRewardList(stream, *list);
    return list;
}

void encodeOptionalReward(ChecksumSink& stream, const std::unique_ptr<RewardEntry>& entry) {
    stream.writeBoolean(entry != nullptr);
    if (entry != nullptr) {
        encodeRewardEntry(stream, *entry);
    }
}

std::unique_ptr<RewardEntry> decodeOptionalReward(ByteStream& stream) {
    if (!stream.readBoolean() || !ok(stream)) {
        return nullptr;
    }
    auto entry = std::make_unique<RewardEntry>();
    decodeRewardEntry(stream, *entry);
    return entry;
}

void RewardSlot::encode(ChecksumSink& stream) const {
    stream.writeBoolean(kindAmount != nullptr);
    if (kindAmount != nullptr) {
        kindAmount->encode(stream);
    }
    encodeOptionalReward(stream, reward);
}

void RewardSlot::decode(ByteStream& stream) {
    // Dropped first so that a reused slot doesn't keep its old amount when the flag is false. The
    // reward needs no such step because it is assigned in either case.
    kindAmount.reset();
    if (stream.readBoolean() && ok(stream)) {
        kindAmount = std::make_unique<KindAmount>();
        kindAmount->decode(stream);
    }
    reward = decodeOptionalReward(stream);
}

// Copies both parts deeply, apart from the shared data row, and a missing part stays missing.
std::unique_ptr<RewardSlot> RewardSlot::copy() const {
    auto slot = std::make_unique<RewardSlot>();
    if (kindAmount != nullptr) {
        slot->kindAmount = std::make_unique<KindAmount>(*kindAmount);
    }
    if (reward != nullptr) {
        slot->reward = copyRewardEntry(*reward);
    }
    return slot;
}

// A slot that lacks either part equals nothing, not even another empty slot.
bool RewardSlot::equals(const RewardSlot& other) const {
    if (kindAmount == nullptr || reward == nullptr || other.kindAmount == nullptr || other.reward == nullptr) {
        return false;
    }
    return kindAmount->equals(*other.kindAmount) && rewardEntriesEqual(*reward, *other.reward);
}

void BitSet::resize(int bits) {
    // Rounds up to whole 32-bit words with a minimum of one: 32 bits need 1 word, 33 need 2 and
    // 128 need 4. assign overwrites the old words, so earlier bits are lost and the count restarts
    // at 0.
    words_.assign(static_cast<size_t>(bits > 0 ? (bits - 1) / 32 + 1 : 1), 0u);
    count_ = 0;
}

bool BitSet::test(int bit) const {
    if (bit < 0 || bit / 32 >= wordCount()) {
        return false;
    }
    // Bit 37 is found in word 1 at position 5, as 37 >> 5 is 1 and 37 & 31 is 5. Indexes outside
    // the words were answered with false above.
    return (words_[static_cast<size_t>(bit >> 5)] >> (bit & 31) & 1u) != 0;
}

// Returns true when the bit changes, and false when it already had that value or lies out of
// range. The set doesn't grow for a larger index.
bool BitSet::set(int bit, bool on) {
    if (bit < 0 || bit / 32 >= wordCount()) {
        return false;
    }
    uint32_t& word = words_[static_cast<size_t>(bit >> 5)];
    const uint32_t mask = 1u << (bit & 31);
    // Leaving here on an unchanged bit keeps count_ right, as the step below adds or subtracts 1
    // without looking again.
    if (((word & mask) != 0) == on) {
        return false;
    }
    word = on ? (word | mask) : (word & ~mask);
    count_ += on ? 1 : -1;
    return true;
}

void BitSet::clearFirst128() {
    for (size_t i = 0; i < words_.size() && i < 4; ++i) {
        words_[i] = 0;
    }
    // Words past the fourth keep their bits, so the count is taken anew instead of being set to 0.
    recount();
}

void BitSet::recount() {
    count_ = 0;
    for (uint32_t word : words_) {
        count_ += __builtin_popcount(word);
    }
}

// Writes exactly four words and no length. Bits from 128 upward are not sent.
void BitSet::encode(ChecksumSink& stream) const {
    for (int i = 0; i < 4; ++i) {
        stream.writeInt(static_cast<int32_t>(word(i)));
    }
}

void BitSet::decode(ByteStream& stream) {
    // kBits has to come out at four words, a value from 97 to 128, to match what encode writes.
    resize(kBits);
    for (uint32_t& word : words_) {
        word = static_cast<uint32_t>(stream.readInt());
    }
    // The words were filled directly and not through set, so count_ is still 0 from resize.
    recount();
}

void BitSet::readJson(const JsonObject& object, const char* key) {
    const JsonArray* words = object.getArray(JsonKey(key));
    // A missing array clears the bits but keeps the number of words, whereas a present one sets
    // the size to its own length. After an empty array there are no words, so test and set return
    // false for any index.
    if (words == nullptr) {
        std::fill(words_.begin(), words_.end(), 0u);
        count_ = 0;
        debugLog(String::format("BitSet: no word array under '%s'", key));
        return;
    }
    Array<int> values;
    object.getIntArray(JsonKey(key), &values);
    words_.assign(static_cast<size_t>(values.count()), 0u);
    for (int i = 0; i < values.count(); ++i) {
        words_[static_cast<size_t>(i)] = static_cast<uint32_t>(values[i]);
    }
    recount();
}

void ProfileSummary::encode(ChecksumSink& stream) const {
    encodeHead(stream);
    if (ids == nullptr) {
        // -1 stands for no id list and 0 for an empty one; decode keeps the two apart by testing
        // for count >= 0.
        stream.writeVarInt(-1);
    } else {
        stream.writeVarInt(static_cast<int32_t>(ids->size()));
        for (const LongId& each : *ids) {
            home_wire::writeCompactLongId(stream, each);
        }
    }
}

void ProfileSummary::encodeHead(ChecksumSink& stream) const {
    home_wire::writeCompactLongId(stream, id);
    stream.writeStringReference(name.get());
    stream.writeVarInt(value);
    stream.writeDataReference(row);
    if (longText != nullptr && longText->hasBlock()) {
        stream.writeBytes(longText->getData(), longText->getLength());
    } else {
        // A length of -1 marks a missing text block.
        stream.writeBytes(nullptr, -1);
    }
    home_wire::writeCompactLongId(stream, secondId);
    stream.writeStringReference(secondText.get());
    stream.writeVarInt(value2);
}

void ProfileSummary::decode(ByteStream& stream) {
    decodeHead(stream);
    const int32_t count = home_wire::readCount(stream, 1);
    ids.reset();
    if (count >= 0) {
        ids = std::make_unique<std::vector<LongId>>();
        ids->reserve(static_cast<size_t>(count));
        for (int32_t i = 0; i < count && ok(stream); ++i) {
            ids->push_back(home_wire::readCompactLongId(stream));
        }
    }
}

void ProfileSummary::decodeHead(ByteStream& stream) {
    // The unpacked text belongs to the previous longText, so it is dropped before the new block is
    // read.
    inflated_.reset();
    id = home_wire::readCompactLongId(stream);
    name = stream.readStringPointer(kMaxText);
    value = stream.readVarInt();
    row = stream.readDataReference();
    // The length comes first in the stream and is needed twice, to read the block and to hand it
    // over to longText.
    const int32_t length = stream.readBytesLength();
    std::unique_ptr<char[]> block = stream.readBytes(length, kMaxText);
    longText.reset();
    if (block != nullptr) {
        longText = std::make_unique<CompressedString>();
        longText->adoptBlock(std::move(block), length);
    }
    secondId = home_wire::readCompactLongId(stream);
    secondText = stream.readStringPointer(kMaxText);
    value2 = stream.readVarInt();
}

// Unpacks longText on the first call and keeps the result, so later calls cost nothing more. The
// reference holds until the next decodeHead, which discards the kept text. Replacing longText
// directly would not refresh it.
const String& ProfileSummary::getText() {
    if (inflated_ == nullptr) {
        inflated_ = std::make_unique<String>();
        if (longText != nullptr) {
            longText->toString(*inflated_);
        }
    }
    return *inflated_;
}

} // namespace ql
