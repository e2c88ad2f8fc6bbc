// Word arithmetic over arrays of ADDs against host arithmetic, for widths 1 to 5: on every pair
// of constant words, and on words over decision variables under every assignment.

#include "tests/core/dd/dd_env.h"

#include "core/enc/utils/AddArray.h"
#include "core/utils/word_number.h"

#include <cstdint>

namespace {

// These four texts are compared with the messages of the FAILURE leaves character by character, so
// they must change together with the messages of the operations.
const char* const DIVISION_BY_ZERO = "Division by zero";
const char* const LEFT_SHIFT = "Right operand of left-shift is out of range";
const char* const RIGHT_SHIFT = "Right operand of right-shift is out of range";
const char* const ROTATE = "Right operand of rotate operation is out of range";

// A word value, or a FAILURE in every bit.
struct Outcome {
    // Null marks a word value. When it is set, value has no meaning and comparison ignores it.
    const char* failure = nullptr;
    uint64_t value = 0;
    int width = 0;
};

// A failure never equals a word. Two failures match on text and width; the text goes through
// std::string because the pointers come from different places.
bool operator==(const Outcome& a, const Outcome& b) {
    if (a.failure != nullptr || b.failure != nullptr) {
        return a.failure != nullptr && b.failure != nullptr &&
               std::string(a.failure) == b.failure && a.width == b.width;
    }
    return a.value == b.value && a.width == b.width;
}

// The test framework prints mismatches through this, for example "14 (4 bits)".
std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    if (o.failure != nullptr) {
        return out << "FAILURE \"" << o.failure << "\" x" << o.width;
    }
    return out << o.value << " (" << o.width << " bits)";
}

// Shifting a 64-bit value by 64 is undefined, hence the separate case. mask(3) is 7, and mask(0)
// is 0, which the signed resize to one bit relies on.
uint64_t mask(int width) {
    return width >= 64 ? ~(uint64_t)0 : (((uint64_t)1 << width) - 1);
}

// Reduces the value modulo 2^width, so callers may pass sums that overflow or negative numbers
// cast to unsigned: word(7 + 9, 4) holds 0 and word((uint64_t)-3, 4) holds 13.
Outcome word(uint64_t value, int width) {
    Outcome o;
    o.value = value & mask(width);
    o.width = width;
    return o;
}

Outcome failure(const char* message, int width) {
    Outcome o;
    o.failure = message;
    o.width = width;
    return o;
}

// Reads the low bits as two's complement. The value must already fit the width, which must be from
// 1 to 63. In four bits, 9 has its top bit set and becomes 9 - 16 = -7; in one bit, 1 becomes -1.
int64_t to_signed(uint64_t value, int width) {
    return (value >> (width - 1)) & 1u ? (int64_t)value - ((int64_t)1 << width) : (int64_t)value;
}

// Expects a within n bits and by not negative. Both remainders keep the shift counts below n, so a
// turn by 0 or n yields a | a, which is a. For n = 4, turning 1001 by 1 gives 10010 | 1 = 10011,
// masked to 0011.
uint64_t rotate_left(uint64_t a, int by, int n) {
    by %= n;
    return ((a << by) | (a >> ((n - by) % n))) & mask(n);
}

// The operands stay with the caller after the call, and the result is a new array that the caller
// must destroy too.
typedef AddArray_ptr (*BinaryWordOp)(DDMgr_ptr, const AddArray_ptr, const AddArray_ptr);

// Pairs an operation with a host function that computes the same result from plain integers at
// width n.
struct BinaryCase {
    const char* name;
    BinaryWordOp op;
    Outcome (*expected)(uint64_t a, uint64_t b, int n);
};

// Relations give a one-bit word whatever the width of their operands.
Outcome bool_word(bool value) {
    return word(value ? 1 : 0, 1);
}

