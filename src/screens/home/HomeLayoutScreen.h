#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "core/String.h"

#include "app/HomeScreen.h"
#include "ui/Button.h"
#include "ui/DeferredDeletes.h"

// The home screen the client shows between battles: the home layout's clip (from the sample or the loaded
// layout file, screens/home/HomeLayoutNames.h names its children) with its ten screen-anchored parts, the
// buttons made from their marked children (listed here, owned by the clips that hold them), the side bar,
// the member buttons of the three character places, the home bar, the corner clip and the panel set of the
// player context menus. It implements the application's HomeScreen: presses of its buttons become popups
// opened by kind, home commands and client messages; its per-frame update keeps the fade, the side bar,
// the panel set's transition and the deferred deletes. Main thread only.

namespace ql {

class Button;
class FadingWidget;
class GroupBanner;
class HomeCharacterArea;
class GameButton;
class GearSlotCard;
class NameBadge;
class ProgressPreview;
class ToggleWidget;
class HomeMode;
class KeptText;
class MapPreview;
class HomeEventLists;
class GameData;
class HintPointer;
class HomePanelSet;
class SelectedEntryPanel;
class MovieClip;
class Popup;
class RoomView;
class SoloPanel;
class TabPage;
class Table73Data;
class TextField;
struct RewardLadder;
struct ScreenChildName;
struct TouchEvent;

class HomeLayoutScreen;

// A place of the side bar: its order index 0 to 6, the clip of its place and its button (both owned by the
// layout). The entry is its button's listener: a side-bar press runs the side bar's action for that button
// (HomeLayoutScreen::onSideBarPressed), never the screen's dispatch of the other home buttons.
struct SideBarEntry final : IButtonListener {
    int orderIndex = 0;
    int orderKey = -1234;
    MovieClip* place = nullptr;
    Button* button = nullptr;
    HomeLayoutScreen* screen = nullptr;

    void onButtonPressed(Button& pressed) override;
};

class HomeLayoutScreen final : public HomeScreen {
public:
    // The side bar's order keys by order index (-1234: none; such an entry is never placed).
    static constexpr std::array<int, 7> kSideOrderKeys = {1, 0, 2, 3, 4, 5, 6};
    static constexpr int kNoOrderKey = -1234;
    // The fade moves by this much per second.
    static constexpr float kFadeRate = 3.0f;
    // Popup kinds the dispatch and the update tell apart.
    static constexpr int kEntryListKind = 26;
    static constexpr int kRoomPopupKind = 32;
    static constexpr int kSocialPanelKind = 66;
    static constexpr int kWebPagePopupKind = 88;

    HomeLayoutScreen();
    ~HomeLayoutScreen() override;
    // The holder's maker (installHomeLayoutScreen puts it in).
    static std::unique_ptr<HomeScreen> create(HomeScreenHolder& holder);

