#include "main/AssetScan.h"
#include "main/ModelScan.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <cstdio>
#include <set>
#include <string>
#include <thread>

#include "app/DocumentPreloader.h"
#include "assets/AssetDatabase.h"
#include "assets/JsonDocuments.h"
#include "assets/AssetDatabaseResolver.h"
#include "render/BatchRenderer.h"
#include "render/SnapshotTarget.h"
#include "assets/GraphAssetNodes.h"
#include "assets/AssetKinds.h"
#include "assets/BuiltInPrograms.h"
#include "assets/GeneratedImage.h"
#include "assets/GraphAssets.h"
#include "assets/LinkComponents.h"
#include "assets/ParticleAssets.h"
#include "assets/PropertySetAsset.h"
#include "assets/ShaderProgramAsset.h"
#include "assets/ShaderPairEntry.h"
#include "assets/TableCollectionAsset.h"
#include "assets/TextureFileAsset.h"
#include "assets/TextureLink.h"
#include "assets/TextureLoader.h"
#include "stream/OpenStream.h"
#include "core/Log.h"
#include "core/Task.h"
#include "files/DirectoryListing.h"
#include "files/VirtualFileSystem.h"
#include "data/ResourceLoadBatch.h"
#include "data/ResourceRegistry.h"
#include "graph/GraphAsset.h"
#include "graph/NodeGraph.h"
#include "reflection/ResourceLoadQueue.h"
#include "render/RenderToolkit.h"
#include "render/device/GpuResource.h"
#include "render/device/ShaderProgram.h"
#include "render/device/null/NullContext.h"
#include "render/device/ql3dContext.h"
#include "ui/TextureResources.h"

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

// Loads every texture file of folder/textures through the texture loader (on the current device, else a
// null device) and the sample recoloured image; prints one line per file. Returns the files that failed.
int scanTextures(const std::string& folder) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(folder) / "textures";
    std::error_code error;
    if (!fs::is_directory(dir, error)) {
        return 0;
    }
    std::vector<std::string> files;
    for (const auto& item : fs::directory_iterator(dir, error)) {
        const std::string ext = item.path().extension().string();
        if (ext == ".png" || ext == ".ktx" || ext == ".ktx2" || ext == ".pvr" || ext == ".jpg") {
            files.push_back(item.path().string());
        }
    }
    std::sort(files.begin(), files.end());
    auto device = currentDevice();
    std::shared_ptr<ql3dContext> own;
    if (device == nullptr) {
        own = createNullContext();
        device = own;
    }
    int failures = 0;
    for (const std::string& file : files) {
        StreamPtr stream = openStream(file, 0);
        TextureLoader loader(device);
        const auto texture = stream != nullptr && stream->isOpen() ? loader.loadByName(String(file.c_str()), *stream) : nullptr;
        const bool placeholder = texture == nullptr || (texture->desc().width == 64 && texture->desc().height == 64 &&
                                                           texture->label() != file);
        std::printf("assets: texture %s: %ux%u, format %u, %u level(s)%s\n", fs::path(file).filename().c_str(),
                    texture != nullptr ? texture->desc().width : 0, texture != nullptr ? texture->desc().height : 0,
                    texture != nullptr ? texture->desc().pixelFormat : 0, texture != nullptr ? texture->desc().mipLevels : 0,
                    placeholder ? " (placeholder)" : "");
        if (texture == nullptr) ++failures;
    }
    const std::string hero = (dir / "hero.png").string();
    if (fs::exists(hero, error)) {
        // The recoloured sample: the top half of the picture turned by 120 degrees of hue.
        auto previous = currentDevice();
        setCurrentDevice(device);
        TextureSlot slot;
        String name((hero + "|" + (dir / "hero-mask.png").string() + ":hue:120.recolor").c_str());
        String base;
        std::vector<MaskLayer> layers;
        if (parseRecolorImageName(name, base, layers)) {
            auto entry = ResourceFactory::instance().createEntry(ResourcePathRecord(std::string(name.view())));
            if (entry != nullptr) {
                const String failure = entry->complete();
                auto payload = std::dynamic_pointer_cast<TexturePayload>(entry->payload());
                const bool made = payload != nullptr && payload->slot() != nullptr && payload->slot()->texture != nullptr;
                std::printf("assets: recoloured image %s (%zu layer)%s\n", made ? "made" : "not made", layers.size(),
                            failure.isEmpty() ? "" : failure.c_str());
                if (!made) ++failures;
            }
        }
        // The picture's colour with its mask's brightness as alpha.
        StreamPtr colour = openStream(hero, 0);
        StreamPtr mask = openStream((dir / "hero-mask.png").string(), 0);
        if (colour != nullptr && colour->isOpen() && mask != nullptr && mask->isOpen()) {
            RenderToolkit toolkit(device);
            const auto composed = toolkit.composedTexture(false, colour->contents(), String("hero.png"),
                                                          mask->contents(), String("hero-mask.png"), false);
            const bool made = composed != nullptr && composed->desc().width == 16;
            std::printf("assets: composed texture %s\n", made ? "made" : "not made");
            if (!made) ++failures;
        }
        setCurrentDevice(previous);
    }
    if (own != nullptr) {
        own->shutdown();
    }
    return failures;
}