// Both the constant test and the variable test walk this table, so a new row is covered by both.
// The host functions work in 64 bits and leave the wrapping to word; concatenation is the row
// whose result is 2n bits wide, with a in the high half.
const BinaryCase binary_cases[] = {
    {"plus", AddArray_word_plus, [](uint64_t a, uint64_t b, int n) { return word(a + b, n); }},
    {"minus", AddArray_word_minus, [](uint64_t a, uint64_t b, int n) { return word(a - b, n); }},
    {"times", AddArray_word_times, [](uint64_t a, uint64_t b, int n) { return word(a * b, n); }},
    {"unsigned divide", AddArray_word_unsigned_divide,
     [](uint64_t a, uint64_t b, int n) {
         // The zero test comes first because host division by zero is undefined; the conditional
         // evaluates just the chosen arm.
         return b == 0 ? failure(DIVISION_BY_ZERO, n) : word(a / b, n);
     }},
    {"unsigned mod", AddArray_word_unsigned_mod,
     [](uint64_t a, uint64_t b, int n) {
         return b == 0 ? failure(DIVISION_BY_ZERO, n) : word(a % b, n);
     }},
    {"signed divide", AddArray_word_signed_divide,
     [](uint64_t a, uint64_t b, int n) {
         // The quotient is cut toward zero: in four bits 9 and 2 mean -7 / 2 = -3, stored as 13.
         // The lowest value over -1 wraps: -8 / -1 = 8, which is the pattern of -8 again.
         // Computing in 64 bits keeps the host from overflowing.
         return b == 0 ? failure(DIVISION_BY_ZERO, n)
                       : word((uint64_t)(to_signed(a, n) / to_signed(b, n)), n);
     }},
    {"signed mod", AddArray_word_signed_mod,
     [](uint64_t a, uint64_t b, int n) {
         // The remainder takes the sign of the dividend: -7 % 2 is -1, stored as 15 in four bits.
         return b == 0 ? failure(DIVISION_BY_ZERO, n)
                       : word((uint64_t)(to_signed(a, n) % to_signed(b, n)), n);
     }},
    {"equal", AddArray_word_equal, [](uint64_t a, uint64_t b, int) { return bool_word(a == b); }},
    {"not equal", AddArray_word_not_equal,
     [](uint64_t a, uint64_t b, int) { return bool_word(a != b); }},
    {"unsigned less", AddArray_word_unsigned_less,
     [](uint64_t a, uint64_t b, int) { return bool_word(a < b); }},
    {"unsigned less equal", AddArray_word_unsigned_less_equal,
     [](uint64_t a, uint64_t b, int) { return bool_word(a <= b); }},
    {"unsigned greater", AddArray_word_unsigned_greater,
     [](uint64_t a, uint64_t b, int) { return bool_word(a > b); }},
    {"unsigned greater equal", AddArray_word_unsigned_greater_equal,
     [](uint64_t a, uint64_t b, int) { return bool_word(a >= b); }},
    {"signed less", AddArray_word_signed_less,
     [](uint64_t a, uint64_t b, int n) { return bool_word(to_signed(a, n) < to_signed(b, n)); }},
    {"signed less equal", AddArray_word_signed_less_equal,
     [](uint64_t a, uint64_t b, int n) { return bool_word(to_signed(a, n) <= to_signed(b, n)); }},
    {"signed greater", AddArray_word_signed_greater,
     [](uint64_t a, uint64_t b, int n) { return bool_word(to_signed(a, n) > to_signed(b, n)); }},
    {"signed greater equal", AddArray_word_signed_greater_equal,
     [](uint64_t a, uint64_t b, int n) { return bool_word(to_signed(a, n) >= to_signed(b, n)); }},
    {"concatenation", AddArray_word_concatenation,
     [](uint64_t a, uint64_t b, int n) { return word((a << n) | b, 2 * n); }},
};

// Shifts and rotations by an amount s that may be out of range (the limit is n, or m for a
// word amount of at most m).
struct ShiftCase {
    const char* name;
    BinaryWordOp op;
    // Only the rotations read limit. It is 2^m - 1 for a word amount of m bits, and the largest
    // int64_t for an integer amount.
    Outcome (*expected)(uint64_t a, int64_t s, int n, int64_t limit);
};

