/*
 * Turns a conflict over bit-vector literals into an interpolant by asking a chain of techniques: a
 * null answer hands the conflict to the next one, and the bit-level technique closes the chain.
 * The mode fixes at construction which techniques exist, and later calls rely on that without
 * testing the pointers. Equalities that mix both sides can be split through a middle term, which
 * yields a new proof over colourable literals. A separate sink passes bit-blasted clauses to a
 * private engine and registers their variables and clauses with a classifier.
 */
#include "zentrov/theory/bv/interpolator.h"

#include "zentrov/dpll/dpllsolver.h"
#include "zentrov/dpll/iesimplifier.h"
#include "zentrov/proof/atomclassifier.h"
#include "zentrov/proof/eqitpmap.h"
#include "zentrov/proof/eqsubstinterpolator.h"
#include "zentrov/proof/theoryatomclassifier.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/bv/bitinterpolator.h"
#include "zentrov/theory/bv/bvinterpolator.h"
#include "zentrov/theory/bv/lazybvsolverinterface.h"

#include <cstdlib>

namespace zent {
namespace bv {
namespace lazy {

// ---- Equality substitution ----------------------------------------------------------

void EqSubstInterpolator::partition(const BvProof* proof, std::vector<TheoryLit>& a,
                                    std::vector<TheoryLit>& b) {
    for (TheoryLit l : proof->lits) {
        const int status = classifier_->classify_atom(l.get_term());
        // B is tested first, so a literal that both sides can colour lands in b, and a receives
        // only those that B cannot colour. A literal that fits neither side ends the call with an
        // exception.
        const bool to_b = itp::TheoryAtomClassifier::is_B_colorable(status);
        if (!to_b && !itp::TheoryAtomClassifier::is_A_colorable(status)) {
            throw Exception("Bad classification for lit ")
                << outtlit{term_manager_, l} << ": " << itp::TheoryAtomClassifier::to_str(status);
        }
        if (logger_) {
            (*logger_)("BV") << loglevel(4) << (to_b ? " B" : " A") << endlog;
        }
        (to_b ? b : a).push_back(l);
    }
}

const Term* EqSubstInterpolator::get_interpolant(itp::TheoryAtomClassifier* classifier,
                                                 const BvProof* proof) {
    // partition() reads the classifier from the member, so it has to be stored before that call.
    classifier_ = classifier;
    std::vector<TheoryLit> a;
    std::vector<TheoryLit> b;
    partition(proof, a, b);
    itp::EqSubstInterpolator general(term_manager_, classifier);
    return general.get_interpolant(a, b);
}

// ---- The framework --------------------------------------------------------------------

Interpolator::Mode Interpolator::mode_of_option(int value) {
    // Option numbers are not modes: option 3, for example, gives mode 1, and a value outside 1 to
    // 4 gives mode 0.
    switch (value) {
    case 1:
        return 3;
    case 2:
        return 4;
    case 3:
        return 1;
    case 4:
        return 2;
    default:
        return 0;
    }
}

Interpolator::Interpolator(TermManager* term_manager, AtomMap* atom_map, Mode mode,
                           bool proof_simplification)
    : term_manager_(term_manager),
      bit_(std::make_unique<BitInterpolator>(term_manager, atom_map, proof_simplification)),
      logger_(nullptr), mode_(mode) {
    // The two conditions here must cover the modes in which get_interpolant() dereferences lia_
    // and eq_subst_; a mode added only there would meet a null pointer.
    if (mode == 0 || mode == 1 || mode == 3) {
        lia_ = std::make_unique<LiaInterpolator>(term_manager);
    }
    if (mode == 0 || mode == 1 || mode == 2) {
        eq_subst_ = std::make_unique<EqSubstInterpolator>(term_manager);
    }
    set_logger(&own_logger_);
}

Interpolator::~Interpolator() {
    // own_logger_ is declared after the techniques and would be destroyed before them, so they are
    // released here while the logger they may point to still exists.
    eq_subst_.reset();
    lia_.reset();
    bit_.reset();
}

void Interpolator::set_logger(Logger* logger) {
    logger_ = logger;
    bit_->set_logger(logger);
    if (lia_) {
        lia_->set_logger(logger);
    }
    if (eq_subst_) {
        eq_subst_->set_logger(logger);
    }
}

const Term* Interpolator::get_interpolant(itp::TheoryAtomClassifier* classifier, BvProof* proof) {
    if (mode_ == 0 || mode_ == 2) {
        if (const Term* r = eq_subst_->get_interpolant(classifier, proof)) {
            return r;
        }
    }
    if (mode_ == 3 || mode_ == 0 || mode_ == 1) {
        lia_->init(classifier, proof);
        if (const Term* r = lia_->get_interpolant(false)) {
            return r;
        }
        if (mode_ == 1) {
            if (const Term* r = eq_subst_->get_interpolant(classifier, proof)) {
                return r;
            }
        }
    }
    return bit_->get_interpolant(classifier, proof);
}

BvProof* Interpolator::split_mixed_proof(itp::TheoryAtomClassifier* classifier,
                                         const BvProof* proof, itp::EqItpMap& map) {
    std::vector<TheoryLit> lits;
    for (TheoryLit l : proof->lits) {
        const Term* atom = l.get_term();
        if (const itp::EqItpInfo* split = map.find(atom)) {
            if (l.is_negated()) {
                throw error("can't handle negated AB-mixed equality");
            }
            // With parts x and y and middle term m, the literal x = y becomes x = m and y = m, so
            // the list grows by one.
            lits.emplace_back(make_interface_equality(term_manager_, split->a_part, split->c_part));
            lits.emplace_back(make_interface_equality(term_manager_, split->b_part, split->c_part));
            continue;
        }
        const int status = classifier->classify(atom, false);
        if (!itp::TheoryAtomClassifier::is_A_colorable(status) &&
            !itp::TheoryAtomClassifier::is_B_colorable(status)) {
            throw error("splitting of AB-mixed terms not supported");
        }
        lits.push_back(l);
    }
    return new BvProof(std::move(lits));
}

// ---- The sink of the private engines ----------------------------------------------------

DpllResSink::~DpllResSink() = default;

BvLit DpllResSink::new_atom() {
    return dpll_->new_var() + 2;
}

bool DpllResSink::get_proxy(const Term*, BvLit*) {
    return false;
}

void DpllResSink::add_clause() {
    if (!ok_) {
        return;
    }
    lits_.clear();
    for (BvLit x : current_clause) {
        // One true literal satisfies the whole clause, so neither the engine nor the classifier
        // hears of it.
        if (x == l_true) {
            current_clause.clear();
            lits_.clear();
            return;
        }
        if (x == l_false) {
            continue;
        }
        // A literal is its variable plus 2, negative when negated: -5 is variable 3, negated.
        const int v = std::abs(x) - 2;
        classifier_->add_atom(v, -1);
        lits_.push_back(dpll::make_lit(v, x < 0));
    }
    if (lits_.empty()) {
        ok_ = false;
        return;
    }
    dpll::Clause* c = dpll_->add_clause_inplace(lits_, false, true);
    current_clause.clear();
    lits_.clear();
    if (c) {
        classifier_->add_clause(c, -1);
    }
}

} // namespace lazy
} // namespace bv
} // namespace zent
