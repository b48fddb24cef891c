/*
 * Answers questions about home entries by kind and mode id, without keeping any state between
 * calls. One group works on plain facts, switches and records that the caller passes in; the other
 * reads the HomeModel, and entryFacts and notifySwitches turn model data into input for the first
 * group. The map queries all start from entry 20, and findEntryForMode relies on currentMapEntry
 * for the map kinds, so the entry order of the model affects both.
 */
#include "home/EntryQueries.h"

#include "home/HomeModel.h"
#include "home/ThemeEntry.h"

#include <algorithm>
#include <climits>

namespace ql {

namespace {

constexpr int32_t kDuoMode = 9;
constexpr int32_t kListedState = 7;

bool isMapKind(int32_t kind) { return kind >= 20 && kind <= 29; }
bool isExtraKind(int32_t kind) { return kind == 8 || kind == 10 || kind == 11; }

} // namespace

// The mask covers modes 6 to 28, bit 0 standing for mode 6, and modes outside that window are
// allowed. Mode 9 is bit 3, which is set; mode 24 is bit 18, which is clear. The range test must
// come before the shift, because shifting by 32 or more is undefined, and the 64-bit difference
// cannot overflow.
bool modeAllowsStart(int32_t modeId) {
    const int64_t bit = static_cast<int64_t>(modeId) - 6;
    return bit < 0 || bit > 22 || (0x3BFCFCu >> bit & 1u) != 0;
}

// Same bit layout as in modeAllowsStart, but modes outside the window are refused. Mode 15 is bit
// 9, which is set; mode 7 is bit 1, which is clear, so mode 7 cannot start and is still no team
// mode.
bool isTeamMode(int32_t modeId) {
    const int64_t bit = static_cast<int64_t>(modeId) - 6;
    return bit >= 0 && bit <= 22 && (0x440301u >> bit & 1u) != 0;
}

bool isDuoMode(int32_t modeId) { return modeId == kDuoMode; }

// The pairing goes one way: kind 2 gives 5, but 5 gives -1.
int32_t pairedEntryKind(int32_t kind) {
    switch (kind) {
    case 2: return 5;
    case 10: return 11;
    case 14: return 15;
    default: return -1;
    }
}

int32_t entryKindForMode(std::span<const EntryFacts> entries, int32_t modeId) {
    for (const EntryFacts& entry : entries) {
        if (entry.modeId == modeId) {
            return entry.kind;
        }
    }
    // A result of 4 does not tell a found entry of kind 4 from no entry at all.
    return 4;
}

bool entryIsNotifiable(const EntryFacts* entry, const NotifySwitches& switches, bool strict) {
    if (entry == nullptr) {
        return false;
    }
    const int32_t kind = entry->kind;
    if (strict) {
        // These kinds pass the strict check whatever their list state; other kinds need state 7.
        const bool alwaysListed = kind == 9 || kind == 12 || kind == 13 || kind == 20 || (kind >= 14 && kind <= 17);
        if (!alwaysListed && entry->listState != kListedState) {
            return false;
        }
    }
    if (isDuoMode(entry->modeId) && kind != 20) {
        return false;
    }
    // The strict check looks at kindEntryFound in place of the extraKinds switch. A kind 8 entry
    // in list state 7 thus passes with that switch off, as long as kindEntryFound is false and its
    // mode is not 9.
    if (strict ? entry->kindEntryFound : (isExtraKind(kind) && !switches.extraKinds)) {
        return false;
    }
    // Kind 15 is refused whatever the switches say, so pairedKinds in effect decides kind 14
    // alone.
    if ((kind == 9 && !switches.duoKind) || (isMapKind(kind) && !switches.mapKinds) ||
        ((kind == 14 || kind == 15) && !switches.pairedKinds) || kind == 15) {
        return false;
    }
    return switches.groupKinds || (kind != 16 && kind != 17);
}

bool entryIsNotifiableLater(const EntryFacts* entry, const NotifySwitches& switches) {
    if (entry == nullptr) {
        return false;
    }
    const int32_t kind = entry->kind;
    // These kinds are exempt from the duo mode refusal below, but still have to pass their
    // switches: kind 16 in mode 9 needs groupKinds.
    const bool kindPasses = kind == 9 || kind == 12 || kind == 13 || kind == 16 || kind == 18 || kind == 20;
    if (!kindPasses && isDuoMode(entry->modeId)) {
        return false;
    }
    // Of the map kinds just 20 can pass here. Kind 21 with mapKinds on may be told for the current
    // run, but not for a later one.
    if ((isExtraKind(kind) && !switches.extraKinds) || (kind == 9 && !switches.duoKind) || (kind >= 21 && kind <= 29) ||
        (kind == 20 && !switches.mapKinds) || ((kind == 14 || kind == 15) && !switches.pairedKinds) || kind == 15) {
        return false;
    }
    return switches.groupKinds || (kind != 16 && kind != 17);
}

// listState and kindEntryFound keep their defaults of 0 and false, so a strict check needs the
// caller to set them.
EntryFacts entryFacts(const ProfileEntry& entry) {
    EntryFacts facts;
    facts.kind = entry.getId();
    facts.modeId = entry.getKind();
    return facts;
}

// Mind the polarity: values 22 and 10046 switch on at 1, while 36, 35 and 73 switch on at 0.
NotifySwitches notifySwitches(const HomeModel& model) {
    NotifySwitches switches;
    switches.extraKinds = model.getIntValue(22, 1) == 1;
    switches.mapKinds = model.getIntValue(36, 0) == 0;
    switches.duoKind = model.getIntValue(35, 1) == 0;
    switches.pairedKinds = model.getIntValue(73, 0) == 0;
    switches.groupKinds = model.getIntValue(10046, 0) == 1;
    return switches;
}

int32_t mapStepsLeft(const HomeModel& model) {
    const int32_t limit = model.getIntValue(map_entries::kLimitValue, 0);
    const ProfileEntry* first = model.findProfileEntry(map_entries::kFirstKind);
    if (first == nullptr) {
        return limit;
    }
    // The result may be negative: a limit of 5 with stage 7 gives -2, which hasMapStepLeft treats
    // as no step left.
    const int64_t left = static_cast<int64_t>(limit) - themeValue(*first, ThemeValue::kStage);
    return static_cast<int32_t>(std::clamp<int64_t>(left, INT32_MIN, INT32_MAX));
}

bool hasMapStepLeft(const HomeModel& model) {
    const ProfileEntry* first = model.findProfileEntry(map_entries::kFirstKind);
    return (first != nullptr && first->flag != 0) || mapStepsLeft(model) > 0;
}

// Lays the map entries end to end from 0 and returns the one whose half-open range holds the
// count. Widths 3 and 2 cover 0 to 2 and 3 to 4, so count 3 gives the second entry and count 5
// gives null. Entry 20 takes its own place in the row.
const ProfileEntry* currentMapEntry(const HomeModel& model) {
    const ProfileEntry* first = model.findProfileEntry(map_entries::kFirstKind);
    if (first == nullptr) {
        return nullptr;
    }
    const int64_t count = first->count;
    int64_t start = 0;
    for (int i = 0; i < model.profileEntryCount(); ++i) {
        const ProfileEntry* entry = model.profileEntryAt(i);
        if (entry == nullptr || !isMapKind(entry->getId())) {
            continue;
        }
        // A negative width counts as 0, and an entry of width 0 covers nothing, so it is never
        // returned. The 64-bit sum cannot overflow over the widths.
        const int64_t end = start + std::max(0, entry->width);
        if (count >= start && count < end) {
            return entry;
        }
        start = end;
    }
    return nullptr;
}

bool isCurrentMapEntry(const HomeModel& model, const ProfileEntry* entry) {
    const ProfileEntry* current = currentMapEntry(model);
    // Kinds are compared, not pointers, so another entry object of the same kind also counts as
    // current.
    return current != nullptr && entry != nullptr && current->getId() == entry->getId();
}

const ProfileEntry* findEntryForMode(const HomeModel& model, int32_t modeId, const KindLockTest& locked) {
    for (int i = 0; i < model.profileEntryCount(); ++i) {
        const ProfileEntry* entry = model.profileEntryAt(i);
        if (entry == nullptr || entry->getKind() != modeId) {
            continue;
        }
        const int32_t kind = entry->getId();
        // An empty test locks nothing; calling it without this check would throw. A locked or
        // refused entry does not end the search, so a later entry of the same mode can still be
        // returned.
        if (locked && locked(kind)) {
            continue;
        }
        bool passes = true;
        if (kind == 10 || kind == 11) {
            passes = model.getIntValue(22, 1) == 1;
        } else if (kind == 9) {
            passes = model.getIntValue(35, 1) == 0;
        } else if (isMapKind(kind)) {
            const ProfileEntry* first = model.findProfileEntry(map_entries::kFirstKind);
            passes = model.getIntValue(36, 0) == 0 && first != nullptr &&
                     first->getKind() < model.getIntValue(map_entries::kLimitValue, 0) &&
                     isCurrentMapEntry(model, entry);
        }
        if (passes) {
            return entry;
        }
    }
    return nullptr;
}

namespace {

bool seen(const LinkedRecord& record, bool includeHidden) { return includeHidden || !record.hidden; }

} // namespace

// A record with a null row and mode -1 matches any row and entry, but its value must still be
// equal.
bool hasLinkedRecordFor(std::span<const LinkedRecord> records, bool includeHidden, const GameData* row,
                        const ProfileEntry* entry, int32_t value) {
    if (row == nullptr || entry == nullptr) {
        return false;
    }
    const int32_t mode = entry->getKind();
    for (const LinkedRecord& record : records) {
        if (seen(record, includeHidden) && (record.row == nullptr || record.row == row) &&
            (record.modeId == -1 || record.modeId == mode) && record.value == value) {
            return true;
        }
    }
    return false;
}

int countLinkedRecordsForMode(std::span<const LinkedRecord> records, bool includeHidden, const ProfileEntry* entry) {
    const int32_t mode = entry != nullptr ? entry->getKind() : -1;
    // Wildcard records have mode -1 too, so without this return an entry of mode -1 would count
    // them. For other modes they are not counted, unlike in hasLinkedRecordFor.
    if (mode == -1) {
        return 0;
    }
    int count = 0;
    for (const LinkedRecord& record : records) {
        if (seen(record, includeHidden) && record.modeId == mode) {
            ++count;
        }
    }
    return count;
}

bool hasLinkedRecordForMode(std::span<const LinkedRecord> records, bool includeHidden, const ProfileEntry* entry) {
    return countLinkedRecordsForMode(records, includeHidden, entry) > 0;
}

} // namespace ql
