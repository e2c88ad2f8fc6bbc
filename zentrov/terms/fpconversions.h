// Conversion of a float to a signed machine integer where the result is
// unspecified: of NaN, of an infinity and of a value that rounds outside
// the target range. There the result is the value of an uninterpreted
// function of the rounding mode and the argument, one function per rounding
// mode and conversion symbol, so that equal inputs give equal results.
#ifndef ZENTROV_TERMS_FPCONVERSIONS_H
#define ZENTROV_TERMS_FPCONVERSIONS_H

#include "zentrov/terms/term.h"
#include "zentrov/utils/hashmap.h"
#include "zentrov/utils/ieeefloat.h"
#include "zentrov/utils/qnumber.h"

namespace zent {

class TermManager;

// The integer x rounds to under mode (0 to 3 as in IEEEFloat); x finite.
QNumber fp_round_to_integral(const IEEEFloat& x, unsigned mode);

// Whether the conversion of x to a signed integer of width w under mode is
// specified; then out receives the result as an unsigned w-bit number.
bool fp_to_sbv_value(const IEEEFloat& x, unsigned mode, unsigned long w, QNumber& out);

// The unspecified result of the conversion symbol s (tagged FP_TO_BV)
// applied to the rounding mode rm and the float x: the function of rm's
// mode applied to x, chosen by an if-then-else when rm is not a constant.
// A mode none of the four constants stands for has a function of its own.
const Term* make_fp_to_sbv_unspecified(TermManager& mgr, const Symbol* s, const Term* rm,
                                       const Term* x);
// The function of one mode (0 to 3, any other number for a fifth mode).
const Term* make_fp_to_sbv_unspecified_of_mode(TermManager& mgr, const Symbol* s, unsigned mode,
                                               const Term* x);

// Whether the result of t = fp_to_bv(rm, x) is specified, as comparisons
// of x with constants of its format; the same when x is rounded to nearest
// with ties away from zero, whatever rm.
const Term* make_fp_to_sbv_in_range(TermManager& mgr, const Term* t);
const Term* make_fp_to_sbv_in_range_ties_away(TermManager& mgr, const Term* t);

// Formulas with every conversion t to a signed integer replaced by
// (ite in_range t unspecified); what it rewrote it remembers.
class FpToSbvDefinitions {
public:
    explicit FpToSbvDefinitions(TermManager& mgr) : mgr_(mgr) {}
    FpToSbvDefinitions(const FpToSbvDefinitions&) = delete;
    FpToSbvDefinitions& operator=(const FpToSbvDefinitions&) = delete;

    const Term* operator()(const Term* formula);

private:
    TermManager& mgr_;
    hsh::HashMap<const Term*, const Term*> done_;
};

} // namespace zent

#endif
