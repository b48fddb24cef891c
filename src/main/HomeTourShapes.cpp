/*
 * Puts two stack-allocated shapes on the main stage just long enough to place and measure them,
 * then prints the result. The caption is positioned against the route while both hang under the
 * root. The route is then drawn by hand through a measuring context, and both are detached before
 * the line is printed.
 */
#include "main/HomeTourShapes.h"

#include "main/HomeTourLine.h"
#include "ui/DrawContext.h"
#include "ui/PathShape.h"
#include "ui/PlaceBeside.h"
#include "ui/Stage.h"

void runHomeTourShapes(double seconds) {
    ql::Stage* stage = ql::mainStage();
    if (stage == nullptr) {
        printHomeTourLine(seconds, "path shape: no stage");
        return;
    }
    // A route of two legs and a return line, 3 pixels wide on screen, under a caption box.
    ql::PathShape route;
    route.addSegmentList({{{0, 0}, {120, 0}, {120, 60}}, {0.9f, 0.7f, 0.2f, 1.0f}, 3.0f});
    route.addSegmentList({{{120, 60}, {0, 60}}, {0.3f, 0.6f, 0.9f, 1.0f}, 3.0f});
    route.setReferenceRect({0, 0, 120, 60});
    route.setPosition(40, 40);
    ql::Shape caption;
    ql::ShapeItem box;
    box.rect = {0, 0, 80, 24};
    caption.setItems({box});
    stage->root().addChild(&route);
    stage->root().addChild(&caption);
    ql::placeBeside(caption, route, static_cast<int>(ql::BesideAlign::kRight), false, 8.0f);
    // What the stage's matrix makes of the route: measured as the stage draws it.
    ql::DrawContext context;
    // Set before the draw, because the extent printed below is read back from context.measured.
    context.measuring = true;
    ql::Matrix2x3 screen;
    screen.a = screen.d = stage->scale();
    const bool drew = route.draw(context, screen, ql::ColorTransform(), 0, 0.0f);
    const float scale = stage->scale();
    const ql::QuadRect drawn = context.measured;
    // The root was handed the addresses of locals, so both must leave it before this function
    // returns.
    stage->root().removeChild(&caption);
    stage->root().removeChild(&route);
    // The route's points span 60 units in height, so what exceeds 60 * scale is stroke. At scale
    // 2, a drawn height of 123 gives 123 - 120 = 3 pixels.
    printHomeTourLine(seconds,
                      "path shape: %d lines drawn %s, %.0f x %.0f pixels at scale %.2f (stroke %.0f px), caption "
                      "right of it at x %.0f",
                      static_cast<int>(route.segmentLists().size()), drew ? "yes" : "no", drawn.right - drawn.left,
                      drawn.bottom - drawn.top, scale, (drawn.bottom - drawn.top) - 60.0f * scale, caption.getBounds().left);
}
