/*
 * Works out what the followed character can see and leaves it as triangles in mask pixels. An
 * upload with a viewer finds the character and its sight rules, turns the visible map outline and
 * the nearby tile faces into segments, sweeps their endpoints by angle into triangles, and copies
 * those to the stream in chunks. The order is fixed: setCentre has to follow the last added
 * segment, because it fills in the angles and opening flags that the sweep sorts and reads. The
 * mask size is process-wide; the other working state lives in the object and is reused from frame
 * to frame.
 */
#include "battle_view/view/VisionShadow.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "battle/TileCell.h"
#include "battle/TileMap.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/ObjectSet.h"
#include "battle_view/view/TileMapView.h"
#include "data/DataTables.h"
#include "data/rows/ProjectileData.h"
#include "data/rows/Table20Data.h"
#include "render/device/UploadBufferPool.h"

namespace ql {

namespace {

constexpr float kVisionPi = 3.14159265358979f;
constexpr int32_t kVisionTileUnits = 300;

// A null cell, a cell without a tile and an emptied cell all let sight through. The face tests
// also ask for neighbours one step outside the map, so null has to be an ordinary answer here.
bool visionBlocks(const TileMap& map, int32_t column, int32_t row, bool hidingTiles) {
    const TileCell* cell = map.getCell(column, row);
    if (cell == nullptr || cell->tile == nullptr || cell->empty) {
        return false;
    }
    return hidingTiles ? cell->tile->hides : cell->tile->blocksLines;
}

// Atomic, so a sweep on a worker thread can read them while another thread holds the setter.
// Relaxed order promises nothing about the two values as a pair.
std::atomic<int32_t> visionMaskWidth_{0};
std::atomic<int32_t> visionMaskHeight_{0};

// Whether p lies left of the segment's line (p1 to p2) in screen pixels.
bool leftOf(const VisionSegment& s, float px, float py) {
    // With y down, the segment (0,0) to (10,0) and the point (5,-1) above it give 10 x -1 = -10,
    // so left. A point exactly on the line gives 0 and counts as not left.
    const float cross = (s.b->x - s.a->x) * (py - s.a->y) - (s.b->y - s.a->y) * (px - s.a->x);
    return cross < 0.0f;
}

} // namespace

void setVisionMaskSize(int32_t width, int32_t height) {
    visionMaskWidth_.store(width, std::memory_order_relaxed);
    visionMaskHeight_.store(height, std::memory_order_relaxed);
}

int32_t visionMaskWidth() { return visionMaskWidth_.load(std::memory_order_relaxed); }
int32_t visionMaskHeight() { return visionMaskHeight_.load(std::memory_order_relaxed); }

bool endpointBefore(const VisionEndPoint& e1, const VisionEndPoint& e2) {
    if (e1.angle < e2.angle) {
        return true;
    }
    // Opening first matters where two segments share a corner: the next one is in the open list
    // before the last one leaves it, so the list does not run empty for a moment and let the open
    // circle in.
    return e1.angle == e2.angle && e1.opens != 0 && e2.opens == 0;
}

bool segmentInFrontOf(const VisionSegment& a, const VisionSegment& b, float viewerX, float viewerY) {
    const auto lerp = [](const VisionEndPoint& p, const VisionEndPoint& q, float t, float& x, float& y) {
        x = p.x + t * (q.x - p.x);
        y = p.y + t * (q.y - p.y);
    };
    float x = 0.0f, y = 0.0f;
    lerp(*b.a, *b.b, 0.01f, x, y);
    const bool a1 = leftOf(a, x, y);
    lerp(*b.b, *b.a, 0.01f, x, y);
    const bool a2 = leftOf(a, x, y);
    const bool a3 = leftOf(a, viewerX, viewerY);
    lerp(*a.a, *a.b, 0.01f, x, y);
    const bool b1 = leftOf(b, x, y);
    lerp(*a.b, *a.a, 0.01f, x, y);
    const bool b2 = leftOf(b, x, y);
    const bool b3 = leftOf(b, viewerX, viewerY);
    // First test: a lies wholly on the far side of b's line from the viewer. Second: b lies wholly
    // on the viewer's side of a's line. With the viewer at (0,0), a from (10,-5) to (10,5) and b
    // from (5,-5) to (5,5), both points of a are left of b and the viewer is not, so the answer is
    // true. If neither test holds, as for crossing segments, it is false.
    if (b1 == b2 && b2 != b3) {
        return true;
    }
    return a1 == a2 && a2 == a3;
}

// Walks the edges p to q: p is kept when inside, and a crossing is added when the two ends differ.
// in and out must be different arrays, since the last edge reads in[0] again. A count of 0 skips
// the loop, so the modulo does not divide by zero.
void clipPolygon(int axis, const float (*in)[2], float (*out)[2], int& count, float sign, float limit) {
    const int n = count;
    int written = 0;
    for (int i = 0; i < n; ++i) {
        const float* p = in[i];
        const float* q = in[(i + 1) % n];
        const float dp = sign * (p[axis] - limit);
        const float dq = sign * (q[axis] - limit);
        if (dp >= 0.0f) {
            out[written][0] = p[0];
            out[written][1] = p[1];
            ++written;
        }
        if ((dp >= 0.0f) != (dq >= 0.0f)) {
            // One distance is negative and the other is not, so the divisor cannot be 0. For the
            // limit x <= 960, p at 900 and q at 1000 give dp = 60, dq = -40 and t = 0.6, which
            // lands on 960.
            const float t = dp / (dp - dq);
            out[written][0] = p[0] + (q[0] - p[0]) * t;
            out[written][1] = p[1] + (q[1] - p[1]) * t;
            ++written;
        }
    }
    count = written;
}

// endPoints_ points into the segments, so the two lists must be emptied together. Triangles and
// chunks are left alone.
void VisionShadow::clear() {
    segments_.clear();
    endPoints_.clear();
}

void VisionShadow::addSegment(float x1, float y1, float x2, float y2) {
    auto segment = std::make_unique<VisionSegment>();
    segment->a = &segment->ends[0];
    segment->b = &segment->ends[1];
    segment->a->x = x1;
    segment->a->y = y1;
    segment->b->x = x2;
    segment->b->y = y2;
    segment->a->segment = segment.get();
    segment->b->segment = segment.get();
    // The endpoints live inside the heap-allocated segment, so these pointers stay valid when
    // segments_ grows or the unique_ptr moves. Angle and opening flag hold their defaults until
    // setCentre runs.
    endPoints_.push_back(segment->a);
    endPoints_.push_back(segment->b);
    segments_.push_back(std::move(segment));
}

void VisionShadow::setCentre(float x, float y) {
    centreX_ = x;
    centreY_ = y;
    for (const auto& segment : segments_) {
        VisionEndPoint& a = *segment->a;
        VisionEndPoint& b = *segment->b;
        const float mx = (a.x + b.x) * 0.5f - x;
        const float my = (a.y + b.y) * 0.5f - y;
        segment->distanceSquared = mx * mx + my * my;
        a.angle = std::atan2(a.y - y, a.x - x);
        b.angle = std::atan2(b.y - y, b.x - x);
        float d = b.angle - a.angle;
        // Brings the turn from a to b into the short way round, above -pi up to pi. A segment
        // across the seam with a at 3.0 and b at -3.0 has d = -6.0, which becomes about 0.28, so a
        // opens it.
        if (d <= -kVisionPi) {
            d += 2.0f * kVisionPi;
        }
        if (d > kVisionPi) {
            d -= 2.0f * kVisionPi;
        }
        // Exactly one end opens. A segment seen edge-on has d = 0 and is opened by b.
        a.opens = d > 0.0f ? 1 : 0;
        b.opens = d > 0.0f ? 0 : 1;
    }
}

void VisionShadow::setScreenSize(float width, float height) {
    screenWidth_ = width;
    screenHeight_ = height;
}

// Appends to triangles_ without clearing it; upload empties the list first.
void VisionShadow::sweep(float z) {
    std::sort(endPoints_.begin(), endPoints_.end(),
              [](const VisionEndPoint* a, const VisionEndPoint* b) { return endpointBefore(*a, *b); });
    open_.clear();
    // Carried from the first pass into the second on purpose: the last change of the first pass
    // starts the interval that crosses pi, and the second pass emits it at its first change.
    // Resetting it between passes would give that triangle a wrong start.
    float startAngle = 0.0f;
    // The first pass only opens the segments that cross the angle -pi/pi, so they are open when the second
    // pass emits.
    for (int pass = 0; pass < 2; ++pass) {
        for (const VisionEndPoint* e : endPoints_) {
            VisionSegment* const before = open_.empty() ? nullptr : open_.front();
            if (e->opens != 0) {
                auto at = open_.begin();
                // Walks past the open segments that stand nearer than the new one, which keeps the
                // nearest at the front.
                while (at != open_.end() && segmentInFrontOf(*e->segment, **at, centreX_, centreY_)) {
                    ++at;
                }
                open_.insert(at, e->segment);
            } else if (auto at = std::find(open_.begin(), open_.end(), e->segment); at != open_.end()) {
                // In the first pass a segment across the seam meets its closing end before it was
                // opened; the search finds nothing and the endpoint is skipped.
                open_.erase(at);
            }
            VisionSegment* const after = open_.empty() ? nullptr : open_.front();
            // A triangle ends just where the nearest segment changes; segments opening or closing
            // behind it make none. The triangle belongs to the segment that was in front up to
            // this angle, hence before and not after.
            if (after != before) {
                if (pass == 1) {
                    emitTriangle(before, startAngle, e->angle, z);
                }
                startAngle = e->angle;
            }
        }
    }
    open_.clear();
}

void VisionShadow::emitTriangle(const VisionSegment* segment, float startAngle, float endAngle, float z) {
    float p1x = 0.0f, p1y = 0.0f, p2x = 0.0f, p2y = 0.0f;
    if (segment != nullptr) {
        p1x = segment->a->x;
        p1y = segment->a->y;
        p2x = segment->b->x;
        p2y = segment->b->y;
    } else {
        p1x = centreX_ + kOpenRadius * std::cos(startAngle);
        p1y = centreY_ + kOpenRadius * std::sin(startAngle);
        p2x = centreX_ + kOpenRadius * std::cos(endAngle);
        p2y = centreY_ + kOpenRadius * std::sin(endAngle);
    }
    const auto hit = [&](float angle, float& x, float& y) {
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        // Solves for the point p1 + t x (p2 - p1) that lies on the ray from the centre. With the
        // centre at (0,0), a segment from (10,-5) to (10,5) and angle 0, t = -5 / -10 = 0.5, which
        // gives (10,0).
        const float along = (c * (p1y - centreY_) - s * (p1x - centreX_)) / (s * (p2x - p1x) - c * (p2y - p1y));
        // A ray along the boundary line meets it nowhere: its first point stands in.
        const float t = std::isfinite(along) ? along : 0.0f;
        x = p1x + t * (p2x - p1x);
        y = p1y + t * (p2y - p1y);
    };
    // Screen to mask scale: a 960-wide screen with a 480-wide mask gives 0.5, so x = 300 lands on
    // 150. A screen size of 0 gives scale 0 instead of a division by zero.
    const float kx = screenWidth_ > 0.0f ? static_cast<float>(visionMaskWidth()) / screenWidth_ : 0.0f;
    const float ky = screenHeight_ > 0.0f ? static_cast<float>(visionMaskHeight()) / screenHeight_ : 0.0f;
    VisionTriangle triangle;
    float x = 0.0f, y = 0.0f;
    hit(startAngle, x, y);
    triangle.v[0][0] = kx * x;
    triangle.v[0][1] = ky * y;
    hit(endAngle, x, y);
    triangle.v[1][0] = kx * x;
    triangle.v[1][1] = ky * y;
    triangle.v[2][0] = kx * centreX_;
    triangle.v[2][1] = ky * centreY_;
    triangle.v[0][2] = triangle.v[1][2] = triangle.v[2][2] = z;
    triangles_.push_back(triangle);
}

bool VisionShadow::rebuild(const Viewer& viewer, float z) {
    // The pointers and the projection are tested before they are used. On a false answer the sweep
    // does not run and no triangle is appended.
    if (viewer.state == nullptr || viewer.map == nullptr || !viewer.project ||
        !buildForFollowed(*viewer.state, *viewer.map, viewer.project, viewer.screenWidth, viewer.screenHeight,
                          viewer.mirrored, viewer.overdriveShot, viewer.overdriveSeesThrough)) {
        return false;
    }
    sweep(z);
    return true;
}

void VisionShadow::upload(const Viewer* viewer, UploadBufferPool* stream) {
    // A null viewer keeps the earlier triangles and uploads them again. With a viewer the list is
    // emptied first, so a failed rebuild shows no fan rather than the last frame's.
    if (viewer != nullptr) {
        triangles_.clear();
        rebuild(*viewer, 0.0f);
    }
    chunks_.clear();
    ++uploads_;
    if (stream == nullptr) {
        return;
    }
    // 450 triangles make chunks of 200, 200 and 50, with 600, 600 and 150 vertices. A full chunk
    // is 200 x 36 = 7200 bytes, so kChunkTriangles and the stream's size have to change together.
    for (size_t first = 0; first < triangles_.size(); first += static_cast<size_t>(kChunkTriangles)) {
        const size_t n = std::min(triangles_.size() - first, static_cast<size_t>(kChunkTriangles));
        const UploadBufferPool::Placed placed =
            stream->upload(&triangles_[first], static_cast<uint32_t>(n * sizeof(VisionTriangle)));
        if (placed.buffer == nullptr) {
            break; // the pool reported it; the rest of this frame's fan is not shown
        }
        chunks_.push_back({placed.buffer, static_cast<int32_t>(placed.offset), static_cast<int32_t>(3 * n)});
    }
}

void VisionShadow::build(const VisionSight& sight, const TileMap& map, const Projection& project, float screenWidth,
                         float screenHeight) {
    clear();
    setScreenSize(screenWidth, screenHeight);
    float cx = 0.0f;
    float cy = 0.0f;
    project(static_cast<float>(sight.x), static_cast<float>(sight.y), 0.0f, cx, cy);

    // The map rectangle on screen: four clipping passes from four vertices (each pass at most doubles).
    const float w = static_cast<float>(map.widthUnits());
    const float h = static_cast<float>(map.heightUnits());
    const float corners[4][2] = {{0.0f, 0.0f}, {0.0f, h}, {w, h}, {w, 0.0f}};
    // The bound for four doubling passes: 4, 8, 16, 32, 64.
    float bufferA[64][2];
    float bufferB[64][2];
    int count = 4;
    for (int i = 0; i < 4; ++i) {
        project(corners[i][0], corners[i][1], 0.0f, bufferA[i][0], bufferA[i][1]);
    }
    // Left, right, top, bottom. The passes swap buffers, so after an even number of them the
    // result is back in bufferA, which the loop below reads.
    clipPolygon(0, bufferA, bufferB, count, 1.0f, 0.0f);
    clipPolygon(0, bufferB, bufferA, count, -1.0f, screenWidth);
    clipPolygon(1, bufferA, bufferB, count, 1.0f, 0.0f);
    clipPolygon(1, bufferB, bufferA, count, -1.0f, screenHeight);
    // Fewer than three vertices means that no area of the map is on screen, and no outline is
    // added. Otherwise the modulo joins the last vertex to the first, closing the outline around
    // the view.
    if (count > 2) {
        for (int i = 0; i < count; ++i) {
            const int j = (i + 1) % count;
            addSegment(bufferA[i][0], bufferA[i][1], bufferA[j][0], bufferA[j][1]);
        }
    }
    if (!sight.seeThrough) {
        addTileFaces(sight, map, project);
    }
    // Last, because it gives angles to the segments present at the time; one added later would be
    // sorted with angle 0.
    setCentre(cx, cy);
}

// The faces of the blocking tiles in range that look toward the character. A face against a neighbour that
// blocks sight too is not made; the others are the map's wall edges along that side (their ends reach into
// the corners where the cells around stop them, so joined walls leave no gap), projected to the screen.
void VisionShadow::addTileFaces(const VisionSight& sight, const TileMap& map, const Projection& project) {
    // The inner max keeps the upper bound from falling below 0 on an empty map, which std::clamp
    // requires.
    const auto clampColumn = [&](int32_t v) { return std::clamp(v, 0, std::max(0, map.width() - 1)); };
    const auto clampRow = [&](int32_t v) { return std::clamp(v, 0, std::max(0, map.height() - 1)); };
    // Position and range are both in thirds of a tile here, 100 units each. For x = 4650 and 30 to
    // either side, 46 - 30 = 16 gives column 5 and 46 + 30 = 76 gives column 25.
    const int32_t firstColumn = clampColumn((sight.x / 100 - sight.left) / 3);
    const int32_t lastColumn = clampColumn((sight.x / 100 + sight.right) / 3);
    const int32_t firstRow = clampRow((sight.y / 100 - sight.up) / 3);
    const int32_t lastRow = clampRow((sight.y / 100 + sight.down) / 3);
    const auto blocks = [&](int32_t c, int32_t r) { return visionBlocks(map, c, r, sight.hidingTiles); };
    for (int32_t r = firstRow; r <= lastRow; ++r) {
        for (int32_t c = firstColumn; c <= lastColumn; ++c) {
            if (!blocks(c, r)) {
                continue;
            }
            const TileCell* cell = map.getCell(c, r);
            // blocks() has already shown that the cell and its tile are not null. Holding the
            // inset to half a tile keeps left from passing right: column 2 with inset 30 spans 630
            // to 870, and at 150 the two meet at 750.
            const int32_t q = std::clamp(cell->tile->lineInset, 0, kVisionTileUnits / 2);
            const int32_t left = c * kVisionTileUnits + q;
            const int32_t right = c * kVisionTileUnits + kVisionTileUnits - q;
            const int32_t top = r * kVisionTileUnits + q;
            const int32_t bottom = r * kVisionTileUnits + kVisionTileUnits - q;
            // The character's side of the tile's middle picks one vertical and one horizontal
            // face, so a tile gives at most two. Exactly on the middle counts as right or below.
            const bool centreLeft = sight.x < c * kVisionTileUnits + kVisionTileUnits / 2;
            const bool centreAbove = sight.y < r * kVisionTileUnits + kVisionTileUnits / 2;
            if (!blocks(centreLeft ? c - 1 : c + 1, r)) {
                const int32_t x = centreLeft ? left : right;
                // This object is the edge target, so edges come back through addWallEdge as
                // segments. The side argument is 0 for left, 1 for right, 2 for top and 3 for
                // bottom.
                drawWallEdge(*this, map, project, x, top, x, bottom, q, centreLeft ? 0 : 1, c, r);
            }
            if (!blocks(c, centreAbove ? r - 1 : r + 1)) {
                const int32_t y = centreAbove ? top : bottom;
                drawWallEdge(*this, map, project, left, y, right, y, q, centreAbove ? 2 : 3, c, r);
            }
        }
    }
}

void visionSightFromShot(const ProjectileData* shot, VisionSight& sight) {
    // Both flags are overwritten, so nothing from an earlier shot remains.
    sight.seeThrough = shot != nullptr && shot->seesThroughTiles();
    sight.hidingTiles = shot != nullptr && (shot->sightByHidingTiles() || (shot->getTemplateRow() != nullptr &&
                                                                            shot->getTemplateRow()->sightByHidingTiles()));
}

bool VisionShadow::buildForFollowed(const ClientBattleState& state, const TileMap& map, const TileMapView& view,
                                    bool mirrored, const ProjectileData* overdriveShot, bool overdriveSeesThrough) {
    return buildForFollowed(
        state, map,
        [&view](float x, float y, float z, float& sx, float& sy) {
            // The view takes whole logic units, so fractions are cut toward zero.
            view.worldToScreen(static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(z), sx, sy);
        },
        view.screenWidth, view.screenHeight, mirrored, overdriveShot, overdriveSeesThrough);
}

bool VisionShadow::buildForFollowed(const ClientBattleState& state, const TileMap& map, const Projection& project,
                                    float screenWidth, float screenHeight, bool mirrored,
                                    const ProjectileData* overdriveShot, bool overdriveSeesThrough) {
    // Cleared before the first test, so each false return leaves no segments behind. lastSight_
    // keeps its earlier value in that case.
    clear();
    if (state.currentSet == nullptr) {
        return false;
    }
    const int32_t id = state.followedObjectId != 0 ? state.followedObjectId : state.ownObjectId;
    const ClientBattleObject* object = state.currentSet->find(id);
    if (object == nullptr || object->getX() == ClientBattleObject::kNotPlaced) {
        return false;
    }
    VisionSight sight;
    sight.x = object->getX();
    sight.y = object->getY();
    sight.left = map.viewExtentLeft(sight.x);
    sight.right = map.viewExtentRight(sight.x);
    sight.up = map.viewExtentTop(sight.y, mirrored);
    sight.down = map.viewExtentBottom(sight.y, mirrored);
    // The sight rules come from the attack the character fires: a followed character's first slot, the
    // own character's main attack.
    if (const ClientCharacterObject* character = asCharacter(object); character != nullptr) {
        // The own character aims its super instead while its player's super is ready and selected.
        const BattlePlayerEntry* local = state.player(state.localPlayerIndex);
        // Following one's own object by id counts as not following another, so the own character's
        // attack choice still applies.
        const bool followsAnother = state.followedObjectId != 0 && state.followedObjectId != state.ownObjectId;
        const ClientAbilitySlot* slot = followsAnother
                                            ? (character->abilitySlots.empty() ? nullptr : &character->abilitySlots[0])
                                            : character->mainAttackSlot(local != nullptr && local->superReady);
        // The index comes from pointer distance, which needs slot to point into this character's
        // abilitySlots.
        sight.attackSlot = slot != nullptr ? static_cast<int32_t>(slot - character->abilitySlots.data()) : -1;
        // The overdrive's shot replaces the attack's. Otherwise the slot's row is looked up by its
        // global id; an id that leads to another kind of row fails the cast, and the null shot
        // leaves both flags off.
        if (overdriveShot != nullptr) {
            visionSightFromShot(overdriveShot, sight);
        } else if (slot != nullptr && slot->row != nullptr && slot->row->globalId != 0) {
            const auto* attack = dynamic_cast<const Table20Data*>(DataTables::getRowByGlobalId(slot->row->globalId));
            visionSightFromShot(attack != nullptr ? attack->getProjectile() : nullptr, sight);
        }
        // Can turn see-through on but not off, whichever shot set the flags.
        sight.seeThrough = sight.seeThrough || overdriveSeesThrough;
    }
    lastSight_ = sight;
    build(sight, map, project, screenWidth, screenHeight);
    return true;
}

} // namespace ql
