/*
 * Builds and opens list popups, supplies the callables their buttons run, and registers the popup
 * kinds of the home. The callables work together through the popup's own fields: one marks a
 * removal as pending, and the reset later carries it out. Each captures the popup by plain
 * pointer, so none may be called after the popup is gone.
 */
#include "app/ListPopup.h"

#include "app/AppPopupKinds.h"
#include "app/HomePopupActions.h"
#include "app/HomeScreenHolder.h"
#include "app/HomeShortcuts.h"
#include "core/LocalizedText.h"
#include "home/HomeContext.h"
#include "home/HomeSettings.h"
#include "ui/PopupManager.h"

#include <tuple>

namespace ql {

std::unique_ptr<Popup> makeListPopup(int type, const String& title) { return std::make_unique<ListPopup>(type, title); }

bool openListPopupKind9(const HomeContext* context) {
    PopupManager* popups = PopupManager::findInstance();
    if (context == nullptr || popups == nullptr || context->isConfigValueBitSet(kGatedListConfigBit)) {
        return false;
    }
    return popups->showPopup(makeListPopup(kGatedListType, String()));
}

bool openScreenListPopup() {
    PopupManager* popups = PopupManager::findInstance();
    return popups != nullptr && popups->showPopup(makeListPopup(kScreenListType, String()));
}

bool ListPopup::removeEntryById(int32_t id) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->id == id) {
            entries_.erase(it);
            // Returns at once because erasing invalidates the iterator; a later entry with the
            // same id stays.
            return true;
        }
    }
    return false;
}

std::function<bool()> ListPopup::pendingFlagTest() {
    return [this] {
        const bool was = pendingFlag_;
        pendingFlag_ = false;
        return was;
    };
}

std::function<bool()> ListPopup::removalRequest() {
    return [this] {
        removalPending_ = true;
        return true;
    };
}

std::function<bool(int32_t)> ListPopup::entryReset() {
    return [this](int32_t /*id*/) {
        for (ListPopupEntry& entry : entries_) {
            entry.marked = false;
        }
        if (removalPending_) {
            // The target is read now, not when the removal was requested, so the last
            // setRemovalTarget call before the reset decides. An unknown id removes nothing, yet
            // the request is still used up.
            removeEntryById(removalId_);
            removalPending_ = false;
        }
        return true;
    };
}

std::function<int()> ListPopup::listTypeQuery() {
    return [this] { return type_; };
}

void registerListPopupKind() {
    PopupKindRegistry& registry = PopupKindRegistry::instance();
    // The check lets registration run repeatedly and keeps a kind that is already registered.
    if (!registry.isRegistered(ListPopup::kKind)) {
        registry.registerKind<ListPopup>(ListPopup::kKind, String("list"), [](int) { return makeListPopup(0, String()); });
    }
}

void registerHomePopupKinds() {
    registerListPopupKind();
    registerAppPopupKinds();
    registerHomeActionPopupKinds();
    registerListUpdatePromptKind();
    PopupKindRegistry& registry = PopupKindRegistry::instance();
    for (const auto& [kind, name, key] : {std::tuple{HomeScreenHolder::kEventPopupKind, "event_offer", "TID_EVENT_OFFER"},
                                          std::tuple{HomeScreenHolder::kOfferPopupKind, "offer", "TID_OFFER_POPUP"}}) {
        if (!registry.isRegistered(kind)) {
            // Looked up once and copied into the factory, so later popups of this kind show the
            // text as it was at registration.
            const String text = localized(String(key));
            registry.registerKind<TextPopup>(kind, String(name), [text](int k) { return createTextPopup(k, text); });
        }
    }
}

} // namespace ql
