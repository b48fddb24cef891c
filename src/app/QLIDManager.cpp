/*
 * Runs the account service for the game: it holds the accounts known on this device and the
 * current one, and passes each change to the connection that talks to the SDK. Settings come
 * first: configure builds them from the shipped text, and applySettings creates the connection,
 * names the environment and loads the accounts. Stored values go through the keychain cache under
 * a prefix made from the environment's name, so the environment has to be set before they are
 * read. Account changes update the list in memory, save it and then tell the connection.
 * Presences, pictures, purchases and shop items arrive from the SDK side and are kept here for the
 * game to read.
 */
#include "app/QLIDManager.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/random.h>

#include "app/DebugOptions.h"
#include "app/GameInstance.h"
#include "app/SupportService.h"
#include "app/WebQLIDManager.h"
#include "core/Log.h"
#include "home/PlayerInfo.h"
#include "app/CodedBreadcrumbs.h"
#include "core/StringBuilder.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"
#include "data/SavedTable40Rows.h"
#include "data/KeychainFlags.h"
#include "files/PendingSignIn.h"
#include "files/PendingSignInTexts.h"
#include "port/keychain/KeychainCache.h"
#include "render/ImagePixels.h"
#include "render/TextureSlot.h"

namespace ql {

namespace {
// Set by setQLIDManager and not owned here: nothing in this code deletes it. It is null until a
// manager is set, so the callers below test it.
QLIDManager* g_qlidManager = nullptr;

// Reads n random bytes from the kernel's generator; false when it cannot answer.
bool qlidRandomBytes(unsigned char* out, size_t n) {
    size_t got = 0;
    while (got < n) {
        // The kernel may hand out fewer bytes than asked, so the loop asks again for the rest,
        // starting behind what it already has.
        const ssize_t r = ::getrandom(out + got, n - got, 0);
        if (r < 0) {
            // A signal can interrupt the call before any byte arrives; that is no failure, and the
            // same request is repeated.
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        got += static_cast<size_t>(r);
    }
    return true;
}

} // namespace

QLIDManager* getQLIDManager() { return g_qlidManager; }

// Draws 32 random bytes a round and keeps those that map evenly onto the alphabet. The answer is
// either a full identifier or an empty text, never a shortened one.
String QLIDManager::makeDeviceId() {
    // The size of the array counts its closing zero, which is not a letter to choose from.
    constexpr int kAlphabetSize = sizeof kDeviceIdAlphabet - 1;
    static_assert(kAlphabetSize == 62);
    // Bytes of 248 and above are dropped, so every character is equally likely (248 = 4 x 62).
    constexpr int kLimit = 256 - 256 % kAlphabetSize;
    std::string id;
    unsigned char bytes[32];
    // Eight rounds give at most 256 bytes, so the loop ends even if an unusual number of them are
    // dropped.
    for (int round = 0; round < 8 && static_cast<int>(id.size()) < kDeviceIdLength; ++round) {
        if (!qlidRandomBytes(bytes, sizeof bytes)) {
            reportError("account service: no random source for the device identifier", false);
            return String();
        }
        for (const unsigned char b : bytes) {
            if (b < kLimit && static_cast<int>(id.size()) < kDeviceIdLength) {
                // Byte 61 gives the last character, 62 starts again at the first, and 247, the
                // highest byte kept, gives the last again (247 = 3 x 62 + 61).
                id += kDeviceIdAlphabet[b % kAlphabetSize];
            }
        }
    }
    return static_cast<int>(id.size()) == kDeviceIdLength ? String(id.c_str()) : String();
}

bool QLIDManager::isDeviceIdForm(const String& text) {
    if (text.length() != kDeviceIdLength) {
        return false;
    }
    for (const char c : text.view()) {
        // strchr also finds the closing zero of the alphabet, so a zero byte inside the text would
        // pass without the second test.
        if (std::strchr(kDeviceIdAlphabet, c) == nullptr || c == '\0') {
            return false;
        }
    }
    return true;
}

// Gives the stored identifier if it has the right form, else makes and stores a new one. The
// entry's name carries no environment prefix, so the environments share one identifier. The
// reference is to the member and changes with the next call that replaces it.
const String& QLIDManager::ensureDeviceId() {
    KeychainCache& keychain = KeychainCache::instance();
    const String stored(keychain.cachedKeychainRead(kDeviceIdEntry).c_str());
    if (isDeviceIdForm(stored)) {
        deviceId_ = stored;
        return deviceId_;
    }
    deviceId_ = makeDeviceId();
    // Without a random source nothing is written, so the next call finds no valid entry and tries
    // again.
    if (!deviceId_.isEmpty()) {
        keychain.cachedKeychainWrite(kDeviceIdEntry, std::string(deviceId_.view()));
    }
    return deviceId_;
}

bool QLIDManager::listAllows(const std::vector<String>& allowed, const String& value) {
    for (const String& entry : allowed) {
        // An unknown value, given as an empty text, is admitted by the allow-all entry alone; it
        // does not match an empty entry in the list.
        if (entry == kAllowAll || (!value.isEmpty() && entry == value)) {
            return true;
        }
    }
    return false;
}

// Off is stored as a missing entry rather than as a second value, which is why the reader below
// first asks whether the entry exists.
void QLIDManager::storeSocialFlag(bool on) {
    if (on) {
        writeKeychainEntry(String(kSocialFlagEntry), String(kSocialFlagValue));
    } else {
        deleteKeychainEntry(String(kSocialFlagEntry));
    }
}

bool QLIDManager::isSocialFlagStored() {
    const String name(kSocialFlagEntry);
    return keychainEntryExists(name) && readKeychainEntry(name).equalsIgnoreCase(kSocialFlagValue);
}

// One season record shared by all callers, created at the first call. It is handed out by
// reference, so what one caller writes the others see.
QLIDSeasonInfo& QLIDManager::currentSeason() {
    static QLIDSeasonInfo season;
    return season;
}

void QLIDManager::loadAccounts() {
    accounts.clear();
    for (QLIDAccountEntry& entry : accountsFromJsonText(readStored(String(kAccountsEntry)))) {
        // An account without an e-mail is not taken over; accountsToJsonText leaves such entries
        // out as well.
        if (!entry.email.isEmpty()) {
            accounts.push_back(std::move(entry));
        }
    }
}

void QLIDManager::saveAccounts() {
    // Error texts are left out of what is saved: an error set on an entry lasts in memory until
    // the list is loaded again.
    writeStored(String(kAccountsEntry), accountsToJsonText(accounts, false));
}

// Accounts stored without an identifier get it from the claim inside their own token. A token that
// yields none leaves the entry as it was, and the list is written back only when at least one
// entry was filled.
void QLIDManager::fillMissingQlids() {
    bool filled = false;
    for (QLIDAccountEntry& entry : accounts) {
        if (entry.qlid.isEmpty()) {
            entry.qlid = tokenClaim(entry.qlidToken, qlid::kQlidClaim);
            filled = filled || !entry.qlid.isEmpty();
        }
    }
    if (filled) {
        saveAccounts();
    }
}

namespace {
constexpr const char* kQlidRegistrationEmailKey = "email";
constexpr const char* kQlidRegistrationMarketingKey = "marketing";

std::string qlidJsonText(const JsonNode& node) {
    StringBuilder out(128);
    node.writeTo(out);
    return std::string(out.toString().view());
}
} // namespace

void QLIDManager::setTutorialComplete() {
    writeStored(String(kTutorialEntry), String(qlidJsonText(JsonBoolean(true)).c_str()));
}

// A text that is too long, does not parse or is not a JSON boolean counts as not complete.
bool QLIDManager::isTutorialComplete() {
    const String stored = readStored(String(kTutorialEntry));
    const std::string_view text = stored.view();
    // The length is tested before parsing, so an oversized entry costs no parsing work.
    if (text.size() > qlid::kMaxTokenBytes) {
        return false;
    }
    std::unique_ptr<JsonNode> node(parseJsonStrict(text.data(), text.size()));
    const JsonBoolean* flag = node ? node->asBoolean() : nullptr;
    return flag != nullptr && flag->getValue();
}

void QLIDManager::setPendingRegistration(const String& email, bool acceptMarketing) {
    JsonObject object;
    object.add(kQlidRegistrationEmailKey, new JsonString(email));
    object.add(kQlidRegistrationMarketingKey, new JsonBoolean(acceptMarketing));
    writeStored(String(kPendingRegistrationEntry), String(qlidJsonText(object).c_str()));
}

// The two results are written only when the answer is true; on false the caller's variables keep
// their values.
bool QLIDManager::getPendingRegistration(String& email, bool& acceptMarketing) {
    const String stored = readStored(String(kPendingRegistrationEntry));
    const std::string_view text = stored.view();
    if (text.size() > qlid::kMaxTokenBytes) {
        return false;
    }
    std::unique_ptr<JsonNode> node(parseJsonStrict(text.data(), text.size()));
    const JsonObject* object = node ? node->asObject() : nullptr;
    const JsonString* address = object != nullptr ? object->getString(kQlidRegistrationEmailKey) : nullptr;
    // Both members are written together: a value without either is not a registration of ours.
    const JsonBoolean* marketing = object != nullptr ? object->getBool(kQlidRegistrationMarketingKey) : nullptr;
    if (address == nullptr || marketing == nullptr) {
        return false;
    }
    email = address->text();
    acceptMarketing = marketing->getValue();
    return true;
}

String QLIDManager::pendingLoginClaim(NQLIDManager* connection) {
    // This forced view is meant to run without the account's claim, so the token is not even read.
    // Without a connection no view is forced and the claim is used.
    if (connection != nullptr && connection->forcedView.equalsIgnoreCase(kClaimFreeView)) {
        return String();
    }
    return tokenClaim(gameAccountToken(), kGameAccountClaim);
}

namespace {

// The pending sign-in record's view of the manager: its stored values, and the game account token's
// claim while the connection's forced view does not leave the claim out.
class PendingLoginStore final : public IAccountStore {
public:
    // Holds a reference and a plain pointer, so it must not outlive the call it is made for; both
    // users below keep it on the stack.
    PendingLoginStore(QLIDManager& manager, NQLIDManager* connection) : manager_(manager), connection_(connection) {}
    String readText(const String& name) override { return manager_.readStored(name); }
    // writeStored gives no result, so the answer is true whatever the keychain did.
    bool writeText(const String& name, const String& text) override {
        manager_.writeStored(name, text);
        return true;
    }
    String stateText() override {
        // The same test as in pendingLoginClaim; the two must stay alike, or the recorded state
        // and the claim would disagree about the view.
        const bool claimFree =
            connection_ != nullptr && connection_->forcedView.equalsIgnoreCase(QLIDManager::kClaimFreeView);
        return String(claimFree ? pending_sign_in_texts::kSignedOutState : kSignedInState);
    }
    String currentToken() override { return manager_.gameAccountToken(); }

private:
    static constexpr const char* kSignedInState = "signedIn";
    QLIDManager& manager_;
    NQLIDManager* connection_;
};

} // namespace

void QLIDManager::setPendingLogin(NQLIDManager* connection, const String& email, bool rememberMe) {
    PendingLoginStore store(*this, connection);
    writePendingSignIn(store, email, rememberMe);
}

// As with the registration, the results are left untouched when there is no pending sign-in to
// read.
bool QLIDManager::getPendingLogin(NQLIDManager* connection, String& email, bool& rememberMe) {
    PendingLoginStore store(*this, connection);
    const std::optional<PendingSignIn> pending = readPendingSignIn(store);
    if (!pending) {
        return false;
    }
    email = pending->email;
    rememberMe = pending->rememberMe;
    return true;
}

void QLIDManager::clearPendingLogin() { removeStored(String(kPendingLoginEntry)); }

void QLIDManager::clearPendingRegistration() { removeStored(String(kPendingRegistrationEntry)); }

// The service's shipped settings. The region lists admit every region; the social side is on for this
// game; the SDK runs against its staging back end until the live service is configured.
const char* const QLIDManager::kSettingsText =
    "{\"sdkConfig\":\"ql-client\",\"native\":true,\"enabled\":true,\"sdkEnvironment\":\"staging\","
    "\"testMode\":false,\"game\":\"ql\",\"versionSuffix\":\"\",\"helpLink\":\"\",\"language\":\"en\","
    "\"promptRegions\":[\"*\"],\"socialRegions\":[\"*\"],\"socialGames\":[\"ql\"],\"severalAccounts\":true,"
    "\"pauseWhileOpen\":false,\"purchases\":true,\"preload\":true}";

// The order of the names is fixed by the callers' slot numbers: configure relies on 2 being
// production and 4 being local. A slot outside 0 to 4 gives the default name.
const char* QLIDManager::environmentNameOf(int slot) {
    static constexpr const char* kNames[] = {"development", "test", "production", "staging", "local"};
    return slot >= 0 && slot < 5 ? kNames[slot] : kDefaultEnvironmentName;
}

// The same rule as the list version above, read straight from the settings. A missing list admits
// nobody, and members that are not texts are passed over.
bool QLIDManager::listAllows(const JsonObject& settings, const char* key, const String& value) {
    const JsonArray* list = settings.getArray(key);
    if (list == nullptr) {
        return false;
    }
    for (int i = 0; i < list->size(); ++i) {
        const JsonNode* node = list->get(i);
        const JsonString* entry = node != nullptr ? node->asString() : nullptr;
        if (entry != nullptr && (entry->text() == kAllowAll || (!value.isEmpty() && entry->text() == value))) {
            return true;
        }
    }
    return false;
}

// Starts from the shipped settings, adds what depends on the environment slot and the stored
// region, and hands the result to applySettings. The switches are settled before that last call,
// since it creates the connection.
void QLIDManager::configure(int environmentSlot) {
    const std::string_view text(kSettingsText);
    std::unique_ptr<JsonNode> parsed(parseJsonStrict(text.data(), text.size()));
    std::unique_ptr<JsonObject> settings;
    if (parsed != nullptr && parsed->asObject() != nullptr) {
        // The node is known to be an object by now, so releasing it and taking its object view
        // moves the ownership without losing the node.
        settings.reset(parsed.release()->asObject());
    } else {
        reportError("account service: the shipped settings are not a JSON object", true);
        settings = std::make_unique<JsonObject>();
    }
    // Written before applySettings runs, because that call copies the text settings for readers
    // that look them up by name.
    settings->setString(kEnvironmentSettingKey, String(environmentNameOf(environmentSlot)));
    const String region = readKeychainEntry(String(kRegionEntry));
    promptFlag = listAllows(*settings, kPromptRegionsKey, region);
    settings->setBool(kPromptKey, promptFlag);
    // Slots 2 (production) and 4 (local) get the staging tools in a developer build only. Slot 3,
    // staging, gets them in any build.
    stagingTools = DebugOptions::developerBuild() || (environmentSlot != 2 && environmentSlot != 4);
    settings->setBool(kStagingToolsKey, stagingTools);
    // Both lists must agree: the region has to be admitted and this game has to be named.
    const bool social = listAllows(*settings, kSocialRegionsKey, region) &&
                        listAllows(*settings, kSocialGamesKey, String(kGameName));
    storeSocialFlag(social);
    onSocialSwitch(social);
    severalAccountsEnabled = settings->getBoolOr(kSeveralAccountsKey, false);
    onGameSwitches(settings->getBoolOr(kPauseWhileOpenKey, false), settings->getBoolOr(kPurchasesKey, false));
    // Must stay last: the settings are moved away here and the local pointer is empty afterwards.
    applySettings(std::move(settings));
}

// Uses the shipped settings with the service switched off. applySettings still creates a
// connection from them, but stops before the device identifier, the environment and the
// connection's setup.
void QLIDManager::applySwitchedOffSettings() {
    const std::string_view text(kSettingsText);
    std::unique_ptr<JsonNode> parsed(parseJsonStrict(text.data(), text.size()));
    std::unique_ptr<JsonObject> settings;
    if (parsed != nullptr && parsed->asObject() != nullptr) {
        settings.reset(parsed.release()->asObject());
    } else {
        settings = std::make_unique<JsonObject>();
    }
    settings->setBool(kEnabledKey, false);
    promptFlag = false;
    applySettings(std::move(settings));
}

// Takes over the settings, replaces the connection and, if the service is enabled, brings it up.
// The steps depend on each other: the environment needs the settings in place, and the
// connection's setup needs the environment and its accounts.
void QLIDManager::applySettings(std::unique_ptr<JsonObject> settings) {
    if (settings == nullptr) {
        settings = std::make_unique<JsonObject>();
    }
    if (settings->getStringRef(kSdkConfigKey).isEmpty()) {
        reportError("account service: the settings name no SDK configuration", true);
    }
    const bool native = settings->getBoolOr(kNativeKey, false);
    // The old connection is destroyed before the new one is built, so the two never exist side by
    // side.
    connection.reset();
    if (native) {
        connection = std::make_unique<NQLIDManager>(this);
    } else {
        connection = std::make_unique<WebQLIDManager>(this);
    }
    settings_ = std::move(settings);
    // The string settings the connections and the pages read by name.
    settingStrings.clear();
    for (int i = 0; i < settings_->size(); ++i) {
        const JsonNode* node = settings_->childAt(i);
        // Only members that are texts are copied; switches and lists stay in the settings object
        // and have to be read there.
        if (const JsonString* value = node != nullptr ? node->asString() : nullptr) {
            settingStrings.emplace(std::string(settings_->keyAt(i).view()), value->text());
        }
    }
    enabled = settings_->getBoolOrReport(kEnabledKey);
    // Switched off, the service keeps its connection object and its settings, but nothing below is
    // run for them.
    if (!enabled) {
        return;
    }
    // Added after the copy above, so the identifier is found in the settings object and not among
    // the copied texts.
    settings_->setString(kDeviceIdKey, ensureDeviceId());
    const String sdkEnvironment = settings_->getStringOr(kSdkEnvironmentKey, String());
    clearDeeplink();
    // Reads the production and staging-tool switches from the settings and, for a new environment,
    // loads its accounts, so it comes after the settings are stored and before the connection
    // starts.
    setEnvironment(sdkEnvironment);
    liveService = !settings_->getBoolOr(kTestModeKey, false);
    connection->setup();
    // The accounts were loaded while the connection was not yet set up, so it is told about them
    // now.
    connection->accountsChanged();
    setAppCrashReportTag(String(kVersionTag), connection->versionString());
}

// Finds out whether the game last ran against another environment and, if so, resets the account
// state. Enabled developer options decide first, then an enabled service, and the plain
// environment is what remains.
bool QLIDManager::checkEnvironmentChange(GameInstance& game) {
    DebugOptions* options = getDebugOptions();
    const QLIDManager* manager = getQLIDManager();
    const char* environment = options != nullptr && options->enabled() ? kDeveloperEnvironment
                              : manager != nullptr && manager->enabled ? kServiceEnvironment
                                                                       : kPlainEnvironment;
    KeychainCache& keychain = KeychainCache::instance();
    const std::string old = keychain.cachedKeychainRead(kEnvironmentEntry);
    // No stored name, as on a first start, is not a change: there is no earlier environment whose
    // state would have to go.
    const bool changed = !old.empty() && old != environment;
    if (changed) {
        game.resetAccountState();
        if (options != nullptr) {
            writeKeychainEntry(String(kEnvironmentResetFlag), String("1"));
        }
    }
    // Stored on every call, so asking again with the same environment answers false.
    keychain.cachedKeychainWrite(kEnvironmentEntry, environment);
    return changed;
}

// Compares and stores a name given by the caller and resets nothing. It shares its entry with the
// overload above, so each sees what the other stored last.
bool QLIDManager::checkEnvironmentChange(const String& environment) {
    KeychainCache& keychain = KeychainCache::instance();
    const std::string old = keychain.cachedKeychainRead(kEnvironmentEntry);
    const bool changed = !old.empty() && old != environment.view();
    keychain.cachedKeychainWrite(kEnvironmentEntry, std::string(environment.view()));
    return changed;
}
void setQLIDManager(QLIDManager* manager) { g_qlidManager = manager; }

// Two codes of the game differ from the language tags wanted here: JP becomes ja and CN becomes
// zh-Hans. Any other code is kept as given.
void QLIDManager::setLanguage(const String& code) {
    if (code == "JP") {
        language_ = String("ja");
    } else if (code == "CN") {
        language_ = String("zh-Hans");
    } else {
        language_ = code;
    }
}

QLIDManager::QLIDManager() = default;

void QLIDManager::onServerFriendEntries(std::vector<std::unique_ptr<PlayerInfo>>& players) {
    if (PlatformFriendList* platform = getPlatformFriendList()) {
        platform->replaceAll(players);
    }
    // The list is emptied with or without a platform list, so the caller's vector holds no players
    // afterwards.
    players.clear();
}

// Takes this manager's own picture holders out of the lookup before they are freed with the
// requests.
QLIDManager::~QLIDManager() {
    for (const auto& [key, holder] : avatarRequests_) {
        const auto it = imageHolders_.find(key);
        // setImageHolder may have put another holder under the same key since; that one is not
        // ours and stays registered.
        if (it != imageHolders_.end() && it->second == holder.get()) {
            imageHolders_.erase(it);
        }
    }
}

// Asks for a picture once per avatar text: the entry made here stays, and later calls with the
// same text return at once.
void QLIDManager::requestAvatar(const String& avatar) {
    const std::string key(avatar.view());
    if (key.empty() || avatarRequests_.count(key) != 0) {
        return;
    }
    // The extra level of pointer gives the holder an address that does not move when the map
    // changes; the lookup keeps that address.
    auto holder = std::make_unique<std::unique_ptr<TextureSlot>>();
    // Registered before the request goes out, so a picture delivered during the call already finds
    // its holder.
    setImageHolder(avatar, holder.get());
    avatarRequests_.emplace(key, std::move(holder));
    if (connection != nullptr) {
        connection->requestImageDataForAvatarString(avatar);
    }
}

// Looking up the avatar also starts loading its picture, so a caller can draw with findAvatarImage
// in a later frame. An unknown player gives an empty text and no request.
String QLIDManager::avatarForPlayer(const LongId& playerId) {
    String avatar;
    if (playerId == currentPlayerId) {
        avatar = profileAvatar;
    } else if (const PlatformFriendList::Entry* entry = findFriendEntry(playerId)) {
        avatar = entry->pictureKey;
    }
    if (!avatar.isEmpty()) {
        requestAvatar(avatar);
    }
    return avatar;
}

// Null means either that the avatar was never requested or that its picture has not arrived yet.
const TextureSlot* QLIDManager::findAvatarImage(const String& avatar) const {
    const auto it = avatarRequests_.find(std::string(avatar.view()));
    return it != avatarRequests_.end() ? it->second->get() : nullptr;
}

// Owns the payload and frees it on return, also when the service is not ready; such a notification
// is not kept for later.
void QLIDManager::handleNotificationPayload(std::unique_ptr<String> payload) {
    if (payload == nullptr) {
        reportError("account service: a notification without a payload", false);
        return;
    }
    if (enabled && isReady() && connection != nullptr) {
        connection->handleNotification(*payload);
        ++notificationsHandled;
    }
}

// A plain search through the platform list. The pointer leads into that list, so it must not be
// kept past the next replacement of the entries.
const PlatformFriendList::Entry* QLIDManager::findFriendEntry(const LongId& playerId) const {
    if (const PlatformFriendList* list = getPlatformFriendList()) {
        for (const PlatformFriendList::Entry& entry : list->entries()) {
            if (entry.playerId == playerId) {
                return &entry;
            }
        }
    }
    return nullptr;
}

String QLIDManager::firstLinkedFriend() const {
    for (const auto& [qlid, records] : presences) {
        for (const QLIDFriendPresence& record : records) {
            if (record.currentGameOnline) {
                return String(qlid.c_str());
            }
        }
    }
    return String();
}

// Turns the short names prod and stage into the service's own and keeps other names. It changes
// the copied text only: the settings object, the key prefix and the loaded accounts stay as they
// are.
void QLIDManager::setEnvironmentSetting(const String& name) {
    const String value = name == "prod" ? String(kProductionEnvironment) : name == "stage" ? String("staging") : name;
    settingStrings[kEnvironmentSettingKey] = value;
}

void QLIDManager::openWindow(const String& viewName) {
    // A pending deep link goes with this opening only; without one any old link text is dropped.
    if (!deepLinkPending) {
        clearDeeplink();
    }
    // Taken back before the checks below: update calls this method while the flag is set, so a
    // refused opening would otherwise be tried again at every update.
    deepLinkPending = false;
    // Naming a view replaces the one that was waiting; an empty name leaves the waiting view in
    // place.
    if (!viewName.isEmpty()) {
        pendingViewText = String();
    }
    if (!enabled) {
        return;
    }
    // The direct view is the one that may open before the service is ready.
    if (viewName != kDirectView && !isReady()) {
        debugLog("account service: the window is not ready yet");
        return;
    }
    ++windowOpens_;
    if (connection != nullptr) {
        connection->presentWindow(viewName); // tells onWindowOpened itself
        return;
    }
    // Without a connection the manager presents the window itself and has to report the opening
    // too.
    presentWindow(viewName);
    onWindowOpened();
}

void QLIDManager::openPublicProfile(const String& qlid) {
    clearDeeplink();
    if (enabled && isReady() && connection != nullptr) {
        ++windowOpens_;
        connection->presentPublicProfile(qlid);
    }
}

void QLIDManager::openChatWindow(const String& channelId) {
    clearDeeplink();
    if (enabled && isReady() && connection != nullptr) {
        ++windowOpens_;
        connection->presentChat(channelId);
    }
}

void QLIDManager::openWindowWithInvite(const String& type, const String& payload) {
    clearDeeplink();
    if (enabled && isReady() && connection != nullptr) {
        ++windowOpens_;
        connection->presentInviteToPlay(type, payload);
    }
}

void QLIDManager::requestProfileInfoIfReady() {
    if (enabled && isReady() && connection != nullptr) {
        ++profileInfoRequests;
        connection->requestProfileInfo();
        return;
    }
    // A request that cannot be sent is answered as failed at once, so whoever waits for the
    // profile is not left waiting.
    onProfileInfoFailed();
    onProfileInfoFailedDone();
}

// Keeps the address without owning it: the holder has to live as long as it is registered. A
// second holder for the same key replaces the first.
void QLIDManager::setImageHolder(const String& key, std::unique_ptr<TextureSlot>* holder) {
    imageHolders_[std::string(key.view())] = holder;
}

// Turns the delivered pixels into a 64 x 64 texture and puts it in the holder registered for the
// key. A picture nobody registered for is dropped.
void QLIDManager::onImageLoaded(const uint8_t* pixels, uint64_t byteCount, int width, int height, const String& key) {
    auto found = imageHolders_.find(std::string(key.view()));
    if (found == imageHolders_.end() || found->second == nullptr) {
        return;
    }
    auto slot = std::make_unique<TextureSlot>();
    // Each pixel takes four bytes, so 128 x 128 needs exactly 65536. Widening before multiplying
    // matters: 40000 x 40000 x 4 is 6400000000 and would not fit in 32 bits. The sign test comes
    // first, since a negative size would turn into a huge number.
    if (width > 0 && height > 0 && byteCount == static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4) {
        const MappedBuffer thumbnail =
            makeCentredThumbnail(pixels, byteCount, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
        if (!thumbnail.empty()) {
            slot->createFromPixels(64, 64, 4, thumbnail, 1, 1);
        }
    } else {
        reportError(String::format("account image: %llu bytes for %d x %d pixels",
                                   static_cast<unsigned long long>(byteCount), width, height));
    }
    // Reached for bad data as well: the holder then gets a slot without a picture in place of the
    // old one.
    std::unique_ptr<TextureSlot>& holder = *found->second;
    if (holder != nullptr) {
        // The old slot is destroyed explicitly before the assignment below frees the object.
        holder->destroy();
    }
    holder = std::move(slot);
}

namespace {

// Accepts the URL-safe and the standard alphabet alike, so - and + both mean 62. Anything else,
// the padding sign included, gives -1.
int qlidBase64Value(char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '-' || c == '+') {
        return 62;
    }
    if (c == '_' || c == '/') {
        return 63;
    }
    return -1;
}

// Decodes up to the first character outside the alphabet, which is how padding ends the text. No
// error is reported; the caller finds out when the result does not parse.
std::string qlidBase64Decode(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 4 * 3 + 3);
    uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        const int v = qlidBase64Value(c);
        if (v < 0) {
            break;
        }
        bits = (bits << 6) | static_cast<uint32_t>(v);
        // Four characters carry 24 bits, which make three bytes.
        if (++count == 4) {
            out += static_cast<char>((bits >> 16) & 0xff);
            out += static_cast<char>((bits >> 8) & 0xff);
            out += static_cast<char>(bits & 0xff);
            bits = 0;
            count = 0;
        }
    }
    // Two characters left over carry 12 bits: one byte and four filler bits. For QQ the value is
    // 16 x 64 + 16 = 1040, and shifted right by four that is 65, the letter A.
    if (count == 2) {
        out += static_cast<char>((bits >> 4) & 0xff);
    } else if (count == 3) {
        out += static_cast<char>((bits >> 10) & 0xff);
        out += static_cast<char>((bits >> 2) & 0xff);
    }
    return out;
}

} // namespace

