#pragma once

#include <cstdint>
#include <memory>

// Eased curves: a value that moves from a start to an end along a cubic Bezier easing (end points (0, 0)
// and (1, 1), inner control points (x1, y1) and (x2, y2)), the way CSS timing functions blend two values.
// One curve core (EasedCurve) serves every curve type of the engine; the types differ only in their value
// width and in the form they start with (particle curves start undecided, -1; imported curve parameters
// start as constants, 1).
//
// Also the interfaces through which visitors reach a curve member (EasingCurve, VectorEasingCurve), and the
// field handler that describes a curve member to the reflection registry.

namespace ql {

class FieldHandler;
class FieldVisitor;
class JsonNode;

class EasingCurve {
public:
    virtual ~EasingCurve();
    // The curve's own walk under `name` (a nested object of its mode, control values and end values).
    virtual void visit(FieldVisitor& visitor, const char* name) = 0;
    // The curve's own JSON form: a new node owned by the caller, or null when nothing is to be written.
    virtual JsonNode* toJson() const = 0;
    // Reads the curve back from the form toJson writes; anything else is reported and leaves defaults.
    virtual void fromJson(const JsonNode& node) = 0;
};

class VectorEasingCurve {
public:
    virtual ~VectorEasingCurve();
    virtual void visit(FieldVisitor& visitor, const char* name) = 0;
    virtual JsonNode* toJson() const = 0;
    virtual void fromJson(const JsonNode& node) = 0;
};

// The default inner control points: a linear easing (x(t) = t).
constexpr float kCurveDefaultLow = 0.33333334f;
constexpr float kCurveDefaultHigh = 0.6666667f;
// Tolerance of the root search when a curve is sampled.
constexpr float kCurveSampleTolerance = 0.0001f;
// Bound on the bisection steps of BezierEasing::solveT (a float interval halves to nothing well before).
constexpr int kSolveTMaxBisections = 64;

// The x part of the easing in power form: x(t) = ((a t + b) t + c) t + d.
struct BezierEasing {
    float a = 0.0f;
    float b = 0.0f;
    float c = 1.0f;
    float d = 0.0f;

    static BezierEasing fromControls(float x1, float x2);
    float x(float t) const { return ((a * t + b) * t + c) * t + d; }
    // The parameter t where x(t) = x: up to 8 Newton steps from t = x, then a bounded bisection of [lo, hi]
    // (x outside the interval gives its end; lo not below hi gives x).
    float solveT(float x, float lo, float hi, float tolerance) const;
};

// The curve core of N float components. Form codes: -1 undecided, 1 constant, 2 linear, 3 eased.
template <int N, int DefaultForm>
struct EasedCurve {
    BezierEasing easing;
    float valueA[N] = {};
    float valueB[N] = {};
    float valueC[N] = {};
    float valueD[N] = {};
    float x1 = kCurveDefaultLow;
    float y1 = kCurveDefaultLow;
    float x2 = kCurveDefaultHigh;
    float y2 = kCurveDefaultHigh;
    float start[N] = {};
    float end[N] = {};
    int32_t form = DefaultForm;

    static constexpr int kComponents = N;
    static constexpr int kDefaultForm = DefaultForm;

    EasedCurve() = default;

    // Fills every field from control points and end values; the form returns to its default.
    void rebuild(float cx1, float cy1, float cx2, float cy2, const float* startValues, const float* endValues) {
        x1 = cx1;
        y1 = cy1;
        x2 = cx2;
        y2 = cy2;
        easing = BezierEasing::fromControls(cx1, cx2);
        for (int i = 0; i < N; ++i) {
            start[i] = startValues[i];
            end[i] = endValues[i];
            const float p0 = start[i];
            const float p1 = (1.0f - cy1) * start[i] + cy1 * end[i];
            const float p2 = (1.0f - cy2) * start[i] + cy2 * end[i];
            const float p3 = end[i];
            valueA[i] = p3 + (3.0f * p1 - 3.0f * p2) - p0;
            valueB[i] = 3.0f * p0 + 3.0f * p2 - 6.0f * p1;
            valueC[i] = 3.0f * p1 - 3.0f * p0;
            valueD[i] = p0;
        }
        form = DefaultForm;
    }
    // Rebuilds the polynomials from the current control points and end values (after a reader changed
    // them); the form stays.
    void recomputeCoefficients() {
        float startCopy[N];
        float endCopy[N];
        for (int i = 0; i < N; ++i) {
            startCopy[i] = start[i];
            endCopy[i] = end[i];
        }
        const int32_t keep = form;
        rebuild(x1, y1, x2, y2, startCopy, endCopy);
        form = keep;
    }
    // A linear constant curve of the values.
    void setConstant(const float* values) { rebuild(kCurveDefaultLow, kCurveDefaultLow, kCurveDefaultHigh, kCurveDefaultHigh, values, values); }

