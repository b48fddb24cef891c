#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/HomeScreen.h"
#include "app/HomeShortcuts.h"
#include "app/ModeController.h"
#include "app/ProgressTrackViews.h"
#include "app/ResourceCounter.h"
#include "core/LongId.h"
#include "core/ActionSequence.h"
#include "net/Message.h"
#include "ui/Button.h"
#include "ui/ConnectionPopup.h"
#include "ui/Popup.h"

namespace ql {

class ModeScreenRoot;
class GameData;
class DisplayObject;
class HomeShakeView;
class MovieClip;
class TweenManager;
struct OpenedNotification;
struct RewardGroupEvent;
class RewardBundle;
class TeamRoom;
class Sprite;
class ActionSequence;
class ModelPopupWalker;
class TextField;
}

// The home mode's controller: the home screen as far as the framework sees it. The home mode creates it
// in its last loading step and enters it at once; entering attaches it as the home logic's listener, so
// that the logic's events reach it, and raises the global home-entered flag. It shows what the logic
// reports through the popup manager (floating texts for amounts and messages, notice popups), counts the
// model changes the panels follow, carries out the links parked before and during the home, asks support for its unread count every kRefreshSeconds and runs the
// push-token registration. Main thread only.

namespace ql {

class Button;
class HomeContext;
class HomeMode;
class HomeScreen;
class MessageManager;
class PushTokenRegistration;

class HomeScreenHolder final : public ModeController, public IButtonListener {
public:
    static constexpr float kRefreshSeconds = 10.0f;
    // How often the home checks whether the stored account can be marked as working.
    static constexpr float kAccountCheckSeconds = 3.0f;
    // Seconds of frame time since the last stored-account check.
    float checkTimer = 0.0f;
    // The notices' popup (the system message panel in its notice mode, found with findSystemMessagePanel)
    // and the text shown as a floating text with it; an offer popup waits while a message popup of
    // kBusyPopupKind is busy.
    static constexpr int kNoticePopupKind = ConnectionPopup::kKind;
    static constexpr int kNoticeMode = ConnectionPopup::kNoticeMode;
    static constexpr int kBusyPopupKind = 12;
    static constexpr const char kNoticeText[] = "TID_HOME_NOTICE";
    // An amount the player received: this sound row of the sound table, and this text with the amount at
    // its placeholder as a floating text.
    static constexpr const char kAmountNoticeSound[] = "amount_notice";
    static constexpr const char kAmountNoticeText[] = "TID_AMOUNT_NOTICE";
    static constexpr const char kAmountPlaceholder[] = "<AMOUNT>";

    explicit HomeScreenHolder(HomeMode& mode);
    ~HomeScreenHolder() override;

    void enter() override;
    void leave() override;
    void update(float screenDt, float dt) override;
    // The controller's fixed name.
    static const String& nameText();
    // The controller's own extra operation: the fixed name; the one after it does nothing.
    const String& extra() const { return nameText(); }
    void spareAfterExtra() {}
    // As a button listener the holder names itself with the fixed name and does nothing with a press: the
    // home screen's buttons are heard by the screen, which reports them through onScreenButton.
    const String& listenerText() const override { return nameText(); }
    void onButtonPressed(Button& /*button*/) override {}
    // The player state's progress stage (0 without a player): above 1 once the home's screens are reachable.
    int32_t progressStage() const;
    // Set at construction: the keychain holds the marker of the session's slot saying its stored account
    // worked (false without a session).
    bool hasStoredAccountKey = false;
    // The account service's state on the home view: a log-in under way (cleared once the service logged a
    // player in), the account button's state (0 none, 1 waiting for the window, 2 linked) and the ask to
    // refresh it (set when the service's window closed).
    bool accountPending = false;
    int accountViewState = 0;
    bool accountRefresh = false;
    // The side menu's account button: while the account service is offered and the configuration notice
    // (value 6) does not apply, the popups close, the account button waits for the window (state 1) and
    // the window opens on its first view. True when the window was asked for.
    bool onAccountButton();

    // A button of the home screen was pressed (alternative: the button shows its second state); reported
    // to the server while eventReporting is on. True when an event went out.
    bool onScreenButton(Button* button, bool alternative = false);
    bool eventReporting = true;

