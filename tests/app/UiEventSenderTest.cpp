// A popup that reports its opening: once the client has started, the report reaches the server as a
// client event (a real peer on 127.0.0.1).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PeerServer.h"
#include "app/GameInstance.h"
#include "net/MessageManager.h"
#include "net/ServerConnection.h"
#include "net/SessionMessages.h"
#include "ui/PopupParts.h"

namespace ql {
namespace {

// Connects to a local peer, builds a popup and reads from the peer which client events arrived.
// The connection must be up and the global manager set before the popup is built, since nothing
// else is called on it to trigger the report.
TEST(UiEventSender, APopupOpenedInTheStartedClientReportsItselfToTheServer) {
    PeerServer peer{PeerScenario::kSession, 10};
    ConnectionSettings settings;
    settings.port = peer.start();
    ServerConnection connection;
    auto opening = std::make_unique<Message10100>();
    opening->protocolVersion = 1;
    ASSERT_TRUE(connection.connect(settings, std::move(opening), std::make_unique<Message10101>(),
                                   LoginDetails{LongId(1, 2), String("token")}));
    // A true result from connect does not yet mean connected, so the state is polled for at most
    // three seconds.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!connection.isConnected() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(connection.isConnected());
    {
        GameInstance game;
        game.start(nullptr);
        MessageManager manager{&connection};
        MessageManager::setGlobal(&manager);
        NotesPopup popup(String("Notes"), String("notes.caption"));
        // The result is dropped: after a timeout the list is still empty and the size check below
        // fails.
        peer.waitFor([](const PeerStats& s) { return !s.clientEvents.empty(); }, 3000);
        // Cleared while the manager still exists; the global pointer would dangle once the block
        // ends.
        MessageManager::setGlobal(nullptr);
    }
    const std::vector<std::string> events = peer.stats().clientEvents;
    ASSERT_EQ(events.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(events[0].rfind("ui ", 0), 0u) << events[0];
    EXPECT_NE(events[0].find("\"popup\""), std::string::npos) << events[0];
    EXPECT_NE(events[0].find("\"notes_popup\""), std::string::npos) << events[0];
}

} // namespace
} // namespace ql
