#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ui/ActionSet.h"
#include "app/IntroMapPopup.h"
#include "port/device/Haptic.h"
#include "core/String.h"
#include "ui/Button.h"
#include "ui/ListLayout.h"
#include "ui/Popup.h"

// The team room's draft screen (popup kind 91) and its character cards, and the room-found popup (kind 92)
// that reveals the arena before the draft opens. Everything they show comes from the process's team room
// (home/TeamRoomState.h); every request goes through it. What a card shows and what a press on it does
// are the room model's decisions (home/TeamDraftModel.h); these classes apply them to the display tree.
// Main thread only.

namespace ql {

class ClipFile;
class GameData;
class HomeMode;
class HomeModelItem;
class MovieClip;
class PlayerState;
class ScrollView;
class TeamMemberCard;
class TeamRoomState;
class TextField;

namespace team_draft {
inline constexpr int kDraftPopupKind = 91;
inline constexpr int kRoomFoundPopupKind = 92;
inline constexpr int kLoadoutPopupKind = 105;
// The server's progress notice for the room-found popup: count, the two limit values, two more, the on flag.
inline constexpr int32_t kRoomProgressType = 20405;
inline constexpr const char kClipFile[] = "builtin/team_draft.qc";
// The keychain entry of the stored sort mode: this prefix and the server environment's name.
inline constexpr const char kSortModeSettingPrefix[] = "draft_sort_mode_";
inline constexpr const char kPopupExport[] = "team_draft_popup";
inline constexpr const char kCardExport[] = "team_draft_card";
inline constexpr const char kRoomFoundExport[] = "room_found_popup";
inline constexpr const char kMemberCardExport[] = "team_member_card";
inline constexpr const char kLoadoutExport[] = "loadout_popup";
inline constexpr float kCardWidth = 120.0f;
inline constexpr float kCardHeight = 150.0f;
inline constexpr float kCardSpacing = 130.0f;
inline constexpr float kListWidth = 910.0f;
inline constexpr int kStateCount = 13;
} // namespace team_draft

// The built-in clip file of the draft screen (registered once; again: the same file).
std::shared_ptr<ClipFile> registerTeamDraftParts();
// The fonts, boxes and colours of the draft parts' text fields below clip.
void setUpTeamDraftFields(MovieClip& clip);

// The sum of the player's counts over the character's table-23 entries of the item param (4 or 5: the
// two item kinds a room member equips).
int32_t sumTable23Values(const PlayerState& player, const GameData* character, int32_t param);
// The hint of the draft's final look by the player's item totals of params 4 and 5 for his character:
// both below 2, only the param-5 items below 2, only the param-4 items below 2, or neither.
String finalHint(int32_t total4, int32_t total5);

// One character of the draft's card list: its picture frame, name, level and item totals, and one of
// thirteen states (a frame label "state_N" of its clip, N = the state).
class TeamDraftCard final : public GameButton {
public:
    using Button::setState;

    // The card of a character row: notOwned (the player holds none of its base entry), notReleased (the
    // player may not use it), maxStats (the room's modes that play every character at its best).
    static std::unique_ptr<TeamDraftCard> create(const GameData* row, bool notOwned, bool notReleased, bool maxStats);

    // Shows the state (0..12; other values are reported and ignored): the frame, its extra text, the level
    // and item fields when showFields, touches taken exactly when flag is clear.
    void setState(int state, bool showFields, bool flag);
    // The level, item totals and entry value: the selected teammate's own for a character he owns, else the
    // player's (a max-stats card: level 11, its best totals).
    void refreshStats();
    // Chooses the state from the team room (the model's decision), then setState.
    void updateState(bool pickView);

