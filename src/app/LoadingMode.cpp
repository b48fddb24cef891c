#include "app/LoadingMode.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string_view>

#include "app/ClientSession.h"
#include "app/GameInstance.h"
#include "app/InformationPanel.h"
#include "app/LazyPanel.h"
#include "app/NativeUi.h"
#include "app/ModeManager.h"
#include "app/SystemAlerts.h"
#include "app/SoundManager.h"
#include "app/TransitionOverlayView.h"
#include "core/Log.h"
#include "core/Time.h"
#include "data/ResourceRegistry.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/ResourceLoadBatch.h"
#include "data/StartupPreloads.h"
#include "data/LanguageSelection.h"
#include "data/rows/DataTable09.h"
#include "data/ResourceLoader.h"
#include "files/ContentBatch.h"
#include "data/rows/Table01Data.h"
#include "files/DownloadManager.h"
#include "files/FileOperations.h"
#include "files/FileTexts.h"
#include "files/StandardDirectories.h"
#include "files/ResourceReloader.h"
#include "text/MarkupParser.h"
#include "render/ScreenMetrics.h"
#include "ui/Stage.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"
#include "data/LanguageSettingsTexts.h"
#include "app/FrameRate.h"
#include "app/MaintenancePopup.h"
#include "ui/ConnectionPopup.h"
#include "ui/PopupManager.h"

namespace ql {

TimedNoticeList::TimedNoticeList() : display_(std::make_unique<Sprite>()) {}

TimedNoticeList::~TimedNoticeList() {
    entries_.clear();
    display_->removeFromParent();
}

namespace {

// The notice clip, when the start-up clip file is loaded and has it.
std::unique_ptr<MovieClip> createNoticeClip() {
    const String file(language_texts::kDefaultStartupClipFile);
    if (!isClipFileRegistered(file)) {
        return nullptr;
    }
    const ClipFile* clips = findClipFile(file);
    if (clips == nullptr || !clips->hasExport(TimedNoticeList::kNoticeExport)) {
        return nullptr;
    }
    std::unique_ptr<MovieClip> clip = createExportedClip(file, TimedNoticeList::kNoticeExport);
    if (clip != nullptr && clip->findTextField(TimedNoticeList::kNoticeTextField) == nullptr) {
        return nullptr;
    }
    return clip;
}

} // namespace

bool TimedNoticeList::add(const String& text, float delay, float lifetime) {
    if (entries_.size() >= kMaxNotices) {
        return false;
    }
    Entry entry{text, delay, lifetime, nullptr};
    if (std::unique_ptr<MovieClip> clip = createNoticeClip()) {
        entry.field = clip->findTextField(kNoticeTextField);
        entry.clip = clip.get();
        clip->play(); // once through, from its first frame
        entry.object = std::move(clip);
    } else {
        auto field = std::make_unique<TextField>();
        entry.field = field.get();
        entry.object = std::move(field);
    }
    TextField& field = *entry.field;
    field.setMultiline(true);
    field.setAlignFlags(0x12); // centred both ways on the list's origin
    field.setBox({-kFieldWidth / 2, -kFieldHeight / 2, kFieldWidth / 2, kFieldHeight / 2});
    field.setText(text);
    entry.object->setVisible(delay <= 0.0f); // a notice waiting for its turn is not shown yet
    display_->addChild(entry.object.get());
    entries_.push_back(std::move(entry));
    return true;
}

void TimedNoticeList::update(float dt) {
    for (size_t i = 0; i < entries_.size();) {
        Entry& e = entries_[i];
        e.delay -= dt;
        if (e.delay > 0.0f) {
            return; // the ones after it wait for it
        }
        e.object->setVisible(true);
        if (e.clip != nullptr && e.clip->getPlayState() == MovieClip::kStopped) {
            e.clip->play(); // a shown notice's clip plays on for as long as the notice lives
        }
        e.lifetime -= dt;
        if (e.lifetime < 0.0f) {
            entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i)); // the field leaves the display
            continue;
        }
        e.object->setAlpha(e.lifetime < 1.0f ? e.lifetime : 1.0f);
        ++i;
    }
}

