#include "app/LineBridge.h"

#include <memory>

#include "app/HomeMode.h"
#include "app/KakaoBridge.h"

namespace ql {

namespace {

std::unique_ptr<LineBridge>& lineHolder() {
    static std::unique_ptr<LineBridge> bridge;
    return bridge;
}

} // namespace

LineBridge* getLineBridge() { return lineHolder().get(); }

LineBridge& createLineBridge(const String& configA, const String& configB) {
    if (lineHolder() == nullptr) {
        lineHolder() = std::make_unique<LineBridge>(configA, configB);
    }
    return *lineHolder();
}

void destroyLineBridge() { lineHolder().reset(); }

LineBridge::LineBridge(const String& a, const String& b) : AccountBridge(line::kBindType, line::kFriendIdsType, line::kChoicePopupMode, kFriendListLine) {
    reset();
    configA = a;
    configB = b;
}

LineBridge::~LineBridge() {
    sdk_.reset();
    clearList();
    reset();
}

void LineBridge::reset() {
    AccountBridge::reset();
    configA = String();
    configB = String();
    friendRecords.clear();
}

bool LineBridge::isActive() const { return enabled_ && sdk_ != nullptr && !isHomeConfigValue15Set(); }

void LineBridge::start(const String& language, const String& country) {
    enabled_ = languageCode(language) == line::kEnabledCode || country == "JP";
    if (enabled_) {
        makeSdk();
        sdk_->setUrlScheme(line::kUrlScheme);
    }
}

void LineBridge::login() {
    if (!isActive()) {
        return;
    }
    accountName = String();
    loggedIn = false;
    clearList();
    sdk_->login();
}

void LineBridge::requestFriends() {
    if (!isActive()) {
        return;
    }
    if (!hasServiceClient_) {
        // Made once, from the two stored settings; the friends pages go through it.
        hasServiceClient_ = true;
        serviceClientConfig_ = {configA, configB};
    }
    confirmAccount();
    clearList();
    sdk_->friends(0, line::kFriendsPageSize);
}

} // namespace ql
