/*
 * Selects and builds the variants of a material's shader stages. The key and the constants of a
 * variant are derived from the same three draw inputs, so a condition added to one has to be added
 * to the other. ShaderVariantList finds built stages by that key, and makeVariantFunction builds
 * one in the way the device needs.
 */
#include "render/ShaderVariants.h"

#include <cstring>

#include "render/RenderToolkit.h"
#include "render/device/ShaderLibrary.h"
#include "render/device/gl/GlContext.h"
#include "render/device/null/NullContext.h"
#include "render/device/ql3dContext.h"

namespace ql {

// Bit 0 is the flip, bit 1 the additive blend, and the format starts at bit 2: format 264 with
// both set gives 1056 + 3 = 1059. The format is widened before the multiplication so that it
// cannot overflow 32 bits.
uint64_t shaderVariantKey(uint32_t blendMode, bool flipTexture, uint32_t textureFormat) {
    return ((blendMode & 0x380) == 0x080 ? 2u : 0u) | (flipTexture ? 1u : 0u) | static_cast<uint64_t>(textureFormat) * 4;
}

// The value fills bytes 0 to 3 and the type tag bytes 8 to 11; the rest stays zero.
ShaderConstantValue int32Constant(int32_t value) {
    ShaderConstantValue out{};
    std::memcpy(out.data(), &value, sizeof value);
    const auto type = static_cast<int32_t>(ShaderConstantType::kInt32);
    std::memcpy(out.data() + 8, &type, sizeof type);
    return out;
}

ShaderConstantMap shaderVariantConstants(const ShaderConstantMap& base, uint32_t blendMode, bool flipTexture,
                                         uint32_t textureFormat) {
    ShaderConstantMap constants = base;
    // Assignment through [] overrides a base constant of the same id.
    if (flipTexture) constants[shader_variant::kFlipTexture] = int32Constant(1);
    if ((blendMode & 0x380) == 0x080) constants[shader_variant::kAdditiveBlend] = int32Constant(1);
    if (textureFormat == 264) constants[shader_variant::kOneChannelTexture] = int32Constant(1);
    if (textureFormat == 265) constants[shader_variant::kTwoChannelTexture] = int32Constant(1);
    return constants;
}

std::shared_ptr<ShaderFunction> ShaderVariantList::find(uint64_t key) const {
    for (const auto& [k, function] : entries) {
        if (k == key) return function;
    }
    return nullptr;
}

// Tells a stored null function from a missing key; find returns null for both.
bool ShaderVariantList::contains(uint64_t key) const {
    for (const auto& entry : entries) {
        if (entry.first == key) return true;
    }
    return false;
}

std::shared_ptr<ShaderFunction> makeVariantFunction(const std::shared_ptr<ql3dContext>& device, const std::string& name,
                                                    const ShaderConstantMap& constants) {
    if (device == nullptr || name.empty()) return nullptr;
    const char* source = toolkitProgramSource(name.c_str());
    if (auto* gl = glObjectOf<GlContext>(device.get()); gl != nullptr && source != nullptr) {
        bool invalid = false;
        const std::string text = insertConstantDefinitions(source, constants, glslConstantTextFormat(), &invalid);
        if (invalid) return nullptr;
        // Any name not ending in "_vert" is built as a fragment stage.
        const bool vertex = name.size() > 5 && name.compare(name.size() - 5, 5, "_vert") == 0;
        return gl->createShaderFunction(name, vertex, text);
    }
    if (auto* null = dynamic_cast<NullContext*>(device.get()); null != nullptr && source != nullptr) {
        return null->createShaderFunction(name, constants);
    }
    auto library = device->shaderLibrary();
    return library != nullptr ? library->getProgramWithConstants(name, constants) : nullptr;
}

} // namespace ql
