/*
 * Cuts a module hierarchy down to the instances, declarations, assignments, constraints and
 * properties that a given set of symbols depends on. The entry function turns the requested names
 * into a worklist and repeats passes over the instance tree until no symbol waits to be processed
 * or declared. A pass copies into a reduced twin of an instance whatever mentions a listed symbol,
 * and the symbols found on the way feed the next pass. The twins stay apart in a map keyed by
 * flattened instance name and are linked into a tree after the last pass. Names are compared as
 * pointers throughout, so they have to be normalised before they enter a set or a map. The rest of
 * the code reads the names from a file or exercises the localiser and the flattener with progress
 * output.
 */
#include "addons/src/addons/hrc/hrc_localize.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/FlatHierarchy.h"
#include "core/compile/compile_flatten.h"
#include "core/compile/symb_table/ResolveSymbol.h"
#include "core/compile/symb_table/SymbCache.h"
#include "core/compile/symb_table/SymbLayer.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/fsm/sexp/SexpFsm.h"
#include "core/hrc/HrcFlattener.h"
#include "core/hrc/HrcNode.h"
#include "core/hrc/HrcVarDependencies.h"
#include "core/hrc/hrc_prefix_utils.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/normalizers/master_normalizer.h"
#include "core/node/printers/master_printer.h"
#include "core/parser/parser_ord.h"
#include "core/utils/error_mgr.h"
#include "core/utils/node_list.h"
#include "core/utils/object.h"
#include "core/utils/stream_mgr.h"

#include <fcntl.h>
#include <map>
#include <set>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// From a symbol to the formals of one instance whose values depend on it. The sets are plain
// handles, which the localiser's destructor releases.
typedef std::map<node_ptr, Set_t> SymbolToFormals;

// Runs its action when the scope ends, an error included.
template <class F> class Finally {
public:
    explicit Finally(F action) : action_(action) {}
    ~Finally() { action_(); }
    // A copy would run the action a second time. The helper below can still return one by value,
    // because C++17 builds the returned object directly in the caller's variable.
    Finally(const Finally&) = delete;
    Finally& operator=(const Finally&) = delete;

private:
    F action_;
};
template <class F> Finally<F> finally(F action) {
    return Finally<F>(action);
}
// Pairs of expression and context already walked. The context is part of the key because the same
// name can resolve to different symbols in two instances.
typedef std::set<std::pair<node_ptr, node_ptr>> Visited;

// The state of one localisation run. Work moves between two sets: a symbol on the worklist pulls
// in the constraints that mention it, while a symbol in to_declare just needs its declaration in a
// copy. The maps below them are memos over the original hierarchy, which the run does not change,
// so their entries stay valid from pass to pass.
struct HrcLocalizer {
    bool follow_variables;
    // Reduced copies by flattened instance name; the root's key is null.
    std::map<node_ptr, HrcNode_ptr> localized_nodes;
    Set_t worklist;
    Set_t to_declare;
    // From the flattened declared name of a define to the name it resolves to, for defines
    // declared below a child instance or a formal. It is filled once, before the first pass.
    std::map<node_ptr, node_ptr> define_names;
    SymbTable_ptr symb_table;
    BrannocEnv_ptr env;
    std::map<HrcNode_ptr, SymbolToFormals> parameter_maps;
    std::map<HrcNode_ptr, Set_t> node_symbols;
    std::map<node_ptr, Set_t> define_symbols;

    // The plain fields are left unset, so whoever creates the object has to assign both sets
    // before anything can end its scope.
    HrcLocalizer() = default;
    HrcLocalizer(const HrcLocalizer&) = delete;
    HrcLocalizer& operator=(const HrcLocalizer&) = delete;
    ~HrcLocalizer() {
        Set_ReleaseSet(worklist);
        Set_ReleaseSet(to_declare);
        for (auto& entry : parameter_maps) {
            for (auto& formals : entry.second) {
                Set_ReleaseSet(formals.second);
            }
        }
        for (auto& entry : node_symbols) {
            Set_ReleaseSet(entry.second);
        }
        for (auto& entry : define_symbols) {
            Set_ReleaseSet(entry.second);
        }
        // Copies left behind by an error, never linked.
        for (auto& entry : localized_nodes) {
            // The entry function empties this map once it has its result, so a finished run
            // destroys nothing here.
            HrcNode_destroy(entry.second);
        }
    }
};

NodeMgr_ptr node_manager(const HrcLocalizer* self) {
    return (NodeMgr_ptr)BrannocEnv_get_value(self->env, ENV_NODE_MGR);
}

// Gives equal expressions the same node, which is what lets the sets, the maps and the == tests of
// this code work on pointers.
node_ptr normalise(BrannocEnv_ptr env, node_ptr n) {
    auto normalizer = (MasterNormalizer_ptr)BrannocEnv_get_value(env, ENV_NODE_NORMALIZER);
    return MasterNormalizer_normalize_node(normalizer, n);
}

bool is_define_like(SymbTable_ptr st, node_ptr s) {
    return SymbTable_is_symbol_define(st, s) || SymbTable_is_symbol_array_define(st, s);
}

// The full name of a local name: x in the context m becomes m.x, and a null context stands for the
// root.
node_ptr flat_name(const HrcLocalizer* self, node_ptr context, node_ptr name) {
    return normalise(self->env, CompileFlatten_concat_contexts(self->env, context, name));
}

// The elements of an iterator as a vector, so that lists can be rebuilt while walked.
std::vector<node_ptr> elements(Oiter it) {
    std::vector<node_ptr> result;
    for (; !Oiter_is_end(it); it = Oiter_next(it)) {
        result.push_back((node_ptr)Oiter_element(it));
    }
    return result;
}

// The set operations hand back a new handle that replaces their first argument, so the result has
// to be stored again. The source is left as it was and still belongs to its owner.
void add_all(Set_t* target, Set_t source) {
    *target = Set_Union(*target, source);
}

// Symbol collection: the symbols an expression depends on, resolved in the context.
Set_t hrc_localize_get_expression_symbols(HrcLocalizer* self, node_ptr expr, node_ptr context,
                                          Visited* visited);

// The symbols behind a define's body, computed once per resolved name. The returned set belongs to
// the memo, so callers must not release it, unlike the sets that the expression walk returns.
Set_t define_body_symbols(HrcLocalizer* self, node_ptr name) {
    auto found = self->define_symbols.find(name);
    if (found != self->define_symbols.end()) {
        return found->second;
    }
    // A table of its own, so that the memo never holds a set cut short by an outer walk.
    Visited own;
    Set_t symbols = hrc_localize_get_expression_symbols(
        self, SymbTable_get_define_body(self->symb_table, name),
        SymbTable_get_define_context(self->symb_table, name), &own);
    self->define_symbols[name] = symbols;
    return symbols;
}

