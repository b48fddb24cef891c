#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/String.h"
#include "core/Vector3.h"
#include "battle_view/view/TimedEntryList.h"
#include "ui/ColorTransform.h"
#include "ui/DisplayObject.h"

// The players of the effect rows (table 7, Table07Data).
//
// An BattleEffect plays one row: it starts the row's children at their start times, each through a player
// of its own kind, places and turns them while it follows its anchor, and plays their sounds. The child
// players are a ClipEffect (steps an exported clip and tints the anchor's clips with it), a SpriteEffect
// (a sprite showing an exported clip, fading out after its duration and flying toward a target), a
// ParticleEffectPlayer (a particle effect instance made from a named definition) and a nested BattleEffect.
// A BattleEffectList is the list of running groups of one holder, with ids counting up from 1 (-1 is none).
//
// Players are updated once a frame with the elapsed milliseconds until update returns true, then deleted
// by their owner. stop lets a looping effect run out; forget must be called when an object a player
// observes goes away. Main thread only.

namespace ql {

class ClientBattleObject;
class EffectInstance;
class EffectLibrary;
class GameData;
class MovieClip;
class Table07Data;

// An object effects follow (positions in tiles, heights in tiles, directions in degrees). Its depth is
// its position across the view (its y), which also orders it among the others.
class EffectAnchor {
public:
    virtual ~EffectAnchor() = default;
    virtual float effectX() const = 0;
    virtual float effectDepth() const = 0;
    virtual float effectHeight() const { return 0.0f; }
    virtual int32_t effectDirection() const { return 0; }
    // A named point of the anchor in logic units (px, py), its height h and scale s; false when the
    // anchor has no such point (nothing is placed then).
    virtual bool resolveEffectPoint(const String& name, float& px, float& py, float& h, float& s) const;
    // The clips a clip effect tints (null when none).
    virtual MovieClip* effectMainClip() const { return nullptr; }
    virtual MovieClip* effectSecondClip() const { return nullptr; }
};

// The caller's context of a group: it learns the effect's duration and scales the sprites' texts.
class EffectContext {
public:
    virtual ~EffectContext() = default;
    float duration = 0.0f; // seconds; a group raises it to its duration hint
    float textScale = 1.0f;
};

class SpriteEffect;

// The 3-D scene sprite and particle players are attached to, once a frame. A sprite or particle instance
// the scene has taken stays there until its player goes, which hands it back (releaseSprite,
// releaseParticles); the scene must outlive the players attached to it.
// Clears the per-object byte flag of a battle view object (the mark a sprite effect sets on its clip and the
// clips below it); the object's children keep theirs.
inline void clearBattleViewFlag(Sprite& object) { object.setPlaybackMode(0); }

class EffectScene {
public:
    virtual ~EffectScene() = default;
    float viewFactorX = 1.0f;
    float viewFactorY = 1.0f;
    float scale = 1.0f;
    Vector3 cameraAxis{0.0f, 0.0f, 1.0f};
    Vector3 defaultOrientations[2] = {{0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}};
    // The display object a sprite without a parent joins when it is first attached (not owned; null: such
    // a sprite is not placed).
    Sprite* spriteLayer = nullptr;
    // Places the sprite as a billboard at the position, turned to the orientation, on the layer.
    virtual void placeBillboard(SpriteEffect& sprite, const Vector3& position, const Vector3& orientation,
                                int32_t layer, float time) = 0;
    virtual void attachParticles(EffectInstance&, int32_t /*layer*/, float /*time*/) {}
    // The player of a placed sprite or attached instance is going: the scene lets go of it.
    virtual void releaseSprite(SpriteEffect&) {}
    virtual void releaseParticles(EffectInstance&) {}
};

// The interface every effect player shares.
class EffectPlayer {
public:
    enum Kind : int32_t { kClip = 0, kSprite = 1, kParticle = 2, kGroup = 3 };

