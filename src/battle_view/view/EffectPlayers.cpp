/*
 * Plays battle effects: a BattleEffect starts the children of its table row one by one as their
 * start times come, and each child is a tint on the anchor's clips, a sprite, a particle instance
 * or a nested group. BattleEffectList owns the running groups; its update() steps them and erases
 * those that report their end, and its attach() hands their children to the scene for drawing.
 * Players hold bare pointers to anchors, so forget() or detachAnchor() has to reach them before an
 * anchor is destroyed. The switches for alternatives and the mirrored view, and the particle
 * source, are shared by all groups.
 */
#include "battle_view/view/EffectPlayers.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "app/SoundManager.h"
#include "battle_view/hud/HudControls.h"
#include "battle_view/state/ClientBattleObject.h"
#include "core/Log.h"
#include "data/rows/Table04Data.h"
#include "data/rows/Table07Data.h"
#include "effects/EffectDefinition.h"
#include "effects/EffectInstance.h"
#include "effects/EffectLibrary.h"
#include "ui/ClipFile.h"
#include "ui/ColorTransform.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// Logic units per tile and the height factor of anchor points.
constexpr float kEffectUnitsPerTile = 300.0f;
// Divides the height of a named anchor point in placeWhereFollowing(): a height of 180 becomes 180
// / 300 / 0.6 = 1.0.
constexpr float kEffectPointHeightFactor = 0.6f;
// Depth step that keeps a following child just in front of (or, mirrored, behind) its anchor.
constexpr float kEffectDepthStep = 0.01f;
// Longest step of a fast-forward.
constexpr int32_t kEffectSeekStep = 33;

// Read only while a BattleEffect is constructed, so a change leaves running groups on the row they
// chose.
bool gEffectAlternatives = false;
int32_t gParticlePlayersMade = 0;
int32_t gParticleAlternativesMade = 0;
// Read whenever a child is placed at its anchor, but for the half turn of a sprite only when that
// sprite is made.
bool gEffectViewMirrored = false;
// A static inside a function is built at its first use, so the source can be set from other static
// initialisers without depending on their order.
BattleEffect::ParticleSource& effectParticleSource() {
    static BattleEffect::ParticleSource source;
    return source;
}

// The clip's length in milliseconds (seconds per frame x frame count).
int32_t effectClipLength(const MovieClip& clip) {
    // The fraction is cut off: 10 frames of 0.25 s give 2500 ms. The constructors use this when
    // they are given a duration of -1.
    return static_cast<int32_t>(clip.getSecondsPerFrame() * static_cast<float>(clip.getFrameCount()) * 1000.0f);
}

// Turns the clip to the angle in degrees, keeping its position (the clip's own scale is 1).
void rotateEffectClip(MovieClip& clip, int32_t degrees) { setRotationDegrees(clip, static_cast<float>(degrees)); }

} // namespace

// An anchor without named points resolves none; placeWhereFollowing() then leaves the child where
// it was.
bool EffectAnchor::resolveEffectPoint(const String&, float&, float&, float&, float&) const { return false; }

// ---- ClipEffect ----

ClipEffect::ClipEffect(EffectAnchor* owner, std::unique_ptr<MovieClip> clip, bool looping, int32_t duration,
                       const String& fileName, const String& exportName)
    : owner_(owner), clip_(std::move(clip)), duration_(duration), looping_(looping) {
    // create() never passes a null clip, but the constructor copes with one: the duration then
    // stays as given, even -1.
    if (clip_ != nullptr) {
        clip_->resetToFirstFrame();
        if (duration_ == -1) {
            duration_ = effectClipLength(*clip_);
        }
    }
    const int frames = clip_ != nullptr ? clip_->getFrameCount() : 0;
    // With at most one frame a clip that plays once has no tint to animate; it is only logged, and
    // the effect still runs for its duration.
    if (!looping_ && frames <= 1) {
        debugLog(String::format("clip effect \"%s\" / \"%s\" has %d frame(s): nothing to step", fileName.c_str(),
                                exportName.c_str(), frames));
    }
}

// Returns null when the clip can't be made; the group then treats the child as already done.
std::unique_ptr<ClipEffect> ClipEffect::create(EffectAnchor* owner, const String& fileName, const String& exportName,
                                               bool looping, int32_t duration) {
    std::unique_ptr<MovieClip> clip = createExportedClip(fileName, exportName);
    if (clip == nullptr) {
        return nullptr;
    }
    return std::make_unique<ClipEffect>(owner, std::move(clip), looping, duration, fileName, exportName);
}

// Runs while the owner may still be alive, so forget() must have cleared owner_ if the owner went
// first.
ClipEffect::~ClipEffect() { restoreOwnerColours(); }

// Gives a clip its base colours back only if it still shows the last tint written here. Clearing
// tinted_ makes a second call do nothing.
void ClipEffect::restoreOwnerColours() {
    if (owner_ == nullptr) {
        return;
    }
    MovieClip* targets[2] = {owner_->effectMainClip(), owner_->effectSecondClip()};
    for (int t = 0; t < 2; ++t) {
        // A clip its owner coloured again since keeps that colour.
        if (tinted_[t] && targets[t] != nullptr && targets[t]->getColorTransform() == written_[t]) {
            targets[t]->setColorTransform(baseColours_[t]);
        }
        tinted_[t] = false;
    }
}

// Setting elapsed_ to the duration makes the next update() return true at once. The owner's
// colours come back only when the effect is destroyed.
void ClipEffect::stop() {
    looping_ = false;
    finished_ = true;
    elapsed_ = duration_;
}