// Walks the operators with a queue and recurses where the context changes or a name leads to
// another expression. A name contributes itself and, for a parameter or a define, also what lies
// behind it. The caller owns the returned set, which is empty for null, for leaves and for
// constants.
Set_t hrc_localize_get_expression_symbols(HrcLocalizer* self, node_ptr expr, node_ptr context,
                                          Visited* visited) {
    Set_t result = Set_MakeEmpty();
    if (expr == nullptr) {
        return result;
    }
    SymbTable_ptr st = self->symb_table;
    expr = normalise(self->env, expr);
    const std::pair<node_ptr, node_ptr> key(expr, context);
    // The symbols of this pair already went into the result of an earlier call that shares the
    // table. An empty answer therefore loses nothing in the outermost union, although this inner
    // result is then incomplete.
    if (visited->count(key) != 0) {
        return result;
    }
    std::vector<node_ptr> queue;
    if (!node_is_leaf(expr) && !SymbTable_is_symbol_constant(st, expr)) {
        queue.push_back(expr);
    }
    // Walked by index because the default case appends to the queue, which would invalidate
    // iterators.
    for (size_t next = 0; next < queue.size(); ++next) {
        node_ptr n = queue[next];
        switch (node_get_type(n)) {
        // An explicit context is appended to the current one, and the body is then resolved below
        // both.
        case CONTEXT: {
            Set_t inner = hrc_localize_get_expression_symbols(
                self, cdr(n), CompileFlatten_concat_contexts(self->env, context, car(n)), visited);
            add_all(&result, inner);
            Set_ReleaseSet(inner);
            break;
        }
        case ARRAY: {
            // An element that resolves to a define of its own counts as one symbol. Otherwise both
            // base and index count: a[i] yields the symbols of a and those of i.
            node_ptr name = ResolveSymbol_get_resolved_name(SymbTable_resolve_symbol(st, n, context));
            if (name != nullptr && is_define_like(st, name)) {
                result = Set_AddMember(result, (Set_Element_t)name);
            } else {
                for (node_ptr child : {car(n), cdr(n)}) {
                    Set_t inner = hrc_localize_get_expression_symbols(self, child, context, visited);
                    add_all(&result, inner);
                    Set_ReleaseSet(inner);
                }
            }
            break;
        }
        case SELF:
            result = Set_AddMember(result, (Set_Element_t)n);
            break;
        case ATOM:
        case DOT: {
            ResolveSymbol_ptr rs = SymbTable_resolve_symbol(st, n, context);
            if (ResolveSymbol_is_constant(rs)) {
                break;
            }
            node_ptr name = ResolveSymbol_get_resolved_name(rs);
            result = Set_AddMember(result, (Set_Element_t)name);
            Set_t inner = nullptr;
            // The actual belongs to the instantiating side, so it is walked in its own context.
            // For a formal p of instance m bound to x + 1, the result gets both m.p and x.
            if (SymbTable_is_symbol_parameter(st, name)) {
                inner = hrc_localize_get_expression_symbols(
                    self, SymbTable_get_actual_parameter(st, name),
                    SymbTable_get_actual_parameter_context(st, name), visited);
            } else if (SymbTable_is_symbol_define(st, name)) {
                // The memo keeps this set, which is why it bypasses the release below.
                add_all(&result, define_body_symbols(self, name));
            } else if (SymbTable_is_symbol_array_define(st, name)) {
                inner = hrc_localize_get_expression_symbols(
                    self, SymbTable_get_array_define_body(st, name),
                    SymbTable_get_array_define_context(st, name), visited);
            }
            if (inner != nullptr) {
                add_all(&result, inner);
                Set_ReleaseSet(inner);
            }
            break;
        }
        default:
            if (!node_is_leaf(n) && !SymbTable_is_symbol_constant(st, n)) {
                for (node_ptr child : {car(n), cdr(n)}) {
                    if (child != nullptr) {
                        queue.push_back(child);
                    }
                }
            }
            break;
        }
    }
    // Entered after the walk, so the table spares repeated walks and plays no part while this one
    // is still running.
    visited->insert(key);
    return result;
}

// Starts with an empty table, so the result is complete for this expression alone; the caller
// releases it.
Set_t expression_symbols(HrcLocalizer* self, node_ptr expr, node_ptr context) {
    Visited visited;
    return hrc_localize_get_expression_symbols(self, expr, context, &visited);
}

// Tells whether car leads one level outwards: from m.x to m, or from a[1] to a.
bool is_name_level(node_ptr n) {
    return n != nullptr &&
           (node_get_type(n) == DOT || node_get_type(n) == ARRAY || node_get_type(n) == CONTEXT);
}

// Symbol test: the symbol is among the expression's and declared, or lies in the context.
bool hrc_localize_is_symbol_in_expression(HrcLocalizer* self, node_ptr symbol, node_ptr expr,
                                          node_ptr context) {
    // The expression is expanded through parameters and defines first, so a formula that reaches
    // the symbol just through a define still counts as mentioning it.
    Set_t symbols = expression_symbols(self, expr, context);
    const bool member = Set_IsMember(symbols, (Set_Element_t)symbol);
    Set_ReleaseSet(symbols);
    if (!member) {
        return false;
    }
    if (SymbTable_is_symbol_declared(self->symb_table, symbol)) {
        return true;
    }
    return is_name_level(symbol) && hrc_prefix_utils_is_subprefix(context, car(symbol));
}

// Looks the node up instead of building a new one, so that the result can serve as a key in the
// pointer-keyed parameter map.
node_ptr self_node(HrcLocalizer* self) {
    return NodeMgr_find_node(node_manager(self), SELF, nullptr, nullptr);
}

// Dependencies of an expression: variables, defines and parameters it reaches, and the formal
// parameters of the instance through which it reaches them.
void hrc_localize_formula_add_dependencies(HrcLocalizer* self, node_ptr expr, node_ptr context,
                                           const SymbolToFormals& parameters,
                                           HrcVarDependencies_ptr record) {
    SymbTable_ptr st = self->symb_table;
    // Each symbol is looked at twice: first for the formals through which it or one of its
    // enclosing instances enters, then for its own kind, which decides where in the record it
    // goes.
    Set_t symbols = expression_symbols(self, expr, context);
    for (Set_Iterator_t it = Set_GetFirstIter(symbols); !Set_IsEndIter(it);
         it = Set_GetNextIter(it)) {
        node_ptr v = (node_ptr)Set_GetMember(symbols, it);
        // The symbol followed by its enclosing contexts, outwards. For m.x the chain is m.x, m and
        // then SELF, which stands for the null context at the end.
        std::vector<node_ptr> chain;
        node_ptr c = v;
        for (;;) {
            chain.push_back(c);
            if (c != nullptr && (node_get_type(c) == DOT || node_get_type(c) == CONTEXT)) {
                c = car(c);
                if (c == nullptr) {
                    chain.push_back(self_node(self));
                    break;
                }
            } else {
                break;
            }
        }
        // Looking up the whole chain catches formals bound to an instance. When p is bound to m,
        // an expression that reaches m.x needs p although m.x itself may not be in the map.
        for (node_ptr name : chain) {
            auto found = parameters.find(name);
            if (found == parameters.end()) {
                continue;
            }
            for (Set_Iterator_t f = Set_GetFirstIter(found->second); !Set_IsEndIter(f);
                 f = Set_GetNextIter(f)) {
                HrcVarDependencies_add_parameter(record, (node_ptr)Set_GetMember(found->second, f),
                                                 name);
            }
        }
        if (SymbTable_is_symbol_var(st, v) || SymbTable_is_symbol_variable_array(st, v)) {
            HrcVarDependencies_add_variable(record, v);
        } else if (SymbTable_is_symbol_parameter(st, v)) {
            HrcVarDependencies_add_parameter(record, v, SymbTable_get_actual_parameter(st, v));
        } else if (SymbTable_is_symbol_define(st, v)) {
            // An element of a define is recorded under the define's base name, so d[1][2] becomes
            // d. The stripping stops early at a level that is an array define itself.
            node_ptr base = v;
            while (node_get_type(base) == ARRAY &&
                   !SymbTable_is_symbol_array_define(st, base)) {
                base = car(base);
            }
            HrcVarDependencies_add_define(record, base);
        } else if (SymbTable_is_symbol_array_define(st, v)) {
            HrcVarDependencies_add_define(record, v);
        } else {
            // A symbol of no known kind ends the run with status 1. The set is released before the
            // exit call, so the loop counts on that call not returning.
            auto streams = (StreamMgr_ptr)BrannocEnv_get_value(self->env, ENV_STREAM_MANAGER);
            auto printer = (MasterPrinter_ptr)BrannocEnv_get_value(self->env, ENV_WFF_PRINTER);
            FILE* err = StreamMgr_get_error_stream(streams);
            std::fprintf(err, "HrcLocalization: Undefined symbol \"");
            print_node(printer, err, v);
            std::fprintf(err, "\"\n");
            Set_ReleaseSet(symbols);
            ErrorMgr_brannoc_exit((ErrorMgr_ptr)BrannocEnv_get_value(self->env, ENV_ERROR_MANAGER),
                                  1);
        }
    }
    Set_ReleaseSet(symbols);
}

