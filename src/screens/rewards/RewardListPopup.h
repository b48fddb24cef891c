#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/Button.h"
#include "ui/Popup.h"

// The reward list popup (kind 24): a vertical, scrolled list of reward rows (the contents of a bundle the
// player buys or receives) under a title, with an optional amount box and two dialog buttons. The offer
// purchase flows open it with list type 5, the dialog buttons and an amount; the screens that only show
// contents with list type 6, no dialog buttons and no value (-1). The list grows by every unit the usable
// height has above the 576-unit design height. While the home it was made in stands, a change of the home's
// offers closes it (what it lists is gone). Its rows are buttons, one per data row the creator adds; a row
// the player presses is handed on by the list type (the picker's mode): 3 to the open strip browser
// (kind 25), 4 to the open indexed popup (kind 75), 5 to a row information popup carrying the command the
// creator makes for the row, 6 to the model through the creator's taker. Main thread only.

namespace ql {

class Command;
class DisplayObject;
class GameData;
class HomeMode;
class MovieClip;
class ScalableWidget;
class ScrollView;

namespace reward_list {
inline constexpr const char kClipFile[] = "ui/main.qc";
inline constexpr const char kExport[] = "reward_list_popup";
inline constexpr const char kContentChild[] = "list_content";
inline constexpr const char kHiddenPart[] = "hidden_part";
inline constexpr const char kListArea[] = "list_area";
inline constexpr const char kBackground[] = "bg";
inline constexpr const char kSubtitle[] = "subtitle";
inline constexpr const char kAmountBox[] = "amount_box";
inline constexpr const char kAmountHeading[] = "heading";
inline constexpr const char kAmountCaption[] = "caption";
inline constexpr const char kAmountText[] = "amount";
inline constexpr const char kAmountIcon[] = "amount_icon";
inline constexpr const char kFirstButton[] = "ok_btn";
inline constexpr const char kSecondButton[] = "cancel_btn";
inline constexpr const char kTitleKey[] = "TID_REWARD_LIST_TITLE";
inline constexpr const char kBuyHeadingKey[] = "TID_REWARD_LIST_BUY_HEADING";
inline constexpr const char kContentsHeadingKey[] = "TID_REWARD_LIST_CONTENTS_HEADING";
inline constexpr const char kAmountCaptionKey[] = "TID_REWARD_LIST_AMOUNT_CAPTION";
inline constexpr const char kAmountFormat[] = "x%d";
inline constexpr int kBuyListType = 5;
inline constexpr int kContentsListType = 6;
// The modes that hand a chosen row to an open popup, and the kinds they hand it to.
inline constexpr int kStripBrowserMode = 3;
inline constexpr int kIndexedMode = 4;
inline constexpr int kStripBrowserKind = 25;
inline constexpr int kIndexedKind = 75;
// The row items (a clip file of their own) and the row information popup of the buy list.
inline constexpr const char kItemClipFile[] = "builtin/row_picker_items.qc";
inline constexpr const char kItemExport[] = "row_picker_item";
inline constexpr const char kItemTitle[] = "title";
inline constexpr float kItemHeight = 56.0f;
inline constexpr float kItemSpacing = 8.0f;
inline constexpr const char kInfoExport[] = "row_picker_info";
inline constexpr const char kInfoTextKey[] = "TID_ROW_PICKER_INFO_TEXT";
inline constexpr const char kInfoText[] = "text";
inline constexpr const char kInfoConfirmButton[] = "ok_btn";
inline constexpr const char kInfoConfirmKey[] = "TID_ROW_PICKER_INFO_OK";
inline constexpr const char kInfoCancelButton[] = "cancel_btn";
} // namespace reward_list

// One row of the reward list: a button on the row item clip showing the row's name.
class RowPickerItem final : public GameButton {
public:
    explicit RowPickerItem(const GameData& row);
    const GameData& row() const { return row_; }

private:
    const GameData& row_;
};

// What a chosen row becomes in the modes whose receiver the creator gives.
struct RowChoiceActions {
    // Mode 5: the home command the row's information popup carries (null or unset: the popup only
    // informs).
    std::function<std::unique_ptr<Command>(const GameData& row)> commandFor;
    // Mode 6: the model takes the row.
    std::function<void(const GameData& row)> toModel;
};

// The information popup of a chosen row: its name in the title, a text, a confirm button that hands the
// command (when there is one) to the home mode (home, else the running one) and a button that closes; shown
// forced and centred. The popup, or null when it could not be shown.
Popup* openRowInfoPopup(const GameData& row, std::unique_ptr<Command> command, HomeMode* home = nullptr);

// The named clip child of `parent` leaves its slot for a new widget that shows it; the widget goes on top
// of the parent's children (the caller owns it). Null (reported) without such a clip child.
std::unique_ptr<ScalableWidget> wrapChildAtEnd(MovieClip& parent, const char* name);
// The scroll view's content rectangle measured afresh, then kept with extraBottom added to its bottom edge.
void refreshScrollClipRect(ScrollView& view, float extraBottom);

class RewardListPopup final : public Popup {
public:
    QL_POPUP_CLASS(RewardListPopup, Popup, "reward_list")
    static constexpr int kKind = 24;

