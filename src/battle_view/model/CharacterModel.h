#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "battle_view/model/AnimatedModelView.h"
#include "core/Quaternion.h"
#include "core/String.h"

// The 3-D model of one character in the battle view: made by the character's visual when its appearance
// names a model file, kept for the character's lifetime and released with the visual. It holds the model
// assembled from the appearance, an animation mixer whose layers are the character's battle animations by
// id, and the motion values the character's update writes. Each frame the update finishes the previous
// pose and queues the next one on the worker pool (evaluatePose: the driven nodes, the mixer, the parts);
// every wait for a pose is bounded. At construction the appearance's first clip is drawn once into the
// model's still clip texture, and a few characters get an extra animated model of their own (an extra
// view), moved, posed, joined and released with the model. Main thread only, but for the pose job.

namespace ql {

class AnimatedModelView;
class AnimationLayer;
class AnimationMixer;
struct Matrix4;
class AssembledModel;
class ClientBattleObject;
class ClientBattleState;
class ClientCharacterObject;
class ClipHolder;
class ModelMaterial;
class CharacterData;
class CharacterModelDraw;
class CharacterModelSkin;
class CharacterVisual;
class Table24Data;
class Table29Data;
class Table30Data;
class Task;
class WorldView;

// What the pose job reads besides the model (written by the motion update before the job is queued).
struct CharacterPoseInputs {
    float bodyYaw = 0.0f;
    float facingYaw = 0.0f;
    float aimYaw = 0.0f;
    float trackedAim = 0.0f;
    float moveBlend = 0.0f;
    float chargeTime = 0.0f;
    bool ownTeam = true;
    bool alternateSetByte = false;
    bool speedBoosted = false;
    // The gauge: kind 1 glows while it fills.
    int32_t gaugeKind = 0;
    int32_t gaugeCurrent = 0;
    int32_t gaugeNeeded = 0;
};

// What targetScale reads of the character object.
struct CharacterScaleInputs {
    // statusA set, category 18 and within about 900 units of the owner's main character.
    bool companionNearOwner = false;
    int32_t chargeProgress = 0;
    int32_t colourIndex = 0;
};

class CharacterModel {
public:
    // The battle animation ids and the model-definition animation column (anim01 = 1) each binds.
    struct BattleAnimation {
        int32_t id;
        int32_t column;
    };
    static const BattleAnimation kBattleAnimations[20];
    // Ids 18 to 24: the animations of ids 0, 1, 2, 4, 5, 8 and 9 in the alternate set (their row names
    // with kAlternateSuffix).
    static const int32_t kAlternateSources[7];
    static constexpr const char* kAlternateSuffix = "_alt";
    static constexpr float kModelUnitScale = 34.4f;
    // The display scale of its row a character's model takes in the battle (the row's first scale factor;
    // an empty or non-positive one counts as 1, as it does for the bars and the flat body).
    static constexpr int32_t kBattleScaleKind = 1;
    // That scale of a row (1 without a row).
    static float battleRowScale(const CharacterData* row);
    // The size an unanimated model without a body row stands at (times its appear overshoot).
    static constexpr float kUnanimatedModelScale = 300.0f;
    // How long a frame waits for a pose job still running on a worker (then the pose is late, reported).
    static constexpr int kPoseWaitMilliseconds = 200;
    // The still clip's directory (none: the rows name files from the data folder), the separator, and
    // the clip shown at 1 s.
    static constexpr const char* kClipDirectory = "";
    static constexpr char kClipSeparator = '/';
    static constexpr const char* kClipShownAtOneSecond = "signature_badge";

    // The characters that carry an extra animated model: the character row's name, which member holds
    // the view, the extra appearance (a format applied to the appearance's name, else the default
    // appearance of the fallback row), its clip texture scale, and the ids bound besides the defaults.
    // The parts model (kParts) binds the battle ids itself, takes the model's material template, keeps
    // its clip texture live and is posed by the model's own pose job, hidden.
    enum class ExtraSlot { kFirst, kSecond, kThird, kParts };
    struct ExtraViewCase {
        const char* characterName;
        ExtraSlot slot;
        const char* appearanceFormat;
        const char* fallbackRow;
        float textureScale;
    };
    static const ExtraViewCase kExtraViewCases[4];
    // The battle ids the parts model binds (with the model's own columns), id 0 also with clip01.
    static const int32_t kPartsAnimationIds[19];
    // The first case's ids 25 to 28 (table-24 row names); the third's ids 31 and 32 (formats applied to
    // the extra appearance's name).
    static const char* const kFirstExtraAnimations[4];
    static const char* const kThirdExtraAnimationFormats[2];

