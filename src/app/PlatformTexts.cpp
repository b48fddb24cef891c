#include "app/PlatformTexts.h"

#include <utility>

#include "core/Log.h"

namespace ql {

namespace {

bool platformTextsHasName(const char* name) { return name != nullptr && name[0] != '\0'; }

} // namespace

void PlatformTextTable::add(PlatformTextEntry entry) {
    for (PlatformTextEntry& existing : entries_) {
        if (existing.name == entry.name) {
            existing = std::move(entry);
            return;
        }
    }
    entries_.push_back(std::move(entry));
}

const PlatformTextEntry* PlatformTextTable::find(const String& name) const {
    for (const PlatformTextEntry& entry : entries_) {
        if (entry.name == name) {
            return &entry;
        }
    }
    return nullptr;
}

void deliverPlatformText(PlatformTextRequest& request, const String& text) {
    request.text = text;
    ++request.deliveries;
}

void onPlatformTextAnswer(PlatformTextRequest& request, const char* name, const PlatformTextReply& reply) {
    if (!platformTextsHasName(name)) {
        request.state = PlatformTextRequest::kEmpty;
        debugLog("platform text: no entry answered");
        return;
    }
    request.state = PlatformTextRequest::kAnswered;
    debugLog("platform text: entry answered");
    deliverPlatformText(request, reply.text);
}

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
    const PlatformTextEntry* entry = table.find(name);
    PlatformTextReply reply;
    if (entry != nullptr) {
        reply.text = shortForm ? entry->shortText : entry->text;
    }
    onPlatformTextAnswer(request, entry != nullptr ? entry->name.c_str() : nullptr, reply);
}

String requestPlatformTextOrError(const PlatformTextTable& table, const String& name, PlatformTextRequest& request) {
    request.state = PlatformTextRequest::kWaiting;
    const PlatformTextEntry* entry = table.find(name);
    PlatformTextReply reply;
    PlatformTextError error;
    if (entry != nullptr) {
        reply.text = entry->text;
    } else {
        error.message = String::format("no text named \"%s\"", name.c_str());
    }
    String result = onPlatformTextResult(request, entry != nullptr ? entry->name.c_str() : nullptr, reply, error);
    // The request does not stay waiting once answered, with or without a text.
    request.state = result.isEmpty() ? PlatformTextRequest::kAnswered : PlatformTextRequest::kEmpty;
    return result;
}

} // namespace ql
