// The flat and Boolean model writers. A write keeps one record for its duration; every
// expression it writes is flattened, has its define chains resolved (constraints, assignments and
// JUSTICE elements only), is converted by the daggifier and printed by the wff printer.

#include "core/compile/compile_write.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/FlatHierarchy.h"
#include "core/compile/compile_booleanize.h"
#include "core/compile/compile_dag.h"
#include "core/compile/compile_flatten.h"
#include "core/compile/dependency/FormulaDependency.h"
#include "core/compile/symb_table/ResolveSymbol.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/enc/base/BaseEnc.h"
#include "core/enc/base/BoolEncClient.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/enc/bool/BoolEnc.h"
#include "core/fsm/sexp/BoolSexpFsm.h"
#include "core/fsm/sexp/SexpFsm.h"
#include "core/node/anonymizers/NodeAnonymizerBase.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/printers/master_printer.h"
#include "core/opt/opt.h"
#include "core/utils/assoc.h"
#include "core/utils/error_mgr.h"
#include "core/utils/node_list.h"
#include "core/utils/stream_mgr.h"
#include "quarl/mm.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <set>
#include <string>
#include <unistd.h>

namespace {

// FLAT is the default and also serves the writers of the flat FSM or the flat properties alone.
// The kind decides the restriction to the hierarchy's variables, the mapping of types and how much
// is counted for the daggifier.
enum class WriterKind { FLAT, RESTRICTED, OBFUSCATED, BOOLEAN };

// The state shared by the steps of one write. Each entry function fills only the fields its steps
// read, so many stay null: the flat writers have no encoding or FSM, the Boolean ones no hierarchy
// or anonymizer. The record owns dag_info, dag_defines and chains; the other pointers are
// borrowed.
struct WriteRecord {
    BrannocEnv_ptr env = nullptr;
    SymbTable_ptr st = nullptr;
    FILE* out = nullptr;
    bool force_flattening = false;
    const char* header = nullptr;
    const array_t* layer_names = nullptr; // flat writers
    NodeList_ptr layers = nullptr;        // Boolean writers
    FlatHierarchy_ptr hierarchy = nullptr;
    SymbLayer_ptr det_layer = nullptr;
    BddEnc_ptr enc = nullptr;
    BoolEnc_ptr bool_enc = nullptr;
    SexpFsm_ptr fsm = nullptr;
    NodeAnonymizerBase_ptr anonymizer = nullptr;
    hash_ptr dag_info = nullptr;
    hash_ptr dag_defines = nullptr;
    // Maps an expression to its form with define chains resolved, for resolve_chains.
    hash_ptr chains = nullptr;
    WriterKind kind = WriterKind::FLAT;

    MasterPrinter_ptr printer = nullptr;
    OptsHandler_ptr opts = nullptr;
    NodeMgr_ptr nodes = nullptr;
    ErrorMgr_ptr errors = nullptr;

