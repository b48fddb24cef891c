#include "render/graph/SkinningPass.h"

#include <optional>

#include "core/Log.h"
#include "render/graph/GraphResources.h"

namespace ql {

ResourceNode* SkinningPass::add(RenderGraph& graph, ResourceNode* models, SkinnedVertexResource** output,
                                TransientBuffer* palettes, TransientBuffer* vertexBuffer) {
    if (models == nullptr || models->resource == nullptr ||
        models->resource->typeId() != graphResourceTypeId<ModelListResource>()) {
        reportError("render graph: the skinning pass needs a version of the skinned-model list", true);
        return nullptr;
    }
    auto* vertices =
        static_cast<SkinnedVertexResource*>(graph.addResource(std::make_unique<SkinnedVertexResource>()));
    auto pass = std::make_unique<CallbackPass<SkinningPassData>>("skinning");
    pass->bodyWithPass = [](SkinningPassData& data, GraphPass& pass) {
        SkinningPass::execute(data, pass);
        return 1;
    };
    pass->data.output = vertices;
    pass->data.paletteBuffer = palettes;
    PassBuilder builder(graph, std::move(pass));
    ResourceNode* token = builder.write(graph.addResource(std::make_unique<TokenResource>("skinned")));
    builder.write(vertices);
    if (palettes != nullptr) builder.write(palettes);
    SkinningPassData& data = builder.passAs<CallbackPass<SkinningPassData>>()->data;
    data.models = builder.read(models);
    if (vertexBuffer != nullptr) {
        data.vertexBuffer = vertexBuffer;
        data.bufferNode = builder.read(graph.importResource(vertexBuffer));
    }
    builder.commit();
    if (output != nullptr) {
        *output = vertices;
    }
    return token;
}

void SkinningPass::skinPart(void* argument) {
    const auto* job = static_cast<const PartSkinJob*>(argument);
    skinMeshPart(*job->part, job->palettes, job->paletteCount, job->jointsInSkin, job->destination, job->bounds);
}

namespace {
// Palettes start where a uniform or storage binding may start on every device.
constexpr size_t kPaletteAlignment = 256;

size_t alignUp(size_t value, size_t alignment) {
    return (value + alignment - 1) / alignment * alignment;
}
} // namespace

void SkinningPass::execute(SkinningPassData& data, GraphPass& pass) {
    SkinnedVertexResource& out = *data.output;
    out.ranges.clear();
    out.palettes.clear();
    out.used = 0;
    out.buffer.reset();
    if (data.models == nullptr || !data.models->wait()) {
        return;
    }
    if (data.bufferNode != nullptr && !data.bufferNode->wait()) {
        return;
    }
    const auto& instances = static_cast<ModelListResource*>(data.models->resource)->instances;
    // One block for the whole frame, every part aligned.
    size_t total = 0;
    for (const ModelInstance* model : instances) {
        for (const MeshPart& part : model->parts) {
            total = alignUp(total + skinnedPartBytes(part), SkinnedVertexResource::kAlignment);
        }
    }
    if (total == 0) {
        return;
    }
    // Every model's palette fits in one page: the stream never starts a second one mid-frame.
    size_t paletteBytes = 0;
    for (const ModelInstance* model : instances) {
        paletteBytes = alignUp(paletteBytes + model->jointCount() * sizeof(Matrix4), kPaletteAlignment);
    }
    std::optional<UploadStream> paletteStream;
    if (data.paletteBuffer != nullptr && paletteBytes != 0) paletteStream.emplace(data.paletteBuffer, paletteBytes);
    // One node of the frame's vertex buffer for every part, written through its mapping; without one (or
    // when the pool has none) the frame's bytes.
    uint8_t* base = nullptr;
    if (data.vertexBuffer != nullptr && data.vertexBuffer->allocate(total)) {
        base = data.vertexBuffer->map(0, 0, 2);
        if (base != nullptr) out.buffer = data.vertexBuffer->buffer();
    }
    if (base == nullptr) {
        if (out.bytes.size() < total) {
            out.bytes.resize(total);
        }
        base = out.bytes.data();
    }
    // Every model keeps its own matrices, palettes and jobs for the frame, so that all parts go to the
    // helpers at once and the pass waits for them once (not once per model).
    size_t allJoints = 0;
    size_t allSkins = 0;
    size_t allParts = 0;
    for (const ModelInstance* model : instances) {
        allJoints += model->jointCount();
        allSkins += model->skins.size();
        allParts += model->parts.size();
    }
    if (data.jointMatrices.size() < allJoints) {
        data.jointMatrices.resize(allJoints);
        data.normalMatrices.resize(allJoints);
    }
    data.palettes.resize(allSkins);
    data.partJobs.resize(allParts);
    out.ranges.reserve(allParts); // the jobs keep pointers to the ranges' bounds
    size_t offset = 0;
    size_t jointBase = 0;
    size_t skinBase = 0;
    size_t partBase = 0;
    for (const ModelInstance* model : instances) {
        const size_t joints = model->jointCount();
        const bool needNormals = model->needsNormals();
        SkinPalette* palettes = data.palettes.data() + skinBase;
        size_t k = jointBase;
        for (size_t s = 0; s < model->skins.size(); ++s) {
            const Skin& skin = model->skins[s];
            palettes[s] = {data.jointMatrices.data() + k, data.normalMatrices.data() + k};
            for (size_t j = 0; j < skin.jointNodes.size(); ++j) {
                Matrix4 joint = model->nodeWorldMatrix(skin.jointNodes[j]);
                if (j < skin.inverseBindMatrices.size()) {
                    joint.multiply(skin.inverseBindMatrices[j]);
                }
                data.jointMatrices[k + j] = joint;
                if (needNormals) {
                    Matrix4 normal = joint;
                    if (!invertMatrix4(normal)) {
                        normal = Matrix4::identity(); // a collapsed joint: keep normals as they are
                    }
                    transposeMatrix4(normal);
                    data.normalMatrices[k + j] = normal;
                }
            }
            k += skin.jointNodes.size();
        }
        if (paletteStream && joints != 0) {
            const UploadStream::Written written =
                paletteStream->write(data.jointMatrices.data() + jointBase, joints * sizeof(Matrix4));
            if (written.buffer) {
                out.palettes.push_back({model, written.buffer, written.offset, static_cast<uint32_t>(joints)});
            }
        }
        for (size_t p = 0; p < model->parts.size(); ++p) {
            const MeshPart& part = model->parts[p];
            const size_t bytes = skinnedPartBytes(part);
            const size_t skin = static_cast<size_t>(part.skinIndex);
            PartSkinJob& job = data.partJobs[partBase + p];
            job = {model,
                   &part,
                   base + offset,
                   palettes,
                   model->skins.size(),
                   skin < model->skins.size() ? model->skins[skin].jointNodes.size() : 0};
            out.ranges.push_back({model, p, offset, bytes, SkinBounds{}});
            job.bounds = &out.ranges.back().bounds;
            if (bytes != 0) {
                pass.addSubJob(&SkinningPass::skinPart, &job);
            }
            offset = alignUp(offset + bytes, SkinnedVertexResource::kAlignment);
        }
        jointBase += joints;
        skinBase += model->skins.size();
        partBase += model->parts.size();
    }
    pass.runSubJobs(true);
    if (out.buffer != nullptr) data.vertexBuffer->unmap();
    out.used = offset;
}

} // namespace ql
