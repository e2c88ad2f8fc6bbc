// Comparisons and arithmetic of word numbers. Everything is computed in unsigned 64-bit
// arithmetic and masked to the result's width, so no operation overflows a signed type.

#include "core/utils/word_number.h"

#include "core/utils/word_number_private.h"

namespace {

// Evaluates comparisons and arithmetic on interned word constants. Comparisons read the stored
// values directly or go through one three-way signed comparison. Operations compute a raw 64-bit
// value, and the helper here cuts it to the result's width before asking the manager for the
// number with that value and width. That keeps the manager's precondition that the value is below
// 2^width. Apart from concatenation, binary operations take the width from the first operand
// alone, so callers pass operands of equal width.
WordNumber_ptr make(WordNumberMgr_ptr self, WordNumberValue value, int width) {
    return WordNumberMgr_integer_to_word_number(self, value & word_number_mask(width), width);
}

// Reads bit width - 1, so the width must be 1 to 64; a width of 0 would shift by a negative
// amount, which is undefined.
bool sign_at(WordNumberValue value, int width) {
    return ((value >> (width - 1)) & 1) != 0;
}

// -1 when a < b, 0 when equal, 1 when a > b, reading both at a's width.
int signed_compare(WordNumber_ptr a, WordNumber_ptr b) {
    bool sign_a = sign_at(a->value, a->width);
    bool sign_b = sign_at(b->value, a->width);
    // When the signs differ, the negative operand is the smaller one, although its unsigned
    // pattern is the larger.
    if (sign_a != sign_b) {
        return sign_a ? -1 : 1;
    }
    // With equal signs the unsigned order of the patterns is also the signed order: at width 4, -3
    // is 13 and -1 is 15, and 13 < 15.
    return a->value < b->value ? -1 : a->value == b->value ? 0 : 1;
}

// |value| of the width's two's-complement reading.
WordNumberValue magnitude(WordNumberValue value, int width) {
    // At width 4 the value 13 gives (~13 + 1) & 15 = 3. The minimum, 8, gives 8 again, which is
    // its correct magnitude as an unsigned number.
    return sign_at(value, width) ? (~value + 1) & word_number_mask(width) : value;
}

// Two's-complement negation within the width: at width 4, 3 becomes 13, and 0 stays 0 because the
// mask drops the carry.
WordNumberValue negate(WordNumberValue value, int width) {
    return (~value + 1) & word_number_mask(width);
}

} // namespace

bool WordNumber_equal(WordNumber_ptr a, WordNumber_ptr b) {
    // Widths take no part: 5 in 4 bits equals 5 in 8 bits.
    return a->value == b->value;
}

bool WordNumber_not_equal(WordNumber_ptr a, WordNumber_ptr b) {
    return a->value != b->value;
}

bool WordNumber_unsigned_less(WordNumber_ptr a, WordNumber_ptr b) {
    return a->value < b->value;
}

bool WordNumber_unsigned_less_or_equal(WordNumber_ptr a, WordNumber_ptr b) {
    return a->value <= b->value;
}

bool WordNumber_unsigned_greater(WordNumber_ptr a, WordNumber_ptr b) {
    return a->value > b->value;
}

bool WordNumber_unsigned_greater_or_equal(WordNumber_ptr a, WordNumber_ptr b) {
    return a->value >= b->value;
}

bool WordNumber_signed_less(WordNumber_ptr a, WordNumber_ptr b) {
    return signed_compare(a, b) < 0;
}

bool WordNumber_signed_less_or_equal(WordNumber_ptr a, WordNumber_ptr b) {
    return signed_compare(a, b) <= 0;
}

bool WordNumber_signed_greater(WordNumber_ptr a, WordNumber_ptr b) {
    return signed_compare(a, b) > 0;
}

bool WordNumber_signed_greater_or_equal(WordNumber_ptr a, WordNumber_ptr b) {
    return signed_compare(a, b) >= 0;
}

WordNumber_ptr WordNumber_max(WordNumber_ptr a, WordNumber_ptr b, bool is_signed) {
    bool less = is_signed ? WordNumber_signed_less(a, b) : WordNumber_unsigned_less(a, b);
    // On a tie this gives a while WordNumber_min gives b. The choice can be visible, because two
    // numbers of equal value may be distinct objects with different texts.
    return less ? b : a;
}

