/*
 * Drives type checking for one symbol table: it finds a checker for an expression, keeps the memo
 * of known types, and turns declarations, constraints and properties into expressions to check.
 * Constraints, defines and properties are wrapped in a node that names their role and go through
 * TypeChecker_is_specification_wellformed, which consults the memo before dispatching. The memo is
 * shared by these paths and is emptied when a check fails or when the symbol table's redeclare
 * trigger fires. Checkers call back into the functions at the end to read and write the memo,
 * suspend it, and mark definitions as being in progress.
 */
#include "core/compile/type_checking/TypeChecker.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/symb_table/symb_table.h"
#include "core/compile/type_checking/TypeChecker_private.h"
#include "core/compile/type_checking/checkers/CheckerCore.h"
#include "core/compile/type_checking/checkers/CheckerPsl.h"
#include "core/compile/type_checking/checkers/CheckerStatement.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/printers/master_printer.h"
#include "core/opt/opt.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/logger.h"
#include "core/utils/object_private.h"
#include "core/utils/stream_mgr.h"
#include "core/utils/word_number.h"
#include "quarl/mm.h"

#include <initializer_list>
#include <unordered_map>

namespace {

// Messages appear when the verbosity is strictly greater than these levels, so trigger messages
// need at least 5 and success messages at least 4.
const int TRIGGER_LOG_LEVEL = 4;
const int CHECK_LOG_LEVEL = 3;

// Property kinds as the property package numbers them.
enum PropertyKind {
    PROP_CTL = 102,
    PROP_LTL = 103,
    PROP_PSL = 104,
    PROP_INVARIANT = 105,
    PROP_COMPUTE = 106,
};

BrannocEnv_ptr environment(const TypeChecker_ptr self) {
    return EnvObject_get_environment(ENV_OBJECT(self));
}

// The environment stores untyped pointers, so the caller must name the type that matches the key;
// a mismatch is not detected.
template <typename T> T env_value(const TypeChecker_ptr self, const char* key) {
    return (T)BrannocEnv_get_value(environment(self), key);
}

OptsHandler_ptr options(const TypeChecker_ptr self) {
    return env_value<OptsHandler_ptr>(self, ENV_OPTS_HANDLER);
}

// Forgets the memoised types. The flag spares the table walk when nothing was stored since the
// last clearing. The off count is reset as well, so any suspension in force ends here and
// memoizing is on again.
void clear_memo(TypeChecker_ptr self) {
    if (!self->memo_is_clean) {
        clear_assoc(self->expression_types);
    }
    self->memo_is_clean = true;
    self->memo_off_count = 0;
}

void type_checker_remove_symbol_trigger(SymbTable_ptr table, node_ptr symbol,
                                        SymbTableTriggerAction action, void* arg) {
    (void)table;
    (void)symbol;
    (void)action;
    // The argument is the checker that TypeChecker_create passed when it registered the trigger.
    auto self = TYPE_CHECKER(arg);
    if (opt_verbose_level_gt(options(self), TRIGGER_LOG_LEVEL)) {
        Logger_log(env_value<Logger_ptr>(self, ENV_LOGGER),
                   "TypeChecker: cache invalidator trigger invoked\n");
    }
    // The whole memo goes, not just the entries of the redeclared symbol, because the types of
    // larger expressions may depend on that symbol and the memo does not record such dependencies.
    clear_memo(self);
}

// Frees the two hash tables, then the walker part, then the memory itself. The types held as memo
// values are not destroyed; shared types belong to the symbol-table package.
void type_checker_finalize(Object_ptr object, void* arg) {
    (void)arg;
    auto self = TYPE_CHECKER(object);
    free_assoc(self->expression_types);
    free_assoc(self->definitions_in_progress);
    master_node_walker_deinit(MASTER_NODE_WALKER(self));
    MMfree(self);
}

// Walks a tree of AND and CONS nodes and checks its leaves, each wrapped in a node of the given
// kind. With INIT, AND(a, CONS(b, null)) leads to checks of INIT(a) and INIT(b). The root is split
// without looking at its kind, so a caller must pass null or an AND or CONS node, not a bare leaf.
bool check_constrain_list(TypeChecker_ptr self, int kind, node_ptr list) {
    if (list == nullptr) {
        return true;
    }
    bool result = true;
    for (node_ptr child : {car(list), cdr(list)}) {
        // A null child takes the recursive branch, which returns true at once.
        if (child != nullptr && node_get_type(child) != AND && node_get_type(child) != CONS) {
            EntryPoints_set_yylineno(node_get_lineno(list));
            node_ptr wrapped =
                NodeMgr_find_node(env_value<NodeMgr_ptr>(self, ENV_NODE_MGR), kind, child, nullptr);
            // The call stands left of && so that it runs even after an earlier failure; swapped
            // round, later elements would go unchecked and their errors unreported.
            result = TypeChecker_is_specification_wellformed(self, wrapped) && result;
        } else {
            result = check_constrain_list(self, kind, child) && result;
        }
    }
    return result;
}

void log_above(TypeChecker_ptr self, int level, const char* text) {
    if (opt_verbose_level_gt(options(self), level)) {
        // The text goes through %s so that a percent sign in it is not read as a format.
        Logger_log(env_value<Logger_ptr>(self, ENV_LOGGER), "%s", text);
    }
}

// The header, the message around the variable's name, and a node carrying the declaration's
// line for the header.
void report_declaration(TypeChecker_ptr self, node_ptr line_node, bool is_error, const char* before,
                        node_ptr var_name, const char* after) {
    // This is the stream the header function writes to as well, so header, message and name come
    // out in order.
    FILE* stream = StreamMgr_get_error_stream(env_value<StreamMgr_ptr>(self, ENV_STREAM_MANAGER));
    type_checker_print_error_message(self, line_node, is_error);
    std::fputs(before, stream);
    print_node(env_value<MasterPrinter_ptr>(self, ENV_WFF_PRINTER), stream, var_name);
    std::fputs(after, stream);
}

} // namespace

