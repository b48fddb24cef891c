/*
 * Runs a popup that counts a timer down to the reveal of a 3-D model. The constructor registers
 * clips built in memory, hangs them on the popup, links it to a home's events and turns the music
 * down. From then on update() drives everything: sound cues first, then the timer, the model's
 * glow and the viewport. The corner buttons only shorten that timer or close the popup, so the
 * reveal itself starts in one place. The destructor undoes the constructor's links, children and
 * music fade.
 */
#include "screens/RevealPopup.h"

#include <algorithm>
#include <vector>

#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "app/SoundManager.h"
#include "data/DataTables.h"
#include "ui/ClipFile.h"
#include "ui/ClipWidget.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/PopupManager.h"

namespace ql {

namespace {

// The centre clip: a curtain of light over twelve frames at 15 per second; the curtain's click as it
// starts to open, its hit as it falls.
std::shared_ptr<ClipFile> makeRevealFile() {
    ClipFileWriter w;
    w.addShape(1, {{-40, -60, 40, 60, 255, 244, 200, 255}});
    w.addShape(3, {{-60, -80, 60, 80, 255, 255, 255, 96}});
    std::vector<ClipFileFrame> frames(12);
    // Both children are placed in every frame, so the curtain and the shine can be found by name
    // at any point of the timeline.
    for (ClipFileFrame& frame : frames) {
        frame.placements = {{0, 0xFFFF, 0xFFFF}, {1, 0xFFFF, 0xFFFF}};
    }
    // Frame indexes count from 0: at 15 frames per second index 2 comes 2/15 s (about 0.13 s)
    // after the first frame, index 7 about 0.47 s after it, and the twelve frames last 0.8 s.
    frames[2].label = "click#curtain opens";
    frames[7].label = "hit#curtain falls";
    w.addTimelineFrames(2, {{1, "curtain"}, {3, RevealPopup::kShineInstance}}, frames, 15);
    w.addExport(RevealPopup::kCentreExport, 2);
    // The two corner clips, each holding one round button.
    w.addShape(4, {{-28, -28, 28, 28, 60, 60, 80, 230}});
    // Timeline 5 is the shared button body. Timelines 6 and 7 each place it under their own
    // instance name, which is the name addButtonWithCallback looks for.
    w.addTimeline(5, {{4, "face"}});
    w.addTimeline(6, {{5, RevealPopup::kSkipButton}});
    w.addExport(RevealPopup::kTopRightExport, 6);
    w.addTimeline(7, {{5, RevealPopup::kContinueButton}});
    w.addExport(RevealPopup::kBottomRightExport, 7);
    const std::vector<uint8_t> bytes = w.write();
    return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(RevealPopup::kClipFile)));
}

void registerRevealParts() {
    // Built on the first call and kept for the life of the program; later popups register the same
    // file object again.
    static const std::shared_ptr<ClipFile> file = makeRevealFile();
    registerBuiltInClipFile(String(RevealPopup::kClipFile), file);
}

} // namespace

RevealPopup::RevealPopup(float revealSeconds, const GameData* soundRow, HomeMode* home)
    : Popup(kKind), revealTimer(revealSeconds), soundRow_(soundRow) {
    // Added before anything else so that update() has a first model to give the glow to.
    viewport.views.push_back(std::make_unique<ModelView>());
    registerRevealParts();
    centre_ = instantiatePanelPart(String(kClipFile), String(kCentreExport));
    if (centre_ != nullptr) {
        addChild(centre_.get());
        centre_->play();
    }
    cues_ = std::make_unique<ClipSoundCues>(centre_.get());
    // The centre clip at the centre of the usable screen, the corner clips at its top and bottom right; the
    // popup's origin is the screen's top left (it covers the whole screen).
    float width = 0.0f, height = 0.0f;
    PopupManager::usableScreen(width, height);
    if (centre_ != nullptr) {
        centre_->setPosition(width * 0.5f, height * 0.5f);
        centre_->setChildVisibleByString(String(kShineInstance), false);
        centre_->setInteractive(true);
        initTextFieldsRecursive(*centre_);
    }
    topRight_ = instantiatePanelPart(String(kClipFile), String(kTopRightExport));
    bottomRight_ = instantiatePanelPart(String(kClipFile), String(kBottomRightExport));
    if (topRight_ != nullptr) {
        addChild(topRight_.get());
        topRight_->setPosition(width, 0.0f);
        skip_ = addButtonWithCallback(kSkipButton, [this] { onRevealButton(0); }, topRight_.get());
    }
    if (bottomRight_ != nullptr) {
        addChild(bottomRight_.get());
        bottomRight_->setPosition(width, height);
        continue_ = addButtonWithCallback(kContinueButton, [this] { onRevealButton(1); }, bottomRight_.get());
    }
    // A home passed in wins over the running one. With neither, the popup still opens but follows
    // no events.
    if (HomeMode* followed = home != nullptr ? home : runningHomeMode()) {
        events_.linkEvents(followed->getListener(), *this);
    }
    SoundManager& sounds = SoundManager::instance();
    sounds.startVolumeFade(kMusicFadeFrom, kMusicFadeTo, kMusicFadeSeconds);
    // When the table has no such row, the popup opens without the sound and openSoundPlayed_ stays
    // false.
    if (const GameData* opening = DataTables::findInTableView(kOpenSound, 4, nullptr)) {
        openSoundPlayed_ = sounds.playSound(opening, -1, 0, 1.0f, 0.0f, 1.0f);
    }
}

