/*
 * Simplifies a formula by learning from it: equalities that must hold for it to be true are taken
 * out and used to replace variables in the rest. The expression is first normalised so that time
 * operators sit on the variables. Then passes of extraction, ordering, loop removal and
 * substitution run until one replaces nothing or the iteration limit stops them. Equivalences and
 * invariants forced by the caller live in the inliner and join in each substitution. Learned
 * definitions leave the inlined expression, so the result object carries them and can conjoin them
 * again.
 */
#include "core/sexp/SexpInliner.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/dependency/FormulaDependency.h"
#include "core/compile/symb_table/ResolveSymbol.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/type_checking/TypeChecker.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/printers/master_printer.h"
#include "core/opt/opt.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/logger.h"
#include "core/utils/object_private.h"
#include "core/utils/stream_mgr.h"
#include "core/wff/expr_mgr.h"
#include "quarl/mm.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

// Forced data and the blacklist persist between calls. The time and determinism memos do not
// depend on them and are kept as well, while the substitution memo is valid for one map and the
// extraction memos for one pass.
typedef struct SexpInliner_TAG {
    EnvObject __parent__;

    // Not owned: the finalizer leaves it alone, and it must outlive the inliner.
    SymbTable_ptr symb_table;
    hash_ptr var2expr;  // variable -> expression forced equal to it
    hash_ptr var2invar; // variable -> conjunction of the invariant values forced for it
    // Holds equalities between a variable and its conjunction, added to the invariants of each
    // inlining result; var2invar serves the lookups during substitution.
    Set_t forced_invariants;
    // 0 means no limit.
    uint64_t iteration_limit;
    Set_t blacklist;
    hash_ptr time_memo;  // COLON(expression, depth) -> time-normalised expression
    hash_ptr subst_memo; // expression -> COLON(result, changed), unshared
    // expression -> its extraction, one memo per polarity: NOT(e) read positively and e read
    // under negation are different readings of one node.
    hash_ptr extract_memo;
    hash_ptr extract_negated_memo;
    hash_ptr det_memo; // expression -> 1 (deterministic) or 2 (not)
} SexpInliner;

// Owns its two sets but not the expressions. It keeps the environment so that the getters can
// build formulas without the inliner.
typedef struct InlineRes_TAG {
    BrannocEnv_ptr env;
    // The expression as the caller passed it, before time normalisation.
    node_ptr original;
    node_ptr inlined;
    Set_t equivalences;
    Set_t invariants;
} InlineRes;

namespace {

// Depths for move_time that lie below the real time steps, which start at 0. UNTIMED leaves a
// variable bare, NEXT_TIME wraps it in next, and 0 or more places it at that step.
const int UNTIMED = -2;
const int NEXT_TIME = -1;

BrannocEnv_ptr env_of(const SexpInliner_ptr self) {
    return EnvObject_get_environment(ENV_OBJECT(self));
}

NodeMgr_ptr nodes_of(const SexpInliner_ptr self) {
    return (NodeMgr_ptr)BrannocEnv_get_value(env_of(self), ENV_NODE_MGR);
}

ExprMgr_ptr exprs_of(BrannocEnv_ptr env) {
    return (ExprMgr_ptr)BrannocEnv_get_value(env, ENV_EXPR_MANAGER);
}

ErrorMgr_ptr errors_of(const SexpInliner_ptr self) {
    return (ErrorMgr_ptr)BrannocEnv_get_value(env_of(self), ENV_ERROR_MANAGER);
}

bool verbose_above(const SexpInliner_ptr self, int level) {
    return opt_verbose_level_gt(
        (OptsHandler_ptr)BrannocEnv_get_value(env_of(self), ENV_OPTS_HANDLER), level);
}

Logger_ptr logger_of(const SexpInliner_ptr self) {
    return (Logger_ptr)BrannocEnv_get_value(env_of(self), ENV_LOGGER);
}

MasterPrinter_ptr printer_of(const SexpInliner_ptr self) {
    return (MasterPrinter_ptr)BrannocEnv_get_value(env_of(self), ENV_WFF_PRINTER);
}

StreamMgr_ptr streams_of(const SexpInliner_ptr self) {
    return (StreamMgr_ptr)BrannocEnv_get_value(env_of(self), ENV_STREAM_MANAGER);
}

// Leaves without variables; time normalisation and substitution return them before looking at a
// memo.
bool is_constant(int type) {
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
        return true;
    default:
        return false;
    }
}

bool is_name(int type) {
    return type == ARRAY || type == ATOM || type == DOT || type == BIT;
}

// The right child of these operators holds the bounds, so normalisation and substitution work on
// the left child only.
bool is_bounded_temporal(int type) {
    return type == EBU || type == ABU || type == EBF || type == EBG || type == ABF || type == ABG;
}

bool is_variable(const SexpInliner_ptr self, node_ptr expr) {
    return expr != nullptr && is_name(node_get_type(expr)) &&
           SymbTable_is_symbol_var(self->symb_table, expr);
}

// The caller owns the returned set and must release it.
Set_t dependencies(const SexpInliner_ptr self, node_ptr expr) {
    return Formula_GetDependenciesByType(self->symb_table, expr, nullptr, VFT_CNIF, true);
}

bool depends_on(const SexpInliner_ptr self, node_ptr expr, node_ptr var) {
    Set_t deps = dependencies(self, expr);
    bool result = Set_IsMember(deps, var);
    Set_ReleaseSet(deps);
    return result;
}

// Memo values are private nodes from NodeMgr_new_node, so they are handed back to the node manager
// as the table is emptied.
enum StVisitResult free_subst_entry(void* key, void* value, void* arg) {
    (void)key;
    NodeMgr_free_node((NodeMgr_ptr)arg, (node_ptr)value);
    return ST_DELETE;
}

void clear_subst_memo(SexpInliner_ptr self) {
    clear_assoc_and_free_entries_arg(self->subst_memo, free_subst_entry, nodes_of(self));
}

void log_node(const SexpInliner_ptr self, const char* format, node_ptr node) {
    Logger_nlog(logger_of(self), printer_of(self), format, node);
}

