/*
 * Records draws and encoder commands as fixed-size records in a chain of chunks, and plays them
 * back into a render encoder. Builders fill partial states from a shared pool; recording a draw
 * merges its items into one full state kept in drawStates_, and the record stores just the index
 * of that state. Fences are likewise kept in a list and referred to by index. Replay walks the
 * chunks in recording order, compares each draw's state with a shadow of what it has bound so far,
 * and then empties the lists while keeping the chunks.
 */
#include "render/device/DrawCommandList.h"

#include <cstring>
#include <deque>
#include <mutex>

#include "render/device/CommandBuffer.h"
#include "render/device/RenderEncoder.h"
#include "render/device/ql3dContext.h"

namespace ql {

namespace {

// Free item storage, reused first in, first out.
class DrawStateItemPool {
public:
    std::shared_ptr<DrawState> take() {
        // The lock covers only the queue access; a new item is allocated outside it when the queue
        // was empty.
        std::unique_ptr<DrawState> storage;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!free_.empty()) {
                storage = std::move(free_.front());
                free_.pop_front();
            }
        }
        if (!storage) {
            storage = std::make_unique<DrawState>();
        }
        // The deleter puts the item back into the pool when the last reference goes, so holders
        // need not return it themselves.
        return std::shared_ptr<DrawState>(storage.release(), [](DrawState* item) { instance().giveBack(item); });
    }

    static DrawStateItemPool& instance() {
        static DrawStateItemPool pool;
        return pool;
    }

private:
    void giveBack(DrawState* item) {
        // Clearing comes before the lock, so textures and buffers released here are not destroyed
        // under the pool's mutex. It also means that waiting items keep no resources alive.
        item->clear();
        std::lock_guard<std::mutex> lock(mutex_);
        free_.emplace_back(item);
    }

    std::mutex mutex_;
    std::deque<std::unique_ptr<DrawState>> free_;
};

} // namespace

// ---- DrawStateBuilder

DrawState& DrawStateBuilder::item() {
    // Taken on the first setter call, so a builder that sets nothing yields a null item, which
    // recording skips.
    if (!item_) {
        item_ = DrawStateItemPool::instance().take();
    }
    return *item_;
}

DrawStateBuilder& DrawStateBuilder::setPipeline(std::shared_ptr<RenderPipelineState> pipeline) {
    item().pipeline = std::move(pipeline);
    return *this;
}

DrawStateBuilder& DrawStateBuilder::setDepthStencilState(std::shared_ptr<DepthStencilState> state) {
    item().depthStencilState = std::move(state);
    return *this;
}

DrawStateBuilder& DrawStateBuilder::setFragmentTexture(uint32_t index, std::shared_ptr<GpuTexture> texture) {
    if (index < 16) {
        item().fragmentTextures[index] = std::move(texture);
        // The bit is set even for a null texture, so an item can deliberately empty a slot that an
        // earlier item filled. Index 3 sets mask bit 0x0008.
        item().textureMask |= static_cast<uint16_t>(1u << index);
    }
    return *this;
}

DrawStateBuilder& DrawStateBuilder::setVertexBuffer(std::shared_ptr<GpuBuffer> buffer, uint32_t offset, uint32_t index) {
    if (index < 4) {
        item().vertexBuffers[index] = std::move(buffer);
        item().vertexBufferOffsets[index] = offset;
        // Buffer and offset share one mask bit, so merging carries them over as a pair.
        item().vertexBufferMask |= static_cast<uint16_t>(1u << index);
    }
    return *this;
}

DrawStateBuilder& DrawStateBuilder::setUniformBuffer(uint32_t index, std::shared_ptr<GpuBuffer> buffer, uint32_t offset) {
    if (index < 4) {
        item().uniformBuffers[index] = std::move(buffer);
        item().uniformBufferOffsets[index] = offset;
        item().uniformBufferMask |= static_cast<uint16_t>(1u << index);
    }
    return *this;
}

DrawStateBuilder& DrawStateBuilder::setIndexBuffer(std::shared_ptr<GpuBuffer> buffer, uint32_t offset) {
    item().indexBuffer = std::move(buffer);
    item().indexBufferOffset = offset;
    item().hasIndexBuffer = true;
    return *this;
}

DrawStateBuilder& DrawStateBuilder::setStencilReference(uint32_t value) {
    item().stencilReference = value;
    // The flag is needed because 0 is a usable reference value and cannot stand for "not set".
    item().hasStencilReference = true;
    return *this;
}

std::shared_ptr<DrawState> DrawStateBuilder::take() {
    // The move leaves item_ null, so the next setter starts on another pool item and cannot alter
    // the one handed out.
    return std::move(item_);
}

// ---- DrawCommandList

