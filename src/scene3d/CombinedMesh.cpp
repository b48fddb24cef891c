/*
 * Merges the parts of a model into one vertex and index set with one index range per material,
 * uploads it as a mesh and caches the result by its list of parts. geometry() stops at the CPU
 * data; build() goes on through upload() and reuses geometry already cached for the same parts and
 * matrices. Both rely on combine(), which groups triangles by material, lays out one or two vertex
 * streams, welds equal corners, and then generates tangents and sorts triangles where materials
 * ask for it. The ranges point at the resource's materials without owning them.
 */
#include "scene3d/CombinedMesh.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

#include "core/Log.h"
#include "models/ModelMaterial.h"
#include "models/ModelResource.h"
#include "render/DrawList.h"
#include "render/Mesh.h"

namespace ql {

namespace {

// One row of the attribute table. components is both the least a stream must have to be taken and
// the most that is copied from it; colour has its own rule in combine().
struct CombinedAttribute {
    const char* name;
    uint32_t semantic;
    uint32_t format;
    uint32_t components;
    bool skinnedStream; // in stream B when the result is skinned
};

// Positions, normals, tangents (when wanted), texture sets 0 and 1, colour (by its component count).
constexpr CombinedAttribute kCombinedAttributes[] = {
    {"POSITION", VertexSemantic::kPosition, 30, 3, true},
    {"NORMAL", VertexSemantic::kNormal, 30, 3, true},
    {"TANGENT", VertexSemantic::kTangent, 31, 4, true},
    {"TEXCOORD_0", VertexSemantic::kUv0, 29, 2, false},
    {"TEXCOORD_1", VertexSemantic::kUv1, 29, 2, false},
    {"COLOR_0", VertexSemantic::kColour, 9, 4, false},
};
// Row numbers in the table above, to be changed together with its order. Position is used as a
// plain 0, and normals must come before tangents because the tangent row checks whether normals
// were taken.
constexpr size_t kCombinedNormal = 1, kCombinedTangent = 2, kCombinedUv0 = 3, kCombinedColour = 5;
// Bits in a material's feature flags: combine() tests the first to decide on tangents and sets the
// second on materials of parts that have bones.
constexpr uint32_t kCombinedNeedsTangents = 0x1000;
constexpr uint32_t kCombinedGpuSkinned = 0x40000;

// Stride and offset are in bytes. The pointer goes into the vector's storage, so it ends with the
// next change of the vector's size.
float* combinedFloats(std::vector<uint8_t>& bytes, size_t stride, size_t offset, uint32_t vertex) {
    return reinterpret_cast<float*>(bytes.data() + static_cast<size_t>(vertex) * stride + offset);
}

// Tangents from the texture mapping of set 0, summed per vertex, made orthogonal to the normal; w is the
// handedness against the summed bitangent.
void combinedGenerateTangents(const std::vector<uint32_t>& indices, uint32_t vertices, std::vector<uint8_t>& positionBytes,
                              size_t positionStride, size_t positionAt, size_t normalAt, size_t tangentAt,
                              std::vector<uint8_t>& uvBytes, size_t uvStride, size_t uvAt) {
    // Bitangents are summed outside the vertex bytes because only their sign against the normal
    // and tangent survives, in w.
    std::vector<Vector3> bitangents(vertices);
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const uint32_t c[3] = {indices[t], indices[t + 1], indices[t + 2]};
        Vector3 p[3];
        float st[3][2];
        for (int k = 0; k < 3; ++k) {
            const float* pos = combinedFloats(positionBytes, positionStride, positionAt, c[k]);
            p[k] = {pos[0], pos[1], pos[2]};
            const float* uv = combinedFloats(uvBytes, uvStride, uvAt, c[k]);
            st[k][0] = uv[0];
            st[k][1] = uv[1];
        }
        // Solves the two edges for the directions in which s and t grow. With texture corners
        // (0,0), (1,0), (0,1) the determinant is 1, the tangent is exactly e1 and the bitangent
        // exactly e2.
        const float ds1 = st[1][0] - st[0][0], dt1 = st[1][1] - st[0][1];
        const float ds2 = st[2][0] - st[0][0], dt2 = st[2][1] - st[0][1];
        const float det = ds1 * dt2 - ds2 * dt1;
        // A triangle without area in texture space has no direction to offer and would divide by
        // zero; its vertices rely on their other triangles.
        if (det == 0.0f) continue;
        const float r = 1.0f / det;
        const Vector3 e1 = p[1] - p[0], e2 = p[2] - p[0];
        const Vector3 tangent = (e1 * dt2 - e2 * dt1) * r;
        const Vector3 bitangent = (e2 * ds1 - e1 * ds2) * r;
        for (uint32_t v : c) {
            float* out = combinedFloats(positionBytes, positionStride, tangentAt, v);
            // Adds onto the tangent bytes themselves, which therefore have to be zero on entry.
            // combine() sees to that by clearing its key before it fills each corner.
            out[0] += tangent.x, out[1] += tangent.y, out[2] += tangent.z;
            bitangents[v] += bitangent;
        }
    }
    for (uint32_t v = 0; v < vertices; ++v) {
        const float* normal = combinedFloats(positionBytes, positionStride, normalAt, v);
        float* out = combinedFloats(positionBytes, positionStride, tangentAt, v);
        const Vector3 n{normal[0], normal[1], normal[2]};
        Vector3 t{out[0], out[1], out[2]};
        const float nt = n.x * t.x + n.y * t.y + n.z * t.z;
        // Removes the part of t that runs along n, which leaves t perpendicular when n has unit
        // length.
        t = t - n * nt;
        t.normalize();
        const Vector3 b = bitangents[v];
        const Vector3 nxt = n.cross(t);
        out[0] = t.x, out[1] = t.y, out[2] = t.z;
        // For n = (0,0,1) and t = (1,0,0) the cross product is (0,1,0); a summed bitangent of
        // (0,-2,0) gives -2 and so w = -1, a mirrored mapping. A sum of exactly 0 counts as +1.
        out[3] = nxt.x * b.x + nxt.y * b.y + nxt.z * b.z < 0.0f ? -1.0f : 1.0f;
    }
}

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
    // The first part decides even after an error was reported. A later part without the stream
    // gets zero bytes for it, and a stream that only later parts have is not copied.
    return first;
}

