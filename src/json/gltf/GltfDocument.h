#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// One glTF 2.0 document as plain records: what the JSON text (or the JSON chunk of a GLB container)
// describes, with every member at the standard's default until a reader fills it, and the bytes of the
// buffers once the loader (json/gltf/GltfLoader.h) has filled them.
//
// Records refer to one another only by index into the document's lists: signed 32-bit indices use -1 for
// "none", unsigned ones are used where glTF has no "none". A document that the loader hands out has had
// every such index checked against its list, and every accessor and buffer view checked against the bytes
// of its buffer (json/gltf/GltfValidation.h); a document filled by the readers alone has not.
//
// Records are values: they are copied deeply and moved member by member. Nothing here is shared between
// threads by the records themselves.

namespace ql {

struct GltfJsonStorage;

// The `extensions` and `extras` members of the record's JSON object, kept as a deep copy: null when the
// object had neither, otherwise an object holding each one that was present under its own name. The
// readers never interpret it; json/gltf/GltfJson.h gives the parsed value to code that does.
class GltfJsonValue {
public:
    GltfJsonValue();
    ~GltfJsonValue();
    GltfJsonValue(const GltfJsonValue& other);
    GltfJsonValue& operator=(const GltfJsonValue& other);
    GltfJsonValue(GltfJsonValue&& other) noexcept;
    GltfJsonValue& operator=(GltfJsonValue&& other) noexcept;

    bool isNull() const { return storage_ == nullptr; }
    // The kept value is an object with a member of that key.
    bool hasMember(std::string_view key) const;
    // The compact JSON text of the kept value ("null" when nothing is kept).
    std::string toText() const;

