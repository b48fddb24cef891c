/*
 * Converts curve records to and from JSON and presents curve members to field visitors. The JSON
 * functions work on loose control points, end values and a form code, so one non-template
 * implementation serves the scalar and vector curve templates of the header. A visitor reaches a
 * curve through a handler, which wraps the member in a short-lived view; the view walks the values
 * one by one or goes through the JSON functions. The polynomial coefficients are derived data that
 * is never visited, so code that changes control points or end values must rebuild them before the
 * curve is sampled.
 */
#include "reflection/EasingCurve.h"

#include <cmath>

#include "core/Log.h"
#include "core/String.h"
#include "json/JsonNode.h"
#include "reflection/FieldVisitor.h"
#include "reflection/JsonRecordWriter.h"
#include "reflection/TypeDescriptor.h"

namespace ql {

EasingCurve::~EasingCurve() = default;
VectorEasingCurve::~VectorEasingCurve() = default;

// Expands the Bezier with end points 0 and 1 into powers of t; d is 0 because the curve starts at
// 0. With x1 = 1/3 and x2 = 2/3 this gives a = 1 - 2 + 1 = 0, b = 2 - 2 = 0 and c = 1, so x(t) =
// t.
BezierEasing BezierEasing::fromControls(float x1, float x2) {
    BezierEasing e;
    e.a = 3.0f * x1 - 3.0f * x2 + 1.0f;
    e.b = 3.0f * x2 - 6.0f * x1;
    e.c = 3.0f * x1;
    e.d = 0.0f;
    return e;
}

float BezierEasing::solveT(float target, float lo, float hi, float tolerance) const {
    // The closer the easing is to linear, the better the target itself is as a first guess; with
    // the default control points the first check already passes.
    float t = target;
    for (int i = 0; i < 8; ++i) {
        const float xt = x(t);
        if (std::fabs(xt - target) < tolerance) {
            return t;
        }
        const float slope = (3.0f * a * t + 2.0f * b) * t + c;
        // On a flat spot the Newton step would divide by almost zero and throw t far off, so the
        // search goes over to bisection.
        if (std::fabs(slope) < 1e-6f) {
            break;
        }
        t = t - (xt - target) / slope;
    }
    if (target < lo) {
        return lo;
    }
    if (target > hi) {
        return hi;
    }
    // Newton may have stopped anywhere, so its t is dropped and the target becomes the first probe
    // of the bisection.
    t = target;
    if (!(lo < hi)) {
        return t;
    }
    // Bounded: an easing that never reaches the tolerance (or an interval that stops shrinking in float)
    // ends with the last midpoint instead of running on.
    for (int i = 0; i < kSolveTMaxBisections && lo < hi; ++i) {
        const float xt = x(t);
        if (std::fabs(xt - target) < tolerance) {
            return t;
        }
        // Halving relies on x(t) rising across the interval: a value below the target puts the
        // root to the right. With target 0.2 in [0, 1] and x(0.2) too small, lo becomes 0.2 and
        // the next probe is 0.2 + 0.8 * 0.5 = 0.6.
        if (xt < target) {
            lo = t;
        } else {
            hi = t;
        }
        const float next = lo + (hi - lo) * 0.5f;
        // The midpoint no longer moves in float precision, so further rounds would only test the
        // same t again.
        if (next == t) {
            return t;
        }
        t = next;
    }
    return t;
}

JsonNode* easedCurveToJson(int components, float* controls, const float* start, const float* end, int32_t& form,
                           const char* name) {
    JsonObject holder;
    // The key only has to match between the write into the temporary holder and the removal below,
    // so any non-empty text serves when the caller gives no name.
    const char* key = name != nullptr && name[0] != '\0' ? name : "v";
    if (components == 1) {
        EasingCurveValues values;
        values.x1 = controls[0];
        values.y1 = controls[1];
        values.x2 = controls[2];
        values.y2 = controls[3];
        values.start = start[0];
        values.end = end[0];
        values.kind = form;
        writeEasingCurveJson(values, holder, key);
        // The writer may have settled an undecided form (-1); copying it back lets the caller's
        // curve keep that decision.
        form = values.kind;
    } else {
        VectorCurveValues values;
        for (int i = 0; i < 4; ++i) {
            values.controls[i] = controls[i];
        }
        for (int i = 0; i < 3; ++i) {
            values.start[i] = start[i];
            values.end[i] = end[i];
        }
        values.form = form;
        writeVectorCurveJson(values, holder, key);
        form = values.form;
    }
    // Detaches the node so that it outlives the holder and can pass to the caller. Null means that
    // the writer left the member out.
    JsonNode* written = holder.remove(JsonKey(key));
    if (written == nullptr && form == 1) {
        // A zero constant is still written: read back onto a record whose default is not zero, an absent
        // member would silently keep that default.
        if (components == 1) {
            return new JsonNumber(0.0f);
        }
        auto* zero = new JsonArray(3);
        for (int i = 0; i < 3; ++i) {
            zero->add(new JsonNumber(start[i]));
        }
        return zero;
    }
    return written;
}

namespace {

// Elements are stored as they are checked, so a bad third number leaves the first two already in
// out. Callers therefore pass scratch arrays.
bool readValue(const JsonNode* node, int components, float* out) {
    if (node == nullptr) {
        return false;
    }
    if (components == 1) {
        if (!node->isNumber()) {
            return false;
        }
        out[0] = static_cast<const JsonNumber*>(node)->getFloat();
        return true;
    }
    if (!node->isArray()) {
        return false;
    }
    const auto* array = static_cast<const JsonArray*>(node);
    if (array->count() != components) {
        return false;
    }
    for (int i = 0; i < components; ++i) {
        const JsonNode* element = array->get(i);
        if (element == nullptr || !element->isNumber()) {
            return false;
        }
        out[i] = static_cast<const JsonNumber*>(element)->getFloat();
    }
    return true;
}

} // namespace

bool easedCurveFromJson(const JsonNode& node, int components, float* controls, float* start, float* end,
                        int32_t& form) {
    // Nothing reaches the caller's arrays until the whole node has proved readable, which is what
    // keeps the curve's values unchanged on failure.
    float s[3] = {};
    float e[3] = {};
    // The element count keeps the forms apart: for a vector, [1, 2, 3] is a constant, while arrays
    // of two or six elements fail here and go on to the forms below.
    if (readValue(&node, components, s)) { // constant
        for (int i = 0; i < components; ++i) {
            start[i] = s[i];
            end[i] = s[i];
        }
        controls[0] = kCurveDefaultLow;
        controls[1] = kCurveDefaultLow;
        controls[2] = kCurveDefaultHigh;
        controls[3] = kCurveDefaultHigh;
        form = 1;
        return true;
    }
    if (node.isArray()) {
        const auto& array = static_cast<const JsonArray&>(node);
        // On a scalar curve, [0, 5] gives start 0, end 5 and form 2. This form carries no control
        // points, so they return to the linear defaults.
        if (array.count() == 2 && readValue(array.get(0), components, s) && readValue(array.get(1), components, e)) {
            for (int i = 0; i < components; ++i) {
                start[i] = s[i];
                end[i] = e[i];
            }
            controls[0] = kCurveDefaultLow;
            controls[1] = kCurveDefaultLow;
            controls[2] = kCurveDefaultHigh;
            controls[3] = kCurveDefaultHigh;
            form = 2;
            return true;
        }
        // The end values sit behind the four control numbers: on a scalar curve, [0.4, 0, 0.6, 1,
        // 0, 10] gives x1 = 0.4, y1 = 0, x2 = 0.6, y2 = 1, start 0 and end 10.
        if (array.count() == 6 && readValue(array.get(4), components, s) && readValue(array.get(5), components, e)) {
            float c[4];
            for (int i = 0; i < 4; ++i) {
                const JsonNode* element = array.get(i);
                if (element == nullptr || !element->isNumber()) {
                    reportError("Curve: control values must be numbers", false);
                    return false;
                }
                c[i] = static_cast<const JsonNumber*>(element)->getFloat();
            }
            for (int i = 0; i < 4; ++i) {
                controls[i] = c[i];
            }
            for (int i = 0; i < components; ++i) {
                start[i] = s[i];
                end[i] = e[i];
            }
            form = 3;
            return true;
        }
    }
    reportError("Curve: value is neither a constant, [start, end] nor [x1, y1, x2, y2, start, end]", false);
    return false;
}

namespace {

// Missing values become 0 instead of failing the read, and so does a node of the wrong type.
void readComponents(const JsonNode* node, int components, float* out) {
    if (components == 1) {
        out[0] = node != nullptr && node->isNumber() ? static_cast<const JsonNumber*>(node)->getFloat() : 0.0f;
        return;
    }
    const auto* object = node != nullptr && node->isObject() ? static_cast<const JsonObject*>(node) : nullptr;
    if (node != nullptr && object == nullptr) {
        reportError("Curve: a vector start or end value is not an object", false);
    }
    static const char* const axes[3] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
        out[i] = object != nullptr ? object->getFloatOr(axes[i], 0.0f) : 0.0f;
    }
}

} // namespace

