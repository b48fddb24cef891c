#pragma once

#include <vector>

#include "core/String.h"
#include "datatools/DataCheckerRules.h"

// The data checker's reader of model files (glTF: a JSON text or a GLB container, told apart by the
// container's magic). The file is loaded through the resource registry (as bytes) and parsed by the glTF
// loader; each mesh of the document is one entry, named like the mesh, and its primitives are its parts.
// A part is in use when a node of the document places its mesh: a mesh that no node shows draws nothing.

namespace ql {

// Loads the model file at the path (as table 44 names it) now and summarises it; false when it cannot be
// loaded or is no valid glTF document (the loader has reported why).
bool readModelSummary(const String& path, std::vector<ModelEntrySummary>& entries);

// Registers the model file kinds with the resource factory and installs readModelSummary as the checker's
// model reader.
void installModelSummaryReader();

} // namespace ql
