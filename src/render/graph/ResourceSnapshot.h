#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "render/device/GpuResource.h"
#include "render/device/RenderTypes.h"

// Self-contained copies of GPU objects for inspecting the renderer's state: a description of the object
// and, on request, its contents read back from the GPU. A read-back that fails leaves the contents empty
// and says so; it never keeps bytes of an earlier capture.

namespace ql {

// A texture: its size, depth, pixel format, mip level and sample counts and kind (as bytes), label, its
// whole description, and the pixels of level 0.
struct TextureImage {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 0;
    uint16_t pixelFormat = 0;
    uint8_t mipLevels = 0;
    uint8_t sampleCount = 0;
    uint8_t type = 0;
    std::string label;
    TextureDesc desc;
    std::vector<uint8_t> pixels; // level 0, empty unless read back
    bool readBackFailed = false;
};

struct BufferData {
    std::string label;
    uint8_t usage = 0;
    uint8_t storage = 0;
    std::vector<uint8_t> contents; // empty unless read back
    bool readBackFailed = false;
};

struct FramebufferDescription {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t sampleCount = 0;
    uint32_t colorFormat = 0;
    uint32_t depthStencilFormat = 0;
};

// A render pipeline: its attachments' formats and blend state, the ids the resolver gave its two shader
// stages (-1 when a stage is absent), and its vertex layouts.
struct PipelineDescription {
    struct Attachment {
        uint64_t pixelFormat = 0;
        uint8_t writeMask = 0;
        uint8_t blendOperations[2] = {}; // rgb, alpha
        uint8_t blendFactors[4] = {};    // source rgb, destination rgb, source alpha, destination alpha
    };
    struct Attribute {
        int location = 0;
        int format = 0;
        std::string name;
        int offset = 0;
    };
    struct Layout {
        std::vector<Attribute> attributes;
        int bufferIndex = 0;
        uint64_t stride = 0;
    };
    double sampleCount = 1;
    std::vector<Layout> layouts;
    int vertexFunction = -1;
    int fragmentFunction = -1;
    Attachment attachments[4];
    uint32_t depthFormat = 0;
    uint32_t stencilFormat = 0;
};

// A render pass description: per colour attachment its load action, then its store action and a second
// action byte (0: the attachments have no second one), its level and resolve level narrowed to 32 bits, and
// its clear value; then depth and stencil in the same form.
struct StateDescription {
    struct Entry {
        int loadAction = 0;
        uint8_t storeAction = 0;
        uint8_t secondAction = 0;
        uint32_t level = 0;
        uint32_t resolveLevel = 0;
        uint32_t clearValue = 0;
    };
    Entry colors[4];
    Entry depth;
    Entry stencil;
};

// A shader stage: its label (the stage's name when unlabelled), whether it is a fragment stage, the code
// the back end compiled, and its specialisation constants in id order.
struct ShaderDescription {
    struct Constant {
        int id = 0;
        uint8_t type = 0;
        bool boolean = false;
        int32_t int32 = 0;
        uint32_t uint32 = 0;
        int64_t int64 = 0;
        uint64_t uint64 = 0;
        float float32 = 0;
        double float64 = 0;
    };
    std::string label;
    bool fragment = false;
    std::vector<uint8_t> code;
    std::vector<Constant> constants;
};

// A record of the list payload, which snapshots of other tools may hold (captureResource makes none).
struct SnapshotRecord {
    std::string name;
    std::vector<uint8_t> first;
    std::vector<uint8_t> second;
};

struct ResourceSnapshot {
    int first = 0;  // the device's registry index of the object
    int second = 0; // its content version
    int kind = -1;
    // Raw bytes: the depth-stencil description copied whole, 68 bytes (depth write, depth compare, stencil
    // flag, then the two faces' seven values each), one little-endian u32 each.
    std::variant<std::monostate, TextureImage, BufferData, FramebufferDescription, PipelineDescription,
                 StateDescription, ShaderDescription, std::vector<uint8_t>, std::vector<SnapshotRecord>>
        value;
};

// Maps a resource another one refers to (a pipeline's shader stages) to the id the caller knows it by.
using SnapshotResolver = std::function<int(const std::shared_ptr<GpuResource>&)>;

// Fills `out` from the object: buffers, textures, framebuffers, pipelines, pass descriptions, shader
// stages and depth-stencil states get a description (replacing the payload); other kinds set only the two
// ids (and the kind), leaving the payload as it was. With `readBack` the
// contents of buffers and level 0 of textures (through a staging buffer on the device's main queue; the
// calling thread waits) are copied as well. A pipeline's stages get ids from the resolver (-1 without
// one). False when a read-back was asked and failed (reported; the payload's flag is set and its
// contents empty).
bool captureResource(ResourceSnapshot& out, const std::shared_ptr<GpuResource>& resource, bool readBack,
                     const SnapshotResolver& resolver = {});

// The buffer's whole contents (private storage goes through a staging copy on the device's main queue).
// False (reported, `out` empty) when the device is gone or the contents cannot be mapped.
bool readBackBuffer(std::vector<uint8_t>& out, const std::shared_ptr<GpuBuffer>& buffer);

} // namespace ql
