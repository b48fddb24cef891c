#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "battle_view/state/BattleVisual.h"
#include "ui/ColorTransform.h"

// The visuals of the battle's non-character objects: shots (kind 1), the table-17 objects (kind 2: areas,
// blasts, fires) and the table-18 objects (kind 3: the arena's items, doors, traps). Each is placed like
// every visual and then drives its effects, shadow and overlay from the object's shown values; none of
// them changes the object. Main thread only.

namespace ql {

class AnimatedModelView;
class BattleScene;
struct BattleSceneNode;
class BattleVisualRegistry;
class MovieClip;
class ProjectileData;
class Table17Data;
class Table18Data;
class Table23Data;
class Table47Data;
class Table68Data;
class TileMap;
class ClientBattleState;

// The visual of a shot. It samples its own motion on the screen once a frame (a frame without time is not
// a sample), turns its trail and end effects to the direction of flight, hides a moment after the flight
// ended, and makes the tiles it passes over react once each.
class ProjectileVisual final : public BattleVisual {
public:
    // The end effects of a shot and the trail start once the visual has a direction.
    ProjectileVisual(const ClientBattleObject& object, const VisualScene* scene, BattleEffectList* effects,
                     BattleVisualRegistry* registry);
    ~ProjectileVisual() override;

    void release() override;
    void update(const ClientBattleObject& object, float dt) override;
    VisualHolder* overlayHolder() const override { return overlay_.get(); }
    int32_t layer() const override { return 5; }
    int32_t layerFlag() const override { return layerFlagValue; }
    // The under holder draws in layer 1 with the flag: for a row's landing marker, and for a shadow while it
    // shows a clip (-1: nothing to draw).
    int32_t underHolderLayer() const override { return markerMode || underClip_ != nullptr ? 1 : -1; }
    int32_t underHolderFlag() const override { return markerMode || underClip_ != nullptr ? 1 : 0; }
    // The direction of flight as shown (degrees).
    int32_t effectDirection() const override { return displayAngle_; }
    // A named node of the shot's model as the model's scene node places it (logic units) and its scale; false
    // without a model or without such a node (the outputs untouched). Effects anchored to a named point of the
    // shot follow it.
    bool findAttachmentPoint(const String& name, float& x, float& y, float& z, float& scale) const;
    // Named points found over the process (the battle run reports them).
    static int32_t namedPointsFound();
    bool resolveEffectPoint(const String& name, float& px, float& py, float& h, float& s) const override {
        return findAttachmentPoint(name, px, py, h, s);
    }

    // Made by this process; trails started (the battle run reports both).
    static int32_t visualsMade();
    static int32_t trailsStarted();

