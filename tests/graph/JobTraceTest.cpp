// Job trace collection, span flattening and the job graph as text.

#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

#include "graph/JobTrace.h"

namespace ql {
namespace {

// Turns hand-made trace events into spans, then has two threads push events into a JobTraceGraph
// that is collected and written as DOT text. Within a lane, a gap leaves a hole in the open span
// and an insert puts its own span there. Each worker completes its promise after its last push,
// and the matching futures in pending tell collectEvents that the events are there.
TraceEvent event(const void* subject, uint64_t begin, uint64_t end, int32_t lane, int32_t kind) {
    TraceEvent e;
    e.subject = subject;
    e.begin = begin;
    e.end = end;
    e.lane = lane;
    e.kind = kind;
    return e;
}

TEST(TraceSpans, GapsAndInsertsCutTheOpenSpan) {
    int a = 0, b = 0, c = 0;
    TraceSpans spans;
    // The events are not in time order. On lane 0 the gap takes 20 to 30 out of a and b takes 35
    // to 40, leaving 10-20, 30-35 and 40-50. Nothing is open on lane 1, so its gap yields no span
    // and its insert stands alone.
    spans.flattenSpans({event(&b, 35, 40, 0, TraceEvent::kInsert), event(&a, 10, 50, 0, TraceEvent::kOpen),
                        event(nullptr, 20, 30, 0, TraceEvent::kGap), event(&c, 5, 8, 1, TraceEvent::kGap),
                        event(&c, 60, 70, 1, TraceEvent::kInsert)});
    struct Want {
        const void* subject;
        uint64_t begin, end;
        int32_t lane;
    };
    const Want want[] = {{&a, 10, 20, 0}, {&a, 30, 35, 0}, {&b, 35, 40, 0}, {&a, 40, 50, 0}, {&c, 60, 70, 1}};
    ASSERT_EQ(spans.spans().size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(spans.spans()[i].subject, want[i].subject) << i;
        EXPECT_EQ(spans.spans()[i].begin, want[i].begin) << i;
        EXPECT_EQ(spans.spans()[i].end, want[i].end) << i;
        EXPECT_EQ(spans.spans()[i].lane, want[i].lane) << i;
    }
    // A second open event emits the first unchanged, overlap and all.
    spans.flattenSpans({event(&a, 0, 100, 0, TraceEvent::kOpen), event(&b, 50, 60, 0, TraceEvent::kOpen)});
    // A call replaces the spans of the one before: 2 here, not 5 + 2.
    ASSERT_EQ(spans.spans().size(), 2u);
    EXPECT_EQ(spans.spans()[0].end, 100u);
    // Lanes out of range are left out instead of sizing the lane table by them.
    spans.flattenSpans({event(&a, 0, 1, -1, TraceEvent::kOpen), event(&a, 0, 1, 1 << 30, TraceEvent::kOpen)});
    EXPECT_TRUE(spans.spans().empty());
}

TEST(JobTrace, CollectsEventsFromWorkersAndWritesTheGraph) {
    // Kinds count from 1 into kindNames, so 2 reads decode. The second job of a kind gets a
    // suffix: decode2 is written as decode#1.
    TracedJob load{1, {}}, decode{2, {}}, decode2{2, {}}, draw{3, {}};
    decode.inputs = {&load};
    decode2.inputs = {&load, nullptr};
    draw.inputs = {&decode, &decode2, &decode};
    JobTraceGraph graph;
    graph.jobs = {&load, &decode, &decode2, &draw};
    graph.ordered = graph.jobs;
    graph.kindNames = {"load", "decode", "draw"};
    std::vector<std::thread> workers;
    const TracedJob* order[] = {&load, &decode, &decode2, &draw};
    for (int lane = 0; lane < 2; ++lane) {
        std::promise<void> done;
        graph.pending.push_back(done.get_future().share());
        workers.emplace_back([&graph, &order, lane, p = std::move(done)]() mutable {
            // Lane 0 takes jobs 0 and 2, lane 1 takes 1 and 3, so load and decode2 share lane 0.
            for (int i = lane; i < 4; i += 2) graph.events.push(event(order[i], 10 * i, 10 * i + 5, lane, TraceEvent::kOpen));
            p.set_value();
        });
    }
    std::vector<TraceEvent> events;
    // This runs before the joins, so getting all 4 events depends on waiting for pending.
    collectEvents(graph, events);
    EXPECT_EQ(events.size(), 4u);
    const std::string text = graphText(graph);
    // Destroying a joinable std::thread ends the program, so nothing between its start and this
    // join may return early.
    for (auto& w : workers) w.join();
    EXPECT_NE(text.find("digraph jobs {"), std::string::npos);
    EXPECT_NE(text.find("\"decode#1\" [lane=\"0\"]"), std::string::npos) << text;
    EXPECT_NE(text.find("\"draw\" [lane=\"1\"]"), std::string::npos) << text;
    EXPECT_NE(text.find("subgraph cluster_0 {\n    label=\"lane 0\";\n    \"load\"; \"decode#1\";"), std::string::npos) << text;
    EXPECT_NE(text.find("\"load\" -> \"decode\";"), std::string::npos);
    // Repeated links are written once.
    const std::string edge = "\"decode\" -> \"draw\";";
    EXPECT_EQ(text.find(edge), text.rfind(edge));
    EXPECT_EQ(text.substr(text.size() - 2), "}\n");
}

} // namespace
} // namespace ql
