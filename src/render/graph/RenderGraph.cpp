#include "render/graph/RenderGraph.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/Log.h"
#include "core/String.h"
#include "core/Time.h"

namespace ql {

namespace {

// What the calling thread does for a graph: set while a worker runs a frame's work.
struct WorkerContext {
    RenderGraph* graph = nullptr;
    GraphPass* pass = nullptr;
    int worker = -1;
};
thread_local WorkerContext tWorker;

std::atomic<bool> gBigBlockNoticeLogged{false};

// The live graphs by block cache number, for the threads' block caches (never destroyed: a thread may end
// after the statics are gone).
std::atomic<uint64_t> gNextGraphBlockCacheId{1};
std::mutex& graphBlockCacheRegistryLock() {
    static auto* lock = new std::mutex();
    return *lock;
}
std::vector<std::pair<uint64_t, RenderGraph*>>& graphBlockCacheRegistry() {
    static auto* graphs = new std::vector<std::pair<uint64_t, RenderGraph*>>();
    return *graphs;
}

const char* passName(const GraphPass* pass) {
    return pass != nullptr && !pass->name().empty() ? pass->name().c_str() : "(unnamed)";
}

const char* resourceName(const ResourceNode* node) {
    return node != nullptr && node->resource != nullptr && !node->resource->name().empty()
               ? node->resource->name().c_str()
               : "(unnamed)";
}

} // namespace

int nextGraphResourceTypeId() {
    static std::atomic<int> counter{1};
    return counter.fetch_add(1);
}

// ---- SubJob

void SubJob::run() {
    if (bodyWithArgument) {
        bodyWithArgument(argument);
    } else if (body) {
        body();
    }
}

// ---- ResourceNode

void ResourceNode::reset() {
    std::lock_guard<std::mutex> lock(mutex);
    done = false;
}

bool ResourceNode::isDone() {
    if (previous != nullptr) {
        return previous->isDone();
    }
    std::lock_guard<std::mutex> lock(mutex);
    return done || imported;
}

bool ResourceNode::wait() {
    if (previous != nullptr) {
        return previous->wait();
    }
    std::unique_lock<std::mutex> lock(mutex);
    if (done || imported) {
        return true;
    }
    RenderGraph* owner = tWorker.graph;
    GraphPass* waiting = tWorker.pass;
    const int worker = tWorker.worker;
    if (owner != nullptr && worker >= 0) {
        // About to block: first run what other passes have spread out (without holding our lock).
        lock.unlock();
        owner->help(worker);
        lock.lock();
    }
    const int64_t t0 = getTimeTicks();
    const auto bound = graph != nullptr ? graph->waitBound() : std::chrono::milliseconds(5000);
    const auto deadline = std::chrono::steady_clock::now() + bound;
    bool ok = true;
    while (!done) {
        // Short slices, so that the bound is checked as it runs out.
        const auto slice = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
        condition.wait_until(lock, slice);
        // A writer still to run or running is waited for, however slow: giving up on it would let this
        // pass (and its readers) go on while the writer still writes. Only a writer that finished without
        // completing the version is given up on, once the bound has run out.
        if (!done && std::chrono::steady_clock::now() >= deadline && (pass == nullptr || pass->executed.load())) {
            ok = false;
            break;
        }
    }
    lock.unlock();
    if (owner != nullptr && waiting != nullptr) {
        PassTimingEvent event;
        event.pass = waiting;
        event.label = waiting->label;
        event.start = t0;
        event.end = getTimeTicks();
        event.worker = worker;
        event.kind = PassTimingEvent::kBlocked;
        owner->addEvent(event);
    }
    if (!ok) {
        reportError(String::format("render graph: pass '%s' gave up waiting for resource '%s': "
                                   "its writer finished without completing it",
                                   passName(waiting), resourceName(this)));
    }
    return ok;
}

void ResourceNode::signal() {
    if (previous != nullptr) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    condition.notify_all();
}

// ---- GraphPass

GraphPass::~GraphPass() {
    reset();
    releaseNodes();
}

void GraphPass::releaseNodes() {
    for (ResourceNode* node : inputs) {
        if (graph != nullptr) {
            graph->destroyNode(node);
        }
    }
    for (ResourceNode* node : outputs) {
        if (graph != nullptr) {
            graph->destroyNode(node);
        }
    }
    inputs.clear();
    outputs.clear();
}

void GraphPass::pushSubJob(SubJob* job) {
    SubJob* head = subJobs.load();
    do {
        job->next.store(head);
    } while (!subJobs.compare_exchange_weak(head, job));
}

void GraphPass::addSubJob(std::function<void(void*)> body, void* argument) {
    if (graph == nullptr) {
        reportError("render graph: sub-job added to a pass outside a graph", true);
        return;
    }
    auto* job = new (graph->allocBlock(sizeof(SubJob))) SubJob();
    job->pass = this;
    job->bodyWithArgument = std::move(body);
    job->argument = argument;
    pushSubJob(job);
}

bool GraphPass::allSubJobsDone() const {
    for (SubJob* job = subJobs.load(); job != nullptr; job = job->next.load()) {
        if (job->state.load() != SubJob::kDone) {
            return false;
        }
    }
    return true;
}

bool GraphPass::hasWaitingSubJobs() const {
    for (SubJob* job = subJobs.load(); job != nullptr; job = job->next.load()) {
        if (job->state.load() == SubJob::kWaiting) {
            return true;
        }
    }
    return false;
}

void GraphPass::runSubJobs(bool waitForAll) {
    for (;;) {
        for (SubJob* job = subJobs.load(); job != nullptr; job = job->next.load()) {
            int expected = SubJob::kWaiting;
            if (job->state.compare_exchange_strong(expected, SubJob::kRunning)) {
                job->run();
                job->state.store(SubJob::kDone);
            }
        }
        if (!waitForAll) {
            return;
        }
        bool allDone = true;
        for (SubJob* job = subJobs.load(); job != nullptr; job = job->next.load()) {
            if (job->state.load() != SubJob::kDone) {
                allDone = false;
                break;
            }
        }
        if (allDone) {
            return;
        }
        std::this_thread::yield();
    }
}

void GraphPass::reset() {
    frameFlag = false;
    workerIndex.store(-1);
    executed.store(false);
    SubJob* job = subJobs.exchange(nullptr);
    while (job != nullptr) {
        SubJob* next = job->next.load();
        job->~SubJob();
        if (graph != nullptr) {
            graph->freeBlock(job);
        }
        job = next;
    }
}

// ---- RenderGraph: construction

struct RenderGraph::ThreadBlockCache {
    uint64_t graphId = 0; // 0: no graph
    BlockHeader* heads[kCachedUnitCounts] = {};
    int32_t counts[kCachedUnitCounts] = {};
    int32_t total = 0;