// Payload words are addressed by their byte position in the record (4..24), as laid out above.
uint32_t DrawCommandList::Command::word(size_t at) const {
    uint32_t value = 0;
    // memcpy reads the value without alignment or aliasing trouble, as the payload is a byte
    // array. The record's first 4 bytes are not payload, so position 12 reads payload bytes 8 to
    // 11; positions above 24 would run past the end.
    std::memcpy(&value, payload + (at - 4), sizeof value);
    return value;
}

void DrawCommandList::Command::setWord(size_t at, uint32_t value) { std::memcpy(payload + (at - 4), &value, sizeof value); }

float DrawCommandList::Command::real(size_t at) const {
    float value = 0.0f;
    std::memcpy(&value, payload + (at - 4), sizeof value);
    return value;
}

void DrawCommandList::Command::setReal(size_t at, float value) { std::memcpy(payload + (at - 4), &value, sizeof value); }

std::shared_ptr<DrawCommandList> DrawCommandList::make(const std::shared_ptr<ql3dContext>& device) {
    return std::make_shared<DrawCommandList>(device);
}

// currentChunk_ is initialized from firstChunk_, so firstChunk_ must stay declared before it in
// the class.
DrawCommandList::DrawCommandList(const std::shared_ptr<ql3dContext>& device)
    : firstChunk_(std::make_unique<Chunk>()), currentChunk_(firstChunk_.get()), device_(device) {}

DrawCommandList::Command& DrawCommandList::append() {
    // The 1025th command moves on to a second chunk. A chunk left from an earlier recording is
    // used again before a new one is allocated; replay has set its count to 0.
    if (currentChunk_->count + 1 > kChunkCapacity) {
        if (!currentChunk_->next) {
            currentChunk_->next = std::make_unique<Chunk>();
        }
        currentChunk_ = currentChunk_->next.get();
    }
    Command& command = currentChunk_->commands[currentChunk_->count++];
    // A reused slot still holds the bytes of an old command, so it is reset before the caller
    // fills it. Chunks do not move, so the returned reference stays valid while further commands
    // are appended.
    command = Command();
    return command;
}

// Merges the items in order, with later ones winning: if the first sets textures 0 and 1 and the
// second sets texture 1, the draw gets texture 0 from the first and texture 1 from the second.
// Slots that no item names stay at their defaults and are not inherited from the previous draw.
// The returned index is valid until the next replay.
uint32_t DrawCommandList::recordDrawState(const DrawParameters& draw, const DrawState* const* items, uint32_t itemCount,
                                          bool indexed) {
    Command& command = append();
    const uint32_t index = static_cast<uint32_t>(drawStates_.size());
    drawStates_.emplace_back();
    DrawState& state = drawStates_.back();
    // A null array records a draw with default state, whatever itemCount says.
    for (uint32_t i = 0; items != nullptr && i < itemCount; ++i) {
        const DrawState* item = items[i];
        if (item == nullptr) {
            continue;
        }
        for (uint32_t j = 0; j < 16; ++j) {
            if ((item->textureMask & (1u << j)) != 0) {
                state.fragmentTextures[j] = item->fragmentTextures[j];
            }
        }
        for (uint32_t j = 0; j < 4; ++j) {
            if ((item->vertexBufferMask & (1u << j)) != 0) {
                state.vertexBuffers[j] = item->vertexBuffers[j];
                state.vertexBufferOffsets[j] = item->vertexBufferOffsets[j];
            }
            if ((item->uniformBufferMask & (1u << j)) != 0) {
                state.uniformBuffers[j] = item->uniformBuffers[j];
                state.uniformBufferOffsets[j] = item->uniformBufferOffsets[j];
            }
        }
        state.textureMask |= item->textureMask;
        state.vertexBufferMask |= item->vertexBufferMask;
        state.uniformBufferMask |= item->uniformBufferMask;
        // Pipeline and depth-stencil state have no flag, so null means "not given" and cannot
        // remove one set by an earlier item.
        if (item->pipeline) state.pipeline = item->pipeline;
        if (item->depthStencilState) state.depthStencilState = item->depthStencilState;
        if (item->hasIndexBuffer) {
            state.indexBuffer = item->indexBuffer;
            state.indexBufferOffset = item->indexBufferOffset;
            state.hasIndexBuffer = true;
        }
        if (item->hasStencilReference) {
            state.stencilReference = item->stencilReference;
            state.hasStencilReference = true;
        }
    }
    command.kind = Kind::kDraw;
    command.setWord(4, index);
    command.payload[4] = indexed ? 1 : 0; // byte 8
    command.setWord(12, draw.primitiveType);
    command.setWord(16, draw.count);
    // This word has two meanings: the first vertex for a plain draw, the index type for an indexed
    // one. The flag at byte 8 tells replay which applies.
    command.setWord(20, draw.third);
    return index;
}

