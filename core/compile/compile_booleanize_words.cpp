// Booleanisation of word expressions: word constants are folded with the word-number manager,
// everything else becomes a vector of bit expressions (an UNSIGNED_WORD node over the bits, most
// significant first) built by the bit-level word operations. Signedness always comes from the
// type of the source expression.

#include "core/cinit/brannoc_env.h"
#include "core/compile/compile_booleanize_private.h"
#include "core/compile/compile_flatten.h"
#include "core/compile/symb_table/SymbType.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/utils/array.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr.h"
#include "core/utils/word_number.h"
#include "core/wff/expr_mgr.h"
#include "core/wff/word_ops.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

// Bits with index 0 the least significant.
typedef std::vector<node_ptr> Bits;

// True just for word literals, so a null node and a bit vector both give false. Most rules here
// ask it first: a literal is folded with the word-number manager, while a vector goes to the
// bit-level operations.
bool is_word_constant(node_ptr expr) {
    return expr != nullptr &&
           (node_get_type(expr) == NUMBER_UNSIGNED_WORD || node_get_type(expr) == NUMBER_SIGNED_WORD);
}

// Reads the number stored in the left child of a word literal. The node must have passed
// is_word_constant, because the child of any other node would be cast to the wrong type.
WordNumber_ptr word_number(node_ptr constant) {
    return (WordNumber_ptr)car(constant);
}

// Unpacks a vector node into Bits. The word has to be a vector already, so callers pass a literal
// through to_vector first.
Bits bits_of(node_ptr vector) {
    array_t* array = node_word_to_array(vector);
    Bits bits;
    for (int i = 0; i < array_n(array); ++i) {
        bits.push_back(array_fetch(node_ptr, array, i));
    }
    // The array is a temporary owned here; freeing it leaves the bit nodes alone, since only their
    // pointers were copied.
    array_free(array);
    return bits;
}

// The inverse of bits_of: packs the bits, least significant first, into one vector node. The
// temporary array is released once the node exists.
node_ptr vector_of(const Bits& bits, BrannocEnv_ptr env) {
    array_t* array = array_alloc(node_ptr, (int)bits.size());
    for (node_ptr bit : bits) {
        array_insert_last(node_ptr, array, bit);
    }
    node_ptr vector = node_word_create_from_array(array, env);
    array_free(array);
    return vector;
}

// Expands a literal into its constant bits and returns anything else as it is, so a caller can mix
// one literal operand with one vector operand.
node_ptr to_vector(node_ptr word, BrannocEnv_ptr env) {
    return is_word_constant(word) ? node_word_create_from_wordnumber(word_number(word), env) : word;
}

// Gives the width in bits of a converted word in either of its two forms, so it can be asked
// before deciding whether to fold or to expand.
int width_of(node_ptr word) {
    return is_word_constant(word) ? WordNumber_get_width(word_number(word))
                                  : node_word_get_width(word);
}

// 2^f - 1, saturated: wide amounts reach every position anyway.
int64_t largest_amount(int width) {
    // A 3-bit amount gives 7. A 63-place shift would overflow the signed 64-bit type, so the
    // cutoff stays below that.
    return width >= 62 ? INT64_MAX : ((int64_t)1 << width) - 1;
}

// The value of a constant amount, when it is one.
enum class ConstantAmount { NONE, FITS, TOO_LARGE };

// Classifies an amount by its node alone, without converting or resolving it: an expression that
// merely evaluates to a number is NONE. The value is written only for FITS, so it must not be read
// in the other two cases. Boolean constants count as 0 and 1.
ConstantAmount constant_amount(node_ptr amount, int64_t* value) {
    switch (node_get_type(amount)) {
    case FALSE:
        *value = 0;
        return ConstantAmount::FITS;
    case TRUE:
        *value = 1;
        return ConstantAmount::FITS;
    case NUMBER:
        *value = node_get_int(amount);
        return ConstantAmount::FITS;
    case NUMBER_UNSIGNED_WORD: {
        WordNumberValue v = WordNumber_get_unsigned_value(word_number(amount));
        // Callers narrow the value to int, so anything above the 32-bit maximum is reported apart
        // instead of being truncated into a small, plausible amount.
        if (v > (WordNumberValue)INT32_MAX) {
            return ConstantAmount::TOO_LARGE;
        }
        *value = (int64_t)v;
        return ConstantAmount::FITS;
    }
    case NUMBER_SIGNED_WORD: {
        WordNumberSignedValue v = WordNumber_get_signed_value(word_number(amount));
        // Only the upper side can be too large. Negative values are passed on as FITS, and callers
        // have to expect them.
        if (v > INT32_MAX) {
            return ConstantAmount::TOO_LARGE;
        }
        // Below the 32-bit range it is still just negative.
        *value = v < INT32_MIN ? (int64_t)INT32_MIN : (int64_t)v;
        return ConstantAmount::FITS;
    }
    default:
        return ConstantAmount::NONE;
    }
}