    WriteRecord(BrannocEnv_ptr environment, FILE* file, SymbTable_ptr table)
        : env(environment), st(table), out(file) {
        printer = (MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER);
        opts = (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
        nodes = (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
        errors = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
        chains = new_assoc();
    }
    // Also on the way out of a library error raised while writing.
    ~WriteRecord() {
        if (dag_info != nullptr || dag_defines != nullptr) {
            Compile_destroy_dag_info(env, dag_info, dag_defines);
        }
        if (dag_info != nullptr) {
            free_assoc(dag_info);
        }
        if (dag_defines != nullptr) {
            free_assoc(dag_defines);
        }
        free_assoc(chains);
    }
    // A copy would free the three tables a second time.
    WriteRecord(const WriteRecord&) = delete;
    WriteRecord& operator=(const WriteRecord&) = delete;

    void set_flat_model(const array_t* names, const char* model_header, FlatHierarchy_ptr model,
                        bool force) {
        layer_names = names;
        header = model_header;
        hierarchy = model;
        force_flattening = force;
    }
    void set_bool_fsm(BoolSexpFsm_ptr bool_fsm, NodeList_ptr layer_list, const char* fsm_header,
                      bool force) {
        kind = WriterKind::BOOLEAN;
        fsm = SEXP_FSM(bool_fsm);
        layers = layer_list;
        header = fsm_header;
        force_flattening = force;
    }
    void set_encoding(BddEnc_ptr bdd_enc) {
        kind = WriterKind::BOOLEAN;
        enc = bdd_enc;
        bool_enc = BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(bdd_enc));
    }
    bool obfuscated() const { return kind == WriterKind::OBFUSCATED; }
    // Null means no restriction, and callers test for it before asking for membership. The set is
    // read from the hierarchy, and they do not release it.
    Set_t restriction() const {
        return kind == WriterKind::RESTRICTED ? FlatHierarchy_get_vars(hierarchy) : nullptr;
    }
    FILE* error_stream() const {
        return StreamMgr_get_error_stream(
            (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER));
    }

    void print(node_ptr expr) { print_node(printer, out, expr); }
    node_ptr find(int type, node_ptr left, node_ptr right) {
        return NodeMgr_find_node(nodes, type, left, right);
    }
    // Without an anonymizer the expression passes through unchanged, so the shared steps can call
    // this for each kind of writer.
    node_ptr anonymous(node_ptr expr) {
        return anonymizer != nullptr ? NodeAnonymizerBase_map_expr(anonymizer, expr) : expr;
    }
};

// The name of the file behind the stream, for the error report.
std::string stream_name(FILE* out) {
    if (out == stdout) {
        return "standard output";
    }
    int descriptor = fileno(out);
    if (descriptor < 0) {
        return "the output stream";
    }
    // On Linux the link under /proc/self/fd names the open file. readlink adds no terminating
    // zero, so the string is built from the returned length; when the link cannot be read, the
    // descriptor number is reported.
    char link[64];
    std::snprintf(link, sizeof(link), "/proc/self/fd/%d", descriptor);
    char target[PATH_MAX];
    ssize_t length = readlink(link, target, sizeof(target) - 1);
    if (length <= 0) {
        return "file descriptor " + std::to_string(descriptor);
    }
    return std::string(target, (size_t)length);
}

// After the last write: a failed write or flush ends the write with the library's error.
void check_stream(WriteRecord& w) {
    // Clearing errno makes the reason belong to this flush. An earlier failed write shows only in
    // ferror, with its own errno long gone, and can then be reported as a plain write error when
    // the flush itself succeeds.
    errno = 0;
    bool flushed = std::fflush(w.out) == 0;
    int reason = errno;
    if (flushed && std::ferror(w.out) == 0) {
        return;
    }
    ErrorMgr_error_msg(w.errors, "Error: the model could not be written to \"%s\": %s\n",
                       stream_name(w.out).c_str(),
                       reason != 0 ? std::strerror(reason) : "write error");
    ErrorMgr_brannoc_exit(w.errors, 1);
}

// Preparing expressions.

node_ptr flatten(WriteRecord& w, node_ptr expr) {
    // Only a CONTEXT node is flattened here: car is the instance the expression was written in,
    // cdr the expression. A null car means the top level, and that case is flattened only on
    // request. Anything else comes back as it is, even with force_flattening.
    if (expr != nullptr && node_get_type(expr) == CONTEXT &&
        (car(expr) != nullptr || w.force_flattening)) {
        return Compile_FlattenSexp(w.st, cdr(expr), car(expr));
    }
    return expr;
}

bool is_name(int type) {
    return type == ARRAY || type == ATOM || type == DOT || type == BIT || type == NFUNCTION;
}

// The end of the define chain, with the names of a body declared at top level in their flat
// form, so that every occurrence of an identifier is the same node (the anonymiser maps nodes).
node_ptr resolved_define(WriteRecord& w, node_ptr expr) {
    return Compile_FlattenSexp(w.st, CompileFlatten_resolve_define_chains(w.st, expr, nullptr),
                               nullptr);
}

node_ptr resolve_chains(WriteRecord& w, node_ptr expr) {
    if (expr == nullptr) {
        return nullptr;
    }
    int type = node_get_type(expr);
    // Constants go straight back, without a lookup or a table entry.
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
        return expr;
    default:
        break;
    }
    // The table makes a shared subexpression cost one visit, where walking every path to it could
    // grow exponentially. Null can stand for an absent entry because a non-null expression has a
    // non-null result.
    node_ptr known = find_assoc(w.chains, expr);
    if (known != nullptr) {
        return known;
    }
    node_ptr result = expr;
    // The expression has been through flatten by now, so its names are resolved with no context. A
    // name that is no constant, variable, function or DEFINE keeps its node.
    if (is_name(type)) {
        ResolveSymbol_ptr resolved = SymbTable_resolve_symbol(w.st, expr, nullptr);
        node_ptr name = ResolveSymbol_get_resolved_name(resolved);
        if (ResolveSymbol_is_constant(resolved) || ResolveSymbol_is_var(resolved) ||
            ResolveSymbol_is_function(resolved)) {
            result = name;
        } else if (ResolveSymbol_is_define(resolved)) {
            result = resolved_define(w, name);
        }
    } else {
        // Other nodes are rebuilt from their resolved children; NodeMgr_find_node gives back the
        // same shared node when nothing below it changed.
        result = w.find(type, resolve_chains(w, car(expr)), resolve_chains(w, cdr(expr)));
    }
    insert_assoc(w.chains, expr, result);
    return result;
}

// The tables are null when the daggifier is off or was not started, as when only the FSM or the
// properties are written.
node_ptr to_dag(WriteRecord& w, node_ptr expr) {
    return Compile_convert_to_dag(w.env, w.st, expr, w.dag_info, w.dag_defines);
}

// Steps 1 to 3, with step 2 when asked; the obfuscated writer maps the result.
node_ptr prepare(WriteRecord& w, node_ptr expr, bool resolve) {
    // The properties pass resolve as false and skip the chain step; constraints and JUSTICE
    // elements pass true. Mapping comes last here, so the daggifier works on unmapped nodes, as
    // collect_dag_info does.
    node_ptr result = flatten(w, expr);
    if (resolve) {
        result = resolve_chains(w, result);
    }
    return w.anonymous(to_dag(w, result));
}

node_ptr define_body(WriteRecord& w, node_ptr name) {
    node_ptr body = SymbTable_get_define_body(w.st, name);
    node_ptr context = SymbTable_get_define_context(w.st, name);
    // A body declared at top level has a null context and takes this step only on request;
    // resolved_define then brings its names to flat form in either case.
    if (context != nullptr || w.force_flattening) {
        body = Compile_FlattenSexp(w.st, body, context);
    }
    return resolved_define(w, body);
}

// Conjunctions and lists are written part by part; TRUE parts are skipped.
template <typename Fun> void for_each_part(node_ptr expr, Fun&& fun) {
    // The split looks at the raw node, so a conjunction inside a CONTEXT node stays one part. For
    // the list (a, b & TRUE) fun gets a and then b. A null element is dropped like TRUE, and the
    // order is kept from left to right.
    if (expr == nullptr) {
        return;
    }
    int type = node_get_type(expr);
    if (type == CONS || type == AND) {
        for_each_part(car(expr), fun);
        for_each_part(cdr(expr), fun);
        return;
    }
    if (type == TRUE) {
        return;
    }
    fun(expr);
}

// The key of an assignment in the hierarchy: 0 gives the variable itself, SMALLINIT gives
// init(var) and NEXT gives next(var). NodeMgr_find_node returns the shared node, which a lookup by
// node needs.
node_ptr assign_key(WriteRecord& w, int kind, node_ptr var) {
    return kind == 0 ? var : w.find(kind, var, nullptr);
}

// The daggifier's counts of everything the flat writers write.
void collect_dag_info(WriteRecord& w, FlatHierarchy_ptr hierarchy) {
    // Has to run before the first expression is written, because to_dag works from the counts
    // gathered here. The counts belong to nodes, so the expressions are first flattened and
    // resolved.
    node_ptr members[] = {FlatHierarchy_get_init(hierarchy), FlatHierarchy_get_invar(hierarchy),
                          FlatHierarchy_get_trans(hierarchy), FlatHierarchy_get_justice(hierarchy),
                          FlatHierarchy_get_compassion(hierarchy)};
    for (node_ptr member : members) {
        Compile_make_dag_info(w.env, resolve_chains(w, flatten(w, member)), w.dag_info);
    }
    Set_t vars = FlatHierarchy_get_vars(hierarchy);
    for (Set_Iterator_t it = Set_GetFirstIter(vars); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
        node_ptr var = Set_GetMember(vars, it);
        for (int kind : {0, (int)SMALLINIT, (int)NEXT}) {
            node_ptr assigned = FlatHierarchy_lookup_assign(hierarchy, assign_key(w, kind, var));
            if (assigned != nullptr) {
                Compile_make_dag_info(w.env, resolve_chains(w, flatten(w, assigned)), w.dag_info);
            }
        }
    }
    // The Boolean writers print no DEFINE bodies from the symbol table, so counting those would
    // count uses that are never written.
    if (w.kind == WriterKind::BOOLEAN) {
        return;
    }
    SymbTableIter iter;
    for (SymbTable_gen_iter(w.st, &iter, STT_DEFINE); !SymbTable_iter_is_end(w.st, &iter);
         SymbTable_iter_next(w.st, &iter)) {
        Compile_make_dag_info(w.env, define_body(w, SymbTable_iter_get_symbol(w.st, &iter)),
                              w.dag_info);
    }
}

void start_daggifier(WriteRecord& w) {
    // dag_hits is a global counter, so it is reset even when the daggifier is off; otherwise the
    // statistics would go on from an earlier write. With the daggifier off the tables stay null
    // and collect_dag_info is not called.
    dag_hits = 0;
    if (!opt_is_daggifier_enabled(w.opts)) {
        return;
    }
    w.dag_info = new_assoc();
    w.dag_defines = new_assoc();
}

// Runs after the last call of to_dag, because the conversions fill dag_defines while the
// expressions are written. The anonymizer, when there is one, is passed on for the mapping.
void write_dag_defines(WriteRecord& w) {
    Compile_write_dag_defines_mapped(w.env, w.out, w.dag_defines, w.anonymizer);
}

void write_dag_statistics(WriteRecord& w) {
    // The figures go to the error stream, so they do not mix with the model text when that is
    // written to standard output.
    if (!opt_get_daggifier_statistics(w.opts)) {
        return;
    }
    FILE* err = w.error_stream();
    std::string stars(80, '*');
    std::fprintf(err, "%s\n DAG Statistics:\n", stars.c_str());
    std::fprintf(err, "\tNumber of introduced defines: %d\n",
                 Compile_get_dag_defines_count(w.dag_defines));
    std::fprintf(err, "\tNumber of hits: %d\n", dag_hits);
    std::fprintf(err, "%s\n", stars.c_str());
}

// Declarations.

void write_type(WriteRecord& w, SymbType_ptr type) {
    if (!w.obfuscated()) {
        SymbType_print(type, w.printer, w.out);
        return;
    }
    // Only types that carry names need the long way: enumeration values are mapped one by one. The
    // boolean type is kept out, so it is still printed as a type and not as a list of values.
    if (SymbType_is_enum(type) && !SymbType_is_boolean(type)) {
        std::fprintf(w.out, "{");
        for (node_ptr value = SymbType_get_enum_type_values(type); value != nullptr;
             value = cdr(value)) {
            w.print(w.anonymous(car(value)));
            if (cdr(value) != nullptr) {
                std::fprintf(w.out, ", ");
            }
        }
        std::fprintf(w.out, "}");
    } else if (SymbType_is_array(type)) {
        // The element type may be an enumeration in turn, so it goes through write_type again.
        std::fprintf(w.out, "array %d..%d of ", SymbType_get_array_lower_bound(type),
                     SymbType_get_array_upper_bound(type));
        write_type(w, SymbType_get_array_subtype(type));
    } else {
        SymbType_print(type, w.printer, w.out);
    }
}

// The variables of one kind of a layer; the elements of a variable array as the outermost array.
void write_layer_vars(WriteRecord& w, SymbLayer_ptr layer, unsigned int mask, const char* keyword) {
    Set_t restriction = w.restriction();
    // Holds the arrays already declared in this call. The elements a[0] and a[1] both come up as
    // symbols, but the first one declares a as a whole and the second is skipped. The restriction
    // is tested on the element, so one wanted element brings in the entire array.
    std::set<node_ptr> arrays;
    bool iterated = false;
    bool started = false;
    SymbLayerIter iter;
    for (SymbLayer_gen_iter(layer, &iter, mask); !SymbLayer_iter_is_end(layer, &iter);
         SymbLayer_iter_next(layer, &iter)) {
        iterated = true;
        node_ptr var = SymbLayer_iter_get_symbol(layer, &iter);
        if (restriction != nullptr && !Set_IsMember(restriction, var)) {
            continue;
        }
        node_ptr name = var;
        SymbType_ptr type = nullptr;
        if (SymbTable_is_symbol_array_var_element(w.st, var)) {
            name = SymbTable_get_var_array_from_element(w.st, var);
            if (!arrays.insert(name).second) {
                continue;
            }
            type = SymbTable_get_variable_array_type(w.st, name);
        } else {
            type = SymbTable_get_var_type(w.st, var);
        }
        // The keyword waits for the first variable that is really written, so a fully restricted
        // layer leaves no empty section.
        if (!started) {
            std::fprintf(w.out, "%s", keyword);
            started = true;
        }
        w.print(w.anonymous(name));
        std::fprintf(w.out, " : ");
        write_type(w, type);
        std::fprintf(w.out, ";\n");
    }
    if (iterated) {
        std::fprintf(w.out, "\n");
    }
}

void write_layer_functions(WriteRecord& w, SymbLayer_ptr layer) {
    Set_t restriction = w.restriction();
    bool iterated = false;
    SymbLayerIter iter;
    for (SymbLayer_gen_iter(layer, &iter, STT_FUNCTION); !SymbLayer_iter_is_end(layer, &iter);
         SymbLayer_iter_next(layer, &iter)) {
        iterated = true;
        node_ptr name = SymbLayer_iter_get_symbol(layer, &iter);
        if (restriction != nullptr && !Set_IsMember(restriction, name)) {
            continue;
        }
        NFunction_ptr function = SymbTable_get_function(w.st, name);
        // Each function gets its own FUN section, in the form f : T1 * T2 -> T3;
        std::fprintf(w.out, "FUN\n");
        w.print(w.anonymous(name));
        std::fprintf(w.out, " : ");
        NodeList_ptr args = NFunction_get_args(function);
        for (ListIter_ptr it = NodeList_get_first_iter(args); !ListIter_is_end(it);
             it = ListIter_get_next(it)) {
            write_type(w, (SymbType_ptr)NodeList_get_elem_at(args, it));
            if (!ListIter_is_end(ListIter_get_next(it))) {
                std::fprintf(w.out, " * ");
            }
        }
        std::fprintf(w.out, " -> ");
        write_type(w, NFunction_get_return_type(function));
        std::fprintf(w.out, ";\n");
    }
    if (iterated) {
        std::fprintf(w.out, "\n");
    }
}

void print_array_define(WriteRecord& w, node_ptr expr) {
    // The elements hang as a list under car, and one that is itself an ARRAY_DEF recurses, so a
    // nested body prints as [ 1, [ a, b ] ].
    if (expr != nullptr && node_get_type(expr) == ARRAY_DEF) {
        std::fprintf(w.out, "[ ");
        for (node_ptr element = car(expr); element != nullptr; element = cdr(element)) {
            print_array_define(w, car(element));
            if (cdr(element) != nullptr) {
                std::fprintf(w.out, ", ");
            }
        }
        std::fprintf(w.out, " ]");
        return;
    }
    w.print(expr);
}

// The array definition that the DEFINE is an element of, outermost first; null for a DEFINE
// that is no array element.
node_ptr array_define_of(WriteRecord& w, node_ptr name) {
    node_ptr result = nullptr;
    // Each turn takes off the last index. For m[1][0] the first turn checks 0 against the body of
    // m[1] and moves to m[1]; the second checks 1 against the body of m and moves to m, which is
    // returned.
    while (name != nullptr && node_get_type(name) == ARRAY &&
           SymbTable_is_symbol_array_define(w.st, car(name)) && cdr(name) != nullptr &&
           node_get_type(cdr(name)) == NUMBER) {
        int index = NODE_TO_INT(car(cdr(name)));
        node_ptr body = SymbTable_get_array_define_body(w.st, car(name));
        int length = 0;
        for (node_ptr element = body != nullptr ? car(body) : nullptr; element != nullptr;
             element = cdr(element)) {
            ++length;
        }
        // An index outside the body ends the walk, and the array reached until then is returned,
        // or null if this was the first index.
        if (index < 0 || index >= length) {
            break;
        }
        name = car(name);
        result = name;
    }
    return result;
}

// An array body with its elements prepared like a DEFINE body, nested arrays kept.
node_ptr prepare_array_body(WriteRecord& w, node_ptr body) {
    if (body == nullptr || node_get_type(body) != ARRAY_DEF) {
        return w.anonymous(to_dag(w, resolved_define(w, body)));
    }
    // Prepending reverses the list, so [a, b, c] is first held as c, b, a in temporary cons cells;
    // the second loop prepends again and restores the order. The lasting list is made of shared
    // nodes, while the temporary cells are freed on the way, which is why rest is read before the
    // free.
    node_ptr elements = nullptr;
    for (node_ptr element = car(body); element != nullptr; element = cdr(element)) {
        elements = NodeMgr_cons(w.nodes, prepare_array_body(w, car(element)), elements);
    }
    node_ptr ordered = nullptr;
    while (elements != nullptr) {
        node_ptr rest = cdr(elements);
        ordered = w.find(CONS, car(elements), ordered);
        NodeMgr_free_node(w.nodes, elements);
        elements = rest;
    }
    return w.find(ARRAY_DEF, ordered, nullptr);
}

bool define_is_in_restriction(WriteRecord& w, node_ptr name) {
    Set_t restriction = w.restriction();
    if (restriction == nullptr) {
        return true;
    }
    // A DEFINE is written only if the restriction holds everything its body depends on; otherwise
    // the restricted model would refer to undeclared variables. A constant body depends on nothing
    // and passes, as the empty set is contained in any set.
    Set_t dependencies = Formula_GetDependencies(w.st, SymbTable_get_define_body(w.st, name),
                                                 SymbTable_get_define_context(w.st, name));
    bool contained = Set_Contains(restriction, dependencies);
    Set_ReleaseSet(dependencies);
    return contained;
}

void write_layer_defines(WriteRecord& w, SymbLayer_ptr layer) {
    std::set<node_ptr> arrays;
    bool started = false;
    SymbLayerIter iter;
    for (SymbLayer_gen_iter(layer, &iter, STT_DEFINE); !SymbLayer_iter_is_end(layer, &iter);
         SymbLayer_iter_next(layer, &iter)) {
        node_ptr name = SymbLayer_iter_get_symbol(layer, &iter);
        if (!define_is_in_restriction(w, name)) {
            continue;
        }
        // Each element of an array DEFINE is a symbol of its own, as with variables; the first one
        // seen writes the outermost array and the rest are skipped. The insertion follows the
        // restriction test, so an element that fails it does not block the others.
        node_ptr array = array_define_of(w, name);
        if (array != nullptr && !arrays.insert(array).second) {
            continue;
        }
        if (!started) {
            std::fprintf(w.out, "DEFINE\n");
            started = true;
        }
        if (array != nullptr) {
            // The array has a body and a context of its own in the symbol table, apart from those
            // of its elements, so define_body cannot serve here and its flattening condition is
            // repeated.
            node_ptr body = SymbTable_get_array_define_body(w.st, array);
            node_ptr context = SymbTable_get_array_define_context(w.st, array);
            if (context != nullptr || w.force_flattening) {
                body = Compile_FlattenSexp(w.st, body, context);
            }
            w.print(w.anonymous(array));
            std::fprintf(w.out, " := ");
            print_array_define(w, prepare_array_body(w, body));
        } else {
            w.print(w.anonymous(name));
            std::fprintf(w.out, " := ");
            w.print(w.anonymous(to_dag(w, define_body(w, name))));
        }
        std::fprintf(w.out, ";\n");
    }
    if (started) {
        std::fprintf(w.out, "\n");
    }
}

void write_constants(WriteRecord& w) {
    if (opt_backward_comp(w.opts)) {
        return;
    }
    bool started = false;
    SymbTableIter iter;
    for (SymbTable_gen_iter(w.st, &iter, STT_CONSTANT); !SymbTable_iter_is_end(w.st, &iter);
         SymbTable_iter_next(w.st, &iter)) {
        node_ptr constant = SymbTable_iter_get_symbol(w.st, &iter);
        int type = node_get_type(constant);
        // Only symbolic constants are declared; numbers and other literals are skipped.
        if (type != ATOM && type != DOT) {
            continue;
        }
        // The flag picks the heading for the first constant and a comma for the later ones, so a
        // and b come out as a, b ; under one CONSTANTS. They are taken from the whole symbol
        // table, not from the dumped layers.
        std::fprintf(w.out, started ? ", " : "CONSTANTS\n ");
        started = true;
        w.print(w.anonymous(constant));
    }
    if (started) {
        std::fprintf(w.out, " ;\n\n");
    }
}

void write_var_assignments(WriteRecord& w, FlatHierarchy_ptr hierarchy, node_ptr var) {
    // The three assignments of a variable, in the order they are written: init(var), var,
    // next(var). A variable with none of them gets no ASSIGN heading.
    node_ptr keys[3] = {assign_key(w, SMALLINIT, var), var, assign_key(w, NEXT, var)};
    node_ptr assigned[3];
    bool any = false;
    for (int i = 0; i < 3; ++i) {
        assigned[i] = FlatHierarchy_lookup_assign(hierarchy, keys[i]);
        any = any || assigned[i] != nullptr;
    }
    if (!any) {
        return;
    }
    std::fprintf(w.out, "ASSIGN\n");
    for (int i = 0; i < 3; ++i) {
        if (assigned[i] == nullptr) {
            continue;
        }
        // The obfuscated writer maps the right side before the daggifier sees it.
        node_ptr rhs = w.anonymous(resolve_chains(w, flatten(w, assigned[i])));
        rhs = to_dag(w, rhs);
        w.print(w.anonymous(keys[i]));
        std::fprintf(w.out, " := ");
        w.print(rhs);
        std::fprintf(w.out, ";\n");
    }
    std::fprintf(w.out, "\n");
}

// Assignments are found by walking the layer's variables, so one for a variable outside the dumped
// layers is not written.
void write_layer_assignments(WriteRecord& w, SymbLayer_ptr layer) {
    Set_t restriction = w.restriction();
    SymbLayerIter iter;
    for (SymbLayer_gen_iter(layer, &iter, STT_VAR); !SymbLayer_iter_is_end(layer, &iter);
         SymbLayer_iter_next(layer, &iter)) {
        node_ptr var = SymbLayer_iter_get_symbol(layer, &iter);
        if (restriction != nullptr && !Set_IsMember(restriction, var)) {
            continue;
        }
        write_var_assignments(w, w.hierarchy, var);
    }
}

// Constraints and fairness.

void write_member(WriteRecord& w, const char* keyword, node_ptr member) {
    if (member == nullptr) {
        return;
    }
    // Splitting is allowed because several INIT, INVAR or TRANS sections mean their conjunction:
    // INIT a & b comes out as INIT a and INIT b. A member that is only TRUE leaves just the blank
    // line.
    for_each_part(member, [&](node_ptr conjunct) {
        std::fprintf(w.out, "%s ", keyword);
        w.print(prepare(w, conjunct, true));
        std::fprintf(w.out, "\n\n");
    });
    std::fprintf(w.out, "\n");
}

void write_constraints(WriteRecord& w, node_ptr init, node_ptr invar, node_ptr trans,
                       node_ptr justice, node_ptr compassion, bool boolean) {
    write_member(w, "INIT\n", init);
    write_member(w, "INVAR\n", invar);
    write_member(w, "TRANS\n", trans);
    // The JUSTICE keyword is used only next to COMPASSION; without a compassion list the same
    // elements are written as FAIRNESS.
    const char* fairness = compassion != nullptr ? "JUSTICE\n" : "FAIRNESS\n";
    // Only the list is walked and a conjunction stays whole, unlike in write_member: a & b holding
    // infinitely often says more than a and b each holding infinitely often.
    for (node_ptr list = justice; list != nullptr; list = cdr(list)) {
        node_ptr element = car(list);
        if (element == nullptr || node_get_type(element) == TRUE) {
            continue;
        }
        std::fprintf(w.out, "%s ", fairness);
        w.print(prepare(w, element, true));
        std::fprintf(w.out, "\n\n\n");
    }
    for (node_ptr list = compassion; list != nullptr; list = cdr(list)) {
        node_ptr pair = car(list);
        std::fprintf(w.out, "%s (", "COMPASSION\n");
        w.print(w.anonymous(to_dag(w, car(pair))));
        std::fprintf(w.out, ", ");
        w.print(w.anonymous(to_dag(w, cdr(pair))));
        std::fprintf(w.out, ")\n\n");
    }
    if (compassion != nullptr) {
        std::fprintf(w.out, boolean ? "\n\n" : "\n");
    }
}

// Properties.

struct PropertyList {
    const char* keyword;
    node_ptr list;
};

// The property lists in the order they are written.
std::array<PropertyList, 4> property_lists(FlatHierarchy_ptr hierarchy) {
    // The flat writer, the Boolean writer and the counting of Boolean properties all go through
    // this one table. PSL properties are left out because write_psl_properties writes them as
    // comments.
    return {{{"CTLSPEC\n", FlatHierarchy_get_spec(hierarchy)},
             {"COMPUTE\n", FlatHierarchy_get_compute(hierarchy)},
             {"LTLSPEC\n", FlatHierarchy_get_ltlspec(hierarchy)},
             {"INVARSPEC\n", FlatHierarchy_get_invarspec(hierarchy)}}};
}

// The keyword and the name of a property, as it is written; its name is never mapped.
void write_property_start(WriteRecord& w, const char* keyword, node_ptr property) {
    std::fprintf(w.out, "%s", keyword);
    // In a property node car is the expression and cdr the name, null for an unnamed property. A
    // property named p1 gets NAME p1 := after the keyword.
    if (cdr(property) != nullptr) {
        std::fprintf(w.out, "NAME ");
        w.print(cdr(property));
        std::fprintf(w.out, " := ");
    }
}

// The printed text with every line after the first starting as a comment line.
void write_as_comment(WriteRecord& w, node_ptr expr) {
    char* text = sprint_node(w.printer, expr);
    if (text == nullptr) {
        return;
    }
    // A line break in the printed text would end the comment and leave the rest of the property to
    // be parsed as model text.
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == '\n') {
            std::fprintf(w.out, "\n--   ");
        } else {
            std::fputc(*c, w.out);
        }
    }
    MMfree(text);
}