const ShiftCase shift_cases[] = {
    {"left shift", AddArray_word_left_shift,
     [](uint64_t a, int64_t s, int n, int64_t) {
         // The full width is still a legal amount and gives 0; failure starts one beyond it. With
         // n = 4, s = 4 gives 0 and s = 5 fails. A negative s is caught before it can reach the
         // host shift.
         return s < 0 || s > n ? failure(LEFT_SHIFT, n) : word(s == n ? 0 : a << s, n);
     }},
    {"unsigned right shift", AddArray_word_unsigned_right_shift,
     [](uint64_t a, int64_t s, int n, int64_t) {
         return s < 0 || s > n ? failure(RIGHT_SHIFT, n) : word(s == n ? 0 : a >> s, n);
     }},
    {"signed right shift", AddArray_word_signed_right_shift,
     [](uint64_t a, int64_t s, int n, int64_t) {
         // A shift by n - 1 already fills the word with the sign bit, so s == n gives the same
         // result. For n = 4 and a = 8, that is -8 >> 3 = -1, stored as 15. by is used only after
         // the range check on s.
         int64_t by = s == n ? n - 1 : s;
         return s < 0 || s > n ? failure(RIGHT_SHIFT, n)
                               : word((uint64_t)(to_signed(a, n) >> by), n);
     }},
    {"left rotate", AddArray_word_left_rotate,
     [](uint64_t a, int64_t s, int n, int64_t limit) {
         // Rotating by exactly n is in range and returns the word unchanged, as rotate_left
         // reduces the count modulo n.
         return s < 0 || s > std::min<int64_t>(n, limit) ? failure(ROTATE, n)
                                                         : word(rotate_left(a, (int)s, n), n);
     }},
    {"right rotate", AddArray_word_right_rotate,
     [](uint64_t a, int64_t s, int n, int64_t limit) {
         // Turning right by s equals turning left by n - s. For n = 4, s = 1 becomes 3; for s = 0
         // the outer remainder turns 4 into 0. The range check has removed negative amounts, whose
         // remainder would be negative.
         return s < 0 || s > std::min<int64_t>(n, limit)
                    ? failure(ROTATE, n)
                    : word(rotate_left(a, (int)((n - s % n) % n), n), n);
     }},
};

// Arrays hold references to ADDs, and nothing here frees them automatically. Each test must
// destroy every array it makes, or the dd_checkzeroref at its end reports what is left.
class AddArrayTest : public DdEnv {
protected:
    void SetUp() override {
        DdEnv::SetUp();
        // The manager is looked up in env, so the base SetUp has to run first. The fixture borrows
        // it and does not free it.
        words = (WordNumberMgr_ptr)BrannocEnv_get_value(env, ENV_WORD_NUMBER_MGR);
    }

public:
    // Values too large for the width are cut: constant(20, 4) is the word 4. The caller destroys
    // the array.
    AddArray_ptr constant(uint64_t value, int width) {
        return AddArray_from_word_number(
            dd, WordNumberMgr_integer_to_word_number(words, value & mask(width), width));
    }
    // A word whose bit i is the variable first + i.
    AddArray_ptr variables(int first, int width) {
        AddArray_ptr array = AddArray_create(width);
        for (int i = 0; i < width; ++i) {
            // Bit i of the word follows bit first + i of an assignment. This is why the tests can
            // place operands side by side, x at 0 and y at n, and later split the assignment with
            // shifts.
            AddArray_set_n(array, i, add_new_var_with_index(dd, first + i));
        }
        return array;
    }
    // The array takes over the reference of the new leaf, so destroying the array is enough.
    AddArray_ptr leaf_array(node_ptr leaf) { return AddArray_from_add(add_leaf(dd, leaf)); }
    // Evaluates the array bit by bit under one assignment, with element 0 as the lowest bit: TRUE,
    // FALSE, FALSE, TRUE reads as 9. The array survives, so one result can be evaluated under many
    // assignments.
    Outcome outcome(AddArray_ptr array, int assignment) {
        int width = AddArray_get_size(array);
        Outcome result = word(0, width);
        int failures = 0;
        for (int i = 0; i < width; ++i) {
            node_ptr leaf = add_eval(AddArray_get_n(array, i), assignment);
            if (node_get_type(leaf) == FAILURE) {
                result.failure = ErrorMgr_failure_get_msg(errmgr, leaf);
                ++failures;
            } else if (node_get_type(leaf) == TRUE) {
                result.value |= (uint64_t)1 << i;
            } else {
                // Any leaf other than FAILURE, TRUE or FALSE fails the test; the bit then counts
                // as 0.
                EXPECT_EQ(node_get_type(leaf), FALSE);
            }
        }
        // An operation that fails must fail in the whole word, so the count is either none or all
        // of the bits.
        EXPECT_TRUE(failures == 0 || failures == width) << "FAILURE in some bits only";
        return result;
    }
    // Destroys the array after reading it, so pass a fresh result and never an array that is used
    // again. The default assignment serves constant words, which do not depend on variables.
    Outcome evaluated(AddArray_ptr array, int assignment = 0) {
        Outcome result = outcome(array, assignment);
        AddArray_destroy(dd, array);
        return result;
    }

