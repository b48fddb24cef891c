#pragma once

#include "reflection/EasingCurve.h"
#include "core/Vector3.h"

// The eased curves of effect parameters (one float, and a 3-vector): the shared curve core, starting with
// the form undecided (-1) so that the writer picks the most compact form.

namespace ql {

struct ScalarCurve : EasedCurve<1, -1> {
    ScalarCurve() = default;
    explicit ScalarCurve(float value) { setConstant(&value); }
    ScalarCurve(float cx1, float cy1, float cx2, float cy2, float s, float e) { rebuild(cx1, cy1, cx2, cy2, &s, &e); }
    float sample(float s) const {
        float v = 0.0f;
        sampleInto(s, &v);
        return v;
    }
    void makeConstant(float value) { setConstant(&value); }
};

struct Vector3Curve : EasedCurve<3, -1> {
    Vector3Curve() = default;
    explicit Vector3Curve(const Vector3& value) { makeConstant(value); }
    Vector3Curve(float cx1, float cy1, float cx2, float cy2, const Vector3& s, const Vector3& e) {
        const float a[3] = {s.x, s.y, s.z};
        const float b[3] = {e.x, e.y, e.z};
        rebuild(cx1, cy1, cx2, cy2, a, b);
    }
    Vector3 sample(float s) const {
        float v[3];
        sampleInto(s, v);
        return {v[0], v[1], v[2]};
    }
    void makeConstant(const Vector3& value) {
        const float a[3] = {value.x, value.y, value.z};
        setConstant(a);
    }
};

} // namespace ql
