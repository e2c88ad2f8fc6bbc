// The expression manager's word constructors and its utilities on integer and word constants.

#include "core/wff/expr_mgr.h"

#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/wff/expr_mgr_private.h"
#include "core/wff/expr_symb_queries.h"
#include "core/wff/word_ops.h"

#include <cstdint>

namespace {

const char* const msg_size_not_int =
    "size specifier of swconst/uwconst operator is not representable as int";
// Unlike the other messages, which are printed through "%s", this one is itself the format string,
// and its %i takes the largest word width.
const char* const msg_size_range = "size specifier is out of range [0, %i]";
const char* const msg_value_not_int =
    "value specifier of swconst/uwconst operator is not an integer constant";
const char* const msg_value_width =
    "value specifier of swconst/uwconst operator is not representable with provided width";

// The values index node_types in word_shift, so the two lists must keep the same order.
enum WordShift { SHIFT_LEFT, SHIFT_RIGHT, ROTATE_LEFT, ROTATE_RIGHT };

// The amount of a shift or rotate, when its operand is a constant: NUMBER, or a word constant
// read by its kind. Amounts beyond 32 bits are kept as the nearest 32-bit bound, so that they
// stay out of range rather than wrapping into it.
bool shift_amount(const Expr_ptr n, int64_t* amount) {
    // The return value tells only whether n is a constant. A negative amount still returns true,
    // and word_shift decides what to do with it.
    switch (node_get_type(n)) {
    case NUMBER:
        *amount = node_get_int(n);
        return true;
    case NUMBER_UNSIGNED_WORD: {
        // The value is compared before it is converted. An amount of 4294967298 would become 2 if
        // it were cut to an int; here it becomes 2147483648, which exceeds every width because
        // widths are ints.
        WordNumberValue value = WordNumber_get_unsigned_value(expr_word_number(n));
        *amount = value > (WordNumberValue)INT32_MAX ? (int64_t)INT32_MAX + 1 : (int64_t)value;
        return true;
    }
    case NUMBER_SIGNED_WORD:
        *amount = WordNumber_get_signed_value(expr_word_number(n));
        return true;
    default:
        return false;
    }
}

// Shared body of the four shift and rotate constructors. It folds only a constant word with a
// constant, non-negative amount; everything else becomes the operator's node over the operands as
// given.
Expr_ptr word_shift(const ExprMgr_ptr self, const Expr_ptr w, const Expr_ptr n, WordShift kind) {
    static const int node_types[] = {LSHIFT, RSHIFT, LROTATE, RROTATE};
    int64_t amount = 0;
    // The order of the tests matters: shift_amount fills in amount only when it returns true, so
    // the sign test has to come last.
    if (!expr_is_word_constant(w) || !shift_amount(n, &amount) || amount < 0) {
        return expr_find(self, node_types[kind], w, n);
    }
    // Only constant words get this far, so a zero shift of a non-constant word keeps its shift
    // node.
    if (amount == 0) {
        return w;
    }
    WordNumber_ptr number = expr_word_number(w);
    // An amount equal to the width is accepted. For an 8-bit word, 8 is folded and 9 is reported
    // with n as the offending operand.
    if (amount > WordNumber_get_width(number)) {
        ErrorMgr_error_wrong_word_operand(self->errors,
                                          kind == SHIFT_LEFT || kind == SHIFT_RIGHT
                                              ? "Right operand of shift is out of range"
                                              : "Right operand of rotate is out of range",
                                          n);
    }
    // Amounts from 1 to the width fit an int exactly. This relies on the report above not
    // returning.
    int count = (int)amount;
    WordNumber_ptr result = nullptr;
    switch (kind) {
    case SHIFT_LEFT:
        result = WordNumberMgr_left_shift(self->words, number, count);
        break;
    case SHIFT_RIGHT:
        // Only the right shift depends on the kind of the word; the left shift and both rotates
        // have one routine for signed and unsigned.
        result = node_get_type(w) == NUMBER_UNSIGNED_WORD
                     ? WordNumberMgr_unsigned_right_shift(self->words, number, count)
                     : WordNumberMgr_signed_right_shift(self->words, number, count);
        break;
    case ROTATE_LEFT:
        result = WordNumberMgr_left_rotate(self->words, number, count);
        break;
    case ROTATE_RIGHT:
        result = WordNumberMgr_right_rotate(self->words, number, count);
        break;
    }
    // The result keeps the kind of w, whatever the kind of the amount.
    return expr_word_node(self, node_get_type(w), result);
}

// The width of a bit-list word (UNSIGNED_WORD or SIGNED_WORD node), or 0 for anything else.
int bit_list_width(const Expr_ptr w) {
    // Zero doubles as the answer for "not a bit list", so callers test for a nonzero width. The
    // null test on the right child comes before expr_is_number so that no null node is passed to
    // it.
    int type = node_get_type(w);
    if ((type != UNSIGNED_WORD && type != SIGNED_WORD) || cdr(w) == nullptr ||
        !expr_is_number(cdr(w))) {
        return 0;
    }
    return node_get_int(cdr(w));
}

// Builds a range in the form ExprMgr_word_bit_select reads, high bit on the left: bits(self, 7, 4)
// is the node 7:4, which selects four bits.
Expr_ptr bits(const ExprMgr_ptr self, int high, int low) {
    return expr_find(self, COLON, ExprMgr_number(self, high), ExprMgr_number(self, low));
}

} // namespace

