// The dependencies of core expressions (node types 100 to 255).

#include "core/cinit/brannoc_env.h"
#include "core/compile/dependency/DependencyBase_private.h"
#include "core/compile/dependency/set_union.h"
#include "core/compile/symb_table/ResolveSymbol.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/symb_table/SymbType.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/printers/master_printer.h"
#include "core/utils/error_mgr.h"
#include "core/utils/object_private.h"
#include "core/utils/stack_guard.h"
#include "core/utils/stream_mgr.h"
#include "core/wff/expr_mgr.h"
#include "quarl/mm.h"

#include <initializer_list>
#include <unordered_set>
#include <vector>

namespace {

// Whether a node's dependencies are those of its two operands, in the same context.
bool joins_operands(int type) {
    // Types listed here are also flattened by nest, so car and cdr must both be read with the same
    // context, filter and time. NEXT, which changes the filter, and CONTEXT, which changes the
    // context, could not be added.
    switch (type) {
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
    case WAREAD:
    case NFUNCTION:
    case CAST_TO_UNSIGNED_WORD:
        return true;
    default:
        return false;
    }
}

// The arguments that stay fixed during one call, kept together so that the helpers pass just what
// changes: expression, context, filter and time. It lives on the stack of
// dependency_core_get_dependencies and borrows its pointers.
struct Request {
    DependencyBase_ptr self;
    SymbTable_ptr st;
    bool preserve_time;
    hash_ptr memo;
    BrannocEnv_ptr env;

    // Recursion goes back through the shared dispatch rather than straight to walk, so that a PSL
    // node below a core node can reach its own walker and results pass through the memo.
    Set_t sub(node_ptr expr, node_ptr context, int filter, int time) const {
        return dependency_base_throw_get_dependencies(self, st, expr, context, filter,
                                                      preserve_time, time, memo);
    }
    // The union of the sub-expressions' dependencies.
    Set_t all(std::initializer_list<node_ptr> parts, node_ptr context, int filter, int time) const {
        SetUnion result;
        for (node_ptr part : parts) {
            result.add(sub(part, context, filter, time));
        }
        return result.release();
    }
    Set_t list(node_ptr cells, node_ptr context, int filter, int time) const {
        SetUnion result;
        for (node_ptr cell = cells; cell != nullptr; cell = cdr(cell)) {
            result.add(sub(car(cell), context, filter, time));
        }
        return result.release();
    }