// The triangles of an index group that its bytes hold (a count beyond them is not trusted).
size_t combinedTriangles(const IndexGroup& group) {
    // Bytes of one triangle: two indices per corner at two bytes each make 3 * 2 * 2 = 12, so 100
    // bytes hold 8 triangles even when triangleCount says 10. Raising both factors to at least 1
    // keeps the division below from dividing by zero.
    const size_t row = 3u * static_cast<size_t>(std::max(group.indicesPerCorner, 1)) * static_cast<size_t>(std::max(group.bytesPerIndex, 1));
    return std::min(static_cast<size_t>(std::max(group.triangleCount, 0)), group.data.size() / row);
}

// One material's run in the final index list. The counts are summed over all parts first; the
// offsets can only be set after that.
struct CombinedGroup {
    const ModelMaterial* source = nullptr;
    Material* material = nullptr;
    uint32_t offset = 0; // in indices
    uint32_t count = 0;
};

// The bytes of one vertex in both streams; equal keys weld.
struct CombinedKeyHash {
    // Bytes 1 and 2 hash to (17 * 31 + 1) * 31 + 2 = 16370. The hash only picks the bucket; the
    // map still compares whole keys, so a collision cannot weld two different vertices.
    size_t operator()(const std::string& key) const {
        uint64_t h = 17;
        for (unsigned char c : key) h = h * 31 + c;
        return static_cast<size_t>(h);
    }
};

