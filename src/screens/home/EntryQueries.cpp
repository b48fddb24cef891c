/*
 * Answers questions about kinds and modes from plain values, with no access to the home model and
 * no state of its own. The two notification filters work by rejection: each step returns false for
 * a mode, kind or switch that rules the entry out, and an entry that passes them reaches the
 * group-kind test at the end.
 */
#include "screens/home/EntryQueries.h"

namespace ql {

namespace {

constexpr int32_t kDuoMode = 9;
constexpr int32_t kListedState = 7;

bool isMapKind(int32_t kind) { return kind >= 20 && kind <= 29; }
bool isExtraKind(int32_t kind) { return kind == 8 || kind == 10 || kind == 11; }

} // namespace

bool isTeamMode(int32_t modeId) {
    const int64_t bit = static_cast<int64_t>(modeId) - 6;
    // Bit n of the mask stands for mode n + 6: mode 14 gives bit 8, which is set, and mode 16
    // gives bit 10, which is not. The range test must come first, since shifting by a negative
    // amount or by 32 and more is undefined. The 64-bit subtraction cannot overflow for very low
    // ids.
    return bit >= 0 && bit <= 22 && (0x440301u >> bit & 1u) != 0;
}

bool isDuoMode(int32_t modeId) { return modeId == kDuoMode; }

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
    return 4;
}

bool entryIsNotifiable(const EntryFacts* entry, const NotifySwitches& switches, bool strict) {
    if (entry == nullptr) {
        return false;
    }
    const int32_t kind = entry->kind;
    if (strict) {
        const bool alwaysListed = kind == 9 || kind == 12 || kind == 13 || kind == 20 || (kind >= 14 && kind <= 17);
        if (!alwaysListed && entry->listState != kListedState) {
            return false;
        }
    }
    if (isDuoMode(entry->modeId) && kind != 20) {
        return false;
    }
    // The strict check looks at kindEntryFound here and leaves extraKinds unread; the normal check
    // does the reverse.
    if (strict ? entry->kindEntryFound : (isExtraKind(kind) && !switches.extraKinds)) {
        return false;
    }
    // Kind 15 fails whatever pairedKinds says, so that switch decides only kind 14.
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
    // These kinds may be in mode 9 and still pass, which is wider than the check for the current
    // run: kind 12 in mode 9 passes here and fails there.
    const bool kindPasses = kind == 9 || kind == 12 || kind == 13 || kind == 16 || kind == 18 || kind == 20;
    if (!kindPasses && isDuoMode(entry->modeId)) {
        return false;
    }
    // Of the map kinds only 20 depends on mapKinds; 21 to 29 fail with the switch on or off.
    if ((isExtraKind(kind) && !switches.extraKinds) || (kind == 9 && !switches.duoKind) || (kind >= 21 && kind <= 29) ||
        (kind == 20 && !switches.mapKinds) || ((kind == 14 || kind == 15) && !switches.pairedKinds) || kind == 15) {
        return false;
    }
    return switches.groupKinds || (kind != 16 && kind != 17);
}

} // namespace ql
