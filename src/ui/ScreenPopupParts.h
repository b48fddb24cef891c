#pragma once

#include <memory>

#include "core/String.h"

// The built-in clip file of the screen popups (registered under kScreenPopupsFile): the exports of the
// information, two-tab, watch, link and capture popups. Each has the popups' usual content instance
// (background, "title", "close_btn", "back_btn"), so that Popup builds its close button on it; the rest is
// named below per export.
//   info_sections_popup  section_1 .. section_4 (each "section_title", "section_text", row_1 .. row_10,
//                        "section_note"), "prev_btn", "next_btn", "ok_btn", "more_btn" (a "more_label"),
//                        entry_1 .. entry_4 (text fields); info_sections_short lacks section_4
//   two_tab_row_popup    "row_content", "second_content", "single_hint", "tab_bar" ("tab_first" and
//                        "tab_second", two-frame clips with a "tab_label", and two marks)
//   watch_popup          "watch_text"
//   link_popup           "item_place", "ok_btn" (an "ok_label"), "link_part" ("link_btn" with a
//                        "link_label", "link_title", "link_text")
//   capture_popup        "item_place", "ok_btn" (an "ok_label"), "capture_part" ("capture_btn" with a
//                        "capture_label")
//   offer_popup          "offer_items" (labels "idle" and "refresh"; slot_1 .. slot_6, each a "marker" clip
//                        and a "marker_text"), "offer_btn" (an "offer_label")
//   row_stage_parts      a clip of the design screen's size (no content instance): "stage_area" and
//                        "stage_btn" (a "stage_label"); row_stage_popup the full-screen popup's own clip
//                        (a transparent "stage_back") that the parts are added to
// Main thread.

namespace ql {

class ClipFile;

namespace screen_popups {
inline constexpr const char kScreenPopupsFile[] = "builtin/screen_popups.qc";
inline constexpr const char kInfoSectionsExport[] = "info_sections_popup";
inline constexpr const char kInfoSectionsShortExport[] = "info_sections_short";
inline constexpr const char kTwoTabExport[] = "two_tab_row_popup";
inline constexpr const char kWatchExport[] = "watch_popup";
inline constexpr const char kLinkExport[] = "link_popup";
inline constexpr const char kCaptureExport[] = "capture_popup";
inline constexpr const char kOfferExport[] = "offer_popup";
inline constexpr const char kRowStageExport[] = "row_stage_parts";
inline constexpr const char kRowStagePopupExport[] = "row_stage_popup";
// The design size of the row stage parts (sized to the usable screen when shown).
inline constexpr float kRowStageWidth = 1024.0f;
inline constexpr float kRowStageHeight = 576.0f;
} // namespace screen_popups

// Made and registered once per process (again: the same file).
std::shared_ptr<ClipFile> registerScreenPopupParts();
// The file's name, the file registered first (what a popup on one of its exports is made from).
String screenPopupsFile();

} // namespace ql
