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

// Start and end stamps of every pass of one frame, from one shared sequence.
struct Stamps {
    std::atomic<int> sequence{0};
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
    std::map<std::string, ResourceNode*> written;
    std::vector<std::unique_ptr<PassBuilder>> builders;
    for (const PassShape& shape : shapes) {
        auto pass = makeCallbackPass<int>(shape.name, [&stamps, name = shape.name](int&) {
            const int start = stamps.sequence.fetch_add(1);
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
            ASSERT_NE(builders[i]->read(written.at(producer)), nullptr);
        }
    }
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
        for (int workers : {1, 4}) {
            SCOPED_TRACE(workers);
            RenderGraph graph(workers, "graph-test");
            Stamps stamps;
            buildGraph(graph, c.passes, stamps);
            for (int frame = 0; frame < 3; ++frame) {
                stamps.byPass.clear();
                ASSERT_TRUE(graph.runFrame());
                ASSERT_TRUE(graph.waitForFrame(5s));
                ASSERT_EQ(stamps.byPass.size(), c.passes.size());
                for (const PassShape& pass : c.passes) {
                    for (const std::string& producer : pass.reads) {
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
                                if (arrived.load() == kWorkers) {
                                    sawAll.fetch_add(1);
                                }
                            }));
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
    EXPECT_EQ(workers.size(), static_cast<size_t>(kWorkers));
}

TEST(RenderGraphTest, ResourceWrittenTwiceInOneFrameIsReadInVersionOrder) {
    RenderGraph graph(4, "graph-test");
    struct Shared {
        std::atomic<int> value{0};
        std::atomic<int> seenBySecond{-1};
        std::atomic<int> seenByReader{-1};
    } shared;
    GraphResource* target = graph.addResource(std::make_unique<GraphResource>("target"));
    // Added in reverse so that only the versions put them in order.
    PassBuilder reader(graph, makeCallbackPass<int>("reader", [&](int&) { shared.seenByReader = shared.value.load(); }));
    PassBuilder second(graph, makeCallbackPass<int>("second", [&](int&) {
                           shared.seenBySecond = shared.value.load();
                           std::this_thread::sleep_for(2ms);
                           shared.value = 2;
                       }));
    PassBuilder first(graph, makeCallbackPass<int>("first", [&](int&) {
                          std::this_thread::sleep_for(2ms);
                          shared.value = 1;
                      }));
    ResourceNode* v1 = first.write(target);
    second.read(v1);
    ResourceNode* v2 = second.write(target);
    reader.read(v2);
    reader.commit();
    second.commit();
    first.commit();
    for (int frame = 0; frame < 5; ++frame) {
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
                 reader.read(writer.write(r));
             } // never committed
             reader.commit();
         }},
        {"passes reading each other",
         [](RenderGraph& graph) {
             GraphResource* r = graph.addResource(std::make_unique<GraphResource>("r"));
             PassBuilder a(graph, makeCallbackPass<int>("a", [](int&) {}));
             PassBuilder b(graph, makeCallbackPass<int>("b", [](int&) {}));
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
             a.read(a.write(r));
             a.commit();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        RenderGraph graph(2, "graph-test");
        bool ran = false;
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
    ResourceNode* foreign = other.importResource(other.addResource(std::make_unique<GraphResource>("elsewhere")));
    PassBuilder builder(graph, makeCallbackPass<int>("p", [](int&) {}));
    ResourceNode* result = reinterpret_cast<ResourceNode*>(1);
    EXPECT_EQ(test::errorsDuring([&] { result = builder.read(nullptr); }), 1);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(test::errorsDuring([&] { result = builder.read(foreign); }), 1);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(test::errorsDuring([&] { result = builder.write(nullptr); }), 1);
    EXPECT_EQ(result, nullptr);
    EXPECT_TRUE(builder.commit());
    EXPECT_FALSE(builder.commit());
}

// A pass that claims a version but never completes it (its work does not signal).
class SilentWriter : public GraphPass {
public:
    SilentWriter() : GraphPass("silent") {}
};

TEST(RenderGraphTest, WaitingForAVersionThatNeverCompletesIsBoundedAndReported) {
    // One worker, so that the later reader only starts once the skipped pass is done.
    RenderGraph graph(1, "graph-test");
    graph.setWaitBound(50ms);
    GraphResource* r = graph.addResource(std::make_unique<GraphResource>("never"));
    std::atomic<int> readerRan{0};
    std::atomic<int> afterRan{0};
    PassBuilder writer(graph, std::make_unique<SilentWriter>());
    ResourceNode* version = writer.write(r);
    writer.commit();
    PassBuilder reader(graph, makeCallbackPass<int>("reader", [&](int&) { readerRan++; }));
    reader.read(version);
    ResourceNode* next = reader.write(r);
    reader.commit();
    PassBuilder after(graph, makeCallbackPass<int>("after", [&](int&) { afterRan++; }));
    after.read(next);
    after.commit();
    const auto start = std::chrono::steady_clock::now();
    const int errors = test::errorsDuring([&] {
        ASSERT_TRUE(graph.runFrame());
        ASSERT_TRUE(graph.waitForFrame(5s));
    });
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    EXPECT_EQ(errors, 2); // the wait that gave up, and the pass skipped for it
    EXPECT_EQ(readerRan.load(), 0);
    EXPECT_EQ(afterRan.load(), 1); // later readers are not held up by a skipped pass
    int blocked = 0;
    graph.forEachEvent([&](const PassTimingEvent& event) { blocked += event.kind == PassTimingEvent::kBlocked; });
    EXPECT_EQ(blocked, 1);
}

TEST(RenderGraphTest, ImportedVersionsNeverBlockAndReadsWaitForTheirVersion) {
    RenderGraph graph(2, "graph-test");
    graph.setWaitBound(2s);
    GraphResource* outside = graph.addResource(std::make_unique<GraphResource>("outside"));
    ResourceNode* root = graph.importResource(outside);
    std::atomic<bool> rootReady{false};
    PassBuilder builder(graph, makeCallbackPass<int>("p", [&](int&) { rootReady = true; }));
    ResourceNode* readNode = builder.read(root);
    builder.commit();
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
            graph.addSubJob([&data] {
                std::this_thread::sleep_for(100us);
                data.ran++;
            });
        }
        pass.addSubJob([](void* counter) { static_cast<std::atomic<int>*>(counter)->fetch_add(1); }, &viaArgument);
    };
    Data* data = &spread->data;
    PassBuilder spreadBuilder(graph, std::move(spread));
    ResourceNode* done = spreadBuilder.write(r);
    spreadBuilder.commit();
    PassBuilder reader(graph, makeCallbackPass<int>("reader", [&](int&) { seenByReader = data->ran.load(); }));
    reader.read(done);
    reader.commit();
    for (int frame = 1; frame <= 3; ++frame) {
        data->ran = 0;
        ASSERT_TRUE(graph.runFrame());
        ASSERT_TRUE(graph.waitForFrame(5s));
        EXPECT_EQ(data->ran.load(), 64);
        EXPECT_EQ(seenByReader.load(), 64);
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
    std::atomic<int>& releases_;
};

TEST(RenderGraphTest, EmptyGraphFramesCompleteAndReleaseResources) {
    std::atomic<int> releases{0};
    RenderGraph graph(3, "graph-test");
    graph.addResource(std::make_unique<CountingResource>(releases));
    for (int frame = 1; frame <= 4; ++frame) {
        ASSERT_TRUE(graph.runFrame());
        ASSERT_TRUE(graph.waitForFrame(5s));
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
        PassBuilder builder(graph, makeCallbackPass<int>(name, [&, name](int&) {
                                std::lock_guard<std::mutex> lock(mutex);
                                log.push_back(name);
                            }));
        builder.pass()->label = static_cast<int>(name.size());
        builder.commit();
    };
    add("one");
    add("three");
    ASSERT_TRUE(graph.runFrame());
    ASSERT_TRUE(graph.waitForFrame(5s));
    std::map<std::string, int> labels;
    graph.forEachEvent([&](const PassTimingEvent& event) {
        if (event.kind == PassTimingEvent::kExecuted) {
            labels[event.pass->name()] = event.label;
            EXPECT_LE(event.start, event.end);
        }
    });
    EXPECT_EQ(labels, (std::map<std::string, int>{{"one", 3}, {"three", 5}}));
    graph.clear();
    int left = 0;
    graph.forEachEvent([&](const PassTimingEvent&) { ++left; });
    EXPECT_EQ(left, 0);
    EXPECT_FALSE(graph.isSorted());
    add("again");
    log.clear();
    ASSERT_TRUE(graph.runFrame());
    ASSERT_TRUE(graph.waitForFrame(5s));
    EXPECT_TRUE(graph.isSorted());
    EXPECT_EQ(log, std::vector<std::string>{"again"});
}

TEST(RenderGraphTest, TeardownWaitsForARunningFrameWithABound) {
    std::atomic<bool> finished{false};
    const auto start = std::chrono::steady_clock::now();
    const int errors = test::errorsDuring([&] {
        RenderGraph graph(2, "graph-test");
        graph.setTeardownBound(20ms);
        GraphResource* r = graph.addResource(std::make_unique<GraphResource>("slow"));
        PassBuilder slow(graph, makeCallbackPass<int>("slow", [&](int&) {
                             std::this_thread::sleep_for(200ms);
                             finished = true;
                         }));
        ResourceNode* out = slow.write(r);
        slow.commit();
        PassBuilder reader(graph, makeCallbackPass<int>("reader", [](int&) {}));
        reader.read(out);
        reader.commit();
        ASSERT_TRUE(graph.runFrame());
    });
    EXPECT_TRUE(finished.load());
    EXPECT_GE(errors, 1); // the teardown that ran out of patience said so
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
}

TEST(RenderGraphTest, UncommittedBuilderDeletesItsPass) {
    struct Probe : GraphPass {
        explicit Probe(bool& deleted) : deleted_(deleted) {}
        ~Probe() override { deleted_ = true; }
        bool& deleted_;
    };
    RenderGraph graph(1, "graph-test");
    bool deleted = false;
    {
        PassBuilder builder(graph, std::make_unique<Probe>(deleted));
        builder.write(graph.addResource(std::make_unique<GraphResource>("r")));
    }
    EXPECT_TRUE(deleted);
    EXPECT_EQ(graph.passCount(), 0u);
}

} // namespace
} // namespace ql
