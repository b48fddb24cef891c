/*
 * Turns circles, rings, pies, ribbons and loose meshes into triangle strips with a feathered edge,
 * then draws, bounds and hit-tests those strips. The shape builders write positions and texture
 * coordinates into strips held by a sprite, and drawing applies the sprite's concatenated matrix
 * and colour to them later, so moving a sprite rebuilds nothing. Setters compare their input with
 * the stored one and rebuild only on a change. Arcs copy one shared feather texture and its width
 * when they are constructed, so the feather has to be installed before the arcs that should use
 * it. Touch testing relies on the pass stamp that drawing leaves behind.
 */
#include "ui/MeshShape.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "core/Log.h"
#include "core/MappedBuffer.h"
#include "render/device/ql3dContext.h"
#include "data/ResourceRegistry.h"
#include "render/TextureSlot.h"
#include "ui/Stage.h"
#include "ui/TextureResources.h"

namespace ql {

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

float clamp01(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }

// asin of a ratio kept inside its domain (a band wider than a radius turns as far as it can).
float safeAsin(float ratio) { return std::asin(std::clamp(ratio, -1.0f, 1.0f)); }

// Built on first use and kept for the life of the process. Arcs read it in their constructor, so
// replacing the slot does not alter arcs that already exist.
FeatherTexture& featherSlot() {
    static FeatherTexture feather;
    return feather;
}

} // namespace

// ---- ShapeVertex, ShapeStrip

void ShapeVertex::setUv(float u, float v) {
    // Both coordinates are packed as 16-bit fractions, u in the low half and v in the high half:
    // (0, 1) gives 0xFFFF0000. Values outside 0..1 are clamped first, so neither half can spill
    // into the other.
    uv = static_cast<uint32_t>(clamp01(u) * 65535.0f) | (static_cast<uint32_t>(clamp01(v) * 65535.0f) << 16);
}

// Replaces all vertices with default ones, so earlier positions are lost even when the count stays
// the same. A negative count empties the strip.
void ShapeStrip::setVertexCount(int count) {
    if (count < 0) {
        count = 0;
    }
    if (count > kMaxVertices) {
        reportError(String::format("a shape item holds at most %d vertices, not %d", kMaxVertices, count));
    }
    vertices.assign(static_cast<size_t>(count), ShapeVertex{});
}

bool ShapeStrip::drawProjected(BatchRenderer& renderer, const Matrix4& matrix, const PolygonColour& colour,
                               uint32_t flags, bool flipY) const {
    const int n = getVertexCount();
    if (n > kMaxProjectedPoints) {
        return drawProjectedPoints(renderer, matrix, nullptr, nullptr, n, texture, flags, colour, flipY);
    }
    // The stack arrays have a fixed size, and the count check before them keeps the loop inside
    // it. The mesh is laid on the plane z = 0, and the packed texture coordinates are handed on as
    // they are.
    std::array<Vector3, kMaxProjectedPoints> points;
    std::array<uint32_t, kMaxProjectedPoints> words;
    for (int i = 0; i < n; ++i) {
        const ShapeVertex& v = vertices[static_cast<size_t>(i)];
        points[static_cast<size_t>(i)] = {v.x, v.y, 0.0f};
        words[static_cast<size_t>(i)] = v.uv;
    }
    return drawProjectedPoints(renderer, matrix, points.data(), words.data(), n, texture, flags, colour, flipY);
}

// The box is in the strip's own coordinates, before any matrix. It starts from the first vertex,
// not from zero, so a mesh far from the origin does not get a box stretched to the origin.
QuadRect ShapeStrip::bounds() const {
    if (vertices.empty()) {
        return {0, 0, 0, 0};
    }
    QuadRect box{vertices[0].x, vertices[0].y, vertices[0].x, vertices[0].y};
    for (const ShapeVertex& v : vertices) {
        box.left = std::min(box.left, v.x);
        box.top = std::min(box.top, v.y);
        box.right = std::max(box.right, v.x);
        box.bottom = std::max(box.bottom, v.y);
    }
    return box;
}

