#include "app/HomePopupActions.h"

#include <memory>
#include <optional>
#include <vector>

#include "app/CombinedChoicePopup.h"
#include "app/CombinedEntryPopup.h"
#include "app/ConversionPopup.h"
#include "app/CostTargetActions.h"
#include "app/OfferChoicePopup.h"
#include "app/PlayerTagEntryPopup.h"
#include "app/HomeMode.h"
#include "app/IntroPopup.h"
#include "app/ProgressTrackViews.h"
#include "app/RowChoicePopup.h"
#include "app/SoundManager.h"
#include "core/Log.h"
#include "data/DataTables.h"
#include "data/RewardEntry.h"
#include "home/HomeCommands.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/RewardLists.h"
#include "ui/PopupManager.h"
#include "ui/ScreenRecords.h"

namespace ql {

namespace {

constexpr const char kRowChoiceSound[] = "button_confirm";
constexpr const char kRowUnavailableText[] = "TID_ROW_UNAVAILABLE";
constexpr int32_t kMaxLadderTiers = 10000;

const RewardLadder* ladderOf(const HomeMode* home) {
    const HomeContext* context = home != nullptr ? home->context() : nullptr;
    return context != nullptr ? context->ladder.get() : nullptr;
}

// The number of tiers of the ladder: the head's, then the current step's.
int32_t countLadderTiers(const RewardLadder& ladder) {
    int32_t count = 0;
    while (count < kMaxLadderTiers && ladder.getAt(count) != nullptr) {
        ++count;
    }
    return count;
}

} // namespace

std::unique_ptr<Popup> makeCombinedEntryPopup(int32_t listIndex, HomeMode* home) {
    home = resolveHome(home);
    const RewardLadder* ladder = ladderOf(home);
    const RewardLadderTier* tier = ladder != nullptr ? ladder->getAt(listIndex) : nullptr;
    if (tier == nullptr) {
        debugLog(String::format("makeCombinedEntryPopup: no ladder tier %d", listIndex));
        return nullptr;
    }
    const HomeLogic& logic = home->logic();
    std::vector<CombinedEntryPopup::Reward> rewards;
    for (const auto& slot : tier->slots) {
        const RewardEntry* reward = slot != nullptr ? slot->reward.get() : nullptr;
        // The amount: the slot's own when it carries one, else the reward's value (0 without either).
        const int32_t amount = getOptionalValue(slot != nullptr && slot->hasAmount ? std::optional<int32_t>(slot->amount) : std::nullopt,
                                                reward != nullptr ? std::optional<int32_t>(reward->value) : std::nullopt,
                                                std::nullopt);
        rewards.push_back({reward != nullptr ? reward->type : 0, amount,
                           reward != nullptr && rewardEvaluateFor(*reward, logic),
                           reward != nullptr ? reward->row : nullptr});
    }
    auto popup = std::make_unique<CombinedEntryPopup>(listIndex, std::move(rewards));
    popup->setHome(home);
    // It follows the model: its views are refreshed with the lists and the panels of their rows.
    popup->modelLink().link(home->getListener(), *popup, *popup);
    popup->modelLink().linkRewardViews(*popup);
    return popup;
}

bool openCombinedEntryPopup(int32_t listIndex, HomeMode* home) {
    PopupManager* popups = getPopupManager();
    if (popups == nullptr) {
        return false;
    }
    std::unique_ptr<Popup> popup = makeCombinedEntryPopup(listIndex, home);
    return popup != nullptr && popups->showPopup(std::move(popup), true, false, true);
}

std::unique_ptr<Popup> makeCombinedChoicePopup(HomeMode* home) {
    home = resolveHome(home);
    const RewardLadder* ladder = ladderOf(home);
    if (ladder == nullptr) {
        debugLog("makeCombinedChoicePopup: no ladder");
        return nullptr;
    }
    auto popup = std::make_unique<CombinedChoicePopup>(ladder->extraA, ladder->extraD, countLadderTiers(*ladder));
    popup->setHome(home);
    popup->buildRows(*ladder);
    return popup;
}

bool openCombinedChoicePopup(HomeMode* home) {
    PopupManager* popups = getPopupManager();
    if (popups == nullptr) {
        return false;
    }
    std::unique_ptr<Popup> popup = makeCombinedChoicePopup(home);
    return popup != nullptr && popups->showPopup(std::move(popup), false, false, false);
}

bool openKind153Popup(int32_t page, int32_t mode) {
    PopupManager* popups = getPopupManager();
    return popups != nullptr && popups->showPopup(std::make_unique<OfferChoicePopup>(page, mode), true);
}

bool closeAndOpenKind153(Popup& popup) {
    if (popup.getKind() != IntroPopup::kKind) {
        return false;
    }
    popup.close();
    return openKind153Popup(2, 1);
}

int conversionObjection(const HomeLogic& logic, const RewardEntry& entry) {
    if (logic.getPlayerState() == nullptr) {
        return 1;
    }
    const std::unique_ptr<RewardEntry> converted = convertDoubling(entry);
    return converted == nullptr || converted->value <= 0 ? 2 : 0;
}

bool openConversionPopup(const RewardViewRecord& view, const std::function<void()>& fallback, const HomeMode* home) {
    home = resolveHome(home);
    const RewardEntry* reward = view.reward;
    PopupManager* popups = getPopupManager();
    if (home != nullptr && reward != nullptr && popups != nullptr && rewardIsConvertible(*reward, home->logic()) &&
        conversionObjection(home->logic(), *reward) == 0) {
        const std::unique_ptr<RewardEntry> converted = convertDoubling(*reward);
        return popups->showPopup(
            std::make_unique<ConversionPopup>(ConversionPopup::Shown{reward->type, reward->value},
                                              ConversionPopup::Shown{converted->type, converted->value}),
            true);
    }
    if (fallback) {
        fallback();
    }
    return false;
}

bool confirmRowChoice(RowChoicePopup& popup, HomeMode* home) {
    if (home == nullptr) {
        home = runningHomeMode();
    }
    PopupManager* popups = PopupManager::findInstance();
    if (home == nullptr || popup.firstRow() == nullptr) {
        return false;
    }
    if (home->logic().isRowMarkedUnavailable(popup.firstRow())) {
        // The model's value 1 for the row: it cannot be chosen now.
        if (popups != nullptr) {
            popups->showLocalizedMessage(String(kRowUnavailableText));
        }
        return false;
    }
    SoundManager::instance().playNamedSound(String(kRowChoiceSound));
    if (popup.secondRow() != nullptr) {
        auto second = std::make_unique<SelectProgressRowCommand>();
        second->setRow(0, popup.secondRow());
        home->addCommand(std::move(second));
    }
    auto first = std::make_unique<SelectProgressRowCommand>();
    first->setRow(0, popup.firstRow());
    home->addCommand(std::move(first));
    popup.close();
    return true;
}

void registerHomeActionPopupKinds() {
    PopupKindRegistry& registry = PopupKindRegistry::instance();
    registry.registerKind<IntroPopup>(IntroPopup::kKind, "intro", [](int) -> std::unique_ptr<Popup> { return std::make_unique<IntroPopup>(); });
    registry.registerKind<CombinedChoicePopup>(CombinedChoicePopup::kKind, "combined_choice",
        [](int) -> std::unique_ptr<Popup> { return std::make_unique<CombinedChoicePopup>(0, -1, 0); });
    registry.registerKind<OfferChoicePopup>(OfferChoicePopup::kKind, "offer_choice",
        [](int) -> std::unique_ptr<Popup> { return std::make_unique<OfferChoicePopup>(0, 0); });
    registry.registerKind<CombinedEntryPopup>(CombinedEntryPopup::kKind, "combined_entry", [](int) -> std::unique_ptr<Popup> {
        return std::make_unique<CombinedEntryPopup>(0, std::vector<CombinedEntryPopup::Reward>{});
    });
    registry.registerKind<ConversionPopup>(ConversionPopup::kKind, "conversion", [](int) -> std::unique_ptr<Popup> {
        return std::make_unique<ConversionPopup>(ConversionPopup::Shown{}, ConversionPopup::Shown{});
    });
    registry.registerKind<RowChoicePopup>(RowChoicePopup::kKind, "row_choice",
        [](int) -> std::unique_ptr<Popup> { return std::make_unique<RowChoicePopup>(nullptr, nullptr); });
    registry.registerKind<PlayerTagEntryPopup>(PlayerTagEntryPopup::kKind, "player_tag_entry",
        [](int) -> std::unique_ptr<Popup> { return std::make_unique<PlayerTagEntryPopup>(); });
    registerCostTargetPopupKinds();
}

} // namespace ql
