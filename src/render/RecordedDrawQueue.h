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
    void copyTo(RecordedDraw& draw) const;
    void giveTo(RecordedDraw& draw);
    RecordedTextureBinding* textures() const { return textures_; }
    RecordedBufferBinding* buffers() const { return buffers_; }

private:
    RecordedDrawQueue* queue_;
    RecordedTextureBinding* textures_ = nullptr;
    RecordedBufferBinding* buffers_ = nullptr;
    RecordedStreamBinding* streams_ = nullptr;
};

} // namespace ql