// Instance symbols: the flattened names of the instance's variables, parameters and defines.
Set_t hrc_localize_lookup_node_symbols(HrcLocalizer* self, HrcNode_ptr node, node_ptr prefix) {
    // Works for originals and for copies alike; for a copy it tells what has been declared there
    // so far. The caller owns the set.
    Set_t result = Set_MakeEmpty();
    const Oiter lists[] = {
        HrcNode_get_state_variables_iter(node), HrcNode_get_frozen_variables_iter(node),
        HrcNode_get_input_variables_iter(node), HrcNode_get_formal_parameters_iter(node),
        HrcNode_get_defines_iter(node),         HrcNode_get_array_defines_iter(node),
    };
    for (Oiter list : lists) {
        for (node_ptr cell : elements(list)) {
            result = Set_AddMember(result, (Set_Element_t)flat_name(self, prefix, car(cell)));
        }
    }
    return result;
}

// The memo of an original instance's own symbols.
Set_t own_symbols(HrcLocalizer* self, HrcNode_ptr node, node_ptr prefix) {
    // The node alone is a sufficient key, since an instance has one prefix. Copies grow during a
    // run and must not go through this memo, which would keep answering with their first state.
    auto found = self->node_symbols.find(node);
    if (found != self->node_symbols.end()) {
        return found->second;
    }
    Set_t symbols = hrc_localize_lookup_node_symbols(self, node, prefix);
    self->node_symbols[node] = symbols;
    return symbols;
}

// Null is the name of the root, and it is used as such as a prefix and as a map key.
node_ptr instance_name_of(HrcLocalizer* self, HrcNode_ptr node) {
    node_ptr name = hrc_prefix_utils_flatten_instance_name(node);
    return name == nullptr ? nullptr : normalise(self->env, name);
}

// Indexes the instances below the node by flattened name. The node itself is left out, so the
// root's null name never gets an entry when the walk starts there.
void hrc_localize_get_instances_names_recur(HrcLocalizer* self, HrcNode_ptr node,
                                            std::map<node_ptr, HrcNode_ptr>* names) {
    for (Siter it = Slist_first(HrcNode_get_child_hrc_nodes(node)); !Siter_is_end(it);
         it = Siter_next(it)) {
        auto child = (HrcNode_ptr)Siter_element(it);
        (*names)[instance_name_of(self, child)] = child;
        hrc_localize_get_instances_names_recur(self, child, names);
    }
}

// Collects the symbols of the whole subtree, which is what a request naming an instance stands
// for.
void hrc_localize_resolve_instances_rec(HrcLocalizer* self, HrcNode_ptr node, Set_t* symbols) {
    add_all(symbols, own_symbols(self, node, instance_name_of(self, node)));
    for (Siter it = Slist_first(HrcNode_get_child_hrc_nodes(node)); !Siter_is_end(it);
         it = Siter_next(it)) {
        hrc_localize_resolve_instances_rec(self, (HrcNode_ptr)Siter_element(it), symbols);
    }
}

// Define names: defines named below a child instance or a formal parameter, flattened, mapped to
// the names they resolve to.
void hrc_localize_resolve_defines(HrcLocalizer* self, HrcNode_ptr node, node_ptr context) {
    // Children go first, each under its own context. The node then tests its own defines against
    // the names of its children and of its formals.
    std::vector<node_ptr> names;
    for (Siter it = Slist_first(HrcNode_get_child_hrc_nodes(node)); !Siter_is_end(it);
         it = Siter_next(it)) {
        auto child = (HrcNode_ptr)Siter_element(it);
        hrc_localize_resolve_defines(self, child, instance_name_of(self, child));
        names.push_back(normalise(self->env, HrcNode_get_instance_name(child)));
    }
    for (node_ptr cell : elements(HrcNode_get_formal_parameters_iter(node))) {
        names.push_back(normalise(self->env, car(cell)));
    }
    std::vector<node_ptr> defines = elements(HrcNode_get_defines_iter(node));
    for (node_ptr cell : elements(HrcNode_get_array_defines_iter(node))) {
        defines.push_back(cell);
    }
    for (node_ptr name : names) {
        for (node_ptr cell : defines) {
            node_ptr define = normalise(self->env, car(cell));
            bool below = false;
            // Starts one level above the define, so a plain name d has nothing to test, while for
            // p.q.d both p.q and p are compared.
            for (node_ptr c = is_name_level(define) ? car(define) : nullptr; c != nullptr;
                 c = is_name_level(c) ? car(c) : nullptr) {
                if (normalise(self->env, c) == name) {
                    below = true;
                    break;
                }
            }
            if (below) {
                // The key is the name as the declaration spells it and the value is what the
                // symbol table makes of it. When the declarations are copied, the first is turned
                // into the second.
                self->define_names[flat_name(self, context, define)] =
                    ResolveSymbol_get_resolved_name(
                        SymbTable_resolve_symbol(self->symb_table, define, context));
            }
        }
    }
}

// Prefix symbols: the members whose chain of contexts meets the prefix.
Set_t hrc_localize_get_prefix_symbols(HrcLocalizer* self, Set_t symbols, node_ptr prefix) {
    // A symbol is taken by its own instance and by the instances around it: m.n.x is in the result
    // for m.n, for m and for the root. The outer ones need it because their constraints can
    // mention it too.
    Set_t result = Set_MakeEmpty();
    for (Set_Iterator_t it = Set_GetFirstIter(symbols); !Set_IsEndIter(it);
         it = Set_GetNextIter(it)) {
        node_ptr symbol = (node_ptr)Set_GetMember(symbols, it);
        if (!is_name_level(symbol)) {
            continue;
        }
        for (node_ptr c = car(symbol);; c = car(c)) {
            // The comparison comes before the null test on purpose. The root's prefix is null, so
            // a name matches the root just when its chain runs out to null.
            if ((c == nullptr ? nullptr : normalise(self->env, c)) == prefix) {
                result = Set_AddMember(result, (Set_Element_t)symbol);
                break;
            }
            if (c == nullptr || node_get_type(c) == ATOM || node_is_leaf(c)) {
                break;
            }
        }
    }
    return result;
}

// The context of the outermost DOT found when descending through car, with SELF standing for a
// null one. An element m.a[1] gives m, a top-level x gives SELF, and a name without a DOT gives
// null. A CONTEXT node at the top is an internal error.
node_ptr hrc_localize_get_first_subcontext(HrcLocalizer* self, node_ptr symbol) {
    if (node_get_type(symbol) == CONTEXT) {
        ErrorMgr_internal_error((ErrorMgr_ptr)BrannocEnv_get_value(self->env, ENV_ERROR_MANAGER),
                                "reached invalid code in hrc_localize_get_first_subcontext");
    }
    for (node_ptr n = symbol; n != nullptr && node_get_type(n) != ATOM && !node_is_leaf(n);
         n = car(n)) {
        if (node_get_type(n) == DOT) {
            return car(n) == nullptr ? self_node(self) : car(n);
        }
    }
    return nullptr;
}

