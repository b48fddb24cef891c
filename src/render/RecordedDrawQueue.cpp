/*
 * Moves draws from a request's binding lists onto the queue's chain, encodes them and puts their
 * nodes back for reuse. recordModelParts takes a draw per part, fills it and hands it the bindings
 * a DrawRequest has collected; replay walks the chain from the head and recycles each draw once it
 * is encoded. Nodes come out of the pools through takeFrom and go back through recycle. Recording
 * must be finished before replay, unlinkRange or the queue's destructor runs, since these change
 * the chain with plain loads and stores instead of a compare-and-swap.
 */
#include "render/RecordedDrawQueue.h"

#include "render/EffectMaterial.h"
#include "render/device/GpuResource.h"
#include "render/device/RenderEncoder.h"

namespace ql {

// Deletes the nodes still on the stack. After the first load nothing here is atomic, so no thread
// may still push or pop.
template <typename T>
RecordedDrawQueue::FreeList<T>::~FreeList() {
    auto* node = reinterpret_cast<T*>(head_.load(std::memory_order_acquire) & kPointerMask);
    while (node != nullptr) {
        T* next = node->next;
        delete node;
        node = next;
    }
}

// Takes the top node, or null when the stack is empty. A failed swap stores the current head into
// `head`, so a retry needs no further load.
template <typename T>
T* RecordedDrawQueue::FreeList<T>::pop() {
    uint64_t head = head_.load(std::memory_order_acquire);
    for (;;) {
        auto* node = reinterpret_cast<T*>(head & kPointerMask);
        if (node == nullptr) return nullptr;
        // The node may have been popped and reused meanwhile: its next link is then stale, but the version
        // in the head has moved on and the swap below fails.
        const auto next = reinterpret_cast<uint64_t>(node->next);
        // The version fills the 16 bits above the pointer and moves on with each successful pop or
        // push: a head at version 7 becomes version 8, even if the same node is back on top.
        const uint64_t version = (head >> kPointerBits) + 1;
        if (head_.compare_exchange_weak(head, next | (version << kPointerBits), std::memory_order_acq_rel,
                                        std::memory_order_acquire))
            return node;
    }
}

template <typename T>
void RecordedDrawQueue::FreeList<T>::push(T* node) {
    uint64_t head = head_.load(std::memory_order_acquire);
    for (;;) {
        // Written again on each try, because after a failed swap another node may be on top.
        node->next = reinterpret_cast<T*>(head & kPointerMask);
        const uint64_t version = (head >> kPointerBits) + 1;
        // The address is combined unmasked, so it has to fit in the low 48 bits or it would spill
        // into the version.
        if (head_.compare_exchange_weak(head, reinterpret_cast<uint64_t>(node) | (version << kPointerBits),
                                        std::memory_order_acq_rel, std::memory_order_acquire))
            return;
    }
}

// Hands out a pooled node, or a new one when the list is empty, reset either way. The reset also
// clears the `next` link left by push, which would otherwise lead from a binding list into the
// free list.
template <typename T>
T* RecordedDrawQueue::takeFrom(FreeList<T>& list) {
    T* node = list.pop();
    if (node == nullptr) {
        node = new T();
        allocations_.fetch_add(1, std::memory_order_relaxed);
    }
    *node = T{}; // the reset state
    return node;
}

// Draws still on the chain are recycled, not deleted: their nodes land in the free lists, whose
// destructors run after this body and delete them.
RecordedDrawQueue::~RecordedDrawQueue() {
    RecordedDraw* node = head();
    while (node != nullptr) {
        RecordedDraw* next = node->next;
        recycle(node);
        node = next;
    }
}

RecordedDraw* RecordedDrawQueue::takeDraw() {
    RecordedDraw* node = takeFrom(freeDraws_);
    RecordedDraw* previous = tail_.load(std::memory_order_acquire);
    // The tail swap fixes the draw's place in the order. Concurrent recorders each get a different
    // `previous`, so just one of them writes that node's `next`; a null `previous` means the chain
    // was empty and this draw is also its head.
    while (!tail_.compare_exchange_weak(previous, node, std::memory_order_acq_rel, std::memory_order_acquire)) {
    }
    if (previous != nullptr) {
        node->previous = previous;
        previous->next = node;
    } else {
        head_.store(node, std::memory_order_release);
    }
    return node;
}

RecordedDraw* RecordedDrawQueue::takeDrawNode() { return takeFrom(freeDraws_); }

RecordedTextureBinding* RecordedDrawQueue::takeTextureBinding() { return takeFrom(freeTextures_); }
RecordedBufferBinding* RecordedDrawQueue::takeBufferBinding() { return takeFrom(freeBuffers_); }
RecordedStreamBinding* RecordedDrawQueue::takeStreamBinding(const VertexLayout& description) {
    RecordedStreamBinding* node = takeFrom(freeStreams_);
    node->description = description;
    return node;
}

// Returns a draw and its three binding lists to the pools. The reset wipes the draw's own links
// too, so a caller walking the chain must read `next` beforehand.
void RecordedDrawQueue::recycle(RecordedDraw* node) {
    if (node == nullptr) return;
    for (RecordedTextureBinding* t = node->textures; t != nullptr;) {
        // Read before the push, which points the node's `next` into the free list.
        RecordedTextureBinding* next = t->next;
        // Dropped here so that an idle node in the pool does not keep the texture alive.
        t->texture.reset();
        freeTextures_.push(t);
        t = next;
    }
    for (RecordedBufferBinding* b = node->buffers; b != nullptr;) {
        RecordedBufferBinding* next = b->next;
        b->buffer.reset();
        freeBuffers_.push(b);
        b = next;
    }
    for (RecordedStreamBinding* s = node->streams; s != nullptr;) {
        RecordedStreamBinding* next = s->next;
        s->reset();
        freeStreams_.push(s);
        s = next;
    }
    *node = RecordedDraw{};
    // The reset above has also released the draw's references to its geometry, material and
    // depth-stencil state.
    freeDraws_.push(node);
}

void RecordedGeometry::bindStreams(ql3dRenderEncoder& encoder) const {
    for (const Stream& s : streams)
        if (s.buffer) encoder.setVertexBuffer(s.buffer, s.offset, static_cast<uint32_t>(s.index));
}

void RecordedDrawQueue::replay(ql3dRenderEncoder& encoder, UploadBufferPool& uploads) {
    if (beginHook_) beginHook_(encoder);
    // Used just to compare addresses. It starts null, so the first state found is set, and a draw
    // without a state makes no call: states A, A, none, B give two calls.
    const DepthStencilState* lastDepthStencil = nullptr;
    RecordedDraw* node = head_.load(std::memory_order_acquire);
    while (node != nullptr) {
        if (node->depthStencil && node->depthStencil.get() != lastDepthStencil) {
            encoder.setDepthStencilState(node->depthStencil);
            lastDepthStencil = node->depthStencil.get();
        }
        for (const RecordedTextureBinding* t = node->textures; t != nullptr; t = t->next) {
            if (t->fragmentStage != 0) {
                encoder.setFragmentTexture(t->texture, static_cast<uint32_t>(t->index));
            } else {
                encoder.setVertexTexture(t->texture, static_cast<uint32_t>(t->index));
            }
        }
        for (const RecordedBufferBinding* b = node->buffers; b != nullptr; b = b->next) {
            if (b->fragmentStage != 0) {
                encoder.setFragmentUniformBuffer(b->buffer, b->offset, static_cast<uint32_t>(b->index));
            } else {
                encoder.setVertexUniformBuffer(b->buffer, b->offset, static_cast<uint32_t>(b->index));
            }
        }
        // Collects the vertex layouts for this draw: the geometry's first, then those of the
        // draw's own streams. The material is bound after both steps because it takes the finished
        // list.
        workingStreams_.clear();
        if (node->geometry) {
            workingStreams_ = node->geometry->streamDescriptions;
            node->geometry->bindStreams(encoder);
        }
        for (const RecordedStreamBinding* s = node->streams; s != nullptr; s = s->next) {
            // A stream without a buffer contributes no layout either.
            if (!s->buffer) continue;
            workingStreams_.push_back(s->description);
            encoder.setVertexBuffer(s->buffer, s->offset, static_cast<uint32_t>(s->index));
        }
        if (node->material) node->material->bind(encoder, workingStreams_, node->featureMask, uploads);
        const RecordedGeometry* g = node->geometry.get();
        // Without an index buffer or indices nothing is drawn, though the bindings and the
        // material have already been set on the encoder.
        if (g != nullptr && g->indexBuffer && g->indexCount > 0)
            encoder.drawIndexed(static_cast<uint32_t>(g->primitive), static_cast<uint32_t>(g->indexCount),
                                static_cast<uint32_t>(g->indexType), g->indexBuffer, g->firstIndex, 1);
        workingStreams_.clear();
        RecordedDraw* next = node->next;
        recycle(node);
        node = next;
    }
    // The nodes are back in the pool by now. With a null tail the next takeDraw starts a new chain
    // and sets the head again.
    head_.store(nullptr, std::memory_order_release);
    tail_.store(nullptr, std::memory_order_release);
    if (endHook_) endHook_(encoder);
}

// With a chain A, B, C, D, unlinkRange(B, D) links A and D to each other and recycles B and C. An
// empty range or a null `first` changes nothing.
void RecordedDrawQueue::unlinkRange(RecordedDraw* first, RecordedDraw* last) {
    if (first == nullptr || first == last) return;
    RecordedDraw* before = first->previous;
    if (before != nullptr) {
        before->next = last;
    } else {
        head_.store(last, std::memory_order_release);
    }
    if (last != nullptr) {
        last->previous = before;
    } else {
        tail_.store(before, std::memory_order_release);
    }
    // Runs after the neighbours are joined, since recycling wipes the links of the removed nodes.
    for (RecordedDraw* node = first; node != nullptr && node != last;) {
        RecordedDraw* next = node->next;
        recycle(node);
        node = next;
    }
}

// The queue must outlive the request, because leftover bindings go back through it.
DrawRequest::~DrawRequest() {
    // Bindings never handed to a draw go back to the pool with an empty draw node.
    if (textures_ == nullptr && buffers_ == nullptr && streams_ == nullptr) return;
    RecordedDraw* node = queue_->takeDrawNode();
    giveTo(*node);
    queue_->recycle(node);
}

void DrawRequest::addTextureBinding(int32_t fragmentStage, std::shared_ptr<GpuTexture> texture, int32_t index) {
    RecordedTextureBinding* b = queue_->takeTextureBinding();
    b->fragmentStage = fragmentStage;
    b->texture = std::move(texture);
    b->index = index;
    // Pushing at the front needs no walk: adding slots 0, 1, 2 gives the list 2, 1, 0.
    b->next = textures_;
    textures_ = b;
}

void DrawRequest::addBufferBinding(int32_t fragmentStage, std::shared_ptr<GpuBuffer> buffer, uint64_t offset,
                                   int32_t index) {
    RecordedBufferBinding* b = queue_->takeBufferBinding();
    b->fragmentStage = fragmentStage;
    b->buffer = std::move(buffer);
    b->offset = offset;
    b->index = index;
    b->next = buffers_;
    buffers_ = b;
}

void DrawRequest::addStreamBinding(std::shared_ptr<GpuBuffer> buffer, const VertexLayout& description, uint64_t offset,
                                   int32_t index) {
    // The collector holds the addresses of this request's list heads, so the push changes the
    // request itself, and a collector must not be used after its request is gone.
    collector().addStreamBinding(std::move(buffer), description, offset, index);
}

void BindingCollector::addStreamBinding(std::shared_ptr<GpuBuffer> buffer, const VertexLayout& description,
                                        uint64_t offset, int32_t index) {
    if (queue == nullptr || streams == nullptr) return;
    RecordedStreamBinding* b = queue->takeStreamBinding(description);
    b->buffer = std::move(buffer);
    b->offset = offset;
    b->index = index;
    b->next = *streams;
    *streams = b;
}

// Leaves `index` and `next` alone: takeFrom resets the whole node before its next use.
void RecordedStreamBinding::reset() {
    buffer.reset();
    offset = 0;
    description = VertexLayout{};
}

std::shared_ptr<EffectMaterial> partMaterial(const RecordedModel& model, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= model.parts.size()) return nullptr;
    const size_t i = static_cast<size_t>(index);
    // With three parts and the overrides {null, M}, part 1 gets M, while parts 0 and 2 keep their
    // own materials.
    if (i < model.overrides.size() && model.overrides[i]) return model.overrides[i];
    return model.parts[i].material;
}