    ~ThreadBlockCache() { release(); }

    // Gives every block back to its graph's shards, or deletes them when the graph is gone.
    void release() {
        if (graphId == 0) {
            return;
        }
        std::lock_guard<std::mutex> lock(graphBlockCacheRegistryLock());
        RenderGraph* graph = nullptr;
        for (const auto& entry : graphBlockCacheRegistry()) {
            if (entry.first == graphId) {
                graph = entry.second;
            }
        }
        for (int i = 0; i < kCachedUnitCounts; ++i) {
            while (BlockHeader* block = heads[i]) {
                heads[i] = block->next.load(std::memory_order_relaxed);
                if (graph != nullptr) {
                    graph->pushFree(block, static_cast<uint64_t>(i + 1));
                } else {
                    ::operator delete(block);
                }
            }
            counts[i] = 0;
        }
        total = 0;
        graphId = 0;
    }
};

RenderGraph::ThreadBlockCache& RenderGraph::threadBlockCache() {
    thread_local ThreadBlockCache cache;
    return cache;
}


RenderGraph::RenderGraph(int workerCount, const char* threadName)
    : RenderGraph(workerCount, threadName, [] { return std::make_unique<TaskQueue>(); }) {}

RenderGraph::RenderGraph(int workerCount, const char* threadName,
                         const std::function<std::unique_ptr<TaskQueue>()>& makeQueue)
    : blockCacheId_(gNextGraphBlockCacheId.fetch_add(1, std::memory_order_relaxed)) {
    {
        std::lock_guard<std::mutex> lock(graphBlockCacheRegistryLock());
        graphBlockCacheRegistry().emplace_back(blockCacheId_, this);
    }
    const int count = std::max(0, workerCount);
    for (auto& shard : freeLists_) {
        for (auto& head : shard.heads) {
            head.store(0);
        }
    }
    workerCurrentPass_ = std::make_unique<std::atomic<GraphPass*>[]>(static_cast<size_t>(std::max(1, count)));
    for (int i = 0; i < count; ++i) {
        workerCurrentPass_[i].store(nullptr);
        std::unique_ptr<TaskQueue> queue = makeQueue();
        std::thread thread = queue != nullptr ? queue->startThread(threadName) : std::thread();
        if (!thread.joinable()) {
            // A worker that never runs would never finish a frame: leave it out.
            reportError(String::format("render graph: worker %d of %d did not start and is left out", i + 1, count));
            continue;
        }
        const int worker = static_cast<int>(queues_.size());
        queues_.push_back(std::move(queue));
        threads_.push_back(std::move(thread));
        // One long-lived task per worker takes every frame, so that starting a frame allocates nothing.
        queues_.back()->post([this, worker] { workerMain(worker); });
    }
}

RenderGraph::~RenderGraph() {
    clear(); // waits for a running frame
    {
        std::lock_guard<std::mutex> lock(frameMutex_);
        stopWorkers_ = true;
    }
    frameStart_.notify_all();
    for (size_t i = 0; i < queues_.size(); ++i) {
        queues_[i]->requestStop();
        if (threads_[i].joinable()) {
            threads_[i].join();
        }
    }
    while (!services_.empty()) {
        services_.pop_back();
    }
    // The workers gave their cached blocks back as they ended; this thread gives back its own, then no
    // other thread finds the graph any more (one that still caches its blocks deletes them itself).
    ThreadBlockCache& cache = threadBlockCache();
    if (cache.graphId == blockCacheId_) {
        cache.release();
    }
    {
        std::lock_guard<std::mutex> registryLock(graphBlockCacheRegistryLock());
        auto& graphs = graphBlockCacheRegistry();
        graphs.erase(std::remove_if(graphs.begin(), graphs.end(),
                                    [this](const auto& entry) { return entry.first == blockCacheId_; }),
                     graphs.end());
    }
    for (auto& shard : freeLists_) {
        for (auto& list : shard.heads) {
            BlockHeader* block = headPointer(list.load());
            while (block != nullptr) {
                BlockHeader* next = block->next.load();
                ::operator delete(block);
                block = next;
            }
            list.store(0);
        }
    }
    std::lock_guard<std::recursive_mutex> lock(bigBlockLock_);
    while (bigBlocks_ != nullptr) {
        BlockHeader* next = bigBlocks_->next.load();
        ::operator delete(bigBlocks_);
        bigBlocks_ = next;
    }
}

// ---- Building

GraphResource* RenderGraph::addResource(std::unique_ptr<GraphResource> resource) {
    if (resource == nullptr) {
        reportError("render graph: no resource to add", true);
        return nullptr;
    }
    resources_.push_back(std::move(resource));
    return resources_.back().get();
}

ResourceNode* RenderGraph::makeNode(GraphResource* resource, GraphPass* pass, bool isRead, ResourceNode* previous) {
    auto* node = new (allocBlock(sizeof(ResourceNode))) ResourceNode();
    node->resource = resource;
    node->resourceTypeId = resource != nullptr ? resource->typeId() : 0;
    node->pass = pass;
    node->isRead = isRead;
    node->previous = previous;
    node->graph = this;
    return node;
}

void RenderGraph::destroyNode(ResourceNode* node) {
    if (node == nullptr) {
        return;
    }
    node->~ResourceNode();
    freeBlock(node);
}

ResourceNode* RenderGraph::importResource(GraphResource* resource) {
    if (resource == nullptr) {
        reportError("render graph: no resource to import", true);
        return nullptr;
    }
    ResourceNode* node = makeNode(resource, nullptr, false, nullptr);
    node->imported = true;
    importedNodes_.push_back(node);
    allNodes_.push_back(node);
    return node;
}

RenderGraphService* RenderGraph::addService(std::unique_ptr<RenderGraphService> service) {
    if (service == nullptr) {
        return nullptr;
    }
    services_.push_back(std::move(service));
    return services_.back().get();
}

RenderGraphService* RenderGraph::findService(const char* name, bool reportMiss) const {
    const char* wanted = name != nullptr ? name : "";
    for (const auto& service : services_) {
        if (std::strcmp(wanted, service->name()) == 0) {
            return service.get();
        }
    }
    if (reportMiss) {
        reportError(String::format("render graph: no service named '%s'", wanted));
    }
    return nullptr;
}

void RenderGraph::addPass(std::unique_ptr<GraphPass> pass) {
    if (pass == nullptr) {
        return;
    }
    pass->graph = this;
    pass->committed_ = true;
    sortedPasses_.push_back(pass.get());
    allNodes_.insert(allNodes_.end(), pass->inputs.begin(), pass->inputs.end());
    allNodes_.insert(allNodes_.end(), pass->outputs.begin(), pass->outputs.end());
    passes_.push_back(std::move(pass));
}

void RenderGraph::registerBuilding(GraphPass* pass) {
    building_.push_back(pass);
}

void RenderGraph::unregisterBuilding(GraphPass* pass, bool abandoned) {
    building_.erase(std::remove(building_.begin(), building_.end(), pass), building_.end());
    if (!abandoned) {
        return;
    }
    // Reads of a version the abandoned pass would have written now read nothing: build() refuses them.
    auto detach = [pass](GraphPass* other) {
        for (ResourceNode* input : other->inputs) {
            if (input->previous != nullptr && input->previous->pass == pass) {
                input->previous = nullptr;
            }
        }
    };
    for (auto& other : passes_) {
        detach(other.get());
    }
    for (GraphPass* other : building_) {
        detach(other);
    }
}

bool RenderGraph::build() {
    if (refused_) {
        return false;
    }
    if (sorted_) {
        return true;
    }
    // Every read must find a version this graph has: imported here or written by a committed pass.
    for (auto& pass : passes_) {
        for (ResourceNode* input : pass->inputs) {
            const ResourceNode* version = input->previous;
            bool ok = false;
            if (version != nullptr && version->graph == this) {
                if (version->imported) {
                    ok = std::find(importedNodes_.begin(), importedNodes_.end(), version) != importedNodes_.end();
                } else {
                    ok = version->pass != nullptr && version->pass->graph == this && version->pass->committed_;
                }
            }
            if (!ok) {
                reportError(String::format("render graph: pass '%s' reads a version of '%s' that no pass writes",
                                           passName(pass.get()), resourceName(input)));
                refused_ = true;
                return false;
            }
        }
    }
    // Depth-first, post-order: every pass after the producers of what it reads; unrelated passes keep
    // insertion order. A pass met again while still on the path depends on itself.
    enum : uint8_t { kUnseen = 0, kOnPath = 1, kPlaced = 2 };
    std::vector<uint8_t> mark(passes_.size(), kUnseen);
    for (auto& pass : passes_) {
        pass->visited = false;
    }
    // Every producer is a committed pass of this graph (checked above), so it has a slot.
    std::vector<std::pair<const GraphPass*, size_t>> slots;
    slots.reserve(passes_.size());
    for (size_t i = 0; i < passes_.size(); ++i) {
        slots.emplace_back(passes_[i].get(), i);
    }
    std::sort(slots.begin(), slots.end());
    auto slotOf = [&slots](const GraphPass* pass) -> size_t {
        return std::lower_bound(slots.begin(), slots.end(), std::make_pair(pass, size_t(0)))->second;
    };
    sortedPasses_.clear();
    struct Frame {
        size_t pass;
        size_t nextInput;
    };
    std::vector<Frame> stack;
    for (size_t root = 0; root < passes_.size(); ++root) {
        if (mark[root] != kUnseen) {
            continue;
        }
        stack.push_back({root, 0});
        mark[root] = kOnPath;
        while (!stack.empty()) {
            Frame& top = stack.back();
            GraphPass* pass = passes_[top.pass].get();
            if (top.nextInput < pass->inputs.size()) {
                const ResourceNode* version = pass->inputs[top.nextInput++]->previous;
                if (version->pass == nullptr) {
                    continue; // imported
                }
                const size_t producer = slotOf(version->pass);
                if (mark[producer] == kOnPath) {
                    reportError(String::format("render graph: pass '%s' depends on itself through '%s'",
                                               passName(pass), resourceName(version)));
                    refused_ = true;
                    sortedPasses_.clear();
                    return false;
                }
                if (mark[producer] == kUnseen) {
                    mark[producer] = kOnPath;
                    stack.push_back({producer, 0});
                }
                continue;
            }
            mark[top.pass] = kPlaced;
            pass->visited = true;
            sortedPasses_.push_back(pass);
            stack.pop_back();
        }
    }
    sorted_ = true;
    return true;
}

// ---- Frames

bool RenderGraph::frameRunning() {
    std::lock_guard<std::mutex> lock(frameMutex_);
    return frameRunning_;
}

bool RenderGraph::waitForWorkers(std::chrono::milliseconds bound) {
    std::unique_lock<std::mutex> lock(frameMutex_);
    return frameEnd_.wait_for(lock, bound, [this] { return !frameRunning_; });
}

bool RenderGraph::waitForFrame(std::chrono::milliseconds bound) {
    if (waitForWorkers(bound)) {
        return true;
    }
    reportError(String::format("render graph: frame still running after %lld ms",
                               static_cast<long long>(bound.count())));
    return false;
}

bool RenderGraph::runFrame() {
    if (!waitForFrame(waitBound())) {
        return false;
    }
    freeEvents();
    if (!build()) {
        return false;
    }
    for (GraphPass* pass : sortedPasses_) {
        pass->reset();
    }
    for (ResourceNode* node : allNodes_) {
        node->reset();
    }
    for (auto& service : services_) {
        service->beginFrame();
    }
    activeWorkers_.store(static_cast<int>(queues_.size()));
    nextPassIndex_.store(0);
    if (queues_.empty()) {
        return true; // no worker to run a pass
    }
    {
        std::lock_guard<std::mutex> lock(frameMutex_);
        frameRunning_ = true;
        ++frameGeneration_;
    }
    frameStart_.notify_all();
    return true;
}

void RenderGraph::workerMain(int worker) {
    uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(frameMutex_);
            frameStart_.wait(lock, [&] { return stopWorkers_ || frameGeneration_ != seen; });
            if (frameGeneration_ == seen) {
                return; // stopped
            }
            seen = frameGeneration_;
        }
        runWorker(worker);
    }
}