// Time normalisation: next() and ATTIME moved down to the variables, DEFINEs and parameters
// replaced by their flattened bodies.
node_ptr move_time(SexpInliner_ptr self, node_ptr expr, int depth) {
    if (expr == nullptr) {
        return nullptr;
    }
    int type = node_get_type(expr);
    if (is_constant(type)) {
        return expr;
    }
    NodeMgr_ptr nodes = nodes_of(self);
    // One node can be read at several depths with different results, so the depth is part of the
    // key: x stays x when untimed but becomes next(x) at NEXT_TIME.
    node_ptr key = NodeMgr_find_node(nodes, COLON, expr, NODE_FROM_INT(depth));
    node_ptr known = find_assoc(self->time_memo, key);
    if (known != nullptr) {
        return known;
    }
    ExprMgr_ptr exprs = exprs_of(env_of(self));
    SymbTable_ptr st = self->symb_table;
    node_ptr result;
    if (type == ATTIME) {
        // An explicit time replaces the surrounding depth and is not added to it.
        result = move_time(self, car(expr), ExprMgr_attime_get_time(exprs, expr));
    } else if (type == NEXT) {
        // Outside any timed context next gives NEXT_TIME. Under an explicit step it moves one step
        // on, so next(x) read at time 3 becomes x at time 4.
        result = move_time(self, car(expr), depth == UNTIMED ? NEXT_TIME : depth + 1);
    } else if (is_name(type)) {
        ResolveSymbol_ptr resolved = SymbTable_resolve_symbol(st, expr, nullptr);
        node_ptr name = ResolveSymbol_get_resolved_name(resolved);
        if (ResolveSymbol_is_define(resolved)) {
            // The body is normalised at the depth of the use: with d defined as x & y, next(d)
            // becomes next(x) & next(y).
            result = move_time(self, SymbTable_get_define_flatten_body(st, name), depth);
        } else if (ResolveSymbol_is_parameter(resolved)) {
            result = move_time(self, SymbTable_get_flatten_actual_parameter(st, name), depth);
        } else if (!SymbTable_is_symbol_constant(st, name) && depth == NEXT_TIME) {
            result = ExprMgr_next(exprs, name, st);
        } else if (!SymbTable_is_symbol_constant(st, name) && depth >= 0) {
            result = ExprMgr_attime(exprs, name, depth, st);
        } else {
            // A constant has the same value at each step and stays bare, as does a name read
            // untimed.
            result = name;
        }
    } else if (is_bounded_temporal(type)) {
        result = ExprMgr_resolve(exprs, st, type, move_time(self, car(expr), depth), cdr(expr));
    } else if (type == CONTEXT) {
        ErrorMgr_internal_error(errors_of(self), "SexpInliner::mode_time_to_leaves: CONTEXT in "
                                                 "expression assumed to be already flattened");
    } else {
        node_ptr right = move_time(self, cdr(expr), depth);
        node_ptr left = move_time(self, car(expr), depth);
        result = ExprMgr_resolve(exprs, st, type, left, right);
    }
    insert_assoc(self->time_memo, key, result);
    return result;
}

// False when a range or a union occurs anywhere in the expression. Such a value stands for a
// choice, and putting it in place of two uses of a variable would let the two choose differently.
// Names pass without a look at their definitions, which relies on move_time having expanded the
// defines.
bool deterministic(SexpInliner_ptr self, node_ptr expr) {
    if (expr == nullptr) {
        return true;
    }
    int type = node_get_type(expr);
    if (is_constant(type) || is_name(type)) {
        return true;
    }
    if (type == TWODOTS || type == UNION) {
        return false;
    }
    // Both outcomes are stored as non-null numbers, because null from find_assoc already means not
    // computed yet.
    node_ptr known = find_assoc(self->det_memo, expr);
    if (known != nullptr) {
        if (known == NODE_FROM_INT(1)) {
            return true;
        }
        if (known == NODE_FROM_INT(2)) {
            return false;
        }
        ErrorMgr_internal_error(errors_of(self), "impossible code");
    }
    bool result = deterministic(self, car(expr)) && deterministic(self, cdr(expr));
    insert_assoc(self->det_memo, expr, NODE_FROM_INT(result ? 1 : 2));
    return result;
}

// What one extraction pass finds.
struct Extraction {
    // Starts empty in each pass; the extracted expression holds a constant in place of each
    // equality collected here.
    Set_t equalities = Set_MakeEmpty();
    Set_t vars = Set_MakeEmpty();
    // Points to the caller's set, because invariants gather over all passes while the equalities
    // start afresh.
    Set_t* invariants;
};

bool is_integer_like(SymbType_ptr type) {
    return type != nullptr && (SymbType_is_integer(type) || SymbType_is_pure_int_enum(type));
}

bool is_real_like(SymbType_ptr type) {
    return type != nullptr && (SymbType_is_real(type) || SymbType_is_continuous(type));
}

// The variable a side of an equality names, through one NEXT, SMALLINIT or ATTIME wrapper.
bool side_is_variable(SexpInliner_ptr self, node_ptr side) {
    if (side == nullptr) {
        return false;
    }
    int type = node_get_type(side);
    if (type == NEXT || type == SMALLINIT || type == ATTIME) {
        side = car(side);
    }
    return is_variable(self, side);
}

