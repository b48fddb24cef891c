#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "render/device/GpuResource.h"

// Self-contained copies of GPU objects for inspecting the renderer's state: a description of the object
// and, on request, its contents read back from the GPU. A read-back that fails leaves the contents empty
// and says so; it never keeps bytes of an earlier capture.

namespace ql {

struct TextureImage {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 0;
    uint32_t pixelFormat = 0;
    uint32_t mipLevels = 0;
    uint32_t sampleCount = 0;
    std::string label;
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

struct ResourceSnapshot {
    int first = 0;  // the device's registry index of the object
    int second = 0; // its content version
    int kind = -1;
    std::variant<std::monostate, TextureImage, BufferData, FramebufferDescription> value;
};

// Fills `out` from the object (buffers, textures and framebuffers get a description; other kinds only
// the two ids). With `readBack` the contents of buffers and textures are copied as well. False when a
// read-back was asked and failed (reported; the payload's flag is set and its contents empty).
bool captureResource(ResourceSnapshot& out, const std::shared_ptr<GpuResource>& resource, bool readBack);

// The buffer's whole contents (private storage goes through a staging copy on the device's main queue).
// False (reported, `out` empty) when the device is gone or the contents cannot be mapped.
bool readBackBuffer(std::vector<uint8_t>& out, const std::shared_ptr<GpuBuffer>& buffer);

} // namespace ql