// Takes only a NUMBER or a word constant; other nodes end in error_unreachable_code, so callers
// must check first. The same holds for the other utilities on constants below.
Expr_ptr ExprMgr_plus_one(const ExprMgr_ptr self, const Expr_ptr a) {
    if (expr_is_number(a)) {
        return ExprMgr_plus(self, a, ExprMgr_number(self, 1));
    }
    if (expr_is_word_constant(a)) {
        // The one is built at the width of a, so that both operands of the word addition have
        // equal width. The sum keeps the kind of a.
        WordNumber_ptr one = WordNumberMgr_integer_to_word_number(
            self->words, 1, WordNumber_get_width(expr_word_number(a)));
        return expr_word_node(self, node_get_type(a),
                              WordNumberMgr_plus(self->words, expr_word_number(a), one));
    }
    error_unreachable_code();
}

Expr_ptr ExprMgr_minus_one(const ExprMgr_ptr self, const Expr_ptr a) {
    if (expr_is_number(a)) {
        return ExprMgr_minus(self, a, ExprMgr_number(self, 1));
    }
    if (expr_is_word_constant(a)) {
        // As in ExprMgr_plus_one, the subtrahend takes the width of a and the difference takes its
        // kind.
        WordNumber_ptr one = WordNumberMgr_integer_to_word_number(
            self->words, 1, WordNumber_get_width(expr_word_number(a)));
        return expr_word_node(self, node_get_type(a),
                              WordNumberMgr_minus(self->words, expr_word_number(a), one));
    }
    error_unreachable_code();
}

// n has to be a NUMBER even when a is a word, because its value is read with node_get_int.
Expr_ptr ExprMgr_plus_number(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr n) {
    if (expr_is_number(a)) {
        return ExprMgr_plus(self, a, n);
    }
    if (expr_is_word_constant(a)) {
        // The signed conversion is needed because n may be negative. With a 4-bit word, -1 becomes
        // 1111, and adding that is the same as subtracting one modulo 16. Giving the addend the
        // kind and width of a lets ExprMgr_plus see two matching word constants.
        WordNumber_ptr addend = WordNumberMgr_signed_integer_to_word_number(
            self->words, node_get_int(n), WordNumber_get_width(expr_word_number(a)));
        return ExprMgr_plus(self, a, expr_word_node(self, node_get_type(a), addend));
    }
    error_unreachable_code();
}

bool ExprMgr_is_equal_to_zero(const ExprMgr_ptr self, const Expr_ptr a) {
    (void)self;
    if (expr_is_number(a)) {
        return node_get_int(a) == 0;
    }
    if (expr_is_word_constant(a)) {
        return WordNumber_is_zero(expr_word_number(a));
    }
    error_unreachable_code();
}