float TimedNoticeList::alphaAt(size_t i) const {
    const Entry& e = entries_[i];
    if (e.delay > 0.0f) {
        return 0.0f;
    }
    return e.lifetime < 1.0f ? (e.lifetime > 0.0f ? e.lifetime : 0.0f) : 1.0f;
}

namespace {
String& firstNotice() {
    static String text;
    return text;
}
} // namespace

void setLoadingFirstNotice(const String& text) { firstNotice() = text; }

String takeLoadingFirstNotice() {
    String text = firstNotice();
    firstNotice() = String();
    return text;
}

namespace {

// The text's number, its low 24 bits; none for a text that is not a number (at most 16 digits are read).
std::optional<uint32_t> parsePaletteText(std::string_view text) {
    uint64_t base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty() || text.size() > 16) {
        return std::nullopt;
    }
    uint64_t value = 0;
    for (const char c : text) {
        uint64_t digit = 16;
        if (c >= '0' && c <= '9') {
            digit = static_cast<uint64_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<uint64_t>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<uint64_t>(c - 'A' + 10);
        }
        if (digit >= base) {
            return std::nullopt;
        }
        value = value * base + digit;
    }
    return static_cast<uint32_t>(value & 0xFFFFFFu);
}

} // namespace

int applyPaletteTexts(const Array<String>& texts) {
    int set = 0;
    for (int j = 0; j < kPaletteColourCount && j < texts.count(); ++j) {
        if (const std::optional<uint32_t> rgb = parsePaletteText(texts[j].view())) {
            setPaletteColour(j, PaletteColour{static_cast<uint8_t>(*rgb >> 16), static_cast<uint8_t>(*rgb >> 8),
                                              static_cast<uint8_t>(*rgb)});
            ++set;
        }
    }
    return set;
}

int applyTable9Palette() {
    const DataTable09* table = DataTable09::getRegistered();
    return table != nullptr ? applyPaletteTexts(table->getTextList(Table09Setting::PaletteColours)) : 0;
}

void LoadingMode::beginStartupLoads() {
    setFileSystemStartupSwitch(1);
    // The font set-up sizes the glyph atlas by the screen the game instance has laid out (0 x 0 before).
    startupLoads_ =
        DataTables::isReady() ? lastStartupLoads() : ql::beginStartupLoads(getScreenWidth(), getScreenHeight());
    // The data files load on the loader's workers from here; the tables are made of them once all are in.
    dataBatch_ = std::make_unique<ResourceLoadBatch>();
    if (const DataLoader* loader = DataLoader::getGlobal()) {
        loader->queueFiles(*dataBatch_);
    }
    if (const String& configured = getStartupPreloadPath(); !configured.isEmpty()) {
        dataBatch_->addPath(configured);
    }
    dataBatch_->start();
    resourceTotal_ = dataBatch_->countPending();
    startupLoads_.finishedLoadsWaiting = ResourceLoader::instance().hasFinished();
    // Phase 1, and the content state back to "no content update asked for yet" (kContentNone).
    phase_ = 1;
    contentListed_ = false;
    debugLog(String::format("Loading: %d of %zu start-up files loaded, finished loads waiting: %s",
                            startupLoads_.filesLoaded, std::size(kStartupLoadFiles),
                            startupLoads_.finishedLoadsWaiting ? "yes" : "no"));
    if (const String notice = takeLoadingFirstNotice(); !notice.isEmpty()) {
        showNotice(notice);
    }
}

bool LoadingMode::finishDataBatch() {
    if (dataBatch_ != nullptr) {
        dataBatch_->completeLoads(-1.0);
        if (dataBatch_->isDone() && !DataTables::isReady()) {
            DataLoader::ensureGlobalLoaded();
        }
    }
    return DataTables::isReady();
}

DeviceCheckOwner& LoadingMode::deviceCheck() {
    static DeviceCheckOwner owner;
    return owner;
}

namespace {
std::unique_ptr<DataLoader> g_dataLoader;
}

DataLoader& LoadingMode::dataLoader() {
    if (g_dataLoader == nullptr) {
        g_dataLoader = std::make_unique<DataLoader>();
    }
    // The game's loader is the global one unless another was installed first.
    if (DataLoader::getGlobal() == nullptr) {
        DataLoader::setGlobal(g_dataLoader.get());
    }
    return *g_dataLoader;
}

