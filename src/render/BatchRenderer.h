#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "render/ShaderVariants.h"
#include "core/Matrix4.h"

// The global 2D batcher. Quads are recorded in pixel coordinates (top-left origin) with a texture, a
// material and the current clip and mask state; a quad joins an earlier batch of the same key when no
// batch recorded in between overlaps it, so drawing order is kept while A, B, A without overlap costs two
// draws. Scissor and mask changes are commands: batches never merge across them. `flush` writes all
// vertices of the frame into one vertex buffer and issues one draw per batch on the current render
// context (see RenderContextStack.h).

namespace ql {

class ql3dContext;
class ql3dRenderEncoder;
class GpuBuffer;
class GpuTexture;
class RenderPipelineState;
class DepthStencilState;
class DepthStencilStateCache;
class CommandBuffer;
class UploadBufferPool;
class StripMeshSink;
class StreamingMemoryOwner;
class BatchRenderer;
struct VertexLayout;

// The draw state word of a quad: bits 0-6 the material (0..127), bits 7-9 the blend mode. Materials 20,
// 24, ..., 80 are custom materials with uniform blocks and textures of their own (16 slots).
namespace BatchState {
constexpr uint32_t kMaterialMask = 0x7F;
constexpr uint32_t kBlendMask = 0x380;
constexpr uint32_t kBlendPremultiplied = 0x000;
constexpr uint32_t kBlendAdditive = 0x080; // destination alpha kept
constexpr uint32_t kBlendMultiply = 0x100;
constexpr uint32_t kBlendScreen = 0x180;
constexpr uint32_t kBlendOpaque = 0x200;
constexpr uint32_t kBlendStraightAlpha = 0x280;
constexpr uint32_t kMaskShapeMaterial = 84;
constexpr int kCustomMaterialSlots = 16;
// The custom slot (0..15) of a state's material, or -1 when its material has none.
constexpr int customSlotOf(uint32_t state) {
    const uint32_t material = state & kMaterialMask;
    if (material < 20 || material > 80 || (material & 3) != 0) return -1;
    return static_cast<int>(((material & 0x7C) - 20) / 4);
}
} // namespace BatchState

// Blend factors (device codes: 0 zero, 1 one, 3 one-minus-source-colour, 4 source-alpha, 5 one-minus-source-
// alpha, 6 destination-colour) of a draw state's blend mode; `enabled` false for the opaque mode.
struct BlendFactors {
    bool enabled = true;
    uint32_t sourceColour = 1, sourceAlpha = 1, destinationColour = 5, destinationAlpha = 5;
};
BlendFactors blendFactorsFor(uint32_t state);

// What `BatchRenderer::renderFrame` draws: the root of a display tree.
class IDisplayRoot {
public:
    virtual ~IDisplayRoot() = default;
    // Draws the tree into the renderer; `drawSequence` is a multiple of 1024 that is new every frame,
    // `frameArgument` the time step of the frame (0 when the frame is drawn a second time).
    virtual void drawRoot(BatchRenderer& renderer, uint32_t drawSequence, float frameArgument) = 0;
    // A counter that moves whenever the glyph atlas was emptied (what was drawn against it is stale).
    virtual uint32_t glyphAtlasGeneration() const { return 0; }
    // Called when a frame emptied the atlas twice: it is too small for one frame's glyphs.
    virtual void growGlyphAtlas() {}
};

// The size a glyph atlas of width x height grows to when one frame's glyphs do not fit: twice as high up to
// 2048, then (at 2048 high or more) twice as wide up to 2048; unchanged when it can grow no more or is empty.
std::pair<int, int> grownGlyphAtlasSize(int width, int height);

// The second colour is what programs that mix two colours read (the outline of outlined text), bytes
// R, G, B, A premultiplied; the other programs ignore it.
struct BatchVertex {
    float x, y;       // clip space
    float u, v;
    float r, g, b, a;
    uint8_t second[4];
};
static_assert(sizeof(BatchVertex) == 36);

struct QuadRect {
    float left, top, right, bottom;
    bool overlaps(const QuadRect& o) const {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
    bool operator==(const QuadRect& o) const = default;
};

struct BatchPoint {
    float x, y;
};

// A rectangle from its four edges (left, top, right, bottom).
inline QuadRect rectOf(float left, float top, float right, float bottom) { return {left, top, right, bottom}; }

// How a draw uses the stencil buffer.
enum class StencilUse : uint8_t {
    kNone = 0,  // stencil test off
    kWrite = 1, // colour writes off; replaces the stencil with the mask value
    kTest = 2,  // draws where the stencil equals the mask value
    kTestOutside = 3, // draws where the stencil differs from the mask value
};

// Stencil values of the masks: a plain mask, a nested (second-level) mask, and the inverted forms that
// keep bit 7 so a clear of the low bits leaves them distinguishable.
namespace MaskValue {
constexpr uint8_t kFirst = 0x01;
constexpr uint8_t kSecond = 0x02;
constexpr uint8_t kFirstInverted = 0x81;
constexpr uint8_t kSecondInverted = 0xC1;
} // namespace MaskValue

struct BatchStats {
    uint32_t batches = 0;   // draw batches of the last flush
    uint32_t drawCalls = 0; // draws issued by the last flush
    uint32_t quads = 0;     // quads of the last flush (two triangles each)
    uint32_t triangles = 0; // triangles of the last flush
    uint32_t commands = 0;  // scissor and mask commands of the last flush
};

class BatchRenderer {
public:
    // Material-to-pipeline resolution: the pipeline of `material` (colour writes off when `colourWrites` is
    // false, for mask drawing); null skips the batch.
    using PipelineResolver = std::function<std::shared_ptr<RenderPipelineState>(uint32_t material, bool colourWrites)>;

