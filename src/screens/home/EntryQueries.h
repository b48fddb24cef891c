#pragma once

#include <cstdint>
#include <span>

// The questions the home screen, its entry buttons and the room popups ask about the home's playable
// entries by their kind and mode id: team and duo modes, paired kinds, the kind of a mode, and whether an
// entry's timers may be told to the player as a local notification (now, or later on).

namespace ql {

// What the queries read of an entry: its kind, its mode id, its list state and whether an entry of its
// kind is found (the strict notification check).
struct EntryFacts {
    int32_t kind = 0;
    int32_t modeId = -1;
    int32_t listState = 0;
    bool kindEntryFound = false;
};

// The switches of the home's configuration the notification filters read.
struct NotifySwitches {
    bool extraKinds = true;  // kinds 8, 10 and 11 (configuration value 22 is 1)
    bool mapKinds = true;    // the map kinds (value 36 is 0)
    bool duoKind = false;    // kind 9 (value 35 is 0)
    bool pairedKinds = true; // kinds 14 and 15 (value 73 is 0)
    bool groupKinds = false; // kinds 16 and 17 (value 10046 is 1)
};

// Mode ids 6, 14, 15, 24 and 28.
bool isTeamMode(int32_t modeId);
bool isDuoMode(int32_t modeId);
// 5 for kind 2, 11 for 10, 15 for 14, else -1.
int32_t pairedEntryKind(int32_t kind);
// The kind of the first entry of the mode id; 4 when none has it.
int32_t entryKindForMode(std::span<const EntryFacts> entries, int32_t modeId);
// Whether the entry's timers are told for the current run (strict: the narrower check other screens use).
bool entryIsNotifiable(const EntryFacts* entry, const NotifySwitches& switches, bool strict);
// Whether they are told for a later run.
bool entryIsNotifiableLater(const EntryFacts* entry, const NotifySwitches& switches);

} // namespace ql
