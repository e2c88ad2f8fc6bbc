// Floating-point symbols, terms and numerals, and the rounding modes.
#include "zentrov/terms/termmanager.h"

namespace zent {

namespace {

// The format of t's floating-point type; anything else is refused.
IEEEFloat::format fp_format_of(const TermManager& tm, const Term* t) {
    // Both widths are filled in by is_fp_type below, which looks at the output type of the term's
    // head symbol. An application of a function that returns a floating-point value therefore
    // qualifies just as a constant does, and a term over e=8, s=23 yields format(8, 23).
    unsigned long e = 0;
    unsigned long s = 0;
    if (!tm.is_fp_type(t->get_symbol()->get_output_type(), &e, &s)) {
        throw TermManager::error("type error. term " + t->to_shallow_str() + " is not a FP");
    }
    return IEEEFloat::format(e, s);
}

// Counterpart of fp_format_of for bit-vector operands. The conversion builders need the width
// before they can pick a symbol, so a term of another type is refused here and not left to the
// later type check.
unsigned long bv_width_of(const TermManager& tm, const Term* t) {
    unsigned long w = 0;
    if (!tm.is_bv_type(t->get_symbol()->get_output_type(), &w)) {
        throw TermManager::error("type error. term " + t->to_shallow_str() + " is not a BV");
    }
    return w;
}

// Lets callers pass null for a result they don't want. The recognisers further down depend on
// this, both for their callers' optional outputs and for indices that they hide themselves.
template <class T> void set_if(T* out, const T& value) {
    if (out) {
        *out = value;
    }
}

} // namespace

// ---- Rounding modes -----------------------------------------------------------

const Symbol* TermManager::make_fprounding_even_symbol() {
    // The rounding-mode symbols are members shared by the whole manager, not built on demand. The
    // recognisers compare addresses with these members, and gc keeps them in its retained set.
    return fprounding_even_;
}

const Symbol* TermManager::make_fprounding_zero_symbol() {
    return fprounding_zero_;
}

const Symbol* TermManager::make_fprounding_plus_inf_symbol() {
    return fprounding_plus_inf_;
}

const Symbol* TermManager::make_fprounding_minus_inf_symbol() {
    return fprounding_minus_inf_;
}

// The resulting term has the shared symbol at its head, which is what make_fp_rat_number looks at
// when it is given a rounding mode.
const Term* TermManager::make_fprounding_even() {
    return make_constant(fprounding_even_);
}

const Term* TermManager::make_fprounding_zero() {
    return make_constant(fprounding_zero_);
}

const Term* TermManager::make_fprounding_plus_inf() {
    return make_constant(fprounding_plus_inf_);
}

const Term* TermManager::make_fprounding_minus_inf() {
    return make_constant(fprounding_minus_inf_);
}

// Identity of the pointer decides, not the name or the type. A variable of the rounding-mode type
// has a symbol of its own, so it matches none of the four tests.
bool TermManager::is_fprounding_even(const Symbol* s) const {
    return s == fprounding_even_;
}

bool TermManager::is_fprounding_zero(const Symbol* s) const {
    return s == fprounding_zero_;
}

bool TermManager::is_fprounding_plus_inf(const Symbol* s) const {
    return s == fprounding_plus_inf_;
}

bool TermManager::is_fprounding_minus_inf(const Symbol* s) const {
    return s == fprounding_minus_inf_;
}

// ---- Numerals -----------------------------------------------------------------

const Term* TermManager::make_fp_bits_number(const QNumber& bits, unsigned long e,
                                             unsigned long s) {
    // Stands outside the typecheck_on_ block, so the widths are checked even when the checks on
    // the bits are switched off.
    check_fp_widths(e, s);
    if (typecheck_on_) {
        // One sign bit, e exponent bits and s stored fraction bits, without the hidden leading
        // bit. For e=8, s=23 this gives 32, and for e=11, s=52 it gives 64.
        unsigned long n = e + s + 1;
        if (!bits.is_integer()) {
            throw error("can't make a FP number from a fractional number: " + bits.to_str());
        }
        if (sgn(bits) < 0) {
            throw error("can't make a FP number from a negative number: " + bits.to_str());
        }
        if (!bits.fits(n)) {
            throw error("the number " + bits.to_str() + " doesn't fit in " + std::to_string(n) +
                        " bits");
        }
        // Refuses every NaN pattern but the canonical one.
        try {
            // The float that this builds is thrown away; the call is made only to see whether it
            // throws. It comes after the integer, sign and width tests, so a pattern that fails
            // one of those gets the more specific message.
            IEEEFloat::from_bits(bits, IEEEFloat::format(e, s));
        } catch (const Exception& refused) {
            // Carries over just the message, so that a refusal here reaches the caller in the same
            // form as the three checks above.
            throw error(refused.get_msg());
        }
    }
    // text_ is a scratch stream shared by the manager's methods and must be emptied before use.
    // The widths belong in the name because the same bits mean different numerals in different
    // formats: zero is 0_8_23 in one and 0_11_52 in another.
    reset_text();
    text_ << bits.to_str() << "_" << e << "_" << s;
    std::string name = text_.str();
    // The numeral's recorded value is the bit pattern, not the rational number that the pattern
    // stands for. Code that reads it back has to decode it with the format.
    return make_typed_numeral(name, get_fp_type(e, s), bits);
}

const Term* TermManager::make_fp_rat_number(const QNumber& value, unsigned long e, unsigned long s,
                                            const Term* rm) {
    // Rounds a rational to a bit pattern of the format, then leaves naming and checking to
    // make_fp_bits_number. An exact 1 with e=8, s=23 has the pattern 1065353216 and so becomes the
    // numeral 1065353216_8_23.
    check_fp_widths(e, s);
    IEEEFloat::rounding_mode mode;
    // The mode must be known now, since the rounding is done at once. Each branch below either
    // sets mode or throws, so mode is not read unset.
    const Symbol* r = rm->get_symbol();
    if (r == fprounding_even_) {
        mode = IEEEFloat::RNE;
    } else if (r == fprounding_zero_) {
        mode = IEEEFloat::RTZ;
    } else if (r == fprounding_plus_inf_) {
        mode = IEEEFloat::RTP;
    } else if (r == fprounding_minus_inf_) {
        mode = IEEEFloat::RTN;
    } else {
        // Reached by a symbolic mode such as a variable, even one of the right type, as well as by
        // a term that is no rounding mode at all.
        throw error("unsupported rounding mode: " + rm->to_shallow_str());
    }
    // The mode matters when the value has no exact representation. For 1/10, rounding toward zero
    // takes the neighbour just below and rounding toward plus infinity the one just above, which
    // gives two different numerals.
    IEEEFloat f = IEEEFloat::from_number(value, IEEEFloat::format(e, s), mode);
    return make_fp_bits_number(f.get_bits(), e, s);
}

const Term* TermManager::make_fp_plus_inf(unsigned long e, unsigned long s) {
    // Infinity has all exponent bits set and a zero fraction, so with e=8, s=23 the pattern is
    // 2139095040. The rounding mode handed to the constructor has no bearing on the result, as
    // nothing is rounded.
    check_fp_widths(e, s);
    IEEEFloat f(IEEEFloat::format(e, s), IEEEFloat::RNE);
    f.self_inf(false);
    return make_fp_bits_number(f.get_bits(), e, s);
}

const Term* TermManager::make_fp_minus_inf(unsigned long e, unsigned long s) {
    // Differs from plus infinity by the sign bit alone: with e=8, s=23 that adds 2147483648 and
    // gives 4286578688.
    check_fp_widths(e, s);
    IEEEFloat f(IEEEFloat::format(e, s), IEEEFloat::RNE);
    f.self_inf(true);
    return make_fp_bits_number(f.get_bits(), e, s);
}

const Term* TermManager::make_fp_nan(unsigned long e, unsigned long s) {
    // Since make_fp_bits_number accepts a single NaN pattern while type checking is on, a format
    // has one NaN numeral and not one for each payload.
    check_fp_widths(e, s);
    IEEEFloat f(IEEEFloat::format(e, s), IEEEFloat::RNE);
    f.self_nan();
    return make_fp_bits_number(f.get_bits(), e, s);
}

// ---- Symbol makers ----------------------------------------------------------

const Symbol*
TermManager::make_fp_format_symbol(const char* stem, SymbolTag::tag tag,
                                   hsh::HashMap<IEEEFloat::format, const Symbol*, Hasher>& reuse,
                                   hsh::HashMap<const Symbol*, IEEEFloat::format>& recognition,
                                   unsigned long e, unsigned long s, bool with_rounding,
                                   unsigned long operands, bool predicate) {
    // Shared maker for operators indexed by one format. The symbol is created on the first request
    // for a format and found in reuse afterwards, so equal formats share one pointer for as long
    // as the entry lives. The caller must pass the two maps of the same operator, because they are
    // filled together.
    IEEEFloat::format key(e, s);
    auto found = reuse.find(key);
    if (found != reuse.end()) {
        return found->second;
    }
    // get_fp_type fills the scratch type list, so it comes first.
    const DataType* fp = get_fp_type(e, s);
    // The list is laid out as the application marker, the optional rounding mode, the operands and
    // then the result. An addition gives application, rounding, fp, fp, fp; a unary test gives
    // application, fp, bool.
    type_list_.clear();
    type_list_.push_back(universe_->get_application_type());
    if (with_rounding) {
        type_list_.push_back(fprounding_type_);
    }
    // Appends the same type once per operand, so all floating-point operands share the format of
    // the key. A mixed-format operation can't be described here and needs a conversion symbol.
    type_list_.insert(type_list_.end(), operands, fp);
    type_list_.push_back(predicate ? bool_type_ : fp);
    const DataType* type = universe_->make_type(type_list_);
    // Names combine stem and format, as in fpadd_8_23. Each operator needs a stem of its own, or
    // two operators would ask for the same name in the same format.
    reset_text();
    text_ << stem << "_" << e << "_" << s;
    std::string name = text_.str();
    const Symbol* sym = add_interpreted_symbol(name.c_str(), type, tag);
    // The two maps mirror each other: recognition leads from symbol to format for the is_ methods,
    // reuse from format to symbol for this one. An entry in one without the other would make a
    // symbol that is either not recognised or not found again.
    recognition[sym] = key;
    reuse[key] = sym;
    return sym;
}

const Symbol*
TermManager::make_fp_symbol(const char* stem, SymbolTag::tag tag, bool is_predicate,
                            hsh::HashMap<IEEEFloat::format, const Symbol*, Hasher>& reuse,
                            hsh::HashMap<const Symbol*, IEEEFloat::format>& recognition,
                            unsigned long e, unsigned long s) {
    // Covers the two-operand case. A comparison takes no rounding mode and returns a Boolean;
    // arithmetic takes a rounding mode first and returns the operand format. One flag settles both
    // choices, so an operator that breaks this pairing, such as negation, has to call
    // make_fp_format_symbol directly.
    return make_fp_format_symbol(stem, tag, reuse, recognition, e, s, !is_predicate, 2,
                                 is_predicate);
}

const Symbol* TermManager::make_fp_conversion_symbol(const char* stem, SymbolTag::tag tag,
                                                     FormatCastCache& cache,
                                                     const FPFormatCast& key, bool source_is_bv,
                                                     bool target_is_bv, bool with_rounding) {
    // The key holds four indices, source pair first. For a bit-vector side the s slot carries the
    // width and the e slot is 0, so that one key type and one cache type serve all the
    // conversions.
    auto found = cache.forward.find(key);
    if (found != cache.forward.end()) {
        return found->second;
    }
    // On a bit-vector side only the s slot is read. The flags must therefore agree with the way
    // the caller filled the key, or a width would be taken for a fraction size.
    const DataType* source =
        source_is_bv ? get_bv_type(key.src_s) : get_fp_type(key.src_e, key.src_s);
    const DataType* target =
        target_is_bv ? get_bv_type(key.dst_s) : get_fp_type(key.dst_e, key.dst_s);
    const DataType* type = with_rounding ? make_function_type_of({fprounding_type_, source}, target)
                                         : make_function_type_of({source}, target);
    // The stem ends in an underscore and every index brings its own.
    reset_text();
    // The result has a double underscore after the stem: casting from 8, 23 to 11, 52 is named
    // fpcast__8_23_11_52. The placeholder 0 of a bit-vector side is left out, so a 32-bit source
    // converted to 8, 23 gives fpfromubv__32_8_23.
    text_ << stem;
    if (!source_is_bv) {
        text_ << "_" << key.src_e;
    }
    text_ << "_" << key.src_s;
    if (!target_is_bv) {
        text_ << "_" << key.dst_e;
    }
    text_ << "_" << key.dst_s;
    std::string name = text_.str();
    const Symbol* sym = add_interpreted_symbol(name.c_str(), type, tag);
    // Recorded in both directions for the same reason as in make_fp_format_symbol:
    // is_fp_conversion reads reverse, while the lookup at the top reads forward.
    cache.reverse[sym] = key;
    cache.forward[key] = sym;
    return sym;
}

const Symbol* TermManager::make_fp_equal_symbol(unsigned long e, unsigned long s) {
    // Every operator has its own cache pair and tag. Passing the forward map of one and the
    // reverse map of another would still compile, so the two must be kept matched by hand when an
    // operator is added.
    return make_fp_symbol("fpeq", SymbolTag::FP_EQ, true, fp_equal_.forward, fp_equal_.reverse, e,
                          s);
}

const Symbol* TermManager::make_fp_lt_symbol(unsigned long e, unsigned long s) {
    return make_fp_symbol("fplt", SymbolTag::FP_LT, true, fp_lt_.forward, fp_lt_.reverse, e, s);
}

const Symbol* TermManager::make_fp_le_symbol(unsigned long e, unsigned long s) {
    return make_fp_symbol("fple", SymbolTag::FP_LE, true, fp_le_.forward, fp_le_.reverse, e, s);
}

const Symbol* TermManager::make_fp_neg_symbol(unsigned long e, unsigned long s) {
    // Negation flips the sign and is exact, hence no rounding mode. It has one operand and returns
    // a float, a shape that make_fp_symbol doesn't offer.
    return make_fp_format_symbol("fpneg", SymbolTag::FP_NEG, fp_neg_.forward, fp_neg_.reverse, e, s,
                                 false, 1, false);
}

const Symbol* TermManager::make_fp_add_symbol(unsigned long e, unsigned long s) {
    return make_fp_symbol("fpadd", SymbolTag::FP_ADD, false, fp_add_.forward, fp_add_.reverse, e,
                          s);
}

const Symbol* TermManager::make_fp_sub_symbol(unsigned long e, unsigned long s) {
    return make_fp_symbol("fpsub", SymbolTag::FP_SUB, false, fp_sub_.forward, fp_sub_.reverse, e,
                          s);
}

const Symbol* TermManager::make_fp_mul_symbol(unsigned long e, unsigned long s) {
    return make_fp_symbol("fpmul", SymbolTag::FP_MUL, false, fp_mul_.forward, fp_mul_.reverse, e,
                          s);
}

const Symbol* TermManager::make_fp_div_symbol(unsigned long e, unsigned long s) {
    return make_fp_symbol("fpdiv", SymbolTag::FP_DIV, false, fp_div_.forward, fp_div_.reverse, e,
                          s);
}

const Symbol* TermManager::make_fp_isnan_symbol(unsigned long e, unsigned long s) {
    // The four classification tests share one shape: a single operand, no rounding mode and a
    // Boolean result.
    return make_fp_format_symbol("fpisnan", SymbolTag::FP_ISNAN, fp_isnan_.forward,
                                 fp_isnan_.reverse, e, s, false, 1, true);
}

const Symbol* TermManager::make_fp_isinf_symbol(unsigned long e, unsigned long s) {
    return make_fp_format_symbol("fpisinf", SymbolTag::FP_ISINF, fp_isinf_.forward,
                                 fp_isinf_.reverse, e, s, false, 1, true);
}

const Symbol* TermManager::make_fp_iszero_symbol(unsigned long e, unsigned long s) {
    return make_fp_format_symbol("fpiszero", SymbolTag::FP_ISZERO, fp_iszero_.forward,
                                 fp_iszero_.reverse, e, s, false, 1, true);
}

const Symbol* TermManager::make_fp_issubnormal_symbol(unsigned long e, unsigned long s) {
    return make_fp_format_symbol("fpissubnormal", SymbolTag::FP_ISSUBNORMAL,
                                 fp_issubnormal_.forward, fp_issubnormal_.reverse, e, s, false, 1,
                                 true);
}

const Symbol* TermManager::make_fp_cast_symbol(unsigned long e1, unsigned long s1, unsigned long e2,
                                               unsigned long s2) {
    // The type has a rounding operand whatever the two formats are, so a widening cast, which
    // loses nothing, takes one as well.
    return make_fp_conversion_symbol("fpcast_", SymbolTag::FP_CAST, fp_cast_, {e1, s1, e2, s2},
                                     false, false, true);
}

const Symbol* TermManager::make_fp_from_sbv_symbol(unsigned long w, unsigned long e,
                                                   unsigned long s) {
    // The signed and unsigned versions have the same type and the same key for given w, e and s.
    // Separate stems, tags and caches are what keep them two different symbols.
    return make_fp_conversion_symbol("fpfromsbv_", SymbolTag::FP_FROM_SBV, fp_from_sbv_,
                                     {0, w, e, s}, true, false, true);
}

const Symbol* TermManager::make_fp_from_ubv_symbol(unsigned long w, unsigned long e,
                                                   unsigned long s) {
    return make_fp_conversion_symbol("fpfromubv_", SymbolTag::FP_FROM_UBV, fp_from_ubv_,
                                     {0, w, e, s}, true, false, true);
}

const Symbol* TermManager::make_fp_to_bv_symbol(unsigned long e, unsigned long s, unsigned long w) {
    // The bit-vector is the target here, so the 0 stands in the third slot and w in the fourth.
    // With e=8, s=23 and w=16 the name is fptobv__8_23_16.
    return make_fp_conversion_symbol("fptobv_", SymbolTag::FP_TO_BV, fp_to_bv_, {e, s, 0, w}, false,
                                     true, true);
}

const Symbol* TermManager::make_fp_as_ieeebv_symbol(unsigned long e, unsigned long s) {
    // The target width is derived, not chosen: the whole pattern is carried over, so 8, 23 gives a
    // 32-bit result. As the bits are only reinterpreted, there is no rounding operand.
    return make_fp_conversion_symbol("fpasbv_", SymbolTag::FP_AS_IEEEBV, fp_as_ieeebv_,
                                     {e, s, 0, e + s + 1}, false, true, false);
}

const Symbol* TermManager::make_fp_from_ieeebv_symbol(unsigned long e, unsigned long s) {
    // Mirror image of make_fp_as_ieeebv_symbol, with the derived width on the source side. For 8,
    // 23 the name is fpfromieeebv__32_8_23.
    return make_fp_conversion_symbol("fpfromieeebv_", SymbolTag::FP_FROM_IEEEBV, fp_from_ieeebv_,
                                     {0, e + s + 1, e, s}, true, false, false);
}

// ---- Builders -----------------------------------------------------------------
// Each examines only the operand the comments name; the others meet the type
// check alone.

const Term* TermManager::make_fp_equal(const Term* a, const Term* b) {
    // The format is read from a. If a is over 8, 23 and b over 11, 52, the symbol fpeq_8_23 is
    // still chosen, and the mismatch is left for the type check.
    IEEEFloat::format f = fp_format_of(*this, a);
    return make_application("make_fp_equal", make_fp_equal_symbol(f.e, f.s), {a, b});
}

const Term* TermManager::make_fp_lt(const Term* a, const Term* b) {
    IEEEFloat::format f = fp_format_of(*this, a);
    return make_application("make_fp_lt", make_fp_lt_symbol(f.e, f.s), {a, b});
}

const Term* TermManager::make_fp_le(const Term* a, const Term* b) {
    IEEEFloat::format f = fp_format_of(*this, a);
    return make_application("make_fp_le", make_fp_le_symbol(f.e, f.s), {a, b});
}

const Term* TermManager::make_fp_neg(const Term* a) {
    IEEEFloat::format f = fp_format_of(*this, a);
    return make_application("make_fp_neg", make_fp_neg_symbol(f.e, f.s), {a});
}

// The first operand a decides the format, not rm, although rm comes first in the application. The
// order rm, a, b has to match the type that make_fp_symbol builds for arithmetic.
const Term* TermManager::make_fp_add(const Term* rm, const Term* a, const Term* b) {
    IEEEFloat::format f = fp_format_of(*this, a);
    return make_application("make_fp_add", make_fp_add_symbol(f.e, f.s), {rm, a, b});
}

const Term* TermManager::make_fp_sub(const Term* rm, const Term* a, const Term* b) {
    IEEEFloat::format f = fp_format_of(*this, a);
    return make_application("make_fp_sub", make_fp_sub_symbol(f.e, f.s), {rm, a, b});
}

const Term* TermManager::make_fp_mul(const Term* rm, const Term* a, const Term* b) {
    IEEEFloat::format f = fp_format_of(*this, a);
    return make_application("make_fp_mul", make_fp_mul_symbol(f.e, f.s), {rm, a, b});
}

const Term* TermManager::make_fp_div(const Term* rm, const Term* a, const Term* b) {
    IEEEFloat::format f = fp_format_of(*this, a);
    return make_application("make_fp_div", make_fp_div_symbol(f.e, f.s), {rm, a, b});
}

// A term that is not floating-point is refused by fp_format_of before any symbol is made, so a
// failed call adds nothing to the caches.
const Term* TermManager::make_fp_isnan(const Term* a) {
    IEEEFloat::format f = fp_format_of(*this, a);
    return make_application("make_fp_isnan", make_fp_isnan_symbol(f.e, f.s), {a});
}

const Term* TermManager::make_fp_isinf(const Term* a) {
    IEEEFloat::format f = fp_format_of(*this, a);
    return make_application("make_fp_isinf", make_fp_isinf_symbol(f.e, f.s), {a});
}

const Term* TermManager::make_fp_iszero(const Term* a) {
    IEEEFloat::format f = fp_format_of(*this, a);
    return make_application("make_fp_iszero", make_fp_iszero_symbol(f.e, f.s), {a});
}

const Term* TermManager::make_fp_issubnormal(const Term* a) {
    IEEEFloat::format f = fp_format_of(*this, a);
    return make_application("make_fp_issubnormal", make_fp_issubnormal_symbol(f.e, f.s), {a});
}

// t's format is the source.
const Term* TermManager::make_fp_cast(unsigned long e2, unsigned long s2, const Term* rm,
                                      const Term* t) {
    IEEEFloat::format f = fp_format_of(*this, t);
    return make_application("make_fp_cast", make_fp_cast_symbol(f.e, f.s, e2, s2), {rm, t});
}

// Here e and s describe the target, while the source width comes from t. The symbol maker wants
// the width first, so the arguments change order on the way.
const Term* TermManager::make_fp_from_sbv(unsigned long e, unsigned long s, const Term* rm,
                                          const Term* t) {
    unsigned long w = bv_width_of(*this, t);
    return make_application("make_fp_from_sbv", make_fp_from_sbv_symbol(w, e, s), {rm, t});
}

const Term* TermManager::make_fp_from_ubv(unsigned long e, unsigned long s, const Term* rm,
                                          const Term* t) {
    unsigned long w = bv_width_of(*this, t);
    return make_application("make_fp_from_ubv", make_fp_from_ubv_symbol(w, e, s), {rm, t});
}

// The source format comes from t and w is the caller's choice, as nothing in the operands
// determines the target width.
const Term* TermManager::make_fp_to_bv(unsigned long w, const Term* rm, const Term* t) {
    IEEEFloat::format f = fp_format_of(*this, t);
    return make_application("make_fp_to_bv", make_fp_to_bv_symbol(f.e, f.s, w), {rm, t});
}

const Term* TermManager::make_fp_as_ieeebv(const Term* t) {
    IEEEFloat::format f = fp_format_of(*this, t);
    return make_application("make_fp_as_ieeebv", make_fp_as_ieeebv_symbol(f.e, f.s), {t});
}

// The caller names the target format, so the operand must be exactly as wide as that format: 32
// bits for 8, 23. This test doesn't depend on typecheck_on_, and w is compared only once
// is_bv_type has succeeded and set it.
const Term* TermManager::make_fp_from_ieeebv(unsigned long e, unsigned long s, const Term* t) {
    unsigned long w = 0;
    if (!is_bv_type(t->get_symbol()->get_output_type(), &w) || w != e + s + 1) {
        throw error("type error. term " + t->to_shallow_str() + " is not of the correct BV type");
    }
    return make_application("make_fp_from_ieeebv", make_fp_from_ieeebv_symbol(e, s), {t});
}

// ---- Recognisers --------------------------------------------------------------

bool TermManager::is_fp_symbol(const hsh::HashMap<const Symbol*, IEEEFloat::format>& recognition,
                               const Symbol* sym, unsigned long* e, unsigned long* s) const {
    // A symbol counts as this operator only if it is in the operator's own map; its name is not
    // looked at. On a miss the outputs keep whatever values they had.
    auto found = recognition.find(sym);
    if (found == recognition.end()) {
        return false;
    }
    // Naming the template argument lets the field convert to unsigned long. If it were deduced,
    // the pointer and the value would have to agree on the type exactly.
    set_if<unsigned long>(e, found->second.e);
    set_if<unsigned long>(s, found->second.s);
    return true;
}

// Reports the raw key slots, including the placeholder 0 of a bit-vector side. The wrappers below
// pass null for such a slot so that it doesn't reach their callers.
bool TermManager::is_fp_conversion(const FormatCastCache& cache, const Symbol* sym,
                                   unsigned long* src_e, unsigned long* src_s, unsigned long* dst_e,
                                   unsigned long* dst_s) const {
    auto found = cache.reverse.find(sym);
    if (found == cache.reverse.end()) {
        return false;
    }
    set_if(src_e, found->second.src_e);
    set_if(src_s, found->second.src_s);
    set_if(dst_e, found->second.dst_e);
    set_if(dst_s, found->second.dst_s);
    return true;
}

// Takes the reverse map of the same cache that make_fp_equal_symbol fills. Symbols dropped by gc
// leave that map too and are no longer recognised.
bool TermManager::is_fp_equal(const Symbol* sym, unsigned long* e, unsigned long* s) const {
    return is_fp_symbol(fp_equal_.reverse, sym, e, s);
}

bool TermManager::is_fp_lt(const Symbol* sym, unsigned long* e, unsigned long* s) const {
    return is_fp_symbol(fp_lt_.reverse, sym, e, s);
}

bool TermManager::is_fp_le(const Symbol* sym, unsigned long* e, unsigned long* s) const {
    return is_fp_symbol(fp_le_.reverse, sym, e, s);
}

bool TermManager::is_fp_neg(const Symbol* sym, unsigned long* e, unsigned long* s) const {
    return is_fp_symbol(fp_neg_.reverse, sym, e, s);
}

bool TermManager::is_fp_add(const Symbol* sym, unsigned long* e, unsigned long* s) const {
    return is_fp_symbol(fp_add_.reverse, sym, e, s);
}

bool TermManager::is_fp_sub(const Symbol* sym, unsigned long* e, unsigned long* s) const {
    return is_fp_symbol(fp_sub_.reverse, sym, e, s);
}

bool TermManager::is_fp_mul(const Symbol* sym, unsigned long* e, unsigned long* s) const {
    return is_fp_symbol(fp_mul_.reverse, sym, e, s);
}

bool TermManager::is_fp_div(const Symbol* sym, unsigned long* e, unsigned long* s) const {
    return is_fp_symbol(fp_div_.reverse, sym, e, s);
}

bool TermManager::is_fp_isnan(const Symbol* sym, unsigned long* e, unsigned long* s) const {
    return is_fp_symbol(fp_isnan_.reverse, sym, e, s);
}

bool TermManager::is_fp_isinf(const Symbol* sym, unsigned long* e, unsigned long* s) const {
    return is_fp_symbol(fp_isinf_.reverse, sym, e, s);
}

bool TermManager::is_fp_iszero(const Symbol* sym, unsigned long* e, unsigned long* s) const {
    return is_fp_symbol(fp_iszero_.reverse, sym, e, s);
}

bool TermManager::is_fp_issubnormal(const Symbol* sym, unsigned long* e, unsigned long* s) const {
    return is_fp_symbol(fp_issubnormal_.reverse, sym, e, s);
}

bool TermManager::is_fp_cast(const Symbol* sym, unsigned long* e1, unsigned long* s1,
                             unsigned long* e2, unsigned long* s2) const {
    return is_fp_conversion(fp_cast_, sym, e1, s1, e2, s2);
}

bool TermManager::is_fp_from_sbv(const Symbol* sym, unsigned long* w, unsigned long* e,
                                 unsigned long* s) const {
    // The null skips the source e slot, which is 0 for a bit-vector, and the width comes out of
    // the source s slot.
    return is_fp_conversion(fp_from_sbv_, sym, nullptr, w, e, s);
}

bool TermManager::is_fp_from_ubv(const Symbol* sym, unsigned long* w, unsigned long* e,
                                 unsigned long* s) const {
    return is_fp_conversion(fp_from_ubv_, sym, nullptr, w, e, s);
}

bool TermManager::is_fp_to_bv(const Symbol* sym, unsigned long* e, unsigned long* s,
                              unsigned long* w) const {
    // The target is the bit-vector, so here the third slot is skipped and the width is read from
    // the fourth.
    return is_fp_conversion(fp_to_bv_, sym, e, s, nullptr, w);
}

bool TermManager::is_fp_as_ieeebv(const Symbol* sym, unsigned long* e, unsigned long* s) const {
    // The width is not reported because it follows from the format as e + s + 1.
    return is_fp_conversion(fp_as_ieeebv_, sym, e, s, nullptr, nullptr);
}

bool TermManager::is_fp_from_ieeebv(const Symbol* sym, unsigned long* e, unsigned long* s) const {
    return is_fp_conversion(fp_from_ieeebv_, sym, nullptr, nullptr, e, s);
}

} // namespace zent
