/*
 * Computes the type of an expression node by recursion over its operands and words the diagnostics
 * for the rules that fail. checker_core_check_expr looks the node up in the type checker's memo,
 * builds a Frame with the checker, context and key, and picks a rule by node type; the rule types
 * its operands through the Frame, and nearly every result is stored under the key. A failed rule
 * calls the violation handler, whose answer decides between the error type and a fallback type
 * that lets typing go on. The error type spreads upwards, and rules mostly return it without a
 * further message. Rules compare some types by pointer, which relies on types being shared
 * instances.
 */
#include "core/compile/type_checking/checkers/CheckerCore.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/symb_table/NFunction.h"
#include "core/compile/symb_table/ResolveSymbol.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/symb_table/symb_table.h"
#include "core/compile/type_checking/checkers/CheckerCore_private.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/printers/master_printer.h"
#include "core/opt/opt.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/node_list.h"
#include "core/utils/object_private.h"
#include "core/utils/range_check.h"
#include "core/utils/stack_guard.h"
#include "core/utils/stream_mgr.h"
#include "core/utils/ustring.h"
#include "core/utils/word_number.h"
#include "quarl/mm.h"

#include <cstdint>
#include <initializer_list>

namespace {

// One rule application: the checker, the expression, its context and its memo key.
struct Frame {
    CheckerBase_ptr self;
    TypeChecker_ptr tc;
    SymbTable_ptr st;
    BrannocEnv_ptr env;
    node_ptr expr;
    node_ptr context;
    // The key serves twice: it indexes the memo, and it is the node handed to most violations,
    // from which the handler recovers both the expression and its context.
    node_ptr key;

