/*
 * Checks a score report, keeps the accepted ones in a bounded list and hands the outcome, as an
 * error text, to the caller's completion or to the logging fallback.
 */
#include "port/social/ScoreReport.h"

#include "core/Log.h"
#include "core/String.h"
#include "port/social/GameCenter.h"

namespace ql {

bool ScoreReports::reportScore(const LocalGameCenter& center, const std::string& leaderboard, int64_t value,
                               const std::function<void(const std::string& error)>& completion) {
    if (!center.isAuthenticated()) {
        return false;
    }
    std::string error;
    // 256 bytes still pass, 257 do not.
    if (leaderboard.empty() || leaderboard.size() > kMaxLeaderboardBytes) {
        error = "invalid leaderboard id";
    }
    for (const char c : leaderboard) {
        // The cast matters where char is signed: bytes of 0x80 and above would be negative there
        // and be refused as control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            error = "invalid leaderboard id";
            break;
        }
    }
    if (error.empty()) {
        // Dropping the oldest first keeps the list at 64 entries at most.
        if (reported_.size() >= kMaxKept) {
            reported_.erase(reported_.begin());
        }
        reported_.push_back({leaderboard, value});
    }
    if (completion) {
        completion(error);
    } else {
        onScoreReported(error); // the shell's own completion
    }
    // True means that an outcome was delivered, so a refused leaderboard id also returns true;
    // only the error text tells them apart.
    return true;
}

ScoreReports& platformScoreReports() {
    static ScoreReports reports;
    return reports;
}

bool onScoreReported(const std::string& error) {
    if (error.empty()) {
        return false;
    }
    reportError(String("score report failed: ") + String(error.c_str()));
    return true;
}

} // namespace ql
