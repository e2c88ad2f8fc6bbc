// Telling, pushing and popping of constraints, and the check with its
// commit and restore.
#include "zentrov/theory/la/solver.h"

#include "zentrov/utils/exception.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

namespace zent {
namespace la {

// Keeps the told constraints, the stack of pushed ones and the bounds in force for a simplex
// solver. Telling only records a constraint; pushing tightens the variable's bounds, moving a
// non-basic variable at once but merely marking a basic one as violated. The check then repairs
// the working values in cur_beta_ and either commits them to saved_beta_ or puts the committed
// ones back. Pops must mirror pushes, so each push that is not temporary leaves a stack entry,
// even when it fails or changes no bound.
int VariableBounds::get_lower_constraint_index() const {
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
        if (!it->is_upper) {
            return it->constraint_id;
        }
    }
    return -1;
}

// Searches from the top, so it names the upper element pushed last. Since push_half adds only
// tighter bounds, that is the one in force. The base element counts as a lower one, so without a
// pushed upper bound the search runs out and throws.
int VariableBounds::get_upper_constraint_index() const {
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
        if (it->is_upper) {
            return it->constraint_id;
        }
    }
    throw Exception("la::VariableBounds: no upper bound pushed");
}

std::string VariableBounds::to_str() const {
    std::string s = "{ ";
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
        s += '<';
        s += std::to_string(it->constraint_id);
        s += ',';
        s += it->is_upper ? '1' : '0';
        s += ',';
        s += it->lower.to_str();
        s += ',';
        s += it->upper.to_str();
        s += "> ; ";
    }
    // Drops the last "; " separator. The base element guarantees at least one entry, so there are
    // always two characters to cut.
    s.resize(s.size() - 2);
    s += "} ";
    return s;
}

// A greedy_threshold_ of 0 means that none was set, and greedy_threshold() then falls back to the
// default, which stays 20 until initialize() adapts it to the tableau.
Solver::Solver(bool proofs, int verbosity)
    : verbosity_(verbosity), beta_integral_(true), tableau_(verbosity), initialized_(false),
      inconsistent_(false), range_implication_level_(0), greedy_threshold_(0),
      default_greedy_threshold_(20), next_implication_(0), num_implications_(0), num_pivots_(0),
      remove_unconstrained_(true), proofs_enabled_(proofs), conflict_proof_(nullptr),
      termination_test_(nullptr), needs_repair_(false) {}

// The solver holds a reference on each cached proof and gives it back here; implication proofs
// still listed were never popped.
Solver::~Solver() {
    drop_conflict_proof();
    for (auto& entry : hyp_proofs_) {
        entry.second->unref();
    }
    for (auto& entry : implication_proofs_) {
        entry.second->unref();
    }
}

// Clearing the pointer makes a second call harmless, so both the destructor and a new conflict can
// call this without knowing whether a proof exists.
void Solver::drop_conflict_proof() {
    if (conflict_proof_) {
        conflict_proof_->unref();
        conflict_proof_ = nullptr;
    }
}

// Variable numbers index the maps directly, so variable v needs v + 1 slots. Bounds, working
// values and committed values are sized together.
void Solver::ensure_var(int v) {
    std::size_t n = static_cast<std::size_t>(v) + 1;
    var_bounds_.resize(n);
    cur_beta_.resize(n);
    saved_beta_.resize(n);
}

void Solver::set_inactive(int id, RangeConstraint& r, bool on) {
    // Openness must be read before the flag changes, because update_open_index acts only on a
    // difference between the old state and the new one.
    const bool was_open = may_be_implied(r);
    r.set_inactive(on);
    update_open_index(id, r, was_open);
}

void Solver::set_implied(int id, RangeConstraint& r, bool on) {
    const bool was_open = may_be_implied(r);
    r.set_implied(on);
    update_open_index(id, r, was_open);
}

void Solver::set_internal(int id, RangeConstraint& r, bool on) {
    const bool was_open = may_be_implied(r);
    r.set_internal(on);
    update_open_index(id, r, was_open);
}

