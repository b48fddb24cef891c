#pragma once

#include <cstdint>
#include <vector>

#include "json/gltf/GltfDocument.h"
#include "models/ModelFile.h"

// Writing binary model files: the content tool (content/tools/model_convert.cpp) and test fixtures. The
// program itself only reads them.

namespace ql {

// The container around the tables and the binary chunk: lead-in ("glTF", version 2, total length), the
// tables' length (padded to 4 bytes) and "FLA2", the tables, the binary chunk's header and bytes.
std::vector<uint8_t> packModelFile(const modelfile::GltfT& root, const std::vector<uint8_t>& chunk);

// The binary model file of a glTF document: every table of ModelFile.fbs filled from the document's
// records; every buffer goes into the one binary chunk (4-byte aligned, buffer views moved accordingly);
// attribute maps and the materials' extensions objects (their material descriptions) become FlexBuffers
// maps; string enumerations become bytes in glTF's order. The identity matrix is left out.
std::vector<uint8_t> convertGltfToModelFile(const GltfDocument& document);

} // namespace ql
