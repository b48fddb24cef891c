/*
 * Builds a ribbon from three points, measures its strip and compares its build count while the
 * path stays put, shifts by a hair and then jumps. The ribbon is a local that the stage root only
 * points to, so it is added, drawn and removed within one call. Measurements are copied out before
 * the path changes, because the strip belongs to the ribbon.
 */
#include "main/HomeTourRibbon.h"

#include <cmath>
#include <vector>

#include "core/Matrix4.h"
#include "main/HomeTourLine.h"
#include "ui/DrawContext.h"
#include "ui/MeshShape.h"
#include "ui/Stage.h"

void runHomeTourRibbon(double seconds) {
    ql::Stage* stage = ql::mainStage();
    if (stage == nullptr) {
        printHomeTourLine(seconds, "ribbon: no stage");
        return;
    }
    // The arena camera 800 units in front of the ground plane; the ribbon lies in stage units.
    const float width = stage->usableWidth();
    const float height = stage->usableHeight();
    // Written as negated comparisons so that a NaN size is turned away along with zero and
    // negative ones; the height is a divisor below.
    if (!(width > 0.0f) || !(height > 0.0f)) {
        printHomeTourLine(seconds, "ribbon: no screen");
        return;
    }
    // The translation applies first: a point at z 0 lands 800 units in front of the eye, between
    // the near plane at 1 and the far plane at 5000.
    const ql::Matrix4 camera = ql::Matrix4::perspective(60.0f, width / height, 1.0f, 5000.0f) *
                               ql::Matrix4::fromTranslation(0.0f, 0.0f, -800.0f);
    std::vector<ql::Vector3> march = {{-200.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {200.0f, 0.0f, 0.0f}};
    ql::RibbonShape ribbon(march, 20.0f, camera, width, height);
    stage->root().addChild(&ribbon);
    const ql::ShapeStrip& strip = ribbon.getStrip(0);
    const int vertices = strip.getVertexCount();
    // The path runs along x, so the two edges of its middle point lie above each other.
    const float across = std::fabs(strip.vertices[2].y - strip.vertices[3].y);
    const float drift = std::fabs(strip.vertices[2].x - strip.vertices[3].x);
    ribbon.setPoints(march, 20.0f);
    ribbon.setProjection(camera, width, height);
    march[2].y += 0.005f; // within the tolerance
    ribbon.setPoints(march, 20.0f);
    // Read after the same points, the same camera and a third point at y 0.005, so a rebuild
    // caused by one of them would show in this count.
    const int unchangedBuilds = ribbon.getBuildCount();
    march[2].y += 60.0f;
    ribbon.setPoints(march, 20.0f);
    const int movedBuilds = ribbon.getBuildCount();
    ql::DrawContext context;
    context.measuring = true;
    ql::Matrix2x3 screen;
    screen.a = screen.d = stage->scale();
    const bool drew = ribbon.draw(context, screen, ql::ColorTransform(), 0, 0.0f);
    const ql::QuadRect drawn = context.measured;
    // Has to come before the function ends, or the root would keep a pointer to a ribbon that no
    // longer exists.
    stage->root().removeChild(&ribbon);
    printHomeTourLine(seconds,
                      "ribbon: %d vertices along %zu points, %.0f units across on screen (edges %s), built %d time(s) "
                      "while the path stood or moved by 0.005, %d once it moved, drawn %s (%.0f pixels wide)",
                      vertices, march.size(), across, drift < 0.01f ? "straight across" : "skewed", unchangedBuilds,
                      movedBuilds, drew ? "yes" : "no", drawn.right - drawn.left);
}
