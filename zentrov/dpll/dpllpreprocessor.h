// Propositional simplification of the search engine's problem clauses:
// backward subsumption, strengthening by self-subsuming resolution and
// variable elimination by clause distribution, with the values of eliminated
// variables rebuilt in every model. Clauses carry the label of the backtrack
// point they were added under, and every simplification can be undone when
// that point is popped.
#ifndef ZENTROV_DPLL_DPLLPREPROCESSOR_H
#define ZENTROV_DPLL_DPLLPREPROCESSOR_H

#include "zentrov/clause/clause.h"
#include "zentrov/clause/lbool.h"
#include "zentrov/clause/lit.h"
#include "zentrov/dpll/occlists.h"
#include "zentrov/utils/configuration.h"
#include "zentrov/utils/heap.h"
#include "zentrov/utils/reallocvector.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

namespace zent {

class DpllSolver;

class DpllPreprocessor {
public:
    using Lit = dpll::Lit;
    using Clause = dpll::Clause;

    // The clause state kept in the clause's preprocessor word.
    enum State : std::uint32_t {
        // In the engine's problem list, watched and in the occurrence lists.
        ACTIVE = 0,
        // Removed by a variable elimination, kept in its saved lists.
        INACTIVE = 1,
        // Not needed while the backtrack point of some level exists:
        // detached and parked in that level's list.
        IGNORED = 2,
        // Satisfied but the reason of an assignment: parked and still watched.
        LOCKED = 3,
        // Gone; the last references are released lazily.
        DROPPED = 4,
    };

    // An occurrence-list entry whose clause is no longer active.
    struct OccursDeleted {
        bool operator()(const Clause* c) const;
        void drop(Clause* c) const { c->release(); }
    };

    // A step that model reconstruction undoes, newest first.
    class RewriteStep {
    public:
        RewriteStep() : active(true) {}
        virtual ~RewriteStep() {}
        virtual int type() const = 0;
        virtual void extend_model_based_on_this_rewrite() = 0;

        bool active;
    };

    // One eliminated variable with the resolvents its elimination made.
    class VariableEliminationStep : public RewriteStep {
    public:
        VariableEliminationStep(DpllPreprocessor* preprocessor, int variable)
            : preprocessor(preprocessor), variable(variable) {}
        ~VariableEliminationStep() override;
        int type() const override { return 2; }
        // Gives the variable a value that satisfies its saved clauses.
        void extend_model_based_on_this_rewrite() override;
        // Every resolvent has a literal true in the engine's model.
        bool resolvants_satisfied() const;
        // Every saved clause has a literal true in the engine's model.
        bool saved_clause_satisfied() const;

        DpllPreprocessor* preprocessor;
        int variable;
        // One reference each.
        std::vector<Clause*> resolvents;
    };

    // Cheaper elimination first: the product of the occurrence counts of
    // the two literals.
    struct ElimLt {
        const std::vector<int>* occurrences;
        int cost(int v) const {
            return (*occurrences)[2 * static_cast<std::size_t>(v)] *
                   (*occurrences)[2 * static_cast<std::size_t>(v) + 1];
        }
        bool operator()(int x, int y) const { return cost(x) < cost(y); }
    };

    using Occurrences = dpll::OccLists<Lit, ReallocVector<Clause*>, OccursDeleted>;

    // Refuses an elimination phase below 1.
    DpllPreprocessor(Configuration::Dpll::Preprocessor* settings, DpllSolver& engine);
    DpllPreprocessor(const DpllPreprocessor&) = delete;
    DpllPreprocessor& operator=(const DpllPreprocessor&) = delete;
    ~DpllPreprocessor();

    // ---- Clause bookkeeping ---------------------------------------------------
    // A problem clause or permanent theory lemma of the engine; learnt
    // clauses are ignored.
    void tell_clause(Clause* c);
    // The engine removes the clause.
    void retract_clause(Clause* c);
    void add_to_occurence_and_update_following_clause_addition(Clause* c);
    void updates_occurence_stats_following_clause_removal(Clause* c);
    // Sorts, watches and lists a clause in the engine's problem.
    void add_clause_to_problem(Clause* c);
    bool is_pending(const Clause* c) const;
    bool is_unit(const Clause* c) const;
    // 0 no true literal, 2 ignorable until the point of `level` is popped,
    // 3 locked at `level`, 4 droppable (satisfied at or below its label's
    // level, or a tautology). `unit` is the one unassigned literal when all
    // the others are false.
    int check_satsified(const Clause* c, int& level, Lit& unit) const;
    int get_number_of_active_occurences(int var) const;
    bool has_been_eliminated(int var) const {
        return static_cast<std::size_t>(var) < elim_index_.size() && elim_index_[var] != -1;
    }
    bool is_frozen(int var) const { return frozen_[var] != 0; }
    // A frozen variable is never eliminated; freezing an eliminated one
    // brings it back at the next re-elimination.
    void set_frozen(int var, bool frozen);
    bool is_pending_unit_clause(int var) const;
    bool is_bt_point(int var) const;
    // After a run that found the clauses unsatisfiable: the number of labels
    // (at most `labels`) under which they are.
    int refuted_under(int labels) const { return std::min(refuted_level_, labels); }
    // Starts a run on which refuted_under reports.
    void forget_refutation() { refuted_level_ = INT_MAX; }