    explicit CharacterModel(CharacterVisual* visual);
    // The model of a character row in an appearance (null: the character's own), as the visual makes it.
    // materialTemplate (null: none) is copied into every mesh's material instead of the default set-up,
    // which then takes materialSuffix (null: none).
    CharacterModel(CharacterVisual* visual, const CharacterData* characterRow, const Table29Data* appearance,
                   const String& animationSuffix = String(), bool alternateSet = false,
                   const ModelMaterial* materialTemplate = nullptr, const char* materialSuffix = nullptr);
    ~CharacterModel();
    CharacterModel(const CharacterModel&) = delete;
    CharacterModel& operator=(const CharacterModel&) = delete;

    // Once a frame, at the end of the visual's update (dt in seconds): finishes the previous pose and
    // queues the next one.
    void updateMotion(float dt);
    // Joins the pending pose job (a bounded wait); false when it is still running after the bound.
    bool finishPose();
    // finishPose on every model, in the order they were made; the number of jobs joined.
    static int finishAllCharacterModelPoses();
    static int liveModels();
    // Whether the model is one of the live ones (a list that keeps models it does not own asks).
    static bool isLive(const CharacterModel* model);
    // The appearance a character row is shown in when it names a model file (its default one), else null:
    // a character without it has no 3-D model.
    static const Table29Data* modelAppearance(const CharacterData* row);
    // The skin itself when its model definition names a model file, else null.
    static const Table29Data* modelAppearanceOf(const Table29Data* skin);
    // Pose jobs queued and joined by all models since the process started.
    static int64_t poseJobsQueued();
    static int64_t poseJobsJoined();

    void bindAnimations();
    void addAnimation(const Table24Data* row, int32_t id);
    // Every piece of the model gets a material of its own copied from the template (null: nothing); the
    // number of materials made.
    int applyMaterialTemplate(const ModelMaterial* materialTemplate);
    // The drawn side made once and entered into the world view (again after the world changed), with the
    // carried models and, hidden, the parts model. False without a world.
    bool attachToScene(const std::shared_ptr<WorldView>& world);
    // The scale the model should have now.
    float targetScale(const CharacterScaleInputs& object) const;
    // What targetScale reads of a character now (state null: outside a battle, never near its owner); the
    // first scale at construction and the motion update's target each frame.
    static CharacterScaleInputs scaleInputsOf(const ClientCharacterObject& character, const ClientBattleState* state);
    static float targetScaleFor(const CharacterData* row, const CharacterScaleInputs& object, float unitScale);
    // The side of the still clip texture: 64 x the pixel scale, even, 4 to 128, then (unless freeSize)
    // the largest power of two below it; 4 without a clip.
    static int clipTextureSize(float pixelScale, bool freeSize, bool hasClip);
    // The display's pixel scale: the current batch renderer's, else the main stage's (the one its renderer
    // takes each frame), else 1.
    static float displayPixelScale();
    // The free-size option of the clip textures, one switch for the process (off unless turned on): on, a
    // character's still clip texture keeps its even side rather than the power of two below it, and a
    // preview's is 256 x the display's pixel scale rather than 512.
    static void setFreeSizeClipTextures(bool on);
    static bool freeSizeClipTextures();
    // The case of a character row (null: no extra view).
    static const ExtraViewCase* extraViewCaseOf(const CharacterData* row);
    // Extra views of all live models, and those made since the process started.
    static int liveExtraViews();
    static int64_t extraViewsMade();
    // Private materials the extra models were given (setUpAttachedMaterials) since the process started.
    static int64_t attachedMaterialsMade();
    // Poses of parts models joined with their characters' since the process started.
    static int64_t partsPosesJoined();
    // Still clip textures drawn at construction since the process started.
    static int64_t stillClipTexturesDrawn();

    // Whether the character runs speed-boosted: a player character (type code 0) by its owner's boost (our
    // player entries carry none of their own: the character's speed bonus stands for it, for an owner among
    // the players), a row of category 15 by its own speed bonus, any other row never; never without a battle.
    static bool isSpeedBoosted(const ClientBattleState* state, const ClientCharacterObject& object);
    // The pose job's body (on a worker thread, or on the main thread when the wait takes it over).
    void evaluatePose(float dt);

