/*
 * Walks a resolution proof with an explicit stack and gives each node a formula, combining the
 * formulas of a chain's premises by the colour of each pivot. Hypotheses are projected on one
 * side, and theory lemmas go to the theory manager. The mode decides which colour shared atoms
 * take, so it has to stay the same throughout a proof. A chain whose first pivot the classifier
 * does not know is handled whole as an ie-local subproof: its lemmas are split first, then its
 * chains are combined. Results are cached by proof node until the walk ends. The functions at the
 * end rebuild clauses and write formulas for checking a result.
 */
#include "zentrov/proof/interpolator.h"

#include "zentrov/dpll/dpllsolver.h"
#include "zentrov/dpll/iesimplifier.h"
#include "zentrov/dpll/theorymanager.h"
#include "zentrov/printer/smtlibprinter.h"
#include "zentrov/proof/atomclassifier.h"
#include "zentrov/proof/eqitpmap.h"
#include "zentrov/proof/theoryatomclassifier.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/utils/textfile.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <sstream>

namespace zent {
namespace itp {

using dpll::Lit;
using dpll::lit_neg;
using dpll::lit_sign;
using dpll::lit_var;
using dpll::proof::BooleanResolutionChain;
using dpll::proof::ClauseHyp;
using dpll::proof::TheoryLemma;

namespace {

// Releases the split proofs of the ie-local procedure, also when an
// exception passes.
class ProofUnrefer {
public:
    // Takes over one reference for each proof in the vector, including those added after
    // construction, since the vector is held by reference.
    explicit ProofUnrefer(std::vector<proof::Proof*>& refs) : refs_(refs) {}
    ProofUnrefer(const ProofUnrefer&) = delete;
    ProofUnrefer& operator=(const ProofUnrefer&) = delete;
    ~ProofUnrefer() {
        while (!refs_.empty()) {
            proof::Proof* p = refs_.back();
            // The pointer leaves the vector before its reference is dropped, so the vector never
            // holds a proof that may already be destroyed.
            refs_.pop_back();
            p->unref();
        }
    }

private:
    std::vector<proof::Proof*>& refs_;
};

// Detaches the map from a classifier that is about to go.
class ClassifierAttachment {
public:
    // Declare this guard after the classifier it attaches: locals are destroyed in reverse order,
    // so the map lets go of the pointer before the classifier ends.
    ClassifierAttachment(EqItpMap& map, TheoryAtomClassifier* c) : map_(map) {
        map_.set_classifier(c);
    }
    ClassifierAttachment(const ClassifierAttachment&) = delete;
    ClassifierAttachment& operator=(const ClassifierAttachment&) = delete;
    ~ClassifierAttachment() { map_.set_classifier(nullptr); }

private:
    EqItpMap& map_;
};

} // namespace

// The three pointers are borrowed and must outlive this object. The starting mode matters only to
// calls made before get_interpolant or set_mode, since get_interpolant sets its own.
Interpolator::Interpolator(DpllSolver* dpll, TheoryManager* theories, AtomClassifier* classifier)
    : dpll_(dpll), theories_(theories), classifier_(classifier), mode_(MCMILLAN) {}

Interpolator::~Interpolator() = default;

// Least upper bound. A_COLOR and B_COLOR are the only two colours that leq cannot order, so only
// that pair falls through to AB_COLOR.
Interpolator::Color Interpolator::join(Color a, Color b) {
    if (leq(a, b)) {
        return b;
    }
    return leq(b, a) ? a : AB_COLOR;
}

// Greatest lower bound. The unordered pair A_COLOR and B_COLOR gives NO_COLOR, while
// meet(AB_COLOR, B_COLOR) gives B_COLOR.
Interpolator::Color Interpolator::meet(Color a, Color b) {
    if (leq(a, b)) {
        return a;
    }
    return leq(b, a) ? b : NO_COLOR;
}

bool Interpolator::is_label(int var) const {
    return classifier_->is_btpoint_atom(var);
}

// A shared atom counts as B, so it stays in the projection of an A clause. An atom of neither side
// gets A_COLOR, so this colour alone does not prove that the atom belongs to A.
Interpolator::Color Interpolator::color_mcmillan(int v) const {
    return classifier_->atom_is_of_B(v) ? B_COLOR : A_COLOR;
}

// Shared atoms get a colour of their own, which neither projection in get_interpolant keeps; they
// enter the result at the resolution step instead.
Interpolator::Color Interpolator::color_symmetric(int v) const {
    if (classifier_->atom_is_of_A(v)) {
        return classifier_->atom_is_of_B(v) ? AB_COLOR : A_COLOR;
    }
    // Reached only by atoms that are not of A. A label is put on the A side, so that resolving on
    // it is a disjunction.
    return is_label(v) ? A_COLOR : B_COLOR;
}

// The mirror image of color_mcmillan: a shared atom counts as A, so it stays in the projection of
// a B clause and vanishes from that of an A clause.
Interpolator::Color Interpolator::color_mcmillan_prime(int v) const {
    return classifier_->atom_is_of_A(v) || is_label(v) ? A_COLOR : B_COLOR;
}

Interpolator::Color Interpolator::color(int v) const {
    switch (mode_) {
    case MCMILLAN:
        return color_mcmillan(v);
    case SYMMETRIC:
        return color_symmetric(v);
    case MCMILLAN_PRIME:
        return color_mcmillan_prime(v);
    }
    // Reached only if mode_ holds a value outside the enumeration; the pivot switch in
    // get_interpolant turns this colour into an error.
    return NO_COLOR;
}

void Interpolator::store_in_cache(proof::Proof* p, const Term* t) {
    cache_[p] = t;
}

const Term* Interpolator::find_in_cache(proof::Proof* p) const {
    auto it = cache_.find(p);
    return it == cache_.end() ? nullptr : it->second;
}

// Null stands both for a variable beyond the solver's table and for one whose entry is null, so
// callers need a single test.
const Term* Interpolator::atom_term(int var) const {
    const std::vector<const Term*>& terms = dpll_->get_var_terms();
    return var >= 0 && static_cast<std::size_t>(var) < terms.size() ? terms[var] : nullptr;
}

const Term* Interpolator::literal_term(Lit l) const {
    const Term* t = atom_term(lit_var(l));
    if (!t) {
        return nullptr;
    }
    return lit_sign(l) ? dpll_->get_term_manager()->make_not(t) : t;
}

const Term* Interpolator::get_projection(ClauseHyp* node, Color c) {
    TermManager* tm = dpll_->get_term_manager();
    const Term* result = nullptr;
    const dpll::Clause& clause = *node->hyp_clause;
    for (std::uint32_t i = 0; i < clause.size(); ++i) {
        const Lit l = clause[i];
        // The order matters here, not equality: with c = B_COLOR a literal coloured AB_COLOR is
        // dropped, because AB_COLOR is above B_COLOR.
        if (!leq(color(lit_var(l)), c)) {
            continue;
        }
        const Term* t = literal_term(l);
        if (!t) {
            // A label may lack a term and can be left out. Any other literal without one would
            // silently change the formula, so it is an error.
            if (is_label(lit_var(l))) {
                continue;
            }
            throw error("Invalid proxy for global atom");
        }
        result = result ? tm->make_or(result, t) : t;
    }
    // No literal kept means an empty disjunction, which is false.
    return result ? result : tm->make_false();
}

// Take the A clause (x or y) and the B clause (not y or z), with only y shared. McMillan's mode
// projects them to y and to not false, and joins them with "and" because y is coloured B: the
// result is y. The inverse mode gets false and not (not y), joined with "or": again y. The proof
// must be acyclic, since a chain waits on the stack until all its premises are cached.
const Term* Interpolator::get_interpolant(proof::Proof* root, Algorithm algorithm) {
    TermManager* tm = dpll_->get_term_manager();
    mode_ = algorithm;
    std::vector<proof::Proof*> stack{root};
    while (!stack.empty()) {
        // At the first node, then every 256th.
        if (termination_test_ != nullptr && (steps_++ & 255) == 0) {
            (*termination_test_)();
        }
        proof::Proof* p = stack.back();
        // Several chains may push the same premise before it is computed; the later copies are
        // dropped here.
        if (cache_.find(p) != cache_.end()) {
            stack.pop_back();
            continue;
        }
        if (auto hyp = dynamic_cast<ClauseHyp*>(p)) {
            stack.pop_back();
            const dpll::Clause* c = hyp->hyp_clause;
            const Term* r;
            if (classifier_->is_of_A(c)) {
                // An A clause contributes what B can see of it. The B case below is the dual: the
                // projection on A, negated.
                r = get_projection(hyp, B_COLOR);
            } else if (classifier_->is_of_B(c)) {
                r = tm->make_not(get_projection(hyp, A_COLOR));
            } else if (c->size() == 1 && is_label(lit_var((*c)[0]))) {
                // The same value as an A clause with nothing visible to B, so resolving on the
                // label with "or" leaves the other premise's formula as it was.
                r = tm->make_false();
            } else {
                throw error("Hypothesis belongs neither to A nor to B");
            }
            store_in_cache(p, r);
        } else if (auto chain = dynamic_cast<BooleanResolutionChain*>(p)) {
            if (chain->has_steps()) {
                const int v = lit_var(chain->steps.front().pivot);
                // Only the first pivot is examined. get_ie_local_interpolant checks the pivots of
                // the whole subproof and throws if one is not a mixed equality.
                if (!classifier_->has_atom(v) && !is_label(v)) {
                    // The node stays on the stack; the next round finds it cached and pops it.
                    store_in_cache(p, get_ie_local_interpolant(chain));
                    continue;
                }
            }
            bool pushed = false;
            if (!chain->first) {
                throw error("resolution chain without a first premise");
            }
            if (cache_.find(chain->first) == cache_.end()) {
                stack.push_back(chain->first);
                pushed = true;
            }
            for (const auto& step : chain->steps) {
                if (!step.premise) {
                    throw error("resolution step without a premise");
                }
                if (cache_.find(step.premise) == cache_.end()) {
                    stack.push_back(step.premise);
                    pushed = true;
                }
            }
            if (pushed) {
                // The chain was not popped, so it is visited again once the premises above it are
                // done.
                continue;
            }
            stack.pop_back();
            // Every premise is cached by now. A chain without steps simply takes over the formula
            // of its first premise.
            const Term* I = cache_[chain->first];
            for (const auto& step : chain->steps) {
                const Term* s = cache_[step.premise];
                const int v = lit_var(step.pivot);
                if (is_label(v)) {
                    I = tm->make_or(I, s);
                    continue;
                }
                // An atom that neither side's symbols cover has no colour.
                if (!classifier_->atom_is_of_A(v) && !classifier_->atom_is_of_B(v)) {
                    // This test has to come before color(), which would still give such an atom a
                    // colour: A_COLOR in McMillan's mode, B_COLOR in the other two unless it is a
                    // label.
                    throw error("Unclassified pivot variable");
                }
                switch (color(v)) {
                case B_COLOR:
                    I = tm->make_and(I, s);
                    break;
                case AB_COLOR: {
                    const Term* l = literal_term(step.pivot);
                    if (!l) {
                        throw error("Invalid proxy for global atom");
                    }
                    // The running clause holds the negated pivot and the premise holds the pivot
                    // itself, so each formula is guarded by its own literal. With l = y, I = true
                    // and s = false this is (not y or true) and (y or false), which is y.
                    I = tm->make_and(tm->make_or(tm->make_not(l), I), tm->make_or(l, s));
                    break;
                }
                case A_COLOR:
                    I = tm->make_or(I, s);
                    break;
                default:
                    throw error("Unclassified pivot variable");
                }
            }
            store_in_cache(p, I);
        } else {
            // Everything else the engine puts into a proof is a theory lemma.
            auto lemma = dynamic_cast<TheoryLemma*>(p);
            if (!lemma || !lemma->lemma_clause) {
                throw error("Unexpected proof node");
            }
            stack.pop_back();
            if (!theories_) {
                throw error("theory lemma without a theory manager");
            }
            // Shared atoms are of A here, whereas a theory interpolant puts
            // them on the B side: interpolate with the sides swapped and
            // negate.
            const bool flip = mode_ == MCMILLAN_PRIME;
            TheoryAtomClassifier tc =
                flip ? TheoryAtomClassifier(classifier_).flip() : TheoryAtomClassifier(classifier_);
            tc.add_clause(*lemma->lemma_clause, false);
            const Term* r = theories_->get_theory_interpolant(&tc, lemma->justification);
            store_in_cache(p, flip ? tm->make_not(r) : r);
        }
    }
    const Term* result = cache_[root];
    // The formulas depend on the mode and on the A/B split, either of which may differ in the next
    // call.
    cache_.clear();
    return result;
}

// The lemmas of an ie-local subproof are split before any interpolant is
// combined, each lemma after the lemmas that derive the mixed equalities it
// uses, so that every use of a split equality goes through the common term
// its derivation chose. A lemma deriving a split equality a = b gives two
// interpolants: I1 for its A half a = t and I2 for its B half b = t. Resolving
// it against a use with interpolant I is resolving on a = t (local to A) and
// then on b = t (local to B): (I or I1) and I2.
const Term* Interpolator::get_ie_local_interpolant(BooleanResolutionChain* root) {
    TermManager* tm = dpll_->get_term_manager();
    // Set up before anything below can throw, so that split proofs gathered so far are released on
    // every way out.
    ProofUnrefer unrefer(split_refs_);
    struct Entry {
        const Term* first = nullptr;
        // The B half's interpolant of a lemma deriving the split equality.
        const Term* second = nullptr;
        // The split equality still waiting to be resolved away, or null. While it is set, first
        // and second are two halves and neither is a complete partial interpolant.
        const Term* derived = nullptr;
    };
    hsh::HashMap<proof::Proof*, Entry> local;
    EqItpMap map(tm);
    // With shared atoms of A, the subproof is interpolated with the sides
    // swapped and the result negated.
    const bool flip = mode_ == MCMILLAN_PRIME;
    // With the sides swapped, what is pure in A plays the part of B, so both purity tests swap
    // along with the classifier.
    auto b_pure = [&](const Term* t) {
        return flip ? classifier_->term_is_A_pure(t) : classifier_->term_is_B_pure(t);
    };
    auto a_pure = [&](const Term* t) {
        return flip ? classifier_->term_is_B_pure(t) : classifier_->term_is_A_pure(t);
    };

    // The nodes of the subproof, chains after their premises.
    std::vector<proof::Proof*> order;
    std::vector<TheoryLemma*> lemmas;
    {
        hsh::HashSet<proof::Proof*> seen;
        // The flag marks the second visit. A chain is pushed back with true beneath its premises,
        // so it enters the order only after all of them.
        std::vector<std::pair<proof::Proof*, bool>> stack{{root, false}};
        while (!stack.empty()) {
            auto [p, done] = stack.back();
            stack.pop_back();
            if (done) {
                order.push_back(p);
                continue;
            }
            // A node shared by several chains is expanded once; its first visit already placed it
            // ahead of any chain popped later.
            if (!p || !seen.insert(p).second) {
                continue;
            }
            if (auto lemma = dynamic_cast<TheoryLemma*>(p)) {
                if (!theories_ || !lemma->lemma_clause) {
                    throw error("Unexpected proof node in a ie-local subproof");
                }
                lemmas.push_back(lemma);
                order.push_back(p);
            } else if (auto chain = dynamic_cast<BooleanResolutionChain*>(p)) {
                if (!chain->first) {
                    throw error("Unexpected proof node in a ie-local subproof");
                }
                stack.emplace_back(p, true);
                stack.emplace_back(chain->first, false);
                for (const auto& step : chain->steps) {
                    const Term* atom = atom_term(lit_var(step.pivot));
                    if (!atom || !classifier_->term_is_mixed(atom)) {
                        throw error("can't build ie-local interpolant");
                    }
                    if (!step.premise) {
                        throw error("Unexpected proof node in a ie-local subproof");
                    }
                    stack.emplace_back(step.premise, false);
                }
            } else {
                throw error("Unexpected proof node in a ie-local subproof");
            }
        }
    }

    // The mixed equalities each lemma derives (positive literals) and uses.
    hsh::HashMap<const Term*, TheoryLemma*> derived_by;
    auto mixed_atoms = [&](TheoryLemma* lemma, bool positive) {
        std::vector<const Term*> out;
        const dpll::Clause& c = *lemma->lemma_clause;
        for (std::uint32_t i = 0; i < c.size(); ++i) {
            const Term* atom = atom_term(lit_var(c[i]));
            // lit_sign is true for a negated literal, so this keeps the literals whose polarity
            // matches the request.
            if (atom && lit_sign(c[i]) != positive && classifier_->term_is_mixed(atom)) {
                out.push_back(atom);
            }
        }
        return out;
    };
    for (TheoryLemma* lemma : lemmas) {
        for (const Term* e : mixed_atoms(lemma, true)) {
            auto it = derived_by.find(e);
            // The same lemma may be met again for one equality; two different lemmas may not,
            // because each use must refer to a single split with a single common term.
            if (it != derived_by.end() && it->second != lemma) {
                throw error("a mixed interface equality derived twice in a ie-local subproof");
            }
            derived_by[e] = lemma;
        }
    }
    auto split = [&](TheoryLemma* lemma) {
        const std::vector<const Term*> derived = mixed_atoms(lemma, true);
        // None of the derived equalities may be in the map yet. That is what lets the lookup after
        // the split tell which of them this lemma has just added.
        for (const Term* e : derived) {
            if (map.find(e)) {
                throw error("a mixed interface equality derived twice in a ie-local subproof");
            }
        }
        TheoryAtomClassifier tc =
            flip ? TheoryAtomClassifier(classifier_).flip() : TheoryAtomClassifier(classifier_);
        tc.add_clause(*lemma->lemma_clause, true);
        ClassifierAttachment attached(map, &tc);
        auto parts = theories_->split_mixed_proof(&tc, lemma->justification, map);
        // Recorded before the first part is checked, so that this reference is released even if
        // the check throws.
        if (parts.second) {
            split_refs_.push_back(parts.second);
        }
        if (!parts.first) {
            throw error("can't build ie-local interpolant");
        }
        split_refs_.push_back(parts.first);
        Entry entry;
        entry.first = theories_->get_theory_interpolant(&tc, parts.first);
        store_in_cache(parts.first, entry.first);
        if (parts.second) {
            entry.second = theories_->get_theory_interpolant(&tc, parts.second);
            store_in_cache(parts.second, entry.second);
            // A second part means that an equality was split. Exactly one of the derived
            // equalities must now be in the map, as an entry has room for one pair of halves.
            for (const Term* e : derived) {
                if (map.find(e)) {
                    if (entry.derived) {
                        throw error("can't build ie-local interpolant");
                    }
                    entry.derived = e;
                }
            }
            if (!entry.derived) {
                throw error("can't build ie-local interpolant");
            }
        }
        local[lemma] = entry;
    };
    // Lemmas whose used equalities are all split (or derived nowhere here).
    std::vector<TheoryLemma*> pending = lemmas;
    // If L1 uses e and L2 derives e, with L1 listed first, the first pass defers L1 and splits L2,
    // and the second pass splits L1. A lemma split early in a pass can already free a later one in
    // the same pass.
    while (!pending.empty()) {
        std::vector<TheoryLemma*> later;
        for (TheoryLemma* lemma : pending) {
            bool ready = true;
            for (const Term* u : mixed_atoms(lemma, false)) {
                auto it = derived_by.find(u);
                // An equality that no lemma here derives, or that the lemma itself derives, is
                // nothing to wait for.
                ready = ready && (it == derived_by.end() || it->second == lemma ||
                                  local.find(it->second) != local.end());
            }
            if (ready) {
                split(lemma);
            } else {
                later.push_back(lemma);
            }
        }
        // A pass that splits nothing would repeat forever: the remaining lemmas wait on one
        // another.
        if (later.size() == pending.size()) {
            throw error("can't build ie-local interpolant");
        }
        pending.swap(later);
    }

    for (proof::Proof* p : order) {
        auto chain = dynamic_cast<BooleanResolutionChain*>(p);
        // Lemmas were given their entries by split, so only chains are left to compute, and the
        // order guarantees that their premises have entries.
        if (!chain || local.find(p) != local.end()) {
            continue;
        }
        // A copy, so that combining steps does not alter the premise's entry, which other chains
        // may use too.
        Entry run = local[chain->first];
        for (const auto& step : chain->steps) {
            const Entry q = local[step.premise];
            const Term* e = atom_term(lit_var(step.pivot));
            if (map.find(e)) {
                if (q.derived == e && run.derived != e) {
                    run.first = tm->make_and(tm->make_or(run.first, q.first), q.second);
                } else if (run.derived == e && q.derived != e) {
                    // The roles are reversed: the running side derives e and the premise uses it.
                    // Its halves are consumed by this step, so they are cleared afterwards.
                    run.first = tm->make_and(tm->make_or(q.first, run.first), run.second);
                    run.second = nullptr;
                    run.derived = nullptr;
                } else {
                    throw error("can't build ie-local interpolant");
                }
                continue;
            }
            // An equality that was not split is resolved in one step, which needs a complete
            // formula on both sides and not a pending half.
            if (run.derived || q.derived) {
                throw error("can't build ie-local interpolant");
            }
            // Asked before a_pure, so an equality that passes both tests is joined with "and", as
            // a shared atom is in McMillan's mode.
            if (b_pure(e)) {
                run.first = tm->make_and(run.first, q.first);
            } else if (a_pure(e)) {
                run.first = tm->make_or(run.first, q.first);
            } else {
                throw error("cur_eq unknown to the classifier");
            }
        }
        local[p] = run;
    }
    const Entry& result = local[root];
    // A split equality left at the root was never resolved away, so there are still two halves and
    // no single formula to return.
    if (result.derived) {
        throw error("can't build ie-local interpolant");
    }
    return flip ? tm->make_not(result.first) : result.first;
}

// ---- Checking aids -------------------------------------------------------------

const Term* Interpolator::get_term(const dpll::Clause* c) {
    TermManager* tm = dpll_->get_term_manager();
    const Term* r = tm->make_false();
    for (std::uint32_t i = 0; i < c->size(); ++i) {
        const Term* t = literal_term((*c)[i]);
        // Literals without a term are left out, so the result can be stronger than the clause; an
        // empty clause gives false.
        if (t) {
            r = tm->make_or(r, t);
        }
    }
    return r;
}

Interpolator::LitSet Interpolator::get_lit_set(const dpll::Clause* c) const {
    LitSet s;
    for (std::uint32_t i = 0; i < c->size(); ++i) {
        s.insert((*c)[i]);
    }
    return s;
}

// Conjoins the hypotheses reachable from the chain, each node once. Theory lemmas and hypotheses
// of neither side add nothing, and a side without hypotheses stays true.
std::pair<const Term*, const Term*> Interpolator::get_AB(BooleanResolutionChain* chain) {
    TermManager* tm = dpll_->get_term_manager();
    const Term* A = tm->make_true();
    const Term* B = tm->make_true();
    hsh::HashSet<proof::Proof*> seen;
    std::vector<proof::Proof*> stack{chain};
    while (!stack.empty()) {
        proof::Proof* p = stack.back();
        stack.pop_back();
        if (!p || !seen.insert(p).second) {
            continue;
        }
        if (auto hyp = dynamic_cast<ClauseHyp*>(p)) {
            if (classifier_->is_of_A(hyp->hyp_clause)) {
                A = tm->make_and(A, get_term(hyp->hyp_clause));
            } else if (classifier_->is_of_B(hyp->hyp_clause)) {
                B = tm->make_and(B, get_term(hyp->hyp_clause));
            }
        } else if (auto c = dynamic_cast<BooleanResolutionChain*>(p)) {
            stack.push_back(c->first);
            for (const auto& step : c->steps) {
                stack.push_back(step.premise);
            }
        }
    }
    return {A, B};
}

Interpolator::LitSet Interpolator::get_resolution(BooleanResolutionChain* chain,
                                                  LitSetMap& sets) const {
    // Indexing creates an empty set for a premise that has none recorded, which is why the map is
    // not const. Fill in the sets of all premises first.
    LitSet r = sets[chain->first];
    for (const auto& step : chain->steps) {
        // The negated pivot goes before the union and the pivot after it: {~p, q} with the premise
        // {p, r} on pivot p becomes {q, r}.
        r.erase(lit_neg(step.pivot));
        for (Lit l : sets[step.premise]) {
            r.insert(l);
        }
        r.erase(step.pivot);
    }
    return r;
}

void Interpolator::debug_dump_res_check(const Term* A, const Term* B, BooleanResolutionChain* chain,
                                        LitSetMap& sets, const Term* I) {
    // Shared by all instances, so the file numbers keep rising within a process and a later check
    // does not overwrite an earlier pair.
    static unsigned counter = 0;
    TermManager* tm = dpll_->get_term_manager();
    const Term* a_part = tm->make_false();
    const Term* b_part = tm->make_false();
    for (Lit l : sets[chain]) {
        const Term* t = literal_term(l);
        if (!t) {
            continue;
        }
        const int v = lit_var(l);
        // B is asked first, so shared literals go to the B part, as in McMillan's colouring. The
        // purity of the term decides only for atoms that the classifier places on neither side.
        if (classifier_->atom_is_of_B(v)) {
            b_part = tm->make_or(b_part, t);
        } else if (classifier_->atom_is_of_A(v) || classifier_->term_is_A_pure(t)) {
            a_part = tm->make_or(a_part, t);
        } else if (classifier_->term_is_B_pure(t)) {
            b_part = tm->make_or(b_part, t);
        }
    }
    ++counter;
    char name_a[32];
    char name_b[32];
    std::snprintf(name_a, sizeof(name_a), "res_a.%04u.smt", counter);
    std::snprintf(name_b, sizeof(name_b), "res_b.%04u.smt", counter);
    SmtLib1TermPrinter printer(tm, nullptr, "", "");
    std::ostringstream fa;
    printer.print_formula(fa, tm->make_and(A, tm->make_not(tm->make_or(I, a_part))));
    write_text_file(name_a, fa.str(), 0666);
    std::ostringstream fb;
    printer.print_formula(fb, tm->make_and(tm->make_and(B, I), tm->make_not(b_part)));
    write_text_file(name_b, fb.str(), 0666);
}

void Interpolator::dump_lit_set(const LitSet& set) const {
    // A hash set has no fixed order; sorting makes the printed clauses comparable.
    std::vector<Lit> lits(set.begin(), set.end());
    std::sort(lits.begin(), lits.end());
    for (Lit l : lits) {
        std::cout << (lit_sign(l) ? "~" : "") << lit_var(l) << " ";
    }
    std::cout << std::endl;
}

void Interpolator::debug_dump_contra_check(TheoryLemma*, const Term*) {}

} // namespace itp
} // namespace zent
