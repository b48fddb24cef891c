#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "screens/home/RewardStepStrip.h"
#include "ui/Button.h"
#include "ui/Popup.h"

// The timed reward popup (kind 128, opened by the home's timed reward button): the steps of the home
// context's step record (the reward ladder) as a column of step items in a scroll view, and a state part
// that tells whether the current step is still to be claimed. The head's tiers come first (alone), then
// one item per tier of the first step, each paired with the second step's tier at the same index. The
// popup follows the step claims of the home it was made in, and the records the server sends in their
// place: each rebuilds it while the record still runs, else closes it. Main thread only.

namespace ql {

class HomeMode;
class MovieClip;
class ScrollView;
struct RewardLadder;
struct RewardLadderTier;

namespace timed_slots {
inline constexpr const char kClipFile[] = "builtin/timed_slots_popup.qc";
inline constexpr const char kExport[] = "timed_slots_popup";
inline constexpr const char kItemExport[] = "timed_slot_item";
inline constexpr const char kContainerExport[] = "timed_slot_items";
// The part clips, by index: "part_0" .. "part_7" (a missing one leaves its entry empty).
inline constexpr const char kPartPrefix[] = "part_";
inline constexpr int kPartCount = 8;
inline constexpr int kStatePart = 7;
inline constexpr const char kRunningLabel[] = "running";
inline constexpr const char kClaimedLabel[] = "claimed";
inline constexpr const char kOverlay[] = "claimed_overlay";
inline constexpr const char kListPlaceholder[] = "slot_list";
inline constexpr const char kTitleKey[] = "home.timed_slots.title";
// An item's look: its clip and its height in the column.
inline constexpr float kItemHeight = 50.0f;
} // namespace timed_slots

class TimedSlotsPopup final : public Popup, public RewardStepOwner {
public:
    QL_POPUP_CLASS(TimedSlotsPopup, Popup, "timed_slots")
    static constexpr int kKind = 128;

    // Over the running home mode (null: none); its items are made at once when the home has a record, each
    // told the value the opener gives (the stored item flag).
    explicit TimedSlotsPopup(HomeMode* home, int32_t itemFlag = 0);
    ~TimedSlotsPopup() override;

    // The part clip at the index; an index outside the parts or an empty entry is reported and gives null.
    MovieClip* getSlotClip(int index) const;
    // A step claim of the home (the popup's callback): with a record that still runs (time left, or every
    // step up to the current one claimed) the items are made again and the state shown; otherwise (and
    // without a record) the popup closes.
    void onLogicEvent();
    // The same for a record the server replaced (the home's combined-list callback), the items made from
    // now on told the forced flag first.
    void onForcedLogicEvent();
    // One item per head tier (no partner), then one per tier of the first step with the second step's
    // tier at that index as partner; every item gets the selected step and the flag; then the strip's
    // buttons, stacked in the scroll view.
    void rebuildCards();
    // The state part stops at the running label (overlay hidden) while the current step is unclaimed,
    // else at the claimed label with the overlay moved into it and shown.
    void showState();
    // The open/close animation, the scroll view, then every item in order.
    void update(float dt) override;

    const std::vector<std::unique_ptr<RewardStepItem>>& items() const { return items_; }
    ScrollView* content() const { return content_.get(); }
    MovieClip* overlay() const { return overlay_; }
    // The flag handed to the step items made from now on (the forced callback sets it to 1).
    int32_t itemFlag() const { return itemFlag_; }
    void setItemFlag(int32_t flag) { itemFlag_ = flag; }

    // RewardStepOwner
    std::vector<std::unique_ptr<RewardStepItem>>& stepItems() override { return items_; }
    MovieClip* stepContainer() override { return container_.get(); }
    std::vector<std::unique_ptr<GameButton>>& stepButtons() override { return buttons_; }

private:
    const RewardLadder* ladder() const;
    void clearItems();

    HomeMode* home_ = nullptr;
    std::weak_ptr<const void> homeAlive_;
    std::vector<MovieClip*> parts_;
    std::vector<std::unique_ptr<RewardStepItem>> items_;
    std::vector<std::unique_ptr<GameButton>> buttons_;
    std::unique_ptr<MovieClip> container_;
    std::unique_ptr<ScrollView> content_;
    MovieClip* overlay_ = nullptr;
    // The overlay once it has been moved into the state part: taken from the clip that held it as its instance
    // (a clip lets go of a child taken out by hand), so it is deleted with the popup.
    std::unique_ptr<DisplayObject> movedOverlay_;
    int32_t itemFlag_ = 0;
};

} // namespace ql