uint32_t DrawCommandList::recordDraw(const DrawParameters& draw, const DrawState* const* items, uint32_t itemCount) {
    return recordDrawState(draw, items, itemCount, false);
}

uint32_t DrawCommandList::recordIndexedDraw(const DrawParameters& draw, const DrawState* const* items,
                                            uint32_t itemCount) {
    return recordDrawState(draw, items, itemCount, true);
}

void DrawCommandList::recordViewport(float x, float y, float width, float height, float znear, float zfar) {
    Command& command = append();
    command.kind = Kind::kViewport;
    const float values[6] = {x, y, width, height, znear, zfar};
    // The six floats land at positions 4, 8, 12, 16, 20 and 24, which fills the payload exactly.
    for (size_t i = 0; i < 6; ++i) command.setReal(4 + 4 * i, values[i]);
}

void DrawCommandList::recordScissor(uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
    Command& command = append();
    command.kind = Kind::kScissor;
    command.setWord(4, x);
    command.setWord(8, y);
    command.setWord(12, width);
    command.setWord(16, height);
}

void DrawCommandList::recordUpdateFence(std::shared_ptr<GpuFence> fence) {
    Command& command = append();
    command.kind = Kind::kUpdateFence;
    // The index is read before the push, so it names the entry about to be added. The list holds
    // the reference that keeps the fence alive until replay, since a raw record cannot own one.
    command.setWord(4, static_cast<uint32_t>(fences_.size()));
    fences_.push_back(std::move(fence));
}

void DrawCommandList::recordWaitFence(std::shared_ptr<GpuFence> fence) {
    Command& command = append();
    command.kind = Kind::kWaitFence;
    // Waits and updates share one fence list, so their indices run on in recording order.
    command.setWord(4, static_cast<uint32_t>(fences_.size()));
    fences_.push_back(std::move(fence));
}

