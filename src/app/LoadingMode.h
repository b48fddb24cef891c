#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/Mode.h"
#include "core/Array.h"
#include "core/String.h"
#include "data/StartupChecks.h"
#include "data/StartupLoads.h"
#include "files/ContentManifest.h"
#include "ui/LoadingScreen.h"
#include "ui/TextField.h"

// The loading mode (kind 2): the first mode of the game. Entering it starts the connection to the server;
// it stays up while the log-in and the home data arrive. Until it is ready (base loads done, logged in,
// content ready) its frames run behind the full overlay; once it is ready and the home data is in, the
// session hands over to the mode that follows. While it is up, the loading screen (an export of the main
// clip file, when that file is loaded) shows on the game's stage with the load progress.
//
// Before the home exists the server's notices appear here: timed notices over the screen, a message or
// error popup (an error popup retries the connection every 30 to 40 s), and the maintenance countdown,
// at whose end the game connects again. What the screen shows goes to the session's notice line. Main
// thread only.

namespace ql {

class ClientSession;
class ConnectionPopup;
class ResourceLoadBatch;
class MaintenancePopup;
class InformationPanel;

// A text the next loading mode shows as its first timed notice (left by the title screen); taken once.
void setLoadingFirstNotice(const String& text);
// Takes that text (empty when none is left).
String takeLoadingFirstNotice();

// The colour texts of the settings into the text palette (the <cN> colours): entry j from text j (at most
// ten), a decimal number or a hexadecimal one after "0x" whose bits 16-23, 8-15 and 0-7 give red, green and
// blue (higher bits are ignored). An empty text, or one that is no such number, leaves its entry as it
// was. The number of entries set.
int applyPaletteTexts(const Array<String>& texts);
// The same with table 9's PaletteColours (run at the end of the base loads); nothing without table 9.
int applyTable9Palette();

// The timed notices over the loading screen: each waits for the ones before it, then lives its time. Every
// notice is a centred text field on the list's display, shown from its turn on and faded out over its
// last second; it leaves the display (and is deleted) when its time is over.
class MovieClip;

class TimedNoticeList {
public:
    static constexpr float kLifetime = 4.0f;
    static constexpr size_t kMaxNotices = 16;
    static constexpr float kFieldWidth = 600.0f;
    static constexpr float kFieldHeight = 40.0f;

    TimedNoticeList();
    ~TimedNoticeList();
    TimedNoticeList(const TimedNoticeList&) = delete;
    TimedNoticeList& operator=(const TimedNoticeList&) = delete;

    // The notice clip of the start-up clip file; a notice is a plain text field while that file is not
    // loaded.
    static constexpr const char kNoticeExport[] = "timed_notice";
    static constexpr const char kNoticeTextField[] = "label";