    virtual ~EffectPlayer() = default;
    virtual void stop() = 0;
    // Advances by dt milliseconds; true when the player has finished.
    virtual bool update(int32_t dt) = 0;
    virtual bool isFinished() const = 0;
    virtual void setPosition(float x, float y, float z) = 0;
    virtual void setDirection(int32_t direction) = 0;
    virtual void setLooping(bool looping) = 0;
    // The object is going away: every reference to it is dropped.
    virtual void forget(const EffectAnchor* object) = 0;
    virtual void attach(EffectScene& scene, float time) = 0;
    virtual void setScale(float s) = 0;
    virtual void setScale2(float s) = 0;
    virtual int32_t playerKind() const = 0;
    // A pair of values the battle view hands to every running part at once: (a, b) dims the part to a
    // thousandths of its strength over b milliseconds (EffectDim); parts that draw nothing ignore it.
    virtual void forward(int32_t, int32_t) {}
    // Multiplies the player's colours by (r, g, b), each 0 to 1 (nothing for players without colours).
    virtual void setColour(float, float, float) {}
};

// How strongly a part draws while the battle view dims it: from its strength when asked to the asked
// one (a thousandths, 0..1000) over the asked milliseconds (0 or less: at once). Starts at full strength.
class EffectDim {
public:
    void start(int32_t permille, int32_t ms);
    // Advances by dt milliseconds; the strength then (0..1).
    float advance(int32_t dt);
    float strength() const;

private:
    float from_ = 1.0f;
    float to_ = 1.0f;
    int32_t elapsed_ = 0;
    int32_t duration_ = 0;
};

// Steps an exported clip (never shown) over its duration and tints the anchor's clips with its first child,
// over the colours the clips had of their own: those before the effect, or the ones their owner gave them
// since (an owner that colours its clip every frame keeps its colours under the tint). The clips get their
// own colours back when the player is deleted.
class ClipEffect final : public EffectPlayer {
public:
    // A duration of -1 is the clip's own length. A non-looping clip of one frame or none is reported
    // (named by the texts); the player still finishes after its duration.
    ClipEffect(EffectAnchor* owner, std::unique_ptr<MovieClip> clip, bool looping, int32_t duration,
               const String& fileName = String(), const String& exportName = String());
    // The clip from a loaded clip file; null when the file or the export is missing.
    static std::unique_ptr<ClipEffect> create(EffectAnchor* owner, const String& fileName, const String& exportName,
                                              bool looping, int32_t duration);
    ~ClipEffect() override;

    void stop() override;
    bool update(int32_t dt) override;
    bool isFinished() const override { return finished_; }
    void setPosition(float, float, float) override {}
    void setDirection(int32_t) override {}
    void setLooping(bool looping) override { looping_ = looping; }
    void forget(const EffectAnchor* object) override;
    void attach(EffectScene&, float) override {}
    void setScale(float) override {}
    void setScale2(float) override {}
    int32_t playerKind() const override { return kClip; }

    MovieClip* clip() const { return clip_.get(); }
    int32_t duration() const { return duration_; }
    int32_t elapsed() const { return elapsed_; }

private:
    void restoreOwnerColours();

    EffectAnchor* owner_;
    std::unique_ptr<MovieClip> clip_;
    ColorTransform baseColours_[2];
    ColorTransform written_[2]; // what the tint last stored into each clip
    bool tinted_[2] = {false, false};
    int32_t elapsed_ = 0;
    int32_t duration_;
    bool looping_;
    bool finished_ = false;
};

// A sprite showing an exported clip: frames over its duration, then a fade on the last frame. As a display
// object it is an effect sprite (isEffectSprite): code that meets it in the display list reaches its effect
// operations through effectPlayerOf, and its uniform display scale is its effect scale (setScale answers
// both interfaces).
class SpriteEffect final : public Sprite, public EffectPlayer {
public:
    // A duration of -1 is the clip's own length; the clip is rotated to direction + directionOffset.
    SpriteEffect(int32_t layer, uint8_t kind, std::unique_ptr<MovieClip> clip, int32_t duration, int32_t fadeTime,
                 int32_t direction, int32_t directionOffset);
    static std::unique_ptr<SpriteEffect> create(int32_t layer, uint8_t kind, const String& fileName,
                                                const String& exportName, int32_t duration, int32_t fadeTime,
                                                int32_t direction, int32_t directionOffset);
    ~SpriteEffect() override;

