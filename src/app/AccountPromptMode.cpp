#include "app/AccountPromptMode.h"

#include <algorithm>

#include "app/FrontScreenMode.h"
#include "app/GameInstance.h"
#include "app/ScreenCover.h"
#include "app/TransitionOverlayView.h"
#include "app/LoadingState.h"
#include "app/ModeManager.h"
#include "app/QLIDManager.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/StartupChecks.h"
#include "data/LanguageSelection.h"
#include "data/ResourceRegistry.h"
#include "data/CsvTextLookup.h"
#include "data/TextTable.h"
#include "ui/ClipFile.h"
#include "ui/ClipHolder.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/LoadingScreen.h"
#include "ui/Stage.h"

namespace ql {

namespace ap = account_prompt;

namespace {

// The localized caption of the key, or the English text when the key has none.
String caption(const char* key, const char* fallback) {
    const String* text = getLocalizedText(key);
    if (text == nullptr || text->isEmpty() || *text == key) {
        return String(fallback);
    }
    return *text;
}

std::unique_ptr<Button> makeButton(const String& name, const String& text, float y, IButtonListener* listener) {
    auto button = std::make_unique<Button>();
    button->setName(name);
    auto face = std::make_unique<Sprite>();
    face->setHitRect(QuadRect{-160.0f, -32.0f, 160.0f, 32.0f});
    button->setup(std::move(face));
    button->setText(text);
    button->setY(y);
    button->setListener(listener);
    return button;
}

} // namespace

String promptLanguage() {
    String language = getDeviceLanguageName();
    if (!hasGameInstanceStarted()) {
        return language;
    }
    // Once the game runs, the stored choice (or, with none stored, the device's) when this build offers it.
    String name = readLanguageSetting();
    if (name.isEmpty()) {
        name = getDeviceLanguageName();
    }
    if (!name.isEmpty() && isStartupLanguageEnabled(name)) {
        language = name;
    }
    return language;
}

AccountPromptMode::~AccountPromptMode() { leave(); }

const String& AccountPromptMode::listenerText() const {
    static const String kName("AccountPromptMode");
    return kName;
}

void AccountPromptMode::enter() {
    leave();
    // 1. The start-up loads, the language chosen once the fonts are set up: the device's, or once the game
    // has started the stored choice when this build offers it.
    const StartupScreenFiles files = loadStartupScreenFiles([] { return promptLanguage(); });
    language_ = files.language;
    languageFile_ = files.textFile;
    QLIDManager* account = getQLIDManager();
    if (account != nullptr) {
        account->setLanguage(language_);
    }

    // 2. The screen: the start-up clip file's export with its panel and the two buttons on the panel's
    // named children, their labels from the start-up texts; a plain panel with two buttons when the file
    // lacks the export (so the prompt works without its artwork).
    loginCaption_ = caption(ap::kLoginCaptionKey, ap::kLoginCaption);
    skipCaption_ = caption(ap::kSkipCaptionKey, ap::kSkipCaption);
    std::unique_ptr<MovieClip> root = prepareStartupRootClip(files.clipFile, ap::kExport, language_);
    Panel* clipPanel = root != nullptr ? wrapStartupPanel(*root, ap::kPanelChild) : nullptr;
    fromClipFile_ = clipPanel != nullptr;
    if (fromClipFile_) {
        panelWidget_ = clipPanel;
        const auto makeClipButton = [&](const char* name, const char* key, String& shown) -> Button* {
            GameButton* button = clipPanel->createGameButton(name, 1);
            if (button == nullptr) {
                return nullptr;
            }
            button->setName(String(name));
            button->setListener(this);
            if (MovieClip* clip = button->getOwnerClip()) {
                const String text = lookupCsvText(String(key), language_, languageFile_, true, true);
                if (clip->setTextFieldTextOrWarn(ap::kLabelField, text)) {
                    shown = text;
                }
            }
            return button;
        };
        loginButton_ = makeClipButton(ap::kLoginChild, ap::kLoginCaptionKey, loginCaption_);
        skipButton_ = makeClipButton(ap::kSkipChild, ap::kSkipCaptionKey, skipCaption_);
        screen_ = std::move(root);
    } else {
        screen_ = std::make_unique<Sprite>();
        screen_->setInteractive(true);
        panel_ = std::make_unique<Sprite>();
        panel_->setInteractive(true);
        screen_->addChild(panel_.get());
        ownLogin_ = makeButton(String(ap::kLoginChild), loginCaption_, -48.0f, this);
        ownSkip_ = makeButton(String(ap::kSkipChild), skipCaption_, 48.0f, this);
        loginButton_ = ownLogin_.get();
        skipButton_ = ownSkip_.get();
        panel_->addChild(loginButton_);
        panel_->addChild(skipButton_);
    }

    // 3. Centred on the safe area (rounded down); the panel at 0.4 of the height left over.
    GameInstance* game = GameInstance::current();
    Stage* stage = game != nullptr ? game->getStage() : nullptr;
    const float width = frontSafeWidth(stage);
    const float height = frontSafeHeight(stage);
    screen_->setPositionRounded(width * 0.5f, height * 0.5f);
    Sprite* panel = fromClipFile_ ? static_cast<Sprite*>(panelWidget_) : panel_.get();
    panel->setY((height - ap::kDesignHeight) * 0.4f);

    // 4. The account service: no pending view; its window at once when it asked for that.
    if (account != nullptr) {
        account->pendingViewText = String();
        account->refreshState();
        if (account->openAtStart) {
            account->openAtStart = false;
            account->openWindow(String());
        }
    }

    // 5. On the stage, then the backdrop over the whole screen, one point past each edge (the insets, in
    // pixels, added as they are).
    cover_ = makeScreenCover(files.clipFile, ap::kCoverExport, width, height, stage); // taps go through to the buttons
    if (stage != nullptr) {
        stage->root().addChild(screen_.get());
        stage->root().addChild(cover_.get());
    }
    coverFade_ = startCoverFade(cover_.get());
    selection_ = -1;
}

void AccountPromptMode::leave() {
    loginButton_ = nullptr;
    skipButton_ = nullptr;
    panelWidget_ = nullptr;
    ownLogin_.reset();
    ownSkip_.reset();
    panel_.reset();
    screen_.reset();
    cover_.reset();
}

void AccountPromptMode::update(float /*time*/, float dt) {
    if (QLIDManager* account = getQLIDManager()) {
        account->perFrameStep(dt);
    }
    coverFade_ = stepCoverFade(cover_.get(), coverFade_, dt);
}

void AccountPromptMode::onButton(Button* button) {
    if (button == nullptr) {
        return;
    }
    if (button == loginButton_) {
        if (QLIDManager* account = getQLIDManager()) {
            account->openWindow(String());
        }
    } else if (button == skipButton_) {
        continueWithoutAccount();
    }
}

void AccountPromptMode::continueWithoutAccount() {
    if (QLIDManager* account = getQLIDManager()) {
        account->promptFlag = false;
    }
    if (loading_ != nullptr) {
        const int slot = loading_->slotIndex();
        loading_->importLegacyCredential(slot);
        const CredentialSlot credential = loading_->getCredential(slot); // a copy: storing replaces the slot
        if (credential.valid && !credential.token.isEmpty()) {
            loading_->storeCredential(slot, credential.token, credential.idHigh, credential.idLow);
        }
    }
    if (ModeManager* modes = getModeManager()) {
        modes->setPendingKind(ModeKind::kLoading);
    }
}

} // namespace ql