// An if-then-else of bits that keeps a FAILURE branch: the simplifying constructor would turn
// ite(c, FALSE, failure) into !c and lose the undefined value.
node_ptr bit_ite(ExprMgr_ptr exprs, NodeMgr_ptr nodes, node_ptr c, node_ptr t, node_ptr e) {
    // A constant condition picks its branch outright, so a failure on the branch not taken
    // disappears from the result.
    if (ExprMgr_is_true(exprs, c)) {
        return t;
    }
    if (ExprMgr_is_false(exprs, c)) {
        return e;
    }
    // Comparing pointers is enough to merge equal branches, and it also covers two branches that
    // are the same failure node.
    if (t == e) {
        return t;
    }
    // With a failure on either side the conditional is built as a raw CASE over a COLON pair, out
    // of reach of any simplification. For example, c with FALSE and a failure stays a CASE that is
    // undefined where c is false.
    if (node_is_failure(t) || node_is_failure(e)) {
        return NodeMgr_find_node(nodes, CASE, NodeMgr_find_node(nodes, COLON, c, t), e);
    }
    return ExprMgr_ite(exprs, c, t, e, nullptr);
}

} // namespace

// Resolves widths and bit positions, which must be known at conversion time. It accepts an integer
// or a word constant, reading the word by its unsigned value. On false the output is left
// untouched, so callers report the error before using it.
bool Booleanizer::resolve_int(node_ptr expr, node_ptr context, int* value) const {
    node_ptr constant = CompileFlatten_resolve_number(st_, expr, context);
    if (constant == nullptr) {
        return false;
    }
    if (node_get_type(constant) == NUMBER) {
        *value = node_get_int(constant);
        return true;
    }
    WordNumberValue v = WordNumber_get_unsigned_value(word_number(constant));
    // A word can hold more than an int, and the cast below would change such a value, so it counts
    // as not resolvable.
    if (v > (WordNumberValue)INT_MAX) {
        return false;
    }
    *value = (int)v;
    return true;
}

// Dispatches the operators that exist only for words. Each rule converts its own operands through
// recur, passing on the context and the next-state flag. Unary, binary and conditional word
// expressions have their own entry methods and do not come through here.
node_ptr Booleanizer::word_rule(node_ptr expr, node_ptr context, bool in_next) const {
    switch (node_get_type(expr)) {
    case LSHIFT:
    case RSHIFT:
        return shift(expr, context, in_next);
    case LROTATE:
    case RROTATE:
        return rotate(expr, context, in_next);
    case BIT_SELECTION:
        return bit_selection(expr, context, in_next);
    case CAST_WORD1:
        return cast_word1(expr, context, in_next);
    case CAST_SIGNED:
    case CAST_UNSIGNED:
        return cast_signedness(expr, context, in_next);
    case EXTEND:
        return extend(expr, context, in_next);
    case WRESIZE:
        return resize(expr, context, in_next);
    case UWCONST:
    case SWCONST:
        // Constant constructors have no operand to turn into bits: the flattener evaluates them in
        // the context, and its result is returned directly.
        return Compile_FlattenSexp(st_, expr, context);
    default:
        ErrorMgr_internal_error(errors_, "expr2bexpr_recur: type = %d\n", node_get_type(expr));
    }
}

// Looks up the bits that the Boolean encoding holds for the variable. A word variable without an
// encoding is an internal error, not a fault of the input.
node_ptr Booleanizer::word_variable(node_ptr name, bool in_next) const {
    const DdEncEntryPoints& entries = EntryPoints_dd_enc();
    BoolEnc_ptr bool_enc = ENTRY_POINT(entries, BoolEncClient_get_bool_enc)((BoolEncClient_ptr)enc_);
    node_ptr vector = ENTRY_POINT(entries, BoolEnc_get_var_encoding)(bool_enc, name);
    if (vector == nullptr) {
        ErrorMgr_internal_error(errors_, "expr2bexpr: word variable without bits");
    }
    // The encoding gives the current-state bits, so for the next state NEXT is applied to each bit
    // instead of wrapping the vector as a whole.
    return in_next ? node_word_apply_unary(vector, NEXT, env_) : vector;
}

