/*
 * Evaluates keyframe tracks and describes them, together with the colour layers of text styles, to
 * the reflection system. A track's segments go through a custom field handler, because the fields
 * of a segment depend on its kind; the other records are plain rows. The handler passes each
 * current value to the visitor and stores what comes back, and it links neighbouring segments in
 * time as it goes. Evaluation relies on that time order and carries the end value of one segment
 * into the next.
 */
#include "effects/KeyframeTrack.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Log.h"
#include "core/String.h"
#include "reflection/FieldVisitor.h"

namespace ql {

namespace {

// Indexed by KeyframeSegment::Kind, so the order must follow the enum, and kKindCount must grow
// with it. The first name is also the default when a segment states no kind.
constexpr const char* kKindNames[] = {"constant", "linear", "cubic", "hold"};
constexpr int32_t kKindCount = 4;

// Horner form with the lowest power first: coefficients 0, 1, 0, 0 return u itself.
float cubic(const float* c, float u) { return c[0] + u * (c[1] + u * (c[2] + u * c[3])); }

void visitFloats(FieldVisitor& visitor, float* values, int32_t count, const char* name) {
    if (visitor.beginFixedArray(count, name)) {
        for (int32_t k = 0; k < count; ++k) {
            values[k] = visitor.visitFloatElement(values[k]);
        }
        visitor.endFixedArray();
    }
}

class KeyframeSegmentsHandler final : public FieldHandler {
public:
    void visit(FieldVisitor& visitor, void* object, const FieldDescriptor& field) override {
        auto* keys = static_cast<std::vector<KeyframeSegment>*>(fieldAddress(object, field));
        if (keys == nullptr) {
            return;
        }
        const int32_t n = visitor.beginArray(static_cast<int32_t>(keys->size()), field.name);
        if (n <= 0) {
            keys->clear();
            visitor.endArray();
            return;
        }
        // An oversized list is dropped whole instead of being cut short, and the emptied track
        // then evaluates to 0.
        if (n > kMaxKeyframeSegments) {
            reportError(String::format("Effect: %d keyframe segments in one track (at most %d)", n,
                                       kMaxKeyframeSegments).c_str(),
                        false);
            keys->clear();
            visitor.endArray();
            return;
        }
        // Segments already present keep their contents, which serve as the current values handed
        // to the visitor; added ones start as constant 0.
        keys->resize(static_cast<size_t>(n));
        for (int32_t i = 0; i < n && !visitor.hasFailed(); ++i) {
            KeyframeSegment& s = (*keys)[static_cast<size_t>(i)];
            if (!visitor.beginElementObject()) {
                continue;
            }
            // The kind is a plain integer, so its range is checked before it indexes the name
            // table.
            const bool known = s.kind >= 0 && s.kind < kKindCount;
            const String current(known ? kKindNames[s.kind] : "");
            // Visited before the other fields because it selects which values are visited below.
            const String kind = visitor.visitString(current, "kind", String(kKindNames[0]));
            s.kind = -1;
            for (int32_t k = 0; k < kKindCount; ++k) {
                if (std::strcmp(kind.c_str(), kKindNames[k]) == 0) {
                    s.kind = k;
                }
            }
            if (s.kind < 0) {
                debugLog(String::format("Effect: unknown keyframe kind '%s' read as a hold", kind.c_str()).c_str());
                s.kind = KeyframeSegment::kHold;
            }
            s.startTime = visitor.visitFloat(s.startTime, "startTime", 0.0f);
            // Closes the previous segment at this start, replacing the end time it read for
            // itself. Starts of 0, 2 and 5 give the first two segments the ends 2 and 5; the last
            // one keeps its own stored end.
            if (i > 0) {
                (*keys)[static_cast<size_t>(i - 1)].endTime = s.startTime;
            }
            s.endTime = visitor.visitFloat(s.endTime, "endTime", 0.0f);
            switch (s.kind) {
            case KeyframeSegment::kConstant:
                s.values[0] = visitor.visitFloat(s.values[0], "value", 0.0f);
                break;
            case KeyframeSegment::kLinear:
                s.values[0] = visitor.visitFloat(s.values[0], "from", 0.0f);
                s.values[1] = visitor.visitFloat(s.values[1], "to", 0.0f);
                break;
            case KeyframeSegment::kCubic:
                // The two halves of values are visited as separate arrays: the first four are the
                // value polynomial, the last four the easing applied to the local time beforehand.
                visitFloats(visitor, s.values, 4, "polynomial");
                visitFloats(visitor, s.values + 4, 4, "easing");
                break;
            default:
                std::fill(std::begin(s.values), std::begin(s.values) + 4, 0.0f);
                break;
            }
            visitor.endObject();
        }
        visitor.endArray();
    }
};

} // namespace

float KeyframeSegment::valueAt(float u, float held) const {
    // Not-a-number is replaced first, because std::clamp would pass it through unchanged.
    u = std::clamp(std::isnan(u) ? 0.0f : u, 0.0f, 1.0f);
    switch (kind) {
    case kConstant: return values[0];
    case kLinear: return values[0] + (values[1] - values[0]) * u;
    // The easing runs first and its result feeds the value polynomial. With easing 0, 0, 1, 0 and
    // polynomial 10, 20, 0, 0, u = 0.5 eases to 0.25 and gives 10 + 20 * 0.25 = 15.
    case kCubic: {
        const float eased = cubic(values + 4, u);
        return cubic(values, std::clamp(std::isnan(eased) ? 0.0f : eased, 0.0f, 1.0f));
    }
    default: return held;
    }
}

// Walks the segments from the start, since a hold needs the end value of the one before it. For a
// linear 0 to 10 over [0, 2] followed by a hold to 3, t = 2.5 passes the first segment, carries 10
// and returns 10. A time equal to a segment's end belongs to the next segment, if there is one.
float KeyframeTrack::evaluate(float t) const {
    if (keys.empty() || std::isnan(t)) {
        return 0.0f;
    }
    float held = 0.0f;
    for (size_t i = 0; i < keys.size(); ++i) {
        const KeyframeSegment& s = keys[i];
        const bool last = i + 1 == keys.size();
        // The last segment takes every remaining time, and the first takes times before its start;
        // the clamp in valueAt then pins them to the end or start value.
        if (t < s.endTime || last || (i == 0 && t < s.startTime)) {
            const float length = s.endTime - s.startTime;
            // A segment without positive length cannot be divided by, so it acts as a jump:
            // starting and ending at 3, it gives local time 0 for t = 2 and 1 for t = 3.
            const float u = length > 0.0f ? (t - s.startTime) / length : (t < s.startTime ? 0.0f : 1.0f);
            return s.valueAt(u, held);
        }
        held = s.valueAt(1.0f, held);
    }
    return held;
}

std::shared_ptr<FieldHandler> keyframeSegmentsHandler() {
    // The handler has no state of its own, so one instance created on first use serves every
    // caller.
    static const std::shared_ptr<FieldHandler> handler = std::make_shared<KeyframeSegmentsHandler>();
    return handler;
}

const TypeDescriptor* KeyframeSegment::getTypeDescriptor() {
    return describeType<KeyframeSegment>("KeyframeSegment");
}

void KeyframeSegment::describeFields(FieldListBuilder<KeyframeSegment>&) {
    // Visited only through the segment list of its track.
}

const TypeDescriptor* KeyframeTrack::getTypeDescriptor() {
    return describeType<KeyframeTrack>("KeyframeTrack");
}

void KeyframeTrack::describeFields(FieldListBuilder<KeyframeTrack>& fields) {
    fields.addHandler("keys", FieldType::Record, keyframeSegmentsHandler(),
                      reflection_detail::memberOffset(&KeyframeTrack::keys));
}

const TypeDescriptor* ColourLayer::getTypeDescriptor() {
    return describeType<ColourLayer>("ColourLayer");
}

void ColourLayer::describeFields(FieldListBuilder<ColourLayer>& fields) {
    using C = ColourLayer;
    fields.add("offsetX", &C::offsetX).add("offsetY", &C::offsetY);
    fields.add("blurPix", &C::blurPix).add("strokeWidth", &C::strokeWidth);
    // The colour type is named explicitly because the member is a plain uint32_t, which by itself
    // does not say that it holds a colour.
    fields.add<FieldType::Color>("layerColour", &C::layerColour);
    fields.add("gradientFrom", &C::gradientFrom).add("gradientUntil", &C::gradientUntil);
    fields.add("alphaFrom", &C::alphaFrom).add("alphaTill", &C::alphaTill);
}

// The layers are separate members so that each has its own described row, hence a switch instead
// of an index. A loop bounded by usedLayers never gets null.
const ColourLayer* ColourLayerSet::layer(int32_t i) const {
    switch (i) {
    case 0: return &layer0;
    case 1: return &layer1;
    case 2: return &layer2;
    case 3: return &layer3;
    default: return nullptr;
    }
}

// numLayers is kept as read, so a stored 9 counts as 4 and -1 as 0 here; loops should use this
// result instead of the field.
int32_t ColourLayerSet::usedLayers() const { return std::clamp(numLayers, 0, kLayers); }

const TypeDescriptor* ColourLayerSet::getTypeDescriptor() {
    return describeType<ColourLayerSet>("ColourLayerSet");
}

void ColourLayerSet::describeFields(FieldListBuilder<ColourLayerSet>& fields) {
    using S = ColourLayerSet;
    fields.add("numLayers", &S::numLayers);
    fields.add("layer0", &S::layer0).add("layer1", &S::layer1).add("layer2", &S::layer2).add("layer3", &S::layer3);
}

ColourLayerStyle::~ColourLayerStyle() = default;

const TypeDescriptor* ColourLayerStyle::getTypeDescriptor() {
    return describeType<ColourLayerStyle>("ColourLayerStyle");
}

void ColourLayerStyle::describeFields(FieldListBuilder<ColourLayerStyle>& fields) {
    fields.add("style", &ColourLayerStyle::style);
}

// Accepts null for either argument, so a lookup can be chained without checking first.
const FieldDescriptor* findDescribedField(const TypeDescriptor* type, const char* name) {
    return type != nullptr && name != nullptr ? type->findField(name) : nullptr;
}

uint32_t describedElementCount(void* object, const FieldDescriptor& field) {
    if (object == nullptr || !field.isContainer() || !field.containerOps) {
        return 0;
    }
    // The address is derived from the field's description, so the row must belong to the object's
    // actual type; nothing here can check that.
    const void* container = fieldAddress(object, field);
    if (container == nullptr) {
        return 0;
    }
    const int32_t n = field.containerOps->size(container);
    return n > 0 ? static_cast<uint32_t>(n) : 0;
}

} // namespace ql