    // ---- the home's own popups and the screen's visibility ----
    // The home screen's root: the popup manager's screen layer while the home is entered (hidden under
    // full-screen popups); fades out when a popup covers the home.
    std::unique_ptr<HomeScreen> homeScreen;
    // The home's screen root (without battle layers), holding the home screen in the game's home layer.
    std::unique_ptr<ModeScreenRoot> screenRoot;
    // The home screen held (null before the home is entered).
    HomeScreen* getHomeScreen() const { return homeScreen.get(); }
    // Run every frame: the one-time feature panel it would show is switched off, so it does nothing.
    void showFeaturePanelOnce() {}
    // The server's newest value list for the home screen (23457): a newer one replaces it.
    MessagePtr latestValueList;
    // The scale of the shop offer's nudge animation: back to 1 when the server's product list comes (20523).
    float offerNudgeScale = 1.0f;
    int32_t homeScreenKind = 0;
    // The count of the second counter button's panel, which that button's badge shows (the panel keeps it
    // here; 0 until it tells one).
    int32_t secondCounterCount = 0;
    // The counts the other buttons' badges show (HomeBadgeCounts), kept here by the services that count
    // them; 0 until one tells.
    HomeBadgeCounts badgeCounts;
    // [0] set at enter, [1] the home screen is visible, [2] it is fading out.
    std::array<uint8_t, 3> screenFlags{};
    // The top popup hides the home (a full-screen popup), as of the last update.
    bool popupHides = false;
    // The music row enter started; while musicRestart is set it starts again once its track has played
    // its full length (a track that does not loop would leave the home silent).
    const GameData* homeMusicRow = nullptr;
    // Stops and starts row again (its next part) when row is the music playing and its track has played
    // its full length (a track without a length never counts as finished); true when it restarted.
    static bool restartMusicWhenFinished(const GameData* row);
    // The reward check runs at the next update (set at construction and by the list-24 handler, which the
    // holder subscribes to while it is entered, with list 20, and which also refreshes the home screen).
    bool rewardCheckRequested = true;
    int32_t rewardChecks = 0;
    // The reward check: once the player holds the settings' number of characters (kRewardCheckSetting's
    // IntValue, 0 without the row; countRewardCharacters), the home screen shows the progress of the reward
    // list's first entry. The row the screen shows, below the new percentage and below 100, animates up to
    // it while kRewardAnimationSetting allows it and no popup is open (a popup open: the check waits; both
    // keep the request); anything else is shown at once and the request is settled. Without a list, a first
    // entry or the characters the request is settled with nothing shown. True when it showed or animated.
    static constexpr const char kRewardCheckSetting[] = "RewardCheckCharacters";
    static constexpr const char kRewardAnimationSetting[] = "RewardProgressAnimated";
    bool runRewardCheck();
    // The character rows (table 16) the player has that pass the home's availability test and either are
    // not marked (flag 1) or have an entry below 1 in the home model.
    int32_t countRewardCharacters() const;
    int32_t list20Calls = 0;
    // The home screen's name reported to the event tracker on entering (reportHomeScreen), counted.
    int32_t screenReportsSent = 0;
    // The event tracker exists, the settings row enables screen reports, the home is current, the player's
    // progress stage is above 1 and the home logic is initialized: the home's screen name is reported.
    bool reportHomeScreen();
    // ---- the reward groups a granting command publishes (app/HomeRewardGroups.cpp) ----
    // Registered on the home's reward-presentation list at construction. A group holding a kind-22 step
    // raises kind22Rewards; an open indexed popup (kind 75) gets its sub-panel reset. Type 0: the reward
    // opening popup (kind 12) takes the groups, opened first when it is not (a debug line; nothing more
    // when it still cannot be found), after rewardPopupValues when the first is above 0 and the second not
    // -1. Types 1 and 3: the open reward grid popup (kind 87) is filled, else one is made with the argument
    // and the fixed-title flag (type 3), shown (not centred, not forced, with a backing) and filled once
    // open. Type 2: nothing; any other type is reported.
    void onRewardGroups(const RewardGroupEvent& event);
    // Opens the reward opening popup (kind 12) made through the popup kind registry; true when shown.
    bool openRewardPopup();
    bool kind22Rewards = false;
    std::array<int32_t, 2> rewardPopupValues{0, -1};
    static constexpr const char kRewardPopupMissingText[] = "reward groups: the reward opening popup is not open";
    static constexpr const char kRewardTypeError[] = "reward groups: unknown presentation type %d";

    // This holder's one automatic popup has been opened.
    bool rewardShown = false;
    // 0 idle, 1 a popup asked for a request, 2 the platform step took it; the automatic check sets 2 back.
    int32_t requestState = 0;
    // Steps run one per frame; deleted once done.
    std::unique_ptr<ActionSequence> actionSequence;
    // The offer check's record: asks once for the offer popup (kind kOfferPopupKind) when the home's
    // configuration value 15 is 3.
    bool offerRequested = true;
    static constexpr int kOfferPopupKind = 137;
    static constexpr int kEventPopupKind = 52;
    // Kinds over which flying items of kind 0 keep flying.
    static constexpr int kFlyingKeepKinds[5] = {51, 55, 57, 109, 136};