// Tries to read an equality as a definition of a variable. On success it records the definition
// and returns the constant that takes its place: true where the equality must hold, false under
// negation, where the enclosing NOT turns it into true. Getting eq itself back tells the caller
// that nothing was acquired.
node_ptr acquire(SexpInliner_ptr self, node_ptr eq, bool negated, Extraction* found) {
    ExprMgr_ptr exprs = exprs_of(env_of(self));
    int kind = node_get_type(eq);
    // A negated x != y states x = y and is recorded as such.
    if (negated && kind == NOTEQUAL) {
        kind = EQUAL;
    }
    node_ptr left = car(eq);
    node_ptr right = cdr(eq);
    bool left_var = side_is_variable(self, left);
    bool right_var = side_is_variable(self, right);
    node_ptr var;
    node_ptr value;
    if (left_var && !right_var) {
        var = left;
        value = right;
    } else if (right_var && !left_var) {
        var = right;
        value = left;
    } else if (left_var && right_var && left != right) {
        // Between two variables the left one is replaced. An equality of a variable with itself
        // defines nothing and falls through to the refusal below.
        var = left;
        value = right;
    } else {
        return eq;
    }
    if (node_get_type(var) == SMALLINIT) {
        var = car(var);
    }
    TypeChecker_ptr checker = SymbTable_get_type_checker(self->symb_table);
    // An integer variable must not be replaced by a real-valued expression, which would change the
    // type at its uses. Between two variables the direction is turned round, so i = r replaces r
    // by i; in the other cases the equality stays where it is.
    if (is_integer_like(TypeChecker_get_expression_type(checker, var, nullptr)) &&
        is_real_like(TypeChecker_get_expression_type(checker, value, nullptr))) {
        if (!(left_var && right_var)) {
            return eq;
        }
        std::swap(var, value);
    }
    // Forced data wins over learned data, so a variable that has an entry there gets no second
    // definition. A blacklisted variable or a value containing a choice also leaves the equality
    // in the expression.
    if (var == nullptr || value == nullptr || Set_IsMember(self->blacklist, var) ||
        !deterministic(self, value) || find_assoc(self->var2invar, var) != nullptr ||
        find_assoc(self->var2expr, var) != nullptr) {
        return eq;
    }
    found->vars = Set_AddMember(found->vars, var);
    node_ptr equality = NodeMgr_find_node(nodes_of(self), kind, var, value);
    found->equalities = Set_AddMember(found->equalities, equality);
    if (verbose_above(self, 6)) {
        log_node(self, "SexpInliner: acquiring equality '%N'\n", equality);
    }
    return negated ? ExprMgr_false(exprs) : ExprMgr_true(exprs);
}

// Passing the node through ExprMgr_resolve again gives the manager its chance to simplify it; null
// and leaves come back as they are.
node_ptr rebuilt(SexpInliner_ptr self, node_ptr expr) {
    if (expr == nullptr || is_constant(node_get_type(expr)) || is_name(node_get_type(expr))) {
        return expr;
    }
    return ExprMgr_resolve(exprs_of(env_of(self)), self->symb_table, node_get_type(expr), car(expr),
                           cdr(expr));
}

// Descends only where a part must hold for the whole to be true: both sides of a positive AND, of
// a negated OR and of a negated IMPLIES, with NOT flipping the polarity. Under a positive OR an
// equality may fail, so it is left alone. In !(a = 1 -> b != 2) both a = 1 and b = 2 are acquired,
// and what remains is !(true -> false), which is true.
node_ptr extract(SexpInliner_ptr self, node_ptr expr, bool negated, Extraction* found) {
    if (expr == nullptr) {
        return nullptr;
    }
    NodeMgr_ptr nodes = nodes_of(self);
    ExprMgr_ptr exprs = exprs_of(env_of(self));
    hash_ptr memo = negated ? self->extract_negated_memo : self->extract_memo;
    node_ptr known = find_assoc(memo, expr);
    if (known != nullptr) {
        return known;
    }
    int type = node_get_type(expr);
    node_ptr result;
    bool timed_variable =
        (type == ATTIME || type == NEXT) && car(expr) != nullptr && is_variable(self, car(expr));
    if (is_variable(self, expr) || timed_variable) {
        // A lone variable that must hold is an equality with a constant: x reads as x <-> TRUE,
        // and x under negation as x <-> FALSE. If acquire hands the literal back, the shorter
        // original is kept.
        node_ptr literal = NodeMgr_find_node(nodes, IFF, expr,
                                             negated ? ExprMgr_false(exprs) : ExprMgr_true(exprs));
        result = acquire(self, literal, negated, found);
        if (result == literal) {
            result = expr;
        }
    } else if ((type == IFF || type == EQUAL) && !negated) {
        result = acquire(self, expr, false, found);
    } else if (type == NOTEQUAL && negated) {
        result = acquire(self, expr, true, found);
    } else if (type == EQDEF && !negated) {
        // An assignment to next(x) or to the initial value of x is tried as an ordinary equality.
        // One to a bare variable is treated as an invariant.
        node_ptr lhs = car(expr);
        if (lhs != nullptr && (node_get_type(lhs) == NEXT || node_get_type(lhs) == SMALLINIT)) {
            result = acquire(self, expr, false, found);
        } else if (find_assoc(self->var2invar, lhs) != nullptr) {
            result = ExprMgr_setin(exprs, lhs, cdr(expr), self->symb_table);
        } else if (find_assoc(self->var2expr, lhs) == nullptr && deterministic(self, cdr(expr))) {
            *found->invariants = Set_AddMember(*found->invariants, expr);
            if (verbose_above(self, 6)) {
                log_node(self, "SexpInliner: acquiring invar '%N'\n", expr);
            }
            result = ExprMgr_true(exprs);
        } else {
            // A value such as {1, 2} cannot be substituted, so the assignment stays behind as the
            // constraint that x lies in {1, 2}. The same happens to a variable that already has a
            // forced equivalence.
            result = ExprMgr_setin(exprs, lhs, cdr(expr), self->symb_table);
        }
    } else if (type == AND && !negated) {
        // The right side is read first. As sets keep insertion order, this decides which of two
        // equally good definitions is chosen later.
        node_ptr right = extract(self, cdr(expr), false, found);
        node_ptr left = extract(self, car(expr), false, found);
        result = ExprMgr_and(exprs, left, right);
    } else if (type == OR && negated) {
        node_ptr right = extract(self, cdr(expr), true, found);
        node_ptr left = extract(self, car(expr), true, found);
        result = ExprMgr_or(exprs, left, right);
    } else if (type == IMPLIES && negated) {
        node_ptr right = extract(self, cdr(expr), true, found);
        node_ptr left = extract(self, car(expr), false, found);
        result = ExprMgr_implies(exprs, left, right);
    } else if (type == NOT) {
        result = ExprMgr_not(exprs, extract(self, car(expr), !negated, found));
    } else if (type == CONTEXT) {
        ErrorMgr_internal_error(errors_of(self), "SexpInliner::auto_learn_equals: CONTEXT in "
                                                 "expression  assumed to be already flattened");
    } else {
        result = rebuilt(self, expr);
    }
    insert_assoc(memo, expr, result);
    return result;
}

