#include "scene3d/CombinedMesh.h"

#include <cstring>
#include <string>
#include <unordered_map>

#include "core/Log.h"
#include "models/ModelMaterial.h"
#include "models/ModelResource.h"
#include "render/Mesh.h"

namespace ql {

namespace {

struct CombinedAttribute {
    const char* name;
    uint32_t semantic;
    uint32_t format;
    uint32_t components;
    bool skinnedStream; // in stream B when the result is skinned
};

// Positions, normals, texture sets 0 and 1, colour (by its component count).
constexpr CombinedAttribute kCombinedAttributes[] = {
    {"POSITION", VertexSemantic::kPosition, 30, 3, true},
    {"NORMAL", VertexSemantic::kNormal, 30, 3, true},
    {"TEXCOORD_0", VertexSemantic::kUv0, 29, 2, false},
    {"TEXCOORD_1", VertexSemantic::kUv1, 29, 2, false},
    {"COLOR_0", VertexSemantic::kColour, 9, 4, false},
};
constexpr size_t kCombinedColour = 4;

float combinedValue(const VertexStream& stream, size_t vertex, size_t component) {
    const size_t at = vertex * static_cast<size_t>(stream.componentCount) + component;
    if (stream.dataKind == VertexStream::kFloat) return at < stream.floats.size() ? stream.floats[at] : 0.0f;
    return at < stream.shorts.size() ? static_cast<float>(stream.shorts[at]) * stream.dequantizeFactor : 0.0f;
}

// The stream of the first part, with an error for every other part that disagrees about having it or
// about its component count.
const VertexStream* combinedPartsAttribute(const ModelResource& resource, const ModelMesh* const* parts, size_t count,
                                           const char* name) {
    const VertexStream* first = parts[0]->findStream(name);
    for (size_t i = 1; i < count; ++i) {
        const VertexStream* other = parts[i]->findStream(name);
        if ((other == nullptr) != (first == nullptr)) {
            reportError(String(("combined mesh of " + std::string(resource.name().view()) + ": attribute " + name +
                                " present in one part and missing in " +
                                std::string((first == nullptr ? parts[i] : parts[0])->name.view()))
                                   .c_str()));
        } else if (other != nullptr && other->componentCount != first->componentCount) {
            reportError(String(("combined mesh of " + std::string(resource.name().view()) + ": attribute " + name +
                                " has " + std::to_string(first->componentCount) + " components in " +
                                std::string(parts[0]->name.view()) + " and " + std::to_string(other->componentCount) +
                                " in " + std::string(parts[i]->name.view()))
                                   .c_str()));
        }
    }
    return first;
}

struct CombinedGroup {
    const ModelMaterial* source = nullptr;
    Material* material = nullptr;
    uint32_t offset = 0; // in indices
    uint32_t count = 0;
};

// The bytes of one vertex in both streams; equal keys weld.
struct CombinedKeyHash {
    size_t operator()(const std::string& key) const {
        uint64_t h = 17;
        for (unsigned char c : key) h = h * 31 + c;
        return static_cast<size_t>(h);
    }
};

Matrix4 combinedNormalMatrix(const Matrix4& m, bool affine) {
    Matrix4 inverse = m;
    const bool ok = affine ? inverse.invertAffine() : inverse.invert();
    if (!ok) return m;
    Matrix4 t;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) t.m[4 * c + r] = inverse.m[4 * r + c];
    }
    return t;
}

} // namespace

void CombinedMeshCache::clear() { entries_.clear(); }

