#include "main/ClientRun.h"
#include "main/ClientModelViewports.h"
#include "battle_view/hud/CharacterStatsPopup.h"
#include "main/UiTestRun.h"
#include "main/WidgetTextQuery.h"
#include "shell/ClientContent.h"
#include "main/GroupRequestsRun.h"
#include "main/GroupStateWatch.h"
#include "main/PostedMessagesRun.h"
#include "main/HomePopupTour.h"
#include "main/HomeFormPresses.h"

#include "battle_view/model/CharacterModel.h"
#include "battle_view/view/Minimap.h"
#include "battle_view/view/CharacterVisual.h"
#include "battle_view/view/EffectPlayers.h"
#include "main/ParticleLibraryStart.h"
#include "main/SystemFont.h"
#include "core/Time.h"
#include "battle_view/mapedit/MapEditLogic.h"
#include "battle_view/model/CharacterModelSet.h"
#include "battle_view/mapedit/MapEditMode.h"
#include "app/ModelViewportDisplay.h"
#include "battle_view/mapedit/MapEditScreen.h"
#include "core/LongId.h"
#include "data/rows/Table47Data.h"
#include "data/rows/Table54Data.h"
#include "tilemap/MapDocument.h"
#include "tilemap/MapTextLayout.h"
#include "tilemap/TileRules.h"
#include "battle_view/mapedit/NewMapPopup.h"
#include "ui/InputField.h"
#include "ui/ClipSlot.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/GameModeSets.h"
#include "battle_view/state/LocalBattleStart.h"
#include "main/BattleStatus.h"

#include <mutex>
#include <atomic>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "app/AccountInfo.h"
#include "app/LoadingMode.h"
#include "app/AccountPromptMode.h"
#include "app/BattleStart.h"
#include "app/ClientSession.h"
#include "app/ProfileListState.h"
#include "app/PlayerPopup.h"
#include "app/PlayerRequests.h"
#include "app/ConfirmRequestPopup.h"
#include "app/ScreenRequests.h"
#include "app/AccountOffers.h"
#include "screens/RankingPanel.h"
#include "ui/MovieClip.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"
#include "app/FrameDriver.h"
#include "app/FriendList.h"
#include "app/GameCenterFriends.h"
#include "app/PlayerEntryLists.h"
#include "app/PlayerListPanel.h"
#include "app/PurchaseManager.h"
#include "port/store/Billing.h"
#include "port/social/GameCenter.h"
#include "files/GroupFolder.h"
#include "files/RunStateFile.h"
#include "files/StandardDirectories.h"
#include "ui/WidgetSprites.h"
#include "ui/ClipFile.h"
#include "ui/TextureResources.h"
#include "assets/TextureLoader.h"
#include "ui/LoadingScreen.h"
#include "ui/PopupKinds.h"
#include "ui/PopupManager.h"
#include "ui/ScreenPopups.h"
#include "ui/Stage.h"
#include "ui/SettingsForm.h"
#include "port/web/WebView.h"
#include "app/WebPage.h"
#include "app/WebAccountPage.h"
#include "app/WebQLIDManager.h"
#include "app/HttpEventSender.h"
#include "main/ClientWebPopup.h"
#include "port/http/HttpTransport.h"
#include "app/WebContentPopup.h"
#include "app/NumberEntryPopup.h"
#include "home/HomeContext.h"
#include "home/HomeModel.h"
#include "app/GameConfig.h"
#include "app/GameInstance.h"
#include "app/BuiltInUiTests.h"
#include "app/TestLog.h"
#include "app/TestRunner.h"
#include "app/UiTest.h"
#include "app/GroupedMessageList.h"
#include "app/HomeMode.h"
#include "app/LocalNotifications.h"
#include "app/HomeScreenHolder.h"
#include "app/HomeUiContext.h"
#include "app/ListUpdateState.h"
#include "app/ModeManager.h"
#include "app/NoticeHome.h"
#include "app/PendingLinkRequests.h"
#include "app/DeepLinkActions.h"
#include "app/KakaoBridge.h"
#include "app/LineBridge.h"
#include "app/LinkRouter.h"
#include "app/GameQLIDManager.h"
#include "app/QLIDManager.h"
#include "app/PendingClaim.h"
#include "app/PlatformFriendList.h"
#include "app/QuillonId.h"
#include "core/TextCodecs.h"
#include "app/SleepAwareClock.h"
#include "app/DebugOptions.h"
#include "app/FrontScreenMode.h"
#include "app/LoadingState.h"
#include "app/NoticeMode.h"
#include "app/DeveloperStartPopups.h"
#include "app/TitleMode.h"
#include "app/SoundManager.h"
#include "app/StartChecks.h"
#include "app/SupportService.h"
#include "app/TeamRoomBridge.h"
#include "app/TeamDraftPopup.h"
#include "app/HomeScreen.h"
#include "app/ModelEntryPopups.h"
#include "app/HomeScreenActions.h"
#include "home/TeamRoomState.h"
#include "core/BuildInfo.h"
#include "core/LinkParameters.h"
#include "core/Log.h"
#include "core/String.h"
#include "core/Task.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/KeychainFlags.h"
#include "data/ResourceLoadBatch.h"
#include "data/ResourceLoader.h"
#include "data/ResourceRegistry.h"
#include "data/StartupPreloads.h"
#include "data/rows/Table04Data.h"
#include "data/LanguageSelection.h"
#include "data/rows/Table01Data.h"
#include "files/DownloadManager.h"
#include "files/ResourceReloader.h"
#include "files/TextPaths.h"
#include "files/VirtualFileSystem.h"
#include "home/PlayerState.h"
#include "home/ProfileRecords.h"
#include "json/ContentManifestReader.h"
#include "json/JsonNode.h"
#include "net/CommandMessages.h"
#include "net/MessageManager.h"
#include "net/ServerConnection.h"
#include "shell/CrashReportBridge.h"
#include "shell/ApplicationInfo.h"
#include "app/DeviceReport.h"
#include "shell/LinuxShell.h"
#include "shell/Screenshot.h"
#include "port/window/Window.h"
#include "shell/ShellScreen.h"
#include "render/ScreenMetrics.h"
#include "render/device/ql3dContext.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kLoginLimitSeconds = 20.0; // no home data by then: the start failed

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// --background: the device's sleep as the clocks see it. The boot clock runs on while the host clock stands
// still, so once the game is back in the foreground the tick clock reads the slept time later. The boot
// clock is read once when the sleep begins and then follows the steady clock (this machine stays awake).
std::atomic<int64_t> gDeviceSleepMicros{0};
int64_t gBootMicrosAtSleep = 0;
Clock::time_point gSteadyAtSleep;

int64_t bootClockWithDeviceSleep() {
    const auto awake = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - gSteadyAtSleep).count();
    return gBootMicrosAtSleep + static_cast<int64_t>(awake) + gDeviceSleepMicros.load();
}

// The device sleeps the seconds: the tick clock's boot clock moves on by them.
void sleepDevice(double seconds) {
    if (gBootMicrosAtSleep == 0) {
        gBootMicrosAtSleep = ql::bootClockMicroseconds();
        gSteadyAtSleep = Clock::now();
        ql::setTickClockSources(nullptr, &bootClockWithDeviceSleep);
    }
    gDeviceSleepMicros += static_cast<int64_t>(seconds * 1e6);
}

// The player menu's requests on a ranking row's player, as the player takes them: the player popup's
// confirm button, the first confirmation popup confirmed, the second closed unconfirmed (its message is
// dropped), the request state's ask twice (the second waits for the first's answer) and its pending player
// confirmed in popup 111.
void printPlayerMenuRequests(double at, const ql::LongId& player, const ql::String& name) {
    ql::PlayerPopup popup(player);
    const bool opened = popup.confirmPlayer();
    ql::PlayerConfirmPopup* first = ql::offerFirstPlayerConfirm(player, name);
    const bool firstSent = first != nullptr && first->confirm();
    ql::PlayerConfirmPopup* second = ql::offerSecondPlayerConfirm(player, name);
    const bool secondHeld = second != nullptr && second->holdsMessage();
    if (second != nullptr) {
        second->close();
    }
    ql::PlayerRequestState& state = ql::PlayerRequestState::instance();
    state.reset();
    const bool asked = state.request(&player);
    const bool askedAgain = state.request(&player);
    state.setPendingPlayer(player, 7, 8);
    auto pending = std::make_unique<ql::PlayerConfirmPopup>(ql::player_requests::kFirstPendingDialogType, nullptr, name);
    const bool pendingSent = pending->confirm();
    // The player's list entry (its second id from the profile list when it knows the player) in the
    // request confirmation: confirmed once, then a second one closed unconfirmed.
    ql::ProfileSummary entry;
    entry.id = player;
    entry.name = std::make_unique<ql::String>(name);
    if (ql::ProfileListState* profiles = ql::getProfileListState()) {
        if (const ql::ProfileDetails* known = profiles->find(player)) {
            entry.secondId = known->head.secondId;
        }
    }
    ql::ConfirmRequestPopup* request = ql::openConfirmRequestForListEntry(entry);
    const std::string requestBody = request != nullptr ? request->bodyText().c_str() : "";
    bool requestSent = false;
    if (request != nullptr) {
        request->onActionButton(nullptr, ql::confirm_request::kConfirmId);
        requestSent = !request->holdsMessage();
    }
    ql::ConfirmRequestPopup* unconfirmed = ql::openConfirmRequestForListEntry(entry);
    const bool unconfirmedHeld = unconfirmed != nullptr && unconfirmed->holdsMessage();
    if (unconfirmed != nullptr) {
        unconfirmed->onActionButton(nullptr, ql::confirm_request::kCancelId);
    }
    std::printf("[%7.3f] player menu on row 1's player \"%s\": confirm %s, first popup %s, second popup %s, ask %s "
                "then %s, pending player %s\n",
                at, name.c_str(), opened ? "sent" : "not sent",
                first == nullptr ? "not opened" : firstSent ? "confirmed and sent" : "confirmed, nothing sent",
                second == nullptr ? "not opened" : secondHeld ? "closed unconfirmed" : "closed without its message",
                asked ? "sent" : "not sent", askedAgain ? "sent again" : "held while pending",
                pendingSent ? "sent" : "not sent");
    std::printf("[%7.3f] request confirmation \"%s\": %s, a second one %s\n", at, requestBody.c_str(),
                request == nullptr ? "not opened" : requestSent ? "confirmed and sent" : "still held",
                unconfirmedHeld ? "closed unconfirmed" : "not opened");
    std::fflush(stdout);
}

// The purchase steps the manager reported as events so far, oldest first.
void printPurchaseActions(double at, const ql::PurchaseManager& purchases) {
    std::string actions;
    for (const std::string& action : purchases.recentActions) {
        actions += (actions.empty() ? "" : ", ") + action;
    }
    std::printf("[%7.3f] shop events: %s\n", at, actions.c_str());
}

} // namespace

bool parseServerAddress(const std::string& text, std::string& host, int& port) {
    size_t colon = std::string::npos;
    if (!text.empty() && text[0] == '[') {
        const size_t close = text.find(']');
        if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':') {
            return false;
        }
        host = text.substr(1, close - 1);
        colon = close + 1;
    } else {
        colon = text.rfind(':');
        if (colon == std::string::npos || colon == 0 || text.find(':') != colon) {
            return false;
        }
        host = text.substr(0, colon);
    }
    const std::string digits = text.substr(colon + 1);
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    port = std::atoi(digits.c_str());
    return port > 0 && port <= 65535 && !host.empty();
}