    SymbType_ptr error_type() const { return SymbTablePkg_error_type(env); }
    // Operands inherit the context of the enclosing expression. A rule that needs another context,
    // such as a define body, calls checker_base_check_operand itself.
    SymbType_ptr check(node_ptr operand) const {
        return checker_base_check_operand(self, operand, context);
    }
    // Hands the type back, so a rule can store and return in one step. With memoising off the type
    // simply passes through.
    SymbType_ptr store(SymbType_ptr type) const { return tc_set_expression_type(tc, key, type); }
    // True means the violation counted as an error and the rule must yield the error type; false
    // means it was at most a warning and typing may go on.
    bool violation(ViolationKind kind, node_ptr on) const {
        return checker_base_manage_violation(self, kind, on);
    }
    // Kind 4 when every type named is back-compatible, else 3; the fallback on a warning.
    SymbType_ptr standard(std::initializer_list<SymbType_ptr> types, SymbType_ptr fallback) const {
        bool back_compatible = true;
        for (SymbType_ptr type : types) {
            // A null type counts as not back-compatible, and one such type is enough to make the
            // whole violation a hard error.
            back_compatible = back_compatible && type != nullptr && SymbType_is_back_comp(type);
        }
        ViolationKind kind =
            back_compatible ? VIOLATION_TYPE_BACK_COMPATIBLE : VIOLATION_TYPE_ERROR;
        // The message is printed before the choice is made. For an integer-like mismatch that is
        // only a warning, the caller's fallback becomes the type, so the enclosing expression is
        // still checked.
        return violation(kind, key) ? error_type() : fallback;
    }
    // Kind 3, always an error.
    SymbType_ptr type_error() const {
        // The verdict is ignored because this kind is never softened by the options.
        violation(VIOLATION_TYPE_ERROR, key);
        return error_type();
    }
    NodeMgr_ptr nodes() const { return (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR); }
    // The operand as a constant number in the current context, or null.
    node_ptr constant_number(node_ptr operand) const {
        if (operand == nullptr) {
            return nullptr;
        }
        node_ptr value = ENTRY_POINT(EntryPoints_symb_table(),
                                     CompileFlatten_resolve_number)(st, operand, context);
        // Only a NUMBER node passes, so callers can read the result with node_get_int. An operand
        // that resolves to another kind of constant is treated like one that is not constant.
        return value != nullptr && node_get_type(value) == NUMBER ? value : nullptr;
    }
};

bool is_error(SymbType_ptr type) {
    return SymbType_is_error(type);
}

// Undefined, ambiguous and declared names.
SymbType_ptr identifier_type(const Frame& f, node_ptr expr) {
    // The order of the tests matters: undefined and ambiguous names are turned away first, so the
    // branches below can rely on one resolved name when they ask the symbol table for its body or
    // type.
    ResolveSymbol_ptr resolved = SymbTable_resolve_symbol(f.st, expr, f.context);
    node_ptr name = ResolveSymbol_get_resolved_name(resolved);
    if (ResolveSymbol_is_undefined(resolved)) {
        f.violation(VIOLATION_UNDEFINED_IDENTIFIER, name);
        return f.error_type();
    }
    if (ResolveSymbol_is_ambiguous(resolved)) {
        f.violation(VIOLATION_AMBIGUOUS_IDENTIFIER, f.key);
        return f.error_type();
    }
    if (ResolveSymbol_is_constant(resolved)) {
        return SymbTablePkg_pure_symbolic_enum_type(f.env);
    }
    if (ResolveSymbol_is_parameter(resolved)) {
        // A parameter has no type of its own; it takes the type of the actual expression bound to
        // it, which goes through the ordinary rules again.
        return f.check(SymbTable_get_flatten_actual_parameter(f.st, name));
    }
    if (ResolveSymbol_is_define(resolved) || ResolveSymbol_is_array_def(resolved)) {
        bool is_define = ResolveSymbol_is_define(resolved);
        // The body is typed in the context where the definition was made, not where it is used. If
        // main mentions m.d and d is defined inside m as x + 1, then x has to be looked up in m.
        node_ptr body = is_define ? SymbTable_get_define_body(f.st, name)
                                  : SymbTable_get_array_define_body(f.st, name);
        node_ptr body_context = is_define ? SymbTable_get_define_context(f.st, name)
                                          : SymbTable_get_array_define_context(f.st, name);
        // Stops endless recursion. With a defined through b and b through a, typing a marks a,
        // then b, then meets a again and gets false. The guard below does not exist yet at that
        // point, so when the error unwinds, the outer typing of a still owns its mark.
        if (!type_checker_enter_definition(f.tc, name)) {
            ErrorMgr_error_circular((ErrorMgr_ptr)BrannocEnv_get_value(f.env, ENV_ERROR_MANAGER),
                                    name);
        }
        // Leaves the definition on every exit, an error passing through included.
        struct Leave {
            TypeChecker_ptr tc;
            node_ptr name;
            ~Leave() { type_checker_leave_definition(tc, name); }
        } leave{f.tc, name};
        // The returned type is computed before the guard's destructor runs, so the mark covers the
        // whole typing of the body.
        return checker_base_check_operand(f.self, body, body_context);
    }
    if (ResolveSymbol_is_array(resolved)) {
        // The symbol table's type is exchanged for the shared instance, because rules such as
        // boolean_or_same_word compare types by pointer.
        return SymbType_make_memory_shared(SymbTable_get_variable_array_type(f.st, name));
    }
    if (ResolveSymbol_is_function(resolved)) {
        return SymbTable_get_function_type(f.st, name);
    }
    // Whatever is left after the tests above is treated as a variable, again with its type made
    // shared.
    return SymbType_make_memory_shared(SymbTable_get_var_type(f.st, name));
}

// The width arrives in 64 bits so that a caller can add two int widths without wrapping; it is
// narrowed only here, when the type is requested.
SymbType_ptr word_type(const Frame& f, bool is_signed, int64_t width) {
    return is_signed ? SymbTablePkg_signed_word_type(f.env, (uint32_t)width)
                     : SymbTablePkg_unsigned_word_type(f.env, (uint32_t)width);
}

bool is_infinite_or_word(SymbType_ptr type) {
    // Null is accepted as input because SymbType_get_greater yields null for operands it cannot
    // relate, and its result is passed straight in.
    return type != nullptr && (SymbType_is_infinite_precision(type) || SymbType_is_word(type));
}

// A constant shift or rotation amount above the width, in 64 bits: an amount that does not fit
// 32 bits is above every width.
bool amount_above_width(node_ptr amount, int width) {
    int64_t value;
    switch (node_get_type(amount)) {
    case NUMBER_UNSIGNED_WORD: {
        WordNumberValue unsigned_value = WordNumber_get_unsigned_value((WordNumber_ptr)car(amount));
        // The comparison is made in the unsigned type, before the conversion to int64_t, so a very
        // large amount cannot turn into a negative number and slip under the width.
        if (unsigned_value > (WordNumberValue)INT32_MAX) {
            return true;
        }
        value = (int64_t)unsigned_value;
        break;
    }
    case NUMBER_SIGNED_WORD:
        value = WordNumber_get_signed_value((WordNumber_ptr)car(amount));
        // A value outside the 32-bit range is settled here.
        if (value > INT32_MAX || value < INT32_MIN) {
            return true;
        }
        break;
    case NUMBER:
        value = node_get_int(amount);
        break;
    default:
        // An amount that is not a literal has no value at this point, so it is not judged and the
        // shift is accepted on its types alone.
        return false;
    }
    // An amount equal to the width is allowed. For a word of width 8, a shift by 8 gives 8 > 8,
    // which is false and passes, while 9 is reported.
    return value > width;
}

SymbType_ptr check_shift(const Frame& f) {
    SymbType_ptr word = f.check(car(f.expr));
    // Both operands are typed before either is tested, so errors inside each of them are reported
    // in one pass.
    SymbType_ptr amount = f.check(cdr(f.expr));
    if (is_error(word) || is_error(amount)) {
        return f.error_type();
    }
    // The amount may be an integer or an unsigned word; a signed word is refused even if its value
    // would fit.
    if (!SymbType_is_word(word) ||
        !(SymbType_is_integer(amount) || SymbType_is_unsigned_word(amount))) {
        return f.type_error();
    }
    if (amount_above_width(cdr(f.expr), SymbType_get_word_width(word))) {
        f.violation(VIOLATION_WORD_WIDTH_RANGE, f.key);
        return f.error_type();
    }
    // The result keeps the left operand's type, sign and width included; the amount has no
    // influence on it.
    return word;
}

SymbType_ptr check_bit_selection(const Frame& f) {
    SymbType_ptr word = f.check(car(f.expr));
    if (is_error(word)) {
        return f.error_type();
    }
    // The second child is a pair holding the high bound in car and the low bound in cdr.
    node_ptr range = cdr(f.expr);
    node_ptr high = f.constant_number(car(range));
    node_ptr low = f.constant_number(cdr(range));
    // The bounds are tested before the operand's type, so a bound that is not constant is what
    // gets reported even if the operand is not a word either.
    if (high == nullptr || low == nullptr) {
        f.violation(VIOLATION_EXPECTED_CONSTANT, f.key);
        return f.error_type();
    }
    if (!SymbType_is_word(word)) {
        return f.type_error();
    }
    int64_t h = node_get_int(high);
    int64_t l = node_get_int(low);
    // For a word of width 8, [7:4] satisfies 0 <= 4 <= 7 < 8 and yields width 7 - 4 + 1 = 4. [8:0]
    // fails because 8 < 8 is false, and [2:5] fails because the bounds are reversed.
    if (!(0 <= l && l <= h && h < SymbType_get_word_width(word))) {
        f.violation(VIOLATION_WORD_WIDTH_RANGE, f.key);
        return f.error_type();
    }
    // The result is unsigned whatever the sign of the operand; the bounds count both ends, hence
    // the + 1.
    return SymbTablePkg_unsigned_word_type(f.env, (uint32_t)(h - l + 1));
}

SymbType_ptr check_extend(const Frame& f) {
    SymbType_ptr word = f.check(car(f.expr));
    if (is_error(word)) {
        return f.error_type();
    }
    if (!SymbType_is_word(word)) {
        return f.type_error();
    }
    node_ptr amount = f.constant_number(cdr(f.expr));
    if (amount == nullptr) {
        f.violation(VIOLATION_EXPECTED_CONSTANT, f.key);
        return f.error_type();
    }
    // The amount is added to the present width, in 64 bits so that a huge amount cannot wrap into
    // range. Extending width 8 by 4 gives 12.
    int64_t width = (int64_t)SymbType_get_word_width(word) + node_get_int(amount);
    // A negative amount needs its own test, since the sum could still look like a valid width: 8
    // extended by -3 would give 5.
    if (node_get_int(amount) < 0 || width > WordNumber_max_width()) {
        f.violation(VIOLATION_WORD_WIDTH_RANGE, f.key);
        return f.error_type();
    }
    // The sign of the operand is kept, so extending a signed word gives a signed word.
    return word_type(f, SymbType_is_signed_word(word), width);
}

SymbType_ptr check_resize(const Frame& f) {
    SymbType_ptr word = f.check(car(f.expr));
    if (is_error(word)) {
        return f.error_type();
    }
    if (!SymbType_is_word(word)) {
        return f.type_error();
    }
    node_ptr size = f.constant_number(cdr(f.expr));
    if (size == nullptr) {
        // The type is dropped; the call is made so that errors inside a size that is not constant
        // are reported before the message that a constant was expected.
        f.check(cdr(f.expr));
        f.violation(VIOLATION_EXPECTED_CONSTANT, f.key);
        return f.error_type();
    }
    int width = node_get_int(size);
    // Here the constant is the new total width, not an increment, so it may be smaller than the
    // old one: width 8 resized to 4 is accepted, and 0 is refused.
    if (width < 1 || width > WordNumber_max_width()) {
        f.violation(VIOLATION_WORD_WIDTH_RANGE, f.key);
        return f.error_type();
    }
    return word_type(f, SymbType_is_signed_word(word), width);
}

SymbType_ptr check_conditional(const Frame& f) {
    // The node has the shape (COLON(condition, value), rest). In a longer case the rest is itself
    // such a node, so the chain is typed by recursion from the first branch to the last.
    node_ptr colon = car(f.expr);
    SymbType_ptr condition = f.check(car(colon));
    if (is_error(condition)) {
        return f.error_type();
    }
    SymbType_ptr value = f.check(cdr(colon));
    if (is_error(value)) {
        return f.error_type();
    }
    if (!SymbType_is_boolean(condition)) {
        // The complaint is about the condition only, so it is raised on the COLON node instead of
        // the whole expression. That leads print_type_message to its COLON wording. The context is
        // wrapped around the node again so that the handler can type the condition for its
        // message.
        ViolationKind kind = SymbType_is_back_comp(condition) ? VIOLATION_TYPE_BACK_COMPATIBLE
                                                              : VIOLATION_TYPE_ERROR;
        node_ptr on =
            f.context != nullptr ? NodeMgr_find_node(f.nodes(), CONTEXT, f.context, colon) : colon;
        // After a mere warning the branches are still typed and joined as usual.
        if (f.violation(kind, on)) {
            return f.error_type();
        }
    }
    node_ptr rest_expr = cdr(f.expr);
    // A closing FAILURE adds no type of its own. The dispatcher types it as boolean, so without
    // this exit a case with integer branches would have its last one joined with a boolean.
    if (rest_expr != nullptr && node_get_type(rest_expr) == FAILURE) {
        return value;
    }
    SymbType_ptr rest = f.check(rest_expr);
    if (is_error(rest)) {
        return f.error_type();
    }
    SymbType_ptr lifted_value = value;
    SymbType_ptr lifted_rest = rest;
    // If one branch is a set and the other is not, the plain one is lifted to a set type first.
    // With an integer value and an integer-set rest, both sides become integer sets before the
    // common type is sought.
    if (SymbType_is_set(rest)) {
        lifted_value = SymbType_make_set_type(value);
    }
    if (SymbType_is_set(value)) {
        lifted_rest = SymbType_make_set_type(rest);
    }
    SymbType_ptr common = lifted_value != nullptr && lifted_rest != nullptr
                              ? SymbType_get_minimal_common(lifted_value, lifted_rest)
                              : nullptr;
    // Null covers both a lift that failed and branches without a common type. The violation is
    // judged on the original types, not the lifted ones, and the first branch's type is the
    // fallback.
    if (common == nullptr) {
        return f.standard({value, rest}, value);
    }
    return common;
}

SymbType_ptr check_count(const Frame& f) {
    for (node_ptr iter = car(f.expr); iter != nullptr; iter = cdr(iter)) {
        // Stops at the first operand that is not boolean; an operand that already has the error
        // type fails this test as well. An empty list falls through and gives integer.
        if (!SymbType_is_boolean(f.check(car(iter)))) {
            return f.type_error();
        }
    }
    return SymbTablePkg_integer_type(f.env);
}

SymbType_ptr check_array_index(const Frame& f) {
    CheckerBase_ptr self = f.self;
    SymbType_ptr array = self->check_expr(self, car(f.expr), f.context);
    SymbType_ptr index = self->check_expr(self, cdr(f.expr), f.context);
    if (is_error(array) || is_error(index)) {
        return f.error_type();
    }
    // Only the kind of the index is checked, not whether its value lies within the array's bounds,
    // so the element type is the same for every index.
    if (SymbType_is_array(array) &&
        (SymbType_is_boolean(index) || SymbType_is_integer(index) || SymbType_is_word(index))) {
        return SymbType_get_array_subtype(array);
    }
    return f.type_error();
}

SymbType_ptr check_array_def(const Frame& f) {
    SymbType_ptr common = nullptr;
    int count = 0;
    for (node_ptr iter = car(f.expr); iter != nullptr; iter = cdr(iter)) {
        SymbType_ptr element = f.check(car(iter));
        if (is_error(element)) {
            return f.error_type();
        }
        // The first element seeds the common type and each later one may widen it, so the final
        // type covers the whole list.
        common = common == nullptr ? element : SymbType_get_minimal_common(element, common);
        if (common == nullptr) {
            return f.error_type();
        }
        ++count;
    }
    // No element has no element type.
    if (count == 0) {
        return f.error_type();
    }
    // The bounds always start at 0: three elements give an array indexed from 0 to 2.
    return SymbTablePkg_array_type(common, 0, count - 1);
}

// READ and WRITE: the element type, or the error type.
SymbType_ptr check_array_access(const Frame& f, SymbType_ptr array, node_ptr index_expr) {
    // Only the two memory-like array kinds pass here; the arrays that check_array_index accepts
    // are a separate kind.
    if (!SymbType_is_wordarray(array) && !SymbType_is_intarray(array)) {
        return f.type_error();
    }
    SymbType_ptr index = f.check(index_expr);
    if (is_error(index)) {
        return f.error_type();
    }
    if (SymbType_is_intarray(array)) {
        // An integer array is indexed by integer and has no width to compare.
        return SymbType_is_integer(index) ? SymbType_get_intarray_subtype(array) : f.error_type();
    }
    if (!SymbType_is_unsigned_word(index)) {
        return f.error_type();
    }
    // The index must have exactly the array's address width. An array with 4 address bits takes an
    // unsigned word of width 4; width 5 is reported. The key tells the handler whether to word the
    // message for READ or WRITE.
    if (SymbType_get_word_width(index) != SymbType_get_wordarray_awidth(array)) {
        f.violation(VIOLATION_WORD_ARRAY_WIDTH, f.key);
        return f.error_type();
    }
    return SymbType_get_wordarray_subtype(array);
}

SymbType_ptr check_read(const Frame& f) {
    SymbType_ptr array = f.check(car(f.expr));
    if (is_error(array)) {
        return f.error_type();
    }
    return check_array_access(f, array, cdr(f.expr));
}

SymbType_ptr check_write(const Frame& f) {
    SymbType_ptr array = f.check(car(f.expr));
    if (is_error(array)) {
        return f.error_type();
    }
    // The node has the shape (array, (index, value)). The index obeys the same rules as in a read,
    // and the element type that comes back is what the value is measured against.
    SymbType_ptr element = check_array_access(f, array, car(cdr(f.expr)));
    if (is_error(element)) {
        return f.error_type();
    }
    SymbType_ptr value = f.check(cdr(cdr(f.expr)));
    // The value must have the element type exactly; no conversion or widening is tried.
    if (is_error(value) || !SymbType_equals(value, element)) {
        return f.error_type();
    }
    // A write stands for the array after the change, so it has the array's type, and writes can be
    // nested as the array operand of another read or write.
    return array;
}

SymbType_ptr check_function_call(const Frame& f) {
    node_ptr callee = car(f.expr);
    ResolveSymbol_ptr resolved = SymbTable_resolve_symbol(f.st, callee, f.context);
    node_ptr name = ResolveSymbol_get_resolved_name(resolved);
    SymbType_ptr type;
    if (ResolveSymbol_is_parameter(resolved) && !ResolveSymbol_is_ambiguous(resolved)) {
        // A parameter may stand for a function, in which case the actual expression bound to it
        // supplies the function type.
        type = f.check(SymbTable_get_flatten_actual_parameter(f.st, name));
    } else if (ResolveSymbol_is_define(resolved) && !ResolveSymbol_is_ambiguous(resolved)) {
        type = checker_base_check_operand(f.self, SymbTable_get_define_body(f.st, name),
                                          SymbTable_get_define_context(f.st, name));
    } else {
        // Names that are undefined or ambiguous arrive here too, so identifier_type reports them
        // in its usual way.
        type = identifier_type(f, callee);
    }
    if (is_error(type)) {
        return f.error_type();
    }
    if (!SymbType_is_function(type)) {
        return f.type_error();
    }
    NFunction_ptr signature = SymbType_get_nfunction_type(type);
    NodeList_ptr parameters = NFunction_get_args(signature);
    // The loop below tests only the argument list and advances the parameter iterator along with
    // it, so it depends on both having the same length. This test must stay ahead of it.
    if (llength(cdr(f.expr)) != NodeList_get_length(parameters)) {
        f.violation(VIOLATION_ARGUMENT_COUNT, f.expr);
        return f.error_type();
    }
    // The return type takes part in the mixing rule as well, so a function from words to integer
    // sets both flags even though its parameters all agree.
    bool has_word = SymbType_is_word(NFunction_get_return_type(signature));
    bool has_numeric = SymbType_is_infinite_precision(NFunction_get_return_type(signature)) ||
                       SymbType_is_pure_int_enum(NFunction_get_return_type(signature));
    ListIter_ptr parameter = NodeList_get_first_iter(parameters);
    for (node_ptr iter = cdr(f.expr); iter != nullptr;
         iter = cdr(iter), parameter = ListIter_get_next(parameter)) {
        SymbType_ptr argument = f.check(car(iter));
        if (is_error(argument)) {
            return f.error_type();
        }
        SymbType_ptr declared = SYMB_TYPE(NodeList_get_elem_at(parameters, parameter));
        // An argument fits when its type and the declared one are related, that is, when a greater
        // of the two exists. The declared type is made shared first because it comes from the
        // signature.
        if (SymbType_get_greater(argument, SymbType_make_memory_shared(declared)) == nullptr) {
            f.violation(VIOLATION_ARGUMENT_TYPE, f.expr);
            return f.error_type();
        }
        has_word = has_word || SymbType_is_word(declared);
        has_numeric = has_numeric || SymbType_is_infinite_precision(declared) ||
                      SymbType_is_pure_int_enum(declared);
    }
    // A signature may use words or numbers but not both. Parameters of word and integer type set
    // both flags and are refused, while boolean sets neither and combines with either group. The
    // flags come from the declared types, not from the arguments.
    if (has_word && has_numeric) {
        f.violation(VIOLATION_MIXED_ARGUMENT_TYPES, f.expr);
        return f.error_type();
    }
    return SymbType_make_memory_shared(NFunction_get_return_type(signature));
}

// The rule of a binary Boolean operator: both bool, or the same word type.
bool boolean_or_same_word(SymbType_ptr left, SymbType_ptr right) {
    // The pointer comparison works because word types are shared, one instance for each sign and
    // width. A signed and an unsigned word of width 8 are therefore different, and so are unsigned
    // words of width 8 and 9.
    return (SymbType_is_boolean(left) && SymbType_is_boolean(right)) ||
           (SymbType_is_word(left) && left == right);
}

SymbType_ptr check_and(const Frame& f) {
    // Either side may be missing. A missing side is left untyped, and the node then takes the type
    // of the other side; with both missing the result is the error type.
    SymbType_ptr left = car(f.expr) != nullptr ? f.check(car(f.expr)) : nullptr;
    SymbType_ptr right = cdr(f.expr) != nullptr ? f.check(cdr(f.expr)) : nullptr;
    if ((left != nullptr && is_error(left)) || (right != nullptr && is_error(right))) {
        return f.error_type();
    }
    if (left == nullptr || right == nullptr) {
        return left != nullptr ? left : right != nullptr ? right : f.error_type();
    }
    if (boolean_or_same_word(left, right)) {
        return left;
    }
    bool left_statement = SymbType_is_statement(left);
    bool right_statement = SymbType_is_statement(right);
    // Two statements joined remain a statement, whereas a statement joined with a boolean becomes
    // boolean. The result does not depend on which side the statement is on.
    if (left_statement && right_statement) {
        return left;
    }
    if ((left_statement && SymbType_is_boolean(right)) ||
        (right_statement && SymbType_is_boolean(left))) {
        return SymbTablePkg_boolean_type(f.env);
    }
    return f.standard({left, right}, left);
}

bool is_bounded_range(node_ptr range) {
    // Tells the bounded form of a temporal operator from the plain one: only a TWODOTS second
    // child is a range to be validated.
    return range != nullptr && node_get_type(range) == TWODOTS;
}

SymbType_ptr check_unary_temporal(const Frame& f) {
    SymbType_ptr operand = f.check(car(f.expr));
    if (is_error(operand)) {
        return f.error_type();
    }
    SymbType_ptr result = SymbTablePkg_boolean_type(f.env);
    if (!SymbType_is_boolean(operand)) {
        // On a warning the result is the operand's own type, not boolean, and the range check
        // below still runs.
        result = f.standard({operand}, operand);
        if (is_error(result)) {
            return result;
        }
    }
    if (is_bounded_range(cdr(f.expr)) && !Utils_check_subrange_not_negative(cdr(f.expr))) {
        f.violation(VIOLATION_INVALID_RANGE, f.key);
        return f.error_type();
    }
    return result;
}

// Both operands bool gives bool; otherwise the standard violation with the fallback.
SymbType_ptr check_boolean_pair(const Frame& f, SymbType_ptr fallback_if_warning) {
    SymbType_ptr left = f.check(car(f.expr));
    SymbType_ptr right = f.check(cdr(f.expr));
    if (is_error(left) || is_error(right)) {
        return f.error_type();
    }
    // Unlike the rule for AND and OR, two equal word types are not accepted here. The returned
    // left type is the boolean type.
    if (SymbType_is_boolean(left) && SymbType_is_boolean(right)) {
        return left;
    }
    return f.standard({left, right}, fallback_if_warning);
}

SymbType_ptr check_arithmetic(const Frame& f, int type) {
    SymbType_ptr left = f.check(car(f.expr));
    if (is_error(left)) {
        return f.error_type();
    }
    // PLUS and MINUS may have a single operand, marked by a null second child. The operand then
    // stands in for both sides, so its type is compared with itself and the binary rule needs no
    // special path.
    bool unary_form = (type == PLUS || type == MINUS) && cdr(f.expr) == nullptr;
    SymbType_ptr right = unary_form ? left : f.check(cdr(f.expr));
    if (is_error(right)) {
        return f.error_type();
    }
    SymbType_ptr greater = SymbType_get_greater(left, right);
    // The wider of the two types becomes the result. Unrelated operands give null and related ones
    // of another kind, such as enumerations, fail the test; both end in the standard violation
    // with the left type as fallback.
    if (is_infinite_or_word(greater)) {
        return greater;
    }
    return f.standard({left, right}, left);
}

SymbType_ptr check_relation(const Frame& f, int type) {
    SymbType_ptr left = f.check(car(f.expr));
    SymbType_ptr right = f.check(cdr(f.expr));
    if (is_error(left) || is_error(right)) {
        return f.error_type();
    }
    // A comparison is boolean whatever it compares, so this is also the fallback when a mismatch
    // is only a warning.
    SymbType_ptr boolean = SymbTablePkg_boolean_type(f.env);
    if (type == EQUAL || type == NOTEQUAL) {
        // Two arrays of the same kind are compared by full type equality and never reach the
        // ordering of types used for scalars below.
        bool arrays = (SymbType_is_array(left) && SymbType_is_array(right)) ||
                      (SymbType_is_intarray(left) && SymbType_is_intarray(right)) ||
                      (SymbType_is_wordarray(left) && SymbType_is_wordarray(right));
        if (arrays) {
            return SymbType_equals(left, right) ? boolean : f.error_type();
        }
        SymbType_ptr greater = SymbType_get_greater(left, right);
        // Equality takes enumerations, booleans and word arrays besides numbers and words. The
        // ordering operators further down accept only numbers and words.
        if (greater != nullptr &&
            (SymbType_is_enum(greater) || SymbType_is_word(greater) ||
             SymbType_is_wordarray(greater) || SymbType_is_infinite_precision(greater) ||
             SymbType_is_boolean(greater))) {
            return boolean;
        }
        return f.standard({left, right}, boolean);
    }
    if (is_infinite_or_word(SymbType_get_greater(left, right))) {
        return boolean;
    }
    return f.standard({left, right}, boolean);
}

SymbType_ptr check_set_operator(const Frame& f, int type) {
    SymbType_ptr left = f.check(car(f.expr));
    SymbType_ptr right = f.check(cdr(f.expr));
    if (is_error(left) || is_error(right)) {
        return f.error_type();
    }
    SymbType_ptr boolean = SymbTablePkg_boolean_type(f.env);
    // Both sides are lifted to sets, so a plain value may stand on either side: testing an integer
    // for membership in an integer set compares two integer-set types.
    SymbType_ptr left_set = SymbType_make_set_type(left);
    SymbType_ptr right_set = SymbType_make_set_type(right);
    if (left_set != nullptr && right_set != nullptr) {
        // A union needs a type that covers both sides and returns it, whereas membership only
        // needs the two sides to be related and yields boolean.
        if (type == UNION) {
            SymbType_ptr common = SymbType_get_minimal_common(left_set, right_set);
            if (common != nullptr) {
                return common;
            }
        } else if (SymbType_get_greater(left_set, right_set) != nullptr) {
            return boolean;
        }
    }
    return f.standard({left, right}, boolean);
}

SymbType_ptr check_assignment(const Frame& f) {
    SymbType_ptr left = f.check(car(f.expr));
    SymbType_ptr right = f.check(cdr(f.expr));
    if (is_error(left) || is_error(right)) {
        return f.error_type();
    }
    SymbType_ptr boolean = SymbTablePkg_boolean_type(f.env);
    // A set on the right stands for a choice among its members, so it is reduced to its member
    // type before the conversion. Assigning an integer set to an integer variable therefore
    // compares integer with integer.
    SymbType_ptr converted =
        SymbType_convert_right_to_left(left, SymbType_make_from_set_type(right));
    if (converted != nullptr &&
        (SymbType_is_enum(converted) || SymbType_is_word(converted) ||
         SymbType_is_wordarray(converted) || SymbType_is_infinite_precision(converted) ||
         SymbType_is_intarray(converted) || SymbType_is_boolean(converted))) {
        // The converted type only proves that the assignment is possible; the assignment itself is
        // typed as boolean.
        return boolean;
    }
    return f.standard({left, right}, boolean);
}

// A rule over one operand: the allowed test, the result, and whether a failure is the standard
// violation (with the operand as fallback) or always an error.
SymbType_ptr check_unary(const Frame& f, bool (*allowed)(SymbType_ptr), SymbType_ptr result,
                         bool standard) {
    SymbType_ptr operand = f.check(car(f.expr));
    if (is_error(operand)) {
        return f.error_type();
    }
    if (allowed(operand)) {
        // A null result means that the operator keeps its operand's type, as NOT and unary minus
        // do; casts pass a fixed type instead.
        return result != nullptr ? result : operand;
    }
    // With standard set, back-compatibility can soften the failure to a warning, and the operand's
    // type is then used. The casts and the word size operator pass false and always fail hard.
    return standard ? f.standard({operand}, operand) : f.type_error();
}

[[noreturn]] void unable_to_handle(const Frame& f) {
    StreamMgr_ptr streams = (StreamMgr_ptr)BrannocEnv_get_value(f.env, ENV_STREAM_MANAGER);
    StreamMgr_print_error(streams, "*** type_checker_check_expression:\n");
    StreamMgr_print_error(streams, "*** UNABLE TO HANDLE EXPRESSION: ");
    StreamMgr_nprint_error(streams, (MasterPrinter_ptr)BrannocEnv_get_value(f.env, ENV_WFF_PRINTER),
                           "%N", f.expr);
    StreamMgr_print_error(streams, "\n");
    // The streams are flushed first because the next call does not return, and buffered text
    // naming the expression could otherwise be lost.
    StreamMgr_flush_streams(streams);
    error_unreachable_code();
}

SymbType_ptr checker_core_check_expr(CheckerBase_ptr self, node_ptr expr, node_ptr context) {
    TypeChecker_ptr tc = checker_base_type_checker(self);
    BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(self));
    // Typing recurses once per nesting level, so a deeply nested expression can use up the stack;
    // the check stands at the entry of each level, before any other work.
    StackGuard_check(env);
    Frame f{self, tc,      TypeChecker_get_symb_table(tc),          env,
            expr, context, type_checker_memo_key(tc, expr, context)};
    // Error types are stored like any others, so while memoising is on, an expression that failed
    // once returns its error type here and its message is not printed again.
    SymbType_ptr known = tc_lookup_expr_type(tc, f.key);
    if (known != nullptr) {
        return known;
    }
    int type = node_get_type(expr);
    switch (type) {
    case ATOM:
    case DOT:
        return f.store(identifier_type(f, expr));
    case ARRAY: {
        ResolveSymbol_ptr resolved = SymbTable_resolve_symbol(f.st, expr, context);
        // An indexed expression may itself be a declared symbol, such as a single element with its
        // own type. That reading is tried first; only an unknown name is treated as indexing into
        // an array.
        if (ResolveSymbol_is_defined(resolved)) {
            return f.store(identifier_type(f, expr));
        }
        return f.store(check_array_index(f));
    }
    case CONTEXT: {
        // The node brings its own context, which replaces the one passed in for everything below
        // it.
        SymbType_ptr result = checker_base_check_operand(self, cdr(expr), car(expr));
        // When no outer context was given, the inner check can use this very node as its key and
        // has then stored the type already, so a second store is avoided.
        if (tc_lookup_expr_type(tc, f.key) == nullptr) {
            f.store(result);
        }
        return result;
    }
    case NEXT:
    case SMALLINIT: {
        // The type is filed under two keys: the node as given and the one that NodeMgr_find_atom
        // returns for it. Another copy of the same expression can then find the type without
        // typing its operand again.
        node_ptr second_key =
            type_checker_memo_key(tc, NodeMgr_find_atom(f.nodes(), expr), context);
        SymbType_ptr second = tc_lookup_expr_type(tc, second_key);
        if (second != nullptr) {
            return f.store(second);
        }
        // NEXT and SMALLINIT do not change the type: the result is that of the variable or
        // expression inside.
        SymbType_ptr result = f.check(car(expr));
        tc_set_expression_type(tc, second_key, result);
        return f.store(result);
    }

    case FAILURE:
    case FALSE:
    case TRUE:
    case BIT:
        return f.store(SymbTablePkg_boolean_type(env));
    case NUMBER:
    case INT:
        return f.store(SymbTablePkg_integer_type(env));
    case REAL:
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
        return f.store(SymbTablePkg_real_type(env));
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
        return f.store(word_type(f, type == NUMBER_SIGNED_WORD,
                                 WordNumber_get_width((WordNumber_ptr)car(expr))));
    case UNSIGNED_WORD:
    case SIGNED_WORD:
        // A word type written as an expression is typed as the type it denotes, with the width
        // read directly from the first child.
        return f.store(word_type(f, type == SIGNED_WORD, node_get_int(car(expr))));
    case TWODOTS:
        // The bounds are not typed here; a range counts as a set of integers, which is what lets
        // it stand on the right of a membership test or an assignment.
        return f.store(SymbTablePkg_integer_set_type(env));
    case SELF:
        return f.store(f.error_type());
    case UWCONST:
    case SWCONST: {
        // A word constant with computed parts is flattened first and its result is typed.
        // Flattening has already applied the context, hence the null context in the next call.
        node_ptr flat =
            ENTRY_POINT(EntryPoints_flattener(), Compile_FlattenSexp)(f.st, expr, context);
        return checker_base_check_operand(self, flat, nullptr);
    }

    case AND:
        return f.store(check_and(f));
    case OR:
    case XOR:
    case XNOR:
    case IMPLIES:
    case IFF: {
        // Both operands are typed before the test, so one pass reports the errors of each. The
        // operands must be two booleans or share one word type.
        SymbType_ptr left = f.check(car(expr));
        SymbType_ptr right = f.check(cdr(expr));
        if (is_error(left) || is_error(right)) {
            return f.store(f.error_type());
        }
        if (boolean_or_same_word(left, right)) {
            return f.store(left);
        }
        return f.store(f.standard({left, right}, left));
    }
    case NOT:
        return f.store(check_unary(
            f, [](SymbType_ptr t) { return SymbType_is_boolean(t) || SymbType_is_word(t); },
            nullptr, true));
    case EX:
    case AX:
    case EF:
    case AF:
    case EG:
    case AG:
    case X:
    case G:
    case F:
    case Y:
    case Z:
    case H:
    case O:
    case EBF:
    case EBG:
    case ABF:
    case ABG:
        return f.store(check_unary_temporal(f));
    case EU:
    case AU:
    case S:
    case U:
    case T:
    case V:
    case MINU:
    case MAXU:
        return f.store(check_boolean_pair(f, SymbTablePkg_boolean_type(env)));
    case EBU:
    case ABU: {
        // The two operands sit together in the first child, which is typed as one node by its own
        // rule; the second child is the range, and it is checked only once the operands are sound.
        SymbType_ptr inner = f.check(car(expr));
        if (is_error(inner)) {
            return f.store(inner);
        }
        if (!Utils_check_subrange_not_negative(cdr(expr))) {
            f.violation(VIOLATION_INVALID_RANGE, f.key);
            return f.store(f.error_type());
        }
        return f.store(inner);
    }
    case CONS: {
        SymbType_ptr left = f.check(car(expr));
        if (is_error(left)) {
            return f.store(left);
        }
        // A null tail ends the list, so a list of one element has that element's type. A longer
        // list is typed from the right, each step joining the head with the common type of the
        // tail.
        if (cdr(expr) == nullptr) {
            return f.store(left);
        }
        SymbType_ptr right = f.check(cdr(expr));
        if (is_error(right)) {
            return f.store(right);
        }
        SymbType_ptr common = SymbType_get_minimal_common(left, right);
        return f.store(common != nullptr ? common : f.type_error());
    }
    case COUNT:
        return f.store(check_count(f));

    case PLUS:
    case MINUS:
    case TIMES:
    case DIVIDE:
        return f.store(check_arithmetic(f, type));
    case UMINUS:
        return f.store(check_unary(f, is_infinite_or_word, nullptr, true));
    case MOD: {
        SymbType_ptr left = f.check(car(expr));
        SymbType_ptr right = f.check(cdr(expr));
        if (is_error(left) || is_error(right)) {
            return f.store(f.error_type());
        }
        // Stricter than the other arithmetic operators: both sides must be the very same type, so
        // integer with real, or words of different widths, goes to the violation.
        if (left == right && (SymbType_is_word(left) || SymbType_is_integer(left))) {
            return f.store(left);
        }
        return f.store(f.standard({left, right}, left));
    }
    case FLOOR:
        return f.store(
            check_unary(f, SymbType_is_infinite_precision, SymbTablePkg_integer_type(env), true));
    case EQUAL:
    case NOTEQUAL:
    case LT:
    case GT:
    case LE:
    case GE:
        return f.store(check_relation(f, type));
    case UNION:
    case SETIN:
        return f.store(check_set_operator(f, type));
    case EQDEF:
        return f.store(check_assignment(f));
    case CASE:
    case IFTHENELSE:
        return f.store(check_conditional(f));
    case COLON:
        // check_conditional takes a COLON apart itself and never passes it on for typing, so
        // reaching this case means a malformed tree.
        error_unreachable_code();

    case LSHIFT:
    case RSHIFT:
    case LROTATE:
    case RROTATE:
        return f.store(check_shift(f));
    case BIT_SELECTION:
        return f.store(check_bit_selection(f));
    case CONCATENATION: {
        SymbType_ptr left = f.check(car(expr));
        SymbType_ptr right = f.check(cdr(expr));
        if (is_error(left) || is_error(right)) {
            return f.store(f.error_type());
        }
        if (!SymbType_is_word(left) || !SymbType_is_word(right)) {
            return f.store(f.type_error());
        }
        // The widths add up and the result is always unsigned: words of width 8 and 4 give an
        // unsigned word of width 12. The cast makes the sum 64 bits wide before it is taken.
        return f.store(word_type(
            f, false, (int64_t)SymbType_get_word_width(left) + SymbType_get_word_width(right)));
    }
    case CAST_BOOL:
        return f.store(check_unary(
            f, [](SymbType_ptr t) { return SymbType_is_word_1(t) || SymbType_is_integer(t); },
            SymbTablePkg_boolean_type(env), false));
    case CAST_WORD1:
        return f.store(
            check_unary(f, SymbType_is_boolean, SymbTablePkg_unsigned_word_type(env, 1), false));
    case CAST_SIGNED:
    case CAST_UNSIGNED: {
        SymbType_ptr operand = f.check(car(expr));
        if (is_error(operand)) {
            return f.store(operand);
        }
        // Each cast demands the opposite sign and keeps the width: a cast to unsigned takes a
        // signed word of width 8 and gives an unsigned one of width 8. An operand that already has
        // the target sign is an error.
        bool from_signed = type == CAST_UNSIGNED;
        bool allowed =
            from_signed ? SymbType_is_signed_word(operand) : SymbType_is_unsigned_word(operand);
        if (!allowed) {
            return f.store(f.type_error());
        }
        return f.store(word_type(f, !from_signed, SymbType_get_word_width(operand)));
    }
    case EXTEND:
        return f.store(check_extend(f));
    case WRESIZE:
        return f.store(check_resize(f));
    case WSIZEOF:
        return f.store(check_unary(f, SymbType_is_word, SymbTablePkg_integer_type(env), false));
    case CAST_TOINT:
        return f.store(check_unary(
            f,
            [](SymbType_ptr t) {
                return SymbType_is_word(t) || SymbType_is_boolean(t) || SymbType_is_integer(t);
            },
            SymbTablePkg_integer_type(env), false));
    case CAST_TO_UNSIGNED_WORD: {
        SymbType_ptr operand = f.check(car(expr));
        if (is_error(operand)) {
            return f.store(operand);
        }
        // The width becomes part of the result type, so it has to be known while typing; a width
        // that only has a value at run time is refused.
        node_ptr width = f.constant_number(cdr(expr));
        if (width == nullptr) {
            f.violation(VIOLATION_EXPECTED_CONSTANT, f.key);
            return f.store(f.error_type());
        }
        if (!SymbType_is_integer(operand)) {
            return f.store(f.type_error());
        }
        return f.store(word_type(f, false, node_get_int(width)));
    }

    case ARRAY_DEF:
        return f.store(check_array_def(f));
    case WAREAD:
        return f.store(check_read(f));
    case WAWRITE:
        return f.store(check_write(f));
    case WORDARRAY_TYPE: {
        // In this type node the first child is the address width as a plain integer and the second
        // is the element type, which is itself typed as an expression.
        SymbType_ptr element = f.check(cdr(expr));
        if (is_error(element)) {
            return f.store(element);
        }
        return f.store(
            SymbTablePkg_wordarray_type(env, (uint32_t)node_get_int(car(expr)), element));
    }
    case INTARRAY_TYPE: {
        SymbType_ptr element = f.check(car(expr));
        // Enumerations are refused as element types of an integer-indexed array.
        if (is_error(element) || SymbType_is_enum(element)) {
            return f.store(f.error_type());
        }
        return f.store(SymbTablePkg_intarray_type(env, element));
    }
    case CONSTARRAY: {
        SymbType_ptr array = f.check(car(expr));
        SymbType_ptr value = f.check(cdr(expr));
        if (is_error(array) || is_error(value) ||
            !(SymbType_is_intarray(array) || SymbType_is_wordarray(array))) {
            return f.store(f.error_type());
        }
        // The first operand is a type expression, so its type is already the array type the
        // constant will have.
        return f.store(array);
    }
    case TYPEOF:
        return f.store(f.check(car(expr)));
    case NFUNCTION:
        return f.store(check_function_call(f));

    default:
        // This call never returns, which is why no value is needed after the switch.
        unable_to_handle(f);
    }
}

