/*
 * Tests theory constraints, assumed in order, against background formulas, using an engine of its
 * own that shares the parent's terms. Constraints become engine variables through proxies,
 * assumptions become literals in an ordered list, and both kinds of search hand that whole list to
 * the engine. The cheap search runs with branching off, and the complete one switches it on for
 * its own duration. The length of the list at the last consistent answer is kept, shrinks when
 * assumptions are undone, and decides whom the cheap search blames.
 */
#include "zentrov/api/tccenvironment.h"

#include "zentrov/dpll/dpllsolver.h"
#include "zentrov/preprocess/constraintencoder.h"
#include "zentrov/terms/termmanager.h"

#include <algorithm>

namespace zent {

void TCCEnvironment::ParentTermination::operator()() const {
    if (const TerminationTest* test = parent_.get_termination_test()) {
        (*test)();
    }
}

// The deduced return type means this definition has to stand above its first use. Any exception
// counts, not just a termination request; an ordinary inconsistent answer returns normally and
// leaves the checker usable.
template <class Search> auto TCCEnvironment::guarded(Search search) {
    if (broken) {
        throw Environment::error("the constraint checker was interrupted");
    }
    try {
        return search();
    } catch (...) {
        broken = true;
        throw;
    }
}

TCCEnvironment::TCCEnvironment(const Environment& parent) : termination(parent), num_consistent(0) {
    parent.get_config().copy_to(&config);
    config.preprocessor.toplevel_propagation = false;
    // Atoms are proxied in the engine directly: nothing may replace them.
    config.preprocessor.free_input_propagation = false;
    config.proof_generation = false;
    config.interpolation = false;
    config.unsat_core_generation = 0;
    // The checks run without engine branching, so the integer solver has
    // to branch on its own.
    config.theory.la.laz_internal_branch_and_bound = true;
    // Plain branching on variables never closes an unbounded integer
    // infeasible relaxation (bounds pairs that pin x + 11*y, say): the
    // internal branch and bound cuts from proofs too, unless cuts are off.
    if (config.theory.la.laz_cuts_from_proofs_mode == 2) {
        config.theory.la.laz_cuts_from_proofs_mode = 1;
    }
    // The environment gets a pointer to the config member and, next, one to the termination
    // member. Both are declared before env in the class, so they are destroyed after it.
    env = std::make_unique<Environment>(&config, parent.get_term_manager());
    env->set_termination_test(&termination);
}

const Term* TCCEnvironment::atom_of(const TermManager* mgr, const Term* t, int* nots) {
    int n = 0;
    while (t->get_symbol() == mgr->get_not_symbol()) {
        t = t->get_child(0);
        ++n;
    }
    if (nots) {
        *nots = n;
    }
    return t;
}

// Reaches only the variables that exist at the time of the call, so it has to be repeated after
// anything that may create new ones.
void TCCEnvironment::enable_dpll_branching(bool on) {
    DpllSolver* dpll = env->get_dpll_solver();
    for (int v = 0; v < dpll->num_vars(); ++v) {
        dpll->set_decision_var(v, on);
    }
}

void TCCEnvironment::add_constraint(const Term* t) {
    TermManager* mgr = env->get_term_manager();
    const Term* a = atom_of(mgr, t, nullptr);
    // The proxy skips the preprocessing that defines floor and the like:
    // without their defining constraints such a term would be free.
    if (!encoder) {
        ConstraintEncoder::config c;
        c.ite_removal = false;
        c.ite_simplification = false;
        c.ite_minimization = false;
        c.ite_minimization_call_limit = 0;
        encoder = std::make_unique<ConstraintEncoder>(mgr, c);
    }
    std::vector<const Term*> definitions;
    encoder->encode(a, &definitions);
    // Keyed by the bare atom but holding the term as the caller wrote it, so that blame can hand
    // back the caller's own term, negations included.
    constraints[a] = t;
    int v = -1;
    env->get_dpll_solver()->make_proxy(a, v);
    if (!definitions.empty()) {
        const Term* d = mgr->make_true();
        for (const Term* f : definitions) {
            d = mgr->make_and(d, f);
        }
        assert_background(d);
    }
    enable_dpll_branching(false);
}

// The refuted flag is never reset, as background formulas cannot be withdrawn. Callers switch
// branching off again afterwards.
void TCCEnvironment::assert_background(const Term* f) {
    env->assert_formula(f);
    // A formula refuted as it is asserted (false itself, say) may leave the engine no clause
    // that says so: the checker keeps the refutation.
    if (guarded([this] { return env->check(); }) == 0) {
        background_refuted = true;
    }
}

void TCCEnvironment::assert_formula(const Term* f) {
    assert_background(f);
    // The check made the formula's variables, as decision variables.
    enable_dpll_branching(false);
}

void TCCEnvironment::assume(const Term* t, bool value) {
    int nots = 0;
    const Term* a = atom_of(env->get_term_manager(), t, &nots);
    const int v = env->get_dpll_solver()->proxy_for_term(a);
    if (v < 0) {
        throw Environment::error("cannot assume an atom that is neither a registered constraint "
                                 "nor part of an asserted formula: " +
                                 a->to_str());
    }
    // An odd number of stripped negations flips the requested value. Assuming (not a) true gives
    // false != true, the negative literal of a; assuming (not a) false gives true != true, the
    // positive one.
    const bool negative = (!value) != (nots % 2 == 1);
    constraints[a] = t;
    assumptions.push_back(dpll::make_lit(v, negative));
}

// Pops up to and including the latest assumption on the atom, whatever its polarity. With a, b, c
// assumed and all three consistent, undoing b leaves only a and lowers num_consistent from 3 to 1.
// If the atom was not assumed, the list ends up empty.
void TCCEnvironment::undo(const Term* t) {
    const Term* a = atom_of(env->get_term_manager(), t, nullptr);
    const int v = env->get_dpll_solver()->proxy_for_term(a);
    while (!assumptions.empty()) {
        const dpll::Lit l = assumptions.back();
        assumptions.pop_back();
        if (dpll::lit_var(l) == v) {
            break;
        }
    }
    num_consistent = std::min(num_consistent, assumptions.size());
}

void TCCEnvironment::undo_all() {
    assumptions.clear();
    num_consistent = 0;
}

const Term* TCCEnvironment::blame(int var) const {
    const std::vector<const Term*>& terms = env->get_dpll_solver()->get_var_terms();
    const Term* a = static_cast<std::size_t>(var) < terms.size() ? terms[var] : nullptr;
    if (!a) {
        return nullptr;
    }
    auto found = constraints.find(a);
    return found == constraints.end() ? nullptr : found->second;
}

int TCCEnvironment::check(const Term*& out) {
    if (background_refuted) {
        return 0;
    }
    if (guarded([this] { return env->get_dpll_solver()->solve(assumptions); })) {
        num_consistent = assumptions.size();
        return 1;
    }
    // Blames the first assumption beyond the last consistent prefix: after a consistent answer
    // with two, that is index 2. If none was added since, as when only the background grew, out
    // stays untouched.
    if (num_consistent < assumptions.size()) {
        if (const Term* c = blame(dpll::lit_var(assumptions[num_consistent]))) {
            out = c;
        }
    }
    return 0;
}

bool TCCEnvironment::solve(const Term*& out) {
    // The destructor restores propagation-only mode on every way out, including an exception from
    // the search.
    struct BranchingOff {
        ~BranchingOff() { tcc->enable_dpll_branching(false); }
        TCCEnvironment* tcc;
    } off{this};
    if (background_refuted) {
        return false;
    }
    enable_dpll_branching(true);
    DpllSolver* dpll = env->get_dpll_solver();
    if (guarded([this, dpll] { return dpll->solve(assumptions); })) {
        num_consistent = assumptions.size();
        return true;
    }
    const std::vector<dpll::Lit>& conflict = dpll->get_conflict();
    // The conflict holds negated assumptions. Scanning from the back blames the latest assumption
    // that takes part in it, not merely the last one made.
    for (std::size_t k = assumptions.size(); k > 0; --k) {
        const dpll::Lit l = assumptions[k - 1];
        if (std::find(conflict.begin(), conflict.end(), dpll::lit_neg(l)) != conflict.end()) {
            if (const Term* c = blame(dpll::lit_var(l))) {
                out = c;
            }
            break;
        }
    }
    return false;
}

lbool TCCEnvironment::get_value(const Term* t) const {
    int nots = 0;
    const Term* a = atom_of(env->get_term_manager(), t, &nots);
    const DpllSolver* dpll = env->get_dpll_solver();
    const int v = dpll->proxy_for_term(a);
    if (v < 0) {
        return l_Undef;
    }
    lbool value = dpll->get_model_value(v);
    // Without a model value, falls back on the variable's current assignment in the engine.
    if (value.is_undef()) {
        value = dpll->var_value(v);
    }
    return value ^ (nots % 2 == 1);
}

} // namespace zent
