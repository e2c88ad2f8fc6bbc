/*
 * Turns the parsed modules into one flat model. A table of module bodies is built, the top module
 * and its submodules are instantiated recursively into a symbol layer and a flat hierarchy, and
 * the collected expressions are then flattened, put in order and checked. Instantiator declares
 * names as it meets them but only tags expressions with their instance, so that they can be
 * resolved once the declarations exist. Each process gets its own Instantiator and its own
 * assignment chain, and Compile_ProcessHierarchy merges these chains. The module table, the stack
 * of modules in progress and the selector name live in the environment, so
 * CompileFlatten_init_flattener has to run before an instantiation, and
 * CompileFlatten_quit_flattener clears them.
 */
#include "core/compile/compile_instantiation.h"

#include "core/cinit/brannoc_env.h"
#include "core/cinit/cinit.h"
#include "core/compile/cmp_struct.h"
#include "core/compile/compile_check.h"
#include "core/compile/compile_flatten.h"
#include "core/compile/symb_table/NFunction.h"
#include "core/compile/symb_table/ResolveSymbol.h"
#include "core/compile/symb_table/SymbLayer.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/type_checking/TypeChecker.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/printers/master_printer.h"
#include "core/opt/opt.h"
#include "core/parser/parser.h"
#include "core/parser/smv_parser.h"
#include "core/prop/PropDb.h"
#include "core/trace/TraceMgr.h"
#include "core/utils/assoc.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr.h"
#include "core/utils/logger.h"
#include "core/utils/object.h"
#include "core/utils/stack_guard.h"
#include "core/utils/stream_mgr.h"
#include "core/utils/ustring.h"
#include "core/utils/word_number.h"

#include <cstdint>
#include <vector>

namespace {

// The values of a range type, and the elements of an array type with the values of each, are
// listed and encoded one by one: more than this many are refused before anything is made of them.
constexpr long long max_listed_values = 65536;

// The elements of a type, nested arrays counted in full: 1 for a type that is no array.
long long type_elements(SymbType_ptr type) {
    if (!SymbType_is_array(type)) {
        return 1;
    }
    // Both bounds are inclusive, and the subtraction is done in 64 bits because it could overflow
    // an int. An array 0..3 of an array 1..2 of boolean gives 4 * 2 * 1 = 8.
    const long long count =
        (long long)SymbType_get_array_upper_bound(type) - SymbType_get_array_lower_bound(type) + 1;
    return count * type_elements(SymbType_get_array_subtype(type));
}

// The values a variable of the type lists: those of each element, for every element.
long long listed_values(SymbType_ptr type) {
    if (SymbType_is_array(type)) {
        // An array 0..9 of the range 0..99 lists 10 * 100 = 1000 values although it has only 10
        // elements, which is why Compile_InstantiateType tests this figure as well as
        // type_elements.
        const long long count = (long long)SymbType_get_array_upper_bound(type) -
                                SymbType_get_array_lower_bound(type) + 1;
        return count * listed_values(SymbType_get_array_subtype(type));
    }
    // A range such as 0..3 is stored as an enumeration too, so it is counted here through its list
    // of 4 values.
    if (SymbType_is_enum(type)) {
        long long values = 0;
        for (node_ptr v = SymbType_get_enum_type_values(type); v != nullptr; v = cdr(v)) {
            ++values;
        }
        return values;
    }
    return 1;
}

// The services one instantiation reaches.
struct Services {
    // The pointers are looked up once and borrowed: nothing is freed here, so the environment has
    // to outlive the object.
    explicit Services(BrannocEnv_ptr e)
        : env(e), nodes((NodeMgr_ptr)BrannocEnv_get_value(e, ENV_NODE_MGR)),
          errors((ErrorMgr_ptr)BrannocEnv_get_value(e, ENV_ERROR_MANAGER)),
          streams((StreamMgr_ptr)BrannocEnv_get_value(e, ENV_STREAM_MANAGER)),
          opts((OptsHandler_ptr)BrannocEnv_get_value(e, ENV_OPTS_HANDLER)),
          printer((MasterPrinter_ptr)BrannocEnv_get_value(e, ENV_WFF_PRINTER)) {}

    // Gives the shared node for this type and these children, so equal calls return the same
    // pointer. The tables keyed by nodes and the == tests on names rely on that; a cell from
    // NodeMgr_cons or NodeMgr_new_node cannot take its place as a key.
    node_ptr find(int type, node_ptr left = nullptr, node_ptr right = nullptr) const {
        return NodeMgr_find_node(nodes, type, left, right);
    }
    node_ptr atom(const char* text) const {
        // The text is interned first, so two atoms with the same text have the same child and are
        // one node.
        UStringMgr_ptr strings = (UStringMgr_ptr)BrannocEnv_get_value(env, ENV_STRING_MGR);
        return find(ATOM, (node_ptr)UStringMgr_find_string(strings, text));
    }
    void at_line(node_ptr node) const {
        // A null node leaves the current line as it is. The line is global state for messages, so
        // it is set shortly before the call that may raise an error.
        if (node != nullptr) {
            EntryPoints_set_yylineno(node_get_lineno(node));
        }
    }
    // A parse error made of a format with at most one node ("%N").
    [[noreturn]] void parse_error(const char* fmt, node_ptr node = nullptr) const {
        // The two calls bracket the message, and the finishing one raises the error. Nothing after
        // it runs, which is what the noreturn mark promises to the callers.
        ErrorMgr_start_parsing_err(errors);
        StreamMgr_nprint_error(streams, printer, fmt, node);
        ErrorMgr_finish_parsing_err(errors);
    }

    BrannocEnv_ptr env;
    NodeMgr_ptr nodes;
    ErrorMgr_ptr errors;
    StreamMgr_ptr streams;
    OptsHandler_ptr opts;
    MasterPrinter_ptr printer;
};

hash_ptr module_table(BrannocEnv_ptr env) {
    // Null means that the flattener is not initialised. Code that can run in that state tests the
    // table before looking in it; the lookups inside an instantiation do not, because module() has
    // already failed on a missing table.
    return BrannocEnv_has_value(env, COMPILE_MODULE_HASH)
               ? (hash_ptr)BrannocEnv_get_value(env, COMPILE_MODULE_HASH)
               : nullptr;
}

int env_int(BrannocEnv_ptr env, const char* key, int fallback) {
    // The int is kept in the pointer itself, so a stored 0 is a null pointer. Asking for the key
    // first is what tells it from a missing value.
    return BrannocEnv_has_value(env, key) ? (int)(intptr_t)BrannocEnv_get_value(env, key)
                                          : fallback;
}

void set_env_int(BrannocEnv_ptr env, const char* key, int value) {
    BrannocEnv_set_value(env, key, (void*)(intptr_t)value);
}

node_ptr resolve(SymbTable_ptr st, node_ptr name, node_ptr context) {
    // The resolved name comes back also for a symbol that is not declared yet, which is how the
    // declaring methods get the qualified name they are about to declare.
    ResolveSymbol_ptr rs = SymbTable_resolve_symbol(st, name, context);
    return ResolveSymbol_get_resolved_name(rs);
}

// The list in its other order, as a new list of the same elements.
node_ptr reversed(NodeMgr_ptr nodes, node_ptr list) {
    // Only new cells are made: the given list stays as it was, and the result has to be freed by
    // whoever ends up holding it.
    node_ptr result = nullptr;
    for (; list != nullptr; list = cdr(list)) {
        result = NodeMgr_cons(nodes, car(list), result);
    }
    return result;
}

// Elements of a list in source order (the parser builds lists last declaration first).
std::vector<node_ptr> source_order(node_ptr list) {
    // Each element goes in at the front, so the list (c b a) comes out as a, b, c. A list that is
    // already in source order would be turned round, so the order of a list has to be known before
    // it is passed here.
    std::vector<node_ptr> elements;
    for (; list != nullptr; list = cdr(list)) {
        elements.insert(elements.begin(), car(list));
    }
    return elements;
}

// HRC(operation)(arguments) reaches the hierarchy operation through the table that
// EntryPoints_hrc() gives.
#define HRC(operation) ENTRY_POINT(EntryPoints_hrc(), operation)

// The value that marks a hierarchy tree unusable.
void* const hrc_unusable = (void*)(intptr_t)-1;

HrcNode_ptr hrc_root_of(HrcNode_ptr node) {
    // A null node gives null, so a caller without a hierarchy tree can pass what it has.
    while (node != nullptr && !HRC(HrcNode_is_root)(node)) {
        node = HRC(HrcNode_get_parent)(node);
    }
    return node;
}

bool hrc_is_unusable(HrcNode_ptr node) {
    // The mark sits on the root alone, so a single PROCESS or ISA below it makes the tree unusable
    // as seen from each of its nodes.
    HrcNode_ptr root = hrc_root_of(node);
    return root != nullptr && HRC(HrcNode_get_undef)(root) == hrc_unusable;
}

class Instantiator {
public:
    // The root is found once, at construction: hrc_ later moves down to child nodes and can become
    // null, while mark_hrc_unusable still has to reach the root.
    Instantiator(BrannocEnv_ptr env, SymbTable_ptr st, SymbLayer_ptr layer, FlatHierarchy_ptr h,
                 hash_ptr instances, bool expand_arrays, HrcNode_ptr hrc)
        : s_(env), st_(st), layer_(layer), h_(h), instances_(instances),
          expand_arrays_(expand_arrays), hrc_(hrc), hrc_root_(hrc_root_of(hrc)) {}

