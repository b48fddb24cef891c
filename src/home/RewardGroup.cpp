/*
 * Reads, writes, copies, orders and publishes the reward steps a home command carries. A group
 * owns its steps but not the data rows they point at, so a clone has new steps with the same row
 * pointers. Sorting compares kind ranks first and then values looked up through the rows, where a
 * missing table-23 row counts as 0. The presentation list gives each callback its own deep copy
 * and puts off erasing removed entries until the outermost publish ends, so callbacks can change
 * the list while it is walked.
 */
#include "home/RewardGroup.h"

#include <algorithm>

#include "core/ByteStream.h"
#include "core/ChecksumSink.h"
#include "data/DataTable.h"
#include "data/GameData.h"
#include "data/RowFactory.h"
#include "data/rows/Table23Data.h"
#include "data/rows/Table52Data.h"
#include "home/HomeWire.h"

namespace ql {

namespace {

constexpr int32_t kCardKind = 11;
constexpr int32_t kNotCardTable = 76;

// Checks the table id and also the row class before the cast, because the static_cast itself
// verifies nothing. The helpers below rely on the null result to fall back to null or 0.
const Table23Data* asTable23(const GameData* row) {
    if (row == nullptr || row->getTableId() != 23 || row->getTable() == nullptr ||
        row->getTable()->getRowClassId() != rowClassId<Table23Data>()) {
        return nullptr;
    }
    return static_cast<const Table23Data*>(row);
}

// Higher first: negative when a's value is the higher one.
int higherFirst(int32_t a, int32_t b) {
    // Compares instead of subtracting, since the difference of two int32 values far apart can
    // overflow.
    return a > b ? -1 : (a < b ? 1 : 0);
}

int lowerFirst(int32_t a, int32_t b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

const GameData* modelEntryCharacter(const GameData* entry) {
    const Table23Data* row = asTable23(entry);
    return row != nullptr ? row->character.row() : nullptr;
}

int32_t modelEntryFirstInt(const GameData* entry) {
    const Table23Data* row = asTable23(entry);
    return row != nullptr ? row->getInt3() : 0;
}

// The row kind 9's first reference links to (its linked entry, for a row of table 23).
const GameData* linkedRowOf(const GameData* row) {
    const Table23Data* entry = asTable23(row);
    return entry != nullptr ? entry->getLinkedEntry() : nullptr;
}

} // namespace

// The read order is the wire order, which differs from the order of the fields in the struct:
// amount comes first, then row, then kind. It has to change together with encode.
void RewardStep::decode(ByteStream& stream) {
    amount = stream.readVarInt();
    row = stream.readDataReference();
    kind = stream.readVarInt();
    linkRow = stream.readDataReference();
    cardRow = stream.readDataReference();
    modelEntry = stream.readDataReference();
    intA = stream.readVarInt();
    intB = stream.readVarInt();
}

void RewardStep::encode(ChecksumSink& stream) const {
    stream.writeVarInt(amount);
    stream.writeDataReference(row);
    stream.writeVarInt(kind);
    stream.writeDataReference(linkRow);
    stream.writeDataReference(cardRow);
    stream.writeDataReference(modelEntry);
    stream.writeVarInt(intA);
    stream.writeVarInt(intB);
}

bool RewardStep::isCardStep() const {
    return kind == kCardKind && (cardRow == nullptr || cardRow->getTableId() != kNotCardTable);
}

RewardGroup::~RewardGroup() = default;

void RewardGroup::clear() {
    steps.clear();
}

void RewardGroup::decode(ByteStream& stream) {
    clear();
    style = stream.readVarInt();
    const int32_t count = home_wire::readListCount(stream);
    steps.reserve(static_cast<size_t>(count));
    // Testing the stream before each step ends the loop early when reading has failed, so the list
    // may hold fewer steps than the count announced.
    for (int32_t i = 0; i < count && home_wire::ok(stream); ++i) {
        auto step = std::make_unique<RewardStep>();
        step->decode(stream);
        steps.push_back(std::move(step));
    }
}

void RewardGroup::encode(ChecksumSink& stream) const {
    stream.writeVarInt(style);
    stream.writeVarInt(static_cast<int32_t>(steps.size()));
    for (const auto& step : steps) {
        step->encode(stream);
    }
}

std::unique_ptr<RewardGroup> RewardGroup::clone() const {
    auto copy = std::make_unique<RewardGroup>(style);
    copy->steps.reserve(steps.size());
    for (const auto& step : steps) {
        // The step's copy constructor copies the row pointers as they are, so both steps refer to
        // the same table rows.
        copy->steps.push_back(std::make_unique<RewardStep>(*step));
    }
    return copy;
}

bool RewardGroup::containsKind(int32_t kind) const {
    return std::any_of(steps.begin(), steps.end(), [kind](const auto& step) { return step->kind == kind; });
}

bool RewardGroup::isCardsOnly() const {
    return std::all_of(steps.begin(), steps.end(), [](const auto& step) { return step->isCardStep(); });
}

RewardGroupList copyRewardGroupList(const RewardGroupList& groups) {
    RewardGroupList copy;
    copy.reserve(groups.size());
    for (const auto& group : groups) {
        // Each group is dereferenced without a test, so the list must not hold null groups.
        copy.push_back(group->clone());
    }
    return copy;
}

void readRewardGroupList(ByteStream& stream, RewardGroupList& out) {
    home_wire::readRecords(stream, out);
}

void writeRewardGroupList(ChecksumSink& stream, const RewardGroupList& groups) {
    home_wire::writeRecords(stream, groups);
}

// The rank is the position in the table, so kinds 4 and 9 rank 1 and 4 and compare as -3, putting
// kind 4 first. Two different unlisted kinds share one rank and compare as equal.
int rewardStepKindRank(int32_t kind) {
    for (int i = 0; i < 10; ++i) {
        if (kRewardStepKindRanks[i] == kind) {
            return i;
        }
    }
    return kUnrankedStepKind;
}

int32_t rewardStepSortValue(const GameData* row) {
    const Table23Data* base = asTable23(row);
    if (base == nullptr) {
        // Only a row that is not a table-23 entry, such as a character, needs the lookup of its
        // base entry.
        base = row != nullptr ? findBaseTable23Row(row) : nullptr;
    }
    return base != nullptr ? base->getInt2() : 0;
}

int32_t rewardStepBaseSortValue(const GameData* row) {
    const Table23Data* base = row != nullptr ? findBaseTable23Row(row) : nullptr;
    return base != nullptr ? base->getInt2() : 0;
}

int compareRewardSteps(const RewardStep& a, const RewardStep& b) {
    if (a.kind != b.kind) {
        return compareKindsByRanking(a.kind, b.kind);
    }
    switch (a.kind) {
    case 1:
    case 6:
        return higherFirst(rewardStepBaseSortValue(a.row), rewardStepBaseSortValue(b.row));
    case 4: {
        // The first int decides alone unless both sides are equal; the characters' sort values
        // only break such a tie.
        const int first = lowerFirst(modelEntryFirstInt(a.modelEntry), modelEntryFirstInt(b.modelEntry));
        if (first != 0) {
            return first;
        }
        return higherFirst(rewardStepSortValue(modelEntryCharacter(a.modelEntry)),
                           rewardStepSortValue(modelEntryCharacter(b.modelEntry)));
    }
    case 9:
        return higherFirst(rewardStepSortValue(linkedRowOf(a.linkRow)), rewardStepSortValue(linkedRowOf(b.linkRow)));
    case kCardKind:
        return higherFirst(Table52Data::getKeyword3Code(a.cardRow), Table52Data::getKeyword3Code(b.cardRow));
    default:
        return 0;
    }
}

void sortRewardSteps(RewardStepList& steps) {
    // Steps that compare as equal keep the order they arrived in, which matters because many kinds
    // have no order among themselves.
    std::stable_sort(steps.begin(), steps.end(),
                     [](const auto& a, const auto& b) { return compareRewardSteps(*a, *b) < 0; });
}

bool rewardGroupsAreQuiet(const RewardGroupList& groups) {
    for (const auto& group : groups) {
        for (const auto& step : group->steps) {
            // One such step anywhere is enough to silence all the groups, so the search stops at
            // the first.
            if (step->intB == RewardStep::kQuietIntB) {
                return true;
            }
        }
    }
    return false;
}

void RewardPresentationList::add(const void* owner, Callback callback) {
    // An empty std::function would throw when called, so it is never stored.
    if (callback) {
        entries_.push_back(Entry{owner, std::move(callback), true});
    }
}

void RewardPresentationList::removeOwner(const void* owner) {
    for (Entry& entry : entries_) {
        if (entry.owner == owner) {
            entry.live = false;
        }
    }
    // Erasing during a publish would shift the entries under its running index, so then the entry
    // is only marked dead and publish erases it later.
    if (publishing_ == 0) {
        std::erase_if(entries_, [](const Entry& e) { return !e.live; });
    }
}

int RewardPresentationList::publish(const RewardGroupList& groups, int32_t type, int32_t argument) {
    int called = 0;
    // The count is taken before the first call, so a callback added during this publish is first
    // called by the next one.
    const size_t count = entries_.size();
    ++publishing_;
    for (size_t i = 0; i < count && i < entries_.size(); ++i) {
        if (!entries_[i].live) {
            continue;
        }
        const RewardGroupList copies = copyRewardGroupList(groups);
        const RewardGroupEvent event{&copies, type, argument};
        Callback callback = entries_[i].callback; // the entry may go while it runs
        callback(event);
        ++called;
    }
    // A callback may publish again, and only the outermost call brings the counter back to 0 and
    // sweeps out the dead entries.
    if (--publishing_ == 0) {
        std::erase_if(entries_, [](const Entry& e) { return !e.live; });
    }
    return called;
}

int RewardPresentationList::count() const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.live; }));
}

} // namespace ql
