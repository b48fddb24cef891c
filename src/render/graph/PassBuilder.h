#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "render/graph/RenderGraph.h"

namespace ql {

// A pass whose work is a callable over the pass's own record. Before the body runs the worker has waited
// for every version the pass reads; after it the pass's sub-jobs are finished and its outputs signalled.
template <typename Data>
class CallbackPass : public GraphPass {
public:
    explicit CallbackPass(std::string name = {}) : GraphPass(std::move(name)) {}

    int execute() override {
        if (body) {
            body(data);
        } else if (bodyWithPass) {
            bodyWithPass(data, *this);
        }
        runSubJobs(true);
        for (ResourceNode* node : outputs) {
            node->signal();
        }
        return 1;
    }

    Data data{};
    std::function<void(Data&)> body;
    std::function<void(Data&, GraphPass&)> bodyWithPass;
};

// Builds one pass: its writes make new versions, its reads name the versions it needs. The builder owns
// the pass until commit(); an uncommitted pass is deleted with the builder.
class PassBuilder {
public:
    PassBuilder(RenderGraph& graph, std::unique_ptr<GraphPass> pass);
    virtual ~PassBuilder();
    PassBuilder(const PassBuilder&) = delete;
    PassBuilder& operator=(const PassBuilder&) = delete;

    // A new version of the resource, written by this pass. Null (reported) without a resource.
    ResourceNode* write(GraphResource* resource);
    // Reads the version `node` stands for (an imported node, another pass's write or read node). Null
    // (reported) for a missing node or one of another graph.
    ResourceNode* read(ResourceNode* node);
    // Hands the pass to the graph; false when already committed.
    bool commit();

    GraphPass* pass() const { return pass_.get(); }
    template <typename P>
    P* passAs() const { return static_cast<P*>(pass_.get()); }

private:
    std::unique_ptr<GraphPass> pass_;
    RenderGraph& graph_;
};

// A callback pass with a body over its record, ready for a builder.
template <typename Data>
std::unique_ptr<CallbackPass<Data>> makeCallbackPass(std::string name, std::function<void(Data&)> body) {
    auto pass = std::make_unique<CallbackPass<Data>>(std::move(name));
    pass->body = std::move(body);
    return pass;
}

} // namespace ql
