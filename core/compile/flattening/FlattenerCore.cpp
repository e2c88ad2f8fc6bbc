// The core flattener: every core node type (100 to 255) and the null expression.

#include "core/cinit/brannoc_env.h"
#include "core/compile/compile_flatten.h"
#include "core/compile/flattening/FlattenerBase_private.h"
#include "core/compile/flattening/MasterCompileFlattener_private.h"
#include "core/compile/symb_table/ResolveSymbol.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/symb_table/SymbType.h"
#include "core/compile/type_checking/TypeChecker.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/parser_line.h"
#include "core/utils/range_check.h"
#include "core/utils/stack_guard.h"
#include "core/utils/stream_mgr.h"
#include "core/utils/word_number.h"
#include "core/wff/expr_mgr.h"
#include "quarl/mm.h"

#include <climits>
#include <cstdint>
#include <string>

namespace {

// The parser's current line set to the expression's for the duration of its rule.
class LineScope : public ParserLineScope {
public:
    explicit LineScope(node_ptr expr) : ParserLineScope(node_get_lineno(expr)) {}
};

// An index that is a constant: its value, or for a word constant whose value does not fit an int,
// the flag and the value as text.
struct ConstantIndex {
    bool is_constant = false;
    bool fits = true;
    // Meaningful only when is_constant and fits are both true.
    long long value = 0;
    std::string text;
};

// Both ends are inclusive: three elements counted from 0 give 0 and 2. When upper is below lower,
// the loops over the range do not run at all.
struct Bounds {
    long long lower;
    long long upper;
};

// The arguments of one flatten call together with the services its rules need, built on the stack
// for one expression. Sub-expressions go back through flat, which enters the flattener again with
// a new Walk, so what the levels share is the symbol table, the definition memo and the mode.
struct Walk {
    FlattenerBase_ptr self;
    SymbTable_ptr st;
    hash_ptr def_hash;
    MasterCompileFlattener_def_mode mode;
    BrannocEnv_ptr env;
    NodeMgr_ptr nodes;
    ExprMgr_ptr exprs;
    ErrorMgr_ptr errors;
    WordNumberMgr_ptr words;
    TypeChecker_ptr checker;

    MasterCompileFlattener_ptr master() const {
        return MASTER_COMPILE_FLATTENER(NODE_WALKER(self)->master);
    }
    // Used for sub-expressions, so that one owned by another walker still reaches it through the
    // master. The context may differ from that of the parent expression. A null expression comes
    // back as null.
    node_ptr flat(node_ptr expr, node_ptr context) const {
        return flattener_base_throw_flatten(self, st, def_hash, expr, context, mode);
    }
    node_ptr fresh(int type, node_ptr left, node_ptr right = nullptr) const {
        return NodeMgr_new_node(nodes, type, left, right);
    }
    node_ptr shared(int type, node_ptr left, node_ptr right = nullptr) const {
        return NodeMgr_find_node(nodes, type, left, right);
    }
    // The value is narrowed to int, so a caller must pass one that fits. The callers here pass
    // array indices, word widths, 0 and 1.
    node_ptr number(long long value) const { return shared(NUMBER, NODE_FROM_INT((int)value)); }
    node_ptr definition(node_ptr name) const {
        return master_compile_flattener_get_definition(master(), st, def_hash, name, mode);
    }
    // The context is null by default because the argument is normally flat already and its names
    // need no context. Only count passes one, as it asks for the type of an element before
    // flattening it.
    SymbType_ptr type_of(node_ptr expr, node_ptr context = nullptr) const {
        return TypeChecker_get_expression_type(checker, expr, context);
    }

    node_ptr walk(node_ptr expr, node_ptr context) const;

    node_ptr identifier(node_ptr expr, node_ptr context, bool constant_shortcut) const;
    node_ptr nfunction(node_ptr expr, node_ptr context) const;
    node_ptr array(node_ptr expr, node_ptr context) const;
    node_ptr push_index(node_ptr array_expr, node_ptr index, bool under_next) const;
    node_ptr unroll_index(node_ptr array_expr, node_ptr index, bool under_next) const;
    node_ptr assignment(node_ptr expr, node_ptr context) const;
    node_ptr assignment_list(node_ptr expr, node_ptr context) const;
    node_ptr array_comparison(node_ptr expr, node_ptr context) const;
    node_ptr array_read(node_ptr expr, node_ptr context) const;
    node_ptr read_value(node_ptr value, node_ptr index, bool under_next) const;
    node_ptr array_write(node_ptr expr, node_ptr context) const;
    node_ptr constant_array(node_ptr expr, node_ptr context) const;
    node_ptr word_constant(node_ptr expr, node_ptr context) const;
    node_ptr sized_word_operation(node_ptr expr, node_ptr context) const;
    node_ptr word_size(node_ptr expr, node_ptr context) const;
    node_ptr bool_cast(node_ptr expr, node_ptr context) const;
    node_ptr int_cast(node_ptr expr, node_ptr context) const;
    node_ptr count(node_ptr expr, node_ptr context) const;

