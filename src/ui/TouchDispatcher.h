#pragma once

#include <array>
#include <cstdint>
#include <vector>

// The one dispatcher of the platform's touches. It hands every touch to its receivers (the stage, which
// routes it through the display tree, and the mode manager) and withdraws the touches in progress from a
// receiver that leaves. Main thread only.

namespace ql {

// One touch as the receivers see it: positions in pixels of the screen (the stage converts them into its
// own units), the previous position and the position where the touch began.
struct TouchEvent {
    // The touch's small number (1 unless the platform gives another).
    int touchId = 1;
    float x = 0.0f;
    float y = 0.0f;
    float previousX = 0.0f;
    float previousY = 0.0f;
    float startX = 0.0f;
    float startY = 0.0f;
    // Ticks (getTimeTicks: the host clock plus the time the device slept) of this event and of the
    // touch's event before it (the begin's own time for a begin); elapsedMilliseconds turns their
    // difference into milliseconds.
    int64_t time = 0;
    int64_t previousTime = 0;
    // Ticks of the touch's begin, of its first move (0 until it moved) and of its end (0 until it ended).
    int64_t startTime = 0;
    int64_t moveTime = 0;
    int64_t endTime = 0;
    // 1 began, 2 moved, 3 ended.
    int phase = 0;
    // The touch's normalised force as the platform gave it at its start (0: none).
    float pressure = 0.0f;
};

// A pointer event at (x, y): phase 1, the start, previous and current positions all (x, y), and both time
// stamps now (getTimeTicks).
TouchEvent makePointerEvent(float x, float y);

class ITouchReceiver {
public:
    virtual ~ITouchReceiver() = default;
    // Began, moved, ended, cancelled (by id only).
    virtual void onTouch1(int /*touchId*/) {}
    virtual void onTouch2(int /*touchId*/) {}
    virtual void onTouch3(int /*touchId*/) {}
    virtual void onTouchCancelled(int /*touchId*/) {}
    // The same with positions; by default they call the id-only forms.
    virtual void onTouchBeganAt(const TouchEvent& event) { onTouch1(event.touchId); }
    virtual void onTouchMovedAt(const TouchEvent& event) { onTouch2(event.touchId); }
    virtual void onTouchEndedAt(const TouchEvent& event) { onTouch3(event.touchId); }
    // The dispatcher's offers: true when the receiver takes the touch. A begin or move taken by one
    // receiver is not offered to the receivers after it; an end taken by one cancels the touch for every
    // receiver after it. By default the notification above is called and the touch is not taken.
    virtual bool offerTouchBegan(const TouchEvent& event) {
        onTouchBeganAt(event);
        return false;
    }
    virtual bool offerTouchMoved(const TouchEvent& event) {
        onTouchMovedAt(event);
        return false;
    }
    virtual bool offerTouchEnded(const TouchEvent& event) {
        onTouchEndedAt(event);
        return false;
    }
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

    // Touches from the platform: began takes a free slot (ignored when all are taken or the id is
    // already down), fills its event (makePointerEvent, the touch id and pressure) and is offered to the receivers in order until one takes it, moved likewise, ended
    // frees the slot and is offered in order, the receivers after the one that took it getting the cancel
    // notification instead; cancelled frees the slot and sends the cancel notification to all. Receivers
    // are called over a copy of the list, so a receiver may remove itself (or another) while it is
    // called. Negative ids and ids that are not down are ignored.
    void touchBegan(int touchId, float x = 0.0f, float y = 0.0f, float pressure = 0.0f);
    // A move first marks the event moving (phase 2, its move time stamped once); it is offered only when
    // the position changed (or, with pressure counted, the pressure) and gives whether a receiver took it.
    bool touchMoved(int touchId, float x = 0.0f, float y = 0.0f, float pressure = 0.0f);
    // Whether a change of pressure alone makes a move (off by default).
    void setPressureCounts(bool counts) { pressureCounts_ = counts; }
    bool pressureCounts() const { return pressureCounts_; }
    void touchEnded(int touchId, float x, float y);
    void touchEnded(int touchId); // at the last known position
    void touchCancelled(int touchId);
    int slotTouchId(int slot) const { return slot >= 0 && slot < kSlotCount ? slots_[slot].touchId : -1; }

private:
    template <typename F>
    void notify(F&& call);
    // notify until a call answers true; whether one did.
    template <typename F>
    bool offer(F&& call);
    int findSlot(int touchId) const;

    std::vector<ITouchReceiver*> receivers_;
    std::array<TouchEvent, kSlotCount> slots_{}; // a free slot has touch id -1 (init marks them)
    std::vector<ITouchReceiver*> scratch_;
    bool pressureCounts_ = false;
};

} // namespace ql