    // Opens the popup of the first enabled, offered and open event of the home model, once per holder
    // (rewardShown); a request the platform took (requestState 2) is settled. True when it opened.
    bool runAutomaticPopupCheck();
    // The home's feature popups: the feature is off in this build, so nothing opens.
    bool runHomePopupCheck() { return false; }
    // The offer popup when value 15 is 3 and the record asks for it (one open at a time).
    bool runOfferCheck();
    // The player has nothing in the home yet: the player state's count is at most 0 and the home is not
    // past its first stage (progressStage below 2). False without a player or a home context.
    bool isHomeIdle() const;
    // The home context's stage: how many entries of the home model's threshold list its value under
    // kStageValueKey reaches (0 without a model). The reward-bundle popup opens on its own from stage
    // kRewardBundleStage on.
    static constexpr int32_t kStageValueKey = 138;
    static constexpr int32_t kRewardBundleStage = 10;
    int32_t homeContextStage() const;
    // The linked context's first open bundle that is not claimed or hidden; null when none.
    RewardBundle* firstUnclaimedBundle() const;
    // The visibility of the home screen for this frame (see screenFlags).
    void updateScreenVisibility(float screenDt);

    // A full refresh of the home screen (layout, panels, badges); the popup manager asks for it after it
    // refreshed the top popup.
    void refreshHomeScreen(int reason);
    int32_t screenRefreshes = 0;
    // What the popup manager asks for when its stack changes (reason 1) or after it refreshed the top
    // popup (reason 0). Reason 1 is the home mode's full refresh: the tooltip goes, the top popup is
    // refreshed and then the home screen, which closes its overlays first (a change of the stack that
    // this causes is covered by the refresh running).
    void refreshForPopups(int reason);
    void refreshBadgeLayer();

    // ---- the reactions that reach popups by kind, the home screen and the time stamps ----
    // (app/HomeHolderReactions.cpp)
    static constexpr int kListTakingKinds[2] = {49, 100}; // the bundle popup; the popup that must match
    static constexpr int kEntryPopupKind = 105;
    static constexpr int kTrackPopupKind = 38;
    static constexpr int kTimerPopupKind = 32; // PopupManager::kTimerPopupKind
    static constexpr int kDeliveryPopupKind = 62;
    // The request for the single listed delivery (its id, its value, 0) and how many the holder sent.
    static constexpr int32_t kDeliveryRequestMessage = 14362;
    int32_t deliveryRequestsSent = 0;
    static constexpr int kRowTabsPopupKind = 76;
    static constexpr int kValuePopupKinds[2] = {126, 127};
    static constexpr int kValuePopupType = 118;
    static constexpr int32_t kRebuildIndex = 10000;
    // Rows of these tables (or none) concern the detail popup's rows.
    static constexpr int kRowEventTables[2] = {52, 68};
    static constexpr const char kFixedMessageText[] = "TID_HOME_FIXED_MESSAGE";
    static constexpr const char kRowMessagePrefix[] = "TID_ROW_MESSAGE_";
    static constexpr const char kRowMessagePlaceholder[] = "<VALUE>";
    // The message manager's home time stamps the events set.
    enum : int { kStampA = 0, kStampB = 1, kStampC = 2, kStampD = 3, kStampE = 4 };
    // Set while offers must not open a popup of their own.
    static inline bool offerPopupSuppressed = false;
    void stampTime(int which);
    void stampTimeA() override { stampTime(kStampA); }
    void stampTimeB() override { stampTime(kStampB); }
    void stampTimeC() override;
    void stampTimeD() override { stampTime(kStampD); }
    // E also shows the home screen's panels, the indexed popup's list and the group state's group list anew.
    void stampTimeE() override;
    // The three ints go to the group state's group list (its tally list's status, valid).
    void forwardToGroupState(int32_t a, int32_t b, int32_t c) override;
    // The current monotonic time into the entry.
    void stampEntryTime(HomeEntry* entry) override;
    // The home mark: stored as the global home mark and in the keychain entry kHomeMarkEntryPrefix + the
    // current server slot's environment name, then the home screen is fully refreshed. The home screen
    // gives 1 (its delivery panel) and -1 (its reset).
    static constexpr const char* kHomeMarkEntryPrefix = "home_mark.";
    void setHomeMarkAndRefresh(int32_t value);
    // The keychain entry of the home mark for the session's server slot (empty without a session); the
    // home writes 0 there as it is left.
    String homeMarkEntryName() const;
    // The home screen's first child panel (null without a screen or a child).
    DisplayObject* getFirstHomeScreenChild() const;
    void openOfferPopup() override { showOfferPopup(); }
    bool showOfferPopup();
    void rebuildListPopup(int32_t value) override;
    void notifyHomeScreenA() override;
    void refreshHomeScreenB(const void* /*object*/, int32_t /*value*/) override { refreshHomeScreen(0); }
    void onEntryMoved(const GameData* row, intptr_t value, int32_t index) override;
    void openEntryPopup(const GameData* row, const HomeEntry* entry) override;
    void openEntryDetailPopup(const GameData* row, const HomeEntry* entry) override;
    bool showEntryPopup(const HomeEntry* entry, bool backing);
    void refreshEntryPanels(const GameData* row) override;
    void showFixedMessage() override;
    void resetTrackPopup() override;
    // The store is asked for the item's record unless it has one; then the track popup goes to its first
    // tab.
    void requestPlatformData(const GameData* item) override;
    void forwardToHomeScreenA(const void* object) override;
    void forwardToHomeScreenB(int32_t a, int32_t b) override;
    void forwardToHomeScreenC(int32_t a, int32_t b) override;
    void refreshPopupCounters(int32_t value, const void* object) override;
    void onEntryValueChanged(const GameData* row, int32_t value) override;
    void runOnPopupsB(int32_t value) override;
    // The row's message: the text of the prefix and the row's name in upper case, the value at its
    // placeholder.
    static String rowMessageText(const GameData* row, intptr_t value);
    void showRowMessage(const GameData* row, intptr_t value) override;
    void updateTimerPopup(int which);
    void updateTimerPopupA() override { updateTimerPopup(0); }
    void updateTimerPopupB() override { updateTimerPopup(1); }
    void reopenListPopup() override;
    int32_t listPopupsReopened = 0;
    void openValuePopup(int32_t value) override;
    void forwardToListPopup(int32_t value) override;
    void onRowTypeEvent(const GameData* row, int32_t value) override;
    bool showCountPopup(int32_t count, bool alternative);
    void openCountPopup(int32_t count) override { showCountPopup(count, false); }
    void openCountPopupAlt(int32_t count) override { showCountPopup(count, true); }
    void onConfigValue15Changed() override;
    // Starts the Kakao and LINE bridges for the device's language and country.
    static void startAccountBridges();
    int32_t bridgeStarts = 0;
    void onDeliveryEvent() override;
    // The linked context's notice (the server's text) inside kLinkedNoticeText; the broadcast kinds show
    // their notice anew.
    static constexpr const char kLinkedNoticeText[] = "TID_HOME_LINKED_NOTICE";
    static constexpr const char kLinkedNoticePlaceholder[] = "<TEXT>";
    void showLinkedNotice() override;
    int32_t linkedNoticesShown = 0;

