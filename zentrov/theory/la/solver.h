// General simplex over delta-rationals with bounds pushed and popped in
// stack order, conflict explanations, bound implications, disequalities and
// rational models.
#ifndef ZENTROV_THEORY_LA_SOLVER_H
#define ZENTROV_THEORY_LA_SOLVER_H

#include "zentrov/proof/proof.h"
#include "zentrov/theory/la/dnumber.h"
#include "zentrov/theory/la/equation.h"
#include "zentrov/theory/la/laproof.h"
#include "zentrov/theory/la/tableau.h"
#include "zentrov/theory/la/varcontainers.h"
#include "zentrov/utils/hashmap.h"
#include "zentrov/utils/qnumber.h"
#include "zentrov/utils/terminationtest.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zent {
namespace la {

// The bound stack of one variable. It always holds its base element (no
// bounds); every element carries both bounds in force, so a pop restores
// them at once.
class VariableBounds {
public:
    struct BoundElement {
        std::int32_t constraint_id;
        bool is_upper;
        DNumber lower;
        DNumber upper;
    };

    VariableBounds() {
        stack_.push_back(BoundElement{-1, false, DNumber::minus_inf, DNumber::plus_inf});
    }

    void push_bounds(int id, bool is_upper, const DNumber& lower, const DNumber& upper) {
        stack_.push_back(BoundElement{id, is_upper, lower, upper});
    }
    // Never removes the base element.
    void pop() {
        if (stack_.size() > 1) {
            stack_.pop_back();
        }
    }
    const BoundElement& top() const { return stack_.back(); }
    const DNumber& lower() const { return stack_.back().lower; }
    const DNumber& upper() const { return stack_.back().upper; }
    std::size_t size() const { return stack_.size(); }
    // -1 when no lower bound is pushed.
    int get_lower_constraint_index() const;
    // Only for a finite upper bound; throws zent::Exception when none is
    // pushed (an internal error).
    int get_upper_constraint_index() const;
    std::string to_str() const;

private:
    std::vector<BoundElement> stack_;
};

// One told bound: var (kind) bound, kind 1 >=, 2 =, 3 <=, 4 !=.
struct RangeConstraint {
    // INTERNAL: no implied literal is derived from or onto the constraint.
    enum : std::uint8_t { KIND_MASK = 0x0f, INACTIVE = 0x10, IMPLIED = 0x20, INTERNAL = 0x40 };

    std::int32_t var;
    DNumber bound;
    std::uint8_t flags;
    // Telling order among all constraints.
    std::uint32_t seq;

    int kind() const { return flags & KIND_MASK; }
    bool inactive() const { return (flags & INACTIVE) != 0; }
    bool implied() const { return (flags & IMPLIED) != 0; }
    bool internal() const { return (flags & INTERNAL) != 0; }
    void set_inactive(bool on) { flags = on ? (flags | INACTIVE) : (flags & ~INACTIVE); }
    void set_implied(bool on) { flags = on ? (flags | IMPLIED) : (flags & ~IMPLIED); }
    void set_internal(bool on) { flags = on ? (flags | INTERNAL) : (flags & ~INTERNAL); }
};

class Solver {
public:
    enum Kind { LOWER = 1, EQUAL = 2, UPPER = 3, DISEQ = 4 };

    struct ImplInfo {
        std::vector<std::int32_t> reason;
        std::size_t level;
    };
    // (constraint id, variable whose bound stack grew or -1).
    using StackEntry = std::pair<std::int32_t, std::int32_t>;
    using Values = VarMap<DNumber, true, false>;

    // Visits the stack from the bottom, an equality's two entries once.
    class constraint_stack_iterator {
    public:
        constraint_stack_iterator(const std::vector<StackEntry>* stack, std::size_t index)
            : stack_(stack), index_(index) {}
        const StackEntry& operator*() const { return (*stack_)[index_]; }
        const StackEntry* operator->() const { return &(*stack_)[index_]; }
        constraint_stack_iterator& operator++() {
            std::size_t next = index_ + 1;
            if (next < stack_->size() && (*stack_)[next].first == (*stack_)[index_].first) {
                ++next;
            }
            index_ = next;
            return *this;
        }
        bool operator==(const constraint_stack_iterator& o) const { return index_ == o.index_; }
        bool operator!=(const constraint_stack_iterator& o) const { return index_ != o.index_; }