// Handles NOT and unary minus; whatever is not NOT is taken as minus. A literal operand gives a
// literal of the same signedness, so enclosing operators can go on folding.
node_ptr Booleanizer::word_unary(node_ptr expr, node_ptr context, bool in_next) const {
    node_ptr operand = recur(car(expr), context, in_next);
    bool negate = node_get_type(expr) == NOT;
    if (is_word_constant(operand)) {
        WordNumber_ptr value = negate ? WordNumberMgr_not(words_, word_number(operand))
                                      : WordNumberMgr_unary_minus(words_, word_number(operand));
        return find(node_get_type(operand), (node_ptr)value, nullptr);
    }
    // Set after the operand is converted, because nested word operators set the same node; errors
    // raised while building the bits then point at this expression.
    ErrorMgr_set_the_node(errors_, expr);
    return negate ? node_word_not(operand, env_) : node_word_uminus(operand, env_);
}

namespace {

// Both operands constant.
node_ptr fold(ExprMgr_ptr exprs, NodeMgr_ptr nodes, WordNumberMgr_ptr words, int op,
              bool is_unsigned, node_ptr left, node_ptr right) {
    // Neither operand is checked here: word_binary calls this only when both are literals and the
    // divisor, if there is one, is not zero.
    WordNumber_ptr a = word_number(left);
    WordNumber_ptr b = word_number(right);
    auto truth = [&](bool value) { return value ? ExprMgr_true(exprs) : ExprMgr_false(exprs); };
    // Word results keep the signedness tag of the left literal; comparisons give a Boolean
    // constant instead.
    auto same_kind = [&](WordNumber_ptr value) {
        return NodeMgr_find_node(nodes, node_get_type(left), (node_ptr)value, nullptr);
    };
    // The signedness matters only for order comparisons, division and modulo. For example, the
    // 4-bit pattern 1111 is above 0001 when unsigned (15 and 1) but below it when signed (-1 and
    // 1).
    switch (op) {
    case EQDEF:
    case EQUAL:
        return truth(WordNumber_equal(a, b));
    case NOTEQUAL:
        return truth(WordNumber_not_equal(a, b));
    case LT:
        return truth(is_unsigned ? WordNumber_unsigned_less(a, b) : WordNumber_signed_less(a, b));
    case GT:
        return truth(is_unsigned ? WordNumber_unsigned_greater(a, b)
                                 : WordNumber_signed_greater(a, b));
    case LE:
        return truth(is_unsigned ? WordNumber_unsigned_less_or_equal(a, b)
                                 : WordNumber_signed_less_or_equal(a, b));
    case GE:
        return truth(is_unsigned ? WordNumber_unsigned_greater_or_equal(a, b)
                                 : WordNumber_signed_greater_or_equal(a, b));
    case IMPLIES:
        return same_kind(WordNumberMgr_implies(words, a, b));
    case IFF:
        return same_kind(WordNumberMgr_iff(words, a, b));
    case OR:
        return same_kind(WordNumberMgr_or(words, a, b));
    case XOR:
        return same_kind(WordNumberMgr_xor(words, a, b));
    case XNOR:
        return same_kind(WordNumberMgr_xnor(words, a, b));
    case AND:
        return same_kind(WordNumberMgr_and(words, a, b));
    case PLUS:
        return same_kind(WordNumberMgr_plus(words, a, b));
    case MINUS:
        return same_kind(WordNumberMgr_minus(words, a, b));
    case TIMES:
        return same_kind(WordNumberMgr_times(words, a, b));
    case DIVIDE:
        return same_kind(is_unsigned ? WordNumberMgr_unsigned_divide(words, a, b)
                                     : WordNumberMgr_signed_divide(words, a, b));
    case MOD:
        return same_kind(is_unsigned ? WordNumberMgr_unsigned_mod(words, a, b)
                                     : WordNumberMgr_signed_mod(words, a, b));
    // A concatenation is unsigned whatever its operands are, so the tag of the left literal is not
    // reused here.
    case CONCATENATION:
        return NodeMgr_find_node(nodes, NUMBER_UNSIGNED_WORD,
                                 (node_ptr)WordNumberMgr_concatenate(words, a, b), nullptr);
    default:
        // Null tells word_binary that the operator has no folding rule, which it turns into an
        // internal error.
        return nullptr;
    }
}

} // namespace