    // Events the home screen shows.
    void showAmountNotice(int32_t amount) override;
    // An applied entry goes to the home screen as its delivery unit (deliveryUnitOf); nothing outside the
    // home.
    void onDeliveryUnit(const HomeEntry& entry) override;
    // A claimed track reward (app/HomeTrackRewards.cpp): the track popups (kinds 25 and 75) follow it, or,
    // for a reward of type 13 outside a kind-1 room, close for the entry list; the progress preview shows
    // anew; types 44 and 18 open the indexed popup at the context's newest entry number, 29 the group
    // offer (or a floating text with a member record), 37 one of the two row popups.
    static constexpr int kTrackListPopupKind = 25;
    static constexpr int kGroupOfferPopupKind = 108;
    static constexpr int kRowCountPopupKinds[2] = {133, 134}; // the cached count equals the track's, or not
    void onTrackRewardClaimed(int32_t a, const RewardEntry* reward, int32_t index) override;
    bool pendingGroup = false;
    int32_t trackRewardsSeen = 0;
    void showNoticePopup(int32_t kind, int32_t value) override;
    void closeTransientPopups(int32_t flags) override;
    void refreshTopPopupA(const void* object) override;
    void closeTopPopupAndRefresh() override;
    void runOnPopupsA(const void* object) override;
    void refreshTopPopupB() override;
    void onModelChanged(intptr_t value = 0) override;
    void onListUpdated(const void* list) override;
    // Animated rewards fly from the home screen's child of this name.
    static constexpr const char kRewardFlyTargetName[] = "reward_target";
    void onRewardGranted(const void* object, int32_t amount, bool animate) override;
    void onIndexChanged(int32_t index) override;
    void onEntryChanged(const GameData* row, const HomeEntry* entry) override;
    void onEntryRemoved(const HomeEntry* entry) override;
    // A row's panel (a character's level, an item unlocked or assigned) shows the row anew.
    void refreshRowPanel(const GameData* row) override;
    // Rewards fly to the screen (the source lives for the call only).
    void addFlyingItems(const RewardEntryList* source) override;
    // The server's deliveries: the character's panel shows its new score; each notification is counted
    // (with the last values) for the status line.
    void onScoreAdded(const GameData* character, int32_t oldValue, int32_t oldTotal) override;
    void onRowAnnounced(const GameData* row) override;
    void onCachedRowCountChanged(const GameData* row, int32_t count) override;
    void onScoreTiersClaimed(int32_t progress) override;
    void onProgressText(const String& line) override;
    struct DeliveryNotices {
        int32_t scores = 0;
        int32_t rowsAnnounced = 0;
        int32_t cachedCounts = 0;
        int32_t tierClaims = 0;
        int32_t texts = 0;
        const GameData* scoreCharacter = nullptr;
        int32_t scoreOldValue = 0;
        int32_t scoreOldTotal = 0;
        int32_t tierProgress = 0;
        String lastText;
        int32_t total() const { return scores + rowsAnnounced + cachedCounts + tierClaims + texts; }
    };
    DeliveryNotices deliveryNotices;
    // Where the items of a flying kind land on the home screen (flying items without a target of their own
    // fly to it): kinds 1 and 10 to the side-bar entry of order 0, 2 to order 1, 14 to order 2, 20 to
    // order 3, 26 and 27 to order 5, 29 to order 6, 22 to the open character popup's target (else order
    // 2); kinds 9, 24, 28 and those outside 1..29 nowhere; every other kind where the screen says. Null
    // outside the home.
    DisplayObject* flyingTargetFor(int kind);

