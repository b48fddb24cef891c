/*
 * Plays a timeline of keyframes over a fixed set of owned display objects. The instance slots own
 * the objects, while the display list inherited from Sprite holds those the current frame shows,
 * so an object can be off the list and still alive. Instances are adopted first, then started;
 * after that each draw turns the time gathered so far into a frame, rebuilds the display list from
 * that frame's placements, tweens if asked and lets the base class draw. Play calls set a range
 * and a state, which the frame change checks in order to stop at the range's end. Names, flags and
 * placements refer to instances by slot index, so a slot that loses its object stays in place as
 * null.
 */
#include "ui/MovieClip.h"

#include "core/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <limits>

#include "ui/ClipFile.h"
#include "ui/ClipWidget.h"

namespace ql {

const String& MovieClip::resourceFile() const { return file_->getPath(); }

namespace {

// A placement with this index has no entry in the file's matrix or colour table and gets a
// default-built transform instead; it must be tested before the table is indexed.
constexpr uint16_t kIdentity = 0xFFFF;
// Bit 6 of an instance's flag byte; the six bits below it are the blend code. A byte of 0x43
// therefore means hidden at the start with blend code 3.
constexpr uint8_t kStartsHidden = 0x40;
constexpr uint8_t kBlendCodeMask = 0x3F;

// One lasting string, so that functions returning a reference have something to return when there
// is no name.
const String& emptyText() {
    static const String empty;
    return empty;
}

// The C++ remainder takes the sign of the dividend, so a negative one is shifted up: -1 in a count
// of 4 gives 3. The count must be above zero; draw calls this for looping ranges, which hold at
// least two frames.
int positiveMod(int value, int count) {
    const int r = value % count;
    return r < 0 ? r + count : r;
}

constexpr float kClipTwoPi = 6.28318530717959f;

// One axis of a 2x3 matrix as a length and an angle: (a, b) for x, (c, d) for y, with a = sin(angle) x
// length and b = cos(angle) x length. A zero-length axis has no angle of its own (`hasAngle` false): it
// takes the other keyframe's, so a key that grows from nothing does not spin.
struct ClipAxis {
    float length;
    float angle;
    bool hasAngle;
};

// The sine part goes first because atan2 expects it so. The angle is brought into 0 to two pi:
// (-1, 0) gives minus a quarter turn, stored as three quarters. Since each axis keeps its own
// angle, a mirrored or skewed matrix survives the split, although a length is never negative.
ClipAxis clipAxisOf(float sinPart, float cosPart) {
    ClipAxis axis{std::hypot(sinPart, cosPart), 0.0f, false};
    if (axis.length > 0.0f) {
        const float angle = std::fmod(std::atan2(sinPart, cosPart), kClipTwoPi);
        axis.angle = angle < 0.0f ? angle + kClipTwoPi : angle;
        axis.hasAngle = true;
    }
    return axis;
}

// The axis turned by the shorter way round and stretched from `from` to `to` at t; the length stays at
// the nearer key outside 0..1 while the angle goes on.
void clipTweenAxis(ClipAxis from, ClipAxis to, float t, float& sinOut, float& cosOut) {
    // After these two lines an axis missing at one key starts or ends at the other key's angle, so
    // the difference is zero and just the length changes. With both missing, both angles are zero.
    if (!from.hasAngle) from.angle = to.angle;
    if (!to.hasAngle) to.angle = from.angle;
    constexpr float kPi = kClipTwoPi / 2.0f;
    // Keeps the turn within half a circle either way. From 350 to 10 degrees the raw difference is
    // -340, which becomes +20, so the axis goes forward through zero instead of almost all the way
    // back.
    float delta = std::fmod(to.angle - from.angle, kClipTwoPi);
    if (delta > kPi) delta -= kClipTwoPi;
    if (delta < -kPi) delta += kClipTwoPi;
    const float angle = from.angle + t * delta;
    const float length = t < 0.0f ? from.length : t > 1.0f ? to.length : from.length + t * (to.length - from.length);
    sinOut = std::sin(angle) * length;
    cosOut = std::cos(angle) * length;
}

// Blends length and angle of each axis instead of the raw numbers. Between two keys half a turn
// apart the raw numbers would pass through zero and the object would collapse midway; here it
// keeps its size and turns.
Matrix2x3 interpolate(const Matrix2x3& from, const Matrix2x3& to, float t) {
    Matrix2x3 m;
    clipTweenAxis(clipAxisOf(from.a, from.b), clipAxisOf(to.a, to.b), t, m.a, m.b);
    clipTweenAxis(clipAxisOf(from.c, from.d), clipAxisOf(to.c, to.d), t, m.c, m.d);
    m.tx = t < 0.0f ? from.tx : t > 1.0f ? to.tx : from.tx + t * (to.tx - from.tx);
    m.ty = t < 0.0f ? from.ty : t > 1.0f ? to.ty : from.ty + t * (to.ty - from.ty);
    return m;
}

// A colour byte at t of the way: truncated toward zero, the later key's byte past 1.
uint8_t lerpByte(uint8_t a, uint8_t b, float t) {
    if (t > 1.0f) {
        return b;
    }
    // Between 100 and 103 at 0.5 this gives 101.5, stored as 101. A negative t could leave the
    // byte's range, so tweenToNextFrame keeps the earlier key's colour in that case and does not
    // come here.
    return static_cast<uint8_t>(static_cast<float>(a) + (static_cast<float>(b) - a) * t);
}

// The frame the step lands on, reduced into the timeline with the remainder truncated toward zero (a
// negative frame stays negative and so shows nothing anew); a timeline of no frames leaves it as it is.
int clipReduceFrame(int next, int count) {
    // Frame 12 of a 10-frame timeline becomes 2, which is how play without a range end wraps
    // round. The zero test matters because a remainder by zero is undefined.
    return count == 0 ? next : next % count;
}

} // namespace

// Keeps pointers to the file and the definition, so both must outlive the clip. No instances exist
// yet; they arrive through adoptInstance, and start then shows the first frame.
MovieClip::MovieClip(const ClipFile& file, const ClipDefinition& definition)
    : file_(&file), definition_(&definition), frameCount_(definition.frameCount) {
    instances_.reserve(definition.childIds.size());
    reserveChildren(static_cast<int>(std::min<size_t>(definition.childIds.size(), kMaxChildren)));
    // A frame rate of zero gives an endless frame: the timer in draw never reaches it, so the clip
    // stays on its frame unless moved by a call. Code that computes with the duration tests for a
    // finite value first.
    frameDuration_ = definition.frameRate == 0 ? std::numeric_limits<float>::infinity()
                                                : 1.0f / static_cast<float>(definition.frameRate);
}

std::unique_ptr<MovieClip> MovieClip::createEmpty() {
    // Shared by every empty clip and never destroyed (clips may outlive static destruction).
    static const ClipFile* const emptyFile = new ClipFile(String());
    static const ClipDefinition* const emptyDefinition = new ClipDefinition(0);
    auto clip = std::make_unique<MovieClip>(*emptyFile, *emptyDefinition);
    clip->currentFrame_ = 0;
    return clip;
}

MovieClip::~MovieClip() {
    // The instances leave this clip's child list as they are destroyed, the last first.
    while (!instances_.empty()) {
        instances_.pop_back();
    }
}

const String& MovieClip::getExportName() const {
    return definition_->exportName;
}

// The order of these calls fixes the slot index that the definition's names, flags and placements
// use. An object that could not be made should still be adopted as null, since skipping it would
// shift every later index.
void MovieClip::adoptInstance(std::unique_ptr<DisplayObject> instance) {
    instances_.push_back(std::move(instance));
}

// Call this once all instances are adopted, because gotoFrame looks up slots by placement index
// without a range check. A definition without frame starts has no placements, so its instances are
// all put on the display list here and stay there.
void MovieClip::start() {
    const std::vector<uint8_t>& flags = definition_->instanceFlags;
    for (size_t i = 0; i < instances_.size(); ++i) {
        DisplayObject* instance = instances_[i].get();
        if (instance == nullptr) {
            continue;
        }
        // An instance beyond the end of the flag list counts as zero: visible, with the normal
        // blend mode.
        const uint8_t f = i < flags.size() ? flags[i] : 0;
        if ((f & kStartsHidden) != 0) {
            instance->setVisible(false);
        }
        // The blend code names one of the renderer's blend modes; codes above 7 fall back to normal.
        const uint8_t code = f & kBlendCodeMask;
        instance->setBlendMode(code < 8 ? code : 0);
        instance->setInteractive(true);
        if (definition_->frameStarts.empty()) {
            addChild(instance);
        }
    }
    interactive_ = true;
    if (frameCount_ > 0) {
        gotoFrame(0);
    }
}

// The timer is cleared on a real change alone. Asking again for the state already in force keeps
// the part of a frame gathered so far, so repeated calls do not hold the clip back.
void MovieClip::setPlayState(uint8_t state) {
    if (playState_ != state) {
        playState_ = state;
        frameTimer_ = 0.0f;
    }
}

// Makes the display list match frame n. The stop test comes before the early return, so a clip
// already standing on the last frame of its range stops as well. A frame outside the timeline is
// ignored and the shown one stays.
void MovieClip::gotoFrame(int n) {
    if (n == rangeEnd_ && !loopRange_ && playState_ != kStopped) {
        setPlayState(kStopped);
    }
    if (n == currentFrame_ || n < 0 || n >= frameCount_) {
        return;
    }
    currentFrame_ = n;
    const std::vector<uint32_t>& starts = definition_->frameStarts;
    if (starts.empty()) {
        return; // every instance stays shown
    }
    const std::vector<Matrix2x3>& matrices = file_->matrices();
    const std::vector<ColorTransform>& colours = file_->colourTransforms();
    int p = 0;
    // The starts list needs one entry more than there are frames, as entry n + 1 closes frame n.
    // With starts of 0, 2 and 5, frame 1 owns placements 2, 3 and 4. Their order becomes the order
    // in the display list.
    for (uint32_t i = starts[static_cast<size_t>(n)]; i < starts[static_cast<size_t>(n) + 1]; ++i) {
        const ClipPlacement& placement = definition_->placements[i];
        DisplayObject* instance = instances_[static_cast<size_t>(placement.instance)].get();
        if (instance == nullptr) {
            continue;
        }
        instance->setMatrix(placement.matrix == kIdentity ? Matrix2x3{} : matrices[placement.matrix]);
        instance->setColorTransform(placement.colour == kIdentity ? ColorTransform{} : colours[placement.colour]);
        // An instance already at its position is left alone, so neighbouring frames that show the
        // same objects change transforms without touching the list.
        if (instance->getParent() != this || instance->getIndexInParent() != p) {
            addChildAt(instance, p);
        }
        // Empty slots are skipped before this point, so p counts objects really shown and the list
        // has no gaps.
        ++p;
    }
    // Everything from p on does not belong to this frame, including children added from outside.
    // Going from the back keeps the remaining indexes valid. The base version is called on
    // purpose: this class's own removeChildAt releases the instance from its slot, and a later
    // frame could not show it again.
    for (int i = getNumChildren() - 1; i >= p; --i) {
        Sprite::removeChildAt(i);
    }
}

// The range is stored before the frame changes because gotoFrame compares against it. An end of -1
// means no end, so play wraps round the timeline; looping needs a real end after the start. A
// start outside the timeline leaves the shown frame, and equal start and end mean show and stop.
void MovieClip::playRange(int start, int end, uint8_t state, bool loop) {
    rangeStart_ = start;
    rangeEnd_ = end;
    loopRange_ = loop && end != -1 && end > start;
    if (start >= 0 && start < frameCount_) {
        gotoFrame(start);
    }
    setPlayState(start == end ? static_cast<uint8_t>(kStopped) : state);
}

// Goes through playRange to drop any earlier range, so that a later resumeForward runs round the
// whole timeline instead of stopping at an old end. The zeroed timer makes a tweening clip rest
// exactly on the keyframe.
void MovieClip::gotoAndStop(int n) {
    playRange(n, -1, kPlaying, false);
    playState_ = kStopped;
    frameTimer_ = 0.0f;
}

// A label that is not found becomes -1. Without the end label, play runs on from the start with no
// end; with both missing, start equals end and the clip stops where it is.
void MovieClip::playLabelRange(const char* startLabel, const char* endLabel, bool loop) {
    playRange(getFrameIndexByLabel(startLabel), getFrameIndexByLabel(endLabel), kPlaying, loop);
}

// Runs once and rests on the last frame. A clip of one frame has equal start and end, so it is
// stopped at once.
void MovieClip::play() {
    playRange(0, frameCount_ - 1, kPlaying, false);
}

void MovieClip::stop() {
    setPlayState(kStopped);
}

const String& MovieClip::getFrameLabel(int n) const {
    static const String none;
    const std::vector<String>& labels = definition_->frameLabels;
    return n >= 0 && static_cast<size_t>(n) < labels.size() ? labels[static_cast<size_t>(n)] : none;
}

// Searches from the back, so when several frames carry the same label the last of them is found.
// Case matters, and unlabelled frames never match.
int MovieClip::getFrameIndexByLabel(const char* label) const {
    if (label == nullptr) {
        return -1;
    }
    const std::vector<String>& labels = definition_->frameLabels;
    for (int i = static_cast<int>(labels.size()) - 1; i >= 0; --i) {
        const String& l = labels[static_cast<size_t>(i)];
        if (!l.isEmpty() && std::strcmp(l.c_str(), label) == 0) {
            return i;
        }
    }
    return -1;
}

// The range is cleared before going to frame 0, so an old range ending there cannot stop the clip.
// Nested clips are reached through the slots, so those the current frame does not show are reset
// too.
void MovieClip::resetToFirstFrame() {
    rangeStart_ = 0;
    rangeEnd_ = -1;
    loopRange_ = false;
    if (frameCount_ > 0) {
        gotoFrame(0);
    }
    setPlayState(kPlaying);
    for (const auto& instance : instances_) {
        if (instance != nullptr && instance->isMovieClip()) {
            static_cast<MovieClip*>(instance.get())->resetToFirstFrame();
        }
    }
}

void MovieClip::gotoTime(float seconds) {
    int frame = 0;
    if (frameCount_ > 0 && std::isfinite(frameDuration_)) {
        // Held to a whole number of timelines first, so a huge or non-finite time converts defined.
        const double whole = std::floor(static_cast<double>(seconds) / frameDuration_);
        if (std::isfinite(whole)) {
            frame = static_cast<int>(std::fmod(whole, static_cast<double>(frameCount_)));
        }
    }
    playRange(frame, -1, kPlaying, false);
    for (const auto& instance : instances_) {
        if (instance != nullptr && instance->isMovieClip()) {
            static_cast<MovieClip*>(instance.get())->gotoTime(seconds);
        }
    }
}

// A clip whose frame time is infinite reports 0, so callers do not get an infinite length or, with
// no frames, a NaN.
float MovieClip::getDuration() const {
    return std::isfinite(frameDuration_) ? static_cast<float>(frameCount_) * frameDuration_ : 0.0f;
}

void MovieClip::resumeForward() {
    // Only the direction changes: a range in force still ends (or loops) the play.
    setPlayState(kPlaying);
}

// Walks the display list after frame 0 has been set, so the nested clips reset are those shown in
// frame 0. Unlike resetToFirstFrame, it leaves instances outside that frame as they were.
void MovieClip::resetShownToFirstFrame() {
    rangeStart_ = 0;
    rangeEnd_ = -1;
    loopRange_ = false;
    if (frameCount_ > 0) {
        gotoFrame(0);
    }
    setPlayState(kPlaying);
    for (size_t i = 0; i < children_.size(); ++i) {
        if (children_[i]->isMovieClip()) {
            static_cast<MovieClip*>(children_[i])->resetShownToFirstFrame();
        }
    }
}

// Searches depth first: an instance's own name, then everything inside it, then the next slot. A
// match nested in the first slot therefore wins over a direct child of that name in the second.
// Instances not shown are found too.
DisplayObject* MovieClip::findDescendantByName(const String& name) const {
    const std::vector<String>& names = definition_->childNames;
    for (size_t i = 0; i < instances_.size(); ++i) {
        DisplayObject* instance = instances_[i].get();
        if (instance == nullptr) {
            continue;
        }
        if (i < names.size() && names[i] == name) {
            return instance;
        }
        if (instance->isMovieClip()) {
            if (DisplayObject* found = static_cast<MovieClip*>(instance)->findDescendantByName(name)) {
                return found;
            }
        }
    }
    return nullptr;
}

// Tests just the first object found under the name. If that is not a clip the answer is null, even
// when a clip of the same name lies further on.
MovieClip* MovieClip::findDescendantClip(const String& name) const {
    DisplayObject* found = findDescendantByName(name);
    return found != nullptr && found->isMovieClip() ? static_cast<MovieClip*>(found) : nullptr;
}

// Zero, negative and NaN values are refused because draw divides by the frame time. A positive
// value also sets a clip in motion whose frame rate was zero.
void MovieClip::setFrameTime(float seconds) {
    if (seconds > 0.0f) {
        frameDuration_ = seconds;
    }
}

void setFrameTimeRecursive(MovieClip& clip, float seconds) {
    clip.setFrameTime(seconds);
    for (int i = 0; i < clip.getInstanceCount(); ++i) {
        if (DisplayObject* child = clip.getInstance(i); child != nullptr && child->isMovieClip()) {
            setFrameTimeRecursive(*static_cast<MovieClip*>(child), seconds);
        }
    }
}

// The frame and the range stay, so resumeForward can carry on from here. Nested clips that are not
// on the display list are not reached and keep their state.
void MovieClip::stopAllRecursive() {
    playState_ = kStopped;
    frameTimer_ = 0.0f;
    for (DisplayObject* child : children_) {
        if (child->isMovieClip()) {
            static_cast<MovieClip*>(child)->stopAllRecursive();
        }
    }
}

// Play goes to frame 0 first, so the children started are those of that frame. Nested clips that
// first appear in a later frame keep the state they had.
void MovieClip::playAllOnce() {
    play();
    const size_t count = children_.size();
    for (size_t i = 0; i < count && i < children_.size(); ++i) {
        if (children_[i]->isMovieClip()) {
            static_cast<MovieClip*>(children_[i])->playAllOnce();
        }
    }
}

void MovieClip::resumeForwardRecursive() {
    if (playState_ != kPlaying) {
        resumeForward();
    }
    const size_t count = children_.size();
    for (size_t i = 0; i < count && i < children_.size(); ++i) {
        if (children_[i]->isMovieClip()) {
            static_cast<MovieClip*>(children_[i])->resumeForwardRecursive();
        }
    }
}

// Moves the shown instances part of the way toward their placement in the following frame, without
// changing the frame itself. The fraction is the share of the current frame's time that has
// passed.
void MovieClip::tweenToNextFrame(float fraction) {
    const std::vector<uint32_t>& starts = definition_->frameStarts;
    if (starts.empty() || currentFrame_ < 0 || currentFrame_ >= frameCount_) {
        return;
    }
    // Inside a range the last frame of the range (or of the timeline) tweens toward nothing.
    if (rangeEnd_ != -1 && !(currentFrame_ < frameCount_ - 1 && currentFrame_ < rangeEnd_)) {
        return;
    }
    int next = currentFrame_ + 1;
    if (rangeEnd_ == -1 && next >= frameCount_) {
        next %= frameCount_; // the last frame tweens toward frame 0
    }
    const uint32_t first = starts[static_cast<size_t>(currentFrame_)];
    const uint32_t last = starts[static_cast<size_t>(currentFrame_) + 1];
    if (first == last) {
        return;
    }
    const float t = fraction;
    const std::vector<Matrix2x3>& matrices = file_->matrices();
    const std::vector<ColorTransform>& colours = file_->colourTransforms();
    const auto matrixOf = [&](uint16_t i) { return i == kIdentity ? Matrix2x3{} : matrices[i]; };
    const auto colourOf = [&](uint16_t i) { return i == kIdentity ? ColorTransform{} : colours[i]; };
    // Every pass sets matrix and colour anew from the keyframes, so in the tweening mode a
    // transform set by hand on a shown instance is overwritten at the next draw.
    for (uint32_t i = first; i < last; ++i) {
        const ClipPlacement& from = definition_->placements[i];
        DisplayObject* instance = instances_[static_cast<size_t>(from.instance)].get();
        if (instance == nullptr) {
            continue;
        }
        const ClipPlacement* to = nullptr;
        // Placements are matched by instance, not by position, because the next frame may list its
        // objects in another order. One absent from the next frame has no target and holds its
        // current placement.
        for (uint32_t j = starts[static_cast<size_t>(next)]; j < starts[static_cast<size_t>(next) + 1]; ++j) {
            if (definition_->placements[j].instance == from.instance) {
                to = &definition_->placements[j];
                break;
            }
        }
        // Equal table indexes mean equal matrices, so the split into lengths and angles is skipped
        // and the stored matrix is used unrounded.
        if (to == nullptr || to->matrix == from.matrix) {
            instance->setMatrix(matrixOf(from.matrix));
        } else {
            instance->setMatrix(interpolate(matrixOf(from.matrix), matrixOf(to->matrix), t));
        }
        if (to == nullptr || to->colour == from.colour || t < 0.0f) {
            instance->setColorTransform(colourOf(from.colour));
            continue;
        }
        const ColorTransform a = colourOf(from.colour);
        const ColorTransform b = colourOf(to->colour);
        ColorTransform c;
        c.multiplyRed = lerpByte(a.multiplyRed, b.multiplyRed, t);
        c.multiplyGreen = lerpByte(a.multiplyGreen, b.multiplyGreen, t);
        c.multiplyBlue = lerpByte(a.multiplyBlue, b.multiplyBlue, t);
        c.multiplyAlpha = lerpByte(a.multiplyAlpha, b.multiplyAlpha, t);
        c.addRed = lerpByte(a.addRed, b.addRed, t);
        c.addGreen = lerpByte(a.addGreen, b.addGreen, t);
        c.addBlue = lerpByte(a.addBlue, b.addBlue, t);
        instance->setColorTransform(c);
    }
}

// The order matters: time from earlier draws picks the frame, the tween then uses the remainder,
// and dt is added last, so it takes effect at the next draw. A dt of zero draws the clip as it
// stands.
bool MovieClip::draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
                     uint32_t flags, float dt) {
    if (dt > 0.0f && frameCount_ > 0) {
        if (frameTimer_ >= frameDuration_) {
            // With 0.25 seconds a frame and 0.6 gathered, two frames are due and 0.1 stays for the
            // next one. The limit on e keeps a very long pause from overflowing the conversion to
            // int.
            const float whole = std::floor(frameTimer_ / frameDuration_);
            const int e = whole > 65535.0f ? 65535 : static_cast<int>(whole);
            frameTimer_ -= whole * frameDuration_;
            const int cur = currentFrame_ < 0 ? 0 : currentFrame_;
            const int start = rangeStart_;
            const int end = rangeEnd_;
            const int count = frameCount_;
            int next = cur;
            if (playState_ == kPlayingToEnd) {
                if (playbackMode == 0) {
                    // Mode 0 moves one frame however many are due. A step back is written as count
                    // - 1 forward, which the later reduction turns round: frame 5 of 10 becomes
                    // 14, then 4, with no negative value on the way.
                    next = end < cur ? cur + (count - 1) : cur + 1;
                } else {
                    // The other modes take all due frames, in either direction, but are held at
                    // the end. From 5 toward 3 with three frames due, the result is 3 and not 2,
                    // so gotoFrame meets the end and stops.
                    next = end >= cur ? std::min(cur + e, end) : std::max(cur - e, end);
                }
            } else if (playbackMode == 0) {
                next = cur + 1;
                if (loopRange_) {
                    // In a loop over 3 to 7, the frame after 7 is 8, five past the start, and
                    // becomes 3 again. The remainder must not be negative, since the current frame
                    // may lie before the start.
                    next = start + positiveMod(next - start, end - start + 1);
                }
            } else {
                next = cur + e;
                // Acts when the step passes the end from inside. In a range of 3 to 7, four frames
                // on from 6 is 10, which loops to 5, or without looping is held at 7 where
                // gotoFrame stops the clip. With an end of -1 the test fails and the frame wraps
                // round the timeline below.
                if (cur <= end && end < next) {
                    next = loopRange_ ? start + positiveMod(next - start, end - start + 1) : end;
                }
            }
            gotoFrame(clipReduceFrame(next, count));
        }
        if (playbackMode == 2) {
            tweenToNextFrame(frameTimer_ / frameDuration_);
        }
        // Tested after the frame change, so a clip that has just stopped at its end gathers no
        // time and its timer stays at zero.
        if (playState_ == kPlaying || playState_ == kPlayingToEnd) {
            frameTimer_ += dt;
        }
    }
    return Sprite::draw(context, parentMatrix, parentColour, flags, dt);
}