node_ptr Booleanizer::word_binary(node_ptr expr, node_ptr context, bool in_next,
                                  SymbType_ptr left_type, SymbType_ptr right_type) const {
    int op = node_get_type(expr);
    node_ptr left_expr = car(expr);
    node_ptr right_expr = cdr(expr);
    // A Boolean operand beside a word is wrapped as a one-bit word, so both sides reach the word
    // operations in the same form. When the left side is the Boolean one, the right type takes
    // over as the source of the signedness.
    if (SymbType_is_boolean(right_type)) {
        right_expr = find(CAST_WORD1, right_expr, nullptr);
    } else if (SymbType_is_boolean(left_type)) {
        left_expr = find(CAST_WORD1, left_expr, nullptr);
        left_type = right_type;
    }
    // Taken from the source type, because a converted vector is tagged as unsigned even when it
    // stands for a signed word.
    bool is_unsigned = SymbType_is_unsigned_word(left_type);
    node_ptr left = recur(left_expr, context, in_next);
    node_ptr right = recur(right_expr, context, in_next);
    // A constant zero divisor is left to the bit-level divider, whose bits are the failure.
    bool zero_divisor = (op == DIVIDE || op == MOD) && is_word_constant(right) &&
                        WordNumber_is_zero(word_number(right));
    // Folding needs both literals; with just one, that one is expanded to bits below and the
    // bit-level operation does the work.
    if (is_word_constant(left) && is_word_constant(right) && !zero_divisor) {
        node_ptr folded = fold(exprs_, nodes_, words_, op, is_unsigned, left, right);
        if (folded == nullptr) {
            ErrorMgr_internal_error(errors_, "expr2bexpr_recur_binary: type = %d\n", op);
        }
        return folded;
    }
    node_ptr a = to_vector(left, env_);
    node_ptr b = to_vector(right, env_);
    // Set only now, since converting the operands may have left a nested expression there.
    ErrorMgr_set_the_node(errors_, expr);
    switch (op) {
    case EQDEF:
    case EQUAL:
        return node_word_equal(a, b, env_);
    case NOTEQUAL:
        return node_word_notequal(a, b, env_);
    case LT:
        return is_unsigned ? node_word_unsigned_less(a, b, env_)
                           : node_word_signed_less(a, b, env_);
    case GT:
        return is_unsigned ? node_word_unsigned_greater(a, b, env_)
                           : node_word_signed_greater(a, b, env_);
    case LE:
        return is_unsigned ? node_word_unsigned_less_equal(a, b, env_)
                           : node_word_signed_less_equal(a, b, env_);
    case GE:
        return is_unsigned ? node_word_unsigned_greater_equal(a, b, env_)
                           : node_word_signed_greater_equal(a, b, env_);
    case IMPLIES:
        return node_word_implies(a, b, env_);
    case IFF:
        return node_word_iff(a, b, env_);
    case OR:
        return node_word_or(a, b, env_);
    case XOR:
        return node_word_xor(a, b, env_);
    case XNOR:
        return node_word_xnor(a, b, env_);
    case AND:
        return node_word_and(a, b, env_);
    case PLUS:
        return node_word_plus(a, b, env_);
    case MINUS:
        return node_word_minus(a, b, env_);
    case TIMES:
        return node_word_times(a, b, env_);
    case DIVIDE:
        return is_unsigned ? node_word_unsigned_divide(a, b, env_)
                           : node_word_signed_divide(a, b, env_);
    case MOD:
        return is_unsigned ? node_word_unsigned_mod(a, b, env_) : node_word_signed_mod(a, b, env_);
    case CONCATENATION:
        return node_word_concat(a, b, env_);
    default:
        ErrorMgr_internal_error(errors_, "expr2bexpr_recur_binary: type = %d\n", op);
    }
}

// Turns a Boolean into a one-bit unsigned word. TRUE and FALSE become the literals 1 and 0 instead
// of vectors, so that an enclosing operator can still fold them.
node_ptr Booleanizer::cast_word1(node_ptr expr, node_ptr context, bool in_next) const {
    node_ptr operand = recur(car(expr), context, in_next);
    if (ExprMgr_is_true(exprs_, operand) || ExprMgr_is_false(exprs_, operand)) {
        WordNumber_ptr value = WordNumberMgr_integer_to_word_number(
            words_, ExprMgr_is_true(exprs_, operand) ? 1 : 0, 1);
        return find(NUMBER_UNSIGNED_WORD, (node_ptr)value, nullptr);
    }
    return node_word_create(operand, 1, env_);
}

// A cast changes no bits. Only literals carry their signedness in the node type, so a literal is
// retagged around the same number: 1111 in 4 bits reads as 15 or as -1. A vector is returned
// unchanged, and later operators look at the type of the source expression.
node_ptr Booleanizer::cast_signedness(node_ptr expr, node_ptr context, bool in_next) const {
    node_ptr operand = recur(car(expr), context, in_next);
    int target = node_get_type(expr) == CAST_SIGNED ? NUMBER_SIGNED_WORD : NUMBER_UNSIGNED_WORD;
    if (is_word_constant(operand) && node_get_type(operand) != target) {
        return find(target, car(operand), nullptr);
    }
    return operand;
}

