// Word operators over arrays of ADDs: the bit-level circuits of arithmetic, comparison, shifts
// and rotations, extension, resizing, selection and concatenation.

#include "core/enc/utils/AddArray.h"

#include "core/cinit/brannoc_env.h"
#include "core/dd/dd.h"
#include "core/node/node.h"
#include "core/utils/error_mgr.h"
#include "core/utils/object.h"
#include "core/wff/const_ops.h"
#include "core/wff/expr_mgr.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

// These texts end up inside FAILURE leaves. An operator given a bad divisor or amount still
// returns a full array, and the failure shows only under the variable assignments that lead to
// such a leaf.
const char* const DIVISION_BY_ZERO = "Division by zero";
const char* const LEFT_SHIFT_OUT_OF_RANGE = "Right operand of left-shift is out of range";
const char* const RIGHT_SHIFT_OUT_OF_RANGE = "Right operand of right-shift is out of range";
const char* const ROTATE_OUT_OF_RANGE = "Right operand of rotate operation is out of range";

// The largest amount of an integer shift amount.
const uint64_t INTEGER_AMOUNT_MAX = 4294967295u;

// One referenced ADD, released on every way out unless taken.
class Add {
public:
    Add(DDMgr_ptr dd, add_ptr add) : dd_(dd), add_(add) {}
    // The source is left with null, so its destructor releases nothing and the reference keeps a
    // single owner.
    Add(Add&& other) noexcept : dd_(other.dd_), add_(other.add_) { other.add_ = nullptr; }
    // The swap hands the old ADD to the other side, which releases it when it is destroyed. In an
    // update such as result = Add(dd, add_and(dd, result.get(), ...)) the new ADD is therefore
    // complete before the old one goes.
    Add& operator=(Add&& other) noexcept {
        std::swap(add_, other.add_);
        dd_ = other.dd_;
        return *this;
    }
    Add(const Add&) = delete;
    Add& operator=(const Add&) = delete;
    ~Add() {
        if (add_ != nullptr) {
            add_free(dd_, add_);
        }
    }
    add_ptr get() const { return add_; }
    // The caller becomes the owner, and the destructor finds null.
    add_ptr take() {
        add_ptr add = add_;
        add_ = nullptr;
        return add;
    }

private:
    DDMgr_ptr dd_;
    add_ptr add_;
};

// Referenced bits, least significant first, released on every way out.
class Bits {
public:
    Bits(DDMgr_ptr dd) : dd_(dd) {}
    // Moving the vector leaves the source empty, so the bits are not released twice.
    Bits(Bits&&) = default;
    // The old bits go to the other side, which releases them.
    Bits& operator=(Bits&& other) noexcept {
        std::swap(bits_, other.bits_);
        dd_ = other.dd_;
        return *this;
    }
    Bits(const Bits&) = delete;
    Bits& operator=(const Bits&) = delete;
    ~Bits() {
        for (add_ptr bit : bits_) {
            if (bit != nullptr) {
                add_free(dd_, bit);
            }
        }
    }
    int size() const { return (int)bits_.size(); }
    add_ptr operator[](int i) const { return bits_[(size_t)i]; }
    // Takes over the reference.
    void push(add_ptr bit) { bits_.push_back(bit); }
    // Takes over the reference and releases the old bit.
    void set(int i, add_ptr bit) {
        // The new bit is often computed from the old one, as in an if-then-else that may keep it.
        // The argument is evaluated before the call, so the old bit can be released here but not
        // earlier.
        add_ptr old = bits_[(size_t)i];
        bits_[(size_t)i] = bit;
        add_free(dd_, old);
    }
    // R[k] := R[k-1] for every k, the last bit dropped, the first the new one (taken over).
    void shift_in(add_ptr bit) {
        // Needs at least one bit. On an unsigned value this doubles it and adds the new bit,
        // losing the top one: 011 with a TRUE shifted in becomes 111, that is 3 * 2 + 1 = 7.
        add_free(dd_, bits_.back());
        bits_.pop_back();
        bits_.insert(bits_.begin(), bit);
    }
    // The references move into the array. Clearing the vector afterwards keeps the destructor from
    // releasing them a second time.
    AddArray_ptr release() {
        AddArray_ptr result = AddArray_create(size());
        for (int i = 0; i < size(); ++i) {
            AddArray_set_n(result, i, bits_[(size_t)i]);
        }
        bits_.clear();
        return result;
    }

private:
    DDMgr_ptr dd_;
    std::vector<add_ptr> bits_;
};

