// What the two word clausifiers share: pooled words with an owner, the
// opaque words of terms without a handler, and term facts both read.
#ifndef ZENTROV_THEORY_BV_WORDSUPPORT_H
#define ZENTROV_THEORY_BV_WORDSUPPORT_H

#include "zentrov/terms/term.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/utils/ieeefloat.h"
#include "zentrov/utils/logger.h"
#include "zentrov/utils/memorypool.h"
#include "zentrov/utils/qnumber.h"

#include <cstddef>
#include <memory>

namespace zent {
namespace bv {

// Gives a pooled object back to its pool.
template <class T> class PoolReturn {
public:
    explicit PoolReturn(ObjectPool<T>* pool = nullptr) : pool_(pool) {}
    void operator()(T* object) const { pool_->release(object); }

private:
    ObjectPool<T>* pool_;
};

// A pooled object with an owner.
template <class T> using Pooled = std::unique_ptr<T, PoolReturn<T>>;

// How a term whose operator has no handler gets its word.
enum class OpaqueWord {
    constant,          // a bit-vector or floating-point numeral, true or false
    variable,          // fresh bits for a bit-vector or Boolean term
    fp_variable,       // fresh bits for a floating-point term
    rounding_variable, // the code of a rounding mode, or fresh bits
    none,              // a sort without bits
};

// Floating-point and rounding-mode terms get bits only with the combination
// on.
OpaqueWord opaque_word(const TermManager& tm, const Term* t, bool fp_combination);

// The value and width of a constant term (OpaqueWord::constant): a
// floating-point numeral has its IEEE pattern, true is 1 and false 0.
void constant_word(const TermManager& tm, const Term* t, QNumber& value, unsigned long& width);

// The body of the level-1 line on a term of a sort without bits.
void log_unsupported(Logger& log, const TermManager& tm, const Term* t);

// Arity 0, ITE and array reads and writes, and applications of
// uninterpreted functions.
bool is_terminal_term(const TermManager& tm, const Term* t);

// Whether a bit-vector solver finds t foreign: bit-vector operators and the
// conversions into bit-vectors are its own, an equality is foreign when a
// side is, and of the other terms only uninterpreted bit-vector constants,
// if-then-else terms and numerals are its own. The Boolean connectives are
// its own when it takes them (connectives).
bool is_alien_to_bv(const TermManager& tm, const Term* t, bool connectives);

// A numeral shift amount, as the width when it is the width or more; false
// when t is no numeral.
bool constant_shift_amount(const TermManager& tm, const Term* t, std::size_t width,
                           std::size_t& amount);

// Whether the sum t is the product x * y written as shift-and-add: its summands, through nested
// additions and besides zeros, are x shifted left by i where bit i of y is set, once for each bit
// i of the width, as (bvand (bvshl x i) ((_ sign_extend w-1) ((_ extract i i) y))) either way
// round (the simplifier's form of (ite (= ((_ extract i i) y) #b1) (bvshl x i) 0)); x shifted by
// 0 is x itself.
bool shift_add_product(const TermManager& tm, const Term* t, const Term*& x, const Term*& y);

// Whether t is one of the four rounding-mode constants, and which.
bool rounding_constant(const TermManager& tm, const Term* t, IEEEFloat::rounding_mode& mode);

// The width in which fp.to_bv forms its shift distance m - U for a format
// (e, m): wide enough for every exponent and for its negation.
std::size_t fp_shift_width(unsigned long e, unsigned long m);

} // namespace bv
} // namespace zent

#endif