    bool isEffectSprite() const override { return true; }
    void stop() override { looping_ = false; }
    bool update(int32_t dt) override;
    bool isFinished() const override { return finished_; }
    void setPosition(float x, float y, float z) override;
    void setDirection(int32_t direction) override;
    void setLooping(bool looping) override { looping_ = looping; }
    void forget(const EffectAnchor* object) override;
    void attach(EffectScene& scene, float time) override;
    // The effect's scale, for both interfaces (the display one too): shown at s times the second scale.
    void setScale(float s) override;
    void setScale2(float s) override;
    int32_t playerKind() const override { return kSprite; }
    // Dims the sprite: its alpha is multiplied by the dim's strength from its next update.
    void forward(int32_t permille, int32_t ms) override { dim_.start(permille, ms); }
    float dimStrength() const { return dim_.strength(); }
    // The sprite's clip takes the colour as its multiplier.
    void setColour(float r, float g, float b) override;

    void setFollowTarget(EffectAnchor* target) { followTarget_ = target; }
    void setSpeed(int32_t speed) { speed_ = speed; }
    // The orientation selector (0: the scene's first orientation, else its second) and the render layer.
    uint8_t kind() const { return kind_; }
    int32_t layer() const { return layer_; }
    float alpha() const { return alpha_; }
    // The scene the sprite was last placed in (null: none).
    EffectScene* placedIn() const { return placedIn_; }
    MovieClip* clip() const { return clip_.get(); }
    int32_t duration() const { return duration_; }
    int32_t currentFrame() const { return currentFrame_; }
    bool isMoving() const { return moving_; }
    const Vector3& velocity() const { return velocity_; }
    const Vector3& position() const { return position_; }

private:
    void applyRotation();
    void applyScale();

    std::unique_ptr<MovieClip> clip_;
    int32_t duration_;
    int32_t fadeTime_;
    int32_t elapsed_ = 0;
    int32_t currentFrame_ = 0;
    int32_t direction_;
    int32_t directionOffset_;
    int32_t layer_;
    uint8_t kind_;
    int32_t speed_ = 0;
    float scale_ = 1.0f;
    float scale2_ = 1.0f;
    float alpha_ = 1.0f;
    Vector3 position_;
    Vector3 velocity_;
    EffectAnchor* followTarget_ = nullptr;
    EffectScene* placedIn_ = nullptr;
    EffectDim dim_;
    bool looping_ = false;
    bool finished_ = false;
    bool moving_ = false;
};

// The effect operations of a display object: an effect sprite's own, null for any other object (and null).
EffectPlayer* effectPlayerOf(DisplayObject* object);
const EffectPlayer* effectPlayerOf(const DisplayObject* object);

// A particle effect instance played as a child of a group.
class ParticleEffectPlayer final : public EffectPlayer {
public:
    ParticleEffectPlayer(std::unique_ptr<EffectInstance> instance, int32_t direction, int32_t layer, uint8_t kind);
    ~ParticleEffectPlayer() override;

    void stop() override;
    bool update(int32_t dt) override;
    bool isFinished() const override;
    void setPosition(float x, float y, float z) override;
    void setDirection(int32_t direction) override;
    void setLooping(bool looping) override;
    void forget(const EffectAnchor*) override {}
    void attach(EffectScene& scene, float time) override;
    void setScale(float s) override;
    void setScale2(float s) override;
    int32_t playerKind() const override { return kParticle; }
    // Dims the particles: the instance's draw factor (its two scales) is multiplied by the dim's strength
    // from its next update.
    void forward(int32_t permille, int32_t ms) override { dim_.start(permille, ms); }

