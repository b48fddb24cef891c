/*
 * Answers small questions for the home screen's buttons from the objects passed in and the current
 * language row; a missing model, logic, room or manager gives the fallback, false or null. The
 * only state kept here is the notice flag, which requestNoticeOnNextHome sets and
 * takeNoticeOnNextHome reads and clears, so several requests before one take count once.
 */
#include "screens/home/HomeButtonRules.h"

#include "app/QLIDManager.h"
#include "data/rows/Table01Data.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"

namespace ql {

int32_t homeConfigValue(const HomeLogic* logic, int32_t id, int32_t fallback) {
    const HomeContext* context = logic != nullptr ? logic->getHomeContext() : nullptr;
    const HomeSettings* settings = context != nullptr ? context->getLinkedContext() : nullptr;
    return settings != nullptr ? settings->getConfigValue(id, fallback) : fallback;
}

namespace {
bool gNoticeOnNextHome = false;
} // namespace

void requestNoticeOnNextHome() { gNoticeOnNextHome = true; }

bool takeNoticeOnNextHome() {
    const bool pending = gNoticeOnNextHome;
    gNoticeOnNextHome = false;
    return pending;
}

int32_t openNoticeValue(int32_t config28) {
    // 0 gives 2048 and 3 gives 2051; 1024 or 2048 gives -1, so a value returned here and passed in
    // again yields nothing to send.
    const auto bits = static_cast<uint32_t>(config28);
    if ((bits & 0x800u) != 0 || (bits & 0x400u) != 0) {
        return -1;
    }
    return static_cast<int32_t>(bits | 0x800u);
}

bool isPressSampled(const HomeModel* model, const LongId& player) {
    const int32_t rate = model != nullptr ? model->getIntValue(kPressSampleRateId, 0) : 0;
    if (rate <= 0) {
        return false;
    }
    const uint32_t step = 100000u / static_cast<uint32_t>(rate);
    const uint32_t low = static_cast<uint32_t>(player.getLow());
    // A rate of 1000 makes the step 100: a low half of 300 is sampled, 250 is not. A step of 0 is
    // tested first because the modulo would divide by zero.
    return step == 0 ? low == 0 : low % step == 0;
}

const TeamRoom::Member* findOwnRoomMember(const TeamRoom* room, const LongId& player) {
    return room != nullptr ? room->findMember(player) : nullptr;
}

bool isOwnMemberReady(const TeamRoom* room, const LongId& player) {
    const TeamRoom::Member* own = findOwnRoomMember(room, player);
    return own != nullptr && own->isReady;
}

bool isWebPageOffered(const HomeModel* model, const HomeLogic* logic) {
    const Table01Data* language = getCurrentLanguage();
    return model != nullptr && language != nullptr && !language->linkUrl1.isEmpty() &&
           model->getValueOrDefault(kWebPageSwitchId) == 1 && homeConfigValue(logic, kWebPageConfigId) == 1;
}

int32_t connectionQualityBars(int32_t latencyMs) {
    if (latencyMs < 0) {
        return -1;
    }
    // Each limit belongs to the lower step: 59 gives 5 bars, 60 gives 4.
    return latencyMs < 60 ? 5 : latencyMs < 80 ? 4 : latencyMs < 100 ? 3 : latencyMs < 140 ? 2 : 1;
}

bool languageWrapsTitles() {
    const Table01Data* language = getCurrentLanguage();
    return language != nullptr && language->getName() == kWrappedTitlesLanguage;
}

bool isAccountButtonOffered() { return isServiceFeatureAvailable(); }

bool isAccountSwitchOffered(const QLIDManager* manager) {
    return isAccountButtonOffered() && manager != nullptr && manager->hasSeveralAccounts();
}

} // namespace ql