void RenderGraph::runWorker(int worker) {
    tWorker.graph = this;
    tWorker.worker = worker;
    help(worker);
    const int count = static_cast<int>(sortedPasses_.size());
    for (int i = nextPassIndex_.fetch_add(1); i < count; i = nextPassIndex_.fetch_add(1)) {
        GraphPass* pass = sortedPasses_[static_cast<size_t>(i)];
        workerCurrentPass_[worker].store(pass);
        tWorker.pass = pass;
        const int label = pass->label;
        const int64_t t0 = getTimeTicks();
        pass->workerIndex.store(worker);
        pass->execute();
        pass->workerIndex.store(-1);
        pass->executed.store(true);
        PassTimingEvent event;
        event.pass = pass;
        event.label = label;
        event.start = t0;
        event.end = getTimeTicks();
        event.worker = worker;
        event.kind = PassTimingEvent::kExecuted;
        addEvent(event);
        tWorker.pass = nullptr;
        workerCurrentPass_[worker].store(nullptr);
        help(worker);
    }
    tWorker = WorkerContext{};
    if (activeWorkers_.fetch_sub(1) == 1) {
        finishFrameWork();
    }
}

void RenderGraph::finishFrameWork() {
    for (auto& resource : resources_) {
        resource->release();
    }
    {
        std::lock_guard<std::mutex> lock(frameMutex_);
        frameRunning_ = false;
    }
    frameEnd_.notify_all();
}