    // The shown state, read by the battle view and the tests.
    bool endEffectDone = false;
    bool initialised = false;
    bool angleValid = false;
    bool hidden = false;
    float stretch = 0.0f;
    float clipWidth = -1.0f;
    float endTimer = 0.0f;
    float lastViewX = -1.0f;
    float lastViewY = -1.0f;
    float lastLift = -1.0f;
    static constexpr float kNoMotion = 9999.0f;
    float lastDx = kNoMotion;
    float lastDy = kNoMotion;
    float lastDz = kNoMotion;
    int32_t screenAngle = 0;
    int32_t startOffsetX = 0;
    int32_t startOffsetY = 0;
    int32_t trailEffectId = BattleEffectList::kNoEffect;
    int32_t trailEffect2Id = BattleEffectList::kNoEffect;
    int32_t layerFlagValue = 0;
    // The scale the drawing gets (x, y) and the frame a direction-framed clip shows (-1: none).
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    int32_t directionFrame = -1;
    // The under holder shows a landing marker (the row names one and an overlay) instead of a shadow; it
    // stands at the target point in the last MarkerLead milliseconds of the flight, hidden before.
    bool markerMode = false;
    bool markerShown = false;
    // A two-frame main clip with both named children: the children its frames are driven through (null
    // otherwise), and the child names.
    MovieClip* frameClipA = nullptr;
    MovieClip* frameClipB = nullptr;
    static constexpr const char* kFrameClipAName = "frame_a";
    static constexpr const char* kFrameClipBName = "frame_b";
    // The frame the progress-frames clip was last set to (-1: none).
    int32_t progressFrame = -1;
    // Shots made with a landing marker, and frames that showed one at its target (the battle run reports them).
    static int32_t markersMade();
    static int32_t markerFramesShown();
    // Shots whose two-frame clip drives its named children, and frames set by a flight's progress.
    static int32_t shotsWithFrameClips();
    static int32_t progressFramesSet();
    // Shots whose clip took their row's tint.
    static int32_t tintedShots();
    // Frames picked by a shot's pitch, and the frame of a clip of `frames` pitch frames for the last motion
    // (view units; -1 while the motion is too small, at most sqrt(3), to tell a pitch).
    static int32_t pitchFramesSet();
    static int32_t pitchFrameFor(float dx, float dy, float dz, int32_t frames);
    int32_t pitchFrame = -1;
    // Turn effects played (a change of direction of more than about 11.5 degrees between two samples).
    int32_t turnEffects = 0;
    // A turn, and the end on a tile (state 4), make the tile the shot hit (its hitTile; 0: none) play its
    // effect (the row of its kind's effect name behind the location's prefix, else alone) turned to the
    // screen motion, and break it (forced, without debris): the tiles so reached and the effects played.
    int32_t tileHits = 0;
    int32_t tileEffects = 0;
    static const Table07Data* hitTileEffect(const TileMap* map, int32_t tileIndex, const Table47Data* location);
    // The direction of a screen motion (degrees): the fixed-point arctangent of (100 dx, 100 dy), turned half
    // round unless the view is mirrored.
    static int32_t motionAngle(float dx, float dy, bool mirrored);
    // A shot of this motion kind ending with its flagB plays no end effect.
    static constexpr int32_t kSilentEndKind = 7;
    // The second trail of a flagged shot of a progress-frames row, and the trail of the second trail variant.
    static constexpr const char* kSecondTrailEffect = "shot_trail_second";
    static constexpr const char* kTrailVariantEffect = "shot_trail_variant";
    std::vector<int32_t> touchedTiles;
    // The shot's 3D model in the battle scene (null: the row names none).
    BattleSceneNode* model = nullptr;
    // Shots made with a 3D model, and frames that placed one (the battle run reports them).
    static int32_t modelShotsMade();
    static int32_t modelFramesShown();
    // The tilt of a shot's model (degrees) for the last motion (view units).
    static float modelPitchFor(float dx, float dy, float dz);
    // The registry (and the model scene with it) goes before the visual: neither is reached again.
    void forgetRegistry() {
        model = nullptr;
        registry_ = nullptr;
    }

private:
    const ProjectileData* row() const;
    void sampleMotion(const ClientProjectileObject& shot, float viewX, float viewY, float lift);
    void playEndEffect(const ClientProjectileObject& shot);
    void reactTile(const ClientProjectileObject& shot, int32_t tileIndex, bool fromHit);
    void hitTileReaction(const ClientProjectileObject& shot, float dx, float dy);
    void touchTiles(const ClientProjectileObject& shot);
    void startTrail(const ClientProjectileObject& shot);
    void resetShown();

    void takeClips();

    BattleVisualRegistry* registry_;
    std::unique_ptr<VisualHolder> overlay_;
    std::unique_ptr<MovieClip> mainClip_;
    std::unique_ptr<MovieClip> underClip_;
    std::unique_ptr<MovieClip> overlayClip_;
    bool childClips_ = false;
    bool progressFrames_ = false;
    bool pitchFrames_ = false;
    // The row's rotation mode: direction frames (1), and a clip drawn unturned (1 and 3).
    bool directionFrames_ = false;
    bool unturned_ = false;
    int32_t displayAngle_ = 0;
    bool trailStarted_ = false;
};

// The visual of a table-17 object: the row's spawn effect once (when the object of a kind-8 row has its
// flag), its looping effect while it exists, and for the blast kinds the tiles in a ring around it react.
class GameObjectType2Visual final : public BattleVisual {
public:
    GameObjectType2Visual(const ClientBattleObject& object, const VisualScene* scene, BattleEffectList* effects,
                          BattleVisualRegistry* registry);
    ~GameObjectType2Visual() override;

    void release() override;
    void update(const ClientBattleObject& object, float dt) override;
    int32_t layer() const override { return layerIndex; }
    int32_t layerFlag() const override { return 1; }
    // The under export draws in layer 6, the second under export in layer 4, neither with the flag; -1
    // without an under clip.
    int32_t underHolderLayer() const override { return underLayer_; }
    int32_t underHolderFlag() const override { return 0; }