    explicit BatchRenderer(std::shared_ptr<ql3dContext> device);
    ~BatchRenderer();
    BatchRenderer(const BatchRenderer&) = delete;
    BatchRenderer& operator=(const BatchRenderer&) = delete;

    void setPipelineResolver(PipelineResolver resolver) { resolver_ = std::move(resolver); }
    // Gives material index `material` (0..127) a program of its own: its batches are drawn with the
    // variant of these stages that fits their texture and blend mode (see ShaderVariants.h), through
    // pipelines the renderer keeps, instead of through the resolver.
    void setMaterialProgram(uint32_t material, const std::string& vertexName, const std::string& fragmentName,
                            const ShaderConstantMap& constants = {});
    bool hasMaterialProgram(uint32_t state) const { return materialPrograms_[state & BatchState::kMaterialMask] != nullptr; }
    // The vertex and fragment stage of a draw state's program for the variant (either may be null): built
    // on first use; a stage the program cannot build is taken from material 0's variant of the same key.
    std::pair<std::shared_ptr<ShaderFunction>, std::shared_ptr<ShaderFunction>>
    shaderVariants(uint32_t state, uint32_t blendMode, bool flipTexture, uint32_t textureFormat);
    // The pipeline of a draw state's program variant for the encoder's target (blend of the state's mode,
    // the batch vertex layout, or `vertexLayout` when given: the 3-D views' 24-byte strip vertices); failures
    // are kept too. Null without both stages or a target.
    std::shared_ptr<RenderPipelineState> pipelineFor(const ql3dRenderEncoder& encoder, uint32_t state, bool flipTexture,
                                                     uint32_t textureFormat, bool colourWrites,
                                                     const VertexLayout* vertexLayout = nullptr);
    // The pipeline of a 3-D view's strips whose draw state has no program of its own: the render toolkit's
    // strip program (list vertices through the camera matrix of vertex block 1, textured or flat) with the
    // blend of the state's mode, for the encoder's target. Kept per target and mode, a failure too; null
    // without a device or target.
    std::shared_ptr<RenderPipelineState> stripPipelineFor(const ql3dRenderEncoder& encoder, uint32_t state, bool textured);
    // The target's size in pixels; coordinates of quads are mapped through it. With the frame's command
    // buffer the vertices of the frame go into the renderer's upload pools (vertex, index and uniform
    // blocks of 327,680, 32,768 and 4,096 bytes), pushed on them until endFrame; without one they go into
    // a ring of three vertex buffers.
    void beginFrame(int width, int height, std::shared_ptr<CommandBuffer> commandBuffer = nullptr);
    // The same with the safe-area insets of the stage (pixels): the stage origin lies at (left, top).
    void beginFrameWithOffset(int width, int height, float left, float right, float top, float bottom,
                              std::shared_ptr<CommandBuffer> commandBuffer = nullptr);
    float insetLeft() const { return insets_[0]; }
    float insetRight() const { return insets_[1]; }
    float insetTop() const { return insets_[2]; }
    float insetBottom() const { return insets_[3]; }
    // The frame's draw: clears what was recorded, draws the display root with a new draw sequence and
    // flushes. When the glyph atlas was emptied while drawing (its glyphs of this frame would be stale),
    // the frame is drawn once more; when that happens again the frame is flushed as it is and the root is
    // asked to grow its atlas. A frame not begun is drawn all the same (and logged). Returns the draws.
    uint32_t renderFrame(float frameArgument);
    void setDisplayRoot(IDisplayRoot* root) { displayRoot_ = root; }
    IDisplayRoot* displayRoot() const { return displayRoot_; }
    uint32_t drawSequence() const { return drawSequence_; }
    // While a sink is installed, shapes go to it instead of the batches (see StripMeshSink.h).
    void setVertexSink(StripMeshSink* sink) { sink_ = sink; }
    StripMeshSink* vertexSink() const { return sink_; }
    // The device the renderer draws with, and how it picks pipelines (for renderers that draw elsewhere
    // in its place, e.g. into a snapshot).
    const std::shared_ptr<ql3dContext>& device() const { return device_; }
    const PipelineResolver& pipelineResolver() const { return resolver_; }
    // The built-in texture: 256 x 2 luminance-alpha texels, a 1/2.2 gamma ramp over the columns; row 0
    // opaque, row 1 transparent. Made on first use; null without a device.
    const std::shared_ptr<GpuTexture>& builtinTexture();
    static std::array<uint8_t, 1024> builtinTextureTexels();
    bool frameBegun() const { return frameBegun_; }
    void endFrame();
    // Streaming memory for frames without a command buffer of their own (offscreen drawing): each flush
    // writes its vertices, and each custom material bind its uniform blocks, into fresh blocks of the
    // owner that the encoder's command buffer holds until it has completed, instead of into the ring of
    // vertex buffers (which the device may still be reading when the ring comes round). Null: the ring.
    void setStreamingMemory(std::shared_ptr<StreamingMemoryOwner> owner) { streaming_ = std::move(owner); }
    const std::shared_ptr<StreamingMemoryOwner>& streamingMemory() const { return streaming_; }
    // The three pools (made with the first frame that has a command buffer).
    const std::shared_ptr<UploadBufferPool>& vertexPool() const { return pools_[0]; }
    // Pixels per design unit; the stage size in design units follows the frame's size and the scale.
    void setScale(float scale) { scale_ = scale; }
    float scale() const { return scale_; }
    // Sets the viewport of the current render context to a rectangle of its target in pixels (depth 0 to
    // 1) and remembers it; false, and nothing remembered, without a render context or for an empty size.
    // Drawing into another target than the screen's sets that target's whole area.
    bool setViewportPixels(int x, int y, int width, int height);
    // The last viewport set: x, y, width, height (all 0 before the first).
    const std::array<int, 4>& viewportPixels() const { return viewportPixels_; }
    // Takes viewportPixels from the viewport the current render context has now (set by whoever began its
    // pass): origin and size truncated to whole pixels, negative or non-finite values as 0. False, and
    // nothing changed, without a render context.
    bool syncViewportPixels();
    // A point of the stage scaled into pixels through the viewport origin and the stage's left and top
    // insets: ((origin + inset) + point) x scale on each axis.
    void toScaledPoint(float x, float y, float& outX, float& outY) const;
    // The frame's target size in pixels.
    int width() const { return width_; }
    int height() const { return height_; }
    int stageWidth() const;
    int stageHeight() const;
    // What is left of the stage, in stage units squared, once an a x b area is taken from it: with the usable
    // width W = stageWidth - int((left + right inset) / scale) and the usable height H = stageHeight -
    // int((top + bottom inset) / scale) (scale 0 counted as 0.1), W x H - a x b; kNoFreeStageArea when a > W
    // or b > H.
    static constexpr int64_t kNoFreeStageArea = 0xFFFFFFF;
    int64_t freeStageArea(int a, int b) const;

