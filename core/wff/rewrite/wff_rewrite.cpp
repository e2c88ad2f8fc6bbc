/*
 * Rewrites properties that read input variables or next values into ones over state variables.
 * Offending boolean parts are replaced by fresh monitor variables, whose constraints go into the
 * given hierarchy and whose symbols go into the given layer. Rewriter::walk classifies
 * sub-formulas bottom up and records the substitutions; Rewriter::rewrite then declares and
 * constrains the monitors. The generalised kind also turns formulas such as G p or p -> G q into
 * an INVARSPEC, adding the premise as a constraint on the model. The result is a pair of the new
 * formula and its property type, which can differ from the type passed in.
 */
#include "core/wff/rewrite/wff_rewrite.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/compile_flatten.h"
#include "core/compile/dependency/FormulaDependency.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/printers/master_printer.h"
#include "core/opt/opt.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/logger.h"
#include "core/utils/stream_mgr.h"
#include "core/wff/expr_mgr.h"
#include "core/wff/wff.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace {

// Walk codes: what a sub-formula depends on.
enum WalkCode {
    // The codes are bits, so two operands combine with OR: one reading inputs (2) and one reading
    // next values (4) give 6.
    CODE_STATE = 1,    // no input variable, no next value
    CODE_INPUT = 2,    // reads input variables
    CODE_NEXT = 4,     // reads next values
    CODE_TEMPORAL = 8, // a temporal operator stands in it; its offending parts are replaced
};

// Mask for what a monitor has to absorb before a temporal operator may stand above it.
const int OFFENDING = CODE_INPUT | CODE_NEXT;

// Invariant kinds.
enum InvariantKind {
    // The order matters: invariant_kind rejects an operand with a test for greater than
    // KIND_INVARIANT, so the kinds that cannot be nested must stay above it.
    KIND_PROPOSITIONAL = 0,
    KIND_INVARIANT = 1,
    KIND_PREMISE_IMPLIES_INVARIANT = 2,
    KIND_INVARIANT_IMPLIES_INVARIANT = 3,
    KIND_NONE = 4,
};

// Tells invariant_kind whether a G already stands above. Inside G a plain state condition may be
// mixed with a nested G; at the top it may not.
const int MODE_INSIDE_G = 1;
const int MODE_TOP = 4;

// Flushes before ending, since buffered output can be lost when the process goes down. As it does
// not return, switch branches that call it need no return value.
[[noreturn]] void stop(const char* message) {
    std::printf("%s", message);
    std::fflush(stdout);
    error_unreachable_code();
}

struct Rewriter {
    BrannocEnv_ptr env;
    SymbTable_ptr st;
    NodeMgr_ptr nodes;
    ExprMgr_ptr exprs;
    WffRewriteMethod method;
    WffRewriteKind kind;
    SymbLayer_ptr layer;
    FlatHierarchy_ptr hierarchy;
    int spec_type;
    std::vector<std::pair<node_ptr, node_ptr>> substitutions; // (monitor, sub-formula)