// Cuts out the part between the first and the last separator, decodes it and reads one text member
// of the JSON object inside. Whatever goes wrong on the way gives an empty text.
String tokenClaim(const String& token, const char* claim) {
    const std::string_view text = token.view();
    if (claim == nullptr || text.size() > qlid::kMaxTokenBytes) {
        return String();
    }
    const size_t first = text.find(qlid::kTokenSeparator);
    const size_t last = text.rfind(qlid::kTokenSeparator);
    // With a single separator first and last are the same place and there is no middle part. A
    // separator at the very start would mean an empty first part.
    if (first == std::string_view::npos || first == 0 || last == 0 || last <= first) {
        return String();
    }
    // For parts of 2, 4 and 2 characters and a one-character separator, first is 2 and last is 7:
    // start is 3 and four characters are decoded.
    const size_t start = first + std::string_view(qlid::kTokenSeparator).size();
    const std::string body = qlidBase64Decode(text.substr(start, last - start));
    std::unique_ptr<JsonNode> root(parseJsonStrict(body.data(), body.size()));
    const JsonObject* claims = root ? root->asObject() : nullptr;
    if (claims == nullptr) {
        return String();
    }
    const JsonString* value = claims->getString(claim);
    return value != nullptr ? value->text() : String();
}

// Writes one object of accounts, each under its identifier or, while that is unknown, under its
// e-mail. accountsFromJsonText reads the members and not these outer names, so the fallback does
// no harm.
String accountsToJsonText(const std::vector<QLIDAccountEntry>& entries, bool withErrors) {
    JsonObject root;
    for (const QLIDAccountEntry& entry : entries) {
        if (entry.email.isEmpty()) {
            continue;
        }
        auto* object = new JsonObject();
        object->add(qlid::kQlidKey, new JsonString(entry.qlid));
        object->add(qlid::kEmailKey, new JsonString(entry.email));
        if (!entry.appAccount.isEmpty()) {
            object->add(qlid::kAppAccountKey, new JsonString(entry.appAccount));
        }
        object->add(qlid::kTokenKey, new JsonString(entry.qlidToken));
        // Only the exception is written: an account without this member is a remembered one.
        if (!entry.rememberMe) {
            object->add(qlid::kNotRememberedKey, new JsonBoolean(true));
        }
        if (withErrors && !entry.error.isEmpty()) {
            object->add(qlid::kErrorKey, new JsonString(entry.error));
        }
        root.add(entry.qlid.isEmpty() ? entry.email : entry.qlid, object);
    }
    StringBuilder out(128);
    root.writeTo(out);
    return out.toString();
}

