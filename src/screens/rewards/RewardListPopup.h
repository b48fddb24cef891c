#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/Popup.h"

// The reward list popup (kind 24): a vertical, scrolled list of reward rows (the contents of a bundle the
// player buys or receives) under a title, with an optional amount box and two dialog buttons. The offer
// purchase flows open it with list type 5, the dialog buttons and an amount; the screens that only show
// contents with list type 6, no dialog buttons and no value (-1). The list grows by every unit the usable
// height has above the 576-unit design height. While the home it was made in stands, a change of the home's
// offers closes it (what it lists is gone). Main thread only.

namespace ql {

class DisplayObject;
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
} // namespace reward_list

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
    const std::vector<std::unique_ptr<DisplayObject>>& rows() const { return rows_; }
    // The usable height above the design height, which the list and the background grew by.
    float extraHeight() const { return extraHeight_; }

private:
    void buildList();

    ScrollView* listArea_ = nullptr; // the popup clip's, in the placeholder's place
    std::vector<std::unique_ptr<DisplayObject>> rows_;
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