// Transposed inverse, which keeps normals perpendicular to surfaces under uneven scaling: a scale
// of 2 along x becomes 0.5 for the normal's x. A matrix that cannot be inverted is returned
// unchanged.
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

// Meshes and geometry already handed out live on through their shared pointers; only the cache
// lets go of them.
void CombinedMeshCache::clear() { entries_.clear(); }

// Matches the same parts in the same order, with matrices equal in all 16 elements and no
// tolerance. A request without matrices never matches an entry that has them, not even identity
// ones.
CombinedMeshCache::Entry* CombinedMeshCache::find(const ModelMesh* const* parts, size_t count, const Matrix4* partMatrices) {
    for (Entry& e : entries_) {
        if (e.parts.size() != count || e.withMatrices != (partMatrices != nullptr)) continue;
        // Reads as many pointers from parts as the entry holds, which is within bounds only
        // because the sizes were compared first.
        bool same = std::equal(e.parts.begin(), e.parts.end(), parts);
        for (size_t i = 0; same && partMatrices != nullptr && i < count; ++i) {
            for (int k = 0; k < 16; ++k) same = same && e.matrices[i].m[k] == partMatrices[i].m[k];
        }
        // A part of another file that took the place of a freed one is not the same part.
        for (size_t i = 0; same && i < count; ++i) same = e.partNames[i] == parts[i]->name;
        if (same) return &e;
    }
    return nullptr;
}

// Adds an entry without looking for an equal one, so callers run find() first. The names are
// copied beside the pointers so that find() can tell when an address has been reused.
CombinedMeshCache::Entry& CombinedMeshCache::keep(const ModelMesh* const* parts, size_t count, const Matrix4* partMatrices) {
    Entry e;
    e.parts.assign(parts, parts + count);
    for (size_t i = 0; i < count; ++i) e.partNames.push_back(parts[i]->name);
    e.withMatrices = partMatrices != nullptr;
    if (partMatrices != nullptr) e.matrices.assign(partMatrices, partMatrices + count);
    entries_.push_back(std::move(e));
    return entries_.back();
}

// Needs no device and covers only parts without extra matrices. It shares its entries with
// build(), so geometry that build() kept for the same parts is returned without combining again.
std::shared_ptr<const CombinedGeometry> CombinedMeshCache::geometry(ModelResource& resource, const ModelMesh* const* parts,
                                                                    size_t count) {
    if (count == 0 || parts == nullptr) return nullptr;
    for (size_t i = 0; i < count; ++i) {
        if (parts[i] == nullptr) return nullptr;
    }
    if (Entry* e = find(parts, count, nullptr); e != nullptr && e->geometry != nullptr) return e->geometry;
    std::shared_ptr<const CombinedGeometry> made = combine(resource, parts, count, nullptr, nullptr, nullptr);
    if (made == nullptr) return nullptr;
    Entry* e = find(parts, count, nullptr);
    (e != nullptr ? *e : keep(parts, count, nullptr)).geometry = made;
    return made;
}

