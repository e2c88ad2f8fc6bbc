/*
 * Qualifies a name with its context and then asks the symbol table what the result stands for.
 * Resolution walks the name recursively, swaps formal parameters for their actual values and
 * rebuilds the path through the node manager. The outcome is kept as one flag per kind: no flag
 * means undefined, more than one means ambiguous, and the queries and error messages only read
 * these flags and the saved names. Each resolution overwrites the previous one, so the queries
 * describe the latest call.
 */
#include "core/compile/symb_table/ResolveSymbol.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/printers/master_printer.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr.h"
#include "core/utils/object.h"
#include "core/utils/stack_guard.h"
#include "quarl/mm.h"

#include <cstdint>
#include <string>

namespace {

// Indexes the flag array of a result. A constant has two entries because it can be found under its
// plain name or under the qualified one. FLAG_COUNT must stay last, as it gives the array its
// size.
enum ResolveFlag {
    FLAG_VARIABLE,
    FLAG_DEFINE,
    FLAG_ARRAY_DEFINE,
    FLAG_VARIABLE_ARRAY,
    FLAG_PARAMETER,
    FLAG_CONSTANT_BY_NAME,
    FLAG_CONSTANT_BY_RESOLVED_NAME,
    FLAG_FUNCTION,
    FLAG_COUNT,
};

// Reserved results, distinct from every node.
node_rec not_resolved_record;
node_rec failure_record;
node_ptr const NOT_RESOLVED = &not_resolved_record;
node_ptr const RESOLUTION_FAILED = &failure_record;

// The table and managers needed by the recursive helpers, fetched once per resolution and not
// owned.
struct Resolver {
    SymbTable_ptr table;
    NodeMgr_ptr nodes;
    ErrorMgr_ptr errors;
};

node_ptr resolve_name(const Resolver& r, node_ptr name, node_ptr context);

// Replaces a base that is a formal parameter by its actual value, as often as needed.
node_ptr replace_parameters(const Resolver& r, node_ptr base) {
    // An actual value may itself be a parameter of the enclosing instance, so the loop goes on
    // until the base is something else. A null base, the top level, is returned unchanged.
    while (base != nullptr && SymbTable_is_symbol_parameter(r.table, base)) {
        node_ptr actual = SymbTable_get_flatten_actual_parameter(r.table, base);
        int saved_line = EntryPoints_get_yylineno();
        // The actual parameter's line is current while it is resolved, and the saved one is put
        // back after.
        EntryPoints_set_yylineno(node_get_lineno(actual));
        // The null context is enough because the actual value brings its own context in a CONTEXT
        // node when it needs one.
        base = resolve_name(r, actual, nullptr);
        EntryPoints_set_yylineno(saved_line);
    }
    return base;
}

// Brings constant indices into one form, so that an element is found however its index was
// written: the index -3, held as UMINUS over NUMBER 3, becomes the single NUMBER -3. Any other
// index is kept unevaluated.
node_ptr resolve_index(const Resolver& r, node_ptr index) {
    if (index == nullptr) {
        return nullptr;
    }
    if (node_get_type(index) == NUMBER) {
        return NodeMgr_find_atom(r.nodes, index);
    }
    if (node_get_type(index) == UMINUS && car(index) != nullptr &&
        node_get_type(car(index)) == NUMBER) {
        // Negated modulo 2^32: the most negative value stays itself.
        int32_t value = (int32_t)(0u - (uint32_t)node_get_int(car(index)));
        return NodeMgr_find_node(r.nodes, NUMBER, NODE_FROM_INT(value), nullptr);
    }
    return index;
}

// Returns the qualified node or RESOLUTION_FAILED. Null is a valid result too, since SELF at the
// top level gives the null context, so callers must compare with the reserved record and not with
// null. For example, x.y[2] in context m becomes the element 2 of y below x below m.
node_ptr resolve_name(const Resolver& r, node_ptr name, node_ptr context) {
    if (name == nullptr) {
        return RESOLUTION_FAILED;
    }
    StackGuard_check(EnvObject_get_environment(ENV_OBJECT(r.table)));
    switch (node_get_type(name)) {
    case CONTEXT:
        // The context stored in the node replaces the one passed in; the two are not joined.
        return resolve_name(r, cdr(name), car(name));
    case SELF:
        return context;
    case ATOM:
        return NodeMgr_find_node(r.nodes, DOT, context, NodeMgr_find_atom(r.nodes, name));
    case NUMBER:
        return NodeMgr_find_atom(r.nodes, name);
    case DOT: {
        node_ptr base = nullptr;
        // Without a left side the path starts at the top level, and the passed context is left
        // out.
        if (car(name) != nullptr) {
            base = resolve_name(r, car(name), context);
            if (base == RESOLUTION_FAILED) {
                ErrorMgr_rpterr(r.errors, "error in name resolution, operator = .");
            }
            // Needed for a path through a module parameter: with p bound to the instance q, p.x
            // has to be looked up as q.x.
            base = replace_parameters(r, base);
            if (base == RESOLUTION_FAILED) {
                ErrorMgr_rpterr(r.errors, "error in name resolution, operator = .");
            }
        }
        return NodeMgr_find_node(r.nodes, DOT, base, NodeMgr_find_atom(r.nodes, cdr(name)));
    }
    case ARRAY: {
        node_ptr base = resolve_name(r, car(name), context);
        // A base that fails makes the whole element fail quietly, so the caller sees an undefined
        // name; the DOT and BIT cases report an error instead.
        if (base == RESOLUTION_FAILED) {
            return RESOLUTION_FAILED;
        }
        base = replace_parameters(r, base);
        if (base == RESOLUTION_FAILED) {
            return RESOLUTION_FAILED;
        }
        return NodeMgr_find_node(r.nodes, ARRAY, base, resolve_index(r, cdr(name)));
    }
    case BIT: {
        node_ptr base = resolve_name(r, car(name), context);
        if (base == RESOLUTION_FAILED) {
            ErrorMgr_rpterr(r.errors, "error in name resolution, operator bit");
        }
        // The bit position is taken over as it is; only the word is qualified.
        return NodeMgr_find_node(r.nodes, BIT, base, cdr(name));
    }
    case BIT_SELECTION: {
        node_ptr range = cdr(name);
        if (range == nullptr || node_get_type(range) != COLON) {
            return RESOLUTION_FAILED;
        }
        node_ptr base = resolve_name(r, car(name), context);
        // The bounds are resolved like names, so w[7:0] in context m keeps the numbers 7 and 0
        // while w becomes m.w. A bound of a kind the switch doesn't know, such as a sum, makes the
        // whole selection fail.
        node_ptr high = resolve_name(r, car(range), context);
        node_ptr low = resolve_name(r, cdr(range), context);
        if (base == RESOLUTION_FAILED || high == RESOLUTION_FAILED || low == RESOLUTION_FAILED) {
            return RESOLUTION_FAILED;
        }
        return NodeMgr_find_node(r.nodes, BIT_SELECTION, base,
                                 NodeMgr_find_node(r.nodes, COLON, high, low));
    }
    default:
        return RESOLUTION_FAILED;
    }
}

// The ATOM that ends a DOT chain, walking right children; null when the chain ends otherwise.
node_ptr last_atom(node_ptr name) {
    while (name != nullptr && node_get_type(name) == DOT) {
        name = cdr(name);
    }
    return name != nullptr && node_get_type(name) == ATOM ? name : nullptr;
}

} // namespace

