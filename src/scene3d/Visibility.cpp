/*
 * Decides what a camera can see by signed distances to planes extracted from matrices. The box,
 * point and triangle tests share planeFromMatrix and the convention that a negative distance is
 * outside; the Camera methods first bring their input into the flipped y space when flipWorldY is
 * set, then use the stored planes and corners. CellVisibility builds on the box test and keeps
 * state between calls, so that show and hide callbacks run only when an item's result changes.
 */
#include "scene3d/Visibility.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"

namespace ql {

// A clip-space point is inside when -w <= x <= w, and likewise for y and z, so each plane is the w
// row plus or minus one other row. For the identity matrix, index 1 gives (-1, 0, 0, 1), which is
// x <= 1.
Plane3 planeFromMatrix(const Matrix4& m, int index) {
    const auto row = [&m](int i) { return std::array<float, 4>{m.m[i], m.m[4 + i], m.m[8 + i], m.m[12 + i]}; };
    const std::array<float, 4> r3 = row(3);
    int axis = 0;
    float sign = 1.0f;
    switch (index) {
    case 1: axis = 0; sign = -1.0f; break;
    case 2: axis = 1; break;
    case 3: axis = 1; sign = -1.0f; break;
    case 4: axis = 2; break;
    case 5: axis = 2; sign = -1.0f; break;
    default: break;
    }
    const std::array<float, 4> r = row(axis);
    return {r3[0] + sign * r[0], r3[1] + sign * r[1], r3[2] + sign * r[2], r3[3] + sign * r[3]};
}

std::array<Plane3, 6> frustumPlanesFromMatrix(const Matrix4& m) {
    std::array<Plane3, 6> planes;
    for (int i = 0; i < 6; ++i) {
        planes[size_t(i)] = planeFromMatrix(m, i);
        // Unit normals make distances come out in world units, which the margin tests on these
        // planes rely on.
        planes[size_t(i)].normalize();
    }
    return planes;
}

bool boxInsidePlanes(const Box3& box, const Plane3* planes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const Plane3& p = planes[i];
        // Only the corner furthest along the normal matters: if that one is behind the plane, the
        // whole box is. For the plane x <= 1 with normal (-1, 0, 0), minX is picked, and a box
        // starting at x = 3 has distance -2 and is rejected. Passing every plane does not prove an
        // overlap with the volume they enclose.
        const Vector3 far{p.nx > 0.0f ? box.maxX : box.minX, p.ny > 0.0f ? box.maxY : box.minY,
                          p.nz > 0.0f ? box.maxZ : box.minZ};
        if (p.distance(far) < 0.0f) {
            return false;
        }
    }
    return true;
}

bool boxInsideSidePlanes(const Box3& box, const Matrix4& m) {
    // The planes stay unnormalised, as only the sign of the distance is used.
    const Plane3 planes[4] = {planeFromMatrix(m, 0), planeFromMatrix(m, 1), planeFromMatrix(m, 2), planeFromMatrix(m, 3)};
    return boxInsidePlanes(box, planes, 4);
}

// Reads exactly six planes and eight corners, so both arrays must be at least that long.
bool boxInFrustum(const Box3& box, const Plane3* planes, const Vector3* corners) {
    if (!boxInsidePlanes(box, planes, 6)) {
        return false;
    }
    Vector3 lo = corners[0];
    Vector3 hi = corners[0];
    for (int i = 1; i < 8; ++i) {
        lo = {std::min(lo.x, corners[i].x), std::min(lo.y, corners[i].y), std::min(lo.z, corners[i].z)};
        hi = {std::max(hi.x, corners[i].x), std::max(hi.y, corners[i].y), std::max(hi.z, corners[i].z)};
    }
    return box.maxX >= lo.x && box.minX <= hi.x && box.maxY >= lo.y && box.minY <= hi.y && box.maxZ >= lo.z &&
           box.minZ <= hi.z;
}

float projectedBoxSize(const Box3& box, const Matrix4& m) {
    // The spread between the smallest and largest plane distance over the box's corners; the
    // plane's constant term cancels out. It is scaled by the length of the normal, which is not 1
    // in general.
    const auto extent = [&box](const Plane3& p) {
        return std::fabs(p.nx) * (box.maxX - box.minX) + std::fabs(p.ny) * (box.maxY - box.minY) +
               std::fabs(p.nz) * (box.maxZ - box.minZ);
    };
    const float divisor = std::fabs(2.0f * m.m[13] * 2.0f * m.m[12]);
    if (!(divisor > 0.0f)) {
        return 0.0f;
    }
    return extent(planeFromMatrix(m, 1)) * extent(planeFromMatrix(m, 2)) / divisor;
}

bool pointInsidePlanes(const Vector3& p, const Plane3* planes, size_t count) {
    return pointInsidePlanesWithMargin(p, planes, count, 0.0f);
}

// A positive margin admits points up to that far behind a plane; a negative one demands that much
// clearance in front. The margin is in world units only for normalised planes.
bool pointInsidePlanesWithMargin(const Vector3& p, const Plane3* planes, size_t count, float margin) {
    for (size_t i = 0; i < count; ++i) {
        if (planes[i].distance(p) < -margin) {
            return false;
        }
    }
    return true;
}

bool pointOnPlane(const Plane3& plane, const Vector3& p, float tolerance) {
    return std::fabs(plane.distance(p)) <= tolerance;
}

bool pointInsideSidePlanes(const Vector3& p, const Matrix4& m, float margin) {
    for (int i = 0; i < 4; ++i) {
        if (planeFromMatrix(m, i).distance(p) < -margin) {
            return false;
        }
    }
    return true;
}

