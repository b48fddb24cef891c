#pragma once

#include <cstdint>
#include <functional>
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
// Whether an entry of the mode may start a room's battle: every mode but 6, 7, 14, 15, 24 and 28.
bool modeAllowsStart(int32_t modeId);
// 5 for kind 2, 11 for 10, 15 for 14, else -1.
int32_t pairedEntryKind(int32_t kind);
// The kind of the first entry of the mode id; 4 when none has it.
int32_t entryKindForMode(std::span<const EntryFacts> entries, int32_t modeId);
// Whether the entry's timers are told for the current run (strict: the narrower check other screens use).
bool entryIsNotifiable(const EntryFacts* entry, const NotifySwitches& switches, bool strict);
// Whether they are told for a later run.
bool entryIsNotifiableLater(const EntryFacts* entry, const NotifySwitches& switches);

class GameData;
class HomeModel;
class ProfileEntry;

// The facts of a model entry: its id is its kind, its game mode (getKind) its mode id.
EntryFacts entryFacts(const ProfileEntry& entry);
// The switches as the model's configuration values 22, 36, 35, 73 and 10046 set them.
NotifySwitches notifySwitches(const HomeModel& model);

// The home context's lock test for an entry kind.
using KindLockTest = std::function<bool(int32_t kind)>;

// The map entries (kinds 20 to 29). Entry 20 holds the player's map count (its count), the steps done
// (its stage value) and its flag; each map entry covers as many counts as its width, one after the other
// in the model's entry order, from 0.
namespace map_entries {
inline constexpr int32_t kFirstKind = 20;
inline constexpr int32_t kLastKind = 29;
inline constexpr int32_t kLimitValue = 28; // the configuration value of the map limit
} // namespace map_entries
// The map limit less the steps of entry 20 (the limit alone without the entry).
int32_t mapStepsLeft(const HomeModel& model);
// Entry 20's flag is set, or a step is left.
bool hasMapStepLeft(const HomeModel& model);
// The map entry whose range holds entry 20's count; null when none does (or without entry 20).
const ProfileEntry* currentMapEntry(const HomeModel& model);
bool isCurrentMapEntry(const HomeModel& model, const ProfileEntry* entry);

// The first entry of the mode id that is not locked and that its kind's rule lets through: 10 and 11 while
// configuration value 22 is 1, 9 while value 35 is 0, the map kinds while value 36 is 0, entry 20's mode
// is below the map limit and the entry is the current map entry; every other kind always.
const ProfileEntry* findEntryForMode(const HomeModel& model, int32_t modeId, const KindLockTest& locked);

// A record linked to entries: its row (null: any row), its mode id (-1: any mode), its value and whether
// it is hidden (seen only when hidden records are asked for).
struct LinkedRecord {
    const GameData* row = nullptr;
    int32_t modeId = -1;
    int32_t value = 0;
    bool hidden = false;
};
// A record for the row and the entry's mode with the value; false without a row or an entry.
bool hasLinkedRecordFor(std::span<const LinkedRecord> records, bool includeHidden, const GameData* row,
                        const ProfileEntry* entry, int32_t value);
// Records of exactly the entry's mode id (none for mode -1 or no entry).
bool hasLinkedRecordForMode(std::span<const LinkedRecord> records, bool includeHidden, const ProfileEntry* entry);
int countLinkedRecordsForMode(std::span<const LinkedRecord> records, bool includeHidden, const ProfileEntry* entry);

} // namespace ql