void write_psl_properties(WriteRecord& w, node_ptr psl, const char* not_supported) {
    if (psl == nullptr) {
        return;
    }
    FILE* err = w.error_stream();
    std::fprintf(err, "\n********   WARNING   ********\n");
    std::fprintf(err, "%s", not_supported);
    std::fprintf(err, "******** END WARNING ********\n\n");
    std::fprintf(w.out, "--- Dumping of PSL properties is not supported by this version of the "
                        "system.\n--- However, the PSL properties had been dumped here for "
                        "user's convenience,\n--- as the occurred in the original model. \n");
    for_each_part(psl, [&](node_ptr property) {
        write_property_start(w, "-- PSLSPEC\n--   ", property);
        write_as_comment(w, w.anonymous(to_dag(w, car(property))));
        std::fprintf(w.out, "\n\n");
    });
}

void write_flat_properties(WriteRecord& w, FlatHierarchy_ptr hierarchy) {
    for (const PropertyList& properties : property_lists(hierarchy)) {
        for_each_part(properties.list, [&](node_ptr property) {
            std::fprintf(w.out, "%s ", properties.keyword);
            write_property_start(w, "", property);
            w.print(prepare(w, car(property), false));
            std::fprintf(w.out, w.obfuscated() ? "\n\n" : ";\n\n");
        });
        if (properties.list != nullptr) {
            std::fprintf(w.out, "\n");
        }
    }
    write_psl_properties(w, FlatHierarchy_get_pslspec(hierarchy),
                         "This version does not support the flattening of PSL properties.\n"
                         "However, for user's convenience all the PSL properties will be "
                         "dumped\nas comments in the output file.\n");
}