void MovieClip::setInteractive(bool interactive) {
    Sprite::setInteractive(interactive);
    // Instances that the current frame does not show follow too.
    for (const auto& instance : instances_) {
        if (instance != nullptr && instance->getParent() != this) {
            instance->setInteractive(interactive);
        }
    }
}

// The emptied slot remains in the list as null, which keeps the other indexes right; gotoFrame
// passes over it from then on. A child that is not an instance just leaves the display list.
DisplayObject* MovieClip::removeChildAt(int index) {
    DisplayObject* child = getChildAt(index);
    if (child == nullptr) {
        return nullptr;
    }
    // Taken out by hand (not by a frame): the instance slot lets go of it, its owner is the caller.
    for (auto& instance : instances_) {
        if (instance.get() == child) {
            (void)instance.release();
            break;
        }
    }
    return Sprite::removeChildAt(index);
}

DisplayObject* MovieClip::getInstance(int index) const {
    if (index < 0 || index >= static_cast<int>(instances_.size())) {
        return nullptr;
    }
    return instances_[static_cast<size_t>(index)].get();
}

const String& MovieClip::getInstanceName(int index) const {
    const std::vector<String>& names = definition_->childNames;
    if (index < 0 || index >= static_cast<int>(names.size())) {
        return emptyText();
    }
    return names[static_cast<size_t>(index)];
}

