#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "assets/AssetDatabase.h"
#include "assets/AssetType.h"
#include "core/Log.h"
#include "reflection/AssetIdRef.h"

namespace ql {
namespace {

// A fixture asset: a name, whether it is derived from a base, the names it refers to.
struct NodeRow {
    std::string name;
    bool derived = false;
    std::vector<std::string> refs{};
    bool queued = true;    // handed to the queue (otherwise reached only by reference)
    bool loaded = false;   // holds an object before the queue runs
    bool hasMeta = true;
    bool imported = true;  // a loaded object came from an importer (otherwise it was put there in memory)
};

// Loads by making a reference list of the fixture's references and records the order of loads.
class LoadRecordingQueue : public AssetLoadQueue {
public:
    LoadRecordingQueue(AssetDatabase& db, std::map<std::string, std::vector<AssetId>> refs)
        : AssetLoadQueue(&db), refs_(std::move(refs)) {}
    std::vector<std::string> order;

protected:
    bool loadNode(const std::shared_ptr<AssetNode>& node) override {
        order.push_back(node->name());
        auto object = std::make_shared<AssetReferenceList>(assetkinds::collection());
        object->items = refs_[node->name()];
        node->setObject(object);
        node->needsLoad = false;
        return true;
    }

private:
    std::map<std::string, std::vector<AssetId>> refs_;
};

struct Fixture {
    AssetDatabase db;
    std::map<std::string, std::shared_ptr<AssetNode>> nodes;
    std::vector<std::shared_ptr<AssetNode>> queued;
    std::map<std::string, std::vector<AssetId>> refs;