std::vector<QLIDAccountEntry> accountsFromJsonText(const String& text) {
    std::vector<QLIDAccountEntry> entries;
    const std::string_view bytes = text.view();
    if (bytes.empty() || bytes.size() > qlid::kMaxAccountsBytes) {
        return entries;
    }
    std::unique_ptr<JsonNode> root(parseJsonStrict(bytes.data(), bytes.size()));
    const JsonObject* object = root ? root->asObject() : nullptr;
    if (object == nullptr) {
        return entries;
    }
    // Reading stops once the list is full; members that are not objects do not count towards the
    // limit.
    for (int i = 0; i < object->size() && entries.size() < qlid::kMaxAccounts; ++i) {
        JsonNode* child = object->childAt(i);
        const JsonObject* member = child != nullptr ? child->asObject() : nullptr;
        if (member == nullptr) {
            continue;
        }
        QLIDAccountEntry entry;
        // A missing member, or one that is not a text, reads as empty. Inside the loop this name
        // hides the parameter, which has been parsed by now.
        auto text = [member](const char* key) {
            const JsonString* value = member->getString(key);
            return value != nullptr ? value->text() : String();
        };
        entry.qlid = text(qlid::kQlidKey);
        entry.email = text(qlid::kEmailKey);
        entry.appAccount = text(qlid::kAppAccountKey);
        entry.qlidToken = text(qlid::kTokenKey);
        entry.error = text(qlid::kErrorKey);
        // The member's presence decides, not its value, matching how it is written above.
        entry.rememberMe = !member->has(qlid::kNotRememberedKey);
        entries.push_back(std::move(entry));
    }
    return entries;
}

