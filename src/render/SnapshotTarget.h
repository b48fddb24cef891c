#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// An RGBA8 texture that 2D drawing can be redirected into: a snapshot of a display object, the cached
// image of a sprite, a backdrop. Drawing happens between begin and end (nestable: only the outermost pair
// opens and closes the pass) on a command buffer of its own, committed at the outermost end, so the
// texture is ready for any pass recorded after it. The target has its own batch renderer, which takes the
// pipelines of the renderer that is current when it is made (the screen's), so the screen's recording is
// never disturbed. Its vertices are streamed (see StreamingMemoryOwner.h). Passes are cached per key (at most four); the key is the clear colour (0xRRGGBBAA).
// Main thread.

namespace ql {

class BatchRenderer;
class CommandBuffer;
class GpuTexture;
class PassDescription;
class ql3dContext;
class ql3dFramebuffer;
class ql3dRenderEncoder;
struct QuadRect;

class SnapshotTarget {
public:
    static constexpr size_t kMaxPasses = 4;

    // A target of width x height pixels (each at least 1, at most 8192) on the device; `like` gives the
    // pipelines (the current batch renderer when null).
    SnapshotTarget(std::shared_ptr<ql3dContext> device, int width, int height, const BatchRenderer* like = nullptr);
    ~SnapshotTarget();
    SnapshotTarget(const SnapshotTarget&) = delete;
    SnapshotTarget& operator=(const SnapshotTarget&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    // The colour texture (null when the device made none, or after release). Its rows are stored bottom
    // first on OpenGL and top first on Metal: draw it with uprightCoordinates.
    std::shared_ptr<GpuTexture> texture() const;
    // The texture rectangle (u0, v0, u1, v1) that shows the texture upright on a quad whose first corner is
    // its top-left: v runs from 1 at the top where rows are stored bottom first (device property 2 clear:
    // OpenGL), from 0 where they are stored top first (Metal).
    QuadRect uprightCoordinates() const;
    // The same rectangle for any target texture the device made (a null device: rows bottom first).
    static QuadRect uprightCoordinatesOn(const ql3dContext* device);
    bool valid() const { return framebuffer_ != nullptr; }

    // The cached pass of a key. When four passes are cached already the first is handed out and `created`
    // is set: the caller fills the target with the key's colour itself.
    std::shared_ptr<PassDescription> passFor(uint32_t key, bool& created);
    size_t cachedPasses() const { return passes_.size(); }

    // Opens the drawing (the outermost call starts the pass, pushes it as the render context and begins a
    // frame of the target's size on the renderer); returns the renderer to draw with, null when the target
    // has no texture.
    BatchRenderer* begin(uint32_t key = 0);
    // Closes one begin; the outermost flushes, pops the render context, ends and commits the pass.
    void end();
    int depth() const { return depth_; }
    BatchRenderer* renderer() { return renderer_.get(); }

    // begin, draw, end.
    bool render(const std::function<void(BatchRenderer&)>& draw, uint32_t key = 0);

    // Copies the texture into `destination` (width x 4 bytes per row, rows top first) and waits for the
    // copy. False when the destination is too small or nothing could be read.
    bool readPixels(uint8_t* destination, size_t capacity);

    // Blocks until the device has run the last committed drawing (nothing when none was committed).
    void waitUntilDrawn();
    // Drops the texture, the passes and an open drawing.
    void release();
    // Drops only the texture (and the target it belongs to); nothing can be drawn afterwards.
    void releaseTexture() { framebuffer_.reset(); }

private:
    std::shared_ptr<ql3dContext> device_;
    int width_ = 0;
    int height_ = 0;
    std::shared_ptr<ql3dFramebuffer> framebuffer_;
    std::unique_ptr<BatchRenderer> renderer_;
    std::vector<uint32_t> keys_;
    std::vector<std::shared_ptr<PassDescription>> passes_;
    std::shared_ptr<CommandBuffer> commands_;
    std::shared_ptr<ql3dRenderEncoder> encoder_;
    std::shared_ptr<CommandBuffer> lastCommitted_;
    int depth_ = 0;
};

} // namespace ql
