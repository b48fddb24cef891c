/*
 * Forwards the work of message 24101 to its HomeDataBody, whose take methods pass ownership on to
 * the caller.
 */
#include "net/HomeDataMessage.h"

#include "home/HomeContext.h"
#include "home/PlayerState.h"

namespace ql {

void Message24101::encode() { body_.encode(stream()); }

bool Message24101::decode() {
    ByteStream& s = stream();
    // A stream that has already failed is refused before the body reads anything.
    if (s.hasFailed() || !body_.decode(s)) {
        body_.clear();
        return false;
    }
    return true;
}

std::unique_ptr<HomeContext> Message24101::takeContext() { return body_.takeContext(); }

std::unique_ptr<PlayerState> Message24101::takePlayerState() { return body_.takePlayerState(); }

void Message24101::clear() {
    body_.clear();
    Message::clear();
}

} // namespace ql
