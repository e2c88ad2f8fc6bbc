// Basis reduction of an integer lattice by unimodular column operations.
#ifndef ZENTROV_THEORY_LA_LATTICE_H
#define ZENTROV_THEORY_LA_LATTICE_H

#include "zentrov/utils/qnumber.h"

#include <cstddef>
#include <vector>

namespace zent {
namespace laz {

using IntMatrix = std::vector<std::vector<QNumber>>;

// The columns of `reduced` are those of the input times `u`; `u` is
// integral with determinant +-1 and `u_inv` is its integral inverse.
struct LatticeReduction {
    IntMatrix reduced;
    IntMatrix u;
    IntMatrix u_inv;
};

// Reduces the columns of `columns` (each an integer vector, all of one
// length) with the exchange test 3/4. Linearly dependent columns are
// allowed; after `max_steps` exchanges the basis found so far is returned,
// still a basis of the same lattice.
LatticeReduction reduce_lattice(const IntMatrix& columns, std::size_t max_steps);

} // namespace laz
} // namespace zent

#endif