std::shared_ptr<Mesh> CombinedMeshCache::build(ModelResource& resource, const std::shared_ptr<ql3dContext>& device,
                                               const ModelMesh* const* parts, size_t count, const ModelMaterial* onlyMaterial,
                                               const ModelMaterial* exceptMaterial, const Matrix4* partMatrices) {
    // The entries do not record the material filters, so a filtered mesh must neither be looked up
    // nor kept; it is combined and uploaded on each call.
    const bool cached = onlyMaterial == nullptr && exceptMaterial == nullptr;
    if (cached && count != 0 && parts != nullptr && std::find(parts, parts + count, nullptr) == parts + count) {
        // Comes before the device check, so a mesh already built is returned even when no device
        // is passed.
        if (const Entry* e = find(parts, count, partMatrices); e != nullptr && e->mesh != nullptr) return e->mesh;
    }
    if (count == 0 || parts == nullptr || !device) return nullptr;
    for (size_t i = 0; i < count; ++i) {
        if (parts[i] == nullptr) return nullptr;
    }
    std::shared_ptr<const CombinedGeometry> geometry;
    if (cached) {
        // An entry may hold geometry without a mesh when geometry() made it; then only the upload
        // is left to do.
        if (const Entry* e = find(parts, count, partMatrices); e != nullptr) geometry = e->geometry;
    }
    if (geometry == nullptr) geometry = combine(resource, parts, count, onlyMaterial, exceptMaterial, partMatrices);
    if (geometry == nullptr) return nullptr;
    std::shared_ptr<Mesh> mesh = upload(*geometry, device);
    if (mesh == nullptr) return nullptr;
    // Reached only after a successful upload, so a failure stores nothing here and the next call
    // tries again.
    if (cached) {
        Entry* e = find(parts, count, partMatrices);
        Entry& kept = e != nullptr ? *e : keep(parts, count, partMatrices);
        kept.geometry = geometry;
        kept.mesh = mesh;
    }
    return mesh;
}

// Passes the second stream only for skinned geometry. Both the vertex and the index upload must
// succeed; otherwise the mesh is dropped and null is returned.
std::shared_ptr<Mesh> CombinedMeshCache::upload(const CombinedGeometry& geometry, const std::shared_ptr<ql3dContext>& device) {
    auto mesh = Mesh::createEmpty(device);
    if (mesh == nullptr ||
        !mesh->setVertexStreams(geometry.vertexCount, geometry.bytesA, geometry.layoutA, geometry.skinned ? geometry.bytesB : nullptr,
                                geometry.skinned ? geometry.layoutB : VertexLayout{}, true)) {
        return nullptr;
    }
    std::vector<MeshDrawRange> ranges;
    // Decided by the number of indices, not of vertices. Each vertex was created by at least one
    // index, so 65535 indices reach vertex 65534 at most, and the narrowing to 16 bits below loses
    // nothing.
    const bool wide = geometry.indices.size() >= 65536;
    const uint32_t width = wide ? 4 : 2;
    for (const CombinedGeometry::Range& r : geometry.ranges) {
        // The geometry keeps its materials const, but prepare() is called on the material itself,
        // hence the cast.
        Material* material = const_cast<ModelMaterial*>(r.material)->prepare(device, geometry.layoutA);
        // Ranges are counted in indices while the draw range gets a byte offset: first = 300
        // becomes 600 with 2-byte indices and 1200 with 4-byte ones.
        ranges.push_back(MeshDrawRange{r.first * width, r.count, material});
    }
    const auto total = static_cast<uint32_t>(geometry.indices.size());
    bool ok = false;
    if (wide) {
        ok = mesh->setIndices(total, true, geometry.indices.data(), ranges);
    } else {
        std::vector<uint16_t> narrow(geometry.indices.begin(), geometry.indices.end());
        ok = mesh->setIndices(total, false, narrow.data(), ranges);
    }
    return ok ? mesh : nullptr;
}