// The second operand is the number of bits to add, not the final width. Adding 2 to the 4-bit 1010
// gives 001010 when unsigned and 111010 when signed.
node_ptr Booleanizer::extend(node_ptr expr, node_ptr context, bool in_next) const {
    int count = 0;
    if (!resolve_int(cdr(expr), context, &count)) {
        ErrorMgr_error_not_constant_extend_width(errors_, expr);
    }
    SymbType_ptr type = type_of(car(expr), context);
    node_ptr operand = recur(car(expr), context, in_next);
    if (is_word_constant(operand)) {
        WordNumber_ptr value = node_get_type(operand) == NUMBER_UNSIGNED_WORD
                                   ? WordNumberMgr_unsigned_extend(words_, word_number(operand), count)
                                   : WordNumberMgr_signed_extend(words_, word_number(operand), count);
        return find(node_get_type(operand), (node_ptr)value, nullptr);
    }
    // The vector does not tell whether to repeat the sign bit or to pad with zeros, so the type of
    // the source operand decides.
    bool is_signed = type != nullptr && SymbType_is_signed_word(type);
    return node_word_extend(operand, number(count), is_signed, env_);
}

// Produces no bits itself: it rewrites the resize into selection, extension, concatenation and
// cast nodes over the unconverted operand and converts the result through recur. The current width
// therefore comes from the type.
node_ptr Booleanizer::resize(node_ptr expr, node_ptr context, bool in_next) const {
    node_ptr operand = car(expr);
    SymbType_ptr type = type_of(operand, context);
    if (type == nullptr || !SymbType_is_word(type)) {
        ErrorMgr_internal_error(errors_, "expr2bexpr_recur: resize of a non-word operand");
    }
    int width = SymbType_get_word_width(type);
    int size = 0;
    if (!resolve_int(cdr(expr), context, &size)) {
        ErrorMgr_error_not_constant_resize_width(errors_, expr);
    }
    // Builds a source-level selection, both ends included.
    auto bits = [&](int high, int low) {
        return find(BIT_SELECTION, operand, find(COLON, number(high), number(low)));
    };
    node_ptr rewritten = nullptr;
    if (size == width) {
        rewritten = operand;
    } else if (size > width) {
        // EXTEND takes the number of added bits, hence the difference: going from 4 to 6 bits
        // extends by 2.
        rewritten = find(EXTEND, operand, number(size - width));
    } else if (SymbType_is_unsigned_word(type)) {
        rewritten = bits(size - 1, 0);
    } else if (size == 1) {
        // Only the sign bit is kept.
        rewritten = find(CAST_SIGNED, bits(width - 1, width - 1), nullptr);
    } else {
        // Narrowing a signed word keeps the sign bit and the lowest size - 1 bits. From 8 to 4
        // bits, 11111101 (-3) gives bit 7 followed by bits 2 to 0, that is 1101, still -3;
        // 01100100 (100) gives 0100, which is 4. The outer cast is needed because a concatenation
        // is unsigned. For size 1 the low range would end at -1, hence the separate case above.
        rewritten = find(CAST_SIGNED,
                         find(CONCATENATION, bits(width - 1, width - 1), bits(size - 2, 0)), nullptr);
    }
    return recur(rewritten, context, in_next);
}

// The range is a COLON node with the high position on the left and the low one on the right. Both
// must resolve to numbers in the context; they are then rebuilt as plain numbers for the
// selection.
node_ptr Booleanizer::bit_selection(node_ptr expr, node_ptr context, bool in_next) const {
    node_ptr operand = recur(car(expr), context, in_next);
    int high = 0;
    int low = 0;
    if (!resolve_int(car(cdr(expr)), context, &high) ||
        !resolve_int(cdr(cdr(expr)), context, &low)) {
        ErrorMgr_error_expected_number(errors_);
    }
    return node_word_selection(operand, find(COLON, number(high), number(low)), env_);
}

namespace {

// The amount of a bit-level shift or rotation: an integer expression compared with numbers by the
// scalar rules, or a vector of a given width compared bit by bit.
struct ShiftAmount {
    // Either the source expression or number, which still has to go through recur, or the
    // converted bits, which must not; is_vector tells which.
    node_ptr node = nullptr;
    bool is_vector = false;
    // Meaningful only when is_vector is set; it stays 0 for an integer amount.
    int width = 0;
};

} // namespace

