/*
 * Renders a group of views into one target with their own materials and, given a second material,
 * again into a second target with that material over them, then shows the first target as a
 * sprite. TwoTargetSprite::draw flushes pending 2D work and calls render, which grows the targets
 * when needed and opens a pass per target; drawItems places and draws the views inside it.
 * neededSize ties the steps together: it sets the pass region, the placement scale and the part of
 * the texture the quad samples.
 */
#include "scene3d/TwoTargetRender.h"

#include <algorithm>

#include "render/BatchRenderer.h"
#include "render/RenderContextStack.h"
#include "render/SnapshotTarget.h"
#include "render/device/RenderEncoder.h"
#include "render/device/ql3dContext.h"
#include "ui/DrawContext.h"

namespace ql {

namespace {

// A colour-only target of one sample, its framebuffer made when there is a device.
std::unique_ptr<OffscreenTarget> makeTarget(ql3dContext* device, int32_t width, int32_t height) {
    auto target = std::make_unique<OffscreenTarget>();
    target->width = width;
    target->height = height;
    target->wantsDepth = false;
    target->sampleCount = 1;
    if (device != nullptr) target->ensureSize(*device, width, height);
    return target;
}

} // namespace

// The member draw is declared before device_, so it copies the shared pointer before the move
// empties the parameter.
TwoTargetRender::TwoTargetRender(std::shared_ptr<ql3dContext> device, int32_t width, int32_t height,
                                 Material* second)
    : draw(device), device_(std::move(device)) {
    contentSize = {static_cast<float>(width), static_cast<float>(height)};
    firstTarget = makeTarget(device_.get(), width, height);
    if (second != nullptr) {
        secondMaterial = second;
        secondTarget = makeTarget(device_.get(), width, height);
    }
}

// The targets are released by hand while device_ still holds its reference; left to member
// destruction, device_, declared last, would go first.
TwoTargetRender::~TwoTargetRender() {
    firstTarget.reset();
    secondTarget.reset();
    switches = {1, 1, 1, 1};
    value = 0;
    wideValue = 0;
    offset = {0.0f, 0.0f};
    neededSize = {0.0f, 0.0f};
    secondMaterial = nullptr;
}

Matrix4 TwoTargetRender::placement(float width, float height, const std::array<float, 2>& needed,
                                   const std::array<float, 2>& offset) {
    Matrix4 t;
    // The negated comparison also catches NaN, which a plain <= 0 test would let through to the
    // divisions.
    if (!(needed[0] > 0.0f) || !(needed[1] > 0.0f)) return t;
    // The offset is the content pixel that lands on the region's first edge. With width 200,
    // needed 100 and offset 10, the scale is 2 and the shift (200 - 100 - 20) / 100 = 0.8; content
    // pixel 10 has clip x -0.9, and -0.9 x 2 + 0.8 = -1.
    t.m[0] = width / needed[0];
    t.m[5] = height / needed[1];
    t.m[12] = (width - needed[0] - 2.0f * offset[0]) / needed[0];
    t.m[13] = (height - needed[1] - 2.0f * offset[1]) / needed[1];
    return t;
}

uint32_t TwoTargetRender::drawItems(ql3dRenderEncoder& encoder, const GroupView* items, size_t count,
                                    Material* overrideMaterial, float width, float height) {
    if (!(neededSize[0] > 0.0f) || !(neededSize[1] > 0.0f)) return 0;
    const Matrix4 t = placement(width, height, neededSize, offset);
    draw.list.setFirstOverride(overrideMaterial, 0);
    draw.list.setSecondOverride(overrideMaterial, 0);
    draw.cullFaces = switches[3] != 0;
    drawViewsDirect(draw, encoder, items, count, t, &lastDraws);
    // Cleared again so that the list keeps no pointer to a material this object does not own.
    draw.list.setFirstOverride(nullptr, 0);
    draw.list.setSecondOverride(nullptr, 0);
    return lastDraws;
}

int TwoTargetRender::render(const GroupView* items, size_t count) {
    if (device_ == nullptr || firstTarget == nullptr || !(neededSize[0] > 0.0f) || !(neededSize[1] > 0.0f)) return 0;
    // Sizes past what a target can be are refused rather than turned into a huge or wrapped integer.
    constexpr float kLargestSide = 16384.0f;
    if (neededSize[0] > kLargestSide || neededSize[1] > kLargestSide) return 0;
    const int32_t neededWidth = static_cast<int32_t>(neededSize[0]);
    const int32_t neededHeight = static_cast<int32_t>(neededSize[1]);
    if (neededWidth > firstTarget->width || neededHeight > firstTarget->height || firstTarget->framebuffer() == nullptr) {
        // Adding 7 and clearing the low two bits gives a multiple of 4 that is 4 to 7 above the
        // larger side: 100 becomes 104 and 101 becomes 108. The slack lets a needed size creep up
        // a little without a new allocation each time, and taking the maximum keeps either side
        // from shrinking when only the other grows.
        const int32_t w = (std::max(firstTarget->width, neededWidth) + 7) & ~3;
        const int32_t h = (std::max(firstTarget->height, neededHeight) + 7) & ~3;
        firstTarget->ensureSize(*device_, w, h);
        if (secondTarget != nullptr) secondTarget->ensureSize(*device_, w, h);
    }
    int passes = 0;
    for (OffscreenTarget* target : {firstTarget.get(), secondTarget.get()}) {
        if (target == nullptr) continue;
        const float y = static_cast<float>(target->height) - neededSize[1];
        std::shared_ptr<ql3dRenderEncoder> encoder =
            target->beginPassOnNewCommandBuffer(*device_, 0.0f, y, neededSize[0], neededSize[1]);
        // A target whose pass cannot be opened is skipped and not counted; the other one is still
        // tried.
        if (encoder == nullptr) continue;
        pushRenderContext(encoder);
        // The size given at construction is passed, not the target's, so growing a target does not
        // change the scale of the views.
        drawItems(*encoder, items, count, target == firstTarget.get() ? nullptr : secondMaterial, contentSize[0],
                  contentSize[1]);
        popRenderContext();
        target->endPass();
        ++passes;
    }
    passesRendered += passes;
    return passes;
}

// As in TwoTargetRender, targets is declared before device_ and copies the pointer before it is
// moved. The needed size starts equal to the made size, which gives a placement scale of 1.
TwoTargetSprite::TwoTargetSprite(std::shared_ptr<ql3dContext> device, int32_t width, int32_t height,
                                 Material* secondMaterial)
    : targets(device, width, height, secondMaterial), device_(std::move(device)), width_(static_cast<float>(width)),
      height_(static_cast<float>(height)) {
    targets.neededSize = {width_, height_};
}

TwoTargetSprite::~TwoTargetSprite() = default;

bool TwoTargetSprite::draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
                           uint32_t flags, float dt) {
    if (!isVisible()) return false;
    const Matrix2x3 matrix = Matrix2x3::concat(parentMatrix, matrix_);
    ColorTransform colour;
    uint32_t ownFlags = (flags | (flags_ & RenderFlag::kLowBits)) & RenderFlag::kLowBits;
    ColorTransform::concat(colour, colour_, parentColour, ownFlags);
    bool drew = false;
    // A measuring walk renders nothing, but still adds the quad below so that its extent counts.
    if (!context.measuring && context.renderer != nullptr && !items.empty()) {
        // What the renderer holds belongs to the screen: it goes there before the targets' passes.
        context.renderer->flush();
        if (targets.render(items.data(), items.size()) > 0) ++framesShown;
    }
    const OffscreenTarget& first = *targets.firstTarget;
    const std::shared_ptr<GpuTexture> texture = first.texture();
    if (context.measuring || texture != nullptr) {
        // The needed region's rows: the top of the target in bottom-up rows, its bottom in top-down ones.
        const float th = first.height > 0 ? static_cast<float>(first.height) : 1.0f;
        const float tw = first.width > 0 ? static_cast<float>(first.width) : 1.0f;
        // A grown target is sampled only in part: for a needed height of 100 in a target 108 high,
        // part is about 0.926, so v runs between 1 and about 0.074. The cap at 1 keeps the quad
        // from sampling past the texture when the target is smaller than needed.
        const float u = std::min(1.0f, targets.neededSize[0] / tw);
        const float part = std::min(1.0f, targets.neededSize[1] / th);
        const QuadRect up = SnapshotTarget::uprightCoordinatesOn(device_.get());
        const QuadRect uv = up.top > up.bottom ? QuadRect{0.0f, 1.0f, u, 1.0f - part} : QuadRect{0.0f, 1.0f - part, u, 1.0f};
        drew = context.addQuad(matrix, {0.0f, 0.0f, width_, height_}, texture, DrawContext::kImageMaterial, {1, 1, 1, 1},
                               colour, uv);
    }
    // drawChildren comes first in the || so that the children are drawn even when the quad already
    // was.
    drew = drawChildren(context, matrix, colour, ownFlags, dt) || drew;
    return drew;
}

} // namespace ql