bool RenderGraph::help(int worker) {
    bool ran = false;
    const int count = workerCount();
    for (int w = 0; w < count; ++w) {
        GraphPass* pass = workerCurrentPass_[w].load();
        if (pass == nullptr || pass->allSubJobsDone()) {
            continue;
        }
        const int64_t t0 = getTimeTicks();
        pass->runSubJobs(false);
        ran = true;
        PassTimingEvent event;
        event.pass = pass;
        event.label = pass->label;
        event.start = t0;
        event.end = getTimeTicks();
        event.worker = worker;
        event.kind = PassTimingEvent::kHelped;
        addEvent(event);
    }
    return ran;
}

void RenderGraph::clear() {
    // A running frame is waited for, however long its passes take.
    waitForWorkers(std::chrono::hours(24 * 365));
    freeEvents();
    for (auto& resource : resources_) {
        resource->release();
    }
    while (!resources_.empty()) {
        resources_.pop_back();
    }
    sortedPasses_.clear();
    while (!passes_.empty()) {
        passes_.pop_back();
    }
    sorted_ = false;
    refused_ = false;
    nextPassIndex_.store(0);
    for (ResourceNode* node : importedNodes_) {
        destroyNode(node);
    }
    importedNodes_.clear();
    allNodes_.clear();
}