// Life cycle.

TypeChecker_ptr TypeChecker_create(SymbTable_ptr symbol_table) {
    // The memory comes from MMalloc, so the fields are set one by one below; a field added to the
    // struct needs its own initial value here.
    auto self = (TypeChecker_ptr)MMalloc(sizeof(TypeChecker));
    master_node_walker_init(MASTER_NODE_WALKER(self),
                            EnvObject_get_environment(ENV_OBJECT(symbol_table)));
    OBJECT(self)->finalize = type_checker_finalize;
    self->memo_off_count = 0;
    self->symbol_table = symbol_table;
    self->expression_types = new_assoc();
    // Starting as not clean merely makes the first clear_memo clear an empty table.
    self->memo_is_clean = false;
    self->definitions_in_progress = new_assoc();
    // Without this trigger, types computed from a symbol's old declaration would still be answered
    // after it is declared anew.
    SymbTable_add_trigger(symbol_table, type_checker_remove_symbol_trigger,
                          ST_TRIGGER_SYMBOL_REDECLARE, self, false);
    return self;
}

TypeChecker_ptr TypeChecker_create_with_default_checkers(SymbTable_ptr symbol_table) {
    TypeChecker_ptr self = TypeChecker_create(symbol_table);
    BrannocEnv_ptr env = environment(self);
    MasterNodeWalker_register_walker(MASTER_NODE_WALKER(self),
                                     NODE_WALKER(CheckerCore_create(env)));
    MasterNodeWalker_register_walker(MASTER_NODE_WALKER(self),
                                     NODE_WALKER(CheckerStatement_create(env)));
    MasterNodeWalker_register_walker(MASTER_NODE_WALKER(self), NODE_WALKER(CheckerPsl_create(env)));
    return self;
}

void TypeChecker_destroy(TypeChecker_ptr self) {
    if (self != nullptr) {
        Object_destroy(OBJECT(self), nullptr);
    }
}

SymbTable_ptr TypeChecker_get_symb_table(TypeChecker_ptr self) {
    return self->symbol_table;
}

// Questions on expressions.

SymbType_ptr TypeChecker_get_expression_type(TypeChecker_ptr self, node_ptr expression,
                                             node_ptr context) {
    // Stores nothing itself; entries come from tc_set_expression_type. While memoizing is off the
    // lookup yields null, and the expression is checked again. The result may be the error type,
    // and unlike the wellformed methods this one leaves the memo alone in that case.
    SymbType_ptr known =
        tc_lookup_expr_type(self, type_checker_memo_key(self, expression, context));
    if (known != nullptr) {
        return known;
    }
    return type_checker_check_expression(self, expression, context);
}