    // Instantiates module `name` as instance `inst` with actuals already in their contexts,
    // mirroring it into the hierarchy node `hrc` when there is one.
    void module(node_ptr module_name, node_ptr inst, node_ptr actuals, node_ptr* assign,
                HrcNode_ptr hrc) {
        // Submodules come back here by recursion through section() and variables(), so the stack
        // is checked on entry.
        StackGuard_check(s_.env);
        // hrc_ is the node that receives the mirrored content of the module in progress. It is
        // saved here and put back at the end, also when an ISA has cleared it in between.
        HrcNode_ptr outer = hrc_;
        hrc_ = hrc;
        node_ptr name = NodeMgr_find_atom(s_.nodes, module_name);
        hash_ptr table = module_table(s_.env);
        node_ptr definition = table != nullptr ? find_assoc(table, name) : nullptr;
        if (definition == nullptr) {
            s_.at_line(name);
            ErrorMgr_error_undefined(s_.errors, name);
        }
        // The stack lists the modules in progress, innermost first. If a contains b and b contains
        // a, it is (b a) when a is entered again, and the match is an error instead of endless
        // recursion. Two sibling instances of one module pass, because the name is popped between
        // them. The stack is in the environment, so recursion through a process is caught as well.
        node_ptr stack = (node_ptr)BrannocEnv_get_value(s_.env, COMPILE_MODULE_STACK);
        for (node_ptr m = stack; m != nullptr; m = cdr(m)) {
            if (car(m) == name) {
                s_.at_line(definition);
                ErrorMgr_start_parsing_err(s_.errors);
                StreamMgr_print_error(s_.streams, "module \"%s\" is recursively defined",
                                      UStringMgr_get_string_text((string_ptr)car(name)));
                ErrorMgr_finish_parsing_err(s_.errors);
            }
        }
        BrannocEnv_set_value(s_.env, COMPILE_MODULE_STACK, NodeMgr_cons(s_.nodes, name, stack));
        // Parameters go first and DEFINEs second, before the sections are walked. A type in a VAR
        // section is computed at once, and the bound N in 0..N may be a parameter or a DEFINE
        // written further down.
        parameters(car(definition), inst, actuals, definition);
        if (hrc_ != nullptr) {
            mirror_parameters(car(definition), actuals);
        }
        node_ptr sections = cdr(definition);
        for (node_ptr sec = sections; sec != nullptr; sec = cdr(sec)) {
            if (node_get_type(car(sec)) == DEFINE) {
                defines(car(car(sec)), inst);
            }
        }
        for (node_ptr sec = sections; sec != nullptr; sec = cdr(sec)) {
            section(car(sec), inst, assign);
        }
        // The cell pushed above is unlinked before it is freed. When an error skips this step, the
        // cells stay in the environment and CompileFlatten_quit_flattener frees them.
        node_ptr top = (node_ptr)BrannocEnv_get_value(s_.env, COMPILE_MODULE_STACK);
        BrannocEnv_set_value(s_.env, COMPILE_MODULE_STACK, cdr(top));
        NodeMgr_free_node(s_.nodes, top);
        hrc_ = outer;
    }

private:
    void mark_hrc_unusable() {
        // An Instantiator made for a process has no root to mark; the one that starts the process
        // marks its own tree beforehand.
        if (hrc_root_ != nullptr) {
            HRC(HrcNode_set_undef)(hrc_root_, hrc_unusable);
        }
    }

    // Formal and actual parameters of the node as (parameter . NULL) lists in reverse pairing
    // order; actuals as written by the caller.
    void mirror_parameters(node_ptr formals, node_ptr actuals) {
        std::vector<node_ptr> f = source_order(formals);
        std::vector<node_ptr> a = source_order(actuals);
        node_ptr hrc_formals = nullptr;
        node_ptr hrc_actuals = nullptr;
        // parameters() has already refused lists of different lengths, so the two run in step. An
        // actual is CONTEXT(caller, expression), and only the expression is kept. Formals p, q
        // with actuals x, y give ((q) (p)) and ((y) (x)).
        for (size_t i = 0; i < f.size() && i < a.size(); ++i) {
            hrc_formals =
                NodeMgr_cons(s_.nodes, NodeMgr_cons(s_.nodes, f[i], nullptr), hrc_formals);
            hrc_actuals =
                NodeMgr_cons(s_.nodes, NodeMgr_cons(s_.nodes, cdr(a[i]), nullptr), hrc_actuals);
        }
        HRC(HrcNode_replace_formal_parameters)(hrc_, hrc_formals);
        HRC(HrcNode_replace_actual_parameters)(hrc_, hrc_actuals);
    }

    // The assignments of an ASSIGN body, one by one in source order.
    void mirror_assignments(node_ptr body) {
        if (body == nullptr) {
            return;
        }
        // AND and CONS only join assignments, so both sides are walked, and a null side ends at
        // the test above. What remains is one assignment with its target on the left and its value
        // on the right.
        if (node_get_type(body) == AND || node_get_type(body) == CONS) {
            mirror_assignments(car(body));
            mirror_assignments(cdr(body));
            return;
        }
        node_ptr lhs = car(body);
        // The target decides the kind: next(x) := y is NEXT with the variable x, init(x) := 0 is
        // SMALLINIT, and a plain x := y is INVAR, where the left side itself is the variable.
        const int kind = node_get_type(lhs) == NEXT || node_get_type(lhs) == SMALLINIT
                             ? node_get_type(lhs)
                             : INVAR;
        node_ptr variable = kind == INVAR ? lhs : car(lhs);
        // An assignment the node cannot take is a multiple assignment, which the compiler's own
        // check reports.
        if (!HRC(HrcNode_can_declare_assign)(hrc_, variable, kind)) {
            return;
        }
        // The node owns its assignment nodes, so they are not shared.
        node_ptr assign = NodeMgr_new_node(s_.nodes, ASSIGN, variable, cdr(body));
        switch (kind) {
        case NEXT:
            HRC(HrcNode_add_next_assign_expr)(hrc_, assign);
            break;
        case SMALLINIT:
            HRC(HrcNode_add_init_assign_expr)(hrc_, assign);
            break;
        default:
            HRC(HrcNode_add_invar_assign_expr)(hrc_, assign);
        }
    }

    void mirror_variable(node_ptr decl, int mode) {
        // The hierarchy node gets a cell of its own, so the declaration cell of the parse tree is
        // not linked into it.
        node_ptr var = NodeMgr_cons(s_.nodes, car(decl), cdr(decl));
        switch (mode) {
        case COMPILE_STATE_VARS_MODE:
            HRC(HrcNode_add_state_variable)(hrc_, var);
            break;
        case COMPILE_FROZEN_VARS_MODE:
            HRC(HrcNode_add_frozen_variable)(hrc_, var);
            break;
        case COMPILE_INPUT_VARS_MODE:
            HRC(HrcNode_add_input_variable)(hrc_, var);
            break;
        default:
            ErrorMgr_internal_error(s_.errors, "compile_instantiate_var: impossible mode");
        }
    }

    // A child node of the current one for an instance of the module.
    HrcNode_ptr hrc_child(node_ptr module_name, node_ptr instance_name) {
        node_ptr name = NodeMgr_find_atom(s_.nodes, module_name);
        // The module is looked up before the child is created, so an unknown name raises its error
        // without leaving a half-built node in the tree. module() makes the same test, but only
        // after this method has run.
        node_ptr definition = find_assoc(module_table(s_.env), name);
        if (definition == nullptr) {
            s_.at_line(name);
            ErrorMgr_error_undefined(s_.errors, name);
        }
        HrcNode_ptr child = HRC(HrcNode_create)(s_.env);
        HRC(HrcNode_set_symbol_table)(child, st_);
        HRC(HrcNode_set_name)(child, name);
        HRC(HrcNode_set_lineno)(child, node_get_lineno(definition));
        HRC(HrcNode_set_instance_name)(child, instance_name);
        // The link is made in both directions: upwards, which hrc_root_of follows, and downwards
        // from the parent. The child is still empty at this point; module() fills it once it has
        // become the current node.
        HRC(HrcNode_set_parent)(child, hrc_);
        HRC(HrcNode_add_child_hrc_node)(hrc_, child);
        return child;
    }

    void parameters(node_ptr formals, node_ptr inst, node_ptr actuals, node_ptr definition) {
        std::vector<node_ptr> f = source_order(formals);
        std::vector<node_ptr> a = source_order(actuals);
        for (size_t i = 0; i < f.size(); ++i) {
            // Formals and actuals pair up by position in source order. A missing actual is found
            // at the first formal that has none, before that formal is declared. A null instance
            // is the top-level module, which gets its own message because there is no instance
            // name to show.
            if (i >= a.size()) {
                s_.at_line(definition);
                if (inst == nullptr) {
                    s_.parse_error("module 'main' cannot have formal parameters");
                }
                StreamMgr_nprint_error(s_.streams, s_.printer, "While creating instance %N\n",
                                       inst);
                s_.parse_error("too few actual parameters");
            }
            node_ptr name = CompileFlatten_concat_contexts(s_.env, inst, f[i]);
            if (!SymbLayer_can_declare_parameter(layer_, name)) {
                s_.at_line(f[i]);
                ErrorMgr_error_redefining(s_.errors, name);
            }
            // The formal becomes a symbol of the instance that stands for the actual in the
            // caller's context. For a top-level variable x of type m(y), where m has the formal p,
            // this declares x.p with the null context and the expression y, so y is looked up in
            // the caller and not in x.
            SymbLayer_declare_parameter(layer_, name, car(a[i]), cdr(a[i]));
        }
        if (a.size() > f.size()) {
            s_.at_line(definition);
            s_.parse_error("too many actual parameters");
        }
    }

    void defines(node_ptr list, node_ptr inst) {
        // Only DEFINE sections are sent here, ahead of the walk over the sections, and section()
        // itself skips them. That keeps each definition of a module from being declared twice for
        // one instance.
        for (node_ptr def : source_order(list)) {
            s_.at_line(def);
            node_ptr name = resolve(st_, car(def), inst);
            if (!SymbLayer_can_declare_define(layer_, name)) {
                redeclaration(name);
            }
            // An array needs a symbol for itself and one for each element. Another body is stored
            // unflattened with the instance as its context, so it may name symbols that are
            // declared later.
            if (node_get_type(cdr(def)) == ARRAY_DEF) {
                array_define(name, inst, cdr(def));
            } else {
                SymbLayer_declare_define(layer_, name, inst, cdr(def));
            }
            if (hrc_ != nullptr) {
                node_ptr item = NodeMgr_cons(s_.nodes, car(def), cdr(def));
                if (node_get_type(cdr(def)) == ARRAY_DEF) {
                    HRC(HrcNode_add_array_define)(hrc_, item);
                } else {
                    HRC(HrcNode_add_define)(hrc_, item);
                }
            }
        }
    }