// Steps a clip that serves as a colour track: the colours of its first child at the current frame
// are laid over the owner's two clips. The time is tested before dt is added, so the first call
// shows frame 0.
bool ClipEffect::update(int32_t dt) {
    if (owner_ == nullptr) {
        finished_ = true;
        return true;
    }
    // Wrapping before the frame is computed keeps elapsed_ below the duration, and so the frame
    // below the frame count. A duration of 0 can't be a divisor, and frame 0 is then shown
    // throughout.
    if (looping_) {
        if (duration_ == -1) {
            elapsed_ = 0;
        } else if (duration_ != 0) {
            elapsed_ %= duration_;
        }
    } else if (elapsed_ >= duration_) {
        finished_ = true;
        return true;
    }
    if (clip_ != nullptr) {
        const int frames = clip_->getFrameCount();
        // The product is taken in 64 bits so that a long time with many frames can't overflow. At
        // 500 of 1000 ms, a clip of 30 frames shows frame 15.
        const int frame = duration_ > 0 ? static_cast<int>(int64_t{elapsed_} * frames / duration_) : 0;
        clip_->gotoAndStop(frame);
        if (clip_->getNumChildren() > 0) {
            // The tint is laid over the owner's own colours of the clip: those it had when the effect first
            // tinted it, or the ones the owner gave it since (a clip still showing the last tint keeps its
            // base, so that frames do not compound it); the effect's end gives those colours back.
            const ColorTransform& tint = clip_->getChildAt(0)->getColorTransform();
            MovieClip* targets[2] = {owner_->effectMainClip(), owner_->effectSecondClip()};
            for (int t = 0; t < 2; ++t) {
                if (targets[t] == nullptr) {
                    continue;
                }
                const ColorTransform now = targets[t]->getColorTransform();
                // A colour other than the last one written means the owner has recoloured its
                // clip, so that colour becomes the new base.
                if (!tinted_[t] || now != written_[t]) {
                    tinted_[t] = true;
                    baseColours_[t] = now;
                }
                uint32_t flags = 0;
                ColorTransform::concat(written_[t], tint, baseColours_[t], flags);
                targets[t]->setColorTransform(written_[t]);
            }
        }
    }
    elapsed_ += dt;
    return false;
}

// With the owner cleared, the next update() ends the effect and the destructor leaves the clips
// alone.
void ClipEffect::forget(const EffectAnchor* object) {
    if (object == owner_) {
        owner_ = nullptr;
    }
}

// ---- SpriteEffect ----

SpriteEffect::SpriteEffect(int32_t layer, uint8_t kind, std::unique_ptr<MovieClip> clip, int32_t duration,
                           int32_t fadeTime, int32_t direction, int32_t directionOffset)
    : clip_(std::move(clip)), duration_(duration), fadeTime_(fadeTime), direction_(direction),
      directionOffset_(directionOffset), layer_(layer), kind_(kind) {
    if (clip_ != nullptr) {
        clip_->resetToFirstFrame();
        // The clip and its descendants step by elapsed time, not one frame per draw.
        clip_->setFlagRecursive(1);
        applyRotation();
        addChild(clip_.get());
        if (duration_ == -1) {
            duration_ = effectClipLength(*clip_);
        }
        // Done after the rotation and the length are settled, so the sprite shows its first frame
        // even before its first update().
        clip_->gotoAndStop(0);
    }
}

std::unique_ptr<SpriteEffect> SpriteEffect::create(int32_t layer, uint8_t kind, const String& fileName,
                                                   const String& exportName, int32_t duration, int32_t fadeTime,
                                                   int32_t direction, int32_t directionOffset) {
    std::unique_ptr<MovieClip> clip = createExportedClip(fileName, exportName);
    if (clip == nullptr) {
        return nullptr;
    }
    return std::make_unique<SpriteEffect>(layer, kind, std::move(clip), duration, fadeTime, direction,
                                          directionOffset);
}

// The scene that placed the sprite has to let go of it first, while the object is still whole. The
// clip is taken out of the children before its unique_ptr frees it.
SpriteEffect::~SpriteEffect() {
    if (placedIn_ != nullptr) {
        placedIn_->releaseSprite(*this);
    }
    removeFromParent();
    if (clip_ != nullptr) {
        removeChild(clip_.get());
    }
}

// A sprite lives for duration_ + fadeTime_ unless it loops. During the fade it holds its last
// frame and its alpha falls in a straight line to 0.
bool SpriteEffect::update(int32_t dt) {
    // A duration still at -1 here means there is no clip to take a length from, and no time limit
    // applies.
    if (duration_ != -1) {
        if (looping_) {
            if (duration_ != 0) {
                elapsed_ %= duration_;
            }
        } else if (elapsed_ >= duration_ + fadeTime_) {
            finished_ = true;
            return true;
        }
    }
    const int frames = clip_ != nullptr ? clip_->getFrameCount() : 0;
    alpha_ = 1.0f;
    if (frames >= 2) {
        if (elapsed_ < duration_) {
            currentFrame_ = duration_ > 0 ? static_cast<int32_t>(int64_t{elapsed_} * frames / duration_) : 0;
        } else {
            currentFrame_ = frames - 1;
            // With a duration of 400 and a fade of 200, at 500 ms this gives (600 - 500) / 200 =
            // 0.5. The division is skipped when there is no fade time.
            alpha_ = fadeTime_ > 0 ? static_cast<float>(duration_ + fadeTime_ - elapsed_) / static_cast<float>(fadeTime_)
                                   : 0.0f;
        }
        clip_->gotoAndStop(currentFrame_);
    }
    // With a speed set, the sprite heads for its target, and attach() turns it along this
    // velocity. The depth part is negated. If the target is forgotten, moving_ and the last
    // velocity stay.
    if (speed_ != 0) {
        if (followTarget_ != nullptr) {
            const float k = kEffectUnitsPerTile / static_cast<float>(speed_);
            velocity_ = {(followTarget_->effectX() - position_.x) * k, -(followTarget_->effectDepth() - position_.y) * k,
                         (followTarget_->effectHeight() - position_.z) * k};
            moving_ = true;
        } else if (looping_) {
            // A looping sprite whose target has gone would never run out of time, so it ends here;
            // returning true lets the group drop it in the same step.
            if (clip_ != nullptr) {
                removeChild(clip_.get());
            }
            finished_ = true;
        }
    }
    elapsed_ += dt;
    // The sprite's own fade and the dim are separate factors, and advancing the dim here ties its
    // clock to update().
    setAlpha(std::clamp(alpha_, 0.0f, 1.0f) * dim_.advance(dt));
    return finished_;
}

void SpriteEffect::setPosition(float x, float y, float z) { position_ = {x, y, z}; }

