// The CDCL search engine: two-watched-literal propagation, first-UIP
// learning, restarts, clause-database reduction, backtrack points for
// incremental use and the engine's side of the theory interplay.
#ifndef ZENTROV_DPLL_DPLLSOLVER_H
#define ZENTROV_DPLL_DPLLSOLVER_H

#include "zentrov/clause/clause.h"
#include "zentrov/clause/lbool.h"
#include "zentrov/clause/lit.h"
#include "zentrov/dpll/intset.h"
#include "zentrov/terms/term.h"
#include "zentrov/terms/theorylit.h"
#include "zentrov/utils/configuration.h"
#include "zentrov/utils/exception.h"
#include "zentrov/utils/hashmap.h"
#include "zentrov/utils/heap.h"
#include "zentrov/utils/logger.h"
#include "zentrov/utils/reallocvector.h"
#include "zentrov/utils/terminationtest.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zent {

class TermManager;
class TheoryManager;
class DpllPreprocessor;
class AllSatModelFoundHook;

namespace proof {
class Proof;
}

namespace dpll {
class GhostFilter;
}

class DpllSolver {
    friend class DpllPreprocessor;

public:
    using Lit = dpll::Lit;
    using Clause = dpll::Clause;

    // Raised when an all-SAT hook asks the enumeration to stop.
    class interrupted : public Exception {
    public:
        explicit interrupted(const std::string& msg) : Exception(msg) {}
    };

    // A watcher of a clause in the list of the negation of one of its two
    // watched literals. Bit 0 of the clause word flags a binary clause.
    struct Watch {
        Lit blocker;
        std::uintptr_t clause_word;

        Watch(Lit blocker, Clause* c)
            : blocker(blocker),
              clause_word(reinterpret_cast<std::uintptr_t>(c) | (c->size() == 2 ? 1 : 0)) {}
        Clause* clause() const {
            return reinterpret_cast<Clause*>(clause_word & ~static_cast<std::uintptr_t>(1));
        }
        bool binary() const { return (clause_word & 1) != 0; }
    };

    struct Stats {
        std::uint64_t checks;
        std::uint64_t restarts;
        std::uint64_t decisions;
        std::uint64_t random_decisions;
        std::uint64_t propagations;
        std::uint64_t theory_propagations;
        std::uint64_t watched_clauses_visited;
        std::uint64_t binary_watched_clauses_visited;
        std::uint64_t conflicts;
        std::uint64_t theory_conflicts;
        double reserved[5];
    };

    // Larger activity first, then the smaller variable.
    struct VarOrderLt {
        const std::vector<double>* activity;
        bool operator()(int x, int y) const {
            double ax = (*activity)[x];
            double ay = (*activity)[y];
            return ax > ay || (ax == ay && x < y);
        }
    };

    // Keeps the unassigned decision variables.
    struct VarFilter {
        const DpllSolver* solver;
        bool operator()(int v) const;
    };

    // Order of the literals of every clause built during search: undefined
    // literals first, then the most recently assigned. Two defined literals of
    // different values compare equal both ways, so this is not a strict weak
    // order and nothing may rely on where true literals end up.
    class TheoryClauseLitLess {
    public:
        TheoryClauseLitLess(const DpllSolver* solver, const std::vector<int>* trail_pos)
            : solver_(solver), trail_pos_(trail_pos) {}
        bool operator()(Lit a, Lit b) const;

    private:
        const DpllSolver* solver_;
        const std::vector<int>* trail_pos_;
    };

    DpllSolver(Configuration::Dpll* config, TermManager* tm);
    DpllSolver(const DpllSolver&) = delete;
    DpllSolver& operator=(const DpllSolver&) = delete;

