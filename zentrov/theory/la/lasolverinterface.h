// The linear-arithmetic theory solver of the search: it maps atoms to
// constraints of the simplex solver, queues assumptions until a check,
// splits equalities into two inequalities by lemmas, explains conflicts and
// implied literals, takes part in theory combination and hands its proofs
// to the interpolator.
#ifndef ZENTROV_THEORY_LA_LASOLVERINTERFACE_H
#define ZENTROV_THEORY_LA_LASOLVERINTERFACE_H

#include "zentrov/dpll/theorysolver.h"
#include "zentrov/theory/la/constraintmapper.h"
#include "zentrov/theory/la/equation.h"
#include "zentrov/theory/la/lazsolver.h"
#include "zentrov/theory/la/linearterm.h"
#include "zentrov/theory/la/solver.h"
#include "zentrov/utils/configuration.h"
#include "zentrov/utils/hashmap.h"

#include <cstdint>
#include <deque>
#include <iosfwd>
#include <memory>
#include <utility>
#include <vector>

namespace zent {

namespace la {
class LaItpMapper;
class Interpolator;
} // namespace la

// Hash and equality of interface equalities by their ordered term pair.
struct TheoryEq_eq {
    std::size_t operator()(const TheoryEq& e) const {
        return static_cast<std::size_t>((e.lhs->get_id() << 20) ^ e.rhs->get_id());
    }
    bool operator()(const TheoryEq& a, const TheoryEq& b) const {
        return a.lhs == b.lhs && a.rhs == b.rhs;
    }
};

class LaSolverInterface : public TheorySolver {
public:
    LaSolverInterface(Configuration::Theory::La* config, TermManager* term_manager);
    ~LaSolverInterface() override;

    const char* get_name() const override { return "la"; }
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
    bool check(bool approx) override;

    void get_conflict(std::vector<TheoryLit>& out) override;
    proof::Proof* get_conflict_proof() override;
    TheoryLit get_next_implied() override;
    bool get_explanation(TheoryLit lit, bool required, std::vector<TheoryLit>& out) override;
    proof::Proof* get_implied_proof(TheoryLit lit) override;
    bool has_lemmas() override;
    LemmaResult get_lemma(std::vector<TheoryLit>& out) override;
    proof::Proof* get_lemma_proof(void* key) override;
    void retract_lemma(void* key) override;

    void build_model() override;
    const Term* get_model_value(const Term* t) override;
    void build_abstract_model() override;
    bool equal_in_model(const Term* a, const Term* b) override;
    void hold_abstract_model(bool hold) override;
    const void* held_model_key(const Term* t) override;
    bool is_alien(const Term* t) override;
    void notify_interface_term(const Term* t) override;
    void retract_interface_term(const Term* t) override;
    bool is_interesting_interface_equality(const Term* a, const Term* b) override;

    Stats get_stats() const override;
    void print_extra_stats(std::ostream& out) const;

    const Term* get_theory_interpolant(itp::TheoryAtomClassifier* classifier,
                                       proof::Proof* p) override;
    std::pair<proof::Proof*, proof::Proof*> split_mixed_proof(itp::TheoryAtomClassifier* classifier,
                                                              proof::Proof* p,
                                                              itp::EqItpMap& map) override;
    ExternalProof* get_external_proof(ProofManager* manager, proof::Proof* p) override;

    bool should_handle(const Term* atom) const;
    bool check_int(const la::LinearTerm& lt) const;
    // The integer layer is not built yet: a problem that needs it is
    // refused at its complete check (see check).
    void create_laz_solver_if_needed();
    // Pops the newest constraint from the simplex and the integer layer.
    int pop_from_simplex();
    void push_euf_fragment();
    void retract_internal_constraints_upto(int c);
    bool check_nonlinear_model();
    // Raises "sat, but with non-linear terms" when the model does not hold
    // for the non-linear terms; true otherwise.
    bool check_nonlinear_terms();

    la::Solver& get_simplex() { return *solver_; }
    la::LinearTermMapper& get_term_mapper() { return term_mapper_; }
    la::Interpolator* get_interpolator() const { return interpolator_.get(); }

protected:
    // Bits of a split equality's SplitInfo; a <= atom of a split lemma holds
    // its equality's address instead (bit 0 clear).
    enum : std::uintptr_t { SPLIT = 1, WITHHELD = 2 };
    using SplitInfo = std::uintptr_t;

    // The reason of an implied constraint and its proof.
    struct Expl {
        std::vector<int> ids;
        proof::Proof* proof = nullptr;
    };

    // Equalities waiting for their split lemma, each once.
    class EqToSplitList {
    public:
        void push_back(const Term* e) {
            if (members_.insert(e).second) {
                order_.push_back(e);
            }
        }
        bool empty() const { return order_.empty(); }
        bool contains(const Term* e) const { return members_.find(e) != members_.end(); }
        const Term* pop_back();
        void erase(const Term* e);
        const std::vector<const Term*>& terms() const { return order_; }