    const GameData* row() const { return row_; }
    int cardState() const { return cardState_; }
    bool fieldsShown() const { return fieldsShown_; }
    bool takesTouches() const { return !flag_; }
    bool isOwned() const { return !notOwned_; }
    bool isReleased() const { return !notReleased_; }
    int32_t shownLevel() const { return shownLevel_; }
    // The entry value shown (0: the value part is hidden) and whether it is highlighted.
    int32_t shownValue() const { return shownValue_; }
    bool isValueHighlighted() const { return valueHighlighted_; }
    const String& levelText() const { return levelText_; }
    const String& statsText() const { return statsText_; }
    const String& extraText() const { return extraText_; }
    TextField* field(const char* name) const;

    // Where the room and the player come from (the process's team room and its home logic by default).
    static constexpr int32_t kMaxLevel = 11;

private:
    TeamDraftCard() = default;

    const GameData* row_ = nullptr;
    bool notOwned_ = false;
    bool notReleased_ = false;
    bool maxStats_ = false;
    int cardState_ = -1;
    bool fieldsShown_ = false;
    bool flag_ = false;
    int32_t shownLevel_ = 0;
    int32_t shownValue_ = 0;
    bool valueHighlighted_ = false;
    String levelText_;
    String statsText_;
    String extraText_;
};

class TeamDraftPopup final : public Popup {
public:
    // The draft popup itself, as the home context finds it by kind.
    static constexpr PopupInterfaceTag kPopupInterface{"team_draft"};
    void* popupInterface(const PopupInterfaceTag& tag) override {
        return &tag == &kPopupInterface ? this : Popup::popupInterface(tag);
    }
    // Sort orders of the card list: by rarity ascending, by rarity descending.
    static constexpr int kSortModes = 2;
    // The music row (data table 12) the draft plays.
    static constexpr const char kMusicRow[] = "team_draft";
    // The sound rows (data table 4): the countdown's ticks on the own turn and while waiting, a new own
    // turn, another member's turn, the closed picking, a changed own-team ban.
    static constexpr const char kOwnTickSound[] = "draft_tick";
    static constexpr const char kWaitTickSound[] = "draft_wait_tick";
    static constexpr const char kYourTurnSound[] = "draft_your_turn";
    static constexpr const char kWaitingSound[] = "draft_waiting";
    static constexpr const char kFinalSound[] = "draft_final";
    static constexpr const char kBanSound[] = "draft_ban";
    static constexpr const char* kButtonNames[] = {"pick_view_btn", "pick_view_btn2", "sort_btn", "map_btn",
                                                   "arrow_left_1",  "arrow_right_1",  "arrow_left_2", "arrow_right_2"};

    // The popup for the room mode (the room's kind).
    static std::unique_ptr<TeamDraftPopup> create(int32_t roomMode);
    explicit TeamDraftPopup(int32_t roomMode);
    ~TeamDraftPopup() override;

    // A full refresh from the team room: members, turn, countdown areas, bans, labels, the cards.
    void refresh() override;
    // For every card but `except`: refreshStats, then updateState with the pick view.
    void refreshCards(TeamDraftCard* except = nullptr);
    void update(float dt) override;
    // Every press first has the home screen refreshed.
    void onButtonPressed(Button& button) override;
    bool onTouchEnd(const TouchEvent& event) override;
    // The draft stays until it is closed from outside: no outside taps.
    bool closesOnOutsideTap() const override { return false; }

    void togglePickView();
    void cycleSortMode();
    void updateSuggestionArrows();
    Button* findButton(const String& name) const;
    // The arena row: its name and the numbered arena text.
    void showMap(const GameData* row);
    // The hint that follows the selected teammate (0: hidden).
    void showSelectionHint(int64_t memberId);
    // Presses a card as a touch would (the client's scripted picks use it).
    void pressCard(TeamDraftCard& card);

