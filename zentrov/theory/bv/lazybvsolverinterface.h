// The lazy bit-vector engine: bit-vector atoms are bit-blasted into an inner
// search engine of its own, and the literals that the main engine assumes
// are checked there, under assumptions, at every complete check.
#ifndef ZENTROV_THEORY_BV_LAZYBVSOLVERINTERFACE_H
#define ZENTROV_THEORY_BV_LAZYBVSOLVERINTERFACE_H

#include "zentrov/clause/lit.h"
#include "zentrov/dpll/pendingconflicteq.h"
#include "zentrov/dpll/theorysolver.h"
#include "zentrov/proof/proof.h"
#include "zentrov/theory/bv/atommap.h"
#include "zentrov/theory/bv/atomtracker.h"
#include "zentrov/theory/bv/clausesink.h"
#include "zentrov/theory/bv/wordclausifierinterface.h"
#include "zentrov/theory/fp/fpbvcombination.h"
#include "zentrov/utils/configuration.h"
#include "zentrov/utils/hashmap.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace zent {

class DpllSolver;

namespace bv {
namespace lazy {

class Interpolator;

// The clause sink into the inner engine: atom a is engine variable a - 2.
// It gives no proxies.
class LazyClauseSink : public ClauseSink {
public:
    // The engine is not owned.
    explicit LazyClauseSink(DpllSolver* dpll) : dpll_(dpll), num_clauses_(0) {}
    ~LazyClauseSink() override;

    BvLit new_atom() override;
    bool get_proxy(const Term* t, BvLit* out) override;
    // A clause holding l_true is dropped, l_false literals are left out.
    void add_clause() override;

    std::uint64_t num_clauses() const { return num_clauses_; }

private:
    DpllSolver* dpll_;
    std::vector<dpll::Lit> lits_;
    std::uint64_t num_clauses_;
};

// The proof of a conflict: the literals whose conjunction the bit-vector
// theory refuted.
class BvProof : public proof::Proof {
public:
    explicit BvProof(std::vector<TheoryLit> lits) : lits(std::move(lits)) {}
    ~BvProof() override;

    std::vector<TheoryLit> lits;
};

// It propagates nothing and makes no lemmas. Interface equalities join the
// inner search as atoms of their own; with theory.bv.delay_propagated_eqs
// they join only after the bit-vector literals alone were consistent.
class LazyBVSolverInterface : public TheorySolver, public FpBvCombListener {
public:
    // The configuration is not owned and must outlive the engine.
    LazyBVSolverInterface(Configuration::Theory::Bv* config, TermManager* term_manager);
    ~LazyBVSolverInterface() override;

    const char* get_name() const override { return "bv"; }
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
    void build_model() override;
    const Term* get_model_value(const Term* t) override;
    void build_abstract_model() override;
    bool equal_in_model(const Term* a, const Term* b) override;
    bool is_alien(const Term* t) override;
    void notify_interface_term(const Term* t) override;
    Stats get_stats() const override;
    // Both make the interpolation framework on first use; the proof must be
    // one of this engine's conflicts.
    const Term* get_theory_interpolant(itp::TheoryAtomClassifier* classifier,
                                       proof::Proof* p) override;
    std::pair<proof::Proof*, proof::Proof*> split_mixed_proof(itp::TheoryAtomClassifier* classifier,
                                                              proof::Proof* p,
                                                              itp::EqItpMap& map) override;
    ExternalProof* get_external_proof(ProofManager* manager, proof::Proof* p) override;

    void set_fp_bv_combination(FpBvCombination* combination) override;
    void fp_bv_comb_notify_tell(const Term* t) override;
    void fp_bv_comb_get_bits_value(const Term* t, std::vector<lbool>& out) override;

