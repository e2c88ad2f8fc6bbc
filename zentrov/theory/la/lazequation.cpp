/*
 * Combines linear equations with rational coefficients in place and prints them. Each operation
 * returns the equation itself, so calls can be chained, and constants are handled apart from the
 * variable terms.
 */
#include "zentrov/theory/la/lazequation.h"

#include <ostream>
#include <sstream>

namespace zent {
namespace laz {

Equation& Equation::substitute_var(int x, const Equation& e) {
    // Held in a local because the constant step still needs it after x is substituted.
    const QNumber c = eq.get_coeff(x);
    if (sgn(c) == 0) {
        return *this;
    }
    eq.substitute_var(x, e.eq, nullptr);
    // With 3*x here and -x + 2*y + 5 = 0 in e, c is 3 and 15 is added.
    if (e.eq.has_const()) {
        QNumber k = c;
        k *= e.eq.get_const();
        eq.add_const(k);
    }
    return *this;
}

Equation& Equation::comb_with(const Equation& e, const QNumber& k) {
    la::Equation copy(e.eq);
    copy.mult(k);
    for (const auto& p : eq) {
        copy.add_var(p.coeff, p.var);
    }
    if (eq.has_const()) {
        copy.add_const(eq.get_const());
    }
    // Constants that cancel, such as 5 and -5, leave an explicit zero; rebuilding makes
    // has_const() false.
    if (copy.has_const() && sgn(copy.get_const()) == 0) {
        // Rebuild without the constant.
        la::Equation bare;
        for (const auto& p : copy) {
            if (sgn(p.coeff) != 0) {
                bare.add_var(p.coeff, p.var);
            }
        }
        copy = std::move(bare);
    }
    eq = std::move(copy);
    return *this;
}

Equation& Equation::comb_with(const QNumber& k1, const Equation& e, const QNumber& k2) {
    eq.mult(k1);
    return comb_with(e, k2);
}

std::string Equation::to_str() const {
    if (eq.empty() && !eq.has_const()) {
        return "EMPTY";
    }
    std::ostringstream out;
    for (const auto& p : eq) {
        if (p.coeff.is_integer()) {
            out << p.coeff.get_num().to_str();
        } else {
            out << p.coeff.get_num().to_str() << "/" << p.coeff.get_den().to_str();
        }
        out << "*x" << p.var << " + ";
    }
    if (eq.has_const()) {
        out << eq.get_const() << " + ";
    }
    std::string s = out.str();
    // Cuts the trailing " + "; the early return guarantees at least one was written.
    s.resize(s.size() - 3);
    return s + " = 0";
}

std::ostream& operator<<(std::ostream& out, const Equation& e) {
    return out << e.to_str();
}

} // namespace laz
} // namespace zent
