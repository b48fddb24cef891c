#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/Task.h"

// The frame's render graph: passes that read and write versioned resources, run in dependency order on the
// graph's own worker threads while the main thread goes on with the frame. Nodes, sub-jobs and timing
// events come from the graph's block allocator, so a steady frame does not touch the heap.

namespace ql {

class GraphPass;
class TokenResource;
class TransientBuffer;
class RenderGraph;

// A resource the graph's passes read and write. The graph owns every resource added to it; release() is
// called once per frame by the worker that finishes the frame's last pass, and again before deletion.
class GraphResource {
public:
    explicit GraphResource(std::string name = {}, int typeId = 0) : name_(std::move(name)), typeId_(typeId) {}
    virtual ~GraphResource() = default;
    GraphResource(const GraphResource&) = delete;
    GraphResource& operator=(const GraphResource&) = delete;

    // Gives transient backings back to their pools. The default keeps everything.
    virtual void release() {}

    const std::string& name() const { return name_; }
    int typeId() const { return typeId_; }
    int tag = 0;

private:
    std::string name_;
    int typeId_;
};

// The kind id of a resource class: distinct per class, stable for the run, taken on first use.
int nextGraphResourceTypeId();
template <typename T>
int graphResourceTypeId() {
    static const int id = nextGraphResourceTypeId();
    return id;
}

// A named object the graph owns and ticks at the start of every frame (main thread); resources find
// the one they need by name.
class RenderGraphService {
public:
    virtual ~RenderGraphService() = default;
    virtual const char* name() const = 0;
    virtual void beginFrame() {}
    // Two further hooks a service may fill; the graph's own services leave them empty and the graph does
    // not call them.
    virtual void serviceHookA() {}
    virtual void serviceHookB() {}
};

// One version of a resource: written by one pass (write node), read by one pass (read node, whose
// `previous` is the version it reads) or existing outside the graph (imported node). Lives in graph blocks.
class ResourceNode {
public:
    ResourceNode() = default;
    virtual ~ResourceNode() = default;
    ResourceNode(const ResourceNode&) = delete;
    ResourceNode& operator=(const ResourceNode&) = delete;

    // Clears the done flag (start of each frame).
    virtual void reset();
    // Blocks until the version is complete (called by pass bodies on the graph's workers). A read node
    // waits for the version it reads; an imported node never blocks. A writer still to run or running is
    // waited for however long it takes; false (and reported) only when the writing pass has finished
    // without completing the version and the graph's wait bound ran out, or when the graph shuts down.
    virtual bool wait();
    // Marks the version complete and wakes every waiter; a read node is never signalled.
    virtual void signal();
    bool isDone();

    std::mutex mutex;
    std::condition_variable condition;
    bool done = false;
    bool imported = false;
    bool isRead = false;
    ResourceNode* previous = nullptr;
    GraphPass* pass = nullptr;
    GraphResource* resource = nullptr;
    int resourceTypeId = 0;
    int tag = 0;
    RenderGraph* graph = nullptr;
};

// A piece of a running pass that idle or blocked workers may run. Lives in graph blocks.
struct SubJob {
    enum : int { kWaiting = 0, kRunning = 1, kDone = 2 };
    GraphPass* pass = nullptr;
    std::atomic<SubJob*> next{nullptr};
    std::function<void()> body;
    std::function<void(void*)> bodyWithArgument;
    void* argument = nullptr;
    std::atomic<int> state{kWaiting};

    void run();
};

// One record of the frame's timing: a pass executed (kind 1), waiting sub-jobs of a running pass run by a
// worker (kind 2), a worker blocked on a resource version (kind 3). Lives in graph blocks.
struct PassTimingEvent {
    enum : int { kExecuted = 1, kHelped = 2, kBlocked = 3 };
    const GraphPass* pass = nullptr;
    int label = 0;
    int64_t start = 0;
    int64_t end = 0;
    int worker = -1;
    int kind = 0;
    std::atomic<PassTimingEvent*> next{nullptr};
};

// Base of every pass. Built through a PassBuilder, owned by the graph once committed.
class GraphPass {
public:
    explicit GraphPass(std::string name = {}) : name_(std::move(name)) {}
    // Resets the pass and returns its nodes to the graph's blocks.
    virtual ~GraphPass();
    GraphPass(const GraphPass&) = delete;
    GraphPass& operator=(const GraphPass&) = delete;

    // The pass's work for one frame. The worker loop ignores the result. A pass that reads versions waits
    // for them itself (ResourceNode::wait), and marks the versions it writes (ResourceNode::signal).
    virtual int execute() { return 1; }

