/*
 * Replaces the app's reward view maker for the lifetime of one object, noting each request in a
 * list and answering with empty sprites or bare popups. The constructor installs hooks that write
 * into the object's own vectors, and the destructor puts the earlier maker back. Tests read those
 * vectors after driving the app code.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/RewardViewMaker.h"
#include "home/HomeSettings.h"
#include "ui/DisplayObject.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"

// A reward view maker for the application's tests, installed while it lives: it records what the app asks
// of the reward screens and answers with plain stand-ins (a sprite per view, a popup of the asked kind).

namespace ql::test {

class RecordingRewardViews {
public:
    struct EntryAsk {
        int32_t type, value, layout;
    };
    struct BundleAsk {
        int32_t bundleId;
        int displayMode;
        bool followUp;
    };
    // Differs from the claim popup's kind, so a test can tell from an open popup which hook made
    // it.
    static constexpr int kBundlePopupKind = 49;
    static constexpr int kClaimPopupKind = 98;

    RecordingRewardViews() {
        RewardViewMaker maker;
        maker.entryView = [this](const RewardEntry& reward, int32_t layout) -> std::unique_ptr<DisplayObject> {
            entries.push_back({reward.type, reward.value, layout});
            return std::make_unique<Sprite>();
        };
        maker.bundleView = [this](const RewardBundle& bundle, int32_t, const String&) -> std::unique_ptr<DisplayObject> {
            bundleViews.push_back(bundle.offerId());
            return std::make_unique<Sprite>();
        };
        // An entry is added only once the popup manager has accepted the popup. A null bundle, a
        // missing manager or a refused popup returns false and leaves `bundlePopups` as it was.
        maker.showBundlePopup = [this](const RewardBundle* bundle, int mode, bool followUp, HomeMode*) {
            PopupManager* popups = getPopupManager();
            if (bundle == nullptr || popups == nullptr ||
                !popups->showPopup(std::make_unique<Popup>(kBundlePopupKind), true, false, true)) {
                return false;
            }
            bundlePopups.push_back({bundle->offerId(), mode, followUp});
            return true;
        };
        // The popup is handed to the caller and not shown here, so a recorded item means that a
        // popup was asked for, not that it opened.
        maker.itemRewardPopup = [this](const GameData* item, int32_t, int32_t, bool, HomeMode*) -> std::unique_ptr<Popup> {
            claimedItems.push_back(item);
            return std::make_unique<Popup>(kClaimPopupKind);
        };
        maker.slotRewardPopup = [this](const RewardSlot&, int32_t entryId, int32_t, HomeMode*) -> std::unique_ptr<Popup> {
            claimedSlots.push_back(entryId);
            return std::make_unique<Popup>(kClaimPopupKind);
        };
        previous_ = installRewardViewMaker(std::move(maker));
    }
    // With nested recorders, the inner one must go first, or an outdated maker would be put back.
    ~RecordingRewardViews() { installRewardViewMaker(std::move(previous_)); }
    // The installed hooks hold this object's address, so a copy would not receive any records.
    RecordingRewardViews(const RecordingRewardViews&) = delete;
    RecordingRewardViews& operator=(const RecordingRewardViews&) = delete;

    std::vector<EntryAsk> entries;
    std::vector<int32_t> bundleViews;
    std::vector<BundleAsk> bundlePopups;
    // Borrowed pointers, stored as they came; compare them only while the item data is alive.
    std::vector<const GameData*> claimedItems;
    std::vector<int32_t> claimedSlots;

private:
    RewardViewMaker previous_;
};

} // namespace ql::test
