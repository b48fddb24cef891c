/*
 * Wraps a panel row's clip in an offscreen image, selects one frame inside its range and one
 * beyond it, and prints where the clip landed both times.
 */
#include "main/HomeTourOffscreenFrame.h"

#include <memory>

#include "main/HomeTourLine.h"
#include "ui/BattleModePanel.h"
#include "ui/MovieClip.h"
#include "ui/OffscreenImage.h"
#include "ui/Panel.h"
#include "ui/ScreenClipOps.h"

void runHomeTourOffscreenFrame(double seconds) {
    // The parts are registered before one of them is instantiated by file and export name.
    ql::registerBattleModePanelParts();
    std::unique_ptr<ql::MovieClip> row = ql::instantiatePanelPart(ql::String(ql::BattleModePanel::kClipFile),
                                                                  ql::String(ql::BattleModePanel::kRowExport));
    if (row == nullptr) {
        printHomeTourLine(seconds, "offscreen frame: no player row clip");
        return;
    }
    // Read before the move below, which leaves row empty.
    const int frames = row->getFrameCount();
    std::unique_ptr<ql::OffscreenImage> image = ql::createOffscreenImage(std::move(row));
    image->selectFrame(1);
    const int first = image->content()->getCurrentFrame();
    const float firstTime = image->time();
    // A row of 3 frames would be asked for frame 8. The first frame and time were saved above
    // because this call moves the same image.
    image->selectFrame(frames + 5);
    printHomeTourLine(seconds,
                      "offscreen image of the player row (%d frames): frame 1 selected, the clip on frame %d at "
                      "%.3f s. frame %d asked for, the clip on frame %d at %.3f s",
                      frames, first, firstTime, frames + 5, image->content()->getCurrentFrame(), image->time());
}