    // ---- Virtual operations, in slot order -----------------------------------
    virtual ~DpllSolver();
    // Maps the term to its variable, making one when needed; true when new.
    virtual bool make_proxy(const Term* t, int& var);
    // Adds a clause at any time; lits receives the label literal, and during
    // search is sorted. The clause made, or null when none was.
    virtual Clause* add_clause_inplace(std::vector<Lit>& lits, bool theory, bool tell_ghost);
    virtual bool solve();
    // Opens a backtrack point; its label variable.
    virtual int push_backtrack_point();
    // Closes the innermost point; the popped label's variable.
    virtual int pop_backtrack_point();
    virtual void build_model();
    virtual void set_frozen(int var, bool frozen);
    virtual int new_var();
    // Removes the last variable; the number of variables left.
    virtual int pop_var();
    virtual bool enqueue_theory_implications();
    virtual lbool add_theory_lemmas();
    // Makes an atom of a lemma that neither the search nor propagation
    // would satisfy into a decision.
    void decide_open_lemma_atoms(const std::vector<Lit>& lits);
    virtual void cancel_until(unsigned level);
    virtual bool solve(const std::vector<Lit>& assumptions);
    virtual void remove_clauses_containing(int var);

    // ---- Set-up, logging, statistics ----------------------------------------
    // The logger is not owned; the engine's own logger is deleted.
    void set_logger(Logger* logger, const std::string& section, const std::string& prefix);
    void set_termination_test(const TerminationTest* test) { termination_test_ = test; }
    // Starts a log line of the given level in the engine's section.
    Logger& log(int level, bool with_prefix = true);
    Stats get_stats() const;
    const Configuration::Dpll* get_config() const { return config_; }
    // Not owned. Whatever is on the trail is told to it at the next check.
    void set_theory_manager(TheoryManager* manager);
    // The theories are told the trail again from this position on, also
    // after a later backtrack or pop: for a variable whose literals the
    // theories receive only since it was assigned.
    void retell_theories_from(std::uint64_t position);
    TheoryManager* get_theory_manager() const { return theory_manager_; }

    // ---- Assignment and clauses ---------------------------------------------
    int num_vars() const { return static_cast<int>(assigns_.size()); }
    int decision_level() const { return static_cast<int>(trail_lim_.size()); }
    lbool value(Lit p) const { return assigns_[dpll::lit_var(p)] ^ dpll::lit_sign(p); }
    lbool var_value(int v) const { return assigns_[v]; }
    int level(int v) const { return level_[v]; }
    // -1 when unassigned.
    int trail_position(int v) const { return trail_pos_[v]; }
    Clause* reason(int v) const { return reason_[v]; }
    const std::vector<Lit>& get_trail() const { return trail_; }
    const std::vector<Clause*>& get_clauses() const { return clauses_; }
    const std::vector<Clause*>& get_learnts() const { return learnts_; }
    // Negations of the assumptions behind the last failed solve.
    const std::vector<Lit>& get_conflict() const { return conflict_; }
    void clear_conflict() { conflict_.clear(); }
    // -1, or the number of labels under which the clauses are unsatisfiable.
    int get_unsat_level() const { return unsat_level_; }
    bool is_decision_var(int v) const { return decision_[v] != 0; }
    // The polarity the variable is decided with; l_Undef for none.
    void set_user_polarity(int v, lbool polarity) { user_polarity_[v] = polarity; }
    lbool get_user_polarity(int v) const { return user_polarity_[v]; }
    double get_activity(int v) const { return activity_[v]; }

    bool locked(const Clause* c) const;
    void attach_clause(Clause* c);
    void detach_clause(Clause* c);
    void insert_var_order(int v);

    // ---- Search -------------------------------------------------------------
    void unchecked_enqueue(Lit p, Clause* reason);
    // The first conflicting clause, with one extra reference, or null.
    Clause* propagate();
    void new_decision_level();
    Lit pick_branch_lit();
    lbool search();
    // Learns the conflict of the last theory check, logged after `what`:
    // l_Undef when there is none, l_False when the clauses became
    // unsatisfiable.
    lbool learn_theory_conflict(const char* what);
    lbool do_solve(const std::vector<Lit>& assumptions);
    // Budgets of 0 are no budgets; l_Undef when one ran out.
    lbool solve_limited(const std::vector<Lit>& assumptions, std::uint64_t conflicts,
                        std::uint64_t propagations, std::uint64_t decisions);
    int reduce_db();
    void remove_satisfied(std::vector<Clause*>& list, int bound);
    bool simplify();
    bool add_pending_units();