void LoadingMode::destroyDataLoader() {
    if (g_dataLoader != nullptr && DataLoader::getGlobal() == g_dataLoader.get()) {
        DataLoader::setGlobal(nullptr);
    }
    g_dataLoader.reset();
}

LoadingMode::LoadingMode(ClientSession* session) : session_(session) {}

LoadingMode::~LoadingMode() { leave(); }

void LoadingMode::leave() {
    if (panel_ != nullptr) {
        panel_->removeFromParent();
        panel_.reset();
    }
    if (messagePopup_ != nullptr) {
        messagePopup_->removeFromParent();
        messagePopup_.reset();
    }
    dropMaintenancePopup();
    notices_.display().removeFromParent();
    screen_.reset();
    dataBatch_.reset(); // the base loads are the mode's own
}

namespace {

// Centred on the usable screen, over what the stage shows.
void putOnStage(DisplayObject& object) {
    GameInstance* game = GameInstance::current();
    Stage* stage = game != nullptr ? game->getStage() : nullptr;
    if (stage == nullptr) {
        return;
    }
    float width = 0.0f;
    float height = 0.0f;
    PopupManager::usableScreen(width, height);
    object.setPositionRounded(width * 0.5f, height * 0.5f);
    stage->root().addChild(&object);
}

std::unique_ptr<String> gPendingAddress;
int gPendingAddressFlag = 0;

} // namespace

void setLoadingPendingAddress(const String& address, int flag) {
    gPendingAddress = std::make_unique<String>(address);
    gPendingAddressFlag = flag;
}

bool hasLoadingPendingAddress() { return gPendingAddress != nullptr; }

void LoadingMode::enter() {
    // An empty batch takes and releases the registry's lock once: whatever another thread was registering
    // is in before the loading's own batches start.
    startEmptyBatch();
    // The popups exist from the loading steps on; the modes after keep the same manager.
    PopupManager::createInstance();
    if (screen_ == nullptr) {
        Stage* stage = GameInstance::getInstance()->getStage();
        // The base clip file: the stored loading screen's when there is one, else the main clip file.
        String file;
        screen_ = stage != nullptr ? createStoredLoadingScreen(&file) : nullptr;
        if (screen_ != nullptr) {
            screen_->attach(*stage);
            debugLog(String::format("Loading: the loading screen shows %s of %s", loading_screen::kExport,
                                    file.c_str()));
        }
    }
    // The start-up files (and the first notice, over the screen just made); the data files load from here
    // on, a little of them each frame (loadStep), and the tables are made of them once all are in.
    beginStartupLoads();
    // With the tables there already (the client loaded its data before the first loading) the session
    // connects now; after a restart that unloaded them it connects once they are made again.
    if (DataTables::isReady()) {
        connectWhenIdle();
    }
}

void LoadingMode::connectWhenIdle() {
    // A start, or a restart that has reset the state: the session connects, with the data it sends in.
    if (session_ == nullptr || session_->hasFailed()) {
        return;
    }
    const int state = session_->loading().state;
    if (state == LoadingState::kNothingStarted || state == LoadingState::kRestarting ||
        state == LoadingState::kDropped) {
        connectStarted_ = session_->connect();
    }
}

bool LoadingMode::finishBaseLoads() {
    if (session_ != nullptr && session_->hasFailed()) {
        return false;
    }
    // The files of the data batch make the tables; without a data loader (or when its files do not make
    // them) the session loads the data set.
    if (!finishDataBatch() && session_ != nullptr && !session_->ensureDataLoaded()) {
        return false;
    }
    // With the tables the language is chosen and its texts loaded, before anything of the loading (its
    // popups, the connection's notices) is looked up.
    selectLanguageRow();
    // The button sounds from the rows of the tables now loaded (a restart may bring other rows).
    selectButtonSoundRows();
    // The two lazily built panels make their display parts now that the tables are there.
    for (LazyPanel* panel : {getLazyPanelA(), getLazyPanelB()}) {
        if (panel != nullptr) {
            panel->buildDisplayParts();
        }
    }
    applyTable9Palette(); // the screens' colours as the settings give them
    FrameRate::instance().setPreset(2, 120.0); // battles run at 120 frames per second
    phase_ = kScreenShown;
    connectWhenIdle();
    return true;
}

