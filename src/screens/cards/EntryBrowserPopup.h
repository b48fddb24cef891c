#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "screens/ScreenNames.h"
#include "screens/home/EntryCardQueries.h"
#include "ui/Popup.h"

// The entry browser (popup kind 26): a full-screen popup over a sideways scrolling row of list pages, each
// holding entry cards, with tab buttons that follow the scroll position and an action menu that opens
// beside a selected card of another player. The menu offers up to seven actions on that player (panels
// 8014 to 8018, 8020 and 8022): ask for the player's list, open the player's profile or second popup,
// prepare one of two requests behind a confirmation, show the player's status, or invite the player into
// the room. A card may also be lifted out of the list over a backdrop (focus mode). The list builders fill
// the pages and cards through rebuild. Main thread only.

namespace ql {

class GameButton;
class GameData;
class HomePanelSet;
class MovieClip;
class ProfileEntry;
class ProfileSummary;
class ScrollView;
class Sprite;
class TabGroup;
class TeamRoom;
class CallbackCheckButton;
class EntryButton;
class EntryButtonOwner;

enum EntryBrowserRole : int {
    kBrowserContent,
    kBrowserClose,
    kBrowserTitle,
    kBrowserListArea,
    kBrowserBackground,
    kBrowserStripe,
    kBrowserBackButton,
    kBrowserTouchArea,
    kBrowserTabBar,
    kBrowserRoleCount
};

namespace entry_browser {
inline constexpr const char kClipFile[] = "builtin/entry_browser.qc";
inline constexpr const char kExport[] = "entry_browser";
inline constexpr int kRequestPanel = 8014;
inline constexpr int kProfilePanel = 8015;
inline constexpr int kSecondPopupPanel = 8016;
inline constexpr int kConfirmAPanel = 8017;
inline constexpr int kConfirmBPanel = 8018;
inline constexpr int kStatusPanel = 8020;
inline constexpr int kInvitePanel = 8022;
inline constexpr int kPanels[7] = {8014, 8015, 8016, 8017, 8018, 8020, 8022};
inline constexpr int kProfilePopupKind = 80;
inline constexpr int kSecondPopupKind = 81;
inline constexpr int kStatusPopupKind = 85;
inline constexpr const char kTitleKeys[4][32] = {"entry_browser.title_pick", "entry_browser.title_room",
                                                 "entry_browser.title_own", "entry_browser.title_other"};
inline constexpr const char kProfileClosedKey[] = "entry_browser.profile_closed";
inline constexpr const char kConfirmClosedKey[] = "entry_browser.request_closed";
inline constexpr const char kRoomBusyKey[] = "entry_browser.room_busy";
inline constexpr const char kOtherListText[] = "entry_browser.other_list";
// The page row starts this far in; the scroll view's clip reaches this far past the content on the right.
inline constexpr float kPagesStartX = 35.0f;
inline constexpr float kClipRightExtra = 85.0f;
inline constexpr int kPageCount = 8;
inline constexpr int kGroupPage = 2;
// Every card's page when no card of category 0 is still open.
inline constexpr int kDonePage = 7;
// The row list leaves out the table-15 row of this name.
inline constexpr const char kExcludedRowName[] = "tutorial";
inline constexpr const char kJumpButtonName[] = "jump_btn";
} // namespace entry_browser

const ScreenLayoutNames& entryBrowserNames();
const char* entryBrowserName(int role);

// What the browser reads of the running home for its rules (built from it by fromRunningHome; tests give
// their own).
struct EntryBrowserHome {
    bool inHome = false; // the home mode runs, with its context, model and linked context
    std::function<int32_t(int32_t)> modelValue;  // the home model's int values (0 when absent)
    std::function<int32_t(int32_t)> configValue; // the linked context's configuration values (0)
    std::function<bool(int32_t)> locked;         // the home context's lock test of an entry kind
    int32_t level = 0;                           // the player's level
    const TeamRoom* room = nullptr;              // the held room
    bool confirmAAllowed = true;                 // the player list service lets the two requests through
    bool confirmBAllowed = true;
    std::function<bool(const ProfileSummary&)> statusShown; // the status option and a localized status text
    int32_t model(int32_t id) const { return modelValue ? modelValue(id) : 0; }
    int32_t config(int32_t id) const { return configValue ? configValue(id) : 0; }
    static EntryBrowserHome fromRunningHome();
};

// Whether the entry list may open: the home model's value 10023 is 1 and the player's level reaches its
// value 10027; false outside the home.
bool canOpenEntryList(const EntryBrowserHome& home);
// The registry's popup of the kind, handed the player's id and name (Popup::takePlayer) and shown forced.
// False, reported, when the kind is not registered or its popup shows no player.
bool openRegisteredPlayerPopup(int kind, const ProfileSummary& player);

// The relation kind (1 to 7) of a list entry of another player: its value.
int32_t listEntryRelation(const ProfileSummary& entry);
// The room feature: in the home, at the level of the model's value 91 or with configuration value 6 at 1.
bool roomFeatureReachable(const EntryBrowserHome& home);
// Which of the seven panels the menu shows for a card's entry in the mode, in panel order (kPanels).
std::array<bool, 7> entryBrowserActions(const ProfileSummary* entry, int mode, const EntryBrowserHome& home);
// The tab buttons' x positions: spacing = width / (n + 1) below four tabs, else width / (n + 0.3); the
// visible ones from -spacing x (n - 1) / 2 on (hidden tabs keep their x, NaN here).
std::vector<float> entryBrowserTabXs(const std::vector<bool>& visible, float screenWidth);

// A card of the list: its button, the facts of its entry, its list entry of another player (null: a
// profile entry) and the page holding it (-1: the scroll view's content itself).
struct EntryBrowserCard {
    std::unique_ptr<GameButton> button;
    EntryCardFacts entry;
    std::unique_ptr<ProfileSummary> listEntry;
    int page = -1;
    EntryBrowserCard();
    ~EntryBrowserCard();
};

// A list page: its index, its sprite in the scroll content and its cards (by index into the card list).
struct EntryBrowserPage {
    int index = 0;
    std::unique_ptr<Sprite> sprite;
    std::vector<int> cards;
    bool groupConditions = false; // the group page's own content test
    bool attached = true;         // the page stands in the list
    bool hasContent() const { return !cards.empty() || groupConditions; }
    EntryBrowserPage();
    ~EntryBrowserPage();
    EntryBrowserPage(EntryBrowserPage&&) noexcept;
    EntryBrowserPage& operator=(EntryBrowserPage&&) noexcept;
};

class EntryBrowserPopup final : public Popup {
public:
    static constexpr int kKind = 26;
    // The browser itself, as the home screen finds it by kind or on top.
    static constexpr PopupInterfaceTag kPopupInterface{"entry_browser"};
    void* popupInterface(const PopupInterfaceTag& tag) override {
        return &tag == &kPopupInterface ? this : Popup::popupInterface(tag);
    }
    // The list builders: they fill the popup's pages and cards for the list source (1 or 2).
    using ListBuilder = std::function<void(EntryBrowserPopup& popup, int listSource)>;

