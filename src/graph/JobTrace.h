#pragma once

// Diagnosis of job graphs: the trace events that the threads running the jobs push into a lock-free
// list, collected once every pending job has finished; the events of each lane flattened into spans;
// and the job graph with its lanes written in the Graphviz "dot" language.

#include <atomic>
#include <cstdint>
#include <future>
#include <string>
#include <vector>

namespace ql {

struct TraceEvent {
    enum Kind : int32_t { kNone = 0, kOpen = 1, kInsert = 2, kGap = 3 };
    const void* subject = nullptr; // the job or object the event belongs to
    int32_t value = 0;
    uint64_t begin = 0; // the sort key
    uint64_t end = 0;
    int32_t lane = -1;
    int32_t kind = kNone;
};

// Pushed from any thread; read after the writers are done. Newest first.
class TraceEventList {
public:
    TraceEventList() = default;
    ~TraceEventList();
    TraceEventList(const TraceEventList&) = delete;
    TraceEventList& operator=(const TraceEventList&) = delete;
    void push(const TraceEvent& event);
    void appendTo(std::vector<TraceEvent>& out) const;

private:
    struct Node {
        TraceEvent event;
        std::atomic<Node*> next{nullptr};
    };
    std::atomic<Node*> head_{nullptr};
};

struct TracedJob {
    int32_t kind = 0;                     // 1-based index into the graph's kind names
    std::vector<const TracedJob*> inputs; // the jobs whose outputs feed this one (null: unlinked input)
};

struct JobTraceGraph {
    std::vector<const TracedJob*> jobs;    // naming order
    std::vector<const TracedJob*> ordered; // the order clusters and edges walk
    std::vector<std::string> kindNames;
    TraceEventList events;
    std::vector<std::shared_future<void>> pending;
};

// Waits for every pending job, then appends the events in list order.
void collectEvents(JobTraceGraph& graph, std::vector<TraceEvent>& out);

class TraceSpans {
public:
    static constexpr int32_t kMaxLanes = 4096;
    // Replaces the spans by the flattened events: per lane, an open event runs until the next open
    // one; a gap cuts it; an inserted event cuts it and runs in its place. Events of a lane outside
    // 0..kMaxLanes-1 are left out.
    void flattenSpans(const std::vector<TraceEvent>& events);
    const std::vector<TraceEvent>& spans() const { return spans_; }

private:
    std::vector<TraceEvent> spans_;
};

// The job graph as a "dot" text: one node per opened job with its lane, a cluster per lane, an edge per
// linked input.
std::string graphText(JobTraceGraph& graph);

} // namespace ql
