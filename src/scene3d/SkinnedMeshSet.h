#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Matrix4.h"
#include "core/String.h"
#include "models/PartKeyframes.h"

// The compact skinned mesh data: a run of meshes, each with its vertex data, triangle indices, bones and
// animation channels, read in order from a ByteStream (big-endian, as every stream of the client).
//
// Reads per mesh, in order: name (text behind a 4-byte length, -1 for none), vertex count (int), position
// scale (float), component count (int), bone count (int); vertexCount x components components (int16,
// value / 32512, the first three also times the scale); index count (int) and that many indices (int each,
// kept as int16); when there are bones: each bone's name and bind matrix, the root matrix, then per vertex
// four bone indices and four weights (one unsigned byte each, weights / 255); channel count (int) and per
// channel its name, its target's name, its key count (int) and per key four rotation values (int16 / 32512)
// and three translation floats. A matrix is 16 floats in storage order (column by column).
//
// Untrusted data: every count is checked against the bytes that must follow it before anything is made
// for it, and every text against what remains (the stream's own check). A negative count, a count the
// remaining bytes cannot hold, more than kSkinnedMeshMaxComponents components or data that ends early
// stops the reading with an error that names the mesh and the part being read; the meshes read before it
// stay, the one being read is dropped.

namespace ql {

class ByteStream;

// A mesh whose name contains this fragment has its nameFlag set.
inline constexpr const char* kSkinnedMeshNameFragment = "_shadow";
// Longest name the reader accepts.
inline constexpr int32_t kSkinnedMeshMaxNameLength = 4096;
// Most components a vertex may have.
inline constexpr int32_t kSkinnedMeshMaxComponents = 1024;
// Stored vertex components and rotation values are these fractions of 1; weights of 255.
inline constexpr float kSkinnedMeshComponentScale = 32512.0f;
inline constexpr float kSkinnedMeshWeightScale = 255.0f;
// Floats per vertex added for its four bone indices and four weights when the mesh has bones.
inline constexpr int32_t kSkinnedMeshBoneSlots = 8;

struct MeshBone {
    std::unique_ptr<String> name;
    Matrix4 bindMatrix;
    // Two working transforms, both the identity when read (scale 1, no rotation, no translation).
    std::array<TransformTRS, 2> transforms{};
    bool flag = false;
};

struct MeshChannel {
    std::unique_ptr<String> name;
    std::unique_ptr<String> target;
    int32_t keyCount = 0;
    std::vector<float> rotations;    // 4 per key (x, y, z, w as stored)
    std::vector<float> translations; // 3 per key
};

struct SkinnedMesh {
    std::unique_ptr<String> name;
    bool nameFlag = false;
    int32_t vertexCount = 0;
    int32_t stride = 0; // floats per vertex: the components, then 8 bone slots when there are bones
    std::vector<float> vertices;
    int32_t indexCount = 0;
    std::vector<int16_t> indices;
    int32_t boneCount = 0;
    std::vector<MeshBone> bones;
    std::unique_ptr<Matrix4> rootMatrix; // only when there are bones
    int32_t channelCount = 0;
    std::vector<MeshChannel> channels;

    // Reads one mesh from the stream's position into this (zeroed) record. False with `error` set when the
    // data is refused (see the file comment); the record's content is then not to be used.
    bool read(ByteStream& reader, std::string& error);
};

// 16 floats in storage order. (The matrix keeps no derived state, so nothing follows the values.)
Matrix4 readMatrix4(ByteStream& reader);

class SkinnedMeshSet {
public:
    // Reads `count` meshes in turn from the stream. A count that the remaining bytes cannot hold is refused
    // before any mesh is made.
    SkinnedMeshSet(ByteStream& reader, int32_t count);

    int32_t count() const { return count_; }
    // The meshes read; all `count` of them when ok().
    const std::vector<SkinnedMesh>& meshes() const { return meshes_; }
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

private:
    int32_t count_ = 0;
    std::vector<SkinnedMesh> meshes_;
    std::string error_;
};

} // namespace ql
