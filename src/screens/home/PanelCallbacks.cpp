/*
 * Serves a panel's countdown text, its list of reward views, the search for bundles holding a row,
 * and the refresh of popups after an event. For the countdown, each panel update finds the text
 * field, works the remaining seconds out anew from the clock and writes them into a localized
 * template. The pieces otherwise work independently of each other.
 */
#include "screens/home/PanelCallbacks.h"

#include <algorithm>
#include <cmath>

#include "app/HomeEventPopups.h"
#include "app/HomeShortcuts.h"
#include "app/PendingLinkRequests.h"
#include "app/SystemAlerts.h"
#include "core/LocalizedText.h"
#include "core/Time.h"
#include "home/HomeSettings.h"
#include "net/MessageManager.h"
#include "screens/cards/ItemPoolPopup.h"
#include "screens/rewards/RewardItemView.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"

namespace ql {

using namespace panel_callbacks;

// The body's field has priority; the header is searched only when the body is missing or has no
// such field.
TextField* findCountdownField(MovieClip* header, MovieClip* body) {
    TextField* field = body != nullptr ? body->findTextField(kCountdownField) : nullptr;
    if (field == nullptr && header != nullptr) {
        field = header->findTextField(kCountdownField);
    }
    return field;
}

int32_t bundleSecondsLeft(const RewardBundle* bundle) {
    if (bundle == nullptr) {
        return 0;
    }
    // Whole seconds since the home data's time base (none yet: nothing has elapsed).
    const MessageManager* messages = MessageManager::global();
    const int64_t base = messages != nullptr ? messages->homeTimestamps[0] : 0;
    // Part seconds are dropped: with a limit of 90 and 12,700 ms gone, 12 seconds count as elapsed
    // and 78 are left.
    const int64_t elapsed =
        base != 0 ? static_cast<int64_t>(std::floor(elapsedMilliseconds(base, getTimeTicks()) / 1000.0)) : 0;
    // The subtraction runs in 64 bits and is clamped before the cast, so a limit of 90 after 95
    // seconds gives 0, not -5.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{bundle->timeLimit()} - elapsed, 0, INT32_MAX));
}

void CountdownPanelCallback::updatePanel(MovieClip* header, MovieClip* body, float /*dt*/) {
    TextField* field = findCountdownField(header, body);
    if (field != nullptr) {
        const String time = formatTimeSpan(bundleSecondsLeft(bundle_), 1, 0);
        field->setText(localized(String(templateKey_)).replace(String(kTimePlaceholder), time));
    }
    if (body != nullptr) {
        // The holder in the body follows the field wherever it was found, so a field in the header
        // keeps it visible too.
        body->setChildVisible(kCountdownHolder, field != nullptr);
    }
}

std::unique_ptr<BundleCountdownCallback> BundleCountdownCallback::create(const RewardBundle* bundle) {
    return std::unique_ptr<BundleCountdownCallback>(new BundleCountdownCallback(bundle));
}

std::unique_ptr<OfferCountdownCallback> OfferCountdownCallback::create(const RewardBundle* bundle) {
    return std::unique_ptr<OfferCountdownCallback>(new OfferCountdownCallback(bundle));
}

RewardViewList::~RewardViewList() {
    // Frees the views in the order they were added; the vector's own destructor promises no
    // particular order.
    for (std::unique_ptr<RewardItemView>& view : views_) {
        view.reset();
    }
}

void RewardViewList::add(std::unique_ptr<RewardItemView> view) {
    // Null views are dropped here, which is what lets update() call each view without a check.
    if (view != nullptr) {
        views_.push_back(std::move(view));
    }
}

void RewardViewList::update(float dt) {
    // A view's update must not add to this list, because push_back can move the storage the loop
    // is walking through.
    for (const std::unique_ptr<RewardItemView>& view : views_) {
        view->update(dt);
    }
}

RewardItemView* RewardViewList::at(int index) const {
    // The range test comes before the cast, as a negative index would turn into a huge size_t.
    return index >= 0 && index < count() ? views_[static_cast<size_t>(index)].get() : nullptr;
}

void collectBundlesWithRow(std::vector<std::pair<const RewardEntry*, const RewardBundle*>>& out,
                           const HomeSettings* context, const GameData* row) {
    // Cleared before the checks, so a null argument yields an empty list and not the results of an
    // earlier call. The pairs point into the context's bundles and are valid only as long as those
    // are.
    out.clear();
    if (context == nullptr || row == nullptr) {
        return;
    }
    for (const std::unique_ptr<RewardBundle>& bundle : context->bundles) {
        if (bundle == nullptr) {
            continue;
        }
        for (int i = 0; i < bundle->rewards.count(); ++i) {
            const RewardEntry* entry = bundle->rewards.at(i);
            if (entry != nullptr && entry->row == row) {
                out.emplace_back(entry, bundle.get());
                // One pair per bundle, with its first matching reward: rewards A, B, A searched
                // for A give a single pair.
                break;
            }
        }
    }
}

int refreshOfferPopups(int32_t value) { return refreshOfferPopups(value, runningHomeMode()); }

int refreshOfferPopups(int32_t value, const HomeMode* home) {
    // The broadcast runs for a value of 0 too, and its count is the result on every path; the pool
    // popup rebuilt below is not added to it.
    const int refreshed = giveEventIntToBroadcastPopups(value);
    const PopupManager* popups = PopupManager::findInstance();
    if (value == 0 || popups == nullptr) {
        return refreshed;
    }
    auto* open = popups->findOpenPopup<ItemPoolPopup>(ItemPoolPopup::kKind);
    if (open == nullptr) {
        return refreshed;
    }
    // The selection and pool are read from the open popup before the rebuild, which receives both
    // again along with the popup itself.
    const GameData* selected = open->getSelectedItem();
    const GameData* pool = open->getPool();
    std::vector<const RewardBundle*> offers;
    // Without a home the offer list stays empty, but the popup is still rebuilt.
    if (home != nullptr) {
        for (const RewardBundle* offer : PendingLinkRequests::collectPoolScreenOffers(pool, selected, *home)) {
            offers.push_back(offer);
        }
    }
    ItemPoolPopup::rebuild(pool, std::move(offers), selected, true, open);
    return refreshed;
}

} // namespace ql
