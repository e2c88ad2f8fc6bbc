// The integer layer of the linear-arithmetic solver: integrality of the
// rational model, elimination of integer equalities, branch-and-bound
// clauses (plain or from cuts) and integer models.
#ifndef ZENTROV_THEORY_LA_LAZSOLVER_H
#define ZENTROV_THEORY_LA_LAZSOLVER_H

#include "zentrov/clause/lbool.h"
#include "zentrov/proof/proof.h"
#include "zentrov/terms/theorylit.h"
#include "zentrov/theory/la/constraintmapper.h"
#include "zentrov/theory/la/diophantine.h"
#include "zentrov/theory/la/freshvar.h"
#include "zentrov/theory/la/lazequation.h"
#include "zentrov/theory/la/linearterm.h"
#include "zentrov/theory/la/solver.h"
#include "zentrov/utils/configuration.h"
#include "zentrov/utils/hashmap.h"
#include "zentrov/utils/logger.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zent {
class TermManager;
class Term;
class TerminationTest;

namespace itp {
class AtomClassifier;
}

namespace laz {

class Solver {
public:
    using Stats = std::vector<std::pair<std::string, std::string>>;

    struct Equation_hash_eq {
        std::uint64_t operator()(const Equation& e) const;
        bool operator()(const Equation& a, const Equation& b) const;
    };

    // One level of the internal branch and bound: a taken branch's id is
    // made negative; var 0 for a branch on a cut.
    // The search keeps one per level. Its conflict set is the run of
    // sorted ids of bb_conflict_ids_ from conflicts up to the next level's.
    struct BBFrame {
        int var;
        int left;
        int right;
        std::uint32_t conflicts;
    };

    // Violated integer variables right after branching on a variable, summed
    // per side, with the number of samples.
    struct BBVarScore {
        std::uint64_t left_violated = 0;
        std::uint64_t right_violated = 0;
        std::uint64_t left_count = 0;
        std::uint64_t right_count = 0;
        double operator()() const;
    };

    Solver(Configuration::Theory::La* config, TermManager* mgr, Logger* logger, la::Solver* solver,
           la::LinearTermMapper* term_mapper, la::ConstraintMapper* constraint_mapper);
    Solver(const Solver&) = delete;
    Solver& operator=(const Solver&) = delete;
    ~Solver();

    void set_logger(Logger* logger) { logger_ = logger; }
    void set_termination_test(const TerminationTest* test);
    void notify_pushed_constraint(int c);
    void pop_constraint(int c);
    void retract_constraint(int c);
    void set_linear_term(int c, const la::LinearTerm& lt) { linear_terms_[c] = lt; }

    bool check_equalities();
    // Eliminates the solved equalities from the asserted integer
    // inequalities, tightens their bounds and, when allowed, runs the
    // internal branch and bound. l_True: integral model; l_False: conflict.
    // The split atoms are passed over: other constraints of the stack imply
    // them.
    lbool check_substitute_equalities(const hsh::HashSet<TheoryLit>& split_atoms,
                                      bool allow_internal_bb);
    int find_in_tightening_cache(int c) const;
    // Takes over one reference of proof.
    proof::Proof* get_tightening_proof(proof::Proof* proof);

    // The internal branch and bound: 1 integral model, -1 conflict, 0 no
    // decision; limit 0 for no limit on the branches. A search that runs
    // out of memory or spends its budget of pivots is undecided.
    int internal_bb(const hsh::HashSet<TheoryLit>& split_atoms, std::uint64_t limit);
    bool internal_bb_init(const hsh::HashSet<TheoryLit>& split_atoms);
    bool internal_bb_branch(bool use_proof_cuts);
    int internal_bb_pick_variable();
    void internal_bb_reduce_lattice();
    bool internal_bb_branch_on_form(BBFrame& frame);
    bool internal_bb_model_is_integral();
    void internal_bb_deinit();
    // Always true: either the model is integral or a clause is pending.
    bool branch_and_bound(const hsh::HashSet<TheoryLit>& split_atoms,
                          itp::AtomClassifier* classifier);
    bool get_branch_and_bound_clause(std::vector<const Term*>& out, bool* extended);
    // The equations of the last substitution check leave the stack with
    // this check: the variables they substituted are not read through them
    // later, so branch and bound asks their own values to be integral.
    void substitution_leaves_with_the_check() { substitution_covers_ = false; }