    [[noreturn]] void redeclaration(node_ptr name) {
        // Formal parameters share the scope of the module's own names, so a clash with one is told
        // apart from a clash with another symbol.
        if (SymbTable_is_symbol_parameter(st_, name)) {
            ErrorMgr_error_shadowing(s_.errors, name);
        }
        ErrorMgr_error_redefining(s_.errors, name);
    }

    void array_define(node_ptr name, node_ptr context, node_ptr body) {
        if (node_get_type(body) != ARRAY_DEF) {
            SymbLayer_declare_define(layer_, name, context, body);
            return;
        }
        SymbLayer_declare_array_define(layer_, name, context, body);
        int i = 0;
        // Elements are numbered from 0 in list order and named ARRAY(name, i); the recursion ends
        // at a body that is not an array. A list holding x and then the array of y and z, under
        // the name a, declares the arrays a and a[1] and the DEFINEs a[0] = x, a[1][0] = y and
        // a[1][1] = z.
        for (node_ptr element = car(body); element != nullptr; element = cdr(element), ++i) {
            node_ptr element_name = s_.find(ARRAY, name, s_.find(NUMBER, NODE_FROM_INT(i)));
            if (!SymbLayer_can_declare_define(layer_, element_name)) {
                ErrorMgr_error_redefining(s_.errors, element_name);
            }
            array_define(element_name, context, car(element));
        }
    }

    // The expression is only tagged with its instance here. It may name variables from sections
    // that have not been walked yet, so resolving it has to wait until the instantiation is
    // complete.
    node_ptr contextual(node_ptr inst, node_ptr expr) { return s_.find(CONTEXT, inst, expr); }

    // The section's unflattened content added to the current hierarchy node.
    void mirror_section(node_ptr sec) {
        // The content goes in without the CONTEXT tag that section() adds, because the tree keeps
        // the text of a module as the module wrote it. Properties are added as the whole section
        // node, which also carries their optional name.
        switch (node_get_type(sec)) {
        case TRANS:
            HRC(HrcNode_add_trans_expr)(hrc_, car(sec));
            break;
        case INIT:
            HRC(HrcNode_add_init_expr)(hrc_, car(sec));
            break;
        case INVAR:
            HRC(HrcNode_add_invar_expr)(hrc_, car(sec));
            break;
        case ASSIGN:
            mirror_assignments(car(sec));
            break;
        case JUSTICE:
            HRC(HrcNode_add_justice_expr)(hrc_, car(sec));
            break;
        case COMPASSION:
            // The node owns its pair cells; the parse tree keeps its own.
            HRC(HrcNode_add_compassion_expr)(hrc_,
                                             NodeMgr_cons(s_.nodes, car(car(sec)), cdr(car(sec))));
            break;
        case SPEC:
            HRC(HrcNode_add_ctl_property_expr)(hrc_, sec);
            break;
        case LTLSPEC:
            HRC(HrcNode_add_ltl_property_expr)(hrc_, sec);
            break;
        case PSLSPEC:
            HRC(HrcNode_add_psl_property_expr)(hrc_, sec);
            break;
        case INVARSPEC:
            HRC(HrcNode_add_invar_property_expr)(hrc_, sec);
            break;
        case COMPUTE:
            HRC(HrcNode_add_compute_property_expr)(hrc_, sec);
            break;
        case CONSTANTS:
            HRC(HrcNode_add_constants)(hrc_, car(sec));
            break;
        default:
            // DEFINEs are mirrored as they are declared, variables and functions likewise.
            break;
        }
    }

    void section(node_ptr sec, node_ptr inst, node_ptr* assign) {
        s_.at_line(sec);
        // hrc_ is null inside a process, after an ISA in the same module, and when the caller
        // asked for no hierarchy tree.
        if (hrc_ != nullptr) {
            mirror_section(sec);
        }
        switch (node_get_type(sec)) {
        case TRANS:
            // The conjunction grows on the right: sections t1 and t2 of the instance x give
            // AND(AND(old, x:t1), x:t2), where old is null for the first one. INIT, INVAR and
            // ASSIGN build their chains in the same way, so readers of a chain have to accept a
            // null left side.
            FlatHierarchy_set_trans(
                h_, s_.find(AND, FlatHierarchy_get_trans(h_), contextual(inst, car(sec))));
            break;
        case INIT:
            FlatHierarchy_set_init(
                h_, s_.find(AND, FlatHierarchy_get_init(h_), contextual(inst, car(sec))));
            break;
        case INVAR:
            FlatHierarchy_set_invar(
                h_, s_.find(AND, FlatHierarchy_get_invar(h_), contextual(inst, car(sec))));
            break;
        case ASSIGN:
            // An empty ASSIGN section adds nothing. The others extend the chain of the process in
            // progress; plain submodules are given the same pointer, so their assignments end up
            // in that chain too.
            if (car(sec) != nullptr) {
                *assign = s_.find(AND, *assign, contextual(inst, car(sec)));
            }
            break;
        case JUSTICE:
            // New constraints go to the front, so the list runs from last to first until
            // Compile_ProcessHierarchy turns it round.
            FlatHierarchy_set_justice(h_, NodeMgr_cons(s_.nodes, contextual(inst, car(sec)),
                                                       FlatHierarchy_get_justice(h_)));
            break;
        case COMPASSION:
            // Each half of the pair is tagged by itself, because the pair is a plain cell and not
            // an expression that could carry a context.
            FlatHierarchy_set_compassion(
                h_, NodeMgr_cons(s_.nodes,
                                 NodeMgr_cons(s_.nodes, contextual(inst, car(car(sec))),
                                              contextual(inst, cdr(car(sec)))),
                                 FlatHierarchy_get_compassion(h_)));
            break;
        case SPEC:
        case LTLSPEC:
        case INVARSPEC:
        case COMPUTE:
        case PSLSPEC:
        case DEFINE_PROPERTY:
            property(sec, inst);
            break;
        // Already declared by module(), or by the ISA case for an included module, before the walk
        // reached this section.
        case DEFINE:
            break;
        case ISA: {
            // An ISA pulls the sections of another module into the current instance: its names are
            // declared under the same inst, and no formal parameters are bound. Its DEFINEs are
            // again declared before its sections are walked, for the sake of types that use them.
            node_ptr definition =
                find_assoc(module_table(s_.env), NodeMgr_find_atom(s_.nodes, car(sec)));
            if (definition == nullptr) {
                ErrorMgr_error_undefined(s_.errors, car(sec));
            }
            // hrc_ stays null for the included sections and for the rest of this module, so
            // nothing more is mirrored until module() restores the outer node.
            mark_hrc_unusable();
            hrc_ = nullptr;
            for (node_ptr inner = cdr(definition); inner != nullptr; inner = cdr(inner)) {
                if (node_get_type(car(inner)) == DEFINE) {
                    defines(car(car(inner)), inst);
                }
            }
            for (node_ptr inner = cdr(definition); inner != nullptr; inner = cdr(inner)) {
                section(car(inner), inst, assign);
            }
            break;
        }
        case CONSTANTS:
            for (node_ptr c = car(sec); c != nullptr; c = cdr(c)) {
                declare_constant(car(c));
            }
            break;
        case PRED:
            FlatHierarchy_add_pred(h_, s_.find(PRED,
                                               s_.find(EQDEF, contextual(inst, car(car(sec))),
                                                       contextual(inst, cdr(car(sec)))),
                                               cdr(sec)));
            break;
        case MIRROR:
            FlatHierarchy_add_mirror(h_, s_.find(MIRROR, contextual(inst, car(sec))));
            break;
        case VAR:
            variables(car(sec), inst, COMPILE_STATE_VARS_MODE, assign);
            break;
        case FROZENVAR:
            variables(car(sec), inst, COMPILE_FROZEN_VARS_MODE, assign);
            break;
        case IVAR:
            variables(car(sec), inst, COMPILE_INPUT_VARS_MODE, assign);
            break;
        case FUN:
            functions(car(sec), inst);
            break;
        default:
            ErrorMgr_internal_error(s_.errors, "reached invalid code");
        }
    }

    void property(node_ptr sec, node_ptr inst) {
        int type = node_get_type(sec);
        node_ptr formula = car(sec);
        // A formula that brings its own context keeps it, placed under the instance: CONTEXT(c, f)
        // inside the instance x becomes CONTEXT(x.c, f).
        if (node_get_type(formula) == CONTEXT) {
            node_ptr context = CompileFlatten_concat_contexts(s_.env, inst, car(formula));
            formula = s_.find(CONTEXT, context, cdr(formula));
        } else {
            formula = contextual(inst, formula);
        }
        node_ptr name = nullptr;
        // The name is optional. It is qualified with the instance, so two instances of one module
        // do not clash over the names of their properties; a false result means that the name is
        // taken.
        if (cdr(sec) != nullptr) {
            name = CompileFlatten_concat_contexts(s_.env, inst, cdr(sec));
            if (!FlatHierarchy_add_property_name(h_, name)) {
                ErrorMgr_error_redefining(s_.errors, name);
            }
        }
        // A new node and not a shared one, so that it can carry the line of its own section even
        // when the same formula is written twice.
        node_ptr prop = NodeMgr_new_lined_node(s_.nodes, type, formula, name, node_get_lineno(sec));
        switch (type) {
        case SPEC:
            FlatHierarchy_set_spec(h_, NodeMgr_cons(s_.nodes, prop, FlatHierarchy_get_spec(h_)));
            break;
        case LTLSPEC:
            FlatHierarchy_set_ltlspec(h_,
                                      NodeMgr_cons(s_.nodes, prop, FlatHierarchy_get_ltlspec(h_)));
            break;
        case INVARSPEC:
            FlatHierarchy_set_invarspec(
                h_, NodeMgr_cons(s_.nodes, prop, FlatHierarchy_get_invarspec(h_)));
            break;
        case COMPUTE:
            FlatHierarchy_set_compute(h_,
                                      NodeMgr_cons(s_.nodes, prop, FlatHierarchy_get_compute(h_)));
            break;
        case PSLSPEC:
            FlatHierarchy_set_pslspec(h_,
                                      NodeMgr_cons(s_.nodes, prop, FlatHierarchy_get_pslspec(h_)));
            break;
        // Given the types that section() sends, only DEFINE_PROPERTY arrives here.
        default:
            FlatHierarchy_add_property_pattern(h_, prop);
        }
    }

