/*
 * Picks and fills the localized message of a type, decides whether the external link is offered,
 * and keeps a list that owns its items. The link check goes from the feature kind to the session's
 * selected row, then to the test that takes that row as an argument. Each list item sits behind
 * its own pointer, so growing or shrinking the list moves pointers and not items.
 */
#include "models/ModelUtilities.h"

#include "core/LocalizedText.h"
#include "data/GameData.h"
#include "data/SelectedGameData.h"

namespace ql {

const char* messageKeyForType(int type, bool named) {
    switch (type) {
    case 0: return named ? kTypeMessageNamedKey : kTypeMessageKey;
    case 1: return kTypeMessage1Key;
    case 2: return kTypeMessage2Key;
    case 3: return kTypeMessage3Key;
    default: return kTypeMessageKey;
    }
}

String messageForType(int type, const String& text) {
    // The lookup's String may be the shared copy of a missed key: copy it before replacing.
    const String message = *getLocalizedText(messageKeyForType(type, !text.isEmpty()));
    return message.replace(String(kTypeMessagePlaceholder), text);
}

bool isExternalLinkAvailableFor(UrlOpenCheck canOpenUrl, const GameData* selectedRow) {
    // The link is tested before the row, so a missing row allows only a link that can be opened.
    if (canOpenUrl == nullptr || !canOpenUrl(String(kExternalLinkUrl))) return false;
    if (selectedRow == nullptr) return true;
    const String name = selectedRow->getNameString();
    return !(name == String(kExternalLinkBlockedRowA)) && !(name == String(kExternalLinkBlockedRowB));
}

bool isExternalLinkAvailable(UrlOpenCheck canOpenUrl) {
    return isExternalLinkAvailableFor(canOpenUrl, getSelectedGameData());
}

bool isFeatureAvailable(int kind, UrlOpenCheck canOpenUrl) {
    return kind == kExternalLinkFeature ? isExternalLinkAvailable(canOpenUrl) : true;
}

ItemList::~ItemList() = default;

ListItem& ItemList::add(ListItem item) {
    items_.push_back(std::make_unique<ListItem>(std::move(item)));
    return *items_.back();
}

bool ItemList::removeAt(size_t i) {
    if (i >= items_.size()) return false;
    // Only the pointers shift, so references that add gave for other items stay valid.
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
    return true;
}

bool ItemList::remove(const ListItem* item) {
    if (item == nullptr) return false;
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].get() == item) return removeAt(i);
    }
    return false;
}

} // namespace ql