    EffectInstance& instance() const { return *instance_; }
    // The scene the instance was last attached to (null: none).
    EffectScene* attachedTo() const { return attachedTo_; }
    // Particle players made by this process (the battle run reports it), and those of them that play a
    // child's alternative definition (a group started mirrored).
    static int32_t playersMade();
    static int32_t alternativesMade();
    static void countAlternative();

private:
    std::unique_ptr<EffectInstance> instance_;
    EffectScene* attachedTo_ = nullptr;
    int32_t direction_;
    int32_t layer_;
    float scale_ = 1.0f;
    float scale2_ = 1.0f;
    EffectDim dim_;
    uint8_t kind_;
};

// Plays one effect row.
class BattleEffect final : public EffectPlayer {
public:
    // The id of nested groups (they belong to no list).
    static constexpr int32_t kNestedValue = 2147483647;
    // Flag bit 0: the row's alternative duration is the duration hint.
    static constexpr uint32_t kUseAlternativeDuration = 1u;

    BattleEffect(const Table07Data* row, int32_t value, EffectAnchor* anchor, bool follow, EffectContext* context,
                int32_t direction, bool preferAlternative, float x, float y, float z, uint32_t flags);
    ~BattleEffect() override;

    void stop() override;
    bool update(int32_t dt) override;
    bool isFinished() const override;
    void setPosition(float x, float y, float z) override;
    void setDirection(int32_t direction) override;
    void setLooping(bool looping) override;
    void forget(const EffectAnchor* object) override;
    void attach(EffectScene& scene, float time) override;
    void setScale(float s) override;
    void setScale2(float s) override;
    float scale() const { return scale_; }
    int32_t playerKind() const override { return kGroup; }

    // Stops the looping sounds the group started; the entries keep their handles. Returns how many it
    // asked to stop.
    int32_t stopSounds();
    // Every part and its sound stop; the group stops looping.
    void stopWithSounds();
    // The visual goes: a group anchored to it forgets it (a looping one stops), and the tag is dropped
    // when it is that visual's object id.
    void detachAnchor(const EffectAnchor* anchor, int32_t objectId);
    // Passes the pair to every started part; a part started later takes the last pair at once.
    void forward(int32_t a, int32_t b) override;
    // The group's colour (r, g, b, each 0 to 1; non-finite values count as 1): every started part takes it,
    // a part started later takes it at once.
    void setColour(float r, float g, float b) override;
    bool hasColour() const { return coloured_; }
    const std::array<float, 3>& colour() const { return colour_; }
    // The id of the object the group was started for (-1: none).
    void setTag(int32_t id) { tag_ = id; }
    int32_t tag() const { return tag_; }
    // The group no longer turns with its anchor.
    void clearTurnFlag() { turnWithAnchor_ = false; }
    bool turnsWithAnchor() const { return turnWithAnchor_; }
    // Where the group was started: mirrored (it plays the row's mirrored variant) and local (started by
    // this device for its own player, not from a snapshot).
    void setOrigin(bool mirrored, bool local) { mirrored_ = mirrored; local_ = local; }
    bool isMirrored() const { return mirrored_; }
    // A particle child tries its alternative definition first (the group was started mirrored); nested
    // groups take it over.
    bool prefersAlternative() const { return preferAlternative_; }
    bool isLocal() const { return local_; }
    float x() const { return x_; }
    float y() const { return y_; }
    float z() const { return z_; }
    int32_t direction() const { return direction_; }
    EffectAnchor* anchor() const { return anchor_; }
    // No more sounds from this group or its nested groups.
    void muteSounds();
    // Runs the group ms ahead in steps of at most 33 ms (sounds only with withSounds), then shows every
    // sprite child at that time. Nothing below the seek threshold.
    void fastForward(int32_t ms, bool withSounds);

    void setText(const String& text) { text_ = text; }
    void setTarget(EffectAnchor* target) { target_ = target; }
    void setFlat(bool flat) { flat_ = flat; }
    void setMirrorAware(bool aware) { mirrorAware_ = aware; }
    void setSpriteTimes(int32_t duration, int32_t fadeTime) { spriteDuration_ = duration; spriteFadeTime_ = fadeTime; }
    void setSeekThreshold(int32_t ms) { seekThreshold_ = ms; }