void SpriteEffect::setDirection(int32_t direction) {
    direction_ = direction;
    applyRotation();
}

void SpriteEffect::forget(const EffectAnchor* object) {
    if (object == followTarget_) {
        followTarget_ = nullptr;
    }
}

// Places the sprite for drawing and can be called every frame. A sprite without a parent goes into
// the scene's layer only if no scene has placed it yet; one that has since lost its parent is
// skipped.
void SpriteEffect::attach(EffectScene& scene, float time) {
    if (getParent() == nullptr && scene.spriteLayer != nullptr && placedIn_ == nullptr) {
        scene.spriteLayer->addChild(this);
    }
    if (getParent() == nullptr) {
        return;
    }
    // When the sprite changes scene, the old one must release it before the new one is recorded,
    // because the destructor only notifies placedIn_.
    if (placedIn_ != nullptr && placedIn_ != &scene) {
        placedIn_->releaseSprite(*this);
    }
    placedIn_ = &scene;
    const Vector3 where{position_.x * scene.viewFactorX, position_.y * scene.viewFactorY, position_.z * scene.scale};
    Vector3 orientation;
    if (moving_) {
        // The cross product is perpendicular both to the direction of travel and to the axis,
        // which is the upright axis for a nonzero kind and the camera's otherwise.
        orientation = velocity_.cross(kind_ != 0 ? Vector3{0.0f, 0.0f, 1.0f} : scene.cameraAxis);
        orientation.normalize();
    } else {
        orientation = scene.defaultOrientations[kind_ != 0 ? 1 : 0];
    }
    scene.placeBillboard(*this, where, orientation, layer_, time);
}

void SpriteEffect::setScale(float s) {
    scale_ = s;
    applyScale();
}

// Colours the clip rather than this sprite, so the alpha that update() sets on the sprite is a
// separate matter.
void SpriteEffect::setColour(float r, float g, float b) {
    if (clip_ != nullptr) clip_->colorTransform().setMultiplyRgb(r, g, b);
}

void SpriteEffect::setScale2(float s) {
    scale2_ = s;
    applyScale();
}

void SpriteEffect::applyRotation() {
    if (clip_ != nullptr) {
        rotateEffectClip(*clip_, direction_ + directionOffset_);
    }
}

// The two scales are kept apart so that an anchor point can change one without losing the other.
// The call names Sprite:: because the class's own setScale() calls applyScale() and would recurse
// without end.
void SpriteEffect::applyScale() { Sprite::setScale(scale_ * scale2_); }

// The cast relies on isEffectSprite() being true for nothing but a SpriteEffect. A null object
// gives null.
EffectPlayer* effectPlayerOf(DisplayObject* object) {
    return object != nullptr && object->isEffectSprite() ? static_cast<SpriteEffect*>(object) : nullptr;
}

const EffectPlayer* effectPlayerOf(const DisplayObject* object) {
    return object != nullptr && object->isEffectSprite() ? static_cast<const SpriteEffect*>(object) : nullptr;
}

// ---- ParticleEffectPlayer ----

ParticleEffectPlayer::ParticleEffectPlayer(std::unique_ptr<EffectInstance> instance, int32_t direction, int32_t layer,
                                           uint8_t kind)
    : instance_(std::move(instance)), direction_(direction), layer_(layer), kind_(kind) {
    // The instance must not be null, as it is used at once; createPlayer() checks this before it
    // makes a player.
    ++gParticlePlayersMade;
    instance_->rotateDegrees(direction_);
    instance_->setDrawFactor(1.0f);
}

// The body runs before the members are destroyed, so the scene lets go of the instance while it
// still exists.
ParticleEffectPlayer::~ParticleEffectPlayer() {
    if (attachedTo_ != nullptr) {
        attachedTo_->releaseParticles(*instance_);
    }
}

int32_t ParticleEffectPlayer::playersMade() { return gParticlePlayersMade; }

int32_t ParticleEffectPlayer::alternativesMade() { return gParticleAlternativesMade; }

void ParticleEffectPlayer::countAlternative() { ++gParticleAlternativesMade; }

// Marks nothing as finished: isFinished() keeps asking the instance, so the group goes on updating
// this player until the instance reports its end.
void ParticleEffectPlayer::stop() { instance_->emitter.stopTime = 0.001f; }

void EffectDim::start(int32_t permille, int32_t ms) {
    // Must be read before the fields below change. A dim from 1.0 to 0.2 that is replaced halfway
    // continues from 0.6 instead of jumping.
    from_ = strength();
    to_ = static_cast<float>(std::clamp(permille, 0, 1000)) / 1000.0f;
    elapsed_ = 0;
    // A time of 0 or less makes strength() return the new value at once.
    duration_ = std::max(ms, 0);
}

float EffectDim::advance(int32_t dt) {
    // A negative dt counts as 0, and the 64-bit sum stops at INT32_MAX instead of overflowing when
    // a dim is held for very long.
    elapsed_ = static_cast<int32_t>(std::clamp<int64_t>(int64_t{elapsed_} + std::max(dt, 0), 0, INT32_MAX));
    return strength();
}

float EffectDim::strength() const {
    if (duration_ <= 0 || elapsed_ >= duration_) {
        return to_;
    }
    // From 1.0 to 0.2 over 1000 ms, at 250 ms: 1.0 - 0.8 * 0.25 = 0.8.
    return from_ + (to_ - from_) * static_cast<float>(elapsed_) / static_cast<float>(duration_);
}

bool ParticleEffectPlayer::update(int32_t dt) {
    // The factor is built anew from its parts on each step, so dimming never accumulates. The
    // instance takes seconds, hence the 0.001 below.
    instance_->setDrawFactor(scale_ * scale2_ * dim_.advance(dt));
    instance_->update(static_cast<float>(dt) * 0.001f);
    return instance_->isFinished();
}

bool ParticleEffectPlayer::isFinished() const { return instance_->isFinished(); }

void ParticleEffectPlayer::setPosition(float x, float y, float z) { instance_->setPosition(x, y, z); }

