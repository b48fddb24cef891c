/*
 * Keeps one current clip, owned and attached as a child or merely borrowed, and draws it into a
 * texture on request. Every change of clip goes through setClip, which drops what was made from
 * the old clip and reapplies the kept frame index. render draws whichever clip getClip returns and
 * publishes the picture in the holder's texture slot when the target is its own. The one-time
 * drawing runs at once if a batch renderer with a device is current; otherwise the holder joins a
 * shared list of raw pointers that drawWaitingClips empties later.
 */
#include "ui/ClipHolder.h"

#include <algorithm>

#include "render/BatchRenderer.h"
#include "render/SnapshotTarget.h"
#include "render/TextureSlot.h"
#include "ui/DrawContext.h"
#include "ui/PriceText.h"
#include "ui/TextField.h"

namespace ql {

namespace {
// The holders whose one drawing waits for a renderer, in the order they asked (main thread). Never
// destroyed: a holder still waiting as the process ends may go after the function statics.
std::vector<ClipHolder*>& waitingHolders() {
    static auto* holders = new std::vector<ClipHolder*>();
    return *holders;
}
} // namespace

ClipHolder::ClipHolder() : texture_(std::make_unique<TextureSlot>()) {}

// Raising both sides to 1 lets render pass its size check: a request for 0 x 50 becomes 1 x 50.
// The default constructor leaves both at 0, so such a holder refuses to render even into a target
// passed in.
ClipHolder::ClipHolder(int width, int height)
    : width_(std::max(width, 1)), height_(std::max(height, 1)), texture_(std::make_unique<TextureSlot>()) {}

ClipHolder::~ClipHolder() {
    // The list holds raw pointers, so a waiting holder must leave it before its memory goes.
    if (once_ == Once::kWaiting) {
        auto& waiting = waitingHolders();
        waiting.erase(std::remove(waiting.begin(), waiting.end(), this), waiting.end());
    }
    // Members are destroyed before the Sprite base, so the clip is detached while it still exists.
    if (clip_ != nullptr) {
        removeChild(clip_.get());
    }
    texture_->destroy();
}

void ClipHolder::setClip(std::unique_ptr<MovieClip> clip) {
    // The old clip leaves the child list before the assignment below deletes it.
    if (clip_ != nullptr) {
        removeChild(clip_.get());
    }
    frameTextures_.clear();
    shown_ = nullptr;
    clip_ = std::move(clip);
    if (clip_ != nullptr) {
        addChild(clip_.get());
        applyFrameIndex();
    }
}

void ClipHolder::switchClip(std::unique_ptr<MovieClip> clip, bool keepPosition) {
    // The old clip's frame and timer must be read before setClip deletes it. With the old clip on
    // frame 12 and a new one of 40 frames, the new one plays 12 to 39. A kept frame index of 0 or
    // more still wins, because setClip applies it afterwards.
    MovieClip* old = getClip();
    if (keepPosition && old != nullptr && clip != nullptr && clip.get() != old) {
        clip->playForwardRange(old->getCurrentFrame(), clip->getFrameCount() - 1, false);
        clip->setFrameTimer(old->getFrameTimer());
    }
    setClip(std::move(clip));
}

void ClipHolder::setChildVisibleByString(const String& name, bool visible) {
    if (MovieClip* clip = getClip()) {
        if (MovieClip* child = clip->findMovieClipByString(name)) {
            child->setVisible(visible);
        }
    }
}

void ClipHolder::setLabelNumber(int number, int style) {
    if (MovieClip* clip = getClip()) {
        if (TextField* field = clip->findTextField(kLabelField)) {
            setNumber(*field, number, style != 0);
        }
    }
}

// Without a clip the result is 0 as well, so 0 does not prove that a zero is on show.
int ClipHolder::getLabelNumber() const {
    const MovieClip* clip = getClip();
    const TextField* field = clip != nullptr ? clip->findTextField(kLabelField) : nullptr;
    return field != nullptr ? field->getShownNumber() : 0;
}

void ClipHolder::setLabelText(const String& text) {
    if (MovieClip* clip = getClip()) {
        clip->setTextFieldText(kLabelField, text);
    }
}

void ClipHolder::showFixedClipFrame(int frame) {
    if (MovieClip* clip = getClip()) {
        if (MovieClip* child = clip->findMovieClip(kFixedClip)) {
            child->gotoAndStop(frame);
        }
    }
}

MovieClip* ClipHolder::findFixedClipA() const {
    const MovieClip* clip = getClip();
    return clip != nullptr ? clip->findMovieClip(kFixedClipA) : nullptr;
}

MovieClip* ClipHolder::findFixedClipB() const {
    const MovieClip* clip = getClip();
    return clip != nullptr ? clip->findMovieClip(kFixedClipB) : nullptr;
}

void ClipHolder::showClip(MovieClip* clip) {
    // Showing the same borrowed clip again leaves its playback and the frame textures untouched.
    if (clip != nullptr && clip == shown_ && clip_ == nullptr) {
        return;
    }
    setClip(nullptr);
    shown_ = clip;
    if (shown_ != nullptr) {
        applyFrameIndex();
    }
}

void ClipHolder::setFrameIndex(int index) {
    const int previous = frameIndex_;
    frameIndex_ = index;
    // The index is stored even when there is no clip, for the next one to pick up. Repeating the
    // current index does nothing, so it does not stop or resume a clip that was moved by other
    // means.
    if (getClip() == nullptr || index == previous) {
        return;
    }
    applyFrameIndex();
}

// Needs a current clip; the callers check for one. With 10 frames, index 3 goes to frame 3 and
// stops, 10 skips the jump and only stops, and a negative index resumes playing.
void ClipHolder::applyFrameIndex() {
    MovieClip* clip = getClip();
    if (frameIndex_ < 0) {
        clip->resumeForwardRecursive();
        return;
    }
    if (frameIndex_ < clip->getFrameCount()) {
        clip->gotoAndStop(frameIndex_);
    }
    // A chosen frame holds the whole tree still; an index past the frame count freezes it where it stands.
    clip->stopAllRecursive();
}

bool ClipHolder::render(uint8_t option, SnapshotTarget* target, float dt) {
    MovieClip* clip = getClip();
    if (clip == nullptr || width_ <= 0 || height_ <= 0) {
        return false;
    }
    SnapshotTarget* into = target;
    if (into == nullptr) {
        // The target is made once and reused by later renders. A holder of 10 x 40 gets a target
        // of 16 x 40.
        if (target_ == nullptr) {
            BatchRenderer* like = currentBatchRenderer();
            if (like == nullptr || like->device() == nullptr) {
                return false;
            }
            target_ = std::make_unique<SnapshotTarget>(like->device(), std::max(width_, kMinTargetSide),
                                                       std::max(height_, kMinTargetSide), like);
        }
        into = target_.get();
    }
    if (!into->valid()) {
        return false;
    }
    // The negated comparison also turns a NaN dt into 0. A dt of 2.5 is cut to 1, so a long pause
    // moves the clip on by at most 1.
    const float step = (option & kRenderStill) != 0 || !(dt > 0.0f) ? 0.0f : std::min(dt, 1.0f);
    const bool drawn = into->render([&](BatchRenderer& renderer) {
        DrawContext inner;
        inner.renderer = &renderer;
        inner.viewport = {0, 0, static_cast<float>(into->width()), static_cast<float>(into->height())};
        // The clip carries its own placement on the texture (its matrix); drawn from the identity.
        clip->draw(inner, Matrix2x3{}, ColorTransform{}, 0, step);
        // Masks the clip left open are popped here, so none stays on the renderer's stack after
        // this drawing.
        while (renderer.maskDepth() > 0) {
            renderer.popMask();
        }
    });
    if (!drawn) {
        return false;
    }
    ++renders_;
    // A drawing into a caller's target counts as a render but leaves the holder's own texture slot
    // as it was.
    if (into == target_.get()) {
        texture_->setTexture(target_->texture(), 1, 1);
    }
    return true;
}

bool ClipHolder::renderOnce(uint8_t option, bool releaseClip, std::function<void(bool)> drawn) {
    return drawOnce([this, option] { return render(option, nullptr, 0.0f); }, releaseClip, std::move(drawn));
}

bool ClipHolder::drawOnce(std::function<bool()> draw, bool releaseClip, std::function<void(bool)> drawn) {
    // renderOnce comes back here with a non-empty function, so the two calls do not loop.
    if (!draw) {
        return renderOnce(0, releaseClip, std::move(drawn)); // no drawing of its own: the holder's render
    }
    if (once_ != Once::kNotAsked) {
        return once_ == Once::kWaiting || renders_ > 0;
    }
    if (getClip() == nullptr) {
        return false;
    }
    onceDraw_ = std::move(draw);
    onceReleasesClip_ = releaseClip;
    onceDrawn_ = std::move(drawn);
    const BatchRenderer* current = currentBatchRenderer();
    // The request is stored before this test, since both paths end in finishOnce, which takes it
    // from the members. The state check above keeps a holder from entering the list twice.
    if (current == nullptr || current->device() == nullptr) {
        once_ = Once::kWaiting;
        waitingHolders().push_back(this);
        return true;
    }
    return finishOnce();
}

bool ClipHolder::finishOnce() {
    // Marked done before anything runs, so a further request made from the drawing or the callback
    // cannot start a second one.
    once_ = Once::kDone;
    std::function<bool()> draw = std::move(onceDraw_);
    onceDraw_ = nullptr;
    const bool drawn = draw();
    std::function<void(bool)> done = std::move(onceDrawn_);
    onceDrawn_ = nullptr;
    // The clip goes even when the drawing failed, and before the callback, which therefore finds
    // no clip. An owned clip is deleted; a borrowed one is just forgotten.
    if (onceReleasesClip_) {
        setClip(nullptr);
        shown_ = nullptr;
    }
    // The callback was moved into a local and nothing after it reads a member, so it may delete
    // this holder.
    if (done) {
        done(drawn);
    }
    return drawn;
}

int ClipHolder::drawWaitingClips() {
    const BatchRenderer* current = currentBatchRenderer();
    if (current == nullptr || current->device() == nullptr) {
        return 0;
    }
    int drawn = 0;
    auto& waiting = waitingHolders();
    // Taken one at a time from the front: a callback may let other holders go (they leave the list).
    while (!waiting.empty()) {
        ClipHolder* holder = waiting.front();
        // Removed before finishOnce leaves the waiting state, because the destructor searches the
        // list only for waiting holders; a later removal could leave a dangling pointer.
        waiting.erase(waiting.begin());
        drawn += holder->finishOnce() ? 1 : 0;
    }
    return drawn;
}

size_t ClipHolder::waitingClips() {
    return waitingHolders().size();
}

} // namespace ql