float loadingProgressFor(const LoadingProgressInputs& in) {
    if (in.downloadTotal > 0) {
        const int pending = std::clamp(in.downloadPending, 0, in.downloadTotal);
        return static_cast<float>(in.downloadTotal - pending) / static_cast<float>(in.downloadTotal) * 0.3f + 0.2f;
    }
    if (in.overlayOpaque) {
        return 0.5f;
    }
    if (in.phase == LoadingMode::kScreenShown) {
        return 0.2f;
    }
    if (!in.hasBatch) {
        return 0.0f;
    }
    if (in.resourceTotal <= 0) {
        return 0.2f;
    }
    const int pending = std::clamp(in.resourcePending, 0, in.resourceTotal);
    return (1.0f - static_cast<float>(pending) / static_cast<float>(in.resourceTotal)) * 0.2f;
}

bool LoadingMode::startContentUpdate(const String* manifestText, const std::vector<String>& serverBases,
                                     const std::vector<String>& groupBases) {
    if (&serverBases != &serverBases_) {
        serverBases_ = serverBases;
    }
    groupBases_ = groupBases;
    manifestText_ = manifestText != nullptr ? std::make_unique<String>(*manifestText) : nullptr;
    if (manifestText_ == nullptr) {
        debugLog("content update: no manifest was received");
        return false;
    }
    manifest_ = ContentManifest::parse(manifestText_->c_str(), static_cast<size_t>(manifestText_->length()),
                                       "the received content manifest");
    if (manifest_ == nullptr) {
        debugLog("content update: the received manifest is not a manifest");
        return false;
    }
    if (serverBases_.empty()) {
        debugLog("content update: no content server is left");
        return false;
    }
    const String base = serverBases_.front();
    serverBases_.erase(serverBases_.begin());
    return downloadFrom(base);
}

namespace {
bool gExtraContentFiles = false;
} // namespace

void LoadingMode::setExtraContentFilesSwitch(bool on) { gExtraContentFiles = on; }

bool LoadingMode::extraContentFilesSwitch() { return gExtraContentFiles; }

bool LoadingMode::downloadFrom(const String& base) {
    if (manifest_ == nullptr) {
        return false;
    }
    std::vector<String> flagged;
    const ContentManifestPtr active = loadContentManifest();
    localPaths_ = listChangedFiles(active.get(), *manifest_, &flagged);
    localPaths_.insert(localPaths_.end(), flagged.begin(), flagged.end());
    if (extraContentFilesSwitch()) {
        for (const char* name : kExtraContentFiles) {
            localPaths_.emplace_back(name);
        }
    }
    downloadTotal_ = static_cast<int>(localPaths_.size());
    if (downloadTotal_ > 0 && !manifest_->hasVersion()) {
        debugLog("content update: the received manifest has no version");
        return false;
    }
    ResourceReloader* reloader = ResourceReloader::instance();
    if (reloader == nullptr) {
        return false;
    }
    if (downloadTotal_ == 0) {
        // Nothing differs: the updater goes on with the files the log-in's answer gave it (those the
        // active manifest lists and the device lacks), stepped by the loading frames.
        return true;
    }
    // The content files come two at a time.
    ContentUpdateOptions options = reloader->options();
    options.phaseTransfers = kContentTransfers;
    reloader->setOptions(options);
    // The updater tries the bases after this one when a file fails, and reports when none is left.
    std::vector<String> bases{base};
    bases.insert(bases.end(), serverBases_.begin(), serverBases_.end());
    // Every listed file comes, also one the manifest does not offer for download: it differs from the
    // active content, which the new manifest replaces once the update is in.
    reloader->reload(manifest_->withIncluded(localPaths_), localPaths_, bases, groupBases_);
    contentListed_ = true;
    return true;
}

