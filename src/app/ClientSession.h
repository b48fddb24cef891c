#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/GameSession.h"
#include "app/ListenerList.h"
#include "app/LoadingState.h"
#include "core/String.h"
#include "net/MessageManager.h"

// The game's server session: the loading state with its connection and message manager, and the message
// dispatcher that the message manager hands every received message to. Until the log-in is accepted
// (loading state 8) only the log-in, keep-alive and disconnect messages are processed; everything else is
// dropped. The home data (24101) goes to the mode manager, which holds it for the home mode; server
// commands (24111) that arrive before the home mode is ready wait here. Main thread only.

namespace ql {

class Command;
class ContentManifestFetch;
class HomeContext;
class HomeMode;
class ModeManager;
class PlayerState;

class ClientSession final : public GameSession, public IMessageReceiver {
public:
    // The system alert that asks the player to update the game from the store.
    static constexpr int kStoreUpdateAlertKind = 41;
    // Progress of the session as the program reports it.
    enum class Phase { kConnecting, kLoggedIn, kHomeData, kFailed, kNotice };

    ClientSession(const ConnectionSettings& settings, const ClientVersion& version);
    ~ClientSession() override;

    LoadingState& loading() { return loading_; }
    const LoadingState& loading() const { return loading_; }
    MessageManager* manager() const { return loading_.manager(); }

    // GameSession
    bool isConnectionActive() const override;
    int loadingStateValue() const override { return loading_.state; }
    void update(float gameTime, float dt) override;
    void prepareRestart() override;
    // The message manager is told the game time of the resume.
    void onResume(float gameTime) override;
    void reconnect() override;
    void resetLoadingState() override { loading_.resetState(); }
    void resetAccountState() override { loading_.forgetAllAccounts(); }
    void closeNetwork() override { loading_.closeNetwork(); }
    // The account service (getQLIDManager) asks for its prompt before loading.
    bool accountPromptNeeded() const override;
    int environmentSlot() const override { return loading_.slotIndex(); }
    bool storedAccountId(LongId& id) const override;

    // Starts the first connection attempt (the loading mode calls it).
    bool connect();
    // A connection attempt to another host (a refusal's redirect), with the slot the host chooses.
    bool connectTo(const String& host, int32_t port);

    // IMessageReceiver: dispatches and deletes what the dispatcher does not keep.
    void onMessage(MessagePtr message) override;
    // Whether a received message of the type is processed in the loading state.
    static bool passesLoadingGate(int loadingState, int32_t type);

    // The home data is held by the mode manager (ModeManager::setHomeData); these answer for the global one
    // (no data without a manager).
    bool hasHomeData() const;
    const PlayerState* heldPlayerState() const override;
    // Server commands that arrived while no ready home mode could take them, oldest first.
    std::vector<std::unique_ptr<Command>> takeServerCommands();

    // Consulted for the messages this dispatcher does not know (the battle's, from the battle library): true
    // when it handled the message (it may take it, leaving null).
    void setExtraHandler(std::function<bool(MessagePtr&)> handler) { extraHandler_ = std::move(handler); }
    // Starts the player's first battle on the device, without stopping a home logic (the battle library
    // installs it beside the extra handler): the home data of a player whose first-battle value is 0 starts
    // it as it arrives, instead of handing over to the home. False when the battle did not start (the home
    // follows then).
    void setFirstBattleStarter(std::function<bool()> starter) { firstBattleStarter_ = std::move(starter); }
    // Once the first battle has started: while the home UI context holds a room, the room's chosen entry,
    // when it is of kind 2, is kept in the keychain under kFirstBattleEntryKey (its id, decimal); a room
    // with a chosen entry of another kind, or none, deletes the entry. Without a room nothing changes.
    static constexpr const char* kFirstBattleEntryKey = "home.first_battle_entry";
    static constexpr int32_t kFirstBattleEntryKind = 2;
    int firstBattlesStarted() const { return firstBattlesStarted_; }
    // Server notices (22159) shown as floating texts in the home.
    int noticeTextsShown() const { return noticeTextsShown_; }
    // Server error codes (24108) that waited for the home and were shown once it was ready.
    int parkedNoticesShown() const { return parkedNoticesShown_; }
    // Keep-alive round trips reported to the server (10107).
    int roundTripsReported() const { return roundTripsReported_; }
    // Floating texts of the home logic's return (24105) by its reason.
    int resumeTextsShown() const { return resumeTextsShown_; }
    int resumesHandled() const { return resumesHandled_; }

    // A server notice the loading screen shows (kNotice to the phase listener).
    void reportNotice(const String& text) { phase(Phase::kNotice, text); }

    // Each phase once, as it is reached (kFailed with the reason); kNotice for every notice.
    void setPhaseListener(std::function<void(Phase, const String&)> listener) { phaseListener_ = std::move(listener); }
    bool hasFailed() const { return failed_; }
    const String& failureText() const { return failureText_; }
    int64_t messagesDispatched() const { return dispatched_; }
    int64_t messagesGated() const { return gated_; }
    int64_t homeDataReceived() const { return homeDataReceived_; }
    int64_t eventListsReceived() const { return eventListsReceived_; }
    // The battle service's notice (20406, no fields): the screens that show the battle service's state
    // listen here and are told of each one.
    ListenerList<> battleServiceNotice;
    int64_t battleServiceNoticesReceived() const { return battleServiceNotices_; }
    // Request replies (24123) handed to the record waiting for them.
    int64_t requestRepliesKept() const { return requestRepliesKept_; }
    // Drops of a logged-in connection before the home that the loading screen answered with its error
    // popup (it connects again every 30 to 40 s).
    int connectionRetries() const { return connectionRetries_; }

