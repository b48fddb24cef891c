#pragma once

#include <cstdint>

#include "models/ModelImporter.h"

namespace ql {

// Imports a glTF 2.0 document (a JSON text, or a GLB container by its magic) into the resource, by the same
// rules as the binary importer: the landed glTF reader checks the document (indices, buffers, accessor
// ranges), materials come from the shared material builder (through the installed MaterialFactory), and a
// document that does not read, or has no scene, fails the import with a message naming the path. External
// buffers are found beside `path`.
ImportResult importGltfModel(const uint8_t* bytes, uint64_t size, const String& path, ModelResource& resource,
                             MaterialSource* materialSource = nullptr);

} // namespace ql
