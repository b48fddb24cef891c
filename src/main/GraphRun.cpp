#include "main/GraphRun.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/Log.h"
#include "graph/GraphAsset.h"
#include "graph/NodeGraph.h"
#include "graph/RenderPassNode.h"
#include "graph/ValueNodes.h"
#include "render/device/CommandBuffer.h"
#include "render/device/gl/GlContext.h"
#include "render/device/null/NullContext.h"

int runGraphAssets(const std::string& contentDir, int frames, double dt, bool openGl) {
    const int errorsBefore = ql::getErrorCount();
    std::vector<std::string> paths;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(contentDir + "/graphs", ec)) {
        if (entry.is_regular_file() && entry.path().extension() == ".graph") paths.push_back(entry.path().string());
    }
    std::sort(paths.begin(), paths.end());
    std::shared_ptr<ql::ql3dContext> device;
    if (openGl) {
        ql::SurfaceConfig config;
        config.allowedGraphicsApi = ql::GraphicsApi::kGles3;
        device = ql::createGlContext(config);
    }
    if (!device) device = ql::createNullContext();
    long long passes = 0;
    long long pulses = 0;
    int loaded = 0;
    {
        std::vector<std::shared_ptr<ql::GraphAsset>> assets;
        for (const auto& path : paths) {
            if (auto asset = ql::loadGraphAssetFile(path)) assets.push_back(std::move(asset));
        }
        loaded = static_cast<int>(assets.size());
        const double step = dt > 0.0 ? dt : 1.0 / 60.0;
        // GPU graphs take their device from the context and run each pass in a command buffer of its own.
        ql::GraphRenderContext context{device, nullptr};
        for (auto& asset : assets) asset->propagateContext(&context);
        for (int frame = 0; frame < frames; ++frame) {
            for (auto& asset : assets) {
                asset->graph()->setScalar(frame * step);
                asset->graph()->evaluate();
            }
        }
        for (auto& asset : assets) {
            for (const auto& node : asset->graph()->nodes()) {
                if (auto* pass = dynamic_cast<ql::RenderPassNode*>(node.get())) passes += pass->frames();
                if (std::strcmp(node->typeName(), ql::ThresholdTriggerNode::kTypeName) == 0) {
                    pulses += static_cast<const ql::ThresholdTriggerNode&>(*node).fired;
                }
            }
            asset->propagateContext(nullptr);
        }
    }
    device->shutdown();
    std::printf("graphs: %d evaluated for %d frames on the %s device, %lld image passes drawn, %lld trigger pulses\n",
                loaded, frames, device->deviceName().c_str(), passes, pulses);
    return ql::getErrorCount() == errorsBefore ? 0 : 1;
}
