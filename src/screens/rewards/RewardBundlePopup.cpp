/*
 * Shows a reward bundle in a confirm popup and, when the player confirms, queues the command that
 * opens the offer. openRewardBundlePopup wraps the bundle in a BundleAction and hands it to an
 * ActionConfirmPopup. The action supplies the title, the reward views and the price on the button,
 * and execute does the confirming. It keeps a plain pointer to the bundle and reads through it
 * later, so the bundle must outlive the action.
 */
#include "screens/rewards/RewardBundlePopup.h"

#include <memory>

#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "app/ModeManager.h"
#include "core/LocalizedText.h"
#include "data/RewardEntry.h"
#include "home/HomeCommands.h"
#include "home/HomeContext.h"
#include "home/HomeSettings.h"
#include "screens/rewards/ActionConfirmPopup.h"
#include "screens/rewards/OfferPrices.h"
#include "screens/rewards/RewardViews.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/PriceText.h"
#include "ui/TextField.h"

namespace ql {

BundleAction::BundleAction(const RewardBundle& bundle, int displayMode)
    : content_(bundle), bundle_(&bundle), displayMode_(displayMode), bundleId_(bundle.offerId()),
      entryCount_(bundle.rewards.count()), price_(bundle.price()) {
    // For an empty bundle firstType_ keeps its initial value.
    if (const RewardEntry* first = bundle.rewards.at(0)) {
        firstType_ = first->type;
    }
    // A kind-5 bundle and a main offer (presentation mode 1 or 2) show their entries without the title.
    titleShown_ = bundle.kind != 5 && bundle.m != 1 && bundle.m != 2;
    // A scratch field: the view needs the title's text now, before writeTitle receives the popup's
    // real field.
    TextField titleText;
    applyPopupTitle(content_, titleText);
    view_ = createRewardItemView(bundle, displayMode, titleText.getText());
    for (int i = 0; i < view_->viewCount(); ++i) {
        revealFlash_.clips.push_back(view_->viewAt(i));
    }
    revealFlash_.time = kRevealFlashSeconds;
    revealFlash_.duration = kRevealFlashSeconds;
    revealFlash_.amplitude = kRevealFlashAmplitude;
}

BundleAction::~BundleAction() {
    // fillContent adds the view to the popup's clip while view_ keeps ownership, so it must leave
    // that parent before it is destroyed.
    if (view_ != nullptr) {
        view_->removeFromParent();
    }
}

void BundleAction::update(float dt) { revealFlash_.update(dt); }

bool BundleAction::writeTitle(TextField& field) {
    applyPopupTitle(content_, field);
    field.setVisible(titleShown_);
    // The field is kept by address and has to stay alive as long as title_ is used.
    title_ = &field;
    return true;
}

bool BundleAction::usesAlternateTitle() const { return price_ <= 0; }

void BundleAction::fillContent(MovieClip& popupClip) {
    if (view_ != nullptr) {
        popupClip.addChild(view_.get());
    }
}

bool BundleAction::getOptionData(int, ConfirmExportRow& row) const {
    row.exportSuffix = String(kExportSuffix);
    return true;
}

const RewardEntryList* BundleAction::getOptionData(const Button&) const {
    return bundle_ != nullptr ? &bundle_->rewards : nullptr;
}

int BundleAction::getSelectedIndex(int n) const {
    if (bundle_ == nullptr || n < 0) {
        return -1;
    }
    for (int i = 0, seen = 0; i < bundle_->rewards.count(); ++i) {
        const RewardEntry* entry = bundle_->rewards.at(i);
        // seen advances only on entries of type 3, 4 or 30, because the type test comes first.
        // With types 1, 3, 30, 4, n = 1 gives index 2 and n = 3 gives -1.
        if (entry != nullptr && (entry->type == 3 || entry->type == 4 || entry->type == 30) && seen++ == n) {
            return i;
        }
    }
    return -1;
}

bool BundleAction::usesAlternateExport(int32_t) const {
    // Only the type of the bundle's first entry decides; the argument is ignored.
    switch (firstType_) {
    case 2: case 3: case 4: case 24: case 30: case 31: return true;
    default: return false;
    }
}

void BundleAction::decorateConfirmButton(MovieClip* buttonClip) {
    const bool filled = showBundlePrice(buttonClip, bundle_, String(price_text::kFreeKey), nullptr, nullptr, String(),
                                        currentRewardHomeContext());
    // filled is false only for a null buttonClip, so the one case that is not ready is a kind-4
    // bundle without a button clip.
    confirmReady_ = filled || bundle_ == nullptr || bundle_->offerType() != 4;
}

bool BundleAction::execute() {
    HomeMode* home = runningHomeMode();
    PopupManager* popups = PopupManager::findInstance();
    const HomeContext* context = home != nullptr ? home->context() : nullptr;
    const HomeSettings* offers = context != nullptr ? context->getLinkedContext() : nullptr;
    int32_t index = -1;
    for (size_t i = 0; offers != nullptr && i < offers->bundles.size(); ++i) {
        // The command names the offer by its position in the list, found by address. An equal copy
        // of the bundle would not match and would leave the index at -1.
        if (offers->bundles[i].get() == bundle_) {
            index = static_cast<int32_t>(i);
        }
    }
    auto command = std::make_unique<OpenOfferCommand>();
    command->setInt(0, index);
    // Without a home the check cannot run and code 1 takes the refusal path, so codes 0 and 2
    // imply a valid home.
    const int code = home != nullptr ? command->check(home->logic()) : 1;
    if (code == 0) {
        return home->addCommand(std::move(command));
    }
    if (code == 2) {
        if (popups != nullptr) {
            popups->showFloatingText(localizedTextOr(kNotEnoughKey, "Not enough to buy this"));
        }
        openShopPopup();
        // True here means the tap was handled by opening the shop; no command was queued.
        return true;
    }
    if (popups != nullptr) {
        const String key = String::format(kRefusalKeyFormat, code);
        // The key doubles as the fallback text, so a code without a translation still shows
        // something.
        popups->showFloatingText(localizedTextOr(key.c_str(), key.c_str()));
    }
    return false;
}

bool queueSetStateCommand(int32_t kind, int32_t currentState, int32_t newState, int32_t value, HomeMode* home) {
    // The state only moves forward: 1 to 2 is sent, while 2 to 2 or 3 to 2 queues nothing.
    if (currentState >= newState) {
        return false;
    }
    if (home == nullptr) {
        ModeManager* modes = getModeManager();
        // The cast gives null when the current mode is not a HomeMode, which the next test
        // catches.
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
    auto popup = std::make_unique<ActionConfirmPopup>(BundleAction::kLayout, bundle->rewards.count(),
                                                      std::make_unique<BundleAction>(*bundle, displayMode));
    const bool shown = popups->showPopup(std::move(popup), true, false, true);
    // The state moves to 2 only once the popup is really shown. The queueing result is not passed
    // on, so true says the popup opened, not that a command was queued.
    if (shown && followUp) {
        queueSetStateCommand(bundle->offerType(), bundle->state(), 2, bundle->offerId(), home);
    }
    return shown;
}

} // namespace ql