// The flat writers.

const char* layer_name(WriteRecord& w, int index) {
    return array_fetch(const char*, const_cast<array_t*>(w.layer_names), index);
}

void write_flat_header(WriteRecord& w, const char* title) {
    const char* input = get_input_file(w.opts);
    std::fprintf(w.out, "-- %s generated from %s\n-- Dumped layers are: ", title,
                 input != nullptr ? input : "stdin");
    for (int i = 0; i < array_n(w.layer_names); ++i) {
        std::fprintf(w.out, "%s ", layer_name(w, i));
    }
    std::fprintf(w.out, "\n\n%s\n", w.header);
}

template <typename Fun> void for_each_layer(WriteRecord& w, const char* comment, Fun&& fun) {
    for (int i = 0; i < array_n(w.layer_names); ++i) {
        const char* name = layer_name(w, i);
        // The comment is a format with one %s for the name. It is printed even when the symbol
        // table has no layer of that name, in which case only the comment appears.
        std::fprintf(w.out, comment, name);
        SymbLayer_ptr layer = SymbTable_get_layer(w.st, name);
        if (layer != nullptr) {
            fun(layer);
        }
    }
}

void write_flat_fsm(WriteRecord& w) {
    write_flat_header(w, w.obfuscated() ? "Obfuscated and flattened FSM model"
                                        : "Flattened FSM model");
    // Each kind of declaration goes through the whole layer list before the next kind starts. The
    // constants and constraints are not tied to a layer and are written once.
    for_each_layer(w, "-- Input variables from layer '%s'\n", [&](SymbLayer_ptr layer) {
        write_layer_vars(w, layer, STT_INPUT_VAR, "IVAR\n");
    });
    for_each_layer(w, "-- State variables from layer '%s'\n", [&](SymbLayer_ptr layer) {
        write_layer_vars(w, layer, STT_STATE_VAR, "VAR\n");
    });
    for_each_layer(w, "-- Frozen variables from layer '%s'\n", [&](SymbLayer_ptr layer) {
        write_layer_vars(w, layer, STT_FROZEN_VAR, "FROZENVAR\n");
    });
    for_each_layer(w, "-- Functions from layer '%s'\n",
                   [&](SymbLayer_ptr layer) { write_layer_functions(w, layer); });
    for_each_layer(w, "-- Defines from layer '%s'\n",
                   [&](SymbLayer_ptr layer) { write_layer_defines(w, layer); });
    write_constants(w);
    for_each_layer(w, "-- Assignments from layer '%s'\n", [&](SymbLayer_ptr layer) {
        write_layer_assignments(w, layer);
        std::fprintf(w.out, "\n");
    });
    FlatHierarchy_ptr h = w.hierarchy;
    write_constraints(w, FlatHierarchy_get_init(h), FlatHierarchy_get_invar(h),
                      FlatHierarchy_get_trans(h), FlatHierarchy_get_justice(h),
                      FlatHierarchy_get_compassion(h), false);
}

