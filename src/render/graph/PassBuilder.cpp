#include "render/graph/PassBuilder.h"

#include "core/Log.h"

namespace ql {

PassBuilder::PassBuilder(RenderGraph& graph, std::unique_ptr<GraphPass> pass) : pass_(std::move(pass)), graph_(graph) {
    if (pass_ != nullptr) {
        pass_->graph = &graph_;
        graph_.registerBuilding(pass_.get());
    }
}

PassBuilder::~PassBuilder() {
    if (pass_ != nullptr) {
        graph_.unregisterBuilding(pass_.get(), true);
        pass_.reset();
    }
}

ResourceNode* PassBuilder::write(GraphResource* resource) {
    if (pass_ == nullptr || resource == nullptr) {
        reportError("render graph: a pass writes no resource, or was already committed", true);
        return nullptr;
    }
    ResourceNode* node = graph_.makeNode(resource, pass_.get(), false, nullptr);
    pass_->outputs.push_back(node);
    return node;
}

ResourceNode* PassBuilder::read(ResourceNode* node) {
    if (pass_ == nullptr || node == nullptr || node->graph != &graph_) {
        reportError("render graph: a pass reads no version, one of another graph, or was already committed", true);
        return nullptr;
    }
    // The version: the first node on the chain that some pass makes, or the imported root.
    ResourceNode* version = node;
    while (version->pass == nullptr && !version->imported && version->previous != nullptr) {
        version = version->previous;
    }
    ResourceNode* read = graph_.makeNode(node->resource, pass_.get(), true, version);
    pass_->inputs.push_back(read);
    return read;
}

bool PassBuilder::commit() {
    if (pass_ == nullptr) {
        return false;
    }
    graph_.unregisterBuilding(pass_.get(), false);
    graph_.addPass(std::move(pass_));
    return true;
}

} // namespace ql
