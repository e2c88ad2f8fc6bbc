// Bit-string operations on non-negative integral QNumbers (bit-vector values).
#ifndef ZENTROV_UTILS_BVNUMBER_H
#define ZENTROV_UTILS_BVNUMBER_H

#include "zentrov/utils/qnumber.h"

namespace zent {

// Outputs are written by QNumber assignment, so a big output stays big.
class BVNumber {
public:
    using word_op = long (*)(long, long);
    using gmp_op = void (*)(mpz_ptr, mpz_srcptr, mpz_srcptr);

    static QNumber pow2(unsigned long n);
    static void pow2(unsigned long n, QNumber& out);
    static void bit_left_shift(const QNumber& x, unsigned long n, QNumber& out);
    static void bit_right_shift(const QNumber& x, unsigned long n, QNumber& out);
    static QNumber bit_right_shift(const QNumber& x, unsigned long n);
    static bool test_bit(const QNumber& x, unsigned long i);
    static void set_bit(QNumber& x, unsigned long i, bool v);
    // Zero bits above the highest set bit of x in a w-bit word.
    static unsigned long count_leading_zeros(const QNumber& x, unsigned long w);
    // Keeps the lowest w bits of x.
    static void trim(QNumber& x, unsigned long w);
    static QNumber twos_complement(const QNumber& x, unsigned long w);
    // out = 2^w - x, or 0 for x = 0.
    static void neg(unsigned long w, const QNumber& x, QNumber& out);
    static void bit_op(const QNumber& x, const QNumber& y, word_op op, gmp_op gop, QNumber& out);
    static long bit_and_l(long a, long b) { return a & b; }
    static long bit_or_l(long a, long b) { return a | b; }
    static long bit_xor_l(long a, long b) { return a ^ b; }
    // Lowest set bit of a at or above start, or -1.
    static long scan_bit_1_l(long a, unsigned long start);

private:
    // out = z, in the small form when z fits it.
    static void assign_integer(QNumber& out, mpz_srcptr z);
    // out = z in the big form.
    static void assign_big(QNumber& out, mpz_srcptr z);
};

} // namespace zent

#endif
