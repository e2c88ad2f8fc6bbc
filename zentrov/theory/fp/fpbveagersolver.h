// Floating point by bit-blasting into the main search engine: every
// floating-point atom is encoded into bit-vector terms of a private term
// manager, whose circuits go to the main engine with two clauses tying the
// atom's own variable to its encoding.
#ifndef ZENTROV_THEORY_FP_FPBVEAGERSOLVER_H
#define ZENTROV_THEORY_FP_FPBVEAGERSOLVER_H

#include "zentrov/dpll/theorysolver.h"
#include "zentrov/simplify/stdtermsimplifier.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/bv/eagerclausesink.h"
#include "zentrov/theory/bv/eagerteqs.h"
#include "zentrov/theory/bv/wordclausifierinterface.h"
#include "zentrov/theory/fp/fpbvcombination.h"
#include "zentrov/theory/fp/fpbvencoder.h"
#include "zentrov/utils/configuration.h"
#include "zentrov/utils/hashmap.h"

#include <deque>
#include <memory>
#include <utility>
#include <vector>

namespace zent {

class DpllSolver;

namespace fp {

// The search engine does all floating-point reasoning over the clauses. The
// solver's own part: interface equalities (a non-decision atom ".fpteq" per
// equality, tied to the equality of the two encodings and implied by the
// equality's explanation), the bits shared with bit-vectors and models.
class FpBvEagerSolver : public TheorySolver, public FpBvCombListener {
public:
    // None of the three is owned; the settings must outlive the solver.
    FpBvEagerSolver(Configuration::Theory::Fp* config, TermManager* term_manager, DpllSolver* dpll);
    ~FpBvEagerSolver() override;

    void set_logger(Logger* logger) override;
    void set_termination_test(const TerminationTest* test) override;
    std::pair<bool, bool> tell_atom(const Term* atom) override;
    void retract_atom(const Term* atom) override;
    void cancel_until(int level) override;
    void push_backtrack_point() override;
    void pop_backtrack_point() override;
    using TheorySolver::assume;
    bool assume(TheoryEq* eq) override;
    bool check(bool approximate) override;
    void get_conflict(std::vector<TheoryLit>& out) override;
    TheoryLit get_next_implied() override;
    bool get_explanation(TheoryLit lit, bool required, std::vector<TheoryLit>& out) override;
    bool has_lemmas() override;
    void retract_lemma(void* handle) override;
    void build_model() override;
    const Term* get_model_value(const Term* t) override;
    void build_abstract_model() override;
    bool equal_in_model(const Term* a, const Term* b) override;
    bool is_alien(const Term* t) override;
    void notify_interface_term(const Term* t) override;

    void set_fp_bv_combination(FpBvCombination* combination) override;
    void fp_bv_comb_notify_tell(const Term* t) override;
    void fp_bv_comb_get_bits_value(const Term* t, std::vector<lbool>& out) override;

    // A floating-point predicate, or an equality of floats or rounding modes.
    bool should_handle(const Term* atom) const;
    // Bit-blasts the encoding of atom and makes lit equivalent to it.
    void do_tell_atom(const Term* atom, bv::BvLit lit);
    // Makes lit equivalent to the encoding of the interface equality q;
    // false when that encoding is false.
    bool do_tell_teq(const Term* q, bv::BvLit lit);
    // Links the shared bits of t with the bits of its encoding e.
    void do_tell_fpbv_term(const Term* t, const Term* e);
    // The value of t's encoding from its bits (see bv::eager::EagerBVModelEvaluator).
    const Term* do_get_model_value(const Term* t, bool evaluate_structure, bool from_model);

private:
    Logger& log();
    // The side constraints not bit-blasted yet become unit clauses.
    void assert_side_constraints(const std::vector<const Term*>& side);
    // Hands the encoder's new bit-vector leaves to the combination; without
    // one such a leaf would be tied to nothing, and the term that made it is
    // refused.
    void share_new_bv_terms(const Term* origin);
    int var_of(const Term* t) const;

    // What the tell of an atom started: the encoder's walk of the atom and
    // the clausifier's walk of its encoding. Retraction undoes only these,
    // so that an atom whose encoding an earlier atom (or interface equality)
    // made leaves that encoding and its bits alone.
    struct TellRoots {
        const Term* encoding;
        bool encoded;
        bool blasted;
    };

    Configuration::Theory::Fp* config_;
    DpllSolver* dpll_;
    std::unique_ptr<bv::WordClausifierInterface> clausifier_;
    bv::eager::EagerClauseSink sink_;
    TermManager bv_manager_;
    StdTermSimplifier simplifier_;
    FpBvEncoder encoder_;
    bv::eager::EagerTeqs teqs_;
    hsh::HashMap<const Term*, const Term*> teq_atoms_;
    hsh::HashMap<const Term*, const Term*> encoding_owners_;
    hsh::HashMap<const Term*, TellRoots> roots_;
    // The encoder's number of encodings at each open backtrack point.
    std::vector<std::size_t> encoder_marks_;
    bool has_interface_terms_;
    const Term* flag_atom_;
    const Term* last_told_;
    FpBvCombination* combination_;
};

// Shared with the lazy solver. The error for a term whose bit-vector leaves
// no FP-BV combination ties.
TheorySolver::error unshared_bv_leaves_error(const Term* origin);
// Whether a floating-point solver by bit-vectors takes the atom.
bool fp_should_handle(TermManager* tm, const Term* atom);
// The float or rounding mode that value_of_encoding (a numeral of
// bv_manager, or null) spells for t; null for other types.
const Term* fp_model_value(TermManager* tm, TermManager* bv_manager, const FpBvEncoder& encoder,
                           const Term* t, const Term* value_of_encoding);

} // namespace fp
} // namespace zent

#endif
