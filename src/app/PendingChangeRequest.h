#pragma once

#include <cstdint>

#include "core/String.h"

// A change of two account texts asked of the server (14262: flag, first text, second text): the texts wait
// as pending until the server answers (22377): code 0 makes them current, codes 1 to 3 drop them (the
// server refused), other codes change nothing. The log-in answer names the text the server holds: when
// it names the pending one, the change was made before the connection was lost and the pending texts
// become current; any other text becomes the current first text and the pending change is dropped. One
// global object, made by the game instance's start. Main thread only.

namespace ql {

class PendingChangeRequest {
public:
    static constexpr int32_t kRequestType = 14262;
    static constexpr int32_t kAnswerType = 22377;

    // Sends the change; false (nothing pending) without a connection or while another change waits.
    bool request(const String& first, const String& second, bool flag);
    void onAnswer(int32_t code);
    // The log-in answer's text (the current first text the server holds).
    void onLoginText(const String& text);
    bool hasPending() const { return pending_; }

    String currentFirst;
    String currentSecond;
    String pendingFirst;
    String pendingSecond;
    int32_t refusals = 0;

private:
    void apply();
    void discard();
    bool pending_ = false;
};

PendingChangeRequest* getPendingChangeRequest();
PendingChangeRequest& createPendingChangeRequest();
void destroyPendingChangeRequest();

} // namespace ql
