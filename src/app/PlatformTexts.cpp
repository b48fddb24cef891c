/*
 * Looks a name up in the platform's text table and answers the request within the same call. Both
 * request functions mark the request as waiting, build a reply from the entry found, and pass it
 * to an answer function that takes a missing or empty entry name as no entry. The first form
 * records the outcome only in the request, while the second also returns an error text.
 */
#include "app/PlatformTexts.h"

#include <utility>

#include "core/Log.h"

namespace ql {

namespace {

bool platformTextsHasName(const char* name) { return name != nullptr && name[0] != '\0'; }

} // namespace

// The count rises even when the same text comes again, so a repeated delivery can be told from
// none.
void deliverPlatformText(PlatformTextRequest& request, const String& text) {
    request.text = text;
    ++request.deliveries;
}

void onPlatformTextAnswer(PlatformTextRequest& request, const char* name, const PlatformTextReply& reply) {
    if (!platformTextsHasName(name)) {
        // Only the state changes here: a text and delivery count from an earlier answer stay in
        // the request.
        request.state = PlatformTextRequest::kEmpty;
        debugLog("platform text: no entry answered");
        return;
    }
    request.state = PlatformTextRequest::kAnswered;
    debugLog("platform text: entry answered");
    deliverPlatformText(request, reply.text);
}

// Leaves the state alone; requestPlatformTextOrError sets it from the result. The fixed words in
// the error text keep it from being empty, so an empty result can stand for success.
String onPlatformTextResult(PlatformTextRequest& request, const char* name, const PlatformTextReply& reply,
                            const PlatformTextError& error) {
    if (platformTextsHasName(name)) {
        deliverPlatformText(request, reply.text);
        return String();
    }
    return String::format("platform text failed: %s", error.message.c_str());
}

void requestPlatformText(const PlatformTextTable& table, const String& name, PlatformTextRequest& request,
                         bool shortForm) {
    request.state = PlatformTextRequest::kWaiting;
    const PlatformTextEntry* entry = table.find(std::string_view(name.c_str()));
    PlatformTextReply reply;
    if (entry != nullptr) {
        reply.text = String((shortForm ? entry->shortText : entry->text).c_str());
    }
    onPlatformTextAnswer(request, entry != nullptr ? entry->name.c_str() : nullptr, reply);
}

String requestPlatformTextOrError(const PlatformTextTable& table, const String& name, PlatformTextRequest& request) {
    request.state = PlatformTextRequest::kWaiting;
    const PlatformTextEntry* entry = table.find(std::string_view(name.c_str()));
    PlatformTextReply reply;
    PlatformTextError error;
    if (entry != nullptr) {
        reply.text = String(entry->text.c_str());
    } else {
        // For the name abc the caller gets: platform text failed: no text named "abc", and the
        // state ends at 3.
        error.message = String::format("no text named \"%s\"", name.c_str());
    }
    String result = onPlatformTextResult(request, entry != nullptr ? entry->name.c_str() : nullptr, reply, error);
    // The request does not stay waiting once answered, with or without a text.
    request.state = result.isEmpty() ? PlatformTextRequest::kAnswered : PlatformTextRequest::kEmpty;
    return result;
}

} // namespace ql
