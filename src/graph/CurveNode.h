#pragma once

// A graph node that plays a scalar curve over the graph's time (NodeGraph::scalar) and publishes its
// current value on the float output "value". The trigger input "start" starts playback; the play mode
// says whether the node starts by itself and whether it loops: 0 starts by itself and loops, 1 plays
// once per trigger, 2 loops once triggered (other values behave as 1).

#include <cstdint>
#include <vector>

#include "graph/ReflectedObject.h"
#include "reflection/EasingCurve.h"

namespace ql {

class GraphPort;

// Consecutive segments, each from the previous one's end (the first from 0) to its endTime.
struct CurveSegment {
    enum Kind : uint32_t { kConstant = 0, kLinear = 1, kEased = 2, kFunction = 3 };
    using Function = float (*)(void* context, float f, float start, float length);

    uint32_t kind = kConstant;
    float endTime = 0.0f;
    // kConstant: [0] the value; kLinear: [0] start and [1] end value; kEased: x polynomial a..d in [0..3]
    // and the y polynomial in [4..7].
    float values[8] = {};
    Function function = nullptr; // kFunction (not saved)
    void* context = nullptr;
};

class SegmentCurve {
public:
    static constexpr int32_t kMaxSegments = 4096;
    // Past the end (or for a curve of no segment that ends after t): the last segment's first value.
    float evaluate(float t) const;
    float duration() const { return segments.empty() ? 0.0f : segments.back().endTime; }
    void describe(FieldVisitor& visitor, const char* key);

    std::vector<CurveSegment> segments;
};

class CurveNode : public ReflectedObject {
public:
    static constexpr const char* kTypeName = "Value|Curve";

    CurveNode();
    const char* typeName() const override { return kTypeName; }
    int32_t category() const override { return 0; }
    bool alwaysEvaluate() const override { return playing; }
    void accept(FieldVisitor& visitor) override;
    void evaluate() override;
    // Starts (or restarts) playback at the graph's current time.
    void start();

    bool playing = false;
    int32_t playMode = 0;
    double startTime = 0.0;
    float value = 0.0f;
    SegmentCurve curve;

private:
    double graphTime() const;
};

} // namespace ql