    int32_t value() const { return value_; }
    const Table07Data* row() const { return row_; }
    int32_t elapsed() const { return elapsed_; }
    bool isLooping() const { return looping_; }
    bool isFollowing() const { return follow_; }
    bool playsSounds() const { return playSounds_; }
    int32_t durationHint() const { return durationHint_; }
    int32_t entryCount() const { return static_cast<int32_t>(entries_.size()); }
    // Out of range: not started, no player, no sound.
    bool isEntryStarted(int32_t i) const { return hasEntry(i) && entries_[static_cast<size_t>(i)].started; }
    EffectPlayer* entryPlayer(int32_t i) const { return hasEntry(i) ? entries_[static_cast<size_t>(i)].player.get() : nullptr; }
    int32_t entrySoundHandle(int32_t i) const { return hasEntry(i) ? entries_[static_cast<size_t>(i)].soundHandle : -1; }
    bool hasEntry(int32_t i) const { return i >= 0 && static_cast<size_t>(i) < entries_.size(); }

    // The game's switch that plays every row's alternative effect instead.
    static void setAlternativeEffects(bool on);
    // Whether the battle view is shown mirrored (sprites of mirror-aware groups turn by 180 degrees).
    static void setViewMirrored(bool mirrored);
    static bool isViewMirrored();
    // Makes the particle instances of particle children from their definition names (null: missing).
    using ParticleSource = std::function<std::unique_ptr<EffectInstance>(const String& name)>;
    static void setParticleSource(ParticleSource source);

private:
    struct Entry {
        int32_t startTime = 0;
        std::unique_ptr<EffectPlayer> player;
        bool started = false;
        int32_t soundHandle = -1;
    };

    std::unique_ptr<EffectPlayer> createPlayer(int i);
    void place(EffectPlayer& player) const;
    void placeWhereFollowing(EffectPlayer& player) const;
    void placeAtAnchor(EffectPlayer& player) const;

    // The rows of the groups this one is nested in, outermost first: a nested row already among them
    // (a row that contains itself, directly or further down) is not started again.
    std::vector<const Table07Data*> enclosingRows_;
    bool coloured_ = false;
    std::array<float, 3> colour_{1.0f, 1.0f, 1.0f};
    int32_t tag_ = -1;
    bool forwarded_ = false; // a pair was forwarded: forwardedA_ reaches the parts started later
    int32_t forwardedA_ = 0;
    bool mirrored_ = false;
    bool local_ = false;
    String text_;
    bool pendingDurationHint_;
    int32_t durationHint_;
    int32_t elapsed_ = 0;
    const Table07Data* row_;
    EffectAnchor* anchor_;
    EffectAnchor* target_ = nullptr;
    std::vector<Entry> entries_;
    float x_;
    float y_;
    float z_;
    float scale_ = 1.0f;
    float scale2_ = 1.0f;
    int32_t direction_;
    bool looping_;
    bool follow_;
    bool turnWithAnchor_;
    bool playSounds_ = true;
    bool mirrorAware_ = true;
    bool flat_ = false;
    bool preferAlternative_;
    bool skipContextHint_ = false;
    int32_t value_;
    int32_t seekThreshold_ = 0;
    int32_t spriteDuration_ = -1;
    int32_t spriteFadeTime_ = 0;
    uint32_t flags_;
    EffectContext* context_;
};

// A particle source over the definitions of an effect library (which must outlive its use); a name it does
// not hold gives null.
BattleEffect::ParticleSource particleSourceOf(const EffectLibrary& library);

// A text that floats over the battle (a damage number, a short word), optionally over a visual it
// follows.
class BattleFloatingText {
public:
    virtual ~BattleFloatingText() = default;
    // Advances by dt milliseconds; true when the text has run out.
    virtual bool advance(int32_t dt) = 0;
    EffectAnchor* anchor = nullptr;
};

// Plays one kind of the controlled player's effect events (set up by the list's owner).
class PlayerEffectHandler {
public:
    virtual ~PlayerEffectHandler() = default;
    virtual void play(const ClientBattleObject& object) = 0;
};

// The running effect groups and floating texts of one holder (the battle view's, the HUD's effect layer's),
// in the order they were started. The id counter starts at 0 and each group takes the next number, so ids
// start at 1 and only grow: an id is never handed out twice, and -1 (or 0) is no effect.
class BattleEffectList {
public:
    // The factor from display units to effect units, set once at start-up.
    static constexpr float kDisplayScale = 1.0f / 48.0f;
    // Logic units per tile.
    static constexpr int32_t kLogicPerTile = 300;
    static constexpr int32_t kNoEffect = -1;
    // Bits 0..7 of a spawn's flags word: follow the anchor; bits 32..63: the angle in degrees.
    static constexpr uint64_t kFollowMask = 0xFFu;