    Set_t walk(node_ptr expr, node_ptr context, int filter, int time) const;
    Set_t nest(node_ptr expr, node_ptr context, int filter, int time) const;
    Set_t definition(node_ptr name, int filter, int time) const;
    Set_t define(node_ptr name, int filter, int time) const;
};

// A DEFINE's dependencies, memoised under its name; its memo entry holds a marker while its body
// is walked, so that meeting it again is reported as a circular definition.
Set_t Request::define(node_ptr name, int filter, int time) const {
    ErrorMgr_ptr errors = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
    // The marker test must come before the lookup, which reports an entry under evaluation as not
    // found. For a := b and b := a, walking a marks a, walking b marks b, and meeting a again ends
    // here with the circular error.
    if (formula_dependency_is_in_progress(memo, name, filter, preserve_time, time)) {
        ErrorMgr_error_circular(errors, name);
    }
    bool found = false;
    Set_t known =
        formula_dependency_lookup(memo, name, nullptr, filter, preserve_time, time, &found);
    if (found) {
        return known;
    }
    // The key holds filter and time as well, so the same name asked for with another filter or
    // time is a separate evaluation with its own marker.
    formula_dependency_mark_in_progress(memo, name, filter, preserve_time, time);
    ErrorMgr_io_atom_push(errors, name);
    // If an error is thrown while the body is walked, the destructor removes the marker, which
    // would otherwise make a later request for this name look circular, and takes the name off the
    // error manager's stack if it is still on top.
    struct Unwind {
        const Request& request;
        ErrorMgr_ptr errors;
        node_ptr name;
        int filter;
        int time;
        bool done;
        ~Unwind() {
            if (done) {
                return;
            }
            formula_dependency_forget(request.memo, name, filter, request.preserve_time, time);
            if (!ErrorMgr_io_atom_is_empty(errors) && ErrorMgr_io_atom_head(errors) == name) {
                ErrorMgr_io_atom_pop(errors);
            }
        }
    } unwind{*this, errors, name, filter, time, false};
    // The body is read in the DEFINE's own context, not in that of the expression that mentions
    // it.
    Set_t result = sub(SymbTable_get_define_body(st, name), SymbTable_get_define_context(st, name),
                       filter, time);
    ErrorMgr_io_atom_pop(errors);
    unwind.done = true;
    // Added before the store, so that a memo hit also yields the DEFINE's own name.
    if ((filter & VFT_DEFINE) != 0) {
        result = Set_AddMember(result, name);
    }
    formula_dependency_store(memo, name, nullptr, filter, preserve_time, time, result);
    return result;
}

// The dependencies of a nest of connectives that join their operands': the union of the
// operands' outside the nest, left to right, as the recursion over each connective gives them.
// The inner connectives are not memoised: each would keep a copy of what lies below it, which
// for a conjunction of n terms costs n squared over two. One met twice adds nothing new; one
// memoised already gives its stored set.
Set_t Request::nest(node_ptr expr, node_ptr context, int filter, int time) const {
    SetUnion result;
    // An explicit stack in place of recursion, so that a long conjunction does not use up the call
    // stack. The right operand goes in first so that the left is popped first: for (a & b) & c the
    // order is a, b, c.
    std::vector<node_ptr> pending{cdr(expr), car(expr)};
    std::unordered_set<node_ptr> inner{expr};
    while (!pending.empty()) {
        node_ptr part = pending.back();
        pending.pop_back();
        if (part == nullptr || !joins_operands(node_get_type(part)) ||
            !NodeWalker_can_handle(NODE_WALKER(self), part)) {
            result.add(sub(part, context, filter, time));
            continue;
        }
        // A shared inner connective is opened once, which keeps the work in step with the number
        // of distinct nodes rather than the number of paths to them.
        if (!inner.insert(part).second) {
            continue;
        }
        bool found = false;
        Set_t known =
            formula_dependency_lookup(memo, part, context, filter, preserve_time, time, &found);
        if (found) {
            result.add(known);
            continue;
        }
        pending.push_back(cdr(part));
        pending.push_back(car(part));
    }
    return result.release();
}

// Turns a resolved name into dependencies according to its kind in the symbol table. The tests run
// in order and the first match decides; a name of no accepted kind ends in the undefined-symbol
// error.
Set_t Request::definition(node_ptr name, int filter, int time) const {
    bool is_parameter = SymbTable_is_symbol_parameter(st, name);
    if (SymbTable_is_symbol_var(st, name) || is_parameter) {
        bool is_input = SymbTable_is_symbol_input_var(st, name);
        // A parameter passes whatever the filter bits are; a variable needs the bit of its own
        // kind. A state variable asked for with VFT_INPUT alone gives the empty set.
        bool wanted = is_parameter || (is_input && (filter & VFT_INPUT) != 0) ||
                      (SymbTable_is_symbol_state_var(st, name) && (filter & VFT_CURRENT) != 0) ||
                      (SymbTable_is_symbol_frozen_var(st, name) && (filter & VFT_FROZEN) != 0);
        if (!wanted) {
            return Set_MakeEmpty();
        }
        node_ptr result = name;
        // With preserve_time the name carries its time: at -1 a state variable x goes through
        // ExprMgr_next, inside ATTIME with time 3 it goes through ExprMgr_attime with 3, and at -2
        // it stays x. Inputs and parameters stay bare at -1.
        if (preserve_time) {
            ExprMgr_ptr exprs = (ExprMgr_ptr)BrannocEnv_get_value(env, ENV_EXPR_MANAGER);
            if (time == -1 && !is_input && !is_parameter) {
                result = ExprMgr_next(exprs, name, st);
            } else if (time >= 0) {
                result = ExprMgr_attime(exprs, name, time, st);
            }
        }
        return Set_MakeSingleton(result);
    }
    if (SymbTable_is_symbol_function(st, name)) {
        return (filter & VFT_FUNCTION) != 0 ? Set_MakeSingleton(name) : Set_MakeEmpty();
    }
    if (SymbTable_is_symbol_define(st, name)) {
        return define(name, filter, time);
    }
    if (SymbTable_is_symbol_array_define(st, name)) {
        Set_t result = sub(SymbTable_get_array_define_body(st, name),
                           SymbTable_get_array_define_context(st, name), filter, time);
        if ((filter & VFT_DEFINE) != 0) {
            result = Set_AddMember(result, name);
        }
        return result;
    }
    if (SymbTable_is_symbol_variable_array(st, name)) {
        SymbType_ptr type = SymbTable_get_variable_array_type(st, name);
        NodeMgr_ptr nodes = (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
        SetUnion result;
        // Both bounds are inclusive: 0 to 2 gives the elements 0, 1 and 2, and an upper bound
        // below the lower gives the empty set. Elements go back through definition, so filter and
        // time apply to them, and an element that is itself an array is expanded in turn.
        for (long long i = SymbType_get_array_lower_bound(type);
             i <= SymbType_get_array_upper_bound(type); ++i) {
            node_ptr element =
                NodeMgr_find_node(nodes, ARRAY, name,
                                  NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT((int)i), nullptr));
            result.add(definition(element, filter, time));
        }
        return result.release();
    }
    if (SymbTable_is_symbol_constant(st, name)) {
        int type = node_get_type(name);
        if (type == ATOM || type == DOT || type == CONTEXT) {
            return (filter & VFT_CONSTANTS) != 0 ? Set_MakeSingleton(name) : Set_MakeEmpty();
        }
    }
    StreamMgr_ptr streams = (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
    StreamMgr_print_error(streams, "Undefined symbol \"");
    print_node((MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER),
               StreamMgr_get_error_stream(streams), name);
    StreamMgr_print_error(streams, "\"\n");
    ErrorMgr_brannoc_exit((ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER), 1);
}

Set_t Request::walk(node_ptr expr, node_ptr context, int filter, int time) const {
    // Nesting that nest does not flatten recurses through here, so the stack is checked at each
    // entry.
    StackGuard_check(env);
    int type = node_get_type(expr);
    if (joins_operands(type)) {
        return nest(expr, context, filter, time);
    }
    switch (type) {
    case FAILURE:
    case TWODOTS:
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
        return Set_MakeEmpty();

    case CONTEXT:
        return sub(cdr(expr), car(expr), filter, time);
    case CONSTARRAY:
        return sub(cdr(expr), context, filter, time);
    case ATTIME: {
        ExprMgr_ptr exprs = (ExprMgr_ptr)BrannocEnv_get_value(env, ENV_EXPR_MANAGER);
        return sub(car(expr), context, filter, ExprMgr_attime_get_time(exprs, expr));
    }
    case NEXT: {
        // Inside next() the bits shift. With VFT_CURRENT and VFT_NEXT set, the operand is walked
        // with VFT_CURRENT; with VFT_CURRENT alone, that bit is cleared and state variables below
        // are left out. A second next() inside the first therefore clears it. Other bits pass
        // unchanged.
        int next_filter = filter;
        if ((filter & VFT_NEXT) != 0) {
            next_filter = (filter & ~(VFT_CURRENT | VFT_NEXT)) | VFT_CURRENT;
        } else if ((filter & VFT_CURRENT) != 0) {
            next_filter = filter & ~VFT_CURRENT;
        }
        return sub(car(expr), context, next_filter, -1);
    }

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
    case SMALLINIT:
    case BIT:
    case UNSIGNED_WORD:
    case SIGNED_WORD:
    case CAST_BOOL:
    case CAST_WORD1:
    case CAST_SIGNED:
    case CAST_UNSIGNED:
    case WRESIZE:
    case WSIZEOF:
    case CAST_TOINT:
    case FLOOR:
        return sub(car(expr), context, filter, time);

    case CASE:
    case IFTHENELSE:
        // car(expr) pairs the condition with its value and cdr(expr) is the alternative; the pair
        // is opened here, so this step gives it no memo entry of its own.
        return all({car(car(expr)), cdr(car(expr)), cdr(expr)}, context, filter, time);
    case BIT_SELECTION:
    case WAWRITE:
        return all({car(expr), car(cdr(expr)), cdr(cdr(expr))}, context, filter, time);
    case ARRAY_DEF:
    case COUNT:
        return list(car(expr), context, filter, time);

    case ARRAY: {
        // The whole expression is resolved first: if a[1] is itself a defined symbol, just that
        // element counts. Otherwise array and index are walked apart, so for a variable array a,
        // a[i] gives the dependencies of every element together with those of i.
        ResolveSymbol_ptr resolved = SymbTable_resolve_symbol(st, expr, context);
        if (ResolveSymbol_is_defined(resolved)) {
            return definition(ResolveSymbol_get_resolved_name(resolved), filter, time);
        }
        return all({car(expr), cdr(expr)}, context, filter, time);
    }
    case ATOM: {
        ResolveSymbol_ptr resolved = SymbTable_resolve_symbol(st, expr, context);
        if (ResolveSymbol_is_error(resolved)) {
            ResolveSymbol_throw_error(resolved, env);
        }
        node_ptr name = ResolveSymbol_get_resolved_name(resolved);
        // A formal parameter is replaced by its actual expression, and the formal's own name is
        // not added.
        if (ResolveSymbol_is_parameter(resolved)) {
            return sub(SymbTable_get_flatten_actual_parameter(st, name), context, filter, time);
        }
        return definition(name, filter, time);
    }
    case DOT:
        return definition(
            ResolveSymbol_get_resolved_name(SymbTable_resolve_symbol(st, expr, context)), filter,
            time);

    default: {
        StreamMgr_print_error((StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER),
                              "\ndependency_core_get_dependencies: Reached undefined connective "
                              "(%d)\n",
                              type);
        ErrorMgr_brannoc_exit((ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER), 1);
    }
    }
}

Set_t dependency_core_get_dependencies(DependencyBase_ptr self, SymbTable_ptr symb_table,
                                       node_ptr expr, node_ptr context, int filter,
                                       bool preserve_time, int time, hash_ptr memo) {
    // A zero filter can arise below next(), when VFT_CURRENT was the only bit set. Returning here
    // also means that symbols in that operand are not resolved, so undefined ones are not
    // reported.
    if (expr == nullptr || filter == 0) {
        return Set_MakeEmpty();
    }
    Request request{self, symb_table, preserve_time, memo,
                    EnvObject_get_environment(ENV_OBJECT(self))};
    return request.walk(expr, context, filter, time);
}

} // namespace

DependencyBase_ptr DependencyCore_create(BrannocEnv_ptr env, const char* name) {
    auto self = (DependencyBase_ptr)MMalloc(sizeof(DependencyBase));
    // Accepting null keeps a null operand in this walker, where it gives the empty set.
    dependency_base_init(self, env, name, NODE_TYPE_CORE_FIRST, NODE_TYPE_CORE_COUNT, true);
    self->get_dependencies = dependency_core_get_dependencies;
    return self;
}