    void declare_constant(node_ptr value) {
        // A dotted constant is resolved at the top level and not in the current instance, so it
        // means the same in whichever module it is written. Repeating a known constant is accepted
        // without a message, while a name held by another kind of symbol is an error.
        node_ptr name = node_get_type(value) == DOT ? resolve(st_, value, nullptr)
                                                    : NodeMgr_find_atom(s_.nodes, value);
        if (SymbTable_is_symbol_constant(st_, name)) {
            return;
        }
        if (!SymbLayer_can_declare_constant(layer_, name) ||
            SymbTable_is_symbol_declared(st_, name)) {
            ErrorMgr_error_redefining(s_.errors, name);
        }
        SymbLayer_declare_constant(layer_, name);
    }

    void variables(node_ptr list, node_ptr inst, int mode, node_ptr* assign) {
        // The mode is also published in the environment while the section is walked, and is set
        // back to state variables after the loop.
        set_env_int(s_.env, COMPILE_VARIABLE_MODE, mode);
        for (node_ptr decl : source_order(list)) {
            s_.at_line(decl);
            node_ptr name = resolve(st_, car(decl), inst);
            node_ptr type_expr = cdr(decl);
            // Submodule instances are not declared as symbols of the layer, so can_declare_var
            // alone would miss a clash with one. The key MODTYPE(inst, name) in instances_ covers
            // that case.
            if (!SymbLayer_can_declare_var(layer_, name) ||
                find_assoc(instances_, s_.find(MODTYPE, inst, name)) != nullptr) {
                redeclaration(name);
            }
            switch (node_get_type(type_expr)) {
            case PROCESS: {
                // A process starts a separate construction with its own assignment chain, so that
                // its next assignments can later depend on whether it is running. It shares the
                // layer, the flat hierarchy and the instance table with this one, and is given no
                // hierarchy node.
                mark_hrc_unusable();
                node_ptr modtype = car(type_expr);
                node_ptr actuals = in_context(cdr(modtype), inst);
                Compile_ConstructHierarchy(s_.env, st_, layer_, car(modtype), name, actuals, h_,
                                           nullptr, instances_, expand_arrays_);
                break;
            }
            case MODTYPE: {
                node_ptr actuals = in_context(cdr(type_expr), inst);
                // The stored value only has to be non-null, since find_assoc gives null for a
                // missing key.
                insert_assoc(instances_, s_.find(MODTYPE, inst, name), NODE_FROM_INT(1));
                HrcNode_ptr child =
                    hrc_ != nullptr ? hrc_child(car(type_expr), car(decl)) : nullptr;
                module(car(type_expr), name, actuals, assign, child);
                break;
            }
            case BOOLEAN:
            case SCALAR:
            case TWODOTS:
            case UNSIGNED_WORD:
            case SIGNED_WORD:
            case INT:
            case REAL:
            case WORDARRAY_TYPE:
            case INTARRAY_TYPE: {
                SymbType_ptr type =
                    Compile_InstantiateType(st_, layer_, name, type_expr, inst, expand_arrays_);
                // The declaration takes the type over. The mode minus the state mode has to give
                // the kind it expects: 0 for state, 1 for frozen and 2 for input variables. A
                // false result means that the variable was stored as a constant DEFINE, so it must
                // not be listed among the variables of the hierarchy.
                if (Compile_DeclareVariable(st_, layer_, name, type, inst,
                                            mode - COMPILE_STATE_VARS_MODE)) {
                    FlatHierarchy_add_var(h_, name);
                    if (hrc_ != nullptr) {
                        mirror_variable(decl, mode);
                    }
                } else if (hrc_ != nullptr) {
                    mirror_constant_variable(decl, name);
                }
                break;
            }
            case ARRAY_TYPE: {
                // The layer gets the array symbol and its elements, while the flat hierarchy gets
                // only the innermost elements, through add_array_elements.
                SymbType_ptr type =
                    Compile_InstantiateType(st_, layer_, name, type_expr, inst, false);
                Compile_DeclareVariable(st_, layer_, name, type, inst,
                                        mode - COMPILE_STATE_VARS_MODE);
                add_array_elements(name, type_expr, inst);
                if (hrc_ != nullptr) {
                    mirror_variable(decl, mode);
                }
                break;
            }
            default:
                ErrorMgr_internal_error(s_.errors, "compile_instantiate_var: type = %d",
                                        node_get_type(type_expr));
            }
        }
        set_env_int(s_.env, COMPILE_VARIABLE_MODE, COMPILE_STATE_VARS_MODE);
    }

    // A single-value variable stored as a constant DEFINE: its value among the node's
    // constants (unless a number) and the definition among its DEFINEs.
    void mirror_constant_variable(node_ptr decl, node_ptr name) {
        // Reached when Compile_DeclareVariable has returned false. A variable x of the range 5..5
        // is by then the DEFINE x := 5, and the tree gets the same DEFINE in place of a variable;
        // for {idle} the constant idle is added as well.
        if (!SymbTable_is_symbol_define(st_, name)) {
            return;
        }
        node_ptr value = SymbTable_get_define_body(st_, name);
        if (node_get_type(value) != NUMBER) {
            node_ptr cell = NodeMgr_cons(s_.nodes, value, nullptr);
            HRC(HrcNode_add_constants)(hrc_, cell);
            NodeMgr_free_node(s_.nodes, cell);
        }
        HRC(HrcNode_add_define)(hrc_, NodeMgr_cons(s_.nodes, car(decl), value));
    }

    void add_array_elements(node_ptr name, node_ptr type_expr, node_ptr inst) {
        // The recursion ends at the first type that is not an array. An array 0..1 of an array
        // 1..2 named a adds a[0][1], a[0][2], a[1][1] and a[1][2], but neither a nor a[0].
        if (node_get_type(type_expr) != ARRAY_TYPE) {
            FlatHierarchy_add_var(h_, name);
            return;
        }
        node_ptr low = CompileFlatten_resolve_number(st_, car(car(type_expr)), inst);
        node_ptr high = CompileFlatten_resolve_number(st_, cdr(car(type_expr)), inst);
        // Counted in 64 bits, so that an array up to the largest int ends.
        for (long long i = node_get_int(low); i <= node_get_int(high); ++i) {
            add_array_elements(s_.find(ARRAY, name, s_.find(NUMBER, NODE_FROM_INT((int)i))),
                               cdr(type_expr), inst);
        }
    }

    void functions(node_ptr list, node_ptr inst) {
        set_env_int(s_.env, COMPILE_FUNCTION_MODE, COMPILE_FROZEN_VARS_MODE);
        for (node_ptr decl = list; decl != nullptr; decl = cdr(decl)) {
            node_ptr name = car(car(decl));
            node_ptr type_expr = cdr(car(decl));
            s_.at_line(car(decl));
            node_ptr resolved = resolve(st_, name, inst);
            if (!SymbLayer_can_declare_var(layer_, resolved) ||
                find_assoc(instances_, s_.find(MODTYPE, inst, resolved)) != nullptr) {
                redeclaration(resolved);
            }
            if (node_get_type(type_expr) != NFUNCTION_TYPE) {
                ErrorMgr_internal_error(s_.errors, "compile_instantiate_fun: type = %d",
                                        node_get_type(type_expr));
            }
            SymbType_ptr type = Compile_InstantiateType(st_, layer_, name, type_expr, inst, false);
            // Functions are declared as frozen: the difference passed here has to come out as 1,
            // the only mode Compile_DeclareFunction accepts.
            Compile_DeclareFunction(st_, layer_, name, type, inst,
                                    COMPILE_FROZEN_VARS_MODE - COMPILE_STATE_VARS_MODE);
            if (hrc_ != nullptr) {
                HRC(HrcNode_add_frozen_function)(hrc_, NodeMgr_cons(s_.nodes, name, type_expr));
            }
        }
    }

    node_ptr in_context(node_ptr actuals, node_ptr inst) {
        // An actual belongs to the instance that writes it and not to the one that receives it, so
        // its context is fixed here. parameters() later takes the CONTEXT node apart into the
        // context and the expression.
        node_ptr result = nullptr;
        for (node_ptr a : source_order(actuals)) {
            result = NodeMgr_cons(s_.nodes, s_.find(CONTEXT, inst, a), result);
        }
        // The parser's order: last actual first.
        return result;
    }

    Services s_;
    SymbTable_ptr st_;
    SymbLayer_ptr layer_;
    FlatHierarchy_ptr h_;
    hash_ptr instances_;
    bool expand_arrays_;
    HrcNode_ptr hrc_;
    HrcNode_ptr hrc_root_;
};

} // namespace

void CompileFlatten_init_flattener(BrannocEnv_ptr env) {
    Services s(env);
    if (opt_verbose_level_gt(s.opts, 2)) {
        Logger_log((Logger_ptr)BrannocEnv_get_value(env, ENV_LOGGER),
                   "Initializing the flattener...\n");
    }
    // The table has to be in the environment before the loop below, because
    // CompileFlatten_hash_module finds it there.
    BrannocEnv_set_value(env, COMPILE_MODULE_HASH, new_assoc());
    BrannocEnv_set_value(env, COMPILE_MODULE_STACK, nullptr);
    // Set first, so that quitting frees a table left half filled by a redeclared module.
    set_env_int(env, COMPILE_FLATTENER_INITIALIZED, 1);
    for (node_ptr m = parsed_tree; m != nullptr; m = cdr(m)) {
        CompileFlatten_hash_module(env, car(m));
    }
}

void CompileFlatten_hash_module(BrannocEnv_ptr env, node_ptr module) {
    Services s(env);
    hash_ptr table = module_table(env);
    // A parsed module is ((name . formals) . sections). The name is turned into the shared atom
    // because the table compares node pointers, and module() looks it up by the same atom.
    node_ptr header = car(module);
    node_ptr name = NodeMgr_find_atom(s.nodes, car(header));
    if (find_assoc(table, name) != nullptr) {
        s.at_line(module);
        ErrorMgr_error_redefining(s.errors, name);
    }
    // The stored LAMBDA holds the formals and a new list of the sections in source order, so that
    // module() can walk it directly. The formals still belong to the parse tree; the new cells and
    // the LAMBDA belong to the table.
    node_ptr lambda = NodeMgr_new_lined_node(
        s.nodes, LAMBDA, cdr(header), reversed(s.nodes, cdr(module)), node_get_lineno(module));
    insert_assoc(table, name, lambda);
}

