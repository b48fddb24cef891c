#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/MappedBuffer.h"
#include "render/device/GpuResource.h"
#include "render/device/ShaderTypes.h"

// A material's program: one vertex and one fragment stage from the device's shader library, their uniform
// blocks merged, and everything a material can set flattened into parameters addressed by the FNV-1a 64
// hash of their names. Buffer slots and texture bindings the renderer reserves are left out.

namespace ql {

class ql3dContext;

struct ShaderPair {
    std::shared_ptr<ShaderFunction> vertex;
    std::shared_ptr<ShaderFunction> fragment;
};

// A uniform block as the two stages share it; -1 for a stage that does not use it.
struct ProgramUniformBlock {
    std::string name;
    int32_t binding = 0;
    uint64_t size = 0;
    std::vector<UniformMemberInfo> members;
    int32_t vertexBinding = -1;
    int32_t fragmentBinding = -1;
    MappedBuffer data;                    // filled by the renderer
    std::shared_ptr<GpuBuffer> gpuBuffer; // filled by the renderer
};

struct ProgramParameter {
    enum Kind : int32_t { kTexture = 0, kUniform = 1 };
    ProgramParameter(uint64_t hash, Kind kind) : nameHash(hash), kind(kind) {}
    virtual ~ProgramParameter() = default;
    virtual std::unique_ptr<ProgramParameter> clone() const = 0;
    uint64_t nameHash;
    Kind kind;
};

struct UniformParameter final : ProgramParameter {
    explicit UniformParameter(uint64_t hash) : ProgramParameter(hash, kUniform) {}
    std::unique_ptr<ProgramParameter> clone() const override { return std::make_unique<UniformParameter>(*this); }
    int32_t format = 0;
    int32_t elementCount = 1;
    int32_t blockIndex = 0;
    uint64_t offset = 0;
};

// A texture with the binding each stage samples it at (-1: the stage does not).
struct TextureParameter final : ProgramParameter {
    explicit TextureParameter(uint64_t hash) : ProgramParameter(hash, kTexture) {}
    std::unique_ptr<ProgramParameter> clone() const override { return std::make_unique<TextureParameter>(*this); }
    int32_t vertexBinding = -1;
    int32_t fragmentBinding = -1;
    int32_t textureIndex = 0;
};

// The renderer's program object.
struct ShaderProgram {
    std::string name; // for messages
    std::shared_ptr<ql3dContext> device;
    std::string baseName;
    std::shared_ptr<ShaderPair> pair;
    std::shared_ptr<ShaderFunction> vertex;
    std::shared_ptr<ShaderFunction> fragment;
    std::vector<std::shared_ptr<ProgramParameter>> parameters; // uniforms first, then textures
    std::vector<std::shared_ptr<TextureParameter>> textureParameters;
    std::vector<std::shared_ptr<GpuTexture>> vertexTextureSlots;
    std::vector<std::shared_ptr<GpuTexture>> fragmentTextureSlots;
    std::vector<ProgramUniformBlock> uniformBlocks;
};

// The tag every prebuilt stage lists among its name hashes.
constexpr const char* kProgramStageTag = "ql_stage";

bool uniformBlocksEqual(const UniformBlockInfo& a, const ProgramUniformBlock& b);
// Appends each stage block without an equal merged block and, per stage block, its merged index.
void mergeUniformBlocks(const std::vector<UniformBlockInfo>& stageBlocks, std::vector<int32_t>& indices,
                        std::vector<ProgramUniformBlock>& merged);
// Fills the program from <baseName>_vert and <baseName>_frag. A missing stage leaves it as it was.
bool loadProgramPair(ShaderProgram& program, const std::string& baseName, const std::vector<int32_t>& reservedSlots,
                     const std::vector<int32_t>& reservedBindings);
bool loadProgramPairByName(ShaderProgram& program, const std::string& baseName);

} // namespace ql