    // The named skeleton node's point through the first part's matrix and the scene node's matrix (the
    // visual's placement), and its scale; false without such a node (the outputs are then untouched).
    // Call after finishPose.
    bool findAttachmentPoint(const String& name, const Matrix4& sceneNodeMatrix, float& x, float& y, float& z,
                             float& scale) const;

    const AssembledModel* model() const;
    // The parts' vertices of the last joined pose (read after finishPose).
    const CharacterModelSkin& skin() const;
    // The pieces whose materials the character's set-up replaces (main thread, before the first pose job).
    CharacterModelSkin& skinForSetup();
    AnimationMixer* mixer() const;
    bool hasAnimations() const;
    int32_t currentAnimation() const;
    // The model's animation flags: the AnimationFlags of the table-24 row bound to the animation the mixer
    // plays now (0 without one). Bit 8 (kAmmunitionAnimationFlag) lets the character hold its skin's
    // ammunition effect while its main attack is full.
    int32_t animationFlags() const;
    static constexpr int32_t kAmmunitionAnimationFlag = 1 << 8;
    // The ammunition display of a tower row (category 4): the loading pose (11) starts again, or the
    // loaded one (12) takes over, as the main attack spends a use; the frame plays at 50 ms a stored use.
    // Gives the step the rest of the update uses.
    float showAmmunition(const ClientCharacterObject& character, float step);
    static int64_t ammunitionPosesMade();
    // The rows' flags by battle animation id (kept as addAnimation binds each row).
    static constexpr int32_t kAnimationIds = 31;
    std::array<int32_t, kAnimationIds> animationRowFlags{};

