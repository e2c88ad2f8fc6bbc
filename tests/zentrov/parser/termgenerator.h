// Random well-sorted terms over every sort that the SMT-LIB printer and
// reader share, for round trips through the two.
#ifndef TESTS_ZENTROV_PARSER_TERMGENERATOR_H
#define TESTS_ZENTROV_PARSER_TERMGENERATOR_H

#include "tests/zentrov/printer/printertesting.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/utils/qnumber.h"

#include <gmp.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace parsertesting {

using zent::DataType;
using zent::QNumber;
using zent::Term;
using zent::TermManager;

// Builds random terms from the top down: make chooses a leaf or a compound term of the wanted
// sort, and the builder of that sort calls make again for its arguments at a lower depth. Leaves
// are literals or constants created once in the constructor, so subterms can share them. All
// choices draw from one engine, and C++ leaves the evaluation order of function arguments open, so
// one seed may give other terms under another compiler. The enumerators index the per-sort tables,
// so SORT_COUNT must stay last.
enum Sort { BOOL, INT, REAL, BV8, BV32, ARRAY, FP32, FP64, ROUNDING, SORT_COUNT };

// Well-sorted random terms over a few constants and uninterpreted functions
// of every sort the reader and the printer share.
class TermGenerator {
public:
    // The sorts are filled in first, because the constants and function symbols below take theirs
    // from this table.
    TermGenerator(TermManager& tm, unsigned seed) : tm(tm), rng(seed) {
        types[BOOL] = tm.get_bool_type();
        types[INT] = tm.get_integer_type();
        types[REAL] = tm.get_rational_type();
        types[BV8] = tm.get_bv_type(8);
        types[BV32] = tm.get_bv_type(32);
        types[ARRAY] = tm.get_array_type(types[INT], types[INT]);
        // The two sizes are exponent and fraction bits without the sign: 8 + 23 + 1 = 32, and 11 +
        // 52 + 1 = 64 for the next one.
        types[FP32] = tm.get_fp_type(8, 23);
        types[FP64] = tm.get_fp_type(11, 52);
        types[ROUNDING] = tm.get_fprounding_type();
        // One prefix for each sort, in the order of the enumerators; a new sort needs its prefix
        // at the same position.
        const char* names[SORT_COUNT] = {"p", "i", "r", "b", "w", "a", "f", "d", "m"};
        for (int s = 0; s < SORT_COUNT; ++s) {
            for (int k = 0; k < 2; ++k) {
                constants[s].push_back(
                    printertesting::constant(tm, names[s] + std::to_string(k), types[s]));
            }
        }
        // The quoted name needs bars in the printed text.
        constants[INT].push_back(printertesting::constant(tm, "odd name|x", types[INT]));
        // The second parameter is real, but make_int passes an integer term there, so applications
        // of g mix the two numeric sorts.
        int_fun = tm.make_symbol("g", tm.get_function_type({types[INT], types[REAL]}, types[INT]));
        bool_fun = tm.make_symbol("q", tm.get_function_type({types[BV8]}, types[BOOL]));
    }

    // The depth must not be negative, since only the test for exactly 0 is sure to end the
    // descent. Above 0, one call in four still stops early, which gives terms of uneven shape.
    const Term* make(Sort s, int depth) {
        if (depth == 0 || below(4) == 0) {
            return leaf(s);
        }
        // Lowered once here, so the builders hand their depth on unchanged.
        --depth;
        switch (s) {
        case BOOL:
            return make_bool(depth);
        case INT:
            return make_int(depth);
        case REAL:
            return make_real(depth);
        case BV8:
            return make_bv8(depth);
        case BV32:
            // The widths must add up to 32: two 8-bit terms make 16 bits, and an 8-bit term
            // extended by 8 makes the other 16.
            return below(2)
                       ? tm.make_bv_concat(tm.make_bv_concat(make(BV8, depth), make(BV8, depth)),
                                           tm.make_bv_sign_extend(8, make(BV8, depth)))
                       : tm.make_bv_add(make(BV32, depth), make(BV32, depth));
        case ARRAY:
            return below(2)
                       ? tm.make_array_write(make(ARRAY, depth), make(INT, depth), make(INT, depth))
                       : tm.make_array_const(types[ARRAY], make(INT, depth));
        case FP32:
            return make_fp(depth);
        case FP64:
            // Doubles come only from widening a 32-bit float, while make_fp narrows doubles back,
            // so the two sorts can nest in each other.
            return tm.make_fp_cast(11, 52, make(ROUNDING, depth), make(FP32, depth));
        // Rounding modes have no compound form here.
        default:
            return leaf(s);
        }
    }

    Sort any_sort() { return static_cast<Sort>(below(SORT_COUNT)); }

private:
    // Gives a value from 0 to n - 1; n must not be 0, as the remainder would be undefined.
    unsigned below(unsigned n) { return rng() % n; }