// The prefix belongs to the current environment, so the same name leads to different entries after
// setEnvironment. The write, remove and test methods below build their keys in the same way and
// must stay in step.
String QLIDManager::readStored(const String& name) {
    const std::string key = std::string(keyPrefix.view()) + std::string(name.view());
    return String(KeychainCache::instance().cachedKeychainRead(key).c_str());
}

void QLIDManager::writeStored(const String& name, const String& value) {
    const std::string key = std::string(keyPrefix.view()) + std::string(name.view());
    KeychainCache::instance().cachedKeychainWrite(key, std::string(value.view()));
}

void QLIDManager::removeStored(const String& name) {
    KeychainCache::instance().cachedKeychainRemove(std::string(keyPrefix.view()) + std::string(name.view()));
}

bool QLIDManager::hasStored(const String& name) {
    return KeychainCache::instance().cachedKeychainHas(std::string(keyPrefix.view()) + std::string(name.view()));
}

void QLIDManager::clearPendingValues() {
    removeStored(String(kPendingLoginEntry));
    removeStored(String(kPendingRegistrationEntry));
}

// Either value is enough for a match and the first entry that fits wins; empty values match
// nothing. The pointer leads into the account list and is invalid once an entry is added or
// erased.
QLIDAccountEntry* QLIDManager::findAccount(const String& qlid, const String& email) {
    for (QLIDAccountEntry& entry : accounts) {
        if ((!qlid.isEmpty() && entry.qlid == qlid) || (!email.isEmpty() && entry.email == email)) {
            return &entry;
        }
    }
    return nullptr;
}