    static int32_t visualsMade();
    // The export the main holder shows for the object's owner and team (the row's Text2 for the local
    // player's object, Text3 for the own team's, Text4 for an object of no team, Text5 otherwise).
    static const String& mainExportFor(const Table17Data& row, bool localPlayers, bool ownTeam, int32_t team);
    const String& shownExport() const { return shownExport_; }
    // A kind-1 area of a player whose value kOwnerLookValue is not -1 spawns with an effect of that
    // player's look (its current skin, else its character's default appearance): the look's second effect
    // when the value is 1 or more, its first at 0. Null when the value is -1, there is no such entry or the
    // look names no such effect (the row's own spawn effect then plays); `asked` tells whether the value
    // was other than -1.
    static constexpr int32_t kOwnerLookValue = 39;
    static const Table07Data* ownerLookEffect(const ClientBattleState* state, int32_t ownerIndex, bool* asked);

    bool started = false;
    int32_t layerIndex = 0;
    int32_t loopEffectId = BattleEffectList::kNoEffect;
    int32_t spawnEffectId = BattleEffectList::kNoEffect;
    int32_t shownTeam = -1;
    float alpha = 1.0f;
    std::vector<int32_t> touchedTiles;

private:
    const Table17Data* row() const;
    void chooseClips(const ClientBattleObject& object);
    void startStep(const ClientBattleObject& object);
    void takeClips();

    BattleVisualRegistry* registry_;
    std::unique_ptr<MovieClip> mainClip_;
    std::unique_ptr<MovieClip> underClip_;
    String shownExport_;
    int32_t underLayer_ = -1;
};

// The visual of a table-18 object: drawn with the object's visibility, a one-shot effect when it first
// moves, the row's looping idle effect while it is seen, a shadow that shrinks and fades as it rises, and
// the blinking kinds (6, 25, 33, 41) flash red faster as their time runs out.
class GameObjectType3Visual final : public BattleVisual {
public:
    // With a model scene, a row with a model file (Text6; Text7 for the other team) shows it as a node of
    // that scene, and a row with a second model (Text8) a second node in layer 3.
    GameObjectType3Visual(const ClientBattleObject& object, const VisualScene* scene, BattleEffectList* effects,
                          BattleScene* models = nullptr);
    ~GameObjectType3Visual() override;

    void release() override;
    void update(const ClientBattleObject& object, float dt) override;
    VisualHolder* overlayHolder() const override { return overlay_.get(); }
    // The row's layer column (0..6; another value is reported and draws in layer 0).
    int32_t layer() const override { return layerIndex_; }
    int32_t layerFlag() const override { return 0; }
    // The row's under export draws in layer 1 with the flag; a pair's base (kind 49) in layer 3 without it;
    // -1 without an under export.
    int32_t underHolderLayer() const override { return underLayer_; }
    int32_t underHolderFlag() const override { return underFlag_; }

    // The model scene is going: the nodes go with it and are not touched again.
    void forgetModels();
    const BattleScene* modelScene() const { return models_; }

    static int32_t visualsMade();
    static bool isBlinkingKind(int32_t rowKind);
    // The blink period in seconds for the time left r and the row's time column T (0 for a T of 0 or less).
    static float blinkPeriod(int32_t rowKind, int32_t timeLeft, int32_t rowTime);

