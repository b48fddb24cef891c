#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/Array.h"
#include "core/String.h"
#include "ui/Button.h"
#include "ui/ClipWidget.h"

// Small cards, rows and strips the list screens place in their lists. Each card is a game button on a
// clip of the item list clips with its named children filled in.
//
// - MilestoneStepCard: one step of a progress track: the step's reward and its required progress, with
//   one of three marks (reached, a later step, the next step) after the player's progress (the count of
//   the player's profile entry 20). Not interactive; its click only tells its listener.
// - ClaimStateCard: a card with a claim button in three states (0 claimable, 1 claimed, 2 done); a claim
//   the home accepts moves it to state 1; a card that is done stays done.
// - LevelMarkerCard: one level of a level road: its four segments full below the player's group level,
//   empty from it on; its marker names the current level.
// - TwoLayoutCard: a card on one of two layouts; its click also tells its owner list.
// - DataPairButton: a button carrying two data pointers.
// - LinkRow: a row whose button opens the address the selected game data row holds.
// - TabStrip: a row of tabs, one selected.
// - OwnedPartsWidget: a widget that holds a buffer and two parts until it goes.
// Main thread only.

namespace ql {

class GameData;
class MovieClip;
class Panel;
class RewardEntry;
class RewardItemView;

namespace list_cards {
inline constexpr const char kClipFile[] = "ui/main.qc";
// The milestone step card.
inline constexpr const char kStepExport[] = "milestone_step_card";
inline constexpr const char kStepReward[] = "reward_place";
inline constexpr const char kStepMarks[4][20] = {"step_reached", "step_later", "step_next", "step_reached_glow"};
inline constexpr const char kStepTitle[] = "step_title";
inline constexpr const char kStepRequired[] = "step_required";
inline constexpr const char kStepTitleKey[] = "TID_MILESTONE_STEP_TITLE";
inline constexpr int32_t kStepRewardLayout = 27;
inline constexpr int32_t kProgressEntryId = 20;
// The claim state card.
inline constexpr const char kClaimExport[] = "claim_state_card";
inline constexpr const char kClaimButton[] = "claim_btn";
inline constexpr const char kClaimTitleKey[] = "TID_CLAIM_CARD_TITLE";
inline constexpr const char kClaimStateKeys[3][24] = {"TID_CLAIM_CARD_CLAIM", "TID_CLAIM_CARD_CLAIMED",
                                                       "TID_CLAIM_CARD_DONE"};
// The level marker card.
inline constexpr const char kLevelExport[] = "level_marker_card";
inline constexpr const char kLevelSegments[4][12] = {"segment_1", "segment_2", "segment_3", "segment_4"};
inline constexpr const char kLevelMarker[] = "marker";
inline constexpr const char kLevelMarkerText[] = "marker_text";
inline constexpr const char kLevelBadge[] = "level_badge";
inline constexpr const char kLevelBadgeText[] = "level_text";
inline constexpr const char kLevelEndMarker[] = "end_marker";
inline constexpr const char kLevelCurrentLabel[] = "current";
inline constexpr const char kLevelOtherLabel[] = "other";
inline constexpr const char kLevelCurrentKey[] = "TID_LEVEL_MARKER_CURRENT";
inline constexpr const char kLevelColumn[] = "Ordinal"; // the level row's level
// The two-layout card.
inline constexpr const char kLayoutExports[2][20] = {"two_layout_card_a", "two_layout_card_b"};
// The link row.
inline constexpr const char kLinkButton[] = "link_btn";
inline constexpr const char kLinkText[] = "label";
inline constexpr const char kLinkKey[] = "TID_LINK_ROW_TEXT";
inline constexpr const char kLinkRowName[] = "link_row";
// The selected game data row's text that holds the address (getSelectedGameDataText).
inline constexpr int kLinkTextType = 2;
// The tab strip.
inline constexpr const char kTabExport[] = "tab_strip";
inline constexpr const char kTabSelection[] = "selection";
inline constexpr float kTabSpacing = 8.0f;
// The owned parts widget.
inline constexpr const char kOwnedPartsExport[] = "owned_parts_widget";
} // namespace list_cards

// What the cards ask of the game; the defaults read the running game, tests put their own in place.
struct ListCardServices {
    // The player's level as a group member (0 without a group).
    std::function<int32_t()> groupMemberLevel;
    // Whether the home takes the claim for the record (it then sends what the claim needs).
    std::function<bool(const GameData* record)> acceptClaim;
    // Opens an address outside the game; false when nothing took it.
    std::function<bool(const String& url)> openUrl;

    static ListCardServices& instance();
    static void reset();
};

// One step of a progress track.
struct MilestoneStep {
    int32_t required = 0; // the progress the step needs
    int32_t second = 0;   // the step's second value
    const RewardEntry* reward = nullptr;
};

class MilestoneStepCard final : public GameButton {
public:
    MilestoneStepCard(const void* ownerData, const MilestoneStep& step);
    ~MilestoneStepCard() override;

    const void* ownerData() const { return ownerData_; }
    int32_t required() const { return required_; }
    int32_t second() const { return second_; }
    RewardItemView* rewardView() const { return rewardView_.get(); }

private:
    const void* ownerData_ = nullptr;
    MovieClip* clip_ = nullptr; // the button's content
    std::unique_ptr<RewardItemView> rewardView_;
    int32_t required_ = 0;
    int32_t second_ = 0;
};

class ClaimStateCard final : public GameButton, public IButtonListener {
public:
    static constexpr int32_t kClaimable = 0;
    static constexpr int32_t kClaimed = 1;
    static constexpr int32_t kDone = 2;

