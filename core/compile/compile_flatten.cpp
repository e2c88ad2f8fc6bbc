/*
 * Turns expressions into flat form and does the work around it: building full names, reducing
 * constants, following chains of DEFINEs and parameters, rewriting words as integers and reading
 * expressions from text. The managers and the flattener are fetched from the environment when
 * needed, so the functions keep no state of their own between calls. Flattening errors go on to
 * the enclosing handler, whereas the readers of text catch theirs, print a message and answer
 * null. What the readers return has been type-checked but not flattened.
 */
#include "core/compile/compile_flatten.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/flattening/MasterCompileFlattener.h"
#include "core/compile/symb_table/ResolveSymbol.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/type_checking/TypeChecker.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/normalizers/master_normalizer.h"
#include "core/node/printers/master_printer.h"
#include "core/parser/parser.h"
#include "core/utils/assoc.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr.h"
#include "core/utils/object.h"
#include "core/utils/stream_mgr.h"
#include "core/utils/word_number.h"
#include "core/wff/expr_mgr.h"
#include "quarl/mm.h"

#include <set>
#include <string>

namespace {

// The module table of the hierarchy flattener.
const char* const MODULE_HASH_KEY = "compile_module_hash";

BrannocEnv_ptr env_of(SymbTable_ptr symb_table) {
    return EnvObject_get_environment(ENV_OBJECT(symb_table));
}

NodeMgr_ptr node_manager(BrannocEnv_ptr env) {
    return (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
}

ErrorMgr_ptr error_manager(BrannocEnv_ptr env) {
    return (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
}

StreamMgr_ptr stream_manager(BrannocEnv_ptr env) {
    return (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
}

MasterCompileFlattener_ptr flattener(BrannocEnv_ptr env) {
    return (MasterCompileFlattener_ptr)BrannocEnv_get_value(env, ENV_FLATTENER);
}

node_ptr normalize(BrannocEnv_ptr env, node_ptr node) {
    if (node == nullptr) {
        return nullptr;
    }
    auto normalizer = (MasterNormalizer_ptr)BrannocEnv_get_value(env, ENV_NODE_NORMALIZER);
    return MasterNormalizer_normalize_node(normalizer, node);
}

// The flattening under a handler of its own: an error, already reported, gets the end of its
// report (the stack of definitions) and goes on to the enclosing handler.
node_ptr flatten_reporting(SymbTable_ptr symb_table, node_ptr expr, node_ptr context,
                           MasterCompileFlattener_def_mode mode) {
    BrannocEnv_ptr env = env_of(symb_table);
    ErrorMgr_ptr errors = error_manager(env);
    // The handler is cancelled on the normal path, so an early return added inside the try would
    // need a cancel of its own. The same holds for guarded_parse and guarded_type_check.
    ErrorMgr_new_long_jmp(errors);
    try {
        node_ptr result =
            mode == Flattener_Expand_Def_Mode
                ? MasterCompileFlattener_flatten_expand_define(flattener(env), symb_table, expr,
                                                               context)
                : MasterCompileFlattener_flatten(flattener(env), symb_table, expr, context);
        ErrorMgr_cancel_long_jmp(errors);
        return result;
    } catch (const BrannocError&) {
        // Leaves by throwing again, which is why no value is returned after it.
        ErrorMgr_rpterr(errors, nullptr);
    }
}

// Booleans, reals and fractions do not pass, so CompileFlatten_resolve_number answers null for
// them.
bool is_number_node(node_ptr node) {
    if (node == nullptr) {
        return false;
    }
    int type = node_get_type(node);
    return type == NUMBER || type == NUMBER_UNSIGNED_WORD || type == NUMBER_SIGNED_WORD;
}

// Constant evaluation: names are followed through DEFINEs and parameters, operators folded by
// the simplifying constructors.
struct Evaluator {
    SymbTable_ptr st;
    BrannocEnv_ptr env;
    NodeMgr_ptr nodes;
    ExprMgr_ptr exprs;

    // A DEFINE or a parameter gives the value of its flattened body, which is evaluated without a
    // context because flattening has already applied it. Other names, such as variables, stand for
    // themselves and remain in the result.
    node_ptr name_value(ResolveSymbol_ptr resolved) const {
        node_ptr name = ResolveSymbol_get_resolved_name(resolved);
        if (ResolveSymbol_is_define(resolved)) {
            return eval(SymbTable_get_define_flatten_body(st, name), nullptr);
        }
        if (ResolveSymbol_is_parameter(resolved)) {
            return eval(SymbTable_get_flatten_actual_parameter(st, name), nullptr);
        }
        return name;
    }

    // Operands are reduced first, then ExprMgr_resolve combines them. With N defined as 3, N + 1
    // arrives there as 3 and 1 and folds to 4; with a variable x, x + 1 remains an expression.
    node_ptr eval(node_ptr expr, node_ptr context) const {
        if (expr == nullptr) {
            return nullptr;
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
            return NodeMgr_find_atom(nodes, expr);
        case ARRAY_VALUE:
            return expr;
        // The node brings its own context on the left, which takes the place of the one passed in.
        case CONTEXT:
            return eval(cdr(expr), car(expr));
        // Only the formula on the left is evaluated; the bounds are handed over as they stand.
        case EBU:
        case ABU:
        case EBF:
        case EBG:
        case ABF:
        case ABG:
            return ExprMgr_resolve(exprs, st, type, eval(car(expr), context), cdr(expr));
        case ARRAY: {
            ResolveSymbol_ptr resolved = SymbTable_resolve_symbol(st, expr, context);
            // An array reference that does not resolve as a name is flattened first. The result is
            // then evaluated with a null context, as its names are already full.
            if (!ResolveSymbol_is_defined(resolved)) {
                return eval(MasterCompileFlattener_flatten(flattener(env), st, expr, context),
                            nullptr);
            }
            return name_value(resolved);
        }
        case ATOM:
        case DOT:
        case BIT:
            return name_value(SymbTable_resolve_symbol(st, expr, context));
        default: {
            // Unary operators come through here too: their absent right operand evaluates to null
            // and is passed on as such.
            node_ptr right = eval(cdr(expr), context);
            node_ptr left = eval(car(expr), context);
            return ExprMgr_resolve(exprs, st, type, left, right);
        }
        }
    }
};

// b(i) of the word-to-integer rewriting: 2^i when bit i of the word is 1 (or 0 for nb), else 0.
node_ptr bit_value(NodeMgr_ptr nodes, node_ptr one_bit, node_ptr word, int bit, int test) {
    node_ptr index = NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT(bit), nullptr);
    // The range has the same index at both ends and so yields a one-bit word, which can be
    // compared with one_bit.
    node_ptr selection =
        NodeMgr_new_node(nodes, BIT_SELECTION, word, NodeMgr_new_node(nodes, COLON, index, index));
    // The bit may be 30 at most: 2^30 still fits an int, 2^31 does not. The width limits in
    // CompileFlatten_word_to_int keep to this.
    node_ptr weight = NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT((int)(1u << bit)), nullptr);
    node_ptr zero = NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT(0), nullptr);
    return NodeMgr_new_node(
        nodes, IFTHENELSE,
        NodeMgr_new_node(nodes, COLON, NodeMgr_new_node(nodes, test, selection, one_bit), weight),
        zero);
}

// PLUS(... PLUS(PLUS(t(0), t(1)), t(2)) ..., t(count - 1)).
node_ptr bit_sum(NodeMgr_ptr nodes, node_ptr one_bit, node_ptr word, int count, int test) {
    // The term of bit 0 is made whatever the count, so there is always a sum to return. For the
    // word 101 with the test EQUAL the terms are 1, 0 and 4, together 5.
    node_ptr sum = bit_value(nodes, one_bit, word, 0, test);
    for (int bit = 1; bit < count; ++bit) {
        sum = NodeMgr_new_node(nodes, PLUS, sum, bit_value(nodes, one_bit, word, bit, test));
    }
    return sum;
}

// Reading expressions from text: the parsed expression type-checked with no context. Parse and
// typing errors are reported here and never leave the function.
template <typename Parse> bool guarded_parse(BrannocEnv_ptr env, Parse parse) {
    ErrorMgr_ptr errors = error_manager(env);
    ErrorMgr_new_long_jmp(errors);
    try {
        // The parsers answer 0 for success, so a non-zero status and a thrown error both come out
        // as false.
        int status = parse();
        ErrorMgr_cancel_long_jmp(errors);
        return status == 0;
    } catch (const BrannocError&) {
        return false;
    }
}

// An ill-formed expression and an error thrown by the checker give the same answer; the callers
// print one message for both.
bool guarded_type_check(BrannocEnv_ptr env, SymbTable_ptr symb_table, node_ptr expr) {
    ErrorMgr_ptr errors = error_manager(env);
    ErrorMgr_new_long_jmp(errors);
    try {
        bool wellformed = TypeChecker_is_expression_wellformed(
            SymbTable_get_type_checker(symb_table), expr, nullptr);
        ErrorMgr_cancel_long_jmp(errors);
        return wellformed;
    } catch (const BrannocError&) {
        return false;
    }
}

node_ptr wff_from_string(BrannocEnv_ptr env, SymbTable_ptr symb_table, const char* text,
                         bool next_allowed) {
    ExprMgr_ptr exprs = (ExprMgr_ptr)BrannocEnv_get_value(env, ENV_EXPR_MANAGER);
    // A null text stands for the formula TRUE and is no error; a null result is kept for failures.
    if (text == nullptr) {
        return ExprMgr_true(exprs);
    }
    // The parser places the expression under a node that tells its kind. That kind is compared
    // below before the node is stripped, so a tree of another kind is reported as a parsing error.
    int wrapper = next_allowed ? NEXTWFF : SIMPWFF;
    node_ptr tree = nullptr;
    bool parsed = guarded_parse(env, [&] {
        return next_allowed ? Parser_ReadNextExprFromString(env, text, &tree)
                            : Parser_ReadSimpExprFromString(env, text, &tree);
    });
    if (!parsed || tree == nullptr || node_get_type(tree) != wrapper) {
        StreamMgr_print_error(stream_manager(env),
                              next_allowed
                                  ? "Parsing error: formula must be \"next expression\".\n"
                                  : "Parsing error: formula must be \"simple expression\".\n");
        return nullptr;
    }
    node_ptr expr = car(tree);
    if (!guarded_type_check(env, symb_table, expr)) {
        StreamMgr_print_error(stream_manager(env), "Type System Violation\n");
        return nullptr;
    }
    return expr;
}

} // namespace