void CompileFlatten_quit_flattener(BrannocEnv_ptr env) {
    // A second call, or a call without an initialisation, does nothing.
    if (env_int(env, COMPILE_FLATTENER_INITIALIZED, 0) == 0) {
        return;
    }
    Services s(env);
    if (opt_verbose_level_gt(s.opts, 3)) {
        Logger_log((Logger_ptr)BrannocEnv_get_value(env, ENV_LOGGER),
                   "Clearing the flattener...\n");
    }
    // The table leaves the environment before it is freed, so no later lookup can reach freed
    // memory.
    hash_ptr table = (hash_ptr)BrannocEnv_remove_value(env, COMPILE_MODULE_HASH);
    if (table != nullptr) {
        assoc_foreach(
            table,
            [](void*, void* value, void* nodes) {
                // Frees just what CompileFlatten_hash_module made: the cells of the section list
                // and the LAMBDA node. The sections themselves and the formals stay with the parse
                // tree.
                node_ptr lambda = (node_ptr)value;
                free_list((NodeMgr_ptr)nodes, cdr(lambda));
                NodeMgr_free_node((NodeMgr_ptr)nodes, lambda);
                return ASSOC_CONTINUE;
            },
            s.nodes);
        free_assoc(table);
    }
    // Empty after a completed instantiation; after an error it still holds the modules that were
    // in progress.
    if (BrannocEnv_has_value(env, COMPILE_MODULE_STACK)) {
        free_list(s.nodes, (node_ptr)BrannocEnv_remove_value(env, COMPILE_MODULE_STACK));
    }
    // Compile_InstantiateType makes an exception for this name, so it must not outlive the model
    // that set it.
    if (BrannocEnv_has_value(env, COMPILE_PROC_SELECTOR_VNAME)) {
        BrannocEnv_remove_value(env, COMPILE_PROC_SELECTOR_VNAME);
    }
    set_env_int(env, COMPILE_VARIABLE_MODE, COMPILE_STATE_VARS_MODE);
    set_env_int(env, COMPILE_FUNCTION_MODE, COMPILE_FROZEN_VARS_MODE);
    BrannocEnv_remove_value(env, COMPILE_FLATTENER_INITIALIZED);
}

void Compile_ConstructHierarchy(BrannocEnv_ptr env, SymbTable_ptr symb_table, SymbLayer_ptr layer,
                                node_ptr module_name, node_ptr instance_name, node_ptr actuals,
                                FlatHierarchy_ptr hierarchy, HrcNode_ptr hrc_node,
                                hash_ptr instances, bool expand_arrays) {
    Services s(env);
    Instantiator inst(env, symb_table, layer, hierarchy, instances, expand_arrays, hrc_node);
    // module() extends the chain through the pointer, so it also collects the assignments of plain
    // submodules. An instance without assignments still gets a pair with a null chain, because
    // Compile_ProcessHierarchy tells from the number of pairs whether there are processes.
    node_ptr assign = nullptr;
    inst.module(module_name, instance_name, actuals, &assign, hrc_node);
    // The pair goes to the front only after everything inside the instance is built, so a process
    // stands behind the one that contains it. With the processes p1 and p2 in main, the list ends
    // as (main p2 p1).
    FlatHierarchy_set_assign(hierarchy,
                             NodeMgr_cons(s.nodes, NodeMgr_cons(s.nodes, instance_name, assign),
                                          FlatHierarchy_get_assign(hierarchy)));
}

FlatHierarchy_ptr Compile_FlattenHierarchy(BrannocEnv_ptr env, SymbTable_ptr symb_table,
                                           SymbLayer_ptr layer, node_ptr module_name,
                                           node_ptr instance_name, node_ptr actuals,
                                           bool process_vars, bool calc_constraints,
                                           bool expand_arrays, HrcNode_ptr hrc_node) {
    Services s(env);
    // The root node is filled in here, as hrc_child does this only for the nodes below it. The
    // lookup comes before the hierarchy and the instance table are created, so an unknown module
    // leaves nothing to free.
    if (hrc_node != nullptr) {
        node_ptr name = NodeMgr_find_atom(s.nodes, module_name);
        hash_ptr table = module_table(env);
        node_ptr definition = table != nullptr ? find_assoc(table, name) : nullptr;
        if (definition == nullptr) {
            s.at_line(name);
            ErrorMgr_error_undefined(s.errors, name);
        }
        HRC(HrcNode_set_symbol_table)(hrc_node, symb_table);
        HRC(HrcNode_set_lineno)(hrc_node, node_get_lineno(definition));
        HRC(HrcNode_set_name)(hrc_node, name);
        HRC(HrcNode_set_instance_name)(hrc_node, instance_name);
    }
    FlatHierarchy_ptr h = FlatHierarchy_create(symb_table);
    hash_ptr instances = new_assoc();
    ErrorMgr_new_long_jmp(s.errors);
    try {
        Compile_ConstructHierarchy(env, symb_table, layer, module_name, instance_name, actuals, h,
                                   hrc_node, instances, expand_arrays);
        Compile_ProcessHierarchy(env, symb_table, layer, h, instance_name, process_vars,
                                 calc_constraints);
        ErrorMgr_cancel_long_jmp(s.errors);
    } catch (const BrannocError&) {
        // The table and the hierarchy were made here, so they are freed here before the error is
        // passed on. The code after the handler uses both, so ErrorMgr_rpterr must not return.
        free_assoc(instances);
        FlatHierarchy_destroy(h);
        ErrorMgr_rpterr(s.errors, nullptr);
    }
    if (FlatHierarchy_get_compassion(h) != nullptr) {
        const char* banner = "WARNING *** ";
        StreamMgr_print_output(s.streams,
                               "%sThe model contains COMPASSION declarations.        ***\n"
                               "%sFull fairness is not yet fully supported in Brannoc. ***\n"
                               "%sCurrently, COMPASSION declarations are only        ***\n"
                               "%ssupported for BDD-based LTL Model Checking.         ***\n"
                               "%sResults of CTL Model Checking and of Bounded       ***\n"
                               "%sModel Checking may be wrong.                       ***\n",
                               banner, banner, banner, banner, banner, banner);
    }
    // This can only be asked at the end, because a PROCESS or ISA deep in the model sets the mark
    // during the construction. The flat hierarchy is returned all the same.
    if (hrc_node != nullptr && hrc_is_unusable(hrc_node)) {
        StreamMgr_print_output(s.streams,
                               "WARNING *** The model contains PROCESSes or ISAs. ***\n"
                               "WARNING *** The HRC hierarchy will not be usable. ***\n");
    }
    free_assoc(instances);
    return h;
}

namespace {

// Walks a flattened assignment chain of one process, entering each assignment.
void enter_assignments(Services& s, FlatHierarchy_ptr h, node_ptr chain, node_ptr running,
                       bool processes) {
    // The innermost AND of a chain has a null left side, which ends here, as does the null chain
    // of an instance without assignments.
    if (chain == nullptr) {
        return;
    }
    switch (node_get_type(chain)) {
    // The names below are fully qualified by now, so the context can be dropped.
    case CONTEXT:
        enter_assignments(s, h, cdr(chain), running, processes);
        return;
    case AND:
    case CONS:
        enter_assignments(s, h, car(chain), running, processes);
        enter_assignments(s, h, cdr(chain), running, processes);
        return;
    case EQDEF: {
        s.at_line(chain);
        node_ptr lhs = car(chain);
        node_ptr rhs = cdr(chain);
        int kind = node_get_type(lhs);
        // A plain assignment is keyed by the variable itself, the other two by a shared NEXT or
        // SMALLINIT node over it. init(x) and next(x) therefore have separate entries, and the
        // lookup finds an earlier assignment by pointer.
        node_ptr var = kind == NEXT || kind == SMALLINIT ? car(lhs) : lhs;
        node_ptr key = kind == NEXT        ? s.find(NEXT, var)
                       : kind == SMALLINIT ? s.find(SMALLINIT, var)
                                           : var;
        node_ptr previous = FlatHierarchy_lookup_assign(h, key);
        // With processes, next(x) takes a value only while the assigning process runs. If p1
        // assigns 1 and p2 assigns 2, the entry is first CASE(p1.running : 1, x) and then
        // CASE(p2.running : 2, CASE(p1.running : 1, x)), so x keeps its value when neither runs. A
        // second assignment thus extends the entry instead of being an error.
        if (kind == NEXT && processes) {
            node_ptr rest = previous != nullptr ? previous : var;
            FlatHierarchy_insert_assign(h, key, s.find(CASE, s.find(COLON, running, rhs), rest));
            return;
        }
        // Plain and init assignments carry no running condition, so a second one is an error even
        // when it comes from another process. Without processes the same holds for next.
        if (previous != nullptr) {
            ErrorMgr_error_reassigning(s.errors, var);
        }
        FlatHierarchy_insert_assign(h, key, rhs);
        return;
    }
    default:
        ErrorMgr_internal_error(s.errors, "compileFlattenProcessRecur: type = %d",
                                node_get_type(chain));
    }
}

} // namespace