// Violations.

void print_type(CheckerBase_ptr self, const CheckerViolation& v, node_ptr operand) {
    // The operands inside a violation carry no context of their own, so the one stripped from the
    // key is supplied again; without it local names would not resolve.
    checker_base_print_type(self, v.stream, operand, v.context);
}

void print_quoted_operator(CheckerBase_ptr self, const CheckerViolation& v) {
    std::fputc('"', v.stream);
    checker_core_print_operator(self, v.stream, v.expression);
    std::fputc('"', v.stream);
}

void print_node_text(CheckerBase_ptr self, FILE* stream, node_ptr n) {
    print_node((MasterPrinter_ptr)BrannocEnv_get_value(EnvObject_get_environment(ENV_OBJECT(self)),
                                                       ENV_WFF_PRINTER),
               stream, n);
}

void print_type_message(CheckerBase_ptr self, const CheckerViolation& v) {
    node_ptr e = v.expression;
    FILE* out = v.stream;
    std::fputs(v.is_error ? "illegal " : "potentially incorrect ", out);
    switch (node_get_type(e)) {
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
    case CAST_BOOL:
    case CAST_WORD1:
    case CAST_SIGNED:
    case CAST_UNSIGNED:
    case EXTEND:
    case WSIZEOF:
    case CAST_TOINT:
    case FLOOR:
    case TYPEOF:
        std::fputs("operand type of ", out);
        print_quoted_operator(self, v);
        std::fputs(" : ", out);
        print_type(self, v, car(e));
        break;
    case PLUS:
    case MINUS:
    case UMINUS:
        std::fputs("operand types of ", out);
        print_quoted_operator(self, v);
        std::fputs(" : ", out);
        print_type(self, v, car(e));
        // PLUS and MINUS may be unary, in which case there is no second operand whose type could
        // be printed.
        if (cdr(e) != nullptr) {
            std::fputs(" and ", out);
            print_type(self, v, cdr(e));
        }
        break;
    case EBU:
    case ABU:
        std::fputs("operand types of ", out);
        print_quoted_operator(self, v);
        std::fputs(" : ", out);
        // Both operands hang below the first child here, because the second child holds the range.
        print_type(self, v, car(car(e)));
        std::fputs(" and ", out);
        print_type(self, v, cdr(car(e)));
        break;
    case CASE:
        std::fputs("types of \"case\" list elements : ", out);
        // The first child is the COLON, so its second part is the branch value. The other type
        // printed is that of the whole remaining chain, not just of the next branch.
        print_type(self, v, cdr(car(e)));
        std::fputs(" and ", out);
        print_type(self, v, cdr(e));
        break;
    case IFTHENELSE:
        std::fputs("types of \"then\" and \"else\" expressions : ", out);
        print_type(self, v, cdr(car(e)));
        std::fputs(" and ", out);
        print_type(self, v, cdr(e));
        break;
    case COLON:
        // Reached when check_conditional raises a violation on the COLON node itself because a
        // condition is not boolean.
        std::fputs("left operand type of \":\". It should be boolean, but is ", out);
        print_type(self, v, car(e));
        break;
    case BIT_SELECTION:
    case WAWRITE:
        std::fputs("operand types of ", out);
        print_quoted_operator(self, v);
        std::fputs(" : ", out);
        // Both operators have the shape (first, (second, third)), so one walk prints the three
        // types.
        print_type(self, v, car(e));
        std::fputs(", ", out);
        print_type(self, v, car(cdr(e)));
        std::fputs(" and ", out);
        print_type(self, v, cdr(cdr(e)));
        break;
    case COUNT:
        std::fputs("non-boolean expressions for \"count\" operator", out);
        break;
    case ARRAY:
        // Indexing something that is not an array, or with an index of the wrong type.
        std::fputs("operand types of \"[]\" : ", out);
        print_type(self, v, car(e));
        std::fputs(" and ", out);
        print_type(self, v, cdr(e));
        break;
    case NFUNCTION:
        // Calling a name whose type is not a function type.
        std::fputs("type of called name '", out);
        print_node_text(self, out, car(e));
        std::fputs("' : ", out);
        print_type(self, v, car(e));
        std::fputs(", not a function", out);
        break;
    default:
        // Assumes two operands. An operator with a missing second operand needs a case of its own
        // above, because checker_base_print_type raises an internal error when it gets no type.
        std::fputs("operand types of ", out);
        print_quoted_operator(self, v);
        std::fputs(" : ", out);
        print_type(self, v, car(e));
        std::fputs(" and ", out);
        print_type(self, v, cdr(e));
        break;
    }
    std::fputs("\n", out);
}