// Parameter map of an instance: each symbol a formal's value depends on, to the formals.
const SymbolToFormals& hrc_localize_build_parameters_map(HrcLocalizer* self, HrcNode_ptr node,
                                                         node_ptr prefix) {
    auto found = self->parameter_maps.find(node);
    if (found != self->parameter_maps.end()) {
        return found->second;
    }
    SymbolToFormals map;
    // The root is instantiated by nobody, so its map stays empty.
    if (!HrcNode_is_root(node)) {
        for (node_ptr cell : elements(HrcNode_get_formal_parameters_iter(node))) {
            node_ptr formal = normalise(self->env, car(cell));
            // Resolving the formal in the instance's context also expands its actual. With p bound
            // to x + y in instance m, the symbols m.p, x and y each map to the set holding p. The
            // formal is stored under its local name, as the parameter merge looks it up.
            Set_t symbols = expression_symbols(self, formal, prefix);
            for (Set_Iterator_t it = Set_GetFirstIter(symbols); !Set_IsEndIter(it);
                 it = Set_GetNextIter(it)) {
                node_ptr s = (node_ptr)Set_GetMember(symbols, it);
                Set_t& formals = map[s];
                if (formals == nullptr) {
                    formals = Set_MakeEmpty();
                }
                formals = Set_AddMember(formals, (Set_Element_t)formal);
            }
            Set_ReleaseSet(symbols);
        }
    }
    // The set handles pass to the memo with this assignment. The returned reference stays valid
    // when entries for other instances are added, because std::map does not move its elements.
    return self->parameter_maps[node] = map;
}

// The actual value of the formal parameter that the flattened name names, or NULL.
node_ptr hrc_localize_get_actual_par(HrcLocalizer* self, HrcNode_ptr node, node_ptr symbol,
                                     node_ptr prefix) {
    // Formals and actuals correspond by position, and the loop ends with the shorter list. The
    // comparison uses flattened names, so the symbol has to come with its full context.
    std::vector<node_ptr> formals = elements(HrcNode_get_formal_parameters_iter(node));
    std::vector<node_ptr> actuals = elements(HrcNode_get_actual_parameters_iter(node));
    for (size_t i = 0; i < formals.size() && i < actuals.size(); ++i) {
        if (flat_name(self, prefix, car(formals[i])) == symbol) {
            return car(actuals[i]);
        }
    }
    return nullptr;
}

// Localised copies: the copy of the instance under its flattened name, made with the copies of
// its ancestors when missing.
HrcNode_ptr hrc_localize_get_node_from_instance_name(HrcLocalizer* self, HrcNode_ptr node,
                                                     node_ptr prefix) {
    auto found = self->localized_nodes.find(prefix);
    if (found != self->localized_nodes.end()) {
        return found->second;
    }
    // The copy starts as a shell with identity, symbol table, line number, module name and
    // constants. Variables, parameters and constraints are added later, as symbols call for them.
    HrcNode_ptr copy = HrcNode_create(self->env);
    HrcNode_set_instance_name(copy, HrcNode_get_instance_name(node));
    HrcNode_set_symbol_table(copy, HrcNode_get_symbol_table(node));
    HrcNode_set_lineno(copy, HrcNode_get_lineno(node));
    // Two instances of one module can keep different parts of it, so a copy other than the root's
    // gets a module name made for its instance.
    HrcNode_set_name(copy, HrcNode_is_root(node) ? HrcNode_get_crude_name(node)
                                                 : hrc_prefix_utils_assign_module_name(node, prefix));
    Olist_ptr constants = Olist_create();
    for (node_ptr c : elements(HrcNode_get_constants_iter(node))) {
        Olist_append(constants, c);
    }
    HrcNode_replace_constants(copy, constants);
    // Registered before the ancestors are visited; an ancestor that already has a copy ends the
    // climb.
    self->localized_nodes[prefix] = copy;
    HrcNode_ptr parent = HrcNode_get_parent(node);
    if (parent != nullptr) {
        // The parent's key is the prefix without its last level: m.n leads to m, and m leads to
        // null. Having the ancestors in the map is what later lets every copy be reached from the
        // root.
        hrc_localize_get_node_from_instance_name(self, parent,
                                                 prefix == nullptr ? nullptr : car(prefix));
    }
    return copy;
}

// The identifiers of an actual value, qualified in the context.
void hrc_localize_get_identifiers_from_expr(HrcLocalizer* self, node_ptr expr, node_ptr context,
                                            Set_t* result) {
    // Unlike the dependency walk, this stops at the names themselves and does not look behind
    // defines or parameters; those symbols are followed up when the names are processed. Constants
    // are dropped.
    if (expr == nullptr || node_is_leaf(expr)) {
        return;
    }
    switch (node_get_type(expr)) {
    case CONTEXT:
    case SELF:
    case ATOM:
    case DOT: {
        ResolveSymbol_ptr rs = SymbTable_resolve_symbol(self->symb_table, expr, context);
        if (!ResolveSymbol_is_constant(rs)) {
            *result = Set_AddMember(*result, (Set_Element_t)ResolveSymbol_get_resolved_name(rs));
        }
        return;
    }
    default:
        hrc_localize_get_identifiers_from_expr(self, car(expr), context, result);
        hrc_localize_get_identifiers_from_expr(self, cdr(expr), context, result);
    }
}

// Parameter merge: the pairs of the instance the copy keeps, needs for the symbol, or the record
// names; the identifiers of the actuals newly copied are returned.
Set_t hrc_localize_merge_parameters(HrcLocalizer* self, HrcNode_ptr node, HrcNode_ptr copy,
                                    node_ptr prefix, node_ptr symbol,
                                    HrcVarDependencies_ptr record) {
    // The lists are rebuilt from the original in its order, so formals and actuals stay parallel
    // however the needs arrive. With formals p, q, r, a copy that has r and now needs p ends with
    // p, r. The caller owns the returned set.
    NodeMgr_ptr nodes = node_manager(self);
    Set_t added = Set_MakeEmpty();
    // Formals are stored under local names, so the instance's prefix is taken off the symbol
    // first.
    node_ptr local = symbol == nullptr ? nullptr
                                       : normalise(self->env, hrc_prefix_utils_remove_context(
                                                                  nodes, symbol, prefix));
    std::vector<node_ptr> formals = elements(HrcNode_get_formal_parameters_iter(node));
    std::vector<node_ptr> actuals = elements(HrcNode_get_actual_parameters_iter(node));
    Olist_ptr new_formals = Olist_create();
    Olist_ptr new_actuals = Olist_create();
    // Actuals are written in the scope of the instantiating module, so their names are resolved
    // one level up.
    node_ptr parent_context = prefix == nullptr ? nullptr : car(prefix);
    for (size_t i = 0; i < formals.size() && i < actuals.size(); ++i) {
        node_ptr formal = car(formals[i]);
        const bool kept = HrcNode_find_formal_parameter(copy, formal) != nullptr;
        // Wanted either because the symbol is this very formal or because a copied formula reached
        // something through it.
        const bool needed =
            (local != nullptr && normalise(self->env, formal) == local) ||
            HrcVarDependencies_has_formal_parameter(record, normalise(self->env, formal));
        if (!kept && !needed) {
            continue;
        }
        Olist_append(new_formals, NodeMgr_new_node(nodes, CONS, formal, cdr(formals[i])));
        Olist_append(new_actuals, NodeMgr_new_node(nodes, CONS, car(actuals[i]), cdr(actuals[i])));
        // The identifiers of a pair the copy already had were reported when it was first copied.
        if (!kept) {
            hrc_localize_get_identifiers_from_expr(self, car(actuals[i]), parent_context, &added);
        }
    }
    HrcNode_replace_formal_parameters(copy, new_formals);
    HrcNode_replace_actual_parameters(copy, new_actuals);
    return added;
}