// The result tells whether the key was present, not whether its value was readable: false makes
// readEasingFromJson leave the curve alone, true makes it rebuild the curve from the output
// values.
bool readEasingFromJsonImpl(const JsonNode* node, const char* key, int components, float* controls, float* start,
                            float* end, int32_t& form) {
    const auto* object = node != nullptr && node->isObject() ? static_cast<const JsonObject*>(node) : nullptr;
    const JsonNode* value = object != nullptr ? object->find(JsonKey(key)) : nullptr;
    if (value == nullptr) {
        return false;
    }
    if (value->isObject()) {
        const auto& map = static_cast<const JsonObject&>(*value);
        const JsonNumber* mode = map.getNumber("mode");
        form = mode != nullptr ? mode->getInt() : 3;
        // The object form overwrites the caller's presets: a map with just start 2 and end 5 ends
        // with all four control points at 0, not at the linear defaults, and with form 3.
        controls[0] = map.getFloatOr("x1", 0.0f);
        controls[1] = map.getFloatOr("y1", 0.0f);
        controls[2] = map.getFloatOr("x2", 0.0f);
        controls[3] = map.getFloatOr("y2", 0.0f);
        readComponents(map.find("start"), components, start);
        readComponents(map.find("end"), components, end);
        return true;
    }
    if (easedCurveFromJson(*value, components, controls, start, end, form)) {
        return true;
    }
    // The shape was already reported by easedCurveFromJson; this report adds the key. The outputs
    // still hold the caller's presets.
    reportError(String::format("Curve: '%s' holds no curve form", key).c_str(), false);
    return true; // read as the default record
}