// Moves a constraint in or out of its variable's index when it starts or stops being open. The key
// is rebuilt from bound and seq, so neither may change while the constraint is in the set, or the
// erase would miss it.
void Solver::update_open_index(int id, const RangeConstraint& r, bool was_open) {
    const bool open = may_be_implied(r);
    if (open == was_open || r.kind() < LOWER || r.kind() > DISEQ || !open_index_kept(r.var)) {
        return;
    }
    OpenIndex& index = open_index_[static_cast<std::size_t>(r.var)];
    // Kinds run from 1 to 4 and the array from 0 to 3, so UPPER, which is 3, uses slot 2.
    OpenSet& set = index.by_kind[r.kind() - 1];
    if (open) {
        set.insert(OpenKey{r.bound, r.seq, id});
        ++index.size;
    } else if (set.erase(OpenKey{r.bound, r.seq, id}) != 0) {
        --index.size;
    }
}

// Starts an index for var and fills it with the constraints already open. From then on kept is
// true and update_open_index carries each flag change into it.
void Solver::keep_open_index(int var) {
    const std::size_t v = static_cast<std::size_t>(var);
    if (v >= open_index_.size()) {
        // Grows at least twofold to keep repeated growth cheap: with 10 slots, variable 12 gives
        // 20 slots, while variable 30 gives 31.
        open_index_.resize(std::max(2 * open_index_.size(), v + 1));
    }
    OpenIndex& index = open_index_[v];
    index.kept = true;
    for (int id : var_constraints_[var]) {
        const RangeConstraint& r = constraints_.find(id)->second;
        // An id told twice on the variable is listed twice, so size grows only when the set really
        // took the key.
        if (may_be_implied(r) && r.kind() >= LOWER && r.kind() <= DISEQ &&
            index.by_kind[r.kind() - 1].insert(OpenKey{r.bound, r.seq, id}).second) {
            ++index.size;
        }
    }
}

const RangeConstraint* Solver::get_constraint(int id) const {
    auto it = constraints_.find(id);
    return it == constraints_.end() ? nullptr : &it->second;
}

void Solver::mark_internal(int id) {
    auto it = constraints_.find(id);
    if (it != constraints_.end()) {
        // Internal is set before implied is cleared. In the other order an inactive constraint
        // would be open for a moment and pass through the index for nothing.
        set_internal(it->first, it->second, true);
        set_implied(it->first, it->second, false);
    }
}

// Only the flag changes; the variable's bound stack and the constraint stack stay as they are. If
// neither implied nor internal, the constraint becomes open to implication again.
void Solver::clear_asserted(int id) {
    auto it = constraints_.find(id);
    if (it != constraints_.end()) {
        set_inactive(id, it->second, true);
    }
}

// Gives the working value, which pushes and repairs may have moved since the last commit.
const DNumber& Solver::get_current_value(int var) {
    ensure_var(var);
    return cur_beta_[var];
}

// Works in both directions, so violated_basics_ also loses a variable whose new value is back
// within its bounds.
void Solver::note_violation(int r, const DNumber& value) {
    if (out_of_bounds(r, value)) {
        violated_basics_.insert(r);
    } else {
        violated_basics_.erase(r);
    }
}

// ---------------------------------------------------------------------------
// Telling

void Solver::do_tell_bound(int id, int var, const DNumber& c, int kind) {
    ensure_var(var);
    auto old = constraints_.find(id);
    if (old != constraints_.end() && may_be_implied(old->second)) {
        // Told again: the old entry leaves the index.
        RangeConstraint& r = old->second;
        // INTERNAL serves only to make the constraint count as closed, so that the call below
        // erases its key while the old bound and seq are still there. The flags are overwritten
        // further down.
        r.flags = static_cast<std::uint8_t>(r.flags | RangeConstraint::INTERNAL);
        update_open_index(id, r, true);
    }
    RangeConstraint& r = constraints_[id];
    r.var = var;
    r.bound = c;
    // Storing the bare kind clears all state flags, so the constraint is not open yet. Only
    // set_inactive below opens it, after var, bound and seq have their new values, and so the
    // index gets the right key.
    r.flags = static_cast<std::uint8_t>(kind);
    r.seq = next_seq_++;
    set_inactive(id, r, true);
    // This list also tells initialize() which variables are constrained; one with an empty list
    // may be eliminated.
    var_constraints_[var].push_back(id);
    // Only the implications read the index.
    if (range_implication_level_ != 0 && var_constraints_[var].size() > OPEN_INDEX_MIN_TOLD &&
        !open_index_kept(var)) {
        // With a minimum of 48, the 49th constraint told on a variable triggers the index. The new
        // id is already in the list, so it is included.
        keep_open_index(var);
    }
    // A bound on an eliminated variable would have no row to act through, so the row returns to
    // the tableau and the values are brought in line with it.
    if (tableau_.is_eliminated(var)) {
        std::vector<int> touched;
        tableau_.uneliminate(var, &touched);
        fix_after_uneliminate(*tableau_.get_row(var), touched);
    }
}

