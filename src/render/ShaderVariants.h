#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "render/device/ShaderTypes.h"

// Compiled variants of a material's programs. A variant is picked by what the draw binds: a texture whose
// rows are stored bottom first (render targets), a texture of one or two 8-bit channels (formats 264 and
// 265), and the additive blend mode. Each becomes a constant of the build; devices without specialization
// constants (GL) get it as a "#define QL_CONSTANT_<id> 1" line in the program text, so a program tests
// `#ifdef QL_CONSTANT_402`.

namespace ql {

class ShaderFunction;
class ql3dContext;

namespace shader_variant {
constexpr uint32_t kFlipTexture = 400;
constexpr uint32_t kTwoChannelTexture = 401;
constexpr uint32_t kOneChannelTexture = 402;
constexpr uint32_t kAdditiveBlend = 403;
} // namespace shader_variant

// ((blend mode = additive) ? 2 : 0) | (flipTexture ? 1 : 0) | textureFormat * 4.
uint64_t shaderVariantKey(uint32_t blendMode, bool flipTexture, uint32_t textureFormat);
// A 32-bit integer constant.
ShaderConstantValue int32Constant(int32_t value);
// The base constants with the variant's constants added (each 1 when it applies; absent otherwise).
ShaderConstantMap shaderVariantConstants(const ShaderConstantMap& base, uint32_t blendMode, bool flipTexture,
                                         uint32_t textureFormat);

// Built variants of one stage, looked up by key (first match).
struct ShaderVariantList {
    std::vector<std::pair<uint64_t, std::shared_ptr<ShaderFunction>>> entries;
    std::shared_ptr<ShaderFunction> find(uint64_t key) const;
    bool contains(uint64_t key) const;
};

// The program of one material: its two stage names, its base constants and the variants built so far.
struct MaterialProgram {
    std::string vertexName;
    std::string fragmentName;
    ShaderConstantMap constants;
    ShaderVariantList vertexVariants;
    ShaderVariantList fragmentVariants;
};

// Builds one stage with constants: on GL from the renderer's program text of that name with the constants
// written in as defines; on the null device a named stage; elsewhere the shader library's program with
// those constants. Null when there is no such program.
std::shared_ptr<ShaderFunction> makeVariantFunction(const std::shared_ptr<ql3dContext>& device, const std::string& name,
                                                    const ShaderConstantMap& constants);

} // namespace ql