// Substitution of a map (and an invariant map) and of the forced data. The memo records whether a
// result differs from its expression, so a repeated sub-expression reports its change again.
struct Substitution {
    SexpInliner_ptr self;
    hash_ptr map;
    hash_ptr invmap; // may be null

    // Looks in the learned map first, then in the forced equivalences, then in the learned and the
    // forced invariants; null means no entry. Timed lookups pass false, because invariants are
    // keyed by the bare variable and their values must first be moved to the right time.
    node_ptr entry(node_ptr var, bool with_invariants) const {
        node_ptr found = map != nullptr ? find_assoc(map, var) : nullptr;
        if (found == nullptr) {
            found = find_assoc(self->var2expr, var);
        }
        if (found == nullptr && with_invariants && invmap != nullptr) {
            found = find_assoc(invmap, var);
        }
        if (found == nullptr && with_invariants) {
            found = find_assoc(self->var2invar, var);
        }
        return found;
    }
    node_ptr invariant_entry(node_ptr var) const {
        node_ptr found = invmap != nullptr ? find_assoc(invmap, var) : nullptr;
        return found != nullptr ? found : find_assoc(self->var2invar, var);
    }

    // Makes one sweep: a value found for a variable is put in as it stands and is not searched
    // again, so chains are left to the callers' loops. The flag is raised on a change but not
    // cleared here, which lets one flag collect the changes of both children.
    node_ptr apply(node_ptr expr, bool* changed) const {
        if (expr == nullptr) {
            return nullptr;
        }
        int type = node_get_type(expr);
        if (is_constant(type)) {
            return expr;
        }
        node_ptr known = find_assoc(self->subst_memo, expr);
        if (known != nullptr) {
            if (cdr(known) != nullptr) {
                *changed = true;
            }
            return car(known);
        }
        ExprMgr_ptr exprs = exprs_of(env_of(self));
        SymbTable_ptr st = self->symb_table;
        // Covers this subtree alone. Writing straight to changed would let a neighbour's earlier
        // change end up in this node's memo entry.
        bool here = false;
        node_ptr result;
        if (is_name(type)) {
            node_ptr found = entry(expr, true);
            result = found != nullptr ? found : expr;
            // A variable mapped to itself counts as unchanged; otherwise the pass loop would go on
            // without progress.
            here = found != nullptr && found != expr;
        } else if (type == ATTIME) {
            node_ptr found = entry(expr, false);
            if (found != nullptr) {
                result = found;
                here = found != expr;
            } else {
                // Invariants are not applied at a fixed time step: finding one for this variable
                // is handled as an impossible state.
                if (invariant_entry(car(expr)) != nullptr) {
                    error_unreachable_code();
                }
                result = expr;
            }
        } else if (type == NEXT) {
            node_ptr next = ExprMgr_next(exprs, car(expr), st);
            node_ptr found = entry(next, false);
            if (found != nullptr) {
                result = found;
                here = found != next;
            } else {
                // An entry for next(x) itself has been tried first. An invariant of x also holds
                // in the next state, so its value is shifted there: with x standing for y & z,
                // next(x) becomes next(y) & next(z).
                node_ptr invariant = invariant_entry(car(expr));
                if (invariant != nullptr) {
                    result = move_time(self, ExprMgr_next(exprs, invariant, st), UNTIMED);
                    here = invariant != car(expr);
                } else {
                    result = next;
                }
            }
        } else if (type == CONTEXT) {
            ErrorMgr_internal_error(errors_of(self), "SexpInliner::substitute: CONTEXT in "
                                                     "expression assumed to be already flattened");
        } else if (type == EQDEF) {
            // The left side names the variable being defined and must survive, so only the value
            // is rewritten.
            result = ExprMgr_resolve(exprs, st, type, car(expr), apply(cdr(expr), &here));
        } else if (is_bounded_temporal(type)) {
            result = ExprMgr_resolve(exprs, st, type, apply(car(expr), &here), cdr(expr));
        } else if (type == AND) {
            node_ptr right = apply(cdr(expr), &here);
            node_ptr left = apply(car(expr), &here);
            result = ExprMgr_and(exprs, left, right);
        } else {
            node_ptr right = apply(cdr(expr), &here);
            node_ptr left = apply(car(expr), &here);
            result = ExprMgr_resolve(exprs, st, type, left, right);
        }
        insert_assoc(
            self->subst_memo, expr,
            NodeMgr_new_node(nodes_of(self), COLON, result, here ? NODE_FROM_INT(1) : nullptr));
        if (here) {
            *changed = true;
        }
        return result;
    }
};

// One top-level substitution: the memo holds results for this map only.
node_ptr substitute(SexpInliner_ptr self, node_ptr expr, hash_ptr map, hash_ptr invmap,
                    bool* changed) {
    clear_subst_memo(self);
    bool here = false;
    node_ptr result = Substitution{self, map, invmap}.apply(expr, &here);
    clear_subst_memo(self);
    if (changed != nullptr) {
        *changed = here;
    }
    return result;
}

// A candidate equality and the number of its value's dependencies.
struct Candidate {
    node_ptr equality; // null once removed
    // Counted when the candidate is chosen and used for ordering; it is not updated when
    // substitution changes the value.
    int deps;
};

// Removed entries keep their position, so the numbers match between the printouts made before and
// after loop removal.
void print_candidates(SexpInliner_ptr self, const std::vector<Candidate>& candidates) {
    StreamMgr_ptr streams = streams_of(self);
    FILE* file = StreamMgr_get_error_stream(streams);
    StreamMgr_print_error(streams, "The ordered equalities array is:\n");
    StreamMgr_print_error(streams, "pos:deps:equality\n");
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (candidates[i].equality != nullptr) {
            StreamMgr_print_error(streams, "%d:%d:", (int)i, candidates[i].deps);
            print_node(printer_of(self), file, candidates[i].equality);
        } else {
            StreamMgr_print_error(streams, "%d: : REMOVED", (int)i);
        }
        StreamMgr_print_error(streams, "\n");
    }
    StreamMgr_print_error(streams, "\n");
}

