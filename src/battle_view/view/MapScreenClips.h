#pragma once

#include <memory>

#include "core/String.h"

// The clip file of the map screens, made in code: the map info popup, the event info popup, the home's mode
// card and the map editor's palette item, each an export with the named children its screen fills.

namespace ql {

class ClipFile;
class MovieClip;

namespace map_screen_clips {
inline constexpr const char kFile[] = "builtin/map_screens.qc";
inline constexpr const char kMapInfoExport[] = "map_info";
inline constexpr const char kEventInfoExport[] = "event_info";
inline constexpr const char kEventArtExport[] = "event_art";
inline constexpr const char kModeCardExport[] = "mode_card";
inline constexpr const char kModeCardMapExport[] = "mode_card_map";
inline constexpr const char kModeCardCountExport[] = "mode_card_count";
inline constexpr const char kModeCardModeExport[] = "mode_card_mode";         // the mode's own card
inline constexpr const char kModeCardFeaturedExport[] = "mode_card_featured"; // entry 18 without mode art
inline constexpr const char kFeaturedIconExport[] = "featured_icon";          // entry 18's icon
// A theme row's card export takes this suffix unless the host asks for the mode's art.
inline constexpr const char kModeCardThemeSuffix[] = "_card";
inline constexpr const char kPaletteItemExport[] = "palette_item";
// The map editor's option item: its toggle (frames "on" and "off", with the two label fields), the value's
// two texts and the picture's place; the pictures of options 1 to 4 (the others have none).
inline constexpr const char kOptionItemExport[] = "option_item";
inline constexpr const char kOptionPictureFormat[] = "option_%d";
inline constexpr int kOptionPictures = 4;
inline constexpr const char kCreatorExportFormat[] = "creator_%d"; // the details button's creator icons
inline constexpr int kCreatorExports = 4;                          // creator_0 .. creator_4
inline constexpr const char kValueExportFormat[] = "value_%d";     // a mode card's value icons
inline constexpr int kValueExports = 3;                            // value_1 .. value_3
// The map info popup's headers of event (entries 14, 15), result (17) and featured (18) entries.
inline constexpr const char kEventHeaderExport[] = "header_event";
inline constexpr const char kResultHeaderExport[] = "header_result";
inline constexpr const char kFeaturedHeaderExport[] = "header_featured";
} // namespace map_screen_clips

// Registers the file once (again: nothing) and gives its name.
String mapScreensFile();
// The file itself, and a new instance of one of its exports (null, reported, for an export it lacks).
const ClipFile& mapScreensClipFile();
std::unique_ptr<MovieClip> createMapScreenClip(const String& exportName);

} // namespace ql
