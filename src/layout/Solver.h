#pragma once

// An incremental linear constraint solver (the Cassowary algorithm): variables, linear expressions,
// constraints with a relation and a strength, and a solver that keeps a simplex tableau of them. Required
// constraints always hold; the others are met as far as they can be, a stronger one always winning over
// any number of weaker ones (the objective is minimised level by level: strong, then medium, then weak).
// Edit variables take suggested values, re-solved incrementally with the dual simplex.
//
// Nothing here throws: a constraint that cannot be added (unsatisfiable, duplicate, not finite) is
// reported through reportError and skipped, and the call returns a SolverResult saying why.

#include <cstdint>
#include <utility>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace ql {

// A value the solver finds. Copies share one value (the handle is a reference); two handles are the same
// variable when sameAs says so.
class Variable {
public:
    Variable();
    explicit Variable(std::string name, double value = 0.0);

    const std::string& name() const;
    void setName(std::string name);
    double value() const;
    void setValue(double value);
    bool sameAs(const Variable& other) const { return data_ == other.data_; }

    // Identity of the shared value, for maps.
    const void* id() const { return data_.get(); }

private:
    struct Data {
        std::string name;
        double value = 0.0;
    };
    std::shared_ptr<Data> data_;
};

// coefficient * variable.
struct Term {
    Term(Variable variable, double coefficient = 1.0) : variable(std::move(variable)), coefficient(coefficient) {}
    Variable variable;
    double coefficient;
    double value() const { return coefficient * variable.value(); }
};

// sum of terms + constant.
struct Expression {
    Expression(double constant = 0.0) : constant(constant) {}
    Expression(const Variable& variable) { terms.emplace_back(variable, 1.0); }
    Expression(const Term& term) { terms.push_back(term); }
    Expression(std::vector<Term> terms, double constant = 0.0) : terms(std::move(terms)), constant(constant) {}

    std::vector<Term> terms;
    double constant = 0.0;

    // The terms with one entry per variable (coefficients summed, zero ones dropped).
    Expression reduced() const;
    double value() const;
};

// How strongly a non-required constraint pulls: one weight per priority level. Levels are compared
// strictly (any strong weight outweighs every medium and weak one, whatever their number or size).
struct Strength {
    double strongWeight = 0.0;
    double mediumWeight = 0.0;
    double weakWeight = 0.0;
    bool isRequired = false;

    static Strength required();
    static Strength strong(double weight = 1.0);
    static Strength medium(double weight = 1.0);
    static Strength weak(double weight = 1.0);
    // One weight per level times w; negative and non-finite weights count as 0.
    static Strength create(double strongPart, double mediumPart, double weakPart, double w = 1.0);

    bool operator==(const Strength&) const = default;
};

enum class Relation { LessOrEqual, Equal, GreaterOrEqual };

// expression (relation) 0 with a strength. Copies share the constraint (the solver tells constraints
// apart by identity, not by content).
class Constraint {
public:
    Constraint();
    Constraint(const Expression& expression, Relation relation, Strength strength = Strength::required());
    Constraint(const Constraint& other, Strength strength); // same expression and relation, a new constraint

    const Expression& expression() const;
    Relation relation() const;
    const Strength& strength() const;
    bool isNull() const { return data_ == nullptr; }
    bool sameAs(const Constraint& other) const { return data_ == other.data_; }
    const void* id() const { return data_.get(); }
    // Whether the variables' current values meet it (within tolerance).
    bool isSatisfied(double tolerance = 1e-6) const;

private:
    struct Data {
        Expression expression;
        Relation relation = Relation::Equal;
        Strength strength;
    };
    std::shared_ptr<const Data> data_;
};

// Expression arithmetic.
Term operator*(const Variable& variable, double coefficient);
Term operator*(double coefficient, const Variable& variable);
Term operator-(const Variable& variable);
Expression operator*(const Expression& expression, double coefficient);
Expression operator*(double coefficient, const Expression& expression);
Expression operator/(const Expression& expression, double divisor);
Expression operator+(const Expression& a, const Expression& b);
Expression operator-(const Expression& a, const Expression& b);
Expression operator-(const Expression& expression);

// Constraint building: a <= b is (a - b) <= 0, required; `c | strength` gives it a strength.
Constraint operator<=(const Expression& a, const Expression& b);
Constraint operator>=(const Expression& a, const Expression& b);
Constraint operator==(const Expression& a, const Expression& b);
Constraint operator|(const Constraint& constraint, const Strength& strength);

