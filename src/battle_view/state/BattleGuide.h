#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "battle_view/state/GuideHintPopup.h"
#include "core/String.h"

// The step list of a guided battle: the steps teach the controls in order, and the attack and super
// controls stay closed until the step that opens them has started. The battle manager owns the guide in
// guided battles and asks it before it lets a control act. Main thread only.

namespace ql {

class ClientBattleObject;
class GameData;
class ClientEvent;
class TileMap;

// What the end conditions of a step look at, gathered by the battle manager from the shown objects each
// frame.
struct GuideWorld {
    int32_t liveOtherTeamObjects = 0; // live objects of a team other than the local team and -1
    int32_t itemObjects = 0;          // objects of kind 3
    bool battleFlag = false;
    bool ownObjectFlag = false;
};

struct GuideStep;
class DisplayObject;

// What a step reaches outside itself, filled by the battle manager: where the hint popup goes (the battle
// screen's layout), how it is shown (the popup manager, which then owns it), the step's sound and the
// guide's step action. A missing callable does nothing.
struct GuideStepHost {
    float leftInsetUnits = 0.0f;
    float usableWidth = 0.0f;
    float rightInsetUnits = 0.0f;
    // Shows the popup; false when it was refused (the popup is then gone).
    std::function<bool(std::unique_ptr<GuideHintPopup> popup)> showPopup;
    std::function<void(const String& soundName)> playSound;
    std::function<void(const GuideStep& step, const ClientBattleObject* ownObject)> stepAction;
    // The countdown before the battle (seconds; below 0 once it has run out) and the idle warning the
    // guide shows over it (the shift moves the warning up) and dismisses later.
    std::function<float()> introTimeLeft;
    std::function<void(float shift)> showIdleWarning;
    std::function<void()> dismissIdleWarning;
    // Shows a step's marker in the world overlay at a point in logic units (300 a tile).
    std::function<void(DisplayObject& marker, int32_t x, int32_t y)> showMarker;
    // Starts the scene highlight of the objects of a row: (row, strength, period in ticks, delay in ticks,
    // the count at which it ends, seconds at most).
    std::function<void(const GameData* row, int32_t strength, int32_t periodTicks, int32_t delayTicks, int32_t keepCount,
                       int32_t seconds)>
        startHighlight;
    // Told once when the guide is through: the battle on the device marks its guide finished.
    std::function<void()> guideFinished;
    // A floating text over the battle (the guide's hint of a refused aim).
    std::function<void(const String& text)> showFloatingText;
};

struct GuideStep {
    enum State : int32_t { kWaiting = 0, kRunning = 1, kEnding = 2, kDone = 3 };

    float startDelay = 0.0f; // seconds before the step may start
    float endTimer = 0.0f;   // end kind 0: seconds the step runs
    // With autoClosePopup: seconds until the hint popup closes by itself.
    float popupCloseTimer = 0.0f;
    int32_t state = kWaiting;
    // What ends the step: 0 its timer, 1 the own object within endRadius of endPoint, 2 no live object of
    // another team, 3 the battle's flag, 4 the own object's flag, 5 at most highlightCount objects of kind
    // 3; any other value never. The player's move (1), attack (2) or super (3) also ends a step of that
    // kind (BattleGuide::reportAction).
    int32_t endKind = 0;
    bool autoClosePopup = false;
    bool opensSuper = false;
    bool opensAttack = false;
    bool altHintMark = false;
    // What starts the step once its delay ran out: 0 at once, 1 when the own object is within startRadius
    // of startPoint (logic units).
    int32_t startKind = 0;
    int32_t startPoint[2] = {0, 0};
    int32_t startRadius = 0;
    int32_t endPoint[2] = {0, 0};
    int32_t endRadius = 0;
    // The point an aimed super must pass near while the step is current (acceptsAim); negative: any aim
    // passes. The step itself does not use it.
    int32_t aimPoint[2] = {-1, -1};
    int32_t highlightCount = 0;
    // The object row whose objects the step highlights when it starts (null: none), and the highlight's
    // strength and period (ticks); it ends once at most highlightCount of them are left, or after 10 s.
    const GameData* highlightRow = nullptr;
    int32_t highlightA = 0;
    int32_t highlightB = 0;
    int32_t highlightsStarted = 0;
    static constexpr int32_t kHighlightSeconds = 10;
    // The step's two markers (either may be absent), shown in the world overlay at their points (logic
    // units) when the step starts and hidden when it is done. Shared: the guide's steps are copied in.
    int32_t marker1Point[2] = {0, 0};
    int32_t marker2Point[2] = {0, 0};
    std::shared_ptr<DisplayObject> marker1, marker2;
    int32_t markersShown = 0;
    // The hint popup: made from its content when the step starts (no content: no popup), with the two
    // texts, the two option bytes and its side.
    GuideHintContent popupContent;
    String titleText, bodyText;
    bool popupOption1 = false, popupOption2 = false;
    bool popupOnLeft = false;
    // The sound row played when the step starts (empty: none).
    String soundName;
    // What the guide reports when the step is done (nothing when the first text is empty).
    String reportText, reportDetail;
    // The hint popup while it exists (the popup manager owns it; the token tells when it was let go).
    GuideHintPopup* popup = nullptr;
    std::weak_ptr<const GuideHintPopup*> popupToken;
    int32_t popupsShown = 0;