Set_t reintroduce(Set_t reintroduced, node_ptr equality) {
    return Set_AddMember(reintroduced, equality);
}

// Whether var is met again from expr through the forced equivalences and invariants.
bool reaches(SexpInliner_ptr self, node_ptr expr, node_ptr var) {
    // Starts from the dependencies of expr and follows each one through its forced entries. The
    // seen set makes the walk end even when dependencies are shared. With b forced to c, a request
    // to force c to b & d meets b, goes on to c and reports true.
    std::vector<node_ptr> pending{expr};
    Set_t seen = Set_MakeEmpty();
    bool found = false;
    while (!pending.empty() && !found) {
        node_ptr current = pending.back();
        pending.pop_back();
        Set_t deps = dependencies(self, current);
        for (Set_Iterator_t it = Set_GetFirstIter(deps); !Set_IsEndIter(it) && !found;
             it = Set_GetNextIter(it)) {
            node_ptr dep = Set_GetMember(deps, it);
            if (dep == var) {
                found = true;
            }
            if (Set_IsMember(seen, dep)) {
                continue;
            }
            seen = Set_AddMember(seen, dep);
            // Equivalences are keyed by the node as it is read, next(x) included, and invariants
            // by the bare variable, hence the two different keys.
            node_ptr plain = node_get_type(dep) == NEXT ? car(dep) : dep;
            for (node_ptr next :
                 {find_assoc(self->var2expr, dep), find_assoc(self->var2invar, plain)}) {
                if (next != nullptr) {
                    pending.push_back(next);
                }
            }
        }
        Set_ReleaseSet(deps);
    }
    Set_ReleaseSet(seen);
    return found;
}

// The line is written partly through the stream manager and partly through the logger; flushing
// between the pieces keeps them in order.
void log_forced(SexpInliner_ptr self, const char* text, node_ptr var, node_ptr value) {
    if (!verbose_above(self, 6)) {
        return;
    }
    StreamMgr_ptr streams = streams_of(self);
    FILE* file = StreamMgr_get_error_stream(streams);
    StreamMgr_print_error(streams, "%s", text);
    std::fflush(file);
    log_node(self, "%N", var);
    StreamMgr_print_error(streams, " ==> ");
    std::fflush(file);
    log_node(self, "%N", value);
    StreamMgr_print_error(streams, "'\n");
    std::fflush(file);
}

void sexp_inliner_finalize(Object_ptr object, void* arg) {
    (void)arg;
    auto self = (SexpInliner_ptr)object;
    // The memo's private nodes go back through the node manager, which is reached through the
    // environment, so this must come before env_object_deinit.
    clear_subst_memo(self);
    free_assoc(self->subst_memo);
    free_assoc(self->time_memo);
    free_assoc(self->extract_memo);
    free_assoc(self->extract_negated_memo);
    free_assoc(self->det_memo);
    free_assoc(self->var2expr);
    free_assoc(self->var2invar);
    Set_ReleaseSet(self->forced_invariants);
    Set_ReleaseSet(self->blacklist);
    env_object_deinit(ENV_OBJECT(self));
    MMfree(self);
}

// Takes its environment from the symbol table and starts without forced data. The finalize pointer
// set here is what SexpInliner_destroy relies on for the cleanup.
SexpInliner_ptr make_inliner(SymbTable_ptr symb_table, uint64_t iteration_limit) {
    auto self = (SexpInliner_ptr)MMalloc(sizeof(SexpInliner));
    env_object_init(ENV_OBJECT(self), EnvObject_get_environment(ENV_OBJECT(symb_table)));
    OBJECT(self)->finalize = sexp_inliner_finalize;
    self->symb_table = symb_table;
    self->var2expr = new_assoc();
    self->var2invar = new_assoc();
    self->forced_invariants = Set_MakeEmpty();
    self->iteration_limit = iteration_limit;
    self->blacklist = Set_MakeEmpty();
    self->time_memo = new_assoc();
    self->subst_memo = new_assoc();
    self->extract_memo = new_assoc();
    self->extract_negated_memo = new_assoc();
    self->det_memo = new_assoc();
    return self;
}

// With limit 0 the counter stays at 0, and 0 <= 0 lets the passes go on for as long as something
// changes. Otherwise the counter rises before the test, so a limit of 2 permits up to three
// passes.
bool another_iteration(const SexpInliner_ptr self, bool changed, uint64_t* count) {
    if (self->iteration_limit != 0) {
        ++*count;
    }
    return changed && *count <= self->iteration_limit;
}

} // namespace

// Life cycle.

SexpInliner_ptr SexpInliner_create(SymbTable_ptr symb_table, uint64_t iteration_limit) {
    return make_inliner(symb_table, iteration_limit);
}

// The copy has its own tables, so forcing data in one inliner does not show in the other. Memos
// are not copied and fill again on use.
SexpInliner_ptr SexpInliner_copy(const SexpInliner_ptr self) {
    SexpInliner_ptr copy = make_inliner(self->symb_table, self->iteration_limit);
    // make_inliner has already created these two tables, and they would leak once the pointers are
    // overwritten.
    free_assoc(copy->var2expr);
    free_assoc(copy->var2invar);
    copy->var2expr = copy_assoc(self->var2expr);
    copy->var2invar = copy_assoc(self->var2invar);
    copy->forced_invariants = Set_Copy(self->forced_invariants);
    copy->blacklist = Set_Copy(self->blacklist);
    return copy;
}

void SexpInliner_destroy(SexpInliner_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}

// Drops forced equivalences only; learned ones belong to the results and are not stored here.
void SexpInliner_clear_equivalences(SexpInliner_ptr self) {
    clear_assoc(self->var2expr);
    clear_subst_memo(self);
}

// The table and the set hold the same facts in two forms and are emptied together; otherwise
// results would still list invariants that are no longer applied.
void SexpInliner_clear_invariants(SexpInliner_ptr self) {
    clear_assoc(self->var2invar);
    Set_ReleaseSet(self->forced_invariants);
    self->forced_invariants = Set_MakeEmpty();
    clear_subst_memo(self);
}

void SexpInliner_clear_blacklist(SexpInliner_ptr self) {
    Set_ReleaseSet(self->blacklist);
    self->blacklist = Set_MakeEmpty();
    clear_subst_memo(self);
}