    // The projection quads are mapped through when they are added: the frame starts with the orthographic
    // projection of its pixels (top-left origin); a pushed matrix applies until it is popped. Applied on
    // the CPU as an affine map (no perspective divide).
    void pushProjection(const Matrix4& projection);
    // A pushed projection under which each point is divided by its w after the mapping: a plane seen in
    // perspective (a point at w below kMinimumW is taken at kMinimumW, so that it lands far out but
    // finite). Popped like any other.
    void pushPerspectiveProjection(const Matrix4& projection);
    static constexpr float kMinimumW = 1e-4f;
    bool projectionDividesByW() const { return divideByW_; }
    // A point through the projection in force into clip space, as the quads' corners go (divided by w
    // under a perspective projection).
    void projectPoint(float x, float y, float& outX, float& outY) const;
    // Reinstalls the matrix pushed over; a pop of an empty stack is reported and ignored.
    void popProjection();
    const Matrix4& projection() const { return projection_; }
    size_t projectionDepth() const { return projectionStack_.size(); }

    void addQuad(const std::shared_ptr<GpuTexture>& texture, uint32_t material, const QuadRect& rect,
                 const std::array<float, 4>& rgba, const QuadRect& uv = {0, 0, 1, 1});
    // A quad with four free corners (top-left, top-right, bottom-right, bottom-left as seen in the texture),
    // for rotated or skewed items; the corners of `uv` map to them in that order.
    void addQuadCorners(const std::shared_ptr<GpuTexture>& texture, uint32_t material,
                        const std::array<BatchPoint, 4>& corners, const std::array<float, 4>& rgba,
                        const QuadRect& uv = {0, 0, 1, 1});
    // `count` vertices, three per triangle (a partial last triangle is ignored), with texture coordinates
    // from `uvs` (null: all at 0,0). One batch; overlap is judged on the box around all of them.
    void addTriangles(const std::shared_ptr<GpuTexture>& texture, uint32_t material, const BatchPoint* points,
                      const BatchPoint* uvs, size_t count, const std::array<float, 4>& rgba);
    // A run of quads that share one batch choice (the glyphs of one text): beginQuadRun picks the batch for
    // the box around all of them (one overlap test however many quads follow) and is false when the box is
    // empty or culled; commitQuad adds one quad to that batch (quads should lie inside the box: overlap is
    // judged on it); endQuadRun closes the run (so does the next beginQuadRun, flush and beginFrame).
    bool beginQuadRun(const std::shared_ptr<GpuTexture>& texture, uint32_t material, const QuadRect& box);
    void commitQuad(const QuadRect& rect, const std::array<float, 4>& rgba, const QuadRect& uv = {0, 0, 1, 1});
    // A quad of the run with four free corners (top-left, top-right, bottom-right, bottom-left as seen in the
    // texture) and a second colour (bytes R, G, B, A); a vertex sink gets the first colour only.
    void commitQuad(const std::array<BatchPoint, 4>& corners, const std::array<float, 4>& rgba,
                    const std::array<uint8_t, 4>& second, const QuadRect& uv);
    void endQuadRun() { runOpen_ = false; }
    // A strip of `triangles` triangles in the open run (beginQuadRun): triangles + 2 vertices follow through
    // addStripVertex in strip order (p0, p1, p2, p3 … alternating sides), each one after the second closing
    // a triangle with the two before it. An installed sink is told of the strip and gets the vertices. Without
    // an open run, or past the announced count, vertices are ignored.
    void beginPolygon(int triangles);
    // One vertex of the strip in pixels; the second colour travels as the vertex's second colour bytes.
    void addStripVertex(const BatchPoint& point, const BatchPoint& uv, const std::array<float, 4>& rgba,
                        const std::array<uint8_t, 4>& second = {0, 0, 0, 0});
    // The frame of a rectangle: four trapezoids between its outer edge and the edge moved in by
    // `lineWidth` (at most half the smaller side), each point mapped by `matrix` {a, b, c, d, tx, ty}
    // (x' = a x + c y + tx, y' = b x + d y + ty), so a rotated or skewed rectangle keeps its shape. One
    // batch; nothing for an empty or non-finite rectangle or line width. The trapezoids sample the built-in
    // texture: outer corners at kOutlineOuterUv (dark, opaque row), inner ones at kOutlineInnerUv (light,
    // between the opaque and the transparent row), so with a material that reads the texture's alpha
    // (kOutlineState: material 1 in the multiply mode) the line fades from its outer edge inwards.
    static constexpr BatchPoint kOutlineOuterUv{0.0f, 0x1999 / 65535.0f};
    static constexpr BatchPoint kOutlineInnerUv{0xE665 / 65535.0f, 0x7FFF / 65535.0f};
    static constexpr uint32_t kOutlineState = 0x101;
    void drawRectOutline(const std::array<float, 6>& matrix, const std::array<float, 4>& rgba, float x, float y,
                         float width, float height, float lineWidth, uint32_t material = kOutlineState);
    // A filled ring sector between two radii from `startAngle` to `endAngle` (radians, clockwise on screen
    // from the +x axis); an inner radius of 0 makes a wedge, a full turn a disc or ring. Segments keep the
    // edge within half a pixel of the circle (at most 256). Texture coordinates are all 0.5,0.5.
    void addRingSector(const std::shared_ptr<GpuTexture>& texture, uint32_t material, BatchPoint centre,
                       float innerRadius, float outerRadius, float startAngle, float endAngle,
                       const std::array<float, 4>& rgba);
    // Scissor in pixels (top-left origin); disabled restores the whole target. The rectangle is clamped to
    // the target; shapes wholly outside it (touching edges included) are dropped while no projection is
    // pushed, and everything is dropped while it is empty. A scissor command is recorded only when the
    // scissor changes (a clip reaching every edge needs none; an empty clip records nothing); the one in
    // force is recorded again before the first drawing after a flush.
    void setClipRect(bool enabled, const QuadRect& rect = {});
    // The clip of a rectangle in stage units (scale and insets applied), cut to the current clip. True
    // when what remains is not empty. Callers keep `clip()` and restore it with setClipRect.
    bool clipToLogicalRect(bool enabled, float left, float top, float right, float bottom);
    const QuadRect& clip() const { return clip_; }
    bool clipEnabled() const { return clipEnabled_; }
    // Mask drawing: quads after beginMask write `value` into the stencil (no colour); after useMask they
    // draw only where the stencil equals it; endMask returns to unmasked drawing.
    void beginMask(uint8_t value);
    void useMask();
    void endMask();
    // Nested masks. pushMask opens a level and draws its shape into the stencil; applyMaskState(kTest)
    // then draws inside it (kTestOutside outside it); popMask closes the level and returns to the state of
    // the enclosing one. Each outermost mask of the frame gets the next stencil value (no clear between
    // masks); an inner level writes its value with the top stencil bit of its depth set where the enclosing
    // mask holds, so contents test against all enclosing levels. A level deeper than the bits allow falls
    // back to a plain (non-nested) mask. After 255 outermost masks in a frame the stencil is cleared by a
    // full-target draw of material 0 (colour writes off) and the values start again.
    void pushMask();
    void applyMaskState(StencilUse mode);
    // A pop with no open level is reported and ignored.
    void popMask();
    // The mask mode a clip's mask marker asks for: 2 opens a mask level (pushMask: what follows draws its
    // shape), 3 draws what follows inside it (applyMaskState with kTest), 4 closes the level (popMask);
    // any other mode changes nothing.
    static constexpr int kMaskModeBegin = 2;
    static constexpr int kMaskModeContent = 3;
    static constexpr int kMaskModeEnd = 4;
    void setMaskMode(int mode);
    size_t maskDepth() const { return maskModes_.size(); }