QLIDAccountEntry* QLIDManager::findCurrentAccount() {
    // The current account is stored as a reference, by identifier or by e-mail, and looked up
    // again each time, so it disappears by itself when its entry leaves the list.
    return findAccount(readStored(String(kCurrentIdEntry)), readStored(String(kCurrentEmailEntry)));
}

String QLIDManager::currentQlid() {
    const QLIDAccountEntry* entry = findCurrentAccount();
    return entry != nullptr ? entry->qlid : String();
}

String QLIDManager::currentQlidToken() {
    const QLIDAccountEntry* entry = findCurrentAccount();
    return entry != nullptr ? entry->qlidToken : String();
}

// Null only removes the reference. Choosing an account also writes the bound marker, which neither
// this method nor clearCurrentAccount takes away again.
void QLIDManager::setCurrentAccount(const QLIDAccountEntry* entry) {
    if (entry == nullptr) {
        removeStored(String(kCurrentIdEntry));
        removeStored(String(kCurrentEmailEntry));
        return;
    }
    writeStored(String(kCurrentIdEntry), entry->qlid);
    removeStored(String(kCurrentEmailEntry));
    writeStored(String(kBoundMarkerEntry), String(kBoundMarkerValue));
}

void QLIDManager::clearCurrentAccount() {
    // Queued purchases came in for the account being left and must not reach the next one.
    purchasesQueue.clear();
    removeStored(String(kCurrentIdEntry));
    removeStored(String(kCurrentEmailEntry));
}