    // The parsed value (null pointer while nothing is kept); see json/gltf/GltfJson.h.
    const GltfJsonStorage* storage() const { return storage_.get(); }
    // Creates an empty object on first use.
    GltfJsonStorage& mutableStorage();
    void clear();

private:
    std::unique_ptr<GltfJsonStorage> storage_;
};

// Attribute name to accessor index. Iteration order is unspecified.
using GltfAttributes = std::unordered_map<std::string, uint32_t>;

enum class GltfAlphaMode : uint8_t {
    Opaque = 0,
    Mask = 1,
    Blend = 2,
};

enum class GltfInterpolation : int32_t {
    Linear = 0,
    Step = 1,
    CubicSpline = 2,
};

enum class GltfCameraType : int32_t {
    None = 0,
    Orthographic = 1,
    Perspective = 2,
};

enum class GltfAccessorType : uint8_t {
    None = 0, // no type text was recognised
    AccessorScalar = 1,
    AccessorVec2 = 2,
    AccessorVec3 = 3,
    AccessorVec4 = 4,
    AccessorMat2 = 5,
    AccessorMat3 = 6,
    AccessorMat4 = 7,
};

// glTF component-type codes of accessors and sparse indices.
namespace GltfComponentType {
constexpr uint16_t kByte = 5120;
constexpr uint16_t kUnsignedByte = 5121;
constexpr uint16_t kShort = 5122;
constexpr uint16_t kUnsignedShort = 5123;
constexpr uint16_t kUnsignedInt = 5125;
constexpr uint16_t kFloat = 5126;
} // namespace GltfComponentType

// Bytes of one component of a component-type code; 0 for a code glTF does not list.
uint32_t gltfComponentSize(uint16_t componentType);
// Components of one element of an accessor type (1 to 16); 0 for None.
uint32_t gltfComponentCount(GltfAccessorType type);
// Bytes of one element as it lies in a buffer view: matrix columns start on 4-byte boundaries, so a MAT2
// of bytes takes 8 bytes and a MAT3 of bytes or shorts 12 or 24. 0 when the code or the type is unknown.
uint32_t gltfElementSize(uint16_t componentType, GltfAccessorType type);

// A material's reference to an entry of the document's textures.
struct GltfTextureInfo {
    int32_t index = -1; // -1: no texture
    int32_t texCoord = 0;
    GltfJsonValue extensionsAndExtras;
};

struct GltfNormalTextureInfo : GltfTextureInfo {
    float scale = 1.0f;
};

struct GltfOcclusionTextureInfo : GltfTextureInfo {
    float strength = 1.0f;
};

struct GltfPbrMetallicRoughness {
    std::array<float, 4> baseColorFactor{1.0f, 1.0f, 1.0f, 1.0f};
    GltfTextureInfo baseColorTexture;
    float roughnessFactor = 1.0f;
    float metallicFactor = 1.0f;
    GltfTextureInfo metallicRoughnessTexture;
    GltfJsonValue extensionsAndExtras;
};

struct GltfMaterial {
    float alphaCutoff = 0.5f;
    GltfAlphaMode alphaMode = GltfAlphaMode::Opaque;
    bool doubleSided = false;
    GltfNormalTextureInfo normalTexture;
    GltfOcclusionTextureInfo occlusionTexture;
    GltfPbrMetallicRoughness pbrMetallicRoughness;
    GltfTextureInfo emissiveTexture;
    std::array<float, 3> emissiveFactor{0.0f, 0.0f, 0.0f};
    std::string name;
    GltfJsonValue extensionsAndExtras;
};

struct GltfSparseIndices {
    uint32_t bufferView = 0;
    uint32_t byteOffset = 0;
    uint16_t componentType = 0;
    GltfJsonValue extensionsAndExtras;
};

struct GltfSparseValues {
    uint32_t bufferView = 0;
    uint32_t byteOffset = 0;
    GltfJsonValue extensionsAndExtras;
};

// An accessor's sparse storage; a count of 0 means the accessor has none.
struct GltfAccessorSparse {
    int32_t count = 0;
    GltfSparseIndices indices;
    GltfSparseValues values;
    GltfJsonValue extensionsAndExtras;
};

struct GltfAccessor {
    int32_t bufferView = -1; // -1: every element is zero (unless sparse storage says otherwise)
    uint32_t byteOffset = 0;
    uint32_t count = 0;
    bool normalized = false;
    uint16_t componentType = 0;
    GltfAccessorType type = GltfAccessorType::None;
    GltfAccessorSparse sparse;
    std::string name;
    std::vector<float> max;
    std::vector<float> min;
    GltfJsonValue extensionsAndExtras;
};

struct GltfChannelTarget {
    int32_t node = -1;
    std::string path; // the animated property as glTF names it
    GltfJsonValue extensionsAndExtras;
};

struct GltfAnimationChannel {
    int32_t sampler = -1; // index into the animation's samplers
    GltfChannelTarget target;
    GltfJsonValue extensionsAndExtras;
};

struct GltfAnimationSampler {
    int32_t input = -1;  // accessor of the key times
    int32_t output = -1; // accessor of the key values
    GltfInterpolation interpolation = GltfInterpolation::Linear;
    GltfJsonValue extensionsAndExtras;
};

struct GltfAnimation {
    std::string name;
    std::vector<GltfAnimationChannel> channels;
    std::vector<GltfAnimationSampler> samplers;
    GltfJsonValue extensionsAndExtras;
};

struct GltfAsset {
    std::string copyright;
    std::string generator;
    std::string minVersion;
    std::string version; // the default version text until a document's asset is read
    GltfJsonValue extensionsAndExtras;

