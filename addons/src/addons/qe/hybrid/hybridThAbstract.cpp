// Projections of a BDD, or of a list of BDDs whose conjunction it is, that follow a branch of a
// theory constraint only while the incremental constraint checker finds the assumed constraints
// consistent. An answer the checker cannot give (-1) never removes a branch.
//
// The walks poll the deadline of the library's error manager at every step. Once it has passed,
// every step left returns FALSE at once, so that the recursion frees what it holds, and the
// walk ends by the interruption: a partial projection is never a result.

#include "addons/src/addons/qe/hybrid/qe_hybrid_int.h"

#include "core/cinit/brannoc_env.h"
#include "core/dd/dd.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/node/node.h"
#include "core/node/node_types.h"
#include "core/utils/error_mgr.h"
#include "core/utils/object.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace {

// A result of the backjumping walks: the BDD and the level of the blamed constraint; -1 no
// conflict, -2 not explored.
typedef std::pair<bdd_ptr, int> Jump;

// Dynamic reordering is off while a walk runs, so that levels stay fixed.
class ReorderingOff {
public:
    // The method is saved with the on/off state, because the destructor must switch the same
    // method back on. Where reordering was already off, as inside another such guard, neither end
    // changes anything.
    explicit ReorderingOff(DDMgr_ptr dd) : dd_(dd), method_(0) {
        was_on_ = dd_reordering_status(dd, &method_) == 1;
        if (was_on_) {
            dd_autodyn_disable(dd);
        }
    }
    ~ReorderingOff() {
        if (was_on_) {
            dd_autodyn_enable(dd_, method_);
        }
    }
    ReorderingOff(const ReorderingOff&) = delete;
    ReorderingOff& operator=(const ReorderingOff&) = delete;

private:
    DDMgr_ptr dd_;
    int method_;
    bool was_on_;
};

// Holds one walk with its callbacks, checker, cofactor stack and level map. The list walks need
// make_stack first, the backjumping walks prepare_levels. The result of the outermost step must go
// through finish, which turns a stopped walk into the interruption. Each BDD a walk returns is a
// reference the caller frees.
class Walker {
public:
    Walker(BddEnc_ptr enc, TCCZentEnc_ptr tcc, QeHybridVarTest keep, QeHybridVarTest is_atom,
           QeHybridVarToConstraint constraint, bool dagostino, void* user)
        : enc_(enc), dd_(BddEnc_get_dd_manager(enc)), tcc_(tcc),
          checker_(TCCZentEnc_get_tcc_environment(tcc)), keep_(keep), is_atom_(is_atom),
          constraint_(constraint), dagostino_(dagostino), user_(user),
          errors_((ErrorMgr_ptr)BrannocEnv_get_value(EnvObject_get_environment(ENV_OBJECT(enc)),
                                                     ENV_ERROR_MANAGER)) {}
    ~Walker() {
        // The walks over a single BDD push no arrays, so the stack stays null for them.
        if (stack_ != nullptr) {
            BddArrayStack_destroy(stack_);
        }
    }
    Walker(const Walker&) = delete;
    Walker& operator=(const Walker&) = delete;

    void make_stack(BddArray_ptr list) {
        bdd_ptr support = BddArray_get_supportbdd(list);
        // Each step of a list walk pushes two arrays and removes one variable, so a path over a
        // support of 3 variables holds at most 6 arrays at a time. Negations added on the way are
        // built from results over the same support and bring in no new variable.
        int n = 2 * bdd_size(dd_, support);
        bdd_free(dd_, support);
        stack_ = BddArrayStack_create(dd_, n, n + (int)BddArray_get_size(list));
    }

    // The deepest kept level and the level of every constraint of the variables in the support.
    void prepare_levels(bdd_ptr support) {
        // All levels of the manager are scanned in rising order, so the last match is the deepest.
        // Kept variables at levels 1 and 4 give 4; with none it stays 0.
        last_kept_ = 0;
        for (int level = 0; level < dd_get_size(dd_); ++level) {
            node_ptr name = name_at_index(dd_get_index_at_level(dd_, level));
            if (name != nullptr && keep_(name, user_)) {
                last_kept_ = level;
            }
        }
        // The support is a cube of positive literals, so following the then children meets each of
        // its variables once.
        for (bdd_ptr s = support; !bdd_isleaf(s); s = bdd_then(dd_, s)) {
            int index = bdd_index(dd_, s);
            node_ptr name = name_at_index(index);
            if (name == nullptr || !(is_atom_(name, user_) || node_get_type(name) != NEXT)) {
                continue;
            }
            node_ptr expr = constraint_(name, user_);
            if (expr == nullptr) {
                continue;
            }
            zent_term term = TCCZentEnc_expr_to_term(tcc_, expr);
            // The key is the term id because the checker reports a conflict as a term, which
            // level_of has to turn back into a level. The entries hold only while reordering stays
            // off.
            levels_[zent_term_id(term)] = dd_get_level_at_index(dd_, index);
        }
    }