// Makes the account of this token the current one, updating its entry if the identifier or the
// e-mail is known and adding one otherwise. Returns whether it will be remembered, which may be
// less than the caller asked for.
bool QLIDManager::takeCurrentAccount(const String& qlidToken, const String& email, bool remember) {
    const String qlid = tokenClaim(qlidToken, qlid::kQlidClaim);
    QLIDAccountEntry* entry = findAccount(qlid, email);
    if (entry == nullptr) {
        accounts.emplace_back();
        // The address is taken after the list has grown, because growing may move the entries.
        entry = &accounts.back();
    }
    entry->error = String();
    entry->qlid = qlid;
    entry->email = email;
    entry->qlidToken = qlidToken;
    // The count already includes a new entry. An account beyond the limit is still usable, but it
    // is marked as not remembered and logOut removes it.
    entry->rememberMe = remember && accounts.size() <= kMaxRememberedAccounts;
    // Copied out now, so the result does not depend on the entry still being in place after the
    // connection was told.
    const bool remembered = entry->rememberMe;
    setCurrentAccount(entry);
    saveAccounts();
    if (connection != nullptr) {
        connection->accountsChanged();
    }
    return remembered;
}

void QLIDManager::bindAccount(const String& token, const String& qlidToken, const String& email, bool remember) {
    clearDeeplink();
    if (token.isEmpty()) {
        debugLog("account service: bind without a game token");
    }
    if (qlidToken.isEmpty()) {
        debugLog("account service: bind without an account token");
        if (email.isEmpty()) {
            debugLog("account service: bind without an e-mail");
        }
    } else if (email.isEmpty()) {
        debugLog("account service: bind with a token but no e-mail");
    }
    // The messages above only tell the cases apart; any missing value ends the binding, and
    // bindingFailed also forgets the account that is current at that moment.
    if (token.isEmpty() || qlidToken.isEmpty() || email.isEmpty()) {
        bindingFailed();
        return;
    }
    const bool remembered = takeCurrentAccount(qlidToken, email, remember);
    bindStep(token, qlidToken, email, remembered);
}

