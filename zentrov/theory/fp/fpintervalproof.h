// Resolution proofs of the interval solver: literals over bounds, the proof
// nodes, and the manager that turns the steps of conflict analysis into
// lemmas and resolution chains.
#ifndef ZENTROV_THEORY_FP_FPINTERVALPROOF_H
#define ZENTROV_THEORY_FP_FPINTERVALPROOF_H

#include "zentrov/proof/proof.h"
#include "zentrov/terms/term.h"
#include "zentrov/terms/theorylit.h"
#include "zentrov/utils/exception.h"
#include "zentrov/utils/hash.h"
#include "zentrov/utils/hashmap.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

namespace zent {

class TermManager;

namespace euf {
class Solver;
class EqProof;
} // namespace euf

namespace fp {

struct FpBoundElement;
class FpConstraint;
class FpTLitConstraint;
class FpIntervalDomain;

// With a variable: variable >= constant (an FP numeral whose address sits in
// `lit` with bit 0 as the negation, the negation meaning variable < constant),
// in the packed order NaN < -inf < ... < -0 < +0 < ... < +inf. Without a
// variable: `lit` is the word of a theory literal.
class FpBoundLit {
public:
    constexpr FpBoundLit() : var(nullptr), lit(0) {}
    constexpr FpBoundLit(const Term* var, std::uintptr_t lit) : var(var), lit(lit) {}
    explicit FpBoundLit(TheoryLit l) : var(nullptr), lit(l.get_word()) {}
    FpBoundLit(const Term* var, const Term* constant, bool negated)
        : var(var), lit(reinterpret_cast<std::uintptr_t>(constant) | (negated ? 1 : 0)) {}

    bool is_bound() const { return var != nullptr; }
    bool is_negated() const { return (lit & 1) != 0; }
    // The constant of a bound literal or the atom of a theory literal.
    const Term* get_term() const {
        return reinterpret_cast<const Term*>(lit & ~static_cast<std::uintptr_t>(1));
    }
    TheoryLit get_theory_lit() const { return TheoryLit::from_word(lit); }
    FpBoundLit operator~() const { return FpBoundLit(var, lit ^ 1); }

    // The Boolean literal the bound literal stands for.
    TheoryLit to_lit(TermManager* tm) const;
    std::string to_str() const;
    std::string to_term_str() const;
    std::size_t hash() const {
        const std::uint64_t v = var ? (var->get_id() << 32) : 0;
        return static_cast<std::size_t>(v + static_cast<std::uint64_t>(lit));
    }

    bool operator==(const FpBoundLit& o) const { return var == o.var && lit == o.lit; }
    bool operator!=(const FpBoundLit& o) const { return !(*this == o); }

    const Term* var;
    std::uintptr_t lit;
};

inline constexpr FpBoundLit boundlit_Undef{nullptr, 0};

// Every node proves a clause of bound literals; see each class.
class FpIntervalProof : public proof::Proof {
public:
    ~FpIntervalProof() override;
    virtual void debug_dump_rec(std::ostream& out, int indent, bool terms) const;
    void debug_dump(bool terms) const;
};

// {lit}: the literal of an asserted theory-literal constraint.
class FpIntervalHyp : public FpIntervalProof {
public:
    explicit FpIntervalHyp(TheoryLit lit) : lit(lit) {}
    void debug_dump_rec(std::ostream& out, int indent, bool terms) const override;

    TheoryLit lit;
};

// A valid clause of interval propagation.
class FpIntervalLemma : public FpIntervalProof {
public:
    explicit FpIntervalLemma(std::vector<FpBoundLit> lits) : lits(std::move(lits)) {}
    void debug_dump_rec(std::ostream& out, int indent, bool terms) const override;

    std::vector<FpBoundLit> lits;
};

// Starting from the clause of `first`, each chain element (pivot p, premise
// P) resolves the current clause, which holds ~p, with P's clause, which
// holds p. Holds one reference to every premise.
class FpIntervalRes : public FpIntervalProof {
public:
    explicit FpIntervalRes(FpIntervalProof* first) : first(first) {}
    ~FpIntervalRes() override;
    void debug_dump_rec(std::ostream& out, int indent, bool terms) const override;

    FpIntervalProof* first;
    std::vector<std::pair<FpBoundLit, FpIntervalProof*>> chain;
};

// (r = RNE) or (r = RTZ) or (r = RTP) or (r = RTN) for the rounding term r.
class FpRoundingLemma : public FpIntervalProof {
public:
    explicit FpRoundingLemma(const Term* rounding_var) : rounding_var(rounding_var) {}

    const Term* rounding_var;
};

// The inner proof's clause with the rounding equalities (atoms r = c) as
// extra hypotheses. Holds one reference to the inner proof.
class FpIntervalSymbolicRounding : public FpIntervalProof {
public:
    FpIntervalSymbolicRounding(FpIntervalProof* inner, std::vector<const Term*> rounding_eqs)
        : inner(inner), rounding_eqs(std::move(rounding_eqs)) {}
    ~FpIntervalSymbolicRounding() override;

