#pragma once

#include <memory>
#include <string>
#include <vector>

#include "graph/JobTrace.h"

// The diagnosis of the frame graph's last frame: its passes as traced jobs (named by pass name, linked by
// the versions they read), its timing records as trace events on the workers' lanes, the lanes flattened
// into spans and the graph written as "dot" text.

namespace ql {

class RenderGraph;

struct FrameJobTrace {
    std::vector<std::unique_ptr<TracedJob>> jobs; // owned; the graph's lists point into them
    JobTraceGraph graph;
    TraceSpans spans;
    std::string text;
    int lanes = 0; // one past the highest worker lane of any event
};

// Reads the graph between frames (its passes and last frame's timing records); never blocks.
std::unique_ptr<FrameJobTrace> traceFrameJobs(const RenderGraph& graph);

} // namespace ql
