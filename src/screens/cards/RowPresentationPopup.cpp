/*
 * Shows two data rows and a number on a clip whose file is assembled in memory rather than loaded
 * from disk. The constructor builds the look only when both rows are given; buildLook() then fills
 * the texts, attaches one picture slot per row and starts the clip and its sound cues. The second
 * row's slot doubles as the sign that the build succeeded: update() closes the popup when it is
 * missing.
 */
#include "screens/cards/RowPresentationPopup.h"

#include <vector>

#include "core/String.h"
#include "data/GameData.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/ClipSlot.h"
#include "ui/ClipSoundCues.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/TextField.h"

namespace ql {

namespace {

namespace rp = row_presentation;

// The presentation clip file, made in code and registered once: the two names and the value over a face,
// the two picture places, two frames (the reveal runs to the second).
String presentationClipFile() {
    // The initialiser of a function-local static runs once, so later calls only return the file
    // name.
    static const bool registered = [] {
        ClipFileWriter w;
        w.addShape(1, {{-260, -160, 260, 160, 30, 40, 70, 255}});
        w.addTextField(2, String(), {-240, -150, 240, -120});
        w.addTextField(3, String(), {-240, 100, 240, 124});
        w.addTextField(4, String(), {-60, 128, 60, 152});
        w.addShape(5, {{-60, -60, 60, 60, 70, 70, 90, 255}});
        // The picture shape is wrapped in a timeline of its own, as pictureIn() looks the place up
        // as a movie clip.
        w.addTimeline(6, {{5, "frame"}});
        w.addShape(7, {{-30, -30, 30, 30, 90, 70, 70, 255}});
        w.addTimeline(8, {{7, "frame"}});
        // The placements are indices into the child list passed below, not the ids: 0 is the face
        // and 5 the second picture place. Both frames use all six.
        const std::vector<ClipFilePlacement> all = {{0}, {1}, {2}, {3}, {4}, {5}};
        w.addTimelineFrames(9,
                            {{1, "face"},
                             {2, String(rp::kTitle)},
                             {3, String(rp::kSecondTitle)},
                             {4, String(rp::kValue)},
                             {6, String(rp::kPicturePlace)},
                             {8, String(rp::kSecondPicturePlace)}},
                            {{all, String("reveal")}, {all, String("shown")}});
        w.addExport(String(rp::kExport), 9);
        const std::vector<uint8_t> bytes = w.write();
        registerBuiltInClipFile(String(rp::kClipFile), std::shared_ptr<ClipFile>(ClipFile::fromBytes(
                                                           bytes.data(), bytes.size(), String(rp::kClipFile))));
        return true;
    }();
    (void)registered;
    return String(rp::kClipFile);
}

// A picture slot for the row, added to the named place of the clip (to the clip itself without the place).
std::unique_ptr<ClipSlot> pictureIn(MovieClip& clip, const char* place, const GameData* row) {
    // The clip gets a raw pointer and the caller owns the slot, so the slot must be destroyed in
    // step with the clip.
    auto slot = std::make_unique<ClipSlot>(row);
    MovieClip* parent = clip.findMovieClip(place);
    (parent != nullptr ? parent : &clip)->addChild(slot.get());
    return slot;
}

} // namespace

RowPresentationPopup::RowPresentationPopup(const GameData* row, const GameData* second, int32_t value)
    : Popup(kKind), row_(row), second_(second), value_(value) {
    if (row_ != nullptr && second_ != nullptr) {
        buildLook();
    }
}

void RowPresentationPopup::buildLook() {
    clip_ = instantiatePanelPart(presentationClipFile(), String(rp::kExport));
    if (clip_ == nullptr) {
        return; // reported by the load; without the second slot the popup closes
    }
    clip_->setTextFieldText(rp::kTitle, row_->getNameText());
    clip_->setTextFieldText(rp::kSecondTitle, second_->getNameText());
    clip_->setTextFieldText(rp::kValue, String::format(rp::kValueFormat, value_));
    slots_.push_back(pictureIn(*clip_, rp::kPicturePlace, row_));
    secondSlot_ = pictureIn(*clip_, rp::kSecondPicturePlace, second_);
    addChild(clip_.get());
    clip_->setInteractive(true);
    clip_->play();
    // Made last, since the cues work on the finished clip through a raw pointer.
    cues_ = std::make_unique<ClipSoundCues>(clip_.get());
}

RowPresentationPopup::~RowPresentationPopup() {
    // The slots and the cues refer to the clip, so they go first, while it still exists. The clip
    // then leaves the popup before it is deleted.
    secondSlot_.reset();
    cues_.reset();
    slots_.clear();
    if (clip_ != nullptr) {
        clip_->removeFromParent();
        clip_.reset();
    }
    row_ = nullptr;
    second_ = nullptr;
}

void RowPresentationPopup::update(float dt) {
    updateOpenCloseAnimation(dt);
    if (cues_ != nullptr) {
        cues_->update();
    }
    // Reached when a row was null or the clip could not be made. The two state checks keep close()
    // from being called again on each frame of the closing animation.
    if (secondSlot_ == nullptr && !isClosing() && !isClosed()) {
        close();
    }
}

void RowPresentationPopup::onButtonPressed(Button& /*button*/) {
    close();
}

} // namespace ql
