// Floating point by bit-vector encoding, solved lazily: the encodings of the
// floating-point atoms go to a private lazy bit-vector solver, and every
// complete check replays the floating-point literals of the main search
// there as assumptions.
#ifndef ZENTROV_THEORY_FP_FPBVLAZYSOLVER_H
#define ZENTROV_THEORY_FP_FPBVLAZYSOLVER_H

#include "zentrov/dpll/pendingconflicteq.h"
#include "zentrov/dpll/theorysolver.h"
#include "zentrov/proof/proof.h"
#include "zentrov/simplify/stdtermsimplifier.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/bv/lazybvsolverinterface.h"
#include "zentrov/theory/fp/fpbvcombination.h"
#include "zentrov/theory/fp/fpbvencoder.h"
#include "zentrov/theory/fp/fplazybvinterpolator.h"
#include "zentrov/utils/configuration.h"
#include "zentrov/utils/hashmap.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

namespace zent {
namespace fp {

// The proof of a bit-vector conflict: its literals over the environment's
// atoms, interface equalities unexpanded.
class FpBvProof : public proof::Proof {
public:
    FpBvProof() = default;
    ~FpBvProof() override;

    std::vector<TheoryLit> lits;
};

// The solver never implies literals and makes no lemmas: its answers are
// "consistent" or a conflict. An approximate check whose trail the last
// private model falsifies solves the trail again within a budget; the main
// engine then decides the undecided atoms by the new model.
class FpBvLazySolver : public TheorySolver, public FpBvCombListener {
public:
    // An encoding's environment term and the conjunction of the side
    // constraints told with it (null when none).
    using EncodingTable = hsh::HashMap<const Term*, std::pair<const Term*, const Term*>>;

    // The combination that the private solver sees: its terms are mapped
    // back to the environment's through the encoding table.
    class FpBvEncCombination : public FpBvCombination {
    public:
        FpBvEncCombination() : table_(nullptr), combination_(nullptr) {}
        ~FpBvEncCombination() override;
        // Neither is owned.
        void set(EncodingTable* table, FpBvCombination* combination) {
            table_ = table;
            combination_ = combination;
        }
        void tell_term(const Term* t) override;
        void retract_term(const Term* t) override;
        void get_bits_value(const Term* t, std::vector<lbool>& out) override;
        void get_bits(const Term* t, std::vector<const Term*>& out) override;
        const Term* get_bit(const Term* t, std::size_t i) override;
        bool debug_has_bit(const Term* t) override;

    private:
        // The environment's term of an encoding; null when unknown.
        const Term* source(const Term* t) const;

        EncodingTable* table_;
        FpBvCombination* combination_;
    };

    // None is owned; the settings must outlive the solver. The main engine
    // may be null: approximate checks then check nothing.
    FpBvLazySolver(Configuration::Theory::Fp* config, TermManager* term_manager,
                   DpllSolver* dpll = nullptr);
    ~FpBvLazySolver() override;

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
    void retract_interface_term(const Term* t) override;
    Stats get_stats() const override;
    // p must be an FpBvProof.
    const Term* get_theory_interpolant(itp::TheoryAtomClassifier* classifier,
                                       proof::Proof* p) override;
    std::pair<proof::Proof*, proof::Proof*> split_mixed_proof(itp::TheoryAtomClassifier* classifier,
                                                              proof::Proof* p,
                                                              itp::EqItpMap& map) override;
    ExternalProof* get_external_proof(ProofManager* manager, proof::Proof* p) override;

    void set_fp_bv_combination(FpBvCombination* combination) override;
    void fp_bv_comb_notify_tell(const Term* t) override;
    void fp_bv_comb_get_bits_value(const Term* t, std::vector<lbool>& out) override;