void QLIDManager::loadAccount(const String& email, const String& qlidToken, bool remember) {
    if (email.isEmpty()) {
        debugLog("account service: log-in without an e-mail");
        // With neither value the check below logs the missing token as well and returns, so an
        // empty e-mail never gets past this point.
        if (!qlidToken.isEmpty()) {
            return;
        }
    }
    if (qlidToken.isEmpty()) {
        debugLog("account service: log-in without an account token");
        return;
    }
    const bool remembered = takeCurrentAccount(qlidToken, email, remember);
    // The sign-in has succeeded, so the values kept for finishing it are no longer needed.
    clearPendingValues();
    if (connection != nullptr) {
        connection->closeAllWindows();
    }
    loadStep(email, qlidToken, remembered);
}

// Removes the first matching entry and, if it was the current account, the reference to it. The
// texts must not be those of the entry itself: erasing it would change them before
// onAccountForgotten uses the e-mail. Callers that start from an entry therefore copy them first.
void QLIDManager::forgetAccount(const String& qlid, const String& email) {
    const String currentId = readStored(String(kCurrentIdEntry));
    const String currentEmail = readStored(String(kCurrentEmailEntry));
    // With an identifier either stored reference may match; without one the e-mail alone decides.
    // Empty values never count as a match with an empty reference.
    const bool wasCurrent = !qlid.isEmpty() ? (qlid == currentId || (!email.isEmpty() && email == currentEmail))
                                            : (!email.isEmpty() && email == currentEmail);
    for (auto it = accounts.begin(); it != accounts.end(); ++it) {
        if ((!qlid.isEmpty() && it->qlid == qlid) || (!email.isEmpty() && it->email == email)) {
            accounts.erase(it);
            saveAccounts();
            break;
        }
    }
    if (wasCurrent) {
        clearCurrentAccount();
    }
    if (connection != nullptr) {
        connection->accountsChanged();
    }
    onAccountForgotten(email);
}

void QLIDManager::setOnline(bool on) {
    if (enabled && isReady()) {
        if (on == online) {
            return;
        }
        // Going online needs a game account token. A request without one becomes a wish to be
        // offline, which changes nothing if that is already the state.
        const bool wanted = on && !gameAccountToken().isEmpty();
        if (wanted == online) {
            return;
        }
        online = wanted;
        if (connection != nullptr) {
            connection->setOnline(wanted);
        }
        return;
    }
    // When the service is off or not ready, it can only be taken offline, whatever was asked for.
    // The connection hears of it once, at the change.
    if (online) {
        online = false;
        if (connection != nullptr) {
            connection->setOnline(false);
        }
    }
}

void QLIDManager::update() {
    // A link that came in early waits here until a window is allowed; openWindow then takes the
    // flag back, so it opens once.
    if (deepLinkPending && isWindowAllowed()) {
        openWindow(String());
    }
    // The online state follows the token at every update, so neither signing in nor losing the
    // token needs a call of its own.
    setOnline(!gameAccountToken().isEmpty());
    if (connection != nullptr) {
        connection->frameUpdate(false);
    }
}

void QLIDManager::preload() {
    if (!enabled || !isReady() || preloaded) {
        return;
    }
    // Set before the system version is tested, so a system that is too old is not asked again at
    // each call.
    preloaded = true;
    if (!systemVersionAtLeast(String(kPreloadSystemVersion))) {
        return;
    }
    const bool wanted = settings_ != nullptr ? settings_->getBoolOrReport(kPreloadKey)
                                             : (reportError("account service: no settings to preload with"), false);
    if (wanted && connection != nullptr) {
        connection->preload();
    }
}

void QLIDManager::closeWindows(bool keepPending) {
    if (!keepPending) {
        clearPendingValues();
    }
    if (connection != nullptr) {
        connection->closeAllWindows();
    }
}

// True when the text was taken. Only the latest one is kept, while the counter tells readers that
// a new one arrived.
bool QLIDManager::onServerText(const String& text) {
    if (!enabled || !acceptsServerBlock()) {
        return false;
    }
    lastServerText = text;
    ++serverBlocks;
    return true;
}

void QLIDManager::logOut() {
    if (QLIDAccountEntry* entry = findCurrentAccount()) {
        if (entry->rememberMe) {
            // A remembered account stays in the list, together with the game account it was last
            // used with.
            entry->appAccount = appAccount();
            saveAccounts();
        } else {
            // Copies, because forgetAccount erases the entry these texts belong to.
            const String qlid = entry->qlid;
            const String email = entry->email;
            forgetAccount(qlid, email);
        }
    }
    // Needed for the remembered account, whose entry stays while the reference to it goes. After
    // forgetAccount it finds nothing left to remove.
    clearCurrentAccount();
    if (connection != nullptr) {
        connection->accountsChanged();
    }
    badgeImportant = false;
    badgeCount = 0;
    setOnline(false);
    closeWindows(false);
}

void QLIDManager::logOutAndForget() {
    if (QLIDAccountEntry* entry = findCurrentAccount()) {
        // With the mark gone, logOut takes its other branch and removes the entry instead of
        // keeping it.
        entry->rememberMe = false;
    }
    logOut();
}

void QLIDManager::accountBound(const String& qlidToken) {
    // The account may have gone while the binding was under way; there is then nothing to bind and
    // the attempt counts as failed.
    if (!hasCurrentAccount()) {
        bindingFailed();
        return;
    }
    if (connection != nullptr) {
        connection->accountBoundWithToken(qlidToken);
    }
}

void QLIDManager::bindingFailed() {
    // The stored texts are read into values of their own, so erasing the entry does not touch
    // them.
    forgetAccount(readStored(String(kCurrentIdEntry)), readStored(String(kCurrentEmailEntry)));
    if (connection != nullptr) {
        connection->accountBindingFailed();
    }
}

void QLIDManager::accountAlreadyBound() {
    if (connection != nullptr) {
        connection->accountAlreadyBound();
    }
}