void write_flat_model(WriteRecord& w) {
    start_daggifier(w);
    if (w.dag_info != nullptr) {
        collect_dag_info(w, w.hierarchy);
    }
    write_flat_fsm(w);
    write_flat_properties(w, w.hierarchy);
    write_dag_defines(w);
    // The anonymising writer stops here because its caller may still add the name map; the caller
    // then prints the statistics and checks the stream itself, after the last write.
    if (w.obfuscated()) {
        return;
    }
    write_dag_statistics(w);
    check_stream(w);
}

// The Boolean writers.

// Boolean variables as declarations, scalar variables as DEFINEs over their bits.
void write_bool_vars(WriteRecord& w, SymbLayer_ptr layer, unsigned int mask, const char* keyword,
                     std::set<node_ptr>* written) {
    // Remembers the last heading printed. For a Boolean b1, a scalar x and a Boolean b2 the output
    // is the keyword with b1, DEFINE with x, then the keyword again with b2, since a declaration
    // under DEFINE would not parse.
    enum { NOTHING, DECLARATION, DEFINITION } previous = NOTHING;
    SymbLayerIter iter;
    for (SymbLayer_gen_iter(layer, &iter, mask); !SymbLayer_iter_is_end(layer, &iter);
         SymbLayer_iter_next(layer, &iter)) {
        node_ptr var = SymbLayer_iter_get_symbol(layer, &iter);
        // With a set given, a variable is written by the first layer or call that meets it; a null
        // set turns this off.
        if (written != nullptr && !written->insert(var).second) {
            continue;
        }
        SymbType_ptr type = SymbTable_get_var_type(w.st, var);
        if (SymbType_is_boolean(type)) {
            if (previous != DECLARATION) {
                std::fprintf(w.out, "%s", keyword);
            }
            previous = DECLARATION;
            w.print(var);
            std::fprintf(w.out, " : ");
            SymbType_print(type, w.printer, w.out);
            std::fprintf(w.out, ";\n");
        } else if (!opt_backward_comp(w.opts)) {
            // A scalar variable is not declared but defined as an expression over its Boolean
            // encoding. In backward-compatible mode it is left out altogether.
            if (previous != DEFINITION) {
                std::fprintf(w.out, "DEFINE\n");
            }
            previous = DEFINITION;
            w.print(var);
            std::fprintf(w.out, " := ");
            w.print(BoolEnc_get_var_encoding(w.bool_enc, var));
            std::fprintf(w.out, ";\n");
        }
    }
    std::fprintf(w.out, "\n");
}