void LoadingMode::finishContentUpdate() {
    // The new manifest becomes the local one only now that every file it lists is in (an update that
    // ends before leaves the old one, and the next start runs the update again).
    if (manifestText_ != nullptr && !writeManifestText(*manifestText_)) {
        debugLog("content update: the new manifest could not be stored");
    }
    // A new connection; the tables and everything loaded from the replaced files go, the manifest last.
    if (session_ != nullptr) {
        session_->reconnect();
    }
    DataTables::unloadAll();
    for (auto it = localPaths_.rbegin(); it != localPaths_.rend(); ++it) {
        unloadResourcePath(std::string(it->view())); // a clip file's texture companion goes with it
    }
    ResourceRegistry::instance().remove(filetexts::kContentManifestName);
    contentFinished_ = true;
    debugLog(String::format("content update: %d files in, the game restarts", downloadTotal_));
    if (GameInstance* game = GameInstance::current()) {
        game->requestRestartAfterUpdate();
    }
}

void LoadingMode::keepManifestWithoutFiles() {
    if (manifestText_ == nullptr) {
        return;
    }
    if (!writeManifestText(*manifestText_)) {
        debugLog("content update: the new manifest could not be stored");
        return;
    }
    ResourceRegistry::instance().remove(filetexts::kContentManifestName);
}

int LoadingMode::contentState() const {
    if (phase_ == 0) {
        return 0;
    }
    if (contentFinished_) {
        return kContentFinished;
    }
    if (!contentListed_ || session_ == nullptr || !session_->contentUpdateStarted()) {
        return kContentNone;
    }
    return session_->isContentReady() ? kContentFinished : kContentDownloading;
}

String LoadingMode::getName() const {
    return String(isProgressResettable() ? kNameDownloading : kNameLoading);
}

float LoadingMode::getLoadProgress() const {
    LoadingProgressInputs in;
    in.phase = phase_;
    in.hasBatch = dataBatch_ != nullptr;
    in.resourceTotal = resourceTotal_;
    in.resourcePending = dataBatch_ != nullptr ? dataBatch_->countPending() : 0;
    if (contentState() == kContentDownloading) {
        // The update's files: those the updater's index does not hold as present are still on their way.
        in.downloadTotal = downloadTotal_;
        ResourceReloader* reloader = ResourceReloader::instance();
        ContentIndex* index = reloader != nullptr ? reloader->getIndex() : nullptr;
        for (const String& name : localPaths_) {
            const ContentEntry* entry = index != nullptr ? index->findEntry(name) : nullptr;
            if (entry != nullptr && entry->state != ContentState::kPresent) {
                ++in.downloadPending;
            }
        }
    }
    const GameInstance* game = GameInstance::getInstance();
    in.overlayOpaque = game != nullptr && game->modeManager() != nullptr && game->modeManager()->overlayStartsOpaque();
    return loadingProgressFor(in);
}

void LoadingMode::showNotice(int kind, bool /*inLoading*/, float /*time*/, int value, const String& text) {
    switch (kind) {
    case kNoticeMaintenance:
        requestMaintenance(text, value, String());
        break;
    case kNoticeMessage:
        requestMessagePopup(text);
        break;
    default:
        showNotice(text);
        break;
    }
}

void LoadingMode::showNotice(const String& text) {
    if (!notices_.add(text, notices_.size() > 0 ? 0.5f : 0.0f)) {
        debugLog("loading: notice list full, notice dropped");
        return;
    }
    // The notices go over everything on the stage, centred across at 0.4 of the usable height.
    if (notices_.display().getParent() == nullptr) {
        GameInstance* game = GameInstance::current();
        if (Stage* stage = game != nullptr ? game->getStage() : nullptr) {
            float width = 0.0f;
            float height = 0.0f;
            PopupManager::usableScreen(width, height);
            notices_.display().setPositionRounded(width * 0.5f, height * 0.4f);
            stage->root().addChild(&notices_.display());
        }
    }
    if (screen_ != nullptr) {
        screen_->showMessage(text, false); // a line over the loading screen
    }
    if (session_ != nullptr) {
        session_->reportNotice(text);
    }
}