    // False (and nothing added) when the list is full.
    bool add(const String& text, float delay, float lifetime = kLifetime);
    void update(float dt);
    size_t size() const { return entries_.size(); }
    const String& textAt(size_t i) const { return entries_[i].text; }
    // 1 while showing, fading to 0 in the last second; 0 while waiting.
    float alphaAt(size_t i) const;
    // The notice on the display (its clip, or its text field), its text field and its clip (null for a
    // plain text field).
    const DisplayObject& objectAt(size_t i) const { return *entries_[i].object; }
    const TextField& fieldAt(size_t i) const { return *entries_[i].field; }
    MovieClip* clipAt(size_t i) const { return entries_[i].clip; }
    // What the list shows; its owner puts it where the notices belong.
    Sprite& display() { return *display_; }
    const Sprite& display() const { return *display_; }

private:
    struct Entry {
        String text;
        float delay;
        float lifetime;
        std::unique_ptr<DisplayObject> object;
        TextField* field = nullptr;
        MovieClip* clip = nullptr; // the object, when it is a clip
    };
    std::unique_ptr<Sprite> display_; // declared first: the fields go before it
    std::vector<Entry> entries_;
};

// One message the loading screen's popup holds: its kind (2 a plain text message), code, when it was
// asked for (monotonic ticks), whether it forbids automatic retries, and its text.
struct LoadingMessageRecord {
    int kind = 0;
    int code = 0;
    int64_t time = 0;
    bool retryBlocked = false;
    String text;
};

// What the loading mode's progress is made of: the content files of the running content update, the
// base loads of the mode and the mode manager's restart flag.
struct LoadingProgressInputs {
    int downloadTotal = 0;    // content files of the running content update (0: none runs)
    int downloadPending = 0;  // of those, still downloading
    int phase = 0;            // the loading mode's phase (2: base loads done)
    bool hasBatch = false;    // the base loads were started
    int resourcePending = 0;  // base loads still pending
    int resourceTotal = 0;    // base loads pending when they were started
    bool overlayOpaque = false; // the overlay starts opaque (a restart after a content update)
};

// The loading bar: 0.2 to 0.5 while content files download, 0 to 0.2 over the base loads, 0.5 held
// while the game restarts after a content update.
float loadingProgressFor(const LoadingProgressInputs& in);

// An address to open while the loading mode shows its message popup, and its flag: the popup's frame opens
// the address (openExternalUrl) when the flag is 1 and then forgets both. Nothing is opened otherwise.
void setLoadingPendingAddress(const String& address, int flag);
bool hasLoadingPendingAddress();

class DataLoader;

class LoadingMode final : public ScreenMode {
public:
    // The start-up device check's results: the loading state owns them for the process (the game
    // instance's start runs the check once; later runs find it done).
    static DeviceCheckOwner& deviceCheck();
    // The game's one data loader (the standard data-file list), made on first use and kept as the global
    // loader (DataLoader::setGlobal) until destroyDataLoader, at the program's end.
    static DataLoader& dataLoader();
    static void destroyDataLoader();
    static constexpr int kScreenShown = 2;        // phase: the loading screen is up (alerts may show)
    static constexpr int kNoticeMaintenance = 1;  // showNotice kinds
    static constexpr int kNoticeMessage = 2;
    static constexpr float kFirstRetrySeconds = 30.0f;
    // contentState: no content update asked for yet, files downloading, the update finished.
    static constexpr int kContentNone = 1;
    static constexpr int kContentDownloading = 2;
    static constexpr int kContentFinished = 3;
    // The content files of an update download this many at a time.
    static constexpr int kContentTransfers = 2;
    // getName: while content files download, and otherwise.
    static constexpr const char* kNameDownloading = "loading content";
    static constexpr const char* kNameLoading = "loading";

    // The clip file the panel and the popups of the loading screen take their parts from: loaded (when it
    // is not yet) as each of them is made.
    static constexpr const char* kPopupClipFile = loading_screen::kClipFile;

    // The popup keeps at most this many records (the oldest go first).
    static constexpr size_t kMaxMessageRecords = 16;

    explicit LoadingMode(ClientSession* session);
    ~LoadingMode() override;

    void enter() override;
    // The loading screen and both popups go.
    void leave() override;
    // Ready once no store alert (kind 41) is up, the base loads are done (phase 2), the session is logged
    // in and its content is ready (the content updater, when there is one, past its required files: the
    // frames while logged in start and finish it). Without a session: once the base loads are done.
    bool isReady() const override;
    // A frame while the mode is not ready (the mode manager runs it behind the full overlay): the notices,
    // the panel, popups and countdown, and the base loads' end (phase 2).
    void loadStep(float dt) override;
    float getLoadProgress() const override;
    String getName() const override;
    // The bar may move back while content files download (their count is only known then).
    bool isProgressResettable() const override { return contentState() == kContentDownloading; }
    // 0 before enter, else by the session's content update.
    int contentState() const;
    // A frame once the mode is ready: the session hands over to the mode that follows (once the home
    // data is in), and the notices go on.
    void update(float time, float dt) override;
    void onTouch1(int) override {}
    void onTouch2(int) override {}
    void onTouch3(int) override {}
    void onTouchCancelled(int) override {}