void Solver::retract_bound(int id) {
    auto it = constraints_.find(id);
    if (it == constraints_.end()) {
        return;
    }
    // Copied out because the entry is erased below while var is still needed.
    int var = it->second.var;
    if (may_be_implied(it->second)) {
        // Marking it internal closes the constraint and so removes its key from the index before
        // the constraint itself disappears.
        set_internal(id, it->second, true);
    }
    std::vector<std::int32_t>& told = var_constraints_[var];
    // Removes the last id told on the variable without comparing it to id, so the constraints of
    // one variable must be retracted newest first.
    told.pop_back();
    if (told.empty()) {
        var_constraints_.erase(var);
        // A non-basic variable without constraints goes back to the default value. The basic
        // variables whose rows contain it depend on that value, so both their working and
        // committed values are recomputed.
        if (!tableau_.is_basic(var)) {
            cur_beta_[var] = DNumber();
            save_value(var, DNumber());
            for (int basic : tableau_.basics_of(var)) {
                const Equation& row = *tableau_.get_row(basic);
                cur_beta_[basic] = eval_equation(row, cur_beta_, true);
                save_value(basic, eval_equation(row, saved_beta_, true));
                changed_vars_.push_back(basic);
                if (out_of_bounds(basic, cur_beta_[basic])) {
                    violated_basics_.insert(basic);
                }
            }
        }
    }
    constraints_.erase(id);
    auto hyp = hyp_proofs_.find(id);
    if (hyp != hyp_proofs_.end()) {
        hyp->second->unref();
        hyp_proofs_.erase(id);
    }
}

void Solver::tell_equation(int id, const Equation& eq) {
    if (verbosity_ >= 1) {
        std::printf("LA - tell_equation: %d, %s\n", id, eq.to_str(true).c_str());
    }
    // Told also while inconsistent: a slack whose row were dropped would be
    // a free variable, and its bounds would constrain nothing.
    if (has_told_equation(id)) {
        return;
    }
    // Recorded by id, which makes a repeated telling a no-op and lets pop_constraint tell
    // equations from bounds.
    told_equations_.insert(id);
    for (const Equation::VarCoeff& e : eq) {
        ensure_var(e.var);
    }
    std::vector<int> touched;
    tableau_.add_equation(eq, initialized_, &touched);
    // Before initialization there are no repaired values to keep in step; afterwards the new row's
    // basic variable needs a value that fits the row.
    if (initialized_) {
        fix_after_uneliminate(*tableau_.get_row(eq.get_basic_var()), touched);
    }
}

void Solver::add_equation(int id) {
    if (verbosity_ >= 1) {
        std::printf("LA - add_equation: %d\n", id);
    }
    // The -1 says that no bound stack grew, so popping this entry leaves all bounds alone.
    stack_push(id, -1);
}

void Solver::retract_equation(int id, int var) {
    // Rows set aside that mention var come back first, with their values,
    // so that var is projected out of them as well.
    std::vector<int> restored;
    tableau_.restore_mentioning(var, &restored);
    // The restored rows need current values before remove_variable works on them.
    refresh_restored(restored);
    int left_basis = -1;
    tableau_.remove_variable(var, nullptr, &left_basis);
    told_equations_.erase(id);
    ensure_var(var);
    cur_beta_[var] = DNumber();
    save_value(var, DNumber());
    violated_basics_.erase(var);
    if (left_basis > 0) {
        // Now non-basic: it must lie within its bounds before the next
        // repair loop, which moves only basic variables.
        violated_basics_.erase(left_basis);
        // Listing it as tightened makes repair_after_restore look at it, since that pass visits
        // only the listed variables.
        record_tightened(left_basis);
        needs_repair_ = true;
    }
}

// ---------------------------------------------------------------------------
// Initialization

