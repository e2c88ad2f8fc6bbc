// The translation of floating-point terms into bit-vector terms: a float is
// the bit-vector of its IEEE pattern (significand lowest, then the biased
// exponent, the sign on top), a rounding mode a 2-bit vector (0 nearest-even,
// 1 toward zero, 2 toward +inf, 3 toward -inf), an atom a Boolean term. The
// encodings come with side constraints that the caller asserts beside them.
#ifndef ZENTROV_THEORY_FP_FPBVENCODER_H
#define ZENTROV_THEORY_FP_FPBVENCODER_H

#include "zentrov/terms/symboltag.h"
#include "zentrov/terms/term.h"
#include "zentrov/utils/hashmap.h"
#include "zentrov/utils/ieeefloat.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace zent {

class TermManager;
class Logger;
class TerminationTest;

namespace fp {

class FpBvEncoder {
public:
    enum FpComp { LT = 0, LE = 1, EQ = 2 };

    // Terms of src are encoded into terms of dst; the two may be one manager.
    FpBvEncoder(TermManager* src, TermManager* dst);
    ~FpBvEncoder();
    FpBvEncoder(const FpBvEncoder&) = delete;
    FpBvEncoder& operator=(const FpBvEncoder&) = delete;

    // Not owned; an owned logger is deleted.
    void set_logger(Logger* logger);
    // Stored for the owner; no step polls it.
    void set_termination_test(TerminationTest* test) { termination_test_ = test; }
    void set_debug_flag(bool on) { debug_ = on; }
    TerminationTest* get_termination_test() const { return termination_test_; }

    // The encoding of t; the side constraints of this call replace the
    // contents of *side. A format narrower than exponent width 2 or
    // significand width 1 raises zent::Exception.
    const Term* get_bv_encoding(const Term* t, std::vector<const Term*>* side);
    const Term* get_cached(const Term* t) const;
    // Moves the bit-vector leaves made since the last call into out; false
    // (and out untouched) when there is none.
    bool get_new_bv_terms(std::vector<const Term*>& out);
    // Forgets the encodings of t and of every term encoded after it.
    void retract_upto(const Term* t);
    // The number of encodings made so far, and forgetting every encoding
    // made after that number was taken.
    std::size_t num_encoded() const { return encoded_.size(); }
    void retract_to(std::size_t n);

    // ---- Bit-level views of an encoded float ----
    const Term* enc_get_exponent(const IEEEFloat::format& f, const Term* x, bool normal);
    const Term* enc_get_mantissa(const IEEEFloat::format& f, const Term* x, bool hidden);
    const Term* enc_is_nan(const IEEEFloat::format& f, const Term* x);
    const Term* enc_is_inf(const IEEEFloat::format& f, const Term* x);
    const Term* enc_is_zero(const IEEEFloat::format& f, const Term* x);

    // ---- Builders ----
    const Term* enc_make_ite(const Term* c, const Term* a, const Term* b);
    const Term* enc_make_term_ite(const Term* c, const Term* a, const Term* b);
    const Term* enc_make_term_cond(const std::vector<const Term*>& conds,
                                   const std::vector<const Term*>& values);
    void debug_track_term(const Term* u, const char* label);

    // ---- Rounding and packing ----
    const Term* enc_do_rounding(const Term* rm, const IEEEFloat::format& f, const Term* nan,
                                const Term* inf, const Term* sign, const Term* exp,
                                const Term* mant, unsigned limit, bool extend);
    void enc_normalization_shift(const IEEEFloat::format& f, const Term*& exp, const Term*& mant,
                                 unsigned limit, bool extend);
    void enc_normalization_shift_const(const Term*& exp, const Term*& mant, unsigned limit);
    void enc_normalization_shift_linear(const Term*& exp, const Term*& mant, unsigned limit);
    void enc_normalization_shift_log(const Term*& exp, const Term*& mant);
    void enc_denormalization_shift(const IEEEFloat::format& f, const Term*& exp, const Term*& mant);
    void enc_round_mantissa(const Term* rm, const IEEEFloat::format& f, const Term* sign,
                            const Term*& exp, const Term*& mant, const Term*& correction,
                            bool extend);
    void enc_round_exponent(const IEEEFloat::format& f, const Term* nan, const Term* mant,
                            const Term*& exp, const Term*& inf, const Term*& correction);
    const Term* enc_pack_and_bias(const IEEEFloat::format& f, const Term* nan, const Term* inf,
                                  const Term* sign, const Term* exp, const Term* mant,
                                  const Term* correction);

private:
    using Encode = const Term* (FpBvEncoder::*)(const Term*);

