/*
 * Builds a loading screen from a clip file that is already in memory, then shows progress, status
 * text and messages on it. The language's child clips are chosen before the ring is made, because
 * the ring is centred on whichever logo is visible. The clip, the ring and the message stack are
 * owned by the screen and start out under one holder, which is what attach puts on the stage and
 * placeOnScreen centres. A single clamped progress value drives both the bar and the ring.
 */
#include "ui/LoadingScreen.h"
#include "ui/MessageStack.h"
#include "ui/PopupManager.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "text/FontManager.h"
#include "ui/ClipFile.h"
#include "ui/Stage.h"

namespace ql {

namespace ls = loading_screen;

// While this is false the language alone picks the variants. True would show child 1 of both sets
// for every language, and the build switch child as well.
bool buildSwitchSet() {
    return false;
}

namespace {

// Null is skipped, so the callers below can pass on their lookup results unchecked.
void setVisible(MovieClip* clip, bool visible) {
    if (clip != nullptr) {
        clip->setVisible(visible);
    }
}

} // namespace

void showLanguageVariantsFirstSet(const String& language, MovieClip& clip) {
    MovieClip* fallback = clip.findMovieClip(ls::kFirstSetDefault);
    MovieClip* two = clip.findMovieClip(ls::kFirstSetChild2);
    MovieClip* three = clip.findMovieClip(ls::kFirstSetChild3);
    MovieClip* four = clip.findMovieClip(ls::kFirstSetChild4);
    MovieClip* one = clip.findMovieClip(ls::kFirstSetChild1);
    // All variants are hidden first, so at most one is left showing whatever the clip's initial
    // state was, and a call with another language drops the earlier choice.
    setVisible(two, false);
    setVisible(three, false);
    setVisible(four, false);
    setVisible(one, false);
    if (language == ls::kVariantLanguage1 || buildSwitchSet()) {
        setVisible(one, true);
    } else if (language == ls::kVariantLanguage2) {
        setVisible(two, true);
    } else if (language == ls::kVariantLanguage3) {
        setVisible(three, true);
    } else if (language == ls::kVariantLanguage4) {
        setVisible(four, true);
    } else {
        return; // the default child keeps its visibility
    }
    setVisible(fallback, false);
}

// Works like the first set but has variants for languages 1 and 4 only; languages 2 and 3 leave
// the default child as it is.
void showLanguageVariantsSecondSet(const String& language, MovieClip& clip) {
    MovieClip* fallback = clip.findMovieClip(ls::kSecondSetDefault);
    MovieClip* four = clip.findMovieClip(ls::kSecondSetChild4);
    MovieClip* one = clip.findMovieClip(ls::kSecondSetChild1);
    setVisible(four, false);
    setVisible(one, false);
    if (language == ls::kVariantLanguage1 || buildSwitchSet()) {
        setVisible(one, true);
    } else if (language == ls::kVariantLanguage4) {
        setVisible(four, true);
    } else {
        return;
    }
    setVisible(fallback, false);
}

void showLanguageVariants(const String& language, MovieClip& clip) {
    showLanguageVariantsFirstSet(language, clip);
    showLanguageVariantsSecondSet(language, clip);
}

void showBuildSwitchChild(MovieClip& clip) {
    clip.setChildVisible(ls::kBuildSwitchChild, buildSwitchSet());
}

std::unique_ptr<LoadingScreen> LoadingScreen::create(const char* clipFile, const char* exportName,
                                                     const String& language) {
    // Only a file that has loaded: the loading screen shows while other files still load.
    std::shared_ptr<ClipFile> file = loadedClipFileHandle(String(clipFile));
    if (file == nullptr) {
        return nullptr;
    }
    return fromFile(std::move(file), exportName, language);
}

std::unique_ptr<LoadingScreen> LoadingScreen::fromFile(std::shared_ptr<ClipFile> file, const char* exportName,
                                                       const String& language) {
    if (file == nullptr) {
        return nullptr;
    }
    std::unique_ptr<MovieClip> clip = file->instantiateExport(exportName);
    if (clip == nullptr) {
        return nullptr;
    }
    clip->setInteractive(true);
    // This has to come before addRing, which looks for the visible logo.
    showLanguageVariants(language, *clip);
    showBuildSwitchChild(*clip);
    std::unique_ptr<LoadingScreen> screen(new LoadingScreen(std::move(clip)));
    // The screen keeps its share of the file for as long as it holds the clip made from it.
    screen->file_ = std::move(file);
    screen->addRing();
    // Called after addRing so that the ring starts empty together with the bar.
    screen->setProgress(0.0f);
    // The first font the start-up registered, when there is one.
    if (FontManager* fonts = FontManager::get(); fonts != nullptr && fonts->getFontCount() > 0) {
        screen->setFont(fonts->getFont(0));
    }
    return screen;
}

LoadingScreen::LoadingScreen(std::unique_ptr<MovieClip> clip) : clip_(std::move(clip)) {
    holder_.setInteractive(true);
    holder_.addChild(clip_.get());
}

LoadingScreen::~LoadingScreen() {
    // The stage root and the holder refer to objects owned here, so both links are cut before the
    // members are destroyed.
    detach();
    holder_.removeAllChildren();
}

void LoadingScreen::addRing() {
    // Centred on the shown logo (the first visible child named logo_...), else on the background.
    DisplayObject* anchor = nullptr;
    // The variants come before the default, and the first visible one wins.
    const char* logos[] = {ls::kFirstSetChild1, ls::kFirstSetChild2, ls::kFirstSetChild3, ls::kFirstSetChild4,
                           ls::kFirstSetDefault};
    for (const char* name : logos) {
        DisplayObject* logo = clip_->getChildByName(name);
        if (logo != nullptr && logo->isVisible() && logo->getParent() != nullptr) {
            anchor = logo;
            break;
        }
    }
    float reach = ls::kRingGap;
    if (anchor == nullptr) {
        anchor = clip_->getChildByName(ls::kBackgroundChild);
        reach = 0.0f;
    }
    if (anchor == nullptr) {
        return;
    }
    const QuadRect box = anchor->getBounds();
    const float halfWidth = (box.right - box.left) / 2.0f;
    const float halfHeight = (box.bottom - box.top) / 2.0f;
    // Written as a negated comparison so that a NaN size is rejected along with zero and negative
    // ones.
    if (!(halfWidth > 0.0f) || !(halfHeight > 0.0f)) {
        return;
    }
    // Around a logo the ring encloses the whole box: half sizes 150 and 200 give a half diagonal
    // of 250, plus the gap. On the background it stays inside: half sizes 500 and 300 give an
    // outer radius of 150.
    const float outer = anchor == clip_->getChildByName(ls::kBackgroundChild)
                            ? std::min(halfWidth, halfHeight) / 2.0f
                            : std::hypot(halfWidth, halfHeight) + reach;
    ring_ = std::make_unique<ArcShape>(outer - ls::kRingThickness, outer, 1.0f, 0.0f, 0.0f);
    ring_->setColour({0.878f, 0.690f, 0.251f, 1.0f}); // the bar's colour
    ring_->setPosition(box.left + halfWidth, box.top + halfHeight);
    // The box was measured in the clip's space, but the ring hangs under the holder beside the
    // clip, so the clip's own matrix has to be applied to it as well.
    ring_->setMatrix(Matrix2x3::concat(clip_->getMatrix(), ring_->getMatrix()));
    holder_.addChild(ring_.get());
}

void LoadingScreen::attach(Stage& stage) {
    stage.root().addChild(&holder_);
}

// The holder moves by half of what the screen has beyond the design size: 100 units more width
// shift it 50 to the right, and a smaller screen shifts it the other way. The bar, track and
// status field get a further share of the extra height. That share is added to their current y, so
// each call moves them again.
void LoadingScreen::placeOnScreen(float width, float height) {
    holder_.setPosition((width - ls::kDesignWidth) * 0.5f, (height - ls::kDesignHeight) * 0.5f);
    const float shift = (height - ls::kDesignHeight) * ls::kProgressShift;
    for (const char* name : {ls::kBarChild, ls::kTrackChild, ls::kStatusField}) {
        if (DisplayObject* part = clip_->getChildByName(name)) {
            part->setY(part->getY() + shift);
        }
    }
}

void LoadingScreen::detach() {
    holder_.removeFromParent();
}

void LoadingScreen::setProgress(float progress) {
    // Values outside 0 to 1 are pulled to the nearer end, so the bar never grows past its full
    // width or flips over.
    progress_ = std::clamp(progress, 0.0f, 1.0f);
    if (DisplayObject* bar = clip_->getChildByName(ls::kBarChild)) {
        Matrix2x3 m = bar->getMatrix();
        // Only the horizontal scale is replaced, so position and height stay: 0.25 draws the bar
        // at a quarter of its unscaled width.
        m.a = progress_;
        bar->setMatrix(m);
    }
    if (ring_ != nullptr) {
        // The start angle lies a quarter turn before the zero angle.
        ring_->setProgress(progress_, -std::numbers::pi_v<float> / 2.0f);
    }
}

void LoadingScreen::setFont(Font* font) {
    if (TextField* field = clip_->findTextField(ls::kStatusField)) {
        field->setFont(font);
    }
    MovieClip::layoutTexts(*clip_); // the texts' glyphs ready before the first frame
}

void LoadingScreen::showMessage(const String& text, bool warning) {
    // The stack is made on the first message and placed only then, at the middle of the usable
    // width and 40% of its height; later messages reuse it where it stands.
    if (messages_ == nullptr) {
        messages_ = MessageStack::create();
        float width = 0.0f;
        float height = 0.0f;
        PopupManager::usableScreen(width, height);
        messages_->setPositionRounded(width * 0.5f, height * 0.4f);
        holder_.addChild(messages_.get());
    }
    Sprite* parent = messages_->getParent();
    if (parent == nullptr) {
        return; // taken off the screen: the message is dropped
    }
    // Adding it again puts it above siblings that joined the parent later.
    parent->addChild(messages_.get()); // to the front
    messages_->addMessage(text, warning);
}

void LoadingScreen::setStatusText(const String& text) {
    clip_->setTextFieldText(ls::kStatusField, text);
}

} // namespace ql