    // The home's theme: the row of data table 41 the home model names (key 1) once the player is past the
    // first stage, else the default row; its music plays while the home is shown.
    static constexpr const char kDefaultThemeRow[] = "scene_a";
    static constexpr int32_t kThemeModelKey = 1;
    // The home model's value whose 0 sets the account service's home flag.
    static constexpr int32_t kAccountHomeFlagKey = 33;
    static const GameData* chooseThemeRow(int32_t progressStage, int32_t themeValue);
    // The theme row the home model names (past the first stage) hands its two platform texts (Text6,
    // Text7) to the keychain entries kThemeTextEntries, an empty text deleting its entry; a row marked
    // keychain-free (Flag1) deletes both.
    static constexpr const char* kThemeTextEntries[2] = {"home.theme_text_a", "home.theme_text_b"};
    static void storeThemeTexts(const GameData* row);
    const GameData* themeRow = nullptr;
    bool musicRestart = true;
    // Asked for by screens and popups when they close: one breadcrumb at the next update.
    bool breadcrumbRequested = false;
    int32_t breadcrumbsWritten = 0;
    float animationPhase = 0.0f;

    // Rollout rule of the home model's parameter list: the key holds a value v of at least 1 and the
    // player id's low half is a multiple of 100000 / v.
    static bool isInRollout(int32_t value, const LongId& player);
    bool isInRollout(int32_t key) const;
    // The first-visit prompts, while no popup is open and the player is outside the rollout of
    // kPromptRolloutKey or past the first stage: a player who has played (hasPlayedIntMember) gets the
    // number-entry popup while the home's configuration value 15 is 1 (text entry for
    // players in the rollout of kTextEntryRolloutKey, the keypad otherwise); a player who has not played
    // gets the prompt to play (a text popup of kFirstBattlePromptKind). True when one opened.
    static constexpr int32_t kTextEntryRolloutKey = 62;
    static constexpr int32_t kPromptRolloutKey = 8;
    static constexpr int kFirstBattlePromptKind = 131;
    static constexpr const char kFirstBattlePromptText[] = "TID_FIRST_BATTLE_PROMPT";
    // A player in the rollout for kKeychainRolloutKey gets the keychain item kRolloutKeychainName (holding
    // kRolloutKeychainValue) at the home's enter, unless it holds a value already.
    static constexpr int32_t kKeychainRolloutKey = 92;
    static constexpr const char kRolloutKeychainName[] = "home.rollout";
    static constexpr const char kRolloutKeychainValue[] = "1";
    bool runFirstVisitPrompt();
    // The first-visit decision of enter: a first visit, except that a player past the first stage who has
    // played (hasPlayedIntMember) gets the push-token registration when none exists yet, and then it is not.
    // A first visit of such a player opens what the notification asked for (pendingOpenRequest), takes
    // the notification the game was opened with, or runs the home screen's first-visit check.
    // Before that, a player past the first stage who never answered the link prompt (no keychain item
    // kLinkPromptEntryName), while the game shows no alert or the prompt itself and value 15 is 0, is shown
    // the prompt, and it is no first visit.
    bool decideFirstVisit();
    bool firstVisit = false;
    int32_t linkPromptsShown = 0;
    // The player state's int member the home tests: its first-battle value is set.
    bool hasPlayedIntMember() const;