    // Loads the game data when a restart has unloaded it (the loading mode asks on entering). False when
    // the data does not load; true at once when it is loaded or no loader is set.
    void setDataLoader(std::function<bool()> loader) { dataLoader_ = std::move(loader); }
    bool ensureDataLoaded();

    // The content update the log-in answer asked for (its base addresses). An update that lists files
    // downloads all of them in the loading mode, which then stores the new manifest and restarts the game
    // on the new content: the home never comes before that restart. An update of no file is ready at
    // once. True when there is none.
    bool isContentReady() const;
    // The update is over and the game restarts (until the restart): its files are all in, or no content
    // server is left to give them (the restarted game's log-in lists them again).
    bool contentUpdateFinished() const { return contentFinished_; }
    bool contentUpdateStarted() const { return contentUpdate_; }
    // The account was made by the server for this session's log-in (its credential is stored now).
    bool isNewAccount() const { return newAccount_; }
    // The accepted log-in's account name (its text after the three server values): written to the keychain
    // under kAccountNameKey; when it differs from the name remembered under kRememberedNameKey it is
    // remembered there and accountNameChanged is raised. The game instance keeps it (accountName).
    static constexpr const char* kAccountNameKey = LoadingState::kAccountNameKeys[0];
    static constexpr const char* kRememberedNameKey = LoadingState::kAccountNameKeys[1];
    // The request name of the event service's log-in event, asked for on every accepted log-in while the
    // settings table's event-reporting switch is on.
    static constexpr const char* kLoginEventName = "login";
    bool accountNameChanged() const { return accountNameChanged_; }

    // Registers the loading and home modes of this session with the mode manager's factory.
    void registerModes();
    // The home data is in: the mode that follows the loading (the mode manager's next kind, the home
    // unless told otherwise) is asked for once the required content is ready, no
    // store alert (the game needs an update) is up and the loading mode, while it is the current mode, is
    // ready. Called by the session's frame and by the loading mode's frames once it is ready.
    void handOverToHome();

    // The way back to a log-in where nothing else offers it (a refusal asking for a new load while another
    // mode than the loading mode is current; content whose required files no server had, again): the
    // connection popup, whose closing starts the game over.
    void offerLoadAgain(const String& text);
    // No content server had the required files: the game starts over, whose log-in lists them again; when
    // that happened already (in a row, across restarts), `offerLoadAgain` waits for the player first.
    void restartForMissingFiles();
private:
    bool dispatchMessage(MessagePtr& message);
    // The first battle has started: the held room's entry of kind 2 is kept (see kFirstBattleEntryKey).
    void keepFirstBattleEntry();
    // The new message manager of an attempt takes this session as its receiver and round-trip listener.
    void attachManager();
    // 23457 in the home: the home screen keeps it (false: taken), or it is dropped (true).
    bool keepHomeValueList(MessagePtr& message);
    // 24220: the developer account request's answer (its request value reset, code 0 confirms the account).
    void onDeveloperAccountAnswer(int32_t code);
    // Ends the session with the reason; with an alert kind the game shows that system alert as well.
    void fail(const String& reason, int alertKind = 0, int alertIndex = 0, const String& alertMessage = String(),
              const String& alertText2 = String());
    void onLoginAccepted(class Message20104& accepted);
    void onLoginRefused(class Message20103& refused);
    void onSessionEnded(int32_t code);
    void startContentUpdate(const std::vector<std::unique_ptr<String>>* primary,
                            const std::vector<std::unique_ptr<String>>* groups);
    void updateContent();
    // The fetched manifest goes to the loading mode, which lists the changed files and starts the update.
    void takeContentManifest();
    void phase(Phase p, const String& text = String());

    LoadingState loading_;
    std::vector<std::unique_ptr<Command>> serverCommands_;
    std::function<void(Phase, const String&)> phaseListener_;
    std::function<bool(MessagePtr&)> extraHandler_;
    std::function<bool()> firstBattleStarter_;
    int firstBattlesStarted_ = 0;
    int noticeTextsShown_ = 0;
    int parkedNoticesShown_ = 0;
    int roundTripsReported_ = 0;
    int resumeTextsShown_ = 0;
    int resumesHandled_ = 0;
    int32_t timingToTell_ = -1; // a reported round trip the home's controller hears of after the send
    bool everConnected_ = false;
    bool loggedInOnce_ = false; // a log-in of this session was accepted
    int connectionRetries_ = 0; // drops before the home that the loading screen answers by connecting again
    bool modesRegistered_ = false;
    bool failed_ = false;
    String failureText_;
    int64_t dispatched_ = 0;
    int64_t gated_ = 0;
    int64_t homeDataReceived_ = 0;
    int64_t battleServiceNotices_ = 0;
    int64_t eventListsReceived_ = 0;
    int64_t requestRepliesKept_ = 0;
    std::function<bool()> dataLoader_;
    bool contentUpdate_ = false;
    bool contentRestart_ = false;  // the running update lists files: the game restarts once they are in
    bool contentFinished_ = false; // the update is over: the restart is asked for
    std::unique_ptr<ContentManifestFetch> manifestFetch_;
    std::vector<String> contentGroups_;
    bool newAccount_ = false;
    bool accountNameChanged_ = false;
    bool homeWaiting_ = false; // the home data is in; the home mode waits for the content
    bool redirectPending_ = false;
    String redirectHost_; // a refusal's host for the next attempt, until update starts it
};

} // namespace ql
