#pragma once

#include <memory>

#include "app/TransitionOverlay.h"

// The transition overlay's view on the display tree: the loading screen of the main clip file
// (ui/LoadingScreen.h) put over the stage of the running game instance while the overlay lives. Its bar
// is shown in kBarFrames steps, the percentage or hint goes into the screen's status text, the tint and
// the fade into the screen's colour transform, and the loading music is the music row kMusicRow of data
// table 12. The sample clip file has no intro export: an intro ends as soon as it starts. Main thread only.

namespace ql {

class LoadingScreen;

class LoadingScreenOverlayView final : public ITransitionOverlayView {
public:
    static constexpr int kBarFrames = 101; // one frame a percent
    static constexpr const char kMusicRow[] = "theme";

    // The view on the current game instance's stage; null when there is no stage or the clip file is not
    // loaded (the overlay then only keeps its state).
    static std::unique_ptr<ITransitionOverlayView> create();
    // Installs create as the transition overlay's view factory.
    static void install();

    explicit LoadingScreenOverlayView(std::unique_ptr<LoadingScreen> screen);
    ~LoadingScreenOverlayView() override;

    int barFrameCount() const override { return kBarFrames; }
    void showBarFrame(int frame) override;
    void showText(const String& text, int fontSize) override;
    void setTint(float tint) override;
    void setAlpha(float alpha) override;
    void startIntro() override {}
    bool isIntroPlaying() const override { return false; }
    void endIntro() override {}
    void playLoadingMusic() override;

    LoadingScreen& screen() const { return *screen_; }
    const String& text() const { return text_; }
    int fontSize() const { return fontSize_; }

private:
    void applyColour();

    std::unique_ptr<LoadingScreen> screen_;
    String text_;
    int fontSize_ = 0;
    float tint_ = 1.0f;
    float alpha_ = 1.0f;
};

} // namespace ql
