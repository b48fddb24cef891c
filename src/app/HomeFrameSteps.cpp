#include "app/HomeFrameSteps.h"

#include "app/GameCenterFriends.h"

#include <cstdio>

#include "app/AccountInfo.h"
#include "app/DeviceReport.h"
#include "app/GameInstance.h"
#include "app/HomeMode.h"
#include "app/QLIDManager.h"
#include "app/SupportService.h"
#include "data/rows/DataTable09.h"
#include "data/rows/Table03Data.h"
#include "home/HomeCommands.h"
#include "home/HomeContext.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"

namespace ql {

namespace {

bool gVersionCheckRequested = false;

// The range of system versions the home accepts without a notice (home values, packed a*10000+b*100+c).
constexpr int32_t kMinimumVersionKey = 79;
constexpr int32_t kMaximumVersionKey = 80;
constexpr int32_t kMinimumVersionDefault = 1000000;
constexpr int32_t kMaximumVersionDefault = 0;

} // namespace

void requestDeviceVersionCheck(bool requested) { gVersionCheckRequested = requested; }

bool isDeviceVersionCheckRequested() { return gVersionCheckRequested; }

void formatPackedSystemVersion(int32_t value, char* out, int size) {
    std::snprintf(out, static_cast<size_t>(size), "%d.%d.%d", value / 10000, (value % 10000) / 100, value % 100);
}

namespace {

// The settings table's support switch: support is on unless the table switches it off; no table, no
// support session.
bool isSupportSwitchedOn() {
    DataTable09* table = DataTable09::getRegistered();
    if (table == nullptr) {
        return false;
    }
    const Table03Data* off = table->findSetting(String("SupportOff"), false);
    return off == nullptr || !off->boolValue;
}

} // namespace

void HomeFrameSteps::enter() {
    // Customer support: the session starts when the settings switch it on; the attributes (no topic) and the
    // unread count go to it on every entry.
    if (AccountInfo* info = AccountInfo::get()) {
        if (isSupportSwitchedOn()) {
            info->startSupport();
        }
        info->sendSupportAttributes(String());
        info->refreshSupportUnreadCount();
    }
    if (gVersionCheckRequested) {
        versionCheckPending = true;
    }
    if (GameInstance* game = GameInstance::current()) {
        game->clearSamples();
    }
    if (QLIDManager* accounts = getQLIDManager()) {
        accounts->setNotificationsAllowed(true);
    }
}

void HomeFrameSteps::leave() {
    if (QLIDManager* accounts = getQLIDManager()) {
        accounts->setNotificationsAllowed(false);
    }
    if (GameInstance* game = GameInstance::current()) {
        game->reportSamples();
    }
}

void HomeFrameSteps::readyFrameStep(HomeMode& home) {
    // The sixth ready update: the chosen item is drawn again when the first indexed row's owner is flagged.
    if (readyFrames == kCommandFrame) {
        const HomeContext* context = home.context();
        const HomeSettings* progress = context != nullptr ? context->getLinkedContext() : nullptr;
        const GameData* owner = progress != nullptr ? progress->getRowAt(0) : nullptr;
        if (owner != nullptr && home.player() != nullptr && home.player()->hasStateFlag(owner)) {
            if (home.addCommand(std::make_unique<ShuffleChosenItemCommand>())) {
                ++commandsAdded;
            }
        }
    }
    if (readyFrames <= kCommandFrame) {
        ++readyFrames;
    }
}

void HomeFrameSteps::firstUpdateStep() {
    if (firstUpdateDone) {
        return;
    }
    firstUpdateDone = true;
    // Only when nothing has started the authentication yet (the game's start normally has): a second
    // start would tell the bridge again that no player is signed in and drop what it waits for.
    GameCenterFriends* gameCenter = getGameCenterFriends();
    if (gameCenter != nullptr && gameCenter->service() != nullptr && !gameCenter->service()->hasStartedAuthentication()) {
        gameCenter->authenticate();
    }
}

void HomeFrameSteps::update(HomeMode& home, float time, float dt) {
    if (GameInstance* game = GameInstance::current()) {
        game->addSample(dt * 1000.0f);
    }
    firstUpdateStep();
    if (versionCheckPending) {
        const HomeContext* context = home.context();
        const HomeModel* model = context != nullptr ? context->getModel() : nullptr;
        if (model != nullptr) {
            char low[24];
            char high[24];
            formatPackedSystemVersion(model->getIntValue(kMinimumVersionKey, kMinimumVersionDefault), low, sizeof low);
            formatPackedSystemVersion(model->getIntValue(kMaximumVersionKey, kMaximumVersionDefault), high, sizeof high);
            const String system = deviceQueryProvider().systemVersion();
            if (compareVersionTexts(system, String(low)) < 0 || compareVersionTexts(system, String(high)) >= 0) {
                if (GameInstance* game = GameInstance::current()) {
                    game->showOsNotice();
                }
            }
        }
        versionCheckPending = false;
    }
    if (lastIdleCall < time - kIdleSeconds) {
        if (AccountInfo* info = AccountInfo::get()) {
            info->refreshSupportUnreadCount();
        }
        ++idleCalls;
        lastIdleCall = time;
    }
}

} // namespace ql
