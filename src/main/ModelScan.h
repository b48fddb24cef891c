#pragma once

#include <string>
#include <vector>

#include "core/String.h"

namespace ql {

struct ModelEntrySummary;

// Imports every model file (.qlm, .gltf, .glb) of folder/models through the registry's model file kind and
// prints one line per file; returns the files that failed.
int scanModels(const std::string& folder);

// The data checker's reader of model files: for a binary model file each part with meshes, by name, with
// how many of its meshes have triangles (false when the file does not import); other files go to the glTF
// summary reader (datatools/ModelSummaryReader.h).
bool readModelFileSummary(const String& path, std::vector<ModelEntrySummary>& entries);

} // namespace ql