void write_bool_fsm(WriteRecord& w, std::set<node_ptr>* written) {
    const char* input = get_input_file(w.opts);
    std::fprintf(w.out,
                 "-- Flattened Boolean FSM model  generated from %s\n-- Dumped cwd->layers are: ",
                 input != nullptr ? input : "stdin");
    for (ListIter_ptr it = NodeList_get_first_iter(w.layers); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        std::fprintf(w.out, "%s ",
                     SymbLayer_get_name((SymbLayer_ptr)NodeList_get_elem_at(w.layers, it)));
    }
    std::fprintf(w.out, "\n\n%s\n", w.header);
    struct Kind {
        const char* comment;
        unsigned int mask;
        const char* keyword;
    };
    const Kind kinds[] = {{"-- Input variables from layer '%s'\n", STT_INPUT_VAR, "IVAR\n"},
                          {"-- State variables from layer '%s'\n", STT_STATE_VAR, "VAR\n"},
                          {"-- Frozen variables from layer '%s'\n", STT_FROZEN_VAR, "FROZENVAR\n"}};
    for (ListIter_ptr it = NodeList_get_first_iter(w.layers); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        auto layer = (SymbLayer_ptr)NodeList_get_elem_at(w.layers, it);
        for (const Kind& kind : kinds) {
            std::fprintf(w.out, kind.comment, SymbLayer_get_name(layer));
            // This iterator only probes for a first symbol, so that write_bool_vars, which ends
            // with a blank line whatever it wrote, is not called for a kind the layer lacks.
            SymbLayerIter iter;
            SymbLayer_gen_iter(layer, &iter, kind.mask);
            if (!SymbLayer_iter_is_end(layer, &iter)) {
                write_bool_vars(w, layer, kind.mask, kind.keyword, written);
            }
        }
    }
    write_constants(w);
    write_constraints(w, SexpFsm_get_init(w.fsm), SexpFsm_get_invar(w.fsm),
                      SexpFsm_get_trans(w.fsm), SexpFsm_get_justice(w.fsm),
                      SexpFsm_get_compassion(w.fsm), true);
}