    // The fixed rows of the per-kind steps (table 7 effects, table 4 sounds; a missing row is skipped).
    static constexpr const char* kRevealSound = "object_reveal";        // a moved object shows (game mode 12)
    static constexpr const char* kArmSound = "trap_arm";                // kind 30 enters state 1
    static constexpr const char* kPairFireSound = "pair_fire";          // kind 49 enters state 2
    static constexpr const char* kChargeWarningSound = "charge_warning"; // kind 24, 40 ticks before its end
    static constexpr const char* kActivationSound = "activation";       // kind 37 activates
    static constexpr const char* kGateClosingSound = "gate_closing";    // kinds 16..23, late in state 1
    static constexpr const char* kGateOpenSound = "gate_open";          // kinds 16..23 enter state 1
    static constexpr const char* kPairLoopEffect = "pair_loop";
    static constexpr const char* kOwnWarningEffect = "warning_own";
    static constexpr const char* kOtherWarningEffect = "warning_other";
    static constexpr const char* kPairArmedEffect = "pair_armed";
    // A kind-49 pair placed by this character's player takes its own look (variant 1): its own main
    // export, shadow exports, loop and armed effects, and no fired effect.
    static constexpr const char* kPairAltCharacter = "warden";
    static constexpr const char* kPairAltExport = "pair_alt";
    static constexpr const char* kPairAltLoopEffect = "pair_alt_loop";
    static constexpr const char* kPairAltArmedEffect = "pair_alt_armed";
    // The pair's under exports by variant, then own team / other team.
    static constexpr const char* kPairUnderExports[2][2] = {{"pair_base_own", "pair_base_other"},
                                                            {"pair_alt_base_own", "pair_alt_base_other"}};
    // 1 when the owner's entry (players[ownerIndex]) has its character in the shown set and that
    // character's row is kPairAltCharacter; 0 otherwise, also without a state or an entry at that index.
    static int32_t pairVariant(const ClientBattleState* state, int32_t ownerIndex);
    static constexpr const char* kPairFiredEffect = "pair_fired";
    static constexpr const char* kActivationEffect = "activation_flash";
    static constexpr const char* kActivationPlayerEffect = "activation_player";
    // The models a kind-24 charge finds in the scene, and the parts of its timer model, one per side.
    static constexpr const char* kTimerModel = "charge_timer";
    // The arena map's (table 47) columns naming its own model and its alternative (BattleScene's stand-ins).
    static constexpr const char* kArenaModelColumn = "ArenaModel";
    static constexpr const char* kArenaAltModelColumn = "ArenaAltModel";
    static constexpr const char* kTimerPartLeft = "timer_left";
    static constexpr const char* kTimerPartRight = "timer_right";
    static constexpr const char* kIndicatorModelsLeft[2] = {"charge_lamp_left_a", "charge_lamp_left_b"};
    static constexpr const char* kIndicatorModelsRight[2] = {"charge_lamp_right_a", "charge_lamp_right_b"};
    // The two parts of a kind-35 switch's model (the first shown in state 3).
    static constexpr const char* kSwitchPartOn = "switch_on";
    static constexpr const char* kSwitchPartOff = "switch_off";
    // The parts of a kind-29 lamp model, by lamp number 1..4 after the prefix: the lamp lit while the object's flag is set,
    // and the lamp it turns into once the flag clears.
    static constexpr const char* kLampLitPrefix = "lamp_lit_";
    static constexpr const char* kLampDonePrefix = "lamp_done_";
    static constexpr int32_t kLampCount = 4;
    // The part of lamp `number` (from 1) of a kind-29 model: the prefix and the number.
    static String lampPart(const char* prefix, int32_t number);
    // The colours of the red (0) and blue (1) kinds for the main clip and the shadow under it; other
    // kinds keep their colours (an identity transform).
    static ColorTransform kindTint(int32_t kind, bool under);
    // A trap (kind 4) shows its mark tint in a battle the local player plays (not watched or replayed)
    // while the player's value kTrapMarkValue is 0 or more.
    static constexpr int32_t kTrapMarkValue = 25;
    static bool trapMarkShown(const ClientBattleState* state);
    // A healing spot (kind 32) warns with one of two effects, the second when the setting row of table 18
    // has its AltWarning column set; with its flagB it also plays its row's move effect, unturned.
    static constexpr const char* kHealerSettingRow = "Healer";
    static constexpr const char* kHealerAltColumn = "AltWarning";
    static constexpr const char* kHealerWarningEffect = "heal_warning";
    static constexpr const char* kHealerAltWarningEffect = "heal_warning_alt";
    // A kind-37 object's palette: the row of table 68 at its palette index (null outside the table); a palette
    // whose type (Keyword1) is kGlowingPaletteType keeps the glow effect on the object as its idle effect.
    static const Table68Data* paletteRow(int32_t index);
    // A palette row's colour (its three bytes / 255); white without a row.
    static std::array<float, 3> paletteColour(const Table68Data* palette);
    static constexpr int32_t kGlowingPaletteType = 4;
    static constexpr const char* kPaletteGlowEffect = "palette_glow";
    // Model items: a kind-34 model seen from the other side shows its items named with kOtherSideItemText
    // in place of kSideItemText; a kind-37 model's first item named with kPaletteItemText shows the palette
    // row's name there.
    static constexpr const char* kSideItemText = "_near";
    static constexpr const char* kOtherSideItemText = "_far";
    static constexpr const char* kPaletteItemText = "palette";
    // The scene layer of each of the row's seven layer indices.
    static constexpr int32_t kNodeLayers[7] = {2, 1, 0, 3, 4, 2, 3};
    // A kind-27 counter: the count one unit of its model stands for (the mode's target, in mode 17 cut
    // to a multiple of the slots, shared by the slots; 0 without slots or target), the ticks a change
    // of the count takes to show (10 in mode 21, 12/16/20 by slots in mode 17, 0 at once elsewhere),
    // and the model time between the previous count and the count at progress h (0..1) of that change.
    static int32_t counterUnit(int32_t gameMode, int32_t slots, int32_t target);
    static int32_t counterTransitionTicks(int32_t gameMode, int32_t slots);
    static float counterModelTime(int32_t count, int32_t unit, float h);
    // The elastic pop-in scale at progress t (0 at 0, 1 at 1).
    static float popInScale(float t);