void ParticleEffectPlayer::setDirection(int32_t direction) {
    // The instance is turned by a difference, so direction_ must always hold the angle already
    // applied: going from 30 to 90 turns it by 60.
    instance_->rotateDegrees(direction - direction_);
    direction_ = direction;
}

void ParticleEffectPlayer::setLooping(bool looping) { instance_->emitter.looping = looping; }

// Moves the instance between scenes in the same way as a sprite: the old scene releases it before
// the new one takes it.
void ParticleEffectPlayer::attach(EffectScene& scene, float time) {
    if (attachedTo_ != nullptr && attachedTo_ != &scene) {
        attachedTo_->releaseParticles(*instance_);
    }
    attachedTo_ = &scene;
    scene.attachParticles(*instance_, layer_, time);
}

void ParticleEffectPlayer::setScale(float s) {
    scale_ = s;
    // Applies at once; the next update() sets the factor again with the dim included.
    instance_->setDrawFactor(scale2_ * s);
}

void ParticleEffectPlayer::setScale2(float s) {
    scale2_ = s;
    instance_->setDrawFactor(scale_ * s);
}

// ---- BattleEffect ----

void BattleEffect::setAlternativeEffects(bool on) { gEffectAlternatives = on; }
void BattleEffect::setViewMirrored(bool mirrored) { gEffectViewMirrored = mirrored; }
bool BattleEffect::isViewMirrored() { return gEffectViewMirrored; }
// Has to be set before a particle child starts. With an empty source, createPlayer() logs the
// child and makes no player for it.
void BattleEffect::setParticleSource(ParticleSource source) { effectParticleSource() = std::move(source); }

// Only settles the row, the flags and the start times; no child is created until update(). An
// alternative row is used when the switch is on and the row has one.
BattleEffect::BattleEffect(const Table07Data* row, int32_t value, EffectAnchor* anchor, bool follow,
                         EffectContext* context, int32_t direction, bool preferAlternative, float x, float y, float z,
                         uint32_t flags)
    : row_(row != nullptr && gEffectAlternatives ? row->getAlternativeEffect() : row), anchor_(anchor), x_(x), y_(y),
      z_(z), direction_(direction), preferAlternative_(preferAlternative), value_(value), flags_(flags),
      context_(context) {
    // The row has no alternative, so the given one plays after all. If that is null too, the group
    // has no children and ends at its first update().
    if (row_ == nullptr) {
        row_ = row;
    }
    durationHint_ = row_ == nullptr ? 0 : (flags & kUseAlternativeDuration) != 0 ? row_->getDurationAlt() : row_->getDuration();
    pendingDurationHint_ = durationHint_ > 0;
    looping_ = row_ != nullptr && row_->isLooping();
    // Following needs an anchor, whether the caller or the row asks for it; place() and
    // setPosition() depend on that.
    follow_ = anchor != nullptr && (follow || (row_ != nullptr && row_->isFollow()));
    turnWithAnchor_ = anchor != nullptr && row_ != nullptr && row_->isTurnWithAnchor();
    const int count = row_ != nullptr ? row_->getChildCount() : 0;
    entries_.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        entries_[static_cast<size_t>(i)].startTime = row_->getChildStartTime(i);
    }
}

// Only looping sounds have a handle, so ending the group silences those while one-shot sounds play
// out.
BattleEffect::~BattleEffect() {
    for (Entry& entry : entries_) {
        entry.player.reset();
        if (entry.soundHandle != -1) {
            SoundManager::instance().stopSound(entry.soundHandle);
        }
    }
}

// Children not yet begun are marked as started without a player, so they never start and count as
// finished. The group then ends once the running players do, which requires looping to be off as
// well.
void BattleEffect::stop() {
    for (Entry& entry : entries_) {
        if (entry.player != nullptr) {
            entry.player->stop();
        }
        entry.started = true;
    }
    setLooping(false);
}

// Builds child i from the group's current state. Null is a normal result: the entry stays without
// a player and counts as done.
std::unique_ptr<EffectPlayer> BattleEffect::createPlayer(int i) {
    switch (row_->getChildKind(i)) {
    case kClip:
        if (anchor_ == nullptr) {
            return nullptr;
        }
        return ClipEffect::create(anchor_, row_->getChildFile(i), row_->getChildExport(i), looping_, spriteDuration_);
    case kSprite: {
        const String& file = row_->getChildFile(i);
        const String& exportName = row_->getChildExport(i);
        if (file.isEmpty() || exportName.isEmpty()) {
            return nullptr;
        }
        // Fixed for the life of the sprite and added to each direction it is given: in the
        // mirrored view a direction of 30 is drawn at 210.
        const int32_t offset = mirrorAware_ && gEffectViewMirrored ? 180 : 0;
        std::unique_ptr<SpriteEffect> sprite =
            SpriteEffect::create(row_->getChildLayer(i), row_->getChildOrientation(i) ? 1 : 0, file, exportName,
                                 spriteDuration_, spriteFadeTime_, direction_, offset);
        if (sprite == nullptr) {
            return nullptr;
        }
        sprite->setScale(row_->getChildScale(i) * scale_);
        sprite->setScale2(scale2_);
        if (!text_.isEmpty() && sprite->clip() != nullptr) {
            const String& subName = row_->getChildSubClip(i);
            // An empty sub-clip name means the text field is looked up in the sprite's own clip. A
            // missing clip or field just leaves the text out.
            MovieClip* holder = subName.isEmpty() ? sprite->clip() : sprite->clip()->findDescendantClip(subName);
            if (TextField* field = holder != nullptr ? holder->findTextField(row_->getChildTextField(i).c_str()) : nullptr) {
                field->setText(text_);
                if (context_ != nullptr) {
                    field->setScale(context_->textScale);
                }
            }
        }
        if (target_ != nullptr) {
            sprite->setFollowTarget(target_);
        }
        sprite->setSpeed(row_->getChildSpeed(i));
        return sprite;
    }
    case kParticle: {
        // A group started mirrored tries the child's alternative definition first, then its own.
        const String& alternative = row_->getChildParticleAlt(i);
        const bool tryAlternative = preferAlternative_ && !alternative.isEmpty();
        // A copy, because the fallback below replaces it and the log then shows the name that was
        // tried last.
        String name = tryAlternative ? alternative : row_->getChildParticle(i);
        const ParticleSource& source = effectParticleSource();
        std::unique_ptr<EffectInstance> instance = source ? source(name) : nullptr;
        // Recorded before the fallback, so that only alternatives really found are counted.
        const bool alternativeFound = tryAlternative && instance != nullptr;
        if (instance == nullptr && tryAlternative) {
            name = row_->getChildParticle(i);
            instance = source ? source(name) : nullptr;
        }
        if (instance == nullptr) {
            debugLog(String::format("effect \"%s\": no particle effect \"%s\"", row_->getName().c_str(), name.c_str()));
            return nullptr;
        }
        auto player = std::make_unique<ParticleEffectPlayer>(std::move(instance), direction_, row_->getChildLayer(i),
                                                             row_->getChildOrientation(i) ? 1 : 0);
        if (alternativeFound) {
            ParticleEffectPlayer::countAlternative();
        }
        player->setScale(row_->getChildScale(i) * scale_);
        player->setScale2(scale2_);
        return player;
    }
    case kGroup: {
        const Table07Data* nestedRow = row_->getChildEffect(i);
        if (nestedRow == nullptr) {
            return nullptr;
        }
        // Stops rows that contain one another from nesting without end. If A holds B and B holds
        // A, the group playing B finds A among its enclosing rows and refuses it.
        if (nestedRow == row_ || std::find(enclosingRows_.begin(), enclosingRows_.end(), nestedRow) != enclosingRows_.end()) {
            debugLog(String::format("effect \"%s\": \"%s\" contains itself, not started again", row_->getName().c_str(),
                                    nestedRow->getName().c_str()));
            return nullptr;
        }
        auto nested = std::make_unique<BattleEffect>(nestedRow, kNestedValue, anchor_, follow_, context_, direction_,
                                                    preferAlternative_, x_, y_, z_, flags_);
        nested->enclosingRows_ = enclosingRows_;
        // The chain must be complete before the nested group's first update(), since that is when
        // it creates its own children.
        nested->enclosingRows_.push_back(row_);
        nested->setScale(scale_);
        if (!playSounds_) {
            nested->muteSounds();
        }
        return nested;
    }
    default:
        return nullptr;
    }
}

