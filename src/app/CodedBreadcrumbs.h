#pragma once

// Coded crash-report breadcrumbs from the application core. The crash reporter lives in the shell, which
// stands on this library, so the shell installs the sink at start-up; without a sink a code becomes a plain
// breadcrumb ("step N") of the core log. Main thread only.

namespace ql {

class String;

using CodedBreadcrumbSink = void (*)(int code);

// Installs the sink (null: back to the plain breadcrumb).
void setCodedBreadcrumbSink(CodedBreadcrumbSink sink);
CodedBreadcrumbSink codedBreadcrumbSink();
// Hands the code to the sink.
void addAppCodedBreadcrumb(int code);

// The player named in the crash reports (the account id as text), through the sink the shell installs;
// without a sink nothing is kept.
using CrashReportUserSink = void (*)(const String& user);
void setCrashReportUserSink(CrashReportUserSink sink);
void setAppCrashReportUser(const String& user);

// A tag of the crash reports (key and value), through the sink the shell installs; tags set before the
// sink exists are handed to it when it is installed (at most 16 are kept, a key set again replaces its value).
using CrashReportTagSink = void (*)(const String& key, const String& value);
void setCrashReportTagSink(CrashReportTagSink sink);
void setAppCrashReportTag(const String& key, const String& value);

// Starts the crash reporter as the game's start wants it (the shell's starter: the address kept from an
// earlier crash-report link, else the package's own; a reporter already running stays as it is). True
// when reporting runs; false without a starter.
using CrashReporterStarter = bool (*)();
void setCrashReporterStarter(CrashReporterStarter starter);
bool startAppCrashReporter();

} // namespace ql
