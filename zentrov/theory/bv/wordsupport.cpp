#include "zentrov/theory/bv/wordsupport.h"

#include "zentrov/terms/symboltag.h"
#include "zentrov/utils/bvnumber.h"

namespace zent {
namespace bv {

namespace {

bool is_boolean_constant(const TermManager& tm, const Term* t) {
    const SymbolTag::tag tag = tm.get_tag(t->get_symbol());
    return tag == SymbolTag::TRUE || tag == SymbolTag::FALSE;
}

} // namespace

OpaqueWord opaque_word(const TermManager& tm, const Term* t, bool fp_combination) {
    const DataType* type = t->get_symbol()->get_output_type();
    const bool bv = tm.is_bv_type(type, nullptr);
    const bool fp = tm.is_fp_type(type, nullptr, nullptr);
    if ((tm.is_number(t->get_symbol(), nullptr) && (bv || fp)) || is_boolean_constant(tm, t)) {
        return OpaqueWord::constant;
    }
    if (bv || type == tm.get_bool_type()) {
        return OpaqueWord::variable;
    }
    if (fp_combination && fp) {
        return OpaqueWord::fp_variable;
    }
    if (fp_combination && tm.is_fprounding_type(type)) {
        return OpaqueWord::rounding_variable;
    }
    return OpaqueWord::none;
}

void constant_word(const TermManager& tm, const Term* t, QNumber& value, unsigned long& width) {
    if (is_boolean_constant(tm, t)) {
        value = QNumber(tm.get_tag(t->get_symbol()) == SymbolTag::TRUE ? 1L : 0L);
        width = 1;
        return;
    }
    tm.is_number(t->get_symbol(), &value);
    const DataType* type = t->get_symbol()->get_output_type();
    if (!tm.is_bv_type(type, &width)) {
        unsigned long e = 0;
        unsigned long m = 0;
        tm.is_fp_type(type, &e, &m);
        width = e + m + 1;
    }
}

void log_unsupported(Logger& log, const TermManager& tm, const Term* t) {
    const DataType* type = t->get_symbol()->get_output_type();
    log << "Trying to bitblast the unsuported term " << t << " type:" << type
        << " symbol:" << t->get_symbol()->get_name()
        << " number:" << (tm.is_number(t->get_symbol(), nullptr) ? 1 : 0)
        << " function:" << (tm.is_function_type(type, nullptr, nullptr) ? 1 : 0)
        << " bv:" << (tm.is_bv_type(type, nullptr) ? 1 : 0)
        << " bool:" << (type == tm.get_bool_type() ? 1 : 0) << endlog;
}

bool is_terminal_term(const TermManager& tm, const Term* t) {
    const Symbol* s = t->get_symbol();
    if (s->get_arity() == 0) {
        return true;
    }
    switch (tm.get_tag(s)) {
    case SymbolTag::ITE:
    case SymbolTag::ARRAY_READ:
    case SymbolTag::ARRAY_WRITE:
        return true;
    case SymbolTag::UNKNOWN:
        return tm.is_uninterpreted_function(s);
    default:
        return false;
    }
}

bool constant_shift_amount(const TermManager& tm, const Term* t, std::size_t width,
                           std::size_t& amount) {
    QNumber n;
    if (!tm.is_number(t->get_symbol(), &n)) {
        return false;
    }
    if (!(n < QNumber(static_cast<long>(width)))) {
        amount = width;
        return true;
    }
    amount = 0;
    for (std::size_t i = 0; i < 63; ++i) {
        if (BVNumber::test_bit(n, i)) {
            amount |= std::size_t(1) << i;
        }
    }
    return true;
}

bool rounding_constant(const TermManager& tm, const Term* t, IEEEFloat::rounding_mode& mode) {
    const Symbol* s = t->get_symbol();
    if (tm.is_fprounding_even(s)) {
        mode = IEEEFloat::RNE;
    } else if (tm.is_fprounding_zero(s)) {
        mode = IEEEFloat::RTZ;
    } else if (tm.is_fprounding_plus_inf(s)) {
        mode = IEEEFloat::RTP;
    } else if (tm.is_fprounding_minus_inf(s)) {
        mode = IEEEFloat::RTN;
    } else {
        return false;
    }
    return true;
}

std::size_t fp_shift_width(unsigned long e, unsigned long m) {
    unsigned long v = m + (1UL << e);
    std::size_t n = 0;
    while (v != 0) {
        ++n;
        v >>= 1;
    }
    return n + 1;
}

} // namespace bv
} // namespace zent