    // listType 5 or 6; an amount above 0 shows the amount box; value is the caller's (-1: none); without
    // buttons both dialog buttons are disabled and hidden.
    static std::unique_ptr<RewardListPopup> create(int listType, int32_t amount, int32_t value, bool buttons,
                                                   HomeMode* home = nullptr);
    RewardListPopup(int listType, int32_t amount, int32_t value, bool buttons, HomeMode* home = nullptr);
    ~RewardListPopup() override;

    // The subtitle field of the popup's content, else of its content holder, else of its own clip; nothing
    // when none exists.
    void setSubtitle(const String& text);
    // The first dialog button closes the popup.
    void onFirstDialogButton();
    // Whether the first dialog button takes presses (the creator asked for the buttons).
    bool isFirstDialogButtonEnabled() const { return firstButton_ != nullptr && firstButton_->isEnabled(); }
    // The open/close animation, then the list's view is shown and runs its frame.
    void update(float dt) override;
    // A row item for the data row, added at the foot of the list; the item.
    RowPickerItem* addRow(const GameData& row);
    void setRowChoiceActions(RowChoiceActions actions) { actions_ = std::move(actions); }
    // A row item's press: its row goes on by the mode (see the class comment). Modes 3 and 4 hand it to
    // every open popup of their kind that takes rows; mode 5 checks that the tables still hold the row,
    // then shows its information popup (forced, centred); other modes do nothing. The number of popups
    // that got the row.
    int onRowChosen(const RowPickerItem& item);
    // The row items' presses go to onRowChosen, the dialog buttons as any popup's.
    void onButtonPressed(Button& button) override;
    // Deletes the row items from the last to the first and empties the list's view.
    void clearList();
    // The home's panel stays hidden while the popup is up: Popup::homeShowsMenu's answer (false) stands.
    void refresh() override { ++refreshes_; }

    int listType() const { return listType_; }
    int32_t value() const { return value_; }
    int32_t count() const { return count_; }
    int refreshes() const { return refreshes_; }
    ScrollView* listArea() const { return listArea_; }
    ScalableWidget* contentHolder() const { return contentHolder_.get(); }
    Button* firstButton() const { return firstButton_; }
    Button* secondButton() const { return secondButton_; }
    const std::vector<std::unique_ptr<RowPickerItem>>& rows() const { return rows_; }
    // The usable height above the design height, which the list and the background grew by.
    float extraHeight() const { return extraHeight_; }

private:
    void buildList();
    void layoutRows();

    ScrollView* listArea_ = nullptr; // the popup clip's, in the placeholder's place
    float listWidth_ = 0.0f;
    std::vector<std::unique_ptr<RowPickerItem>> rows_;
    RowChoiceActions actions_;
    int listType_;
    int32_t count_ = 0;
    std::unique_ptr<ScalableWidget> contentHolder_;
    int32_t value_;
    Button* firstButton_ = nullptr;
    Button* secondButton_ = nullptr;
    float extraHeight_ = 0.0f;
    int refreshes_ = 0;
    HomeMode* home_ = nullptr;
    std::weak_ptr<const void> homeAlive_;
};

} // namespace ql
