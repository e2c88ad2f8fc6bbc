/*
 * Reads terms through the term manager and classifies them for the word clausifiers; it writes no
 * clauses and keeps no state between calls. One group sorts terms into constants, opaque words and
 * terms alien to bit-vectors, where constant_word relies on opaque_word having answered constant.
 * Another recognises a multiplication spelled out as shifts and additions, using small matchers
 * that peel layers off a summand. Further helpers turn constant shift amounts, rounding modes and
 * floating-point formats into plain values.
 */
#include "zentrov/theory/bv/wordsupport.h"

#include "zentrov/terms/symboltag.h"
#include "zentrov/utils/bvnumber.h"

#include <cstdint>
#include <vector>

namespace zent {
namespace bv {

namespace {

bool is_boolean_constant(const TermManager& tm, const Term* t) {
    const SymbolTag::tag tag = tm.get_tag(t->get_symbol());
    return tag == SymbolTag::TRUE || tag == SymbolTag::FALSE;
}

// 0 stands for a term that is no bit-vector, so callers can test type and width at once.
unsigned long width_of(const TermManager& tm, const Term* t) {
    unsigned long w = 0;
    return tm.is_bv_type(t->get_symbol()->get_output_type(), &w) ? w : 0;
}

bool is_number(const TermManager& tm, const Term* t, long value) {
    QNumber n;
    return tm.is_number(t->get_symbol(), &n) && n == QNumber(value);
}

// ((_ extract i i) y): y and i.
bool bit_of(const TermManager& tm, const Term* e, const Term*& y, unsigned long& i) {
    unsigned long msb = 0;
    unsigned long lsb = 0;
    if (!tm.is_bv_extract(e->get_symbol(), &msb, &lsb, nullptr) || msb != lsb) {
        return false;
    }
    y = e->get_child(0);
    i = lsb;
    return true;
}

// A mask of bit i of y: the bit repeated by a sign extension, or the bit alone.
bool mask_of(const TermManager& tm, const Term* m, const Term*& y, unsigned long& i) {
    // Sign-extending one bit copies it to every position, so the AND in product_row yields either
    // the whole shifted x or zero.
    if (tm.get_tag(m->get_symbol()) == SymbolTag::BV_SEXT) {
        m = m->get_child(0);
    }
    return width_of(tm, m) == 1 && bit_of(tm, m, y, i);
}

// s is x shifted left by i: x itself for i = 0, (bvshl x i) otherwise.
bool shifted_by(const TermManager& tm, const Term* s, unsigned long i, const Term*& x) {
    if (i == 0) {
        x = s;
        return true;
    }
    if (tm.get_tag(s->get_symbol()) != SymbolTag::BV_LSHL ||
        !is_number(tm, s->get_child(1), static_cast<long>(i))) {
        return false;
    }
    x = s->get_child(0);
    return true;
}

// A summand of a shift-and-add product: x shifted by i where bit i of y is set. (An
// if-then-else is an opaque word to the clausifiers, so only masks count.)
bool product_row(const TermManager& tm, const Term* r, const Term*& x, const Term*& y,
                 unsigned long& i) {
    if (tm.get_tag(r->get_symbol()) != SymbolTag::BV_AND) {
        return false;
    }
    // The mask may be either operand. A failed try can leave y and i written, so the outputs count
    // only when the result is true.
    for (std::uint64_t k = 0; k < 2; ++k) {
        if (mask_of(tm, r->get_child(k), y, i) && shifted_by(tm, r->get_child(1 - k), i, x)) {
            return true;
        }
    }
    return false;
}

} // namespace

// Tells whether t is x * y modulo 2^w written as w rows, one per bit of y. For w = 2 the rows are
// x masked by bit 0 of y and (bvshl x 1) masked by bit 1. Nested sums are flattened, in any order.
// x and y are meaningful only on true, since a failing walk may already have set them.
bool shift_add_product(const TermManager& tm, const Term* t, const Term*& x, const Term*& y) {
    const unsigned long w = width_of(tm, t);
    if (tm.get_tag(t->get_symbol()) != SymbolTag::BV_ADD || w == 0) {
        return false;
    }
    x = nullptr;
    y = nullptr;
    std::vector<bool> seen; // made at the first row: most sums have none
    unsigned long rows = 0;
    // A summand that is no zero and no row of the one product.
    auto stray = [&](const Term* u) {
        if (is_number(tm, u, 0)) {
            return false;
        }
        const Term* ux = nullptr;
        const Term* uy = nullptr;
        unsigned long i = 0;
        // The first row accepted fixes x and y, and later rows must name the same two terms. The
        // bound on i also keeps the index into seen in range.
        if (!product_row(tm, u, ux, uy, i) || i >= w || width_of(tm, uy) != w ||
            (x && (ux != x || uy != y))) {
            return true;
        }
        if (seen.empty()) {
            seen.assign(w, false);
        }
        // A bit used twice would add its row twice, which is no longer the product. A shared sum
        // reached along two paths is turned down here as well if it holds a row.
        if (seen[i]) {
            return true;
        }
        x = ux;
        y = uy;
        seen[i] = true;
        ++rows;
        return false;
    };
    // The summands of each sum are read before the sums below it, so that a stray one ends the
    // walk early; a product has w rows and a few zeros, so a walk over many more sums ends too.
    unsigned long budget = 2 * w + 4;
    std::vector<const Term*> open;
    for (const Term* u = t; u;) {
        // Counts the sums visited: for w = 8, 20 are read and the 21st gives up. This bounds the
        // walk even where shared sums of zeros would be revisited many times.
        if (budget-- == 0) {
            return false;
        }
        for (std::uint64_t k = 0; k < u->get_arity(); ++k) {
            const Term* c = u->get_child(k);
            if (tm.get_tag(c->get_symbol()) != SymbolTag::BV_ADD && stray(c)) {
                return false;
            }
        }
        for (std::uint64_t k = 0; k < u->get_arity(); ++k) {
            if (tm.get_tag(u->get_child(k)->get_symbol()) == SymbolTag::BV_ADD) {
                open.push_back(u->get_child(k));
            }
        }
        u = nullptr;
        if (!open.empty()) {
            u = open.back();
            open.pop_back();
        }
    }
    // The accepted indices are distinct and below w, so w rows mean that every bit of y is
    // covered. With w = 4 and rows 0, 1 and 3 the count is 3 and the answer false.
    return rows == w;
}

OpaqueWord opaque_word(const TermManager& tm, const Term* t, bool fp_combination) {
    const DataType* type = t->get_symbol()->get_output_type();
    const bool bv = tm.is_bv_type(type, nullptr);
    const bool fp = tm.is_fp_type(type, nullptr, nullptr);
    // Constants are tested first because they also have a bit-vector or Boolean type and would
    // otherwise be taken for variables. Floating-point numbers count as constants even with
    // fp_combination off.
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

// Expects a term that opaque_word calls constant. A float is as wide as its IEEE pattern, sign bit
// included: e = 8 and m = 23 give 32.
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

bool is_alien_to_bv(const TermManager& tm, const Term* t, bool connectives) {
    const Symbol* s = t->get_symbol();
    const SymbolTag::tag tag = tm.get_tag(s);
    // The range test relies on the bit-vector operators standing together in the tag enumeration,
    // from BV_CONCAT to BV_SEXT.
    if ((tag >= SymbolTag::BV_CONCAT && tag <= SymbolTag::BV_SEXT) || tag == SymbolTag::FP_TO_BV ||
        tag == SymbolTag::FP_AS_IEEEBV || tag == SymbolTag::INT_TO_BV) {
        return false;
    }
    switch (tag) {
    case SymbolTag::AND:
    case SymbolTag::OR:
    case SymbolTag::NOT:
    case SymbolTag::IFF:
        return !connectives;
    case SymbolTag::EQ:
        // An equality has a Boolean result whatever it compares, so its sides decide, and one
        // alien side is enough.
        return is_alien_to_bv(tm, t->get_child(0), connectives) ||
               is_alien_to_bv(tm, t->get_child(1), connectives);
    default:
        break;
    }
    if (!tm.is_bv_type(s->get_output_type(), nullptr)) {
        return true;
    }
    // A bit-vector result alone does not suffice: an array read that yields a bit-vector is still
    // alien.
    return !(tm.is_constant(s) || tm.is_term_ite(s, nullptr) || tm.is_number(s, nullptr));
}

bool constant_shift_amount(const TermManager& tm, const Term* t, std::size_t width,
                           std::size_t& amount) {
    QNumber n;
    if (!tm.is_number(t->get_symbol(), &n)) {
        return false;
    }
    // Amounts of width or more all become width, so a huge constant never has to fit in size_t.
    // With width 8, 200 becomes 8, while 5 is rebuilt below from bits 0 and 2.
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

// False leaves mode untouched and means that the mode is symbolic; fp_rounding_variable then gives
// the term two fresh atoms.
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

// The bit length of m + 2^e plus one bit for the sign, which fp_to_bv reads as the direction of
// the shift. For e = 8 and m = 23 the sum is 279, which takes 9 bits, so the result is 10. The
// caller must keep e below the width of unsigned long; fp_to_bv rejects 62 and above.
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