void Compile_ProcessHierarchy(BrannocEnv_ptr env, SymbTable_ptr symb_table, SymbLayer_ptr layer,
                              FlatHierarchy_ptr h, node_ptr instance_name, bool process_vars,
                              bool calc_constraints) {
    Services s(env);
    // Each construction adds one pair, so a second pair means that there is at least one process.
    // With process_vars false the pairs are entered without running conditions.
    node_ptr pairs = FlatHierarchy_get_assign(h);
    bool processes = process_vars && pairs != nullptr && cdr(pairs) != nullptr;
    if (processes) {
        StreamMgr_print_error(s.streams,
                              "WARNING *** Processes are still supported, but deprecated.      "
                              "***\n"
                              "WARNING *** In the future processes may be no longer supported. "
                              "***\n\n");
        // The selector is an input variable whose value names the process that runs. Its name is
        // reserved: a model that already declares it gets an error instead of sharing the symbol.
        node_ptr selector = s.find(DOT, nullptr, s.atom("_process_selector_"));
        BrannocEnv_set_value(env, COMPILE_PROC_SELECTOR_VNAME, selector);
        if (SymbTable_is_symbol_declared(symb_table, selector)) {
            ErrorMgr_error_redefining_operational_symbol(s.errors, selector);
        }
        node_ptr names = nullptr;
        for (node_ptr p : source_order(pairs)) {
            // The main process has a null instance name, so the atom main stands for it, both
            // among the values here and in its running definition below.
            node_ptr name = car(p) == nullptr ? s.atom("main") : car(p);
            names = NodeMgr_cons(s.nodes, name, names);
        }
        // Process names in list order: main first.
        node_ptr values = reversed(s.nodes, names);
        free_list(s.nodes, names);
        // A name that is a constant already is used as it is, without an error.
        for (node_ptr v = values; v != nullptr; v = cdr(v)) {
            if (SymbLayer_can_declare_constant(layer, car(v)) &&
                !SymbTable_is_symbol_constant(symb_table, car(v))) {
                SymbLayer_declare_constant(layer, car(v));
            }
        }
        SymbLayer_declare_input_var(layer, selector, SymbType_create(env, SYMB_TYPE_ENUM, values));
        // Each process gets a DEFINE running in its own scope that compares the selector with its
        // name: p1.running is true when the selector equals p1. It has to exist before the
        // expressions are flattened below, because they may refer to running.
        for (node_ptr p = pairs; p != nullptr; p = cdr(p)) {
            node_ptr process = car(car(p));
            node_ptr running = resolve(symb_table, s.atom("running"), process);
            if (SymbTable_is_symbol_declared(symb_table, running)) {
                ErrorMgr_error_redefining_operational_symbol(s.errors, running);
            }
            node_ptr value = process == nullptr ? s.atom("main") : process;
            SymbLayer_declare_define(layer, running, nullptr, s.find(EQUAL, selector, value));
        }
    }

    // All symbols are declared by now, so the tagged expressions can be resolved and each
    // flattened part replaces the tagged one in the hierarchy.
    FlatHierarchy_set_init(
        h, Compile_FlattenSexp(symb_table, FlatHierarchy_get_init(h), instance_name));
    FlatHierarchy_set_trans(
        h, Compile_FlattenSexp(symb_table, FlatHierarchy_get_trans(h), instance_name));
    FlatHierarchy_set_invar(
        h, Compile_FlattenSexp(symb_table, FlatHierarchy_get_invar(h), instance_name));
    // section() put the newest constraint first, so the list is turned to source order before it
    // is flattened.
    FlatHierarchy_set_justice(
        h, Compile_FlattenSexp(symb_table, reverse(FlatHierarchy_get_justice(h)), instance_name));
    FlatHierarchy_set_compassion(
        h,
        Compile_FlattenSexp(symb_table, reverse(FlatHierarchy_get_compassion(h)), instance_name));
    // Properties are only put in source order here. They stay unflattened, with their CONTEXT
    // nodes in place, for whoever reads them from the hierarchy.
    FlatHierarchy_set_spec(h, reverse(FlatHierarchy_get_spec(h)));
    FlatHierarchy_set_ltlspec(h, reverse(FlatHierarchy_get_ltlspec(h)));
    FlatHierarchy_set_invarspec(h, reverse(FlatHierarchy_get_invarspec(h)));
    FlatHierarchy_set_pslspec(h, reverse(FlatHierarchy_get_pslspec(h)));
    FlatHierarchy_set_compute(h, reverse(FlatHierarchy_get_compute(h)));
    FlatHierarchy_set_property_patterns(h, reverse(FlatHierarchy_get_property_patterns(h)));

    // Assignments: main first, then the processes in order of instantiation.
    std::vector<node_ptr> order;
    // The list has main at the front and the processes behind it from last to first, so the front
    // is taken and then the rest from the back: (main p2 p1) is processed as main, p1, p2. The
    // order decides how the CASE nodes of enter_assignments nest, with the last process outermost.
    for (node_ptr p = pairs; p != nullptr; p = cdr(p)) {
        order.push_back(car(p));
    }
    std::vector<node_ptr> processing;
    if (!order.empty()) {
        processing.push_back(order.front());
        for (size_t i = order.size(); i-- > 1;) {
            processing.push_back(order[i]);
        }
    }
    node_ptr flattened_pairs = nullptr;
    for (node_ptr pair : processing) {
        // The chain carries its own CONTEXT nodes, hence the null context here. The running name
        // is passed along without processes too, but enter_assignments does not use it then.
        node_ptr chain = Compile_FlattenSexp(symb_table, cdr(pair), nullptr);
        node_ptr running = resolve(symb_table, s.atom("running"), car(pair));
        enter_assignments(s, h, chain, running, processes);
        flattened_pairs =
            NodeMgr_cons(s.nodes, NodeMgr_cons(s.nodes, car(pair), chain), flattened_pairs);
    }
    // The old cells are freed only now, because the loop above still read them. The instance names
    // live on in the new pairs, next to the flattened chains.
    for (node_ptr p = pairs; p != nullptr; p = cdr(p)) {
        NodeMgr_free_node(s.nodes, car(p));
    }
    free_list(s.nodes, pairs);
    FlatHierarchy_set_assign(h, flattened_pairs);

    // Comes after the assignments have been entered and stored, so that it works on the finished
    // hierarchy.
    if (calc_constraints) {
        FlatHierarchy_calculate_vars_constrains(h);
    }
    // The early return skips the next checks, the type checking and the assignment checks alike,
    // so a hierarchy built with this option has not been type-checked.
    if (opt_syntactic_checks_disabled(s.opts)) {
        StreamMgr_print_output(s.streams,
                               "WARNING *** Input model well-formance check skipped ***\n");
        return;
    }
    // The last argument is true for TRANS, INVARSPEC and LTLSPEC and for the DEFINE bodies below,
    // and false for the others. The context is null because these parts are either flattened or
    // carry CONTEXT nodes of their own.
    Compile_check_next(symb_table, FlatHierarchy_get_init(h), nullptr, false);
    Compile_check_next(symb_table, FlatHierarchy_get_invar(h), nullptr, false);
    Compile_check_next(symb_table, FlatHierarchy_get_trans(h), nullptr, true);
    Compile_check_next(symb_table, FlatHierarchy_get_justice(h), nullptr, false);
    Compile_check_next(symb_table, FlatHierarchy_get_compassion(h), nullptr, false);
    Compile_check_next(symb_table, FlatHierarchy_get_compute(h), nullptr, false);
    Compile_check_next(symb_table, FlatHierarchy_get_spec(h), nullptr, false);
    Compile_check_next(symb_table, FlatHierarchy_get_pslspec(h), nullptr, false);
    Compile_check_next(symb_table, FlatHierarchy_get_invarspec(h), nullptr, true);
    Compile_check_next(symb_table, FlatHierarchy_get_ltlspec(h), nullptr, true);
    SymbTableIter iter;
    SymbTable_gen_iter(symb_table, &iter, STT_DEFINE | STT_ARRAY_DEFINE);
    for (; !SymbTable_iter_is_end(symb_table, &iter); SymbTable_iter_next(symb_table, &iter)) {
        node_ptr define = SymbTable_iter_get_symbol(symb_table, &iter);
        node_ptr body = SymbTable_get_define_body(symb_table, define);
        // DEFINE bodies are stored unflattened, so each has to be checked in the context it was
        // declared with.
        node_ptr context = SymbTable_get_define_context(symb_table, define);
        // An array definition is passed over because its elements are symbols of their own and
        // come up in this same loop.
        if (SymbTable_is_symbol_array_define(symb_table, define)) {
            continue;
        }
        Compile_check_next(symb_table, body, context, true);
        Compile_check_input_next(symb_table, body, context);
    }
    TypeChecker_ptr checker = SymbTable_get_type_checker(symb_table);
    // The symbols of the layer come first, and the expressions over them are checked only when
    // that succeeds. A failure of either raises the one error below.
    bool typed = TypeChecker_check_layer(checker, layer);
    // The type checker takes the assignments as one expression, so the chains of all the pairs are
    // joined for it; the pairs in the hierarchy stay as they are.
    node_ptr chains = nullptr;
    for (node_ptr p = FlatHierarchy_get_assign(h); p != nullptr; p = cdr(p)) {
        chains = s.find(AND, chains, cdr(car(p)));
    }
    typed = typed && TypeChecker_check_constrains(
                         checker, FlatHierarchy_get_init(h), FlatHierarchy_get_trans(h),
                         FlatHierarchy_get_invar(h), chains, FlatHierarchy_get_justice(h),
                         FlatHierarchy_get_compassion(h));
    if (!typed) {
        ErrorMgr_error_type_system_violation(s.errors);
    }
    if (process_vars) {
        compileCheckForInputVars(symb_table, h);
        Compile_CheckAssigns(symb_table, FlatHierarchy_get_assign(h));
    }
}

