/*
 * Runs a screen shown ahead of the loading mode: enter loads files and fonts, builds the clip tree
 * and puts it on the stage, update refreshes it, and leave takes it apart. The order inside enter
 * matters, because the language decides the text file, getStartupText reads labels through both,
 * and the panel must exist before buttons and link text go on it. Presses arrive at onButton,
 * which handles the toggle itself and hands other registered buttons to the derived screen. The
 * panel, button and link field pointers refer into the tree that rootClip_ owns, so they are valid
 * only until leave.
 */
#include "app/FrontScreenMode.h"

#include <algorithm>
#include <string>

#include "app/GameInstance.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/CsvTextLookup.h"
#include "data/CsvTexts.h"
#include "data/DataTablesTexts.h"
#include "data/KeychainFlags.h"
#include "data/LanguageSelection.h"
#include "data/LanguageSettingsTexts.h"
#include "data/ResourceRegistry.h"
#include "data/rows/DataTable09.h"
#include "files/VirtualFileSystem.h"
#include "render/ScreenMetrics.h"
#include "text/FontManager.h"
#include "ui/ClipFile.h"
#include "ui/LoadingScreen.h"
#include "ui/MessageStack.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/Stage.h"

namespace ql {

namespace fs = front_screen;

namespace {

// Loads a start-up file now. A file that does not load is reported by the registry, and the screens go on
// without it (their texts then show the keys).
void frontScreenLoadNow(const String& path) {
    loadResourceFileNow(std::string(path.view()));
}

float frontScreenScale(const Stage& stage) { return stage.scale() == 0.0f ? 0.1f : stage.scale(); }

} // namespace

// Only the inset part is truncated, not the whole result. A viewport 2048 wide at scale 2 is 1024
// points; insets adding up to 91 pixels are 45.5 points, cut to 45, which leaves 979.
float frontSafeWidth(const Stage* stage) {
    if (stage == nullptr || stage->viewport().right - stage->viewport().left <= 0.0f) {
        return 1024.0f;
    }
    const float scale = frontScreenScale(*stage);
    const float points = (stage->viewport().right - stage->viewport().left) / scale;
    return points - static_cast<float>(static_cast<int>((stage->insetLeft() + stage->insetRight()) / scale));
}

float frontSafeHeight(const Stage* stage) {
    if (stage == nullptr || stage->viewport().bottom - stage->viewport().top <= 0.0f) {
        return fs::kDesignHeight;
    }
    const float scale = frontScreenScale(*stage);
    const float points = (stage->viewport().bottom - stage->viewport().top) / scale;
    return points - static_cast<float>(static_cast<int>((stage->insetTop() + stage->insetBottom()) / scale));
}

std::unique_ptr<MovieClip> createStartupOverlay(const String& clipFile, float h) {
    frontScreenLoadNow(String(language_texts::kDefaultStartupClipFile));
    std::unique_ptr<MovieClip> overlay = createExportedClip(clipFile, fs::kOverlayExport);
    if (overlay == nullptr) {
        return nullptr;
    }
    // The overlay sits at the safe area's centre: its fields go to the top edge and the bottom edge.
    if (DisplayObject* top = overlay->getChildByName(fs::kOverlayTopText)) {
        top->setPosition(top->getX(), -h * 0.5f);
    }
    if (DisplayObject* bottom = overlay->getChildByName(fs::kOverlayBottomText)) {
        // Measured from the centre, so the field's bounds are taken off to end it at the lower
        // edge: with h 600 and a bounds bottom of 30 it goes to y 270, while the top field goes to
        // -300.
        bottom->setPosition(bottom->getX(), h * 0.5f - bottom->getBounds().bottom);
    }
    return overlay;
}

FrontScreenMode::FrontScreenMode(const FrontScreenNames& names, bool& overlayMade)
    : names_(names), overlayMade_(overlayMade) {}

// The derived part is already destroyed here, so this class's leave is named outright; an override
// in a derived screen is not reached from the destructor.
FrontScreenMode::~FrontScreenMode() { FrontScreenMode::leave(); }

StartupScreenFiles loadStartupScreenFiles(const std::function<String()>& chooseLanguage,
                                          const std::function<void()>& beforeLanguageFonts) {
    StartupScreenFiles files;
    files.clipFile = getStartupClipFile();
    frontScreenLoadNow(files.clipFile);
    frontScreenLoadNow(String(csv_texts::kDefaultTextFile));
    frontScreenLoadNow(String(csv_texts::kTextFile));
    frontScreenLoadNow(String(data_texts::kDataFileNames[9]));
    frontScreenLoadNow(String(language_texts::kStartupLanguageFile));
    // The glyph atlas is sized by the screen the game instance has laid out (0 x 0 before).
    setupStartupFonts(getScreenWidth(), getScreenHeight());
    // Chosen after the common text files and the start-up fonts are in place, so the callback can
    // rely on them. An empty function means the build's default language, which is what enter
    // uses.
    files.language = chooseLanguage ? chooseLanguage() : getBuildDefaultLanguageName();
    files.textFile = getStartupLanguageTextFile(files.language);
    // The default text file was loaded above, so only a different, non-empty name needs a load of
    // its own.
    if (!files.textFile.isEmpty() && files.textFile != csv_texts::kDefaultTextFile) {
        frontScreenLoadNow(files.textFile);
    }
    if (beforeLanguageFonts) {
        beforeLanguageFonts();
    }
    FontManager::replaceLanguageFonts(getStartupLanguageFontName(files.language));
    return files;
}

std::unique_ptr<MovieClip> prepareStartupRootClip(const String& clipFile, const char* exportName, const String& language) {
    std::unique_ptr<MovieClip> root = createExportedClip(clipFile, exportName);
    if (root == nullptr) {
        return nullptr; // reported by the clip lookup
    }
    root->setInteractive(true);
    showLanguageVariants(language, *root);
    showBuildSwitchChild(*root);
    // Hiding comes last, so it stands whatever the language variants and the build switch made
    // visible.
    for (const char* name : fs::kHiddenChildren) {
        root->setChildVisible(name, false);
    }
    return root;
}

Panel* wrapStartupPanel(MovieClip& root, const char* name) {
    // The cast relies on wrapChildInto giving back the Panel passed in, or null.
    auto* panel = static_cast<Panel*>(ScalableWidget::wrapChildInto(root, String(name), std::make_unique<Panel>()));
    if (panel != nullptr) {
        panel->setInteractive(true);
    }
    return panel;
}

// False can still leave rootClip_ set, when the export exists but its panel child does not. enter
// then puts the bare clip on the stage without buttons or link text.
bool FrontScreenMode::prepareRootClip() {
    rootClip_ = prepareStartupRootClip(clipFile_, names_.rootExport, startupLanguage_);
    panel_ = rootClip_ != nullptr ? wrapStartupPanel(*rootClip_, names_.panelName) : nullptr;
    return panel_ != nullptr;
}

void FrontScreenMode::enter() {
    // A second enter without a leave in between starts from an empty screen this way. linksOpened
    // is not reset and keeps counting.
    leave();
    accepted = false;
    const StartupScreenFiles files = loadStartupScreenFiles(nullptr, [this] { beforeLanguageFonts(); });
    clipFile_ = files.clipFile;
    startupLanguage_ = files.language;
    startupTextFile_ = files.textFile;
    beforeScreen();
    GameInstance* game = GameInstance::current();
    Stage* stage = game != nullptr ? game->getStage() : nullptr;
    const float width = frontSafeWidth(stage);
    const float height = frontSafeHeight(stage);
    if (!overlayMade_) {
        // Raised before the attempt, so an overlay that cannot be made is not tried again. The
        // flag outlives this object by reference; an enter that finds it set has a null overlay_.
        overlayMade_ = true;
        overlay_ = createStartupOverlay(clipFile_, height);
        overlaySetting_ = getStartupIntSetting(String(fs::kOverlaySettingName), fs::kOverlaySettingDefault);
    }
    if (prepareRootClip()) {
        // The default frame has to be set before buildButtons makes its buttons. It is shared
        // state and stays in force until another call replaces it, as setMainButtonFrame does.
        Button::setDefaultClip(clipFile_, String(names_.buttonExport));
        buildButtons();
        buildLinkText();
        buildAfterLinkText();
    }

    // The common layout: the screen centred on the safe area, its panel at 0.4 of the height left over,
    // the timed notices and the message stack above the centre and the overlay over everything.
    if (rootClip_ != nullptr) {
        rootClip_->setPositionRounded(width * 0.5f, height * 0.5f);
        if (stage != nullptr) {
            stage->root().addChild(rootClip_.get());
        }
    }
    if (panel_ != nullptr) {
        // A safe height of 676 leaves 100 over the design height and puts the panel at y 40; at
        // 576 it is 0, and a shorter area gives a negative y.
        panel_->setY((height - fs::kDesignHeight) * 0.4f);
    }
    // messages_ is still null at this point and in the build hooks before it, so a showMessage
    // from any of them does nothing.
    placeOnStage(width, height);
    messages_ = MessageStack::create();
    messages_->setPositionRounded(width * 0.5f, height * 0.4f);
    if (overlay_ != nullptr) {
        overlay_->setPosition(width * 0.5f, height * 0.5f);
    }
    // The timed notices, as the loading mode shows them: centred across at 0.4 of the usable height.
    notices_.display().setPositionRounded(width * 0.5f, height * 0.4f);
    if (stage != nullptr) {
        stage->root().addChild(&notices_.display());
        stage->root().addChild(messages_.get());
        if (overlay_ != nullptr) {
            stage->root().addChild(overlay_.get());
        }
    }
}

// Also runs before the first build and from the destructor, so it must cope with nothing being
// there. The raw pointers are dropped before the root clip that owns their targets, while notices_
// is a member and is only detached.
void FrontScreenMode::leave() {
    notices_.display().removeFromParent();
    toggle_ = nullptr;
    linkField_ = nullptr;
    panel_ = nullptr;
    buttons_.clear();
    subPanel_.reset();
    rootClip_.reset();
    messages_.reset();
    overlay_.reset();
}

Sprite* FrontScreenMode::screen() const { return rootClip_.get(); }

String FrontScreenMode::getStartupText(const char* key) const {
    return lookupCsvText(String(key), startupLanguage_, startupTextFile_, true, true);
}

GameButton* FrontScreenMode::makePanelButton(const char* name, const char* labelKey, const char* labelField) {
    GameButton* button = panel_ != nullptr ? panel_->createGameButton(name, 1) : nullptr;
    if (button == nullptr) {
        return nullptr;
    }
    button->setName(String(name));
    button->setListener(this);
    if (labelKey != nullptr) {
        if (MovieClip* clip = button->getOwnerClip()) {
            // A true result means the field exists, which is why the findTextField result below is
            // used without a null test.
            if (clip->setTextFieldTextOrWarn(labelField, getStartupText(labelKey))) {
                clip->findTextField(labelField)->setAlignShrink();
            }
        }
    }
    // Being in this list is what lets onButton pass the button's presses on and buttonNamed find
    // it.
    buttons_.push_back(button);
    return button;
}

// No caption is set here, since update writes it each frame from `accepted`. The toggle also lands
// in buttons_ through makePanelButton.
GameButton* FrontScreenMode::makeToggle(const char* name) {
    GameButton* button = makePanelButton(name, nullptr, nullptr);
    if (button != nullptr) {
        button->setState(1);
        button->setSound(String());
        toggle_ = button;
    }
    return button;
}

void FrontScreenMode::setPanelText(const char* name, const char* key) {
    MovieClip* clip = panel_ != nullptr ? panel_->getClip() : nullptr;
    if (clip != nullptr && clip->setTextFieldTextOrWarn(name, getStartupText(key))) {
        clip->findTextField(name)->refreshLayout(true, false, true);
    }
}

void FrontScreenMode::hideNamedChild() {
    MovieClip* clip = panel_ != nullptr ? panel_->getClip() : nullptr;
    DisplayObject* child = clip != nullptr ? clip->getChildByName(names_.hiddenName) : nullptr;
    // A missing panel or clip ends in the same report as a missing child.
    if (child == nullptr) {
        reportError(names_.missingChildMessage);
        return;
    }
    child->setVisible(false);
}

GameButton* FrontScreenMode::adoptRootButton(const char* name) {
    // rootClip_ can be dereferenced once panel_ is known to be set, because the panel is only ever
    // wrapped out of an existing root clip.
    GameButton* button = panel_ != nullptr ? panel_->adoptGameButton(*rootClip_, name) : nullptr;
    if (button != nullptr) {
        button->setName(String(name)); // the screen knows its buttons by their child's name
        button->setListener(this);
        buttons_.push_back(button);
    }
    return button;
}

void FrontScreenMode::setMainButtonFrame() { Button::setDefaultClip(String(fs::kMainClipFile), String(names_.buttonExport)); }

// Uses panel_ without a test, so it may only be called after prepareRootClip has returned true.
void FrontScreenMode::buildLinkText() {
    // The info text's named field becomes a link field; its four placeholders become the coloured captions.
    MovieClip* clip = panel_->getClip();
    // Link ids count from 1 and openLink from 0, so a tap on id 3 opens link 2.
    linkField_ = clip != nullptr ? createLinkTextField(*clip, fs::kInfoFieldName,
                                                       [this](int32_t linkId) { openLink(linkId - 1); })
                                 : nullptr;
    // Cleared before the early return, so a screen without the field keeps no ranges from an
    // earlier build.
    links_ = {};
    if (linkField_ == nullptr) {
        linkText_ = String();
        return;
    }
    linkField_->setInteractive(true);
    String placeholders[4];
    String captions[4];
    const String info = getStartupText(fs::kLinkInfoKey);
    String shown = info;
    for (size_t i = 0; i < 4; ++i) {
        placeholders[i] = String(fs::kLinkPlaceholders[i]);
        captions[i] = getStartupText(fs::kLinkCaptionKeys[i]);
        // Builds the plain copy kept in linkText_: "Read %1 and %2" with the captions "Terms" and
        // "Privacy" becomes "Read Terms and Privacy". The field itself is filled from `info`,
        // which still has its placeholders.
        shown = shown.replace(placeholders[i], captions[i]);
    }
    fillLinkParts(*linkField_, info, placeholders, captions, fs::kLinkColour);
    linkField_->refreshLayout(true, true, true);
    for (const TextLinkRange& link : linkField_->links()) {
        if (link.linkId >= 1 && link.linkId <= 4) {
            // Stored by link id and not by position, so links_[i] matches kLinkKeys[i] even when a
            // translation puts %3 ahead of %1. An id that does not turn up keeps the empty range 0
            // to 0, which openLinkAt can never match.
            LinkRange& range = links_[static_cast<size_t>(link.linkId - 1)];
            range = {link.start, link.end, fs::kLinkKeys[link.linkId - 1]};
        }
    }
    linkText_ = shown;
}

// Starts from a different key than the link field does, so the message may be worded differently
// from the panel's text.
String FrontScreenMode::composeInfoText() const {
    String text = getStartupText(fs::kMessageInfoKey);
    for (size_t i = 0; i < 4; ++i) {
        text = text.replace(String(fs::kLinkPlaceholders[i]), formatPlainLinkText(getStartupText(fs::kLinkCaptionKeys[i])));
    }
    return text;
}

void FrontScreenMode::showMessage(const String& text, bool warning) {
    if (messages_ != nullptr) {
        messages_->clear();
        messages_->addMessage(text, warning);
    }
}

void FrontScreenMode::toggleAgreement() {
    accepted = !accepted;
    if (!accepted) {
        showMessage(composeInfoText(), false);
    }
}

void FrontScreenMode::clearAgreement() {
    // When `accepted` is true the toggle both clears it and shows the text, so the other branch is
    // needed only for false and the message goes out once either way.
    if (accepted) {
        toggleAgreement();
    } else {
        showMessage(composeInfoText(), false);
    }
}

// The index is checked here because openLink passes on what it was given, such as -1 from a link
// id of 0.
String FrontScreenMode::linkAddress(int i) {
    if (i < 0 || i >= 4) {
        return String();
    }
    const String* text = getLocalizedText(fs::kLinkKeys[i]);
    // A text equal to its own key counts as missing, so "TID_URL_TERMS" is never handed on as an
    // address.
    if (text == nullptr || *text == fs::kLinkKeys[i]) {
        return String(); // the texts lack the key
    }
    return *text;
}

bool FrontScreenMode::openLinkAt(int32_t character) {
    for (size_t i = 0; i < links_.size(); ++i) {
        // The end is exclusive: a range of 15 to 22 takes characters 15 through 21.
        if (character >= links_[i].begin && character < links_[i].end) {
            return openLink(static_cast<int>(i));
        }
    }
    return false;
}

bool FrontScreenMode::openLink(int i) {
    const String address = linkAddress(i);
    GameInstance* game = GameInstance::current();
    if (address.isEmpty() || game == nullptr || !game->openUrl(address, String())) {
        return false;
    }
    // Counts only addresses the game accepted; an empty address, no running game or a refusal
    // returns before this.
    ++linksOpened;
    return true;
}

// Gives the first match in the order the buttons were made. The pointer must not be kept past
// leave.
Button* FrontScreenMode::buttonNamed(const char* name) const {
    for (Button* button : buttons_) {
        if (button->getName() == name) {
            return button;
        }
    }
    return nullptr;
}

void FrontScreenMode::showNotice(const String& text) {
    // The size is read before the add, so a notice going into an empty list passes 0 and one
    // joining others passes 0.5.
    notices_.add(text, notices_.size() > 0 ? 0.5f : 0.0f);
}

void FrontScreenMode::update(float /*time*/, float dt) {
    notices_.update(dt);
    if (toggle_ != nullptr) {
        // Rewritten each frame, so a direct change of the public `accepted` shows at the next
        // update. updateScreen runs afterwards and finds the caption current.
        toggle_->setText(String(accepted ? fs::kAcceptedCaption : fs::kNotAcceptedCaption));
    }
    updateScreen(dt);
}

void FrontScreenMode::onButton(Button* button) {
    if (button == nullptr) {
        return;
    }
    // Tested before the list, because the toggle is in buttons_ too and would otherwise reach
    // onScreenButton.
    if (button == toggle_) {
        toggleAgreement();
        // Shows the new state at once and does not wait for the next update.
        toggle_->setText(String(accepted ? fs::kAcceptedCaption : fs::kNotAcceptedCaption));
        return;
    }
    // A press from a button that is not registered in buttons_ is ignored.
    if (std::find(buttons_.begin(), buttons_.end(), button) != buttons_.end()) {
        onScreenButton(button);
    }
}

} // namespace ql