// Looks at this clip's own slots, not inside nested clips, and ignores case. The first filled slot
// of that name wins, whether or not the current frame shows it.
DisplayObject* MovieClip::getChildByName(const char* name) const {
    if (name == nullptr) {
        return nullptr;
    }
    const std::vector<String>& names = definition_->childNames;
    for (size_t i = 0; i < names.size() && i < instances_.size(); ++i) {
        if (instances_[i] != nullptr && names[i].equalsIgnoreCase(name)) {
            return instances_[i].get();
        }
    }
    return nullptr;
}

TextField* MovieClip::findTextField(const char* name) const {
    DisplayObject* child = getChildByName(name);
    return child != nullptr && child->isTextField() ? static_cast<TextField*>(child) : nullptr;
}

bool MovieClip::setTextFieldTextOrWarn(const char* name, const String& text) {
    TextField* field = findTextField(name);
    if (field == nullptr) {
        warningLog(String::format("no text field \"%s\" to set a text in", name != nullptr ? name : "").c_str());
        return false;
    }
    field->setText(text);
    return true;
}

bool MovieClip::setTextFieldTextFitted(const char* name, const String& text) {
    TextField* field = findTextField(name);
    if (field == nullptr) {
        warningLog(String::format("no text field \"%s\" to set a fitted text in", name != nullptr ? name : "").c_str());
        return false;
    }
    field->setTextFitted(text);
    return true;
}

