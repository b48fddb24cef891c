#pragma once

#include <array>
#include <memory>
#include <vector>

#include "battle_view/state/BattleVisual.h"
#include "core/MulDiv.h"

// The visual of a character: its clip holders placed like every visual's, three holders of its own (the
// overlay on the ground, the health bar, the status clip), the effects it keeps by id (attack trails,
// markers, status effects) and the character's 3-D model, which it owns and moves once a frame after the
// placement. Main thread only.

namespace ql {

class CharacterData;
class CharacterModel;
class ModelMaterial;
class MovieClip;
class RowClipSprite;
class TextField;
class TileMap;
class ClientBattleState;
class ClientCharacterObject;
class Table04Data;
class Table44Data;
struct ObjectRow;
struct AbilityRowInfo;
struct BattlePlayerEntry;
class Table29Data;

class CharacterVisual final : public BattleVisual {
public:
    static constexpr int32_t kStatusEffectSlots = 37;
    static constexpr int32_t kTrailEffects = 4;

    struct StatusEffectSlot {
        int32_t effectId = BattleEffectList::kNoEffect;
        int32_t stopMode = 0;
        int32_t altStopMode = 0;
    };

    CharacterVisual(const ClientBattleObject& object, const VisualScene* scene, BattleEffectList* effects);
    ~CharacterVisual() override;

    // Stops the character's status, trail and marker effects, takes the holders' contents back and lets
    // the model go; then the root release.
    void release() override;
    void update(const ClientBattleObject& object, float dt) override;
    bool isCharacter() const override { return true; }
    int32_t layer() const override { return layerNumber; }
    VisualHolder* overlayHolder() const override { return overlay_.get(); }
    // The silhouette's layer and flag while the 2-D body has one (-1 without).
    int32_t underHolderLayer() const override { return silhouetteClip.present ? silhouetteClip.layer : -1; }
    int32_t underHolderFlag() const override { return silhouetteClip.flag; }
    // The main holder, the overlay in layer 1 with flag 1 (a 3-D character's only when it carries the ground
    // overlay clip), the silhouette, the bar in layer 6 and the status clip in its layer with flag 1.
    void drawnHolders(std::vector<DrawnHolder>& out) const override;
    bool hasModelHealthBar() const { return true; }
    // An effect anchored to a named point of the character follows that node of its model's skeleton,
    // as the model's scene node places it (the battle scene's units), with its scale; false without a
    // model, before the model stands in the scene, or without such a node.
    bool resolveEffectPoint(const String& name, float& px, float& py, float& h, float& s) const override;
    // Effects that turn with the character face its model's body: 180 minus the model's body yaw (whole
    // degrees, toward zero); 0 without a model.
    int32_t effectDirection() const override;
    // A clip effect on the character tints its 2-D body's clip (coloured anew every frame, the tint over it).
    MovieClip* effectMainClip() const override { return bodyContent.get(); }
    // The character's work of the frame before its bars and colours: the animation state, footsteps and
    // footprints, the attack pose and the attack clock.
    virtual void preUpdate(float dt);

