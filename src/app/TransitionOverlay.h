#pragma once

#include <functional>
#include <memory>

#include "app/Mode.h"
#include "core/String.h"

// The loading overlay (mode kind 3) that the mode manager keeps apart from the current mode: it follows the
// current mode's loading progress with a bar that does not move back (unless the mode allows it) and a
// percentage that never decreases, switches the percentage to hint texts when loading is slow or stuck,
// and on the very first start plays an intro first. What it shows goes through an ITransitionOverlayView
// that the display layer supplies (the running client's: LoadingScreenOverlayView, app/TransitionOverlayView.h);
// without one only the state is kept. Main thread only.

namespace ql {

class ModeManager;

class ITransitionOverlayView {
public:
    virtual ~ITransitionOverlayView() = default;
    // Number of frames of the progress bar (0: no bar).
    virtual int barFrameCount() const = 0;
    virtual void showBarFrame(int frame) = 0;
    // The percentage or hint line; fontSize 0 keeps the default size.
    virtual void showText(const String& text, int fontSize) = 0;
    virtual void setTint(float tint) = 0;
    virtual void setAlpha(float alpha) = 0;
    // The intro: started on the first start, finished once its clip stopped.
    virtual void startIntro() = 0;
    virtual bool isIntroPlaying() const = 0;
    // How long the intro lasts when it plays through, in seconds (0 when not known).
    virtual float introSeconds() const { return 0.0f; }
    virtual void endIntro() = 0;
    virtual void playLoadingMusic() = 0;
};

class TransitionOverlay : public ScreenMode {
public:
    using ViewFactory = std::function<std::unique_ptr<ITransitionOverlayView>()>;
    // Texts keys of the hints.
    static constexpr const char* kHintKey = "TID_LOADING_HINT";
    static constexpr const char* kSlowKey = "TID_LOADING_SLOW";
    static constexpr const char* kStuckKey = "TID_LOADING_WAITING";

    explicit TransitionOverlay(ModeManager& manager) : manager_(manager) {}

    // The display layer's overlay view (none by default).
    static void setViewFactory(ViewFactory factory);
    // Whether the game's tables are loaded (the intro plays only on a start without them; hints need them).
    static void setDataLoadedTest(std::function<bool()> test);
    // Whether the loading mode shows its own message screen (the overlay is then dimmed and silent).
    static void setLoadingMessageTest(std::function<bool()> test);
    // Whether the battle waits for its start (progress at 100 % then counts as stuck).
    static void setBattleWaitingTest(std::function<bool()> test);

    void enter() override;
    void leave() override;
    bool isReady() const override { return true; }
    void loadStep(float) override {}
    float getLoadProgress() const override { return 1.0f; }
    void update(float time, float dt) override;
    void setFade(float fade) override;

    // The intro plays until its clip stopped, or at the latest until the frames have given it its own
    // length and kIntroGraceSeconds more (a clip that nothing draws never stops by itself); a length over
    // kMaxIntroSeconds counts as that.
    static constexpr float kIntroGraceSeconds = 2.0f;
    static constexpr float kMaxIntroSeconds = 30.0f;
    bool isIntroPlaying() const;
    // The frame time that passed while the intro held everything (the mode manager tells it, as nothing
    // else runs then).
    void countIntroTime(float dt);
    float introTime() const { return introTime_; }
    void updateProgress(float dt);

    // Seconds since enter, and of those the time the progress stood at 100 % while the battle waited.
    float timeShown() const { return timeShown_; }
    float timeAtFull() const { return timeAtFull_; }
    // The hint shown for resettable progress (taken from the texts once they are loaded).
    const String& hintText() const { return hintText_; }
    int lastBarFrame() const { return lastBarFrame_; }
    int maxPercent() const { return maxPercent_; }
    const String& shownText() const { return shownText_; }
    float fade() const { return fade_; }
    ITransitionOverlayView* view() const { return view_.get(); }

private:
    void show(const String& text, int fontSize);

    ModeManager& manager_;
    std::unique_ptr<ITransitionOverlayView> view_;
    float timeShown_ = 0.0f;
    float timeAtFull_ = 0.0f;
    float fade_ = 0.0f;
    int lastBarFrame_ = -1;
    int maxPercent_ = -1;
    String hintText_;
    String shownText_;
    bool introWanted_ = false;
    float introTime_ = 0.0f;
};

} // namespace ql