SymbTable_ptr SexpInliner_get_symb_table(const SexpInliner_ptr self) {
    return self->symb_table;
}

// This is the live table. Entries added through it take part in later substitutions without the
// checks made by SexpInliner_force_equivalence.
hash_ptr SexpInliner_get_var2expr_hash(const SexpInliner_ptr self) {
    return self->var2expr;
}

hash_ptr SexpInliner_get_var2invar_hash(const SexpInliner_ptr self) {
    return self->var2invar;
}

// Forcing.

bool SexpInliner_force_equivalence(SexpInliner_ptr self, node_ptr var, node_ptr expr) {
    // Normalising first expands the defines, so that a loop hidden in a define body is visible to
    // the checks below.
    node_ptr value = move_time(self, expr, UNTIMED);
    // A forced definition that leads back to its variable, through itself or earlier forced
    // data, would make substitution go round for ever.
    if (!deterministic(self, value) || depends_on(self, value, var) || reaches(self, value, var)) {
        return false;
    }
    // var is the key exactly as passed, so it must be the node that substitution looks up: a bare
    // name, or a next or timed form of one.
    insert_assoc(self->var2expr, var, value);
    clear_subst_memo(self);
    log_forced(self, "SexpInliner: accepted user-provided equivalence '", var, value);
    return true;
}

bool SexpInliner_force_equivalences(SexpInliner_ptr self, Set_t equivalences) {
    bool any = false;
    for (Set_Iterator_t it = Set_GetFirstIter(equivalences); !Set_IsEndIter(it);
         it = Set_GetNextIter(it)) {
        node_ptr member = Set_GetMember(equivalences, it);
        // The call stands before any, so short-circuiting cannot skip a member. An accepted member
        // counts in the checks of those after it: once a = b is in, b = a is refused.
        any = SexpInliner_force_equivalence(self, car(member), cdr(member)) || any;
    }
    return any;
}

bool SexpInliner_force_invariant(SexpInliner_ptr self, node_ptr var, node_ptr expr) {
    node_ptr value = move_time(self, expr, UNTIMED);
    node_ptr old = find_assoc(self->var2invar, var);
    // Besides the loop checks, repeating the stored value is refused, since it would add nothing;
    // nodes are shared, so comparing pointers is enough.
    if (!deterministic(self, value) || depends_on(self, value, var) || value == old ||
        reaches(self, value, var)) {
        return false;
    }
    ExprMgr_ptr exprs = exprs_of(env_of(self));
    // old is null for the first invariant of a variable, hence the conjunction that accepts null.
    node_ptr conjunction = ExprMgr_and_nil(exprs, old, value);
    insert_assoc(self->var2invar, var, conjunction);
    self->forced_invariants = Set_AddMember(
        self->forced_invariants, ExprMgr_equal(exprs, var, conjunction, self->symb_table));
    clear_subst_memo(self);
    log_forced(self, "SexpInliner: accepted invariant '", var, conjunction);
    return true;
}

bool SexpInliner_force_invariants(SexpInliner_ptr self, Set_t invariants) {
    bool any = false;
    for (Set_Iterator_t it = Set_GetFirstIter(invariants); !Set_IsEndIter(it);
         it = Set_GetNextIter(it)) {
        node_ptr member = Set_GetMember(invariants, it);
        any = SexpInliner_force_invariant(self, car(member), cdr(member)) || any;
    }
    return any;
}

// acquire then leaves in the expression any equality that would replace var. Membership is tested
// on the node, so var must be the one that stands in the expression.
void SexpInliner_blacklist_name(SexpInliner_ptr self, node_ptr var) {
    self->blacklist = Set_AddMember(self->blacklist, var);
    clear_subst_memo(self);
}

// Inlining.