// Flattening.

node_ptr Compile_FlattenSexp(SymbTable_ptr symb_table, node_ptr expr, node_ptr context) {
    return flatten_reporting(symb_table, expr, context, Flattener_Get_Def_Mode);
}

node_ptr Compile_FlattenSexpExpandDefine(SymbTable_ptr symb_table, node_ptr expr,
                                         node_ptr context) {
    return flatten_reporting(symb_table, expr, context, Flattener_Expand_Def_Mode);
}

// Sets up no handler of its own, unlike the two functions above, so an error goes straight to the
// handler of the caller.
node_ptr Flatten_GetDefinition(SymbTable_ptr symb_table, node_ptr name, bool expand) {
    return MasterCompileFlattener_get_definition(flattener(env_of(symb_table)), symb_table, name,
                                                 expand ? Flattener_Expand_Def_Mode
                                                        : Flattener_Get_Def_Mode);
}

// Clears what is remembered of the name in both places, the module table and the flattener.
// Anything left behind could be found again if the same name were declared anew.
void Flatten_remove_symbol_info(BrannocEnv_ptr env, node_ptr name) {
    if (BrannocEnv_has_value(env, MODULE_HASH_KEY)) {
        auto modules = (hash_ptr)BrannocEnv_get_value(env, MODULE_HASH_KEY);
        // The entry is overwritten with null instead of being taken out, which reads like an
        // absent one in later lookups. The test keeps the table from gaining entries for names it
        // does not hold.
        if (find_assoc(modules, name) != nullptr) {
            insert_assoc(modules, name, nullptr);
        }
    }
    MasterCompileFlattener_ptr master = flattener(env);
    auto symb_table = (SymbTable_ptr)BrannocEnv_get_value(env, ENV_SYMB_TABLE);
    if (master != nullptr && symb_table != nullptr) {
        MasterCompileFlattener_remove_define_info(master, symb_table, name);
    }
}

