/*
 * Tries to express one side of a conflict purely in shared terms. get_interpolant() works on A's
 * literals first and falls back to the negated result for B. inline_equalities() does the work in
 * rounds: it closes the known equalities under congruence, reads replacements for local constants
 * off the classes, and substitutes them into the literals. Equalities that appear by substitution
 * feed the next round. The root selector steers classes towards shared representatives, without
 * which a class yields no replacements.
 */
#include "zentrov/proof/eqsubstinterpolator.h"

#include "zentrov/preprocess/toplevelpropagator.h"
#include "zentrov/proof/theoryatomclassifier.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/euf/eqnode.h"
#include "zentrov/theory/euf/eufsolver.h"
#include "zentrov/utils/hashmap.h"

namespace zent {
namespace itp {

namespace {

// A class's representative: a numeral if it has one, else a term both
// sides share, else the root of the larger class.
class EqSubstItpRootSelector : public euf::EqRootSelector {
public:
    EqSubstItpRootSelector(TermManager* mgr, TheoryAtomClassifier* classifier)
        : mgr_(mgr), classifier_(classifier) {}

    // Leaves the preferred root in `first`, swapping the two if needed. With sizes 2 and 5 the
    // size rule swaps; equal sizes keep their order.
    void operator()(euf::EqNode*& first, euf::EqNode*& second) override {
        auto by_size = [&]() {
            if (first->get_size() < second->get_size()) {
                std::swap(first, second);
            }
        };
        // The tests below read both terms, so a pair with another kind of node is decided by size
        // alone.
        if (first->get_kind() != euf::EqNode::TERM || second->get_kind() != euf::EqNode::TERM) {
            by_size();
            return;
        }
        const Term* a = first->get_term();
        const Term* b = second->get_term();
        if (mgr_->is_number(a->get_symbol(), nullptr)) {
            return;
        }
        if (mgr_->is_number(b->get_symbol(), nullptr)) {
            std::swap(first, second);
            return;
        }
        const bool a_common = classifier_->classify(a, false) == TheoryAtomClassifier::AB_COMMON;
        const bool b_common = classifier_->classify(b, false) == TheoryAtomClassifier::AB_COMMON;
        if (a_common != b_common) {
            if (b_common) {
                std::swap(first, second);
            }
            return;
        }
        by_size();
    }

private:
    TermManager* mgr_;
    TheoryAtomClassifier* classifier_;
};

} // namespace

bool EqSubstInterpolator::check_good(const Term* t, const std::vector<TheoryLit>&) const {
    return t != nullptr;
}

bool EqSubstInterpolator::as_constant(const Term* t) const {
    return mgr_->is_constant(t->get_symbol()) || mgr_->is_term_ite(t->get_symbol(), nullptr);
}

const Term* EqSubstInterpolator::get_interpolant(const std::vector<TheoryLit>& a,
                                                 const std::vector<TheoryLit>& b) {
    const Term* i = inline_equalities(a);
    if (check_good(i, a)) {
        return i;
    }
    // B implies j, so the negation of j contradicts B, as an interpolant for A has to.
    const Term* j = inline_equalities(b);
    return check_good(j, b) ? mgr_->make_not(j) : nullptr;
}

// Example with x and y local, c, f and P shared: from x = c, f(x) = y and P(y), round one replaces
// x by c and finds f(c) = y. Round two has f(c) in the class of y, replaces y by it and turns P(y)
// into P(f(c)); now every literal is shared.
const Term* EqSubstInterpolator::inline_equalities(const std::vector<TheoryLit>& literals) {
    auto is_equality = [&](const Term* t) { return mgr_->is_equality(t->get_symbol(), nullptr); };
    euf::Solver solver(mgr_);
    EqSubstItpRootSelector selector(mgr_, classifier_);
    solver.set_root_selector(&selector);
    solver.set_deduction_level(0);
    ToplevelPropagator propagator(mgr_, nullptr, false);
    hsh::HashSet<const Term*> eqs;
    std::vector<const Term*> eq_order;
    // True when the equality is new. The vector keeps the order of arrival, in which each round
    // asserts them.
    auto add_eq = [&](const Term* e) {
        if (eqs.insert(e).second) {
            eq_order.push_back(e);
            return true;
        }
        return false;
    };
    for (TheoryLit l : literals) {
        if (!l.is_negated() && is_equality(l.get_term())) {
            add_eq(l.get_term());
        }
    }
    // Gives the first backtrack(1) in the loop a checkpoint to undo; later rounds undo the
    // assertions of the round before.
    solver.push_checkpoint();
    for (;;) {
        solver.backtrack(1);
        solver.push_checkpoint();
        for (const Term* e : eq_order) {
            solver.tell_atom(e);
            solver.push_constraint(e, true);
        }
        // The equalities contradict each other, so false follows from this side.
        if (!solver.check()) {
            return mgr_->make_false();
        }
        std::vector<const Term*> reps;
        solver.get_all_representatives(reps);
        std::vector<const Term*> shared;
        std::vector<const Term*> from;
        std::vector<const Term*> to;
        for (const Term* r : reps) {
            if (r->get_symbol()->get_output_type() == mgr_->get_bool_type() ||
                classifier_->classify(r, false) != TheoryAtomClassifier::AB_COMMON) {
                continue;
            }
            std::vector<const Term*> members;
            solver.get_congruence_class(r, members);
            for (const Term* m : members) {
                if (m == r) {
                    continue;
                }
                // An equality between two shared members may follow only through local terms, as c
                // = d from x = c and x = d. It is kept as a conjunct of its own.
                if (classifier_->classify(m, false) == TheoryAtomClassifier::AB_COMMON) {
                    // A term that occurs in its own replacement would be brought back by the
                    // substitution, so it is left alone.
                    shared.push_back(mgr_->make_equal(r, m));
                } else if (as_constant(m) && !propagator.occurs(m, r, false)) {
                    from.push_back(m);
                    to.push_back(r);
                }
            }
        }
        const Term* conj = mgr_->make_true();
        for (const Term* e : shared) {
            conj = mgr_->make_and(conj, e);
        }
        bool found_new = false;
        for (TheoryLit l : literals) {
            const Term* t = l.is_negated() ? mgr_->make_not(l.get_term()) : l.get_term();
            // Already shared, so it joins unchanged. A null conj marks a failed round, yet the
            // loop goes on to collect new equalities.
            if (classifier_->classify(t, false) == TheoryAtomClassifier::AB_COMMON) {
                if (conj) {
                    conj = mgr_->make_and(conj, t);
                }
                continue;
            }
            const Term* s = mgr_->substitute(t, from, to);
            if (s != t && is_equality(s) && add_eq(s)) {
                found_new = true;
            }
            if (classifier_->classify(s, false) != TheoryAtomClassifier::AB_COMMON) {
                conj = nullptr;
            } else if (conj) {
                conj = mgr_->make_and(conj, s);
            }
        }
        if (conj) {
            return conj;
        }
        // The next round would assert the same equalities and end the same way. Each further round
        // thus needs at least one new equality.
        if (!found_new) {
            return nullptr;
        }
    }
}

} // namespace itp
} // namespace zent