bool MovieClip::setTextFieldTextRefit(const char* name, const String& text) {
    TextField* field = findTextField(name);
    if (field == nullptr) {
        warningLog(String::format("no text field \"%s\" to refit", name != nullptr ? name : "").c_str());
        return false;
    }
    field->setText(text);
    field->refreshLayout(true, true, true);
    field->refit(false, false);
    field->fitToBoxHeight(false);
    return true;
}

MovieClip* MovieClip::findMovieClip(const char* name) const {
    DisplayObject* child = getChildByName(name);
    return child != nullptr && child->isMovieClip() ? static_cast<MovieClip*>(child) : nullptr;
}

// The message is for an instance that does not exist. One that exists but is not a text field also
// gives null, without a message.
TextField* MovieClip::setDescendantText(const ClipWidget& widget, const char* name, const String& text, bool warn) {
    DisplayObject* child = widget.getChildByName(name);
    if (child == nullptr || !child->isTextField()) {
        if (child == nullptr && warn) {
            debugLog(String::format("no instance \"%s\" in %s to show a text", name != nullptr ? name : "",
                                    widget.getExportName().c_str())
                         .c_str());
        }
        return nullptr;
    }
    auto* field = static_cast<TextField*>(child);
    field->setText(text);
    return field;
}

MovieClip::ClipReference MovieClip::getClipReference() const {
    return ClipReference{file_ != nullptr ? file_->getPath() : String(), getExportName()};
}

