#pragma once

#include <cstdint>
#include <memory>

#include "app/PopupContents.h"
#include "ui/HudLayout.h"
#include "ui/Popup.h"

// The popup that presents a reward bundle (the home's first open bundle, a bundle a link names). With a
// follow-up the bundle's state moves on to "shown" (2) through a home command.

namespace ql {

class HomeMode;
class RewardBundle;
class RewardBundleView;
class TextField;

class RewardBundlePopup final : public Popup {
public:
    static constexpr int kKind = 49;

    RewardBundlePopup(const RewardBundle& bundle, int displayMode);
    ~RewardBundlePopup() override;
    int displayMode() const { return displayMode_; }
    int32_t bundleId() const { return bundleId_; }
    int entryCount() const { return entryCount_; }
    // The bundle's reward views (createRewardItemView), shown in the popup.
    RewardBundleView* rewardView() const { return view_.get(); }
    // The popup's title: the bundle's (BundleContent::setTitle), else the default title; hidden for a
    // kind-5 bundle and a main offer (presentation mode 1 or 2).
    const TextField& title() const { return *title_; }
    // The bundle's slot views flash white together as the popup opens (kRevealFlashSeconds, up to
    // kRevealFlashAmplitude of added colour at its middle).
    static constexpr float kRevealFlashSeconds = 0.6f;
    static constexpr float kRevealFlashAmplitude = 0.4f;
    const ColourPulseGroup& revealFlash() const { return revealFlash_; }
    void update(float dt) override;

private:
    BundleContent content_;
    ColourPulseGroup revealFlash_;
    std::unique_ptr<TextField> title_;
    std::unique_ptr<RewardBundleView> view_;
    int displayMode_;
    int32_t bundleId_;
    int entryCount_;
};

// Shows the bundle's popup (centred, with a backing); with followUp, queues the state change to 2 with the
// home mode (null: the current one). The result of showing it (false for a null bundle or when one is
// already open). The home's callers reach it through the installed maker (showRewardBundlePopup of
// app/RewardViewMaker.h).
bool openRewardBundlePopup(const RewardBundle* bundle, int displayMode, bool followUp, HomeMode* home = nullptr);
// When the current state is below the new one: a setting command (kind, new state, value, -1) for the home
// mode (null: the current one); the result of adding it. Otherwise nothing, and false.
bool queueSetStateCommand(int32_t kind, int32_t currentState, int32_t newState, int32_t value, HomeMode* home = nullptr);

} // namespace ql
