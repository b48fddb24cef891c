#pragma once

#include <memory>
#include <vector>

#include "render/Mesh.h"

// The triangles of a loaded model as one device mesh in the batch vertex layout (positions, texture
// coordinates and white colours; every index group expanded into a triangle list), each part's meshes
// placed by the part's rest pose and its parents'.

namespace ql {

class ModelResource;
class ql3dContext;

struct ModelDrawMesh {
    std::shared_ptr<Mesh> mesh;
    uint32_t triangles = 0;
    float bounds[6] = {0, 0, 0, 0, 0, 0}; // min x, y, z, max x, y, z of the placed vertices
};

// Null mesh (triangles 0) for a model without triangles or without a device.
ModelDrawMesh buildModelDrawMesh(const std::shared_ptr<ql3dContext>& device, const ModelResource& model);

} // namespace ql