bool Solver::initialize() {
    if (initialized_) {
        return true;
    }
    initialized_ = true;
    tableau_.check();
    std::vector<int> vars = tableau_.get_all_variables();
    var_bounds_.resize(vars.size() + 1);
    cur_beta_.resize(vars.size() + 1);
    saved_beta_.resize(vars.size() + 1);
    VarSet unconstrained;
    if (remove_unconstrained_) {
        for (int v : vars) {
            ensure_var(v);
            if (var_constraints_[v].empty()) {
                if (verbosity_ >= 1) {
                    std::printf("LA - removing unconstrained var %d\n", v);
                }
                unconstrained.insert(v);
            }
        }
    } else {
        for (int v : vars) {
            ensure_var(v);
        }
    }
    // Scales with the variables that stay: 50 variables with 10 unconstrained give 40, while 50
    // with 35 unconstrained leave 15 and the floor of 20 applies.
    default_greedy_threshold_ = std::max<std::size_t>(20, vars.size() - unconstrained.size());
    tableau_.eliminate_variables(unconstrained);
    return true;
}

// ---------------------------------------------------------------------------
// Pushing and popping

bool Solver::push_constraint(int id) {
    auto it = constraints_.find(id);
    if (it == constraints_.end()) {
        throw Exception("la::Solver::push_constraint: unknown constraint ") << id;
    }
    switch (it->second.kind()) {
    case LOWER:
        return push_lower_bound(id, nullptr, false);
    case EQUAL:
        return push_equal_bound(id);
    case UPPER:
        return push_upper_bound(id, nullptr, false);
    case DISEQ:
        return push_diseq_bound(id);
    default:
        throw Exception("la::Solver::push_constraint: bad constraint kind");
    }
}

bool Solver::push_lower_bound(int id, const DNumber* override_bound, bool temporary) {
    return push_half(id, override_bound, temporary, false);
}

bool Solver::push_upper_bound(int id, const DNumber* override_bound, bool temporary) {
    return push_half(id, override_bound, temporary, true);
}

// The mark keeps a variable from being listed twice however often its bounds tighten between
// commits.
void Solver::record_tightened(int v) {
    std::size_t i = static_cast<std::size_t>(v);
    if (i >= tightened_mark_.size()) {
        tightened_mark_.resize(std::max(2 * tightened_mark_.size(), i + 1), 0);
    }
    if (!tightened_mark_[i]) {
        tightened_mark_[i] = 1;
        tightened_vars_.push_back(v);
    }
}

