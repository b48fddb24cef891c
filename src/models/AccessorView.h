#pragma once

#include <cstdint>

#include "flatbuffers/flexbuffers.h"
#include "models/ModelFile.h"

// Typed views into a binary model file's binary chunk, and their conversion to floats.

namespace ql {

namespace ModelComponentType {
constexpr uint16_t kByte = 5120;
constexpr uint16_t kUnsignedByte = 5121;
constexpr uint16_t kShort = 5122;
constexpr uint16_t kUnsignedShort = 5123;
constexpr uint16_t kInt = 5124;
constexpr uint16_t kUnsignedInt = 5125;
constexpr uint16_t kFloat = 5126;
} // namespace ModelComponentType

// Bytes of one component of a type code (1, 1, 2, 2, 4, 4, 4 for 5120..5126; 0 for another code).
int32_t modelComponentSize(uint16_t componentType);
// Components of an accessor type (0 SCALAR 1, VEC2 2, VEC3 3, VEC4 4, MAT2 4, MAT3 9, MAT4 16; above 6: 0).
int32_t modelTypeComponents(uint8_t type);

class AccessorView {
public:
    // The view of accessor `accessorIndex` of the file: data = chunk + bufferView.byteOffset +
    // accessor.byteOffset, byteLength = element size × count. Empty (not present) when the index names no
    // accessor, the accessor's buffer view is absent or names none, an offset or the count is negative, or
    // the bytes do not lie inside the binary chunk.
    static AccessorView make(const BinaryChunk& chunk, const modelfile::Gltf& root, int32_t accessorIndex);
    // A view over bytes of the caller's (tests, the glTF importer): `available` bytes may be read from data.
    static AccessorView over(const uint8_t* data, uint64_t available, uint16_t componentType, uint8_t type,
                             uint32_t count, bool normalized);

    bool isPresent() const { return data_ != nullptr; }
    const uint8_t* data() const { return data_; }
    uint16_t componentType() const { return componentType_; }
    int32_t componentSize() const { return componentSize_; }
    int32_t elementSize() const { return elementSize_; }
    int64_t byteLength() const { return byteLength_; }
    bool normalized() const { return normalized_; }
    // byteLength / elementSize (0 when elementSize is 0).
    int64_t count() const { return elementSize_ == 0 ? 0 : byteLength_ / elementSize_; }
    // Bytes that may be read from data (to the end of the binary chunk); at least byteLength.
    uint64_t available() const { return available_; }

private:
    const uint8_t* data_ = nullptr;
    uint16_t componentType_ = ModelComponentType::kByte;
    int32_t componentSize_ = 0;
    int32_t elementSize_ = 0;
    int64_t byteLength_ = 0;
    uint64_t available_ = 0;
    bool normalized_ = false;
};

// The accessor views of one mesh primitive.
// The primitive mode of a triangle list, the only one our meshes draw.
inline constexpr int32_t kModelTriangleMode = 4;

struct PrimitiveViews {
    BinaryChunk chunk;
    AccessorView indices;
    AccessorView position;
    AccessorView normal;
    AccessorView tangent;
    AccessorView texCoord[4];
    AccessorView joints;
    AccessorView weights;
    AccessorView color;
    int32_t materialIndex = -1;
    // How the indices join into shapes (glTF numbering: 0 points, 1 lines, 4 triangles, 5 strip, 6 fan).
    int32_t mode = kModelTriangleMode;

    static PrimitiveViews make(const BinaryChunk& chunk, const modelfile::Gltf& root, const modelfile::Primitive& primitive);
};

// The attribute key texts of the primitive attribute map, in matching order: position, normal, tangent,
// texture coordinates 0..3, joints, weights, colour (the glTF attribute semantics).
extern const char* const kModelAttributeNames[10];

// The FlexBuffers map at the root of the primitive's attributes blob; an empty map when the blob is absent
// or is not a FlexBuffers map.
flexbuffers::Map attributeMap(const modelfile::Primitive& primitive);
// Whether a FlexBuffers blob is well formed (the FlexBuffers verifier).
bool isValidFlexBuffer(const uint8_t* data, size_t size);

// Converts `elementCount` elements of the view into floats, `componentsPerElement` (1 to 4) per element,
// written densely. Integer elements start on 4-byte boundaries (8 bytes for 3- and 4-component 16-bit
// data); normalised integers are divided by 127, 255, 32767 or 65535 before the multiplication by
// `scale`; floats are copied unchanged. 32-bit integer types write nothing. Never reads past the view's
// available bytes: elements that do not fit are left unwritten.
void convertAccessorToFloats(float* destination, const AccessorView& view, uint32_t elementCount,
                             uint32_t componentsPerElement, float scale);
// The source stride of convertAccessorToFloats for a type and component count (0: nothing is read).
uint32_t accessorConversionStride(uint16_t componentType, uint32_t componentsPerElement);

} // namespace ql