    // The walk's result, or the interruption when the deadline stopped it.
    bdd_ptr finish(bdd_ptr result) {
        // This reads the flag and not the clock, so a walk whose steps all began in time keeps its
        // result even if the deadline passes just afterwards. The partial result is freed first,
        // because the interruption leaves this function.
        if (out_of_time_) {
            bdd_free(dd_, result);
            ErrorMgr_interrupt(errors_);
        }
        return result;
    }

    // For a variable with branch results P and N, the result is ite(v, P, N) if it is kept and P
    // or N if it is quantified. Only variables with a constraint involve the checker, which
    // assumes the constraint true on one side and false on the other. The reference to f stays
    // with the caller.
    bdd_ptr plain(bdd_ptr f) {
        if (out_of_time()) {
            return bdd_false(dd_);
        }
        // TRUE is tested before the general leaf test because it alone still depends on the
        // assumptions in force.
        if (bdd_is_true(dd_, f)) {
            return confirmed_leaf();
        }
        if (bdd_isleaf(f)) {
            return bdd_dup(f);
        }
        int index = bdd_index(dd_, f);
        node_ptr name = name_at_index(index);
        bdd_ptr pos_cof = then_of(f);
        bdd_ptr neg_cof = else_of(f);
        bdd_ptr result;
        node_ptr expr = constraint_of(name);
        if (expr == nullptr) {
            bdd_ptr pos = plain(pos_cof);
            bdd_ptr neg = plain(neg_cof);
            result = keep_or_quantify(index, name, pos, neg);
        } else {
            zent_term c = TCCZentEnc_expr_to_term(tcc_, expr);
            bdd_ptr pos = plain_branch(c, true, pos_cof);
            bdd_ptr neg = plain_branch(c, false, neg_cof);
            // The branches of a constraint variable are joined without asking keep_, so the
            // variable itself does not enter the result.
            result = bdd_or(dd_, pos, neg);
            bdd_free(dd_, pos);
            bdd_free(dd_, neg);
        }
        bdd_free(dd_, pos_cof);
        bdd_free(dd_, neg_cof);
        return result;
    }

    // The conjunction is never built, so members that contradict each other show it only further
    // down. For the members x and not x, the split on x gives TRUE, FALSE on one side and FALSE,
    // TRUE on the other, and both sides end as FALSE.
    bdd_ptr plain_list(BddArray_ptr list) {
        if (out_of_time() || BddArray_any_zero(list)) {
            return bdd_false(dd_);
        }
        if (BddArray_all_one(list)) {
            return confirmed_leaf();
        }
        int level = BddArray_level(list);
        int index = dd_get_index_at_level(dd_, level);
        node_ptr name = name_at_index(index);
        BddArray_ptr pos_list = push_cofactor(list, level, true);
        BddArray_ptr neg_list = push_cofactor(list, level, false);
        bdd_ptr result;
        node_ptr expr = constraint_of(name);
        if (expr == nullptr) {
            bdd_ptr pos = plain_list(pos_list);
            bdd_ptr neg;
            if (name != nullptr && keep_(name, user_)) {
                // A kept variable holds the two results apart, so removing from the negative side
                // what pos covers would lose solutions.
                neg = plain_list(neg_list);
                result = ite_at(index, pos, neg);
            } else {
                // For a quantified variable, pos or neg equals pos or (neg and not pos). The added
                // negation therefore leaves the result unchanged, but lets the second walk stop
                // early where pos already holds.
                add_negation(neg_list, pos);
                neg = plain_list(neg_list);
                result = bdd_or(dd_, pos, neg);
            }
            bdd_free(dd_, pos);
            bdd_free(dd_, neg);
        } else {
            zent_term c = TCCZentEnc_expr_to_term(tcc_, expr);
            bdd_ptr pos = plain_list_branch(c, true, pos_list, nullptr);
            bdd_ptr neg = plain_list_branch(c, false, neg_list, pos);
            result = bdd_or(dd_, pos, neg);
            bdd_free(dd_, pos);
            bdd_free(dd_, neg);
        }
        // The recursive calls have popped their own arrays by now, so the top two are the
        // cofactors of this step. Neither may be used afterwards.
        pop_cofactors();
        return result;
    }