    // The loading's first step, run by enter once its screen is up, before the data tables are looked at:
    // the start-up files and fonts (beginStartupLoads) when the tables are not loaded — a game whose client
    // did not load them first, or a restart that unloaded them; otherwise the client's content load has run them before the
    // tables and its record is kept. Then the record of whether the resource loader had finished loads
    // waiting, phase 1 (the content state follows: no content update yet), and the notice a screen left
    // for this mode (setLoadingFirstNotice) shown as the first timed notice and cleared.
    void beginStartupLoads();
    // What the start-up loads recorded for this mode (their files, and finished loads waiting after them).
    const StartupLoadState& startupLoads() const { return startupLoads_; }
    // The batch beginStartupLoads started with every file of the global data loader's list and the
    // configured preload path; null before. The data tables are made from its files once it is done
    // (finishDataBatch).
    const ResourceLoadBatch* dataBatch() const { return dataBatch_.get(); }
    // Completes the data batch and, when the tables are not ready, makes them from its files through the
    // global data loader. Whether the tables are ready afterwards.
    bool finishDataBatch();
    // The base loads are in: the tables, the language and what depends on them, phase 2, and the
    // connection when the session has none yet (enter connects when the tables were there already). False (phase 1 kept) when the data does not load.
    bool finishBaseLoads();
    // The session connects when it has no connection yet (nothing started, restarting or dropped).
    void connectWhenIdle();

    bool connectStarted() const { return connectStarted_; }
    const LoadingScreen* screen() const { return screen_.get(); }
    int screenState() const { return phase_; }

    // A server notice for the loading screen: kind 1 the maintenance countdown (value = seconds), kind 2 a
    // message popup; any other kind a timed notice.
    void showNotice(int kind, bool inLoading, float time, int value, const String& text);
    // A timed notice with the text.
    void showNotice(const String& text);
    // An error popup of the kind with its code: the connection is retried automatically.
    void requestErrorPopup(int code, int kind);
    // A plain message popup: no automatic retries while it is up.
    void requestMessagePopup(const String& text);
    // The maintenance countdown: when it ends while the session waits for it, the game connects again.
    void requestMaintenance(const String& title, int seconds, const String& text);

    // The content update of a received manifest: the bases to download from, in order, and the group
    // addresses. The manifest is parsed (null or not a manifest: logged, nothing starts), the first base
    // taken and downloadFrom runs with it. False when nothing started.
    bool startContentUpdate(const String* manifestText, const std::vector<String>& serverBases,
                            const std::vector<String>& groupBases = {});
    // Lists the received manifest's files that differ from the active manifest's (listChangedFiles: the
    // downloadable ones and the others) and hands them to the content updater, which fetches them from
    // <base>[/]<version>/<name> into the documents folder and falls back to the bases after it. A manifest
    // without a version stops here (false) unless it lists no changed file.
    // With the process-wide extra-files switch on, the three start-up files (kExtraContentFiles) are
    // fetched as well, after the listed ones.
    bool downloadFrom(const String& base);
    static constexpr const char* kExtraContentFiles[3] = {"data/startup_settings.csv", "data/startup_languages.csv",
                                                          "data/common_texts.csv"};
    static void setExtraContentFilesSwitch(bool on);
    static bool extraContentFilesSwitch();
    // Every file of the content update is in: the received manifest is stored as the local one (the
    // active manifest until then is the old one), the connection made anew, the tables and the replaced
    // files' resources dropped (the manifest's last), and the game restarts on the new content.
    void finishContentUpdate();
    // A received manifest that lists no file to download: it is stored as the local one (and the cached
    // copy of the old one dropped), with no restart, since no file changed.
    void keepManifestWithoutFiles();
    int downloadTotal() const { return downloadTotal_; }
    const std::vector<String>& localPaths() const { return localPaths_; }
    const std::vector<String>& serverBases() const { return serverBases_; }

    // A refused log-in's choice for the player (code 7): the server's text and its entries.
    void showEntryList(const String& text, const std::vector<String>& entries);
    const String& entryListText() const { return entryListText_; }
    const std::vector<String>& entryList() const { return entryList_; }
    // A refused log-in asks for the entry panel to start afresh (code 13, and the server's end of session
    // with reason 4).
    void requestEntryReset() { entryResetRequested_ = true; }
    bool entryResetRequested() const { return entryResetRequested_; }

    // The status line under the progress: a text, a value, when it was set and a second text.
    void setStatusLine(const String& text, int value, float time, const String& text2);
    const String& statusText() const { return statusText_; }
    int statusValue() const { return statusValue_; }
    const String& statusText2() const { return statusText2_; }