bool ExprMgr_is_ge_to_number(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr n) {
    if (expr_is_number(a)) {
        return node_get_int(a) >= node_get_int(n);
    }
    if (expr_is_word_constant(a)) {
        WordNumber_ptr number = expr_word_number(a);
        // A negative integer is taken by its bits within the width.
        WordNumber_ptr bound = WordNumberMgr_signed_integer_to_word_number(
            self->words, node_get_int(n), WordNumber_get_width(number));
        // The kind of a decides how both bit patterns are read. For a 4-bit word holding 5 and n =
        // -1, the bound is 1111: unsigned compares 5 with 15 and gives false, signed compares 5
        // with -1 and gives true.
        return node_get_type(a) == NUMBER_UNSIGNED_WORD
                   ? WordNumber_unsigned_greater_or_equal(number, bound)
                   : WordNumber_signed_greater_or_equal(number, bound);
    }
    error_unreachable_code();
}

Expr_ptr ExprMgr_word_left_shift(const ExprMgr_ptr self, const Expr_ptr w, const Expr_ptr n) {
    return word_shift(self, w, n, SHIFT_LEFT);
}

Expr_ptr ExprMgr_word_right_shift(const ExprMgr_ptr self, const Expr_ptr w, const Expr_ptr n) {
    return word_shift(self, w, n, SHIFT_RIGHT);
}

Expr_ptr ExprMgr_word_left_rotate(const ExprMgr_ptr self, const Expr_ptr w, const Expr_ptr n) {
    return word_shift(self, w, n, ROTATE_LEFT);
}

Expr_ptr ExprMgr_word_right_rotate(const ExprMgr_ptr self, const Expr_ptr w, const Expr_ptr n) {
    return word_shift(self, w, n, ROTATE_RIGHT);
}

// Selects at once when both ends of the range are NUMBER nodes and w is a word constant or a bit
// list of known width. The ends are not resolved here, so a range with symbolic ends keeps its
// BIT_SELECTION node.
Expr_ptr ExprMgr_word_bit_select(const ExprMgr_ptr self, const Expr_ptr w, const Expr_ptr range) {
    if (expr_is_number(car(range)) && expr_is_number(cdr(range)) &&
        (expr_is_word_constant(w) || bit_list_width(w) != 0)) {
        return node_word_selection(w, range, EnvObject_get_environment(ENV_OBJECT(self)));
    }
    return expr_find(self, BIT_SELECTION, w, range);
}

// Looks through zero extensions before selecting. Each turn of the loop either leaves it, returns,
// or strips one EXTEND from word while the range stays the same, so nested extensions are handled
// one at a time and the loop ends. Without a symbol table the loop is skipped, since widths and
// types cannot be asked for.
Expr_ptr ExprMgr_simplify_word_bit_select(const ExprMgr_ptr self, SymbTable_ptr symb_table,
                                          const Expr_ptr w, const Expr_ptr range) {
    Expr_ptr word = w;
    while (symb_table != nullptr) {
        Expr_ptr high = expr_symb_resolve_number(symb_table, car(range));
        Expr_ptr low = expr_symb_resolve_number(symb_table, cdr(range));
        // The rules below hold only for unsigned words, whose extension adds zero bits. Signed
        // words and ranges that do not resolve to NUMBER ends go straight to the plain selection.
        if (high == nullptr || low == nullptr || !expr_is_number(high) || !expr_is_number(low) ||
            !expr_symb_is_unsigned_word(symb_table, word)) {
            break;
        }
        int high_bit = node_get_int(high);
        int low_bit = node_get_int(low);
        // Selecting every bit changes nothing: 7:0 of an 8-bit word is the word itself.
        if (low_bit == 0 && expr_symb_word_width(symb_table, word) == high_bit + 1) {
            return word;
        }
        if (node_get_type(word) != EXTEND) {
            break;
        }
        Expr_ptr extended = car(word);
        // Bits 0 to k - 1 come from the extended operand, and bits from k upward are the added
        // zeros. The three cases that follow depend on where the range lies relative to k.
        int k = expr_symb_word_width(symb_table, extended);
        // The range lies wholly in the added zeros. With k = 8, the range 11:8 gives a zero
        // constant of width 11 - 8 + 1 = 4.
        if (low_bit >= k) {
            return expr_word_node(
                self, NUMBER_UNSIGNED_WORD,
                WordNumberMgr_integer_to_word_number(self->words, 0, high_bit - low_bit + 1));
        }
        // The range straddles k, so the part within the operand is selected and then extended
        // again. With k = 8 and range 11:4, the operand gives 7:4, four bits, and 11 - 8 + 1 = 4
        // zeros are added, which makes the eight bits asked for.
        if (high_bit >= k) {
            Expr_ptr low_part = ExprMgr_simplify_word_bit_select(self, symb_table, extended,
                                                                 bits(self, k - 1, low_bit));
            return ExprMgr_simplify_word_extend(self, symb_table, low_part,
                                                ExprMgr_number(self, high_bit - k + 1));
        }
        // The range lies wholly inside the operand, so bit positions are unchanged and the
        // extension can be dropped.
        word = extended;
    }
    return ExprMgr_word_bit_select(self, word, range);
}

