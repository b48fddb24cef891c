#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/String.h"
#include "port/device/PlatformTextTable.h"

// The requests that wait for a text the platform answers from its table of named entries (each with a
// text and its short form, port/device/PlatformTextTable.h). The platform answers a request with the entry's
// name (empty, or no name at all, when it has no such entry) and a reply carrying the text; the answer
// runs on the main thread.

namespace ql {

struct PlatformTextReply {
    String text;
};
struct PlatformTextError {
    String message;
};

// A request waiting for a platform text; `state`: 0 not asked, 1 waiting, 2 answered with a text, 3 answered
// without one.
struct PlatformTextRequest {
    static constexpr int kWaiting = 1;
    static constexpr int kAnswered = 2;
    static constexpr int kEmpty = 3;
    int state = 0;
    String text;
    int deliveries = 0;
};

// Hands the text to the request.
void deliverPlatformText(PlatformTextRequest& request, const String& text);

// The answer of the first form: state 2 and the reply's text delivered when the name is not empty, else
// state 3 and nothing delivered; one of two log lines either way.
void onPlatformTextAnswer(PlatformTextRequest& request, const char* name, const PlatformTextReply& reply);
// The answer of the second form: the reply's text delivered when the name is not empty (the result
// empty); else nothing delivered and the result is the error text made from the error's message.
String onPlatformTextResult(PlatformTextRequest& request, const char* name, const PlatformTextReply& reply,
                            const PlatformTextError& error);

// Asks the table for the entry of the name (the request waits, then is answered at once, with the short
// text when `shortForm`): the first form's answer.
void requestPlatformText(const PlatformTextTable& table, const String& name, PlatformTextRequest& request,
                         bool shortForm = false);
// The same through the second form; the result is its error text ("" when answered); the request is left
// answered (2) or without a text (3), not waiting.
String requestPlatformTextOrError(const PlatformTextTable& table, const String& name, PlatformTextRequest& request);

} // namespace ql
