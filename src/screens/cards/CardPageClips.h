#pragma once

// The clip files of the home's card and list pages, made in code and registered as built-in clip files:
// the season ranking page, the table-14 picker page with its card, the group page, the selection grid
// with its row button, the card grid page, the table-43 list with its card and the entry list with its
// row. The names below are the children the pages look up.

namespace ql {

namespace season_ranking {
inline constexpr const char kClipFile[] = "builtin/season_ranking_page.qc";
inline constexpr const char kExport[] = "season_ranking_page";
inline constexpr const char kSeasonButton[] = "season_btn";
inline constexpr const char kPreviousSeasonButton[] = "previous_season_btn";
inline constexpr const char kNumberedButton[] = "numbered_btn";
inline constexpr const char kNamedButton[] = "named_btn";
inline constexpr const char kRangeButton[] = "range_btn";
inline constexpr const char kNoteText[] = "note_text";
inline constexpr const char kInfoText[] = "info_text";
inline constexpr const char kHintText[] = "hint_text";
// A button's looks: its clip stops at one of these labels.
inline constexpr const char kNormalLabel[] = "normal";
inline constexpr const char kSelectedLabel[] = "selected";
} // namespace season_ranking

namespace table14_picker {
inline constexpr const char kClipFile[] = "builtin/table14_picker_page.qc";
inline constexpr const char kExport[] = "table14_picker_page";
inline constexpr const char kCardExport[] = "table14_card";
inline constexpr const char kCardTitle[] = "title";
} // namespace table14_picker

namespace group_page {
inline constexpr const char kClipFile[] = "builtin/group_page.qc";
inline constexpr const char kExport[] = "group_page";
inline constexpr const char kTitle[] = "title";
} // namespace group_page

namespace selection_grid {
inline constexpr const char kClipFile[] = "builtin/selection_grid.qc";
inline constexpr const char kExport[] = "selection_grid";
inline constexpr const char kBackground[] = "grid_bg";
inline constexpr const char kFrame[] = "grid_frame";
inline constexpr const char kRowExport[] = "selection_grid_row";
inline constexpr const char kRowTitle[] = "title";
inline constexpr const char kCurrentMarker[] = "current_marker";
} // namespace selection_grid

class ScalableWidget;

// Registers every clip file above once per process.
void registerCardPageClips();
// The widget shows an export of one of these files (registered first).
void setPageClip(ScalableWidget& widget, const char* file, const char* exportName);

} // namespace ql
