#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "render/device/UploadBufferPool.h"

// What the developer overlays draw with: a font interface the renderer's fonts implement, the text-quad
// layout into a sink, and a canvas that records rectangles, lines and text in pixel coordinates (top-left
// origin) into upload pools and a draw command list, and replays them into an encoder at the end.

namespace ql {

class CommandBuffer;
class DepthStencilState;
class DrawCommandList;
class GpuTexture;
class RenderPipelineState;
class ShaderFunction;
class ql3dContext;
class ql3dRenderEncoder;
struct DrawState;

// 36 bytes: position, texture coordinate, colour (0..1).
struct OverlayVertex {
    float x, y, z;
    float u, v;
    float r, g, b, a;
};
static_assert(sizeof(OverlayVertex) == 36);

// One glyph of a laid-out text: its pixel rectangle from the text's origin (y down) and its texture
// rectangle in 1/65535 of the glyph texture.
struct OverlayGlyph {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    uint16_t u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

// A font the overlays can draw with (the renderer's bitmap font implements it).
class OverlayFont {
public:
    virtual ~OverlayFont() = default;
    virtual int overlayLineHeight() const = 0;
    virtual int overlayBaseline() const = 0;
    // The texture the glyph rectangles refer to; null while there is none.
    virtual std::shared_ptr<GpuTexture> overlayTexture() const = 0;
    // The glyphs of one text (line feeds start new lines), replacing `out`; returns the extent.
    virtual void layoutGlyphs(std::string_view text, std::vector<OverlayGlyph>& out, float& width,
                              float& height) const = 0;
};

// Where text quads go: four vertices and six indices per glyph.
class TextQuadSink {
public:
    virtual ~TextQuadSink() = default;
    virtual bool hasRoom(uint32_t vertices, uint32_t indices) const = 0;
    virtual void addVertex(const OverlayVertex& vertex) = 0;
    virtual void addIndex(uint16_t index) = 0;
    virtual uint32_t baseVertex() const = 0;
};

namespace TextAlign {
constexpr uint32_t kRight = 1;     // x is the right edge
constexpr uint32_t kCentre = 2;    // x is the centre
constexpr uint32_t kBottom = 4;    // y is the bottom
constexpr uint32_t kMiddle = 8;    // y is the middle
constexpr uint32_t kBaseline = 12; // y is the first line's baseline
} // namespace TextAlign

// A text to lay out; `nextGlyph` lets a layout that ran out of room go on where it stopped.
struct TextLayoutRequest {
    const OverlayFont* font = nullptr;
    std::string_view text;
    float x = 0, y = 0;
    uint32_t flags = 0;
    uint32_t argb = 0xFFFFFFFFu;
    size_t nextGlyph = 0;
    bool laidOut = false;
    std::vector<OverlayGlyph> glyphs;
    float width = 0, height = 0;
};

// Writes the glyph quads of the request into the sink; true when the text is finished, false when the
// sink ran out of room first (call again with a sink that has room).
bool layoutTextQuads(TextLayoutRequest& request, TextQuadSink& sink);

// {a, r, g, b} bytes of 0xAARRGGBB as 0..1 floats in r, g, b, a order.
std::array<float, 4> argbToFloats(uint32_t argb);

class OverlayCanvas {
public:
    // Blending of the canvas's pipelines: source factor (4 source alpha, 1 one), destination one minus
    // source alpha.
    explicit OverlayCanvas(uint32_t sourceBlendFactor = 4);
    ~OverlayCanvas();
    OverlayCanvas(const OverlayCanvas&) = delete;
    OverlayCanvas& operator=(const OverlayCanvas&) = delete;

    void setFont(std::shared_ptr<OverlayFont> font) { font_ = std::move(font); }
    const std::shared_ptr<OverlayFont>& font() const { return font_; }
    // The textured (text) and flat stage pairs; the device's own when never set.
    void setShaders(std::shared_ptr<ShaderFunction> textVertex, std::shared_ptr<ShaderFunction> textFragment,
                    std::shared_ptr<ShaderFunction> flatVertex, std::shared_ptr<ShaderFunction> flatFragment);

    // Opens a frame on the encoder's command buffer and framebuffer; false (nothing recorded) when there is
    // no device or the pipelines cannot be made.
    bool begin(const std::shared_ptr<ql3dRenderEncoder>& encoder);
    // Flushes, replays the frame's draws into the encoder and closes the pools.
    void end();
    bool isOpen() const { return encoder_ != nullptr; }

    void drawRect(uint32_t argb, float x, float y, float width, float height);
    void drawLine(float x0, float y0, float x1, float y1, uint32_t argb);
    // Draws the text with the font (nothing without one); long texts take several draws.
    void drawText(std::string_view text, uint32_t argb, float x, float y, uint32_t flags = 0);
    void flushGeometry();

    int lineHeight() const;
    float width() const { return width_; }
    float height() const { return height_; }
    // Draws and primitives recorded since the counts were last taken.
    uint32_t takeDrawCount();
    uint32_t takePrimitiveCount();
    uint32_t textCount() const { return texts_; }

private:
    struct Pending {
        UploadAllocation vertices;
        UploadAllocation indices;
        uint32_t vertexCount = 0;
        uint32_t indexCount = 0;
    };
    bool ensurePipelines(const std::shared_ptr<ql3dContext>& device);
    bool reserve(Pending& pending, uint32_t vertexBytes, uint32_t indexBytes);
    void record(Pending& pending, uint32_t primitiveType, bool textured);

    uint32_t sourceBlendFactor_;
    std::shared_ptr<OverlayFont> font_;
    std::array<std::shared_ptr<ShaderFunction>, 4> shaders_{};
    std::shared_ptr<UploadBufferPool> vertexPool_;
    std::shared_ptr<UploadBufferPool> indexPool_;
    std::shared_ptr<UploadBufferPool> uniformPool_;
    std::shared_ptr<DrawCommandList> commands_;
    std::shared_ptr<RenderPipelineState> texturedPipeline_;
    std::shared_ptr<RenderPipelineState> flatPipeline_;
    std::shared_ptr<DepthStencilState> depthState_;
    uint32_t pipelineColorFormat_ = 0;
    uint32_t pipelineDepthFormat_ = 0;
    std::shared_ptr<ql3dRenderEncoder> encoder_;
    std::shared_ptr<GpuBuffer> projectionBuffer_;
    uint32_t projectionOffset_ = 0;
    Pending triangles_;
    Pending lines_;
    Pending text_;
    TextLayoutRequest request_;
    float width_ = 0;
    float height_ = 0;
    uint32_t draws_ = 0;
    uint32_t primitives_ = 0;
    uint32_t texts_ = 0;
    std::weak_ptr<ql3dContext> device_;
    // Drops everything made with the device when it shuts down (the font too: its texture is the device's).
    std::shared_ptr<std::function<void(const std::shared_ptr<ql3dContext>&)>> shutdownListener_;
    void releaseDeviceObjects();
};

// The overlay stage pairs of a device: textured (for an atlas of `atlasFormat`) and flat. On OpenGL ES
// these are the canvas's own GLSL ES stages; elsewhere the shipped sprite and colour programs.
std::array<std::shared_ptr<ShaderFunction>, 4> overlayShaders(ql3dContext& device, uint32_t atlasFormat);

} // namespace ql
