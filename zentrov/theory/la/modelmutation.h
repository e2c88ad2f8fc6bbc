// The model mutation of the simplex solver: interface variables that share
// a value are moved apart where the bounds allow, so that theory combination
// sees fewer coincidences.
#ifndef ZENTROV_THEORY_LA_MODELMUTATION_H
#define ZENTROV_THEORY_LA_MODELMUTATION_H

#include "zentrov/theory/la/solver.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace zent {
namespace la {

template <class It, class Test>
bool Solver::beta_is_integral(It begin, It end, const Test& is_int) {
    for (; begin != end; ++begin) {
        const int v = *begin;
        if (!is_int(v)) {
            continue;
        }
        const DNumber& value = cur_beta_[v];
        if (value.has_delta() || !value.get_r().is_integer()) {
            return false;
        }
    }
    return true;
}

template <class Test> void Solver::do_model_mutation(const Test& is_int) {
    auto integral = [](const DNumber& d) { return !d.has_delta() && d.get_r().is_integer(); };
    auto movable = [this](int v) { return !tableau_.is_basic(v) && !tableau_.is_eliminated(v); };

    // How far a non-basic variable may move while every row containing it
    // keeps its basic variable within bounds.
    auto move_limits = [&](int v) {
        const DNumber value = cur_beta_[v];
        DNumber lo = DNumber::minus_inf;
        DNumber hi = DNumber::plus_inf;
        auto raise_lo = [&lo](const DNumber& d) {
            if (lo.is_inf() || cmp(d, lo, true) > 0) {
                lo = d;
            }
        };
        auto lower_hi = [&hi](const DNumber& d) {
            if (hi.is_inf() || cmp(d, hi, true) < 0) {
                hi = d;
            }
        };
        for (int b : tableau_.basics_of(v)) {
            const QNumber& a = tableau_.get_row(b)->get_coeff(v);
            const QNumber k = a.inv();
            const VariableBounds& bounds = var_bounds_[b];
            const DNumber& value_b = cur_beta_[b];
            if (!bounds.upper().is_inf()) {
                const DNumber limit = value + (bounds.upper() - value_b) * k;
                sgn(a) > 0 ? lower_hi(limit) : raise_lo(limit);
            }
            if (!bounds.lower().is_inf()) {
                const DNumber limit = value + (bounds.lower() - value_b) * k;
                sgn(a) > 0 ? raise_lo(limit) : lower_hi(limit);
            }
        }
        const VariableBounds& own = var_bounds_[v];
        if (!own.lower().is_inf()) {
            raise_lo(own.lower());
        }
        if (!own.upper().is_inf()) {
            lower_hi(own.upper());
        }
        if (is_int(v)) {
            if (!lo.is_inf() && !integral(lo)) {
                lo = DNumber(lo.floor() + 1L, 0);
            }
            if (!hi.is_inf() && !integral(hi)) {
                hi = DNumber(hi.floor(), 0);
            }
        }
        return std::make_pair(lo, hi);
    };

    // 1. How far each non-basic interface variable may move.
    hsh::HashMap<int, std::pair<DNumber, DNumber>> limits;
    for (int v : mutation_vars_) {
        if (!movable(v)) {
            continue;
        }
        ensure_var(v);
        limits[v] = move_limits(v);
    }

    // 2. The interface variables by value, and the range of all values.
    std::map<DNumber, std::set<int>> by_value;
    bool any = false;
    DNumber min_value;
    DNumber max_value;
    for (int v : mutation_vars_) {
        ensure_var(v);
        const DNumber& value = cur_beta_[v];
        by_value[value].insert(v);
        if (!any || cmp(value, min_value, true) < 0) {
            min_value = value;
        }
        if (!any || cmp(value, max_value, true) > 0) {
            max_value = value;
        }
        any = true;
    }
    min_value = DNumber(min_value.floor(), 0);
    max_value = DNumber(max_value.floor() + 1L, 0);

    // Eliminated integer variables take their values from equations over the
    // moved ones: a move must keep them integral as well.
    hsh::HashMap<int, std::vector<int>> elim_users;
    for (const auto& entry : tableau_.get_eliminated()) {
        const int e = entry.first;
        if (!tableau_.is_eliminated(e) || tableau_.get_eliminated_equation(e) != entry.second) {
            continue;
        }
        for (const Equation::VarCoeff& c : *entry.second) {
            if (c.var != e) {
                elim_users[c.var].push_back(e);
            }
        }
    }
    // The eliminated integer variables whose values depend on v, directly or
    // through the basic variables of its rows.
    auto dependent_ints = [&](int v) {
        std::vector<int> out;
        std::vector<int> work{v};
        for (int b : tableau_.basics_of(v)) {
            work.push_back(b);
        }
        hsh::HashSet<int> seen;
        while (!work.empty()) {
            auto users = elim_users.find(work.back());
            work.pop_back();
            if (users == elim_users.end()) {
                continue;
            }
            for (int e : users->second) {
                if (seen.insert(e).second) {
                    work.push_back(e);
                    if (is_int(e)) {
                        out.push_back(e);
                    }
                }
            }
        }
        return out;
    };
    auto all_integral = [&](const std::vector<int>& vars) {
        if (vars.empty()) {
            return true;
        }
        clear_abstract_value_cache();
        bool ok = true;
        for (int e : vars) {
            DNumber value;
            if (get_abstract_value(e, value) && !integral(value)) {
                ok = false;
                break;
            }
        }
        clear_abstract_value_cache();
        return ok;
    };

    // 3. Moves, each kept only when every bound holds afterwards.
    bool changed = false;
    for (int v : mutation_vars_) {
        if (!movable(v)) {
            continue;
        }
        const DNumber old = cur_beta_[v];
        auto shared = by_value.find(old);
        if (shared == by_value.end() || shared->second.size() <= 1) {
            continue;
        }
        const std::pair<DNumber, DNumber>& range = limits[v];
        const std::vector<int> dependent = dependent_ints(v);
        const DNumber& lo = range.first;
        const DNumber& hi = range.second;
        auto attempt = [&](const DNumber& c) {
            update(v, c, cur_beta_);
            if (violated_basics_.empty() &&
                beta_is_integral(tableau_.basics_of_begin(v), tableau_.basics_of_end(v), is_int) &&
                all_integral(dependent)) {
                by_value.find(old)->second.erase(v);
                by_value[c].insert(v);
                changed = true;
                return true;
            }
            update(v, old, cur_beta_);
            return false;
        };
        if (lo.is_minus_inf()) {
            const DNumber c = min_value - DNumber(1, 0);
            if (attempt(c)) {
                min_value = c;
            }
        } else if (hi.is_plus_inf()) {
            const DNumber c = max_value + DNumber(1, 0);
            if (attempt(c)) {
                max_value = c;
            }
        } else if (is_int(v)) {
            // As many candidates as for a rational: a wide range would
            // otherwise be walked value by value.
            int countdown = 101;
            for (DNumber c = lo; cmp(c, hi, true) <= 0 && --countdown > 0; c += DNumber(1, 0)) {
                if (by_value.find(c) != by_value.end()) {
                    continue;
                }
                if (attempt(c)) {
                    break;
                }
            }
        } else {
            int countdown = 101;
            for (DNumber c = lo; cmp(c, hi, true) <= 0 && --countdown > 0; c += DNumber(0, 1)) {
                if (by_value.find(c) != by_value.end()) {
                    continue;
                }
                if (attempt(c)) {
                    break;
                }
            }
        }
    }

    // 4. Basic interface variables that still share a value move through the
    // other variables of their rows: a column that some of them have and the
    // others lack sets those apart. A move is kept only when fewer pairs of
    // interface variables share a value afterwards.
    using ValueCounts = hsh::HashMap<DNumber, long, DNumberHash, DNumberEq>;
    ValueCounts holders;
    // The pairs of interface variables with one value.
    long pairs = 0;
    auto hold = [&](int v) { pairs += holders[cur_beta_[v]]++; };
    auto release = [&](int v) { pairs -= --holders[cur_beta_[v]]; };
    for (int v : mutation_vars_) {
        if (!tableau_.is_eliminated(v)) {
            hold(v);
        }
    }
    auto shares = [&holders](const DNumber& d) { return holders[d] > 1; };
    std::vector<int> columns;
    hsh::HashSet<int> seen_columns;
    for (int v : mutation_vars_) {
        if (!tableau_.is_basic(v) || !shares(cur_beta_[v])) {
            continue;
        }
        for (const Equation::VarCoeff& c : *tableau_.get_row(v)) {
            const VariableBounds& own = var_bounds_[c.var];
            const bool fixed = !own.lower().is_inf() && !own.upper().is_inf() &&
                               cmp(own.lower(), own.upper(), true) == 0;
            if (c.var != v && !fixed && !tableau_.is_eliminated(c.var) &&
                seen_columns.insert(c.var).second) {
                columns.push_back(c.var);
            }
        }
    }
    const DNumber span = max_value - min_value + DNumber(1, 0);

    // The basic variables of a column's rows with the column's coefficient
    // there; no pivot happens below. The columns of xs are read off their
    // rows, each row walked once, in the order of the rows.
    using Column = std::vector<std::pair<int, const QNumber*>>;
    auto columns_of = [this](const std::vector<int>& xs) {
        std::vector<Column> out(xs.size());
        // Position + 1 in xs by variable id, 0 for none.
        std::vector<std::size_t> index;
        for (std::size_t i = 0; i < xs.size(); ++i) {
            const std::size_t x = static_cast<std::size_t>(xs[i]);
            if (x >= index.size()) {
                index.resize(x + 1, 0);
            }
            index[x] = i + 1;
        }
        hsh::HashSet<int> seen;
        for (int x : xs) {
            for (int b : tableau_.basics_of(x)) {
                if (!seen.insert(b).second) {
                    continue;
                }
                for (const Equation::VarCoeff& e : *tableau_.get_row(b)) {
                    const std::size_t v = static_cast<std::size_t>(e.var);
                    if (v < index.size() && index[v] != 0) {
                        out[index[v] - 1].emplace_back(b, &e.coeff);
                    }
                }
            }
        }
        return out;
    };
    // update(x, v) over the column of x.
    auto move_column = [this](int x, const DNumber& v, const Column& column) {
        if (verbosity_ >= 2) {
            std::printf("LA - update: %d, %s\n", x, v.to_str().c_str());
        }
        const DNumber d = v - cur_beta_[x];
        for (const auto& [b, a] : column) {
            cur_beta_[b] += d * *a;
            changed_vars_.push_back(b);
            note_violation(b, cur_beta_[b]);
        }
        cur_beta_[x] = v;
        changed_vars_.push_back(x);
    };

    // First all those columns at once, a staircase: the k-th moves by k
    // steps, so that rows over different columns part. A column that no
    // bound limits in one direction moves that way: it moves every basic
    // variable of its rows towards an infinite side, so such moves together
    // break no bound. The others move from their own bound, or either way
    // when free, and go back where a row's bound breaks. Again from there
    // while that helps.
    // No bound changes and no pivot happens below: which columns move, their
    // sides and the sums of their rows are the same in every round.
    const std::vector<Column> column_entries = columns_of(columns);
    // A column in the row of a fixed basic variable breaks its bound on its
    // own.
    auto pinned = [&](int x) {
        for (int b : tableau_.basics_of(x)) {
            const VariableBounds& bounds = var_bounds_[b];
            if (!bounds.lower().is_inf() && !bounds.upper().is_inf() &&
                cmp(bounds.lower(), bounds.upper(), true) == 0) {
                return true;
            }
        }
        return false;
    };
    std::vector<std::pair<int, const Column*>> stair_entries;
    for (std::size_t at = 0; at < columns.size(); ++at) {
        const int x = columns[at];
        const VariableBounds& own = var_bounds_[x];
        if ((own.lower().is_inf() || own.upper().is_inf()) && !pinned(x)) {
            stair_entries.emplace_back(x, &column_entries[at]);
        }
    }
    std::sort(stair_entries.begin(), stair_entries.end(),
              [](const auto& p, const auto& q) { return p.first < q.first; });
    const std::size_t n = stair_entries.size();
    std::vector<int> stair;
    std::vector<const Column*> stair_columns;
    for (const auto& entry : stair_entries) {
        stair.push_back(entry.first);
        stair_columns.push_back(entry.second);
    }
    // +1: the column moves up, -1: down, 0: the attempt's way.
    std::vector<int> sides;
    std::vector<bool> safe;
    hsh::HashMap<int, std::size_t> stair_index;
    for (std::size_t i = 0; i < n; ++i) {
        const int x = stair[i];
        // The ways no row's bound and no bound of its own stops x, as the
        // limits of its moves tell.
        const VariableBounds& own = var_bounds_[x];
        bool up = own.upper().is_inf();
        bool down = own.lower().is_inf();
        for (auto entry = stair_columns[i]->begin();
             entry != stair_columns[i]->end() && (up || down); ++entry) {
            const VariableBounds& bounds = var_bounds_[entry->first];
            const bool rises = sgn(*entry->second) > 0;
            up = up && (rises ? bounds.upper() : bounds.lower()).is_inf();
            down = down && (rises ? bounds.lower() : bounds.upper()).is_inf();
        }
        safe.push_back(up || down);
        sides.push_back(up && down              ? 0
                        : up                    ? 1
                        : down                  ? -1
                        : !own.lower().is_inf() ? 1
                        : !own.upper().is_inf() ? -1
                                                : 0);
        stair_index[x] = i;
    }
    std::vector<int> rows;
    std::vector<int> shifted;
    std::vector<int> dependent;
    // Position in rows + 1 by variable id, 0 for none.
    std::vector<std::size_t> row_index;
    {
        hsh::HashSet<int> seen;
        for (int x : stair) {
            if (mutation_vars_.contains(x)) {
                shifted.push_back(x);
            }
            for (int b : tableau_.basics_of(x)) {
                if (seen.insert(b).second) {
                    const std::size_t id = static_cast<std::size_t>(b);
                    if (id >= row_index.size()) {
                        row_index.resize(id + 1, 0);
                    }
                    rows.push_back(b);
                    row_index[id] = rows.size();
                    if (mutation_vars_.contains(b)) {
                        shifted.push_back(b);
                    }
                }
            }
        }
        seen.clear();
        for (int x : stair) {
            for (int e : dependent_ints(x)) {
                if (seen.insert(e).second) {
                    dependent.push_back(e);
                }
            }
        }
    }
    // A step as wide as the number of interface variables: wider steps
    // would make the values grow from one mutation to the next.
    const DNumber unit(QNumber(static_cast<long>(mutation_vars_.size()) + 1), 0);
    // Column i moves by unit * sign * k, k = i + 1 ascending or n - i
    // descending, sign its side or the direction where it is free both ways.
    // So each row moves by unit times a sum of its coefficients: per row the
    // plain sums and the sums weighted by i + 1, over the sided columns
    // (times their side) and over the free ones. The rows are placed from
    // these, as every column's update would place them.
    struct RowSums {
        QNumber sided;
        QNumber sided_weighted;
        QNumber free;
        QNumber free_weighted;
    };
    std::vector<RowSums> row_sums(rows.size());
    for (std::size_t i = 0; i < n; ++i) {
        const QNumber weight(static_cast<long>(i + 1) * (sides[i] == 0 ? 1 : sides[i]));
        for (const auto& [b, a] : *stair_columns[i]) {
            RowSums& sums = row_sums[row_index[static_cast<std::size_t>(b)] - 1];
            if (sides[i] == 0) {
                sums.free += *a;
                sums.free_weighted.self_addmul(*a, weight);
            } else {
                if (sides[i] > 0) {
                    sums.sided += *a;
                } else {
                    sums.sided -= *a;
                }
                sums.sided_weighted.self_addmul(*a, weight);
            }
        }
    }
    const QNumber past_last(static_cast<long>(n) + 1);

    for (int round = 0; round < 3; ++round) {
        std::vector<DNumber> olds;
        for (int x : stair) {
            olds.push_back(cur_beta_[x]);
        }
        std::vector<DNumber> row_start;
        for (int b : rows) {
            row_start.push_back(cur_beta_[b]);
        }
        // direction: the way of the columns free both ways; 0 puts the
        // columns back. narrow: a broken row takes back only the moves that
        // pushed it past its bound, not all of its limited columns.
        auto place = [&](int direction, bool ascending, bool narrow) {
            std::for_each(shifted.begin(), shifted.end(), release);
            for (std::size_t i = 0; i < n; ++i) {
                const long k = static_cast<long>(ascending ? i + 1 : n - i);
                const int sign = direction == 0 ? 0 : sides[i] == 0 ? direction : sides[i];
                if (verbosity_ >= 2) {
                    const DNumber to = olds[i] + unit * QNumber(sign * k);
                    std::printf("LA - update: %d, %s\n", stair[i], to.to_str().c_str());
                }
                cur_beta_[stair[i]] = olds[i] + unit * QNumber(sign * k);
                changed_vars_.push_back(stair[i]);
            }
            for (std::size_t j = 0; j < rows.size(); ++j) {
                const int b = rows[j];
                if (direction == 0) {
                    cur_beta_[b] = row_start[j];
                } else {
                    const RowSums& sums = row_sums[j];
                    QNumber sided = sums.sided_weighted;
                    QNumber free = sums.free_weighted;
                    if (!ascending) {
                        // n - i = (n + 1) - (i + 1).
                        sided = past_last * sums.sided - sided;
                        free = past_last * sums.free - free;
                    }
                    if (direction < 0) {
                        free.self_neg();
                    }
                    cur_beta_[b] = row_start[j] + unit * (sided + free);
                }
                changed_vars_.push_back(b);
                note_violation(b, cur_beta_[b]);
            }
            // The limited columns of a row whose bound broke go back, until
            // none breaks.
            std::vector<int> broken;
            bool reverted = true;
            while (reverted && !violated_basics_.empty()) {
                reverted = false;
                broken.assign(violated_basics_.begin(), violated_basics_.end());
                for (int b : broken) {
                    const VariableBounds& bounds = var_bounds_[b];
                    const int need =
                        !bounds.lower().is_inf() && cmp(cur_beta_[b], bounds.lower(), true) < 0
                            ? 1
                            : -1;
                    for (const Equation::VarCoeff& c : *tableau_.get_row(b)) {
                        auto at = stair_index.find(c.var);
                        if (at == stair_index.end() || safe[at->second]) {
                            continue;
                        }
                        const int moved = cmp(cur_beta_[c.var], olds[at->second], true);
                        if (moved != 0 && (!narrow || moved * sgn(c.coeff) != need)) {
                            move_column(c.var, olds[at->second], *stair_columns[at->second]);
                            reverted = true;
                        }
                    }
                }
            }
            std::for_each(shifted.begin(), shifted.end(), hold);
        };
        auto holds = [&]() {
            return violated_basics_.empty() && beta_is_integral(rows.begin(), rows.end(), is_int) &&
                   all_integral(dependent);
        };
        long best = pairs;
        int best_attempt = -1;
        for (int attempt = 0; attempt < 8 && !stair.empty() && violated_basics_.empty();
             ++attempt) {
            place(attempt % 2 ? -1 : 1, attempt % 4 < 2, attempt >= 4);
            if (pairs < best && holds()) {
                best = pairs;
                best_attempt = attempt;
            }
            place(0, true, false);
        }
        if (best_attempt < 0) {
            break;
        }
        place(best_attempt % 2 ? -1 : 1, best_attempt % 4 < 2, best_attempt >= 4);
        changed = true;
    }

    // The interface variables by id, read for every entry of the columns.
    std::vector<bool> interface;
    for (int v : mutation_vars_) {
        const std::size_t id = static_cast<std::size_t>(v);
        if (id >= interface.size()) {
            interface.resize(id + 1, false);
        }
        interface[id] = true;
    }
    auto is_interface = [&interface](int v) {
        const std::size_t id = static_cast<std::size_t>(v);
        return id < interface.size() && interface[id];
    };
    std::vector<int> touched;
    // The coefficient of the column in the row of each touched basic
    // variable; none for the column itself.
    std::vector<const QNumber*> touched_coeff;
    ValueCounts moved;
    for (std::size_t at = 0; at < columns.size(); ++at) {
        const int x = columns[at];
        const Column& column = column_entries[at];
        touched.clear();
        touched_coeff.clear();
        if (is_interface(x)) {
            touched.push_back(x);
            touched_coeff.push_back(nullptr);
        }
        for (const auto& [b, a] : column) {
            if (is_interface(b)) {
                touched.push_back(b);
                touched_coeff.push_back(a);
            }
        }
        if (std::none_of(touched.begin(), touched.end(),
                         [&](int t) { return shares(cur_beta_[t]); })) {
            continue;
        }
        // When every touched variable moves by the same step (x itself by
        // the step, a basic one by its coefficient times it), the pairs
        // among them stay; when none of them shares its value with an
        // untouched variable, no move makes fewer pairs.
        const QNumber* common = touched_coeff.empty() ? nullptr : touched_coeff[0];
        const bool rigid =
            std::all_of(touched_coeff.begin(), touched_coeff.end(), [&](const QNumber* a) {
                return common ? a && *a == *common : !a || *a == 1L;
            });
        if (rigid) {
            moved.clear();
            for (int t : touched) {
                ++moved[cur_beta_[t]];
            }
            if (std::all_of(moved.begin(), moved.end(), [&](const auto& entry) {
                    return holders.find(entry.first)->second == entry.second;
                })) {
                continue;
            }
        }
        const long before = pairs;
        const DNumber old = cur_beta_[x];
        // Made when a move needs them.
        bool have_range = false;
        std::pair<DNumber, DNumber> range;
        bool have_dependent = false;
        std::vector<int> dependent;
        auto within = [&](const DNumber& c) {
            if (!have_range) {
                range = move_limits(x);
                have_range = true;
            }
            return (range.first.is_inf() || cmp(range.first, c, true) <= 0) &&
                   (range.second.is_inf() || cmp(c, range.second, true) <= 0);
        };
        // Whether fewer pairs share a value with x at c, counted from the
        // values the move would give the touched variables, without making
        // it.
        auto fewer_pairs = [&](const DNumber& c) {
            moved.clear();
            const DNumber d = c - old;
            for (std::size_t i = 0; i < touched.size(); ++i) {
                const DNumber& from = cur_beta_[touched[i]];
                --moved[from];
                ++moved[touched_coeff[i] ? from + d * *touched_coeff[i] : c];
            }
            long change = 0;
            for (const auto& [value, delta] : moved) {
                auto held = holders.find(value);
                const long h = held == holders.end() ? 0 : held->second;
                change += (h + delta) * (h + delta - 1) / 2 - h * (h - 1) / 2;
            }
            return change < 0;
        };
        auto attempt = [&](const DNumber& c) {
            auto move = [&](const DNumber& to) {
                std::for_each(touched.begin(), touched.end(), release);
                move_column(x, to, column);
                std::for_each(touched.begin(), touched.end(), hold);
            };
            if (!have_dependent) {
                dependent = dependent_ints(x);
                have_dependent = true;
            }
            move(c);
            if (pairs < before && violated_basics_.empty() &&
                beta_is_integral(tableau_.basics_of_begin(x), tableau_.basics_of_end(x), is_int) &&
                all_integral(dependent)) {
                changed = true;
                return true;
            }
            move(old);
            return false;
        };
        // A move that leaves as many pairs is taken back at once: it is
        // not made.
        auto tried = [&](const DNumber& c) { return fewer_pairs(c) && within(c) && attempt(c); };
        for (const DNumber& step : {span, DNumber(1, 0)}) {
            if (tried(old + step) || tried(old - step)) {
                break;
            }
        }
    }

    // 5. Commit.
    for (int v : changed_vars_) {
        save_value(v, cur_beta_[v]);
    }
    changed_vars_.clear();
    if (changed) {
        clear_abstract_value_cache();
    }
}

} // namespace la
} // namespace zent

#endif