InlineRes_ptr SexpInliner_inline(SexpInliner_ptr self, node_ptr expr, bool* changed) {
    BrannocEnv_ptr env = env_of(self);
    ExprMgr_ptr exprs = exprs_of(env);
    NodeMgr_ptr nodes = nodes_of(self);
    if (verbose_above(self, 5)) {
        StreamMgr_print_error(streams_of(self), "SexpInliner: Applying inlining...\n");
        std::fflush(StreamMgr_get_error_stream(streams_of(self)));
    }
    if (changed != nullptr) {
        *changed = false;
    }
    clear_subst_memo(self);
    node_ptr e = move_time(self, expr, UNTIMED);
    // These two gather results over all passes; the maps, candidates and reintroduced equalities
    // below live for one pass.
    Set_t kept = Set_MakeEmpty();
    Set_t invariants = Set_MakeEmpty();
    uint64_t iterations = 0;
    bool again = true;
    // Each pass works on the expression left by the one before, because substitution can bring new
    // equalities to the top: once x is known to be true, x -> y = 1 can shrink to y = 1, which the
    // next pass acquires.
    while (again) {
        // The extraction memo lives for one pass: a hit must not lose what was acquired.
        clear_assoc(self->extract_memo);
        clear_assoc(self->extract_negated_memo);
        Extraction found;
        found.invariants = &invariants;
        node_ptr x = extract(self, e, false, &found);
        if (verbose_above(self, 7)) {
            log_node(self, "\nSexpInliner: before inlining (before re-introduction):\n%N", x);
        }

        Set_t reintroduced = Set_MakeEmpty();
        hash_ptr invmap = new_assoc();
        // The first invariant found for a variable supplies its value. A further one for the same
        // variable cannot be substituted too, so it returns to the expression as a membership
        // constraint.
        for (Set_Iterator_t it = Set_GetFirstIter(invariants); !Set_IsEndIter(it);
             it = Set_GetNextIter(it)) {
            node_ptr invariant = Set_GetMember(invariants, it);
            node_ptr var = car(invariant);
            if (find_assoc(invmap, var) == nullptr) {
                insert_assoc(invmap, var, cdr(invariant));
            } else {
                reintroduced = reintroduce(
                    reintroduced, ExprMgr_setin(exprs, var, cdr(invariant), self->symb_table));
            }
        }

        // At most one candidate per variable, the one whose value has the fewest dependencies.
        std::vector<node_ptr> order;
        // This map is sorted by node address, so order records the sequence of discovery and keeps
        // the outcome independent of addresses.
        std::map<node_ptr, Candidate> by_var;
        for (Set_Iterator_t it = Set_GetFirstIter(found.equalities); !Set_IsEndIter(it);
             it = Set_GetNextIter(it)) {
            node_ptr equality = Set_GetMember(found.equalities, it);
            node_ptr var = car(equality);
            node_ptr value = cdr(equality);
            if (node_get_type(equality) == EQDEF && node_get_type(var) == SMALLINIT) {
                continue;
            }
            // The variable is already replaced through its invariant, so the equality goes back as
            // a condition.
            if (find_assoc(invmap, var) != nullptr) {
                reintroduced = reintroduce(reintroduced, equality);
                continue;
            }
            Set_t deps = dependencies(self, value);
            bool loops = Set_IsMember(deps, var);
            int count = Set_GiveCardinality(deps);
            Set_ReleaseSet(deps);
            // An equality such as x = x + 1 cannot define x and stays in the formula as a
            // condition.
            if (loops) {
                reintroduced = reintroduce(reintroduced, equality);
                continue;
            }
            auto known = by_var.find(var);
            if (known == by_var.end()) {
                by_var[var] = Candidate{equality, count};
                order.push_back(var);
            } else if (count < known->second.deps) {
                reintroduced = reintroduce(reintroduced, known->second.equality);
                known->second = Candidate{equality, count};
            } else {
                reintroduced = reintroduce(reintroduced, equality);
            }
        }
        std::vector<Candidate> candidates;
        for (node_ptr var : order) {
            candidates.push_back(by_var[var]);
        }
        // Values with few dependencies, constants first, come early so that they spread into the
        // later ones. The stable sort leaves ties in order of discovery.
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const Candidate& a, const Candidate& b) { return a.deps < b.deps; });
        if (verbose_above(self, 6)) {
            Logger_log(logger_of(self), "In sexp_inliner_extract_candidate_equals:\n");
            print_candidates(self, candidates);
        }

        // Forward: each chosen definition is substituted into the later ones; a definition that
        // then depends on its own variable would loop and goes back into the expression.
        hash_ptr map = new_assoc();
        for (size_t i = 0; i < candidates.size(); ++i) {
            if (candidates[i].equality == nullptr) {
                continue;
            }
            insert_assoc(map, car(candidates[i].equality), cdr(candidates[i].equality));
            for (size_t j = i + 1; j < candidates.size(); ++j) {
                node_ptr equality = candidates[j].equality;
                if (equality == nullptr) {
                    continue;
                }
                node_ptr value = substitute(self, cdr(equality), map, invmap, nullptr);
                // With a = b ahead of b = a, the value of the second becomes b, which depends on b
                // itself. What goes back is the equality from before this substitution, so its
                // condition is not lost.
                if (depends_on(self, value, car(equality))) {
                    reintroduced = reintroduce(reintroduced, equality);
                    candidates[j].equality = nullptr;
                } else {
                    candidates[j].equality =
                        NodeMgr_find_node(nodes, node_get_type(equality), car(equality), value);
                }
            }
        }
        if (verbose_above(self, 7)) {
            Logger_log(logger_of(self), "Removing loops: after first traversal:\n");
            print_candidates(self, candidates);
        }

        // Backward: the later definitions, now final, are substituted into the earlier ones.
        clear_assoc(map);
        for (size_t k = candidates.size(); k-- > 0;) {
            node_ptr equality = candidates[k].equality;
            if (equality == nullptr) {
                continue;
            }
            node_ptr var = car(equality);
            node_ptr value = cdr(equality);
            if (k + 1 != candidates.size()) {
                bool value_changed = false;
                value = substitute(self, value, map, invmap, &value_changed);
                if (value_changed) {
                    equality = NodeMgr_find_node(nodes, node_get_type(equality), var, value);
                    candidates[k].equality = equality;
                }
            }
            // Stored in its final form, since the result has to state the definition that was
            // actually applied.
            kept = Set_AddMember(kept, equality);
            insert_assoc(map, var, value);
        }
        if (verbose_above(self, 7)) {
            Logger_log(logger_of(self), "Removing loops, after re-traversing bottom-up:\n");
            print_candidates(self, candidates);
        }

        if (verbose_above(self, 6)) {
            Logger_log(logger_of(self), "\nSexpInliner: re-introduced equals are:\n");
        }
        // Reintroduced equalities are conjoined before the substitution, so the chosen definitions
        // are applied to them as well.
        node_ptr y = x;
        for (Set_Iterator_t it = Set_GetFirstIter(reintroduced); !Set_IsEndIter(it);
             it = Set_GetNextIter(it)) {
            node_ptr equality = Set_GetMember(reintroduced, it);
            if (verbose_above(self, 6)) {
                log_node(self, "%N", equality);
                Logger_log(logger_of(self), "\n");
            }
            y = ExprMgr_and(exprs, y, equality);
        }
        if (verbose_above(self, 7)) {
            log_node(self, "\nSexpInliner: before inlining (after re-introduction):\n%N", y);
        }

        bool substituted = false;
        // The flag covers replacements only: a pass that merely extracted equalities neither
        // starts another pass nor sets the caller's flag.
        e = substitute(self, y, map, invmap, &substituted);
        if (substituted && changed != nullptr) {
            *changed = true;
        }
        free_assoc(map);
        free_assoc(invmap);
        Set_ReleaseSet(reintroduced);
        Set_ReleaseSet(found.equalities);
        Set_ReleaseSet(found.vars);
        again = another_iteration(self, substituted, &iterations);
    }
    if (verbose_above(self, 7)) {
        Logger_nlog(logger_of(self), printer_of(self),
                    "\nSexpInliner: Inlined expression was:\n%N\nSexpInliner: After inlining "
                    "is:\n%N\nSexpInliner: Kept equalities are:\n",
                    expr, e);
        for (Set_Iterator_t it = Set_GetFirstIter(kept); !Set_IsEndIter(it);
             it = Set_GetNextIter(it)) {
            log_node(self, "%N\n", Set_GetMember(kept, it));
        }
        Logger_log(logger_of(self), "\nSexpInliner: Extracted invariants are:\n");
        for (Set_Iterator_t it = Set_GetFirstIter(invariants); !Set_IsEndIter(it);
             it = Set_GetNextIter(it)) {
            log_node(self, "%N\n", Set_GetMember(invariants, it));
        }
    }
    auto result = (InlineRes_ptr)MMalloc(sizeof(InlineRes));
    result->env = env;
    result->original = expr;
    result->inlined = e;
    // The result gets an ownership of its own, so the local set can be released below.
    result->equivalences = Set_Copy(kept);
    Set_t all_invariants = Set_Copy(invariants);
    // Set_Union consumes its first argument but not its second, so the forced invariants stay with
    // the inliner.
    result->invariants = Set_Union(all_invariants, self->forced_invariants);
    Set_ReleaseSet(kept);
    Set_ReleaseSet(invariants);
    return result;
}

