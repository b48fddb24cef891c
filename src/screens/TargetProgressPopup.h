#pragma once

#include <cstdint>
#include <memory>

#include "app/HomeActionPopup.h"
#include "app/ScreenPopupMaker.h"

// The progress of the cost target: the points gathered towards its price and the pool waiting to be spent
// on it, in one of the home's modes (0: the target as it stands, 1: after points were added). Its button
// spends the pool on the target. It shows the target's row: a title and a text naming the row and its
// item class, the row's clip in the place of its placeholder, and the progress drawn once on its bar.
// While open it listens to the home's progress record: each change closes it, and when the queue's head
// is another row by then, the head's popup opens in its place. Its two labelled buttons send the head's
// row command (after closing) and close it.

namespace ql {

class ClipSlot;
class GameData;
class HomeMode;
class HomeProgressRecord;

namespace target_progress {
inline constexpr const char kExport[] = "selected_item_popup";
inline constexpr const char kTitleKey[] = "TID_SELECTED_ITEM_TITLE";
inline constexpr const char kTextKey[] = "TID_SELECTED_ITEM_TEXT";
inline constexpr const char kClassSentenceKey[] = "TID_SELECTED_ITEM_CLASS";
inline constexpr const char kClassNameFormat[] = "TID_ITEM_CLASS_%d";
inline constexpr const char kClassTextFormat[] = "TID_ITEM_CLASS_TEXT_%d";
inline constexpr const char kNameToken[] = "<NAME>";
inline constexpr const char kClassToken[] = "<CLASS>";
inline constexpr const char kClassNameToken[] = "<CLASS_NAME>";
inline constexpr const char kClassTextToken[] = "<CLASS_TEXT>";
inline constexpr const char kPlaceholder[] = "item_place";
inline constexpr const char kInfoPart[] = "item_info";
inline constexpr const char kInfoBadge[] = "badge";
inline constexpr const char kBar[] = "progress_bar";
inline constexpr const char kBarFill[] = "bar_fill";
inline constexpr const char kBarText[] = "bar_text";
inline constexpr const char kSendButtonName[] = "send_btn";
inline constexpr const char kCloseButtonName[] = "done_btn";
inline constexpr const char kButtonLabel[] = "label";
inline constexpr const char kSendLabelKey[] = "TID_SELECTED_ITEM_SEND";
inline constexpr const char kCloseLabelKey[] = "TID_SELECTED_ITEM_CLOSE";
// The row's export is "item_" + its export name without its first 10 characters + "_icon".
inline constexpr const char kClipPrefix[] = "item_";
inline constexpr const char kClipSuffix[] = "_icon";
inline constexpr int kExportSkip = 10;
} // namespace target_progress

// The texts of the popup for `row` and its item class: the title and the text with the class sentence.
struct TargetProgressTexts {
    String title;
    String text;
};
TargetProgressTexts targetProgressTexts(const GameData* row, int32_t itemClass);

class TargetProgressPopup final : public HomeActionPopup {
public:
    static constexpr int kKind = kTargetProgressPopupKind;
    enum ButtonId : int { kSpendButton = 1 };

    // `home` (null: the running one) is the home whose progress record the popup listens to.
    TargetProgressPopup(int mode, const GameData* row, int32_t progress, int32_t price, int32_t pool,
                        HomeMode* home = nullptr);
    ~TargetProgressPopup() override;
    int mode() const { return mode_; }
    const GameData* row() const { return row_; }
    int32_t progress() const { return progress_; }
    int32_t price() const { return price_; }
    int32_t pool() const { return pool_; }
    int32_t itemClass() const { return itemClass_; }
    ClipSlot* itemClip() const { return itemClip_.get(); }
    int progressChanges() const { return changes_; }
    // Whether a change of the home's progress, finding the queue's head changed, opened its popup.
    bool reopenedForNewHead() const { return reopened_; }
    Button* sendButton() const { return send_; }
    Button* doneButton() const { return done_; }
    void onActionButton(Button* button, int id) override;
    bool keepsHomeElementsVisible() const override { return false; }

private:
    void drawProgressOnce();
    void hideParts();
    // Every change closes the popup; a queue whose head moved on opens the head's popup.
    void onProgressChange();
    // The home its buttons act on: the one it was opened for while that one lives, else the running one.
    HomeMode* liveHome() const;
    int mode_;
    const GameData* row_;
    int32_t progress_;
    int32_t price_;
    int32_t pool_;
    int32_t itemClass_ = 0;
    int changes_ = 0;
    bool reopened_ = false;
    Button* send_ = nullptr;
    Button* done_ = nullptr;
    std::unique_ptr<ClipSlot> itemClip_;
    HomeProgressRecord* record_ = nullptr;
    std::weak_ptr<const void> recordHome_; // the home that owns the record (it may go first)
};

// The popup of the first entry of the home's row queue (null: the running home), the popup the queue's
// selected item opens: the entry's row, its progress and its price after the queue's discount, in mode 0.
// Null when the queue is empty.
std::unique_ptr<TargetProgressPopup> makeQueueHeadProgressPopup(HomeMode* home = nullptr);

// Registers the progress popup (kind 161, made over the running home's queue head, empty while the queue
// is; again: nothing).
void registerTargetProgressPopupKind();

} // namespace ql
