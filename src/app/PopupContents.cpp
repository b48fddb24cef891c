#include "app/PopupContents.h"

#include "core/LocalizedText.h"
#include "data/DataTable.h"
#include "data/GameData.h"
#include "home/HomeSettings.h"
#include "ui/TextField.h"

namespace ql {

namespace {

constexpr int32_t kPopupContentItemRewardType = 4;
constexpr int kPopupContentItemTable = 29;

// The item row of a reward of type 4 (a row of table 29); null otherwise.
const GameData* popupContentItemRow(const RewardEntry* entry) {
    if (entry == nullptr || entry->type != kPopupContentItemRewardType || entry->row == nullptr ||
        entry->row->getTableId() != kPopupContentItemTable) {
        return nullptr;
    }
    return entry->row;
}

} // namespace

bool BundleContent::setTitle(TextField* field) {
    if (bundle_.rewards.count() == 1 && bundle_.kind == -1 && field != nullptr) {
        if (const GameData* item = popupContentItemRow(bundle_.rewards.at(0))) {
            const GameData* owner = progressOwnerOf(item);
            if (owner != nullptr && defaultItemOf(owner) == item) {
                const String name = *localize(owner->getTextKey());
                field->setText(getLocalizedText(popup_content::kDefaultItemTitleKey)
                                   ->replace(String(popup_content::kNamePlaceholder), name));
            } else {
                field->setText(*getLocalizedText(popup_content::kItemTitleKey));
            }
            return true;
        }
    }
    if (field == nullptr) {
        return false;
    }
    const String fallback(popup_content::kBundleFallbackTitle);
    const String title = bundle_.title != nullptr ? bundle_.title->resolve(fallback) : fallback;
    if (title.isEmpty()) {
        return false;
    }
    field->setText(title);
    return true;
}

void applyPopupTitle(PopupContent& content, TextField& field) {
    if (!content.setTitle(&field)) {
        const int selector = content.defaultTitleSelector() == 1 ? 1 : 0;
        field.setText(*getLocalizedText(popup_content::kDefaultTitleKeys[selector]));
    }
}

} // namespace ql
