// ql-peer: the local game-server peer as a program.
//   ql-peer --port 0 --scenario NAME --seconds N [--datagrams] [--sealed-datagrams] [--probe-target N]
//           [--data DIR] [--battle-mode N --battle-seed S --battle-ticks T] [--battle-on-request]
//           [--battle-replay]
//           [--refusal NAME]
// With --refusal, the first log-in is refused as the named refusal (PeerServer.h lists them) says.
// The battle scenario (--scenario battle, with --data) starts a battle a second after log-in and runs it
// for the client over the datagram link, at 20 ticks a second, its first player steered by the client;
// with --battle-on-request it starts when the client asks for a battle (14103 or 14118) instead; with
// --battle-replay the battle is a replay of bots that the client watches and seeks through.
// With --data, the home data it sends is built from the rows of the data set in DIR.
// With --pages, it also serves the account pages over HTTPS on 127.0.0.1 (a certificate made at start)
// and prints "pages URL" and "pages-ca FILE" (the certificate a client must be told to trust) first.
// Prints "port P" and "udp-port U" on standard output, then serves 127.0.0.1 until N seconds have passed,
// or, after a SIGUSR1 (the scripts send it once their client has exited), until the client's connection
// is seen closed (at most two seconds more): what the client sent is read before the peer reports.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackHttpsServer.h"
#include "PeerServer.h"
#include "battle/Battle.h"
#include "core/String.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/GameData.h"

namespace {

volatile std::sig_atomic_t gPeerStopSoon = 0;

extern "C" void peerStopSoon(int) { gPeerStopSoon = 1; }

} // namespace

