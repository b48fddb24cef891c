#include "app/QuillonId.h"

#include <initializer_list>

namespace ql {

namespace {

std::vector<std::string>& quillonCalls() {
    static std::vector<std::string> calls;
    return calls;
}

std::function<void(const String&)>& quillonWindowListener() {
    static std::function<void(const String&)> listener;
    return listener;
}

// Calls beyond this many push out the oldest: a long run keeps a bounded record.
constexpr size_t kQuillonMaxCalls = 4096;

void quillonRecord(const char* method, std::initializer_list<std::string> args) {
    std::string text(method);
    text += '(';
    bool first = true;
    for (const std::string& arg : args) {
        if (!first) {
            text += ", ";
        }
        first = false;
        text += arg;
    }
    text += ')';
    std::vector<std::string>& calls = quillonCalls();
    if (calls.size() >= kQuillonMaxCalls) {
        calls.erase(calls.begin());
    }
    calls.push_back(std::move(text));
}

std::string quillonText(const String& s) { return std::string(s.view()); }
// A secret argument: only whether it is there and its length.
std::string quillonSecret(const String& s) {
    std::string out = "<";
    out += std::to_string(s.length());
    out += " chars>";
    return out;
}
std::string quillonFlag(bool b) { return b ? "true" : "false"; }

void quillonWindow(const String& view) {
    if (quillonWindowListener()) {
        quillonWindowListener()(view);
    }
}

} // namespace

void QuillonId::setup() { quillonRecord("setup", {}); }
void QuillonId::presentWindow(const String& view, const String& deepLink) {
    quillonRecord("presentWindow", {quillonText(view), quillonText(deepLink)});
    quillonWindow(view);
}
void QuillonId::presentInviteToPlay(const String& type, const String& payload) {
    quillonRecord("presentInviteToPlay", {quillonText(type), quillonSecret(payload)});
    quillonWindow(String());
}
void QuillonId::presentPublicProfile(const String& qlid) {
    quillonRecord("presentPublicProfile", {quillonText(qlid)});
    quillonWindow(String());
}
void QuillonId::presentChat(const String& channelId) {
    quillonRecord("presentChat", {quillonText(channelId)});
    quillonWindow(String());
}
void QuillonId::loadChat(const String& channelId) { quillonRecord("loadChat", {quillonText(channelId)}); }
void QuillonId::closeAllWindows() { quillonRecord("closeAllWindows", {}); }
void QuillonId::accountBoundWithToken(const String& qlidToken) {
    quillonRecord("accountBoundWithToken", {quillonSecret(qlidToken)});
}
void QuillonId::accountBindingFailed() { quillonRecord("accountBindingFailed", {}); }
void QuillonId::accountAlreadyBound() { quillonRecord("accountAlreadyBound", {}); }
void QuillonId::preload() { quillonRecord("preload", {}); }
void QuillonId::setOnline(bool online) { quillonRecord("setOnline", {quillonFlag(online)}); }
void QuillonId::acquireGuestAccount() { quillonRecord("acquireGuestAccount", {}); }
void QuillonId::requestProfileInfo() { quillonRecord("requestProfileInfo", {}); }
void QuillonId::reportProfileName(const String& name, const String& qlid) {
    quillonRecord("reportProfileName", {quillonText(name), quillonText(qlid)});
}
void QuillonId::reportProfileImageUrl(const String& url, const String& qlid) {
    quillonRecord("reportProfileImageUrl", {quillonText(url), quillonText(qlid)});
}
void QuillonId::createFriendRequest(const String* qlid) {
    quillonRecord("createFriendRequest", {qlid != nullptr ? quillonText(*qlid) : std::string("nil")});
}
String QuillonId::versionString() { return String(kVersion); }
void QuillonId::requestConnectedGames() { quillonRecord("requestConnectedGames", {}); }
void QuillonId::claimShopItem(const String& productId) { quillonRecord("claimShopItem", {quillonText(productId)}); }
void QuillonId::completeClaimShopItem(const String& claimToken) {
    quillonRecord("completeClaimShopItem", {quillonSecret(claimToken)});
}
void QuillonId::showErrorPopup(const String& error) { quillonRecord("showErrorPopup", {quillonText(error)}); }
void QuillonId::requestImageDataForAvatarString(const String& avatar) {
    quillonRecord("requestImageDataForAvatarString", {quillonText(avatar)});
}
void QuillonId::handleNotification(const String& payload) {
    quillonRecord("handleNotification", {quillonSecret(payload)});
}
void QuillonId::setNotificationsAllowed(bool allowed) {
    quillonRecord("setNotificationsAllowed", {quillonFlag(allowed)});
}

const std::vector<std::string>& QuillonId::calls() { return quillonCalls(); }
void QuillonId::clearCalls() { quillonCalls().clear(); }
void QuillonId::setWindowListener(std::function<void(const String&)> listener) {
    quillonWindowListener() = std::move(listener);
}

} // namespace ql
