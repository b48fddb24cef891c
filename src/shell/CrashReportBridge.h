#pragma once

#include <cstdint>
#include <string>

#include "core/String.h"

// The game's side of the crash and error reporter: breadcrumbs for the start-up steps and state changes,
// captured messages and exceptions, scope tags, and the crash dump written when the process dies of a
// fatal signal.
//
// Reports stay on this machine: the reporter's address is a local folder (a plain path or a file:// URL);
// any other address is refused and reporting stays off. Report files are created with mode 0600. An
// empty address leaves reporting off: breadcrumbs are still kept in memory.
//
// Main thread, except that the crash dump runs in the signal handler (it allocates nothing).

namespace ql {

class LoadingState;

// Starts reporting into the folder; false (reported) when the address is not a local folder or the
// folder cannot be made. The environment becomes the tag "environment". Starting twice restarts with the
// new folder.
bool startCrashReporter(const String& address, const String& environment);
void closeCrashReporter();
bool isCrashReporterRunning();
// The folder reports go to (empty while off).
std::string crashReportFolder();

// At most kMaxTags tags; keys up to 32 bytes, values up to 200 (longer ones are cut). An empty key is
// refused. A tag set again replaces its value.
void setCrashReporterTag(const String& key, const String& value);
constexpr int kMaxCrashReporterTags = 32;

// The code-th start-up step (1..15) as a breadcrumb of level 2; other codes give the default text.
void addCodedBreadcrumb(int code);
// Code 3 when the loading state is 5 (stopped), else 4.
void addCodedBreadcrumbForState(const LoadingState& loading);
// Two breadcrumbs (the change and its value), then the state is stored.
void addStateBreadcrumb(LoadingState& loading, int state);
// The text of a code (for the log and the tests).
const char* codedBreadcrumbText(int code);

// One report file with the message, the level (0..5, clamped), the tags and the breadcrumbs; while
// reporting is off only a breadcrumb is kept. Returns the report's path (empty when none was written).
std::string captureMessageEvent(const String& message, int level);
// The same for an exception with the reason (level 5).
std::string captureExceptionWithReason(const String& reason);
int capturedEventCount();

// Events of the client's own checks: kCrashEventPrefix followed by the text, captured as an event whose
// value is the text; A with level 1 (a notice), B with level 2 (a warning). The report's path, as above.
inline constexpr const char kCrashEventPrefix[] = "client check: ";
std::string reportCrashEventA(const String& text);
std::string reportCrashEventB(const String& text);

} // namespace ql