    float modelUnitScale = kModelUnitScale;
    CharacterVisual* visual = nullptr;
    const CharacterData* characterRow = nullptr;
    const Table29Data* appearanceRow = nullptr;
    String animationSuffix;
    float baseScale = 0.0f;
    float scale = 0.0f;
    bool alternateSet = false;
    CharacterPoseInputs motion;
    // The material template and suffix the model was made with (the template not owned).
    const ModelMaterial* materialTemplate = nullptr;
    String materialSuffix;
    // Written by the pose job.
    float spinAngle = 0.0f;
    float turnTime = 0.0f;
    uint32_t glowAdd = 0;
    uint32_t glowTint = 0xFFFFFFFFu;
    // The material flags of a glowing mesh (both bits): its pieces draw with glowTint as their multiplied
    // and glowAdd as their added colour (the vertices' first and second colour).
    static constexpr uint32_t kGlowingMeshFlags = (1u << 3) | (1u << 4);
    // The pieces of the last pose that took the glow colours.
    int32_t glowingPieces = 0;
    int32_t posedParts = 0;
    int32_t latePoses = 0;
    // Joined poses whose bounds the parts took (finishPose off the GPU skinning path).
    int64_t partRefreshes = 0;
    static int64_t partRefreshesMade(); // the same over every model of this process
    // The meshes the appearance's texture variant gave descriptions of their own, and those of them that
    // draw the variant's texture (0 without a variant, or when its texture is not found).
    int32_t variantMeshes = 0;
    int32_t variantTexturedMeshes = 0;
    // Models made in a texture variant, and their meshes drawn in its texture, over the process.
    static int64_t textureVariantModelsMade();
    static int64_t variantTexturedMeshesMade();
    // The model as the world view draws it (made by the battle's model list; null until then).
    std::unique_ptr<CharacterModelDraw> draw;
    // The model definition's second model (its secondModelFile), made in a battle for a character whose owner
    // player has a gadget record: assembled from that file alone, skinned once in its rest pose, and drawn
    // where the character stands by a world node of its own (secondDraw, made with draw). Null: none.
    std::unique_ptr<AssembledModel> secondNode;
    std::unique_ptr<CharacterModelSkin> secondSkin;
    std::unique_ptr<CharacterModelDraw> secondDraw;
    // Second models made since the process started.
    static int64_t secondModelsMade();
    // Each node of the second model named like a node of the character's skeleton takes that node's posed
    // matrix, and the second model is skinned anew; the nodes that followed (0: nothing changed). Main
    // thread, after the character's pose job was joined.
    int32_t followWithSecondModel();
    // Second-model poses taken from the characters' skeletons, and the nodes that followed in them, since
    // the process started.
    static int64_t secondModelPosesMade();
    static int64_t secondModelNodesFollowed();
    // The owner player's special counter last acted on: at construction the entry's (0 without a gadget
    // record), then each frame's.
    int32_t seenSpecialCount = 0;
    // Uses of the owner's special that played their pose (30) on this model, and on every model of the
    // process.
    int64_t specialUsesShown = 0;
    static int64_t specialUsesMade();
    // Times a model went into its special idle (29), over the process.
    static int64_t specialIdlesMade();
    // The still clip texture: its asked side, and the holder of its render target (drawn once: at
    // construction where a renderer is current, else by the next stage draw; its clip is let go after that
    // drawing, and clipTextureDrawn then tells whether it succeeded).
    int clipTextureSide = 4;
    std::unique_ptr<ClipHolder> clipTarget;
    bool clipTextureDrawn = false;
    // The seed the part variants were chosen with in a battle (-1: not chosen by the battle).
    int64_t partVariantSeed = -1;
    // The motion update's own state (main thread): the body animation chosen last and the one held for a
    // while, the attack clock seen last frame, the smoothed yaws (facingYaw -1 before the first frame),
    // the locomotion factor, the remaining attack pose, the last position (lastX -1 before the first
    // frame) and the horizontal speeds of the last four frames, newest last.
    uint32_t stateAnimation = 0;
    int32_t seenAttackCount = 1000000;
    float holdTime = 0.0f;
    bool poseHeld = false;
    int32_t chargeTicksSeen = 0; // the first slot's ticksToNextCharge last frame (0: no charge near)
    bool locomotionAllowed = true;
    float bodyYaw = 0.0f;
    float facingYaw = -1.0f;
    float aimYaw = 0.0f;
    float moveBlend = 1.0f;
    float attackPoseTime = 0.0f;
    float idleFidgetTime = 9999.0f;
    float stateHoldTime = 0.0f;
    uint32_t heldState = 0;
    float lastX = -1.0f;
    float lastY = -1.0f;
    float lastZ = -1.0f;
    float lastVerticalSpeed = 0.0f;
    std::array<float, 4> speedHistory{};
    // A character with a body row flies turned along its flight: the model's orientation and the smoothed
    // direction it turns about (both 0 until it flies), and the object's body state of the last frame.
    Quaternion orientation{0.0f, 0.0f, 0.0f, 0.0f};
    std::array<float, 3> flightDirection{};
    int32_t lastBodyState = 0;
    int64_t bodyTurnFrames = 0; // frames the body of a body-row character was turned by the motion update
    float lifeTime = 0.0f;
    float introProgress = 0.0f;
    float introScale = 1.0f;
    float chargeTime = 0.0f;
    bool poseFlagState = false;
    bool specialPoseOn = false;
    int32_t specialAnimation = -1;
    int32_t specialEndState = -1;
    int32_t lastAmmo = -1;
    // The level whose level parts show (-1: none chosen by the motion update yet).
    int32_t shownLevel = -1;
    // The archer's quiver parts hide while one of its volleys is out (the parts' names carry the marker).
    static constexpr const char* kCompanionPartsCharacter = "archer";
    static constexpr const char* kCompanionPartsMarker = "_quiver";
    static constexpr const char* kCompanionPartsProjectile = "arrow_volley";
    bool companionPartsShown = true;
    bool attackTrailsOn = false; // a skin of trail kind 1 shows its attack trails
    int64_t companionPartsTurns = 0; // times the marked parts were hidden or shown again
    int32_t poseJobNumber = 0; // the process-wide number of the last pose job queued for this model
    // The attack pose animation started last (-1 none) and the body animations started by switchState.
    int32_t attackAnimation = -1;
    int64_t stateSwitches = 0;
    int64_t alternateSetChanges = 0;
    int64_t queuedAttackTurns = 0; // frames the body turned toward a queued attack's point
    int64_t sequencesEnded = 0;    // attack sequences the motion update saw end (a charge let go, a reload)
    int64_t attackAnimationsStarted = 0;
    int64_t endPosesStarted = 0; // end-of-sequence poses (8, 23) started
    // The same summed over every model of this process (the battle run reports them).
    static int64_t stateSwitchesMade();
    static int64_t attackAnimationsMade();
    static int64_t endPosesMade();
    int64_t setChangePoses = 0; // going-in (6) and coming-out (7) poses asked for on set changes
    int64_t chargeLandings = 0; // charges of the first slot seen landing (they re-arm the end pose)
    static int64_t chargeLandingsSeen();
    static bool mainAttackAffordable(const ClientCharacterObject& character);
    // The draw's turn of an unanimated model without a body row: its smoothed facing when it turns freely,
    // else 180 for a side-mode row in a mirrored view, else none.
    static float unanimatedTurn(bool turnsFreely, float smoothedFacingYaw, bool sideTurn);
    // Alternate-set changes, companion-part turns and level-part choices of every model of this process.
    static int64_t alternateSetChangesMade();
    static int64_t companionPartTurnsMade();
    static int64_t levelPartChoicesMade();
    // Times a carried extra model was hidden or shown, and times the first (or the third) played its pose, by
    // the motion update.
    static int64_t extraViewTurnsMade();
    // Frames the motion update turned the body of a body-row character, over every model of this process.
    static int64_t bodyTurnsMade();
    static int64_t extraViewPlaysMade(bool third);
    // Where the model stands (logic units, before the scene's y flip): the object's position moved by the
    // visual's shake offsets, 5 logic units a unit (non-finite offsets move nothing).
    struct Placement {
        float x = 0.0f;
        float y = 0.0f;
    };
    static Placement placementOf(float x, float y, float shakeX, float shakeY);
    // Frames the shown carried model followed the character's model node (updateMotion).
    int64_t extraViewFollows = 0;
    static int64_t extraViewFollowsMade(); // the same over every model of this process
    // Places the carried model at the model node: its position, its yaw eased toward the node's (t = 5 dt)
    // and the node's scale across its first axis (x 1.25 when the third carried model exists), which the
    // effects it started and still runs take too.
    void followWithExtraView(AnimatedModelView& view, float dt);
    // The followed carried model (the first there is, while shown) takes the model node's position and
    // scale again once the node was placed for the frame (the motion update follows last frame's node);
    // its eased yaw stays. False when nothing was moved.
    bool standCarriedAtModel();
    // Hides the carried model, or shows it standing where the character's model node stands.
    void hideExtraView(AnimatedModelView* view);
    void showExtraView(AnimatedModelView* view);
    // Times a skin of trail kind 1 turned its attack trails on or off.
    static int64_t attackTrailTurnsMade();