    int32_t roomMode() const { return roomMode_; }
    bool isPickView() const { return pickView_; }
    int sortMode() const { return sortMode_; }
    const std::vector<std::unique_ptr<TeamDraftCard>>& cards() const { return cards_; }
    TeamDraftCard* findCard(const GameData* row) const;
    TextField* field(const char* name) const;
    // The texts the popup floated (already banned, already chosen, suggestion sent, your turn), in order.
    const std::vector<String>& shownTexts() const { return shownTexts_; }
    // Haptic impacts fired (light ticks, the heavy one of the own turn).
    int lightHaptics() const { return lightHaptics_; }
    int heavyHaptics() const { return heavyHaptics_; }
    int refreshCount() const { return refreshes_; }
    // How often an own-team ban changed (each flashed and sounded).
    int banFlashes() const { return banFlashes_; }
    ScrollView* cardList() const { return list_; }
    // The member cards: own side seats 0..2, then the other side's.
    TeamMemberCard* memberCard(int shownSide, int seat) const;
    // The popup's running animations (the phase label's fade).
    const ActionSet& actionSet() const { return actions_; }

    // The intro: the room's map in the map information popup (kind 41, in intro mode) for up to
    // kIntroSeconds once it is up, two centred texts and the room panel once its opening is done; it ends
    // when the phase passes 0 or the time runs out (at once when no map popup can open): the map popup
    // closes, the room panel joins the popup and the draft parts fade in after a first wait
    // (kLeaderIntroWait for the team leader, seat 0, whose leader mark shows; kIntroWait otherwise).
    static constexpr float kIntroSeconds = 3.0f;
    static constexpr float kIntroClosingAt = 0.2f;
    static constexpr float kLeaderIntroWait = 1.0f;
    static constexpr float kIntroWait = 0.2f;
    static constexpr float kIntroFirstFade = 0.2f;
    static constexpr float kIntroSecondFade = 0.3f;
    bool isIntroDone() const { return introDone_; }
    float introTimer() const { return introTimer_; }
    bool introTextsShown() const { return introTextsShown_; }
    RoomPanel* roomPanel() const { return roomPanel_.get(); }

    // The sort mode the popup starts with: kept in the keychain per server environment (entry
    // team_draft::kSortModeSettingPrefix + the environment's name), so it outlives the popup and the run.
    static int savedSortMode();
    static void setSavedSortMode(int mode);

private:
    void buildCards();
    void sortCards(bool animate);
    void showText(const String& text);
    void setFieldText(const char* name, const String& text);
    void setChildVisible(const char* name, bool visible);
    void refreshMembers(const TeamRoomState& room);
    void updateIntro(TeamRoomState& room, float dt);
    void endIntro(const TeamRoomState& room);

