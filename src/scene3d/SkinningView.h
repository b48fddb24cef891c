#pragma once

#include "models/ModelResource.h"
#include "models/RuntimeModel.h"
#include "models/Skeleton.h"
#include "render/graph/ModelInstance.h"

// The skinning view of a model: what the render graph's skinning pass reads. Its skins and bind-pose parts
// are made once from a run-time model and the loaded resource of the same file (the skinned meshes'
// vertices, packed joints, weights and bones); each frame copies the posed node matrices in.

namespace ql {

// One part and one skin per skinned mesh of the resource (float or 16-bit streams "POSITION", "NORMAL",
// "TANGENT"; packed joints and weights): the skin's joints are the model nodes named like the mesh's bones,
// which its joint words index, bound by name through the skin binding of the part's uploaded device mesh
// (the run-time model's node of the part's name) when it has one.
ModelInstance buildSkinningView(const RuntimeModel& model, const ModelResource& geometry);
// The model's node world matrices (transforms updated) as the view's node matrices.
void updateSkinningView(ModelInstance& view, const RuntimeModel& model);
// The same for a pose: skeleton node matrices in node order.
void updateSkinningView(ModelInstance& view, const Skeleton& pose);
// Each skin binding of the view takes the view's node matrices as its pose (its poses counted).
void poseSkinBindings(ModelInstance& view);
// The view's skins bound through their device meshes.
size_t skinBindingCount(const ModelInstance& view);
// Vertices over all parts.
size_t skinningViewVertexCount(const ModelInstance& view);

} // namespace ql
