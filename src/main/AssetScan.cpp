#include "main/AssetScan.h"

#include <chrono>
#include <cstdio>

#include "assets/AssetDatabase.h"
#include "assets/AssetDatabaseResolver.h"
#include "core/Task.h"

namespace ql {

int runScanAssets(const std::string& folder) {
    registerBuiltInAssetKinds();
    AssetDatabase& database = AssetDatabase::instance();
    // Records' asset references resolve through the database while it lives.
    AssetDatabaseResolver resolver(database);
    setAssetPathResolver(&resolver);
    AssetSource source(database, folder);
    const auto start = std::chrono::steady_clock::now();
    const AssetScanResult& result = source.ensureScanned(*WorkerPool::getInstance());
    source.mountAt("content");
    AssetLoadQueue queue;
    queue.addAll(source.loadQueue());
    const int loaded = queue.loadAll();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("assets: %d meta files, %d registered, %d loaded, %d unreadable (%.1f ms) in %s\n", result.metaFiles,
                static_cast<int>(database.registeredCount()), loaded, result.failures, ms, folder.c_str());
    setAssetPathResolver(nullptr);
    AssetDatabase::destroyInstance();
    return result.failures == 0 ? 0 : 1;
}

} // namespace ql