    int32_t roomMode_ = 0;
    std::vector<Button*> buttons_; // owned by the widget
    std::vector<std::unique_ptr<TeamDraftCard>> cards_;
    // The card list: one row of cards over a horizontally scrolled view, a card every kCardSpacing.
    std::unique_ptr<ListLayout> layout_;
    ScrollView* list_ = nullptr; // the layout's view
    ActionSet actions_;
    std::vector<std::unique_ptr<TeamMemberCard>> memberCards_;
    int sortMode_ = 0;
    bool pickView_ = false;
    int32_t lastMessageCount_ = 0;
    int lastPhase_ = -1;
    int32_t lastTurnCounter_ = -1;
    int32_t lastShownSeconds_ = -1;
    const GameData* lastOwnCharacter_ = nullptr;
    std::vector<String> shownTexts_;
    int lightHaptics_ = 0;
    int heavyHaptics_ = 0;
    int refreshes_ = 0;
    int banFlashes_ = 0;
    std::unique_ptr<Haptic> heavyHaptic_ = std::make_unique<Haptic>(kHapticImpactHeavy);
    std::unique_ptr<Haptic> lightHaptic_ = std::make_unique<Haptic>(kHapticImpactLight);
    bool sortShown_ = false;
    bool decorated_ = false;
    bool hintInFront_ = false;
    std::array<const GameData*, 3> lastOwnBans_{};
    bool introDone_ = false;
    float introTimer_ = 0.0f;
    bool introTextsShown_ = false;
    bool introClosingPlayed_ = false;
    std::unique_ptr<RoomPanel> roomPanel_;
    ActionSet introActions_; // the draft parts' entrance, apart from the phase fades a phase change cuts
};

// Shows or hides a team-room panel (the draft's countdown areas; the loadout popup's content): at once, or
// faded over `seconds` through the popup's action set (a hidden panel turns invisible when its fade ends).
// The room model is not touched.
void prepareTeamRoomPanel(DisplayObject* panel, bool show, bool animate, ActionSet& actions, float seconds);

// A view of the loadout popup that runs every frame (the character's icon, the two gear cards); the
// screens make them (setLoadoutViewMaker).
class LoadoutView {
public:
    virtual ~LoadoutView() = default;
    virtual void update(float dt) = 0;
};
// Makes the loadout popup's views on its clip: the icon view of the character and the card view of each
// gear slot (0, 1); null where the clip or the maker makes none.
struct LoadoutViewMaker {
    std::function<std::unique_ptr<LoadoutView>(MovieClip& clip, const GameData* character)> icon;
    std::function<std::unique_ptr<LoadoutView>(MovieClip& clip, int slot, const GameData* gear)> card;
};
// Installed once at start (an empty maker: no views).
void setLoadoutViewMaker(LoadoutViewMaker maker);

// What the home's hint pointer shows over a popup: the target, the text (localized already) and whether the
// pointer is anchored (keeps itself on the screen); shown false: the pointer goes.
struct PopupHint {
    DisplayObject* target = nullptr;
    String text;
    bool anchored = false;
    bool shown = false;
};

// The loadout popup of the draft (kind 105; variant 20 or 21): the player's character, the item pressed on
// its card and its two gear selections, for changing the loadout. Its content child holds a countdown area
// (the number text "countdown_text" and the clip "countdown_clip") that the draft popup keeps in step with
// the room's phase clock while this popup is on top.
class LoadoutPopup final : public Popup {
public:
    static constexpr PopupInterfaceTag kPopupInterface{"loadout"};
    void* popupInterface(const PopupInterfaceTag& tag) override {
        return &tag == &kPopupInterface ? this : Popup::popupInterface(tag);
    }
    // The countdown clip's frames: frame min(seconds, kCountdownFrames - 1).
    static constexpr int kCountdownFrames = 11;

    // The part buttons: the pressed item and the two gears.
    static constexpr int kItemButtonId = 1;
    static constexpr int kGearButtonIds[2] = {2, 3};