    // Custom materials (states whose material has a custom slot): uniform blocks bound as buffer 0 of the
    // vertex and fragment stage and up to 16 textures per stage, bound with every batch of the material.
    // A state without a custom slot is reported and nothing is stored. The block keeps its largest length.
    void setVertexUniforms(uint32_t state, const void* bytes, size_t length);
    void setFragmentUniforms(uint32_t state, const void* bytes, size_t length);
    void setCustomMaterialTexture(uint32_t state, bool vertexStage, uint32_t index, std::shared_ptr<GpuTexture> texture);
    void bindMaterialResources(uint32_t state, ql3dRenderEncoder& encoder);

    // Draws the recorded batches on the current render context (discarded when there is none) and
    // resets the recording. Returns the draws issued. Masks are drawn through the stencil only when the
    // context's target has a depth-stencil attachment; without one (or with kFlushCallerDepthStencil, when
    // the caller keeps the depth-stencil state it set itself) the masked content is drawn unmasked: without
    // one the default state (no depth write, compare always, stencil off) is set once, with the flag none.
    static constexpr int kFlushCallerDepthStencil = 1;
    uint32_t flush(int flags = 0);
    const BatchStats& stats() const { return stats_; }
    size_t batchCount() const { return batchCount_; }

private:
    struct Batch {
        bool command = false;
        // Draw batches.
        std::shared_ptr<GpuTexture> texture;
        uint32_t material = 0;
        StencilUse stencil = StencilUse::kNone;
        uint8_t stencilValue = 0; // the reference
        uint8_t readMask = 0xFF;
        bool compareEqual = false; // mask shapes: written only where the enclosing levels hold
        std::vector<BatchVertex> vertices; // three per triangle
        // Commands.
        bool scissorEnabled = false;
        QuadRect scissor{};
    };
    // The screen is cut into a grid of bins; each bin keeps the quads drawn into it (up to a bound, then
    // only the newest batch that drew there) so the overlap test looks at the few quads nearby.
    static constexpr int kBinsPerSide = 64;
    static constexpr int kEntriesPerBin = 16;
    struct BinEntry {
        QuadRect rect;
        uint32_t batch;
    };
    struct Bin {
        uint32_t newestBatch = 0;
        uint16_t count = 0;
        bool saturated = false;
    };
    struct BinRange {
        int x0, y0, x1, y1;
    };
    BinRange binsOf(const QuadRect& rect) const;
    bool culled(const QuadRect& bounds) const;
    // Appends a scissor command (ending merging across it) and remembers the state it sets.
    void recordScissor(bool enabled, const QuadRect& rect);
    // Drops the recorded batches (after a flush, or before a frame's drawing).
    void resetBatches();
    void sinkQuad(const std::shared_ptr<GpuTexture>& texture, uint32_t material, const QuadRect& bounds,
                  const std::array<BatchPoint, 4>& corners, const std::array<float, 4>& rgba, const QuadRect& uv);
    void sinkTriangles(const std::shared_ptr<GpuTexture>& texture, uint32_t material, const QuadRect& bounds,
                       const BatchVertex* vertices, size_t count);
    // A rectangle under the projection in force, in the frame's pixels (its bounding box).
    QuadRect screenBoundsOf(const QuadRect& rect) const;
    bool blockedAfter(size_t batch, const QuadRect& rect, const BinRange& range) const;
    void recordInBins(uint32_t batch, const QuadRect& rect, const BinRange& range);
    Batch& newBatch();
    // The batch a shape covering `bounds` joins (an earlier one of its key when nothing since overlaps it).
    Batch& batchFor(const std::shared_ptr<GpuTexture>& texture, uint32_t material, const QuadRect& bounds);
    BatchVertex vertexAt(const BatchPoint& p, const BatchPoint& uv, const std::array<float, 4>& rgba,
                         const std::array<uint8_t, 4>& second = {0, 0, 0, 0}) const;
    std::shared_ptr<DepthStencilState> depthStencilFor(StencilUse use, uint8_t readMask, bool compareEqual);
    void setStencil(StencilUse use, uint8_t reference, uint8_t readMask, bool compareEqual);

