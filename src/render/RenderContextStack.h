#pragma once

#include <functional>
#include <memory>

// Code that records GPU work finds its render encoder here instead of passing it down the display tree:
// the frame pushes the screen's encoder, an offscreen render pushes its own for the time it draws. Each
// thread has its own stack of weak references, so a released encoder simply reads as "none".

namespace ql {

class CommandBuffer;
class ql3dRenderEncoder;

// The command buffer of the frame being made: the frame loop makes its command buffer current before the
// game's update and clears it once the frame is recorded, so that work made during the update (an
// offscreen render, an upload) can join the frame's commands. Main thread; empty outside a frame.
void setCurrentCommandBuffer(std::shared_ptr<CommandBuffer> commandBuffer);
std::shared_ptr<CommandBuffer> currentCommandBuffer();

void pushRenderContext(const std::shared_ptr<ql3dRenderEncoder>& encoder);
// Removes the top entry (also an expired one); a pop of an empty stack is reported and ignored.
void popRenderContext();
// The top encoder, or empty when the stack is empty or the top encoder no longer exists.
std::shared_ptr<ql3dRenderEncoder> currentRenderContext();
int renderContextDepth();

// What the frame's drawing code asks for the encoder to draw into: the game keeps one provider, the frame
// installs one for its pass and restores the default (currentRenderContext) afterwards.
using RenderContextProvider = std::function<std::shared_ptr<ql3dRenderEncoder>()>;
// A provider that returns the given encoder on every call.
RenderContextProvider providerForEncoder(std::shared_ptr<ql3dRenderEncoder> encoder);
// The default provider: the top of the render-context stack.
RenderContextProvider defaultRenderContextProvider();

} // namespace ql
