#pragma once

#include <cstdint>
#include <memory>

#include "core/LongId.h"
#include "core/String.h"

// The home screen's selected entry: the home entry the play button starts, chosen from the held room (the
// room's entry) or from the player's stored choice, and the entry panel that shows it (the play buttons
// and their title, the entry selector's label and badge, the entry's name, kind text and count, the kind
// icon area, the entry and entry info buttons). Main thread only.

namespace ql {

class GameData;
class HomeLayoutScreen;
class HomeModel;
class ProfileEntry;
class Table15Data;
class TeamRoom;

// What a refresh reads of the home: its model, the lock test, the held room and the local player.
struct SelectedEntrySource {
    const HomeModel* model = nullptr;
    const TeamRoom* room = nullptr;
    LongId localPlayer;
    bool (*locked)(const void* owner, int32_t kind) = nullptr;
    const void* lockOwner = nullptr;
    bool isLocked(int32_t kind) const { return locked != nullptr && locked(lockOwner, kind); }
};

class SelectedEntryPanel {
public:
    // The selector's labels: no news, news, a guest's room.
    static constexpr const char kIdleLabel[] = "idle";
    static constexpr const char kNewLabel[] = "new";
    static constexpr const char kGuestLabel[] = "guest";
    // The play titles: alone or leading, and a member ready or not.
    static constexpr const char kPlayTextKey[] = "home.play";
    static constexpr const char kReadyTextKey[] = "home.play_ready";
    static constexpr const char kNotReadyTextKey[] = "home.play_not_ready";
    static constexpr const char kGuestTextKey[] = "home.entry_guest";
    // The kind text of a kind value, and the stored names and texts of the entries without a row.
    static constexpr const char kKindTextFormat[] = "TID_GAME_MODE_%d";
    static constexpr const char kGroupEntryName[] = "home.entry_group";
    static constexpr const char kGroupEntryKindText[] = "home.entry_group_kind";
    static constexpr const char kCardEntryName[] = "home.entry_card";
    static constexpr const char kEventEntryName[] = "home.entry_event";
    static constexpr const char kFirstEventKindText[] = "home.entry_event_kind_a";
    static constexpr const char kSecondEventKindText[] = "home.entry_event_kind_b";
    static constexpr const char kCountText[] = "home.entry_count";
    static constexpr const char kCountSeparator[] = ": ";
    static constexpr const char kEntry12Name[] = "home.entry_12";
    static constexpr const char kEntry13Name[] = "home.entry_13";
    // The name colour of entry 17.
    static constexpr int32_t kGroupNameColour = -498845;

    explicit SelectedEntryPanel(HomeLayoutScreen& screen) : screen_(screen) {}

    // Chooses the selected entry and fills the panel (the source of the running home when none is given).
    void refresh();
    void refresh(const SelectedEntrySource& source);

    // The selected entry of the model the last refresh read (null: none).
    const ProfileEntry* entry() const;
    // The selected entry's row; without an entry, the held room's mode row; else null.
    const GameData* selectedRow() const;
    // 3 when the selected entry's game mode plays three characters a side (mode 24), else 1.
    int teamSize() const;
    // The kind value and name shown, and how often the selector's clip played.
    int32_t kindValue() const { return kindValue_; }
    const String& name() const { return name_; }
    const String& playTitle() const { return playTitle_; }
    int selectorPlays() const { return selectorPlays_; }

private:
    void apply(const SelectedEntrySource& source);
    void chooseEntry(const SelectedEntrySource& source, bool& suppressPlay);
    void fillNameAndKind();
    void showSelector(const SelectedEntrySource& source);

    HomeLayoutScreen& screen_;
    const ProfileEntry* entry_ = nullptr; // during a refresh only
    int32_t entryId_ = -1;
    const HomeModel* model_ = nullptr;
    bool followsHome_ = false;
    const Table15Data* row_ = nullptr;
    const GameData* roomRow_ = nullptr;
    std::unique_ptr<LongId> roomSettingsId_;
    int32_t roomKind_ = -1;
    bool roomInStateOne_ = false;
    bool guest_ = false;
    int32_t kindValue_ = 0;
    String name_;
    String playTitle_;
    int selectorPlays_ = 0;
    int badgeCount_ = 0;
    bool refreshed_ = false;
};

// The selector text of an entry's kind value; entry 18 shows its record's name (or the stored card text).
String entryKindText(int32_t entryId, int32_t kindValue, const String& recordName = String());

} // namespace ql