    EntryBrowserPopup(const GameData* row, const ProfileEntry* entryRef, const void* ref, int listSource, bool flagA,
                      bool flagB, int mode, const EntryBrowserHome& home = EntryBrowserHome::fromRunningHome(),
                      ListBuilder builder = ListBuilder());
    ~EntryBrowserPopup() override;
    static std::unique_ptr<EntryBrowserPopup> create(const GameData* row, const ProfileEntry* entryRef, const void* ref,
                                                     int listSource, bool flagA, bool flagB, int mode);

    // Opens the player popup of a kind (80, 81, 85) for a player; the client installs
    // openRegisteredPlayerPopup at start. Without an opener no popup opens (reported). True when a popup
    // was shown.
    using PlayerPopupOpener = std::function<bool(int kind, const ProfileSummary& player)>;
    static void setPlayerPopupOpener(PlayerPopupOpener opener);

    // ---- the list ----
    // Clears and builds the list again (the builder), keeping the selected entry only while the menu is
    // open and a card of the same player is in the new list.
    void rebuild(bool scrollToOpenedFor = false);
    // Cancels the focus mode, deletes every card and tab button (the selected entry stays).
    void clearList();
    int addPage(bool groupConditions = false);
    // `listens`: the popup hears the card's presses (an entry button reports through the owner side instead).
    EntryBrowserCard& addCard(std::unique_ptr<GameButton> button, const EntryCardFacts& entry,
                              std::unique_ptr<ProfileSummary> listEntry, int page, bool listens = true);

    // ---- the entry button lists ----
    // The builder the browser runs in the client: source 2 the pages of the home's entries, source 1 the
    // rows by mode after the player-list entries.
    static ListBuilder entryButtonLists();
    // The home entries that may be told as cards, sorted by kind and placed on the eight pages by category
    // (with the tab bar), else straight into the list by sort order (kinds past sort order 20 left out).
    void buildEntryPages(bool withTabs);
    // The player-list cards (when prefetching) and one card per listed table-15 row of each mode, with a
    // jump button per mode.
    void buildRowList();
    // Asks for the player list once (again when forced).
    void requestListOnce(bool force);
    bool listRequested() const { return requestedFlag_; }
    // The owner side the entry button cards report to.
    EntryButtonOwner& entryOwner() { return *entryOwner_; }
    const std::vector<EntryButton*>& topCards() const { return topCards_; }
    const std::vector<std::unique_ptr<GameButton>>& jumpButtons() const { return jumpButtons_; }
    float leadWidth() const { return leadWidth_; }
    const std::vector<std::unique_ptr<EntryBrowserCard>>& cards() const { return cards_; }
    const std::vector<EntryBrowserPage>& pages() const { return pages_; }
    EntryBrowserPage* page(int index);