void print_width_message(CheckerBase_ptr self, const CheckerViolation& v) {
    FILE* out = v.stream;
    // Covers the operators whose rules raise the width violation. A new rule that raises it needs
    // a case here, or the default ends the run.
    switch (node_get_type(v.expression)) {
    case BIT_SELECTION:
        std::fputs("out of Word's width index or first index smaller than the second one ('", out);
        break;
    case EXTEND:
    case WRESIZE:
        std::fprintf(out, "word width is out of range [1..%d] ('", WordNumber_max_width());
        break;
    case LSHIFT:
    case RSHIFT:
        std::fputs("word shift is out of range [0..width] ('", out);
        break;
    case LROTATE:
    case RROTATE:
        std::fputs("word rotate is out of range [0..width] ('", out);
        break;
    default:
        error_unreachable_code();
    }
    checker_core_print_operator(self, out, v.expression);
    std::fputs("' operator)\n", out);
}

void print_node_message(CheckerBase_ptr self, const CheckerViolation& v, const char* before,
                        const char* after) {
    std::fputs(before, v.stream);
    print_node_text(self, v.stream, v.expression);
    std::fputs(after, v.stream);
}

bool checker_core_viol_handler(CheckerBase_ptr self, ViolationKind kind, node_ptr expression) {
    CheckerViolation v;
    if (!checker_base_begin_violation(self, kind, expression, &v)) {
        // False from the call means a silenced warning, so nothing more is printed and the verdict
        // returned is false, which lets the rule use its fallback type.
        return v.is_error;
    }
    switch (kind) {
    case VIOLATION_UNDEFINED_IDENTIFIER:
        print_node_message(self, v, "undefined identifier '", "'\n");
        break;
    case VIOLATION_AMBIGUOUS_IDENTIFIER:
        print_node_message(self, v, "identifier '", "' is ambiguous\n");
        break;
    case VIOLATION_TYPE_ERROR:
    case VIOLATION_TYPE_BACK_COMPATIBLE:
    case VIOLATION_TYPE_WARNING:
        print_type_message(self, v);
        break;
    case VIOLATION_WORD_WIDTH_RANGE:
        print_width_message(self, v);
        break;
    case VIOLATION_WORD_ARRAY_WIDTH:
        // READ and WRITE raise the same kind from check_array_access; the node type of the
        // stripped expression is what tells them apart.
        if (node_get_type(v.expression) == WAWRITE) {
            std::fputs("in WRITE expression the width of address or value operands is not "
                       "consistent with word-array operand\n",
                       v.stream);
        } else {
            std::fputs("in READ operator the width of address operand is not consistent with "
                       "word-array operand\n",
                       v.stream);
        }
        break;
    case VIOLATION_ARGUMENT_COUNT:
        print_node_message(self, v, "Wrong number of parameters for function call '", "'\n");
        break;
    case VIOLATION_ARGUMENT_TYPE:
        print_node_message(self, v, "Wrong type of parameters for function call '", "'\n");
        break;
    case VIOLATION_MIXED_ARGUMENT_TYPES:
        print_node_message(
            self, v, "Multiple function parameter types not supported in function call '", "'\n");
        std::fputs("Supported sets are: [(BV|Bool) | (R|I|Bool)]\n", v.stream);
        break;
    case VIOLATION_EXPECTED_CONSTANT:
        print_node_message(self, v, "Expected constant expression in '", "'\n");
        break;
    case VIOLATION_INVALID_RANGE:
        print_node_message(self, v, "Invalid range in expression '", "'\n");
        break;
    // A kind without a case here has no wording, so a new violation kind has to be added to this
    // switch before a rule may raise it.
    default:
        error_unreachable_code();
    }
    // The caller's Frame reads this verdict: true turns the result into the error type.
    return v.is_error;
}