WordNumber_ptr WordNumber_min(WordNumber_ptr a, WordNumber_ptr b, bool is_signed) {
    bool less = is_signed ? WordNumber_signed_less(a, b) : WordNumber_unsigned_less(a, b);
    return less ? a : b;
}

WordNumber_ptr WordNumberMgr_unary_minus(WordNumberMgr_ptr self, WordNumber_ptr a) {
    return make(self, negate(a->value, a->width), a->width);
}

WordNumber_ptr WordNumberMgr_plus(WordNumberMgr_ptr self, WordNumber_ptr a, WordNumber_ptr b) {
    // The sum wraps modulo 2^64 and the mask keeps the low bits: at width 4, 9 + 12 = 21 is stored
    // as 5.
    return make(self, a->value + b->value, a->width);
}

WordNumber_ptr WordNumberMgr_minus(WordNumberMgr_ptr self, WordNumber_ptr a, WordNumber_ptr b) {
    // A borrow wraps the same way: at width 4, 3 - 5 gives 14, the pattern of -2. One method
    // therefore serves signed and unsigned words.
    return make(self, a->value - b->value, a->width);
}

WordNumber_ptr WordNumberMgr_times(WordNumberMgr_ptr self, WordNumber_ptr a, WordNumber_ptr b) {
    return make(self, a->value * b->value, a->width);
}

WordNumber_ptr WordNumberMgr_unsigned_divide(WordNumberMgr_ptr self, WordNumber_ptr a,
                                             WordNumber_ptr b) {
    return make(self, a->value / b->value, a->width);
}

WordNumber_ptr WordNumberMgr_unsigned_mod(WordNumberMgr_ptr self, WordNumber_ptr a,
                                          WordNumber_ptr b) {
    return make(self, a->value % b->value, a->width);
}

WordNumber_ptr WordNumberMgr_signed_divide(WordNumberMgr_ptr self, WordNumber_ptr a,
                                           WordNumber_ptr b) {
    int width = a->width;
    // Works on magnitudes and puts the sign back afterwards. At width 4, -7 / 2 is 7 / 2 = 3,
    // negated to 13, which reads as -3. For -8 / -1 the signs agree, so the quotient 8 stays and
    // reads as -8.
    WordNumberValue quotient = magnitude(a->value, width) / magnitude(b->value, width);
    bool negative = sign_at(a->value, width) != sign_at(b->value, width);
    return make(self, negative ? negate(quotient, width) : quotient, width);
}

WordNumber_ptr WordNumberMgr_signed_mod(WordNumberMgr_ptr self, WordNumber_ptr a,
                                        WordNumber_ptr b) {
    int width = a->width;
    WordNumberValue remainder = magnitude(a->value, width) % magnitude(b->value, width);
    // At width 4, -7 mod 2 leaves 1, negated to 15, which reads as -1. This matches the quotient
    // -3: -3 * 2 - 1 = -7.
    return make(self, sign_at(a->value, width) ? negate(remainder, width) : remainder, width);
}

WordNumber_ptr WordNumberMgr_not(WordNumberMgr_ptr self, WordNumber_ptr a) {
    // The complement also sets the bits above the width; make clears them again, as the record
    // requires.
    return make(self, ~a->value, a->width);
}

WordNumber_ptr WordNumberMgr_and(WordNumberMgr_ptr self, WordNumber_ptr a, WordNumber_ptr b) {
    return make(self, a->value & b->value, a->width);
}

WordNumber_ptr WordNumberMgr_or(WordNumberMgr_ptr self, WordNumber_ptr a, WordNumber_ptr b) {
    return make(self, a->value | b->value, a->width);
}

WordNumber_ptr WordNumberMgr_xor(WordNumberMgr_ptr self, WordNumber_ptr a, WordNumber_ptr b) {
    return make(self, a->value ^ b->value, a->width);
}

WordNumber_ptr WordNumberMgr_xnor(WordNumberMgr_ptr self, WordNumber_ptr a, WordNumber_ptr b) {
    return make(self, ~(a->value ^ b->value), a->width);
}

WordNumber_ptr WordNumberMgr_implies(WordNumberMgr_ptr self, WordNumber_ptr a, WordNumber_ptr b) {
    // Implication bit by bit: 1100 and 1010 give 0011 | 1010 = 1011.
    return make(self, ~a->value | b->value, a->width);
}