void MovieClip::setTextFieldText(const char* name, const String& text) {
    if (TextField* field = findTextField(name)) {
        field->setText(text);
    }
}

DisplayObject* MovieClip::setChildVisible(const char* name, bool visible) {
    DisplayObject* child = getChildByName(name);
    if (child != nullptr) {
        child->setVisible(visible);
    }
    return child;
}

// The new clip is made before the parent is touched, so if that fails the old child stays. The
// returned pointer is a plain view; the parent's slot owns the clip.
MovieClip* MovieClip::replaceChildWithClip(MovieClip& parent, const String& childName, const String& fileName,
                                           const String& exportName) {
    DisplayObject* child = parent.getChildByName(childName.c_str());
    if (child == nullptr) {
        reportError(String::format("no child \"%s\" to replace with a clip", childName.c_str()));
        return nullptr;
    }
    std::unique_ptr<MovieClip> made = createExportedClip(fileName, exportName);
    if (made == nullptr) {
        return nullptr;
    }
    MovieClip* clip = made.get();
    // The old child comes back from its slot and goes with this scope.
    std::unique_ptr<DisplayObject> previous = parent.replaceChild(child, std::move(made));
    return previous != nullptr ? clip : nullptr;
}

// Puts the replacement into the old object's slot and hands the old one to the caller, who decides
// whether it lives on. A null replacement empties the slot. If the old object is not an instance
// here, null comes back and the replacement is destroyed.
std::unique_ptr<DisplayObject> MovieClip::replaceChild(DisplayObject* old, std::unique_ptr<DisplayObject> replacement) {
    if (old == nullptr) {
        return nullptr;
    }
    for (auto& slot : instances_) {
        if (slot.get() != old) {
            continue;
        }
        std::unique_ptr<DisplayObject> previous = std::move(slot);
        // A shown object passes on its transform and its place in the list, so the new one appears
        // at once without waiting for a frame change. Otherwise the new one is taken off any list
        // and waits for a frame that places it.
        if (replacement != nullptr && old->getParent() == this) {
            replacement->setMatrix(old->getMatrix());
            replacement->setColorTransform(old->getColorTransform());
            const int index = old->getIndexInParent();
            Sprite::removeChildAt(index);
            addChildAt(replacement.get(), index);
        } else {
            if (old->getParent() == this) {
                Sprite::removeChildAt(old->getIndexInParent());
            }
            if (replacement != nullptr) {
                replacement->removeFromParent();
            }
        }
        slot = std::move(replacement);
        return previous;
    }
    return nullptr;
}

