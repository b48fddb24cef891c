/*
 * Draws a movie clip into textures and shows the result as one quad. A live image collects time in
 * update and spends it in draw, which renders the clip again only when something changed. Once
 * preRender has filled frames_, update turns time into a frame number and draw picks that texture
 * without touching the clip. lastFrame_ serves both ways, and setClip empties frames_ and so
 * returns the image to live drawing.
 */
#include "ui/OffscreenImage.h"

#include <algorithm>
#include <cmath>

#include "render/BatchRenderer.h"
#include "render/SnapshotTarget.h"
#include "ui/DrawContext.h"
#include "ui/MovieClip.h"

namespace ql {

// The negated test also rejects a NaN frame time. The range is checked on the float, so a huge
// quotient is never cast to int. With 4 frames of 0.1 s, time 0.25 gives frame 2, time 0.5 gives
// the last frame, 3, and a negative time gives 0.
int preRenderedFrameAt(float time, float frameTime, int count) {
    if (count <= 0 || !(frameTime > 0.0f) || !std::isfinite(time)) {
        return 0;
    }
    const float frame = std::floor(time / frameTime);
    return frame < 0.0f ? 0 : frame >= static_cast<float>(count) ? count - 1 : static_cast<int>(frame);
}

OffscreenImage::OffscreenImage(std::unique_ptr<MovieClip> content, int width, int height)
    : content_(std::move(content)), width_(std::max(width, 1)), height_(std::max(height, 1)) {}

OffscreenImage::~OffscreenImage() = default;

// Needs a clip: content_ is dereferenced unchecked, so preRender and draw test it before they come
// here through renderInto.
Matrix2x3 OffscreenImage::placement() {
    return fitBoundsInto(*content_, static_cast<float>(width_), static_cast<float>(height_));
}

bool OffscreenImage::renderInto(SnapshotTarget& target, BatchRenderer& /*like*/, float dt) {
    const Matrix2x3 m = placement();
    return target.render([&](BatchRenderer& renderer) {
        DrawContext inner;
        inner.renderer = &renderer;
        inner.viewport = {0, 0, static_cast<float>(width_), static_cast<float>(height_)};
        // The clip is drawn uncoloured because draw applies the image's and the parent's colour to
        // the finished quad; using them here too would tint it twice.
        const ColorTransform neutral;
        content_->draw(inner, m, neutral, 0, dt);
        // Masks the clip left open are closed, so the renderer ends this drawing with its mask
        // stack empty.
        while (renderer.maskDepth() > 0) {
            renderer.popMask();
        }
    });
}

// Passing the held clip would otherwise leave two owners of one object, hence the release. A null
// clip is accepted: the image then has nothing to draw and draw answers false.
bool OffscreenImage::setClip(std::unique_ptr<MovieClip> clip) {
    if (clip.get() == content_.get()) {
        (void)clip.release(); // the same clip, owned here already
        return false;
    }
    while (!frames_.empty()) {
        frames_.pop_back();
    }
    content_ = std::move(clip);
    stale_ = true;
    time_ = 0.0f;
    if (content_ && lastFrame_ != -1) {
        // If frame 7 was shown and the new clip has 5 frames, the clip keeps its own current frame
        // but is still stopped.
        if (lastFrame_ < content_->getFrameCount()) {
            content_->gotoAndStop(lastFrame_);
        }
        content_->stopAllRecursive();
    }
    return true;
}

bool OffscreenImage::preRender(BatchRenderer& like) {
    if (!content_ || isPreRendered()) {
        return isPreRendered();
    }
    const int count = std::max(content_->getFrameCount(), 1);
    // The textures are gathered in a local list, so a failure part way drops them and leaves the
    // image live; the clip stays at the frame reached.
    std::vector<std::unique_ptr<SnapshotTarget>> frames;
    for (int i = 0; i < count; ++i) {
        // At most two frames in flight: a frame starts once the one two before it has been drawn.
        if (i >= 2) frames[static_cast<size_t>(i - 2)]->waitUntilDrawn();
        auto target = std::make_unique<SnapshotTarget>(like.device(), width_, height_, &like);
        content_->gotoAndStop(i); // each texture holds exactly its frame
        if (!target->valid() || !renderInto(*target, like, 0.0f)) {
            return false;
        }
        frames.push_back(std::move(target));
    }
    frames_ = std::move(frames);
    time_ = 0.0f;
    lastFrame_ = 0;
    return true;
}

void OffscreenImage::selectFrame(int index) {
    if (!content_) {
        return;
    }
    // The count is at least 1, which keeps the clamp's upper bound from falling below 0.
    const int count = isPreRendered() ? preRenderedFrames() : std::max(content_->getFrameCount(), 1);
    index = std::clamp(index, 0, count - 1);
    time_ = static_cast<float>(index) * content_->getFrameTime();
    content_->gotoFrame(index);
    // A live image leaves lastFrame_ alone on purpose: draw compares it with the clip's current
    // frame, and the difference triggers the new drawing.
    if (isPreRendered()) {
        lastFrame_ = index;
    }
}

void OffscreenImage::update(float dt) {
    const float step = animating_ && std::isfinite(dt) ? dt : 0.0f;
    if (isPreRendered()) {
        const float frameTime = content_->getFrameTime();
        const float length = frameTime * static_cast<float>(frames_.size());
        // Time wraps at the strip's length: with 4 frames of 0.25 s, 0.875 + 0.25 becomes 0.125,
        // which is frame 0 again.
        time_ = length > 0.0f ? std::fmod(time_ + step, length) : 0.0f;
        lastFrame_ = preRenderedFrameAt(time_, frameTime, static_cast<int>(frames_.size()));
        return;
    }
    // Steps add up until the next draw, so several updates between two draws reach the clip as one
    // step.
    pendingDt_ += step;
}

void OffscreenImage::followTime(float seconds) {
    if (!content_) {
        return;
    }
    const int count = content_->getFrameCount();
    // The whole part of `seconds` is used directly as the frame number, capped at count - 2: with
    // 10 frames, 3.7 goes to frame 3 and 20 to frame 8.
    const float last = static_cast<float>(std::max(count - 2, 0));
    const float t = std::isfinite(seconds) ? seconds : 0.0f;
    content_->gotoFrame(static_cast<int>(std::min(last, std::max(t, 0.0f))));
    if (content_->getFrameTimer() < content_->getFrameTime()) {
        content_->setFrameTimer(content_->getFrameTime());
    }
    update(0.0f);
}

bool OffscreenImage::draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
                          uint32_t flags, float /*dt*/) {
    const Matrix2x3 matrix = Matrix2x3::concat(parentMatrix, matrix_);
    const QuadRect local{0, 0, static_cast<float>(width_), static_cast<float>(height_)};
    // While measuring, or without a renderer, the quad goes in without a texture, so the image's
    // box counts though nothing is rendered.
    if (context.measuring || context.renderer == nullptr) {
        return context.addQuad(matrix, local, nullptr, 0, {1, 1, 1, 1}, ColorTransform{});
    }
    const SnapshotTarget* shown = nullptr;
    if (isPreRendered()) {
        shown = frames_[static_cast<size_t>(std::clamp(lastFrame_, 0, preRenderedFrames() - 1))].get();
    } else if (content_) {
        if (!live_) {
            live_ = std::make_unique<SnapshotTarget>(context.renderer->device(), width_, height_, context.renderer);
        }
        // Drawn again only when the clip moved on.
        if (renders_ == 0 || stale_ || pendingDt_ != 0.0f || content_->getCurrentFrame() != lastFrame_) {
            if (renderInto(*live_, *context.renderer, pendingDt_)) {
                // Only successful drawings are counted, so a first one that fails is tried again
                // at the next draw.
                ++renders_;
            }
            stale_ = false;
            pendingDt_ = 0.0f;
            // Read after rendering, since the time step may have moved the clip on; the earlier
            // number would cause a needless drawing next time.
            lastFrame_ = content_->getCurrentFrame();
        }
        shown = live_.get();
    }
    const std::shared_ptr<GpuTexture> texture = shown ? shown->texture() : nullptr;
    if (!texture) {
        return false;
    }
    ColorTransform colour;
    uint32_t ownFlags = (flags | (flags_ & RenderFlag::kLowBits)) & RenderFlag::kLowBits;
    ColorTransform::concat(colour, colour_, parentColour, ownFlags);
    return context.addQuad(matrix, local, texture, DrawContext::kImageMaterial, {1, 1, 1, 1}, colour,
                           shown->uprightCoordinates());
}

} // namespace ql
