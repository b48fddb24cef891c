#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/LongId.h"
#include "core/String.h"
#include "net/Message.h"
#include "net/NetworkSession.h"

// The client's standing with the game server: the connection and log-in state that the loading mode and
// the message dispatcher drive, the network session (connection and message manager), and the stored
// credentials, one slot per server environment, kept in the keychain. Main thread only.

namespace ql {

class MessageManager;
class ServerConnection;

struct CredentialSlot {
    bool valid = false;
    int32_t idHigh = 0;
    int32_t idLow = 0;
    String token; // a credential: never logged
};

class LoadingState {
public:
    // The state values.
    static constexpr int kNothingStarted = 0;
    static constexpr int kConnecting = 1;
    static constexpr int kWaitingLogin = 4;
    static constexpr int kStopped = 5;      // refused or stopped by the server
    static constexpr int kLoggedIn = 8;     // every message type is processed from here on
    static constexpr int kDropped = 9;      // the client dropped the connection itself
    static constexpr int kRestarting = 10;  // the game restarts; the loading mode connects again
    static constexpr int kReloading = 12;   // refused with a choice for the player; loads again after it
    static constexpr int kWaitingRetry = 13; // dropped until a countdown (maintenance) ends
    static constexpr int kSessionKept = 11;  // the session is kept (keep-alives) without being state 8
    // The session timer runs, and keep-alives go out, in states 8 and 11.
    static bool keepsSession(int state) { return state == kLoggedIn || state == kSessionKept; }
    static constexpr int kSlotCount = 5;

    // The environment number of this build (production) and the slot the build's table gives it.
    static constexpr int kBuildEnvironment = 3;
    static int slotForEnvironment(int environment);
    // Makes the connection layer (startNetwork: the connection and the global message manager) and loads
    // the five credential slots; slotIndex is the slot in use (the build's by default).
    LoadingState(const ConnectionSettings& settings, const ClientVersion& version,
                 int slotIndex = slotForEnvironment(kBuildEnvironment));
    ~LoadingState();
    LoadingState(const LoadingState&) = delete;
    LoadingState& operator=(const LoadingState&) = delete;

    // Loads the credentials again and makes one connection attempt to the endpoint of the build: in this
    // production build slot 1 (kProductionSlot) with the configured host and port. In a custom-server
    // build (the build switch below) slot 4 with the host and port texts the game instance keeps when both
    // are set, else the fixed developer endpoint. False (reported) when the attempt cannot start.
    bool connectToDefaultServer();
    // The slot, host and port connectToDefaultServer chooses.
    struct Endpoint {
        int slot;
        String host;
        int32_t port;
    };
    Endpoint defaultEndpoint() const;
    static constexpr int kProductionSlot = 1;
    static constexpr int32_t kDevelopmentPort = 9339;
    // The two fixed hosts that choose their own credential slot when an attempt goes to them: the
    // development server's (slot 0) and the staging server's (slot 3).
    static constexpr const char* kDevelopmentHost = "dev.game.qlgame.internal";
    static constexpr const char* kStagingHost = "stage.game.qlgame.internal";
    // The slot an attempt to the host uses: 0 or 3 for the two fixed hosts, else the slot in use.
    static int slotForHost(const String& host, int slotInUse);
    // One connection attempt of the connection to host:port with the credential of the slot the host
    // chooses (slotForHost): state 1 while the connection and its handshake run, or 5 (reported) when the
    // attempt cannot start. noteLoginSent moves 1 to 4 once the log-in is on its way.
    bool connect(const String& host, int32_t port);
    static void setCustomServerBuild(bool on);
    static bool isCustomServerBuild();
    // Drops the connection (state 9); with restart the connection layer is made anew (a new connection and
    // message manager; what the old connection queued goes with it).
    void reconnect(bool restart);
    // State 1 and the connection has sent the log-in: state 4 (waiting for the answer), attemptFlag set.
    // True when it moved now.
    bool noteLoginSent();
    void resetState() { state = kRestarting; }