void MovieClip::gotoFraction(float fraction) {
    if (!(fraction >= 0.0f)) {
        fraction = 0.0f; // NaN included
    }
    fraction = std::min(fraction, 1.0f);
    // A clip of no frames gets frame 0, which it cannot show: it only stops.
    gotoAndStop(static_cast<int>(fraction * static_cast<float>(frameCount_ - 1) + 0.5f));
}

bool MovieClip::setChildNumber(const char* name, long long value, bool grouped) {
    TextField* field = findTextField(name);
    if (field == nullptr) {
        return false;
    }
    // Adding one before negating keeps the lowest long long from overflowing, as its magnitude
    // does not fit the signed type; the one is given back in unsigned arithmetic.
    std::string digits = std::to_string(value < 0 ? -(value + 1) + 1ULL : static_cast<unsigned long long>(value));
    if (grouped) {
        // Works from the right so that earlier insertions do not shift later positions: 1234567
        // gets a comma at 4, then at 1, giving 1,234,567. The sign is added afterwards, so -123
        // does not become -,123.
        for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) {
            digits.insert(static_cast<size_t>(i), 1, ',');
        }
    }
    field->setText(String((value < 0 ? std::string("-") + digits : digits).c_str()));
    return true;
}

// Takes ownership in every case: when false is returned the object is destroyed. The first slot
// with the name is used, even when it is empty.
bool MovieClip::setNamedInstance(const char* name, std::unique_ptr<DisplayObject> object) {
    if (name == nullptr || object == nullptr) {
        return false;
    }
    const std::vector<String>& names = definition_->childNames;
    for (size_t i = 0; i < names.size() && i < instances_.size(); ++i) {
        if (!(names[i] == name)) {
            continue;
        }
        DisplayObject* old = instances_[i].get();
        if (old == object.get()) {
            // The slot and the parameter both own the same object here, so the parameter must let
            // go or the object would be deleted while still in use.
            object.release(); // already held here
            return true;
        }
        if (old != nullptr) {
            replaceChild(old, std::move(object)); // the old one is deleted on return
            return true;
        }
        object->removeFromParent();
        instances_[i] = std::move(object);
        if (definition_->frameStarts.empty()) {
            addChild(instances_[i].get()); // a clip without frames shows every instance
        } else if (currentFrameMentions(i)) {
            const int frame = currentFrame_;
            // Without this, gotoFrame would return early because the frame is already current, and
            // the new object would not appear until another frame showed it.
            currentFrame_ = -1; // shown anew: the object takes its keyframe place
            gotoFrame(frame);
        }
        return true;
    }
    return false;
}