// Tests every three consecutive vertices as one triangle by counting the edges crossed to the
// right of the point. For (0,0), (10,0), (0,10) and the point (2,3), the slanted edge crosses at x
// = 7 and the left edge at x = 0; only the first lies to the right, and one crossing means inside.
// Fewer than three vertices never hit.
bool ShapeStrip::hitTest(float x, float y) const {
    for (size_t i = 0; i + 2 < vertices.size(); ++i) {
        const ShapeVertex* t[3] = {&vertices[i], &vertices[i + 1], &vertices[i + 2]};
        bool inside = false;
        for (int a = 0, b = 2; a < 3; b = a++) {
            const float ya = t[a]->y;
            const float yb = t[b]->y;
            // The ends must lie on different sides of y, so yb - ya cannot be zero in the division
            // below, and horizontal edges are skipped.
            if ((ya > y) != (yb > y)) {
                const float crossX = t[a]->x + (y - ya) * (t[b]->x - t[a]->x) / (yb - ya);
                if (x < crossX) {
                    inside = !inside;
                }
            }
        }
        if (inside) {
            return true;
        }
    }
    return false;
}

// Works in two passes: the first transforms the vertices to find the box and rejects bad ones, the
// second sends them to the renderer. A mesh is thus refused before anything of it has been
// written. The result tells whether the strip counts as shown.
bool ShapeStrip::draw(DrawContext& context, const Matrix2x3& matrix, const ColorTransform& colour) const {
    const int count = getVertexCount();
    if (count < 3) {
        return false;
    }
    QuadRect box{0, 0, 0, 0};
    for (int i = 0; i < count; ++i) {
        const ShapeVertex& v = vertices[static_cast<size_t>(i)];
        float x = 0.0f;
        float y = 0.0f;
        matrix.apply(v.x, v.y, x, y);
        if (!std::isfinite(x) || !std::isfinite(y)) {
            return false; // a broken mesh (or matrix) draws nothing rather than stray triangles
        }
        if (i == 0) {
            box = {x, y, x, y};
        } else {
            box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
        }
    }
    // Culled on the box before any vertex is written.
    if (!context.touchesViewport(Matrix2x3{}, box)) {
        return false;
    }
    // A measuring pass gets the same answer as a drawing pass up to here, but nothing is sent and
    // the quad count stays as it was.
    if (context.measuring || context.renderer == nullptr) {
        return true;
    }
    BatchRenderer& renderer = *context.renderer;
    if (!renderer.beginQuadRun(texture, material, box)) {
        return false; // declined: culled by the renderer's clip, or dropped by its sink
    }
    const std::array<float, 4> shown = colour.apply(rgba);
    // A strip of n vertices makes n - 2 triangles, so 4 vertices announce 2. The early return for
    // fewer than three keeps this number positive.
    renderer.beginPolygon(count - 2);
    for (const ShapeVertex& v : vertices) {
        BatchPoint point{0.0f, 0.0f};
        matrix.apply(v.x, v.y, point.x, point.y);
        renderer.addStripVertex(point, {v.u(), v.v()}, shown);
    }
    renderer.endQuadRun();
    ++context.quads;
    return true;
}

// ---- MeshSprite

void MeshSprite::setColour(const std::array<float, 4>& rgba) {
    // Stored for strips added later as well as pushed to the present ones; a rebuild clears the
    // strips, and addStrip then restores the colour from here.
    rgba_ = rgba;
    for (ShapeStrip& strip : strips_) {
        strip.rgba = rgba;
    }
}

void MeshSprite::setTexture(std::shared_ptr<GpuTexture> texture, uint32_t material) {
    texture_ = std::move(texture);
    material_ = material;
    for (ShapeStrip& strip : strips_) {
        strip.texture = texture_;
        strip.material = material_;
    }
}