    // The looping status effect of a slot (0..36; other slots do nothing): started only while the slot is
    // empty (how 1 turned, 0 unturned, other values spawn nothing), the slot keeping -1 when nothing
    // spawned so that a later frame tries again.
    void startStatus(int32_t slot, int32_t how, int32_t stopMode, int32_t altStopMode, const Table07Data* row);
    // Stops the slot's effect with its stop mode (the alternative one when useAlt): 0 removes it, 1 stops
    // it, 2 stops it and its sounds.
    void stopStatus(int32_t slot, bool useAlt);
    bool statusActive(int32_t slot) const;
    // The bar, its trail, the low-health warning and the charge ring of the frame.
    void updateHealthBar(float dt);
    // Damage numbers (one per hit the new snapshot reports), hit flashes, shakes and heal effects from the
    // change of hit points.
    void updateHitReactions(float dt);
    // A loss of hit points the character's row causes by itself: its poison step (a negative
    // regeneration) shows nothing at all; its decay each second (thousandths of maxHp) is never heavy.
    static bool isQuietLoss(const ObjectRow* row, int32_t loss);
    // The ammunition fills' warn colour: a is the first slot's charge, m its maximum charges for the local
    // player (local: that player's entry, null outside a battle).
    static bool ammoWarns(const ClientCharacterObject& character, int32_t a, int32_t m, const BattlePlayerEntry* local);
    // The same on a tile whose cover is given (the visual's tile under the character).
    static bool ammoWarns(const ClientCharacterObject& character, int32_t a, int32_t m, const BattlePlayerEntry* local,
                          bool coverTile);
    // Whether the arena map's tile under the logic point (x, y) hides what stands in it (outside the map or
    // without one: no).
    static bool isCoverTile(const TileMap* map, int32_t x, int32_t y);
    // The enemy mark on the fill (the local player's value 2), after the low-health colours.
    void markEnemyFill(const ClientCharacterObject& character, const ClientBattleState* state);
    // A heavy loss: 151 or more that is not the row's own decay of the second, or any loss while the hit
    // feedback level (the settings row kHitFeedbackLevelRow of table 3, its IntValue; 0 without it) is
    // kEveryHitHeavy.
    static constexpr const char* kHitFeedbackLevelRow = "HitFeedbackLevel";
    static constexpr int32_t kEveryHitHeavy = 2;
    static int32_t hitFeedbackLevel();
    static bool isHeavyLoss(const ObjectRow* row, int32_t loss, int32_t maxHp);
    static bool isHeavyLoss(const ObjectRow* row, int32_t loss, int32_t maxHp, int32_t feedbackLevel);
    // The flash, shake, push and camera pulse of a loss of d hit points.
    void reactToHitPointLoss(const ClientCharacterObject& character, int32_t d);
    void playHitSound(const ClientCharacterObject& character);
    // A floating number of the value over the bar (none when the bar has no body).
    void showDamageNumber(int32_t value);
    // The attack pose of a started attack: the attack clock starts and the body recoils along the aim.
    void onAttackStarted(int32_t recoilDistance);
    // The same with the attack's two pose rows, each played at the object along the aim (either may be
    // null); forceMuzzle is the attack row's width-bonus flag.
    void onAttackStarted(const Table07Data* effectRow, const Table07Data* secondRow, bool forceMuzzle);
    // A swing's start breaks (through the registry, with debris, forced) the destructible tiles within 4
    // tiles of the character whose centres lie within the main attack's range (sub-tiles x 100 units) and
    // half its spread (degrees) of the aim, with a clear sight line up to a tile short of them; the count
    // of tiles that reacted.
    // Other attacks, and a character without a main attack or an arena map, break none here.
    static constexpr int32_t kSwingAttackKind = 3;
    static int32_t breakTilesInCone(const ClientCharacterObject& character, int32_t aim, BattleVisualRegistry& registry);
    // Where an attack's pose effect starts from the character (logic units): ahead along the aim by the
    // row's range (sub-tiles) x 300 / 36; a muzzle as far along the aim, and to its left or right by
    // muzzleSide (the character row's muzzle offset; -1: a third of the reach).
    static IntPoint attackEffectOffset(int32_t rangeSubTiles, int32_t aim, bool muzzle, bool leftSide,
                                       int32_t muzzleSide = -1);
    // The pose row of an attack for this visual's skin, in its first or second variant: the skin's main or
    // super pose for the character's main attack or super, else the attack row's own pose; without an
    // attack the skin's main pose, else the character row's default pose. Null when none is named.
    const Table07Data* attackAnimationRow(const AbilityRowInfo* attack, bool first) const;
    // The attack row's width-bonus flag (the column the aim's strip widens by), which also puts an attack's
    // pose effects at the muzzle; false without an attack or its row.
    static bool attackWidensAim(const AbilityRowInfo* attack);
    // The effects a skin (the appearance's model definition) puts in place of the attack rows' ones, by
    // role: its effect columns Table07Row1 to 11.
    enum class SkinEffect : int32_t {
        kLockedState = 1,
        kAmmunition = 2,
        kLockRelease = 3,
        kMainPoseFirst = 4,
        kMainPoseSecond = 5,
        kSuperPoseFirst = 6,
        kSuperPoseSecond = 7,
        kMainEffectA = 8,
        kMainEffectB = 9,
        kSuperEffectA = 10,
        kSuperEffectB = 11,
    };
    const Table07Data* skinEffect(SkinEffect role) const;
    // The skin's special effect (its Table07Row27), looping in status slot 35 on a character of class 12
    // while its gauge is full.
    static constexpr int32_t kGaugeSkinClass = 12;
    static const Table07Data* gaugeFullEffect(const Table44Data* skin);
    // The skin row a player's characters wear: the partner of its chosen skin, else of its current
    // character entry's skin, else of its current character's own skin; null for no player or no skin.
    static const Table44Data* playerSkinRow(const BattlePlayerEntry* player);
    // The skin's own status effects (null: the stored row serves): its Table07Row20 shows another player's
    // status on a character (slot 2, the skin of the player the character's path names), its Table07Row21
    // status F (slot 36, the skin of the player that set it), its Table07Row22 grey (slot 12, the
    // character's own skin).
    static const Table07Data* skinOtherStatusEffect(const Table44Data* skin);
    static const Table07Data* skinSourcedStatusEffect(const Table44Data* skin);
    static const Table07Data* skinGreyEffect(const Table44Data* skin);
    // The skin's own idle, death and appear effects (its Table07Row23, 24 and 25), shown in place of the
    // character row's ones; null: the row's serve.
    static const Table07Data* skinIdleEffect(const Table44Data* skin);
    static const Table07Data* skinDeathEffect(const Table44Data* skin);
    static const Table07Data* skinAppearEffect(const Table44Data* skin);
    // The stored row a body-row character keeps in status slot 2 in an event battle (battle option
    // kEventSkinOption): the plain other-status row.
    static constexpr int32_t kEventBodyStatusRow = 45;
    // The stored grey rows: without upgrades, and for a character that took any.
    static constexpr int32_t kGreyStoredRow = 12;
    static constexpr int32_t kUpgradedGreyStoredRow = 13;
    // Repeats the attack pose of `attack` count more times, one every interval seconds (count < 1: none).
    void startBurst(const AbilityRowInfo* attack, int32_t count, float interval);
    // Turns the skin's trail effects on (each empty slot spawns its row following the visual) or off.
    void setTrailEffects(bool on);
    // The bar's effects: running out of ammunition, a segment filling up, the super becoming ready (it also
    // pulses the ammunition bar of a character whose main attack is not one bar).
    void playAmmoEmptyEffect();
    void playAmmoFullEffect();
    void playSuperReadyEffect();
    // The super meter's effects on the character: the stored ready effect when the meter turns full, and
    // the character row's own effect (its last further effect reference) after a large charge gain (false:
    // none).
    static constexpr int32_t kChargeGainEffectRef = 11;
    void playStoredEffect() { playSuperReadyEffect(); }
    bool playRowEffect();
    // Tells the player above the character that the attack has nothing to aim at: the stored text, in red,
    // as a floating text (false: no popup layer to show it on).
    static constexpr uint32_t kNoTargetTextColour = 0xFFFF2222u;
    static constexpr const char* kNoTargetText = "This attack must be aimed!";
    bool showNoTargetText();
    // The silhouette (the body seen through walls): its plain look, and the red one of a chosen target.
    void resetSilhouette();
    void highlightSilhouette();
    // The frame of a fill clip of `frames` frames for v of m: frame 0 full, frames - 1 empty (m <= 0: empty).
    static int32_t fillFrame(int32_t frames, int32_t v, int32_t m);
    // The effect row the view keeps for a fixed purpose (the numbered stored rows), null when the data
    // lacks it or n is outside 1..kStoredEffectRows.
    static constexpr int32_t kStoredEffectRows = 54;
    // The stored effect rows of the events: the pickups (kinds 0 to 3 from the first, kind 5), the two
    // landings (from the character's own move, thrown down) and the siege side's fall.
    static constexpr int32_t kFirstPickupRow = 41;
    static constexpr int32_t kAnyonePickupRow = 52;
    static constexpr int32_t kLandingRow = 53;
    static constexpr int32_t kThrownLandingRow = 54;
    // The pickup kind that flashes the body green.
    static constexpr int32_t kHealingPickupKind = 4;
    static constexpr int32_t kSiegeDeathRow = 23;
    static const Table07Data* storedEffectRow(int32_t n);
    // The score battle whose bodies keep the other team's score (a rise is a goal).
    static constexpr int32_t kFriendlyScoreMode = 16;
    // The row links a body row (a table-60 row giving the character a body of its own).
    bool hasBodyRow() const;
    // The ground shadow's scale of a body of the row's size at height z under its top height: the row's size
    // x 0.006 on the ground, half that at the top.
    static float bodyShadowScale(int32_t rowSize, int32_t z, int32_t maxHeight);
    // The body state's effects (slots 8, 9, 6 and 7) of a body-row character.
    void updateBodyStates(const ClientCharacterObject& character);
    // The level effects of a levelled character (row class 1): its first level's and a higher one's
    // (table-7 rows by name).
    static constexpr const char* kFirstLevelEffect = "level_glow";
    static constexpr const char* kHigherLevelEffect = "level_glow_high";
    // The modifier type that keeps a raging character's body from turning red.
    static constexpr int32_t kRageCalmingModifier = 5;
    // A row with a second object and side kind 2 pulses red at its last hit point (before every other colour).
    static constexpr int32_t kPulsingSideKind = 2;
    static bool pulsesAtLastHitPoint(const CharacterData* row, int32_t hitPoints);
    // The name over a team's object (row category 12): the stored text with the team's score in place of
    // its placeholder.
    static constexpr const char* kTeamObjectNameText = "TID_TEAM_OBJECT_NAME";
    static constexpr const char* kTeamObjectNamePlaceholder = "<N>";
    static String teamObjectName(const ClientBattleState& state, int32_t team);
    // The character shows grey once it took an upgrade (upgradeCount above 0), or while its owner's value
    // 129 is on and its gauge is full.
    static bool isGrey(const ClientCharacterObject& character, const BattlePlayerEntry* owner);
    // The table-7 row of that name; null for an empty or unknown name.
    static const Table07Data* effectRowNamed(const String& name);
    // The impact effect a skin (table 29) adds where its owner's shots hit a character (its ImpactEffect
    // column; null without one).
    static constexpr const char kSkinImpactColumn[] = "ImpactEffect";
    static const Table07Data* skinImpactEffect(const Table29Data* skin);

