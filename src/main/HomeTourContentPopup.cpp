/*
 * Shows one reward in a detail popup and confirms it, then lists a whole bundle in a second popup.
 * The reward comes from the first claimable track tier, with the first non-empty bundle as
 * fallback, so the step can still show something when no tier can be claimed. Each content object
 * is handed to its popup and the popup to the manager; plain pointers kept beforehand are used to
 * read what was shown. The claim goes through the home set on the content and shows up in its
 * pending count.
 */
#include "main/HomeTourContentPopup.h"

#include <memory>

#include "app/ContentPopup.h"
#include "app/HomeMode.h"
#include "app/PopupContents.h"
#include "screens/rewards/RewardViews.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeSettings.h"
#include "home/IndexedValueTable.h"
#include "main/HomeTourLine.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"

namespace {

// The track kinds whose tiers a player claims: the score track, the premium and the free track.
constexpr int32_t kTrackKinds[] = {6, 9, 10};
// Tiers 0 to 31 are tried for each kind; a claimable tier from 32 on is not found.
constexpr int32_t kTiersLooked = 32;

// A reward and the place it was found. The reward is borrowed from the home's data, and null means
// nothing was found.
struct TierChoice {
    const ql::RewardEntry* reward = nullptr;
    int32_t kind = 0;
    int32_t track = 0;
    int32_t tier = 0;
};

// Goes through all looked-at tiers of one kind before the next, so a claimable tier 20 of kind 6
// wins over tier 0 of kind 9. Rows without a reward are passed over.
TierChoice firstClaimableTier(const ql::HomeLogic& logic, int32_t track) {
    for (int32_t kind : kTrackKinds) {
        for (int32_t tier = 0; tier < kTiersLooked; ++tier) {
            const ql::TierRow* row = logic.getClaimableTierRow(kind, track, tier);
            if (row != nullptr && row->reward != nullptr) {
                return TierChoice{row->reward, kind, track, tier};
            }
        }
    }
    return TierChoice{};
}

} // namespace

void runHomeTourContentPopup(ql::HomeMode& home, double seconds) {
    ql::PopupManager* popups = ql::getPopupManager();
    const ql::HomeContext* context = home.context();
    const ql::HomeSettings* settings = context != nullptr ? context->getLinkedContext() : nullptr;
    if (popups == nullptr || settings == nullptr) {
        printHomeTourLine(seconds, "content popups: no home model");
        return;
    }
    const ql::RewardBundle* bundle = nullptr;
    // Empty bundles are skipped, which is what makes `rewards.at(0)` valid in the fallback below.
    for (const auto& candidate : settings->bundles) {
        if (candidate != nullptr && candidate->rewards.count() > 0) {
            bundle = candidate.get();
            break;
        }
    }
    TierChoice choice = firstClaimableTier(home.logic(), settings->getNewestTrackNumber());
    const char* source = "tier";
    if (choice.reward == nullptr && bundle != nullptr) {
        // A bundle entry belongs to no tier, so kind and tier are filled with 0 and show as such
        // in the printed line.
        choice = TierChoice{bundle->rewards.at(0), 0, settings->getNewestTrackNumber(), 0};
        source = "bundle";
    }
    if (choice.reward == nullptr) {
        printHomeTourLine(seconds, "content popups: no reward to show");
        return;
    }
    auto content = std::make_unique<ql::RewardEntryContent>(*choice.reward, choice.kind, choice.track, choice.tier);
    ql::RewardEntryContent* entry = content.get();
    // The home is set before the popup is confirmed, since the content queues its claim there.
    entry->setHome(&home);
    auto made = std::make_unique<ql::ContentPopup>(ql::ContentPopup::kDetailType, 0, std::move(content));
    ql::ContentPopup* popup = made.get();
    if (!popups->showPopup(std::move(made), true)) {
        printHomeTourLine(seconds, "content popups: entry popup not opened");
        return;
    }
    // A loose field, never put on the stage, which receives the text the entry's view would show.
    ql::TextField name;
    entry->setTextFromView(name);
    // Read right before the confirmation, so the difference covers what confirming queued.
    const size_t before = home.pendingCount();
    const bool confirmed = popup->confirm();
    printHomeTourLine(seconds,
                      "content popups: %s reward \"%s\" titled \"%s\", detail \"%s\"; confirm %s, claim of kind %d "
                      "tier %d %s (%zu more pending), popup %s",
                      source, name.getText().c_str(), popup->title().getText().c_str(),
                      popup->detail().getText().c_str(), confirmed ? "taken" : "refused", choice.kind, choice.tier,
                      entry->claimQueued() ? "queued" : "refused by the home model", home.pendingCount() - before,
                      popup->isClosing() || popup->isClosed() ? "closing" : "open");
    // A tier reward may have been shown without any bundle existing, so this is checked apart from
    // the reward.
    if (bundle == nullptr) {
        printHomeTourLine(seconds, "content popups: no bundle to list");
        return;
    }
    auto list = std::make_unique<ql::BundleListContent>(*bundle);
    ql::BundleListContent* listContent = list.get();
    auto listMade = std::make_unique<ql::ContentPopup>(ql::ContentPopup::kBodyType, 0, std::move(list));
    ql::ContentPopup* listPopup = listMade.get();
    if (!popups->showPopup(std::move(listMade), true)) {
        printHomeTourLine(seconds, "content popups: bundle popup not opened");
        return;
    }
    // Counts the reward views inside the first listed view. An empty list, or a first view of
    // another type, counts as 0.
    const int views = listContent->views().empty() ? 0 : [&] {
        const auto* shown = dynamic_cast<const ql::RewardBundleView*>(listContent->views().front().get());
        return shown != nullptr ? shown->viewCount() : 0;
    }();
    printHomeTourLine(seconds, "content popups: bundle %d listed with %d reward view(s) under \"%s\", titled \"%s\"",
                      bundle->offerId(), views,
                      listContent->titleField() != nullptr ? listContent->titleField()->getText().c_str() : "",
                      listPopup->title().getText().c_str());
    listPopup->close();
}
