/*
 * Reads a big-endian, chunked scene file into a ModelResource. readSceneFile checks the signature,
 * then takes each chunk's length and tag, hands the payload to the reading function for that tag,
 * and passes over whatever is left unread. SceneFileReader holds the shared state: the position in
 * the file, the bytes left in the chunk, the version and the first problem. After a failure the
 * read calls return zeros or empty values, so callers test failed() before they keep a result.
 * Chunk order matters: the version must be known before materials and meshes, and meshes, cameras
 * and parent parts must precede the parts that name them.
 */
#include "models/SceneFileReader.h"

#include <cstring>
#include <initializer_list>
#include <string_view>
#include <memory>
#include <string>

#include "core/Log.h"
#include "models/ModelImporter.h"
#include "models/ModelMaterial.h"
#include "models/ModelObjectFactory.h"
#include "models/ModelResource.h"

namespace ql {

namespace {

// Packs four characters with the first in the highest byte, the same order in which readHeaderWord
// builds a word, so tags compare as plain integers: "HEAD" becomes 0x48454144. The array length of
// 5 is the four characters plus the terminator. The cast to uint8_t keeps a negative char from
// spreading its sign into the upper bytes.
constexpr uint32_t sceneFileTag(const char (&text)[5]) {
    return (static_cast<uint32_t>(static_cast<uint8_t>(text[0])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 8) | static_cast<uint32_t>(static_cast<uint8_t>(text[3]));
}

// GEOM, CAME and NODE serve twice, as chunk tags and as component tags inside a part. CONT and
// LIGH are recognised only as component tags; as a chunk tag they are passed over like an unknown
// one.
constexpr uint32_t kSceneTagHead = sceneFileTag("HEAD");
constexpr uint32_t kSceneTagMaterial = sceneFileTag("MATE");
constexpr uint32_t kSceneTagGeometry = sceneFileTag("GEOM");
constexpr uint32_t kSceneTagCamera = sceneFileTag("CAME");
constexpr uint32_t kSceneTagNode = sceneFileTag("NODE");
constexpr uint32_t kSceneTagEnd = sceneFileTag("WEND");
constexpr uint32_t kSceneTagSkinned = sceneFileTag("CONT");
constexpr uint32_t kSceneTagLight = sceneFileTag("LIGH");

// Rotation components of keyframes are stored as signed shorts over 32512.
constexpr float kSceneRotationScale = 1.0f / 32512.0f;

// The pieces joined into one message text.
std::string sceneFileText(std::initializer_list<std::string_view> pieces) {
    std::string text;
    for (const std::string_view piece : pieces) {
        text.append(piece.data(), piece.size());
    }
    return text;
}

} // namespace

// Null data is given size 0, so the first header read fails on the length test before the pointer
// is used.
SceneFileReader::SceneFileReader(const String& fileName, const uint8_t* data, size_t size)
    : fileName_(fileName), data_(data), size_(data != nullptr ? size : 0) {}

void SceneFileReader::fail(const std::string& problem) {
    // The first problem is kept, because later ones are often just its consequences. A caller can
    // therefore add a more general message after a failed check without hiding the precise one.
    if (problem_.empty()) {
        problem_ = problem;
    }
}

// The fixed-size reads, strings and skip all consume bytes through here. The position and the
// chunk's remainder move together, and only when both limits allow the whole record, so a refused
// read consumes nothing. The result points into the caller's buffer and is not a copy.
const uint8_t* SceneFileReader::take(size_t n) {
    if (failed()) {
        return nullptr;
    }
    if (static_cast<int64_t>(n) > chunkLeft_) {
        fail("a record runs past the end of its chunk");
        return nullptr;
    }
    // Compares with the remainder instead of adding n to the position, so a large n cannot wrap
    // around.
    if (n > size_ - position_) {
        fail("the file ends inside a chunk");
        return nullptr;
    }
    const uint8_t* at = data_ + position_;
    position_ += n;
    chunkLeft_ -= static_cast<int64_t>(n);
    return at;
}

// Zero is both a legal value and the result of a failed read; only failed() tells them apart. The
// same holds for the wider reads below.
uint8_t SceneFileReader::readU8() {
    const uint8_t* p = take(1);
    return p != nullptr ? p[0] : 0;
}

uint16_t SceneFileReader::readU16() {
    const uint8_t* p = take(2);
    // High byte first: the bytes 0x01 0x2C give 300.
    return p != nullptr ? static_cast<uint16_t>((p[0] << 8) | p[1]) : 0;
}

// The same 16 bits taken as two's complement: 0xFFFF gives -1.
int16_t SceneFileReader::readS16() { return static_cast<int16_t>(readU16()); }

uint32_t SceneFileReader::readU32() {
    const uint8_t* p = take(4);
    if (p == nullptr) {
        return 0;
    }
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) | (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

float SceneFileReader::readF32() {
    const uint32_t bits = readU32();
    float value = 0.0f;
    // Copies the bit pattern instead of converting the number: 0x3F800000 becomes 1.0, not
    // 1065353216.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

String SceneFileReader::readString() {
    // A 16-bit byte count comes before the characters, and no terminator is read. An empty string
    // therefore takes exactly two bytes, which the minimum-size checks elsewhere count on.
    const uint16_t length = readU16();
    if (length == 0) {
        return String();
    }
    const uint8_t* p = take(length);
    if (p == nullptr) {
        return String();
    }
    return String(reinterpret_cast<const char*>(p), static_cast<int>(length));
}

Matrix4 SceneFileReader::readMatrix() {
    Matrix4 matrix;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            // The file stores the matrix row by row and m holds it column by column, so the fourth
            // value read (row 0, column 3) lands in m[12].
            matrix.m[column * 4 + row] = readF32();
        }
    }
    return matrix;
}

// Tests a count from the file before memory is allocated for it, and consumes nothing. With 100
// bytes left and 12 bytes each, 8 records pass and 9 fail.
bool SceneFileReader::fits(uint64_t count, uint64_t bytesEach) {
    if (failed()) {
        return false;
    }
    const uint64_t left = chunkLeft_ > 0 ? static_cast<uint64_t>(chunkLeft_) : 0;
    // Dividing the remainder avoids the overflow that count * bytesEach could have. Records of
    // zero bytes fit in any number.
    if (bytesEach != 0 && count > left / bytesEach) {
        fail(sceneFileText({"a count of ", std::to_string(count), " does not fit in its chunk"}));
        return false;
    }
    return true;
}

bool SceneFileReader::skip(uint64_t count, uint64_t bytesEach) {
    if (!fits(count, bytesEach)) {
        return false;
    }
    // The product cannot overflow here, since fits has bounded it by the chunk's remainder.
    // Passing over nothing counts as success.
    return take(static_cast<size_t>(count * bytesEach)) != nullptr || count * bytesEach == 0;
}

// Reads words that lie between chunks, so it leaves the chunk's remainder alone. Too few bytes
// give false without recording a problem, because the caller decides whether the end of the file
// is acceptable at that point.
bool SceneFileReader::readHeaderWord(uint32_t& out) {
    if (failed() || size_ - position_ < 4) {
        return false;
    }
    const uint8_t* p = data_ + position_;
    position_ += 4;
    out = (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) | (static_cast<uint32_t>(p[2]) << 8) | p[3];
    return true;
}

// The length covers the payload alone, as both header words have been consumed by now. Once it is
// accepted, reads are held to this chunk.
bool SceneFileReader::beginChunk(uint32_t length) {
    if (length > size_ - position_) {
        fail(sceneFileText({"a chunk of ", std::to_string(length), " bytes is longer than the rest of the file"}));
        return false;
    }
    chunkLeft_ = length;
    return true;
}

// Jumps over payload that nobody read: after 60 bytes of a 100-byte chunk, it moves 40 further.
// This lets unknown chunks and extra trailing fields pass without losing the start of the next
// chunk.
void SceneFileReader::endChunk() {
    if (chunkLeft_ > 0) {
        const size_t skip = static_cast<size_t>(chunkLeft_) < size_ - position_ ? static_cast<size_t>(chunkLeft_) : size_ - position_;
        position_ += skip;
    }
    chunkLeft_ = 0;
}

namespace {

// A texture path that is also a file the model needs.
void sceneFileTexture(SceneFileReader& reader, ModelResource& resource, String& slot) {
    slot = reader.readString();
    resource.addDependency(slot);
}

// Either a texture path (choice 1) or a packed colour.
void sceneFileTextureOrColour(SceneFileReader& reader, ModelResource& resource, String& slot, uint32_t& colour) {
    // Any choice byte other than 1 means a colour. Only one of the two is stored in the file, and
    // the other keeps the value the material already had.
    if (reader.readU8() == 1) {
        sceneFileTexture(reader, resource, slot);
    } else {
        colour = reader.readU32();
    }
}

// The fields have no tags, so the order of these reads is the file format itself. Adding, dropping
// or swapping one shifts everything after it.
void readSceneMaterial(SceneFileReader& reader, ModelResource& resource, ModelMaterial& material) {
    material.owner = &resource;
    material.name = reader.readString();
    material.shaderName = reader.readString();
    material.setRenderMode(reader.readU8());
    material.sortOverride = reader.readU8();
    material.tintColor = reader.readU32();
    sceneFileTextureOrColour(reader, resource, material.texture(0), material.color0);
    sceneFileTextureOrColour(reader, resource, material.texture(1), material.color1);
    // These two paths are stored without being added to the resource's dependencies, unlike the
    // other texture slots.
    material.texture(2) = reader.readString();
    material.texture(3) = reader.readString();
    sceneFileTextureOrColour(reader, resource, material.texture(4), material.colour4);
    sceneFileTextureOrColour(reader, resource, material.texture(5), material.colour5);
    sceneFileTexture(reader, resource, material.texture(6));
    material.scalar1 = reader.readF32();
    material.scalar2 = reader.readF32();
    sceneFileTexture(reader, resource, material.texture(7));
    sceneFileTexture(reader, resource, material.texture(9));
    // Slot 10 is present from version 2 on, so the HEAD chunk must have set the version before a
    // material is read.
    if (reader.version() > 1) {
        sceneFileTexture(reader, resource, material.texture(10));
    }
    material.setFlags(reader.readU32());
    // The parameters are in the file only when bit 15 is set, so the flags have to be stored
    // before this test.
    if ((material.featureFlags() & (1u << 15)) != 0) {
        for (float& value : material.params) {
            value = reader.readF32();
        }
    }
    if (!material.shaderName.isEmpty()) {
        // The key must be brought up to date first, because the dependency is the key and not the
        // shader name.
        material.updateShaderKey();
        resource.addDependency(material.shaderKey);
    }
}

// Reads vertex streams, an optional transform, bones, skin weights and index groups, in that
// order. It may return early with a half-filled mesh; the caller discards the mesh whenever the
// reader has failed.
void readSceneMesh(SceneFileReader& reader, ModelMesh& mesh) {
    mesh.name = reader.readString();
    mesh.secondaryName = reader.readString();
    // Version 1 stores a matrix here that is not used. It still has to be read, or the next byte
    // would be taken for the stream count.
    if (reader.version() <= 1) {
        (void)reader.readMatrix();
    }
    const uint8_t streamCount = reader.readU8();
    // Testing failed() stops the loop at once; otherwise up to 255 empty streams would be made
    // from zero reads.
    for (uint8_t s = 0; s < streamCount && !reader.failed(); ++s) {
        auto stream = std::make_unique<VertexStream>();
        stream->dataKind = VertexStream::kQuantized16;
        stream->name = reader.readString();
        stream->streamFlags = reader.readU8();
        stream->setIndex = reader.readU8();
        stream->componentCount = reader.readU8();
        stream->scale = reader.readF32();
        // The factor that turns a stored short into its value: with a scale of 2, the short 16256
        // stands for 1.0.
        stream->dequantizeFactor = stream->scale / 32512.0f;
        const uint32_t vertexCount = reader.readU32();
        // Multiplied in 64 bits, since a 32-bit vertex count times the component count can exceed
        // 32 bits.
        const uint64_t values = static_cast<uint64_t>(vertexCount) * static_cast<uint64_t>(stream->componentCount);
        // When fits refuses the count, its own message stays, as the first problem wins. The text
        // below is thus reported only for a count above the import limit.
        if (vertexCount > ModelImportLimits::kMaxVerticesPerStream || !reader.fits(values, 2)) {
            reader.fail(sceneFileText({"a vertex stream of ", std::to_string(vertexCount), " vertices does not fit in its chunk"}));
            return;
        }
        stream->vertexCount = static_cast<int32_t>(vertexCount);
        stream->shorts.resize(static_cast<size_t>(values));
        for (int16_t& value : stream->shorts) {
            value = reader.readS16();
        }
        mesh.streams.push_back(std::move(stream));
    }
    // The matrix is optional; without it the mesh keeps the transform it was created with.
    if (reader.readU8() != 0) {
        mesh.transform = reader.readMatrix();
    }
    const uint8_t boneCount = reader.readU8();
    for (uint8_t b = 0; b < boneCount && !reader.failed(); ++b) {
        auto bone = std::make_unique<Bone>();
        bone->name = reader.readString();
        bone->inverseBindMatrix = reader.readMatrix();
        mesh.bones.push_back(std::move(bone));
    }
    const uint32_t skinned = reader.readU32();
    // Each skinned vertex takes 12 bytes: one 4-byte word of joints and four 2-byte weights.
    // Checking first keeps the two resizes within what the chunk can hold.
    if (!reader.fits(skinned, 12)) {
        return;
    }
    mesh.skinVertexCount = static_cast<int32_t>(skinned);
    mesh.jointWords.resize(skinned);
    mesh.weights.resize(static_cast<size_t>(skinned) * 4);
    for (uint32_t v = 0; v < skinned; ++v) {
        mesh.jointWords[v] = reader.readU32();
        for (int w = 0; w < 4; ++w) {
            mesh.weights[static_cast<size_t>(v) * 4 + static_cast<size_t>(w)] = reader.readU16();
        }
    }
    const uint8_t groupCount = reader.readU8();
    for (uint8_t g = 0; g < groupCount && !reader.failed(); ++g) {
        auto group = std::make_unique<IndexGroup>();
        group->materialName = reader.readString();
        const uint32_t triangles = reader.readU32();
        group->indicesPerCorner = reader.readU8();
        group->bytesPerIndex = reader.readU8();
        // Three corners per triangle, each with indicesPerCorner indices: 10 triangles with 2 per
        // corner give 60. The product is formed in 64 bits, where even the largest field values
        // fit.
        const uint64_t indices = static_cast<uint64_t>(triangles) * static_cast<uint64_t>(group->indicesPerCorner) * 3u;
        if (group->bytesPerIndex > 4) {
            // The group keeps no index data; its bytes are passed over and the next group is read.
            const std::string text = sceneFileText({"model file '", reader.fileName().view(), "': index width ",
                                                    std::to_string(group->bytesPerIndex), " is not supported"});
            reportError(text.c_str(), false);
            if (!reader.skip(indices, static_cast<uint64_t>(group->bytesPerIndex))) {
                return;
            }
            group->triangleCount = static_cast<int32_t>(triangles);
            mesh.indexGroups.push_back(std::move(group));
            continue;
        }
        // Must come before the resize below: 60 indices of 2 bytes need 120 bytes left in the
        // chunk.
        if (!reader.fits(indices, static_cast<uint64_t>(group->bytesPerIndex))) {
            return;
        }
        group->triangleCount = static_cast<int32_t>(triangles);
        // A width of zero means no index bytes follow. Without this branch the switch below would
        // take its default case and consume four bytes per index that belong to the next fields.
        if (group->bytesPerIndex == 0) {
            mesh.indexGroups.push_back(std::move(group));
            continue;
        }
        // Stored little-endian in the group, as the importers keep index data.
        const size_t width = static_cast<size_t>(group->bytesPerIndex);
        group->data.resize(static_cast<size_t>(indices) * width);
        for (size_t i = 0; i < static_cast<size_t>(indices); ++i) {
            uint32_t value = 0;
            switch (width) {
            case 1: value = reader.readU8(); break;
            case 2: value = reader.readU16(); break;
            case 3: value = (static_cast<uint32_t>(reader.readU8()) << 16) | (static_cast<uint32_t>(reader.readU8()) << 8) | reader.readU8(); break;
            default: value = reader.readU32(); break;
            }
            // Writes the lowest byte first: the value 0x0102 at width 2 is stored as 02 01.
            for (size_t b = 0; b < width; ++b) {
                group->data[i * width + b] = static_cast<uint8_t>(value >> (8 * b));
            }
        }
        mesh.indexGroups.push_back(std::move(group));
    }
}

// A mesh whose indices name vertices it lacks, or whose joints name bones it lacks, cannot be drawn.
void checkSceneMesh(SceneFileReader& reader, const ModelMesh& mesh) {
    // The POSITION stream sets the limit for every index in a group, also when a corner has
    // several indices. A mesh without that stream counts as having no vertices.
    const VertexStream* positions = mesh.findStream("POSITION");
    const uint32_t vertices = positions != nullptr ? static_cast<uint32_t>(positions->vertexCount) : 0;
    for (const auto& group : mesh.indexGroups) {
        const size_t width = static_cast<size_t>(group->bytesPerIndex);
        // Groups that carry no index data, with a width of 0 or above 4, get a count of 0 and skip
        // the index loop. The triangle test below still applies to them.
        const size_t count = width > 0 && width <= 4 ? group->data.size() / width : 0;
        if (group->triangleCount > 0 && vertices == 0) {
            reader.fail(sceneFileText({"mesh '", mesh.name.view(), "' has triangles but no vertices"}));
            return;
        }
        for (size_t i = 0; i < count; ++i) {
            if (group->indexAt(i) >= vertices) {
                reader.fail(sceneFileText({"mesh '", mesh.name.view(), "' has an index past its vertices"}));
                return;
            }
        }
    }
    for (const uint32_t word : mesh.jointWords) {
        for (int k = 0; k < 4; ++k) {
            // A word holds four 8-bit bone indices, highest byte first: 0x00010203 names bones 0,
            // 1, 2 and 3 and so needs at least four bones. Weights are not looked at, so a joint
            // with zero weight must also name an existing bone.
            if (((word >> (24 - 8 * k)) & 0xFFu) >= mesh.bones.size()) {
                reader.fail(sceneFileText({"mesh '", mesh.name.view(), "' has a joint past its bones"}));
                return;
            }
        }
    }
}

void readSceneCamera(SceneFileReader& reader, ModelCamera& camera) {
    camera.name = reader.readString();
    camera.reserved = reader.readF32();
    camera.fovDegrees = reader.readF32();
    camera.aspectRatio = reader.readF32();
    camera.nearPlane = reader.readF32();
    camera.farPlane = reader.readF32();
}

// Sees just the meshes added so far, so a GEOM chunk has to precede the parts that use it. The
// first match wins when names repeat, and the pointer is borrowed from the resource.
ModelMesh* sceneFileFindMesh(const ModelResource& resource, const String& meshName) {
    for (const auto& mesh : resource.meshes()) {
        if (mesh->name == meshName) {
            return mesh.get();
        }
    }
    return nullptr;
}

// Works like the mesh lookup: the first camera of that name, or null when none has been added yet.
ModelCamera* sceneFileFindCamera(const ModelResource& resource, const String& cameraName) {
    for (const auto& camera : resource.cameras()) {
        if (camera->name == cameraName) {
            return camera.get();
        }
    }
    return nullptr;
}

// One part of a NODE chunk; null when the chunk ran out inside it.
std::unique_ptr<ModelPart> readScenePart(SceneFileReader& reader, ModelResource& resource) {
    auto part = std::make_unique<ModelPart>();
    part->name = reader.readString();
    const String parentName = reader.readString();
    // Resolved at once against what the resource holds now, so a parent part has to come before
    // its children in the file.
    part->parent = parentName.isEmpty() ? nullptr : resource.findByName(parentName);
    const uint16_t componentCount = reader.readU16();
    for (uint16_t c = 0; c < componentCount && !reader.failed(); ++c) {
        const uint32_t tag = reader.readU32();
        if (tag == kSceneTagCamera) {
            auto component = std::make_unique<CameraComponent>();
            component->camera = sceneFileFindCamera(resource, reader.readString());
            // Read even when the camera was not found, to keep the position right; the component
            // is attached either way.
            const String cameraTag = reader.readString();
            if (component->camera != nullptr) {
                component->cameraTag = cameraTag;
            }
            part->addComponent(std::move(component));
        } else if (tag == kSceneTagSkinned || tag == kSceneTagGeometry) {
            // Both tags share one layout and differ only in the kind given to the component.
            auto component = std::make_unique<MeshComponent>(tag == kSceneTagSkinned ? PartComponent::kSkinnedMesh : PartComponent::kMesh);
            component->mesh = sceneFileFindMesh(resource, reader.readString());
            const uint16_t pairs = reader.readU16();
            // A pair is two strings, each at least a 2-byte length, so 50 pairs need 200 bytes or
            // more. This is a lower bound; the string reads still check their own lengths.
            if (!reader.fits(pairs, 4)) {
                return nullptr;
            }
            for (uint16_t p = 0; p < pairs; ++p) {
                String first = reader.readString();
                String second = reader.readString();
                component->namePairs.emplace_back(std::move(first), std::move(second));
            }
            part->addComponent(std::move(component));
        } else if (tag == kSceneTagLight) {
            auto component = std::make_unique<LightComponent>();
            component->lightName = reader.readString();
            part->addComponent(std::move(component));
        } else if (tag == kSceneTagNode) {
            auto component = std::make_unique<GroupComponent>();
            component->label = reader.readString();
            part->addComponent(std::move(component));
        }
        // A tag of another kind carries no fields: nothing is attached and the next tag follows at once.
    }
    const uint16_t keyCount = reader.readU16();
    // The mask byte exists only when there are keys, so it must not be read for a count of zero.
    if (keyCount != 0) {
        const uint8_t mask = reader.readU8();
        // A keyframe holds at least its frame number.
        if (!reader.fits(keyCount, 2)) {
            return nullptr;
        }
        part->resetKeyframes(keyCount);
        Keyframe first;
        for (uint16_t k = 0; k < keyCount && !reader.failed(); ++k) {
            // A value that is not stored per key comes from key 0, not from the key before. With
            // mask 2, key 5 reads its own translation x and takes everything else from key 0.
            Keyframe key = first;
            key.time = static_cast<float>(reader.readU16());
            // Key 0 is always complete, whatever the mask says. Bit 0 covers the whole rotation,
            // while translation and scale have one bit per axis.
            if (k == 0 || (mask & 1) != 0) {
                for (float& r : key.rotation) {
                    // A stored 32512 gives 1.0 and -16256 gives -0.5.
                    r = static_cast<float>(reader.readS16()) * kSceneRotationScale;
                }
            }
            for (int axis = 0; axis < 3; ++axis) {
                // Mask bits 2, 4 and 8 stand for translation x, y and z.
                if (k == 0 || (mask & (2 << axis)) != 0) {
                    key.translation[axis] = reader.readF32();
                }
            }
            for (int axis = 0; axis < 3; ++axis) {
                // Mask bits 16, 32 and 64 stand for scale x, y and z.
                if (k == 0 || (mask & (16 << axis)) != 0) {
                    key.scale[axis] = reader.readF32();
                }
            }
            if (k == 0) {
                first = key;
            }
            part->setKeyframe(k, key);
        }
    }
    // A part cut short is dropped whole. The explicit move is needed because a conditional
    // expression does not move a local by itself.
    return reader.failed() ? nullptr : std::move(part);
}

void sceneFileReportStop(const SceneFileReader& reader) {
    const std::string text = sceneFileText({"model file '", reader.fileName().view(), "': ", reader.problem()});
    reportError(text.c_str(), false);
}

} // namespace

bool isSceneFile(const uint8_t* bytes, uint64_t size) {
    // The size test comes first so that memcmp does not read past a shorter buffer. Nothing beyond
    // the first four bytes is examined.
    return bytes != nullptr && size >= 4 && std::memcmp(bytes, "QL3D", 4) == 0;
}

// False means just that the signature did not match. A file that breaks off later still gives
// true: the problem is reported, and the objects finished before it stay in the resource, so
// callers who need a complete model must ask the reader whether it failed.
bool readSceneFile(ModelResource& resource, SceneFileReader& reader) {
    uint32_t signature = 0;
    if (!reader.readHeaderWord(signature) || signature != SceneFileReader::kSignature) {
        return false;
    }
    resource.setName(reader.fileName());
    bool finished = false;
    while (!finished && !reader.failed()) {
        uint32_t length = 0;
        uint32_t tag = 0;
        // Each chunk starts with its payload length and then its tag.
        if (!reader.readHeaderWord(length) || !reader.readHeaderWord(tag)) {
            reader.fail("the file ends before its end chunk");
            break;
        }
        if (!reader.beginChunk(length)) {
            break;
        }
        if (tag == kSceneTagHead) {
            const int32_t version = reader.readU16();
            AnimationRange range;
            range.firstFrame = version;
            range.framesPerSecond = reader.readU16();
            range.startFrame = static_cast<float>(reader.readU16());
            range.endFrame = static_cast<float>(reader.readU16());
            range.linkedResourceNames = reader.readString();
            // The flag is read only if bytes remain, because reading past the chunk would fail the
            // whole file.
            if (reader.chunkLeft() > 0) {
                range.rangeTag = reader.readU8() != 0 ? 1 : 0; // the optional flag
            }
            // From here on the version decides which fields readSceneMaterial and readSceneMesh
            // expect.
            reader.setVersion(version);
            if (reader.failed()) {
                break;
            }
            resource.setAnimationRange(range);
            resource.addDependency(range.linkedResourceNames);
            if (version != 1 && version != 2) {
                reader.fail(sceneFileText({"version ", std::to_string(version), " is not supported"}));
                break;
            }
        } else if (tag == kSceneTagMaterial) {
            std::unique_ptr<ModelMaterial> material = makeModelMaterial(&resource);
            readSceneMaterial(reader, resource, *material);
            if (!reader.failed()) {
                resource.addMaterial(std::move(material));
            }
        } else if (tag == kSceneTagGeometry) {
            std::unique_ptr<ModelMesh> mesh = makeModelMesh(&resource);
            readSceneMesh(reader, *mesh);
            // The index and joint checks need the complete mesh, and they run before addMesh so
            // that a rejected mesh does not reach the resource.
            if (!reader.failed()) {
                checkSceneMesh(reader, *mesh);
            }
            if (!reader.failed()) {
                resource.addMesh(std::move(mesh));
            }
        } else if (tag == kSceneTagCamera) {
            std::unique_ptr<ModelCamera> camera = makeModelCamera(&resource);
            readSceneCamera(reader, *camera);
            if (!reader.failed()) {
                resource.addCamera(std::move(camera));
            }
        } else if (tag == kSceneTagNode) {
            const uint16_t count = reader.readU16();
            for (uint16_t i = 0; i < count && !reader.failed(); ++i) {
                if (std::unique_ptr<ModelPart> part = readScenePart(reader, resource)) {
                    // Added before the next part is read, so that a later part of the same chunk
                    // can find this one as its parent.
                    resource.addNode(std::move(part));
                }
            }
        } else if (tag == kSceneTagEnd) {
            finished = true;
        }
        // Runs for unknown tags too, which is how their whole payload is passed over.
        reader.endChunk();
        uint32_t trailer = 0;
        // One more word follows each chunk; it is consumed and its value is not checked. It may be
        // missing after the end chunk, but elsewhere its absence means the file was cut off.
        if (!reader.failed() && !reader.readHeaderWord(trailer) && !finished) {
            reader.fail("the file ends before its end chunk");
        }
    }
    // The single place where a failure is reported, so each read gives at most one such message,
    // however many checks failed.
    if (reader.failed()) {
        sceneFileReportStop(reader);
    }
    return true;
}

} // namespace ql