    // The value polynomial at parameter u for component i.
    float evaluate(int i, float u) const { return ((valueA[i] * u + valueB[i]) * u + valueC[i]) * u + valueD[i]; }
    // The curve at normalised time s (s is expected in [0, 1]).
    void sampleInto(float s, float* out) const {
        const float u = easing.solveT(s, 0.0f, 1.0f, kCurveSampleTolerance);
        for (int i = 0; i < N; ++i) {
            out[i] = evaluate(i, u);
        }
    }
    bool operator==(const EasedCurve& other) const {
        if (x1 != other.x1 || y1 != other.y1 || x2 != other.x2 || y2 != other.y2) {
            return false;
        }
        for (int i = 0; i < N; ++i) {
            if (start[i] != other.start[i] || end[i] != other.end[i]) {
                return false;
            }
        }
        return true;
    }
};

// Imported curve parameters (model files): one float, and a 3-vector; both start as constants (form 1).
struct FloatBezierEasing : EasedCurve<1, 1> {
    FloatBezierEasing() = default;
    float sample(float s) const {
        float v = 0.0f;
        sampleInto(s, &v);
        return v;
    }
};
struct VectorBezierEasing : EasedCurve<3, 1> {};

// The JSON form of a curve core (see writeEasingCurveJson): decides the form while it is undecided (so
// the curve is taken by reference) and returns a new node owned by the caller, or null when the form is
// unknown (reported). A zero constant is written too (0 or [0, 0, 0]), so that reading it back over a
// record whose default is not zero keeps the zero.
JsonNode* easedCurveToJson(int components, float* controls, const float* start, const float* end, int32_t& form,
                           const char* name);
// Reads a number (constant), [start, end] (linear) or [x1, y1, x2, y2, start, end] (eased); vector values
// as arrays of three numbers. Anything else is reported and leaves the values unchanged; returns whether
// the node was read. The form read is stored.
bool easedCurveFromJson(const JsonNode& node, int components, float* controls, float* start, float* end,
                        int32_t& form);

template <int N, int F>
JsonNode* curveToJson(EasedCurve<N, F>& curve, const char* name) {
    float controls[4] = {curve.x1, curve.y1, curve.x2, curve.y2};
    return easedCurveToJson(N, controls, curve.start, curve.end, curve.form, name);
}
template <int N, int F>
bool curveFromJson(EasedCurve<N, F>& curve, const JsonNode& node) {
    float controls[4] = {curve.x1, curve.y1, curve.x2, curve.y2};
    int32_t form = curve.form;
    if (!easedCurveFromJson(node, N, controls, curve.start, curve.end, form)) {
        return false;
    }
    float s[N];
    float e[N];
    for (int i = 0; i < N; ++i) {
        s[i] = curve.start[i];
        e[i] = curve.end[i];
    }
    curve.rebuild(controls[0], controls[1], controls[2], controls[3], s, e);
    return true;
}

// Reads the curve under `key` of a JSON object: a map {mode, x1, y1, x2, y2, start, end} (vector values as
// maps {x, y, z}; control points absent give 0, mode absent gives 3), a number (one component) or an
// array of three numbers (three components) as a constant, [start, end], or [x1, y1, x2, y2, start, end].
// An absent key leaves the curve as it is; anything else is reported and resets the curve to its default.
bool readEasingFromJsonImpl(const JsonNode* object, const char* key, int components, float* controls, float* start,
                            float* end, int32_t& form);
template <int N, int F>
void readEasingFromJson(EasedCurve<N, F>& curve, const JsonNode* object, const char* key) {
    float controls[4] = {kCurveDefaultLow, kCurveDefaultLow, kCurveDefaultHigh, kCurveDefaultHigh};
    float s[N] = {};
    float e[N] = {};
    int32_t form = F;
    const bool present = readEasingFromJsonImpl(object, key, N, controls, s, e, form);
    if (!present) {
        return;
    }
    curve.rebuild(controls[0], controls[1], controls[2], controls[3], s, e);
    curve.form = form;
}

// Field handlers that visit a curve member (at the field's offset) through visitEasingCurve or
// visitVectorEasingCurve: describe a curve with
//     fields.addHandler("rate", FieldType::Record, easedCurveHandler<ScalarCurve>(), offsetof(...)).
std::shared_ptr<FieldHandler> scalarCurveHandlerImpl(int defaultForm);
std::shared_ptr<FieldHandler> vectorCurveHandlerImpl(int defaultForm);
template <typename Curve>
std::shared_ptr<FieldHandler> easedCurveHandler() {
    if constexpr (Curve::kComponents == 1) {
        return scalarCurveHandlerImpl(Curve::kDefaultForm);
    } else {
        static_assert(Curve::kComponents == 3, "curves hold one or three components");
        return vectorCurveHandlerImpl(Curve::kDefaultForm);
    }
}

} // namespace ql
