/*
 * Computes an interpolant for an interval proof whose hypotheses are split between an A and a B
 * side. After an optional try at equality inlining, a first walk colours leaves and literals; then
 * a work stack builds a partial interpolant for each node from its premises, and the root's is the
 * result. Three labelled systems share this code and differ in how effective() reads a shared
 * colour. The cache holds the partial interpolants but is also the visited set of the walks, so
 * the two uses must not overlap. Proofs about rounding modes alone take their own paths.
 */
#include "zentrov/theory/fp/fpintervalinterpolator.h"

#include "zentrov/dpll/iesimplifier.h"
#include "zentrov/printer/smtlib2apitracer.h"
#include "zentrov/printer/smtlibprinter.h"
#include "zentrov/proof/eqsubstinterpolator.h"
#include "zentrov/proof/theoryatomclassifier.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/terms/termvisitor.h"
#include "zentrov/theory/euf/interpolator.h"
#include "zentrov/utils/textfile.h"

#include <sstream>

namespace zent {
namespace fp {

using itp::TheoryAtomClassifier;

itp::Interpolator::Algorithm interpolation_algorithm_of_mode(int mode) {
    switch (mode) {
    case 2:
    case 3:
        return itp::Interpolator::SYMMETRIC;
    case 4:
    case 5:
        return itp::Interpolator::MCMILLAN_PRIME;
    // Any mode outside 2 to 5 ends here, negative numbers included, so no value is rejected.
    default:
        return itp::Interpolator::MCMILLAN;
    }
}

FpIntervalInterpolator::FpIntervalInterpolator(TermManager* term_manager, bool eq_inlining_first,
                                               itp::Interpolator::Algorithm algorithm)
    : term_manager_(term_manager), eq_inlining_first_(eq_inlining_first), algorithm_(algorithm),
      classifier_(nullptr), check_dumps_(0) {}

FpIntervalInterpolator::~FpIntervalInterpolator() = default;

// ---- Entry ------------------------------------------------------------------------------

const Term* FpIntervalInterpolator::get_interpolant(TheoryAtomClassifier* classifier,
                                                    FpIntervalProof* proof) {
    // Colours, partial interpolants and fixed positions have a meaning for one proof and
    // classifier only, so each call starts empty. rounding_eqs stays, since its terms depend on
    // the term manager alone.
    cache.clear();
    work_stack.clear();
    lit_colors.clear();
    bound_colors.clear();
    proof_colors.clear();
    fixed_eqs.clear();
    fixed_roundings.clear();
    fixed_colors.clear();
    fixed_used.clear();
    fixed_in_term_.clear();
    classifier_ = classifier;
    // A null proof fails each of the casts below and reaches do_get_interpolant, which throws.
    if (auto* lemma = dynamic_cast<FpRoundingLemma*>(proof)) {
        return get_rounding_lemma_interpolant(lemma);
    }
    if (auto* wrapped = dynamic_cast<FpIntervalSymbolicRounding*>(proof)) {
        if (!wrapped->rounding_eqs.empty()) {
            // The mode constants must be shared before the loop colours the equalities, because
            // color_hyp_lit checks which side the symbols belong to.
            share_rounding_constants();
        }
        for (const Term* eq : wrapped->rounding_eqs) {
            // The constant may stand on either side of the equality; r becomes the term it fixes.
            // fixed_eqs, fixed_roundings, fixed_colors and fixed_used run in parallel, so entry i
            // of each belongs to the same equality.
            const Term* r = eq->get_child(0);
            if (is_rounding_constant(r)) {
                r = eq->get_child(1);
            }
            fixed_eqs.push_back(eq);
            fixed_roundings.push_back(r);
            fixed_colors.push_back(color_hyp_lit(TheoryLit(eq)));
            fixed_used.push_back(false);
        }
        return do_get_interpolant(wrapped->inner);
    }
    if (auto* eq = dynamic_cast<FpRoundingEqProof*>(proof)) {
        return get_rounding_eq_interpolant(eq);
    }
    return do_get_interpolant(proof);
}

const Term* FpIntervalInterpolator::get_rounding_lemma_interpolant(FpRoundingLemma* lemma) {
    const Term* r = lemma->rounding_var;
    // A local r puts the whole contradiction on one side: either A alone is unsatisfiable, which
    // gives false, or B alone is, which gives true.
    switch (classifier_->classify(r, false)) {
    case TheoryAtomClassifier::A_LOCAL:
        return term_manager_->make_false();
    case TheoryAtomClassifier::B_LOCAL:
        return term_manager_->make_true();
    case TheoryAtomClassifier::AB_COMMON:
        break;
    default:
        throw error("uncolorable rounding variable");
    }
    // The lemma's negation says r has none of the four modes. A shared r may
    // have equalities that only A asserts: A implies their negations, and
    // with the others they leave r no mode.
    const Term* itp = term_manager_->make_true();
    const Term* modes[] = {
        term_manager_->make_fprounding_even(), term_manager_->make_fprounding_zero(),
        term_manager_->make_fprounding_plus_inf(), term_manager_->make_fprounding_minus_inf()};
    // If just the equalities with the even and zero modes are local to A, the result says that r
    // is neither of them; if none is local to A, it stays true.
    for (const Term* c : modes) {
        const Term* eq = term_manager_->make_equal(r, c);
        if (classifier_->classify_atom(eq) == TheoryAtomClassifier::A_LOCAL) {
            itp = term_manager_->make_and(itp, term_manager_->make_not(eq));
        }
    }
    return itp;
}

bool FpIntervalInterpolator::is_rounding_constant(const Term* t) const {
    const Symbol* s = t->get_symbol();
    return term_manager_->is_fprounding_even(s) || term_manager_->is_fprounding_zero(s) ||
           term_manager_->is_fprounding_plus_inf(s) || term_manager_->is_fprounding_minus_inf(s);
}

// Finds the positions of the fixed rounding terms that occur anywhere in t and remembers them per
// term. They index fixed_roundings, so the memo must be cleared whenever that list is rebuilt.
const std::vector<std::size_t>& FpIntervalInterpolator::fixed_roundings_in(const Term* t) {
    auto found = fixed_in_term_.find(t);
    if (found != fixed_in_term_.end()) {
        return found->second;
    }
    std::vector<std::size_t> positions;
    walk_distinct_subterms(t, walk_stack_, walk_seen_, [&](const Term* u) {
        for (std::size_t i = 0; i < fixed_roundings.size(); ++i) {
            if (fixed_roundings[i] == u) {
                positions.push_back(i);
            }
        }
        return VISIT_CHILDREN;
    });
    return fixed_in_term_[t] = positions;
}

// Registers the equalities between the four mode constants with both sides, so that none of the
// constants counts as local. The six pairs are built once and kept, but the classifier is told on
// each call, as it may be a new one.
void FpIntervalInterpolator::share_rounding_constants() {
    if (rounding_eqs.empty()) {
        const Term* c[4] = {
            term_manager_->make_fprounding_even(), term_manager_->make_fprounding_zero(),
            term_manager_->make_fprounding_plus_inf(), term_manager_->make_fprounding_minus_inf()};
        for (int i = 0; i < 4; ++i) {
            for (int j = i + 1; j < 4; ++j) {
                rounding_eqs.push_back(make_interface_equality(term_manager_, c[i], c[j]));
            }
        }
    }
    for (const Term* e : rounding_eqs) {
        classifier_->add_A_atom(e);
        classifier_->add_B_atom(e);
    }
}

const Term* FpIntervalInterpolator::get_rounding_eq_interpolant(FpRoundingEqProof* proof) {
    share_rounding_constants();
    // The equality solver's conflict is interpolated directly, without the colours and the cache
    // used for interval proofs.
    euf::Interpolator interpolator(term_manager_, proof->rounding_solver);
    return interpolator.get_interpolant(classifier_, proof->conflict);
}

// ---- The labelled system ----------------------------------------------------------------

const Term* FpIntervalInterpolator::do_get_interpolant(FpIntervalProof* proof) {
    // Inlining would take a missing proof for one without hypotheses.
    if (!proof) {
        throw error("unknown proof step");
    }
    if (eq_inlining_first_) {
        // Inlining may give up with null; the labelled system below then starts with no proof
        // colours and an empty cache.
        if (const Term* itp = get_eq_interpolant(proof)) {
            return itp;
        }
    }
    assign_colors(proof);
    // Depth first without recursion, so a deep proof does not use up the call stack. A resolution
    // step stays on the stack until its premises have interpolants; a node pushed twice is dropped
    // by the cache test the second time.
    work_stack.push_back(proof);
    while (!work_stack.empty()) {
        FpIntervalProof* p = work_stack.back();
        if (find_in_cache(p)) {
            work_stack.pop_back();
        } else if (auto* hyp = dynamic_cast<FpIntervalHyp*>(p)) {
            handle_hyp(hyp);
        } else if (auto* lemma = dynamic_cast<FpIntervalLemma*>(p)) {
            handle_lemma(lemma);
        } else if (auto* res = dynamic_cast<FpIntervalRes*>(p)) {
            handle_res(res);
        } else {
            throw error("unknown proof step");
        }
    }
    // The root proves the negated fixed equalities its lemmas used.
    const Term* itp = find_in_cache(proof);
    for (std::size_t i = 0; i < fixed_eqs.size(); ++i) {
        // An equality that no lemma used is not in the root clause, so there is nothing to resolve
        // away. For a used one, the hypothesis eq is resolved against its negation.
        if (fixed_used[i]) {
            const TheoryLit eq(fixed_eqs[i]);
            itp = resolve(itp, FpBoundLit(eq), hyp_interpolant(eq, fixed_colors[i]));
        }
    }
    return itp;
}

// Calls visit once for each node that is not a resolution step, starting from the first premise. A
// null cache entry marks a node as seen, while find_in_cache still reports it as not computed. The
// cache must be empty at the start, or nodes already in it are skipped together with their
// premises.
void FpIntervalInterpolator::visit_once(FpIntervalProof* proof,
                                        const std::function<void(FpIntervalProof*)>& visit) {
    work_stack.assign(1, proof);
    while (!work_stack.empty()) {
        FpIntervalProof* p = work_stack.back();
        work_stack.pop_back();
        if (cache.find(p) != cache.end()) {
            continue;
        }
        cache[p] = nullptr;
        if (auto* res = dynamic_cast<FpIntervalRes*>(p)) {
            // Reversed, so that the first premise is taken next.
            for (auto it = res->chain.rbegin(); it != res->chain.rend(); ++it) {
                work_stack.push_back(it->second);
            }
            work_stack.push_back(res->first);
        } else {
            visit(p);
        }
    }
}

void FpIntervalInterpolator::collect_hyps(FpIntervalProof* proof,
                                          std::vector<FpIntervalHyp*>& out) {
    visit_once(proof, [&](FpIntervalProof* p) {
        if (auto* hyp = dynamic_cast<FpIntervalHyp*>(p)) {
            out.push_back(hyp);
        }
    });
}

const Term* FpIntervalInterpolator::get_eq_interpolant(FpIntervalProof* proof) {
    std::vector<FpIntervalHyp*> hyps;
    collect_hyps(proof, hyps);
    std::vector<TheoryLit> a;
    std::vector<TheoryLit> b;
    auto place = [&](TheoryLit lit) {
        switch (classifier_->classify_atom(lit.get_term())) {
        case TheoryAtomClassifier::A_LOCAL:
            a.push_back(lit);
            return A;
        case TheoryAtomClassifier::B_LOCAL:
            b.push_back(lit);
            return B;
        // Inlining needs each atom on one side only, so a shared or mixed one throws.
        default:
            throw error("bad status hyp");
        }
    };
    for (FpIntervalHyp* hyp : hyps) {
        proof_colors[hyp] = place(hyp->lit);
    }
    // The lemmas hold only under the fixed rounding modes.
    for (const Term* eq : fixed_eqs) {
        place(TheoryLit(eq));
    }
    // Drops the visited marks of collect_hyps; left in place, they would make assign_colors stop
    // at the root and colour nothing.
    cache.clear();
    itp::EqSubstInterpolator inliner(term_manager_, classifier_);
    const Term* itp = inliner.get_interpolant(a, b);
    if (!itp) {
        // After a success the colours stay, because debug_dump_interpolation_check reads them.
        // After a failure assign_colors sets them anew.
        proof_colors.clear();
    }
    return itp;
}

// Resolution steps get no colour of their own: handle_res needs only the colours of their pivots.
void FpIntervalInterpolator::assign_colors(FpIntervalProof* proof) {
    visit_once(proof, [&](FpIntervalProof* p) {
        if (auto* hyp = dynamic_cast<FpIntervalHyp*>(p)) {
            proof_colors[hyp] = color_hyp_lit(hyp->lit);
        } else if (auto* lemma = dynamic_cast<FpIntervalLemma*>(p)) {
            color_lemma(lemma);
        }
    });
}

namespace {

// The casts to Color rely on A, B and AB having the same values as these three statuses, so any
// other status must be turned away first.
bool is_color(int status) {
    return status == TheoryAtomClassifier::A_LOCAL || status == TheoryAtomClassifier::B_LOCAL ||
           status == TheoryAtomClassifier::AB_COMMON;
}

} // namespace

// Keeps two colours apart: the side that asserts the atom, returned for the proof leaf, and the
// side that owns its symbols, stored for the literal. An atom over shared symbols that A alone
// asserts gives leaf A and literal AB. If the symbols are local, both must agree.
FpIntervalInterpolator::Color FpIntervalInterpolator::color_hyp_lit(TheoryLit lit) {
    const Term* atom = lit.get_term();
    const int asserted = classifier_->classify_atom(atom);
    if (!is_color(asserted)) {
        throw error("unclassifiable hyp");
    }
    const int symbols = classifier_->classify(atom, false);
    if (symbols == TheoryAtomClassifier::B_LOCAL || symbols == TheoryAtomClassifier::A_LOCAL) {
        if (asserted != symbols) {
            throw error("mismatch between hyp and lit color");
        }
    } else if (symbols != TheoryAtomClassifier::AB_COMMON) {
        throw error("uncolorable atom in hyp");
    }
    lit_colors[atom] = static_cast<Color>(symbols);
    return static_cast<Color>(asserted);
}

// The first literal decides the lemma's side; if that is A or B, no later bound may be local to
// the other. Only the first may be a theory literal, and it is not coloured here: color() finds it
// later among the colours stored by color_hyp_lit.
void FpIntervalInterpolator::color_lemma(FpIntervalLemma* lemma) {
    if (lemma->lits.empty()) {
        throw error("uncolorable atom in lemma");
    }
    const FpBoundLit& first = lemma->lits.front();
    std::size_t start = 0;
    int side;
    if (!first.is_bound()) {
        side = classifier_->classify_atom(first.get_term());
        start = 1;
    } else {
        side = classifier_->classify(first.to_lit(term_manager_).get_term(), false);
    }
    if (!is_color(side)) {
        throw error("uncolorable atom in lemma");
    }
    proof_colors[lemma] = static_cast<Color>(side);
    for (std::size_t i = start; i < lemma->lits.size(); ++i) {
        const FpBoundLit& l = lemma->lits[i];
        // A theory literal has no variable to classify.
        const int status = l.is_bound() ? classifier_->classify(l.var, false)
                                        : static_cast<int>(TheoryAtomClassifier::AB_MIXED);
        Color c;
        switch (status) {
        case TheoryAtomClassifier::B_LOCAL:
            if (side == A) {
                throw error("mixed lemma");
            }
            c = B;
            break;
        case TheoryAtomClassifier::AB_COMMON:
            c = AB;
            break;
        case TheoryAtomClassifier::A_LOCAL:
            if (side == B) {
                throw error("mixed lemma");
            }
            c = A;
            break;
        default:
            throw error("uncolorable bound in lemma");
        }
        // Stored under the form that is not negated, the same key color() looks up, so a bound and
        // its negation share one colour.
        bound_colors[l.is_negated() ? ~l : l] = c;
    }
}

// Reads a shared colour as the chosen system needs it; local colours pass unchanged. McMillan
// takes shared as B, its prime variant as A. The symmetric system keeps AB for a literal, but a
// proof leaf has to be on one side and becomes B.
FpIntervalInterpolator::Color FpIntervalInterpolator::effective(Color stored,
                                                                bool of_literal) const {
    if (stored != AB) {
        return stored;
    }
    switch (algorithm_) {
    case itp::Interpolator::MCMILLAN:
        return B;
    case itp::Interpolator::SYMMETRIC:
        return of_literal ? AB : B;
    case itp::Interpolator::MCMILLAN_PRIME:
        return A;
    default:
        // No system: the colour stays shared.
        return AB;
    }
}

FpIntervalInterpolator::Color FpIntervalInterpolator::color(TheoryLit lit) const {
    auto it = lit_colors.find(lit.get_term());
    if (it == lit_colors.end()) {
        throw error("uncolored lit");
    }
    return effective(it->second, true);
}

FpIntervalInterpolator::Color FpIntervalInterpolator::color(FpBoundLit lit) const {
    if (!lit.is_bound()) {
        return color(lit.to_lit(term_manager_));
    }
    auto it = bound_colors.find(lit.is_negated() ? ~lit : lit);
    if (it == bound_colors.end()) {
        throw error("uncolored bound");
    }
    return effective(it->second, true);
}

FpIntervalInterpolator::Color FpIntervalInterpolator::color(FpIntervalProof* p) const {
    auto it = proof_colors.find(p);
    if (it == proof_colors.end()) {
        throw error("uncolored proof");
    }
    return effective(it->second, false);
}

// Null means no interpolant yet, both for an unknown node and for one that visit_once has merely
// marked.
const Term* FpIntervalInterpolator::find_in_cache(FpIntervalProof* p) const {
    if (cache.empty()) {
        return nullptr;
    }
    auto it = cache.find(p);
    return it == cache.end() ? nullptr : it->second;
}

void FpIntervalInterpolator::store_in_cache(FpIntervalProof* p, const Term* itp) {
    cache[p] = itp;
}

const Term* FpIntervalInterpolator::lit_term(TheoryLit lit) {
    return lit.is_negated() ? term_manager_->make_not(lit.get_term()) : lit.get_term();
}

// For x <= 1 asserted by A with x shared, McMillan reads the literal as B and gives x <= 1, while
// the prime variant reads it as A and gives false. A literal coloured like its own leaf adds
// nothing for the other side, hence the constants.
const Term* FpIntervalInterpolator::hyp_interpolant(TheoryLit lit, Color stored) {
    const Term* l = lit_term(lit);
    switch (effective(stored, false)) {
    case A:
        return color(lit) == A ? term_manager_->make_false() : l;
    case B:
        return color(lit) == B ? term_manager_->make_true() : term_manager_->make_not(l);
    default:
        throw error("bad color for hyp");
    }
}

void FpIntervalInterpolator::handle_hyp(FpIntervalHyp* hyp) {
    work_stack.pop_back();
    auto it = proof_colors.find(hyp);
    if (it == proof_colors.end()) {
        throw error("uncolored proof");
    }
    store_in_cache(hyp, hyp_interpolant(hyp->lit, it->second));
}

// Under side A the result is the disjunction of the literals that are shared or coloured B; under
// side B it is the negated disjunction of those shared or coloured A. Take side A with x >= 1
// local to A and y <= 2 shared: McMillan gives y <= 2, the prime variant false, because there the
// shared bound counts as A.
void FpIntervalInterpolator::handle_lemma(FpIntervalLemma* lemma) {
    work_stack.pop_back();
    const Color side = color(lemma);
    if (side != A && side != B) {
        throw error("bad color for lemma");
    }
    const Term* itp = term_manager_->make_false();
    auto add = [&](Color k, const Term* l) {
        if (k != A && k != B && k != AB) {
            throw error("bad status for literal in lemma");
        }
        if (k == AB || (k == B && side == A) || (k == A && side == B)) {
            itp = term_manager_->make_or(itp, l);
        }
    };
    for (const FpBoundLit& l : lemma->lits) {
        add(color(l), lit_term(l.to_lit(term_manager_)));
    }
    if (!fixed_eqs.empty()) {
        // The negated fixed equalities of the rounding-mode terms it mentions.
        std::vector<bool> used(fixed_eqs.size(), false);
        for (const FpBoundLit& l : lemma->lits) {
            for (std::size_t i : fixed_roundings_in(l.is_bound() ? l.var : l.get_term())) {
                used[i] = true;
            }
        }
        for (std::size_t i = 0; i < fixed_eqs.size(); ++i) {
            if (!used[i]) {
                continue;
            }
            // Tells do_get_interpolant that the root clause now holds this negated equality and
            // needs one more resolution step.
            fixed_used[i] = true;
            // Its rounding-mode term occurs in the lemma: never of the other side.
            const Color stored = lit_colors[fixed_eqs[i]];
            // Compares the stored colour, not the effective one: a shared equality that is read as
            // B is still allowed in a lemma of side A.
            if ((stored == B && side == A) || (stored == A && side == B)) {
                throw error("mixed lemma");
            }
            const Color k = color(TheoryLit(fixed_eqs[i]));
            add(k, term_manager_->make_not(fixed_eqs[i]));
        }
    }
    if (side == B) {
        itp = term_manager_->make_not(itp);
    }
    store_in_cache(lemma, itp);
}

// While a premise lacks an interpolant, the missing ones are pushed and the step stays on the
// stack to be tried again. Once all are there, the chain is folded from the left. If A asserts a
// shared literal l and B its negation, McMillan gives l and true for the two leaves, and their
// conjunction for the step.
void FpIntervalInterpolator::handle_res(FpIntervalRes* res) {
    bool pushed = false;
    auto visit = [&](FpIntervalProof* p) {
        if (!find_in_cache(p)) {
            work_stack.push_back(p);
            pushed = true;
        }
    };
    visit(res->first);
    for (const auto& step : res->chain) {
        visit(step.second);
    }
    if (pushed) {
        return;
    }
    work_stack.pop_back();
    const Term* itp = find_in_cache(res->first);
    for (const auto& step : res->chain) {
        itp = resolve(itp, step.first, find_in_cache(step.second));
    }
    store_in_cache(res, itp);
}

// itp belongs to the clause with the negated pivot, premise to the one with the pivot itself. For
// a shared pivot the result is a case split: where p holds it reduces to itp, elsewhere to
// premise. The order of the two arguments therefore matters here, though not for a pivot coloured
// A or B.
const Term* FpIntervalInterpolator::resolve(const Term* itp, FpBoundLit pivot,
                                            const Term* premise) {
    switch (color(pivot)) {
    case B:
        return term_manager_->make_and(itp, premise);
    case A:
        return term_manager_->make_or(itp, premise);
    case AB: {
        const Term* p = term_manager_->make_not(lit_term((~pivot).to_lit(term_manager_)));
        return term_manager_->make_and(term_manager_->make_or(term_manager_->make_not(p), itp),
                                       term_manager_->make_or(p, premise));
    }
    default:
        throw error("bad status for pivot");
    }
}

// ---- Debugging --------------------------------------------------------------------------

void FpIntervalInterpolator::debug_dump_interpolation_check(FpIntervalProof* proof,
                                                            const Term* interpolant) {
    // The walk below reuses the cache as its visited set.
    const auto saved = cache;
    cache.clear();
    std::vector<FpIntervalHyp*> hyps;
    collect_hyps(proof, hyps);
    // Puts the partial interpolants back, since the walk has left only null marks.
    cache = saved;
    const Term* a = term_manager_->make_true();
    const Term* b = term_manager_->make_true();
    auto add = [&](TheoryLit lit, Color c) {
        if (c == A) {
            a = term_manager_->make_and(a, lit_term(lit));
        } else if (c == B) {
            b = term_manager_->make_and(b, lit_term(lit));
        } else {
            throw error("bad status hyp");
        }
    };
    for (FpIntervalHyp* hyp : hyps) {
        auto it = proof_colors.find(hyp);
        // A hypothesis without a stored colour counts as AB and makes add throw, so the same proof
        // must have gone through get_interpolant before.
        add(hyp->lit, it == proof_colors.end() ? AB : it->second);
    }
    for (std::size_t i = 0; i < fixed_eqs.size(); ++i) {
        add(TheoryLit(fixed_eqs[i]), fixed_colors[i]);
    }
    // The counter is not reset between calls: the first pair of files ends in 1, the next in 2, so
    // one interpolator does not reuse a name.
    const unsigned n = ++check_dumps_;
    auto dump = [&](const std::string& name, const Term* f) {
        std::ostringstream text;
        SmtLib2TermPrinter printer(term_manager_, nullptr, "", "", true, nullptr);
        printer.print_formula(text, f);
        text << "(check-sat)\n";
        write_text_file(name, text.str(), 0666);
    };
    // For a correct interpolant both files are unsatisfiable: A implies it, and it contradicts B.
    dump("a_impl_itp_" + std::to_string(n) + ".smt2",
         term_manager_->make_and(a, term_manager_->make_not(interpolant)));
    dump("b_and__itp_" + std::to_string(n) + ".smt2", term_manager_->make_and(b, interpolant));
}

void FpIntervalInterpolator::debug_dump_interpolation_query(FpIntervalProof* proof,
                                                            const std::string& file_name) {
    const auto saved = cache;
    cache.clear();
    std::vector<FpIntervalHyp*> hyps;
    collect_hyps(proof, hyps);
    cache = saved;
    std::vector<const Term*> a;
    std::vector<const Term*> b;
    for (FpIntervalHyp* hyp : hyps) {
        const Term* l = lit_term(hyp->lit);
        // Asks the classifier kept from the last get_interpolant call, not the stored colours. An
        // atom that both sides assert is written to both groups.
        switch (classifier_->classify_atom(hyp->lit.get_term())) {
        case TheoryAtomClassifier::A_LOCAL:
            a.push_back(l);
            break;
        case TheoryAtomClassifier::B_LOCAL:
            b.push_back(l);
            break;
        case TheoryAtomClassifier::AB_COMMON:
            a.push_back(l);
            b.push_back(l);
            break;
        default:
            throw error("bad status hyp");
        }
    }
    std::ostringstream text;
    {
        // The inner block ends the tracer's life before text is read, so anything its destructor
        // writes would still reach the file.
        SmtLib2ApiTracer tracer(nullptr, term_manager_, text, false, false);
        tracer.trace_set_interpolation_group(1);
        for (const Term* l : a) {
            tracer.trace_assert_formula(l);
        }
        tracer.trace_set_interpolation_group(2);
        for (const Term* l : b) {
            tracer.trace_assert_formula(l);
        }
        tracer.trace_check();
        // Group 1 holds the A side, so this asks for an interpolant of A against the B formulas in
        // group 2.
        tracer.trace_get_interpolant({1});
    }
    write_text_file(file_name, text.str(), 0666);
}

} // namespace fp
} // namespace zent
