/*
 * Drives the loading overlay in two phases: enter makes the view and decides on an intro, update
 * waits until that intro is over, and from then on updateProgress sets bar, tint, fade and text
 * from the current mode's progress. The view factory and the tests are process-wide hooks, and a
 * factory set after enter has no effect until the next one. The intro's clock advances only
 * through countIntroTime, not in update.
 */
#include "app/TransitionOverlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/ModeManager.h"
#include "core/LocalizedText.h"

namespace ql {

namespace {

constexpr int kHintFontSize = 42;

struct OverlayHooks {
    TransitionOverlay::ViewFactory viewFactory;
    std::function<bool()> dataLoaded;
    std::function<bool()> loadingMessage;
    std::function<bool()> battleWaiting;
};

OverlayHooks& hooks() {
    static OverlayHooks h;
    return h;
}

// A test that was not set counts as false.
bool ask(const std::function<bool()>& test) {
    return test && test();
}

String localized(const char* key) {
    const String* text = getLocalizedText(key);
    return text != nullptr ? *text : String();
}

} // namespace

void TransitionOverlay::setViewFactory(ViewFactory factory) {
    hooks().viewFactory = std::move(factory);
}

void TransitionOverlay::setDataLoadedTest(std::function<bool()> test) {
    hooks().dataLoaded = std::move(test);
}

void TransitionOverlay::setLoadingMessageTest(std::function<bool()> test) {
    hooks().loadingMessage = std::move(test);
}

void TransitionOverlay::setBattleWaitingTest(std::function<bool()> test) {
    hooks().battleWaiting = std::move(test);
}

void TransitionOverlay::enter() {
    const bool opaqueStart = manager_.overlayStartsOpaque();
    timeShown_ = 0.0f;
    timeAtFull_ = 0.0f;
    if (hooks().viewFactory) {
        view_ = hooks().viewFactory();
    }
    const bool dataLoaded = ask(hooks().dataLoaded);
    introWanted_ = !opaqueStart && !dataLoaded;
    if (view_) {
        if (introWanted_) {
            // Reached with an opaque start or loaded data. It stays silent when both hold, or when
            // the data is loaded and the current mode is the battle.
            view_->startIntro();
        } else if (!dataLoaded || (!opaqueStart && manager_.currentKind() != ModeKind::kBattle)) {
            view_->playLoadingMusic();
        }
    }
    updateProgress(0.0f);
}

bool TransitionOverlay::isIntroPlaying() const {
    if (!view_ || !introWanted_ || !view_->isIntroPlaying()) {
        return false;
    }
    // A length of 5 s ends the wait at 7 s, one of 40 s is cut to 30 and ends it at 32, and an
    // unknown length (0) ends it at 2.
    const float length = std::clamp(view_->introSeconds(), 0.0f, kMaxIntroSeconds);
    return introTime_ < length + kIntroGraceSeconds;
}

void TransitionOverlay::countIntroTime(float dt) {
    // A NaN added once would stick and make the comparison in isIntroPlaying false, ending the
    // intro at once.
    if (std::isfinite(dt) && dt > 0.0f) {
        introTime_ += dt;
    }
}

void TransitionOverlay::leave() {
    view_.reset();
}

void TransitionOverlay::setFade(float fade) {
    fade_ = std::clamp(fade, 0.0f, 1.0f);
}

void TransitionOverlay::update(float /*time*/, float dt) {
    timeShown_ += dt;
    if (view_ && introWanted_) {
        if (isIntroPlaying()) {
            return;
        }
        // Clearing introWanted_ below keeps later updates out of this branch, so the music is not
        // started again on each frame.
        view_->endIntro();
        view_->playLoadingMusic();
        introWanted_ = false;
    }
    updateProgress(dt);
}

void TransitionOverlay::show(const String& text, int fontSize) {
    shownText_ = text;
    if (view_) {
        view_->showText(text, fontSize);
    }
}

void TransitionOverlay::updateProgress(float dt) {
    Mode* mode = manager_.getCurrentMode();
    const bool dimmed = manager_.currentKind() == ModeKind::kLoading && ask(hooks().loadingMessage);
    if (view_) {
        view_->setTint(dimmed ? 0.2f : 1.0f);
    }
    if (isIntroPlaying() || mode == nullptr) {
        return;
    }
    if (view_) {
        view_->setAlpha(fade_);
    }
    const float p = std::clamp(mode->getLoadProgress(), 0.0f, 1.0f);
    const int frames = view_ ? view_->barFrameCount() : 0;
    if (frames > 0) {
        // Adding 0.5 rounds to the nearest frame: with 11 frames, p = 0.37 gives 3.7 + 0.5 = 4.2,
        // so frame 4.
        int frame = static_cast<int>(p * static_cast<float>(frames - 1) + 0.5f);
        if (frame > lastBarFrame_ || mode->isProgressResettable()) {
            lastBarFrame_ = frame;
        } else {
            frame = lastBarFrame_;
        }
        view_->showBarFrame(frame);
    }
    // Truncated, so 0.999 still counts as 99 and the waiting time below grows only at full
    // progress.
    const int percent = static_cast<int>(p * 100.0f);
    const bool dataLoaded = ask(hooks().dataLoaded);
    if (percent == 100 && manager_.currentKind() == ModeKind::kBattle && ask(hooks().battleWaiting)) {
        timeAtFull_ += dt;
    }
    if (hintText_.isEmpty() && dataLoaded) {
        hintText_ = localized(kHintKey);
    }
    if (dimmed) {
        show(String(), 0);
        return;
    }
    // The order is the priority: resettable hint, slow text, stuck text, then the percentage.
    if (mode->isProgressResettable() && !hintText_.isEmpty()) {
        show(hintText_, kHintFontSize);
    } else if (percent <= 20 && timeShown_ >= 1.0f && dataLoaded) {
        show(localized(kSlowKey), kHintFontSize);
    } else if (timeAtFull_ >= 2.0f && dataLoaded) {
        show(localized(kStuckKey), kHintFontSize);
    } else {
        // After 40 % was shown, a drop to 35 % still shows 40 %.
        maxPercent_ = std::max(maxPercent_, percent);
        char text[16];
        std::snprintf(text, sizeof text, "%d%%", maxPercent_);
        show(String(text), 0);
    }
}

} // namespace ql