// anchor_ must not be null; the callers test it. The row's height is in logic units, so 150 lifts
// the child by 0.5, and a flat effect stays at height 0.
void BattleEffect::placeAtAnchor(EffectPlayer& player) const {
    // The depth step keeps the child just in front of its anchor (behind it in the mirrored view).
    player.setPosition(anchor_->effectX(),
                       anchor_->effectDepth() + (gEffectViewMirrored ? -kEffectDepthStep : kEffectDepthStep),
                       flat_ ? 0.0f : anchor_->effectHeight() + static_cast<float>(row_->getHeight()) / kEffectUnitsPerTile);
}

void BattleEffect::placeWhereFollowing(EffectPlayer& player) const {
    const String& point = row_->getAnchorPoint();
    if (!point.isEmpty()) {
        float px = 0.0f;
        float py = 0.0f;
        float h = 0.0f;
        float s = 1.0f;
        // If the point can't be resolved at the moment, the child keeps its last position and
        // scale rather than jumping to the anchor's origin.
        if (!anchor_->resolveEffectPoint(point, px, py, h, s)) {
            return;
        }
        // The point is in logic units and its y runs the other way, hence the division by -300.
        player.setPosition(px / kEffectUnitsPerTile, py / -kEffectUnitsPerTile,
                           flat_ ? 0.0f : h / kEffectUnitsPerTile / kEffectPointHeightFactor);
        player.setScale2(s);
        return;
    }
    placeAtAnchor(player);
}

void BattleEffect::place(EffectPlayer& player) const {
    if (follow_ && anchor_ != nullptr) {
        placeWhereFollowing(player);
        if (turnWithAnchor_) {
            player.setDirection(anchor_->effectDirection());
        }
    }
}

// Starts the children that are due, then places and steps the running ones, and adds dt last. With
// steps of 33 ms, a child due at 100 starts on the fifth call, when elapsed_ is 132.
bool BattleEffect::update(int32_t dt) {
    if (pendingDurationHint_) {
        // Cleared even when the hint is skipped, so an effect that begins with a fast-forward
        // never passes its duration on.
        pendingDurationHint_ = false;
        if (!skipContextHint_ && context_ != nullptr) {
            // The context keeps the longest duration reported: a hint of 1500 raises 1.0 to 1.5 s
            // and leaves 2.0 as it is.
            context_->duration = std::max(context_->duration, static_cast<float>(durationHint_) / 1000.0f);
        }
    }
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& entry = entries_[i];
        if (entry.startTime > elapsed_) {
            continue;
        }
        if (!entry.started) {
            // Set before the child is created, so that one that can't be made isn't tried again on
            // every step.
            entry.started = true;
            entry.player = createPlayer(static_cast<int>(i));
            // Children that follow are placed by place() below. Text, colour and forwarded values
            // given before a child starts are stored and reach it on creation or here.
            if (entry.player != nullptr && !follow_) {
                entry.player->setPosition(x_, y_, z_);
            }
            if (entry.player != nullptr && forwarded_) {
                entry.player->forward(forwardedA_, 0);
            }
            if (entry.player != nullptr && coloured_) {
                entry.player->setColour(colour_[0], colour_[1], colour_[2]);
            }
            // Independent of the player, so a child with nothing to show can still play its sound.
            const Table04Data* sound = playSounds_ ? row_->getChildSound(static_cast<int>(i)) : nullptr;
            if (sound != nullptr) {
                const SoundEntry* playing = SoundManager::instance().playSoundEntry(sound, -1, -1, 1.0f, 0.0f, 1.0f);
                if (playing != nullptr && sound->isLooping()) {
                    // Only a looping sound needs stopping later; other entries keep -1.
                    entry.soundHandle = playing->id;
                }
            }
        }
        if (entry.player != nullptr) {
            // Placed before it is stepped, so a child works with the anchor's position of this
            // step. A player that ends is freed at once.
            place(*entry.player);
            if (entry.player->update(dt)) {
                entry.player.reset();
            }
        }
    }
    elapsed_ += dt;
    return isFinished();
}