WordNumber_ptr WordNumberMgr_iff(WordNumberMgr_ptr self, WordNumber_ptr a, WordNumber_ptr b) {
    return WordNumberMgr_xnor(self, a, b);
}

WordNumber_ptr WordNumberMgr_concatenate(WordNumberMgr_ptr self, WordNumber_ptr a,
                                         WordNumber_ptr b) {
    int width = a->width + b->width;
    // A 64-bit b leaves no room for a; the shift would be undefined.
    WordNumberValue high = b->width >= 64 ? 0 : a->value << b->width;
    // For a = 101 and b = 10 the high part is 5 << 2 = 20, and 20 | 2 = 22 is 10110 in 5 bits.
    return make(self, high | b->value, width);
}

WordNumber_ptr WordNumberMgr_bit_select(WordNumberMgr_ptr self, WordNumber_ptr a, int high,
                                        int low) {
    int width = high - low + 1;
    // The shift drops the bits below low and the mask in make drops those above high: bits 5 to 2
    // of 10110100 are 1101.
    return make(self, a->value >> low, width);
}

WordNumber_ptr WordNumberMgr_left_shift(WordNumberMgr_ptr self, WordNumber_ptr a, int amount) {
    // The amount may equal the width, so a 64-bit word can be shifted by 64, which C++ leaves
    // undefined; that case is answered apart.
    WordNumberValue value = amount >= 64 ? 0 : a->value << amount;
    return make(self, value, a->width);
}

WordNumber_ptr WordNumberMgr_unsigned_right_shift(WordNumberMgr_ptr self, WordNumber_ptr a,
                                                  int amount) {
    WordNumberValue value = amount >= 64 ? 0 : a->value >> amount;
    return make(self, value, a->width);
}

WordNumber_ptr WordNumberMgr_signed_right_shift(WordNumberMgr_ptr self, WordNumber_ptr a,
                                                int amount) {
    int width = a->width;
    // At the full width only copies of the sign remain. Handling this first also keeps the shift
    // below under 64.
    if (amount >= width) {
        return make(self, sign_at(a->value, width) ? ~(WordNumberValue)0 : 0, width);
    }
    WordNumberValue value = a->value >> amount;
    // At width 8, 144 (-112) shifted by 2 gives 36; the fill 11000000 makes it 228, which reads as
    // -28.
    if (sign_at(a->value, width)) {
        // The amount vacated high bits of the width copy the sign.
        value |= word_number_mask(width) & ~word_number_mask(width - amount);
    }
    return make(self, value, width);
}

WordNumber_ptr WordNumberMgr_right_rotate(WordNumberMgr_ptr self, WordNumber_ptr a, int amount) {
    int width = a->width;
    amount %= width;
    // A full turn changes nothing. The early return also avoids a shift by the whole width,
    // undefined for 64-bit words.
    if (amount == 0) {
        return make(self, a->value, width);
    }
    // The bits leaving at the bottom return at the top: 0011 rotated by 1 is 0001 | 11000, masked
    // to 1001.
    return make(self, (a->value >> amount) | (a->value << (width - amount)), width);
}

WordNumber_ptr WordNumberMgr_left_rotate(WordNumberMgr_ptr self, WordNumber_ptr a, int amount) {
    int width = a->width;
    amount %= width;
    if (amount == 0) {
        return make(self, a->value, width);
    }
    return make(self, (a->value << amount) | (a->value >> (width - amount)), width);
}

WordNumber_ptr WordNumberMgr_signed_extend(WordNumberMgr_ptr self, WordNumber_ptr a, int count) {
    if (count == 0) {
        return a;
    }
    int width = a->width + count;
    WordNumberValue value = a->value;
    // The new high bits copy the sign: -3 is 13 in 4 bits, and 13 | 240 = 253 is -3 in 8 bits.
    if (sign_at(value, a->width)) {
        value |= word_number_mask(width) & ~word_number_mask(a->width);
    }
    return make(self, value, width);
}

WordNumber_ptr WordNumberMgr_unsigned_extend(WordNumberMgr_ptr self, WordNumber_ptr a, int count) {
    // Bits above the old width are already zero, so the value carries over and only the width
    // grows.
    return make(self, a->value, a->width + count);
}
