/*
 * Plays a piecewise curve against the graph's clock. start() records the current graph time;
 * evaluate() turns the time elapsed since then into a curve position, stores the result in value
 * and decides at the end whether to loop or stop. accept() carries the play mode and the segments,
 * but not the playback state or the function pointers.
 */
#include "graph/CurveNode.h"

#include <cmath>

#include "graph/GraphPort.h"
#include "graph/NodeGraph.h"
#include "reflection/FieldVisitor.h"

namespace ql {

float SegmentCurve::evaluate(float t) const {
    float start = 0.0f;
    for (const CurveSegment& s : segments) {
        if (s.kind > CurveSegment::kFunction) continue; // unknown kinds are passed over
        // The end is exclusive: with ends 1 and 3, t = 1 falls in the second segment, and t = 2
        // there gives f = (2 - 1) / 2 = 0.5.
        if (t < s.endTime) {
            const float length = s.endTime - start;
            const float f = length > 0.0f ? (t - start) / length : 0.0f;
            switch (s.kind) {
            case CurveSegment::kConstant: return s.values[0];
            case CurveSegment::kLinear: return (1.0f - f) * s.values[0] + f * s.values[1];
            case CurveSegment::kEased: {
                BezierEasing x{s.values[0], s.values[1], s.values[2], s.values[3]};
                // The easing is parametric, so x(u) = f is solved for u first; the y cubic is then
                // taken at that u, highest power first.
                const float u = x.solveT(f, 0.0f, 1.0f, kCurveSampleTolerance);
                return ((s.values[4] * u + s.values[5]) * u + s.values[6]) * u + s.values[7];
            }
            default: return s.function != nullptr ? s.function(s.context, f, start, length) : 0.0f;
            }
        }
        start = s.endTime;
    }
    return segments.empty() ? 0.0f : segments.back().values[0];
}

void SegmentCurve::describe(FieldVisitor& visitor, const char* key) {
    int32_t count = visitor.beginArray(static_cast<int32_t>(segments.size()), key);
    if (count < 1) {
        segments.clear();
        return;
    }
    if (count > kMaxSegments) count = kMaxSegments; // a document cannot make the curve unbounded
    segments.resize(static_cast<size_t>(count));
    static const char* const kValueKeys[8] = {"v0", "v1", "v2", "v3", "v4", "v5", "v6", "v7"};
    for (CurveSegment& s : segments) {
        if (visitor.hasFailed()) break;
        if (!visitor.beginElementObject()) continue;
        s.kind = static_cast<uint32_t>(visitor.visitInt(static_cast<int32_t>(s.kind), "kind", 0));
        s.endTime = visitor.visitFloat(s.endTime, "end", 0.0f);
        // A NaN end would fail the t < endTime test and then spread through start into the next
        // segment's length.
        if (!std::isfinite(s.endTime)) s.endTime = 0.0f;
        for (int i = 0; i < 8; ++i) s.values[i] = visitor.visitFloat(s.values[i], kValueKeys[i], 0.0f);
        visitor.endObject();
    }
    visitor.endArray();
}

CurveNode::CurveNode() {
    TriggerPort* trigger = addTriggerInput(*this, "start");
    trigger->setCallback([this](TriggerPort&) { start(); });
    trigger->makeParameter();
    addFloatOutput(*this, &value, "value");
}

double CurveNode::graphTime() const { return graph() != nullptr ? graph()->scalar() : 0.0; }

void CurveNode::start() {
    playing = true;
    startTime = graphTime();
}

void CurveNode::accept(FieldVisitor& visitor) {
    ReflectedObject::accept(visitor);
    playMode = visitor.visitInt(playMode, "playMode", 0);
    curve.describe(visitor, "curve");
}

void CurveNode::evaluate() {
    if (!playing) {
        if (playMode == 0) start(); // the value is first computed at the next evaluation
        return;
    }
    // The difference is taken in double, so a large graph time costs no precision before the
    // narrowing to float.
    const float t = static_cast<float>(graphTime() - startTime);
    value = curve.evaluate(t);
    if (curve.duration() > t) return;
    if (playMode == 0 || playMode == 2) {
        // A loop restarts from now, not from the exact end: with duration 2 and t = 2.3 the extra
        // 0.3 is dropped.
        startTime = graphTime();
    } else {
        playing = false;
    }
}

} // namespace ql
