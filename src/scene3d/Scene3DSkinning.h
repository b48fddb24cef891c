#pragma once

#include <cstdint>
#include <functional>

// CPU skinning of the skinned parts of a 3-D view. Each frame its owner prepares every bound part on the
// main thread (bind-pose streams read once, the device buffer of the result made), a worker skins them
// (joint matrices from the view's pose, up to four influences a vertex into the part's CPU copy), and at
// the start of the next frame, before the pose changes again, the main thread finishes them: the CPU copy
// goes into the device buffer and the result's box becomes the part's bounds.

namespace ql {

class ModelMesh;
class Scene3DModelView;
class Skeleton;
class ql3dContext;
struct Scene3DSkinBinding;

// Main thread. Reads the mesh's bind-pose positions, normals and tangents once, makes the output buffer
// (vertex count x output stride bytes) through `device` when missing (none without a device) and marks
// the result pending. False, nothing pending, when the mesh has no vertices whose influences and
// positions agree.
bool prepareCpuSkin(const Skeleton& pose, const ModelMesh& mesh, Scene3DSkinBinding& binding, ql3dContext* device);
// Any thread, on a prepared binding (else nothing): joint matrices = pose node world x inverse bind per
// bone (identity for a bone the pose lacks), their transposed inverses when the mesh has normals (a
// singular joint keeps its uninverted copy), then every vertex skinned into the CPU copy, its box into
// cpuBounds. Reads the pose, writes only the binding.
void skinCpu(const Skeleton& pose, const ModelMesh& mesh, Scene3DSkinBinding& binding);
// Main thread, on a pending binding: the CPU copy into the output buffer, bounds = cpuBounds with its
// centre, the result valid and no longer pending, frameToken = the device's frame value (0 without one).
void finishCpuSkin(const Skeleton& pose, const ModelMesh& mesh, Scene3DSkinBinding& binding, ql3dContext* device);
// The three in order.
void skinPartOnCpu(const Skeleton& pose, const ModelMesh& mesh, Scene3DSkinBinding& binding, ql3dContext* device);

// The skinned mesh that a draw-list part's model node carries (null when none or it has no bones).
const ModelMesh* skinnedMeshOfPart(const Scene3DModelView& view, size_t part);
// prepareCpuSkin for every bound skinned part of the view; the number of parts prepared.
int prepareViewCpuSkin(Scene3DModelView& view, ql3dContext* device);
// The worker's task: skinCpu for every prepared part of the view. Its answer, run on the main thread,
// finishes every pending part and gives each its skinned box as the draw-list part's skin bounds. The view
// and its pose must stay unchanged until that answer has run.
std::function<void()> skinViewCpuTask(Scene3DModelView& view, ql3dContext* device);

} // namespace ql
