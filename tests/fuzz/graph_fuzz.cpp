// Loads a graph document (JSON text) into a graph of value and image nodes, evaluates it (images drawn on
// the null device) and writes it again.
// Whatever the bytes, loading must end without touching memory outside the input, without hanging on
// cycles and without crashing on bad ids, unknown node types or links that do not fit. A loaded graph
// must write a document that loads back to the same document.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "core/StringBuilder.h"
#include "graph/NodeGraph.h"
#include "graph/RenderPassNode.h"
#include "graph/ValueNodes.h"
#include "json/JsonFormatter.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"
#include "reflection/JsonRecordReader.h"
#include "reflection/JsonRecordWriter.h"
#include "render/device/CommandBuffer.h"
#include "render/device/null/NullContext.h"

namespace {

using namespace ql;

std::string write(NodeGraph& graph) {
    JsonObject root;
    {
        JsonRecordWriter writer(&root);
        graph.accept(writer);
    }
    StringBuilder text;
    writeJsonFormatted(&root, text, String(""));
    return text.toString().c_str();
}

std::shared_ptr<NodeGraph> read(JsonNode* root) {
    auto graph = NodeGraph::create();
    graph->addLibrary(valueNodeLibrary());
    graph->addLibrary(renderPassNodeLibrary());
    JsonRecordReader reader(root);
    graph->accept(reader);
    return graph;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<JsonNode> root(parseJsonBytes(reinterpret_cast<const char*>(data), size));
    if (root == nullptr) return 0;
    static const std::shared_ptr<ql3dContext> device = createNullContext();
    GraphRenderContext context{device, device->mainCommandQueue()->commandBuffer()};
    auto graph = read(root.get());
    graph->setContext(&context);
    graph->evaluate();
    graph->evaluate();
    graph->setContext(nullptr);
    const std::string first = write(*graph);
    std::unique_ptr<JsonNode> again(parseJson(String(first.c_str())));
    if (again == nullptr) std::abort();
    auto second = read(again.get());
    // Non-finite floats are written in the writer's own form; compare from the second writing on.
    const std::string secondText = write(*second);
    std::unique_ptr<JsonNode> third(parseJson(String(secondText.c_str())));
    if (third == nullptr) std::abort();
    if (write(*read(third.get())) != secondText) std::abort();
    return 0;
}