SymbType_ptr Compile_InstantiateType(SymbTable_ptr symb_table, SymbLayer_ptr layer, node_ptr name,
                                     node_ptr type_expr, node_ptr context, bool expand_arrays) {
    // The result belongs to the caller, who passes it on to a declaration or another type, or
    // destroys it. The name serves for messages and for building element names; the only symbols
    // declared here are constants that the type lists.
    BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(symb_table));
    Services s(env);
    s.at_line(type_expr);
    switch (node_get_type(type_expr)) {
    case BOOLEAN:
        return SymbType_create(env, SYMB_TYPE_BOOLEAN, nullptr);
    case SCALAR: {
        node_ptr values = CompileFlatten_normalise_value_list(env, car(type_expr));
        // Null while no processes have been set up, and then a dotted value is refused for every
        // named variable. The selector is the exception, since its values are the names of
        // processes.
        node_ptr selector = BrannocEnv_has_value(env, COMPILE_PROC_SELECTOR_VNAME)
                                ? (node_ptr)BrannocEnv_get_value(env, COMPILE_PROC_SELECTOR_VNAME)
                                : nullptr;
        // All the values are looked at before the first one is declared, so a dotted or boolean
        // value raises its error while the layer is still unchanged.
        for (node_ptr v = values; v != nullptr; v = cdr(v)) {
            int kind = node_get_type(car(v));
            if (kind == DOT && name != selector) {
                s.at_line(car(v));
                s.parse_error("unexpected \".\" in a costant name \n");
            }
            if (kind == TRUE || kind == FALSE) {
                ErrorMgr_error_invalid_enum_value(s.errors, car(v));
            }
        }
        for (node_ptr v = values; v != nullptr; v = cdr(v)) {
            // Enumerations may share values: a known constant is reused, and only a name held by
            // another kind of symbol is refused.
            node_ptr constant = NodeMgr_find_atom(s.nodes, car(v));
            if (SymbTable_is_symbol_constant(symb_table, constant)) {
                continue;
            }
            if (!SymbLayer_can_declare_constant(layer, constant) ||
                SymbTable_is_symbol_declared(symb_table, constant)) {
                ErrorMgr_error_redefining(s.errors, constant);
            }
            SymbLayer_declare_constant(layer, constant);
        }
        return SymbType_create(env, SYMB_TYPE_ENUM, values);
    }
    case TWODOTS: {
        node_ptr low = CompileFlatten_resolve_number(symb_table, car(type_expr), context);
        node_ptr high = CompileFlatten_resolve_number(symb_table, cdr(type_expr), context);
        // A bound may be an expression as long as it folds to a NUMBER. A word constant is refused
        // here, although array bounds accept one.
        if (low == nullptr || high == nullptr || node_get_type(low) != NUMBER ||
            node_get_type(high) != NUMBER) {
            ErrorMgr_error_invalid_subrange(s.errors, type_expr);
        }
        int l = node_get_int(low);
        int u = node_get_int(high);
        // Equal bounds are allowed: 5..5 is an enumeration of one value, which
        // Compile_DeclareVariable stores as a constant unless the option to keep such variables is
        // set.
        if (l > u) {
            ErrorMgr_error_empty_range(s.errors, name, l, u);
        }
        // Counted in 64 bits, as the difference of two ints can exceed an int. 0..65535 has 65536
        // values and passes, while 0..65536 is refused before a list is made for it.
        if ((long long)u - l + 1 > max_listed_values) {
            s.at_line(type_expr);
            ErrorMgr_rpterr(s.errors, "range %d..%d has more than %lld values, too many to encode",
                            l, u, max_listed_values);
        }
        node_ptr values = CompileFlatten_expand_range(env, l, u);
        // The numbers of a range are constants of the layer as well. One that is already known is
        // skipped, so ranges may overlap.
        for (node_ptr v = values; v != nullptr; v = cdr(v)) {
            if (SymbLayer_can_declare_constant(layer, car(v)) &&
                !SymbTable_is_symbol_constant(symb_table, car(v))) {
                SymbLayer_declare_constant(layer, car(v));
            }
        }
        return SymbType_create(env, SYMB_TYPE_ENUM, values);
    }
    case UNSIGNED_WORD:
    case SIGNED_WORD: {
        node_ptr width = CompileFlatten_resolve_number(symb_table, car(type_expr), context);
        if (width == nullptr || node_get_type(width) != NUMBER) {
            ErrorMgr_error_not_constant_width_of_word_type(s.errors, name);
        }
        return SymbType_create(env,
                               node_get_type(type_expr) == SIGNED_WORD ? SYMB_TYPE_SIGNED_WORD
                                                                       : SYMB_TYPE_UNSIGNED_WORD,
                               width);
    }
    case INT:
        return SymbType_create(env, SYMB_TYPE_INTEGER, nullptr);
    case REAL:
        return SymbType_create(env, SYMB_TYPE_REAL, nullptr);
    case CONTINUOUS:
        return SymbType_create(env, SYMB_TYPE_CONTINUOUS, nullptr);
    case ARRAY_TYPE: {
        node_ptr bounds = car(type_expr);
        node_ptr ends[2] = {car(bounds), cdr(bounds)};
        int values[2] = {0, 0};
        // The lower end is handled first. Keeping the source expression of each end lets an error
        // point at the one that caused it.
        for (int i = 0; i < 2; ++i) {
            node_ptr constant = CompileFlatten_resolve_number(symb_table, ends[i], context);
            if (constant != nullptr && node_get_type(constant) == NUMBER) {
                values[i] = node_get_int(constant);
            } else if (constant != nullptr && (node_get_type(constant) == NUMBER_UNSIGNED_WORD ||
                                               node_get_type(constant) == NUMBER_SIGNED_WORD)) {
                // The value of the word by its kind; a bound beyond the integers is refused
                // rather than cut down to one.
                if (!WordNumber_get_int_value((WordNumber_ptr)car(constant),
                                              node_get_type(constant) == NUMBER_SIGNED_WORD,
                                              &values[i])) {
                    s.at_line(ends[i]);
                    s.parse_error("array bound %N is outside the integers", constant);
                }
            } else {
                StreamMgr_nprint_error(s.streams, s.printer, "Unexpected value at token '%N'\n",
                                       ends[i]);
                s.at_line(ends[i]);
                s.parse_error("A number was expected but not found.\n");
            }
        }
        // One type serves all the elements. It is made under the name of the first one, so an
        // array a with the lower bound 2 shows a[2] in messages about its element type.
        node_ptr element_name = s.find(ARRAY, name, s.find(NUMBER, NODE_FROM_INT(values[0])));
        SymbType_ptr element = Compile_InstantiateType(symb_table, layer, element_name,
                                                       cdr(type_expr), context, false);
        // The element's own counts are within the limit, so the products below stay in range.
        const long long count = (long long)values[1] - values[0] + 1;
        // The first test stops a huge count before it is multiplied. 256 rows of 256 booleans are
        // 65536 elements and pass; 257 rows are 65792 and are refused. The element type is still
        // owned here, so it is destroyed before the error leaves the function.
        if (count > max_listed_values || count * type_elements(element) > max_listed_values) {
            SymbType_destroy(element);
            s.at_line(bounds);
            ErrorMgr_rpterr(s.errors,
                            "array %d..%d has more than %lld elements, too many to encode",
                            values[0], values[1], max_listed_values);
        }
        // Few elements can still list many values: an array 0..9 of the range 0..9999 has 10
        // elements but 10 * 10000 = 100000 values, and is refused.
        if (count * listed_values(element) > max_listed_values) {
            SymbType_destroy(element);
            s.at_line(bounds);
            ErrorMgr_rpterr(s.errors,
                            "array %d..%d lists more than %lld values of its elements, too many "
                            "to encode",
                            values[0], values[1], max_listed_values);
        }
        return SymbType_create_array(element, values[0], values[1]);
    }
    case NFUNCTION_TYPE: {
        SymbType_ptr result =
            Compile_InstantiateType(symb_table, layer, name, cdr(type_expr), context, false);
        // The parser keeps both the argument types and the arguments of every call last
        // written first; the signature takes the types in that same order, so that the i-th
        // argument of an application meets the i-th argument type.
        std::vector<SymbType_ptr> args;
        for (node_ptr a = car(type_expr); a != nullptr; a = cdr(a)) {
            args.push_back(
                Compile_InstantiateType(symb_table, layer, name, car(a), context, false));
        }
        // Ranges are enumerations, so an argument of type 0..3 is refused while an integer one is
        // accepted. Arrays are refused too.
        auto allowed = [](SymbType_ptr t) {
            return SymbType_is_boolean(t) || SymbType_is_integer(t) || SymbType_is_real(t) ||
                   SymbType_is_word(t);
        };
        // Only the first problem is reported, with the return type tested before the arguments.
        // The text is a literal, so it is still valid after the types have been released, which
        // has to happen before the error is raised.
        const char* problem = nullptr;
        if (!allowed(result)) {
            problem = "Error: Currently allowed return types are boolean, integer, real and "
                      "(un)signed words\n";
        }
        for (SymbType_ptr a : args) {
            if (problem == nullptr && !allowed(a)) {
                problem = "Error: Currently allowed arguments types are boolean, integer, real "
                          "and (un)signed words\n";
            }
        }
        // The signature keeps copies of its types.
        auto release = [&] {
            SymbType_destroy(result);
            for (SymbType_ptr a : args) {
                SymbType_destroy(a);
            }
        };
        if (problem != nullptr) {
            release();
            ErrorMgr_start_parsing_err(s.errors);
            StreamMgr_nprint_error(s.streams, s.printer, "Declaration of function '%N':\n", name);
            StreamMgr_print_error(s.streams, "%s", problem);
            ErrorMgr_finish_parsing_err(s.errors);
        }
        NFunction_ptr function = NFunction_create_uninterpreted(
            (int)args.size(), args.empty() ? nullptr : args.data(), result);
        release();
        return SymbType_create_nfunction(env, function);
    }
    case WORDARRAY_TYPE: {
        node_ptr width = CompileFlatten_resolve_number(symb_table, car(type_expr), context);
        if (width == nullptr || node_get_type(width) != NUMBER) {
            ErrorMgr_error_not_constant_width_of_word_array_type(s.errors, name);
        }
        // The nested calls in this function pass false, so the flag can only be set here for a
        // word array that is the declared type itself.
        if (expand_arrays) {
            ErrorMgr_internal_error(s.errors, "Array expansion in progress");
        }
        SymbType_ptr element = Compile_InstantiateType(
            symb_table, layer, s.find(WORDARRAY, name, width), cdr(type_expr), context, false);
        return SymbType_create(env, SYMB_TYPE_WORDARRAY,
                               NodeMgr_cons(s.nodes, width, (node_ptr)element));
    }
    case INTARRAY_TYPE: {
        SymbType_ptr element =
            Compile_InstantiateType(symb_table, layer, name, car(type_expr), context, false);
        // A range counts as an enumeration, so an unbounded array of 0..3 is refused just like one
        // of {a, b}; an array of integers passes.
        if (SymbType_is_enum(element)) {
            StreamMgr_nprint_error(s.streams, s.printer,
                                   "Enum/Range as element type for unbounded arrays not "
                                   "supported '%N'\n",
                                   type_expr);
            ErrorMgr_error_not_supported_feature(s.errors, "");
        }
        return SymbType_create(env, SYMB_TYPE_INTARRAY,
                               NodeMgr_cons(s.nodes, (node_ptr)element, nullptr));
    }
    default:
        ErrorMgr_internal_error(s.errors, "Compile_InstantiateType: type = %d",
                                node_get_type(type_expr));
    }
}