    GltfAsset();
};

struct GltfBuffer {
    uint32_t byteLength = 0;
    std::string name;
    std::string uri;
    GltfJsonValue extensionsAndExtras;
    // Filled by the loader, never from JSON: exactly byteLength bytes in a loaded document.
    std::vector<uint8_t> data;
};

struct GltfBufferView {
    std::string name;
    int32_t buffer = -1;
    uint32_t byteOffset = 0;
    uint32_t byteLength = 0;
    uint32_t byteStride = 0; // 0: elements are tightly packed
    uint16_t target = 0;     // 0: none
    GltfJsonValue extensionsAndExtras;
};

struct GltfOrthographic {
    float xmag = 10000.0f;
    float ymag = 10000.0f;
    float zfar = -10000.0f;
    float znear = -10000.0f;
    GltfJsonValue extensionsAndExtras;
};

struct GltfPerspective {
    float aspectRatio = 0.0f;
    float yfov = 0.0f; // radians
    float zfar = 0.0f; // 0: no far plane given
    float znear = 0.0f;
    GltfJsonValue extensionsAndExtras;
};

struct GltfCamera {
    std::string name;
    GltfCameraType type = GltfCameraType::None;
    GltfOrthographic orthographic; // read only for an orthographic camera
    GltfPerspective perspective;   // read only for a perspective camera
    GltfJsonValue extensionsAndExtras;
};

struct GltfImage {
    int32_t bufferView = 0; // used when uri is empty
    std::string name;
    std::string uri;
    std::string mimeType;
    GltfJsonValue extensionsAndExtras;
};

struct GltfPrimitive {
    int32_t indices = -1;
    int32_t material = -1;
    uint8_t mode = 4; // triangles
    GltfAttributes attributes;
    std::vector<GltfAttributes> targets; // morph targets
    GltfJsonValue extensionsAndExtras;
};

struct GltfMesh {
    std::string name;
    std::vector<GltfPrimitive> primitives;
    std::vector<float> weights;
    GltfJsonValue extensionsAndExtras;
};

struct GltfNode {
    std::string name;
    int32_t camera = -1;
    int32_t mesh = -1;
    int32_t skin = -1;
    // Column-major, as glTF stores it.
    std::array<float, 16> matrix{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                                 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    std::array<float, 4> rotation{0.0f, 0.0f, 0.0f, 1.0f}; // quaternion x, y, z, w
    std::array<float, 3> scale{1.0f, 1.0f, 1.0f};
    std::array<float, 3> translation{0.0f, 0.0f, 0.0f};
    std::vector<int32_t> children;
    std::vector<float> weights;
    GltfJsonValue extensionsAndExtras;
};

struct GltfSampler {
    std::string name;
    uint16_t magFilter = 0;
    uint16_t minFilter = 0;
    uint16_t wrapS = 10497; // repeat
    uint16_t wrapT = 10497;
    GltfJsonValue extensionsAndExtras;
};

struct GltfScene {
    std::string name;
    std::vector<uint32_t> nodes; // root nodes
    GltfJsonValue extensionsAndExtras;
};

struct GltfSkin {
    int32_t inverseBindMatrices = -1;
    int32_t skeleton = -1;
    std::string name;
    std::vector<uint32_t> joints;
    GltfJsonValue extensionsAndExtras;
};

struct GltfTexture {
    std::string name;
    int32_t sampler = -1;
    int32_t source = -1; // image index
    GltfJsonValue extensionsAndExtras;
};

struct GltfDocument {
    GltfAsset asset;
    std::vector<GltfAccessor> accessors;
    std::vector<GltfAnimation> animations;
    std::vector<GltfBuffer> buffers;
    std::vector<GltfBufferView> bufferViews;
    std::vector<GltfCamera> cameras;
    std::vector<GltfImage> images;
    std::vector<GltfMaterial> materials;
    std::vector<GltfMesh> meshes;
    std::vector<GltfNode> nodes;
    std::vector<GltfSampler> samplers;
    std::vector<GltfScene> scenes;
    std::vector<GltfSkin> skins;
    std::vector<GltfTexture> textures;
    int32_t scene = -1; // default scene
    std::vector<std::string> extensionsUsed;
    std::vector<std::string> extensionsRequired;
    GltfJsonValue extensionsAndExtras;
};

// Whether the primitive carries the extension that the model importer cannot decode (its kept
// `extensions` member is an object holding that extension's name); such primitives are left out.
bool hasExtensionMember(const GltfPrimitive& primitive);

} // namespace ql
