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
    // The bytes of every part of every model.
    size_t total = 0;
    for (const ModelInstance* model : instances) {
        for (const MeshPart& part : model->parts) {
            total += skinnedPartBytes(part);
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
    if (data.paletteBuffer != nullptr && paletteBytes != 0 && data.paletteBuffer->allocate(paletteBytes)) {
        paletteStream.emplace(data.paletteBuffer);
    }
    // A node of the frame's vertex buffer of `total` bytes, written through its mapping (the page: a part
    // that does not fit in its rest goes to a fresh node of the same size); without one (or when the pool
    // has none) the frame's bytes, sized for every part at a 16-byte aligned offset.
    uint8_t* base = nullptr;
    std::shared_ptr<GpuBuffer> page;
    if (data.vertexBuffer != nullptr && data.vertexBuffer->allocate(total)) {
        base = data.vertexBuffer->map(0, 0, 2);
        if (base != nullptr) page = data.vertexBuffer->buffer();
    }
    if (page == nullptr) {
        base = nullptr;
        size_t padded = 0;
        for (const ModelInstance* model : instances) {
            for (const MeshPart& part : model->parts) {
                padded = alignUp(padded + skinnedPartBytes(part), SkinnedVertexResource::kAlignment);
            }
        }
        if (out.bytes.size() < padded) {
            out.bytes.resize(padded);
        }
        base = out.bytes.data();
    }
    out.buffer = page;
    const size_t pageSize = page != nullptr ? static_cast<size_t>(page->length()) : out.bytes.size();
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
            if (page != nullptr && offset + bytes > pageSize) {
                // The rest of this node does not hold the part: the queued parts finish writing into it,
                // then a fresh node of the same size takes over.
                pass.runSubJobs(true);
                data.vertexBuffer->unmap();
                base = data.vertexBuffer->allocate(pageSize) ? data.vertexBuffer->map(0, 0, 2) : nullptr;
                page = base != nullptr ? data.vertexBuffer->buffer() : nullptr;
                offset = 0;
                if (page == nullptr) {
                    // No further node: the parts left are not skinned this frame (reported by the pool).
                    out.used = 0;
                    pass.runSubJobs(true);
                    return;
                }
            }
            const size_t skin = static_cast<size_t>(part.skinIndex);
            PartSkinJob& job = data.partJobs[partBase + p];
            job = {model,
                   &part,
                   base + offset,
                   palettes,
                   model->skins.size(),
                   skin < model->skins.size() ? model->skins[skin].jointNodes.size() : 0};
            out.ranges.push_back({model, p, page, offset, bytes, SkinBounds{}});
            job.bounds = &out.ranges.back().bounds;
            if (bytes != 0) {
                pass.addSubJob(&SkinningPass::skinPart, &job);
            }
            offset = page != nullptr ? static_cast<size_t>(UploadStream::nextOffset(offset, bytes, page->alignment()))
                                     : alignUp(offset + bytes, SkinnedVertexResource::kAlignment);
        }
        jointBase += joints;
        skinBase += model->skins.size();
        partBase += model->parts.size();
    }
    pass.runSubJobs(true);
    if (page != nullptr) data.vertexBuffer->unmap();
    out.used = offset;
}

} // namespace ql
