/*
 * Checks reduce_lattice on hand-picked skewed bases and on random ones, using plain exact rational
 * linear algebra written here as an independent reference. A basis is a list of column vectors,
 * which as_matrix turns into rows of entries before any product, determinant or membership test.
 * Both tests first confirm that the reported change of basis is integral, invertible and yields
 * the reduced columns. The first then bounds the entries, and the second compares lattice
 * membership point by point.
 */
#include "zentrov/theory/la/lattice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace zent {
namespace laz {
namespace {

QNumber q(long n) {
    return QNumber(n);
}

// Needs a non-empty b, whose first row sets the width, and as many columns in a as b has rows.
IntMatrix multiply(const IntMatrix& a, const IntMatrix& b) {
    IntMatrix c(a.size(), std::vector<QNumber>(b[0].size(), q(0)));
    for (std::size_t i = 0; i < a.size(); ++i) {
        for (std::size_t k = 0; k < b.size(); ++k) {
            for (std::size_t j = 0; j < b[0].size(); ++j) {
                c[i][j] += a[i][k] * b[k][j];
            }
        }
    }
    return c;
}

// Columns are vectors: the matrix with those columns.
IntMatrix as_matrix(const IntMatrix& columns) {
    IntMatrix m(columns[0].size(), std::vector<QNumber>(columns.size(), q(0)));
    for (std::size_t j = 0; j < columns.size(); ++j) {
        for (std::size_t i = 0; i < columns[j].size(); ++i) {
            m[i][j] = columns[j][i];
        }
    }
    return m;
}

// Gaussian elimination on a by-value copy: the result is the product of the pivots, negated once
// per row swap. For rows (0, 1), (1, 0) one swap leaves pivots 1 and 1, so the result is -1.
QNumber determinant(IntMatrix m) {
    const std::size_t n = m.size();
    QNumber det(1L);
    for (std::size_t c = 0; c < n; ++c) {
        // Arithmetic is exact, so any nonzero pivot will do; a column without one means the matrix
        // is singular.
        std::size_t p = c;
        while (p < n && sgn(m[p][c]) == 0) {
            ++p;
        }
        if (p == n) {
            return q(0);
        }
        if (p != c) {
            std::swap(m[p], m[c]);
            det = det.neg();
        }
        det *= m[c][c];
        for (std::size_t r = c + 1; r < n; ++r) {
            const QNumber f = m[r][c] / m[c][c];
            for (std::size_t k = c; k < n; ++k) {
                m[r][k] -= f * m[c][k];
            }
        }
    }
    return det;
}

// Whether x is an integer combination of the columns of the square,
// nonsingular m: solves m w = x exactly.
bool in_lattice(IntMatrix m, std::vector<QNumber> x) {
    const std::size_t n = m.size();
    for (std::size_t c = 0; c < n; ++c) {
        std::size_t p = c;
        // The search has no end test: it relies on m being nonsingular, which guarantees a nonzero
        // pivot at or below row c.
        while (sgn(m[p][c]) == 0) {
            ++p;
        }
        std::swap(m[p], m[c]);
        std::swap(x[p], x[c]);
        // Rows above the pivot are cleared too, leaving m diagonal, so no back substitution is
        // needed.
        for (std::size_t r = 0; r < n; ++r) {
            if (r == c || sgn(m[r][c]) == 0) {
                continue;
            }
            const QNumber f = m[r][c] / m[c][c];
            for (std::size_t k = c; k < n; ++k) {
                m[r][k] -= f * m[c][k];
            }
            x[r] -= f * x[c];
        }
    }
    for (std::size_t c = 0; c < n; ++c) {
        // Each weight is now x[c] / m[c][c]. With columns (2, 0) and (0, 1), the point (3, 0)
        // needs weight 3/2 and is outside the lattice.
        if (!(x[c] / m[c][c]).is_integer()) {
            return false;
        }
    }
    return true;
}

// Integral u and u_inv whose product is the identity have determinant 1 or -1, so both bases
// generate the same lattice. Here n counts columns, not their dimension, so dependent columns are
// covered as well.
void expect_unimodular_change(const IntMatrix& columns, const LatticeReduction& r) {
    const std::size_t n = columns.size();
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            ASSERT_TRUE(r.u[i][j].is_integer());
            ASSERT_TRUE(r.u_inv[i][j].is_integer());
        }
    }
    const IntMatrix id = multiply(r.u, r.u_inv);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            ASSERT_EQ(id[i][j], q(i == j ? 1 : 0));
        }
    }
    EXPECT_EQ(abs(determinant(r.u)), q(1));
    // Multiplying by u on the right combines columns; on the left it would mix coordinates
    // instead.
    const IntMatrix image = multiply(as_matrix(columns), r.u);
    EXPECT_EQ(image, as_matrix(r.reduced));
}