    std::shared_ptr<ql3dContext> device_;
    PipelineResolver resolver_;
    StripMeshSink* sink_ = nullptr;
    IDisplayRoot* displayRoot_ = nullptr;
    uint32_t drawSequence_ = 0;
    bool retrying_ = false;
    std::array<float, 4> insets_{}; // left, right, top, bottom
    QuadRect clip_{0, 0, 1, 1};
    QuadRect cull_{0, 0, 1, 1};
    bool clipEnabled_ = false;
    bool scissorRecorded_ = false; // the scissor state the last recorded scissor command set
    bool scissorPending_ = false;  // that scissor is recorded again before the next drawing (after a reset)
    QuadRect recordedScissor_{};
    std::shared_ptr<GpuTexture> builtinTexture_;
    struct CustomMaterial {
        std::vector<uint8_t> vertexUniforms;
        std::vector<uint8_t> fragmentUniforms;
        std::array<std::shared_ptr<GpuTexture>, 16> vertexTextures{};
        std::array<std::shared_ptr<GpuTexture>, 16> fragmentTextures{};
        std::shared_ptr<GpuBuffer> vertexBuffer; // without upload pools: the blocks' own buffers
        std::shared_ptr<GpuBuffer> fragmentBuffer;
    };
    std::array<CustomMaterial, BatchState::kCustomMaterialSlots> customMaterials_;
    bool runOpen_ = false;
    size_t runBatch_ = 0; // index into batches_ of the open run
    int stripLeft_ = 0;   // vertices the open strip still takes
    int stripSeen_ = 0;   // vertices of the open strip so far
    std::array<BatchVertex, 2> stripLast_{}; // the strip's two vertices before the next
    std::vector<Batch> batches_; // kept across frames so a steady frame allocates nothing
    size_t batchCount_ = 0;
    size_t mergeFloor_ = 0;
    int width_ = 1;
    int height_ = 1;
    bool frameBegun_ = false;
    float scale_ = 1.0f;
    StencilUse stencil_ = StencilUse::kNone;
    uint8_t stencilValue_ = 0;
    uint8_t readMask_ = 0xFF;
    bool compareEqual_ = false;
    std::vector<StencilUse> maskModes_; // per open nested level, its current mode
    size_t maxMaskDepth_ = 0;
    uint8_t stencilCounter_ = 0;
    // What the encoder has bound during one flush.
    struct BindState {
        const RenderPipelineState* pipeline = nullptr;
        const GpuTexture* texture = nullptr;
        const DepthStencilState* depthStencil = nullptr;
        int reference = -1;
        const GpuBuffer* buffer = nullptr;
        uint64_t offset = ~uint64_t{0};
        // Whether batches take their mask's depth-stencil state and reference; off, they are drawn unmasked.
        bool stencilHandling = true;
    };
    void runCommand(ql3dRenderEncoder& encoder, const Batch& batch);
    // Draws `count` vertices of the batch starting at vertex `first` of `buffer` bound at `offset`.
    void drawBatch(ql3dRenderEncoder& encoder, const Batch& batch, const std::shared_ptr<GpuBuffer>& buffer,
                   uint64_t offset, uint32_t first, uint32_t count, BindState& bound);
    void flushThroughPools(ql3dRenderEncoder& encoder, BindState& bound);
    void flushThroughRing(const std::shared_ptr<ql3dRenderEncoder>& encoder, BindState& bound);

