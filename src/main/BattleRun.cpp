#include "main/BattleRun.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "core/Log.h"
#include "core/String.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/KeychainFlags.h"
#include "data/ResourceLoader.h"
#include "data/ResourceRegistry.h"
#include "files/VirtualFileSystem.h"

int runBattle(const std::string& dataDir, const ql::LocalBattleOptions& options) {
    const ql::String folder(dataDir.c_str());
    if (!ql::hasDataSet(folder)) {
        std::fprintf(stderr, "client: no data set in %s\n", dataDir.c_str());
        return 1;
    }
    ql::installProgramKeychain();
    ql::registerAllDataClasses();
    if (char* root = ::realpath(dataDir.c_str(), nullptr)) {
        ql::VirtualFileSystem::instance()->setPrimary(root);
        std::free(root);
    }
    const ql::DataSetSummary summary = ql::loadDataSet(folder, ql::ResourceLoader::defaultWorkerCount());
    if (!summary.ready || summary.failedFiles != 0) {
        std::fprintf(stderr, "client: the data set in %s does not load\n", dataDir.c_str());
        ql::DataTables::unloadAll();
        ql::ResourceRegistry::instance().shutdown();
        return 1;
    }
    const ql::LocalBattleResult result = ql::runLocalBattle(options);
    int status = 0;
    if (!result.ok) {
        std::fprintf(stderr, "client: %s\n", result.error.c_str());
        status = 2;
    } else {
        std::printf("battle: mode %d on %s, seed %u, %zu bots\n", result.gameMode, result.map.c_str(), options.seed,
                    result.players.size());
        if (!result.ended) {
            std::printf("outcome: not ended after the tick limit\n");
        } else if (result.winnerTeam < 0) {
            std::printf("outcome: draw\n");
        } else {
            std::printf("outcome: team %d wins\n", result.winnerTeam);
        }
        std::printf("ticks: %d (%d.%02d s of battle time)\n", result.ticks, result.ticks / 20, result.ticks % 20 * 5);
        for (size_t i = 0; i < result.players.size(); ++i) {
            const ql::LocalPlayerResult& p = result.players[i];
            std::printf("player %zu: %-6s %-8s team %d score %3d kills %3d deaths %3d damage %6d %s\n", i, p.name.c_str(),
                        p.character.c_str(), p.team, p.score, p.kills, p.deaths, p.damage, p.alive ? "alive" : "down");
        }
        std::printf("snapshot hash: %016" PRIx64 "\n", result.snapshotHash);
    }
    ql::DataTables::unloadAll();
    ql::ResourceRegistry::instance().shutdown();
    return status;
}
