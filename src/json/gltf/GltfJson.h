#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "json/gltf/GltfDocument.h"
#include "json/gltf/GltfLoader.h"

// The binding of the glTF records to parsed nlohmann-json values. Include it from .cpp files only (it
// brings the whole JSON library); json/gltf/GltfDocument.h and json/gltf/GltfLoader.h are the light
// headers.
//
// Reading rules, shared by every record:
// - A member is found by its exact glTF name. An optional member that is absent keeps the record's
//   default; a required member that is absent fails the read.
// - A record given as anything but a JSON object has no members: it keeps its defaults when it has no
//   required member, and fails the read otherwise.
// - Signed and unsigned 32-bit members and floats take a number or a boolean (1 / 0); a floating number
//   becomes an integer by truncation toward zero (saturating at the 64-bit range, then its low 32 bits,
//   like an integer); an integer keeps its low 32 bits; a float member takes the nearest float (numbers
//   beyond the float range saturate). Number-coded enumerations (component types, targets, filters,
//   wraps, the primitive mode) take numbers only, stored without a check against the listed codes.
//   Booleans take only booleans, texts only strings, lists only arrays, fixed arrays (the matrix,
//   rotation, scale, translation, colour factors) arrays of at least their length (further elements are
//   ignored), attribute maps only objects of numbers.
// - Enumerations given as texts compare case-sensitively; a text none of them names keeps the default.
// - After its members, every record keeps a deep copy of its object's `extensions` and `extras`.
// Any other kind than the one a member takes, null included, fails the read. A failed read stops at the
// first failure; the failure text names the member by its path in the document ("meshes[0].primitives[2]
// .mode: ..."). Nothing here throws or ends the process.

namespace ql {

using GltfJson = nlohmann::json;

struct GltfJsonStorage {
    GltfJson value;
};

// The kept value of a record as parsed JSON; null when nothing is kept.
const GltfJson* gltfJsonOf(const GltfJsonValue& kept);

// Copies the object's `extensions` and `extras` members (deeply) into the kept value; nothing for a value
// that is not an object, or an object with neither member.
void keepExtensionMembers(const GltfJson& value, GltfJsonValue& kept);

// Fills the document (which holds its defaults) from a parsed root. On a failure the document is left
// reset to its defaults, the failure is reported once through reportError (naming `sourceName` when it is
// given) and the result is false. Buffers' bytes are not touched (loadModelBuffers fills them).
bool readGltfDocument(const GltfJson& root, GltfDocument& document, const char* sourceName = nullptr);

// One record from a value, by the rules above, without a report: false with the failure text in `error`
// (when given). On failure the record may be partly filled.
bool readGltfRecord(const GltfJson& value, GltfAsset& out, std::string* error = nullptr);
bool readGltfRecord(const GltfJson& value, GltfAccessor& out, std::string* error = nullptr);
bool readGltfRecord(const GltfJson& value, GltfAccessorSparse& out, std::string* error = nullptr);
bool readGltfRecord(const GltfJson& value, GltfAnimation& out, std::string* error = nullptr);
bool readGltfRecord(const GltfJson& value, GltfAnimationSampler& out, std::string* error = nullptr);
bool readGltfRecord(const GltfJson& value, GltfBuffer& out, std::string* error = nullptr);
bool readGltfRecord(const GltfJson& value, GltfBufferView& out, std::string* error = nullptr);
bool readGltfRecord(const GltfJson& value, GltfCamera& out, std::string* error = nullptr);
bool readGltfRecord(const GltfJson& value, GltfImage& out, std::string* error = nullptr);
bool readGltfRecord(const GltfJson& value, GltfMaterial& out, std::string* error = nullptr);
bool readGltfRecord(const GltfJson& value, GltfMesh& out, std::string* error = nullptr);
bool readGltfRecord(const GltfJson& value, GltfNode& out, std::string* error = nullptr);
bool readGltfRecord(const GltfJson& value, GltfPrimitive& out, std::string* error = nullptr);
bool readGltfRecord(const GltfJson& value, GltfSampler& out, std::string* error = nullptr);
bool readGltfRecord(const GltfJson& value, GltfScene& out, std::string* error = nullptr);
bool readGltfRecord(const GltfJson& value, GltfSkin& out, std::string* error = nullptr);
bool readGltfRecord(const GltfJson& value, GltfTexture& out, std::string* error = nullptr);
bool readGltfRecord(const GltfJson& value, GltfTextureInfo& out, std::string* error = nullptr);
bool readGltfRecord(const GltfJson& value, GltfPbrMetallicRoughness& out, std::string* error = nullptr);

// The document loading step: a fresh document converted from the parsed root, then every buffer's bytes
// filled (from the container's binary chunk, a base64 data URI or a file beside the model, see
// GltfLoadContext), then the whole document checked (json/gltf/GltfValidation.h). Any failure is reported
// once and gives false with `out` reset to an empty document.
bool loadModelBuffers(const GltfJson& root, const GltfLoadContext& context, GltfDocument& out);
// The same, returning the document (empty on failure).
GltfDocument loadModelBuffers(const GltfJson& root, const GltfLoadContext& context);

} // namespace ql
