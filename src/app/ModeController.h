#pragma once

#include <cstdint>

#include "app/LogicListener.h"
#include "app/TouchDispatcher.h"

// The base of the per-mode controllers (home screen holder, battle manager, map-editing controller): the
// display-side object a play mode creates in its last loading step, enters at once, updates every frame,
// passes the touches on to, and leaves, disposes and deletes in its destructor (leave runs only when enter
// ran). Every controller is a LogicListener: entering attaches it as the listener of its mode's logic,
// leaving detaches it, so that between the two the logic's events reach it and afterwards the logic's own
// default swallows them. Main thread only.

namespace ql {

class Mode;

class ModeController : public LogicListener, public ITouchReceiver {
public:
    // mode: the mode whose logic receives the listener. withoutLogic: the mode has no logic to attach to
    // (attaching and detaching do nothing).
    explicit ModeController(Mode* mode, bool withoutLogic = false) : owner_(mode), withoutLogic_(withoutLogic) {}
    ~ModeController() override = default;
    ModeController(const ModeController&) = delete;
    ModeController& operator=(const ModeController&) = delete;

    // Attach / detach.
    virtual void enter();
    virtual void leave();
    // screenDt: the mode's scaled and clamped frame time; dt: the unscaled frame time (seconds).
    virtual void update(float screenDt, float dt) = 0;
    virtual void onNotify() {}
    // Right after a timing report (10107) of that many milliseconds was sent.
    virtual void onTimingSent(int32_t /*milliseconds*/) {}
    virtual void spareOperation() {}
    virtual int32_t query() { return 0; }
    // The mode's stopped flag (its logic paused while the screen stays).
    virtual void setStopped(bool stopped) { stopped_ = stopped; }

    // Events every mode shares: a sound row played at full volume; a text (or the localized text of a
    // key) shown as a floating text at floatingTextAnchor.
    void playSoundRow(const GameData* row) override;
    void showMessageText(const String& text) override;

    bool isEntered() const { return entered_; }
    bool isStopped() const { return stopped_; }
    Mode* owner() const { return owner_; }
    bool ownerWithoutLogic() const { return withoutLogic_; }

    // Where showMessageText places its texts (stage units; the usable screen's middle when unset).
    float floatingTextAnchor[2] = {-1.0f, -1.0f};

protected:
    // Hands the listener (this controller, or null to detach) to the mode's logic.
    virtual void attachListener(LogicListener* listener);

private:
    Mode* owner_;
    bool withoutLogic_;
    bool entered_ = false;
    bool stopped_ = false;
};

// The battle's controller while one exists (the battle library's battle manager registers itself as it
// is made and goes as it is deleted): the home mode passes its stopped flag on to it. Main thread only.
ModeController* battleController();
void setBattleController(ModeController* controller);
// The map editor's controller while it exists (it registers itself the same way).
ModeController* mapEditController();
void setMapEditController(ModeController* controller);

} // namespace ql