    // Layout lookups.
    MovieClip* part(int kind) const;
    // Every layout part shown or hidden (the solo panel hides them while it shows).
    void setLayoutPartsVisible(bool visible) override;
    MovieClip* findPartChild(const char* name) const;
    Button* findButton(const char* name) const;
    Button* findButtonIn(const char* name, const MovieClip* clip) const;
    Button* findRoleButton(int role) const;
    // The group banner's two anchors (hidden; the banner moves to the x of the one the flag picks).
    MovieClip* getBannerAnchor(bool second) const;
    Button* bannerButton() const { return bannerButton_; }
    // Where flying items land (HomeLayoutScreenTargets.cpp): the side-bar entries by order index, the
    // currency panel's target (its named child while that has a parent, else the panel), the reward target,
    // and per kind the spot the holder does not take itself.
    DisplayObject* findSideEntry(int order) const override;
    DisplayObject* currencyTarget() const;
    DisplayObject* rewardTarget() const;
    DisplayObject* flyingTargetFor(int kind) override;
    // The flying kinds of the deliveries: the currency, the second currency, the track.
    static constexpr int kCurrencyFlyingKind = 14;
    static constexpr int kSecondCurrencyFlyingKind = 13;
    static constexpr int kTrackFlyingKind = 19;
    // A delivery unit's flying items from the currency button, the reward target or the track; kind 68
    // (record 17) keeps a value, kind 59 the pending track value.
    void onDeliveryUnit(const DeliveryUnit& unit) override;
    int32_t keptDeliveryValue() const { return keptDeliveryValue_; }
    int32_t pendingTrackValue() const { return pendingTrackValue_; }
    // The status widgets (HomeLayoutScreenStatus.cpp). The timed reward of the home context (null: none),
    // the state its mirror, configuration value 25, holds (0 not started, 1 and 2 running, 3 all claimed,
    // 4 expired) and the whole seconds since the home data came.
    // The context's timed reward: its reward ladder (null: none).
    const RewardLadder* timedReward() const;
    int32_t timedRewardState() const;
    static int64_t timedRewardElapsed();
    // The mirror follows the record through command 556, added once per new state.
    void syncTimedRewardState();
    // The timed reward button: hidden without a record or once all are claimed or expired; the shown step
    // (its number), ready with the current step's time left or waiting with the time to the next.
    void refreshTimedRewardButton();
    // Every frame: the button's texts, hidden once the unclaimed current step ran out.
    void refreshTimedRewardTimer();
    // Every half second: the entry timer's text by the selected entry and the room; the room action
    // button locked while the room feature is out of reach.
    void refreshEntryTimer();
    // Every frame: the play hint state, 0 without enough of well-known row B, else 1 for the first selected
    // character's hint, 2 for the selected map's (selectedMapHasTag39), else 0. The entry timer shows its
    // text while it shows nothing else.
    void computePlayHint();
    int playHintState() const { return playHintState_; }
    void refreshLockedButton();
    // The entry list button: shown while model value 10023 is 1, dimmed while the player is ready, the list
    // is closed or the room has others, pending entries or a state.
    void refreshEntryListButton();
    // The season ranking button (shown for entry 9): its title, and the count of the latest season's record
    // less what is still to fly there (configuration value 10 and the kind-15 flights); 0 without a record.
    static int64_t rankingCount();
    void refreshRankingCount();
    // A map entry (20 to 29) the player cannot play now: without a map step left the choice falls back to
    // entry 1; another map than the current one moves on to the current one (1 without), in a room only for
    // its leader. Then the full refresh (true); the current map entry stays as it is.
    bool checkMapEntry();
    // The map entry's widgets (HomeLayoutScreenMap.cpp). The selected entry's id when it is a map entry
    // (20 to 29), else -1.
    int32_t selectedMapEntryId() const;
    // The map button's preview of the entry's map, made once on the button's clip.
    void ensureMapPreview();
    // Once the cooldown is over (it starts again at 3 seconds): when the entry's map record names a map
    // file the file system holds, the preview is made anew and the retry stops for good.
    static constexpr float kMapRetrySeconds = 3.0f;
    void retryMapPreview();
    // The map button's badge shows while the entry's map record is not yet seen.
    void refreshMapBadge();
    MapPreview* mapPreview() const { return mapPreview_.get(); }
    float mapRetryCooldown() const { return mapRetryCooldown_; }
    bool mapRetryDone() const { return mapRetryDone_; }
    const std::vector<int32_t>& requestedMapRecords() const { return requestedMapRecords_; }
    // The named button's badge (setBadge, the button dimmed while locked); a missing button is reported
    // (false).
    bool setButtonBadge(const char* name, int32_t count, int32_t alert, bool locked);
    // The badges of counter button 3, the web page button, button 5, the social buttons and the
    // characters button, from the holder's counts (part of the half-second refresh; `allowed`: no ready
    // lock and a hint step that leaves room for badges).
    void refreshButtonBadges(bool locked, bool allowed);
    // A clip's badge child shows the count or the alert; the clip is dimmed as asked, and its badge shows
    // only while it is not dimmed and the hint step allows badges.
    static void setBadge(MovieClip* clip, int32_t count, int32_t alert, bool dimmed);
    // The counters (HomeLayoutScreenCounters.cpp), every half second and when the ready lock changes:
    // counter 1 with the claimable context entries, counter 2, the account button with the account
    // service's count and alert; the side menu's badge with their sum (0 while the menu is open).
    void refreshCounters();
    // The level button's clip: its bar (the player's level of model value 10013), the event timer, the
    // highlight while model value 14 or 31 is 1 (played once when it comes).
    void refreshLevelBar(MovieClip* levelClip);
    MovieClip* levelClip() const;
    // The event timer two levels inside the clip: configuration value 10014 and the time left of the
    // context's ladder, shown while that is not negative.
    void refreshEventTimerLabel(MovieClip* clip);
    // Every frame: the first pending amount among configuration values 4, 23, 26, 3, 8, 10, 14, 27 and 20
    // flies (its value cleared), then 1.8 s (more pending) or 2 s pass before the next.
    void startPendingRewardFlight(float dt);
    float flightDelay() const { return flightDelay_; }
    // The targets of the kind-29 flights (the centre member button) and of the flights added on the home's
    // layer (the currency button).
    Button* findKind29TargetButton() const;
    Button* findHomeFlyTargetButton() const;
    // The named button, when there is one, takes the key's localized text as its title (false: none).
    bool setButtonTitleByName(const char* name, const char* key);
    // A clip of the name registry in the clip that holds it (null: missing).
    MovieClip* findRoleClip(int role) const;
    // A text field of the name registry in the clip that holds it (null: missing).
    TextField* findPartText(int role) const;