    // A list with a FALSE member returns -1 before the checker is asked, since no constraint is to
    // blame for it. After that an explicit 0 from the checker gives FALSE with the level of its
    // reason, and a list that is all TRUE still has to pass the complete check.
    Jump backjump_list(BddArray_ptr list) {
        if (out_of_time() || BddArray_any_zero(list)) {
            return Jump(bdd_false(dd_), -1);
        }
        zent_term reason = no_term();
        int consistent = zent_tcc_check(checker_, 0, &reason);
        if (BddArray_all_one(list)) {
            return consistent == 0 ? Jump(bdd_false(dd_), level_of(reason)) : solve();
        }
        if (consistent == 0) {
            return Jump(bdd_false(dd_), level_of(reason));
        }
        int level = BddArray_level(list);
        if (level > last_kept_) {
            return solve();
        }
        int index = dd_get_index_at_level(dd_, level);
        bdd_ptr var = bdd_new_var_with_index(dd_, index);
        int v = BddArray_get_value(list, var);
        bdd_free(dd_, var);
        BddArray_ptr pos_list = push_cofactor(list, level, true);
        BddArray_ptr neg_list = push_cofactor(list, level, false);
        Jump result = backjump_step(index, v, consistent, pos_list, neg_list,
                                    [this](BddArray_ptr l) { return backjump_list(l); });
        pop_cofactors();
        return result;
    }

    Jump backjump(bdd_ptr f) {
        if (out_of_time() || bdd_is_false(dd_, f)) {
            return Jump(bdd_false(dd_), -1);
        }
        zent_term reason = no_term();
        int consistent = zent_tcc_check(checker_, 0, &reason);
        if (bdd_is_true(dd_, f)) {
            return consistent == 0 ? Jump(bdd_false(dd_), level_of(reason)) : solve();
        }
        if (consistent == 0) {
            return Jump(bdd_false(dd_), level_of(reason));
        }
        if (bdd_readperm(dd_, f) > last_kept_) {
            return solve();
        }
        int index = bdd_index(dd_, f);
        bdd_ptr pos_cof = then_of(f);
        bdd_ptr neg_cof = else_of(f);
        // This codes the values that can still lead to TRUE: 1 only true, 2 only false, 3 both.
        // For f = x and g the else cofactor is FALSE, so v is 1. Since f is not a leaf here, the
        // cofactors cannot both be FALSE.
        int v = bdd_is_false(dd_, pos_cof) ? 2 : bdd_is_false(dd_, neg_cof) ? 1 : 3;
        Jump result = backjump_step(index, v, consistent, pos_cof, neg_cof,
                                    [this](bdd_ptr g) { return backjump(g); });
        bdd_free(dd_, pos_cof);
        bdd_free(dd_, neg_cof);
        return result;
    }

private:
    static zent_term no_term() {
        zent_term t;
        t.repr = nullptr;
        return t;
    }

    node_ptr name_at_index(int index) { return BddEnc_get_var_name_from_index(enc_, index); }

    bool out_of_time() {
        // The flag latches, so after the first hit the clock is not asked again and finish can see
        // that the walk was cut short.
        if (!out_of_time_ && ErrorMgr_deadline_passed(errors_)) {
            out_of_time_ = true;
        }
        return out_of_time_;
    }

    // The constraint of a variable that is not a Boolean atom, or null.
    node_ptr constraint_of(node_ptr name) {
        if (name == nullptr || is_atom_(name, user_)) {
            return nullptr;
        }
        return constraint_(name, user_);
    }

    // The stored child belongs to the plain node, so it has to be negated when f is complemented.
    // For f = not (x and g) the stored then child is g, while the cofactor for x true is not g. In
    // both cases the caller receives a reference to free.
    bdd_ptr then_of(bdd_ptr f) {
        bdd_ptr child = bdd_then(dd_, f);
        return bdd_iscomplement(dd_, f) ? bdd_not(dd_, child) : bdd_dup(child);
    }
    bdd_ptr else_of(bdd_ptr f) {
        bdd_ptr child = bdd_else(dd_, f);
        return bdd_iscomplement(dd_, f) ? bdd_not(dd_, child) : bdd_dup(child);
    }

