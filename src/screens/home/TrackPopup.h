#pragma once

#include <memory>
#include <vector>

#include "ui/Button.h"
#include "ui/Popup.h"

// The track popup (kind 142): two tabs over the screen-anchored parts of its clip. Tab 0 shows the summary
// page, tab 1 the track page: a horizontally scrolling strip of the characters the player can still unlock
// (one item per character, and a closing item once no character is pending any more). The second tab's
// button carries a badge with the number of characters whose threshold the player's trophies reached. A
// list button opens the list popup of the tab; three label buttons show hints beside it. The first time
// hint points at the second tab, and the first time the track page shows it scrolls to its middle, then
// over five seconds back to its first item and reveals the list hint. Opened by openTrackPopup; main
// thread only.

namespace ql {

class GameData;
class HeldName;
class HomeLogic;
class HomeProgressRecord;
class MovieClip;
class ScrollView;
class TextField;
class TrackPopup;

namespace track_popup {
inline constexpr int kKind = 142;
inline constexpr const char kClipFile[] = "ui/track_popup.qc";
inline constexpr const char kExport[] = "track_popup";
inline constexpr const char kPartsBase[] = "track_parts";
inline constexpr const char kItemExport[] = "track_item";
inline constexpr const char kClosingItemExport[] = "track_item_end";
inline constexpr const char kItemName[] = "name";
// Children: the tab strip and its tabs (each with its label field and two markers), the tab badge, the list
// button and the three labels; the strip's placeholder and the summary page in the centre part (index 1 of
// the parts); the anchor of the eighth part and its child the content goes above.
inline constexpr const char kTabStrip[] = "tab_strip";
inline constexpr const char* kTabNames[2] = {"tab_summary", "tab_characters"};
inline constexpr const char* kTabMarkers[2] = {"mark_new", "mark_lock"};
inline constexpr const char kTabLabelField[] = "label";
inline constexpr const char kBadge[] = "badge";
inline constexpr const char kBadgeText[] = "text";
inline constexpr const char kBadgeOnLabel[] = "on";
inline constexpr const char kSelectedLabel[] = "selected";
inline constexpr const char kNormalLabel[] = "normal";
inline constexpr const char kListButton[] = "list_btn";
inline constexpr const char kHintLabel[] = "hint_label";
inline constexpr const char kListHintSummary[] = "list_hint_summary";
inline constexpr const char kListHintCharacters[] = "list_hint_characters";
inline constexpr const char kLabelText[] = "text";
inline constexpr const char kStripPlace[] = "track_strip";
inline constexpr const char kSummaryPage[] = "summary_page";
inline constexpr const char kSummaryText[] = "summary_text";
inline constexpr const char kAnchorText[] = "track_anchor";
inline constexpr const char kAnchorPlace[] = "content_place";
// Localized keys.
inline constexpr const char* kTabKeys[2] = {"TID_TRACK_TAB_SUMMARY", "TID_TRACK_TAB_CHARACTERS"};
inline constexpr const char kListKey[] = "TID_TRACK_LIST";
inline constexpr const char kHintKey[] = "TID_TRACK_HINT";
inline constexpr const char kListHintSummaryKey[] = "TID_TRACK_LIST_HINT_SUMMARY";
inline constexpr const char kListHintCharactersKey[] = "TID_TRACK_LIST_HINT_CHARACTERS";
inline constexpr const char kPointerKey[] = "TID_TRACK_POINTER";
inline constexpr const char kSummaryKey[] = "TID_TRACK_SUMMARY";
inline constexpr const char kEndKey[] = "TID_TRACK_END";
// The list popups of the tabs (makeListPopup types).
inline constexpr int kSummaryListType = 1;
inline constexpr int kCharacterListType = 2;
// The layout's width: what the usable screen has more moves the right-hand buttons by half.
inline constexpr float kLayoutWidth = 1024.0f;
// The hints: configuration bits 7 (the hints run) and 10 (this one is done); the step that points at the
// second tab; the bit command 567 sets.
inline constexpr int kHintsBit = 7;
inline constexpr int kDoneBit = 10;
inline constexpr int kPointerStep = 17;
inline constexpr int32_t kDoneConfigId = 28;
inline constexpr int32_t kDoneMask = 0x400;
// The scripted scroll: the strip's margin, the scroll back's duration and the wait before the list hint.
inline constexpr float kStartX = 40.0f;
inline constexpr float kScrollSeconds = 5.0f;
inline constexpr float kRevealSeconds = 5.17f;
// The popup that holds the scripted scroll back while it is open.
inline constexpr int kHoldingPopupKind = 149;
// The home's side badges this popup shows under it: on tab 0 badge 1, on tab 1 badges 1 and 5.
inline constexpr int kSummarySideBadge = 1;
inline constexpr int kTrackSideBadge = 5;
} // namespace track_popup

// ---- the characters of the track ----
// A character is pending while it is a collectable character the collection shows (HomeLogic::
// isShownCollectable) that the player does not hold yet. Its threshold for an entry number is the model's
// level ladder at the character's track value for that number (clamped to the ladder).
bool isTrackRowPending(const HomeLogic& logic, const GameData* row);
int32_t trackRowThreshold(const HomeLogic& logic, const GameData* row, int32_t entryNumber);
// The pending characters the strip shows, sorted (item class, then order column): released, not held (a
// character with the first flag is held only with a positive model count), not among the player's usable
// characters, and not locked beyond the next entry (its release track at most the largest entry number
// + 1).
std::vector<const GameData*> collectTrackRows(const HomeLogic& logic);
// How many pending characters have a threshold (at the largest entry number) within the player's count of
// well-known row B: the second tab's badge.
int32_t countReachedTrackRows(const HomeLogic& logic);

// An item of the strip: a button showing its character (null: the closing item).
class TrackItem : public GameButton {
public:
    explicit TrackItem(const GameData* row);
    const GameData* row() const { return row_; }

private:
    const GameData* row_;
};

// A page of the popup, switched by its tab.
class TrackPopupPage {
public:
    TrackPopupPage() = default;
    virtual ~TrackPopupPage() = default;
    TrackPopupPage(const TrackPopupPage&) = delete;
    TrackPopupPage& operator=(const TrackPopupPage&) = delete;

