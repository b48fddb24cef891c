#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "render/DrawList.h"
#include "scene3d/DepthCasterMaterial.h"
#include "scene3d/ModelHolder.h"
#include "scene3d/RenderLayer.h"
#include "scene3d/Scene.h"
#include "scene3d/SceneOffscreenPass.h"
#include "ui/Scene3DView.h"
#include "views3d/VertexListSet.h"

// The display half of a model viewport: as the content of a Scene3DView it records one whole 3-D frame
// into the display list's draw at the view's place. It works out the viewport's pixel corners and the part
// the clip leaves, lets the viewport fit its camera and shadow to them, and then draws the passes in their
// fixed order, each with its own pass state and depth-range slice, so that the models compose with the 2D
// content around them: the front scene in depth 0 .. 0.5 in front of the back scene in 0.5 .. 1, the
// world sprites and the overlay cards between them, the real depth of carded models laid without colour.
// Main thread only, inside the display list's draw.

namespace ql {

struct SceneEffectHost;
class VertexListMeshLayer;

struct ViewportModelCards;

// The state a pass draws with.
struct PassState {
    bool cull = true;
    uint8_t colorWriteMask = 255;
    bool applyDepthStencil = true;
    bool depthWrite = true;
    bool depthTest = true;
    float depthNear = 0.0f;
    float depthFar = 1.0f;
    uint8_t depthCompare = 3; // less or equal
    bool stencil = false;
    uint8_t stencilCompare = 7; // always
};

// One pass of a viewport's frame, in draw order.
struct ViewportPass {
    enum class Kind : uint8_t {
        Shadow,           // the casters of the front, then the back scene, into the shadow map
        FrontOpaque,      // the front scene's opaque list
        Back,             // the back scene's whole list
        SpriteLayersBack, // world sprite layers 0 .. 3
        Overlay,          // the overlay scene (cards) composed like 2D content
        DepthOnly,        // the depth of the models shown through cards, without colour
        FrontTransparent, // the front scene's transparent list
        SpriteLayersFront // world sprite layers 5 and 6
    };
    Kind kind;
    PassState state;
};

// Where a viewport frame's passes go: the device side draws them with the pass's parameters (the shadow
// pass's for the shadow pass, the main ones for the others).
class IViewportPassSink {
public:
    virtual ~IViewportPassSink() = default;
    virtual void drawPass(const ModelViewport& viewport, const ViewportPass& pass, const ViewDrawState& params) = 0;
};

// The passes of one frame, in their order; the shadow pass first when `withShadow`.
std::vector<ViewportPass> modelViewportPasses(bool withShadow);

// The pixel edges (bottom-up: y = 0 at the bottom of the screen) a viewport's 3-D image covers.
struct ViewportEdges {
    int left = 0;
    int bottom = 0;
    int right = 0;
    int top = 0;
};

// The window a viewport's image is kept to, bottom-up pixels: mode 1 intersects the viewport with it,
// mode 2 takes the window alone, any other mode ignores it.
struct ViewportWindow {
    int mode = 2;
    int left = 0;
    int bottom = 0;
    int right = 0;
    int top = 0;
};

// The rectangle `rect` (local, y down) through `m` (local to pixels, y down) as bottom-up screen corners
// of a screenWidth x screenHeight screen; true when any of it lies on the screen.
bool viewportScreenRect(const Matrix2x3& m, const QuadRect& rect, int screenWidth, int screenHeight, float minimum[2],
                        float maximum[2]);
// The edges of the image: the corners rounded to the nearest pixel (halves away from zero), kept to the
// window by its mode, clamped to the screen. False when less than one pixel wide or high remains.
bool viewportEdges(const float minimum[2], const float maximum[2], const ViewportWindow& window, int screenWidth,
                   int screenHeight, ViewportEdges& edges);

class ModelViewportContent : public IScene3DContent {
public:
    // The viewport shown, and its size in the view's own space (its top-left at the view's origin).
    ModelViewportContent(std::shared_ptr<ModelViewport> viewport, float width, float height);
    // The viewport shown over `rect` of the view's own space (a viewport centred on the view's origin has
    // the rectangle -width/2, -height/2 .. width/2, height/2).
    ModelViewportContent(std::shared_ptr<ModelViewport> viewport, const QuadRect& rect);
    ~ModelViewportContent() override;
    ModelViewportContent(const ModelViewportContent&) = delete;
    ModelViewportContent& operator=(const ModelViewportContent&) = delete;
    // Every viewport content alive, appended under the registry's lock (so none is seen half made or half
    // gone); the frame routine reads them.
    static void snapshotAll(std::vector<ModelViewportContent*>& out);
    // The window the image is kept to (bottom-up pixels); a window of mode 2 with no area is the whole
    // target.
    ViewportWindow window;

    bool drawScene(DrawContext& context, const Scene3DFrame& frame) override;
    // The same frame from its pixel corners and the integer clip rectangle (right and bottom exclusive); a
    // clip of no area draws nothing and answers false.
    bool drawFrame(float left, float top, float right, float bottom, int clipLeft, int clipTop, int clipRight,
                   int clipBottom);

