/*
 * Turns StoredMesh values into bytes field by field and supplies two sample meshes.
 * skinnedMeshBytes owns the stream and has writeSkinnedMesh append one mesh after another, with no
 * count or separator, so the reader must be told how many there are. While writing, the positions
 * of the first mesh's counts are noted so that tests can overwrite them in the finished bytes. The
 * caller keeps the lengths of the lists in step with each other.
 */
#pragma once

// Writes skinned mesh data in the form SkinnedMeshSet reads (tests and the fuzz seeds).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/ByteStream.h"
#include "core/String.h"

namespace ql::test {

struct StoredBone {
    std::string name;
    std::array<float, 16> bind{};
};

// The number of rotations is written as the key count, and translations must have an entry for
// each of those keys. Rotation parts are raw 16-bit values, with 32512 read back as 1.
struct StoredChannel {
    std::string name;
    std::string target;
    std::vector<std::array<int16_t, 4>> rotations;     // one per key
    std::vector<std::array<float, 3>> translations;    // one per key
};

struct StoredMesh {
    std::optional<std::string> name; // none: written as length -1
    float scale = 1.0f;
    int32_t components = 3;
    std::vector<int16_t> values;       // components per vertex
    std::vector<int32_t> indices;
    std::vector<StoredBone> bones;
    std::array<float, 16> root{};
    std::vector<std::array<uint8_t, 8>> boneSlots; // per vertex when there are bones: 4 indices, 4 weights
    std::vector<StoredChannel> channels;

    // The values must fill whole vertices: seven values at 3 components count as 2 vertices, yet
    // all seven are written and the extra one shifts what follows. The test for zero avoids a
    // division by zero.
    int32_t vertexCount() const { return components > 0 ? static_cast<int32_t>(values.size()) / components : 0; }
};

// Byte offsets of the counts of the first mesh written, for tests that damage them.
struct StoredMeshOffsets {
    // Fields stay -1 when there is nothing to point at: firstBoneName without bones,
    // firstChannelName and firstKeyCount without channels.
    int32_t vertexCount = -1;
    int32_t components = -1;
    int32_t boneCount = -1;
    int32_t indexCount = -1;
    int32_t firstBoneName = -1;
    int32_t channelCount = -1;
    int32_t firstChannelName = -1;
    int32_t firstKeyCount = -1;
};

inline void writeText(ByteStream& out, const std::string& text) {
    out.writeString(String::fromBytes(text.data(), static_cast<int>(text.size()), -1));
}

inline void writeMatrix(ByteStream& out, const std::array<float, 16>& values) {
    for (float value : values) out.writeFloat(value);
}

inline void writeSkinnedMesh(ByteStream& out, const StoredMesh& mesh, StoredMeshOffsets* offsets = nullptr) {
    StoredMeshOffsets at;
    if (mesh.name) writeText(out, *mesh.name);
    else out.writeStringReference(nullptr);
    at.vertexCount = out.getPosition();
    out.writeInt(mesh.vertexCount());
    out.writeFloat(mesh.scale);
    at.components = out.getPosition();
    out.writeInt(mesh.components);
    // The bone count stands before the vertex values, though the bones come after the indices, so
    // the stride is known before the first vertex is read.
    at.boneCount = out.getPosition();
    out.writeInt(static_cast<int32_t>(mesh.bones.size()));
    for (int16_t value : mesh.values) out.writeShort(value);
    at.indexCount = out.getPosition();
    out.writeInt(static_cast<int32_t>(mesh.indices.size()));
    for (int32_t index : mesh.indices) out.writeInt(index);
    // Without bones the root matrix and the slots are left out altogether, even if the mesh has
    // them set.
    if (!mesh.bones.empty()) {
        at.firstBoneName = out.getPosition();
        for (const StoredBone& bone : mesh.bones) {
            writeText(out, bone.name);
            writeMatrix(out, bone.bind);
        }
        writeMatrix(out, mesh.root);
        // There must be one entry for each vertex, as no count of its own is written; three
        // vertices take 24 bytes.
        for (const auto& slots : mesh.boneSlots)
            for (uint8_t value : slots) out.writeByte(value);
    }
    at.channelCount = out.getPosition();
    out.writeInt(static_cast<int32_t>(mesh.channels.size()));
    for (const StoredChannel& channel : mesh.channels) {
        // A negative offset means not yet noted, so later channels leave the first one's position
        // alone.
        if (at.firstChannelName < 0) at.firstChannelName = out.getPosition();
        writeText(out, channel.name);
        writeText(out, channel.target);
        if (at.firstKeyCount < 0) at.firstKeyCount = out.getPosition();
        out.writeInt(static_cast<int32_t>(channel.rotations.size()));
        for (size_t k = 0; k < channel.rotations.size(); ++k) {
            for (int16_t value : channel.rotations[k]) out.writeShort(value);
            for (float value : channel.translations[k]) out.writeFloat(value);
        }
    }
    if (offsets != nullptr) *offsets = at;
}

// The meshes one after another; offsets are those of the first mesh.
inline std::string skinnedMeshBytes(const std::vector<StoredMesh>& meshes, StoredMeshOffsets* offsets = nullptr) {
    ByteStream out;
    // Positions count from the start of the stream, so those of the first mesh are also indexes
    // into the returned string. With no meshes the caller's offsets stay untouched.
    for (size_t i = 0; i < meshes.size(); ++i) writeSkinnedMesh(out, meshes[i], i == 0 ? offsets : nullptr);
    return std::string(out.getData(), static_cast<size_t>(out.getLength()));
}

// Sixteen rising values, 0.5 to 15.5 for a base of 0.5. With the bases used here floats hold them
// exactly, so tests can compare with ==.
inline std::array<float, 16> storedMatrix(float base) {
    std::array<float, 16> values{};
    for (int i = 0; i < 16; ++i) values[static_cast<size_t>(i)] = base + static_cast<float>(i);
    return values;
}

// A skinned mesh with two bones, two channels (one with no keys), and a plain mesh without bones.
inline std::vector<StoredMesh> sampleSkinnedMeshes() {
    StoredMesh skinned;
    skinned.name = "body_shadow";
    skinned.scale = 2.0f;
    skinned.components = 5; // position and texture coordinates
    skinned.values = {32512, -32512, 16256, 100, 200, //
                      0, 32512, -16256, 300, 400,     //
                      -32512, 0, 32512, -500, 32767};
    skinned.indices = {0, 1, 2, 2, 1, 0};
    skinned.bones = {{"hip", storedMatrix(1.0f)}, {"knee", storedMatrix(-8.0f)}};
    skinned.root = storedMatrix(0.5f);
    // Each vertex's four weights add up to 255, as in 128 + 127 and 51 + 51 + 51 + 102, so they
    // sum to 1 once divided by 255.
    skinned.boneSlots = {{0, 1, 0, 0, 255, 0, 0, 0}, {1, 0, 0, 0, 128, 127, 0, 0}, {1, 1, 1, 1, 51, 51, 51, 102}};
    skinned.channels = {{"walk", "hip", {{32512, 0, 0, 0}, {0, -16256, 0, 32512}}, {{1.0f, 2.0f, 3.0f}, {-1.5f, 0.0f, 4.25f}}},
                        {"idle", "knee", {}, {}}};
    StoredMesh plain;
    plain.name = "prop";
    plain.components = 3;
    plain.values = {1, 2, 3, 4, 5, 6};
    plain.indices = {0, 1, 1};
    return {skinned, plain};
}

} // namespace ql::test
