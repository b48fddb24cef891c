#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Array.h"
#include "core/Log.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"
#include "models/IdKeyedList.h"
#include "reflection/FieldVisitor.h"
#include "reflection/IdRef.h"
#include "reflection/JsonRecordReader.h"
#include "reflection/JsonRecordWriter.h"

namespace ql {
namespace {

constexpr int32_t kNodeType = 4;

class NamedNode final : public IdKeyedElement {
public:
    explicit NamedNode(int32_t type = kNodeType) : type_(type) {}
    int32_t type() const override { return type_; }
    void visitFields(FieldVisitor& visitor) override {
        name = visitor.visitString(name, "name", String());
        visitor.visitIdRefArray(linkIds, links, "links", kNodeType);
    }
    String name;
    Array<int64_t> linkIds;
    Array<void*> links;

private:
    int32_t type_;
};

class NodeList final : public IdKeyedList, public IdResolver {
public:
    NodeList() : IdKeyedList(kNodeType, String("nodes"), String("nextSerial")) {}
    void* lookup(int64_t id) override { return findById(id); }
    int created = 0;
    int madeType = kNodeType; // the type createElement makes

protected:
    std::unique_ptr<IdKeyedElement> createElement(int32_t, FieldVisitor&) override {
        ++created;
        return std::make_unique<NamedNode>(madeType);
    }
};

NamedNode* addNode(NodeList& list, int32_t serial, const char* name) {
    auto node = std::make_unique<NamedNode>();
    node->name = String(name);
    return static_cast<NamedNode*>(list.insertById(std::move(node), makeId(kNodeType, serial)));
}

void readDocument(NodeList& list, const char* text) {
    std::unique_ptr<JsonNode> root(parseJson(String(text)));
    ASSERT_NE(root, nullptr) << text;
    JsonRecordReader reader(root.get(), &list);
    list.visit(reader);
    // The links read point into elements that must still be there.
    reader.resolveRefs(list);
}

std::string describe(const NodeList& list) {
    std::string out;
    for (size_t i = 0; i < list.count(); ++i) {
        const auto* node = static_cast<const NamedNode*>(list.elementAt(i));
        out += std::to_string(node->id()) + ":" + std::string(node->name.view()) + " ";
    }
    return out;
}

TEST(IdKeyedList, ADocumentOfTheHeldIdsUpdatesTheElementsInPlace) {
    NodeList list;
    NamedNode* first = addNode(list, 3, "a");
    NamedNode* second = addNode(list, 7, "b");
    const int errors = getErrorCount();
    readDocument(list, R"({"nextSerial": 8, "nodes": [{"id": 400003, "name": "A", "links": [400007]}, {"id": 400007, "name": "B"}]})");
    EXPECT_EQ(getErrorCount(), errors);
    EXPECT_EQ(list.created, 0);
    ASSERT_EQ(list.count(), 2u);
    EXPECT_EQ(list.elementAt(0), first);
    EXPECT_EQ(list.elementAt(1), second);
    EXPECT_EQ(describe(list), "400003:A 400007:B ");
    EXPECT_EQ(list.nextSerial(), 8);
    EXPECT_EQ(list.findById(400007), second);
    ASSERT_EQ(first->links.count(), 1);
    EXPECT_EQ(first->links[0], second);
}

TEST(IdKeyedList, ADocumentMakesTheElementsItAddsAndDropsTheOnesItLeavesOut) {
    struct Case {
        const char* document;
        const char* expected;
        int created;
    };
    const Case cases[] = {
        // An id above every held one: made at the end.
        {R"({"nodes": [{"id": 400003, "name": "a"}, {"id": 400007, "name": "b"}, {"id": 400009, "name": "c"}]})",
         "400003:a 400007:b 400009:c ", 1},
        // Fewer elements than the list holds: the last ones go.
        {R"({"nodes": [{"id": 400003, "name": "a"}]})", "400003:a ", 0},
        // One in between that the document left out goes; a new one before it is made in its place.
        {R"({"nodes": [{"id": 400001, "name": "z"}, {"id": 400007, "name": "b"}]})", "400001:z 400007:b ", 1},
        // An empty or absent array empties the list.
        {R"({"nodes": []})", "", 0},
        {R"({})", "", 0},
    };
    for (const Case& c : cases) {
        NodeList list;
        addNode(list, 3, "a");
        addNode(list, 7, "b");
        readDocument(list, c.document);
        EXPECT_EQ(describe(list), c.expected) << c.document;
        EXPECT_EQ(list.created, c.created) << c.document;
        for (size_t i = 0; i < list.count(); ++i) {
            EXPECT_EQ(list.findById(list.elementAt(i)->id()), list.elementAt(i)) << c.document;
        }
        EXPECT_EQ(list.findById(400007) != nullptr, std::string(c.expected).find("400007") != std::string::npos)
            << c.document;
    }
}

TEST(IdKeyedList, DamagedDocumentsAreReportedAndNeverReadPastTheList) {
    struct Case {
        const char* document;
        size_t atMost; // the list ends with no more elements than this
    };
    const Case cases[] = {
        // Ids out of order: the element matched before its place stays, the walk reports the mismatch.
        {R"({"nodes": [{"id": 400007, "name": "b"}, {"id": 400003, "name": "a"}, {"id": 400009}]})", 3},
        // The same id twice, the element linking to itself.
        {R"({"nodes": [{"id": 400003, "links": [400003]}, {"id": 400003, "links": [400003]}, {"id": 400003}]})", 3},
        // A later id that sorts before an element read already.
        {R"({"nodes": [{"id": 400007, "links": [400007]}, {"id": 400005, "links": [400007]}]})", 2},
        // No id: made with id 0 at the front, then the next element without one is out of order.
        {R"({"nodes": [{"name": "x"}, {"name": "y", "links": [400003]}]})", 2},
        // An element that is no object stops the walk.
        {R"({"nodes": [{"id": 400003}, 12, {"id": 400007}]})", 3},
    };
    for (const Case& c : cases) {
        NodeList list;
        addNode(list, 3, "a");
        addNode(list, 7, "b");
        const int errors = getErrorCount();
        readDocument(list, c.document);
        EXPECT_GT(getErrorCount(), errors) << c.document;
        EXPECT_LE(list.count(), c.atMost) << c.document;
        for (size_t i = 0; i < list.count(); ++i) {
            ASSERT_NE(list.elementAt(i), nullptr) << c.document;
        }
    }
}

TEST(IdKeyedList, AnElementOfAnotherTypeIsReportedAndTheListKeepsWhatItHas) {
    NodeList list;
    NamedNode* first = addNode(list, 3, "a");
    list.madeType = 9;
    const int errors = getErrorCount();
    readDocument(list, R"({"nodes": [{"id": 400003, "name": "A"}, {"id": 400005, "name": "x"}]})");
    EXPECT_GT(getErrorCount(), errors);
    ASSERT_EQ(list.count(), 1u);
    EXPECT_EQ(list.elementAt(0), first);
    EXPECT_EQ(first->name, String("A"));
    EXPECT_EQ(list.findById(400005), nullptr);
}

TEST(IdKeyedList, WrittenListsReadBackIntoAnEmptyList) {
    NodeList written;
    addNode(written, 3, "a");
    addNode(written, 7, "b");
    written.setNextSerial(8);
    JsonObject root;
    {
        JsonRecordWriter writer(&root);
        written.visit(writer);
    }
    NodeList read;
    JsonRecordReader reader(&root);
    read.visit(reader);
    EXPECT_EQ(describe(read), describe(written));
    EXPECT_EQ(read.created, 2);
    EXPECT_EQ(read.nextSerial(), 8);
}

TEST(IdKeyedList, NewIdsTakeTheNextFreeSerialAndWrap) {
    NodeList list;
    list.setNextSerial(99'998);
    NamedNode probe;
    EXPECT_EQ(list.newId(probe), makeId(kNodeType, 99'998));
    EXPECT_EQ(list.nextSerial(), 0);
    EXPECT_EQ(list.newId(probe), makeId(kNodeType, 0));
    EXPECT_EQ(list.nextSerial(), 1);
    // Taken serials are stepped over, and insertion keeps the ids ascending.
    addNode(list, 1, "one");
    addNode(list, 2, "two");
    IdKeyedElement* added = list.addWithNewId(std::make_unique<NamedNode>());
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->id(), makeId(kNodeType, 3));
    EXPECT_EQ(list.indexOf(added), 2);
    // Type 0's serial 0 would be id 0 (no object): no id is given.
    NamedNode typeZero(0);
    list.setNextSerial(0);
    const int errors = getErrorCount();
    EXPECT_EQ(list.newId(typeZero), 0);
    EXPECT_GT(getErrorCount(), errors);
    // A serial read from a document outside the range still gives an id of the range.
    list.setNextSerial(-5);
    EXPECT_EQ(serialOf(list.newId(probe)), 99'994);
}

TEST(IdKeyedList, RemovedElementsLeaveTheOrderAndTheIndex) {
    NodeList list;
    addNode(list, 3, "a");
    NamedNode* second = addNode(list, 7, "b");
    EXPECT_TRUE(list.remove(second));
    EXPECT_EQ(list.findById(400007), nullptr);
    EXPECT_EQ(describe(list), "400003:a ");
    NamedNode stranger;
    EXPECT_FALSE(list.remove(&stranger));
}

TEST(IdKeyedList, IdsSplitIntoTypeAndSerial) {
    EXPECT_EQ(serialOf(100000 * 5 + 42), 42);
    EXPECT_EQ(typeOfId(100000 * 5 + 42), 5);
    EXPECT_EQ(makeId(5, 42), 500042);
    const int errors = getErrorCount();
    EXPECT_EQ(typeOfId(int64_t{1} << 31), (int64_t{1} << 31) / 100000); // reported, still computed
    EXPECT_EQ(getErrorCount(), errors + 1);
    serialOf(-1);
    EXPECT_EQ(getErrorCount(), errors + 2);
}

TEST(IdKeyedList, ReferenceTypesAreCheckedWithoutChangingTheIds) {
    const int64_t ids[] = {0, 300'017, 500'001};
    const int errors = getErrorCount();
    EXPECT_EQ(checkReferenceTypes(ids, 3, 3), 1);
    EXPECT_EQ(getErrorCount(), errors + 1);
    EXPECT_EQ(checkReferenceTypes(ids, 3, -1), 0);
    EXPECT_EQ(ids[2], 500'001);
}

} // namespace
} // namespace ql