    private:
        std::vector<const Term*> order_;
        hsh::HashSet<const Term*> members_;
    };


    Logger& log(int level) { return TheorySolver::log(level, "LA"); }
    void release_current_proof();
    bool is_alien_side(const Term* t);
    bool is_const_or_ite(const Term* t) const;
    bool is_numeral(const Term* t) const;
    bool is_arith(const Term* t) const;
    // The value of a linear term over mapped variables; false when a leaf
    // has no variable.
    bool linear_model_value(const Term* t, QNumber& out);
    bool positive_only(const Term* atom) const;
    // Pushes c into the simplex, counting it in the current level.
    bool push_to_simplex(int c);
    // Pushes the waiting constraints in order, up to the first the simplex refuses.
    void push_pending();
    // The split atoms of the simplex stack that other constraints there
    // imply: their equality, or the negation of the other atom of their
    // split. A split atom assumed without its lemma binds like any other.
    void implied_split_atoms(hsh::HashSet<TheoryLit>& out);
    // Appends the literals of the constraint ids to out, replacing interface
    // equalities by their own reasons; with proofs, chains their proofs to
    // the one held in *p. Stops, answering false, once out outgrows limit.
    bool ids_to_lits(const std::vector<int>& ids, std::vector<TheoryLit>& out, proof::Proof** p,
                     std::size_t limit);
    void drop_iface_eq(int c);
    int total_pushed() const;
    // Takes out of the simplex and the queues what was assumed since the
    // last backtrack point: the engine tells it again.
    void forget_since_backtrack_point();
    void ensure_interpolator();

    Configuration::Theory::La* config_;
    std::unique_ptr<la::Solver> solver_;
    la::LinearTermMapper term_mapper_;
    la::ConstraintMapper constraint_mapper_;
    std::vector<int> level_push_counts_;
    int pushed_at_level_;
    // The sum of level_push_counts_.
    int pushed_below_level_ = 0;
    hsh::HashMap<const Term*, SplitInfo> split_info_;
    bool has_int_;
    bool last_check_sat_;
    hsh::HashMap<int, Expl> explanations_;
    int last_implied_;
    std::deque<int> pending_;
    std::deque<int> delayed_;
    int delayed_levels_;
    std::vector<std::pair<const Term*, int>> told_atoms_;
    EqToSplitList eqs_to_split_;
    std::uint64_t num_eq_splits_;
    std::vector<TheoryLit> unit_lemmas_;
    // The constraint of each propagated equality, pushed whenever the equality is propagated,
    // whether an atom of the same sides exists or not.
    hsh::HashMap<TheoryEq, int, TheoryEq_eq, TheoryEq_eq> iface_constraints_;
    hsh::HashMap<int, TheoryEq*> iface_eqs_;
    TheoryEq* false_iface_eq_;
    bool has_alien_;
    int alien_since_;
    std::vector<la::Equation> model_diseqs_;
    // Differences of interface variables the abstract model kept apart,
    // kept apart in the model where the delayed constraints allow it.
    std::vector<la::Equation> model_apart_;
    // The integer layer's abstract values read while the model is held, by
    // variable (the flag: it has one).
    bool model_held_ = false;
    hsh::HashMap<int, std::pair<bool, la::DNumber>> held_values_;
    // The variables of the terms asked for while the model is held, with
    // their entries in held_values_ (whose nodes stay put).
    struct HeldTerm {
        int var;
        const std::pair<bool, la::DNumber>* value;
    };
    hsh::HashMap<const Term*, HeldTerm> held_terms_;
    const Term* last_held_term_ = nullptr;
    HeldTerm last_held_{0, nullptr};
    const HeldTerm& held_term(const Term* t);
    // One entry per value among the held values: the keys of the terms.
    hsh::HashMap<la::DNumber, char, la::DNumberHash, la::DNumberEq> held_keys_;
    bool euf_fragment_;
    int fragment_broken_by_;
    std::deque<int> fragment_queue_;
    int fragment_levels_;
    proof::Proof* current_proof_;
    // A branch-and-bound clause of the integer layer not yet handed out.
    std::vector<const Term*> bb_clause_;
    hsh::HashSet<TheoryLit> split_atoms_;
    hsh::HashSet<const Term*> interface_terms_;
    std::unique_ptr<la::LaItpMapper> itp_mapper_;
    std::unique_ptr<la::Interpolator> interpolator_;
    // The integer layer, created when an integer variable first matters.
    std::unique_ptr<laz::Solver> laz_;
    std::uint64_t la_conflicts_;
    std::uint64_t laz_conflicts_;
    std::uint64_t laz_checks_;
    // The delayed constraints a complete check pushed, popped again when it
    // ends.
    int delayed_pushed_;
    // Per backtrack point: the constraints pushed and the queue lengths,
    // lowered by a backjump below the point.
    struct BacktrackMark {
        int pushed;
        std::size_t delayed;
        std::size_t fragment;
    };
    std::vector<BacktrackMark> bt_marks_;
};

} // namespace zent

#endif
