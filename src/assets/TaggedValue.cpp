/*
 * Walks tagged values, gradients and typed maps through a FieldVisitor. Reading and writing share
 * one path: the current value is handed to the visitor, and whatever it answers is stored back. A
 * value's type code selects which alternative of its storage is visited, so the code has to be
 * known before the value. Arrays follow one protocol throughout: beginArray answers the count to
 * visit, and a count below 1 means that the array was not entered and must not be ended.
 */
#include "assets/TaggedValue.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/String.h"
#include "reflection/FieldVisitor.h"
#include "reflection/FieldWalker.h"

namespace ql {

namespace {

// In byte order from the lowest: "r" is bits 0 to 7 of the packed colour and "a" is bits 24 to 31.
constexpr const char* kChannelKeys[4] = {"r", "g", "b", "a"};
constexpr const char* kStopPositionKey = "position";
constexpr const char* kStopColourKey = "colour";
constexpr int32_t kMaxGradientStops = 1024;

// Rounds to the nearest step and clamps, so 0.5 gives 128 and 2.0 gives 255. A byte divided by 255
// comes back as the same byte.
uint8_t channelByte(float value) {
    if (!(value > 0.0f)) return 0; // also NaN
    if (value >= 1.0f) return 255;
    return static_cast<uint8_t>(value * 255.0f + 0.5f);
}

// The storage position of a type code's alternative; -1 for codes that carry no value.
int alternativeOf(int32_t typeCode) {
    // These positions must match the indices that visitTaggedValue passes to current, and the
    // order of the alternatives in TaggedValue::Storage.
    switch (typeCode) {
    case kTaggedInt: return 1;
    case kTaggedFloat: return 2;
    case kTaggedColour: return 6;
    case kTaggedVector: return 7;
    case kTaggedText: return 3;
    case kTaggedAssetRef: return 9;
    case kTaggedGradient: return 10;
    default: return -1;
    }
}

template <size_t I>
auto& current(TaggedValue::Storage& storage) {
    if (storage.index() != I) {
        storage.template emplace<I>();
    }
    return std::get<I>(storage);
}

} // namespace

void visitColourChannels(FieldVisitor& visitor, uint32_t& colour) {
    uint32_t result = 0;
    for (int i = 0; i < 4; ++i) {
        // For 0xFF000080 the first pass takes 0x80, visits 128/255 as "r" and puts 128 back; the
        // last takes 0xFF and visits 1.0 as "a".
        const uint8_t byte = static_cast<uint8_t>(colour >> (8 * i));
        const float channel = visitor.visitFloat(static_cast<float>(byte) / 255.0f, kChannelKeys[i], 0.0f);
        result |= static_cast<uint32_t>(channelByte(channel)) << (8 * i);
    }
    colour = result;
}

void visitGradient(std::vector<GradientStop>& stops, FieldVisitor& visitor, const char* name) {
    const int32_t count = visitor.beginArray(static_cast<int32_t>(stops.size()), name);
    if (count < 1) {
        stops.clear();
        return;
    }
    // Stops beyond the limit are not visited, so a huge count cannot force a huge allocation.
    stops.resize(static_cast<size_t>(std::min(count, kMaxGradientStops)));
    for (GradientStop& stop : stops) {
        if (visitor.hasFailed()) break;
        if (!visitor.beginElementObject()) continue;
        const float position = visitor.visitFloat(stop.fraction(), kStopPositionKey, 0.0f);
        // Kept in steps of 1/255, rounded, not truncated: a position that went through a text may come
        // back just below p / 255.
        const float scaled = position * 255.0f;
        // The negated comparison sends NaN to 0 together with zero and negative positions. A
        // position of 0.1999 scales to about 50.97 and is kept as 51.
        stop.position = !(scaled > 0.0f) ? 0 : scaled >= 255.0f ? 255 : static_cast<int32_t>(scaled + 0.5f);
        // The id is not visited, so each visited stop has it reset.
        stop.id = 0;
        // Without a colour object the stop keeps the colour it had.
        if (visitor.beginObject(kStopColourKey, nullptr)) {
            visitColourChannels(visitor, stop.colour);
            visitor.endObject();
        }
        visitor.endObject();
    }
    visitor.endArray();
}

void visitTaggedValue(FieldVisitor& visitor, TaggedValue& value, const char* name) {
    // Codes that carry no value return before the storage is touched or the visitor is called.
    if (alternativeOf(value.typeCode) < 0) {
        return;
    }
    TaggedValue::Storage& storage = value.storage;
    switch (value.typeCode) {
    case kTaggedInt: {
        int32_t& v = current<1>(storage);
        v = visitor.visitInt(v, name, 0);
        break;
    }
    case kTaggedFloat: {
        float& v = current<2>(storage);
        v = visitor.visitFloat(v, name, 0.0f);
        break;
    }
    case kTaggedColour: {
        TaggedPackedColour& v = current<6>(storage);
        if (visitor.beginObject(name, nullptr)) {
            visitColourChannels(visitor, v.value);
            visitor.endObject();
        }
        break;
    }
    case kTaggedVector: {
        std::array<float, 4>& v = current<7>(storage);
        const int32_t n = visitor.beginArray(4, name);
        if (n == 4) {
            for (float& element : v) {
                element = visitor.visitFloatElement(element);
            }
            visitor.endArray();
        } else if (n >= 1) {
            visitor.endArray(); // entered, but not a whole vector: the four values stay
        }
        break;
    }
    case kTaggedText: {
        std::string& v = current<3>(storage);
        const String read = visitor.visitString(String::fromBytes(v.data(), static_cast<int>(v.size()), -1), name,
                                                String());
        v.assign(read.view());
        break;
    }
    case kTaggedAssetRef:
        visitor.visitAssetIdRef(current<9>(storage), name);
        break;
    case kTaggedGradient:
        visitGradient(current<10>(storage), visitor, name);
        break;
    default:
        break;
    }
}

namespace {

// One map entry in a form whose key can be changed, which a key inside the map does not allow.
struct TypedValueElement {
    int32_t key = 0;
    TaggedValue value;
};

} // namespace

void visitTypedValueMap(TypedValueMap& map, FieldVisitor& visitor, const char* name) {
    std::vector<TypedValueElement> elements;
    elements.reserve(map.size());
    for (auto& [key, value] : map) {
        // The values are moved out, leaving the map with emptied ones until the swap at the end.
        // Every path below therefore has to reach that swap.
        elements.push_back({key, std::move(value)});
    }
    const int32_t count = visitor.beginArray(static_cast<int32_t>(elements.size()), name);
    if (count > kMaxVisitedElements) {
        // The array was entered here, so it is ended, unlike in the branch for counts below 1. The
        // map ends up empty.
        reportVisitedCountOutOfRange(count, name);
        elements.clear();
        visitor.endArray();
    } else if (count < 1) {
        elements.clear(); // empty or absent: no elements and no end of the array
    } else {
        // Sized to the answer; beyond what the map held, elements are added as they are visited, so a count
        // from damaged input makes no more than the input holds.
        if (static_cast<size_t>(count) < elements.size()) {
            elements.resize(static_cast<size_t>(count));
        }
        size_t visited = 0;
        for (int32_t i = 0; i < count && !visitor.hasFailed(); ++i) {
            if (static_cast<size_t>(i) >= elements.size()) {
                elements.emplace_back();
            }
            // Taken after the possible emplace_back, which may reallocate and would invalidate an
            // earlier reference.
            TypedValueElement& element = elements[static_cast<size_t>(i)];
            visited = static_cast<size_t>(i) + 1;
            if (!visitor.beginElementObject()) {
                continue;
            }
            element.key = visitor.visitInt(element.key, kTypedValueKeyName, 0);
            // Must precede the value, since visitTaggedValue chooses the storage alternative by
            // this code.
            element.value.typeCode = visitor.visitInt(element.value.typeCode, kTypedValueTypeName, 0);
            visitTaggedValue(visitor, element.value, kTypedValueValueName);
            visitor.endObject();
        }
        // Drops what was not reached: if the visitor fails during the second of 5 elements,
        // visited is 2 and two elements remain.
        elements.resize(visited);
        visitor.endArray();
    }
    TypedValueMap rebuilt;
    for (TypedValueElement& element : elements) {
        // try_emplace leaves an existing entry alone, so the first element wins when a key occurs
        // twice.
        rebuilt.try_emplace(element.key, std::move(element.value));
    }
    map.swap(rebuilt);
}

} // namespace ql