    // The names the bars are made from: the exports of the bar row's clip file by side, and the children.
    struct BarExports {
        const char* bar;
        const char* status;
    };
    static BarExports barExportsFor(bool ownTeam, bool controlled, bool markedStatus);
    // The label of a badge on the status clip: its row's value column (0 without one).
    static constexpr const char* kBadgeValueColumn = "Value";
    static String badgeLabel(const GameData& badge);
    // The ammunition variant of a main attack of c charges: 3 or 4 segments (four when the owner has a
    // bonus-charge value or c is 4) below 5 charges, else 1 (the single bar).
    static int32_t ammoVariant(int32_t charges, bool bonusCharges);
    // The bar's height over the body: the row's bar height, 20 less for team 1 in game mode 7.
    static int32_t barOffset(int32_t barHeight, int32_t gameMode, int32_t team);
    // The bar's y over a model of `modelScale` (its base scale `baseScale`): the base raised by k for each
    // scale step above the base, k 10 for a side-mode row (mode 1), 0 for row kind 5, else 90; the base as
    // it is without a base scale.
    static float barYOverModel(float barBaseY, int32_t sideMode, int32_t rowKind, float modelScale, float baseScale);
    // The process-wide phase counter starts again at 0 (a new battle run).
    static void resetPhaseOffset();

    // The visual's angles follow the object's (degrees, 0..360): the facing, the aim and a target angle
    // that events set; a step turns each at most dt x 2500 degrees (dt x 1000 for rows without speed),
    // the first step and the special state take them at once.
    void trackAngles(float dt);
    void setTargetAngle(int32_t angle);
    // The target angle takes the object's aim and the aim jumps to it.
    void startTargetTurn();

    // What the aiming code hands over for the next shot (durationMs in milliseconds).
    void setPendingShot(bool flag, int32_t value, int32_t durationMs, const GameData* attackRow);

