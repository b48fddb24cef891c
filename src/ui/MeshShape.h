#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Color.h"
#include "render/BatchRenderer.h"
#include "render/ProjectedPolygon.h"
#include "core/Matrix4.h"
#include "core/Vector3.h"
#include "ui/DisplayObject.h"

// Display objects that build their own vertex meshes at run time instead of taking quads from a clip file:
// arcs, rings and wedges with feathered edges (progress and cool-down rings, range and direction markers),
// ribbons along projected 3-D paths, and the shape kinds that carry a texture of their own.
//
// A mesh is a triangle strip of `ShapeVertex`es (triangle i is made of vertices i, i + 1, i + 2) with one
// texture. Meshes are rebuilt only when a parameter changes; drawing hands the strip's triangles to the
// batch renderer through scratch arrays sized at the rebuild, so a steady frame allocates nothing.

namespace ql {

class Stage;
class ql3dContext;

// One vertex of a mesh: a position and a texture coordinate packed into 32 bits (u x 65535 truncated in
// the low half, v x 65535 in the high half; each clamped to 0..1 first).
struct ShapeVertex {
    float x = 0.0f;
    float y = 0.0f;
    uint32_t uv = 0;

    void setPosition(float px, float py) { x = px; y = py; }
    void setUv(float u, float v);
    float u() const { return normalizedShortAt(&uv, 0, false); }
    float v() const { return normalizedShortAt(&uv, 0, true); }
};

// One triangle strip with its texture and colour (1 = full) and the material it draws with.
struct ShapeStrip {
    static constexpr int kMaxVertices = 512;

    std::vector<ShapeVertex> vertices;
    std::shared_ptr<GpuTexture> texture;
    uint32_t material = 0;
    std::array<float, 4> rgba{1, 1, 1, 1};

    // Replaces the vertices with `count` zeroed ones; a count above kMaxVertices is reported (and kept).
    void setVertexCount(int count);
    int getVertexCount() const { return static_cast<int>(vertices.size()); }
    int triangleCount() const { return vertices.size() < 3 ? 0 : static_cast<int>(vertices.size()) - 2; }
    // The box around every vertex (all 0 without vertices).
    QuadRect bounds() const;
    // Whether a point of the strip's own space lies in one of its triangles (even-odd crossing rule).
    bool hitTest(float x, float y) const;
    // Draws the strip through the composed `matrix` and `colour`: the vertices are moved by the matrix and
    // the box around them is offered to the renderer first (culled against the viewport and merged into
    // its batch); when it is taken, a strip of vertexCount - 2 triangles is announced and the vertices
    // follow in order, into the batch or into the renderer's vertex sink. Nothing is allocated. While
    // measuring, the box grows the measured bounds. True when the strip drew (a strip of fewer than three
    // vertices never does).
    bool draw(DrawContext& context, const Matrix2x3& matrix, const ColorTransform& colour) const;
    // The strip's own vertices (z = 0) with their packed coordinates and the strip's texture drawn through
    // `matrix` straight into the batch as one strip (render/ProjectedPolygon.h), y negated first when flipY.
    // False when nothing was drawn (a vertex behind the eye, refused by the batch, more than 512 vertices).
    bool drawProjected(BatchRenderer& renderer, const Matrix4& matrix, const PolygonColour& colour, uint32_t flags,
                       bool flipY = false) const;
};

// A sprite that draws its meshes under its children. Not interactive by default; an interactive one is a
// touch target where a touch lies on one of its triangles (or on a child).
class MeshSprite : public Sprite {
public:
    bool isShape() const override { return true; }

    int getStripCount() const { return static_cast<int>(strips_.size()); }
    const ShapeStrip& getStrip(int index) const { return strips_[static_cast<size_t>(index)]; }
    // The colour every strip is drawn with (before the object's colour transform).
    void setColour(const std::array<float, 4>& rgba);
    // The texture and material of every strip, now and after rebuilds.
    void setTexture(std::shared_ptr<GpuTexture> texture, uint32_t material);
    const std::shared_ptr<GpuTexture>& getTexture() const { return texture_; }

    bool draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
              uint32_t flags, float dt) override;
    bool collectTouchTargets(Stage& stage, const Matrix2x3& parentMatrix) override;

protected:
    // A fresh strip with the object's texture, material and colour.
    ShapeStrip& addStrip(int vertexCount);
    void clearStrips() { strips_.clear(); }
    // Called after every rebuild. Strips draw straight into the batch, so there is nothing to size.
    void reserveScratch() {}

    std::vector<ShapeStrip> strips_;
    std::shared_ptr<GpuTexture> texture_;
    uint32_t material_ = 0;
    std::array<float, 4> rgba_{1, 1, 1, 1};

};

// The feather texture of arcs and rings: its height in texels is the feather width in units, and its
// coverage (alpha) rises from 0 at v = 0 to full at v = 1. Process-wide; none until the client installs
// one (arcs then draw flat with a feather of kDefaultFeather units).
struct FeatherTexture {
    static constexpr float kDefaultFeather = 4.0f;
    std::shared_ptr<GpuTexture> texture;
    float width = kDefaultFeather;
    uint32_t material = 0;
};
const FeatherTexture& featherTexture();
void setFeatherTexture(FeatherTexture feather);
// The texels (RGBA8, one column, `height` rows) of a feather texture: white, alpha rising row by row.
std::vector<uint8_t> featherTexels(int height);
// Makes the feather texture on `device` (`height` texels = units of feather) and installs it to draw with
// `material` (a material that multiplies the vertex colour by the texture's coverage). False when the
// device could not make it (arcs keep drawing flat). The device's shutdown empties the slot again.
bool installFeatherTexture(ql3dContext& device, int height, uint32_t material);