    // entry: the character's entry of the home context (HomeContext::findEntryForRow), or null; its text
    // shows in "loadout_entry".
    LoadoutPopup(int variant, const GameData* character, const HomeModelItem* entry, const GameData* item,
                 const GameData* gear0, const GameData* gear1);
    // The popup a home selection opens for a character row: the character's entry of the home's context, no
    // pressed item, and the row's two gear selections (the given gear in its slot). hintsEnabled: whether the
    // popup's hint pointer may show.
    static std::unique_ptr<LoadoutPopup> forSelection(const HomeMode& home, const GameData* character,
                                                      const GameData* gear, int32_t slot, bool hintsEnabled);
    int variant() const { return variant_; }
    bool hintsEnabled() const { return hintsEnabled_; }
    // Enabling the hints, or another hint mode, asks for the hint again at the next update.
    void setHintsEnabled(bool enabled);
    // 0: a missing param-5 item is pointed at on the hint place; 1: a missing param-4 item likewise; other
    // values point at the target buttons.
    void setHintMode(uint8_t mode);
    uint8_t hintMode() const { return hintMode_; }
    bool hintPending() const { return hintPending_; }
    void requestHintRefresh() { hintPending_ = true; }
    // The hint over the popup, while its hints are enabled: with a = the player owns no table-23 item of
    // param 5 for the character and the character reached the unlock level of param 5, b = the same for
    // param 4: neither hides the pointer; a points, with hintMode set, at the first target (the item button,
    // kHintKeyA, anchored), else at the clip's hint place (kHintTemplateA with the character's name, not
    // anchored); b alone, with hintMode 1, at the hint place (kHintTemplateB, not anchored), else at the
    // second target (the first gear button, kHintKeyB, anchored). The home screen shows it while the popup
    // is on top.
    void refreshHint();
    const PopupHint& hint() const { return hint_; }
    Button* hintTarget(int i) const { return i >= 0 && i < 2 ? hintTargets_[static_cast<size_t>(i)] : nullptr; }
    static constexpr const char kHintPlace[] = "hint_place";
    static constexpr const char kHintKeyA[] = "loadout.hint_a";
    static constexpr const char kHintKeyB[] = "loadout.hint_b";
    static constexpr const char kHintTemplateA[] = "loadout.hint_place_a";
    static constexpr const char kHintTemplateB[] = "loadout.hint_place_b";
    static constexpr const char kHintNameMark[] = "{0}";
    // Per frame: the base, the icon view and both card views with dt, then the hint when one is pending.
    void update(float dt) override;
    LoadoutView* iconView() const { return iconView_.get(); }
    LoadoutView* cardView(int slot) const {
        return slot >= 0 && slot < 2 ? cardViews_[static_cast<size_t>(slot)].get() : nullptr;
    }
    const GameData* character() const { return character_; }
    const HomeModelItem* entry() const { return entry_; }
    // The loadout changes. The item button takes the next item the player owns of the shown item's param
    // (4 without one) for the character, after the shown one and round; a gear button the next choice of
    // the character's row group (HomeContext::findRowGroup) after the shown one. The change is sent as the
    // own member's loadout (TeamRoomState::sendLoadout, sendLoadoutSlots for the gear's slot) and shown.
    // False (nothing sent) without a room, an own member or another choice.
    bool changeItem();
    bool changeGear(int slot);
    void onActionButton(Button* button, int id) override;
    const GameData* item() const { return item_; }
    const GameData* gear(int i) const { return i >= 0 && i < 2 ? gears_[static_cast<size_t>(i)] : nullptr; }
    // The seconds left of the room's phase: the number and the clip's frame (below 0: the area hides).
    void setCountdown(int32_t seconds);
    int32_t countdownSeconds() const { return countdownSeconds_; }
    String fieldText(const char* name) const;
    MovieClip* countdownClip() const { return countdownClip_; }

private:
    void showRows();

    int variant_ = 20;
    const GameData* character_ = nullptr;
    const HomeModelItem* entry_ = nullptr;
    const GameData* item_ = nullptr;
    std::array<const GameData*, 2> gears_{};
    int32_t countdownSeconds_ = -1;
    MovieClip* countdownClip_ = nullptr;
    bool hintsEnabled_ = false;
    uint8_t hintMode_ = 0;
    bool hintPending_ = false;
    std::array<Button*, 2> hintTargets_{}; // the popup's own buttons
    PopupHint hint_;
    std::unique_ptr<LoadoutView> iconView_;
    std::array<std::unique_ptr<LoadoutView>, 2> cardViews_;
};

// The popup that reveals the arena once a room is found, then gives way to the draft.
// It is also the waiting panel of the room's battle kinds: until the room is found it shows the items of
// table 59 one after another (each for kItemSeconds; after the last, the list again, reshuffled the same
// way every time), the players found of those needed, and a cancel button that sends one 14106 once the
// server's progress notice made it usable. The device does not sleep while it is up.
class RoomFoundPopup final : public Popup {
public:
    // The room-found popup itself, as the room's updates find it by kind (findRoomFoundPopup).
    static constexpr PopupInterfaceTag kPopupInterface{"room_found"};
    void* popupInterface(const PopupInterfaceTag& tag) override {
        return &tag == &kPopupInterface ? this : Popup::popupInterface(tag);
    }
    static constexpr float kRevealExtraSeconds = 0.5f;
    static constexpr float kItemSeconds = 1.5f;
    // The sound (a table-4 row) of the room being found, as its reveal starts.
    static constexpr const char kFoundSound[] = "reveal_open";
    static constexpr int kWaitingItemTable = 59;
    static constexpr int kCancelButtonId = 1;
    static constexpr int32_t kCancelType = 14106;