    // The animation of that id, else for the alternate ids 18..24 the paired base animation, else null.
    AnimationLayer* findAnimationOrPaired(int32_t id) const;
    // The base id an alternate id stands for (18 -> 0, ..., 24 -> 9); other ids are their own.
    static int32_t pairedBaseId(int32_t id);
    // Stops the body animation `from` (when it is one that switchState started) and starts `to`: looping
    // from its beginning, lasting durationMs when that is positive, advanced to startMs.
    void switchState(int32_t from, int32_t to, int32_t startMs, int32_t durationMs);
    // The alternate set: the idle, locomotion and end-of-sequence animations hand their playing state
    // over to their alternates (and back).
    void enterAlternateSet();
    void leaveAlternateSet();

    // What the state choice reads of the character this frame.
    struct MotionChoice {
        bool hasUsableAttack = false;
        bool usableIsMain = false;
        bool stunned = false;
        int32_t rowKind = 0;
        bool specialMove = false;
        bool mainAttackKind2 = false;
        bool hasSuper = false;
        bool superKind2 = false;
        bool hasOwner = false;
        bool aboveGround = false;
        bool specialUnit = false;
        bool ownersFlightObject = false;
        bool moving = false;
        bool isSpecialState = false;
        bool hasReadyAttack = false;
        int32_t moveState = 0;
        bool specialCharged = false;
        bool hasSpecialIdle = false;
        bool alternate = false;
    };
    // The body state of the frame (step 9 of the motion update): may set heldState, stateHoldTime and
    // locomotionAllowed as the rules say.
    uint32_t chooseState(const MotionChoice& in);
    // The attack-start animation for the attack clock (-1 none).
    static int32_t attackStartAnimation(bool altAttack, bool isSpecialState, bool specialUnit, bool hasReadyAttack,
                                        int32_t rowKind, bool alternate);
    // Angles in degrees: into [0, 360), a difference into [-180, 180] (exactly 180 stays positive), a turn
    // of a by t of the way toward b, and a turn toward a target by at most step.
    static float wrapDegrees(float a);
    static float wrapDifference(float d);
    static float lerpAngle(float a, float b, float t);
    static float turnToward(float current, float target, float step);
    static float clampAround(float value, float centre, float limit);
    // easeOutBack(p, 0, 1, 1): the appear scale's overshoot.
    static float easeOutBack(float p);
    // The locomotion layer's playback speed (1 plays the clip as made): baseScale / scale (1 without a
    // scale), times averageSpeed / nominalSpeed when the character runs faster than its own speed, times
    // 1.2 from level 1, times the layer row's speed percent (100 when 0) / 100.
    static float locomotionRate(float baseScale, float scale, float averageSpeed, float nominalSpeed, int32_t level,
                                int32_t speedPercent);
    // The speed percent of the row a layer plays (100 for a layer without a row).
    static int32_t walkSpeedPercent(const AnimationLayer& layer);
    // The speed sample of a move over dt seconds (logic units a second); 0 when dt is not positive.
    static float sampleSpeed(float dx, float dy, float dt);
    // One frame of a body-row character's flight turn (velocity in logic units a second): taking off, the
    // direction is the flight's across the ground (y, x) times 90; on rising first, on the ground or with
    // constant steering it blends halfway toward that direction scaled by 0.666 x speed / size; the
    // orientation then turns about the direction by its length x dt degrees. Reads lastBodyState and
    // lastVerticalSpeed as the previous frame left them.
    // The rotation by `degrees` about the downward axis (0, 0, -1).
    static Quaternion turnAboutDown(float degrees);
    // The scale of a body at height z: its ground scale on the ground, its top scale at its top height.
    static float bodyScale(int32_t z, int32_t maxHeight, int32_t groundScale, int32_t topScale);
    void steerFlight(float vx, float vy, float vz, float dt, int32_t bodyState, bool onGround, bool constantSteering,
                     float size);