void QLIDManager::onAccountsChanged() {
    if (connection != nullptr) {
        connection->accountsReloaded();
    }
}

// An expired token leaves the account in the list without its token and with the code as its
// error; an account that is gone is removed. With any code the account stops being the current
// one.
void QLIDManager::onServerAccountError(const String& code) {
    if (QLIDAccountEntry* entry = findCurrentAccount()) {
        if (code == kTokenExpiredCode) {
            entry->qlidToken = String();
            entry->error = code;
            saveAccounts();
        } else if (code == kAccountGoneCode) {
            const String qlid = entry->qlid;
            const String email = entry->email;
            forgetAccount(qlid, email);
        }
    }
    // The marker stays set although no account is current, and isAccountServiceFeatureOn goes by
    // the marker.
    writeStored(String(kBoundMarkerEntry), String(kBoundMarkerValue));
    clearCurrentAccount();
    if (connection != nullptr) {
        connection->accountsChanged();
    }
}

void QLIDManager::onPurchasesReceived(const std::vector<QLIDShopProduct>& products) {
    purchasesQueue.insert(purchasesQueue.end(), products.begin(), products.end());
}

// Replaces what is known about the friends named in the records and leaves the others alone.
void QLIDManager::mergePresences(const std::vector<QLIDFriendPresence>& records) {
    std::map<std::string, std::vector<QLIDFriendPresence>> groups;
    for (const QLIDFriendPresence& record : records) {
        const std::string qlid(record.qlid.view());
        // A record with neither a system name nor game data says that the friend is gone, and the
        // friend's entry is dropped.
        if (!record.systemName.isEmpty() || !record.currentGameData.empty()) {
            groups[qlid].push_back(record);
        } else {
            presences.erase(qlid);
        }
    }
    // Applied after all records were read: a friend with three filled records gets all three, and
    // filled records win over an empty one in the same batch, whatever their order.
    for (auto& [qlid, group] : groups) {
        presences[qlid] = std::move(group);
    }
    ++presenceVersion;
}

void QLIDManager::resetPresences(const std::vector<QLIDFriendPresence>& records) {
    presences.clear();
    mergePresences(records);
    // Together with the step in mergePresences a reset raises the version by two, so readers
    // should test it for a difference and not count changes with it.
    ++presenceVersion;
}

void QLIDManager::setShopItems(const std::vector<QLIDShopProduct>& inventory, const std::vector<QLIDShopDonation>& donations,
                               const std::vector<QLIDShopClaimInProgress>& claims) {
    shopInventory = inventory;
    shopDonations = donations;
    shopClaims = claims;
}

// Looks among the copied text settings only, so a switch or a list is reported as missing even if
// the settings object has it.
String QLIDManager::requiredSetting(const char* key) {
    const auto it = settingStrings.find(key);
    if (it == settingStrings.end()) {
        reportError(String::format("account service: the setting %s is missing", key));
        return String();
    }
    return it->second;
}

void QLIDManager::setEnvironment(const String& name) {
    if (name.isEmpty()) {
        reportError("account service: no environment named", true);
    }
    if (name == environment) {
        return;
    }
    environment = name;
    // The prefix has to change before the accounts are loaded below, or they would come from the
    // previous environment's entries.
    keyPrefix = keyPrefixOf(name);
    setSavedIdEnvironment(name); // the saved row ids are kept per environment
    productionEnabled = name == kProductionEnvironment ||
                        (settings_ != nullptr && settings_->getBoolOr(kProductionKey, false));
    // The back end the SDK is configured with, and the staging tools' address where they may be used.
    const bool tools = settings_ != nullptr && settings_->getBoolOr(kStagingToolsKey, false);
    String backend;
    String toolsAddress;
    bool setTools = tools;
    if (!productionEnabled) {
        backend = String(kStagingBackend);
        // Outside production the address is written even when the tools are off, then as an empty
        // text. In production it stays empty, and it is written only when the tools are on.
        setTools = true;
        toolsAddress = tools ? String(kStagingToolsAddress) : String();
    } else {
        backend = String(kProductionBackend);
    }
    if (settings_ != nullptr) {
        settings_->setString(kBackendKey, backend);
        if (setTools) {
            settings_->setString(kToolsAddressKey, toolsAddress);
        }
    }
    // The copies were made before the back end was known, so the new values have to be added to
    // them as well.
    settingStrings[kBackendKey] = backend;
    if (setTools) {
        settingStrings[kToolsAddressKey] = toolsAddress;
    }
    loadAccounts();
    // Works on the list just loaded and may write it back, which needs the new prefix too.
    fillMissingQlids();
}

// The name goes into the prefix in capitals, so staging becomes STAGING. Only the letters a to z
// change, independent of the system's language.
String QLIDManager::keyPrefixOf(const String& environmentName) {
    std::string upper(environmentName.view());
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return String::format(kKeyPrefixFormat, upper.c_str());
}

// Works on the named environment, which need not be the current one, and therefore builds its own
// prefix instead of using removeStored.
void QLIDManager::clearStoredData(const String& environmentName) {
    const std::string prefix(keyPrefixOf(environmentName).view());
    KeychainCache& keychain = KeychainCache::instance();
    for (const char* name : {kBoundMarkerEntry, kAccountsEntry, kCurrentIdEntry, kCurrentEmailEntry, kPendingLoginEntry,
                             kPendingRegistrationEntry, kTutorialEntry}) {
        keychain.cachedKeychainRemove(prefix + name);
    }
    // This entry has no prefix, so every environment gets a new device identifier after the call.
    keychain.cachedKeychainRemove(kDeviceIdEntry);
    deepLink = String();
    deepLinkPending = false;
}

bool isAccountServiceFeatureOn() {
    const DebugOptions* options = getDebugOptions();
    if (options != nullptr && options->enabled()) {
        return true;
    }
    QLIDManager* manager = getQLIDManager();
    // Logging out leaves the marker in place, so the feature stays on for a device that once had
    // an account, until its stored data is cleared.
    return manager != nullptr && manager->enabled && manager->hasBoundMarker();
}

bool isServiceFeatureAvailable() {
    const DebugOptions* options = getDebugOptions();
    // The opposite of the question above: enabled developer options switch that feature on and
    // this one off.
    if (options != nullptr && options->enabled()) {
        return false;
    }
    QLIDManager* manager = getQLIDManager();
    return manager != nullptr && manager->isServiceAvailable();
}

} // namespace ql
