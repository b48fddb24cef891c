#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "core/Matrix4.h"
#include "core/String.h"
#include "render/device/RenderTypes.h"

// Several meshes of one loaded model merged into one device mesh: each part's node transform (and an
// optional extra matrix per part) baked into its positions and normals, identical vertices welded, the
// triangles grouped by material into one draw range each (in the order the materials first appear). A
// skinned result keeps position, normal, joints and weights in a second stream, which skinning rewrites.
// Unfiltered results are kept in the cache, so that the same parts with the same matrices give the same
// mesh; so is the merged geometry itself, which a caller drawing the vertices its own way (skinned on the
// CPU into a layout of its own) takes without a device. Main thread.

namespace ql {

class Mesh;
class ModelMaterial;
class ModelMesh;
class ModelResource;
class ql3dContext;

// The merged vertices and triangles as the cache made them: stream A the unskinned attributes, stream B
// (skinned results only) position, normal, joints and weights; the indices grouped into one range per
// material, in the order the materials first appear (first index and index count).
struct CombinedGeometry {
    struct Range {
        const ModelMaterial* material = nullptr;
        uint32_t first = 0;
        uint32_t count = 0;
    };
    uint32_t vertexCount = 0;
    bool skinned = false;
    VertexLayout layoutA, layoutB;
    std::shared_ptr<std::vector<uint8_t>> bytesA, bytesB;
    std::vector<uint32_t> indices;
    std::vector<Range> ranges;
};

class CombinedMeshCache {
public:
    // The mesh of `count` meshes of the resource (null when they hold no triangle); `onlyMaterial` /
    // `exceptMaterial` keep or drop one material's triangles (such a mesh is built anew every time and not
    // kept); `partMatrices` is null or one matrix per part.
    std::shared_ptr<Mesh> build(ModelResource& resource, const std::shared_ptr<ql3dContext>& device,
                                const ModelMesh* const* parts, size_t count, const ModelMaterial* onlyMaterial,
                                const ModelMaterial* exceptMaterial, const Matrix4* partMatrices);
    // One part, no filters, no matrices (always kept).
    std::shared_ptr<Mesh> forPart(ModelResource& resource, const std::shared_ptr<ql3dContext>& device, const ModelMesh* part) {
        return build(resource, device, &part, 1, nullptr, nullptr, nullptr);
    }
    // The merged geometry of `count` meshes, no filters, no matrices, without a device (null when they hold
    // no triangle); kept with the mesh build makes of the same meshes, so both share one merge.
    std::shared_ptr<const CombinedGeometry> geometry(ModelResource& resource, const ModelMesh* const* parts, size_t count);
    size_t size() const { return entries_.size(); }
    // Releases every kept mesh, in the order they were made.
    void clear();
    ~CombinedMeshCache() { clear(); }

private:
    struct Entry {
        std::vector<const ModelMesh*> parts;
        std::vector<String> partNames;
        std::vector<Matrix4> matrices; // empty: none given
        bool withMatrices = false;
        std::shared_ptr<const CombinedGeometry> geometry;
        std::shared_ptr<Mesh> mesh; // null while only the geometry was asked for
    };
    Entry* find(const ModelMesh* const* parts, size_t count, const Matrix4* partMatrices);
    Entry& keep(const ModelMesh* const* parts, size_t count, const Matrix4* partMatrices);
    static std::shared_ptr<const CombinedGeometry> combine(ModelResource& resource, const ModelMesh* const* parts, size_t count,
                                                           const ModelMaterial* onlyMaterial,
                                                           const ModelMaterial* exceptMaterial, const Matrix4* partMatrices);
    static std::shared_ptr<Mesh> upload(const CombinedGeometry& geometry, const std::shared_ptr<ql3dContext>& device);
    std::vector<Entry> entries_;
};

} // namespace ql