ShapeStrip& MeshSprite::addStrip(int vertexCount) {
    ShapeStrip& strip = strips_.emplace_back();
    strip.setVertexCount(vertexCount);
    strip.texture = texture_;
    strip.material = material_;
    strip.rgba = rgba_;
    return strip;
}

// Draws its own strips first and the children after them, all under the same concatenated matrix
// and colour.
bool MeshSprite::draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
                      uint32_t flags, float dt) {
    const Matrix2x3 matrix = Matrix2x3::concat(parentMatrix, matrix_);
    ColorTransform colour;
    uint32_t childFlags = (flags | (flags_ & RenderFlag::kLowBits)) & RenderFlag::kLowBits;
    ColorTransform::concat(colour, colour_, parentColour, childFlags);
    bool any = false;
    for (const ShapeStrip& strip : strips_) {
        // The draw call stands before the "or" on purpose: the other way round, the first strip
        // shown would keep the rest from being drawn.
        any = strip.draw(context, matrix, colour) || any;
    }
    any = drawChildren(context, matrix, colour, childFlags, dt) || any;
    if (any && !context.measuring) {
        // Stamps the sprite with the current pass and keeps its own low flag bits.
        // collectTouchTargets compares this stamp, so a shape that drew nothing in the pass, or
        // was only measured, takes no touch.
        flags_ = (flags_ & RenderFlag::kLowBits) | (context.pass & ~RenderFlag::kLowBits);
    }
    return any;
}

// Children are asked before the sprite's own strips, and a child that takes the touch ends the
// search.
bool MeshSprite::collectTouchTargets(Stage& stage, const Matrix2x3& parentMatrix) {
    if (Sprite::collectTouchTargets(stage, parentMatrix)) {
        return true;
    }
    if (!interactive_ || getPassStamp() != (stage.pass() & ~RenderFlag::kLowBits)) {
        return false;
    }
    Matrix2x3 inverse;
    // The touch point is brought into the strips' own coordinates instead of transforming each
    // vertex. A singular matrix, such as a scale of zero, has no inverse and takes no touch.
    if (!Matrix2x3::concat(parentMatrix, matrix_).invert(inverse)) {
        return false;
    }
    const float sx = stage.touchPointX();
    const float sy = stage.touchPointY();
    if (!stage.insideTouchArea(sx, sy)) {
        return false;
    }
    float x = 0.0f;
    float y = 0.0f;
    inverse.apply(sx, sy, x, y);
    for (const ShapeStrip& strip : strips_) {
        if (strip.hitTest(x, y)) {
            stage.touchTargets().push_back(this);
            return true;
        }
    }
    return false;
}

// ---- feather texture

const FeatherTexture& featherTexture() { return featherSlot(); }

void setFeatherTexture(FeatherTexture feather) {
    // Written as a negated comparison so that NaN falls back to the default width too. Builders
    // divide by this width, so it must stay above zero.
    if (!(feather.width > 0.0f)) {
        feather.width = FeatherTexture::kDefaultFeather;
    }
    featherSlot() = std::move(feather);
}

// One column of white RGBA texels whose alpha rises from 0 in the first row to 255 in the last;
// four rows give 0, 85, 170, 255. A single row is opaque, which also avoids dividing by height - 1
// = 0.
std::vector<uint8_t> featherTexels(int height) {
    if (height < 1) {
        height = 1;
    }
    std::vector<uint8_t> texels(static_cast<size_t>(height) * 4, 255);
    for (int row = 0; row < height; ++row) {
        texels[static_cast<size_t>(row) * 4 + 3] =
            height == 1 ? 255 : static_cast<uint8_t>(row * 255 / (height - 1));
    }
    return texels;
}