// A looping group never ends by itself. Otherwise each child must have started and have no player
// left or a finished one; a group without children is finished straight away.
bool BattleEffect::isFinished() const {
    if (looping_) {
        return false;
    }
    return std::all_of(entries_.begin(), entries_.end(), [](const Entry& entry) {
        return entry.started && (entry.player == nullptr || entry.player->isFinished());
    });
}

// The position is stored even while following, because children that start after the anchor is
// forgotten are placed there.
void BattleEffect::setPosition(float x, float y, float z) {
    x_ = x;
    y_ = y;
    z_ = z;
    for (Entry& entry : entries_) {
        if (entry.player == nullptr) {
            continue;
        }
        if (follow_ && anchor_ != nullptr) {
            // Only the anchor's own position is used here; a named anchor point applies again at
            // the next update().
            placeAtAnchor(*entry.player);
        } else {
            entry.player->setPosition(x, y, z);
        }
    }
}

void BattleEffect::setDirection(int32_t direction) {
    direction_ = direction;
    for (Entry& entry : entries_) {
        if (entry.player != nullptr) {
            entry.player->setDirection(direction);
        }
    }
}

void BattleEffect::setLooping(bool looping) {
    looping_ = looping;
    for (Entry& entry : entries_) {
        if (entry.player != nullptr) {
            entry.player->setLooping(looping);
        }
    }
}

// Also passed down to the children, since tints, sprites with a target and nested groups keep
// pointers of their own.
void BattleEffect::forget(const EffectAnchor* object) {
    if (object != nullptr && object == anchor_) {
        // A looping effect that followed the anchor that went would run on for nothing: it stops. One only
        // placed at the anchor keeps its place and runs on.
        anchor_ = nullptr;
        if (follow_ && looping_) {
            stop();
        }
        // From here on, children that start take the stored position instead of the anchor's.
        follow_ = false;
    }
    if (object != nullptr && object == target_) {
        target_ = nullptr;
    }
    for (Entry& entry : entries_) {
        if (entry.player != nullptr) {
            entry.player->forget(object);
        }
    }
}

void BattleEffect::attach(EffectScene& scene, float time) {
    for (Entry& entry : entries_) {
        if (entry.player != nullptr) {
            entry.player->attach(scene, time);
        }
    }
}

void BattleEffect::setScale(float s) {
    scale_ = s;
    for (Entry& entry : entries_) {
        if (entry.player != nullptr) {
            entry.player->setScale(s);
        }
    }
}

void BattleEffect::setColour(float r, float g, float b) {
    // NaN and infinity become 1, which leaves the colour part unchanged, and the rest is clamped:
    // (2, -1, NaN) gives (1, 0, 1).
    const auto part = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; };
    colour_ = {part(r), part(g), part(b)};
    coloured_ = true;
    for (Entry& entry : entries_) {
        if (entry.player != nullptr) entry.player->setColour(colour_[0], colour_[1], colour_[2]);
    }
}

void BattleEffect::setScale2(float s) {
    scale2_ = s;
    for (Entry& entry : entries_) {
        if (entry.player != nullptr) {
            entry.player->setScale2(s);
        }
    }
}

// Covers the looping sounds of this group's own entries; those of a nested group stop when that
// group is destroyed. The handles are kept, so the result counts handles, not sounds still heard.
int32_t BattleEffect::stopSounds() {
    int32_t stopped = 0;
    for (const Entry& entry : entries_) {
        if (entry.soundHandle != -1) {
            SoundManager::instance().stopSound(entry.soundHandle);
            ++stopped;
        }
    }
    return stopped;
}

void BattleEffect::stopWithSounds() {
    stop();
    stopSounds();
}

// Besides dropping the anchor, clears the tag if it names the object that is leaving.
void BattleEffect::detachAnchor(const EffectAnchor* anchor, int32_t objectId) {
    forget(anchor);
    if (tag_ == objectId) {
        tag_ = -1;
    }
}

// Only the first value is kept; a child that starts later receives it with 0 as the second.
void BattleEffect::forward(int32_t a, int32_t b) {
    forwarded_ = true;
    forwardedA_ = a;
    for (Entry& entry : entries_) {
        if (entry.player != nullptr) {
            entry.player->forward(a, b);
        }
    }
}

// Affects sounds that have yet to start, here and in nested groups; those already playing go on.
// The cast is valid because only a group reports kGroup.
void BattleEffect::muteSounds() {
    playSounds_ = false;
    for (Entry& entry : entries_) {
        if (entry.player != nullptr && entry.player->playerKind() == kGroup) {
            static_cast<BattleEffect*>(entry.player.get())->muteSounds();
        }
    }
}

// Brings a new effect up to the present by running it in small steps, so that children start in
// order at about their own times. Times below seekThreshold_ are ignored.
void BattleEffect::fastForward(int32_t ms, bool withSounds) {
    if (ms < seekThreshold_) {
        return;
    }
    const bool playedSounds = playSounds_;
    skipContextHint_ = true;
    if (!withSounds) {
        playSounds_ = false;
    }
    for (int32_t left = ms; left > 0;) {
        // 100 ms runs as 33, 33, 33 and 1.
        const int32_t step = std::min(left, kEffectSeekStep);
        update(step);
        left -= step;
    }
    for (Entry& entry : entries_) {
        if (entry.player != nullptr && entry.player->playerKind() == kSprite) {
            if (MovieClip* clip = static_cast<SpriteEffect*>(entry.player.get())->clip()) {
                clip->gotoTime(static_cast<float>(ms) / 1000.0f);
            }
        }
    }
    playSounds_ = playedSounds;
    skipContextHint_ = false;
}

// The returned function keeps a reference to the library, so the library must outlive every use of
// the source, including the shared one if it is set there.
BattleEffect::ParticleSource particleSourceOf(const EffectLibrary& library) {
    return [&library](const String& name) -> std::unique_ptr<EffectInstance> {
        const EffectDefinition* definition = library.find(std::string(name.c_str()));
        return definition != nullptr ? definition->createInstance() : nullptr;
    };
}

