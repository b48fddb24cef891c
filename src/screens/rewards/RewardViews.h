#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/RewardViewMaker.h"
#include "core/String.h"
#include "home/HomeSettings.h"
#include "ui/DisplayObject.h"
#include "ui/Popup.h"
#include "ui/RewardClips.h"

// The reward views of the home's popups and lists: one reward slot's view, a bundle's views placed in its
// popup clip, the layout each entry takes, and the popups that claim one reward. Main thread only.

namespace ql {

class GameData;
class HomeContext;
class HomeMode;
class MovieClip;
class RewardBundle;
class RewardSlot;
class Sprite;
class RewardItemView;
class Table69Data;
class TextField;

// ---- reward views and the reward popups ----

// One reward slot shown in a view mode: the slot's reward item view (RewardItemView) in the layout of the
// mode, its clip centred over a square of kSize. The view owns the counter item it shows; without a clip
// for the reward's type and layout only the square shows.
class RewardSlotView : public Sprite {
public:
    static constexpr float kSize = 128.0f;

    // With a target the reward's view fills that clip (the caller's, not owned) in place of a clip of its
    // own: the view then draws no square and stays out of the target's way (setHoldsClip leaves it).
    RewardSlotView(std::unique_ptr<CounterItem> item, int32_t mode, MovieClip* target = nullptr);
    ~RewardSlotView() override;
    const CounterItem& item() const { return *item_; }
    int32_t mode() const { return mode_; }
    // The amount the slot gives: its kind's amount, else its reward's value.
    int32_t amount() const;
    // The reward view that fills the clip in the view's layout (null without a clip).
    RewardItemView* itemView() const { return itemView_.get(); }
    // The view's clip (its reward's clip), or null.
    MovieClip* clip() const { return clip_; }
    // Whether the view shows its clip among its own children (set when made). Cleared, the clip leaves the
    // view for whoever takes it as the view's display (it stays the view's: it goes with the view).
    bool holdsClip() const { return holdsClip_; }
    void setHoldsClip(bool holds);
    // Moves the reward's view on by a frame (its models, icons and first-frame texts). Drawing a slot that
    // holds its clip does it; whoever shows a clip the slot gave away calls it.
    void update(float dt);
    bool draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour, uint32_t flags,
              float dt) override;

private:
    std::unique_ptr<CounterItem> item_;
    int32_t mode_;
    bool holdsClip_ = true;
    bool fillsTarget_ = false;
    std::unique_ptr<Shape> back_;
    std::unique_ptr<RewardItemView> itemView_; // makes and owns the reward's clip of the slot's layout
    MovieClip* clip_ = nullptr;                // the view's clip, when it has one
};

// A bundle's reward views in a row, centred: one slot view per reward entry (amount = the entry's value).
class RewardBundleView : public Sprite {
public:
    // The clip the view is drawn with: bundles of kind 14 have their own.
    static constexpr const char kClipName[] = "reward_item";
    static constexpr const char kKind14ClipName[] = "reward_item_14";

    ~RewardBundleView() override;
    const String& clipName() const { return clipName_; }
    int viewCount() const { return static_cast<int>(views_.size()); }
    RewardSlotView* viewAt(int i) const { return views_[static_cast<size_t>(i)].get(); }
    // The popup clip the views are placed in (null when the clip file is not loaded: then the views stand
    // in a row), and the clip that holds them (buildRewardBundleViews's result).
    MovieClip* popupClip() const { return root_.get(); }
    DisplayObject* holder() const { return holder_; }

private:
    friend std::unique_ptr<RewardBundleView> createRewardItemView(const RewardBundle& bundle, int32_t listMode,
                                                                  const String& title);
    String clipName_;
    std::unique_ptr<MovieClip> root_;
    std::vector<std::unique_ptr<RewardSlotView>> views_;
    DisplayObject* holder_ = nullptr;
};

