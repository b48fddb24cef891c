#pragma once

#include <string>

#include "json/gltf/GltfDocument.h"
#include "json/gltf/GltfLoader.h"

namespace ql {

// Checks a document whose buffers hold their bytes, before anything reads elements from it:
// - every index into the document's lists is in range (-1 where it means "none"): the default scene,
//   scene roots, node children, cameras, meshes and skins, primitive attributes, indices, materials and
//   morph targets, skin joints, inverse bind matrices and skeletons, texture samplers and images,
//   material texture references, animation channels' samplers and nodes, animation samplers'
//   accessors, accessors' buffer views, buffer views' buffers, and the buffer view of an image without
//   uri;
// - the nodes form a forest (no node is the child of two nodes or its own ancestor);
// - every buffer holds at least byteLength bytes, every buffer view lies inside its buffer with a stride
//   of 0 or a multiple of 4 from 4 to 252;
// - every accessor has a known component type and type; one with a buffer view has all its elements
//   inside the view, aligned to its component size, with a stride no smaller than an element; one without
//   stays within the buffer-length limit;
// - sparse storage: count within the accessor's, unsigned index type, indices and values inside their
//   views, and every stored index below the accessor's count.
// False with the first failure's text in `error`; nothing is reported here.
bool validateGltfDocument(const GltfDocument& document, const GltfLoadLimits& limits, std::string& error);

} // namespace ql
