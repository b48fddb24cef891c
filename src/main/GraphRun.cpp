/*
 * Loads the graph assets of a content folder, evaluates them for a number of frames and prints
 * what their nodes did. The asset database comes first so that subgraphs can resolve each other by
 * name; each frame then sets a time and evaluates every loaded graph. Counters kept by the nodes
 * are summed only after the last frame. One graph is finally read back from its document and from
 * a compact copy. Graphs must drop the render context and be released before the device shuts
 * down.
 */
#include "main/GraphRun.h"
#include "main/AssetScan.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "assets/AssetDatabase.h"
#include "assets/AssetType.h"
#include "assets/GraphAssetNodes.h"
#include "assets/GraphAssets.h"
#include "assets/RecordFiles.h"
#include "core/ByteStream.h"
#include "reflection/CompactStreamWriter.h"
#include "core/Log.h"
#include "core/Task.h"
#include "graph/GraphAsset.h"
#include "graph/GraphPort.h"
#include "graph/NodeGraph.h"
#include "graph/RenderPassNode.h"
#include "graph/ValueNodes.h"
#include "render/device/CommandBuffer.h"
#include "render/device/gl/GlContext.h"
#include "render/device/null/NullContext.h"

int runGraphAssets(const std::string& contentDir, int frames, double dt, bool openGl) {
    const int errorsBefore = ql::getErrorCount();
    std::shared_ptr<ql::ql3dContext> device;
    if (openGl) {
        ql::SurfaceConfig config;
        config.allowedGraphicsApi = ql::GraphicsApi::kGles3;
        device = ql::createGlContext(config);
    }
    // A missing OpenGL ES device is not fatal: the run goes on with the null device, and the last
    // line names the device that was used.
    if (!device) device = ql::createNullContext();
    long long passes = 0;
    long long pulses = 0;
    long long subgraphRuns = 0;
    int subgraphLinks = 0;          // links of the graphs to ports their subgraph nodes show
    float largestPassedOut = 0.0f;  // the largest float a subgraph passed out to its graph
    int textures = 0;
    int loaded = 0;
    {
        // The graphs load as assets of the content folder, so that subgraphs find the graphs they name.
        ql::registerBuiltInAssetKinds();
        // The kinds are registered before the folder is scanned, and the scan comes before the
        // mount and the query for graph nodes.
        ql::AssetDatabase& database = ql::AssetDatabase::instance();
        const auto source = ql::AssetSource::create(database, contentDir);
        source->ensureScanned(*ql::WorkerPool::getInstance());
        source->mountAt("content");
        ql::ContentDocumentPreload preload(contentDir);
        std::vector<std::shared_ptr<ql::AssetNode>> graphNodes;
        if (const auto nodes = database.nodesOfKind(ql::assetkinds::gpuGraphAsset())) graphNodes = *nodes;
        // Sorting by name fixes the order of loading and evaluation, and with it the graph chosen
        // for the read-back.
        std::sort(graphNodes.begin(), graphNodes.end(),
                  [](const auto& a, const auto& b) { return a->name() < b->name(); });
        ql::AssetLoadQueue queue;
        queue.addAll(graphNodes);
        queue.loadAll();
        std::printf("graphs: %d preloaded document(s) taken by the loaders\n", preload.finish());
        ql::setGraphContentFolder(contentDir);
        std::vector<std::shared_ptr<ql::GraphAsset>> assets;
        for (const auto& node : graphNodes) {
            // Assets that did not load or have no graph are left out here, so the rest of the code
            // can use graph() without a check. The printed total can thus be lower than the number
            // of nodes found.
            if (auto asset = ql::findGraphAsset(database, node->name()); asset != nullptr && asset->graph() != nullptr)
                assets.push_back(std::move(asset));
        }
        loaded = static_cast<int>(assets.size());
        const double step = dt > 0.0 ? dt : 1.0 / 60.0;
        // GPU graphs take their device from the context and run each pass in a command buffer of its own.
        ql::GraphRenderContext context{device, nullptr};
        // The graphs are handed the address of a local variable, so it must be withdrawn again
        // before this block ends; the counting loop below does that.
        for (auto& asset : assets) asset->propagateContext(&context);
        for (int frame = 0; frame < frames; ++frame) {
            for (auto& asset : assets) {
                // The time is multiplied out from the frame number, so rounding does not build up:
                // at the default step, frame 30 is at 0.5 seconds.
                asset->graph()->setScalar(frame * step);
                asset->graph()->evaluate();
                for (const auto& node : asset->graph()->nodes()) {
                    if (!node->isSubgraph()) continue;
                    for (ql::GraphPort* shown : node->foreignPorts()) {
                        if (!shown->isOutput()) continue;
                        // Only partners owned by a node of the outer graph count, which leaves out
                        // links inside the subgraph. As the maximum starts at 0, negative values
                        // never show in the result.
                        for (ql::GraphPort* partner : shown->links())
                            if (partner->owner() != nullptr && partner->owner()->graph() == asset->graph().get())
                                largestPassedOut = std::max(largestPassedOut, partner->activeValue().asFloat());
                    }
                }
            }
        }
        for (auto& asset : assets) {
            for (const auto& node : asset->graph()->nodes()) {
                if (auto* pass = dynamic_cast<ql::RenderPassNode*>(node.get())) passes += pass->frames();
                // The type name decides whether the unchecked cast below is valid, so no other
                // node type may use the same name.
                if (std::strcmp(node->typeName(), ql::ThresholdTriggerNode::kTypeName) == 0) {
                    pulses += static_cast<const ql::ThresholdTriggerNode&>(*node).fired;
                }
                if (auto* sub = dynamic_cast<ql::SubgraphNode*>(node.get())) {
                    subgraphRuns += sub->evaluations;
                    // The low 8 bits of a port id are masked off to find its subgraph: with base
                    // 0x300, id 0x305 matches and 0x405 does not. A link between two subgraph
                    // nodes is counted once for each of them.
                    for (const ql::GraphLink& link : asset->graph()->collectLinks())
                        if ((link.first & ~0xFF) == sub->idBase() || (link.second & ~0xFF) == sub->idBase())
                            ++subgraphLinks;
                }
                if (auto* file = dynamic_cast<ql::AssetTextureNode*>(node.get()); file != nullptr && file->output)
                    ++textures;
            }
            asset->propagateContext(nullptr);
        }
        // The first graph read back as a record: its document, and its compact form through a scratch file.
        if (!graphNodes.empty() && !assets.empty() && !graphNodes.front()->filePath().empty()) {
            const auto& node = graphNodes.front();
            const auto fromDocument = ql::createGraphAsset(assets.front()->kindName());
            const auto fromBytes = ql::createGraphAsset(assets.front()->kindName());
            if (fromDocument != nullptr && fromBytes != nullptr) {
                // Both copies start as fresh assets of the same kind and are initialized before a
                // record is read into them.
                fromDocument->initialize();
                fromBytes->initialize();
                const ql::RecordFileResult json = ql::loadReflectedDocument(
                    [&](ql::FieldVisitor& v) { fromDocument->accept(v); }, nullptr, node->filePath(), false);
                ql::ByteStream compact(0);
                {
                    // The inner block ends the writer's life before the stream's length and data
                    // are used.
                    ql::CompactStreamWriter writer(&compact);
                    assets.front()->accept(writer);
                    writer.reset();
                }
                std::error_code error;
                // The process id keeps runs at the same time from sharing a file. If no temporary
                // folder is found the path is empty, and the file lands in the working directory.
                const std::filesystem::path scratch =
                    std::filesystem::temp_directory_path(error) / ("ql-graph-" + std::to_string(::getpid()) + ".bin");
                bool readBack = false;
                if (FILE* file = std::fopen(scratch.c_str(), "wb")) {
                    const size_t length = static_cast<size_t>(compact.getLength());
                    const bool written = std::fwrite(compact.getData(), 1, length, file) == length;
                    // Closing can fail too, since buffered bytes may only be written then; the
                    // file is read back only if both steps succeeded.
                    if (std::fclose(file) == 0 && written) {
                        readBack = ql::loadReflectedDocument([&](ql::FieldVisitor& v) { fromBytes->accept(v); }, nullptr,
                                                             scratch.string(), true)
                                       .ok;
                    }
                    // Removed whether or not the read-back worked.
                    std::filesystem::remove(scratch, error);
                }
                std::printf("graphs: %s read back as a record: %zu node(s) from its document%s, %zu from its %d-byte "
                            "compact form%s\n",
                            node->name().c_str(), fromDocument->graph() != nullptr ? fromDocument->graph()->nodes().size() : 0,
                            json.ok ? "" : " (failed)",
                            fromBytes->graph() != nullptr ? fromBytes->graph()->nodes().size() : 0, compact.getLength(),
                            readBack ? "" : " (failed)");
            }
        }
        ql::setGraphContentFolder({});
        // The graphs are let go before the database that loaded them is destroyed.
        assets.clear();
        ql::AssetDatabase::destroyInstance();
    }
    device->shutdown();
    std::printf("graphs: %d evaluated for %d frames on the %s device, %lld image passes drawn, %lld trigger pulses, "
                "%lld subgraph evaluations (%d port link(s), largest value passed out %.2f), %d texture file(s) loaded\n",
                loaded, frames, device->deviceName().c_str(), passes, pulses, subgraphRuns, subgraphLinks,
                static_cast<double>(largestPassedOut), textures);
    // Only logged errors decide the status; a read-back marked as failed does not change it by
    // itself.
    return ql::getErrorCount() == errorsBefore ? 0 : 1;
}