// The bit-level forms compare the amount with each position; integer comparisons go through the
// scalar rules (and the memo), vector ones through the bit-level comparators.
class AmountTests {
public:
    // Keeps references to the converter and the amount, so both must outlive this object. The
    // context and the next-state flag are those of the shift or rotation, because an integer
    // amount is converted anew in each comparison.
    AmountTests(const Booleanizer& b, const ShiftAmount& amount, node_ptr context, bool in_next,
                BrannocEnv_ptr env, WordNumberMgr_ptr words, NodeMgr_ptr nodes)
        : b_(b), amount_(amount), context_(context), in_next_(in_next), env_(env), words_(words),
          nodes_(nodes) {}

    // Only for a vector amount, whose width it uses. The value must be representable in that
    // width, which is why callers bound their positions by largest_amount.
    node_ptr constant(int64_t value) const {
        WordNumber_ptr number =
            WordNumberMgr_integer_to_word_number(words_, (WordNumberValue)value, amount_.width);
        return node_word_create_from_wordnumber(number, env_);
    }
    // Gives the condition that the amount is exactly k, as a Boolean expression usable as an
    // if-then-else test.
    node_ptr equals(int64_t k) const {
        if (amount_.is_vector) {
            return node_word_equal(amount_.node, constant(k), env_);
        }
        node_ptr test = NodeMgr_find_node(nodes_, EQUAL, amount_.node,
                                          NodeMgr_find_node(nodes_, NUMBER, NODE_FROM_INT((int)k), nullptr));
        return b_.recur(test, context_, in_next_);
    }

private:
    const Booleanizer& b_;
    const ShiftAmount& amount_;
    node_ptr context_;
    bool in_next_;
    BrannocEnv_ptr env_;
    WordNumberMgr_ptr words_;
    NodeMgr_ptr nodes_;
};