QNumber max_entry(const IntMatrix& columns) {
    QNumber m(0L);
    for (const auto& c : columns) {
        for (const QNumber& x : c) {
            if (abs(x) > m) {
                m = abs(x);
            }
        }
    }
    return m;
}

TEST(LatticeReduction, SkewedBasesBecomeShort) {
    const QNumber big = QNumber::from_str("84785118757000000000000000000000000001");
    struct Case {
        IntMatrix columns;
        long bound;
    };
    // The first three bases have determinant 1 or -1, so they span all integer points and unit
    // vectors can serve as a basis. In the third, big * (big + 2) - (big + 1)^2 = -1.
    const std::vector<Case> cases = {
        {{{q(1), q(0)}, {q(100000), q(1)}}, 1},
        {{{q(1), q(0), q(0)}, {big, q(1), q(0)}, {big * big, big, q(1)}}, 1},
        {{{big, big + q(1)}, {big + q(1), big + q(2)}}, 1},
        // Dependent columns: the lattice is Z (1, 2).
        {{{q(2), q(4)}, {q(3), q(6)}, {q(1), q(2)}}, 2},
    };
    for (const Case& c : cases) {
        const LatticeReduction r = reduce_lattice(c.columns, 1000);
        expect_unimodular_change(c.columns, r);
        EXPECT_LE(max_entry(r.reduced), q(c.bound));
    }
}

TEST(LatticeReduction, SameLatticeAsBruteForceInABox) {
    std::mt19937 rng(110);
    std::uniform_int_distribution<int> entry(-9, 9);
    std::uniform_int_distribution<int> size(2, 3);
    const long box = 4;
    int full_rank = 0;
    for (int round = 0; round < 60; ++round) {
        const std::size_t n = static_cast<std::size_t>(size(rng));
        IntMatrix columns(n, std::vector<QNumber>(n, q(0)));
        for (auto& col : columns) {
            for (QNumber& x : col) {
                x = q(entry(rng));
            }
        }
        // Skew a column by a large multiple of another.
        for (std::size_t i = 0; i < n; ++i) {
            // Adding an integer multiple of one column to another keeps the lattice but makes the
            // basis long, with entries up to 9 * 1059 + 9 = 9540.
            columns[1][i] += q(1000 + round) * columns[0][i];
        }
        const LatticeReduction r = reduce_lattice(columns, 1000);
        expect_unimodular_change(columns, r);
        const IntMatrix before = as_matrix(columns);
        // in_lattice needs a nonsingular matrix, so dependent columns get only the change-of-basis
        // check.
        if (sgn(determinant(before)) == 0) {
            continue;
        }
        ++full_rank;
        const IntMatrix after = as_matrix(r.reduced);
        std::vector<long> point(n, -box);
        for (;;) {
            std::vector<QNumber> x;
            for (long v : point) {
                x.push_back(q(v));
            }
            ASSERT_EQ(in_lattice(before, x), in_lattice(after, x)) << "round " << round;
            std::size_t i = 0;
            // Counts through the box like an odometer, lowest coordinate first: (4, -4) is
            // followed by (-4, -3). Once every coordinate wraps, all 9^n points have been tried.
            while (i < n && point[i] == box) {
                point[i++] = -box;
            }
            if (i == n) {
                break;
            }
            ++point[i];
        }
    }
    // Guards against a vacuous pass: more than half of the 60 rounds must have reached the
    // membership comparison.
    EXPECT_GT(full_rank, 30);
}

} // namespace
} // namespace laz
} // namespace zent
