#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "core/Matrix4.h"

// Several meshes of one loaded model merged into one device mesh: each part's node transform (and an
// optional extra matrix per part) baked into its positions and normals, identical vertices welded, the
// triangles grouped by material into one draw range each (in the order the materials first appear). A
// skinned result keeps position, normal, joints and weights in a second stream, which skinning rewrites.
// Unfiltered results are kept in the cache, so that the same parts with the same matrices give the same
// mesh. Main thread.

namespace ql {

class Mesh;
class ModelMaterial;
class ModelMesh;
class ModelResource;
class ql3dContext;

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
    size_t size() const { return entries_.size(); }
    // Releases every kept mesh, in the order they were made.
    void clear();
    ~CombinedMeshCache() { clear(); }

private:
    struct Entry {
        std::vector<const ModelMesh*> parts;
        std::vector<Matrix4> matrices; // empty: none given
        bool withMatrices = false;
        std::shared_ptr<Mesh> mesh;
    };
    std::vector<Entry> entries_;
};

} // namespace ql