std::shared_ptr<Mesh> CombinedMeshCache::build(ModelResource& resource, const std::shared_ptr<ql3dContext>& device,
                                               const ModelMesh* const* parts, size_t count, const ModelMaterial* onlyMaterial,
                                               const ModelMaterial* exceptMaterial, const Matrix4* partMatrices) {
    const bool cached = onlyMaterial == nullptr && exceptMaterial == nullptr;
    if (cached) {
        for (const Entry& e : entries_) {
            if (e.parts.size() != count || e.withMatrices != (partMatrices != nullptr)) continue;
            bool same = std::equal(e.parts.begin(), e.parts.end(), parts);
            for (size_t i = 0; same && partMatrices != nullptr && i < count; ++i) {
                for (int k = 0; k < 16; ++k) same = same && e.matrices[i].m[k] == partMatrices[i].m[k];
            }
            if (same) return e.mesh;
        }
    }
    if (count == 0 || parts == nullptr || !device) return nullptr;
    for (size_t i = 0; i < count; ++i) {
        if (parts[i] == nullptr) return nullptr;
    }
    // Materials: one group per material in order of first appearance; the total index count.
    bool skinned = false;
    std::vector<CombinedGroup> groups;
    std::vector<std::vector<int>> groupOf(count); // per part and index group: the material group (-1: left out)
    uint64_t total = 0;
    for (size_t p = 0; p < count; ++p) {
        skinned = skinned || parts[p]->skinVertexCount != 0;
        for (const auto& group : parts[p]->indexGroups) {
            ModelMaterial* material = resource.findMaterial(group->materialName);
            int slot = -1;
            if (material == nullptr) {
                reportError(String(("combined mesh of " + std::string(resource.name().view()) + ": no material " +
                                    std::string(group->materialName.view()) + " for " + std::string(parts[p]->name.view()))
                                       .c_str()));
            } else if ((onlyMaterial == nullptr || material == onlyMaterial) && (exceptMaterial == nullptr || material != exceptMaterial)) {
                for (size_t g = 0; g < groups.size(); ++g) {
                    if (groups[g].source == material) slot = static_cast<int>(g);
                }
                if (slot < 0) {
                    slot = static_cast<int>(groups.size());
                    groups.push_back(CombinedGroup{material, nullptr, 0, 0});
                }
                groups[static_cast<size_t>(slot)].count += 3u * static_cast<uint32_t>(std::max(group->triangleCount, 0));
                total += 3u * static_cast<uint64_t>(std::max(group->triangleCount, 0));
            }
            groupOf[p].push_back(slot);
        }
    }
    if (total == 0 || total > 0xFFFFFFFFull) return nullptr;
    const bool wide = total >= 65536;
    // Layouts: stream A the unskinned attributes, stream B (skinned results) what skinning rewrites.
    VertexLayout layoutA, layoutB;
    const VertexStream* sources[std::size(kCombinedAttributes)] = {};
    size_t offsets[std::size(kCombinedAttributes)] = {};
    bool inB[std::size(kCombinedAttributes)] = {};
    for (size_t a = 0; a < std::size(kCombinedAttributes); ++a) {
        const CombinedAttribute& attribute = kCombinedAttributes[a];
        const VertexStream* stream = combinedPartsAttribute(resource, parts, count, attribute.name);
        if (stream == nullptr) continue;
        uint32_t format = attribute.format;
        if (a == kCombinedColour) {
            if (stream->componentCount < 2 || stream->componentCount > 4) {
                reportError(String(("combined mesh of " + std::string(resource.name().view()) + ": colour of " +
                                    std::to_string(stream->componentCount) + " components left out")
                                       .c_str()));
                continue;
            }
            format = 5 + static_cast<uint32_t>(stream->componentCount); // 7, 8, 9
        } else if (stream->componentCount < static_cast<int32_t>(attribute.components)) {
            continue;
        }
        sources[a] = stream;
        inB[a] = skinned && attribute.skinnedStream;
        VertexLayout& layout = inB[a] ? layoutB : layoutA;
        offsets[a] = layout.stride;
        layout.add(attribute.semantic, format, inB[a] ? 1 : 0, -1);
    }
    if (sources[0] == nullptr) return nullptr;
    size_t jointsAt = 0, weightsAt = 0;
    if (skinned) {
        jointsAt = layoutB.stride;
        layoutB.add(VertexSemantic::kJoints, 3, 1, -1);
        weightsAt = layoutB.stride;
        layoutB.add(VertexSemantic::kWeights, 21, 1, -1);
        layoutB.bufferIndex = 1;
    }
    const size_t strideA = layoutA.stride, strideB = layoutB.stride;
    for (size_t g = 0; g < groups.size(); ++g) {
        groups[g].offset = g == 0 ? 0 : groups[g - 1].offset + groups[g - 1].count;
        groups[g].material = const_cast<ModelMaterial*>(groups[g].source)->prepare(device, layoutA);
    }
    std::vector<uint32_t> fill(groups.size(), 0);
    std::vector<uint32_t> indices(total, 0);
    auto bytesA = std::make_shared<std::vector<uint8_t>>();
    auto bytesB = std::make_shared<std::vector<uint8_t>>();
    std::unordered_map<std::string, uint32_t, CombinedKeyHash> welded;
    welded.reserve(total);
    std::string key(strideA + strideB, '\0');
    uint32_t vertices = 0;
    for (size_t p = 0; p < count; ++p) {
        const ModelMesh& mesh = *parts[p];
        Matrix4 place = mesh.transform;
        if (partMatrices != nullptr) place = partMatrices[p] * place;
        const Matrix4 normalPlace = partMatrices != nullptr
                                        ? combinedNormalMatrix(partMatrices[p], true) * combinedNormalMatrix(mesh.transform, false)
                                        : combinedNormalMatrix(mesh.transform, false);
        for (size_t gi = 0; gi < mesh.indexGroups.size(); ++gi) {
            const int slot = groupOf[p][gi];
            if (slot < 0) continue;
            const IndexGroup& group = *mesh.indexGroups[gi];
            const size_t columns = static_cast<size_t>(std::max(group.indicesPerCorner, 1));
            for (size_t row = 0; row < 3u * static_cast<size_t>(std::max(group.triangleCount, 0)); ++row) {
                std::fill(key.begin(), key.end(), '\0');
                uint32_t positionVertex = 0;
                for (size_t a = 0; a < std::size(kCombinedAttributes); ++a) {
                    const VertexStream* source = sources[a];
                    if (source == nullptr) continue;
                    const VertexStream* own = mesh.findStream(kCombinedAttributes[a].name);
                    const size_t column = own != nullptr ? std::min(static_cast<size_t>(std::max(own->streamFlags, 0)), columns - 1) : 0;
                    const uint32_t vertex = group.indexAt(row * columns + column);
                    if (a == 0) positionVertex = vertex;
                    char* out = key.data() + (inB[a] ? strideA : 0) + offsets[a];
                    if (own == nullptr || vertex >= static_cast<uint32_t>(own->vertexCount)) continue;
                    if (a == kCombinedColour) {
                        for (int c = 0; c < own->componentCount && c < 4; ++c) {
                            const float v = std::clamp(combinedValue(*own, vertex, static_cast<size_t>(c)), 0.0f, 1.0f);
                            out[c] = static_cast<char>(static_cast<uint8_t>(v * 255.0f));
                        }
                        continue;
                    }
                    float values[3] = {};
                    const size_t n = kCombinedAttributes[a].components;
                    for (size_t c = 0; c < n; ++c) values[c] = combinedValue(*own, vertex, c);
                    if (a == 0) {
                        const Vector3 v = place.transformPoint({values[0], values[1], values[2]});
                        values[0] = v.x, values[1] = v.y, values[2] = v.z;
                    } else if (a == 1) {
                        const Vector3 v = normalPlace.transformDirection({values[0], values[1], values[2]});
                        values[0] = v.x, values[1] = v.y, values[2] = v.z;
                    }
                    std::memcpy(out, values, n * sizeof(float));
                }
                if (skinned && positionVertex < mesh.jointWords.size()) {
                    std::memcpy(key.data() + strideA + jointsAt, &mesh.jointWords[positionVertex], 4);
                    for (size_t w = 0; w < 4 && positionVertex * 4 + w < mesh.weights.size(); ++w) {
                        std::memcpy(key.data() + strideA + weightsAt + 2 * w, &mesh.weights[positionVertex * 4 + w], 2);
                    }
                }
                auto [it, added] = welded.try_emplace(key, vertices);
                if (added) {
                    bytesA->insert(bytesA->end(), key.begin(), key.begin() + static_cast<std::ptrdiff_t>(strideA));
                    bytesB->insert(bytesB->end(), key.begin() + static_cast<std::ptrdiff_t>(strideA), key.end());
                    ++vertices;
                }
                const auto g = static_cast<size_t>(slot);
                indices[groups[g].offset + fill[g]++] = it->second;
            }
        }
    }
    auto mesh = Mesh::createEmpty(device);
    if (!mesh->setVertexStreams(vertices, bytesA, layoutA, skinned ? bytesB : nullptr, skinned ? layoutB : VertexLayout{}, true)) {
        return nullptr;
    }
    std::vector<MeshDrawRange> ranges;
    const uint32_t width = wide ? 4 : 2;
    for (const CombinedGroup& g : groups) ranges.push_back(MeshDrawRange{g.offset * width, g.count, g.material});
    bool ok = false;
    if (wide) {
        ok = mesh->setIndices(static_cast<uint32_t>(total), true, indices.data(), ranges);
    } else {
        std::vector<uint16_t> narrow(indices.begin(), indices.end());
        ok = mesh->setIndices(static_cast<uint32_t>(total), false, narrow.data(), ranges);
    }
    if (!ok) return nullptr;
    if (cached) {
        Entry e;
        e.parts.assign(parts, parts + count);
        e.withMatrices = partMatrices != nullptr;
        if (partMatrices != nullptr) e.matrices.assign(partMatrices, partMatrices + count);
        e.mesh = mesh;
        entries_.push_back(std::move(e));
    }
    return mesh;
}

} // namespace ql