    WordNumberMgr_ptr words = nullptr;
};

TEST_F(AddArrayTest, ConstantWordsAgreeWithHostArithmetic) {
    for (int n = 1; n <= 5; ++n) {
        for (uint64_t a = 0; a < (1u << n); ++a) {
            AddArray_ptr x = constant(a, n);
            // 0 - a wraps in 64 bits and word cuts it to n bits: for a = 3 and n = 4 the result is
            // 13.
            EXPECT_EQ(evaluated(AddArray_word_unary_minus(dd, x)), word(0 - a, n));
            // b starts at 0, so the division rows are also checked for their FAILURE result.
            for (uint64_t b = 0; b < (1u << n); ++b) {
                AddArray_ptr y = constant(b, n);
                for (const BinaryCase& c : binary_cases) {
                    EXPECT_EQ(evaluated(c.op(dd, x, y)), c.expected(a, b, n))
                        << c.name << " " << a << " " << b << " (" << n << " bits)";
                }
                AddArray_destroy(dd, y);
            }
            AddArray_destroy(dd, x);
        }
    }
    // A count above zero means that an operation or the test itself kept a reference to some ADD.
    EXPECT_EQ(dd_checkzeroref(dd), 0);
}

TEST_F(AddArrayTest, WordsOverVariablesAgreeUnderEveryAssignment) {
    for (int n = 1; n <= 5; ++n) {
        AddArray_ptr x = variables(0, n);
        // y uses the n variables directly after those of x, so the operands are independent of
        // each other.
        AddArray_ptr y = variables(n, n);
        std::vector<std::pair<const BinaryCase*, AddArray_ptr>> results;
        for (const BinaryCase& c : binary_cases) {
            // Each operation runs once per width, and its result must then hold for all operand
            // pairs at the same time. The stored pointer stays valid because the table is static.
            results.emplace_back(&c, c.op(dd, x, y));
        }
        AddArray_ptr negated = AddArray_word_unary_minus(dd, x);
        // x and y together have 2n variables, so there are 1024 assignments at n = 5.
        for (int assignment = 0; assignment < (1 << (2 * n)); ++assignment) {
            uint64_t a = (uint64_t)assignment & mask(n);
            // No mask is needed, since nothing lies above the bits of b. With n = 3, assignment 29
            // is 011 101, so a = 5 and b = 3.
            uint64_t b = (uint64_t)assignment >> n;
            for (const auto& result : results) {
                EXPECT_EQ(outcome(result.second, assignment), result.first->expected(a, b, n))
                    << result.first->name << " " << a << " " << b << " (" << n << " bits)";
            }
            EXPECT_EQ(outcome(negated, assignment), word(0 - a, n));
        }
        for (const auto& result : results) {
            AddArray_destroy(dd, result.second);
        }
        AddArray_destroy(dd, negated);
        AddArray_destroy(dd, x);
        AddArray_destroy(dd, y);
    }
    EXPECT_EQ(dd_checkzeroref(dd), 0);
}

