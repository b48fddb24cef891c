#pragma once

#include "app/TouchDispatcher.h"

// The base of the per-mode controllers: the object a play mode creates once its content is ready, that
// builds and drives the mode's screen. The mode starts it once, updates it every frame, passes the touches
// on to it, and stops it before deleting it (stop runs only when start ran). Main thread only.

namespace ql {

class Mode;

class ModeController : public ITouchReceiver {
public:
    explicit ModeController(Mode* owner) : owner_(owner) {}
    ~ModeController() override = default;
    ModeController(const ModeController&) = delete;
    ModeController& operator=(const ModeController&) = delete;

    virtual void start() { started_ = true; }
    virtual void stop() { started_ = false; }
    // dt: the mode's scaled and clamped frame time; dt2: the unscaled frame time (seconds).
    virtual void update(float dt, float dt2) = 0;
    // The mode's stopped flag (its logic paused while the screen stays).
    virtual void setStopped(bool stopped) { stopped_ = stopped; }

    bool isStarted() const { return started_; }
    bool isStopped() const { return stopped_; }
    Mode* owner() const { return owner_; }

private:
    Mode* owner_;
    bool started_ = false;
    bool stopped_ = false;
};

} // namespace ql
