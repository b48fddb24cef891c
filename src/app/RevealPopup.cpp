/*
 * Builds its centre clip in memory, plays it with sound cues, and counts a timer down to the one
 * frame in which the model's animation and sound start. The constructor registers the clip file,
 * makes the clip from it, ties the cues to that clip and starts a volume fade. After that, update
 * drives the cues, the timer and the model, and the destructor takes the links apart in reverse
 * order and fades the volume back.
 */
#include "app/RevealPopup.h"

#include <algorithm>
#include <vector>

#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "app/SoundManager.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"

namespace ql {

namespace {

// The centre clip: a curtain of light over twelve frames at 15 per second; the curtain's click as it
// starts to open, its hit as it falls.
std::shared_ptr<ClipFile> makeRevealFile() {
    ClipFileWriter w;
    w.addShape(1, {{-40, -60, 40, 60, 255, 244, 200, 255}});
    std::vector<ClipFileFrame> frames(12);
    for (ClipFileFrame& frame : frames) {
        frame.placements = {{0, 0xFFFF, 0xFFFF}};
    }
    // Frames count from 0, so at 15 per second this label is reached after about 0.13 s and the
    // one on frame 7 after about 0.47 s; all twelve frames last 0.8 s.
    frames[2].label = "click#curtain opens";
    frames[7].label = "hit#curtain falls";
    w.addTimelineFrames(2, {{1, "curtain"}}, frames, 15);
    w.addExport(RevealPopup::kCentreExport, 2);
    const std::vector<uint8_t> bytes = w.write();
    return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(RevealPopup::kClipFile)));
}

void registerRevealParts() {
    // Built on the first call and then kept, so later popups register the same file instead of
    // building another.
    static const std::shared_ptr<ClipFile> file = makeRevealFile();
    registerBuiltInClipFile(String(RevealPopup::kClipFile), file);
}

} // namespace

RevealPopup::RevealPopup(float revealSeconds, const GameData* soundRow, HomeMode* home)
    : Popup(kKind), revealTimer(revealSeconds), soundRow_(soundRow) {
    viewport.views.push_back(std::make_unique<ModelView>());
    // Has to run before the clip is made, because the next line asks for the part by this file's
    // name.
    registerRevealParts();
    centre_ = instantiatePanelPart(String(kClipFile), String(kCentreExport));
    if (centre_ != nullptr) {
        addChild(centre_.get());
        centre_->play();
    }
    cues_ = std::make_unique<ClipSoundCues>(centre_.get());
    // A home passed in wins over the running one; with neither, no events are linked.
    if (HomeMode* followed = home != nullptr ? home : runningHomeMode()) {
        events_.linkEvents(followed->getListener(), *this);
    }
    SoundManager::instance().startVolumeFade(kMusicFadeFrom, kMusicFadeTo, kMusicFadeSeconds);
}

RevealPopup::~RevealPopup() {
    events_.unlink(); // out of the model's event list first
    // The cues were made with a raw pointer to the clip, so they go before it does.
    cues_.reset();
    if (centre_ != nullptr) {
        // The popup's child list was given a raw pointer while centre_ owns the clip, so the clip
        // leaves the list before it is freed.
        centre_->removeFromParent();
        centre_.reset();
    }
    SoundManager& sounds = SoundManager::instance();
    // Starts from the fade's present volume, not from kMusicFadeTo, so closing in the middle of
    // the first fade causes no jump.
    sounds.startVolumeFade(sounds.musicFadeVolume(), kMusicRestoreLevel, kMusicRestoreSeconds);
}

void RevealPopup::update(float dt) {
    Popup::update(dt);
    cues_->update();
    ModelView* model = viewport.firstModel();
    // True in one frame only. With 0.01 s left and a dt of 0.03 it holds; the timer is then
    // clamped to 0 and the first test fails from there on. A popup made with 0 seconds or less
    // never starts its reveal.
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
        // Reads the timer after the subtraction, so 0.5 s left gives 750 and the frame of the
        // reveal already gives 0.
        model->node.setScalarAndInvalidate(revealTimer * kGlowPerSecond);
    }
    viewport.update(dt);
}

void registerRevealPopupKind() {
    PopupKindRegistry& registry = PopupKindRegistry::instance();
    if (!registry.isRegistered(RevealPopup::kKind)) {
        registry.registerKind(RevealPopup::kKind, String("reveal"), [](int) -> std::unique_ptr<Popup> {
            return std::make_unique<RevealPopup>(1.0f, nullptr);
        });
    }
}

} // namespace ql
