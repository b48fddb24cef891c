/*
 * Solves linear equalities and inequalities over shared variables with an incremental simplex
 * tableau, in the manner of the Cassowary algorithm. Adding a constraint turns it into a row,
 * picks a symbol of that row to become basic, substitutes it everywhere and optimizes again;
 * removal finds the row through the tag stored with the constraint. A basic symbol may appear in
 * no other row and in no objective level, so changes of basis go through the solver's substitute.
 * New edit values only shift row constants, which the dual simplex then repairs. Results stay in
 * the tableau until updateVariables copies them out.
 */
#include "layout/Solver.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/Log.h"

namespace ql {

namespace {

// Smaller magnitudes count as zero, which drops the rounding residue of cancelled coefficients
// instead of leaving tiny pivots in the rows.
constexpr double kEpsilon = 1.0e-8;

bool nearZero(double value) { return value < kEpsilon && value > -kEpsilon; }

// Negative, infinite and NaN weights become 0, so they never enter the objective.
double cleanWeight(double weight) { return std::isfinite(weight) && weight > 0.0 ? weight : 0.0; }

} // namespace

// ---- Variable, expressions, strengths, constraints ----

Variable::Variable() : data_(std::make_shared<Data>()) {}
Variable::Variable(std::string name, double value) : data_(std::make_shared<Data>()) {
    data_->name = std::move(name);
    data_->value = value;
}
const std::string& Variable::name() const { return data_->name; }
void Variable::setName(std::string name) { data_->name = std::move(name); }
double Variable::value() const { return data_->value; }
void Variable::setValue(double value) { data_->value = value; }

// Merges terms of the same variable, keeping the order of first appearance: 2x + 3y - 2x becomes
// 3y. The map holds each variable's position in out.terms. Only exact zeros are erased here;
// createRow skips the nearly zero ones.
Expression Expression::reduced() const {
    Expression out(constant);
    std::unordered_map<const void*, size_t> index;
    for (const Term& term : terms) {
        auto [it, added] = index.emplace(term.variable.id(), out.terms.size());
        if (added)
            out.terms.push_back(term);
        else
            out.terms[it->second].coefficient += term.coefficient;
    }
    std::erase_if(out.terms, [](const Term& term) { return term.coefficient == 0.0; });
    return out;
}

double Expression::value() const {
    double sum = constant;
    for (const Term& term : terms)
        sum += term.value();
    return sum;
}

Strength Strength::required() {
    Strength strength;
    strength.isRequired = true;
    return strength;
}
Strength Strength::strong(double weight) { return create(1.0, 0.0, 0.0, weight); }
Strength Strength::medium(double weight) { return create(0.0, 1.0, 0.0, weight); }
Strength Strength::weak(double weight) { return create(0.0, 0.0, 1.0, weight); }
// Each part is scaled by w and cleaned separately: strong(2.5) gives 2.5, 0, 0. An infinite w
// gives 0 at every level, since 0 times infinity is NaN and the remaining product is not finite.
Strength Strength::create(double strongPart, double mediumPart, double weakPart, double w) {
    Strength strength;
    strength.strongWeight = cleanWeight(strongPart * w);
    strength.mediumWeight = cleanWeight(mediumPart * w);
    strength.weakWeight = cleanWeight(weakPart * w);
    return strength;
}

Constraint::Constraint() = default;
Constraint::Constraint(const Expression& expression, Relation relation, Strength strength) {
    auto data = std::make_shared<Data>();
    data->expression = expression.reduced();
    data->relation = relation;
    data->strength = strength;
    data_ = std::move(data);
}
// Copies the data into a new object, so the source constraint keeps its own strength. A null
// source gives a null constraint.
Constraint::Constraint(const Constraint& other, Strength strength) {
    if (!other.data_)
        return;
    auto data = std::make_shared<Data>(*other.data_);
    data->strength = strength;
    data_ = std::move(data);
}

// A null constraint reads as an empty expression, and the accessors below give it the relation
// Equal and the required strength, so callers can read it without a null check.
const Expression& Constraint::expression() const {
    static const Expression empty;
    return data_ ? data_->expression : empty;
}
Relation Constraint::relation() const { return data_ ? data_->relation : Relation::Equal; }
const Strength& Constraint::strength() const {
    static const Strength none = Strength::required();
    return data_ ? data_->strength : none;
}

// Uses the values the variables hold now, so a solver's result shows here only after
// updateVariables. The expression is compared with zero: for x <= 10 it is x - 10, and x = 12
// gives 2, which fails with a tolerance below 2. A null constraint is never satisfied.
bool Constraint::isSatisfied(double tolerance) const {
    if (!data_)
        return false;
    const double value = data_->expression.value();
    switch (data_->relation) {
    case Relation::LessOrEqual: return value <= tolerance;
    case Relation::GreaterOrEqual: return value >= -tolerance;
    case Relation::Equal: return std::fabs(value) <= tolerance;
    }
    return false;
}

Term operator*(const Variable& variable, double coefficient) { return Term(variable, coefficient); }
Term operator*(double coefficient, const Variable& variable) { return Term(variable, coefficient); }
Term operator-(const Variable& variable) { return Term(variable, -1.0); }
Expression operator*(const Expression& expression, double coefficient) {
    Expression out(expression.constant * coefficient);
    out.terms.reserve(expression.terms.size());
    for (const Term& term : expression.terms)
        out.terms.emplace_back(term.variable, term.coefficient * coefficient);
    return out;
}
Expression operator*(double coefficient, const Expression& expression) { return expression * coefficient; }
// A zero divisor makes the constant infinite or NaN in IEEE arithmetic, and addConstraint refuses
// such an expression.
Expression operator/(const Expression& expression, double divisor) { return expression * (1.0 / divisor); }
Expression operator+(const Expression& a, const Expression& b) {
    Expression out(a.constant + b.constant);
    out.terms.reserve(a.terms.size() + b.terms.size());
    out.terms.insert(out.terms.end(), a.terms.begin(), a.terms.end());
    out.terms.insert(out.terms.end(), b.terms.begin(), b.terms.end());
    return out;
}
Expression operator-(const Expression& expression) { return expression * -1.0; }
Expression operator-(const Expression& a, const Expression& b) { return a + b * -1.0; }

Constraint operator<=(const Expression& a, const Expression& b) { return Constraint(a - b, Relation::LessOrEqual); }
Constraint operator>=(const Expression& a, const Expression& b) { return Constraint(a - b, Relation::GreaterOrEqual); }
Constraint operator==(const Expression& a, const Expression& b) { return Constraint(a - b, Relation::Equal); }
Constraint operator|(const Constraint& constraint, const Strength& strength) { return Constraint(constraint, strength); }

const char* solverResultName(SolverResult result) {
    switch (result) {
    case SolverResult::Ok: return "ok";
    case SolverResult::DuplicateConstraint: return "duplicate constraint";
    case SolverResult::UnsatisfiableConstraint: return "unsatisfiable constraint";
    case SolverResult::UnknownConstraint: return "unknown constraint";
    case SolverResult::InvalidConstraint: return "invalid constraint";
    case SolverResult::DuplicateEditVariable: return "duplicate edit variable";
    case SolverResult::UnknownEditVariable: return "unknown edit variable";
    case SolverResult::RequiredEditStrength: return "edit variable cannot be required";
    case SolverResult::InvalidValue: return "value is not finite";
    case SolverResult::IterationLimit: return "pivot limit reached";
    case SolverResult::Unbounded: return "objective is unbounded";
    }
    return "?";
}

// ---- Rows ----
// A row reads: basic symbol = constant + sum(coefficient * symbol).

std::vector<Solver::Row::Cell>::iterator Solver::Row::find(Symbol symbol) {
    // The binary search relies on cells being sorted by symbol with no symbol twice; both insert
    // functions keep that order.
    auto it = std::lower_bound(cells.begin(), cells.end(), symbol,
                               [](const Cell& cell, Symbol key) { return cell.first < key; });
    return it != cells.end() && it->first == symbol ? it : cells.end();
}

std::vector<Solver::Row::Cell>::const_iterator Solver::Row::find(Symbol symbol) const {
    auto it = std::lower_bound(cells.begin(), cells.end(), symbol,
                               [](const Cell& cell, Symbol key) { return cell.first < key; });
    return it != cells.end() && it->first == symbol ? it : cells.end();
}

double Solver::Row::coefficientFor(Symbol symbol) const {
    auto it = find(symbol);
    return it == cells.end() ? 0.0 : it->second;
}

void Solver::Row::remove(Symbol symbol) {
    auto it = find(symbol);
    if (it != cells.end())
        cells.erase(it);
}

// Adds to an existing coefficient or makes a new cell at its sorted place. A sum that cancels,
// such as 2 and -2, removes the cell, so a stored cell means the symbol really takes part in the
// row.
void Solver::Row::insert(Symbol symbol, double coefficient) {
    auto it = std::lower_bound(cells.begin(), cells.end(), symbol,
                               [](const Cell& cell, Symbol key) { return cell.first < key; });
    if (it != cells.end() && it->first == symbol) {
        it->second += coefficient;
        if (nearZero(it->second))
            cells.erase(it);
    } else if (!nearZero(coefficient)) {
        cells.insert(it, Cell(symbol, coefficient));
    }
}

// Merges coefficient * other into this row.
void Solver::Row::insert(const Row& other, double coefficient) {
    constant += other.constant * coefficient;
    // Both cell lists are sorted, so one pass over the two builds the sorted result. Symbols found
    // in both are summed, and results near zero are left out.
    std::vector<Cell> merged;
    merged.reserve(cells.size() + other.cells.size());
    auto a = cells.begin();
    auto b = other.cells.begin();
    while (a != cells.end() || b != other.cells.end()) {
        if (b == other.cells.end() || (a != cells.end() && a->first < b->first)) {
            merged.push_back(*a++);
        } else if (a == cells.end() || b->first < a->first) {
            const double value = b->second * coefficient;
            if (!nearZero(value))
                merged.emplace_back(b->first, value);
            ++b;
        } else {
            const double value = a->second + b->second * coefficient;
            if (!nearZero(value))
                merged.emplace_back(a->first, value);
            ++a;
            ++b;
        }
    }
    cells.swap(merged);
}

void Solver::Row::reverseSign() {
    constant = -constant;
    for (auto& cell : cells)
        cell.second = -cell.second;
}

// From 0 = a * symbol + rest: symbol = -rest / a.
void Solver::Row::solveFor(Symbol symbol) {
    // For 0 = 10 + 2a - 4b solved for a, the factor is -0.5 and the row becomes a = -5 + 2b. A
    // symbol that is not in the row leaves it unchanged.
    auto it = find(symbol);
    if (it == cells.end())
        return;
    const double factor = -1.0 / it->second;
    cells.erase(it);
    constant *= factor;
    for (auto& cell : cells)
        cell.second *= factor;
}

// From lhs = rest, with rhs in rest: rhs = ...
void Solver::Row::solveFor(Symbol lhs, Symbol rhs) {
    // Moving lhs to the right side first gives the form 0 = rest - lhs. For s = 6 - 2x + y solved
    // for x, that is 0 = 6 - 2x + y - s, and the result is x = 3 + 0.5y - 0.5s.
    insert(lhs, -1.0);
    solveFor(rhs);
}

// Replaces the symbol by its row: 4 + 2x with x = 3 - s becomes 10 - 2s. The symbol's own cell
// must go first, because the inserted row does not cancel it.
void Solver::Row::substitute(Symbol symbol, const Row& row) {
    auto it = find(symbol);
    if (it == cells.end())
        return;
    const double coefficient = it->second;
    cells.erase(it);
    insert(row, coefficient);
}

// ---- Solver ----

Solver::Solver() { reset(); }
Solver::~Solver() = default;

// Empties the tableau but leaves pivotLimit_ as it is. Variables keep their last written values.
void Solver::reset() {
    rows_.clear();
    for (Row& level : objective_)
        level = Row();
    // Entry 0 is taken by the invalid kind, so real symbols start at 1 and 0 can mean "no symbol"
    // throughout the solver.
    kinds_.assign(1, SymbolKind::Invalid);
    constraints_.clear();
    variables_.clear();
    edits_.clear();
    infeasibleRows_.clear();
    artificial_ = nullptr;
    pivotCount_ = 0;
}

SolverResult Solver::report(SolverResult result, const char* what) const {
    reportError(std::string("Solver: ").append(what).append(": ").append(solverResultName(result)).c_str(), false);
    return result;
}

// A symbol is its index in kinds_. Numbers are not reused before reset, so a later symbol always
// sorts after the earlier ones.
Solver::Symbol Solver::newSymbol(SymbolKind kind) {
    kinds_.push_back(kind);
    return static_cast<Symbol>(kinds_.size() - 1);
}

bool Solver::isPivotable(Symbol symbol) const {
    const SymbolKind kind = kindOf(symbol);
    return kind == SymbolKind::Slack || kind == SymbolKind::Error;
}

// Finds or makes the variable's symbol and counts one use for each call. Every use taken by
// createRow must be given back by releaseVariables, both when a constraint is removed and when
// adding it fails.
Solver::Symbol Solver::variableSymbol(const Variable& variable) {
    auto [it, added] = variables_.try_emplace(variable.id());
    if (added) {
        it->second.variable = variable;
        it->second.symbol = newSymbol(SymbolKind::External);
    }
    ++it->second.uses;
    return it->second.symbol;
}

void Solver::releaseVariables(const Constraint& constraint) {
    for (const Term& term : constraint.expression().terms) {
        // The same test as in createRow: a term skipped there took no use, so it must not give one
        // back.
        if (nearZero(term.coefficient))
            continue;
        auto it = variables_.find(term.variable.id());
        if (it == variables_.end())
            continue;
        // An unused variable whose symbol is still basic keeps its entry, so updateVariables goes
        // on writing that row's constant to it.
        if (--it->second.uses <= 0 && !rows_.count(it->second.symbol))
            variables_.erase(it);
    }
}

// Each level has its own objective row, so a strong error is never traded against any amount of
// medium or weak error. The symbol can be inserted directly because it was just made and is not
// basic.
void Solver::addErrorToObjective(Symbol error, const Strength& strength) {
    const double weights[kLevels] = {cleanWeight(strength.strongWeight), cleanWeight(strength.mediumWeight),
                                     cleanWeight(strength.weakWeight)};
    for (int level = 0; level < kLevels; ++level)
        if (weights[level] != 0.0)
            objective_[level].insert(error, weights[level]);
}

void Solver::removeErrorEffects(Symbol error, const Strength& strength) {
    // Slack and dummy markers, and a tag without a second symbol, have no cost to take back.
    if (error == 0 || kindOf(error) != SymbolKind::Error)
        return;
    const double weights[kLevels] = {cleanWeight(strength.strongWeight), cleanWeight(strength.mediumWeight),
                                     cleanWeight(strength.weakWeight)};
    auto row = rows_.find(error);
    for (int level = 0; level < kLevels; ++level) {
        if (weights[level] == 0.0)
            continue;
        // A basic error has been replaced by its row in the objective, so its share is the weight
        // times that row. A nonbasic error still stands there under its own symbol.
        if (row != rows_.end())
            objective_[level].insert(row->second, -weights[level]);
        else
            objective_[level].insert(error, -weights[level]);
    }
}

// Builds the row 0 = expression + helper symbols and records those helpers in tag, which later
// finds the constraint's place in the tableau. It also takes the variable uses and adds the error
// costs, so a failed add has to deal with more than the row itself.
Solver::Row Solver::createRow(const Constraint& constraint, Tag& tag) {
    const Expression& expression = constraint.expression();
    const Strength& strength = constraint.strength();
    Row row;
    row.constant = expression.constant;
    for (const Term& term : expression.terms) {
        if (nearZero(term.coefficient))
            continue;
        const Symbol symbol = variableSymbol(term.variable);
        auto basic = rows_.find(symbol);
        // A variable that is already basic enters as its row, since basic symbols may not appear
        // in other rows.
        if (basic != rows_.end())
            row.insert(basic->second, term.coefficient);
        else
            row.insert(symbol, term.coefficient);
    }
    switch (constraint.relation()) {
    case Relation::LessOrEqual:
    case Relation::GreaterOrEqual: {
        // With the slack s at or above zero, x <= 10 becomes 0 = x - 10 + s and x >= 10 becomes 0
        // = x - 10 - s. An error symbol of the opposite sign lets a constraint that is not
        // required be broken at a cost.
        const double sign = constraint.relation() == Relation::LessOrEqual ? 1.0 : -1.0;
        const Symbol slack = newSymbol(SymbolKind::Slack);
        tag.marker = slack;
        row.insert(slack, sign);
        if (!strength.isRequired) {
            const Symbol error = newSymbol(SymbolKind::Error);
            tag.other = error;
            row.insert(error, -sign);
            addErrorToObjective(error, strength);
        }
        break;
    }
    case Relation::Equal:
        if (strength.isRequired) {
            // A dummy stays at zero and is never chosen to enter the basis, so the equality holds.
            // It exists to mark the constraint for removal.
            const Symbol dummy = newSymbol(SymbolKind::Dummy);
            tag.marker = dummy;
            row.insert(dummy, 1.0);
        } else {
            // The row says expression = plus - minus, so one symbol measures the excess and the
            // other the shortfall. Both cost the same.
            const Symbol plus = newSymbol(SymbolKind::Error);
            const Symbol minus = newSymbol(SymbolKind::Error);
            tag.marker = plus;
            tag.other = minus;
            row.insert(plus, -1.0);
            row.insert(minus, 1.0);
            addErrorToObjective(plus, strength);
            addErrorToObjective(minus, strength);
        }
        break;
    }
    // The constant must not be negative for chooseSubject and for the artificial variable. A weak
    // x <= 10 gives 0 = -10 + x + s - e, which is turned into 0 = 10 - x - s + e.
    if (row.constant < 0.0)
        row.reverseSign();
    return row;
}

// Picks a symbol that can become basic at once. External symbols come first because they may take
// any value. A slack or error must stay at or above zero, and with a constant of at least zero
// that holds only if its coefficient is negative. Returns 0 when neither kind fits.
Solver::Symbol Solver::chooseSubject(const Row& row, const Tag& tag) const {
    for (const auto& [symbol, coefficient] : row.cells)
        if (kindOf(symbol) == SymbolKind::External)
            return symbol;
    if (tag.marker != 0 && isPivotable(tag.marker) && row.coefficientFor(tag.marker) < 0.0)
        return tag.marker;
    if (tag.other != 0 && isPivotable(tag.other) && row.coefficientFor(tag.other) < 0.0)
        return tag.other;
    return 0;
}

// Phase one for a row without an easy subject: an artificial variable stands for the row and is driven
// to zero. When it cannot reach zero the row cannot hold together with the required constraints; the
// pivots made on the way are equivalence steps, so dropping the artificial row leaves the old system.
SolverResult Solver::addWithArtificialVariable(const Row& row, bool& satisfied) {
    const Symbol art = newSymbol(SymbolKind::Slack);
    // The row is stored twice: as the basic row of art and as a separate objective to minimize.
    // Setting artificial_ makes every pivot update that second copy too. With required x <= 5 in
    // place, x >= 10 gives 5 + s1 + s2, which has no negative coefficient, so it stops at 5 and
    // the constraint is refused.
    rows_[art] = row;
    Row artificial = row;
    artificial_ = &artificial;
    const SolverResult result = optimize(&artificial);
    artificial_ = nullptr;
    satisfied = result == SolverResult::Ok && nearZero(artificial.constant);

    auto it = rows_.find(art);
    if (it != rows_.end()) {
        Row basic = std::move(it->second);
        rows_.erase(it);
        if (!satisfied || basic.cells.empty())
            return result;
        Symbol entering = 0;
        // The artificial symbol is still basic at zero, so another symbol has to take over its row
        // before art can be dropped. If no slack or error is left in the row, the constraint is
        // refused.
        for (const auto& [symbol, coefficient] : basic.cells)
            if (isPivotable(symbol)) {
                entering = symbol;
                break;
            }
        if (entering == 0) {
            satisfied = false;
            return result;
        }
        basic.solveFor(art, entering);
        substitute(entering, basic);
        rows_[entering] = std::move(basic);
    }
    // Once art is nonbasic its value is zero, so deleting its cells from the rows and objectives
    // changes no solution.
    for (auto& [symbol, other] : rows_)
        other.remove(art);
    for (Row& level : objective_)
        level.remove(art);
    return result;
}

// Replaces a symbol that is becoming basic in the rows, the objective levels and the artificial
// objective. Rows pushed below zero are queued for dualOptimize, except those of variables, which
// may be negative.
void Solver::substitute(Symbol symbol, const Row& row) {
    for (auto& [basic, other] : rows_) {
        if (!other.contains(symbol))
            continue;
        other.substitute(symbol, row);
        if (kindOf(basic) != SymbolKind::External && other.constant < 0.0)
            infeasibleRows_.push_back(basic);
    }
    for (Row& level : objective_)
        level.substitute(symbol, row);
    if (artificial_)
        artificial_->substitute(symbol, row);
}

void Solver::pivot(Symbol leaving, Symbol entering) {
    auto it = rows_.find(leaving);
    Row row = std::move(it->second);
    // The row is taken out before the substitution, so it is not rewritten in terms of itself, and
    // it is stored under its new basic symbol afterwards.
    rows_.erase(it);
    row.solveFor(leaving, entering);
    substitute(entering, row);
    rows_[entering] = std::move(row);
    ++pivotCount_;
}

// The entering symbol: the lowest one whose objective coefficient is negative at its first non-zero
// level (lowest index first keeps the simplex from cycling).
Solver::Symbol Solver::enteringSymbol(const Row* artificial) const {
    Symbol best = 0;
    if (artificial) {
        for (const auto& [symbol, coefficient] : artificial->cells)
            if (kindOf(symbol) != SymbolKind::Dummy && coefficient < -kEpsilon)
                return symbol;
        return 0;
    }
    for (int level = 0; level < kLevels; ++level) {
        for (const auto& [symbol, coefficient] : objective_[level].cells) {
            if (coefficient >= -kEpsilon || kindOf(symbol) == SymbolKind::Dummy || (best != 0 && symbol >= best))
                continue;
            // A negative coefficient counts only if all stronger levels are zero for the symbol:
            // strong 0 with medium -1 qualifies, strong 2 with medium -5 does not, as it would
            // worsen the strong errors.
            bool higherZero = true;
            for (int above = 0; above < level && higherZero; ++above)
                higherZero = nearZero(objective_[above].coefficientFor(symbol));
            if (higherZero)
                best = symbol;
        }
    }
    return best;
}

// Raising the entering symbol lowers the rows where its coefficient is negative, and the first to
// reach zero must leave, or it would turn negative. With a = 6 - 2e and b = 4 - e the ratios are 3
// and 4, so a leaves. Ties go to the lower symbol. The result 0 means that nothing limits the
// increase.
Solver::Symbol Solver::leavingRow(Symbol entering) const {
    double best = std::numeric_limits<double>::infinity();
    Symbol found = 0;
    for (const auto& [basic, row] : rows_) {
        if (kindOf(basic) == SymbolKind::External)
            continue;
        const double coefficient = row.coefficientFor(entering);
        if (coefficient >= 0.0)
            continue;
        const double ratio = -row.constant / coefficient;
        if (ratio < best || (ratio == best && basic < found)) {
            best = ratio;
            found = basic;
        }
    }
    return found;
}

// Dual simplex: the entering symbol of an infeasible row keeps the objective's optimality, the ratio of
// objective coefficient (a vector over the levels) to row coefficient being the least.
Solver::Symbol Solver::dualEnteringSymbol(const Row& row) const {
    Symbol found = 0;
    double best[kLevels] = {};
    for (const auto& [symbol, coefficient] : row.cells) {
        // The row's constant is negative, so only a symbol with a positive coefficient can raise
        // it.
        if (coefficient <= 0.0 || kindOf(symbol) == SymbolKind::Dummy)
            continue;
        double ratio[kLevels];
        for (int level = 0; level < kLevels; ++level)
            ratio[level] = objective_[level].coefficientFor(symbol) / coefficient;
        bool better = found == 0;
        // Ratios are compared level by level, and the first real difference decides: (0, 4, 0)
        // beats (0.5, 0, 0). Full ties keep the symbol found first, which is the lowest.
        for (int level = 0; level < kLevels && !better; ++level) {
            if (std::fabs(ratio[level] - best[level]) <= kEpsilon)
                continue;
            better = ratio[level] < best[level];
            break;
        }
        if (better) {
            found = symbol;
            std::copy(ratio, ratio + kLevels, best);
        }
    }
    return found;
}

// Chooses the row that gives up its basic symbol so that a removed constraint's marker can be
// eliminated. Restricted rows with a negative coefficient come first, then those with a positive
// one, each by least ratio. Variable rows come last, because a variable without a row reads as 0
// until a later pivot gives it one. Returns 0 when the marker is in no row.
Solver::Symbol Solver::markerLeavingRow(Symbol marker) const {
    double firstRatio = std::numeric_limits<double>::infinity();
    double secondRatio = firstRatio;
    Symbol first = 0, second = 0, third = 0;
    for (const auto& [basic, row] : rows_) {
        const double coefficient = row.coefficientFor(marker);
        if (coefficient == 0.0)
            continue;
        if (kindOf(basic) == SymbolKind::External) {
            if (third == 0 || basic < third)
                third = basic;
        } else if (coefficient < 0.0) {
            const double ratio = -row.constant / coefficient;
            if (ratio < firstRatio || (ratio == firstRatio && basic < first)) {
                firstRatio = ratio;
                first = basic;
            }
        } else {
            const double ratio = row.constant / coefficient;
            if (ratio < secondRatio || (ratio == secondRatio && basic < second)) {
                secondRatio = ratio;
                second = basic;
            }
        }
    }
    return first ? first : second ? second : third;
}

// Minimizes the artificial row if one is given, else the objective levels, one pivot at a time.
// The limit is tested only after an entering symbol is found, so an optimum reached with exactly
// pivotLimit_ pivots is still Ok.
SolverResult Solver::optimize(Row* artificial) {
    for (uint64_t steps = 0;; ++steps) {
        const Symbol entering = enteringSymbol(artificial);
        if (entering == 0)
            return SolverResult::Ok;
        if (steps >= pivotLimit_)
            return report(SolverResult::IterationLimit, "optimize");
        const Symbol leaving = leavingRow(entering);
        if (leaving == 0)
            return report(SolverResult::Unbounded, "optimize");
        pivot(leaving, entering);
    }
}

SolverResult Solver::dualOptimize() {
    uint64_t steps = 0;
    while (!infeasibleRows_.empty()) {
        const Symbol leaving = infeasibleRows_.back();
        infeasibleRows_.pop_back();
        auto it = rows_.find(leaving);
        // An entry can be out of date: an earlier pivot may have removed the row or lifted its
        // constant again. Such entries are skipped and do not count as steps.
        if (it == rows_.end() || nearZero(it->second.constant) || it->second.constant >= 0.0)
            continue;
        if (steps++ >= pivotLimit_) {
            infeasibleRows_.clear();
            return report(SolverResult::IterationLimit, "dual optimize");
        }
        const Symbol entering = dualEnteringSymbol(it->second);
        if (entering == 0) {
            infeasibleRows_.clear();
            return report(SolverResult::Unbounded, "dual optimize");
        }
        // The pivot can push other rows below zero; substitute queues them, so the loop runs until
        // none is left.
        pivot(leaving, entering);
    }
    return SolverResult::Ok;
}

SolverResult Solver::addConstraint(const Constraint& constraint) {
    if (constraint.isNull())
        return report(SolverResult::InvalidConstraint, "addConstraint");
    if (constraints_.count(constraint.id()))
        return report(SolverResult::DuplicateConstraint, "addConstraint");
    const Expression& expression = constraint.expression();
    // Checked before createRow changes anything, since an infinite or NaN coefficient would spread
    // to other rows by substitution.
    bool finite = std::isfinite(expression.constant);
    for (const Term& term : expression.terms)
        finite = finite && std::isfinite(term.coefficient);
    if (!finite)
        return report(SolverResult::InvalidConstraint, "addConstraint");

    Tag tag;
    Row row = createRow(constraint, tag);
    Symbol subject = chooseSubject(row, tag);
    if (subject == 0) {
        // Only dummies remain when the required equalities already fix the expression. With x == 5
        // in place, another x == 5 leaves the constant 0 and is kept under its own marker, while x
        // == 7 leaves 2 and is refused.
        bool allDummies = true;
        for (const auto& [symbol, coefficient] : row.cells)
            allDummies = allDummies && kindOf(symbol) == SymbolKind::Dummy;
        if (allDummies) {
            if (!nearZero(row.constant)) {
                releaseVariables(constraint);
                return report(SolverResult::UnsatisfiableConstraint, "addConstraint");
            }
            subject = tag.marker;
        }
    }
    if (subject == 0) {
        bool satisfied = false;
        const SolverResult result = addWithArtificialVariable(row, satisfied);
        if (!satisfied) {
            // Gives back the uses taken by createRow, then optimizes the real objective again,
            // because the pivots made for the artificial one may have left it short of its
            // optimum.
            releaseVariables(constraint);
            optimize(nullptr);
            return report(result == SolverResult::Ok ? SolverResult::UnsatisfiableConstraint : result,
                          "addConstraint");
        }
    } else {
        row.solveFor(subject);
        substitute(subject, row);
        rows_[subject] = std::move(row);
    }
    // The constraint is stored before the last optimize, so it stays in the solver even if that
    // call returns an error. hasConstraint tells whether it was added; the result alone does not.
    constraints_[constraint.id()] = ConstraintEntry{constraint, tag};
    infeasibleRows_.clear();
    return optimize(nullptr);
}

SolverResult Solver::removeConstraint(const Constraint& constraint) {
    auto it = constraints_.find(constraint.id());
    if (constraint.isNull() || it == constraints_.end())
        return report(SolverResult::UnknownConstraint, "removeConstraint");
    // Both are copied because they are needed after the entry is erased.
    const Tag tag = it->second.tag;
    const Constraint kept = it->second.constraint;
    constraints_.erase(it);
    // This must come before any row is taken out, since the cost of a basic error is computed from
    // its row.
    removeErrorEffects(tag.marker, kept.strength());
    removeErrorEffects(tag.other, kept.strength());

    auto row = rows_.find(tag.marker);
    if (row != rows_.end()) {
        rows_.erase(row);
    } else {
        // The marker is not basic, so a row containing it is solved for it and substituted into
        // the others. The solved row is then dropped, and the constraint's restriction goes with
        // it.
        const Symbol leaving = markerLeavingRow(tag.marker);
        if (leaving != 0) {
            auto found = rows_.find(leaving);
            Row taken = std::move(found->second);
            rows_.erase(found);
            taken.solveFor(leaving, tag.marker);
            substitute(tag.marker, taken);
        }
    }
    releaseVariables(kept);
    infeasibleRows_.clear();
    return optimize(nullptr);
}

bool Solver::hasConstraint(const Constraint& constraint) const {
    return !constraint.isNull() && constraints_.count(constraint.id()) != 0;
}

// An edit is an ordinary constraint variable == 0 whose target suggestValue moves later. Until the
// first suggestion it pulls the variable towards 0, which matches the constant stored in the
// entry. A required strength is refused, because the two error symbols must exist for the target
// to move.
SolverResult Solver::addEditVariable(const Variable& variable, Strength strength) {
    if (edits_.count(variable.id()))
        return report(SolverResult::DuplicateEditVariable, "addEditVariable");
    if (strength.isRequired)
        return report(SolverResult::RequiredEditStrength, "addEditVariable");
    Constraint constraint(Expression(variable), Relation::Equal, strength);
    const SolverResult result = addConstraint(constraint);
    if (!hasConstraint(constraint))
        return result;
    edits_[variable.id()] = EditEntry{constraints_[constraint.id()].tag, constraint, 0.0};
    return result;
}

SolverResult Solver::removeEditVariable(const Variable& variable) {
    auto it = edits_.find(variable.id());
    if (it == edits_.end())
        return report(SolverResult::UnknownEditVariable, "removeEditVariable");
    // Copied because erasing the edit entry destroys the constraint it holds.
    const Constraint constraint = it->second.constraint;
    edits_.erase(it);
    return removeConstraint(constraint);
}

bool Solver::hasEditVariable(const Variable& variable) const { return edits_.count(variable.id()) != 0; }

SolverResult Solver::suggestValue(const Variable& variable, double value) {
    auto it = edits_.find(variable.id());
    if (it == edits_.end())
        return report(SolverResult::UnknownEditVariable, "suggestValue");
    if (!std::isfinite(value))
        return report(SolverResult::InvalidValue, "suggestValue");
    EditEntry& edit = it->second;
    // Only the change since the last suggestion is applied: suggesting 30 and then 50 shifts the
    // constants by 30 and then by 20.
    const double delta = value - edit.constant;
    edit.constant = value;
    infeasibleRows_.clear();

    // The edit row reads variable - target = plus - minus. A higher target therefore lowers plus
    // and raises minus, and if one of them is basic, only its own constant has to change.
    auto plus = rows_.find(edit.tag.marker);
    if (plus != rows_.end()) {
        plus->second.constant -= delta;
        if (plus->second.constant < 0.0)
            infeasibleRows_.push_back(plus->first);
        return dualOptimize();
    }
    auto minus = rows_.find(edit.tag.other);
    if (minus != rows_.end()) {
        minus->second.constant += delta;
        if (minus->second.constant < 0.0)
            infeasibleRows_.push_back(minus->first);
        return dualOptimize();
    }
    // With both errors nonbasic, moving the target acts like adding delta to plus, so each row
    // shifts by delta times its coefficient of plus. The objective coefficients stay the same, so
    // the dual simplex only has to repair the constants that became negative.
    for (auto& [basic, row] : rows_) {
        const double coefficient = row.coefficientFor(edit.tag.marker);
        if (coefficient == 0.0)
            continue;
        row.constant += delta * coefficient;
        if (row.constant < 0.0 && kindOf(basic) != SymbolKind::External)
            infeasibleRows_.push_back(basic);
    }
    return dualOptimize();
}

// Copies the solution to the variables; adding, removing and suggesting leave their values alone.
// A basic variable takes its row's constant, because all nonbasic symbols are zero, and a variable
// without a row gets 0.
void Solver::updateVariables() {
    for (auto& [id, entry] : variables_) {
        auto row = rows_.find(entry.symbol);
        const double value = row == rows_.end() ? 0.0 : row->second.constant;
        // Turns a negative zero into a plain 0.
        entry.variable.setValue(value == 0.0 ? 0.0 : value);
    }
}

} // namespace ql
