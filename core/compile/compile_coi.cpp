/*
 * Computes which variables a formula or variable set depends on, directly and through assignments
 * and constraints, and which constants an expression mentions. Direct dependencies and finished
 * cones are cached in tables held by the symbol table, while the hierarchy they were filled from
 * is noted in the environment and a flag in cmps tells that they are filled. ComputeCOI refills
 * the tables through init_coi when flag or hierarchy does not match, then grows missing cones on
 * request. ComputeCOIFixpoint uses that path for an unbounded search and otherwise counts steps
 * without the tables. Sets read from a cache are copied before they are handed out, so callers
 * release their own copy.
 */
#include "core/compile/compile_coi.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/cmp_struct.h"
#include "core/compile/dependency/FormulaDependency.h"
#include "core/compile/dependency/set_union.h"
#include "core/compile/symb_table/ResolveSymbol.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/printers/master_printer.h"
#include "core/opt/opt.h"
#include "core/parser/psl/psl_node.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/logger.h"
#include "core/utils/object.h"
#include "core/utils/stream_mgr.h"
#include "quarl/mm.h"

#include <cstring>
#include <initializer_list>
#include <set>

namespace {

// The hierarchy whose assignments and constraints the cone caches hold.
const char* const COI_HIERARCHY_KEY = "compile_coi_hierarchy";

// The value of a variable whose direct dependencies or cone is not computed yet.
node_rec not_computed_record;
// Must differ from nullptr, which find_assoc gives for a variable without an entry: ComputeCOI
// grows a cone for this marker but skips a null.
node_ptr const NOT_COMPUTED = &not_computed_record;

// Serves both as the handler given to the tables and, through release_and_delete, as the visitor
// that empties them.
enum StVisitResult free_cone_entry(void* key, void* value, void* arg) {
    (void)key;
    (void)arg;
    // The marker is the address of a static record and not a set, so releasing it would corrupt
    // memory.
    if (value != NOT_COMPUTED) {
        Set_ReleaseSet((Set_t)value);
    }
    // The set is gone by now, so the entry has to go too, or the table would keep a dangling
    // pointer.
    return ST_DELETE;
}

// The three cone tables; any other name is a programming fault.
hash_ptr coi_hash(SymbTable_ptr symb_table, const char* name) {
    if (std::strcmp(name, "cc0h") == 0 || std::strcmp(name, "ccch") == 0) {
        // "cc0h" maps a variable to its direct dependencies and "ccch" to its full cone. Neither
        // passes a removal action; init_coi empties both when it refills them.
        return SymbTable_get_handled_hash_ptr(symb_table, name, nullptr, nullptr, free_cone_entry,
                                              nullptr, nullptr, nullptr);
    }
    if (std::strcmp(name, "cccoh") == 0) {
        // The memo of ConstantsWalk, keyed by context and expression. init_coi does not touch it,
        // since constants do not depend on the hierarchy; it has a further action of its own
        // instead.
        return SymbTable_get_handled_hash_ptr(symb_table, name, nullptr, nullptr, free_cone_entry,
                                              nullptr, SymbTable_clear_handled_remove_action_hash,
                                              nullptr);
    }
    error_unreachable_code();
}

BrannocEnv_ptr env_of(SymbTable_ptr symb_table) {
    return EnvObject_get_environment(ENV_OBJECT(symb_table));
}

Set_t cone_dependencies(SymbTable_ptr symb_table, node_ptr expr) {
    return Formula_GetDependenciesByType(symb_table, expr, nullptr, COI_DEPENDENCY_FILTER, false);
}

// The dependencies of the assignment and the constraints of v, init(v) and next(v); has_constraints
// tells whether any of the keys has constraints.
Set_t direct_dependencies(SymbTable_ptr symb_table, FlatHierarchy_ptr hierarchy, node_ptr var,
                          bool* has_constraints) {
    NodeMgr_ptr nodes = (NodeMgr_ptr)BrannocEnv_get_value(env_of(symb_table), ENV_NODE_MGR);
    SetUnion result;
    *has_constraints = false;
    // Three keys are looked up because a variable can be assigned as a whole, initially or for the
    // next state. With init(x) := z and next(x) := x + y, where all are variables, the union is
    // {x, y, z}; a constraint stored under x that mentions w adds w.
    for (node_ptr key : {var, NodeMgr_find_node(nodes, SMALLINIT, var, nullptr),
                         NodeMgr_find_node(nodes, NEXT, var, nullptr)}) {
        result.add(cone_dependencies(symb_table, FlatHierarchy_lookup_assign(hierarchy, key)));
        node_ptr constraints = FlatHierarchy_lookup_constrains(hierarchy, key);
        if (constraints != nullptr) {
            *has_constraints = true;
        }
        result.add(cone_dependencies(symb_table, constraints));
    }
    return result.release();
}

// Gives the tables a set of their own, so the caller still owns and must release the one passed
// in. Empty sets and sets already frozen are stored without another freeze.
Set_t frozen_copy(Set_t set) {
    Set_t copy = Set_Copy(set);
    return Set_IsEmpty(copy) || Set_IsFrozen(copy) ? copy : Set_Freeze(copy);
}

// The cached direct dependencies of a variable, computed when marked not computed.
Set_t cached_direct_dependencies(SymbTable_ptr symb_table, FlatHierarchy_ptr hierarchy,
                                 node_ptr var) {
    hash_ptr direct = coi_hash(symb_table, "cc0h");
    node_ptr known = find_assoc(direct, var);
    // Both ways out give the caller a set to release: here a copy of the entry, below the fresh
    // result, of which the table keeps a separate copy.
    if (known != NOT_COMPUTED) {
        return Set_Copy((Set_t)known);
    }
    bool has_constraints = false;
    Set_t result = direct_dependencies(symb_table, hierarchy, var, &has_constraints);
    insert_assoc(direct, var, (node_ptr)frozen_copy(result));
    return result;
}

void log_above(BrannocEnv_ptr env, int level, const char* text) {
    // The comparison is strict: a text logged with level 1 first appears at verbosity 2.
    if (opt_verbose_level_gt((OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER), level)) {
        Logger_log((Logger_ptr)BrannocEnv_get_value(env, ENV_LOGGER), "%s", text);
    }
}

enum StVisitResult release_and_delete(void* key, void* value, void* arg) {
    return free_cone_entry(key, value, arg);
}

// Rebuilds both cone tables for one hierarchy. Direct dependencies are computed at once for each
// variable in the symbol table; cones are merely marked and left to ComputeCOI, so a cone nobody
// asks for costs nothing.
void init_coi(SymbTable_ptr symb_table, FlatHierarchy_ptr hierarchy) {
    BrannocEnv_ptr env = env_of(symb_table);
    auto options = (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
    auto logger = (Logger_ptr)BrannocEnv_get_value(env, ENV_LOGGER);
    auto printer = (MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER);
    bool verbose = opt_verbose_level_gt(options, 2);
    log_above(env, 1, "Initializing Cone Of Influence...\n");
    log_above(env, 2, "*** INIT COI ***\n");
    hash_ptr direct = coi_hash(symb_table, "cc0h");
    hash_ptr cones = coi_hash(symb_table, "ccch");
    // Tables filled for another hierarchy start anew.
    clear_assoc_and_free_entries(direct, release_and_delete);
    clear_assoc_and_free_entries(cones, release_and_delete);
    SymbTableIter iter;
    for (SymbTable_gen_iter(symb_table, &iter, STT_VAR); !SymbTable_iter_is_end(symb_table, &iter);
         SymbTable_iter_next(symb_table, &iter)) {
        node_ptr var = SymbTable_iter_get_symbol(symb_table, &iter);
        insert_assoc(direct, var, NOT_COMPUTED);
        bool has_constraints = false;
        // Called directly and not through the cache, because the log below also needs
        // has_constraints, which the table does not keep.
        Set_t deps = direct_dependencies(symb_table, hierarchy, var, &has_constraints);
        insert_assoc(direct, var, (node_ptr)frozen_copy(deps));
        insert_assoc(cones, var, NOT_COMPUTED);
        if (verbose) {
            Logger_nlog(logger, printer, "Variable  %N\n", var);
            if (has_constraints) {
                Logger_log(logger, "  Has non-assign constraints\n");
            }
            Logger_log(logger, "  Initial coi: ");
            Set_PrintSet(printer, Logger_get_stream(logger), deps, nullptr, nullptr);
            Logger_log(logger, "\n");
        }
        // The table holds its own copy, so this one can go.
        Set_ReleaseSet(deps);
    }
    // Flag and hierarchy are set after the loop because ComputeCOI takes the two together as proof
    // that the tables are filled and skips this function.
    cmp_struct_set_coi(cmps);
    BrannocEnv_set_value(env, COI_HIERARCHY_KEY, hierarchy);
    log_above(env, 1, "COI initialized.\n");
}

// Constants.

struct ConstantsWalk {
    // One walk over an expression. The methods call each other recursively through walk, which
    // handles null and the memo, while compute picks the children by node type.
    SymbTable_ptr st;
    BrannocEnv_ptr env;
    NodeMgr_ptr nodes;
    ErrorMgr_ptr errors;
    // Belongs to the symbol table and outlives the walk, so later calls profit from earlier ones.
    hash_ptr memo;
    // The defines being expanded on the current path. It is a pointer so that the const methods
    // can change the set.
    std::set<node_ptr>* in_progress;

    // Optional operands may be passed as null, since walk turns them into an empty set.
    Set_t all(std::initializer_list<node_ptr> parts, node_ptr context) const {
        SetUnion result;
        for (node_ptr part : parts) {
            result.add(walk(part, context));
        }
        return result.release();
    }

    // Expands a define into its body and detects cycles. With a := b and b := a, expanding a
    // enters a, then b, then meets a again; insert reports it as present and the circular error is
    // raised. The memo cannot hide this, as it is written after a walk is complete.
    Set_t define_constants(node_ptr name) const {
        if (!in_progress->insert(name).second) {
            ErrorMgr_error_circular(errors, name);
        }
        ErrorMgr_io_atom_push(errors, name);
        // Undoes both registrations on return and on an exception alike. It is created after the
        // check above, so a failed insert does not erase the entry of the outer expansion.
        struct Leave {
            const ConstantsWalk& walk;
            node_ptr name;
            ~Leave() {
                walk.in_progress->erase(name);
                // An error may have changed the stack already, so the name is popped only while it
                // is still on top.
                if (!ErrorMgr_io_atom_is_empty(walk.errors) &&
                    ErrorMgr_io_atom_head(walk.errors) == name) {
                    ErrorMgr_io_atom_pop(walk.errors);
                }
            }
        } leave{*this, name};
        // The body is resolved in the context where the define was declared, not in the one where
        // it was used.
        return walk(SymbTable_get_define_body(st, name), SymbTable_get_define_context(st, name));
    }

    // A name counts as a constant itself, or leads on to an actual parameter or a define body.
    // Anything else that resolves, such as a variable, adds nothing.
    Set_t name_constants(node_ptr expr, node_ptr context) const {
        ResolveSymbol_ptr resolved = SymbTable_resolve_symbol(st, expr, context);
        if (ResolveSymbol_is_error(resolved)) {
            ResolveSymbol_throw_error(resolved, env);
        }
        node_ptr name = ResolveSymbol_get_resolved_name(resolved);
        if (ResolveSymbol_is_constant(resolved)) {
            return Set_MakeSingleton(name);
        }
        if (ResolveSymbol_is_parameter(resolved)) {
            return walk(SymbTable_get_flatten_actual_parameter(st, name), context);
        }
        if (ResolveSymbol_is_define(resolved)) {
            return define_constants(name);
        }
        return Set_MakeEmpty();
    }

    Set_t psl(node_ptr expr, node_ptr context) const {
        PslNode_ptr node = PslNode_convert_from_node_ptr(expr);
        switch (psl_node_get_op(node)) {
        case PSL_OP_SERE_BRACES:
        case PSL_OP_SERE_COMPOUND:
        case PSL_OP_ALWAYS:
        case PSL_OP_NEVER:
        case PSL_OP_EVENTUALLY_S:
            return walk(car(expr), context);
        case PSL_OP_SERE_REPEAT:
            return walk(psl_node_sere_repeated_get_expr(node), context);
        case PSL_OP_REPLICATED:
            return walk(psl_node_repl_prop_get_property(node), context);
        case PSL_OP_INFINITY:
        case PSL_OP_RANGE:
            // Bounds are not collected as constants.
            return Set_MakeEmpty();
        case PSL_OP_SUFFIX_OVERLAP:
        case PSL_OP_SUFFIX_DIAMOND:
        case PSL_OP_SUFFIX_NEXT:
            return all({psl_node_suffix_implication_get_premise(node),
                        psl_node_suffix_implication_get_consequence(node)},
                       context);
        case PSL_OP_WITHIN_S:
        case PSL_OP_WITHIN:
        case PSL_OP_WITHIN_SI:
        case PSL_OP_WITHIN_I:
            // These operators keep their first two operands as a pair in the left child, so three
            // parts are walked.
            return all({car(car(expr)), cdr(car(expr)), cdr(expr)}, context);
        case PSL_OP_NEXT_EVENT_A_S:
        case PSL_OP_NEXT_EVENT_A:
        case PSL_OP_NEXT_EVENT_E_S:
        case PSL_OP_NEXT_EVENT_E:
        case PSL_OP_NEXT_EVENT_S:
        case PSL_OP_NEXT_EVENT:
        case PSL_OP_NEXT_A_S:
        case PSL_OP_NEXT_E_S:
        case PSL_OP_NEXT_A:
        case PSL_OP_NEXT_E:
        case PSL_OP_NEXT_S:
        case PSL_OP_NEXT:
        case PSL_OP_X_S:
        case PSL_OP_X:
            return all({psl_node_extended_next_get_expr(node),
                        psl_node_extended_next_get_when(node),
                        psl_node_extended_next_get_condition(node)},
                       context);
        case PSL_OP_ITE:
            return all({psl_node_get_ite_cond(node), psl_node_get_ite_then(node),
                        psl_node_get_ite_else(node)},
                       context);
        case PSL_OP_SELECT:
            return all({car(expr), car(cdr(expr)), cdr(cdr(expr))}, context);
        default:
            // Operators not listed above are taken as plain binary or unary; a missing right child
            // is null and adds nothing.
            return all({car(expr), cdr(expr)}, context);
        }
    }

    // Decides by node type which children can hold constants. PSL types occupy a range of their
    // own and are tested first, since the switch below knows none of them.
    Set_t compute(node_ptr expr, node_ptr context) const {
        int type = node_get_type(expr);
        if (type >= NODE_TYPE_PSL_FIRST && type < NODE_TYPE_PSL_FIRST + NODE_TYPE_PSL_COUNT) {
            return psl(expr, context);
        }
        switch (type) {
        case FAILURE:
        case TWODOTS:
        case BIT:
        case UNSIGNED_WORD:
        case SIGNED_WORD:
            // There is no descent here: the range 1..4 gives an empty set, although a literal 4
            // elsewhere in the expression is collected.
            return Set_MakeEmpty();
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
            return Set_MakeSingleton(NodeMgr_find_atom(nodes, expr));
        case CONTEXT:
            // The left child is the context for everything beneath and replaces the one passed in.
            return walk(cdr(expr), car(expr));
        case ATTIME:
        case EBU:
        case ABU:
        case NOT:
        case EX:
        case AX:
        case EF:
        case AF:
        case EG:
        case AG:
        case EBF:
        case EBG:
        case ABF:
        case ABG:
        case X:
        case G:
        case F:
        case Y:
        case Z:
        case H:
        case O:
        case UMINUS:
        case NEXT:
        case SMALLINIT:
        case CAST_BOOL:
        case CAST_WORD1:
        case CAST_SIGNED:
        case CAST_UNSIGNED:
        case WSIZEOF:
        case CAST_TOINT:
        case FLOOR:
            // Just the left child is walked. For bounded operators such as EBF this leaves
            // whatever the right child holds out of the result.
            return walk(car(expr), context);
        case EU:
        case AU:
        case MINU:
        case MAXU:
        case CONS:
        case EQDEF:
        case COLON:
        case IMPLIES:
        case IFF:
        case OR:
        case XOR:
        case XNOR:
        case AND:
        case S:
        case U:
        case T:
        case V:
        case EQUAL:
        case NOTEQUAL:
        case LT:
        case GT:
        case LE:
        case GE:
        case UNION:
        case SETIN:
        case MOD:
        case PLUS:
        case MINUS:
        case TIMES:
        case DIVIDE:
        case LSHIFT:
        case RSHIFT:
        case LROTATE:
        case RROTATE:
        case CONCATENATION:
        case EXTEND:
        case WRESIZE:
        case WAREAD:
            return all({car(expr), cdr(expr)}, context);
        case CASE:
        case IFTHENELSE:
            // The left child pairs condition and value, the right child is the rest. For "c : 3;
            // TRUE : 5" the first node gives 3 and the constants of c, and walking the rest adds
            // TRUE and 5.
            return all({car(car(expr)), cdr(car(expr)), cdr(expr)}, context);
        case BIT_SELECTION:
        case WAWRITE:
            return all({car(expr), car(cdr(expr)), cdr(cdr(expr))}, context);
        case NFUNCTION:
            // The left child is skipped, so the function symbol itself is not reported.
            return walk(cdr(expr), context);
        case COUNT: {
            SetUnion result;
            // The arguments form a list linked through the right child and ended by null.
            for (node_ptr list = car(expr); list != nullptr; list = cdr(list)) {
                result.add(walk(car(list), context));
            }
            return result.release();
        }
        case ARRAY:
        case ATOM:
        case DOT:
            return name_constants(expr, context);
        default:
            // An unknown type ends the program instead of giving an incomplete set, so a new node
            // type needs a case above before it can appear in an expression.
            StreamMgr_print_error((StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER),
                                  "\nformulaGetConstantsRecur: Reached undefined connective (%d)\n",
                                  type);
            ErrorMgr_brannoc_exit(errors, 1);
        }
    }

    Set_t walk(node_ptr expr, node_ptr context) const {
        if (expr == nullptr) {
            return Set_MakeEmpty();
        }
        // The context is part of the key because the same name can resolve to different symbols in
        // different modules.
        node_ptr key = NodeMgr_find_node(nodes, CONTEXT, context, expr);
        auto known = (Set_t)find_assoc(memo, key);
        if (known != nullptr) {
            return Set_Copy(known);
        }
        Set_t result = compute(expr, context);
        // Null from find_assoc means "not seen", and empty results are never stored; such
        // expressions are simply walked again.
        if (!Set_IsEmpty(result)) {
            insert_assoc(memo, key, (node_ptr)frozen_copy(result));
        }
        return result;
    }
};

} // namespace

// Each call starts with an empty in_progress set but shares the memo of the symbol table. The
// caller releases the result.
Set_t Formula_GetConstants(SymbTable_ptr symb_table, node_ptr expression, node_ptr context) {
    BrannocEnv_ptr env = env_of(symb_table);
    std::set<node_ptr> in_progress;
    ConstantsWalk walk{symb_table,
                       env,
                       (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR),
                       (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER),
                       coi_hash(symb_table, "cccoh"),
                       &in_progress};
    return walk.walk(expression, context);
}

// Returns the given variables together with their cones. The argument stays with the caller, and
// the result is a new set to release.
Set_t ComputeCOI(SymbTable_ptr symb_table, FlatHierarchy_ptr hierarchy, Set_t variables) {
    BrannocEnv_ptr env = env_of(symb_table);
    SetUnion result;
    result.add(Set_Copy(variables));
    // The hierarchy is compared by address. Switching between two hierarchies therefore refills
    // the tables at each switch.
    if (!cmp_struct_get_coi(cmps) || BrannocEnv_get_value(env, COI_HIERARCHY_KEY) != hierarchy) {
        init_coi(symb_table, hierarchy);
    }
    hash_ptr cones = coi_hash(symb_table, "ccch");
    for (Set_Iterator_t it = Set_GetFirstIter(variables); !Set_IsEndIter(it);
         it = Set_GetNextIter(it)) {
        node_ptr var = Set_GetMember(variables, it);
        // Say a depends on b, b on a and c, and c on nothing. The frontier goes {a}, {b}, {c},
        // empty, while the cone grows to {a, b, c}; the way back to a is dropped by the
        // difference, which is what ends the loop on cycles.
        if (find_assoc(cones, var) == NOT_COMPUTED) {
            // The closure grows from the frontier: each variable's direct dependencies are added
            // once.
            SetUnion cone;
            cone.add_member(var);
            SetUnion frontier;
            frontier.add_member(var);
            while (!Set_IsEmpty(frontier.get())) {
                SetUnion reached;
                for (Set_Iterator_t f = Set_GetFirstIter(frontier.get()); !Set_IsEndIter(f);
                     f = Set_GetNextIter(f)) {
                    reached.add(cached_direct_dependencies(symb_table, hierarchy,
                                                           Set_GetMember(frontier.get(), f)));
                }
                // Must come before the cone is extended: afterwards the difference would always be
                // empty and the search would stop after one round. It works on a copy because
                // reached is still needed whole below.
                frontier.reset(Set_Difference(Set_Copy(reached.get()), cone.get()));
                cone.add(reached.release());
            }
            insert_assoc(cones, var, (node_ptr)frozen_copy(cone.get()));
        }
        node_ptr stored = find_assoc(cones, var);
        // A member without an entry, one that was not a variable of the symbol table when the
        // tables were filled, contributes just itself.
        if (stored != nullptr && stored != NOT_COMPUTED) {
            result.add(Set_Copy((Set_t)stored));
        }
    }
    return result.release();
}

// Starts from the direct dependencies of the expression. A steps value of -1 asks for the full
// cone, any other for at most that many rounds; with 0 the direct dependencies come back
// unchanged.
Set_t ComputeCOIFixpoint(SymbTable_ptr symb_table, FlatHierarchy_ptr hierarchy, node_ptr expression,
                         int steps, bool* reached_fixpoint) {
    SetUnion reached;
    reached.add(cone_dependencies(symb_table, expression));
    if (steps == -1) {
        Set_t result = ComputeCOI(symb_table, hierarchy, reached.get());
        if (reached_fixpoint != nullptr) {
            *reached_fixpoint = true;
        }
        return result;
    }
    NodeMgr_ptr nodes = (NodeMgr_ptr)BrannocEnv_get_value(env_of(symb_table), ENV_NODE_MGR);
    SetUnion frontier;
    frontier.add(Set_Copy(reached.get()));
    // This path reads the hierarchy directly, so it neither needs nor alters the cone tables.
    // Suppose the expression uses a, a depends on b, and b on c, which has no dependencies. One
    // step gives {a, b}, two give {a, b, c}, and a third adds nothing and empties the frontier.
    for (int step = 0; step < steps && !Set_IsEmpty(frontier.get()); ++step) {
        SetUnion added;
        for (Set_Iterator_t it = Set_GetFirstIter(frontier.get()); !Set_IsEndIter(it);
             it = Set_GetNextIter(it)) {
            node_ptr var = Set_GetMember(frontier.get(), it);
            for (node_ptr key : {var, NodeMgr_find_node(nodes, SMALLINIT, var, nullptr),
                                 NodeMgr_find_node(nodes, NEXT, var, nullptr)}) {
                added.add(
                    cone_dependencies(symb_table, FlatHierarchy_lookup_assign(hierarchy, key)));
                added.add(
                    cone_dependencies(symb_table, FlatHierarchy_lookup_constrains(hierarchy, key)));
            }
        }
        // As in ComputeCOI, the new frontier is taken before reached grows.
        frontier.reset(Set_Difference(Set_Copy(added.get()), reached.get()));
        reached.add(added.release());
    }
    // True only when the last round found nothing new. In the chain above, two steps already give
    // the whole cone but report false, because c has not been expanded yet; three steps report
    // true.
    if (reached_fixpoint != nullptr) {
        *reached_fixpoint = Set_IsEmpty(frontier.get());
    }
    return reached.release();
}

// Drops the note of which hierarchy the tables were filled from, if it is this one. As the check
// in ComputeCOI compares addresses, a new hierarchy placed at the address of a destroyed one would
// otherwise be answered from the old cones.
void Compile_coi_forget_hierarchy(BrannocEnv_ptr env, FlatHierarchy_ptr hierarchy) {
    if (BrannocEnv_get_value(env, COI_HIERARCHY_KEY) == hierarchy) {
        // The table entries themselves stay until init_coi next clears them.
        BrannocEnv_remove_value(env, COI_HIERARCHY_KEY);
    }
}
