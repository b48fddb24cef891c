/*
 * Keeps colour gradients as lists of stops, carries them between nodes and turns them into strips
 * of texels. An output port compares its node's list with the stops it last sent and raises its
 * version on a difference; a linked input then copies the list straight from the output's member.
 * Reading and rasterising do not sort, so a list has to be in order of position before it is
 * rasterised.
 */
#include "graph/GradientPort.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "core/Hash.h"
#include "core/Log.h"
#include "graph/PackedColor.h"
#include "graph/ReflectedObject.h"
#include "reflection/FieldVisitor.h"

namespace ql {

namespace {
std::atomic<int32_t> lastGradientStopId{0};
} // namespace

int32_t nextGradientStopId() {
    // Relaxed order is enough because no other data depends on the counter. A failed exchange
    // reloads current, so the limit is tested again before the next try.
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


void GradientStopList::add(int32_t position, uint32_t colour) {
    stops.push_back(Stop{position, colour, nextGradientStopId()});
}

void GradientStopList::resize(size_t n) {
    const size_t before = stops.size();
    stops.resize(n);
    for (size_t i = before; i < n; ++i) stops[i].id = nextGradientStopId();
}

namespace {

// A position read as a fraction of the gradient, as a whole step: the fraction times 255, truncated, kept
// within the steps (a document may hold any number).
int32_t stepOf(float fraction) {
    const float scaled = fraction * static_cast<float>(GradientStop::kLastStep);
    // Written as a negation so that not-a-number also gives 0. Both bounds are tested before the
    // cast, which is undefined for a float outside the integer's range. Example: 0.5 gives 127.5
    // and so step 127.
    if (!(scaled > 0.0f)) return 0;
    if (scaled >= static_cast<float>(GradientStop::kLastStep)) return GradientStop::kLastStep;
    return static_cast<int32_t>(scaled);
}

} // namespace

bool GradientStopList::visit(FieldVisitor& visitor, const char* key) {
    const int32_t count = visitor.beginArray(static_cast<int32_t>(stops.size()), key);
    if (count < 1) {
        const bool had = !stops.empty();
        stops.clear();
        return had;
    }
    // The count comes from the visitor, so it is capped before memory is taken for it.
    resize(static_cast<size_t>(std::min(count, kMaxStops)));
    bool changed = false;
    for (Stop& s : stops) {
        if (visitor.hasFailed()) break;
        // An element that cannot be opened leaves its stop as it was; a stop just added stays at
        // position 0 with colour 0.
        if (!visitor.beginElementObject()) continue;
        const int32_t position = stepOf(visitor.visitFloat(s.fraction(), "position", 0.0f));
        uint32_t colour = s.colour;
        visitColor(visitor, colour);
        if (position != s.position || colour != s.colour) changed = true;
        s.position = position;
        s.colour = colour;
        visitor.endObject();
    }
    visitor.endArray();
    return changed;
}

void GradientStopList::sortByPosition() {
    // Stable, because two stops at one position make a hard edge and their order decides which
    // colour lies on which side.
    std::stable_sort(stops.begin(), stops.end(),
                     [](const Stop& a, const Stop& b) { return a.position < b.position; });
}

uint64_t gradientHash(const GradientStopList& list) {
    uint64_t h = kFnv1a64OffsetBasis;
    for (const GradientStopList::Stop& s : list.stops) {
        h = fnv1a64AddInt(h, static_cast<uint32_t>(s.position));
        h = fnv1a64AddInt(h, s.colour);
    }
    return h;
}

void rasterizeGradient(const GradientStopList& list, uint32_t* out, int32_t count) {
    // Texel i sits at step i of a 255-texel strip (0 .. 254); other lengths spread over the same steps.
    constexpr float kLastTexelStep = 254.0f;
    const auto& s = list.stops;
    for (int32_t i = 0; i < count; ++i) {
        if (s.empty()) {
            out[i] = 0xFFFFFFFFu;
            continue;
        }
        // Example: for count 3, x is 0, 127 and 254. A single texel takes x = 0, which avoids a
        // division by zero.
        const float x = count > 1 ? static_cast<float>(i) * kLastTexelStep / static_cast<float>(count - 1) : 0.0f;
        if (x < static_cast<float>(s.front().position)) {
            out[i] = s.front().colour;
            continue;
        }
        // Passes the stops at or before x, so the last of several stops at one position wins.
        size_t next = 1;
        while (next < s.size() && static_cast<float>(s[next].position) <= x) ++next;
        if (next >= s.size()) {
            out[i] = s.back().colour;
            continue;
        }
        const GradientStopList::Stop& a = s[next - 1];
        const GradientStopList::Stop& b = s[next];
        const float span = static_cast<float>(b.position - a.position);
        // The search left a.position <= x < b.position, so span is positive. Example: a channel of
        // 0 at position 0 and 255 at position 100 gives f = 0.5 at x = 50, and 127.5 is truncated
        // to 127.
        const float f = span > 0.0f ? (x - static_cast<float>(a.position)) / span : 1.0f;
        uint32_t packed = 0;
        for (int c = 0; c < 4; ++c) {
            const float ca = static_cast<float>((a.colour >> (8 * c)) & 0xFF) / 255.0f;
            const float cb = static_cast<float>((b.colour >> (8 * c)) & 0xFF) / 255.0f;
            const float v = std::clamp(ca + (cb - ca) * f, 0.0f, 1.0f);
            packed |= static_cast<uint32_t>(v * 255.0f) << (8 * c);
        }
        out[i] = packed;
    }
}

GraphPort* GradientPort::clone() const {
    auto* copy = new GradientPort(name_, direction_, binding_);
    copyBaseInto(*copy);
    // The constructor took the member's present stops as the initial ones; the source's are put
    // back so that an unlinked copy returns to the same gradient.
    copy->initial_ = initial_;
    return copy;
}

bool GradientPort::update() {
    if (isOutput()) {
        const std::vector<GradientStop>& now = binding_->stops;
        // sent_ makes the first update count as a change even for an empty list.
        const bool same = sent_ && now.size() == lastSent_.size() &&
                          std::equal(now.begin(), now.end(), lastSent_.begin(), [](const GradientStop& a, const GradientStop& b) {
                              return a.position == b.position && a.colour == b.colour;
                          });
        if (!same) {
            lastSent_ = now;
            sent_ = true;
            ++version_;
        }
        return false;
    }
    if (!syncVersion()) return false;
    if (!links_.empty()) {
        // The cast relies on gradient ports being linked only to each other, which link itself
        // does not check.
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
