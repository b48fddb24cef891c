#pragma once

#include "screens/cards/Table64Card.h"
#include "ui/Popup.h"

// The group's level track (kind 120): a popup whose horizontal strip holds one card of the group's levels
// per row of data table 64 (Table64Card), scrolled to the card the group stands at; the close button
// closes it. Main thread only.

namespace ql {

class ScrollView;

namespace table64_track {
inline constexpr const char kClipFile[] = "ui/main.qc";
inline constexpr const char kExport[] = "table64_track_popup";
// The popup clip's parts: a labelled button without a label, the two texts, the list part (the first row's
// marker, a second marker, the strip's placeholder) and the close button.
inline constexpr const char kInfoButton[] = "info_btn";
inline constexpr const char kTitleField[] = "title";
inline constexpr const char kSubtitleField[] = "subtitle";
inline constexpr const char kTitleKey[] = "TID_LEVEL_TRACK_TITLE";
inline constexpr const char kSubtitleKey[] = "TID_LEVEL_TRACK_SUBTITLE";
inline constexpr const char kListPart[] = "track_part";
inline constexpr const char kRowMarker[] = "row_marker";
inline constexpr const char kSpareMarker[] = "spare_marker";
inline constexpr const char kPlaceholder[] = "track_area";
inline constexpr const char kCloseButton[] = "close_btn";
inline constexpr const char kCloseKey[] = "TID_LEVEL_TRACK_CLOSE";
inline constexpr int kScrollerOption = 12;
// The glide to the current card (seconds).
inline constexpr float kScrollSeconds = 1.0f;
} // namespace table64_track

class Table64TrackPopup final : public Table64CardPopup {
public:
    QL_POPUP_CLASS(Table64TrackPopup, Table64CardPopup, "table64_track")
    static constexpr int kKind = 120;

    Table64TrackPopup();
    ~Table64TrackPopup() override;

    void clearCards();

    // The open and close animation, then the strip.
    void update(float dt) override;

    const Table64Cards& cards() const { return cards_; }
    ScrollView* strip() const { return scroll_; }
    float rowY() const { return rowY_; }
    float rowSpacing() const { return rowSpacing_; }

private:
    ScrollView* scroll_ = nullptr; // the list part's, in the placeholder's place
    Table64Cards cards_;
    float rowY_ = 0.0f;
    float rowSpacing_ = 0.0f;
};

// Shows the level track over what is open (forced, centred); false when it was refused.
bool showTable64TrackPopup();

} // namespace ql