// Fills the shared slot only after the texture exists; on any failure the earlier feather stays in
// place. The texture height in rows doubles as the feather width used by the arc builders.
bool installFeatherTexture(ql3dContext& device, int height, uint32_t material) {
    if (height < 1) {
        return false;
    }
    const std::vector<uint8_t> texels = featherTexels(height);
    TextureDesc desc;
    desc.width = 1;
    desc.height = static_cast<uint32_t>(height);
    MappedBuffer data = MappedBuffer::createAnonymous(texels.size());
    if (data.data() == nullptr) {
        return false;
    }
    std::memcpy(data.data(), texels.data(), texels.size());
    std::shared_ptr<GpuTexture> texture = device.createTextureWithData(desc, data, 4);
    if (texture == nullptr) {
        return false;
    }
    setFeatherTexture({std::move(texture), static_cast<float>(height), material});
    // The slot outlives every device: it lets the texture go when its device shuts down, so that nothing
    // of the device is alive past its shutdown (a later device installs its own).
    static const auto release = std::make_shared<ql3dContext::ShutdownListener>([](const std::shared_ptr<ql3dContext>&) {
        featherSlot() = FeatherTexture{};
    });
    // Removed before it is added, so installing again on the same device does not leave the
    // listener registered twice.
    device.removeShutdownListener(release.get());
    device.addShutdownListener(release);
    return true;
}

// ---- ArcShape

ArcShape::ArcShape(float innerRadius, float outerRadius, float aspect, float centreAngle, float sweep) {
    const FeatherTexture& feather = featherTexture();
    texture_ = feather.texture;
    material_ = feather.material;
    featherWidth_ = feather.width;
    setGeometry(innerRadius, outerRadius, aspect, centreAngle, sweep);
}

// Picks the number of chords from the arc length, nearly rounded up: a length of 3.2 segments
// gives 4. The angle is then sweep / count, so the chords end exactly at the sweep. If that angle
// is too coarse, as on small radii, the angle limit sets the count instead. The sweep is expected
// to be positive; the builders pass its absolute value.
void ArcShape::segmentsFor(float radius, float sweep, int& count, float& angle) {
    count = static_cast<int>(radius * sweep / kSegmentLength + 0.99f);
    count = std::max(count, 1);
    angle = sweep / static_cast<float>(count);
    if (angle > kMaxSegmentAngle) {
        count = std::max(static_cast<int>(sweep / kMaxSegmentAngle + 0.99f), 1);
        angle = sweep / static_cast<float>(count);
    }
}

// Zero returns to the automatic choice by segment length. While the arc is stale there is nothing
// to rebuild, since the next visible progress builds with the new number.
void ArcShape::setCircleSegments(int segments) {
    segments = std::clamp(segments, 0, 4096);
    if (segments == circleSegments_) {
        return;
    }
    circleSegments_ = segments;
    if (!stale_) {
        rebuild();
    }
}

void ArcShape::segments(float radius, float sweep, int& count, float& angle) const {
    if (circleSegments_ <= 0) {
        segmentsFor(radius, sweep, count, angle);
        return;
    }
    const float share = std::isfinite(sweep) ? std::min(sweep, kTwoPi) / kTwoPi : 1.0f;
    // Takes the arc's share of a full circle, rounded up: 64 segments and a quarter turn give 16.
    // The small subtraction keeps a share that rounding has made 16.0001 from becoming 17.
    count = std::max(static_cast<int>(std::ceil(share * static_cast<float>(circleSegments_) - 1e-3f)), 1);
    angle = sweep / static_cast<float>(count);
}

void ArcShape::setGeometry(float innerRadius, float outerRadius, float aspect, float centreAngle, float sweep) {
    if (!stale_ && innerRadius == inner_ && outerRadius == outer_ && aspect == aspect_ && centreAngle == centre_ &&
        sweep == sweep_) {
        return;
    }
    inner_ = innerRadius;
    outer_ = outerRadius;
    aspect_ = aspect;
    centre_ = centreAngle;
    sweep_ = sweep;
    rebuild();
}

