#include "app/TitleMode.h"

#include "app/DebugOptions.h"
#include "app/DeveloperStartPopups.h"
#include "app/GameInstance.h"
#include "app/LoadingState.h"
#include "app/ModeManager.h"
#include "app/ScreenCover.h"
#include "data/KeychainFlags.h"
#include "data/StartupChecks.h"
#include "data/ResourceRegistry.h"
#include "data/rows/DataTable09.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/Stage.h"

namespace ql {

namespace {

// The developer options as the start-up checks see them.
class TitleModeDebugOptions final : public IDebugOptions {
public:
    explicit TitleModeDebugOptions(DebugOptions& options) : options_(options) {}
    bool isEnabled() const override { return options_.enabled(); }
    void reset() override { options_.reset(); }
    void markStartMarkerSeen() override { options_.startMarkerSeen = true; }

private:
    DebugOptions& options_;
};

bool gTitleOverlayMade = false; // the start-up overlay of this kind: once per process

const FrontScreenNames kTitleNames{title_screen::kExport, title_screen::kPanelName, title_screen::kButtonExport,
                                   front_screen::kHiddenChildName, title_screen::kMissingChildMessage};

} // namespace

TitleMode::TitleMode(LoadingState* loading) : FrontScreenMode(kTitleNames, gTitleOverlayMade), loading_(loading) {}

TitleMode::~TitleMode() { TitleMode::leave(); }

void TitleMode::leave() {
    for (Button*& button : loginButtons_) {
        button = nullptr;
    }
    help_ = nullptr;
    icon_.reset();
    cover_.reset(); // off the stage
    // The popups leave the stage with the screen (a popup's destructor takes it off its parent).
    firstStart_.reset();
    settingsPopup_.reset();
    FrontScreenMode::leave();
    settings_.reset();
}

void TitleMode::beforeLanguageFonts() {
    // The screen's own settings, read from table 9's file now (the registry has no tables yet).
    settings_ = makePrivateSettingsTable();
}

void TitleMode::enter() {
    // A log-in from this screen is not confirmed yet: the server's developer account answer confirms it.
    if (DebugOptions* options = getDebugOptions()) {
        options->confirmedAccountText = String();
    }
    // The network state's server list has no entry flag in this client: only cache marker A counts.
    recordDeveloperFirstStart(false);
    markerMissing_ = !cacheMarkerCExists();
    if (DebugOptions* options = getDebugOptions()) {
        TitleModeDebugOptions view(*options);
        startFlag_ = resolveDeveloperStartFlag(&view);
    } else {
        startFlag_ = resolveDeveloperStartFlag(nullptr);
    }
    FrontScreenMode::enter();
}

const String& TitleMode::listenerText() const {
    static const String kName("TitleMode");
    return kName;
}

Button* TitleMode::loginButton(int slot) const {
    return slot >= 0 && slot < 3 ? loginButtons_[slot] : nullptr;
}

void TitleMode::buildButtons() {
    namespace ts = title_screen;
    loginButtons_[0] = makePanelButton(ts::kLoginNames[0], ts::kLoginKeys[0], front_screen::kLabelFieldName);
    setPanelText(front_screen::kLabelFieldName, ts::kTitleKey);
    loginButtons_[1] = makePanelButton(ts::kLoginNames[1], ts::kLoginKeys[1], front_screen::kLabelFieldName);
    loginButtons_[2] = makePanelButton(ts::kLoginNames[2], ts::kLoginKeys[2], front_screen::kLabelFieldName);
    makeToggle(ts::kToggleName);
    // The second environment is not offered: its button hides and the other two are centred between them.
    if (loginButtons_[1] != nullptr) {
        loginButtons_[1]->setVisible(false);
    }
    if (loginButtons_[0] != nullptr && loginButtons_[2] != nullptr) {
        const float d = -(loginButtons_[2]->getX() + loginButtons_[0]->getX()) / 2.0f;
        loginButtons_[0]->setX(loginButtons_[0]->getX() + d);
        loginButtons_[2]->setX(loginButtons_[2]->getX() + d);
    }
}

void TitleMode::buildAfterLinkText() {
    help_ = adoptRootButton(title_screen::kHelpName);
    if (std::unique_ptr<MovieClip> clip = createExportedClip(startupClipFile(), title_screen::kIconExport)) {
        icon_ = std::make_unique<GameButton>();
        icon_->setName(String(title_screen::kIconExport));
        icon_->setup(std::move(clip));
        icon_->setListener(this);
        panel()->addChild(icon_.get());
    }
    hideNamedChild();
    setMainButtonFrame();
}

void TitleMode::placeOnStage(float w, float h) {
    placeIconButton();
    // The main clip file (the default button frame's file from now on) is loaded before the screen shows.
    loadResourceFileNow(front_screen::kMainClipFile);
    // The first developer start greets the developer; later starts keep the settings for the help button.
    if (markerMissing_) {
        firstStart_ = std::make_unique<FirstStartPopup>(*this);
        firstStart_->placeAt(w * 0.5f, h * 0.5f);
        if (Stage* stage = GameInstance::current() != nullptr ? GameInstance::current()->getStage() : nullptr) {
            stage->root().addChild(firstStart_.get());
        }
    } else {
        settingsPopup_ = std::make_unique<SettingsPopup>(settings_.get(), *this);
    }
    placeCover(w, h);
}

void TitleMode::placeCover(float w, float h) {
    // The start-up clip file's cover over the whole screen, one point past each edge (the insets added as
    // they are); it lets taps through to the screen while it fades.
    Stage* stage = GameInstance::current() != nullptr ? GameInstance::current()->getStage() : nullptr;
    cover_ = makeScreenCover(startupClipFile(), title_screen::kCoverExport, w, h, stage);
    if (stage != nullptr) {
        stage->root().addChild(cover_.get());
    }
    coverFade_ = startCoverFade(cover_.get());
}

void TitleMode::placeIconButton() {
    // The icon under the help button: the help button's bottom centre, through the stage, in the icon's
    // parent space; the icon scaled, centred on that x and kIconGap plus half its height below it.
    if (help_ == nullptr || icon_ == nullptr || icon_->getParent() == nullptr) {
        return;
    }
    Sprite* helpParent = help_->getParent();
    if (helpParent == nullptr) {
        return;
    }
    const QuadRect box = help_->getBounds(); // in the help button's parent space
    float stageX = 0.0f;
    float stageY = 0.0f;
    helpParent->localToGlobal((box.left + box.right) * 0.5f, box.bottom, stageX, stageY);
    float x = 0.0f;
    float y = 0.0f;
    if (!icon_->getParent()->stageToLocal(stageX, stageY, x, y)) {
        return;
    }
    icon_->setPosition(0.0f, 0.0f);
    icon_->setScale(title_screen::kIconScale);
    const QuadRect own = icon_->getBounds(); // scaled, at the origin
    const float scaledHeight = own.bottom - own.top;
    icon_->setPosition(x - (own.left + own.right) * 0.5f, y + title_screen::kIconGap + scaledHeight * 0.5f);
}

void TitleMode::showSettingsPopup(Button* button) {
    // The help button shows the kept settings popup centred on the safe area, over the screen.
    if (button == nullptr || button != help_ || settingsPopup_ == nullptr) {
        return;
    }
    GameInstance* game = GameInstance::current();
    Stage* stage = game != nullptr ? game->getStage() : nullptr;
    if (stage != nullptr) {
        settingsPopup_->show(stage->root(), frontSafeWidth(stage) * 0.5f, frontSafeHeight(stage) * 0.5f);
    }
}

void TitleMode::updateScreen(float dt) {
    // The developer options' log-in results, each as a timed notice.
    if (DebugOptions* options = getDebugOptions()) {
        for (const String& result : options->takeLogInResults()) {
            showNotice(result);
        }
    }
    // The log-in buttons look inactive until the terms are accepted; they still take presses, which then
    // show the hint.
    for (Button* button : loginButtons_) {
        if (button != nullptr) {
            button->setAlpha(accepted ? 1.0f : title_screen::kInactiveAlpha);
        }
    }
    coverFade_ = stepCoverFade(cover_.get(), coverFade_, dt);
}

void TitleMode::onScreenButton(Button* button) {
    int slot = -1;
    for (int i = 0; i < 3; ++i) {
        if (loginButtons_[i] == button) {
            slot = i;
        }
    }
    if (slot < 0) {
        showSettingsPopup(button);
        return;
    }
    if (!accepted) {
        showNotice(String(front_screen::kHintText)); // the hint alone
        return;
    }
    chosenSlot_ = slot;
    if (loading_ != nullptr) {
        loading_->selectSlot(slot);
        loading_->loadCredentials();
        loading_->rememberEnvironment();
    }
    setLoadingFirstNotice(String::format(title_screen::kLoadingNoticeFormat, LoadingState::getEnvironmentName(slot)));
    markGameInstanceStarted(true);
    if (ModeManager* modes = getModeManager()) {
        modes->setPendingKind(ModeKind::kLoading);
    }
}

} // namespace ql