// One half of a bound; the upper half mirrors the lower one.
bool Solver::push_half(int id, const DNumber* override_bound, bool temporary, bool upper) {
    const char* name = upper ? "push_upper_bound" : "push_lower_bound";
    // After a conflict no more bounds are taken, but the entry is still pushed so that the later
    // pop finds its match.
    if (inconsistent_) {
        if (!temporary) {
            stack_push(id, -1);
        }
        return false;
    }
    if (!initialized_) {
        initialize();
    }
    RangeConstraint& r = constraints_.find(id)->second;
    set_inactive(id, r, false);
    int var = r.var;
    if (verbosity_ == 1) {
        std::printf("LA - %s: %d\n", name, id);
    } else if (verbosity_ >= 2) {
        const VariableBounds& vb = var_bounds_[var];
        std::printf("LA - %s: %d, var: %d, bound: %s, old: %s, value: %s\n", name, id, var,
                    r.bound.to_str().c_str(), (upper ? vb.upper() : vb.lower()).to_str().c_str(),
                    cur_beta_[var].to_str().c_str());
    }
    // An implied constraint already follows from what was pushed, so it adds no bound element and
    // its entry carries -1.
    if (range_implication_level_ != 0 && r.implied()) {
        if (!temporary) {
            stack_push(id, -1);
        }
        return true;
    }
    const DNumber c = override_bound ? *override_bound : r.bound;
    VariableBounds& vb = var_bounds_[var];
    const DNumber lower = vb.lower();
    const DNumber upper_bound = vb.upper();
    // With an upper bound of 5 in force, pushing 7 or 5 again changes nothing. This test can come
    // before the conflict test because lower never exceeds upper: a bound that is no tighter
    // cannot clash with the opposite one.
    bool not_tighter = upper ? cmp(c, upper_bound, true) >= 0 : cmp(c, lower, true) <= 0;
    if (not_tighter) {
        if (!temporary) {
            stack_push(id, -1);
        }
        return true;
    }
    // With a lower bound of 3, an upper bound of 2 is a conflict, while 3 is accepted and fixes
    // the variable.
    bool conflict = upper ? cmp(c, lower, true) < 0 : cmp(c, upper_bound, true) > 0;
    if (conflict) {
        inconsistent_ = true;
        // A conflict needs a finite opposite bound, so the search for the upper one finds an
        // element and does not throw.
        int other = upper ? vb.get_lower_constraint_index() : vb.get_upper_constraint_index();
        if (verbosity_ >= 2) {
            std::printf("LA - %s: conflict!\nvar: %d, c: %s, constraint_index: %d\n         l: %s, "
                        "stored constraint_index: %d\n",
                        name, var, c.to_str().c_str(), id,
                        (upper ? lower : upper_bound).to_str().c_str(), other);
        }
        conflict_set_.clear();
        conflict_set_.push_back(other);
        conflict_set_.push_back(id);
        if (proofs_enabled_) {
            drop_conflict_proof();
            proof::Proof* opposite = get_or_create_hyp_proof(other, upper);
            // The two hypotheses take opposite sides: for an upper push the stored constraint
            // serves as the lower bound and the pushed one as the upper.
            proof::Proof* pushed = get_or_create_hyp_proof(id, !upper);
            conflict_proof_ = new LaComb(nullptr, opposite, nullptr, pushed, 0, 0, 0);
        }
        // The bound never reached the bound stack, so the constraint goes back to inactive
        // although its entry stays on the constraint stack.
        set_inactive(id, r, true);
        if (!temporary) {
            stack_push(id, -1);
        }
        return false;
    }
    // The element repeats the opposite bound unchanged, which is what lets a single pop restore
    // both.
    if (upper) {
        vb.push_bounds(id, true, lower, c);
    } else {
        vb.push_bounds(id, false, c, upper_bound);
    }
    record_tightened(var);
    bool updated = false;
    const DNumber& value = cur_beta_[var];
    if (upper ? cmp(value, c, true) > 0 : cmp(value, c, true) < 0) {
        // A basic variable's value is determined by its row, so it is only queued for the repair
        // in check(). A non-basic one must stay within its bounds and moves now: at 0, a pushed
        // lower bound of 3 takes it to 3.
        if (tableau_.is_basic(var)) {
            violated_basics_.insert(var);
        } else {
            update(var, c, cur_beta_);
            updated = true;
        }
    }
    // A temporary push leaves no stack entry, so pop_constraint will not find it and the caller
    // has to remove the bound element itself.
    if (!temporary) {
        stack_push(id, var);
    }
    if (range_implication_level_ != 0) {
        try_trivial_implications(id, r, upper);
        if (updated && range_implication_level_ > 1) {
            // Moving var changed the values of the basic variables whose rows contain it; check()
            // later tries range implications on these.
            for (int basic : tableau_.basics_of(var)) {
                range_candidates_.insert(basic);
            }
        }
    }
    return true;
}

// Both paths leave exactly two entries with this id. When the lower half fails it has pushed one
// itself, and the second is added here, because pop_constraint removes two for an equality.
bool Solver::push_equal_bound(int id) {
    if (!push_lower_bound(id, nullptr, false)) {
        stack_push(id, -1);
        return false;
    }
    return push_upper_bound(id, nullptr, false);
}

// Changes no bound. The id only joins active_diseqs_, which check() consults once the bounds are
// satisfied. It is added even after a conflict, so that the pop can remove one unconditionally.
bool Solver::push_diseq_bound(int id) {
    if (verbosity_ >= 1) {
        std::printf("LA- push_diseq_bound: %d\n", id);
    }
    auto it = constraints_.find(id);
    if (it != constraints_.end()) {
        set_inactive(id, it->second, false);
    }
    stack_push(id, -1);
    active_diseqs_.push_back(id);
    return !inconsistent_;
}