    ConstantIndex constant_index(node_ptr index) const;
    [[noreturn]] void out_of_bounds(const ConstantIndex& index, long long lower,
                                    long long upper) const;
    // The indices of an array variable, array DEFINE or array value; false for anything else.
    bool array_bounds(node_ptr array_expr, Bounds* bounds) const;
    // Entry k of an array variable, array DEFINE or array value.
    node_ptr array_entry(node_ptr array_expr, long long k) const;
    // k as a constant of the index's kind: a word constant of its width and signedness, or a
    // NUMBER.
    node_ptr index_constant(SymbType_ptr index_type, long long k) const;
    // This builds an expression and raises nothing by itself: it becomes the last branch of an
    // unrolled choice, taken when the index equals none of the listed constants. It carries the
    // parser's current line, which LineScope has set to that of the expression being flattened.
    node_ptr out_of_bounds_failure() const {
        return ErrorMgr_failure_make(errors, "array access out of bounds",
                                     FAILURE_ARRAY_OUT_OF_BOUNDS, EntryPoints_get_yylineno());
    }
};

// Names and parameters.

node_ptr Walk::identifier(node_ptr expr, node_ptr context, bool constant_shortcut) const {
    // A resolution error is raised before the name is used. After that a constant is returned as
    // it stands, if constant_shortcut allows it (set for ATOM, not for DOT); a module parameter is
    // replaced by its actual parameter, flattened in turn; any other name goes to the master for
    // its definition.
    ResolveSymbol_ptr resolved = SymbTable_resolve_symbol(st, expr, context);
    if (ResolveSymbol_is_error(resolved)) {
        ResolveSymbol_throw_error(resolved, env);
    }
    node_ptr name = ResolveSymbol_get_resolved_name(resolved);
    if (constant_shortcut && ResolveSymbol_is_constant(resolved)) {
        return name;
    }
    if (ResolveSymbol_is_parameter(resolved)) {
        return flat(SymbTable_get_flatten_actual_parameter(st, name), context);
    }
    return definition(name);
}

// The arguments are flattened, but the function name is only resolved, not expanded. When the name
// is a module parameter, the function is the one its actual parameter names, and that is looked up
// without a context because the actual parameter comes back already flattened.
node_ptr Walk::nfunction(node_ptr expr, node_ptr context) const {
    node_ptr arguments = flat(cdr(expr), context);
    ResolveSymbol_ptr resolved = SymbTable_resolve_symbol(st, car(expr), context);
    node_ptr name = ResolveSymbol_get_resolved_name(resolved);
    if (ResolveSymbol_is_parameter(resolved)) {
        node_ptr actual = SymbTable_get_flatten_actual_parameter(st, name);
        name = ResolveSymbol_get_resolved_name(SymbTable_resolve_symbol(st, actual, nullptr));
    }
    return fresh(NFUNCTION, name, arguments);
}

// Constant indices.

ConstantIndex Walk::constant_index(node_ptr index) const {
    // Expects a flattened index, since it is resolved without a context. If it does not resolve to
    // a number, the default result is returned, with is_constant false. An unsigned word constant
    // 3000000000 is beyond a 32-bit int, so it gives fits = false and the text "3000000000", which
    // the error message then shows.
    ConstantIndex result;
    node_ptr value = CompileFlatten_resolve_number(st, index, nullptr);
    if (value == nullptr) {
        return result;
    }
    result.is_constant = true;
    int type = node_get_type(value);
    if (type == NUMBER) {
        result.value = node_get_int(value);
        return result;
    }
    auto word = (WordNumber_ptr)car(value);
    bool is_signed = type == NUMBER_SIGNED_WORD;
    int fitting = 0;
    // The signedness comes from the node type, because the word number is read differently for the
    // two kinds: the same bits can be a negative value in one and a large one in the other.
    result.fits = WordNumber_get_int_value(word, is_signed, &fitting);
    result.value = fitting;
    if (!result.fits) {
        result.text = is_signed ? std::to_string(WordNumber_get_signed_value(word))
                                : std::to_string(WordNumber_get_unsigned_value(word));
    }
    return result;
}

// Neither error call returns, so the first does not run on into the second. The text is filled in
// only when the value does not fit, which is why the two cases use different reports.
void Walk::out_of_bounds(const ConstantIndex& index, long long lower, long long upper) const {
    if (index.fits) {
        ErrorMgr_error_array_out_of_bounds(errors, (int)index.value, (int)lower, (int)upper);
    }
    ErrorMgr_error_array_index_out_of_bounds(errors, index.text.c_str(), (int)lower, (int)upper);
}

// When the result is false the bounds are left unset, so a caller must test it before reading
// them. An array value is recognised by its node type before the symbol table is asked, as it is
// not a name.
bool Walk::array_bounds(node_ptr array_expr, Bounds* bounds) const {
    if (array_expr == nullptr) {
        return false;
    }
    if (node_get_type(array_expr) == ARRAY_VALUE) {
        bounds->lower = ArrayValue_get_first(array_expr);
        bounds->upper = bounds->lower + ArrayValue_get_count(array_expr) - 1;
        return true;
    }
    if (SymbTable_is_symbol_variable_array(st, array_expr)) {
        SymbType_ptr type = SymbTable_get_variable_array_type(st, array_expr);
        bounds->lower = SymbType_get_array_lower_bound(type);
        bounds->upper = SymbType_get_array_upper_bound(type);
        return true;
    }
    if (SymbTable_is_symbol_array_define(st, array_expr)) {
        // The elements are the list under the left child of the body, and their indices start at
        // 0: a list of four gives the bounds 0 to 3.
        node_ptr body = SymbTable_get_array_define_body(st, array_expr);
        bounds->lower = 0;
        bounds->upper = (long long)llength(body != nullptr ? car(body) : nullptr) - 1;
        return true;
    }
    return false;
}

// Callers may run over the indices of another array, so k need not exist here. With a target over
// 0..3 and an array value over 0..2, k = 3 stops with the out-of-bounds error. For a variable or
// an array DEFINE the subscript is flattened, and the array rule makes the same check.
node_ptr Walk::array_entry(node_ptr array_expr, long long k) const {
    if (node_get_type(array_expr) == ARRAY_VALUE) {
        if (!ArrayValue_has_index(array_expr, k)) {
            long long first = ArrayValue_get_first(array_expr);
            ErrorMgr_error_array_out_of_bounds(errors, (int)k, (int)first,
                                               (int)(first + ArrayValue_get_count(array_expr) - 1));
        }
        return ArrayValue_get_entry(array_expr, k);
    }
    return flat(shared(ARRAY, array_expr, number(k)), nullptr);
}

node_ptr Walk::index_constant(SymbType_ptr index_type, long long k) const {
    // The constant must have the index's type for the comparison between them to be well typed:
    // for an index that is an unsigned word of width 3, k = 5 becomes the unsigned word constant 5
    // of width 3, while for an integer index it stays the number 5. An unknown type is treated as
    // integer.
    if (index_type != nullptr && SymbType_is_word(index_type)) {
        int width = SymbType_get_word_width(index_type);
        if (SymbType_is_signed_word(index_type)) {
            return shared(NUMBER_SIGNED_WORD,
                          (node_ptr)WordNumberMgr_signed_integer_to_word_number(words, k, width));
        }
        return shared(NUMBER_UNSIGNED_WORD, (node_ptr)WordNumberMgr_integer_to_word_number(
                                                words, (WordNumberValue)k, width));
    }
    return number(k);
}

// Array subscripts.

node_ptr Walk::push_index(node_ptr array_expr, node_ptr index, bool under_next) const {
    // Moves a subscript inward to the leaves of a conditional array: (c ? a : b)[2] becomes c ?
    // a[2] : b[2]. The flag under_next remembers a next() taken off on the way down, so that it
    // can be put back on the conditions and on the leaves.
    switch (node_get_type(array_expr)) {
    // A failure has no elements, so it stays the value of its branch for every index.
    case FAILURE:
        return array_expr;
    case CASE:
    case IFTHENELSE:
        return shared(node_get_type(array_expr), push_index(car(array_expr), index, under_next),
                      push_index(cdr(array_expr), index, under_next));
    // Only the value side takes the subscript. The condition stood under the same next() as the
    // value, so it needs its own once that next() is taken apart: next(c ? a : b)[2] has next(c)
    // as its condition.
    case COLON: {
        node_ptr condition = car(array_expr);
        if (under_next) {
            condition = shared(NEXT, condition);
        }
        return shared(COLON, condition, push_index(cdr(array_expr), index, under_next));
    }
    case NEXT:
        return push_index(car(array_expr), index, true);
    default: {
        node_ptr element;
        // A constant means the same in both states, so next() can go around the whole element, as
        // next(a[2]). Any other index must stay outside the next(): next(a)[i] reads i in the
        // current state, while next(a[i]) would read it in the next one. Flattening next(a)[i]
        // returns to the array rule, which takes the next() off the array part again.
        if (node_get_type(index) == NUMBER) {
            element = shared(ARRAY, array_expr, index);
            if (under_next) {
                element = shared(NEXT, element);
            }
        } else {
            element = shared(ARRAY, under_next ? shared(NEXT, array_expr) : array_expr, index);
        }
        // The array and the index are flat already, hence no context.
        return flat(element, nullptr);
    }
    }
}

// ITE(index = k, element k, ...) for the indices of the array that the index can take, the lowest
// outermost, with the out-of-bounds failure last.
node_ptr Walk::unroll_index(node_ptr array_expr, node_ptr index, bool under_next) const {
    // Fails for anything without known bounds, since there would be no list of elements to choose
    // from.
    Bounds bounds;
    if (!array_bounds(array_expr, &bounds)) {
        ErrorMgr_error_lhs_of_index_is_not_array(errors);
    }
    SymbType_ptr index_type = type_of(index);
    if (index_type != nullptr && SymbType_is_word(index_type)) {
        int width = SymbType_get_word_width(index_type);
        if (SymbType_is_signed_word(index_type)) {
            // The indices are cut to what the word can hold, as comparing with the others would
            // need constants that do not exist in that width. For width 3 the limits are -4 and 3.
            // From width 64 on, the limits of long long are used instead, because the shift would
            // overflow.
            long long smallest = width >= 64 ? LLONG_MIN : -(1LL << (width - 1));
            long long largest = width >= 64 ? LLONG_MAX : (1LL << (width - 1)) - 1;
            if (bounds.lower < smallest) {
                bounds.lower = smallest;
            }
            if (bounds.upper > 0 && bounds.upper > largest) {
                bounds.upper = largest;
            }
        } else {
            // An unsigned word is never negative, and width 2 reaches 3 at most, so an array over
            // 0..9 is unrolled for the elements 0 to 3 only. From width 63 on, the largest word
            // value is no smaller than the largest long long, so there is nothing to cut and the
            // shift, which would overflow, is not made.
            if (bounds.lower < 0) {
                bounds.lower = 0;
            }
            if (bounds.upper > 0 && width < 63 && bounds.upper > (1LL << width) - 1) {
                bounds.upper = (1LL << width) - 1;
            }
        }
    }
    // The choice is built from the inside out, starting with the failure and going down from the
    // highest index. For an array over 0..1 this gives ITE(i = 0, a[0], ITE(i = 1, a[1],
    // failure)). If no index is left, the failure alone is the result.
    node_ptr result = out_of_bounds_failure();
    for (long long k = bounds.upper; k >= bounds.lower; --k) {
        // With a constant index this goes through the array rule again, which checks the element
        // and expands it if the mode asks for that.
        node_ptr element = flat(shared(ARRAY, array_expr, number(k)), nullptr);
        if (under_next) {
            element = shared(NEXT, element);
        }
        node_ptr condition = ExprMgr_equal(exprs, index, index_constant(index_type, k), st);
        result = ExprMgr_ite(exprs, condition, element, result, st);
    }
    return result;
}

// A subscript that is itself a declared symbol is expanded like a name. Otherwise the array part
// is reduced to a bare array or a choice of arrays, the index is flattened, and the two decide the
// route: push_index for a conditional, read_value for an array value, unroll_index for a
// non-constant index, and the checks at the end for a constant one.
node_ptr Walk::array(node_ptr expr, node_ptr context) const {
    ResolveSymbol_ptr resolved = SymbTable_resolve_symbol(st, expr, context);
    if (ResolveSymbol_is_defined(resolved)) {
        return definition(ResolveSymbol_get_resolved_name(resolved));
    }

    // Records a next() around the array part, whether it was written there or shows up only after
    // flattening, for instance from a DEFINE. It has to come off because the symbol table lookups
    // below need the bare array; each route puts it back on the elements.
    bool under_next = false;
    node_ptr array_part = car(expr);
    if (array_part != nullptr && node_get_type(array_part) == NEXT) {
        under_next = true;
        array_part = car(array_part);
    }
    node_ptr array_expr = flat(array_part, context);
    // Flattening may hand back the name of a DEFINE instead of its body. Each round takes the body
    // in the DEFINE's own context, until something other than a DEFINE is reached, since the array
    // behind the names is what gets subscripted.
    while (array_expr != nullptr && SymbTable_is_symbol_define(st, array_expr)) {
        array_expr = flat(SymbTable_get_define_body(st, array_expr),
                          SymbTable_get_define_context(st, array_expr));
    }
    if (array_expr != nullptr && node_get_type(array_expr) == NEXT) {
        under_next = true;
        array_expr = car(array_expr);
    }

    if (cdr(expr) == nullptr) {
        error_unreachable_code();
    }
    node_ptr index = flat(cdr(expr), context);
    ConstantIndex constant = constant_index(index);
    // Constant indices are brought to one form, so that the number 2 and a word constant of value
    // 2 lead to the same element node. A word too large for an int stays a word; the range checks
    // then report it as out of bounds by its text.
    if (constant.is_constant) {
        index = constant.fits ? number(constant.value)
                              : CompileFlatten_resolve_number(st, index, nullptr);
    }

    // A conditional and an array value are dealt with before the test for a constant index,
    // because push_index and read_value take both kinds of index.
    if (array_expr != nullptr &&
        (node_get_type(array_expr) == CASE || node_get_type(array_expr) == IFTHENELSE)) {
        return push_index(array_expr, index, under_next);
    }
    if (array_expr != nullptr && node_get_type(array_expr) == ARRAY_VALUE) {
        return read_value(array_expr, index, under_next);
    }
    if (!constant.is_constant) {
        return unroll_index(array_expr, index, under_next);
    }

    // From here on the index is constant and the array part is neither a conditional nor an array
    // value, so the bounds can be read from its type.
    SymbType_ptr array_type = type_of(array_expr);
    if (array_type == nullptr || !SymbType_is_array(array_type)) {
        ErrorMgr_error_lhs_of_index_is_not_array(errors);
    }
    long long lower = SymbType_get_array_lower_bound(array_type);
    long long upper = SymbType_get_array_upper_bound(array_type);
    // The fits flag is tested first, because without it the value says nothing about the index.
    // For an array over 0..3, index 3 passes and index 4 is reported.
    if (!constant.fits || constant.value < lower || constant.value > upper) {
        out_of_bounds(constant, lower, upper);
    }
    node_ptr result = shared(ARRAY, array_expr, index);
    // The definition is looked up for the bare element, and next() goes around the outcome
    // afterwards. In the other modes the element's name is the result.
    if (mode == Flattener_Expand_Def_Mode) {
        result = definition(result);
    }
    return under_next ? shared(NEXT, result) : result;
}

// Assignments.

node_ptr Walk::assignment(node_ptr expr, node_ptr context) const {
    // If the left side is wrapped in next or init, only the name inside is flattened and checked,
    // and the wrapper is then built anew around it. The checks below thus see the same kind of
    // target for all three forms of assignment.
    node_ptr lhs = car(expr);
    node_ptr target;
    node_ptr new_lhs;
    if (lhs != nullptr && (node_get_type(lhs) == NEXT || node_get_type(lhs) == SMALLINIT)) {
        target = flat(car(lhs), context);
        new_lhs = fresh(node_get_type(lhs), target);
    } else {
        target = flat(lhs, context);
        new_lhs = target;
    }
    node_ptr new_rhs = flat(cdr(expr), context);

    // Zero stands for a missing target; it lies below the core node types, so it matches none of
    // the types tested here.
    int target_type = target != nullptr ? node_get_type(target) : 0;
    // A subscript on the left with a non-constant index has been unrolled into a choice by now,
    // and a choice is not something that can be assigned: a[i] := 1 with a variable i ends here.
    if (target_type == CASE || target_type == IFTHENELSE) {
        ErrorMgr_rpterr(errors, "Expressions not allowed in array subscripts on left hand side of "
                                "assignments");
    }
    // A whole array variable is accepted as a target, because assignment_list splits it into its
    // elements later. A bit selection is singled out before the general test, to get its own
    // message.
    if (target == nullptr || !SymbTable_is_symbol_variable_array(st, target)) {
        if (target_type == BIT_SELECTION) {
            error_bit_selection_assignment_not_supported(env, lhs);
        }
        if (target == nullptr || !SymbTable_is_symbol_var(st, target)) {
            ErrorMgr_error_assign_expected_var(errors, expr);
        }
    }
    return fresh(EQDEF, new_lhs, new_rhs);
}

// A CONS or AND whose right child is an assignment to a whole array becomes the chain of the
// element assignments.
node_ptr Walk::assignment_list(node_ptr expr, node_ptr context) const {
    int type = node_get_type(expr);
    node_ptr left = flat(car(expr), context);
    node_ptr right = flat(cdr(expr), context);
    // CONS and AND also join things that are not assignments; those are simply rebuilt from their
    // flattened children.
    if (right == nullptr || node_get_type(right) != EQDEF) {
        return fresh(type, left, right);
    }

    // The wrappers come off the target and the value here, so that the symbol table sees the bare
    // array, and the loop below puts them back around each element.
    node_ptr target = car(right);
    bool target_next = false;
    bool target_init = false;
    if (target != nullptr && node_get_type(target) == NEXT) {
        target_next = true;
        target = car(target);
    }
    if (target != nullptr && node_get_type(target) == SMALLINIT) {
        target_init = true;
        target = car(target);
    }
    node_ptr value = cdr(right);
    bool value_next = false;
    if (value != nullptr && node_get_type(value) == NEXT) {
        value_next = true;
        value = car(value);
    }
    target = flat(target, context);
    value = flat(value, context);
    // Assignments to single variables or elements need no splitting, so the node is rebuilt with
    // the assignment as it was.
    if (target == nullptr || !SymbTable_is_symbol_variable_array(st, target)) {
        return fresh(type, left, right);
    }

    SymbType_ptr target_type = SymbTable_get_variable_array_type(st, target);
    Bounds value_bounds;
    // The bounds themselves are not used afterwards; the call establishes that the value is an
    // array at all. The loop follows the indices of the target, and an index the value lacks
    // raises an error in array_entry.
    if (!array_bounds(value, &value_bounds)) {
        ErrorMgr_error_lhs_of_index_is_not_array(errors);
    }
    // The chain grows to the left, from the highest index down. With L on the left, a := b over
    // 0..1 under AND becomes AND(AND(L, a[1] := b[1]), a[0] := b[0]).
    node_ptr result = left;
    for (long long i = SymbType_get_array_upper_bound(target_type);
         i >= SymbType_get_array_lower_bound(target_type); --i) {
        node_ptr element = shared(ARRAY, target, number(i));
        if (target_init) {
            element = shared(SMALLINIT, element);
        }
        if (target_next) {
            element = shared(NEXT, element);
        }
        node_ptr element_value = array_entry(value, i);
        if (value_next) {
            element_value = shared(NEXT, element_value);
        }
        result = fresh(type, result, fresh(EQDEF, element, element_value));
    }
    return result;
}

// Comparisons of whole arrays, element by element.
node_ptr Walk::array_comparison(node_ptr expr, node_ptr context) const {
    int type = node_get_type(expr);
    node_ptr left = flat(car(expr), context);
    node_ptr right = flat(cdr(expr), context);

    // The left side decides whether arrays are being compared. A next() is looked through only
    // when it stands directly on an array variable, so next(x) = 1 with a plain x does not count
    // as a comparison of arrays and is rebuilt as it is.
    node_ptr left_array = left;
    bool left_next = false;
    if (left_array != nullptr && node_get_type(left_array) == NEXT && car(left_array) != nullptr &&
        SymbTable_is_symbol_variable_array(st, car(left_array))) {
        left_next = true;
        left_array = car(left_array);
    }
    Bounds bounds;
    if (left_array == nullptr || !array_bounds(left_array, &bounds)) {
        return fresh(type, left, right);
    }
    node_ptr right_array = right;
    bool right_next = false;
    if (right_array != nullptr && node_get_type(right_array) == NEXT) {
        right_next = true;
        right_array = car(right_array);
    }
    Bounds right_bounds;
    // Once the left side is an array, the right side has to be one as well, since its elements are
    // needed pair by pair.
    if (!array_bounds(right_array, &right_bounds)) {
        ErrorMgr_error_lhs_of_index_is_not_array(errors);
    }

    // Arrays are equal when all pairs are equal, and differ when at least one pair does. Over
    // 0..1, a = b becomes a[0] = b[0] & a[1] = b[1], and a != b becomes a[0] != b[0] | a[1] !=
    // b[1]. The loop follows the indices of the left array, and going downwards puts the lowest
    // pair first.
    bool equal = type == EQUAL;
    node_ptr result = nullptr;
    for (long long j = bounds.upper; j >= bounds.lower; --j) {
        node_ptr left_element = array_entry(left_array, j);
        if (left_next) {
            left_element = shared(NEXT, left_element);
        }
        node_ptr right_element = array_entry(right_array, j);
        if (right_next) {
            right_element = shared(NEXT, right_element);
        }
        node_ptr pair = equal ? ExprMgr_equal(exprs, left_element, right_element, st)
                              : ExprMgr_notequal(exprs, left_element, right_element, st);
        if (result == nullptr) {
            result = pair;
        } else {
            result = equal ? ExprMgr_and(exprs, pair, result) : ExprMgr_or(exprs, pair, result);
        }
    }
    if (result == nullptr) {
        // No element: all of them are equal.
        return equal ? ExprMgr_true(exprs) : ExprMgr_false(exprs);
    }
    return result;
}

// READ, WRITE and CONSTARRAY.

bool is_unbounded_array_type(SymbType_ptr type) {
    // Arrays of these types have no list of elements to run over, so READ and WRITE on them stay
    // as operator nodes instead of being unrolled. An unknown type counts as not unbounded.
    return type != nullptr && (SymbType_is_intarray(type) || SymbType_is_wordarray(type));
}

// The entry of an array value at the index: the entry itself for a constant index, else the
// unrolled choice among the entries.
node_ptr Walk::read_value(node_ptr value, node_ptr index, bool under_next) const {
    // A next() recorded by the caller goes around the selected entry, never around the index. For
    // a value over 0..1 holding x and y, index 1 gives y, and a non-constant i gives ITE(i = 0, x,
    // ITE(i = 1, y, failure)).
    long long first = ArrayValue_get_first(value);
    long long last = first + ArrayValue_get_count(value) - 1;
    auto entry = [&](long long k) {
        node_ptr result = ArrayValue_get_entry(value, k);
        return under_next ? shared(NEXT, result) : result;
    };
    ConstantIndex constant = constant_index(index);
    if (constant.is_constant) {
        // Checked before the entry is fetched, so that a constant index outside the value is
        // reported with the value's own bounds.
        if (!constant.fits || constant.value < first || constant.value > last) {
            out_of_bounds(constant, first, last);
        }
        return entry(constant.value);
    }
    SymbType_ptr index_type = type_of(index);
    node_ptr result = out_of_bounds_failure();
    for (long long k = last; k >= first; --k) {
        node_ptr condition = ExprMgr_equal(exprs, index, index_constant(index_type, k), st);
        result = ExprMgr_ite(exprs, condition, entry(k), result, st);
    }
    return result;
}

// The kind of the array decides the result: an array value is read at once, an unbounded array
// keeps its WAREAD node, and the rest become an ordinary element node. The array value is tested
// first, so the type checker is not asked about it.
node_ptr Walk::array_read(node_ptr expr, node_ptr context) const {
    node_ptr array_expr = flat(car(expr), context);
    node_ptr index = flat(cdr(expr), context);
    if (array_expr != nullptr && node_get_type(array_expr) == ARRAY_VALUE) {
        return read_value(array_expr, index, false);
    }
    if (is_unbounded_array_type(type_of(array_expr))) {
        return fresh(WAREAD, array_expr, index);
    }
    return shared(ARRAY, array_expr, index);
}

// A write leaves its operand unchanged and yields a new array. For bounded arrays this is a new
// array value with the same indices: writing v at 1 in an array a over 0..2 gives the entries
// a[0], v, a[2].
node_ptr Walk::array_write(node_ptr expr, node_ptr context) const {
    node_ptr array_expr = flat(car(expr), context);
    // The right child is a pair, with the index on its left and the value on its right. The
    // unbounded case below rebuilds the same nested shape.
    node_ptr write = cdr(expr);
    node_ptr index = flat(write != nullptr ? car(write) : nullptr, context);
    node_ptr value = flat(write != nullptr ? cdr(write) : nullptr, context);
    if (array_expr != nullptr && node_get_type(array_expr) != ARRAY_VALUE &&
        is_unbounded_array_type(type_of(array_expr))) {
        return fresh(WAWRITE, array_expr, fresh(WAWRITE, index, value));
    }
    Bounds bounds;
    if (!array_bounds(array_expr, &bounds)) {
        ErrorMgr_error_lhs_of_index_is_not_array(errors);
    }
    ConstantIndex constant = constant_index(index);
    // Without this check, a constant index outside the bounds would match no k in the loop and the
    // write would be lost without a message.
    if (constant.is_constant &&
        (!constant.fits || constant.value < bounds.lower || constant.value > bounds.upper)) {
        out_of_bounds(constant, bounds.lower, bounds.upper);
    }
    // The type is needed only to build constants that are compared with the index; a constant
    // index is compared as a plain integer.
    SymbType_ptr index_type = constant.is_constant ? nullptr : type_of(index);
    node_ptr result = master_compile_flattener_new_array_value(
        master(), (int)bounds.lower, (int)(bounds.upper - bounds.lower + 1));
    for (long long k = bounds.upper; k >= bounds.lower; --k) {
        node_ptr entry;
        if (constant.is_constant) {
            entry = constant.value == k ? value : array_entry(array_expr, k);
        } else {
            // With a non-constant index each entry has to decide for itself: entry 2 becomes ITE(i
            // != 2, a[2], v), so it keeps its old value unless the write hits it.
            node_ptr differs = ExprMgr_notequal(exprs, index, index_constant(index_type, k), st);
            entry = ExprMgr_ite(exprs, differs, array_entry(array_expr, k), value, st);
        }
        ArrayValue_set_entry(result, k, entry);
    }
    return result;
}

// The left operand holds a variable as the child of a wrapper node, and the type of that variable
// decides the result. A bounded array is spelled out as an array value: the bounds 1 to 3 and the
// value 0 give three entries of 0. Without a bounded array type, the CONSTARRAY node is kept.
node_ptr Walk::constant_array(node_ptr expr, node_ptr context) const {
    node_ptr of_type = flat(car(expr), context);
    node_ptr value = flat(cdr(expr), context);
    node_ptr variable = of_type != nullptr ? car(of_type) : nullptr;
    SymbType_ptr type = nullptr;
    if (variable != nullptr && SymbTable_is_symbol_variable_array(st, variable)) {
        type = SymbTable_get_variable_array_type(st, variable);
    } else if (variable != nullptr && SymbTable_is_symbol_var(st, variable)) {
        type = SymbTable_get_var_type(st, variable);
    }
    if (type != nullptr && SymbType_is_array(type)) {
        long long lower = SymbType_get_array_lower_bound(type);
        long long upper = SymbType_get_array_upper_bound(type);
        node_ptr result = master_compile_flattener_new_array_value(master(), (int)lower,
                                                                   (int)(upper - lower + 1));
        for (long long k = lower; k <= upper; ++k) {
            // The value has been flattened once, and all entries point to that one node.
            ArrayValue_set_entry(result, k, value);
        }
        return result;
    }
    return fresh(CONSTARRAY, of_type, value);
}

// Words.

node_ptr Walk::word_constant(node_ptr expr, node_ptr context) const {
    // Computes the operator into a word constant, so both operands must resolve to constants. The
    // width is settled before the value is checked, because whether the value is representable
    // depends on it. For example, value 5 with width 4 ends as the word 5 of width 4.
    node_ptr value = flat(car(expr), context);
    node_ptr width_expr = flat(cdr(expr), context);
    node_ptr width_value = CompileFlatten_resolve_number(st, width_expr, nullptr);
    if (width_value == nullptr) {
        ErrorMgr_rpterr(errors, "width specifier of swconst/uwconst operator is not a constant");
    }
    long long width;
    // The width may be a plain number or a word constant. A word can hold more than an int, so it
    // is tested against the int range before it is taken over.
    switch (node_get_type(width_value)) {
    case NUMBER:
        width = node_get_int(width_value);
        break;
    case NUMBER_UNSIGNED_WORD: {
        WordNumberValue v = WordNumber_get_unsigned_value((WordNumber_ptr)car(width_value));
        if (v > (WordNumberValue)INT_MAX) {
            ErrorMgr_rpterr(errors,
                            "width specifier of swconst/uwconst operator is not representable as "
                            "int");
        }
        width = (long long)v;
        break;
    }
    case NUMBER_SIGNED_WORD: {
        WordNumberSignedValue v = WordNumber_get_signed_value((WordNumber_ptr)car(width_value));
        if (v < INT_MIN || v > INT_MAX) {
            ErrorMgr_rpterr(errors,
                            "width specifier of swconst/uwconst operator is not representable as "
                            "int");
        }
        width = v;
        break;
    }
    default:
        ErrorMgr_rpterr(errors,
                        "width specifier of swconst/uwconst operator is not an integer or word "
                        "constant");
    }
    // Once this has passed, the later casts of the width to int lose nothing.
    if (width < 1 || width > WordNumber_max_width()) {
        ErrorMgr_rpterr(errors, "width specifier is out of range [0, %i]", WordNumber_max_width());
    }
    node_ptr number_value = CompileFlatten_resolve_number(st, value, nullptr);
    if (number_value == nullptr || node_get_type(number_value) != NUMBER) {
        ErrorMgr_rpterr(errors, "value specifier of swconst/uwconst operator is not an integer "
                                "constant");
    }
    long long v = node_get_int(number_value);
    bool is_signed = node_get_type(expr) == SWCONST;
    // Signedness comes from the operator, since the same width covers a different range for signed
    // and unsigned words.
    if (!WordNumber_integer_fits(v, (int)width, is_signed)) {
        ErrorMgr_rpterr(errors, "value specifier of swconst/uwconst operator is not representable "
                                "with provided width");
    }
    // The sign of the value picks the conversion, not the kind of word wanted: a value that is not
    // negative and fits has the same bits in both kinds, as 5 in width 4 is 0101 either way. The
    // node type built below is what makes the constant signed or unsigned.
    WordNumber_ptr word =
        v >= 0 ? WordNumberMgr_integer_to_word_number(words, (WordNumberValue)v, (int)width)
               : WordNumberMgr_signed_integer_to_word_number(words, v, (int)width);
    return shared(is_signed ? NUMBER_SIGNED_WORD : NUMBER_UNSIGNED_WORD, (node_ptr)word);
}

// extend and resize: the width must be a constant number.
node_ptr Walk::sized_word_operation(node_ptr expr, node_ptr context) const {
    // The resolved number serves only as a check; the node keeps the flattened width expression. A
    // word constant is refused as a width here, unlike in word_constant. The errors cite the width
    // as it was written, before flattening.
    node_ptr operand = flat(car(expr), context);
    node_ptr width = flat(cdr(expr), context);
    node_ptr value = CompileFlatten_resolve_number(st, width, nullptr);
    if (value == nullptr || node_get_type(value) != NUMBER) {
        if (node_get_type(expr) == EXTEND) {
            ErrorMgr_error_not_constant_extend_width(errors, cdr(expr));
        }
        ErrorMgr_error_not_constant_resize_width(errors, cdr(expr));
    }
    return fresh(node_get_type(expr), operand, width);
}

// The operator disappears: a word operand of width 8 gives the number 8, and the operand itself is
// used only for its type. The error cites the operand as written.
node_ptr Walk::word_size(node_ptr expr, node_ptr context) const {
    node_ptr operand = flat(car(expr), context);
    SymbType_ptr type = type_of(operand);
    if (type == nullptr || SymbType_is_error(type) || !SymbType_is_word(type)) {
        ErrorMgr_error_not_word_wsizeof(errors, car(expr));
    }
    return number(SymbType_get_word_width(type));
}

// Casts and count.

bool is_integer_like(SymbType_ptr type) {
    // An enumeration made up of integers alone, such as {1, 2, 5}, counts as an integer for the
    // casts.
    return SymbType_is_infinite_precision(type) || SymbType_is_pure_int_enum(type);
}

// A boolean needs no cast and is returned as it is. Other operands are compared with zero, so any
// non-zero integer becomes TRUE: 3 gives TRUE and 0 gives FALSE. Of the words, only an unsigned
// one of width 1 is accepted.
node_ptr Walk::bool_cast(node_ptr expr, node_ptr context) const {
    node_ptr operand = flat(car(expr), context);
    SymbType_ptr type = type_of(operand);
    if (type != nullptr && SymbType_is_boolean(type)) {
        return operand;
    }
    // The zero has to be of the operand's own type, or the comparison built from it would mix a
    // word with an integer.
    node_ptr zero;
    if (type != nullptr && is_integer_like(type)) {
        zero = number(0);
    } else if (type != nullptr && SymbType_is_unsigned_word(type) &&
               SymbType_get_word_width(type) == 1) {
        zero = shared(NUMBER_UNSIGNED_WORD,
                      (node_ptr)WordNumberMgr_integer_to_word_number(words, 0, 1));
    } else {
        ErrorMgr_error_invalid_bool_cast(errors, operand);
    }
    // Reads as: if the operand equals zero then FALSE, else TRUE.
    return fresh(CASE, fresh(COLON, fresh(EQUAL, operand, zero), ExprMgr_false(exprs)),
                 ExprMgr_true(exprs));
}

// An operand that already has integer values is returned unchanged, a boolean b becomes "if b then
// 1 else 0", and a word is converted with the help of its type, which carries the width and the
// sign. Other types are an error, and that call does not return.
node_ptr Walk::int_cast(node_ptr expr, node_ptr context) const {
    node_ptr operand = flat(car(expr), context);
    SymbType_ptr type = type_of(operand);
    if (type != nullptr && is_integer_like(type)) {
        return operand;
    }
    if (type != nullptr && SymbType_is_boolean(type)) {
        return fresh(CASE, fresh(COLON, operand, number(1)), number(0));
    }
    if (type != nullptr && SymbType_is_word(type)) {
        return CompileFlatten_word_to_int(env, operand, type);
    }
    ErrorMgr_error_invalid_toint_cast(errors, operand);
}

node_ptr Walk::count(node_ptr expr, node_ptr context) const {
    // Counts the true elements by adding up their integer casts. Each new term goes in front of
    // the sum so far: the list a, b, c gives toint(c) + (toint(b) + toint(a)). An empty list gives
    // 0.
    node_ptr result = nullptr;
    for (node_ptr list = car(expr); list != nullptr; list = cdr(list)) {
        node_ptr element = car(list);
        // The element is not flattened yet, so its names can be resolved only with the context.
        // Checking here also keeps integers and words out, which the cast below would accept.
        SymbType_ptr type = type_of(element, context);
        if (type == nullptr || !SymbType_is_boolean(type)) {
            ErrorMgr_error_invalid_count_operator(errors, element);
        }
        // The node exists only to send the element through the int_cast rule. The result is built
        // from the flattened operand and does not point back to this node, so it can be freed
        // straight away.
        node_ptr cast = fresh(CAST_TOINT, element);
        node_ptr term = flat(cast, context);
        NodeMgr_free_node(nodes, cast);
        result = result == nullptr ? term : fresh(PLUS, term, result);
    }
    return result != nullptr ? result : number(0);
}

// The rules by node type.

node_ptr Walk::walk(node_ptr expr, node_ptr context) const {
    // The recursion is as deep as the expression is nested, so the stack is checked on entry to
    // each level.
    StackGuard_check(env);
    int type = node_get_type(expr);
    switch (type) {
    case SPEC:
    case LTLSPEC:
    case PSLSPEC:
    case INVARSPEC:
    case COMPUTE: {
        // The operator itself is dropped and the flattened property is the result. A context
        // stored with the property replaces the one passed in, because its names are to be
        // resolved there.
        node_ptr property = car(expr);
        if (property != nullptr && node_get_type(property) == CONTEXT) {
            return flat(cdr(property), car(property));
        }
        return flat(property, context);
    }
    // The left child is the context for the expression on the right; the context passed in no
    // longer applies.
    case CONTEXT:
        return flat(cdr(expr), car(expr));
    case ATTIME:
        return shared(ATTIME, flat(car(expr), context), flat(cdr(expr), context));

    // Constants have nothing to flatten; looking them up makes equal constants come back as the
    // same node.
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
    // Returned untouched, with their operands not flattened.
    case TWODOTS:
    case BIT:
        return expr;

    // Operators without a rule of their own: both operands are flattened in the same context and
    // the node is rebuilt with its type. The choices and their condition pairs are among them.
    case EU:
    case AU:
    case MINU:
    case MAXU:
    case CASE:
    case COLON:
    case IFTHENELSE:
    case IMPLIES:
    case IFF:
    case OR:
    case XOR:
    case XNOR:
    case S:
    case U:
    case T:
    case V:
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
    case CAST_TO_UNSIGNED_WORD:
    case ARRAY_DEF:
    case BIT_SELECTION:
        return fresh(type, flat(car(expr), context), flat(cdr(expr), context));

    // The node is rebuilt from its left child alone, so a type belongs in this group only if its
    // right child carries nothing.
    case NOT:
    case EX:
    case AX:
    case EF:
    case AF:
    case EG:
    case AG:
    case UMINUS:
    case NEXT:
    case CAST_WORD1:
    case CAST_SIGNED:
    case CAST_UNSIGNED:
    case TYPEOF:
        return fresh(type, flat(car(expr), context));

    // The right child is optional for these operators: it is flattened when present and stays null
    // otherwise.
    case X:
    case G:
    case F:
    case Y:
    case Z:
    case H:
    case O:
        return fresh(type, flat(car(expr), context),
                     cdr(expr) != nullptr ? flat(cdr(expr), context) : nullptr);

    // The range on the right must not be negative. It is passed on as written, without flattening.
    case EBU:
    case ABU:
    case EBF:
    case EBG:
    case ABF:
    case ABG: {
        node_ptr operand = flat(car(expr), context);
        if (!Utils_check_subrange_not_negative(cdr(expr))) {
            ErrorMgr_error_invalid_subrange(errors, cdr(expr));
        }
        return fresh(type, operand, cdr(expr));
    }

    // Array values are filled in place through ArrayValue_set_entry, so the caller gets a copy and
    // can change it without touching the original.
    case ARRAY_VALUE:
        return master_compile_flattener_copy_array_value(master(), expr);

    case SELF:
        StreamMgr_print_error((StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER),
                              "flattener_core_flatten: invalid usage of identifier \"self\"\n");
        // Ends the program, so control does not run on into the next case.
        ErrorMgr_brannoc_exit(errors, 1);

    case ATOM:
        return identifier(expr, context, true);
    case DOT:
        return identifier(expr, context, false);
    case NFUNCTION:
        return nfunction(expr, context);
    case ARRAY:
        return array(expr, context);
    // Both types can chain assignments, so they share the rule that splits the assignment of a
    // whole array.
    case CONS:
    case AND:
        return assignment_list(expr, context);
    case EQDEF:
        return assignment(expr, context);
    case EQUAL:
    case NOTEQUAL:
        return array_comparison(expr, context);
    case WAREAD:
        return array_read(expr, context);
    case WAWRITE:
        return array_write(expr, context);
    case CONSTARRAY:
        return constant_array(expr, context);
    case UWCONST:
    case SWCONST:
        return word_constant(expr, context);
    case EXTEND:
    case WRESIZE:
        return sized_word_operation(expr, context);
    case WSIZEOF:
        return word_size(expr, context);
    case CAST_BOOL:
        return bool_cast(expr, context);
    case CAST_TOINT:
        return int_cast(expr, context);
    case COUNT:
        return count(expr, context);
    // An integer is its own floor, so the operator is dropped for integers and kept for other
    // types.
    case FLOOR: {
        node_ptr operand = flat(car(expr), context);
        SymbType_ptr operand_type = type_of(operand);
        if (operand_type != nullptr && SymbType_is_integer(operand_type)) {
            return operand;
        }
        return fresh(FLOOR, operand);
    }

    default:
        // Declarations, statements, types and wrappers have no flat form.
        return nullptr;
    }
}

node_ptr flattener_core_flatten(FlattenerBase_ptr self, SymbTable_ptr symb_table, hash_ptr def_hash,
                                node_ptr expr, node_ptr context,
                                MasterCompileFlattener_def_mode mode) {
    // This has to come first: the line scope and the walk both read fields of the node.
    if (expr == nullptr) {
        return nullptr;
    }
    BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(self));
    // The members are initialised by position, so these values must stay in the order in which
    // Walk declares its fields.
    Walk walk{self,
              symb_table,
              def_hash,
              mode,
              env,
              (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR),
              (ExprMgr_ptr)BrannocEnv_get_value(env, ENV_EXPR_MANAGER),
              (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER),
              (WordNumberMgr_ptr)BrannocEnv_get_value(env, ENV_WORD_NUMBER_MGR),
              SymbTable_get_type_checker(symb_table)};
    // A named object lives until the return, so errors raised anywhere in the walk are reported
    // with this expression's line.
    LineScope line(expr);
    return walk.walk(expr, context);
}

void flattener_core_finalize(Object_ptr object, void* arg) {
    (void)arg;
    auto self = (FlattenerBase_ptr)object;
    flattener_base_deinit(self);
    MMfree(self);
}

} // namespace

// Asks for the null expression to be handled as well, so a missing child is answered here with
// null instead of being passed to the master. The two pointers are set after flattener_base_init,
// which would otherwise overwrite them with the base versions.
FlattenerBase_ptr FlattenerCore_create(BrannocEnv_ptr env, const char* name) {
    auto self = (FlattenerBase_ptr)MMalloc(sizeof(FlattenerBase));
    flattener_base_init(self, env, name, NODE_TYPE_CORE_FIRST, NODE_TYPE_CORE_COUNT, true);
    OBJECT(self)->finalize = flattener_core_finalize;
    self->flatten = flattener_core_flatten;
    return self;
}
