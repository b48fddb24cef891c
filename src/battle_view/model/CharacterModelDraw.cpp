/*
 * Turns an assembled character into pieces of geometry, poses them, and draws them from one mesh
 * that can also stand in a world view. The skin's build makes the pieces, its update poses them
 * and raises a version number, and prepare makes the mesh on its first call with a device, then
 * uploads what the version numbers show as changed. That first prepare also chooses between
 * skinning on the CPU and on the GPU and writes the choice into the skin, where the next update
 * reads it. The working order is therefore build, update, prepare, then update and prepare again
 * for each new pose. Placement goes to the draw's own node and to the node in the world, which
 * refers to this object by raw pointers until it is removed.
 */
#include "battle_view/model/CharacterModelDraw.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "battle_view/model/ModelAssembly.h"
#include "core/Log.h"
#include "core/MappedBuffer.h"
#include "models/ModelMaterial.h"
#include "models/ModelMaterialBinding.h"
#include "models/ModelResource.h"
#include "models/Skeleton.h"
#include "render/Mesh.h"
#include "render/MeshSkinBinding.h"
#include "render/RenderToolkit.h"
#include "render/device/GpuResource.h"
#include "render/graph/ModelInstance.h"
#include "scene3d/CombinedMesh.h"
#include "scene3d/ModelHolder.h"
#include "views3d/ModelCards.h"
#include "views3d/WorldView.h"