    // ---- Conflict analysis --------------------------------------------------
    // Takes over one reference of confl; false when unsatisfiable at level 0.
    bool backjump_and_learn(Clause* confl);
    void analyze(Clause* confl, std::vector<Lit>& out, int& btlevel);
    void analyze_final(Lit p, std::vector<Lit>& out);
    void cla_bump_activity(Clause* c);

    // ---- Theory interplay ---------------------------------------------------
    int proxy_for_term(const Term* t) const;
    void unproxy(int var);
    // A variable of the problem is decided like any other, also when a theory
    // made it first as one it need not decide (an interface equality), and so
    // are the atoms of its lemmas.
    void set_problem_var(int var, bool b);
    // The phase branching tries first until the variable's phase is saved:
    // l_False for the negative literal.
    void set_initial_phase(int var, lbool phase) { saved_phase_[var] = phase.raw(); }
    TermManager* get_term_manager() const { return term_manager_; }
    bool is_problem_var(int var) const { return problem_vars_[var]; }
    const std::vector<const Term*>& get_var_terms() const { return var_terms_; }
    const hsh::HashMap<const Term*, int>& get_term_vars() const { return term_vars_; }
    // Hands the new trail literals to the theory layer and checks them.
    void check_theory(bool approximate);
    // The learnt clause of the theory layer's conflict, with one reference
    // for the caller.
    Clause* get_theory_conflict();
    // The reason clause of a theory-implied literal, or null when the theory
    // layer gives none.
    Clause* get_theory_reason(Lit p, bool required);
    bool pending_theory_lemmas();
    // The next lemma as engine literals; its index, 0 for none.
    unsigned next_theory_lemma(std::vector<Lit>& lits, bool& ghost_tracked, bool& permanent);
    // Theory clauses made with dpll.store_tlemmas, one reference each.
    const std::vector<Clause*>& get_stored_tlemmas() const { return stored_tlemmas_; }

    // ---- Variables and clauses for incremental use --------------------------
    void get_backtrack_points(std::vector<int>& out) const;
    std::size_t num_backtrack_points() const { return bt_labels_.size(); }
    // 0: a label was decided; 1: a label is false; 2: all labels are decided.
    int search_btpoints();
    // True when an unassigned variable, `var` or one that depends on it,
    // became a decision variable.
    bool set_decision_var(int var, bool b);
    void set_decision_var_dep(int dependent, int master);
    void add_preferred_for_branching(int var) { preferred_vars_.push_back(var); }
    // The search restarts after the current theory check (a theory whose
    // phase hints changed).
    void request_restart() { restart_requested_ = true; }
    void clear_preferred_for_branching() { preferred_vars_.clear(); }
    bool do_add_clause(std::vector<Lit>& lits, Clause*& out, bool simplify);
    bool do_add_clause(std::vector<Lit>& lits);
    bool remove_clause(Clause* c, bool retract);
    // Puts the variables that branching skipped as ghosts back into the
    // order heap.
    void restore_ghosts();
    // Null unless a ghost-filter setting is on.
    dpll::GhostFilter* get_ghost_filter() const { return ghost_filter_; }
    // Null when dpll.preprocessor.mode is 0.
    DpllPreprocessor* get_preprocessor() const { return preprocessor_; }
    int remove_clauses(const hsh::HashSet<Clause*>& set);
    int remove_learnt_clauses();
    void reset_var_order();

