/*
 * Keeps one sender for the whole process in a function-local static, built on first use.
 */
#include "ui/UiEvents.h"

#include <utility>

namespace ql {

namespace {

UiEventSender& sender() {
    static UiEventSender installed;
    return installed;
}

} // namespace

void setUiEventSender(UiEventSender installed) {
    sender() = std::move(installed);
}

bool sendUiEvent(const String& value) {
    // Calling an empty std::function would throw, hence the test.
    return sender() ? sender()(value) : false;
}

} // namespace ql
