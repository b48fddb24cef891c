#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/LogicListener.h"
#include "app/Mode.h"
#include "core/LongId.h"
#include "core/PlainRecords.h"
#include "app/HomeFrameSteps.h"
#include "home/HomeLogic.h"
#include "ui/MovieClip.h"

// The home mode (kind 4): the out-of-battle state of the player. Its loading takes the home data that the
// session holds (context and player state) and becomes ready once it has them; once ready it runs the home
// logic in 50 ms ticks and sends the commands run since the last batch as one command batch (14102), an
// empty batch at the latest every 200 ticks so that the server sees the home alive.
//
// The logic itself is the home library's: a HomeLogic over the context and the player state runs the due
// commands each tick, and a HomeTicker stamps what is added, turns frame time into ticks and hands each
// batch to this mode, which sends it as a 14102 message. Main thread only.

namespace ql {

class ClientSession;
class Command;
class HomeScreenHolder;
class HomeContext;
class PlayerState;
class Message;
class MovieClip;
class ResourceLoadBatch;
class TeamRoomMessageSender;
class TeamRoomTextListener;

class HomeMode final : public Mode {
public:
    static constexpr float kTickSeconds = 0.05f;
    // A frame gives the logic at most this much time (a long frame does not make it race ahead); the
    // catch-up after a pause (updateLogicOnly) gets the whole pause.
    static constexpr float kMaxLogicFrameSeconds = static_cast<float>(HomeTicker::kMaxFrameSeconds);
    static constexpr int kBatchTickLimit = 200;    // an empty batch at the latest after this many ticks
    static constexpr int kReadyState = 7;
    // The state that waits for the home's files.
    static constexpr int kLoadingFilesState = 4;
    // The home's own files, queued on entering and loaded behind the overlay before the home data is
    // taken: the button sound, the home's music, the hero's texture and the knight's model texture; the
    // fifth is the season's clip file (homeSeasonClipFile). The base clip file is not among them: the home
    // screen loads it as its theme's file and unloads it again when it goes, unless others hold it.
    static constexpr const char* const kHomeFiles[] = {"sounds/click.wav", "sounds/theme.ogg", "textures/hero.png",
                                                       "textures/checker.png"};

    explicit HomeMode(ClientSession* session);
    ~HomeMode() override;

    void enter() override;
    void leave() override;
    bool isReady() const override { return state_ == kReadyState; }
    void loadStep(float dt) override;
    float getLoadProgress() const override;
    // The progress of loading step `state` (below the ready state) while `pending` loads of the resource
    // registry wait, counted against the home's `total` files: (s + state/7) x 0.5 + 0.5 with
    // s = (1 - pending/total) / 7, or 1/7 without files. The registry counts every pending load, not only the
    // home's: more pending loads than files give a share below 0.
    static float loadProgressFor(int state, int pending, int total);
    String getName() const override { return String("home"); }
    void update(float time, float dt) override;
    void updateLogicOnly(float dt) override;
    bool isPlayMode() const override { return true; }
    // Once ready the home's update runs the popups after its screen, and the store's two per-frame steps.
    bool updatesPopups() const override { return true; }
    bool updatesPurchases() const override { return true; }
    void notifyController() override;
    void onTouch1(int touchId) override;
    void onTouch2(int touchId) override;
    void onTouch3(int touchId) override;
    void onTouchCancelled(int touchId) override;
    // A team room message while the home screen runs: applied to the process's team room (true), else
    // false (not a room message, or no home screen yet).
    bool onTeamRoomMessage(const Message& message);

    // The home logic's listener: the home screen holder while it is entered, else the logic's default.
    // The player state's and the context's changes are told to it.
    LogicListenerSlot* logicListenerSlot() override { return &listenerSlot_; }
    LogicListener& getListener() const { return listenerSlot_.getListener(); }
    // The controller (created by the last loading step), or null.
    HomeScreenHolder* controller() const { return controller_.get(); }
    // A battle start the home waits for (the random pick's close button clears it).
    void setWaiting(bool waiting) { waiting_ = waiting; }
    bool isWaiting() const { return waiting_; }
    // A battle start is under way (the home waits for one while its wait popup, kind 0, 92 or 143, is
    // open, or the message manager holds one built on the device): true, with a floating text saying so
    // (app/BattleStartState.cpp).
    bool hasPendingStart() const;

    // Queues a command with the home ticker. Refused (false, the command deleted): null, a type the command
    // factory does not know, or any command while the home is not ready. Both ticks of a command become the
    // current tick (at least 1 outside type ids 200..499); every command gets the player's id.
    bool addCommand(std::unique_ptr<Command> command);
    // Sends the outbox as one batch (also when empty). False when nothing could be sent.
    bool sendPendingCommands(bool finalBatch);
    // Before the connection is rebuilt (a battle simulated on the device): the final batch is sent, the
    // logic never ticks again in this mode and the battle manager is stopped. Only the first call acts.
    void stopLogic();
    bool isFinalBatchSent() const { return finalBatchSent_; }
    // Stops or resumes the logic's ticks; stopping sends the commands run so far first. A change leaves a
    // coded breadcrumb (kLogicStoppedBreadcrumb, kLogicResumedBreadcrumb) and tells the account service
    // the player is online exactly while the logic runs. The server's "home logic resumes" (24105)
    // resumes it.
    static constexpr int kLogicStoppedBreadcrumb = 0;
    static constexpr int kLogicResumedBreadcrumb = 10;
    void setLogicStopped(bool stopped);
    bool isLogicStopped() const { return logicStopped_; }

