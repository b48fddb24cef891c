#pragma once

// Constraint-laid-out element trees. A `ConstraintLayoutNode` holds a solver, its own constraints and a
// list of child elements; container nodes nest. `solveConstraintLayout` solves one node tree in one solver
// (reset once, at the outermost node) and lets each node apply the solved values. Display objects are not
// known here: a `ConstraintLayoutView` reaches them through the `IConstraintLayoutHost` its owner installs.

#include <cstdint>
#include <memory>
#include <vector>

#include "layout/Solver.h"

namespace ql {

// The type record of a node class; the first field identifies the class.
struct LayoutTypeRecord {
    int32_t id = 0;
    const char* name = "";
};

class ConstraintLayoutNode {
public:
    struct Entry {
        int32_t key = 0;
        std::shared_ptr<ConstraintLayoutNode> element; // may be none
    };

    virtual ~ConstraintLayoutNode();

    // The node's type record (the plain node's by default).
    virtual const LayoutTypeRecord* typeId() const;
    // Reads the solved variables into the element (nothing by default).
    virtual void applyLayout() {}
    // Creates the node's elements and constraints before the first solve (nothing by default).
    virtual void buildNodes() {}
    // Adds the node's own constraints to solver. The default adds `constraints`, skipping those the solver
    // already holds (a container's constraints come twice in one pass: once from its own pass, once as an
    // element of its parent).
    virtual void addConstraints(Solver& solver);

    // The record of container nodes, made on first use.
    static const LayoutTypeRecord& containerTypeId();
    static const LayoutTypeRecord& nodeTypeId();
    bool isContainer() const;

    void addChild(int32_t key, std::shared_ptr<ConstraintLayoutNode> element);

    Solver solver;
    std::vector<Entry> children;
    std::vector<Constraint> constraints;
};

// A node whose children are laid out in the same solver as itself.
class ConstraintLayoutContainer : public ConstraintLayoutNode {
public:
    const LayoutTypeRecord* typeId() const override;
};

// Solves node's tree: in solver when given (not reset), else in the node's own solver after a reset. The
// node's constraints go in first, then each child container's pass runs, then every child's constraints
// are added; the variables are updated and node.applyLayout runs. Containers nested deeper than
// kMaxConstraintLayoutDepth (a node tree that contains itself, say) are reported and not descended into.
constexpr int kMaxConstraintLayoutDepth = 64;
void solveConstraintLayout(ConstraintLayoutNode& node, Solver* solver);

class ConstraintLayoutView;

// The display side of a layout view (implemented where display objects exist).
class IConstraintLayoutHost {
public:
    virtual ~IConstraintLayoutHost() = default;
    // Loads the resources of every element of root, now.
    virtual void loadResources(ConstraintLayoutNode& root) = 0;
    // Attaches the element's display object to the view's container (nothing when already in it).
    virtual void attachElement(ConstraintLayoutNode& element) = 0;
    // When the view's container has no parent, adds it as the last child of the owner's container.
    virtual void attachContainerToOwner() = 0;
    // Refreshes the view's container, then updates each element.
    virtual void refresh(ConstraintLayoutView& view) = 0;
};

class ConstraintLayoutView {
public:
    // The root pass, then the root's applyLayout once more.
    void solve();
    // Loads the elements' resources, builds the nodes, solves, attaches the elements and the container,
    // refreshes. Without a host only the build and solve steps run.
    void attachElements();

    std::shared_ptr<ConstraintLayoutNode> root = std::make_shared<ConstraintLayoutContainer>();
    IConstraintLayoutHost* host = nullptr; // not owned
};

// The process-wide layout view, made on first use.
ConstraintLayoutView& globalLayoutView();

} // namespace ql