void Solver::stack_push(int id, int var) {
    // Visited unless it is an equality's second entry, as the iterator does.
    const std::size_t n = constraint_stack_.size();
    const std::size_t before = n == 0 ? 0 : stack_visits_[n - 1];
    // An entry was visited if its running count exceeds the one before it. Pushing id 7 three
    // times gives counts 1, 1, 2: the second is taken as the pair of the first, the third starts
    // anew.
    const bool prev_visited = n >= 1 && stack_visits_[n - 1] != (n >= 2 ? stack_visits_[n - 2] : 0);
    const bool visited = n == 0 || !prev_visited || constraint_stack_[n - 1].first != id;
    constraint_stack_.emplace_back(id, var);
    stack_visits_.push_back(before + (visited ? 1 : 0));
}

// Undoes the latest push and returns its id. The stack must not be empty.
int Solver::pop_constraint() {
    auto pop_entry = [this]() {
        StackEntry entry = constraint_stack_.back();
        if (entry.second > 0) {
            VariableBounds& vb = var_bounds_[entry.second];
            // Removes elements down to and including the one with the entry's id, so anything left
            // above it goes too. The base element is never removed.
            while (vb.size() > 1) {
                int popped = vb.top().constraint_id;
                vb.pop();
                if (popped == entry.first) {
                    break;
                }
            }
        }
        constraint_stack_.pop_back();
        stack_visits_.pop_back();
        return entry.first;
    };
    int id = constraint_stack_.back().first;
    if (verbosity_ >= 1) {
        std::printf("LA - pop_constraint: %d\n", id);
    }
    pop_entry();
    if (!has_told_equation(id)) {
        auto it = constraints_.find(id);
        if (it != constraints_.end()) {
            RangeConstraint& r = it->second;
            // Disequalities are pushed in stack order, so the last active one belongs to this
            // entry.
            if (r.kind() == DISEQ && !active_diseqs_.empty()) {
                active_diseqs_.pop_back();
            }
            set_inactive(id, r, true);
            // The second entry of an equality, pushed by its lower half, goes in the same call.
            // Each entry undoes only the bound it recorded, so a half that tightened nothing is
            // skipped.
            if (r.kind() == EQUAL && !constraint_stack_.empty() &&
                constraint_stack_.back().first == id) {
                pop_entry();
            }
        }
    }
    inconsistent_ = false;
    // Drops implications whose level the stack no longer reaches: one of level 3 is kept with 4
    // entries and dropped with 3. Only the count shrinks; the slots remain in implications_.
    while (num_implications_ > 0 &&
           implications_[num_implications_ - 1].second.level >= constraint_stack_.size()) {
        auto& slot = implications_[num_implications_ - 1];
        auto rc = constraints_.find(slot.first);
        if (rc != constraints_.end()) {
            // Once no longer implied, the constraint may be open again and return to the index.
            set_implied(slot.first, rc->second, false);
        }
        --num_implications_;
        if (proofs_enabled_ && !implication_proofs_.empty()) {
            implication_proofs_.back().second->unref();
            implication_proofs_.pop_back();
        }
    }
    // The read position must not point past the implications that remain.
    next_implication_ = std::min(next_implication_, num_implications_);
    return id;
}

// ---------------------------------------------------------------------------
// Check

bool Solver::check(bool skip_disequalities) {
    // Cached abstract values come from the assignment that this check may change.
    abstract_value_cache_.clear();
    bool ok = do_check(cur_beta_);
    // Disequalities are examined only on values that already satisfy the bounds.
    if (ok && !active_diseqs_.empty() && !skip_disequalities) {
        ok = do_check_disequalities();
    }
    if (ok && range_implication_level_ != 0) {
        for (int var : range_candidates_) {
            // A candidate may have left the basis since it was noted, and then has no row to
            // derive from.
            if (tableau_.is_basic(var) && !try_range_implications(var)) {
                ok = false;
                break;
            }
        }
    }
    if (ok) {
        // Only variables listed as changed are copied, so whatever moves a working value must list
        // it, or commit and restore would both miss it.
        for (int v : changed_vars_) {
            save_value(v, cur_beta_[v]);
        }
        // Tightened variables are forgotten only on success. After a failure the list must
        // survive, as it names the bounds the restored values may break.
        for (int v : tightened_vars_) {
            tightened_mark_[static_cast<std::size_t>(v)] = 0;
        }
        tightened_vars_.clear();
    } else {
        for (int v : changed_vars_) {
            cur_beta_[v] = saved_beta_[v];
        }
        // The committed values may break bounds pushed since the commit.
        needs_repair_ = true;
    }
    changed_vars_.clear();
    range_candidates_.clear();
    return ok;
}