    bdd_ptr ite_at(int index, bdd_ptr pos, bdd_ptr neg) {
        bdd_ptr var = bdd_new_var_with_index(dd_, index);
        bdd_ptr result = bdd_ite(dd_, var, pos, neg);
        bdd_free(dd_, var);
        return result;
    }

    // Takes the two branch results over.
    bdd_ptr keep_or_quantify(int index, node_ptr name, bdd_ptr pos, bdd_ptr neg) {
        bdd_ptr result =
            name != nullptr && keep_(name, user_) ? ite_at(index, pos, neg) : bdd_or(dd_, pos, neg);
        bdd_free(dd_, pos);
        bdd_free(dd_, neg);
        return result;
    }

    // True when the assumption was made; only then is it withdrawn.
    bool assume(zent_term c, bool value) {
        // Zero means that the checker took the assumption. After any other answer the branch is
        // walked without the constraint, which can keep too much but drops no solution.
        bool made = zent_tcc_assume(checker_, c, value ? 1 : 0) == 0;
        if (made) {
            ++assumed_;
        }
        return made;
    }
    void withdraw(zent_term c, bool assumed) {
        if (assumed) {
            zent_tcc_undo(checker_, c);
            --assumed_;
        }
    }

    // The checks on the way down only propagate: a path of the plain walks that reaches TRUE
    // under assumptions is kept unless the complete check refutes them.
    bdd_ptr confirmed_leaf() {
        // Without assumptions TRUE stands and the complete check is saved. Three assumptions can
        // pass their checks with 1, -1 and 1 and still make the complete check answer 0, which
        // turns the path into FALSE.
        if (assumed_ > 0) {
            zent_term reason = no_term();
            if (zent_tcc_solve(checker_, &reason) == 0) {
                return bdd_false(dd_);
            }
        }
        return bdd_true(dd_);
    }
    // Only an explicit 0 refutes: an error or undecided answer keeps the branch.
    bool refuted() {
        zent_term reason = no_term();
        return zent_tcc_check(checker_, 0, &reason) == 0;
    }

    bdd_ptr plain_branch(zent_term c, bool value, bdd_ptr cofactor) {
        // A FALSE cofactor adds nothing to the result, whatever the theory says, so no assumption
        // is spent on it.
        if (bdd_is_false(dd_, cofactor)) {
            return bdd_false(dd_);
        }
        bool assumed = assume(c, value);
        // The assumption stays in force during the recursion, because the checks further down have
        // to see it together with their own.
        bdd_ptr result = assumed && refuted() ? bdd_false(dd_) : plain(cofactor);
        withdraw(c, assumed);
        return result;
    }

    // With the d'Agostino switch, the negation of pos goes into the list before it is walked.
    bdd_ptr plain_list_branch(zent_term c, bool value, BddArray_ptr list, bdd_ptr pos) {
        if (BddArray_any_zero(list)) {
            return bdd_false(dd_);
        }
        bool assumed = assume(c, value);
        bdd_ptr result;
        if (assumed && refuted()) {
            result = bdd_false(dd_);
        } else {
            // pos is null for the positive branch, which is walked first. The negation is added
            // only after the check, so a refuted branch does not pay for it.
            if (pos != nullptr) {
                add_negation(list, pos);
            }
            result = plain_list(list);
        }
        withdraw(c, assumed);
        return result;
    }

    // The list changed here is a cofactor array on the stack, so the lists of the steps above stay
    // as they were.
    void add_negation(BddArray_ptr list, bdd_ptr pos) {
        if (!dagostino_) {
            return;
        }
        bdd_ptr negation = bdd_not(dd_, pos);
        BddArray_insert(list, negation);
        bdd_free(dd_, negation);
    }

    BddArray_ptr push_cofactor(BddArray_ptr list, int level, bool positive) {
        BddArrayStack_push(stack_);
        BddArray_ptr top = BddArrayStack_top(stack_);
        BddArray_clear(top);
        if (positive) {
            BddArray_then_at_level(list, top, level);
        } else {
            BddArray_else_at_level(list, top, level);
        }
        return top;
    }
    void pop_cofactors() {
        BddArray_clear(BddArrayStack_pop(stack_));
        BddArray_clear(BddArrayStack_pop(stack_));
    }

