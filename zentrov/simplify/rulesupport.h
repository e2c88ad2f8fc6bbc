// What the generated rewrite rules read of terms and numerals, and how
// they build their literals.
#ifndef ZENTROV_SIMPLIFY_RULESUPPORT_H
#define ZENTROV_SIMPLIFY_RULESUPPORT_H

#include "zentrov/terms/termmanager.h"
#include "zentrov/utils/qnumber.h"

namespace zent {
namespace rulesupport {

// Widths and indices are unsigned words; the arithmetic over them is done
// on wider integers so that a result outside a word declines the rule.
using Wide = __int128;

// False when t is not a bit-vector.
bool bv_width(const TermManager* mgr, const Term* t, unsigned long* w);
// The width of a bit-vector term.
unsigned long width_of(const TermManager* mgr, const Term* t);
bool is_numeral(const TermManager* mgr, const Term* t);
// Whether t is the bit-vector numeral k; -1 stands for every bit set.
bool is_literal(const TermManager* mgr, const Term* t, long k);
// Whether t is a numeral 2^e, and then e.
bool numeral_pow2(const TermManager* mgr, const Term* t, unsigned long* e);
// 2^w - 1, the value of the literal -1 at width w.
QNumber all_ones(unsigned long w);
QNumber index_number(unsigned long v);
// Whether 0 <= e < 2^w.
bool fits(unsigned long w, const QNumber& e);
bool fits(unsigned long w, Wide e);
// An index computed by a rule: false when it is not a word.
bool to_index(Wide v, unsigned long* out);
// The numeral k mod 2^w of width w.
const Term* make_literal(TermManager* mgr, long k, unsigned long w);
const Term* make_index_literal(TermManager* mgr, unsigned long v, unsigned long w);

} // namespace rulesupport
} // namespace zent

#endif