TEST_F(AddArrayTest, ShiftsAndRotationsByWordAmounts) {
    for (int n = 1; n <= 5; ++n) {
        for (int m = 1; m <= 4; ++m) {
            // The largest amount that m bits can hold, 3 for m = 2. It ends the loop over s and
            // also serves as the limit of the rotations. With n = 1 and m = 4, most amounts are
            // out of range; with n = 5 and m = 2, none is.
            int64_t limit = (1 << m) - 1;
            // Constant operands, every amount.
            for (uint64_t a = 0; a < (1u << n); ++a) {
                AddArray_ptr x = constant(a, n);
                for (int64_t s = 0; s <= limit; ++s) {
                    AddArray_ptr amount = constant((uint64_t)s, m);
                    // One-bit amounts are included here, because the restriction below concerns
                    // amounts over variables.
                    for (const ShiftCase& c : shift_cases) {
                        EXPECT_EQ(evaluated(c.op(dd, x, amount)), c.expected(a, s, n, limit))
                            << c.name << " " << a << " by " << s << " (" << n << " and " << m
                            << " bits)";
                    }
                    AddArray_destroy(dd, amount);
                }
                AddArray_destroy(dd, x);
            }
            // Both over variables. A one-bit amount over a variable is no word amount (it counts
            // as an integer one): the callers do not give it.
            if (m == 1) {
                continue;
            }
            AddArray_ptr x = variables(0, n);
            AddArray_ptr amount = variables(n, m);
            for (const ShiftCase& c : shift_cases) {
                AddArray_ptr result = c.op(dd, x, amount);
                // The low n bits of the assignment are the word and the m bits above are the
                // amount, so the shift below leaves s alone without a mask.
                for (int assignment = 0; assignment < (1 << (n + m)); ++assignment) {
                    uint64_t a = (uint64_t)assignment & mask(n);
                    int64_t s = assignment >> n;
                    EXPECT_EQ(outcome(result, assignment), c.expected(a, s, n, limit))
                        << c.name << " " << a << " by " << s << " (" << n << " and " << m
                        << " bits)";
                }
                AddArray_destroy(dd, result);
            }
            AddArray_destroy(dd, amount);
            AddArray_destroy(dd, x);
        }
    }
    EXPECT_EQ(dd_checkzeroref(dd), 0);
}

TEST_F(AddArrayTest, ShiftsAndRotationsByIntegerAmounts) {
    // An integer amount has no width of its own, so with this limit the range of a rotation is 0
    // to n.
    const int64_t no_limit = INT64_MAX;
    for (int n = 1; n <= 5; ++n) {
        AddArray_ptr x = variables(0, n);
        // An amount that is k1 where variable n is true and k2 elsewhere.
        for (int k1 = -1; k1 <= n + 1; ++k1) {
            // k2 takes both ends of the legal range and the first value beyond it. With k1 legal
            // and k2 = n + 1, one result has to be a word where variable n is true and a FAILURE
            // elsewhere.
            for (int k2 : {0, n, n + 1}) {
                // Variable n is the first one that x does not use.
                add_ptr choice = add_new_var_with_index(dd, n);
                add_ptr first = add_leaf(dd, ExprMgr_number(exprs, k1));
                add_ptr second = add_leaf(dd, ExprMgr_number(exprs, k2));
                // The array takes over the ADD built by add_ifthenelse; the three inputs keep
                // their own references and are freed separately below.
                AddArray_ptr amount = AddArray_from_add(add_ifthenelse(dd, choice, first, second));
                add_free(dd, choice);
                add_free(dd, first);
                add_free(dd, second);
                for (const ShiftCase& c : shift_cases) {
                    AddArray_ptr result = c.op(dd, x, amount);
                    for (int assignment = 0; assignment < (1 << (n + 1)); ++assignment) {
                        uint64_t a = (uint64_t)assignment & mask(n);
                        // Only variable n lies above the bits of a, so the shifted assignment is 0
                        // or 1.
                        int64_t s = (assignment >> n) != 0 ? k1 : k2;
                        EXPECT_EQ(outcome(result, assignment), c.expected(a, s, n, no_limit))
                            << c.name << " " << a << " by " << s << " (" << n << " bits)";
                    }
                    AddArray_destroy(dd, result);
                }
                AddArray_destroy(dd, amount);
            }
        }
        AddArray_destroy(dd, x);
    }
    EXPECT_EQ(dd_checkzeroref(dd), 0);
}