    // The group banner (screens/home/GroupBanner.h; null without a banner clip) and its frame: the subject
    // of the group state's banner records while the entry panel shows and the held room has at most two
    // members.
    GroupBanner* groupBanner() const { return banner_.get(); }
    void updateGroupBanner(float dt);
    const std::vector<Button*>& buttonList() const { return buttonList_; }
    const std::deque<SideBarEntry>& sideBar() const { return sideBar_; }
    const std::vector<const SideBarEntry*>& sortedSideBar() const { return sortedSideBar_; }
    HomePanelSet& panelSet() const { return *panelSet_; }
    // The member menu of a member the home shows: nothing without the player's own member record in the
    // held room. Otherwise panel 8002 shows when that record has the leader flag, panel 8003 when it has
    // it and the room (of kind 1) is not of mode 6; then the panel set opens for the member's player
    // beside `anchor` at (x, y) (the top popup refreshed first; the upper frame). True when it opened.
    static constexpr int kLeaderMenuPanel = 8002;
    static constexpr int kLeaderRoomMenuPanel = 8003;
    bool openOwnMemberMenu(const LongId& memberPlayer, DisplayObject& anchor, float x, float y);
    Button* memberButton(int place) const { return memberButtons_[static_cast<size_t>(place)]; }
    Button* memberInfoButton(int place) const { return memberInfoButtons_[static_cast<size_t>(place)]; }
    // The slot index of a slot button (-1 for any other button).
    int slotIndexOf(const Button* button) const;

    // The clip that holds a child of the name registry (null when it is missing).
    MovieClip* holderOf(const ScreenChildName& child) const;
    // Reports every required child of the name registry the layout lacks; how many.
    int reportMissingChildren() const;