// Takes ownership of the set. Defines are followed in either mode, because their bodies need
// further symbols. Variables are followed when the caller asked for that and are otherwise just
// declared. A name that is neither followed nor declared is dropped.
void hrc_localize_process_added_parameters(HrcLocalizer* self, Set_t added) {
    SymbTable_ptr st = self->symb_table;
    for (Set_Iterator_t it = Set_GetFirstIter(added); !Set_IsEndIter(it);
         it = Set_GetNextIter(it)) {
        node_ptr s = (node_ptr)Set_GetMember(added, it);
        if (self->follow_variables || is_define_like(st, s)) {
            self->worklist = Set_AddMember(self->worklist, (Set_Element_t)s);
        } else if (SymbTable_is_symbol_declared(st, s)) {
            self->to_declare = Set_AddMember(self->to_declare, (Set_Element_t)s);
        }
    }
    Set_ReleaseSet(added);
}

// Copies the assignments of one kind whose left side reaches the symbol, and records what they
// depend on.
void hrc_localize_process_assigns_list(HrcLocalizer* self, HrcNode_ptr node, HrcNode_ptr copy,
                                       node_ptr prefix, node_ptr symbol, int kind,
                                       const SymbolToFormals& parameters,
                                       HrcVarDependencies_ptr record) {
    Oiter list = kind == INVAR       ? HrcNode_get_invar_assign_exprs_iter(node)
                 : kind == SMALLINIT ? HrcNode_get_init_assign_exprs_iter(node)
                                     : HrcNode_get_next_assign_exprs_iter(node);
    NodeMgr_ptr nodes = node_manager(self);
    for (node_ptr assign : elements(list)) {
        // The left side decides: y alone does not bring in x := y + 1, but x does. The copy is
        // asked as well, because several symbols and several passes can lead to the same
        // assignment.
        if (!hrc_localize_is_symbol_in_expression(self, symbol, car(assign), prefix) ||
            !HrcNode_can_declare_assign(copy, car(assign), kind)) {
            continue;
        }
        node_ptr cell = NodeMgr_new_node(nodes, node_get_type(assign), car(assign), cdr(assign));
        if (kind == INVAR) {
            HrcNode_add_invar_assign_expr(copy, cell);
        } else if (kind == SMALLINIT) {
            HrcNode_add_init_assign_expr(copy, cell);
        } else {
            HrcNode_add_next_assign_expr(copy, cell);
        }
        // Both sides are recorded, so x := y + 1 contributes x and y.
        hrc_localize_formula_add_dependencies(self, assign, prefix, parameters, record);
    }
}

// One kind of constraint or property, with the functions that read and replace its list in a node.
struct ConstraintList {
    // Used to pick out COMPASSION, whose entries need their own comparison and replacement.
    int kind;
    Oiter (*get)(const HrcNode_ptr);
    void (*replace)(HrcNode_ptr, Olist_ptr);
    // Set when the entries are property cells that hold the formula in their car, and clear when
    // the entry is the formula itself.
    bool property;
};

// The lists visited for each new symbol. A further kind of constraint takes part in localisation
// once it has a row here.
const ConstraintList constraint_lists[] = {
    {INIT, HrcNode_get_init_exprs_iter, HrcNode_replace_init_exprs, false},
    {TRANS, HrcNode_get_trans_exprs_iter, HrcNode_replace_trans_exprs, false},
    {INVAR, HrcNode_get_invar_exprs_iter, HrcNode_replace_invar_exprs, false},
    {COMPASSION, HrcNode_get_compassion_exprs_iter, HrcNode_replace_compassion_exprs, false},
    {JUSTICE, HrcNode_get_justice_exprs_iter, HrcNode_replace_justice_exprs, false},
    {SPEC, HrcNode_get_ctl_properties_iter, HrcNode_replace_ctl_properties, true},
    {LTLSPEC, HrcNode_get_ltl_properties_iter, HrcNode_replace_ltl_properties, true},
    {PSLSPEC, HrcNode_get_psl_properties_iter, HrcNode_replace_psl_properties, true},
    {INVARSPEC, HrcNode_get_invar_properties_iter, HrcNode_replace_invar_properties, true},
    {COMPUTE, HrcNode_get_compute_properties_iter, HrcNode_replace_compute_properties, true},
};

// The copy's COMPASSION list: copies of the pairs, which the copy owns.
void hrc_localize_replace_compassion(HrcLocalizer* self, HrcNode_ptr copy,
                                     const std::vector<node_ptr>& pairs) {
    Olist_ptr list = Olist_create();
    for (node_ptr pair : pairs) {
        Olist_append(list, NodeMgr_new_node(node_manager(self), CONS, car(pair), cdr(pair)));
    }
    HrcNode_replace_compassion_exprs(copy, list);
}

void hrc_localize_process_constraints_list(HrcLocalizer* self, HrcNode_ptr node,
                                           HrcNode_ptr copy, node_ptr prefix, node_ptr symbol,
                                           const ConstraintList& kind,
                                           const SymbolToFormals& parameters,
                                           HrcVarDependencies_ptr record) {
    // The copy's list is rebuilt in the original's order instead of being appended to. If the
    // original has A, B, C, the copy has C and the symbol occurs in A, the copy ends with A, C.
    std::vector<node_ptr> entries = elements(kind.get(node));
    std::vector<node_ptr> present = elements(kind.get(copy));
    std::vector<bool> mentions(entries.size(), false);
    for (size_t i = 0; i < entries.size(); ++i) {
        node_ptr formula = kind.property ? car(entries[i]) : entries[i];
        if (hrc_localize_is_symbol_in_expression(self, symbol, formula, prefix)) {
            mentions[i] = true;
            // Dependencies are recorded even for an entry the copy already has. That repeats work
            // but adds no endless work, because symbols already processed are taken off the
            // worklist between passes.
            hrc_localize_formula_add_dependencies(self, formula, prefix, parameters, record);
        }
    }
    std::vector<node_ptr> rebuilt;
    for (size_t i = 0; i < entries.size(); ++i) {
        bool has = false;
        for (node_ptr p : present) {
            // Most kinds share their entries with the original and compare by pointer. The copy's
            // COMPASSION pairs are new cells, so they are recognised by their two halves.
            if (p == entries[i] || (kind.kind == COMPASSION && car(p) == car(entries[i]) &&
                                    cdr(p) == cdr(entries[i]))) {
                has = true;
                break;
            }
        }
        if (has || mentions[i]) {
            rebuilt.push_back(entries[i]);
        }
    }
    if (kind.kind == COMPASSION) {
        hrc_localize_replace_compassion(self, copy, rebuilt);
        return;
    }
    Olist_ptr list = Olist_create();
    for (node_ptr e : rebuilt) {
        Olist_append(list, e);
    }
    kind.replace(copy, list);
}

// Appends a declaration cell unless the copy has an equal one.
void hrc_localize_insert_symbol(HrcLocalizer* self, HrcNode_ptr copy, node_ptr cell,
                                Oiter (*get)(const HrcNode_ptr),
                                void (*add)(HrcNode_ptr, node_ptr)) {
    // The copy holds cells of its own, so equality is judged by name and content and not by the
    // address of the cell.
    for (node_ptr present : elements(get(copy))) {
        if (car(present) == car(cell) && cdr(present) == cdr(cell)) {
            return;
        }
    }
    add(copy, NodeMgr_new_node(node_manager(self), node_get_type(cell), car(cell), cdr(cell)));
}

