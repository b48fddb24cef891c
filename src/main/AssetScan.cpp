#include "main/AssetScan.h"

#include <chrono>
#include <cstdio>
#include <set>
#include <string>

#include "assets/AssetDatabase.h"
#include "assets/AssetDatabaseResolver.h"
#include "assets/GraphAssets.h"
#include "assets/ParticleAssets.h"
#include "assets/PropertySetAsset.h"
#include "core/Task.h"
#include "graph/GraphAsset.h"
#include "graph/NodeGraph.h"
#include "reflection/ResourceLoadQueue.h"

namespace ql {

namespace {

// The resource files the loaded assets ask for, each once.
class ScanResourceQueue : public ResourceLoadQueue {
public:
    std::set<std::string> paths;
    void add(const char* path, int32_t, int32_t, int32_t, int32_t, bool) override {
        if (path != nullptr && *path != 0) paths.insert(path);
    }
    void addPath(const String& path, int32_t, int32_t, int32_t, int32_t, bool) override {
        if (!path.isEmpty()) paths.insert(std::string(path.view()));
    }
};

} // namespace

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
    ScanResourceQueue resources;
    for (const auto& node : source.loadQueue()) {
        if (node->meta() != nullptr) {
            database.queueResources(node->meta()->id, resources);
        }
    }
    std::printf("assets: %zu resource files queued\n", resources.paths.size());
    // Documents of named values (themes, tuning tables) are read as they load.
    int propertySets = 0;
    size_t values = 0;
    for (const auto& node : database.root()->allOfKind(assetkinds::propertySet())) {
        if (auto set = std::dynamic_pointer_cast<PropertySetAsset>(node->object())) {
            ++propertySets;
            values += set->properties.size();
        }
    }
    if (propertySets > 0) {
        std::printf("assets: %d property sets, %zu values\n", propertySets, values);
    }
    const auto emitters = database.nodesOfKind(assetkinds::particleEmitter());
    if (emitters != nullptr && !emitters->empty()) {
        const ParticleAssetBase* first = findParticleAsset(database, (*emitters)[0]->name());
        std::printf("assets: %zu particle emitters (%s: %d particles at most)\n", emitters->size(),
                    (*emitters)[0]->name().c_str(), first != nullptr ? first->definition.emitterSettings.maxParticles : 0);
    }
    // Graph documents are read into graphs as they load.
    int graphs = 0;
    size_t graphNodes = 0;
    for (const AssetType* kind : {&assetkinds::gpuGraphAsset(), &assetkinds::plainGraphAsset()}) {
        const auto nodes = database.nodesOfKind(*kind);
        if (nodes == nullptr) continue;
        for (const auto& node : *nodes) {
            if (auto graph = findGraphAsset(database, node->name()); graph != nullptr && graph->graph() != nullptr) {
                ++graphs;
                graphNodes += graph->graph()->nodes().size();
            }
        }
    }
    if (graphs > 0) {
        std::printf("assets: %d node graphs, %zu nodes\n", graphs, graphNodes);
    }
    setAssetPathResolver(nullptr);
    AssetDatabase::destroyInstance();
    return result.failures == 0 ? 0 : 1;
}

} // namespace ql
