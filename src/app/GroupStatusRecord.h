#pragma once

#include <cstdint>

#include "core/LongId.h"
#include "core/String.h"

// The group state's status record: one state value and, while the state is 2, the id of the second party
// it concerns. Main thread only.

namespace ql {

class GroupStatusRecord {
public:
    // The state a second id belongs to, the two closing states and the base of the offset states.
    static constexpr int32_t kSecondIdState = 2;
    static constexpr int32_t kClosingStateA = 16;
    static constexpr int32_t kClosingStateB = 17;
    static constexpr int32_t kOffsetBase = 105;

    int32_t state() const { return state_; }
    void setState(int32_t state) { state_ = state; }
    bool isClosing() const { return state_ == kClosingStateA || state_ == kClosingStateB; }
    // The state counted from the offset base (negative below it).
    int32_t stateOffset() const { return state_ - kOffsetBase; }
    double stateNumber() const { return static_cast<double>(state_); }
    // The second id while the state is 2, else the shared zero id.
    const LongId& secondId() const;
    void setSecondId(const LongId& id) { secondId_ = id; }
    // The state becomes the GlobalId of the group-role row of that name (0 when there is no such row).
    void setStateFromTable25(const String& rowName);

private:
    int32_t state_ = 0;
    LongId secondId_;
};

} // namespace ql