    virtual void update(float dt) = 0;
    virtual void setActive(bool active) = 0;
    virtual bool isActive() const = 0;
};

// The first page: the summary of the road so far.
class TrackSummaryPage final : public TrackPopupPage {
public:
    explicit TrackSummaryPage(TrackPopup& popup);
    ~TrackSummaryPage() override;

    void update(float dt) override;
    void setActive(bool active) override;
    bool isActive() const override { return active_; }
    MovieClip* clip() const { return clip_; }

private:
    TrackPopup& popup_;
    MovieClip* clip_ = nullptr; // the centre part's page; not owned
    bool active_ = false;
};

// The second page: the strip of characters the player can still unlock.
class TrackPage final : public TrackPopupPage {
public:
    explicit TrackPage(TrackPopup& popup);
    ~TrackPage() override;

    void update(float dt) override;
    void setActive(bool active) override;
    bool isActive() const override { return active_; }
    // Builds the strip again while active; else only owes it (dirty).
    void rebuild();
    void clear();
    // Rebuilds only when the strip ends with its closing item.
    void rebuildIfClosed();

    ScrollView* scroll() const { return scroll_.get(); }
    const std::vector<std::unique_ptr<TrackItem>>& items() const { return items_; }
    TrackItem* closingItem() const { return closingItem_.get(); }
    float startX() const { return startX_; }
    float endX() const { return endX_; }
    bool isDirty() const { return dirty_; }
    bool hintPending() const { return hintPending_; }
    bool scrollPending() const { return scrollPending_; }
    int shownMaxEntry() const { return shownMaxEntry_; }
    float revealTimer() const { return revealTimer_; }
    int rebuilds() const { return rebuilds_; }

private:
    friend void fillTrackPage(TrackPage& page);
    void addItem(std::unique_ptr<TrackItem> item, float& x);

    TrackPopup& popup_;
    // The home whose progress record the page hears (the record goes with the home).
    std::weak_ptr<const void> home_;
    HomeProgressRecord* record_ = nullptr;
    std::unique_ptr<ScrollView> scroll_;
    std::vector<std::unique_ptr<TrackItem>> items_;
    std::unique_ptr<TrackItem> closingItem_;
    float startX_ = track_popup::kStartX;
    float endX_ = 0.0f;
    bool active_ = false;
    bool dirty_ = true;
    bool hintPending_ = false;
    bool scrollPending_ = false;
    int shownMaxEntry_ = -1;
    float revealTimer_ = 0.0f;
    int rebuilds_ = 0;
};

// Fills the strip: the largest entry number it shows, one item per track character in order, the closing
// item when none is pending, and the strip's end.
void fillTrackPage(TrackPage& page);

class TrackPopup final : public Popup {
public:
    explicit TrackPopup(int tab);
    ~TrackPopup() override;