// The operands as plain pointers, borrowed.
std::vector<add_ptr> view(const AddArray_ptr a) {
    // The view takes no references, so it is valid only while the array keeps its elements.
    std::vector<add_ptr> bits((size_t)AddArray_get_size(a));
    for (int i = 0; i < AddArray_get_size(a); ++i) {
        bits[(size_t)i] = AddArray_get_n(a, i);
    }
    return bits;
}

// Changing a bit through set or shift_in releases the old ADD and leaves an earlier view dangling,
// so the division loops take a fresh view after each change.
std::vector<add_ptr> view(const Bits& a) {
    std::vector<add_ptr> bits((size_t)a.size());
    for (int i = 0; i < a.size(); ++i) {
        bits[(size_t)i] = a[i];
    }
    return bits;
}

typedef std::vector<add_ptr> View;

BrannocEnv_ptr environment(DDMgr_ptr dd) {
    return EnvObject_get_environment(ENV_OBJECT(dd));
}

add_ptr number_leaf(DDMgr_ptr dd, int value) {
    auto exprs = (ExprMgr_ptr)BrannocEnv_get_value(environment(dd), ENV_EXPR_MANAGER);
    return add_leaf(dd, ExprMgr_number(exprs, value));
}

// Expects a constant ADD whose leaf is a number; an ADD that depends on variables has no single
// leaf to read.
int number_of_leaf(DDMgr_ptr dd, add_ptr add) {
    return node_get_int(add_get_leaf(dd, add));
}

// The FAILURE leaf of the message, at the line of the expression being evaluated.
add_ptr failure_leaf(DDMgr_ptr dd, const char* message, int kind) {
    auto errors = (ErrorMgr_ptr)BrannocEnv_get_value(environment(dd), ENV_ERROR_MANAGER);
    node_ptr current = ErrorMgr_get_the_node(errors);
    // The line falls back to 0 when no expression is recorded as current.
    int line = current != nullptr ? node_get_lineno(current) : 0;
    return add_leaf(dd, ErrorMgr_failure_make(errors, message, kind, line));
}

// The word k of the width, as TRUE and FALSE leaves.
Bits constant_word(DDMgr_ptr dd, uint64_t k, int width) {
    Bits bits(dd);
    for (int i = 0; i < width; ++i) {
        // The index test keeps the shift count below 64, and in wider words the bits from 64 up
        // are FALSE.
        bits.push(i < 64 && ((k >> i) & 1u) != 0 ? add_true(dd) : add_false(dd));
    }
    return bits;
}

// Complementing each bit turns an n-bit value v into 2^n - 1 - v, the identity behind the
// subtraction and both comparisons below.
Bits negated(DDMgr_ptr dd, const View& a) {
    Bits bits(dd);
    for (add_ptr bit : a) {
        bits.push(add_not(dd, bit));
    }
    return bits;
}

// Ripple-carry addition with the carry in; the carry out goes to *carry when asked.
Bits adder(DDMgr_ptr dd, const View& a, const View& b, add_ptr carry_in, Add* carry_out) {
    // The sum has the width of a, and b must be at least as wide. Overflow shows only in the
    // carry: in 3 bits, 3 + 6 gives the sum 001 and a carry of TRUE, that is 1 + 8.
    Bits sum(dd);
    // The caller keeps its own reference to carry_in, so the running carry starts from a
    // duplicate.
    Add carry(dd, add_dup(carry_in));
    for (size_t i = 0; i < a.size(); ++i) {
        Add x(dd, add_xor(dd, a[i], b[i]));
        sum.push(add_xor(dd, x.get(), carry.get()));
        Add both(dd, add_and(dd, a[i], b[i]));
        Add propagated(dd, add_and(dd, x.get(), carry.get()));
        // A carry leaves this position when both bits are set, or when exactly one is and a carry
        // came in. It is replaced last because the sum bit and the propagated term read the
        // incoming carry.
        carry = Add(dd, add_or(dd, both.get(), propagated.get()));
    }
    if (carry_out != nullptr) {
        *carry_out = std::move(carry);
    }
    return sum;
}

Bits plus(DDMgr_ptr dd, const View& a, const View& b) {
    Add zero(dd, add_false(dd));
    return adder(dd, a, b, zero.get(), nullptr);
}

// Computes a + not b + 1, which is a - b modulo 2^n. In 3 bits, 2 - 3 becomes 010 + 100 + 1 = 111,
// which reads as 7 unsigned or -1 signed.
Bits minus(DDMgr_ptr dd, const View& a, const View& b) {
    Bits not_b = negated(dd, b);
    Add one(dd, add_true(dd));
    return adder(dd, a, view(not_b), one.get(), nullptr);
}