// Moves declarations from the original to the copy for those waiting symbols that belong to this
// instance or have just been processed for it. An instance with nothing to declare returns early
// and gets no copy from here.
void declare_symbols(HrcLocalizer* self, HrcNode_ptr node, node_ptr prefix, Set_t new_symbols) {
    SymbTable_ptr st = self->symb_table;
    NodeMgr_ptr nodes = node_manager(self);
    Set_t declared = Set_Copy(self->to_declare);
    // Works on a duplicate, since the intersection replaces its first argument and to_declare is
    // still needed.
    declared = Set_Intersection(declared, own_symbols(self, node, prefix));
    for (Set_Iterator_t it = Set_GetFirstIter(new_symbols); !Set_IsEndIter(it);
         it = Set_GetNextIter(it)) {
        node_ptr s = (node_ptr)Set_GetMember(new_symbols, it);
        if (Set_IsMember(self->to_declare, (Set_Element_t)s)) {
            declared = Set_AddMember(declared, (Set_Element_t)s);
        }
    }
    // Taken off before the cells are searched, so a symbol leaves the set even if this instance
    // has no cell for it. The root can clear m.x in this way; m puts it back when it processes the
    // symbol itself, because children receive the same work.
    self->to_declare = Set_Difference(self->to_declare, declared);
    if (Set_IsEmpty(declared)) {
        Set_ReleaseSet(declared);
        return;
    }
    HrcNode_ptr copy = hrc_localize_get_node_from_instance_name(self, node, prefix);
    // Serves here to sort the symbols into defines, parameters and variables, which the lists
    // below then consult.
    HrcVarDependencies_ptr record = HrcVarDependencies_create(nodes);
    auto release = finally([&] { HrcVarDependencies_destroy(record); });
    for (Set_Iterator_t it = Set_GetFirstIter(declared); !Set_IsEndIter(it);
         it = Set_GetNextIter(it)) {
        node_ptr v = (node_ptr)Set_GetMember(declared, it);
        node_ptr local =
            node_get_type(v) == DOT ? hrc_prefix_utils_remove_context(nodes, v, prefix) : v;
        if (is_define_like(st, v)) {
            HrcVarDependencies_add_define(record, v);
        } else if (HrcNode_find_formal_parameter(node, local) != nullptr) {
            // No actual is needed: the merge at the end looks for the formal's name and takes the
            // value from the original.
            HrcVarDependencies_add_parameter(record, normalise(self->env, local), nullptr);
        } else {
            HrcVarDependencies_add_variable(record, v);
        }
    }
    Set_ReleaseSet(declared);
    Set_t variables = HrcVarDependencies_get_variables_set(record);
    Set_t defines = HrcVarDependencies_get_defines_set(record);
    // One kind of declaration; the flag chooses between the record's defines and its variables.
    struct Declared {
        Oiter (*get)(const HrcNode_ptr);
        void (*add)(HrcNode_ptr, node_ptr);
        bool define;
    };
    const Declared lists[] = {
        {HrcNode_get_state_variables_iter, HrcNode_add_state_variable, false},
        {HrcNode_get_input_variables_iter, HrcNode_add_input_variable, false},
        {HrcNode_get_frozen_variables_iter, HrcNode_add_frozen_variable, false},
        {HrcNode_get_defines_iter, HrcNode_add_define, true},
        {HrcNode_get_array_defines_iter, HrcNode_add_array_define, true},
    };
    for (const Declared& list : lists) {
        for (node_ptr cell : elements(list.get(node))) {
            node_ptr name = flat_name(self, prefix, car(cell));
            // The record holds resolved names, while the cell carries the name as declared.
            // Without the translation, a define declared below a child or a formal would not be
            // found in the set.
            if (list.define) {
                auto translated = self->define_names.find(name);
                if (translated != self->define_names.end()) {
                    name = translated->second;
                }
            }
            if (Set_IsMember(list.define ? defines : variables, (Set_Element_t)name)) {
                hrc_localize_insert_symbol(self, copy, cell, list.get, list.add);
            }
        }
    }
    // No single symbol is passed, so the record alone and the pairs already kept decide which
    // parameters the copy has.
    hrc_localize_process_added_parameters(
        self, hrc_localize_merge_parameters(self, node, copy, prefix, nullptr, record));
}

// Brings one symbol into the copy of an instance. The assignments and constraints that mention it
// are copied first and fill the record; the record then yields the symbols for the next pass and
// the parameters to keep.
void process_new_symbol(HrcLocalizer* self, HrcNode_ptr node, HrcNode_ptr copy, node_ptr prefix,
                        node_ptr s, const SymbolToFormals& parameters) {
    SymbTable_ptr st = self->symb_table;
    HrcVarDependencies_ptr record = HrcVarDependencies_create(node_manager(self));
    auto release = finally([&] { HrcVarDependencies_destroy(record); });
    const bool define = is_define_like(st, s);
    // A formal counts here just when this instance itself declares it and it has an actual.
    const bool formal = hrc_localize_get_actual_par(self, node, s, prefix) != nullptr;
    // A plain formal is no declaration cell: it reaches the copy through the merge below, together
    // with its actual.
    if (define || !formal) {
        self->to_declare = Set_AddMember(self->to_declare, (Set_Element_t)s);
    }
    for (int kind : {INVAR, SMALLINIT, NEXT}) {
        hrc_localize_process_assigns_list(self, node, copy, prefix, s, kind, parameters, record);
    }
    for (const ConstraintList& kind : constraint_lists) {
        hrc_localize_process_constraints_list(self, node, copy, prefix, s, kind, parameters,
                                              record);
    }
    // A define also depends on its own body. The name is already complete, so it is resolved in
    // the null context.
    if (define) {
        hrc_localize_formula_add_dependencies(self, s, nullptr, parameters, record);
    }
    // The sets fetched from the record stay its property; they are merged from and not released
    // here.
    self->worklist = Set_Union(self->worklist, HrcVarDependencies_get_defines_set(record));
    if (self->follow_variables) {
        self->worklist = Set_Union(self->worklist, HrcVarDependencies_get_variables_set(record));
    } else {
        // Without following, a variable is declared but the constraints on it are not pulled in,
        // so it is left freer than in the full model.
        self->to_declare =
            Set_Union(self->to_declare, HrcVarDependencies_get_variables_set(record));
    }
    hrc_localize_process_added_parameters(
        self, hrc_localize_merge_parameters(self, node, copy, prefix, formal ? s : nullptr,
                                            record));
}

// One pass over an instance and its subtree.
void hrc_localize_hierarchy_rec(HrcLocalizer* self, HrcNode_ptr node) {
    // On entry the worklist holds the symbols of this pass, and on return it holds those
    // discovered in the subtree. The instance handles its own symbols first and then passes the
    // same input to its children.
    node_ptr prefix = instance_name_of(self, node);
    Set_t work = self->worklist;
    // Discoveries go into a fresh set, so that the set being iterated does not change under the
    // loops.
    self->worklist = Set_MakeEmpty();
    Set_t prefix_symbols = nullptr;
    // The lambda refers to the variables and not to their values, so it releases whatever handles
    // they hold at the end, after the reassignments below.
    auto release = finally([&] {
        Set_ReleaseSet(work);
        Set_ReleaseSet(prefix_symbols);
    });
    prefix_symbols = hrc_localize_get_prefix_symbols(self, work, prefix);
    const SymbolToFormals& parameters = hrc_localize_build_parameters_map(self, node, prefix);
    for (Set_Iterator_t it = Set_GetFirstIter(work); !Set_IsEndIter(it);
         it = Set_GetNextIter(it)) {
        node_ptr s = (node_ptr)Set_GetMember(work, it);
        node_ptr sub = hrc_localize_get_first_subcontext(self, s);
        // A symbol from outside concerns this instance when it enters through a formal, either by
        // itself or through its enclosing instance. With p bound to k, the symbol k.x is taken
        // because k is in the map.
        if (parameters.count(s) != 0 || (sub != nullptr && parameters.count(sub) != 0)) {
            prefix_symbols = Set_AddMember(prefix_symbols, (Set_Element_t)s);
        }
    }
    // What the copy already declares was handled in an earlier pass and is left out.
    auto found = self->localized_nodes.find(prefix);
    if (found != self->localized_nodes.end()) {
        Set_t present = hrc_localize_lookup_node_symbols(self, found->second, prefix);
        prefix_symbols = Set_Difference(prefix_symbols, present);
        Set_ReleaseSet(present);
    }
    // A second name for the same handle; the guard above releases it once.
    Set_t new_symbols = prefix_symbols;
    if (!Set_IsEmpty(new_symbols)) {
        HrcNode_ptr copy = hrc_localize_get_node_from_instance_name(self, node, prefix);
        for (Set_Iterator_t it = Set_GetFirstIter(new_symbols); !Set_IsEndIter(it);
             it = Set_GetNextIter(it)) {
            process_new_symbol(self, node, copy, prefix, (node_ptr)Set_GetMember(new_symbols, it),
                               parameters);
        }
    }
    // Called even without new symbols, because another instance may have asked for a variable that
    // this one declares.
    declare_symbols(self, node, prefix, new_symbols);
    // The instance's own discoveries are set aside while the children use the worklist field. They
    // are not shown to the children in this pass; the next one starts at the root and reaches the
    // whole tree with them.
    Set_t additions = self->worklist;
    self->worklist = nullptr;
    auto release_additions = finally([&] { Set_ReleaseSet(additions); });
    for (Siter it = Slist_first(HrcNode_get_child_hrc_nodes(node)); !Siter_is_end(it);
         it = Siter_next(it)) {
        // Every child gets its own duplicate, since the recursion takes over the set it finds and
        // releases it.
        self->worklist = Set_Copy(work);
        hrc_localize_hierarchy_rec(self, (HrcNode_ptr)Siter_element(it));
        additions = Set_Union(additions, self->worklist);
        Set_ReleaseSet(self->worklist);
        self->worklist = nullptr;
    }
    self->worklist = additions;
    // Ownership has passed to the worklist, so the guard must no longer release this set.
    additions = nullptr;
}