node_ptr SexpInliner_inline_no_learning(SexpInliner_ptr self, node_ptr expr, bool* changed) {
    if (verbose_above(self, 5)) {
        StreamMgr_print_error(streams_of(self),
                              "\nSexpInliner: Applying inlining (no learning)...\n");
    }
    // The flag is optional; a caller that does not need it passes null.
    if (changed != nullptr) {
        *changed = false;
    }
    clear_subst_memo(self);
    node_ptr e = move_time(self, expr, UNTIMED);
    hash_ptr empty = new_assoc();
    uint64_t iterations = 0;
    bool again = true;
    // Repeating resolves chains: with a forced to b and b to c, the first pass turns a into b, the
    // second turns b into c, and the third finds nothing. With no limit set, the loop ends because
    // forcing refused circular definitions.
    while (again) {
        bool substituted = false;
        e = substitute(self, e, empty, nullptr, &substituted);
        if (substituted && changed != nullptr) {
            *changed = true;
        }
        if (verbose_above(self, 6)) {
            StreamMgr_print_error(streams_of(self), "SexpInliner: Done inlining iteration...\n");
        }
        again = another_iteration(self, substituted, &iterations);
    }
    free_assoc(empty);
    if (verbose_above(self, 7)) {
        Logger_nlog(logger_of(self), printer_of(self),
                    "\nSexpInliner: Inlined expression was:\n%N\nSexpInliner: After inlining "
                    "is:\n%N\n",
                    expr, e);
    }
    // The forced facts used are not conjoined to this expression; a caller that needs them must
    // add them.
    return e;
}

// Results.

namespace {

// An empty set gives true, the neutral value of a conjunction.
node_ptr conjunction_of(BrannocEnv_ptr env, Set_t set) {
    ExprMgr_ptr exprs = exprs_of(env);
    node_ptr result = ExprMgr_true(exprs);
    for (Set_Iterator_t it = Set_GetFirstIter(set); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
        result = ExprMgr_and_nil(exprs, result, Set_GetMember(set, it));
    }
    return result;
}

// Follows a right-linked chain of ANDs. The node after the last AND is pushed as well, so an
// expression without any comes out as its single conjunct.
void split_conjuncts(node_ptr expr, std::vector<node_ptr>* out) {
    while (expr != nullptr && node_get_type(expr) == AND) {
        out->push_back(car(expr));
        expr = cdr(expr);
    }
    out->push_back(expr);
}

} // namespace

node_ptr InlineRes_get_original_expr(const InlineRes_ptr self) {
    // A null expression reads as true, which spares callers a null check.
    return self->original != nullptr ? self->original : ExprMgr_true(exprs_of(self->env));
}

node_ptr InlineRes_get_inlined_expr(const InlineRes_ptr self) {
    return self->inlined != nullptr ? self->inlined : ExprMgr_true(exprs_of(self->env));
}

// The set still belongs to the result. A caller that wants to change it or keep it longer needs
// its own Set_Copy, as changing operations consume their argument.
Set_t InlineRes_get_equivalences(const InlineRes_ptr self) {
    return self->equivalences;
}

Set_t InlineRes_get_invariants(const InlineRes_ptr self) {
    return self->invariants;
}

node_ptr InlineRes_get_equivalences_expr(const InlineRes_ptr self) {
    return conjunction_of(self->env, self->equivalences);
}

node_ptr InlineRes_get_invariant_expr(const InlineRes_ptr self) {
    return conjunction_of(self->env, self->invariants);
}

// The inlined expression alone can be weaker than the original, because the learned definitions
// were taken out of it. For x = 1 & y = x it is just true; conjoining the equivalences x = 1 and y
// = 1 restores the meaning.
node_ptr InlineRes_get_result(const InlineRes_ptr self) {
    ExprMgr_ptr exprs = exprs_of(self->env);
    return ExprMgr_and(exprs, InlineRes_get_inlined_expr(self),
                       ExprMgr_and(exprs, InlineRes_get_equivalences_expr(self),
                                   InlineRes_get_invariant_expr(self)));
}

node_ptr InlineRes_get_result_unique(const InlineRes_ptr self) {
    ExprMgr_ptr exprs = exprs_of(self->env);
    std::vector<node_ptr> conjuncts;
    split_conjuncts(InlineRes_get_equivalences_expr(self), &conjuncts);
    split_conjuncts(InlineRes_get_invariant_expr(self), &conjuncts);
    // Sorting by node address removes the influence of the order of discovery within a run.
    // Addresses can differ between runs, so the order of the conjuncts can too.
    std::sort(conjuncts.begin(), conjuncts.end(),
              [](node_ptr a, node_ptr b) { return (uintptr_t)a < (uintptr_t)b; });
    node_ptr ordered = ExprMgr_true(exprs);
    for (node_ptr conjunct : conjuncts) {
        ordered = ExprMgr_and_nil(exprs, ordered, conjunct);
    }
    return ExprMgr_and(exprs, InlineRes_get_inlined_expr(self), ordered);
}

// The expressions are shared nodes and are not freed here. Sets obtained from the getters must not
// be used afterwards unless they were copied.
void InlineRes_destroy(InlineRes_ptr self) {
    Set_ReleaseSet(self->equivalences);
    Set_ReleaseSet(self->invariants);
    MMfree(self);
}
