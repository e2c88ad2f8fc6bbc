// SERE elimination and the translation of PSL into the core's LTL and CTL formulas.

#include "core/parser/psl/psl_conv.h"

#include "core/cinit/brannoc_env.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/printers/master_printer.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/node_list.h"
#include "core/utils/stack_guard.h"
#include "core/utils/stream_mgr.h"

#include <functional>

namespace {

NodeMgr_ptr node_manager(BrannocEnv_ptr env) {
    return (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
}

ErrorMgr_ptr error_manager(BrannocEnv_ptr env) {
    return (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
}

StreamMgr_ptr stream_manager(BrannocEnv_ptr env) {
    return (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
}

MasterPrinter_ptr wff_printer(BrannocEnv_ptr env) {
    return (MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER);
}

PslNode_ptr left_of(PslNode_ptr e) {
    return psl_node_get_left(e);
}

PslNode_ptr right_of(PslNode_ptr e) {
    return psl_node_get_right(e);
}

// The absent node, a leaf or an identifier: every step gives it back unchanged.
bool is_atomic(PslNode_ptr e) {
    return psl_node_is_leaf(e) || psl_node_is_id(e);
}

// The null test lets callers pass an absent child straight in; the answer is then false.
bool has_op(PslNode_ptr e, PslOp op) {
    return e != nullptr && psl_node_get_op(e) == op;
}

bool is_braces(PslNode_ptr e) {
    return has_op(e, PSL_OP_SERE_BRACES);
}

// Peels nested braces in a loop: {{b}} gives b. A null expression gives null.
PslNode_ptr strip_braces(PslNode_ptr e) {
    while (is_braces(e)) {
        e = left_of(e);
    }
    return e;
}

// Builders over the environment's node manager.
class Nodes {
public:
    explicit Nodes(BrannocEnv_ptr env) : env_(env), nodes_(node_manager(env)) {}

    // Nodes are shared, so the same operator over the same children gives the same node again.
    // Rebuilding a tree in which nothing changed therefore yields the tree it started from.
    PslNode_ptr make(PslOp op, PslNode_ptr left, PslNode_ptr right = nullptr) const {
        return psl_new_node(nodes_, op, left, right);
    }
    PslNode_ptr braces(PslNode_ptr e) const { return make(PSL_OP_SERE_BRACES, e); }
    PslNode_ptr concat(PslNode_ptr a, PslNode_ptr b) const {
        return make(PSL_OP_SERE_CONCAT, a, b);
    }
    PslNode_ptr truth() const { return psl_node_make_true(nodes_); }
    // {x & y} of the elements {x} and {y}.
    PslNode_ptr element_and(PslNode_ptr x, PslNode_ptr y) const {
        // left_of takes each operand out of its braces, so both must be single braced elements.
        return braces(make(AND, left_of(x), left_of(y)));
    }
    // The holes of a standalone repetition and of b[+].
    PslNode_ptr eventually_hole() const { return braces(make(PSL_OP_EVENTUALLY_S, nullptr)); }
    // b stands on both sides so that the hole has a meaning even when nothing fills it: b U b
    // holds exactly when b holds now. insert_inside_holes turns it into b U (b & c), a run of one
    // or more b with c at its last cycle.
    PslNode_ptr until_hole(PslNode_ptr b) const { return braces(make(PSL_OP_UNTIL_S, b, b)); }
    PslNode_ptr compound(PslNode_ptr a, PslOp op, PslNode_ptr b) const {
        return psl_node_make_sere_compound(nodes_, a, op, b);
    }
    PslNode_ptr prune(PslNode_ptr e, PslNode_ptr x) const { return psl_node_prune(nodes_, e, x); }
    NodeMgr_ptr manager() const { return nodes_; }
    BrannocEnv_ptr env() const { return env_; }

private:
    BrannocEnv_ptr env_;
    NodeMgr_ptr nodes_;
};

// The unique node with e's operator over the rebuilt children.
template <typename Left, typename Right>
PslNode_ptr rebuild(const Nodes& n, PslNode_ptr e, Left left, Right right) {
    // The children are worked out in separate statements to fix the order, left before right; as
    // arguments of one call their order would be unspecified.
    StackGuard_check(n.env());
    PslNode_ptr l = left(left_of(e));
    PslNode_ptr r = right(right_of(e));
    return n.make(psl_node_get_op(e), l, r);
}

// The top flag a child inherits: a concatenation or fusion ends with its right child.
bool left_child_top(PslNode_ptr e, bool top) {
    // top means that nothing follows the expression. In a;b the left operand has b behind it, so a
    // star there cannot simply be cut off; a child of another operator ends where its parent ends.
    PslOp op = psl_node_get_op(e);
    return (op == PSL_OP_SERE_CONCAT || op == PSL_OP_SERE_FUSION) ? false : top;
}

[[noreturn]] void expected_number(BrannocEnv_ptr env, PslNode_ptr e) {
    StreamMgr_nprint_error(stream_manager(env), wff_printer(env), "In expression %N", e);
    ErrorMgr_error_expected_number(error_manager(env));
}

// ---- SERE elimination ----

PslNode_ptr remove_star_count(const Nodes& n, PslNode_ptr e) {
    // Unrolls b[*n] into a chain of n copies nested to the right. Braces met on the way down are
    // dropped, except around a propositional expression, which is returned whole. Repetitions
    // without a count are left for the star and plus steps.
    StackGuard_check(n.env());
    if (is_atomic(e) || psl_node_sere_is_propositional(e) ||
        (psl_node_sere_is_repeated(e) && !psl_node_sere_is_star_count(e))) {
        return e;
    }
    if (is_braces(e)) {
        return remove_star_count(n, left_of(e));
    }
    if (psl_node_sere_is_star_count(e)) {
        PslNode_ptr count = psl_node_sere_star_get_count(e);
        if (!psl_node_is_number(count)) {
            expected_number(n.env(), e);
        }
        const int times = psl_node_number_get_value(count);
        if (times > 0) {
            PslNode_ptr starred = psl_node_sere_star_get_starred(e);
            // A bare [*n] has no repeated expression, so {TRUE}, one cycle of anything, is
            // repeated in its place.
            PslNode_ptr r = starred != nullptr ? remove_star_count(n, starred)
                                               : n.braces(n.truth());
            PslNode_ptr result = r;
            // r itself is the first copy, hence the start at 1: for times 3 the loop makes r;r and
            // then r;(r;r).
            for (int k = 1; k < times; ++k) {
                result = n.concat(r, result);
            }
            return result;
        }
    }
    auto step = [&n](PslNode_ptr child) { return remove_star_count(n, child); };
    return rebuild(n, e, step, step);
}

// Cuts starred elements off the right end of a concatenation, since zero repetitions already
// satisfy them there. The result is null when there was nothing but stars. The flag is set to true
// on a cut and otherwise left alone, so the caller has to clear it first.
PslNode_ptr remove_trailing_star(const Nodes& n, PslNode_ptr e, bool* changed) {
    StackGuard_check(n.env());
    for (;;) {
        if (psl_node_sere_is_star(e)) {
            *changed = true;
            return nullptr;
        }
        if (!has_op(e, PSL_OP_SERE_CONCAT)) {
            return e;
        }
        // Trace with a;(b[*];c[*]): the inner call drops c[*], finds b[*] as the new end and drops
        // it too, giving null, so the outer call goes on with a and returns it.
        PslNode_ptr right = remove_trailing_star(n, right_of(e), changed);
        if (right != nullptr) {
            return n.concat(left_of(e), right);
        }
        e = left_of(e);
    }
}

// The repeated expression b of b[*], through braces.
PslNode_ptr propstar_expr(PslNode_ptr e) {
    return psl_node_sere_repeated_get_expr(strip_braces(e));
}

// Replaces a star by two alternatives, no repetition or a hole for one or more. With top set,
// trailing stars are cut off first, and an expression made of stars alone gives null, which
// callers must expect.
PslNode_ptr remove_star(const Nodes& n, PslNode_ptr e, bool top, bool* changed) {
    StackGuard_check(n.env());
    *changed = false;
    if (is_atomic(e)) {
        return e;
    }
    if (top) {
        e = remove_trailing_star(n, e, changed);
        if (e == nullptr) {
            return nullptr;
        }
    }
    if (has_op(e, PSL_OP_SERE_CONCAT)) {
        PslNode_ptr left = left_of(e), right = right_of(e);
        bool inner = false;
        // s;b[*] becomes s | (s;{b U b}): the first alternative is for zero repetitions, the
        // second for one or more. A star without an expression gets the eventually hole instead.
        // What follows the star goes into the hole later, so (a;b[*]);c comes to mean c right
        // after a, or c after a and a run of b.
        if (psl_node_sere_is_standalone_star(right) || psl_node_is_propstar(right)) {
            PslNode_ptr s = remove_star(n, left, false, &inner);
            PslNode_ptr hole = psl_node_sere_is_standalone_star(right)
                                   ? n.eventually_hole()
                                   : n.until_hole(propstar_expr(right));
            *changed = true;
            return n.compound(s, OR, n.concat(s, hole));
        }
        if (psl_node_sere_is_standalone_star(left) || psl_node_is_propstar(left)) {
            // The mirror case: b[*];s gives s | ({b U b};s). The flag inner is not looked at in
            // either case, because replacing the star is already a change.
            PslNode_ptr s = remove_star(n, right, false, &inner);
            PslNode_ptr hole = psl_node_sere_is_standalone_star(left)
                                   ? n.eventually_hole()
                                   : n.until_hole(propstar_expr(left));
            *changed = true;
            return n.compound(s, OR, n.concat(hole, s));
        }
    }
    if (psl_node_is_sere_compound_binary(e)) {
        PslNode_ptr inner = left_of(e);
        // remove_star clears the flag it is given on entry, so each operand gets its own. Passing
        // changed itself would lose the record of a trailing star cut above.
        bool left_changed = false, right_changed = false;
        PslNode_ptr a = remove_star(n, left_of(inner), top, &left_changed);
        PslNode_ptr b = remove_star(n, right_of(inner), top, &right_changed);
        *changed = *changed || left_changed || right_changed;
        // At the top, an operand made of stars alone comes back null. No compound is built over a
        // null operand; when both are null, so is the result.
        if (a == nullptr) {
            return b;
        }
        if (b == nullptr) {
            return a;
        }
        return n.compound(a, psl_node_get_op(inner), b);
    }
    const bool left_top = left_child_top(e, top);
    // Makes a step with a fixed top value, as the two children can differ: in (a;b[*]);c the left
    // chain has c behind it, so its star must become alternatives, while the right child still
    // ends the expression.
    auto step = [&](bool child_top) {
        return [&n, child_top, changed](PslNode_ptr child) {
            bool child_changed = false;
            PslNode_ptr result = remove_star(n, child, child_top, &child_changed);
            *changed = *changed || child_changed;
            return result;
        };
    };
    return rebuild(n, e, step(left_top), step(top));
}

// At the end of the whole expression [+] asks for one more cycle and nothing of its content, so
// {TRUE} is enough: a;[+] becomes a;{TRUE}. b[+] is left to remove_plus, because b itself has to
// hold.
PslNode_ptr remove_trailing_plus(const Nodes& n, PslNode_ptr e) {
    StackGuard_check(n.env());
    if (psl_node_sere_is_standalone_plus(e)) {
        return n.braces(n.truth());
    }
    if (has_op(e, PSL_OP_SERE_CONCAT)) {
        return n.concat(left_of(e), remove_trailing_plus(n, right_of(e)));
    }
    return e;
}

// A plus needs at least one cycle, so unlike a star it is replaced and not cut off.
PslNode_ptr remove_plus(const Nodes& n, PslNode_ptr e, bool top) {
    StackGuard_check(n.env());
    if (is_atomic(e)) {
        return e;
    }
    if (top && has_op(e, PSL_OP_SERE_CONCAT)) {
        e = remove_trailing_plus(n, e);
    }
    // Comes before the general plus test, which would turn a final [+] into an eventually hole
    // with nothing behind it to fill it.
    if (top && psl_node_sere_is_standalone_plus(e)) {
        return n.braces(n.truth());
    }
    // Leaves a hole for what follows. [+];c later reads F X c, and b[+];c reads b U (b & X c).
    if (psl_node_sere_is_plus(e)) {
        return psl_node_sere_is_standalone_plus(e)
                   ? n.eventually_hole()
                   : n.until_hole(psl_node_sere_repeated_get_expr(e));
    }
    const bool left_top = left_child_top(e, top);
    return rebuild(
        n, e, [&n, left_top](PslNode_ptr child) { return remove_plus(n, child, left_top); },
        [&n, top](PslNode_ptr child) { return remove_plus(n, child, top); });
}

// Rewrites an implication as "not the premise, or the premise joined with the consequence". {a}
// |-> {b} gives !{a} | ({a}:{b}), where b starts in the last cycle of a; {a} |=> {b} gives !{a} |
// ({a};{b}), where it starts one cycle later. The walk goes on inside the consequence, so a chain
// of implications is unfolded from the outside in.
PslNode_ptr remove_suffix_implication(const Nodes& n, PslNode_ptr e) {
    StackGuard_check(n.env());
    if (is_atomic(e) || psl_node_sere_is_propositional(e)) {
        return e;
    }
    if (psl_node_is_suffix_implication(e)) {
        PslNode_ptr premise = psl_node_suffix_implication_get_premise(e);
        PslNode_ptr consequence = psl_node_suffix_implication_get_consequence(e);
        // Fusion and concatenation join SEREs, so a plain formula is put into braces before it
        // becomes their right operand.
        if (!psl_node_is_sere(consequence)) {
            consequence = n.braces(consequence);
        }
        PslOp join = psl_node_get_op(e) == PSL_OP_SUFFIX_OVERLAP ? PSL_OP_SERE_FUSION
                                                                 : PSL_OP_SERE_CONCAT;
        return n.make(OR, n.make(NOT, premise),
                      n.make(join, premise, remove_suffix_implication(n, consequence)));
    }
    auto step = [&n](PslNode_ptr child) { return remove_suffix_implication(n, child); };
    return rebuild(n, e, step, step);
}

using ChangingStep = PslNode_ptr (*)(const Nodes&, PslNode_ptr, bool*);

// Rebuilds e from the step's results for its children; changed when either child changed.
PslNode_ptr rebuild_changing(const Nodes& n, PslNode_ptr e, ChangingStep step, bool* changed) {
    // The step clears the flag it is given, so each child gets a fresh one that is then merged.
    // *changed is added to and not cleared here; the calling step has done that on entry.
    StackGuard_check(n.env());
    auto child_step = [&n, step, changed](PslNode_ptr child) {
        bool child_changed = false;
        PslNode_ptr result = step(n, child, &child_changed);
        *changed = *changed || child_changed;
        return result;
    };
    return rebuild(n, e, child_step, child_step);
}

// Step 3 of the two and steps: the operands rewritten, then the compound of the results again.
PslNode_ptr rewrite_and_operands(const Nodes& n, PslNode_ptr e, PslOp op, ChangingStep step,
                                 bool* changed) {
    // Reached when the operands cannot be paired element by element yet, for example because one
    // still holds a hole or a disjunction. Once an operand has changed, the step is tried again on
    // the new compound, which may now have a form it can take apart.
    PslNode_ptr inner = left_of(e);
    bool left_changed = false, right_changed = false;
    PslNode_ptr a = step(n, left_of(inner), &left_changed);
    PslNode_ptr b = step(n, right_of(inner), &right_changed);
    // Ends the recursion: without this return the step and this function would call each other on
    // the same compound without end.
    if (!left_changed && !right_changed) {
        *changed = false;
        return e;
    }
    return step(n, n.compound(a, op, b), changed);
}

// A compound is two nodes deep: the outer node's left child carries the operator, and that node's
// children are the operands. Hence the steps read left_of(left_of(e)) and right_of(left_of(e)).
bool is_compound_of(PslNode_ptr e, PslOp op) {
    return psl_node_is_sere_compound_binary(e) && has_op(left_of(e), op);
}

bool chain_or_propositional(PslNode_ptr e) {
    return psl_node_sere_is_propositional(e) || psl_node_sere_is_concat_holes_free(e);
}

// Rewrites {a} & {b}, where both start together and the longer may run on after the shorter has
// ended. The first elements are merged into one and the rest is treated in the same way: {a;b;c} &
// {d;e} gives {a&d};({b&e};{c}).
PslNode_ptr remove_ampersand(const Nodes& n, PslNode_ptr e, bool* changed) {
    StackGuard_check(n.env());
    *changed = false;
    if (is_atomic(e) || psl_node_sere_is_propositional(e)) {
        return e;
    }
    if (is_compound_of(e, AND)) {
        PslNode_ptr a = left_of(left_of(e)), b = right_of(left_of(e));
        if (chain_or_propositional(a) && chain_or_propositional(b)) {
            PslNode_ptr first_a = psl_node_sere_get_leftmost(a);
            PslNode_ptr first_b = psl_node_sere_get_leftmost(b);
            PslNode_ptr both = n.element_and(first_a, first_b);
            const bool prop_a = psl_node_sere_is_propositional(a);
            const bool prop_b = psl_node_sere_is_propositional(b);
            *changed = true;
            if (prop_a && prop_b) {
                return both;
            }
            // One operand ends in this cycle, so the other's remaining elements follow without a
            // partner: {a} & {c;d} gives {a&c};{d}.
            if (prop_a) {
                return n.concat(both, n.prune(b, first_b));
            }
            if (prop_b) {
                return n.concat(both, n.prune(a, first_a));
            }
            // A separate flag, because the recursive call clears what it is given and *changed is
            // already true. The recursion ends since both chains lose their first element each
            // time.
            bool rest_changed = false;
            PslNode_ptr rest = remove_ampersand(
                n, n.compound(n.prune(a, first_a), AND, n.prune(b, first_b)), &rest_changed);
            return n.concat(both, rest);
        }
        return rewrite_and_operands(n, e, AND, remove_ampersand, changed);
    }
    return rebuild_changing(n, e, remove_ampersand, changed);
}

// Rewrites {a} && {b}, where both operands must match over the same number of cycles: {a;b} &&
// {c;d} gives {a&c};{b&d}. With unequal chains the recursion arrives at one element against a
// longer rest and puts FALSE there: {a;b;c} && {d;e} gives {a&d};{FALSE}.
PslNode_ptr remove_2ampersand(const Nodes& n, PslNode_ptr e, bool* changed) {
    StackGuard_check(n.env());
    *changed = false;
    if (is_atomic(e) || (is_braces(e) && PslNode_is_propositional(left_of(e)))) {
        return e;
    }
    if (is_compound_of(e, PSL_OP_DOUBLE_AMP)) {
        PslNode_ptr a = left_of(left_of(e)), b = right_of(left_of(e));
        // A bare FALSE operand is treated as a state that cannot occur. The FALSE built below is
        // wrapped in braces and does not match this test.
        if (has_op(a, FALSE) || has_op(b, FALSE)) {
            error_unreachable_code();
        }
        const bool prop_a = psl_node_sere_is_propositional(a);
        const bool prop_b = psl_node_sere_is_propositional(b);
        const bool chain_a = psl_node_sere_is_concat_holes_free(a);
        const bool chain_b = psl_node_sere_is_concat_holes_free(b);
        if (prop_a && prop_b) {
            *changed = true;
            return n.element_and(psl_node_sere_get_leftmost(a), psl_node_sere_get_leftmost(b));
        }
        if ((prop_a && chain_b) || (prop_b && chain_a)) {
            // Segments of different lengths never both match.
            *changed = true;
            return n.braces(psl_node_make_false(n.manager()));
        }
        if (chain_a && chain_b) {
            PslNode_ptr first_a = psl_node_sere_get_leftmost(a);
            PslNode_ptr first_b = psl_node_sere_get_leftmost(b);
            bool rest_changed = false;
            PslNode_ptr rest = remove_2ampersand(
                n, n.compound(n.prune(a, first_a), PSL_OP_DOUBLE_AMP, n.prune(b, first_b)),
                &rest_changed);
            *changed = true;
            return n.concat(n.element_and(first_a, first_b), rest);
        }
        return rewrite_and_operands(n, e, PSL_OP_DOUBLE_AMP, remove_2ampersand, changed);
    }
    return rebuild_changing(n, e, remove_2ampersand, changed);
}

// The chain without its rightmost element (the one psl_node_sere_get_rightmost finds, wherever
// an equal element stands further left).
PslNode_ptr without_rightmost(const Nodes& n, PslNode_ptr e) {
    // Works by position and not by comparing nodes, so a;b;a gives a;b. Null means that e was a
    // single element and nothing is left of it.
    StackGuard_check(n.env());
    if (e == nullptr || (is_braces(e) && !psl_node_is_sere(left_of(e)))) {
        return nullptr;
    }
    if (is_braces(e)) {
        // Braces around a longer SERE are opened and put back over what remains; when nothing
        // remains they go too.
        PslNode_ptr inner = without_rightmost(n, left_of(e));
        return inner != nullptr ? n.braces(inner) : nullptr;
    }
    PslNode_ptr right = without_rightmost(n, right_of(e));
    return right != nullptr ? n.make(psl_node_get_op(e), left_of(e), right) : left_of(e);
}

// Rewrites left : right, where the last element of left and the first of right share one cycle:
// {a;b} : {c;d} gives a;({b&c};d). A side of more than one element is cleared of inner fusions
// first, so that its outer element is taken from a plain chain.
PslNode_ptr remove_fusion(const Nodes& n, PslNode_ptr e, bool* changed) {
    StackGuard_check(n.env());
    *changed = false;
    if (is_atomic(e) || psl_node_sere_is_propositional(e)) {
        return e;
    }
    // Both stay null for another operator. right is read after left has tested non-null, so it is
    // set by then.
    PslNode_ptr left = has_op(e, PSL_OP_SERE_FUSION) ? left_of(e) : nullptr;
    PslNode_ptr right = has_op(e, PSL_OP_SERE_FUSION) ? right_of(e) : nullptr;
    if (left != nullptr && psl_node_sere_is_concat_fusion_holes_free(left) &&
        psl_node_sere_is_concat_fusion_holes_free(right)) {
        *changed = true;
        const bool prop_left = psl_node_sere_is_propositional(left);
        const bool prop_right = psl_node_sere_is_propositional(right);
        if (prop_left && prop_right) {
            return n.element_and(psl_node_sere_get_leftmost(left),
                                 psl_node_sere_get_leftmost(right));
        }
        // The flags of the inner calls do not matter, since *changed is already true.
        bool ignored = false;
        if (prop_right) {
            PslNode_ptr f = remove_fusion(n, left, &ignored);
            PslNode_ptr x = psl_node_sere_get_rightmost(f);
            // Just the last element of f takes part in the overlap: {a;b} : {c} gives a;{b&c}.
            // rest is null when f has shrunk to one element, and the joint element is then the
            // whole result.
            PslNode_ptr rest = without_rightmost(n, f);
            PslNode_ptr joint = n.element_and(x, psl_node_sere_get_leftmost(right));
            return rest != nullptr ? n.concat(rest, joint) : joint;
        }
        if (prop_left) {
            PslNode_ptr g = remove_fusion(n, right, &ignored);
            PslNode_ptr y = psl_node_sere_get_leftmost(g);
            // The mirror case: {a} : {b;c} gives {a&b};c.
            PslNode_ptr rest = n.prune(g, y);
            PslNode_ptr joint = n.element_and(psl_node_sere_get_leftmost(left), y);
            return rest != nullptr ? n.concat(joint, rest) : joint;
        }
        PslNode_ptr f = remove_fusion(n, left, &ignored);
        PslNode_ptr g = remove_fusion(n, right, &ignored);
        PslNode_ptr x = psl_node_sere_get_rightmost(f);
        PslNode_ptr y = psl_node_sere_get_leftmost(g);
        PslNode_ptr joint = n.element_and(x, y);
        // Either side may have shrunk to one element when its inner fusions went, so the parts
        // before and after the joint element are chained on where they exist.
        PslNode_ptr before = without_rightmost(n, f), after = n.prune(g, y);
        if (before != nullptr && after != nullptr) {
            return n.concat(before, n.concat(joint, after));
        }
        if (before != nullptr) {
            return n.concat(before, joint);
        }
        return after != nullptr ? n.concat(joint, after) : joint;
    }
    return rebuild_changing(n, e, remove_fusion, changed);
}

// Moves a disjunction outwards over concatenation, fusion and both ands, so that the other steps
// meet operands without alternatives: {x|y};c gives (x;c) | (y;c). With a disjunction on both
// sides the left one is spread now and the right one in the next pass of PslNode_remove_sere.
PslNode_ptr distrib_disj(const Nodes& n, PslNode_ptr e, bool* changed) {
    StackGuard_check(n.env());
    *changed = false;
    if (is_atomic(e)) {
        return e;
    }
    const bool compound = psl_node_is_sere_compound_binary(e);
    // In a compound the operator sits one level down; a concatenation or fusion is the node e
    // itself.
    PslNode_ptr operands = compound ? left_of(e) : e;
    const PslOp d = operands != nullptr ? psl_node_get_op(operands) : 0;
    if (d == PSL_OP_SERE_CONCAT || d == PSL_OP_SERE_FUSION || d == AND ||
        d == PSL_OP_DOUBLE_AMP) {
        PslNode_ptr a = left_of(operands), b = right_of(operands);
        // One side's disjunction {x1} | {x2} spread over the other operand.
        auto spread = [&](PslNode_ptr disjunction, bool on_left) {
            PslNode_ptr alternatives = left_of(strip_braces(disjunction));
            PslNode_ptr first = left_of(alternatives), second = right_of(alternatives);
            // Builds one alternative with x in the place the disjunction had. Keeping the sides
            // matters for concatenation and fusion, where left comes before right in time.
            auto apply = [&](PslNode_ptr x) {
                PslNode_ptr l = on_left ? x : a, r = on_left ? b : x;
                return (d == PSL_OP_SERE_CONCAT || d == PSL_OP_SERE_FUSION)
                           ? n.make(d, l, r)
                           : n.compound(l, d, r);
            };
            *changed = true;
            return n.compound(apply(first), OR, apply(second));
        };
        if (psl_node_sere_is_or(a)) {
            return spread(a, true);
        }
        if (psl_node_sere_is_or(b)) {
            return spread(b, false);
        }
    }
    return rebuild_changing(n, e, distrib_disj, changed);
}

// Declared early because two functions call each other: remove_disj hands chains to
// concat_fusion2ltl, which hands their elements back.
PslNode_ptr remove_disj(const Nodes& n, PslNode_ptr e);

// Puts c, the formula for what follows, into the holes left by the star and plus steps. filled is
// set and not cleared here, so the caller starts it at false. With c null the expression comes
// back as it is.
PslNode_ptr insert_inside_holes(const Nodes& n, PslNode_ptr e, PslNode_ptr c, bool* filled) {
    StackGuard_check(n.env());
    if (e == nullptr || c == nullptr || is_atomic(e) || PslNode_is_propositional(e)) {
        return e;
    }
    // b U b becomes b U (b & c): b goes on holding up to and including the cycle in which c holds.
    if (has_op(e, PSL_OP_UNTIL_S)) {
        *filled = true;
        return n.make(PSL_OP_UNTIL_S, left_of(e), n.make(AND, right_of(e), c));
    }
    // The missing operand marks the hole. An eventually that has one is searched like other nodes.
    if (has_op(e, PSL_OP_EVENTUALLY_S) && left_of(e) == nullptr) {
        *filled = true;
        return n.make(PSL_OP_EVENTUALLY_S, c);
    }
    auto step = [&n, c, filled](PslNode_ptr child) {
        return insert_inside_holes(n, child, c, filled);
    };
    return rebuild(n, e, step, step);
}

// Translates a chain from right to left, with c collecting the formula for what lies behind e. For
// a;(b;d), c becomes X(b & X d) and the result is a & X(b & X d). A fusion adds no X, because its
// right side starts in the last cycle of the left: a:b gives a & b.
PslNode_ptr concat_fusion2ltl(const Nodes& n, PslNode_ptr e, PslNode_ptr c) {
    StackGuard_check(n.env());
    for (;;) {
        if (e == nullptr) {
            return nullptr;
        }
        if (is_braces(e)) {
            e = left_of(e);
            continue;
        }
        if (has_op(e, PSL_OP_SERE_CONCAT)) {
            c = n.make(PSL_OP_X_S, concat_fusion2ltl(n, right_of(e), c));
            e = left_of(e);
            continue;
        }
        if (has_op(e, PSL_OP_SERE_FUSION)) {
            c = concat_fusion2ltl(n, right_of(e), c);
            e = left_of(e);
            continue;
        }
        bool filled = false;
        PslNode_ptr h = insert_inside_holes(n, e, c, &filled);
        // A hole that took c in already says when c must hold; adding c outside would demand it
        // from the current cycle as well. {b U b};d thus gives b U (b & X d), without a further X
        // d beside it.
        if (filled || c == nullptr) {
            return remove_disj(n, h);
        }
        return n.make(AND, remove_disj(n, h), c);
    }
}

// Leaves the SERE forms for plain logic: braces are dropped, a compound disjunction becomes an
// ordinary OR of its translated operands, and a chain is translated with nothing following it.
PslNode_ptr remove_disj(const Nodes& n, PslNode_ptr e) {
    StackGuard_check(n.env());
    e = strip_braces(e);
    if (e == nullptr || PslNode_is_propositional(e)) {
        return e;
    }
    if (psl_node_sere_is_concat_fusion(e)) {
        return concat_fusion2ltl(n, e, nullptr);
    }
    if (is_compound_of(e, OR)) {
        return n.make(OR, remove_disj(n, left_of(left_of(e))), remove_disj(n, right_of(left_of(e))));
    }
    auto step = [&n](PslNode_ptr child) { return remove_disj(n, child); };
    return rebuild(n, e, step, step);
}

// ---- Translation to LTL and CTL ----

// The most values a replicator may range over (the encodings refuse formulas nested deeper).
constexpr int max_replicator_values = 5000;

// Walks a formula and rebuilds it, converting operators by type_. ids_ is a stack of the
// replicator identifiers whose bodies are being walked. The destructor frees it, so a copy would
// free the same list twice.
class Translator {
public:
    Translator(BrannocEnv_ptr env, PslOpConversion type)
        : env_(env), n_(env), type_(type), ids_(NodeList_create()) {}
    ~Translator() { NodeList_destroy(ids_); }
    Translator(const Translator&) = delete;
    Translator& operator=(const Translator&) = delete;

    // Expands replicators and keeps the other operators as they are. expand calls back here, so
    // replicators nested in an instance are expanded too.
    PslNode_ptr remove_replicators(PslNode_ptr e) {
        StackGuard_check(env_);
        if (psl_node_is_leaf(e)) {
            return e;
        }
        if (psl_node_is_repl_prop(e)) {
            return expand(e, [this](PslNode_ptr joined) { return remove_replicators(joined); });
        }
        auto step = [this](PslNode_ptr child) { return remove_replicators(child); };
        return rebuild(n_, e, step, step);
    }

    PslNode_ptr ltl(PslNode_ptr e);
    PslNode_ptr obe(PslNode_ptr e);

private:
    PslOp conv(PslOp op) const {
        // "==" has no row of its own: it is the core equality.
        if (op == PSL_OP_DOUBLE_EQ) {
            return type_ == PSL_CONV_PSL_TO_CORE ? EQUAL : op;
        }
        return psl_conv_op(env_, type_, op);
    }
    // Converts op before building, unlike n_.make, which uses the operator as given.
    PslNode_ptr make(PslOp op, PslNode_ptr l, PslNode_ptr r = nullptr) const {
        return n_.make(conv(op), l, r);
    }
    PslNode_ptr negation(PslNode_ptr f) const { return make(NOT, f); }
    PslNode_ptr conjunction(PslNode_ptr a, PslNode_ptr b) const { return make(AND, a, b); }
    PslNode_ptr disjunction(PslNode_ptr a, PslNode_ptr b) const { return make(OR, a, b); }
    PslNode_ptr until(PslNode_ptr a, PslNode_ptr b) const { return make(U, a, b); }
    PslNode_ptr globally(PslNode_ptr a) const { return make(PSL_OP_ALWAYS, a); }
    PslNode_ptr strong_next(PslNode_ptr a) const { return make(PSL_OP_X_S, a); }

    // A replicated property expanded into the join of its instances, then walked on.
    PslNode_ptr expand(PslNode_ptr e, const std::function<PslNode_ptr(PslNode_ptr)>& walk) {
        // Over the values v1, v2, v3 and with join &, a body p(i) becomes (p(v1) & p(v2)) & p(v3),
        // which is then walked as one formula.
        PslNode_ptr replicator = psl_node_repl_prop_get_replicator(e);
        PslNode_ptr body = psl_node_repl_prop_get_property(e);
        PslNode_ptr id = psl_node_get_replicator_id(replicator);
        const PslOp join = psl_node_get_replicator_join_op(replicator);
        // ids_ holds the identifiers of the enclosing replicators. Using one again inside its own
        // body would leave open which replicator an occurrence belongs to.
        if (NodeList_belongs_to(ids_, id)) {
            ErrorMgr_error_psl_repeated_replicator_id(error_manager(env_));
        }
        NodeList_prepend(ids_, id);
        PslNode_ptr cell = psl_node_get_replicator_normalized_value_set(env_, replicator);
        check_value_count(cell);
        PslNode_ptr joined = nullptr;
        while (cell != nullptr) {
            PslNode_ptr instance = subst_id(body, id, psl_node_cons_get_element(cell), true);
            joined = joined == nullptr ? instance : n_.make(join, joined, instance);
            // The next cell is read before this one is given back. The list cells are freed here,
            // while the value nodes live on in the instances.
            PslNode_ptr next = psl_node_cons_get_next(cell);
            NodeMgr_free_node(n_.manager(), cell);
            cell = next;
        }
        // The identifier stays on the stack during the walk for the check on nested replicators.
        // Those take their own off again, so the first entry afterwards is this one.
        PslNode_ptr result = walk(joined);
        NodeList_remove_elem_at(ids_, NodeList_get_first_iter(ids_));
        return result;
    }

    // The join of the instances nests one level per value, and has no formula without values.
    void check_value_count(PslNode_ptr values) const {
        int count = 0;
        for (PslNode_ptr cell = values; cell != nullptr; cell = psl_node_cons_get_next(cell)) {
            ++count;
        }
        if (count != 0 && count <= max_replicator_values) {
            return;
        }
        // The cells are freed before the report, because the error does not lead back to expand,
        // which would otherwise free them.
        while (values != nullptr) {
            PslNode_ptr next = psl_node_cons_get_next(values);
            NodeMgr_free_node(n_.manager(), values);
            values = next;
        }
        if (count == 0) {
            ErrorMgr_rpterr(error_manager(env_), "replicator without values\n");
        }
        ErrorMgr_rpterr(error_manager(env_),
                        "replicator with more than %d values, too many to expand\n",
                        max_replicator_values);
    }

    // Replaces id by value throughout e. allowed is false for the direct components of a dotted
    // name: with id i, the name a.i stays as it is, while a name that equals id as a whole is
    // replaced.
    PslNode_ptr subst_id(PslNode_ptr e, PslNode_ptr id, PslNode_ptr value, bool allowed) const {
        StackGuard_check(env_);
        // A nested replicator, with its own identifier and values, is left as written.
        if (e == nullptr || psl_node_is_replicator(e)) {
            return e;
        }
        if (psl_node_is_id(e)) {
            if (allowed && psl_node_is_id_equal(e, id)) {
                return value;
            }
            switch (psl_node_get_op(e)) {
            case ATOM:
                return e;
            case DOT:
                // The components of a dotted name are never replaced one by one.
                return n_.make(DOT, subst_id(left_of(e), id, value, false),
                               subst_id(right_of(e), id, value, false));
            default:
                // An array turns replacement on again even inside a dotted name: with i as 3,
                // a[i].b becomes a[3].b.
                return n_.make(ARRAY, subst_id(left_of(e), id, value, true),
                               subst_id(right_of(e), id, value, true));
            }
        }
        if (psl_node_is_leaf(e)) {
            return e;
        }
        return n_.make(psl_node_get_op(e), subst_id(left_of(e), id, value, true),
                       subst_id(right_of(e), id, value, true));
    }

    // The data and Boolean operators both translations carry over with converted types.
    static bool is_data_op(PslOp op) {
        switch (op) {
        case CONTEXT:
        case ARRAY:
        case CASE:
        case COLON:
        case IMPLIES:
        case IFF:
        case OR:
        case XOR:
        case XNOR:
        case AND:
        case NOT:
        case DOT:
        case LSHIFT:
        case RSHIFT:
        case PSL_OP_OR_WORD:
        case PSL_OP_CARET:
        case PSL_OP_TILDE:
        case PSL_OP_DOUBLE_EQ:
            return true;
        default:
            // These tests rest on the numeric order of the operator constants, so an operator
            // placed between two bounds counts as a data operator without being listed.
            return (op >= EQUAL && op <= UMINUS) || (op >= BIT_SELECTION && op <= EXTEND) ||
                   (op >= UWCONST && op <= CAST_TOINT);
        }
    }

    // c ? t : e as a case whose last condition is TRUE.
    PslNode_ptr ite(PslNode_ptr e, PslNode_ptr (Translator::*walk)(PslNode_ptr)) {
        // The inner case holds for the remaining situations because its condition is TRUE, so the
        // failure node at its end is not reached. The walk is a parameter so that ltl and obe can
        // share this function.
        NodeMgr_ptr nodes = n_.manager();
        PslNode_ptr cond = (this->*walk)(psl_node_get_ite_cond(e));
        PslNode_ptr then = (this->*walk)(psl_node_get_ite_then(e));
        PslNode_ptr otherwise = (this->*walk)(psl_node_get_ite_else(e));
        return psl_node_make_case(
            nodes, cond, then,
            psl_node_make_case(nodes, psl_node_make_true(nodes), otherwise,
                               psl_node_make_failure(nodes, "Impossible failure", 3, 0)));
    }

    // Changes the operator alone: the two children are taken over without being walked, and conv
    // is not used.
    PslNode_ptr select(PslNode_ptr e) const {
        return n_.make(BIT_SELECTION, left_of(e), right_of(e));
    }

    [[noreturn]] void next_number_error(PslNode_ptr e) const {
        StreamMgr_nprint_error(stream_manager(env_), wff_printer(env_), "In PSL expression '%N'\n",
                               e);
        ErrorMgr_error_psl_not_supported_feature_next_number(error_manager(env_));
    }

    [[noreturn]] void value_error(PslNode_ptr e, int value, const char* message) const {
        StreamMgr_nprint_error(stream_manager(env_), wff_printer(env_), "Error in: %N\n", e);
        ErrorMgr_error_invalid_numeric_value(error_manager(env_), value, message);
    }

    // e serves the error report, which shows the whole expression around a value that is not a
    // number.
    int number(PslNode_ptr e, PslNode_ptr value) const {
        if (!psl_node_is_number(value)) {
            next_number_error(e);
        }
        return psl_node_number_get_value(value);
    }

    // E(f, c): the next cycle at which c holds has f.
    PslNode_ptr next_event(PslOp op, PslNode_ptr f, PslNode_ptr c) const {
        // c & f under the until ties f to the first cycle at which c holds, the current one
        // included. The weak forms add G !c, so they also hold when c does not come.
        PslNode_ptr strong = until(negation(c), conjunction(c, f));
        const bool weak =
            op == PSL_OP_NEXT_EVENT_A || op == PSL_OP_NEXT_EVENT_E || op == PSL_OP_NEXT_EVENT;
        return weak ? disjunction(strong, globally(negation(c))) : strong;
    }

    PslNode_ptr next_family(PslNode_ptr e, PslNode_ptr l);

    BrannocEnv_ptr env_;
    Nodes n_;
    PslOpConversion type_;
    NodeList_ptr ids_;
};

// Unfolds the next operators; l is the operand already translated by ltl. Counts and bounds have
// to be numbers, because they decide how many nested operators are built.
PslNode_ptr Translator::next_family(PslNode_ptr e, PslNode_ptr l) {
    const PslOp op = psl_node_get_op(e);
    PslNode_ptr when = psl_node_extended_next_get_when(e);
    switch (op) {
    case X:
    case PSL_OP_NEXT_S:
    case PSL_OP_NEXT:
    case PSL_OP_X_S:
    case PSL_OP_X: {
        if (when == nullptr) {
            return make(op, l);
        }
        // With a count of 3 the result is X X X l. With 0 the loop does not run and l has to hold
        // in the current cycle.
        const int count = number(e, when);
        for (int k = 0; k < count; ++k) {
            l = make(op, l);
        }
        return l;
    }
    case PSL_OP_NEXT_A_S:
    case PSL_OP_NEXT_A:
    case PSL_OP_NEXT_E_S:
    case PSL_OP_NEXT_E: {
        const int low = number(e, psl_node_range_get_low(when));
        const int high = number(e, psl_node_range_get_high(when));
        if (low > high) {
            value_error(e, high, "Next operators expect ranges with high bound greater than low "
                                 "bound.");
        }
        // For the range 2..4 the first loop runs twice and gives l & X(l & X l), which covers
        // three cycles; the second puts two X in front and so moves them to cycles 2, 3 and 4. The
        // other two operators join with or, so one of these cycles is enough.
        const bool all = op == PSL_OP_NEXT_A_S || op == PSL_OP_NEXT_A;
        PslNode_ptr a = l;
        for (long long k = low; k < high; ++k) {
            a = all ? conjunction(l, strong_next(a)) : disjunction(l, strong_next(a));
        }
        for (int k = 0; k < low; ++k) {
            a = strong_next(a);
        }
        return a;
    }
    default:
        break;
    }
    // The next_event family.
    PslNode_ptr c = ltl(psl_node_extended_next_get_condition(e));
    if (op == PSL_OP_NEXT_EVENT_S || op == PSL_OP_NEXT_EVENT) {
        // Without a count the first occurrence of c is meant. A count of 0 is refused, unlike for
        // the plain next, because occurrences are numbered from 1.
        int count = 1;
        if (when != nullptr) {
            count = number(e, when);
            if (count <= 0) {
                value_error(e, count, "Next event operators expect a positive integer.");
            }
        }
        PslNode_ptr event = next_event(op, l, c);
        // Wraps from the inside out: a count of 2 gives E(X E(l)). The X moves on by one cycle
        // after an occurrence; without it the same cycle would count again as the second one.
        for (int k = 2; k <= count; ++k) {
            event = next_event(op, strong_next(event), c);
        }
        return event;
    }
    const int low = number(e, psl_node_range_get_low(when));
    const int high = number(e, psl_node_range_get_high(when));
    if (low <= 0) {
        value_error(e, low, "Next event operators expect a positive range.");
    }
    if (high <= 0) {
        value_error(e, high, "Next event operators expect a positive range.");
    }
    if (low > high) {
        value_error(e, high,
                    "Next event operators expect ranges with high bound greater than low bound.");
    }
    const bool all = op == PSL_OP_NEXT_EVENT_A_S || op == PSL_OP_NEXT_EVENT_A;
    // event stands for "the k-th occurrence of c has l" and must be built up from 1 even when low
    // is higher. For 2..3 the result starts null, becomes the event for 2 and is then joined with
    // the one for 3. As low is at least 1 and at most high, it is set at the end.
    PslNode_ptr event = next_event(op, l, c);
    PslNode_ptr result = low == 1 ? event : nullptr;
    for (int k = 2; k <= high; ++k) {
        event = next_event(op, strong_next(event), c);
        if (k >= low) {
            result = result == nullptr ? event
                                       : (all ? conjunction(result, event)
                                              : disjunction(result, event));
        }
    }
    return result;
}

// Translates linear-time formulas. Operators with a direct counterpart are converted over their
// translated children; the others are rewritten with until, globally and next.
PslNode_ptr Translator::ltl(PslNode_ptr e) {
    StackGuard_check(env_);
    if (e == nullptr || psl_node_is_leaf(e)) {
        return e;
    }
    const PslOp op = psl_node_get_op(e);
    if (is_data_op(op) || op == U || op == G || op == F || op == PSL_OP_ALWAYS ||
        op == PSL_OP_EVENTUALLY_S) {
        // A unary operator has a null right child, which ltl gives back as null, so unary and
        // binary operators share this code.
        PslNode_ptr r = ltl(right_of(e));
        PslNode_ptr l = ltl(left_of(e));
        return make(op, l, r);
    }
    switch (op) {
    case PSL_OP_REPLICATED:
        return expand(e, [this](PslNode_ptr joined) { return ltl(joined); });
    case PSL_OP_ITE:
        return ite(e, &Translator::ltl);
    case PSL_OP_SELECT:
        return select(e);
    case PSL_OP_NEVER:
        return globally(negation(ltl(left_of(e))));
    default:
        break;
    }
    if (op == X || psl_node_is_extended_next(e)) {
        return next_family(e, ltl(psl_node_extended_next_get_expr(e)));
    }
    // A range test over operator constants: it depends on the before and until operators being
    // numbered together. r and l are translated once and then used in several places of the result
    // as shared nodes.
    if ((op >= PSL_OP_BEFORE_S && op <= PSL_OP_UNTIL_I) || op == PSL_OP_W) {
        PslNode_ptr r = ltl(right_of(e));
        PslNode_ptr l = ltl(left_of(e));
        switch (op) {
        case PSL_OP_BEFORE_S:
            // The !r beside l makes l come strictly before r; l and r in the same cycle do not
            // satisfy it.
            return until(negation(r), conjunction(l, negation(r)));
        case PSL_OP_BEFORE:
            // The weak form also holds when r does not come at all, even without l.
            return disjunction(until(negation(r), conjunction(l, negation(r))),
                               globally(negation(r)));
        case PSL_OP_BEFORE_SI:
            // The inclusive form leaves out the !r beside l, so l may come in the same cycle as r.
            return until(negation(r), l);
        case PSL_OP_BEFORE_I:
            return disjunction(until(negation(r), l), globally(negation(r)));
        case PSL_OP_UNTIL_S:
            return until(l, r);
        case PSL_OP_UNTIL:
        case PSL_OP_W:
            // Weak until: r need not come as long as l goes on holding.
            return disjunction(until(l, r), globally(l));
        case PSL_OP_UNTIL_SI:
            // l is repeated beside r, so it must still hold in the cycle in which r does.
            return until(l, conjunction(l, r));
        default: // PSL_OP_UNTIL_I
            return disjunction(until(l, conjunction(l, r)), globally(l));
        }
    }
    StreamMgr_print_error(stream_manager(env_),
                          "psl_node_pslltl2ltl: operator type not supported \"%d\"\n", op);
    error_unreachable_code();
}

// The branching-time counterpart of ltl. The CTL operators are converted directly and no temporal
// operator is rewritten; an operator outside the groups handled here is printed by its number and
// ends in the unreachable-code error.
PslNode_ptr Translator::obe(PslNode_ptr e) {
    StackGuard_check(env_);
    if (e == nullptr || psl_node_is_leaf(e)) {
        return e;
    }
    const PslOp op = psl_node_get_op(e);
    switch (op) {
    case EU:
    case AU:
    case EX:
    case AX:
    case EF:
    case AF:
    case EG:
    case AG: {
        PslNode_ptr r = obe(right_of(e));
        PslNode_ptr l = obe(left_of(e));
        return make(op, l, r);
    }
    case PSL_OP_REPLICATED:
        return expand(e, [this](PslNode_ptr joined) { return obe(joined); });
    case PSL_OP_ITE:
        return ite(e, &Translator::obe);
    case PSL_OP_SELECT:
        return select(e);
    default:
        break;
    }
    if (is_data_op(op)) {
        PslNode_ptr r = obe(right_of(e));
        PslNode_ptr l = obe(left_of(e));
        return make(op, l, r);
    }
    StreamMgr_print_error(stream_manager(env_),
                          "psl_node_pslobe2ctl: operator type not supported \"%d\"\n", op);
    error_unreachable_code();
}

} // namespace

PslNode_ptr psl_node_sere_remove_star_count(BrannocEnv_ptr env, PslNode_ptr e) {
    return remove_star_count(Nodes(env), e);
}

PslNode_ptr psl_node_sere_remove_star(BrannocEnv_ptr env, PslNode_ptr e, bool toplevel,
                                      bool* modified) {
    return remove_star(Nodes(env), e, toplevel, modified);
}

// *modified is set when a star was cut and otherwise left as it was, so callers start it at false.
PslNode_ptr psl_node_sere_remove_trailing_star(BrannocEnv_ptr env, PslNode_ptr e,
                                               bool* modified) {
    return remove_trailing_star(Nodes(env), e, modified);
}

PslNode_ptr psl_node_sere_remove_plus(BrannocEnv_ptr env, PslNode_ptr e, bool toplevel) {
    return remove_plus(Nodes(env), e, toplevel);
}

PslNode_ptr psl_node_sere_remove_trailing_plus(BrannocEnv_ptr env, PslNode_ptr e) {
    return remove_trailing_plus(Nodes(env), e);
}

PslNode_ptr psl_node_remove_suffix_implication(BrannocEnv_ptr env, PslNode_ptr e) {
    return remove_suffix_implication(Nodes(env), e);
}

PslNode_ptr psl_node_sere_remove_ampersand(BrannocEnv_ptr env, PslNode_ptr e, bool* modified) {
    return remove_ampersand(Nodes(env), e, modified);
}

PslNode_ptr psl_node_sere_remove_2ampersand(BrannocEnv_ptr env, PslNode_ptr e, bool* modified) {
    return remove_2ampersand(Nodes(env), e, modified);
}

PslNode_ptr psl_node_sere_remove_fusion(BrannocEnv_ptr env, PslNode_ptr e, bool* modified) {
    return remove_fusion(Nodes(env), e, modified);
}

PslNode_ptr psl_node_sere_distrib_disj(BrannocEnv_ptr env, PslNode_ptr e, bool* modified) {
    return distrib_disj(Nodes(env), e, modified);
}

PslNode_ptr psl_node_sere_remove_disj(BrannocEnv_ptr env, PslNode_ptr e) {
    return remove_disj(Nodes(env), e);
}

PslNode_ptr psl_node_sere_concat_fusion2ltl(BrannocEnv_ptr env, PslNode_ptr e,
                                            PslNode_ptr phi) {
    return concat_fusion2ltl(Nodes(env), e, phi);
}

// *inserted follows the same rule: set when a hole was filled, not cleared otherwise.
PslNode_ptr psl_node_insert_inside_holes(BrannocEnv_ptr env, PslNode_ptr e,
                                         PslNode_ptr to_be_inserted, bool* inserted) {
    return insert_inside_holes(Nodes(env), e, to_be_inserted, inserted);
}

// Removes SEREs in a fixed order. Counted repetitions are unrolled first, so that the star step
// meets plain stars; stars and pluses then become alternatives and holes, and implications become
// disjunctions. The loop flattens ands, fusions and disjunctions, and remove_disj turns what is
// left into LTL.
PslNode_ptr PslNode_remove_sere(BrannocEnv_ptr env, PslNode_ptr e) {
    const Nodes n(env);
    bool unused = false;
    e = remove_star_count(n, e);
    e = remove_star(n, e, true, &unused);
    e = remove_plus(n, e, true);
    e = remove_suffix_implication(n, e);
    // Repeated because one rewrite opens the way for another. In {a | (b;c)} & {d} the and step
    // cannot pair elements until distrib_disj has split it into {a} & {d} and {b;c} & {d}, which
    // the next pass takes apart.
    for (;;) {
        // One flag per step, since each step overwrites the flag it is given.
        bool stars = false, ampersands = false, double_ampersands = false, fusions = false,
             disjunctions = false;
        e = remove_star(n, e, true, &stars);
        e = remove_ampersand(n, e, &ampersands);
        e = remove_2ampersand(n, e, &double_ampersands);
        e = remove_fusion(n, e, &fusions);
        e = distrib_disj(n, e, &disjunctions);
        if (!stars && !ampersands && !double_ampersands && !fusions && !disjunctions) {
            return remove_disj(n, e);
        }
    }
}

// The conversion type has no effect here, as neither remove_replicators nor expand converts
// operators.
PslNode_ptr PslNode_remove_forall_replicators(BrannocEnv_ptr env, PslNode_ptr expr) {
    return Translator(env, PSL_CONV_PSL_TO_PSL).remove_replicators(expr);
}

PslNode_ptr PslNode_pslltl2ltl(BrannocEnv_ptr env, PslNode_ptr expr, PslOpConversion type) {
    return Translator(env, type).ltl(expr);
}

PslNode_ptr PslNode_pslobe2ctl(BrannocEnv_ptr env, PslNode_ptr expr, PslOpConversion type) {
    return Translator(env, type).obe(expr);
}

PslNode_ptr PslNode_convert_psl_to_core(BrannocEnv_ptr env, PslNode_ptr expr) {
    // Replicators go first, so that the tests below judge the expanded formula.
    PslNode_ptr q = PslNode_remove_forall_replicators(env, expr);
    if (PslNode_is_handled_psl(env, q)) {
        // A formula that is already LTL goes straight to the translation without SERE elimination.
        if (!PslNode_is_ltl(q)) {
            q = PslNode_remove_sere(env, q);
        }
        return PslNode_pslltl2ltl(env, q, PSL_CONV_PSL_TO_CORE);
    }
    if (PslNode_is_obe(q)) {
        return PslNode_pslobe2ctl(env, q, PSL_CONV_PSL_TO_CORE);
    }
    ErrorMgr_error_psl_not_supported_feature(error_manager(env));
}

PslNode_ptr PslNode_convert_id(BrannocEnv_ptr env, PslNode_ptr id, PslOpConversion type) {
    if (id == nullptr) {
        return nullptr;
    }
    const PslOp op = psl_node_get_op(id);
    const PslOp converted = psl_conv_op(env, type, op);
    // In a conversion from tokens, op is a token code and not one of the cases below, so the
    // converted operator tells the kind of node. In the other conversions op itself does.
    const bool token_kind = type == PSL_CONV_TOKEN_TO_PSL || type == PSL_CONV_TOKEN_TO_CORE;
    switch (token_kind ? converted : op) {
    case ARRAY:
    case DOT:
        return psl_new_node(node_manager(env), converted,
                            PslNode_convert_id(env, left_of(id), type),
                            PslNode_convert_id(env, right_of(id), type));
    case ATOM:
    case NUMBER:
        // The children of an atom or a number are its content and not further identifiers, so they
        // are carried over without a recursive call.
        return psl_new_node(node_manager(env), converted, left_of(id), right_of(id));
    default:
        StreamMgr_print_error(stream_manager(env),
                              "PslNode_convert_id: operator type not supported \"%d\"\n", op);
        ErrorMgr_internal_error(error_manager(env), "Invalid op");
    }
}