void LoadingMode::requestErrorPopup(int code, int kind) {
    messagePending_ = true;
    messageKind_ = kind;
    messageCode_ = code;
    messageTime_ = getTimeTicks();
    retryBlocked_ = false;
    messageText_ = String();
}

void LoadingMode::requestMessagePopup(const String& text) {
    messagePending_ = true;
    messageKind_ = 2;
    messageCode_ = 0;
    messageTime_ = getTimeTicks();
    retryBlocked_ = true;
    messageText_ = text;
}

void LoadingMode::showEntryList(const String& text, const std::vector<String>& entries) {
    entryListText_ = text;
    entryList_ = entries;
    // The popup shows the text over the entries; it waits for the player (no automatic retries).
    String line = text;
    for (const String& entry : entries) {
        line = line + "\n- " + entry;
    }
    requestMessagePopup(line);
}

void LoadingMode::requestMaintenance(const String& title, int seconds, const String& text) {
    maintenancePending_ = true;
    maintenanceTitle_ = title;
    maintenanceSeconds_ = seconds;
    maintenanceStart_ = getTimeTicks();
    maintenanceText_ = text;
}

void LoadingMode::setStatusLine(const String& text, int value, float time, const String& text2) {
    statusText_ = text;
    statusValue_ = value;
    statusTime_ = time;
    statusText2_ = text2;
    if (session_ != nullptr) {
        String line = text;
        if (text2.length() > 0) {
            line = line + " " + text2;
        }
        if (value != 0) {
            line = line + String::format(" (%d)", value);
        }
        session_->reportNotice(line);
    }
}

int LoadingMode::maintenanceRemaining() const {
    if (!maintenanceShown_ && !maintenancePending_) {
        return 0;
    }
    const double left = maintenanceSecondsLeft();
    return left > 0.0 ? static_cast<int>(left) : 0;
}

double LoadingMode::maintenanceSecondsLeft() const {
    return static_cast<double>(maintenanceSeconds_) - elapsedMilliseconds(maintenanceStart_, getTimeTicks()) / 1000.0;
}

void LoadingMode::connectAgain() {
    if (session_ == nullptr) {
        return;
    }
    session_->loading().resetState();
    // The connection's thread reads the tables as it decodes what the server sends (the home data's rows):
    // while a restart has them unloaded, the attempt waits for the base loads, which connect once the
    // tables are made again (finishBaseLoads, in state 10).
    if (phase_ != kScreenShown && !DataTables::isReady()) {
        return;
    }
    connectStarted_ = session_->connect();
}

LoadingMessageRecord LoadingMode::takePendingMessage() {
    messagePending_ = false;
    LoadingMessageRecord record{messageKind_, messageCode_, messageTime_, retryBlocked_, messageText_};
    messageText_ = String();
    if (messageRecords_.size() >= kMaxMessageRecords) {
        messageRecords_.erase(messageRecords_.begin());
    }
    messageRecords_.push_back(record);
    ++popupRecords_;
    // The popup's current record decides whether it lets the connection be retried by itself.
    popupBlocksRetry_ = record.retryBlocked;
    if (session_ != nullptr) {
        session_->reportNotice(record.text.length() > 0
                                   ? record.text
                                   : String::format("connection error %d (kind %d)", record.code, record.kind));
    }
    return record;
}

namespace {

// The message record as the popup's error: its kind, its code and its text (empty for an error record).
ConnectionError errorOf(const LoadingMessageRecord& record) {
    return ConnectionError(record.kind, record.code, nullptr, 0, record.text);
}

} // namespace

void LoadingMode::showMessagePopup(const LoadingMessageRecord& record) {
    popupShown_ = true;
    loadResourceFileNow(kPopupClipFile);
    // The popup's notice choices show what the notices hold: they are fetched now, forced.
    DownloadManager* downloads = DownloadManager::global();
    if (downloads != nullptr) {
        refreshLanguageNoticeSources(*downloads);
        downloads->startDownloads(true);
    }
    const NoticeAvailability notices = NoticeAvailability::fromDownloads(downloads);
    const ConnectionError error = errorOf(record);
    messagePopup_ = createConnectionPopup(&error, String(), -1, notices, downloads);
    putOnStage(*messagePopup_);
}

