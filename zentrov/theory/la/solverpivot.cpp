// The repair loop: greedy then Bland pivoting, and the statistics.
#include "zentrov/theory/la/solver.h"

#include <cstdio>
#include <iostream>
#include <sstream>

namespace zent {
namespace la {

// Runs until no recorded basic variable violates its bounds, giving true, or until a violated row
// has no variable left to move, giving false. A false result is stored in inconsistent_, and later
// calls return it at once while that flag stays set. The counter n starts at 1 and picks the
// strategy: greedy while n is below greedy_threshold(), Bland from then on.
bool Solver::do_check(Values& values) {
    if (verbosity_ >= 1) {
        std::printf("LA - check\n");
    }
    if (inconsistent_) {
        return false;
    }
    if (!initialized_) {
        initialize();
    }
    if (needs_repair_) {
        repair_after_restore(values);
    }
    for (std::size_t n = 1;; ++n) {
        if (termination_test_) {
            (*termination_test_)();
        }
        int b = get_violating_basic(values, n);
        if (b < 1) {
            inconsistent_ = false;
            return true;
        }
        bool increase = below_lower(b, values[b]);
        int e = get_nonbasic_for_pivoting(values, b, increase, n);
        // No variable in b's row can move the way b needs without passing its own bound, so the
        // row and these bounds cannot hold together. They make up the conflict, and the tableau is
        // left unpivoted.
        if (e < 1) {
            build_conflict_set(b, values[b], values);
            inconsistent_ = true;
            return false;
        }
        // Candidates are taken before the pivot, because once e is basic it has no column and
        // basics_of(e) would be empty. Above level 1 the basic variables of the rows with e, b
        // among them, are recorded too.
        if (range_implication_level_ != 0) {
            range_candidates_.insert(e);
            if (range_implication_level_ > 1) {
                for (int basic : tableau_.basics_of(e)) {
                    range_candidates_.insert(basic);
                }
            }
        }
        const VariableBounds& vb = var_bounds_[b];
        DNumber target = increase ? vb.lower() : vb.upper();
        // On success b stays basic and may stay in violated_basics_; the next search finds it
        // exactly at its bound and passes over it.
        if (n < greedy_threshold() && move_alone(b, e, target, values)) {
            continue;
        }
        pivot_and_update(b, e, target, values);
        violated_basics_.erase(b);
        // The step is sized to bring b to its bound and takes no account of e's bounds. Now that e
        // is basic it has to be queued itself if it overshot.
        if (out_of_bounds(e, values[e])) {
            violated_basics_.insert(e);
        }
    }
}

// Greedy: the violated variable with the shortest row, and among those the
// one furthest out of its bounds, whose repair moves the most.
int Solver::get_violating_basic(Values& values, std::size_t n) {
    if (n < greedy_threshold()) {
        int chosen = -1;
        std::size_t chosen_len = 0;
        DNumber chosen_violation;
        std::vector<int> in_bounds;
        for (int v : violated_basics_) {
            // Entries can be stale: a variable may have left the basis or been brought back into
            // bounds since it was recorded. They are collected here and erased after the loop, so
            // the set does not change while it is walked.
            if (!tableau_.is_basic(v)) {
                in_bounds.push_back(v);
                continue;
            }
            const DNumber& value = values[v];
            DNumber violation;
            if (below_lower(v, value)) {
                violation = var_bounds_[v].lower() - value;
            } else if (above_upper(v, value)) {
                violation = value - var_bounds_[v].upper();
            } else {
                in_bounds.push_back(v);
                continue;
            }
            std::size_t len = tableau_.get_row(v)->size();
            if (chosen < 0 || len < chosen_len ||
                (len == chosen_len && cmp(violation, chosen_violation) > 0)) {
                chosen = v;
                chosen_len = len;
                chosen_violation = violation;
            }
        }
        violated_basics_.erase_sorted(in_bounds);
        return chosen;
    }
    // The Bland phase takes the first violated entry in set order, ignoring row length and size of
    // violation. Stale entries are skipped, not erased.
    for (int v : violated_basics_) {
        if (tableau_.is_basic(v) && out_of_bounds(v, values[v])) {
            return v;
        }
    }
    return -1;
}

int Solver::get_nonbasic_for_pivoting(Values& values, int b, bool increase, std::size_t n) {
    bool greedy = n < greedy_threshold();
    int best = -1;
    std::size_t best_count = 0;
    for (const Equation::VarCoeff& e : *tableau_.get_row(b)) {
        int x = e.var;
        if (x == b) {
            continue;
        }
        if (tableau_.is_basic(x)) {
            std::cout << "ERROR: x" << x << " IS BASIC!" << std::endl;
            dump_debug_status(std::cout);
            std::cout.flush();
        }
        // b moves up with x rising when the coefficient is positive.
        const bool rise = increase == (sgn(e.coeff) > 0);
        const DNumber& value = values[x];
        // The comparison is strict, so a variable already at the bound it would move towards is
        // passed over. For example, if b must rise and x has coefficient -2, then x must fall and
        // qualifies only while above its lower bound.
        const bool eligible = rise ? cmp(value, var_bounds_[x].upper(), true) < 0
                                   : cmp(value, var_bounds_[x].lower(), true) > 0;
        if (!eligible) {
            continue;
        }
        // Bland takes the first eligible variable in row order. Greedy scans on for the one found
        // in the fewest rows, as a pivot rewrites each of those rows; a count of 1 also opens the
        // way for move_alone. Ties keep the earlier one.
        if (!greedy) {
            return x;
        }
        std::size_t count = tableau_.basics_of(x).size();
        if (best < 0 || count < best_count) {
            best = x;
            best_count = count;
        }
    }
    return best;
}

// Sets b to t, shifts e to make up for it and carries the shift into the other rows with e before
// the bases are swapped. e must occur in b's row, since its coefficient there is inverted.
void Solver::pivot_and_update(int b, int e, const DNumber& t, Values& values) {
    // Only real pivots are counted; steps settled by move_alone do not show in the statistics.
    ++num_pivots_;
    if (verbosity_ >= 2) {
        std::printf("LA - pivot_and_update: %d, %d, %s\n", b, e, t.to_str().c_str());
    }
    // The row reads b = a*e + ..., so e must move by (t - b) / a. With a = 2, b at 3 and t = 5,
    // theta is 1.
    pivot_scratch_ = tableau_.get_row(b)->get_coeff(e).inv();
    DNumber theta = (t - values[b]) * pivot_scratch_;
    values[b] = t;
    changed_vars_.push_back(b);
    values[e] += theta;
    changed_vars_.push_back(e);
    for (int r : tableau_.basics_of(e)) {
        if (r == b) {
            continue;
        }
        values[r] += theta * tableau_.get_row(r)->get_coeff(e);
        changed_vars_.push_back(r);
        note_violation(r, values[r]);
    }
    // The pivot comes last because the loop above reads e's column and its old coefficients, which
    // the pivot replaces.
    tableau_.pivot(b, e);
}

// When b's row is the only one with e and e can take the value that puts b
// at t within its own bounds, e moves there instead of entering the basis:
// the values are those a pivot would give, and the rows keep their length.
// Greedy iterations only: the Bland iterations that end the loop pivot.
bool Solver::move_alone(int b, int e, const DNumber& t, Values& values) {
    const VarSet& column = tableau_.basics_of(e);
    // b's row contains e, so a column of size 1 can hold only b and no other basic variable is
    // disturbed.
    if (column.size() != 1) {
        return false;
    }
    pivot_scratch_ = tableau_.get_row(b)->get_coeff(e).inv();
    DNumber moved = values[e] + (t - values[b]) * pivot_scratch_;
    // Checked before anything is written, so a refusal leaves the values as they were and the
    // caller can go on to pivot.
    if (out_of_bounds(e, moved)) {
        return false;
    }
    update(e, moved, values);
    return true;
}

// Moves x, which must be non-basic, and keeps the rows satisfied by shifting the basic variables
// that depend on it. If x goes from 1 to 4 and a row has coefficient -2, that row's basic variable
// drops by 6.
void Solver::update(int x, const DNumber& v, Values& values) {
    if (verbosity_ >= 2) {
        std::printf("LA - update: %d, %s\n", x, v.to_str().c_str());
    }
    DNumber d = v - values[x];
    for (int r : tableau_.basics_of(x)) {
        values[r] += d * tableau_.get_row(r)->get_coeff(x);
        changed_vars_.push_back(r);
        note_violation(r, values[r]);
    }
    values[x] = v;
    changed_vars_.push_back(x);
}

// Adds to total and raises longest without resetting them, so callers pass both in as zero. The
// basic variable's own entry counts towards a row's length.
void Solver::row_lengths(std::size_t& total, std::size_t& longest) const {
    for (auto it = tableau_.basic_begin(); it != tableau_.basic_end(); ++it) {
        std::size_t len = tableau_.get_row(*it)->size();
        total += len;
        longest = std::max(longest, len);
    }
}

void Solver::get_stats(std::vector<std::pair<std::string, std::string>>& out) const {
    auto text = [](auto value) {
        std::ostringstream s;
        s << value;
        return s.str();
    };
    std::size_t rows = tableau_.get_num_rows();
    out.emplace_back("num tableau rows", text(rows));
    out.emplace_back("num tableau variables", text(tableau_.get_all_variables().size()));
    // Without rows the averages would divide by zero, so only the first two entries are reported.
    if (rows == 0) {
        return;
    }
    std::size_t total = 0;
    std::size_t longest = 0;
    row_lengths(total, longest);
    out.emplace_back("avg tableau row length",
                     text(static_cast<double>(total) / static_cast<double>(rows)));
    out.emplace_back("max tableau row length", text(longest));
    out.emplace_back("num pivot operations", text(num_pivots_));
}

void Solver::print_stats(std::ostream& os) const {
    std::size_t rows = tableau_.get_num_rows();
    std::size_t vars = tableau_.get_all_variables().size();
    os << "Num of rows in the tableau: " << rows << "\nNum of variables: " << vars << "\n";
    if (rows == 0) {
        return;
    }
    std::size_t total = 0;
    std::size_t longest = 0;
    row_lengths(total, longest);
    // Density is the filled share of a rows by variables grid: 6 entries in 2 rows over 5
    // variables give 0.6.
    double density = vars != 0 ? static_cast<double>(total) /
                                     (static_cast<double>(vars) * static_cast<double>(rows))
                               : 0.0;
    os << "Avg num of variables in a row: "
       << static_cast<double>(total) / static_cast<double>(rows)
       << "\nMax num of variables in a row: " << longest << "\n"
       << "Problem density: " << density << "\n"
       << "Num of pivot operations: " << num_pivots_ << "\n";
}

} // namespace la
} // namespace zent