    // ---- the card events ----
    void onEntrySelected(EntryBrowserCard& card);
    void onButtonPressed(Button& button) override;
    void update(float dt) override;
    void focusCard(EntryBrowserCard& card);
    void cancelFocus();
    // The next frame highlights (pulses) and scrolls to the cards of the entry type (4 and 6 are twins).
    void requestPulse(int32_t entryType) { pulseEntryType_ = entryType; }
    int32_t requestedPulse() const { return pulseEntryType_; }
    void requestScrollTo(int index) {
        scrollRequest_ = true;
        scrollRequestIndex_ = index;
    }
    // The x the scroll view goes to for the card, and the scroll itself.
    float scrollTargetFor(const EntryBrowserCard& card);
    void scrollToCard(const EntryBrowserCard& card, float duration);

    // A reward the home has for an entry: it flies (kind 11) from the first card of that entry kind, whose
    // clip stops at its reward label (when it has one) and whose pulse stops. False when no card shows the kind.
    static constexpr int kRewardFlyingKind = 11;
    static constexpr const char kRewardLabel[] = "reward";
    bool flyRewardFromEntryOfKind(int32_t kind, int32_t amount);

    // ---- queries ----
    int mode() const { return mode_; }
    int listSource() const { return listSource_; }
    bool shouldPrefetch() const;
    bool noCardInFocus() const { return focusedCard_ == nullptr; }
    // The other list's text (mode 0, source 2), else null.
    const String* listText() const;
    bool isRoomMode() const { return mode_ == 2; }
    bool isEntryMode() const { return mode_ == 3; }
    float getListTailHeight() const;
    const ProfileSummary* selectedEntry() const { return selectedEntry_.get(); }
    HomePanelSet& actionMenu() { return *actionPanels_; }
    ScrollView* scroll() const { return scroll_.get(); }
    const std::vector<std::unique_ptr<ProfileSummary>>* prefetchedEntries() const { return prefetched_.get(); }
    void freePrefetchedEntries();
    int focusIndex() const { return focusIndex_; }
    int lastSelectedTab() const { return lastSelectedTab_; }
    CallbackCheckButton* tabButton(int index) const;
    int tabBadge(int index) const;
    void updateTabs();
    void refreshTabBadges();
    const String& lastFloatingText() const { return lastFloatingText_; }
    const GameData* openedForRow() const { return openedForRow_; }
    const ProfileEntry* openedForEntry() const { return openedForEntry_; }
    const void* openedForRef() const { return openedForRef_; }
    bool flagA() const { return flagA_; }
    bool flagB() const { return flagB_; }

private:
    void floatText(const char* key);
    void closeMenu();
    void runAction(int panel);
    bool cardInPage(const EntryBrowserCard& card, int page) const;
    int cardIndex(const EntryBrowserCard& card) const;
    bool entryListOpens() const;
    void placeJumpButtons();
    EntryBrowserCard& addEntryButtonCard(std::unique_ptr<EntryButton> button, int page, bool listens);

    EntryBrowserHome home_;
    ListBuilder builder_;
    int mode_ = 0;
    int listSource_ = 1;
    std::unique_ptr<ScrollView> scroll_;
    std::vector<std::unique_ptr<EntryBrowserCard>> cards_;
    const GameData* openedForRow_ = nullptr;
    const ProfileEntry* openedForEntry_ = nullptr;
    const void* openedForRef_ = nullptr;
    std::unique_ptr<HomePanelSet> actionPanels_;
    std::unique_ptr<ProfileSummary> selectedEntry_;
    EntryBrowserCard* focusedCard_ = nullptr;
    int focusIndex_ = -1;
    float focusY_ = 0.0f;
    std::unique_ptr<Sprite> backdrop_;
    bool flagA_ = false;
    bool flagB_ = false;
    std::unique_ptr<std::vector<std::unique_ptr<ProfileSummary>>> prefetched_;
    bool scrollRequest_ = false;
    int scrollRequestIndex_ = -1;
    std::unique_ptr<TabGroup> tabs_;
    std::vector<std::unique_ptr<CallbackCheckButton>> tabButtons_;
    std::vector<int> tabBadges_;
    std::vector<EntryBrowserPage> pages_;
    int lastSelectedTab_ = -1;
    int32_t pulseEntryType_ = -1;
    bool prefetchStarted_ = false;
    String lastFloatingText_;
    std::unique_ptr<EntryButtonOwner> entryOwner_;
    std::vector<EntryButton*> topCards_;
    std::vector<std::unique_ptr<GameButton>> jumpButtons_;
    std::vector<const EntryBrowserCard*> jumpTargets_;
    float leadWidth_ = 0.0f;
    bool requestedFlag_ = false;
};

// Registers kind 26 (the registry makes the plain own list; openers with more to show make their own).
void registerEntryBrowserPopupKind();

} // namespace ql
