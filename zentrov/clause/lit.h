// Literals of the search: 2 * variable + sign, sign 1 for the negation.
#ifndef ZENTROV_CLAUSE_LIT_H
#define ZENTROV_CLAUSE_LIT_H

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <vector>

namespace zent {
namespace dpll {

using Lit = std::int32_t;

// No literal.
inline constexpr Lit lit_Undef = -2;
// Placeholder, for instance for the asserting literal before it is known.
inline constexpr Lit lit_Error = -1;

inline constexpr Lit make_lit(int var, bool negated = false) {
    return var + var + (negated ? 1 : 0);
}
inline constexpr int lit_var(Lit p) {
    return p >> 1;
}
inline constexpr bool lit_sign(Lit p) {
    return (p & 1) != 0;
}
inline constexpr Lit lit_neg(Lit p) {
    return p ^ 1;
}

// Text of one literal: "~5" or "5".
struct outlit {
    Lit lit;
};

// Text of a list of literals, separated by one blank.
struct outlits {
    const Lit* lits;
    std::size_t size;
    explicit outlits(const std::vector<Lit>& v) : lits(v.data()), size(v.size()) {}
    outlits(const Lit* l, std::size_t n) : lits(l), size(n) {}
};

std::ostream& operator<<(std::ostream& out, outlit l);
std::ostream& operator<<(std::ostream& out, const outlits& l);

} // namespace dpll
} // namespace zent

#endif