    private:
        const std::vector<StackEntry>* stack_;
        std::size_t index_;
    };

    Solver(bool proofs, int verbosity);
    Solver(const Solver&) = delete;
    Solver& operator=(const Solver&) = delete;
    ~Solver();

    // Settings its creator sets directly.
    void set_range_implication_level(int level) { range_implication_level_ = level; }
    int get_range_implication_level() const { return range_implication_level_; }
    void set_greedy_threshold(std::size_t t) { greedy_threshold_ = t; }
    void set_remove_unconstrained(bool on) { remove_unconstrained_ = on; }
    void set_proofs_enabled(bool on) { proofs_enabled_ = on; }
    bool proofs_enabled() const { return proofs_enabled_; }
    // Not owned; null for none.
    void set_termination_test(const TerminationTest* test) { termination_test_ = test; }

    // Telling: registers a constraint without activating it.
    void tell_lower_bound(int id, int var, const DNumber& c) { do_tell_bound(id, var, c, LOWER); }
    void tell_upper_bound(int id, int var, const DNumber& c) { do_tell_bound(id, var, c, UPPER); }
    void tell_equal_bound(int id, int var, const DNumber& c) { do_tell_bound(id, var, c, EQUAL); }
    void tell_diseq_bound(int id, int var, const DNumber& c) { do_tell_bound(id, var, c, DISEQ); }
    // A defining row of a slack variable (basic variable set, no constant).
    void tell_equation(int id, const Equation& eq);
    void retract_bound(int id);
    void retract_equation(int id, int var);

    // Pushing and popping, strictly last in, first out. False means a
    // conflict; the entry is on the stack all the same.
    bool push_constraint(int id);
    bool push_lower_bound(int id, const DNumber* override_bound, bool temporary);
    bool push_upper_bound(int id, const DNumber* override_bound, bool temporary);
    bool push_equal_bound(int id);
    bool push_diseq_bound(int id);
    void add_equation(int id);
    int pop_constraint();

    bool check(bool skip_disequalities);
    bool initialize();

    DNumber* get_lower_bound(int var, DNumber* out);
    DNumber* get_upper_bound(int var, DNumber* out);
    constraint_stack_iterator constraint_stack_begin() const {
        return constraint_stack_iterator(&constraint_stack_, 0);
    }
    constraint_stack_iterator constraint_stack_end() const {
        return constraint_stack_iterator(&constraint_stack_, constraint_stack_.size());
    }
    const std::vector<StackEntry>& get_constraint_stack() const { return constraint_stack_; }
    // The number of entries the stack iterator visits.
    std::size_t constraint_stack_count() const {
        return stack_visits_.empty() ? 0 : stack_visits_.back();
    }
    std::vector<int> get_constraints_on_stack() const;
    bool assert_valid(const Values& values, bool, bool) const;
    void dump_debug_status(std::ostream& os) const;
    void dump_debug_status() const;

    // Conflicts, implications and explanations.
    std::vector<std::int32_t>& get_conflict_set() { return conflict_set_; }
    proof::Proof* get_conflict_proof();
    std::vector<std::pair<std::int32_t, ImplInfo>>& get_implications() { return implications_; }
    std::size_t& num_implications() { return num_implications_; }
    std::size_t& next_implication() { return next_implication_; }
    void get_explanation(std::vector<std::int32_t>& out, int id);
    proof::Proof* get_implication_proof(int id);

    // Values and models.
    bool get_abstract_value(int var, DNumber& out);
    bool are_equal(int a, int b);
    bool get_floor_value(int var, QNumber& out);
    bool get_value(int var, QNumber& out) const;
    void clear_abstract_value_cache() { abstract_value_cache_.clear(); }
    DNumber eval_equation(const Equation& eq, Values& values, bool skip_own) const;
    // A build that fails puts back the values it started from: the caller
    // may build again without some of eqs.
    void build_model(const std::vector<Equation>& eqs);
    void adjust_model_for_disequalities(const std::vector<Equation>& eqs,
                                        std::vector<int>& out_vars);
    // False when every choice of sides fails for this separation; the
    // temporary bounds are then all popped.
    bool adjust_model_for_disequalities(std::vector<int>& out_vars, const DNumber& eps);
    // The same with a separation of its own for each active disequality, in
    // push order.
    bool adjust_model_for_disequalities(std::vector<int>& out_vars,
                                        const std::vector<DNumber>& eps);

