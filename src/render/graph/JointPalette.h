#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "core/Matrix4.h"

// The GPU skinning palette: one texture of 65,536 joint slots (three RGBA32F texels each: the first three
// rows of a joint matrix, x y z and translation) that skinned parts' vertex shaders read. A part's joint
// matrices, then its normal matrices, take consecutive slots; the palette takes new matrices only while no
// frame that reads it is still on the GPU, and the pool moves on to (or makes) another palette meanwhile.

namespace ql {

class CommandBuffer;
class GpuTexture;
class ql3dContext;
class ql3dRenderEncoder;

// The device format code of the palette's texels (four 32-bit floats).
constexpr uint32_t kJointPaletteFormat = 125;
constexpr uint32_t kJointPaletteSlots = 65536;
constexpr uint32_t kJointPaletteWidth = 768;  // texels a row: 256 slots of 3
constexpr uint32_t kJointPaletteHeight = 256;
constexpr uint32_t kJointPaletteTextureSlot = 13;

// Where a part's matrices went.
struct PaletteAllocation {
    int32_t paletteOffset = -1;
    int32_t normalPaletteOffset = -1;
    std::shared_ptr<class JointPalette> palette;
};

enum class PaletteResult {
    kWritten,
    kRefused,  // busy on the GPU or full: try another palette
    kTooLarge, // more slots than a palette has: skin this part on the CPU
};

// The twelve floats of a slot: rows 0..2 of the column-major matrix, each x, y, z, translation.
void packJointSlot(const Matrix4& matrix, float* slot);

class JointPalette : public std::enable_shared_from_this<JointPalette> {
public:
    static std::shared_ptr<JointPalette> create();

    // Writes `jointCount` joint matrices (and as many normal matrices when `normals` is given) to free slots.
    PaletteResult allocate(const Matrix4* joints, const Matrix4* normals, size_t jointCount, PaletteAllocation& out);
    // Sends the slots written since the last upload to the texture (made on first use), after which new
    // parts start again at slot 0; false without a device texture.
    bool upload(ql3dContext& device);
    // Uploads pending slots and binds the texture to the vertex stage; the palette stays busy until
    // `commandBuffer` completes (counted once per command buffer).
    bool bind(ql3dContext& device, ql3dRenderEncoder& encoder, CommandBuffer& commandBuffer);
    // With no frame in flight: forgets the command buffers that used it.
    void releaseIfIdle();
    // Drops the device texture (before its device shuts down); the next upload makes a new one.
    void releaseTexture();

    int32_t inFlight() const;
    int32_t usedSlots() const;
    const std::shared_ptr<GpuTexture>& texture() const { return texture_; }
    // The twelve floats of slot i (for checks).
    const float* slotData(uint32_t i) const { return staging_.data() + size_t(i) * 12; }

private:
    JointPalette() = default;
    bool uploadLocked(ql3dContext& device);

    mutable std::mutex mutex_;
    int32_t inFlight_ = 0;
    int32_t used_ = 0;
    bool dirty_ = false;
    std::vector<float> staging_;
    std::shared_ptr<GpuTexture> texture_;
    std::vector<std::weak_ptr<CommandBuffer>> commandBuffers_;
};

// The process's palettes: walks them in turn and grows when every one is busy or full.
class SkinningPool {
public:
    static SkinningPool& instance();
    // Nothing when `frameToken` already equals `frame` (a second request in one frame); else the matrices
    // go to a palette and `frameToken` = frame. kTooLarge is logged once per process.
    PaletteResult allocate(const Matrix4* joints, const Matrix4* normals, size_t jointCount, uint64_t& frameToken,
                           uint64_t frame, PaletteAllocation& out);
    bool uploadCurrent(ql3dContext& device);
    void releaseIdle();
    // Every palette's device texture dropped.
    void releaseTextures();
    size_t paletteCount() const;
    std::shared_ptr<JointPalette> current() const;

private:
    SkinningPool();
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<JointPalette>> palettes_;
    size_t current_ = 0;
};

// The GPU path is taken only where the device reads RGBA32F textures: true asks the device, false clears
// the flag and drops the palettes' textures (call it before the device shuts down).
bool setGpuSkinningEnabled(bool enabled, const ql3dContext* device);
bool gpuSkinningEnabled();

} // namespace ql
