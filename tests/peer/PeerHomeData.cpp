// The home data the local peer sends after log-in.
#include "PeerServer.h"

#include "data/DataTables.h"
#include "home/HomeContext.h"
#include "home/PlayerState.h"
#include "home/HomeDataFixture.h"
#include "net/HomeDataMessage.h"

namespace ql {

MessagePtr makePeerHomeData() {
    auto message = makeMessage<Message24101>();
    HomeDataBody& body = message->body();
    if (DataTables::getTable(23) != nullptr && DataTables::getTable(16) != nullptr) {
        body.setHomeValue(1);
        body.setExtraValue(-2);
        body.setContext(home_fixture::makeContext(1));
        body.setPlayerState(home_fixture::makePlayerState(1));
    } else {
        auto player = std::make_unique<PlayerState>();
        player->playerId = LongId(1111, 2222);
        player->accountId = LongId(3333, 4444);
        player->name = String("Sample Player");
        player->balance = 1500;
        body.setHomeValue(1);
        body.setContext(std::make_unique<HomeContext>());
        body.setPlayerState(std::move(player));
    }
    return message;
}

} // namespace ql