TEST_F(AddArrayTest, ExtensionResizingSelectionAndChoice) {
    for (int n = 1; n <= 5; ++n) {
        AddArray_ptr x = variables(0, n);
        AddArray_ptr y = variables(n, n);
        AddArray_ptr condition = AddArray_from_add(add_new_var_with_index(dd, 2 * n));
        // results and expected run in parallel: entry i of one is checked with entry i of the
        // other. Each push to one needs its push to the other before the next result is added, or
        // the checks compare unrelated operations.
        std::vector<std::pair<std::string, AddArray_ptr>> results;
        std::vector<std::function<Outcome(uint64_t, uint64_t, bool)>> expected;
        for (int k = 0; k <= 3; ++k) {
            AddArray_ptr count = leaf_array(ExprMgr_number(exprs, k));
            results.emplace_back("signed extend " + std::to_string(k),
                                 AddArray_word_signed_extend(dd, x, count));
            // The cast carries the sign through all 64 bits and word keeps n + k of them. For n =
            // 3, a = 5 and k = 2, the value -3 becomes 11101, which is 29. The lambda captures n
            // and k by value because it runs after the loop has ended.
            expected.push_back([n, k](uint64_t a, uint64_t, bool) {
                return word((uint64_t)to_signed(a, n), n + k);
            });
            results.emplace_back("unsigned extend " + std::to_string(k),
                                 AddArray_word_unsigned_extend(dd, x, count));
            expected.push_back([n, k](uint64_t a, uint64_t, bool) { return word(a, n + k); });
            AddArray_destroy(dd, count);
        }
        // The sizes run from one bit to two more than n, so shrinking, keeping and growing are all
        // covered.
        for (int m = 1; m <= n + 2; ++m) {
            AddArray_ptr size = leaf_array(ExprMgr_number(exprs, m));
            results.emplace_back("unsigned resize " + std::to_string(m),
                                 AddArray_word_unsigned_resize(dd, x, size));
            // One mask serves both directions: a smaller m drops high bits, and a larger one
            // leaves zeros above a.
            expected.push_back([m](uint64_t a, uint64_t, bool) { return word(a, m); });
            results.emplace_back("signed resize " + std::to_string(m),
                                 AddArray_word_signed_resize(dd, x, size));
            expected.push_back([n, m](uint64_t a, uint64_t, bool) {
                int64_t value = to_signed(a, n);
                if (m >= n) {
                    return word((uint64_t)value, m);
                }
                // The low m-1 bits and the sign.
                uint64_t low = a & mask(m - 1);
                // Shrinking keeps the sign bit, unlike plain truncation. For n = 4, a = 1010 and m
                // = 3, the low bits are 10 and the sign is 1, giving 110, where truncation would
                // give 010. For m = 1 only the sign is left.
                return word(low | ((value < 0 ? 1u : 0u) << (m - 1)), m);
            });
            AddArray_destroy(dd, size);
        }
        for (int high = 0; high < n; ++high) {
            for (int low = 0; low <= high; ++low) {
                // The range is a COLON node with the high end first. Both ends are included, so
                // the width is high - low + 1: bits 2:1 of 1101 are 10.
                AddArray_ptr range = leaf_array(find(COLON, num(high), num(low)));
                results.emplace_back("select " + std::to_string(high) + ":" + std::to_string(low),
                                     AddArray_word_bit_selection(dd, x, range));
                expected.push_back([high, low](uint64_t a, uint64_t, bool) {
                    return word(a >> low, high - low + 1);
                });
                AddArray_destroy(dd, range);
            }
        }
        results.emplace_back("ite", AddArray_word_ite(dd, condition, x, y));
        expected.push_back([n](uint64_t a, uint64_t b, bool c) { return word(c ? a : b, n); });
        // The new array takes over a reference while y keeps its own, hence add_dup. Without it,
        // destroying both arrays would release the same reference twice.
        AddArray_ptr single = AddArray_from_add(add_dup(AddArray_get_n(y, 0)));
        results.emplace_back("ite with one else bit", AddArray_word_ite(dd, condition, x, single));
        // A one-bit branch is spread over the whole word: bit 0 of b chooses between all ones and
        // all zeros.
        expected.push_back([n](uint64_t a, uint64_t b, bool c) {
            return word(c ? a : ((b & 1u) != 0 ? mask(n) : 0), n);
        });
        AddArray_destroy(dd, single);
        results.emplace_back("not", AddArray_word_apply_unary(dd, x, add_not));
        expected.push_back([n](uint64_t a, uint64_t, bool) { return word(~a, n); });
        results.emplace_back("and", AddArray_word_apply_binary(dd, x, y, add_and));
        expected.push_back([n](uint64_t a, uint64_t b, bool) { return word(a & b, n); });
        // The disjunction is a single ADD; wrapping it in an array of one lets outcome read it
        // like the other results.
        results.emplace_back("or of all bits", AddArray_from_add(AddArray_make_disjunction(dd, x)));
        expected.push_back([](uint64_t a, uint64_t, bool) { return word(a != 0 ? 1 : 0, 1); });
        results.emplace_back("and of all bits",
                             AddArray_from_add(AddArray_make_conjunction(dd, x)));
        expected.push_back(
            [n](uint64_t a, uint64_t, bool) { return word(a == mask(n) ? 1 : 0, 1); });
        results.emplace_back("duplicate", AddArray_duplicate(x));
        expected.push_back([n](uint64_t a, uint64_t, bool) { return word(a, n); });
        for (int assignment = 0; assignment < (1 << (2 * n + 1)); ++assignment) {
            uint64_t a = (uint64_t)assignment & mask(n);
            // The condition bit lies above b, so b needs a mask here. For n = 2, assignment 27 is
            // 1 10 11: a = 3, b = 2 and c is true.
            uint64_t b = ((uint64_t)assignment >> n) & mask(n);
            bool c = ((assignment >> (2 * n)) & 1) != 0;
            for (size_t i = 0; i < results.size(); ++i) {
                EXPECT_EQ(outcome(results[i].second, assignment), expected[i](a, b, c))
                    << results[i].first << " " << a << " " << b << " " << c << " (" << n
                    << " bits)";
            }
        }
        // Each bit of x is one variable node with the leaves TRUE and FALSE, so three nodes. The
        // sum counts the leaves again for every bit, even though the bits share them.
        EXPECT_EQ(AddArray_get_add_size(x, dd), 3 * n);
        for (auto& result : results) {
            AddArray_destroy(dd, result.second);
        }
        AddArray_destroy(dd, condition);
        AddArray_destroy(dd, x);
        AddArray_destroy(dd, y);
    }
    EXPECT_EQ(dd_checkzeroref(dd), 0);
}

