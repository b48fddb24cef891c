#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "battle_view/view/WallEdge.h"

// The segments that block the followed character's sight, in screen points around its screen point: the
// edges of the part of the map rectangle that is on screen and the faces of the sight-blocking tiles near
// the character that look toward it. Each segment keeps its two end points with their angles seen from the
// centre and which end opens it in angular order, the input of a visibility sweep.
//
// Rebuilt every frame from nothing; only tiles within the sight range are visited and no face between two
// blocking tiles is made. From the segments an angular sweep makes the visibility polygon, a fan of
// triangles in the vision mask's pixels (endpoints in angle order, the open segments nearest first, one
// triangle per angular interval to the nearest open segment, or to the chord of a 500-pixel circle where
// none is open), and the upload hands the triangles to the mask layer's streaming buffer in chunks of at
// most 200 triangles. The battle scene view's draw runs the update as a worker task; nothing else touches
// the object until that task has finished (it takes no lock).

namespace ql {

class TileMap;
class TileMapView;
class ClientBattleState;
class ProjectileData;
class GpuBuffer;
class UploadBufferPool;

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

// One triangle of the visibility fan in mask pixels: the hit point at the interval's start angle, the one at
// its end angle, the viewer; three floats x, y, z each.
struct VisionTriangle {
    float v[3][3] = {};
};
static_assert(sizeof(VisionTriangle) == 36);

// One upload slice of the triangles: its buffer, byte offset and vertex count.
struct VisionChunk {
    std::shared_ptr<GpuBuffer> buffer;
    int32_t offset = 0;
    int32_t vertexCount = 0;
};

// The sweep order of endpoints: by angle; at equal angles an endpoint that opens its segment first.
bool endpointBefore(const VisionEndPoint& e1, const VisionEndPoint& e2);
// The ordering test of the open list, as the published visibility sweep has it: true when b stands between
// the viewer and a (a lies behind b). A new segment passes every open one the test is true for, so the
// nearest open segment stays first. Points at 1 % and 99 % along each segment decide, so shared endpoints
// do not.
bool segmentInFrontOf(const VisionSegment& a, const VisionSegment& b, float viewerX, float viewerY);

// The size of the vision mask target (half the screen, truncated): set by the mask layer when it is made,
// before any sweep; 0 until then.
void setVisionMaskSize(int32_t width, int32_t height);
int32_t visionMaskWidth();
int32_t visionMaskHeight();

// What one rebuild needs to know of the followed character and the map.
struct VisionSight {
    int32_t x = 0; // the character's position, logic units
    int32_t y = 0;
    bool seeThrough = false;  // no tile blocks its sight
    bool hidingTiles = false; // the alternative tile test: hiding tiles block sight instead of walls
    int32_t attackSlot = -1;  // the followed character's attack slot whose shot gave the two flags (-1: none)
    // The sight range in thirds of a tile around the character (buildForFollowed takes the map's).
    int32_t left = 30;
    int32_t right = 30;
    int32_t up = 18;
    int32_t down = 18;
};

class ProjectileData;

// The sight flags a character's attack gives through the shot it fires: the shot's see-through flag, and
// the hiding test when the shot or the row it is made from asks for it. No shot leaves both off.
void visionSightFromShot(const ProjectileData* shot, VisionSight& sight);

class VisionShadow : public WallEdgeTarget {
public:
    // A logic position (x, y, z) to a screen point.
    using Projection = ScreenProjection;

    // Rebuilds the segments for the sight over the map; the screen is screenWidth x screenHeight points.
    void build(const VisionSight& sight, const TileMap& map, const Projection& project, float screenWidth,
               float screenHeight);
    // The renderer's entry: the state's followed object (its own object while none is followed) over the
    // state's map, projected through the view's camera; false (and no segments) without one of them.
    // The sight's four extents are the map's view window around the object (up and down as the mirrored
    // side sees them).
    // The local player's overdrive (its kind-23 gadget, entryAttackModifier, resolved by the caller) takes
    // part: one that passes walls sees through every tile (overdriveSeesThrough), one that fires another
    // shot gives that shot's sight flags (overdriveShot; null: the attack's own shot).
    bool buildForFollowed(const ClientBattleState& state, const TileMap& map, const Projection& project,
                          float screenWidth, float screenHeight, bool mirrored = false,
                          const ProjectileData* overdriveShot = nullptr, bool overdriveSeesThrough = false);
    // The same through a tile-map view's own camera and screen.
    bool buildForFollowed(const ClientBattleState& state, const TileMap& map, const TileMapView& view,
                          bool mirrored = false, const ProjectileData* overdriveShot = nullptr,
                          bool overdriveSeesThrough = false);