// Gives the instance to the caller and leaves a null slot. It works for instances the current
// frame does not show, which removeChildAt cannot reach. The null test keeps an empty slot from
// matching a null argument.
std::unique_ptr<DisplayObject> MovieClip::removeChildInstance(DisplayObject* child) {
    for (auto& slot : instances_) {
        if (slot.get() == child && child != nullptr) {
            std::unique_ptr<DisplayObject> taken = std::move(slot);
            if (child->getParent() == this) {
                Sprite::removeChildAt(child->getIndexInParent());
            }
            return taken;
        }
    }
    return nullptr;
}

bool MovieClip::currentFrameMentions(size_t instance) const {
    const std::vector<uint32_t>& starts = definition_->frameStarts;
    if (currentFrame_ < 0 || currentFrame_ >= frameCount_ || starts.empty()) {
        return false;
    }
    for (uint32_t i = starts[static_cast<size_t>(currentFrame_)]; i < starts[static_cast<size_t>(currentFrame_) + 1]; ++i) {
        if (static_cast<size_t>(definition_->placements[i].instance) == instance) {
            return true;
        }
    }
    return false;
}

bool MovieClip::isInstance(const DisplayObject* object) const {
    if (object == nullptr) {
        return false;
    }
    for (const auto& slot : instances_) {
        if (slot.get() == object) {
            return true;
        }
    }
    return false;
}

