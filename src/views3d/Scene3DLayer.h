#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "ui/DisplayObject.h"
#include "views3d/LayerTarget.h"

// Where the display list and the 3-D scene meet: a sprite whose children are 3-D views (ui Scene3DViews
// showing a model through a Scene3DModelView). At its place in the draw order the layer renders them either
// straight into the frame, inside a viewport on its screen rectangle and depth-tested against what is there,
// or into its LayerTarget, which is then drawn back as one textured quad through the batch renderer with the
// layer's colour transform. The 2-D matrix only places the rectangle (its two corners are transformed); the
// 3-D content is not turned or skewed with it. The layer owns its target, not its children. Main thread.

namespace ql {

class Material;
class Scene3DModelView;
class Scene3DView;
class ql3dContext;

class Scene3DLayer : public Sprite {
public:
    // The target of width x height pixels (and a companion target when a companion material is given).
    Scene3DLayer(int32_t width, int32_t height, Material* companion, std::shared_ptr<ql3dContext> device);
    ~Scene3DLayer() override;

    bool draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour, uint32_t flags,
              float dt) override;
    // Called just before the children are rendered (nothing here).
    virtual void prepareChildren() {}

    bool composite = true;
    bool offscreen = true;
    bool renderChildren = true;
    bool customShaderParams = false;
    std::unique_ptr<LayerTarget> target;
    QuadRect bounds{0, 0, -1, -1};
    float screenX = 0.0f; // the screen x of the top-left corner, pixels
    float screenY = 0.0f; // the screen y of the bottom edge from the bottom of the screen, pixels
    float paramScale = 0.0f;
    std::array<float, 4> params{0.0f, 0.0f, 0.0f, 1.0f};
    // The batch renderer's material of the composite quad (a premultiplied picture). A material with a
    // custom slot takes the shader parameters (with customShaderParams) in its uniform blocks and the
    // companion target's texture as its texture 1; other materials show the picture alone.
    uint32_t quadMaterial = 3;

    // What the draws did: children rendered into the frame or the target, composite quads added.
    int directDraws = 0;
    int offscreenRenders = 0;
    int compositeQuads = 0;
    // The last composite quad: its screen corners (X0, Ytop, X1, Ybottom) and texture coordinates.
    QuadRect lastQuad{0, 0, 0, 0};
    QuadRect lastQuadUv{0, 0, 0, 0};

    // The model side of every child that is a 3-D view showing a model, in child order.
    std::vector<Scene3DModelView*> modelChildren() const;

private:
    bool drawDirect(DrawContext& context, const std::vector<Scene3DModelView*>& views, float W, float H);
    bool drawOffscreen(DrawContext& context, const std::vector<Scene3DModelView*>& views, const Matrix2x3& world,
                       const ColorTransform& parentColour, uint32_t flags, float W, float H, int32_t Ws, int32_t Hs);
    bool renderInto(OffscreenTarget& into, const std::vector<Scene3DModelView*>& views, float W, float H, bool companion);
};

// Screens make their layers through this.
std::unique_ptr<Scene3DLayer> createScene3DLayer(int32_t width, int32_t height, Material* companion,
                                                 std::shared_ptr<ql3dContext> device);

// Draws the views into `encoder`'s current viewport through the target's list: each view's draw state
// `matrix` x its view-projection while its parts are queued (restored after), the neutral colour, depth
// tested and written, the target's cull setting. True when any view queued something.
bool drawModelViewsDirect(LayerTarget& target, ql3dRenderEncoder& encoder, Scene3DModelView* const* views, size_t count,
                          const Matrix4& matrix);

} // namespace ql
