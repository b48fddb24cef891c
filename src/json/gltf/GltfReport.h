#pragma once

#include <string>

// Failure texts of the glTF library (internal to json/gltf).

namespace ql {

// printf-style formatting into a std::string.
std::string gltfFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The one report of a rejected document: reportError with the document's name (or a placeholder) and the
// failure text.
void reportGltfFailure(const std::string& sourceName, const std::string& message);

} // namespace ql
