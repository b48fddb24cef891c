/*
 * Writes the home state to a stream, rebuilds it from one, and searches or edits it in between.
 * HomeContext's encode and decode pass through settings, model, owner id, entries, grant queue and
 * row lists in one fixed order, handing nested parts to the record types' own encode and decode.
 * The wire carries no field names, so the two halves of a pair have to change together or later
 * fields are read out of step. The queries and edits then work on the decoded lists, mostly
 * comparing rows by pointer, and those that need settings or model have an answer ready for when
 * that object is null.
 */
#include "home/HomeContext.h"

#include "core/ElapsedTime.h"

#include "data/rows/Table23Data.h"

#include <algorithm>

#include "core/BitUtils.h"
#include "core/ByteStream.h"
#include "core/ChecksumSink.h"
#include "core/Log.h"
#include "home/HomeWire.h"
#include "home/PlayerState.h"

namespace ql {

using home_wire::ok;

namespace {

// Null goes out as a count of -1, which readNullableRecords turns back into null, so an absent
// list stays distinct from an empty one.
template <typename T>
void writeNullableRecords(ChecksumSink& stream, const std::unique_ptr<std::vector<std::unique_ptr<T>>>& list) {
    if (list == nullptr) {
        stream.writeVarInt(-1);
    } else {
        home_wire::writeRecords(stream, *list);
    }
}

// A negative count gives null and a count of 0 gives an empty, non-null list. Callers therefore
// have to test the pointer before the size.
template <typename T>
std::unique_ptr<std::vector<std::unique_ptr<T>>> readNullableRecords(ByteStream& stream) {
    const int32_t count = home_wire::readCount(stream);
    if (count < 0) {
        return nullptr;
    }
    auto list = std::make_unique<std::vector<std::unique_ptr<T>>>();
    list->reserve(static_cast<size_t>(count));
    // A failed stream ends the loop, so the list can hold fewer records than the count announced,
    // and the last one may be only partly filled.
    for (int32_t i = 0; i < count && ok(stream); ++i) {
        auto record = std::make_unique<T>();
        record->decode(stream);
        list->push_back(std::move(record));
    }
    return list;
}

} // namespace

// ---- nested records ----

void GrantUnit::encode(ChecksumSink& stream) const {
    // decode reads these eight fields back in exactly this order; row references and plain numbers
    // alternate, so swapping two lines here alone would misread the rest.
    stream.writeVarInt(amount);
    stream.writeDataReference(row);
    stream.writeVarInt(type);
    stream.writeDataReference(secondRow);
    stream.writeDataReference(thirdRow);
    stream.writeDataReference(variantRow);
    stream.writeVarInt(extra);
    stream.writeVarInt(reason);
}

void GrantUnit::decode(ByteStream& stream) {
    amount = stream.readVarInt();
    row = stream.readDataReference();
    type = stream.readVarInt();
    secondRow = stream.readDataReference();
    thirdRow = stream.readDataReference();
    variantRow = stream.readDataReference();
    extra = stream.readVarInt();
    reason = stream.readVarInt();
}

void HomeRowLink::encode(ChecksumSink& stream) const {
    stream.writeDataReference(first);
    stream.writeDataReference(second);
    // The wire gives value a single byte, read back unsigned, so only 0 to 255 survives the trip.
    // The mask below keeps the low eight bits: 300 would become 44 and -1 would become 255.
    if (value < 0 || value > 255) {
        reportError(String::format("HomeRowLink: value %d does not fit one byte", value).c_str(), true);
    }
    stream.writeByte(value & 0xFF);
}

void HomeRowLink::decode(ByteStream& stream) {
    first = stream.readDataReference();
    second = stream.readDataReference();
    value = stream.readUnsignedByte();
}

void RewardLadderSlot::encode(ChecksumSink& stream) const {
    // A missing reward is written as a default one because decode reads a reward unconditionally.
    // As a result, a null reward comes back as a non-null default entry.
    encodeRewardEntry(stream, reward != nullptr ? *reward : RewardEntry());
    stream.writeBoolean(hasAmount);
    if (hasAmount) {
        stream.writeVarInt(amount);
    }
}

void RewardLadderSlot::decode(ByteStream& stream) {
    reward = std::make_unique<RewardEntry>();
    decodeRewardEntry(stream, *reward);
    hasAmount = stream.readBoolean();
    // The amount is on the wire only behind a true flag. Without it the field is set to -1, which
    // replaces whatever an earlier decode left there.
    amount = hasAmount ? stream.readVarInt() : -1;
}

void RewardLadderTier::encode(ChecksumSink& stream) const {
    stream.writeVarInt(value);
    home_wire::writeRecords(stream, slots);
}

void RewardLadderTier::decode(ByteStream& stream) {
    value = stream.readVarInt();
    home_wire::readRecords(stream, slots);
}

void RewardLadderStep::encode(ChecksumSink& stream) const {
    stream.writeVarInt(value);
    home_wire::writeRecords(stream, tiers);
}

void RewardLadderStep::decode(ByteStream& stream) {
    value = stream.readVarInt();
    home_wire::readRecords(stream, tiers);
}

void RewardLadder::encode(ChecksumSink& stream) const {
    if (head != nullptr) {
        head->encode(stream);
    } else {
        // decode reads a head step unconditionally, so an empty one fills the place of a null head
        // and keeps the steps that follow in position.
        RewardLadderStep().encode(stream);
    }
    home_wire::writeRecords(stream, steps);
    stream.writeVarInt(extraA);
    stream.writeVarInt(extraB);
    stream.writeVarInt(extraC);
    stream.writeVarInt(extraD);
    stream.writeVarInt(extraE);
}

void RewardLadder::decode(ByteStream& stream) {
    head = std::make_unique<RewardLadderStep>();
    head->decode(stream);
    home_wire::readRecords(stream, steps);
    extraA = stream.readVarInt();
    extraB = stream.readVarInt();
    extraC = stream.readVarInt();
    extraD = stream.readVarInt();
    extraE = stream.readVarInt();
    // topValue is not on the wire but derived here, from the last tier of each entry in steps; the
    // head is left out. Steps ending in tiers of value 30 and 50 give 50. Starting from 0 means
    // that no tiers, or only negative values, leave it at 0.
    topValue = 0;
    for (const auto& step : steps) {
        if (!step->tiers.empty() && step->tiers.back()->value > topValue) {
            topValue = step->tiers.back()->value;
        }
    }
}

// Treats the head's tiers and those of one chosen step as a single run of indexes. With three head
// tiers, n = 2 is the last of the head and n = 4 is tier 1 of the step whose value equals extraE.
// Null comes back for a negative n, an index past the end, or when no step matches. The ladder
// keeps ownership of the returned tier.
RewardLadderTier* RewardLadder::getAt(int32_t n) const {
    if (n < 0) {
        return nullptr;
    }
    const int32_t headCount = head != nullptr ? static_cast<int32_t>(head->tiers.size()) : 0;
    if (n < headCount && head->tiers[static_cast<size_t>(n)] != nullptr) {
        return head->tiers[static_cast<size_t>(n)].get();
    }
    // The index turns negative when n lies inside the head but that head tier is null; the range
    // check below then yields null. The subtraction is done in 64 bits.
    const int64_t index = static_cast<int64_t>(n) - headCount;
    for (const auto& step : steps) {
        // The first step with a matching value decides the answer, even if the index lies outside
        // it; later steps are not tried.
        if (step->value == extraE) {
            return index >= 0 && index < static_cast<int64_t>(step->tiers.size())
                       ? step->tiers[static_cast<size_t>(index)].get()
                       : nullptr;
        }
    }
    return nullptr;
}

bool RewardLadder::isLastFirstIndex(int32_t n) const {
    // For a head without tiers the last index works out as -1, which the n >= 0 test keeps from
    // matching.
    return n >= 0 && head != nullptr && n == static_cast<int32_t>(head->tiers.size()) - 1;
}

int32_t RewardLadder::remainingC(int32_t a) const {
    // Widening before the subtraction keeps extremes such as a large extraC minus a negative a
    // from overflowing 32 bits. The result can be negative: extraC = 5 and a = 8 give -3.
    return saturateToInt32(static_cast<int64_t>(extraC) - a);
}

int32_t RewardLadder::remainingB(int32_t a) const {
    return saturateToInt32(static_cast<int64_t>(extraB) - a);
}

int32_t RewardLadder::shownStep() const {
    // When currentUnclaimed() is false the display moves one step on, but not past lastStep().
    // With a last step of 5, extraA = 3 shows 4 and extraA = 5 shows 5. Otherwise extraA is shown
    // as it is, without that cap.
    if (!currentUnclaimed()) {
        return extraA < lastStep() ? extraA + 1 : lastStep();
    }
    return extraA;
}

void ChoiceOption::encode(ChecksumSink& stream) const {
    stream.writeVarInt(value);
    encodeOptionalReward(stream, reward);
}

void ChoiceOption::decode(ByteStream& stream) {
    value = stream.readVarInt();
    reward = decodeOptionalReward(stream);
}

void SelectionChoice::encode(ChecksumSink& stream) const {
    stream.writeDataReference(row);
    // The row reference selects one of two layouts. Without a row, value1 is sent and value5 and
    // extraRows are left off; with a row it is the other way round. The reader takes the same
    // branch from the reference it has just read, so the row must come first.
    if (row == nullptr) {
        stream.writeVarInt(value1);
        stream.writeVarInt(value2);
        stream.writeVarInt(value3);
        writeNullableRecords(stream, options);
        stream.writeVarInt(value6);
        return;
    }
    stream.writeVarInt(value2);
    stream.writeVarInt(value3);
    writeNullableRecords(stream, options);
    stream.writeVarInt(value5);
    stream.writeVarInt(value6);
    home_wire::writeRowList(stream, extraRows);
}

void SelectionChoice::decode(ByteStream& stream) {
    row = stream.readDataReference();
    // Fields missing from the chosen layout are not touched here. readNullableRecords decodes into
    // a newly made record, so there they keep their initial values.
    if (row == nullptr) {
        value1 = stream.readVarInt();
        value2 = stream.readVarInt();
        value3 = stream.readVarInt();
        options = readNullableRecords<ChoiceOption>(stream);
        value6 = stream.readVarInt();
        return;
    }
    value2 = stream.readVarInt();
    value3 = stream.readVarInt();
    options = readNullableRecords<ChoiceOption>(stream);
    value5 = stream.readVarInt();
    value6 = stream.readVarInt();
    home_wire::readRowList(stream, extraRows);
}

void HomeSelections::encode(ChecksumSink& stream) const {
    home_wire::writeOptionalRowList(stream, rowsA);
    home_wire::writeOptionalRowList(stream, rowsB);
    stream.writeDataReference(focus);
    writeNullableRecords(stream, choicesA);
    writeNullableRecords(stream, choicesB);
    // Same convention as writeNullableRecords: -1 stands for no list, 0 for an empty one.
    if (ids == nullptr) {
        stream.writeVarInt(-1);
    } else {
        stream.writeVarInt(static_cast<int32_t>(ids->size()));
        for (const LongId& id : *ids) {
            home_wire::writeCompactLongId(stream, id);
        }
    }
    stream.writeVarInt(value);
}

void HomeSelections::decode(ByteStream& stream) {
    rowsA = home_wire::readOptionalRowList(stream);
    rowsB = home_wire::readOptionalRowList(stream);
    focus = stream.readDataReference();
    choicesA = readNullableRecords<SelectionChoice>(stream);
    choicesB = readNullableRecords<SelectionChoice>(stream);
    const int32_t count = home_wire::readCount(stream);
    // Dropped before the count is examined, so that a negative count leaves ids null and does not
    // keep the previous list.
    ids.reset();
    if (count >= 0) {
        ids = std::make_unique<std::vector<LongId>>();
        ids->reserve(static_cast<size_t>(count));
        for (int32_t i = 0; i < count && ok(stream); ++i) {
            ids->push_back(home_wire::readCompactLongId(stream));
        }
    }
    value = stream.readVarInt();
}


// Parts run from 1 to 4 because rows[0] holds the record's key. flags has no place for the key,
// hence the shifted index: part 3 goes to rows[3] and flags[2]. Other part numbers are ignored.
void FlagRowRecord::setPart(int part, const GameData* row, bool flag) {
    if (part < 1 || part > 4) {
        return;
    }
    rows[static_cast<size_t>(part)] = row;
    flags[static_cast<size_t>(part - 1)] = flag;
}

// A null row means the shared head record, not a failed search; null is returned only for a
// non-null row that has no record. Rows are compared by pointer.
const FlagRowRecord* FlagRows::find(const GameData* row) const {
    if (row == nullptr) {
        return &head;
    }
    for (const auto& record : records) {
        if (record != nullptr && record->rows[0] == row) {
            return record.get();
        }
    }
    return nullptr;
}

// A null row yields the head, so no record with a null key is created here. The records are held
// through unique_ptr, so a returned reference stays valid when the vector grows.
FlagRowRecord& FlagRows::findOrCreate(const GameData* row) {
    if (const FlagRowRecord* found = find(row)) {
        return *const_cast<FlagRowRecord*>(found);
    }
    auto record = std::make_unique<FlagRowRecord>();
    record->rows[0] = row;
    records.push_back(std::move(record));
    return *records.back();
}

// Copies by encoding into a scratch stream and decoding again, so the copy carries exactly what
// encode writes. A new field has to be added to both encode and decode to survive cloning.
FlagRowRecord FlagRowRecord::clone() const {
    ByteStream scratch(100);
    encode(scratch);
    ByteStream in(scratch.getData(), scratch.getLength());
    FlagRowRecord copy;
    copy.decode(in);
    return copy;
}

// Lays a row's own parts over a copy of the head, leaving the stored records unchanged. Without a
// record for the row the result is simply the head's copy, and rows[0] of the result comes from
// the head in either case.
FlagRowRecord FlagRows::resolveFor(const GameData* row) const {
    FlagRowRecord result = head.clone();
    const FlagRowRecord* own = find(row);
    if (own == nullptr) {
        return result;
    }
    for (int part = 1; part <= 4; ++part) {
        const GameData* partRow = own->rows[static_cast<size_t>(part)];
        const bool flag = own->flags[static_cast<size_t>(part - 1)];
        if (partRow != nullptr) {
            // A part row that is set overrides the head's part together with its flag, whether
            // that flag is true or false.
            result.setPart(part, partRow, flag);
        } else if (flag) {
            // A true flag without a row is an explicit blank. If the head has X for part 2, an own
            // part of null and true gives null, while null and false leaves X standing.
            result.setPart(part, nullptr, true);
        }
    }
    return result;
}

void FlagRowRecord::encode(ChecksumSink& stream) const {
    // All five rows go first, key included, then the four flags; decode depends on this grouping.
    for (const GameData* row : rows) {
        stream.writeDataReference(row);
    }
    for (bool flag : flags) {
        stream.writeBoolean(flag);
    }
}

void FlagRowRecord::decode(ByteStream& stream) {
    for (const GameData*& row : rows) {
        row = stream.readDataReference();
    }
    for (bool& flag : flags) {
        flag = stream.readBoolean();
    }
}

void FlagRows::encode(ChecksumSink& stream) const {
    head.encode(stream);
    home_wire::writeRecords(stream, records);
}

void FlagRows::decode(ByteStream& stream) {
    head.decode(stream);
    home_wire::readRecords(stream, records);
}

void HomeContext::addRecentChoice(const RecentChoice& choice) {
    // Removing an equal choice before appending keeps the list free of repeats and ordered with
    // the latest last: adding A to A, B, C gives B, C, A. The listener hears of it once the list
    // is up to date.
    std::erase(recentChoices_, choice);
    recentChoices_.push_back(choice);
    listener_->onRecentChoiceAdded(choice.row);
}

// Unsigned arithmetic makes overflow wrap in a defined way. As 841 is 29 * 29, the three fields
// have weights 841, 29 and 1: kind 1, value 2 and key 3 give 902 + 463391 = 464293.
int32_t ClaimedTriple::hash() const {
    return static_cast<int32_t>(static_cast<uint32_t>(kind) * 841u + static_cast<uint32_t>(value) * 29u +
                                static_cast<uint32_t>(key) + 463391u);
}

// Sum of the products of matching fields, wrapping at 32 bits: (1, 2, 3) with (4, 5, 6) gives 4 +
// 10 + 18 = 32.
int32_t ClaimedTriple::product(const ClaimedTriple& other) const {
    return static_cast<int32_t>(static_cast<uint32_t>(kind) * static_cast<uint32_t>(other.kind) +
                                static_cast<uint32_t>(value) * static_cast<uint32_t>(other.value) +
                                static_cast<uint32_t>(key) * static_cast<uint32_t>(other.key));
}

void ClaimedTriple::encode(ChecksumSink& stream) const {
    stream.writeInt(kind);
    stream.writeInt(value);
    stream.writeInt(key);
}

void ClaimedTriple::decode(ByteStream& stream) {
    kind = stream.readInt();
    value = stream.readInt();
    key = stream.readInt();
}

// ---- HomeContext ----

HomeContext::HomeContext(int32_t randomState) : randomState_(std::make_unique<int32_t>(randomState)) {
    // A default listener is installed from the start because addRecentChoice calls the listener
    // without a null check.
    listener_ = std::make_unique<HomeContextListener>(); // last
}

// -1 means no arrival has been recorded. A negative elapsed time is raised to 0 so that it cannot
// be mistaken for that marker.
int32_t HomeContext::secondsSinceArrival() const {
    return hasArrival_ ? std::max(0, elapsedSecondsSince(arrivalTicks_)) : -1;
}

HomeContext::~HomeContext() {
    if (listener_ != nullptr) {
        // Runs in the destructor body, while the other members still exist, so the listener can
        // still look at the context. Its reset right after means the listener is gone before those
        // members are destroyed.
        listener_->onContextDestroyed();
        listener_.reset();
    }
}

// Null settings, model or owner id are replaced by default-built values, since decode has no
// marker that would tell it one is absent.
void HomeContext::encode(ChecksumSink& stream) const {
    if (settings_ != nullptr) {
        settings_->encode(stream);
    } else {
        HomeSettings().encode(stream);
    }
    if (model_ != nullptr) {
        model_->encode(stream);
    } else {
        HomeModel().encode(stream);
    }
    stream.writeLongId(ownerId_ != nullptr ? *ownerId_ : LongId());
    stream.writeVarInt(static_cast<int32_t>(entries.size()));
    for (const auto& entry : entries) {
        // The type goes ahead of the body because decode must know which class to create before it
        // can read anything of the entry.
        stream.writeVarInt(entry->getType());
        entry->encode(stream);
    }
    stream.writeVarInt(queueValue);
    stream.writeBoolean(queueFlag);
    // An absent queue is sent as a count of 0, not -1; decode treats both counts as nothing to
    // take over.
    if (grantQueue == nullptr) {
        stream.writeVarInt(0);
    } else {
        home_wire::writeValues(stream, *grantQueue);
    }
    home_wire::writeRowList(stream, rows);
    home_wire::writeValues(stream, rowLinks);
    home_wire::writeOptional(stream, ladder);
    rowGroups.encode(stream);
    home_wire::writeOptional(stream, selections);
    rowCounters.encode(stream);
    flagRows.encode(stream);
}

// Replaces settings, model and owner id outright, while decoded entries are added behind those
// already held. rows, rowLinks and the flag records are emptied before they are read.
void HomeContext::decode(ByteStream& stream) {
    settings_ = std::make_unique<HomeSettings>();
    settings_->resetForDecode();
    settings_->decode(stream);
    model_ = std::make_unique<HomeModel>();
    model_->decode(stream);
    if (ownerId_ != nullptr) {
        reportError("HomeContext: the context already has an owner id; the new one replaces it", false);
    }
    ownerId_ = stream.readLongIdBoxed();

    const int32_t entryCount = home_wire::readListCount(stream);
    entries.reserve(entries.size() + static_cast<size_t>(entryCount));
    for (int32_t i = 0; i < entryCount && ok(stream); ++i) {
        const int32_t typeId = stream.readVarInt();
        // Tested before the type is examined, so that a value from a failed read is not reported
        // as an unknown type.
        if (!ok(stream)) {
            break;
        }
        if (typeId < HomeEntry::kFirstType || typeId > HomeEntry::kLastType) {
            // The body's length is not carried: nothing after it could be read in step.
            home_wire::refuse(stream, String::format("Home data: entry of unknown type %d", typeId).c_str());
            break;
        }
        std::unique_ptr<HomeEntry> entry = createHomeEntry(typeId);
        entry->decode(stream);
        entries.push_back(std::move(entry));
    }

    queueValue = stream.readVarInt();
    // Read into a local because the flag must be consumed from the stream in any case, but is
    // adopted only together with a new queue. A count of 0 or less keeps the old grantQueue and
    // queueFlag, although queueValue has already changed.
    const bool flagRead = stream.readBoolean();
    const int32_t unitCount = home_wire::readCount(stream);
    if (unitCount > 0) {
        auto units = std::make_unique<std::vector<GrantUnit>>();
        units->reserve(static_cast<size_t>(unitCount));
        for (int32_t i = 0; i < unitCount && ok(stream); ++i) {
            units->emplace_back().decode(stream);
        }
        grantQueue = std::move(units);
        queueFlag = flagRead;
    }

    rows.clear();
    home_wire::readRowList(stream, rows);
    rowLinks.clear();
    home_wire::readValues(stream, rowLinks);
    ladder = home_wire::readOptional<RewardLadder>(stream);
    rowGroups.decode(stream);
    selections = home_wire::readOptional<HomeSelections>(stream);
    rowCounters.decode(stream);
    flagRows.records.clear();
    flagRows.decode(stream);
}

// There is no check for an existing pair, so repeated calls add further {1, 1} entries. A null
// result from getLinkedContext makes the call do nothing.
void HomeContext::addPairEntry() {
    if (HomeSettings* settings = getLinkedContext()) {
        settings->pairs.push_back({1, 1});
    }
}

RowCounter& HomeContext::rowCounterFor(const GameData* row) {
    return rowCounters.findOrAdd(row);
}

// Null restores the default listener, which keeps listener_ usable without checks. The previous
// listener is destroyed here without an onContextDestroyed call.
void HomeContext::setListener(std::unique_ptr<HomeContextListener> listener) {
    listener_ = listener != nullptr ? std::move(listener) : std::make_unique<HomeContextListener>();
}

// Without settings the caller's fallback is returned; the lookups that follow answer with null or
// -1 in that situation.
int32_t HomeContext::getConfigValue(int32_t id, int32_t fallback) const {
    return settings_ != nullptr ? settings_->getConfigValue(id, fallback) : fallback;
}

const GameData* HomeContext::getRowAt(int n) const {
    return settings_ != nullptr ? settings_->getRowAt(n) : nullptr;
}

ProgressItem* HomeContext::findEntry(int32_t number) const {
    return settings_ != nullptr ? settings_->findEntry(number) : nullptr;
}

int32_t HomeContext::getMaxEntryNumber() const {
    return settings_ != nullptr ? settings_->getMaxEntryNumber() : -1;
}

int32_t HomeContext::findNearestLadderIndex(int32_t v) const {
    return model_ != nullptr ? model_->findNearestLadderIndex(v) : -1;
}

namespace {

// 0 stands for no base row, and both callers demand a value above 0, so such a row is neither too
// early nor next.
int32_t baseReleaseTrack(const GameData* row) {
    const Table23Data* base = findBaseTable23Row(row);
    return base != nullptr ? base->getInt3() : 0;
}

} // namespace

// True when the row lies at least two beyond the newest track number. With newest = 10, a row at
// 12 is too early (10 < 11), while 11 is not and belongs to isRowNextRelease.
bool HomeContext::isRowTooEarly(const GameData* row) const {
    const int32_t t = baseReleaseTrack(row);
    return settings_ != nullptr && t > 0 && int64_t{settings_->getNewestTrackNumber()} < int64_t{t} - 1;
}

bool HomeContext::isRowNextRelease(const GameData* row) const {
    const int32_t t = baseReleaseTrack(row);
    // The 64-bit sum keeps the + 1 from overflowing when the newest number is the largest 32-bit
    // value.
    return settings_ != nullptr && t > 0 && int64_t{t} == int64_t{settings_->getNewestTrackNumber()} + 1;
}

HomeModelItem* HomeContext::findEntryForRow(const PlayerState& state, const GameData* row) const {
    if (model_ == nullptr || row == nullptr) {
        return nullptr;
    }
    // Bit 0x10 of the player's value for this row picks which of the two lists is searched. The
    // other list is not tried when the row is missing from the chosen one.
    const bool second = (state.getListValue(7, row) & 0x10) != 0;
    for (const auto& item : second ? model_->moreEvents : model_->events) {
        if (item->row == row) {
            return item.get();
        }
    }
    return nullptr;
}

int32_t HomeContext::scaledByPercent(int32_t a) const {
    if (model_ == nullptr) {
        return 0;
    }
    // The product is formed in 64 bits before the division, which cuts towards zero: a = 15 at 150
    // percent is 2250 / 100 = 22, and a = -15 gives -22.
    return saturateToInt32(static_cast<int64_t>(a) * model_->getValueOrDefault(10055) / 100);
}

bool HomeContext::areBothFlagsOn() const {
    return model_ != nullptr && model_->getValueOrDefault(10023) == 1 && model_->getValueOrDefault(10024) == 1;
}

// A missing model still yields the model's own default for this id, unlike getValue10030, which
// falls back to 0.
int32_t HomeContext::getValue10053() const {
    return model_ != nullptr ? model_->getValueOrDefault(10053) : HomeModel::defaultValue(10053);
}

int32_t HomeContext::getValue10030() const {
    return model_ != nullptr ? model_->getValueOrDefault(10030) : 0;
}

// The range check comes first because shifting a 32-bit value by a negative amount or by 32 and
// more is undefined. Config value 5 has bits 0 and 2 set, so n = 1 gives false. The unsigned cast
// lets bit 31 be tested like the others.
bool HomeContext::isConfigValueBitSet(int n) const {
    if (n < 0 || n > 31) {
        return false;
    }
    return ((static_cast<uint32_t>(getConfigValue(28, 0)) >> n) & 1u) != 0;
}

// 0 is returned both for a missing entry and for one whose value is 0; use findEntry to tell them
// apart.
int32_t HomeContext::entryStartFor(int32_t number) const {
    const ProgressItem* item = findEntry(number);
    return item != nullptr ? item->value : 0;
}

// Removes all entries with this number and returns how many there were. The items are destroyed
// with their owning pointers, so pointers to them kept elsewhere become invalid.
int HomeContext::removeEntriesNumbered(int32_t number) {
    if (settings_ == nullptr) {
        return 0;
    }
    auto& items = settings_->entries;
    const size_t before = items.size();
    std::erase_if(items, [number](const std::unique_ptr<ProgressItem>& item) { return item->number == number; });
    return static_cast<int>(before - items.size());
}

bool HomeContext::isHeld(const GameData* row) const { return settings_ != nullptr && settings_->isHeld(row); }

// A null item or missing settings gives false, so false does not by itself mean that the item is
// owned.
bool HomeContext::checkItem(const GameData* item) const {
    return settings_ != nullptr && item != nullptr && !settings_->ownsItem(item);
}

namespace {

// The table id has to be checked first, because static_cast does no check of its own and a row of
// another table would be read as the wrong type.
const Table23Data* asItem(const GameData* row) {
    return row != nullptr && row->getTableId() == 23 ? static_cast<const Table23Data*>(row) : nullptr;
}

} // namespace

void HomeContext::replaceUnlockedItem(const GameData* item) {
    const Table23Data* added = asItem(item);
    if (added == nullptr) {
        return;
    }
    // Two items clash when both the referenced row and the parameter agree. Clearing them first
    // leaves one item per such pair, and an item already in the list moves to the end. Rows of
    // other tables stay.
    std::erase_if(rows, [added](const GameData* row) {
        const Table23Data* other = asItem(row);
        return other != nullptr && other->getReferencedRow().get() == added->getReferencedRow().get() &&
               other->getParam() == added->getParam();
    });
    rows.push_back(item);
    getEventSink()->onUnlockedItemReplaced(item);
}

const GameData* HomeContext::findUnlockedItem(int32_t param, const GameData* character) const {
    for (const GameData* row : rows) {
        const Table23Data* item = asItem(row);
        if (item != nullptr && item->getParam() == param && item->getReferencedRow().get() == character) {
            return row;
        }
    }
    return nullptr;
}

void HomeContext::setSlotAssignment(const GameData* item, const GameData* choice, int32_t slot) {
    // Must come before the add: run afterwards, it would also remove the new link, which has the
    // same item and slot.
    removeSlotAssignments(item, slot);
    addRowItemEntry(item, choice, slot);
    getEventSink()->onSlotAssignmentSet(item, choice, slot);
}

// The reference points into the rowLinks vector, so use it before anything else is added or
// removed there.
RowItemEntry& HomeContext::addRowItemEntry(const GameData* row, const GameData* item, int32_t value) {
    rowLinks.push_back({row, item, value});
    return rowLinks.back();
}

// A negative slot acts as a wildcard. If an item has links in slots 0, 1 and 2, slot 1 removes one
// link and -1 removes all three. The return value is the number removed.
int HomeContext::removeSlotAssignments(const GameData* item, int32_t slot) {
    const size_t before = rowLinks.size();
    std::erase_if(rowLinks, [item, slot](const HomeRowLink& link) {
        return link.first == item && (slot < 0 || link.value == slot);
    });
    return static_cast<int>(before - rowLinks.size());
}

// With create set, a missing group is added for the row, but a null row does not get a group.
// rowGroups owns the result.
RowGroup* HomeContext::findRowGroup(const GameData* row, bool create) {
    if (RowGroup* group = rowGroups.find(row)) {
        return group;
    }
    if (!create || row == nullptr) {
        return nullptr;
    }
    return rowGroups.add(std::make_unique<RowGroup>(row));
}

const GameData* HomeContext::findSlotAssignment(const GameData* row, int32_t slot) const {
    for (const HomeRowLink& link : rowLinks) {
        if (link.first == row && link.value == slot) {
            return link.second;
        }
    }
    return nullptr;
}

bool HomeContext::selectionContains(const GameData* row, const GameData* choice) const {
    if (row == nullptr || choice == nullptr) {
        return false;
    }
    for (const auto& group : rowGroups) {
        if (group->head == row) {
            // The first group headed by the row settles the answer; a further group with the same
            // head would not be looked at.
            return std::find(group->rows.begin(), group->rows.end(), choice) != group->rows.end();
        }
    }
    return false;
}

RewardBundle* HomeContext::findOfferForRow(const GameData* row) const {
    return settings_ != nullptr ? settings_->findOfferForRow(row) : nullptr;
}

const GameData* HomeContext::findSelectedForRow(const GameData* row, int32_t slot) const {
    // Slot 0 reads the group's second row and slot 1 its third. Another number is reported as an
    // error, whereas a null row or an unknown one quietly gives null.
    if (slot < 0 || slot > 1) {
        reportError(String::format("HomeContext: no selection slot %d", slot).c_str(), false);
        return nullptr;
    }
    if (row == nullptr) {
        return nullptr;
    }
    for (const auto& group : rowGroups) {
        if (group->head == row) {
            return slot == 0 ? group->second : group->third;
        }
    }
    return nullptr;
}

bool HomeContext::isClaimKeyFree(int32_t key) const {
    return std::find(pendingClaimKeys_.begin(), pendingClaimKeys_.end(), key) == pendingClaimKeys_.end();
}

// Null and repeated items are turned away here, which is why removeNewItem can stop after one
// erase.
void HomeContext::addNewItem(const GameData* item) {
    if (item != nullptr && !findNewItem(item)) {
        newItems_.push_back(item);
    }
}

bool HomeContext::removeNewItem(const GameData* item) {
    const auto it = std::find(newItems_.begin(), newItems_.end(), item);
    if (it == newItems_.end()) {
        return false;
    }
    newItems_.erase(it);
    return true;
}

bool HomeContext::findNewItem(const GameData* item) const {
    return item != nullptr && std::find(newItems_.begin(), newItems_.end(), item) != newItems_.end();
}

int32_t HomeContext::countNewItemsOfRow(const GameData* row, int32_t param) const {
    int32_t count = 0;
    for (const GameData* item : newItems_) {
        // The item is dereferenced without a null check, relying on addNewItem to refuse null.
        // Items of other tables are skipped, not counted.
        const auto* entry = item->getTableId() == 23 ? static_cast<const Table23Data*>(item) : nullptr;
        if (entry != nullptr && entry->getParam() == param && entry->getReferencedRow().row() == row) {
            ++count;
        }
    }
    return count;
}

void HomeContext::removePendingClaimKey(int32_t key) {
    // The first occurrence only: a key sent twice waits for both confirmations.
    if (const auto it = std::find(pendingClaimKeys_.begin(), pendingClaimKeys_.end(), key); it != pendingClaimKeys_.end()) {
        // With key 5 held twice, isClaimKeyFree(5) is still false after one removal and becomes
        // true after the second.
        pendingClaimKeys_.erase(it);
    }
}

bool HomeContext::findClaimedTriple(int32_t kind, int32_t value, int32_t key) const {
    const ClaimedTriple wanted{kind, value, key};
    return std::find(claimedTriples_.begin(), claimedTriples_.end(), wanted) != claimedTriples_.end();
}

void HomeContext::replaceTriple(int32_t kind, int32_t value, int32_t key) {
    const ClaimedTriple triple{kind, value, key};
    // An equal triple is taken out before the append, so repeating a call moves it to the end and
    // does not store it twice.
    std::erase(claimedTriples_, triple);
    claimedTriples_.push_back(triple);
}

// The first triple in storage order with this kind and key decides. 0 can mean either a stored 0
// or no match.
int32_t HomeContext::getTripleValue(int32_t kind, int32_t key) const {
    for (const ClaimedTriple& triple : claimedTriples_) {
        if (triple.kind == kind && triple.key == key) {
            return triple.value;
        }
    }
    return 0;
}

void HomeContext::insertEntry(std::unique_ptr<HomeEntry> entry) {
    if (entry != nullptr) {
        // New entries go to the front, while decode appends at the back, so findHomeEntry meets an
        // inserted entry before a decoded one with the same number. Refusing null lets the loops
        // over entries dereference without checks.
        entries.insert(entries.begin(), std::move(entry));
    }
}

HomeEntry* HomeContext::findHomeEntry(int32_t number) const {
    for (const auto& entry : entries) {
        if (entry->number == number) {
            return entry.get();
        }
    }
    return nullptr;
}

} // namespace ql