    BattleEffectList() = default;
    BattleEffectList(const BattleEffectList&) = delete;
    BattleEffectList& operator=(const BattleEffectList&) = delete;

    // A group for the row at (x, y, z) logic units with the next id; `mirrored` plays the row's mirrored
    // variant, `local` marks an effect of this device's own player. Null for a null row.
    BattleEffect* spawn(const Table07Data* row, int32_t x, int32_t y, int32_t z, bool mirrored, bool local,
                        EffectAnchor* anchor, uint64_t flags);
    // The same at a point of the battle screen (converted by screenToLogic), at height 0.
    BattleEffect* spawnAtScreenPoint(const Table07Data* row, bool mirrored, bool local, EffectAnchor* anchor,
                                     int32_t followFlag, int32_t angle, float screenX, float screenY);
    BattleEffect* spawnAtScreenPointOnce(const Table07Data* row, bool mirrored, bool local, EffectAnchor* anchor,
                                         int32_t followFlag, int32_t angle, float screenX, float screenY);
    BattleEffect* spawnAtScreenPointLooping(const Table07Data* row, bool mirrored, bool local, EffectAnchor* anchor,
                                            int32_t followFlag, int32_t angle, float screenX, float screenY);
    // spawn with bits 8..31 of the flags cleared, looping until stopped.
    BattleEffect* spawnLooping(const Table07Data* row, int32_t x, int32_t y, int32_t z, bool mirrored, bool local,
                               EffectAnchor* anchor, uint64_t flags);
    // spawn at the tile (tx, ty, tz), local, not mirrored, without an anchor.
    BattleEffect* spawnAtTile(const Table07Data* row, int32_t tx, int32_t ty, int32_t tz);
    // spawn following the anchor.
    BattleEffect* spawnAnchored(const Table07Data* row, EffectAnchor* anchor);
    // A group for the row at (x, y) in display units (times kDisplayScale), with the next id as its value and
    // without an anchor; null for a null row or a position that is not a number. A holder may bind it to
    // `follow`, a stand-in anchor of its own that the group then follows (addAt's bound form).
    BattleEffect* add(const Table07Data* row, float x, float y, EffectAnchor* follow = nullptr);
    // The same at the object's stage position (its origin through localToGlobal), bound to `follow` when
    // given (the holder's stand-in for the object, which must outlive the group or be forgotten first).
    BattleEffect* addAt(const Table07Data* row, const DisplayObject& object, EffectAnchor* follow = nullptr);

    // The group of that id, or null (the id operations do nothing for an id not in the list).
    BattleEffect* find(int32_t id) const;
    void stop(int32_t id);
    // Deletes the first group of that id, or that group, and takes it out of the list (the others keep their
    // order; its looping sounds stop with it); false, nothing done, when the list has none.
    bool remove(int32_t id);
    bool removeGroup(const BattleEffect* group);
    void stopWithSounds(int32_t id);
    // The effect's looping sounds stop while its parts play on; how many were asked to stop (0: no such id).
    int32_t stopSounds(int32_t id);
    void stopAllSounds();
    int32_t lastSpawnedId() const { return lastId_; }