void checker_core_finalize(Object_ptr object, void* arg) {
    (void)arg;
    auto self = CHECKER_CORE(object);
    // The parts inherited from the base are torn down before the record itself is freed.
    checker_core_deinit(self);
    MMfree(self);
}

} // namespace

CheckerCore_ptr CheckerCore_create(BrannocEnv_ptr env) {
    auto self = (CheckerCore_ptr)MMalloc(sizeof(CheckerCore));
    // The start and the count fix the node types this checker claims, and
    // checker_base_check_operand uses that claim to keep operands here. A claimed type that has no
    // case in checker_core_check_expr ends in unable_to_handle.
    checker_core_init(self, env, "Core SMV Type Checker", UNUSED_CODE_129, 126);
    return self;
}

void checker_core_init(CheckerCore_ptr self, BrannocEnv_ptr env, const char* name, int low,
                       size_t num) {
    // The base init must come first, since it writes its own finalizer and placeholder operations
    // into the fields set below.
    checker_base_init(CHECKER_BASE(self), env, name, low, num);
    OBJECT(self)->finalize = checker_core_finalize;
    CHECKER_BASE(self)->check_expr = checker_core_check_expr;
    CHECKER_BASE(self)->viol_handler = checker_core_viol_handler;
}

void checker_core_deinit(CheckerCore_ptr self) {
    checker_base_deinit(CHECKER_BASE(self));
}

