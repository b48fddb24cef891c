/*
 * Exercises the constraint solver through its public calls, from hand-computed layouts to random
 * systems. A test adds constraints, calls updateVariables to write the solution into the
 * variables, and only then reads them. Each add, remove or suggest call answers with a result
 * code, and a refused call also raises the global error count, so the tests check the two
 * together. Several tests then go on using the same solver after a refusal or a removal, to show
 * that the remaining system is intact.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/Log.h"
#include "layout/Solver.h"

namespace ql {
namespace {

// Counts the errors a block reports.
struct ErrorCounter {
    // The count is a running total shared by the whole process, so the baseline is taken on
    // construction; create the counter before the calls it should measure.
    int start = getErrorCount();
    int reported() const { return getErrorCount() - start; }
};

TEST(SolverTest, RowOfBoxesWithGaps) {
    // Three boxes of width 50, 60, 70 with gaps of 10 from x = 5; the row's right edge follows.
    Solver solver;
    std::vector<Variable> left(3), width(3);
    Variable right("right");
    const double widths[] = {50, 60, 70};
    ASSERT_EQ(solver.addConstraint(left[0] == Expression(5.0)), SolverResult::Ok);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(solver.addConstraint(width[i] == Expression(widths[i])), SolverResult::Ok);
        // The first box has no left neighbour and is pinned at 5. The others follow: 5 + 50 + 10 =
        // 65, then 65 + 60 + 10 = 135, and the right edge is 135 + 70 = 205.
        if (i > 0) {
            ASSERT_EQ(solver.addConstraint(left[i] == left[i - 1] + width[i - 1] + 10.0), SolverResult::Ok);
        }
    }
    ASSERT_EQ(solver.addConstraint(right == left[2] + width[2]), SolverResult::Ok);
    solver.updateVariables();
    EXPECT_DOUBLE_EQ(left[1].value(), 65);
    EXPECT_DOUBLE_EQ(left[2].value(), 135);
    EXPECT_DOUBLE_EQ(right.value(), 205);
}

TEST(SolverTest, CentringInAContainer) {
    Solver solver;
    Variable parentLeft, parentWidth, childLeft, childWidth;
    // Four equalities fix four unknowns: the parent's centre is 20 + 150 = 170, so a child 100
    // wide starts at 120.
    for (const Constraint& c : {parentLeft == Expression(20.0), parentWidth == Expression(300.0),
                                childWidth == Expression(100.0),
                                childLeft + childWidth / 2.0 == parentLeft + parentWidth / 2.0})
        ASSERT_EQ(solver.addConstraint(c), SolverResult::Ok);
    solver.updateVariables();
    EXPECT_DOUBLE_EQ(childLeft.value(), 120);
}

// Min/max widths and a preferred width at several strengths: the stronger pull wins whatever the weights.
TEST(SolverTest, StrengthsAreStrictlyOrdered) {
    struct Case {
        const char* name;
        double minWidth, maxWidth;
        // One strength serves both the minimum and the maximum of a case.
        Strength limits;
        double preferred;
        Strength preference;
        double expected;
    };
    // The weights are set against the strengths on purpose. A strong 0.001 still beats a medium
    // 1000, so the width goes to 500 and breaks the maximum of 200. A medium 0.001 beats a weak
    // 1e9, so the width stops at the minimum of 100, not at 10.
    const Case cases[] = {
        {"required limits clamp the preference", 100, 200, Strength::required(), 500, Strength::strong(), 200},
        {"preference inside the limits", 100, 200, Strength::required(), 150, Strength::strong(), 150},
        {"strong preference beats medium limits", 100, 200, Strength::medium(1000), 500, Strength::strong(0.001),
         500},
        {"medium limit beats a heavy weak preference", 100, 200, Strength::medium(0.001), 10,
         Strength::weak(1e9), 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Solver solver;
        Variable width;
        ASSERT_EQ(solver.addConstraint((width >= Expression(c.minWidth)) | c.limits), SolverResult::Ok);
        ASSERT_EQ(solver.addConstraint((width <= Expression(c.maxWidth)) | c.limits), SolverResult::Ok);
        ASSERT_EQ(solver.addConstraint((width == Expression(c.preferred)) | c.preference), SolverResult::Ok);
        solver.updateVariables();
        EXPECT_NEAR(width.value(), c.expected, 1e-9);
    }
}

TEST(SolverTest, ManyWeakConstraintsNeverOutweighOneStrong) {
    Solver solver;
    Variable x;
    ASSERT_EQ(solver.addConstraint((x == Expression(10.0)) | Strength::strong()), SolverResult::Ok);
    std::vector<Constraint> weak;
    for (int i = 0; i < 200; ++i) {
        // These are medium constraints of weight 1000, so together they pull towards 90 with
        // 200,000 against one strong constraint at 10. A solver that merged strengths into one sum
        // could be outvoted here. Each is a separate object, so adding it is not a duplicate.
        weak.push_back((x == Expression(90.0)) | Strength::medium(1000));
        ASSERT_EQ(solver.addConstraint(weak.back()), SolverResult::Ok);
    }
    solver.updateVariables();
    EXPECT_NEAR(x.value(), 10, 1e-9);
}

TEST(SolverTest, DraggedEditVariable) {
    // A splitter between two panes of a 400-wide window; each pane at least 50 wide. The splitter follows
    // the drag until a pane reaches its minimum, re-solved incrementally at each suggestion.
    Solver solver;
    Variable splitter, leftWidth, rightWidth;
    // The two equalities tie both panes to the splitter, so the minimum widths confine it to the
    // range 50 to 350. With no edit in place the weak constraint settles it at 200.
    for (const Constraint& c : {leftWidth == Expression(splitter), rightWidth == 400.0 - Expression(splitter),
                                leftWidth >= Expression(50.0), rightWidth >= Expression(50.0),
                                (splitter == Expression(200.0)) | Strength::weak()})
        ASSERT_EQ(solver.addConstraint(c), SolverResult::Ok);
    // The edit must be stronger than the weak preference to move the splitter, yet below required,
    // a strength the solver refuses for edits.
    ASSERT_EQ(solver.addEditVariable(splitter, Strength::strong()), SolverResult::Ok);
    struct Step {
        double suggested, expected;
    };
    // 380 would leave the right pane only 20, so the splitter stops at 350. The step to 300 after
    // it shows that a limit once hit lets go again, and -1e6 that a far-off suggestion is clamped
    // like a near one.
    for (const Step& step : {Step{120, 120}, Step{10, 50}, Step{380, 350}, Step{300, 300}, Step{-1e6, 50}}) {
        ASSERT_EQ(solver.suggestValue(splitter, step.suggested), SolverResult::Ok);
        solver.updateVariables();
        EXPECT_NEAR(splitter.value(), step.expected, 1e-9) << step.suggested;
        EXPECT_NEAR(leftWidth.value() + rightWidth.value(), 400, 1e-9);
    }
    // Without the edit the weak preference takes over again.
    ASSERT_EQ(solver.removeEditVariable(splitter), SolverResult::Ok);
    solver.updateVariables();
    EXPECT_NEAR(splitter.value(), 200, 1e-9);
}

TEST(SolverTest, ErrorsAreReportedAndSkipped) {
    Solver solver;
    // The variable `unknown` is never given to the solver, which is what the two unknown-edit
    // cases rely on.
    Variable x, y, unknown;
    ASSERT_EQ(solver.addConstraint(x == Expression(10.0)), SolverResult::Ok);
    // With x at 10 this means y >= 15; together with the upper limit of 40 it leaves y the range
    // 15 to 40 that the conflict cases and the final check use.
    ASSERT_EQ(solver.addConstraint(y >= x + 5.0), SolverResult::Ok);
    // Kept in a variable because a duplicate is recognised by the constraint object, not by its
    // content; an equal one built afresh would be accepted.
    const Constraint kept = y <= Expression(40.0);
    ASSERT_EQ(solver.addConstraint(kept), SolverResult::Ok);

    struct Case {
        const char* name;
        SolverResult result;
        SolverResult got;
    };
    // Must exist before the table below, whose initialiser makes the solver calls.
    ErrorCounter errors;
    const Constraint nan = x == Expression(std::nan(""));
    // The calls run in row order on the one solver while the array is initialised; the loop
    // afterwards only compares. In the constant row x cancels out and leaves 0 == 1, a conflict
    // without any variable. The removal of x >= 0 fails although the relation is true, because
    // that object was never added.
    const Case cases[] = {
        {"conflicting equality", SolverResult::UnsatisfiableConstraint, solver.addConstraint(x == Expression(11.0))},
        {"conflicting inequality", SolverResult::UnsatisfiableConstraint, solver.addConstraint(y <= Expression(12.0))},
        {"conflicting constant row", SolverResult::UnsatisfiableConstraint,
         solver.addConstraint(Expression(x) - x == Expression(1.0))},
        {"duplicate", SolverResult::DuplicateConstraint, solver.addConstraint(kept)},
        {"not finite", SolverResult::InvalidConstraint, solver.addConstraint(nan)},
        {"null", SolverResult::InvalidConstraint, solver.addConstraint(Constraint())},
        {"remove unknown", SolverResult::UnknownConstraint, solver.removeConstraint(x >= Expression(0.0))},
        {"suggest unknown edit", SolverResult::UnknownEditVariable, solver.suggestValue(unknown, 3)},
        {"remove unknown edit", SolverResult::UnknownEditVariable, solver.removeEditVariable(unknown)},
        {"required edit", SolverResult::RequiredEditStrength, solver.addEditVariable(x, Strength::required())},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.result) << c.name;
    // Each refused call reports exactly one error, so the total equals the number of rows.
    EXPECT_EQ(errors.reported(), static_cast<int>(std::size(cases)));

    // The solver still holds the earlier system and nothing of the rejected constraints.
    EXPECT_TRUE(solver.hasConstraint(kept));
    EXPECT_FALSE(solver.hasConstraint(nan));
    EXPECT_EQ(solver.constraintCount(), 3u);
    // 30 lies inside the range 15 to 40, so even a weak constraint reaches it, provided none of
    // the refused ones left a trace.
    ASSERT_EQ(solver.addConstraint((y == Expression(30.0)) | Strength::weak()), SolverResult::Ok);
    solver.updateVariables();
    EXPECT_DOUBLE_EQ(x.value(), 10);
    EXPECT_DOUBLE_EQ(y.value(), 30);

    ASSERT_EQ(solver.addEditVariable(y, Strength::strong()), SolverResult::Ok);
    // A second edit on the same variable is refused whatever its strength, and the first stays in
    // force: the next call fails for its infinite value, not for an unknown edit.
    EXPECT_EQ(solver.addEditVariable(y, Strength::medium()), SolverResult::DuplicateEditVariable);
    EXPECT_EQ(solver.suggestValue(y, INFINITY), SolverResult::InvalidValue);
}

TEST(SolverTest, RedundantRequiredConstraintsAreAccepted) {
    // The same relation again as a separate constraint (not a conflict), and one implied by others.
    Solver solver;
    Variable a, b, c;
    // The values are a = 10, b = 15 and c = 20, so c == a + 10 repeats what the chain already
    // gives and c >= a holds with room to spare. Neither may be mistaken for a conflict.
    for (const Constraint& k : {a == Expression(10.0), a == Expression(10.0), b == a + 5.0, c == b + 5.0,
                                c == a + 10.0, c >= a})
        EXPECT_EQ(solver.addConstraint(k), SolverResult::Ok);
    solver.updateVariables();
    EXPECT_DOUBLE_EQ(c.value(), 20);
}

TEST(SolverTest, RemovalRestoresThePreviousSolution) {
    Solver solver;
    Variable x, y;
    ASSERT_EQ(solver.addConstraint(x >= Expression(0.0)), SolverResult::Ok);
    ASSERT_EQ(solver.addConstraint(y == x + 10.0), SolverResult::Ok);
    ASSERT_EQ(solver.addConstraint((x == Expression(20.0)) | Strength::weak()), SolverResult::Ok);
    solver.updateVariables();
    // The baseline is x = 20 from the weak constraint and y = 30 from the equality.
    const double before[] = {x.value(), y.value()};
    ASSERT_DOUBLE_EQ(before[0], 20);

    // The first three move the solution: x goes to 5, then to 3, then to 90 so that y can reach
    // 100. The last gives 2x + 10 = 50, so x stays at 20, and its removal must still leave the
    // solver unchanged.
    const Constraint constraints[] = {x <= Expression(5.0), (x == Expression(3.0)) | Strength::medium(),
                                      (y >= Expression(100.0)) | Strength::strong(), x + y == Expression(50.0)};
    for (const Constraint& added : constraints) {
        ASSERT_EQ(solver.addConstraint(added), SolverResult::Ok);
        solver.updateVariables();
        // Only a required constraint is bound to hold; a weaker one may lose to others.
        EXPECT_TRUE(added.isSatisfied() || !added.strength().isRequired);
        ASSERT_EQ(solver.removeConstraint(added), SolverResult::Ok);
        EXPECT_FALSE(solver.hasConstraint(added));
        solver.updateVariables();
        EXPECT_NEAR(x.value(), before[0], 1e-9);
        EXPECT_NEAR(y.value(), before[1], 1e-9);
    }
    // Reset drops the constraints but the variables stay usable: x takes 7 with nothing left of
    // the old pull to 20.
    solver.reset();
    EXPECT_EQ(solver.constraintCount(), 0u);
    EXPECT_EQ(solver.addConstraint(x == Expression(7.0)), SolverResult::Ok);
    solver.updateVariables();
    EXPECT_DOUBLE_EQ(x.value(), 7);
}

// Random systems built around a known feasible point: every required constraint holds at the solution,
// also after random removals and edit suggestions.
TEST(SolverTest, RandomFeasibleSystemsAreSatisfied) {
    // Fixed seeds make a failure repeatable, and the trace names the seed to rerun.
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> unit(-1.0, 1.0);
        const int count = 3 + static_cast<int>(random() % 8);
        std::vector<Variable> vars(count);
        std::vector<double> point(count);
        // The point is the witness that the system can be solved: each required constraint below
        // is built to hold there, so the solver has no excuse to refuse one.
        for (double& p : point)
            p = 100.0 * unit(random);

        Solver solver;
        std::vector<Constraint> required;
        for (int k = 0; k < 3 * count; ++k) {
            Expression e;
            double atPoint = 0;
            // The limit is drawn anew at each check, and the first check cannot fail, so an
            // expression has one to three terms.
            for (int t = 0; t < 1 + static_cast<int>(random() % 3); ++t) {
                const int v = static_cast<int>(random() % count);
                // Coefficients are whole numbers from -4 to 4. Zero can occur, and the same
                // variable can be drawn twice, so the solver must cope with empty and repeated
                // terms.
                const double coefficient = std::round(unit(random) * 4.0);
                e.terms.emplace_back(vars[v], coefficient);
                atPoint += coefficient * point[v];
            }
            const int kind = static_cast<int>(random() % 6);
            Constraint c;
            // A constraint compares its expression with 0. For an upper bound with value 30 at the
            // point and a slack of 4, e - 34 <= 0 gives -4 there, so it holds; the lower bounds
            // mirror this. The last kind aims at a random constant that may contradict the rest,
            // which is allowed because it is not required.
            if (kind == 0)
                c = Constraint(e - atPoint, Relation::Equal);
            else if (kind <= 2)
                c = Constraint(e - (atPoint + 10.0 * std::fabs(unit(random))), Relation::LessOrEqual);
            else if (kind <= 4)
                c = Constraint(e - (atPoint - 10.0 * std::fabs(unit(random))), Relation::GreaterOrEqual);
            else
                c = Constraint(e - 300.0 * unit(random), Relation::Equal,
                               Strength::create(random() % 2, random() % 2, 1, 1.0 + unit(random)));
            ASSERT_EQ(solver.addConstraint(c), SolverResult::Ok);
            if (c.strength().isRequired)
                required.push_back(c);
        }
        // An ASSERT inside the lambda leaves only the lambda, so the test carries on after a
        // failed check. The tolerance is wider than elsewhere, as rounding builds up over many
        // pivots.
        auto checkAll = [&] {
            solver.updateVariables();
            for (const Constraint& c : required)
                ASSERT_TRUE(c.isSatisfied(1e-6)) << c.expression().value();
        };
        checkAll();
        const int edited = static_cast<int>(random() % count);
        ASSERT_EQ(solver.addEditVariable(vars[edited], Strength::strong()), SolverResult::Ok);
        for (int s = 0; s < 5; ++s) {
            // Suggestions reach 200 either way, beyond the point's range of 100, so the required
            // constraints often have to hold the variable back.
            ASSERT_EQ(solver.suggestValue(vars[edited], 200.0 * unit(random)), SolverResult::Ok);
            checkAll();
        }
        // The emptiness check also guards the modulo below. Removing a constraint only loosens the
        // system, so the known point still satisfies what is left.
        for (int r = 0; r < 3 && !required.empty(); ++r) {
            const size_t index = random() % required.size();
            ASSERT_EQ(solver.removeConstraint(required[index]), SolverResult::Ok);
            // The list must shrink along with the solver, or checkAll would demand a constraint
            // that is no longer enforced.
            required.erase(required.begin() + static_cast<std::ptrdiff_t>(index));
            checkAll();
        }
    }
}

// Random systems with conflicts: whatever the solver accepts holds at its solution, what it rejects is
// reported as unsatisfiable, and the rejections leave the accepted system intact.
TEST(SolverTest, RandomConflictingSystemsKeepWhatTheyAccept) {
    int rejected = 0;
    for (uint32_t seed = 100; seed < 140; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> unit(-1.0, 1.0);
        std::vector<Variable> vars(2 + random() % 5);
        Solver solver;
        std::vector<Constraint> accepted;
        // There is no known solution here: constants from -50 to 50 and coefficients from -3 to 3
        // are drawn freely, so conflicts arise as constraints pile up.
        for (int k = 0; k < 25; ++k) {
            Expression e(std::round(50.0 * unit(random)));
            for (int t = 0; t < 1 + static_cast<int>(random() % 3); ++t)
                e.terms.emplace_back(vars[random() % vars.size()], std::round(unit(random) * 3.0));
            // Relies on 0, 1 and 2 being the values of the Relation enumerators.
            const Relation relation = static_cast<Relation>(random() % 3);
            const bool required = random() % 4 != 0;
            const Constraint c(e, relation, required ? Strength::required() : Strength::create(1, 1, 1, 0.5));
            const int errors = getErrorCount();
            const SolverResult result = solver.addConstraint(c);
            if (result == SolverResult::Ok) {
                EXPECT_EQ(getErrorCount(), errors);
                if (required)
                    accepted.push_back(c);
            } else {
                ASSERT_EQ(result, SolverResult::UnsatisfiableConstraint);
                // A constraint that is not required can be left unmet, so it must never be refused
                // as unsatisfiable.
                EXPECT_TRUE(required);
                EXPECT_FALSE(solver.hasConstraint(c));
                EXPECT_EQ(getErrorCount(), errors + 1);
                ++rejected;
            }
            // Solving after each attempt, refused ones included, catches a rejection that damaged
            // the system right where it happened.
            solver.updateVariables();
            for (const Constraint& kept : accepted)
                ASSERT_TRUE(kept.isSatisfied(1e-6)) << kept.expression().value();
        }
    }
    EXPECT_GT(rejected, 20); // the systems do conflict
}

// Coefficients and values far apart in magnitude neither crash nor hang the solver; the outcome is a
// result code, and a sane system added afterwards is still solved.
TEST(SolverTest, ExtremeMagnitudesStayBounded) {
    Solver solver;
    Variable x, y, z;
    const double big = 1e300, tiny = 1e-300;
    // The results are ignored, as either acceptance or refusal is fine for these inputs; what
    // counts is that the calls return.
    for (const Constraint& c : {Constraint(big * Expression(x) + big * Expression(y) - big, Relation::Equal),
                                Constraint(tiny * Expression(x) - Expression(y), Relation::GreaterOrEqual),
                                (Expression(x) * big == Expression(y) * -big) | Strength::strong(),
                                Constraint(Expression(z) * big * 10.0, Relation::LessOrEqual)})
        solver.addConstraint(c);
    solver.addEditVariable(x, Strength::medium());
    solver.suggestValue(x, 1e308);
    // Going from 1e308 to -1e308 is a step of 2e308, more than a double can hold, so a plain
    // difference of the two suggestions overflows to infinity.
    solver.suggestValue(x, -1e308);
    solver.reset();
    ASSERT_EQ(solver.addConstraint(z == Expression(4.0)), SolverResult::Ok);
    solver.updateVariables();
    EXPECT_DOUBLE_EQ(z.value(), 4);
}

TEST(SolverTest, PivotLimitIsReported) {
    Solver solver;
    solver.setPivotLimit(0);
    Variable x;
    ErrorCounter errors;
    ASSERT_EQ(solver.addConstraint(x <= Expression(10.0)), SolverResult::Ok);
    // Meeting this preference takes a pivot, which a limit of 0 forbids; the bound before it
    // needed none and was accepted.
    EXPECT_EQ(solver.addConstraint((x == Expression(3.0)) | Strength::weak()), SolverResult::IterationLimit);
    EXPECT_EQ(errors.reported(), 1);
    solver.updateVariables();
    EXPECT_LE(x.value(), 10 + 1e-9); // the tableau still holds the required constraint
    solver.setPivotLimit(100);
    // The preference stayed in the solver although its add returned IterationLimit: it is not
    // added again, yet x reaches 3 once this call has pivots to spend.
    ASSERT_EQ(solver.addConstraint(x >= Expression(-5.0)), SolverResult::Ok); // optimises again
    solver.updateVariables();
    EXPECT_NEAR(x.value(), 3, 1e-9);
}

} // namespace
} // namespace ql
