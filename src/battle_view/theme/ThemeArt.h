#pragma once

#include <cstdint>
#include <memory>

#include "app/ResourceFileSet.h"
#include "core/String.h"

// The art and texts of a theme (a table-49 row, with the theme entry of the home model): clips made from
// a downloaded theme file with the row's default file behind it, exports chosen by the selected game
// data's name, the themed placeholder clip, the theme's texts and the countdowns of timed entries.
//
// The theme row's columns as read here: Text1 the default clip file, Text4 the export, Text2 the label of
// the art, the row's text key, Text5 to Text8 the four texts (A to D), Text9 the step key, Text10 and
// Text11 the completed and in-progress keys, Text12 the end export, Table51Row2 the text row, and the
// lists Texts1 (names), Texts2 (exports) and Texts3 (alternative exports).
//
// Every miss (file, export, row, child) falls back as stated or gives null; only a missing directory and a
// null export name are reported. Main thread only.

namespace ql {

class ClipFile;
class ClipSlot;
class MovieClip;
class ProfileEntry;
class Table49Data;
class TextField;

namespace theme_art {
inline constexpr const char kDefaultClipFile[] = "ui/main.qc";
inline constexpr const char kPlaceholder[] = "theme_placeholder";
inline constexpr const char kNameSeparator[] = " / ";
inline constexpr const char kPointsToken[] = "<POINTS>";
inline constexpr const char kTotalToken[] = "<TOTAL>";
inline constexpr const char kTimeToken[] = "<TIME>";
inline constexpr const char kStepToken[] = "<STEP>";
inline constexpr const char kSizeToken[] = "<SIZE>";
inline constexpr const char kCounterKey[] = "TID_THEME_COUNTER";
inline constexpr const char kEmptyStepName[] = "-";
// The countdown texts of timed entries: A for entry kind 19, event game modes and the theme steps, C for
// kinds 14 and 15, B otherwise.
inline constexpr const char kCountdownKeys[3][24] = {"TID_ENTRY_ENDS_IN", "TID_ENTRY_STARTS_IN",
                                                     "TID_ENTRY_OPENS_IN"};
inline constexpr const char kCountdownChild[] = "countdown";
inline constexpr const char kCountdownField[] = "countdown_text";
inline constexpr const char kCountdownAltField[] = "time_text";
// A mode's art: the mode row's Text3 export, with this suffix for the mode's own variant; the default
// export when the row names none.
inline constexpr const char kModeArtSuffix[] = "_art";
inline constexpr const char kModeArtDefaultExport[] = "mode_art";
// The running text of a card's countdown.
inline constexpr const char kRunningKey[] = "TID_ENTRY_RUNNING";
} // namespace theme_art

// The loaded clip file of that name, or null (nothing reported).
ClipFile* findLoadedClipFile(const String& name);
// Whether the file has the export; a null name is reported (naming the file) and gives false, as does a
// null file.
bool clipFileHasExport(const ClipFile* file, const String* name);
// A new clip of (file, export), or null without failing: a file that is not loaded, an export the file
// lacks or a creation that fails each write one debug line; an empty name writes one with both names.
std::unique_ptr<MovieClip> createExportedClipChecked(const String& file, const String& exportName);
// A clip from (file, export) when the file is not empty and has the export; else from (file,
// fallbackExport) when it has that; else from (fallbackFile, export).
std::unique_ptr<MovieClip> createClipWithFallback(const String& file, const String& fallbackFile,
                                                  const String& exportName, const String& fallbackExport);

// The export (alternative export) of the row at the index of the first list name equal to `name`, or the
// first one when the name is not listed; the row's Text4 when the lists are empty.
String themeExportFor(const Table49Data& row, const String& name);
String themeAltExportFor(const Table49Data& row, const String& name);
// The name the exports are chosen by: the selected game data's name (empty without one).
String themeSelectionName();

// The theme file acquisition: the path of `name` in directory 1 when present there is acquired into
// `files`; the clip file of that path, or null (nothing acquired when the path is empty or cannot be
// loaded).
ClipFile* acquireThemeFile(LoadedFiles& files, const String& name);
// The theme entry's file name, or null without the theme entry (or without a file).
const String* themeEntryFile();

// The themed clip of `container`: the named placeholder is hidden (none: null) and a clip of the row's
// export (alternative export for variant 1) takes its place and index, scaled evenly so that its width
// matches the placeholder's. The file is the first of the theme entry's file and the second theme name
// held in directory 1 that has the export, else the row's default file; null when that file is not
// loaded or there is no row. The caller owns the clip (a child of the container while it lives).
std::unique_ptr<MovieClip> placeThemedClip(MovieClip& container, int32_t rowId, int variant);
// The same export chosen the same way after acquiring the theme file into `files`, created and not
// placed; null when nothing could be made.
std::unique_ptr<MovieClip> createThemedClip(LoadedFiles& files, int32_t rowId);

// The theme row's localized text key; with the theme entry's text reference, that resolved with the
// localized text as fallback. Empty for a null row.
String themedText(const Table49Data* row);
// The theme entry's points (0 without it) and sumThemeValues in the counter text, fitted into the field
// (nothing for a null field); the text is returned.
String themeCounterText(TextField* field);
// A step's name: the entry's text reference resolved with (the localized step key followed by n) as
// fallback, where n = entry kind - 19; when that is empty or the empty-step text, the localized step key;
// the step token replaced by n.
String trackStepName(int32_t rowId, const ProfileEntry& entry);
// The progress text of the step of `kind` (20 to 29, its entry present) in the field, made visible and
// fitted: the step's name with its size and the points reached within it. Nothing otherwise.
void trackStepProgressText(TextField* field, int32_t kind);

// Whole seconds from the message manager's reference time (its first home time stamp) to now, never below
// 0; 0 without a message manager or before the stamp.
int32_t secondsSinceHomeData();
// The remaining seconds of the entry shown in the countdown field of `clip` (the named child's field or its
// alternative, else the clip's own); the field is written, and the clip's fields refreshed, only when the
// text changes. Kinds 16 and 17 show an empty text and give 0; nothing (0) without a field.
int32_t entryCountdownText(const ProfileEntry* entry, MovieClip* clip, int32_t gameModeKind = -1);
// The export of game mode `mode`'s art: the mode row's Text3 followed by the art suffix for the variant;
// the default export when that gives an empty name (so the variant of an empty Text3 is the suffix alone).
String modeArtExport(int32_t mode, bool variant);
// The art of game mode `mode` into the slot (modeArtExport); with a file, a clip of that file with the
// default file behind it (createClipWithFallback), else the default file's clip.
void loadModeArt(ClipSlot& slot, int32_t mode, bool variant, const String& file);
// The icon export of the mode's table-48 row (its Text1); empty without a row.
String modeIconText(int32_t mode);

// Game-mode kinds of the event modes: 7, 8, 10, 18 and 29.
bool isEventModeKind(int32_t kind);

} // namespace ql
