#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/CompressedString.h"
#include "core/LongId.h"
#include "core/String.h"
#include "data/RewardEntry.h"

// The small records that the home data and many message bodies nest: a text reference, a pair of texts,
// a name with row references, a kind/amount pair, a reward slot, a record of four ints, reward entries
// and their lists, a 128-bit claimed set, a short profile.
//
// Each record reads exactly what its encode writes. Readers take outside bytes: a stream that runs out
// or holds malformed data sets its sticky failure (the message's decoder drops the whole message), and
// every count is bounded by the bytes that remain (home/HomeWire.h). Main thread only.

namespace ql {

class ByteStream;
class ChecksumSink;
class GameData;
class JsonObject;

// A text with a kind telling how it is shown: 0 the text itself, 1 the localized text of the key it holds,
// 2 the caller's fallback.
class LocalizedText {
public:
    LocalizedText() = default;
    LocalizedText(int32_t kind, const String& text) : kind(kind), text(text) {}

    int32_t kind = -1;
    String text;

    // Kind as a 32-bit int, then the text.
    void encode(ChecksumSink& stream) const;
    void decode(ByteStream& stream);
    // The text to show; another kind than 0, 1 and 2 is reported and gives the fallback.
    const String& resolve(const String& fallback) const;
    bool operator==(const LocalizedText& other) const { return kind == other.kind && text == other.text; }
};

class StringPair {
public:
    String first;
    String second;

    void encode(ChecksumSink& stream) const;
    void decode(ByteStream& stream);
};

// A name with a value, two row ids (whole GlobalIds, not references) and an index.
class NamedRowRefs {
public:
    String name;
    int32_t value = 0;
    int32_t rowA = 0;
    int32_t rowB = 0;
    int32_t index = -1;
    // The name came as none (a null text on the wire) and goes out as none again; a read name clears it.
    bool nameAbsent = false;

    void encode(ChecksumSink& stream) const;
    // A null name on the wire keeps the name held and marks it absent.
    void decode(ByteStream& stream);
    void reset();
    // Stores the row that decorates the name as row B (its GlobalId; 0 for no row).
    void setRow(const GameData* row);
};

class KindAmount {
public:
    KindAmount() = default;
    KindAmount(int32_t kind, int32_t amount) : kind(kind), amount(amount) {}
    virtual ~KindAmount() = default;

    int32_t kind = 0;
    int32_t amount = 0;

    void encode(ChecksumSink& stream) const;
    void decode(ByteStream& stream);
    bool equals(const KindAmount& other) const { return kind == other.kind && amount == other.amount; }
};

// Its own pair class on the wire of the home model's items (the same shape as KindAmount).
class KindValue {
public:
    virtual ~KindValue() = default;
    int32_t kind = 0;
    int32_t value = 0;

    void encode(ChecksumSink& stream) const;
    void decode(ByteStream& stream);
};

class IntQuad {
public:
    int32_t a = 0;
    int32_t b = 0;
    int32_t c = 0;
    int32_t d = 0;

    void encode(ChecksumSink& stream) const;
    void decode(ByteStream& stream);
};

class SixIntRecord {
public:
    virtual ~SixIntRecord() = default;
    std::array<int32_t, 6> values{};

    void encode(ChecksumSink& stream) const;
    void decode(ByteStream& stream);
    std::unique_ptr<SixIntRecord> clone() const;
};

// ---- reward entries on the wire ----

// type, amount (the entry's value) and index (its extra) as varints, the row as a data reference.
void encodeRewardEntry(ChecksumSink& stream, const RewardEntry& entry);
void decodeRewardEntry(ByteStream& stream, RewardEntry& entry);
bool rewardEntriesEqual(const RewardEntry& a, const RewardEntry& b);
std::unique_ptr<RewardEntry> copyRewardEntry(const RewardEntry& entry);

// A count, then each entry.
void encodeRewardList(ChecksumSink& stream, const RewardEntryList& list);
// Appends the entries read to list.
void decodeRewardList(ByteStream& stream, RewardEntryList& list);
// An optional list: a boolean, then the list when present.
void encodeOptionalRewardList(ChecksumSink& stream, const std::unique_ptr<RewardEntryList>& list);
std::unique_ptr<RewardEntryList> decodeOptionalRewardList(ByteStream& stream);
// An optional single entry.
void encodeOptionalReward(ChecksumSink& stream, const std::unique_ptr<RewardEntry>& entry);
std::unique_ptr<RewardEntry> decodeOptionalReward(ByteStream& stream);

// A kind/amount pair and a reward, each optional.
class RewardSlot {
public:
    virtual ~RewardSlot() = default;