    // Queues a sub-job of this pass (from its body, while it runs).
    void addSubJob(std::function<void(void*)> body, void* argument);
    // Runs this pass's waiting sub-jobs on the calling thread; with `waitForAll` returns only once every
    // sub-job of the pass is done (some may run on helping workers).
    void runSubJobs(bool waitForAll);
    // True while a sub-job of the pass is still waiting to be claimed.
    bool hasWaitingSubJobs() const;
    // True when every sub-job of the pass is done (also when it has none).
    bool allSubJobsDone() const;
    // Start of each frame: frame flag cleared, worker index -1, left-over sub-jobs destroyed.
    void reset();

    const std::string& name() const { return name_; }
    bool committed() const { return committed_; }

    std::atomic<SubJob*> subJobs{nullptr};
    std::vector<ResourceNode*> inputs;
    std::vector<ResourceNode*> outputs;
    int label = 0;
    bool frameFlag = false;
    bool visited = false;
    RenderGraph* graph = nullptr;
    std::atomic<int> workerIndex{-1};
    // Set once the pass's execute returned this frame; cleared by reset.
    std::atomic<bool> executed{false};

private:
    friend class RenderGraph;
    friend class PassBuilder;
    void pushSubJob(SubJob* job);
    void releaseNodes();

    std::string name_;
    bool committed_ = false;
};

class RenderGraph {
public:
    static constexpr size_t kBlockUnit = 64;
    static constexpr size_t kBlockHeader = 16;
    static constexpr int kCachedUnitCounts = 8;

    // Starts `workerCount` worker threads (none for 0 or less), each owning a TaskQueue, under
    // `threadName`. A worker whose thread does not start is reported and left out, so the graph runs its
    // frames on the workers that did start; with none, frames run no pass.
    explicit RenderGraph(int workerCount, const char* threadName = "render-graph");
    // As above, with the workers' queues made by `makeQueue`.
    RenderGraph(int workerCount, const char* threadName, const std::function<std::unique_ptr<TaskQueue>()>& makeQueue);
    // Clears the graph (waiting for the running frame), stops and joins the
    // workers and returns the cached blocks to the heap.
    virtual ~RenderGraph();
    RenderGraph(const RenderGraph&) = delete;
    RenderGraph& operator=(const RenderGraph&) = delete;

    // ---- Building (main thread, no frame running)
    // Takes ownership of a resource; its nodes are made by PassBuilder::write or importResource.
    GraphResource* addResource(std::unique_ptr<GraphResource> resource);
    // A per-frame GPU buffer of the graph's resource pool, and a token that only orders passes.
    TransientBuffer* createTransientBuffer(uint32_t usage, std::string name = {});
    TokenResource* createToken(std::string name = {});
    // The root version of a resource that exists outside the graph; waiting on it never blocks.
    ResourceNode* importResource(GraphResource* resource);
    // Takes a service; it lives until the graph is destroyed.
    RenderGraphService* addService(std::unique_ptr<RenderGraphService> service);
    // The first service of that name, or null (reported when `reportMiss`).
    RenderGraphService* findService(const char* name, bool reportMiss) const;
    // Takes a pass (normally through PassBuilder::commit).
    void addPass(std::unique_ptr<GraphPass> pass);
    // Sorts the passes and checks that every read finds a version some committed pass writes (or an
    // imported one) and that no pass depends on itself. A refused graph is reported and never runs until
    // clear(). Called by runFrame when needed.
    bool build();

    // ---- Frames (main thread)
    // Starts the frame and returns at once; the passes run on the workers. Waits (bounded) for the previous
    // frame first. False, with nothing started, when the graph is refused or the previous frame is stuck
    // (reported: a pass that never returns would otherwise hold the calling thread for good).
    bool runFrame();
    // Waits at most `bound` for the running frame's passes; false (and reported) when it ran out.
    bool waitForFrame(std::chrono::milliseconds bound);
    bool frameRunning();
    // Waits for the frame and deletes every pass, resource and imported node.
    void clear();

    // Bound of the wait for the previous frame, and how long a wait on a version whose writer finished
    // without completing it goes on (5 s at start).
    void setWaitBound(std::chrono::milliseconds bound) { waitBoundMs_.store(bound.count()); }
    std::chrono::milliseconds waitBound() const { return std::chrono::milliseconds(waitBoundMs_.load()); }

    // ---- Worker side
    // Adds a sub-job to the pass the calling worker executes; false (reported) off a worker.
    bool addSubJob(std::function<void()> body);
    // Runs and waits for every sub-job of the pass the calling worker executes.
    void runCurrentSubJobs();
    // The pass the calling thread executes for this graph, or null.
    GraphPass* currentPass() const;
    // Runs waiting sub-jobs of every running pass whose sub-jobs are not all done, as worker `worker`;
    // true when it visited any such pass.
    bool help(int worker);

