#pragma once

#include <array>
#include <vector>

// Hands touches to its receivers (the stage and the mode manager) and withdraws the touches in progress
// from a receiver that leaves. Main thread only.

namespace ql {

class ITouchReceiver {
public:
    virtual ~ITouchReceiver() = default;
    virtual void onTouch1(int /*touchId*/) {}
    virtual void onTouch2(int /*touchId*/) {}
    virtual void onTouch3(int /*touchId*/) {}
    virtual void onTouchCancelled(int /*touchId*/) {}
};

class TouchDispatcher {
public:
    static constexpr int kSlotCount = 8;

    TouchDispatcher() { init(); }
    // Every slot free (touch id -1), no receivers.
    void init();
    void addReceiver(ITouchReceiver* receiver);
    // A registered receiver first gets the cancel notification of every slot (with that slot's touch id,
    // -1 for a free slot), then leaves; an absent receiver is ignored.
    void removeReceiver(ITouchReceiver* receiver);
    bool hasReceiver(const ITouchReceiver* receiver) const;

    // Touches from the platform: began takes a free slot (ignored when all are taken), moved reaches the
    // receivers, ended frees the slot. Receivers are called over a copy of the list, so a receiver may
    // remove itself (or another) while it is called.
    void touchBegan(int touchId);
    void touchMoved(int touchId);
    void touchEnded(int touchId);
    int slotTouchId(int slot) const { return slot >= 0 && slot < kSlotCount ? slots_[slot] : -1; }

private:
    template <typename F>
    void notify(F&& call);

    std::vector<ITouchReceiver*> receivers_;
    std::array<int, kSlotCount> slots_{};
};

} // namespace ql
