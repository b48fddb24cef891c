#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ui/ChosenRowTaker.h"
#include "ui/Popup.h"

// The strip browser (kind 25): a full-screen browser with a horizontally scrolled strip across the whole
// usable width, a title and subtitle, a content part with one labelled button and two top-bar widgets,
// each with a button. What the strip shows comes from the content builder it is made with (its pages'
// cards, reward notices among them); it opens on page 0. Main thread only.

namespace ql {

class ClipSlot;
class GameButton;
class Sprite;
class GameData;
class HomeContext;
class MovieClip;
class ScalableWidget;
class ScrollView;
struct RewardEntry;

namespace strip_browser {
inline constexpr const char kClipFile[] = "ui/main.qc";
inline constexpr const char kExport[] = "strip_browser_popup";
inline constexpr const char kRightBarExport[] = "strip_browser_bar_right";
inline constexpr const char kLeftBarExport[] = "strip_browser_bar_left";
inline constexpr const char kStripArea[] = "strip_area";
inline constexpr const char kSubtitle[] = "subtitle";
inline constexpr const char kContentPart[] = "content_part";
inline constexpr const char kPartButton[] = "part_btn";
inline constexpr const char kBarButton[] = "bar_btn";
inline constexpr const char kButtonLabel[] = "label";
inline constexpr const char kTitleKey[] = "TID_STRIP_BROWSER_TITLE";
inline constexpr const char kSubtitleKey[] = "TID_STRIP_BROWSER_SUBTITLE";
inline constexpr const char kButtonKey[] = "TID_STRIP_BROWSER_BUTTON";
// The crash-report breadcrumb the browser leaves as it opens.
inline constexpr int kBreadcrumbCode = 13;
// The reward notice: its clip, text part and text, picture part with the slot's place, the child the
// button takes the place of, and the parent's marker it must clear.
inline constexpr const char kNoticeExport[] = "strip_reward_notice";
inline constexpr const char kNoticeTextPart[] = "text_part";
inline constexpr const char kNoticeText[] = "text";
inline constexpr const char kNoticePicture[] = "picture";
inline constexpr const char kNoticeSlotPlace[] = "slot_place";
inline constexpr const char kNoticeFace[] = "face";
inline constexpr const char kNoticeMarker[] = "marker";
inline constexpr const char kNoticeKey[] = "TID_STRIP_REWARD_NOTICE";
inline constexpr const char kNoticePlaceholder[] = "<NAME>";
inline constexpr const char kNoticePicturePrefix[] = "notice_";
inline constexpr const char kNoticePictureSuffix[] = "_picture";
inline constexpr int32_t kNoticeRewardType = 38;
inline constexpr float kNoticeStep = 2.0f;
} // namespace strip_browser

class StripBrowserPopup final : public Popup, public IChosenRowTaker {
public:
    using PopupTagOwner = StripBrowserPopup;
    static constexpr PopupInterfaceTag kPopupInterface{"strip_browser"};
    void* popupInterface(const PopupInterfaceTag& tag) override {
        if (&tag == &IChosenRowTaker::kPopupInterface) {
            return static_cast<IChosenRowTaker*>(this);
        }
        return &tag == &kPopupInterface ? this : Popup::popupInterface(tag);
    }
    static constexpr int kKind = 25;
    // Fills the strip (its pages' cards) once the frame stands.
    using ContentBuilder = std::function<void(StripBrowserPopup& popup)>;

    explicit StripBrowserPopup(ContentBuilder builder = nullptr);
    ~StripBrowserPopup() override;

    // The subtitle field shows the key's text; nothing when the popup has no such field.
    void setSubtitle(const String& key);
    // A card of a reward notice for an entry whose reward is of type 38 and whose item (the reward's row)
    // the home context lists as new: the notice clip (its text naming the item, its picture the item's
    // clip) as a game button of the popup, moved up in steps of kNoticeStep until it clears the parent's
    // marker (at most the clip's height in steps), then added to the parent. Null otherwise.
    static GameButton* addRewardNotice(StripBrowserPopup& popup, const RewardEntry* reward, const HomeContext* context,
                                       MovieClip& parent);
    // The picture of a notice's item: the clip its table-52 row names, the export's name past its first ten
    // characters between the picture prefix and suffix. Null for a row that is not a table-52 card row
    // (a table of plain rows included).
    static std::unique_ptr<ClipSlot> noticePicture(const GameData* item);

    // The state the page selection keeps (cleared at construction; one value 6).
    struct PageState {
        std::array<int32_t, 30> values{};
        int32_t pageSpan = 6;
    };
    const PageState& pageState() const { return pageState_; }
    void selectPage(int page) { selectedPage_ = page; }
    // A row chosen in the row picker: kept as the browser's chosen row, and the browser shows itself anew.
    void takeChosenRow(const GameData& row) override {
        chosenRow_ = &row;
        refresh();
    }
    const GameData* chosenRow() const { return chosenRow_; }
    int selectedPage() const { return selectedPage_; }

    ScrollView* stripArea() const { return stripArea_; }
    ScalableWidget* contentPart() const { return contentPart_; }
    GameButton* partButton() const { return partButton_; }
    ScalableWidget* topBar(int i) const { return topBars_[static_cast<size_t>(i & 1)].get(); }
    GameButton* topBarButton(int i) const { return topBarButtons_[static_cast<size_t>(i & 1)]; }

private:
    PageState pageState_;
    ScrollView* stripArea_ = nullptr; // the popup clip's, in the placeholder's place
    std::array<std::unique_ptr<ScalableWidget>, 2> topBars_;
    std::array<GameButton*, 2> topBarButtons_{};
    ScalableWidget* contentPart_ = nullptr; // the popup clip's
    GameButton* partButton_ = nullptr;
    int32_t trailing_ = 0;
    int selectedPage_ = -1;
    const GameData* chosenRow_ = nullptr;
    std::vector<std::unique_ptr<MovieClip>> notices_;
    std::vector<std::unique_ptr<ClipSlot>> noticeSlots_;
};

} // namespace ql