bool TypeChecker_is_expression_wellformed(TypeChecker_ptr self, node_ptr expression,
                                          node_ptr context) {
    // A top-level question starts with memoizing on, whatever suspensions an earlier check left
    // behind.
    self->memo_off_count = 0;
    if (expression == nullptr) {
        // A missing expression counts as well formed.
        return true;
    }
    if (!SymbType_is_error(type_checker_check_expression(self, expression, context))) {
        return true;
    }
    // Types recorded during a failed check are dropped, so asking again repeats the check and its
    // diagnostics instead of finding partial results.
    clear_memo(self);
    return false;
}

bool TypeChecker_is_specification_wellformed(TypeChecker_ptr self, node_ptr property) {
    self->memo_off_count = 0;
    // The property has no context, so the node itself is the key, just as type_checker_memo_key
    // gives for a null context. Callers wrap with find_node, which lets a repeated question reach
    // the same entry.
    SymbType_ptr known = tc_lookup_expr_type(self, property);
    if (known != nullptr) {
        return !SymbType_is_error(known);
    }
    if (!SymbType_is_error(type_checker_check_expression(self, property, nullptr))) {
        return true;
    }
    clear_memo(self);
    return false;
}

bool TypeChecker_is_expression_type_checked(TypeChecker_ptr self, node_ptr expression,
                                            node_ptr context) {
    // An expression memoised with the error type counts as checked too. While memoizing is off the
    // answer is false.
    return tc_lookup_expr_type(self, type_checker_memo_key(self, expression, context)) != nullptr;
}

// Declarations and model parts.

bool TypeChecker_is_type_wellformed(TypeChecker_ptr self, SymbType_ptr type, node_ptr var_name) {
    NodeMgr_ptr nodes = env_value<NodeMgr_ptr>(self, ENV_NODE_MGR);
    OptsHandler_ptr opts = options(self);
    int max_width = WordNumber_max_width();
    switch (SymbType_get_tag(type)) {
    case SYMB_TYPE_BOOLEAN:
    case SYMB_TYPE_INTEGER:
    case SYMB_TYPE_REAL:
    case SYMB_TYPE_CONTINUOUS:
    case SYMB_TYPE_ARRAY:
    case SYMB_TYPE_INTARRAY:
        return true;
    case SYMB_TYPE_ENUM: {
        node_ptr values = SymbType_get_enum_type_values(type);
        bool result = true;
        std::unordered_map<node_ptr, int> occurrences;
        for (node_ptr iter = values; iter != nullptr; iter = cdr(iter)) {
            // Constants are counted by node address. For the values a, b, a the count of a is 2.
            ++occurrences[car(iter)];
        }
        for (node_ptr iter = values; iter != nullptr; iter = cdr(iter)) {
            bool duplicate = occurrences[car(iter)] > 1;
            if (!duplicate) {
                continue;
            }
            node_ptr line_node =
                NodeMgr_new_lined_node(nodes, CONS, var_name, values, node_get_lineno(values));
            // Without backward compatibility the first repeated value ends the check with false.
            // With it, each occurrence is handled in turn, so a, b, a gives two warnings if
            // warnings are on, and the type is accepted.
            if (!opt_backward_comp(opts)) {
                report_declaration(self, line_node, true,
                                   "duplicate constants in the enum type of variable '", var_name,
                                   "'\n");
                NodeMgr_free_node(nodes, line_node);
                return false;
            }
            if (opt_type_checking_warning_on(opts)) {
                report_declaration(self, line_node, false,
                                   "duplicate constants in the enum type of variable '", var_name,
                                   "'\n");
            }
            NodeMgr_free_node(nodes, line_node);
        }
        return result;
    }
    case SYMB_TYPE_SIGNED_WORD:
    case SYMB_TYPE_UNSIGNED_WORD:
    case SYMB_TYPE_WORDARRAY: {
        bool is_array = SymbType_is_wordarray(type);
        int width = is_array ? SymbType_get_wordarray_awidth(type) : SymbType_get_word_width(type);
        // Both ends are allowed; a width of 0 fails.
        if (width >= 1 && width <= max_width) {
            return true;
        }
        // This node exists to carry a line number into the message header and is freed after the
        // report. A word type knows its own line; for an array the variable's line is used.
        node_ptr line_node = NodeMgr_new_lined_node(
            nodes, CONS, var_name, NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT(width), nullptr),
            is_array ? node_get_lineno(var_name) : SymbType_get_word_line_number(type));
        char after[128];
        int written = std::snprintf(
            after, sizeof(after),
            is_array ? "' either the address or the value width are not in range [1..%d]\n"
                     : "' the Word width is not a positive number (from range [1..%d])\n",
            max_width);
        SNPRINTF_CHECK(written, sizeof(after));
        report_declaration(self, line_node, true, "in the declaration of '", var_name, after);
        NodeMgr_free_node(nodes, line_node);
        return false;
    }
    // Tags such as strings, sets or the error type are not expected for a declared variable and
    // end in the fatal branch.
    default:
        error_unreachable_code();
    }
}