    // A reason that is missing, or a term outside the map, reads as level 0.
    int level_of(zent_term reason) {
        if (ZENT_ERROR_TERM(reason)) {
            return 0;
        }
        auto found = levels_.find(zent_term_id(reason));
        return found == levels_.end() ? 0 : found->second;
    }

    int level_of_term(zent_term c) {
        auto found = levels_.find(zent_term_id(c));
        return found == levels_.end() ? 0 : found->second;
    }

    // Below the last kept level only quantified variables remain, and a TRUE list leaves only
    // the theory: one complete check decides; only its explicit 0 refutes.
    Jump solve() {
        zent_term reason = no_term();
        int sat = zent_tcc_solve(checker_, &reason);
        return sat == 0 ? Jump(bdd_false(dd_), level_of(reason)) : Jump(bdd_true(dd_), -1);
    }

    // Steps shared by both backjumping walks, on the cofactors (lists or BDDs) of the variable.
    template <typename Cofactor, typename Rec>
    Jump backjump_step(int index, int v, int consistent, Cofactor pos_cof, Cofactor neg_cof,
                       Rec rec) {
        // t is the value the checker already implies for the constraint: 1, 0, or -1 if it is open
        // or could not be read. A settled value that v allows is followed without an assumption,
        // since the checker holds it already. With t at -1, the values v allows are assumed and
        // walked, the positive one first.
        node_ptr name = name_at_index(index);
        node_ptr expr = name != nullptr ? constraint_(name, user_) : nullptr;
        bool kept = name != nullptr && keep_(name, user_);
        zent_term c = no_term();
        int t = -1;
        if (expr != nullptr) {
            c = TCCZentEnc_expr_to_term(tcc_, expr);
            // The implied value is read only after a check that answered.
            if (consistent == 1) {
                t = (int)zent_tcc_get_value(checker_, c);
            }
        }
        // A branch that is not walked keeps the null BDD, which becomes FALSE before the two
        // results are joined.
        Jump pos(nullptr, -2);
        Jump neg(nullptr, -2);
        bool can_assume = expr != nullptr;
        if ((v == 1 || v == 3) && t == 1) {
            pos = rec(pos_cof);
        } else if ((v == 2 || v == 3) && t == 0) {
            neg = rec(neg_cof);
        } else if (v == 1 && t == -1) {
            bool assumed = can_assume && assume(c, true);
            pos = rec(pos_cof);
            if (pos.second == -1 || pos.second == level_of_term(c)) {
                withdraw(c, assumed);
            }
        } else if (v == 2 && t == -1) {
            bool assumed = can_assume && assume(c, false);
            neg = rec(neg_cof);
            if (neg.second == -1 || neg.second == level_of_term(c)) {
                withdraw(c, assumed);
            }
        } else if ((v == 1 && t == 0) || (v == 2 && t == 1)) {
            // The BDDs need the opposite of the implied value, so neither branch is walked and
            // both count as FALSE. The -1 blames no constraint.
            pos.second = -1;
            neg.second = -1;
        } else if (v == 3 && t == -1) {
            bool assumed = can_assume && assume(c, true);
            pos = rec(pos_cof);
            // The positive assumption has to go before the negative one is made, since both give a
            // value to the same term.
            withdraw(c, assumed);
            assumed = can_assume && assume(c, false);
            neg = negative_branch(pos_cof, neg_cof, pos.first, kept, rec);
            if (neg.second == -1 || neg.second == level_of_term(c)) {
                withdraw(c, assumed);
            }
        }
        bdd_ptr p = pos.first != nullptr ? pos.first : bdd_false(dd_);
        bdd_ptr n = neg.first != nullptr ? neg.first : bdd_false(dd_);
        // A side without a conflict wins, because then there is nothing to blame. Otherwise the
        // deeper level counts: 3 and 5 give 5, and 3 with an unexplored -2 gives 3.
        int level = pos.second == -1 || neg.second == -1 ? -1 : std::max(pos.second, neg.second);
        return Jump(keep_or_quantify(index, name, p, n), level);
    }