// Names.

node_ptr CompileFlatten_concat_contexts(BrannocEnv_ptr env, node_ptr context, node_ptr name) {
    NodeMgr_ptr nodes = node_manager(env);
    if (name == nullptr) {
        return normalize(env, context);
    }
    int type = node_get_type(name);
    // DOT over null is the leftmost step of a name, and the context takes the place of the null.
    // For a.b in context m the recursion reaches a here and makes m.a; the level above then puts b
    // back, giving m.a.b.
    if (type == DOT && car(name) == nullptr) {
        return normalize(env, NodeMgr_find_node(nodes, DOT, context, cdr(name)));
    }
    if (type == ATOM || type == NUMBER) {
        return normalize(env, NodeMgr_find_node(nodes, DOT, context, name));
    }
    // The right child of a BIT node is carried over without normalising it, unlike that of the
    // types handled below.
    if (type == BIT) {
        return NodeMgr_find_node(
            nodes, BIT, CompileFlatten_concat_contexts(env, context, car(name)), cdr(name));
    }
    // The context goes to the left child only: in context m, a[2] becomes m.a[2], with the index
    // merely normalised.
    return NodeMgr_find_node(nodes, type, CompileFlatten_concat_contexts(env, context, car(name)),
                             normalize(env, cdr(name)));
}

