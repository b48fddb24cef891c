/*
 * Reads two versions of a JSON node document into the same id-keyed list and writes the list back
 * as JSON. One visit routine on the node serves reader and writer alike, so a field is named in
 * one place for both. The list is also the resolver that turns link ids into node pointers, and
 * links the reader leaves empty are filled in once the whole document is read. Links are plain
 * pointers into the list, so they hold only while the nodes they name stay in it.
 */
#include "main/HomeTourSceneNodes.h"

#include <memory>
#include <string>

#include "core/Array.h"
#include "core/Log.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"
#include "main/HomeTourLine.h"
#include "models/IdKeyedList.h"
#include "reflection/FieldVisitor.h"
#include "reflection/IdRef.h"
#include "reflection/JsonRecordReader.h"
#include "reflection/JsonRecordWriter.h"

namespace {

// The ids in both documents start with these digits, followed by a five-digit serial: 4200001 is
// type 42, serial 1.
constexpr int32_t kHomeTourNodeType = 42;

// Two versions of the sample scene's node document: the later one renames the prop's node, drops the
// light and adds a camera.
constexpr const char kHomeTourSceneFirst[] =
    R"({"nextSerial": 3, "nodes": [{"id": 4200000, "name": "character", "links": [4200001]},)"
    R"( {"id": 4200001, "name": "prop", "links": []}, {"id": 4200002, "name": "light", "links": [4200000, 4200001]}]})";
// Two links can resolve here, character to prop and camera to character, against three in the
// first document.
constexpr const char kHomeTourSceneLater[] =
    R"({"nextSerial": 4, "nodes": [{"id": 4200000, "name": "character", "links": [4200001]},)"
    R"( {"id": 4200001, "name": "held prop", "links": []}, {"id": 4200003, "name": "camera", "links": [4200000]}]})";

class HomeTourSceneNode final : public ql::IdKeyedElement {
public:
    int32_t type() const override { return kHomeTourNodeType; }
    void visitFields(ql::FieldVisitor& visitor) override {
        name = visitor.visitString(name, "name", ql::String());
        // What is written must name nodes only; a reader checks the ids it reads itself.
        ql::checkReferenceTypes(linkIds.data(), linkIds.count(), kHomeTourNodeType);
        visitor.visitIdRefArray(linkIds, links, "links", kHomeTourNodeType);
    }
    ql::String name;
    // The ids as the document states them, kept beside the pointers so that a link can be looked
    // up again later.
    ql::Array<int64_t> linkIds;
    ql::Array<void*> links;
};

class HomeTourSceneNodes final : public ql::IdKeyedList, public ql::IdResolver {
public:
    HomeTourSceneNodes() : IdKeyedList(kHomeTourNodeType, ql::String("nodes"), ql::String("nextSerial")) {}
    void* lookup(int64_t id) override { return findById(id); }
    int made = 0;

protected:
    std::unique_ptr<ql::IdKeyedElement> createElement(int32_t, ql::FieldVisitor&) override {
        // Counts only the nodes the list asks for, so a node carried over from an earlier read
        // does not add to it.
        ++made;
        return std::make_unique<HomeTourSceneNode>();
    }
};

// Reads the document into the list and resolves the links against it; false when the text is no document.
bool homeTourReadScene(HomeTourSceneNodes& nodes, const char* text) {
    std::unique_ptr<ql::JsonNode> root(ql::parseJson(ql::String(text)));
    if (root == nullptr) return false;
    ql::JsonRecordReader reader(root.get(), &nodes);
    nodes.visit(reader);
    reader.resolveRefs(nodes);
    // Links read while the list was still growing wait for the whole document: resolved against it now.
    for (size_t i = 0; i < nodes.count(); ++i) {
        auto* node = static_cast<HomeTourSceneNode*>(nodes.elementAt(i));
        // Both counts bound the loop, since ids and pointers sit in separate arrays that need not
        // have the same length.
        for (int32_t j = 0; j < node->linkIds.count() && j < node->links.count(); ++j) {
            // A link to an id that is not in the list stays null, and the description leaves it
            // out of its count; id 0 is not looked up at all.
            if (node->links[j] == nullptr && node->linkIds[j] != 0) node->links[j] = nodes.findById(node->linkIds[j]);
        }
    }
    return !reader.hasFailed();
}

std::string homeTourDescribeScene(const HomeTourSceneNodes& nodes) {
    std::string out;
    int links = 0;
    for (size_t i = 0; i < nodes.count(); ++i) {
        const auto* node = static_cast<const HomeTourSceneNode*>(nodes.elementAt(i));
        if (!out.empty()) out += ", ";
        out += std::to_string(node->id()) + " " + std::string(node->name.view());
        for (void* target : node->links) links += target != nullptr ? 1 : 0;
    }
    return out + " (" + std::to_string(links) + " link(s) resolved)";
}

} // namespace

void runHomeTourSceneNodes(double seconds) {
    HomeTourSceneNodes nodes;
    const int errorsBefore = ql::getErrorCount();
    if (!homeTourReadScene(nodes, kHomeTourSceneFirst)) {
        printHomeTourLine(seconds, "scene nodes: the first document does not read");
        return;
    }
    printHomeTourLine(seconds, "scene nodes: %zu read, %d made: %s", nodes.count(), nodes.made,
                      homeTourDescribeScene(nodes).c_str());
    // Used only as an address to compare after the second read and never followed, as that read
    // may drop the node.
    const ql::IdKeyedElement* kept = nodes.findById(4200001);
    // Reset so the next print counts the later read alone: with character and prop kept, the
    // camera is the one node to make.
    nodes.made = 0;
    if (!homeTourReadScene(nodes, kHomeTourSceneLater)) {
        printHomeTourLine(seconds, "scene nodes: the later document does not read");
        return;
    }
    printHomeTourLine(seconds, "scene nodes again: %zu read, %d made, prop node %s: %s", nodes.count(), nodes.made,
                      nodes.findById(4200001) == kept ? "kept" : "remade", homeTourDescribeScene(nodes).c_str());
    auto added = std::make_unique<HomeTourSceneNode>();
    added->name = ql::String("marker");
    const ql::IdKeyedElement* marker = nodes.addWithNewId(std::move(added));
    ql::JsonObject written;
    {
        ql::JsonRecordWriter writer(&written, &nodes);
        nodes.visit(writer);
    }
    const ql::JsonArray* list = written.getArray("nodes");
    printHomeTourLine(seconds, "scene nodes written: a new node takes id %lld, next serial %d, %d node(s) written, %d problem(s)",
                      marker != nullptr ? static_cast<long long>(marker->id()) : 0LL, nodes.nextSerial(),
                      list != nullptr ? list->size() : -1,
                      ql::getErrorCount() - errorsBefore);
}
