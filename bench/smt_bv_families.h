#ifndef BENCH_SMT_BV_FAMILIES_H
#define BENCH_SMT_BV_FAMILIES_H

// Generated QF_BV families on which SMT solvers are compared as programs:
// a multiplication denied against its shift-and-add sum, unsigned division
// denied against its definition by multiplication and remainder, long
// literals and wide repetitions. The same arguments give the same text on
// every machine.

#include <cstdint>
#include <string>

namespace bench {
namespace bv_families {

inline std::string bv_sort(unsigned w) {
    return "(_ BitVec " + std::to_string(w) + ")";
}

inline std::string bv_const(std::uint64_t value, unsigned w) {
    return "(_ bv" + std::to_string(value) + " " + std::to_string(w) + ")";
}

// (bvmul a b) differs from the sum over i of a's bit i times b shifted left
// by i, added from bit 0 up: unsatisfiable.
inline std::string mul_shift_add(unsigned w) {
    std::string sum;
    for (unsigned i = 0; i < w; ++i) {
        const std::string bit = std::to_string(i);
        const std::string row = "(ite (= ((_ extract " + bit + " " + bit + ") a) #b1) (bvshl b " +
                                bv_const(i, w) + ") " + bv_const(0, w) + ")";
        sum = i == 0 ? row : "(bvadd " + sum + " " + row + ")";
    }
    return "(set-logic QF_BV)\n(declare-fun a () " + bv_sort(w) + ")\n(declare-fun b () " +
           bv_sort(w) + ")\n(assert (not (= (bvmul a b) " + sum + ")))\n(check-sat)\n(exit)\n";
}

// For y other than 0, x = (bvudiv x y) * y + (bvurem x y) and the remainder
// is below y; denied: unsatisfiable.
inline std::string udiv_definition(unsigned w) {
    return "(set-logic QF_BV)\n(declare-fun x () " + bv_sort(w) + ")\n(declare-fun y () " +
           bv_sort(w) + ")\n(assert (not (=> (not (= y " + bv_const(0, w) +
           ")) (and (= x (bvadd (bvmul (bvudiv x y) y) (bvurem x y))) "
           "(bvult (bvurem x y) y)))))\n(check-sat)\n(exit)\n";
}

// x equals a literal of n digits (binary, or hexadecimal when hex):
// satisfiable. The digits come from a fixed 64-bit LCG.
inline std::string long_literal(std::size_t n, bool hex, std::uint64_t seed) {
    const unsigned w = static_cast<unsigned>(hex ? 4 * n : n);
    std::string digits;
    digits.reserve(n);
    std::uint64_t x = seed * 2862933555777941757ULL + 3037000493ULL;
    for (std::size_t i = 0; i < n; ++i) {
        x = x * 6364136223846793005ULL + 1442695040888963407ULL;
        digits += "0123456789abcdef"[(x >> 33) % (hex ? 16 : 2)];
    }
    return "(set-logic QF_BV)\n(declare-fun x () " + bv_sort(w) + ")\n(assert (= x #" +
           (hex ? "x" : "b") + digits + "))\n(check-sat)\n(exit)\n";
}

// n copies of an 8-bit x equal n copies of #xa5: satisfiable.
inline std::string wide_repeat(unsigned n) {
    const std::string r = "(_ repeat " + std::to_string(n) + ")";
    return "(set-logic QF_BV)\n(declare-fun x () (_ BitVec 8))\n(assert (= (" + r + " x) (" + r +
           " #xa5)))\n(check-sat)\n(exit)\n";
}

} // namespace bv_families
} // namespace bench

#endif
