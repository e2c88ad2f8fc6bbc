// Linear equations over integer variables: sum a_i * x_i + k = 0. Negative
// variable ids are tags that record how an equation was derived.
#ifndef ZENTROV_THEORY_LA_LAZEQUATION_H
#define ZENTROV_THEORY_LA_LAZEQUATION_H

#include "zentrov/theory/la/equation.h"
#include "zentrov/utils/qnumber.h"

#include <iosfwd>
#include <string>

namespace zent {
namespace laz {

class Equation {
public:
    Equation() = default;

    // Replaces x by what e defines (e has coefficient -1 on x): this += c * e
    // with c the coefficient of x here.
    Equation& substitute_var(int x, const Equation& e);
    // this := this + k * e
    Equation& comb_with(const Equation& e, const QNumber& k);
    // this := k1 * this + k2 * e
    Equation& comb_with(const QNumber& k1, const Equation& e, const QNumber& k2);

    std::string to_str() const;

    la::Equation eq;
};

std::ostream& operator<<(std::ostream& out, const Equation& e);

} // namespace laz
} // namespace zent

#endif
