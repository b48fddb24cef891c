#pragma once

#include <cstdint>
#include <memory>

#include "app/PopupContents.h"
#include "screens/rewards/ConfirmAction.h"
#include "ui/HudLayout.h"

// A reward bundle (the home's first open bundle, a bundle a link names) shown in the confirm popup (kind
// 49, layout 9) through its bundle action: the bundle's reward views, its title, the price on the confirm
// button and the offer's purchase. With a follow-up the bundle's state moves on to "shown" (2) through a
// home command.

namespace ql {

class HomeMode;
class RewardBundle;
class RewardBundleView;
class TextField;

class BundleAction final : public ConfirmAction {
public:
    // The layout the bundle's popup takes, and the suffix of its exports.
    static constexpr int kLayout = 9;
    static constexpr const char kExportSuffix[] = "offer";
    // Texts of the purchase's refusals: not enough of the offer's currency, and a refusal by its code.
    static constexpr const char kNotEnoughKey[] = "TID_OFFER_NOT_ENOUGH";
    static constexpr const char kRefusalKeyFormat[] = "TID_OFFER_REFUSED_%d";

    BundleAction(const RewardBundle& bundle, int displayMode);
    ~BundleAction() override;
    int displayMode() const { return displayMode_; }
    int32_t bundleId() const { return bundleId_; }
    int entryCount() const { return entryCount_; }
    // The bundle's reward views (createRewardItemView), shown in the popup.
    RewardBundleView* rewardView() const { return view_.get(); }
    // The popup's title field the action wrote (null before): the bundle's title (BundleContent::setTitle),
    // else the default title; hidden for a kind-5 bundle and a main offer (presentation mode 1 or 2).
    const TextField* title() const { return title_; }
    // The bundle's slot views flash white together as the popup opens (kRevealFlashSeconds, up to
    // kRevealFlashAmplitude of added colour at its middle).
    static constexpr float kRevealFlashSeconds = 0.6f;
    static constexpr float kRevealFlashAmplitude = 0.4f;
    const ColourPulseGroup& revealFlash() const { return revealFlash_; }

    void update(float dt) override;
    bool writeTitle(TextField& field) override;
    bool usesAlternateTitle() const override;
    void fillContent(MovieClip& popupClip) override;
    bool getOptionData(int optionCount, ConfirmExportRow& row) const override;
    // The bundle's entries, for the option bubbles.
    const RewardEntryList* getOptionData(const Button& optionButton) const override;
    // The index of the n-th entry that is a character or an item (reward type 3, 4 or 30); -1 when there is
    // none (the popup then shows no option button).
    int getSelectedIndex(int n) const override;
    // Character and item offers (the first entry's reward type 2, 3, 4, 24, 30 or 31) take the alternate export.
    bool usesAlternateExport(int32_t value) const override;
    // The offer's price tag on the button (showBundlePrice with the free text): its status when sold out or
    // not available, the store price, the free label or the amount of its price kind. The button is ready
    // once the tag is filled; a store offer's button that is not (no clip yet) is decorated again every
    // second.
    void decorateConfirmButton(MovieClip* buttonClip) override;
    bool confirmReady() const { return confirmReady_; }
    bool refreshesEverySecond() const override { return !confirmReady_; }
    // Opens the offer (home command 519 with its index in the home's offer list): true when queued, and
    // when the currency is lacking (a floating text, the shop); any other refusal shows its floating text
    // and leaves the popup open.
    bool execute() override;

private:
    BundleContent content_;
    ColourPulseGroup revealFlash_;
    std::unique_ptr<RewardBundleView> view_;
    const RewardBundle* bundle_ = nullptr;
    TextField* title_ = nullptr;
    int displayMode_;
    int32_t bundleId_;
    int entryCount_;
    int32_t firstType_ = 0;
    int32_t price_ = 0;
    bool titleShown_ = true;
    bool confirmReady_ = false;
};

// Shows the bundle's confirm popup (centred, with a backing); with followUp, queues the state change to 2
// with the home mode (null: the current one). The result of showing it (false for a null bundle or when
// one is already open). The home's callers reach it through the installed maker (showRewardBundlePopup of
// app/RewardViewMaker.h).
bool openRewardBundlePopup(const RewardBundle* bundle, int displayMode, bool followUp, HomeMode* home = nullptr);
// When the current state is below the new one: a setting command (kind, new state, value, -1) for the home
// mode (null: the current one); the result of adding it. Otherwise nothing, and false.
bool queueSetStateCommand(int32_t kind, int32_t currentState, int32_t newState, int32_t value, HomeMode* home = nullptr);

} // namespace ql
