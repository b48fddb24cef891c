/*
 * Gathers timed events from several threads without a lock and turns them into per-lane spans or a
 * drawing of the jobs. Threads add to the front of a linked list; collectEvents() waits for the
 * pending jobs and copies that list out. flattenSpans() works on such a copy and needs no graph,
 * while graphText() collects for itself and joins events to jobs by address. List nodes are freed
 * only with the list, so the list must outlive every thread that pushes to it or reads it.
 */
#include "graph/JobTrace.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace ql {

TraceEventList::~TraceEventList() {
    Node* n = head_.load(std::memory_order_acquire);
    while (n != nullptr) {
        Node* next = n->next.load(std::memory_order_relaxed);
        delete n;
        n = next;
    }
}

// A failed exchange reloads old with the current head, so next has to be stored again on every
// try. The release order publishes the event and next together with the node; the readers' acquire
// loads rely on it.
void TraceEventList::push(const TraceEvent& event) {
    Node* node = new Node;
    node->event = event;
    Node* old = head_.load(std::memory_order_relaxed);
    do {
        node->next.store(old, std::memory_order_relaxed);
    } while (!head_.compare_exchange_weak(old, node, std::memory_order_release, std::memory_order_relaxed));
}

void TraceEventList::appendTo(std::vector<TraceEvent>& out) const {
    for (Node* n = head_.load(std::memory_order_acquire); n != nullptr; n = n->next.load(std::memory_order_acquire)) {
        out.push_back(n->event);
    }
}

void collectEvents(JobTraceGraph& graph, std::vector<TraceEvent>& out) {
    for (auto& done : graph.pending) {
        // wait() needs a future with shared state, hence the valid() test. Unlike get(), it does
        // not rethrow an exception the job ended with, so the events of a failed job are still
        // collected.
        if (done.valid()) done.wait();
    }
    graph.events.appendTo(out);
}

// One sweep in order of begin, with a slot per lane for the span still running. On one lane, open
// 0-100, insert 20-30 and gap 50-60 give 0-20, 20-30, 30-50 and, from the final loop, 60-100.
void TraceSpans::flattenSpans(const std::vector<TraceEvent>& events) {
    std::vector<TraceEvent> sorted;
    sorted.reserve(events.size());
    int32_t lanes = 0;
    for (const TraceEvent& e : events) {
        if (e.lane < 0 || e.lane >= kMaxLanes) continue;
        sorted.push_back(e);
        lanes = std::max(lanes, e.lane + 1);
    }
    std::sort(sorted.begin(), sorted.end(), [](const TraceEvent& a, const TraceEvent& b) { return a.begin < b.begin; });
    // A default event has kind kNone, which marks the lane as idle.
    std::vector<TraceEvent> slots(static_cast<size_t>(lanes));
    spans_.clear();
    for (const TraceEvent& e : sorted) {
        TraceEvent& s = slots[static_cast<size_t>(e.lane)];
        if (s.kind != TraceEvent::kNone) {
            if (e.kind == TraceEvent::kGap) {
                TraceEvent cut = s;
                cut.end = e.begin;
                spans_.push_back(cut);
                s.begin = e.end; // continues after the gap
            } else if (e.kind == TraceEvent::kInsert) {
                TraceEvent cut = s;
                cut.end = e.begin;
                spans_.push_back(cut);
                spans_.push_back(e);
                s.begin = e.end; // continues after the inserted event
            } else if (e.kind == TraceEvent::kOpen) {
                spans_.push_back(s);
                s = e;
            }
        } else if (e.kind == TraceEvent::kOpen || e.kind == TraceEvent::kInsert) {
            // On an idle lane an inserted event becomes the running span itself; a gap has nothing
            // to cut there and is dropped.
            s = e;
        }
    }
    // The spans still running come after all the cut pieces, so spans_ as a whole is not ordered
    // by begin.
    for (const TraceEvent& s : slots) {
        if (s.kind != TraceEvent::kNone) spans_.push_back(s);
    }
}

namespace {

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

} // namespace

std::string graphText(JobTraceGraph& graph) {
    std::string text = "digraph jobs {\n  node [shape=box];\n";
    // Names: the kind's name, with "#n" from its second occurrence on.
    std::map<const TracedJob*, std::string> names;
    std::map<int32_t, int> seen;
    for (const TracedJob* job : graph.jobs) {
        if (job == nullptr) continue;
        const bool known = job->kind >= 1 && static_cast<size_t>(job->kind) <= graph.kindNames.size();
        std::string name = known ? graph.kindNames[static_cast<size_t>(job->kind - 1)] : std::string("job?");
        // Counted per kind number: three jobs of a kind named blur become blur, blur#1 and blur#2.
        const int occurrence = seen[job->kind]++;
        if (occurrence > 0) name.append(1, '#').append(std::to_string(occurrence));
        names.emplace(job, std::move(name));
    }
    auto nameOf = [&](const void* subject) {
        auto it = names.find(static_cast<const TracedJob*>(subject));
        return it != names.end() ? it->second : std::string("job?");
    };
    std::vector<TraceEvent> events;
    collectEvents(graph, events);
    int32_t highest = -1;
    for (const TraceEvent& e : events) highest = std::max(highest, std::min(e.lane, TraceSpans::kMaxLanes - 1));
    std::set<const void*> written;
    for (const TraceEvent& e : events) {
        // Events come newest first, so the lane shown is that of the job's last pushed open event.
        // The kind is tested first, so other events do not mark a subject as written.
        if (e.kind != TraceEvent::kOpen || !written.insert(e.subject).second) continue;
        text.append("  ").append(quoted(nameOf(e.subject))).append(" [lane=\"");
        text += static_cast<char>('0' + e.lane); // one character: lanes above 9 are not digits
        text += "\"];\n";
    }
    // A job opened in several lanes goes into the cluster of the lowest one: opened in 1 and 3, it
    // is placed in 1 and skipped at 3.
    std::set<const TracedJob*> placed;
    for (int32_t lane = 0; lane <= highest; ++lane) {
        std::vector<const TracedJob*> members;
        for (const TracedJob* job : graph.ordered) {
            if (job == nullptr || placed.count(job) != 0) continue;
            for (const TraceEvent& e : events) {
                if (e.kind == TraceEvent::kOpen && e.lane == lane && e.subject == job) {
                    members.push_back(job);
                    placed.insert(job);
                    break;
                }
            }
        }
        if (members.empty()) continue;
        const char digit = static_cast<char>('0' + lane);
        text.append("  subgraph cluster_").push_back(digit);
        text.append(" {\n    label=\"lane ").push_back(digit);
        text.append("\";\n    ");
        for (size_t i = 0; i < members.size(); ++i) {
            if (i != 0) text += "; ";
            text += quoted(nameOf(members[i]));
        }
        text += ";\n  }\n";
    }
    std::set<std::pair<const TracedJob*, const TracedJob*>> edges;
    for (const TracedJob* job : graph.ordered) {
        if (job == nullptr) continue;
        for (const TracedJob* from : job->inputs) {
            if (from == nullptr || from == job || !edges.insert({from, job}).second) continue;
            text += "  " + quoted(nameOf(from)) + " -> " + quoted(nameOf(job)) + ";\n";
        }
    }
    text += "}\n";
    return text;
}

} // namespace ql
