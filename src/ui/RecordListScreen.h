#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/CheckButton.h"
#include "ui/ClipWidget.h"

// A list screen whose header, tab row and rows are built from one settings record of kind 30 to 32: the
// header's mode button shows whether the record's kind is one of the three, the tab row has one tab per
// kind (the record's kind selected), and every entry of the record becomes a row of the list, stacked
// downwards with a small overlap.

namespace ql {

class GameButton;
class ScrollView;

namespace record_list {
inline constexpr const char kClipFile[] = "builtin/record_list.qc";
inline constexpr const char kHeaderExport[] = "record_list_header";
inline constexpr const char kTabsExport[] = "record_list_tabs";
inline constexpr const char kRowExport[] = "record_list_row";
inline constexpr const char kIconExport[] = "record_list_icon";
inline constexpr const char kModeButton[] = "mode_btn";
inline constexpr const char kPlaceholder[] = "icon_slot";
inline constexpr int kFirstKind = 30;
inline constexpr int kLastKind = 32;
inline constexpr float kRowOverlap = 5.0f;
inline constexpr const char* kTabNames[3] = {"tab_1", "tab_2", "tab_3"};
// The header's mode button texts and the header's own two.
inline constexpr const char kModeTitleKey[] = "TID_RECORD_LIST_MODE";
inline constexpr const char kModeNoteKey[] = "TID_RECORD_LIST_MODE_NOTE";
inline constexpr const char kHeaderTitleKey[] = "TID_RECORD_LIST_TITLE";
inline constexpr const char kHeaderNoteKey[] = "TID_RECORD_LIST_NOTE";
// The tab row's three texts and the three tab labels.
inline constexpr const char* kTabTextKeys[3] = {"TID_RECORD_LIST_TABS_TITLE", "TID_RECORD_LIST_TABS_NOTE",
                                               "TID_RECORD_LIST_TABS_HINT"};
inline constexpr const char* kTabLabelKeys[3] = {"TID_RECORD_LIST_TAB_1", "TID_RECORD_LIST_TAB_2",
                                                "TID_RECORD_LIST_TAB_3"};
} // namespace record_list

// The settings record a list screen shows: its kind and one text per row.
struct RecordListSettings {
    int kind = record_list::kFirstKind;
    std::vector<String> rows;
};

class RecordListScreen : public Sprite {
public:
    // The list is `listWidth` wide and `listHeight` high, under the header and the tab row.
    RecordListScreen(const RecordListSettings& record, float listWidth, float listHeight);
    ~RecordListScreen() override;

    // Told the kind of the tab the player picked (30 + the tab's index).
    void setOnTab(std::function<void(int kind)> onTab) { onTab_ = std::move(onTab); }

    bool kindInRange() const { return kindInRange_; }
    ScalableWidget* header() const { return header_.get(); }
    ScalableWidget* tabRow() const { return tabRow_.get(); }
    GameButton* modeButton() const { return modeButton_; }
    MovieClip* icon() const { return icon_.get(); }
    TabGroup& tabs() { return tabs_; }
    ScrollView& list() { return *list_; }
    int rowCount() const { return static_cast<int>(rows_.size()); }
    ScalableWidget* row(int index) const { return rows_[static_cast<size_t>(index)].get(); }
    float runningHeight() const { return runningHeight_; }

private:
    void buildHeader(int kind);
    void buildTabRow(int kind);
    void addRow(const String& text);

    float listWidth_;
    bool kindInRange_ = false;
    float runningHeight_ = 0.0f;
    std::unique_ptr<ScalableWidget> header_;
    std::unique_ptr<ScalableWidget> tabRow_;
    std::unique_ptr<ScrollView> list_;
    std::unique_ptr<MovieClip> icon_;
    GameButton* modeButton_ = nullptr;
    TabGroup tabs_;
    std::vector<std::unique_ptr<ScalableWidget>> rows_;
    std::function<void(int)> onTab_;
};

} // namespace ql