    void clear();
    void addSegment(float x1, float y1, float x2, float y2);
    // A wall edge is one segment.
    void addWallEdge(float x0, float y0, float x1, float y1) override { addSegment(x0, y0, x1, y1); }
    void setCentre(float x, float y);

    // The most triangles one chunk takes (7200 bytes, the mask layer's streaming buffer).
    static constexpr int32_t kChunkTriangles = 200;
    static constexpr float kOpenRadius = 500.0f;
    // What the upload rebuilds from: the battle state's followed object over its map, projected through
    // the battle's camera onto its screen.
    struct Viewer {
        const ClientBattleState* state = nullptr;
        const TileMap* map = nullptr;
        Projection project;
        float screenWidth = 0.0f;
        float screenHeight = 0.0f;
        bool mirrored = false; // the local team plays from the far end
        // The local player's overdrive as the frame found it (see buildForFollowed).
        const ProjectileData* overdriveShot = nullptr;
        bool overdriveSeesThrough = false;
    };
    // Sorts the endpoints and appends the visibility triangles (every vertex at z) to the triangles.
    void sweep(float z);
    // Appends the triangle of one angular interval bounded by the segment (null: the 500-pixel circle).
    void emitTriangle(const VisionSegment* segment, float startAngle, float endAngle, float z);
    // The per-frame entry: with a viewer the triangles are made again (segments of the followed character
    // and the sweep); then the chunks of the last upload are let go and the triangles uploaded into the
    // stream in chunks of at most kChunkTriangles. Without a stream no chunk is made.
    void upload(const Viewer* viewer, UploadBufferPool* stream);
    // The followed character's segments and the sweep at z; false (no triangles) without one.
    bool rebuild(const Viewer& viewer, float z);
    // The screen the segments were made for (pixels): the mask's scale is the mask size over it.
    void setScreenSize(float width, float height);

    const std::vector<VisionTriangle>& triangles() const { return triangles_; }
    const std::vector<VisionChunk>& chunks() const { return chunks_; }
    // Lets the chunks of the last upload go (their device is going); the triangles stay.
    void releaseChunks() { chunks_.clear(); }
    int32_t uploads() const { return uploads_; }

    const std::vector<std::unique_ptr<VisionSegment>>& segments() const { return segments_; }
    const std::vector<VisionEndPoint*>& endPoints() const { return endPoints_; }
    // The sight the last buildForFollowed made (its defaults before any).
    const VisionSight& lastSight() const { return lastSight_; }
    float centreX() const { return centreX_; }
    float centreY() const { return centreY_; }

private:
    void addTileFaces(const VisionSight& sight, const TileMap& map, const Projection& project);

    std::vector<std::unique_ptr<VisionSegment>> segments_;
    std::vector<VisionEndPoint*> endPoints_;
    std::vector<VisionSegment*> open_; // during a sweep, nearest first
    std::vector<VisionTriangle> triangles_;
    std::vector<VisionChunk> chunks_;
    VisionSight lastSight_;
    float centreX_ = 0.0f;
    float centreY_ = 0.0f;
    float screenWidth_ = 0.0f;
    float screenHeight_ = 0.0f;
    int32_t uploads_ = 0;
};

// One pass of polygon clipping against the half-plane sign x (coordinate[axis] - limit) >= 0: the vertices
// inside go to out, and where an edge crosses the line its intersection; count becomes the new count. out
// must hold 2 x count vertices.
void clipPolygon(int axis, const float (*in)[2], float (*out)[2], int& count, float sign, float limit);

} // namespace ql
