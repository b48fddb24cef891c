// The headless game client: loads the bundled content, connects to the game server, logs in and runs the
// home. With a data option it loads, checks or reads game data instead and stops.
#include "models/VariantModelMaterial.h"
#include "assets/DeviceTextureDecoder.h"
#include "assets/MemoryBlobRegistry.h"
#include "stream/SignedStream.h"
#include "core/BuildInfo.h"
#include "core/Log.h"
#include "core/NetworkInterfaces.h"
#include "data/rows/Table03Data.h"
#include "data/rows/TableDerivedLists.h"
#include "core/String.h"
#include "core/Task.h"
#include "data/DataClasses.h"
#include "data/ResourceLoadService.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/KeychainFlags.h"
#include "data/LanguageSelection.h"
#include "data/ProportionalLookup.h"
#include "core/RandomDirection.h"
#include "data/StartupLoads.h"
#include "data/ResourceLoader.h"
#include "data/ResourceRegistry.h"
#include "data/StartupChecks.h"
#include "data/TextTable.h"
#include "main/BattleRun.h"
#include "main/AdjustedImageRun.h"
#include "main/AssetScan.h"
#include "main/CheckData.h"
#include "main/CheckMap.h"
#include "main/ClipRowsSummary.h"
#include "main/HomeDataSummary.h"
#include "main/EffectsRun.h"
#include "main/FrameRun.h"
#include "main/GraphRun.h"
#include "main/StageRun.h"
#include "main/SystemFont.h"
#include "render/DebugOverlays.h"
#include "main/ClientRun.h"
#include "port/web/WebView.h"
#include "battle/GameModes.h"
#include "battle_view/model/CharacterModelDraw.h"
#include "battle_view/model/ModelPreview.h"
#include "battle_view/state/BattleViewPopupKinds.h"
#include "battle_view/view/MapInfoPopup.h"
#include "app/LoadingMode.h"
#include "app/SoundManager.h"
#include "port/audio/AudioSink.h"
#include "app/BuiltInUiTests.h"
#include "main/UiTestRun.h"
#include "files/StandardDirectories.h"
#include "files/VirtualFileSystem.h"
#include "json/ContentManifestReader.h"
#include "json/MountManifestReader.h"
#include "reflection/TypeRegistry.h"
#include "screens/home/StreamCardViews.h"
#include "screens/cards/EntryBrowserPopup.h"
#include "screens/home/HomeLayoutScreen.h"
#include "screens/panels/CompositePanel.h"
#include "screens/rewards/RewardScreens.h"
#include "screens/ScreenPopups.h"
#include "text/FontManager.h"
#include "text/StartupFontSetup.h"
#include "tilemap/MapTextLayout.h"
#include "main/GraphFonts.h"
#include "shell/SafeArea.h"
#include "render/device/ShaderLibrary.h"
#include "ui/Table26Entry.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <thread>