// ---- Sub-jobs from pass bodies

GraphPass* RenderGraph::currentPass() const {
    return tWorker.graph == this ? tWorker.pass : nullptr;
}

bool RenderGraph::addSubJob(std::function<void()> body) {
    GraphPass* pass = currentPass();
    if (pass == nullptr) {
        reportError("render graph: sub-job added outside a running pass", true);
        return false;
    }
    auto* job = new (allocBlock(sizeof(SubJob))) SubJob();
    job->pass = pass;
    job->body = std::move(body);
    pass->pushSubJob(job);
    return true;
}

void RenderGraph::runCurrentSubJobs() {
    if (GraphPass* pass = currentPass()) {
        pass->runSubJobs(true);
    }
}

// ---- Queries

void RenderGraph::collectNodes(std::vector<ResourceNode*>& out) const {
    out.insert(out.end(), allNodes_.begin(), allNodes_.end());
}

void RenderGraph::collectNodesByTag(int tag, std::vector<ResourceNode*>& out) const {
    for (ResourceNode* node : allNodes_) {
        if (node->tag == tag) {
            out.push_back(node);
        }
    }
}

void RenderGraph::collectNodesByResourceTag(int tag, std::vector<ResourceNode*>& out) const {
    for (ResourceNode* node : allNodes_) {
        if (node->resource != nullptr && node->resource->tag == tag) {
            out.push_back(node);
        }
    }
}