    // Some eliminated variable occurs in a clause added after it left.
    bool has_reappeared_vars() const { return first_reappeared_ != -1; }
    // The eliminated variables of a clause about to be added reappear
    // already, so that the engine may assign them while it adds it.
    void note_reappearing(const std::vector<Lit>& lits);

    // ---- State transitions; `release` drops one reference ---------------------
    void make_active_clause_inactive(Clause* c, bool release);
    void make_active_clause_dropped(Clause* c, bool release);
    void make_active_clause_ignored(Clause* c, int level, bool release);
    void make_active_clause_locked(Clause* c, int level, bool release);
    void make_locked_clause_active(Clause* c);
    void make_ignored_clause_active(Clause* c);
    // True when the clause is empty or false.
    bool make_inactive_clause_active(Clause* c);
    void make_inactive_clause_ignored(Clause* c, int level);
    void make_inactive_clause_dropped(Clause* c);
    void make_ignored_clause_dropped(Clause* c);

    // ---- Subsumption and resolution -------------------------------------------
    void add_to_subsumption_queue(Clause* c);
    void gather_touched_clauses();
    // False when the clauses are unsatisfiable under the labels.
    bool backward_subsumption_check();
    bool strenghten_clause(Clause* c, Lit p);
    bool add_pending_shortend_clauses();
    // Lets the engine assert its pending unit clauses at the root, then
    // decides the labels again with propagation.
    bool add_engine_pending_units();
    void mark_satisfied_clauses_as_dropped();
    // False for a tautology; size is the resolvent's size otherwise.
    bool test_merge(const Clause* c1, const Clause* c2, int var, std::size_t& size);
    // 4 for a tautology, else the resolvent's initial state: 2 when one of
    // its literals is true, 0 otherwise.
    int merge(const Clause* c1, const Clause* c2, int var, std::vector<Lit>& out);

    // ---- Learnt clauses and clean-up ------------------------------------------
    bool should_drop_learnt_clause(const Clause* c) const;
    void clean_learnt_clauses(std::vector<Clause*>& learnts);
    // Takes the clauses that are no longer active out of the engine's
    // problem list.
    void clean_solver_database();
    Occurrences& occurrences() { return occs_; }

    // ---- Diagnostics ----------------------------------------------------------
    bool no_outstanding_units();
    bool watches_correct();
    void print_stats(double seconds, bool unsat);

    // ---- Preprocessing ----------------------------------------------------------
    // Propagates the whole trail again and decides the labels that are not;
    // false on a conflict.
    bool repropagate();
    // False when the clauses are unsatisfiable under the labels.
    bool boolean_preprocessing();
    bool boolean_preprocessing_loop();
    // False when a resolvent is false under the current assignment.
    bool eliminate(int var);
    // True when the variable stays eliminated.
    bool reeliminate(VariableEliminationStep& step, bool force, bool& unsat);
    bool perform_reelimination();
    void refine_formula_on_conflict(const Clause* c);
    void update_elim_heap(int var);
    void add_resolvant(Clause* c);
    // True when a clause brought back is empty or false.
    bool return_saved_clauses(int var);
    void reset_elimination_stats();

    // ---- Models -----------------------------------------------------------------
    void extend_model();
    void extend_model_with_assignment(Lit p);

    // ---- Incremental use ----------------------------------------------------------
    void flush_elimination_queue();
    void flush_model_reconstruction_stack();
    void push_backtrack_point();
    void pop_backtrack_point();
    void update_ignored_clauses_following_a_pop(int label_var);
    void flush_pending_shortend_clauses(int label_var);
    void flush_subsumtion_queue_of_clauses_to_be_deleted(int label_var);
    void flush_occurence_and_remove_references_containing(int label_var);
    void delete_resolvents_containing(int label_var);
    void delete_saved_clauses_containing(int label_var);
    void new_var();
    void pop_var();