// a <= b, unsigned: the carry of b + not a + 1.
add_ptr unsigned_less_equal(DDMgr_ptr dd, const View& a, const View& b) {
    // The sum equals 2^n + b - a, so it carries out exactly when b >= a. In 3 bits with a = 5, b =
    // 6 gives 6 + 2 + 1 = 9 and a carry, while b = 3 gives 6 and none.
    Bits not_a = negated(dd, a);
    Add one(dd, add_true(dd));
    // The carry holder starts with null because the adder swaps its result in. The sum bits are
    // not needed and are released on return.
    Add carry(dd, nullptr);
    Bits sum = adder(dd, b, view(not_a), one.get(), &carry);
    return carry.take();
}

// a < b, unsigned: the carry of not a + b.
add_ptr unsigned_less(DDMgr_ptr dd, const View& a, const View& b) {
    // The sum equals 2^n - 1 + b - a, so without the extra 1 equal operands just miss the carry:
    // in 3 bits, a = b = 5 gives 2 + 5 = 7, below 8.
    Bits not_a = negated(dd, a);
    Add zero(dd, add_false(dd));
    Add carry(dd, nullptr);
    Bits sum = adder(dd, view(not_a), b, zero.get(), &carry);
    return carry.take();
}

enum class Comparison { Less, LessEqual, Greater, GreaterEqual };

add_ptr compare_unsigned(DDMgr_ptr dd, Comparison comparison, const View& a, const View& b) {
    switch (comparison) {
    case Comparison::Less:
        return unsigned_less(dd, a, b);
    case Comparison::LessEqual:
        return unsigned_less_equal(dd, a, b);
    // Greater and greater-or-equal reuse the same two circuits with the operands exchanged.
    case Comparison::Greater:
        return unsigned_less(dd, b, a);
    case Comparison::GreaterEqual:
        return unsigned_less_equal(dd, b, a);
    }
    return nullptr;
}

// The signed comparison is the unsigned one with the sign bits exchanged.
add_ptr compare_signed(DDMgr_ptr dd, Comparison comparison, const View& a, const View& b) {
    // Operands of equal sign are unaffected, and they already compare correctly as unsigned words.
    // With different signs the negative one receives the clear top bit and becomes the smaller: -1
    // < 1 in 2 bits turns 11 and 01 into 01 and 11, and 1 < 3 holds. Both words need at least one
    // bit.
    View a_swapped = a;
    View b_swapped = b;
    std::swap(a_swapped.back(), b_swapped.back());
    return compare_unsigned(dd, comparison, a_swapped, b_swapped);
}

AddArray_ptr one_element(add_ptr add) {
    return AddArray_from_add(add);
}

add_ptr equal(DDMgr_ptr dd, const View& a, const View& b) {
    Add result(dd, add_true(dd));
    // Once the result is the FALSE leaf no further bit can change it, so the loop stops. Words
    // without bits compare as equal.
    for (size_t i = 0; i < a.size() && !add_is_false(dd, result.get()); ++i) {
        Add same(dd, add_iff(dd, a[i], b[i]));
        result = Add(dd, add_and(dd, result.get(), same.get()));
    }
    return result.take();
}

add_ptr not_equal(DDMgr_ptr dd, const View& a, const View& b) {
    Add result(dd, add_false(dd));
    for (size_t i = 0; i < a.size(); ++i) {
        Add differ(dd, add_xor(dd, a[i], b[i]));
        result = Add(dd, add_or(dd, result.get(), differ.get()));
    }
    return result.take();
}

// The result is TRUE where at least one bit is set, which the division code uses as its test for a
// nonzero word. An empty view gives FALSE.
add_ptr disjunction(DDMgr_ptr dd, const View& a) {
    Add result(dd, add_false(dd));
    for (size_t i = a.size(); i-- > 0;) {
        result = Add(dd, add_or(dd, a[i], result.get()));
    }
    return result.take();
}

// Each bit becomes ite(divisor is not zero, bit, FAILURE "Division by zero").
AddArray_ptr guard_division(DDMgr_ptr dd, const View& divisor, Bits& bits) {
    // The divisor may be zero under some variable assignments and not under others, so the choice
    // is built into each bit and not made once for the whole word. The incoming bits are given up
    // by the final release.
    Add nonzero(dd, disjunction(dd, divisor));
    Add failure(dd, failure_leaf(dd, DIVISION_BY_ZERO, FAILURE_DIV_BY_ZERO));
    for (int i = 0; i < bits.size(); ++i) {
        bits.set(i, add_ifthenelse(dd, nonzero.get(), bits[i], failure.get()));
    }
    return bits.release();
}