    Matrix4 projection_;
    bool divideByW_ = false;
    // The projections pushed over, each with whether it divided by w.
    struct PushedProjection {
        Matrix4 matrix;
        bool dividesByW = false;
    };
    std::vector<PushedProjection> projectionStack_;
    std::array<std::shared_ptr<UploadBufferPool>, 3> pools_{};
    std::shared_ptr<CommandBuffer> frameCommands_;
    std::array<std::shared_ptr<GpuBuffer>, 3> vertexBuffers_{};
    std::shared_ptr<StreamingMemoryOwner> streaming_;
    std::array<int, 4> viewportPixels_{};
    size_t nextBuffer_ = 0;
    // One depth-stencil state per distinct description, made once through the device and kept.
    std::unique_ptr<DepthStencilStateCache> depthStencil_;
    std::array<std::unique_ptr<MaterialProgram>, 128> materialPrograms_{};
    struct ProgramPipeline {
        const ShaderFunction* vertex;
        const ShaderFunction* fragment;
        uint32_t blend, colourFormat, depthStencilFormat, samples;
        bool colourWrites;
        uint32_t layoutStride; // 0: the batch vertex layout
        std::shared_ptr<RenderPipelineState> pipeline;
    };
    std::vector<ProgramPipeline> programPipelines_; // never shrinks
    struct StripPipeline {
        bool textured;
        uint32_t blend, colourFormat, depthStencilFormat, samples;
        std::shared_ptr<RenderPipelineState> pipeline;
    };
    std::vector<StripPipeline> stripPipelines_; // never shrinks
    BatchStats stats_;
    std::vector<Bin> bins_;
    std::vector<BinEntry> binEntries_;
};

// freeStageArea on the current renderer; BatchRenderer::kNoFreeStageArea without one.
int64_t currentFreeStageArea(int a, int b);

// How many renderers the process has constructed so far (each construction counts once; none is uncounted
// when it goes away). Any thread.
uint64_t constructedBatchRendererCount();

// Orthographic projection (the usual GL form; depth mapped from [near, far] to [-1, 1]).
Matrix4 orthographicProjection(float left, float right, float bottom, float top, float nearZ, float farZ);

// The renderer the game draws its 2D layer with: the one made current last. A push makes another
// renderer current until the matching pop. Main thread.
BatchRenderer* currentBatchRenderer();
void setCurrentBatchRenderer(BatchRenderer* renderer);
void pushCurrentBatchRenderer(BatchRenderer* renderer);
// A pop without a push is reported and ignored.
void popCurrentBatchRenderer();

} // namespace ql