    void get_stats(std::vector<std::pair<std::string, std::string>>& out) const;
    void print_stats(std::ostream& os) const;

    // Read by the constraint mapper and the integer layer.
    bool has_told_equation(int id) const {
        return told_equations_.find(id) != told_equations_.end();
    }
    bool has_constraint(int id) const { return constraints_.find(id) != constraints_.end(); }
    const RangeConstraint* get_constraint(int id) const;
    // A told constraint without a literal: no implication starts or ends at
    // it. Nothing for an id the solver does not know.
    void mark_internal(int id);
    // The constraint no longer counts as asserted (its bound is off).
    void clear_asserted(int id);
    VarSet& get_mutation_vars() { return mutation_vars_; }
    // Moves non-basic interface variables that share their value with
    // another one to values no interface variable has, keeping every bound
    // and the integrality of basic variables that is_int names
    // (zentrov/theory/la/modelmutation.h).
    template <class Test> void do_model_mutation(const Test& is_int);
    // Every variable of the range that is_int accepts has an integral value.
    template <class It, class Test> bool beta_is_integral(It begin, It end, const Test& is_int);
    // Every value committed so far was integral.
    bool is_beta_integral() const { return beta_integral_; }
    bool is_inconsistent() const { return inconsistent_; }
    const Tableau& get_tableau() const { return tableau_; }
    const DNumber& get_current_value(int var);
    const VariableBounds& get_bounds(int var) { return var_bounds_[var]; }
    const std::vector<std::int32_t>& get_active_diseqs() const { return active_diseqs_; }
    int get_num_pivots() const { return num_pivots_; }

private:
    void do_tell_bound(int id, int var, const DNumber& c, int kind);
    bool push_half(int id, const DNumber* override_bound, bool temporary, bool upper);
    void stack_push(int id, int var);
    void ensure_var(int v);
    bool below_lower(int v, const DNumber& value) {
        return cmp(value, var_bounds_[v].lower(), true) < 0;
    }
    bool above_upper(int v, const DNumber& value) {
        return cmp(value, var_bounds_[v].upper(), true) > 0;
    }
    bool out_of_bounds(int v, const DNumber& value) {
        return below_lower(v, value) || above_upper(v, value);
    }
    void note_violation(int r, const DNumber& value);
    // Every write of a committed value goes through here, so that
    // beta_integral_ holds for all of them.
    void save_value(int v, const DNumber& value) {
        saved_beta_[v] = value;
        if (beta_integral_ && (value.has_delta() || !value.get_r().is_integer())) {
            beta_integral_ = false;
        }
    }
    void record_tightened(int v);
    void repair_after_restore(Values& values);
    void build_model_from_current(const std::vector<Equation>& eqs);
    void drop_conflict_proof();
    void pop_temporary(int var) { var_bounds_[var].pop(); }

    // Pivoting.
    bool do_check(Values& values);
    int get_violating_basic(Values& values, std::size_t n);
    int get_nonbasic_for_pivoting(Values& values, int b, bool increase, std::size_t n);
    void pivot_and_update(int b, int e, const DNumber& t, Values& values);
    void update(int x, const DNumber& v, Values& values);
    bool move_alone(int b, int e, const DNumber& t, Values& values);
    // Sum and maximum of the entry counts of the rows.
    void row_lengths(std::size_t& total, std::size_t& longest) const;
    std::size_t greedy_threshold() const {
        return greedy_threshold_ != 0 ? greedy_threshold_ : default_greedy_threshold_;
    }

    // Conflicts and implications.
    LaHyp* get_or_create_hyp_proof(int id, bool as_lower);
    void build_conflict_set(int b, const DNumber& value, Values& values);
    std::vector<std::int32_t>& push_implication(int id, std::size_t level);
    void try_trivial_implications(int id, const RangeConstraint& r, bool as_upper);
    bool try_range_implications(int x);
    // Whether a constraint told on x is still open to a range implication.
    bool has_implication_candidate(int x) const;
    static bool may_be_implied(const RangeConstraint& r) {
        return r.inactive() && !r.implied() && !r.internal();
    }
    // Flag changes that keep the index of open constraints up to date.
    void set_inactive(int id, RangeConstraint& r, bool on);
    void set_implied(int id, RangeConstraint& r, bool on);
    void set_internal(int id, RangeConstraint& r, bool on);
    void update_open_index(int id, const RangeConstraint& r, bool was_open);
    void build_range_implication_reason(const Equation& row, int kind,
                                        std::vector<std::int32_t>& out, proof::Proof** proof_out);

