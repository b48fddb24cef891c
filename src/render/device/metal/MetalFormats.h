#pragma once

#include <cstdint>
#include <string>

#include "port/metal/MetalApi.h"
#include "render/device/GpuResource.h"
#include "render/device/RenderTypes.h"

// Translations between the engine's records and Metal's: storage modes, pass descriptions (both ways),
// sampler descriptions, texture descriptions and the scissor clamp.

namespace ql {

// What the system offers the Metal device: the OS major version and the GPU families (Apple1 = 1001 ...).
struct MetalPlatformInfo {
    uint32_t osMajor = 13;
    uint32_t osMinor = 0;
    bool atLeast(uint32_t major, uint32_t minor) const { return osMajor > major || (osMajor == major && osMinor >= minor); }
};

mtl::StorageMode metalStorageMode(uint32_t storage);

// The Metal shading language version for the device's shading-language level (deviceLimit 0): the level's
// row (220: 2.2 from iOS 13, 210: 2.1 from 12, 200: 2.0 from 11, 120: 1.2 from 10), falling to the rows
// below while the system is older than a row needs; 1.1 without function constants for any other level or
// when no row fits.
struct MetalLanguageChoice {
    uint32_t version = 0x10001;
    bool functionConstants = false;
};
MetalLanguageChoice metalLanguageVersion(uint32_t level, uint32_t osMajor);

// The MTLDataType a function constant is set as (53 bool, 29 int, 33 uint, 3 float) and its 4-byte
// value: 64-bit integers cut to their low 32 bits and doubles converted to float, `narrowed` telling so.
// False for a constant of an unknown type.
bool metalConstantValue(const ShaderConstantValue& value, uint32_t& dataType, std::array<uint8_t, 4>& bytes,
                        bool& narrowed);

// Load and store actions between the engine's codes and Metal's, both ways: load 0 don't care, 1 load,
// 2 clear; store 0 don't care, 1 store, 2 deferred (Metal's unknown store action, decided later). Engine
// codes outside these give don't care; Metal actions without an engine code (the resolves, the custom
// depth store) give 0.
uint32_t metalLoadAction(uint32_t engine);
uint32_t metalStoreAction(uint32_t engine);
uint32_t engineLoadAction(uint32_t metal);
uint32_t engineStoreAction(uint32_t metal);

// The Metal pass over the framebuffer's attachments: per colour attachment with a texture the load and
// store actions and the clear colour when the pass clears (red in the high byte of clearValue, each
// channel / 255); a depth attachment only over a depth format (250, 252, 255, 260) with the clear from the
// float bits, a stencil attachment only over a stencil format (253, 255, 260) with the clear value. A multisampled attachment with a resolve
// texture always stores as a multisample resolve (2).
mtl::RenderPassDescriptor makeMetalRenderPassDescriptor(const RenderPassDesc& pass, const ql3dFramebuffer& framebuffer);
// The engine pass a Metal pass stands for (load/store actions, levels and clear values).
RenderPassDesc renderPassDescFromMetal(const mtl::RenderPassDescriptor& pass);

mtl::SamplerDescriptor metalSamplerDescriptor(const SamplerDesc& desc);
mtl::TextureDescriptor metalTextureDescriptor(const TextureDesc& desc);

// The scissor inside the framebuffer: negative origins clip to 0, the size is cut at the edges, and an
// empty result stays inside (a zero-size rect at the clamped origin).
mtl::ScissorRect clampScissor(float x, float y, float width, float height, uint32_t framebufferWidth,
                              uint32_t framebufferHeight);

// The format sent for a colour attachment of a pipeline: 263 and 264 go as R8 (10), 265 as RG8 (30).
uint32_t metalAttachmentFormat(uint32_t format);

// The Metal blend operation of an engine code (1 add .. 5 max are Metal's 0 .. 4; 0 is sent as add).
uint32_t metalBlendOperation(uint32_t engine);

// The Metal pipeline descriptor of an engine pipeline: the function names, each layout's attributes at
// their locations with the layout's buffer index, stride and step, each colour attachment's format, write
// mask and blend state (blending on unless the factors and operations are the no-blend defaults), the
// depth format when it is one and the stencil format when it is one (else 0), and the sample count.
mtl::RenderPipelineDescriptor metalRenderPipelineDescriptor(const RenderPipelineDesc& desc, const std::string& vertexName,
                                                            const std::string& fragmentName);
// Depth compare and writes; the stencil faces only when the stencil test is on (otherwise always pass,
// keep, and read and write masks 0).
mtl::DepthStencilDescriptor metalDepthStencilDescriptor(const DepthStencilDesc& desc);

bool metalSupportsPixelFormat(uint32_t format, const MetalPlatformInfo& platform, const mtl::Device& device);
bool metalSupportsFeature(uint32_t code, const MetalPlatformInfo& platform, const mtl::Device& device);
uint32_t metalDeviceLimit(uint32_t code, const MetalPlatformInfo& platform, const mtl::Device& device);

} // namespace ql
