// Values, disequalities and rational models.
#include "zentrov/theory/la/solver.h"

#include "zentrov/utils/exception.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>

namespace zent {
namespace la {

namespace {

void print_ids(const std::vector<std::int32_t>& ids) {
    for (int id : ids) {
        std::printf("%d ", id);
    }
}

} // namespace

// Sums coefficient times value over the terms; the constant of the equation is not added. With
// skip_own the basic variable is left out, which gives the value its row assigns to it.
DNumber Solver::eval_equation(const Equation& eq, Values& values, bool skip_own) const {
    int own = skip_own ? eq.get_basic_var() : -1;
    DNumber sum;
    for (const Equation::VarCoeff& e : eq) {
        // A variable beyond the end of values counts as zero. Negative variables are passed over
        // too, so own = -1 excludes nothing further.
        if (e.var == own || e.var < 0 || static_cast<std::size_t>(e.var) >= values.size()) {
            continue;
        }
        const DNumber& v = values.get(e.var);
        if (sgn(v.get_r()) != 0 || sgn(v.get_k()) != 0) {
            sum += v * e.coeff;
        }
    }
    return sum;
}

// Recomputes the current and the saved value of each touched variable from its row. Each of them
// must have a row, since the pointer is used unchecked.
void Solver::refresh_restored(const std::vector<int>& touched) {
    for (int t : touched) {
        ensure_var(t);
        const Equation& row = *tableau_.get_row(t);
        for (const Equation::VarCoeff& e : row) {
            // The variables of the row need their slots before the sums below, because
            // eval_equation passes over a variable that has none.
            ensure_var(e.var);
        }
        // Each assignment from its own values, so that both keep the row;
        // listed as changed, so that the next commit or restore settles it
        // with the variables it depends on.
        cur_beta_[t] = eval_equation(row, cur_beta_, true);
        save_value(t, eval_equation(row, saved_beta_, true));
        changed_vars_.push_back(t);
    }
}

void Solver::fix_after_uneliminate(const Equation& eq, const std::vector<int>& touched) {
    refresh_restored(touched);
    int b = eq.get_basic_var();
    std::vector<int> own{b};
    refresh_restored(own);
    // The threshold is raised to the number of variables if it is lower, and is not reduced here.
    default_greedy_threshold_ = std::max(default_greedy_threshold_, tableau_.get_num_variables());
}

// A variable still in the tableau is read straight from cur_beta_; an eliminated one is computed
// from its equation, recursively, as that equation may mention other eliminated variables. Returns
// false when a variable in the tableau has no value.
bool Solver::get_abstract_value(int var, DNumber& out) {
    auto cached = abstract_value_cache_.find(var);
    if (cached != abstract_value_cache_.end()) {
        out = cached->second;
        return true;
    }
    if (!tableau_.is_eliminated(var)) {
        if (var >= 0 && static_cast<std::size_t>(var) < cur_beta_.size()) {
            out = cur_beta_.get(var);
            return true;
        }
        return false;
    }
    const Equation& eq = *tableau_.get_eliminated_equation(var);
    DNumber sum;
    for (const Equation::VarCoeff& e : eq) {
        if (e.var == var) {
            continue;
        }
        DNumber value;
        // A variable without a value adds nothing, as if it were zero.
        if (get_abstract_value(e.var, value)) {
            sum += value * e.coeff;
        }
    }
    // The cached sums depend on cur_beta_, so they hold only as long as those values stay put;
    // build_model empties the cache after it restores them.
    abstract_value_cache_[var] = sum;
    out = sum;
    return true;
}

bool Solver::are_equal(int a, int b) {
    DNumber va;
    DNumber vb;
    // Two variables count as equal when both the rational and the delta parts agree. A variable
    // without a value is equal to nothing, itself included.
    return get_abstract_value(a, va) && get_abstract_value(b, vb) && cmp(va, vb) == 0;
}

bool Solver::get_floor_value(int var, QNumber& out) {
    ensure_var(var);
    out = cur_beta_[var].floor();
    return true;
}

bool Solver::get_value(int var, QNumber& out) const {
    // Reads the last model built. After a failed build model_ is empty, so this returns false.
    auto it = model_.find(var);
    if (it == model_.end()) {
        return false;
    }
    out = it->second;
    return true;
}

// Each disequality x != c alone, and only when the current value sits on
// c: first x <= c - delta, then x >= c + delta, one temporary bound at a
// time. Both failing is a conflict made of the two one-sided conflicts.
bool Solver::do_check_disequalities() {
    const DNumber d(0, 1);
    std::vector<std::int32_t> saved_changed;
    // The caller's list is set aside, so that restore_changed resets the variables moved by this
    // check and no others.
    saved_changed.swap(changed_vars_);
    if (verbosity_ >= 1) {
        std::printf("LA - do_check_disequalities:\n");
    }
    bool result = true;
    bool backed_up = false;
    Values backup;
    auto restore_changed = [&]() {
        for (int v : changed_vars_) {
            cur_beta_[v] = backup.get(v);
        }
        changed_vars_.clear();
    };
    // Moves the proof out of conflict_proof_ without releasing it; otherwise the next conflict
    // would drop the proof of the first side.
    auto take_proof = [&]() {
        proof::Proof* p = conflict_proof_;
        conflict_proof_ = nullptr;
        return p;
    };
    for (auto it = active_diseqs_.rbegin(); it != active_diseqs_.rend(); ++it) {
        int id = *it;
        const RangeConstraint& r = constraints_.find(id)->second;
        int x = r.var;
        const DNumber c = r.bound;
        if (verbosity_ >= 2) {
            std::printf("disequality is: %d, var: %d, bound: %s\n", id, x, c.to_str().c_str());
        }
        if (cmp(cur_beta_[x], c) != 0) {
            if (verbosity_ >= 2) {
                std::printf("  OK, cur_beta_[%d] = %s, bound = %s\n", x,
                            cur_beta_[x].to_str().c_str(), c.to_str().c_str());
            }
            continue;
        }
        // The copy is made when the first disequality needs a check, before any value moves. A
        // side that succeeds leaves its values in place, so later disequalities are compared with
        // the moved values, while the backup still holds the originals.
        if (!backed_up) {
            backup = cur_beta_;
            backed_up = true;
        }
        conflict_set_.clear();
        DNumber below = c - d;
        if (verbosity_ >= 2) {
            std::printf("constr: %d, push_upper_bound: %s\n", id, below.to_str().c_str());
        }
        // Pushing may leave the stack as it was, so each pop below first tests that the depth has
        // grown. An unconditional pop could remove a bound that was not pushed here.
        std::size_t depth = var_bounds_[x].size();
        push_upper_bound(id, &below, true);
        bool ok = do_check(cur_beta_);
        if (ok) {
            if (var_bounds_[x].size() > depth) {
                pop_temporary(x);
            }
            continue;
        }
        // Copied because the second check overwrites conflict_set_, and sorted because set_union
        // needs sorted input.
        std::vector<std::int32_t> first_conflict(conflict_set_);
        std::sort(first_conflict.begin(), first_conflict.end());
        first_conflict.erase(std::unique(first_conflict.begin(), first_conflict.end()),
                             first_conflict.end());
        // The failed check has moved values; the second side starts again from the backup.
        restore_changed();
        proof::Proof* p1 = proofs_enabled_ ? take_proof() : nullptr;
        conflict_set_.clear();
        if (verbosity_ >= 2) {
            std::printf("conflict for upper bound: ");
            print_ids(first_conflict);
            std::printf("\nvar_bounds[%d]: %s, %s\n", x, var_bounds_[x].lower().to_str().c_str(),
                        var_bounds_[x].upper().to_str().c_str());
        }
        if (var_bounds_[x].size() > depth) {
            pop_temporary(x);
        }
        DNumber above = c + d;
        if (verbosity_ >= 2) {
            std::printf("restored bounds: %s, %s\n", var_bounds_[x].lower().to_str().c_str(),
                        var_bounds_[x].upper().to_str().c_str());
            std::printf("constr: %d, push_lower_bound: %s\n", id, above.to_str().c_str());
        }
        // The first side's failure must not carry over into the check of the second side.
        inconsistent_ = false;
        push_lower_bound(id, &above, true);
        ok = do_check(cur_beta_);
        if (ok) {
            if (var_bounds_[x].size() > depth) {
                pop_temporary(x);
            }
            if (p1) {
                p1->unref();
            }
            continue;
        }
        restore_changed();
        proof::Proof* p2 = proofs_enabled_ ? take_proof() : nullptr;
        if (verbosity_ >= 2) {
            std::printf("conflict for lower bound: ");
            print_ids(first_conflict);
            std::printf("\nvar_bounds[%d]: %s, %s\n", x, var_bounds_[x].lower().to_str().c_str(),
                        var_bounds_[x].upper().to_str().c_str());
        }
        std::vector<std::int32_t> second(conflict_set_);
        std::sort(second.begin(), second.end());
        conflict_set_.clear();
        std::set_union(first_conflict.begin(), first_conflict.end(), second.begin(), second.end(),
                       std::back_inserter(conflict_set_));
        // second was sorted but may hold repeats, and set_union keeps them: {1, 4} with {4, 4, 6}
        // gives {1, 4, 4, 6}, which becomes {1, 4, 6} here.
        conflict_set_.erase(std::unique(conflict_set_.begin(), conflict_set_.end()),
                            conflict_set_.end());
        if (var_bounds_[x].size() > depth) {
            pop_temporary(x);
        }
        if (verbosity_ >= 2) {
            std::printf("restored bounds: %s, %s\n", var_bounds_[x].lower().to_str().c_str(),
                        var_bounds_[x].upper().to_str().c_str());
        }
        if (proofs_enabled_) {
            drop_conflict_proof();
            // The proof joins the two one-sided proofs, p1 for x <= c - delta and p2 for x >= c +
            // delta, under the disequality's id.
            conflict_proof_ = new LaNeq(id, p1, p2);
        }
        if (verbosity_ >= 1) {
            std::printf("LA - do_check_disequalities, conflict for disequality %d: ", id);
            print_ids(conflict_set_);
            std::printf("\n");
        }
        result = false;
        break;
    }
    // The values go back on success as well as on failure, so this method answers yes or no and
    // leaves the assignment alone. On failure conflict_set_ is kept for the caller.
    if (backed_up) {
        cur_beta_ = backup;
        changed_vars_.swap(saved_changed);
        if (result) {
            inconsistent_ = false;
            conflict_set_.clear();
        }
    } else {
        changed_vars_.swap(saved_changed);
    }
    return result;
}

bool Solver::adjust_model_for_disequalities(std::vector<int>& out_vars, const DNumber& eps) {
    return adjust_model_for_disequalities(out_vars,
                                          std::vector<DNumber>(active_diseqs_.size(), eps));
}

// Depth-first search for a side of each active disequality such that all the sides hold together;
// eps[i] is the distance kept from the bound of active_diseqs_[i]. On success the temporary bounds
// stay pushed and the caller must pop one per entry of out_vars. On failure they are gone and
// out_vars is unchanged, but values may have moved.
bool Solver::adjust_model_for_disequalities(std::vector<int>& out_vars,
                                            const std::vector<DNumber>& eps) {
    if (active_diseqs_.empty()) {
        return true;
    }
    int saved_level = range_implication_level_;
    range_implication_level_ = 0;
    std::vector<DiseqFrame> frames;
    frames.reserve(active_diseqs_.size());
    // Frame i belongs to active_diseqs_[i], so the number of frames tells which disequality comes
    // next. The side is judged by the value at this moment, after the earlier frames have moved
    // it.
    auto open = [&]() {
        int id = active_diseqs_[frames.size()];
        const RangeConstraint& r = constraints_.find(id)->second;
        const DNumber& value = cur_beta_[r.var];
        frames.push_back(DiseqFrame{r.var, id, r.bound, cmp(value, r.bound) >= 0, false, -1});
    };
    // Pushes the side of frame f, below c when low, and checks.
    auto try_side = [&](DiseqFrame& f, bool low) {
        std::size_t depth = var_bounds_[f.var].size();
        // The distance is looked up by the number of frames, so f has to be the last one.
        const DNumber& e = eps[frames.size() - 1];
        if (low) {
            DNumber b = f.bound - e;
            push_upper_bound(f.id, &b, true);
        } else {
            DNumber b = f.bound + e;
            push_lower_bound(f.id, &b, true);
        }
        f.pushed = var_bounds_[f.var].size() > depth;
        return check(true);
    };
    // A side that added no bound has nothing to pop, but the failed check may still have set
    // inconsistent_, which would spoil the next try.
    auto unpush = [&](DiseqFrame& f) {
        if (f.pushed) {
            pop_temporary(f.var);
            f.pushed = false;
        }
        inconsistent_ = false;
    };
    bool found = true;
    open();
    while (true) {
        DiseqFrame& top = frames.back();
        bool ok;
        // A new frame tries the side its variable is on first: with value 5 and bound 3 it pushes
        // x >= 3 + e, and x <= 3 - e if that fails. A value equal to the bound starts with the
        // upper side.
        if (top.state == -1) {
            top.state = 1;
            ok = try_side(top, !top.at_or_above);
            if (!ok) {
                unpush(top);
                ok = try_side(top, top.at_or_above);
            }
        } else if (top.state == 1) {
            top.state = 0;
            unpush(top);
            ok = try_side(top, top.at_or_above);
        } else {
            ok = false;
        }
        if (ok) {
            if (frames.size() == active_diseqs_.size()) {
                break;
            }
            open();
            continue;
        }
        // Dropping the frame hands control back to the one before it, which moves on to its next
        // state.
        unpush(frames.back());
        frames.pop_back();
        if (frames.empty()) {
            // Every choice of sides failed for this separation.
            found = false;
            break;
        }
    }
    if (found) {
        // Newest first, so that popping in this order undoes the pushes in reverse.
        for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
            if (it->pushed) {
                out_vars.push_back(it->var);
            }
        }
    }
    range_implication_level_ = saved_level;
    return found;
}

void Solver::adjust_model_for_disequalities(const std::vector<Equation>& eqs,
                                            std::vector<int>& out_vars) {
    // An expression the search moves to zero is repaired by another search,
    // whether it was kept apart by delta or by its rational part. It is read
    // as the model will read it: an eliminated variable through its equation.
    auto is_zero = [this](const Equation& eq) {
        DNumber value;
        for (const Equation::VarCoeff& e : eq) {
            DNumber v;
            if (e.var >= 0 && get_abstract_value(e.var, v)) {
                value += v * e.coeff;
            }
        }
        return sgn(value.get_k()) == 0 && sgn(value.get_r() + eq.get_const()) == 0;
    };
    // An expression that is zero before the search is no reason to repeat it; what counts is one
    // that becomes zero through the search.
    std::vector<bool> was_nonzero;
    was_nonzero.reserve(eqs.size());
    for (const Equation& eq : eqs) {
        was_nonzero.push_back(!is_zero(eq));
    }
    out_vars.clear();
    // The first search separates every disequality by delta; each retry
    // draws a multiple of delta for each of them, since two disequalities
    // moved by the same multiple can keep an expression at zero however
    // large that multiple is.
    std::vector<DNumber> eps(active_diseqs_.size(), DNumber(0, 1));
    // Allows 101 searches with 100 redraws between them; the last failure throws. The fixed
    // starting state makes each run draw the same multiples.
    int counter = 101;
    std::uint64_t state = 42;
    auto pop_sides = [&]() {
        for (int v : out_vars) {
            pop_temporary(v);
        }
        out_vars.clear();
    };
    while (true) {
        bool found = adjust_model_for_disequalities(out_vars, eps);
        bool broken = !found;
        for (std::size_t i = 0; !broken && i < eqs.size(); ++i) {
            broken = was_nonzero[i] && is_zero(eqs[i]);
        }
        if (!broken) {
            // The sides stay pushed on this path; the caller reads the bounds and then pops them
            // through out_vars.
            return;
        }
        if (--counter == 0) {
            pop_sides();
            throw Exception("adjust_model_for_disequalities: too many iterations");
        }
        for (DNumber& e : eps) {
            state = (state * 0x5DEECE66DULL + 11) & ~(std::uint64_t(1) << 49);
            // m lies between 0 and 2147483646, so it fits a long of 32 bits as well.
            std::uint64_t m = ((state >> 16) & 0xffffffffULL) % 2147483647ULL;
            // A zero multiple would not separate at all.
            e = DNumber(QNumber(0L), QNumber(static_cast<long>(m == 0 ? 1 : m)));
        }
        // The old sides must go before the next search, or they would limit it along with the new
        // ones.
        pop_sides();
    }
}

void Solver::build_model(const std::vector<Equation>& eqs) {
    // The sides chosen for the disequalities move values; a failed build
    // leaves them moved, and a model built after it would find some of eqs
    // at zero before it starts.
    const Values current = cur_beta_;
    const Values committed = saved_beta_;
    try {
        build_model_from_current(eqs);
    } catch (const Exception&) {
        for (std::size_t i = 0; i < current.size() && i < cur_beta_.size(); ++i) {
            cur_beta_.slot(static_cast<int>(i)) = current.get(static_cast<int>(i));
        }
        for (std::size_t i = 0; i < committed.size() && i < saved_beta_.size(); ++i) {
            save_value(static_cast<int>(i), committed.get(static_cast<int>(i)));
        }
        // These sums may have been computed from the moved values and no longer match the restored
        // ones.
        abstract_value_cache_.clear();
        model_.clear();
        throw;
    }
}

void Solver::build_model_from_current(const std::vector<Equation>& eqs) {
    model_.clear();
    adjust_model_for_disequalities(eqs, candidate_scratch_);
    // The largest delta for which every bound holds, from the current values
    // and bounds, the temporary ones included.
    std::size_t n = var_bounds_.size();
    bool have_delta = false;
    // 1 serves when no bound limits delta. The first candidate replaces it whatever its size, and
    // later ones count if they are smaller.
    QNumber delta(1L);
    for (std::size_t i = 0; i < n; ++i) {
        int v = static_cast<int>(i);
        if (i >= cur_beta_.size()) {
            break;
        }
        const DNumber& beta = cur_beta_.get(v);
        const VariableBounds& vb = var_bounds_.get(v);
        auto candidate = [&](const QNumber& c) {
            if (!have_delta || c < delta) {
                delta = c;
                have_delta = true;
            }
        };
        const DNumber& l = vb.lower();
        // A bound limits delta when the value is above it in the rational part but behind in the
        // delta part. With l = 2 + delta and a value of 3 - delta the limit is (3 - 2) / (1 + 1) =
        // 1/2, where both come to 5/2.
        if (!l.is_inf() && l.get_r() < beta.get_r() && beta.get_k() < l.get_k()) {
            candidate((beta.get_r() - l.get_r()) / (l.get_k() - beta.get_k()));
        }
        const DNumber& u = vb.upper();
        if (!u.is_inf() && beta.get_r() < u.get_r() && u.get_k() < beta.get_k()) {
            candidate((u.get_r() - beta.get_r()) / (beta.get_k() - u.get_k()));
        }
    }
    // The temporary bounds may go now that delta respects them; popped earlier, they would be
    // missing from the loop above.
    for (int v : candidate_scratch_) {
        pop_temporary(v);
    }
    candidate_scratch_.clear();

    // Variables grouped by abstract value: equal groups must stay equal,
    // different groups must get different values.
    std::map<DNumber, std::vector<int>> groups;
    for (std::size_t i = 0; i < n; ++i) {
        int v = static_cast<int>(i);
        if (tableau_.is_eliminated(v)) {
            continue;
        }
        groups[i < cur_beta_.size() ? cur_beta_.get(v) : DNumber()].push_back(v);
    }
    const auto& eliminated = tableau_.get_eliminated();
    std::vector<int> elim_newest_first;
    for (auto it = eliminated.rbegin(); it != eliminated.rend(); ++it) {
        int v = it->first;
        auto pos = std::find(elim_newest_first.begin(), elim_newest_first.end(), v);
        // Entries no longer eliminated and repeated entries are passed over, so each variable is
        // kept once, at its newest place.
        if (tableau_.is_eliminated(v) && pos == elim_newest_first.end()) {
            elim_newest_first.push_back(v);
            DNumber value;
            get_abstract_value(v, value);
            groups[value].push_back(v);
        }
    }

    std::size_t cap = std::max<std::size_t>(100, n);
    for (std::size_t attempt = 1;; ++attempt) {
        for (std::size_t i = 0; i < n; ++i) {
            int v = static_cast<int>(i);
            const DNumber beta = i < cur_beta_.size() ? cur_beta_.get(v) : DNumber();
            // Puts a number in place of delta: with delta = 1/4 a value of 3 - delta becomes 11/4.
            model_[v] = beta.get_r() + delta * beta.get_k();
        }
        // Newest first, so that an equation mentioning a variable eliminated later finds its final
        // value. In the other order it would read the figure the loop above stored from cur_beta_.
        for (int v : elim_newest_first) {
            QNumber sum;
            for (const Equation::VarCoeff& e : *tableau_.get_eliminated_equation(v)) {
                if (e.var == v) {
                    continue;
                }
                auto w = model_.find(e.var);
                if (w != model_.end()) {
                    sum += e.coeff * w->second;
                }
            }
            model_[v] = sum;
        }
        // Two groups collide when their first variables' values are equal;
        // sorting finds any such pair.
        std::vector<QNumber> firsts;
        firsts.reserve(groups.size());
        for (const auto& g : groups) {
            // One member stands for its group, since members share the same rational and delta
            // parts and so get the same number for any delta.
            firsts.push_back(model_[g.second.front()]);
        }
        std::sort(firsts.begin(), firsts.end());
        bool failed = std::adjacent_find(firsts.begin(), firsts.end()) != firsts.end();
        // None of the given expressions, constant included, may come out as zero in the model.
        for (std::size_t i = 0; !failed && i < eqs.size(); ++i) {
            QNumber sum;
            for (const Equation::VarCoeff& e : eqs[i]) {
                sum += e.coeff * model_[e.var];
            }
            sum += eqs[i].get_const();
            failed = sgn(sum) == 0;
        }
        if (!failed) {
            return;
        }
        // An expression whose rational and delta parts are both zero stays zero for any delta, so
        // the loop needs a limit. With n = 20 the 101st failed attempt throws.
        if (attempt > cap) {
            throw Exception("build_model: too many iterations");
        }
        model_.clear();
        // A smaller positive delta still meets the bounds checked above. It also separates groups
        // that collide: 3 + delta and 4 meet at delta = 1 but give 7/2 and 4 at 1/2, and two
        // different values can meet at one delta at most.
        delta /= QNumber(2L);
    }
}

} // namespace la
} // namespace zent