    // What the screen showed or followed (for the status line).
    int32_t modelChanges = 0;
    int32_t listUpdates = 0;
    int32_t amountsShown = 0;
    int32_t noticesShown = 0;
    int32_t supportRefreshes = 0;
    int32_t rowRefreshes = 0;
    int32_t flyingRewards = 0;
    int32_t listPopupsOpened = 0;
    int32_t popupBroadcasts = 0;
    int32_t selectedIndex = -1;

    // Screens and popups above the home ask it to show the model anew after a press (the home screen's
    // refresh; counted while the home draws no screen of its own).
    void refreshHomeScreen() { ++homeRefreshes; }
    int32_t homeRefreshes = 0;

    // The home's model view (not owned; null while no screen shows one). A page opened in the paged popup
    // brings it back softly: unless a fade is pending already, it is hidden, then a sequence of a wait of
    // kModelFadeDelay and a fade-in over kModelFadeSeconds runs (stepped by update; the fade's first frame
    // is the one after the wait ends). The holder installs this while it stays entered.
    static constexpr float kModelFadeDelay = 1.0f;
    static constexpr float kModelFadeSeconds = 2.0f;
    DisplayObject* modelViewport = nullptr;
    void fadeInModelView();
    // Lets the model view go: a pending fade stops, the view is hidden and the holder forgets it (the screen
    // that showed it owns it). A page's hold ending and the paged popup's end call this.
    void releaseModelView();
    bool modelViewFadePending() const { return modelFade_ != nullptr; }
    // ---- the views and objects the holder owns between enter and leave ----
    // The theme's background clip (the theme row's file and export); null when the row names none.
    std::unique_ptr<MovieClip> backgroundClip;
    // Set when enter had to load the theme's resource file; destruction unloads it then.
    bool themeFileLoaded = false;
    String themeFile;
    // The theme row's resource file is missing: the default row is used (and a debug line written).
    static const GameData* checkThemeFile(const GameData* row, const GameData* fallback);
    // Scales the background up (never down) to cover the usable screen (width x height) plus 4 and that
    // axis's inset margin on each axis, and centres it on that screen.
    static void layoutBackground(DisplayObject& background, float width, float height, float marginX, float marginY);
    // What of the theme's clip stands in the home layer: its child kBackgroundChildName, or the clip itself.
    static constexpr const char kBackgroundChildName[] = "background";
    static DisplayObject& backgroundOf(MovieClip& clip);
    // The home's screen shake, in the popup manager's layer 4.
    std::unique_ptr<HomeShakeView> tileView;
    // The home's tweens, advanced every frame by the frame's screen time.
    std::unique_ptr<TweenManager> frameStepper;
    double stepperSeconds = 0.0;
    // A hidden clip in the game instance's overlay layer, centred on the usable screen.
    static constexpr const char kOverlayFile[] = "ui/main.qc";
    static constexpr const char kOverlayExport[] = "loading_screen";
    std::unique_ptr<MovieClip> overlayClip;
    // The notification the game was opened with, taken at enter; the next update hands it to the reward
    // presenter unless the home model's value kSkipNotificationRewardKey is 1, and drops it in any case.
    static constexpr int32_t kSkipNotificationRewardKey = 10040;
    std::unique_ptr<OpenedNotification> pendingObject;
    int32_t notificationRewardsPresented = 0;
    // The names of the rows of the home's item lists, under key 0 of the item-name map (every frame).
    void collectHomeItemNames();
    int32_t trackBadgeLevel_ = INT32_MIN; // the level the track badge shows; none before the first frame
    std::vector<const std::vector<const GameData*>*> itemNameLists_;
    uint64_t itemNamesSignature_ = 0;
    // The progress-track button (its seen flag kept in trackSettings) and the home states it reads and sets;
    // updated every frame over the home logic.
    std::unique_ptr<JsonSettings> trackSettings;
    std::unique_ptr<ProgressTrackButton> trackButton;
    HomeTrackScreenState trackScreen;
    // The newest track's level badge (kind 10).
    LevelBadgeView trackBadge;
    void updateTrackButton();
    // The home's attention badges (groups 0 and 1), counted again when the home data or the commands sent
    // change; the cost target selection opens when the list needs one (app/HomeScreenActions.cpp).
    std::array<int32_t, 2> attentionMarks{};
    int32_t attentionCounts = 0;
    void updateHomeActions();