void DrawCommandList::replay(const std::shared_ptr<ql3dRenderEncoder>& encoder) {
    const std::shared_ptr<ql3dContext> device = device_.lock();
    // Starts with the same defaults as a recorded state, so a slot unused since the start of the
    // replay compares equal and causes no call. It knows nothing of bindings made on the encoder
    // before this replay.
    DrawState shadow;
    const auto targetSize = [&encoder](float& w, float& h) {
        const auto& framebuffer = encoder->framebuffer();
        w = framebuffer ? static_cast<float>(framebuffer->width()) : 0.0f;
        h = framebuffer ? static_cast<float>(framebuffer->height()) : 0.0f;
    };
    for (Chunk* chunk = firstChunk_.get(); chunk != nullptr; chunk = chunk->next.get()) {
        // With a null encoder the commands are passed over, but the outer loop still resets the
        // chunk counts.
        for (uint32_t i = 0; encoder && i < chunk->count; ++i) {
            const Command& command = chunk->commands[i];
            switch (command.kind) {
            case Kind::kDraw: {
                const uint32_t stateIndex = command.word(4);
                if (stateIndex >= drawStates_.size()) {
                    break;
                }
                const DrawState& state = drawStates_[stateIndex];
                for (uint32_t j = 0; j < 16; ++j) {
                    // Pointers are compared, not contents. A slot the previous draw filled and
                    // this one leaves null differs as well, so the encoder is given the null.
                    if (state.fragmentTextures[j] != shadow.fragmentTextures[j]) {
                        shadow.fragmentTextures[j] = state.fragmentTextures[j];
                        encoder->setFragmentTexture(state.fragmentTextures[j], j);
                    }
                }
                for (uint32_t j = 0; j < 4; ++j) {
                    // A change in either part binds the pair again: the same buffer moving from
                    // offset 0 to 256 is enough.
                    if (state.vertexBuffers[j] != shadow.vertexBuffers[j] ||
                        state.vertexBufferOffsets[j] != shadow.vertexBufferOffsets[j]) {
                        shadow.vertexBuffers[j] = state.vertexBuffers[j];
                        shadow.vertexBufferOffsets[j] = state.vertexBufferOffsets[j];
                        encoder->setVertexBuffer(state.vertexBuffers[j], state.vertexBufferOffsets[j], j);
                    }
                }
                for (uint32_t j = 0; j < 4; ++j) {
                    if (state.uniformBuffers[j] != shadow.uniformBuffers[j] ||
                        state.uniformBufferOffsets[j] != shadow.uniformBufferOffsets[j]) {
                        shadow.uniformBuffers[j] = state.uniformBuffers[j];
                        shadow.uniformBufferOffsets[j] = state.uniformBufferOffsets[j];
                        // One recorded uniform slot feeds both the vertex and the fragment stage
                        // at the same index.
                        encoder->setVertexUniformBuffer(state.uniformBuffers[j], state.uniformBufferOffsets[j], j);
                        encoder->setFragmentUniformBuffer(state.uniformBuffers[j], state.uniformBufferOffsets[j], j);
                    }
                }
                if (state.pipeline != shadow.pipeline) {
                    shadow.pipeline = state.pipeline;
                    encoder->setPipelineState(state.pipeline);
                }
                if (state.depthStencilState != shadow.depthStencilState) {
                    shadow.depthStencilState = state.depthStencilState;
                    encoder->setDepthStencilState(state.depthStencilState);
                }
                // Not compared with the shadow: it is sent for each draw that carries one, with
                // the same value for both faces.
                if (state.hasStencilReference) {
                    encoder->setStencilReference(state.stencilReference, state.stencilReference);
                }
                // The index buffer is no encoder binding here; it is remembered and passed along
                // with the indexed draw.
                if (state.indexBuffer != shadow.indexBuffer || state.indexBufferOffset != shadow.indexBufferOffset) {
                    shadow.indexBuffer = state.indexBuffer;
                    shadow.indexBufferOffset = state.indexBufferOffset;
                }
                const uint32_t primitive = command.word(12);
                const uint32_t count = command.word(16);
                if (command.payload[4] != 0) {
                    // An indexed draw with no indices is skipped only after its state was bound,
                    // so shadow and encoder still agree for the next draw.
                    if (count != 0) {
                        encoder->drawIndexed(primitive, count, command.word(20), shadow.indexBuffer,
                                             shadow.indexBufferOffset, 1);
                    }
                } else {
                    encoder->draw(primitive, command.word(20), count, 1);
                }
                break;
            }
            case Kind::kViewport: {
                float x = command.real(4), y = command.real(8), w = command.real(12), h = command.real(16);
                // Zero width and height together stand for the whole target: with a 1280 by 720
                // framebuffer, a recorded (10, 20, 0, 0) becomes (0, 0, 1280, 720). If only one of
                // them is zero, the values pass through as recorded.
                if (w == 0.0f && h == 0.0f) {
                    x = 0.0f;
                    y = 0.0f;
                    targetSize(w, h);
                }
                encoder->setViewport(x, y, w, h, 0.0f, 1.0f);
                break;
            }
            case Kind::kScissor: {
                float x = static_cast<float>(command.word(4));
                float y = static_cast<float>(command.word(8));
                float w = static_cast<float>(command.word(12));
                float h = static_cast<float>(command.word(16));
                // Same rule as for the viewport, tested on the recorded integers. Without a
                // framebuffer the size stays 0 by 0.
                if (command.word(12) == 0 && command.word(16) == 0) {
                    x = 0.0f;
                    y = 0.0f;
                    targetSize(w, h);
                }
                encoder->setScissorRect(x, y, w, h);
                break;
            }
            case Kind::kUpdateFence:
                if (command.word(4) < fences_.size()) encoder->updateFence(fences_[command.word(4)]);
                break;
            case Kind::kWaitFence:
                if (command.word(4) < fences_.size()) encoder->waitForFence(fences_[command.word(4)]);
                break;
            }
        }
        // Resetting the count is enough to empty a chunk, since append() overwrites each record it
        // hands out.
        chunk->count = 0;
    }
    // Recording starts again at the first chunk, and state and fence indices start again at 0.
    // Clearing the lists drops the references this list held on textures, buffers, states and
    // fences.
    currentChunk_ = firstChunk_.get();
    drawStates_.clear();
    fences_.clear();
}

void DrawCommandList::replayInto(CommandBuffer& commandBuffer, const std::shared_ptr<PassDescription>& pass,
                                 const std::shared_ptr<ql3dFramebuffer>& framebuffer) {
    std::shared_ptr<ql3dRenderEncoder> encoder = commandBuffer.renderEncoder(pass, framebuffer);
    if (!encoder) {
        // Nothing to replay into: the recording is dropped all the same, so that it cannot pile up.
        replay(nullptr);
        return;
    }
    // The encoder is ended only after the whole list has gone into it, so one recording fills one
    // pass.
    replay(encoder);
    encoder->endEncoding();
}

// Counts chunks kept for reuse as well: after 1025 commands and a replay this still gives 2, while
// commandCount() gives 0.
uint32_t DrawCommandList::chunkCount() const {
    uint32_t n = 0;
    for (const Chunk* chunk = firstChunk_.get(); chunk != nullptr; chunk = chunk->next.get()) {
        ++n;
    }
    return n;
}

uint32_t DrawCommandList::commandCount() const {
    uint32_t n = 0;
    for (const Chunk* chunk = firstChunk_.get(); chunk != nullptr; chunk = chunk->next.get()) {
        // Chunks beyond the current one have a count of 0 and add nothing.
        n += chunk->count;
    }
    return n;
}

} // namespace ql