// a supplies the high bits and b the low ones. Widths and kinds may differ, and a folded result is
// unsigned even when both operands are signed.
Expr_ptr ExprMgr_word_concatenate(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b) {
    if (expr_is_word_constant(a) && expr_is_word_constant(b)) {
        return expr_word_node(
            self, NUMBER_UNSIGNED_WORD,
            WordNumberMgr_concatenate(self->words, expr_word_number(a), expr_word_number(b)));
    }
    return expr_find(self, CONCATENATION, a, b);
}

// A zero constant gives the manager's FALSE node and a nonzero one its TRUE node; any other
// operand is wrapped in CAST_BOOL.
Expr_ptr ExprMgr_word1_to_bool(const ExprMgr_ptr self, const Expr_ptr w) {
    if (expr_is_word_constant(w)) {
        return WordNumber_is_zero(expr_word_number(w)) ? self->expr_false : self->expr_true;
    }
    return expr_find(self, CAST_BOOL, w, nullptr);
}

Expr_ptr ExprMgr_bool_to_word1(const ExprMgr_ptr self, const Expr_ptr e) {
    if (ExprMgr_is_true(self, e) || ExprMgr_is_false(self, e)) {
        return expr_word_node(
            self, NUMBER_UNSIGNED_WORD,
            WordNumberMgr_integer_to_word_number(self->words, ExprMgr_is_true(self, e) ? 1 : 0, 1));
    }
    return expr_find(self, CAST_WORD1, e, nullptr);
}

// A constant is reinterpreted, not converted: the new node holds the same children and only its
// type changes. The 4-bit pattern 1111, -1 as a signed word, becomes 15.
Expr_ptr ExprMgr_signed_word_to_unsigned(const ExprMgr_ptr self, const Expr_ptr w) {
    if (node_get_type(w) == NUMBER_SIGNED_WORD) {
        return expr_find(self, NUMBER_UNSIGNED_WORD, car(w), cdr(w));
    }
    return expr_find(self, CAST_UNSIGNED, w, nullptr);
}

Expr_ptr ExprMgr_unsigned_word_to_signed(const ExprMgr_ptr self, const Expr_ptr w) {
    if (node_get_type(w) == NUMBER_UNSIGNED_WORD) {
        return expr_find(self, NUMBER_SIGNED_WORD, car(w), cdr(w));
    }
    return expr_find(self, CAST_SIGNED, w, nullptr);
}

Expr_ptr ExprMgr_word_extend(const ExprMgr_ptr self, const Expr_ptr w, const Expr_ptr n,
                             SymbTable_ptr symb_table) {
    return ExprMgr_simplify_word_extend(self, symb_table, w, n);
}