enum class SolverResult {
    Ok,
    DuplicateConstraint,
    UnsatisfiableConstraint,
    UnknownConstraint,
    InvalidConstraint,   // null, or a coefficient or constant that is not finite
    DuplicateEditVariable,
    UnknownEditVariable,
    RequiredEditStrength, // an edit variable cannot be required
    InvalidValue,         // a suggested value that is not finite
    IterationLimit,       // the pivot cap was reached; the tableau stays consistent, the solution may not be optimal
    Unbounded,            // the objective has no minimum (cannot happen with the strengths above)
};
const char* solverResultName(SolverResult result);

class Solver {
public:
    Solver();
    ~Solver();
    Solver(const Solver&) = delete;
    Solver& operator=(const Solver&) = delete;

    SolverResult addConstraint(const Constraint& constraint);
    SolverResult removeConstraint(const Constraint& constraint);
    bool hasConstraint(const Constraint& constraint) const;
    size_t constraintCount() const { return constraints_.size(); }

    // An edit variable takes suggested values with the given (non-required) strength.
    SolverResult addEditVariable(const Variable& variable, Strength strength);
    SolverResult removeEditVariable(const Variable& variable);
    bool hasEditVariable(const Variable& variable) const;
    SolverResult suggestValue(const Variable& variable, double value);

    // Writes the solution into the variables: the constant of a variable's basic row, 0 when not basic.
    void updateVariables();

    // Removes every constraint, edit variable and row; the objective starts empty.
    void reset();

    // Pivots allowed per optimisation (default 100,000); reaching it is reported.
    void setPivotLimit(uint64_t limit) { pivotLimit_ = limit; }
    uint64_t pivotCount() const { return pivotCount_; } // since construction or reset, for tests and tuning

private:
    enum class SymbolKind : uint8_t { Invalid, External, Slack, Error, Dummy };
    using Symbol = uint32_t;
    static constexpr int kLevels = 3;

    // Cells sorted by symbol, none of them (near) zero.
    struct Row {
        using Cell = std::pair<Symbol, double>;
        std::vector<Cell> cells;
        std::vector<Cell>::iterator find(Symbol symbol);
        std::vector<Cell>::const_iterator find(Symbol symbol) const;
        bool contains(Symbol symbol) const { return find(symbol) != cells.end(); }
        double constant = 0.0;
        double coefficientFor(Symbol symbol) const;
        void add(double value) { constant += value; }
        void insert(Symbol symbol, double coefficient);
        void insert(const Row& other, double coefficient);
        void remove(Symbol symbol);
        void reverseSign();
        void solveFor(Symbol symbol);
        void solveFor(Symbol lhs, Symbol rhs);
        void substitute(Symbol symbol, const Row& row);
    };
    struct Tag {
        Symbol marker = 0;
        Symbol other = 0;
    };
    struct ConstraintEntry {
        Constraint constraint;
        Tag tag;
    };
    struct VariableEntry {
        Variable variable;
        Symbol symbol = 0;
        int uses = 0;
    };
    struct EditEntry {
        Tag tag;
        Constraint constraint;
        double constant = 0.0;
    };
    using Objective = Row[kLevels];

    Symbol newSymbol(SymbolKind kind);
    SymbolKind kindOf(Symbol symbol) const { return kinds_[symbol]; }
    bool isPivotable(Symbol symbol) const;
    Symbol variableSymbol(const Variable& variable);
    Row createRow(const Constraint& constraint, Tag& tag);
    Symbol chooseSubject(const Row& row, const Tag& tag) const;
    SolverResult addWithArtificialVariable(const Row& row, bool& satisfied);
    void substitute(Symbol symbol, const Row& row);
    void pivot(Symbol leaving, Symbol entering);
    SolverResult optimize(Row* artificial);
    SolverResult dualOptimize();
    Symbol enteringSymbol(const Row* artificial) const;
    Symbol dualEnteringSymbol(const Row& row) const;
    Symbol leavingRow(Symbol entering) const;
    Symbol markerLeavingRow(Symbol marker) const;
    void removeErrorEffects(Symbol error, const Strength& strength);
    void addErrorToObjective(Symbol error, const Strength& strength);
    void releaseVariables(const Constraint& constraint);
    SolverResult report(SolverResult result, const char* what) const;

    std::unordered_map<Symbol, Row> rows_;
    Objective objective_;
    std::vector<SymbolKind> kinds_;
    std::unordered_map<const void*, ConstraintEntry> constraints_;
    std::unordered_map<const void*, VariableEntry> variables_;
    std::unordered_map<const void*, EditEntry> edits_;
    std::vector<Symbol> infeasibleRows_;
    Row* artificial_ = nullptr; // the phase-one objective while one runs
    uint64_t pivotLimit_ = 100000;
    uint64_t pivotCount_ = 0;
};

} // namespace ql