    void setTab(int tab);
    void applyTab();
    void updateBadge();
    void hideOverlays();
    void showHint();
    // The first dialog button (the panel's back button) closes the popup, whether its close button shows
    // or not.
    void onBackButton(Button&) override { close(); }

    bool onTouchBegin(const TouchEvent& event) override;
    void onButtonPressed(Button& button) override;
    void update(float dt) override;
    // The popup keeps the hint pointer it shows; the home shows its badges, starts the side bar at its
    // other place and hides the group area.
    bool updateHomeHint(bool, float) override { return true; }
    bool homeShowsBadges() const override { return true; }
    bool homeUsesAltSideStart() const override { return true; }
    bool homeShowsGroupArea() const override { return false; }
    bool homeShowsSideBadge(int orderIndex) const override;

    int tab() const { return tab_; }
    const std::vector<std::unique_ptr<MovieClip>>& anchoredParts() const { return anchoredParts_; }
    MovieClip* part(size_t index) const { return index < anchoredParts_.size() ? anchoredParts_[index].get() : nullptr; }
    MovieClip* anchorText() const { return anchorText_; }
    TrackSummaryPage* summaryPage() const { return summaryPage_; }
    TrackPage* trackPage() const { return trackPage_; }
    MovieClip* tabStrip() const { return tabStrip_; }
    GameButton* tabButton(int tab) const { return tab == 0 ? tab0Button_ : tab == 1 ? tab1Button_ : nullptr; }
    GameButton* listButton() const { return listButton_; }
    GameButton* hintLabel() const { return hintLabel_; }
    GameButton* listHint(int tab) const { return tab == 0 ? listHint0_ : tab == 1 ? listHint1_ : nullptr; }
    const std::vector<std::unique_ptr<TrackPopupPage>>& pages() const { return pages_; }
    MovieClip* badge() const;

private:
    std::unique_ptr<HeldName> file_;
    std::vector<std::unique_ptr<MovieClip>> anchoredParts_;
    // The pages in tab order: the summary page and the track page.
    std::vector<std::unique_ptr<TrackPopupPage>> pages_;
    MovieClip* anchorText_ = nullptr;
    TrackSummaryPage* summaryPage_ = nullptr;
    TrackPage* trackPage_ = nullptr;
    int tab_ = -1;
    MovieClip* tabStrip_ = nullptr;
    GameButton* tab0Button_ = nullptr;
    GameButton* tab1Button_ = nullptr;
    GameButton* listButton_ = nullptr;
    GameButton* hintLabel_ = nullptr;
    GameButton* listHint0_ = nullptr;
    GameButton* listHint1_ = nullptr;
};

// Shows the track popup on the tab (not forced); false when it could not be shown.
bool openTrackPopup(int tab);

// The shortcut popup (kind 151) that leads to the track: its shortcut button opens the track popup on tab 1
// and closes it. Under it the home shows its badges and only side badge 5, and no group area.
namespace track_shortcut {
inline constexpr int kKind = 151;
inline constexpr const char kClipFile[] = "ui/track_popup.qc";
inline constexpr const char kExport[] = "track_shortcut";
inline constexpr const char kShortcutButton[] = "shortcut_btn";
inline constexpr int kSideBadge = 5;
} // namespace track_shortcut

class TrackShortcutPopup final : public Popup {
public:
    // variant: 1 or 2 (the play hint's two openings).
    explicit TrackShortcutPopup(int variant);
    ~TrackShortcutPopup() override;

    void onButtonPressed(Button& button) override;
    // The first dialog button closes it, as the track popup's does.
    void onBackButton(Button&) override { close(); }
    bool homeShowsBadges() const override { return true; }
    bool homeShowsSideBadge(int orderIndex) const override { return orderIndex == track_shortcut::kSideBadge; }
    bool homeShowsGroupArea() const override { return false; }

    int variant() const { return variant_; }
    GameButton* shortcutButton() const { return shortcutButton_; }

private:
    std::unique_ptr<HeldName> file_;
    GameButton* shortcutButton_ = nullptr;
    int variant_ = 0;
};

// Registers kinds 142 and 151 (part of the screens' popup kinds).
void registerTrackPopupKinds();

} // namespace ql
