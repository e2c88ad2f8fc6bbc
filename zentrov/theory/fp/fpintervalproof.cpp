/*
 * Records the steps of conflict analysis as clauses and resolution chains, and prints or
 * recomputes them for debugging. A proof runs from begin_proof through add_marking_proof and
 * add_res_proof to end_proof, which leaves the result in current_proof; set_proof or
 * set_unsat_proof then moves it to its owner, and later proofs fetch stored ones through
 * get_proof. Lemmas are shared through lemma_store, so equal lemmas have one address. References
 * are counted by hand: the containers hold plain pointers, so clearing one releases nothing, and a
 * node put into a step or chain takes its reference along.
 */
#include "zentrov/theory/fp/fpintervalproof.h"

#include "zentrov/printer/smtlibprinter.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/euf/eqproof.h"
#include "zentrov/theory/fp/fpintervaldomain.h"
#include "zentrov/utils/ieeefloat.h"
#include "zentrov/utils/sortimpl.h"
#include "zentrov/utils/textfile.h"

#include <iostream>
#include <sstream>

namespace zent {
namespace fp {

// ---- Bound literals ---------------------------------------------------------

TheoryLit FpBoundLit::to_lit(TermManager* tm) const {
    // Without a variable the word already is a theory literal, negation bit included, so it goes
    // back unchanged.
    if (!var)
        return TheoryLit::from_word(lit);
    const Term* c = get_term();
    QNumber bits(0);
    tm->is_number(c->get_symbol(), &bits);
    unsigned long e = 0;
    unsigned long s = 0;
    tm->is_fp_type(c->get_symbol()->get_output_type(), &e, &s);
    const IEEEFloat v = IEEEFloat::from_bits(bits, IEEEFloat::format(e, s));
    const Term* atom = nullptr;
    // NaN is the least value of the packed order, so var >= NaN holds for every var and the atom
    // is true; the negated literal is then false.
    if (v.is_nan()) {
        atom = tm->make_true();
    } else if (v.is_zero()) {
        // The floating-point <= treats both zeros as equal, while the packed order puts -0 below
        // +0. For var >= -0 the test +0 <= var is exact, since it accepts -0 too. For var >= +0
        // the value -0 must be excluded by a separate disequality.
        const Term* pzero = tm->make_fp_bits_number(QNumber(0), e, s);
        atom = tm->make_fp_le(pzero, var);
        if (!v.get_sign()) {
            IEEEFloat nz(v);
            nz.self_zero(true);
            const Term* nzero = tm->make_fp_bits_number(nz.get_bits(), e, s);
            atom = tm->make_and(atom, tm->make_not(tm->make_equal(var, nzero)));
        }
    } else {
        // For other constants the two orders agree: a NaN var makes the comparison false, which
        // fits NaN lying below every other value.
        atom = tm->make_fp_le(tm->make_fp_bits_number(v.get_bits(), e, s), var);
    }
    // The atom is built for the positive bound only; the negation bit is put on the whole of it,
    // so var < c also covers a NaN var.
    return TheoryLit(atom, is_negated());
}

std::string FpBoundLit::to_str() const {
    std::ostringstream out;
    // The variable is tested first because boundlit_Undef has a null variable and a zero word, and
    // get_term would give null for it.
    if (var) {
        out << (is_negated() ? "~" : "") << "[" << var->get_id() << " >= " << get_term()->get_id()
            << "]";
    } else if (lit == 0) {
        out << "tlit_Undef";
    } else {
        out << (is_negated() ? "~" : "") << get_term()->get_id();
    }
    return out.str();
}

std::string FpBoundLit::to_term_str() const {
    if (var)
        return "[" + var->to_str() + (is_negated() ? " < " : " >= ") + get_term()->to_str() + "]";
    if (lit == 0)
        return "tlit_Undef";
    return (is_negated() ? "~" : "") + get_term()->to_str();
}

// ---- Proof nodes ------------------------------------------------------------

namespace {

std::string text_of(const FpBoundLit& l, bool terms) {
    return terms ? l.to_term_str() : l.to_str();
}

void indent_to(std::ostream& out, int indent) {
    for (int i = 0; i < indent; ++i)
        out << ' ';
}

} // namespace

FpIntervalProof::~FpIntervalProof() = default;

// Node types without an override, such as FpRoundingLemma and FpIntervalSymbolicRounding, print
// nothing, and the inner proof of the latter is not visited.
void FpIntervalProof::debug_dump_rec(std::ostream&, int, bool) const {}

void FpIntervalProof::debug_dump(bool terms) const {
    debug_dump_rec(std::cout, 0, terms);
    std::cout << std::endl;
}

void FpIntervalHyp::debug_dump_rec(std::ostream& out, int indent, bool terms) const {
    indent_to(out, indent);
    out << "(HYP " << text_of(FpBoundLit(lit), terms) << ")";
}

void FpIntervalLemma::debug_dump_rec(std::ostream& out, int indent, bool terms) const {
    indent_to(out, indent);
    out << "(LEMMA";
    // The first literal tells the two kinds of lemma apart: one made from a literal constraint
    // keeps that constraint's negated literal in front, while an implication between two bounds
    // starts with a bound literal.
    if (!lits.empty() && lits[0].var)
        out << "-BOUNDS";
    for (const FpBoundLit& l : lits)
        out << " " << text_of(l, terms);
    out << ")";
}

FpIntervalRes::~FpIntervalRes() {
    if (first)
        first->unref();
    for (const auto& step : chain)
        if (step.second)
            step.second->unref();
}

// A premise used in several places is printed in full at each of them, so the text can be far
// larger than the proof, and the recursion is as deep as the proof is nested.
void FpIntervalRes::debug_dump_rec(std::ostream& out, int indent, bool terms) const {
    indent_to(out, indent);
    out << "(RES\n";
    if (first)
        first->debug_dump_rec(out, indent + 1, terms);
    for (const auto& step : chain) {
        out << " " << text_of(step.first, terms) << "\n";
        if (step.second)
            step.second->debug_dump_rec(out, indent + 1, terms);
    }
    out << ")";
}

FpIntervalSymbolicRounding::~FpIntervalSymbolicRounding() {
    if (inner)
        inner->unref();
}

FpRoundingEqProof::~FpRoundingEqProof() {
    if (conflict)
        conflict->unref();
}

// ---- Proof manager ----------------------------------------------------------

namespace {

std::uint64_t id_or_zero(const Term* t) {
    return t ? t->get_id() : 0;
}

} // namespace

bool FpIntervalProofManager::Lemma_lt::operator()(const FpBoundLit& a, const FpBoundLit& b) const {
    // The sign is that of the stored literal, not its role in the lemma: an upper-bound premise t
    // <= c is negated twice by make_pivot_lit and sorts among the positive literals.
    if (a.is_negated() != b.is_negated())
        return a.is_negated();
    if (a.var == b.var)
        return id_or_zero(a.get_term()) < id_or_zero(b.get_term());
    if (!a.var || !b.var)
        return !a.var;
    return a.var->get_id() < b.var->get_id();
}

// Depends on the order of the literals, as does the equality below. Two lemmas with the same
// literals are therefore shared only if they were built in the same order, which new_tlemma
// ensures by sorting or by a fixed layout.
std::size_t FpIntervalProofManager::Lemma_hash_eq::operator()(const FpIntervalLemma* l) const {
    std::uint64_t h = 0;
    for (const FpBoundLit& x : l->lits) {
        const std::uint64_t v = x.var ? (x.var->get_id() << 32) : 0;
        h ^= v + (h << 6) + static_cast<std::uint64_t>(x.lit) + (h >> 2);
    }
    return static_cast<std::size_t>(h);
}

bool FpIntervalProofManager::Lemma_hash_eq::operator()(const FpIntervalLemma* a,
                                                       const FpIntervalLemma* b) const {
    return a->lits == b->lits;
}

FpIntervalProofManager::FpIntervalProofManager(TermManager* tm, FpIntervalDomain* domain)
    : tm(tm), domain(domain), current_proof(nullptr), unsat_proof(nullptr), building_(false) {}

FpIntervalProofManager::~FpIntervalProofManager() {
    if (unsat_proof)
        unsat_proof->unref();
    if (current_proof)
        current_proof->unref();
    for (auto& entry : constraint_proofs)
        if (entry.second)
            entry.second->unref();
    // A proof left half-built (an exception during analysis) still owns its steps.
    if (building_)
        drop_steps();
    // Gives back the store's own reference to each lemma; a lemma that some proof outside the
    // manager still holds lives on.
    for (FpIntervalLemma* l : lemma_store)
        l->unref();
}

void FpIntervalProofManager::drop_steps() {
    for (Step& s : steps)
        s.second->unref();
    steps.clear();
    for (auto& entry : pending_markings)
        for (Step& s : entry.second)
            s.second->unref();
    pending_markings.clear();
}

// Compared by address: only the domain's own bottom element counts, not a copy of it.
bool FpIntervalProofManager::is_bottom(const FpBoundElement* e) const {
    return e == &domain->bottom;
}

void FpIntervalProofManager::begin_proof() {
    // Set here only if the previous analysis never reached end_proof. Its steps still own
    // references, which clearing the vectors alone would lose.
    if (building_)
        drop_steps();
    steps.clear();
    pending_markings.clear();
    marked_lemmas.clear();
    current_proof = nullptr;
    building_ = true;
}

// Turns a bound into the literal over the "variable >= constant" form. A lower bound t >= c maps
// directly. An upper bound t <= c becomes the negation of t >= next(c), next being the successor
// in the packed order: t <= -0 is stored as not (t >= +0). Hence the flipped sign in the last
// return. Both directions thus share one kind of atom and can be resolved against each other.
FpBoundLit FpIntervalProofManager::make_pivot_lit(const FpBoundElement* e, bool negate) {
    if (!e || !e->get_term())
        throw error("fp proof: a bound literal needs a bound on a term");
    const IEEEFloat::format& f = e->value.get_format();
    if (e->is_lower())
        return FpBoundLit(e->get_term(), tm->make_fp_bits_number(e->value.get_bits(), f.e, f.s),
                          negate);
    IEEEFloat next(e->value);
    // +inf has no successor, so this case must be taken before packed_next. The sign is not
    // flipped here, because the always-true bound is expressed by a positive literal.
    if (next.is_inf() && !next.get_sign()) {
        // t <= +inf always holds, as does t >= NaN.
        next.self_nan();
        return FpBoundLit(e->get_term(), tm->make_fp_bits_number(next.get_bits(), f.e, f.s),
                          negate);
    }
    next.packed_next(true);
    return FpBoundLit(e->get_term(), tm->make_fp_bits_number(next.get_bits(), f.e, f.s), !negate);
}

FpIntervalLemma* FpIntervalProofManager::intern(FpIntervalLemma* lemma) {
    // The lookup compares contents, not addresses. On a hit the new object is released and the
    // caller gets a reference to the stored one; on a miss the object's first reference and the
    // added one are split between store and caller. The literals must not change afterwards, as
    // the hash depends on them.
    auto it = lemma_store.find(lemma);
    if (it != lemma_store.end()) {
        lemma->unref();
        FpIntervalLemma* stored = *it;
        ++stored->ref_count;
        return stored;
    }
    lemma_store.insert(lemma);
    ++lemma->ref_count;
    return lemma;
}

FpIntervalLemma*
FpIntervalProofManager::new_tlemma(const FpBoundElement* d,
                                   const std::vector<const FpBoundElement*>& premises,
                                   const FpTLitConstraint* c) {
    if (!c)
        throw error("fp proof: a theory lemma needs its literal constraint");
    std::vector<FpBoundLit> lits;
    lits.reserve(premises.size() + 2);
    // The clause reads "not c, or some premise fails, or d holds". With premises x >= 1 and y >= 2
    // and conclusion z >= 3 it is {~c, ~[x >= 1], ~[y >= 2], [z >= 3]}. For a conflict the
    // conclusion is left out.
    lits.push_back(FpBoundLit(~c->lit));
    for (const FpBoundElement* e : premises)
        lits.push_back(make_pivot_lit(e, true));
    if (!is_bottom(d))
        lits.push_back(make_pivot_lit(d, false));
    // Position 0 keeps the constraint's literal; only the bounds after it are sorted, so the order
    // in which the premises arrive does not matter for sharing. With two literals or fewer there
    // is nothing to sort.
    if (lits.size() > 2)
        sortimpl::sort(lits.data() + 1, lits.size() - 1, Lemma_lt());
    return intern(new FpIntervalLemma(std::move(lits)));
}

FpIntervalLemma* FpIntervalProofManager::new_tlemma(const FpBoundElement* p,
                                                    const FpBoundElement* q) {
    std::vector<FpBoundLit> lits;
    lits.reserve(2);
    // The clause {~p, q} states that p implies q. It is not sorted: premise first, conclusion
    // second is already a fixed order.
    lits.push_back(make_pivot_lit(p, true));
    lits.push_back(make_pivot_lit(q, false));
    return intern(new FpIntervalLemma(std::move(lits)));
}

FpIntervalRes* FpIntervalProofManager::new_res(FpIntervalProof* first, FpBoundLit pivot,
                                               FpIntervalProof* second) {
    auto* r = new FpIntervalRes(first);
    r->chain.emplace_back(pivot, second);
    return r;
}

void FpIntervalProofManager::add_marking_proof(std::size_t index, const FpBoundElement* p,
                                               const FpBoundElement* q) {
    if (!building_)
        throw error("fp proof: marking step outside a proof");
    const FpBoundLit lq = make_pivot_lit(q, false);
    // Both bounds give the same literal, so the lemma would be the tautology {~q, q} and no step
    // is needed.
    if (make_pivot_lit(p, false) == lq)
        return;
    FpIntervalLemma* l = new_tlemma(p, q);
    // Interning makes the address enough to recognise a lemma already marked in this proof, at
    // whatever trail position. The set holds no reference; its pointers stay valid because
    // lemma_store keeps every lemma until the manager is destroyed.
    if (marked_lemmas.find(l) != marked_lemmas.end()) {
        l->unref();
        return;
    }
    marked_lemmas.insert(l);
    // Resolving on q replaces ~q in the current clause by ~p. The step waits under its trail
    // position because it must come just before the resolution at that position; it takes over the
    // reference from new_tlemma.
    pending_markings[index].emplace_back(lq, l);
}

void FpIntervalProofManager::append_markings(std::vector<Step>& markings) {
    // Marks of one position only get stronger, so a literal that a marking
    // has resolved away never comes back: a later marking on the same pivot
    // (the requirement met again after the mark grew) would find nothing to
    // resolve and is left out.
    std::vector<FpBoundLit> done;
    for (Step& m : markings) {
        bool repeated = false;
        for (const FpBoundLit& d : done)
            repeated = repeated || d == m.first;
        if (repeated) {
            // The step is not appended, so its reference has no new owner and must be released
            // here.
            m.second->unref();
            continue;
        }
        done.push_back(m.first);
        steps.push_back(m);
    }
    markings.clear();
}

void FpIntervalProofManager::add_res_proof(std::size_t index, const FpBoundElement* p,
                                           const FpBoundElement* q, const FpConstraint* c,
                                           const std::vector<const FpBoundElement*>& premises) {
    if (!building_)
        throw error("fp proof: resolution step outside a proof");
    FpIntervalProof* stored = get_proof(c);
    if (!stored)
        throw error("fp proof: no proof stored for the constraint of a resolution step");
    // The conflict has no pivot. Its step is expected to be the first one, where end_proof uses
    // only the proof and ignores the literal.
    const FpBoundLit pivot = is_bottom(q) ? boundlit_Undef : make_pivot_lit(q, false);
    FpIntervalProof* proof = nullptr;
    if (const auto* tc = dynamic_cast<const FpTLitConstraint*>(c)) {
        // The lemma {~c, ~premises, q} is resolved with the stored clause {c}, which leaves
        // {~premises, q}. The stored proof gets an extra reference because new_res takes one over
        // while constraint_proofs keeps its own.
        FpIntervalLemma* lemma = new_tlemma(q, premises, tc);
        ++stored->ref_count;
        proof = new_res(lemma, FpBoundLit(tc->lit), stored);
    } else {
        FpBoundLit lp;
        FpIntervalLemma* lemma = nullptr;
        if (!is_bottom(q)) {
            // The stored clause of a bounds constraint contains p, but the current clause may need
            // only the weaker q. Then {~p, q} is resolved with it on p, which puts q in the place
            // of p. If both give the same literal, or for a conflict, the stored proof is used as
            // it is.
            lp = make_pivot_lit(p, false);
            if (lp != pivot)
                lemma = new_tlemma(p, q);
        }
        ++stored->ref_count;
        proof = lemma ? static_cast<FpIntervalProof*>(new_res(lemma, lp, stored)) : stored;
    }
    // The markings go in first. If the clause holds ~[x >= 1] and the bound required here is x >=
    // 2, the marking {~[x >= 2], [x >= 1]} first turns it into ~[x >= 2], which is the literal
    // this step resolves away. In the other order the pivot would not be in the clause.
    auto it = pending_markings.find(index);
    if (it != pending_markings.end()) {
        append_markings(it->second);
        pending_markings.erase(index);
    }
    steps.emplace_back(pivot, proof);
}

void FpIntervalProofManager::end_proof() {
    if (!building_ || steps.empty())
        throw error("fp proof: a proof ends without a resolution step");
    if (current_proof) {
        current_proof->unref();
        current_proof = nullptr;
    }
    // What is still pending belongs to positions that were never resolved, whose bounds stay in
    // the learnt clause. These markings bring their literals to the final, strongest form.
    for (auto& entry : pending_markings)
        append_markings(entry.second);
    pending_markings.clear();
    // A lone step needs no chain node: its proof is the result. Otherwise the first proof starts
    // the chain and the remaining steps follow in recorded order.
    if (steps.size() == 1) {
        current_proof = steps[0].second;
    } else {
        auto* r = new FpIntervalRes(steps[0].second);
        r->chain.assign(steps.begin() + 1, steps.end());
        current_proof = r;
    }
    // The references moved into the result.
    steps.clear();
    building_ = false;
}

void FpIntervalProofManager::set_proof(const FpConstraint& c) {
    FpIntervalProof* proof = nullptr;
    // A theory-literal constraint is its own hypothesis and leaves current_proof alone; any other
    // constraint takes the finished proof over, so a later set_unsat_proof needs a new one.
    if (const auto* tc = dynamic_cast<const FpTLitConstraint*>(&c)) {
        proof = new FpIntervalHyp(tc->lit);
    } else {
        // Null when the analysis kept no proof (learning from decisions only).
        proof = current_proof;
        current_proof = nullptr;
    }
    // The map is keyed by the constraint's address; setting a proof again releases the earlier
    // one. A null entry looks the same as a missing one to get_proof, so add_res_proof rejects
    // both.
    auto it = constraint_proofs.find(&c);
    if (it != constraint_proofs.end()) {
        if (it->second)
            it->second->unref();
        it->second = proof;
    } else {
        constraint_proofs.insert({&c, proof});
    }
}

FpIntervalProof* FpIntervalProofManager::get_proof(const FpConstraint* c) const {
    auto it = constraint_proofs.find(c);
    return it == constraint_proofs.end() ? nullptr : it->second;
}

void FpIntervalProofManager::set_unsat_proof() {
    if (!current_proof)
        throw error("fp proof: no finished proof to take as the proof of unsatisfiability");
    if (unsat_proof)
        unsat_proof->unref();
    // Moves the reference instead of adding one, hence the reset of current_proof below.
    unsat_proof = current_proof;
    current_proof = nullptr;
}

void FpIntervalProofManager::notify_redundant(const FpBoundElement* p, const FpBoundElement* q) {
    // Nothing to rewrite when the analysis kept no proof (decisions only).
    if (!current_proof)
        return;
    FpIntervalLemma* lemma = new_tlemma(p, q);
    // Resolves the lemma {~p, q} with the current clause on p. From a clause with x >= 2 and x >=
    // 1, taking the first as p and the second as q, only x >= 1 remains. The old proof's reference
    // moves into the new node, so the call belongs between end_proof and the call that hands the
    // proof on.
    current_proof = new_res(lemma, make_pivot_lit(p, false), current_proof);
}

// ---- Debugging --------------------------------------------------------------

void FpIntervalProofManager::debug_dump_proof(const FpIntervalProof* p) {
    std::cout << "BEGIN PROOF\n";
    if (p)
        p->debug_dump_rec(std::cout, 0, false);
    std::cout << "\nEND PROOF" << std::endl;
}

void FpIntervalProofManager::debug_dump_proof(const FpIntervalProof* p, std::ostream& out,
                                              int indent) {
    if (p)
        p->debug_dump_rec(out, indent, false);
}

void FpIntervalProofManager::debug_sort_for_check(std::vector<FpBoundLit>& v) {
    // An empty clause must return early: kept starts at 1, so the resize would otherwise add an
    // undefined literal.
    if (v.empty())
        return;
    sortimpl::sort(v.data(), v.size(), Lemma_lt());
    std::size_t kept = 1;
    // Sorting puts equal literals side by side, so comparing with the last kept one is enough: a,
    // a, b keeps a, skips the second a and moves b to position 1.
    for (std::size_t i = 1; i < v.size(); ++i)
        if (v[i] != v[kept - 1])
            v[kept++] = v[i];
    v.resize(kept);
}

namespace {

// Frees the per-node clauses of the check on every exit.
struct DebugCacheCleaner {
    explicit DebugCacheCleaner(hsh::HashMap<const FpIntervalProof*, std::vector<FpBoundLit>*>& m)
        : cache(m) {}
    // The map owns the vectors through plain pointers. The cleaner is declared after the map and
    // so runs before the map is destroyed.
    ~DebugCacheCleaner() {
        for (auto& entry : cache)
            delete entry.second;
        cache.clear();
    }
    hsh::HashMap<const FpIntervalProof*, std::vector<FpBoundLit>*>& cache;
};

bool contains(const std::vector<FpBoundLit>& v, const FpBoundLit& l) {
    for (const FpBoundLit& x : v)
        if (x == l)
            return true;
    return false;
}

void print_lits(std::ostream& out, const std::vector<FpBoundLit>& v) {
    for (const FpBoundLit& l : v)
        out << l.to_str() << " ";
    out << "\n";
}

// The premises of a node, in the order its clause needs them.
void premises_of(const FpIntervalProof* p, std::vector<const FpIntervalProof*>& out) {
    // Leaves give an empty list. A null premise is passed on as it is, so callers must test for
    // it.
    out.clear();
    if (const auto* r = dynamic_cast<const FpIntervalRes*>(p)) {
        out.push_back(r->first);
        for (const auto& step : r->chain)
            out.push_back(step.second);
    } else if (const auto* s = dynamic_cast<const FpIntervalSymbolicRounding*>(p)) {
        out.push_back(s->inner);
    }
}

} // namespace

bool FpIntervalProofManager::debug_check_unsat_proof(const FpIntervalProof* p,
                                                     const std::vector<FpBoundLit>* expected) {
    hsh::HashMap<const FpIntervalProof*, std::vector<FpBoundLit>*> cache;
    DebugCacheCleaner cleaner(cache);
    auto fail = [&](const std::vector<FpBoundLit>* got) {
        std::cout << "ERROR, expected: ";
        if (expected) {
            std::vector<FpBoundLit> e = *expected;
            debug_sort_for_check(e);
            print_lits(std::cout, e);
        } else {
            std::cout << "<empty>";
        }
        std::cout << ", GOT: ";
        if (got)
            print_lits(std::cout, *got);
        std::cout << "\n";
        return false;
    };
    if (!p)
        return fail(nullptr);

    std::vector<const FpIntervalProof*> stack{p};
    std::vector<const FpIntervalProof*> kids;
    // An explicit stack instead of recursion: a node stays on it until all its premises have a
    // clause in the cache. A premise shared by several nodes may be pushed more than once; the
    // later copies are popped at the lookup.
    while (!stack.empty()) {
        const FpIntervalProof* n = stack.back();
        if (cache.find(n) != cache.end()) {
            stack.pop_back();
            continue;
        }
        premises_of(n, kids);
        bool ready = true;
        for (const FpIntervalProof* k : kids) {
            if (!k)
                return fail(nullptr);
            if (cache.find(k) == cache.end()) {
                stack.push_back(k);
                ready = false;
            }
        }
        if (!ready)
            continue;
        stack.pop_back();
        auto* clause = new std::vector<FpBoundLit>();
        // Entered before it is filled, so the cleaner also frees it when a failed step returns
        // early.
        cache.insert({n, clause});
        if (const auto* h = dynamic_cast<const FpIntervalHyp*>(n)) {
            clause->push_back(FpBoundLit(h->lit));
        } else if (const auto* l = dynamic_cast<const FpIntervalLemma*>(n)) {
            *clause = l->lits;
        } else if (const auto* r = dynamic_cast<const FpIntervalRes*>(n)) {
            *clause = *cache.find(r->first)->second;
            for (const auto& step : r->chain) {
                const std::vector<FpBoundLit>& other = *cache.find(step.second)->second;
                const FpBoundLit pivot = step.first;
                // Each side must hold the pivot in exactly one sign, ~pivot on the left and pivot
                // on the right. So {~a, ~p} with the chain element (p, {p, ~b}) gives {~a, ~b},
                // while a chain element whose pivot is absent fails the check.
                if (!contains(*clause, ~pivot) || contains(*clause, pivot) ||
                    !contains(other, pivot) || contains(other, ~pivot))
                    return fail(nullptr);
                std::vector<FpBoundLit> next;
                for (const FpBoundLit& x : *clause)
                    if (x != ~pivot)
                        next.push_back(x);
                for (const FpBoundLit& x : other)
                    if (x != pivot)
                        next.push_back(x);
                *clause = std::move(next);
            }
        } else if (const auto* s = dynamic_cast<const FpIntervalSymbolicRounding*>(n)) {
            // The rounding equalities are hypotheses outside the clause.
            *clause = *cache.find(s->inner)->second;
        } else if (const auto* rl = dynamic_cast<const FpRoundingLemma*>(n)) {
            const Term* c[4] = {tm->make_fprounding_even(), tm->make_fprounding_zero(),
                                tm->make_fprounding_plus_inf(), tm->make_fprounding_minus_inf()};
            for (const Term* k : c)
                clause->push_back(FpBoundLit(TheoryLit(tm->make_equal(rl->rounding_var, k))));
        } else {
            // An equality conflict is not a clause of bound literals.
            return fail(nullptr);
        }
        // Every clause is normalised, so literals that both premises share are merged and the root
        // can be compared element by element.
        debug_sort_for_check(*clause);
    }

    const std::vector<FpBoundLit>& root = *cache.find(p)->second;
    // Stays empty without an expected clause, so the root must then be the empty clause, as for a
    // proof of unsatisfiability.
    std::vector<FpBoundLit> want;
    if (expected) {
        want = *expected;
        debug_sort_for_check(want);
    }
    if (root != want)
        return fail(&root);
    return true;
}

void FpIntervalProofManager::debug_dump_lemmas(const FpIntervalProof* p) {
    std::vector<const FpIntervalLemma*> lemmas;
    hsh::HashSet<const FpIntervalProof*> seen;
    std::vector<const FpIntervalProof*> stack;
    std::vector<const FpIntervalProof*> kids;
    if (p)
        stack.push_back(p);
    while (!stack.empty()) {
        const FpIntervalProof* n = stack.back();
        stack.pop_back();
        if (!n || seen.find(n) != seen.end())
            continue;
        seen.insert(n);
        if (const auto* l = dynamic_cast<const FpIntervalLemma*>(n))
            lemmas.push_back(l);
        premises_of(n, kids);
        // Pushed in reverse so that the first premise is popped first; the file numbers then
        // follow the order in which the lemmas are first reached from left to right.
        for (std::size_t i = kids.size(); i-- > 0;)
            stack.push_back(kids[i]);
    }
    for (std::size_t n = 0; n < lemmas.size(); ++n) {
        // False is the neutral start of the disjunction. The file asserts the negation of the
        // whole clause, so a solver finds it unsatisfiable exactly when the lemma is valid.
        const Term* disjunction = tm->make_false();
        for (const FpBoundLit& l : lemmas[n]->lits) {
            const TheoryLit t = l.to_lit(tm);
            disjunction = tm->make_or(disjunction,
                                      t.is_negated() ? tm->make_not(t.get_term()) : t.get_term());
        }
        std::ostringstream text;
        text << ";; lemma: " << static_cast<const void*>(lemmas[n]) << "\n";
        SmtLib2TermPrinter printer(tm, nullptr, "", "", true, nullptr);
        printer.print_formula(text, tm->make_not(disjunction));
        text << "(check-sat)\n";
        // Not through a link planted under the name.
        write_text_file("iclemma_" + std::to_string(n) + ".smt2", text.str(), 0666);
    }
}

} // namespace fp
} // namespace zent
