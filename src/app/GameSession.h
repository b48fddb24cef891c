#pragma once

// What the game instance asks of the server session (loading state, connection and message manager),
// which the network layer provides. The default session has no connection and does nothing, so the game
// runs without a network. Main thread only.

namespace ql {

class LongId;
class PlayerState;

class GameSession {
public:
    virtual ~GameSession() = default;
    // A connection exists and is active.
    virtual bool isConnectionActive() const { return false; }
    // The loading state's state value (0: nothing to restore after a pause).
    virtual int loadingStateValue() const { return 0; }
    // Whether the account service needs its prompt before loading (first mode 9 instead of 2).
    virtual bool accountPromptNeeded() const { return false; }
    // The loading state's credential slot, whose environment the account service is configured for
    // (2, production, without a loading state).
    virtual int environmentSlot() const { return 2; }
    // The account stored for the server in use (a valid credential slot): true and its id.
    virtual bool storedAccountId(LongId& /*id*/) const { return false; }
    // The player state of the home data that waits for the home mode (null when none waits).
    virtual const PlayerState* heldPlayerState() const { return nullptr; }
    // Once per frame before the mode manager: one received message is handled.
    virtual void update(float /*gameTime*/, float /*dt*/) {}
    // The game resumed at this game time.
    virtual void onResume(float /*gameTime*/) {}
    // A restart begins: queued outgoing items dropped, held-back messages handed over again, kept
    // messages cleared.
    virtual void prepareRestart() {}
    // New connection and message manager.
    virtual void reconnect() {}
    // The loading state back to its start.
    virtual void resetLoadingState() {}
    // Forgets the game accounts the session keeps (every environment's stored credential).
    virtual void resetAccountState() {}
    // The connection and its message manager go (their thread decodes messages against the data tables,
    // so the game closes them before it unloads the tables).
    virtual void closeNetwork() {}
};

} // namespace ql
