#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// The home's battle-start routine: the request an online battle begins with. Called with a battle type:
// 4 and 7 ask for a matched battle (14118, request kind 8), 6 sends nothing, 3 is the battle on the
// device (not started here: nothing is sent), any other type asks for the chosen battle (14103) with the
// chosen row (the home's first battle row when the caller gave none), the extra rows, the selected
// entry's two ints and the client flags word. Nothing happens while a popup of kind 0, 92 or 143 is open.
// Main thread only; the messages go through MessageManager::global().

namespace ql {

class GameData;
class HomeModel;

// The battle entry the home has selected (its id and kind travel in 14103).
struct BattleStartEntry {
    int32_t entryId = -1;
    int32_t entryKind = -1;
};

struct BattleStartCall {
    int32_t battleType = 1;
    const GameData* chosenRow = nullptr;
    std::vector<const GameData*> extraRows;
    const GameData* secondRow = nullptr;
    const GameData* settingRow = nullptr;
    std::optional<BattleStartEntry> entry;
};

// The client flags word of 14103: the OR of three stored flag words, bit 21 when the first setting is 2,
// bit 11 when the second is 1 and bit 10 when the third is 1. Stored as keychain entries (decimal text)
// named by kStoredWordEntries and kSettingEntries; an absent or unreadable entry counts as 0.
struct BattleClientFlags {
    static constexpr const char* kStoredWordEntries[3] = {"battle_client_flags_a", "battle_client_flags_b",
                                                          "battle_client_flags_c"};
    static constexpr const char* kSettingEntries[3] = {"battle_setting_bit21", "battle_setting_bit11",
                                                       "battle_setting_bit10"};
    int32_t storedWords[3] = {0, 0, 0};
    int32_t settings[3] = {0, 0, 0};

    static BattleClientFlags load();
    int32_t word() const;
};

// Popup kinds during which the routine does nothing.
inline constexpr int kBattleStartBlockingPopups[3] = {0, 92, 143};
inline constexpr int32_t kBattleRequestKind = 8;

// The home's battle rows in list order (the rows of its offered events); empty without a model.
std::vector<const GameData*> homeBattleRows(const HomeModel* home);

// Runs the routine; answers the type of the message handed to the message manager (14103 or 14118), or 0
// when nothing was sent. `home` gives the default chosen row of 14103.
int32_t startHomeBattle(const BattleStartCall& call, const HomeModel* home);
// The same request without the popup check (the home screen's start has made it and opened its wait).
int32_t sendBattleStartRequest(const BattleStartCall& call, const HomeModel* home);

// The home's battle button without a party: type 1 with a selected entry, 4 without; the first row of the
// selection list is the chosen row, the others the extra rows. An empty selection list is the home's first
// battle row.
int32_t pressHomeBattleButton(const HomeModel* home, std::vector<const GameData*> selection,
                              const std::optional<BattleStartEntry>& selected);

// The home panel's automatic request: after the first delay, a second delay of 1.7 s plus a random number
// of milliseconds below 1,000; when that has passed, 14118 (kind 8, the two stored rows, automatic, the
// current entry's row) goes out, once; without a current entry the second delay is armed again. A request
// that cannot be sent is reported and the request ends there (failed()).
class AutomaticBattleRequest {
public:
    static constexpr float kSecondDelayBase = 1.7f;
    AutomaticBattleRequest(float firstDelay, const GameData* firstRow, const GameData* secondRow)
        : remaining_(firstDelay), firstRow_(firstRow), secondRow_(secondRow) {}
    // `currentRow`: the row of the panel's current entry (null without one). `randomMs` draws below its
    // argument (randomBelow by default). True when the request went out this step.
    bool update(float dt, const GameData* currentRow, int32_t (*randomMs)(int32_t) = nullptr);
    bool secondDelayArmed() const { return armed_; }
    float remaining() const { return remaining_; }
    int32_t sent() const { return sent_; }
    bool failed() const { return failed_; }

private:
    float remaining_;
    const GameData* firstRow_;
    const GameData* secondRow_;
    bool armed_ = false;
    bool failed_ = false;
    int32_t sent_ = 0;
};

} // namespace ql
