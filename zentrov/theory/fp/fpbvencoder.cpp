// The encoder's frame: the walk, the cache, the leaves, the views of an
// encoded float, the builders, classification, negation and comparisons.
#include "zentrov/theory/fp/fpbvencoder.h"

#include "zentrov/terms/termmanager.h"
#include "zentrov/utils/bvnumber.h"
#include "zentrov/utils/exception.h"
#include "zentrov/utils/logger.h"

#include <utility>

namespace zent {
namespace fp {

// Translates floating-point terms of src_ into bit-vector and Bool terms of dst_, a float becoming
// one word of sign, exponent and trailing mantissa. get_bv_encoding walks a term bottom-up, and
// encode picks a handler by tag, or failing that by type; handlers read their children's results
// from cache_ through enc. Constraints that define fresh constants gather in side_ and go back to
// the caller, which must assert them along with the encoding. Bit-vector leaves wait in
// new_bv_terms_ for get_new_bv_terms. encoded_ records the order of caching, so that retraction
// can drop the newest entries first.
FpBvEncoder::FpBvEncoder(TermManager* src, TermManager* dst)
    : src_(src), dst_(dst), logger_(new Logger()), owns_logger_(true), debug_(false),
      termination_test_(nullptr), rounding_counter_(1), leaf_counter_(1), ite_counter_(1) {
    // Tags without an entry here fall through to the choice by type in encode. ITE and ARRAY_READ
    // are such tags, so a float built by either becomes a fresh constant.
    dispatch_[SymbolTag::EQ] = &FpBvEncoder::encode_equality;
    dispatch_[SymbolTag::FP_EQ] = &FpBvEncoder::encode_fp_equal;
    dispatch_[SymbolTag::FP_LT] = &FpBvEncoder::encode_lt;
    dispatch_[SymbolTag::FP_LE] = &FpBvEncoder::encode_le;
    dispatch_[SymbolTag::FP_NEG] = &FpBvEncoder::encode_neg;
    dispatch_[SymbolTag::FP_ADD] = &FpBvEncoder::encode_add;
    dispatch_[SymbolTag::FP_SUB] = &FpBvEncoder::encode_sub;
    dispatch_[SymbolTag::FP_MUL] = &FpBvEncoder::encode_mul;
    dispatch_[SymbolTag::FP_DIV] = &FpBvEncoder::encode_div;
    dispatch_[SymbolTag::FP_CAST] = &FpBvEncoder::encode_cast;
    dispatch_[SymbolTag::FP_FROM_SBV] = &FpBvEncoder::encode_from_sbv;
    dispatch_[SymbolTag::FP_FROM_UBV] = &FpBvEncoder::encode_from_ubv;
    dispatch_[SymbolTag::FP_FROM_IEEEBV] = &FpBvEncoder::encode_from_ieeebv;
    dispatch_[SymbolTag::FP_ISNAN] = &FpBvEncoder::encode_isnan;
    dispatch_[SymbolTag::FP_ISINF] = &FpBvEncoder::encode_isinf;
    dispatch_[SymbolTag::FP_ISZERO] = &FpBvEncoder::encode_iszero;
    dispatch_[SymbolTag::FP_ISSUBNORMAL] = &FpBvEncoder::encode_issubnormal;

    // The four modes use up all the values of a 2-bit word, so an unknown rounding mode needs no
    // side constraint to stay in range.
    rm_rne_ = dst_->make_bv_number(0, 2);
    rm_rtz_ = dst_->make_bv_number(1, 2);
    rm_rtp_ = dst_->make_bv_number(2, 2);
    rm_rtn_ = dst_->make_bv_number(3, 2);
    // These entries are put in cache_ but not in encoded_. Retraction erases only what encoded_
    // lists, so they last as long as the encoder.
    cache_[src_->make_fprounding_even()] = rm_rne_;
    cache_[src_->make_fprounding_zero()] = rm_rtz_;
    cache_[src_->make_fprounding_plus_inf()] = rm_rtp_;
    cache_[src_->make_fprounding_minus_inf()] = rm_rtn_;
}

FpBvEncoder::~FpBvEncoder() {
    if (owns_logger_) {
        delete logger_;
    }
}

// Ownership passes out of the encoder: the logger made by the constructor is deleted, and the one
// given here is never deleted by the destructor.
void FpBvEncoder::set_logger(Logger* logger) {
    if (owns_logger_) {
        delete logger_;
    }
    logger_ = logger;
    owns_logger_ = false;
}

// ---- Driver, cache and retraction -------------------------------------------------------

const Term* FpBvEncoder::get_bv_encoding(const Term* t, std::vector<const Term*>* side) {
    side_.clear();
    // A constant standing for an if-then-else may be reused only within one call, since the
    // clauses that define it are returned with that call's side.
    ite_table_.clear();
    stack_.clear();
    stack_.push_back(t);
    // A root cached before this call keeps its earlier place.
    if (cache_.find(t) == cache_.end()) {
        // The root is recorded before its subterms, although it is encoded last. After encoding t
        // with new children a and b, encoded_ ends in t followed by the children, so
        // retract_upto(t) removes all three.
        encoded_.push_back(t);
    }
    while (!stack_.empty()) {
        const Term* u = stack_.back();
        // A term can be on the stack twice, as a child shared by two parents or as both operands
        // of x + x. The later visit finds it cached and just drops it.
        if (cache_.find(u) != cache_.end()) {
            stack_.pop_back();
            continue;
        }
        const SymbolTag::tag tag = src_->get_tag(u->get_symbol());
        // Terms with these tags are treated as leaves: their children are not visited, and encode
        // gives the whole term a fresh constant.
        if (u->get_arity() > 0 && tag != SymbolTag::UNKNOWN && tag != SymbolTag::ITE &&
            tag != SymbolTag::ARRAY_READ) {
            bool pushed = false;
            for (std::uint64_t i = 0; i < u->get_arity(); ++i) {
                if (cache_.find(u->get_child(i)) == cache_.end()) {
                    stack_.push_back(u->get_child(i));
                    pushed = true;
                }
            }
            // u stays on the stack beneath its children and is looked at again once they are
            // cached, so enc finds every child when the handler runs.
            if (pushed) {
                continue;
            }
        }
        stack_.pop_back();
        const Term* result = encode(u);
        cache_[u] = result;
        // The root already has its place in encoded_; a second entry would make retract_upto stop
        // too early.
        if (u != t) {
            encoded_.push_back(u);
        }
    }
    side->clear();
    side->swap(side_);
    return cache_.find(t)->second;
}

// The type tests apply to terms without a handler. Bit-vectors come before the numeral test
// because encode_bv_constant deals with its own numerals; what reaches encode_number is then a
// float numeral.
const Term* FpBvEncoder::encode(const Term* u) {
    const Symbol* s = u->get_symbol();
    auto found = dispatch_.find(src_->get_tag(s));
    if (found != dispatch_.end()) {
        return (this->*(found->second))(u);
    }
    const DataType* type = s->get_output_type();
    if (src_->is_fprounding_type(type)) {
        return encode_rounding(u);
    }
    if (src_->is_bv_type(type, nullptr)) {
        return encode_bv_constant(u);
    }
    if (src_->is_number(s, nullptr)) {
        return encode_number(u);
    }
    return encode_constant(u);
}

const Term* FpBvEncoder::get_cached(const Term* t) const {
    auto found = cache_.find(t);
    return found == cache_.end() ? nullptr : found->second;
}

// The term must already be cached, since the lookup result is dereferenced unchecked. get_cached
// is the variant that answers null for an unknown term.
const Term* FpBvEncoder::enc(const Term* source) const {
    return cache_.find(source)->second;
}

// Each pending leaf is reported once: the list is moved to out and left empty. When nothing is
// pending, out keeps its old contents.
bool FpBvEncoder::get_new_bv_terms(std::vector<const Term*>& out) {
    if (new_bv_terms_.empty()) {
        return false;
    }
    out.clear();
    out.swap(new_bv_terms_);
    return true;
}

// Also forgets everything encoded after t, whichever root it belonged to, so roots must be
// retracted newest first. If t is not in encoded_, the loop runs until the list is empty.
void FpBvEncoder::retract_upto(const Term* t) {
    while (!encoded_.empty()) {
        const Term* u = encoded_.back();
        encoded_.pop_back();
        cache_.erase(u);
        if (u == t) {
            break;
        }
    }
}

// n is an earlier size of encoded_; entries beyond it are dropped, and a size at or below n
// changes nothing.
void FpBvEncoder::retract_to(std::size_t n) {
    while (encoded_.size() > n) {
        cache_.erase(encoded_.back());
        encoded_.pop_back();
    }
}

// t itself must be a float, so predicates pass a child. The mantissa size leaves out the hidden
// bit: with e = 8 and s = 23 the word has 8 + 23 + 1 = 32 bits.
IEEEFloat::format FpBvEncoder::format_of(const Term* t) const {
    unsigned long e = 0;
    unsigned long m = 0;
    src_->is_fp_type(t->get_symbol()->get_output_type(), &e, &m);
    IEEEFloat::format f(e, m);
    check_format(f);
    return f;
}

void FpBvEncoder::check_format(const IEEEFloat::format& f) const {
    // The circuits need a hidden bit beside at least one stored bit and an
    // exponent with a normal range.
    if (f.e < 2 || f.s < 1) {
        throw Exception("unsupported floating-point format for bit-vector encoding: (" +
                        std::to_string(f.e) + "," + std::to_string(f.s) + ")");
    }
}

const Term* FpBvEncoder::fresh_constant(const char* prefix, std::uint64_t& counter,
                                        const DataType* type) {
    names_.str("");
    names_.clear();
    names_ << "." << prefix << counter++;
    return dst_->make_constant(dst_->make_unique_symbol(names_.str(), type));
}

// ---- Leaves -----------------------------------------------------------------------------

const Term* FpBvEncoder::encode_rounding(const Term*) {
    return fresh_constant("fp.r", rounding_counter_, dst_->get_bv_type(2));
}

const Term* FpBvEncoder::encode_bv_constant(const Term* b) {
    unsigned long w = 0;
    src_->is_bv_type(b->get_symbol()->get_output_type(), &w);
    QNumber value;
    if (src_->is_number(b->get_symbol(), &value)) {
        return dst_->make_bv_number(value, w);
    }
    // The fresh constant has no link to b in side_. Whoever takes the list from get_new_bv_terms
    // must tie the two together.
    new_bv_terms_.push_back(b);
    return fresh_constant("fp.bv", leaf_counter_, dst_->get_bv_type(w));
}

// The numeral's value is taken as the integer of the packed word, not as the real number it
// denotes.
const Term* FpBvEncoder::encode_number(const Term* x) {
    const IEEEFloat::format f = format_of(x);
    QNumber value;
    src_->is_number(x->get_symbol(), &value);
    return dst_->make_bv_number(value, static_cast<unsigned long>(f.e + f.s + 1));
}

const Term* FpBvEncoder::encode_constant(const Term* x) {
    const IEEEFloat::format f = format_of(x);
    const unsigned w = static_cast<unsigned>(f.e + f.s + 1);
    const Term* k = fresh_constant("fp.f", leaf_counter_, dst_->get_bv_type(w));
    IEEEFloat nan(f, IEEEFloat::RNE);
    nan.self_nan();
    // A free word could take any NaN pattern. This clause leaves just one, which lets
    // encode_equality compare words directly.
    side_.push_back(dst_->make_or(dst_->make_equal(enc_is_nan(f, k), num(0, 1)),
                                  dst_->make_equal(k, dst_->make_bv_number(nan.get_bits(), w))));
    return k;
}

const Term* FpBvEncoder::encode_from_ieeebv(const Term* x) {
    const IEEEFloat::format f = format_of(x);
    const Term* b = enc(x->get_child(0));
    IEEEFloat nan(f, IEEEFloat::RNE);
    nan.self_nan();
    // Every NaN pattern of the word reads as the one NaN.
    return enc_make_term_ite(flag(enc_is_nan(f, b)),
                             dst_->make_bv_number(nan.get_bits(), width(b)), b);
}

// ---- Bit-vector helpers -----------------------------------------------------------------

unsigned FpBvEncoder::width(const Term* t) const {
    unsigned long w = 0;
    dst_->is_bv_type(t->get_symbol()->get_output_type(), &w);
    return static_cast<unsigned>(w);
}

// Negative values are written in two's complement by adding 2^w: num(-1, 4) gives 16 - 1 = 15, or
// 1111.
const Term* FpBvEncoder::num(std::int64_t value, unsigned w) {
    if (value >= 0) {
        return dst_->make_bv_number(QNumber(static_cast<long>(value)), w);
    }
    return dst_->make_bv_number(BVNumber::pow2(w) + QNumber(static_cast<long>(value)), w);
}

const Term* FpBvEncoder::bit(const Term* t, unsigned i) {
    return dst_->make_bv_extract(i, i, t);
}

const Term* FpBvEncoder::bits(const Term* t, unsigned hi, unsigned lo) {
    if (lo == 0 && hi + 1 == width(t)) {
        return t;
    }
    return dst_->make_bv_extract(hi, lo, t);
}

// Turns a one-bit word into a Bool. The enc_is_ predicates return words, so they can be combined
// with b_and and b_or and converted once at the end.
const Term* FpBvEncoder::flag(const Term* one_bit) {
    return dst_->make_equal(one_bit, num(1, 1));
}

const Term* FpBvEncoder::b_not(const Term* a) {
    return dst_->make_bv_not(a);
}

const Term* FpBvEncoder::b_and(const Term* a, const Term* b) {
    return dst_->make_bv_and(a, b);
}

const Term* FpBvEncoder::b_or(const Term* a, const Term* b) {
    return dst_->make_bv_or(a, b);
}

const Term* FpBvEncoder::is_zero_word(const Term* t) {
    return dst_->make_bv_comp(t, num(0, width(t)));
}

const Term* FpBvEncoder::sext(const Term* t, unsigned k) {
    return k == 0 ? t : dst_->make_bv_sign_extend(k, t);
}

const Term* FpBvEncoder::zext(const Term* t, unsigned k) {
    return k == 0 ? t : dst_->make_bv_zero_extend(k, t);
}

const Term* FpBvEncoder::concat(const Term* hi, const Term* lo) {
    return dst_->make_bv_concat(hi, lo);
}

// Narrowing keeps the low w bits and drops the rest, so 1011 cut to two bits is 11; the value
// survives only if the dropped bits are zero.
const Term* FpBvEncoder::resize_unsigned(const Term* t, unsigned w) {
    const unsigned tw = width(t);
    if (tw == w) {
        return t;
    }
    return tw < w ? zext(t, w - tw) : bits(t, w - 1, 0);
}

// ---- Views of an encoded float ----------------------------------------------------------

const Term* FpBvEncoder::enc_is_nan(const IEEEFloat::format& f, const Term* x) {
    const unsigned e = static_cast<unsigned>(f.e);
    const unsigned m = static_cast<unsigned>(f.s);
    const Term* expfield = bits(x, e + m - 1, m);
    const Term* all_ones = dst_->make_bv_comp(expfield, num((std::int64_t(1) << e) - 1, e));
    return b_and(all_ones, b_not(is_zero_word(bits(x, m - 1, 0))));
}

const Term* FpBvEncoder::enc_is_inf(const IEEEFloat::format& f, const Term* x) {
    const unsigned e = static_cast<unsigned>(f.e);
    const unsigned m = static_cast<unsigned>(f.s);
    const Term* expfield = bits(x, e + m - 1, m);
    const Term* all_ones = dst_->make_bv_comp(expfield, num((std::int64_t(1) << e) - 1, e));
    return b_and(all_ones, is_zero_word(bits(x, m - 1, 0)));
}

const Term* FpBvEncoder::enc_is_zero(const IEEEFloat::format& f, const Term* x) {
    return is_zero_word(bits(x, static_cast<unsigned>(f.e + f.s - 1), 0));
}

// With normal set, the result is the unbiased exponent as an e-bit two's complement word.
const Term* FpBvEncoder::enc_get_exponent(const IEEEFloat::format& f, const Term* x, bool normal) {
    const unsigned e = static_cast<unsigned>(f.e);
    const unsigned m = static_cast<unsigned>(f.s);
    const Term* field = bits(x, e + m - 1, m);
    if (!normal) {
        return field;
    }
    const std::int64_t bias = (std::int64_t(1) << (e - 1)) - 1;
    const Term* unbiased = dst_->make_bv_sub(field, num(bias, e));
    // A zero field has the same exponent as field 1, so one is added back. For e = 8 the bias is
    // 127: field 130 gives 3, field 1 gives -126, and field 0 gives -127 + 1 = -126.
    return dst_->make_bv_add(unbiased, zext(is_zero_word(field), e - 1));
}

const Term* FpBvEncoder::enc_get_mantissa(const IEEEFloat::format& f, const Term* x, bool hidden) {
    const unsigned e = static_cast<unsigned>(f.e);
    const unsigned m = static_cast<unsigned>(f.s);
    const Term* trailing = bits(x, m - 1, 0);
    if (!hidden) {
        return trailing;
    }
    const Term* field = bits(x, e + m - 1, m);
    // The hidden bit is 1 only for normal numbers; it is 0 for zeros and subnormals, and also for
    // infinities and NaN, whose exponent field is all ones.
    const Term* h = b_and(b_not(is_zero_word(field)),
                          b_not(dst_->make_bv_comp(field, num((std::int64_t(1) << e) - 1, e))));
    return concat(h, trailing);
}

// ---- Builders ---------------------------------------------------------------------------

const Term* FpBvEncoder::enc_make_ite(const Term* c, const Term* a, const Term* b) {
    if (c->get_symbol()->get_output_type() == dst_->get_bool_type()) {
        return dst_->make_and(dst_->make_or(c, b), dst_->make_or(dst_->make_not(c), a));
    }
    return b_and(b_or(c, b), b_or(b_not(c), a));
}

const Term* FpBvEncoder::enc_make_term_ite(const Term* c, const Term* a, const Term* b) {
    const Term* ite = dst_->make_term_ite(c, a, b);
    // The term manager may simplify the if-then-else away, and then no fresh constant or side
    // clause is needed.
    if (!dst_->is_term_ite(ite->get_symbol(), nullptr)) {
        return ite;
    }
    auto found = ite_table_.find(ite);
    if (found != ite_table_.end()) {
        return found->second;
    }
    const Term* k = fresh_constant("fp.i", ite_counter_, a->get_symbol()->get_output_type());
    ite_table_[ite] = k;
    side_.push_back(dst_->make_or(dst_->make_not(c), dst_->make_equal(k, a)));
    side_.push_back(dst_->make_or(c, dst_->make_equal(k, b)));
    return k;
}

// Picks the value of the first condition that holds. values must not be empty, and conds needs an
// entry for each value, the last included. The last condition must hold whenever the earlier ones
// fail, or the fresh constant is left unconstrained.
const Term* FpBvEncoder::enc_make_term_cond(const std::vector<const Term*>& conds,
                                            const std::vector<const Term*>& values) {
    const std::size_t n = values.size();
    const Term* nest = values[n - 1];
    for (std::size_t i = n - 1; i-- > 0;) {
        nest = dst_->make_term_ite(conds[i], values[i], nest);
    }
    if (!dst_->is_term_ite(nest->get_symbol(), nullptr)) {
        return nest;
    }
    auto found = ite_table_.find(nest);
    if (found != ite_table_.end()) {
        return found->second;
    }
    const Term* k = fresh_constant("fp.i", ite_counter_, nest->get_symbol()->get_output_type());
    ite_table_[nest] = k;
    // guard says that all earlier conditions failed, so when several hold at once only the first
    // one's clause binds k.
    const Term* guard = dst_->make_true();
    for (std::size_t i = 0; i < n; ++i) {
        side_.push_back(dst_->make_or(dst_->make_not(dst_->make_and(guard, conds[i])),
                                      dst_->make_equal(k, values[i])));
        guard = dst_->make_and(guard, dst_->make_not(conds[i]));
    }
    return k;
}

// Adds a labelled constant equal to u, which makes the value of an inner term visible in a model.
// It restricts nothing else, and without debug_ it adds nothing.
void FpBvEncoder::debug_track_term(const Term* u, const char* label) {
    if (!debug_) {
        return;
    }
    const DataType* type = u->get_symbol()->get_output_type();
    const Term* k = dst_->make_constant(dst_->make_unique_symbol(label, type));
    side_.push_back(type == dst_->get_bool_type() ? dst_->make_iff(k, u) : dst_->make_equal(k, u));
}

// ---- Classification, negation, comparisons ----------------------------------------------

const Term* FpBvEncoder::encode_isnan(const Term* t) {
    return flag(enc_is_nan(format_of(t->get_child(0)), enc(t->get_child(0))));
}

const Term* FpBvEncoder::encode_isinf(const Term* t) {
    return flag(enc_is_inf(format_of(t->get_child(0)), enc(t->get_child(0))));
}

const Term* FpBvEncoder::encode_iszero(const Term* t) {
    return flag(enc_is_zero(format_of(t->get_child(0)), enc(t->get_child(0))));
}

const Term* FpBvEncoder::encode_issubnormal(const Term* t) {
    const IEEEFloat::format f = format_of(t->get_child(0));
    const Term* x = enc(t->get_child(0));
    const unsigned e = static_cast<unsigned>(f.e);
    const unsigned m = static_cast<unsigned>(f.s);
    return flag(b_and(is_zero_word(bits(x, e + m - 1, m)), b_not(enc_is_zero(f, x))));
}

// The sign is flipped, except that a NaN gets sign 1 whatever it had; exponent and mantissa pass
// through unchanged.
const Term* FpBvEncoder::encode_neg(const Term* t) {
    const IEEEFloat::format f = format_of(t);
    const Term* x = enc(t->get_child(0));
    const unsigned w = static_cast<unsigned>(f.e + f.s);
    return concat(b_or(b_not(bit(x, w)), enc_is_nan(f, x)), bits(x, w - 1, 0));
}

const Term* FpBvEncoder::encode_lt(const Term* t) {
    return enc_fp_comparison(t, LT);
}

const Term* FpBvEncoder::encode_le(const Term* t) {
    return enc_fp_comparison(t, LE);
}

const Term* FpBvEncoder::encode_fp_equal(const Term* t) {
    return enc_fp_comparison(t, EQ);
}

const Term* FpBvEncoder::enc_fp_comparison(const Term* atom, FpComp kind) {
    const IEEEFloat::format f = format_of(atom->get_child(0));
    const Term* x = enc(atom->get_child(0));
    const Term* y = enc(atom->get_child(1));
    const unsigned w = static_cast<unsigned>(f.e + f.s);
    const Term* anynan = flag(b_or(enc_is_nan(f, x), enc_is_nan(f, y)));
    // The two zeros differ in the sign bit, so equality of the words alone would tell them apart.
    const Term* bothzero = flag(b_and(enc_is_zero(f, x), enc_is_zero(f, y)));
    const Term* sx = bit(x, w);
    const Term* sy = bit(y, w);
    const Term* xneg = flag(sx);
    const Term* same = dst_->make_equal(x, y);
    if (kind == EQ) {
        return dst_->make_and(dst_->make_not(anynan), dst_->make_or(same, bothzero));
    }
    const Term* differ = dst_->make_not(dst_->make_equal(sx, sy));
    const Term* ult = dst_->make_bv_ult(x, y);
    const Term* bothneg = flag(b_and(sx, sy));
    // With different signs, x is less when it is the negative one. With equal signs, unsigned
    // order of the words is the order of magnitudes, and it is reversed for two negatives. For -2
    // and -1, ult is false and bothneg true, so less is true.
    const Term* less = enc_make_ite(differ, xneg, dst_->make_not(dst_->make_iff(ult, bothneg)));
    if (kind == LE) {
        // less is false for +0 and -0 in that order and for equal positive words, so both cases
        // are added here.
        return dst_->make_and(dst_->make_not(anynan),
                              dst_->make_or(less, dst_->make_or(bothzero, same)));
    }
    // less is true for -0 against +0, and for two equal negative words, where ult is false and
    // bothneg true. Strict order has to exclude both.
    return dst_->make_and(dst_->make_and(less, dst_->make_not(bothzero)),
                          dst_->make_and(dst_->make_not(anynan), dst_->make_not(same)));
}

// This is identity, not the floating-point comparison: NaN equals NaN because encoded NaNs share
// one pattern, and +0 differs from -0. encode_fp_equal decides both cases the other way.
const Term* FpBvEncoder::encode_equality(const Term* t) {
    return dst_->make_equal(enc(t->get_child(0)), enc(t->get_child(1)));
}

} // namespace fp
} // namespace zent