    Button* addMemberButton(MovieClip* parent, const char* name);
    bool addSideButton(int orderIndex, MovieClip* place, Button* button);
    void deferDelete(std::unique_ptr<DisplayObject> object);
    void flushDeferredDeletes();
    size_t deferredCount() const { return deferred_.size(); }
    void liftCornerClip(bool lift);
    bool cornerLifted() const { return cornerIndex_ >= 0; }
    void toggleSideMenu(bool immediate, bool forceClose);
    // The side menu exists, is closed and stands at its first or last frame.
    bool isSideMenuReady() const;
    // The side menu is ready and the top popup (if any, once past the first stage) shows the menu.
    bool canUseSideMenu() const;
    // canUseSideMenu while the player is in a room.
    bool canShowSideMenu() const;
    bool sideMenuOpen() const { return sideMenuOpen_; }
    // The entry list (popup 26) from the side bar: only while the list is open to the player (model value
    // 10023 and enough progress) and the player waits alone in a room still gathering (state 0), if any;
    // false with a floating text otherwise, or when it is open already.
    bool openEntryList();
    // The entry list from the entry selector (mode -1): refused with a floating text only while the
    // player's room member is ready.
    bool openEntryListAt(int mode) override;
    // The play button: outside a room the battle start of the selected entry (a matched battle without
    // one); in a room the player's member toggles its ready flag (Message14355) when the player is alone
    // in it or plays one a side outside mode 14, else a floating text. True when a request went out.
    bool onPlayPressed();
    // A battle start (screens/home/HomeBattleStart.cpp), refused while a popup of kind 0, 92 or 143 is
    // open; every start is kept as the last one asked for. It resets the battle-start state
    // (app/BattleStartState.h) and stops there while the home reports a pending start. Start mode 3 leaves
    // a local start with the message manager (a practice room for entries 14 and 15, after the room's
    // delay); the others open the wait (92 for the room entries, the random pick 143 for mode 6 with the
    // first character and the extra row, else 0), set the home waiting and send 14118 (modes 4 and 7) or
    // 14103 (not mode 6). The first character is the first selected one when none is given.
    static constexpr int32_t kLocalStartMode = 3;
    static constexpr int32_t kRandomPickStartMode = 6;
    void startBattle(const BattleStartRequest& request) override;
    // The request the last start sent (14103 or 14118), 0 when it sent none.
    int32_t lastStartRequest() const { return lastRequestSent_; }
    // The room action button: outside a room the creation request for the selected entry (none for entries
    // that make no room of their own); alone in a room the settings' or the room row's request; with others
    // in the room a floating text.
    bool pressRoomAction();
    // While a room is held the player's own member must be in it: false with a floating text otherwise.
    bool checkOwnMemberPresent() const;

    // The home screen's operations.
    void layout() override;
    void buildPanels() override;
    void closeOverlays() override;
    DisplayObject& homeBar() override;
    bool liftHomeBar(bool lift) override;
    void onButtonPressed(Button& button) override;
    // A side-bar button's press, from its entry: the button's own action only (no press event, no home
    // refresh; the side bar is dimmed while the ready lock holds).
    void onSideBarPressed(const SideBarEntry& entry);
    bool onTouchBegin(const TouchEvent& event) override;
    bool onTouchEnd(const TouchEvent& event) override;
    void markTouchPending(int touchId) override;
    void releaseTouch(int touchId) override;
    void update(float dt) override;
    bool hasOpenSubPanel() const override;
    void noOperation() {}
    // The selected entry (screens/home/SelectedEntryPanel.h) and the full refresh that chooses it again.
    const ProfileEntry* selectedEntry() const override;
    void refreshAll() override;
    // The group data came: the member views' group badges show the membership now.
    void refreshGroupPanel() override;
    void refreshSelectedEntry();
    const GameData* selectedEntryRow() const;
    int teamSize() const;
    SelectedEntryPanel& selectedEntryPanel() const { return *selectedEntry_; }
    // The hint step of the player's progress (screens/home/HomeHints.h) and the pointer that shows it: held
    // keeps new hints back.
    void computeHintStep();
    void updateHintPointer(bool held, float dt);
    // The screen's hint pointer (null before the popup manager exists).
    HintPointer* hintPointer();

    // The room view while the player is in a room (HomeLayoutRoom.cpp): built for the room in the top centre
    // part, told of each new state, and let go through the deferred deletes.
    void enterRoom(const TeamRoom& room, int32_t messages) override;
    void onRoomUpdated(const TeamRoom& room) override;
    void leaveRoom() override;
    bool hasRoomView() const override { return roomView_ != nullptr; }
    RoomView* shownRoomView() const { return roomView_.get(); }
    void markRoomSettingsPending() override;
    // Lets the room view go (deferred), as leaving the room does.
    void dropRoomViews();
    // The home UI context's held room; null without one.
    static const TeamRoom* heldRoom();
    // The team on the character places and the invite slots below them (screens/home/HomeCharacterArea.h).
    HomeCharacterArea& characterArea() const { return *characters_; }
    void refreshSelectedEntryAndTeam() override { refreshSelectedEntry(); }

