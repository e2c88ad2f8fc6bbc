/*
 * Turns a linear constraint into a bound on one variable and keeps the records needed to undo
 * that. tell_constraint asks map_constraint for the variable, sends the solver the row that
 * defines a positive slack, then sends the bound with sign and operator adjusted.
 * retract_constraint takes these steps back and relies on last-in, first-out order.
 * slack_equations_ owns the stored sums and equation_slacks_ uses the same pointers as keys, so an
 * entry must leave both maps together.
 */
#include "zentrov/theory/la/constraintmapper.h"

#include <algorithm>
#include <cstdint>

namespace zent {
namespace la {

std::size_t ConstraintMapper::Equation_hash_eq::operator()(const Equation* eq) const {
    std::uint64_t h = 0;
    for (const Equation::VarCoeff& e : *eq) {
        std::uint64_t var = static_cast<std::uint64_t>(static_cast<std::int64_t>(e.var));
        // The running value is mixed into each step, so the order of the entries counts, as it
        // does in the equality below.
        h ^= e.coeff.hash() + var + (h >> 2) + (h << 6);
    }
    return static_cast<std::size_t>(h);
}

bool ConstraintMapper::Equation_hash_eq::operator()(const Equation* a, const Equation* b) const {
    if (a->size() != b->size()) {
        return false;
    }
    for (std::size_t i = 0; i < a->size(); ++i) {
        if ((*a)[i].var != (*b)[i].var || (*a)[i].coeff != (*b)[i].coeff) {
            return false;
        }
    }
    return true;
}

ConstraintMapper::ConstraintMapper(LinearTermMapper& term_mapper)
    : term_mapper_(term_mapper), next_def_id_(-1), proof_logging_(false) {}

ConstraintMapper::~ConstraintMapper() {
    for (auto& entry : slack_equations_) {
        delete entry.second;
    }
}

void ConstraintMapper::insert_var(int v) {
    auto it = std::lower_bound(all_vars_.begin(), all_vars_.end(), v);
    if (it == all_vars_.end() || *it != v) {
        all_vars_.insert(it, v);
    }
}

int ConstraintMapper::map_constraint(int c, const LinearTerm& lt) {
    // Only the constraint that created a slack is recorded here. One that finds its sum in the
    // cache gets no entry, so retracting it leaves the slack alone.
    auto made = constraint_slacks_.find(c);
    if (made != constraint_slacks_.end()) {
        return made->second;
    }
    for (const Equation::VarCoeff& e : lt.equation) {
        insert_var(e.var);
    }
    // A split constraint takes a row even when its sum is a single variable.
    bool split = proof_logging_ && (lt.op == LinearTerm::EQ || lt.op == LinearTerm::NE);
    if (!split && lt.equation.is_simple()) {
        return 0;
    }
    auto cached = equation_slacks_.find(&lt.equation);
    if (cached != equation_slacks_.end()) {
        return cached->second;
    }
    Equation* copy = lt.equation.new_copy();
    if (!split) {
        // A negated match is reported by sign: with x + y cached on slack 7, the sum -x - y
        // returns -7. The second mult restores the copy before it becomes a key; changing it once
        // inside equation_slacks_ would change its hash.
        copy->mult(QNumber(-1L));
        auto negated = equation_slacks_.find(copy);
        if (negated != equation_slacks_.end()) {
            delete copy;
            return -negated->second;
        }
        copy->mult(QNumber(-1L));
    }
    int s = term_mapper_.new_var();
    slack_equations_[s] = copy;
    equation_slacks_[copy] = s;
    slack_def_ids_[s] = next_def_id_--;
    constraint_slacks_[c] = s;
    return s;
}

bool ConstraintMapper::constraint_is_int(const LinearTerm& lt) {
    const DataType* int_type = term_mapper_.get_term_manager().get_integer_type();
    return lt.term->get_child(0)->get_symbol()->get_output_type() == int_type &&
           lt.term->get_child(1)->get_symbol()->get_output_type() == int_type;
}

bool ConstraintMapper::tell_constraint(Solver& solver, int c, const LinearTerm& lt) {
    return tell_constraint(solver, c, lt, constraint_is_int(lt));
}

bool ConstraintMapper::tell_constraint(Solver& solver, int c, const LinearTerm& lt, bool is_int) {
    if (solver.has_told_equation(c) || solver.has_constraint(c)) {
        return false;
    }
    int r = map_constraint(c, lt);
    if (r > 0) {
        // The row is sum - r = 0 with r as basic variable. It is built on a copy because the
        // stored equation is a live key of equation_slacks_.
        Equation row = *slack_equations_.find(r)->second;
        row.add_var(QNumber(-1L), r);
        row.change_basic_var(r);
        solver.tell_equation(slack_def_ids_.find(r)->second, row);
    }
    int v;
    QNumber b = lt.constant;
    int o = lt.op;
    if (r > 0) {
        v = r;
    } else if (r < 0) {
        // The slack stands for the negated sum. For -x - y <= 5 with s = x + y, the bound becomes
        // s >= -5.
        v = -r;
        b.self_neg();
        o = LinearTerm::flip_op(o);
    } else {
        const Equation::VarCoeff& single = lt.equation[0];
        v = single.var;
        // Dividing by -1 turns -x <= 3 into x >= -3.
        if (sgn(single.coeff) < 0) {
            b.self_neg();
            o = LinearTerm::flip_op(o);
        }
    }
    switch (o) {
    case LinearTerm::LT:
        // Over Int, x < 5 is told as x <= 4. Otherwise the bound is 5 - delta, written (5, -1),
        // which keeps it strict.
        if (is_int) {
            solver.tell_upper_bound(c, v, DNumber(b - 1L, 0));
        } else {
            solver.tell_upper_bound(c, v, DNumber(b, -1));
        }
        break;
    case LinearTerm::LE:
        solver.tell_upper_bound(c, v, DNumber(b, 0));
        break;
    case LinearTerm::EQ:
        solver.tell_equal_bound(c, v, DNumber(b, 0));
        break;
    case LinearTerm::NE:
        solver.tell_diseq_bound(c, v, DNumber(b, 0));
        break;
    case LinearTerm::GE:
        solver.tell_lower_bound(c, v, DNumber(b, 0));
        break;
    case LinearTerm::GT:
        if (is_int) {
            solver.tell_lower_bound(c, v, DNumber(b + 1L, 0));
        } else {
            solver.tell_lower_bound(c, v, DNumber(b, 1));
        }
        break;
    default:
        break;
    }
    return true;
}

void ConstraintMapper::retract_constraint(Solver* solver, int c) {
    auto made = constraint_slacks_.find(c);
    if (made != constraint_slacks_.end()) {
        int s = made->second;
        auto def = slack_def_ids_.find(s);
        int d = def == slack_def_ids_.end() ? 0 : def->second;
        if (solver) {
            solver->retract_equation(d, s);
        }
        // Handing the id back by a plain increment is right only when s is the newest slack.
        ++next_def_id_;
        slack_def_ids_.erase(s);
        constraint_slacks_.erase(c);
        if (solver) {
            VarSet& mutation = solver->get_mutation_vars();
            // The solver's set has to lose these ids before free_vars_upto releases them, and
            // get_next_var has to be read before that too.
            for (int v = term_mapper_.get_next_var() - 1; v >= s; --v) {
                mutation.erase(v);
            }
        }
        term_mapper_.free_vars_upto(s);
        remove_vars_upto(s);
        auto eq = slack_equations_.find(s);
        if (eq != slack_equations_.end()) {
            Equation* stored = eq->second;
            // Erasing by key hashes the equation through its pointer, so it has to come before the
            // delete.
            equation_slacks_.erase(stored);
            slack_equations_.erase(s);
            delete stored;
        }
    }
    if (solver && (solver->has_told_equation(c) || solver->has_constraint(c))) {
        solver->retract_bound(c);
    }
}

std::vector<int> ConstraintMapper::get_all_equation_vars() const {
    std::vector<int> vars;
    vars.reserve(slack_equations_.size());
    for (const auto& entry : slack_equations_) {
        vars.push_back(entry.first);
    }
    return vars;
}

// Drops v and every id above it; all_vars_ is sorted, so they form its tail.
void ConstraintMapper::remove_vars_upto(int v) {
    all_vars_.erase(std::lower_bound(all_vars_.begin(), all_vars_.end(), v), all_vars_.end());
}

void ConstraintMapper::free_vars_upto(int v) {
    if (!all_vars_.empty() && all_vars_.back() >= v) {
        remove_vars_upto(v);
    }
}

void ConstraintMapper::clear_cache() {
    for (auto& entry : slack_equations_) {
        delete entry.second;
    }
    slack_def_ids_.clear();
    constraint_slacks_.clear();
    slack_equations_.clear();
    equation_slacks_.clear();
}

} // namespace la
} // namespace zent
