/*
 * Keeps five credential slots in step with their keychain entries and drives one connection
 * attempt at a time through the state field. An attempt starts in connectToDefaultServer or
 * connect, which settle the slot, fill the log-in from it and start the connection; noteLoginSent
 * then moves the state on, and reconnect drops the connection. The slot in use ties these
 * together: it picks the credential sent, the keychain names and the environment given to the
 * account service. The network session can be absent after closeNetwork, and connect makes it
 * again.
 */
#include "app/LoadingState.h"

#include <array>
#include <cstdlib>
#include <string>

#include "app/GameInstance.h"
#include "app/QLIDManager.h"
#include "core/Log.h"
#include "files/StandardDirectories.h"
#include "net/MessageManager.h"
#include "net/ServerConnection.h"
#include "port/keychain/KeychainCache.h"

namespace ql {

namespace {

// The position is the slot number and the text is part of the stored item names: slot 3 keeps its
// token under session.token.stage. Renaming an entry leaves what is already stored under the old
// name unread.
constexpr const char* kEnvironmentNames[LoadingState::kSlotCount] = {"dev", "live", "test", "stage", "local"};
constexpr const char* kTokenPrefix = "session.token.";
constexpr const char* kHighPrefix = "session.idHigh.";
constexpr const char* kLowPrefix = "session.idLow.";
constexpr const char* kMarkerPrefix = "session.confirmed.";
constexpr const char* kMarkerValue = "1";

std::string keyOf(const char* prefix, int slot) { return std::string(prefix) + LoadingState::getEnvironmentName(slot); }

// The confirmation marker's item name of a slot, made once: the home checks it every few seconds.
const std::string& markerKeyOf(int slot) {
    static const std::array<std::string, LoadingState::kSlotCount> keys = [] {
        std::array<std::string, LoadingState::kSlotCount> made;
        for (int i = 0; i < LoadingState::kSlotCount; ++i) made[static_cast<size_t>(i)] = keyOf(kMarkerPrefix, i);
        return made;
    }();
    // A slot out of range uses slot 0's name, so the index stays inside the array.
    return keys[static_cast<size_t>(slot >= 0 && slot < LoadingState::kSlotCount ? slot : 0)];
}

} // namespace

int LoadingState::slotForEnvironment(int environment) {
    // The build's slot per environment number 1..5 (development, staging, production, test, local).
    constexpr int kBuildSlots[kSlotCount] = {0, 3, 1, 2, 4};
    // Environment numbers start at 1, hence the shift: 3 reads index 2 and gives slot 1 (live),
    // while 0 or 6 falls to slot 4 (local).
    return environment >= 1 && environment <= kSlotCount ? kBuildSlots[environment - 1] : 4;
}

LoadingState::LoadingState(const ConnectionSettings& settings, const ClientVersion& version, int slotIndex)
    : settings_(settings), version_(version), slotIndex_(0) {
    configPath = getStandardDirectory(StandardDirectoryKind::kSecondaryDocuments);
    openNetwork();
    loadCredentials();
    // An index out of range becomes 4. The later assignments also yield only 0 to 4, so slotIndex_
    // can index the slot arrays.
    slotIndex_ = slotIndex >= 0 && slotIndex < kSlotCount ? slotIndex : 4;
}

void LoadingState::openNetwork() {
    network_ = startNetwork();
    // A latency probe keeps the id the player has as it starts.
    network_->manager().setPlayerIdSource([] {
        // The game instance is looked up at each call, and nothing is captured, so the source does
        // not depend on this object's lifetime. Without a game or a player id it gives a default
        // LongId.
        const GameInstance* game = GameInstance::current();
        return game != nullptr && game->playerId() != nullptr ? *game->playerId() : LongId();
    });
}

LoadingState::~LoadingState() {
    // Popping from the back fixes the order, last message first, which the vector's own destructor
    // does not promise. The network session still exists here, as members are destroyed after this
    // body.
    while (!pendingMessages.empty()) {
        pendingMessages.pop_back(); // the deleter clears each message first
    }
}

const char* LoadingState::getEnvironmentName(int slot) {
    return slot >= 0 && slot < kSlotCount ? kEnvironmentNames[slot] : "unknown";
}

ServerConnection* LoadingState::getConnection() const { return network_ ? &network_->connection() : nullptr; }

MessageManager* LoadingState::manager() const { return network_ ? &network_->manager() : nullptr; }

void LoadingState::loadCredentials() {
    for (int slot = 0; slot < kSlotCount; ++slot) {
        CredentialSlot& record = credentials_[static_cast<size_t>(slot)];
        // The token entry alone decides whether a slot is valid. A slot without one is reset,
        // because this also runs as a reload and must not keep an earlier credential.
        if (!keychainHasItem(keyOf(kTokenPrefix, slot))) {
            record = CredentialSlot{};
            continue;
        }
        const std::string token = keychainReadString(keyOf(kTokenPrefix, slot));
        record.valid = true;
        record.token = String(token.c_str());
        record.idHigh = readKeychainInt(keyOf(kHighPrefix, slot));
        record.idLow = readKeychainInt(keyOf(kLowPrefix, slot));
    }
}

void LoadingState::storeCredential(int slot, const String& token, int32_t idHigh, int32_t idLow) {
    if (slot < 0 || slot >= kSlotCount) {
        reportError(String::format("LoadingState: no credential slot %d", slot));
        return;
    }
    // Memory is set before the keychain, so the next log-in can use the new credential even when
    // storing it fails; a later loadCredentials replaces it with what the keychain holds.
    credentials_[static_cast<size_t>(slot)] = CredentialSlot{true, idHigh, idLow, token};
    const bool stored = keychainWriteString(keyOf(kTokenPrefix, slot), token.c_str()) &&
                        keychainWriteString(keyOf(kHighPrefix, slot), std::to_string(idHigh)) &&
                        keychainWriteString(keyOf(kLowPrefix, slot), std::to_string(idLow));
    if (!stored) {
        reportError(String::format("LoadingState: the credential of %s could not be stored", getEnvironmentName(slot)));
    }
}

bool LoadingState::importLegacyCredential(int slot) {
    if (slot < 0 || slot >= kSlotCount) {
        return false;
    }
    // A missing entry and an empty token end the same way, as an empty string that clears the
    // slot.
    const std::string token = keychainHasItem(keyOf(kLegacyTokenPrefix, slot))
                                  ? keychainReadString(keyOf(kLegacyTokenPrefix, slot))
                                  : std::string();
    if (token.empty()) {
        clearCredential(slot); // nothing to move: the slot holds no account from now on
        return false;
    }
    const int32_t high = readKeychainInt(keyOf(kLegacyHighPrefix, slot));
    const int32_t low = readKeychainInt(keyOf(kLegacyLowPrefix, slot));
    storeCredential(slot, String(token.c_str()), high, low);
    // True means an older token was found; a failed keychain write is reported by storeCredential
    // but does not change this result.
    return true;
}

bool LoadingState::isStoredAccountCurrent() const {
    // Compares the ids in memory, as last loaded or stored, with the keychain's present ones. The
    // token is not compared.
    const CredentialSlot& record = getCredential(slotIndex_);
    return record.valid && readKeychainInt(keyOf(kHighPrefix, slotIndex_)) == record.idHigh &&
           readKeychainInt(keyOf(kLowPrefix, slotIndex_)) == record.idLow;
}

bool LoadingState::confirmStoredAccount() const {
    const std::string& marker = markerKeyOf(slotIndex_);
    // The marker is checked first, so once it is written later calls end here without reading the
    // ids.
    if (keychainHasItem(marker) || !isStoredAccountCurrent()) {
        return false;
    }
    if (!keychainWriteString(marker, kMarkerValue)) {
        reportError(String::format("LoadingState: the account of %s could not be marked", getEnvironmentName(slotIndex_)));
        return false;
    }
    return true;
}

void LoadingState::writeSlotMarker() const {
    if (!keychainWriteString(markerKeyOf(slotIndex_), kMarkerValue)) {
        reportError(String::format("LoadingState: the account of %s could not be marked", getEnvironmentName(slotIndex_)));
    }
}

bool LoadingState::isStoredAccountConfirmed(int slot) {
    return slot >= 0 && slot < kSlotCount && keychainHasItem(keyOf(kMarkerPrefix, slot));
}

void LoadingState::rememberEnvironment() const {
    if (!writeFixedItem(getEnvironmentName(slotIndex_))) {
        reportError("LoadingState: the environment in use could not be recorded");
    }
}

// The record holds a name, not a number, so it is matched against the table: "test" gives 2, and
// text matching no entry gives -1.
int LoadingState::lastEnvironment() {
    const std::string name = readFixedItem();
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (name == kEnvironmentNames[slot]) {
            return slot;
        }
    }
    return -1;
}

