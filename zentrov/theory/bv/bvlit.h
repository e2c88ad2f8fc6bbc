// Bit literals of the bit-blasting layer.
#ifndef ZENTROV_THEORY_BV_BVLIT_H
#define ZENTROV_THEORY_BV_BVLIT_H

#include <cstdint>
#include <iosfwd>
#include <vector>

namespace zent {
namespace bv {

// Atom n is n > 0 and its negation -n. Atom 1 is the constant true, so the
// real atoms of every sink start at 2; l_undef marks an empty slot and never
// enters a clause.
using BvLit = std::int32_t;

inline constexpr BvLit l_true = 1;
inline constexpr BvLit l_false = -1;
inline constexpr BvLit l_undef = 0;

// The bits of a word, bit 0 (the least significant) first. A Boolean term
// has one bit, a floating-point term its IEEE pattern, a rounding mode two.
using BvLitList = std::vector<BvLit>;

// Log form of a word, most significant bit first: "[ 5, -3, 1 ]".
template <class T> struct outword { const std::vector<T>& bits; };
using outbits = outword<BvLit>;
// A word of AIG edges.
using outedges = outword<unsigned long>;

template <class T> std::ostream& operator<<(std::ostream& out, const outword<T>& b);

} // namespace bv
} // namespace zent

#endif