    // Two draws in three take a named constant, the third a literal of the sort where there is
    // one.
    const Term* leaf(Sort s) {
        unsigned pick = below(3);
        if (pick < 2) {
            return constants[s][below(static_cast<unsigned>(constants[s].size()))];
        }
        switch (s) {
        case BOOL:
            return below(2) ? tm.make_true() : tm.make_false();
        case INT:
            // The cast to a signed type comes before the subtraction, which would wrap around in
            // unsigned arithmetic. The range is -1000 to 1000.
            return tm.make_number(static_cast<long>(below(2001)) - 1000);
        case REAL:
            // Numerators run from -100 to 100 and denominators from 1 to 9, so the denominator is
            // never zero.
            return tm.make_number(
                QNumber(static_cast<long>(below(201)) - 100, static_cast<long>(below(9)) + 1));
        case BV8:
            return tm.make_bv_number(static_cast<int>(below(256)), 8);
        case BV32:
            return tm.make_bv_number(QNumber(static_cast<long>(rng())), 32);
        case FP32:
            return fp_number(8, 23);
        case FP64:
            return fp_number(11, 52);
        case ROUNDING: {
            const Term* modes[] = {tm.make_fprounding_even(), tm.make_fprounding_zero(),
                                   tm.make_fprounding_plus_inf(), tm.make_fprounding_minus_inf()};
            return modes[below(4)];
        }
        // Arrays get no literal as a leaf and fall back to their first constant.
        default:
            return constants[s][0];
        }
    }

