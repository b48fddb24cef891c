#include "battle_view/state/BattleInputQueue.h"

#include "net/BattleInputSender.h"

namespace ql {

int32_t BattleInputQueue::inputClassOf(int32_t kind) {
    // attack, super, move, guide step, exit, super armed and disarmed, steering, gadget, emote, companion,
    // layout switch, survivor button, charging
    static constexpr int32_t kClasses[14] = {0, 1, 2, -1, -1, 3, 3, 4, 5, 6, 7, 8, -1, 9};
    return kind >= 0 && kind < 14 ? kClasses[kind] : -1;
}

int32_t BattleInputQueue::add(const BattleInput& input) {
    if (!enabled) {
        return 0;
    }
    const int32_t inputClass = inputClassOf(input.kind);
    if (inputClass >= 0) {
        sender_.removePending([inputClass](const BattleInput& p) { return inputClassOf(p.kind) == inputClass; });
    }
    if (sender_.pendingInputs() >= static_cast<size_t>(kMaxPending)) {
        return 0;
    }
    ++sequence_;
    sender_.addInput(input);
    return sequence_;
}

} // namespace ql