    // ---- Queries
    void collectNodes(std::vector<ResourceNode*>& out) const;
    void collectNodesByTag(int tag, std::vector<ResourceNode*>& out) const;
    void collectNodesByResourceTag(int tag, std::vector<ResourceNode*>& out) const;
    int workerCount() const { return static_cast<int>(queues_.size()); }
    size_t passCount() const { return passes_.size(); }
    const std::vector<GraphPass*>& sortedPasses() const { return sortedPasses_; }
    bool isSorted() const { return sorted_; }
    bool isRefused() const { return refused_; }
    // Calls `visit` for every timing event of the last frame (newest first). Only between frames.
    void forEachEvent(const std::function<void(const PassTimingEvent&)>& visit) const;

    // ---- Block allocator (any thread)
    // At least `size` bytes, 16-byte aligned, in units of 64 bytes; up to 8 units come from lock-free lists.
    void* allocBlock(size_t size);
    void freeBlock(void* block);
    static size_t unitsOf(void* block);
    // Records a timing event (copied into a fresh block).
    void addEvent(const PassTimingEvent& event);
    void freeEvents();

    // Makes a node in a graph block (used by the builder).
    ResourceNode* makeNode(GraphResource* resource, GraphPass* pass, bool isRead, ResourceNode* previous);
    void destroyNode(ResourceNode* node);
    // A builder's pass under construction, so that an abandoned one leaves no read pointing into it.
    void registerBuilding(GraphPass* pass);
    void unregisterBuilding(GraphPass* pass, bool abandoned);

private:
    struct BlockHeader {
        uint64_t units;
        std::atomic<BlockHeader*> next;
    };
    static_assert(sizeof(BlockHeader) == kBlockHeader);

    void workerMain(int worker);
    void runWorker(int worker);
    void finishFrameWork();
    bool waitForWorkers(std::chrono::milliseconds bound);

    // Free-list heads carry a change count in their top 16 bits, so that a pop never takes a stale link.
    static BlockHeader* headPointer(uint64_t head) { return reinterpret_cast<BlockHeader*>(head & kPointerMask); }
    static constexpr uint64_t kPointerMask = (uint64_t(1) << 48) - 1;

    std::atomic<int> nextPassIndex_{0};
    bool sorted_ = false;
    bool refused_ = false;
    std::vector<std::unique_ptr<GraphPass>> passes_;
    std::vector<GraphPass*> sortedPasses_;
    std::vector<std::unique_ptr<GraphResource>> resources_;
    std::vector<ResourceNode*> importedNodes_;
    std::vector<ResourceNode*> allNodes_;
    std::vector<GraphPass*> building_;
    std::vector<std::unique_ptr<RenderGraphService>> services_;
    std::unique_ptr<std::atomic<GraphPass*>[]> workerCurrentPass_;
    std::atomic<PassTimingEvent*> events_{nullptr};
    std::vector<std::unique_ptr<TaskQueue>> queues_;
    std::vector<std::thread> threads_;
    std::atomic<int> activeWorkers_{0};
    // The free lists of 1 to 8 units, once per shard: a thread pushes to and pops from its own shard (by a
    // per-thread index), so threads allocating at once do not fight over one list head; a thread whose
    // shard is empty takes from the others before it goes to the heap.
    static constexpr int kFreeListShards = 16;
    struct alignas(64) FreeListShard {
        std::atomic<uint64_t> heads[kCachedUnitCounts];
    };
    static_assert(sizeof(FreeListShard) == 64);
    static int currentShard();
    static BlockHeader* popFree(std::atomic<uint64_t>& list);
    void pushFree(BlockHeader* block, uint64_t units); // onto the calling thread's shard
    FreeListShard freeLists_[kFreeListShards];
    // Besides the shards, each thread keeps up to kThreadCachedBlocks freed blocks of each unit count for
    // one graph, in plain lists (no atomic operation on either side): what it frees it takes again first.
    // (Blocks one thread takes and another frees so cost at most that many more from the heap, once: past
    // it the freeing thread's blocks go to the shards, where the taking thread finds them.)
    // The cache belongs to the graph the thread last freed into while the cache was empty; it goes back to
    // the graph's shards when the thread ends or the graph is destroyed on that thread, and a thread whose
    // graph is gone deletes the blocks when it ends. Graphs are known to the caches by a number never
    // reused (blockCacheId_), looked up among the live graphs only when a cache is given back.
    static constexpr int kThreadCachedBlocks = 32;
    struct ThreadBlockCache;
    static ThreadBlockCache& threadBlockCache();
    const uint64_t blockCacheId_;
    std::recursive_mutex bigBlockLock_;
    BlockHeader* bigBlocks_ = nullptr;

    // Frame hand-over to the workers.
    std::mutex frameMutex_;
    std::condition_variable frameStart_;
    std::condition_variable frameEnd_;
    uint64_t frameGeneration_ = 0; // guarded by frameMutex_
    bool frameRunning_ = false;    // guarded by frameMutex_
    int workersInLoop_ = 0;        // guarded by frameMutex_
    bool stopWorkers_ = false;     // guarded by frameMutex_
    std::atomic<int64_t> waitBoundMs_{5000};
};

} // namespace ql