// Constants.

node_ptr CompileFlatten_resolve_number(SymbTable_ptr symb_table, node_ptr expr, node_ptr context) {
    BrannocEnv_ptr env = env_of(symb_table);
    Evaluator evaluator{symb_table, env, node_manager(env),
                        (ExprMgr_ptr)BrannocEnv_get_value(env, ENV_EXPR_MANAGER)};
    node_ptr value = evaluator.eval(expr, context);
    // Null tells that the expression did not reduce to an integer or word constant, for instance
    // because a variable is left in it. Callers have to expect it as an ordinary answer.
    return is_number_node(value) ? value : nullptr;
}

// Follows names until something other than a DEFINE or a parameter is reached; an operator other
// than next ends the walk and is not looked into. With A := B, B := next(x) and a variable x, the
// steps are A, B, next(x) and x, and the result is next(x). A context still held at the end is
// applied by flattening.
node_ptr CompileFlatten_resolve_define_chains(SymbTable_ptr symb_table, node_ptr expr,
                                              node_ptr context) {
    BrannocEnv_ptr env = env_of(symb_table);
    ErrorMgr_ptr errors = error_manager(env);
    std::set<node_ptr> followed;
    bool under_next = false;
    bool more = true;
    while (more && expr != nullptr) {
        switch (node_get_type(expr)) {
        case ARRAY:
        case ATOM:
        case DOT: {
            ResolveSymbol_ptr resolved = SymbTable_resolve_symbol(symb_table, expr, context);
            node_ptr name = ResolveSymbol_get_resolved_name(resolved);
            if (ResolveSymbol_is_undefined(resolved)) {
                // The flattened form is taken as the end of the chain and is not followed further.
                expr = Compile_FlattenSexp(symb_table, expr, context);
                context = nullptr;
                more = false;
            } else if (ResolveSymbol_is_constant(resolved) || ResolveSymbol_is_var(resolved) ||
                       ResolveSymbol_is_array(resolved) || ResolveSymbol_is_function(resolved) ||
                       ResolveSymbol_is_array_def(resolved)) {
                // These kinds have no body to follow. The resolved name is already complete, so
                // the context is dropped lest it be applied twice.
                expr = name;
                context = nullptr;
                more = false;
            } else if (ResolveSymbol_is_parameter(resolved) || ResolveSymbol_is_define(resolved)) {
                // A name met a second time closes a circle, as with A := B and B := A, and the
                // loop would not end without this test.
                if (!followed.insert(name).second) {
                    ErrorMgr_error_circular(errors, name);
                }
                bool is_parameter = ResolveSymbol_is_parameter(resolved);
                expr = is_parameter ? SymbTable_get_actual_parameter(symb_table, name)
                                    : SymbTable_get_define_body(symb_table, name);
                // Expression and context have to change together: the actual parameter and the
                // DEFINE body each come with a context of their own, and the previous one no
                // longer applies.
                context = is_parameter ? SymbTable_get_actual_parameter_context(symb_table, name)
                                       : SymbTable_get_define_context(symb_table, name);
                // Flattening at once gives full names, so the next round can resolve them without
                // a context. A body that comes without one is followed as it was written.
                if (context != nullptr) {
                    expr = Compile_FlattenSexp(symb_table, expr, context);
                    context = nullptr;
                }
            } else if (node_get_type(expr) == ARRAY &&
                       !SymbTable_is_symbol_declared(symb_table, name)) {
                // The walk goes on after this, because the flattened reference may itself turn out
                // to be a DEFINE or a parameter.
                expr = Compile_FlattenSexp(symb_table, expr, context);
                context = nullptr;
            } else {
                MasterPrinter_ptr printer =
                    (MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER);
                char* printed = sprint_node(printer, name);
                // Copied so that the printed buffer can be freed before ErrorMgr_rpterr, which
                // leaves the function by throwing.
                std::string text = printed != nullptr ? printed : "";
                MMfree(printed);
                ErrorMgr_rpterr(errors, "\nUnknown (%s) identifier : %s\n",
                                SymbTable_is_symbol_declared(symb_table, name) ? "declared"
                                                                               : "undeclared",
                                text.c_str());
            }
            break;
        }
        case CONTEXT:
            expr = Compile_FlattenSexp(symb_table, expr, context);
            context = nullptr;
            break;
        case NEXT:
            // The operator is taken off and remembered, so that the chain can be followed beneath
            // it. It is put back around the final expression after the loop.
            expr = car(expr);
            under_next = true;
            break;
        default:
            more = false;
            break;
        }
    }
    if (under_next) {
        expr = ExprMgr_next((ExprMgr_ptr)BrannocEnv_get_value(env, ENV_EXPR_MANAGER), expr,
                            symb_table);
    }
    if (context != nullptr) {
        expr = Compile_FlattenSexp(symb_table, expr, context);
    }
    return expr;
}