    FpIntervalProof* inner;
    std::vector<const Term*> rounding_eqs;
};

// A conflict among equalities of rounding-mode terms. Takes over the one
// reference that the rounding solver's get_conflict hands out with the
// equality proof; the solver is not owned.
class FpRoundingEqProof : public FpIntervalProof {
public:
    FpRoundingEqProof(euf::Solver* rounding_solver, euf::EqProof* conflict)
        : rounding_solver(rounding_solver), conflict(conflict) {}
    ~FpRoundingEqProof() override;

    euf::Solver* rounding_solver;
    euf::EqProof* conflict;
};

// Builds the proofs of the learnt clauses and of the final conflict from the
// steps of conflict analysis. Misuse (a step out of order, a constraint
// without a stored proof) raises `FpIntervalProofManager::error`.
class FpIntervalProofManager {
public:
    class error : public Exception {
    public:
        explicit error(const std::string& msg) : Exception(msg) {}
    };

    using Step = std::pair<FpBoundLit, FpIntervalProof*>;

    // Negated literals first; then by term id of the constant or atom for
    // the same variable; else null variable first, then variable id.
    struct Lemma_lt {
        bool operator()(const FpBoundLit& a, const FpBoundLit& b) const;
    };

    struct Lemma_hash_eq {
        std::size_t operator()(const FpIntervalLemma* l) const;
        bool operator()(const FpIntervalLemma* a, const FpIntervalLemma* b) const;
    };

    FpIntervalProofManager(TermManager* tm, FpIntervalDomain* domain);
    FpIntervalProofManager(const FpIntervalProofManager&) = delete;
    FpIntervalProofManager& operator=(const FpIntervalProofManager&) = delete;
    ~FpIntervalProofManager();

    void begin_proof();
    // Bound q at trail position index is implied by bound p.
    void add_marking_proof(std::size_t index, const FpBoundElement* p, const FpBoundElement* q);
    // q (the bound needed at index, or the bottom element for the conflict)
    // follows by c from the premises; for a bounds clause c, p is the bound c
    // put on the trail, which implies q.
    void add_res_proof(std::size_t index, const FpBoundElement* p, const FpBoundElement* q,
                       const FpConstraint* c, const std::vector<const FpBoundElement*>& premises);
    void end_proof();
    void set_proof(const FpConstraint& c);
    // Borrowed; null when none was stored.
    FpIntervalProof* get_proof(const FpConstraint* c) const;
    void set_unsat_proof();
    FpIntervalProof* get_unsat_proof() const { return unsat_proof; }
    // p leaves a bounds clause because the weaker q of its term and direction
    // is in it; nothing happens while no finished proof is held.
    void notify_redundant(const FpBoundElement* p, const FpBoundElement* q);

    FpBoundLit make_pivot_lit(const FpBoundElement* e, bool negate);
    // One reference for the caller.
    FpIntervalLemma* new_tlemma(const FpBoundElement* d,
                                const std::vector<const FpBoundElement*>& premises,
                                const FpTLitConstraint* c);
    FpIntervalLemma* new_tlemma(const FpBoundElement* p, const FpBoundElement* q);
    // Takes over one reference of each premise.
    FpIntervalRes* new_res(FpIntervalProof* first, FpBoundLit pivot, FpIntervalProof* second);

    // ---- Debugging; nothing in the system calls these ----------------------
    void debug_dump_proof(const FpIntervalProof* p);
    void debug_dump_proof(const FpIntervalProof* p, std::ostream& out, int indent);
    // Recomputes every node's clause; the root's must be `expected` (sorted
    // and de-duplicated) or, without one, empty.
    bool debug_check_unsat_proof(const FpIntervalProof* p, const std::vector<FpBoundLit>* expected);
    // One SMT-LIB 2 file per lemma, "iclemma_<n>.smt2" in the working
    // directory, unsatisfiable when the lemma is valid.
    void debug_dump_lemmas(const FpIntervalProof* p);
    void debug_sort_for_check(std::vector<FpBoundLit>& v);

    TermManager* tm;
    FpIntervalDomain* domain;
    std::vector<Step> steps;
    hsh::HashMap<std::size_t, std::vector<Step>> pending_markings;
    hsh::HashSet<FpIntervalProof*> marked_lemmas;
    hsh::HashMap<const FpConstraint*, FpIntervalProof*> constraint_proofs;
    FpIntervalProof* current_proof;
    FpIntervalProof* unsat_proof;
    hsh::HashSet<FpIntervalLemma*, Lemma_hash_eq, Lemma_hash_eq> lemma_store;

private:
    bool is_bottom(const FpBoundElement* e) const;
    FpIntervalLemma* intern(FpIntervalLemma* lemma);
    // Drops the references of the steps and pending markings of an
    // unfinished proof.
    void drop_steps();
    // Appends the markings of one trail position to the steps, each pivot once.
    void append_markings(std::vector<Step>& markings);
    // Whether a proof is under construction (between begin_proof and end_proof).
    bool building_;
};

} // namespace fp

namespace hsh {
template <> struct hash<fp::FpBoundLit> {
    std::size_t operator()(const fp::FpBoundLit& l) const { return l.hash(); }
};
} // namespace hsh

} // namespace zent

#endif
