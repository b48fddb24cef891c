#include "graph/GradientPort.h"

#include <algorithm>
#include <cmath>

#include "core/Hash.h"
#include "graph/ReflectedObject.h"
#include "reflection/FieldVisitor.h"

namespace ql {

bool GradientStopList::visit(FieldVisitor& visitor, const char* key) {
    const std::vector<GradientStop> before = stops;
    int32_t count = visitor.beginArray(static_cast<int32_t>(stops.size()), key);
    if (count < 1) {
        stops.clear();
        return stops != before;
    }
    count = std::min(count, kMaxStops);
    stops.resize(static_cast<size_t>(count));
    for (GradientStop& s : stops) {
        if (visitor.hasFailed()) break;
        if (!visitor.beginElementObject()) continue;
        const float p = visitor.visitFloat(s.position, "position", 0.0f);
        s.position = std::isnan(p) ? 0.0f : std::clamp(p, 0.0f, 1.0f);
        s.colour = static_cast<uint32_t>(visitor.visitInt64(s.colour, "colour", 0));
        visitor.endObject();
    }
    visitor.endArray();
    return stops != before;
}

void GradientStopList::sortByPosition() {
    std::stable_sort(stops.begin(), stops.end(),
                     [](const GradientStop& a, const GradientStop& b) { return a.position < b.position; });
}

uint64_t gradientHash(const GradientStopList& list) {
    uint64_t h = kFnv1a64OffsetBasis;
    for (const GradientStop& s : list.stops) {
        h = fnv1a64(&s.position, sizeof s.position, h);
        h = fnv1a64AddInt(h, s.colour);
    }
    return h;
}

void rasterizeGradient(const GradientStopList& list, uint32_t* out, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const float t = count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 0.0f;
        const auto& s = list.stops;
        if (s.empty()) {
            out[i] = 0;
            continue;
        }
        size_t next = 0;
        while (next < s.size() && s[next].position < t) ++next;
        if (next == 0) {
            out[i] = s.front().colour;
            continue;
        }
        if (next == s.size()) {
            out[i] = s.back().colour;
            continue;
        }
        const GradientStop& a = s[next - 1];
        const GradientStop& b = s[next];
        const float span = b.position - a.position;
        const float f = span > 0.0f ? (t - a.position) / span : 1.0f;
        uint32_t packed = 0;
        for (int c = 0; c < 4; ++c) {
            const float ca = static_cast<float>((a.colour >> (8 * c)) & 0xFF);
            const float cb = static_cast<float>((b.colour >> (8 * c)) & 0xFF);
            packed |= static_cast<uint32_t>(std::lround(ca + (cb - ca) * f)) << (8 * c);
        }
        out[i] = packed;
    }
}

GraphPort* GradientPort::clone() const {
    auto* copy = new GradientPort(name_, direction_, binding_);
    copyBaseInto(*copy);
    return copy;
}

bool GradientPort::update() {
    if (isOutput()) {
        const uint64_t h = gradientHash(*binding_);
        if (h != lastHash_) {
            lastHash_ = h;
            ++version_;
        }
        return false;
    }
    if (!syncVersion()) return false;
    if (!links_.empty()) *binding_ = *static_cast<GradientPort*>(links_.front())->binding();
    return true;
}

GradientPort* addGradientInput(ReflectedObject& node, GradientStopList* member, const char* name) {
    auto* port = new GradientPort(name, GraphPort::kInput, member);
    node.addPort(port);
    return port;
}

GradientPort* addGradientOutput(ReflectedObject& node, GradientStopList* member, const char* name) {
    auto* port = new GradientPort(name, GraphPort::kOutput, member);
    node.addPort(port);
    return port;
}

} // namespace ql
