/*
 * Puts the loading overlay on the stage as a LoadingScreen, with an optional intro clip that takes
 * its place until endIntro. Keychain entries may name another screen file or music file; a name
 * that cannot be used gives way to the standard screen file or the default music row. install
 * hands create to TransitionOverlay, which then drives the view through the intro first and
 * through bar, text, tint and alpha afterwards.
 */
#include "app/TransitionOverlayView.h"

#include <algorithm>

#include "app/GameInstance.h"
#include "app/HomeSharedQueries.h"
#include "app/SoundManager.h"
#include "core/Time.h"
#include "ui/ClipFile.h"
#include "ui/PopupManager.h"
#include "data/KeychainFlags.h"
#include "data/ResourceRegistry.h"
#include "files/VirtualFileSystem.h"
#include "stream/PackReader.h"
#include "ui/ColorTransform.h"
#include "ui/LoadingScreen.h"
#include "ui/Stage.h"
#include "ui/TextField.h"

namespace ql {

String getLoadingScreenFile() {
    const String stored = readKeychainEntry(String(kLoadingScreenFileKey));
    // The stored name becomes a path: only a plain name inside the content folders is taken.
    if (!stored.isEmpty() && stored.endsWith(kLoadingScreenFileSuffix) && isSafeRelativeName(stored.view()) &&
        fileExists(stored.c_str())) {
        return stored;
    }
    return String(loading_screen::kClipFile);
}

String getLoadingMusicFile() {
    const String stored = readKeychainEntry(String(kLoadingMusicFileKey));
    // Unlike the screen's file, no suffix is asked for; an empty result makes playLoadingMusic
    // turn to the default row.
    if (!stored.isEmpty() && isSafeRelativeName(stored.view()) && fileExists(stored.c_str())) {
        return stored;
    }
    return String();
}

// The returned name may belong to a file that did not load, so the caller has to test the screen
// it creates from it.
String loadLoadingScreenFile() {
    const String file = getLoadingScreenFile();
    const std::string path(file.view());
    ResourceRegistry& registry = ResourceRegistry::instance();
    if (registry.hasFile(path) || loadResourceFileNow(path)) {
        return file;
    }
    // A failed load stays registered as failed: dropped, so that the next screen tries it again.
    if (registry.hasFile(path)) {
        unloadResource(path);
    }
    const std::string fallback(loading_screen::kClipFile);
    if (path != fallback && !registry.hasFile(fallback)) {
        loadResourceFileNow(fallback);
    }
    return String(loading_screen::kClipFile);
}

std::unique_ptr<LoadingScreen> createStoredLoadingScreen(String* shownFile) {
    String file = loadLoadingScreenFile();
    std::unique_ptr<LoadingScreen> screen = LoadingScreen::create(file.c_str());
    // The retry is for a stored file only; when the standard file was tried already, null is
    // returned.
    if (screen == nullptr && file != loading_screen::kClipFile) {
        file = String(loading_screen::kClipFile); // the stored file lacks the screen's export
        screen = LoadingScreen::create();
    }
    // The name goes out so that the intro is later looked up in the same file the screen came
    // from.
    if (shownFile != nullptr) {
        *shownFile = file;
    }
    return screen;
}

std::unique_ptr<ITransitionOverlayView> LoadingScreenOverlayView::create() {
    GameInstance* game = GameInstance::current();
    Stage* stage = game != nullptr ? game->getStage() : nullptr;
    // Null is a valid answer here: the overlay then only keeps its state.
    if (stage == nullptr) {
        return nullptr;
    }
    String file;
    std::unique_ptr<LoadingScreen> screen = createStoredLoadingScreen(&file);
    if (screen == nullptr) {
        return nullptr;
    }
    screen->attach(*stage); // over what the stage shows already
    float width = 0.0f;
    float height = 0.0f;
    PopupManager::usableScreen(width, height);
    screen->placeOnScreen(width, height);
    return std::make_unique<LoadingScreenOverlayView>(std::move(screen), file);
}

void LoadingScreenOverlayView::install() {
    TransitionOverlay::setViewFactory([] { return create(); });
}

std::unique_ptr<MovieClip> createIntroClip(const String& clipFile) {
    const ClipFile* file = isClipFileRegistered(clipFile) ? findClipFile(clipFile) : nullptr;
    if (file == nullptr || !file->hasExport(kIntroExport)) {
        return nullptr;
    }
    std::unique_ptr<MovieClip> intro = createExportedClip(clipFile, kIntroExport);
    if (intro == nullptr) {
        return nullptr;
    }
    // Its texts are filled by nothing: emptied, so that no placeholder shows.
    for (int i = 0; i < static_cast<int>(intro->getChildCountShort()); ++i) {
        if (auto* field = dynamic_cast<TextField*>(intro->getChildAt(i))) {
            field->setText(String());
        }
    }
    // The last index is the frame count less one; the max gives an empty clip 0 instead of -1.
    intro->playRangeOnce(0, std::max(intro->getFrameCount() - 1, 0));
    if (fileExists(kIntroSoundFile)) {
        SoundManager::instance().playFileAtSpeed(String(kIntroSoundFile), false, 1.0f, 1.0f);
    }
    return intro;
}

LoadingScreenOverlayView::LoadingScreenOverlayView(std::unique_ptr<LoadingScreen> screen, const String& file)
    : screen_(std::move(screen)), file_(file) {
    // Read before any hint changes the field, as showText goes back to this size for the
    // percentage.
    if (const TextField* status = screen_->clip().findTextField(loading_screen::kStatusField)) {
        defaultFontSize_ = status->getFontSize();
    }
}

LoadingScreenOverlayView::~LoadingScreenOverlayView() {
    endIntro();
    if (screen_ != nullptr) {
        screen_->detach();
    }
}

DisplayObject* LoadingScreenOverlayView::progressBar() const {
    return screen_->clip().getChildByName(loading_screen::kBarChild);
}

TextField* LoadingScreenOverlayView::percentText() const {
    return screen_->clip().findTextField(loading_screen::kStatusField);
}

void LoadingScreenOverlayView::startIntro() {
    introClip_ = createIntroClip(file_);
    if (introClip_ == nullptr) {
        return;
    }
    GameInstance* game = GameInstance::current();
    Stage* stage = game != nullptr ? game->getStage() : nullptr;
    if (stage == nullptr) {
        introClip_.reset(); // nothing would play it: no intro
        return;
    }
    // Hidden only once the intro is certain to be shown; the early returns above leave the screen
    // visible.
    screen_->clip().setVisible(false);
    float width = 0.0f;
    float height = 0.0f;
    PopupManager::usableScreen(width, height);
    introClip_->setPositionRounded(width * 0.5f, height * 0.5f);
    stage->root().addChild(introClip_.get());
}

bool LoadingScreenOverlayView::isIntroPlaying() const {
    // The stage plays the clip once through; it is over when the clip has stopped.
    return introClip_ != nullptr && introClip_->getPlayState() != MovieClip::kStopped;
}

float LoadingScreenOverlayView::introSeconds() const {
    return introClip_ != nullptr ? introClip_->getDuration() : 0.0f;
}

// May be called with no intro running: the overlay does so when startIntro made no clip, and the
// destructor calls it again.
void LoadingScreenOverlayView::endIntro() {
    if (introClip_ != nullptr) {
        // The stage was given a raw pointer while this object owns the clip, so the clip leaves
        // the stage before it is destroyed.
        introClip_->removeFromParent();
        introClip_.reset();
    }
    if (screen_ != nullptr) {
        screen_->clip().setVisible(true);
    }
}

void LoadingScreenOverlayView::showBarFrame(int frame) {
    // Maps the frame to 0..1: frame 0 gives 0, frame kBarFrames - 1 gives 1, and values outside
    // are clamped to these ends.
    screen_->setProgress(static_cast<float>(std::clamp(frame, 0, kBarFrames - 1)) / static_cast<float>(kBarFrames - 1));
}

void LoadingScreenOverlayView::showText(const String& text, int fontSize) {
    if (text == text_ && fontSize == fontSize_) {
        return; // the same line every frame: nothing to lay out again
    }
    text_ = text;
    fontSize_ = fontSize;
    // Hints come in their own size; the percentage in the field's own.
    if (TextField* status = screen_->clip().findTextField(loading_screen::kStatusField)) {
        // A hint at 42 followed by a percentage at 0 puts the default size back; without a known
        // default the size is left alone.
        const int size = fontSize > 0 ? fontSize : defaultFontSize_;
        if (size > 0 && status->getFontSize() != size) {
            status->setFontSize(size);
        }
    }
    screen_->setStatusText(text);
}

void LoadingScreenOverlayView::setTint(float tint) {
    tint_ = tint;
    applyColour();
}

void LoadingScreenOverlayView::setAlpha(float alpha) {
    alpha_ = alpha;
    applyColour();
}

// Tint and alpha arrive in separate calls but share one transform, so both kept values are written
// each time; setting one alone would undo the other. A tint of 0.2 with alpha 1 darkens the
// colours to a fifth and leaves the opacity as it is.
void LoadingScreenOverlayView::applyColour() {
    ColorTransform colour;
    colour.setMultiplyRgb(tint_, tint_, tint_);
    colour.setAlpha(alpha_);
    screen_->clip().setColorTransform(colour);
}

void LoadingScreenOverlayView::playLoadingMusic() {
    const String stored = getLoadingMusicFile();
    if (!stored.isEmpty()) {
        const std::string path(stored.view());
        // Loaded on demand; if that fails, the default row plays instead, and with no such row no
        // music is started.
        if (ResourceRegistry::instance().hasFile(path) || loadResourceFileNow(path)) {
            SoundManager::instance().playFileAtSpeed(stored, true, 1.0f, 1.0f);
            return;
        }
    }
    if (const GameData* music = getDefaultMusicRow()) {
        SoundManager::instance().playMusic(music);
    }
}

} // namespace ql
