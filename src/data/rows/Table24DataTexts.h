#pragma once

// The stored texts of the table-24 rows (Table24Data.h): the column names (read by name on every call),
// the marker separators, the clip folder and the message.

namespace ql::table24_texts {

inline constexpr const char kFile[] = "File";
inline constexpr const char kStart[] = "Start";
inline constexpr const char kEnd[] = "End";
inline constexpr const char kInt3[] = "Int3";
inline constexpr const char kPercent[] = "Percent";
inline constexpr const char kTime1[] = "Time1";
inline constexpr const char kTime2[] = "Time2";
inline constexpr const char kTime3[] = "Time3";
inline constexpr const char kFlag1[] = "Flag1";
inline constexpr const char kMarkers[] = "Markers";
// The flags a model takes from the animation it plays (a bit set; read by the battle view).
inline constexpr const char kAnimationFlags[] = "AnimationFlags";

// Markers: entries separated by kMarkerSeparator; an entry is a decimal number, or a name, then
// kMarkerNameSeparator and a decimal number ("12;hit:30;40"). The clip players parse them.
inline constexpr const char kMarkerSeparator[] = ";";
inline constexpr const char kMarkerNameSeparator[] = ":";

// queueFile: the folder of the clip files and the path separator.
inline constexpr const char kClipFolder[] = "animations";
inline constexpr const char kPathSeparator[] = "/";

// queueFile with a file name that would leave the clip folder (absolute, "..", backslash): file, row.
inline constexpr const char kUnsafeClipFile[] = "Data: clip file '%s' of '%s' leaves the clip folder";

// addListener with a listener that is already registered: the row's name.
inline constexpr const char kDuplicateListener[] = "Data: the clip settings listener is already registered with '%s'";

} // namespace ql::table24_texts
