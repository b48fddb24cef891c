#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "graph/GradientStop.h"
#include "reflection/AssetIdRef.h"

// Values whose type is chosen at run time by a type code (parameter tables keep them), read and written in
// place through a FieldVisitor.

namespace ql {

class FieldVisitor;

// Gradient values hold GradientStop (graph/GradientStop.h), the graph's stop type: their positions are
// kept in steps of 1/255 and they are saved without ids.

// A 16-byte handle that a move takes over (the source is emptied).
struct TaggedHandle {
    std::array<uint8_t, 16> bytes{};
    TaggedHandle() = default;
    TaggedHandle(const TaggedHandle&) = default;
    TaggedHandle& operator=(const TaggedHandle&) = default;
    TaggedHandle(TaggedHandle&& other) noexcept : bytes(other.bytes) { other.bytes = {}; }
    TaggedHandle& operator=(TaggedHandle&& other) noexcept {
        bytes = other.bytes;
        other.bytes = {};
        return *this;
    }
    bool operator==(const TaggedHandle& other) const = default;
};
struct TaggedHandleB : TaggedHandle {};
struct TaggedPackedColour {
    uint32_t value = 0;
    bool operator==(const TaggedPackedColour& other) const = default;
};
struct TaggedBlock {
    std::array<uint8_t, 64> bytes{};
    bool operator==(const TaggedBlock& other) const = default;
};

// Type codes of a TaggedValue.
enum TaggedTypeCode : int32_t {
    kTaggedInt = 1,
    kTaggedFloat = 2,
    kTaggedColour = 3,
    kTaggedVector = 4,
    kTaggedText = 5,
    kTaggedAssetRef = 10,
    kTaggedGradient = 11,
};

struct TaggedValue {
    // Positions: 0 none, 1 int, 2 float, 3 text, 4/5 handles, 6 packed colour, 7 four floats, 8 a plain
    // 64-byte block, 9 asset reference, 10 gradient.
    using Storage = std::variant<std::monostate, int32_t, float, std::string, TaggedHandle, TaggedHandleB,
                                 TaggedPackedColour, std::array<float, 4>, TaggedBlock, AssetIdRef,
                                 std::vector<GradientStop>>;
    int32_t typeCode = 0;
    Storage storage;
};

// The colour form of records: an object of four channel floats (channel byte / 255), byte 0 first.
void visitColourChannels(FieldVisitor& visitor, uint32_t& colour);
// A gradient: an array of stops, each an object of its position (as position / 255) and its colour.
void visitGradient(std::vector<GradientStop>& stops, FieldVisitor& visitor, const char* name);
// Reads or writes the value under `name` by its type code, then holds the code's alternative. Unknown type
// codes leave the value as it is and visit nothing.
void visitTaggedValue(FieldVisitor& visitor, TaggedValue& value, const char* name);

// An ordered map from an int key to a typed value.
using TypedValueMap = std::map<int32_t, TaggedValue>;
// Keys of an element object of a typed-value map.
inline constexpr const char* kTypedValueKeyName = "key";
inline constexpr const char* kTypedValueTypeName = "type";
inline constexpr const char* kTypedValueValueName = "value";

// Reads or writes the map under `name` as an array of element objects {key, type code, value}, in key
// order. The count the visitor answers sizes the array (a negative answer empties it; new elements have key
// 0, type code 0 and no value); each element whose object the visitor opens takes its key, its type code,
// then its value by that code (visitTaggedValue: the code's alternative replaces any other). The map is then
// rebuilt from the elements, the first of two with the same key kept. A visitor that fails part-way keeps
// the elements visited so far.
void visitTypedValueMap(TypedValueMap& map, FieldVisitor& visitor, const char* name);

} // namespace ql
