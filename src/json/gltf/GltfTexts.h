#pragma once

#include <cstdint>

// The stored texts of the glTF library: default values, recognised URI forms, the keys and names of the
// engine material description, and the failure messages. Member names of glTF documents are glTF's own
// and live with the readers.

namespace ql::gltf_texts {

// Version of a fresh asset record (replaced by every document's required version).
constexpr const char* kDefaultAssetVersion = "2.0";

// Buffer data URIs that carry base64 bytes; the payload starts after the comma that follows.
constexpr const char* kOctetStreamDataUri = "data:application/octet-stream;base64"; // 36 bytes

// hasExtensionMember: the kept member it looks under, and the extension whose primitives are skipped
// (mesh compression the importer does not decode).
constexpr const char* kKeptExtensionsKey = "extensions";
constexpr const char* kSkippedPrimitiveExtension = "KHR_draco_mesh_compression";

// Texture paths of materials (textureUriForIndex): a uri equal to kNoTextureUri is passed on as it is;
// a path without kTextureOptionMarker gets kTexturePathSuffix (repeat wrapping, glTF's default).
constexpr const char* kNoTextureUri = "-";
constexpr char kTextureOptionMarker = '#';
constexpr const char* kTexturePathSuffix = "#repeat";

// The engine material description inside a glTF material: extensionsAndExtras[kMaterialContainer]
// [kMaterialDescriptionKey].
constexpr const char* kMaterialContainer = "extensions";
constexpr const char* kMaterialDescriptionKey = "QL_engine_material";
constexpr const char* kMaterialKindKey = "shader"; // 6 bytes
constexpr const char* kMaterialModeKey = "blendMode"; // 9 bytes
constexpr const char* kMaterialNameKey = "name";
constexpr const char* kMaterialFlagsKey = "features";
constexpr const char* kMaterialParametersKey = "parameters";
constexpr const char* kMaterialTextureIndexKey = "index";
constexpr const char* kDefaultMaterialKind = "standard";
constexpr const char* kMaterialKindPathPrefix = "shaders/";
constexpr const char* kMaterialKindPathSuffix = ".shader";
constexpr int32_t kDefaultMaterialMode = 4;
constexpr uint32_t kDefaultMaterialFlags = 2;

// Mode texts, giving modes 0 to 5 in this order.
constexpr int kMaterialModeCount = 6;
constexpr const char* kMaterialModeTexts[kMaterialModeCount] = {
    "replace", "blend", "add", "multiply", "opaque", "premultiplied",
};

// Flag texts and their bits, in the order they are tested (lengths 7, 7, 8, 7, 8, 8, 7, 8, 9, 9, 6, 9, 6,
// 12, 21, 3, 10). Bit 0x10000 has no text.
constexpr int kMaterialFlagCount = 17;
struct MaterialFlagText {
    const char* text;
    uint32_t bit;
};
constexpr MaterialFlagText kMaterialFlagTexts[kMaterialFlagCount] = {
    {"skinned", 0x1},        {"culling", 0x2},         {"vertexAO", 0x80},
    {"shadows", 0x4},        {"depthOff", 0x8},        {"noZWrite", 0x10},
    {"twoSide", 0x20},       {"additive", 0x40},       {"alphaTest", 0x100},
    {"fogEnable", 0x200},    {"rimLit", 0x800},        {"envMapped", 0x400},
    {"glossy", 0x1000},      {"vertexColour", 0x2000}, {"premultipliedTextures", 0x4000},
    {"hdr", 0x20000},        {"distortion", 0x8000},
};

// Failure messages. The document's name (or kUnnamedDocument) comes first in every report.
constexpr const char* kUnnamedDocument = "(glTF document)";
constexpr const char* kReportFormat = "glTF %s rejected: %s";
constexpr const char* kMemberFormat = "%s: %s";
constexpr const char* kMissingMember = "required member missing";
constexpr const char* kNotObject = "expected an object";
constexpr const char* kNotArray = "expected an array";
constexpr const char* kNotString = "expected a string";
constexpr const char* kNotBoolean = "expected a boolean";
constexpr const char* kNotNumber = "expected a number or boolean";
constexpr const char* kNotEnumNumber = "expected a number";
constexpr const char* kArrayTooShort = "expected an array of at least %u numbers";
constexpr const char* kJsonSyntax = "not a JSON text";
constexpr const char* kJsonTooDeep = "JSON nested deeper than %d levels";
constexpr const char* kFileTooLarge = "file of %llu bytes exceeds the limit of %llu bytes";
constexpr const char* kGlbTooShort = "GLB container shorter than its 20-byte header";
constexpr const char* kGlbMagic = "not a GLB container (magic)";
constexpr const char* kGlbFirstChunk = "first GLB chunk is not JSON";
constexpr const char* kGlbLengths = "GLB lengths do not fit the container";
constexpr const char* kGlbBinaryChunk = "GLB binary chunk runs past the container";
constexpr const char* kTooManyBuffers = "%u buffers exceed the limit of %u";
constexpr const char* kBufferTooLarge = "buffers[%u]: byteLength %u exceeds the limit of %llu bytes";
constexpr const char* kBufferUnsafeUri = "buffers[%u]: uri is not a relative path below the document";
constexpr const char* kBufferBadBase64 = "buffers[%u]: data URI is not valid base64";
constexpr const char* kBufferShortData = "buffers[%u]: byteLength %u exceeds the %llu bytes of its data";
constexpr const char* kBufferFileMissing = "buffers[%u]: file %s cannot be opened";
constexpr const char* kIndexOutOfRange = "%s %lld is out of range (%zu %s)";
constexpr const char* kNodeTwoParents = "nodes[%zu] is a child of two nodes";
constexpr const char* kNodeCycle = "nodes[%zu] is its own ancestor";
constexpr const char* kViewOutsideBuffer = "bufferViews[%zu]: bytes %llu..%llu lie outside buffer %d (%u bytes)";
constexpr const char* kViewBadStride = "bufferViews[%zu]: byteStride %u is not a multiple of 4 in 4..252";
constexpr const char* kAccessorBadComponent = "%s: componentType %u is not a glTF component type";
constexpr const char* kAccessorBadType = "%s: type is missing or unknown";
constexpr const char* kAccessorOutside = "%s: %u elements at offset %u need %llu bytes, buffer view %d has %u";
constexpr const char* kAccessorStride = "%s: byteStride %u is smaller than the %u-byte element";
constexpr const char* kAccessorAlignment = "%s: data is not aligned to its %u-byte components";
constexpr const char* kAccessorTooLarge = "%s: %u elements of %u bytes exceed the buffer limit";
constexpr const char* kSparseCount = "%s: sparse count %d is negative or above the accessor's %u elements";
constexpr const char* kSparseIndexType = "%s: sparse indices componentType %u is not an unsigned integer type";
constexpr const char* kSparseIndexValue = "%s: sparse index %u is not below the accessor's %u elements";
constexpr const char* kImageNoSource = "images[%zu]: neither uri nor an existing bufferView";

// Stderr line of a loader that cannot open its file.
constexpr const char* kCannotOpenFormat = "glTF: cannot open %s\n";

// textureUriForIndex: an image index past the images, or a uri that could leave the content folders.
constexpr const char* kTextureImageMissing = "model %s, material %s: texture %d names missing image %d";
constexpr const char* kTextureUnsafeUri = "model %s, material %s: image uri %s is not a safe relative path";
// buildModelMaterial: a description the builder cannot use.
constexpr const char* kMaterialRejected = "model %s, material %s: engine material description rejected: %s";
constexpr const char* kMaterialBadKind = "the kind is not a string";
constexpr const char* kMaterialBadMode = "the mode is neither a number nor a string";
constexpr const char* kMaterialBadName = "the name is not a string";
constexpr const char* kMaterialBadFlag = "a flag is not a string";
constexpr const char* kMaterialBadNumbers = "%s needs an array of numbers";
constexpr const char* kMaterialUnknownFeature = "model %s: unknown material feature '%s'";
constexpr const char* kMaterialBadIndex = "%s: the texture index is not a number";

} // namespace ql::gltf_texts
