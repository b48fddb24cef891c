#include "graph/GradientPort.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <set>

#include "core/Hash.h"
#include "core/Log.h"
#include "graph/ReflectedObject.h"
#include "reflection/FieldVisitor.h"

namespace ql {

namespace {
std::atomic<int32_t> lastGradientStopId{0};
} // namespace

int32_t nextGradientStopId() {
    int32_t current = lastGradientStopId.load(std::memory_order_relaxed);
    for (;;) {
        if (current == std::numeric_limits<int32_t>::max()) {
            // Two thousand million stops later: ids repeat from here rather than wrap to negative values.
            reportError("Gradient stop ids are used up", false);
            return current;
        }
        if (lastGradientStopId.compare_exchange_weak(current, current + 1, std::memory_order_relaxed))
            return current + 1;
    }
}

void reserveGradientStopId(int32_t id) {
    int32_t current = lastGradientStopId.load(std::memory_order_relaxed);
    while (current < id && !lastGradientStopId.compare_exchange_weak(current, id, std::memory_order_relaxed)) {
    }
}

void GradientStopList::add(float position, uint32_t colour) {
    stops.push_back(Stop{position, colour, nextGradientStopId()});
}

void GradientStopList::resize(size_t n) {
    const size_t before = stops.size();
    stops.resize(n);
    for (size_t i = before; i < n; ++i) stops[i].id = nextGradientStopId();
}

bool GradientStopList::visit(FieldVisitor& visitor, const char* key) {
    const std::vector<Stop> before = stops;
    int32_t count = visitor.beginArray(static_cast<int32_t>(stops.size()), key);
    if (count < 1) {
        stops.clear();
        return stops != before;
    }
    count = std::min(count, kMaxStops);
    resize(static_cast<size_t>(count));
    bool badIds = false;
    std::set<int32_t> seen;
    for (Stop& s : stops) {
        if (visitor.hasFailed()) break;
        if (!visitor.beginElementObject()) continue;
        const float p = visitor.visitFloat(s.position, "position", 0.0f);
        s.position = std::isnan(p) ? 0.0f : std::clamp(p, 0.0f, 1.0f);
        s.colour = static_cast<uint32_t>(visitor.visitInt64(s.colour, "colour", 0));
        // 0 stands for "none" and is never an id: writers always write the id, readers of older
        // documents find none and keep the new one.
        const int64_t id = visitor.visitInt64(s.id, "id", 0);
        if (id != 0 && id != s.id) {
            if (id < 1 || id > kMaxStopId || seen.count(static_cast<int32_t>(id)) != 0) {
                badIds = true;
            } else {
                s.id = static_cast<int32_t>(id);
                reserveGradientStopId(s.id);
            }
        }
        if (s.id == 0) s.id = nextGradientStopId(); // a stop made without the list
        if (!seen.insert(s.id).second) {
            badIds = true;
            s.id = nextGradientStopId();
            seen.insert(s.id);
        }
        visitor.endObject();
    }
    visitor.endArray();
    if (badIds) reportError("Gradient stops: an id out of range or repeated; new ids given", true);
    return stops != before;
}

void GradientStopList::sortByPosition() {
    std::stable_sort(stops.begin(), stops.end(),
                     [](const Stop& a, const Stop& b) { return a.position < b.position; });
}

uint64_t gradientHash(const GradientStopList& list) {
    uint64_t h = kFnv1a64OffsetBasis;
    for (const GradientStopList::Stop& s : list.stops) {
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
        const GradientStopList::Stop& a = s[next - 1];
        const GradientStopList::Stop& b = s[next];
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
    copy->initial_ = initial_;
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
    if (!links_.empty()) {
        const GradientStopList* linked = static_cast<GradientPort*>(links_.front())->binding();
        if (linked != binding_) *binding_ = *linked;
    } else if (!parameter_) {
        *binding_ = initial_;
    }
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
