/*
 * Renders a blurred picture of what lies beneath this object and stretches it over the viewport.
 * draw() rejects the cases that cannot be captured, picks the reduced size and calls capture(),
 * which fills image_ from the stage tree, blurs it into across_ and blurs that back into image_.
 * The finished blur therefore ends where the sharp capture began, and draw() reads image_ only
 * after capture() has returned true. The capturing_ flag guards the recursion, since the capture
 * walks the same tree that holds this object.
 */
#include "ui/BlurBackdrop.h"

#include <algorithm>

#include "render/SnapshotTarget.h"
#include "ui/DrawContext.h"
#include "ui/Stage.h"

namespace ql {

namespace {
uint64_t g_totalCaptures = 0;
} // namespace

uint64_t BlurBackdrop::totalCaptures() { return g_totalCaptures; }

BlurBackdrop::BlurBackdrop() = default;

// Defined here because the header only declares SnapshotTarget, and unique_ptr needs the complete
// type to delete it.
BlurBackdrop::~BlurBackdrop() = default;

void BlurBackdrop::shutdown() {
    image_.reset();
    across_.reset();
}

bool BlurBackdrop::capture(DrawContext& context, int width, int height) {
    Stage* stage = getStage();
    if (stage == nullptr) {
        return false;
    }
    BatchRenderer& screen = *context.renderer;
    // Both targets are made together at one size, so testing image_ covers across_ too. A pair
    // that came out invalid is kept and not retried until the size changes or shutdown() drops it.
    if (!image_ || image_->width() != width || image_->height() != height) {
        image_ = std::make_unique<SnapshotTarget>(screen.device(), width, height, &screen);
        across_ = std::make_unique<SnapshotTarget>(screen.device(), width, height, &screen);
    }
    if (!image_->valid() || !across_->valid()) {
        return false;
    }
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    // The stage up to this object, as the screen shows it, shrunk into the capture.
    Matrix2x3 shrink;
    // Maps stage units to capture pixels. With a stage scale of 1.5, a viewport 1920 wide and w =
    // 480, a is 1.5 * 480 / 1920 = 0.375, and a left inset of 40 becomes tx = 10.
    shrink.a = stage->scale() * w / (context.viewport.right - context.viewport.left);
    shrink.d = stage->scale() * h / (context.viewport.bottom - context.viewport.top);
    shrink.tx = stage->insetLeft() * w / (context.viewport.right - context.viewport.left);
    shrink.ty = stage->insetTop() * h / (context.viewport.bottom - context.viewport.top);
    const bool drew = image_->render(
        [&](BatchRenderer& renderer) {
            DrawContext inner;
            inner.renderer = &renderer;
            inner.pass = context.pass;
            inner.viewport = {0, 0, w, h};
            inner.glyphTexture = context.glyphTexture;
            inner.stopAt = this;
            const ColorTransform neutral;
            stage->root().draw(inner, shrink, neutral, 0, 0.0f); // clips advanced on screen already
            // A walk that ends early at stopAt can leave masks pushed, so the stack is emptied
            // before the render ends.
            while (renderer.maskDepth() > 0) {
                renderer.popMask();
            }
        }); // cleared to transparent: where nothing lies under the backdrop, the frame's own colour shows
    if (!drew) {
        return false;
    }
    const QuadRect whole{0, 0, w, h};
    const QuadRect upright = image_->uprightCoordinates();
    auto pass = [&](SnapshotTarget& into, SnapshotTarget& from, uint32_t material) {
        const std::shared_ptr<GpuTexture> source = from.texture();
        return into.render([&](BatchRenderer& renderer) { renderer.addQuad(source, material, whole, {1, 1, 1, 1}, upright); });
    };
    // The second pass reads what the first one wrote, so a failed first pass skips it.
    return pass(*across_, *image_, DrawContext::kBlurAcrossMaterial) &&
           pass(*image_, *across_, DrawContext::kBlurDownMaterial);
}

bool BlurBackdrop::draw(DrawContext& context, const Matrix2x3& /*parentMatrix*/, const ColorTransform& parentColour,
                        uint32_t flags, float /*dt*/) {
    if (context.measuring || context.renderer == nullptr || capturing_) {
        return false;
    }
    const float viewWidth = context.viewport.right - context.viewport.left;
    const float viewHeight = context.viewport.bottom - context.viewport.top;
    // Written as negated comparisons so that a NaN size is rejected as well.
    if (!(viewWidth >= 1.0f) || !(viewHeight >= 1.0f)) {
        return false;
    }
    // The size is truncated before the division: 1083.7 gives 1083 / 4 = 270, and a viewport 3
    // wide gives 0, which is raised to 1.
    const int width = std::max(1, static_cast<int>(viewWidth) / kDownscale);
    const int height = std::max(1, static_cast<int>(viewHeight) / kDownscale);
    capturing_ = true; // a capture never draws this object again
    const bool captured = capture(context, width, height);
    capturing_ = false;
    if (!captured) {
        return false;
    }
    ++captures_;
    ++g_totalCaptures;
    ColorTransform colour;
    uint32_t ownFlags = (flags | (flags_ & RenderFlag::kLowBits)) & RenderFlag::kLowBits;
    ColorTransform::concat(colour, colour_, parentColour, ownFlags);
    // The viewport is already in screen coordinates, so the quad uses the identity matrix and
    // parentMatrix is ignored: the object's own position has no effect.
    return context.addQuad(Matrix2x3{}, context.viewport, image_->texture(), DrawContext::kImageMaterial, {1, 1, 1, 1},
                           colour, image_->uprightCoordinates());
}

} // namespace ql
