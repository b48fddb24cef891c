/*
 * Reads and writes the home settings and their nested records, and answers lookups on them. Each
 * encode has a decode that takes the same fields in the same order; the stream carries no field
 * names, so both sides of a pair must change together. HomeSettings is the outer record and calls
 * the encoders of its bundles, slots, counters and value lists in turn. Because decoding appends
 * to most lists, resetForDecode has to run before an object is decoded again. Reward bundles also
 * sort and count their entries, and the reward_slots functions match those entries against the
 * slot codes of a table-69 row.
 */
#include "home/HomeSettings.h"

#include <algorithm>

#include "data/DataTables.h"
#include "data/rows/Table69Data.h"
#include "data/rows/Table70Data.h"

#include "core/ByteStream.h"
#include "core/ChecksumSink.h"
#include "core/Log.h"
#include "home/HomeWire.h"
#include "home/RewardLists.h"

namespace ql {

using home_wire::kMaxText;
using home_wire::ok;

void SettingsRange::encode(ChecksumSink& stream) const {
    stream.writeVarInt(first);
    stream.writeVarInt(second);
    home_wire::writeIntList(stream, values);
}

void SettingsRange::decode(ByteStream& stream) {
    first = stream.readVarInt();
    second = stream.readVarInt();
    // The list reader appends, so old values have to go first or a second decode would keep them.
    values.clear();
    home_wire::readIntList(stream, values);
}

void ConfigValue::encode(ChecksumSink& stream) const {
    // Both fields use the fixed-width integer form, unlike the variable-length form of most
    // records here; the reader has to use the same form.
    stream.writeInt(id);
    stream.writeInt(value);
}

void ConfigValue::decode(ByteStream& stream) {
    id = stream.readInt();
    value = stream.readInt();
}

void SettingsRowValue::encode(ChecksumSink& stream) const {
    stream.writeVarInt(value);
    stream.writeDataReference(row);
    stream.writeVarInt(amount);
}

void SettingsRowValue::decode(ByteStream& stream) {
    value = stream.readVarInt();
    row = stream.readDataReference();
    amount = stream.readVarInt();
}

void ProgressItem::encode(ChecksumSink& stream) const {
    stream.writeVarInt(number);
    stream.writeVarInt(value);
    stream.writeBoolean(done);
    stream.writeVarInt(level);
    stream.writeBoolean(secondFlag);
    // The two claim sets are optional, so a missing set stays distinct from one that is present
    // but has no bits set.
    home_wire::writeOptional(stream, firstClaimed);
    home_wire::writeOptional(stream, secondClaimed);
}

void ProgressItem::decode(ByteStream& stream) {
    number = stream.readVarInt();
    value = stream.readVarInt();
    done = stream.readBoolean();
    level = stream.readVarInt();
    secondFlag = stream.readBoolean();
    firstClaimed = home_wire::readOptional<BitSet>(stream);
    secondClaimed = home_wire::readOptional<BitSet>(stream);
}

void SettingsPair::encode(ChecksumSink& stream) const {
    stream.writeVarInt(first);
    stream.writeVarInt(second);
}

void SettingsPair::decode(ByteStream& stream) {
    first = stream.readVarInt();
    second = stream.readVarInt();
}

// ---- RewardBundle ----

RewardBundle::RewardBundle() : title(std::make_unique<LocalizedText>(2, String())) {}

// The write order does not follow the field names: f4 comes after both rows, and f5 and f6 come
// before them. It is the wire order, so sorting these lines would break decode.
void RewardBundle::encode(ChecksumSink& stream) const {
    encodeRewardList(stream, rewards);
    stream.writeVarInt(kind);
    stream.writeVarInt(count);
    stream.writeVarInt(c);
    stream.writeVarInt(d);
    stream.writeVarInt(e);
    stream.writeBoolean(flag);
    stream.writeVarInt(id);
    stream.writeVarInt(h);
    stream.writeBoolean(f2);
    stream.writeVarInt(i);
    if (title != nullptr) {
        title->encode(stream);
    } else {
        // The reader always expects a title, so a null one is written as the same default that the
        // constructor builds. After a round trip a null title is therefore a non-null default
        // title.
        LocalizedText(2, String()).encode(stream);
    }
    stream.writeBoolean(f3);
    stream.writeStringReference(textA.get());
    stream.writeVarInt(sourceRowIndex.get());
    stream.writeBoolean(consumed);
    stream.writeVarInt(k);
    stream.writeVarInt(l);
    stream.writeStringReference(textB.get());
    stream.writeBoolean(f5);
    stream.writeBoolean(f6);
    stream.writeDataReference(rowA);
    stream.writeDataReference(rowB);
    stream.writeBoolean(f4);
    stream.writeBoolean(f7);
    stream.writeVarInt(m);
}

void RewardBundle::decode(ByteStream& stream) {
    decodeRewardList(stream, rewards);
    kind = stream.readVarInt();
    count = stream.readVarInt();
    c = stream.readVarInt();
    d = stream.readVarInt();
    e = stream.readVarInt();
    flag = stream.readBoolean();
    id = stream.readVarInt();
    h = stream.readVarInt();
    f2 = stream.readBoolean();
    i = stream.readVarInt();
    // A new object replaces the old title, so a pointer to the earlier title does not survive a
    // decode.
    title = std::make_unique<LocalizedText>();
    title->decode(stream);
    f3 = stream.readBoolean();
    textA = stream.readStringPointer(kMaxText);
    sourceRowIndex.set(stream.readVarInt());
    consumed = stream.readBoolean();
    k = stream.readVarInt();
    l = stream.readVarInt();
    textB = stream.readStringPointer(kMaxText);
    f5 = stream.readBoolean();
    f6 = stream.readBoolean();
    // Both rows are read with the table they must belong to; the typed getters further down still
    // compare the table id before they cast.
    rowA = stream.readDataReferenceOfTable(69);
    rowB = stream.readDataReferenceOfTable(70);
    f4 = stream.readBoolean();
    f7 = stream.readBoolean();
    m = stream.readVarInt();
}

void RewardBundle::clear() {
    rewards.clear();
    count = kind = c = d = e = h = i = k = l = m = 0;
    // The id and the source row index use -1 for none, because 0 is a valid row index:
    // getSourceRow would return the first row of table 2 for it.
    id = -1;
    sourceRowIndex.set(-1);
    flag = f2 = f3 = f4 = f5 = f6 = f7 = consumed = false;
    title = std::make_unique<LocalizedText>(2, String());
    textA.reset();
    textB.reset();
    rowA = nullptr;
    rowB = nullptr;
}

bool RewardBundle::grantsRow(const GameData* row) const {
    return rewardListGrantsRow(&rewards, row);
}

const GameData* RewardBundle::getSourceRow() const {
    // The index is read once into a local, so the check and the lookup use the same value.
    const int32_t index = sourceRowIndex.get();
    return index >= 0 ? DataTables::getRow(2, index) : nullptr;
}

bool RewardBundle::containsType(int32_t type) const {
    return countOfType(type) > 0;
}

int32_t RewardBundle::sumAmountOfType(int32_t type) const {
    int32_t sum = 0;
    for (int n = 0; n < rewards.count(); ++n) {
        if (rewards.at(n)->type == type) {
            // Saturating addition keeps a large total at the limit: two entries of 2,000,000,000
            // give 2,147,483,647 and not a negative number.
            sum = home_wire::addSaturating(sum, rewards.at(n)->value);
        }
    }
    return sum;
}

// Counts entries and ignores their amounts. An entry with amount 0 still counts, so containsType
// can be true while sumAmountOfType gives 0.
int32_t RewardBundle::countOfType(int32_t type) const {
    int32_t found = 0;
    for (int n = 0; n < rewards.count(); ++n) {
        found += rewards.at(n)->type == type ? 1 : 0;
    }
    return found;
}

const Table69Data* RewardBundle::slotDefinition() const {
    // The member is a general row pointer, so the table id has to prove the type before the static
    // cast; a null or foreign row gives null.
    return rowA != nullptr && rowA->getTableId() == 69 ? static_cast<const Table69Data*>(rowA) : nullptr;
}

const Table70Data* RewardBundle::optionRow() const {
    return rowB != nullptr && rowB->getTableId() == 70 ? static_cast<const Table70Data*>(rowB) : nullptr;
}

bool RewardBundle::optionFlag() const {
    const Table70Data* row = optionRow();
    // A bundle without a usable option row counts as having the flag off.
    return row != nullptr && row->isFlag1();
}

bool RewardBundle::isSingleType4() const {
    // The count is tested first, so entry 0 is read only when it exists. A bundle with two type-4
    // entries does not qualify.
    return rewards.count() == 1 && rewards.at(0) != nullptr && rewards.at(0)->type == 4;
}

const GameData* RewardBundle::getSingleType4Row() const {
    return isSingleType4() ? rewardItemRow(*rewards.at(0)) : nullptr;
}

// Orders featured types before the others and sorts by ascending type inside each group. Two
// entries of the same type compare as false both ways, which the sort needs for a valid ordering.
bool RewardBundle::compareEntries(const RewardEntry* a, const RewardEntry* b) {
    const bool featuredA = isFeaturedType(a->type);
    const bool featuredB = isFeaturedType(b->type);
    if (featuredA != featuredB) {
        return featuredA;
    }
    return a->type < b->type;
}

// The returned pointers are borrowed from the bundle's reward list, so they must not be kept after
// that list is cleared or decoded again. Null entries are left out, so the result can be shorter
// than the list and its positions need not match the list's.
std::vector<const RewardEntry*> RewardBundle::collectEntries() const {
    std::vector<const RewardEntry*> list;
    list.reserve(static_cast<size_t>(std::max(0, rewards.count())));
    for (int n = 0; n < rewards.count(); ++n) {
        if (const RewardEntry* entry = rewards.at(n); entry != nullptr) {
            list.push_back(entry);
        }
    }
    // Plain lists and main offers keep their stored order. For the rest the stable sort keeps
    // entries of equal type in stored order, so the result is the same on each call.
    if (!isPlainList() && !isMainOffer() && list.size() >= 2) {
        std::stable_sort(list.begin(), list.end(), compareEntries);
    }
    return list;
}

namespace reward_slots {

namespace {

const String& slotsEmptyText() {
    // The string is static because the callers return it by reference; a local one would be gone
    // by then.
    static const String empty;
    return empty;
}

bool slotsInRange(const Table69Data* row, int32_t slot) {
    // The number of codes defines the number of slots, and the same bound guards the reads of the
    // two text columns.
    return row != nullptr && slot >= 0 && slot < row->codes.count();
}

// Codes 3 and 5 take the same reward type, as do 4 and 6. Code 1 is not listed because
// findSlotEntry handles it itself; code 0, which slotTypeCode gives for an invalid slot, takes
// nothing.
bool slotsCodeTakes(int32_t code, int32_t type) {
    switch (code) {
    case 2:
        return type == 4;
    case 3:
    case 5:
        return type == 19;
    case 4:
    case 6:
        return type == 25;
    default:
        return false;
    }
}

} // namespace

int32_t slotCount(const Table69Data* row) { return row != nullptr ? row->codes.count() : 0; }

int32_t slotTypeCode(const Table69Data* row, int32_t slot) { return slotsInRange(row, slot) ? row->codes[slot] : 0; }

const String& slotClipName(const Table69Data* row, int32_t slot) {
    return slotsInRange(row, slot) ? row->getTexts4At(slot) : slotsEmptyText();
}

const String& slotLayoutName(const Table69Data* row, int32_t slot) {
    return slotsInRange(row, slot) ? row->getTexts5At(slot) : slotsEmptyText();
}

// Returns the position of the first fitting entry in the given order, or -1. Null entries are
// skipped but still count as positions, so the result is a valid index into the vector passed in.
int findSlotEntry(const std::vector<const RewardEntry*>& entries, int32_t code) {
    const auto firstOf = [&entries](auto&& takes) {
        for (size_t n = 0; n < entries.size(); ++n) {
            if (entries[n] != nullptr && takes(entries[n]->type)) {
                return static_cast<int>(n);
            }
        }
        return -1;
    };
    if (code == 1) {
        // A character: an entry of type 3, else one of type 30.
        const int found = firstOf([](int32_t type) { return type == 3; });
        // The search for type 30 starts only after the whole list had no type 3. With types 30, 4
        // and 3 in that order the result is position 2, not 0.
        return found >= 0 ? found : firstOf([](int32_t type) { return type == 30; });
    }
    return firstOf([code](int32_t type) { return slotsCodeTakes(code, type); });
}

// Checks that the slots and the bundle's entries pair off one to one. The counts must agree first,
// so after each slot has taken an entry nothing is left over. A row without slots matches a bundle
// without entries.
bool matchesBundle(const Table69Data* row, const RewardBundle& bundle) {
    std::vector<const RewardEntry*> left = bundle.collectEntries();
    if (row == nullptr || static_cast<int32_t>(left.size()) != slotCount(row)) {
        return false;
    }
    for (int32_t slot = 0; slot < slotCount(row); ++slot) {
        // Taking the first fitting entry is enough, with no need to try other pairings: two codes
        // accept either the same types or entirely different ones, so a slot cannot use up an
        // entry that only a different code could take.
        const int found = findSlotEntry(left, slotTypeCode(row, slot));
        if (found < 0) {
            return false;
        }
        // A used entry is removed so that it cannot fill two slots: two slots of code 2 need two
        // type-4 entries. The positions shift here, which is why each slot searches again.
        left.erase(left.begin() + found);
    }
    return true;
}

} // namespace reward_slots

// ---- slots ----

void SettingsSlot::reset() {
    a = b = c = d = e = 0;
    row = nullptr;
    // This field's empty value is -1, while the other numbers start at 0.
    f = -1;
    g = 0;
}

void SettingsSlot::encode(ChecksumSink& stream) const {
    stream.writeVarInt(a);
    stream.writeVarInt(b);
    stream.writeVarInt(c);
    stream.writeVarInt(d);
    stream.writeVarInt(e);
    stream.writeDataReference(row);
    stream.writeVarInt(f);
    stream.writeVarInt(g);
}

void SettingsSlot::decode(ByteStream& stream) {
    // The qualified call resets only the base fields. The derived decoders call this function
    // first and then read their own fields from the stream.
    SettingsSlot::reset();
    a = stream.readVarInt();
    b = stream.readVarInt();
    c = stream.readVarInt();
    d = stream.readVarInt();
    e = stream.readVarInt();
    row = stream.readDataReference();
    f = stream.readVarInt();
    g = stream.readVarInt();
}

SettingsRewardSlot::SettingsRewardSlot(int32_t a_, int32_t b_, int32_t c_, int32_t d_, int32_t e_,
                                       std::unique_ptr<RewardEntry> reward_, std::unique_ptr<RewardEntry> bonus_,
                                       bool t1_, bool t2_)
    : reward(std::move(reward_)), bonus(std::move(bonus_)), t1(t1_), t2(t2_) {
    // These five members belong to the base class, so they cannot stand in the initializer list
    // above and are assigned here.
    a = a_;
    b = b_;
    c = c_;
    d = d_;
    e = e_;
}

std::unique_ptr<SettingsRewardSlot> makeDatedRewardSlot(std::unique_ptr<SettingsRewardSlot> slot, int32_t day,
                                                        int32_t value) {
    // The function takes ownership of the slot, changes it in place and hands the same object
    // back; null passes straight through.
    if (slot == nullptr) {
        return nullptr;
    }
    // The result lies half a day before day times 86400: day 1 gives 43200 and day 20000 gives
    // 1727956800. The arithmetic is unsigned because a signed product would overflow, which is
    // undefined, from day 24856 on.
    slot->s = static_cast<int32_t>(static_cast<uint32_t>(day) * 86400u - 43200u);
    slot->w = day;
    slot->u = value;
    return slot;
}

void SettingsRewardSlot::reset() {
    SettingsSlot::reset();
    reward.reset();
    bonus.reset();
    p = q = r = s = w = 0;
    t1 = t2 = t3 = false;
    // This field uses -1 for empty, so it cannot be cleared together with the zeros above.
    u = -1;
}

void SettingsRewardSlot::encode(ChecksumSink& stream) const {
    SettingsSlot::encode(stream);
    if (reward != nullptr) {
        encodeRewardEntry(stream, *reward);
    } else {
        // The main reward has no presence flag on the wire, so a null one is written as a default
        // entry to keep the later fields in place. The bonus after it is optional and can stay
        // absent.
        encodeRewardEntry(stream, RewardEntry());
    }
    encodeOptionalReward(stream, bonus);
    stream.writeVarInt(p);
    stream.writeVarInt(q);
    stream.writeVarInt(r);
    stream.writeVarInt(s);
    stream.writeBoolean(t1);
    stream.writeBoolean(t2);
    stream.writeBoolean(t3);
    stream.writeVarInt(w);
    stream.writeVarInt(u);
}

void SettingsRewardSlot::decode(ByteStream& stream) {
    SettingsSlot::decode(stream);
    // A decoded slot always owns a reward object, even if the encoded one had none, in which case
    // it holds the default entry.
    reward = std::make_unique<RewardEntry>();
    decodeRewardEntry(stream, *reward);
    bonus = decodeOptionalReward(stream);
    p = stream.readVarInt();
    q = stream.readVarInt();
    r = stream.readVarInt();
    s = stream.readVarInt();
    t1 = stream.readBoolean();
    t2 = stream.readBoolean();
    t3 = stream.readBoolean();
    w = stream.readVarInt();
    u = stream.readVarInt();
}

void SettingsPlayerSlot::reset() {
    SettingsSlot::reset();
    value = 0;
    flag = false;
}

void SettingsPlayerSlot::encode(ChecksumSink& stream) const {
    // The base fields lead the record, matching the decoder, which runs the base decode before it
    // reads the player id.
    SettingsSlot::encode(stream);
    home_wire::writeCompactLongId(stream, player);
    stream.writeVarInt(value);
    stream.writeBoolean(flag);
}

void SettingsPlayerSlot::decode(ByteStream& stream) {
    SettingsSlot::decode(stream);
    player = home_wire::readCompactLongId(stream);
    value = stream.readVarInt();
    flag = stream.readBoolean();
}

void SettingsSlotBlock::encode(ChecksumSink& stream) const {
    home_wire::writeRecords(stream, rewardSlots);
    // The two numbers stand between the two record lists on the wire, so they cannot be grouped
    // before or after them.
    stream.writeVarInt(first);
    stream.writeVarInt(second);
    home_wire::writeRecords(stream, playerSlots);
}

void SettingsSlotBlock::decode(ByteStream& stream) {
    home_wire::readRecords(stream, rewardSlots);
    first = stream.readVarInt();
    second = stream.readVarInt();
    home_wire::readRecords(stream, playerSlots);
}

void RowPairList::encode(ChecksumSink& stream) const {
    stream.writeDataReference(row);
    // A null list is written as count 0, exactly like an empty one. The decoder always creates a
    // list, so the difference is lost in a round trip.
    if (pairs == nullptr) {
        stream.writeVarInt(0);
        return;
    }
    stream.writeVarInt(static_cast<int32_t>(pairs->size()));
    for (const IntPair& pair : *pairs) {
        stream.writeVarInt(pair.key);
        stream.writeVarInt(pair.value);
    }
}

void RowPairList::decode(ByteStream& stream) {
    row = stream.readDataReference();
    pairs = std::make_unique<std::vector<IntPair>>();
    const int32_t count = home_wire::readListCount(stream);
    pairs->reserve(static_cast<size_t>(count));
    // The stream state is checked before each pair, so a failed read ends the loop early instead
    // of running through the rest of the announced count.
    for (int32_t i = 0; i < count && ok(stream); ++i) {
        IntPair pair;
        pair.key = stream.readVarInt();
        pair.value = stream.readVarInt();
        pairs->push_back(pair);
    }
}

void CounterItem::encode(ChecksumSink& stream) const {
    // The slot is optional and comes first; its absence does not shift the value and the flag,
    // because the reader handles the missing case in the same place.
    home_wire::writeOptional(stream, slot);
    stream.writeVarInt(value);
    stream.writeBoolean(flag);
}

void CounterItem::decode(ByteStream& stream) {
    slot = home_wire::readOptional<RewardSlot>(stream);
    value = stream.readVarInt();
    flag = stream.readBoolean();
}

void CounterBlock::encode(ChecksumSink& stream) const {
    // No count is written before the counters, so both sides must hold the same number of them;
    // adding one changes the wire format.
    for (int32_t counter : counters) {
        stream.writeVarInt(counter);
    }
    home_wire::writeRecords(stream, items);
}

void CounterBlock::decode(ByteStream& stream) {
    // The loop takes references so that the values land in the member itself, and it reads exactly
    // as many as the member already holds.
    for (int32_t& counter : counters) {
        counter = stream.readVarInt();
    }
    home_wire::readRecords(stream, items);
}

// ---- HomeSettings ----

HomeSettings::HomeSettings(const std::array<int32_t, 7>& headValueAtoG, const GameData* headRowA,
                           const std::array<int32_t, 4>& midValueAtoD, bool midFlag,
                           const std::array<int32_t, 4>& midValueEtoH, bool secondFlag,
                           const std::array<int32_t, 3>& lateValueAtoC,
                           std::vector<std::unique_ptr<RewardBundle>> bundles,
                           const std::array<int32_t, 4>& lateValueFtoI, const std::vector<const GameData*>& rows,
                           std::unique_ptr<String> textA, const GameData* headRowB, std::unique_ptr<String> textB,
                           int32_t stamp, int32_t headValueH, const GameData* lastRow)
    : headRowA(headRowA), headRowB(headRowB), midFlag(midFlag), secondFlag(secondFlag), bundles(std::move(bundles)),
      rows(rows), textA(std::move(textA)), textB(std::move(textB)), stamp(stamp), lastRow(lastRow) {
    // The arguments arrive in groups that are joined into three arrays. The seven head values fill
    // positions 0 to 6 and the eighth goes to position 7; the two middle groups fill 0 to 3 and 4
    // to 7. The late values fill 0 to 2 and 5 to 8, so positions 3 and 4 keep their initial
    // values.
    std::copy(headValueAtoG.begin(), headValueAtoG.end(), headValues.begin());
    headValues[7] = headValueH;
    std::copy(midValueAtoD.begin(), midValueAtoD.end(), midValues.begin());
    std::copy(midValueEtoH.begin(), midValueEtoH.end(), midValues.begin() + 4);
    std::copy(lateValueAtoC.begin(), lateValueAtoC.end(), lateValues.begin());
    std::copy(lateValueFtoI.begin(), lateValueFtoI.end(), lateValues.begin() + 5);
}

void HomeSettings::encode(ChecksumSink& stream) const {
    // Only seven of the eight head values are written here; the last one follows near the end,
    // after the stamp.
    for (int n = 0; n < 7; ++n) {
        stream.writeVarInt(headValues[static_cast<size_t>(n)]);
    }
    stream.writeDataReference(headRowA);
    stream.writeDataReference(headRowB);
    home_wire::writeIntList(stream, intList);
    for (const auto& list : rowLists) {
        home_wire::writeRowList(stream, list);
    }
    // The middle values are split around their flag, four before it and four after it, so the two
    // loops cannot be merged.
    for (int n = 0; n < 4; ++n) {
        stream.writeVarInt(midValues[static_cast<size_t>(n)]);
    }
    stream.writeBoolean(midFlag);
    for (int n = 4; n < 8; ++n) {
        stream.writeVarInt(midValues[static_cast<size_t>(n)]);
    }
    if (rangeRecord != nullptr) {
        rangeRecord->encode(stream);
    } else {
        // The range has no presence flag, so a null one is written as a default record. The
        // decoder always creates one.
        SettingsRange().encode(stream);
    }
    stream.writeBoolean(secondFlag);
    for (int n = 0; n < 5; ++n) {
        stream.writeVarInt(lateValues[static_cast<size_t>(n)]);
    }
    home_wire::writeRecords(stream, bundles);
    // The remaining late values are written in pairs around the second integer list, after the
    // bundles.
    stream.writeVarInt(lateValues[5]);
    stream.writeVarInt(lateValues[6]);
    home_wire::writeIntList(stream, intListB);
    stream.writeVarInt(lateValues[7]);
    stream.writeVarInt(lateValues[8]);
    int rowCount = static_cast<int>(rows.size());
    // The limit applies before the count is written, so that the count and the number of
    // references agree. Otherwise the reader would take surplus references for the fields that
    // follow. Rows past the limit are reported and left out.
    if (rowCount > kMaxRows) {
        reportError(String::format("HomeSettings: %d rows do not fit the one-byte count; %d are written",
                                   rowCount, kMaxRows).c_str(), true);
        rowCount = kMaxRows;
    }
    stream.writeByte(rowCount); // one unsigned byte
    for (int n = 0; n < rowCount; ++n) {
        stream.writeDataReference(rows[static_cast<size_t>(n)]);
    }
    stream.writeStringReference(textA.get());
    stream.writeStringReference(textB.get());
    home_wire::writeValues(stream, configValues);
    home_wire::writeValues(stream, rowValues);
    home_wire::writeRecords(stream, entries);
    home_wire::writeValues(stream, pairs);
    home_wire::writeOptional(stream, slotBlock);
    // The presence flag is written by hand here, which keeps a missing collection distinct from an
    // empty one.
    stream.writeBoolean(rowPairLists != nullptr);
    if (rowPairLists != nullptr) {
        home_wire::writeRecords(stream, *rowPairLists);
    }
    home_wire::writeOptional(stream, counterBlock);
    // The stamp uses the fixed-width form, in contrast to the variable-length number after it.
    stream.writeInt(stamp);
    stream.writeVarInt(headValues[7]);
    stream.writeDataReference(lastRow);
    encodeOptionalRewardList(stream, rewards);
}

// Brings the object to its empty state, so that a following decode does not append to the lists of
// earlier settings or mix with their values.
void HomeSettings::resetForDecode() {
    headValues.fill(0);
    // The first five head values use -1 as their empty value; the other three stay at 0 from the
    // fill above.
    for (size_t n = 0; n < 5; ++n) {
        headValues[n] = -1;
    }
    headRowA = nullptr;
    headRowB = nullptr;
    intList.clear();
    for (auto& list : rowLists) {
        list.clear();
    }
    // This flag starts as true, while secondFlag starts as false.
    midFlag = true;
    midValues.fill(0);
    rangeRecord.reset();
    secondFlag = false;
    lateValues.fill(0);
    bundles.clear();
    intListB.clear();
    rows.clear();
    textA.reset();
    textB.reset();
    configValues.clear();
    rowValues.clear();
    entries.clear();
    pairs.clear();
    slotBlock.reset();
    rowPairLists.reset();
    counterBlock.reset();
    stamp = 0;
    lastRow = nullptr;
    rewards.reset();
    // From here on the fields are not part of the wire format. A decode would not overwrite them,
    // so without these lines they would carry over from the previous settings.
    grantedRowName = String();
    firstCounter = 0;
    secondCounter = 0;
    seenRows.clear();
    heldRows.clear();
    newVariants.clear();
    completed = false;
    contextValue = 0;
}

// Mirrors encode step by step. The lists are not emptied here, apart from the rows, so an object
// that already holds data needs resetForDecode first.
void HomeSettings::decode(ByteStream& stream) {
    for (int n = 0; n < 7; ++n) {
        headValues[static_cast<size_t>(n)] = stream.readVarInt();
    }
    headRowA = stream.readDataReference();
    headRowB = stream.readDataReference();
    home_wire::readIntList(stream, intList);
    for (auto& list : rowLists) {
        home_wire::readRowList(stream, list);
    }
    for (int n = 0; n < 4; ++n) {
        midValues[static_cast<size_t>(n)] = stream.readVarInt();
    }
    midFlag = stream.readBoolean();
    for (int n = 4; n < 8; ++n) {
        midValues[static_cast<size_t>(n)] = stream.readVarInt();
    }
    // A new range is created before reading because the record is always on the wire; the pointer
    // is therefore set after each decode.
    rangeRecord = std::make_unique<SettingsRange>();
    rangeRecord->decode(stream);
    secondFlag = stream.readBoolean();
    for (int n = 0; n < 5; ++n) {
        lateValues[static_cast<size_t>(n)] = stream.readVarInt();
    }
    home_wire::readRecords(stream, bundles);
    lateValues[5] = stream.readVarInt();
    lateValues[6] = stream.readVarInt();
    home_wire::readIntList(stream, intListB);
    lateValues[7] = stream.readVarInt();
    lateValues[8] = stream.readVarInt();
    const int32_t rowCount = stream.readUnsignedByte(); // 0..255 by construction
    rows.clear(); // the row array is replaced, unlike the lists above, which are appended to
    rows.reserve(static_cast<size_t>(rowCount));
    // A failed stream ends the loop early, so the number of rows can be smaller than the count
    // that was read.
    for (int32_t n = 0; n < rowCount && ok(stream); ++n) {
        rows.push_back(stream.readDataReference());
    }
    textA = stream.readStringPointer(kMaxText);
    textB = stream.readStringPointer(kMaxText);
    home_wire::readValues(stream, configValues);
    home_wire::readValues(stream, rowValues);
    home_wire::readRecords(stream, entries);
    home_wire::readValues(stream, pairs);
    slotBlock = home_wire::readOptional<SettingsSlotBlock>(stream);
    rowPairLists.reset();
    // The flag is read first and the stream state tested after it, so a flag from a failed read
    // does not create the collection. A false flag leaves the pointer null, as reset above.
    if (stream.readBoolean() && ok(stream)) {
        rowPairLists = std::make_unique<std::vector<std::unique_ptr<RowPairList>>>();
        home_wire::readRecords(stream, *rowPairLists);
    }
    counterBlock = home_wire::readOptional<CounterBlock>(stream);
    stamp = stream.readInt();
    // This completes the head values, whose first seven were read at the start.
    headValues[7] = stream.readVarInt();
    lastRow = stream.readDataReference();
    rewards = decodeOptionalRewardList(stream);
}

int32_t HomeSettings::getConfigValue(int32_t id, int32_t fallback) const {
    // The first entry with the id wins. The fallback is returned only when no entry exists, so a
    // stored 0 is returned as 0 even with another fallback.
    for (const ConfigValue& entry : configValues) {
        if (entry.id == id) {
            return entry.value;
        }
    }
    return fallback;
}

void HomeSettings::removeConfigValue(int32_t id) {
    // Removes every entry with this id, not just the first, so an older duplicate cannot become
    // visible to getConfigValue.
    std::erase_if(configValues, [id](const ConfigValue& entry) { return entry.id == id; });
}

void HomeSettings::setConfigFlag(int32_t id, bool on) {
    // The old entry goes first, so switching a flag on twice does not leave two entries. Off is
    // stored as absence: getConfigValue then returns the caller's fallback, not a stored 0.
    removeConfigValue(id);
    if (on) {
        addConfigValue(id, 1);
    }
}

void HomeSettings::clearFlagGroup() {
    // Only these ids are cleared. Value 6, which showNoticeIfConfig6Set reads, is not among them
    // and keeps its state.
    for (int32_t id : {3, 4, 8, 27, 10, 12, 30}) {
        removeConfigValue(id);
    }
}

const GameData* HomeSettings::getRowAt(int n) const {
    // An index outside the list gives null, and a negative one is rejected before the cast to an
    // unsigned size.
    return n >= 0 && n < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(n)] : nullptr;
}

// Returns the first entry with this number, or null. The settings keep ownership, and the pointer
// is writable although the method is const; it is no longer valid once the entries are cleared.
ProgressItem* HomeSettings::findEntry(int32_t number) const {
    for (const auto& entry : entries) {
        if (entry->number == number) {
            return entry.get();
        }
    }
    return nullptr;
}

int32_t HomeSettings::getMaxEntryNumber() const {
    // Starting at -1 makes an empty list return -1, which stays distinct from an entry with number
    // 0.
    int32_t most = -1;
    for (const auto& entry : entries) {
        most = entry->number > most ? entry->number : most;
    }
    return most;
}

// Finds the first bundle with the id; the settings still own it, so the pointer lasts only as long
// as the bundle stays in the list. A cleared bundle has id -1, so a search for -1 can find one.
RewardBundle* HomeSettings::findBundleById(int32_t bundleId) const {
    for (const auto& bundle : bundles) {
        if (bundle->id == bundleId) {
            return bundle.get();
        }
    }
    return nullptr;
}

} // namespace ql