    // What waits to be shown at the next frame, and what was last asked for.
    bool messagePending() const { return messagePending_; }
    int messageKind() const { return messageKind_; }
    int messageCode() const { return messageCode_; }
    bool retryBlocked() const { return retryBlocked_; }
    bool maintenancePending() const { return maintenancePending_; }
    const String& maintenanceTitle() const { return maintenanceTitle_; }
    const String& maintenanceText() const { return maintenanceText_; }
    // When the maintenance notice was asked for (getTimeTicks): the countdown runs on the monotonic clock,
    // so time spent paused or in long frames counts.
    int64_t maintenanceStart() const { return maintenanceStart_; }
    // The connection or message popup on the stage (null before the first message, and once the player
    // closed it: the next message brings a new one); its records, oldest first.
    ConnectionPopup* messagePopup() const { return messagePopup_.get(); }
    const std::vector<LoadingMessageRecord>& messageRecords() const { return messageRecords_; }
    // The maintenance countdown on the stage while it runs (null otherwise).
    MaintenancePopup* maintenancePopup() const { return maintenancePopup_.get(); }

    bool hasMaintenance() const { return maintenanceShown_; }
    // Whole seconds left of the maintenance countdown (0 when none).
    int maintenanceRemaining() const;
    bool hasMessagePopup() const { return popupShown_; }
    int popupRecordCount() const { return popupRecords_; }
    float retryTimer() const { return retryTimer_; }
    // When the waiting (or last shown) message was asked for, in monotonic ticks (0 before any).
    int64_t messageTime() const { return messageTime_; }
    const TimedNoticeList& notices() const { return notices_; }

    // A full-screen information panel is asked for: the next frame makes it and puts it on the stage; from
    // then on the frames only update it (no popup, retry or maintenance step runs).
    void requestInformationPanel() { panelRequested_ = true; }
    bool panelRequested() const { return panelRequested_; }
    InformationPanel* panel() const { return panel_.get(); }

private:
    // The frame's popups, panel and countdown (not while the information panel is up).
    void stepScreen(float dt);
    // The waiting message as a record of the popup (added to its records; the pending fields cleared).
    LoadingMessageRecord takePendingMessage();
    void showMessagePopup(const LoadingMessageRecord& record);
    void giveRecordToPopup(const LoadingMessageRecord& record);
    void showMaintenanceNotice();
    void showMaintenancePopup();
    void dropMaintenancePopup();
    // A frame with nothing on the screen while logged in: the content updater's next step by its state.
    void stepReloader();
    void stepReloaderWhenLoggedIn(); // stepReloader while the session is logged in
    bool givenUpHandled_ = false;      // this mode's content update gave up its required files and was answered
    // Seconds of the countdown left by the monotonic clock (negative once it ran out).
    double maintenanceSecondsLeft() const;
    void connectAgain();

    ClientSession* session_;
    StartupLoadState startupLoads_;
    std::unique_ptr<ResourceLoadBatch> dataBatch_;
    int resourceTotal_ = 0; // the data batch's pending loads when it was started
    std::unique_ptr<LoadingScreen> screen_;
    bool connectStarted_ = false;
    int phase_ = 0;
    double time_ = 0.0;
    TimedNoticeList notices_;

    bool messagePending_ = false;
    int messageKind_ = 0;
    int messageCode_ = 0;
    int64_t messageTime_ = 0;
    bool retryBlocked_ = false;
    String messageText_;
    std::unique_ptr<ConnectionPopup> messagePopup_;
    std::vector<LoadingMessageRecord> messageRecords_;
    std::unique_ptr<MaintenancePopup> maintenancePopup_;
    bool panelRequested_ = false;
    std::unique_ptr<InformationPanel> panel_;
    bool popupShown_ = false;
    bool popupBlocksRetry_ = false;
    int popupRecords_ = 0;
    float retryTimer_ = kFirstRetrySeconds;

    String entryListText_;
    std::vector<String> entryList_;
    bool entryResetRequested_ = false;

    String statusText_;
    String statusText2_;
    int statusValue_ = 0;
    float statusTime_ = 0.0f;

    std::vector<String> serverBases_;
    std::vector<String> groupBases_;
    std::unique_ptr<String> manifestText_;
    ContentManifestPtr manifest_;
    std::vector<String> localPaths_;
    int downloadTotal_ = 0;
    bool contentListed_ = false; // downloadFrom handed the files over
    bool contentFinished_ = false; // finishContentUpdate ran

    bool maintenancePending_ = false;
    bool maintenanceShown_ = false;
    String maintenanceTitle_;
    int maintenanceSeconds_ = 0;
    int64_t maintenanceStart_ = 0;
    String maintenanceText_;
};

} // namespace ql
