/*
 * Builds a one-shape clip file in memory, puts its clip on a private stage and taps it in three
 * states: as decoration, tested by outline and tested by box. Each tap draws a frame, begins a
 * touch, reads what the clip recorded and ends the touch, so no tap leaks into the next. The final
 * masks confirm that all touches were let go.
 */
#include "main/HomeTourClipHotspots.h"

#include <cmath>
#include <memory>
#include <utility>

#include "main/HomeTourLine.h"
#include "render/BatchRenderer.h"
#include "render/device/null/NullContext.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/Stage.h"
#include "ui/TouchDispatcher.h"

namespace {

struct HotspotBoard {
    explicit HotspotBoard(std::shared_ptr<ql::ql3dContext> device) : renderer(std::move(device)) {}
    void frame() {
        renderer.beginFrame(256, 256);
        stage.drawFrame(renderer, 256, 256, 0.0f);
        renderer.endFrame();
    }
    // Whether a touch of `id` at (x, y) was pressed on the clip; the touch ends again.
    bool tap(ql::MovieClip& clip, int id, float x, float y, uint32_t* mask = nullptr) {
        // A frame is drawn before the touch, so the hit test meets the clip as last set up, with a
        // fresh pass stamp.
        frame();
        ql::TouchEvent e;
        e.touchId = id;
        // Start, previous and current place are equal: a tap without movement.
        e.x = e.startX = e.previousX = x;
        e.y = e.startY = e.previousY = y;
        stage.touchBegan(e);
        // Press state and mask are read before the touch ends, because ending it releases them.
        const bool pressed = clip.isTouchPressed(id);
        if (mask != nullptr) {
            *mask = clip.getTouchMask();
        }
        stage.touchEnded(e);
        return pressed;
    }
    ql::BatchRenderer renderer;
    ql::Stage stage;
};

} // namespace

void runHomeTourClipHotspots(double seconds) {
    ql::ClipFileWriter w;
    w.addShape(1, {{-10, -10, 10, 10, 255, 200, 0, 255}});
    w.addTimeline(10, {{1, "spot"}});
    w.addExport("hotspots", 10);
    const auto bytes = w.write();
    const std::shared_ptr<ql::ClipFile> file = ql::ClipFile::fromBytes(bytes.data(), bytes.size(), ql::String("hotspots.qc"));
    std::unique_ptr<ql::MovieClip> clip = file != nullptr ? file->instantiateExport("hotspots") : nullptr;
    ql::DisplayObject* spot = clip != nullptr ? clip->getChildByName("spot") : nullptr;
    if (spot == nullptr || !spot->isShape()) {
        printHomeTourLine(seconds, "clip hot spots: the clip could not be made");
        return;
    }
    // A board of its own on a device that draws nothing: only the pass stamps and touches matter here.
    HotspotBoard board(ql::createNullContext());
    // The spot turned by 45 degrees about (100, 100): a diamond inside a box of half-width 14.1.
    const float c = std::sqrt(0.5f);
    // c is about 0.707, so the corner (10, -10) lands at about (114.1, 100).
    spot->setMatrix(ql::Matrix2x3{c, c, -c, c, 100, 100});
    board.stage.root().addChild(clip.get());
    clip->setInteractive(false); // laid out as decoration: nothing of it takes touches
    // (108, 100) is 8 from the centre along one axis, well inside the diamond's 14.1.
    const bool asExported = board.tap(*clip, 17, 108, 100);
    clip->setShapesTouchable(true);
    uint32_t mask = 0;
    const bool onSpot = board.tap(*clip, 20, 108, 100, &mask);
    // (111, 111) is 11 off on both axes: inside the box, as 11 < 14.1, but outside the diamond, as
    // 11 + 11 > 14.1.
    const bool cornerPrecise = board.tap(*clip, 21, 111, 111);
    // False switches the test from outline to box; the spot still takes touches.
    clip->setShapesTouchable(false);
    const bool cornerBox = board.tap(*clip, 31, 111, 111);
    const bool released = clip->getTouchMask() == 0 && clip->getPendingTouchMask() == 0;
    // The root was given a plain pointer while the clip stays owned here, so it is taken off the
    // stage before either is destroyed.
    board.stage.root().removeChild(clip.get());
    printHomeTourLine(seconds,
                      "clip hot spots: as decoration %s. made touchable: the spot %s (touch 20 on bit %d), its box "
                      "corner %s by outline, %s by box. every touch let go: %s",
                      asExported ? "taken" : "not taken", onSpot ? "taken" : "not taken",
                      mask != 0 ? static_cast<int>(std::log2(static_cast<double>(mask))) : -1,
                      cornerPrecise ? "taken" : "not taken", cornerBox ? "taken" : "not taken", released ? "yes" : "no");
}
