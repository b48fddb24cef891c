#include "app/HomePopupHooks.h"

#include <memory>

#include "app/HomeMode.h"
#include "app/HomeScreen.h"
#include "app/HomeScreenHolder.h"
#include "app/SoundManager.h"
#include "home/HomeCommands.h"
#include "home/HomeContext.h"
#include "home/HomeModel.h"
#include "net/CatalogueMessage.h"
#include "net/FieldTable.h"
#include "ui/CountPopup.h"
#include "ui/FlyingItem.h"
#include "ui/PopupManager.h"
#include "ui/ScreenPopups.h"
#include "ui/SmallPanels.h"
#include "ui/TextEntryPopup.h"

namespace ql {

namespace {
const HomeScreenHolder*& hooksOwner() {
    static const HomeScreenHolder* owner = nullptr;
    return owner;
}
} // namespace

const HomeScreenHolder* homePopupHooksOwner() { return hooksOwner(); }

void installHomePopupHooks(HomeScreenHolder& holder, HomeMode& home) {
    hooksOwner() = &holder;
    FollowUpPopup::Hooks followUp;
    followUp.homeAction = [&holder] {
        if (holder.homeScreen != nullptr) {
            holder.homeScreen->leaveRoom();
        }
    };
    followUp.followUp = [] { return PopupKindRegistry::instance().create(small_panels::kMapNamePopupKind); };
    FollowUpPopup::setInstalledHooks(std::move(followUp));

    command_popup::HomeHooks commands;
    commands.queue = [&home](int target, int logValue) { home.addCommand(std::make_unique<ValueCommand>(target, logValue)); };
    commands.refreshHome = [&holder] { holder.refreshHomeScreen(0); };
    command_popup::setInstalledHomeHooks(std::move(commands));

    TextEntryPopup::setHooksMaker([&home] {
        TextEntryHooks hooks;
        const HomeContext* context = home.context();
        const HomeModel* model = context != nullptr ? context->getModel() : nullptr;
        hooks.maxLength = model != nullptr ? model->getIntValue(home_popup_hooks::kTextLengthKey, text_entry_popup::kDefaultMaxLength)
                                           : text_entry_popup::kDefaultMaxLength;
        // What the popup waits for: its text has gone out (one flag per popup).
        auto sent = std::make_shared<bool>(false);
        hooks.send = [sent](const String& text) {
            *sent = sendCatalogueMessage(home_popup_hooks::kTextMessageType,
                                         [&text](FieldRecord& fields) { fields.setText("text", text); }) ||
                    *sent;
        };
        hooks.waitedFor = [sent] { return *sent; };
        hooks.showFloatingText = [](const String& text) {
            if (PopupManager* popups = PopupManager::findInstance()) {
                popups->showFloatingText(text);
            }
        };
        return hooks;
    });

    FlyingItem::setSoundPlayer([](const GameData* row) {
        if (row != nullptr) {
            SoundManager::instance().playSound(row, -1, -1, 1.0f, 0.0f, 1.0f);
        }
    });
}

bool removeHomePopupHooks(const HomeScreenHolder& holder) {
    if (hooksOwner() != &holder) {
        return false;
    }
    hooksOwner() = nullptr;
    FollowUpPopup::setInstalledHooks({});
    command_popup::setInstalledHomeHooks({});
    TextEntryPopup::setHooksMaker(nullptr);
    FlyingItem::setSoundPlayer(nullptr);
    return true;
}

} // namespace ql
