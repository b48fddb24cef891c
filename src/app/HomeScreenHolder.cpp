#include "app/HomeScreenHolder.h"

#include "app/ClientEventSenders.h"

#include "app/KakaoBridge.h"
#include "app/LineBridge.h"
#include "port/device/DeviceInfo.h"

#include "app/AccountInfo.h"
#include "app/GameInstance.h"
#include "app/HomeMode.h"
#include "app/PendingLinkRequests.h"
#include "app/SoundManager.h"
#include "app/SupportService.h"
#include "app/TeamDraftPopup.h"
#include "app/ClientSession.h"
#include "app/LoadingState.h"
#include "core/Log.h"
#include "data/DataTables.h"
#include "data/DataTable.h"
#include "data/rows/Table41Data.h"
#include "home/HomeContext.h"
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

bool HomeScreenHolder::onScreenButton(Button* button, bool alternative) {
    return sendHomeButtonEvent(button, eventReporting, alternative);
}

void HomeScreenHolder::onButtonPressed(Button& button) {
    const auto* game = dynamic_cast<const GameButton*>(&button);
    onScreenButton(&button, game != nullptr && game->isPulsing());
}

int32_t HomeScreenHolder::progressStage() const { return home_.player() != nullptr ? 2 : 0; }

const GameData* HomeScreenHolder::chooseThemeRow(int32_t stage, int32_t themeValue) {
    DataTable* themes = DataTables::getTable(41);
    if (themes == nullptr) {
        return nullptr;
    }
    const GameData* chosen = themes->findByNameSilent(String(kDefaultThemeRow));
    if (stage > 1 && themeValue != 0) {
        const GameData* named = DataTables::getRowByGlobalIdOfTable(themeValue, 41);
        if (named != nullptr) {
            chosen = named;
        } else {
            debugLog(String::format("home theme %d is no row of the theme table; the default is used", themeValue).c_str());
        }
    }
    return chosen;
}

void HomeScreenHolder::enter() {
    ModeController::enter();
    // The theme and its music.
    const HomeContext* context = home_.context();
    const HomeModel* model = context != nullptr ? context->getModel() : nullptr;
    const GameData* fallback = DataTables::getTable(41) != nullptr
                                   ? DataTables::getTable(41)->findByNameSilent(String(kDefaultThemeRow))
                                   : nullptr;
    themeRow = chooseThemeRow(progressStage(), model != nullptr
                                                   ? model->getIntValue(kThemeModelKey, fallback != nullptr ? fallback->getGlobalId() : 0)
                                                   : 0);
    if (const auto* theme = rowCast<Table41Data>(const_cast<GameData*>(themeRow))) {
        SoundManager::instance().playMusic(theme->music.row());
    }
    setHomeEntered(true);
    refreshTimer_ = 0.0f;
    checkTimer_ = 0.0f;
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
    SoundManager::instance().stopMusic();
    ModeController::leave();
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->closeAll();
    }
}

void HomeScreenHolder::update(float screenDt, float dt) {
    PendingLinkRequests::instance().processPendingRequests(false, progressStage());
    animationPhase += 6.0f * screenDt;
    if (breadcrumbRequested) {
        // What was open when a screen or popup closed: the crash reports' trail.
        breadcrumbRequested = false;
        const PopupManager* popups = PopupManager::findInstance();
        const Popup* top = popups != nullptr ? popups->getTopPopup() : nullptr;
        int code = 10;
        if (popups != nullptr && popups->findPopupByType(6) != nullptr) {
            code = 6;
        } else if (top != nullptr && top->getKind() == 1) {
            code = 7;
        } else if (top != nullptr && top->getKind() == 73) {
            code = 8;
        }
        addBreadcrumb(String::format("home: screen closed (code %d)", code), String("app"), 1);
        ++breadcrumbsWritten;
    }
    refreshTimer_ += dt;
    if (refreshTimer_ >= kRefreshSeconds) {
        refreshTimer_ = 0.0f;
        if (AccountInfo* info = AccountInfo::get()) {
            info->refreshSupportUnreadCount();
            ++supportRefreshes;
        }
    }
    // A home that runs with the stored account shows the stored credential works: mark it (once).
    checkTimer_ += dt;
    if (checkTimer_ > kAccountCheckSeconds) {
        checkTimer_ = 0.0f;
        if (home_.isReady() && home_.session() != nullptr && home_.session()->loading().confirmStoredAccount()) {
            debugLog("home: the stored account is confirmed");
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
    // The team room's popups follow the room: the arena reveal, then the draft.
    updateTeamRoomPopups();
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