    // Records that a monitor stands for expr and gives back what goes in its place. Declaring the
    // variable and adding its constraints is left to rewrite, after the walk.
    node_ptr substitute(node_ptr expr) {
        node_ptr monitor = SymbTable_get_fresh_symbol_name(st, "__WFF_MONITOR_");
        auto options = (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
        if (opt_verbose_level_gt(options, 2)) {
            Logger_nlog((Logger_ptr)BrannocEnv_get_value(env, ENV_LOGGER),
                        (MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER),
                        "%s: Associating %N to %N\n", "_wff_rewrite_create_substitution", monitor,
                        expr);
        }
        substitutions.push_back({monitor, expr});
        // A same-step monitor has the value of expr in the current step, so it stands in directly.
        // An invariant takes the bare variable with the delayed method too, as it must stay free
        // of temporal operators.
        if (method == WFF_REWRITE_METHOD_SAME_STEP || spec_type == INVARSPEC) {
            return monitor;
        }
        // A delayed monitor shows the value of expr one step later, and X reads it there: X m in
        // step 3 is m in step 4, which is expr in step 3.
        return NodeMgr_new_node(nodes, X, monitor, nullptr);
    }

    // The walk rebuilds every visited operator, so the caller's formula stays as it was.
    std::pair<node_ptr, int> walk(node_ptr expr) {
        // A null child passes through as state, so the cases below can walk an operand without
        // checking it first.
        if (expr == nullptr) {
            return {nullptr, CODE_STATE};
        }
        int type = node_get_type(expr);
        switch (type) {
        case FAILURE:
        case FALSE:
        case TRUE:
        case NUMBER:
        case NUMBER_UNSIGNED_WORD:
        case NUMBER_SIGNED_WORD:
        case NUMBER_FRAC:
        case NUMBER_REAL:
        case NUMBER_EXP:
        case UWCONST:
        case SWCONST:
        case WSIZEOF:
        case CAST_TOINT:
            return {expr, CODE_STATE};

        case CONTEXT:
        case NFUNCTION: {
            auto right = walk(cdr(expr));
            return {NodeMgr_new_node(nodes, type, car(expr), right.first), right.second};
        }

        case ARRAY:
        case ATOM:
        case DOT:
            // The formula has been flattened with defines expanded, so an identifier here should
            // be a variable or a constant. Anything else ends the program.
            if (SymbTable_is_symbol_input_var(st, expr)) {
                return {expr, CODE_INPUT};
            }
            if (SymbTable_is_symbol_state_var(st, expr) || SymbTable_is_symbol_constant(st, expr) ||
                SymbTable_is_symbol_frozen_var(st, expr)) {
                return {expr, CODE_STATE};
            }
            Logger_nlog((Logger_ptr)BrannocEnv_get_value(env, ENV_LOGGER),
                        (MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER),
                        "%s: Internal error: Unknown identifier %N is met during PROP REWRITE\n",
                        "_wff_rewrite_input", expr);
            ErrorMgr_brannoc_exit((ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER), 1);

        case BIT: {
            // The right child is the bit number.
            auto left = walk(car(expr));
            return {NodeMgr_new_node(nodes, type, left.first, cdr(expr)), left.second};
        }

        case CONS:
        case CASE:
        case COLON:
        case IFTHENELSE:
        case LSHIFT:
        case RSHIFT:
        case WAREAD:
        case WAWRITE: {
            auto left = walk(car(expr));
            auto right = walk(cdr(expr));
            int code = (left.second | right.second) & OFFENDING;
            return {NodeMgr_new_node(nodes, type, left.first, right.first),
                    code != 0 ? code : CODE_STATE};
        }

        case TWODOTS:
        case IMPLIES:
        case IFF:
        case OR:
        case XOR:
        case XNOR:
        case AND: {
            // A monitor is introduced here just where an offending operand meets a temporal one.
            // Otherwise the code goes up, so that a larger part can share one monitor: in G (i &
            // s) with input i, the whole i & s gets one, not i alone.
            auto left = walk(car(expr));
            auto right = walk(cdr(expr));
            int code;
            // With input i and state s, i & G s has codes 2 and 8: i becomes the monitor term and
            // the result counts as temporal.
            if ((left.second & OFFENDING) != 0 && right.second == CODE_TEMPORAL) {
                left.first = substitute(left.first);
                code = CODE_TEMPORAL;
            } else if ((right.second & OFFENDING) != 0 && left.second == CODE_TEMPORAL) {
                right.first = substitute(right.first);
                code = CODE_TEMPORAL;
            } else if (left.second == right.second) {
                code = left.second;
            } else if (left.second == CODE_TEMPORAL || right.second == CODE_TEMPORAL) {
                code = CODE_TEMPORAL;
            } else {
                // The codes differ and neither is temporal: state with input gives (1 | 2) & 6 =
                // 2, input with next gives 6. Zero would need two state operands, which the
                // equality test has already taken.
                code = (left.second | right.second) & OFFENDING;
                if (code == 0) {
                    error_unreachable_code();
                }
            }
            return {NodeMgr_new_node(nodes, type, left.first, right.first), code};
        }

        case NOT:
        case UMINUS:
        case FLOOR: {
            auto operand = walk(car(expr));
            return {NodeMgr_new_node(nodes, type, operand.first, cdr(expr)), operand.second};
        }

        case S:
        case U:
        case T:
        case V: {
            auto left = walk(car(expr));
            auto right = walk(cdr(expr));
            // Each operand is judged by itself: in i U s with input i, i is replaced and s stays.
            node_ptr new_left =
                (left.second & OFFENDING) != 0 ? substitute(left.first) : left.first;
            node_ptr new_right =
                (right.second & OFFENDING) != 0 ? substitute(right.first) : right.first;
            return {NodeMgr_new_node(nodes, type, new_left, new_right), CODE_TEMPORAL};
        }

        case X:
        case G:
        case F:
        case Y:
        case Z:
        case H:
        case O: {
            auto operand = walk(car(expr));
            node_ptr new_operand =
                (operand.second & OFFENDING) != 0 ? substitute(operand.first) : operand.first;
            // The monitor has absorbed any input or next value below, so the parent sees a
            // temporal formula and not an offending one.
            return {NodeMgr_new_node(nodes, type, new_operand, cdr(expr)), CODE_TEMPORAL};
        }

        case NEXT:
            // The operand is not walked: whatever it holds, the term reads a next value, and an
            // enclosing boolean part is what gets replaced.
            return {NodeMgr_new_node(nodes, type, car(expr), cdr(expr)), CODE_NEXT};

        case WRESIZE: {
            auto left = walk(car(expr));
            return {NodeMgr_new_node(nodes, type, left.first, cdr(expr)), left.second};
        }

        default:
            // The ranges depend on the numbering of the node types, so a new type placed inside
            // them is treated as a binary operator here.
            if ((type >= EQUAL && type <= DIVIDE) || (type >= BIT_SELECTION && type <= EXTEND)) {
                auto left = walk(car(expr));
                auto right = walk(cdr(expr));
                // The operands may be numbers or words, which a boolean monitor cannot stand for.
                // The code is passed up instead: in i + 1 = s with input i, the sum and then the
                // comparison carry CODE_INPUT, and the comparison or something above it is
                // replaced.
                int code = (left.second | right.second) & OFFENDING;
                return {NodeMgr_new_node(nodes, type, left.first, right.first),
                        code != 0 ? code : CODE_STATE};
            }
            StreamMgr_print_error((StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER),
                                  "Error: %s:%d:%s: unexpected operator of type %d\n", __FILE__,
                                  __LINE__, __func__, type);
            ErrorMgr_brannoc_exit((ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER), 1);
        }
    }

    // The generalised rewriting of a formula as a property of the given type.
    node_ptr rewrite(node_ptr formula, int type, bool initial_value) {
        // Set before the walk because substitute reads it, and the type can differ from the one
        // the Rewriter was built with: an LTL formula may arrive here as INVARSPEC.
        spec_type = type;
        node_ptr flat = Compile_FlattenSexpExpandDefine(st, formula, nullptr);
        std::pair<node_ptr, int> walked;
        if (type == INVARSPEC) {
            // An invariant holds in every state, as if under G. The temporary G makes the walk
            // replace an offending body as a whole.
            node_ptr wrapper = NodeMgr_new_node(nodes, G, flat, nullptr);
            walked = walk(wrapper);
            node_ptr rebuilt = walked.first;
            // The body is taken out before both temporary G nodes are freed. They come from
            // NodeMgr_new_node, so no one else holds them.
            walked.first = car(rebuilt);
            NodeMgr_free_node(nodes, rebuilt);
            NodeMgr_free_node(nodes, wrapper);
        } else {
            walked = walk(flat);
        }
        // An offending formula with no temporal operator, such as i | next(s), comes out of the
        // walk unreplaced and gets one monitor here. An INVARSPEC does not get this far, since its
        // G already gave CODE_TEMPORAL.
        if ((walked.second & OFFENDING) != 0) {
            walked.first = substitute(walked.first);
        }
        for (const auto& substitution : substitutions) {
            node_ptr monitor = substitution.first;
            node_ptr expr = substitution.second;
            // The hierarchy gets the variable and its constraints, the layer the symbol itself;
            // the monitor has to be known to both.
            FlatHierarchy_add_var(hierarchy, monitor);
            SymbLayer_declare_state_var(layer, monitor,
                                        SymbType_create(env, SYMB_TYPE_BOOLEAN, nullptr));
            if (method == WFF_REWRITE_METHOD_SAME_STEP) {
                // A transition constraint is used because expr may read inputs and next values,
                // which an initial or invariant constraint cannot.
                FlatHierarchy_add_trans(hierarchy, ExprMgr_iff(exprs, monitor, expr));
            } else if (method == WFF_REWRITE_METHOD_DELAYED) {
                // The delayed monitor has no step before the first to copy from, so its first
                // value is chosen here. If expr is 1, 0, 1 in steps 0 to 2, the monitor is
                // initial_value, 1, 0, 1 in steps 0 to 3. Under X the first value is skipped, but
                // an invariant on the bare monitor does read it.
                FlatHierarchy_add_init(hierarchy,
                                       initial_value ? monitor : ExprMgr_not(exprs, monitor));
                FlatHierarchy_add_trans(hierarchy,
                                        ExprMgr_iff(exprs, ExprMgr_next(exprs, monitor, st), expr));
            } else {
                error_unreachable_code();
            }
        }
        // Cleared so that a further rewrite with this object does not declare the same monitors
        // again.
        substitutions.clear();
        return walked.first;
    }

    bool propositional(node_ptr formula, node_ptr context) {
        return Wff_is_propositional(st, formula, context, true);
    }

    // A disjunction read as an implication: the operand under NOT and the other one.
    static bool as_implication(node_ptr formula, node_ptr* premise, node_ptr* conclusion) {
        int type = node_get_type(formula);
        if (type == IMPLIES) {
            *premise = car(formula);
            *conclusion = cdr(formula);
            return true;
        }
        if (type != OR) {
            return false;
        }
        // If both operands are negated the left one is taken: !a | !b gives premise a and
        // conclusion !b. An OR without a NOT directly below it is not read as an implication.
        if (car(formula) != nullptr && node_get_type(car(formula)) == NOT) {
            *premise = car(car(formula));
            *conclusion = cdr(formula);
            return true;
        }
        if (cdr(formula) != nullptr && node_get_type(cdr(formula)) == NOT) {
            *premise = car(cdr(formula));
            *conclusion = car(formula);
            return true;
        }
        return false;
    }

    // Classifies a formula by shape without changing it. KIND_NONE means that it cannot be turned
    // into an invariant here.
    int invariant_kind(node_ptr formula, node_ptr context, int mode) {
        if (formula == nullptr) {
            return KIND_NONE;
        }
        // Tested first, so the cases below deal with formulas that are not purely propositional,
        // and an implication between plain conditions is not taken apart.
        if (propositional(formula, context)) {
            return KIND_PROPOSITIONAL;
        }
        int type = node_get_type(formula);
        if (type == CONTEXT) {
            // The context node is transparent: its left child becomes the context for the formula
            // on its right.
            return invariant_kind(cdr(formula), car(formula), mode);
        }
        if (type == G) {
            // G G p and G (p & G q) both give KIND_INVARIANT, because a G inside another G adds
            // nothing.
            int inner = invariant_kind(car(formula), context, MODE_INSIDE_G);
            return inner == KIND_PROPOSITIONAL || inner == KIND_INVARIANT ? KIND_INVARIANT
                                                                          : KIND_NONE;
        }
        if (type == AND) {
            int left = invariant_kind(car(formula), context, mode);
            int right = invariant_kind(cdr(formula), context, mode);
            if (left > KIND_INVARIANT || right > KIND_INVARIANT) {
                return KIND_NONE;
            }
            // G (p & G q) equals G (p & q), so under G any mix of the two accepted kinds is an
            // invariant.
            if (mode == MODE_INSIDE_G) {
                return KIND_INVARIANT;
            }
            // At the top both sides need a G: G p & G q is G (p & q), but in p & G q the p
            // concerns the initial state alone.
            return left == KIND_INVARIANT && right == KIND_INVARIANT ? KIND_INVARIANT : KIND_NONE;
        }
        node_ptr premise = nullptr;
        node_ptr conclusion = nullptr;
        // Implications count at the top only: G (p -> G q) relates different steps and cannot
        // become one state condition.
        if (mode == MODE_TOP && as_implication(formula, &premise, &conclusion)) {
            int left = invariant_kind(premise, context, MODE_TOP);
            int right = invariant_kind(conclusion, context, MODE_TOP);
            if (left > KIND_INVARIANT) {
                return KIND_NONE;
            }
            if (left == KIND_PROPOSITIONAL && right == KIND_PROPOSITIONAL) {
                return KIND_PROPOSITIONAL;
            }
            // p -> G q is accepted here and G p -> G q below. G p -> q falls through to KIND_NONE,
            // as does a nested p -> (q -> G r), whose right side is neither propositional nor an
            // invariant.
            if (left == KIND_PROPOSITIONAL && right == KIND_INVARIANT) {
                return KIND_PREMISE_IMPLIES_INVARIANT;
            }
            if (left == KIND_INVARIANT && right == KIND_INVARIANT) {
                return KIND_INVARIANT_IMPLIES_INVARIANT;
            }
            return KIND_NONE;
        }
        return KIND_NONE;
    }

    // (premise or null, body) of an invariant-shaped formula.
    std::pair<node_ptr, node_ptr> members(node_ptr formula) {
        // This test must come before the implication split. In G (p -> q) the body p -> q is
        // propositional and must stay whole; split, it would leave q as the body and p as a
        // premise.
        if (propositional(formula, nullptr)) {
            return {nullptr, formula};
        }
        node_ptr premise = nullptr;
        node_ptr conclusion = nullptr;
        if (as_implication(formula, &premise, &conclusion)) {
            // The G operators are stripped on both sides: G p -> G q gives (p, q). invariant_kind
            // has already ruled out implications nested in either side.
            return {members(premise).second, members(conclusion).second};
        }
        switch (node_get_type(formula)) {
        case AND:
            // G a & G b gives a & b, one condition to hold in each state.
            return {nullptr, NodeMgr_new_node(nodes, AND, members(car(formula)).second,
                                              members(cdr(formula)).second)};
        case G:
            return members(car(formula));
        case CONTEXT:
            stop("Expression expected to be already flattened");
        default:
            stop("Unexpected expression structure");
        }
    }
};

bool reads_input_or_next(SymbTable_ptr symb_table, node_ptr formula) {
    return Wff_Rewrite_is_rewriting_needed(symb_table, formula, nullptr);
}

} // namespace

