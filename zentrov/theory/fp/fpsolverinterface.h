// The floating-point theory solver that the theory manager drives: a front
// that hands every operation to the solver chosen by theory.fp.mode.
#ifndef ZENTROV_THEORY_FP_FPSOLVERINTERFACE_H
#define ZENTROV_THEORY_FP_FPSOLVERINTERFACE_H

#include "zentrov/dpll/theorysolver.h"
#include "zentrov/theory/fp/fpbvcombination.h"
#include "zentrov/utils/configuration.h"

#include <utility>
#include <vector>

namespace zent {

class DpllSolver;

// Mode 0: FP by bit-vector encoding in a private lazy bit-vector solver;
// mode 1: the encoding bit-blasted into the main engine; mode 2: abstract
// CDCL over intervals. The front's own base services (polarity checker,
// equality propagator, model hints) reach no solver.
class FPSolverInterface : public TheorySolver, public FpBvCombListener {
public:
    // None of the three is owned. A mode outside 0 to 2 raises
    // TheorySolver::error.
    FPSolverInterface(Configuration::Theory::Fp* config, TermManager* term_manager,
                      DpllSolver* dpll);
    ~FPSolverInterface() override;

    const char* get_name() const override { return "fp"; }
    void set_logger(Logger* logger) override;
    void set_termination_test(const TerminationTest* test) override;
    std::pair<bool, bool> tell_atom(const Term* atom) override;
    void retract_atom(const Term* atom) override;
    void new_decision_level() override;
    void cancel_until(int level) override;
    void push_backtrack_point() override;
    void pop_backtrack_point() override;
    bool assume(TheoryLit lit) override;
    bool assume(TheoryEq* eq) override;
    bool check(bool approximate) override;
    void get_conflict(std::vector<TheoryLit>& out) override;
    proof::Proof* get_conflict_proof() override;
    TheoryLit get_next_implied() override;
    bool get_explanation(TheoryLit lit, bool required, std::vector<TheoryLit>& out) override;
    proof::Proof* get_implied_proof(TheoryLit lit) override;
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
    bool is_interesting_interface_equality(const Term* a, const Term* b) override;
    Stats get_stats() const override;
    void set_classifier(itp::AtomClassifier* classifier) override;
    const Term* get_theory_interpolant(itp::TheoryAtomClassifier* classifier,
                                       proof::Proof* p) override;
    std::pair<proof::Proof*, proof::Proof*> split_mixed_proof(itp::TheoryAtomClassifier* classifier,
                                                              proof::Proof* p,
                                                              itp::EqItpMap& map) override;
    ExternalProof* get_external_proof(ProofManager* manager, proof::Proof* p) override;

    void fp_bv_comb_notify_tell(const Term* t) override;
    void set_fp_bv_combination(FpBvCombination* combination) override;
    void fp_bv_comb_get_bits_value(const Term* t, std::vector<lbool>& out) override;

    TheorySolver* get_inner_solver() const { return solver_; }

private:
    // Owned.
    TheorySolver* solver_;
    // The inner solver's view as a listener; null in mode 2.
    FpBvCombListener* listener_;
};

} // namespace zent

#endif