    const std::shared_ptr<ModelViewport>& viewport() const { return viewport_; }
    // Not owned; null keeps the passes in lastPasses only.
    IViewportPassSink* sink = nullptr;
    // The viewport's models shown through cards (not owned; null: none). Their depth goes into the frame
    // through the depth-only pass, so what is drawn after it stays behind the cards' models.
    ViewportModelCards* cards = nullptr;
    std::vector<ViewportPass> lastPasses;
    int framesDrawn = 0;
    int shadowPasses = 0;
    // The views the last shadow pass took as casters.
    size_t shadowCasters = 0;
    // The shadow map's target: made on the first frame with shadows that has a device (the size of the
    // viewport's shadow fit, a 32-bit float depth texture), kept from then on; a device that cannot make
    // it is reported once and not asked again (the frame draws without a shadow texture).
    const std::shared_ptr<ql3dFramebuffer>& shadowTarget() const { return shadowTarget_; }
    // Begins the shadow pass on a new command buffer of the device: the map cleared to the far plane,
    // a depth bias of 8 with slope 2 against shadow acne. Null without a device or target.
    std::shared_ptr<ql3dRenderEncoder> beginShadowPass();
    // The parameters of the last frame's main passes and of its shadow pass (viewProjection = the light's).
    const ViewDrawState& mainParams() const { return mainParams_; }
    const ViewDrawState& shadowParams() const { return shadowParams_; }
    // The viewport's effect geometry: made on the first drawn frame, with the pools of the frame's device.
    VertexListSet* effectLists() const { return effectLists_.get(); }
    // The widest clipped width (pixels) any frame drew.
    int widestClip = 0;
    // Draws the device made in the last frame: the shadow pass's casters and the model passes'.
    uint32_t shadowDraws = 0;
    uint32_t modelDraws = 0;
    // The nodes the last frame's depth-only pass took from the cards, and the draws it made.
    size_t depthOnlyNodes = 0;
    uint32_t depthOnlyDraws = 0;
    // Render layer 0, 1 or 2 (null before the first frame with a device).
    const RenderLayer* layer(size_t i) const { return i < layers_.size() ? layers_[i].get() : nullptr; }
    // The side of the square offscreen pass the viewport owns (the game instance's setting, given by the
    // maker; at least 16). Read when the pass is made, with the first device frame.
    int32_t offscreenPassSize = 256;
    // The viewport's offscreen pass and its material-override list (both null before the first frame with a
    // device). The override list writes depth for its whole list in both halves: the shadow pass draws the
    // casters through it, the opaque parts with material A, the blended ones with material B (cut out by
    // their own texture).
    const SceneOffscreenPass* offscreenPass() const { return offscreenPass_.get(); }
    const DrawList* overrideList() const { return overrideList_.get(); }
    // The viewport shown as a picture: its passes are drawn into its offscreen pass (the clip box's image
    // over the whole square target, cleared clear) and the picture is then laid over the clip box by its
    // alpha. Always so when the frame's target has no depth buffer for the models to be drawn with; the
    // owner may ask for it otherwise. A device that made no offscreen target draws straight into the frame.
    bool showAsPicture = false;
    // Frames drawn as a picture, and whether the last one was.
    int pictureFrames = 0;
    bool lastFrameAsPicture = false;
    // Materials A and B (null before the first frame with a device).
    const DepthCasterMaterials* overrideMaterials() const { return overrideMaterials_.get(); }
    // The vertex list of the effect set that layer 1 draws among its items.
    static constexpr size_t kEffectLayerList = 4;
    // The viewport's running effects: each frame every one plays on by the frame's time (one that has
    // finished goes) and collects into the effect lists under the viewport's camera, the last added first.
    // List 4 draws through layer 1's mesh layer (the first list's custom walk of its main list) with the
    // world sprites, tested against the models' depth and writing none; an empty list is not drawn.
    SceneEffectHost& effects() { return *effects_; }
    // Frames whose effect list 4 was drawn, and the strips' chunks and draws of the last such frame.
    int effectFrames = 0;
    MeshDrawCounts lastEffectCounts;

private:
    // Draws the pass on the device when the frame has one: the shadow casters into the shadow encoder,
    // the models' opaque and transparent lists and the cards' models' depth into the screen's pass inside
    // the clip box.
    void drawPassOnDevice(const ViewportPass& pass, ql3dRenderEncoder* shadowEncoder, ql3dRenderEncoder* screen,
                          const int clip[4]);
    // Lays the offscreen pass's picture over the clip box of the screen's pass; the draws made.
    uint32_t layPicture(ql3dRenderEncoder& screen, const int clip[4]);

    std::shared_ptr<ModelViewport> viewport_;
    std::unique_ptr<VertexListSet> effectLists_;
    std::unique_ptr<SceneEffectHost> effects_;
    std::unique_ptr<VertexListMeshLayer> effectLayer_; // over list 4, layer 1's custom walk; after the set
    float frameDt_ = 0.0f; // the last drawn scene's frame time
    // Plays the effects on by dt and collects them into the effect lists under the camera.
    void playEffects(const Camera& camera, float dt);
    // Before the lists that point at them, so that they go after them.
    std::unique_ptr<DepthCasterMaterials> overrideMaterials_;
    // Layers 0 to 2 of the viewport's scene under the viewport's camera, made with the first device frame;
    // the models go through layer 0's main list.
    std::array<std::unique_ptr<RenderLayer>, 3> layers_;
    DrawList* modelList_ = nullptr;
    std::unique_ptr<DrawList> depthOnlyList_; // the cards' models, depth only
    std::unique_ptr<SceneOffscreenPass> offscreenPass_;
    std::unique_ptr<DrawList> overrideList_;
    Scene passScene_; // the nodes a pass queues, gathered for the scene collection (no node belongs to it)
    std::shared_ptr<ql3dContext> device_;
    std::shared_ptr<ql3dFramebuffer> shadowTarget_;
    bool shadowTargetRefused_ = false; // the device could not make it: not asked again
    ViewDrawState mainParams_;
    ViewDrawState shadowParams_;
    ColorTransform colour_; // the frame's colour, for the main passes
    float drawScale_ = 1.0f; // the frame's draw scale (the renderer's), for the card sizes
    QuadRect rect_;
};

} // namespace ql
