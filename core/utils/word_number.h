#ifndef CORE_UTILS_WORD_NUMBER_H
#define CORE_UTILS_WORD_NUMBER_H

// Word constants: an unsigned value of 1 to 64 bits and its width. Numbers are interned by the
// environment's word-number manager ("+$_word_number_mgr"): one object per (value, width) for
// numbers made from integers or by operations, one object per text for numbers parsed from their
// written form. Word constants are therefore compared by value (WordNumber_equal), never by
// identity. Signedness is not stored: the expression node carries it and the operations that
// depend on it take it from the caller.

#include "core/utils/handles.h"

#include <cstdint>
#include <cstdio>

typedef struct WordNumber_TAG* WordNumber_ptr;
typedef struct WordNumberMgr_TAG* WordNumberMgr_ptr;

typedef uint64_t WordNumberValue;
typedef int64_t WordNumberSignedValue;

// The manager's life cycle inside an environment.
void WordNumber_init(BrannocEnv_ptr env);
void WordNumber_quit(BrannocEnv_ptr env);

WordNumberMgr_ptr WordNumberMgr_create(BrannocEnv_ptr env);
// Frees every number of the manager.
void WordNumberMgr_destroy(WordNumberMgr_ptr self);

// 64, fixed for the whole process.
int WordNumberMgr_max_width(void);
int WordNumber_max_width(void);

// Whether the integer is a value of the words of the width (1 to 64): 0 to 2^width - 1 for an
// unsigned word, -2^(width-1) to 2^(width-1) - 1 for a signed one.
bool WordNumber_integer_fits(long long value, int width, bool is_signed);

// Creation and lookup. Each returns the interned number of its key, or null.

// The caller guarantees value < 2^width.
WordNumber_ptr WordNumberMgr_integer_to_word_number(WordNumberMgr_ptr self, WordNumberValue value,
                                                    int width);
// The two's complement of the value truncated to the width.
WordNumber_ptr WordNumberMgr_signed_integer_to_word_number(WordNumberMgr_ptr self,
                                                           WordNumberSignedValue value, int width);
// The whole text in base 2, 8 or 16; the width is the digit count times the bits per digit.
// Null for a character that is not a digit of the base, a value beyond 64 bits or a width
// outside 1 to 64.
WordNumber_ptr WordNumberMgr_string_to_word_number(WordNumberMgr_ptr self, const char* text,
                                                   int base);
// The whole text in a base from 2 to 36 with the given width. Null on the conditions above and
// for a value that does not fit the width.
WordNumber_ptr WordNumberMgr_sized_string_to_word_number(WordNumberMgr_ptr self, const char* text,
                                                         int base, int width);
// A constant as the model scanners write it ("0", optional "u" or "s", base letter, optional
// decimal width, "_", digits with any underscores), keyed by the text. On error returns null and,
// when error_message is given, points it at the message; a formatted message stays valid until
// the manager's next error.
WordNumber_ptr WordNumberMgr_parsed_string_to_word_number(WordNumberMgr_ptr self, const char* text,
                                                          const char** error_message);
// The number of this manager with the value and width of a number of any manager, keyed by its
// parsed text when it has one.
WordNumber_ptr WordNumberMgr_normalize_word_number(WordNumberMgr_ptr self, WordNumber_ptr number);

WordNumberValue WordNumberMgr_max_unsigned_value(int width);
WordNumberValue WordNumberMgr_max_signed_value(int width);
WordNumberValue WordNumberMgr_min_signed_value(int width);

// Accessors.

WordNumberValue WordNumber_get_unsigned_value(WordNumber_ptr self);
// The two's-complement reading of the width bits.
WordNumberSignedValue WordNumber_get_signed_value(WordNumber_ptr self);
// The value read unsigned or signed (two's complement), when it is a 32-bit integer.
bool WordNumber_get_int_value(WordNumber_ptr self, bool is_signed, int* value);
int WordNumber_get_width(WordNumber_ptr self);
// Bit n, counted from 0 at the least significant bit.
bool WordNumber_get_bit(WordNumber_ptr self, int n);
bool WordNumber_get_sign(WordNumber_ptr self);
// The text the number was parsed from, or null.
const char* WordNumber_get_parsed_string(WordNumber_ptr self);
bool WordNumber_is_zero(WordNumber_ptr self);

// Comparisons. The signed ones read both sign bits at the first operand's width.