void LoadingMode::giveRecordToPopup(const LoadingMessageRecord& record) {
    const ConnectionError error = errorOf(record);
    messagePopup_->showMessage(&error, String());
}

void LoadingMode::showMaintenancePopup() {
    const int remaining = maintenanceRemaining();
    const bool made = maintenancePopup_ == nullptr;
    if (made) {
        maintenancePopup_ = std::make_unique<MaintenancePopup>();
    }
    if (MaintenanceRecord* record = maintenancePopup_->record()) {
        record->update(maintenanceTitle_, remaining, maintenanceText_);
        maintenancePopup_->refresh();
    } else {
        maintenancePopup_->setRecord(std::make_unique<MaintenanceRecord>(maintenanceTitle_, remaining, maintenanceText_));
    }
    if (made) {
        loadResourceFileNow(kPopupClipFile);
        putOnStage(*maintenancePopup_);
    }
    // The record holds whole seconds; the countdown goes on from the exact time left.
    maintenancePopup_->setTimeLeft(maintenanceSecondsLeft());
}

void LoadingMode::dropMaintenancePopup() {
    if (maintenancePopup_ != nullptr) {
        maintenancePopup_->removeFromParent();
        maintenancePopup_.reset();
    }
}

void LoadingMode::showMaintenanceNotice() {
    maintenancePending_ = false;
    maintenanceShown_ = true;
    showMaintenancePopup();
    if (session_ != nullptr) {
        // What the countdown on the stage shows: its title and the time left.
        session_->reportNotice(maintenancePopup_->titleLine() +
                               String::format(" (back in %s)", maintenancePopup_->timeLine().c_str()));
    }
}

bool LoadingMode::isReady() const {
    const ModeManager* modes = getModeManager();
    if (modes != nullptr && modes->shownAlertKind() == ClientSession::kStoreUpdateAlertKind) {
        return false;
    }
    if (phase_ != kScreenShown) {
        return false;
    }
    if (session_ == nullptr) {
        return true;
    }
    if (session_->loading().state != LoadingState::kLoggedIn || !session_->isContentReady()) {
        return false;
    }
    // The content updater past its required files (the optional ones may still come).
    const ResourceReloader* reloader = ResourceReloader::instance();
    return reloader == nullptr || reloader->getState() > ResourceReloader::kFirstPhaseDone;
}

void LoadingMode::update(float /*time*/, float dt) {
    if (session_ != nullptr) {
        session_->handOverToHome();
    }
    time_ += dt;
    notices_.update(dt);
}

void LoadingMode::loadStep(float dt) {
    if (screen_ != nullptr) {
        screen_->setProgress(getLoadProgress());
    }
    time_ += dt;
    notices_.update(dt);
    if (panel_ != nullptr) {
        panel_->update(dt); // the panel covers the screen: nothing else of the screen runs
    } else {
        stepScreen(dt);
    }
    // Loads the loading screen and its requests started finish here, at most 100 ms of them a frame; the
    // base loads are in when none of the data batch's is pending any more.
    const bool loadsDone = pumpLoadingTimed();
    if (phase_ == 1 && loadsDone && (dataBatch_ == nullptr || dataBatch_->countPending() == 0)) {
        finishBaseLoads();
    }
}