// Folds a constant word once the count resolves to a NUMBER. A null symbol table is allowed: a
// count that is already a constant resolves without one, while a symbolic count leaves EXTEND over
// the original n.
Expr_ptr ExprMgr_simplify_word_extend(const ExprMgr_ptr self, SymbTable_ptr symb_table,
                                      const Expr_ptr w, const Expr_ptr n) {
    Expr_ptr count = expr_symb_resolve_number(symb_table, n);
    if (count == nullptr || !expr_is_number(count)) {
        return expr_find(self, EXTEND, w, n);
    }
    int added = node_get_int(count);
    // A negative count, or one that would pass the largest width, is not reported here; the EXTEND
    // node is kept. Otherwise an 8-bit constant with a count of 4 becomes a 12-bit constant of the
    // same kind.
    if (expr_is_word_constant(w) && added >= 0 &&
        WordNumber_get_width(expr_word_number(w)) + added <= WordNumberMgr_max_width()) {
        WordNumber_ptr number = expr_word_number(w);
        return expr_word_node(self, node_get_type(w),
                              node_get_type(w) == NUMBER_UNSIGNED_WORD
                                  ? WordNumberMgr_unsigned_extend(self->words, number, added)
                                  : WordNumberMgr_signed_extend(self->words, number, added));
    }
    // The resolved count is stored rather than n, so a symbolic count and the number it stands for
    // lead to the same shared node.
    return expr_find(self, EXTEND, w, count);
}

// Folds only a constant word with a NUMBER size. An unresolved size keeps m in the node, while a
// resolved one replaces it.
Expr_ptr ExprMgr_simplify_word_resize(const ExprMgr_ptr self, SymbTable_ptr symb_table,
                                      const Expr_ptr w, const Expr_ptr m) {
    Expr_ptr size = expr_symb_resolve_number(symb_table, m);
    if (size == nullptr) {
        return expr_find(self, WRESIZE, w, m);
    }
    // This test also keeps a size that is a word constant away from node_get_int below.
    if (expr_is_word_constant(size) || !expr_is_word_constant(w)) {
        return expr_find(self, WRESIZE, w, size);
    }
    WordNumber_ptr number = expr_word_number(w);
    int k = WordNumber_get_width(number);
    int new_width = node_get_int(size);
    if (new_width < 1 || new_width > WordNumberMgr_max_width()) {
        return expr_find(self, WRESIZE, w, size);
    }
    if (new_width == k) {
        return w;
    }
    if (new_width > k) {
        return ExprMgr_simplify_word_extend(self, symb_table, w,
                                            ExprMgr_number(self, new_width - k));
    }
    // An unsigned word is narrowed by keeping its low bits: 8 bits to 4 selects 3:0.
    if (node_get_type(w) == NUMBER_UNSIGNED_WORD) {
        return ExprMgr_word_bit_select(self, w, bits(self, new_width - 1, 0));
    }
    // Signed: the sign bit followed by the new_width - 1 low bits.
    Expr_ptr resized = ExprMgr_word_bit_select(self, w, bits(self, k - 1, k - 1));
    // For a target width of 1 the sign bit is the whole result, and the range below would start at
    // -1. As an example of the general case, 10010110 narrowed to 4 bits joins 1 and 110 into
    // 1110.
    if (new_width > 1) {
        resized = ExprMgr_word_concatenate(
            self, resized, ExprMgr_word_bit_select(self, w, bits(self, new_width - 2, 0)));
    }
    // Concatenation folds to an unsigned constant, so the signed kind has to be restored at the
    // end.
    return ExprMgr_unsigned_word_to_signed(self, resized);
}

