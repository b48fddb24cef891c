#pragma once

#include <memory>

// The client's battles from the server: the handler of the battle messages installed on the session, and
// one status line per phase of an online battle (started, playing, snapshots and acknowledged inputs).

namespace ql {
class BattleMessageHandler;
class ClientSession;
class GameInstance;
} // namespace ql

class OnlineBattleStatus {
public:
    OnlineBattleStatus(ql::ClientSession& session, ql::GameInstance& game);
    ~OnlineBattleStatus();
    // Once a frame, with the seconds since start for the lines.
    void update(double seconds);
    int battlesStarted() const;
    // The server's address the battle starts report.
    void setServerAddress(const char* host, int port);

private:
    std::unique_ptr<ql::BattleMessageHandler> handler_;
    bool announcedStart_ = false;
    bool announcedPlaying_ = false;
    bool announcedResult_ = false;
    int lastReportTick_ = -1;
    double lastReport_ = 0.0;
};
