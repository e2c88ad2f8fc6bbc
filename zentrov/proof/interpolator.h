// Craig interpolants from the engine's resolution proofs: partial
// interpolants from the leaves up, in McMillan's, the symmetric or the
// inverse McMillan system, with theory lemmas interpolated by the theories.
#ifndef ZENTROV_PROOF_INTERPOLATOR_H
#define ZENTROV_PROOF_INTERPOLATOR_H

#include "zentrov/clause/clause.h"
#include "zentrov/clause/lit.h"
#include "zentrov/proof/dpllproof.h"
#include "zentrov/proof/proof.h"
#include "zentrov/terms/term.h"
#include "zentrov/utils/exception.h"
#include "zentrov/utils/hashmap.h"
#include "zentrov/utils/terminationtest.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zent {

class DpllSolver;
class TheoryManager;

namespace itp {

class AtomClassifier;

class Interpolator {
public:
    class error : public Exception {
    public:
        explicit error(const std::string& msg) : Exception(msg) {}
    };

    // NO_COLOR is the bottom of the order, AB_COLOR the top.
    enum Color : int { NO_COLOR = 0, A_COLOR = 1, B_COLOR = 2, AB_COLOR = 3 };
    enum Algorithm : int { MCMILLAN = 0, SYMMETRIC = 1, MCMILLAN_PRIME = 2 };

    struct Lit_hash {
        std::size_t operator()(dpll::Lit l) const { return static_cast<std::size_t>(l); }
    };
    using LitSet = hsh::HashSet<dpll::Lit, Lit_hash>;
    using LitSetMap = hsh::HashMap<proof::Proof*, LitSet>;

    Interpolator(DpllSolver* dpll, TheoryManager* theories, AtomClassifier* classifier);
    Interpolator(const Interpolator&) = delete;
    Interpolator& operator=(const Interpolator&) = delete;
    ~Interpolator();

    // For the A/B split the classifier holds now.
    const Term* get_interpolant(proof::Proof* root, Algorithm algorithm);
    const Term* get_ie_local_interpolant(dpll::proof::BooleanResolutionChain* chain);
    // The disjunction of the clause's literals whose colour is at most c.
    const Term* get_projection(dpll::proof::ClauseHyp* node, Color c);

    Color color(int atom) const;
    Color color_mcmillan(int atom) const;
    Color color_symmetric(int atom) const;
    Color color_mcmillan_prime(int atom) const;
    static bool leq(Color a, Color b) { return a == b || a == NO_COLOR || b == AB_COLOR; }
    static Color join(Color a, Color b);
    static Color meet(Color a, Color b);

    void store_in_cache(proof::Proof* p, const Term* t);
    const Term* find_in_cache(proof::Proof* p) const;

    void set_mode(Algorithm a) { mode_ = a; }
    // Polled while a proof is walked; null for none.
    void set_termination_test(const TerminationTest* test) { termination_test_ = test; }

    // ---- Checking aids, called by no interpolation path -----------------------
    const Term* get_term(const dpll::Clause* c);
    LitSet get_lit_set(const dpll::Clause* c) const;
    std::pair<const Term*, const Term*> get_AB(dpll::proof::BooleanResolutionChain* chain);
    LitSet get_resolution(dpll::proof::BooleanResolutionChain* chain, LitSetMap& sets) const;
    // Writes res_a.NNNN.smt and res_b.NNNN.smt, both unsatisfiable when I is
    // a partial interpolant of the chain's clause.
    void debug_dump_res_check(const Term* A, const Term* B,
                              dpll::proof::BooleanResolutionChain* chain, LitSetMap& sets,
                              const Term* I);
    void dump_lit_set(const LitSet& set) const;
    void debug_dump_contra_check(dpll::proof::TheoryLemma* lemma, const Term* t);

private:
    // The term of the literal; null when its variable has none.
    const Term* literal_term(dpll::Lit l) const;
    const Term* atom_term(int var) const;
    bool is_label(int var) const;

    DpllSolver* dpll_;
    TheoryManager* theories_;
    AtomClassifier* classifier_;
    Algorithm mode_;
    hsh::HashMap<proof::Proof*, const Term*> cache_;
    std::vector<proof::Proof*> split_refs_;
    const TerminationTest* termination_test_ = nullptr;
    std::uint32_t steps_ = 0;
};

} // namespace itp
} // namespace zent

#endif
