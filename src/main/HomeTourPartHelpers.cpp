/*
 * Creates one exported panel clip, moves its timeline to three positions and notes the frame
 * reached each time, then describes the panel and a holder around it in text. The clip is never
 * shown: a local unique_ptr owns it from start to end, and the handle and the holder only refer to
 * it. If the export cannot be created, a single line says so and the step ends.
 */
#include "main/HomeTourPartHelpers.h"

#include <memory>
#include <string>

#include "battle_view/theme/ThemeTrackPopup.h"
#include "main/HomeTourLine.h"
#include "ui/ClipFile.h"
#include "ui/DisplayListHelpers.h"
#include "ui/MovieClip.h"

namespace {

// Half way through the panel's three frames, and a time past the pips' two frames.
constexpr float kPartHelperTourFraction = 0.5f;
constexpr float kPartHelperTourSeconds = 10.0f;

// "frames a/b/c/d" of the panel's four pips.
std::string partHelperTourPips(const ql::MovieClip& panel) {
    // Builds text such as "2/2/-/2", where "-" is a pip that the panel does not have, so the four
    // places keep their order.
    std::string frames;
    for (int i = 1; i <= 4; ++i) {
        const std::string name = "pip_" + std::to_string(i);
        const ql::MovieClip* pip = panel.findMovieClip(name.c_str());
        frames += (i == 1 ? "" : "/") + (pip != nullptr ? std::to_string(pip->getCurrentFrame()) : std::string("-"));
    }
    return frames;
}

} // namespace

void runHomeTourPartHelpers(double seconds) {
    std::unique_ptr<ql::MovieClip> panel =
        ql::createExportedClip(ql::String(ql::theme_track::kClipFile), ql::theme_track::kBottomExport);
    if (panel == nullptr) {
        printHomeTourLine(seconds, "part helpers: no %s in %s", ql::theme_track::kBottomExport,
                          ql::theme_track::kClipFile);
        return;
    }
    const ql::DisplayHandle handle(panel.get());
    auto& held = static_cast<ql::MovieClip&>(*handle.getTarget());

    // With false the panel's frame follows the last argument, a share of its frames; with true it
    // follows the time before it. Each call moves the same clip, so frame and pips are read before
    // the next one.
    ql::syncClipToTime(held, false, kPartHelperTourSeconds, kPartHelperTourFraction);
    const int shareFrame = held.getCurrentFrame();
    const std::string pips = partHelperTourPips(held);
    ql::syncClipToTime(held, false, kPartHelperTourSeconds, 1.0f);
    const int endFrame = held.getCurrentFrame();
    ql::syncClipToTime(held, true, 0.0f, kPartHelperTourFraction);
    const int timeFrame = held.getCurrentFrame();

    ql::Sprite holder;
    holder.setPosition(12.0f, 34.0f);
    holder.addChild(panel.get());
    const ql::String panelLine = ql::dumpDisplayObject(held, "panel");
    const ql::String holderLine = ql::describeDisplayObject(holder, "holder");
    // The holder got a plain pointer while the unique_ptr still owns the panel. Detaching it here
    // leaves one owner and keeps the holder, which is destroyed first, from still having the panel
    // as a child.
    panel->removeFromParent();

    printHomeTourLine(seconds,
                      "part helpers: panel of %d frames at half is frame %d (pips %s), at the end %d, by time 0 "
                      "frame %d. notice \"%s\", holder \"%s\"",
                      held.getFrameCount(), shareFrame, pips.c_str(), endFrame, timeFrame, panelLine.c_str(),
                      holderLine.c_str());
}