// The list is built from its end, so it comes out ascending: 2 to 4 gives 2, 3, 4. When low is
// above high the result is null, the empty list.
node_ptr CompileFlatten_expand_range(BrannocEnv_ptr env, int low, int high) {
    NodeMgr_ptr nodes = node_manager(env);
    node_ptr list = nullptr;
    // Counted in 64 bits, so that a range up to the largest int ends.
    for (long long value = high; value >= low; --value) {
        list = NodeMgr_find_node(
            nodes, CONS, NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT((int)value), nullptr),
            list);
    }
    return list;
}

// Reverses the list: a, b, c becomes c, b, a. The cells are new and keep the line numbers of the
// old ones; the elements are shared, and the given list is not changed.
node_ptr CompileFlatten_normalise_value_list(BrannocEnv_ptr env, node_ptr list) {
    NodeMgr_ptr nodes = node_manager(env);
    node_ptr result = nullptr;
    for (node_ptr cell = list; cell != nullptr; cell = cdr(cell)) {
        result = NodeMgr_new_lined_node(nodes, CONS, car(cell), result, node_get_lineno(cell));
    }
    return result;
}

// Builds an integer expression that has the value of the word, as a sum over its bits. Null tells
// that the type is missing or is no word type.
node_ptr CompileFlatten_word_to_int(BrannocEnv_ptr env, node_ptr expr, SymbType_ptr type) {
    if (type == nullptr || !SymbType_is_word(type)) {
        return nullptr;
    }
    NodeMgr_ptr nodes = node_manager(env);
    auto words = (WordNumberMgr_ptr)BrannocEnv_get_value(env, ENV_WORD_NUMBER_MGR);
    int width = SymbType_get_word_width(type);
    bool is_signed = SymbType_is_signed_word(type);
    // An unsigned word of 31 bits reaches 2^31 - 1, the largest int. A signed one may have 32,
    // because its top bit decides the sign and adds no weight. Either way the highest weight
    // needed is 2^30.
    if (width > (is_signed ? 32 : 31)) {
        ErrorMgr_error_out_of_bounds_word_toint_cast(error_manager(env), expr);
    }
    node_ptr one =
        NodeMgr_find_node(nodes, NUMBER_UNSIGNED_WORD,
                          (node_ptr)WordNumberMgr_integer_to_word_number(words, 1, 1), nullptr);
    if (!is_signed) {
        return bit_sum(nodes, one, expr, width, EQUAL);
    }
    node_ptr zero =
        NodeMgr_find_node(nodes, NUMBER_UNSIGNED_WORD,
                          (node_ptr)WordNumberMgr_integer_to_word_number(words, 0, 1), nullptr);
    node_ptr sign_index = NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT(width - 1), nullptr);
    node_ptr sign = NodeMgr_new_node(nodes, BIT_SELECTION, expr,
                                     NodeMgr_new_node(nodes, COLON, sign_index, sign_index));
    node_ptr non_negative = NodeMgr_new_node(nodes, EQUAL, sign, zero);
    // In a one-bit word bit 0 serves as both sign and magnitude: 0 gives 0, and 1 gives -0 - 1 =
    // -1.
    int magnitude_bits = width > 2 ? width - 1 : 1;
    node_ptr positive = bit_sum(nodes, one, expr, magnitude_bits, EQUAL);
    // -(clear bits) - 1 rather than -(clear bits + 1): the most negative 32-bit word has 2^31 - 1
    // as its clear bits, and 2^31 is no integer of the library.
    node_ptr negative = NodeMgr_new_node(
        nodes, MINUS,
        NodeMgr_new_node(nodes, UMINUS, bit_sum(nodes, one, expr, magnitude_bits, NOTEQUAL),
                         nullptr),
        NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT(1), nullptr));
    // A clear sign bit selects the plain sum, a set one the negative form. For the signed word
    // 1010 the low bits are 010, the clear ones among them weigh 1 + 4 = 5, and -5 - 1 = -6.
    return NodeMgr_new_node(nodes, CASE, NodeMgr_new_node(nodes, COLON, non_negative, positive),
                            negative);
}