// ---- BattleEffectList ----

namespace {
// Shared by all lists; playPlayerEffect() checks it on each call.
bool gBattlePlayerEffectsOn = true;
} // namespace

// The list owns the effect. The returned pointer survives growth of the vector, which moves only
// the unique_ptrs, but not the effect's removal.
BattleEffect* BattleEffectList::append(std::unique_ptr<BattleEffect> effect) {
    // The room doubles, starting at 5 effects.
    if (effects_.size() == effects_.capacity()) {
        effects_.reserve(effects_.empty() ? 5 : effects_.size() * 2);
    }
    effects_.push_back(std::move(effect));
    lastId_ = effects_.back()->value();
    return effects_.back().get();
}

// The upper 32 bits of flags carry the angle and kFollowMask picks out the follow bits: 0x5A in
// the upper half is an angle of 90. The casts bring a negative angle back unchanged.
BattleEffect* BattleEffectList::spawn(const Table07Data* row, int32_t x, int32_t y, int32_t z, bool mirrored, bool local,
                                      EffectAnchor* anchor, uint64_t flags) {
    if (row == nullptr) {
        return nullptr;
    }
    const int32_t id = idCounter_++;
    // Read before the variant is swapped in, so the start height always comes from the row the
    // caller named.
    const int32_t height = row->getHeight();
    if (mirrored && row->getVariantEffect() != nullptr) {
        row = row->getVariantEffect();
    }
    const bool follow = (flags & kFollowMask) != 0;
    const auto angle = static_cast<int32_t>(static_cast<uint32_t>(flags >> 32));
    constexpr auto tile = static_cast<float>(kLogicPerTile);
    // The height is added in 64 bits, as z may be near the end of its range. Positions go from
    // logic units to tiles.
    auto effect = std::make_unique<BattleEffect>(row, id, anchor, follow, scene_, angle, mirrored, static_cast<float>(x) / tile,
                                                 static_cast<float>(y) / tile,
                                                 static_cast<float>(static_cast<int64_t>(z) + height) / tile, 0u);
    effect->setOrigin(mirrored, local);
    // Counted by what the effect really does, since the row can ask to follow and a missing anchor
    // prevents it.
    anchoredSpawns_ += effect->isFollowing() ? 1 : 0;
    return append(std::move(effect));
}

void BattleEffectList::screenToLogic(float screenX, float screenY, int32_t& x, int32_t& y) const {
    if (screenToLogic_) {
        screenToLogic_(screenX, screenY, x, y);
        return;
    }
    // Without a converter a tile is 48 wide and 36 high on screen: the point (96, 36) is two tiles
    // across and one down, rounded to the nearest logic unit.
    x = static_cast<int32_t>(std::lround(screenX / 48.0f * static_cast<float>(kLogicPerTile)));
    y = static_cast<int32_t>(std::lround(screenY / 36.0f * static_cast<float>(kLogicPerTile)));
}

BattleEffect* BattleEffectList::spawnAtScreenPoint(const Table07Data* row, bool mirrored, bool local, EffectAnchor* anchor,
                                                   int32_t followFlag, int32_t angle, float screenX, float screenY) {
    int32_t x = 0;
    int32_t y = 0;
    screenToLogic(screenX, screenY, x, y);
    // Packs angle and follow bits in the layout spawn() takes apart.
    const uint64_t flags = (static_cast<uint64_t>(static_cast<uint32_t>(angle)) << 32) |
                           (static_cast<uint64_t>(static_cast<uint32_t>(followFlag)) & kFollowMask);
    return spawn(row, x, y, 0, mirrored, local, anchor, flags);
}

// Overrides the row's own looping setting in both directions, before the first update().
BattleEffect* BattleEffectList::spawnAtScreenPointLoopingAs(bool looping, const Table07Data* row, bool mirrored, bool local,
                                                            EffectAnchor* anchor, int32_t followFlag, int32_t angle,
                                                            float screenX, float screenY) {
    BattleEffect* effect = spawnAtScreenPoint(row, mirrored, local, anchor, followFlag, angle, screenX, screenY);
    if (effect != nullptr) {
        effect->setLooping(looping);
    }
    return effect;
}

BattleEffect* BattleEffectList::spawnAtScreenPointOnce(const Table07Data* row, bool mirrored, bool local,
                                                       EffectAnchor* anchor, int32_t followFlag, int32_t angle,
                                                       float screenX, float screenY) {
    return spawnAtScreenPointLoopingAs(false, row, mirrored, local, anchor, followFlag, angle, screenX, screenY);
}

BattleEffect* BattleEffectList::spawnAtScreenPointLooping(const Table07Data* row, bool mirrored, bool local,
                                                          EffectAnchor* anchor, int32_t followFlag, int32_t angle,
                                                          float screenX, float screenY) {
    return spawnAtScreenPointLoopingAs(true, row, mirrored, local, anchor, followFlag, angle, screenX, screenY);
}

BattleEffect* BattleEffectList::spawnLooping(const Table07Data* row, int32_t x, int32_t y, int32_t z, bool mirrored,
                                             bool local, EffectAnchor* anchor, uint64_t flags) {
    // Clears bits 8 to 31, leaving the angle and the lowest byte: 0x5A00001201 becomes
    // 0x5A00000001.
    constexpr uint64_t kMiddleBits = 0xFFFFFF00u;
    BattleEffect* effect = spawn(row, x, y, z, mirrored, local, anchor, flags & ~kMiddleBits);
    if (effect != nullptr) {
        effect->setLooping(true);
    }
    return effect;
}

BattleEffect* BattleEffectList::spawnAtTile(const Table07Data* row, int32_t tx, int32_t ty, int32_t tz) {
    return spawn(row, tx * kLogicPerTile, ty * kLogicPerTile, tz * kLogicPerTile, false, true, nullptr, 0);
}

// Starts at the origin with no follow flag, so it moves with the anchor only if the row asks for
// that.
BattleEffect* BattleEffectList::spawnAnchored(const Table07Data* row, EffectAnchor* anchor) {
    return spawn(row, 0, 0, 0, false, true, anchor, 0);
}