// The sweep grows from startAngle, while the geometry is stored by its centre, hence the half
// sweep added. A fraction of 0.25 from -pi/2 gives a sweep of pi/2 centred on -pi/4, ending at
// angle 0. A full fraction passes sweep 0, which rebuild takes as a closed ring without end caps.
void ArcShape::setProgress(float fraction, float startAngle) {
    fraction = clamp01(fraction);
    if (fraction <= 0.0f) {
        clearStrips();
        // The stored geometry stays unchanged here, so without this mark the same fraction shown
        // again would match it in setGeometry and leave the arc empty.
        stale_ = true; // the next visible fraction rebuilds
        return;
    }
    const float sweep = fraction >= 1.0f ? 0.0f : fraction * kTwoPi;
    setGeometry(inner_, outer_, aspect_, startAngle + sweep / 2.0f, sweep);
}

void ArcShape::rebuild() {
    stale_ = false;
    clearStrips();
    ++builds_;
    // The aspect divides every y, so zero is refused, and the negated comparison also catches a
    // NaN radius. The strips are already cleared by now, so a refused shape disappears instead of
    // keeping its old form.
    if (!(outer_ > 0.0f) || aspect_ == 0.0f || !std::isfinite(outer_) || !std::isfinite(sweep_)) {
        return; // nothing to draw
    }
    if (sweep_ == 0.0f) {
        buildRing();
    } else if (inner_ > 0.0f) {
        buildRingSector();
    } else {
        buildPie();
    }
    reserveScratch();
}

// One closed band between the radius (v = 0, the transparent row) and radius - feather (v = 1). A
// negative feather puts the second edge outside the radius, which buildRing uses for the inner
// rim. The vertices at i = n lie on those at i = 0 and close the circle.
void ArcShape::buildCircleStrip(float radius, float feather) {
    int n = circleSegments_;
    float step = 0.0f;
    if (n > 0) {
        step = kTwoPi / static_cast<float>(n);
    } else {
        const int d = static_cast<int>(radius * kTwoPi / kSegmentLength + 0.99f);
        const float full = d > 0 ? kTwoPi / static_cast<float>(d) : kTwoPi;
        n = full > kMaxSegmentAngle ? 64 : d;
        step = std::min(full, kMaxSegmentAngle);
        // Once the count is capped the step must be derived again, or the strip would stop short
        // of a full turn.
        if (n > 100) {
            n = 100;
            step = kTwoPi / 100.0f;
        }
    }
    ShapeStrip& strip = addStrip(2 * n + 2);
    for (int i = 0; i <= n; ++i) {
        const float angle = step * static_cast<float>(i);
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        ShapeVertex& edge = strip.vertices[static_cast<size_t>(2 * i)];
        edge.setPosition(c * radius, s * radius / aspect_);
        edge.setUv(0.0f, 0.0f);
        ShapeVertex& inset = strip.vertices[static_cast<size_t>(2 * i + 1)];
        inset.setPosition(c * (radius - feather), s * (radius - feather) / aspect_);
        inset.setUv(0.0f, 1.0f);
    }
}

void ArcShape::buildRing() {
    // The band is limited to half the outer radius: with radius 10 and a feather of 32 it is 5.
    const float feather = outer_ - featherWidth_ > outer_ / 2.0f ? featherWidth_ : outer_ / 2.0f;
    buildCircleStrip(outer_, feather);
    if (inner_ > 0.0f) {
        buildCircleStrip(inner_, -feather);
    }
}