void LoadingState::clearCredential(int slot) {
    if (slot < 0 || slot >= kSlotCount) {
        return;
    }
    credentials_[static_cast<size_t>(slot)] = CredentialSlot{};
    keychainDeleteItem(keyOf(kTokenPrefix, slot));
    keychainDeleteItem(keyOf(kHighPrefix, slot));
    keychainDeleteItem(keyOf(kLowPrefix, slot));
    // The marker vouches for the credential just removed. Left behind, it would make the slot's
    // next account count as confirmed at once.
    keychainDeleteItem(keyOf(kMarkerPrefix, slot));
}

void LoadingState::forgetAccount(int slot) {
    clearCredential(slot);
    if (GameInstance* game = GameInstance::current(); game != nullptr && slot >= 0 && slot < kSlotCount) {
        game->accountSlotValue = -1;
    }
    // These names carry no environment suffix, so forgetting the account of one slot removes them
    // for every slot.
    for (const char* key : kAccountNameKeys) {
        keychainDeleteItem(std::string(key));
    }
    // The account service forgets what it keeps for the slot's environment.
    if (QLIDManager* ids = getQLIDManager()) {
        ids->clearStoredData(String(getEnvironmentName(slot)));
    }
    debugLog(String::format("LoadingState: the account of %s is forgotten", getEnvironmentName(slot)).c_str());
}

