#pragma once

#include <cstdint>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/ModeController.h"
#include "battle_view/state/BattleEffectHolder.h"
#include "battle/ObjectRow.h"
#include "core/Matrix4.h"
#include "core/Vector3.h"
#include "battle_view/state/BattleAim.h"
#include "battle_view/state/BattleCamera.h"
#include "battle_view/state/BattleControls.h"
#include "battle_view/state/WatchDirector.h"
#include "battle_view/view/AimIndicators.h"
#include "battle_view/view/FootprintList.h"
#include "net/Message.h"

// The controller of one battle as the player sees it, online or on the device: the battle mode creates it
// when the battle's data is ready, starts it, updates it once a frame and stops and deletes it when the
// mode ends. It holds the state of the controls and the presentation timers, answers the queries of the
// battle screen, keeps the battle's result message, and — in a device battle — is the simulation's
// snapshot sink while it runs. Exactly one lives at a time (`getClientBattleManager`). No drawing here.
// Main thread only.

namespace ql {

class Haptic;
class ModeScreenRoot;
class GameData;

class BattleGuide;
struct GuideWorld;
class PanelList;
struct GuideStep;
class BattleMode;
class BattleViewLayers;
class Sprite;
struct BattleViewFrame;
struct BattleViewTether;
class ObjectSet;
class BattleScreen;
class BattleVisualRegistry;
class CharacterModelSet;
class ControlModel;
class ClientBattleState;
class BattleEffect;
class MovieClip;
class Table07Data;
class Table47Data;
class Table20Data;
class TileMap;
class ClientBattleObject;
class ClientCharacterObject;

// The scrolled view a spectator drags over the arena (world-layer units: logic units x 0.16 across and x 0.12
// down): where it starts, its visible rectangle and the size of what it scrolls over.
struct FreeCameraView {
    float viewX = 0.0f, viewY = 0.0f, viewWidth = 0.0f, viewHeight = 0.0f;
    float contentWidth = 0.0f, contentHeight = 0.0f;
    bool enabled = false;
    bool active = false;
    bool wide = false;
    // The scroll position, kept inside the content.
    void scrollBy(float dx, float dy);
    // The spectator's drag: the scroll position moves by (dx, dy) and stays over what it scrolls over
    // ([0, content] on both axes: the point the view centres on never leaves it); a running scroll stops.
    void dragBy(float dx, float dy);
    // Scrolls to (x, y), kept as a drag keeps it, over `seconds` (at once for 0 or less).
    void scrollTo(float x, float y, float seconds);
    // Advances a running scroll by dt seconds.
    void advance(float dt);
    bool scrolling() const { return scrollLeft_ > 0.0f; }

private:
    float fromX_ = 0.0f, fromY_ = 0.0f, toX_ = 0.0f, toY_ = 0.0f;
    float scrollLeft_ = 0.0f, scrollLength_ = 0.0f;
};

// The frame times of the last `capacity` frames (a ring), and their mean: what the battle view ran at just
// now. Nothing is taken in before start().
class FrameTimeWindow {
public:
    explicit FrameTimeWindow(size_t capacity) : samples_(std::max<size_t>(capacity, 1), 0.0f) {}
    void start() { running_ = true; }
    bool running() const { return running_; }
    void add(float seconds) {
        if (!running_ || !std::isfinite(seconds)) return;
        samples_[next_] = seconds;
        next_ = (next_ + 1) % samples_.size();
        count_ = std::min(count_ + 1, samples_.size());
    }
    size_t count() const { return count_; }
    // The mean of the frames taken in (0 before the first).
    float meanSeconds() const {
        float sum = 0.0f;
        for (size_t i = 0; i < count_; ++i) sum += samples_[i];
        return count_ > 0 ? sum / static_cast<float>(count_) : 0.0f;
    }

private:
    std::vector<float> samples_;
    size_t next_ = 0;
    size_t count_ = 0;
    bool running_ = false;
};

// A record waiting with the manager for the battle view (none of the landed senders queue one yet).
struct PendingBattleItem {
    int32_t kind = 0;
    int32_t value = 0;
};

class ClientBattleManager final : public ModeController {
public:
    // The guided battle's move step highlights the objects of this table-18 row: its strength (added
    // colour) and pulse period (ticks).
    static constexpr const char* kGuideHighlightRow = "Mine";
    static constexpr int32_t kGuideHighlightStrength = 110;
    static constexpr int32_t kGuideHighlightPeriodTicks = 16;
    static constexpr float kIntroLength = 3.0f;
    static constexpr float kIdleLimitSeconds = 60.0f;
    // The global setting (table 3, whole seconds) that overrides kIdleLimitSeconds.
    static constexpr const char* kIdleLimitSetting = "BATTLE_IDLE_LIMIT_SECONDS";
    // In a guided battle the move control opens this long after the start countdown ran out (negative: past it).
    static constexpr float kGuidedMoveAfterCountdown = -4.5f;
    // The soft (alternate) and the usual scale of effectPulse.
    static constexpr float kEffectPulseScale = 0.1f, kEffectPulseSoftScale = 0.035f;
    static constexpr float kMaxFrameSeconds = 0.25f; // the longest frame time the frame steps take
    static constexpr int32_t kResultMessageType = 23456;

    explicit ClientBattleManager(BattleMode& mode);
    ~ClientBattleManager() override;