// Shifts by any amount from 0 to the width inclusive. A literal shifted by a constant is folded;
// otherwise each result bit becomes a chain of tests on the amount that picks a source bit, with a
// fill bit at the end. Amounts out of range give a failure in the bits, except for a literal
// operand with a constant amount above the width, which is reported at once.
node_ptr Booleanizer::shift(node_ptr expr, node_ptr context, bool in_next) const {
    int op = node_get_type(expr);
    SymbType_ptr left_type = type_of(car(expr), context);
    if (left_type == nullptr || SymbType_is_error(left_type)) {
        ErrorMgr_internal_error(errors_, "expr2bexpr_shift: operand has invalid type");
    }
    node_ptr left = recur(car(expr), context, in_next);
    int width = width_of(left);
    ShiftAmount amount;
    amount.node = cdr(expr);
    SymbType_ptr amount_type = type_of(cdr(expr), context);
    // An unsigned word amount is converted here, and a constant that fits becomes a plain number
    // so that the literal case below can fold it. Other amounts stay source expressions for the
    // scalar rules.
    if (amount_type != nullptr && SymbType_is_unsigned_word(amount_type)) {
        node_ptr converted = recur(cdr(expr), context, in_next);
        int64_t value = 0;
        if (is_word_constant(converted) &&
            constant_amount(converted, &value) == ConstantAmount::FITS) {
            amount.node = number((int)value);
        } else {
            // A constant too large for a number stays a vector, out of range at every position.
            amount.node = to_vector(converted, env_);
            amount.is_vector = true;
            amount.width = width_of(converted);
        }
    }
    if (is_word_constant(left) && !amount.is_vector) {
        int64_t value = 0;
        ConstantAmount kind = constant_amount(amount.node, &value);
        if (kind == ConstantAmount::FITS && node_get_type(amount.node) == FALSE) {
            return left;
        }
        // The width itself is allowed: an 8-bit literal may be shifted by 8, but 9 is an error.
        if (kind == ConstantAmount::TOO_LARGE || (kind == ConstantAmount::FITS && value > width)) {
            ErrorMgr_error_wrong_word_operand(errors_, "Right operand of shift is out of range",
                                              expr);
        }
        if (kind == ConstantAmount::FITS && value == 0) {
            return left;
        }
        // Negative constants do not fold: they go on to the bit-level form, where the range test
        // on the amount covers them.
        if (kind == ConstantAmount::FITS && value > 0) {
            WordNumber_ptr number = word_number(left);
            WordNumber_ptr result =
                op == LSHIFT ? WordNumberMgr_left_shift(words_, number, (int)value)
                : node_get_type(left) == NUMBER_UNSIGNED_WORD
                    ? WordNumberMgr_unsigned_right_shift(words_, number, (int)value)
                    : WordNumberMgr_signed_right_shift(words_, number, (int)value);
            return find(node_get_type(left), (node_ptr)result, nullptr);
        }
    }
    // Reached for a vector operand, for an amount that is not a constant, and for a constant that
    // could not be folded.
    Bits bits = bits_of(to_vector(left, env_));
    ErrorMgr_set_the_node(errors_, expr);
    node_ptr failure =
        ErrorMgr_failure_make(errors_, "Right operand of shift operator is out of range",
                              FAILURE_UNSPECIFIED, node_get_lineno(expr));
    // Bits shifted in are copies of the sign bit for a signed right shift and FALSE otherwise.
    node_ptr fill = op == RSHIFT && SymbType_is_signed_word(left_type) ? bits[(size_t)width - 1]
                                                                        : ExprMgr_false(exprs_);
    AmountTests tests(*this, amount, context, in_next, env_, words_, nodes_);
    int64_t largest = INT64_MAX;
    if (amount.is_vector) {
        largest = largest_amount(amount.width);
        // A range test is needed only if the amount can exceed the width. For an 8-bit word a
        // 3-bit amount reaches 7 at most, so the plain fill will do; a 4-bit one reaches 15 and is
        // compared with 8. The condition also ensures that the width can be written in the bits of
        // the amount.
        if (width < largest) {
            node_ptr in_range = node_word_unsigned_less_equal(amount.node, tests.constant(width), env_);
            fill = bit_ite(exprs_, nodes_, in_range, fill, failure);
        }
    } else {
        // An integer amount may be negative as well, so both ends of the range are tested.
        node_ptr at_least_zero = recur(find(GE, amount.node, number(0)), context, in_next);
        node_ptr at_most_width = recur(find(LE, amount.node, number(width)), context, in_next);
        fill = bit_ite(exprs_, nodes_, ExprMgr_and(exprs_, at_least_zero, at_most_width), fill,
                       failure);
    }
    std::vector<node_ptr> equal_to;
    // Builds the tests in order on first use and keeps them, so index k always holds the test for
    // k and all result bits share the same nodes.
    auto equals = [&](int64_t k) {
        while ((int64_t)equal_to.size() <= k) {
            equal_to.push_back(tests.equals((int64_t)equal_to.size()));
        }
        return equal_to[(size_t)k];
    };
    Bits result((size_t)width);
    for (int i = 0; i < width; ++i) {
        node_ptr bit = fill;
        // Larger amounts would move the source outside the word, and those cases belong to the
        // fill. The second bound keeps k representable in a vector amount.
        int64_t top = std::min<int64_t>(op == LSHIFT ? i : width - 1 - i, largest);
        // Built from the inside out, so amount 0 is tested first. Shifting left, bit 2 of a 4-bit
        // word becomes: b2 if the amount is 0, b1 if 1, b0 if 2, otherwise the fill, which is
        // FALSE for 3 and 4 and a failure beyond.
        for (int64_t k = top; k >= 0; --k) {
            node_ptr source = op == LSHIFT ? bits[(size_t)(i - k)] : bits[(size_t)(i + k)];
            bit = bit_ite(exprs_, nodes_, equals(k), source, bit);
        }
        result[(size_t)i] = bit;
    }
    return vector_of(result, env_);
}

