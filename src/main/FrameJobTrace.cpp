#include "main/FrameJobTrace.h"

#include <algorithm>
#include <map>

#include "render/graph/RenderGraph.h"

namespace ql {

std::unique_ptr<FrameJobTrace> traceFrameJobs(const RenderGraph& graph) {
    auto trace = std::make_unique<FrameJobTrace>();
    std::map<const GraphPass*, TracedJob*> jobOf;
    std::map<std::string, int32_t> kindOf;
    for (const GraphPass* pass : graph.sortedPasses()) {
        auto [kind, added] = kindOf.emplace(pass->name(), static_cast<int32_t>(kindOf.size() + 1));
        if (added) {
            trace->graph.kindNames.push_back(pass->name());
        }
        auto job = std::make_unique<TracedJob>();
        job->kind = kind->second;
        jobOf.emplace(pass, job.get());
        trace->graph.jobs.push_back(job.get());
        trace->graph.ordered.push_back(job.get());
        trace->jobs.push_back(std::move(job));
    }
    // An input is linked to the pass that wrote the version it reads (an imported version has none).
    for (const GraphPass* pass : graph.sortedPasses()) {
        TracedJob* job = jobOf[pass];
        for (const ResourceNode* input : pass->inputs) {
            const ResourceNode* written = input != nullptr ? input->previous : nullptr;
            auto writer = written != nullptr ? jobOf.find(written->pass) : jobOf.end();
            job->inputs.push_back(writer != jobOf.end() && writer->second != job ? writer->second : nullptr);
        }
    }
    // Executed passes open their lane, helped sub-jobs are inserted into it, a blocked wait is a gap.
    std::vector<TraceEvent> events;
    graph.forEachEvent([&](const PassTimingEvent& timing) {
        if (timing.worker < 0 || timing.worker >= TraceSpans::kMaxLanes) {
            return;
        }
        TraceEvent event;
        auto job = jobOf.find(timing.pass);
        event.subject = job != jobOf.end() ? job->second : nullptr;
        event.value = timing.label;
        event.begin = static_cast<uint64_t>(std::max<int64_t>(timing.start, 0));
        event.end = static_cast<uint64_t>(std::max<int64_t>(timing.end, timing.start));
        event.lane = timing.worker;
        event.kind = timing.kind == PassTimingEvent::kExecuted ? TraceEvent::kOpen
                     : timing.kind == PassTimingEvent::kHelped ? TraceEvent::kInsert
                     : timing.kind == PassTimingEvent::kBlocked ? TraceEvent::kGap
                                                                 : TraceEvent::kNone;
        events.push_back(event);
    });
    // The records come newest first: pushed oldest first, the list (newest first) reads the same way.
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
        trace->graph.events.push(*it);
        trace->lanes = std::max(trace->lanes, it->lane + 1);
    }
    std::vector<TraceEvent> collected;
    collectEvents(trace->graph, collected);
    trace->spans.flattenSpans(collected);
    trace->text = graphText(trace->graph);
    return trace;
}

} // namespace ql