    // Disequalities and models.
    void fix_after_uneliminate(const Equation& eq, const std::vector<int>& touched);
    void refresh_restored(const std::vector<int>& touched);
    bool do_check_disequalities();

    struct DiseqFrame {
        std::int32_t var;
        std::int32_t id;
        DNumber bound;
        bool at_or_above;
        bool pushed;
        std::int32_t state;
    };

    int verbosity_;
    VarMap<VariableBounds, true, false> var_bounds_;
    Values saved_beta_;
    Values cur_beta_;
    std::vector<std::int32_t> changed_vars_;
    bool beta_integral_;
    Tableau tableau_;
    bool initialized_;
    bool inconsistent_;
    int range_implication_level_;
    std::size_t greedy_threshold_;
    std::size_t default_greedy_threshold_;
    std::vector<std::int32_t> conflict_set_;
    hsh::HashSet<std::int32_t> told_equations_;
    hsh::HashMap<std::int32_t, RangeConstraint> constraints_;
    std::vector<StackEntry> constraint_stack_;
    // Per entry: the number of entries up to it that the iterator visits.
    std::vector<std::size_t> stack_visits_;
    std::vector<std::int32_t> active_diseqs_;
    VarMap<std::vector<std::int32_t>, true, true> var_constraints_;
    // The constraints told on a variable that may still be implied, by kind
    // and then by bound, so that the ones a pushed bound implies are found
    // without a scan of all of them.
    struct OpenKey {
        DNumber bound;
        std::uint32_t seq;
        std::int32_t id;
    };
    struct OpenKeyLess {
        bool operator()(const OpenKey& a, const OpenKey& b) const {
            const int c = cmp(a.bound, b.bound, true);
            return c != 0 ? c < 0 : a.seq < b.seq;
        }
    };
    using OpenSet = std::set<OpenKey, OpenKeyLess>;
    // Kept only for variables with more told constraints than a walk over
    // them costs.
    struct OpenIndex {
        OpenSet by_kind[4]; // LOWER, EQUAL, UPPER, DISEQ
        std::size_t size = 0;
        bool kept = false;
    };
    static constexpr std::size_t OPEN_INDEX_MIN_TOLD = 48;
    bool open_index_kept(int var) const {
        const std::size_t v = static_cast<std::size_t>(var);
        return v < open_index_.size() && open_index_[v].kept;
    }
    void keep_open_index(int var);
    void try_trivial_implications_by_walk(int id, const RangeConstraint& r, bool as_upper);
    std::vector<OpenIndex> open_index_;
    std::uint32_t next_seq_ = 1;
    std::vector<std::pair<std::int32_t, ImplInfo>> implications_;
    std::size_t next_implication_;
    std::size_t num_implications_;
    VarSet reason_scratch_;
    VarSet range_candidates_;
    hsh::HashMap<std::int32_t, QNumber> model_;
    int num_pivots_;
    VarSparseSet violated_basics_;
    QNumber pivot_scratch_;
    bool remove_unconstrained_;
    VarSet mutation_vars_;
    bool proofs_enabled_;
    hsh::HashMap<std::int32_t, LaHyp*> hyp_proofs_;
    std::vector<std::pair<std::int32_t, proof::Proof*>> implication_proofs_;
    proof::Proof* conflict_proof_;
    hsh::HashMap<std::int32_t, DNumber> abstract_value_cache_;
    const TerminationTest* termination_test_;
    std::vector<std::int32_t> candidate_scratch_;
    // Variables whose bounds were tightened since the last commit, and
    // whether a failed check has since put back values that may break them.
    std::vector<std::int32_t> tightened_vars_;
    std::vector<unsigned char> tightened_mark_;
    bool needs_repair_;
};

} // namespace la
} // namespace zent

#endif
