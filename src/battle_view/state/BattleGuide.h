#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// The step list of a guided battle: the steps teach the controls in order, and the attack and super
// controls stay closed until the step that opens them has started. The battle manager owns the guide in
// guided battles and asks it before it lets a control act. Main thread only.

namespace ql {

class ClientBattleObject;

struct GuideStep {
    float startDelay = 0.0f; // seconds before the step starts
    int32_t state = 0;       // 3: done
    int32_t endKind = 0;     // what ends the step: 1 a move, 2 an attack, 3 a super, 0 its delay alone
    bool autoClosePopup = false;
    bool opensSuper = false;
    bool opensAttack = false;
    bool altHintMark = false;
    // What starts the step once its delay ran out: 0 at once, 1 when the own object is within startRadius
    // of startPoint (logic units).
    int32_t startKind = 0;
    int32_t startPoint[2] = {0, 0};
    int32_t startRadius = 0;
};

class BattleGuide {
public:
    static constexpr int32_t kDone = 3;

    BattleGuide() = default;
    explicit BattleGuide(std::vector<GuideStep> steps) : steps_(std::move(steps)) {}
    // The three lessons of the first battle: move, attack, then the super.
    static std::vector<GuideStep> defaultSteps();

    // Per frame while the own object exists: the current step's delay runs down; a step whose delay ran
    // out and that ends by its delay alone is done, and the next one starts in the same frame.
    void update(const ClientBattleObject* ownObject, float dt);
    // The player did what a step of that end kind waits for (1 moved, 2 attacked, 3 used the super).
    void reportAction(int32_t endKind);

    bool isAttackOpen() const { return isOpenedBy(&GuideStep::opensAttack); }
    bool isSuperOpen() const { return isOpenedBy(&GuideStep::opensSuper); }
    bool isAtAimStep() const;
    bool isDone() const { return current_ >= static_cast<int32_t>(steps_.size()); }
    int32_t currentIndex() const { return current_; }
    int32_t stepCount() const { return static_cast<int32_t>(steps_.size()); }
    bool startReported() const { return startReported_; }
    // Told when a step starts (its index in the list): the screen shows the step's hint mark.
    std::function<void(const GuideStep& step, int32_t index)> stepStarted;
    // The distance of the own object to a point, in logic units (the integer square root).
    static int64_t distanceTo(const ClientBattleObject& object, const int32_t (&point)[2]);

private:
    bool isOpenedBy(bool GuideStep::*flag) const;
    bool currentStarted() const;
    void finishCurrent(float dt);

    std::vector<GuideStep> steps_;
    int32_t current_ = 0;
    bool startReported_ = false;
};

} // namespace ql