int main(int argc, char** argv) {
    std::signal(SIGUSR1, peerStopSoon);
    int port = 0;
    double seconds = 10.0;
    std::string scenarioName = "session";
    bool datagrams = false;
    bool sealed = false;
    bool battleOnRequest = false;
    bool battleReplay = false; // the battle is a replay the client seeks through
    int probeCount = 0;
    std::string dataDir;
    std::string refusal;
    bool pages = false;
    std::vector<std::string> emoteNames, pinNames;
    bool emotesMuted = false;
    std::string skinName;
    ql::LocalBattleOptions battle;
    battle.humanPlayer = 0;
    battle.maxTicks = 600;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--port" && hasValue) {
            port = std::atoi(argv[++i]);
        } else if (argument == "--seconds" && hasValue) {
            seconds = std::atof(argv[++i]);
        } else if (argument == "--scenario" && hasValue) {
            scenarioName = argv[++i];
        } else if (argument == "--datagrams") {
            datagrams = true;
        } else if (argument == "--battle-on-request") {
            battleOnRequest = true;
        } else if (argument == "--battle-replay") {
            battleReplay = true;
        } else if (argument == "--sealed-datagrams") {
            datagrams = sealed = true;
        } else if (argument == "--data" && hasValue) {
            dataDir = argv[++i];
        } else if (argument == "--battle-mode" && hasValue) {
            battle.mode = std::atoi(argv[++i]);
        } else if (argument == "--battle-seed" && hasValue) {
            battle.seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (argument == "--battle-ticks" && hasValue) {
            battle.maxTicks = std::atoi(argv[++i]);
        } else if (argument == "--refusal" && hasValue) {
            refusal = argv[++i];
        } else if ((argument == "--emotes" || argument == "--pins") && hasValue) {
            // The human player's chosen emotes or pins: row names of table 53, separated by commas.
            std::vector<std::string>& list = argument == "--emotes" ? emoteNames : pinNames;
            const std::string names = argv[++i];
            for (size_t start = 0; start <= names.size() && list.size() < 16;) {
                const size_t end = std::min(names.find(',', start), names.size());
                if (end > start) {
                    list.push_back(names.substr(start, end - start));
                }
                start = end + 1;
            }
        } else if (argument == "--skin" && hasValue) {
            // The skin the human player chose for its character: a row name of table 29.
            skinName = argv[++i];
        } else if (argument == "--emotes-muted") {
            emotesMuted = true;
        } else if (argument == "--pages") {
            pages = true;
        } else if (argument == "--probe-target" && hasValue) {
            probeCount = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: ql-peer --port 0 --scenario NAME --seconds N [--datagrams] [--sealed-datagrams] [--probe-target N] [--data DIR] [--refusal NAME] [--pages] [--emotes NAMES] [--pins NAMES] [--emotes-muted] [--skin NAME]\n");
            return 2;
        }
    }
    ql::PeerScenario scenario;
    if (!ql::parsePeerScenario(scenarioName, scenario) || port < 0 || port > 65535 || !(seconds > 0.0) ||
        seconds > 3600.0) {
        std::fprintf(stderr, "ql-peer: bad scenario, port or time bound\n");
        return 2;
    }
    if (!dataDir.empty()) {
        ql::registerAllDataClasses();
        if (!ql::loadDataSet(ql::String(dataDir.c_str()), 0).ok()) {
            std::fprintf(stderr, "ql-peer: the data set in %s does not load; sending a small home data\n",
                         dataDir.c_str());
        }
    }
    ql::PeerServer peer(scenario, seconds);
    peer.setBattleOnRequest(battleOnRequest);
    peer.setAnnounceDatagrams(datagrams, sealed);
    if (!refusal.empty() && !peer.setFirstRefusal(refusal)) {
        std::fprintf(stderr, "ql-peer: no refusal named %s\n", refusal.c_str());
        return 2;
    }
    if (battleReplay) {
        battle.humanPlayer = -1; // a replay is watched: nobody steers
    }
    if (scenario == ql::PeerScenario::kBattle &&
        (battle.maxTicks < 1 || battle.maxTicks > 20000 || !peer.setBattle(battle, ql::Battle::kTickMs))) {
        std::fprintf(stderr, "ql-peer: the battle scenario needs --data with a loadable data set and a known mode\n");
        return 2;
    }
    if (battleReplay && !peer.setBattleReplay()) {
        std::fprintf(stderr, "ql-peer: --battle-replay needs the battle scenario\n");
        return 2;
    }
    if (!emoteNames.empty() || !pinNames.empty() || emotesMuted) {
        std::vector<int32_t> ids[2];
        for (int list = 0; list < 2; ++list) {
            for (const std::string& name : list == 0 ? emoteNames : pinNames) {
                const ql::GameData* row = ql::DataTables::findInTable(ql::String(name.c_str()), 53, nullptr);
                if (row == nullptr) {
                    std::fprintf(stderr, "ql-peer: no emote or pin row named %s\n", name.c_str());
                    return 2;
                }
                ids[list].push_back(row->getGlobalId());
            }
        }
        peer.setEmoteChoice(ids[0], ids[1], emotesMuted);
    }
    if (!skinName.empty()) {
        const ql::GameData* skin = ql::DataTables::findInTable(ql::String(skinName.c_str()), 29, nullptr);
        if (skin == nullptr) {
            std::fprintf(stderr, "ql-peer: no skin row named %s\n", skinName.c_str());
            return 2;
        }
        peer.setSkinChoice(skin->getGlobalId());
    }
    peer.setSendProbeTarget(probeCount);
    const int bound = peer.start(port);
    if (bound < 0) {
        std::fprintf(stderr, "ql-peer: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    // The account pages: links a player can follow (the game carries out the bridge ones).
    std::unique_ptr<ql::test::LoopbackHttpsServer> pageServer;
    if (pages) {
        pageServer = std::make_unique<ql::test::LoopbackHttpsServer>();
        if (!pageServer->isRunning()) {
            std::fprintf(stderr, "ql-peer: the page server did not start: %s\n", pageServer->error().c_str());
            return 1;
        }
        pageServer->serveFile("/account/",
                              "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Account</title></head><body>"
                              "<h1>Your account</h1><a href=\"qlaccount://config?callback=onConfig\">settings</a> "
                              "<a href=\"qlaccount://bind?callback=onBind\">log in</a> "
                              "<a href=\"/account/next\">more</a> <a href=\"qlaccount://close\">close</a></body></html>");
        pageServer->serveFile("/account/next", "<!DOCTYPE html><html><body><p>More about accounts.</p></body></html>");
        // The event page's service: its configuration, its reports and its page.
        pageServer->serveFile("/event/config",
                              "{\"report1\":\"spring\",\"report2\":\"home\",\"report3\":\"1\",\"page\":\"" +
                                  pageServer->url("/event/page") +
                                  "\",\"script\":\"welcome\",\"external\":\"https://shop.invalid/\",\"trigger\":\"home\","
                                  "\"placement\":{\"width\":80,\"height\":50,\"margin\":10,\"align\":\"bottom\"}}");
        pageServer->serveFile("/event/config/report", "{}");
        pageServer->serveFile("/event/page", "<!DOCTYPE html><html><body><p>Spring event</p>"
                                             "<a href=\"qlevent://report/seen\">seen</a></body></html>");
        // The in-game web popup's pages: a page of the folder, a command and a link of another site.
        pageServer->serveFile("/panel/index.html", "<!DOCTYPE html><html><body><p>News</p>"
                                                   "<a href=\"qlweb://music/off\">play</a> <a href=\"help.html\">help</a> "
                                                   "<a href=\"https://elsewhere.invalid/\">out</a></body></html>");
        pageServer->serveFile("/panel/help.html", "<!DOCTYPE html><html><body><p>Help</p></body></html>");
        // Messages posted as frames (the client's second road): answered with an empty body.
        pageServer->serveFile("/messages", "");
        std::printf("pages %s\npages-ca %s\nevents %s\npanels %s\nmessages %s\n", pageServer->url("/account/").c_str(),
                    pageServer->caFile().c_str(), pageServer->url("/event/config").c_str(),
                    pageServer->url("/panel/index.html").c_str(), pageServer->url("/messages").c_str());
    }
    std::printf("port %d\nudp-port %d\n", bound, peer.udpPort());
    std::fflush(stdout);
    while (peer.isRunning()) {
        if (gPeerStopSoon) {
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (peer.isRunning() && std::chrono::steady_clock::now() < giveUp) {
                const ql::PeerStats now = peer.stats();
                if (now.connections == 0 || now.clientClosed) {
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            peer.stop();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // What the client reported, for the scripts that run the two programs.
    const ql::PeerStats stats = peer.stats();
    for (const std::string& report : stats.networkReports) {
        std::printf("network report: %s\n", report.c_str());
    }
    std::printf("device battles left: %d\n", stats.deviceBattlesLeft);
    if (battleReplay) {
        std::printf("replay seeks answered: %d (%d back), battle ticks run %d\n", stats.battleSeeksAnswered,
                    stats.battleSeeksBack, stats.battleTicks);
    }
    for (const std::string& report : stats.battleReports) {
        std::printf("battle report: %s\n", report.c_str());
    }
    for (const std::string& id : stats.advertisingIds) {
        std::printf("advertising id: %s\n", id.c_str());
    }
    for (const std::string& report : stats.deviceReports) {
        std::printf("device report: %s\n", report.c_str());
    }
    std::printf("map editors opened: %d\n", stats.mapEditorsOpened);
    for (const std::string& request : stats.newMapRequests) {
        std::printf("new map request: %s\n", request.c_str());
    }
    for (const std::string& saved : stats.savedMaps) {
        std::printf("saved map: %s\n", saved.c_str());
    }
    std::printf("quiet friend reports: %d\n", stats.quietFriendReports);
    if (pageServer != nullptr && pageServer->requestCount("/messages") > 0) {
        // The last posted frame: its header (type, body length, version) read as the game connection's.
        const ql::test::ReceivedHttpRequest posted = pageServer->lastRequest("/messages");
        const auto* bytes = reinterpret_cast<const uint8_t*>(posted.body.data());
        if (posted.body.size() >= 7) {
            const int type = (bytes[0] << 8) | bytes[1];
            const int length = (bytes[2] << 16) | (bytes[3] << 8) | bytes[4];
            std::printf("posted frames: %d, last %s %s type %d length %d of %zu body bytes\n",
                        pageServer->requestCount("/messages"), posted.method.c_str(), posted.contentType.c_str(), type,
                        length, posted.body.size() - 7);
        } else {
            std::printf("posted frames: %d, last of %zu bytes: no frame\n", pageServer->requestCount("/messages"),
                        posted.body.size());
        }
    }
    std::printf("ranking requests: %zu", stats.rankingRequests.size());
    for (const int32_t kind : stats.rankingRequests) {
        std::printf(" kind %d", kind);
    }
    std::printf("\n");
    std::printf("player views: %zu", stats.playerViews.size());
    for (const std::string& id : stats.playerViews) {
        std::printf(" %s", id.c_str());
    }
    std::printf("\n");
    for (const std::string& id : stats.identities) {
        std::printf("game center identity: %s\n", id.c_str());
    }
    std::printf("game center friend ids: %zu\n", stats.friendIds.size());
    for (const std::string& purchase : stats.purchases) {
        std::printf("purchase: %s\n", purchase.c_str());
    }
    std::printf("team room picks: %zu", stats.teamPicks.size());
    for (int32_t character : stats.teamPicks) {
        std::printf(" character %d", character);
    }
    std::printf("\n");
    std::printf("command types:");
    for (const int32_t type : stats.commandTypes) {
        std::printf(" %d", type);
    }
    std::printf("\n");
    std::printf("age entries: %zu", stats.ageEntries.size());
    for (int32_t age : stats.ageEntries) {
        std::printf(" %d", age);
    }
    std::printf("\n");
    std::printf("offer commands: %zu", stats.offerCommands.size());
    for (const std::string& command : stats.offerCommands) {
        std::printf(" [%s]", command.c_str());
    }
    std::printf("\n");
    std::printf("text reports: %zu", stats.textReports.size());
    for (const std::string& report : stats.textReports) {
        std::printf(" [%s]", report.c_str());
    }
    std::printf("\n");
    std::printf("start requests: %zu", stats.startRequests.size());
    for (int32_t flag : stats.startRequests) {
        std::printf(" flag %d", flag);
    }
    std::printf("\n");
    std::printf("requests by id: %zu", stats.requestsById.size());
    for (int32_t id : stats.requestsById) {
        std::printf(" id %d", id);
    }
    std::printf("\n");
    std::printf("activity reports: %zu", stats.activityStates.size());
    for (int32_t state : stats.activityStates) {
        std::printf(" state %d", state);
    }
    std::printf("\n");
    std::printf("activity classes: %zu", stats.activityClasses.size());
    for (const std::string& entry : stats.activityClasses) {
        std::printf(" %s", entry.c_str());
    }
    std::printf("\n");
    std::printf("battle requests: %d\n", stats.battleRequests);
    for (const std::string& request : stats.battleStartRequests) {
        std::printf("battle start request: %s\n", request.c_str());
    }
    std::printf("settings forms: %zu", stats.settingsForms.size());
    for (const std::string& form : stats.settingsForms) {
        std::printf(" [%s]", form.c_str());
    }
    std::printf("\n");
    std::printf("event status reports: %zu, event choices: %zu", stats.eventStatusReports.size(), stats.eventChoices.size());
    for (const std::string& choice : stats.eventChoices) {
        std::printf(" %s", choice.c_str());
    }
    std::printf("\n");
    std::printf("battle joins: %zu", stats.joins.size());
    for (const std::string& join : stats.joins) {
        std::printf(" [%s]", join.c_str());
    }
    std::printf("\n");
    std::printf("text requests: %zu", stats.textRequests.size());
    for (const std::string& request : stats.textRequests) {
        std::printf(" [%s]", request.c_str());
    }
    std::printf("\n");
    std::printf("account requests: %zu", stats.accountRequests.size());
    for (const std::string& request : stats.accountRequests) {
        std::printf(" [%s]", request.c_str());
    }
    std::printf("\n");
    if (pageServer != nullptr) {
        const ql::test::ReceivedHttpRequest last = pageServer->lastRequest("/event/config/report");
        std::printf("page requests: account %d, event reports %d (last %s %s)\n", pageServer->requestCount("/account/"),
                    pageServer->requestCount("/event/config/report"), last.method.c_str(), last.contentType.c_str());
    }
    return 0;
}
