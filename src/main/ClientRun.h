#pragma once

#include <optional>
#include <string>

#include "app/BattleStart.h"

// The headless game client: loads the content, connects to the server, logs in, enters the home and runs
// it, printing one line per phase and a status line every few seconds.
struct ClientRunOptions {
    std::string server = "127.0.0.1:27100"; // HOST:PORT; names are not resolved
    std::string contentDir;
    long frames = -1;      // stop after this many frames (-1: no frame bound)
    double dt = 0.0;       // frame time in seconds (0: the frame rate's interval)
    double seconds = 0.0;  // stop after this much wall time (0: no time bound)
    double statusSeconds = 3.0;
    std::string noticeUrl; // base address of the notices (https, ending in '/'); empty: none fetched
    std::string crashDir;  // local folder of crash dumps and error reports; empty: reporting off
    int allowedGraphicsApi = 0x20; // --device: 0x20 null, 0x03 OpenGL ES, 0x04 Metal (through the Metal view)
    bool openSupport = false; // presses the home's support button once the home is entered
    double backgroundSeconds = -1.0; // >= 0: once in the home, the game goes to the background, the device
                                     // sleeps this long, and the game comes back to the foreground
    int localBattleMode = -1; // >= 0: once in the home, plays a battle of this game mode on the device
    int localBattleTicks = 0; // its tick bound (0: to its end)
    unsigned localBattleSeed = 1;
    std::string link;         // a game link (qlgame://...) opened at start; carried out in the home
    int watchMode = -1;        // >= 0: once in the home, starts a list-update watch of this mode
    bool pressBattle = false;  // once in the home, the battle button (no party)
    bool seekReplay = false;   // a replay the server sends is sought through with the seek panel's buttons
    std::optional<ql::BattleStartEntry> battleEntry; // the home's selected battle entry (--battle-entry)
    bool leaveParty = false;   // once the home room holds three members, the party panel's leave button
    bool roomToggle = false;   // once the home holds a room, the toggle of its fourth flag (14374)
    bool eventChoice = false;  // once in the home, the event list's two buttons: the sort flip and the choice
    int rankingKind = -1;      // >= 0: once in the home, asks for the ranking list of this kind, prints its
                               // panel and presses its first row
    bool screenRequests = false; // with rankingKind, the social screens' requests are sent on the first row's player
    bool playerMenu = false;   // with rankingKind: the player menu's requests on the first row's player
    int popupAction = -1;      // 75 to 79: with rankingKind, the first row's player popup then runs this action
    int playerMessageSource = 0; // 1, 2 or 4: the first ranking row's player gets the player message of the
                                 // screen with this source
    bool confirmAccountOffer = false; // confirms the server's offer of another account (its switch popup)
    std::string accountPrompt; // "skip" or "login": the game starts with the account prompt, pressed so
    std::string accountWeb;    // https address of the account pages: the account service runs as web pages
    std::string webPopup;      // https address of a page the home opens in the web popup (empty: none)
    std::string eventService;  // https address of the event page's service (empty: no event page)
    std::string postMessages;  // https address: once in the home, the keep-alive is also posted there as a frame
    std::string testCa;        // PEM file of a test server's certificate, trusted besides nothing else (tests)
    std::string uiTest;        // a UI test of the table run on the client (it presses the buttons; the run ends with it)
    std::string uiTestOut;     // the folder of the UI test's log (empty: the documents folder's ui-tests)
    std::string buyProduct;   // bought in the store stand-in once the shop's products are known (empty: none)
    std::string gameCenterId; // the device's game-player service signed in as this player (empty: none)
    bool teamPick = false;     // once a team room is in free picking, locks the first character it allows
    int startKind = -1;        // >= 0: once in the home, presses start for an entry of this game-mode kind
    bool startInRoom = false;  // the start presses wait until the home holds a room (its entry is the room)
    int ageEntry = -1;         // >= 0: typed on the keypad of the home's age question and confirmed
    bool developer = false;    // developer options on: the game starts at the title screen
    int noticeVersion = 0;     // > 0: the terms' version; the notice screen comes first until it is accepted
    int requestId = -1;        // >= 0: once in the home, asks the server for the data of this id (twice, then forced)
    bool homePopups = false;   // once in the home, opens the home's popups, presses their buttons and prints them
    std::string settingsFormName; // once in the home, a new entity's settings form is typed with it and submitted
    bool dismissPopups = false; // once in the home, the popup on top is closed by its close button every 0.25 s
    std::string findText;       // at the end, the widgets whose label shows it ("FIELD=TEXT": that field)
    std::string storedTexts;      // stored for the replay before the run: texts joined by ';' (empty: none)
    std::string storedOfferQueue; // stored for the replay before the run: offer ids joined by ';' (empty: none)
    bool joinGroup = false;     // with --group: the group action on the first recommended group
    bool groupRequests = false; // once in the home, sends the group and account requests and prints the answers
    bool window = false;        // a desktop window where a display answers (else off-screen, with a warning)
    int viewWidth = 0;          // --size: the view's (window's) size in pixels; 0: the shell's default
    int viewHeight = 0;
    std::string screenshot;     // the last frame written here as PNG at the end of the run (empty: none)
};

// "HOST:PORT" or "[V6]:PORT" into host and port; false for anything else.
bool parseServerAddress(const std::string& text, std::string& host, int& port);

// Exit status: 0 when the home was reached and ran until the bound, 1 on a failure (one line says why).
int runClient(const ClientRunOptions& options);