    bool model_is_integral();
    bool model_is_integral(bool full);
    void build_model(const std::vector<la::Equation>& eqs);
    bool get_model_value(int v, QNumber& out);
    bool get_abstract_model_value(int v, la::DNumber& out);
    bool equal_in_model(int a, int b);
    void build_abstract_model(const hsh::HashSet<const Term*>& terms);

    bool get_conflict(std::vector<int>& out);
    proof::Proof* get_conflict_proof();
    void get_stats(Stats& out) const;

    const la::LinearTerm& get_linear_term(int c);
    // Null when c has no integer equation.
    const Equation* get_equation(int c);
    bool constr_is_int(int c);
    const Term* get_term(const QNumber& q);
    const Term* get_term_for_var(int v);

    // Steps of the cuts from proofs.
    void identify_defining_constraints(la::Solver& simplex);
    bool defining_constraints_infeasible();
    bool good_unsat_proof();
    bool compatible_unsat_proof(itp::AtomClassifier* classifier);
    bool eval_to_zero(la::Solver& simplex, const Equation& e);
    void build_branch_and_bound_clause_from_var();
    void build_branch_and_bound_clause_from_unsat_proof();
    void build_branch_and_bound_clause_from_defining_constraint();
    void mark_extended_bb_constraint(const Term* atom);
    bool equation_is_good_for_bb(int v);
    bool var_is_good_for_bb(int v);

    const QNumber& get_alpha() const { return alpha_; }
    const Equation& get_cut() const { return cut_; }
    const QNumber& get_cut_gcd() const { return cut_gcd_; }
    int get_model_state() const { return model_state_; }
    const DiophantineSystem& get_dioph() const { return dioph_; }
    const std::vector<std::pair<int, std::vector<int>>>& get_one_sided() const {
        return one_sided_;
    }
    la::Solver* get_bb_solver() const { return bb_solver_.get(); }
    const std::vector<int>& get_violated() const { return violated_; }
    hsh::HashMap<int, BBVarScore>& get_scores() { return scores_; }

private:
    enum Stat {
        EQ_CONFLICTS,
        TIGHTENING_CONFLICTS,
        IBB_CALLS,
        IBB_TIMEOUTS,
        IBB_CONFLICTS,
        IBB_BRANCHES,
        NORMAL_BB,
        EXTENDED_BB,
        NUM_STATS
    };