// The reward item view of a bundle (one view per entry): buildRewardBundleViews over the popup clip
// (kRewardBundleExport) when the clip file is loaded, else the views in a row. A bundle with a slot
// definition the popup clip fits (popupClipFitsSlots) is built in mode 2, any other in listMode. Each listed
// entry's view is shown in the layout rewardLayoutCode picks for it (its slot view's mode).
// The popup clip has a child clip of every slot the definition names (false without either, or for a
// definition of no slots).
bool popupClipFitsSlots(const MovieClip* root, const Table69Data* definition);
std::unique_ptr<RewardBundleView> createRewardItemView(const RewardBundle& bundle, int32_t listMode = 0,
                                                       const String& title = String());
// The slot view of one reward in the layout `mode` (its amount is the entry's value), filling `target`
// when given (see RewardSlotView).
std::unique_ptr<RewardSlotView> makeRewardSlotView(const RewardEntry& reward, int32_t mode,
                                                   MovieClip* target = nullptr);

// The layout names a slot definition may give a slot, for layouts 10, 32 and 33.
inline constexpr const char* kRewardLayoutNames[3] = {"layout_single", "layout_wide", "layout_tall"};
// 10, 32 or 33 when the text equals the first, second or third layout name byte for byte; otherwise a
// debug line naming the text, and -1.
int32_t parseRewardLayoutName(const String& name);

// The layout of entry `index` of the bundle's list (RewardBundle::collectEntries): listMode 0 lists the
// entries, 1 lists them under a featured first entry (layout 28 for that entry when its type is 2, 3, 4,
// 24, 30 or 31). A kind-5 bundle shows every entry in layout 30; a list under a heading uses 29 below 6
// entries, else 17 (below 3 and else 17 when the option row's switch is on and the bundle holds a type-8
// entry); a plain list or a main offer (presentation mode 1 or 2) uses 2; a bundle (not of kinds 3 to 5)
// whose one type-4 item is the item the home's value 29 asks for (kRewardWantedItemKey) uses 21; a kind-3
// bundle of one type-4 entry uses 20; a bundle of one type-4 item the player already owns 18; else one entry
// 10, two entries (or the first of three) 16, every other entry 17. context: the home's (null: the current
// home mode's; without one the two item checks are left out).
inline constexpr int32_t kRewardWantedItemKey = 29;
// The context of the current home mode; null outside the home.
const HomeContext* currentRewardHomeContext();
int32_t rewardLayoutCode(const RewardBundle& bundle, int32_t listMode, int index, const HomeContext* context = nullptr);

// The layout of an entry in a list of offers: state 9 lists in layout 22, state 10 in 23; characters,
// items and the types 10, 13 and 29 in 8; type 37 in 6 (5 in the compact list, second state 5); the others
// by the amount against the two limits of the type's display row: 8 from the second limit on, 7 from the
// first, else 6 (also without a row or a positive pair of limits). The compact list turns 6 and 7 into 5
// unless the row keeps its types full size.
inline constexpr int32_t kOfferListCompactState = 5;
int32_t offerListLayoutCode(const RewardEntry& entry, int32_t state, int32_t secondState);

// What the data-driven reward widget is built from for an entry: its kind code, the amount and row, the
// item row (types 4, 24 and 26), the table-23 row (type 5) and a detail row (the table-52 row of type 19,
// the table-28 row of type 25, the table-68 row of type 35). A type the widget does not show has kind 0
// and is reported.
struct RewardWidgetSource {
    int32_t kind = 0;
    int32_t amount = 0;
    const GameData* row = nullptr;
    const GameData* itemRow = nullptr;
    const GameData* type5Row = nullptr;
    const GameData* detailRow = nullptr;
};
RewardWidgetSource rewardWidgetSource(const RewardEntry& entry);

// The export of the reward clip file that shows a profile entry's icon: the event icon for entries 14 and
// 15; the profile icon for entry 4, and for entry 3 while the running home's value 18 is 1; else the icon of
// the game mode of the running home's entry of that id (modes 0, 2, 3, 5 and 6 have their own), the profile
// icon for any other mode or without such an entry.
inline constexpr const char kRewardEventIconExport[] = "reward_icon_event";
inline constexpr const char kRewardProfileIconExport[] = "reward_icon_profile";
inline constexpr const char kRewardModeIconFormat[] = "reward_icon_mode_%d";
String rewardProfileIconExport(int32_t id);

// ---- a bundle's views placed in its popup clip ----

