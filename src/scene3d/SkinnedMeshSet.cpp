/*
 * Reads a run of skinned meshes from a byte stream in which each field follows the last, so the
 * order of the reads is the format. The set checks the mesh count, then fills a fresh record per
 * mesh and stops at the first one refused. Within a mesh, a small helper holds the stream and the
 * error text, checks counts against the remaining bytes before memory is sized by them, and tests
 * for a failed stream between groups of reads. The bone slots of the vertex array are filled in a
 * second pass, after the indices and bones.
 */
#include "scene3d/SkinnedMeshSet.h"

#include "core/ByteStream.h"

namespace ql {

namespace {

// The fewest bytes a mesh takes: its name's length and six ints / floats (vertex count, scale, component
// count, bone count, index count, channel count).
constexpr int64_t kMinMeshBytes = 4 + 6 * 4;
// A bone: its name's length and its bind matrix.
constexpr int64_t kMinBoneBytes = 4 + 16 * 4;
constexpr int64_t kMatrixBytes = 16 * 4;
// A channel: two names' lengths and its key count; a key: four int16 and three floats.
constexpr int64_t kMinChannelBytes = 3 * 4;
constexpr int64_t kKeyBytes = 4 * 2 + 3 * 4;

// Reads one mesh, reporting through `fail` the first thing refused.
class MeshReading {
public:
    MeshReading(ByteStream& reader, std::string& error) : reader_(reader), error_(error) {}

