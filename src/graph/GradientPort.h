#pragma once

// Colour gradients as graph values: a list of stops (position 0..1, packed RGBA8 colour with red in the
// low byte) that a gradient port carries between nodes, and its rasterisation into a strip of texels.

#include <cstdint>
#include <memory>
#include <vector>

#include "graph/GradientStop.h"
#include "graph/GraphPort.h"

namespace ql {

class FieldVisitor;

// The id of a new gradient stop from the process-wide counter (pre-incremented: the first id is 1). Ids
// are never reused; they tell stops apart across saving and loading and are not compared.
int32_t nextGradientStopId();

class GradientStopList {
public:
    static constexpr int32_t kMaxStops = 256;

    // A stop: position 0..255, packed colour, id (graph/GradientStop.h).
    using Stop = GradientStop;

    // Reads or writes the stops under key; true when reading changed a stop. Each stop is an object of its
    // position (as position / 255) and its colour's four channels ("r", "g", "b", "a", each byte / 255).
    // Positions read are made whole steps (not-a-number and values below 0 give 0, values beyond 1 give
    // 255); at most kMaxStops are kept. Ids are not saved: stops the list did not hold get new ones.
    bool visit(FieldVisitor& visitor, const char* key);
    // Keeps the first n stops; each stop added gets a new id.
    void resize(size_t n);
    // Appends a stop with a new id.
    void add(int32_t position, uint32_t colour);
    void sortByPosition();
    bool operator==(const GradientStopList& o) const { return stops == o.stops; }
    std::vector<Stop> stops;
};

// FNV-1a over the stops' positions and colours.
uint64_t gradientHash(const GradientStopList& list);
// count texels (packed RGBA8) from position 0 to 1: each channel interpolated between the stops on
// either side; before the first stop its colour, after the last the last one's; no stops: transparent.
void rasterizeGradient(const GradientStopList& list, uint32_t* out, int32_t count);

// Output: a new version when the bound stops changed (position and colour of each stop, in order; ids
// do not count). Input: takes the linked output's stops;
// unlinked, the stops the member held when the port was made (a parameter input leaves the member to the
// node).
class GradientPort : public GraphPort {
public:
    GradientPort(std::string name, int32_t direction, GradientStopList* binding)
        : GraphPort(std::move(name), kPortGradient, direction), binding_(binding), initial_(*binding) {}
    GraphPort* clone() const override;
    bool update() override;
    GradientStopList* binding() const { return binding_; }

protected:
    void moveBinding(std::ptrdiff_t bytes) override { binding_ = movedBy(binding_, bytes); }

private:
    GradientStopList* binding_;
    GradientStopList initial_;
    std::vector<GradientStop> lastSent_; // the stops of the last version (outputs)
    bool sent_ = false;
};

GradientPort* addGradientInput(ReflectedObject& node, GradientStopList* member, const char* name);
GradientPort* addGradientOutput(ReflectedObject& node, GradientStopList* member, const char* name);

} // namespace ql
