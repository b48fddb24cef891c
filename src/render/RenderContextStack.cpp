/*
 * Answers which encoder and command buffer the current code should record into. Encoders are kept
 * on a stack per thread, so a push is visible just to the thread that made it, while the command
 * buffer is one variable shared by the whole process. Each push needs a matching pop on the same
 * thread.
 */
#include "render/RenderContextStack.h"

#include <vector>

#include "core/Log.h"
#include "render/device/RenderEncoder.h"

namespace ql {
namespace {

std::vector<std::weak_ptr<ql3dRenderEncoder>>& stack() {
    thread_local std::vector<std::weak_ptr<ql3dRenderEncoder>> entries;
    return entries;
}

} // namespace

void pushRenderContext(const std::shared_ptr<ql3dRenderEncoder>& encoder) { stack().push_back(encoder); }

void popRenderContext() {
    auto& entries = stack();
    if (entries.empty()) {
        reportError("popRenderContext: the render-context stack is empty", true);
        return;
    }
    entries.pop_back();
}

std::shared_ptr<ql3dRenderEncoder> currentRenderContext() {
    auto& entries = stack();
    return entries.empty() ? nullptr : entries.back().lock();
}

int renderContextDepth() { return static_cast<int>(stack().size()); }

// The returned provider owns a reference and keeps the encoder alive, unlike the stack.
RenderContextProvider providerForEncoder(std::shared_ptr<ql3dRenderEncoder> encoder) {
    return [encoder = std::move(encoder)] { return encoder; };
}

namespace {
std::shared_ptr<CommandBuffer>& renderContextFrameCommands() {
    static std::shared_ptr<CommandBuffer> commandBuffer;
    return commandBuffer;
}
} // namespace

void setCurrentCommandBuffer(std::shared_ptr<CommandBuffer> commandBuffer) {
    renderContextFrameCommands() = std::move(commandBuffer);
}

std::shared_ptr<CommandBuffer> currentCommandBuffer() { return renderContextFrameCommands(); }

// Looks up the stack at each call, so the answer depends on the calling thread.
RenderContextProvider defaultRenderContextProvider() { return [] { return currentRenderContext(); }; }

} // namespace ql
