#include "ui/PopupKinds.h"

#include "ui/ConnectionPopup.h"
#include "ui/EntryPopups.h"
#include "ui/PopupParts.h"
#include "ui/PopupManager.h"
#include "ui/ShopShelfPopup.h"
#include "ui/TabPanelPopup.h"

namespace ql {

void registerStandardPopupKinds() {
    PopupKindRegistry& registry = PopupKindRegistry::instance();
    static_assert(kConnectionPopupKind == ConnectionPopup::kKind);
    if (!registry.isRegistered(kConnectionPopupKind)) {
        registry.registerKind<ConnectionPopup>(kConnectionPopupKind, "connection", [](int) -> std::unique_ptr<Popup> {
            return createConnectionPopup(nullptr, String(), 0);
        });
    }
    if (!registry.isRegistered(kQuitQuestionPopupKind)) {
        // The quit question is the system message panel in its mode 31, found by the kind it keeps.
        registry.registerKind<ConnectionPopup>(kQuitQuestionPopupKind, "quit_question", [](int kind) -> std::unique_ptr<Popup> {
            std::unique_ptr<ConnectionPopup> panel = createSystemMessagePanel(kQuitQuestionPopupKind);
            panel->answerAsKind(kind);
            return panel;
        });
    }
    static_assert(kShopShelfPopupKind == shop_shelf::kPopupKind);
    if (!registry.isRegistered(kShopShelfPopupKind)) {
        registry.registerKind<ShopShelfPopup>(kShopShelfPopupKind, "shop_shelf",
                              [](int) -> std::unique_ptr<Popup> { return std::make_unique<ShopShelfPopup>(kShopShelfStartCoins); });
    }
    registerEntryPopupKinds();
    if (!registry.isRegistered(TabPanelPopup::kKind)) {
        registry.registerKind<TabPanelPopup>(TabPanelPopup::kKind, "tab_panel",
                              [](int) -> std::unique_ptr<Popup> { return std::make_unique<TabPanelPopup>(); });
    }
}

void registerEntryPopupKinds() {
    PopupKindRegistry& registry = PopupKindRegistry::instance();
    if (!registry.isRegistered(entry_popups::kNameEntryKind)) {
        registry.registerKind<NameEntryPopup>(entry_popups::kNameEntryKind, "name_entry", [](int) -> std::unique_ptr<Popup> {
            return std::make_unique<NameEntryPopup>(String(), nullptr);
        });
    }
    if (!registry.isRegistered(entry_popups::kCodeRedeemKind)) {
        registry.registerKind<CodeRedeemPopup>(entry_popups::kCodeRedeemKind, "code_redeem", [](int) -> std::unique_ptr<Popup> {
            return std::make_unique<CodeRedeemPopup>(String(), CodeRedeemPopup::configuredCodeLength(), nullptr);
        });
    }
    if (!registry.isRegistered(popup_parts::kGalleryKind)) {
        registry.registerKind<GalleryPanel>(popup_parts::kGalleryKind, "gallery",
                              [](int) -> std::unique_ptr<Popup> { return std::make_unique<GalleryPanel>(); });
    }
}

bool showPopupOfKind(int kind) {
    PopupManager* popups = getPopupManager();
    if (popups == nullptr) {
        return false;
    }
    std::unique_ptr<Popup> popup = PopupKindRegistry::instance().create(kind);
    return popup != nullptr && popups->showPopup(std::move(popup), true);
}

} // namespace ql