// Links the copies as their originals are linked.
void hrc_localize_connect_hierarchy(HrcLocalizer* self, HrcNode_ptr node, HrcNode_ptr copy) {
    // Children are kept newest first; walking them oldest first keeps that order in the copy.
    std::vector<HrcNode_ptr> children;
    for (Siter it = Slist_first(HrcNode_get_child_hrc_nodes(node)); !Siter_is_end(it);
         it = Siter_next(it)) {
        children.insert(children.begin(), (HrcNode_ptr)Siter_element(it));
    }
    for (HrcNode_ptr child : children) {
        auto found = self->localized_nodes.find(instance_name_of(self, child));
        // Skipping the whole subtree is right, because a copy is never made without copies of its
        // ancestors: no copy here means none below.
        if (found == self->localized_nodes.end()) {
            continue;
        }
        HrcNode_set_parent(found->second, copy);
        HrcNode_add_child_hrc_node(copy, found->second);
        hrc_localize_connect_hierarchy(self, child, found->second);
    }
}

} // namespace

// Returns a new hierarchy that the caller has to destroy, or null when no requested symbol led to
// a copy. The names are read and stay with the caller, and the original hierarchy keeps its
// contents.
HrcNode_ptr hrc_localize_localize_hierarchy(HrcNode_ptr root, Set_t names, bool follow_variables) {
    HrcLocalizer self;
    self.follow_variables = follow_variables;
    self.symb_table = HrcNode_get_symbol_table(root);
    self.env = EnvObject_get_environment(ENV_OBJECT(root));
    self.worklist = Set_MakeEmpty();
    self.to_declare = Set_MakeEmpty();
    for (Set_Iterator_t it = Set_GetFirstIter(names); !Set_IsEndIter(it);
         it = Set_GetNextIter(it)) {
        // The caller's names may be different nodes for the same symbol, so they are normalised
        // before any comparison.
        self.worklist = Set_AddMember(self.worklist,
                                      (Set_Element_t)normalise(self.env, (node_ptr)Set_GetMember(names, it)));
    }
    hrc_localize_resolve_defines(&self, root, nullptr);

    std::map<node_ptr, HrcNode_ptr> instances;
    hrc_localize_get_instances_names_recur(&self, root, &instances);
    Set_t instance_symbols = Set_MakeEmpty();
    for (const auto& instance : instances) {
        // A name that denotes an instance is replaced by the symbols declared in its subtree.
        // Asking for m with variables x and y is the same as asking for m.x and m.y.
        if (Set_IsMember(self.worklist, (Set_Element_t)instance.first)) {
            self.worklist = Set_RemoveMember(self.worklist, (Set_Element_t)instance.first);
            hrc_localize_resolve_instances_rec(&self, instance.second, &instance_symbols);
        }
    }
    Set_t work = Set_MakeEmpty();
    for (Set_Iterator_t it = Set_GetFirstIter(self.worklist); !Set_IsEndIter(it);
         it = Set_GetNextIter(it)) {
        node_ptr s = (node_ptr)Set_GetMember(self.worklist, it);
        // Declarations and memos go by the array, so a requested element such as a[1][2] is
        // reduced to a.
        while (s != nullptr && node_get_type(s) == ARRAY) {
            s = car(s);
        }
        work = Set_AddMember(work, (Set_Element_t)s);
    }
    Set_ReleaseSet(self.worklist);
    // The union takes over the stripped set, while the instance symbols remain a separate set that
    // is released next.
    self.worklist = Set_Union(work, instance_symbols);
    Set_ReleaseSet(instance_symbols);

    Set_t processed = Set_MakeEmpty();
    Set_t waiting = nullptr;
    auto release = finally([&] {
        Set_ReleaseSet(processed);
        Set_ReleaseSet(waiting);
    });
    while (!Set_IsEmpty(self.worklist) || !Set_IsEmpty(self.to_declare)) {
        // Recorded before the pass, which consumes the worklist. Subtracting this set afterwards
        // keeps a symbol from being scheduled twice, so mutually dependent variables such as x :=
        // y and y := x do not keep the loop going.
        processed = Set_Union(processed, self.worklist);
        // A symbol waiting for its declaration through a whole pass is declared by no instance:
        // it is dropped, so that the loop ends.
        waiting = Set_Copy(self.to_declare);
        hrc_localize_hierarchy_rec(&self, root);
        // If x was waiting before the pass and y was added during it, a leftover x is dropped here
        // while y gets the next pass.
        self.to_declare = Set_Difference(self.to_declare, waiting);
        Set_ReleaseSet(waiting);
        waiting = nullptr;
        self.worklist = Set_Difference(self.worklist, processed);
    }
    HrcNode_ptr result = nullptr;
    // The root's copy is there whenever any copy is, since making a copy also makes those of its
    // ancestors.
    auto found = self.localized_nodes.find(nullptr);
    if (found != self.localized_nodes.end()) {
        result = found->second;
        hrc_localize_connect_hierarchy(&self, root, result);
        // The new root receives the constants of the whole symbol table in place of those copied
        // from the old root. Constants that are not plain or dotted names, such as numbers, are
        // skipped.
        Olist_ptr constants = Olist_create();
        SymbTableIter iter;
        for (SymbTable_gen_iter(self.symb_table, &iter, STT_CONSTANT);
             !SymbTable_iter_is_end(self.symb_table, &iter);
             SymbTable_iter_next(self.symb_table, &iter)) {
            node_ptr c = SymbTable_iter_get_symbol(self.symb_table, &iter);
            if (node_get_type(c) == ATOM || node_get_type(c) == DOT) {
                Olist_append(constants, c);
            }
        }
        HrcNode_replace_constants(result, constants);
    }
    // The copies now belong to the new root.
    self.localized_nodes.clear();
    return result;
}

