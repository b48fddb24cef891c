#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The segments that block the followed character's sight, in screen points around its screen point: the
// edges of the part of the map rectangle that is on screen and the faces of the sight-blocking tiles near
// the character that look toward it. Each segment keeps its two end points with their angles seen from the
// centre and which end opens it in angular order, the input of a visibility sweep.
//
// Rebuilt every frame from nothing; only tiles within the sight range are visited and no face between two
// blocking tiles is made. Main thread only.

namespace ql {

class TileMap;
class TileMapView;
class ClientBattleState;

struct VisionSegment;

struct VisionEndPoint {
    float x = 0.0f;
    float y = 0.0f;
    VisionSegment* segment = nullptr;
    uint8_t opens = 0;
    float angle = 0.0f; // radians, -pi..pi, seen from the centre
};

struct VisionSegment {
    VisionEndPoint* a = nullptr;
    VisionEndPoint* b = nullptr;
    float distanceSquared = 0.0f; // from the centre to the segment's middle
    VisionEndPoint ends[2];
};

// What one rebuild needs to know of the followed character and the map.
struct VisionSight {
    int32_t x = 0; // the character's position, logic units
    int32_t y = 0;
    bool seeThrough = false;  // no tile blocks its sight
    bool hidingTiles = false; // the alternative tile test: hiding tiles block sight instead of walls
    // The sight range in thirds of a tile around the character.
    int32_t left = 30;
    int32_t right = 30;
    int32_t up = 18;
    int32_t down = 18;
};

class VisionShadow {
public:
    // A logic position (x, y, z) to a screen point.
    using Projection = std::function<void(float x, float y, float z, float& sx, float& sy)>;

    // Rebuilds the segments for the sight over the map; the screen is screenWidth x screenHeight points.
    void build(const VisionSight& sight, const TileMap& map, const Projection& project, float screenWidth,
               float screenHeight);
    // The renderer's entry: the state's followed object (its own object while none is followed) over the
    // state's map, projected through the view's camera; false (and no segments) without one of them.
    bool buildForFollowed(const ClientBattleState& state, const TileMap& map, const TileMapView& view);

    void clear();
    void addSegment(float x1, float y1, float x2, float y2);
    void setCentre(float x, float y);

    const std::vector<std::unique_ptr<VisionSegment>>& segments() const { return segments_; }
    const std::vector<VisionEndPoint*>& endPoints() const { return endPoints_; }
    float centreX() const { return centreX_; }
    float centreY() const { return centreY_; }

private:
    void addTileFaces(const VisionSight& sight, const TileMap& map, const Projection& project);

    std::vector<std::unique_ptr<VisionSegment>> segments_;
    std::vector<VisionEndPoint*> endPoints_;
    float centreX_ = 0.0f;
    float centreY_ = 0.0f;
};

// One pass of polygon clipping against the half-plane sign x (coordinate[axis] - limit) >= 0: the vertices
// inside go to out, and where an edge crosses the line its intersection; count becomes the new count. out
// must hold 2 x count vertices.
void clipPolygon(int axis, const float (*in)[2], float (*out)[2], int& count, float sign, float limit);

} // namespace ql