// Builds one closed band around the outline: along the outer arc, back along the inner arc, then
// to the start. Each pair holds an outline vertex and one moved inwards, and the jumps between the
// arcs form the two straight sides.
void ArcShape::buildRingSector() {
    const float a = inner_;
    const float b = outer_;
    const float c = std::fabs(sweep_);
    const float sign = sweep_ < 0.0f ? -1.0f : 1.0f;
    int n = 0;
    float d = 0.0f;
    segments(b, c, n, d);
    int m = 0;
    float e = 0.0f;
    segments(a, c, m, e);
    // The band may take at most half the ring's thickness, or the two inset edges would cross.
    // Radii 100 and 110 with a feather of 10 give g = 5, both insets at 105 and v = 0.5, so a thin
    // ring reaches only part of the feather's opacity.
    float g = std::min(std::min(b - a, kTwoPi * a) / 2.0f, featherWidth_);
    if (g < 0.0f) {
        g = 0.0f;
    }
    const float v = g < featherWidth_ ? g / featherWidth_ : 1.0f;
    const float bInset = b - g;
    const float aInset = a + g;
    // The angle by which an inset arc must be shortened so that its end lies g away from the
    // straight side: at radius r, r * sin(angle) = g.
    float alpha = bInset > 0.0f ? safeAsin(g / bInset) : 0.0f;
    const float beta = aInset > 0.0f ? safeAsin(g / aInset) : 0.0f;
    const float h = c / 2.0f;
    // Along the bisector, the inset edges of a narrow sector meet g / sin(h) from the centre.
    const float reach = c < std::numbers::pi_v<float> / 2.0f ? g / std::sin(h) : g;
    float u = beta;
    float t = aInset;
    // If even the outer inset lies short of the meeting point, both inset arcs shrink to one point
    // on the bisector. If only the inner one does, it alone shrinks, to the meeting point. For a
    // sweep of 60 degrees and g = 5 that point is 5 / sin(30°) = 10 from the centre.
    if (bInset < reach) {
        alpha = h;
        u = h;
        t = bInset;
    } else if (aInset < reach) {
        u = h;
        t = reach;
    }
    ShapeStrip& strip = addStrip((n + m) * 2 + 6);
    const float start = centre_ - sign * h;
    size_t out = 0;
    auto put = [&](float angle, float radius, float tv) {
        ShapeVertex& vertex = strip.vertices[out++];
        vertex.setPosition(std::cos(angle) * radius, std::sin(angle) * radius / aspect_);
        vertex.setUv(0.0f, tv);
    };
    // Limited to half the sweep, so c - 2 * turn never goes negative and the inset arc cannot run
    // backwards.
    const float outerTurn = std::min(h, alpha);
    for (int j = 0; j <= n; ++j) {
        put(start + sign * d * static_cast<float>(j), b, 0.0f);
        put(start + sign * (outerTurn + (c - 2.0f * outerTurn) / static_cast<float>(n) * static_cast<float>(j)),
            bInset, v);
    }
    const float innerTurn = std::min(h, u);
    // Runs backwards so that the strip continues from the end of the outer arc; running forwards
    // would draw triangles across the sector.
    for (int k = m; k >= 0; --k) {
        put(start + sign * e * static_cast<float>(k), a, 0.0f);
        put(start + sign * (innerTurn + (c - 2.0f * innerTurn) / static_cast<float>(m) * static_cast<float>(k)), t,
            v);
    }
    ShapeVertex first = strip.vertices[0];
    ShapeVertex second = strip.vertices[1];
    first.setUv(0.0f, 0.0f);
    second.setUv(0.0f, v);
    strip.vertices[out++] = first;
    strip.vertices[out++] = second;
}