    int32_t idleEffectId = BattleEffectList::kNoEffect;
    int32_t loopEffectId = BattleEffectList::kNoEffect;
    int32_t armedEffectId = BattleEffectList::kNoEffect;
    int32_t firedEffectId = BattleEffectList::kNoEffect;
    // Kind 49: 1 for the pair of the kPairAltCharacter's player, else 0.
    int32_t variant = 0;
    float popIn = -1.0f;
    bool revealed = false;
    int32_t phase = 0;
    bool finalWarningDone = false;
    int32_t lastX = -1;
    int32_t lastY = -1;
    int32_t lastZ = -1;
    bool moveEffectDone = false;
    // Effects this visual gave its palette's colour (the activation flashes).
    int32_t colouredEffects = 0;
    int32_t warningEffectId = BattleEffectList::kNoEffect;
    // The blinking kinds: the effect of the owner's running spark gadget (kind 21) has been played, and its id.
    static constexpr int32_t kOwnerEffectGadgetKind = 21;
    // The local player's gadget row while that gadget runs and is of that kind (null otherwise): its effect
    // plays on the player's traps.
    static const Table23Data* runningOwnerGadget(const ClientBattleState* state);
    bool ownerEffectDone = false;
    int32_t ownerEffectId = BattleEffectList::kNoEffect;
    float blinkTimer = 0.0f;
    float blinkLevel = 0.0f;
    bool notFirstFrame = false;
    float alpha = 1.0f;
    // The red flash the blink shows (0: none).
    float flash = 0.0f;
    float shadowScale = 1.0f;
    float shadowAlpha = 1.0f;
    // The object's state when last applied (doors, dials, switches).
    int32_t lastState = -1;
    // Kind 34: the other team's score last seen (-1: none yet).
    int32_t counterValue = -1;
    // Kind 27: the model time last applied (-1 none), the tick the shown count last changed and whether
    // the model's clip children play for that change.
    float counterTime = -1.0f;
    int32_t counterStartTick = -1;
    bool counterPulsing = false;
    // Kind 29: the object's flag seen last frame.
    bool lastFlag = true;
    // The 3-D nodes (owned by the model scene; null: none).
    BattleSceneNode* model = nullptr;
    BattleSceneNode* secondModel = nullptr;
    // The drawn sides of `model` and `secondModel` (null: none, or the node's model has no file that loads):
    // each a view of its node's model file, placed from its node every frame; the character model set hangs
    // them in the battle view's world and draws them there.
    std::unique_ptr<AnimatedModelView> modelView;
    std::unique_ptr<AnimatedModelView> secondModelView;
    // The size of one model unit of an object's model in logic units (the characters' own).
    static constexpr float kModelUnitScale = 300.0f;
    // A view of the node's model file with its skin made (null: the file does not exist or has no parts).
    static std::unique_ptr<AnimatedModelView> makeModelView(const BattleSceneNode& node);
    // The view stands where the node stands (logic x, -y, and its height toward -z), turned by the node's
    // angle and tilted by its pitch, at the node's scale of model units; hidden with the node, its parts
    // shown but for those the node hides.
    static void placeModelView(AnimatedModelView& view, const BattleSceneNode& node);
    BattleSceneNode* timerClip = nullptr;
    String timerClipPart;
    BattleSceneNode* indicatorA = nullptr;
    BattleSceneNode* indicatorB = nullptr;
    int32_t timerClipHideTick = 0;
    int32_t indicatorAReadyTick = 0;
    int32_t indicatorBReadyTick = 0;
    float modelFacing = 0.0f;

private:
    const Table18Data* row() const;
    void makeModels(const ClientBattleObject& object, const Table18Data& data);
    void modelStep(const ClientGameObjectType3& item);
    void counterStep(const ClientGameObjectType3& item, const ClientBattleState& state);
    void indicatorStep(BattleSceneNode* indicator, int32_t endTick, int32_t& readyTick, int32_t tick);
    void applyPopIn(float t);
    void applyKindTint(int32_t kind);
    void healerStep(const ClientBattleObject& object, const Table18Data& data);
    void kindStep(const ClientGameObjectType3& item);
    void takeClips();

    int32_t layerIndex_ = 0;
    int32_t underLayer_ = -1;
    int32_t underFlag_ = 0;
    BattleScene* models_ = nullptr;
    std::unique_ptr<VisualHolder> overlay_;
    std::unique_ptr<MovieClip> mainClip_;
    std::unique_ptr<MovieClip> underClip_;
    std::unique_ptr<MovieClip> overlayClip_;
};

} // namespace ql
