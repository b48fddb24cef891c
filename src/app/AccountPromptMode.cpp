#include "app/AccountPromptMode.h"

#include <algorithm>

#include "app/GameInstance.h"
#include "app/ScreenCover.h"
#include "app/TransitionOverlayView.h"
#include "app/LoadingState.h"
#include "app/ModeManager.h"
#include "app/QLIDManager.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/LanguageSelection.h"
#include "data/ResourceRegistry.h"
#include "data/TextTable.h"
#include "ui/ClipFile.h"
#include "ui/ClipHolder.h"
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

// The loaded base clip file when it has the export, else the loaded main clip file when that has it
// (quietly null otherwise).
ClipFile* promptFileWithExport(const String& baseFile, const char* exportName) {
    ClipFile* main = nullptr;
    for (const std::shared_ptr<ClipFile>& loaded : getAllClipFiles()) {
        if (!loaded->hasExport(exportName)) {
            continue;
        }
        if (loaded->getPath() == baseFile) {
            return loaded.get();
        }
        if (loaded->getPath() == loading_screen::kClipFile) {
            main = loaded.get();
        }
    }
    return main;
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
    const String stored = readLanguageSetting();
    if (!stored.isEmpty() && isStartupLanguageEnabled(stored)) {
        return stored;
    }
    const String device = getDeviceLanguageName();
    if (!device.isEmpty() && isStartupLanguageEnabled(device)) {
        return device;
    }
    const String current = getCurrentLanguageName();
    return current.isEmpty() ? String("EN") : current;
}

AccountPromptMode::~AccountPromptMode() { leave(); }

const String& AccountPromptMode::listenerText() const {
    static const String kName("AccountPromptMode");
    return kName;
}

void AccountPromptMode::enter() {
    // 1. The base clip file, the loading screen's (the game loads it at start; a prompt before that loads
    // it now). The data layer is prepared by the shell before the first mode.
    const String baseFile = loadLoadingScreenFile();
    // 2. The language: the stored choice when this build offers it, else the device's; the text table's
    // current one (English before the table exists) when neither is known.
    language_ = promptLanguage();
    languageFile_ = String();
    if (const TextTable* texts = TextTable::getGlobal(); texts != nullptr && language_ == getCurrentLanguageName()) {
        const int index = getCurrentLanguageIndex();
        if (index >= 0) {
            languageFile_ = texts->getTextFilePath(index);
        }
    } else if (!isStartupLanguageEnabled(language_)) {
        languageFile_ = String();
    } else {
        languageFile_ = getStartupLanguageTextFile(language_);
    }
    // The language's texts now, unless there are none or they are the base file.
    if (!languageFile_.isEmpty() && languageFile_ != baseFile &&
        !ResourceRegistry::instance().hasFile(std::string(languageFile_.view()))) {
        loadResourceFileNow(std::string(languageFile_.view()));
    }
    QLIDManager* account = getQLIDManager();
    if (account != nullptr) {
        account->setLanguage(language_);
    }

    // 3. The screen: the clip's export with its texts for the language, or a plain one.
    if (ClipFile* file = promptFileWithExport(baseFile, ap::kExport)) {
        std::unique_ptr<MovieClip> clip = file->instantiateExport(ap::kExport);
        if (clip != nullptr) {
            showLanguageVariants(language_, *clip);
            for (const char* name : ap::kHiddenChildren) {
                if (DisplayObject* child = clip->getChildByName(name)) {
                    child->setVisible(false);
                }
            }
            clip->setInteractive(true);
            // The holder lets the whole screen clip play forward (its frame index stays -1).
            auto holder = std::make_unique<ClipHolder>();
            holder->setInteractive(true);
            holder->setClip(std::move(clip));
            screen_ = std::move(holder);
            fromClipFile_ = true;
        }
    }
    if (screen_ == nullptr) {
        screen_ = std::make_unique<Sprite>();
        screen_->setInteractive(true);
        fromClipFile_ = false;
    }
    panel_ = std::make_unique<Sprite>();
    panel_->setInteractive(true);
    if (fromClipFile_) {
        if (DisplayObject* place = static_cast<ClipHolder*>(screen_.get())->getClip()->getChildByName(ap::kPanelChild)) {
            panel_->setPosition(place->getMatrix().tx, place->getMatrix().ty);
        }
    }
    screen_->addChild(panel_.get());
    loginCaption_ = caption(ap::kLoginCaptionKey, ap::kLoginCaption);
    skipCaption_ = caption(ap::kSkipCaptionKey, ap::kSkipCaption);
    ownLogin_ = makeButton(String(ap::kLoginChild), loginCaption_, -48.0f, this);
    ownSkip_ = makeButton(String(ap::kSkipChild), skipCaption_, 48.0f, this);
    loginButton_ = ownLogin_.get();
    skipButton_ = ownSkip_.get();
    panel_->addChild(loginButton_);
    panel_->addChild(skipButton_);

    // 4. Centred in the usable area; the panel at 0.4 of the height left over.
    GameInstance* game = GameInstance::current();
    Stage* stage = game != nullptr ? game->getStage() : nullptr;
    float width = 1024.0f;
    float height = ap::kDesignHeight;
    if (stage != nullptr && stage->usableWidth() > 0.0f && stage->usableHeight() > 0.0f) {
        width = stage->usableWidth();
        height = stage->usableHeight();
    }
    screen_->setPosition(width * 0.5f, height * 0.5f);
    panel_->setY(panel_->getMatrix().ty + (height - ap::kDesignHeight) * 0.4f);

    // 5. The account service: no pending view; its window at once when it asked for that.
    if (account != nullptr) {
        account->pendingViewText = String();
        account->refreshState();
        if (account->openAtStart) {
            account->openAtStart = false;
            account->openWindow(String());
        }
    }

    // 6. On the main layer, under an opaque cover one point larger than the screen on each side.
    if (ClipFile* file = promptFileWithExport(baseFile, ap::kCoverExport)) {
        cover_ = file->instantiateExport(ap::kCoverExport);
    }
    if (cover_ == nullptr) {
        cover_ = std::make_unique<Sprite>();
    }
    cover_->setPosition(-1.0f, -1.0f);
    Matrix2x3 m = cover_->getMatrix();
    m.a = (width + 2.0f) / width;
    m.d = (height + 2.0f) / height;
    cover_->setMatrix(m);
    if (stage != nullptr) {
        stage->root().addChild(screen_.get());
        stage->root().addChild(cover_.get());
    }
    coverFade_ = startCoverFade(cover_.get());
}

void AccountPromptMode::leave() {
    loginButton_ = nullptr;
    skipButton_ = nullptr;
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