// The conversion may declare new variables in det_layer, so that layer can be written completely
// only after the last property has been converted.
node_ptr booleanize(WriteRecord& w, node_ptr expr) {
    return Compile_expr2bexpr(w.enc, w.det_layer, expr);
}

void write_bool_properties(WriteRecord& w, FlatHierarchy_ptr hierarchy,
                           std::set<node_ptr>* written) {
    for (const PropertyList& properties : property_lists(hierarchy)) {
        for_each_part(properties.list, [&](node_ptr property) {
            std::fprintf(w.out, "\n");
            write_property_start(w, properties.keyword, property);
            w.print(to_dag(w, booleanize(w, car(property))));
            std::fprintf(w.out, "\n");
        });
        if (properties.list != nullptr) {
            std::fprintf(w.out, "\n");
        }
    }
    write_psl_properties(w, FlatHierarchy_get_pslspec(hierarchy),
                         "This version does not support the booleanization of PSL properties.\n"
                         "However, for user's convenience all the PSL properties will be "
                         "dumped\nas comments in the output file.\n");
    // The variables that making the properties Boolean declared: the model reads them, so each
    // is declared once, whatever its kind.
    bool pending = false;
    SymbLayerIter iter;
    // When the daggifier counts, it makes the properties Boolean early, so the determinisation
    // variables are already in the layer when write_bool_fsm runs and are declared there. Without
    // counting they appear only during the loop over the properties above and are pending here.
    // With a null set each variable in the layer is pending.
    for (SymbLayer_gen_iter(w.det_layer, &iter, STT_VAR);
         !SymbLayer_iter_is_end(w.det_layer, &iter); SymbLayer_iter_next(w.det_layer, &iter)) {
        if (written == nullptr ||
            written->count(SymbLayer_iter_get_symbol(w.det_layer, &iter)) == 0) {
            pending = true;
        }
    }
    if (!pending) {
        return;
    }
    std::fprintf(w.out, "-- Determinization variables of specifications:\n");
    for (unsigned int mask : {STT_INPUT_VAR, STT_STATE_VAR, STT_FROZEN_VAR}) {
        SymbLayer_gen_iter(w.det_layer, &iter, mask);
        if (!SymbLayer_iter_is_end(w.det_layer, &iter)) {
            const char* keyword = mask == STT_INPUT_VAR   ? "IVAR\n"
                                  : mask == STT_STATE_VAR ? "VAR\n"
                                                          : "FROZENVAR\n";
            write_bool_vars(w, w.det_layer, mask, keyword, written);
        }
    }
}

// The temporary determinisation layer, removed (and taken out of the caller's list) on every way
// out.
struct TemporaryLayer {
    SymbTable_ptr st;
    SymbLayer_ptr layer;
    NodeList_ptr layers;
    ~TemporaryLayer() {
        // The list entry goes first, so the caller's list does not hold a pointer to a removed
        // layer. The loop stops at the match, because the layer was appended once and the iterator
        // is not to be used after the removal.
        if (layers != nullptr) {
            for (ListIter_ptr it = NodeList_get_first_iter(layers); !ListIter_is_end(it);
                 it = ListIter_get_next(it)) {
                if (NodeList_get_elem_at(layers, it) == (node_ptr)layer) {
                    NodeList_remove_elem_at(layers, it);
                    break;
                }
            }
        }
        SymbTable_remove_layer(st, layer);
    }
};

} // namespace