namespace {

// A name the layer cannot take: the ambiguity, shadowing or redeclaration error.
void check_declarable(Services& s, SymbTable_ptr st, SymbLayer_ptr layer, node_ptr resolved) {
    // The top-level name DOT(null, x) and a bare x, such as an enumeration value, are different
    // nodes, so the layer would accept both and a later x could mean either. This test comes first
    // to give that clash its own message.
    if (node_get_type(resolved) == DOT && car(resolved) == nullptr &&
        SymbLayer_is_symbol_in_layer(layer, cdr(resolved))) {
        ErrorMgr_error_ambiguous(s.errors, resolved);
    }
    if (!SymbLayer_can_declare_var(layer, resolved)) {
        if (SymbTable_is_symbol_parameter(st, resolved)) {
            ErrorMgr_error_shadowing(s.errors, resolved);
        }
        ErrorMgr_error_redefining(s.errors, resolved);
    }
}

} // namespace

bool Compile_DeclareVariable(SymbTable_ptr symb_table, SymbLayer_ptr layer, node_ptr name,
                             SymbType_ptr type, node_ptr context, int kind) {
    BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(symb_table));
    Services s(env);
    // The type is taken over from the caller: it goes to the layer with the symbol, or is
    // destroyed when the variable becomes a constant. The name is qualified first, because both
    // the checks and the declaration need the full name.
    node_ptr resolved = resolve(symb_table, name, context);
    check_declarable(s, symb_table, layer, resolved);
    switch (SymbType_get_tag(type)) {
    case SYMB_TYPE_BOOLEAN:
    case SYMB_TYPE_INTEGER:
    case SYMB_TYPE_REAL:
    case SYMB_TYPE_CONTINUOUS:
    case SYMB_TYPE_SIGNED_WORD:
    case SYMB_TYPE_UNSIGNED_WORD:
    case SYMB_TYPE_WORDARRAY:
    case SYMB_TYPE_INTARRAY:
        break;
    case SYMB_TYPE_ARRAY: {
        // The array symbol is declared first, then each index as a constant and each element as a
        // variable of its own. An array 0..1 named a gives a, a[0] and a[1]; for nested arrays the
        // recursion continues below each element.
        SymbLayer_declare_variable_array(layer, resolved, type);
        for (long long i = SymbType_get_array_lower_bound(type);
             i <= SymbType_get_array_upper_bound(type); ++i) {
            node_ptr index = s.find(NUMBER, NODE_FROM_INT((int)i));
            if (SymbLayer_can_declare_constant(layer, index) &&
                !SymbTable_is_symbol_constant(symb_table, index)) {
                SymbLayer_declare_constant(layer, index);
            }
            // Each element gets a copy of the subtype, because each declaration takes over the
            // type it is given. The context is null since the element name is built on the
            // resolved one.
            Compile_DeclareVariable(symb_table, layer, s.find(ARRAY, resolved, index),
                                    SymbType_copy(SymbType_get_array_subtype(type)), nullptr, kind);
        }
        return true;
    }
    case SYMB_TYPE_ENUM: {
        node_ptr values = SymbType_get_enum_type_values(type);
        // A variable with a single possible value cannot change, so it is stored as a DEFINE of
        // that value and is no variable of the model. The type is then not handed on and is
        // destroyed here, and the false result tells the caller to leave the name out of its
        // variables.
        if (values != nullptr && cdr(values) == nullptr && !opt_keep_single_value_vars(s.opts)) {
            SymbLayer_declare_define(layer, resolved, context, car(values));
            SymbType_destroy(type);
            StreamMgr_nprint_error(s.streams, s.printer,
                                   "WARNING: single-value variable '%N' has been stored as a "
                                   "constant\n",
                                   resolved);
            return false;
        }
        break;
    }
    default:
        ErrorMgr_internal_error(s.errors, "reached invalid code");
    }
    switch (kind) {
    case 0:
        SymbLayer_declare_state_var(layer, resolved, type);
        break;
    case 1:
        SymbLayer_declare_frozen_var(layer, resolved, type);
        break;
    case 2:
        SymbLayer_declare_input_var(layer, resolved, type);
        break;
    default:
        ErrorMgr_internal_error(s.errors, "reached invalid code");
    }
    return true;
}

bool Compile_DeclareFunction(SymbTable_ptr symb_table, SymbLayer_ptr layer, node_ptr name,
                             SymbType_ptr type, node_ptr context, int mode) {
    BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(symb_table));
    Services s(env);
    node_ptr resolved = resolve(symb_table, name, context);
    // check_declarable tests for ambiguity only at the top level, so a function inside an instance
    // is tested here: x.f is ambiguous when the bare f is already declared.
    if (node_get_type(resolved) == DOT && cdr(resolved) != nullptr && car(resolved) != nullptr &&
        SymbTable_is_symbol_declared(symb_table, cdr(resolved))) {
        ErrorMgr_error_ambiguous(s.errors, resolved);
    }
    check_declarable(s, symb_table, layer, resolved);
    // Without a type the name has been checked, but nothing is declared.
    if (type == nullptr) {
        return false;
    }
    if (mode != 1) {
        ErrorMgr_internal_error(s.errors, "reached invalid code");
    }
    // Under the name that was checked: the parser's own name node is found by no lookup.
    SymbLayer_declare_function(layer, resolved, context, type);
    return true;
}

int CompileFlatten_flatten_smv(BrannocEnv_ptr env, bool calc_constraints, bool expand_arrays) {
    Services s(env);
    SymbTable_ptr st = (SymbTable_ptr)BrannocEnv_get_value(env, ENV_SYMB_TABLE);
    SymbLayer_ptr layer = nullptr;
    FlatHierarchy_ptr h = nullptr;
    HrcNode_ptr hrc = BrannocEnv_has_value(env, ENV_HRC_HIERARCHY)
                          ? (HrcNode_ptr)BrannocEnv_get_value(env, ENV_HRC_HIERARCHY)
                          : nullptr;
    ErrorMgr_new_long_jmp(s.errors);
    try {
        // Two modules of one name are an error of the model like any other.
        CompileFlatten_init_flattener(env);
        // The instantiation declares its symbols into this layer, so the layer is created and put
        // in its class before the flattening starts.
        layer = SymbTable_create_layer(st, "model", SYMB_LAYER_POS_DEFAULT);
        SymbTable_layer_add_to_class(st, "model", "Model Class");
        SymbTable_set_default_layers_class_name(st, "Model Class");
        // The top module is main, with a null instance name and no actuals. process_vars is true,
        // so both the handling of processes and the final assignment checks are on.
        h = Compile_FlattenHierarchy(env, st, layer, s.atom("main"), nullptr, nullptr, true,
                                     calc_constraints, expand_arrays, hrc);
        ErrorMgr_cancel_long_jmp(s.errors);
    } catch (const BrannocError&) {
        // The library's reset keeps the flattener; its module table goes with this model.
        CompileFlatten_quit_flattener(env);
        BrannocCore_reset(env);
        return 1;
    }
    // The tree lacks what a PROCESS or ISA brought in, so it is destroyed and taken out of the
    // environment, where other code would still find it. The flat hierarchy is complete and is
    // kept.
    if (hrc != nullptr && hrc_is_unusable(hrc)) {
        HRC(HrcNode_destroy_recur)(hrc);
        BrannocEnv_remove_value(env, ENV_HRC_HIERARCHY);
    }

    PropDb_ptr db = BrannocEnv_has_value(env, ENV_PROP_DB)
                        ? (PropDb_ptr)BrannocEnv_get_value(env, ENV_PROP_DB)
                        : nullptr;
    // Starts as failed, so an error raised by PropDb_fill and a nonzero result from it lead to the
    // same clean-up. Without a property database there is nothing to fill, and the step counts as
    // done.
    int unfilled = 1;
    ErrorMgr_new_long_jmp(s.errors);
    try {
        unfilled = db == nullptr ? 0
                                 : PropDb_fill(db, st, FlatHierarchy_get_spec(h),
                                               FlatHierarchy_get_compute(h),
                                               FlatHierarchy_get_ltlspec(h),
                                               FlatHierarchy_get_pslspec(h),
                                               FlatHierarchy_get_invarspec(h));
        ErrorMgr_cancel_long_jmp(s.errors);
    } catch (const BrannocError&) {
        unfilled = 1;
    }
    if (unfilled != 0) {
        // The hierarchy is not in the environment yet, so it has to be destroyed here. The layer,
        // the properties and the module table go with it, and the read mark is cleared so that the
        // model no longer counts as read.
        FlatHierarchy_destroy(h);
        SymbTable_remove_layer(st, layer);
        if (db != nullptr) {
            PropDb_clean(db);
        }
        CompileFlatten_quit_flattener(env);
        cmp_struct_unset_read_model(cmps);
        return 1;
    }

    // The hierarchy is published only once the properties are in, so a failed run does not leave
    // one behind in the environment.
    BrannocEnv_set_value(env, ENV_FLAT_HIERARCHY, h);
    TraceMgr_register_layer(BrannocEnv_has_value(env, ENV_TRACE_MGR)
                                ? (TraceMgr_ptr)BrannocEnv_get_value(env, ENV_TRACE_MGR)
                                : nullptr,
                            "model");
    // With syntax errors on record only the hierarchy tree is marked as built. The flattening mark
    // stays unset, so steps that depend on it can tell that there is no full flat model. The
    // result is 0 in both cases.
    if (Parser_get_syntax_errors_list(env) != nullptr) {
        StreamMgr_print_error(s.streams,
                              "\nWarning! Syntax errors have been found, no flattening is "
                              "possible.\n");
        StreamMgr_print_error(s.streams,
                              "However, as option '%s' is set, a partial construction\nof the "
                              "HRC was done.\n",
                              "parser_is_lax");
        StreamMgr_print_error(s.streams, "This allows you to dump the HRC.\n");
        cmp_struct_set_hrc_built(cmps);
    } else {
        cmp_struct_set_hrc_built(cmps);
        cmp_struct_set_flatten_hrc(cmps);
        if (opt_verbose_level_gt(s.opts, 0)) {
            Logger_log((Logger_ptr)BrannocEnv_get_value(env, ENV_LOGGER), "...done\n");
        }
    }
    return 0;
}