    // ---- Proofs --------------------------------------------------------------
    void set_proof_logging(bool on) { proof_logging_ = on; }
    // The store takes over the caller's reference of p.
    void store_proof(const Clause* c, proof::Proof* p);
    // No reference is added.
    proof::Proof* get_proof_of(const Clause* c) const;
    void delete_proof(const Clause* c);
    void store_hyp_proof(Clause* c);
    // A hypothesis unit clause for an assumed literal, made its reason.
    void create_assumption_proof(Lit p);
    // The refutation from a clause false under the labels and assumptions
    // on the trail (c may be null), or from a false label or assumption.
    void build_toplevel_conflict_proof(Clause* c);
    void build_toplevel_conflict_proof(Lit p);
    // The last refutation, or null; the engine keeps its reference.
    proof::Proof* get_unsat_proof();
    // The last refutation, one node per line, premises first; a line
    // "ERROR, NO UNSAT PROOF!" without one.
    std::ostream& print_proof(std::ostream& out);
    // Replays every resolution step from the leaves; the proof must derive
    // exactly the literals (the empty clause when lits is null). A fault is
    // reported on standard output.
    bool check_unsat_proof(proof::Proof* proof, std::vector<Lit>* lits);

    // ---- Model enumeration and models --------------------------------------------
    // Reports every model over the important variables (all when empty) to
    // the hook and blocks it; the number of models, or -2 for satisfiable.
    int allsat(AllSatModelFoundHook* hook, const std::vector<int>& important);
    bool allsat_backjump_and_learn();
    int minimize_model();
    bool model_is_good(bool allow_undefined_nondecision) const;
    std::ostream& dump_trail(std::ostream& out, bool only_proxied);
    std::ostream& dump_trail(bool only_proxied);
    // The trail literals as an SMT-LIB 2 script of one assertion each; a
    // literal of a term that is no theory atom stands for a fresh constant.
    std::ostream& dump_trail_smtlib(std::ostream& out, bool atoms_only, bool show_ghosts);
    std::ostream& dump_trail_smtlib(bool atoms_only, bool show_ghosts);
    lbool get_model_value(int var) const {
        return static_cast<std::size_t>(var) < model_.size() ? model_[var] : l_Undef;
    }
    const std::vector<lbool>& get_model() const { return model_; }
    void verify_model() {}
    void dump_bool_model();

protected:
    bool has_preprocessor() const { return preprocessor_ != nullptr; }
    // Eliminated by the DPLL preprocessor.
    bool eliminated(int v) const;
    // Eliminates again, or brings back, the eliminated variables that new
    // clauses mention, at the label levels; false when that finds the
    // clauses unsatisfiable under the labels.
    bool handle_reappeared_vars();
    // Makes a clause with the next id and the preprocessor words when needed.
    Clause* new_clause(const std::vector<Lit>& lits, bool learnt, bool theory_lemma);
    int initial_phase() const { return config_->branching_initial_phase == 1 ? 0 : 1; }
    std::uint32_t next_random();
    // Instances up to this many variables give every random decision its
    // random polarity; larger ones give it with the chance this / variables.
    static constexpr std::uint32_t random_polarity_vars = 1000;
    bool keeps_random_polarity();
    void var_bump_activity(int v);
    void update_agility(Lit p);
    unsigned compute_lbd(const Lit* lits, std::size_t n);
    bool lit_redundant(Lit p, std::uint32_t abstract_levels);
    void minimize_with_binaries(std::vector<Lit>& out);
    bool budget_exhausted() const;
    // The variable whose reason c is, or -1.
    int reason_var(const Clause* c) const;
    static int luby(int i);
    bool log_enabled(int level) const { return level <= logger_->get_verbosity(); }
    // The index in bt_labels_ of the label that scopes a theory clause over
    // these literals, or -1.
    int scoping_label(const std::vector<Lit>& lits) const;
    bool all_false_after_first(const std::vector<Lit>& lits) const;
    // Joins the scoping label to a set of literals of the theory, sorts it
    // and negates it from `first` on, dropping repeats.
    void to_theory_clause(std::vector<Lit>& set, std::size_t first);
    // Makes the theory clause of lits, learnt, with the next id.
    Clause* new_theory_clause(const std::vector<Lit>& lits);
    void learn_theory_clause(Clause* c);
    // Nothing beyond the first `head` trail literals counts as told to the
    // theories.
    void limit_theory_head(std::uint64_t head);
    bool true_in_model(Lit p) const {
        return get_model_value(dpll::lit_var(p)) == (l_True ^ dpll::lit_sign(p));
    }
    void keep_blocking_clause(Clause* c);
    // Some clause of the list has no literal true in model_.
    bool has_unsatisfied_clause(const std::vector<Clause*>* list) const;
    // Records t as the term of variable v and v as its proxy.
    void bind_proxy(const Term* t, int v);
    // The theory manager's side of a backtrack to the level.
    void cancel_theory_until(unsigned level);
    // The theory manager's side of opening and closing a backtrack point.
    void push_theory_point();
    void pop_theory_point();
    // Releases the stored theory clauses of the innermost point.
    void pop_stored_tlemmas(Lit label);
    // Forgets the decision dependencies recorded since the innermost point.
    void close_decision_deps();
    // Takes the level-0 literals above the label off the trail.
    void take_root_trail_above(Lit label);
    void replay_root_trail(const hsh::HashSet<Clause*>& removed);

