/*
 * Runs whole frames of a render graph on worker threads and checks pass order, bounded waits,
 * refusal of impossible graphs, sub-jobs, timing events and clean-up. A test describes passes
 * through PassBuilder: write returns a node that stands for one version of a resource, and handing
 * that node to another builder's read makes the dependency. After commit, runFrame starts the
 * workers and waitForFrame is the point after which the test thread may look at plain data the
 * passes wrote. Error reports are counted as well, so the tests fix both what the graph does and
 * how often it complains.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "render/graph/PassBuilder.h"
#include "render/graph/RenderGraph.h"
#include "LogCapture.h"

namespace ql {
namespace {

using namespace std::chrono_literals;

// A callback pass whose body first waits for every version it reads, as pass bodies do, then runs `work`.
template <typename Work>
std::unique_ptr<CallbackPass<int>> readingPass(const std::string& name, Work work) {
    auto pass = std::make_unique<CallbackPass<int>>(name);
    // The body needs the pass itself, because its inputs are declared on the builder after this
    // lambda is made.
    pass->bodyWithPass = [work](int&, GraphPass& self) mutable {
        // Sorting alone doesn't hold a reader back: with several workers it can start while its
        // writer still runs, and this wait is what keeps `work` from seeing unfinished output.
        for (ResourceNode* input : self.inputs) {
            input->wait();
        }
        work();
        return 1;
    };
    return pass;
}

// Start and end stamps of every pass of one frame, from one shared sequence.
struct Stamps {
    // One counter for all workers: no two stamps are equal, and a smaller stamp was taken earlier,
    // whichever thread took it.
    std::atomic<int> sequence{0};
    // Workers fill this under the mutex. The test thread clears and reads it without the lock,
    // which holds only between frames.
    std::map<std::string, std::pair<int, int>> byPass;
    std::mutex mutex;
};

struct PassShape {
    std::string name;
    std::vector<std::string> reads; // names of passes whose output it reads
};

// Builds the passes in the given order; every pass writes one resource of its own and reads the outputs
// of the named passes (builders of all passes stay open until every pass is described, so a pass may be
// committed before the pass it reads).
void buildGraph(RenderGraph& graph, const std::vector<PassShape>& shapes, Stamps& stamps) {
    // Filled for all the passes before any read is declared, so that a pass can name a producer
    // that comes later in the list.
    std::map<std::string, ResourceNode*> written;
    std::vector<std::unique_ptr<PassBuilder>> builders;
    for (const PassShape& shape : shapes) {
        // The lambda keeps its own copy of the name but only a reference to the stamps, which must
        // therefore outlive every frame that is run.
        auto pass = readingPass(shape.name, [&stamps, name = shape.name] {
            const int start = stamps.sequence.fetch_add(1);
            // Widens the span between the two stamps, so that a reader starting too early is
            // likely to land inside it and be caught.
            std::this_thread::sleep_for(1ms);
            const int end = stamps.sequence.fetch_add(1);
            std::lock_guard<std::mutex> lock(stamps.mutex);
            stamps.byPass[name] = {start, end};
        });
        auto builder = std::make_unique<PassBuilder>(graph, std::move(pass));
        GraphResource* resource = graph.addResource(std::make_unique<GraphResource>(shape.name + ".out"));
        written[shape.name] = builder->write(resource);
        builders.push_back(std::move(builder));
    }
    for (size_t i = 0; i < shapes.size(); ++i) {
        for (const std::string& producer : shapes[i].reads) {
            // A failed ASSERT returns from this helper only, which is why it returns void; the
            // builders then go uncommitted.
            ASSERT_NE(builders[i]->read(written.at(producer)), nullptr);
        }
    }
    // Committed in list order, not dependency order: in "consumer added first", `late` enters the
    // graph before `early`, and the sort has to swap them.
    for (auto& builder : builders) {
        EXPECT_TRUE(builder->commit());
    }
}

TEST(RenderGraphTest, PassesRunAfterEveryPassTheyReadFrom) {
    struct Case {
        const char* title;
        std::vector<PassShape> passes;
    };
    const std::vector<Case> cases = {
        {"chain", {{"a", {}}, {"b", {"a"}}, {"c", {"b"}}, {"d", {"c"}}}},
        {"diamond", {{"top", {}}, {"left", {"top"}}, {"right", {"top"}}, {"bottom", {"left", "right"}}}},
        {"consumer added first", {{"late", {"early"}}, {"early", {}}}},
        {"two diamonds sharing a root",
         {{"r", {}}, {"a1", {"r"}}, {"a2", {"r"}}, {"a", {"a1", "a2"}}, {"b1", {"r"}}, {"b", {"b1", "a"}}}},
        {"independent", {{"x", {}}, {"y", {}}, {"z", {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // One worker tests the sort: a reader placed before its writer would wait with no thread
        // left to run that writer. Four workers test the waits, since passes then overlap.
        for (int workers : {1, 4}) {
            SCOPED_TRACE(workers);
            RenderGraph graph(workers, "graph-test");
            Stamps stamps;
            buildGraph(graph, c.passes, stamps);
            for (int frame = 0; frame < 3; ++frame) {
                // Stamps left from the frame before would otherwise hide a pass that didn't run
                // this time.
                stamps.byPass.clear();
                ASSERT_TRUE(graph.runFrame());
                ASSERT_TRUE(graph.waitForFrame(5s));
                ASSERT_EQ(stamps.byPass.size(), c.passes.size());
                for (const PassShape& pass : c.passes) {
                    for (const std::string& producer : pass.reads) {
                        // The producer's end stamp must come before the reader's start stamp. With
                        // one worker the chain gives a = {0, 1} and b = {2, 3}, so 1 < 2 holds.
                        EXPECT_LT(stamps.byPass[producer].second, stamps.byPass[pass.name].first)
                            << producer << " before " << pass.name;
                    }
                }
            }
            // The sorted order alone already respects every read; unrelated passes keep insertion order.
            std::vector<std::string> order;
            for (const GraphPass* pass : graph.sortedPasses()) {
                order.push_back(pass->name());
            }
            for (size_t i = 0; i < c.passes.size(); ++i) {
                // Position in the sorted list. For "consumer added first" the list must be early,
                // late, so the producer's 0 is below the reader's 1.
                const auto at = std::find(order.begin(), order.end(), c.passes[i].name) - order.begin();
                for (const std::string& producer : c.passes[i].reads) {
                    EXPECT_LT(std::find(order.begin(), order.end(), producer) - order.begin(), at);
                }
            }
            if (std::string(c.title) == "independent") {
                EXPECT_EQ(order, (std::vector<std::string>{"x", "y", "z"}));
            }
        }
    }
}

TEST(RenderGraphTest, IndependentPassesRunInParallel) {
    constexpr int kWorkers = 4;
    RenderGraph graph(kWorkers, "graph-test");
    std::atomic<int> arrived{0};
    std::atomic<int> sawAll{0};
    for (int i = 0; i < kWorkers; ++i) {
        // Each pass waits (bounded) until every other pass has started: only parallel running gets there.
        PassBuilder builder(graph, makeCallbackPass<int>("p" + std::to_string(i), [&](int&) {
                                arrived.fetch_add(1);
                                const auto deadline = std::chrono::steady_clock::now() + 5s;
                                while (arrived.load() < kWorkers && std::chrono::steady_clock::now() < deadline) {
                                    std::this_thread::yield();
                                }
                                // Asked again because the loop also ends at its deadline. A graph
                                // that ran the passes one by one would leave this count short
                                // rather than hang.
                                if (arrived.load() == kWorkers) {
                                    sawAll.fetch_add(1);
                                }
                            }));
        // Commit hands the pass to the graph, so the builder may go out of scope at the end of
        // each turn.
        builder.commit();
    }
    ASSERT_TRUE(graph.runFrame());
    ASSERT_TRUE(graph.waitForFrame(10s));
    EXPECT_EQ(sawAll.load(), kWorkers);
    std::set<int> workers;
    graph.forEachEvent([&](const PassTimingEvent& event) {
        if (event.kind == PassTimingEvent::kExecuted) {
            workers.insert(event.worker);
        }
    });
    // A worker held in its loop can't take a second pass, so four passes that all met must have
    // run on four different workers.
    EXPECT_EQ(workers.size(), static_cast<size_t>(kWorkers));
}

TEST(RenderGraphTest, ResourceWrittenTwiceInOneFrameIsReadInVersionOrder) {
    RenderGraph graph(4, "graph-test");
    struct Shared {
        std::atomic<int> value{0};
        std::atomic<int> seenBySecond{-1};
        // Both observers start at -1, a value no pass stores, so a pass that never ran can't be
        // taken for one that saw 0.
        std::atomic<int> seenByReader{-1};
    } shared;
    GraphResource* target = graph.addResource(std::make_unique<GraphResource>("target"));
    // Added in reverse so that only the versions put them in order.
    PassBuilder reader(graph, readingPass("reader", [&] { shared.seenByReader = shared.value.load(); }));
    PassBuilder second(graph, readingPass("second", [&] {
                           shared.seenBySecond = shared.value.load();
                           // Delays the store so that a reader which didn't wait for the second
                           // version would find 1 here instead of 2.
                           std::this_thread::sleep_for(2ms);
                           shared.value = 2;
                       }));
    PassBuilder first(graph, makeCallbackPass<int>("first", [&](int&) {
                          std::this_thread::sleep_for(2ms);
                          shared.value = 1;
                      }));
    // The order of the write calls sets the versions: v1 belongs to `first` and v2 to `second`.
    // Reading v1 places `second` after `first`, and reading v2 places `reader` after both, against
    // the order of the commits below.
    ResourceNode* v1 = first.write(target);
    second.read(v1);
    ResourceNode* v2 = second.write(target);
    reader.read(v2);
    reader.commit();
    second.commit();
    first.commit();
    for (int frame = 0; frame < 5; ++frame) {
        // Without this the value would still be 2 from the last frame, and a reader that ran too
        // early would pass the check.
        shared.value = 0;
        ASSERT_TRUE(graph.runFrame());
        ASSERT_TRUE(graph.waitForFrame(5s));
        EXPECT_EQ(shared.seenBySecond.load(), 1);
        EXPECT_EQ(shared.seenByReader.load(), 2);
    }
}

TEST(RenderGraphTest, ReadsOfVersionsNoPassWritesAreRefusedWhenBuilt) {
    struct Case {
        const char* title;
        std::function<void(RenderGraph&)> build;
    };
    const std::vector<Case> cases = {
        {"writer abandoned",
         [](RenderGraph& graph) {
             GraphResource* r = graph.addResource(std::make_unique<GraphResource>("r"));
             PassBuilder reader(graph, makeCallbackPass<int>("reader", [](int&) {}));
             {
                 PassBuilder writer(graph, makeCallbackPass<int>("writer", [](int&) {}));
                 // The reader keeps a version whose pass is deleted with its builder at the
                 // closing brace, so no pass in the graph will ever complete it.
                 reader.read(writer.write(r));
             } // never committed
             reader.commit();
         }},
        {"passes reading each other",
         [](RenderGraph& graph) {
             GraphResource* r = graph.addResource(std::make_unique<GraphResource>("r"));
             PassBuilder a(graph, makeCallbackPass<int>("a", [](int&) {}));
             PassBuilder b(graph, makeCallbackPass<int>("b", [](int&) {}));
             // Both versions have to exist before either read can name them. The two reads then
             // close a loop: a needs b's version and b needs a's.
             ResourceNode* fromA = a.write(r);
             ResourceNode* fromB = b.write(r);
             a.read(fromB);
             b.read(fromA);
             a.commit();
             b.commit();
         }},
        {"pass reading its own output",
         [](RenderGraph& graph) {
             GraphResource* r = graph.addResource(std::make_unique<GraphResource>("r"));
             PassBuilder a(graph, makeCallbackPass<int>("a", [](int&) {}));
             // The shortest loop: the pass would have to finish before it could start.
             a.read(a.write(r));
             a.commit();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        RenderGraph graph(2, "graph-test");
        bool ran = false;
        // The count spans building and the first runFrame together, so it asks for one report in
        // total without saying which step makes it.
        EXPECT_EQ(test::errorsDuring([&] {
                      c.build(graph);
                      ran = graph.runFrame();
                  }),
                  1);
        EXPECT_FALSE(ran);
        EXPECT_TRUE(graph.isRefused());
        EXPECT_FALSE(graph.frameRunning());
        // Stays refused, silently, until cleared; then builds again.
        EXPECT_EQ(test::errorsDuring([&] { EXPECT_FALSE(graph.runFrame()); }), 0);
        // Clearing lifts the refusal as well as removing the bad passes, so the same graph object
        // can be used again.
        graph.clear();
        PassBuilder fine(graph, makeCallbackPass<int>("fine", [](int&) {}));
        fine.commit();
        EXPECT_TRUE(graph.runFrame());
        EXPECT_TRUE(graph.waitForFrame(5s));
    }
}

TEST(RenderGraphTest, BuilderRefusesMissingAndForeignVersions) {
    RenderGraph graph(1, "graph-test");
    RenderGraph other(1, "graph-test");
    // A valid node, but one that belongs to the other graph; the builder has to compare owners,
    // not just test for null.
    ResourceNode* foreign = other.importResource(other.addResource(std::make_unique<GraphResource>("elsewhere")));
    PassBuilder builder(graph, makeCallbackPass<int>("p", [](int&) {}));
    // Starts non-null, and is never dereferenced, so that the first null check can't pass on an
    // untouched variable.
    ResourceNode* result = reinterpret_cast<ResourceNode*>(1);
    EXPECT_EQ(test::errorsDuring([&] { result = builder.read(nullptr); }), 1);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(test::errorsDuring([&] { result = builder.read(foreign); }), 1);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(test::errorsDuring([&] { result = builder.write(nullptr); }), 1);
    EXPECT_EQ(result, nullptr);
    // The three refused calls leave the pass fit to commit. The second commit returns false
    // because the first has already handed the pass over.
    EXPECT_TRUE(builder.commit());
    EXPECT_FALSE(builder.commit());
}

// A pass that claims a version but never completes it (its work does not signal).
class SilentWriter : public GraphPass {
public:
    SilentWriter() : GraphPass("silent") {}
};

TEST(RenderGraphTest, WaitingForAVersionWhoseWriterFinishedWithoutItIsBoundedAndReported) {
    // The writer returns without completing its version: without a bound the reader (and the frame) would
    // wait for good. One worker, so that the later pass only starts once the reader is done.
    RenderGraph graph(1, "graph-test");
    graph.setWaitBound(50ms);
    GraphResource* r = graph.addResource(std::make_unique<GraphResource>("never"));
    std::atomic<int> readerWaited{-1};
    std::atomic<int> afterRan{0};
    PassBuilder writer(graph, std::make_unique<SilentWriter>());
    ResourceNode* version = writer.write(r);
    writer.commit();
    auto readerPass = std::make_unique<CallbackPass<int>>("reader");
    readerPass->bodyWithPass = [&](int&, GraphPass& self) {
        // wait returns false when it gives up, which turns readerWaited from -1 into 0 and tells a
        // failed wait from a body that never ran.
        readerWaited = self.inputs.front()->wait() ? 1 : 0;
        return 1;
    };
    PassBuilder reader(graph, std::move(readerPass));
    reader.read(version);
    // A second version of the same resource, completed by the reader itself. It shows that one
    // missing version doesn't hold up passes further down.
    ResourceNode* next = reader.write(r);
    reader.commit();
    PassBuilder after(graph, readingPass("after", [&] { afterRan++; }));
    after.read(next);
    after.commit();
    const auto start = std::chrono::steady_clock::now();
    // An ASSERT that fails in here leaves only the lambda, so the checks after it still run.
    const int errors = test::errorsDuring([&] {
        ASSERT_TRUE(graph.runFrame());
        ASSERT_TRUE(graph.waitForFrame(5s));
    });
    // Far above the 50 ms bound yet below the 5 s given to waitForFrame, so passing means that the
    // reader's own bound ended the wait.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    EXPECT_EQ(errors, 1); // the wait that gave up
    EXPECT_EQ(readerWaited.load(), 0);
    EXPECT_EQ(afterRan.load(), 1); // the reader still ran and completed its own version
    int blocked = 0;
    graph.forEachEvent([&](const PassTimingEvent& event) { blocked += event.kind == PassTimingEvent::kBlocked; });
    // Only the reader blocked. With one worker, `after` starts when the reader has returned and
    // its version is complete, so that wait has nothing to wait for.
    EXPECT_EQ(blocked, 1);
}

TEST(RenderGraphTest, AReaderWaitsForAWriterSlowerThanTheWaitBound) {
    // The writer takes six times the bound: the reader neither gives up nor runs ahead of it, and the one
    // blocked record names the reader, its label and its worker.
    RenderGraph graph(2, "graph-test");
    graph.setWaitBound(50ms);
    GraphResource* r = graph.addResource(std::make_unique<GraphResource>("slow"));
    std::atomic<int> value{0};
    std::atomic<int> seen{-1};
    std::atomic<int> readerWorker{-1};
    std::atomic<bool> writerStarted{false};
    PassBuilder writer(graph, makeCallbackPass<int>("writer", [&](int&) {
                           writerStarted = true;
                           std::this_thread::sleep_for(300ms);
                           // Stored at the very end of the pass, so a reader let through early
                           // would see 0 rather than 7.
                           value = 7;
                       }));
    ResourceNode* version = writer.write(r);
    writer.commit();
    auto readerPass = std::make_unique<CallbackPass<int>>("reader");
    readerPass->label = 42;
    readerPass->bodyWithPass = [&](int&, GraphPass& self) {
        // Make sure the writer is on the other worker, so that this wait blocks.
        while (!writerStarted.load()) {
            std::this_thread::yield();
        }
        // Taken while the pass is running, to be compared later with the worker that the blocked
        // event names.
        readerWorker = self.workerIndex.load();
        // `seen` leaves -1 only when the wait succeeds, so the later check for 7 covers both the
        // wait's result and the order of the two passes.
        if (self.inputs.front()->wait()) {
            seen = value.load();
        }
        return 1;
    };
    PassBuilder reader(graph, std::move(readerPass));
    // Fetched while the builder still has the pass. It serves only as an identity to compare with
    // event.pass.
    const GraphPass* readerAddress = reader.pass();
    reader.read(version);
    reader.commit();
    const int errors = test::errorsDuring([&] {
        ASSERT_TRUE(graph.runFrame());
        ASSERT_TRUE(graph.waitForFrame(5s));
    });
    // The bound running out is no error while the writer is still at work. It becomes one, as in
    // the test before, when the writer has finished without completing its version.
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(seen.load(), 7);
    struct Blocked {
        const GraphPass* pass;
        int label;
        int64_t start;
        int64_t end;
        int worker;
    };
    std::vector<Blocked> blocked;
    graph.forEachEvent([&](const PassTimingEvent& event) {
        if (event.kind == PassTimingEvent::kBlocked) {
            blocked.push_back({event.pass, event.label, event.start, event.end, event.worker});
        }
    });
    // One entry for the whole 300 ms wait, not one for each 50 ms bound that passes. It has to be
    // an ASSERT, as the lines below index the first element.
    ASSERT_EQ(blocked.size(), 1u);
    EXPECT_EQ(blocked[0].pass, readerAddress);
    EXPECT_EQ(blocked[0].label, 42);
    EXPECT_EQ(blocked[0].worker, readerWorker.load());
    EXPECT_GE(blocked[0].end - blocked[0].start, 0);
}

TEST(RenderGraphTest, ImportedVersionsNeverBlockAndReadsWaitForTheirVersion) {
    RenderGraph graph(2, "graph-test");
    graph.setWaitBound(2s);
    GraphResource* outside = graph.addResource(std::make_unique<GraphResource>("outside"));
    // An imported version has no writing pass, yet reading it doesn't make the graph refuse to
    // run.
    ResourceNode* root = graph.importResource(outside);
    std::atomic<bool> rootReady{false};
    PassBuilder builder(graph, makeCallbackPass<int>("p", [&](int&) { rootReady = true; }));
    ResourceNode* readNode = builder.read(root);
    builder.commit();
    // A read makes a node of its own that points back at the version it reads, rather than
    // returning that version.
    EXPECT_EQ(readNode->previous, root);
    EXPECT_TRUE(readNode->isRead);
    for (int frame = 0; frame < 3; ++frame) {
        rootReady = false;
        EXPECT_EQ(test::errorsDuring([&] {
                      ASSERT_TRUE(graph.runFrame());
                      ASSERT_TRUE(graph.waitForFrame(5s));
                  }),
                  0);
        EXPECT_TRUE(rootReady.load());
    }
    readNode->signal(); // signalling a read node does nothing
    // The signal must not travel through `previous` to the imported version, so its flag is still
    // false.
    EXPECT_FALSE(root->done);
}

TEST(RenderGraphTest, SubJobsAllFinishBeforeThePassCompletes) {
    RenderGraph graph(4, "graph-test");
    GraphResource* r = graph.addResource(std::make_unique<GraphResource>("jobs"));
    struct Data {
        std::atomic<int> ran{0};
    };
    std::atomic<int> seenByReader{-1};
    std::atomic<int> viaArgument{0};
    auto spread = std::make_unique<CallbackPass<Data>>("spread");
    spread->bodyWithPass = [&graph, &viaArgument](Data& data, GraphPass& pass) {
        for (int i = 0; i < 64; ++i) {
            // Called on the graph, not on the pass: the graph finds the running pass from the
            // worker thread that makes the call. Capturing `data` by reference works because it
            // lives inside the pass, which outlasts its sub-jobs.
            graph.addSubJob([&data] {
                std::this_thread::sleep_for(100us);
                data.ran++;
            });
        }
        // The form with a function and an argument passes the bare pointer on, so the counter has
        // to live until the job has run.
        pass.addSubJob([](void* counter) { static_cast<std::atomic<int>*>(counter)->fetch_add(1); }, &viaArgument);
        return 1;
    };
    // Taken before the move. Moving the unique_ptr leaves the pass where it is, so this pointer
    // stays good while the graph keeps the pass.
    Data* data = &spread->data;
    PassBuilder spreadBuilder(graph, std::move(spread));
    ResourceNode* done = spreadBuilder.write(r);
    spreadBuilder.commit();
    // The body of `spread` returns as soon as the jobs are queued. The reader sees 64 only if the
    // version completes after the last job, not when the body returns.
    PassBuilder reader(graph, readingPass("reader", [&] { seenByReader = data->ran.load(); }));
    reader.read(done);
    reader.commit();
    for (int frame = 1; frame <= 3; ++frame) {
        data->ran = 0;
        ASSERT_TRUE(graph.runFrame());
        ASSERT_TRUE(graph.waitForFrame(5s));
        EXPECT_EQ(data->ran.load(), 64);
        EXPECT_EQ(seenByReader.load(), 64);
        // This counter isn't reset, so one job per frame makes it equal the frame number, while
        // `ran` starts again from 0 and reaches 64 each time.
        EXPECT_EQ(viaArgument.load(), frame);
    }
    // Off a worker there is no running pass to add to.
    EXPECT_EQ(test::errorsDuring([&] { EXPECT_FALSE(graph.addSubJob([] {})); }), 1);
}

// Counts the frames whose work released it.
class CountingResource : public GraphResource {
public:
    explicit CountingResource(std::atomic<int>& releases) : GraphResource("counted"), releases_(releases) {}
    void release() override { releases_++; }

private:
    // Refers to the test's counter, which must be declared before the graph: clearing the graph
    // releases its resources once more.
    std::atomic<int>& releases_;
};

TEST(RenderGraphTest, EmptyGraphFramesCompleteAndReleaseResources) {
    std::atomic<int> releases{0};
    RenderGraph graph(3, "graph-test");
    graph.addResource(std::make_unique<CountingResource>(releases));
    for (int frame = 1; frame <= 4; ++frame) {
        ASSERT_TRUE(graph.runFrame());
        ASSERT_TRUE(graph.waitForFrame(5s));
        // Exactly one release per frame, even though no pass ever touches the resource.
        EXPECT_EQ(releases.load(), frame);
    }
    graph.clear(); // releases once more before deleting
    EXPECT_EQ(releases.load(), 5);
}

TEST(RenderGraphTest, EventsStayUntilTheNextFrameAndClearResorts) {
    RenderGraph graph(2, "graph-test");
    std::vector<std::string> log;
    std::mutex mutex;
    auto add = [&](const std::string& name) {
        // The name is copied because the parameter is gone by the time a worker runs the body; the
        // log and its mutex are shared by reference.
        PassBuilder builder(graph, makeCallbackPass<int>(name, [&, name](int&) {
                                std::lock_guard<std::mutex> lock(mutex);
                                log.push_back(name);
                            }));
        // Set through the builder before commit. The label is the length of the name, so the
        // events should carry 3 for "one" and 5 for "three".
        builder.pass()->label = static_cast<int>(name.size());
        builder.commit();
    };
    add("one");
    add("three");
    ASSERT_TRUE(graph.runFrame());
    ASSERT_TRUE(graph.waitForFrame(5s));
    std::map<std::string, int> labels;
    graph.forEachEvent([&](const PassTimingEvent& event) {
        // Other kinds of event may be recorded too, so only executed ones are gathered; for these
        // the label set on the pass must have been carried over.
        if (event.kind == PassTimingEvent::kExecuted) {
            labels[event.pass->name()] = event.label;
            EXPECT_LE(event.start, event.end);
        }
    });
    EXPECT_EQ(labels, (std::map<std::string, int>{{"one", 3}, {"three", 5}}));
    graph.clear();
    // Events point at passes, so they have to go when clear removes the passes.
    int left = 0;
    graph.forEachEvent([&](const PassTimingEvent&) { ++left; });
    EXPECT_EQ(left, 0);
    EXPECT_FALSE(graph.isSorted());
    add("again");
    // Empties the record of the first frame: if clear had left "one" or "three" in the graph, they
    // would show up again beside "again".
    log.clear();
    ASSERT_TRUE(graph.runFrame());
    ASSERT_TRUE(graph.waitForFrame(5s));
    EXPECT_TRUE(graph.isSorted());
    EXPECT_EQ(log, std::vector<std::string>{"again"});
}

// Clearing the graph, and destroying it, while a frame runs waits for its passes (a writer slower than
// the graph's wait bound, then its reader), quietly: nothing has gone wrong.
TEST(RenderGraphTest, ClearingAndTeardownWaitForTheRunningFrame) {
    for (const bool teardown : {false, true}) {
        SCOPED_TRACE(teardown ? "teardown" : "clear");
        // Both flags live outside the lambda that owns the graph, because in the teardown case the
        // passes are still using them while the graph is being destroyed.
        std::atomic<bool> finished{false};
        std::atomic<bool> read{false};
        const int errors = test::errorsDuring([&] {
            RenderGraph graph(2, "graph-test");
            graph.setWaitBound(20ms);
            GraphResource* r = graph.addResource(std::make_unique<GraphResource>("slow"));
            PassBuilder slow(graph, makeCallbackPass<int>("slow", [&](int&) {
                                 std::this_thread::sleep_for(200ms);
                                 finished = true;
                             }));
            ResourceNode* out = slow.write(r);
            slow.commit();
            // Stores what the writer had reached, not just true, so this flag proves the order of
            // the two passes as well as that the reader ran.
            PassBuilder reader(graph, readingPass("reader", [&] { read = finished.load(); }));
            reader.read(out);
            reader.commit();
            ASSERT_TRUE(graph.runFrame());
            // In the teardown case nothing more is called: the lambda ends with the frame still
            // running, and the graph's destructor has to do the waiting.
            if (!teardown) {
                graph.clear();
                EXPECT_TRUE(read.load());
                EXPECT_FALSE(graph.frameRunning());
            }
        });
        EXPECT_TRUE(finished.load());
        EXPECT_TRUE(read.load()); // the reader ran after its writer, to the end
        EXPECT_EQ(errors, 0);
    }
}

// A queue whose thread never starts, as when the system refuses a new thread.
class RefusedQueue : public TaskQueue {
public:
    // Asks the queue to stop and returns a thread object that runs nothing and can't be joined, so
    // no thread ever serves this queue.
    std::thread startThread(const char*) override {
        requestStop();
        return std::thread();
    }
};

TEST(RenderGraphTest, WorkersThatDoNotStartAreLeftOut) {
    struct Case {
        const char* title;
        int workers;
        std::vector<bool> refused; // per queue made, in order
        int expectedWorkers;
    };
    const std::vector<Case> cases = {
        {"one of three refused", 3, {false, true, false}, 2},
        {"every one refused", 2, {true, true}, 0},
        {"none asked", 0, {}, 0},
        {"fewer than none asked", -2, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const auto start = std::chrono::steady_clock::now();
        std::atomic<int> ran{0};
        std::atomic<int> releases{0};
        int madeErrors = 0;
        {
            // Counts the calls to the factory, so that entry i of `refused` decides about queue i.
            // Beyond the end of the list an ordinary queue is made.
            size_t made = 0;
            std::unique_ptr<RenderGraph> graph;
            madeErrors = test::errorsDuring([&] {
                graph = std::make_unique<RenderGraph>(c.workers, "graph-test", [&]() -> std::unique_ptr<TaskQueue> {
                    const bool refuse = made < c.refused.size() && c.refused[made];
                    ++made;
                    if (refuse) {
                        return std::make_unique<RefusedQueue>();
                    }
                    return std::make_unique<TaskQueue>();
                });
            });
            // The count is of workers that started, not of those asked for: 3 asked with the
            // middle one refused gives 2, and -2 is taken as none.
            EXPECT_EQ(graph->workerCount(), c.expectedWorkers);
            graph->addResource(std::make_unique<CountingResource>(releases));
            PassBuilder a(*graph, makeCallbackPass<int>("a", [&](int&) { ran++; }));
            a.commit();
            PassBuilder b(*graph, makeCallbackPass<int>("b", [&](int&) { ran++; }));
            b.commit();
            for (int frame = 0; frame < 3; ++frame) {
                EXPECT_TRUE(graph->runFrame());
                EXPECT_TRUE(graph->waitForFrame(2s));
            }
            graph->clear();
        }
        const int refusedCount = static_cast<int>(std::count(c.refused.begin(), c.refused.end(), true));
        // One report for each queue that didn't start. Asking for zero or fewer workers isn't an
        // error.
        EXPECT_EQ(madeErrors, refusedCount);
        // Frames run on the workers that started; with none no pass runs (and nothing waits for one).
        EXPECT_EQ(ran.load(), c.expectedWorkers > 0 ? 6 : 0);
        // One release per frame for three frames plus one from clear makes 4. Without workers the
        // frames release nothing and only the one from clear is left.
        EXPECT_EQ(releases.load(), (c.expectedWorkers > 0 ? 3 : 0) + 1);
        // A single waitForFrame that used up its 2 s would already break this limit, so frames
        // without workers must count as finished at once.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    }
}

TEST(RenderGraphTest, AFrameStillRunningHoldsTheNextStartOnlyForTheBound) {
    RenderGraph graph(1, "graph-test");
    graph.setWaitBound(50ms);
    std::atomic<bool> release{false};
    PassBuilder stuck(graph, makeCallbackPass<int>("stuck", [&](int&) {
                          // Ends the pass even if the test fails before it sets `release`, so that
                          // tearing the graph down can't hang.
                          const auto deadline = std::chrono::steady_clock::now() + 5s;
                          while (!release.load() && std::chrono::steady_clock::now() < deadline) {
                              std::this_thread::sleep_for(1ms);
                          }
                      }));
    stuck.commit();
    ASSERT_TRUE(graph.runFrame());
    const auto start = std::chrono::steady_clock::now();
    bool started = true;
    // The second start waits up to the 50 ms bound for the running frame, then reports once and
    // starts nothing. `started` begins as true so that the false must come from the call.
    EXPECT_EQ(test::errorsDuring([&] { started = graph.runFrame(); }), 1);
    EXPECT_FALSE(started); // the caller goes on instead of waiting for the stuck pass
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    release = true;
    // The refused start did the running frame no harm: it completes once released, and the next
    // start is accepted. `release` stays true, so the pass returns at once the second time.
    ASSERT_TRUE(graph.waitForFrame(5s));
    EXPECT_TRUE(graph.runFrame());
    EXPECT_TRUE(graph.waitForFrame(5s));
}

TEST(RenderGraphTest, HelpersRecordAPassWhoseSubJobsAreRunningButNoneWaits) {
    RenderGraph graph(2, "graph-test");
    std::atomic<bool> subJobStarted{false};
    auto spread = std::make_unique<CallbackPass<int>>("spread");
    spread->bodyWithPass = [&](int&, GraphPass& pass) {
        pass.addSubJob(
            [&](void*) {
                subJobStarted = true;
                // Keeps the pass open long enough for the other worker to finish its own pass and
                // come looking for work.
                std::this_thread::sleep_for(200ms);
            },
            nullptr);
        pass.runSubJobs(true); // claims the only sub-job itself: none is left waiting
        return 1;
    };
    PassBuilder spreadBuilder(graph, std::move(spread));
    const GraphPass* spreadAddress = spreadBuilder.pass();
    spreadBuilder.commit();
    PassBuilder other(graph, makeCallbackPass<int>("other", [&](int&) {
                          const auto deadline = std::chrono::steady_clock::now() + 5s;
                          // Holds this pass until the sub-job has been claimed. If it ended
                          // sooner, its worker might take the job itself, and the case of a helper
                          // finding none left would not arise.
                          while (!subJobStarted.load() && std::chrono::steady_clock::now() < deadline) {
                              std::this_thread::yield();
                          }
                      }));
    other.commit();
    ASSERT_TRUE(graph.runFrame());
    ASSERT_TRUE(graph.waitForFrame(5s));
    // Found in a walk of its own, because nothing here says that the executed event comes before
    // the helped ones.
    int spreadWorker = -1;
    graph.forEachEvent([&](const PassTimingEvent& event) {
        if (event.kind == PassTimingEvent::kExecuted && event.pass == spreadAddress) {
            spreadWorker = event.worker;
        }
    });
    int helpedByOther = 0;
    graph.forEachEvent([&](const PassTimingEvent& event) {
        // Events from the pass's own worker are left out, so what is counted is another worker
        // visiting a pass that had no job to give.
        helpedByOther += event.kind == PassTimingEvent::kHelped && event.pass == spreadAddress &&
                         event.worker != spreadWorker;
    });
    EXPECT_GE(helpedByOther, 1); // the other worker looked in after its own pass
}

TEST(RenderGraphTest, NodeQueriesAppendMatchingNodesInGraphOrder) {
    RenderGraph graph(1, "graph-test");
    GraphResource* outside = graph.addResource(std::make_unique<GraphResource>("outside"));
    GraphResource* colour = graph.addResource(std::make_unique<GraphResource>("colour"));
    GraphResource* depth = graph.addResource(std::make_unique<GraphResource>("depth"));
    colour->tag = 7;
    depth->tag = 9;
    ResourceNode* root = graph.importResource(outside);
    // This tag is on the node. Its resource keeps tag 0, so the two kinds of query must answer
    // differently for the same node.
    root->tag = 3;
    PassBuilder first(graph, makeCallbackPass<int>("first", [](int&) {}));
    // The read adds a node of its own, which doesn't take over the tag 3 of the version it reads;
    // that is why firstRead is missing from the tag 3 case.
    ResourceNode* firstRead = first.read(root);
    ResourceNode* colourV1 = first.write(colour);
    ResourceNode* depthV1 = first.write(depth);
    depthV1->tag = 3;
    first.commit();
    PassBuilder second(graph, makeCallbackPass<int>("second", [](int&) {}));
    ResourceNode* colourRead = second.read(colourV1);
    ResourceNode* colourV2 = second.write(colour);
    second.commit();
    ResourceNode* sentinel = root; // queries append: what the vector held stays first
    struct Case {
        const char* title;
        std::function<void(std::vector<ResourceNode*>&)> query;
        std::vector<ResourceNode*> expected;
    };
    // Three writes or imports of the first pass and its read give four nodes, and the second pass
    // adds a read and a write, six in all. The tag on `colour` finds its three nodes, the read
    // included.
    const std::vector<Case> cases = {
        {"every node", [&](auto& out) { graph.collectNodes(out); },
         {sentinel, root, firstRead, colourV1, depthV1, colourRead, colourV2}},
        {"own tag 3", [&](auto& out) { graph.collectNodesByTag(3, out); }, {sentinel, root, depthV1}},
        {"own tag nobody has", [&](auto& out) { graph.collectNodesByTag(5, out); }, {sentinel}},
        {"resource tag 7", [&](auto& out) { graph.collectNodesByResourceTag(7, out); },
         {sentinel, colourV1, colourRead, colourV2}},
        {"resource tag 0", [&](auto& out) { graph.collectNodesByResourceTag(0, out); }, {sentinel, root, firstRead}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Each case starts with one entry already in place. A query that cleared the vector, or
        // put its results in front, would fail the comparison.
        std::vector<ResourceNode*> out{sentinel};
        c.query(out);
        EXPECT_EQ(out, c.expected);
    }
}

TEST(RenderGraphTest, CallbackPassesReturnTheirBodysResult) {
    RenderGraph graph(1, "graph-test");
    auto counted = std::make_unique<CallbackPass<int>>("counted");
    counted->body = [](int& data) { return data + 5; };
    counted->data = 2;
    // execute is called directly, with no graph or worker involved: 2 + 5 gives 7, and below "with
    // pass" has 9 characters.
    EXPECT_EQ(counted->execute(), 7);
    auto withPass = std::make_unique<CallbackPass<int>>("with pass");
    withPass->bodyWithPass = [](int&, GraphPass& pass) { return static_cast<int>(pass.name().size()); };
    EXPECT_EQ(withPass->execute(), 9);
    // A callback that returns nothing counts as 1, whereas a returned value is passed on
    // unchanged, so an explicit 0 stays 0.
    EXPECT_EQ(makeCallbackPass<int>("nothing back", [](int&) {})->execute(), 1);
    EXPECT_EQ(makeCallbackPass<int>("zero back", [](int&) { return 0; })->execute(), 0);
}

TEST(RenderGraphTest, UncommittedBuilderDeletesItsPass) {
    struct Probe : GraphPass {
        explicit Probe(bool& deleted) : deleted_(deleted) {}
        ~Probe() override { deleted_ = true; }
        // A reference to a flag outside the pass, since the pass itself is gone by the time the
        // flag is read.
        bool& deleted_;
    };
    RenderGraph graph(1, "graph-test");
    bool deleted = false;
    {
        PassBuilder builder(graph, std::make_unique<Probe>(deleted));
        // Declaring a write doesn't commit the pass. The resource belongs to the graph, but the
        // pass still goes with its builder.
        builder.write(graph.addResource(std::make_unique<GraphResource>("r")));
    }
    EXPECT_TRUE(deleted);
    EXPECT_EQ(graph.passCount(), 0u);
}

} // namespace
} // namespace ql