// One result. Until the first resolution the three names hold the NOT_RESOLVED record, which tells
// "not asked yet" apart from null; the nodes belong to the node manager, so destroying the result
// frees only the record itself.
typedef struct ResolveSymbol_TAG {
    bool initialized;
    bool flags[FLAG_COUNT];
    node_ptr resolved_name;
    node_ptr name;
    node_ptr context;
} ResolveSymbol;

ResolveSymbol_ptr ResolveSymbol_create(void) {
    auto self = (ResolveSymbol_ptr)MMalloc(sizeof(ResolveSymbol));
    self->initialized = false;
    for (bool& flag : self->flags) {
        flag = false;
    }
    self->resolved_name = NOT_RESOLVED;
    self->name = NOT_RESOLVED;
    self->context = NOT_RESOLVED;
    return self;
}

void ResolveSymbol_destroy(ResolveSymbol_ptr self) {
    MMfree(self);
}

node_ptr ResolveSymbol_resolve(ResolveSymbol_ptr self, SymbTable_ptr symb_table, node_ptr name,
                               node_ptr context) {
    BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(symb_table));
    Resolver r{symb_table, (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR),
               (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER)};

    // The object is reused, so flags left from the previous name would otherwise make this one
    // look ambiguous.
    for (bool& flag : self->flags) {
        flag = false;
    }
    node_ptr shared_name = name != nullptr ? NodeMgr_find_atom(r.nodes, name) : nullptr;

    node_ptr qualified;
    // The common case, a plain identifier, is qualified directly, with the same result as the ATOM
    // case of resolve_name.
    if (name != nullptr && node_get_type(name) == ATOM) {
        qualified = NodeMgr_find_node(r.nodes, DOT, context, shared_name);
    } else {
        int saved_line = EntryPoints_get_yylineno();
        if (name != nullptr) {
            // Errors raised during the walk then refer to the line where the name stands.
            EntryPoints_set_yylineno(node_get_lineno(name));
        }
        qualified = resolve_name(r, name, context);
        EntryPoints_set_yylineno(saved_line);
    }
    // From here on a failure is a null name. With no flags set it reads as undefined, and the
    // reserved record doesn't reach the caller.
    if (qualified == RESOLUTION_FAILED) {
        qualified = nullptr;
    }

    self->name = shared_name;
    self->context = context;
    if (qualified != nullptr) {
        self->flags[FLAG_VARIABLE] = SymbTable_is_symbol_var(symb_table, qualified);
        self->flags[FLAG_DEFINE] = SymbTable_is_symbol_define(symb_table, qualified);
        self->flags[FLAG_VARIABLE_ARRAY] =
            SymbTable_is_symbol_variable_array(symb_table, qualified);
        self->flags[FLAG_ARRAY_DEFINE] = SymbTable_is_symbol_array_define(symb_table, qualified);
        self->flags[FLAG_PARAMETER] = SymbTable_is_symbol_parameter(symb_table, qualified);
        self->flags[FLAG_FUNCTION] = SymbTable_is_symbol_function(symb_table, qualified);

        // Constants are looked up without their module, so for m.red the table is asked about red
        // alone.
        node_ptr atom = last_atom(qualified);
        bool by_name = atom != nullptr && SymbTable_is_symbol_constant(symb_table, atom);
        // When qualifying changed nothing, as for a number, the lookup by resolved name below
        // covers it. Setting this flag as well would count one constant twice and make it
        // ambiguous.
        if (shared_name != qualified && shared_name != nullptr &&
            SymbTable_is_symbol_constant(symb_table, shared_name)) {
            by_name = true;
        }
        self->flags[FLAG_CONSTANT_BY_NAME] = by_name;
        self->flags[FLAG_CONSTANT_BY_RESOLVED_NAME] =
            SymbTable_is_symbol_constant(symb_table, qualified);
    }
    self->initialized = true;
    // Symbolic constants are global names, not qualified by the module.
    self->resolved_name = self->flags[FLAG_CONSTANT_BY_NAME] ? shared_name : qualified;
    return self->resolved_name;
}