// Rejects only when one single plane has all three corners behind it, so a triangle outside past a
// corner of the frustum can still pass.
bool triangleVisible(const Vector3& a, const Vector3& b, const Vector3& c, const Plane3* planes) {
    for (int i = 0; i < 6; ++i) {
        if (planes[i].distance(a) < 0.0f && planes[i].distance(b) < 0.0f && planes[i].distance(c) < 0.0f) {
            return false;
        }
    }
    const Vector3 u = b - a;
    const Vector3 v = c - a;
    const Vector3 n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    // The squared cross product is four times the squared area, so the limit drops triangles below
    // an area of about 0.00016. Either winding passes.
    return !(n.x * n.x + n.y * n.y + n.z * n.z < 1e-7f);
}

namespace {
Vector3 visibilityDisplayPoint(const Vector3& p) {
    return flipWorldY ? Vector3{p.x, -p.y, p.z} : p;
}
} // namespace

bool Camera::containsPoint(const Vector3& p) const {
    return pointInsidePlanes(visibilityDisplayPoint(p), frustumPlanes.data(), 6);
}

bool Camera::containsPointWithMargin(const Vector3& p, float margin) const {
    return pointInsidePlanesWithMargin(visibilityDisplayPoint(p), frustumPlanes.data(), 6, margin);
}

bool Camera::intersectsBox(const Vector3& min, const Vector3& max) const {
    Box3 box = Box3::fromCorners(min, max);
    if (flipWorldY) {
        // Negating y swaps the ends of the range: 2 to 5 becomes -5 to -2. The values come
        // straight from the arguments, so min.y must not exceed max.y.
        box.minY = -max.y;
        box.maxY = -min.y;
    }
    return boxInFrustum(box, frustumPlanes.data(), frustumCorners.data());
}

Matrix4 readMatrix4(const std::function<float()>& readFloat) {
    Matrix4 out;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            // The fourth float read lands in m[12], so a translation is expected at the end of
            // each of the first three rows.
            out.m[4 * column + row] = readFloat();
        }
    }
    return out;
}

// record.angleDegrees must be set beforehand. The turn is about the origin, not the rectangle's
// centre: at 180 degrees with offset (10, 5), corner (2, 1) goes to (-2, -1) and ends at (8, 4).
void setRotatedRectangle(RotatedRectangle& record, float offsetX, float offsetY, float left, float bottom, float right,
                         float top) {
    const Matrix4 turn = Matrix4::rotationDegrees({0.0f, 0.0f, 1.0f}, record.angleDegrees);
    const float points[4][2] = {{left, bottom}, {right, bottom}, {right, top}, {left, top}};
    record.cornerCount = 4;
    for (int i = 0; i < 4; ++i) {
        const Vector3 p = turn.transformPoint({points[i][0], points[i][1], 0.0f});
        record.corners[size_t(i)] = {p.x + offsetX, p.y + offsetY};
    }
}

void CellVisibility::update(const Plane3* planesA, size_t countA, const Plane3* planesB, size_t countB, float threshold,
                            const std::function<bool(float& x, float& y)>& groundPoint) {
    if (!enabled) {
        return;
    }
    float x = 0.0f;
    float y = 0.0f;
    // Without a ground point nothing changes, and a pending forceUpdate stays set for the next
    // call.
    if (!groundPoint || !groundPoint(x, y)) {
        debugLog("cell visibility: no ground point under the screen's corner");
        return;
    }
    // Each axis is compared on its own: with threshold 5, a move of (4, 4) is skipped. lastPoint
    // is left alone on a skip, so small moves add up until one axis exceeds the threshold. Its
    // huge starting value makes the first call go through for any ordinary threshold.
    if (!forceUpdate && !(std::fabs(x - lastPoint[0]) > threshold) && !(std::fabs(y - lastPoint[1]) > threshold)) {
        return;
    }
    forceUpdate = false;
    lastPoint = {x, y};
    // Passing either plane set is enough. An empty set A passes every box, while a null planesB is
    // left out.
    const auto passes = [&](const Box3& box) {
        return boxInsidePlanes(box, planesA, countA) || (planesB != nullptr && boxInsidePlanes(box, planesB, countB));
    };
    const size_t cells = cellBoxes.size();
    cellVisible.resize(cells, 0);
    itemBoxes.resize(cells);
    itemShown.resize(cells);
    items.resize(cells);
    for (size_t i = 0; i < cells; ++i) {
        // A cell that now fails but was visible is still processed, otherwise its shown items
        // would never be hidden.
        if (!passes(cellBoxes[i]) && cellVisible[i] == 0) {
            continue;
        }
        bool any = false;
        itemShown[i].resize(itemBoxes[i].size(), 0);
        for (size_t j = 0; j < itemBoxes[i].size(); ++j) {
            const bool pass = passes(itemBoxes[i][j]);
            any = any || pass;
            // The flag is changed before the callback, and also when the item has no callback.
            // Callbacks run in the middle of the loop and must not resize these vectors.
            if (pass && itemShown[i][j] == 0) {
                itemShown[i][j] = 1;
                if (j < items[i].size() && items[i][j].show) items[i][j].show();
            } else if (!pass && itemShown[i][j] != 0) {
                itemShown[i][j] = 0;
                if (j < items[i].size() && items[i][j].hide) items[i][j].hide();
            }
        }
        // Taken from the items, not the cell's own box: a cell with no passing item, or no items,
        // counts as not visible.
        cellVisible[i] = any ? 1 : 0;
    }
}

} // namespace ql
