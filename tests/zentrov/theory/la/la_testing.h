// Small builders shared by the linear-arithmetic tests.
#ifndef TESTS_ZENTROV_THEORY_LA_LA_TESTING_H
#define TESTS_ZENTROV_THEORY_LA_LA_TESTING_H

#include "zentrov/theory/la/equation.h"
#include "zentrov/utils/qnumber.h"

#include <utility>
#include <vector>

namespace latesting {

inline zent::QNumber q(long n, long d = 1) {
    return zent::QNumber(n, d);
}

// The row b = sum, in row form.
inline zent::la::Equation row(int b, const std::vector<std::pair<int, zent::QNumber>>& sum) {
    zent::la::Equation eq;
    for (const auto& e : sum) {
        eq.add_var(e.second, e.first);
    }
    eq.add_var(q(-1), b);
    eq.change_basic_var(b);
    return eq;
}

} // namespace latesting

#endif