    // Whether `count` records of `bytesEach` bytes, plus `after` more bytes that must follow them, fit in
    // what remains; a refusal names what was being read.
    bool fits(const char* what, int32_t count, int64_t bytesEach, int64_t after = 0) {
        if (count < 0) {
            return fail(std::string("negative ") + what + " " + std::to_string(count));
        }
        // Widened before the multiplication, so that a large int32 count times its record size
        // does not overflow.
        const int64_t needed = static_cast<int64_t>(count) * bytesEach + after;
        const int64_t remaining = reader_.getRemainingBytes();
        if (needed > remaining) {
            return fail(std::string(what) + " " + std::to_string(count) + " needs " + std::to_string(needed) +
                        " bytes, " + std::to_string(remaining) + " remain");
        }
        return true;
    }
    // False (with an error) once the stream has run past its data or met a refused text.
    bool intact(const char* where) {
        if (reader_.hasFailed()) {
            return fail(std::string("the data ends or is malformed in ") + where);
        }
        return true;
    }
    // Keeps the first problem reported and returns false, so that a check can report and refuse in
    // one statement.
    bool fail(const std::string& problem) {
        if (error_.empty()) {
            error_ = problem;
        }
        return false;
    }

private:
    ByteStream& reader_;
    std::string& error_;
};

// A stored 16256 gives 0.5. The int16 range goes a little past the divisor, so 32767 gives about
// 1.008.
float readComponent(ByteStream& reader) { return static_cast<float>(reader.readShort()) / kSkinnedMeshComponentScale; }

} // namespace

// Does not look at the stream's state; the mesh reading tests it after each matrix.
Matrix4 readMatrix4(ByteStream& reader) {
    Matrix4 matrix;
    for (float& value : matrix.m) {
        value = reader.readFloat();
    }
    return matrix;
}

bool SkinnedMesh::read(ByteStream& reader, std::string& error) {
    MeshReading reading(reader, error);
    name = reader.readStringPointer(kSkinnedMeshMaxNameLength);
    nameFlag = name != nullptr && name->contains(kSkinnedMeshNameFragment);
    vertexCount = reader.readInt();
    const float scale = reader.readFloat();
    const int32_t components = reader.readInt();
    stride = components;
    boneCount = reader.readInt();
    if (!reading.intact("the mesh header")) {
        return false;
    }
    // With zero bytes per record these calls test just for a negative count; the bytes are counted
    // further down, with the vertices.
    if (!reading.fits("component count", components, 0) || !reading.fits("bone count", boneCount, 0)) {
        return false;
    }
    // With a vertex count of 0 the byte check passes whatever the component count is, so the
    // stride needs a limit of its own.
    if (components > kSkinnedMeshMaxComponents) {
        return reading.fail("component count " + std::to_string(components) + " above " +
                            std::to_string(kSkinnedMeshMaxComponents));
    }
    const bool hasBones = boneCount >= 1;
    // Two bytes per component and, with bones, one byte for each of the eight slots: 8 components
    // with bones take 24 bytes.
    const int64_t bytesPerVertex = 2 * static_cast<int64_t>(components) + (hasBones ? kSkinnedMeshBoneSlots : 0);
    // Vertices of zero bytes would pass the size check with any count.
    if (vertexCount > 0 && bytesPerVertex == 0) {
        return reading.fail("vertex count " + std::to_string(vertexCount) + " with no components");
    }
    // What must still follow the vertices: the index and channel counts, and the bones when there are any.
    const int64_t afterVertices = 8 + (hasBones ? static_cast<int64_t>(boneCount) * kMinBoneBytes + kMatrixBytes : 0);
    if (!reading.fits("vertex count", vertexCount, bytesPerVertex, afterVertices)) {
        return false;
    }
    if (hasBones) {
        stride += kSkinnedMeshBoneSlots;
    }

    // The zero fill covers the bone slots, which the loop below leaves alone.
    vertices.assign(static_cast<size_t>(vertexCount) * static_cast<size_t>(stride), 0.0f);
    for (int32_t v = 0; v < vertexCount; ++v) {
        float* vertex = vertices.data() + static_cast<size_t>(v) * static_cast<size_t>(stride);
        for (int32_t c = 0; c < components; ++c) {
            const float value = readComponent(reader);
            vertex[c] = c < 3 ? value * scale : value;
        }
    }

    indexCount = reader.readInt();
    // The index count itself is already read, hence the 4 less, while the vertices' bone bytes
    // still follow the indices. With two bones and 100 vertices, 204 + 800 = 1004 bytes must
    // remain after the indices.
    if (!reading.intact("the vertices") ||
        !reading.fits("index count", indexCount, 4, afterVertices - 4 + static_cast<int64_t>(vertexCount) * (hasBones ? 8 : 0))) {
        return false;
    }
    indices.resize(static_cast<size_t>(indexCount));
    for (int16_t& index : indices) {
        // Keeps the low 16 bits: 40000 is stored as -25536, which read as unsigned is 40000 again.
        index = static_cast<int16_t>(reader.readInt());
    }

    if (hasBones) {
        bones.resize(static_cast<size_t>(boneCount)); // fits: checked with the vertices
        for (MeshBone& bone : bones) {
            bone.name = reader.readStringPointer(kSkinnedMeshMaxNameLength);
            bone.bindMatrix = readMatrix4(reader);
            // Names vary in length, so the minimum checked earlier does not promise that each bone
            // is there.
            if (!reading.intact("a bone")) {
                return false;
            }
        }
        rootMatrix = std::make_unique<Matrix4>(readMatrix4(reader));
        // Bone names may have used up bytes that the earlier check counted for the slots, so the
        // vertices are checked again, with 4 bytes for the channel count.
        if (!reading.intact("the root matrix") || !reading.fits("vertex count", vertexCount, 8, 4)) {
            return false;
        }
        for (int32_t v = 0; v < vertexCount; ++v) {
            // With 8 components the stride is 16, and vertex 2 has its slots at floats 40 to 47.
            float* slots = vertices.data() + static_cast<size_t>(v) * static_cast<size_t>(stride) + components;
            for (int i = 0; i < 4; ++i) {
                slots[i] = static_cast<float>(reader.readUnsignedByte());
            }
            for (int i = 0; i < 4; ++i) {
                // The weights are not normalised here: they sum to 1 when the four bytes sum to
                // 255.
                slots[4 + i] = static_cast<float>(reader.readUnsignedByte()) / kSkinnedMeshWeightScale;
            }
        }
    }

    channelCount = reader.readInt();
    if (!reading.intact("the bones") || !reading.fits("channel count", channelCount, kMinChannelBytes)) {
        return false;
    }
    channels.resize(static_cast<size_t>(channelCount));
    for (size_t i = 0; i < channels.size(); ++i) {
        MeshChannel& channel = channels[i];
        channel.name = reader.readStringPointer(kSkinnedMeshMaxNameLength);
        channel.target = reader.readStringPointer(kSkinnedMeshMaxNameLength);
        channel.keyCount = reader.readInt();
        // The channels after this one take at least their own fixed bytes.
        const int64_t later = static_cast<int64_t>(channels.size() - i - 1) * kMinChannelBytes;
        if (!reading.intact("a channel") || !reading.fits("key count", channel.keyCount, kKeyBytes, later)) {
            return false;
        }
        // Key k has its rotation from float 4k and its translation from 3k. Translations are taken
        // as stored, without the position scale.
        channel.rotations.resize(static_cast<size_t>(channel.keyCount) * 4);
        channel.translations.resize(static_cast<size_t>(channel.keyCount) * 3);
        for (int32_t k = 0; k < channel.keyCount; ++k) {
            for (int j = 0; j < 4; ++j) {
                channel.rotations[static_cast<size_t>(k) * 4 + j] = readComponent(reader);
            }
            for (int j = 0; j < 3; ++j) {
                channel.translations[static_cast<size_t>(k) * 3 + j] = reader.readFloat();
            }
        }
    }
    return reading.intact("the channels");
}

// The count keeps the requested number even when the reading stops early, so it matches the number
// of meshes only when ok().
SkinnedMeshSet::SkinnedMeshSet(ByteStream& reader, int32_t count) : count_(count) {
    const int64_t remaining = reader.getRemainingBytes();
    // Ten meshes need at least 280 bytes. The test also bounds the reserve below by the data at
    // hand.
    if (count < 0 || static_cast<int64_t>(count) * kMinMeshBytes > remaining) {
        error_ = "mesh count " + std::to_string(count) + " does not fit the " + std::to_string(remaining) +
                 " bytes that remain";
        return;
    }
    meshes_.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        // A new record each time, because read sets some fields, such as the root matrix, only
        // under a condition.
        SkinnedMesh mesh;
        std::string problem;
        if (!mesh.read(reader, problem)) {
            const String* name = mesh.name.get();
            error_ = "skinned mesh " + std::to_string(i) + (name != nullptr ? " \"" + std::string(name->c_str()) + "\"" : "") +
                     ": " + problem;
            return;
        }
        // Moved, since the record owns its names and root matrix through unique pointers and
        // cannot be copied.
        meshes_.push_back(std::move(mesh));
    }
}

} // namespace ql