// Restoring division; the quotient and the remainder.
std::pair<Bits, Bits> unsigned_division(DDMgr_ptr dd, const View& a, const View& b) {
    int n = (int)a.size();
    // The remainder starts at zero and takes in the dividend from its top bit down. Dividing 7 by
    // 2 in 3 bits, it becomes 1 (does not fit), 3 (fits, leaving 1) and 3 again (fits, leaving 1),
    // so the quotient is 011 and the remainder 1.
    Bits remainder = constant_word(dd, 0, n);
    Bits quotient = constant_word(dd, 0, n);
    for (int i = n - 1; i >= 0; --i) {
        // No set bit is lost by this shift: the remainder never exceeds the value of the dividend
        // bits taken in so far, which fits in n bits.
        remainder.shift_in(add_dup(a[(size_t)i]));
        // For a zero divisor this test holds in every round, so the quotient bits are all set. The
        // callers replace them through guard_division.
        Add fits(dd, unsigned_less_equal(dd, b, view(remainder)));
        quotient.set(i, add_dup(fits.get()));
        Bits subtrahend(dd);
        for (int k = 0; k < n; ++k) {
            // Masking the divisor with the test subtracts either b or zero, so a single
            // subtraction covers both outcomes.
            subtrahend.push(add_and(dd, b[(size_t)k], fits.get()));
        }
        remainder = minus(dd, view(remainder), view(subtrahend));
    }
    return std::make_pair(std::move(quotient), std::move(remainder));
}

// Signed division truncating toward zero, the remainder with the dividend's sign.
std::pair<Bits, Bits> signed_division(DDMgr_ptr dd, const View& a, const View& b) {
    int n = (int)a.size();
    add_ptr dividend_sign = a.back();
    add_ptr divisor_sign = b.back();
    // The remainder starts as n copies of the dividend's sign, which makes the bits shifted in
    // later read as a sign-extended prefix of the dividend.
    Bits remainder(dd);
    for (int k = 0; k < n; ++k) {
        remainder.push(add_dup(dividend_sign));
    }
    Bits quotient = constant_word(dd, 0, n);
    for (int j = n - 1; j >= 0; --j) {
        remainder.shift_in(add_dup(a[(size_t)j]));
        // Both candidates are built because the sign comparison that chooses between them can
        // depend on the variables.
        Bits sum = plus(dd, view(remainder), b);
        Bits difference = minus(dd, view(remainder), b);
        // Subtract when the partial remainder and the divisor have the same sign, else add.
        Add same(dd, add_iff(dd, remainder[n - 1], divisor_sign));
        Bits trial(dd);
        for (int k = 0; k < n; ++k) {
            trial.push(add_ifthenelse(dd, same.get(), difference[k], sum[k]));
        }
        // Keep the step when the sign did not change, or when the partial remainder became zero
        // with no set dividend bits left.
        View rest = view(trial);
        // The dividend bits below j have not been shifted in yet. For -7 / 2 in 4 bits (1001), the
        // trial at j = 2 is -2 + 2 = 0, but 01 is still to come, so the step is refused. The
        // rounds for j = 1 and j = 0 then both keep their steps, giving magnitude 3 and remainder
        // -1.
        rest.insert(rest.end(), a.begin(), a.begin() + j);
        Add nonzero(dd, disjunction(dd, rest));
        Add zero(dd, add_not(dd, nonzero.get()));
        Add sign_kept(dd, add_iff(dd, remainder[n - 1], trial[n - 1]));
        Add keep(dd, add_or(dd, sign_kept.get(), zero.get()));
        quotient.set(j, add_dup(keep.get()));
        for (int k = 0; k < n; ++k) {
            // A refused step leaves the partial remainder as it was before the addition or
            // subtraction. The signs used in the tests above were read before this loop overwrites
            // them.
            remainder.set(k, add_ifthenelse(dd, keep.get(), trial[k], remainder[k]));
        }
    }
    // The loop has built the magnitude of the quotient, which is negated when the operand signs
    // differ: -7 / 2 turns 0011 into 1101, which is -3. In 4 bits, -8 / -1 has magnitude 8, stored
    // as 1000, and so wraps to -8.
    Bits zero_word = constant_word(dd, 0, n);
    Bits negated_quotient = minus(dd, view(zero_word), view(quotient));
    Add same_signs(dd, add_iff(dd, dividend_sign, divisor_sign));
    for (int j = 0; j < n; ++j) {
        quotient.set(j, add_ifthenelse(dd, same_signs.get(), quotient[j], negated_quotient[j]));
    }
    return std::make_pair(std::move(quotient), std::move(remainder));
}