size_t recordModelParts(DrawRequest& request) {
    if (!request.model) return 0;
    const RecordedModel& model = *request.model;
    const size_t count = model.parts.size();
    size_t first = 0, end = count;
    if (request.partIndex >= 0) {
        first = static_cast<size_t>(request.partIndex);
        end = first + 1;
    }
    // For three parts, index 2 gives the range 2 to 3 and one draw; index 3 gives an end of 4,
    // past the count, and stops here before any node is taken.
    if (first >= end || end > count) return 0;
    RecordedDrawQueue& queue = request.queue();
    for (size_t i = first; i < end; ++i) {
        // The draw joins the chain before its fields are filled, so a replay must wait until this
        // function has returned.
        RecordedDraw* draw = queue.takeDraw();
        draw->geometry = model.parts[i].geometry;
        draw->material = partMaterial(model, static_cast<int32_t>(i));
        draw->featureMask = request.featureMask;
        draw->depthStencil = request.depthStencil;
        // The hand-over comes last because it empties the request's lists; a second call with the
        // same request would record draws without bindings.
        if (i + 1 < end) {
            request.copyTo(*draw);
        } else {
            request.giveTo(*draw);
        }
    }
    return end - first;
}

namespace {
// Pushes a copy of every node of `from` (taken from the pool) at the front of `to`.
template <typename T, typename Take>
void recordedCopyBindings(const T* from, T*& to, Take take) {
    for (; from != nullptr; from = from->next) {
        T* copy = take();
        *copy = *from;
        // The assignment also copied the source's `next`, which points into the request's list, so
        // it must be replaced.
        copy->next = to;
        to = copy;
    }
}
} // namespace

void DrawRequest::copyTo(RecordedDraw& draw) const {
    recordedCopyBindings(textures_, draw.textures, [this] { return queue_->takeTextureBinding(); });
    recordedCopyBindings(buffers_, draw.buffers, [this] { return queue_->takeBufferBinding(); });
    // The empty layout is a placeholder: the copy overwrites it with the source's description.
    recordedCopyBindings(streams_, draw.streams, [this] { return queue_->takeStreamBinding(VertexLayout{}); });
}

// Overwrites the draw's list heads, so the draw must not hold bindings yet, or their nodes would
// be lost to the pool.
void DrawRequest::giveTo(RecordedDraw& draw) {
    draw.textures = textures_;
    draw.buffers = buffers_;
    draw.streams = streams_;
    textures_ = nullptr;
    buffers_ = nullptr;
    streams_ = nullptr;
}

} // namespace ql