    // Attaches to the battle state and, in a device battle, becomes the simulation's snapshot sink.
    void enter() override;
    // Stops taking device snapshots, closes the real-time link and detaches.
    void leave() override;
    void update(float dt, float dt2) override;
    // An effect of the battle object `objectId` from the row, started once at the arena point under the
    // clip's place on the screen; null without a view or visuals. A looping one runs until it is stopped.
    BattleEffect* createEffectAtClip(int32_t objectId, const Table07Data* row, const MovieClip& clip,
                                     bool looping = false);
    // A moved touch: in a watched battle only the spectator view follows it (unless toggled off); else the
    // controls take it (BattleControls::touchMoved: the movement stick's finger, centre and map point, the
    // attack finger). Never consumed (false): the map-editing controller and the display still get it.
    bool onTouchMove(const TouchEvent& event);
    // A watched battle's camera: from following the battle to the free camera (scrolled to where the view
    // looks over 0.1 s) and back (the view stays where the free camera left it and eases to the base zoom).
    // Nothing outside a watched battle or without the free camera.
    void toggleFreeCamera();
    // The touch dragging the free camera (-1 none) and its last point (screen pixels).
    int32_t freeCameraTouchId = -1;
    float freeCameraTouchPoint[2] = {0.0f, 0.0f};
    // Seconds without a seek press after which a touch no longer switches a watched battle to the free camera
    // (the replay seek panels have faded by then).
    static constexpr float kSeekPanelIdleDelay = 5.0f;
    int32_t freeCameraToggles = 0;
    // The sticks' pressed frames shown and the super armed and disarmed through the controls (for the
    // reports).
    int32_t moveStickPresses = 0, attackStickPresses = 0, superArms = 0, superDisarms = 0;
    // The virtual controls' touches (never consumed): a touch on the movement half drives the movement
    // stick, one on the other half the attack or the super stick; releasing the attack side fires. Ignored
    // once the outcome is known and in a watched battle.
    void touchBegan(const TouchEvent& event);
    void touchEnded(const TouchEvent& event);
    void onTouchCancelled(int touchId) override;
    // What the controls need of this frame: the own character, whether it steers the followed object,
    // the map, the run-out of a let-go move and the auto-aim target (the nearest living enemy character).
    ControlsFrame controlsFrame() const;

    BattleMode& mode() const { return mode_; }
    ClientBattleState* state() const;

    // The result message (23456); a later one replaces (and deletes) the kept one.
    void keepResultMessage(MessagePtr message);
    const Message* keptMessage() const { return keptMessage_.get(); }
    // Leaves the battle for the home (once): see BattleMode::leaveBattle.
    void leaveDeviceBattle();
    // The result popups' leave (once): the message BattleMode::leaveRequestFor picks for the battle and its
    // mode's kind (or, with modeKindCounts clear, as for a kind of 0), the exit carrying the flag (1 sets its
    // option; 0 and -1, none, leave it clear).
    void leaveBattle(int32_t flag, bool modeKindCounts = true);
    // Leaves a watched battle (once per view): 14107 goes out and nothing else. With toHome set the watch
    // that led here is over and the player goes back to the home; clear, the list watch takes up after the
    // battle (watchedLeaveToHome keeps which).
    void leaveWatchedBattle(bool toHome);
    bool watchedLeaveToHome = false;
    // The battle on the device was built anew (a replay sought back): the arena's cells are shown from the
    // new battle's map, the broken walls of the old one standing again.
    void arenaReplaced();
    int32_t arenaCellsRestored = 0; // cells the last arenaReplaced showed anew