namespace ql {

namespace {

// Reads one component of an interleaved stream as a float. Component 1 of vertex 5 in a
// three-component stream is element 16. Quantized shorts are scaled by the stream's factor, and an
// element past the end reads as 0 instead of running off the array.
float modelDrawStreamValue(const VertexStream& stream, size_t vertex, size_t component) {
    const size_t at = vertex * static_cast<size_t>(std::max(stream.componentCount, 0)) + component;
    if (stream.dataKind == VertexStream::kFloat) return at < stream.floats.size() ? stream.floats[at] : 0.0f;
    return at < stream.shorts.size() ? static_cast<float>(stream.shorts[at]) * stream.dequantizeFactor : 0.0f;
}

// Packs a 0 to 1 value into 16 bits, cutting off the fraction: 0.5 gives 32767. Values outside the
// range are clamped rather than wrapped, and NaN or infinity becomes 0, since converting those to
// an integer is undefined.
uint16_t modelDrawUnorm16(float value) {
    if (!std::isfinite(value)) return 0;
    return static_cast<uint16_t>(std::clamp(value, 0.0f, 1.0f) * 65535.0f);
}

// Linear search that returns the first mesh of that name. The resource keeps ownership, so the
// pointer is good only while the resource is.
const ModelMesh* modelDrawFindMesh(const ModelResource& resource, const String& name) {
    for (const auto& mesh : resource.meshes()) {
        if (mesh != nullptr && mesh->name == name) return mesh.get();
    }
    return nullptr;
}

int32_t modelDrawNodeIndex(Skeleton* skeleton, const String& name) {
    // The index starts at -1, so a null skeleton or an empty name gives -1, which update takes as
    // having no node to follow.
    int32_t index = -1;
    if (skeleton != nullptr && !name.isEmpty()) skeleton->findNode(name, &index);
    return index;
}

// Totals over the whole process, added to and read without a lock. They are counters for
// reporting; no decision in this code rests on them.
std::atomic<int64_t> gSkinBindingsMade{0};
std::atomic<int64_t> gSkinBonesBound{0};
std::atomic<int64_t> gSkinBonesUnbound{0};
std::atomic<int64_t> gSkinBindingPoses{0};
std::atomic<int64_t> gCombinedPartsBuilt{0};
std::atomic<int64_t> gDrawModelsMade{0};
std::atomic<int64_t> gDrawRangesMade{0};
std::atomic<int64_t> gDrawPosesUploaded{0};
std::atomic<int64_t> gGpuModelsMade{0};
std::atomic<int64_t> gPalettesDrawn{0};
std::atomic<int64_t> gColourUploads{0};
// Read once for each model, when prepare first builds it. Changing it later leaves models that are
// already made on the path they have.
std::atomic<bool> gGpuSkinningAllowed{true};

// Overwrites the first 12 bytes of one vertex and leaves its texture coordinates and colour alone.
// The corner is not checked against the buffer, so the vertex must already exist.
void modelDrawWritePosition(std::vector<uint8_t>& vertices, size_t corner, const Vector3& p) {
    const float xyz[3] = {p.x, p.y, p.z};
    std::memcpy(vertices.data() + corner * CharacterModelSkin::kVertexBytes, xyz, sizeof xyz);
}

} // namespace

// A piece holds its SkinBinding, and destroying or moving a piece may destroy that binding, which
// needs the complete type that this source file includes.
CharacterSkinPiece::CharacterSkinPiece() = default;
CharacterSkinPiece::~CharacterSkinPiece() = default;
CharacterSkinPiece::CharacterSkinPiece(CharacterSkinPiece&&) noexcept = default;
CharacterSkinPiece& CharacterSkinPiece::operator=(CharacterSkinPiece&&) noexcept = default;

int64_t CharacterModelSkin::bindingsMade() { return gSkinBindingsMade.load(); }
int64_t CharacterModelSkin::bonesBound() { return gSkinBonesBound.load(); }
int64_t CharacterModelSkin::bonesUnbound() { return gSkinBonesUnbound.load(); }
int64_t CharacterModelSkin::bindingPoses() { return gSkinBindingPoses.load(); }

// Counts the corners drawn, not the vertices stored. A welded quad with 4 positions and 6 indices
// counts 6, while a piece without indices has one position for each corner, so its positions are
// counted.
size_t CharacterModelSkin::corners() const {
    size_t n = 0;
    for (const CharacterSkinPiece& piece : pieces) n += piece.indices.empty() ? piece.positions.size() : piece.indices.size();
    return n;
}

size_t CharacterModelSkin::vertices() const {
    size_t n = 0;
    for (const CharacterSkinPiece& piece : pieces) n += piece.positions.size();
    return n;
}

// One cache for all models, made on the first call and kept until the process ends, so characters
// with the same meshes can share a merge.
CombinedMeshCache& CharacterModelSkin::sharedMeshes() {
    static CombinedMeshCache cache;
    return cache;
}

int64_t CharacterModelSkin::combinedPartsBuilt() { return gCombinedPartsBuilt.load(); }

namespace {

// Matches a semantic against the attribute's location number. A null result means the layout lacks
// it, which the caller must check before using the offset.
const VertexAttribute* modelDrawAttribute(const VertexLayout& layout, uint32_t semantic) {
    for (const VertexAttribute& a : layout.attributes) {
        if (a.location == semantic) return &a;
    }
    return nullptr;
}

// The skin binding of a mesh's bones to the skeleton's nodes (null without a skeleton or when none can
// be made); counted over the process.
std::unique_ptr<SkinBinding> modelDrawBind(const ModelMesh& mesh, const ModelResource& resource, const std::vector<String>& nodeNames,
                                           bool haveSkeleton) {
    if (!haveSkeleton) return nullptr;
    std::vector<SkinBone> bones;
    bones.reserve(mesh.bones.size());
    for (const auto& bone : mesh.bones) {
        // A null bone still takes its slot, with an empty name and an identity matrix. Vertices
        // name joints by position in this list, so dropping an entry would shift all later joints.
        bones.push_back(bone != nullptr ? SkinBone{bone->name, bone->inverseBindMatrix} : SkinBone{String(), Matrix4::identity()});
    }
    std::unique_ptr<SkinBinding> binding = makeSkinBinding(packedInfluenceLayout(), true, resource.name(), nodeNames, bones);
    if (binding != nullptr) {
        ++gSkinBindingsMade;
        // The binding's bone list includes those that found no node, so the bound count is the
        // difference between the two.
        gSkinBonesBound += static_cast<int64_t>(binding->bones.size() - binding->unboundBones);
        gSkinBonesUnbound += static_cast<int64_t>(binding->unboundBones);
    }
    return binding;
}

// The combined part's pieces from the merged geometry of its meshes: one per material range, holding the
// welded vertices its triangles use. False (nothing added) when the part cannot be taken that way: a mesh
// missing or not skinned, meshes of one material given different descriptions, or a geometry the cache
// could not merge.
bool modelDrawCombinedPieces(const AssembledPart& part, size_t partIndex, ModelResource& resource,
                             const std::vector<String>& nodeNames, bool haveSkeleton, size_t& total, bool& truncated,
                             std::vector<CharacterSkinPiece>& out) {
    if (!part.combined || part.meshNames.empty()) return false;
    std::vector<const ModelMesh*> meshes;
    for (size_t m = 0; m < part.meshNames.size(); ++m) {
        const ModelMesh* mesh = modelDrawFindMesh(resource, part.meshNames[m]);
        // A single unusable mesh rejects the whole part, and the caller then builds it mesh by
        // mesh.
        if (mesh == nullptr || mesh->bones.empty() || mesh->skinVertexCount <= 0) return false;
        meshes.push_back(mesh);
    }
    // The shared pointer must stay in scope for the whole function, because the reference taken
    // from it below reads the merged buffers directly.
    const std::shared_ptr<const CombinedGeometry> merged =
        CharacterModelSkin::sharedMeshes().geometry(resource, meshes.data(), meshes.size());
    if (merged == nullptr || !merged->skinned || merged->bytesA == nullptr || merged->bytesB == nullptr) return false;
    const CombinedGeometry& g = *merged;
    const VertexAttribute* position = modelDrawAttribute(g.layoutB, VertexSemantic::kPosition);
    const VertexAttribute* joints = modelDrawAttribute(g.layoutB, VertexSemantic::kJoints);
    const VertexAttribute* weights = modelDrawAttribute(g.layoutB, VertexSemantic::kWeights);
    const VertexAttribute* uv = modelDrawAttribute(g.layoutA, VertexSemantic::kUv0);
    const size_t strideA = static_cast<size_t>(g.layoutA.stride), strideB = static_cast<size_t>(g.layoutB.stride);
    // These checks cover the raw copies below: 12 bytes of position, 4 of joints, 8 of weights and
    // 8 of texture coordinates must each fit inside the vertex stride, and the buffers must hold
    // all vertices. Texture coordinates are optional, the other three are not. With a zero stride
    // in the first stream, a texture attribute fails its check too.
    if (position == nullptr || joints == nullptr || weights == nullptr || strideB == 0 ||
        g.bytesB->size() < g.vertexCount * strideB || (strideA != 0 && g.bytesA->size() < g.vertexCount * strideA) ||
        position->offset + 12 > strideB || joints->offset + 4 > strideB || weights->offset + 8 > strideB ||
        (uv != nullptr && uv->offset + 8 > strideA)) {
        return false;
    }
    // A range draws with the description its meshes were given (a texture variant's copy) when they agree
    // on one, else with the file's material; meshes of one material with different descriptions of their
    // own cannot share a range.
    std::vector<const ModelMaterial*> rangeDescs(g.ranges.size(), nullptr);
    // All descriptions are settled before the first piece is added, since a refusal must leave the
    // output and the corner total untouched for the fallback.
    for (size_t r = 0; r < g.ranges.size(); ++r) {
        bool first = true;
        for (size_t m = 0; m < meshes.size(); ++m) {
            const ModelMaterial* desc = m < part.meshDescs.size() ? part.meshDescs[m] : nullptr;
            bool uses = false;
            for (const auto& group : meshes[m]->indexGroups) {
                uses = uses || (group != nullptr && resource.findMaterial(group->materialName) == g.ranges[r].material);
            }
            if (!uses) continue;
            // Having no description counts as a value of its own here. If two meshes use the same
            // material and just one of them has a description, the part is refused.
            if (!first && desc != rangeDescs[r]) return false;
            rangeDescs[r] = desc;
            first = false;
        }
    }
    // The meshes share the unified skeleton's bones: each piece binds the first mesh's list.
    for (size_t r = 0; r < g.ranges.size(); ++r) {
        const CombinedGeometry::Range& range = g.ranges[r];
        // An empty range or one that runs past the index list is skipped. The sum is taken in
        // size_t so that it cannot wrap at 32 bits.
        if (range.count == 0 || static_cast<size_t>(range.first) + range.count > g.indices.size()) continue;
        // The total runs over all parts of the model, so earlier parts use up the allowance of
        // later ones. A range that does not fit is left out whole, and so are the ranges after it.
        if (total + range.count > CharacterModelSkin::kMaxCorners) {
            truncated = true;
            break;
        }
        total += range.count;
        CharacterSkinPiece piece;
        piece.part = partIndex;
        piece.material = rangeDescs[r] != nullptr ? rangeDescs[r] : range.material;
        // Maps a vertex number in the merged geometry to its number in this piece, so a shared
        // vertex is copied once. Merged indices 10, 11, 12, 12, 11, 13 become 0, 1, 2, 2, 1, 3
        // with four vertices stored.
        std::unordered_map<uint32_t, uint32_t> local;
        piece.indices.reserve(range.count);
        // The bound drops a leftover corner or two: a count of 8 is read as 6. This also keeps the
        // look-ahead to the next two indices inside the range.
        for (uint32_t i = 0; i < range.count - range.count % 3; ++i) {
            // A triangle naming a vertex the merge lacks is left out whole (never the case for our merges).
            if (i % 3 == 0 && std::max({g.indices[range.first + i], g.indices[range.first + i + 1],
                                        g.indices[range.first + i + 2]}) >= g.vertexCount) {
                // Together with the loop's own increment this moves on by three, to the first
                // corner of the next triangle.
                i += 2;
                continue;
            }
            const uint32_t v = g.indices[range.first + i];
            const auto [it, added] = local.try_emplace(v, static_cast<uint32_t>(piece.positions.size()));
            if (added) {
                const uint8_t* b = g.bytesB->data() + static_cast<size_t>(v) * strideB;
                float xyz[3];
                std::memcpy(xyz, b + position->offset, sizeof xyz);
                piece.positions.push_back({xyz[0], xyz[1], xyz[2]});
                // The four joint numbers travel as one 32-bit word, copied bit for bit. It is
                // taken apart only when the vertices are made for the GPU or skinned.
                uint32_t word = 0;
                std::memcpy(&word, b + joints->offset, sizeof word);
                piece.jointWords.push_back(word);
                uint16_t w[4];
                std::memcpy(w, b + weights->offset, sizeof w);
                piece.weights16.insert(piece.weights16.end(), w, w + 4);
                // The vertex starts zeroed and is filled in place: position at byte 0, two 16-bit
                // texture coordinates at 12, four colour bytes at 16. Without a texture attribute
                // the coordinates stay 0.
                uint8_t bytes[CharacterModelSkin::kVertexBytes] = {};
                if (uv != nullptr) {
                    float st[2];
                    std::memcpy(st, g.bytesA->data() + static_cast<size_t>(v) * strideA + uv->offset, sizeof st);
                    const uint16_t packed[2] = {modelDrawUnorm16(st[0]), modelDrawUnorm16(st[1])};
                    std::memcpy(bytes + 12, packed, sizeof packed);
                }
                std::memset(bytes + 16, 255, 4); // white: the material's colour and texture show as they are
                std::memcpy(bytes, xyz, sizeof xyz);
                piece.vertices.insert(piece.vertices.end(), bytes, bytes + CharacterModelSkin::kVertexBytes);
            }
            // The entry found or just added gives the local number, so positions, joint words,
            // weights and vertex bytes must all have grown by one vertex together above.
            piece.indices.push_back(it->second);
        }
        piece.indices.resize(piece.indices.size() - piece.indices.size() % 3); // whole triangles only
        if (piece.indices.empty()) continue;
        piece.binding = modelDrawBind(*meshes.front(), resource, nodeNames, haveSkeleton);
        out.push_back(std::move(piece));
    }
    // Returning true means the part is dealt with, even if ranges were left out at the corner
    // limit. Returning false at this point would make the caller add the same triangles a second
    // time.
    ++gCombinedPartsBuilt;
    return true;
}

} // namespace

// Starts over from no pieces, and a model without a resource leaves it that way. Pieces keep raw
// pointers to the resource's materials and the parts' descriptions, so those must outlive the
// pieces. The palette and the version are not touched here; update sets them.
void CharacterModelSkin::build(const AssembledModel& model) {
    pieces.clear();
    if (model.resource == nullptr) return;
    ModelResource& resource = *model.resource;
    Skeleton* skeleton = model.skeleton.get();
    std::vector<String> nodeNames;
    if (skeleton != nullptr) {
        // Names are listed in node order, the same order in which update hands over the world
        // matrices, so a node number found through a name also fits the matrix list.
        nodeNames.reserve(skeleton->nodes.size());
        for (const SkeletonNode& node : skeleton->nodes) nodeNames.push_back(node.name);
    }
    size_t total = 0;
    bool truncated = false;
    for (size_t p = 0; p < model.parts.size(); ++p) {
        const AssembledPart& part = model.parts[p];
        if (!part.visible) continue;
        // The merged form is tried first. When it is refused nothing has been added, so the loop
        // below can build the same part from its separate meshes.
        if (modelDrawCombinedPieces(part, p, resource, nodeNames, skeleton != nullptr, total, truncated, pieces)) continue;
        for (size_t m = 0; m < part.meshNames.size(); ++m) {
            const String& meshName = part.meshNames[m];
            // A mesh given a description of its own (a texture variant's copy) draws with it.
            const ModelMaterial* meshDesc = m < part.meshDescs.size() ? part.meshDescs[m] : nullptr;
            const ModelMesh* mesh = modelDrawFindMesh(resource, meshName);
            const VertexStream* positions = mesh != nullptr ? mesh->findStream("POSITION") : nullptr;
            if (positions == nullptr || positions->componentCount < 3 || positions->vertexCount <= 0) continue;
            const VertexStream* uvs = mesh->findStream("TEXCOORD_0");
            const size_t vertexCount = static_cast<size_t>(positions->vertexCount);
            // Joint words and weights must match the vertex count exactly, at one word and four
            // weights for each vertex. If they do not, the mesh is treated as rigid, which avoids
            // reading past the end of either array.
            const bool skinned = !mesh->bones.empty() && mesh->jointWords.size() == vertexCount &&
                                 mesh->weights.size() == 4 * vertexCount;
            for (const auto& group : mesh->indexGroups) {
                if (group == nullptr) continue;
                CharacterSkinPiece piece;
                piece.part = p;
                piece.material = meshDesc != nullptr ? meshDesc : resource.findMaterial(group->materialName);
                // A corner may carry several indices side by side. With 2 columns of 2 bytes a
                // triangle takes 12 bytes, so 100 bytes of data hold at most 8 triangles, whatever
                // the stated count says. Taking at least 1 for both sizes keeps the division from
                // dividing by zero.
                const size_t columns = static_cast<size_t>(std::max(group->indicesPerCorner, 1));
                const size_t rowBytes = 3 * columns * static_cast<size_t>(std::max(group->bytesPerIndex, 1));
                const size_t triangles = std::min(static_cast<size_t>(std::max(group->triangleCount, 0)), group->data.size() / rowBytes);
                for (size_t t = 0; t < triangles; ++t) {
                    uint32_t corner[3];
                    // Reads the first column of the corner's row. With 2 columns, the last corner
                    // of the second triangle is index (3 + 2) * 2 = 10.
                    for (size_t k = 0; k < 3; ++k) corner[k] = group->indexAt((3 * t + k) * columns);
                    if (std::max({corner[0], corner[1], corner[2]}) >= vertexCount) continue; // a damaged index
                    // The break leaves this group with the triangles it has so far. The total
                    // stays at the limit, so later groups stop at their first good triangle and
                    // add no piece.
                    if (total + 3 > kMaxCorners) {
                        truncated = true;
                        break;
                    }
                    total += 3;
                    // Nothing is welded here: each corner gets a vertex of its own and the piece's
                    // index list stays empty, which prepare and the corner count take as plain
                    // counting order.
                    for (const uint32_t v : corner) {
                        piece.positions.push_back({modelDrawStreamValue(*positions, v, 0), modelDrawStreamValue(*positions, v, 1),
                                                   modelDrawStreamValue(*positions, v, 2)});
                        uint8_t bytes[kVertexBytes] = {};
                        if (uvs != nullptr && uvs->componentCount >= 2) {
                            const uint16_t uv[2] = {modelDrawUnorm16(modelDrawStreamValue(*uvs, v, 0)),
                                                    modelDrawUnorm16(modelDrawStreamValue(*uvs, v, 1))};
                            std::memcpy(bytes + 12, uv, sizeof uv);
                        }
                        std::memset(bytes + 16, 255, 4); // white: the material's colour and texture show as they are
                        piece.vertices.insert(piece.vertices.end(), bytes, bytes + kVertexBytes);
                        if (skinned) {
                            piece.jointWords.push_back(mesh->jointWords[v]);
                            piece.weights16.insert(piece.weights16.end(), mesh->weights.begin() + 4 * v,
                                                   mesh->weights.begin() + 4 * v + 4);
                        }
                    }
                }
                if (piece.positions.empty()) continue;
                if (skinned) {
                    piece.binding = modelDrawBind(*mesh, resource, nodeNames, skeleton != nullptr);
                } else {
                    // A rigid piece follows the node named after its part's group. Without a group
                    // the number is -1 and the piece stands by the mesh's own transform alone.
                    piece.rigidNode = part.group != nullptr ? modelDrawNodeIndex(skeleton, part.group->name) : -1;
                    piece.rigidPlace = mesh->transform;
                }
                // The position bytes were left at zero while the corners were gathered. They now
                // take the bind pose, so the vertices can be used before the first update, though
                // without the rigid placement.
                for (size_t c = 0; c < piece.positions.size(); ++c) modelDrawWritePosition(piece.vertices, c, piece.positions[c]);
                pieces.push_back(std::move(piece));
            }
        }
    }
    if (truncated) reportError("character model: too many triangles to draw; the rest is left out", true);
    // The joint palette of the GPU path: every piece's joints one after the other.
    uint32_t base = 0;
    // Bases are running sums. Pieces with 40 bones, a rigid mesh and 25 bones start at 0, 40 and
    // 41, for 66 joints in all. A rigid piece takes one joint, and a skinned piece without a
    // binding takes none.
    for (CharacterSkinPiece& piece : pieces) {
        piece.paletteBase = base;
        piece.paletteJoints = !piece.jointWords.empty()
                                  ? (piece.binding != nullptr ? static_cast<uint32_t>(piece.binding->bones.size()) : 0u)
                                  : 1u;
        base += piece.paletteJoints;
        // This box covers the bind pose and stays fixed until the next build; on the GPU path the
        // posed bounds are worked out from it.
        piece.bindBounds = Box3::empty();
        for (const Vector3& p : piece.positions) piece.bindBounds.extend(p);
    }
}

size_t CharacterModelSkin::paletteJoints() const {
    size_t n = 0;
    for (const CharacterSkinPiece& piece : pieces) n += piece.paletteJoints;
    return n;
}

// Makes the longer vertices of the GPU path: the plain vertex, then four joint numbers and four
// weights as floats. The order must agree with the layout that modelDrawGpuLayout describes.
std::vector<uint8_t> CharacterModelSkin::gpuVertices(const CharacterSkinPiece& piece) {
    const size_t count = piece.positions.size();
    std::vector<uint8_t> out(count * kGpuVertexBytes, 0);
    // The result is empty if the plain vertices do not match the positions. The caller must
    // compare sizes before relying on it.
    if (piece.vertices.size() != count * kVertexBytes) return {};
    const bool skinned = !piece.jointWords.empty() && piece.jointWords.size() == count && piece.weights16.size() == 4 * count;
    for (size_t v = 0; v < count; ++v) {
        uint8_t* at = out.data() + v * kGpuVertexBytes;
        std::memcpy(at, piece.vertices.data() + v * kVertexBytes, kVertexBytes);
        // Positions come from the bind pose rather than from the plain vertices, which CPU
        // skinning overwrites with posed ones. Texture coordinates and colour do come from the
        // plain vertices.
        const float xyz[3] = {piece.positions[v].x, piece.positions[v].y, piece.positions[v].z};
        std::memcpy(at, xyz, sizeof xyz);
        // A joint of -1 stands for none. It stays in unused slots and where a weight names a joint
        // outside the piece's palette, though such a weight is still written.
        float joints[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
        float weights[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        if (skinned) {
            for (int k = 0; k < 4; ++k) {
                const uint16_t w = piece.weights16[4 * v + static_cast<size_t>(k)];
                if (w == 0) break; // the first weight of 0 ends the vertex's influences
                // The first influence sits in the highest byte: the word 0x05020100 names joints
                // 5, 2, 1 and 0 in that order.
                const uint32_t joint = (piece.jointWords[v] >> (24 - 8 * k)) & 0xFFu;
                // The scale divides by 65536, so 32768 becomes exactly 0.5 and the largest value,
                // 65535, stays just under 1.
                weights[k] = static_cast<float>(w) * (1.0f / 65536.0f);
                // Turns the joint number from local to the model's palette: joint 5 of a piece
                // that starts at 40 becomes 45.
                if (joint < piece.paletteJoints) joints[k] = static_cast<float>(piece.paletteBase + joint);
            }
        } else if (piece.jointWords.empty() && piece.paletteJoints == 1) {
            joints[0] = static_cast<float>(piece.paletteBase); // a rigid piece follows its one joint
            weights[0] = 1.0f;
        }
        std::memcpy(at + kVertexBytes, joints, sizeof joints);
        std::memcpy(at + kVertexBytes + sizeof joints, weights, sizeof weights);
    }
    return out;
}

// Poses all pieces from the skeleton's current world matrices, which must be up to date before the
// call. The palette is filled first on both paths; after that the GPU path works out just the
// boxes, while the CPU path rewrites the vertex positions.
void CharacterModelSkin::update(const Skeleton* skeleton) {
    nodeMatrices_.clear();
    if (skeleton != nullptr) {
        nodeMatrices_.reserve(skeleton->nodes.size());
        for (const SkeletonNode& node : skeleton->nodes) nodeMatrices_.push_back(node.worldMatrix);
    }
    // A negative or out-of-range node gives the identity, so a skeleton shorter than the one used
    // in build cannot cause a read past its nodes.
    const auto nodeMatrix = [skeleton](int32_t node) {
        return skeleton != nullptr && node >= 0 && static_cast<size_t>(node) < skeleton->nodes.size()
                   ? skeleton->nodes[static_cast<size_t>(node)].worldMatrix
                   : Matrix4::identity();
    };
    // The pose's joint palette (each binding posed once): what the GPU path draws by, kept on either path
    // so that a model turning to the GPU path draws its last pose at once.
    palette.assign(paletteJoints(), Matrix4::identity());
    for (CharacterSkinPiece& piece : pieces) {
        Matrix4* joints = palette.data() + piece.paletteBase;
        if (!piece.jointWords.empty()) {
            if (piece.binding != nullptr) {
                piece.binding->pose(nodeMatrices_.data(), nodeMatrices_.size());
                ++gSkinBindingPoses;
                // The smaller of the two counts is copied, which keeps a piece from writing into
                // the slots of the one after it.
                const size_t n = std::min<size_t>(piece.paletteJoints, piece.binding->skinMatrices.size());
                std::copy_n(piece.binding->skinMatrices.begin(), n, joints);
            }
        } else if (piece.paletteJoints == 1) {
            // A rigid piece has one matrix: its node's world matrix times the mesh's own
            // transform, or the transform alone when it follows no node.
            joints[0] = piece.rigidNode >= 0 ? nodeMatrix(piece.rigidNode) * piece.rigidPlace : piece.rigidPlace;
        }
    }
    if (gpuPath) {
        for (CharacterSkinPiece& piece : pieces) {
            // The box: the bind box (a vertex no joint moves stays) and that box carried by each joint.
            Box3 box = piece.jointWords.empty() ? Box3::empty() : piece.bindBounds;
            // The new box is built from the bind box and the joint matrices, without going through
            // the vertices. It can be larger than the posed shape.
            if (piece.bindBounds.isValid()) {
                for (uint32_t j = 0; j < piece.paletteJoints; ++j) {
                    piece.bindBounds.extendByTransformedBox(palette[piece.paletteBase + j], box);
                }
            }
            piece.bounds = box;
        }
        // prepare compares this number with the one it last took, so a pose that did not raise it
        // would not reach the device.
        ++version;
        return;
    }
    for (CharacterSkinPiece& piece : pieces) {
        SkinBounds bounds;
        if (!piece.jointWords.empty()) {
            const std::vector<Matrix4>* joints = piece.binding != nullptr ? &piece.binding->skinMatrices : nullptr;
            SkinVertexSource source;
            source.vertexCount = piece.positions.size();
            // Taking the first element needs a piece that is not empty. build keeps to this by
            // dropping pieces without corners.
            source.positions = &piece.positions[0].x;
            source.jointWords = piece.jointWords.data();
            source.weights16 = piece.weights16.data();
            SkinVertexTarget target;
            // The posed positions are written straight into the draw vertices, with the bind
            // positions kept apart as the source, so errors do not build up from pose to pose. The
            // stride is counted in floats, so the vertex size has to stay a multiple of 4 bytes.
            target.data = reinterpret_cast<float*>(piece.vertices.data());
            target.stride = kVertexBytes / sizeof(float);
            // Without a binding (no skeleton) no joint is known: the piece keeps its bind pose.
            skinVertices(source, joints != nullptr ? joints->data() : nullptr, nullptr, joints != nullptr ? joints->size() : 0,
                         target, &bounds);
        } else {
            // The index is valid because build gives each piece without joint words exactly one
            // palette slot, filled earlier in this call.
            const Matrix4& place = palette[piece.paletteBase];
            for (size_t c = 0; c < piece.positions.size(); ++c) {
                const Vector3 p = place.transformPoint(piece.positions[c]);
                modelDrawWritePosition(piece.vertices, c, p);
                bounds.min = {std::min(bounds.min.x, p.x), std::min(bounds.min.y, p.y), std::min(bounds.min.z, p.z)};
                bounds.max = {std::max(bounds.max.x, p.x), std::max(bounds.max.y, p.y), std::max(bounds.max.z, p.z)};
            }
        }
        piece.bounds = bounds.isEmpty() ? Box3::empty()
                                        : Box3{bounds.min.x, bounds.min.y, bounds.min.z, bounds.max.x, bounds.max.y, bounds.max.z};
    }
    ++version;
}

namespace {

// Finds the piece at place j among those of one part. With pieces of parts 0, 1, 1, 2, asking for
// part 1 and j = 1 gives the third piece. Past the last one the result is null, and the pointer
// does not survive a new build.
CharacterSkinPiece* partPiece(std::vector<CharacterSkinPiece>& pieces, size_t part, size_t j) {
    for (CharacterSkinPiece& piece : pieces) {
        if (piece.part != part) continue;
        if (j == 0) return &piece;
        --j;
    }
    return nullptr;
}

} // namespace

const ModelMaterial* CharacterModelSkin::getPartMaterial(size_t part, size_t j) const {
    // The cast lets the const getter share the finder with the setter; nothing is changed through
    // it.
    const CharacterSkinPiece* piece = partPiece(const_cast<std::vector<CharacterSkinPiece>&>(pieces), part, j);
    return piece != nullptr ? piece->material : nullptr;
}

void CharacterModelSkin::setPartMaterial(size_t part, size_t j, std::shared_ptr<ModelMaterial> material) {
    CharacterSkinPiece* piece = partPiece(pieces, part, j);
    if (piece == nullptr) return;
    // The raw pointer is taken before the shared one is moved away, as the parameter is empty
    // afterwards. The piece holds both: one to draw with, the other to keep the material alive.
    piece->material = material.get();
    piece->ownMaterial = std::move(material);
    // Only marks the change. A mesh that prepare has already made keeps the materials it was given
    // then.
    materialsChanged = true;
}

namespace {

// The character as a world object: its skinning collected through the battle's collector.
class CharacterWorldVisual final : public WorldObjectVisual {
public:
    void collectSkinning() override {
        // An empty std::function throws when called, so a visual without a collector does nothing.
        if (collector) collector();
    }
    std::function<void()> collector;
};

} // namespace

// The node points back at the view that contains it. The view lives on the heap under view_, so
// that address holds until the destructor resets it.
CharacterModelDraw::CharacterModelDraw()
    : view_(std::make_unique<ModelView>()), worldVisual_(std::make_unique<CharacterWorldVisual>()) {
    view_->node.view = view_.get();
    view_->node.cullIndex = -2;
    worldVisual_->hasDisplayObject = true;
}

// The world was given raw pointers to this object, its view and its visual, so the model is taken
// out before any of them goes. A world that has already gone needs no removal. The view and the
// meshes, whose ranges name materials by raw pointer, are released before the skinned bindings
// that own some of those materials.
CharacterModelDraw::~CharacterModelDraw() {
    if (const std::shared_ptr<WorldView> world = world_.lock(); world != nullptr) {
        if (worldNode_ != nullptr) world->removeObjectModel(this);
        if (groundSprite_ != nullptr) world->removeSpriteInWorld(groundSprite_);
    }
    groundSprite_ = nullptr;
    worldNode_ = nullptr;
    view_.reset();
    meshes_.clear();
    skinnedBindings_.clear();
}

bool CharacterModelDraw::attached() const {
    return !world_.expired() && worldNode_ != nullptr;
}

void CharacterModelDraw::setSkinningCollector(std::function<void()> collector) {
    // The cast is sound because the constructor sets worldVisual_ to this type.
    static_cast<CharacterWorldVisual&>(*worldVisual_).collector = std::move(collector);
}

// Puts a flat sprite on the ground with the character, or takes it away when given null. It works
// only inside a living world; without one the pointer is simply forgotten. Repeating the call with
// the same sprite just moves it.
void CharacterModelDraw::setGroundSprite(DisplayObject* sprite, float logicX, float logicY, float scale) {
    const std::shared_ptr<WorldView> world = world_.lock();
    if (world == nullptr) {
        groundSprite_ = nullptr;
        return;
    }
    if (sprite != groundSprite_) {
        if (groundSprite_ != nullptr) world->removeSpriteInWorld(groundSprite_);
        // A sprite the world refuses is stored as null, so the next call with it tries to add it
        // again.
        groundSprite_ = sprite != nullptr && world->addSpriteInWorld(sprite, kGroundSpriteLayer, true) ? sprite : nullptr;
    }
    if (groundSprite_ != nullptr) {
        world->placeSpriteInWorld(groundSprite_, {logicX, -logicY, 0.0f}, std::isfinite(scale) && scale > 0.0f ? scale : 1.0f);
    }
}

void CharacterModelDraw::setShown(bool shown) {
    // The own node is set even outside a world, because attach copies the visibility from it.
    view_->node.setVisible(shown);
    if (worldNode_ != nullptr) worldNode_->setVisible(shown);
}

bool CharacterModelDraw::attach(const std::shared_ptr<WorldView>& world) {
    if (world == nullptr) return false;
    // Attaching again to the same world does nothing. If an earlier attempt failed there is no
    // world node, so the call goes on and tries again.
    if (world_.lock() == world && worldNode_ != nullptr) return true;
    // The old world must let go first: once world_ is replaced there is no way left to reach it
    // for the removal.
    if (const std::shared_ptr<WorldView> old = world_.lock(); old != nullptr) {
        if (worldNode_ != nullptr) old->removeObjectModel(this);
        if (groundSprite_ != nullptr) old->removeSpriteInWorld(groundSprite_);
    }
    worldNode_ = nullptr;
    groundSprite_ = nullptr;
    world_ = world;
    WorldObjectModel entering;
    entering.object = this;
    entering.view = view_.get();
    entering.hasSkinData = true; // skinned on the pose job: never a static shadow caster
    entering.visual = worldVisual_.get();
    entering.withCard = false;
    worldNode_ = world->addObjectModel(entering, false);
    if (worldNode_ == nullptr) return false;
    // The world's node is new, so it takes over the bounds, placement and visibility already set
    // on the own node. Calls made before attaching are not lost.
    worldNode_->localBounds = view_->node.localBounds;
    worldNode_->setPosition(view_->node.position.x, view_->node.position.y, view_->node.position.z);
    worldNode_->setRotationZ(view_->node.rotationZ);
    worldNode_->setUniformScale(view_->node.scale.x);
    worldNode_->setVisible(view_->node.isVisible());
    return true;
}

// Sets the own node and, if there is one, the world's node to the same placement. Y is mirrored
// and height is scaled by -0.6, so the logic point (10, 20, 5) lands at (10, -20, -3). A facing
// that is not finite becomes 0, and an unusable scale becomes 1.
void CharacterModelDraw::place(float logicX, float logicY, float logicZ, float facingDegrees, float scale,
                               const Matrix4& partBase) {
    for (SceneNode* node : {&view_->node, worldNode_}) {
        if (node == nullptr) continue;
        node->setPosition(logicX, -logicY, -0.6f * logicZ);
        node->setRotationZ(std::isfinite(facingDegrees) ? facingDegrees : 0.0f);
        node->setUniformScale(std::isfinite(scale) && scale > 0.0f ? scale : 1.0f);
    }
    // Draw parts exist only once prepare has made the mesh, so a placement before that reaches the
    // nodes alone.
    for (DrawListPart& part : view_->drawList.parts) part.matrix = partBase;
}

void CharacterModelDraw::placeTurned(float logicX, float logicY, float logicZ, const Quaternion& turn, float scale,
                                     float depthOffset, const Matrix4& partBase) {
    // A zero quaternion has no direction and cannot be normalized, so it is replaced by the
    // identity, as is one with a component that is not finite.
    const bool usable = std::isfinite(turn.x) && std::isfinite(turn.y) && std::isfinite(turn.z) && std::isfinite(turn.w) &&
                        turn.lengthSquared() > 0.0f;
    for (SceneNode* node : {&view_->node, worldNode_}) {
        if (node == nullptr) continue;
        node->setPosition(logicX, -logicY, -0.6f * logicZ);
        node->setRotationFromQuaternion(usable ? turn.normalized() : Quaternion::identity());
        node->setUniformScale(std::isfinite(scale) && scale > 0.0f ? scale : 1.0f);
        node->setOffsetZ(std::isfinite(depthOffset) ? depthOffset : 0.0f);
    }
    for (DrawListPart& part : view_->drawList.parts) part.matrix = partBase;
}

// Copies the placement of another scene node. The position is taken as it is, without the
// mirroring that the logic coordinates need.
void CharacterModelDraw::placeAs(const SceneNode& node, const Matrix4& partBase) {
    // The nodes take one uniform scale, so the three axes are averaged: scales of 1, 2 and 3 give
    // 2.
    const float s = (node.scale.x + node.scale.y + node.scale.z) / 3.0f;
    const Vector3 turn{node.rotationX, node.rotationY, node.rotationZ};
    const bool usable = std::isfinite(node.position.x) && std::isfinite(node.position.y) && std::isfinite(node.position.z) &&
                        std::isfinite(turn.x) && std::isfinite(turn.y) && std::isfinite(turn.z);
    for (SceneNode* own : {&view_->node, worldNode_}) {
        if (own == nullptr) continue;
        // If any position or rotation value is not finite, both keep what they had. The scale is
        // still set below, with its own fallback.
        if (usable) {
            own->setPosition(node.position.x, node.position.y, node.position.z);
            own->setRotation(turn);
        }
        own->setUniformScale(std::isfinite(s) && s > 0.0f ? s : 1.0f);
    }
    for (DrawListPart& part : view_->drawList.parts) part.matrix = partBase;
}

int64_t CharacterModelDraw::modelsMade() { return gDrawModelsMade.load(); }
int64_t CharacterModelDraw::rangesMade() { return gDrawRangesMade.load(); }
int64_t CharacterModelDraw::posesUploaded() { return gDrawPosesUploaded.load(); }

size_t CharacterModelDraw::rangeCount() const {
    size_t n = 0;
    for (const auto& mesh : meshes_) n += mesh->drawRanges().size();
    return n;
}

void CharacterModelDraw::setGpuSkinningAllowed(bool allowed) { gGpuSkinningAllowed = allowed; }
bool CharacterModelDraw::gpuSkinningAllowed() { return gGpuSkinningAllowed.load(); }
int64_t CharacterModelDraw::gpuModelsMade() { return gGpuModelsMade.load(); }
int64_t CharacterModelDraw::palettesDrawn() { return gPalettesDrawn.load(); }
int64_t CharacterModelDraw::colourUploads() { return gColourUploads.load(); }

namespace {

// The GPU path's vertex layout: the batch layout, then four palette indices and four weights as floats.
VertexLayout modelDrawGpuLayout() {
    VertexLayout layout = batchVertexLayout();
    constexpr uint32_t kFloat4 = 31;
    layout.attributes.push_back(VertexAttribute{5, kFloat4, CharacterModelSkin::kVertexBytes, "joints", 0});
    layout.attributes.push_back(VertexAttribute{6, kFloat4, CharacterModelSkin::kVertexBytes + 16, "weights", 0});
    layout.stride = CharacterModelSkin::kGpuVertexBytes;
    return layout;
}

} // namespace

// Makes the device mesh on the first call that has a device, and on each call brings it up to the
// skin's current version. The result tells whether there is something to draw. Without a device
// nothing changes, so the one-time build still lies ahead.
bool CharacterModelDraw::prepare(const CharacterModelSkin& skin, const std::shared_ptr<ql3dContext>& device,
                                 MaterialSource materialFor, void* user) {
    if (device == nullptr) return drawable();
    if (!built_) {
        // Set before the work starts: the build runs once for this object, and a failed one is not
        // repeated on later calls.
        built_ = true;
        // Runs parallel to the skin's pieces, with null for a piece that gets no material, so both
        // lists can be walked with one index.
        std::vector<Material*> pieceMaterials;
        pieceMaterials.reserve(skin.pieces.size());
        for (const CharacterSkinPiece& piece : skin.pieces) {
            pieceMaterials.push_back(materialFor != nullptr ? materialFor(user, piece, device) : nullptr);
        }
        // The GPU path: every drawn piece's model material given a skinned binding of its own, whose draws
        // write this model's joint palette; on a device that cannot hold the palette, or for a piece drawn
        // through another material, the pose job keeps skinning on the CPU.
        gpuSkinned_ = gpuSkinningAllowed() && !skin.pieces.empty() &&
                      modelSkinningFits(skin.paletteJoints(), device->deviceLimit(ql3dContext::kLimitVertexUniformVectors));
        for (size_t i = 0; gpuSkinned_ && i < skin.pieces.size(); ++i) {
            auto* shared = dynamic_cast<ModelMaterialBinding*>(pieceMaterials[i]);
            if (pieceMaterials[i] == nullptr) continue; // not drawn either way
            auto own = std::make_unique<ModelMaterialBinding>(device, "character model (GPU skinned)");
            if (shared == nullptr || shared->material() == nullptr ||
                !own->build(kModelSkinnedProgram, const_cast<ModelMaterial&>(*shared->material()))) {
                gpuSkinned_ = false;
                break;
            }
            // The binding points at a member of this object, which is why a material shared
            // between characters cannot be used directly: each needs its own palette. It must not
            // outlive this object.
            own->setJointPalette(&drawnPalette_);
            own->setDrawColoured(shared->drawColoured());
            pieceMaterials[i] = own.get();
            skinnedBindings_.push_back(std::move(own));
        }
        if (!gpuSkinned_) {
            // Clearing the bindings leaves dangling pointers in pieceMaterials, so the list is
            // filled afresh. The material source can therefore be asked twice for the same piece
            // within one call.
            skinnedBindings_.clear();
            pieceMaterials.clear();
            for (const CharacterSkinPiece& piece : skin.pieces) {
                pieceMaterials.push_back(materialFor != nullptr ? materialFor(user, piece, device) : nullptr);
            }
        }
        const size_t stride = gpuSkinned_ ? CharacterModelSkin::kGpuVertexBytes : CharacterModelSkin::kVertexBytes;
        // One mesh for the whole model: every piece's vertices one after the other, one draw range per piece.
        auto bytes = std::make_shared<std::vector<uint8_t>>();
        std::vector<uint32_t> indices;
        std::vector<MeshDrawRange> ranges;
        std::vector<Material*> materials;
        Box3 box = Box3::empty();
        bool missing = false;
        for (size_t p = 0; p < skin.pieces.size(); ++p) {
            const CharacterSkinPiece& piece = skin.pieces[p];
            const auto base = static_cast<uint32_t>(bytes->size() / stride);
            const auto count = static_cast<uint32_t>(piece.positions.size());
            if (gpuSkinned_) {
                const std::vector<uint8_t> own = CharacterModelSkin::gpuVertices(piece);
                bytes->insert(bytes->end(), own.begin(), own.end());
                // If the GPU vertices came back empty, zeros fill their place, so the vertex base
                // of the next piece stays right.
                if (own.size() != size_t{count} * stride) bytes->resize(size_t{base + count} * stride, 0);
            } else {
                bytes->insert(bytes->end(), piece.vertices.begin(), piece.vertices.end());
            }
            Material* material = pieceMaterials[p];
            if (material == nullptr || piece.vertices.size() != size_t{count} * CharacterModelSkin::kVertexBytes) {
                missing = true; // its vertices stay in the mesh, undrawn
                continue;
            }
            const auto first = static_cast<uint32_t>(indices.size());
            if (piece.indices.empty()) {
                for (uint32_t i = 0; i < count; ++i) indices.push_back(base + i);
            } else {
                // The piece's own numbers are moved to its place in the shared mesh: with a base
                // of 100, the indices 0, 1, 2 become 100, 101, 102. The minimum keeps a number too
                // large from reaching into the next piece.
                for (const uint32_t i : piece.indices) indices.push_back(base + std::min(i, count - 1));
            }
            // The start is given in bytes at 4 for each index, so a range that begins at index 300
            // starts at 1200, while its length is counted in indices.
            ranges.push_back(MeshDrawRange{first * 4, static_cast<uint32_t>(indices.size()) - first, material});
            materials.push_back(material);
            if (piece.bounds.isValid()) box.merge(piece.bounds);
        }
        const auto vertexCount = static_cast<uint32_t>(bytes->size() / stride);
        auto mesh = ranges.empty() ? nullptr : Mesh::createEmpty(device);
        if (mesh != nullptr &&
            mesh->setVertexStreams(vertexCount, bytes, gpuSkinned_ ? modelDrawGpuLayout() : batchVertexLayout(), nullptr,
                                   VertexLayout{}, true) &&
            mesh->setIndices(static_cast<uint32_t>(indices.size()), true, indices.data(), ranges)) {
            view_->drawList.addMesh(mesh, nullptr, nullptr);
            view_->drawList.parts.back().materials = std::move(materials);
            ++gDrawModelsMade;
            gDrawRangesMade += static_cast<int64_t>(mesh->drawRanges().size());
            meshes_.push_back(std::move(mesh));
            // Later uploads compare their size with this one, as the buffer is not made anew.
            vertexBytes_ = bytes->size();
        } else if (!skin.pieces.empty()) {
            missing = true;
        }
        // With no mesh there is nothing for the GPU to skin, so the model goes back to the CPU
        // path before the choice is passed on to the skin.
        if (meshes_.empty()) {
            gpuSkinned_ = false;
            skinnedBindings_.clear();
        }
        // The pose job fills the palette from now on instead of skinning the vertices.
        skin.gpuPath = gpuSkinned_;
        uploadedColours_ = skin.colourVersion; // the mesh was made with the pieces' colours of now
        paletteJoints_ = skin.paletteJoints();
        if (gpuSkinned_) ++gGpuModelsMade;
        // The node's box for culling: wide enough for the model turned any way at any pose.
        if (box.isValid()) {
            const Vector3 low = box.minimum(), high = box.maximum();
            resourceHeight_ = high.z - low.z;
            fitBounds(box);
        } else {
            // Without a usable box the node gets a fixed one, 2 units to each side.
            view_->node.localBounds = {-2, -2, -2, 2, 2, 2};
            if (worldNode_ != nullptr) worldNode_->localBounds = view_->node.localBounds;
        }
        if (missing) {
            reportError("character model: a part of the model could not be made on the device; it is not drawn", true);
        }
    }
    if (gpuSkinned_) {
        // The part's state carries the palette to the passes that draw it through another material.
        if (view_->partStates.size() < view_->drawList.parts.size()) view_->partStates.resize(view_->drawList.parts.size());
        // Set on each call, since the list may just have grown with new entries.
        for (PartState& state : view_->partStates) state.joints = &drawnPalette_;
        if (skin.version != uploadedVersion_ || drawnPalette_.empty()) {
            // The pose's palette as the draws read it (the mesh keeps the bind pose); a skin built again with
            // other pieces is not drawn by it.
            if (skin.palette.size() == paletteJoints_ && skin.paletteJoints() == paletteJoints_) {
                drawnPalette_ = skin.palette;
                ++gPalettesDrawn;
            }
            // The version counts as taken even when the palette was refused, so the same pose is
            // not examined again on each call.
            uploadedVersion_ = skin.version;
            ++uploads_;
        }
        if (skin.colourVersion != uploadedColours_ && !meshes_.empty()) {
            // New vertex colours (the glow) go into the bind-pose mesh, its layout as it was made.
            const std::shared_ptr<GpuBuffer>& buffer = meshes_.front()->vertexBuffer();
            std::vector<std::vector<uint8_t>> own;
            own.reserve(skin.pieces.size());
            size_t have = 0;
            for (const CharacterSkinPiece& piece : skin.pieces) {
                // Colours lie inside the interleaved vertices, so the full set is made again from
                // the bind pose and sent as a whole. The pose itself is unaffected, as it comes
                // from the palette.
                own.push_back(CharacterModelSkin::gpuVertices(piece));
                have += own.back().size();
            }
            MappedBuffer staging;
            if (have == vertexBytes_ && have != 0 && buffer != nullptr) staging = MappedBuffer::createAnonymous(have);
            if (staging.data() != nullptr) {
                size_t at = 0;
                for (const std::vector<uint8_t>& bytes : own) {
                    std::memcpy(staging.data() + at, bytes.data(), bytes.size());
                    at += bytes.size();
                }
                buffer->upload(staging, meshes_.front()->vertexBufferOffset());
                ++gColourUploads;
            }
            // Marked as done even if nothing was sent, so another attempt waits for the next
            // colour change.
            uploadedColours_ = skin.colourVersion;
        }
        return drawable();
    }
    // On the CPU path the posed vertices of all pieces are sent again for each new pose. Their
    // colours lie in the same bytes and go along with them.
    if (skin.version != uploadedVersion_ && !meshes_.empty()) {
        // The pieces as the mesh was made (a skin built again with other pieces is not written into it).
        size_t have = 0;
        for (const CharacterSkinPiece& piece : skin.pieces) have += piece.vertices.size();
        const std::shared_ptr<GpuBuffer>& buffer = meshes_.front()->vertexBuffer();
        // The total must equal the size the mesh was made with, since the pieces are written one
        // after the other in the order used then.
        if (have == vertexBytes_ && have != 0 && buffer != nullptr) {
            MappedBuffer staging = MappedBuffer::createAnonymous(have);
            if (staging.data() != nullptr) {
                size_t at = 0;
                for (const CharacterSkinPiece& piece : skin.pieces) {
                    std::memcpy(staging.data() + at, piece.vertices.data(), piece.vertices.size());
                    at += piece.vertices.size();
                }
                buffer->upload(staging, meshes_.front()->vertexBufferOffset());
                ++gDrawPosesUploaded;
            }
        }
        uploadedVersion_ = skin.version;
        ++uploads_;
    }
    return drawable();
}

// Sets a cube around the node's origin, with a half side of 1.5 times the largest coordinate of
// the posed box. A box from (-1, -0.5, 0) to (1, 0.5, 2) gives 3. An invalid box or a result that
// is not finite returns false and leaves the old bounds in place.
bool CharacterModelDraw::fitBounds(const Box3& posed) {
    if (!posed.isValid()) return false;
    const Vector3 low = posed.minimum(), high = posed.maximum();
    const float r = 1.5f * std::max({std::fabs(low.x), std::fabs(low.y), std::fabs(low.z), std::fabs(high.x),
                                     std::fabs(high.y), std::fabs(high.z)});
    if (!std::isfinite(r)) return false;
    view_->node.localBounds = {-r, -r, -r, r, r, r};
    if (worldNode_ != nullptr) worldNode_->localBounds = view_->node.localBounds;
    return true;
}

} // namespace ql