namespace {

// The visitor-facing view of a curve core (curves themselves stay plain records).
template <int N, int F, typename Interface>
class CurveView final : public Interface {
public:
    explicit CurveView(EasedCurve<N, F>& curve) : curve_(curve) {}
    void visit(FieldVisitor& visitor, const char* name) override {
        // When no object is opened, the curve stays as it was, coefficients included.
        if (!visitor.beginObject(name, nullptr)) {
            return;
        }
        // Every value is visited with the default 0 (a record that leaves one out reads it back as 0).
        curve_.form = visitor.visitInt(curve_.form, "mode", F);
        curve_.x1 = visitor.visitFloat(curve_.x1, "x1", 0.0f);
        curve_.y1 = visitor.visitFloat(curve_.y1, "y1", 0.0f);
        curve_.x2 = visitor.visitFloat(curve_.x2, "x2", 0.0f);
        curve_.y2 = visitor.visitFloat(curve_.y2, "y2", 0.0f);
        if constexpr (N == 1) {
            curve_.start[0] = visitor.visitFloat(curve_.start[0], "start", 0.0f);
            curve_.end[0] = visitor.visitFloat(curve_.end[0], "end", 0.0f);
        } else {
            // A vector curve keeps its start and its end as two nested objects of their components.
            static const char* const components[3] = {"x", "y", "z"};
            const auto visitPoint = [&](float* point, const char* key) {
                if (visitor.beginObject(key, nullptr)) {
                    for (int i = 0; i < N; ++i) {
                        point[i] = visitor.visitFloat(point[i], components[i], 0.0f);
                    }
                    visitor.endObject();
                }
            };
            visitPoint(curve_.start, "start");
            visitPoint(curve_.end, "end");
        }
        visitor.endObject();
        // Must follow the visits above, since the visitor may have replaced any of the values the
        // coefficients come from. It also keeps the form just visited, which a plain rebuild would
        // reset to F.
        curve_.recomputeCoefficients();
    }
    // Although const, this can change the curve: the view holds a reference, and writing may
    // settle an undecided form.
    JsonNode* toJson() const override { return curveToJson(curve_, name_); }
    void fromJson(const JsonNode& node) override { curveFromJson(curve_, node); }
    void setName(const char* name) { name_ = name; }

private:
    EasedCurve<N, F>& curve_;
    // Borrowed, not copied: the text must outlive the view.
    const char* name_ = "";
};

// Visits the curve member of an object through a view on the stack, so a visitor must not keep the
// view after its visit call returns. The address is cast to exactly EasedCurve<N, F>, so the field
// must really be of that type.
template <int N, int F>
class CurveHandler final : public FieldHandler {
public:
    void visit(FieldVisitor& visitor, void* object, const FieldDescriptor& field) override {
        void* address = fieldAddress(object, field);
        if (address == nullptr) {
            return;
        }
        auto& curve = *static_cast<EasedCurve<N, F>*>(address);
        if constexpr (N == 1) {
            CurveView<N, F, EasingCurve> view(curve);
            view.setName(field.name);
            visitor.visitEasingCurve(view, field.name);
        } else {
            CurveView<N, F, VectorEasingCurve> view(curve);
            view.setName(field.name);
            visitor.visitVectorEasingCurve(view, field.name);
        }
    }
};

} // namespace

// Only the default forms 1 and -1 have a handler type, and every value other than 1 gets the one
// for -1. A curve type described this way therefore needs one of these two defaults.
std::shared_ptr<FieldHandler> scalarCurveHandlerImpl(int defaultForm) {
    if (defaultForm == 1) {
        return std::make_shared<CurveHandler<1, 1>>();
    }
    return std::make_shared<CurveHandler<1, -1>>();
}

std::shared_ptr<FieldHandler> vectorCurveHandlerImpl(int defaultForm) {
    if (defaultForm == 1) {
        return std::make_shared<CurveHandler<3, 1>>();
    }
    return std::make_shared<CurveHandler<3, -1>>();
}

} // namespace ql
