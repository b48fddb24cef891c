#pragma once

#include <memory>

#include "core/String.h"
#include "ui/MeshShape.h"
#include "ui/MovieClip.h"

// The loading screen: an export of a loaded clip file shown on the stage while the game starts, with a
// progress bar (its child "bar" is scaled across by the progress) and a progress ring around the logo (a
// feathered arc filling clockwise from the top), and the display operations with which
// start-up screens prepare their clips.

namespace ql {

class Stage;

namespace loading_screen {
inline constexpr const char kClipFile[] = "ui/main.qc";
inline constexpr const char kExport[] = "loading_screen";
inline constexpr const char kBarChild[] = "bar";
inline constexpr const char kStatusField[] = "status";
inline constexpr const char kBackgroundChild[] = "background";
// The bar's groove: with the bar and the status field, the progress parts that placeOnScreen moves down.
inline constexpr const char kTrackChild[] = "track";
// The screen's export is laid out over this area from its top-left corner.
inline constexpr float kDesignWidth = 1024.0f;
inline constexpr float kDesignHeight = 576.0f;
inline constexpr float kProgressShift = 0.4f;
// The ring lies this far outside the logo's box and is twice the feather thick (solid, soft-edged).
inline constexpr float kRingGap = 24.0f;
inline constexpr float kRingThickness = 2.0f * FeatherTexture::kDefaultFeather;

// Language variants and the build-switch child (the names of the clip's children).
inline constexpr const char kVariantLanguage1[] = "EN";
inline constexpr const char kVariantLanguage2[] = "DE";
inline constexpr const char kVariantLanguage3[] = "FR";
inline constexpr const char kVariantLanguage4[] = "JA";
inline constexpr const char kFirstSetDefault[] = "logo_default";
inline constexpr const char kFirstSetChild1[] = "logo_en";
inline constexpr const char kFirstSetChild2[] = "logo_de";
inline constexpr const char kFirstSetChild3[] = "logo_fr";
inline constexpr const char kFirstSetChild4[] = "logo_ja";
inline constexpr const char kSecondSetDefault[] = "notice_default";
inline constexpr const char kSecondSetChild1[] = "notice_en";
inline constexpr const char kSecondSetChild4[] = "notice_ja";
inline constexpr const char kBuildSwitchChild[] = "build_badge";
} // namespace loading_screen

// Whether this build shows the children reserved for special builds (never in this client).
bool buildSwitchSet();

// Shows the language children of the clip that match `language` and hides the others (see the .cpp for
// the two sets); a missing child is skipped.
void showLanguageVariants(const String& language, MovieClip& clip);
void showLanguageVariantsFirstSet(const String& language, MovieClip& clip);
void showLanguageVariantsSecondSet(const String& language, MovieClip& clip);
// Hides the build-switch child unless the build switch is set.
void showBuildSwitchChild(MovieClip& clip);

class LoadingScreen {
public:
    // The screen from the clip file and export when the file is loaded; null (quietly) when it is not, so a
    // client without content simply shows no screen. A loaded file without the export is reported.
    static std::unique_ptr<LoadingScreen> create(const char* clipFile = loading_screen::kClipFile,
                                                 const char* exportName = loading_screen::kExport,
                                                 const String& language = String(loading_screen::kVariantLanguage1));
    // The same from a clip file at hand (null when it lacks the export, reported).
    static std::unique_ptr<LoadingScreen> fromFile(std::shared_ptr<class ClipFile> file,
                                                   const char* exportName = loading_screen::kExport,
                                                   const String& language = String(loading_screen::kVariantLanguage1));
    ~LoadingScreen();

    void attach(Stage& stage);
    void detach();
    // Centres the screen on a usable screen of width x height and moves its progress parts (the bar, its
    // track and the status field) down by (height - kDesignHeight) x kProgressShift. Once per screen.
    void placeOnScreen(float width, float height);
    // What goes on the stage (the clip and its ring).
    const Sprite& holder() const { return holder_; }
    bool isAttached() const { return holder_.getParent() != nullptr; }
    // Progress 0..1 (clamped): the bar's horizontal scale.
    void setProgress(float progress);
    float progress() const { return progress_; }
    void setStatusText(const String& text);
    // A message line over the screen (a stack of the last few, made on the first message at the middle
    // of the usable width, 0.4 down). A stack taken off the screen drops the message; otherwise the stack
    // comes to the front first.
    void showMessage(const String& text, bool warning);
    class MessageStack* messageStack() const { return messages_.get(); }
    // The font of the status text (not owned; none: the text draws no glyphs).
    void setFont(class Font* font);
    MovieClip& clip() { return *clip_; }
    // The progress ring (null when the clip shows neither a logo nor a background to centre it on).
    ArcShape* ring() const { return ring_.get(); }

private:
    explicit LoadingScreen(std::unique_ptr<MovieClip> clip);
    void addRing();

    std::shared_ptr<class ClipFile> file_; // kept loaded while shown
    // What goes on the stage: the clip, then the ring over it (beside the clip, whose timeline owns its
    // own child list).
    Sprite holder_;
    std::unique_ptr<MovieClip> clip_;
    std::unique_ptr<ArcShape> ring_;
    std::unique_ptr<class MessageStack> messages_;
    float progress_ = 0.0f;
};

} // namespace ql