void RevealPopup::onRevealButton(int id) {
    // Pulling the timer down to a tiny positive value, not to 0, keeps the crossing test in
    // update() true for the next frame. After the reveal the timer is already 0, and min() leaves
    // it there, so a late skip does not start a second one.
    if (id == 0) {
        // Skip: the reveal starts in the next frame.
        revealTimer = std::min(revealTimer, 1e-6f);
        return;
    }
    close();
}

RevealPopup::~RevealPopup() {
    events_.unlink(); // out of the model's event list first
    // The cues were given a raw pointer to the centre clip, so they go before the loop below
    // destroys it.
    cues_.reset();
    // Each part leaves the popup's child list before it is destroyed, so the base class is not
    // left with a pointer to a dead clip.
    for (std::unique_ptr<MovieClip>* part : {&centre_, &topRight_, &bottomRight_}) {
        if (*part != nullptr) {
            (*part)->removeFromParent();
            part->reset();
        }
    }
    SoundManager& sounds = SoundManager::instance();
    // Starts from the current level because the popup can go before its two-second opening fade
    // has ended.
    sounds.startVolumeFade(sounds.musicFadeVolume(), kMusicRestoreLevel, kMusicRestoreSeconds);
}

void RevealPopup::update(float dt) {
    Popup::update(dt);
    cues_->update();
    ModelView* model = viewport.firstModel();
    // True only in the frame where the timer crosses 0. With 0.020 s left and frames of 0.016 s,
    // the first leaves 0.004 and the second crosses. The clamp below then holds the timer at 0,
    // which fails the first half of the test. A popup created with 0 seconds therefore never
    // reveals.
    if (revealTimer > 0.0f && revealTimer - dt <= 0.0f) {
        viewport.setAnimation(kRevealAnimation, kRevealAnimationMode, kRevealBlend);
        if (soundRow_ != nullptr && SoundManager::instance().playSound(soundRow_, -1, 0, kSoundVolume, 0.0f, 1.0f)) {
            ++soundsPlayed;
        }
        revealStep = kRevealStep;
        ++revealStarts;
    }
    revealTimer = std::max(revealTimer - dt, 0.0f);
    if (model != nullptr) {
        // Fades evenly with the time left: 1500 at 1 s, 750 at 0.5 s and 0 in the reveal frame.
        model->node.setScalarAndInvalidate(revealTimer * kGlowPerSecond);
    }
    // Runs after the timer check, so an animation set in this frame already advances by this dt.
    viewport.update(dt);
}

void registerRevealPopupKind() {
    PopupKindRegistry& registry = PopupKindRegistry::instance();
    // The guard makes repeated calls harmless. The factory ignores its argument and passes no
    // home, so such a popup follows the running one.
    if (!registry.isRegistered(RevealPopup::kKind)) {
        registry.registerKind<RevealPopup>(RevealPopup::kKind, String("reveal"), [](int) -> std::unique_ptr<Popup> {
            return std::make_unique<RevealPopup>(1.0f, nullptr);
        });
    }
}

} // namespace ql