// Puts the invariants of the repair loop back after committed values were
// restored: a non-basic variable within its bounds, every basic one outside
// them in violated_basics_.
void Solver::repair_after_restore(Values& values) {
    needs_repair_ = false;
    for (int v : tightened_vars_) {
        const DNumber& value = values[v];
        if (tableau_.is_basic(v)) {
            if (out_of_bounds(v, value)) {
                violated_basics_.insert(v);
            }
        } else if (below_lower(v, value)) {
            // Moves to the nearest bound: with bounds 3 and 8, a restored 0 becomes 3 and a
            // restored 9 becomes 8.
            update(v, DNumber(var_bounds_[v].lower()), values);
        } else if (above_upper(v, value)) {
            update(v, DNumber(var_bounds_[v].upper()), values);
        }
    }
}

// Writes into the caller's object and returns the same pointer. Without a pushed lower bound the
// result is DNumber::minus_inf.
DNumber* Solver::get_lower_bound(int var, DNumber* out) {
    *out = var_bounds_[var].lower();
    return out;
}

DNumber* Solver::get_upper_bound(int var, DNumber* out) {
    *out = var_bounds_[var].upper();
    return out;
}

std::vector<int> Solver::get_constraints_on_stack() const {
    std::vector<int> ids;
    ids.reserve(constraint_stack_.size());
    for (const StackEntry& e : constraint_stack_) {
        ids.push_back(e.first);
    }
    // Sorting brings equal ids together so that unique can drop the repeats: entries 9, 4, 4 give
    // 4, 9. The push order is lost.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

bool Solver::assert_valid(const Values&, bool, bool) const {
    return true;
}

void Solver::dump_debug_status() const {
    dump_debug_status(std::cout);
}

void Solver::dump_debug_status(std::ostream& os) const {
    os << "\n\nLA SOLVER, BEGIN DEBUG STATUS\n";
    os << "TABLEAU:\n" << tableau_.to_str() << "\n";
    // The value maps may be shorter than var_bounds_, so a variable beyond their end prints as a
    // default DNumber instead of being read.
    auto value_of = [](const Values& values, int v) {
        return v < static_cast<int>(values.size()) ? values.get(v).to_str() : DNumber().to_str();
    };
    std::size_t n = var_bounds_.size();
    os << "\nVAR VALUES:\nBASIC:\n";
    for (std::size_t v = 1; v < n; ++v) {
        if (tableau_.is_basic(static_cast<int>(v))) {
            os << "x" << v << ": " << value_of(cur_beta_, static_cast<int>(v))
               << ", saved: " << value_of(saved_beta_, static_cast<int>(v)) << "\n";
        }
    }
    os << "\nPARAMETRIC:\n";
    for (std::size_t v = 1; v < n; ++v) {
        if (!tableau_.is_basic(static_cast<int>(v))) {
            os << "x" << v << ": " << value_of(cur_beta_, static_cast<int>(v))
               << ", saved: " << value_of(saved_beta_, static_cast<int>(v)) << "\n";
        }
    }
    os << "\nVAR BOUNDS:\nBASIC:\n";
    for (std::size_t v = 1; v < n; ++v) {
        if (tableau_.is_basic(static_cast<int>(v))) {
            os << "x" << v << ": " << var_bounds_.get(static_cast<int>(v)).to_str() << "\n";
        }
    }
    os << "\nPARAMETRIC:\n";
    for (std::size_t v = 1; v < n; ++v) {
        if (!tableau_.is_basic(static_cast<int>(v))) {
            os << "x" << v << ": " << var_bounds_.get(static_cast<int>(v)).to_str() << "\n";
        }
    }
    os << "\nCONSTRAINTS ON STACK:\n";
    // Printed from the top, so the entry that the next pop removes comes first; a second number of
    // -1 means no bound stack grew.
    for (auto it = constraint_stack_.rbegin(); it != constraint_stack_.rend(); ++it) {
        os << it->first << ", " << it->second << "\n";
    }
    os << "\nLA SOLVER, END DEBUG STATUS\n" << std::endl;
}

} // namespace la
} // namespace zent