    // Bit-blasts the atom and maps it to an inner variable of its own.
    void do_tell_atom(const Term* atom);
    // Whether the atom has an inner variable (it may have lost it with a
    // backtrack point).
    bool knows_atom(const Term* atom) const { return atom_map_.is_mapped(atom); }
    // The complete check within a budget of inner conflicts (0 for none):
    // l_Undef when the budget ran out, l_False with a conflict.
    lbool check_within(std::uint64_t conflicts);
    // The atom's value in the inner model of the last check that found one;
    // l_Undef when there is none.
    lbool get_atom_model_value(const Term* atom) const;
    bool has_model() const { return has_model_; }
    // The inner search tries the values of the last inner model first.
    void prefer_model_phases();
    // The atom holds in every inner search from now on.
    void tell_unlabeled_atom(const Term* atom);
    // The comparisons and bit-vector equalities, and the Boolean
    // connectives when they are taken.
    bool should_handle(const Term* atom) const;
    void set_handle_boolean_connectives(bool on) { handle_boolean_connectives_ = on; }
    bool has_bv_comb_terms() const { return !bit_owner_.empty(); }
    Logger* get_logger() const { return logger_; }
    // The log section and line prefix become the name (not copied).
    void set_logger(Logger* logger, const char* name);
    // The value of t from its bits in the inner model, or (with evaluate)
    // from the values of its parts.
    const Term* do_get_model_value(const Term* t, bool evaluate);
    const Term* evaluate_with_current_model(const Term* t);

    const AtomMap& get_atom_map() const { return atom_map_; }
    const WordClausifierInterface& get_clausifier() const { return *clausifier_; }

private:
    class BVEvaluatorVisitor;

    // Starts a line of the given level in the section of the log name.
    Logger& log(int level) { return TheorySolver::log(level, log_name_); }
    bool is_bv(const Term* t) const;
    bool proofs_on() const;
    // The inner literal of a bit literal that is not a constant.
    static dpll::Lit inner_lit(BvLit b);
    // The literal of an atom for the assumptions: l_false ends the walk,
    // l_true is left out.
    bool add_assumption(TheoryLit lit);
    // Solves under the assumptions within the budget (0 for none).
    lbool inner_solve(std::uint64_t conflicts);
    // Appends the floating-point side's values of the shared bits.
    void force_shared_bits(bool with_log);
    // The conflict of the last failed solve, as assumed theory literals.
    void conflict_from_inner_engine();
    // The interface equality that a placeholder of the trail stands for.
    const Term* equality_atom(const TheoryEq* eq) const;
    // Its atom, told again when the main engine retracted it (its variable
    // went with a pop) while the equality stays assumed.
    TheoryLit assumed_equality_lit(const TheoryEq* eq);
    // Drops the last interface equality of the trail.
    void pop_assumed_eq();
    Interpolator& get_interpolator();
    static BvProof* as_conflict(proof::Proof* p);
    void share_new_fp_terms();
    void record_comb_bits(const Term* t);

    Configuration::Theory::Bv* config_;
    std::unique_ptr<WordClausifierInterface> clausifier_;
    std::unique_ptr<LazyClauseSink> sink_;
    AtomMap atom_map_;
    std::vector<TheoryLit> trail_;
    std::vector<std::size_t> level_marks_;
    Configuration inner_config_;
    std::unique_ptr<DpllSolver> inner_dpll_;
    std::vector<dpll::Lit> assumptions_;
    std::vector<TheoryLit> conflict_lits_;
    PendingConflictEq conflict_eq_;
    proof::Proof* conflict_proof_;
    // Whether the last check found an inner model.
    bool has_model_;
    hsh::HashMap<TheoryLit, TheoryEq*> eq_by_atom_;
    std::vector<TheoryEq*> assumed_eqs_;
    AtomTracker atoms_;
    std::unique_ptr<Interpolator> interpolator_;
    bool handle_boolean_connectives_;
    hsh::HashMap<const Term*, BvLitList> comb_bits_;
    hsh::HashMap<int, const Term*> bit_owner_;
    FpBvCombination* combination_;
    const char* log_name_;
    // Per open backtrack point, the length of the trail at its push.
    std::vector<std::size_t> trail_points_;
    // The equality atoms first mapped for an assumed equality, and their
    // count at each backtrack point: a pop drops the inner clauses made
    // since the push, and with them the meaning of those atoms.
    std::vector<const Term*> eq_atoms_;
    std::vector<std::size_t> eq_atom_points_;
};

} // namespace lazy
} // namespace bv
} // namespace zent

#endif