    explicit RoomFoundPopup(int32_t roomMode);
    ~RoomFoundPopup() override;
    // The enabled rows of table 59 that name a row, the named rows in table order.
    static std::vector<const GameData*> waitingItems();
    // Fisher-Yates from the last element down, with a new battle random of state 0.
    static void shuffleItems(std::vector<const GameData*>& items);
    // An item in the big view; stop reveals it as the room's.
    void showItem(const GameData* row, bool stop);
    // The state rises (0 created, 1 the server spoke, 2 cancelled); true when it changed.
    bool raiseState(int32_t state);
    // The cancel button takes touches in state 1 while fewer players were found than needed.
    void updateButton();
    // 14106 once (nothing after a cancel).
    void requestCancel();
    void onActionButton(Button* button, int id) override;
    bool cancelUsable() const { return cancelUsable_; }
    int cancelsSent() const { return cancelsSent_; }
    Button* cancelButton() const { return cancel_; }
    const std::vector<const GameData*>& items() const { return items_; }
    int itemIndex() const { return itemIndex_; }
    // The small views' alpha while the room's item is revealed (1 before).
    float smallViewAlpha() const;
    // The arena row; with found, the reveal starts (it lasts the reveal clip's length plus 0.5 s).
    void showRoomMap(const GameData* row, bool found);
    // Found and the reveal over: its clip at its last frame, or its time past the reveal time.
    bool isReadyForDraft() const;
    void update(float dt) override;
    bool closesOnOutsideTap() const override { return false; }

    // The server's progress notice (20405): while the popup's state is not yet positive it becomes 1
    // and the clip's last child part is shown and marked when the first limit value (before this
    // notice) is below the second, else hidden and unmarked; then, for a count of 0 or more, the on flag,
    // the count value (count + 1) and the two limit values are taken from the notice.
    void applyProgress(int32_t count, int32_t firstLimit, int32_t secondLimit, bool on);
    int32_t progressState() const { return progressState_; }
    bool progressOn() const { return progressOn_; }
    float progressCount() const { return progressCount_; }
    int32_t firstLimit() const { return limits_[0]; }
    int32_t secondLimit() const { return limits_[1]; }
    bool lastPartMarked() const { return lastPartMarked_; }

    int32_t roomMode() const { return roomMode_; }
    bool isFound() const { return found_; }
    float revealSeconds() const { return revealSeconds_; }
    const GameData* mapRow() const { return mapRow_; }
    // The view of the row's map shown in the map view's place (null: the map's name text stands there).
    const DisplayObject* mapView() const { return mapView_.get(); }
    TextField* field(const char* name) const;

private:
    int32_t roomMode_ = 0;
    std::unique_ptr<DisplayObject> mapView_;
    int32_t progressState_ = 0;
    bool progressOn_ = false;
    float progressCount_ = 0.0f;
    int32_t limits_[2] = {0, 0};
    bool lastPartMarked_ = false;
    bool found_ = false;
    float elapsed_ = 0.0f;
    float revealSeconds_ = 0.0f;
    const GameData* mapRow_ = nullptr;
    MovieClip* reveal_ = nullptr;
    Button* cancel_ = nullptr;
    bool cancelUsable_ = false;
    int cancelsSent_ = 0;
    std::vector<const GameData*> items_;
    int itemIndex_ = 0;
    float itemTimer_ = 0.0f;
};

// The home's per-frame step for the room's popups: a room that arrives opens the room-found popup on its
// arena (or tells the one open); a finished reveal closes it and opens the draft with its room mode; no
// room closes both. Registers the two popup kinds on first use. Without a popup manager nothing happens.
void updateTeamRoomPopups();
// The open draft popup, or null.
TeamDraftPopup* findTeamDraftPopup();
// The open room-found popup, or null (another popup of its kind is not it).
RoomFoundPopup* findRoomFoundPopup();

} // namespace ql