    // The home logic's lists (HomeLayoutScreenEvents.cpp): registered at construction on the running home's,
    // or on the given ones (which must outlive the screen), and removed first at teardown.
    void registerEvents(HomeEventLists& lists);
    // The refreshes the lists and the room changes run. The team, the character buttons and item, the
    // status widgets and the room's slot choice are drawn by their widgets; until those exist each is a
    // hook that counts its calls (hookCalls).
    enum Hook : int { kTeamHook, kCharacterButtonsHook, kRoomChoiceHook, kCharacterItemHook, kTimedRewardHook,
                      kTrackProgressHook, kCharacterCardHook, kCountersHook, kEntryTimerHook, kHookCount };
    int hookCalls(Hook hook) const { return hookCalls_[static_cast<size_t>(hook)]; }
    int lastRoomChoiceSlot() const { return lastRoomChoiceSlot_; }
    void refreshTeam(bool immediate);
    // The room buttons around the character places and the side places' room parts, from the room view,
    // the side characters, the invite slots and the selected entry (HomeRoomButtons.cpp); the team
    // refresh ends with it.
    void refreshRoomDependentButtons();
    // Each member info button answers presses exactly while its place's view stands with its info panel.
    void refreshMemberInfoButtons();
    // The three slot buttons (slot_1 .. slot_3) show the selected characters of index 0, 1 and 2 (none
    // beyond the list) without moving their markers (screens/home/SlotButton.h).
    void refreshCharacterButtons();
    // The side-menu button's label: its font size and y as first seen, then the room or home text,
    // fitted; the message button's label keeps its own text (a KeptText made once).
    static constexpr const char kSideMenuRoomKey[] = "home.side_menu.room";
    static constexpr const char kSideMenuHomeKey[] = "home.side_menu.home";
    static constexpr const char kSideMenuMessagesKey[] = "home.side_menu.messages";
    void refreshSideMenuLabels(bool roomView);
    // The member buttons' free flag: set on the plain home, while neither the room view nor the solo
    // panel stands (refreshed with the room buttons).
    bool memberButtonsFree() const { return memberButtonsFree_; }
    void requestRoomChoice(int slot);
    void refreshAllViews();
    // A character's side choice of slot 0 (flag clear) or 1 changed: the views showing that character (the
    // side places only for a team) show the context's choice for the slot.
    void onCharacterItemChanged(const GameData* row, int flag);
    // The player's items of a kind (4 or 5) changed: every view shows its character's owned item of the
    // kind as its first (4) or second (5) item.
    static constexpr int32_t kItemKindFirst = 4;
    static constexpr int32_t kItemKindSecond = 5;
    void onItemKindChanged(int32_t kind);
    // The track button (HomeLayoutScreenTrack.cpp): hidden without the context's row queue; with a current
    // entry its art and progress against the entry's adjusted price, ready (badge) while a step of row B is
    // reached or an owned character cannot be chosen now, else idle; without one the count of row B
    // against the model's first threshold, with the reached steps on the badge.
    void refreshTrackProgress();
    // The same on a track button's clip (its labels, bars, art place and badge).
    void showTrackProgress(MovieClip& clip);
    // The player's count of well-known row B; whether an owned character is marked unavailable.
    static int32_t trackCount();
    static bool hasUnusableCharacter();
    // The bar of a queue without an entry fills towards the smallest threshold above the count (the largest
    // once all are reached; the logic's minimum, value 10043, without thresholds).
    static int32_t nextTrackThreshold(int32_t count);
    bool unusableCharacter() const { return unusableCharacter_; }
    // Every frame: a new count of row B refreshes a queue without a current entry, a change of the
    // unusable flag the button.
    void watchTrackInputs();
    // The character card button, from the first selected character's entry of the row queue: its value
    // picks the table-73 level (its first value), its remaining count is max(0, price - value - 1). Hidden
    // while the level's value is below 2 and nothing remains; otherwise the card shows the level for the
    // character and the badge the remaining count (hidden at 0).
    struct CharacterCardValues {
        const GameData* character = nullptr;
        int32_t value = 0;
        int32_t remaining = 0;
        const Table73Data* level = nullptr;
        int32_t levelValue = 0;
    };
    CharacterCardValues characterCardValues() const;
    void refreshCharacterCard();
    void refreshEntryAndTeam();
    void refreshAndLeaveRoom();

