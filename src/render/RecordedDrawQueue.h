#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "render/device/RenderTypes.h"

// Effect draws recorded from any thread as nodes of a lock-free chain, replayed on the rendering thread into
// one encoder. Nodes and their binding entries come from lock-free free lists of the queue, so that no draw
// allocates once the pool has warmed up; the replay pushes them back.

namespace ql {

class DepthStencilState;
class EffectMaterial;
class GpuBuffer;
class GpuTexture;
class UploadBufferPool;
class ql3dRenderEncoder;

struct RecordedTextureBinding {
    int32_t fragmentStage = 0; // 0: the vertex stage
    std::shared_ptr<GpuTexture> texture;
    int32_t index = 0;
    RecordedTextureBinding* next = nullptr;
};

struct RecordedBufferBinding {
    int32_t fragmentStage = 0;
    std::shared_ptr<GpuBuffer> buffer;
    uint64_t offset = 0;
    int32_t index = 0;
    RecordedBufferBinding* next = nullptr;
};

struct RecordedStreamBinding {
    std::shared_ptr<GpuBuffer> buffer;
    uint64_t offset = 0;
    int32_t index = 0;
    VertexLayout description;
    RecordedStreamBinding* next = nullptr;
    // The buffer released, the offset 0 and the description's attributes (and their names) gone.
    void reset();
};

struct RecordedGeometry {
    struct Stream {
        int32_t index = 0;
        std::shared_ptr<GpuBuffer> buffer;
        uint64_t offset = 0;
    };
    int32_t primitive = 4;
    int32_t indexType = 0; // 0: 16-bit, 1: 32-bit
    int32_t indexCount = 0;
    std::shared_ptr<GpuBuffer> indexBuffer;
    uint64_t firstIndex = 0; // a byte offset into the index buffer
    std::vector<Stream> streams;
    std::vector<VertexLayout> streamDescriptions;

    void bindStreams(ql3dRenderEncoder& encoder) const;
};

struct RecordedDraw {
    RecordedTextureBinding* textures = nullptr;
    RecordedBufferBinding* buffers = nullptr;
    RecordedStreamBinding* streams = nullptr;
    std::shared_ptr<const RecordedGeometry> geometry;
    std::shared_ptr<EffectMaterial> material;
    uint64_t featureMask = 1;
    std::shared_ptr<DepthStencilState> depthStencil;
    RecordedDraw* previous = nullptr;
    RecordedDraw* next = nullptr;
};

class RecordedDrawQueue {
public:
    RecordedDrawQueue() = default;
    ~RecordedDrawQueue();
    RecordedDrawQueue(const RecordedDrawQueue&) = delete;
    RecordedDrawQueue& operator=(const RecordedDrawQueue&) = delete;

    // A node in its reset state, appended to the chain; the caller fills it.
    RecordedDraw* takeDraw();
    // A node in its reset state that is not put on the chain.
    RecordedDraw* takeDrawNode();
    RecordedTextureBinding* takeTextureBinding();
    RecordedBufferBinding* takeBufferBinding();
    RecordedStreamBinding* takeStreamBinding(const VertexLayout& description);

    // Draws every recorded node in order (depth-stencil state only when it changes), recycles them and
    // empties the chain; the hooks run before and after, also for an empty chain. The effect materials'
    // per-draw uniform data goes into `uploads`.
    void replay(ql3dRenderEncoder& encoder, UploadBufferPool& uploads);
    // Takes the nodes from `first` up to the one before `last` (to the end when null) out of the chain and
    // recycles them.
    void unlinkRange(RecordedDraw* first, RecordedDraw* last);
    void recycle(RecordedDraw* node);

    void setBeginHook(std::function<void(ql3dRenderEncoder&)> hook) { beginHook_ = std::move(hook); }
    void setEndHook(std::function<void(ql3dRenderEncoder&)> hook) { endHook_ = std::move(hook); }
    RecordedDraw* head() const { return head_.load(std::memory_order_acquire); }
    RecordedDraw* tail() const { return tail_.load(std::memory_order_acquire); }
    // Nodes made since the queue was made (all kinds).
    uint64_t allocations() const { return allocations_.load(std::memory_order_relaxed); }

    // A lock-free stack of free nodes whose head carries a version count beside the pointer, so that a pop
    // that raced with a pop and push of the same node fails its compare-and-swap (no ABA).
    template <typename T>
    class FreeList {
    public:
        ~FreeList();
        T* pop();
        void push(T* node);

    private:
        static constexpr uint64_t kPointerBits = 48;
        static constexpr uint64_t kPointerMask = (uint64_t{1} << kPointerBits) - 1;
        std::atomic<uint64_t> head_{0};
    };

private:
    template <typename T>
    T* takeFrom(FreeList<T>& list);