    // The extra models of the few characters that carry one (at most one is made).
    std::unique_ptr<AnimatedModelView> extraView1;
    std::unique_ptr<AnimatedModelView> extraView2;
    std::unique_ptr<AnimatedModelView> partsView;
    std::unique_ptr<AnimatedModelView> extraView3;
    // The carried models (extraView1, extraView2, extraView3; null where absent): the views the world
    // draws with the character, the parts model being posed with it but never shown.
    std::array<AnimatedModelView*, 3> carriedViews() const;
    // Layers the parts model took over from the model's mixer in the last joined pose.
    int32_t partsLayersFollowed = 0;
    // The extra models as one group: they take the character's attack state together.
    AnimatedModelGroup extraGroup;
    // Per frame, whether the character acts (stands after a move, attacks or dashes): as it starts to,
    // the extra models play their action (2, back to their idle 1 after it) and the blade swings (26,
    // back to its rest 25 after it).
    void followAction(bool acting);
    bool extraActing = true; // a character that appears standing does not act
    // Group state changes the character models asked for since the process started.
    static int64_t extraStatesSet();

private:
    // The motion update's steps before the pose job (main thread, the previous job joined).
    // The motion of the frame; gives the step the rest of the frame's update (the pose job) plays with.
    float stepMotion(float dt);
    // The assembled parts the motion update shows and hides (main thread, the pose job joined).
    AssembledModel* modelForMotion();
    void startAttackAnimation(int32_t id);
    // The end-of-sequence pose of that id (or its pair) from its beginning, once through.
    void startEndPose(int32_t id);
    // The special use's pose (30) from its beginning, looping, faded in from weight 0; false without it.
    bool startSpecialUse();
    struct PoseState;
    void construct();
    void makeStillClipTexture(const Table30Data* clipRow);
    void makeExtraView(const ClientBattleObject* object);
    void takeBattleOwner(const ClientBattleObject* object);
    void makeSecondModel(const String& modelText);
    // The motion values into the pose state before a job, its results back after it.
    void givePoseInputs();
    void takePoseOutputs();
    // Gives the glowing pieces of the skin the glow colours of the last pose.
    void applyGlowColours();
    std::shared_ptr<PoseState> pose_;
    std::vector<int32_t> secondFollowNodes_;
    std::shared_ptr<Task> poseResult_;
};

} // namespace ql