    ClaimStateCard();
    ~ClaimStateCard() override;

    void onButtonPressed(Button& button) override { onChildButtonPressed(button); }
    void onChildButtonPressed(Button& button);
    void setState(int32_t state);

    void setRecord(const GameData* record) { record_ = record; }
    const GameData* record() const { return record_; }
    int32_t state() const { return state_; }
    GameButton* claimButton() const { return claimButton_; }
    // The card's title (its localised claim title until another is set).
    const String& title() const { return title_; }
    void setTitle(const String& title) { title_ = title; }

private:
    MovieClip* clip_ = nullptr; // the button's content
    GameButton* claimButton_ = nullptr; // in the card's clip
    const GameData* record_ = nullptr;
    int32_t state_ = kClaimable;
    String title_;
};

class LevelMarkerCard final : public GameButton {
public:
    LevelMarkerCard(const void* owner, const GameData* levelRow, bool visible);
    ~LevelMarkerCard() override;

    // Where the marker stands and the distance to the end marker (the next card's marker).
    float markerX() const { return markerX_; }
    float markerY() const { return markerY_; }
    float spacing() const { return spacing_; }
    bool isCurrent() const { return isCurrent_; }
    const GameData* levelRow() const { return levelRow_; }
    const void* owner() const { return owner_; }
    int32_t rowLevel() const { return rowLevel_; }

private:
    const void* owner_ = nullptr;
    const GameData* levelRow_ = nullptr;
    MovieClip* clip_ = nullptr; // the button's content
    int32_t rowLevel_ = 0;
    bool isCurrent_ = false;
    float markerX_ = 0.0f;
    float markerY_ = 0.0f;
    float spacing_ = 0.0f;
};

class TwoLayoutCard;

// The list that holds two-layout cards: told of each card clicked.
class TwoLayoutCardOwner {
public:
    virtual ~TwoLayoutCardOwner() = default;
    virtual void onCardClicked(TwoLayoutCard& card) = 0;
};

class TwoLayoutCard final : public GameButton {
public:
    TwoLayoutCard(TwoLayoutCardOwner* owner, int32_t layout);
    ~TwoLayoutCard() override;

    int32_t layout() const { return layout_; }
    TwoLayoutCardOwner* owner() const { return owner_; }
    bool hasClip() const { return clip_ != nullptr; }
    // The card's place in its list (the value the owner keeps for it; 0 at first).
    int32_t& listValue() { return listValue_; }

protected:
    void notifyListener() override;

private:
    TwoLayoutCardOwner* owner_ = nullptr;
    int32_t layout_ = 0;
    MovieClip* clip_ = nullptr; // the button's content
    int32_t listValue_ = 0;
};

class DataPairButton : public GameButton {
public:
    DataPairButton(const void* first, const void* second);
    ~DataPairButton() override;
    const void* first() const { return first_; }
    const void* second() const { return second_; }

private:
    const void* first_ = nullptr;
    const void* second_ = nullptr;
};

// A row of the shop's content, held by the shop through this interface: built on a panel's clip, updated
// each frame, asked for its selected index (-1: none) and its item count (0), told when it is shown and
// handed the presses of its buttons. A row without items or selection keeps the defaults.
class ShopRow {
public:
    virtual ~ShopRow() = default;
    virtual void build(Panel& panel, MovieClip& clip) = 0;
    virtual void update(float dt) { (void)dt; }
    virtual int selectedIndex() const { return -1; }
    virtual int itemCount() const { return 0; }
    virtual void onShown() {}
    virtual void onPressed(Button& button) = 0;
    virtual const String& name() const = 0;
};

class LinkRow final : public ShopRow, public IButtonListener {
public:
    explicit LinkRow(bool enabled);
    ~LinkRow() override;

    // The row's button on the clip's link child, adopted by the panel.
    void build(Panel& panel, MovieClip& clip) override;
    void onButtonPressed(Button& button) override { onPressed(button); }
    void onPressed(Button& button) override;
    const String& name() const override { return getName(); }
    static const String& getName();

    GameButton* button() const { return button_; }
    bool enabled() const { return enabled_; }

private:
    GameButton* button_ = nullptr; // in the clip
    bool enabled_ = false;
};

class TabStrip final : public ScalableWidget {
public:
    struct Tab {
        String key;
        GameButton* button = nullptr; // in the strip's clip
    };
    // One tab per key on the tab clips, side by side; the first selected.
    explicit TabStrip(const std::vector<String>& keys);
    ~TabStrip() override;

    void selectTab(const String& key);
    void onButtonPressed(Button& button) override;
    // Lays the tabs out again and selects the tab at the selected index again.
    void refresh();

    const Array<Tab>& tabs() const { return tabs_; }
    int selectedIndex() const { return selectedIndex_; }

private:
    void layout();

    Array<Tab> tabs_;
    int selectedIndex_ = 0;
};

class OwnedPartsWidget final : public ScalableWidget {
public:
    OwnedPartsWidget(size_t bufferSize, std::unique_ptr<DisplayObject> first, std::unique_ptr<DisplayObject> second);
    ~OwnedPartsWidget() override;
    void update(float) override {}

    size_t bufferSize() const { return buffer_.size(); }
    DisplayObject* first() const { return first_.get(); }
    DisplayObject* second() const { return second_.get(); }

private:
    std::vector<uint8_t> buffer_;
    std::unique_ptr<DisplayObject> first_;
    std::unique_ptr<DisplayObject> second_;
};

} // namespace ql
