// Craig interpolants of the interval solver's refutations: by inlining the
// equalities among the hypotheses, or by a labelled interpolation system
// (McMillan's, the symmetric one or inverse McMillan) over the resolution
// proof of bound literals. Rounding-mode lemmas, proofs under fixed rounding
// modes and conflicts among rounding-mode equalities are handled first.
//
// A proof under fixed rounding modes holds lemmas that are valid only while
// the rounding-mode terms in them have the fixed modes. Each such lemma is
// read as if it held the negated equalities (r = c) of the rounding-mode
// terms r that occur in its literals, and the root is resolved with those
// equalities as hypotheses of the sides that assert them; equality inlining
// counts them among the hypotheses. Replacing the rounding-mode terms of the
// interpolant by their modes instead is unsound when a side uses a mode that
// only the other side fixes.
//
// A rounding lemma (r has one of the four modes) of a shared r is
// interpolated by the negations of those of its equalities that only A
// asserts; "true" alone holds only when B asserts all of them.
#ifndef ZENTROV_THEORY_FP_FPINTERVALINTERPOLATOR_H
#define ZENTROV_THEORY_FP_FPINTERVALINTERPOLATOR_H

#include "zentrov/proof/interpolator.h"
#include "zentrov/terms/term.h"
#include "zentrov/terms/theorylit.h"
#include "zentrov/theory/fp/fpintervalproof.h"
#include "zentrov/utils/exception.h"
#include "zentrov/utils/hashmap.h"

#include <functional>
#include <string>
#include <vector>

namespace zent {

class TermManager;

namespace itp {
class TheoryAtomClassifier;
}

namespace fp {

// The system that theory.fp.interpolation_mode names: McMillan's for 0 and 1,
// the symmetric one for 2 and 3, inverse McMillan for 4 and 5, McMillan's for
// any other value. Even modes try equality inlining first.
itp::Interpolator::Algorithm interpolation_algorithm_of_mode(int mode);

class FpIntervalInterpolator {
public:
    class error : public Exception {
    public:
        explicit error(const std::string& msg) : Exception(msg) {}
    };

    // The classifier's A_LOCAL, B_LOCAL and AB_COMMON.
    enum Color : int { A = 0, B = 1, AB = 2 };

    // The term manager is not owned.
    FpIntervalInterpolator(TermManager* term_manager, bool eq_inlining_first,
                           itp::Interpolator::Algorithm algorithm);
    FpIntervalInterpolator(const FpIntervalInterpolator&) = delete;
    FpIntervalInterpolator& operator=(const FpIntervalInterpolator&) = delete;
    ~FpIntervalInterpolator();

    // The classifier is not owned; the caller keeps its reference to the
    // proof for the call.
    const Term* get_interpolant(itp::TheoryAtomClassifier* classifier, FpIntervalProof* proof);
    // Equality inlining, then the labelled system.
    const Term* do_get_interpolant(FpIntervalProof* proof);
    // Null when inlining finds none.
    const Term* get_eq_interpolant(FpIntervalProof* proof);
    void assign_colors(FpIntervalProof* proof);
    void handle_hyp(FpIntervalHyp* hyp);
    void handle_lemma(FpIntervalLemma* lemma);
    void handle_res(FpIntervalRes* res);
    // Null when the node has none.
    const Term* find_in_cache(FpIntervalProof* p) const;
    void store_in_cache(FpIntervalProof* p, const Term* itp);
    // Effective colours.
    Color color(TheoryLit lit) const;
    Color color(FpBoundLit lit) const;
    Color color(FpIntervalProof* p) const;

    // ---- Debugging; nothing in the system calls these ----------------------
    // Writes "a_impl_itp_<n>.smt2" (A and not the interpolant) and
    // "b_and__itp_<n>.smt2" (B and the interpolant) in the working directory,
    // both unsatisfiable for a correct interpolant. Needs the proof colours
    // of the last interpolation. A symbolic link under either name is not
    // followed.
    void debug_dump_interpolation_check(FpIntervalProof* proof, const Term* interpolant);
    // Writes the SMT-LIB 2 interpolation query of the proof's hypotheses; a
    // symbolic link under the name is not followed.
    void debug_dump_interpolation_query(FpIntervalProof* proof, const std::string& file_name);

    bool eq_inlining_first() const { return eq_inlining_first_; }
    int algorithm() const { return algorithm_; }

    // Filled by the walks of the last call; a test may read and change them.
    hsh::HashMap<FpIntervalProof*, const Term*> cache;
    std::vector<FpIntervalProof*> work_stack;
    hsh::HashMap<const Term*, Color> lit_colors;
    // Keys have the negation bit cleared.
    hsh::HashMap<FpBoundLit, Color> bound_colors;
    hsh::HashMap<FpIntervalProof*, Color> proof_colors;
    // The interface equalities between the four rounding-mode constants,
    // made at the first proof that needs the constants shared.
    std::vector<const Term*> rounding_eqs;
    // Of a proof under fixed rounding modes: the equalities r = c, their
    // rounding-mode terms r, their stored proof colours (the sides that
    // assert them), and whether a lemma used each; empty otherwise.
    std::vector<const Term*> fixed_eqs;
    std::vector<const Term*> fixed_roundings;
    std::vector<Color> fixed_colors;
    std::vector<bool> fixed_used;

private:
    // The stored colour as the algorithm uses it, for a literal or a node.
    Color effective(Color stored, bool of_literal) const;
    // Calls visit on every node reached from the proof other than a
    // resolution node, each once, depth first (the cache is the visited set).
    void visit_once(FpIntervalProof* proof, const std::function<void(FpIntervalProof*)>& visit);
    void collect_hyps(FpIntervalProof* proof, std::vector<FpIntervalHyp*>& out);
    // Colours the literal's atom as a hypothesis's; returns the stored proof
    // colour.
    Color color_hyp_lit(TheoryLit lit);
    void color_lemma(FpIntervalLemma* lemma);
    // The interpolant of a hypothesis of the given stored proof colour.
    const Term* hyp_interpolant(TheoryLit lit, Color stored);
    // Resolves the accumulated interpolant on a pivot with a premise's.
    const Term* resolve(const Term* itp, FpBoundLit pivot, const Term* premise);
    // Positions in fixed_roundings of the rounding-mode terms in t.
    const std::vector<std::size_t>& fixed_roundings_in(const Term* t);
    // The atom or its negation.
    const Term* lit_term(TheoryLit lit);
    const Term* get_rounding_lemma_interpolant(FpRoundingLemma* lemma);
    const Term* get_rounding_eq_interpolant(FpRoundingEqProof* proof);
    // Makes the rounding-mode constants shared: adds the equalities between
    // them to both sides of the classifier.
    void share_rounding_constants();
    bool is_rounding_constant(const Term* t) const;

    TermManager* term_manager_;
    bool eq_inlining_first_;
    int algorithm_;
    itp::TheoryAtomClassifier* classifier_;
    // Numbers the files of debug_dump_interpolation_check.
    unsigned check_dumps_;
    hsh::HashMap<const Term*, std::vector<std::size_t>> fixed_in_term_;
    std::vector<const Term*> walk_stack_;
    hsh::HashSet<const Term*> walk_seen_;
};

} // namespace fp
} // namespace zent

#endif