    CharacterModel* characterModel() const { return model_.get(); }
    VisualHolder& barHolder() const { return *barHolder_; }
    VisualHolder& statusHolder() const { return *statusHolder_; }
    // The holder of the character's floating damage numbers (their text fields), over the bar.
    VisualHolder& numberHolder() const { return *numberHolder_; }
    // Character visuals made by this process (the battle run reports it).
    static int32_t visualsMade();
    // What the character visuals of this process did: status effects started, footprints left, damage
    // numbers shown, health bar changes (the fill or the trail moved).
    static constexpr size_t kSkinSources = 8; // the SkinSource values
    struct Activity {
        // The visuals made by where their skin came from (SkinSource order), and the skin of the last
        // visual made for the viewer's own character in a battle with where it came from (a SkinSource).
        std::array<int32_t, kSkinSources> skinsBySource{};
        const Table29Data* controlledSkin = nullptr;
        int32_t controlledSkinSource = 0;
        int32_t statusEffectsStarted = 0;
        int32_t footprints = 0;
        int32_t damageNumbers = 0;
        int32_t healthBarChanges = 0;
        int32_t hitReactions = 0;
        int32_t knockedBackHits = 0; // heavy hits that knocked the character back: the hard shake
        // Losses that showed nothing (the row's own poison step); enemy bars marked by the local player's
        // value 2 (purple at or below it); frames the ammunition fills showed the warn colour; one-bar
        // ammunition frames.
        int32_t quietLosses = 0;
        int32_t markedEnemyBars = 0;
        int32_t ammoWarnFrames = 0;
        int32_t oneBarAmmoFrames = 0;
        // Frames whose bar number carried a shield.
        int32_t shieldedNumbers = 0;
        // The attack side of the pre-update: poses started (a new attack action, a lock start or
        // release, a repeat of a burst), attack effects placed, footstep effects and locked-state effects.
        int32_t attackPoses = 0;
        int32_t lockPoses = 0;
        int32_t burstPoses = 0;
        int32_t attackEffects = 0;
        int32_t footstepEffects = 0;
        int32_t lockedStateEffects = 0;
        // The owner's gadget on its character: effects shown for a use spent, and held while it runs.
        int32_t modifierUseEffects = 0;
        int32_t modifierHeldEffects = 0;
        // Upgrade counters that played in as a character's upgrade count rose, and played out as it fell.
        int32_t upgradeCounterRises = 0;
        int32_t upgradeCounterFalls = 0;
        // Status slots (2, 12, 36) that showed a skin's own status effect instead of the stored row.
        int32_t skinStatusEffects = 0;
        // Frames the game-mode charge bar showed, and the rises it played up to.
        int32_t modeChargeBarFrames = 0;
        int32_t modeChargeBarRises = 0;
        // The skin's ammunition effect held on a model whose animation asks for it while the main attack is
        // full (started into its slot).
        int32_t ammunitionHeldEffects = 0;
        // Marks set on characters (each showing its marker effect).
        int32_t markers = 0;
        // Frames a body-row character showed its body state's effects, and the effects of its body event.
        int32_t bodyStateFrames = 0;
        int32_t bodyEvents = 0;
        // Visuals made with a flat body (its shadow and silhouette), and with a model tinted by the row's
        // flags (A, B or the custom tint).
        int32_t flatBodies = 0;
        int32_t tintedModels = 0;
        // Flat bodies shown by clips of their rows' body clip files; models tinted by flag A (the battle's
        // kept-colour option).
        int32_t flatBodyClips = 0;
        int32_t keptColourTints = 0;
        // Models drawn with the kept-colour override material (flag A).
        int32_t keptColourMaterials = 0;
        // Named points of the characters' models that anchored effects found.
        int32_t namedPointsFound = 0;
        // The bar's own effects: charge flashes started (the attack lock rose), ammunition running dry and
        // a segment filling up, super-ready effects.
        int32_t chargeFlashes = 0;
        int32_t ammoEmptyEffects = 0;
        int32_t ammoFullEffects = 0;
        int32_t superReadyEffects = 0;
        // Floating texts telling that an attack had nothing to aim at.
        int32_t noTargetTexts = 0;
        // Frames a character stood highlighted as the auto-aim's target.
        int32_t targetHighlights = 0;
        // Badge frame clips started again for the character's modifiers.
        int32_t badgeRestarts = 0;
        // Tiles a swing's start broke in its arc.
        int32_t coneTileBreaks = 0;
        // Death effects shown (those of the character's own row among them) and idle effects started.
        int32_t deathEffects = 0;
        int32_t ownDeathEffects = 0;
        int32_t idleEffects = 0;
        // Appear effects and sounds, death sounds of the own character (scheduled) and of the siege side,
        // pickup effects and landing effects.
        int32_t appearEffects = 0;
        int32_t appearSounds = 0;
        int32_t deathSounds = 0;
        int32_t pickupEffects = 0;
        int32_t landingEffects = 0;
        // Impact effects of the shots that hit a character, shown on it; those of the shooter's skin.
        int32_t impactEffects = 0;
        int32_t skinImpactEffects = 0;
        // The bars made: by side (the controlled character's, an ally's, an enemy's), by ammunition
        // variant (three or four segments, one bar), bars whose clip lacked its body, and frames in
        // which a bar's clips showed the visual's values.
        int32_t selfBars = 0;
        int32_t allyBars = 0;
        int32_t enemyBars = 0;
        int32_t threeSegmentBars = 0;
        int32_t fourSegmentBars = 0;
        int32_t singleAmmoBars = 0;
        int32_t barsWithoutBody = 0;
        int32_t barFramesShown = 0;
        // Heals of the controlled character that played the heal sound; heavy hits heard.
        int32_t healSounds = 0;
        int32_t hitSounds = 0;
        // Rank rows made (a player's main character in a battle), frames one showed its star, and the
        // stars that played their show animation as their row came up.
        int32_t rankRowsMade = 0;
        int32_t rankRowFrames = 0;
        int32_t rankStarShows = 0;
        // The visual level of the last star shown (0: none yet).
        int32_t rankVisualLevel = 0;
        // Frames a charging row showed its charge colour while the charge built and while it ran down;
        // the highest aura level shown; shield effects started for an owner's shield; frames a mode-28
        // clip showed (its owner's score equal to the local player's) and frames it was hidden (another score).
        int32_t chargeBuildFrames = 0;
        int32_t chargeRunDownFrames = 0;
        int32_t auraLevelShown = 0;
        int32_t shieldEffects = 0;
        int32_t modeClipFrames = 0;
        int32_t modeClipHiddenFrames = 0;
    };
    // The sound row of the controlled character's heal (table 4).
    static constexpr const char* kHealSoundRow = "character_heal";
    // The sound row of a heavy hit (table 4): scheduled at once for the controlled character while it
    // stands, played louder and lower for the own team's siege side (game mode 7, team 1).
    static constexpr const char* kHitSoundRow = "hit";
    static const Activity& activity();
    // The process-wide phase counter: 0, 25, ..., 250, then 0 again.
    static int32_t nextPhaseOffset();