    std::atomic<RecordedDraw*> head_{nullptr};
    std::atomic<RecordedDraw*> tail_{nullptr};
    FreeList<RecordedDraw> freeDraws_;
    FreeList<RecordedTextureBinding> freeTextures_;
    FreeList<RecordedBufferBinding> freeBuffers_;
    FreeList<RecordedStreamBinding> freeStreams_;
    std::vector<VertexLayout> workingStreams_;
    std::function<void(ql3dRenderEncoder&)> beginHook_, endHook_;
    std::atomic<uint64_t> allocations_{0};
};

// Three list heads (texture, buffer and stream bindings) that bindings are pushed onto, each node taken from
// the queue's pools: a request's own lists, or any other group of heads a recorder fills.
struct BindingCollector {
    RecordedTextureBinding** textures = nullptr;
    RecordedBufferBinding** buffers = nullptr;
    RecordedStreamBinding** streams = nullptr;
    RecordedDrawQueue* queue = nullptr;
    // A stream node of the queue with the description, the buffer and the offset (bound at vertex buffer
    // slot `index`), pushed at the head of the stream list. Nothing without a queue or a stream head.
    void addStreamBinding(std::shared_ptr<GpuBuffer> buffer, const VertexLayout& description, uint64_t offset,
                          int32_t index);
};

// A model as effect draws see it: one part per draw (its geometry and its own material) and the materials
// that replace a part's own where one is set (indexed like the parts; shorter or null entries: none).
struct RecordedModel {
    struct Part {
        std::shared_ptr<const RecordedGeometry> geometry;
        std::shared_ptr<EffectMaterial> material;
    };
    std::vector<Part> parts;
    std::vector<std::shared_ptr<EffectMaterial>> overrides;
};

// The model's override material for part `index` when one is set, else the part's own; null for an index
// outside the parts.
std::shared_ptr<EffectMaterial> partMaterial(const RecordedModel& model, int32_t index);

// The pending bindings of a draw request: each added binding is taken from the queue and pushed at the
// front of its list (a list holds them in reverse order of addition). The lists go to a recorded draw with
// giveTo (the last draw of a request) or as copies with copyTo (every other draw); what is left is
// recycled with the collector.
class DrawRequest {
public:
    explicit DrawRequest(RecordedDrawQueue& queue) : queue_(&queue) {}
    ~DrawRequest();
    DrawRequest(const DrawRequest&) = delete;
    DrawRequest& operator=(const DrawRequest&) = delete;

    void addTextureBinding(int32_t fragmentStage, std::shared_ptr<GpuTexture> texture, int32_t index);
    void addBufferBinding(int32_t fragmentStage, std::shared_ptr<GpuBuffer> buffer, uint64_t offset, int32_t index);
    // A vertex stream (its description, buffer and offset, bound at slot `index`) through the request's
    // collector.
    void addStreamBinding(std::shared_ptr<GpuBuffer> buffer, const VertexLayout& description, uint64_t offset,
                          int32_t index);
    BindingCollector collector() { return BindingCollector{&textures_, &buffers_, &streams_, queue_}; }
    void copyTo(RecordedDraw& draw) const;
    void giveTo(RecordedDraw& draw);
    RecordedTextureBinding* textures() const { return textures_; }
    RecordedBufferBinding* buffers() const { return buffers_; }
    RecordedStreamBinding* streams() const { return streams_; }
    RecordedDrawQueue& queue() const { return *queue_; }

    // What recordModelParts records: the model, the part (negative: every part) and what every recorded
    // draw receives.
    std::shared_ptr<const RecordedModel> model;
    int32_t partIndex = -1;
    uint64_t featureMask = 1;
    std::shared_ptr<DepthStencilState> depthStencil;

private:
    RecordedDrawQueue* queue_;
    RecordedTextureBinding* textures_ = nullptr;
    RecordedBufferBinding* buffers_ = nullptr;
    RecordedStreamBinding* streams_ = nullptr;
};

// One recorded draw per part of the request's model (the part given, or every part for a negative index),
// appended to the queue's chain in part order: its geometry the part's, its material partMaterial's, the
// request's feature mask and depth-stencil state. Every draw but the last owns copies of the request's
// binding lists (in reverse order, from the queue's pools); the last takes the lists over. A part index past
// the model's parts, or a model of none, records nothing and leaves the bindings with the request. Any
// thread (the queue is lock-free). The draws recorded.
size_t recordModelParts(DrawRequest& request);

} // namespace ql