    Logger& log(int level) { return (*logger_)("LAZ") << loglevel(level) << "LAZ - "; }
    bool is_int_var(int v) const;
    static bool integral(const la::DNumber& d) { return !d.has_delta() && d.get_r().is_integer(); }
    void record_dioph_conflict();
    // A constraint that closes a pinned pair (its row's lower bound equals
    // its upper bound) stands for the pair's equality in dioph; its ids
    // here gain the pair's other constraint. The keys of riding pins are
    // replaced by their constraints.
    void add_pin_partners(std::vector<int>& ids) const;
    // One bound of the rows the substitution check reached: stack position,
    // constraint and the constraint of the row (its tightened one, or
    // itself when the substitution left it alone).
    struct SubstitutedRow {
        int pos;
        int c;
        int row;
    };
    // Rows that the substitution turned into one row pinned from both
    // sides join dioph as equalities, keyed by the later constraint when it
    // lies above every equation of dioph, else riding on the constraint of
    // the last one. 1 dioph gained one, -1 conflict (in conflict_), 0
    // nothing new.
    int add_substituted_pins(const std::vector<SubstitutedRow>& rows,
                             const std::vector<int>& stack);
    // The pseudo-random generator: one step, then an index below n (n > 0)
    // or a coin.
    std::uint64_t rng_step();
    unsigned rng_choice(unsigned n);
    bool rng_coin();
    const Term* sum_term(const la::Equation& eq, int skip);
    void map_both(const Term* atom, hsh::HashSet<int>& into);
    // A constraint id without literal for lt, remembered for the run.
    int new_bb_constraint(const la::LinearTerm& lt);
    // The two branches of f on its variable, told to the private simplex;
    // their linear terms are kept only when the search reads them back.
    void new_bb_var_branches(BBFrame& f, const QNumber& floor);
    la::LinearTerm bb_branch_term(const BBFrame& f, int id);
    // Adds ids to the conflict set of bb_conflict_ids_ starting at from, the
    // last one.
    void add_bb_conflicts(std::size_t from, const std::vector<int>& ids);
    void take_bb_conflict(BBFrame& frame, int branch);
    int internal_bb_search(const hsh::HashSet<TheoryLit>& split_atoms, std::uint64_t limit);
    void release_bb_proofs();
    void map_conflict_to_sources(const std::vector<std::int32_t>& ids);
    // Each distinct constraint of the simplex stack, front to back.
    std::vector<int> stack_constraints() const;
    bool is_split_atom(int c, const hsh::HashSet<TheoryLit>& split_atoms) const;
    bool covers_eliminated(const hsh::HashSet<TheoryLit>& split_atoms);
    // x's value in s, or fixed_values when given and present; false
    // without one.
    bool bb_value(la::Solver& s, int x, QNumber& out, bool use_fixed);
    // Builds the model of the internal search once, when it is found.
    void settle_bb_model();
    bool bb_model_value(int v, QNumber& out);
    // v from its row: the sum of the row is zero.
    bool bb_row_value(int v, const la::Equation& row, QNumber& out);
    // The settled model of the internal search satisfies every constraint
    // of the stack.
    bool bb_model_holds();
    // Values for the one-sided variables, the last dropped first.
    void fix_one_sided();