    // The negative list, with the d'Agostino switch and a quantified variable, holds the
    // negation of the positive result as well.
    template <typename Rec>
    Jump negative_branch(BddArray_ptr, BddArray_ptr neg_cof, bdd_ptr pos, bool kept, Rec rec) {
        if (!kept) {
            add_negation(neg_cof, pos);
        }
        return rec(neg_cof);
    }
    template <typename Rec>
    Jump negative_branch(bdd_ptr, bdd_ptr neg_cof, bdd_ptr pos, bool kept, Rec rec) {
        if (kept || !dagostino_) {
            return rec(neg_cof);
        }
        // As in the list walk, what pos covers is removed from the negative side. When pos is TRUE
        // the conjunction is FALSE, and the recursion returns at once without asking the checker.
        bdd_ptr negation = bdd_not(dd_, pos);
        bdd_ptr conjoined = bdd_and(dd_, neg_cof, negation);
        bdd_free(dd_, negation);
        Jump result = rec(conjoined);
        bdd_free(dd_, conjoined);
        return result;
    }

    BddEnc_ptr enc_;
    DDMgr_ptr dd_;
    TCCZentEnc_ptr tcc_;
    zent_tcc_env checker_;
    QeHybridVarTest keep_;
    QeHybridVarTest is_atom_;
    QeHybridVarToConstraint constraint_;
    bool dagostino_;
    void* user_;
    ErrorMgr_ptr errors_;
    bool out_of_time_ = false;
    BddArrayStack_ptr stack_ = nullptr;
    int last_kept_ = 0;
    int assumed_ = 0; // assumptions of the plain walks in force
    std::unordered_map<size_t, int> levels_;
};

// Before a backjumping walk: a checker state that is already unsatisfiable gives FALSE.
bool refuted_before_walk(TCCZentEnc_ptr tcc) {
    // The complete check is used here, while the steps of the walk ask only the incremental one.
    // An undecided answer lets the walk start.
    zent_term reason;
    reason.repr = nullptr;
    return zent_tcc_solve(TCCZentEnc_get_tcc_environment(tcc), &reason) == 0;
}

} // namespace

bdd_ptr Qe_Hybrid_BddThAbstract(bdd_ptr f, BddEnc_ptr enc, TCCZentEnc_ptr tcc, QeHybridVarTest keep,
                                QeHybridVarTest is_atom, QeHybridVarToConstraint constraint,
                                void* user) {
    // The guard is declared before the walker, so reordering comes back only after the walker has
    // released its stack.
    ReorderingOff off(BddEnc_get_dd_manager(enc));
    Walker walker(enc, tcc, keep, is_atom, constraint, false, user);
    return walker.finish(walker.plain(f));
}

bdd_ptr Qe_Hybrid_BddListThAbstract(BddArray_ptr list, BddEnc_ptr enc, TCCZentEnc_ptr tcc,
                                    QeHybridVarTest keep, QeHybridVarTest is_atom,
                                    QeHybridVarToConstraint constraint, bool dagostino,
                                    void* user) {
    ReorderingOff off(BddEnc_get_dd_manager(enc));
    Walker walker(enc, tcc, keep, is_atom, constraint, dagostino, user);
    walker.make_stack(list);
    return walker.finish(walker.plain_list(list));
}

bdd_ptr Qe_Hybrid_BddListThAbstract_backjumping(BddArray_ptr list, BddEnc_ptr enc,
                                                TCCZentEnc_ptr tcc, QeHybridVarTest keep,
                                                QeHybridVarTest is_atom,
                                                QeHybridVarToConstraint constraint, bool dagostino,
                                                void* user) {
    DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
    if (refuted_before_walk(tcc)) {
        return bdd_false(dd);
    }
    ReorderingOff off(dd);
    Walker walker(enc, tcc, keep, is_atom, constraint, dagostino, user);
    walker.make_stack(list);
    bdd_ptr support = BddArray_get_supportbdd(list);
    // The levels are read after reordering is switched off; otherwise they could be out of date
    // before the walk uses them.
    walker.prepare_levels(support);
    bdd_free(dd, support);
    return walker.finish(walker.backjump_list(list).first);
}

bdd_ptr Qe_Hybrid_BddThAbstract_backjumping(bdd_ptr f, BddEnc_ptr enc, TCCZentEnc_ptr tcc,
                                            QeHybridVarTest keep, QeHybridVarTest is_atom,
                                            QeHybridVarToConstraint constraint, bool dagostino,
                                            void* user) {
    DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
    if (refuted_before_walk(tcc)) {
        return bdd_false(dd);
    }
    ReorderingOff off(dd);
    Walker walker(enc, tcc, keep, is_atom, constraint, dagostino, user);
    bdd_ptr support = bdd_support(dd, f);
    walker.prepare_levels(support);
    bdd_free(dd, support);
    // The level in the outermost result is dropped, since no step above is left to use it.
    return walker.finish(walker.backjump(f).first);
}