void RenderGraph::forEachEvent(const std::function<void(const PassTimingEvent&)>& visit) const {
    for (PassTimingEvent* event = events_.load(); event != nullptr; event = event->next.load()) {
        visit(*event);
    }
}

// ---- Block allocator and events

size_t RenderGraph::unitsOf(void* block) {
    auto* header = reinterpret_cast<BlockHeader*>(static_cast<char*>(block) - kBlockHeader);
    return static_cast<size_t>(header->units);
}

int RenderGraph::currentShard() {
    static std::atomic<int> nextShard{0};
    thread_local const int shard = nextShard.fetch_add(1, std::memory_order_relaxed) % kFreeListShards;
    return shard;
}

RenderGraph::BlockHeader* RenderGraph::popFree(std::atomic<uint64_t>& list) {
    uint64_t head = list.load();
    while (headPointer(head) != nullptr) {
        BlockHeader* top = headPointer(head);
        // The block stays the graph's until the graph dies, so reading a link that went stale is harmless;
        // the change count makes the exchange fail then.
        const uint64_t next = reinterpret_cast<uint64_t>(top->next.load()) | ((head + (uint64_t(1) << 48)) & ~kPointerMask);
        if (list.compare_exchange_weak(head, next)) {
            return top;
        }
    }
    return nullptr;
}

