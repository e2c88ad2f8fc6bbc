// Which part of PSL a property belongs to (propositional, LTL-like, OBE, the subset the SERE
// elimination handles) and the queries on SERE chains that the elimination uses.

#include "core/parser/psl/psl_node.h"

#include "core/cinit/brannoc_env.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/printers/master_printer.h"
#include "core/utils/error_mgr.h"
#include "core/utils/stream_mgr.h"

#include <vector>

namespace {

StreamMgr_ptr stream_manager(BrannocEnv_ptr env) {
    return (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
}

MasterPrinter_ptr wff_printer(BrannocEnv_ptr env) {
    return (MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER);
}

// The absent node, a leaf and an identifier: accepted at once by every walk.
bool is_atomic(PslNode_ptr e) {
    // The first test has to take null, because the walks below read the operator of a node only
    // after this check has let it pass.
    return psl_node_is_leaf(e) || psl_node_is_id(e);
}

// Depends on the numeric order of the operator codes: whatever code lies from EQUAL to DIVIDE
// counts as a relation or arithmetic. A code added or moved inside that range changes the answer
// of each walk here that uses it.
bool is_relation_or_arithmetic(PslOp op) {
    return op >= EQUAL && op <= DIVIDE;
}

// PslNode_is_ltl and PslNode_is_handled_psl use this to refuse a property as soon as such an
// operator turns up, before looking at its operands.
bool is_ctl(PslOp op) {
    switch (op) {
    case EX:
    case AX:
    case EF:
    case AF:
    case EG:
    case AG:
    case EU:
    case AU:
        return true;
    default:
        return false;
    }
}

// Reports a node through the expression printer, then the non-numeric count.
[[noreturn]] void expected_number(BrannocEnv_ptr env, PslNode_ptr e) {
    // Does not return. psl_node_is_handled_star relies on that: right after its call it reads the
    // count as a number.
    StreamMgr_nprint_error(stream_manager(env), wff_printer(env), "In expression %N", e);
    ErrorMgr_error_expected_number((ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER));
}

// "In PSL expression 'e'\n" followed by the reason; false.
bool unsupported(BrannocEnv_ptr env, PslNode_ptr e, const char* reason) {
    // The constant false lets a caller report and reject in one return statement. Reports can
    // stack up: a refused operand of a next prints its own report first, then the enclosing next
    // prints another.
    StreamMgr_nprint_error(stream_manager(env), wff_printer(env), "In PSL expression '%N'\n%s\n",
                           e, reason);
    return false;
}

// A walk that accepts when every node it is pushed passes: each visit pushes the children the
// node needs, or rejects the whole walk.
template <typename Visit> bool walk_all(PslNode_ptr root, Visit visit) {
    // The pending nodes form a stack, so the child pushed last is visited first. An explicit stack
    // also keeps deep formulas from using up the call stack. Passing a visit accepts only that
    // node; the children it pushed must still pass before the walk returns true.
    std::vector<PslNode_ptr> pending{root};
    while (!pending.empty()) {
        PslNode_ptr e = pending.back();
        pending.pop_back();
        if (!visit(e, pending)) {
            return false;
        }
    }
    return true;
}

// Reads the left child without any test, so the caller must already know that the node is there
// and is a pair of braces.
PslNode_ptr brace_content(PslNode_ptr e) {
    return psl_node_get_left(e);
}

bool is_braces(PslNode_ptr e) {
    return e != nullptr && psl_node_get_op(e) == PSL_OP_SERE_BRACES;
}

// Braces whose content is not a SERE.
bool is_element(PslNode_ptr e) {
    // The order of the two tests matters: the content is read only once the node is known to be
    // braces.
    return is_braces(e) && !psl_node_is_sere(brace_content(e));
}

// An element whose content is an until!, a next! or an eventually!: a hole.
bool is_hole(PslNode_ptr e) {
    // Call it only on a node that is_element accepted, since the content is read unchecked. Empty
    // braces are no hole.
    PslNode_ptr content = brace_content(e);
    if (content == nullptr) {
        return false;
    }
    PslOp op = psl_node_get_op(content);
    return op == PSL_OP_UNTIL_S || op == PSL_OP_X_S || op == PSL_OP_EVENTUALLY_S;
}

bool concat_fusion(PslNode_ptr e, bool holes_allowed) {
    // Example: {{a};{b}} has a SERE inside its outer braces, so the concatenation is pushed, then
    // both sides, and each side passes as an element. A bare a ; b fails, because an operand must
    // come in braces. A missing operand fails the whole chain as well.
    return e != nullptr && walk_all(e, [holes_allowed](PslNode_ptr n, auto& pending) {
               if (n == nullptr) {
                   return false;
               }
               if (is_braces(n)) {
                   // An element ends the descent. Its content matters only when holes are not
                   // allowed.
                   if (is_element(n)) {
                       return holes_allowed || !is_hole(n);
                   }
                   pending.push_back(brace_content(n));
                   return true;
               }
               PslOp op = psl_node_get_op(n);
               if (op == PSL_OP_SERE_CONCAT || op == PSL_OP_SERE_FUSION) {
                   pending.push_back(psl_node_get_left(n));
                   pending.push_back(psl_node_get_right(n));
                   return true;
               }
               return false;
           });
}

// Pushes the parts the LTL-like and the OBE fragment both require of a Boolean connective, a
// conditional, a context or a replicated property; false for any other operator.
bool push_connective_parts(PslNode_ptr e, PslOp op, std::vector<PslNode_ptr>& pending) {
    switch (op) {
    case IMPLIES:
    case IFF:
    case OR:
    case XOR:
    case AND:
    case PSL_OP_OR_WORD:
    case PSL_OP_CARET:
        pending.push_back(psl_node_get_left(e));
        pending.push_back(psl_node_get_right(e));
        return true;
    case CASE:
    case PSL_OP_ITE:
        // The left child pairs the condition with the value taken when it holds; the right child
        // is the alternative. All three parts must belong to the fragment.
        pending.push_back(car(psl_node_get_left(e)));
        pending.push_back(cdr(psl_node_get_left(e)));
        pending.push_back(psl_node_get_right(e));
        return true;
    case NOT:
    case PSL_OP_TILDE:
        pending.push_back(psl_node_get_left(e));
        return true;
    case CONTEXT:
    case PSL_OP_REPLICATED:
        // Only the right child is judged. The context or the replicator on the left is not part of
        // the property being classified.
        pending.push_back(psl_node_get_right(e));
        return true;
    default:
        return false;
    }
}

} // namespace

bool PslNode_is_trans_propositional(PslNode_ptr expr) {
    // A next at the root is accepted on its operator alone; its operand is not looked at here.
    return (expr != nullptr && psl_node_get_op(expr) == NEXT) || PslNode_is_propositional(expr);
}

bool PslNode_propositional_contains_next(PslNode_ptr expr) {
    // The visit rejects on the first NEXT, so a failed walk means one was found, hence the
    // negation. For a & next(b), the walk passes the identifier a, then stops at the NEXT, and the
    // result is true. A null expression gives false.
    return !walk_all(expr, [](PslNode_ptr e, auto& pending) {
        if (is_atomic(e)) {
            return true;
        }
        PslOp op = psl_node_get_op(e);
        switch (op) {
        case NEXT:
            return false;
        case CASE:
        case PSL_OP_ITE:
            pending.push_back(psl_node_get_right(e));
            pending.push_back(cdr(psl_node_get_left(e)));
            pending.push_back(car(psl_node_get_left(e)));
            return true;
        case IMPLIES:
        case IFF:
        case OR:
        case XOR:
        case AND:
        case PSL_OP_OR_WORD:
        case PSL_OP_CARET:
        case PSL_OP_DOUBLE_EQ:
            pending.push_back(psl_node_get_right(e));
            pending.push_back(psl_node_get_left(e));
            return true;
        case CONTEXT:
        case PSL_OP_REPLICATED:
            pending.push_back(psl_node_get_right(e));
            return true;
        case NOT:
        case PSL_OP_TILDE:
            pending.push_back(psl_node_get_left(e));
            return true;
        default:
            // Any operator not named above, relations and arithmetic apart, counts as a leaf: a
            // NEXT below it would not be found. The answer is therefore meaningful for
            // propositional formulas only.
            if (is_relation_or_arithmetic(op)) {
                pending.push_back(psl_node_get_right(e));
                pending.push_back(psl_node_get_left(e));
            }
            return true;
        }
    });
}

bool PslNode_is_ltl(PslNode_ptr expr) {
    return walk_all(expr, [](PslNode_ptr e, auto& pending) {
        if (e == nullptr) {
            return true;
        }
        PslOp op = psl_node_get_op(e);
        // CTL operators are refused before the other tests so that none of those can let one
        // through.
        if (is_ctl(op)) {
            return false;
        }
        // The operands of relations and arithmetic are accepted unseen; only connectives have
        // their parts pushed for a visit.
        if (is_atomic(e) || is_relation_or_arithmetic(op) || op == PSL_OP_DOUBLE_EQ ||
            push_connective_parts(e, op, pending)) {
            return true;
        }
        switch (op) {
        case U:
        case PSL_OP_W:
            pending.push_back(psl_node_get_left(e));
            pending.push_back(psl_node_get_right(e));
            return true;
        case G:
        case F:
        case PSL_OP_ALWAYS:
        case PSL_OP_NEVER:
        case PSL_OP_EVENTUALLY_S:
            pending.push_back(psl_node_get_left(e));
            return true;
        default:
            break;
        }
        // Another test on the order of the operator codes: each code from PSL_OP_BEFORE_S to
        // PSL_OP_UNTIL_I is taken as a binary temporal operator with its operands left and right.
        if (op >= PSL_OP_BEFORE_S && op <= PSL_OP_UNTIL_I) {
            pending.push_back(psl_node_get_left(e));
            pending.push_back(psl_node_get_right(e));
            return true;
        }
        if (op == X || psl_node_is_extended_next(e)) {
            pending.push_back(psl_node_extended_next_get_expr(e));
            // Without a right child there is neither a condition nor a when part to read, so only
            // the operand is judged. A when part that is a range holds bounds, not a property, and
            // is left out of the walk.
            if (psl_node_get_right(e) != nullptr) {
                PslNode_ptr condition = psl_node_extended_next_get_condition(e);
                PslNode_ptr when = psl_node_extended_next_get_when(e);
                if (condition != nullptr) {
                    pending.push_back(condition);
                }
                if (when != nullptr && !psl_node_is_range(when)) {
                    pending.push_back(when);
                }
            }
            return true;
        }
        return false;
    });
}

// The branching-time counterpart of PslNode_is_ltl: AG p passes here and fails there, G p the
// other way round. A formula such as a & b, with no temporal operator, passes both, so a caller
// that asks both questions decides by the order in which it asks.
bool PslNode_is_obe(PslNode_ptr expr) {
    return walk_all(expr, [](PslNode_ptr e, auto& pending) {
        if (e == nullptr) {
            return true;
        }
        PslOp op = psl_node_get_op(e);
        if (op == X || op == G || op == F || op == U || op == PSL_OP_ALWAYS ||
            op == PSL_OP_NEVER || op == PSL_OP_EVENTUALLY_S ||
            (op >= PSL_OP_WHILENOT_S && op <= PSL_OP_W)) {
            return false;
        }
        if (is_atomic(e) || is_relation_or_arithmetic(op) || op == PSL_OP_DOUBLE_EQ ||
            push_connective_parts(e, op, pending)) {
            return true;
        }
        switch (op) {
        case EU:
        case AU:
            pending.push_back(psl_node_get_left(e));
            pending.push_back(psl_node_get_right(e));
            return true;
        case EX:
        case AX:
        case EF:
        case AF:
        case EG:
        case AG:
            pending.push_back(psl_node_get_left(e));
            return true;
        default:
            return false;
        }
    });
}

// No repetition of any form may occur at any depth, a counted one included. Both children are
// visited whatever the operator is, and missing children pass as atomic.
bool psl_node_is_star_free(PslNode_ptr expr) {
    return walk_all(expr, [](PslNode_ptr e, auto& pending) {
        if (is_atomic(e)) {
            return true;
        }
        if (psl_node_sere_is_repeated(e)) {
            return false;
        }
        pending.push_back(psl_node_get_left(e));
        pending.push_back(psl_node_get_right(e));
        return true;
    });
}

// Looser than psl_node_is_star_free: a repetition with a fixed count, as in a[*3], passes and the
// walk goes on into its children, while one without a count fails. A count that is not a number
// raises the expected-number error instead of giving false.
bool psl_node_is_unbound_star_free(BrannocEnv_ptr env, PslNode_ptr expr) {
    return walk_all(expr, [env](PslNode_ptr e, auto& pending) {
        if (is_atomic(e)) {
            return true;
        }
        if (psl_node_sere_is_repeated(e)) {
            if (!psl_node_sere_is_star_count(e)) {
                return false;
            }
            if (!psl_node_is_number(psl_node_sere_star_get_count(e))) {
                expected_number(env, e);
            }
        }
        pending.push_back(psl_node_get_left(e));
        pending.push_back(psl_node_get_right(e));
        return true;
    });
}

bool psl_node_is_emptystar_free(PslNode_ptr expr) {
    // Tells whether a SERE is sure to consume at least one step. In a[*] ; b the left side is a
    // star and fails, but b is atomic, so the concatenation passes; for other operators both sides
    // must pass. A counted star passes whatever its count, as psl_node_is_handled_star is the one
    // to refuse counts below 1. The right side is followed by looping, so long chains nested to
    // the right need no deeper recursion.
    for (PslNode_ptr e = expr;;) {
        if (is_atomic(e) || psl_node_sere_is_plus(e) || psl_node_sere_is_star_count(e)) {
            return true;
        }
        if (psl_node_sere_is_star(e)) {
            return false;
        }
        if (psl_node_get_op(e) == PSL_OP_SERE_CONCAT) {
            // One side that cannot be empty suffices.
            if (psl_node_is_emptystar_free(psl_node_get_left(e))) {
                return true;
            }
        } else if (!psl_node_is_emptystar_free(psl_node_get_left(e))) {
            return false;
        }
        e = psl_node_get_right(e);
    }
}

// True for braces directly around a propositional formula, the smallest unit that a handled
// repetition may repeat. Braces without content give false.
bool psl_node_sere_is_propositional(PslNode_ptr e) {
    if (!is_braces(e)) {
        return false;
    }
    PslNode_ptr content = psl_node_sere_propositional_get_expr(e);
    return content != nullptr && PslNode_is_propositional(content);
}

bool psl_node_is_handled_star(BrannocEnv_ptr env, PslNode_ptr e, bool is_top_level) {
    // Counted repetitions are settled here completely: a[*0] and negative counts are refused, and
    // for a positive count the answer is that of the repeated part, which keeps its top-level
    // position.
    if (psl_node_sere_is_star_count(e)) {
        PslNode_ptr count = psl_node_sere_star_get_count(e);
        if (!psl_node_is_number(count)) {
            expected_number(env, e);
        }
        if (psl_node_number_get_value(count) <= 0) {
            return false;
        }
        return psl_node_is_handled_sere(env, psl_node_sere_star_get_starred(e), is_top_level);
    }
    if (psl_node_sere_is_stareq(e) || psl_node_sere_is_starminusgt(e)) {
        return false;
    }
    // At top level a star could match the empty sequence, so it is refused there. Inside a
    // concatenation the flag is false and the same star is accepted if what it repeats is
    // propositional.
    if (psl_node_sere_is_star(e) && is_top_level) {
        return false;
    }
    // A repetition standing alone, such as [*], repeats no expression, so it must be accepted
    // before the repeated part is fetched below.
    if (psl_node_sere_is_standalone_star(e) || psl_node_sere_is_standalone_plus(e)) {
        return true;
    }
    PslNode_ptr repeated = psl_node_sere_star_get_starred(e);
    return psl_node_sere_is_propositional(repeated) || PslNode_is_propositional(repeated);
}

bool psl_node_is_handled_sere(BrannocEnv_ptr env, PslNode_ptr e, bool is_top_level) {
    // is_top_level says that the expression, taken alone, must not match the empty sequence.
    // Example: {a[*];b} at top level steps into the braces, finds that b cannot be empty, accepts
    // a[*] with the flag off, then accepts b. {a[*]} alone reaches psl_node_is_handled_star with
    // the flag still on and is refused.
    for (;;) {
        if (e == nullptr) {
            return false;
        }
        if (PslNode_is_propositional(e)) {
            return true;
        }
        switch (psl_node_get_op(e)) {
        case PSL_OP_SERE_BRACES:
            e = brace_content(e);
            continue;
        case PSL_OP_SERE_CONCAT: {
            PslNode_ptr left = psl_node_get_left(e), right = psl_node_get_right(e);
            // One side that cannot be empty is enough for the whole to consume a step. With that
            // settled, both sides are judged with the flag off.
            if (is_top_level && !psl_node_is_emptystar_free(left) &&
                !psl_node_is_emptystar_free(right)) {
                return false;
            }
            if (!psl_node_is_handled_sere(env, left, false)) {
                return false;
            }
            e = right;
            is_top_level = false;
            continue;
        }
        case PSL_OP_SERE_FUSION: {
            PslNode_ptr left = psl_node_get_left(e), right = psl_node_get_right(e);
            // A fusion overlaps the last step of the left side with the first step of the right
            // one, so neither side may match the empty sequence, at any level.
            return psl_node_is_handled_sere(env, left, false) &&
                   psl_node_is_handled_sere(env, right, false) &&
                   psl_node_is_emptystar_free(left) && psl_node_is_emptystar_free(right);
        }
        case PSL_OP_SERE_COMPOUND: {
            // The compound node only wraps another node: the operator and both operands are found
            // on its left child.
            PslNode_ptr inner = psl_node_get_left(e);
            PslNode_ptr left = psl_node_get_left(inner), right = psl_node_get_right(inner);
            switch (psl_node_get_op(inner)) {
            case AND:
            case PSL_OP_DOUBLE_AMP:
                // A conjunction accepts no repetition in either operand, not even a counted one.
                // The other compound operators ask only that an operand cannot be empty, and OR
                // asks that just at top level.
                if (!psl_node_is_star_free(left) || !psl_node_is_star_free(right)) {
                    return false;
                }
                break;
            case OR:
                if (is_top_level &&
                    (!psl_node_is_emptystar_free(left) || !psl_node_is_emptystar_free(right))) {
                    return false;
                }
                break;
            default:
                if (!psl_node_is_emptystar_free(left) || !psl_node_is_emptystar_free(right)) {
                    return false;
                }
                break;
            }
            // Unlike in a concatenation, each operand spans the whole match, so the top-level flag
            // is passed on unchanged to both.
            if (!psl_node_is_handled_sere(env, left, is_top_level)) {
                return false;
            }
            e = right;
            continue;
        }
        case PSL_OP_SERE_REPEAT:
            return psl_node_is_handled_star(env, e, is_top_level);
        default:
            return false;
        }
    }
}

bool PslNode_is_handled_psl(BrannocEnv_ptr env, PslNode_ptr expr) {
    for (PslNode_ptr e = expr;;) {
        // Null passes because an operator with one operand leaves its right child empty and the
        // loop still steps into it.
        if (e == nullptr || PslNode_is_propositional(e)) {
            return true;
        }
        PslOp op = psl_node_get_op(e);
        // Refused without a report. prop_verify asks Prop_is_psl_obe next, so a branching-time
        // property may still be checked by another route.
        if (is_ctl(op)) {
            return false;
        }
        if (psl_node_is_suffix_implication_weak(e)) {
            return unsupported(env, e, "Weak suffix implications are not currently supported.");
        }
        // The range test follows the order of the operator codes; a new code placed between the
        // two bounds is reported as unsupported.
        if ((op >= PSL_OP_WITHIN_S && op <= PSL_OP_WHILENOT_I) || op == PSL_OP_ABORT) {
            return unsupported(env, e, "PSL operator not currently supported.");
        }
        if (psl_node_is_extended_next(e)) {
            PslNode_ptr operand = psl_node_extended_next_get_expr(e);
            PslNode_ptr condition = psl_node_extended_next_get_condition(e);
            if (operand == nullptr || !PslNode_is_handled_psl(env, operand) ||
                (condition != nullptr && !PslNode_is_propositional(condition))) {
                return unsupported(env, e, "PSL next expression contains an unsupported feature.");
            }
            PslNode_ptr when = psl_node_extended_next_get_when(e);
            if (psl_node_is_range(when) && (!psl_node_is_number(psl_node_range_get_low(when)) ||
                                            !psl_node_is_number(psl_node_range_get_high(when)))) {
                expected_number(env, when);
            }
        }
        if (psl_node_is_suffix_implication(e)) {
            PslNode_ptr premise = psl_node_suffix_implication_get_premise(e);
            // The premise has to pass two tests: no unbounded repetition at any depth, then the
            // general check. The consequence is any handled property, so the loop simply continues
            // with it.
            if (!psl_node_is_unbound_star_free(env, premise)) {
                return unsupported(
                    env, e, "Premise in suffix implication contains an unsupported feature.");
            }
            if (!PslNode_is_handled_psl(env, premise)) {
                return false;
            }
            e = psl_node_suffix_implication_get_consequence(e);
            continue;
        }
        if (psl_node_is_sere(e)) {
            // A SERE standing as a property starts at top level, where a match of the empty
            // sequence is not accepted.
            if (!psl_node_is_handled_sere(env, e, true)) {
                return unsupported(env, e, "PSL SERE expression contains an unsupported feature.");
            }
            return true;
        }
        if (!PslNode_is_handled_psl(env, psl_node_get_left(e))) {
            return false;
        }
        e = psl_node_get_right(e);
    }
}

bool psl_node_sere_is_concat_fusion(PslNode_ptr e) {
    return concat_fusion(e, true);
}

bool psl_node_sere_is_concat_fusion_holes_free(PslNode_ptr e) {
    return concat_fusion(e, false);
}

bool psl_node_sere_is_concat_holes_free(PslNode_ptr e) {
    // Fusion is refused on the outer level but accepted within braces: {a}:{b} fails, while
    // {{a}:{b}};{c} passes, its left side being handed to the concatenation and fusion check.
    // Holes are refused in both places.
    for (;;) {
        if (e == nullptr) {
            return false;
        }
        if (is_braces(e)) {
            if (is_element(e)) {
                return !is_hole(e);
            }
            return psl_node_sere_is_concat_fusion_holes_free(brace_content(e));
        }
        if (psl_node_get_op(e) != PSL_OP_SERE_CONCAT) {
            return false;
        }
        if (!psl_node_sere_is_concat_holes_free(psl_node_get_left(e))) {
            return false;
        }
        e = psl_node_get_right(e);
    }
}

PslNode_ptr psl_node_sere_get_leftmost(PslNode_ptr e) {
    // No special case is needed for braces, because their content is the left child too. The
    // result is null when the path ends before reaching an element.
    while (e != nullptr && !is_element(e)) {
        e = psl_node_get_left(e);
    }
    return e;
}

PslNode_ptr psl_node_sere_get_rightmost(PslNode_ptr e) {
    while (e != nullptr && !is_element(e)) {
        // The content of braces sits on the left, so going right at that point would leave the
        // chain.
        e = is_braces(e) ? brace_content(e) : psl_node_get_right(e);
    }
    return e;
}

bool psl_node_is_equal(PslNode_ptr a, PslNode_ptr b) {
    // Compares nodes by address, not by structure. Two nulls are equal, one null is not, and two
    // different propositional nodes never are.
    if (a == b) {
        return true;
    }
    for (;;) {
        if (a == nullptr || b == nullptr ||
            (PslNode_is_propositional(a) && PslNode_is_propositional(b))) {
            return false;
        }
        // Braces around content that is not propositional are peeled one layer at a time and the
        // addresses compared again, so {s} equals s for such an s. Braces around a proposition
        // stay, since they make up an element.
        if (is_braces(a) && !PslNode_is_propositional(brace_content(a))) {
            a = brace_content(a);
        } else if (is_braces(b) && !PslNode_is_propositional(brace_content(b))) {
            b = brace_content(b);
        } else {
            return false;
        }
        if (a == b) {
            return true;
        }
    }
}

namespace {

// e without the first occurrence of x met left before right; *done once it is removed.
PslNode_ptr prune_once(NodeMgr_ptr nodemgr, PslNode_ptr e, PslNode_ptr x, bool* done) {
    // Elements and leaves are not entered. Their parent has already compared them with x.
    if (e == nullptr || psl_node_sere_is_propositional(e) || is_atomic(e)) {
        return e;
    }
    PslNode_ptr left = psl_node_get_left(e), right = psl_node_get_right(e);
    // Removing one operand leaves the other in place of the whole node. In {a};({b};{c}) without
    // {b}, the inner node becomes {c} and the outer one is rebuilt as {a};{c}.
    if (psl_node_is_equal(left, x)) {
        *done = true;
        return right;
    }
    if (psl_node_is_equal(right, x)) {
        *done = true;
        return left;
    }
    PslNode_ptr pruned = prune_once(nodemgr, left, x, done);
    if (*done) {
        // The nodes on the path to the removed element are built anew and the rest is shared, so
        // the tree passed in stays as it was. When x does not occur, e itself comes back.
        return psl_new_node(nodemgr, psl_node_get_op(e), pruned, right);
    }
    pruned = prune_once(nodemgr, right, x, done);
    return *done ? psl_new_node(nodemgr, psl_node_get_op(e), left, pruned) : e;
}

} // namespace

PslNode_ptr psl_node_prune(NodeMgr_ptr nodemgr, PslNode_ptr e, PslNode_ptr x) {
    // Null stands for an empty chain here: it is returned when e is x itself, so a caller must
    // expect it.
    if (e == nullptr || psl_node_is_equal(e, x)) {
        return nullptr;
    }
    // One occurrence only: a chain may hold the element more than once.
    bool done = false;
    return prune_once(nodemgr, e, x, &done);
}

bool psl_node_is_propstar(PslNode_ptr e) {
    while (is_braces(e)) {
        e = brace_content(e);
    }
    // After the outer braces are peeled, {{p}[*]} is recognised through its star over {p}. A star
    // that repeats nothing has a null operand and gives false.
    if (!psl_node_sere_is_star(e)) {
        return false;
    }
    PslNode_ptr repeated = psl_node_sere_star_get_starred(e);
    return repeated != nullptr &&
           (psl_node_sere_is_propositional(repeated) || PslNode_is_propositional(repeated));
}