namespace {

// What the home's support button did: the in-app page (its first lines) or the link it opened.
void reportSupport(double t, bool opened) {
    const ql::AccountInfo* info = ql::AccountInfo::get();
    ql::SupportService* service = ql::currentSupportService();
    if (!opened || info == nullptr || service == nullptr) {
        std::printf("[%7.3f] support: nothing opened (support %s)\n", t,
                    info != nullptr && info->supportStarted ? "started" : "not started");
        return;
    }
    if (service->isLinkFallback()) {
        std::printf("[%7.3f] support: the help link was handed to the link handler\n", t);
        return;
    }
    const ql::String page = static_cast<ql::InAppSupportService*>(service)->conversationPage().replace(
        ql::String("\n"), ql::String(" | "));
    std::printf("[%7.3f] support: in-app conversation shown: %s\n", t, page.c_str());
    const auto* inApp = static_cast<const ql::InAppSupportService*>(service);
    std::printf("[%7.3f] support: conversation %s, unread %d, opened with %s\n", t,
                inApp->showing ? "active" : "not active", inApp->unreadCount, inApp->lastConfiguration().c_str());
}

// The headless player in the map editor the server opened: the camera is brought to the map's centre, the
// first tile row that blocks movement is chosen and three taps place it, then a long press and a drag paint
// a line of it; with the symmetry on, the pair kinds the limits ask for are laid before the save; the
// editor's map text is written.
// The editor's info button, once the save was answered (while a save waits the panel only says it is
// busy): the information popup opens over the editor and its ok button closes it.
void showMapEditInfo(ql::MapEditMode& mode, double t) {
    ql::MapEditScreen* screen = ql::getMapEditController();
    if (screen == nullptr) {
        return;
    }
    screen->pressButton(ql::MapEditPanel::Button::Info);
    ql::PopupManager* popups = ql::PopupManager::findInstance();
    auto* info = popups != nullptr ? dynamic_cast<ql::TopBarPopup*>(popups->getTopPopup()) : nullptr;
    bool covered = false;
    if (info != nullptr) {
        mode.update(static_cast<float>(t), 1.0f / 60.0f); // the editor covers itself while a popup is open
        covered = screen->overlay != nullptr && screen->overlay->isVisible();
    }
    std::printf("[%7.3f] map editor info: %s, %d sections, home bar %s, the editor %s\n", t,
                info != nullptr ? "the information popup opened" : "nothing opened",
                info != nullptr ? info->sectionsFound() : 0,
                info != nullptr && info->keepsHomeBarVisible() ? "kept up" : "left down",
                covered ? "covered" : "not covered");
    if (info != nullptr && info->okButton() != nullptr) info->onButtonPressed(*info->okButton());
}

void editMap(ql::MapEditMode& mode, double t) {
    ql::MapEditScreen* screen = mode.controller.get();
    ql::MapEditController* editor = mode.logic != nullptr ? mode.logic->editor() : nullptr;
    if (screen == nullptr || editor == nullptr) {
        return;
    }
    // The map the editor opened: the first of the player's maps the server listed.
    const auto& documents = mode.logic->context.documents;
    const ql::MapDocument* document = documents.empty() ? nullptr : documents.front().get();
    if (document != nullptr) {
        std::printf("[%7.3f] map editor document: %s (%d:%d), mode %d, template %s, %d x %d map, header %d, %s\n", t,
                    document->name.c_str(), ql::LongId::fromInt64(document->id).getHigh(),
                    ql::LongId::fromInt64(document->id).getLow(), document->gameMode,
                    document->templ != nullptr ? document->templ->getName().c_str() : "none", editor->width(),
                    editor->height(), editor->header(),
                    document->mapText.empty() ? "laid out from its template" : "read from its map text");
    } else {
        std::printf("[%7.3f] map editor document: none, a blank %d x %d map\n", t, editor->width(), editor->height());
    }
    {
        // The arena preview's objects of the map's game mode (the first two named with their points).
        std::string listed;
        for (const auto& object : screen->previewObjects.objects) {
            if (object == nullptr || object->row == nullptr || listed.size() > 80) continue;
            listed += std::string(listed.empty() ? "" : ", ") + object->row->getName().c_str() + " at " +
                      std::to_string(object->x) + "," + std::to_string(object->y);
        }
        std::printf("[%7.3f] map editor preview objects: %d (%s)\n", t, screen->previewObjects.size(),
                    listed.empty() ? "none" : listed.c_str());
    }
    int chosen = -1;
    for (int i = 0; i < static_cast<int>(screen->selection().size()) && chosen < 0; ++i) {
        if (screen->select(i) && editor->selectedKind()->blocksMovement) {
            chosen = i;
        }
    }
    float width = 0.0f;
    float height = 0.0f;
    ql::PopupManager::usableScreen(width, height);
    // The editor opens with its camera off the map's centre; the player first brings the centre into
    // view (zoom 1, 48 points a cell), and every touch below goes to the middle of the cell it means, found
    // through the camera's placement of the map.
    screen->camera.moveToCell(screen->camera.halfWidth, screen->camera.halfHeight, 1.0f, 0.0f);
    screen->applyCamera();
    const auto cellPoint = [&](int32_t column, int32_t row, float& x, float& y) {
        float left = 0.0f;
        float top = 0.0f;
        float points = 0.0f;
        screen->camera.viewPlacement(left, top, points);
        x = left + (static_cast<float>(column) + 0.5f) * points;
        y = top + (static_cast<float>(row) + 0.5f) * points;
    };
    // Three taps on cells away from the middle of the arena, where walls may not stand: above the centre,
    // on its left and down on its right.
    const int32_t taps[3][2] = {{10, 11}, {4, 16}, {16, 20}};
    const int32_t wallsAtStart = chosen >= 0 ? editor->kindCount(editor->selectedKind()) : 0;
    for (const auto& tap : taps) {
        float x = 0.0f;
        float y = 0.0f;
        cellPoint(tap[0], tap[1], x, y);
        screen->placeAt(x, y);
    }
    // The last tap's cell flashes for its time and then goes dark again.
    const int32_t flashColumn = editor->feedback().highlightColumn;
    const int32_t flashRow = editor->feedback().highlightRow;
    const ql::CellStore::CellHighlight* flash =
        screen->view() != nullptr ? screen->view()->layers().cellHighlight(flashColumn, flashRow) : nullptr;
    const ql::CellStore::CellHighlight flashAtTap = flash != nullptr ? *flash : ql::CellStore::CellHighlight{};
    int32_t flashFrames = 0;
    while (flash != nullptr && flash->mode != 0 && flashFrames < 120) {
        mode.update(static_cast<float>(t), 1.0f / 60.0f);
        ++flashFrames;
    }
    std::printf("[%7.3f] map editor cell highlight: %d placements flashed, cell (%d, %d) mode %d for %.2f s, "
                "%s after %d frames\n",
                t, screen->view() != nullptr ? screen->view()->highlightedCells : 0, flashColumn, flashRow,
                flashAtTap.mode, flashAtTap.duration, flash != nullptr && flash->mode == 0 ? "ended" : "running",
                flashFrames);
    // A line painted by touch: a long press on an empty cell near the left wall, then a drag across the
    // left half of the map.
    const int32_t placementsBefore = screen->placements;
    const int32_t wallsBefore = editor->kindCount(editor->selectedKind());
    ql::TouchEvent touch;
    cellPoint(0, 20, touch.x, touch.y);
    screen->onTouchBeganAt(touch);
    for (int frames = 0; frames < 20; ++frames) {
        mode.update(static_cast<float>(t), 1.0f / 60.0f);
    }
    const bool painting = screen->touches.dragState == ql::MapEditTouches::kPainting;
    cellPoint(8, 20, touch.x, touch.y);
    screen->onTouchMovedAt(touch);
    screen->onTouchEndedAt(touch);
    std::printf("[%7.3f] map editor line: %s, %d tiles painted through touches\n", t,
                painting ? "painting after a long press" : "no painting",
                editor->kindCount(editor->selectedKind()) - wallsBefore);
    // The taps and the line were shown by their cells where no full build was needed: a kind whose look
    // follows its neighbours redraws them too, any other kind (the walls here) only the cells it changed.
    const bool joins = ql::TileMapView::affectsNeighbours(editor->selectedKind());
    const int32_t changedCells = editor->kindCount(editor->selectedKind()) - wallsAtStart;
    const int32_t shownAnew = screen->view() != nullptr ? screen->view()->cellsShownAnew : 0;
    std::printf("[%7.3f] map editor cell refresh: %d placements shown by their cells, %d by a full build, %d cells shown "
                "anew for %d changed, %s\n",
                t, screen->cellRefreshes, screen->fullBuilds, shownAnew, changedCells,
                joins ? (shownAnew > changedCells ? "with their neighbours" : "neighbours missing")
                      : (shownAnew == changedCells ? "without their neighbours" : "not only the changed cells"));
    screen->placements = placementsBefore;
    // The side panel: the symmetry button, then undo and redo of the painted line, then save (the limits
    // of the mode's kinds are checked first).
    ql::MapEditPanel& panel = screen->panel();
    // The symmetry through the panel's own game button.
    if (panel.symmetryButton != nullptr) {
        panel.symmetryButton->press();
        screen->rebuildView();
    }
    const int32_t symmetryFrame = panel.symmetryFrame;
    const int32_t painted = editor->kindCount(editor->selectedKind());
    screen->pressButton(ql::MapEditPanel::Button::Undo);
    const int32_t undone = editor->kindCount(editor->selectedKind());
    screen->pressButton(ql::MapEditPanel::Button::Redo);
    const int32_t redone = editor->kindCount(editor->selectedKind());
    // The map must hold each pair kind the limits name: each such kind is chosen and tapped in (with the
    // symmetry on, a tap lays both tiles of its pair) before the save, then the wall is chosen again. The
    // pair tiles stand 2 x 2, so each kind gets rows of its own, clear of the walls and of the other kind.
    {
        const int32_t placementsKept = screen->placements;
        const int32_t refusalsKept = screen->refusals;
        const int32_t pairCells[4][2] = {{2, 12}, {5, 22}, {2, 14}, {5, 24}};
        int32_t nextCell = 0;
        for (int i = 0; i < static_cast<int>(screen->selection().size()); ++i) {
            if (!screen->select(i)) continue;
            const ql::TileKind* kind = editor->selectedKind();
            if (kind == nullptr || !ql::isPairedChar(kind->symbol) || editor->kindMinimum(kind) <= 0) continue;
            while (editor->kindCount(kind) < editor->kindMinimum(kind) && nextCell < 4) {
                float x = 0.0f;
                float y = 0.0f;
                cellPoint(pairCells[nextCell][0], pairCells[nextCell][1], x, y);
                ++nextCell;
                screen->placeAt(x, y);
                editor->recountKinds();
            }
                std::printf("[%7.3f] map editor pair: %s %d of %d placed before the save, %d refused\n", t,
                        kind->row != nullptr ? kind->row->getName().c_str() : "a rowless kind", editor->kindCount(kind),
                        editor->kindMinimum(kind),
                        screen->refusals - refusalsKept);
        }
        if (chosen >= 0) screen->select(chosen);
        screen->placements = placementsKept;
        screen->refusals = refusalsKept;
    }
    screen->pressButton(ql::MapEditPanel::Button::Save);
    std::printf("[%7.3f] map editor panel: %zu palette entries, symmetry frame %d, undo %d -> %d tiles, redo -> %d, "
                "save: %s\n",
                t, panel.entries.size(), symmetryFrame, painted, undone, redone,
                panel.lastMessage.isEmpty() ? "limits kept" : panel.lastMessage.c_str());
    // The palette's items: a 3-D preview for every kind but the empty one.
    int32_t previews = 0;
    size_t previewModels = 0;
    std::string shownModels;
    for (const auto& item : screen->paletteItems()) {
        if (item->viewport() != nullptr) {
            ++previews;
            previewModels += item->viewport()->viewport()->views.size();
            for (const ql::String& name : item->modelNames()) {
                if (shownModels.find(name.c_str()) == std::string::npos) {
                    shownModels += std::string(shownModels.empty() ? "" : ", ") + name.c_str();
                }
            }
        }
    }
    std::printf("[%7.3f] map editor palette: %zu items, %d with a 3-D preview showing %zu models (%s)\n", t,
                screen->paletteItems().size(), previews, previewModels, shownModels.c_str());
    // The panel's clips: its bars' game buttons, the palette's size from the frame.
    const ql::GameButton* panelButtons[] = {panel.clearButton, panel.undoButton, panel.redoButton,
                                             panel.saveButton, panel.colouringButton, panel.infoButton,
                                             panel.exitButton, panel.symmetryButton};
    std::string buttonNames;
    int32_t buttonCount = 0;
    for (const ql::GameButton* button : panelButtons) {
        if (button != nullptr) {
            ++buttonCount;
            buttonNames += std::string(buttonNames.empty() ? "" : ", ") + button->getLastLabelText().c_str();
        }
    }
    const ql::TextField* modeName =
        panel.modeInfo != nullptr ? panel.modeInfo->findTextField(ql::map_edit_panel::kModeNameField) : nullptr;
    const ql::TextField* mapName =
        panel.modeInfo != nullptr ? panel.modeInfo->findTextField(ql::map_edit_panel::kMapNameField) : nullptr;
    std::printf("[%7.3f] map editor panel clips: %d game buttons (%s), %d pressed through them, palette %.0f x %.0f "
                "scrolling %d items, mode info: %s / %s\n",
                t, buttonCount, buttonNames.c_str(), panel.buttonPresses, panel.paletteWidth, panel.paletteHeight,
                panel.palette != nullptr ? panel.palette->content().getNumChildren() : 0,
                modeName != nullptr ? modeName->getText().c_str() : "none",
                mapName != nullptr ? mapName->getText().c_str() : "none");
    // The option row: each item's toggle shows whether the map carries its option; pressing the first
    // item's toggle adds its option to the map text's option line, pressing it again takes it off.
    const auto optionState = [&]() {
        std::string chosen;
        for (const auto& item : screen->optionItems()) {
            if (item->chosen) chosen += std::string(chosen.empty() ? "" : ",") + std::to_string(item->value());
        }
        return chosen.empty() ? std::string("none") : chosen;
    };
    const auto optionLine = [&]() {
        const std::string mapText = editor->writeMapText();
        const size_t at = mapText.find(ql::map_text::kOptionWord);
        return at == std::string::npos ? std::string("no option line")
                                       : mapText.substr(at, mapText.find('\n', at) - at);
    };
    int32_t optionPictures = 0;
    for (const auto& item : screen->optionItems()) {
        if (item->picture() != nullptr) ++optionPictures;
    }
    const std::string optionsAtStart = optionState();
    ql::MapOptionItem* firstOption = screen->optionItems().empty() ? nullptr : screen->optionItems().front().get();
    const bool firstWasChosen = firstOption != nullptr && firstOption->chosen;
    if (firstOption != nullptr && firstOption->toggleButton() != nullptr) firstOption->toggleButton()->press();
    const std::string optionsToggled = optionState();
    const std::string lineToggled = optionLine();
    const int32_t frameToggled =
        firstOption != nullptr && firstOption->toggleClip() != nullptr ? firstOption->toggleClip()->getCurrentFrame() : -1;
    if (firstOption != nullptr && firstOption->toggleButton() != nullptr) firstOption->toggleButton()->press();
    std::printf("[%7.3f] map editor options: %zu items (%d with a picture), chosen %s; option %d %s: chosen %s, "
                "toggle frame %d, %s; pressed again: chosen %s, %s\n",
                t, screen->optionItems().size(), optionPictures, optionsAtStart.c_str(),
                firstOption != nullptr ? firstOption->value() : -1, firstWasChosen ? "taken off" : "added",
                optionsToggled.c_str(), frameToggled, lineToggled.c_str(), optionState().c_str(),
                optionLine().c_str());
    // The panel's bar shows an icon for each option the map carries, following the toggles frame by frame.
    const auto iconIds = [&]() {
        std::string ids;
        for (const int32_t id : panel.optionIconIds) ids += std::string(ids.empty() ? "" : ",") + std::to_string(id);
        return ids.empty() ? std::string("none") : ids;
    };
    if (firstOption != nullptr && firstOption->toggleButton() != nullptr) firstOption->toggleButton()->press();
    mode.update(static_cast<float>(t), 1.0f / 60.0f);
    const std::string iconsToggled = iconIds();
    const size_t iconsOnBar = panel.optionIcons.size();
    if (firstOption != nullptr && firstOption->toggleButton() != nullptr) firstOption->toggleButton()->press();
    mode.update(static_cast<float>(t), 1.0f / 60.0f);
    std::printf("[%7.3f] map editor option icons: %zu on the panel's bar after option %d was chosen (%s), %s after "
                "it was taken off\n",
                t, iconsOnBar, firstOption != nullptr ? firstOption->value() : -1, iconsToggled.c_str(),
                iconIds().c_str());
    // A new map asked of the server: the second mode and its first template, under a typed name.
    ql::NewMapPopup newMap;
    if (ql::InputField* typed = newMap.nameInput()) typed->setText(ql::String("Meadow remix"));
    const ql::DisplayObject* marker = newMap.noTemplateMarker();
    newMap.showMode();
    const bool markerAtStart = marker != nullptr && marker->isVisible();
    // Through the first mode to the second: the icon place shows the chosen template's icon (the shipped
    // template row names no clip), kept when the next mode offers the same template.
    newMap.stepMode(1);
    const ql::ClipSlot* icon = newMap.iconSlot();
    const bool firstIconShown = icon != nullptr && icon->getClip() != nullptr;
    const ql::String firstIconRow = newMap.iconRow() != nullptr ? newMap.iconRow()->getName() : ql::String("none");
    // The popup's next-mode button steps on as stepping by one does.
    if (ql::GameButton* next = newMap.button(ql::NewMapPopup::Button::NextMode)) next->press();
    std::printf("[%7.3f] new map popup icon: %s %s, then %s, %d clip loads in one slot, placeholder %s\n", t,
                firstIconRow.c_str(), firstIconShown ? "shown" : "not shown",
                newMap.iconRow() != nullptr ? newMap.iconRow()->getName().c_str() : "none", newMap.iconLoads,
                icon != nullptr && icon == newMap.iconSlot() ? "hidden" : "kept");
    newMap.stepTemplate(1);
    std::printf("[%7.3f] new map popup no-template marker: %s with nothing chosen, %s with %s\n", t,
                markerAtStart ? "shown" : "hidden", marker != nullptr && marker->isVisible() ? "shown" : "hidden",
                newMap.chosenTemplate() != nullptr ? newMap.chosenTemplate()->getName().c_str() : "no template");
    int32_t popupButtons = 0;
    for (int b = 0; b < static_cast<int>(ql::NewMapPopup::Button::Count); ++b) {
        popupButtons += newMap.button(static_cast<ql::NewMapPopup::Button>(b)) != nullptr ? 1 : 0;
    }
    if (ql::GameButton* create = newMap.button(ql::NewMapPopup::Button::Create)) create->press();
    if (ql::GameButton* create = newMap.button(ql::NewMapPopup::Button::Create)) create->press(); // busy: no second
    const bool created = newMap.busy;
    std::printf("[%7.3f] new map popup: mode %d of %zu, %zu templates, %s, %d presses on its %d buttons\n", t,
                newMap.modeIndex, newMap.modes.size(), newMap.templates.size(),
                created ? "create request sent" : "nothing sent", newMap.buttonPresses, popupButtons);
    const std::string text = editor->writeMapText();
    mode.update(static_cast<float>(t), 1.0f / 60.0f); // one frame: the cells are tinted for the selection
    const ql::TileMapView* view = screen->view();
    std::printf("[%7.3f] map editor opened by the server (value %d): %zu tile rows, %d x %d map, %d placements "
                "(%d refused), %zu bytes of map text\n",
                t, mode.logic->value, screen->selection().size(), editor->width(), editor->height(),
                screen->placements, screen->refusals, text.size());
    // The cells' visuals apart from the tile set's environment models around the map.
    int32_t cellVisuals = 0;
    int32_t environmentModels = 0;
    for (int32_t kind = 0; view != nullptr && kind < ql::CellStore::kLayerCount; ++kind) {
        for (const ql::TileMapVisual& visual : view->layers().layer(kind)) {
            ++(visual.column >= 0 ? cellVisuals : environmentModels);
        }
    }
    std::printf("[%7.3f] map editor view: %d cell visuals and %d environment models, %d empty cells darkened "
                "where the tile may not stand, %d marked cells blinking\n",
                t, cellVisuals, environmentModels, mode.highlights.forbiddenCells, mode.highlights.blinkingCells);
    // The view shows the cells through the tile set the editor chose when it opened.
    int32_t modelled = 0;
    for (int32_t row = 0; view != nullptr && row < editor->height(); ++row) {
        for (int32_t column = 0; column < editor->width(); ++column) {
            const ql::TileMapVisual* visual = view->layers().cellVisual(column, row);
            modelled += visual != nullptr && !visual->model.isEmpty() ? 1 : 0;
        }
    }
    const ql::Table47Data* shownSet = view != nullptr ? view->tileSetRow() : nullptr;
    std::printf("[%7.3f] map editor tile set: %s%s, %d cells with a model\n", t,
                shownSet != nullptr ? shownSet->getName().c_str() : "none",
                shownSet != nullptr && shownSet == mode.tileSetRow ? " (the editor's own)" : "", modelled);
    // The edited map's minimap, as the map info popup shows it, popped in.
    auto minimap = ql::popInMapMinimap(editor->map(), editor->gameMode(), 200.0f, nullptr, shownSet);
    std::printf("[%7.3f] map editor minimap: %d x %d, %zu tile symbols and %zu markers%s\n", t, editor->width(),
                editor->height(), minimap->tileSymbols().size(), minimap->markerSymbols().size(),
                minimap->done() ? ", all shown" : "");
    // A long press on the first tapped tile picks it (and its symmetry copies) up: the view carries them
    // as ghosts under the finger until the touch ends and drops them one row lower.
    cellPoint(taps[0][0], taps[0][1], touch.x, touch.y);
    screen->onTouchBeganAt(touch);
    for (int frames = 0; frames < 20; ++frames) {
        mode.update(static_cast<float>(t), 1.0f / 60.0f);
    }
    const bool carrying = screen->touches.dragState == ql::MapEditTouches::kMovingPicked;
    touch.y += height * 0.05f;
    screen->onTouchMovedAt(touch);
    int32_t ghosts = 0;
    int32_t highlighted = 0;
    const ql::TileMapView* carried = screen->view();
    for (int32_t i = 0; carried != nullptr && i < ql::TileMapView::kGhostCount; ++i) {
        ghosts += carried->ghost(i).exists ? 1 : 0;
        highlighted += carried->ghost(i).highlight ? 1 : 0;
    }
    const ql::TileMapView::Ghost* first = carried != nullptr ? &carried->ghost(0) : nullptr;
    const ql::TileMapVisual* firstVisual = carried != nullptr ? carried->ghostVisual(0) : nullptr;
    const size_t queued = carried != nullptr ? carried->layers().refreshList().size() : 0;
    std::printf("[%7.3f] map editor ghosts: %s, carried as %d ghost(s) (%d pulsing), ghost 0 at %.0f,%.0f height "
                "%.0f, %zu place(s) queued for refresh\n",
                t, carrying ? "tiles picked up by a long press" : "nothing picked up", ghosts, highlighted,
                firstVisual != nullptr ? firstVisual->x : 0.0f, firstVisual != nullptr ? firstVisual->y : 0.0f,
                first != nullptr ? first->height : 0.0f, queued);
    screen->onTouchEndedAt(touch);
    int32_t left = 0;
    for (int32_t i = 0; screen->view() != nullptr && i < ql::TileMapView::kGhostCount; ++i) {
        left += screen->view()->ghost(i).exists ? 1 : 0;
    }
    std::printf("[%7.3f] map editor ghosts dropped: %d left\n", t, left);
    // The camera: a drag across the map pans it, the map staying under the finger, and places nothing.
    ql::MapEditCamera& camera = screen->camera;
    camera.moveToCell(camera.halfWidth, camera.halfHeight, 1.0f, 0.0f);
    screen->applyCamera();
    int32_t fromColumn = 0, fromRow = 0, toColumn = 0, toRow = 0, underColumn = -1, underRow = -1, heldColumn = -1,
            heldRow = -1;
    camera.lookedAtCell(fromColumn, fromRow);
    const float zoom = camera.zoom;
    ql::TouchEvent drag;
    drag.touchId = 7;
    drag.x = width * 0.5f;
    drag.y = height * 0.5f;
    screen->cellAt(drag.x, drag.y, underColumn, underRow);
    const int32_t placedBefore = screen->placements;
    screen->onTouchBeganAt(drag);
    for (int step = 1; step <= 4; ++step) {
        drag.y = height * 0.5f - 24.0f * static_cast<float>(step);
        screen->onTouchMovedAt(drag);
    }
    screen->cellAt(drag.x, drag.y, heldColumn, heldRow);
    screen->onTouchEndedAt(drag);
    camera.lookedAtCell(toColumn, toRow);
    std::printf("[%7.3f] map editor camera: from cell (%d, %d) at zoom %.2f, a drag of 96 points up moved it to "
                "cell (%d, %d), %s, %d tiles placed\n",
                t, fromColumn, fromRow, zoom, toColumn, toRow,
                heldColumn == underColumn && heldRow == underRow ? "the map kept under the finger"
                                                                   : "the map slipped under the finger",
                screen->placements - placedBefore);
    std::fflush(stdout);
}

// The account the SDK stand-in logs in with: an account token whose claims name kClientAccountQlid.
constexpr const char* kClientAccountQlid = "QL-LOCAL-1";
constexpr const char* kClientAccountEmail = "player@example.invalid";

ql::String clientAccountToken() {
    const std::string claims = std::string("{\"sub\":\"") + kClientAccountQlid + "\"}";
    std::string body(static_cast<size_t>(ql::base64EncodedSize(static_cast<int>(claims.size()))), '\0');
    ql::encodeBase64(body.data(), reinterpret_cast<const uint8_t*>(claims.data()), static_cast<int>(claims.size()));
    body.resize(std::strlen(body.c_str()));
    return ql::String(("local." + body + ".unsigned").c_str());
}

// The product the account's shop sold in the account flow.
constexpr const char* kClientAccountProduct = "gems_small";

// One step of the account flow each time the home is entered: first the log-in (the game reloads) and the
// bind, once the home is between actions, then purchases reported by the SDK, and once they are claimed the account is forgotten.
// Tokens are never printed.
void runAccountFlowStep(ql::GameQLIDManager& accounts, int& step, double t) {
    const ql::String email(kClientAccountEmail);
    // The SDK reaches the game through the delegate of the manager's connection.
    ql::QLIDDelegate& sdk = accounts.connection->nativeConnection()->delegate();
    if (step == 0) {
        // The log-in first: the game still holds its stored credential, so the account-load message goes
        // out (a bind drops that credential: the server keeps the game account with the service's account).
        sdk.loadAccountWithEmail(email, clientAccountToken(), true);
        const ql::GameInstance* game = ql::GameInstance::current();
        std::printf("[%7.3f] account logged in: %s, the game reloads (account slot value %d)\n", t,
                    accounts.currentQlid().c_str(), game != nullptr ? game->accountSlotValue : 0);
        const int sentBefore = accounts.messagesSent;
        sdk.bindAccountWithToken(ql::String("local-game-token"), clientAccountToken(), email, true);
        std::printf("[%7.3f] account bound: %s, %zu stored accounts, bind %s, SDK told: %s\n", t,
                    accounts.currentQlid().c_str(), accounts.accounts.size(),
                    accounts.messagesSent > sentBefore ? "sent to the game server" : "not sent",
                    ql::QuillonId::calls().empty() ? "none" : ql::QuillonId::calls().back().c_str());
        // The SDK's friend list goes to the game server, which names the players behind it.
        const int beforeFriends = accounts.messagesSent;
        sdk.friends({{ql::String("QL-FRIEND-1"), ql::String("Friend One"), ql::String()},
                     {ql::String("QL-FRIEND-2"), ql::String("Friend Two"), ql::String()}});
        std::printf("[%7.3f] account friends: %zu, ids %s\n", t, accounts.friends.size(),
                    accounts.messagesSent > beforeFriends ? "sent to the game server" : "not sent");
        step = 1;
    } else if (step == 1) {
        // The SDK reports two units of a product bought on the account's shop: the game claims them one
        // at a time once purchases are allowed (runAccountClaims answers for the SDK).
        accounts.purchasesAllowed = true;
        // Logged in anew, the SDK reports the account's friends again: the game server names their players.
        sdk.friends({{ql::String("QL-FRIEND-1"), ql::String("Friend One"), ql::String()},
                     {ql::String("QL-FRIEND-2"), ql::String("Friend Two"), ql::String()}});
        // The SDK's other reports: the games connected to the account, a log-in it waits for, a link it hands on.
        sdk.connectedGames({{ql::String("ios")}, {ql::String("android")}});
        sdk.setPendingLogin(email, true);
        const bool pendingKept = sdk.getPendingLogin().has_value();
        sdk.clearPendingLogin();
        const bool linkTaken = sdk.consumeLink(ql::String("qlgame://noop"));
        std::printf("[%7.3f] account SDK reports: %zu connected games, pending log-in %s and cleared (%s), link %s\n", t,
                    accounts.connectedGames.size(), pendingKept ? "kept" : "lost",
                    sdk.getPendingLogin().has_value() ? "still there" : "gone", linkTaken ? "taken" : "routed, not taken");
        sdk.purchasesReceived({{ql::String(kClientAccountProduct), 2}});
        std::printf("[%7.3f] account purchases received: %zu product(s) waiting to be claimed\n", t, accounts.purchasesQueue.size());
        step = 2;
    } else if (step == 2) {
        std::string names;
        if (const ql::PlatformFriendList* platform = ql::getPlatformFriendList()) {
            for (const ql::PlatformFriendList::Entry& entry : platform->entries()) {
                names += (names.empty() ? "" : ", ") + std::string(entry.name.c_str());
            }
        }
        std::printf("[%7.3f] account friend entries: %s (%s), %zu in-game friend(s) offered to the SDK\n", t,
                    accounts.friendsResolved ? "resolved" : "not resolved", names.c_str(), sdk.getIngameFriends().size());
        sdk.forgetAccount(ql::String(kClientAccountQlid), email);
        std::printf("[%7.3f] account forgotten: %zu stored accounts, %s\n", t, accounts.accounts.size(),
                    accounts.hasCurrentAccount() ? "still current" : "no current account");
        step = 3;
    }
    std::fflush(stdout);
}

// The SDK's side of a shop claim: a claim the game asked the SDK for (the last facade call) gets its
// claim token; the game then hands product and token to the game server. Reports each claim once.
void runAccountClaims(ql::GameQLIDManager& accounts, int& answered, double t) {
    const ql::PendingClaim* claim = ql::PendingClaim::current();
    const std::vector<std::string>& calls = ql::QuillonId::calls();
    if (claim != nullptr && claim->claimToken.isEmpty() && !calls.empty() && calls.back().rfind("claimShopItem(", 0) == 0) {
        ++answered;
        const ql::String productId = claim->productId;
        const int32_t sentBefore = ql::PendingClaim::requestsSent();
        accounts.connection->nativeConnection()->delegate().claimShopItemResult(
            productId, ql::String(("claim-" + std::to_string(answered)).c_str()), ql::String());
        std::printf("[%7.3f] account claim %d of %s: %s, %zu product(s) still queued\n", t, answered, productId.c_str(),
                    ql::PendingClaim::requestsSent() > sentBefore ? "sent to the game server" : "not sent",
                    accounts.purchasesQueue.size());
        std::fflush(stdout);
    }
}

// The headless player on the account pages (--account-web), once the window shows the page: it follows
// the page's links in order, as taps would, and each reply is printed by its function and size (a reply
// may carry the current account's token, which is never printed). The bind goes to the game server; the
// server's acceptance answers the page's bind callback.
void runWebAccountStep(ql::GameQLIDManager& accounts, ql::WebQLIDManager& web, const ql::ModeManager* modes, int& step,
                       double t) {
    ql::WebAccountWindow* window = web.window();
    if (window == nullptr || step >= 4) {
        return;
    }
    ql::WebAccountPage& page = window->page();
    ql::WebView* view = page.webView();
    if (step == 0) {
        if (!page.shown || view == nullptr || window->isSliding()) {
            if (page.failed) {
                std::printf("[%7.3f] account pages: the page failed to load\n", t);
                step = 2;
            }
            return;
        }
        std::printf("[%7.3f] account pages: %s shown, %zu bytes (kept as text, not run), the window slid in to y %.0f\n", t,
                    view->url().c_str(), view->pageText().size(), view->y());
        const std::string site = view->url();
        const std::string host = site.substr(0, site.find('/', std::string("https://").size()));
        const std::string token(clientAccountToken().view());
        const struct {
            std::string link;
            ql::WebView::LinkTarget target;
            const char* what;
        } taps[] = {
            {"qlaccount://config?callback=onConfig", ql::WebView::LinkTarget::kMainFrame, "configuration"},
            {"qlaccount://store?key=seen&value=news%201&callback=onStored", ql::WebView::LinkTarget::kMainFrame, "store"},
            {"qlaccount://read?key=seen&callback=onRead", ql::WebView::LinkTarget::kMainFrame, "read"},
            {"qlaccount://read?key=..%2Faccount.accounts&callback=onRead", ql::WebView::LinkTarget::kMainFrame,
             "read of a key outside the page's values"},
            {"qlaccount://bind?token=local-game-token&qlidToken=" + token + "&email=" + kClientAccountEmail +
                 "&remember=true&callback=onBind",
             ql::WebView::LinkTarget::kMainFrame, "bind"},
            {"qlaccount://logout?callback=onLogout", ql::WebView::LinkTarget::kSubFrame, "log-out from a frame"},
            {host + "/account/next", ql::WebView::LinkTarget::kMainFrame, "the account site's next page"},
            {"https://127.0.0.1.evil.invalid/account/", ql::WebView::LinkTarget::kMainFrame, "a look-alike host"},
            {"https://evil.invalid/?" + host + "/account/", ql::WebView::LinkTarget::kMainFrame, "a host with the site in its query"},
            {"qlaccount://close", ql::WebView::LinkTarget::kMainFrame, "close"},
        };
        for (const auto& tap : taps) {
            const size_t before = page.scripts().size();
            const bool loaded = view->followLink(tap.link, tap.target);
            for (int i = 0; i < 200 && view->isLoading(); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                view->pump();
            }
            std::string replies;
            for (size_t i = before; i < page.scripts().size(); ++i) {
                const std::string& script = page.scripts()[i];
                replies += (replies.empty() ? "" : ", ") + script.substr(0, script.find('(')) + " (" +
                           std::to_string(script.size()) + " bytes)";
            }
            std::printf("[%7.3f] account pages: %s: %s, reply %s\n", t, tap.what,
                        loaded ? "loaded" : "not loaded", replies.empty() ? "none" : replies.c_str());
        }
        std::printf("[%7.3f] account pages: %s, current account %s, %zu stored accounts, %d binds sent\n", t,
                    web.isWindowOpen() ? "window open" : "window closed",
                    accounts.hasCurrentAccount() ? accounts.currentQlid().c_str() : "none", accounts.accounts.size(),
                    accounts.messagesSent);
        std::fflush(stdout);
        step = 1;
    } else if (step == 1 && !page.loading && !window->isSliding()) {
        std::printf("[%7.3f] account pages: parked on %s, the window slid out (page %s)\n", t,
                    view != nullptr ? view->url().c_str() : "nothing",
                    view != nullptr && view->isVisible() ? "still visible" : "hidden");
        std::fflush(stdout);
        step = 2;
    } else if (step == 2) {
        // Once the home is up the player presses its account button: the window opens again, the button
        // waits for it.
        const auto* home = modes != nullptr && !modes->hasPendingKind()
                               ? static_cast<const ql::HomeMode*>(modes->currentHomeMode())
                               : nullptr;
        ql::HomeScreenHolder* holder = home != nullptr && home->isReady() ? home->controller() : nullptr;
        if (holder == nullptr) {
            return;
        }
        const bool asked = holder->onAccountButton();
        std::printf("[%7.3f] home account button: window %s, button state %d\n", t, asked ? "asked for" : "not offered",
                    holder->accountViewState);
        std::fflush(stdout);
        step = asked ? 3 : 4;
    } else if (step == 3 && page.shown && !window->isSliding()) {
        const auto* home = modes != nullptr ? static_cast<const ql::HomeMode*>(modes->currentHomeMode()) : nullptr;
        ql::HomeScreenHolder* holder = home != nullptr ? home->controller() : nullptr;
        web.closeAllWindows(true);
        std::printf("[%7.3f] home account button: the page shown and closed, button state %d (%s), refresh %s\n", t,
                    holder != nullptr ? holder->accountViewState : -1,
                    holder != nullptr && holder->accountViewState == 2 ? "linked" : "no account",
                    holder != nullptr && holder->accountRefresh ? "asked" : "not asked");
        std::fflush(stdout);
        step = 4;
    }
}

// The event page once its service answered: the home's trigger opens it; once it shows, the headless
// player taps its report link and then its close link.
void runEventPageStep(ql::HttpEventSender& events, const ql::ModeManager* modes, int& step, double t) {
    if (step == 1 && !events.triggerName.isEmpty()) {
        // The home's trigger, once the home is current and no mode change is pending.
        if (!events.checkTrigger(modes, ql::String("home"), false, 0)) {
            return;
        }
        std::printf("[%7.3f] event page: configured for trigger '%s'\n", t, events.triggerName.c_str());
        step = 2;
    } else if (step == 2 && events.webView() != nullptr && !events.webView()->isLoading() && events.webView()->isVisible()) {
        ql::WebView& view = *events.webView();
        std::printf("[%7.3f] event page: %zu bytes shown at %.0f,%.0f size %.0f x %.0f, %zu script calls\n", t,
                    view.pageText().size(), view.x(), view.y(), view.width(), view.height(), view.evaluatedScripts().size());
        view.followLink("qlevent://report/seen", ql::WebView::LinkTarget::kMainFrame);
        view.followLink(ql::event_page::kCloseCommand, ql::WebView::LinkTarget::kMainFrame);
        std::printf("[%7.3f] event page: %d reports, page %s\n", t, events.reportsSent,
                    events.webView() == nullptr ? "closed" : "still open");
        step = 3;
    } else if (step == 2 && events.webView() == nullptr && events.shown) {
        std::printf("[%7.3f] event page: the page failed\n", t);
        step = 3;
    }
    std::fflush(stdout);
}

// The title screen's popup as the headless player meets it: the first start's greeting is on the stage and
// its button closes it; on later starts the help button shows the kept settings popup, closed again.
void reportTitlePopup(ql::TitleMode& title, double t) {
    namespace dsp = ql::dev_start_popups;
    if (ql::FirstStartPopup* greeting = title.firstStartPopup()) {
        const bool shown = greeting->isShown();
        if (auto* ok = dynamic_cast<ql::Button*>(greeting->getChildByName(dsp::kOkName))) {
            ok->press();
        }
        std::printf("[%7.3f] title screen: first-start popup %s, %s\n", t, shown ? "shown" : "not shown",
                    greeting->isShown() ? "still open" : "closed");
    } else if (ql::SettingsPopup* settings = title.settingsPopup()) {
        title.onButton(title.helpButton());
        const bool shown = settings->isShown();
        if (auto* close = dynamic_cast<ql::Button*>(settings->getChildByName(dsp::kCloseName))) {
            close->press();
        }
        const ql::String& text = settings->settingsText();
        const int end = text.indexOf("\n");
        std::printf("[%7.3f] title screen: settings popup %s by the help button, %s: %s ...\n", t,
                    shown ? "shown" : "not shown", settings->isShown() ? "still open" : "closed",
                    (end < 0 ? text : text.substring(0, end)).c_str());
    }
}

// The headless player at the title or notice screen: the main button first (refused: a hint), then the
// accept toggle, the notice's details, and the main button again.
void pressFrontScreen(ql::FrontScreenMode& screen, bool title, double t) {
    ql::Button* main = title ? static_cast<ql::TitleMode&>(screen).loginButton(2)
                             : static_cast<ql::NoticeMode&>(screen).confirmButton();
    std::printf("[%7.3f] %s screen shown: %s\n", t, title ? "developer title" : "notice", screen.linkText().c_str());
    {
        // Where the screen came from: the clip file's export, the frame clip its buttons took, and the
        // default frame clip it left for the buttons made afterwards.
        const ql::Button* first = screen.buttons().empty() ? nullptr : screen.buttons().front();
        std::printf("[%7.3f] %s screen built from %s export %s: %zu button(s) with frame %s %s, then default frame %s %s\n",
                    t, title ? "title" : "notice", screen.startupClipFile().c_str(), screen.screenNames().rootExport,
                    screen.buttons().size(), first != nullptr ? first->getClipFile().c_str() : "-",
                    first != nullptr ? first->getClipExport().c_str() : "-", ql::Button::defaultClipFile().c_str(),
                    ql::Button::defaultClipExport().c_str());
    }
    if (title) {
        const int last = ql::LoadingState::lastEnvironment();
        std::printf("[%7.3f] title screen: last run against %s\n", t,
                    last >= 0 ? ql::LoadingState::getEnvironmentName(last) : "no recorded environment");
        reportTitlePopup(static_cast<ql::TitleMode&>(screen), t);
    }
    screen.onButton(main);
    if (screen.notices().size() > 0) {
        std::printf("[%7.3f] %s screen: \"%s\"\n", t, title ? "title" : "notice", screen.notices().textAt(0).c_str());
    }
    screen.onButton(screen.acceptToggle());
    if (!title) {
        screen.onButton(static_cast<ql::NoticeMode&>(screen).detailsButton());
    }
    screen.onButton(main);
    if (title) {
        std::printf("[%7.3f] title screen: terms accepted, logging in to the %s environment\n", t,
                    ql::LoadingState::getEnvironmentName(static_cast<ql::TitleMode&>(screen).chosenSlot()));
    } else {
        std::printf("[%7.3f] notice screen: terms version %d accepted%s\n", t, ql::requiredNoticeVersion(),
                    static_cast<ql::NoticeMode&>(screen).detailsShown() ? " (details read)" : "");
    }
    std::fflush(stdout);
}

} // namespace

