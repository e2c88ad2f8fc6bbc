/*
 * Translates between linear-arithmetic ids and terms or literals, asking the term mapper first and
 * falling back on side tables. Non-negative ids belong to the term mapper or, for constraints, to
 * the shared table of interface equalities; negative ones are handed out here and recorded in
 * paired forward and reverse maps, which later lookups read.
 */
#include "zentrov/theory/la/itpmapper.h"

#include "zentrov/dpll/iesimplifier.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/la/interpolator.h"

namespace zent {
namespace la {

LaItpMapper::LaItpMapper(TermManager* term_manager, LinearTermMapper* term_mapper,
                         hsh::HashMap<int, TheoryEq*>& teq_map)
    : term_manager_(term_manager), term_mapper_(term_mapper), teq_map_(teq_map),
      next_fake_constraint_(-2), next_fake_var_(-2) {}

LaItpMapper::~LaItpMapper() = default;

LinearTerm LaItpMapper::linear_term(int c) {
    if (term_mapper_->constraint_to_lit(c) != tlit_Undef) {
        return term_mapper_->linear_term(c);
    }
    auto it = teq_map_.find(c);
    if (it != teq_map_.end()) {
        // The equality is rebuilt from its two sides on each call, since such a constraint has no
        // literal to read.
        const Term* e = make_interface_equality(term_manager_, it->second->lhs, it->second->rhs);
        return term_mapper_->make_linear(e, false);
    }
    throw Interpolator::error("unknown constraint in the ItpMapper");
}

LinearTerm LaItpMapper::make_linear(TheoryLit l) {
    return term_mapper_->make_linear(l.get_term(), l.is_negated());
}

int LaItpMapper::to_constraint(TheoryLit l) {
    const int c = term_mapper_->lit_to_constraint(l);
    if (c != 0) {
        return c;
    }
    auto it = lit_fake_constraints_.find(l);
    return it == lit_fake_constraints_.end() ? 0 : it->second;
}

TheoryLit LaItpMapper::to_lit(int c) {
    if (c < 0) {
        auto it = fake_constraint_lits_.find(c);
        return it == fake_constraint_lits_.end() ? tlit_Undef : it->second;
    }
    const TheoryLit l = term_mapper_->constraint_to_lit(c);
    if (l != tlit_Undef) {
        return l;
    }
    auto it = teq_map_.find(c);
    if (it != teq_map_.end()) {
        return TheoryLit(make_interface_equality(term_manager_, it->second->lhs, it->second->rhs));
    }
    return tlit_Undef;
}

const Term* LaItpMapper::to_term(int v) {
    if (v >= 0) {
        return term_mapper_->term(v);
    }
    auto it = fake_var_terms_.find(v);
    return it == fake_var_terms_.end() ? nullptr : it->second;
}

int LaItpMapper::to_variable(const Term* t, bool allow_fake) {
    const int v = term_mapper_->variable(t, true);
    if (v != 0 || !allow_fake) {
        return v;
    }
    // Reached only when the term mapper answered 0, so a real variable wins over a fake one.
    auto it = term_fake_vars_.find(t);
    return it == term_fake_vars_.end() ? 0 : it->second;
}

int LaItpMapper::new_fake_constraint(TheoryLit l) {
    // Not idempotent: a second call for the same literal takes a new id, say -3 after -2. Both
    // still resolve in to_lit, but to_constraint then finds only -3.
    const int c = next_fake_constraint_--;
    fake_constraint_lits_[c] = l;
    lit_fake_constraints_[l] = c;
    return c;
}

// Unlike new_fake_constraint, this reuses the id of a term seen before.
int LaItpMapper::get_fake_variable(const Term* t) {
    auto it = term_fake_vars_.find(t);
    if (it != term_fake_vars_.end()) {
        return it->second;
    }
    const int v = next_fake_var_--;
    fake_var_terms_[v] = t;
    term_fake_vars_[t] = v;
    return v;
}

} // namespace la
} // namespace zent
