/*
 * Drives the solving and display of a tree of constraint-bound nodes. A view loads resources
 * through its host, builds the nodes, solves them and then attaches the elements. Solving walks
 * the tree depth first with one solver shared by all nested containers, so constraints in
 * different containers can refer to the same variables.
 */
#include "layout/ConstraintLayoutNode.h"

#include <string>

#include "core/Log.h"

namespace ql {

ConstraintLayoutNode::~ConstraintLayoutNode() = default;

const LayoutTypeRecord& ConstraintLayoutNode::containerTypeId() {
    static const LayoutTypeRecord record{1, "ConstraintLayoutContainer"};
    return record;
}

const LayoutTypeRecord& ConstraintLayoutNode::nodeTypeId() {
    static const LayoutTypeRecord record{0, "ConstraintLayoutNode"};
    return record;
}

const LayoutTypeRecord* ConstraintLayoutNode::typeId() const { return &nodeTypeId(); }

// Compares ids, not record addresses, so a subclass that returns its own record with id 1 also
// counts as a container.
bool ConstraintLayoutNode::isContainer() const {
    const LayoutTypeRecord* record = typeId();
    return record && record->id == containerTypeId().id;
}

// The check keeps a constraint met twice in one pass from being reported as a duplicate by
// addConstraint.
void ConstraintLayoutNode::addConstraints(Solver& target) {
    for (const Constraint& constraint : constraints)
        if (!target.hasConstraint(constraint))
            target.addConstraint(constraint);
}

void ConstraintLayoutNode::addChild(int32_t key, std::shared_ptr<ConstraintLayoutNode> element) {
    children.push_back(Entry{key, std::move(element)});
}

const LayoutTypeRecord* ConstraintLayoutContainer::typeId() const { return &containerTypeId(); }

namespace {

void solvePass(ConstraintLayoutNode& node, Solver& solver, int depth) {
    node.addConstraints(solver);
    for (const ConstraintLayoutNode::Entry& entry : node.children) {
        if (!entry.element || !entry.element->isContainer())
            continue;
        // The outermost node has depth 0, so at most 64 nested levels are descended. A skipped
        // container still gets its own constraints added by the loop below.
        if (depth + 1 >= kMaxConstraintLayoutDepth) {
            reportError("solveConstraintLayout: containers nested too deeply; the deeper ones are skipped", false);
            continue;
        }
        solvePass(*entry.element, solver, depth + 1);
    }
    for (const ConstraintLayoutNode::Entry& entry : node.children)
        if (entry.element)
            entry.element->addConstraints(solver);
    // Solved values reach the variables only here, so this must come before applyLayout reads
    // them.
    solver.updateVariables();
    node.applyLayout();
}

} // namespace

void solveConstraintLayout(ConstraintLayoutNode& node, Solver* solver) {
    if (!solver) {
        solver = &node.solver;
        solver->reset();
    }
    solvePass(node, *solver, 0);
}

void ConstraintLayoutView::solve() {
    if (!root)
        return;
    solveConstraintLayout(*root, nullptr);
    root->applyLayout();
}

void ConstraintLayoutView::attachElements() {
    if (!root)
        return;
    if (host)
        host->loadResources(*root);
    // Nodes must exist before solve, because the pass reads their children and constraints.
    root->buildNodes();
    solve();
    if (!host)
        return;
    for (const ConstraintLayoutNode::Entry& entry : root->children)
        if (entry.element)
            host->attachElement(*entry.element);
    host->attachContainerToOwner();
    host->refresh(*this);
}

ConstraintLayoutView& globalLayoutView() {
    static ConstraintLayoutView view;
    return view;
}

} // namespace ql