    // A random pattern; NaNs become the default NaN.
    const Term* fp_number(unsigned long e, unsigned long m) {
        // One draw in five gives a NaN, one an infinity of either sign, and three a finite bit
        // pattern.
        switch (below(5)) {
        case 0:
            return tm.make_fp_nan(e, m);
        case 1:
            return below(2) ? tm.make_fp_plus_inf(e, m) : tm.make_fp_minus_inf(e, m);
        default: {
            // Widened before the shift, so that the upper half is not lost where the engine's
            // result type has 32 bits.
            std::uint64_t bits = (std::uint64_t(rng()) << 32) | rng();
            std::uint64_t width = e + m + 1;
            // Shifting a 64-bit value by 64 is undefined, so the full mask for doubles is written
            // out; for 32 bits the mask is 2^32 - 1.
            bits &= width == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << width) - 1;
            // Exponent all ones: an infinity or a NaN; keep the finite values.
            std::uint64_t exponent = (bits >> m) & ((std::uint64_t(1) << e) - 1);
            if (exponent == (std::uint64_t(1) << e) - 1) {
                // Clearing the top exponent bit is enough. With e = 8 and m = 23 this is bit 30,
                // and the exponent drops from 255 to 127; sign and fraction stay as drawn.
                bits &= ~(std::uint64_t(1) << (m + e - 1));
            }
            mpz_t z;
            mpz_init(z);
            // Reads the pattern as one 8-byte word in the machine's own byte order, which gives a
            // non-negative integer for the whole 64-bit range.
            mpz_import(z, 1, 1, sizeof bits, 0, 0, &bits);
            mpz_t one;
            mpz_init_set_ui(one, 1);
            QNumber value(z, one);
            mpz_clear(z);
            mpz_clear(one);
            return tm.make_fp_bits_number(value, e, m);
        }
        }
    }

    const Term* make_bool(int depth) {
        switch (below(14)) {
        case 0:
            return tm.make_not(make(BOOL, depth));
        case 1:
            return tm.make_and(make(BOOL, depth), make(BOOL, depth));
        case 2:
            return tm.make_or(make(BOOL, depth), make(BOOL, depth));
        case 3:
            return tm.make_iff(make(BOOL, depth), make(BOOL, depth));
        case 4:
            // Compares an integer with a real, so both numeric sorts meet in one atom.
            return tm.make_leq(make(INT, depth), make(REAL, depth));
        case 5:
            return tm.make_equal(make(INT, depth), make(INT, depth));
        case 6:
            return tm.make_bv_slt(make(BV8, depth), make(BV8, depth));
        case 7:
            return tm.make_bv_ule(make(BV32, depth), make(BV32, depth));
        case 8:
            return tm.make_equal(make(BV8, depth), make(BV8, depth));
        case 9:
            return tm.make_fp_lt(make(FP32, depth), make(FP32, depth));
        case 10:
            return below(2) ? tm.make_fp_isnan(make(FP32, depth))
                            : tm.make_fp_issubnormal(make(FP32, depth));
        case 11:
            return tm.make_uninterpreted_function(bool_fun, {make(BV8, depth)});
        case 12:
            return tm.make_equal(make(ARRAY, depth), make(ARRAY, depth));
        default:
            return tm.make_fp_equal(make(FP32, depth), make(FP32, depth));
        }
    }

    const Term* make_int(int depth) {
        switch (below(7)) {
        case 0:
            return tm.make_plus(make(INT, depth), make(INT, depth));
        case 1:
            // One factor is a leaf, which keeps the product small; it may be a constant as well as
            // a numeral, so the product need not be linear.
            return tm.make_times(leaf(INT), make(INT, depth));
        case 2:
            return tm.make_term_ite(make(BOOL, depth), make(INT, depth), make(INT, depth));
        case 3:
            return tm.make_uninterpreted_function(int_fun, {make(INT, depth), make(INT, depth)});
        case 4:
            return tm.make_array_read(make(ARRAY, depth), make(INT, depth));
        case 5:
            return tm.make_floor(make(REAL, depth));
        default:
            return tm.make_int_from_ubv(make(BV8, depth));
        }
    }

    const Term* make_real(int depth) {
        switch (below(3)) {
        case 0:
            return tm.make_plus(make(REAL, depth), make(INT, depth));
        case 1:
            return tm.make_times(make(REAL, depth), leaf(REAL));
        default:
            return tm.make_term_ite(make(BOOL, depth), make(REAL, depth), make(REAL, depth));
        }
    }

    const Term* make_bv8(int depth) {
        // Drawn before the case is chosen, as most cases take it for their first operand. Moving
        // it into the cases would change the terms a seed gives.
        const Term* a = make(BV8, depth);
        switch (below(14)) {
        case 0:
            return tm.make_bv_not(a);
        case 1:
            return tm.make_bv_and(a, make(BV8, depth));
        case 2:
            return tm.make_bv_xor(a, make(BV8, depth));
        case 3:
            return tm.make_bv_mul(a, make(BV8, depth));
        case 4:
            return tm.make_bv_sdiv(a, make(BV8, depth));
        case 5:
            return tm.make_bv_ashr(a, make(BV8, depth));
        case 6:
            // The concatenation has 16 bits, and bits 11 to 4 are the low half of a followed by
            // the high half of the other operand, 8 bits again.
            return tm.make_bv_extract(11, 4, tm.make_bv_concat(a, make(BV8, depth)));
        case 7:
            return tm.make_bv_zero_extend(4, tm.make_bv_extract(3, 0, a));
        case 8:
            return tm.make_bv_rotate_left(3, a);
        case 9:
            // The comparison yields a single bit, so 7 more restore the width of 8.
            return tm.make_bv_zero_extend(7, tm.make_bv_comp(a, make(BV8, depth)));
        case 10:
            return tm.make_term_ite(make(BOOL, depth), a, make(BV8, depth));
        case 11:
            return tm.make_int_to_bv(8, make(INT, depth));
        case 12:
            // Converts to 32 bits and keeps the lowest 8 to return to the wanted sort.
            return tm.make_bv_extract(
                7, 0, tm.make_fp_to_bv(32, make(ROUNDING, depth), make(FP32, depth)));
        default:
            return tm.make_bv_urem(a, make(BV8, depth));
        }
    }

    const Term* make_fp(int depth) {
        const Term* rm = make(ROUNDING, depth);
        switch (below(9)) {
        case 0:
            return tm.make_fp_add(rm, make(FP32, depth), make(FP32, depth));
        case 1:
            return tm.make_fp_div(rm, make(FP32, depth), make(FP32, depth));
        case 2:
            return tm.make_fp_neg(make(FP32, depth));
        case 3:
            return tm.make_fp_cast(8, 23, rm, make(FP64, depth));
        case 4:
            // A 32-bit integer can need more than the 24 significant bits of this format, so the
            // rounding mode can matter here; the 8-bit values of the next case fit exactly.
            return tm.make_fp_from_sbv(8, 23, rm, make(BV32, depth));
        case 5:
            return tm.make_fp_from_ubv(8, 23, rm, make(BV8, depth));
        case 6:
            // Takes the 32 bits as the pattern itself, sign, exponent and fraction, so no rounding
            // mode is passed.
            return tm.make_fp_from_ieeebv(8, 23, make(BV32, depth));
        case 7:
            return tm.make_term_ite(make(BOOL, depth), make(FP32, depth), make(FP32, depth));
        default:
            return tm.make_fp_mul(rm, make(FP32, depth), make(FP32, depth));
        }
    }

    // Held by reference: the manager must outlive the generator.
    TermManager& tm;
    std::mt19937 rng;
    const DataType* types[SORT_COUNT];
    // No entry may be empty, since leaf takes a remainder by the size and also reads the first
    // element.
    std::vector<const Term*> constants[SORT_COUNT];
    const zent::Symbol* int_fun;
    const zent::Symbol* bool_fun;
};

} // namespace parsertesting

#endif