// Also true for a result that has not been used yet, since all flags start out false.
bool ResolveSymbol_is_undefined(ResolveSymbol_ptr self) {
    for (bool flag : self->flags) {
        if (flag) {
            return false;
        }
    }
    return true;
}

bool ResolveSymbol_is_defined(ResolveSymbol_ptr self) {
    return !ResolveSymbol_is_undefined(self);
}

// For example, red in context m is ambiguous when m.red is a variable and red is also a symbolic
// constant: two flags are set.
bool ResolveSymbol_is_ambiguous(ResolveSymbol_ptr self) {
    int set = 0;
    for (bool flag : self->flags) {
        set += flag ? 1 : 0;
    }
    return set > 1;
}

bool ResolveSymbol_is_error(ResolveSymbol_ptr self) {
    return ResolveSymbol_is_undefined(self) || ResolveSymbol_is_ambiguous(self);
}

bool ResolveSymbol_is_var(ResolveSymbol_ptr self) {
    return self->flags[FLAG_VARIABLE];
}

bool ResolveSymbol_is_define(ResolveSymbol_ptr self) {
    return self->flags[FLAG_DEFINE];
}

bool ResolveSymbol_is_array_def(ResolveSymbol_ptr self) {
    return self->flags[FLAG_ARRAY_DEFINE];
}