    bool should_handle(const Term* atom) const;
    // Encodes the atom and tells the encoding, and its side constraints as
    // one unlabelled atom, to the private solver.
    void do_tell_atom(const Term* atom);
    // Encodes every pending atom not encoded yet.
    void tell_pending();
    // Assumes the encoding of lit's atom, with lit's sign, in the private
    // solver.
    bool do_assume(TheoryLit lit);
    bool has_alien_terms() const { return has_alien_terms_; }
    // Null until the first interpolant.
    const FpLazyBvInterpolator* get_interpolator() const { return interpolator_.get(); }
    bool has_bv_comb_terms() const { return private_->has_bv_comb_terms(); }
    bool has_atom(const Term* t) const { return encoder_.get_cached(t) != nullptr; }
    bool has_constraint(const Term* t) const {
        return constraint_atoms_.find(t) != constraint_atoms_.end();
    }
    void cancel_until_last() { cancel_until(static_cast<int>(trail_marks_.size()) - 1); }
    // Whether a literal of the private solver's current conflict is in lits.
    bool conflict_intersects(const hsh::HashSet<TheoryLit>& lits);

private:
    Logger& log();
    // The conjunction of the side constraints, told as an unlabelled atom;
    // null when there is none.
    const Term* tell_side_constraints(const std::vector<const Term*>& side);
    // The encoder's new bit-vector leaves get shared bits.
    void share_new_bv_terms(const Term* origin);
    // The term whose bits the private solver links to the shared bits of t,
    // whose encoding is e: e, or a copy of e when e already stands for
    // another shared term (the equality then joins side).
    const Term* shared_encoding(const Term* t, const Term* e, std::vector<const Term*>& side);
    // The environment's literal of a literal of the private solver's
    // conflict: the trail literal that assumed it, else its encoding's
    // owner; the literal itself when it has none.
    TheoryLit to_environment(TheoryLit b) const;
    bool proofs_on() const;
    // Replays the literals of the trail in the private solver and checks
    // them there within the budget of inner conflicts (0 for none).
    lbool check_trail(const std::vector<TheoryLit>& lits, std::uint64_t conflicts);
    // Whether there is a private model and it gives every trail literal its
    // sign.
    bool model_fits_trail() const;
    // The main engine's phases of the undecided atoms become their values
    // in the last private model.
    void hint_phases();

    Configuration::Theory::Fp* config_;
    DpllSolver* dpll_;
    // The number of decision levels at which an approximate check ran out of
    // its budget; approximate checks check nothing until a backjump below
    // it. -1 for none.
    int ahead_blocked_levels_;
    // The inner conflicts the next approximate check may spend.
    std::uint64_t ahead_budget_;
    // Whether the next approximate check that the private model fits gives
    // the phases again (after a restart).
    bool rehint_;
    TermManager bv_manager_;
    StdTermSimplifier simplifier_;
    FpBvEncoder encoder_;
    std::unique_ptr<bv::lazy::LazyBVSolverInterface> private_;
    std::deque<const Term*> pending_atoms_;
    // The encoder's number of encodings at each open backtrack point.
    std::vector<std::size_t> encoder_marks_;
    std::vector<TheoryLit> trail_;
    hsh::HashSet<const Term*> constraint_atoms_;
    EncodingTable encodings_;
    // The copies made by shared_encoding, by shared term.
    hsh::HashMap<const Term*, const Term*> shared_copies_;
    std::vector<std::size_t> trail_marks_;
    std::vector<std::size_t> eq_marks_;
    std::vector<TheoryLit> conflict_scratch_;
    PendingConflictEq conflict_eq_;
    hsh::HashMap<TheoryLit, TheoryEq*> eq_table_;
    std::vector<TheoryEq*> eq_trail_;
    bool has_alien_terms_;
    const Term* flag_atom_;
    const Term* last_told_;
    proof::Proof* conflict_proof_;
    std::vector<const Term*> side_scratch_;
    std::uint64_t num_checks_;
    FpBvCombination* combination_;
    FpBvEncCombination enc_combination_;
    // Of the last complete check: the trail literal that assumed each
    // literal of the private solver.
    hsh::HashMap<TheoryLit, TheoryLit> assumed_by_;
    // Made at the first interpolant.
    std::unique_ptr<FpLazyBvInterpolator> interpolator_;
};

} // namespace fp
} // namespace zent

#endif