    // Refreshes the top popup and the home screen (nothing before the controller exists); a reason other
    // than 0 also drops the transient bubble (PopupManager::refreshTopPopup).
    void refreshHomeScreen(int reason, const void* object);
    // Set while transient popups of the home are open; their closing clears it.
    bool transientPopupsOpen = false;
    // Set once the text entry pages sent a confirmed text (the text-entry message with its flag).
    bool textSent = false;
    // A clip shown over the home (owned: it leaves the stage and is deleted with the mode; the mode itself
    // makes none).
    std::unique_ptr<MovieClip> extraClip;
    // The time factor of the logic and the screen (1 on entering).
    float speed = 1.0f;

    int tick() const { return logic_.getTick(); }
    int lastSentTick() const { return ticker_.getLastSentTick(); }
    int batchesSent() const { return sender_.batchesSent; }
    // Batches made for sending (also those no connection took).
    int batchesMade() const { return ticker_.getBatchesSent(); }
    int commandsSent() const { return sender_.commandsSent; }
    size_t pendingCount() const { return logic_.getCommandManager().getPending().size(); }
    const HomeContext* context() const { return logic_.getHomeContext(); }
    // The context for the server's own changes that come outside the commands (a group result's pair).
    HomeContext* editableContext() { return logic_.getHomeContext(); }
    const HomeLogic& logic() const { return logic_; }
    // The lists the home's commands raise once they ran; the screens register on them.
    HomeEventLists& events() { return logic_.events(); }
    // The record the screens subscribe to for what the home's commands changed.
    HomeProgressRecord& progressRecord() { return logic_.getProgressRecord(); }
    // Expires when this home is deleted: a subscriber that may outlive the home (a popup) checks it before
    // it unsubscribes.
    std::weak_ptr<const void> lifetime() const { return alive_; }
    ClientSession* session() const { return session_; }
    // The player state the mode manager holds, borrowed while the home's logic runs (null before).
    const PlayerState* player() const { return player_; }
    const LongId& playerId() const { return playerId_; }
    // The copy of the player taken when the home data arrived (installPlayerCopy); null before.
    const PlayerState* playerCopy() const { return playerCopy_.get(); }

    // The batch of the home's files (null before entering and once the controller is made) and the number
    // of its entries when it was started.
    const ResourceLoadBatch* loadBatch() const { return loadBatch_.get(); }
    int resourceTotal() const { return resourceTotal_; }
    int loadingState() const { return state_; }
    // What the last batch gave once it was done: its files that loaded, and those that failed and were
    // dropped from the registry (both 0 until then).
    int filesLoaded() const { return filesLoaded_; }
    int filesDropped() const { return filesDropped_; }

    const HomeFrameSteps& frameSteps() const { return frameSteps_; }
    // The screen time (the frames' time times speed) of every ready update so far.
    float timeInMode() const { return timeInMode_; }

private:
    HomeFrameSteps frameSteps_;
    // Wraps each batch of the ticker into a 14102 message for the message manager.
    struct BatchSender final : CommandBatchSender {
        void sendBatch(std::unique_ptr<CommandBatch> batch) override;
        bool finalSent = false;
        int batchesSent = 0;
        int commandsSent = 0;
    };

    void updateLogic(float dt);

    void createController();
    // Queues the home's files into a new batch and starts it.
    void startLoadBatch();
    // Completes finished loads for at most 100 ms, working on queued loads meanwhile; true once the
    // batch is done. Files that failed are then dropped from the registry, so that a later load retries.
    bool finishLoadBatch();
    // finishLoadBatch until the batch is done or the time has passed (reported); true when done.
    bool finishLoadBatchWithin(double milliseconds);

    ClientSession* session_;
    LogicListenerSlot listenerSlot_; // outlives the logic and the player state that tell it
    int state_ = 0;
    std::unique_ptr<ResourceLoadBatch> loadBatch_;
    int resourceTotal_ = 0;
    int filesLoaded_ = 0;
    int filesDropped_ = 0;
    PlayerState* player_ = nullptr; // the mode manager's; the logic borrows it too
    std::unique_ptr<PlayerState> playerCopy_; // as the home data brought it, for the application
    LongId playerId_;
    HomeLogic logic_;
    BatchSender sender_;
    HomeTicker ticker_{logic_, &sender_};
    bool logicStopped_ = false;
    bool finalBatchSent_ = false;
    std::unique_ptr<HomeScreenHolder> controller_;
    bool waiting_ = false;
    bool controllerEntered_ = false;
    float timeInMode_ = 0.0f;
    // The team room's requests and texts (the room itself is the process's, made when the home is ready).
    std::unique_ptr<TeamRoomMessageSender> roomSender_;
    std::unique_ptr<TeamRoomTextListener> roomListener_;
    std::shared_ptr<const void> alive_ = std::make_shared<int>(0);
    // The three object lists of the entered home, made anew by every enter().
    std::unique_ptr<ThreeListHolder> enteredLists_;

public:
    ThreeListHolder* enteredLists() const { return enteredLists_.get(); }
};

// Three process values that every new home mode sets back to 0 as it is made: two counts and a flag.
// Nothing in the home reads them; they are kept for the services that count across homes.
struct HomeModeResetValues {
    int32_t countA = 0;
    int32_t countB = 0;
    bool flag = false;
};
HomeModeResetValues& homeModeResetValues();

// The clip file of the running season, queued with the home's files (clips/theme_spring.qc unless set;
// an empty text queues nothing).
const String& homeSeasonClipFile();
void setHomeSeasonClipFile(const String& path);

// Deletes the holder's previous copy, stores a clone of the player in it and hands a copy of the
// player's account id to the running game instance (when there is one).
void installPlayerCopy(std::unique_ptr<PlayerState>& holder, const PlayerState& player);

// Whether the current home (of the global mode manager) has configuration value 15 set:
// it stops the advertising-id report and the LINE friend lists. False without a home.
bool isHomeConfigValue15Set();

} // namespace ql