// Evaluates once every graph that uses subgraphs or texture files (on the current device, else a null
// one) and prints what those nodes produced.
void reportGraphAssetNodes(AssetDatabase& database, const std::string& folder) {
    setGraphContentFolder(folder);
    auto previous = currentDevice();
    std::shared_ptr<ql3dContext> own;
    if (previous == nullptr) {
        own = createNullContext();
        setCurrentDevice(own);
    }
    for (const AssetType* kind : {&assetkinds::gpuGraphAsset(), &assetkinds::plainGraphAsset()}) {
        const auto nodes = database.nodesOfKind(*kind);
        if (nodes == nullptr) continue;
        for (const auto& node : *nodes) {
            auto asset = findGraphAsset(database, node->name());
            if (asset == nullptr || asset->graph() == nullptr) continue;
            bool uses = false;
            bool links = false;
            for (const auto& member : asset->graph()->nodes()) {
                uses = uses || dynamic_cast<SubgraphNode*>(member.get()) != nullptr ||
                       dynamic_cast<AssetTextureNode*>(member.get()) != nullptr;
                links = links || dynamic_cast<AssetLinkComponent*>(member.get()) != nullptr ||
                        dynamic_cast<TextureLinkComponent*>(member.get()) != nullptr;
            }
            if (links) {
                // Three passes half a second apart: the asset links drive their targets by this graph's time.
                for (int pass = 0; pass < 3; ++pass) {
                    asset->graph()->setScalar(asset->graph()->scalar() + 0.5);
                    asset->graph()->evaluate();
                }
                for (const auto& member : asset->graph()->nodes()) {
                    member->validate();
                    if (auto* link = dynamic_cast<AssetLinkComponent*>(member.get())) {
                        auto target = std::dynamic_pointer_cast<GraphAssetObject>(link->target());
                        const auto inner = target != nullptr && target->graph() != nullptr ? target->graph()->graph() : nullptr;
                        std::printf("assets: graph %s: asset link to %s: %d update(s), its time %.1f s, %zu output(s)%s\n",
                                    node->name().c_str(), link->displayName().c_str(), link->updates,
                                    inner != nullptr ? inner->scalar() : 0.0, link->targetSecondList().size(),
                                    link->hasError() ? " (broken)" : "");
                    } else if (auto* texture = dynamic_cast<TextureLinkComponent*>(member.get())) {
                        std::printf("assets: graph %s: texture link: %ux%u%s\n", node->name().c_str(),
                                    texture->texture != nullptr ? texture->texture->desc().width : 0,
                                    texture->texture != nullptr ? texture->texture->desc().height : 0,
                                    texture->hasError() ? " (broken)" : "");
                    }
                }
            }
            if (!uses) continue;
            asset->graph()->evaluate();
            for (const auto& member : asset->graph()->nodes()) {
                if (auto* sub = dynamic_cast<SubgraphNode*>(member.get())) {
                    std::printf("assets: graph %s: subgraph %s evaluated %d time(s), %zu input(s), %zu output(s)\n",
                                node->name().c_str(), sub->graph.name.c_str(), sub->evaluations,
                                sub->inputPorts().size(), sub->outputPorts().size());
                } else if (auto* texture = dynamic_cast<AssetTextureNode*>(member.get())) {
                    const auto& made = texture->output;
                    // The file's path names its asset in the tree (the content folder is mounted at "content").
                    const AssetIdRef asset = texture->texture.name.empty()
                                                 ? AssetIdRef()
                                                 : assetRefFromPathField(database, "content/" + texture->texture.name);
                    std::printf("assets: graph %s: texture %s: %ux%u (asset %s)\n", node->name().c_str(),
                                texture->texture.name.c_str(), made != nullptr ? made->desc().width : 0,
                                made != nullptr ? made->desc().height : 0,
                                asset.isNull() ? "not registered" : asset.name.c_str());
                }
            }
            std::vector<void*> references = asset->references();
            std::printf("assets: graph %s refers to %zu asset(s)\n", node->name().c_str(), references.size());
            // The image the graph made, published as a generated asset below the graph's node and followed
            // by id like any image file.
            const auto graphImage = std::make_shared<GraphImageSource>(asset->graph());
            GeneratedImageComponent image(graphImage);
            if (image.attach(node)) {
                TextureLink follower(database);
                follower.setLink(image.id);
                follower.update();
                const auto published = std::dynamic_pointer_cast<TextureAssetResource>(follower.texture());
                const auto& made = published != nullptr ? published->texture : nullptr;
                // The image as a sprite draws it: one quad centred on its place, into a 64 x 64 target.
                int quads = 0;
                if (made != nullptr) {
                    SnapshotTarget target(currentDevice(), 64, 64);
                    target.render([&](BatchRenderer& r) {
                        quads = graphImage->drawQuad(r, {1, 0, 0, 1, 32, 32}, 0, 0, {1, 1, 1, 1}, false, 0, 0) ? 1 : 0;
                    });
                }
                std::printf("assets: generated image %s: %ux%u, drawn as %d quad(s)\n", image.childNode()->path().c_str(),
                            made != nullptr ? made->desc().width : 0, made != nullptr ? made->desc().height : 0, quads);
            }
        }
    }
    setGraphContentFolder({});
    if (own != nullptr) {
        setCurrentDevice(previous);
        own->shutdown();
    }
}

} // namespace

