/*
 * Finds atoms that a formula can do without and rebuilds the formula over the others. A first
 * solver holds the claim that the formula and a copy with renamed arithmetic constants differ; an
 * atom is redundant if agreement on the other kept atoms already refutes that claim. The theory
 * lemmas of this search then carry the arithmetic into a purely Boolean abstraction, where a
 * second solver computes an interpolant. Both visitors share the map of renamed constants and the
 * constraint list, so the formula must be walked before the lemmas.
 */
#include "zentrov/existelim/formulasimplifier.h"

#include "zentrov/api/environment.h"
#include "zentrov/existelim/atoms.h"
#include "zentrov/utils/configuration.h"
#include "zentrov/utils/exception.h"

#include <memory>
#include <string>

namespace zent {
namespace existelim {

namespace {

bool is_arith_constant(const TermManager* mgr, const Term* t) {
    const DataType* type = t->get_symbol()->get_output_type();
    return mgr->is_constant(t->get_symbol()) &&
           (type == mgr->get_rational_type() || type == mgr->get_integer_type());
}

} // namespace

// A constant x becomes .x_primed. The map is consulted first, so a constant has one copy, shared
// by the atoms of the formula and of the lemmas.
const Term* FormulaSimplifier::Visitor::get_newvar(const Term* t) {
    auto found = primed_->find(t);
    if (found != primed_->end()) {
        return found->second;
    }
    name_.str("");
    name_ << ".";
    if (const char* n = t->get_symbol()->get_name()) {
        name_ << n;
    }
    name_ << "_primed";
    const Symbol* s = mgr_->make_symbol(name_.str(), t->get_symbol()->get_output_type());
    const Term* copy = mgr_->make_constant(s);
    (*primed_)[t] = copy;
    return copy;
}

VisitAnswer FormulaSimplifier::Visitor::visit(const Term* t, bool previsit) {
    if (previsit) {
        return VISIT_CHILDREN;
    }
    const Term* copy;
    if (is_arith_constant(mgr_, t)) {
        copy = get_newvar(t);
    } else if (t->get_arity() == 0) {
        // Other leaves, Boolean constants among them, stay shared, so the formula and its copy can
        // differ only through arithmetic.
        copy = t;
    } else {
        children_.clear();
        for (std::uint64_t i = 0; i < t->get_arity(); ++i) {
            // The walk finishes children before their parent, so the lookup finds a copy for each
            // child.
            children_.push_back(memory_.find(t->get_child(i))->second);
        }
        copy = mgr_->make_term(t->get_symbol(), children_);
        if (is_atom_of_interest(mgr_, t)) {
            constraints_->emplace_back(t, copy);
        }
    }
    memory_[t] = copy;
    return VISIT_CHILDREN;
}

VisitAnswer FormulaSimplifier::ExtraConstrVisitor::visit(const Term* t, bool previsit) {
    if (!previsit || !is_atom_of_interest(mgr_, t)) {
        return VISIT_CHILDREN;
    }
    // Atoms already paired for the formula are in seen_ from the start, so none is listed twice.
    if (!seen_->insert(t).second) {
        return SKIP_CHILDREN;
    }
    bool replaced = false;
    stack_.clear();
    stack_.push_back(t);
    while (!stack_.empty()) {
        const Term* u = stack_.back();
        if (memory_.find(u) != memory_.end()) {
            stack_.pop_back();
            continue;
        }
        auto primed = primed_->find(u);
        if (primed != primed_->end()) {
            memory_[u] = primed->second;
            replaced = true;
            stack_.pop_back();
            continue;
        }
        // u stays on the stack until its children have copies and is rebuilt when it comes up
        // again.
        bool ready = true;
        for (std::uint64_t i = 0; i < u->get_arity(); ++i) {
            if (memory_.find(u->get_child(i)) == memory_.end()) {
                stack_.push_back(u->get_child(i));
                ready = false;
            }
        }
        if (!ready) {
            continue;
        }
        stack_.pop_back();
        if (u->get_arity() == 0) {
            memory_[u] = u;
            continue;
        }
        children_.clear();
        for (std::uint64_t i = 0; i < u->get_arity(); ++i) {
            children_.push_back(memory_.find(u->get_child(i))->second);
        }
        memory_[u] = mgr_->make_term(u->get_symbol(), children_);
    }
    if (replaced) {
        constraints_->emplace_back(t, memory_.find(t)->second);
    }
    return SKIP_CHILDREN;
}

Logger& FormulaSimplifier::log() {
    return (*logger_)("EXISTELIM") << loglevel(4);
}

const Term* FormulaSimplifier::operator()(const Term* formula) {
    Configuration c1;
    c1.theory.arr.enabled = false;
    c1.theory.bv.enabled = false;
    // Needed for the lemma iterators that are read after the last check.
    c1.dpll.store_tlemmas = true;
    const Term* phi = simplifier_ ? (*simplifier_)(formula) : formula;
    Environment e1(&c1, mgr_);

    TermMap primed;
    Constraints constraints;
    Visitor prime(mgr_, &primed, &constraints);
    {
        TermVisitor<Visitor> walk(&prime, true, mgr_->get_visit_marks());
        walk.visit(phi, true);
    }
    const Term* phi_primed = prime.copy_of(phi);
    e1.assert_formula(mgr_->make_not(mgr_->make_iff(phi, phi_primed)));
    // Remembered here because lemma atoms are appended to constraints later and have no entry in
    // redundant.
    const std::size_t n = constraints.size();
    std::vector<const Term*> agree;
    for (const auto& c : constraints) {
        agree.push_back(mgr_->make_iff(c.first, c.second));
    }
    std::vector<bool> redundant(n, false);
    std::size_t k = 0;

    log() << "; checking redundancy of constraints..." << endlog;
    e1.push_backtrack_point();
    for (std::size_t j = 0; j < n; ++j) {
        // Each round starts again from the disagreement alone; the push before the loop gives the
        // first pop its counterpart.
        e1.pop_backtrack_point();
        e1.push_backtrack_point();
        for (std::size_t l = 0; l < n; ++l) {
            // Atoms dropped earlier no longer help. If x <= 3 and 2x <= 6 were the two atoms,
            // agreement on the second would make the first redundant, and with that one gone the
            // second would be kept.
            if (l != j && !redundant[l]) {
                e1.assert_formula(agree[l]);
            }
        }
        if (e1.check() == 0) {
            redundant[j] = true;
            ++k;
        }
    }
    if (k == 0) {
        log() << "; no redundant constraint found..." << endlog;
        return phi;
    }
    log() << "; removing " << k << " / " << n << " redundant constraints..." << endlog;
    for (std::size_t l = 0; l < n; ++l) {
        if (!redundant[l]) {
            e1.assert_formula(agree[l]);
        }
    }
    // Agreement on the kept atoms is enough to refute the disagreement; this run supplies the
    // lemmas for that refutation.
    e1.check();

    log() << ";  creating formulas for interpolation..." << endlog;
    const Term* lemmas = mgr_->make_true();
    std::size_t count = 0;
    for (auto it = e1.theory_lemmas_begin(), end = e1.theory_lemmas_end(); it != end; ++it) {
        lemmas = mgr_->make_and(lemmas, *it);
        ++count;
    }
    log() << ";  added " << count << " theory lemmas..." << endlog;

    TermSet seen;
    for (const auto& c : constraints) {
        seen.insert(c.first);
        seen.insert(c.second);
    }
    ExtraConstrVisitor extra(mgr_, &seen, &primed, &constraints);
    {
        TermVisitor<ExtraConstrVisitor> walk(&extra, true, mgr_->get_visit_marks());
        walk.visit(lemmas, true);
    }
    const Term* a = mgr_->make_and(phi, lemmas);
    const Term* b = mgr_->make_and(mgr_->make_not(phi), lemmas);

    Configuration c2;
    c2.interpolation = true;
    c2.proof_generation = true;
    c2.preprocessor.toplevel_propagation = false;
    Environment e2(&c2);
    TermManager* itp_mgr = e2.get_term_manager();
    const DataType* boolean = itp_mgr->get_bool_type();
    TermMap to_a;
    TermMap to_b;
    TermMap back;
    for (std::size_t m = 0; m < constraints.size(); ++m) {
        const std::string index = std::to_string(m);
        const Term* bm = itp_mgr->make_constant(itp_mgr->make_symbol("._b_" + index, boolean));
        const Term* bpm =
            itp_mgr->make_constant(itp_mgr->make_symbol("._b_prime_" + index, boolean));
        const Term* atom = constraints[m].first;
        const Term* primed_atom = constraints[m].second;
        to_a[atom] = bm;
        to_a[primed_atom] = bm;
        // Kept atoms and lemma atoms have one name on both sides, redundant ones another name in
        // b. With two atoms, the first redundant, a uses ._b_0 and ._b_1 while b uses ._b_prime_0
        // and ._b_1, and the interpolant, limited to shared symbols, can mention only ._b_1. The
        // test m < n keeps redundant[m] in range.
        const Term* in_b = m < n && redundant[m] ? bpm : bm;
        to_b[atom] = in_b;
        to_b[primed_atom] = in_b;
        back[bm] = atom;
        back[bpm] = atom;
    }
    const Term* a_abs = itp_mgr->copy_term_with_subst(mgr_, a, to_a);
    const Term* b_abs = itp_mgr->copy_term_with_subst(mgr_, b, to_b);

    log() << ";  computing interpolant..." << endlog;
    const int g1 = e2.new_interpolation_group();
    const int g2 = e2.new_interpolation_group();
    e2.set_interpolation_group(g1);
    e2.assert_formula(a_abs);
    e2.set_interpolation_group(g2);
    e2.assert_formula(b_abs);
    e2.check();
    // Follows from the formula with the lemmas and contradicts its negation with them. Since the
    // lemmas hold in arithmetic, it is equivalent to the formula once the atoms are put back.
    const Term* itp = e2.get_interpolant({g1});

    log() << ";  reconstructing reduced formula..." << endlog;
    // e2 and its terms are local to this call, so the result is copied into mgr_.
    const Term* result = mgr_->copy_term_with_subst(itp_mgr, itp, back);
    return simplifier_ ? (*simplifier_)(result) : result;
}

} // namespace existelim
} // namespace zent