// The names and texts of a reward popup's clip (the export kRewardBundleExport of kRewardClipFile).
namespace reward_popup {
inline constexpr const char kRewardBundleExport[] = "reward_bundle";
inline constexpr const char kFeaturedChild[] = "featured";     // the target clip when the root has it
inline constexpr const char kFeaturedItem[] = "featured_item"; // the featured entry's place in the target
inline constexpr const char kFeaturedInner[] = "shine";        // inside it, for the featured types
inline constexpr const char kSlotFormat[] = "reward_slot_%d";  // the slots 0, 1, ... of the target
inline constexpr int kHiddenSlots = 4;                         // slots 0 to 3 are hidden afterwards
inline constexpr const char kFrameChild[] = "frame";
inline constexpr const char kGradeClip[] = "grade";
inline constexpr const char kSecondGradeClip[] = "grade_back";
inline constexpr const char kTitleField[] = "title";
inline constexpr const char kBadgeChild[] = "badge";          // shown when the bundle asks for it
inline constexpr const char kCounterField[] = "counter";      // the counter, or the first line of the second form
inline constexpr const char kCounterMoreField[] = "counter_more"; // the second line of the second form
// Frame labels: the headings over the list, the featured place by entry type, the grades.
inline constexpr const char kFeaturedHeadingFormat[] = "featured_%d"; // max(1, count - 1) below the featured entry
inline constexpr const char kSingleHeading[] = "single";
inline constexpr const char kListHeadingFormat[] = "list_%d";        // the count
inline constexpr const char kFeaturedItemLabel[] = "item";           // types 4 and 24
inline constexpr const char kFeaturedCharacterLabel[] = "character"; // the other featured types
inline constexpr const char kFeaturedOtherLabel[] = "other";
inline constexpr const char kFeaturedInnerLabel[] = "on";
inline constexpr const char kGradeFormat[] = "grade_%d"; // grades 2 to 5
inline constexpr const char kGradeDefault[] = "grade_default";
inline constexpr const char kKind3Label[] = "kind_3";
inline constexpr const char kTypeLabelFormat[] = "type_%d"; // types 16, 1, 20 (also for 21), 0 (also for 6, 10, 14, 15 and 40), 4
// The second text that shows the featured entry's value as its grade frame.
inline constexpr const char kValueFrameText[] = "value_frame";
// The counter texts: kind 1 (<NUMBER>), kinds 2 and 3 (two lines, <VALUE> in each).
inline constexpr const char kCounterTextKey[] = "TID_REWARD_COUNTER";
inline constexpr const char kCounterDaysKey[] = "TID_REWARD_COUNTER_DAYS";
inline constexpr const char kCounterUsesKey[] = "TID_REWARD_COUNTER_USES";
inline constexpr const char kNumberPlaceholder[] = "<NUMBER>";
inline constexpr const char kValuePlaceholder[] = "<VALUE>";
} // namespace reward_popup

// Creates one slot view per bundle entry (appended to `views`, in creation order) and arranges them in the
// popup clip `root` (may be null):
// - mode 2 takes the bundle's slot definition: slot i takes the first entry left of its type code, goes in
//   the root's clip of the slot's clip name with the layout of its layout name (parseRewardLayoutName); a
//   definition that does not match the bundle is reported and the slots are filled as far as they go;
// - modes 0 and 1 list the entries (RewardBundle::collectEntries); mode 1 shows a featured first entry
//   (layout 28) in the target's featured place, else a heading, and the list starts at slot 1; every other
//   entry gets rewardLayoutCode's layout and goes in the target's next slot (reward_slot_N: inserted at the
//   slot's index, at its position and scale; the slot hidden). A negative mode is 1 when the root has the
//   featured child, else 0; the target is that child when present, else the root.
// Every entry of the bundle gets its view. With `single`, no slot is used: each view gives its clip away
// (RewardSlotView::setHoldsClip(false)) and the last view's clip is the result (a view without a clip is
// its own). Then the grade clips (of the root, else of the result) show the bundle's frame, the result
// stops at its last frame or frame 0, the title field shows `title` (not for plain lists, main offers or
// kind 5), slots 0 to 3 are hidden, the badge follows the bundle, and the result's counter is shown
// (showRewardCounter) or its two fields hidden. hasExtra: the caller shows the option row's extra part.
// Returns the target clip, or with `single` the last view's clip (null when no view was made). Nothing is
// thrown: missing entries, clips and layout names are logged and skipped; the views made so far stay in
// `views`.
DisplayObject* buildRewardBundleViews(std::vector<std::unique_ptr<RewardSlotView>>& views, const RewardBundle& bundle,
                                      MovieClip* root, const String& title, bool single, bool hasExtra, int32_t mode);

