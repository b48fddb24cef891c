/*
 * Turns a glTF document into the binary model file that openModelFileView reads. The conversion
 * first joins the document's buffers into one chunk, then copies the records table by table into
 * an object tree, and last lets packModelFile serialise the tree and put the container around it.
 * Records are written in the document's order with none skipped, so indices between nodes, meshes,
 * accessors, materials and the rest stay valid without renumbering; buffer indices alone change,
 * since one buffer remains.
 */
#include "models/ModelFileWriter.h"

#include <algorithm>
#include <cstring>

#include "flatbuffers/flexbuffers.h"
#include "json/FlexBufferJson.h"
#include "json/JsonParser.h"
#include "json/gltf/GltfJson.h"

namespace ql {

namespace {

// Maps attribute names to accessor indices. Sorting first makes the bytes independent of the order
// in which the container yields its entries.
std::vector<uint8_t> modelWriterAttributes(const GltfAttributes& attributes) {
    flexbuffers::Builder builder;
    const size_t start = builder.StartMap();
    std::vector<std::pair<std::string, uint32_t>> sorted(attributes.begin(), attributes.end());
    std::sort(sorted.begin(), sorted.end());
    for (const auto& [name, index] : sorted) {
        builder.Int(name.c_str(), static_cast<int64_t>(index));
    }
    builder.EndMap(start);
    builder.Finish();
    return builder.GetBuffer();
}

// The material's extensions object as a FlexBuffers map (empty when it has none).
std::vector<uint8_t> modelWriterDescription(const GltfMaterial& material) {
    // The extensions are looked up in the JSON kept with the material; a material that kept none,
    // or kept only extras, gets an empty vector.
    const GltfJson* kept = gltfJsonOf(material.extensionsAndExtras);
    if (kept == nullptr || !kept->is_object() || !kept->contains("extensions")) {
        return {};
    }
    // The value goes through text because the FlexBuffers writer takes the engine's own JSON tree,
    // not the glTF library's; text that does not parse gives an empty description.
    const std::string text = (*kept)["extensions"].dump();
    std::unique_ptr<JsonNode> tree(parseJson(String::fromBytes(text.data(), static_cast<int>(text.size()), -1)));
    return tree ? jsonToFlexBuffer(*tree) : std::vector<uint8_t>();
}

// A negative index means that the material has no such texture; the null result leaves the whole
// table out of the file.
std::unique_ptr<modelfile::TextureInfoT> modelWriterTextureInfo(const GltfTextureInfo& info) {
    if (info.index < 0) {
        return nullptr;
    }
    auto out = std::make_unique<modelfile::TextureInfoT>();
    out->index = info.index;
    out->texCoord = info.texCoord;
    return out;
}

// The numbers are the ones applyModelAnimation tests: 0 writes translations, 1 rotations, 2
// scales. "translation" has no line of its own and takes the final 0, as does any unknown text.
uint8_t modelWriterChannelPath(const std::string& path) {
    if (path == "rotation") return 1;
    if (path == "scale") return 2;
    if (path == "weights") return 3;
    return 0;
}

// Compares bytes, not values: a matrix holding -0.0 where the identity has 0 is no identity and
// gets written.
bool modelWriterIsIdentity(const std::array<float, 16>& m) {
    static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    return std::memcmp(m.data(), identity, sizeof(identity)) == 0;
}

} // namespace

std::vector<uint8_t> packModelFile(const modelfile::GltfT& root, const std::vector<uint8_t>& chunk) {
    flatbuffers::FlatBufferBuilder builder;
    // Pack writes the object tree into the builder and Finish adds the root offset, which the
    // reader resolves from the first byte of the tables.
    builder.Finish(modelfile::Gltf::Pack(builder, &root));
    std::vector<uint8_t> tables(builder.GetBufferPointer(), builder.GetBufferPointer() + builder.GetSize());
    while (tables.size() % 4 != 0) tables.push_back(0);

    std::vector<uint8_t> file;
    // Writes the lowest byte first whatever the host's byte order, matching the little-endian
    // reads in ModelFile.cpp.
    auto put32 = [&file](uint32_t value) {
        for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    // Lead-in, first chunk header, tables, second chunk header, chunk. With 100 bytes of tables
    // and a chunk of 40 the total is 12 + 8 + 100 + 8 + 40 = 168, and the chunk's bytes start at
    // 128.
    const uint32_t total = static_cast<uint32_t>(12 + 8 + tables.size() + 8 + chunk.size());
    file.insert(file.end(), {'g', 'l', 'T', 'F'});
    put32(2);
    put32(total);
    // This length lands at offset 12 and the signature at offset 16, where openModelFileView and
    // classifyModelFile look for them. It counts the padding too, because the reader finds the
    // binary chunk by adding it to the header size.
    put32(static_cast<uint32_t>(tables.size()));
    put32(ModelFileLimits::kSignature);
    file.insert(file.end(), tables.begin(), tables.end());
    put32(static_cast<uint32_t>(chunk.size()));
    file.insert(file.end(), {'B', 'I', 'N', 0});
    file.insert(file.end(), chunk.begin(), chunk.end());

    return file;
}

std::vector<uint8_t> convertGltfToModelFile(const GltfDocument& document) {
    modelfile::GltfT root;
    std::vector<uint8_t> chunk;
    std::vector<uint64_t> bufferBase;
    for (const GltfBuffer& buffer : document.buffers) {
        while (chunk.size() % 4 != 0) chunk.push_back(0);
        // The base is taken after the padding. Buffers of 10 and 6 bytes get the bases 0 and 12;
        // the chunk then ends at 18 and is padded to 20.
        bufferBase.push_back(chunk.size());
        chunk.insert(chunk.end(), buffer.data.begin(), buffer.data.end());
    }
    while (chunk.size() % 4 != 0) chunk.push_back(0);
    for (const GltfBufferView& view : document.bufferViews) {
        auto out = std::make_unique<modelfile::BufferViewT>();
        out->buffer = 0;
        out->byteLength = static_cast<int32_t>(view.byteLength);
        // Rebases the view from its own buffer to the joined chunk: with the bases 0 and 12,
        // offset 4 in buffer 1 becomes 16. The view's buffer must name a buffer of the document,
        // as it is used as an index directly.
        out->byteOffset = static_cast<int32_t>(bufferBase[static_cast<size_t>(view.buffer)] + view.byteOffset);
        out->byteStride = static_cast<int32_t>(view.byteStride);
        out->target = view.target;
        root.bufferViews.push_back(std::move(out));
    }
    for (const GltfAccessor& accessor : document.accessors) {
        auto out = std::make_unique<modelfile::AccessorT>();
        out->bufferView = accessor.bufferView;
        out->byteOffset = static_cast<int32_t>(accessor.byteOffset);
        out->componentType = accessor.componentType;
        out->count = static_cast<int32_t>(accessor.count);
        out->normalized = accessor.normalized;
        // The file's byte is one less than the document's enumerator, so the enumerator of value 1
        // is stored as 0. None is kept apart as 7.
        out->type = accessor.type == GltfAccessorType::None ? 7 : static_cast<uint8_t>(static_cast<uint8_t>(accessor.type) - 1);
        out->max = accessor.max;
        out->min = accessor.min;
        out->name = accessor.name;
        root.accessors.push_back(std::move(out));
    }
    for (const GltfAnimation& animation : document.animations) {
        auto out = std::make_unique<modelfile::AnimationT>();
        out->name = animation.name;
        for (const GltfAnimationChannel& channel : animation.channels) {
            auto c = std::make_unique<modelfile::AnimationChannelT>();
            c->sampler = channel.sampler;
            c->target = std::make_unique<modelfile::ChannelTargetT>();
            c->target->node = channel.target.node;
            c->target->path = modelWriterChannelPath(channel.target.path);
            out->channels.push_back(std::move(c));
        }
        for (const GltfAnimationSampler& sampler : animation.samplers) {
            auto s = std::make_unique<modelfile::AnimationSamplerT>();
            s->input = sampler.input;
            s->output = sampler.output;
            // A plain cast: the document's enumerators must keep the numeric order that the file
            // format expects. The same holds for the alpha mode below.
            s->interpolation = static_cast<uint8_t>(sampler.interpolation);
            out->samplers.push_back(std::move(s));
        }
        root.animations.push_back(std::move(out));
    }
    root.asset = std::make_unique<modelfile::AssetT>();
    root.asset->version = document.asset.version;
    root.asset->generator = "ql-model-convert";
    // The single buffer that every view names with index 0. Its length is the padded size of the
    // joined chunk, so it has to be set after the buffers are joined.
    root.buffers.push_back(std::make_unique<modelfile::BufferT>());
    root.buffers.back()->byteLength = static_cast<int32_t>(chunk.size());
    for (const GltfCamera& camera : document.cameras) {
        auto out = std::make_unique<modelfile::CameraT>();
        out->name = camera.name;
        // Exactly one of the two projection tables is filled, the one that the type byte names.
        out->type = camera.type == GltfCameraType::Perspective ? 0 : 1;
        if (camera.type == GltfCameraType::Perspective) {
            out->perspective = std::make_unique<modelfile::PerspectiveT>();
            out->perspective->aspectRatio = camera.perspective.aspectRatio;
            out->perspective->yfov = camera.perspective.yfov;
            out->perspective->zfar = camera.perspective.zfar;
            out->perspective->znear = camera.perspective.znear;
        } else {
            out->orthographic = std::make_unique<modelfile::OrthographicT>();
            out->orthographic->xmag = camera.orthographic.xmag;
            out->orthographic->ymag = camera.orthographic.ymag;
            out->orthographic->zfar = camera.orthographic.zfar;
            out->orthographic->znear = camera.orthographic.znear;
        }
        root.cameras.push_back(std::move(out));
    }
    for (const GltfImage& image : document.images) {
        auto out = std::make_unique<modelfile::ImageT>();
        out->name = image.name;
        out->uri = image.uri;
        out->mimeType = image.mimeType;
        root.images.push_back(std::move(out));
    }
    for (const GltfMaterial& material : document.materials) {
        auto out = std::make_unique<modelfile::MaterialT>();
        out->alphaCutoff = material.alphaCutoff;
        out->alphaMode = static_cast<uint8_t>(material.alphaMode);
        out->doubleSided = material.doubleSided;
        out->emissiveFactor.assign(material.emissiveFactor.begin(), material.emissiveFactor.end());
        out->emissiveTexture = modelWriterTextureInfo(material.emissiveTexture);
        out->extensions = modelWriterDescription(material);
        out->name = material.name;
        out->normalTexture = modelWriterTextureInfo(material.normalTexture);
        out->occlusionTexture = modelWriterTextureInfo(material.occlusionTexture);
        // Made for every material, so a material without such a block in its source carries the
        // document's default factors here.
        out->pbrMetallicRoughness = std::make_unique<modelfile::PbrMetallicRoughnessT>();
        const GltfPbrMetallicRoughness& pbr = material.pbrMetallicRoughness;
        out->pbrMetallicRoughness->baseColorFactor.assign(pbr.baseColorFactor.begin(), pbr.baseColorFactor.end());
        out->pbrMetallicRoughness->baseColorTexture = modelWriterTextureInfo(pbr.baseColorTexture);
        out->pbrMetallicRoughness->metallicFactor = pbr.metallicFactor;
        out->pbrMetallicRoughness->metallicRoughnessTexture = modelWriterTextureInfo(pbr.metallicRoughnessTexture);
        out->pbrMetallicRoughness->roughnessFactor = pbr.roughnessFactor;
        root.materials.push_back(std::move(out));
    }
    for (const GltfMesh& mesh : document.meshes) {
        auto out = std::make_unique<modelfile::MeshT>();
        out->name = mesh.name;
        out->weights = mesh.weights;
        for (const GltfPrimitive& primitive : mesh.primitives) {
            auto p = std::make_unique<modelfile::PrimitiveT>();
            p->attributes = modelWriterAttributes(primitive.attributes);
            p->indices = primitive.indices;
            p->material = primitive.material;
            p->mode = primitive.mode;
            out->primitives.push_back(std::move(p));
        }
        root.meshes.push_back(std::move(out));
    }
    for (const GltfNode& node : document.nodes) {
        auto out = std::make_unique<modelfile::NodeT>();
        out->camera = node.camera;
        out->children = node.children;
        // Leaving the matrix out lets the reader fall back on translation, rotation and scale;
        // restKeyframeOf prefers a matrix that is not the identity over those three.
        if (!modelWriterIsIdentity(node.matrix)) {
            out->matrix.assign(node.matrix.begin(), node.matrix.end());
        }
        out->mesh = node.mesh;
        out->name = node.name;
        // Rotation, scale and translation are written even when a matrix is present, and with the
        // document's values when the source named none.
        out->rotation.assign(node.rotation.begin(), node.rotation.end());
        out->scale.assign(node.scale.begin(), node.scale.end());
        out->skin = node.skin;
        out->translation.assign(node.translation.begin(), node.translation.end());
        out->weights = node.weights;
        root.nodes.push_back(std::move(out));
    }
    for (const GltfScene& scene : document.scenes) {
        auto out = std::make_unique<modelfile::SceneT>();
        out->name = scene.name;
        out->nodes.assign(scene.nodes.begin(), scene.nodes.end());
        root.scenes.push_back(std::move(out));
    }
    root.scene = document.scene;
    for (const GltfSkin& skin : document.skins) {
        auto out = std::make_unique<modelfile::SkinT>();
        out->inverseBindMatrices = skin.inverseBindMatrices;
        out->joints.assign(skin.joints.begin(), skin.joints.end());
        out->name = skin.name;
        out->skeleton = skin.skeleton;
        root.skins.push_back(std::move(out));
    }
    for (const GltfTexture& texture : document.textures) {
        auto out = std::make_unique<modelfile::TextureT>();
        out->name = texture.name;
        out->sampler = texture.sampler;
        out->source = texture.source;
        root.textures.push_back(std::move(out));
    }

    // Must come last: it serialises the finished tree, and the chunk has to be the one that the
    // view offsets were computed against.
    return packModelFile(root, chunk);
}

} // namespace ql
