#pragma once

#include "ui/Popup.h"

// The room popup (kind 32): the player forms and manages a room from it. It shows the held room's code,
// the create-room and join buttons, the room message button, the options button and four option toggles
// (two of the home configuration's values, the solo option and the room's fourth flag). The home screen
// opens it from its room buttons; an empty room slot opens it in invite mode for its team. One at a time.
// Main thread only.

namespace ql {

class Button;
class GameButton;
class MovieClip;
class ToggleWidget;

class RoomPopup final : public Popup {
public:
    static constexpr int kKind = 32;
    // The home configuration values the toggles show.
    static constexpr int32_t kToggleAValue = 7;
    static constexpr int32_t kToggleBValue = 17;
    static constexpr int32_t kToggleBHiddenValue = 15;
    static constexpr int32_t kSoloValue = 21;
    static constexpr int32_t kJoinRestrictionValue = 103;
    static constexpr float kDimmedAlpha = 0.4f;

    // team and mode (1: invite mode from a room slot); focusKind the list entry to bring forward.
    RoomPopup(int team, int mode, int focusKind);
    ~RoomPopup() override;

    bool isInviteMode() const { return mode_ == 1; }
    int getTeam() const { return team_; }
    // The list's focus (the list of players is not shown here: nothing to focus).
    bool focusListEntry(int kind);
    // The server confirmed toggle A: it shows the configuration value again.
    void onToggleAConfirmed();
    // The server set a configuration flag (its id): flag 7 confirms toggle A.
    void onServerValue(int64_t value, const String& text) override;
    // The solo option: refused (a floating text) while the room is shared; else command 544 with the
    // negation of configuration value 21. True when the command was given.
    static bool toggleCOption();

    void onButtonPressed(Button& button) override;
    void update(float dt) override;

    GameButton* optionsButton() const { return optionsButton_; }
    GameButton* createRoomButton() const { return createRoomButton_; }
    GameButton* joinButton() const { return joinButton_; }
    GameButton* messageButton() const { return messageButton_; }
    Button* hintButton() const { return hintButton_; }
    ToggleWidget* toggle(int index) const { return toggles_[index]; }
    bool createRoomUsed() const { return createRoomUsed_; }
    bool toggleAPending() const { return toggleAPending_; }
    const String& lastNotice() const { return lastNotice_; }

private:
    void notice(const char* key, const char* fallback);
    void refreshToggle(int index, int state, float alpha, bool disabled);

    int team_;
    int mode_;
    Button* hintButton_ = nullptr;
    DisplayObject* emptyStateArea_ = nullptr;
    GameButton* optionsButton_ = nullptr;
    GameButton* createRoomButton_ = nullptr;
    GameButton* joinButton_ = nullptr;
    GameButton* messageButton_ = nullptr;
    ToggleWidget* toggles_[4] = {};
    bool createRoomUsed_ = false;
    bool toggleAPending_ = false;
    String lastNotice_;
};

// Registers kind 32 (part of the screens' popup kinds).
void registerRoomPopupKind();

} // namespace ql