// Takes display units and scales them by kDisplayScale. Unlike spawn(), it adds no row height and
// picks no variant. A position that isn't finite is refused before an id is used up.
BattleEffect* BattleEffectList::add(const Table07Data* row, float x, float y, EffectAnchor* follow) {
    if (row == nullptr || !std::isfinite(x) || !std::isfinite(y)) {
        return nullptr;
    }
    return append(std::make_unique<BattleEffect>(row, idCounter_++, follow, follow != nullptr, scene_, 0, false,
                                                 x * kDisplayScale, y * kDisplayScale, 0.0f, 0u));
}

BattleEffect* BattleEffectList::addAt(const Table07Data* row, const DisplayObject& object, EffectAnchor* follow) {
    float x = 0.0f;
    float y = 0.0f;
    object.localToGlobal(0.0f, 0.0f, x, y);
    return add(row, x, y, follow);
}

// Destroys the effect at once, which also ends its looping sounds; stop() instead leaves it in the
// list until update() sees it finish.
bool BattleEffectList::remove(int32_t id) {
    const auto it = std::find_if(effects_.begin(), effects_.end(), [id](const auto& g) { return g->value() == id; });
    if (it == effects_.end()) {
        return false;
    }
    effects_.erase(it);
    return true;
}

BattleEffect* BattleEffectList::find(int32_t id) const {
    const auto it = std::find_if(effects_.begin(), effects_.end(), [id](const auto& g) { return g->value() == id; });
    return it != effects_.end() ? it->get() : nullptr;
}

void BattleEffectList::stop(int32_t id) {
    if (BattleEffect* effect = find(id)) {
        effect->stop();
    }
}

void BattleEffectList::stopWithSounds(int32_t id) {
    if (BattleEffect* effect = find(id)) {
        effect->stopWithSounds();
    }
}

int32_t BattleEffectList::stopSounds(int32_t id) {
    BattleEffect* effect = find(id);
    return effect != nullptr ? effect->stopSounds() : 0;
}

void BattleEffectList::stopAllSounds() {
    for (const auto& effect : effects_) {
        effect->stopSounds();
    }
}

// Compares the pointer without reading through it, so a group that has already gone is simply not
// found.
bool BattleEffectList::removeGroup(const BattleEffect* group) {
    const auto it = std::find_if(effects_.begin(), effects_.end(), [group](const auto& g) { return g.get() == group; });
    if (it == effects_.end()) { // also for a null group: the list holds none
        return false;
    }
    effects_.erase(it);
    return true;
}

// Must be called before the anchor is destroyed. Effects and floating texts stay in their lists
// and only lose their pointer to it.
void BattleEffectList::detachAnchor(const EffectAnchor* anchor, int32_t objectId) {
    for (size_t i = effects_.size(); i-- > 0;) {
        // Counted first, because detaching clears the anchor that is compared here.
        anchorsDetached_ += anchor != nullptr && effects_[i]->anchor() == anchor ? 1 : 0;
        effects_[i]->detachAnchor(anchor, objectId);
    }
    floatingTexts_.forEach([anchor](BattleFloatingText& text) {
        if (text.anchor == anchor) {
            text.anchor = nullptr;
        }
    });
}

void BattleEffectList::forwardToAll(int32_t a, int32_t b) {
    for (const auto& effect : effects_) {
        effect->forward(a, b);
    }
}

void BattleEffectList::addFloatingText(std::unique_ptr<BattleFloatingText> text) {
    floatingTexts_.add(std::move(text));
}

// Kinds 1 to 3 map to slots 0 to 2 and others are ignored. The list doesn't own the handler, which
// must live until it is replaced; null switches the kind off.
void BattleEffectList::setPlayerEffectHandler(int32_t kind, PlayerEffectHandler* handler) {
    if (kind >= 1 && kind <= 3) {
        playerEffectHandlers_[kind - 1] = handler;
    }
}

void BattleEffectList::playPlayerEffect(int32_t kind, const ClientBattleObject& object) const {
    if (!gBattlePlayerEffectsOn || kind < 1 || kind > 3) {
        return;
    }
    if (PlayerEffectHandler* handler = playerEffectHandlers_[kind - 1]) {
        handler->play(object);
    }
}

void BattleEffectList::setPlayerEffectsOn(bool on) { gBattlePlayerEffectsOn = on; }
bool BattleEffectList::playerEffectsOn() { return gBattlePlayerEffectsOn; }

int32_t BattleEffectList::countWithRow(const std::vector<ClientBattleObject*>& objects, const GameData* row) {
    if (row == nullptr) {
        return 0;
    }
    // Rows are matched by address, not by content, and null objects are skipped.
    return static_cast<int32_t>(std::count_if(objects.begin(), objects.end(), [row](const ClientBattleObject* o) {
        return o != nullptr && o->getData() == row;
    }));
}

ClientBattleObject* BattleEffectList::nthWithRow(const std::vector<ClientBattleObject*>& objects, const GameData* row,
                                                 int32_t n) {
    if (row == nullptr || n < 0) {
        return nullptr;
    }
    for (ClientBattleObject* object : objects) {
        // n counts from 0 and drops only on a match, because && stops earlier for other objects: n
        // = 1 returns the second match.
        if (object != nullptr && object->getData() == row && n-- == 0) {
            return object;
        }
    }
    return nullptr;
}

void BattleEffectList::update(int32_t dt) {
    // From the last to the first, so that a group may end without disturbing those still to run.
    for (size_t i = effects_.size(); i-- > 0;) {
        // Erasing shifts only the effects behind this one, which have already had their step.
        if (effects_[i]->update(dt)) {
            effects_.erase(effects_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void BattleEffectList::attach(EffectScene& scene, float time) {
    for (size_t i = effects_.size(); i-- > 0;) {
        effects_[i]->attach(scene, time);
    }
}

void BattleEffectList::clear() {
    // All looping sounds are silenced before the first effect is destroyed.
    for (const auto& group : effects_) {
        group->stopSounds();
    }
    // The last first, so that an effect never outlives one started after it.
    while (!effects_.empty()) {
        effects_.pop_back();
    }
    floatingTexts_.clear();
}

} // namespace ql
