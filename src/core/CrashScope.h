#pragma once

#include <cstdint>

#include "core/String.h"

// Values a crash report carries besides its breadcrumbs: named texts of the moment (the last failed file
// operation, ...). Thread-safe.

namespace ql {

// Sets (replaces) the value of a key; an empty key is ignored.
void setCrashScopeValue(const String& key, const String& value);
// The value of a key; the empty text when none is set.
String getCrashScopeValue(const String& key);
// Forgets every value.
void clearCrashScopeValues();

// The calling thread's id (its 64-bit pthread id) as text.
String threadIdText();

// Notes a failed file operation for a crash report: the system's text for the current errno, the thread,
// the file name part of the path (after its last '/', or its last '\' when it has no '/') and the line of
// the code that failed, under the file-error key.
void reportFileError(const String& path, int32_t line);

// The key under which reportFileError stores its note.
inline constexpr const char kFileErrorScopeKey[] = "file_error";

} // namespace ql