// Has the shape of shift, but no bit is lost: every amount from 0 to the width has a source bit,
// so there is no fill, and the failure alone ends each chain.
node_ptr Booleanizer::rotate(node_ptr expr, node_ptr context, bool in_next) const {
    int op = node_get_type(expr);
    SymbType_ptr left_type = type_of(car(expr), context);
    if (left_type == nullptr || SymbType_is_error(left_type)) {
        ErrorMgr_internal_error(errors_, "expr2bexpr_rotate: operand has invalid type");
    }
    node_ptr left = recur(car(expr), context, in_next);
    int width = width_of(left);
    ShiftAmount amount;
    amount.node = cdr(expr);
    SymbType_ptr amount_type = type_of(cdr(expr), context);
    // Unlike in shift, a word amount of either signedness is converted here.
    if (amount_type != nullptr && SymbType_is_word(amount_type)) {
        node_ptr converted = recur(cdr(expr), context, in_next);
        int64_t value = 0;
        if (is_word_constant(converted) &&
            constant_amount(converted, &value) == ConstantAmount::FITS) {
            amount.node = number((int)value);
        } else {
            amount.node = to_vector(converted, env_);
            amount.is_vector = true;
            amount.width = width_of(converted);
        }
    }
    if (is_word_constant(left) && !amount.is_vector) {
        int64_t value = 0;
        ConstantAmount kind = constant_amount(amount.node, &value);
        if (kind == ConstantAmount::FITS && (node_get_type(amount.node) == FALSE || value == 0)) {
            return left;
        }
        // An amount above the width is out of range, as it is at the bit level.
        if (kind == ConstantAmount::FITS && value > 0 && value <= width) {
            WordNumber_ptr number = word_number(left);
            WordNumber_ptr result = op == LROTATE
                                        ? WordNumberMgr_left_rotate(words_, number, (int)value)
                                        : WordNumberMgr_right_rotate(words_, number, (int)value);
            return find(node_get_type(left), (node_ptr)result, nullptr);
        }
    }
    Bits bits = bits_of(to_vector(left, env_));
    node_ptr failure =
        ErrorMgr_failure_make(errors_, "Right operand of rotate operation is out of range",
                              FAILURE_UNSPECIFIED, node_get_lineno(expr));
    AmountTests tests(*this, amount, context, in_next, env_, words_, nodes_);
    // Positions stop at the width or, if it is smaller, at the largest value a vector amount can
    // hold, so that every k can be written in its bits.
    int64_t largest =
        amount.is_vector ? std::min<int64_t>(largest_amount(amount.width), width) : width;
    std::vector<node_ptr> equal_to;
    for (int64_t k = 0; k <= largest; ++k) {
        equal_to.push_back(tests.equals(k));
    }
    Bits result((size_t)width);
    for (int i = 0; i < width; ++i) {
        node_ptr bit = failure;
        for (int64_t k = largest; k >= 0; --k) {
            // A left rotation can make i - k negative, and the C++ remainder keeps that sign, so
            // the width is added before the second remainder. With width 4, bit 0 rotated left by
            // 1 gives -1, then 3: it takes the old top bit. For k equal to the width each bit maps
            // to itself.
            int64_t source = op == LROTATE ? ((i - k) % width + width) % width : (i + k) % width;
            bit = bit_ite(exprs_, nodes_, equal_to[(size_t)k], bits[(size_t)source], bit);
        }
        result[(size_t)i] = bit;
    }
    return vector_of(result, env_);
}

// Conditionals of word type: one chain of if-then-else per bit, the first branch outermost.
node_ptr Booleanizer::word_conditional(node_ptr expr, node_ptr context, bool in_next) const {
    std::vector<std::pair<node_ptr, Bits>> pairs;
    Bits defaults;
    int width = -1;
    bool has_default = false;
    node_ptr rest = expr;
    // The first value taken fixes the width, which is needed later to size the result and to
    // spread a failure over all bits.
    auto take_value = [&](node_ptr value) {
        node_ptr vector = to_vector(value, env_);
        if (width < 0) {
            width = node_word_get_width(vector);
        }
        return bits_of(vector);
    };
    while (rest != nullptr &&
           (node_get_type(rest) == CASE || node_get_type(rest) == IFTHENELSE)) {
        node_ptr condition = recur(car(car(rest)), context, in_next);
        // The value of a branch that is never taken is not even converted, so nothing undefined in
        // it can reach the result.
        if (ExprMgr_is_false(exprs_, condition)) {
            rest = cdr(rest);
            continue;
        }
        Bits value = take_value(recur(cdr(car(rest)), context, in_next));
        // A condition that is always true ends the chain: its value becomes the default, and later
        // branches are not converted.
        if (ExprMgr_is_true(exprs_, condition)) {
            defaults = value;
            has_default = true;
            break;
        }
        pairs.emplace_back(condition, value);
        rest = cdr(rest);
    }
    // What is left after the last branch is either a failure, meaning no default, or a final else
    // value.
    if (!has_default) {
        node_ptr remainder = rest;
        if (!node_is_failure(remainder)) {
            remainder = recur(remainder, context, in_next);
        }
        // Tested again because converting the remainder can itself give a failure. With at least
        // one branch kept, the failure becomes the default of every bit, and the width is already
        // known from that branch; with none, no value is left and the error is reported.
        if (node_is_failure(remainder)) {
            if (pairs.empty()) {
                ErrorMgr_rpterr_node(errors_, expr,
                                     "Error: in conditional expression all conditions are false "
                                     "and there is no default case :  ");
            }
            defaults.assign((size_t)width, remainder);
        } else {
            defaults = take_value(remainder);
        }
    }
    Bits result((size_t)width);
    for (int i = 0; i < width; ++i) {
        node_ptr bit = defaults[(size_t)i];
        // Walking backwards puts the first branch outermost, which keeps its priority. Branches c1
        // with a and c2 with b and default d give, for bit i, a_i if c1, else b_i if c2, else d_i.
        for (auto pair = pairs.rbegin(); pair != pairs.rend(); ++pair) {
            bit = bit_ite(exprs_, nodes_, pair->first, pair->second[(size_t)i], bit);
        }
        result[(size_t)i] = bit;
    }
    return vector_of(result, env_);
}