// The home's age question as the headless player meets it: reports the number-entry popup when it opens,
// types the number on its keypad and confirms, then reports what the home recorded.
struct AgeGateDriver {
    enum { kWaiting, kShown, kConfirmed, kDone } phase = kWaiting;
    int typed = 0;
    bool closedSeen = false;

    void step(int age, Clock::time_point start) {
        ql::PopupManager* popups = ql::PopupManager::findInstance();
        auto* popup = popups != nullptr
                          ? dynamic_cast<ql::NumberEntryPopup*>(popups->findPopupByType(ql::NumberEntryPopup::kKind))
                          : nullptr;
        if (phase == kWaiting && popup != nullptr) {
            phase = kShown;
            std::printf("[%7.3f] age gate: number entry popup shown (%s)\n", secondsSince(start),
                        popup->mode() == ql::NumberEntryPopup::Mode::kKeypad ? "keypad" : "text entry");
            if (age >= 0 && popup->mode() == ql::NumberEntryPopup::Mode::kKeypad) {
                const std::string digits = std::to_string(age);
                for (char digit : digits) {
                    if (ql::Button* key = popup->buttonFor(ql::NumberEntryPopup::kDigit0 + (digit - '0'))) {
                        popup->onButtonPressed(*key);
                    }
                }
                popup->onButtonPressed(*popup->buttonFor(ql::NumberEntryPopup::kConfirm));
                typed = popup->number();
                phase = kConfirmed;
                std::printf("[%7.3f] age gate: typed %s, confirm pressed (number %d)\n", secondsSince(start),
                            digits.c_str(), typed);
            }
            std::fflush(stdout);
            return;
        }
        if (phase == kConfirmed) {
            ql::ModeManager* modes = ql::getModeManager();
            auto* home = modes != nullptr ? dynamic_cast<ql::HomeMode*>(modes->currentHomeMode()) : nullptr;
            const int32_t recorded = home != nullptr && home->context() != nullptr
                                         ? home->context()->getConfigValue(ql::NumberEntryPopup::kNumberConfig, 0)
                                         : 0;
            // The confirmed popup closed (the home may ask again at once while the server keeps asking).
            closedSeen = closedSeen || popup == nullptr;
            if (recorded != 0 && closedSeen) {
                phase = kDone;
                std::printf("[%7.3f] age gate: the home records %d; the popup is closed\n", secondsSince(start), recorded);
                std::fflush(stdout);
            }
        }
    }
};

