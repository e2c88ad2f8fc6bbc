/*
 * Shortens a lattice basis, given as a list of column vectors, by exact rational LLL reduction.
 * Each subtraction or swap of columns is mirrored in u and u_inv, so that reduced equals the input
 * times u and u_inv stays the inverse of u. Size reduction updates the Gram-Schmidt coefficients
 * in place, while a swap recomputes them from scratch.
 */
#include "zentrov/theory/la/lattice.h"

#include <utility>

namespace zent {
namespace laz {

namespace {

QNumber dot(const std::vector<QNumber>& a, const std::vector<QNumber>& b) {
    QNumber s(0L);
    for (std::size_t i = 0; i < a.size(); ++i) {
        s.self_addmul(a[i], b[i]);
    }
    return s;
}

QNumber nearest_integer(const QNumber& q) {
    // Halves round up: 5/2 gives 3 and -5/2 gives -2.
    return (q + QNumber(1L, 2L)).floor();
}

// Gram-Schmidt coefficients of `b`; a zero orthogonal vector gets zero
// coefficients against it.
void orthogonalize(const IntMatrix& b, IntMatrix& mu, std::vector<QNumber>& norms) {
    const std::size_t n = b.size();
    IntMatrix star(n);
    mu.assign(n, std::vector<QNumber>(n, QNumber(0L)));
    norms.assign(n, QNumber(0L));
    for (std::size_t i = 0; i < n; ++i) {
        star[i] = b[i];
        for (std::size_t j = 0; j < i; ++j) {
            if (sgn(norms[j]) == 0) {
                continue;
            }
            mu[i][j] = dot(b[i], star[j]) / norms[j];
            for (std::size_t r = 0; r < star[i].size(); ++r) {
                star[i][r] -= mu[i][j] * star[j][r];
            }
        }
        norms[i] = dot(star[i], star[i]);
    }
}

} // namespace

LatticeReduction reduce_lattice(const IntMatrix& columns, std::size_t max_steps) {
    const std::size_t n = columns.size();
    LatticeReduction out;
    out.reduced = columns;
    out.u.assign(n, std::vector<QNumber>(n, QNumber(0L)));
    out.u_inv = out.u;
    for (std::size_t i = 0; i < n; ++i) {
        out.u[i][i] = 1L;
        out.u_inv[i][i] = 1L;
    }
    if (n < 2) {
        return out;
    }
    IntMatrix& b = out.reduced;
    IntMatrix mu;
    std::vector<QNumber> norms;
    orthogonalize(b, mu, norms);
    const QNumber delta(3L, 4L);
    std::size_t steps = 0;
    for (std::size_t k = 1; k < n;) {
        // b_k -= q b_j, so column k of u loses q times column j and row j
        // of u_inv gains q times row k.
        for (std::size_t j = k; j-- > 0;) {
            const QNumber q = nearest_integer(mu[k][j]);
            if (sgn(q) == 0) {
                continue;
            }
            for (std::size_t r = 0; r < b[k].size(); ++r) {
                b[k][r] -= q * b[j][r];
            }
            for (std::size_t r = 0; r < n; ++r) {
                out.u[r][k] -= q * out.u[r][j];
                out.u_inv[j][r] += q * out.u_inv[k][r];
            }
            for (std::size_t l = 0; l < j; ++l) {
                mu[k][l] -= q * mu[j][l];
            }
            mu[k][j] -= q;
        }
        const QNumber m = mu[k][k - 1];
        // With norms 4 and 1 and m = 1/2, the bound is (3/4 - 1/4) * 4 = 2, so the columns swap.
        // Once max_steps swaps are spent, k only advances, leaving a valid but perhaps less
        // reduced basis.
        if (steps < max_steps && norms[k] < (delta - m * m) * norms[k - 1]) {
            ++steps;
            std::swap(b[k], b[k - 1]);
            for (std::size_t r = 0; r < n; ++r) {
                std::swap(out.u[r][k], out.u[r][k - 1]);
            }
            std::swap(out.u_inv[k], out.u_inv[k - 1]);
            orthogonalize(b, mu, norms);
            // The column moved to k - 1 must now be tested against its new left neighbour.
            k = k > 1 ? k - 1 : 1;
        } else {
            ++k;
        }
    }
    return out;
}

} // namespace laz
} // namespace zent