// The counter of a reward popup clip. Kind 1: the counter field shows kCounterTextKey's text with <NUMBER>
// replaced by number, the second line is hidden. Kind 2: `text` is localized and split at its first line
// feed, the counter field and the second-line field show the two parts with <VALUE> replaced by second; a
// text without a line feed is logged and the second line hidden. Other kinds hide both.
void showRewardCounter(MovieClip* clip, int32_t kind, int32_t number, const String& text, int32_t second);

// The popup that presents one reward (an item row, or the reward of a slot) with a confirm button that
// claims the home entry behind it. Its text tells whether a single-item bundle for the item is open.
class RewardClaimPopup : public Popup {
public:
    static constexpr int kKind = 98;
    static constexpr int kConfirmButton = 1;
    static constexpr int kCancelButton = 2;
    static constexpr const char kOpenBundleTextKey[] = "TID_REWARD_ITEM_IN_OFFER";
    static constexpr const char kPlainTextKey[] = "TID_REWARD_ITEM";
    static constexpr const char kSlotTextKey[] = "TID_REWARD_SLOT";
    static constexpr const char kNotHeldHintKey[] = "TID_REWARD_ITEM_NEW";

    ~RewardClaimPopup() override;

    bool isMarked() const { return marked_; }
    const String& text() const { return text_; }
    // Empty when the player already holds the item.
    const String& hint() const { return hint_; }
    int32_t entryId() const { return entryId_; }
    int32_t secondValue() const { return second_; }
    RewardSlotView* mainView() const { return views_.empty() ? nullptr : views_[0].get(); }
    RewardSlotView* secondView() const { return views_.size() < 2 ? nullptr : views_[1].get(); }
    Button* confirmButton() const { return confirm_; }
    Button* cancelButton() const { return cancel_; }
    int32_t commandsIssued() const { return commandsIssued_; }

    // The two dialog buttons: the first goes straight to the confirm handler, the second closes.
    void onDialogButton(int which);
    // Issues the home entry's claim (a ValueCommand for the entry) once, refreshes the home screen and
    // closes. home: null takes the current home mode.
    void onConfirm();
    void setHomeMode(HomeMode* home) { home_ = home; }

protected:
    RewardClaimPopup(int32_t entryId, int32_t second);
    // Fills the text, hint and views: the item row decides the mark and hint (null: the slot text).
    void present(const GameData* item, const RewardSlot& slot, int32_t secondMode, bool secondArea);

private:
    int32_t entryId_;
    int32_t second_;
    bool marked_ = false;
    bool confirmed_ = false;
    int32_t commandsIssued_ = 0;
    String text_;
    String hint_;
    std::unique_ptr<TextField> textField_;
    std::unique_ptr<TextField> hintField_;
    std::vector<std::unique_ptr<RewardSlotView>> views_;
    Button* confirm_ = nullptr;
    Button* cancel_ = nullptr;
    HomeMode* home_ = nullptr;
};

// An item row as a reward: the slot {kind 2, amount 1, reward {type 26, amount 1, the row}}; a second view
// in mode 4 when the layout has a second area.
class ItemRewardPopup final : public RewardClaimPopup {
public:
    ItemRewardPopup(const GameData* item, int32_t entryId, int32_t second, bool secondArea = true,
                    HomeMode* home = nullptr);
};

// The reward of a reward slot: for type 26 the item row decides the mark, other types show the slot text;
// a copy of the slot is shown, and a second view in mode 3.
class SlotRewardPopup final : public RewardClaimPopup {
public:
    SlotRewardPopup(const RewardSlot& slot, int32_t entryId, int32_t second, HomeMode* home = nullptr);
};

} // namespace ql