// The same closed band for a sector without a hole, where the inner arc is replaced by the centre
// point and one inset tip. The strip takes n + 1 pairs for the arc, one for the tip and one to
// close, which makes 2n + 6 vertices.
void ArcShape::buildPie() {
    const float sweep = std::fabs(sweep_);
    const float sign = sweep_ < 0.0f ? -1.0f : 1.0f;
    const float half = sweep / 2.0f;
    const float texelHeight = featherWidth_;
    const float radius = outer_;
    const float band = std::min(radius * std::sin(std::min(half, std::numbers::pi_v<float> / 2.0f)), texelHeight);
    const float v = band < texelHeight / 2.0f ? band / (texelHeight / 2.0f) : 1.0f;
    const float inner = radius - band;
    int n = 0;
    float step = 0.0f;
    segments(radius, sweep, n, step);
    const float r1 = sweep < std::numbers::pi_v<float> / 2.0f ? band / std::sin(half) : band;
    float tip = r1;
    float offset = 0.0f;
    // With radius 100, a feather of 32 and a sweep of 60 degrees, the band is 32, the inset sides
    // meet at 64 and the inset arc lies at 68, so the tip is 64. At 20 degrees the band is about
    // 17.4 and the sides would meet at 100, beyond the inset arc at 82.6; the whole inset edge
    // then collapses to one point on the bisector.
    if (r1 > inner) {
        tip = inner;
        offset = half;
    } else {
        offset = std::min(inner > 0.0f ? safeAsin(band / inner) : half, half);
    }
    const float innerStep = (sweep - 2.0f * offset) / static_cast<float>(n);
    ShapeStrip& strip = addStrip(2 * n + 6);
    const float base = centre_ - sign * half;
    size_t out = 0;
    auto put = [&](float x, float y, float tv) {
        ShapeVertex& vertex = strip.vertices[out++];
        vertex.setPosition(x, y);
        vertex.setUv(0.0f, tv);
    };
    for (int j = 0; j <= n; ++j) {
        const float theta = base + sign * static_cast<float>(j) * step;
        const float phi = base + sign * (offset + static_cast<float>(j) * innerStep);
        put(radius * std::cos(theta), radius * std::sin(theta) / aspect_, 0.0f);
        put(inner * std::cos(phi), inner * std::sin(phi) / aspect_, v);
    }
    put(0.0f, 0.0f, 0.0f);
    put(tip * std::cos(centre_), tip * std::sin(centre_) / aspect_, v);
    const ShapeVertex first = strip.vertices[0];
    const ShapeVertex second = strip.vertices[1];
    put(first.x, first.y, 0.0f);
    put(second.x, second.y, v);
}

// ---- RibbonShape

Vector3 normalized(const Vector3& v) {
    // A zero vector stays zero instead of being divided by its length; build relies on this for
    // repeated points and for sides that cancel out.
    const float length = std::sqrt(v.dot(v));
    return length > 0.0f ? v * (1.0f / length) : Vector3{};
}

RibbonShape::RibbonShape(const std::vector<Vector3>& points, float width, const Matrix4& viewProjection,
                         float screenWidth, float screenHeight)
    : viewProjection_(viewProjection), screenWidth_(screenWidth), screenHeight_(screenHeight) {
    if (const std::shared_ptr<ResourceEntry> entry = ResourceRegistry::instance().find(kTextureName)) {
        // Blocks until the resource is ready, as the payload is read right after. If the entry,
        // its payload type or its slot does not fit, the ribbon is still built, only without this
        // texture.
        entry->waitUntilLoaded();
        const std::shared_ptr<ResourcePayload> payload = entry->payload();
        if (auto* texture = dynamic_cast<TexturePayload*>(payload.get()); texture != nullptr && texture->slot() != nullptr) {
            setTexture(texture->slot()->texture, material_);
        }
    }
    points_ = points;
    width_ = width;
    build();
}