    // The visual goes: every group, from the last to the first, and every floating text forgets it.
    void detachAnchor(const EffectAnchor* anchor, int32_t objectId);
    void forwardToAll(int32_t a, int32_t b);

    void addFloatingText(std::unique_ptr<BattleFloatingText> text);
    // Advances the floating texts by dt milliseconds (updateFloatingTexts: by the frame's seconds), the
    // last first; those that ran out are deleted.
    void advanceFloatingTexts(int32_t dt) { floatingTexts_.advanceBy(dt); }
    void updateFloatingTexts(float seconds) { floatingTexts_.update(seconds); }
    int32_t floatingTextCount() const { return floatingTexts_.count(); }

    // The player effect handlers of kinds 1, 2 and 3 (not owned); playPlayerEffect runs the kind's
    // handler while player effects are switched on, other kinds do nothing.
    void setPlayerEffectHandler(int32_t kind, PlayerEffectHandler* handler);
    void playPlayerEffect(int32_t kind, const ClientBattleObject& object) const;
    static void setPlayerEffectsOn(bool on);
    static bool playerEffectsOn();

    // The objects of the list whose data row is `row` (0 / null for a null row or none).
    static int32_t countWithRow(const std::vector<ClientBattleObject*>& objects, const GameData* row);
    static ClientBattleObject* nthWithRow(const std::vector<ClientBattleObject*>& objects, const GameData* row,
                                          int32_t n);

    // Turns a point of the battle screen into logic units (the owner sets the screen's projection; without
    // one, the view's own scale is undone: 48 screen units a tile across, 36 down).
    using ScreenToLogic = std::function<void(float screenX, float screenY, int32_t& x, int32_t& y)>;
    void setScreenToLogic(ScreenToLogic convert) { screenToLogic_ = std::move(convert); }
    void screenToLogic(float screenX, float screenY, int32_t& x, int32_t& y) const;
    // The context every new group reports its duration to (not owned; may be null).
    void setScene(EffectContext* scene) { scene_ = scene; }

    // Advances every group by dt milliseconds, from the last to the first; finished groups are deleted.
    void update(int32_t dt);
    // Hands every group, from the last to the first, the scene and the frame time (its players place their
    // sprites and particles there).
    void attach(EffectScene& scene, float time);
    // Stops every group's sounds and deletes every group and floating text.
    void clear();

    int32_t count() const { return static_cast<int32_t>(effects_.size()); }
    int32_t capacity() const { return static_cast<int32_t>(effects_.capacity()); }
    // The i-th effect in spawn order; null out of range.
    BattleEffect* at(int32_t i) const {
        return i >= 0 && static_cast<size_t>(i) < effects_.size() ? effects_[static_cast<size_t>(i)].get() : nullptr;
    }
    // Ids handed out so far.
    int32_t groupsStarted() const { return idCounter_; }
    // Anchored groups told that their anchor went, and groups spawned following an anchor.
    int32_t anchorsDetached() const { return anchorsDetached_; }
    int32_t anchoredSpawns() const { return anchoredSpawns_; }

private:
    BattleEffect* append(std::unique_ptr<BattleEffect> effect);
    BattleEffect* spawnAtScreenPointLoopingAs(bool looping, const Table07Data* row, bool mirrored, bool local,
                                              EffectAnchor* anchor, int32_t followFlag, int32_t angle, float screenX,
                                              float screenY);

    std::vector<std::unique_ptr<BattleEffect>> effects_;
    int32_t idCounter_ = 0;
    EffectContext* scene_ = nullptr;
    int32_t lastId_ = kNoEffect;
    TimedEntryList<BattleFloatingText> floatingTexts_;
    PlayerEffectHandler* playerEffectHandlers_[3] = {nullptr, nullptr, nullptr};
    ScreenToLogic screenToLogic_;
    int32_t anchorsDetached_ = 0;
    int32_t anchoredSpawns_ = 0;
};

} // namespace ql
