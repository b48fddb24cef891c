#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <variant>

#include "core/String.h"
#include "reflection/AssetIdRef.h"

// Setting and reading the fixed members of an engine material by property name, the value carried in a
// small variant. One process-wide, immutable table of seventeen entries built on first use; the model
// importer looks every material parameter up in it and applies it through the entry's setter.

namespace ql {

// The fixed members of the engine material that the table reaches (the model importer's material class
// derives from it).
struct MaterialProperties {
    uint32_t colour1 = 0; // packed ARGB
    uint32_t colour2 = 0;
    uint32_t colour3 = 0;
    uint32_t colour4 = 0;
    uint32_t colour5 = 0;
    String texture1; // texture paths
    String texture2;
    String texture3;
    String texture4;
    String texture5;
    String texture6;
    String texture7;
    String texture8;
    String texture9;
    float scalar1 = 0.0f;
    float scalar2 = 0.0f;
    std::array<float, 4> vector{};

    virtual ~MaterialProperties() = default;
};

// Alternatives of PropertyValue::value, by index.
enum PropertyValueAlternative : int {
    kPropertyTexture = 0, // AssetIdRef
    kPropertyScalar = 1,  // float
    kPropertyVector = 2,  // four floats
};

// One parameter: kind 1 is a single number, any other kind a vector of four numbers.
struct PropertyValue {
    int32_t kind = 1;
    String name;
    std::variant<AssetIdRef, float, std::array<float, 4>> value;
};

using PropertySetter = void (*)(MaterialProperties& material, const PropertyValue& value);
using PropertyGetter = void (*)(MaterialProperties& material, PropertyValue& value);

// Which rule an entry's setter and getter follow.
enum class PropertyRule : int32_t { Colour, Texture, Scalar, Vector };

struct PropertyAccessors {
    PropertySetter setter = nullptr;
    PropertyGetter getter = nullptr;
    PropertyRule rule = PropertyRule::Vector;
    // The texture path member of a texture entry (null for the others), for callers that hold a path
    // rather than an asset reference (the model importer's texture indices).
    String MaterialProperties::*texturePath = nullptr;
};

// Ordered by name bytes. A value holding another alternative than its entry expects is reported and
// neither stored nor read.
using PropertyTable = std::map<String, PropertyAccessors>;

// The table, built on the first call (thread-safe), read-only afterwards.
const PropertyTable& getPropertyTable();

// The seventeen property names in the order the table is built (the same texts, in the same order, as the
// fixed parameter keys of the material description in model files).
constexpr int kPropertyNameCount = 17;
extern const char* const kMaterialPropertyNames[kPropertyNameCount];

// (alpha x 255) << 24 | (red x 255) << 16 | (green x 255) << 8 | (blue x 255), each product truncated to an
// unsigned integer the way the hardware converts (below 0 and NaN give 0, from 2^32 on 0xFFFFFFFF), then
// shifted and combined without clamping or masking.
uint32_t packColour(float red, float green, float blue, float alpha);

} // namespace ql
