/*
 * Sorts the symbols and terms of theory atoms into an A side and a B side, and then tells on which
 * side a term lies. Adding atoms or clauses fills the symbol and term sets that the classify
 * methods read, so an answer depends on what has been added so far. An if-then-else term counts as
 * one opaque unit, looked up as a term and not by its symbol. Walks share work_stack_ and
 * work_seen_ even in const methods, so calls on one object must not overlap.
 */
#include "zentrov/proof/theoryatomclassifier.h"

#include "zentrov/dpll/dpllsolver.h"
#include "zentrov/proof/atomclassifier.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/terms/termvisitor.h"
#include "zentrov/utils/sortimpl.h"

#include <iostream>
#include <utility>

namespace zent {
namespace itp {

bool term_lt(const Term* a, const Term* b) {
    return a->get_id() < b->get_id();
}

TheoryAtomClassifier::TheoryAtomClassifier(AtomClassifier* classifier)
    : atom_classifier_(classifier) {
    // The true term goes to both sides, so classify_atom reports it as AB_COMMON from the start.
    const Term* true_term = classifier->get_dpll_solver()->get_term_manager()->make_true();
    add_A_atom(true_term);
    add_B_atom(true_term);
}

TheoryAtomClassifier::~TheoryAtomClassifier() = default;

bool TheoryAtomClassifier::is_ite(const Term* t) const {
    return atom_classifier_->get_dpll_solver()->get_term_manager()->is_term_ite(t->get_symbol(),
                                                                                nullptr);
}

bool TheoryAtomClassifier::is_A_pure(const Term* t) const {
    return flipped_ ? atom_classifier_->term_is_B_pure(t) : atom_classifier_->term_is_A_pure(t);
}

bool TheoryAtomClassifier::is_B_pure(const Term* t) const {
    return flipped_ ? atom_classifier_->term_is_A_pure(t) : atom_classifier_->term_is_B_pure(t);
}

bool TheoryAtomClassifier::atom_is_of_A(int var) const {
    return flipped_ ? atom_classifier_->atom_is_of_B(var) : atom_classifier_->atom_is_of_A(var);
}

bool TheoryAtomClassifier::atom_is_of_B(int var) const {
    return flipped_ ? atom_classifier_->atom_is_of_A(var) : atom_classifier_->atom_is_of_B(var);
}

const Term* TheoryAtomClassifier::atom_term(int var) const {
    const std::vector<const Term*>& terms = atom_classifier_->get_dpll_solver()->get_var_terms();
    return var >= 0 && static_cast<std::size_t>(var) < terms.size()
               ? terms[static_cast<std::size_t>(var)]
               : nullptr;
}

// Records t and its subterms into the sets, or only appends every term the
// walk visits to collected when that is given.
void TheoryAtomClassifier::do_add_term(const Term* t, SymbolSet* symbols, TermSet* terms,
                                       std::vector<const Term*>* collected) const {
    walk_distinct_subterms(t, work_stack_, work_seen_, [&](const Term* u) {
        if (collected) {
            collected->push_back(u);
        } else {
            terms->insert(u);
        }
        // The term itself is recorded by now, but the walk does not go below it, so symbols seen
        // only under an if-then-else stay unrecorded.
        if (is_ite(u)) {
            return SKIP_CHILDREN;
        }
        if (!collected) {
            symbols->insert(u->get_symbol());
        }
        return VISIT_CHILDREN;
    });
}

void TheoryAtomClassifier::mark_temporary(const Term* t, bool side_A) const {
    const int v = atom_classifier_->get_dpll_solver()->proxy_for_term(t);
    if (v == -1) {
        return;
    }
    // The AtomClassifier knows only the unflipped sides: adding to A on a flipped object marks the
    // variable as temporary B there.
    if (side_A != flipped_) {
        atom_classifier_->add_temporary_A_atom(v);
    } else {
        atom_classifier_->add_temporary_B_atom(v);
    }
}

void TheoryAtomClassifier::add_A_atom(const Term* t) {
    do_add_term(t, &a_symbols_, &a_terms_, nullptr);
    mark_temporary(t, true);
}

void TheoryAtomClassifier::add_B_atom(const Term* t) {
    do_add_term(t, &b_symbols_, &b_terms_, nullptr);
    mark_temporary(t, false);
}

void TheoryAtomClassifier::add_atom(int var) {
    do_add_atom(var, nullptr);
}

void TheoryAtomClassifier::do_add_atom(int var, std::vector<const Term*>* collected) {
    const Term* t = atom_term(var);
    if (!t) {
        return;
    }
    // The side given for the variable wins over purity, and B is tried before A in both rounds, so
    // an unassigned atom pure in both goes into the B sets alone.
    if (atom_is_of_B(var)) {
        do_add_term(t, &b_symbols_, &b_terms_, nullptr);
    } else if (atom_is_of_A(var)) {
        do_add_term(t, &a_symbols_, &a_terms_, nullptr);
    } else if (is_B_pure(t)) {
        do_add_term(t, &b_symbols_, &b_terms_, nullptr);
    } else if (is_A_pure(t)) {
        do_add_term(t, &a_symbols_, &a_terms_, nullptr);
    } else if (collected) {
        do_add_term(t, nullptr, nullptr, collected);
    }
}

void TheoryAtomClassifier::add_clause(const dpll::Clause& c, bool with_mixed_equalities) {
    std::vector<const Term*> collected;
    for (std::uint32_t i = 0; i < c.size(); ++i) {
        const int var = dpll::lit_var(c[i]);
        if (!atom_classifier_->is_btpoint_atom(var)) {
            do_add_atom(var, &collected);
        }
    }
    // Brings repeats of one term together for the skip below and fixes the order of the terms,
    // which matters because adding one can make later ones count as classified.
    sort(collected, term_lt);
    const Term* previous = nullptr;
    for (const Term* u : collected) {
        if (u == previous) {
            continue;
        }
        previous = u;
        // Tested only after the clause's own A and B atoms are recorded. A subterm of a mixed atom
        // joins both sides only if neither knows it yet and it is pure in both; a constant already
        // seen on A stays on A alone.
        const bool classified =
            is_ite(u) ? (a_terms_.find(u) != a_terms_.end() || b_terms_.find(u) != b_terms_.end())
                      : (a_symbols_.find(u->get_symbol()) != a_symbols_.end() ||
                         b_symbols_.find(u->get_symbol()) != b_symbols_.end());
        if (!classified && is_A_pure(u) && is_B_pure(u)) {
            do_add_term(u, &a_symbols_, &a_terms_, nullptr);
            do_add_term(u, &b_symbols_, &b_terms_, nullptr);
        }
    }
    if (!with_mixed_equalities) {
        return;
    }
    TermManager* mgr = atom_classifier_->get_dpll_solver()->get_term_manager();
    for (std::uint32_t i = 0; i < c.size(); ++i) {
        const int var = dpll::lit_var(c[i]);
        // Negative literals are passed over: in the clause x = y or not (u = v), only x = y can be
        // split between the sides.
        if (dpll::lit_sign(c[i]) || atom_classifier_->is_btpoint_atom(var)) {
            continue;
        }
        // A literal whose variable has no atom term is skipped.
        const Term* t = atom_term(var);
        if (t && mgr->is_equality(t->get_symbol(), nullptr)) {
            add_mixed_interface_equality(var);
        }
    }
}

bool TheoryAtomClassifier::add_mixed_interface_equality(int var) {
    // The underlying classifier can be asked directly, because a test for either side gives the
    // same answer when flipped.
    if (atom_classifier_->atom_is_of_A(var) || atom_classifier_->atom_is_of_B(var)) {
        return false;
    }
    const Term* t = atom_term(var);
    if (!t || is_A_pure(t) || is_B_pure(t)) {
        return false;
    }
    // Needs an equality, as add_clause checks, because two children are read. One side is taken to
    // be A-pure and the other B-pure, so testing l decides which goes where.
    const Term* l = t->get_child(0);
    const Term* r = t->get_child(1);
    if (!is_A_pure(l)) {
        std::swap(l, r);
    }
    do_add_term(l, &a_symbols_, &a_terms_, nullptr);
    do_add_term(r, &b_symbols_, &b_terms_, nullptr);
    return true;
}

namespace {

int status_of(bool in_A, bool in_B, int neither) {
    if (in_A) {
        return in_B ? TheoryAtomClassifier::AB_COMMON : TheoryAtomClassifier::A_LOCAL;
    }
    return in_B ? TheoryAtomClassifier::B_LOCAL : neither;
}

} // namespace

// Looks up t itself without walking it, and returns 4 when t is in neither set.
int TheoryAtomClassifier::classify_atom(const Term* t) const {
    return status_of(a_terms_.find(t) != a_terms_.end(), b_terms_.find(t) != b_terms_.end(), 4);
}

int TheoryAtomClassifier::classify_symbol(const Symbol* s) const {
    return status_of(a_symbols_.find(s) != a_symbols_.end(), b_symbols_.find(s) != b_symbols_.end(),
                     4);
}

// Starts with both sides possible and lets each part strike out the sides it is not on. For f(a,
// b) with f on both, a only on A and b only on B, a strikes out B and b strikes out A, which gives
// AB_MIXED. A part on neither side ends the walk with 4. If all_symbols is false and t has only
// interpreted symbols and no if-then-else, nothing is struck out and the answer is AB_COMMON.
int TheoryAtomClassifier::classify(const Term* t, bool all_symbols) const {
    TermManager* mgr = atom_classifier_->get_dpll_solver()->get_term_manager();
    bool in_A = true;
    bool in_B = true;
    // False when the part is on neither side.
    auto join = [&in_A, &in_B](bool a, bool b) {
        in_A = in_A && a;
        in_B = in_B && b;
        return a || b;
    };
    const bool known = walk_distinct_subterms(t, work_stack_, work_seen_, [&](const Term* u) {
        if (is_ite(u)) {
            return join(a_terms_.find(u) != a_terms_.end(), b_terms_.find(u) != b_terms_.end())
                       ? SKIP_CHILDREN
                       : STOP_VISIT;
        }
        const Symbol* s = u->get_symbol();
        if (!all_symbols && mgr->is_interpreted(s)) {
            return VISIT_CHILDREN;
        }
        return join(a_symbols_.find(s) != a_symbols_.end(), b_symbols_.find(s) != b_symbols_.end())
                   ? VISIT_CHILDREN
                   : STOP_VISIT;
    });
    return known ? status_of(in_A, in_B, AB_MIXED) : 4;
}

std::string TheoryAtomClassifier::to_str(int s) {
    switch (s) {
    case A_LOCAL:
        return "A_LOCAL";
    case B_LOCAL:
        return "B_LOCAL";
    case AB_COMMON:
        return "AB_COMMON";
    case AB_MIXED:
        return "AB_MIXED";
    default:
        return "UNKNOWN";
    }
}

TheoryAtomClassifier TheoryAtomClassifier::flip() const {
    TheoryAtomClassifier copy(*this);
    // The copy has its own sets but points at the same AtomClassifier, so flipped_ must change
    // together with the sets, or purity answers would not match them.
    std::swap(copy.a_symbols_, copy.b_symbols_);
    std::swap(copy.a_terms_, copy.b_terms_);
    copy.flipped_ = !flipped_;
    return copy;
}

void TheoryAtomClassifier::debug_dump() const {
    auto dump_side = [](const char* side, const SymbolSet& symbols, const TermSet& terms) {
        std::cout << "SYMBOLS OF " << side << ":\n";
        for (const Symbol* s : symbols) {
            std::cout << "  " << s->get_name() << "\n";
        }
        std::cout << "TERMS OF " << side << ":\n";
        for (const Term* t : terms) {
            std::cout << "  <" << t->get_id() << ">  " << t->to_str() << "\n";
        }
    };
    std::cout << "BEGIN TCLASSIFIER DUMP\n";
    dump_side("A", a_symbols_, a_terms_);
    std::cout << "\n";
    dump_side("B", b_symbols_, b_terms_);
    std::cout << "END TCLASSIFIER DUMP" << std::endl;
}

} // namespace itp
} // namespace zent