namespace {

// The idle helper thread the client keeps for its whole run: started before main, stopped and joined by
// its destructor when the process exits.
ql::BackgroundWorker mainIdleWorker;

// The named memory blobs handed to loaders stay until the process exits; then the owned ones are freed once.
const bool mainBlobReleaseRegistered = std::atexit([] { ql::MemoryBlobRegistry::releaseAll(); }) == 0;

// Prints the option list to standard output. Two places call it: --help, which then exits with 0,
// and the unknown-option path at the end of the parse, which exits with 2. Nothing ties this text
// to the parser in main, so a changed option name, range or default there has to be repeated here
// by hand.
void printUsage() {
    // The one long literal is printf's format string and no arguments follow it, so a percent sign
    // added to the text must be written twice; a single one would make printf look for an argument
    // that was not passed. The compiler joins neighbouring literals, so a row without its own
    // newline escape runs into the next.
    std::printf("usage: client [--server HOST:PORT] [--support] [--local-battle N] [--frames N] [--dt S] [--seconds N] [--content DIR]\n"
                "       client --offline --frames N [--dt S] [--device null|gl|metal]\n"
                "       client --window [--size WxH] [--device gl] [--screenshot FILE] [the game's options]\n"
                "       client [--data DIR] [--check-data [DIR]] [--check-map FILE [MODE]] [--home-data FILE]\n"
                "              [--home-demo N] [--network-interfaces] [--version] [--help]\n"
                "       client --scan-assets [DIR] [--write-meta]\n"
                "       client --battle [--mode N] [--map NAME] [--seed S] [--bots K] [--ticks T]\n"
                "       client --scenario battle [the --battle options]\n"
                "Without a data option the client is the game: it loads the content, connects to the server\n"
                "(default 127.0.0.1:27100), logs in, enters the home and runs it until a bound is reached,\n"
                "printing one line per phase and a status line every few seconds; exit status 1 when the\n"
                "server cannot be reached or ends the session.\n"
                "  --server HOST:PORT  the game server (an IPv4 or [IPv6] address)\n"
                "  --seconds N     stops after N seconds (default: no bound but --frames)\n"
                "  --safe-area L,T,R,B  forces the safe-area insets of the left, top, right and bottom screen\n"
                "                  edges, in pixels (0 to 65535), as a notched screen would report them\n"
                "  --overlays      draws the developer overlays (statistics, log) over every rendered frame\n"
                "  --offline       runs the frame loop without a server (with --frames) and plays the shipped effect\n"
                "                  library for as many frames\n"
                "  --notice-url URL  fetches the notices from this https base address once in the home\n"
                "  --background S  once in the home, the game goes to the background and the device sleeps S\n"
                "                  seconds before it comes back: a short pause catches the home up, a long one\n"
                "                  restarts the game\n"
                "  --local-battle N  once in the home, plays a battle of game mode N on the device (the home's\n"
                "                  logic stops, the battle runs to its end or --ticks T, then the home again)\n"
                "  --link URL      opens a game link (qlgame://redeem?code=C, tag?id=#TAG, watch?key=K&text=T,\n"
                "                  page?text=T&mode=M, banner?text=T, group?link=L, help, screen?id=N): it is\n"
                "                  parked and carried out once the home is entered; also in the web form\n"
                "                  https://play.ql.invalid/link/ACTION; mode 3 opens the in-app web page on T\n"
                "  --watch M       once in the home, starts a list-update watch of mode M (0 to 3): the\n"
                "                  server's list is asked for until an entry can be joined\n"
                "  --press-battle  once in the home, presses its battle button (the battle request goes out)\n"
                "  --battle-entry I K  the home's selected battle entry (id I, kind K) for --press-battle\n"
                "  --seek-replay   a replay the server sends is sought through: +10 s, then -10 s\n"
                "  --leave-party   once the home room holds three members, leaves it (the party panel's\n"
                "                  leave button)\n"
                "  --room-toggle   once the home holds a room, its fourth flag's toggle asks for the flag's\n"
                "                  negation (14374)\n"
                "  --event-choice  once in the home, flips the event list's sort and sends its event choice\n"
                "  --ranking K     once in the home, asks for the ranking list of kind K (0 to 5), prints its\n"
                "                  panel's rows and presses the first (the player view is asked for)\n"
                "  --popup-action A  with --ranking, the first row's player popup also runs the popup\n"
                "                  action A (75 to 79: 75-77 send 10506, 78 a 10502, 79 a 10501)\n"
                "  --screen-requests  with --ranking, the social screens' nine requests are sent on the\n"
                "                  first row's player\n"
                "  --player-menu   with --ranking, the player menu's requests on the first row's player: the\n"
                "                  player popup's confirm, the two confirmation popups (the first confirmed,\n"
                "                  the second closed), the request state's ask twice and its pending player\n"
                "  --player-message S  with --ranking: sends the player message of the screen of source S\n"
                "                  (1, 2 or 4) on the first ranking row's player\n"
                "  --confirm-account-offer  presses the confirm button of the account-switch popup that the\n"
                "                  server's offer of another account opens (the switch is asked for)\n"
                "  --buy PRODUCT   once the shop's products are known, buys PRODUCT in the device's store\n"
                "                  stand-in (it offers offer_gems, gems_small and gems_large, priced in the US)\n"
                "  --request-id N  once in the home, asks the server for the data of id N (asked twice: one\n"
                "                  request; then once more, forced) and prints each reply\n"
                "  --settings-form NAME  once in the home, fills a new entity's settings form with NAME and\n"
                "                  submits it to the server, then presses the home popups' small actions\n"
                "                  once each (their commands go to the server, their rewards fly)\n"
                "  --stored-texts T  stores the texts T (joined by ';') as a previous run would: once logged in\n"
                "                  they go to the server in one text report and are deleted\n"
                "  --stored-offers Q  stores the offer queue Q (ids joined by ';'): once in the home, each id in\n"
                "                  turn becomes a command clearing that offer's buyable flag\n"
                "  --dismiss-popups  once in the home, presses the close button of the popup on top every\n"
                "                  quarter second (the home's entry popups come one after another)\n"
                "  --find-text [FIELD=]TEXT  at the end of the run (with --offline: at the stage screen's last\n"
                "                  frame), prints the widgets whose label field (FIELD, else \"label\") shows a\n"
                "                  text containing TEXT in any letter case\n"
                "  --game-center ID  the device's game-player service is signed in as ID with two friends\n"
                "  --start KIND    once in the home, presses start for an entry of game-mode kind KIND (0 to\n"
                "                  30): the open-slot check, the start request, and presses again until the\n"
                "                  server blocks starts, after which starts are refused on the device\n"
                "  --start-in-room   with --start: the presses wait for a home room; the room's mode row\n"
                "                  gives the entry's kind before KIND\n"
                "  --team-pick     once a team room is open for picking, locks the first character it allows\n"
                "  --home-popups   once in the home, opens its cost target, ladder, introduction, conversion and\n"
                "                  row choice popups, presses their buttons and prints what they queued\n"
                "  --age N         when the home asks for the player's age, types N (0 to 999) on its keypad\n"
                "                  and confirms (a number outside 1 to 99 keeps the confirm locked)\n"
                "  --developer     developer options on: the game starts at the developer title screen (the\n"
                "                  client accepts the terms and logs in to the default environment)\n"
                "  --notice-version N  the terms' version: until this version is accepted on this device\n"
                "                  the game starts at the notice screen (the client accepts it)\n"
                "  --support       presses the home's support button once the home is entered (the in-app\n"
                "                  conversation page; no support address is contacted)\n"
                "  --group         once the home is entered, sends the group and account requests (recommended\n"
                "                  groups, a tally page, a typed line, a rank change, the player list, the\n"
                "                  share code, the tally stage, the group status) and prints each answer\n"
                "                  as it comes back\n"
                "  --join-group    as --group, then the group action on the first recommended group (17190)\n"
                "  --account-prompt skip|login  starts with the account prompt (the account service asks the\n"
                "                  player to log in first); the client presses its log-in button (the window\n"
                "                  has no account service here) and then goes on without an account\n"
                "  --account-web URL  the account service runs as web pages from this https address: the\n"
                "                  account prompt's log-in opens them and the client follows the pages'\n"
                "                  links (configuration, stored values, bind, outside links, close)\n"
                "  --web-popup URL      a page (https) the home opens in the web popup once it is up\n"
                "  --event-service URL  the event page's service (https): asked once the home is up; its page\n"
                "                  opens on its trigger, and the client follows the page's report and close links\n"
                "  --post-messages URL  once in the home, also posts the keep-alive as a frame over https to URL\n"
                "  --test-ca FILE  trusts only the certificate in FILE (PEM) for https (a test server's)\n"
                "  --ui-test NAME  runs a UI test of the test table on the client (with --server, or with --offline\n"
                "                  for a test that needs no server): it presses the client's buttons by\n"
                "                  synthetic touches, writes its checks to NAME.log in the --ui-test-out folder\n"
                "                  (default $XDG_DATA_HOME/ql-client/documents/ui-tests) and prints its result\n"
                "                  line, its result level and each failed check; the run ends with the test,\n"
                "                  exit status 1 when it failed (level 4) or did not end. --help-ui-tests lists\n"
                "                  the tests\n"
                "  --ui-test-out DIR  the folder the UI test's log goes to (made when missing)\n"
                "  --crash-dir DIR   writes crash dumps and captured error reports (mode 0600) into DIR\n"
                "  --content DIR   the content folder (default: $QL_CONTENT_DIR, else ./content)\n"
                "  --data DIR      the data set whose tables are loaded (default: the content folder)\n"
                "  --check-data [DIR]  checks the data set in DIR (default: the --data folder, else the\n"
                "                  content folder) and prints what is inconsistent; exit status 1 on findings\n"
                "  --data-report KIND ARG  writes one developer report of the --data folder (else the content\n"
                "                  folder): usage \"textusage ROW\", row ROW, ids WORD or texts KEYS; the files go\n"
                "                  to --report-dir DIR (default: the current folder)\n"
                "  --check-map FILE [MODE]  checks an arena map text for a game mode (default 0) with the tile\n"
                "                  kinds of the --data folder, prints the result code and the repaired text\n"
                "  --home-data FILE  reads a saved home data body with the loaded data and prints a summary\n"
                "  --home-demo N   builds the demo home progress, paged forward N times, and prints it\n"
                "  --network-interfaces  prints the device's network interfaces with their IPv4 and IPv6\n"
                "                  addresses on one line\n"
                "  --scan-assets [DIR]  scans the asset meta files of DIR (default: the content folder) into the\n"
                "                  asset database on the worker pool and prints the counts\n"
                "  --write-meta    with --scan-assets: first writes a meta file for every asset of DIR that has\n"
                "                  none (its kind from its importer; existing files are never replaced)\n"
                "  --window        runs the game in a desktop window where a display answers (else off-screen,\n"
                "                  with a warning): the mouse and touches press as touches, keys type into the\n"
                "                  text entry that is up (Escape is the back key), a resize sizes the view anew,\n"
                "                  closing the window pauses the game and ends the run; with --device gl the\n"
                "                  frames are drawn through the window's own OpenGL ES context\n"
                "  --size WxH      the view's (window's) size in pixels, 1 to 16384 a side (default 1136x640;\n"
                "                  with --scenario battle --device gl: the battle view's, default 256x144)\n"
                "  --screenshot FILE  writes the last frame as PNG at the end of the run (the OpenGL ES device's\n"
                "                  read-back; the null and Metal devices hold no pixels: a black frame); with\n"
                "                  --scenario battle --device gl: the battle view's last drawn frame\n"
                "  --frames N      stops after N frames (frames run on the null render device)\n"
                "  --audio-out FILE  mixes every sound the game plays into FILE (a 48 kHz stereo WAV file, in\n"
                "                  game time); without it the sound goes to the null sink\n"
                "  --dt S          every frame advances the game by S seconds; the game client paces frames at\n"
                "                  S in real time (default 1/60), --offline runs them as fast as they run\n"
                "  --device gl     with --offline: runs those frames on the OpenGL ES device without a window\n"
                "                  (Mesa EGL) and reads the last frame back; with --scenario battle: the battle\n"
                "                  view (arena, aim and indicators) is drawn there every tenth frame\n"
                "  --device metal  with --offline: runs them on the Metal device (a recording stand-in on Linux),\n"
                "                  ticked by a Metal view that draws into its layer's drawables; for the game\n"
                "                  client the shell runs its frames through that view (gl: the OpenGL ES device)\n"
                "  --battle        runs one headless battle of bots on the data set to its end and prints the\n"
                "                  outcome, the tick count, each player's statistics and the snapshot hash;\n"
                "                  --mode N the game mode (default 0), --map NAME a map paired with it, --seed S,\n"
                "                  --bots K players (default: every slot), --ticks T stops after T ticks,\n"
                "                  --debug CODE@TICK[:PLAYER] applies a battle debug command (repeatable),\n"
                "                  --mode-parameter P the battle's mode parameter (mode 10: 3 or more adds rule 6),\n"
                "                  --bot-gear gives the bots level 11 with their characters' gear and items,\n"
                "                  --battle-replay turns the replay switch on (a debug run: creator value 4),\n"
                "                  --character NAME the next player's character by its row name (repeatable;\n"
                "                  player 1 first, the rest are drawn)\n"
                "  --scenario battle  the same battle played in the game's battle mode: the snapshots go the\n"
                "                  way received ones go, one line per phase and the outcome for player 1;\n"
                "                  --play lets the client steer player 1 (moves and attacks toward the\n"
                "                  nearest enemy) through the battle's input queue, --character NAME the\n"
                "                  character it plays; --player N makes player N (1 to the player count)\n"
                "                  the device's own, whose view is shown and whom --play steers (a player\n"
                "                  of the second team sees the arena from its far end); --guided makes it a\n"
                "                  guided battle (the attack and the super open step by step), --spectate\n"
                "                  a watched one (the view follows one player after another), --training a\n"
                "                  training battle (the control layout is edited on its panel), --replay\n"
                "                  a replay of the battle (recorded first, then watched and sought through\n"
                "                  with the seek panel's buttons);\n"
                "                  --alternative-intro plays the long intro sequence the settings may ask for;\n"
                "                  --no-intro starts the battle with its intro over (a training battle keeps its clip);\n"
                "                  --overview keeps the camera on the arena's centre;\n"
                "                  --cpu-skinning skins the characters on the CPU even where the device could\n"
                "                  skin them in its vertex stage;\n"
                "                  --no-hints turns the game mode's hint texts off (none is laid out in advance);\n"
                "                  --stay-for-result runs the view on after the outcome until the result popup shows;\n"
                "                  --skin NAME the skin (a row of table 29) the own player chose for its character\n"
                "                  --location NAME the arena's location (a row of table 47) drawn instead of the\n"
                "                  battle's own, for debugging;\n"
                "                  --placement-scheme N how the own player's aimed ground attacks are placed: 0 by\n"
                "                  their flight, 2 stopped before the first wall on the way;\n"
                "                  --battle-option N a presentation option of the battle (17: the event's skin)\n"
                "Every error is printed with a backtrace; debug lines are printed with the rest.\n");
}

// "WxH" (or "W×H"): two whole pixel counts 1 to 16384; false for anything else.
bool parseViewSize(const char* text, int& width, int& height) {
    // Reads one side and moves the caller's pointer past its digits, so the same lambda serves the
    // width and then the height, starting where the first call and the separator ended. Unlike
    // strtol it skips no sign or blank: "+640" has no leading digit and fails.
    const auto side = [](const char*& p, int& out) {
        long value = 0;
        int digits = 0;
        while (*p >= '0' && *p <= '9') {
            // Counting the digits before they are added bounds value at 99999, so a long run of
            // digits cannot overflow ahead of the range test. Leading zeros count as well: "00640"
            // is read as 640, while "000640" fails at its sixth digit.
            if (++digits > 5) return false;
            value = value * 10 + (*p - '0');
            ++p;
        }
        if (digits == 0 || value < 1 || value > 16384) return false;
        out = static_cast<int>(value);
        return true;
    };
    // Trace for "1136x640": the first call leaves w = 1136 and p on the x, the separator is
    // stepped over, and the second call leaves h = 640 and p on the terminator. "1136x640p" fails
    // because p stops at the last letter, "x640" because the first side has no digit.
    const char* p = text;
    int w = 0;
    int h = 0;
    if (!side(p, w)) return false;
    if (*p == 'x' || *p == 'X') {
        ++p;
    } else if (std::strncmp(p, "\xc3\x97", 2) == 0) {
        // The multiplication sign takes two bytes in UTF-8 (C3 97), so the pointer moves by two.
        // strncmp stops at a difference or at the terminator, so a text that ends right after the
        // width is compared without reading past its end.
        p += 2;
    } else {
        return false;
    }
    if (!side(p, h) || *p != '\0') return false;
    // The outputs are written once both sides and the end of the text have been accepted, so a
    // false return leaves the caller's width and height as they were.
    width = w;
    height = h;
    return true;
}

// stat follows symbolic links, so a link to a folder counts as a folder. A path that does not
// exist or cannot be reached gives false just like a plain file; main uses the answer for the
// "(missing)" mark after the content folder.
bool isDirectory(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Loads every data table of the data set and prints one line per file; 0 when it loaded cleanly.
int loadData(const std::string& dataDir, bool explicitlyChosen, const std::string& homeDataFile, int homeDemoSteps = -1) {
    const ql::String folder(dataDir.c_str());
    // A folder without a data set ends the call before any service, keychain or table is set up,
    // so these early returns need no teardown. The caller decides whether it is an error: a
    // requested data set gives status 1, while the default content folder gives a plain line and
    // status 0.
    if (!ql::hasDataSet(folder)) {
        if (explicitlyChosen) {
            std::fprintf(stderr, "client: no data set in %s\n", dataDir.c_str());
            return 1;
        }
        std::printf("  data:       no data set in %s yet\n", dataDir.c_str());
        return 0;
    }
    // Start-up order: the keychain (it holds the stored language), every row and table class (the
    // settings classes first: the device check reads table 9), the device check and the start-up fonts
    // over the data set's folder, then the tables, then the language. Errors of every step count.
    const int errorsBefore = ql::getErrorCount();
    // The service through which the registry has every file loaded: threaded over the worker pool.
    ql::ResourceLoadService::create(true, false);
    ql::installProgramKeychain();
    ql::registerAllDataClasses();
    // realpath with a null buffer returns memory from malloc, which is why it is released with
    // free below. It gives null when the folder cannot be resolved; the primary mount and the
    // writable root then stay as they were. The resolved path is absolute, so look-ups through it
    // do not depend on the working directory.
    if (char* root = ::realpath(dataDir.c_str(), nullptr)) {
        ql::VirtualFileSystem::instance()->setPrimary(root);
        // Paths the data set names (the font list's fallback fonts) are looked up in its folder.
        ql::setWritableRoot(ql::String(root));
        std::free(root);
    }
    ql::runDeviceCheck(ql::LoadingMode::deviceCheck());
    // The text system's side of the start-up fonts: the glyph atlas, the language's font file and the
    // fallback cascade become real fonts over FreeType.
    static ql::StartupFontSetup startupFonts;
    // The setup object is static because its address stays installed after this function returns;
    // with a local object the text system would be left holding a pointer to a dead one. Both this
    // and the font manager are put in place ahead of beginStartupLoads, so the start-up fonts find
    // them ready.
    ql::setStartupFonts(&startupFonts);
    if (ql::FontManager::get() == nullptr) {
        ql::FontManager::create(); // the registry the start-up fonts go into, as at the game's start
    }
    ql::beginStartupLoads(0, 0);
    // Font ports of node graphs resolve their fonts through the font manager.
    ql::installGraphFontResolver();
    const int workers = ql::ResourceLoader::defaultWorkerCount();
    // The rest of the function reports on this load. The summary carries one entry per file plus
    // the totals, while the rows themselves stay in the process-wide tables until unloadAll near
    // the end; the language, derived-list and stage lines below read them there.
    const ql::DataSetSummary summary = ql::loadDataSet(folder, workers);
    std::printf("  data:       %s\n", dataDir.c_str());
    for (const ql::DataTableSummary& file : summary.files) {
        char label[32];
        // An index above 0 names a numbered table; an entry without one is labelled as a text
        // file. The two-character field lines the numbers up, so index 7 gives "table  7" and
        // index 47 "table 47". Even the ten digits of the largest int fit the 32 bytes of the
        // label.
        if (file.tableIndex > 0) {
            std::snprintf(label, sizeof label, "table %2d", file.tableIndex);
        } else {
            std::snprintf(label, sizeof label, "texts");
        }
        // A file that failed is printed and skipped without ending the loop, so one run shows the
        // state of the whole set. The failure still counts: the exit status below looks at
        // summary.failedFiles.
        if (!file.loaded) {
            std::printf("    %-9s %-24s missing or broken\n", label, file.fileName.c_str());
            continue;
        }
        std::printf("    %-9s %-24s %6d rows %4d columns %6d references resolved", label, file.fileName.c_str(),
                    file.rows, file.columns, file.referencesResolved);
        if (file.referencesMissing > 0) {
            std::printf(", %d missing", file.referencesMissing);
        }
        std::printf("\n");
    }
    // How the files were loaded: on the worker pool or on this (the pumping) thread.
    if (const ql::ResourceLoadService* service = ql::getResourceLoadService()) {
        // The total is the sum of the two routes: with 40 jobs on the pool and 3 queued requests
        // the line says 43 files, 40 of them on the pool and 3 on the pumping thread. The pool
        // pointer may be null, and 0 threads are printed then.
        std::printf("  loading:    %d file(s) through the %s load service, %d on the worker pool of %d thread(s), %d "
                    "on the pumping thread, loader thread %s\n",
                    service->poolJobCount() + service->queuedRequestCount(), service->isThreaded() ? "threaded" : "unthreaded",
                    service->poolJobCount(), service->pool() != nullptr ? service->pool()->threadCount() : 0,
                    service->queuedRequestCount(), service->loaderThreadStarted() ? "started" : "not started");
    }
    // The language chosen as at start-up (stored, device or default) and the size of the text table.
    if (ql::TextTable* texts = ql::TextTable::getGlobal()) {
        // initLanguage makes the choice, so it has to run before the index is read, and it runs
        // after the load because the languages are those of the text table. A negative index means
        // that no language matched. The language's own texts may be absent too; the line below
        // then counts 0 keys for them.
        ql::initLanguage();
        const int language = ql::getCurrentLanguageIndex();
        const ql::LanguageTexts* own = texts->getLanguageTexts(language);
        std::printf("  language:   %s of %d languages\n",
                    language >= 0 ? texts->getLanguageName(language).c_str() : "none (no language matches)",
                    texts->getLanguageCount());
        if (ql::IStartupFonts* fonts = ql::getStartupFonts(); fonts != nullptr && fonts->isRendererReady()) {
            // The cast relies on the interface still holding the StartupFontSetup installed
            // earlier in this function. Code that installs another IStartupFonts implementation
            // before this point must change this line as well, because static_cast makes no check
            // at run time.
            const auto* setup = static_cast<ql::StartupFontSetup*>(fonts);
            std::printf("  fonts:      glyph atlas %dx%d, %s\n", setup->getAtlasWidth(), setup->getAtlasHeight(),
                        describeProgramFonts().c_str());
        }
        std::printf("  texts:      %d common keys, %d keys of the language's own file, %.1f KiB of indexes\n",
                    texts->getCommonTexts().keyCount(), own != nullptr ? own->keyCount() : 0,
                    static_cast<double>(texts->getMemoryUsage()) / 1024.0);
    }
    std::printf("  device:     %s\n", ql::isLowCapabilityDevice() ? "below what the game needs" : "capable");
    std::printf("  cached:     %d of %d fixed rows found\n", summary.cachedRowsFound, ql::kCachedRowCount);
    {
        // The lists the screens derive from the rows: the arena maps of the rotation and the offered modes.
        const ql::Array<ql::Table47Data*> maps = ql::collectTable54Items();
        // The helper appends to an array that this function owns, so it has to start out empty.
        // The maps array beside it holds pointers to table rows and not the rows, which is one
        // reason why this block ends before the tables are unloaded.
        ql::Array<int32_t> modes;
        ql::appendSortedTable48Ids(modes);
        std::printf("  derived:    %d arena map(s) in the rotation, %d offered mode(s) in order", maps.count(),
                    modes.count());
        for (int i = 0; i < modes.count(); ++i) {
            // The first id is set off by a colon and the later ones by a blank, so the ids 0, 3
            // and 5 end the line as ": 0 3 5". An empty list adds nothing after "in order".
            std::printf("%s%d", i == 0 ? ": " : " ", modes[i]);
        }
        std::printf("\n");
        // The proportional lookup row: both value lists at an amount between its keys.
        if (const ql::Table03Data* scaled = ql::Table03Data::findInTable3("ScaledValues")) {
            std::printf("  scaled:     at 30: %d (first values), %d (second values), from %d keys\n",
                        scaled->lookup(30, ql::kFirstValueSelector), scaled->lookup(30, ql::kSecondValueSelector),
                        scaled->intKeys.count());
        }
        // The entries of the stage table (table 26), neighbours of one key joined.
        const ql::Table26EntryList stages;
        std::printf("  stages:     %d entr%s, %d pair(s) joined\n", stages.entryCount(),
                    stages.entryCount() == 1 ? "y" : "ies", stages.joinedCount());
    }
    std::printf("  patches:    %d applied\n", summary.patchesApplied);
    std::printf("  loaded in:  %.1f ms with %d worker threads\n", summary.loadMilliseconds, workers);
    // The error counter runs for the whole process, so the difference gives the errors of this
    // load: 2 before and 5 after make 3. It is taken before the home data, demo and clip summaries
    // run, so an error one of those reports does not make the data set itself count as broken.
    const int errors = ql::getErrorCount() - errorsBefore;
    // Three things are needed at once: the set is ready, no file failed, and no step since
    // errorsBefore reported an error. A load in which each file opened but one row reported an
    // error therefore still ends with status 1.
    const bool ok = summary.ready && summary.failedFiles == 0 && errors == 0;
    const int homeDataStatus = homeDataFile.empty() ? 0 : printHomeDataSummary(homeDataFile);
    // The value -1 stands for "not asked". A count of 0 is a real request: it prints the demo home
    // without paging it forward.
    if (homeDemoSteps >= 0) {
        printDemoHomeSummary(homeDemoSteps);
    }
    printClipRowsSummary(dataDir);
    if (!ok) {
        std::fprintf(stderr, "client: the data set in %s is incomplete or broken: %d files not loaded, %d errors reported\n",
                     dataDir.c_str(), summary.failedFiles, errors);
    }
    // The teardown waits until the last summary has been printed, because the lines above and the
    // home data summary work on the loaded tables. Moved further up, it would leave them reading
    // rows that are gone. A new summary belongs above this point for the same reason.
    ql::DataTables::unloadAll();
    ql::ResourceRegistry::instance().shutdown();
    // The conditional operator binds more loosely than &&, so this reads (ok && homeDataStatus ==
    // 0) ? 0 : 1. A home data file that could not be summarised gives status 1 even when the data
    // set loaded without an error.
    return ok && homeDataStatus == 0 ? 0 : 1;
}

} // namespace

// Works in three stages: process-wide installs, one left-to-right pass over the options that
// mostly fills variables and option structs, then a chain of ifs that picks one run and returns
// its status. Status 2 stands for a bad command line. Since the runs start after the pass, options
// can come in almost any order; a few, such as --audio-out, --safe-area and --cpu-skinning, act on
// process-wide state as soon as they are read.
int main(int argc, char** argv) {
    // The draws of effects and views start from the calendar time; QL_RANDOM_SEED fixes the seed for a
    // reproducible run (the client's own tests run with 0).
    if (const char* seed = std::getenv("QL_RANDOM_SEED"); seed != nullptr && *seed != '\0') {
        // strtoul reads the leading digits and gives 0 when there are none, so "12abc" seeds 12
        // and "abc" seeds 0, both without a message. The result is cut to 32 bits. An empty
        // variable counts as unset, and the time is used.
        ql::randomSeed = static_cast<uint32_t>(std::strtoul(seed, nullptr, 10));
    } else {
        ql::seedRandomFromTime();
    }
    // Every model material the importers make is the game's variant material.
    ql::installVariantModelMaterials(true);
    std::string contentDir;
    std::string dataDir;
    std::string checkDir;
    std::string homeDataFile;
    // A count of 0 is a valid --home-demo request, so "not given" needs a value outside the
    // accepted range of 0 to 1000. loadData receives the number as it is and makes the same
    // distinction.
    int homeDemoSteps = -1;
    std::string mapFile;
    int mapMode = 0;
    bool checkData = false;
    std::string reportKind;
    std::string reportArgument;
    std::string reportDir;
    bool scanAssets = false;
    bool writeMeta = false;
    std::string scanDir;
    // Stays -1 while no --frames was given, because 0 is accepted as a real count. The client run
    // and the offline UI test receive the negative value and apply their own bound; the plain
    // offline run replaces it with 60.
    long frames = -1;
    // 0.0 means that no --dt was given. The parser refuses 0 and anything below, so a request
    // cannot be mistaken for it, and the run that receives it applies its own default step.
    double frameStep = 0.0;
    bool offline = false;
    bool overlays = false;
    // Turns the program from the game client into a data tool. The options --data, --data-report,
    // --check-data, --home-data and --home-demo set it. --check-map and --scan-assets leave it
    // alone, because their own tests stand earlier in the chain after the parse.
    bool dataOption = false;
    ClientRunOptions run;
    bool openGl = false;
    bool metal = false;
    bool battle = false;
    // Set together with battle by --scenario battle, while --battle alone leaves it false.
    // runBattle receives it as the choice between the bare headless battle and the same battle
    // played in the game's battle mode.
    bool battleInApp = false;
    ql::LocalBattleOptions battleOptions;
    BattleViewOptions battleView;
    // A whole number in [low, high] or a one-line error (exit status 2).
    const auto number = [](const char* option, const char* text, long long low, long long high, long long& out) {
        // The helper prints the message itself, so a caller that gets false just returns 2. The
        // output is written even when the text is refused, and therefore must not be used after a
        // failure.
        char* end = nullptr;
        out = std::strtoll(text, &end, 10);
        // strtoll clamps a number that does not fit to the ends of long long, and the bounds the
        // callers pass lie well inside those, so an overflowing number fails the range test. The
        // end pointer covers the rest: for "abc" it still stands at the start, and for "12x" it
        // stops at the x.
        if (end == text || *end != '\0' || out < low || out > high) {
            std::fprintf(stderr, "client: %s takes a whole number from %lld to %lld\n", option, low, high);
            return false;
        }
        return true;
    };
    // The environment is read before the options, so --content on the command line replaces it.
    // The fallback "content" is applied after the parse, when the name is still empty; a variable
    // that is set but empty is passed over here for that purpose.
    if (const char* env = std::getenv("QL_CONTENT_DIR"); env && *env) contentDir = env;
    // Levels of compressed formats a driver lacks are decoded in software by the device.
    ql::installDeviceTextureDecoder();
    // Type registrations are a developer's log line each; the client prints them only when asked.
    const char* typeLog = std::getenv("QL_TYPE_LOG");
    // The default log callback is taken away unless the variable is exactly "1"; "0", "yes" and an
    // unset variable have the same effect. This happens ahead of the installs below, so types
    // registered from here on stay out of the output as well.
    if (typeLog == nullptr || std::strcmp(typeLog, "1") != 0) {
        ql::TypeRegistry::getInstance().removeCallback(&ql::TypeRegistry::defaultLogCallback);
    }
    // The installs from here to registerClientUiTests run on each start, before an option is
    // looked at, so even --help and --version pass through them, and the client, battle, offline
    // and data runs share them. An install that needs an option's value, such as the content
    // folder, has to go after the parse, beside setShaderLibraryDirectory.
    ql::installMountManifestReader(); // folder mounts read their manifests with the JSON library
    ql::installContentManifestReader(); // and so does the content manifest
    ql::installHomePreviewModels(); // the home's previews keep their row's assembled model
    ql::installTeamDraftIntroMaps(); // the team draft's intro shows the room's map in the map popup
    ql::installHomeLayoutScreen(); // the home shows its screen of the home layout
    // The entry list's player popups open for the chosen player.
    ql::EntryBrowserPopup::setPlayerPopupOpener(ql::openRegisteredPlayerPopup);
    ql::installRewardViews(); // the home's popups show their rewards through the reward views
    ql::installScreenPopups(); // the screens' popups hold their kinds, and the home opens them
    ql::installStreamCardViews(); // the chat cards open profile pages and character popups
    ql::installBattleResultPanel(); // a finished battle shows the staged result popup
    ql::registerBattleViewPopupKinds(); // the battle view's popups hold their kinds beside the game's
    ql::installMapTextReader(); // a battle on a map made on the device reads the editor's map text
    // Has to come before the parse: --help-ui-tests prints the test table and --ui-test checks its
    // name against it, both at the moment the option is reached. Registered later, the client's
    // own tests would be missing from the list and refused by name.
    registerClientUiTests(); // the client's screens' tests beside the app's
    // Names are compared whole, so --start and --start-in-room cannot be confused whichever branch
    // stands first. Many options ask for their value in the condition itself: with "--server" as
    // the last word the branch does not match, no later one does either, and the option ends up
    // reported as unknown. When an option that holds a single value is repeated, the later value
    // wins.
    for (int i = 1; i < argc; ++i) {
        // Like --version and --network-interfaces, this returns from inside the loop. Words after
        // it are not checked, while a bad option before it has already ended the program with
        // status 2.
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            printUsage();
            return 0;
        }
        if (!std::strcmp(argv[i], "--version")) {
            std::printf("client %s\n", ql::buildInfo().version);
            return 0;
        }
        if (!std::strcmp(argv[i], "--network-interfaces")) {
            // Diagnostics: the device's interfaces with their IPv4 and IPv6 addresses, on one line.
            std::printf("network interfaces: %s\n", ql::networkInterfacesText().c_str());
            return 0;
        }
        if (!std::strcmp(argv[i], "--server") && i + 1 < argc) {
            // Stored as typed, without a check at this point. The same goes for --notice-url,
            // --link, --post-messages, --test-ca and --crash-dir: their texts travel in run to the
            // client, and a malformed one is not refused by the parser.
            run.server = argv[++i];
            continue;
        }
        if (!std::strcmp(argv[i], "--notice-url") && i + 1 < argc) {
            run.noticeUrl = argv[++i];
            continue;
        }
        if (!std::strcmp(argv[i], "--background") && i + 1 < argc) {
            char* end = nullptr;
            // The increment happens inside the call, so from the next line on argv[i] is the value
            // and no longer the option's name. That is why end is compared with argv[i]: equal
            // pointers mean that no number was read, as for "abc" or an empty text.
            const double seconds = std::strtod(argv[++i], &end);
            // strtod also accepts "nan", and comparisons with NaN are false, so the test is a
            // negated in-range check. Written as seconds < 0 || seconds > 86400 it would let NaN
            // pass. Infinity fails the upper bound.
            if (end == argv[i] || *end != '\0' || !(seconds >= 0.0 && seconds <= 86400.0)) {
                std::fprintf(stderr, "client: --background takes seconds from 0 to 86400\n");
                return 2;
            }
            run.backgroundSeconds = seconds;
            continue;
        }
        if (!std::strcmp(argv[i], "--local-battle") && i + 1 < argc) {
            char* end = nullptr;
            const long mode = std::strtol(argv[++i], &end, 10);
            // The other whole-number options follow this pattern: something was read, nothing is
            // left over, and the value is in range. "5" passes, "5.0" stops at the point and
            // fails, "31" is out of range. strtol clamps a number too large for long, which then
            // fails the range too, so the cast to int below loses no bits.
            if (end == argv[i] || *end != '\0' || mode < 0 || mode > 30) {
                std::fprintf(stderr, "client: --local-battle takes a game mode from 0 to 30\n");
                return 2;
            }
            run.localBattleMode = static_cast<int>(mode);
            continue;
        }
        if (!std::strcmp(argv[i], "--buy") && i + 1 < argc) {
            run.buyProduct = argv[++i];
            // find_first_not_of gives the first character outside the set, and npos when there is
            // none. "gems_small" passes, "Gems" is refused at its capital letter and "gems-small"
            // at the dash. An empty text has no character to object to, so it needs its own test.
            if (run.buyProduct.empty() || run.buyProduct.size() > 64 ||
                run.buyProduct.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_.") != std::string::npos) {
                std::fprintf(stderr, "client: --buy takes a product id (a-z, 0-9, '_', '.'; at most 64)\n");
                return 2;
            }
            continue;
        }
        if (!std::strcmp(argv[i], "--game-center") && i + 1 < argc) {
            run.gameCenterId = argv[++i];
            if (run.gameCenterId.empty() || run.gameCenterId.size() > 64) {
                std::fprintf(stderr, "client: --game-center takes a player id of 1 to 64 characters\n");
                return 2;
            }
            continue;
        }
        if (!std::strcmp(argv[i], "--link") && i + 1 < argc) {
            run.link = argv[++i];
            continue;
        }
        if (!std::strcmp(argv[i], "--watch") && i + 1 < argc) {
            char* end = nullptr;
            const long mode = std::strtol(argv[++i], &end, 10);
            if (end == argv[i] || *end != '\0' || mode < 0 || mode > 3) {
                std::fprintf(stderr, "client: --watch takes a mode from 0 to 3\n");
                return 2;
            }
            run.watchMode = static_cast<int>(mode);
            continue;
        }
        if (!std::strcmp(argv[i], "--press-battle")) {
            // Plain switches like this one set a member of run and do nothing else here. They take
            // effect in the client run; the battle, offline and data branches after the parse do
            // not hand them on, so there they are accepted without effect.
            run.pressBattle = true;
            continue;
        }
        if (!std::strcmp(argv[i], "--seek-replay")) {
            run.seekReplay = true;
            continue;
        }
        if (!std::strcmp(argv[i], "--room-toggle")) {
            run.roomToggle = true;
            continue;
        }
        if (!std::strcmp(argv[i], "--leave-party")) {
            run.leaveParty = true;
            continue;
        }
        if (!std::strcmp(argv[i], "--battle-entry") && i + 2 < argc) {
            char* idEnd = nullptr;
            char* kindEnd = nullptr;
            // Both numbers are read through i + 1 and i + 2 while i still stands on the option,
            // and i moves once at the end. The condition asks for two more words, so with just one
            // left the option is reported as unknown.
            const long id = std::strtol(argv[i + 1], &idEnd, 10);
            const long kind = std::strtol(argv[i + 2], &kindEnd, 10);
            // Two end pointers are kept so that each number is checked for leftovers by itself:
            // "7x 2" fails at the first, "7 2x" at the second. -1 is let in for both, and since
            // these words are not tested for a leading dash, "--battle-entry -1 -1" is read as two
            // values.
            if (idEnd == argv[i + 1] || *idEnd != '\0' || kindEnd == argv[i + 2] || *kindEnd != '\0' || id < -1 ||
                id > 1000000 || kind < -1 || kind > 1000000) {
                std::fprintf(stderr, "client: --battle-entry takes an entry id and kind from -1 to 1000000\n");
                return 2;
            }
            run.battleEntry = {static_cast<int32_t>(id), static_cast<int32_t>(kind)};
            i += 2;
            continue;
        }
        if (!std::strcmp(argv[i], "--ranking") && i + 1 < argc) {
            char* end = nullptr;
            const long kind = std::strtol(argv[++i], &end, 10);
            if (end == argv[i] || *end != '\0' || kind < 0 || kind > 5) {
                std::fprintf(stderr, "client: --ranking takes a list kind from 0 to 5\n");
                return 2;
            }
            run.rankingKind = static_cast<int>(kind);
            continue;
        }
        if (!std::strcmp(argv[i], "--event-choice")) {
            run.eventChoice = true;
            continue;
        }
        if (!std::strcmp(argv[i], "--screen-requests")) {
            run.screenRequests = true;
            continue;
        }
        if (!std::strcmp(argv[i], "--player-menu")) {
            run.playerMenu = true;
            continue;
        }
        if (!std::strcmp(argv[i], "--popup-action") && i + 1 < argc) {
            char* end = nullptr;
            const long kind = std::strtol(argv[++i], &end, 10);
            if (end == argv[i] || *end != '\0' || kind < 75 || kind > 79) {
                std::fprintf(stderr, "client: --popup-action takes a popup action kind from 75 to 79\n");
                return 2;
            }
            run.popupAction = static_cast<int>(kind);
            continue;
        }
        if (!std::strcmp(argv[i], "--player-message") && i + 1 < argc) {
            char* end = nullptr;
            const long source = std::strtol(argv[++i], &end, 10);
            // The sources are compared one by one because the accepted values are not a range: 3
            // lies between them and is refused.
            if (end == argv[i] || *end != '\0' || (source != 1 && source != 2 && source != 4)) {
                std::fprintf(stderr, "client: --player-message takes a source of 1, 2 or 4\n");
                return 2;
            }
            run.playerMessageSource = static_cast<int>(source);
            continue;
        }
        if (!std::strcmp(argv[i], "--confirm-account-offer")) {
            run.confirmAccountOffer = true;
            continue;
        }
        if (!std::strcmp(argv[i], "--developer")) {
            run.developer = true;
            continue;
        }
        if (!std::strcmp(argv[i], "--notice-version") && i + 1 < argc) {
            char* end = nullptr;
            const long version = std::strtol(argv[++i], &end, 10);
            if (end == argv[i] || *end != '\0' || version < 1 || version > 999999) {
                std::fprintf(stderr, "client: --notice-version takes a number from 1 to 999999\n");
                return 2;
            }
            run.noticeVersion = static_cast<int>(version);
            continue;
        }
        if (!std::strcmp(argv[i], "--age") && i + 1 < argc) {
            char* end = nullptr;
            const long age = std::strtol(argv[++i], &end, 10);
            // The range is wider than the 1 to 99 that unlocks the keypad's confirm button.
            // Entries such as 0 or 120 therefore reach the home, which makes the locked state
            // reachable from the command line; narrowing the range here would lose that.
            if (end == argv[i] || *end != '\0' || age < 0 || age > 999) {
                std::fprintf(stderr, "client: --age takes a number from 0 to 999\n");
                return 2;
            }
            run.ageEntry = static_cast<int>(age);
            continue;
        }
        if (!std::strcmp(argv[i], "--request-id") && i + 1 < argc) {
            char* end = nullptr;
            const long id = std::strtol(argv[++i], &end, 10);
            if (end == argv[i] || *end != '\0' || id < 0 || id > 1000000) {
                std::fprintf(stderr, "client: --request-id takes an id from 0 to 1000000\n");
                return 2;
            }
            run.requestId = static_cast<int>(id);
            continue;
        }
        if (!std::strcmp(argv[i], "--settings-form") && i + 1 < argc) {
            run.settingsFormName = argv[++i];
            // size counts bytes, not letters. Fifteen plain Latin letters fit, but eight accented
            // ones of two bytes each in UTF-8 make 16 bytes and are refused.
            if (run.settingsFormName.empty() || run.settingsFormName.size() > 15) {
                std::fprintf(stderr, "client: --settings-form takes a name of 1 to 15 bytes\n");
                return 2;
            }
            continue;
        }
        if ((!std::strcmp(argv[i], "--stored-texts") || !std::strcmp(argv[i], "--stored-offers")) && i + 1 < argc) {
            // One branch serves two options, so the name is kept before i moves on to the value.
            // Both the error message and the choice of the target string below still need it;
            // argv[i] would give the value by then.
            const char* option = argv[i];
            const size_t length = std::strlen(argv[++i]);
            if (length == 0 || length > 65536) {
                std::fprintf(stderr, "client: %s takes a text of 1 to 65536 bytes\n", option);
                return 2;
            }
            // The reference picks the member of run to fill, so the length check and the
            // assignment exist once. A third option added to the condition above would land in
            // storedOfferQueue unless this choice is extended with it.
            std::string& stored = !std::strcmp(option, "--stored-texts") ? run.storedTexts : run.storedOfferQueue;
            stored.assign(argv[i], length);
            continue;
        }
        if (!std::strcmp(argv[i], "--find-text") && i + 1 < argc) {
            run.findText = argv[++i];
            // A text that ends in '=' names a field but leaves nothing to look for, so it is
            // refused like an empty one: "title=Play" passes, "title=" does not. It follows that a
            // search text cannot itself end in '='.
            if (run.findText.empty() || run.findText.back() == '=') {
                std::fprintf(stderr, "client: --find-text takes a text to look for\n");
                return 2;
            }
            continue;
        }
        if (!std::strcmp(argv[i], "--dismiss-popups")) {
            run.dismissPopups = true;
            continue;
        }
        if (!std::strcmp(argv[i], "--team-pick")) {
            run.teamPick = true;
            continue;
        }
        if (!std::strcmp(argv[i], "--home-popups")) {
            run.homePopups = true;
            continue;
        }
        if (!std::strcmp(argv[i], "--start-in-room")) {
            run.startInRoom = true;
            continue;
        }
        if (!std::strcmp(argv[i], "--start") && i + 1 < argc) {
            char* end = nullptr;
            const long kind = std::strtol(argv[++i], &end, 10);
            if (end == argv[i] || *end != '\0' || kind < 0 || kind > 30) {
                std::fprintf(stderr, "client: --start takes a game-mode kind from 0 to 30\n");
                return 2;
            }
            run.startKind = static_cast<int>(kind);
            continue;
        }
        if (!std::strcmp(argv[i], "--help-ui-tests")) {
            for (const ql::BuiltInUiTest& test : ql::builtInUiTests()) {
                std::printf("%-16s %s\n", test.name.c_str(), test.summary.c_str());
            }
            return 0;
        }
        if (!std::strcmp(argv[i], "--ui-test-out") && i + 1 < argc) {
            run.uiTestOut = argv[++i];
            continue;
        }
        if (!std::strcmp(argv[i], "--ui-test") && i + 1 < argc) {
            run.uiTest = argv[++i];
            // The name is checked while the option is read, and the offline branch after the parse
            // counts on it: it uses the table row that findUiTest returns for this name directly.
            // The names printed on failure come from the same table as --help-ui-tests.
            if (!ql::isBuiltInUiTest(run.uiTest)) {
                std::fprintf(stderr, "client: --ui-test takes the name of a test of the table:");
                for (const ql::BuiltInUiTest& test : ql::builtInUiTests()) {
                    std::fprintf(stderr, " %s", test.name.c_str());
                }
                std::fprintf(stderr, "\n");
                return 2;
            }
            continue;
        }
        if (!std::strcmp(argv[i], "--account-web") && i + 1 < argc) {
            run.accountWeb = argv[++i];
            // The web view's own rule decides, and --web-popup and --event-service ask it too, so
            // the three options accept the same addresses. An address it refuses ends the program
            // with status 2 here, before a run has begun, and not when the page would open.
            if (!ql::WebView::isLoadableUrl(run.accountWeb)) {
                std::fprintf(stderr, "client: --account-web takes an https address\n");
                return 2;
            }
            continue;
        }
        if (!std::strcmp(argv[i], "--web-popup") && i + 1 < argc) {
            run.webPopup = argv[++i];
            if (!ql::WebView::isLoadableUrl(run.webPopup)) {
                std::fprintf(stderr, "client: --web-popup takes an https address\n");
                return 2;
            }
            continue;
        }
        if (!std::strcmp(argv[i], "--event-service") && i + 1 < argc) {
            run.eventService = argv[++i];
            if (!ql::WebView::isLoadableUrl(run.eventService)) {
                std::fprintf(stderr, "client: --event-service takes an https address\n");
                return 2;
            }
            continue;
        }
        if (!std::strcmp(argv[i], "--post-messages") && i + 1 < argc) {
            run.postMessages = argv[++i];
            continue;
        }
        if (!std::strcmp(argv[i], "--test-ca") && i + 1 < argc) {
            run.testCa = argv[++i];
            continue;
        }
        if (!std::strcmp(argv[i], "--account-prompt") && i + 1 < argc) {
            run.accountPrompt = argv[++i];
            if (run.accountPrompt != "skip" && run.accountPrompt != "login") {
                std::fprintf(stderr, "client: --account-prompt takes skip or login\n");
                return 2;
            }
            continue;
        }
        if (!std::strcmp(argv[i], "--support")) {
            run.openSupport = true;
            continue;
        }
        if (!std::strcmp(argv[i], "--group")) {
            run.groupRequests = true;
            continue;
        }
        if (!std::strcmp(argv[i], "--join-group")) {
            // The group action is applied to a group that the --group requests bring back, so this
            // option switches both on. --group can be given as well or left out; the result is the
            // same.
            run.groupRequests = true;
            run.joinGroup = true;
            continue;
        }
        if (!std::strcmp(argv[i], "--crash-dir") && i + 1 < argc) {
            run.crashDir = argv[++i];
            continue;
        }
        if (!std::strcmp(argv[i], "--offline")) {
            offline = true;
            continue;
        }
        if (!std::strcmp(argv[i], "--audio-out") && i + 1 < argc) {
            // Every sound the game plays is mixed into this WAV file (48 kHz stereo, 16-bit), in game time.
            static std::unique_ptr<ql::WavFileAudioSink> audioOut;
            // The pointer is static because setGameAudioOutput gets a bare pointer to the sink:
            // the object has to live for as long as the game may play a sound, far beyond this
            // branch. A local one would be destroyed before the first frame. As a static it goes
            // when the process exits.
            audioOut = std::make_unique<ql::WavFileAudioSink>(argv[++i]);
            // The open state is tested right after construction, so a path that cannot be written
            // ends the start with status 2 instead of leaving a run without its sound file.
            if (!audioOut->isOpen()) {
                std::fprintf(stderr, "client: --audio-out cannot write %s\n", argv[i]);
                return 2;
            }
            ql::setGameAudioOutput(audioOut.get(), nullptr);
            continue;
        }
        if (!std::strcmp(argv[i], "--safe-area") && i + 1 < argc) {
            ql::SafeAreaInsets insets;
            // The insets are handed over at once and are not kept in run, so they do not depend on
            // which run the chain after the parse picks. A refused text returns before the
            // override, which leaves the device's own insets in force.
            if (!ql::parseSafeAreaInsets(argv[++i], insets)) {
                std::fprintf(stderr, "client: --safe-area takes L,T,R,B: four pixel counts of 0 to 65535\n");
                return 2;
            }
            ql::overrideSafeAreaInsets(insets);
            continue;
        }
        if (!std::strcmp(argv[i], "--overlays")) {
            overlays = true;
            continue;
        }
        if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) {
            char* end = nullptr;
            run.seconds = std::strtod(argv[++i], &end);
            // !(x > 0.0) refuses 0, negative numbers and NaN in one test, and infinity fails the
            // upper bound. The member is written before the check, which does no harm because a
            // failed check ends the program.
            if (end == argv[i] || *end != '\0' || !(run.seconds > 0.0) || run.seconds > 86400.0) {
                std::fprintf(stderr, "client: --seconds takes seconds above 0 and at most 86400\n");
                return 2;
            }
            continue;
        }
        if (!std::strcmp(argv[i], "--data") && i + 1 < argc) {
            // Naming a data folder also switches to the data mode: "--data DIR" alone loads the
            // tables, prints the summary and stops. Together with --battle the folder is the
            // battle's data set instead, because the battle branch is reached before this flag is
            // looked at.
            dataOption = true;
            dataDir = argv[++i];
            continue;
        }
        if (!std::strcmp(argv[i], "--data-report") && i + 2 < argc) {
            // Two words are taken, first the kind and then its argument, and each ++i moves to the
            // next; the condition has made sure that both exist. Neither is checked here.
            // runDataReport receives them as typed, along with the folder from --report-dir.
            reportKind = argv[++i];
            reportArgument = argv[++i];
            dataOption = true;
            continue;
        }
        if (!std::strcmp(argv[i], "--report-dir") && i + 1 < argc) {
            reportDir = argv[++i];
            continue;
        }
        if (!std::strcmp(argv[i], "--check-data")) {
            checkData = true;
            dataOption = true;
            // The folder is optional, and the next word is taken for it unless it starts with a
            // dash. "--check-data --data DIR" therefore leaves checkDir empty and uses the --data
            // folder. A folder whose name starts with a dash has to be written with a path in
            // front, such as ./-old.
            if (i + 1 < argc && argv[i + 1][0] != '-') {
                checkDir = argv[++i];
            }
            continue;
        }
        if (!std::strcmp(argv[i], "--check-map") && i + 1 < argc) {
            mapFile = argv[++i];
            // The optional mode is recognised by its lack of a leading dash. "--check-map a.txt 3"
            // checks for mode 3 and "--check-map a.txt" for mode 0, while a following "-1" is not
            // read as a mode but goes through the loop as an option of its own and is refused as
            // unknown.
            if (i + 1 < argc && argv[i + 1][0] != '-') {
                char* end = nullptr;
                const long mode = std::strtol(argv[++i], &end, 10);
                if (end == argv[i] || *end != '\0' || mode < 0 || mode > 1000) {
                    std::fprintf(stderr, "client: --check-map takes a game mode from 0 to 1000\n");
                    return 2;
                }
                mapMode = static_cast<int>(mode);
            }
            continue;
        }
        if (!std::strcmp(argv[i], "--home-demo") && i + 1 < argc) {
            char* end = nullptr;
            const long steps = std::strtol(argv[++i], &end, 10);
            if (end == argv[i] || *end != '\0' || steps < 0 || steps > 1000) {
                std::fprintf(stderr, "client: --home-demo takes a number of pages from 0 to 1000\n");
                return 2;
            }
            homeDemoSteps = static_cast<int>(steps);
            // The demo home is printed by loadData, which is reached in data mode alone, so the
            // count by itself would have no effect without this flag.
            dataOption = true;
            continue;
        }
        if (!std::strcmp(argv[i], "--home-data") && i + 1 < argc) {
            homeDataFile = argv[++i];
            // A home data file is read with the tables loaded, so the option implies data mode. It
            // also changes how a missing data set is judged: the call at the end of main passes it
            // on as explicitly chosen, and the run ends with status 1 instead of a plain note.
            dataOption = true;
            continue;
        }
        if (!std::strcmp(argv[i], "--window")) {
            run.window = true;
            continue;
        }
        if (!std::strcmp(argv[i], "--size") && i + 1 < argc) {
            if (!parseViewSize(argv[++i], run.viewWidth, run.viewHeight)) {
                std::fprintf(stderr, "client: --size takes WxH, each 1 to 16384 pixels\n");
                return 2;
            }
            continue;
        }
        if (!std::strcmp(argv[i], "--screenshot") && i + 1 < argc) {
            run.screenshot = argv[++i];
            if (run.screenshot.empty()) {
                std::fprintf(stderr, "client: --screenshot takes a file name\n");
                return 2;
            }
            continue;
        }
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) {
            char* end = nullptr;
            frames = std::strtol(argv[++i], &end, 10);
            // The upper bound keeps the count inside an int, to which the offline run casts it. A
            // larger bound here would need that cast changed too.
            if (end == argv[i] || *end != '\0' || frames < 0 || frames > 100000000) {
                std::fprintf(stderr, "client: --frames takes a count from 0 to 100000000\n");
                return 2;
            }
            continue;
        }
        if (!std::strcmp(argv[i], "--dt") && i + 1 < argc) {
            char* end = nullptr;
            frameStep = std::strtod(argv[++i], &end);
            // A step of 0 is refused because 0 is the value for "not given", so the smallest
            // accepted step is anything above it, such as 0.001. NaN fails the negated comparison
            // and infinity the bound of 10.
            if (end == argv[i] || *end != '\0' || !(frameStep > 0.0) || frameStep > 10.0) {
                std::fprintf(stderr, "client: --dt takes seconds above 0 and at most 10\n");
                return 2;
            }
            continue;
        }
        if (!std::strcmp(argv[i], "--device") && i + 1 < argc) {
            ++i;
            if (std::strcmp(argv[i], "gl") != 0 && std::strcmp(argv[i], "null") != 0 &&
                std::strcmp(argv[i], "metal") != 0) {
                std::fprintf(stderr, "client: --device takes null, gl or metal\n");
                return 2;
            }
            // Both flags are written on each --device, so the last one wins as a whole: "--device
            // gl --device metal" leaves metal alone set, and "--device null" clears both. The
            // choice of the graphics interface further down counts on the two not being set
            // together.
            openGl = std::strcmp(argv[i], "gl") == 0;
            metal = std::strcmp(argv[i], "metal") == 0;
            continue;
        }
        if (!std::strcmp(argv[i], "--debug")) {
            ql::LocalDebugCommand command;
            int used = 0;
            // The branch does not ask for a following word in its condition. With none left an
            // empty text is scanned, sscanf returns something other than 2, and the user sees the
            // format of --debug instead of "unknown option".
            const char* text = i + 1 < argc ? argv[i + 1] : "";
            // The %n stores how many characters were consumed and is not counted in the result, so
            // 2 means that code and tick were both read. For "5@100:2" used becomes 5 and text[5]
            // is the colon. The second scan then reads the player 2 with more = 1, and used grows
            // by 1 + 1 to 7, the end of the text.
            const int fields = std::sscanf(text, "%d@%d%n", &command.code, &command.tick, &used);
            bool good = fields == 2;
            if (good && text[used] == ':') {
                int more = 0;
                good = std::sscanf(text + used + 1, "%d%n", &command.player, &more) == 1;
                used += 1 + more;
            }
            // !good comes first, so text[used] is looked at just after a successful scan, when
            // used is known to lie inside the text. Leftovers such as the x in "5@100x" are
            // refused there. Players count from 0 to 15 here, while --player counts from 1 to 16.
            if (!good || text[used] != '\0' || command.tick < 0 || command.player < 0 || command.player > 15 ||
                battleOptions.debugCommands.size() >= 64) {
                std::fprintf(stderr, "client: --debug takes CODE@TICK or CODE@TICK:PLAYER (at most 64)\n");
                return 2;
            }
            ++i;
            battleOptions.debugCommands.push_back(command);
            continue;
        }
        if (!std::strcmp(argv[i], "--battle")) {
            battle = true;
            continue;
        }
        if (!std::strcmp(argv[i], "--training")) {
            battleView.training = true; // with --scenario battle: a training battle (layout editing)
            continue;
        }
        if (!std::strcmp(argv[i], "--guided")) {
            battleView.guided = true; // with --scenario battle: a guided battle
            continue;
        }
        if (!std::strcmp(argv[i], "--replay")) {
            battleView.replay = true; // with --scenario battle: a replay of the battle, sought through
            continue;
        }
        if (!std::strcmp(argv[i], "--stay-for-result")) {
            battleView.stayForResult = true; // with --scenario battle: the end rule and the result popup
            continue;
        }
        if (!std::strcmp(argv[i], "--no-hints")) {
            battleView.noHints = true; // with --scenario battle: the game mode's hint texts are off
            continue;
        }
        if (!std::strcmp(argv[i], "--no-intro")) {
            battleView.noIntro = true; // with --scenario battle: the battle starts without its intro
            continue;
        }
        if (!std::strcmp(argv[i], "--cpu-skinning")) {
            // This sets a switch of the character drawing itself and not a field of battleView, so
            // it is in force as soon as the option is read and is not limited to the battle
            // branch.
            ql::CharacterModelDraw::setGpuSkinningAllowed(false); // the characters' poses skinned on the CPU
            continue;
        }
        if (!std::strcmp(argv[i], "--overview")) {
            battleView.overview = true; // with --scenario battle: the camera stays on the arena's centre
            continue;
        }
        if (!std::strcmp(argv[i], "--alternative-intro")) {
            battleView.alternativeIntro = true; // with --scenario battle: the settings' alternative intro
            continue;
        }
        if (!std::strcmp(argv[i], "--spectate")) {
            battleView.spectate = true; // with --scenario battle: the battle is watched
            continue;
        }
        if (!std::strcmp(argv[i], "--character")) {
            // The next player's character, by its row name (player 1 first).
            if (i + 1 >= argc || std::strlen(argv[i + 1]) > 64 || battleOptions.characters.size() >= 16) {
                std::fprintf(stderr, "client: --character takes a row name (at most 16 of them)\n");
                return 2;
            }
            battleOptions.characters.emplace_back(argv[++i]);
            continue;
        }
        if (!std::strcmp(argv[i], "--bot-gear")) {
            // Like --battle-replay below, this is a process-wide switch and not part of
            // battleOptions. No option turns it off again, and it stays set for whichever run is
            // chosen after the parse.
            ql::setBattleBotGearSwitch(true);
            continue;
        }
        if (!std::strcmp(argv[i], "--battle-replay")) {
            ql::setBattleReplaySwitch(true);
            continue;
        }
        if (!std::strcmp(argv[i], "--emotes") || !std::strcmp(argv[i], "--pins")) {
            // with --scenario battle --play: the steered player's chosen emotes or pins (row names, commas)
            if (i + 1 >= argc) {
                std::fprintf(stderr, "client: %s needs a list of row names\n", argv[i]);
                return 2;
            }
            // The target list is chosen before i moves, while argv[i] still holds the option's
            // name. Repeating the option adds to the list rather than replacing it, up to 16 names
            // in total.
            std::vector<std::string>& list = !std::strcmp(argv[i], "--emotes") ? battleView.emotes : battleView.pins;
            const std::string names = argv[++i];
            // Trace for "a,,b", four characters long: the comma at 1 ends "a", the next at 2 gives
            // an empty piece that is skipped, and from 3 no comma is left, so the piece runs to
            // the end and "b" is stored. start then becomes 5 and the loop ends. Names beyond the
            // sixteenth are left out without a message.
            for (size_t start = 0; start <= names.size() && list.size() < 16;) {
                // find gives npos when no comma is left, and the minimum turns that into the
                // length of the text. Without it start = end + 1 would wrap round to 0 and the
                // loop would read the same names again until the list was full.
                const size_t end = std::min(names.find(',', start), names.size());
                if (end > start) {
                    list.push_back(names.substr(start, end - start));
                }
                start = end + 1;
            }
            continue;
        }
        if (!std::strcmp(argv[i], "--skin")) {
            // with --scenario battle: the skin (a table-29 row name) the device's own player chose
            if (i + 1 >= argc) {
                std::fprintf(stderr, "client: --skin needs a skin row name\n");
                return 2;
            }
            battleView.skin = argv[++i];
            continue;
        }
        if (!std::strcmp(argv[i], "--location")) {
            // with --scenario battle: the arena's location (a table-47 row name) drawn instead of the battle's
            if (i + 1 >= argc) {
                std::fprintf(stderr, "client: --location needs a location row name\n");
                return 2;
            }
            battleView.location = argv[++i];
            continue;
        }
        if (!std::strcmp(argv[i], "--placement-scheme")) {
            // with --scenario battle: how the own player's aimed ground attacks are placed (0 by their
            // flight, 2 stopped before the first wall on the way)
            long long n = 0;
            // There are two ways to fail, with one message each: a missing value is reported in
            // the branch below, a bad one by number itself, which is why the message is tied to
            // the first case. The order of the two tests matters, since number must not be given
            // the null that ends argv.
            if (i + 1 >= argc || !number(argv[i], argv[i + 1], 0, 2, n)) {
                if (i + 1 >= argc) std::fprintf(stderr, "client: --placement-scheme needs a value\n");
                return 2;
            }
            battleView.placementScheme = static_cast<int32_t>(n);
            ++i;
            continue;
        }
        if (!std::strcmp(argv[i], "--battle-option")) {
            // with --scenario battle: a presentation option of the battle (17 dresses the event's character
            // in the event's skin); repeatable
            long long n = 0;
            if (i + 1 >= argc || !number(argv[i], argv[i + 1], 0, 1000, n)) {
                if (i + 1 >= argc) std::fprintf(stderr, "client: --battle-option needs a value\n");
                return 2;
            }
            // The option can be repeated, and the first 16 values are kept. Further ones are still
            // checked for their range but then dropped, unlike --character, which ends the program
            // when its list is full.
            if (battleView.battleOptions.size() < 16) {
                battleView.battleOptions.push_back(static_cast<int32_t>(n));
            }
            ++i;
            continue;
        }
        if (!std::strcmp(argv[i], "--emotes-muted")) {
            battleView.emotesMuted = true;
            continue;
        }
        if (!std::strcmp(argv[i], "--player")) {
            long long n = 0;
            if (i + 1 >= argc || !number(argv[i], argv[i + 1], 1, 16, n)) {
                if (i + 1 >= argc) std::fprintf(stderr, "client: --player needs a value\n");
                return 2;
            }
            ++i;
            // The option counts players from 1 and the battle from 0, so "--player 3" stores 2.
            // Whether the battle has that many players is not known here: the mode and --bots may
            // still follow on the command line.
            battleOptions.localPlayer = static_cast<int32_t>(n - 1); // with --scenario battle: whose battle it is
            continue;
        }
        if (!std::strcmp(argv[i], "--play")) {
            // The 0 is a mark for "somebody steers" and not yet the final player. After the parse
            // it is replaced by localPlayer, so "--play --player 3" and "--player 3 --play" both
            // end with player index 2.
            battleOptions.humanPlayer = 0; // with --scenario battle: the client steers player 1
            continue;
        }
        if (!std::strcmp(argv[i], "--scenario")) {
            // The word battle is the one scenario there is. A missing word and a wrong one get the
            // same message, and the length test comes first so that strcmp is not handed the null
            // at the end of argv.
            if (i + 1 >= argc || std::strcmp(argv[i + 1], "battle") != 0) {
                std::fprintf(stderr, "client: --scenario takes: battle\n");
                return 2;
            }
            ++i;
            battle = true;
            battleInApp = true;
            continue;
        }
        if (!std::strcmp(argv[i], "--mode") || !std::strcmp(argv[i], "--seed") || !std::strcmp(argv[i], "--bots") ||
            !std::strcmp(argv[i], "--ticks") || !std::strcmp(argv[i], "--map") || !std::strcmp(argv[i], "--mode-parameter")) {
            // These six options share the test for a missing value, so it is written once ahead of
            // the choice between them. The other value tests then work on option and value,
            // because i has already moved on.
            if (i + 1 >= argc) {
                std::fprintf(stderr, "client: %s needs a value\n", argv[i]);
                return 2;
            }
            const char* option = argv[i];
            const char* value = argv[++i];
            long long n = 0;
            if (!std::strcmp(option, "--map")) {
                battleOptions.map = value;
            } else if (!std::strcmp(option, "--mode")) {
                if (!number(option, value, 0, 30, n)) return 2;
                battleOptions.mode = static_cast<int32_t>(n);
            } else if (!std::strcmp(option, "--seed")) {
                // The bound is the largest 32-bit unsigned number. It needs the long long that
                // number works with, as it does not fit a signed 32-bit int; having passed the
                // check, the value keeps its bits in the cast.
                if (!number(option, value, 0, 4294967295LL, n)) return 2;
                battleOptions.seed = static_cast<uint32_t>(n);
            } else if (!std::strcmp(option, "--mode-parameter")) {
                if (!number(option, value, 0, 1000, n)) return 2;
                battleOptions.modeParameter = static_cast<int32_t>(n);
            } else if (!std::strcmp(option, "--bots")) {
                if (!number(option, value, 2, 16, n)) return 2;
                battleOptions.bots = static_cast<int32_t>(n);
            } else {
                // The last else stands for --ticks, the one name of the condition not tested
                // above. A further option added to that condition needs its own branch before this
                // one, or its value would be stored as the tick limit.
                if (!number(option, value, 1, 100000000, n)) return 2;
                battleOptions.maxTicks = static_cast<int32_t>(n);
            }
            continue;
        }
        if (!std::strcmp(argv[i], "--scan-assets")) {
            scanAssets = true;
            // The folder follows the same rule as for --check-data: the next word is taken unless
            // it starts with a dash. "--scan-assets --write-meta" therefore scans the content
            // folder, and --write-meta is read as an option in the next round.
            if (i + 1 < argc && argv[i + 1][0] != '-') {
                scanDir = argv[++i];
            }
            continue;
        }
        if (!std::strcmp(argv[i], "--write-meta")) {
            writeMeta = true;
            continue;
        }
        if (!std::strcmp(argv[i], "--content") && i + 1 < argc) {
            contentDir = argv[++i];
            continue;
        }
        // Reached by a misspelled name, by a stray word without a dash, and by an option whose
        // branch asked for a value that was not there. The message goes to the error output and
        // the usage text to standard output.
        std::fprintf(stderr, "client: unknown option %s\n", argv[i]);
        printUsage();
        return 2;
    }
    // Applied once both the environment variable and --content have had their chance, and ahead of
    // each use of the folder below. An empty --content also ends up here and gives the default.
    if (contentDir.empty()) contentDir = "content";
    // Files whose signature block does not check out are reported as they are opened.
    ql::setSignatureFailureHandler(ql::reportSignatureFailure);
    // The device loads the shader library files of the content folder at start-up.
    ql::setShaderLibraryDirectory(contentDir + "/shaders");
    if (overlays) {
        // The developer overlays: statistics and log, drawn over every rendered frame.
        ql::enableDebugOverlays(contentDir + "/fonts/debug.fnt");
    }
    // From here the first matching branch decides and returns, so the order is the precedence:
    // battle, offline UI test, offline frames, map check, asset scan, data report, data check, the
    // game client, and last the table load. With --battle and --offline together the battle runs.
    if (battle) {
        battleView.drawOnGl = openGl;
        battleView.screenshot = run.screenshot; // with --device gl: the last drawn frame of the view
        // The battle view keeps its own default size unless --size gave a new one. Width and
        // height are replaced together, so the view does not end up with one side from the option
        // and the other from its default.
        if (run.viewWidth > 0 && run.viewHeight > 0) {
            battleView.width = run.viewWidth;
            battleView.height = run.viewHeight;
        }
        // --play left 0 here and without it the value is negative, so the test asks whether the
        // client steers at all. This has to wait for the end of the parse, when --player can no
        // longer change localPlayer.
        if (battleOptions.humanPlayer >= 0) {
            battleOptions.humanPlayer = battleOptions.localPlayer; // --play steers the device's own player
        }
        // Comes after the --play adjustment so that the replay has the last word: with "--play
        // --replay" the steering is switched off again. In the other order the adjustment would
        // not see a negative value and would turn it back on.
        if (battleView.replay) {
            battleOptions.humanPlayer = -1; // a replay is watched: nobody steers
        }
        // A --data folder goes before the content folder. battleInApp is handed on here as well,
        // so the two kinds of battle part inside runBattle and share the adjustments made above.
        return runBattle(!dataDir.empty() ? dataDir : contentDir, battleOptions, battleInApp, battleView);
    }
    if (offline && !run.uiTest.empty()) {
        // The table row says which kind of run a test is made for. One that is not marked offline
        // is refused with status 2 before a frame runs, instead of waiting for answers that no
        // server would send.
        if (ql::findUiTest(run.uiTest)->run != ql::UiTestRun::kOffline) {
            std::fprintf(stderr, "client: ui test %s needs a server (--server HOST:PORT)\n", run.uiTest.c_str());
            return 2;
        }
        // The frame count and the step go on unchanged, so -1 and 0.0 still mean "not given" here
        // and the defaults are those of the offline test run, not the 60 frames of the branch
        // below.
        return runOfflineUiTest(run.uiTest, run.uiTestOut, frameStep, frames, contentDir);
    }
    if (offline) {
        // Without --frames the offline run lasts 60 frames. An explicit 0 is kept, because the
        // test is for a negative value. The cast fits, as the parser accepts no more than
        // 100000000.
        const int runFramesCount = static_cast<int>(frames >= 0 ? frames : 60);
        // The five runs follow one another whatever the earlier ones returned, so one failure does
        // not hide the output of the rest. Metal is passed to the frame run alone; the effect,
        // graph and stage runs know just the OpenGL ES switch and the image run takes no device
        // choice.
        const int status = runFrames(runFramesCount, frameStep, openGl, metal, contentDir);
        const int effectsStatus = runEffectLibrary(contentDir, runFramesCount, frameStep, openGl);
        const int graphStatus = runGraphAssets(contentDir, runFramesCount, frameStep, openGl);
        const int stageStatus = runStageScreen(contentDir, runFramesCount, frameStep, openGl, run.findText);
        const int imageStatus = ql::runAdjustedImage(contentDir);
        // The first status that is not 0 becomes the exit status: results of 0, 1, 0, 2 and 0 give
        // 1. A further run has to be added to this chain too, or its failure would go unnoticed by
        // the caller.
        return status != 0         ? status
               : effectsStatus != 0 ? effectsStatus
               : graphStatus != 0   ? graphStatus
               : stageStatus != 0   ? stageStatus
                                    : imageStatus;
    }
    if (!mapFile.empty()) {
        // Unlike the calls below, this passes dataDir without falling back on the content folder,
        // so it may be empty when --data was not given.
        return runCheckMap(mapFile, mapMode, dataDir);
    }
    if (scanAssets) {
        // The folder named after the option goes before the content folder. writeMeta takes effect
        // through this call alone, so --write-meta without --scan-assets changes nothing.
        return ql::runScanAssets(!scanDir.empty() ? scanDir : contentDir, writeMeta);
    }
    if (!reportKind.empty()) {
        return runDataReport(!dataDir.empty() ? dataDir : contentDir, reportKind, reportArgument, reportDir);
    }
    if (checkData) {
        // The folders are tried from the most specific to the least: the one given after
        // --check-data, then the --data folder, then the content folder. The first name that is
        // not empty is used, without a test that the folder exists.
        return runCheckData(!checkDir.empty() ? checkDir : !dataDir.empty() ? dataDir : contentDir);
    }
    // The game client is what remains when no data option was seen. The settings below were
    // collected in variables of their own because the other branches use them too, and are copied
    // into run at this point; the rest of run was filled directly during the parse.
    if (!dataOption) {
        run.contentDir = contentDir;
        run.frames = frames;
        run.dt = frameStep;
        // metal and openGl cannot both be set, since --device writes the two together, so the
        // order of the tests makes no difference. The last value applies without --device and with
        // --device null.
        run.allowedGraphicsApi = metal ? 0x04 : openGl ? 0x03 : 0x20;
        // --ticks and --seed are parsed into the stand-alone battle's options but serve the home's
        // battle too: "--local-battle 3 --seed 7 --ticks 500" plays mode 3 with seed 7 and stops
        // after 500 ticks. Where one was not given, the default from LocalBattleOptions goes
        // through.
        run.localBattleTicks = battleOptions.maxTicks;
        run.localBattleSeed = battleOptions.seed;
        return runClient(run);
    }

    // Reached in data mode when neither a report nor a check was asked for. The build and folder
    // lines are printed before the load, so they are there even when the data set turns out to be
    // missing or broken.
    const ql::BuildInfo& info = ql::buildInfo();
    std::printf("client %s\n", info.version);
    std::printf("  build:      %s, %s%s\n", info.buildType, info.compiler, info.sanitizers ? ", sanitizers" : "");
    std::printf("  threads:    %u hardware threads\n", ql::WorkerPool::hardwareThreads());
    std::printf("  content:    %s%s\n", contentDir.c_str(), isDirectory(contentDir) ? "" : " (missing)");
    // Remembered apart from the chosen folder because it settles how a missing data set is judged.
    // With --home-demo alone the content folder is tried, and finding no data set there is a note
    // with status 0; with --data or --home-data it is an error with status 1.
    const bool explicitData = !dataDir.empty();
    return loadData(explicitData ? dataDir : contentDir, explicitData || !homeDataFile.empty(), homeDataFile,
                    homeDemoSteps);
}