// A shift or rotation amount: a word (several elements, or one TRUE or FALSE leaf) or an
// integer (one ADD with NUMBER leaves).
struct Amount {
    DDMgr_ptr dd;
    View bits;
    bool is_word;
    uint64_t max; // the largest amount it can have

    Amount(DDMgr_ptr dd, const AddArray_ptr s) : dd(dd), bits(view(s)) {
        add_ptr first = bits[0];
        // A single element counts as a word only when it is a constant TRUE or FALSE leaf; any
        // other single ADD is treated as an integer.
        is_word = bits.size() > 1 || add_is_true(dd, first) || add_is_false(dd, first);
        if (!is_word) {
            max = INTEGER_AMOUNT_MAX;
        } else if (bits.size() >= 63) {
            max = UINT64_MAX;
        } else {
            // A 3-bit amount can reach 7. Widths from 63 up take the branch above, which keeps
            // this shift count within the 64-bit type.
            max = (((uint64_t)1) << bits.size()) - 1;
        }
    }

    // s = k.
    add_ptr equals(uint64_t k) const {
        // A word is compared bit by bit with the constant k, while an integer is compared leaf by
        // leaf with a number. In both cases the caller owns the resulting test.
        if (is_word) {
            Bits word = constant_word(dd, k, (int)bits.size());
            return equal(dd, bits, view(word));
        }
        Add leaf(dd, number_leaf(dd, (int)k));
        return add_apply(dd, node_equal, bits[0], leaf.get());
    }

    // The value of a shift by an amount out of [0, n]: fill inside, the FAILURE beyond.
    add_ptr default_value(int n, add_ptr fill, const char* message) const {
        // A word amount too narrow to exceed n needs no range test: a 2-bit amount reaches at most
        // 3, so shifting a 4-bit operand cannot fail. This also ensures that n fits in the limit
        // word built below.
        if (is_word && (uint64_t)n >= max) {
            return add_dup(fill);
        }
        Add failure(dd, failure_leaf(dd, message, FAILURE_UNSPECIFIED));
        Add in_range(dd, nullptr);
        if (is_word) {
            Bits limit = constant_word(dd, (uint64_t)n, (int)bits.size());
            in_range = Add(dd, unsigned_less_equal(dd, bits, view(limit)));
        } else {
            // An integer amount can be negative, so it is checked against both ends. The amount n
            // itself is in range and yields only fill.
            Add zero(dd, number_leaf(dd, 0));
            Add limit(dd, number_leaf(dd, n));
            Add above_zero(dd, add_apply(dd, node_ge, bits[0], zero.get()));
            Add below_limit(dd, add_apply(dd, node_le, bits[0], limit.get()));
            in_range = Add(dd, add_and(dd, above_zero.get(), below_limit.get()));
        }
        return add_ifthenelse(dd, in_range.get(), fill, failure.get());
    }
};

// The tests s = k for k = 0 to last.
Bits amount_tests(const Amount& amount, int last) {
    Bits tests(amount.dd);
    for (int k = 0; k <= last; ++k) {
        tests.push(amount.equals((uint64_t)k));
    }
    return tests;
}

// Caps k at the largest amount the operand can have, so no test is built for a constant that would
// not fit in the amount's width.
int min_amount(const Amount& amount, int k) {
    return (uint64_t)k < amount.max ? k : (int)amount.max;
}

enum class ShiftKind { Left, UnsignedRight, SignedRight };

AddArray_ptr shift(DDMgr_ptr dd, const AddArray_ptr operand, const AddArray_ptr s, ShiftKind kind) {
    View a = view(operand);
    int n = (int)a.size();
    Amount amount(dd, s);
    // The vacated positions take the sign bit in a signed right shift and FALSE otherwise. The
    // operand must have at least one bit when its sign is read.
    Add fill(dd, kind == ShiftKind::SignedRight ? add_dup(a.back()) : add_false(dd));
    Add outside(dd, amount.default_value(n, fill.get(),
                                         kind == ShiftKind::Left ? LEFT_SHIFT_OUT_OF_RANGE
                                                                 : RIGHT_SHIFT_OUT_OF_RANGE));
    // The tests are built once and shared by all result bits. Amounts from n up need none, because
    // the default value covers them.
    Bits tests = amount_tests(amount, min_amount(amount, n - 1));
    Bits result(dd);
    for (int i = 0; i < n; ++i) {
        Add value(dd, add_dup(outside.get()));
        // This is the largest amount for which the source index stays inside the operand. For n =
        // 4, bit 1 of a left shift can come from a[1] or a[0], so last is 1. Larger amounts fall
        // through to the default, which is the fill up to n and the failure beyond.
        int last = min_amount(amount, kind == ShiftKind::Left ? i : n - 1 - i);
        // The chain is built from the inside out, so the test for amount 0 ends up outermost. The
        // tests exclude one another, so the value does not depend on this nesting.
        for (int k = last; k >= 0; --k) {
            add_ptr source = kind == ShiftKind::Left ? a[(size_t)(i - k)] : a[(size_t)(i + k)];
            value = Add(dd, add_ifthenelse(dd, tests[k], source, value.get()));
        }
        result.push(value.take());
    }
    return result.release();
}