// Reads the symbols to keep from a file in the variable ordering format. The stream is not closed
// here. An error is passed on to the caller after the clean-up, and the result follows the rules
// of the function above, null included.
HrcNode_ptr Hrc_localize_hierarchy_with_vars_file(BrannocEnv_ptr env, HrcNode_ptr root, FILE* file,
                                                  bool follow_variables) {
    ParserOrd_ptr parser = ParserOrd_create(env);
    Set_t names = Set_MakeEmpty();
    try {
        ParserOrd_parse_from_file(parser, file);
        // The names are put into a set of their own while the parser still exists, because the
        // localisation runs after it is destroyed.
        names = Set_AddMembersFromList(names, ParserOrd_get_vars_list(parser));
    } catch (...) {
        ParserOrd_destroy(parser);
        throw;
    }
    ParserOrd_destroy(parser);
    HrcNode_ptr result = nullptr;
    try {
        result = hrc_localize_localize_hierarchy(root, names, follow_variables);
    } catch (...) {
        Set_ReleaseSet(names);
        throw;
    }
    Set_ReleaseSet(names);
    return result;
}

namespace {

// All subsets of the set, size by size, each once.
void find_combinations_rec(Set_t set, int size, std::vector<Set_t>* result) {
    // Yields the subsets of exactly the given size, by adding one member to each subset that is
    // one smaller. Size 0 gives the empty set alone. The caller owns the sets in the result.
    if (size == 0) {
        result->push_back(Set_MakeEmpty());
        return;
    }
    std::vector<Set_t> smaller;
    find_combinations_rec(set, size - 1, &smaller);
    for (Set_Iterator_t it = Set_GetFirstIter(set); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
        Set_Element_t member = Set_GetMember(set, it);
        for (Set_t subset : smaller) {
            if (Set_IsMember(subset, member)) {
                continue;
            }
            // The smaller subset is extended as a duplicate, since it is needed again for the
            // other members.
            Set_t grown = Set_AddMember(Set_Copy(subset), member);
            bool seen = false;
            for (Set_t other : *result) {
                // The same subset arises once for each of its members: {a, b} comes from {b} plus
                // a and again from {a} plus b. The second one is released.
                if (Set_Equals(other, grown)) {
                    seen = true;
                    break;
                }
            }
            if (seen) {
                Set_ReleaseSet(grown);
            } else {
                result->push_back(grown);
            }
        }
    }
    for (Set_t subset : smaller) {
        Set_ReleaseSet(subset);
    }
}

// Callback for printing a set; the extra argument carries the printer.
void print_member(FILE* file, Set_Element_t element, void* arg) {
    print_node((MasterPrinter_ptr)arg, file, (node_ptr)element);
}

// Localises the hierarchy for every non-empty set of variables of the "model" layer. The number of
// runs doubles with each variable: 3 variables give 7 subsets and 10 give 1023, so this suits
// small models.
void test_powerset(BrannocEnv_ptr env, HrcNode_ptr root, FILE* err) {
    std::fprintf(err, "Localization on powerset:\n");
    auto st = (SymbTable_ptr)BrannocEnv_get_value(env, ENV_SYMB_TABLE);
    auto printer = (MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER);
    Set_t variables = Set_MakeEmpty();
    SymbLayer_ptr layer = SymbTable_get_layer(st, "model");
    // Without that layer the set stays empty and the loop below does not run.
    if (layer != nullptr) {
        SymbLayerIter iter;
        for (SymbLayer_gen_iter(layer, &iter, STT_VAR); !SymbLayer_iter_is_end(layer, &iter);
             SymbLayer_iter_next(layer, &iter)) {
            variables = Set_AddMember(variables,
                                      (Set_Element_t)SymbLayer_iter_get_symbol(layer, &iter));
        }
    }
    const int size = Set_GiveCardinality(variables);
    for (int k = 1; k <= size; ++k) {
        std::vector<Set_t> subsets;
        find_combinations_rec(variables, k, &subsets);
        for (Set_t subset : subsets) {
            std::fprintf(err, "Testing localizer on subset ");
            Set_PrintSet(printer, err, subset, print_member, printer);
            std::fprintf(err, ": ");
            HrcNode_ptr localized = hrc_localize_localize_hierarchy(root, subset, true);
            if (localized != nullptr) {
                // The reduced hierarchy is compiled into a symbol table of its own, so that its
                // declarations do not meet those of the original model or of the previous subset.
                SymbTable_ptr table = SymbTable_create(env);
                SexpFsm_ptr fsm = HrcToSexpFsm(env, localized, table, nullptr);
                SexpFsm_destroy(fsm);
                SymbTable_destroy(table);
            }
            // Says that localisation and compilation came back without an error; the resulting
            // machine is not compared with anything.
            std::fprintf(err, "OK\n");
            if (localized != nullptr) {
                HrcNode_destroy_recur(localized);
            }
        }
        for (Set_t subset : subsets) {
            Set_ReleaseSet(subset);
        }
    }
    Set_ReleaseSet(variables);
}

} // namespace

// Runs either the subset test or four steps on the hierarchy of the environment. Progress goes to
// the error stream, where a step's missing OK shows how far the run came. The path matters just
// for the last step.
void Hrc_Localize_test_hrc_localization(BrannocEnv_ptr env, bool powerset, const char* path) {
    auto streams = (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
    FILE* err = StreamMgr_get_error_stream(streams);
    auto root = (HrcNode_ptr)BrannocEnv_get_value(env, ENV_HRC_HIERARCHY);
    if (powerset) {
        test_powerset(env, root, err);
        std::fprintf(err, "OK\n");
        return;
    }
    // The steps build separate symbol tables, because each declares the same model again.
    std::fprintf(err, "Step 1 (FH creation): ");
    {
        SymbTable_ptr table = SymbTable_create(env);
        FlatHierarchy_ptr flat = HrcToFlatHierarchy(env, root, table, nullptr);
        FlatHierarchy_destroy(flat);
        SymbTable_destroy(table);
    }
    std::fprintf(err, "OK\n");
    std::fprintf(err, "Step 2 (SEXPFSM creation): ");
    {
        SymbTable_ptr table = SymbTable_create(env);
        SexpFsm_destroy(HrcToSexpFsm(env, root, table, nullptr));
        SymbTable_destroy(table);
    }
    std::fprintf(err, "OK\n");
    std::fprintf(err, "Step 3 (ST population): ");
    {
        SymbTable_ptr table = SymbTable_create(env);
        HrcFlattener_ptr flattener = HrcFlattener_create(env, root, table, nullptr);
        HrcFlattener_populate_symbol_table(flattener);
        HrcFlattener_destroy(flattener);
        SymbTable_destroy(table);
    }
    std::fprintf(err, "OK\n");
    std::fprintf(err, "Step 4 (FH dumping): ");
    // Without a path the model is written to the error stream, between the step's title and its
    // OK.
    FILE* out = err;
    if (path != nullptr) {
        // The path names the output itself, never a link to elsewhere.
        int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
        out = fd < 0 ? nullptr : fdopen(fd, "w");
        if (out == nullptr) {
            // When fdopen fails, the descriptor is still open and has to be closed by hand; when
            // open failed, there is none to close.
            if (fd >= 0) {
                close(fd);
            }
            std::fprintf(err, "\nCannot open file \"%s\" for writing\n", path);
            return;
        }
    }
    SymbTable_ptr table = SymbTable_create(env);
    HrcFlattener_ptr flattener = HrcFlattener_create(env, root, table, nullptr);
    HrcFlattener_flatten_hierarchy(flattener);
    HrcFlattener_write_flatten_model(flattener, out);
    // Fetched before the flattener goes away and destroyed separately after it. The symbol table
    // goes last, as the structures before it were built on it.
    FlatHierarchy_ptr flat = HrcFlattener_get_flat_hierarchy(flattener);
    HrcFlattener_destroy(flattener);
    if (flat != nullptr) {
        FlatHierarchy_destroy(flat);
    }
    SymbTable_destroy(table);
    // The error stream is shared with the rest of the program, so just a file opened here is
    // closed.
    if (out != err) {
        std::fclose(out);
    }
    std::fprintf(err, "OK\n");
}