ContentDocumentPreload::ContentDocumentPreload(const std::string& folder) {
    // Run before any content mount, the folder is mounted for the preload, so that the file system's walk
    // finds its files under the same real paths the importers ask for.
    VirtualFileSystem& files = *VirtualFileSystem::instance();
    mountedHere_ = files.primary() == nullptr;
    if (mountedHere_) files.setPrimary(folder);
    DocumentPreloader* preloader = startDocumentPreload(mountedHere_ ? std::string() : folder);
    // Waiting makes the loads (and their counts) the same on every run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (preloader->completed() < preloader->requested() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    jobs_ = preloader->completed();
}

ContentDocumentPreload::~ContentDocumentPreload() { finish(); }

int ContentDocumentPreload::finish() {
    if (finished_) return 0;
    finished_ = true;
    const JsonPreloadCache* cache = JsonPreloadCache::instance();
    const int taken = cache != nullptr ? cache->taken() : 0;
    disposeDocumentPreloader();
    if (mountedHere_) VirtualFileSystem::instance()->reset();
    return taken;
}

int runScanAssets(const std::string& folder, bool writeMeta) {
    registerBuiltInAssetKinds();
    int writeFailures = 0;
    if (writeMeta) {
        const int errorsBefore = getErrorCount();
        const std::vector<std::string> written = exportAssetDescriptors(folder, listFilesRecursive(folder));
        writeFailures = getErrorCount() - errorsBefore;
        std::printf("assets: %zu meta file(s) written%s\n", written.size(), writeFailures > 0 ? ", some could not be" : "");
        // The first few by name; the count says how many there are.
        for (size_t i = 0; i < written.size() && i < 5; ++i) std::printf("assets: wrote %s\n", written[i].c_str());
    }
    AssetDatabase& database = AssetDatabase::instance();
    // Records' asset references resolve through the database while it lives.
    AssetDatabaseResolver resolver(database);
    setAssetPathResolver(&resolver);
    // The device the shader programs load into (when none is current) shuts down last, after the nodes of
    // the source and of the load queue, which hold its programs and textures, have gone.
    std::shared_ptr<ql3dContext> shaderDevice;
    struct ShaderDeviceShutdown {
        std::shared_ptr<ql3dContext>& device;
        ~ShaderDeviceShutdown() {
            if (device != nullptr) device->shutdown();
        }
    } shaderDeviceShutdown{shaderDevice};
    const std::shared_ptr<AssetSource> source = AssetSource::create(database, folder);
    const auto start = std::chrono::steady_clock::now();
    const AssetScanResult& result = source->ensureScanned(*WorkerPool::getInstance());
    source->mountAt("content");
    // The document files of the folder are parsed on the pool before the loads start.
    ContentDocumentPreload preload(folder);
    // Loaded the way a running game spreads it over frames: one node a step, references joining the queue.
    AssetLoadQueue queue(&database);
    queue.addAll(source->loadQueue());
    int loaded = 0;
    int steps = 0;
    // The files that the loaded records' members name are collected while they load.
    ResourceLoadBatch namedFiles;
    {
        ActiveLoadBatchScope collecting(&namedFiles);
        while (!queue.finished()) {
            loaded += queue.stepAndEnqueue() ? 1 : 0;
            ++steps;
        }
    }
    const int takenPreloaded = preload.finish();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("assets: %d meta files, %d registered, %d loaded, %d unreadable (%.1f ms) in %s\n", result.metaFiles,
                static_cast<int>(database.registeredCount()), loaded, result.failures, ms, folder.c_str());
    if (result.importErrors > 0) {
        std::printf("assets: %d meta file(s) record a failed import (nothing registered)\n", result.importErrors);
    }
    std::printf("assets: %d preloaded document(s) taken by the loaders (%d preload job(s))\n", takenPreloaded,
                preload.jobs());
    std::printf("assets: %d load steps over %zu queued nodes, %d distinct reference(s) followed\n", steps, queue.size(),
                queue.followedReferences().count());
    std::printf("assets: %d resource file(s) named by the loaded records\n", namedFiles.getPathCount());
    // Shader programs load into the current device's library (a null device when none is current).
    if (currentDevice() == nullptr) {
        shaderDevice = createNullContext();
        setCurrentDevice(shaderDevice);
    }
    ScanResourceQueue resources;
    for (const auto& node : source->loadQueue()) {
        if (node->meta() != nullptr) {
            database.queueResources(node->meta()->id, resources);
        }
    }
    std::printf("assets: %zu resource files queued\n", resources.paths.size());
    // What the importers make of their files.
    for (const auto& [extension, line] : AssetTypeRegistry::instance().importerDescriptions()) {
        std::printf("assets: importer of %s files: %s\n", extension.c_str(), line.c_str());
    }
    std::printf("assets: %zu nodes, %zu stable asset ids\n", database.allNodes().size(), database.assetIntIds().size());
    // Names that meta files map to assets ("references" in their settings).
    for (const auto& node : database.allNodes()) {
        if (node->meta() == nullptr || node->meta()->settings.find("\"references\"") == std::string::npos) continue;
        const auto resolver = AssetReferenceResolver::fromPath(database, node->path());
        if (resolver == nullptr) continue;
        int resolved = 0;
        const std::vector<std::string> names = resolver->names();
        for (const std::string& name : names) resolved += resolver->resolve(name) != nullptr ? 1 : 0;
        // The distinct targets, and how many of them the load queue also followed from a loaded object.
        const AssetIdRefList targets = resolver->resolvedTargets();
        int followed = 0;
        for (const AssetIdRef& target : targets.items) followed += containsRef(queue.followedReferences(), target) ? 1 : 0;
        // The first target by the name its id is registered under.
        String firstName;
        if (!targets.items.empty()) {
            AssetId first;
            first.bytes = targets.items.front().id;
            firstName = assetIdName(database, first);
        }
        // The node's path within the folder it was mounted from.
        const std::shared_ptr<AssetSource>& from = node->source();
        const std::string inSource = from != nullptr ? from->relativePath(node->path()) : std::string();
        std::printf("assets: %s (%s in the source): %d of %zu named references resolve (%d distinct asset(s), %d also "
                    "followed from a loaded asset%s%s)\n",
                    node->path().c_str(), inSource.c_str(), resolved, names.size(),
                    targets.count(), followed, firstName.isEmpty() ? "" : "; the first is ", firstName.c_str());
    }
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
    // Files kept by path: opened by their users later (sound banks among them) or queued with their asset.
    int plainFiles = 0;
    int soundBanks = 0;
    for (const auto& node : database.root()->allOfKind(assetkinds::plainFile())) {
        if (dynamic_cast<PlainFileAsset*>(node->object().get()) == nullptr) continue;
        ++plainFiles;
        if (node->object()->kind().nameHash == assetkinds::soundBank().nameHash) ++soundBanks;
    }
    for (const auto& node : database.root()->allOfKind(assetkinds::soundBank())) {
        if (dynamic_cast<PlainFileAsset*>(node->object().get()) != nullptr) ++soundBanks, ++plainFiles;
    }
    const size_t rawFiles = database.root()->allOfKind(assetkinds::rawFile()).size();
    if (plainFiles > 0 || rawFiles > 0) {
        std::printf("assets: %d plain files (%d sound banks), %zu raw files\n", plainFiles, soundBanks, rawFiles);
    }
    // Tables of assets: each row an asset of the table's row kind.
    int tables = 0;
    size_t rows = 0;
    for (const auto& node : database.root()->allOfKind(assetkinds::tableCollection())) {
        if (auto* table = dynamic_cast<TableCollectionAsset*>(node->object().get())) {
            ++tables;
            rows += table->items.size();
        }
    }
    if (tables > 0) {
        std::printf("assets: %d asset tables, %zu rows\n", tables, rows);
        // Loaded as resources, the tables' rows are their files' data items.
        for (const auto& node : database.root()->allOfKind(assetkinds::tableCollection())) {
            if (node->object() == nullptr || node->object()->pathWithoutScheme().empty()) continue;
            ResourceLoadBatch batch;
            batch.add(node->object()->pathWithoutScheme());
            batch.loadNowAll();
            const std::vector<std::string> items = node->object()->distinctDataItems();
            std::string names;
            for (const std::string& item : items) names += (names.empty() ? "" : ", ") + item;
            std::printf("assets: table %s: %zu distinct data items (%s)\n", node->name().c_str(), items.size(),
                        names.c_str());
            ResourceRegistry::instance().remove(node->object()->pathWithoutScheme());
        }
    }
    int programs = 0;
    int builtPrograms = 0;
    for (const auto& node : database.root()->allOfKind(assetkinds::shaderProgram())) {
        if (node->object() != nullptr) {
            ++programs;
            if (node->object()->resource() != nullptr) ++builtPrograms;
        }
    }
    if (programs > 0) {
        std::printf("assets: %d shader programs, %d built\n", programs, builtPrograms);
    }
    // The programs the engine draws with, from the shader libraries just loaded.
    if (registerBuiltInPrograms()) {
        int built = 0;
        for (int32_t id : {kSpriteProgramId, kColorProgramId}) {
            const auto stages = buildRegisteredProgram(id);
            if (stages[0] != nullptr && stages[1] != nullptr) ++built;
        }
        std::printf("assets: built-in programs: 2 registered, %d built\n", built);
    }
    // The same programs as shader pairs of the resource registry: one pair per vertex / fragment couple of
    // the loaded programs, alpha-tested (the define list names the libraries' ALPHA_TEST variant).
    if (programs > 0) {
        registerShaderPairKind();
        std::set<std::string> bases;
        for (const auto& node : database.root()->allOfKind(assetkinds::shaderProgram())) {
            auto* program = dynamic_cast<ShaderProgramAsset*>(node->object().get());
            const std::string name = program != nullptr ? program->programName() : std::string();
            if (name.size() > 5 && name.compare(name.size() - 5, 5, kShaderVertexSuffix) == 0) {
                bases.insert(name.substr(0, name.size() - 5));
            }
        }
        int pairs = 0;
        int fellBack = 0;
        for (const std::string& base : bases) {
            const std::string path = "shaders/" + base + kShaderPairSuffix + "?ALPHA_TEST";
            ResourceLoadBatch batch;
            batch.add(path);
            batch.loadNowAll();
            if (const auto pair = loadedShaderPair(path); pair != nullptr && pair->vertex && pair->fragment) {
                ++pairs;
                fellBack += pair->fellBack ? 1 : 0;
            }
            ResourceRegistry::instance().remove(path);
        }
        std::printf("assets: %d shader pair(s) of %zu built through the registry, %d on the fallback pair\n", pairs,
                    bases.size(), fellBack);
        // Each couple as a material's program: both stages' blocks merged, flattened into parameters.
        int filled = 0;
        size_t uniformParameters = 0;
        size_t textureParameters = 0;
        for (const std::string& base : bases) {
            ShaderProgram program;
            program.name = base + " material";
            program.device = currentDevice();
            if (!loadProgramPairByName(program, base)) continue;
            ++filled;
            textureParameters += program.textureParameters.size();
            uniformParameters += program.parameters.size() - program.textureParameters.size();
        }
        std::printf("assets: %d material program(s) of %zu filled, %zu uniform and %zu texture parameter(s)\n", filled,
                    bases.size(), uniformParameters, textureParameters);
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
        reportGraphAssetNodes(database, folder);
    }
    setAssetPathResolver(nullptr);
    clearRegisteredPrograms();
    AssetDatabase::destroyInstance(); // the programs the assets hold go before their device
    if (shaderDevice != nullptr) {
        setCurrentDevice(nullptr);
    }
    registerTextureResourceKinds();
    installTextureLoaderHook();
    const int textureFailures = scanTextures(folder);
    const int modelFailures = scanModels(folder);
    return result.failures == 0 && textureFailures == 0 && modelFailures == 0 && writeFailures == 0 ? 0 : 1;
}

} // namespace ql