    Configuration::Dpll* config_;
    std::vector<lbool> model_;
    std::vector<Lit> conflict_;

    std::uint64_t reduce_base_;
    std::uint64_t reduce_inc_;
    std::uint64_t reduce_round_;
    double reduce_fraction_;
    std::uint64_t max_learnts_;
    double max_learnts_growth_;

    int restart_strategy_;
    double restart_limit_;
    int luby_index_;
    int luby_unit_;
    double agility_;

    // Ring of the LBDs of the last learnt clauses.
    struct LbdQueue {
        ReallocVector<unsigned> buffer;
        std::uint64_t count;
        std::uint64_t capacity;
        std::uint64_t head;
        std::uint64_t tail;
        std::uint64_t sum;
        void push(unsigned x);
    };
    LbdQueue lbd_queue_;

    Stats stats_;
    std::uint64_t clauses_literals_;
    std::uint64_t learnts_literals_;
    std::uint64_t max_literals_;
    std::uint64_t tot_literals_;
    std::uint64_t learnt_tlemmas_;
    std::uint64_t solve_conflicts_;
    std::uint64_t solve_propagations_;
    std::uint64_t solve_decisions_;

    int unsat_level_;
    std::vector<Clause*> clauses_;
    std::vector<Clause*> learnts_;
    // Lemmas of this check added open over atoms that are no decisions.
    std::set<std::vector<Lit>> open_lemmas_;
    // Where propagation's search for a literal that is not false resumes in a long clause: its
    // literals from position 2 up to `from` were false, the highest of their levels was `level`,
    // opened with stamp `stamp`, in hint epoch `epoch`. While that level stays open none of them
    // is unassigned, so the search that starts there finds the literal a search from position 2
    // would. A detach drops the clause's hint; an unassignment outside cancel_until starts a new
    // epoch.
    struct ScanHint {
        std::uint32_t from = 2;
        int level = 0;
        std::uint64_t stamp = 0;
        std::uint64_t epoch = 0;
    };
    static constexpr std::uint32_t hinted_clause_size = 64;
    std::unordered_map<const Clause*, ScanHint> scan_hints_;
    std::uint64_t scan_epoch_ = 1;
    // The stamp of each open decision level (index 0 unused), new at every opening.
    std::vector<std::uint64_t> level_stamps_;
    std::uint64_t level_stamp_counter_ = 0;
    bool scan_hint_holds(const ScanHint& h) const {
        return h.epoch == scan_epoch_ && h.level <= decision_level() &&
               (h.level == 0 || level_stamps_[static_cast<std::size_t>(h.level)] == h.stamp);
    }
    double cla_inc_;
    std::vector<double> activity_;
    double var_inc_;
    ReallocVector<ReallocVector<Watch>> watches_;
    std::vector<lbool> assigns_;
    // 0 positive, 1 negative, 4 invalidated.
    std::vector<std::uint8_t> saved_phase_;
    std::vector<lbool> user_polarity_;
    std::vector<std::uint8_t> decision_;
    hsh::HashMap<int, hsh::HashSet<int>> decision_deps_;
    std::vector<std::pair<int, int>> decision_deps_undo_;
    std::vector<int> preferred_vars_;
    std::vector<Lit> trail_;
    std::vector<int> trail_pos_;
    std::vector<int> trail_lim_;
    std::vector<Clause*> reason_;
    std::vector<int> level_;
    std::uint64_t qhead_;
    std::int64_t simp_db_assigns_;
    std::int64_t simp_db_props_;
    std::vector<Lit> assumptions_;
    Heap<VarOrderLt> order_heap_;
    std::uint64_t rng_state_;
    bool simplify_originals_;
    std::vector<Lit> last_level_lits_;
    int next_clause_id_;

