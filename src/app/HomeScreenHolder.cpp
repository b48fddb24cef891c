#include "app/HomeScreenHolder.h"

#include "app/KakaoBridge.h"
#include "app/LineBridge.h"
#include "port/device/DeviceInfo.h"

#include "app/AccountInfo.h"
#include "app/GameInstance.h"
#include "app/HomeMode.h"
#include "app/PendingLinkRequests.h"
#include "app/SupportService.h"
#include "core/LocalizedText.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"

namespace ql {

namespace {

bool gHomeEntered = false;

std::unique_ptr<PushTokenRegistration>& registration() {
    static std::unique_ptr<PushTokenRegistration> holder;
    return holder;
}

} // namespace

bool isHomeEntered() { return gHomeEntered; }
void setHomeEntered(bool entered) { gHomeEntered = entered; }

PushTokenRegistration* pushTokenRegistration() { return registration().get(); }

PushTokenRegistration& createPushTokenRegistration() {
    if (registration() == nullptr) {
        registration() = std::make_unique<PushTokenRegistration>();
    }
    return *registration();
}

void destroyPushTokenRegistration() { registration().reset(); }

HomeScreenHolder::HomeScreenHolder(HomeMode& mode) : ModeController(&mode), home_(mode) {}

HomeScreenHolder::~HomeScreenHolder() = default;

const String& HomeScreenHolder::nameText() {
    static const String name("HomeScreenHolder");
    return name;
}

int32_t HomeScreenHolder::progressStage() const { return home_.player() != nullptr ? 2 : 0; }

void HomeScreenHolder::enter() {
    ModeController::enter();
    setHomeEntered(true);
    refreshTimer_ = 0.0f;
    PendingLinkRequests& links = PendingLinkRequests::instance();
    links.requestsInFlight = 0; // a new home: no code or tag request is waiting any more
    links.processPendingRequests(true, progressStage());
    // The account bridges start with the home, for the device's language.
    const String language(getDeviceInfo().preferredLanguage().c_str());
    if (KakaoBridge* kakao = getKakaoBridge()) {
        kakao->start(language, String());
    }
    if (LineBridge* line = getLineBridge()) {
        line->start(language, String());
    }
}

void HomeScreenHolder::leave() {
    ModeController::leave();
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->closeAll();
    }
}

void HomeScreenHolder::update(float /*screenDt*/, float dt) {
    PendingLinkRequests::instance().processPendingRequests(false, progressStage());
    refreshTimer_ += dt;
    if (refreshTimer_ >= kRefreshSeconds) {
        refreshTimer_ = 0.0f;
        if (AccountInfo* info = AccountInfo::get()) {
            info->refreshSupportUnreadCount();
            ++supportRefreshes;
        }
    }
    if (SupportService* service = currentSupportService(); service != nullptr && !service->isLinkFallback()) {
        static_cast<InAppSupportService*>(service)->update();
    }
    if (PushTokenRegistration* push = pushTokenRegistration()) {
        const GameInstance* game = GameInstance::current();
        const LongId account = game != nullptr && game->playerId() != nullptr ? *game->playerId() : home_.playerId();
        push->update(account, home_.isReady() && home_.context() != nullptr);
    }
}

void HomeScreenHolder::showAmountNotice(int32_t amount) {
    if (PopupManager* popups = getPopupManager()) {
        popups->showFloatingText(String::format(amount >= 0 ? "+%d" : "%d", amount));
        ++amountsShown;
    }
}

void HomeScreenHolder::showNoticePopup(int32_t kind, int32_t value) {
    PopupManager* popups = getPopupManager();
    if (popups == nullptr) {
        return;
    }
    const String key = String::format("TID_NOTICE_%d", kind);
    String text = *localize(key);
    if (value != 0) {
        text = text + String::format(" (%d)", value);
    }
    if (popups->showPopup(createTextPopup(kNoticePopupKind, text), true)) {
        ++noticesShown;
    }
}

void HomeScreenHolder::closeTransientPopups(int32_t /*flags*/) {
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->closeAll();
    }
}

void HomeScreenHolder::onModelChanged(intptr_t /*value*/) { ++modelChanges; }

void HomeScreenHolder::onListUpdated(const void* /*list*/) { ++listUpdates; }

void HomeScreenHolder::onRewardGranted(const void* /*object*/, int32_t amount, bool animate) {
    ++modelChanges;
    if (animate && amount != 0) {
        showAmountNotice(amount);
    }
}

void HomeScreenHolder::onIndexChanged(int32_t index) { selectedIndex = index; }

void HomeScreenHolder::onEntryChanged(const GameData* /*row*/, const HomeEntry* /*entry*/) { ++modelChanges; }

void HomeScreenHolder::onEntryRemoved(const HomeEntry* /*entry*/) { ++modelChanges; }

void HomeScreenHolder::refreshRowPanel(const GameData* row) {
    if (row != nullptr) {
        ++rowRefreshes;
    }
    onModelChanged();
}

void HomeScreenHolder::addFlyingItems(const void* source) {
    if (source != nullptr) {
        ++flyingRewards;
    }
    onModelChanged();
}

} // namespace ql