bool TypeChecker_check_layer(TypeChecker_ptr self, SymbLayer_ptr layer) {
    bool result = true;
    SymbLayerIter iter;
    for (SymbLayer_gen_iter(layer, &iter, STT_VAR); !SymbLayer_iter_is_end(layer, &iter);
         SymbLayer_iter_next(layer, &iter)) {
        node_ptr var = SymbLayer_iter_get_symbol(layer, &iter);
        // The check comes before && result, so one bad variable does not hide errors in the ones
        // after it.
        result = TypeChecker_is_type_wellformed(
                     self, SymbTable_get_var_type(self->symbol_table, var), var) &&
                 result;
    }
    // Defines are checked only once the variable types have passed, since their bodies can refer
    // to these variables.
    if (!result) {
        return false;
    }
    NodeMgr_ptr nodes = env_value<NodeMgr_ptr>(self, ENV_NODE_MGR);
    for (SymbLayer_gen_iter(layer, &iter, STT_DEFINE | STT_ARRAY_DEFINE);
         !SymbLayer_iter_is_end(layer, &iter); SymbLayer_iter_next(layer, &iter)) {
        node_ptr define = SymbLayer_iter_get_symbol(layer, &iter);
        result = TypeChecker_is_specification_wellformed(
                     self, NodeMgr_find_node(nodes, DEFINE, define, nullptr)) &&
                 result;
    }
    return result;
}

bool TypeChecker_check_symb_table(TypeChecker_ptr self) {
    NodeList_ptr layers = SymbTable_get_layers(self->symbol_table);
    for (ListIter_ptr iter = NodeList_get_first_iter(layers); !ListIter_is_end(iter);
         iter = ListIter_get_next(iter)) {
        if (!TypeChecker_check_layer(self, (SymbLayer_ptr)NodeList_get_elem_at(layers, iter))) {
            // Stops at the first layer that fails; later layers are not examined and report
            // nothing.
            return false;
        }
    }
    return true;
}

bool TypeChecker_check_constrains(TypeChecker_ptr self, node_ptr init, node_ptr trans,
                                  node_ptr invar, node_ptr assign, node_ptr justice,
                                  node_ptr compassion) {
    // Diagnostics follow this fixed order of sections, and a failing section does not keep the
    // following ones from being checked.
    bool result = check_constrain_list(self, INIT, init);
    result = check_constrain_list(self, TRANS, trans) && result;
    result = check_constrain_list(self, INVAR, invar) && result;
    result = check_constrain_list(self, ASSIGN, assign) && result;
    result = check_constrain_list(self, JUSTICE, justice) && result;
    result = check_constrain_list(self, COMPASSION, compassion) && result;
    if (result) {
        log_above(self, CHECK_LOG_LEVEL, "Successful type-checking of the module constrains\n");
    }
    return result;
}

bool TypeChecker_check_property(TypeChecker_ptr self, Prop_ptr property) {
    PropTraceEntryPoints& props = EntryPoints_prop_trace();
    int wrapper;
    // The property is read through the entry-point table, which is why its kinds are mirrored as
    // numbers in PropertyKind and must agree with the property package.
    switch (ENTRY_POINT(props, Prop_get_type)(property)) {
    case PROP_CTL:
        wrapper = SPEC;
        break;
    case PROP_LTL:
        wrapper = LTLSPEC;
        break;
    case PROP_PSL:
        wrapper = PSLSPEC;
        break;
    case PROP_INVARIANT:
        wrapper = INVARSPEC;
        break;
    case PROP_COMPUTE:
        wrapper = COMPUTE;
        break;
    default:
        error_unreachable_code();
    }
    node_ptr formula = ENTRY_POINT(props, Prop_get_expr)(property);
    EntryPoints_set_yylineno(node_get_lineno(formula));
    // The wrapper tells the checkers which kind of formula they face, and it is also part of the
    // memo key: the same formula as SPEC and as LTLSPEC is checked separately.
    node_ptr wrapped =
        NodeMgr_find_node(env_value<NodeMgr_ptr>(self, ENV_NODE_MGR), wrapper, formula, nullptr);
    bool result = TypeChecker_is_specification_wellformed(self, wrapped);
    if (result) {
        log_above(self, CHECK_LOG_LEVEL, "Successful type-checking of a property\n");
    }
    return result;
}