    bool proof_logging_;
    std::vector<Clause*> proof_only_clauses_;
    proof::Proof* learnt_proof_;
    proof::Proof* unsat_proof_;
    hsh::HashMap<int, proof::Proof*> proofs_;
    bool unsat_proof_simplified_;

    TheoryManager* theory_manager_;
    std::vector<std::uint64_t> theory_head_stack_;
    std::uint64_t theory_head_;
    // Per backtrack point: the trail prefix the theories had been told when
    // it was pushed and have not lost to a backtrack since. Popping the point
    // makes them forget the rest, so it is told again.
    std::vector<std::uint64_t> bt_theory_marks_;

    TermManager* term_manager_;
    Logger* logger_;
    bool owns_logger_;
    std::string log_section_;
    std::string log_prefix_;
    const TerminationTest* termination_test_;
    std::vector<const Term*> var_terms_;
    hsh::HashMap<const Term*, int> term_vars_;
    std::vector<bool> problem_vars_;

    std::vector<Lit> bt_labels_;
    hsh::HashSet<int> bt_label_vars_;
    bool solved_since_push_;
    // No activity has changed and no variable has left the order since it was last reset: a
    // reset would only insert the variables made since, which are in it already. Pops in a row
    // reset it once.
    bool var_order_fresh_ = false;
    std::vector<int> bt_clause_id_marks_;
    hsh::HashMap<int, unsigned> tlemma_ids_;
    std::vector<Clause*> stored_tlemmas_;
    std::vector<std::size_t> bt_tlemma_marks_;
    Clause* lazy_reason_;

    bool allsat_mode_;
    std::vector<int> allsat_vars_;
    int allsat_count_;
    AllSatModelFoundHook* allsat_hook_;
    std::vector<TheoryLit> allsat_model_;

    dpll::GhostFilter* ghost_filter_;
    std::vector<int> ghost_vars_;

    DpllPreprocessor* preprocessor_;
    bool preprocessed_;
    bool limited_;
    bool restart_requested_;
    std::uint64_t conflict_budget_;
    std::uint64_t decision_budget_;
    std::uint64_t propagation_budget_;

    // 0 unmarked, 1 marked by analysis, 2 known not redundant, 3 and 4
    // inside the binary minimisation.
    std::vector<std::uint8_t> seen_;
    std::vector<Lit> analyze_stack_;
    // The next reason position of each literal of `analyze_stack_`.
    std::vector<std::uint32_t> analyze_next_;
    // Literals marked 2 by the redundancy test of one analysis.
    std::vector<Lit> analyze_failed_;
    std::vector<Lit> analyze_toclear_;
    std::vector<Lit> learnt_clause_;
    dpll::IntSet lbd_levels_;
    // Level-0 literals with their reasons, taken off the trail while a label
    // falsified at level 0 is popped.
    std::vector<std::pair<Lit, Clause*>> saved_root_trail_;
    std::vector<Clause*> pending_clauses_;
    // While a backtrack point is popped: the clauses removed with its label.
    hsh::HashSet<Clause*>* removed_clauses_;
};

} // namespace zent

#endif