Expr_ptr ExprMgr_word_constant(const ExprMgr_ptr self, SymbTable_ptr symb_table, int kind,
                               const Expr_ptr value, const Expr_ptr size) {
    // Without a symbol table nothing is folded, even when value and size are already constants.
    // The test has to come before the resolving calls, which would return such constants
    // unchanged.
    if (symb_table == nullptr) {
        return expr_find(self, kind, value, size);
    }
    Expr_ptr v = expr_symb_resolve_number(symb_table, value);
    Expr_ptr s = expr_symb_resolve_number(symb_table, size);
    if (v == nullptr || s == nullptr) {
        return expr_find(self, kind, value, size);
    }

    // Held in 64 bits so that the range test below sees the size before it is narrowed to an int.
    int64_t width = 0;
    switch (node_get_type(s)) {
    case NUMBER:
        width = node_get_int(s);
        break;
    case NUMBER_UNSIGNED_WORD: {
        WordNumberValue unsigned_width = WordNumber_get_unsigned_value(expr_word_number(s));
        if (unsigned_width > (WordNumberValue)INT32_MAX) {
            ErrorMgr_rpterr(self->errors, "%s", msg_size_not_int);
        }
        width = (int64_t)unsigned_width;
        break;
    }
    default: {
        WordNumberSignedValue signed_width = WordNumber_get_signed_value(expr_word_number(s));
        if (signed_width > INT32_MAX || signed_width < INT32_MIN) {
            ErrorMgr_rpterr(self->errors, "%s", msg_size_not_int);
        }
        width = signed_width;
        break;
    }
    }
    if (width < 1 || width > WordNumberMgr_max_width()) {
        ErrorMgr_rpterr(self->errors, msg_size_range, WordNumberMgr_max_width());
    }
    // The size is checked first, so when both operands are bad the report is about the size. A
    // value that resolves to a word constant is refused here too.
    if (!expr_is_number(v)) {
        ErrorMgr_rpterr(self->errors, "%s", msg_value_not_int);
    }

    int64_t number = node_get_int(v);
    int bit_count = (int)width;
    // The fit is tested against the range of the requested kind before a word is built, so a value
    // too large for the width is reported and not cut down.
    if (!WordNumber_integer_fits(number, bit_count, kind == SWCONST)) {
        ErrorMgr_rpterr(self->errors, "%s", msg_value_width);
    }
    // Negative values need the signed conversion, because the other one takes an unsigned value.
    // For example, -3 in 4 bits is 1101.
    WordNumber_ptr word =
        number < 0
            ? WordNumberMgr_signed_integer_to_word_number(self->words, number, bit_count)
            : WordNumberMgr_integer_to_word_number(self->words, (WordNumberValue)number, bit_count);
    return expr_word_node(self, kind == UWCONST ? NUMBER_UNSIGNED_WORD : NUMBER_SIGNED_WORD, word);
}

Expr_ptr ExprMgr_wsizeof(const ExprMgr_ptr self, const Expr_ptr w) {
    if (expr_is_word_constant(w)) {
        return ExprMgr_number(self, WordNumber_get_width(expr_word_number(w)));
    }
    return expr_find(self, WSIZEOF, w, nullptr);
}

Expr_ptr ExprMgr_cast_toint(const ExprMgr_ptr self, const Expr_ptr e) {
    int type = node_get_type(e);
    if (type == NUMBER || type == INT) {
        return e;
    }
    return expr_find(self, CAST_TOINT, e, nullptr);
}

// The floor of an integer is the integer itself. The type is known only through the symbol table,
// so with a null table even a NUMBER is wrapped in FLOOR.
Expr_ptr ExprMgr_simplify_floor(const ExprMgr_ptr self, SymbTable_ptr symb_table,
                                const Expr_ptr e) {
    if (symb_table != nullptr && expr_symb_is_integer(symb_table, e)) {
        return e;
    }
    return expr_find(self, FLOOR, e, nullptr);
}

Expr_ptr ExprMgr_function(const ExprMgr_ptr self, const Expr_ptr f, const Expr_ptr args) {
    return expr_find(self, NFUNCTION, f, args);
}

// The node stores its children in the opposite order to the parameters: the operand on the left
// and the width on the right.
Expr_ptr ExprMgr_cast_to_unsigned_word(const ExprMgr_ptr self, const Expr_ptr width,
                                       const Expr_ptr e) {
    return expr_find(self, CAST_TO_UNSIGNED_WORD, e, width);
}