    // ---- the home room's view (the home UI context hands it the room; nothing without a home screen) ----
    // The home screen's room view shows the room (built when the screen has none), is built anew, or goes.
    void showTeamRoom(const TeamRoom& room);
    void rebuildTeamRoomView(const TeamRoom& room, const std::vector<MessagePtr>* messages);
    void resetTeamRoomView();
    bool isTeamRoomViewShown() const { return homeScreen != nullptr && homeScreen->hasRoomView(); }
    // The server started the room's battle search: the waiting view the mode code selects (the panel for
    // the special modes, the matchmaking wait otherwise); while the mode manager blocks, only a text.
    void onTeamSearch(int32_t eventValue, int32_t modeCode);
    int32_t teamSearches = 0;
    int32_t teamSearchWaitKind = -1; // 92 the waiting panel, 0 the matchmaking wait
    // The room changed: the social list is built again (now, or at its next refresh).
    void markSocialListDirty(bool rebuildNow);
    bool socialListDirty = false;
    int32_t socialListRebuilds = 0; // the social list's rebuild count
    // The list-update watch's waiting panel over the home: every popup closed, the panel (kind 46,
    // ListWaitPanel) shown (not forced), the home screen's visible flag cleared and the home screen
    // hidden. True when it is shown.
    bool openKind46Popup();
    int32_t listWaitPanelsOpened = 0;
    // The first entry of the home's list as the screen last saw it: a new first entry is counted (not the
    // first one seen), a change of the one shown refreshes it.
    HomeEntryView headEntry;
    int32_t headEntryChanges = 0;
    int32_t headEntryRefreshes = 0;
    void followHeadEntry();
    // Achievements handed to the platform's service for rows whose panels were shown anew.
    int32_t achievementsReported = 0;
    // The frames in which the update moved the global download manager on.
    int32_t downloadUpdates = 0;
    // The profile's progress row (entry 9 of the home model), shown as the home is entered; hidden while
    // the model has no such entry.
    std::unique_ptr<TextField> progressRow;
    void updateProgressRow();
    // The owned count of the track button's reward, written when the button builds a new reward view.
    std::unique_ptr<TextField> trackRewardOwned;
    int32_t trackRewardViews_ = 0;

    // ---- the handlers the holder keeps in its own lists ----
    // From construction until it goes, in this order (subscribeScreenLists): lists 4, 5, 7, 6, 10, 11,
    // 13, 12, 8, 14, 15, 16, 17, 18, 19, 21, 22, 23, 26 and 27; from enter to leave lists 24 and 20 (enter
    // and leave) and the ones of registerEventHandlers. The destructor leaves every list.
    // list    argument            handler
    // list4   byte                notifyPopupKindsOfValue
    // list12  row, slot           onEntrySelected
    // list14  ItemListEvent*      applyItemListEvent
    // list17  none                handleTimedEvent
    // list18  none                openEventPopup
    // others of the twenty        onScreenList (the home screen's panels are shown anew)
    // While entered (registerEventHandlers / removeEventHandlers):
    // list1   none                stamps the message manager's last-activity time
    // list9   none                refreshPopupsAfterEvent
    // list31  int, object, int    updateRowPopups
    // list25  none                resourceCounter.reset
    // list28  none                refreshHomeScreenA
    // list2   int type            handleStatusEvent
    // list32  amount, flag        resourceCounter.add (the home logic's conversions send it)
    // list30  object              the pair operation of that open popup with the ints watchPopupPairs got
    void subscribeScreenLists();
    void onScreenList(int list);
    int lastScreenList = 0;
    void registerEventHandlers();
    void removeEventHandlers();
    // A row's selection in a slot: the list popup's lists are refreshed; the entry selected for the row in
    // that slot opens in the entry popup (the loadout popup of kEntryPopupKind for the row's character,
    // LoadoutPopup::forSelection, hints off) and, while a room is held, goes to the room as kEntrySelectedMessage (row, entry, slot); without one the
    // localized kEntryNotSelectedText shows centred. True when an entry was found.
    static constexpr int32_t kEntrySelectedMessage = 14354;
    static constexpr const char kEntryNotSelectedText[] = "TID_ENTRY_NOT_SELECTED";
    bool onEntrySelected(const GameData* row, int32_t slot);
    // A record of an item-list event: the list's rows and the event's type.
    struct ItemListEvent {
        const std::vector<const GameData*>* values = nullptr;
        int32_t type = 0;
    };
    // The value to the open popups of the broadcast kinds (6, 113, 141); the number reached.
    int notifyPopupKindsOfValue(uint8_t value);
    // The broadcast kinds notified; the open popup of kind 48 closed, and the open popup of kind 24 when
    // its state is 5.
    void refreshPopupsAfterEvent();
    // Stamps the message manager's event time (the session's for list17; none without), notifies the
    // broadcast kinds and updates the popup of kind 27.
    void handleTimedEvent(MessageManager* manager);
    // Opens a new event popup (not centred, not forced, no backdrop); true when it opened.
    bool openEventPopup();
    // Updates the open popups of kinds 25 and 75; the number updated.
    int updateRowPopups(int32_t a, const void* object, int32_t b);
    // Refreshes the open reward popups (the row reward popup and the reward list popup); a record without
    // a list refreshes nothing. The number refreshed.
    int applyItemListEvent(const ItemListEvent* event);
    // Type 4: the status text as a floating text; type 1: the waiting task runs (once); others nothing.
    static constexpr const char kStatusText[] = "TID_HOME_STATUS_NOTICE";
    void handleStatusEvent(int32_t type);
    std::function<void()> waitingTask;
    // Plays the popup sound row and hands (a, b) to the open popups of the broadcast kinds.
    static constexpr const char kForwardSound[] = "popup_button";
    int forwardToPopups(int32_t a, int32_t b);
    void playSoundForPopups(int32_t a, int32_t b) override { forwardToPopups(a, b); }
    void refreshHomeScreenA() override { refreshHomeScreen(0); }
    // From now on an object given to list30 gets (a, b) when it is an open popup taking pairs.
    void watchPopupPairs(int32_t a, int32_t b);
    // The deferred resource gains (see ResourceCounter).
    ResourceCounter resourceCounter;
    // What the handlers did (for the status line and the tour).
    struct EventCounts {
        int32_t values = 0;
        int32_t afterEvents = 0;
        int32_t timedEvents = 0;
        int32_t eventPopups = 0;
        int32_t rowPopupUpdates = 0;
        int32_t itemListRefreshes = 0;
        int32_t statusTexts = 0;
        int32_t tasksResumed = 0;
        int32_t forwards = 0;
        int32_t pairsHanded = 0;
        int32_t screenLists = 0;
    };
    EventCounts eventCounts;

private:
    void stepModelViewFade(float dt);
    void removeModelViewHooks();
    // Takes the home refresher, the home-bar mover and the screen layer off the popup manager when this
    // holder put them there last.
    void releasePopupManagerHome();