    struct Tint {
        float r = 0.0f;
        float g = 0.0f;
        float b = 0.0f;
    };
    Tint ownTint;
    Tint otherTint;
    Tint specialTint{0.9f, 0.1f, 0.9f};
    Tint tint;
    int32_t layerNumber = 4;
    bool isControlled = true;
    // Put after the row's texture paths when the model's materials are set up (none by default).
    String textureSuffix;
    bool firstFrame = true;
    bool snapFacing = true;
    bool holdTarget = true;
    bool wasFullAmmo = true;
    int32_t starTick = -1;
    int32_t starCount = 0;
    float starScaleBase = 100.0f;
    int32_t lastFriendlyScore = -1;
    int32_t lastCarried = -1;
    int32_t lastPickupCount = -1; // the pickup count as the last frame saw it (-1 before the first)
    int32_t lastHp = -1;
    int32_t lastMaxHp = -1;
    int32_t lastLevel = -1;
    int32_t attackClock = -1;
    float hitFlashDecay = 1.0f;
    float shakeFrequency = 1.0f;
    int32_t phaseOffset = 0;
    std::array<StatusEffectSlot, kStatusEffectSlots> statusEffects{};
    std::array<int32_t, kTrailEffects> trailEffectIds{-1, -1, -1, -1};
    int32_t markerEffectId = BattleEffectList::kNoEffect;
    int32_t markerEffectIdA = BattleEffectList::kNoEffect;
    int32_t markerEffectIdB = BattleEffectList::kNoEffect;
    // The per-frame state of the character's bars, body and aim (read and written by its frame update);
    // a release puts it back to these defaults.
    struct FrameState {
        int32_t barColourMode = 0;
        int32_t lastCharge = 0;
        float chargeGrow = 0.0f;
        float chargeRingScale = 1.0f;
        bool lastChargeFlag = false;
        float hitFlash = 0.0f;
        float stunShakeTime = 0.0f;
        float lowHealthPhase = 0.0f;
        float recoilTime = 0.0f;
        float landingCooldown = 0.0f;
        float greyTime = 0.0f;
        int32_t damageBurstCount = 0;
        int32_t lastDamageStamp = 0;
        float shakeX = 0.0f;
        float shakeY = 0.0f;
        float shakeTilt = 0.0f;
        float damageNumberTime = 0.0f;
        float superPulseTime = 0.0f;
        float greenFlash = 0.0f;
        float pulsePhase = 0.0f;
        float trackedFacing = 0.0f;
        float trackedAim = 0.0f;
        float targetAngle = 0.0f;
        float trackedTarget = 0.0f;
        int32_t lastPlayerEffectStamp = 0;
        bool deathDone = false;
        bool introDone = false;
        bool markerOn = false;
        int32_t hitOffsetX = 0;
        int32_t hitOffsetY = 0;
        int32_t recoilX = 0;
        int32_t recoilY = 0;
        int32_t lastStatusLevel = 0;
        int32_t lastAuraLevel = 0;
        float trailDelay = 0.0f;
        float trailFrame = 0.0f;
        bool altAttack = false;
        float barScale = 1.0f;
        std::array<bool, 4> segmentFull{};
        bool linkedShown = false;
        bool bodyEventShown = false;
        float superBarScale = 1.0f;
        float superBarX = 0.0f;
        int32_t chargeBarFrame = 0;
        float barBaseY = 0.0f;
        int32_t lastUpgrades = 0;
        bool scoreRose = false;
        float starScale = 1.0f;
    };
    FrameState shown;
    // A colour as the body clip takes it: multipliers and adds, 0..255 each.
    struct ColourTransform {
        int32_t mulR = 255, mulG = 255, mulB = 255;
        int32_t addR = 0, addG = 0, addB = 0;
    };
    ColourTransform bodyColour;
    // Used for the state colour when there is no body (3-D characters).
    ColourTransform fallbackColour;
    // The 2-D body's pieces as the visual keeps them (characters without a model file): the body in the
    // main holder, its shadow laid upside down on the ground in the overlay, and a black copy a little
    // larger drawn behind it in the under holder.
    struct ClipShape {
        bool present = false;
        float scaleX = 1.0f;
        float scaleY = 1.0f;
        float skew = 0.0f;
        float x = 0.0f;
        float y = 0.0f;
        ColourTransform colour;
        float alpha = 1.0f;
        int32_t layer = 0;
        int32_t flag = 0;
    };
    ClipShape bodyClip;
    ClipShape shadowClip;
    ClipShape silhouetteClip;
    // The clips that show them: the row's body clip file's export for the visual's side (BodyClip,
    // BodyExport or BodyEnemyExport) in the main holder, its shadow export in the overlay and the body's
    // export again, black, in the under holder; null when the row names no body clip or the file lacks the
    // export. Each frame they take their shape's place, scale, skew and colour (showFlatBody).
    std::unique_ptr<MovieClip> bodyContent;
    std::unique_ptr<MovieClip> shadowContent;
    std::unique_ptr<MovieClip> silhouetteContent;
    // Where the row places the shadow before a shake moves it.
    float shadowBaseX = 0.0f;
    float shadowBaseY = 0.0f;
    // What decides a character's model tint.
    struct TintInputs {
        bool battle = false;           // a battle mode is current
        bool tintOption = false;       // the battle state's option 4
        int32_t category = -1;         // the row's category
        bool hasBodyRow = false;       // the row links a body row
        bool rowTintFlag = false;      // the row keeps its own colours
        bool rowCustomTint = false;    // the row asks for the custom tint
        bool ownTeamControlled = false;
    };
    // Flag A: the kept-colour tint; flag B: the category-18 tint.
    static bool tintFlagA(const TintInputs& in);
    static bool tintFlagB(const TintInputs& in);
    // The tint: A (0.7, 1, 1), else B (0.9, 0.1, 0.9), else the custom tint, else own or other.
    Tint chooseTint(const TintInputs& in) const;
    // Where the skin a character shows comes from.
    enum class SkinSource : int32_t {
        kNone,           // no skin: the row names none
        kChosen,         // the owner player's chosen skin
        kCharacterEntry, // the skin of the owner's current character entry
        kLinked,         // one of the two skins the owner's skin links (rows of other categories)
        kRowDefault,     // the character row's own default skin
        kEventSkin,      // the event's skin of the event's character (battle option kEventSkinOption)
        kArenaDefault,   // one of the arena's default skins (TileMapView::defaultSkins)
        kEnvironmentSkin, // the skin category-10 characters wear in the test environment
    };
    // What a character whose player gives it no skin wears before its row's own, the first rule that
    // applies: the event's character (kEventSkinCharacter) wears the event's skin (kEventSkinName) in a
    // battle with option kEventSkinOption, else the arena's first default skin; a character of category 10
    // wears kEnvironmentSkinName while the process runs against the test environment, else the arena's
    // second default skin; the arena's character (kArenaSkinCharacter) wears the arena's third default
    // skin. A rule whose skin is missing gives way to the next.
    struct SkinFallbacks {
        bool eventOption = false;
        std::array<const GameData*, 3> arenaDefaults{};
        int32_t environment = 0;
    };
    static constexpr int32_t kEventSkinOption = 17;
    // The battle option that tints the characters that keep no colours of their own (flag A, 0.7 red).
    static constexpr int32_t kKeptColourOption = 4;
    static constexpr const char kEventSkinCharacter[] = "archer";
    static constexpr const char kEventSkinName[] = "archer_ranger";
    static constexpr int32_t kSkinCategoryEnvironment = 10;
    static constexpr int32_t kTestEnvironment = 1; // LoadingState's "test" slot
    static constexpr const char kEnvironmentSkinName[] = "warden_signature";
    static constexpr const char kArenaSkinCharacter[] = "warden";
    // The server environment the process runs against (LoadingState's slot; 0 until the client sets it).
    static void setProcessEnvironment(int32_t slot);
    static int32_t processEnvironment();
    struct SkinChoice {
        const Table29Data* skin = nullptr;
        SkinSource source = SkinSource::kNone;
    };
    // The skin of a character of the row and category whose owner's entry is owner (null: no battle, or
    // the owner index names no entry). The owner's chosen skin, else its current character entry's, when
    // it dresses the row (its model definition names the row, or names none and the row is the entry's
    // current character); a row of a category other than 0 and 15 takes, instead, the linked skin of that
    // skin its SkinChoice column picks. Without one of these: the row's default skin.
    // Then the fallbacks (SkinFallbacks), then the row's default skin.
    static SkinChoice chooseSkin(const CharacterData* row, int32_t category, const BattlePlayerEntry* owner,
                                 const SkinFallbacks& fallbacks);
    static SkinChoice chooseSkin(const CharacterData* row, int32_t category, const BattlePlayerEntry* owner);
    static const char* skinSourceName(SkinSource source);
    // Builds the 2-D body, shadow and silhouette from the row (scale: the row's scale).
    void shapeFlatBody(const CharacterData& row, float scale);
    bool flagA = false;
    bool flagB = false;
    // What the body and its bars show this frame (no clips draw them yet: the view reads these).
    struct Shown {
        float alpha = 1.0f;
        float partAlpha = 1.0f;
        float barAlpha = 1.0f;
        // The character stands on a tile that hides (in a battle the arena map's cell under it, else the
        // record's cover flag).
        bool coverTile = false;
        static constexpr int32_t kBarFrames = 100;
        int32_t fillFrame = 0;
        int32_t trailFrame = 0;
        int32_t fillAddRed = 0;
        int32_t fillMulGreen = 255;
        int32_t fillMulBlue = 255;
        int32_t fillAddBlue = 0;
        bool barShown = true;
        // A body-row character's bar: no number, no trail, and its body only while hit points are missing.
        bool numberShown = true;
        bool barBodyShown = true;
        bool trailShown = true;
        bool chargeRingShown = false;
        int32_t chargeRingFrame = 0;
        float chargeRingScaleNow = 1.0f;
        bool deathShown = false;
        bool appearShown = false;
        // The bar's look by the marker's colour mode: which alternative fill shows (0 the normal fill and
        // trail, 1 B, 2 A, 3 C) and whether the ammunition bar shows.
        int32_t alternativeFill = 0;
        bool superBarShown = true;
        // The bar body's hit pulse: its add colour (0..1) and scale; the bar's height over the body.
        float barPulse = 0.0f;
        float barBodyScale = 1.0f;
        float barY = 0.0f;
        // The number the bar shows (the hit points); the shield's fill frame (kBarFrames - 1 empty).
        int32_t hpText = 0;
        int32_t shieldFrame = kBarFrames - 1;
        bool statusShown = true;
        // The controlled character's intro mark over its status clip, shown while the battle's intro
        // window runs.
        bool introShown = false;
        // The controlled character's ready mark: shown while its player's super is ready; it plays its
        // appear span (frames 0 to kReadyClipFrames - 1) each time the super becomes ready.
        bool readyShown = false;
        int32_t readyFrame = 0;
        int32_t readyPlays = 0;
        static constexpr int32_t kReadyClipFrames = 15;
        // The charge flash over the bar while the attack lock holds (it plays from frame 1 to its end).
        bool chargeFlashShown = false;
        int32_t chargeFlashFrame = 0;
        static constexpr int32_t kChargeFlashFrames = 20;
        // The ammunition bar: its pulse after the super became ready (scale and x, the bases included, add
        // red) and its segments (frame 0 empty, kSegmentFrames - 1 full), with the warn colour of their
        // fills.
        float superBarScaleNow = 1.0f;
        float superBarXNow = 0.0f;
        int32_t superBarAddRed = 0;
        static constexpr int32_t kAmmoSegments = 4;
        static constexpr int32_t kSegmentFrames = 30;
        std::array<int32_t, kAmmoSegments> segmentFrame{};
        std::array<bool, kAmmoSegments> segmentShown{};
        bool ammoWarn = false;
        // The silhouette: its scale and colour (multiply and add, 0..1).
        float silhouetteScale = 1.0f;
        Tint silhouetteMul;
        Tint silhouetteAdd;
        // The last super-ready state of the local player seen by the controlled character.
        bool superReadySeen = false;
    };
    Shown look;
    // The name over the character: its owner player's in a battle (characters of row kind 0), else empty.
    String name;
    // The name's display flag: the owner's name is a text key (a bot's), shown by its localized text.
    bool nameIsTextKey = false;
    // The text of the bar's name fields and whether it is fitted to the field: a text-key name shows its
    // localized text in the player-name format as it is; any other name loses the blocked sequence and is
    // fitted.
    static String barNameText(const String& name, bool textKey, bool& fitted);
    // What a 3-D character's model is tinted with: multipliers 0..1, adds 0..1 and alpha.
    struct ColourCarrier {
        float mulR = 1.0f, mulG = 1.0f, mulB = 1.0f;
        float addR = 0.0f, addG = 0.0f, addB = 0.0f;
        float alpha = 1.0f;
    };
    ColourCarrier modelTint;
    ColourCarrier modelFlash;
    // The colour a 3-D character's model is drawn with: the tint's multipliers under the flash's (the
    // state colour with the hit flash), the flash's adds and the tint's alpha. A tint of (0, 0, 0) is none.
    ColorTransform modelColour() const;
    // The bars (a character whose row has a bar row, in a battle): the clips the visual owns and the
    // children of them it shows its values with (null when the clip lacks them or they were deleted).
    std::unique_ptr<MovieClip> barClip;
    std::unique_ptr<MovieClip> statusClip;
    std::unique_ptr<MovieClip> overlayClip;
    // The rank row over a player's main character (in the battle view's overlay layer): its five stars,
    // the rank rows 1 to 5 (table 58, by ordinal) shown as their clips in the row's places "rank_1" to
    // "rank_5". The star the owner last reached shows for a while (rankRowRemaining).
    std::unique_ptr<MovieClip> rankRow;
    std::vector<std::unique_ptr<RowClipSprite>> rankIcons;
    static constexpr const char* kRankRowFile = "ui/battle.qc";
    static constexpr const char* kRankRowExport = "battle_rank_row";
    // The shortest time a star shows (seconds; a longer star clip shows for its own length).
    static constexpr int32_t kRankShowSeconds = 2;
    static constexpr int32_t kTicksPerSecond = 20;
    // Ticks the star still shows at tick `now` (a star clip of starSeconds, reached at starTick; 0 before it).
    static int32_t rankRowRemaining(int32_t starTick, float starSeconds, int32_t now);
    // The visual level of a rank: for ranks 1 to 5 the entry of the "RankVisualLevels" row of table 3
    // (IntValues, one per rank, clamped to 1..kMostVisualLevel; a missing row or entry gives the
    // default), kDefaultVisualLevel for any other rank. The shown star is drawn at level / default of
    // its size.
    static constexpr const char* kRankVisualLevelsRow = "RankVisualLevels";
    static constexpr int32_t kDefaultVisualLevel = 4;
    static constexpr int32_t kMostVisualLevel = 8;
    static int32_t visualLevelOfRank(int32_t rank);
    bool rankRowShown = false;
    MovieClip* barBody = nullptr;
    MovieClip* hpFill = nullptr;
    MovieClip* hpTrail = nullptr;
    MovieClip* segmentFill = nullptr;
    MovieClip* segmentTicks = nullptr;
    MovieClip* altFillA = nullptr;
    MovieClip* altFillB = nullptr;
    MovieClip* altFillC = nullptr;
    MovieClip* chargeRing = nullptr;
    MovieClip* chargeFlash = nullptr;
    MovieClip* ownMarker = nullptr;
    MovieClip* stateClipA = nullptr;
    MovieClip* stateClipB = nullptr;
    // The controlled character's intro mark (a child of its status clip), shown as look.introShown says.
    MovieClip* introMark = nullptr;
    MovieClip* badgeAFrameClip = nullptr;
    MovieClip* badgeBFrameClip = nullptr;
    MovieClip* teamBar = nullptr;
    std::array<MovieClip*, 3> teamSlots{};
    MovieClip* levelBar = nullptr;
    // The level bar (modes 11 and 27) loops its labelled range while it shows a count; a row of category
    // kLevelBarVariantCategory loops the variant's range. levelBarLoop: the range playing (-1 none, 0 the
    // bar's own, 1 the variant).
    static constexpr const char* kLevelBarLabel = "level_bar";
    static constexpr const char* kLevelBarEndLabel = "level_bar_end";
    static constexpr const char* kLevelBarVariantLabel = "level_bar_variant";
    static constexpr const char* kLevelBarVariantEndLabel = "level_bar_variant_end";
    static constexpr int32_t kLevelBarVariantCategory = 6;
    int32_t levelBarLoop = -1;
    MovieClip* levelClip = nullptr;
    MovieClip* superStateClip = nullptr;
    MovieClip* upgradeClip = nullptr;
    TextField* teamText = nullptr;
    TextField* levelBarText = nullptr;
    MovieClip* modeBar = nullptr;
    MovieClip* modeBar2 = nullptr;
    MovieClip* modeClip = nullptr;
    MovieClip* stageClip = nullptr;
    MovieClip* selfArrowA = nullptr;
    MovieClip* selfArrowB = nullptr;
    MovieClip* superBar = nullptr;
    // The ammunition bar's pieces: up to four segments with their fills, the super ring and its fill.
    struct AmmoSegments {
        std::array<MovieClip*, 4> segments{};
        std::array<MovieClip*, 4> fills{};
        MovieClip* superRing = nullptr;
        MovieClip* superRingFill = nullptr;
        int32_t count = 0; // 3 or 4 segments, 1 the single bar, 0 none
    };
    AmmoSegments ammoSegments;
    // The game-mode charge bar of the controlled character (in the modes that have one), shown by its frames.
    MovieClip* chargeBarClip = nullptr;
    TextField* hpTextField = nullptr;
    // The bar's four name fields (plain, the local player's own mark, an ally's mark, an enemy's mark).
    std::array<TextField*, 4> nameFields{};
    // The bar's status layers: 2, or 1 for a row with a body row; the scale of the status clip and overlay.
    int32_t statusLayer = 2;
    float statusScale = 1.0f;
    // The state clips' last shown state (A, B) and the pip the team bar shows (0 none, 1..3).
    bool stateAShown = false;
    bool stateBShown = false;
    int32_t teamPip = 0;