// Deletes instance fields whose text is empty, so texts must be set before this call and no
// pointer to such a field may be used after it. A field that is not an instance is taken off the
// list but not deleted. Nested clips are handled if shown.
void MovieClip::removeEmptyTextFields() {
    for (int i = 0; i < getNumChildren();) {
        DisplayObject* child = getChildAt(i);
        if (child->isTextField() && static_cast<TextField*>(child)->getText().isEmpty()) {
            bool owned = false;
            for (auto& slot : instances_) {
                if (slot.get() == child) {
                    slot.reset(); // its destructor takes it off the display list
                    owned = true;
                    break;
                }
            }
            if (!owned) {
                Sprite::removeChildAt(i);
            }
            // The index stays as it is, because the next child has moved into the freed position.
            continue;
        }
        if (child->isMovieClip()) {
            static_cast<MovieClip*>(child)->removeEmptyTextFields();
        }
        ++i;
    }
}

// Needs the parent to be a clip that holds the node in a slot. An instance the current frame does
// not show has no parent, so its name comes back empty here, while the clip's own getInstanceName
// still finds it.
String instanceNameOf(const DisplayObject& node) {
    const Sprite* parent = node.getParent();
    if (parent == nullptr || !parent->isMovieClip()) {
        return String();
    }
    const auto* clip = static_cast<const MovieClip*>(parent);
    for (int i = 0; i < clip->getInstanceCount(); ++i) {
        if (clip->getInstance(i) == &node) {
            return clip->getInstanceName(i);
        }
    }
    return String();
}

String nodeSuffix(const DisplayObject& node) {
    return node.isMovieClip() ? static_cast<const MovieClip&>(node).getExportName() : String();
}

} // namespace ql

namespace ql {

// Compares slots, not the display list, so instances that are not shown have their names found
// too. A null child is excluded first, as it would otherwise match an empty slot.
const String& MovieClip::getInstanceName(const DisplayObject* child) const {
    for (size_t i = 0; child != nullptr && i < instances_.size(); ++i) {
        if (instances_[i].get() == child) {
            return getInstanceName(static_cast<int>(i));
        }
    }
    return emptyText();
}

// Reaches this clip and the clips now on its display list, one level down. Deeper clips, and
// instances that a later frame brings in, keep the mode they had.
void MovieClip::setModeShallow(uint8_t mode) {
    playbackMode = mode;
    for (DisplayObject* child : children_) {
        if (child->isMovieClip()) {
            static_cast<MovieClip*>(child)->playbackMode = mode;
        }
    }
}

} // namespace ql
