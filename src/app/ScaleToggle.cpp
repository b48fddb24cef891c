/*
 * Animates two sprites that grow in and shrink out, with a two-frame state clip hanging from the
 * first. open and hide set the direction, and repeated update calls turn it into progress, scale
 * and finally invisibility. The state clip's file is built in memory and registered under its name
 * before the constructor instantiates it. showMemberState looks up the shown player's group entry
 * and leaves the choice of frame to showStateFrame.
 */
#include "app/ScaleToggle.h"

#include <algorithm>
#include <vector>

#include "app/GroupState.h"
#include "core/Easing.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"

namespace ql {

namespace {

// The state clip: a green dot on frame 0, a grey one on frame 1.
std::shared_ptr<ClipFile> makeScaleToggleStateFile() {
    ClipFileWriter w;
    w.addShape(1, {{-6, -6, 6, 6, 80, 200, 90, 255}});
    w.addShape(2, {{-6, -6, 6, 6, 140, 140, 140, 255}});
    std::vector<ClipFileFrame> frames(2);
    // The first number of a placement is an index into the timeline's child list below, not a
    // shape id: 0 picks shape 1 (green) and 1 picks shape 2 (grey).
    frames[0].placements = {{0, 0xFFFF, 0xFFFF}};
    frames[0].label = "online";
    frames[1].placements = {{1, 0xFFFF, 0xFFFF}};
    frames[1].label = "away";
    w.addTimelineFrames(3, {{1, "online"}, {2, "away"}}, frames, 24);
    w.addExport(ScaleToggle::kStateClipExport, 3);
    const std::vector<uint8_t> bytes = w.write();
    return std::shared_ptr<ClipFile>(
        ClipFile::fromBytes(bytes.data(), bytes.size(), String(ScaleToggle::kStateClipFile)));
}

void registerScaleToggleParts() {
    // The static local builds and registers the file once, when the first toggle is made; later
    // toggles reuse it.
    static const std::shared_ptr<ClipFile> file = [] {
        std::shared_ptr<ClipFile> made = makeScaleToggleStateFile();
        registerBuiltInClipFile(String(ScaleToggle::kStateClipFile), made);
        return made;
    }();
    (void)file;
}

} // namespace

ScaleToggle::ScaleToggle(const GroupState* group)
    : group_(group), first_(std::make_unique<Sprite>()), second_(std::make_unique<Sprite>()),
      stateClip_(std::make_unique<ClipHolder>()) {
    registerScaleToggleParts();
    if (std::unique_ptr<MovieClip> clip = instantiatePanelPart(String(kStateClipFile), String(kStateClipExport))) {
        stateClip_->setClip(std::move(clip));
    }
    addChild(first_.get());
    addChild(second_.get());
    // As a child of the first part, the state clip scales and hides with it.
    first_->addChild(stateClip_.get());
    for (Sprite* part : {first_.get(), second_.get()}) {
        part->setScale(0.0f);
        part->setVisible(false);
    }
}

// The parts are owned here but were added to the display tree by plain pointer, so they are
// detached before the members are destroyed. The holder may already be gone through
// removeStateClipHolder.
ScaleToggle::~ScaleToggle() {
    if (stateClip_ != nullptr) {
        stateClip_->removeFromParent();
    }
    first_->removeFromParent();
    second_->removeFromParent();
}

// Progress is left alone, so a toggle reopened halfway through shrinking grows on from its present
// size.
void ScaleToggle::open(const LongId& player) {
    player_ = player;
    shown_ = true;
    first_->setVisible(true);
    second_->setVisible(true);
}

// The parts stay visible until update has brought the progress down to 0, but the player's id is
// dropped at once.
void ScaleToggle::hide() {
    shown_ = false;
    player_ = LongId();
}

void ScaleToggle::update(float dt) {
    // At 5 per second the full way takes 0.2 s. A dt of 0.05 moves the progress from 0 to 0.25,
    // which the curve turns into a scale of 0.4375. A negative dt counts as no time.
    const float step = dt > 0.0f ? kProgressPerSecond * dt : 0.0f;
    progress_ = std::clamp(shown_ ? progress_ + step : progress_ - step, 0.0f, 1.0f);
    scale_ = easing(EasingKind::Quad).easeOut(progress_, 0.0f, 1.0f, 1.0f);
    first_->setScale(scale_);
    second_->setScale(scale_);
    if (!shown_ && progress_ <= 0.0f) {
        first_->setVisible(false);
        second_->setVisible(false);
    }
}

void ScaleToggle::removeStateClipHolder() {
    if (stateClip_ != nullptr) {
        stateClip_->removeFromParent();
        stateClip_.reset();
    }
}

void ScaleToggle::showStateFrame(int value) {
    if (!shown_ || !anyPartVisible() || stateClip_ == nullptr || stateClip_->getClip() == nullptr) {
        return;
    }
    stateClip_->getClip()->gotoAndStop(value == 1 ? 0 : 1);
}

void ScaleToggle::showMemberState() {
    if (!shown_ || !anyPartVisible()) {
        return;
    }
    const GroupState& group = group_ != nullptr ? *group_ : GroupState::getInstance();
    const GroupPresence* member = group.findPresence(player_);
    showStateFrame(member != nullptr ? member->state : -1);
}

} // namespace ql