void LoadingState::forgetAllAccounts() {
    for (int slot = 0; slot < kSlotCount; ++slot) {
        forgetAccount(slot);
    }
}

const CredentialSlot& LoadingState::getCredential(int slot) const {
    // A static empty record lets the function return a reference for a bad slot too; its valid
    // flag is false.
    static const CredentialSlot kNone;
    return slot >= 0 && slot < kSlotCount ? credentials_[static_cast<size_t>(slot)] : kNone;
}

namespace {
bool gCustomServerBuild = false;
} // namespace

void LoadingState::setCustomServerBuild(bool on) { gCustomServerBuild = on; }
bool LoadingState::isCustomServerBuild() { return gCustomServerBuild; }

int LoadingState::slotForHost(const String& host, int slotInUse) {
    if (host == String(kDevelopmentHost)) {
        return 0;
    }
    if (host == String(kStagingHost)) {
        return 3;
    }
    // The choice sticks: after an attempt to the staging host has moved the slot from 1 to 3, an
    // attempt to some other host stays on 3 until another slot is selected.
    return slotInUse;
}

LoadingState::Endpoint LoadingState::defaultEndpoint() const {
    if (!gCustomServerBuild) {
        return {kProductionSlot, settings_.host, settings_.port}; // this build is a production build
    }
    const GameInstance* game = GameInstance::current();
    // Both texts are needed; a host without a port falls through to the fixed endpoint.
    if (game != nullptr && !game->customHost().isEmpty() && !game->customPort().isEmpty()) {
        return {4, game->customHost(), game->customPort().toInt()};
    }
    return {4, String(kDevelopmentHost), kDevelopmentPort};
}

bool LoadingState::connectToDefaultServer() {
    loadCredentials();
    const Endpoint endpoint = defaultEndpoint();
    // Set before connect, which keeps this slot unless the host is one of the two fixed ones; for
    // kDevelopmentHost it ends on slot 0.
    slotIndex_ = endpoint.slot;
    return connect(endpoint.host, endpoint.port);
}

bool LoadingState::connect(const String& host, int32_t port) {
    ++attempts_;
    // Must come before the credential lookup and the account service call below, which both use
    // the new slot.
    slotIndex_ = slotForHost(host, slotIndex_);
    if (!network_) {
        openNetwork(); // the game's end closed it
    }
    ServerConnection& connection = network_->connection();
    if (connection.state() != ServerConnection::kIdle) {
        connection.disconnectCurrent(); // one attempt at a time: the old one goes first
    }
    attemptFlag = false;
    // Filled once, so later attempts to other hosts leave the first address in place.
    if (addressText_.length() == 0) {
        addressText_ = String::format("%s:%d", host.c_str(), port);
    }
    state = kConnecting;
    const CredentialSlot& slot = getCredential(slotIndex_);
    LoginDetails login;
    // Without a valid credential the log-in goes out with its default account id and token.
    if (slot.valid) {
        login.accountId = LongId(slot.idHigh, slot.idLow);
        login.passToken = slot.token;
    }
    // A copy is changed, so settings_ keeps the configured host and port that defaultEndpoint
    // returns.
    ConnectionSettings target = settings_;
    target.host = host;
    target.port = port;
    const bool started = startConnecting(*network_, target, version_, login);
    lastHost = host;
    // The account service keeps the environment the game connects to.
    if (QLIDManager* ids = getQLIDManager()) {
        ids->setEnvironmentSetting(String(getEnvironmentName(slotIndex_)));
    }
    if (!started) {
        state = kStopped;
        return false;
    }
    return true;
}

bool LoadingState::noteLoginSent() {
    const ServerConnection* connection = getConnection();
    // The comparison accepts later connection states too, since the connection may have moved past
    // the log-in between two calls. The state check makes this true at most once per attempt.
    if (state != kConnecting || connection == nullptr || connection->state() < ServerConnection::kLoginSent) {
        return false;
    }
    state = kWaitingLogin;
    attemptFlag = true;
    return true;
}

void LoadingState::reconnect(bool restart) {
    ++retryCount;
    state = kDropped; // the client drops the connection itself: marked before the socket goes
    attemptFlag = false;
    // This only drops the connection; a new attempt needs a call to connect.
    if (ServerConnection* connection = getConnection()) {
        connection->disconnectCurrent();
    }
    if (restart) {
        // A new connection layer: the old connection goes with what it still queues, then its manager.
        network_.reset();
        // The reset comes first because openNetwork builds the new session before its assignment
        // would release the old one, and the two would briefly exist together.
        openNetwork();
    }
}

} // namespace ql
