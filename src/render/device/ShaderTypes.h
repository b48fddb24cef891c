#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Records shared by the shader library, its variant libraries and the back ends: specialization constants,
// the reflection of a compiled stage, and the small pure functions that name libraries and key programs.

namespace ql {

// A specialization constant: the payload in the first 8 bytes (bool in byte 0, 32-bit values in bytes 0-3,
// 64-bit values in bytes 0-7), the ShaderConstantType as int32 in bytes 8-11, bytes 12-15 zero. All 16
// bytes take part in every hash over the value.
using ShaderConstantValue = std::array<uint8_t, 16>;
using ShaderConstantMap = std::map<uint32_t, ShaderConstantValue>;

enum class ShaderConstantType : int32_t {
    kBool = 0,
    kInt32 = 1,
    kUInt32 = 2,
    kInt64 = 3,
    kUInt64 = 4,
    kFloat = 5,
    kDouble = 6,
};

ShaderConstantValue makeShaderConstant(bool value);
ShaderConstantValue makeShaderConstant(int32_t value);
ShaderConstantValue makeShaderConstant(uint32_t value);
ShaderConstantValue makeShaderConstant(float value);
ShaderConstantValue makeShaderConstant(double value);
ShaderConstantValue makeShaderConstant(int64_t value);
ShaderConstantValue makeShaderConstant(uint64_t value);
int32_t shaderConstantType(const ShaderConstantValue& value);

struct UniformMemberInfo {
    int32_t format = 0; // vertex-format code: 28-31 float1-4, 32-35 int1-4, 36-39 uint1-4, 100-102 float2x2-4x4
    uint64_t elementCount = 1;
    uint64_t offset = 0;
    std::string name;
    bool operator==(const UniformMemberInfo&) const = default;
};

struct UniformBlockInfo {
    std::string name;
    int32_t binding = 0;
    uint64_t size = 0;
    std::vector<UniformMemberInfo> members;
    bool operator==(const UniformBlockInfo&) const = default;
};

// Texture kinds: 0 2D, 1 cube, 3 3D, 4 2D array.
struct SampledImageBinding {
    std::string name;
    int32_t binding = 0;
    int32_t textureKind = 0;
    int32_t arrayLength = 1;
    bool active = false;
    bool operator==(const SampledImageBinding&) const = default;
};

struct VertexInputInfo {
    std::string name;
    int32_t componentCount = 0;
    int32_t location = 0;
    bool operator==(const VertexInputInfo&) const = default;
};

// {byte length, FNV-1a 64} of a source text handed to a back end.
struct SourceIdentity {
    uint64_t length = 0;
    uint64_t hash = 0;
};
SourceIdentity sourceIdentityOf(std::string_view text);

using ShaderDefineNames = std::vector<std::string>;

// Program names are prefixed by the library's base name; the stage is told by these texts.
constexpr std::string_view kVertexStageSuffix = "_vert";
constexpr std::string_view kFragmentStageSuffix = "_frag";
// A program name containing this anywhere compiles as a fragment stage.
constexpr std::string_view kFragmentMarker = "frag";
// The entry point of every SPIR-V module in our libraries.
constexpr const char* kSpirvEntryPoint = "main";

// The library name of a file: last path component, normalised, without its last extension, dots -> '_'.
std::string shaderNameFromPath(std::string_view path);

// Bit (i mod 64) is set when names[i] is among the request's defines: a library with more than 64 define
// names gives names i and i + 64 one bit.
uint64_t defineMaskFor(const ShaderDefineNames& names, const std::vector<std::string>& defines);
// The names whose bits are set, in the order of the list (so defineMaskFor of the result gives the mask
// back); bits beyond the list are skipped.
std::vector<std::string> defineNameList(const ShaderDefineNames& names, uint64_t mask);
// Those names joined by ", "; a bit beyond the list prints as "#<bit>".
std::string defineNamesText(const ShaderDefineNames& names, uint64_t mask);
bool defineIsSet(const ShaderDefineNames& names, uint64_t mask, std::string_view name);

// The cache key of a request: the constants (ascending id: 4 id bytes, 16 value bytes) mixed with the
// FNV-1a 64 of the define mask.
uint64_t programKey(const ShaderConstantMap& constants, uint64_t defineMask);

// Specialization constants written into a source text (back ends that compile text): one line per constant,
// in ascending id order, inserted right before the first occurrence of the back end's 32-byte marker.
struct ConstantTextFormat {
    std::string marker;         // exactly 32 bytes, first byte '#'
    const char* boolLine;       // printf format with %u (id) and %s (the word)
    const char* trueWord;
    const char* falseWord;
    const char* int32Line;      // %u, %d
    const char* uint32Line;     // %u, %u
    const char* int64Line;      // %u, %lld
    const char* uint64Line;     // %u, %llu
    const char* floatLine;      // %u, %.9g (floats and doubles, as double)
};
// The format our GLSL sources use: "#define QL_CONSTANT_<id> <value>" before the marker line.
const ConstantTextFormat& glslConstantTextFormat();
// Without the marker the text is returned unchanged; a constant of an unknown type empties the text (its
// compilation then fails) and `invalid` is set.
std::string insertConstantDefinitions(const std::string& text, const ShaderConstantMap& constants,
                                      const ConstantTextFormat& format, bool* invalid = nullptr);

// What is hashed by its value (shader stages by name, constants and define mask).
class IHashable {
public:
    virtual ~IHashable() = default;
    virtual uint64_t hashValue() const = 0;
};

// FNV-1a 64 steps continuing `h`.
uint64_t fnv1a64Update(uint64_t h, const void* bytes, size_t length);
// Over the first two 32-bit fields of each 12-byte record.
uint64_t hashIdPairList(const std::vector<std::array<uint32_t, 3>>& records);

} // namespace ql