AddArray_ptr rotate(DDMgr_ptr dd, const AddArray_ptr operand, const AddArray_ptr s, bool left) {
    View a = view(operand);
    int n = (int)a.size();
    Amount amount(dd, s);
    // Amounts from 0 to n are accepted, n being a full turn that gives the operand back. When a
    // word amount cannot exceed n, the tests cover all its values and the failure leaf is not
    // selected.
    int last = amount.is_word ? min_amount(amount, n) : n;
    Add failure(dd, failure_leaf(dd, ROTATE_OUT_OF_RANGE, FAILURE_UNSPECIFIED));
    Bits tests = amount_tests(amount, last);
    Bits result(dd);
    for (int i = 0; i < n; ++i) {
        Add value(dd, add_dup(failure.get()));
        for (int k = last; k >= 0; --k) {
            // A left rotation by k moves bit i - k to position i. Adding n before the second
            // remainder is needed because % keeps a negative sign in C++: with n = 4, i = 0 and k
            // = 1 the source is (-1 + 4) % 4 = 3.
            int source = left ? ((i - k) % n + n) % n : (i + k) % n;
            value = Add(dd, add_ifthenelse(dd, tests[k], a[(size_t)source], value.get()));
        }
        result.push(value.take());
    }
    return result.release();
}

AddArray_ptr extend(DDMgr_ptr dd, const AddArray_ptr a, int count, bool is_signed) {
    AddArray_ptr result = AddArray_duplicate(a);
    int n = AddArray_get_size(a);
    for (int i = 0; i < count; ++i) {
        // The sign is read at n - 1, the top bit of a, and not from the growing result. A count of
        // 0 yields a plain copy.
        AddArray_set_n(result, n + i,
                       is_signed ? add_dup(AddArray_get_n(a, n - 1)) : add_false(dd));
    }
    return result;
}

AddArray_ptr resize(DDMgr_ptr dd, const AddArray_ptr a, const AddArray_ptr m, bool is_signed) {
    int n = AddArray_get_size(a);
    int width = number_of_leaf(dd, AddArray_get_add(m));
    if (width >= n) {
        return extend(dd, a, width - n, is_signed);
    }
    AddArray_ptr result = AddArray_create(width);
    // A signed word that shrinks keeps its sign bit and its lowest width - 1 bits, so the width
    // must be at least 1. Going from 4 to 3 bits, 1010 (-6) becomes 110 (-2), while the unsigned
    // form just keeps the low bits 010.
    int kept = is_signed ? width - 1 : width;
    for (int i = 0; i < kept; ++i) {
        AddArray_set_n(result, i, add_dup(AddArray_get_n(a, i)));
    }
    if (is_signed) {
        AddArray_set_n(result, width - 1, add_dup(AddArray_get_n(a, n - 1)));
    }
    return result;
}

} // namespace

AddArray_ptr AddArray_word_plus(DDMgr_ptr dd, const AddArray_ptr a, const AddArray_ptr b) {
    return plus(dd, view(a), view(b)).release();
}

AddArray_ptr AddArray_word_minus(DDMgr_ptr dd, const AddArray_ptr a, const AddArray_ptr b) {
    return minus(dd, view(a), view(b)).release();
}

// Subtracts from zero, so the most negative word maps to itself: in 3 bits, 000 + 011 + 1 is 100
// again.
AddArray_ptr AddArray_word_unary_minus(DDMgr_ptr dd, const AddArray_ptr a) {
    Bits zero = constant_word(dd, 0, AddArray_get_size(a));
    return minus(dd, view(zero), view(a)).release();
}

