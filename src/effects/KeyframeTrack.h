#pragma once

#include <cstdint>
#include <vector>

#include "reflection/TypeDescriptor.h"

// Small described records of the effect files: keyframe tracks (a value over time in segments), the colour
// layers of layered text styles, and two lookups on described rows.

namespace ql {

// One piece of a keyframe track, from startTime to endTime (the next segment's start).
struct KeyframeSegment {
    enum Kind : int32_t {
        kConstant = 0, // values[0]
        kLinear = 1,   // values[0] at the start to values[1] at the end
        kCubic = 2,    // values[0..3]: a + b u + c u^2 + d u^3 of the eased local time u; values[4..7] the easing
                       // polynomial of the linear local time (identity: 0, 1, 0, 0), its result held to [0, 1]
        kHold = 3,     // no values: holds what the previous segment reached at its end (0 for the first)
    };
    int32_t kind = kConstant;
    float startTime = 0.0f;
    float endTime = 0.0f;
    float values[8] = {0, 0, 0, 0, 0, 0, 0, 0};

    // The value at local time u in [0, 1] (`held` is what kHold gives).
    float valueAt(float u, float held) const;
    bool operator==(const KeyframeSegment&) const = default;
    static const TypeDescriptor* getTypeDescriptor();
    static void describeFields(FieldListBuilder<KeyframeSegment>& fields);
};

// A value over time as segments in time order. A new track holds one constant segment of 0.
struct KeyframeTrack {
    std::vector<KeyframeSegment> keys{KeyframeSegment{}};

    // The value at time t: before the first segment its start value, after the last its end value; an
    // empty track (or t not a number) gives 0.
    float evaluate(float t) const;
    bool operator==(const KeyframeTrack&) const = default;
    static const TypeDescriptor* getTypeDescriptor();
    static void describeFields(FieldListBuilder<KeyframeTrack>& fields);
};

// Most segments one track may hold (a stored count above it is damaged input).
constexpr int32_t kMaxKeyframeSegments = 4096;

// The visit of a segment list: a count, then per segment its kind (by name), its start and end times and
// the kind's values; a segment's start time closes the previous segment.
std::shared_ptr<FieldHandler> keyframeSegmentsHandler();

// One colour layer of a layered text style: a shadow, glow or outline drawn under the text.
struct ColourLayer {
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    int32_t blurPix = 0;
    int32_t strokeWidth = 0;
    uint32_t layerColour = 0xFF404040u; // (64, 64, 64, 255)
    float gradientFrom = 0.0f;
    float gradientUntil = 1.0f;
    float alphaFrom = 0.0f;
    float alphaTill = 1.0f;
    bool operator==(const ColourLayer&) const = default;
    static const TypeDescriptor* getTypeDescriptor();
    static void describeFields(FieldListBuilder<ColourLayer>& fields);
};

struct ColourLayerSet {
    static constexpr int32_t kLayers = 4;
    int32_t numLayers = 0; // layers in use, from layer0
    ColourLayer layer0, layer1, layer2, layer3;
    // Layer i (0..3), or null.
    const ColourLayer* layer(int32_t i) const;
    // The layers in use: numLayers held to 0..4.
    int32_t usedLayers() const;
    bool operator==(const ColourLayerSet&) const = default;
    static const TypeDescriptor* getTypeDescriptor();
    static void describeFields(FieldListBuilder<ColourLayerSet>& fields);
};

class ColourLayerStyle {
public:
    virtual ~ColourLayerStyle();
    ColourLayerSet style;
    static const TypeDescriptor* getTypeDescriptor();
    static void describeFields(FieldListBuilder<ColourLayerStyle>& fields);
};

// The type's own row of that name, or null (rows only a parent type describes are not found).
const FieldDescriptor* findDescribedField(const TypeDescriptor* type, const char* name);
// Elements of a container row of the object: the vector's or the engine array's count; 0 for a row that
// holds no container or whose container cannot be reached.
uint32_t describedElementCount(void* object, const FieldDescriptor& field);

} // namespace ql