    // The per-frame rules (HomeLayoutScreenUpdate.cpp): the top popup's answers (without one, or before
    // stage 2: the menu, and the badges and group area past stage 1), an open popup blocking (and idle or
    // shown with `check`), the stage open (a hint step other than 0 or some progress), the screen shown.
    struct TopAnswers {
        bool menu = true;
        bool badges = false;
        bool groupArea = false;
    };
    TopAnswers topPopupAnswers() const;
    static bool isAnyPopupBlocking(bool check);
    bool isHomeStageOpen() const;
    bool isScreenShown() const { return shown_; }
    int connectionBars() const { return qualityBars_; }
    bool badgesAllowed() const { return badgesAllowed_; }
    // A reward to fly from an entry (-1: none) next frame, and an amount of the second kind.
    void setPendingReward(int32_t entryId, int32_t amount);
    void addPendingSecondAmount(int32_t amount) { pendingSecondAmount_ += amount; }
    // The solo panel (screens/home/SoloPanel.h): screen child 1 outside a room while the player's stage is
    // 1 or less, replaced through the deferred deletes.
    SoloPanel* soloPanel() const { return soloPanel_.get(); }
    void refreshEntryWidgets() override;

    // The player's stage value; the play button's start (kept for the start requests).
    float fadeValue() const { return fade_; }
    // The popup the last press opened (its kind), -1 when it opened none.
    int lastOpenedKind() const { return lastOpenedKind_; }
    int pressesSeen() const { return presses_; }
    // Whether the presses are sampled for the analytics (decided once, at construction).
    bool pressesSampled() const { return pressesSampled_; }
    // The room member's ready flag locks every button but the play and room ones.
    bool readyLocked() const { return isReadyLocked(); }
    FadingWidget* fadingWidget() const { return fading_.get(); }
    NameBadge* nameBadge() const { return nameBadge_.get(); }
    // The name badge shows its icon and name again (its icon from the context's third row).
    void refreshNameBadge();
    ProgressPreview* progressPreview() const { return preview_.get(); }
    // A forced refresh of the progress preview.
    void refreshProgressPreview() override;
    // The entry list for a claimed track reward (HomeTrackRewardList.cpp): outside a room the selected
    // entry's own list; in a room, for a member who does not lead it, the entry's list with the room's
    // settings; for its leader, while not ready, the entry's (or the room row's) list that may change the
    // room's entry. Outside a room its cards of the entry kind pulse.
    bool openEntryListForReward(int32_t pulseKind) override;
    ToggleWidget* toggle() const { return toggle_; }
    int toggleMode() const { return toggleMode_; }
    // The developer button's room: its width, or its distance to the room button when that is larger.
    float developerButtonRoom() const { return developerRoom_; }

private:
    void registerEvents();
    void unregisterEvents();
    void updateScreenShown();
    void updateStageButtons(const TopAnswers& answers, bool locked, int32_t entryId);
    void updateToggleMode(float dt, int32_t entryId);
    void updateConnectionQuality();
    void flySecondPendingAmount();
    void flyPendingReward();
    void updateHalfSecondTimers(float dt, bool locked);
    void updateRoomView(float dt);
    void dropSoloPanel();
    void closeRoomOverlays();
    void createLayoutButtons();
    void createSideBar();
    void createMembers();
    void placeSideBar(bool altStart);
    void updateFade(float dt);
    void showTimedRewardTexts(Button& button, const RewardLadder& record);
    // The reward clip of the shown step (see timed_reward in HomeLayoutNames.h) in the button's place.
    void showTimedRewardClip(Button& button, const RewardLadder& record);
    void dropFlightsUnderTopPopup();
    // The per-frame steps of the selected entry: entries the model turned off fall back to entry 1, and the
    // widgets that follow the entry.
    void updateSelectedEntry();
    // The hints switch from the home model; whether new hints wait this frame.
    void startHints();
    bool hintsHeld() const;
    bool dispatch(Button& button, bool& refresh, bool& closeMenu);
    bool isReadyLocked() const;
    bool worksWhileReady(const Button& button) const;
    // A popup of the kind made by the registry, configured by `configure` before it is shown; false when the
    // kind is not registered or the manager refused it.
    bool openPopup(int kind, bool centred, bool backdrop, bool forced = false);
    // The entry info button: the map information popup for the selected entry's row (or the room's), the
    // entry and the room's settings; nothing for entry 12, nor, without a row and settings, for an entry
    // other than 14, 15, 17 and 18 (screens/home/HomeLayoutMapInfo.cpp).
    bool openSelectedEntryMapInfo();
    bool showMadePopup(std::unique_ptr<Popup> popup, bool centred, bool backdrop, bool forced = false);
    // The running home's configuration notice (the ranking pages do not open while it applies).
    bool configNoticeApplies() const;
    // A new paged popup (an open one closes) with the page pushed on it when there is one.
    bool openPagedPage(std::unique_ptr<TabPage> page = nullptr);
    bool addHomeCommand(int type, int32_t value);
    bool sendMessageOfType(int type);
    bool is(const Button& button, int role) const;
    void sendPressEvent(const Button& button) const;
    void createTexts();
    void refreshAccountButtons(bool atStart);
    void refreshRoomCode();
    // The player's stage (0 outside the home; above 1 once past the first steps).
    int stage() const;
    // The top popup's answers: whether the side menu shows (true without a popup or before stage 2).
    bool menuAnswer() const;
    void applyDeveloperButton();
    void createToggle();
    // Dims what the ready lock locks (and undims it when the lock goes); the counters refresh at once.
    void applyReadyLock(bool locked);
    // A touch a child took first: the home's overlays close unless the touch is on one of them.
    void closeOverlaysForChildTouch(int touchId);
    void closeOverlaysForTouch();