AddArray_ptr AddArray_word_times(DDMgr_ptr dd, const AddArray_ptr a, const AddArray_ptr b) {
    View x = view(a);
    View y = view(b);
    int n = (int)x.size();
    Bits result(dd);
    for (int i = 0; i < n; ++i) {
        // The first partial product, x[0] times y, fills all n positions, so the rows that follow
        // have a value to add to.
        result.push(add_and(dd, x[0], y[(size_t)i]));
    }
    for (int j = 1; j < n; ++j) {
        Add carry(dd, add_false(dd));
        // Row j starts at position j and stops at n - 1, so the product is taken modulo 2^n and
        // the last carry of each row is dropped. In 3 bits, 3 * 3 starts with 011, adds 110 and
        // leaves 001, which is 9 - 8.
        for (int k = 0; k <= n - 1 - j; ++k) {
            Add partial(dd, add_and(dd, x[(size_t)j], y[(size_t)k]));
            add_ptr current = result[j + k];
            Add half(dd, add_xor(dd, current, partial.get()));
            Add both(dd, add_and(dd, current, partial.get()));
            Add propagated(dd, add_and(dd, half.get(), carry.get()));
            // The sum bit must be formed before the next line replaces the carry it reads. It is
            // stored last because current is only borrowed from result and set releases it.
            add_ptr sum = add_xor(dd, half.get(), carry.get());
            carry = Add(dd, add_or(dd, both.get(), propagated.get()));
            result.set(j + k, sum);
        }
    }
    return result.release();
}

AddArray_ptr AddArray_word_unsigned_divide(DDMgr_ptr dd, const AddArray_ptr a,
                                           const AddArray_ptr b) {
    // The division borrows its operands, so b can be viewed again afterwards for the zero test.
    // The unused half of the pair is released on return.
    std::pair<Bits, Bits> division = unsigned_division(dd, view(a), view(b));
    return guard_division(dd, view(b), division.first);
}

AddArray_ptr AddArray_word_unsigned_mod(DDMgr_ptr dd, const AddArray_ptr a, const AddArray_ptr b) {
    std::pair<Bits, Bits> division = unsigned_division(dd, view(a), view(b));
    return guard_division(dd, view(b), division.second);
}

AddArray_ptr AddArray_word_signed_divide(DDMgr_ptr dd, const AddArray_ptr a, const AddArray_ptr b) {
    std::pair<Bits, Bits> division = signed_division(dd, view(a), view(b));
    return guard_division(dd, view(b), division.first);
}

AddArray_ptr AddArray_word_signed_mod(DDMgr_ptr dd, const AddArray_ptr a, const AddArray_ptr b) {
    std::pair<Bits, Bits> division = signed_division(dd, view(a), view(b));
    return guard_division(dd, view(b), division.second);
}

AddArray_ptr AddArray_word_equal(DDMgr_ptr dd, const AddArray_ptr a, const AddArray_ptr b) {
    return one_element(equal(dd, view(a), view(b)));
}

AddArray_ptr AddArray_word_not_equal(DDMgr_ptr dd, const AddArray_ptr a, const AddArray_ptr b) {
    return one_element(not_equal(dd, view(a), view(b)));
}

AddArray_ptr AddArray_word_unsigned_less(DDMgr_ptr dd, const AddArray_ptr a, const AddArray_ptr b) {
    return one_element(compare_unsigned(dd, Comparison::Less, view(a), view(b)));
}

AddArray_ptr AddArray_word_unsigned_less_equal(DDMgr_ptr dd, const AddArray_ptr a,
                                               const AddArray_ptr b) {
    return one_element(compare_unsigned(dd, Comparison::LessEqual, view(a), view(b)));
}

AddArray_ptr AddArray_word_unsigned_greater(DDMgr_ptr dd, const AddArray_ptr a,
                                            const AddArray_ptr b) {
    return one_element(compare_unsigned(dd, Comparison::Greater, view(a), view(b)));
}

AddArray_ptr AddArray_word_unsigned_greater_equal(DDMgr_ptr dd, const AddArray_ptr a,
                                                  const AddArray_ptr b) {
    return one_element(compare_unsigned(dd, Comparison::GreaterEqual, view(a), view(b)));
}

AddArray_ptr AddArray_word_signed_less(DDMgr_ptr dd, const AddArray_ptr a, const AddArray_ptr b) {
    // Exchanging the sign bits happens on copies of the pointer lists, so the operand arrays stay
    // as they are.
    return one_element(compare_signed(dd, Comparison::Less, view(a), view(b)));
}

AddArray_ptr AddArray_word_signed_less_equal(DDMgr_ptr dd, const AddArray_ptr a,
                                             const AddArray_ptr b) {
    return one_element(compare_signed(dd, Comparison::LessEqual, view(a), view(b)));
}