// Works in passes that depend on each other: count the indices per material, fix the layouts, weld
// the corners, generate missing tangents, then sort. The count must be at least 1 and no part
// null, which both callers check. Returns null when no triangle is left, when there are too many
// indices for 32 bits, or when the first part has no usable positions; other mismatches are
// reported and worked around.
std::shared_ptr<const CombinedGeometry> CombinedMeshCache::combine(ModelResource& resource, const ModelMesh* const* parts,
                                                                   size_t count, const ModelMaterial* onlyMaterial,
                                                                   const ModelMaterial* exceptMaterial,
                                                                   const Matrix4* partMatrices) {
    // Materials: one group per material in order of first appearance; the total index count.
    bool skinned = false;
    bool tangentsWanted = false;
    std::vector<CombinedGroup> groups;
    std::vector<std::vector<int>> groupOf(count); // per part and index group: the material group (-1: left out)
    uint64_t total = 0;
    for (size_t p = 0; p < count; ++p) {
        skinned = skinned || parts[p]->skinVertexCount != 0;
        for (const auto& group : parts[p]->indexGroups) {
            ModelMaterial* material = resource.findMaterial(group->materialName);
            // Stays -1 when the material is missing or filtered out, and the group's triangles are
            // then skipped in the welding pass.
            int slot = -1;
            if (material == nullptr) {
                reportError(String(("combined mesh of " + std::string(resource.name().view()) + ": no material " +
                                    std::string(group->materialName.view()) + " for " + std::string(parts[p]->name.view()))
                                       .c_str()));
            } else if ((onlyMaterial == nullptr || material == onlyMaterial) && (exceptMaterial == nullptr || material != exceptMaterial)) {
                // Changes the resource's own material, so the bit stays set after this call.
                if (!parts[p]->bones.empty() && optionalGpuPathEnabled()) material->setFlags(material->featureFlags() | kCombinedGpuSkinned);
                if ((material->featureFlags() & kCombinedNeedsTangents) != 0) {
                    tangentsWanted = true;
                    // Only reported: the part is still merged, and its absent normals or texture
                    // coordinates become zero bytes if the first part has them.
                    if (parts[p]->findStream("NORMAL") == nullptr || parts[p]->findStream("TEXCOORD_0") == nullptr) {
                        reportError(String(("combined mesh of " + std::string(resource.name().view()) + ": material " +
                                            std::string(material->name.view()) + " needs tangents, part " +
                                            std::string(parts[p]->name.view()) + " lacks normals or texture coordinates")
                                               .c_str()));
                    }
                }
                for (size_t g = 0; g < groups.size(); ++g) {
                    // Groups from different parts that use the same material share one slot, so
                    // the result gets one range for it.
                    if (groups[g].source == material) slot = static_cast<int>(g);
                }
                if (slot < 0) {
                    slot = static_cast<int>(groups.size());
                    groups.push_back(CombinedGroup{material, nullptr, 0, 0});
                    // Without a shader key the range cannot pick its program; the range is kept, the
                    // material's own draw state decides later.
                    if (material->shaderKey.isEmpty()) {
                        reportError(String(("combined mesh of " + std::string(resource.name().view()) + ": material " +
                                            std::string(material->name.view()) + " of " +
                                            std::string(parts[p]->name.view()) + " has no shader key")
                                               .c_str()));
                    }
                }
                // The welding pass loops over the same combinedTriangles() value. The two have to
                // agree, or the groups' runs in the index list would overlap or leave holes.
                groups[static_cast<size_t>(slot)].count += 3u * static_cast<uint32_t>(combinedTriangles(*group));
                total += 3u * static_cast<uint64_t>(combinedTriangles(*group));
            }
            groupOf[p].push_back(slot);
        }
    }
    // Indices are addressed with 32-bit offsets. A per-group count that wrapped on the way is
    // caught here too, because the 64-bit total is then over the limit.
    if (total == 0 || total > 0xFFFFFFFFull) return nullptr;
    // Layouts: stream A the unskinned attributes, stream B (skinned results) what skinning rewrites.
    VertexLayout layoutA, layoutB;
    const VertexStream* sources[std::size(kCombinedAttributes)] = {};
    size_t offsets[std::size(kCombinedAttributes)] = {};
    bool inB[std::size(kCombinedAttributes)] = {};
    bool tangentsCarried = false;
    for (size_t a = 0; a < std::size(kCombinedAttributes); ++a) {
        const CombinedAttribute& attribute = kCombinedAttributes[a];
        const bool tangent = a == kCombinedTangent;
        // Tangents are laid out only when an included material wants them and normals were taken,
        // since generating them needs a normal per vertex.
        if (tangent && (!tangentsWanted || sources[kCombinedNormal] == nullptr)) continue;
        const VertexStream* stream = combinedPartsAttribute(resource, parts, count, attribute.name);
        // Set before the component check below. A tangent stream that is too short gets no place
        // in the layout, and this flag then also stops the generation step from writing to one.
        tangentsCarried = tangentsCarried || (tangent && stream != nullptr);
        if (tangent && stream == nullptr) {
            // Generated below: the attribute is laid out all the same.
            inB[a] = skinned && attribute.skinnedStream;
            VertexLayout& layout = inB[a] ? layoutB : layoutA;
            // The stride before add() is where the new attribute starts: after a position and a
            // normal of three floats each, the tangent begins at byte 24.
            offsets[a] = layout.stride;
            layout.add(attribute.semantic, attribute.format, inB[a] ? 1 : 0, -1);
            continue;
        }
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
            // A stream with too few components is left out entirely; one with more than needed is
            // taken and cut when copied.
            continue;
        }
        sources[a] = stream;
        inB[a] = skinned && attribute.skinnedStream;
        VertexLayout& layout = inB[a] ? layoutB : layoutA;
        offsets[a] = layout.stride;
        layout.add(attribute.semantic, format, inB[a] ? 1 : 0, -1);
    }
    // Nothing can be built without positions, for example when the first part's position stream
    // has only two components.
    if (sources[0] == nullptr) return nullptr;
    size_t jointsAt = 0, weightsAt = 0;
    // Joints and weights go behind the other attributes of stream B: 4 bytes of joint numbers,
    // then up to four 2-byte weights.
    if (skinned) {
        jointsAt = layoutB.stride;
        layoutB.add(VertexSemantic::kJoints, 3, 1, -1);
        weightsAt = layoutB.stride;
        layoutB.add(VertexSemantic::kWeights, 21, 1, -1);
        layoutB.bufferIndex = 1;
    }
    const size_t strideA = layoutA.stride, strideB = layoutB.stride;
    for (size_t g = 0; g < groups.size(); ++g) {
        // Running sum: counts of 6, 9 and 3 give offsets 0, 6 and 15.
        groups[g].offset = g == 0 ? 0 : groups[g - 1].offset + groups[g - 1].count;
    }
    std::vector<uint32_t> fill(groups.size(), 0);
    std::vector<uint32_t> indices(total, 0);
    auto bytesA = std::make_shared<std::vector<uint8_t>>();
    auto bytesB = std::make_shared<std::vector<uint8_t>>();
    std::unordered_map<std::string, uint32_t, CombinedKeyHash> welded;
    // The index total is an upper bound for the vertices, so the map never has to rehash while
    // welding.
    welded.reserve(total);
    // One complete vertex as raw bytes, stream A followed by stream B. It serves both as the map
    // key and as the data to append.
    std::string key(strideA + strideB, '\0');
    uint32_t vertices = 0;
    for (size_t p = 0; p < count; ++p) {
        const ModelMesh& mesh = *parts[p];
        Matrix4 place = mesh.transform;
        // The part's own transform applies first, then the caller's matrix.
        if (partMatrices != nullptr) place = partMatrices[p] * place;
        // The inverse transpose of a product is the product of the inverse transposes in the same
        // order, so this matches how place is composed.
        const Matrix4 normalPlace = partMatrices != nullptr
                                        ? combinedNormalMatrix(partMatrices[p], true) * combinedNormalMatrix(mesh.transform, false)
                                        : combinedNormalMatrix(mesh.transform, false);
        for (size_t gi = 0; gi < mesh.indexGroups.size(); ++gi) {
            const int slot = groupOf[p][gi];
            if (slot < 0) continue;
            const IndexGroup& group = *mesh.indexGroups[gi];
            const size_t columns = static_cast<size_t>(std::max(group.indicesPerCorner, 1));
            for (size_t row = 0; row < 3u * combinedTriangles(group); ++row) {
                // Anything skipped below must read as zero. Bytes left from the previous corner
                // would keep equal vertices from welding and give generated tangents a wrong
                // starting sum.
                std::fill(key.begin(), key.end(), '\0');
                uint32_t positionVertex = 0;
                for (size_t a = 0; a < std::size(kCombinedAttributes); ++a) {
                    // Decides only whether the attribute has a place in the layout; the values
                    // come from this part's own stream.
                    const VertexStream* source = sources[a];
                    if (source == nullptr) continue;
                    const VertexStream* own = mesh.findStream(kCombinedAttributes[a].name);
                    // A corner may carry several indices, and streamFlags is used as the column
                    // for this attribute. With two columns, row 4 and column 1 read index 4 * 2 +
                    // 1 = 9. A column beyond the last is pulled back to the last.
                    const size_t column = own != nullptr ? std::min(static_cast<size_t>(std::max(own->streamFlags, 0)), columns - 1) : 0;
                    const uint32_t vertex = group.indexAt(row * columns + column);
                    // Joints and weights have no column of their own; they are looked up with the
                    // position's index.
                    if (a == 0) positionVertex = vertex;
                    char* out = key.data() + (inB[a] ? strideA : 0) + offsets[a];
                    if (own == nullptr || vertex >= static_cast<uint32_t>(own->vertexCount)) continue;
                    if (a == kCombinedColour) {
                        for (int c = 0; c < own->componentCount && c < 4; ++c) {
                            // Clamped first because converting a float outside the byte range is
                            // undefined. The fraction is cut off: 0.5 * 255 = 127.5 is stored as
                            // 127.
                            const float v = std::clamp(combinedValue(*own, vertex, static_cast<size_t>(c)), 0.0f, 1.0f);
                            out[c] = static_cast<char>(static_cast<uint8_t>(v * 255.0f));
                        }
                        continue;
                    }
                    float values[4] = {};
                    // Limited by the table as well as by the part's stream, so a stream with extra
                    // components cannot run past values or into the next attribute.
                    const size_t n = std::min<size_t>(kCombinedAttributes[a].components, static_cast<size_t>(std::max(own->componentCount, 0)));
                    for (size_t c = 0; c < n; ++c) values[c] = combinedValue(*own, vertex, c);
                    if (a == 0) {
                        const Vector3 v = place.transformPoint({values[0], values[1], values[2]});
                        values[0] = v.x, values[1] = v.y, values[2] = v.z;
                    } else if (a == kCombinedNormal || a == kCombinedTangent) {
                        // Only the first three values are turned; a tangent's fourth, its
                        // handedness, is copied unchanged.
                        const Vector3 v = normalPlace.transformDirection({values[0], values[1], values[2]});
                        values[0] = v.x, values[1] = v.y, values[2] = v.z;
                    }
                    std::memcpy(out, values, n * sizeof(float));
                }
                if (skinned && positionVertex < mesh.jointWords.size()) {
                    std::memcpy(key.data() + strideA + jointsAt, &mesh.jointWords[positionVertex], 4);
                    // Stops at the end of the weights, leaving zeros for those that are absent.
                    for (size_t w = 0; w < 4 && positionVertex * 4 + w < mesh.weights.size(); ++w) {
                        std::memcpy(key.data() + strideA + weightsAt + 2 * w, &mesh.weights[positionVertex * 4 + w], 2);
                    }
                }
                // Corners weld only when all their bytes match, across parts and materials alike.
                // A flat quad of two triangles has 6 corners but adds 4 vertices, giving indices
                // such as 0 1 2 0 2 3. The number offered here is used only if the key is new.
                auto [it, added] = welded.try_emplace(key, vertices);
                if (added) {
                    bytesA->insert(bytesA->end(), key.begin(), key.begin() + static_cast<std::ptrdiff_t>(strideA));
                    bytesB->insert(bytesB->end(), key.begin() + static_cast<std::ptrdiff_t>(strideA), key.end());
                    ++vertices;
                }
                const auto g = static_cast<size_t>(slot);
                // Each group has its own fill position, so triangles of one material end up side
                // by side even when its parts are not neighbours.
                indices[groups[g].offset + fill[g]++] = it->second;
            }
        }
    }
    const bool tangentLaidOut = tangentsWanted && sources[kCombinedNormal] != nullptr;
    // Runs after welding, so a vertex averages over all triangles that share it. Without texture
    // set 0 the laid-out tangents stay zero.
    if (tangentLaidOut && !tangentsCarried && sources[kCombinedUv0] != nullptr) {
        // Position, normal and tangent move to stream B together, so one buffer serves all three;
        // texture coordinates stay in stream A.
        std::vector<uint8_t>& tangentBytes = inB[kCombinedTangent] ? *bytesB : *bytesA;
        const size_t tangentStride = inB[kCombinedTangent] ? strideB : strideA;
        combinedGenerateTangents(indices, vertices, tangentBytes, tangentStride, offsets[0], offsets[kCombinedNormal],
                                 offsets[kCombinedTangent], *bytesA, strideA, offsets[kCombinedUv0]);
    }
    // Depth-sorted materials: their triangles ordered once, nearest the point (0, 0, -1000) first.
    const std::vector<uint8_t>& positionBytes = inB[0] ? *bytesB : *bytesA;
    const size_t positionStride = inB[0] ? strideB : strideA;
    for (const CombinedGroup& g : groups) {
        // Fewer than 6 indices is a single triangle at most, with nothing to reorder.
        if (!g.source->needsSorting() || g.count < 6) continue;
        const size_t triangles = g.count / 3;
        std::vector<std::pair<float, size_t>> keyed(triangles);
        for (size_t t = 0; t < triangles; ++t) {
            Vector3 centroid;
            for (int k = 0; k < 3; ++k) {
                const float* pos = reinterpret_cast<const float*>(positionBytes.data() +
                                                                   indices[g.offset + 3 * t + static_cast<size_t>(k)] * positionStride +
                                                                   offsets[0]);
                centroid += Vector3{pos[0], pos[1], pos[2]};
            }
            centroid *= 0.33333334f;
            // Squared distance is enough for ordering. A centroid at the origin gives 1000000 and
            // one at z = -10 gives 990 * 990 = 980100, so the second is drawn first.
            const Vector3 d = Vector3{0.0f, 0.0f, -1000.0f} - centroid;
            keyed[t] = {d.lengthSquared(), t};
        }
        // Stable, so triangles at equal distance keep the order in which they were merged.
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        std::vector<uint32_t> sorted(g.count);
        for (size_t t = 0; t < triangles; ++t) {
            // Moves whole triangles and keeps the order of their three corners, so the winding
            // does not change.
            for (int k = 0; k < 3; ++k) sorted[3 * t + static_cast<size_t>(k)] = indices[g.offset + 3 * keyed[t].second + static_cast<size_t>(k)];
        }
        // Written back within the group's own run, so the offsets and counts of the ranges below
        // still hold.
        std::copy(sorted.begin(), sorted.end(), indices.begin() + g.offset);
    }
    auto made = std::make_shared<CombinedGeometry>();
    made->vertexCount = vertices;
    made->skinned = skinned;
    made->layoutA = layoutA;
    made->layoutB = layoutB;
    made->bytesA = std::move(bytesA);
    made->bytesB = std::move(bytesB);
    made->indices = std::move(indices);
    // Ranges follow the order in which materials first appeared. They store plain material
    // pointers, so the materials must outlive any later upload of this geometry.
    for (const CombinedGroup& g : groups) made->ranges.push_back(CombinedGeometry::Range{g.source, g.offset, g.count});
    return made;
}

} // namespace ql