    // The pre-update's own state.
    const Table44Data* skinRow = nullptr; // the skin shown: the appearance's model definition, null none
    const Table29Data* skin = nullptr;    // the skin shown (chooseSkin), null none
    SkinSource skinSource = SkinSource::kNone;
    bool wasLocked = false;
    // The flight kind of the attack the object was last seen locked in (kept over the release frame).
    int32_t lockedFlightKind = 0;
    const AbilityRowInfo* lastAttack = nullptr; // only compared by the id and type kept with it
    int32_t lastAttackId = 0;
    int32_t lastAttackType = -1;
    bool hadAttack = false;
    int32_t attackEffectA = BattleEffectList::kNoEffect;
    int32_t attackEffectB = BattleEffectList::kNoEffect;
    int32_t burstCount = 0;
    float burstTimer = 0.0f;
    float burstInterval = 0.0f;
    const AbilityRowInfo* burstAttack = nullptr;
    bool burstActive = false;
    float scoreTime = 0.0f;
    // The body clip's frame the score pose holds (scoreTime at 30 frames a second; -1 before it).
    int32_t scorePoseFrame = -1;
    // The owner's gadget uses as of the last frame (-1 before the first): a use spends one, and the visual
    // shows the gadget's effect once on the character.
    int32_t modifierCounter = -1;
    // The slot that holds the gadget's effect on its owner's character while the gadget runs.
    static constexpr int32_t kModifierSlot = 19;
    // The player modifier whose lock shows effects of its own (on a kind-0 character), the effect rows it
    // places at the lock start (as effect A, without a kind-2 attack) and spawns at the release, and the
    // flight kind whose lock releases like a kind-2 attack's.
    static constexpr int32_t kLockModifier = 19;
    static constexpr const char* kModifierLockEffect = "zone_wisp";
    static constexpr const char* kModifierLockReleaseEffect = "teleport_shimmer";
    static constexpr int32_t kReleasedFlightKind = 16;
    // The flight kind whose attack effects ride with the character (attached, not left where they start).
    static constexpr int32_t kRidingFlightKind = 15;
    // The slot that holds the skin's ammunition effect on the model.
    static constexpr int32_t kAmmunitionSlot = 18;
    static constexpr float kBurstIntervalSeconds = 0.1f;
    int32_t animationState = 2;
    bool attackPoseRequested = false;
    bool poseStarted = false;
    float footstepTimer = 0.0f;
    int32_t footstepSide = 0;
    float elapsed = 0.0f;
    static constexpr int32_t kFootstepMs = 300;
    static constexpr int32_t kFootOffset = 60;
    // The recoil of a row that gives none (logic units).
    static constexpr int32_t kRecoilDistance = 40;
    // The main attack's charge last frame (-1 none) and the drop that tells a shot was taken.
    int32_t lastShotCharge = -1;
    // The attack lock last frame (it runs from -63 to 63; kLockUnseen before the first frame).
    static constexpr int32_t kLockUnseen = -1000;
    int32_t lastAttackLockSeen = kLockUnseen;
    static constexpr int32_t kShotChargeDrop = 500;
    bool pendingShotFlag = false;
    int32_t pendingShotValue = 0;
    float pendingShotElapsed = 0.0f;
    float pendingShotDuration = 0.0f;
    const GameData* pendingShotRow = nullptr;

private:
    void resetToConstructionDefaults();
    // Makes the bars, the status clip and the ground overlay from the row's bar row (construction step 9
    // to 12); the visual's values reach them every frame through showBarClips.
    void buildBars(const ClientBattleObject& object, const CharacterData& row, const ClientBattleState& state);
    void buildAmmunition(const ClientBattleObject& object, const BattlePlayerEntry* owner);
    void showBarClips();
    // The bar's mode counters (the stage value, the carried count on the team bar or level bar) and the
    // status clip's two state clips, from the character's record.
    void updateModeCounters(const ClientCharacterObject& character, const ClientBattleState& state);
    void releaseBars();
    // The rank row of a player's main character (construction), and its frame: the owner's star, where
    // it stands over the bar and how it shrinks away.
    void buildRankRow(const ClientBattleObject& object, const ClientBattleState& state);
    void updateRankRow(const ClientCharacterObject& character, const ClientBattleState& state, float dt);
    void updateStatusEffects(const ClientCharacterObject& character);
    // The status clip's markers of the frame in a battle: the owner's own marker and the badges' frame
    // clips, which run while the character carries modifiers.
    void updateStatusMarkers(const ClientCharacterObject& character);
    // The shake's offsets put on the 2-D body, its silhouette and the overlay's content.
    void placeShakenBody();
    // Makes the flat body's clips from the row and puts them in their holders; the clips take the shapes.
    void makeFlatBodyClips(const CharacterData& row);
    void showFlatBody();
    void updateBodyColour(const ClientCharacterObject& character, float dt);
    void updateShakes(float hitFlashBefore, float greenFlashBefore, float dt);
    void updateEvents(const ClientCharacterObject& character);
    // The name fields as the marker shows them.
    void showMarkerNames(bool marked, bool sameTeam);
    // The row's death sound as the character falls: the own character's scheduled at once, the siege
    // side's (mode 7, team 1) played with its stored effect; none once the battle is over.
    void playDeathSound(const ClientCharacterObject& character, const Table04Data* sound);
    void feedModel(const ClientCharacterObject& character);
    void updateModelColours(float flashGreen);
    void updateTrails(const ClientCharacterObject& character, int32_t s);
    // Footsteps while walking (characters without a moving trail); locked: the attack lock is set.
    void updateFootsteps(const ClientCharacterObject& character, bool locked, float dt);
    void updateAttackEffects(const ClientCharacterObject& character, bool locked);
    void updateBurst(const ClientCharacterObject& character, const Table07Data* secondRow, float dt);
    // The owner player's gadget on the character: its effect once for every use spent, and held in the
    // modifier slot while the gadget runs.
    void updateModifierEffect(const ClientCharacterObject& character);
    // The skin's ammunition effect, attached to the model and looping, while the model's animation flags
    // hold the ammunition bit and the main attack's charge is full; stopped otherwise.
    void updateAmmunitionEffect(const ClientCharacterObject& character);
    // Places an attack effect at the object (mirrored for the other team, turned with the facing) and
    // gives its id (-1 none); attached: it follows the visual.
    int32_t placeAttackEffect(const Table07Data* row, const ClientCharacterObject& character, bool attached);
    void removeAttackEffects();
    bool isMainAttack(const AbilityRowInfo* attack) const;
    bool isSuperAttack(const AbilityRowInfo* attack) const;
    // The attack is the row the main attack links (its Table20Row1).
    bool isMainLinkedAttack(const AbilityRowInfo* attack) const;
    void updateBarLook();
    // The ammunition bar of the frame: the super pulse, the segments and their effects.
    void updateAmmunition(const ClientCharacterObject& character, float dt);
public:
    // The upgrade counter on a player character's bar (category 0): it plays in from kUpgradeInLabel to
    // kUpgradeLevelsLabel as the character's upgrade count rises, out from kUpgradeOutLabel to its end as
    // the count falls to 0; standing, it shows the count's share of the row's UpgradeMaximum between the
    // levels label (full) and the frame before the out label, and the count in kUpgradeTextFormat.
    static constexpr const char* kUpgradeInLabel = "upgrade_in";
    static constexpr const char* kUpgradeLevelsLabel = "upgrade_levels";
    static constexpr const char* kUpgradeOutLabel = "upgrade_out";
    static constexpr const char* kUpgradeTextField = "upgrade_text";
    static constexpr const char* kUpgradeTextFormat = "+%d";
    // The frame the standing counter shows for count c of maximum m between the labels' frames a and b.
    static int32_t upgradeFrame(int32_t c, int32_t m, int32_t a, int32_t b);
    void updateUpgradeCounter(const ClientCharacterObject& character);
    // The game-mode charge bar over the controlled character (game mode 0): frame (n - 1) x a / b of its n
    // frames for the local player's mode charge a of b; a lower frame shows at once, a higher one is
    // played to from the frame shown.
    static int32_t modeChargeFrame(int32_t frames, int32_t charge, int32_t maximum);
    void updateModeChargeBar(const ClientBattleState* state);
    static bool hasModeChargeBar(int32_t gameMode) { return gameMode == 0; }
private:

    std::unique_ptr<VisualHolder> overlay_;
    std::unique_ptr<VisualHolder> barHolder_;
    std::unique_ptr<VisualHolder> statusHolder_;
    std::unique_ptr<VisualHolder> numberHolder_;
    // The kept-colour override material the model's pieces copy (null: none); outlives the model.
    std::unique_ptr<ModelMaterial> keptColourMaterial_;
    std::unique_ptr<CharacterModel> model_;
};

} // namespace ql
