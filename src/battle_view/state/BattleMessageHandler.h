#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/String.h"
#include "net/Message.h"

// What the message dispatcher does with the battle's messages: the battle start (20559) switches to the
// battle mode and gives it the setup (its arena read from the data tables by the map name); the real-time
// channel (24112) opens the datagram link of the current battle (a battle start drops the channel and any
// endpoint that came before it: the battle's own 24112 follows its start); snapshots
// that come over the connection (24109) go to the current battle; the result (23456) is kept by the client
// battle manager. The map editor's messages go the same way: 22202 opens the editor from the home (the
// mode is requested, 12107 sent), 22103 answers a saved map. Main thread only.

namespace ql {

class BattleMode;
class CatalogueMessage;
class CatalogueMessage;
class ModeManager;

class BattleMessageHandler {
public:
    // modes: the game's mode manager (null while there is none).
    explicit BattleMessageHandler(std::function<ModeManager*()> modes);
    ~BattleMessageHandler();

    // True when the message is a battle message; it is then taken (null afterwards) or left to be deleted.
    bool handle(MessagePtr& message);

    int32_t battlesStarted() const { return battlesStarted_; }
    // Map editors the server opened from the home (22202).
    int32_t mapEditorsOpened() const { return mapEditorsOpened_; }
    BattleMode* currentBattle() const;
    // An endpoint (24112 with a token) is held: the current battle's channel, or one that came outside a battle.
    bool holdsEndpoint() const { return endpoint_ != nullptr; }

private:
    bool startBattle(const CatalogueMessage& start);
    void openChannel(BattleMode& mode);

    std::function<ModeManager*()> modes_;
    std::unique_ptr<CatalogueMessage, MessageDeleter> endpoint_; // the last channel endpoint (24112)
    int32_t battlesStarted_ = 0;
    int32_t mapEditorsOpened_ = 0;
};

} // namespace ql