    HomeMode& home_;
    float refreshTimer_ = 0.0f;
    std::unique_ptr<UiAction> modelFade_; // null: no fade pending
    DisplayObject* modelFadeTarget_ = nullptr;
    const HomeContext* attentionContext_ = nullptr;
    int attentionCommandsSent_ = -1;
    int32_t attentionModelChanges_ = -1;
    bool popupRefreshRunning_ = false;
};

// Moves the holder's home bar: with `lift`, to the front of the popup manager's popup layer (2); without,
// back into the home screen at its saved child index. False without a home screen, or (lifting) without a
// popup manager. The holder installs it as the popup manager's home-bar mover while its screen stands.
bool moveHomeBar(HomeScreenHolder& holder, bool lift);

// The holder whose home refresher, home-bar mover and screen layer the popup manager holds (null: none).
const HomeScreenHolder* popupManagerHomeHolder();

// Set by the home screen holder's enter; cleared when a battle on the device starts.
bool isHomeEntered();
void setHomeEntered(bool entered);

// The push-token registration of this run: made when the application registers for remote notifications
// (NotificationState::requestRegistration) or, when none exists then, by the home's first-visit decision;
// null before either. The shell's tear-down (NotificationState::destroy) ends it.
PushTokenRegistration* pushTokenRegistration();
PushTokenRegistration& createPushTokenRegistration();
void destroyPushTokenRegistration();

// The global home mark (0 until setHomeMarkAndRefresh).
int32_t getHomeMark();

// The floating message parked for the home: shown (and emptied) when the home screen is entered.
String& parkedHomeFloatingMessage();

// The file and export names of the background clip the home's theme named when the home was last entered
// (empty before).
std::array<String, 2>& homeBackgroundNames();

// Cleared each time the home is entered (set by nothing else yet).
bool& homeFirstFramePending();

// The process-wide highlight that draws the eye to a button; the home's enter turns it off.
struct ButtonHighlight {
    bool on = false;
    void turnOff() { on = false; }
};
ButtonHighlight& buttonHighlight();

// The social list's rebuild count of the home screen holder; 0 without a holder (outside the home mode).
int32_t getSocialListCount(const HomeScreenHolder* holder);

// The id of the first offer of the linked context's offer list (its bundles) as the home was last entered;
// -1 when the list was empty or there was none.
int32_t& enteredFirstOfferId();

// The home model's values 17 and 75 as the home screen was last entered (0 and 0 before).
std::array<int32_t, 2>& enteredHomeValues();

} // namespace ql
