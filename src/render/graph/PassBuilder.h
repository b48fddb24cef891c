#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "render/graph/RenderGraph.h"

namespace ql {

// A pass whose work is a callable over the pass's own record. The body waits for the versions it reads
// (ResourceNode::wait on its inputs); after it the pass's sub-jobs are finished and its outputs signalled,
// and execute returns the body's result.
template <typename Data>
class CallbackPass : public GraphPass {
public:
    explicit CallbackPass(std::string name = {}) : GraphPass(std::move(name)) {}

    int execute() override {
        int result = 0;
        if (body) {
            result = body(data);
        } else if (bodyWithPass) {
            result = bodyWithPass(data, *this);
        }
        runSubJobs(true);
        for (ResourceNode* node : outputs) {
            node->signal();
        }
        return result;
    }

    Data data{};
    std::function<int(Data&)> body;
    std::function<int(Data&, GraphPass&)> bodyWithPass;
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

// A callback pass with a body over its record, ready for a builder. A body that returns nothing counts
// as returning 1.
template <typename Data, typename Body>
std::unique_ptr<CallbackPass<Data>> makeCallbackPass(std::string name, Body body) {
    auto pass = std::make_unique<CallbackPass<Data>>(std::move(name));
    if constexpr (std::is_void_v<std::invoke_result_t<Body&, Data&>>) {
        pass->body = [body = std::move(body)](Data& data) mutable {
            body(data);
            return 1;
        };
    } else {
        pass->body = std::move(body);
    }
    return pass;
}

} // namespace ql
