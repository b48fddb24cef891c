/*
 * Encodes and decodes the home model's body and, separately, its profile entries, and answers
 * lookups on the values held. Encode and decode handle the same fields in the same order, because
 * the reader tells fields apart by position alone; a change to one needs the matching change in
 * the other. Configuration lookups take the first entry of an id, then a built-in default or the
 * caller's fallback. Profile entries are owned by a list in arrival order, with a map of raw
 * pointers beside it for lookup by id. Free functions such as homeValue28 read one process-wide
 * current model and give a fallback answer while it is null.
 */
#include "home/HomeModel.h"

#include "home/HomeSettings.h"
#include "home/PlayerState.h"

#include <cstdlib>

#include "core/ByteStream.h"
#include "core/ChecksumSink.h"
#include "core/Log.h"
#include "core/StringBuilder.h"
#include "data/GameData.h"
#include "data/DataTable.h"
#include "data/rows/Table15Data.h"
#include "data/rows/Table23Data.h"
#include "home/HomeWire.h"

namespace ql {

using home_wire::kMaxText;
using home_wire::ok;

namespace {

// Not owned. The functions below dereference it whenever it is not null, so it must be replaced or
// set to null before the model it points to is destroyed.
HomeModel* gCurrentHomeModel = nullptr;

struct DefaultValue {
    int32_t id;
    int32_t value;
};

// Built-in defaults of the configuration ids; every other id defaults to 0.
constexpr DefaultValue kDefaults[] = {
    {28, 3},         {38, 169},      {39, 500},      {40, 249},      {41, 30},       {42, 2400},
    {44, 15},        {49, 2},        {68, 7},        {10000, 100},   {10001, 10},    {10002, 30},
    {10003, 3},      {10004, 80},    {10005, 10},    {10006, 40},    {10007, 1000},  {10008, 550},
    {10010, 999900}, {10012, 2},     {10013, 200},   {10014, 20},    {10015, 8640},  {10016, 10},
    {10019, 1},      {10020, 1},     {10021, 50},    {10022, 604800}, {10023, 1},    {10024, 1},
    {10025, 1},      {10026, 1},     {10027, 1000},  {10028, 1000},  {10029, 5},     {10030, 1},
    {10031, 1},      {10032, 10},    {10033, 10},    {10034, 50},    {10035, 1000},  {10036, 1000},
    {10037, 1000},   {10039, 2},     {10041, 1},     {10042, 1},     {10043, 300},   {10044, 1},
    {10045, 800},    {10046, 1},     {10047, 2},     {10048, 2},     {10049, 4500},  {10050, 24},
    {10051, 1},      {10052, 30},    {10053, 604800}, {10054, 100},  {10055, 200},
};

// Indexes outside the ladder stick to its ends: with {5, 8, 12}, index -1 gives 5 and index 7
// gives 12. The empty check must come first, since last would be -1 and there would be no element
// to return.
int32_t clampedAt(const std::vector<int32_t>& ladder, int32_t i) {
    if (ladder.empty()) {
        return 0;
    }
    const int32_t last = static_cast<int32_t>(ladder.size()) - 1;
    return ladder[static_cast<size_t>(i < 0 ? 0 : i > last ? last : i)];
}

// The text is written without a presence flag, so a missing one must still fill its place with the
// bytes of a default text; skipping it would shift every field that follows.
void writeLocalizedText(ChecksumSink& stream, const std::unique_ptr<LocalizedText>& text) {
    if (text != nullptr) {
        text->encode(stream);
    } else {
        LocalizedText().encode(stream);
    }
}

void readItems(ByteStream& stream, std::vector<std::unique_ptr<HomeModelItem>>& items) {
    items.clear();
    home_wire::readRecords(stream, items);
}

} // namespace

// ---- nested records ----

void RowIntPair::encode(ChecksumSink& stream) const {
    // The row travels as a data reference and the two numbers as plain ints, not as the varints
    // used by the neighbouring records; decode must mirror that choice.
    stream.writeDataReference(row);
    stream.writeInt(offset);
    stream.writeInt(value);
}

void RowIntPair::decode(ByteStream& stream) {
    row = stream.readDataReference();
    offset = stream.readInt();
    value = stream.readInt();
}

String RowIntPair::describe() const {
    StringBuilder text;
    // A pair without a row is printed with row 0 instead of dereferencing null.
    text.append("RowIntPair(row ").append(row != nullptr ? row->getGlobalId() : 0);
    text.append(", offset ").append(offset).append(", value ").append(value).append(")");
    return text.toString();
}

String describeRowIntPairs(const std::vector<RowIntPair>& pairs) {
    StringBuilder text;
    text.append("[");
    for (size_t i = 0; i < pairs.size(); ++i) {
        // The separator goes before each item but the first, so an empty list gives "[]" and a
        // single item has no comma.
        if (i > 0) {
            text.append(", ");
        }
        text.append(pairs[i].describe());
    }
    text.append("]");
    return text.toString();
}

void TextTriple::encode(ChecksumSink& stream) const {
    stream.writeVarInt(first);
    stream.writeVarInt(second);
    for (const auto& text : texts) {
        writeLocalizedText(stream, text);
    }
}

void TextTriple::decode(ByteStream& stream) {
    first = stream.readVarInt();
    second = stream.readVarInt();
    for (auto& text : texts) {
        // A text is created for each place, so after decoding none of the three is null, even
        // where the sender held none and wrote a default text.
        text = std::make_unique<LocalizedText>();
        text->decode(stream);
    }
}

void ItemRewardBlock::encode(ChecksumSink& stream) const {
    stream.writeVarInt(first);
    stream.writeStringReference(text.get());
    stream.writeVarInt(second);
    stream.writeVarInt(third);
    home_wire::writeRecords(stream, slots);
    home_wire::writeValues(stream, kindValues);
}

void ItemRewardBlock::decode(ByteStream& stream) {
    first = stream.readVarInt();
    text = stream.readStringPointer(kMaxText);
    second = stream.readVarInt();
    third = stream.readVarInt();
    home_wire::readRecords(stream, slots, 4); // a slot without parts is two booleans
    home_wire::readValues(stream, kindValues);
}

void HomeModelItem::encode(ChecksumSink& stream) const {
    for (int32_t value : head) {
        stream.writeVarInt(value);
    }
    stream.writeDataReference(row);
    stream.writeVarInt(afterRow[0]);
    stream.writeVarInt(afterRow[1]);
    stream.writeStringReference(text.get());
    for (int32_t value : middle) {
        stream.writeVarInt(value);
    }
    home_wire::writeIntList(stream, values);
    stream.writeVarInt(beforeFlag[0]);
    stream.writeVarInt(beforeFlag[1]);
    stream.writeBoolean(flag);
    home_wire::writeOptional(stream, profile);
    stream.writeVarInt(afterProfile);
    home_wire::writeOptional(stream, rewardBlock);
    stream.writeVarInt(afterBlock[0]);
    stream.writeVarInt(afterBlock[1]);
    for (const auto& label : labels) {
        home_wire::writeOptional(stream, label);
    }
    encodeOptionalReward(stream, reward);
    home_wire::writeOptionalIntList(stream, priceLadder);
    home_wire::writeOptional(stream, texts);
    // The presence boolean is written by hand because it covers two things: the six-int record and
    // the single int behind it. When the record is missing, sixIntsValue is not written at all and
    // its value is lost.
    stream.writeBoolean(sixInts != nullptr);
    if (sixInts != nullptr) {
        sixInts->encode(stream);
        stream.writeVarInt(sixIntsValue);
    }
    home_wire::writeOptionalRowList(stream, table15Rows);
}

void HomeModelItem::decode(ByteStream& stream) {
    for (int32_t& value : head) {
        value = stream.readVarInt();
    }
    row = stream.readDataReference();
    afterRow[0] = stream.readVarInt();
    afterRow[1] = stream.readVarInt();
    text = stream.readStringPointer(kMaxText);
    for (int32_t& value : middle) {
        value = stream.readVarInt();
    }
    home_wire::readIntList(stream, values);
    beforeFlag[0] = stream.readVarInt();
    beforeFlag[1] = stream.readVarInt();
    flag = stream.readBoolean();
    profile = home_wire::readOptional<ProfileSummary>(stream);
    afterProfile = stream.readVarInt();
    rewardBlock = home_wire::readOptional<ItemRewardBlock>(stream);
    afterBlock[0] = stream.readVarInt();
    afterBlock[1] = stream.readVarInt();
    for (auto& label : labels) {
        label = home_wire::readOptional<LocalizedText>(stream);
    }
    reward = decodeOptionalReward(stream);
    priceLadder = home_wire::readOptionalIntList(stream);
    texts = home_wire::readOptional<StringPair>(stream);
    sixInts = home_wire::readOptional<SixIntRecord>(stream);
    // The extra int is on the wire only when the record was present. Reading it unconditionally
    // would consume the start of the row list; resetting it to 0 keeps a stale value from
    // surviving a second decode.
    sixIntsValue = sixInts != nullptr ? stream.readVarInt() : 0;
    // The 15 names the table the rows must belong to, matching the type of list that table15Rows
    // holds.
    table15Rows = home_wire::readOptionalRowList(stream, 15);
}

// ---- HomeModel ----

void HomeModel::encode(ChecksumSink& stream) const {
    stream.writeVarInt(id);
    home_wire::writeIntList(stream, eventKinds);
    home_wire::writeRecords(stream, events);
    home_wire::writeRecords(stream, moreEvents);
    home_wire::writeIntList(stream, levelUpPrices);
    home_wire::writeIntList(stream, intList2);
    home_wire::writeIntList(stream, ladderSearchList);
    home_wire::writeValues(stream, rowEntries);
    home_wire::writeValues(stream, configValues);
    home_wire::writeValues(stream, quads);
    home_wire::writeRecords(stream, labelTriples);
    home_wire::writeIntList(stream, intList4);
    home_wire::writeIntList(stream, intList5);
    home_wire::writeIntList(stream, intList6);
    home_wire::writeIntList(stream, levelLadder);
    home_wire::writeIntList(stream, priceLadder);
}

// Fills the body only: the profile entries, openDelivery and extraCount_ are not part of it and
// keep what they held.
void HomeModel::decode(ByteStream& stream) {
    id = stream.readVarInt();
    eventKinds.clear();
    home_wire::readIntList(stream, eventKinds);
    readItems(stream, events);
    readItems(stream, moreEvents);
    // The order inside the braces is the wire order. Rearranging the lists here without the same
    // change in encode would put values into the wrong list.
    for (auto* list : {&levelUpPrices, &intList2, &ladderSearchList}) {
        list->clear();
        home_wire::readIntList(stream, *list);
    }
    home_wire::readValues(stream, rowEntries);
    home_wire::readValues(stream, configValues);
    home_wire::readValues(stream, quads);
    home_wire::readRecords(stream, labelTriples);
    for (auto* list : {&intList4, &intList5, &intList6, &levelLadder, &priceLadder}) {
        list->clear();
        home_wire::readIntList(stream, *list);
    }
}

void HomeModel::encodeProfileEntries(ChecksumSink& stream) const {
    // The count includes entries that share an id, because the list, not the id map, is what gets
    // written. Entries are dereferenced unchecked below, which relies on addProfileEntry turning
    // nulls away.
    stream.writeVarInt(profileEntryCount());
    for (const auto& entry : profileEntries_) {
        entry->encode(stream);
    }
}

void HomeModel::decodeProfileEntries(ByteStream& stream) {
    // The map goes first because its pointers refer to entries that the next line destroys.
    firstById_.clear();
    profileEntries_.clear();
    // On a stream that has already failed the count is taken as 0, so the old entries are still
    // dropped and nothing is read.
    const int32_t count = home_wire::ok(stream) ? home_wire::readListCount(stream) : 0;
    for (int32_t i = 0; i < count && home_wire::ok(stream); ++i) {
        // The id is read here because the constructor needs it and an entry has no setter for it;
        // the entry then reads the rest of its own fields.
        auto entry = std::make_unique<ProfileEntry>(stream.readVarInt());
        entry->decodeAfterId(stream);
        // The stream may have failed partway through this entry. It is then discarded and the loop
        // ends, while the entries added before it stay.
        if (home_wire::ok(stream)) {
            addProfileEntry(std::move(entry));
        }
    }
}

int32_t ProfileEntry::getKind() const {
    // With a row set, the row's answer is final: storedKind is not consulted, whatever the row
    // returns.
    return row != nullptr ? row->getReferencedTable48Int() : storedKind;
}

int32_t ProfileEntry::shownNumber() const {
    return numberRow != nullptr ? numberRow->getIntByColumnName(String("Int1")) : 0;
}

void ProfileEntry::encode(ChecksumSink& stream) const {
    stream.writeVarInt(id_);
    stream.writeVarInt(level_);
    stream.writeVarInt(count);
    stream.writeVarInt(width);
    home_wire::writeIntList(stream, values);
    stream.writeVarInt(countA);
    stream.writeVarInt(countB);
    stream.writeByte(flag);
}

void ProfileEntry::decodeAfterId(ByteStream& stream) {
    level_ = stream.readVarInt();
    count = stream.readVarInt();
    width = stream.readVarInt();
    values.clear();
    home_wire::readIntList(stream, values);
    countA = stream.readVarInt();
    countB = stream.readVarInt();
    flag = stream.readUnsignedByte(); // past the end: the stream's own failure, flag 0
}

void HomeModel::takeProfileEntriesFrom(HomeModel& other) {
    // Moving a model into itself would append to the list while iterating over it, and then clear
    // everything.
    if (&other == this) {
        return;
    }
    for (auto& entry : other.profileEntries_) {
        // Going through addProfileEntry keeps the id map in step. If both models hold an entry
        // with id 5, both end up in the list, but a lookup of 5 still finds the one that was here
        // before.
        addProfileEntry(std::move(entry));
    }
    // After the moves this list holds only null pointers, and the map still points at entries that
    // now belong to this model, so both must be emptied.
    other.profileEntries_.clear();
    other.firstById_.clear();
}

void HomeModel::addProfileEntry(std::unique_ptr<ProfileEntry> entry) {
    if (entry == nullptr) {
        return;
    }
    // This has to run before the move below, which leaves entry null. The stored pointer stays
    // valid when the list grows, because the list moves its owning pointers and not the entries
    // themselves.
    firstById_.emplace(entry->getId(), entry.get()); // a later entry of the same id is not found by id
    profileEntries_.push_back(std::move(entry));
}

ProfileEntry* HomeModel::findProfileEntry(int32_t entryId) const {
    const auto found = firstById_.find(entryId);
    return found != firstById_.end() ? found->second : nullptr;
}

ProfileEntry* HomeModel::profileEntryAt(int i) const {
    // An index outside the list gives null, not a clamped element.
    return i >= 0 && i < profileEntryCount() ? profileEntries_[static_cast<size_t>(i)].get() : nullptr;
}

void HomeModel::clear() {
    firstById_.clear();
    profileEntries_.clear();
    id = -1;
    eventKinds.clear();
    events.clear();
    moreEvents.clear();
    levelUpPrices.clear();
    intList2.clear();
    ladderSearchList.clear();
    rowEntries.clear();
    configValues.clear();
    quads.clear();
    labelTriples.clear();
    intList4.clear();
    intList5.clear();
    intList6.clear();
    levelLadder.clear();
    priceLadder.clear();
}

int32_t HomeModel::defaultValue(int32_t configId) {
    // Ids not in the table fall through to 0: 10049 gives 4500, while 10011 gives 0.
    for (const DefaultValue& entry : kDefaults) {
        if (entry.id == configId) {
            return entry.value;
        }
    }
    return 0;
}

int32_t HomeModel::indexOfItem(const Table23Data* item) {
    const GameData* owner = item != nullptr ? item->getReferencedRow().row() : nullptr;
    const DataTable* table = item != nullptr ? item->getTable() : nullptr;
    // An item with no referenced row, no table or a disabled state can't match, so the scan is
    // skipped and the error is reported at once.
    if (owner != nullptr && table != nullptr && !item->isDisabled()) {
        int32_t position = 0;
        for (int i = 0; i < table->rowCount(); ++i) {
            const auto* other = dynamic_cast<const Table23Data*>(table->rowAt(i));
            // Rows that are disabled, have another parameter or refer to another row don't advance
            // the position. If the matching rows sit at 3, 5 and 9 and row 5 is disabled, the item
            // at row 9 has position 1.
            if (other == nullptr || other->isDisabled() || other->getParam() != item->getParam() ||
                other->getReferencedRow().row() != owner) {
                continue;
            }
            if (other == item) {
                return position;
            }
            ++position;
        }
    }
    reportError(String::format("item %s is not among the enabled items of its row",
                               item != nullptr ? item->getName().c_str() : "(none)"));
    // The same 0 is returned for the first matching item, so a caller can't tell a failure from
    // the result alone.
    return 0;
}

int32_t HomeModel::getValueOrDefault(int32_t configId) const {
    return getIntValue(configId, defaultValue(configId));
}

int32_t HomeModel::getIntValue(int32_t configId, int32_t fallback) const {
    // The scan stops at the first match, so a later entry with the same id has no effect.
    for (const ConfigValue& entry : configValues) {
        if (entry.id == configId) {
            return entry.value;
        }
    }
    return fallback;
}

void HomeModel::addConfigValue(int32_t configId, int32_t value) {
    // Leaving out a value equal to its default keeps getValueOrDefault's answer when the id has no
    // entry yet. For example, 10012 with 2 is dropped, but 28 with 3 is stored although it is also
    // the default, because 28 lies below the range. A dropped id makes getIntValue return its
    // caller's fallback instead.
    if (configId >= 10000 && configId <= 100000 && value == defaultValue(configId)) {
        return;
    }
    configValues.push_back({configId, value});
}

int32_t HomeModel::getValueForRow(const GameData* row) const {
    // Row ids share the list with the configuration ids. The fallback is a fixed 0; the built-in
    // defaults are not consulted.
    return row != nullptr ? getIntValue(row->getGlobalId(), 0) : 0;
}

bool HomeModel::isMultipleOfStep(int32_t amount, int32_t configId) const {
    const ConfigValue* found = nullptr;
    for (const ConfigValue& entry : configValues) {
        if (entry.id == configId) {
            found = &entry;
            break;
        }
    }
    // The built-in default is not used here: without an entry the answer is false. Rejecting
    // values of 0 and below also protects the division and the unsigned cast.
    if (found == nullptr || found->value <= 0) {
        return false;
    }
    // Integer division rounds the step down: a value of 1000 gives step 100, and a value of 30000
    // gives step 3.
    const uint32_t step = 100000u / static_cast<uint32_t>(found->value);
    // A value above 100000 makes the step 0. Only an amount of 0 then counts as a multiple, and
    // the remainder below is not computed with a zero divisor.
    if (step == 0) {
        return amount == 0;
    }
    // Widening to 64 bits keeps a negative amount negative; in 32 bits it would be converted to
    // unsigned. With step 100, -200 is a multiple and -250 is not.
    return static_cast<int64_t>(amount) % step == 0;
}

bool HomeModel::isValue60Above() const {
    for (const ConfigValue& entry : configValues) {
        if (entry.id == 60) {
            // The limit itself does not count: 48300 gives false and 48301 gives true. The first
            // entry with id 60 decides.
            return entry.value > 48300;
        }
    }
    return false;
}

bool HomeModel::areFlags23And25Set() const {
    // Both ids default to 1, so a model without entries for them answers true; it takes an entry
    // with another value to turn this off. The same holds for 10026 below.
    return getValueOrDefault(10023) == 1 && getValueOrDefault(10025) == 1;
}

bool HomeModel::areFlags23And26Set() const {
    return getValueOrDefault(10023) == 1 && getValueOrDefault(10026) == 1;
}

const RowIntPair* HomeModel::findEntryForRow(const GameData* row) const {
    for (const RowIntPair& entry : rowEntries) {
        // Rows are compared by address, so the argument must be the same row object that the entry
        // refers to.
        if (entry.row == row) {
            return &entry;
        }
    }
    return nullptr;
}

int32_t HomeModel::countFor(int32_t a, int32_t b, int32_t c) const {
    for (const IntQuad& quad : quads) {
        if (quad.a == a && quad.b == b && quad.c == c) {
            return quad.d;
        }
    }
    return 0;
}

const IntQuad* HomeModel::findQuad(int32_t key) const {
    for (const IntQuad& quad : quads) {
        // Only the first key is compared, so among quads sharing it the earliest is returned;
        // countFor needs all three keys to match.
        if (quad.a == key) {
            return &quad;
        }
    }
    return nullptr;
}

bool HomeModel::hasEventKind(int32_t kind) const {
    // Searches the separate eventKinds list; the kinds of the items in events are not looked at.
    for (int32_t each : eventKinds) {
        if (each == kind) {
            return true;
        }
    }
    return false;
}

HomeModelItem* HomeModel::findLimitedEvent() const {
    // Only events is searched, not moreEvents. The model keeps ownership, so the returned pointer
    // is good only while that item stays in the list.
    for (const auto& event : events) {
        if (event->getKind() == 20) {
            return event.get();
        }
    }
    return nullptr;
}

int32_t HomeModel::priceAt(int32_t i) const {
    return clampedAt(priceLadder, i);
}

int32_t HomeModel::levelValueAt(int32_t i) const {
    return clampedAt(levelLadder, i);
}

int32_t HomeModel::levelUpPriceAt(int32_t level) const {
    if (level < 1 || level > static_cast<int32_t>(levelUpPrices.size())) {
        return 0;
    }
    // Levels count from 1: with prices {100, 250}, level 1 costs 100, level 2 costs 250, and
    // levels 0 and 3 give 0.
    return levelUpPrices[static_cast<size_t>(level - 1)];
}

bool HomeModel::isBestScoreReached(const HomeSettings* progress) const {
    // Reaching the limit exactly is enough. Without an entry for 10027 the limit is its default,
    // 1000.
    return progress != nullptr && progress->headValues[HomeSettings::kBestScoreTotal] >= getValueOrDefault(10027);
}

bool HomeModel::hasEnoughBaseItems(const PlayerState& player) const {
    // Without an entry for 10012 the player needs two base items, its built-in default.
    return player.countOwnedBaseItems() >= getValueOrDefault(10012);
}

int32_t HomeModel::limitedEventPrice(int32_t n) const {
    const HomeModelItem* event = findLimitedEvent();
    // Unlike priceAt, an index past the end is not clamped to the last price but gives 0.
    if (event == nullptr || event->priceLadder == nullptr || n < 0 ||
        n >= static_cast<int32_t>(event->priceLadder->size())) {
        return 0;
    }
    return (*event->priceLadder)[static_cast<size_t>(n)];
}

int32_t HomeModel::findNearestLadderIndex(int32_t v) const {
    int32_t best = -1;
    int64_t bestDistance = 0;
    for (size_t i = 0; i < ladderSearchList.size(); ++i) {
        // The subtraction is done in 64 bits because the difference of two 32-bit ints can
        // overflow.
        const int64_t distance = std::llabs(static_cast<int64_t>(ladderSearchList[i]) - v);
        // The strict comparison keeps the earlier index on a tie: with {10, 20} and v 15 the
        // result is 0. The list need not be sorted, since each element is measured.
        if (best < 0 || distance < bestDistance) {
            best = static_cast<int32_t>(i);
            bestDistance = distance;
        }
    }
    return best;
}

HomeModel* currentHomeModel() {
    return gCurrentHomeModel;
}

int32_t homeValue28() {
    const HomeModel* model = currentHomeModel();
    return model != nullptr ? model->getIntValue(28, HomeModel::defaultValue(28)) : HomeModel::defaultValue(28);
}

std::unique_ptr<std::vector<int32_t>> activeProfileEntryIds() {
    const HomeModel* model = currentHomeModel();
    // Null means there is no current model; a model without entries gives an empty list instead.
    // Ids held by several entries are repeated.
    if (model == nullptr) {
        return nullptr;
    }
    auto ids = std::make_unique<std::vector<int32_t>>();
    ids->reserve(static_cast<size_t>(model->profileEntryCount()));
    for (int i = 0; i < model->profileEntryCount(); ++i) {
        if (const ProfileEntry* entry = model->profileEntryAt(i)) {
            ids->push_back(entry->getId());
        }
    }
    return ids;
}

bool isModelValue37Zero() {
    // Having no model counts as zero here, so the answer is true, whereas isHomeFlag17Set answers
    // false in that case.
    return gCurrentHomeModel == nullptr || gCurrentHomeModel->getIntValue(37, 0) == 0;
}

bool isHomeFlag17Set() {
    return gCurrentHomeModel != nullptr && gCurrentHomeModel->getIntValue(17, 0) == 1;
}

void setCurrentHomeModel(HomeModel* model) {
    gCurrentHomeModel = model;
}

HomeEntryValues& homeEntryValues() {
    // Created on the first call and kept for the rest of the process, so the values outlive the
    // model they were copied from.
    static HomeEntryValues values;
    return values;
}

void cacheHomeEntryValues(const HomeModel* model) {
    // A null model leaves the values of the last call in place. They are a snapshot: later changes
    // to the model don't reach them until this runs again.
    if (model != nullptr) {
        homeEntryValues().homeValue17 = model->getIntValue(17, 0);
        homeEntryValues().homeValue75 = model->getIntValue(75, 0);
    }
}

ProfileEntry* findProfileEntryById(int32_t entryId) {
    const HomeModel* model = currentHomeModel();
    return model != nullptr ? model->findProfileEntry(entryId) : nullptr;
}

ProfileEntry* homeItem16() { return findProfileEntryById(16); }

ProfileEntry* homeItem17() { return findProfileEntryById(17); }

int32_t homeItem20FirstCounter() {
    const ProfileEntry* entry = findProfileEntryById(kPlayerCountEntryId);
    return entry != nullptr ? entry->countA : 0;
}

int32_t homeItem20SecondCounter() {
    const ProfileEntry* entry = findProfileEntryById(kPlayerCountEntryId);
    return entry != nullptr ? entry->countB : 0;
}

bool homeItem20HasSecondCounter() { return homeItem20SecondCounter() > 0; }

bool homeItem20Flag() {
    const ProfileEntry* entry = findProfileEntryById(kPlayerCountEntryId);
    return entry != nullptr && entry->flag != 0;
}

ProfileEntry* matchingHomeItem(const HomeItemExpectation& record) {
    if (record.state == kSettledHomeItemState) {
        return nullptr;
    }
    ProfileEntry* entry = findProfileEntryById(record.id);
    // Only the first entry with the id is tested; a later duplicate holding the expected value is
    // not tried. The empty check must precede front(), which needs at least one element.
    return entry != nullptr && !entry->values.empty() && entry->values.front() == record.expectedValue ? entry
                                                                                                      : nullptr;
}

} // namespace ql