    // ---- Inspection -------------------------------------------------------------
    static State state(const Clause* c) { return static_cast<State>(c->preprocessor_state()); }
    static int label(const Clause* c) { return c->preprocessor_value(); }
    const std::vector<VariableEliminationStep*>& elimination_steps() const { return elim_steps_; }
    const std::vector<RewriteStep*>& reconstruction_stack() const { return recon_stack_; }
    const std::vector<Clause*>& saved_clauses(int var, bool positive) const {
        return positive ? saved_pos_[var] : saved_neg_[var];
    }
    const std::vector<std::vector<Clause*>>& level_lists() const { return level_lists_; }
    int occurrence_count(Lit p) const { return occ_counts_[static_cast<std::size_t>(p)]; }
    bool is_declined(int var) const { return declined_[var] != 0; }

    struct Stats {
        std::uint64_t elimination_calls;
        std::uint64_t eliminated_vars;
        std::uint64_t half_checks;
        std::uint64_t full_checks;
        std::uint64_t subsumed;
        std::uint64_t provisional_subsumed; // nothing counts it
        std::uint64_t strengthened_lits;
        std::uint64_t resolvants_removed; // nothing counts it
        std::uint64_t clauses_added;
        std::uint64_t clauses_removed;
        std::uint64_t reelimination_calls;
        std::uint64_t not_reappeared;
        std::uint64_t reeliminated;
        std::uint64_t not_reeliminated;
    };
    const Stats& get_stats() const { return stats_; }

private:
    using ClauseList = std::vector<Clause*>;

    // The resolvents of every pair of a clause of `pos` with one of `neg`
    // that is no tautology, counted or (with `step`) made.
    bool count_resolvents(const ClauseList& pos, const ClauseList& neg, int var, std::size_t& count,
                          std::size_t limit);
    void make_resolvents(const ClauseList& pos, const ClauseList& neg, int var,
                         VariableEliminationStep& step, bool* conflict);
    void change_state(Clause* c, State s) { c->set_preprocessor_state(s); }
    void detach_if_watched(Clause* c);
    bool all_false(const Clause* c) const;
    // Exactly one literal open and the others false.
    bool one_open_rest_false(const Clause* c) const;
    // The value a clause may be dropped or parked on: none for an
    // eliminated variable, which the model extension sets.
    lbool stable_value(Lit p) const;
    // Marks an eliminated variable that occurs in a clause again.
    void note_reappeared(int var);
    // Records that the clause is false under the trail, and so the clauses
    // unsatisfiable under the labels up to the highest level of its
    // literals; false.
    bool refuted(const Clause* c);
    bool refuted_at(int level);
    // Engine propagation; false with the conflict recorded.
    bool propagate_or_refute();
    int reappeared_index(int var) const;
    // The distinct literals of c.
    const std::vector<Lit>& distinct_lits(const Clause* c) const;
    // Takes clauses labelled with the variable out of a list, releasing one
    // reference of each; a locked one longer than one literal is detached.
    void drop_labelled(ClauseList& list, int label_var, bool detach_locked);

    Configuration::Dpll::Preprocessor* settings_;
    DpllSolver& engine_;
    Occurrences occs_;
    Stats stats_;
    int first_reappeared_;
    int last_reappeared_;
    int reeliminating_var_;
    // The lowest decision level at which a run found a clause false.
    int refuted_level_;
    std::size_t processed_trail_pos_;
    int vars_at_last_preprocessing_;
    // Per literal code; never shrunk, so that stale heap entries still
    // compare.
    std::vector<int> occ_counts_;
    Heap<ElimLt> elim_heap_;
    std::vector<VariableEliminationStep*> elim_steps_;
    std::vector<ClauseList> saved_pos_;
    std::vector<ClauseList> saved_neg_;
    // One list for level 0 and one per backtrack point.
    std::vector<ClauseList> level_lists_;
    std::vector<int> elim_index_;
    ClauseList pending_units_;
    ClauseList pending_shortened_;
    // One reference per entry.
    ClauseList subsumption_queue_;
    std::vector<RewriteStep*> recon_stack_;
    std::vector<char> frozen_;
    std::vector<char> declined_;
    std::vector<char> touched_;
    unsigned grow_limit_;
    unsigned clause_size_limit_;
    unsigned subsumption_size_limit_;
    // Scratch: a mark per literal code, and the distinct literals of a clause.
    std::vector<char> lit_marks_;
    mutable std::vector<Lit> distinct_;
};

} // namespace zent

#endif