bool Wff_Rewrite_is_rewriting_needed(SymbTable_ptr symb_table, node_ptr formula, node_ptr context) {
    // Flattening expands defines, so an input or next value hidden behind a define is found as
    // well.
    node_ptr flat = Compile_FlattenSexpExpandDefine(symb_table, formula, context);
    Set_t deps =
        Formula_GetDependenciesByType(symb_table, flat, nullptr, VFT_NEXT | VFT_INPUT, true);
    bool needed = !Set_IsEmpty(deps);
    Set_ReleaseSet(deps);
    return needed;
}

Pair_ptr Wff_Rewrite_rewrite_formula_generic(BrannocEnv_ptr env, WffRewriteMethod method,
                                             WffRewriteKind kind, SymbLayer_ptr layer,
                                             FlatHierarchy_ptr hierarchy, node_ptr formula,
                                             int spec_type, bool initial_value, bool negate) {
    // Depends on the property types being numbered without gaps from SPEC to COMPUTE.
    if (spec_type < SPEC || spec_type > COMPUTE) {
        stop("Unrecognized specification type");
    }
    if (formula == nullptr) {
        return nullptr;
    }
    SymbTable_ptr st = FlatHierarchy_get_symb_table(hierarchy);
    Rewriter rewriter{env,
                      st,
                      (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR),
                      (ExprMgr_ptr)BrannocEnv_get_value(env, ENV_EXPR_MANAGER),
                      method,
                      kind,
                      layer,
                      hierarchy,
                      spec_type,
                      {}};
    if (kind == WFF_REWRITE_INPUT_NEXT) {
        // A formula with neither inputs nor next values falls through to the copy at the end, with
        // its type unchanged.
        if (reads_input_or_next(st, formula)) {
            return Pair_create(rewriter.rewrite(formula, spec_type, initial_value),
                               (void*)(intptr_t)spec_type);
        }
    } else if (kind == WFF_REWRITE_GENERALISED) {
        if (spec_type == INVARSPEC) {
            return Pair_create(rewriter.rewrite(formula, INVARSPEC, initial_value),
                               (void*)(intptr_t)INVARSPEC);
        }
        // invariant_kind and members work on the flattened formula; members stops the program if
        // it meets a CONTEXT node.
        node_ptr flat = Compile_FlattenSexpExpandDefine(st, formula, nullptr);
        int invariant_kind = rewriter.invariant_kind(flat, nullptr, MODE_TOP);
        // A propositional formula or one of no known shape is not converted and also ends at the
        // copy below.
        if (invariant_kind != KIND_PROPOSITIONAL && invariant_kind != KIND_NONE) {
            std::pair<node_ptr, node_ptr> parts = rewriter.members(flat);
            node_ptr premise = parts.first;
            node_ptr body = parts.second;
            if (negate) {
                body = ExprMgr_not(rewriter.exprs, body);
            }
            if (invariant_kind == KIND_INVARIANT) {
                return Pair_create(rewriter.rewrite(body, INVARSPEC, initial_value),
                                   (void*)(intptr_t)INVARSPEC);
            }
            if (invariant_kind != KIND_PREMISE_IMPLIES_INVARIANT &&
                invariant_kind != KIND_INVARIANT_IMPLIES_INVARIANT) {
                stop("Unexpected expression kind");
            }
            // Premises are collected apart and merged at the end. They restrict the model itself,
            // so the hierarchy passed in afterwards describes just the paths on which the premise
            // holds.
            FlatHierarchy_ptr premises = FlatHierarchy_create(st);
            if (invariant_kind == KIND_PREMISE_IMPLIES_INVARIANT) {
                if (reads_input_or_next(st, premise)) {
                    // A monitor that holds in the initial state only, where the premise holds.
                    node_ptr monitor = SymbTable_get_fresh_symbol_name(st, "__WFF_MONITOR_");
                    // Needed because an initial constraint cannot read inputs or next values, so
                    // the premise has to move to the first transition.
                    SymbLayer_declare_state_var(layer, monitor,
                                                SymbType_create(env, SYMB_TYPE_BOOLEAN, nullptr));
                    FlatHierarchy_add_var(premises, monitor);
                    FlatHierarchy_add_init(premises, monitor);
                    // The monitor starts true and every transition makes it false, so monitor ->
                    // premise binds in the first step alone: from step 1 on the implication holds
                    // trivially.
                    FlatHierarchy_add_trans(
                        premises,
                        ExprMgr_and(
                            rewriter.exprs,
                            ExprMgr_not(rewriter.exprs, ExprMgr_next(rewriter.exprs, monitor, st)),
                            ExprMgr_implies(rewriter.exprs, monitor, premise)));
                } else {
                    // p -> G q becomes the initial constraint p with the invariant q: paths that
                    // start outside p satisfy the implication anyway.
                    FlatHierarchy_add_init(premises, premise);
                }
            } else if (reads_input_or_next(st, premise)) {
                // The premise of G p -> G q has to hold in each step, so it becomes a transition
                // constraint if it reads inputs or next values, and an invariant constraint
                // otherwise.
                FlatHierarchy_add_trans(premises, premise);
            } else {
                FlatHierarchy_add_invar(premises, premise);
            }
            Pair_ptr result;
            // The body is checked by itself, since the input or next value may have been in the
            // premise alone; then the body is used as it is.
            if (reads_input_or_next(st, body)) {
                rewriter.kind = WFF_REWRITE_INPUT_NEXT;
                result = Pair_create(rewriter.rewrite(body, INVARSPEC, initial_value),
                                     (void*)(intptr_t)INVARSPEC);
            } else {
                result = Pair_create(body, (void*)(intptr_t)INVARSPEC);
            }
            // The merge has to come before the destroy, because premises is the source of what is
            // added to the hierarchy.
            FlatHierarchy_mergeinto(hierarchy, premises);
            FlatHierarchy_destroy(premises);
            return result;
        }
    } else {
        stop("Unrecognized rewriting of expected input property");
    }
    auto nodes = (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
    // Only the top node is copied; the children stay shared with the caller's formula. Freeing the
    // new root therefore leaves the original in place, but the children must not be freed through
    // it.
    return Pair_create(NodeMgr_new_node(nodes, node_get_type(formula), car(formula), cdr(formula)),
                       (void*)(intptr_t)spec_type);
}

Pair_ptr Wff_Rewrite_rewrite_formula(BrannocEnv_ptr env, WffRewriteMethod method,
                                     WffRewriteKind kind, SymbLayer_ptr layer,
                                     FlatHierarchy_ptr hierarchy, node_ptr formula, int spec_type) {
    // Delayed monitors start at true, so the first step, in which nothing has been observed yet,
    // does not break an invariant on a bare monitor.
    return Wff_Rewrite_rewrite_formula_generic(env, method, kind, layer, hierarchy, formula,
                                               spec_type, true, false);
}
