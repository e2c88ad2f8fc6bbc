/*
 * Carries bit clauses into the engine and reads variable values back, shifting by 2 between atoms
 * and engine variables. Each way out of add_clause empties both buffers, even the throwing one, so
 * the next clause starts from nothing.
 */
#include "zentrov/theory/bv/eagerclausesink.h"

#include "zentrov/dpll/dpllsolver.h"
#include "zentrov/utils/exception.h"

#include <cstdlib>

namespace zent {
namespace bv {
namespace eager {

EagerClauseSink::EagerClauseSink(DpllSolver* dpll) : dpll_(dpll), use_proxy_(true) {}

EagerClauseSink::~EagerClauseSink() = default;

BvLit EagerClauseSink::new_atom() {
    return dpll_->new_var() + 2;
}

bool EagerClauseSink::get_proxy(const Term* t, BvLit* out) {
    if (!use_proxy_) {
        return false;
    }
    int var = -1;
    dpll_->make_proxy(t, var);
    *out = var + 2;
    return true;
}

void EagerClauseSink::add_clause() {
    scratch_.clear();
    for (BvLit b : current_clause) {
        if (b == l_true) {
            current_clause.clear();
            scratch_.clear();
            return;
        }
        if (b == l_false) {
            continue;
        }
        if (b == l_undef) {
            current_clause.clear();
            scratch_.clear();
            throw Exception("a clause of bits holds the undefined literal");
        }
        // b = -7 becomes variable 5 with the sign set, engine literal 11.
        scratch_.push_back(dpll::make_lit(std::abs(b) - 2, b < 0));
    }
    // If every literal was l_false, the engine receives the empty clause.
    dpll_->add_clause_inplace(scratch_, false, true);
    scratch_.clear();
    current_clause.clear();
}

lbool EagerClauseSink::value(int v, bool from_model) const {
    if (from_model || dpll_->get_preprocessor()) {
        return dpll_->get_model_value(v);
    }
    // A variable outside the engine's range reads as undefined instead of indexing past the
    // assignment.
    if (v < 0 || v >= dpll_->num_vars()) {
        return l_Undef;
    }
    return dpll_->var_value(v);
}

} // namespace eager
} // namespace bv
} // namespace zent
