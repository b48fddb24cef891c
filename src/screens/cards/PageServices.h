#pragma once

#include <cstdint>
#include <functional>

#include "net/Message.h"

// What the home's pages ask of the rest of the game: sending a message to the server, asking for a data
// block by id, and the running home's linked context. By default they go to the global message manager
// and the running home mode; tests put their own in place (and put the defaults back with reset).

namespace ql {

class HomeSettings;

struct PageServices {
    std::function<bool(MessagePtr)> send;
    // MessageManager::requestById (an id already asked for is asked again only with force).
    std::function<bool(int32_t id, bool force)> requestDataBlock;
    // The running home's linked context (its seasons and configuration values); null without a home.
    std::function<const HomeSettings*()> linkedContext;

    static PageServices& instance();
    // Back to the global message manager and the running home.
    static void reset();
};

} // namespace ql