    std::unique_ptr<KindAmount> kindAmount;
    std::unique_ptr<RewardEntry> reward;

    void encode(ChecksumSink& stream) const;
    void decode(ByteStream& stream);
    void setKindAmount(std::unique_ptr<KindAmount> value) { kindAmount = std::move(value); }
    void setReward(std::unique_ptr<RewardEntry> value) { reward = std::move(value); }
    RewardEntry* getReward() const { return reward.get(); }
    std::unique_ptr<RewardSlot> copy() const;
    // Both slots hold both parts and the parts are equal; a slot missing a part equals nothing.
    bool equals(const RewardSlot& other) const;
};

// A set of flags as 32-bit words (bit n in word n / 32 at position n mod 32) and the number of set bits;
// 128 bits unless sized otherwise. Bits outside the words read as clear and are never set.
class BitSet {
public:
    static constexpr int kBits = 128;

    // (bits - 1) / 32 + 1 zeroed words (at least one); 128 bits by default.
    BitSet() { resize(kBits); }
    explicit BitSet(int bits) { resize(bits); }
    // New zeroed words for that many bits; no bit set.
    void resize(int bits);

    bool test(int bit) const;
    // Sets the bit; whether it was clear.
    bool set(int bit) { return set(bit, true); }
    // Sets or clears the bit; whether it changed.
    bool set(int bit, bool on);
    bool setTo(int bit, bool on) { return set(bit, on); }
    // Every set bit among 0..127 cleared (bits above stay).
    void clearFirst128();
    int count() const { return count_; }
    int wordCount() const { return static_cast<int>(words_.size()); }
    uint32_t word(int i) const { return i >= 0 && i < wordCount() ? words_[static_cast<size_t>(i)] : 0; }
    // count = the set bits over every word.
    void recount();

    // Four words, word 0 first, each as a 32-bit int (the 128-bit form of the wire; a smaller set writes
    // zeros for the words it lacks, a larger one only its first four).
    void encode(ChecksumSink& stream) const;
    // Four words as a 128-bit set.
    void decode(ByteStream& stream);
    // From the int array under key: its elements become the words (as many as it has); without the array
    // every word is zeroed (a debug line says so). The count is recomputed.
    void readJson(const JsonObject& object, const char* key);
    bool operator==(const BitSet& other) const { return words_ == other.words_; }

private:
    std::vector<uint32_t> words_;
    int count_ = 0;
};

// A player's short profile as the home model's items carry it.
class ProfileSummary {
public:
    LongId id;
    std::unique_ptr<String> name;
    int32_t value = -1;
    const GameData* row = nullptr;
    std::unique_ptr<CompressedString> longText; // null when absent
    LongId secondId;
    std::unique_ptr<String> secondText;
    int32_t value2 = 0;
    std::unique_ptr<std::vector<LongId>> ids; // null when absent

    void encode(ChecksumSink& stream) const;
    void decode(ByteStream& stream);
    // The first eight fields (shared with ProfileDetails), without the id list.
    void encodeHead(ChecksumSink& stream) const;
    void decodeHead(ByteStream& stream);
    // The long text inflated; kept once asked for. Empty without one.
    const String& getText();

private:
    std::unique_ptr<String> inflated_;
};

// (home/RecordHelpers.cpp) A row-reference record for a name: value 0, rowA the first row of table 28,
// rowB the table-43 row named "link_archer" (0 when either is missing), index -1.
std::unique_ptr<NamedRowRefs> newNamedRowRefs(const String& name);

// Among entries that each carry an optional RewardSlot `slot`: the first one whose slot equals the
// probe's (RewardSlot::equals); null for a missing list, a null probe or a probe without a slot.
template <typename Entry>
const Entry* findEntryWithSlot(const std::vector<const Entry*>& list, const Entry* probe) {
    if (probe == nullptr || probe->slot == nullptr) {
        return nullptr;
    }
    for (const Entry* entry : list) {
        if (entry != nullptr && entry->slot != nullptr && entry->slot->equals(*probe->slot)) {
            return entry;
        }
    }
    return nullptr;
}
template <typename Entry>
const Entry* findEntryWithSlot(const std::vector<std::unique_ptr<Entry>>* list, const Entry* probe) {
    if (list == nullptr || probe == nullptr || probe->slot == nullptr) {
        return nullptr;
    }
    for (const std::unique_ptr<Entry>& entry : *list) {
        if (entry != nullptr && entry->slot != nullptr && entry->slot->equals(*probe->slot)) {
            return entry.get();
        }
    }
    return nullptr;
}

} // namespace ql