// What checkers use.

SymbType_ptr type_checker_check_expression(TypeChecker_ptr self, node_ptr expression,
                                           node_ptr context) {
    NodeWalker_ptr checker = master_node_walker_find_handler(MASTER_NODE_WALKER(self), expression);
    if (checker != nullptr) {
        return CheckerBase_check_expr(CHECKER_BASE(checker), expression, context);
    }
    StreamMgr_ptr streams = env_value<StreamMgr_ptr>(self, ENV_STREAM_MANAGER);
    StreamMgr_print_error(streams, "Warning: no compatible checker found for expression:\n");
    StreamMgr_nprint_error(streams, env_value<MasterPrinter_ptr>(self, ENV_WFF_PRINTER), "%N",
                           expression);
    StreamMgr_print_error(streams, "\n");
    StreamMgr_nprint_error(streams, env_value<MasterPrinter_ptr>(self, ENV_SEXP_PRINTER), "%N",
                           expression);
    // Although the text says warning, the error type makes the wellformed questions answer false.
    return SymbTablePkg_error_type(environment(self));
}

// Null means either that no type is known or that memoizing is off; callers cannot tell the two
// apart and should simply check the expression.
SymbType_ptr tc_lookup_expr_type(TypeChecker_ptr self, node_ptr key) {
    if (!type_checker_is_memoizing_enabled(self)) {
        return nullptr;
    }
    return SYMB_TYPE(find_assoc(self->expression_types, key));
}

// Returns the type it was given, stored or not, so a checker can record and return its result in
// one statement.
SymbType_ptr tc_set_expression_type(TypeChecker_ptr self, node_ptr key, SymbType_ptr type) {
    if (type_checker_is_memoizing_enabled(self)) {
        insert_assoc(self->expression_types, key, (node_ptr)type);
        // Without this, clear_memo would take the table for clean and leave outdated types in it.
        self->memo_is_clean = false;
    }
    return type;
}

// Suspensions nest: after two calls with false, one call with true brings the count from 2 to 1
// and memoizing stays off until the second. A surplus true at 0 is ignored, so the count never
// goes negative here.
void type_checker_enable_memoizing(TypeChecker_ptr self, bool enabled) {
    if (enabled) {
        if (self->memo_off_count > 0) {
            --self->memo_off_count;
        }
    } else {
        ++self->memo_off_count;
    }
}

bool type_checker_is_memoizing_enabled(TypeChecker_ptr self) {
    return self->memo_off_count == 0;
}

void type_checker_print_error_message(TypeChecker_ptr self, node_ptr expr, bool is_error) {
    FILE* stream = StreamMgr_get_error_stream(env_value<StreamMgr_ptr>(self, ENV_STREAM_MANAGER));
    std::fputs(is_error ? "\nTYPE ERROR " : "\nTYPE WARNING ", stream);
    const char* input_file = get_input_file(options(self));
    if (input_file != nullptr) {
        std::fprintf(stream, "file %s", input_file);
    } else {
        std::fputs("file stdin", stream);
    }
    if (expr != nullptr && node_get_lineno(expr) != 0) {
        std::fprintf(stream, ": line %d", node_get_lineno(expr));
    }
    std::fputs(" : ", stream);
}

node_ptr type_checker_memo_key(TypeChecker_ptr self, node_ptr expression, node_ptr context) {
    if (context == nullptr) {
        return expression;
    }
    // The pair must come from find_node, because the memo needs the same key node whenever the
    // same context and expression are asked about.
    return NodeMgr_find_node(env_value<NodeMgr_ptr>(self, ENV_NODE_MGR), CONTEXT, context,
                             expression);
}

// Guards against circular definitions: false means the name is already being checked further up
// the call chain. On true the caller must later call type_checker_leave_definition, or the name
// would stay marked and its next check would look circular.
bool type_checker_enter_definition(TypeChecker_ptr self, node_ptr name) {
    if (find_assoc(self->definitions_in_progress, name) != nullptr) {
        return false;
    }
    // The name serves as its own value because the lookup above needs something non-null to find.
    insert_assoc(self->definitions_in_progress, name, name);
    return true;
}

void type_checker_leave_definition(TypeChecker_ptr self, node_ptr name) {
    remove_assoc(self->definitions_in_progress, name);
}