    explicit Fixture(const std::vector<NodeRow>& rows) {
        registerBuiltInAssetKinds();
        auto idOf = [](const std::string& name) { return derivedAssetId(7, "t/" + name); };
        for (const NodeRow& row : rows) {
            auto node = db.root()->createPath("t/" + row.name);
            if (row.hasMeta) {
                auto meta = newAssetMeta(assetkinds::collection(), idOf(row.name));
                if (row.derived) meta->baseId = derivedAssetId(7, "base");
                node->setMeta(meta);
            }
            if (row.loaded) {
                node->setObject(std::make_shared<AssetReferenceList>(assetkinds::collection()));
                node->needsLoad = !row.imported;
            }
            for (const std::string& ref : row.refs) refs[row.name].push_back(idOf(ref));
            nodes[row.name] = node;
            if (row.queued) queued.push_back(node);
        }
    }
};

struct Case {
    const char* what;
    std::vector<NodeRow> nodes;
    bool force;
    std::vector<std::string> loadAllOrder;   // loads of loadAll, level by level
    std::vector<std::string> steppedOrder;   // loads of stepAndEnqueue until the queue is finished
    std::vector<std::string> followed;       // references the loaded objects named, each once, first met first
};

const Case kCases[] = {
    {"nodes without a base first, both groups keep their order",
     {{"d1", true}, {"p1"}, {"d2", true}, {"p2"}}, false,
     {"p1", "p2", "d1", "d2"}, {"p1", "p2", "d1", "d2"}, {}},
    {"references follow; a cycle and a shared target load once; unknown ids are skipped",
     {{"a", false, {"b", "c", "nowhere"}}, {"b", false, {"c", "a"}, false}, {"c", false, {"a", "b"}, false},
      {"x", false, {"c"}}},
     false, {"a", "x", "b", "c"}, {"a", "x", "b", "c"}, {"b", "c", "nowhere", "a"}},
    {"derived references come after plain ones of their level",
     {{"a", false, {"d", "p"}}, {"d", true, {}, false}, {"p", false, {}, false}}, false,
     {"a", "p", "d"}, {"a", "p", "d"}, {"d", "p"}},
    {"loaded nodes are skipped and not followed by reference",
     {{"a", false, {"b"}}, {"b", false, {}, true, true}}, false, {"a"}, {"a"}, {"b"}},
    {"an object put there in memory is not loaded over",
     {{"a", false, {"b"}}, {"b", false, {}, false, true, true, false}}, false, {"a"}, {"a"}, {"b"}},
    {"force loads them again",
     {{"a", false, {"b"}}, {"b", false, {}, true, true}}, true, {"a", "b"}, {"a", "b"}, {"b"}},
    {"nodes without metas are walked past",
     {{"m1", false, {}, true, false, false}, {"m2", false, {}, true, false, false}}, false, {}, {}, {}},
};

std::vector<AssetId> idsOf(const std::vector<std::string>& names) {
    std::vector<AssetId> ids;
    for (const std::string& name : names) ids.push_back(derivedAssetId(7, "t/" + name));
    return ids;
}

std::vector<AssetId> idsOf(const AssetIdRefList& list) {
    std::vector<AssetId> ids;
    for (const AssetIdRef& ref : list.items) {
        AssetId id;
        id.bytes = ref.id;
        ids.push_back(id);
    }
    return ids;
}

TEST(AssetLoadQueueTest, LoadOrderOfLoadAllAndOfSteps) {
    for (const Case& c : kCases) {
        {
            Fixture f(c.nodes);
            LoadRecordingQueue queue(f.db, f.refs);
            queue.addAll(f.queued);
            EXPECT_EQ(queue.loadAll(c.force), static_cast<int>(c.loadAllOrder.size())) << c.what;
            EXPECT_EQ(queue.order, c.loadAllOrder) << c.what;
            EXPECT_EQ(queue.size(), 0u) << c.what; // emptied for the next fill
            EXPECT_EQ(idsOf(queue.followedReferences()), idsOf(c.followed)) << c.what;
        }
        {
            Fixture f(c.nodes);
            LoadRecordingQueue queue(f.db, f.refs);
            queue.addAll(f.queued);
            queue.setForce(c.force);
            int steps = 0;
            while (!queue.finished() && steps < 100) {
                queue.stepAndEnqueue();
                ++steps;
            }
            EXPECT_EQ(queue.order, c.steppedOrder) << c.what;
            EXPECT_EQ(idsOf(queue.followedReferences()), idsOf(c.followed)) << c.what;
            // One node a step: no more steps than loads, plus the step that walks past the rest.
            EXPECT_LE(steps, static_cast<int>(c.steppedOrder.size()) + 1) << c.what;
        }
    }
}

TEST(AssetLoadQueueTest, AddAfterTheFirstStepIsReportedAndStillLoaded) {
    Fixture f({{"a"}, {"b", false, {}, false}});
    LoadRecordingQueue queue(f.db, f.refs);
    const int errors = getErrorCount();
    queue.add(f.nodes["a"]);
    queue.add(f.nodes["a"]); // a duplicate before the start: kept once, no report
    EXPECT_EQ(getErrorCount(), errors);
    EXPECT_EQ(queue.size(), 1u);
    EXPECT_TRUE(queue.stepAndEnqueue());
    EXPECT_TRUE(queue.finished());
    queue.add(f.nodes["b"]);
    EXPECT_EQ(getErrorCount(), errors + 1);
    EXPECT_FALSE(queue.finished());
    EXPECT_TRUE(queue.stepAndEnqueue());
    EXPECT_EQ(queue.order, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(queue.finished());
    EXPECT_FALSE(queue.stepAndEnqueue());
}

TEST(AssetLoadQueueTest, RecordReferencesQueueUnloadedRegisteredNodesOnce) {
    Fixture f({{"a", false, {}, false}, {"b", false, {}, false, true}});
    LoadRecordingQueue queue(f.db, f.refs);
    AssetIdRefList refs;
    for (const char* name : {"a", "b", "nowhere", "a"}) {
        AssetIdRef ref;
        ref.id = derivedAssetId(7, std::string("t/") + name).bytes;
        refs.items.push_back(ref);
    }
    queue.addReference(refs);
    queue.addReference(AssetIdRef{}); // a null reference
    ASSERT_EQ(queue.size(), 1u);      // b is loaded, "nowhere" unknown, a once
    EXPECT_EQ(queue.nodes()[0], f.nodes["a"]);
}

} // namespace
} // namespace ql