TEST_F(AddArrayTest, TheExamplesOfFourBitWords) {
    struct Case {
        const char* what;
        Outcome actual;
        Outcome expected;
    };
    auto c = [&](uint64_t v) { return constant(v, 4); };
    // Consumes both operands as well as the result, so the rows below can build their arrays in
    // place. An array passed here must not be used afterwards.
    auto run = [&](BinaryWordOp op, AddArray_ptr a, AddArray_ptr b) {
        Outcome result = evaluated(op(dd, a, b));
        AddArray_destroy(dd, a);
        AddArray_destroy(dd, b);
        return result;
    };
    // The operands are bit patterns: 9 stands for -7, 14 for -2 and 15 for -1. Expected values are
    // wrapped the same way, so 6 * 7 = 42 becomes 42 - 32 = 10, and 3 - 5 = -2 becomes 14.
    Case cases[] = {
        {"7 + 9", run(AddArray_word_plus, c(7), c(9)), word(0, 4)},
        {"3 - 5", run(AddArray_word_minus, c(3), c(5)), word(14, 4)},
        {"6 * 7", run(AddArray_word_times, c(6), c(7)), word(10, 4)},
        {"-7 / 2", run(AddArray_word_signed_divide, c(9), c(2)), word((uint64_t)-3, 4)},
        {"-7 mod 2", run(AddArray_word_signed_mod, c(9), c(2)), word((uint64_t)-1, 4)},
        {"7 / -2", run(AddArray_word_signed_divide, c(7), c(14)), word((uint64_t)-3, 4)},
        {"7 mod -2", run(AddArray_word_signed_mod, c(7), c(14)), word(1, 4)},
        {"-1 < 1 signed", run(AddArray_word_signed_less, c(15), c(1)), word(1, 1)},
        {"15 < 1 unsigned", run(AddArray_word_unsigned_less, c(15), c(1)), word(0, 1)},
        {"1000 >> 2 signed", run(AddArray_word_signed_right_shift, c(8), constant(2, 3)),
         word(14, 4)},
        {"0001 rotated left by 4", run(AddArray_word_left_rotate, c(1), constant(4, 3)),
         word(1, 4)},
        {"10 . 01", run(AddArray_word_concatenation, constant(2, 2), constant(1, 2)), word(9, 4)},
    };
    for (const Case& item : cases) {
        EXPECT_EQ(item.actual, item.expected) << item.what;
    }
    // A two-bit amount cannot exceed a four-bit word.
    AddArray_ptr x = variables(0, 4);
    AddArray_ptr amount = variables(4, 2);
    AddArray_ptr shifted = AddArray_word_left_shift(dd, x, amount);
    // Four word bits and two amount bits make 64 assignments. Only the absence of a failure is
    // checked; the values are covered by the shift tests above.
    for (int assignment = 0; assignment < 64; ++assignment) {
        EXPECT_EQ(outcome(shifted, assignment).failure, nullptr);
    }
    AddArray_destroy(dd, shifted);
    AddArray_destroy(dd, amount);
    AddArray_destroy(dd, x);
    // FAILURE leaves of division carry kind 0, those of shifts kind 3.
    AddArray_ptr five = c(5);
    AddArray_ptr zero = c(0);
    // 7 fits in three bits but exceeds the word width of 4, so the shift below has to fail.
    AddArray_ptr seven = constant(7, 3);
    AddArray_ptr quotient = AddArray_word_unsigned_divide(dd, five, zero);
    AddArray_ptr out = AddArray_word_left_shift(dd, five, seven);
    // Constant operands make each bit a bare leaf, so the failure can be read directly, without an
    // assignment.
    EXPECT_EQ(ErrorMgr_failure_get_kind(errmgr, add_get_leaf(dd, AddArray_get_add(quotient))),
              FAILURE_DIV_BY_ZERO);
    EXPECT_EQ(ErrorMgr_failure_get_kind(errmgr, add_get_leaf(dd, AddArray_get_add(out))),
              FAILURE_UNSPECIFIED);
    // five is an operand of both operations, so the arrays are released together once the leaves
    // have been read.
    for (AddArray_ptr array : {five, zero, seven, quotient, out}) {
        AddArray_destroy(dd, array);
    }
    EXPECT_EQ(dd_checkzeroref(dd), 0);
}

} // namespace