// Maps clip space to pixels with y pointing down: the middle of the view lands on half the width
// and height, and cy / cw = 1 on the top edge. A point at or behind the eye has no valid division
// and yields (0, 0) and false.
bool RibbonShape::projectToScreen(const Matrix4& m, float screenWidth, float screenHeight, const Vector3& p,
                                  float& outX, float& outY) {
    const float cx = m.at(0, 0) * p.x + m.at(0, 1) * p.y + m.at(0, 2) * p.z + m.at(0, 3);
    const float cy = m.at(1, 0) * p.x + m.at(1, 1) * p.y + m.at(1, 2) * p.z + m.at(1, 3);
    const float cw = m.at(3, 0) * p.x + m.at(3, 1) * p.y + m.at(3, 2) * p.z + m.at(3, 3);
    if (!(cw > 0.0f)) {
        outX = 0.0f;
        outY = 0.0f;
        return false;
    }
    outX = (cx / cw + 1.0f) * 0.5f * screenWidth;
    outY = (1.0f - cy / cw) * 0.5f * screenHeight;
    return true;
}

void RibbonShape::setPoints(const std::vector<Vector3>& points, float width) {
    if (points.size() == points_.size() && width == width_) {
        bool same = true;
        for (size_t i = 0; i < points.size() && same; ++i) {
            const Vector3 delta = points[i] - points_[i];
            // The limit applies to the squared distance, so moves up to 0.01 count as unchanged.
            // Points are compared with those last built, so a slow drift adds up until it triggers
            // a rebuild.
            same = delta.dot(delta) <= 0.0001f;
        }
        if (same) {
            return;
        }
    }
    // Copied element by element into the kept storage: a steady path allocates nothing.
    points_.assign(points.begin(), points.end());
    width_ = width;
    build();
}

void RibbonShape::setProjection(const Matrix4& viewProjection, float screenWidth, float screenHeight) {
    if (std::equal(std::begin(viewProjection.m), std::end(viewProjection.m), std::begin(viewProjection_.m)) &&
        screenWidth == screenWidth_ && screenHeight == screenHeight_) {
        return;
    }
    viewProjection_ = viewProjection;
    screenWidth_ = screenWidth;
    screenHeight_ = screenHeight;
    build();
}

// Projects two vertices per path point, one on each side at a distance of width_, so the ribbon is
// twice that wide. A direction of (1, 0, 0) gives the side (0, -1, 0): the point (5, 5) with width
// 2 yields (5, 3) and (5, 7) before projection. The one strip is resized and reused on each build.
void RibbonShape::build() {
    ++builds_;
    const size_t count = points_.size();
    if (strips_.empty()) {
        addStrip(0);
    }
    ShapeStrip& strip = strips_[0];
    strip.vertices.resize(count * 2);
    Vector3 side;         // the side of the segment that starts at point i (the last point keeps the last)
    Vector3 previousSide; // the side of the segment that ends at point i
    for (size_t i = 0; i < count; ++i) {
        if (i + 1 < count) {
            const Vector3 direction = normalized(points_[i + 1] - points_[i]);
            side = normalized(Vector3{direction.y, -direction.x, 0.0f});
        }
        // A point where the path turns takes the mean of both sides, so the ribbon keeps its width through
        // the turn instead of pinching.
        Vector3 across = side;
        if (i > 0 && i + 1 < count) {
            const Vector3 mean = normalized(side + previousSide);
            // Where the path turns straight back the two sides cancel to zero, and the side of the
            // next segment is kept.
            if (mean.dot(mean) > 0.0f) {
                across = mean;
            }
        }
        previousSide = side;
        // Runs from 0 to 1 by point index, not by length: five points give 0, 0.25, 0.5, 0.75 and
        // 1 however they are spaced. A lone point would divide by zero, so it takes 0.
        const float along = count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 0.0f;
        ShapeVertex& left = strip.vertices[2 * i];
        ShapeVertex& right = strip.vertices[2 * i + 1];
        projectToScreen(viewProjection_, screenWidth_, screenHeight_, points_[i] + across * width_, left.x, left.y);
        projectToScreen(viewProjection_, screenWidth_, screenHeight_, points_[i] - across * width_, right.x, right.y);
        left.setUv(along, 0.0f);
        right.setUv(along, 1.0f);
    }
    reserveScratch();
}

} // namespace ql