    // Advances the step by a frame (index: its place in the guide). True when the step started in this
    // call. The world is what the end conditions 2 to 5 look at; without one they do not end the step.
    bool update(const ClientBattleObject* ownObject, int32_t index, float dt, const GuideWorld* world,
                const GuideStepHost* host = nullptr);
    // The step ends now (its condition was met): running to ending; done at once unless a popup that does
    // not close by its timer has yet to close.
    void end();
    // The hint popup is still there and has not closed.
    bool popupOpen() const;
    bool endConditionMet(const ClientBattleObject* ownObject, float dt, const GuideWorld* world);
};

class BattleGuide {
public:
    static constexpr int32_t kDone = 3;
    // The hint panel of the built-in steps.
    static constexpr const char kHintPanelExport[] = "guide_hint";
    // The analytics event of the guide: its start and every step with a report text.
    static constexpr const char kEventName[] = "guided_battle";
    // The countdown cues: the idle warning comes up once the countdown is below -1.2 s, shifted by -220,
    // and is dismissed every frame while it is below -4 s.
    static constexpr float kIdleWarningAt = -1.2f;
    static constexpr float kIdleWarningShift = -220.0f;
    static constexpr float kIdleWarningGoneAt = -4.0f;

    BattleGuide() = default;
    explicit BattleGuide(std::vector<GuideStep> steps) : steps_(std::move(steps)) {}
    ~BattleGuide();
    BattleGuide(const BattleGuide&) = delete;
    BattleGuide& operator=(const BattleGuide&) = delete;
    // The three lessons of the first battle: move, attack, then the super.
    static std::vector<GuideStep> defaultSteps();

    // Per frame while the own object exists: the current step's delay runs down; a step whose delay ran
    // out and that ends by its delay alone is done, and the next one starts in the same frame.
    void update(const ClientBattleObject* ownObject, float dt, const GuideWorld* world = nullptr);
    // The player did what a step of that end kind waits for (1 moved, 2 attacked, 3 used the super).
    void reportAction(int32_t endKind);

    // A control opens with the first step that opens it: once that step is behind, or once it is current
    // and its start delay has run out (even while a placed step still waits for the own object).
    bool isAttackOpen() const { return isOpenedBy(&GuideStep::opensAttack); }
    bool isSuperOpen() const { return isOpenedBy(&GuideStep::opensSuper); }
    bool isAtAimStep() const;
    // The current step shows the other hint mark; the current step ends by an aimed attack (kind 3).
    // Both false once the guide is through.
    bool isAtFlaggedStep() const;
    bool isAtKind3Step() const;
    // A step up to the current one ends by kind 3 (an aimed attack).
    bool hasReachedKind3Step() const;
    bool isDone() const { return current_ >= static_cast<int32_t>(steps_.size()); }
    // An aim from (fromX, fromY) toward (toX, toY) with a reach of rangeUnits (100 logic units) passes the
    // current step: true once every step is done or when the step has no aim point; false when the arena's
    // line from the start to the step's point is blocked; else the aim's tenths 2 to 9 of (reach + 200)
    // along its direction are tried and one within 600 units of the step's point accepts it.
    bool acceptsAim(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY, int32_t rangeUnits) const;
    static constexpr int64_t kAimAcceptRadius = 600;
    // A refused aim: while steps remain, the hint's sound plays and its text floats up. False when nothing
    // was shown.
    bool showHint();
    String hintSoundName = String("guide_hint");
    String hintText = String("Aim at the target!");
    int32_t hintsShown = 0;
    // The attack control let go in a guided battle (aimed: with a valid aim; superSelected: the super is the
    // attack it fires; superReady: the super meter is full). A step with the other hint mark takes taps and
    // refuses aims; a step of end kind 3 waits for the super: it refuses every tap, and an aimed main attack
    // once the super is ready (before, the main attack charges it); an aim step (isAtAimStep) refuses
    // taps; any other step refuses taps silently. A refusal at a step of end kind 3 shows the third text,
    // a refused tap at an aim step the second, a refused aim elsewhere the first, each with the refusal
    // sound. Once the guide is through nothing is refused. True when refused.
    bool refusesRelease(bool aimed, bool superSelected, bool superReady);
    String refusalSoundName = String("guide_hint");
    String refusalTexts[3] = {String("Tap the attack stick to shoot!"), String("Drag the attack stick to aim!"),
                              String("Use your super!")};
    int32_t releasesRefused = 0, tapsRefusedAtAimStep = 0;
    // The arena the aim's line is tested on (null: no line test).
    const TileMap* arenaMap = nullptr;
    int32_t currentIndex() const { return current_; }
    int32_t stepCount() const { return static_cast<int32_t>(steps_.size()); }
    bool startReported() const { return startReported_; }
    bool introCueShown() const { return introCueShown_; }
    const GuideStep& step(int32_t index) const { return steps_[static_cast<size_t>(index)]; }
    // The hint popups the steps have shown so far.
    int32_t popupsShown() const;
    // Told when a step starts (its index in the list): the screen shows the step's hint mark.
    std::function<void(const GuideStep& step, int32_t index)> stepStarted;
    // The distance of the own object to a point, in logic units (the integer square root).
    static int64_t distanceTo(const ClientBattleObject& object, const int32_t (&point)[2]);

    // What the steps reach outside themselves (the battle manager fills it).
    GuideStepHost host;
    // Where the guide's events go; unset, they are sent to the game server (ClientEvent::send).
    std::function<void(std::unique_ptr<ClientEvent> event)> sendEvent;
    int32_t eventsSent() const { return eventsSent_; }

private:
    bool isOpenedBy(bool GuideStep::*flag) const;
    bool currentStarted() const;
    void advance(const ClientBattleObject* ownObject, float dt, const GuideWorld* world);
    void runCountdownCues();
    void report(std::unique_ptr<ClientEvent> event);
    void reportStepDone(const GuideStep& step);

    std::vector<GuideStep> steps_;
    int32_t current_ = 0;
    bool startReported_ = false;
    bool introCueShown_ = false;
    bool finishTold_ = false;
    int32_t eventsSent_ = 0;
};

} // namespace ql