void Compile_WriteFlattenModel(BrannocEnv_ptr env, FILE* out, SymbTable_ptr symb_table,
                               const array_t* layer_names, const char* header,
                               FlatHierarchy_ptr hierarchy, bool force_flattening) {
    WriteRecord w(env, out, symb_table);
    w.set_flat_model(layer_names, header, hierarchy, force_flattening);
    write_flat_model(w);
}

void Compile_WriteFlattenFsm(BrannocEnv_ptr env, FILE* out, SymbTable_ptr symb_table,
                             const array_t* layer_names, const char* header,
                             FlatHierarchy_ptr hierarchy, bool force_flattening) {
    WriteRecord w(env, out, symb_table);
    w.set_flat_model(layer_names, header, hierarchy, force_flattening);
    // start_daggifier is not called, so the expressions are converted with null tables and there
    // are no daggifier DEFINEs to write afterwards.
    write_flat_fsm(w);
    check_stream(w);
}

void Compile_WriteFlattenSpecs(BrannocEnv_ptr env, FILE* out, SymbTable_ptr symb_table,
                               FlatHierarchy_ptr hierarchy, bool force_flattening) {
    WriteRecord w(env, out, symb_table);
    // The layer names and the header stay null, since writing the properties reads neither.
    w.hierarchy = hierarchy;
    w.force_flattening = force_flattening;
    write_flat_properties(w, hierarchy);
    check_stream(w);
}

void Compile_WriteRestrictedFlattenModel(BrannocEnv_ptr env, FILE* out, SymbTable_ptr symb_table,
                                         const array_t* layer_names, const char* header,
                                         FlatHierarchy_ptr hierarchy, bool force_flattening) {
    WriteRecord w(env, out, symb_table);
    // This kind makes restriction return the variables of the hierarchy, which limits the
    // variables, functions, DEFINEs and assignments written; constraints and properties are
    // written whole.
    w.kind = WriterKind::RESTRICTED;
    w.set_flat_model(layer_names, header, hierarchy, force_flattening);
    write_flat_model(w);
}

void Compile_WriteObfuscatedFlattenModel(BrannocEnv_ptr env, FILE* out, SymbTable_ptr symb_table,
                                         const array_t* layer_names, const char* header,
                                         FlatHierarchy_ptr hierarchy, bool print_map,
                                         bool force_flattening, NodeAnonymizerBase_ptr anonymizer) {
    WriteRecord w(env, out, symb_table);
    w.kind = WriterKind::OBFUSCATED;
    w.set_flat_model(layer_names, header, hierarchy, force_flattening);
    // Has to be set before write_flat_model, which maps names through it; the same object then
    // holds the map that is printed below.
    w.anonymizer = anonymizer;
    write_flat_model(w);
    if (print_map && !NodeAnonymizerBase_is_map_empty(anonymizer)) {
        NodeAnonymizerBase_print_map(anonymizer, out);
    }
    write_dag_statistics(w);
    check_stream(w);
}

void Compile_WriteBoolModel(BrannocEnv_ptr env, FILE* out, BddEnc_ptr enc, NodeList_ptr layers,
                            const char* header, BoolSexpFsm_ptr bool_fsm, bool force_flattening) {
    SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(enc));
    WriteRecord w(env, out, st);
    w.set_encoding(enc);
    w.set_bool_fsm(bool_fsm, layers, header, force_flattening);
    SymbLayer_ptr det_layer = SymbTable_create_layer(st, nullptr, SYMB_LAYER_POS_DEFAULT);
    // Being in the list, the new layer is visited by write_bool_fsm like the caller's own layers.
    // The guard below takes it out again; declared after the record, it is destroyed before it.
    NodeList_append(layers, (node_ptr)det_layer);
    TemporaryLayer temporary{st, det_layer, layers};
    w.det_layer = det_layer;

    // The record's hierarchy field stays null here, so the hierarchy is passed along as an
    // argument.
    FlatHierarchy_ptr hierarchy = SexpFsm_get_hierarchy(w.fsm);
    start_daggifier(w);
    if (w.dag_info != nullptr) {
        collect_dag_info(w, hierarchy);
        for (const PropertyList& properties : property_lists(hierarchy)) {
            // Properties are counted in their Boolean form. Doing so also fills det_layer before
            // the FSM is written.
            for_each_part(properties.list, [&](node_ptr property) {
                Compile_make_dag_info(env, booleanize(w, car(property)), w.dag_info);
            });
        }
    }
    // Shared by both steps, so a variable declared with the FSM is not declared a second time with
    // the properties.
    std::set<node_ptr> written;
    write_bool_fsm(w, &written);
    write_bool_properties(w, hierarchy, &written);
    write_dag_defines(w);
    write_dag_statistics(w);
    check_stream(w);
}

void Compile_WriteBoolFsm(BrannocEnv_ptr env, FILE* out, SymbTable_ptr symb_table,
                          NodeList_ptr layers, const char* header, BoolSexpFsm_ptr bool_fsm,
                          bool force_flattening) {
    WriteRecord w(env, out, symb_table);
    w.set_bool_fsm(bool_fsm, layers, header, force_flattening);
    // There is no BDD encoding to ask, so the Boolean encoding comes from the FSM. No properties
    // follow that could declare a variable again, so the set of written ones is null.
    w.bool_enc = BoolSexpFsm_get_bool_enc(bool_fsm);
    write_bool_fsm(w, nullptr);
    check_stream(w);
}

void Compile_WriteBoolSpecs(BrannocEnv_ptr env, FILE* out, BddEnc_ptr enc,
                            FlatHierarchy_ptr hierarchy) {
    SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(enc));
    WriteRecord w(env, out, st);
    w.set_encoding(enc);
    SymbLayer_ptr det_layer = SymbTable_create_layer(st, nullptr, SYMB_LAYER_POS_DEFAULT);
    // The layer is in no list of the caller, so only its removal from the symbol table is left to
    // the guard.
    TemporaryLayer temporary{st, det_layer, nullptr};
    w.det_layer = det_layer;
    write_bool_properties(w, hierarchy, nullptr);
    check_stream(w);
}

void Compile_print_array_define(BrannocEnv_ptr env, FILE* out, node_ptr expr) {
    // A null symbol table is enough, because printing an array body reads only the printer and the
    // stream.
    WriteRecord w(env, out, nullptr);
    print_array_define(w, expr);
}
