/*
 * Runs layout solves on small trees of recording nodes and checks both the solved numbers and the
 * order of the calls. The nodes, and in the last test the host, append to one journal owned by the
 * test, so the sequence across objects can be compared as a single list. Positions are read either
 * from the values a node copied when it was applied, or straight from its solver variables when it
 * was not. The global error count is compared before and after a pass to show whether the solver
 * complained.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Log.h"
#include "layout/ConstraintLayoutNode.h"

namespace ql {
namespace {

// A box that records its solved left edge and width, and the order of calls in a shared journal.
template <typename Base>
struct Box : Base {
    // The journal is borrowed, so each test declares it before the boxes that write to it.
    Box(std::string name, std::vector<std::string>* journal) : name(std::move(name)), journal(journal) {}
    void applyLayout() override {
        journal->push_back("apply " + name);
        // Copying the values here, not reading the variables later, shows what the solver held at
        // the moment of the apply call.
        appliedLeft = left.value();
        appliedWidth = width.value();
    }
    void buildNodes() override { journal->push_back("build " + name); }
    void addConstraints(Solver& solver) override {
        journal->push_back("constraints " + name);
        // The entry is written before the base adds this node's own constraints. Children are not
        // visited from here: in the nested test a container's second "constraints" entry is not
        // followed by its children's.
        Base::addConstraints(solver);
    }
    std::string name;
    std::vector<std::string>* journal;
    Variable left, width;
    // -1 marks a box that was never applied, as no applied value checked below is negative.
    double appliedLeft = -1, appliedWidth = -1;
};
using Leaf = Box<ConstraintLayoutNode>;
using Container = Box<ConstraintLayoutContainer>;

TEST(ConstraintLayoutNodeTest, NodeWithoutChildrenSolvesItsOwnConstraints) {
    std::vector<std::string> journal;
    Leaf node("node", &journal);
    node.constraints = {node.left == Expression(12.0), node.width == node.left * 2.0};
    solveConstraintLayout(node, nullptr);
    // There is no "build" entry: a plain solve gathers constraints and applies, and leaves
    // building to the view.
    EXPECT_EQ(journal, (std::vector<std::string>{"constraints node", "apply node"}));
    EXPECT_DOUBLE_EQ(node.appliedLeft, 12);
    EXPECT_DOUBLE_EQ(node.appliedWidth, 24);

    // A second pass starts from a reset solver: no duplicates, same result.
    const int errors = getErrorCount();
    // The required width of 24 beats this weak 100. The count of 3 is the two old constraints plus
    // this one; without the reset the old two would be reported as duplicates and raise the error
    // count.
    node.constraints.push_back((node.width == Expression(100.0)) | Strength::weak());
    solveConstraintLayout(node, nullptr);
    EXPECT_EQ(getErrorCount(), errors);
    EXPECT_EQ(node.solver.constraintCount(), 3u);
    EXPECT_DOUBLE_EQ(node.appliedWidth, 24);
}

// Root > inner container > innermost container > leaf, plus a leaf and an empty entry at the root. One
// solver (the root's, reset once) ends up holding every constraint; inner containers lay out as soon as
// their own pass ends, the root last.
TEST(ConstraintLayoutNodeTest, NestedContainersShareTheOuterSolver) {
    std::vector<std::string> journal;
    auto root = std::make_shared<Container>("root", &journal);
    auto inner = std::make_shared<Container>("inner", &journal);
    auto innermost = std::make_shared<Container>("innermost", &journal);
    auto leaf = std::make_shared<Leaf>("leaf", &journal);
    auto side = std::make_shared<Leaf>("side", &journal);
    root->addChild(1, inner);
    // A null child is accepted, and the pass skips it without a journal entry or an error.
    root->addChild(2, nullptr);
    root->addChild(3, side);
    inner->addChild(1, innermost);
    innermost->addChild(1, leaf);

    root->constraints = {root->left == Expression(0.0), root->width == Expression(400.0)};
    inner->constraints = {inner->left == root->left + 10.0, inner->width == root->width - 20.0};
    innermost->constraints = {innermost->left == inner->left + 10.0,
                              innermost->width == inner->width - 20.0};
    // Centres the leaf: innermost is at 20 with width 360, so its centre is 200, and a leaf 60
    // wide starts at 170.
    leaf->constraints = {leaf->left + leaf->width / 2.0 == innermost->left + innermost->width / 2.0,
                         leaf->width == Expression(60.0)};
    side->constraints = {side->left == root->left + root->width - side->width,
                         (side->width == Expression(50.0)) | Strength::medium()};

    // If this survived the reset, it would contradict the required left of 0 and show up in the
    // error count.
    root->solver.addConstraint(root->left == Expression(999.0)); // stale: the outer pass resets
    inner->solver.addConstraint(inner->left == Expression(-1.0)); // never used: inner passes share the root's
    const int errors = getErrorCount();
    solveConstraintLayout(*root, nullptr);
    EXPECT_EQ(getErrorCount(), errors);

    // An inner container appears twice under "constraints": first when its own pass opens, and
    // again after its apply, when the parent's pass takes it in. That repeat adds neither an error
    // nor to the count of ten, which is two constraints for each of the five nodes.
    const std::vector<std::string> expected = {
        "constraints root",  "constraints inner", "constraints innermost", "constraints leaf",
        "apply innermost",   "constraints innermost", "apply inner",        "constraints inner",
        "constraints side",  "apply root"};
    EXPECT_EQ(journal, expected);
    EXPECT_EQ(root->solver.constraintCount(), 10u);
    // Only the outer node's solver is reset, so the constraint planted here is still present and
    // alone.
    EXPECT_EQ(inner->solver.constraintCount(), 1u);
    EXPECT_DOUBLE_EQ(root->appliedWidth, 400);
    EXPECT_DOUBLE_EQ(inner->appliedLeft, 10);
    EXPECT_DOUBLE_EQ(innermost->appliedWidth, 360);
    EXPECT_DOUBLE_EQ(side->left.value(), 350);
    EXPECT_DOUBLE_EQ(leaf->left.value(), 20 + 180 - 30);
    EXPECT_DOUBLE_EQ(leaf->appliedLeft, -1); // a leaf applies its values only through its parent
}

TEST(ConstraintLayoutNodeTest, NodeTreeContainingItselfStopsAtTheDepthCap) {
    std::vector<std::string> journal;
    auto loop = std::make_shared<Container>("loop", &journal);
    loop->addChild(1, loop);
    loop->constraints = {loop->width == Expression(5.0)};
    const int errors = getErrorCount();
    solveConstraintLayout(*loop, nullptr);
    // The whole recursion reports one error, not one per level, and the node's own constraints are
    // still solved and applied.
    EXPECT_EQ(getErrorCount(), errors + 1);
    EXPECT_DOUBLE_EQ(loop->appliedWidth, 5);
    loop->children.clear(); // break the cycle for the shared pointer
}

// Writes the view's callbacks into the same journal as the boxes, so their order relative to
// building and solving is visible.
struct RecordingHost : IConstraintLayoutHost {
    explicit RecordingHost(std::vector<std::string>* journal) : journal(journal) {}
    void loadResources(ConstraintLayoutNode&) override { journal->push_back("load"); }
    void attachElement(ConstraintLayoutNode& element) override {
        // The cast holds only for elements that really are a Leaf; in this test the only element
        // attached is "a", and the root container goes through attachContainerToOwner.
        journal->push_back("attach " + static_cast<Leaf&>(element).name);
    }
    void attachContainerToOwner() override { journal->push_back("attach container"); }
    void refresh(ConstraintLayoutView&) override { journal->push_back("refresh"); }
    std::vector<std::string>* journal;
};

TEST(ConstraintLayoutNodeTest, ViewSolveAndAttach) {
    std::vector<std::string> journal;
    ConstraintLayoutView view;
    auto root = std::make_shared<Container>("root", &journal);
    auto a = std::make_shared<Leaf>("a", &journal);
    root->addChild(0, a);
    root->constraints = {root->width == Expression(80.0)};
    a->constraints = {a->width == root->width / 4.0};
    view.root = root;

    view.solve();
    // The second "apply root" comes from the view, as a bare solve of a root applies it once.
    EXPECT_EQ(journal, (std::vector<std::string>{"constraints root", "constraints a", "apply root", "apply root"}));
    EXPECT_DOUBLE_EQ(a->width.value(), 20);

    journal.clear();
    RecordingHost host(&journal);
    view.host = &host;
    view.attachElements();
    // Attaching runs a full solve of its own after loading and building, so elements are attached
    // with solved positions and the refresh comes last.
    EXPECT_EQ(journal, (std::vector<std::string>{"load", "build root", "constraints root", "constraints a",
                                                 "apply root", "apply root", "attach a", "attach container",
                                                 "refresh"}));
    // Repeated calls must return one and the same object, and it already has a container as root
    // on first use.
    EXPECT_EQ(&globalLayoutView(), &globalLayoutView());
    EXPECT_TRUE(globalLayoutView().root->isContainer());
}

} // namespace
} // namespace ql