    void loadCredentials();
    // Sets the slot and writes its three keychain entries.
    void storeCredential(int slot, const String& token, int32_t idHigh, int32_t idLow);
    void clearCredential(int slot);
    // Moves a credential kept under the older keychain keys (kLegacy…Prefix + slot name) into the slot
    // (storeCredential; the older entries stay, so a second import gives the same). Without an older token
    // the slot is cleared (clearCredential); false.
    bool importLegacyCredential(int slot);
    static constexpr const char* kLegacyTokenPrefix = "pass.token.";
    static constexpr const char* kLegacyHighPrefix = "pass.high.";
    static constexpr const char* kLegacyLowPrefix = "pass.low.";
    // Forgets the slot's account: its credential, the account's stored name entries, and what the account
    // service keeps for the slot's environment (QLIDManager::clearStoredData with the slot's name).
    void forgetAccount(int slot);
    void forgetAllAccounts();
    // The keychain entries of the account's name that forgetAccount removes as well: the accepted log-in's
    // name, the name remembered from the log-in before, and the name-changed mark.
    static constexpr const char* kAccountNameKeys[3] = {"account.name", "account.rememberedName",
                                                        "account.nameChanged"};
    const CredentialSlot& getCredential(int slot) const;
    int slotIndex() const { return slotIndex_; }
    // Uses another slot from now on (the developer title screen's environment); ignored outside 0..4.
    void selectSlot(int slot) {
        if (slot >= 0 && slot < kSlotCount) {
            slotIndex_ = slot;
        }
    }
    // The slot in use holds a credential whose ids still read back from the keychain unchanged.
    bool isStoredAccountCurrent() const;
    // Once the home has run with the stored account, the slot gets a marker entry saying the stored
    // credential is known to work (removed with the credential). Writes it when it is missing and the
    // stored account is current; true when it was written now.
    bool confirmStoredAccount() const;
    static bool isStoredAccountConfirmed(int slot);
    // Writes the slot in use's marker entry whatever the slot holds (a refusal that removed the account).
    void writeSlotMarker() const;
    // The slot in use has no such marker entry.
    bool isMarkerAbsent() const { return !isStoredAccountConfirmed(slotIndex_); }
    // Records the slot in use as the environment the program last ran against (a keychain item of its
    // own); lastEnvironment gives that slot back, -1 when none (or an unknown name) is recorded.
    void rememberEnvironment() const;
    static int lastEnvironment();
    // The name of the slot in use ("unknown" outside 0..4).
    static const char* getEnvironmentName(int slot);

    NetworkSession* network() const { return network_.get(); }
    // The connection and its message manager go (the game's end, before the data tables unload).
    void closeNetwork() { network_.reset(); }
    ServerConnection* getConnection() const;
    MessageManager* manager() const;
    const ConnectionSettings& settings() const { return settings_; }
    // "host:port" of the first connection attempt ("" before it).
    const String& addressText() const { return addressText_; }
    int attempts() const { return attempts_; }

    int state = kNothingStarted;
    bool attemptFlag = false; // an attempt is under way whose log-in answer is awaited
    // The times the connection was dropped to be made again since the last accepted log-in.
    int retryCount = 0;
    // The host of the last connection attempt (addressText keeps the first one's address).
    String lastHost;
    // The folder the state was made for: the standard directory of kind 2 (secondary documents).
    String configPath;
    // Messages the session keeps for later (owned): cleared and deleted, last first, with this object.
    std::vector<MessagePtr> pendingMessages;

private:
    void openNetwork();

    ConnectionSettings settings_;
    ClientVersion version_;
    std::unique_ptr<NetworkSession> network_;
    std::array<CredentialSlot, kSlotCount> credentials_;
    int slotIndex_;
    String addressText_;
    int attempts_ = 0;
};

} // namespace ql
