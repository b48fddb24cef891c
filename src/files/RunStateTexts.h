#pragma once

#include <fcntl.h>
#include <sys/types.h>

// Stored texts of the run state file (files/RunStateFile.h).

namespace ql::run_state_texts {

// The state file: a folder beside the secondary documents folder, and the file in it.
inline constexpr const char kStateFolderName[] = "run-state";
inline constexpr const char kStateFileName[] = "run-state.json";
// How the state file is opened: emptied once when the run first writes it (the previous run's document
// has been read by then), then written over in place.
inline constexpr int kStateFileOpenFlags = O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC;
inline constexpr mode_t kStateFilePermissions = 0644;
inline constexpr const char kStateStreamMode[] = "r+";
// Separator dropped from the end of the secondary documents folder before its parent is taken, and used
// to join the state folder.
inline constexpr char kPathSeparator = '/';
// The fallback copy, written when the state file cannot be written: in this folder under the secondary
// documents folder, named by the format applied to the run name (characters outside [A-Za-z0-9._-] of the
// run name become kFallbackNameReplacement).
inline constexpr const char kFallbackFolderName[] = "run-state";
inline constexpr const char kFallbackNameFormat[] = "run-state-%s.json";
inline constexpr char kFallbackNameReplacement = '_';

// The closing event added to every written document.
inline constexpr const char kClosingEventName[] = "run";
inline constexpr const char kOpenRunTextFormat[] = "%s running";
inline constexpr const char kClosedRunText[] = "closed";

// Member keys of an event, in document order.
inline constexpr const char kEntryNameKey[] = "name";
inline constexpr const char kEntryCategoryKey[] = "category";
inline constexpr const char kEntryTextKey[] = "text";
inline constexpr const char kEntryCodeKey[] = "code";
inline constexpr const char kEntryElapsedKey[] = "elapsedMs";
inline constexpr const char kEntryTimestampKey[] = "timestamp";
inline constexpr const char kEntryDetailKey[] = "detail";
inline constexpr const char kEntryValueKey[] = "value";

// Messages.
inline constexpr const char kNoStateFolder[] = "Run state: cannot create the folder %s";
inline constexpr const char kStateOpenFailed[] = "Run state: cannot open %s";
inline constexpr const char kStateWriteFailed[] = "Run state: cannot write %s; writing a copy to %s";
inline constexpr const char kUnreadableState[] = "Run state: %s is not a run state document; ignored";
inline constexpr const char kStateTooLarge[] = "Run state: %s is larger than %d bytes; ignored";

} // namespace ql::run_state_texts