bool ResolveSymbol_is_array(ResolveSymbol_ptr self) {
    return self->flags[FLAG_VARIABLE_ARRAY];
}

bool ResolveSymbol_is_parameter(ResolveSymbol_ptr self) {
    return self->flags[FLAG_PARAMETER];
}

bool ResolveSymbol_is_function(ResolveSymbol_ptr self) {
    return self->flags[FLAG_FUNCTION];
}

// Exactly one of the two constant flags must be set. With both set the answer is false, and the
// symbol counts as ambiguous.
bool ResolveSymbol_is_constant(ResolveSymbol_ptr self) {
    return self->flags[FLAG_CONSTANT_BY_NAME] != self->flags[FLAG_CONSTANT_BY_RESOLVED_NAME];
}

node_ptr ResolveSymbol_get_resolved_name(ResolveSymbol_ptr self) {
    return self->resolved_name;
}

// Call it only after a resolution, as before that the names still hold the reserved record. An
// undefined symbol is shown by its resolved name, an ambiguous one as it was written together with
// its context.
char* ResolveSymbol_get_error_message(ResolveSymbol_ptr self, MasterPrinter_ptr printer) {
    // Copies the printed text into a string and frees the printer's buffer; a null text becomes an
    // empty string.
    auto printed = [printer](node_ptr n) {
        char* text = sprint_node(printer, n);
        std::string result = text != nullptr ? text : "";
        MMfree(text);
        return result;
    };
    std::string message;
    if (ResolveSymbol_is_undefined(self)) {
        message = "\"" + printed(self->resolved_name) + "\" undefined";
    } else if (ResolveSymbol_is_ambiguous(self)) {
        message = "Symbol \"" + printed(self->name) + "\" is ambiguous in \"" +
                  printed(self->context) + "\"";
    } else {
        return nullptr;
    }
    // Copied into an MMalloc buffer because the caller releases it with MMfree; the extra byte
    // holds the final zero, which copy doesn't write.
    auto text = (char*)MMalloc(message.size() + 1);
    message.copy(text, message.size());
    text[message.size()] = '\0';
    return text;
}

void ResolveSymbol_print_error_message(ResolveSymbol_ptr self, MasterPrinter_ptr printer,
                                       FILE* stream) {
    char* message = ResolveSymbol_get_error_message(self, printer);
    // A name that resolved to exactly one kind has no message, and nothing is printed for it.
    if (message != nullptr) {
        std::fprintf(stream, "%s\n", message);
        MMfree(message);
    }
}

void ResolveSymbol_throw_error(ResolveSymbol_ptr self, BrannocEnv_ptr env) {
    ErrorMgr_ptr errors = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
    char* message = ResolveSymbol_get_error_message(
        self, (MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER));
    // Callers must check ResolveSymbol_is_error first: a well-defined name here is an internal
    // error, not a user's mistake.
    if (message == nullptr) {
        ErrorMgr_internal_error(errors, "ResolveSymbol_throw_error: the name is well defined");
    }
    // The buffer has to be freed before the report, since control doesn't return from it. The
    // message goes in through "%s", so a percent sign in a name isn't read as a format.
    std::string text = message;
    MMfree(message);
    ErrorMgr_rpterr(errors, "%s", text.c_str());
}