    // Queries of the battle screen (false while the controls are closed unless said).
    bool canUseMoveControl() const;
    bool canUseAttackControl() const;
    bool canUseSuperControl() const;
    // The gadget button: the own character free, not following another, not a guided battle, and the
    // player's loadout has a gadget.
    bool canUseGadgetControl() const;
    // The extra (training) control: not following another, not a guided battle; on the device only in a
    // training battle (battle type 8).
    bool canUseExtraControl() const;
    // The end of game mode `id` is on screen: the result banner is up, or the mode's running state ended
    // (modes 5, 22 and 23). Not gated by the controls.
    bool isModeEndStateShown(int32_t id) const;
    bool anyModeEndStateShown() const;
    // The auto-aim display: its marks gone, no ring, no target.
    void clearAutoAim();
    void resetAimIds();
    // The running effects and their sounds (through the visual registry).
    void clearEffects();
    void stopEffectSounds();
    // Guided battles: the attack and super controls open as the guide's steps reach them (true without a
    // guide).
    bool guideAllowsAttack() const;
    bool guideAllowsSuper() const;
    // Whether the own character's game-mode charge bar shows in a guided battle: once the guide has opened
    // the attack (what the bar charges is out of reach before), and always once the guide is gone.
    bool guideShowsModeChargeBar() const;
    // An input the player made (a move, an attack, the super): the guide's step may be done.
    void onPlayerInput(int32_t inputKind);
    // The guide's step action, while a step's hint popup is up: a step whose popup closes by its timer
    // sends the guide-step input (kind 3) and the auto-aim display is cleared; other steps do nothing.
    void performGuideStepAction(const GuideStep& step);
    // The guide's hint popups when no popup manager exists (the battle played without the home): owned and
    // run here until they have closed.
    std::unique_ptr<PanelList> guidePopups;
    // The camera's zoom targets and easing (once a frame from update): the far zoom when zoomed out, the
    // intro's zoom-out while the countdown runs, a step back once the battle is over.
    void updateZoom(float dt, bool hasOwnObject);
    void smoothView(float dt);
    // The start of the frame: the free camera, the histories and the world layer's easing.
    void easeViewFrame(float dt);
    // The camera's part of the frame: the spectator target and director, the focus and then the zoom.
    void updateCameraFrame(float dt);
    // The camera's focus of this frame (world-layer units, eased into cameraFocus): the steered object, the
    // followed one's steered shot, the followed object (localObject, else a spectated character) or, for a
    // free spectator camera, the average of the frame histories; the mode's rule (cameraRule 1..13, see
    // modeEndIndex) may look at its own point (`modeFocus`); then the view is kept over the arena, the intro
    // flies in from the arena's centre and the focus eases in. False when nothing was found: the camera
    // holds still.
    bool updateCamera(const ClientBattleObject* localObject, const ClientBattleObject* spectated, const TileMap* tileMap,
                      bool freeFocus, int32_t cameraRule, float dt, float introSeconds);
    // What the camera keeps clear of, read before it is computed: the platform's safe-area insets and the
    // battle screen's top bar (its height is the band the view leaves out at the top).
    void readCameraMargins();
    // What a player without a character of their own looks at (none for watched battles): their own
    // class-9 object first (the camera snaps to it, `ownPlayersObject` set), then in the team modes 8, 9,
    // 10, 18, 20, 29 and 30 a team-mate's character, the spectated player's (or the first living
    // team-mate's) before any other; a hit on another team-mate makes that player the spectated one. In
    // game mode 6 the main character of the player the local entry's spectate link names (a fallen one's
    // link followed on to a living player).
    const ClientBattleObject* findSpectatorTarget(bool& ownPlayersObject);
    // The world colour's first flag: the arena shows in full colour with the own character, for watched
    // battles, and for a fallen player once the set has stopped running or the battle is over.
    bool worldColourLit(const ClientBattleState& s) const;
    // Frames a fallen player's camera followed a team-mate, and frames it was on their class-9 object.
    int32_t teamMateTargetFrames = 0;
    int32_t ownObjectTargetFrames = 0;
    // At the start: a decoration effect at the centre of every team spawn tile (markers '1' and '2', '6'
    // and '7' in game modes 5 and 23), in the enemy colour on the other team's side, in the game modes
    // that show them (not 9, 10, 18 and 28). Returns the effects placed.
    int32_t placeDecorations(int32_t gameMode, const TileMap* tileMap);
    // The arena's background: opaque, red, green and blue from the location row's tint columns (each held to
    // 0..255), in the top-byte-alpha order the render device takes; opaque black without a row.
    static uint32_t arenaClearColour(const Table47Data* locationRow);
    // The characters of the players of an online battle, as its start named them (in player order; a
    // player the start named none for adds nothing). The arena's environment rules read them.
    static std::vector<String> onlinePlayerCharacters(const ClientBattleState& state);
    // The crash reports' "battle" tag as the battle starts: "guided" for a guided battle, "ordinary" for
    // another battle the device's setup marked as a test battle, else none.
    static const char* battleReportTag(int32_t battleType, bool testBattle);
    // The arena's location row (its tiles and background), taken as the battle starts: the process-wide
    // row chosen for debugging when one is set, else the battle state's location row.
    static inline const Table47Data* debugLocationRow = nullptr;
    const Table47Data* locationRow = nullptr;
    static bool modeShowsSpawnDecorations(int32_t gameMode);
    static constexpr const char* kSpawnDecorationEffect = "spawn_decoration";
    int32_t decorationsPlaced = 0;
    int32_t enemyDecorations = 0;
    // The tiles around the camera's focus that the snapshot's view window reaches, two more on each side,
    // clamped to the map (columns and rows, inclusive). False without a map.
    struct TileWindow {
        int32_t firstColumn = 0, lastColumn = -1, firstRow = 0, lastRow = -1;
    };
    bool visibleTileWindow(TileWindow& out) const;
    // The arena point (logic units, clamped onto the map) under a screen point, through the world layer's
    // camera, turned round on the mirrored side; false without a view or a map.
    bool screenPointToLogic(float x, float y, int32_t& mapX, int32_t& mapY) const;
    // The other way: the screen point where the world layer shows the arena point (x, y) (logic units);
    // false without a view or a map.
    bool logicToScreenPoint(int32_t x, int32_t y, float& screenX, float& screenY) const;
    // The closing zone's border in game modes 6, 9, 20 and 24: every 0.8 s clouds rise from a spread of the
    // band's tiles in the window (now and then a wisp with them), every 0.9 s from every other tile of its
    // inner edge. The band is the zone margin of the shown tick.
    void updateBorderEffects(float dt);
    // The tiles of one pass over the window: with `innerEdge` every band tile of the inner ring whose
    // column + row + counter is even, else the band tiles off that ring on even rows whose column + row +
    // counter divides by 6. The band is `bandColumns` wide at the left and right, `bandRows` at the ends.
    static void borderTiles(int32_t width, int32_t height, int32_t bandColumns, int32_t bandRows,
                            const TileWindow& window, int32_t counter, bool innerEdge,
                            std::vector<std::array<int32_t, 2>>& out);
    static constexpr float kBorderPeriodA = 0.8f;
    static constexpr float kBorderPeriodB = 0.9f;
    static constexpr const char* kBorderCloudEffect = "zone_cloud";
    static constexpr const char* kBorderWispEffect = "zone_wisp";
    float borderTimerA = 0.0f;
    float borderTimerB = 0.0f;
    int32_t borderCounterA = 0;
    int32_t borderCounterB = 0;
    // Effects placed in the band and on its inner edge (the battle run reports them).
    int32_t borderBandEffects = 0;
    int32_t borderEdgeEffects = 0;
    int32_t borderWispEffects = 0;
    // The armed traps of the shown snapshot: every 0.3 s a puff rises from each trap tile inside the tile
    // window, one per tile and side in a pass, from the trap owner's character row (its effect reference
    // 10) when it names one, else the default puff; the other team's traps puff in the enemy colour.
    void updateTrapPuffs(float dt);
    static constexpr float kTrapPuffPeriod = 0.3f;
    static constexpr const char* kTrapPuffEffect = "trap_puff";
    static constexpr int32_t kTrapPuffEffectRef = 10;
    float trapPuffTimer = 0.0f;
    int32_t trapPuffPasses = 0;
    int32_t trapPuffs = 0;
    int32_t enemyTrapPuffs = 0;
    // Game mode 5: a line along the way a teammate steered onto the mode's item heads. The first linked
    // character of the local team (not the local player's) with a marked point is taken; the point is
    // smoothed (0.3 new, 0.7 old; the first one as is) and the line runs from 150 to 500 logic units from
    // the character toward it, at half alpha and in the highlight colour while it carries the item.
    // Without such a character the line is hidden and the smoothed point forgotten.
    struct CarrierLine {
        bool shown = false;
        bool highlighted = false;
        int32_t objectId = 0;
        float fromX = 0.0f, fromY = 0.0f, toX = 0.0f, toY = 0.0f;
        bool hasPoint = false;
        float pointX = 0.0f, pointY = 0.0f;
    };
    void updateCarrierLine();
    CarrierLine carrierLine;
    int32_t carrierLineFrames = 0;
    // An item that left the shown set within 450 units of the own character was collected by it: its point
    // becomes the collect point. While no collect effect runs, a held point starts one there, which flies in
    // 0.6 s to the own character's tile (whole tiles) and is removed on arrival.
    void updateCollectEffect(float dt);
    static constexpr float kCollectSeconds = 0.6f;
    static constexpr int32_t kCollectReach = 450;
    static constexpr const char* kCollectEffect = "collect_spark";
    int32_t collectPoint[2] = {-1, -1};
    float collectTimer = 0.0f;
    int32_t collectEffectId = -1;
    float collectStart[2] = {0.0f, 0.0f};
    int32_t collectEffects = 0;
    // Frames a player went on without a character of their own, and frames the arena showed dimmed.
    int32_t fallenFrames = 0;
    int32_t dimmedWorldFrames = 0;
    // A point the mode's rule keeps looking at once found (world-layer units; -0.1 or less: none).
    float modeFocus[2] = {-1.0f, -1.0f};
    bool historyFilled = false; // the frame histories hold the director's focus
    // An extra lift of the view in steps of 72 world-layer units; the stage's content scale, its safe-area
    // insets (left, right, top, bottom, pixels) and the height of the screen's top HUD band.
    float cameraOffset = 0.0f;
    float stageContentScale = 1.0f;
    float safeInsets[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float topHudHeight = 0.0f;
    // The safe area's size in the stage's units (the layout less the insets), read at start: the free
    // camera's view has this size.
    float safeHeight = 576.0f;
    float safeWidth = 1024.0f;
    // The world position the view follows: the followed object, the watched player's character in a
    // watched battle, else the own character; false when none is shown.
    bool followedPosition(int32_t& x, int32_t& y) const;
    // Not gated by the controls: the result is unset and the battle runs.
    bool aimIndicatorsAllowed() const;
    // The gadget's range ring of this frame into the view's frame: shown while `armed` (the gadget button
    // held), the local player has a gadget and at least one use of it left; where the gadget entry's
    // targeting kind puts it (gadgetRingPlace; a gadget without an entry: around the own character, 900
    // units), at alpha 0.9 untinted while the gadget is not busy, else at 0.5 tinted red. Returns the alpha
    // applied, or `alpha` when nothing is shown.
    float updateGadgetRange(bool armed, float alpha, BattleViewFrame& frame) const;
    static constexpr int32_t kGadgetRangeUnits = 900;
    // The ring's centre and radius (logic units; range units are 100 of them) for the gadget entry's
    // targeting kind: 1 the own character with the entry's radius, 2 the own character with 4 range units,
    // 3 the first character of the same owner that is no player character (a companion) with the entry's
    // radius, 4 and 5 the own character with 3 x the entry's value range units (+ 1.5 for 5); any other
    // kind, or kind 3 without a companion: the origin, radius 0.
    static void gadgetRingPlace(int32_t targeting, int32_t entryRadius, int32_t entryValue, const ClientCharacterObject& own,
                                const ObjectSet* set, int32_t& x, int32_t& y, int32_t& radius);
    // Not gated: the player has been idle long enough to be warned (online battles only).
    bool idleWarningDue() const;
    float introTimeLeft() const;
    bool isInIntroWindow() const;
    void setPulse(float value, float rate);
    // The idle limit in seconds: the global setting when the data has it, else kIdleLimitSeconds.
    static float idleLimitSeconds();
    // The pulse as the effects take it: pulseValue x 0.1, or x 0.035 while softPulseScale is set; `value`,
    // when given, receives pulseValue itself.
    float effectPulse(float* value = nullptr) const {
        if (value != nullptr) {
            *value = pulseValue;
        }
        return pulseValue * (softPulseScale ? kEffectPulseSoftScale : kEffectPulseScale);
    }
    // Set by start for a watched battle (spectating or a replay): the watcher only sees the hits, so the
    // arena reddens at the soft scale. The arena's tiles take effectPulse (see update).
    bool softPulseScale = false;

    // The battle view's parts: the screen's state, the visuals of the shown set, the guide of a guided
    // battle (battle type 5).
    std::unique_ptr<BattleScreen> battleScreen;
    // The battle's screen root on the game's stage (made on entering with a game): the arena's layers in
    // its back layer, the battle screen in its front one.
    std::unique_ptr<ModeScreenRoot> screenRoot;
    // The touch state of the virtual controls; its inputs go to the mode's input queue.
    BattleControls controls;
    std::unique_ptr<BattleVisualRegistry> visualRegistry;
    // The holder of the battle's visual effects (made at construction, over the arena view once enter has
    // made it; its timed effects run on the frame time) and the controller's extra operation, which
    // empties the holder's owned objects.
    std::unique_ptr<BattleEffectHolder> effectHolder;
    void extra();
    // The arena cell (column + row x width) whose highlight the presentation keeps on; -1 none. The
    // highlight is taken off the arena view when the manager goes.
    int32_t tileHighlightCell = -1;
    std::unique_ptr<BattleGuide> battleGuide;
    // What the guide's end conditions read this frame: the live objects of the other teams and the items of
    // the shown set, the device battle's super-used flag (Battle::commandFlag; online there is none) and the
    // own character's super-aiming flag.
    GuideWorld guideWorld() const;
    // The 3-D models of the shown characters, posed every frame.
    std::unique_ptr<CharacterModelSet> characterModels;
    // The 3-D model of the on-screen controls, posed at the end of every frame (null: the file is missing).
    std::unique_ptr<ControlModel> controlModel;
    // The auto-aim display: the marks, the ring's alpha (-1 none) and the target (0 none).
    // The marks are a row of kAutoAimMarkCount dots from the controlled object to the auto-aim ring, the last
    // on the ring's point, shown while the ring is. They pop up one after the other: the mark clock runs at
    // 5 a second and mark i's phase is the clock - 0.2 i within [0, 0.7]; the last mark has its own clock at
    // 1.5 a second. A mark's scale is its size factor (2.8 the last, 3.8 the others) x sin(phase x pi) x
    // 0.7; within 105.6 world-layer units of the object it fades (distance / 105.6) and below 0.1 it is
    // hidden. A stopped mark whose phase is above 0 starts playing again.
    static constexpr int32_t kAutoAimMarkCount = 5;
    static constexpr float kMarkFadeDistance = 105.6f;
    struct AutoAimMark {
        float x = 0.0f, y = 0.0f; // logic units
        float phase = 0.0f;
        float scale = 0.0f;
        float alpha = 0.0f;
        bool visible = false;
        bool playing = false;
        int32_t starts = 0; // times it started playing
    };
    std::vector<AutoAimMark> autoAimMarks;
    int32_t autoAimMarkFrames = 0; // frames that showed at least one mark (for the reports)
    float autoAimMarkClock = 0.0f;
    float autoAimLastMarkClock = 0.0f;
    // One frame of the marks at the controlled object's point (x, y; logic units) toward the ring's point
    // (tx, ty); without a ring (`shown` clear) the display is cleared.
    void updateAutoAimMarks(bool shown, int32_t x, int32_t y, int32_t tx, int32_t ty, float dt);
    float autoAimRingAlpha = -1.0f;
    int32_t autoAimTargetId = 0;
    // Supers fired, and the attack sounds they scheduled (playAttackSound).
    int32_t supersFired = 0;
    int32_t attackSoundsScheduled = 0;
    // The battle HUD's sounds and music that found their rows and went to the sound manager, and its voices
    // that were scheduled.
    int32_t hudSoundsTaken = 0;
    int32_t hudMusicTaken = 0;
    int32_t hudVoicesScheduled = 0;
    int32_t hudSecondVoicesScheduled = 0; // the second voices the set's voice flag asked for
    // The auto-aim target of the player's attack, chosen once a frame (updateAutoAimTarget) and held for
    // kAutoAimLockSeconds after a shot at it; a super shot lets it go. While the player steers an object other
    // than its character (the followed object) the target is that object's, for its first slot, on the
    // player's side; steeredAutoAims counts those frames.
    static constexpr float kAutoAimLockSeconds = 0.5f;
    // The throw speed of an aimed arc (logic units per 20 steps) while the rows carry none.
    static constexpr int32_t kAimArcThrowSpeed = 1000;
    AutoAim autoAim;
    void updateAutoAimTarget(float dt);
    int32_t steeredAutoAims = 0;
    // The aim of the controlled character's attack, once a frame after the controls: the landing point and the
    // indicators (marker or area circle, strips, sector) shown while the attack stick is out of its dead zone.
    AimIndicators aimIndicators;
    bool aimWasSuper = false;
    void updateAiming(float dt);
    // The point the controlled object's attack is aimed at: without an object, or while the aim follows the
    // movement control (aimTouchId set), the arena point under the movement finger; else the attack
    // stick's point from the object (ql::aimTargetPoint, the reach in range units plus reachExtra).
    IntPoint aimTargetPoint(const ClientBattleObject* object, const AimRules& rules, int32_t reachBonusUnits,
                            int32_t reachExtra) const;
    int32_t moveTouchAims = 0; // frames whose aim followed the movement control
    // The reach (range units) a guide tests the local super's aim with: the attack's range, the game
    // configuration's extra range of game mode 12 (kSiegeExtraRange; our battles give none) in that mode,
    // the local player's modifier 35 when positive and 6 for an object of level 2 or more.
    static constexpr int32_t kSiegeExtraRange = 0;
    static constexpr int32_t kRangeModifier = 35;
    static int32_t guideAimReach(int32_t rangeUnits, int32_t gameMode, const BattlePlayerEntry* local, int32_t level,
                                 int32_t siegeExtraRange = kSiegeExtraRange);
    // The opening (degrees) of an aimed sector: the object's super narrows by the second value of the owner's
    // modifier 35 when positive; other attacks take the value of the owner's spread gadget (table-23 kind 1,
    // `kSpreadGadgetMode`) in its place.
    static constexpr int32_t kSpreadGadgetMode = 1;
    static int32_t sectorSpread(int32_t spread, bool superAttack, const BattlePlayerEntry* owner);
    // The charge of a charged main attack (pattern 13) while it is aimed: a new aim starts the charge time
    // at 0 and, while the battle's counter has not begun, asks the battle to charge (input 5) each frame; an
    // attack that may not be used now keeps it at 0; it grows by 20 ticks a second up to the limit. Leaving
    // the aim lets the charge go (input 6, unless the super is armed) and resets it. Returns the input kind
    // sent (0: none).
    int32_t updateChargedAim(ClientCharacterObject& own, const AimRules& rules, bool outside, bool starting,
                             bool allowed, float dt);
    // The charge's whole range units and the logic units beyond them (charge time x 1300 / the limit).
    static int32_t chargeReachBonus(const ClientCharacterObject& own);
    // The logic units an aim reaches past its attack's range, shared by the landing point and the path: the
    // owner's range bonus in range units (100 each, held to 0..1000) and the charge's units below a whole
    // range unit.
    static int32_t aimReachBonus(int32_t chargeBonus, int32_t rangeBonus);
    int32_t chargeInputsSent = 0;
    int32_t alongMovementAims = 0; // frames whose auto-aim took the movement's direction
    int32_t modifiedShotAims = 0;  // frames whose auto-aim took the shot the player's gadget row names
    int32_t attackAnimationsSet = 0; // shots that set (or cleared) their character visual's attack animation
    int32_t attackAnimationsTimed = 0; // those of them that started a timed animation
    // The ticks of a fired row's attack animation: its AnimLength / AnimRate (v / u). A main attack's length
    // is replaced by the positive AnimLength of its character's kind-2 entry (table 23, `entryLength`); both are
    // lowered by the player's modifier-115 percentage; a positive second value of the player's modifier 134
    // (super) or 140 (main) replaces the rate, its first value the length (`variantRate`, `variantLength`);
    // times charge / 1000 for an AnimByCharge row whose slot holds two uses or more; 0 for none.
    static constexpr int32_t kAttackAnimationModifier = 115;
    static constexpr int32_t kSuperAnimationModifier = 134;
    static constexpr int32_t kMainAnimationModifier = 140;
    static constexpr int32_t kAttackLengthEntryKind = 2;
    static int32_t attackAnimationTicks(const Table20Data* ability, int32_t slowdownPercent, int32_t charge,
                                        int32_t entryLength = 0, int32_t variantRate = 0, int32_t variantLength = 0);
    // The positive AnimLength of the character's kind-2 entry of table 23 (0: none).
    static int32_t attackLengthEntryAmount(const GameData* character);
    int32_t facingTurnBacks = 0;   // refused shots after which the object turned back to its heading
    int32_t facingShots = 0;       // auto-target shots of rows aimed along the movement, sent where the object faces
    int32_t goalModeAims = 0;      // frames whose linked auto-aim took the goal point of modes 5 and 16
    // The settings row giving the goal distance of modes 5 and 16 (logic units) and its value without it.
    static constexpr const char kGoalAimDistanceSetting[] = "GoalAimDistance";
    static constexpr int32_t kGoalAimDistanceDefault = 2400;
    // The player modifier that gives ground-marking attacks a fixed area circle, the settings row of its
    // radius (x 100 range units) and the radius without it.
    static constexpr int32_t kFixedAreaModifier = 102;
    static constexpr const char kFixedAimAreaSetting[] = "FixedAimAreaRadius";
    static constexpr int32_t kFixedAimAreaDefault = 250;
    // The game setting under which a linked object's attack that stores uses and fires a burst (its
    // current attack row: uses above 0, at least two shots a use) waits for its own use like an unlinked
    // one's (off without the settings row).
    static constexpr const char kLinkedBurstWaitsSetting[] = "LinkedBurstWaitsForUse";
    // The object's current attack row (its main slot's, as a switch or a replacement left it) asks a
    // linked object to wait for its own use while the game setting is on.
    static bool linkedAttackWaitsForUse(const ClientCharacterObject& object, bool settingOn);
    int32_t linkedBurstsRefused = 0; // linked objects' shots refused until their own use was back
    float chargeTimeShown = 0.0f; // the highest charge time of the aims so far (for the status lines)
    // The strips, sector and tints of one frame of a shown aim (from updateAiming): path 0 from the object to
    // the landing point and, for a curved or twin shot, its flanks; the strip width by the attack's pattern
    // and projectile; red while the attack is not charged, half see-through while it is held back, the local
    // super's aim in gold. A linked object is steered toward the landing point (input kind 7) every 0.05 s.
    void updateAimIndicators(const ClientBattleObject& object, const AimRules& attack, bool allowed, bool charged,
                             bool otherPlayer);
    // One aim path (logic units with a height): side 0 the centre, 1 and 2 the flanks; a sector attack gives
    // two points at the origin and sets the sector of aimIndicators.
    std::vector<AimPathPoint> buildAimPath(const ClientBattleObject& object, const AimRules& attack, int32_t side,
                                           AimPathPoint start, AimPathPoint end);
    // Paces the steering input of a linked object (seconds since the last one).
    float steerTimer = 0.0f;
    // Firing the own character's attacks: the controls' releases and holds come here. Slot 0 is the main
    // attack, slot 1 the super (the ability slot the character's row makes it, superSlotIndex). While `inputBlocked`
    // nothing aims or fires. Continuous attacks repeat at most every kFireRepeatSeconds (fireRepeatTimer).
    // A shot the battle would refuse now is queued (queuedAttack with its target, auto flag and value) for
    // kQueuedAttackSeconds and retried every frame; a refused attack of kind 12 instead arms a switch of the
    // main slot to the linked attack it is not (switchAttack, for kSwitchSeconds).
    static constexpr float kFireRepeatSeconds = 0.05f;
    static constexpr float kQueuedAttackSeconds = 0.3f;
    static constexpr float kQueuedDuringSwitchSeconds = 0.5f;
    static constexpr float kSwitchSeconds = 0.5f;
    static constexpr float kContinuousHoldSeconds = 0.3f;
    // The floating text of a tap on an attack that cannot be auto-aimed (red, fully opaque).
    static constexpr uint32_t kNoAutoAimColour = 0xFFFF2222u;
    bool inputBlocked = false;
    float fireRepeatTimer = 0.0f;
    const AbilityRowInfo* queuedAttack = nullptr;
    int32_t queuedSlot = 0; // 0 the main attack, 1 the super (a lone ability may be both rows)
    int32_t queuedTarget[2] = {0, 0};
    bool queuedAuto = false;
    int32_t queuedValue = 0;
    float queuedTimer = 0.0f;
    const AbilityRowInfo* switchAttack = nullptr;
    float switchTimer = 0.0f;
    // A refused attack of kind 12 arms the switch of the main slot: of the two table-20 rows its Text3 and
    // Text4 name, switchAttack becomes the one the main slot's previous row is not, for kSwitchSeconds (a
    // queued shot then waits kQueuedDuringSwitchSeconds). False when the row names neither.
    bool armAttackSwitch(ClientCharacterObject& object, const AbilityRowInfo& row);
    // The battle's view of a table-20 row a switch names: the object's own ability of that row when it has
    // one, else one kept here for the battle.
    const AbilityRowInfo* switchRowOf(const ClientCharacterObject& object, const Table20Data& row);
    bool superArmedFlag = false; // the super is armed for the next auto-aimed shot
    float heldFireTimer = 0.0f;  // seconds since the last shot input
    // What firing did (for the status lines): inputs sent, refused shots queued and fired once ready, aims a
    // guided battle refused, taps on attacks without auto-aim, continuous shots.
    int32_t shotsSent = 0, shotsQueued = 0, queuedShotsFired = 0, guideRefusedAims = 0, autoAimRefusals = 0,
            continuousShotsFired = 0, switchesArmed = 0, switchShotsSent = 0;
    // The slot of the own character's super (-1: none).
    static int32_t superSlotIndex(const ClientCharacterObject& object);
    // The battle would start the slot's attack now (false without an object or a slot).
    bool canUseAttack(const ClientCharacterObject* object, int32_t slot) const;
    // Sends the slot's attack at (x, y) (logic units): refused (false, nothing sent nor predicted) while input
    // is blocked or when the battle would not take it; a guided battle's super that does not aim near the
    // step's point shows the guide's hint instead (true, nothing sent). The point goes as it is for
    // directional and auto-aimed attacks, else relative to the object. value: the aimed object's id (0 none).
    bool fireAttack(ClientCharacterObject* object, int32_t slot, int32_t x, int32_t y, bool autoAimed, int32_t value);
    // fireAttack; a refused shot is queued (or arms a kind-12 switch).
    bool fireOrQueueAttack(ClientCharacterObject* object, int32_t slot, int32_t x, int32_t y, bool autoAimed,
                           int32_t value);
    // The current attack at the auto-aim target (the object's facing for rows that fire where it faces); an
    // attack without auto-aim shows a red floating text and fires nothing.
    bool fireAtAutoTarget(ClientCharacterObject* object);
    bool fireSuperAtAutoTarget(ClientCharacterObject* object);
    // The queued attack and the switch, once a frame after the aim.
    // For another player's object that the player steers (otherPlayer) only its own queued shot is
    // retried, on its first slot, and a pending switch is left to run out.
    void updateQueuedAttacks(ClientCharacterObject* object, float dt, bool otherPlayer = false);
    // The attack input of any object (the own character or one the player steers): fireAttack, and the
    // form that takes back the object's pending attack animation when the input was refused.
    bool sendAttackInput(ClientCharacterObject* object, int32_t slot, int32_t x, int32_t y, bool autoAimed,
                         int32_t value) {
        return fireAttack(object, slot, x, y, autoAimed, value);
    }
    bool sendAttackInputOrCancel(ClientCharacterObject* object, int32_t slot, int32_t x, int32_t y, bool autoAimed,
                                 int32_t value);
    // The controls' shots routed to the firing above (queue: a refused shot is queued). While the player
    // steers another object (the followed object is not the own one) its first slot fires instead: at the
    // aimed point, or on a tap at the auto-aim target (a row that fires along the movement, unless the
    // object is linked, 1024 units ahead of where it faces). With queue, a refused shot of another player's
    // object is queued like the own character's.
    bool fireFromControls(const BattleInputCommand& input, bool queue);
    bool fireSteeredAttack(ClientCharacterObject& steered, const BattleInputCommand& input, bool queue = false);
    // A linked object whose linked character is of this class attacks with that character's main attack
    // in place of its own first slot's (aimed, tapped and sent as a point of its own).
    static constexpr int32_t kLinkedPartnerAttackClass = 12;
    // That main attack for such an object; null when the object is not linked, its linked character is of
    // another class, or the character's row has no main attack.
    const AbilityRowInfo* linkedPartnerAttack(const ClientCharacterObject& object) const;
    int32_t steeredShots = 0, steeredRefusals = 0;
    // The guide's tests, false without a guide.
    bool isAtKind3GuideStep() const;
    bool isAtFlaggedGuideStep() const;
    bool isAtAimGuideStep() const;
    bool hasReachedKind3GuideStep() const;
    // An aim dragged back into the dead zone is called off: a tap no longer fires, and the selection haptic
    // tells the player.
    std::unique_ptr<Haptic> selectionHaptic;
    int32_t aimsCalledOff = 0;
    // The sound of a new aim that shows its indicators (table-4 row).
    static constexpr const char* kAimSoundName = "aim_start";
    int32_t aimSoundsPlayed = 0;
    // Frames a linked own object aimed with the attack of the character it is linked to.
    int32_t partnerAimFrames = 0;
    // Frames a steered linked object aimed with its linked character's main attack (linkedPartnerAttack).
    int32_t steeredPartnerAims = 0;
    // The battle rule under which a linked object attacks with these two table-20 rows (the main attack,
    // the super) instead of its partner's; the frames that aimed one of them.
    static constexpr int32_t kLinkedAttackRule = 17;
    static constexpr const char* kLinkedRuleMainAttack = "linked_rule_shot";
    static constexpr const char* kLinkedRuleSuperAttack = "linked_rule_super";
    int32_t ruledPartnerAims = 0;
    // The camera's eased focus (its `focus` is copied to cameraFocus every frame).
    BattleCamera camera;
    // A watched battle without a picked player: the director's free focus (mode 1) or its character (0).
    WatchDirector director;
    int32_t directorMode = 0;
    // The local team plays from the other end: drags and screen points are mirrored.
    bool mirroredView = false;
    int64_t aimTouchKey = -1;
    int32_t aimTouchId = -1;
    bool wideMap = false;
    // The last six frames' times, taken from the manager's first update on (made and started with the
    // manager's view set-up).
    static constexpr size_t kFrameWindowFrames = 6;
    std::unique_ptr<FrameTimeWindow> auxObject;
    // Records waiting for the view, owned; empty at the start and let go with the manager.
    std::vector<std::unique_ptr<PendingBattleItem>> pendingItems;
    bool playerHasGadget = false;
    // The battle screen's gadget hold: the button has been held longer than 0.2 s (arms the range ring).
    bool gadgetRangeArmed = false;

    // The camera: the world layer's scale, the eased zoom and layer transform, the focus (world-layer
    // units; -1, -1 until placed), the follow flag and, for spectators, the free camera.
    static constexpr int32_t kFrameHistory = 90;
    static constexpr float kCameraLift = 48.0f;       // world-layer units the focus sits above the followed object
    float worldScale = 0.0f;
    float viewScale = 1.0f;
    float viewScaleTarget = 1.0f;
    float layerAngle = 0.0f;
    float layerAngleTarget = 0.0f;
    float layerScale = 1.0f;
    float layerScaleTarget = 1.0f;
    float baseZoom = 1.0f;
    float closeZoom = 0.7f;
    float introZoomOffset = 0.2f;
    float introLength = kIntroLength;
    bool zoomedOut = false;
    // The process-wide overview: every battle's camera stays on the arena's centre (the battle run's
    // --overview).
    static inline bool overviewCamera = false;
    float cameraFocus[2] = {-1.0f, -1.0f};
    // Frames whose camera flew in from the arena's centre (the start countdown's time still running).
    int32_t introFlyInFrames = 0;
    bool followCamera = false;
    std::unique_ptr<FreeCameraView> freeCamera;
    float freeCameraOrigin[2] = {0.0f, 100.0f};
    // The stored pattern both frame histories start from (the camera's average before the director fills
    // them): the arena origin in every entry.
    static constexpr std::array<float, kFrameHistory> kFrameHistoryPattern{};
    std::array<float, kFrameHistory> frameHistoryA = kFrameHistoryPattern;
    std::array<float, kFrameHistory> frameHistoryB = kFrameHistoryPattern;
    float indicatorFade = 0.0f;
    float flashTimer = 0.0f;
    // The HUD's byte of the own character's special state (its special move, or the super's aim override),
    // taken once a frame (0 without the own character): the battle screen's attack and super sticks show
    // it.
    uint8_t hudSpecialState = 0;
    bool hadOwnObject = false;
    // Set while the own character is on the map; its loss then starts the pulse once (value 4, rate 1.5).
    bool lossPulseArmed = false;
    // The own character's speed bonus of the last frame.
    int32_t lastSpeedBonus = 0;
    // The own character came back while the end of game mode 5, 22 or 23 shows (cleared once it no longer
    // shows).
    bool modeEndRespawned = false;

    // The start countdown: taken from the location row's IntroCountdown flag as the battle starts (enter);
    // a guided battle always has it.
    // With it the intro's time runs down from introLength (the camera flies in from the arena's centre) and
    // the controls stay closed until the battle screen's intro is over.
    bool introCountdownEnabled = false;
    bool controlsEnabled = true;
    bool followsOther = false;
    bool ownObjectBusy = false;
    bool ownObjectLocked = false;
    bool steeringProjectile = false;
    bool moveActive = false;
    bool aimingActive = false;
    bool superActive = false;
    bool hideView = false;
    // The frame time the presentation timers, the visuals and the arena view run on: the frame's time,
    // none while the battle mode or the game is paused or the arena view holds its frame (frameHeld).
    float effectiveDt = 0.0f;
    bool frameHeld() const;
    bool localEndSent = false;
    bool leaveSent = false;
    float idleTime = 0.0f;
    float totalTime = 0.0f;
    float pulseValue = 0.0f;
    float pulseRate = 0.0f;
    bool pulseActive = false;
    int32_t frames = 0;

    // The display tree of the battle (made by enter, updated every frame after the camera), and where it
    // is shown: the game's stage when there is one, else only kept up to date (a headless run).
    std::unique_ptr<BattleViewLayers> view;
    // A point of the arena (logic units) on the screen, through the world layer as the view last placed it;
    // false without a view.
    bool projectToScreen(int32_t x, int32_t y, float& screenX, float& screenY) const;
    // The battle camera of the frame (updateViewMatrices, at the end of every update): a perspective view
    // looking down at 36 degrees from the vertical at the point the view is centred on, its distance by the
    // zoom, rolled about the view's up axis by the layer's roll; camera space is logic units with y down the
    // map negated and z up.
    struct ViewCamera {
        Matrix4 projection, view, viewProjection, inverseViewProjection;
        Vector3 eye, target;
        float fieldOfView = 15.0f; // degrees, vertical
        float uiScale = 1.0f;
        float roll = 0.0f;         // degrees
        bool valid = false;        // the view-projection could be inverted
    };
    ViewCamera viewCamera;
    void updateViewMatrices();
    // A point of the arena (logic units, z its height) on the screen through the battle camera: (-2, 0) when
    // it lies in the eye's plane; a point behind the eye is pushed out to the screen's border.
    void projectToScreen(int32_t x, int32_t y, int32_t z, float& screenX, float& screenY) const;
    // The screen projectToScreen maps onto (points): the screen's size, the controls' layout before it is known.
    void battleScreenSize(float& width, float& height) const;
    // The footprints of the shown characters (updated with the unscaled frame time).
    FootprintList viewEffects;
    // What the view shows this frame (also for a caller that draws the view itself); fillViewFrame reuses
    // the frame's lists.
    BattleViewFrame viewFrame() const;
    void fillViewFrame(BattleViewFrame& f) const;
    // A hit on the own character (its hit points dropped) flashes the screen for this long.
    static constexpr float kHitFlashSeconds = 0.3f;
    int32_t lastOwnHitPoints = -1;
    // Moves the view's layers into another parent (a stage the caller draws); the game's stage by default.
    void showViewIn(Sprite& parent);
    // Moves the battle screen's layer into another parent, at a scale of layout units to its units (1 on
    // the game's stage); call it after showViewIn so that the screen lies above the view's layers.
    void showScreenIn(Sprite& parent, float scale);
    // The presentation timers (seconds, each cycling over its period): the tile effects (0.8 s, 0.9 s),
    // the zone pulse (0.3 s), the hit effect (0.6 s) and the hint blink (0.5 s).
    static constexpr float kTileEffectPeriodA = 0.8f;
    static constexpr float kTileEffectPeriodB = 0.9f;
    static constexpr float kZoneEffectPeriod = 0.3f;
    static constexpr float kHitEffectPeriod = 0.6f;
    static constexpr float kHintBlinkPeriod = 0.5f;
    float tileEffectTimerA = 0.0f;
    float tileEffectTimerB = 0.0f;
    float zoneEffectTimer = 0.0f;
    float hitEffectTimer = 0.0f;
    float hintBlinkTimer = 0.0f;
    // The hint blink: while the super control is idle and the battle screen marks the super stick, its mark
    // is turned off and on again every kHintBlinkPeriod of the effective frame time; otherwise the timer
    // rests at 0 and the mark stays shown. True when the mark was toggled this frame.
    bool updateHintBlink(float dt);
    // The battle camera's roll (the shown set's viewRoll): the last target (whole degrees), the angle it
    // started from and when (the state's playbackMs).
    int32_t cameraRoll[3] = {0, 0, 0};
    // Game modes 10 and 18: the stage (wave) the battle is in, for the HUD.
    int32_t waveIndex = 0;
    // Frames that drew at least one tether, and the most tethers of one frame (for the reports).
    int32_t tetherFrames = 0;
    // The scene view's frame tasks seen at the last update: a count unchanged since means no draw made the
    // sight, so the update does.
    int32_t sightTasksSeen = 0;
    int32_t mostTethers = 0;
    // Frames whose time came negative, not finite or above kMaxFrameSeconds (held within a frame).
    int32_t heldFrameTimes = 0;
    // The first of the game modes 2, 5, 7, 8, 11, 14, 23, 22, 26, 27, 28 whose end state shows, numbered 2
    // to 12 in that order; 13 when only that of mode 29 shows; 1 when none does.
    int32_t modeEndIndex() const;
    // A survival battle on the device (game modes 6 and 9) whose local character is gone ends for the
    // player 3 seconds or more after the countdown: the battle stops, the outcome is the player's placing and
    // the report goes out, once. Mode 9 waits while a team-mate is still in. True when it ended it now.
    bool endDeviceSurvivalBattle();

private:
    // Copies the controls' flags the queries read; a control input resets the idle time.
    void syncControls();
    void advanceTimers(float dt);
    std::unique_ptr<BattleViewFrame> frame_; // the view's frame, kept so that its lists are reused
    mutable std::vector<AimPathPoint> aimPathScratch_; // the aim path of the last filled frame
    BattleMode& mode_;
    MessagePtr keptMessage_;
    std::map<int32_t, AbilityRowInfo> switchRows_; // the rows switches named, by GlobalId
};

// The live manager, or null.
ClientBattleManager* getClientBattleManager();
// The live manager's battle state, or null (no manager, or its mode holds no state yet).
ClientBattleState* getClientBattleState();

// The tethers of a set: for each character in set order (up to the first object of another kind) that a
// player's character links (its link value names that player), a line from the linking player's main
// character at its height + 50 to it at 50.
void collectTethers(const ObjectSet& set, std::vector<BattleViewTether>& out);

} // namespace ql