int runClient(const ClientRunOptions& options) {
    const Clock::time_point start = Clock::now();
    std::string host;
    int port = 0;
    if (!parseServerAddress(options.server, host, port)) {
        std::fprintf(stderr, "client: --server takes HOST:PORT (an address, not a name), not %s\n", options.server.c_str());
        return 2;
    }
    std::printf("[%7.3f] client %s starting\n", 0.0, ql::buildInfo().version);
    // The run state file: the previous run's copy tells how that run went (a run that stopped without its
    // closing write is still marked open); this run's events replace it as they come.
    if (const ql::String statePath = ql::RunStateFile::stateFilePath(); !statePath.isEmpty()) {
        if (const std::optional<ql::RunStateSummary> previous = ql::RunStateFile::readStateFile(statePath)) {
            std::printf("[%7.3f] previous run: %d events, %.64s\n", 0.0, previous->eventCount,
                        previous->lastEventText.c_str());
        }
    }
    ql::RunStateFile runState(ql::String("client"));
    runState.setBaseTime(static_cast<int64_t>(std::time(nullptr)));
    runState.setSharedDetail(ql::String(ql::buildInfo().version));
    runState.setCategoryName(1, ql::String("client"));
    const auto addRunEvent = [&](const char* name, int32_t code) {
        ql::RunEvent event;
        event.name = ql::String(name);
        event.category = 1;
        event.code = code;
        event.elapsedMilliseconds = static_cast<float>(secondsSince(start) * 1000.0);
        runState.addEvent(event);
        runState.write();
    };
    addRunEvent("start", 0);
    if (!options.crashDir.empty() && !ql::startCrashReporter(ql::String(options.crashDir.c_str()), ql::String("headless"))) {
        std::fprintf(stderr, "client: --crash-dir %s cannot take reports\n", options.crashDir.c_str());
        return 2;
    }
    ql::setCrashReporterTag(ql::String("version"), ql::String(ql::buildInfo().version));
    ql::addCodedBreadcrumb(1);
    ql::installProgramKeychain();
    if (!options.storedTexts.empty() || !options.storedOfferQueue.empty()) {
        // Actions a previous run left for this one: replayed once logged in and once in the home.
        ql::seedStoredActions(options.storedTexts, options.storedOfferQueue);
    }
    // Compressed clip files keep their decoded bodies in the caches folder (when it can be had).
    const ql::String caches = ql::getCachesDirectory();
    if (!caches.isEmpty()) {
        ql::setClipCopyFolder(caches + "/clips");
        ql::setCopyAllClipFiles(true);
    }
    // The data set, the language's texts, the file kinds and the main clip file the loading screen shows from.
    const ql::ClientContent content = ql::loadClientContent(options.contentDir);
    // Local web pages load only from the bundle's web folder.
    ql::WebView::setWebFolder(options.contentDir + "/web");
    // The models' texture paths are below the content folder.
    ql::CharacterModelSet::setTextureRoot(options.contentDir);
    if (!options.testCa.empty()) {
        // A test server's certificate: the only one https transfers trust in this run.
        ql::HttpTransportSettings transport = ql::getHttpTransportSettings();
        transport.caFile = options.testCa;
        ql::setHttpTransportSettings(transport);
        std::printf("[%7.3f] https: trusting only the test certificate\n", 0.0);
    }
    ql::WebPage::setScreenSize(static_cast<float>(ql::ShellScreen::instance().screenWidth()),
                               static_cast<float>(ql::ShellScreen::instance().screenHeight()));
    if (content.files != 0) {
        std::printf("[%7.3f] content: %zu files loaded in %.1f ms\n", 0.0, content.files, content.loadMilliseconds);
    }
    if (content.files != 0) {
        const auto rowName = [](const ql::Table04Data* row) {
            return row != nullptr ? row->getName() : ql::String("-");
        };
        std::printf("[%7.3f] start-up preloads: %d files (%d loaded, %d not in the content), button sounds %s/%s/%s\n",
                    0.0, content.preloads.queued, content.preloads.loaded, content.preloads.missing,
                    rowName(ql::getDefaultButtonSoundRow()).c_str(), rowName(ql::getPopupButtonSoundRow()).c_str(),
                    rowName(ql::getButtonSoundRow()).c_str());
        // The fonts the game's texts are drawn with, as the content's start-up fonts made them.
        std::printf("[%7.3f] text fonts: %s\n", 0.0, describeProgramFonts().c_str());
    }
    if (!content.loaded) {
        return 1;
    }
    addRunEvent("content", static_cast<int32_t>(content.files));
    ql::addCodedBreadcrumb(2);
    // The content updater exists from start-up; the session runs it when the log-in answer names content
    // servers.
    ql::installContentManifestReader();
    ql::ResourceReloader::create();
    // The group content folders (the models and effects the game fetches for itself) live in the caches
    // folder: made now, so that their files are found under their key and the content search folder.
    ql::createGroupFolders();

    ql::ConnectionSettings settings;
    settings.host = ql::String(host.c_str());
    settings.port = port;
    ql::ClientVersion version;
    // The log-in names the client's version: the build's "major.minor.build".
    ql::VersionNumbers numbers;
    if (ql::parseVersionText(ql::buildInfo().version, numbers)) {
        version.majorVersion = numbers.major;
        version.minorVersion = numbers.minor;
        version.buildNumber = numbers.build;
    }
    auto owned = std::make_unique<ql::ClientSession>(settings, version);
    ql::ClientSession* session = owned.get();
    const ql::String versionText = ql::formatVersionText({version.majorVersion, version.minorVersion, version.buildNumber});
    // The battle service's notices reach whoever listens (its screens; here the run's log).
    session->battleServiceNotice.add(session, [session, start] {
        std::printf("[%7.3f] battle service notice %lld heard\n", secondsSince(start),
                    static_cast<long long>(session->battleServiceNoticesReceived()));
    });
    session->setPhaseListener([start, versionText](ql::ClientSession::Phase phase, const ql::String& text) {
        const double t = secondsSince(start);
        switch (phase) {
        case ql::ClientSession::Phase::kConnecting:
            ql::addCodedBreadcrumb(12);
            std::printf("[%7.3f] connecting to %s as client %s\n", t, text.c_str(), versionText.c_str());
            break;
        case ql::ClientSession::Phase::kLoggedIn:
            ql::addCodedBreadcrumb(5);
            std::printf("[%7.3f] logged in as player %s\n", t, text.c_str());
            break;
        case ql::ClientSession::Phase::kHomeData:
            ql::addCodedBreadcrumb(6);
            std::printf("[%7.3f] home data received for %s\n", t, text.c_str());
            break;
        case ql::ClientSession::Phase::kNotice:
            ql::addCodedBreadcrumb(11);
            std::printf("[%7.3f] notice: %s\n", t, text.c_str());
            break;
        case ql::ClientSession::Phase::kFailed: break; // printed once, at the end
        }
        std::fflush(stdout);
    });
    // A restart of the game unloads the data tables; the loading mode loads them again through this.
    session->setDataLoader([dir = options.contentDir] {
        const ql::DataSetSummary summary =
            ql::loadDataSet(ql::String(dir.c_str()), ql::ResourceLoader::defaultWorkerCount(), ql::LoadingMode::dataLoader());
        return summary.ready && summary.failedFiles == 0;
    });
    session->registerModes();
    ql::BattleMode::registerMode(); // a battle start can switch to the battle mode
    ql::MapEditMode::registerMode(); // the server can open the map editor from the home

    ql::DebugOptions::setDeveloperBuild(options.developer || ql::DebugOptions::kDeveloperSwitch);
    // The content updater's batches print their outcomes in a developer build and time their files by
    // the game's clock (milliseconds of game time).
    {
        ql::ContentUpdateOptions updateOptions = ql::ResourceReloader::instance()->options();
        updateOptions.debugSwitch = ql::DebugOptions::developerBuild();
        updateOptions.variantOption = &ql::contentVariantOptionOn;
        updateOptions.currentTime = [] {
            const ql::GameInstance* game = ql::GameInstance::current();
            return game != nullptr ? static_cast<int64_t>(game->getGameTime() * 1000.0f) : ql::getTimeTicks();
        };
        ql::ResourceReloader::instance()->setOptions(updateOptions);
    }
    ql::setRequiredNoticeVersion(options.noticeVersion);
    // The account service: the game's manager over the SDK facade (a recording stand-in in this client);
    // with --account-prompt it asks for its prompt.
    // The game owns the manager from its start on (it is handed over below) and deletes it at its end.
    auto accountServiceOwned = std::make_unique<ql::GameQLIDManager>();
    ql::GameQLIDManager& accountService = *accountServiceOwned;
    const bool accountServiceUsed = !options.accountPrompt.empty() || options.uiTest == "account-prompt" || !options.accountWeb.empty();
    if (!accountServiceUsed) {
        // Without an account option this client runs with the service switched off in its settings.
        accountService.applySwitchedOffSettings();
    }
    if (accountServiceUsed) {
        ql::QuillonId::setWindowListener([start](const ql::String& view) {
            std::printf("[%7.3f] account window asked for (view '%s'): no account service in this client\n",
                        secondsSince(start), view.c_str());
        });
        ql::setQLIDManager(&accountService);
        // The language code of the start-up language step, now and after every later one.
        ql::setLanguageCodeReceiver([](const ql::String& code) {
            if (ql::QLIDManager* manager = ql::getQLIDManager()) {
                manager->setLanguage(code);
            }
        });
        // The service's start-up configuration: the shipped settings for the environment the game connects to
        // (the device's identifier is made once, then read back on every run; the stored accounts of the
        // service's environment are read).
        accountService.configure(owned->loading().slotIndex());
        // The battle's characters of the environment's own look see which server environment this is.
        ql::CharacterVisual::setProcessEnvironment(owned->loading().slotIndex());
        if (!options.accountWeb.empty()) {
            // With --account-web the service runs as web pages: the settings again, with the web connection.
            std::unique_ptr<ql::JsonObject> web(accountService.settings()->clone());
            web->setBool(ql::QLIDManager::kNativeKey, false);
            web->setString(ql::WebAccountPage::kAccountUrlKey, ql::String(options.accountWeb.c_str()));
            accountService.applySettings(std::move(web));
        }
        std::printf("[%7.3f] account service configured: %s, %s, %s connection (SDK %s), environment %s, social side %s, prompt %s\n",
                    secondsSince(start), accountService.enabled ? "enabled" : "disabled",
                    accountService.liveService ? "live service" : "test service",
                    accountService.connection != nullptr && dynamic_cast<ql::WebQLIDManager*>(accountService.connection.get()) != nullptr ? "web pages" : "native",
                    accountService.connection != nullptr ? accountService.connection->versionString().c_str() : "none",
                    accountService.environment.c_str(), ql::QLIDManager::isSocialFlagStored() ? "on" : "off",
                    accountService.promptFlag ? "on" : "off");
        const bool known = !accountService.deviceId().isEmpty();
        std::printf("[%7.3f] account device identifier %s\n", secondsSince(start), known ? "ready" : "unavailable");
        std::printf("[%7.3f] account service: %zu stored accounts\n", secondsSince(start), accountService.accounts.size());
        // The SDK's window is preloaded once, when the settings ask for it and the system is recent enough.
        const size_t callsBefore = ql::QuillonId::calls().size();
        accountService.preload();
        const std::vector<std::string>& calls = ql::QuillonId::calls();
        const bool preloadAsked = std::find(calls.begin() + static_cast<std::ptrdiff_t>(std::min(callsBefore, calls.size())),
                                            calls.end(), std::string("preload()")) != calls.end();
        std::printf("[%7.3f] account SDK preload: %s\n", secondsSince(start),
                    preloadAsked ? "asked for" : accountService.preloaded ? "not asked for (system or settings)" : "not yet");
    }
    // With --account-web the service runs as web pages: the web connection replaces the SDK's.
    // The event page's service (--event-service): asked once the home is up.
    ql::HttpEventSender* events = nullptr;
    int eventStep = 0;
    if (!options.eventService.empty()) {
        events = &ql::createHttpEventSender();
        events->setServiceAddresses(ql::String(options.eventService.c_str()), ql::String(options.eventService.c_str()));
    }
    struct ScopedEventSender {
        ~ScopedEventSender() { ql::destroyHttpEventSender(); }
    } eventSenderScope;
    ClientWebPopupRun webPopupRun; // --web-popup: opened once the home is up
    ql::PostedMessagesRun postedMessages; // --post-messages: opened once the home is up
    ql::WebQLIDManager* webAccounts = nullptr;
    int webAccountStep = 0;
    if (!options.accountWeb.empty()) {
        webAccounts = dynamic_cast<ql::WebQLIDManager*>(accountService.connection.get());
    }
    if (webAccounts != nullptr) {
        webAccounts->setFrame(0, 0, ql::ShellScreen::instance().screenWidth(), ql::ShellScreen::instance().screenHeight());
        std::printf("[%7.3f] account service: web pages at %s\n", secondsSince(start), options.accountWeb.c_str());
    }
    struct ScopedAccountService {
        ~ScopedAccountService() {
            ql::setLanguageCodeReceiver(nullptr);
            ql::setQLIDManager(nullptr);
            ql::QuillonId::setWindowListener(nullptr);
        }
    } accountServiceScope;
    // With --account-prompt login the SDK stand-in reports, once the home is up, the account the player
    // logged in with: it is bound (the bind goes to the game server), logged in (the game reloads) and,
    // once the home is back, forgotten.
    int accountFlowStep = 0;
    int accountClaimsAnswered = 0;

    // A UI test that ran earlier in the process leaves the sign-in off.
    if (!options.gameCenterId.empty() && !ql::skipGameCenterAuth()) {
        // The device's game-player service: signed in with two friends (no keys, nothing contacted).
        ql::platformGameCenter().signIn(options.gameCenterId, "Player " + options.gameCenterId,
                                        {{"G:F1", "Friend One"}, {"G:F2", "Friend Two"}});
    }
    if (!options.buyProduct.empty()) {
        // The device's store stand-in: the sample's three store products priced in the US, payments allowed,
        // the US store front.
        ql::LocalStore::offer({"offer_gems", "1.99 USD", "US", "Gems offer", "$"});
        ql::LocalStore::offer({"gems_small", "0.99 USD", "US", "Small gems", "$"});
        ql::LocalStore::offer({"gems_large", "9.99 USD", "US", "Large gems", "$"});
        ql::LocalStore::setPaymentsEnabled(true);
        ql::LocalStore::setStorefront("USA", "143441");
    }
    ql::LinuxShell::Settings shellSettings;
    shellSettings.allowedGraphicsApi = options.allowedGraphicsApi;
    shellSettings.window = options.window;
    shellSettings.windowTitle = "QL client";
    shellSettings.keepLastFrame = !options.screenshot.empty();
    if (options.viewWidth > 0 && options.viewHeight > 0) {
        shellSettings.width = options.viewWidth;
        shellSettings.height = options.viewHeight;
    }
    ql::LinuxShell shell(shellSettings);
    if (!shell.setupGame(std::move(owned))) {
        std::fprintf(stderr, "client: no render device\n");
        return 1;
    }
    if (ql::Window* window = shell.window()) {
        std::printf("[%7.3f] window: %dx%d pixels on %s\n", secondsSince(start), shell.viewWidth(), shell.viewHeight(),
                    window->driverName().c_str());
        const uint64_t points = ql::screenSizeInPoints();
        std::printf("[%7.3f] device: %ux%u points at scale %.2f%s, up to %.0f frames/s, %s, force touch %s\n",
                    secondsSince(start), static_cast<unsigned>(points & 0xFFFFFFFFu), static_cast<unsigned>(points >> 32),
                    ql::rootContentScale(), ql::isRetinaScreen() ? " (retina)" : "", ql::maximumFramesPerSecond(),
                    ql::isLimitedDevice() ? "limited device" : "full device", ql::hasForceTouch() ? "yes" : "no");
    }
    ql::GameInstance* game = shell.game();
    if (game != nullptr) {
        game->setAccountService(std::move(accountServiceOwned));
        // The battles' particle effects come from the shipped effect library, which the game's start loads
        // and every restart loads again.
        game->setParticleLibraryMaker(makeParticleLibraryMaker(options.contentDir, [start](size_t definitions) {
            std::printf("[%7.3f] particle effects: %zu loaded for the battles\n", secondsSince(start), definitions);
        }));
    }
    if (accountServiceUsed && game != nullptr) {
        // The environment the device last ran with: another one resets the game's accounts once.
        const bool reset = ql::QLIDManager::checkEnvironmentChange(*game);
        std::printf("[%7.3f] account environment check: %s\n", secondsSince(start),
                    reset ? "another environment was recorded, the game's accounts are reset" : "unchanged");
    }
    // The shutdown order: the game, then the loaded files (the clip files hold textures of the device),
    // then the device's own objects. The device calls this first thing in its shutdown.
    const auto releaseFiles = std::make_shared<ql::ql3dContext::ShutdownListener>([](const std::shared_ptr<ql::ql3dContext>&) {
        ql::DataTables::unloadAll();
        ql::ClipInstancePool::clear(); // the pooled clips keep their files alive
        ql::ResourceRegistry::instance().shutdown();
        releaseClientModelViewports(); // the viewports' models hold meshes of the device
    });
    shell.device()->addShutdownListener(releaseFiles);
    // The screens' 3-D model viewports draw on the shell's device, their models loaded from the content.
    installClientModelViewports(shell.device(), options.contentDir, shell.viewWidth(), shell.viewHeight());
    // A tap on a character card of the home screens opens the character popup (its stats button the stats).
    ql::installCharacterCardPopups();
    // The headless client has no offer, event, feature or group screens: it says what it would open.
    ql::PendingLinkRequests& links = ql::PendingLinkRequests::instance();
    links.offerHandler = [start](const std::vector<uint8_t>& bytes, const ql::String& text) {
        std::printf("[%7.3f] offer request: %zu bytes, \"%s\"\n", secondsSince(start), bytes.size(), text.c_str());
    };
    links.eventHandler = [start](const std::vector<uint8_t>& bytes, const ql::String& text) {
        std::printf("[%7.3f] event request: %zu bytes, \"%s\"\n", secondsSince(start), bytes.size(), text.c_str());
    };
    links.featureHandler = [start, featureOpen = false]() mutable {
        if (featureOpen) {
            return false;
        }
        featureOpen = true;
        std::printf("[%7.3f] feature screen opened\n", secondsSince(start));
        return true;
    };
    links.groupInviteHandler = [start](const ql::String& text) {
        std::printf("[%7.3f] group invitation: \"%s\"\n", secondsSince(start), text.c_str());
    };
    if (!options.link.empty()) {
        const std::string link = options.link;
        const size_t marker = link.find("://");
        if (marker == std::string::npos || !ql::infoArrayContains(ql::String(link.substr(0, marker).c_str()))) {
            std::printf("[%7.3f] link %s: not a scheme of this game\n", secondsSince(start), link.c_str());
        }
        // A crash-report link sets up the reporter (only kept when --crash-dir already chose the folder).
        if (ql::configureCrashReporterFromUrl(ql::String(link.c_str()), !options.crashDir.empty())) {
            std::printf("[%7.3f] crash reports go to %s\n", secondsSince(start), ql::crashReportFolder().c_str());
        }
        game->setLaunchUrl(ql::String(options.link.c_str()));
        // A link of the program's own scheme carries the number the program is started with.
        const int32_t startNumber = ql::readLinkNumber(ql::String(link.c_str()));
        if (startNumber >= 0) {
            std::printf("[%7.3f] link start parameter %d\n", secondsSince(start), ql::getStartParameter());
        }
        // The opened link goes through the game's link chain: game links park requests for the home,
        // the account SDKs take their own return addresses.
        const bool taken = game->openURL(ql::String(options.link.c_str()), ql::String());
        const bool parked = ql::lastRoutedLinkParked();
        std::printf("[%7.3f] link %s\n", secondsSince(start),
                    parked ? "parked for the home" : taken ? "taken by an account service" : "taken by no handler");
        // What the link asks the screens for (the pending link action they read and clear).
        const ql::PendingLinkAction& action = ql::pendingLinkAction();
        if (!action.pendingLinkText.isEmpty()) {
            std::printf("[%7.3f] link action: kind %d, web kind %d, variant %d, payload of %d bytes\n",
                        secondsSince(start), action.pendingLinkKind, action.pendingWebKind, action.pendingLinkVariant,
                        action.pendingLinkText.length());
        }
    }
    OnlineBattleStatus battles(*session, *game);
    // A list watch asked for at launch starts with the home data.
    game->setPendingListUpdateMode(options.watchMode);
    bool watchAnnounced = false;
    battles.setSeekReplay(options.seekReplay);
    if (!shell.watchNetwork(settings.host)) {
        ql::debugLog("client: the network watcher did not start");
    }
    // Nobody can press an alert's button here: an alert that comes up ends the run with its texts. The
    // link prompt (alert 10) is the one question the run answers itself, with its first button ("no"), in
    // the frame after it came up; the answer is kept, so the player is not asked again.
    std::string alertLine;
    bool linkPromptUp = false;
    game->setAlertPresenter([&alertLine, &linkPromptUp](const ql::AlertTexts& alert) {
        if (alert.kind == 10) {
            linkPromptUp = true;
            return;
        }
        alertLine = std::string(alert.title.c_str()) + ": " + alert.message.c_str();
    });
    // The notice addresses are the current language's (taken again when the loading is done); --notice-url
    // fixes the first one for the run instead.
    ql::NoticeSources notices;
    if (!options.noticeUrl.empty()) {
        notices.baseUrls[0] = ql::String(options.noticeUrl.c_str());
        notices.fixedAddresses = true;
    } else {
        ql::takeLanguageNoticeAddresses(ql::getCurrentLanguage(), notices);
    }
    // The game's download manager (made by its start, or here for the start to take over).
    // The game's download manager: made here for the start to take over (every restart makes it afresh
    // with the same sources, so it is looked up each time).
    if (ql::DownloadManager* made = ql::DownloadManager::global()) {
        made->setSources(notices);
    } else {
        ql::DownloadManager::create(notices);
    }
    const auto downloadsNow = [&notices]() -> ql::DownloadManager& {
        ql::DownloadManager* current = ql::DownloadManager::global();
        return current != nullptr ? *current : *ql::DownloadManager::create(notices);
    };
    ql::installNoticeHome(&ql::runningHomeNotices()); // items 1 and 2, the time windows, the home badge

    int status = 0;
    std::string failure;
    {
        const double frameStep = options.dt > 0.0 ? options.dt : 1.0 / 60.0;
        const auto step = std::chrono::duration<double>(frameStep);
        Clock::time_point next = Clock::now();
        Clock::time_point lastStatus = Clock::now();
        bool homeAnnounced = false;
        bool backgroundDone = false; // --background: the game went to the background and came back
        Clock::time_point homeWaitStart = start;
        int restartsSeen = 0;
        int retriesSeen = 0;
        bool mapEditShown = false;
        int32_t mapSaveAnswers = 0;
        bool webPopupShown = false;
        struct {
            bool started = false;
            bool left = false;
            bool backHome = false;
            bool filesShown = false;
        } localBattle;
        int32_t messageListChanges = 0;
        struct {
            Clock::time_point last{};
            int sent = 0;
            bool done = false;
        } startPresses;
        Clock::time_point lastDismiss{};
        bool settingsFormDone = false;
        bool pressedItemsFlying = false; // the press actions' items are still on their way
        int32_t watchJoins = 0;
        int32_t watchRetries = 0;
        int32_t rankingRevision = ql::rankingPanel().revision();
        int32_t accountOfferPopups = 0; // account-switch popups seen
        int32_t profileRevision = 0;
        std::string profileText; // the list's last text when it was printed
        int32_t friendRevision = 0;
        bool bought = false;
        int32_t purchasesDelivered = 0;
        int32_t purchasesRefused = 0;
        int32_t gameCenterRevision = -1;
        bool teamPicked = false;
        bool homePopupsShown = false;
        AgeGateDriver ageGate;
        GroupRequestsRun groupRequests;
        GroupStateWatch groupWatch;
        int topPopupKind = -1;
        // --request-id: 0 not yet asked, 1 asked, 2 forced after the first reply, 3 second reply seen.
        int requestStage = 0;
        // The home room as the client holds it: what changed is told once a frame.
        struct {
            int32_t rooms = 0;
            int32_t notices = 0;
            int32_t reports = 0;
            bool held = false;
        } homeRoom;
        bool partyLeft = false; // --leave-party: the leave button was pressed
        bool roomToggled = false; // --room-toggle: the fourth flag's toggle was pressed
        std::unique_ptr<ql::PlayerListPanel> playerListPanel; // made with the first friend list
        // The home's delivery notifications as its screen counted them: told when they change.
        int32_t deliveryNoticesSeen = 0;
        // The team room's notifications, one line each.
        ql::setTeamRoomLog([start](const ql::String& line) {
            std::printf("[%7.3f] team room: %s\n", secondsSince(start), line.c_str());
            std::fflush(stdout);
        });
        // --ui-test: the test starts once the first frame has registered the main queue; its result line
        // comes from the test thread when it has ended. The run ends with the test: once the home is up
        // after a passed one, at once after a failed one; the exit status follows its result.
        struct {
            bool started = false;
            bool reported = false;
            std::mutex mutex;
            std::string summary;
            bool passed = false;
            std::string logPath;
        } uiTest;
        UiTestOutcome uiTestOutcome; // the result level and the failed checks, from the written log
        long frame = 0;
        // The game's start (on the first frame) starts the crash reporter when nothing before it did.
        bool reporterRunning = ql::isCrashReporterRunning();
        for (;; ++frame) {
            if (options.frames >= 0 && frame >= options.frames) {
                break;
            }
            if (options.seconds > 0.0 && secondsSince(start) >= options.seconds) {
                break;
            }
            shell.drawFrame(static_cast<float>(frameStep));
            if (!reporterRunning && ql::isCrashReporterRunning()) {
                reporterRunning = true;
                std::printf("[%7.3f] crash reports go to %s (started with the game)\n", secondsSince(start),
                            ql::crashReportFolder().c_str());
            }
            if (shell.game() != nullptr && shell.game()->isQuitRequested()) {
                std::printf("[%7.3f] the player quit the game\n", secondsSince(start));
                break;
            }
            if (shell.windowClosed()) {
                std::printf("[%7.3f] window closed: the game paused as in the background\n", secondsSince(start));
                break;
            }
            if (!options.uiTest.empty() && !uiTest.started) {
                uiTest.started = true;
                std::unique_ptr<ql::UiTest> test =
                    ql::makeBuiltInUiTest(options.uiTest, *game, [&uiTest](const ql::String& summary, bool passed) {
                        // The test thread, after the log was written: it only keeps the result.
                        std::lock_guard<std::mutex> guard(uiTest.mutex);
                        uiTest.summary = summary.c_str();
                        uiTest.passed = passed;
                    });
                if (test != nullptr) {
                    uiTest.logPath = ql::uiTestLogPath(options.uiTest, ql::String(options.uiTestOut.c_str())).c_str();
                    // The log's file is set before the test thread can write to it.
                    ql::createTestRunner(std::move(test), uiTestOutcome.hooks(), ql::String(uiTest.logPath.c_str()));
                }
                std::printf("[%7.3f] ui test %s started (log %s)\n", secondsSince(start), options.uiTest.c_str(),
                            uiTest.logPath.empty() ? "not written: no data folder" : uiTest.logPath.c_str());
                std::fflush(stdout);
            } else if (uiTest.started && !uiTest.reported && ql::getTestRunner() == nullptr) {
                uiTest.reported = true;
                std::lock_guard<std::mutex> guard(uiTest.mutex);
                std::printf("[%7.3f] ui test %s ended: %s\n", secondsSince(start), options.uiTest.c_str(),
                            uiTest.summary.c_str());
                std::fflush(stdout);
                uiTestOutcome.print(options.uiTest, secondsSince(start));
                // The run's end follows the result level (a warning passes).
                uiTest.passed = uiTestOutcome.exitStatus() == 0;
            }
            if (uiTest.reported && ((homeAnnounced && (options.localBattleMode < 0 || localBattle.backHome)) ||
                                    !uiTest.passed)) {
                break; // the test has ended and the home is up (again, after a battle on the device), or it failed
            }
            if (homeAnnounced && !webPopupShown && !downloadsNow().getPageUrl(0, ql::String()).isEmpty()) {
                // The notices have a page: the home opens the web-content popup on it.
                webPopupShown = true;
                ql::PopupManager* popups = ql::PopupManager::findInstance();
                if (popups != nullptr && ql::showPopupNamed(ql::String("web_content"))) {
                    if (auto* web = popups->findOpenPopup<ql::WebContentPopup>(ql::web_content::kPopupKind)) {
                        web->refresh();
                        // The page sits at the bottom of the screen, inside the safe area.
                        ql::WebViewHost host;
                        host.view = web->webPanel();
                        host.alignment = "bottom";
                        host.margin = 16;
                        host.widthPercent = 90;
                        host.heightPercent = 80;
                        const ql::SafeAreaInsets safe = ql::safeAreaInsets();
                        const ql::WebViewHost::Frame frame =
                            host.placeWebView(ql::ShellScreen::instance().screenWidth(),
                                              ql::ShellScreen::instance().screenHeight(),
                                              {safe.top, safe.right, safe.bottom, safe.left});
                        std::printf("[%7.3f] web content popup: %s (first shown sent %d), the page at %lld,%lld "
                                    "%lldx%lld\n",
                                    secondsSince(start),
                                    web->loadedAddresses.empty() ? "no page" : web->loadedAddresses.back().c_str(),
                                    web->firstShownSent, static_cast<long long>(frame.x), static_cast<long long>(frame.y),
                                    static_cast<long long>(frame.width), static_cast<long long>(frame.height));
                        std::fflush(stdout);
                    }
                }
            }
            if (ql::PopupManager* popups = ql::PopupManager::findInstance()) {
                if (auto* web = popups->findOpenPopup<ql::WebContentPopup>(ql::web_content::kPopupKind);
                    web != nullptr && web->webPanel() != nullptr && web->webPanel()->pump()) {
                    std::printf("[%7.3f] web content popup: page of %zu bytes loaded (kept as text, not run)\n",
                                secondsSince(start), web->webPanel()->pageText().size());
                    std::fflush(stdout);
                }
            }
            if (ql::WebPage* page = ql::WebPage::global(); page != nullptr && page->webView() != nullptr) {
                // The in-app page a link opened: its load completes here; what it asks for is carried out
                // by the page's commands.
                ql::WebView& view = *page->webView();
                // A resized window: the page covers the new screen.
                const float shownWidth = static_cast<float>(ql::ShellScreen::instance().screenWidth());
                const float shownHeight = static_cast<float>(ql::ShellScreen::instance().screenHeight());
                if (shownWidth > 0.0f && (shownWidth != ql::WebPage::screenWidth() || shownHeight != ql::WebPage::screenHeight())) {
                    ql::WebPage::setScreenSize(shownWidth, shownHeight);
                    page->refit();
                }
                const bool wasLoading = view.isLoading();
                view.advanceTime(1.0 / 60.0);
                if (view.pump() && wasLoading && !view.isLoading()) {
                    std::printf("[%7.3f] web page %s: %zu bytes (kept as text, not run)\n", secondsSince(start),
                                view.url().c_str(), view.pageText().size());
                    std::fflush(stdout);
                }
            }
            postedMessages.update();
            if (events != nullptr) {
                // The screen in pixels (the view's size until the shell has measured one).
                const int eventWidth = ql::ShellScreen::instance().screenWidth() > 0 ? ql::ShellScreen::instance().screenWidth() : shellSettings.width;
                const int eventHeight = ql::ShellScreen::instance().screenHeight() > 0 ? ql::ShellScreen::instance().screenHeight() : shellSettings.height;
                events->update(1.0f / 60.0f, eventWidth, eventHeight);
                runEventPageStep(*events, game->modeManager(), eventStep, secondsSince(start));
            }
            if (webAccounts != nullptr) {
                webAccounts->update(1.0f / 60.0f);
                runWebAccountStep(accountService, *webAccounts, game->modeManager(), webAccountStep, secondsSince(start));
            }
            webPopupRun.frame(1.0f / 60.0f, secondsSince(start));
            battles.update(secondsSince(start));
            if (options.watchMode >= 0 && !watchAnnounced && ql::ListUpdateState::instance().active) {
                watchAnnounced = true; // started by the home data
                std::printf("[%7.3f] list watch started (mode %d)\n", secondsSince(start),
                            ql::ListUpdateState::instance().mode);
            }
            if (linkPromptUp) {
                linkPromptUp = false;
                if (game->systemAlert().kind == 10) {
                    game->onAlertButton(0);
                    std::printf("[%7.3f] link prompt answered: no\n", secondsSince(start));
                }
            }
            if (session->hasFailed() || !alertLine.empty()) {
                failure = !session->hasFailed() ? "alert: " + alertLine
                          : alertLine.empty()    ? std::string(session->failureText().c_str())
                                                 : std::string(session->failureText().c_str()) + "; alert: " + alertLine;
                status = 1;
                break;
            }
            if (game->restartCount() != restartsSeen) {
                // The game started over (new credentials, an alert's restart): the way to the home again.
                restartsSeen = game->restartCount();
                homeAnnounced = false;
                homeWaitStart = Clock::now();
                std::printf("[%7.3f] game restarted\n", secondsSince(start));
                std::fflush(stdout);
            }
            ql::ModeManager* modes = game->modeManager();
            if (auto* prompt = modes != nullptr && modes->isModeKind(ql::ModeKind::kAccountPrompt)
                                   ? static_cast<ql::AccountPromptMode*>(modes->getCurrentMode())
                                   : nullptr;
                prompt != nullptr && options.uiTest.empty() && prompt->coverFade() >= 1.0f && !modes->hasPendingKind()) {
                // The prompt is up and its cover gone: the headless player presses its buttons.
                std::printf("[%7.3f] account prompt shown (language %s, %s screen): \"%s\" / \"%s\"\n",
                            secondsSince(start), prompt->language().c_str(),
                            prompt->fromClipFile() ? "clip" : "plain", prompt->loginButtonCaption().c_str(),
                            prompt->skipButtonCaption().c_str());
                if (options.accountPrompt == "login" || webAccounts != nullptr) {
                    prompt->onButton(prompt->loginButton());
                }
                if (webAccounts == nullptr && ql::getQLIDManager() == &accountService && accountService.isWindowOpen()) {
                    // The SDK's window came up for the log-in button; the player closes it again.
                    const int kept = accountService.windowNameCount;
                    accountService.connection->nativeConnection()->delegate().windowDidDismiss();
                    std::printf("[%7.3f] account window open (%d window name(s) kept, game %s), closed by the SDK (%d kept)\n",
                                secondsSince(start), kept, accountService.pauseGameWhileOpen ? "paused" : "running",
                                accountService.windowNameCount);
                }
                prompt->onButton(prompt->skipButton());
                std::printf("[%7.3f] account prompt: going on without an account\n", secondsSince(start));
                std::fflush(stdout);
            }
            if (modes != nullptr && !modes->hasPendingKind() &&
                (modes->isModeKind(ql::ModeKind::kTitle) || modes->isModeKind(ql::ModeKind::kNotice))) {
                pressFrontScreen(*static_cast<ql::FrontScreenMode*>(modes->getCurrentMode()),
                                 modes->isModeKind(ql::ModeKind::kTitle), secondsSince(start));
            }
            auto* home = modes != nullptr ? static_cast<ql::HomeMode*>(modes->currentHomeMode()) : nullptr;
            if (options.accountPrompt == "login" && ql::getQLIDManager() == &accountService && accountFlowStep == 0 &&
                homeAnnounced && accountService.canSendAccountLoadMessage()) {
                // The player logs in once the home is up and between actions: the home's first frames queue
                // commands of their own (the acknowledged entries), which hold the account load back.
                runAccountFlowStep(accountService, accountFlowStep, secondsSince(start));
            }
            if (options.accountPrompt == "login" && ql::getQLIDManager() == &accountService && accountFlowStep == 2) {
                runAccountClaims(accountService, accountClaimsAnswered, secondsSince(start));
                if (accountService.purchasesQueue.empty() && ql::PendingClaim::current() == nullptr) {
                    std::printf("[%7.3f] account purchases: %d claim(s) answered, %d delivered\n", secondsSince(start),
                                accountClaimsAnswered, ql::PendingClaim::delivered());
                    runAccountFlowStep(accountService, accountFlowStep, secondsSince(start)); // then the account is forgotten
                }
            }
            if (options.backgroundSeconds >= 0.0 && !backgroundDone && homeAnnounced && home != nullptr &&
                home->isReady()) {
                // The player leaves the game in the background while the device sleeps, then comes back.
                backgroundDone = true;
                const int restartsBefore = game->restartCount();
                const int tickBefore = home->tick();
                shell.enterBackground();
                sleepDevice(options.backgroundSeconds);
                shell.enterForeground();
                if (game->restartCount() != restartsBefore) {
                    std::printf("[%7.3f] background: the device slept %.0f s, back in the foreground: the game restarts "
                                "(paused longer than the resume limit)\n",
                                secondsSince(start), options.backgroundSeconds);
                } else {
                    std::printf("[%7.3f] background: the device slept %.0f s, back in the foreground: the home's logic "
                                "caught up from tick %d to %d\n",
                                secondsSince(start), options.backgroundSeconds, tickBefore, home->tick());
                }
                std::fflush(stdout);
                continue; // the home may be gone with the restart
            }
            if (home != nullptr && home->isReady() && !homeAnnounced) {
                homeAnnounced = true;
                if (!options.accountPrompt.empty() && ql::getQLIDManager() == &accountService) {
                    // What the home data handed the account service (the tokens themselves are never shown).
                    std::printf("[%7.3f] account home data: app account %s, service %s, game token %s, restore %s\n",
                                secondsSince(start), accountService.appAccount().c_str(),
                                accountService.serviceAllowed ? "allowed" : "not allowed",
                                accountService.gameAccountToken().isEmpty() ? "none" : "kept",
                                accountService.needsAccountRestore() ? "needed" : "not needed");
                    std::fflush(stdout);
                }
                if (options.accountPrompt == "login" && ql::getQLIDManager() == &accountService && accountFlowStep == 1) {
                    runAccountFlowStep(accountService, accountFlowStep, secondsSince(start));
                }
                accountService.currentPlayerId = home->playerId(); // the player's avatar is the service's own
                if (!options.webPopup.empty()) {
                    webPopupRun.open(options.webPopup,
                                     ql::ShellScreen::instance().screenWidth() > 0 ? ql::ShellScreen::instance().screenWidth() : shellSettings.width,
                                     ql::ShellScreen::instance().screenHeight() > 0 ? ql::ShellScreen::instance().screenHeight() : shellSettings.height,
                                     secondsSince(start));
                }
                if (events != nullptr && eventStep == 0) {
                    // The accepted log-in asked the event service for its configuration.
                    const bool asked = events->requestName == ql::String(ql::ClientSession::kLoginEventName);
                    std::printf("[%7.3f] event page: configuration %s\n", secondsSince(start), asked ? "asked for" : "not asked for");
                    eventStep = 1;
                }
                ql::addCodedBreadcrumb(7);
                ql::setNoticePlayerId(&home->playerId());
                // The notices are fetched (again) for the player now known; the player's number is kept.
                const ql::LongId& player = home->playerId();
                ql::DownloadManager::setValueAndRestart(static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(player.getHigh())) << 32 |
                                                                             static_cast<uint32_t>(player.getLow())));
                if (downloadsNow().isReady()) {
                    std::printf("[%7.3f] notices: fetching from %s\n", secondsSince(start),
                                downloadsNow().getBaseUrlPrefix(0).c_str());
                }
                std::printf("[%7.3f] home mode entered (player %s)\n", secondsSince(start),
                            home->player() != nullptr ? home->player()->name.c_str() : "");
                std::printf("[%7.3f] home files: %d of %d loaded behind the overlay, %d failed and dropped\n",
                            secondsSince(start), home->filesLoaded(), home->resourceTotal(), home->filesDropped());
                if (home->controller() != nullptr && home->controller()->isEntered()) {
                    std::printf("[%7.3f] home screen entered (%s attached to the home logic)\n", secondsSince(start),
                                ql::HomeScreenHolder::nameText().c_str());
                    if (const auto* holder = static_cast<const ql::HomeScreenHolder*>(home->controller());
                        holder != nullptr && holder->themeRow != nullptr) {
                        const ql::GameData* music = ql::SoundManager::instance().currentMusic();
                        std::printf("[%7.3f] home theme %s, music %s\n", secondsSince(start),
                                    holder->themeRow->getName().c_str(), music != nullptr ? music->getName().c_str() : "none");
                    }
                }
                if (!options.postMessages.empty() && !postedMessages.started()) {
                    const bool queued = postedMessages.start(options.postMessages, [start] { return secondsSince(start); });
                    std::printf("[%7.3f] keep-alive posted to %s: %s\n", secondsSince(start), options.postMessages.c_str(),
                                queued ? "queued" : "not queued");
                }
                if (options.eventChoice) {
                    if (ql::MessageManager* events = ql::MessageManager::global()) {
                        const bool flipped = events->flipEventSort();
                        const int64_t now = static_cast<int64_t>(std::time(nullptr));
                        std::printf("[%7.3f] event list: sort flipped %s, choice %s\n", secondsSince(start),
                                    flipped ? "sent" : "not sent", events->sendEventChoice(true, now) ? "sent" : "not sent");
                    }
                }
                if (options.rankingKind >= 0) {
                    std::printf("[%7.3f] ranking list of kind %d asked for: %s\n", secondsSince(start),
                                options.rankingKind, ql::requestRankingList(options.rankingKind) ? "sent" : "not sent");
                }
                if (options.openSupport) {
                    reportSupport(secondsSince(start), ql::openSupport(false));
                }
                if (options.groupRequests) {
                    groupRequests.start(secondsSince(start), options.joinGroup);
                }
                if (options.pressBattle) {
                    // The home's battle button without a party; the selection list is the home's first row.
                    const ql::HomeModel* model = home->context() != nullptr ? home->context()->getModel() : nullptr;
                    const int32_t sent = ql::pressHomeBattleButton(model, {}, options.battleEntry);
                    std::printf("[%7.3f] battle button: %s\n", secondsSince(start),
                                sent != 0 ? ql::String::format("battle request %d sent", sent).c_str()
                                          : "nothing sent");
                }
                std::fflush(stdout);
            }
            if (options.localBattleMode >= 0 && !localBattle.started && home != nullptr && home->isReady()) {
                localBattle.started = true;
                ql::LocalBattleOptions battleOptions;
                battleOptions.mode = options.localBattleMode;
                battleOptions.seed = options.localBattleSeed;
                battleOptions.maxTicks = options.localBattleTicks;
                if (!ql::startLocalBattle(*modes, true, battleOptions)) {
                    failure = "the battle on the device did not start";
                    status = 1;
                    break;
                }
                const ql::LocalBattleState& started = ql::localBattleState();
                std::printf("[%7.3f] battle on the device started from the home: mode %d, battle type %d, map code %d\n",
                            secondsSince(start), started.gameMode, started.setupBattleType,
                            ql::modeTypeCode(started.gameMode));
                if (auto* battle = static_cast<ql::BattleMode*>(modes->currentBattleMode()); battle != nullptr) {
                    // The skins the home selected, and the one the own character's entry wears of them.
                    const ql::BattlePlayerEntry* own = battle->battleState->player(battle->battleState->localPlayerIndex);
                    const ql::GameData* character = own != nullptr ? own->currentCharacterRow() : nullptr;
                    const ql::GameData* skin = own != nullptr ? own->currentCharacterSkin() : nullptr;
                    std::printf("[%7.3f] home skins: %zu selected for the battle, the own %s wears %s\n",
                                secondsSince(start), started.setup.characterSkins.size(),
                                character != nullptr ? character->getName().c_str() : "character",
                                skin != nullptr ? skin->getName().c_str() : "its row's own skin");
                }
                std::fflush(stdout);
                continue;
            }
            if (auto* battle = modes != nullptr ? static_cast<ql::BattleMode*>(modes->currentBattleMode()) : nullptr;
                battle != nullptr && battle->isReady() && !localBattle.filesShown && battle->loadBatch != nullptr) {
                localBattle.filesShown = true;
                std::printf("[%7.3f] battle files: %d loaded, %d failed\n", secondsSince(start),
                            battle->loadBatch->getPathCount(), battle->loadBatch->countFailed());
                std::fflush(stdout);
            }
            if (auto* battle = modes != nullptr ? static_cast<ql::BattleMode*>(modes->currentBattleMode()) : nullptr;
                battle != nullptr && battle->localBattle != nullptr && battle->isFinished() && !localBattle.left) {
                localBattle.left = true;
                std::printf("[%7.3f] battle on the device ended at tick %d: %s; back to the home\n", secondsSince(start),
                            battle->battleState->displayTick, battle->battleState->outcomeText().c_str());
                std::printf("[%7.3f] battle hud: %s; slot 0 turned ready %d times, slot 1 %d times\n", secondsSince(start),
                            battle->abilityHud.statusLine().c_str(), battle->abilityHud.readyTurns(0),
                            battle->abilityHud.readyTurns(1));
                if (battle->controller != nullptr && battle->controller->characterModels != nullptr) {
                    std::printf("[%7.3f] battle models: %d character models, %lld pose jobs, %lld still clip textures drawn\n",
                                secondsSince(start), battle->controller->characterModels->live(),
                                static_cast<long long>(battle->controller->characterModels->poseJobs()),
                                static_cast<long long>(ql::CharacterModel::stillClipTexturesDrawn()));
                }
                std::fflush(stdout);
                if (!options.uiTest.empty()) {
                    // A UI test runs: the battle's result popup stands, and the test's taps leave the battle.
                    std::printf("[%7.3f] battle on the device: its result is left to the ui test %s\n",
                                secondsSince(start), options.uiTest.c_str());
                    std::fflush(stdout);
                } else if (battle->controller != nullptr) {
                    battle->controller->leaveDeviceBattle();
                } else {
                    battle->leaveBattle();
                }
            }
            if (localBattle.left && !localBattle.backHome && home != nullptr && home->isReady()) {
                localBattle.backHome = true;
                std::printf("[%7.3f] home mode entered again after the battle (player %s)\n", secondsSince(start),
                            home->player() != nullptr ? home->player()->name.c_str() : "");
                std::fflush(stdout);
            }
            const ql::HomeUiContext* roomState = ql::HomeUiContext::findInstance();
            const ql::TeamRoom* heldRoom = roomState != nullptr ? roomState->teamRoom.get() : nullptr;
            if (options.startKind >= 0 && homeAnnounced && !startPresses.done && modes != nullptr &&
                modes->currentBattleMode() == nullptr && secondsSince(startPresses.last) >= 0.25 &&
                (!options.startInRoom || heldRoom != nullptr)) {
                // The home's start button, pressed every quarter second until the server blocks starts and
                // one more press is refused on the device.
                startPresses.last = Clock::now();
                static const std::vector<int32_t> kNoSelection;
                // The selected entry is the held room when there is one: its mode row's kind before --start's.
                const ql::StartEntry entry = ql::startEntryForRoom(heldRoom, options.startKind, &kNoSelection);
                const ql::StartRequestResult result = ql::requestStart(&entry, false);
                static const char* const kResults[] = {"start request sent", "no open slots: nothing sent",
                                                       "refused on the device (the server blocked starts)",
                                                       "not sent (not connected)"};
                std::printf("[%7.3f] start of kind %d: %s\n", secondsSince(start), entry.kind,
                            kResults[static_cast<int>(result)]);
                std::fflush(stdout);
                startPresses.done = result != ql::StartRequestResult::kSent || ++startPresses.sent >= 8;
            }
            ageGate.step(options.ageEntry, start);
            if (!options.settingsFormName.empty() && !settingsFormDone && homeAnnounced && home != nullptr &&
                home->isReady()) {
                // A new entity's settings over the running home: its locks and cost from the home model and the
                // player, its submit sent to the server.
                settingsFormDone = true;
                ql::SettingsForm::Hooks hooks = ql::makeHomeSettingsFormHooks(home, 0);
                int sends = 0;
                hooks.send = [&sends, send = std::move(hooks.send)](const ql::SettingsFormMessage& m) {
                    ++sends;
                    send(m);
                };
                std::vector<int> trophyChoices; // the required trophies a group may ask for
                ql::fillTrophyChoices(trophyChoices);
                ql::SettingsForm form(false, std::move(trophyChoices),
                                      std::vector<ql::SettingsStyleRow>{{ql::String("plain"), ql::String("Plain"),
                                                                         ql::String("Grey")}},
                                      std::move(hooks));
                form.setFirstRow(ql::randomSettingsFormRow());
                const ql::String name(options.settingsFormName.c_str());
                bool ready = false;
                if (form.firstEntry != nullptr && form.secondEntry != nullptr && form.submitButton != nullptr) {
                    form.onButtonPressed(*form.firstFieldButton);
                    form.firstEntry->view().insertText(name);
                    form.onButtonPressed(*form.secondFieldButton);
                    form.secondEntry->view().insertText(name);
                    form.update(0.0f);
                    ready = form.canSubmit(false);
                    form.onButtonPressed(*form.submitButton);
                }
                std::printf("[%7.3f] settings form: %s, %d message(s) sent\n", secondsSince(start),
                            ready ? "ready" : "held", sends);
                std::fflush(stdout);
                // The home popups' small press actions after the form: their commands follow the form's
                // message to the server.
                std::printf("[%7.3f] %s\n", secondsSince(start), pressHomeFormActions(*home).c_str());
                std::fflush(stdout);
                pressedItemsFlying = true;
            } else if (pressedItemsFlying) {
                if (const ql::PopupManager* popups = ql::PopupManager::findInstance();
                    popups == nullptr || popups->flyingItemCount() == 0) {
                    pressedItemsFlying = false;
                    std::printf("[%7.3f] press actions: every flying item landed\n", secondsSince(start));
                    std::fflush(stdout);
                }
            }
            if (ql::PopupManager* popups = ql::PopupManager::findInstance();
                options.dismissPopups && homeAnnounced && popups != nullptr && secondsSince(lastDismiss) >= 0.25) {
                // The player closes what is on top, as with the popup's close button.
                lastDismiss = Clock::now();
                if (ql::Popup* top = popups->getTopPopup(); top != nullptr && !top->isClosing() && !top->isClosed()) {
                    ql::Button closeButton;
                    top->onCloseButton(closeButton);
                    top->close();
                    std::printf("[%7.3f] popup dismissed: kind %d\n", secondsSince(start), top->getKind());
                    std::fflush(stdout);
                }
            }
            if (const ql::PopupManager* popups = ql::PopupManager::findInstance()) {
                // The popup on top, each time it changes (the home's own popups among them).
                const ql::Popup* top = popups->getTopPopup();
                const int kind = top != nullptr ? top->getKind() : -1;
                if (kind != topPopupKind) {
                    topPopupKind = kind;
                    if (kind >= 0) {
                        // A shared kind's classes have names of their own: the kind names none of them.
                        const ql::String* name = ql::findSharedPopupKind(kind) == nullptr
                                                     ? ql::PopupKindRegistry::instance().nameOf(kind)
                                                     : nullptr;
                        std::printf("[%7.3f] popup on top: kind %d%s%s\n", secondsSince(start), kind,
                                    name != nullptr ? " " : "", name != nullptr ? name->c_str() : "");
                        std::fflush(stdout);
                    }
                }
            }
            if (ql::MessageManager* manager = ql::MessageManager::global();
                options.requestId >= 0 && homeAnnounced && manager != nullptr && requestStage < 3) {
                const int32_t id = options.requestId;
                if (requestStage == 0) {
                    const bool first = manager->requestById(id, false);
                    const bool again = manager->requestById(id, false);
                    std::printf("[%7.3f] request by id %d: %s, asked again: %s\n", secondsSince(start), id,
                                first ? "sent" : "not sent", again ? "sent" : "not sent");
                    std::fflush(stdout);
                    requestStage = 1;
                } else if (const ql::Message24123* reply = manager->findEntryById(id); reply != nullptr) {
                    std::printf("[%7.3f] request by id %d: reply with %zu options\n", secondsSince(start), id,
                                reply->options.size());
                    if (requestStage == 1) {
                        const bool forced = manager->requestById(id, true);
                        std::printf("[%7.3f] request by id %d: forced again: %s, reply held: %s\n",
                                    secondsSince(start), id, forced ? "sent" : "not sent",
                                    manager->findEntryById(id) != nullptr ? "yes" : "no");
                    }
                    std::fflush(stdout);
                    ++requestStage;
                }
            }
            if (ql::HomeUiContext* room = ql::HomeUiContext::findInstance()) {
                if (options.leaveParty && !partyLeft && room->teamRoom != nullptr && room->teamRoom->members.size() >= 3) {
                    partyLeft = true;
                    std::printf("[%7.3f] party panel, leave: %s\n", secondsSince(start),
                                room->leaveParty() ? "sent" : "nothing sent");
                }
                if (options.roomToggle && !roomToggled && room->teamRoom != nullptr) {
                    roomToggled = true;
                    const bool flag = room->roomFlagD();
                    std::printf("[%7.3f] room toggle: fourth flag %s, 14374 %s\n", secondsSince(start),
                                flag ? "set" : "clear", ql::sendMessage14374(*room) ? "sent" : "not sent");
                }
                const bool held = room->teamRoom != nullptr;
                if (room->roomsReceived != homeRoom.rooms || room->joinNoticesShown != homeRoom.notices ||
                    room->activityReportsSent != homeRoom.reports || held != homeRoom.held) {
                    homeRoom = {room->roomsReceived, room->joinNoticesShown, room->activityReportsSent, held};
                    std::printf("[%7.3f] home room: %s, %d record(s), %d join notice(s), %d activity report(s) "
                                "(state %d)\n",
                                secondsSince(start),
                                held ? ql::String::format("room %d-%d of %d", room->teamRoom->id.high,
                                                          room->teamRoom->id.low,
                                                          static_cast<int>(room->teamRoom->members.size()))
                                           .c_str()
                                     : "no room",
                                room->roomsReceived, room->joinNoticesShown, room->activityReportsSent,
                                room->lastActivityState);
                    std::fflush(stdout);
                }
            }
            if (const auto* holder = home != nullptr ? static_cast<const ql::HomeScreenHolder*>(home->controller()) : nullptr;
                holder != nullptr && holder->deliveryNotices.total() != deliveryNoticesSeen) {
                const ql::HomeScreenHolder::DeliveryNotices& seen = holder->deliveryNotices;
                deliveryNoticesSeen = seen.total();
                std::printf("[%7.3f] home deliveries: %d score(s) (last %s from %d, total %d), %d row(s) announced, "
                            "%d cached-row notice(s), %d tier claim(s) (up to %d), %d text line(s) (last \"%s\")\n",
                            secondsSince(start), seen.scores,
                            seen.scoreCharacter != nullptr ? seen.scoreCharacter->getName().c_str() : "none",
                            seen.scoreOldValue, seen.scoreOldTotal, seen.rowsAnnounced, seen.cachedCounts,
                            seen.tierClaims, seen.tierProgress, seen.texts, seen.lastText.c_str());
                std::fflush(stdout);
            }
            if (options.homePopups && !homePopupsShown && homeAnnounced) {
                homePopupsShown = runHomePopupTour(secondsSince(start));
            }
            if (options.teamPick && !teamPicked && homeAnnounced && ql::hasTeamRoom() &&
                ql::getTeamRoom().getPhase() == ql::TeamRoomState::kFreePicking && ql::findTeamDraftPopup() != nullptr) {
                // The player locks the first character the room lets him take.
                teamPicked = true;
                ql::TeamRoomState& room = ql::getTeamRoom();
                const ql::GameData* character = ql::firstPickableCharacter(room);
                const bool sent = character != nullptr && room.sendPick(character, 0);
                std::printf("[%7.3f] team room: picking %s: %s\n", secondsSince(start),
                            character != nullptr ? character->getNameString().c_str() : "nothing",
                            sent ? "sent" : "not sent");
                if (const ql::TeamDraftPopup* draft = ql::findTeamDraftPopup()) {
                    // The draft shows the pick on the character's card.
                    const ql::TeamDraftCard* card = draft->findCard(character);
                    std::printf("[%7.3f] team room: draft card of %s in state %d\n", secondsSince(start),
                                character != nullptr ? character->getNameString().c_str() : "nothing",
                                card != nullptr ? card->cardState() : -1);
                }
                std::fflush(stdout);
            }
            groupRequests.poll(secondsSince(start));
            groupWatch.poll(secondsSince(start));
            if (const ql::ListUpdateState& watch = ql::ListUpdateState::instance(); watch.joinsSent != watchJoins) {
                watchJoins = watch.joinsSent;
                std::printf("[%7.3f] list watch: joining %s after %d retries\n", secondsSince(start),
                            watch.joinedCode.isEmpty()
                                ? ql::String::format("player %d-%d", watch.joinedId.high, watch.joinedId.low).c_str()
                                : (ql::String("code ") + watch.joinedCode).c_str(),
                            std::max(watchRetries, watch.retryCount)); // a retry answered within this frame too
                std::fflush(stdout);
            }
            if (const ql::FriendList* friends = ql::getFriendList();
                homeAnnounced && friends != nullptr && friends->revision != friendRevision) {
                friendRevision = friends->revision;
                // Entries the server changed one by one since the whole list came count as changed lately.
                const auto changedLately = std::count_if(friends->entries.begin(), friends->entries.end(),
                                                         [friends](const auto& entry) {
                                                             return friends->isRecent(entry->playerId);
                                                         });
                std::printf("[%7.3f] friends: %zu (status 3: %d, status 4: %d), revision %d; %zu friend requests, "
                            "%d changed lately\n",
                            secondsSince(start), friends->entries.size(), friends->status3Count, friends->status4Count,
                            friends->revision, friends->requests != nullptr ? friends->requests->size() : size_t{0},
                            static_cast<int>(changedLately));
                // The merged player list as its panel lists it: every source's players once, the local
                // player among them.
                const ql::PlayerEntryList merged = ql::collectAllPlayerEntries();
                if (const std::unique_ptr<ql::FriendEntry> local = ql::makeLocalPlayerEntry()) {
                    std::string names;
                    for (const ql::FriendEntry* entry : ql::mergedListRows(merged, *local)) {
                        names += (names.empty() ? "" : ", ") + std::string(entry->rowRefs->name.c_str());
                    }
                    std::printf("[%7.3f] merged players: %zu (%s)\n", secondsSince(start), merged.size(), names.c_str());
                }
                // The player list panel in its merged-list mode, refreshed with the friends.
                if (playerListPanel == nullptr) {
                    playerListPanel = std::make_unique<ql::PlayerListPanel>(300.0f, 400.0f);
                }
                playerListPanel->refresh();
                std::string rows;
                for (const auto& row : playerListPanel->rows()) {
                    rows += ql::String::format("%s%s at %.0f,%.0f", rows.empty() ? "" : ", ",
                                               row->entry()->rowRefs != nullptr ? row->entry()->rowRefs->name.c_str() : "",
                                               row->getX(), row->getY())
                                .c_str();
                }
                std::printf("[%7.3f] player list panel: %zu row(s) (%s), content %.0f high\n", secondsSince(start),
                            playerListPanel->rows().size(), rows.c_str(),
                            playerListPanel->scrollView().getContentHeight());
                std::fflush(stdout);
            }
            // Printed again when the list changes or a notice names one of its players (one message a frame:
            // the list, its update and the notice come in frames of their own).
            if (ql::ProfileListState* profiles = ql::getProfileListState();
                profiles != nullptr && (profiles->revision() + profiles->listUpdates() != profileRevision ||
                                        profileText != profiles->lastText().c_str())) {
                profileRevision = profiles->revision() + profiles->listUpdates();
                profileText = profiles->lastText().c_str();
                std::string names;
                for (const auto& profile : profiles->profiles()) {
                    names += std::string(names.empty() ? "" : ", ") +
                             (profile->head.name != nullptr ? profile->head.name->c_str() : "?") + " state " +
                             std::to_string(profile->values[0]);
                }
                std::printf("[%7.3f] profile list: %zu (%s), last text: %s\n", secondsSince(start),
                            profiles->profiles().size(), names.c_str(),
                            profiles->lastText().isEmpty() ? "none" : profiles->lastText().c_str());
                std::fflush(stdout);
            }
            if (ql::AccountOffers::instance().popupsOpened() != accountOfferPopups) {
                accountOfferPopups = ql::AccountOffers::instance().popupsOpened();
                auto* offer = ql::findAccountOfferPopup(ql::account_offers::kSwitchDialogType);
                if (offer != nullptr) {
                    const ql::LongId& account = offer->offer().at("accountId").id;
                    std::printf("[%7.3f] account offer popup: account %d-%d\n", secondsSince(start), account.high,
                                account.low);
                    if (options.confirmAccountOffer) {
                        std::printf("[%7.3f] account switch: %s\n", secondsSince(start),
                                    offer->onDialogButton(0) ? "asked for" : "not sent");
                    }
                    std::fflush(stdout);
                }
            }
            if (const ql::RankingPanel& ranking = ql::rankingPanel(); ranking.revision() != rankingRevision) {
                rankingRevision = ranking.revision();
                std::string rows;
                for (const ql::RankingRow& row : ranking.rows()) {
                    rows += std::string(rows.empty() ? "" : "; ") + (row.extra ? "own " : "") + row.rankText.c_str() +
                            " " + row.nameText.c_str() + " " + row.scoreText.c_str() + " frame " +
                            std::to_string(row.backgroundFrame) + " at " + std::to_string(static_cast<int>(row.y));
                }
                std::printf("[%7.3f] ranking panel: kind %d, %zu rows (%s)\n", secondsSince(start), ranking.listKind(),
                            ranking.rows().size(), rows.c_str());
                // What the row clips show: rank, name, score (or the rank icon's name), the icon's frame and
                // whether a press on the row opens a player view.
                std::string shown;
                for (const std::unique_ptr<ql::RankingRowView>& view : ranking.rowViews()) {
                    const ql::MovieClip* icon = view->rowClip() != nullptr
                                                    ? view->rowClip()->findMovieClip(ql::ranking_row::kRankIcon)
                                                    : nullptr;
                    const bool iconShown = icon != nullptr && icon->isVisible();
                    shown += std::string(shown.empty() ? "" : "; ") + view->shownText(ql::ranking_row::kRankText).c_str() +
                             " " + view->shownText(ql::ranking_row::kNameText).c_str() + " " +
                             (view->childShown(ql::ranking_row::kScoreText)
                                  ? view->shownText(ql::ranking_row::kScoreText).c_str()
                                  : "-") +
                             " icon " +
                             (iconShown ? icon->getFrameLabel(icon->getCurrentFrame()).c_str() : "none") +
                             (view->carriesLink() ? " link" : "");
                }
                std::printf("[%7.3f] ranking rows shown: %zu (%s)\n", secondsSince(start), ranking.rowViews().size(),
                            shown.c_str());
                if (!ranking.rows().empty()) {
                    std::printf("[%7.3f] ranking row 1 pressed: %s\n", secondsSince(start),
                                ql::rankingPanel().press(0) ? "player view asked for" : "nothing sent");
                    // The first row's player popup, its first button pressed.
                    if (const ql::RankingRow& first = ranking.rows().front(); !first.group && !first.id.isZero()) {
                        ql::PlayerPopup popup(first.id);
                        // The row's player is looked up in the profile list; an unknown one is asked for.
                        if (ql::ProfileListState* profiles = ql::getProfileListState(); profiles != nullptr) {
                            const bool known = profiles->find(first.id) != nullptr;
                            profiles->requestProfile(first.id);
                            std::printf("[%7.3f] player popup of row 1: profile %s\n", secondsSince(start),
                                        known ? "known" : "asked for");
                        }
                        std::printf("[%7.3f] player popup of row 1, first button: %s\n", secondsSince(start),
                                    popup.onDialogButton(0) ? "player action sent" : "nothing sent");
                        if (options.screenRequests) {
                            std::printf("[%7.3f] screen requests on row 1's player: %d sent\n", secondsSince(start),
                                        ql::sendScreenRequests(first.id));
                        }
                        if (options.playerMenu) {
                            printPlayerMenuRequests(secondsSince(start), first.id, first.nameText);
                        }
                        if (options.popupAction >= 0) {
                            ql::PlayerPopup actionPopup(first.id);
                            std::printf("[%7.3f] player popup of row 1, action %d: %s\n", secondsSince(start),
                                        options.popupAction,
                                        actionPopup.runAction(options.popupAction) ? "player action sent" : "nothing sent");
                        }
                        if (options.playerMessageSource != 0) {
                            std::printf("[%7.3f] player message of source %d on row 1: %s\n", secondsSince(start),
                                        options.playerMessageSource,
                                        ql::sendScreenPlayerMessage(options.playerMessageSource, first.id) ? "sent"
                                                                                                            : "not sent");
                        }
                    }
                }
                std::fflush(stdout);
            }
            if (const ql::GameCenterFriends* gameCenter = ql::getGameCenterFriends();
                gameCenter != nullptr && gameCenter->revision != gameCenterRevision) {
                gameCenterRevision = gameCenter->revision;
                std::string names;
                for (const auto& entry : gameCenter->entries) {
                    names += (names.empty() ? "" : ", ") + std::string(entry->platformName.c_str());
                }
                std::printf("[%7.3f] game center friends: %zu (%s), identity %s, %zu players loaded\n",
                            secondsSince(start), gameCenter->entries.size(), names.c_str(),
                            gameCenter->confirmed ? gameCenter->currentId.c_str() : "not confirmed",
                            gameCenter->loadedPlayerIds.size());
                std::fflush(stdout);
            }
            if (ql::PurchaseManager* purchases = ql::getPurchaseManager(); purchases != nullptr && homeAnnounced) {
                if (!options.buyProduct.empty() && !bought && !purchases->products.empty()) {
                    bought = true;
                    const ql::String product(options.buyProduct.c_str());
                    ql::String refusal;
                    const bool allowed = purchases->canPurchase(product, &refusal);
                    const bool started = allowed && purchases->purchaseProductRow(product);
                    std::printf("[%7.3f] shop: %zu products in the store (prices of %s); buying %s: %s\n",
                                secondsSince(start), purchases->products.size(),
                                purchases->billing() != nullptr ? purchases->billing()->getCountryCode().c_str() : "-",
                                options.buyProduct.c_str(),
                                purchases->spendingWarningShown      ? "held by the spending warning"
                                : started                            ? "paid in the store"
                                : !refusal.isEmpty()                 ? refusal.c_str()
                                                                     : "not offered");
                    std::fflush(stdout);
                }
                if (purchases->purchasesRejected != purchasesRefused) {
                    purchasesRefused = purchases->purchasesRejected;
                    std::printf("[%7.3f] shop: transaction %s refused by the server (code %d), %s\n",
                                secondsSince(start), purchases->stateText.c_str(), purchases->stateValue,
                                purchases->isPurchaseBusy() ? "still open" : "let go");
                    printPurchaseActions(secondsSince(start), *purchases);
                    std::fflush(stdout);
                }
                if (purchases->purchasesCompleted != purchasesDelivered) {
                    purchasesDelivered = purchases->purchasesCompleted;
                    std::printf("[%7.3f] shop: %s delivered by the server (transaction %s), %d spent within %d minutes\n",
                                secondsSince(start), purchases->lastCompletedProduct.c_str(),
                                purchases->lastCompletedTransaction.c_str(), purchases->runningSum,
                                purchases->spendingWindowMinutes);
                    printPurchaseActions(secondsSince(start), *purchases);
                    // The device's receipt (its length only: it is a secret) and a restore of what the
                    // device paid for; the store's queue is empty again once the bridge has finished both.
                    if (ql::Billing* billing = purchases->billing()) {
                        billing->requestReceipt();
                        billing->restore();
                        std::printf("[%7.3f] shop: receipt on the device (%d bytes), restore asked, store queue %s, "
                                    "store front %s (%s)\n",
                                    secondsSince(start), purchases->lastReceiptLength,
                                    billing->hasQueuedTransactions() ? "still holds transactions" : "empty",
                                    ql::getStorefrontCountryCode().c_str(), ql::getStorefrontIdentifier().c_str());
                    }
                    std::fflush(stdout);
                }
            }
            if (ql::ListUpdateState::instance().retryCount > 0) {
                watchRetries = ql::ListUpdateState::instance().retryCount;
            }
            if (ql::PendingLinkRequests& links = ql::PendingLinkRequests::instance(); !links.handled.empty()) {
                for (const ql::String& what : links.handled) {
                    std::printf("[%7.3f] link carried out: %s\n", secondsSince(start), what.c_str());
                }
                links.handled.clear();
                std::fflush(stdout);
            }
            if (const ql::GroupedMessageList* list = ql::findGroupedMessageList();
                list != nullptr && list->changeCount != messageListChanges) {
                messageListChanges = list->changeCount;
                std::printf("[%7.3f] message list: %zu threads, %zu messages\n", secondsSince(start),
                            list->groupCount(), list->entryCount());
                std::fflush(stdout);
            }
            if (auto* editor = ql::getCurrentMapEditMode(modes);
                editor != nullptr && editor->isReady() && !mapEditShown) {
                mapEditShown = true;
                editMap(*editor, secondsSince(start));
            }
            if (auto* editor = ql::getCurrentMapEditMode(modes);
                editor != nullptr && editor->savesAnswered != mapSaveAnswers) {
                mapSaveAnswers = editor->savesAnswered;
                std::printf("[%7.3f] map editor save answered: %d of %d saves, the last %s\n", secondsSince(start),
                            editor->savesAnswered, editor->savesSent,
                            editor->lastSaveAnswer >= 1 ? "kept" : "refused");
                if (editor->savesAnswered == 1) {
                    showMapEditInfo(*editor, secondsSince(start));
                }
                std::fflush(stdout);
            }
            if (session->connectionRetries() != retriesSeen) {
                // The connection dropped before the home: the loading screen connects again within 40 s.
                retriesSeen = session->connectionRetries();
                homeWaitStart = Clock::now() + std::chrono::seconds(40);
            }
            if (!homeAnnounced && secondsSince(homeWaitStart) >= kLoginLimitSeconds) {
                failure = "no home data from the server in time";
                status = 1;
                break;
            }
            if (secondsSince(lastStatus) >= options.statusSeconds) {
                lastStatus = Clock::now();
                const ql::MessageManager* manager = session->manager();
                std::printf("[%7.3f] status: frame %ld, mode %s, tick %d, batches %d, keep-alives %d/%d, round trip %.1f ms, events %zu, notices %u\n",
                            secondsSince(start), frame,
                            modes != nullptr && modes->currentBattleMode() != nullptr ? "battle"
                            : homeAnnounced                                         ? "home"
                                                                                    : "loading",
                            home != nullptr ? home->tick() : 0, home != nullptr ? home->batchesSent() : 0,
                            manager != nullptr ? manager->answersReceived() : 0,
                            manager != nullptr ? manager->pingsSent() : 0,
                            manager != nullptr ? static_cast<double>(manager->roundTrip()) * 1000.0 : 0.0,
                            manager != nullptr ? manager->records().size() : size_t{0}, downloadsNow().getTotalUnseen());
                std::fflush(stdout);
            }
            next += std::chrono::duration_cast<Clock::duration>(step);
            const Clock::time_point now = Clock::now();
            if (next > now) {
                std::this_thread::sleep_for(next - now);
            } else {
                next = now;
            }
        }
        ql::ModeManager* modes = game->modeManager();
        auto* home = modes != nullptr ? static_cast<ql::HomeMode*>(modes->currentHomeMode()) : nullptr;
        if (status == 0 && home != nullptr && home->isReady()) {
            home->sendPendingCommands(true); // the last batch before the client leaves
        }
        if (ql::getTestRunner() != nullptr) {
            // The run's bound came first: the test is abandoned (it runs out at once) and its log written.
            ql::deleteTestRunner();
            std::lock_guard<std::mutex> guard(uiTest.mutex);
            std::printf("[%7.3f] ui test %s abandoned at the end of the run: %s\n", secondsSince(start),
                        options.uiTest.c_str(), uiTest.summary.c_str());
            std::fflush(stdout);
        }
        if (status == 0 && uiTest.started) {
            std::lock_guard<std::mutex> guard(uiTest.mutex);
            if (!uiTest.reported) {
                failure = "ui test " + options.uiTest + " did not end within the run: " + uiTest.summary;
                status = 1;
            } else if (!uiTest.passed) {
                failure = "ui test " + options.uiTest + " failed: " + uiTest.summary;
                status = 1;
            }
        }
        if (status == 0 && !homeAnnounced) {
            failure = "stopped before the home was reached";
            status = 1;
        }
        if (status == 0 && options.localBattleMode >= 0 && !localBattle.backHome) {
            failure = "the battle on the device did not return to the home in time";
            status = 1;
        }
        if (status == 0 && !options.findText.empty()) {
            printWidgetsShowingText(game->getStage()->root(), options.findText, secondsSince(start));
        }
        if (status == 0) {
            std::printf("[%7.3f] done after %ld frames: tick %d, %d batches with %d commands sent\n", secondsSince(start),
                    frame, home != nullptr ? home->tick() : 0,
                    home != nullptr ? home->batchesSent() : 0, home != nullptr ? home->commandsSent() : 0);
            if (options.homePopups) {
                // The frame's render routine snapshots the model viewport registry as each frame begins.
                std::printf("[%7.3f] frame viewports: %zu model viewport(s) alive as the last frame began, at most %zu "
                            "in one frame, %lld frame(s) snapshotted\n",
                            secondsSince(start), game->frameViewportCount(), game->mostFrameViewports(),
                            static_cast<long long>(game->viewportSnapshots()));
            }
            if (options.localBattleMode >= 0) {
                // The battle's particle effects, from the library the game's start loaded.
                std::printf("[%7.3f] battle particle effects: %d played from the effect library (%d load(s))\n",
                            secondsSince(start), ql::ParticleEffectPlayer::playersMade(), game->particleLibraryLoads());
            }
            if (!options.storedTexts.empty() || !options.storedOfferQueue.empty()) {
                const ql::StoredActionReplayState& replay = game->storedActions();
                std::printf("[%7.3f] stored actions: %d text report(s), %d offer command(s) queued, queue %s, "
                            "texts %s\n",
                            secondsSince(start), replay.textReports, replay.commandsQueued,
                            replay.queueDone ? "empty" : "left",
                            ql::keychainEntryExists(ql::String(ql::stored_actions::kTextsEntry)) ? "kept" : "gone");
            }
            // The player leaves: the game goes to the background and leaves its reminders with the system
            // (a closed window sent it there already).
            if (!shell.isInBackground()) {
                game->pause();
            }
            const std::vector<ql::PendingNotification>& reminders = ql::recordingNotificationCenter().pending();
            std::printf("[%7.3f] scheduled notifications: %zu\n", secondsSince(start), reminders.size());
            // The platform account bridges the home started for this device's language, told of the pause.
            if (const ql::KakaoBridge* kakao = ql::getKakaoBridge(); kakao != nullptr && kakao->isActive()) {
                const ql::LocalKakaoSdk* sdk = kakao->sdk();
                std::printf("[%7.3f] kakao bridge: on, session %s, %s\n", secondsSince(start),
                            sdk != nullptr && sdk->isPaused() ? "paused with the game" : "running",
                            kakao->loggedIn ? "logged in" : "no Kakao account on this device");
            }
            if (const ql::LineBridge* line = ql::getLineBridge(); line != nullptr && line->isActive()) {
                std::printf("[%7.3f] line bridge: on, %d kit bridge(s), %s\n", secondsSince(start), line->kitBridgesMade(),
                            ql::lineIsLoggedIn() ? "logged in" : "no LINE account on this device");
            }
            for (const ql::PendingNotification& reminder : reminders) {
                std::printf("[%7.3f]   in %lld s: %s\n", secondsSince(start),
                            static_cast<long long>(reminder.delaySeconds), reminder.body.c_str());
            }
            const auto* holder = home != nullptr ? static_cast<const ql::HomeScreenHolder*>(home->controller()) : nullptr;
            if (holder != nullptr && holder->homeScreen != nullptr && holder->homeScreen->modelPopups() != nullptr) {
                const ql::ModelPopupWalker& walk = *holder->homeScreen->modelPopups();
                std::printf("[%7.3f] home entries: %d popup(s) opened, %d acknowledged, %d floating text(s)\n",
                            secondsSince(start), walk.popupsShown, walk.commandsSent, walk.floatingTexts);
            }
        }
    }
    if (!options.screenshot.empty()) {
        std::vector<uint8_t> pixels;
        int width = 0;
        int height = 0;
        std::string error = "no frame was drawn";
        const bool framed = shell.lastFrame(pixels, width, height);
        // The window shows the frame without its alpha (the stage clears to transparent black): so does
        // the picture.
        for (size_t i = 3; i < pixels.size(); i += 4) {
            pixels[i] = 255;
        }
        if (framed && ql::writePngFile(options.screenshot, pixels, width, height, error)) {
            std::printf("[%7.3f] screenshot: %s (%dx%d)\n", secondsSince(start), options.screenshot.c_str(), width, height);
        } else if (status == 0) {
            failure = "screenshot: " + error;
            status = 1;
        }
    }
    if (status != 0) {
        ql::addCodedBreadcrumbForState(session->loading());
        const std::string report = ql::captureMessageEvent(ql::String(failure.c_str()), 4);
        std::fprintf(stderr, "client: %s\n", failure.c_str());
        if (!report.empty()) {
            std::fprintf(stderr, "client: report written to %s\n", report.c_str());
        }
    } else {
        ql::addCodedBreadcrumb(15);
    }
    runState.setOpen(false);
    runState.setSharedValue(status);
    addRunEvent("end", status);
    ql::setTeamRoomLog(nullptr);
    ql::closeCrashReporter();
    ql::installNoticeHome(nullptr);
    ql::destroyGroupFolders();
    ql::ResourceReloader::destroyInstance();
    ql::setNoticePlayerId(nullptr);
    shell.deinitGame();
    ql::DataTables::unloadAll();
    ql::LoadingMode::destroyDataLoader();
    ql::ResourceRegistry::instance().shutdown();
    return status;
}