void LoadingMode::stepScreen(float dt) {
    if (session_ != nullptr && session_->loading().state == LoadingState::kRestarting && !session_->hasFailed()) {
        connectAgain(); // the session asked to start over (a forgotten account)
    }
    if (messagePopup_ != nullptr && messagePopup_->isFinished()) {
        messagePopup_->removeFromParent(); // the player closed it: the next message brings a new one
        messagePopup_.reset();
        retryTimer_ = kFirstRetrySeconds; // and that popup's retries count from the start again
    }
    // A refused log-in that offered the player a choice and a new load (state 12): once nothing of it is
    // on the screen any more (the player closed the list, or there was none to show), the log-in starts
    // again.
    if (session_ != nullptr && session_->loading().state == LoadingState::kReloading && !session_->hasFailed() &&
        messagePopup_ == nullptr && !messagePending_) {
        connectAgain();
    }
    if (messagePopup_ != nullptr) {
        // The notices keep downloading behind the popup (nothing else steps them in the loading screen).
        if (DownloadManager* downloads = DownloadManager::global()) {
            downloads->update();
        }
        // A later message joins the popup already up, before the popup's frame.
        if (messagePending_) {
            giveRecordToPopup(takePendingMessage());
        }
        messagePopup_->update(dt);
        if (gPendingAddress != nullptr && gPendingAddressFlag == 1) {
            openExternalUrl(*gPendingAddress);
            gPendingAddress.reset();
            gPendingAddressFlag = 0;
        }
        // Automatic retries: while no message forbids them and the settings allow them.
        if (!retryBlocked_ && !popupBlocksRetry_ && !isTable9FlagClear(Table09Setting::LoadingRetries)) {
            retryTimer_ -= dt;
            if (retryTimer_ <= 0.0f) {
                retryTimer_ = 30.0f + 10.0f * static_cast<float>(std::rand()) / (static_cast<float>(RAND_MAX) + 1.0f);
                connectAgain();
            }
        }
        return;
    }
    if (maintenancePopup_ != nullptr) {
        // The popup counts its frame first: a newer notice's record, given after, holds the time left now.
        maintenancePopup_->update(dt);
        if (maintenancePending_) {
            showMaintenanceNotice(); // a newer notice updates the record of the popup already up
        } else {
            // What it shows keeps to the clock: time without frames (a pause, a long frame) counts too.
            maintenancePopup_->setTimeLeft(maintenanceSecondsLeft());
        }
        // The countdown ends: a session that waits for it starts again (the next frame connects); the
        // popup stays, at no time left, until the loading mode is left or a newer notice updates it.
        if (maintenanceRemaining() < 1 && session_ != nullptr &&
            session_->loading().state == LoadingState::kWaitingRetry) {
            session_->loading().resetState();
        }
        // The countdown stays up once the log-in that followed it is in: the content updater goes on to
        // its end under it, or the loading would never become ready.
        stepReloaderWhenLoggedIn();
        return;
    }
    // Nothing up: while content files download nothing else is made (the session polls the download and
    // ends the update); otherwise the first of what waits.
    if (contentState() == kContentDownloading) {
        return;
    }
    if (panelRequested_) {
        loadResourceFileNow(kPopupClipFile);
        panelRequested_ = false;
        panel_ = std::make_unique<InformationPanel>();
        float width = 0.0f;
        float height = 0.0f;
        PopupManager::usableScreen(width, height);
        panel_->fitToScreen(width, height);
        putOnStage(*panel_);
        panel_->setPositionRounded(0.0f, 0.0f); // from the top left corner, not centred
    } else if (messagePending_) {
        showMessagePopup(takePendingMessage());
    } else if (maintenancePending_) {
        showMaintenanceNotice();
    } else {
        stepReloaderWhenLoggedIn();
    }
}

void LoadingMode::stepReloaderWhenLoggedIn() {
    if (session_ != nullptr && session_->loading().state == LoadingState::kLoggedIn) {
        stepReloader();
    }
}

void LoadingMode::stepReloader() {
    // Logged in: the content updater (made ready by the log-in's answer) is brought to its end; the mode is
    // ready past its required files.
    ResourceReloader* reloader = ResourceReloader::instance();
    if (reloader == nullptr) {
        return;
    }
    switch (reloader->getState()) {
    case ResourceReloader::kReloaded:
        reloader->startRequiredPhase();
        break;
    case ResourceReloader::kFirstPhaseGivenUp:
        // No content server had the required files: the next log-in lists them again. The first time the game
        // starts over at once; when that happens again in a row, the connection popup waits for the player,
        // whose closing starts the game over.
        if (!givenUpHandled_) {
            givenUpHandled_ = true;
            if (session_ != nullptr) {
                session_->restartForMissingFiles();
            } else if (GameInstance* game = GameInstance::current()) {
                game->requestRestart();
            }
        }
        break;
    case ResourceReloader::kFirstPhaseDone:
        reloader->startOptionalPhase(); // the optional files follow, also behind the next mode
        break;
    default:
        break;
    }
}

} // namespace ql
