#include "render/device/ShaderProgram.h"

#include <algorithm>

#include "core/Hash.h"
#include "core/Log.h"
#include "core/String.h"
#include "render/device/ShaderLibrary.h"
#include "render/device/ql3dContext.h"

namespace ql {

namespace {

uint64_t nameHash(const std::string& name) { return fnv1a64(name.data(), name.size()); }

bool contains(const std::vector<int32_t>& list, int32_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

std::vector<UniformBlockInfo> stageBlocks(const ShaderFunction& stage, const std::vector<int32_t>& reservedSlots) {
    std::vector<UniformBlockInfo> out;
    for (const UniformBlockInfo& block : stage.uniformBlocks()) {
        if (!contains(reservedSlots, block.binding - 16)) {
            out.push_back(block);
        }
    }
    return out;
}

void checkTag(const ShaderFunction& stage, const char* which) {
    // Only prebuilt stages carry name hashes; SPIR-V stages have nothing to check.
    const auto& hashes = stage.nameHashes();
    if (!hashes.empty() && std::find(hashes.begin(), hashes.end(), nameHash(kProgramStageTag)) == hashes.end()) {
        debugLog(String::format("%s stage %s lacks the stage tag", which, stage.name().c_str()));
    }
}

} // namespace

bool uniformBlocksEqual(const UniformBlockInfo& a, const ProgramUniformBlock& b) {
    return a.size == b.size && a.members == b.members;
}

void mergeUniformBlocks(const std::vector<UniformBlockInfo>& stageBlocks, std::vector<int32_t>& indices,
                        std::vector<ProgramUniformBlock>& merged) {
    for (const UniformBlockInfo& block : stageBlocks) {
        size_t index = 0;
        while (index < merged.size() && !uniformBlocksEqual(block, merged[index])) {
            ++index;
        }
        if (index == merged.size()) {
            ProgramUniformBlock added;
            added.name = block.name;
            added.binding = block.binding;
            added.size = block.size;
            added.members = block.members;
            merged.push_back(std::move(added));
        }
        indices.push_back(static_cast<int32_t>(index));
    }
}

bool loadProgramPair(ShaderProgram& program, const std::string& baseName, const std::vector<int32_t>& reservedSlots,
                     const std::vector<int32_t>& reservedBindings) {
    const std::shared_ptr<ShaderLibrary> library = program.device ? program.device->shaderLibrary() : nullptr;
    std::shared_ptr<ShaderFunction> vertex;
    std::shared_ptr<ShaderFunction> fragment;
    if (library) {
        vertex = library->getProgramByName(baseName + std::string(kVertexStageSuffix));
        fragment = library->getProgramByName(baseName + std::string(kFragmentStageSuffix));
    }
    if (!vertex || !fragment) {
        debugLog(String::format("program %s: shader %s is missing a stage", program.name.c_str(), baseName.c_str()));
        return false;
    }
    checkTag(*vertex, "vertex");
    checkTag(*fragment, "fragment");
    program.baseName = baseName;
    program.pair = std::make_shared<ShaderPair>(ShaderPair{vertex, fragment});
    program.vertex = vertex;
    program.fragment = fragment;

    const std::vector<UniformBlockInfo> vertexBlocks = stageBlocks(*vertex, reservedSlots);
    const std::vector<UniformBlockInfo> fragmentBlocks = stageBlocks(*fragment, reservedSlots);
    std::vector<ProgramUniformBlock> merged;
    std::vector<int32_t> vertexIndices;
    std::vector<int32_t> fragmentIndices;
    mergeUniformBlocks(vertexBlocks, vertexIndices, merged);
    mergeUniformBlocks(fragmentBlocks, fragmentIndices, merged);
    for (size_t i = 0; i < vertexBlocks.size(); ++i) merged[vertexIndices[i]].vertexBinding = vertexBlocks[i].binding;
    for (size_t i = 0; i < fragmentBlocks.size(); ++i) {
        merged[fragmentIndices[i]].fragmentBinding = fragmentBlocks[i].binding;
    }

    std::vector<std::shared_ptr<ProgramParameter>> parameters;
    for (size_t j = 0; j < merged.size(); ++j) {
        for (const UniformMemberInfo& member : merged[j].members) {
            auto parameter = std::make_shared<UniformParameter>(nameHash(member.name));
            parameter->format = member.format;
            parameter->elementCount = static_cast<int32_t>(member.elementCount);
            parameter->blockIndex = static_cast<int32_t>(j);
            parameter->offset = member.offset;
            parameters.push_back(std::move(parameter));
        }
    }
    std::vector<std::shared_ptr<TextureParameter>> textures;
    for (const bool isVertex : {true, false}) {
        const ShaderFunction& stage = isVertex ? *vertex : *fragment;
        for (const SampledImageBinding& texture : stage.textures()) {
            if (contains(reservedBindings, texture.binding)) {
                continue;
            }
            const uint64_t hash = nameHash(texture.name);
            auto found = std::find_if(textures.begin(), textures.end(), [&](const auto& t) { return t->nameHash == hash; });
            std::shared_ptr<TextureParameter> parameter;
            if (found != textures.end()) {
                parameter = *found;
            } else {
                parameter = std::make_shared<TextureParameter>(hash);
                parameter->textureIndex = static_cast<int32_t>(textures.size());
                textures.push_back(parameter);
                parameters.push_back(parameter);
            }
            (isVertex ? parameter->vertexBinding : parameter->fragmentBinding) = texture.binding;
        }
    }
    program.parameters = std::move(parameters);
    program.textureParameters = std::move(textures);
    program.uniformBlocks = std::move(merged);
    // Resized, not refilled: what the renderer bound for a texture stays in its slot across a reload.
    program.vertexTextureSlots.resize(program.textureParameters.size());
    program.fragmentTextureSlots.resize(program.textureParameters.size());
    return true;
}

bool loadProgramPairByName(ShaderProgram& program, const std::string& baseName) {
    return loadProgramPair(program, baseName, {}, {});
}

} // namespace ql