    std::vector<std::unique_ptr<MovieClip>> parts_; // index kind + 1 (index 0 stays empty)
    std::vector<Button*> buttonList_;               // owned by the layout's clips
    std::deque<SideBarEntry> sideBar_; // a deque: the buttons hold their entries' addresses
    std::vector<const SideBarEntry*> sortedSideBar_;
    float sideStartX_ = 0.0f;
    float sideAltStartX_ = 0.0f;
    float sideStep_ = 0.0f;
    MovieClip* corner_ = nullptr;
    // The corner clip and the home bar once lifted out of the part clip that held them in an instance slot:
    // the clip lets go of a child moved out of it, so the screen keeps them from then on.
    std::unique_ptr<DisplayObject> cornerOwned_;
    std::unique_ptr<DisplayObject> homeBarOwned_;
    int cornerIndex_ = -1;
    MovieClip* homeBarClip_ = nullptr;
    Sprite* homeBarPlace_ = nullptr;
    int homeBarPlaceIndex_ = -1;
    float homeBarX_ = 0.0f;
    float homeBarY_ = 0.0f;
    MovieClip* sideMenu_ = nullptr;
    bool sideMenuOpen_ = false;
    std::array<Button*, 3> memberButtons_{};     // centre, left, right
    std::array<Button*, 3> memberInfoButtons_{}; // centre, left, right
    std::array<Button*, 3> slotButtons_{};
    Button* bannerButton_ = nullptr; // owned by its layout part
    std::unique_ptr<GroupBanner> banner_;
    std::unique_ptr<HomePanelSet> panelSet_;
    std::unique_ptr<SelectedEntryPanel> selectedEntry_;
    std::unique_ptr<HintPointer> hintPointer_;
    DeferredDeletes deferred_;
    std::unique_ptr<RoomView> roomView_;
    bool roomSettingsSent_ = false; // the leader's settings went out once (12110)
    std::unique_ptr<HomeCharacterArea> characters_;
    std::unique_ptr<SoloPanel> soloPanel_;
    float fade_ = 1.0f;
    // The buttons and texts the update addresses every frame, kept at construction.
    Button* sideMenuButton_ = nullptr;
    Button* messageButton_ = nullptr;
    Button* accountButton_ = nullptr;
    Button* developerButton_ = nullptr;
    TextField* roomCodeLabel_ = nullptr;
    TextField* roomCodeText_ = nullptr;
    std::unique_ptr<FadingWidget> fading_;
    std::unique_ptr<NameBadge> nameBadge_;
    std::unique_ptr<ProgressPreview> preview_; // over the pulsing button
    std::unique_ptr<Button> characterCardButton_; // on the character card's row card
    std::unique_ptr<MapPreview> mapPreview_; // on the map button's clip
    float mapRetryCooldown_ = 0.0f;
    bool mapRetryDone_ = false;
    std::vector<int32_t> requestedMapRecords_; // the entry ids of the map records asked for
    ToggleWidget* toggle_ = nullptr; // owned by the toggle area's clip
    MovieClip* toggleArea_ = nullptr;
    int toggleMode_ = 0;
    bool lastLocked_ = false;
    float counterTimer_ = 0.0f;
    bool noticeRequested_ = false;
    bool pressesSampled_ = false;
    float developerRoom_ = 0.0f;
    bool developerTitled_ = false;
    bool roomButton1Allowed_ = true;  // the first room button as the last team refresh decided
    bool roomButton4BaseTaken_ = false;
    bool memberButtonsFree_ = false;
    int sideMenuLabelSize_ = -1; // the side-menu label's font size and y as first seen (-1: not yet)
    float sideMenuLabelY_ = 0.0f;
    std::unique_ptr<KeptText> messageLabel_;
    float roomButton4BaseY_ = 0.0f;
    bool developerShown_ = false; // as last applied (the row stands moved while it shows)
    String shownRoomCode_;
    // Touches the screen itself took at their begin, and touches it has heard of (bit per touch id).
    uint32_t ownTouches_ = 0;
    uint32_t heardTouches_ = 0;
    int lastOpenedKind_ = -1;
    int presses_ = 0;
    HomeEventLists* events_ = nullptr;
    std::weak_ptr<const void> eventsAlive_; // the running home's lifetime; unset for lists given by a caller
    bool eventsUnowned_ = true;
    std::array<int, kHookCount> hookCalls_{};
    int lastRoomChoiceSlot_ = -1;
    bool shown_ = true;
    bool badgesAllowed_ = false;
    int qualityBars_ = -1;
    int32_t pendingRewardEntry_ = -1;
    int32_t pendingRewardAmount_ = 0;
    int32_t pendingSecondAmount_ = 0;
    float entryTimer_ = 0.0f;
    int32_t lastRequestSent_ = 0;
    int32_t keptDeliveryValue_ = 0;
    float flightDelay_ = -1.0f; // the pause after a pending flight (below 0: none)
    // What the level bar, its event timer and the counter badges show, so that a steady frame sets nothing.
    struct ShownValues {
        const void* clip = nullptr;
        int64_t a = INT64_MIN;
        int64_t b = INT64_MIN;
        int64_t c = INT64_MIN;
        int64_t d = INT64_MIN;
        bool same(const void* at, int64_t x, int64_t y, int64_t z, int64_t w = 0) {
            const bool unchanged = at == clip && x == a && y == b && z == c && w == d;
            clip = at;
            a = x;
            b = y;
            c = z;
            d = w;
            return unchanged;
        }
    };
    ShownValues levelShown_;
    struct ButtonBadgesShown {
        const void* counterClip = nullptr;
        HomeBadgeCounts counts{};
        bool locked = false;
        bool allowed = false;
        int step = INT32_MIN;
        bool operator==(const ButtonBadgesShown&) const = default;
    };
    ButtonBadgesShown buttonBadgesShown_;
    ShownValues eventTimerShown_;
    std::array<ShownValues, 4> countersShown_{};
    bool levelHighlighted_ = false;
    int levelHighlightFont_ = -1; // the highlight text's own font size, once a language made it smaller
    // The reward clip shown on the timed reward button (owned by the button's clip, which `timedRewardOwner_`
    // is) and the item cards it holds.
    const MovieClip* timedRewardOwner_ = nullptr;
    MovieClip* timedRewardClip_ = nullptr;
    std::vector<std::unique_ptr<GearSlotCard>> timedRewardCards_;
    int32_t sentTimedState_ = -1; // the timed reward state last asked for while the mirror stood at seen
    int32_t seenTimedState_ = -1;
    const Button* lockedButton_ = nullptr; // the room action's lock as last set
    bool lockedShown_ = false;
    int32_t lockedLevel_ = 0;
    int32_t pendingTrackValue_ = 0;
    const Button* rankingShownButton_ = nullptr;
    int64_t rankingShown_ = INT64_MIN;
    bool unusableCharacter_ = false;
    int playHintState_ = 0;
    int32_t seenTrackCount_ = INT32_MIN;
};

// Makes the client's holders show this screen.
void installHomeLayoutScreen();

} // namespace ql
