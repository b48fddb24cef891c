/*
 * Maps material property names to setters and getters that move one value between a PropertyValue
 * and a MaterialProperties member. The accessors are mostly templates over a member pointer, so
 * one body serves all members of a kind. Each first checks through holds that the variant has the
 * alternative it is about to use; on a mismatch the error is reported and both sides stay
 * unchanged. Colours are four floats outside and one packed 32-bit number inside, and textures are
 * kept as path strings. The table is built once, on first request.
 */
#include "reflection/PropertyTable.h"

#include <cmath>

#include "core/Log.h"
#include "reflection/ReflectionTexts.h"

namespace ql {

namespace texts = reflection_texts;

// In the order the table is built. Lengths 7, 8, 13, 7, 12, 8, 13, 21, 13, 7, 12, 8, 13, 11, 12, 6, 9.
const char* const kMaterialPropertyNames[kPropertyNameCount] = {
    "diffuse",       "emissive",     "normalTexture", "ambient",
    "colorTexture",  "specular",     "detailTexture", "environmentMapTexture",
    "shadowTexture", "opacity",      "alphaTexture",  "rimColor",
    "secondTexture", "maskTexture",  "glossTexture",  "factor",
    "texParams",
};

namespace {

// Float to unsigned 32-bit the way the hardware converts: truncation toward zero, saturating, NaN to 0.
uint32_t truncateToUnsigned(float value) {
    // Written as a negated comparison so that NaN, for which every comparison is false, also gives
    // 0 along with zero and negative values.
    if (!(value > 0.0f)) {
        return 0;
    }
    // The bound is 2 to the power 32. Converting a float at or above it to uint32_t is undefined
    // in C++, so it is caught before the cast.
    if (value >= 4294967296.0f) {
        return 0xFFFFFFFFu;
    }
    return static_cast<uint32_t>(value);
}

// Guards the std::get calls of the accessors, which would throw std::bad_variant_access on another
// alternative. The report names the property, the index held and the index wanted.
bool holds(const PropertyValue& value, int alternative) {
    if (static_cast<int>(value.value.index()) == alternative) {
        return true;
    }
    reportError(String::format(texts::kPropertyAlternative, value.name.c_str(), static_cast<int>(value.value.index()),
                               alternative));
    return false;
}

// A scalar property may arrive in two shapes: kind 1 means a plain float, and every other kind
// means a vector whose first component carries the value.
int scalarAlternative(const PropertyValue& value) {
    return value.kind == 1 ? kPropertyScalar : kPropertyVector;
}

template <uint32_t MaterialProperties::*Member>
void setColour(MaterialProperties& material, const PropertyValue& value) {
    if (!holds(value, kPropertyVector)) {
        return;
    }
    const std::array<float, 4>& c = std::get<kPropertyVector>(value.value);
    material.*Member = packColour(c[0], c[1], c[2], c[3]);
}

template <uint32_t MaterialProperties::*Member>
void getColour(MaterialProperties& material, PropertyValue& value) {
    if (!holds(value, kPropertyVector)) {
        return;
    }
    // Undoes packColour's layout: alpha in the top byte, then red, green and blue. For example
    // 0xFF336699 gives red 51/255 = 0.2, green 0.4, blue 0.6 and alpha 1.
    const uint32_t colour = material.*Member;
    std::array<float, 4>& c = std::get<kPropertyVector>(value.value);
    c[0] = static_cast<float>((colour >> 16) & 0xFFu) / 255.0f;
    c[1] = static_cast<float>((colour >> 8) & 0xFFu) / 255.0f;
    c[2] = static_cast<float>(colour & 0xFFu) / 255.0f;
    c[3] = static_cast<float>((colour >> 24) & 0xFFu) / 255.0f;
}

template <String MaterialProperties::*Member>
void setTexture(MaterialProperties& material, const PropertyValue& value) {
    if (!holds(value, kPropertyTexture)) {
        return;
    }
    // The material keeps the resolved path, not the reference; getTexture builds a reference from
    // that path again.
    material.*Member = assetResolvedPath(std::get<kPropertyTexture>(value.value));
}

template <String MaterialProperties::*Member>
void getTexture(MaterialProperties& material, PropertyValue& value) {
    if (!holds(value, kPropertyTexture)) {
        return;
    }
    std::get<kPropertyTexture>(value.value) = assetRefFromPath(material.*Member);
}

template <float MaterialProperties::*Member>
void setScalar(MaterialProperties& material, const PropertyValue& value) {
    // The getter also reads the kind from the value passed in, so the caller must set kind and a
    // matching alternative before asking.
    const int alternative = scalarAlternative(value);
    if (!holds(value, alternative)) {
        return;
    }
    material.*Member = alternative == kPropertyScalar ? std::get<kPropertyScalar>(value.value)
                                                      : std::get<kPropertyVector>(value.value)[0];
}

template <float MaterialProperties::*Member>
void getScalar(MaterialProperties& material, PropertyValue& value) {
    const int alternative = scalarAlternative(value);
    if (!holds(value, alternative)) {
        return;
    }
    if (alternative == kPropertyScalar) {
        std::get<kPropertyScalar>(value.value) = material.*Member;
        return;
    }
    // Components 0 to 2 carry the member; the fourth keeps what the caller put there.
    std::array<float, 4>& c = std::get<kPropertyVector>(value.value);
    c[0] = material.*Member;
    // Filler only: setScalar reads component 0 and ignores the rest.
    c[1] = 0.0f;
    c[2] = 0.0f;
}

void setVector(MaterialProperties& material, const PropertyValue& value) {
    if (holds(value, kPropertyVector)) {
        // All four floats are copied as they are, with no packing or range limit.
        material.vector = std::get<kPropertyVector>(value.value);
    }
}

void getVector(MaterialProperties& material, PropertyValue& value) {
    if (holds(value, kPropertyVector)) {
        std::get<kPropertyVector>(value.value) = material.vector;
    }
}

using M = MaterialProperties;

PropertyTable buildPropertyTable() {
    // Entry i belongs to kMaterialPropertyNames[i], so both lists must change together: index 2
    // pairs "normalTexture" with texture5. The last item of an entry is the texture member, null
    // for the other rules. A forgotten entry would still compile, because missing array elements
    // are value-initialized.
    const PropertyAccessors entries[kPropertyNameCount] = {
        {&setColour<&M::colour1>, &getColour<&M::colour1>, PropertyRule::Colour, nullptr},
        {&setColour<&M::colour4>, &getColour<&M::colour4>, PropertyRule::Colour, nullptr},
        {&setTexture<&M::texture5>, &getTexture<&M::texture5>, PropertyRule::Texture, &M::texture5},
        {&setColour<&M::colour2>, &getColour<&M::colour2>, PropertyRule::Colour, nullptr},
        {&setTexture<&M::texture1>, &getTexture<&M::texture1>, PropertyRule::Texture, &M::texture1},
        {&setColour<&M::colour5>, &getColour<&M::colour5>, PropertyRule::Colour, nullptr},
        {&setTexture<&M::texture6>, &getTexture<&M::texture6>, PropertyRule::Texture, &M::texture6},
        {&setTexture<&M::texture9>, &getTexture<&M::texture9>, PropertyRule::Texture, &M::texture9},
        {&setTexture<&M::texture8>, &getTexture<&M::texture8>, PropertyRule::Texture, &M::texture8},
        {&setScalar<&M::scalar1>, &getScalar<&M::scalar1>, PropertyRule::Scalar, nullptr},
        {&setTexture<&M::texture7>, &getTexture<&M::texture7>, PropertyRule::Texture, &M::texture7},
        {&setColour<&M::colour3>, &getColour<&M::colour3>, PropertyRule::Colour, nullptr},
        {&setTexture<&M::texture2>, &getTexture<&M::texture2>, PropertyRule::Texture, &M::texture2},
        {&setTexture<&M::texture4>, &getTexture<&M::texture4>, PropertyRule::Texture, &M::texture4},
        {&setTexture<&M::texture3>, &getTexture<&M::texture3>, PropertyRule::Texture, &M::texture3},
        {&setScalar<&M::scalar2>, &getScalar<&M::scalar2>, PropertyRule::Scalar, nullptr},
        {&setVector, &getVector, PropertyRule::Vector, nullptr},
    };
    PropertyTable table;
    for (int i = 0; i < kPropertyNameCount; ++i) {
        table.emplace(String(kMaterialPropertyNames[i]), entries[i]); // a name already present keeps its entry
    }
    return table;
}

} // namespace

uint32_t packColour(float red, float green, float blue, float alpha) {
    // Each component is scaled by 255 and truncated, not rounded: red 1, green 0.5, blue 0 and
    // alpha 1 give 255, 127, 0 and 255, packed as 0xFFFF7F00. Negative and NaN components become
    // 0.
    return truncateToUnsigned(alpha * 255.0f) << 24 | truncateToUnsigned(red * 255.0f) << 16 |
           truncateToUnsigned(green * 255.0f) << 8 | truncateToUnsigned(blue * 255.0f);
}

const PropertyTable& getPropertyTable() {
    // A local static is initialized once even when several threads arrive together, and the
    // returned reference stays valid until program exit.
    static const PropertyTable table = buildPropertyTable();
    return table;
}

} // namespace ql
