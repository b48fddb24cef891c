/*
 * Makes a banner popup from a record, using a clip file built in code when the record names none.
 * The constructor registers that file, instantiates the banner, optionally plays it together with
 * an extra clip in its slot, places the name, and mirrors the whole for the other side. The extra
 * clip is owned by the banner but hangs in the clip's tree, so the destructor detaches it first.
 */
#include "ui/SideBanner.h"

#include <memory>

#include "core/Log.h"
#include "render/BatchRenderer.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/TextField.h"
#include "text/FontManager.h"

namespace ql {

namespace {

// The banner file: a strip with its name field and the slot of the extra clip, and the extra clip; both
// run "idle", "enter" (three frames) and "hold".
std::shared_ptr<ClipFile> makeSideBannerFile() {
    ClipFileWriter w;
    w.addShape(1, {{0, -40, 320, 40, 30, 44, 80, 235}});
    w.addShape(2, {{0, -30, 60, 30, 230, 180, 60, 255}});
    w.addTextField(3, String(), {20, -14, 240, 14});
    w.addTimeline(4, {});
    const char* const labels[5] = {"idle", "enter", "", "", "hold"};
    std::vector<ClipFileFrame> frames(5);
    std::vector<ClipFileFrame> extraFrames(5);
    for (size_t i = 0; i < frames.size(); ++i) {
        // The frames place the same children and differ just in their labels, so playing from
        // enter (frame 1) to hold (frame 4) moves nothing in the built-in clip.
        frames[i].placements = {{0}, {1}, {2}};
        frames[i].label = String(labels[i]);
        extraFrames[i].placements = {{0}};
        extraFrames[i].label = String(labels[i]);
    }
    w.addTimelineFrames(10, {{1, "bg"}, {3, "name"}, {4, "extra_slot"}}, frames);
    w.addExport(String(SideBanner::kBannerExport), 10);
    w.addTimelineFrames(11, {{2, "mark"}}, extraFrames);
    w.addExport(String(SideBanner::kExtraExport), 11);
    const std::vector<uint8_t> bytes = w.write();
    return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(SideBanner::kBannerFile)));
}

} // namespace

void registerSideBannerFile() {
    static const std::shared_ptr<ClipFile> file = makeSideBannerFile();
    registerBuiltInClipFile(String(SideBanner::kBannerFile), file);
}

SideBanner::SideBanner(const SideBannerRecord& record)
    : Popup(kKind), ids_(record.ids), interactive_(record.ints[0] != 0), mirrored_(record.mirrored) {
    // Must come before instantiatePanelPart, which looks the built-in file up by name. The file is
    // made once; later calls register the same one.
    registerSideBannerFile();
    // File and export fall back separately, so a record with its own file and no export name needs
    // kBannerExport in that file.
    const String file = record.clipFile.isEmpty() ? String(kBannerFile) : record.clipFile;
    const String exportName = record.exportName.isEmpty() ? String(kBannerExport) : record.exportName;
    setClip(instantiatePanelPart(file, exportName));
    setAnimationState(kOpen); // no bounce
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        reportError(String("side banner without its clip ") + exportName);
        return;
    }
    if (record.ints[1] != 0) {
        std::unique_ptr<MovieClip> extra = instantiatePanelPart(String(kBannerFile), String(kExtraExport));
        // Both clips start the same range together, which keeps them in step. A missing extra clip
        // is skipped and the banner still plays.
        for (MovieClip* c : {clip, extra.get()}) {
            if (c != nullptr) {
                c->gotoAndStopAtLabel(kHoldLabel);
                c->playLabelRange(kEnterLabel, kHoldLabel, false);
            }
        }
        if (MovieClip* slot = clip->findMovieClip("extra_slot"); slot != nullptr && extra != nullptr) {
            // The plain pointer is taken before the move, which empties extra. Without a slot,
            // extra is destroyed at the end of this block and extra_ stays null.
            extra_ = extra.get();
            extraOwned_ = std::move(extra);
            slot->addChild(extra_);
        } else {
            debugLog("side banner: no extra_slot for the extra clip");
        }
    }
    DisplayObject* object = clip->getChildByName("name");
    if (object != nullptr && object->isTextField()) {
        auto* field = static_cast<TextField*>(object);
        if (field->getFont() == nullptr) {
            field->setFont(FontManager::firstFont());
        }
        field->setMarkup(true);
        field->setText(record.name);
        field->refreshLayout(false, true, true);
        const float width = field->measureTextWidth();
        // Half the measured width is taken off, so a name 100 wide moves by kNameOffset - 50. The
        // layout is refreshed first so that the width is that of the new text.
        field->setX(field->getX() + kNameOffset - width * 0.5f);
        if (mirrored_) {
            // The clip is flipped as well further down; the two flips cancel, so the name stays
            // readable on a mirrored banner.
            field->setScaleX(-field->getScaleX());
            field->setX(field->getX() + width * 0.5f);
        }
    } else {
        debugLog("no text field name");
    }
    if (mirrored_) {
        clip->setScaleX(-clip->getScaleX());
    }
    float width = 0.0f;
    float height = 0.0f;
    PopupManager::usableScreen(width, height);
    // On a usable screen of 800 by 600 the area is 0 to 800 across and -300 to 300 down, or -800
    // to 0 across when mirrored.
    hit_ = mirrored_ ? QuadRect{-width, -height * 0.5f, 0.0f, height * 0.5f} : QuadRect{0.0f, -height * 0.5f, width, height * 0.5f};
    setHitRect(hit_);
    setInteractive(interactive_);
}

SideBanner::~SideBanner() {
    if (extra_ != nullptr) {
        extra_->removeFromParent(); // the slot lives on in the clip a moment longer
    }
}

} // namespace ql