// Reading from text.

node_ptr Compile_compile_simpwff_from_string(BrannocEnv_ptr env, SymbTable_ptr symb_table,
                                             const char* text) {
    return wff_from_string(env, symb_table, text, false);
}

node_ptr Compile_compile_nextwff_from_string(BrannocEnv_ptr env, SymbTable_ptr symb_table,
                                             const char* text) {
    return wff_from_string(env, symb_table, text, true);
}

node_ptr Compile_compile_spec_from_string(BrannocEnv_ptr env, SymbTable_ptr symb_table,
                                          const char* text, PropType prop_type) {
    ExprMgr_ptr exprs = (ExprMgr_ptr)BrannocEnv_get_value(env, ENV_EXPR_MANAGER);
    if (text == nullptr) {
        return ExprMgr_true(exprs);
    }
    const char* prefix = "";
    // The prefix selects the grammar: the LTL formula G p is read as LTLWFF G p with a closing
    // semicolon. Invariants get NEXTWFF, so next may occur in them. PSL needs no prefix, as it
    // goes to a parser entry of its own.
    switch (prop_type) {
    case Prop_Ctl:
        prefix = "CTLWFF ";
        break;
    case Prop_Ltl:
        prefix = "LTLWFF ";
        break;
    case Prop_Invar:
        prefix = "NEXTWFF ";
        break;
    case Prop_Compute:
        prefix = "COMPWFF ";
        break;
    default:
        break;
    }
    // The text takes index 1, where a command has its first argument; index 0, the place of the
    // command name, stays null.
    const char* argv[2] = {nullptr, text};
    node_ptr tree = nullptr;
    bool parsed = guarded_parse(env, [&] {
        if (prop_type == Prop_Psl) {
            return ENTRY_POINT(EntryPoints_parser(), Parser_read_psl_from_string)(env, 2, argv,
                                                                                  &tree);
        }
        return Parser_ReadCmdFromString(env, 2, argv, prefix, ";\n", &tree);
    });
    // Prefixed text yields the formula below a node for its kind, which is stripped here. The PSL
    // tree is used as it comes.
    if (parsed && tree != nullptr && prop_type != Prop_Psl) {
        tree = car(tree);
    }
    // Tested after the stripping, so that a kind node with nothing below it is also reported as a
    // parsing error.
    if (!parsed || tree == nullptr) {
        StreamMgr_print_error(stream_manager(env), "Parsing error: expected a \"%s\" expression.\n",
                              PropType_to_string(prop_type));
        return nullptr;
    }
    if (!guarded_type_check(env, symb_table, tree)) {
        StreamMgr_print_error(stream_manager(env), "Type System Violation\n");
        return nullptr;
    }
    return tree;
}

// Reports an assignment to a selection of bits. The parser's line number is set to that of the
// expression before the report is opened, so that the message refers to the assignment and not to
// the place where reading stopped. The expression goes to the same error stream as the text around
// it, which keeps the pieces in order.
void error_bit_selection_assignment_not_supported(BrannocEnv_ptr env, node_ptr expr) {
    ErrorMgr_ptr errors = error_manager(env);
    StreamMgr_ptr streams = stream_manager(env);
    EntryPoints_set_yylineno(node_get_lineno(expr));
    ErrorMgr_start_parsing_err(errors);
    StreamMgr_print_error(streams, "Bit selection '");
    print_node((MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER),
               StreamMgr_get_error_stream(streams), expr);
    StreamMgr_print_error(streams, "':\n");
    StreamMgr_print_error(
        streams, "Error: Current version does not support assignment of bit selections.\n");
    ErrorMgr_finish_parsing_err(errors);
}
