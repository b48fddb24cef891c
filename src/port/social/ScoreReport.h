#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Leaderboard scores through the game-player service. The stand-in keeps the scores it accepted (the
// last kMaxKept, oldest dropped) instead of sending them anywhere; the completion runs synchronously.
// Knows nothing of the game.

namespace ql {

class LocalGameCenter;

struct GameCenterScore {
    std::string leaderboard;
    int64_t value = 0;
};

class ScoreReports {
public:
    static constexpr size_t kMaxKept = 64;
    static constexpr size_t kMaxLeaderboardBytes = 256;

    // Reports the value to the leaderboard when the local player is authenticated: the completion runs
    // once with the error text (empty when the report was taken); without one, onScoreReported runs. Nothing happens (false, no completion)
    // while the player is not authenticated. A leaderboard id that is empty, longer than 256 bytes or holds
    // control characters is refused through the completion.
    bool reportScore(const LocalGameCenter& center, const std::string& leaderboard, int64_t value,
                     const std::function<void(const std::string& error)>& completion);
    const std::vector<GameCenterScore>& reported() const { return reported_; }
    void clear() { reported_.clear(); }

private:
    std::vector<GameCenterScore> reported_;
};

// The process's reports.
ScoreReports& platformScoreReports();

// The completion the game passes with a report: a failed report is logged (not retried, nothing kept);
// a successful one writes nothing. Returns whether it logged.
bool onScoreReported(const std::string& error);

} // namespace ql
