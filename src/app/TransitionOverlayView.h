#pragma once

#include <memory>

#include "app/TransitionOverlay.h"

// The transition overlay's view on the display tree: the loading screen of the main clip file
// (ui/LoadingScreen.h) put over the stage of the running game instance while the overlay lives. Its bar
// is shown in kBarFrames steps, the percentage or hint goes into the screen's status text, the tint and
// the fade into the screen's colour transform, and the loading music is the default music row
// (getDefaultMusicRow, app/HomeSharedQueries.h). The screen comes from loadLoadingScreenFile's file. The
// sample clip file has no intro export: an intro ends as soon as it starts. Main thread only.

namespace ql {

class LoadingScreen;

// The keychain entry that may name another loading-screen clip file (one the content updater stored,
// say), and the suffix that name must end with.
inline constexpr const char kLoadingScreenFileKey[] = "LoadingScreenFile";
inline constexpr const char kLoadingScreenFileSuffix[] = ".qc";

// The clip file of the loading screen: the name in the keychain entry when it is a safe relative name
// (no absolute path, no "..", no archive key) that ends with the suffix and names an existing file;
// else the main clip file.
String getLoadingScreenFile();
// getLoadingScreenFile, loaded now when it is not loaded yet (a file that fails to load falls back to the
// main clip file). The loading mode and the overlay both show their screen from it.
String loadLoadingScreenFile();
// The loading screen of loadLoadingScreenFile's file, or of the main clip file when that file lacks the
// screen's export; null when neither is loaded. shownFile (when given) receives the file shown.
std::unique_ptr<LoadingScreen> createStoredLoadingScreen(String* shownFile = nullptr);

class LoadingScreenOverlayView final : public ITransitionOverlayView {
public:
    static constexpr int kBarFrames = 101; // one frame a percent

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
    // The size asked for with the text (0: the field's own).
    int fontSize() const { return fontSize_; }

private:
    void applyColour();

    std::unique_ptr<LoadingScreen> screen_;
    String text_;
    int fontSize_ = 0;
    int defaultFontSize_ = 0; // the status field's own size
    float tint_ = 1.0f;
    float alpha_ = 1.0f;
};

} // namespace ql
