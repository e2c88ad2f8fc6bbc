/*
 * Turns terms into engine literals and collects them into one clause at a time. begin_clause
 * empties the shared buffer clause_, add_literal appends to it and end_clause submits it. A clause
 * must open with begin_clause, because end_clause does not clear the buffer.
 */
#include "zentrov/api/dpllclausesink.h"

#include "zentrov/dpll/dpllsolver.h"
#include "zentrov/preprocess/polaritychecker.h"
#include "zentrov/terms/termmanager.h"

namespace zent {

DpllClauseSink::DpllClauseSink(TermManager* mgr, DpllSolver* engine, PolarityChecker* polarities)
    : mgr_(mgr), engine_(engine), polarities_(polarities), keep_unstored_(false) {}

DpllClauseSink::~DpllClauseSink() {
    // The engine did not store these clauses, so the sink has to release them.
    for (dpll::Clause* c : unstored_) {
        c->release();
    }
}

void DpllClauseSink::begin_clause(bool) {
    clause_.clear();
}

int DpllClauseSink::variable_of(const Term* t) {
    int v = -1;
    if (engine_->make_proxy(t, v) && polarities_ &&
        engine_->get_config()->branching_initial_phase == 2) {
        // Negative polarity starts the variable false, any other result true.
        engine_->set_initial_phase(v, (*polarities_)(t) == POL_NEGATIVE ? l_False : l_True);
    }
    engine_->set_problem_var(v, true);
    return v;
}

dpll::Lit DpllClauseSink::add_literal(const Term* t, bool negated) {
    while (t->get_symbol() == mgr_->get_not_symbol()) {
        t = t->get_child(0);
        // With negated false, not(not(a)) flips twice and appends a unnegated.
        negated = !negated;
    }
    const dpll::Lit lit = dpll::make_lit(variable_of(t), negated);
    clause_.push_back(lit);
    return lit;
}

int DpllClauseSink::create_label(const Term* t) {
    return variable_of(t);
}

dpll::Clause* DpllClauseSink::end_clause() {
    dpll::Clause* c = engine_->add_clause_inplace(clause_, false, true);
    // An empty clause gives null even with keep_unstored_ set.
    if (!c && keep_unstored_ && !clause_.empty()) {
        c = dpll::Clause_new(false, -1, clause_, false, false);
        unstored_.push_back(c);
    }
    return c;
}

} // namespace zent
