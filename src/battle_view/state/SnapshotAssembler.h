#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// Joins a battle snapshot that arrived in parts (at most seven, numbered from 1): parts wait until every
// part of their tick is there, then the whole snapshot is handed on as one message whose bytes are the
// parts' bytes in part order. A whole snapshot of tick T drops every waiting part of a tick up to T.

namespace ql {

class Message24109;

class SnapshotAssembler {
public:
    static constexpr int32_t kMaxWaiting = 64; // parts kept at most; the oldest goes first
    static constexpr int64_t kMaxJoinedBytes = 1 << 22;

    // The whole snapshot, or null when the message waits for its siblings or was dropped (a part whose
    // number or count is out of range, or a join larger than kMaxJoinedBytes).
    std::unique_ptr<Message24109> take(std::unique_ptr<Message24109> message);
    int32_t waitingCount() const { return static_cast<int32_t>(waiting_.size()); }
    void clear();

private:
    void dropUpTo(int32_t tick);

    std::vector<std::unique_ptr<Message24109>> waiting_;
};

} // namespace ql