AddArray_ptr AddArray_word_signed_greater(DDMgr_ptr dd, const AddArray_ptr a,
                                          const AddArray_ptr b) {
    return one_element(compare_signed(dd, Comparison::Greater, view(a), view(b)));
}

AddArray_ptr AddArray_word_signed_greater_equal(DDMgr_ptr dd, const AddArray_ptr a,
                                                const AddArray_ptr b) {
    return one_element(compare_signed(dd, Comparison::GreaterEqual, view(a), view(b)));
}

AddArray_ptr AddArray_word_left_shift(DDMgr_ptr dd, const AddArray_ptr a, const AddArray_ptr s) {
    return shift(dd, a, s, ShiftKind::Left);
}

AddArray_ptr AddArray_word_unsigned_right_shift(DDMgr_ptr dd, const AddArray_ptr a,
                                                const AddArray_ptr s) {
    return shift(dd, a, s, ShiftKind::UnsignedRight);
}

AddArray_ptr AddArray_word_signed_right_shift(DDMgr_ptr dd, const AddArray_ptr a,
                                              const AddArray_ptr s) {
    return shift(dd, a, s, ShiftKind::SignedRight);
}

AddArray_ptr AddArray_word_left_rotate(DDMgr_ptr dd, const AddArray_ptr a, const AddArray_ptr s) {
    return rotate(dd, a, s, true);
}

AddArray_ptr AddArray_word_right_rotate(DDMgr_ptr dd, const AddArray_ptr a, const AddArray_ptr s) {
    return rotate(dd, a, s, false);
}

AddArray_ptr AddArray_word_ite(DDMgr_ptr dd, const AddArray_ptr c, const AddArray_ptr t,
                               const AddArray_ptr e) {
    int width = AddArray_get_size(t);
    // The width comes from t, and only element 0 of c is read. A one-element e, such as a single
    // FAILURE leaf, is repeated for each bit; otherwise e must be at least as wide as t.
    bool single_else = AddArray_get_size(e) == 1;
    Bits result(dd);
    for (int i = 0; i < width; ++i) {
        result.push(add_ifthenelse(dd, AddArray_get_add(c), AddArray_get_n(t, i),
                                   AddArray_get_n(e, single_else ? 0 : i)));
    }
    return result.release();
}

AddArray_ptr AddArray_word_bit_selection(DDMgr_ptr dd, const AddArray_ptr a, const AddArray_ptr r) {
    node_ptr range = add_get_leaf(dd, AddArray_get_add(r));
    int high = node_get_int(car(range));
    int low = node_get_int(cdr(range));
    // Both ends are included, so high 5 and low 2 give four bits, with a[2] as the new bit 0. The
    // range must satisfy low <= high and high must be below the size of a.
    AddArray_ptr result = AddArray_create(high - low + 1);
    for (int i = low; i <= high; ++i) {
        AddArray_set_n(result, i - low, add_dup(AddArray_get_n(a, i)));
    }
    return result;
}

AddArray_ptr AddArray_word_signed_extend(DDMgr_ptr dd, const AddArray_ptr a, const AddArray_ptr k) {
    return extend(dd, a, number_of_leaf(dd, AddArray_get_add(k)), true);
}

AddArray_ptr AddArray_word_unsigned_extend(DDMgr_ptr dd, const AddArray_ptr a,
                                           const AddArray_ptr k) {
    return extend(dd, a, number_of_leaf(dd, AddArray_get_add(k)), false);
}

AddArray_ptr AddArray_word_signed_resize(DDMgr_ptr dd, const AddArray_ptr a, const AddArray_ptr m) {
    return resize(dd, a, m, true);
}

AddArray_ptr AddArray_word_unsigned_resize(DDMgr_ptr dd, const AddArray_ptr a,
                                           const AddArray_ptr m) {
    return resize(dd, a, m, false);
}

AddArray_ptr AddArray_word_concatenation(DDMgr_ptr, const AddArray_ptr a, const AddArray_ptr b) {
    int low = AddArray_get_size(b);
    // The copy of b already holds its own references, so only the bits of a are duplicated while
    // they are appended above it. The widths may differ: a 2-bit a and a 3-bit b give 5 bits, with
    // a[0] at index 3.
    AddArray_ptr result = AddArray_duplicate(b);
    for (int i = 0; i < AddArray_get_size(a); ++i) {
        AddArray_set_n(result, low + i, add_dup(AddArray_get_n(a, i)));
    }
    return result;
}