bool WordNumber_equal(WordNumber_ptr a, WordNumber_ptr b);
bool WordNumber_not_equal(WordNumber_ptr a, WordNumber_ptr b);
bool WordNumber_unsigned_less(WordNumber_ptr a, WordNumber_ptr b);
bool WordNumber_unsigned_less_or_equal(WordNumber_ptr a, WordNumber_ptr b);
bool WordNumber_unsigned_greater(WordNumber_ptr a, WordNumber_ptr b);
bool WordNumber_unsigned_greater_or_equal(WordNumber_ptr a, WordNumber_ptr b);
bool WordNumber_signed_less(WordNumber_ptr a, WordNumber_ptr b);
bool WordNumber_signed_less_or_equal(WordNumber_ptr a, WordNumber_ptr b);
bool WordNumber_signed_greater(WordNumber_ptr a, WordNumber_ptr b);
bool WordNumber_signed_greater_or_equal(WordNumber_ptr a, WordNumber_ptr b);
// b when a < b, else a.
WordNumber_ptr WordNumber_max(WordNumber_ptr a, WordNumber_ptr b, bool is_signed);
// a when a < b, else b.
WordNumber_ptr WordNumber_min(WordNumber_ptr a, WordNumber_ptr b, bool is_signed);

// Text in base 2, 8, 10 or 16, in a process-wide buffer valid until the next call.
const char* WordNumber_to_based_string(WordNumber_ptr self, int base, bool is_signed);
// The characters written (no line end), or -1.
int WordNumber_based_print(FILE* file, WordNumber_ptr self, int base, bool is_signed);

// Operations, modulo 2^width; the result has the first operand's width unless said otherwise.

WordNumber_ptr WordNumberMgr_unary_minus(WordNumberMgr_ptr self, WordNumber_ptr a);
WordNumber_ptr WordNumberMgr_plus(WordNumberMgr_ptr self, WordNumber_ptr a, WordNumber_ptr b);
WordNumber_ptr WordNumberMgr_minus(WordNumberMgr_ptr self, WordNumber_ptr a, WordNumber_ptr b);
WordNumber_ptr WordNumberMgr_times(WordNumberMgr_ptr self, WordNumber_ptr a, WordNumber_ptr b);
// b not zero.
WordNumber_ptr WordNumberMgr_unsigned_divide(WordNumberMgr_ptr self, WordNumber_ptr a,
                                             WordNumber_ptr b);
WordNumber_ptr WordNumberMgr_unsigned_mod(WordNumberMgr_ptr self, WordNumber_ptr a,
                                          WordNumber_ptr b);
// Rounded toward zero; the minimum divided by -1 wraps to the minimum.
WordNumber_ptr WordNumberMgr_signed_divide(WordNumberMgr_ptr self, WordNumber_ptr a,
                                           WordNumber_ptr b);
// The sign of the dividend.
WordNumber_ptr WordNumberMgr_signed_mod(WordNumberMgr_ptr self, WordNumber_ptr a, WordNumber_ptr b);
WordNumber_ptr WordNumberMgr_not(WordNumberMgr_ptr self, WordNumber_ptr a);
WordNumber_ptr WordNumberMgr_and(WordNumberMgr_ptr self, WordNumber_ptr a, WordNumber_ptr b);
WordNumber_ptr WordNumberMgr_or(WordNumberMgr_ptr self, WordNumber_ptr a, WordNumber_ptr b);
WordNumber_ptr WordNumberMgr_xor(WordNumberMgr_ptr self, WordNumber_ptr a, WordNumber_ptr b);
WordNumber_ptr WordNumberMgr_xnor(WordNumberMgr_ptr self, WordNumber_ptr a, WordNumber_ptr b);
WordNumber_ptr WordNumberMgr_implies(WordNumberMgr_ptr self, WordNumber_ptr a, WordNumber_ptr b);
WordNumber_ptr WordNumberMgr_iff(WordNumberMgr_ptr self, WordNumber_ptr a, WordNumber_ptr b);
// a in the high bits; width(a) + width(b) bits.
WordNumber_ptr WordNumberMgr_concatenate(WordNumberMgr_ptr self, WordNumber_ptr a,
                                         WordNumber_ptr b);
// Bits low to high; high - low + 1 bits.
WordNumber_ptr WordNumberMgr_bit_select(WordNumberMgr_ptr self, WordNumber_ptr a, int high,
                                        int low);
// Shifts and rotates take 0 <= amount <= width.
WordNumber_ptr WordNumberMgr_left_shift(WordNumberMgr_ptr self, WordNumber_ptr a, int amount);
WordNumber_ptr WordNumberMgr_unsigned_right_shift(WordNumberMgr_ptr self, WordNumber_ptr a,
                                                  int amount);
WordNumber_ptr WordNumberMgr_signed_right_shift(WordNumberMgr_ptr self, WordNumber_ptr a,
                                                int amount);
WordNumber_ptr WordNumberMgr_right_rotate(WordNumberMgr_ptr self, WordNumber_ptr a, int amount);
WordNumber_ptr WordNumberMgr_left_rotate(WordNumberMgr_ptr self, WordNumber_ptr a, int amount);
// width + count bits; a count of 0 returns a itself.
WordNumber_ptr WordNumberMgr_signed_extend(WordNumberMgr_ptr self, WordNumber_ptr a, int count);
WordNumber_ptr WordNumberMgr_unsigned_extend(WordNumberMgr_ptr self, WordNumber_ptr a, int count);

#endif
