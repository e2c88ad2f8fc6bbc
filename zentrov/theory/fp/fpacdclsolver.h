// The floating-point theory solver that decides the asserted literals by
// abstract CDCL over intervals: every complete check builds a fresh interval
// search over the literals and reads a model or a conflict from it.
#ifndef ZENTROV_THEORY_FP_FPACDCLSOLVER_H
#define ZENTROV_THEORY_FP_FPACDCLSOLVER_H

#include "zentrov/dpll/theorysolver.h"
#include "zentrov/theory/fp/acdcl.h"
#include "zentrov/theory/fp/fpbvcombination.h"
#include "zentrov/theory/fp/fpicp.h"
#include "zentrov/theory/fp/fpintervalabduction.h"
#include "zentrov/theory/fp/fpintervaldecision.h"
#include "zentrov/utils/configuration.h"
#include "zentrov/utils/hashmap.h"
#include "zentrov/utils/ieeefloat.h"

#include <utility>
#include <vector>

namespace zent {

namespace euf {
class Solver;
}

namespace fp {

class FpIntervalInterpolator;

class FpAcdclSolver : public TheorySolver, public FpBvCombListener {
public:
    // Neither is owned; the settings must outlive the solver.
    FpAcdclSolver(Configuration::Theory::Fp* config, TermManager* tm);
    ~FpAcdclSolver() override;

    const char* get_name() const override { return "fp"; }
    void set_logger(Logger* logger) override;
    void set_termination_test(const TerminationTest* test) override;
    std::pair<bool, bool> tell_atom(const Term* atom) override;
    void retract_atom(const Term* atom) override;
    void new_decision_level() override;
    void cancel_until(int n) override;
    void push_backtrack_point() override;
    void pop_backtrack_point() override;
    bool assume(TheoryLit lit) override;
    bool assume(TheoryEq* eq) override;
    bool check(bool approximate) override;
    void get_conflict(std::vector<TheoryLit>& out) override;
    proof::Proof* get_conflict_proof() override;
    bool has_lemmas() override;
    LemmaResult get_lemma(std::vector<TheoryLit>& out) override;
    proof::Proof* get_lemma_proof(void* handle) override;
    void retract_lemma(void* handle) override;
    void build_model() override;
    const Term* get_model_value(const Term* t) override;
    void build_abstract_model() override;
    bool equal_in_model(const Term* a, const Term* b) override;
    bool is_alien(const Term* t) override;
    void notify_interface_term(const Term* t) override;
    void retract_interface_term(const Term* t) override;
    Stats get_stats() const override;
    // Made on first use from theory.fp.interpolation_mode and kept.
    const Term* get_theory_interpolant(itp::TheoryAtomClassifier* classifier,
                                       proof::Proof* p) override;
    std::pair<proof::Proof*, proof::Proof*> split_mixed_proof(itp::TheoryAtomClassifier* classifier,
                                                              proof::Proof* p,
                                                              itp::EqItpMap& map) override;
    // Null for a proof that holds a null node or a node of another kind.
    ExternalProof* get_external_proof(ProofManager* manager, proof::Proof* root) override;

    void set_fp_bv_combination(FpBvCombination* combination) override;
    void fp_bv_comb_notify_tell(const Term* t) override;
    void fp_bv_comb_get_bits_value(const Term* t, std::vector<lbool>& out) override;

    // Whether lit is an equality of rounding-mode terms; then term is its
    // non-constant side and mode the constant's mode when exactly one side
    // is a constant, else null and 4.
    bool is_rounding_eq(TheoryLit lit, const Term** term, IEEEFloat::rounding_mode* mode) const;
    void add_rounding_eq(TheoryLit lit);
    void init_rounding_solver_if_needed();
    bool check_rounding_eqs();
    void collect_symbolic_roundings(const Term* atom);
    [[noreturn]] void unimplemented();

    Configuration::Theory::Fp* config;
    Logger* logger;
    bool owns_logger;
    std::vector<TheoryLit> assumed;
    std::uint64_t level;
    lbool last_result;
    std::vector<TheoryLit> conflict_lits;
    hsh::HashMap<const Term*, IEEEFloat> model;
    proof::Proof* conflict_proof;
    acdcl::CdclStats cdcl_stats;
    FpIcp::stats icp_stats;
    FpIntervalAbductionManager::stats abduction_stats;
    FpDecDepManager dec_deps;
    hsh::HashMap<const Term*, std::vector<const Term*>> rounding_of_atom;
    hsh::HashSet<const Term*> symbolic_roundings;
    std::vector<const Term*> pending_lemmas;
    std::vector<const Term*> rounding_scratch;
    hsh::HashMap<const Term*, TheoryLit> rounding_lit;
    std::vector<TheoryLit> rounding_conflict_lits;
    euf::Solver* rounding_solver;
    FpIntervalInterpolator* interpolator;

private:
    Logger& log(int level);
    bool logs(int level) const { return level <= logger->get_verbosity(); }
    bool complete_check();
    // Makes the rounding solver on first need and opens this check's checkpoint.
    void open_rounding_check();
    // Atoms that hold a conversion from a bit-vector other than a numeral.
    hsh::HashSet<const Term*> conversion_atoms_;
    // Whether the rounding solver holds the checkpoint of a running check.
    bool rounding_checkpoint_;
    // The roundings whose lemma was given out under an open backtrack point,
    // and where each point starts: the search drops such a lemma at the
    // pop, so the rounding is queued again.
    std::vector<const Term*> lemmas_given_;
    std::vector<std::size_t> lemma_marks_;
};

} // namespace fp
} // namespace zent

#endif