// A ring sector with soft edges: a band between an inner and an outer radius over a sweep centred on a
// direction (radians, clockwise on screen from +x). Sweep 0 draws the whole ring (the outer circle
// feathered inwards and, with an inner radius, the inner circle feathered outwards); an inner radius of 0
// or less draws a wedge (a pie sector whose arc carries the feather band and whose inside is solid). y is
// divided by the aspect (ellipses). The mesh is rebuilt only when a value changes.
class ArcShape : public MeshSprite {
public:
    static constexpr float kMaxSegmentAngle = 0.09817477f; // pi / 32
    static constexpr float kSegmentLength = 48.0f;

    ArcShape(float innerRadius, float outerRadius, float aspect, float centreAngle, float sweep);
    ArcShape() : ArcShape(0.0f, 0.0f, 1.0f, 0.0f, 0.0f) {}
    // Leaves its parent's list first, while it is still a whole sprite (a parent on the stage ends the
    // touches of what it removes).
    ~ArcShape() override { removeFromParent(); }

    // Nothing when all five equal the stored ones; otherwise stores them and rebuilds.
    void setGeometry(float innerRadius, float outerRadius, float aspect, float centreAngle, float sweep);
    void setOuterRadius(float r) { setGeometry(inner_, r, aspect_, centre_, sweep_); }
    void setInnerRadius(float r) { setGeometry(r, outer_, aspect_, centre_, sweep_); }
    void setCentreAngle(float a) { setGeometry(inner_, outer_, aspect_, a, sweep_); }
    void setSweep(float s) { setGeometry(inner_, outer_, aspect_, centre_, s); }
    // The sector of a progress ring: `fraction` (clamped to 0..1) of a full turn starting at `startAngle`.
    // A fraction of 0 hides the arc; 1 shows the whole ring.
    void setProgress(float fraction, float startAngle);

    // A further flag byte of the arc (0 at start).
    uint8_t extraFlag = 0;

    float getInnerRadius() const { return inner_; }
    float getOuterRadius() const { return outer_; }
    float getAspect() const { return aspect_; }
    float getCentreAngle() const { return centre_; }
    float getSweep() const { return sweep_; }
    int getBuildCount() const { return builds_; }
    // The feather width the meshes were built with.
    float getFeatherWidth() const { return featherWidth_; }

    // The segment count and angle of an arc of radius r over `sweep`: one segment per 48 units of arc,
    // at most pi/32 wide.
    static void segmentsFor(float radius, float sweep, int& count, float& angle);
    // A fixed fineness whatever the radius: `segments` to a whole circle (an arc over a sweep gets its
    // share, at least one). 0 (the default) goes back to segmentsFor. Rebuilds when it changes.
    void setCircleSegments(int segments);
    int circleSegments() const { return circleSegments_; }

private:
    void rebuild();
    void buildRing();
    void buildRingSector();
    void buildPie();
    void buildCircleStrip(float radius, float feather);
    void segments(float radius, float sweep, int& count, float& angle) const;

    float inner_ = 0.0f;
    float outer_ = 0.0f;
    float aspect_ = 1.0f;
    float centre_ = 0.0f;
    float sweep_ = 0.0f;
    float featherWidth_ = FeatherTexture::kDefaultFeather;
    int circleSegments_ = 0;
    bool stale_ = true; // the first setGeometry builds
    int builds_ = 0;
};

// A textured ribbon along a polyline of 3-D world points: each point gives two vertices, `width` to either
// side across the path (in the ground plane; where the path turns, across the mean of both segments),
// projected to the screen through a view-projection
// matrix onto a screen of the given pixel size. Rebuilt only when the points (or the projection) change.
class RibbonShape : public MeshSprite {
public:
    // The resource whose texture a ribbon made with points draws with.
    static constexpr const char kTextureName[] = "textures/particles/smoke.png";

    RibbonShape() = default;
    // Takes the ribbon texture (kTextureName) from the resource registry, waiting for it to be loaded; none
    // when it is not registered.
    RibbonShape(const std::vector<Vector3>& points, float width, const Matrix4& viewProjection, float screenWidth,
                float screenHeight);

    // Nothing when the list has as many points as the stored one, each within a squared distance of 0.0001
    // of its counterpart, and width and projection are the same; otherwise rebuilds.
    void setPoints(const std::vector<Vector3>& points, float width);
    void setProjection(const Matrix4& viewProjection, float screenWidth, float screenHeight);
    int getBuildCount() const { return builds_; }
    const std::vector<Vector3>& points() const { return points_; }

    // A world point on the screen (pixels, top-left origin); false when it lies behind the camera.
    static bool projectToScreen(const Matrix4& viewProjection, float screenWidth, float screenHeight,
                                const Vector3& point, float& outX, float& outY);

private:
    void build();

    std::vector<Vector3> points_;
    float width_ = 0.0f;
    Matrix4 viewProjection_;
    float screenWidth_ = 1.0f;
    float screenHeight_ = 1.0f;
    int builds_ = 0;
};

// Normalised copy of a direction (the zero vector stays zero).
Vector3 normalized(const Vector3& v);

} // namespace ql
