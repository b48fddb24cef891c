#include "screens/rewards/RewardBundlePopup.h"

#include <memory>

#include "app/HomeMode.h"
#include "app/ModeManager.h"
#include "screens/rewards/RewardViews.h"
#include "home/HomeCommands.h"
#include "home/HomeSettings.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"

namespace ql {

RewardBundlePopup::RewardBundlePopup(const RewardBundle& bundle, int displayMode)
    : Popup(kKind), content_(bundle), title_(std::make_unique<TextField>()), displayMode_(displayMode),
      bundleId_(bundle.offerId()), entryCount_(bundle.rewards.count()) {
    applyPopupTitle(content_, *title_);
    // A kind-5 bundle and a main offer (presentation mode 1 or 2) show their entries without the title.
    title_->setVisible(bundle.kind != 5 && bundle.m != 1 && bundle.m != 2);
    addChild(title_.get());
    view_ = createRewardItemView(bundle, displayMode, title_->getText());
    addChild(view_.get());
    for (int i = 0; i < view_->viewCount(); ++i) {
        revealFlash_.clips.push_back(view_->viewAt(i));
    }
    revealFlash_.time = kRevealFlashSeconds;
    revealFlash_.duration = kRevealFlashSeconds;
    revealFlash_.amplitude = kRevealFlashAmplitude;
}

void RewardBundlePopup::update(float dt) {
    Popup::update(dt);
    revealFlash_.update(dt);
}

RewardBundlePopup::~RewardBundlePopup() {
    removeChild(view_.get());
    removeChild(title_.get());
}

bool queueSetStateCommand(int32_t kind, int32_t currentState, int32_t newState, int32_t value, HomeMode* home) {
    if (currentState >= newState) {
        return false;
    }
    if (home == nullptr) {
        ModeManager* modes = getModeManager();
        home = modes != nullptr ? dynamic_cast<HomeMode*>(modes->currentHomeMode()) : nullptr;
    }
    if (home == nullptr) {
        return false;
    }
    auto command = std::make_unique<SettingCommand>();
    command->setInt(0, kind);
    command->setInt(1, newState);
    command->setInt(2, value);
    command->setInt(3, -1);
    return home->addCommand(std::move(command));
}

bool openRewardBundlePopup(const RewardBundle* bundle, int displayMode, bool followUp, HomeMode* home) {
    PopupManager* popups = getPopupManager();
    if (bundle == nullptr || popups == nullptr) {
        return false;
    }
    const bool shown = popups->showPopup(std::make_unique<RewardBundlePopup>(*bundle, displayMode), true, false, true);
    if (shown && followUp) {
        queueSetStateCommand(bundle->offerType(), bundle->state(), 2, bundle->offerId(), home);
    }
    return shown;
}

} // namespace ql