void* RenderGraph::allocBlock(size_t size) {
    const size_t units = size == 0 ? 1 : (size + kBlockUnit - 1) / kBlockUnit;
    BlockHeader* block = nullptr;
    if (units <= kCachedUnitCounts) {
        ThreadBlockCache& cache = threadBlockCache();
        BlockHeader* cached = cache.heads[units - 1];
        if (cached != nullptr && cache.graphId == blockCacheId_) [[likely]] {
            cache.heads[units - 1] = cached->next.load(std::memory_order_relaxed);
            --cache.counts[units - 1];
            --cache.total;
            cached->next.store(nullptr, std::memory_order_relaxed);
            return reinterpret_cast<char*>(cached) + kBlockHeader;
        }
        const int own = currentShard();
        for (int i = 0; i < kFreeListShards && block == nullptr; ++i) {
            block = popFree(freeLists_[(own + i) % kFreeListShards].heads[units - 1]);
        }
    } else {
        if (!gBigBlockNoticeLogged.exchange(true)) {
            debugLog("render graph: a request above 512 bytes goes through the locked block list");
        }
        std::lock_guard<std::recursive_mutex> lock(bigBlockLock_);
        BlockHeader* before = nullptr;
        for (BlockHeader* at = bigBlocks_; at != nullptr; before = at, at = at->next.load()) {
            if (at->units == units) {
                block = at;
                if (before == nullptr) {
                    bigBlocks_ = at->next.load();
                } else {
                    before->next.store(at->next.load());
                }
                break;
            }
        }
    }
    if (block == nullptr) {
        block = static_cast<BlockHeader*>(::operator new(units * kBlockUnit + kBlockHeader));
        block->units = units;
    }
    block->next.store(nullptr);
    return reinterpret_cast<char*>(block) + kBlockHeader;
}

void RenderGraph::freeBlock(void* pointer) {
    if (pointer == nullptr) {
        return;
    }
    auto* block = reinterpret_cast<BlockHeader*>(static_cast<char*>(pointer) - kBlockHeader);
    const uint64_t units = block->units;
    if (units <= kCachedUnitCounts) {
        ThreadBlockCache& cache = threadBlockCache();
        if (cache.graphId != blockCacheId_ && cache.total == 0) {
            cache.graphId = blockCacheId_; // an empty cache goes to the graph it is offered blocks of
        }
        if (cache.graphId == blockCacheId_ && cache.counts[units - 1] < kThreadCachedBlocks) [[likely]] {
            block->next.store(cache.heads[units - 1], std::memory_order_relaxed);
            cache.heads[units - 1] = block;
            ++cache.counts[units - 1];
            ++cache.total;
            return;
        }
        pushFree(block, units);
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(bigBlockLock_);
    block->next.store(bigBlocks_);
    bigBlocks_ = block;
}

void RenderGraph::pushFree(BlockHeader* block, uint64_t units) {
    std::atomic<uint64_t>& list = freeLists_[currentShard()].heads[units - 1];
    uint64_t head = list.load();
    uint64_t next;
    do {
        block->next.store(headPointer(head));
        next = reinterpret_cast<uint64_t>(block) | ((head + (uint64_t(1) << 48)) & ~kPointerMask);
    } while (!list.compare_exchange_weak(head, next));
}

void RenderGraph::addEvent(const PassTimingEvent& record) {
    auto* event = new (allocBlock(sizeof(PassTimingEvent))) PassTimingEvent();
    event->pass = record.pass;
    event->label = record.label;
    event->start = record.start;
    event->end = record.end;
    event->worker = record.worker;
    event->kind = record.kind;
    PassTimingEvent* head = events_.load();
    do {
        event->next.store(head);
    } while (!events_.compare_exchange_weak(head, event));
}

void RenderGraph::freeEvents() {
    PassTimingEvent* event = events_.exchange(nullptr);
    while (event != nullptr) {
        PassTimingEvent* next = event->next.load();
        event->~PassTimingEvent();
        freeBlock(event);
        event = next;
    }
}

} // namespace ql