    Configuration::Theory::La* config_;
    TermManager* mgr_;
    Logger* logger_;
    la::Solver* solver_;
    la::LinearTermMapper* term_mapper_;
    la::ConstraintMapper* constraint_mapper_;
    std::unique_ptr<TermMapperFreshVarProvider> var_provider_;
    const TerminationTest* termination_test_;
    bool proofs_enabled_;
    proof::Proof* conflict_proof_;
    bool proof_set_;
    std::vector<int> violated_;
    std::vector<int> candidate_eqs_;
    hsh::HashMap<int, Equation*> equations_;
    hsh::HashMap<int, Equation*> defining_;
    QNumber alpha_;
    DiophantineSystem dioph_;
    int model_state_;
    bool dioph_changed_;
    int processed_upto_;
    // Cuts are tried on the first branch-and-bound call and on every
    // period-th one after it: each try costs a Diophantine check of the
    // defining constraints, and a cut adds a row to the tableau.
    int cuts_countdown_;
    int cuts_period_;
    bool branch_on_equations_;
    DiophantineSystem defining_system_;
    std::vector<int> proof_ids_;
    Equation cut_;
    QNumber cut_gcd_;
    std::vector<const Term*> pending_clause_;
    bool clause_extended_;
    hsh::HashSet<int> plain_bb_constraints_;
    hsh::HashSet<int> extended_bb_constraints_;
    std::vector<int> conflict_;
    std::vector<QNumber> conflict_coeffs_;
    struct QNumberHash {
        std::size_t operator()(const QNumber& q) const {
            return static_cast<std::size_t>(q.hash());
        }
    };
    hsh::HashMap<QNumber, const Term*, QNumberHash> numerals_;
    hsh::HashMap<int, la::LinearTerm> linear_terms_;
    hsh::HashMap<int, int> tightening_cache_;
    // The tightened forms made of each constraint, by their sum and bound:
    // a substitution that gives a form again takes its constraint again, so
    // that a search whose substitutions keep changing does not add a
    // constraint at each change. tightened_of_ names the constraint of each.
    hsh::HashMap<int, hsh::HashMap<Equation, int, Equation_hash_eq, Equation_hash_eq>>
        tightened_forms_;
    hsh::HashMap<int, int> tightened_of_;
    hsh::HashMap<int, std::vector<int>> sources_;
    // Tightened constraints pushed by the running substitution check.
    hsh::HashSet<int> pushed_tightened_;
    // The last substitution check left an assignment that satisfies every
    // tightened constraint, and every asserted inequality over an eliminated
    // variable has one: the eliminated variables may take their values from
    // the equalities.
    bool substitution_covers_;
    // The internal problem had the eliminated variables substituted away:
    // its model gives them no values of their own.
    bool bb_substituted_;
    // Pin keys (constraints standing for an equality of dioph that two
    // bounds make) and the other constraints the equality rests on.
    hsh::HashMap<int, std::vector<int>> pin_partner_;
    // A pin whose rows lie below the last equation of dioph rides on a
    // constraint of the stack: its key is the id of no constraint (counted
    // down from the largest int), and it leaves dioph with that constraint.
    hsh::HashMap<int, int> pin_anchor_;
    std::vector<int> free_pin_keys_;
    int next_pin_key_;
    std::vector<std::pair<int, std::vector<int>>> one_sided_;
    hsh::HashMap<int, QNumber> fixed_values_;
    // Every value of the integral model of the internal search, once read:
    // the abstract model and the model give the same ones.
    hsh::HashMap<int, QNumber> bb_values_;
    bool bb_model_settled_ = false;
    // The last internal search crept to its branch limit.
    bool bb_hit_limit_ = false;
    // The floor each variable was last branched at in the running search,
    // and the branches that moved it by at most one.
    hsh::HashMap<int, QNumber> bb_last_floor_;
    std::uint64_t bb_creep_steps_ = 0;
    hsh::HashSet<int> bb_rows_in_progress_;
    std::uint64_t stats_[NUM_STATS];
    // Both grow with the depth of the search, without copying the levels
    // already made.
    std::deque<BBFrame> frames_;
    std::deque<int> bb_created_;
    std::vector<int> bb_conflict_ids_;
    // The cuts or proofs of the running search read the linear terms of its
    // branches.
    bool bb_keeps_terms_ = false;
    hsh::HashMap<int, BBVarScore> scores_;
    std::unique_ptr<la::Solver> bb_solver_;
    // The private simplex's termination test while a search runs on a
    // budget of pivots (bb_pivot_limit_ above 0).
    std::unique_ptr<TerminationTest> bb_budget_;
    long bb_pivot_limit_ = 0;
    // Pivots of the private simplex left to the searches made while dioph
    // holds no equation (check_substitute_equalities).
    static constexpr long kUnequatedPivots = 64;
    long unequated_pivots_left_ = kUnequatedPivots;
    std::unique_ptr<la::ConstraintMapper> bb_constraint_mapper_;
    std::vector<int> bb_constraints_;
    // y = U^-1 x for the integer variables of the internal search, U
    // unimodular from a reduced basis of their columns: integral x is
    // integral y, and the search branches on y. The squared length of each
    // reduced column goes beside its form.
    std::vector<la::LinearTerm> bb_forms_;
    std::vector<QNumber> bb_form_lengths_;
    bool bb_use_forms_ = true;
    // The internal search copies the constraints as asserted, without the
    // substitution of the eliminated equalities.
    bool bb_plain_ = false;
    // The last internal search ran over substituted constraints.
    bool bb_substitution_used_ = false;
    hsh::HashMap<int, proof::Proof*> bb_proofs_;
    std::uint64_t rng_state_;
    hsh::HashSet<Equation, Equation_hash_eq, Equation_hash_eq> used_cuts_;
    hsh::HashMap<int, std::pair<QNumber, std::vector<QNumber>>> tightening_proof_info_;
    hsh::HashMap<proof::Proof*, proof::Proof*> proof_memo_;
};

} // namespace laz
} // namespace zent

#endif
