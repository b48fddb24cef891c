#pragma once

#include <memory>

// The client's battles from the server: the handler of the battle messages installed on the session, and
// one status line per phase of an online battle (started, playing, snapshots and acknowledged inputs).

namespace ql {
class BattleMessageHandler;
class BattleMode;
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
    // A replay the server sends is sought through with the seek panel's buttons: +10 s once it plays past
    // tick 40, then -10 s once the view shows the sought tick; each seek is told when the view shows it.
    void setSeekReplay(bool on) { seekReplay_ = on; }

private:
    std::unique_ptr<ql::BattleMessageHandler> handler_;
    bool announcedStart_ = false;
    bool announcedPlaying_ = false;
    bool announcedResult_ = false;
    int lastReportTick_ = -1;
    bool seekReplay_ = false;
    int seekStep_ = 0; // 1 the forward seek asked, 2 shown, 3 the back seek asked, 4 shown
    void seekThroughReplay(ql::BattleMode& mode, double seconds);
    double lastReport_ = 0.0;
};
