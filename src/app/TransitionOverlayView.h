#pragma once

#include <cstdint>
#include <memory>

#include "app/TransitionOverlay.h"
#include "ui/LoadingScreen.h"

// The transition overlay's view on the display tree: the loading screen of the main clip file
// (ui/LoadingScreen.h) put over the stage of the running game instance while the overlay lives. Its bar
// is shown in kBarFrames steps, the percentage or hint goes into the screen's status text, the tint and
// the fade into the screen's colour transform, and the loading music is the file getLoadingMusicFile
// names, played as a looping file, or else the default music row (getDefaultMusicRow,
// app/HomeSharedQueries.h). The screen comes from loadLoadingScreenFile's file. The
// sample clip file has no intro export: an intro ends as soon as it starts. Main thread only.

namespace ql {

class DisplayObject;
class LoadingScreen;
class MovieClip;
class TextField;

// The first start's intro: the export of the loading-screen clip file, and the sound played with it.
inline constexpr const char kIntroExport[] = "loading_intro";
inline constexpr const char kIntroSoundFile[] = "sounds/intro.ogg";

// The keychain entry that may name another loading-screen clip file (one the content updater stored,
// say), and the suffix that name must end with.
inline constexpr const char kLoadingScreenFileKey[] = "LoadingScreenFile";
inline constexpr const char kLoadingScreenFileSuffix[] = ".qc";

// The clip file of the loading screen: the name in the keychain entry when it is a safe relative name
// (no absolute path, no "..", no archive key) that ends with the suffix and names an existing file;
// else the main clip file.
String getLoadingScreenFile();
// The keychain entry that may name another loading music file (one the content updater stored).
inline constexpr const char kLoadingMusicFileKey[] = "LoadingMusicFile";
// The name in that entry when it is a safe relative name that names an existing file; else empty (the
// loading music is then the default music row).
String getLoadingMusicFile();
// getLoadingScreenFile, loaded now when it is not loaded yet (a file that fails to load falls back to the
// main clip file). The loading mode and the overlay both show their screen from it.
String loadLoadingScreenFile();
// The loading screen of loadLoadingScreenFile's file, or of the main clip file when that file lacks the
// screen's export; null when neither is loaded. shownFile (when given) receives the file shown.
std::unique_ptr<LoadingScreen> createStoredLoadingScreen(String* shownFile = nullptr);

// The intro of the clip file: its intro export played once from its first to its last frame, its text
// children emptied, with the intro sound when that file exists. Null when the file is not loaded or has no
// intro export (the intro then ends as soon as it starts).
std::unique_ptr<MovieClip> createIntroClip(const String& clipFile);

class LoadingScreenOverlayView final : public ITransitionOverlayView {
public:
    static constexpr int kBarFrames = 101; // one frame a percent

    // The view on the current game instance's stage; null when there is no stage or the clip file is not
    // loaded (the overlay then only keeps its state).
    static std::unique_ptr<ITransitionOverlayView> create();
    // Installs create as the transition overlay's view factory.
    static void install();

    explicit LoadingScreenOverlayView(std::unique_ptr<LoadingScreen> screen,
                                      const String& file = String(loading_screen::kClipFile));
    ~LoadingScreenOverlayView() override;

    int barFrameCount() const override { return kBarFrames; }
    void showBarFrame(int frame) override;
    void showText(const String& text, int fontSize) override;
    void setTint(float tint) override;
    void setAlpha(float alpha) override;
    // The intro of the screen's clip file over the hidden screen, while it plays.
    void startIntro() override;
    // Until the intro clip has stopped (or its timeline's length and a second more has passed in any case,
    // for a stage nothing draws).
    bool isIntroPlaying() const override;
    float introSeconds() const override;
    // The intro goes and the screen shows.
    void endIntro() override;
    void playLoadingMusic() override;

    LoadingScreen& screen() const { return *screen_; }
    // The screen's bar (scaled to the shown frame) and its percentage or hint line.
    DisplayObject* progressBar() const;
    TextField* percentText() const;
    MovieClip* introClip() const { return introClip_.get(); }
    const String& text() const { return text_; }
    // The size asked for with the text (0: the field's own).
    int fontSize() const { return fontSize_; }

private:
    void applyColour();

    std::unique_ptr<LoadingScreen> screen_;
    String file_; // the clip file the screen comes from
    std::unique_ptr<MovieClip> introClip_;
    String text_;
    int fontSize_ = 0;
    int defaultFontSize_ = 0; // the status field's own size
    float tint_ = 1.0f;
    float alpha_ = 1.0f;
};

} // namespace ql
