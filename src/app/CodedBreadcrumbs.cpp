#include "app/CodedBreadcrumbs.h"

#include "core/Log.h"
#include "core/String.h"

namespace ql {

namespace {
CodedBreadcrumbSink gSink = nullptr;
CrashReportUserSink gCrashReportUserSink = nullptr;
} // namespace

void setCodedBreadcrumbSink(CodedBreadcrumbSink sink) { gSink = sink; }

CodedBreadcrumbSink codedBreadcrumbSink() { return gSink; }

void addAppCodedBreadcrumb(int code) {
    if (gSink != nullptr) {
        gSink(code);
        return;
    }
    addBreadcrumb(String::format("step %d", code), String("app"), 2);
}

void setCrashReportUserSink(CrashReportUserSink sink) { gCrashReportUserSink = sink; }

void setAppCrashReportUser(const String& user) {
    if (gCrashReportUserSink != nullptr) {
        gCrashReportUserSink(user);
    }
}

} // namespace ql
