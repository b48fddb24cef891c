/*
 * Puts a clip through one hand-back and re-request, then scrolls a list view past its end, and
 * prints both results. The two halves share nothing: the first needs the clip file registered and
 * prints a notice otherwise, while the second builds its own list and listens to its scroller.
 */
#include "main/HomeTourClipHandBack.h"

#include <memory>

#include "main/HomeTourLine.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"
#include "ui/ScrollView.h"

namespace {

constexpr const char* kHandBackFile = "ui/main.qc";
constexpr const char* kHandBackExport = "category_archer";

// The last vertical position the list's scroller held, with its range.
struct HeldPosition : ql::ScrollerListener {
    int told = 0;
    float position = 0.0f, min = 0.0f, max = 0.0f;
    void onPositionConstrained(int axis, float at, float low, float high) override {
        if (axis == 1) {
            ++told;
            position = at;
            min = low;
            max = high;
        }
    }
};

} // namespace

void runHomeTourClipHandBack(double seconds) {
    const ql::String file(kHandBackFile);
    if (ql::isClipFileRegistered(file)) {
        std::unique_ptr<ql::MovieClip> clip = ql::instantiateClipExport(file, kHandBackExport);
        if (clip != nullptr) {
            // Taken while the clip is still owned here, since the release below moves it away.
            const ql::MovieClip::ClipReference reference = clip->getClipReference();
            // Kept for comparing addresses, never dereferenced after the release.
            const ql::MovieClip* handed = clip.get();
            ql::releaseClipByExportName(reference.fileName, std::move(clip));
            // Starts as true so that a request that leaves it untouched cannot pass for a reused
            // clip.
            bool created = true;
            std::unique_ptr<ql::MovieClip> again =
                ql::acquireClipExport(reference.fileName, reference.exportName.c_str(), created);
            printHomeTourLine(seconds, "clip hand-back: %s of %s, %s", reference.exportName.c_str(),
                              reference.fileName.c_str(),
                              again.get() == handed && !created ? "the same clip comes back" : "a new clip");
        }
    } else {
        printHomeTourLine(seconds, "clip hand-back: %s is not loaded", kHandBackFile);
    }

    ql::ScrollView list(100.0f, 100.0f);
    HeldPosition held;
    list.getScroller().setListener(&held);
    list.updateContentSize(100.0f, 400.0f);
    list.scrollTo(0.0f, 1000.0f);
    // The listener is declared after the list and so destroyed first; it is unhooked while both
    // still live.
    list.getScroller().setListener(nullptr);
    printHomeTourLine(seconds, "list scroller: told %s, centre %.0f held in %.0f to %.0f",
                      held.told > 0 ? "each place" : "nothing", held.position, held.min, held.max);
}