    const Term* encode(const Term* u);
    const Term* enc(const Term* source) const;
    const Term* fresh_constant(const char* prefix, std::uint64_t& counter, const DataType* type);
    IEEEFloat::format format_of(const Term* t) const;
    void check_format(const IEEEFloat::format& f) const;

    // Leaves.
    const Term* encode_rounding(const Term* r);
    const Term* encode_bv_constant(const Term* b);
    const Term* encode_number(const Term* x);
    const Term* encode_constant(const Term* x);
    const Term* encode_from_ieeebv(const Term* x);
    // Classification, negation, comparisons.
    const Term* encode_isnan(const Term* t);
    const Term* encode_isinf(const Term* t);
    const Term* encode_iszero(const Term* t);
    const Term* encode_issubnormal(const Term* t);
    const Term* encode_neg(const Term* t);
    const Term* encode_lt(const Term* t);
    const Term* encode_le(const Term* t);
    const Term* encode_fp_equal(const Term* t);
    const Term* enc_fp_comparison(const Term* atom, FpComp kind);
    const Term* encode_equality(const Term* t);
    // Arithmetic.
    const Term* encode_add(const Term* t);
    const Term* encode_sub(const Term* t);
    const Term* enc_add_sub(const Term* t, bool is_sub);
    const Term* enc_add_sub_res_zero_sign(const Term* rm, const IEEEFloat::format& f, bool is_sub,
                                          const Term* x, const Term* y);
    // The rounding mode and both operands of a product or quotient, decoded; the debug
    // labels start with op.
    struct BinaryOperands {
        const Term *rm, *x, *y, *ex, *ey, *sx, *sy, *mx, *my;
        const Term *infx, *infy, *nanx, *nany, *zerox, *zeroy;
    };
    BinaryOperands enc_binary_operands(const Term* t, const IEEEFloat::format& f,
                                       const std::string& op);
    const Term* encode_mul(const Term* t);
    const Term* encode_div(const Term* t);
    const Term* encode_cast(const Term* t);
    const Term* encode_from_ubv(const Term* t);
    const Term* encode_from_sbv(const Term* t);
    const Term* enc_from_bv(const Term* t, bool is_signed);

    // Rounding with the known range [lo, hi] of the incoming exponent: the
    // exponent word is widened where the format's widths would let a step
    // wrap.
    const Term* do_rounding(const Term* rm, const IEEEFloat::format& f, const Term* nan,
                            const Term* inf, const Term* sign, const Term* exp, const Term* mant,
                            unsigned limit, bool extend, std::int64_t lo, std::int64_t hi);
    const Term* by_mode(const Term* rm, const Term* rne, const Term* rtz, const Term* rtp,
                        const Term* rtn);

    // Small bit-vector helpers over the destination manager.
    unsigned width(const Term* t) const;
    const Term* num(std::int64_t value, unsigned w);
    const Term* bit(const Term* t, unsigned i);
    const Term* bits(const Term* t, unsigned hi, unsigned lo);
    const Term* flag(const Term* one_bit);
    const Term* b_not(const Term* a);
    const Term* b_and(const Term* a, const Term* b);
    const Term* b_or(const Term* a, const Term* b);
    const Term* is_zero_word(const Term* t);
    const Term* resize_unsigned(const Term* t, unsigned w);
    const Term* sext(const Term* t, unsigned k);
    const Term* zext(const Term* t, unsigned k);
    const Term* concat(const Term* hi, const Term* lo);

    TermManager* src_;
    TermManager* dst_;
    Logger* logger_;
    bool owns_logger_;
    bool debug_;
    TerminationTest* termination_test_;
    hsh::HashMap<int, Encode> dispatch_;
    const Term* rm_rne_;
    const Term* rm_rtz_;
    const Term* rm_rtp_;
    const Term* rm_rtn_;
    hsh::HashMap<const Term*, const Term*> cache_;
    std::vector<const Term*> side_;
    hsh::HashMap<const Term*, const Term*> ite_table_;
    std::vector<const Term*> stack_;
    std::vector<const Term*> encoded_;
    std::ostringstream names_;
    std::uint64_t rounding_counter_;
    std::uint64_t leaf_counter_;
    std::uint64_t ite_counter_;
    std::vector<const Term*> new_bv_terms_;
};

} // namespace fp
} // namespace zent

#endif