void checker_core_print_operator(CheckerBase_ptr self, FILE* output_stream, node_ptr expr) {
    FILE* out = output_stream;
    int type = node_get_type(expr);
    // Each plain case only selects a text, which is written once after the switch. Literals print
    // their value themselves and return early, so text is never null at that final write.
    const char* text = nullptr;
    switch (type) {
    case EU:
        text = "E-U";
        break;
    case AU:
        text = "A-U";
        break;
    case EBU:
        text = "EBU";
        break;
    case ABU:
        text = "ABU";
        break;
    case MINU:
        text = "MIN";
        break;
    case MAXU:
        text = "MAX";
        break;
    case CONS:
        text = ",";
        break;
    case EQDEF:
        text = ":=";
        break;
    case TWODOTS:
        text = "..";
        break;
    case COLON:
        text = ":";
        break;
    case IMPLIES:
        text = "->";
        break;
    case IFF:
        text = "<->";
        break;
    case OR:
        text = "|";
        break;
    case XOR:
        text = "xor";
        break;
    case XNOR:
        text = "xnor";
        break;
    case AND:
        text = "&";
        break;
    case NOT:
        text = "!";
        break;
    case EX:
        text = "EX";
        break;
    case AX:
        text = "AX";
        break;
    case EF:
        text = "EF";
        break;
    case AF:
        text = "AF";
        break;
    case EG:
        text = "EG";
        break;
    case AG:
        text = "AG";
        break;
    case S:
        text = "S";
        break;
    case U:
        text = "U";
        break;
    case T:
        text = "T";
        break;
    case V:
        text = "V";
        break;
    case EBF:
        text = "EBF";
        break;
    case EBG:
        text = "EBG";
        break;
    case ABF:
        text = "ABF";
        break;
    case ABG:
        text = "ABG";
        break;
    case X:
        text = "X";
        break;
    case G:
        text = "G";
        break;
    case F:
        text = "F";
        break;
    case Y:
        text = "Y";
        break;
    case Z:
        text = "Z";
        break;
    case H:
        text = "H";
        break;
    case O:
        text = "O";
        break;
    case EQUAL:
        text = "=";
        break;
    case NOTEQUAL:
        text = "!=";
        break;
    case LT:
        text = "<";
        break;
    case GT:
        text = ">";
        break;
    case LE:
        text = "<=";
        break;
    case GE:
        text = ">=";
        break;
    case UNION:
        text = "union";
        break;
    case SETIN:
        text = "in";
        break;
    case MOD:
        text = "mod";
        break;
    case PLUS:
        text = "+";
        break;
    case MINUS:
        text = "-";
        break;
    case TIMES:
        text = "*";
        break;
    case DIVIDE:
        text = "/";
        break;
    case UMINUS:
        text = "unary -";
        break;
    case NEXT:
        text = "NEXT";
        break;
    case LSHIFT:
        text = "<<";
        break;
    case RSHIFT:
        text = ">>";
        break;
    case LROTATE:
        text = "<<<";
        break;
    case RROTATE:
        text = ">>>";
        break;
    case BIT_SELECTION:
        text = "[ : ]";
        break;
    case CONCATENATION:
        text = "::";
        break;
    case CAST_BOOL:
        text = "bool";
        break;
    case CAST_WORD1:
        text = "word1";
        break;
    case CAST_SIGNED:
        text = "signed";
        break;
    case CAST_UNSIGNED:
        text = "unsigned";
        break;
    case EXTEND:
        text = "extend";
        break;
    case WRESIZE:
        text = "resize";
        break;
    case WAREAD:
        text = "READ";
        break;
    case WAWRITE:
        text = "WRITE";
        break;
    case WSIZEOF:
        text = "sizeof";
        break;
    case CAST_TOINT:
        text = "toint";
        break;
    case FLOOR:
        text = "floor";
        break;
    case CONSTARRAY:
        text = "CONSTARRAY";
        break;
    case TYPEOF:
        text = "typeof";
        break;
    case CAST_TO_UNSIGNED_WORD:
        text = "to_unsigned_word";
        break;
    case FAILURE:
        // From here on the node types have no operator symbol, so a tag naming the kind of node is
        // printed instead.
        text = "\n(FAILURE)";
        break;
    case CONTEXT:
        text = "\n(CONTEXT ";
        break;
    case VAR:
        text = "\n(VAR ";
        break;
    case BOOLEAN:
        text = "(BOOLEAN)";
        break;
    case ARRAY:
        text = "\n(ARRAY ";
        break;
    case SCALAR:
        text = "(SCALAR ";
        break;
    case BDD:
        text = "(BDD TO BE PRINTED)";
        break;
    case SEMI:
        text = "\n(SEMI ";
        break;
    case FALSE:
        text = "(FALSE)";
        break;
    case TRUE:
        text = "(TRUE)";
        break;
    case SELF:
        text = "(SELF)";
        break;
    case CASE:
        text = "\n(CASE ";
        break;
    case IFTHENELSE:
        text = "\n (IFTHENELSE ";
        break;
    case ATOM:
        text = "\n(ATOM ";
        break;
    case SMALLINIT:
        text = "\n(SMALLINIT ";
        break;
    case DOT:
        text = "(DOT ";
        break;
    case BIT:
        text = "\n(BIT ";
        break;
    case INT:
        text = "(INT)";
        break;
    case REAL:
        text = "(REAL)";
        break;
    case NUMBER:
        std::fprintf(out, "\n(NUMBER %d)", node_get_int(expr));
        return;
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD: {
        BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(self));
        std::fputs(type == NUMBER_UNSIGNED_WORD ? "\n(NUMBER_UNSIGNED_WORD "
                                                : "\n(NUMBER_SIGNED_WORD ",
                   out);
        // The word is printed in the number format chosen by the user's options, and the last
        // argument says whether to show it as signed.
        WordNumber_based_print(
            out, (WordNumber_ptr)car(expr),
            get_output_word_format((OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER)),
            type == NUMBER_SIGNED_WORD);
        std::fputs(")", out);
        return;
    }
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
        // These numbers are kept as text in the node, so they are printed with the digits they
        // were stored with and no rounding takes place.
        std::fprintf(out,
                     type == NUMBER_FRAC   ? "\n(NUMBER_FRAC %s)"
                     : type == NUMBER_REAL ? "\n(NUMBER_REAL %s)"
                                           : "\n(NUMBER_EXP %s)",
                     UStringMgr_get_string_text((string_ptr)car(expr)));
        return;
    default:
        std::printf("\n%d\n", type);
        error_unreachable_code();
    }
    std::fputs(text, out);
}
