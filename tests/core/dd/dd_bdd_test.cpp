// BDD operations of the manager wrapper against truth tables over four variables.

#include "tests/core/dd/dd_env.h"

#include <bitset>
#include <cmath>
#include <random>

namespace {

// Checks the BDD operations of the manager wrapper against a small model in which a function of
// four variables is a 16-bit truth table. The helpers at the top compute quantification,
// composition, permutation and cube properties by brute force over the rows. The tests turn masks
// into diagrams, run an operation and read the result back as a mask to compare with the model.
// Where the result must be one particular node, pointers are compared instead. References are held
// in the fixture's kept list, which is released before the zero-reference checks.
const int VARS = 4;
const uint32_t ALL_ROWS = 0xFFFFu;

// Row a is an assignment in which bit i of a is the value of variable i.
bool bit(uint32_t mask, int a) {
    return ((mask >> a) & 1u) != 0;
}

// The assignments where variable i is 1.
uint32_t projection(int i) {
    // Variable 0 gives the odd rows, 0xAAAA, and variable 3 the upper eight, 0xFF00.
    uint32_t mask = 0;
    for (int a = 0; a < (1 << VARS); ++a) {
        mask |= ((a >> i) & 1) != 0 ? (1u << a) : 0u;
    }
    return mask;
}

// Looks at the two rows that differ from a only in variable i and joins them with OR or AND, so
// the result no longer depends on i. For f = 0xAAAA, which is variable 0 itself, quantifying
// variable 0 gives 0xFFFF for exists and 0 for forall.
uint32_t quantify(uint32_t f, int i, bool exists) {
    uint32_t result = 0;
    for (int a = 0; a < (1 << VARS); ++a) {
        bool low = bit(f, a & ~(1 << i));
        bool high = bit(f, a | (1 << i));
        if (exists ? (low || high) : (low && high)) {
            result |= 1u << a;
        }
    }
    return result;
}

// The two quantifiers differ exactly when some pair of rows differing only in i has different
// values.
bool depends_on(uint32_t f, int i) {
    return quantify(f, i, true) != quantify(f, i, false);
}

// f with variable v replaced by g.
uint32_t compose(uint32_t f, uint32_t g, int v) {
    // Row a of the result reads f at the row where bit v is set to g's value at a. With g constant
    // this is a cofactor, which is how the test of the children uses it.
    uint32_t result = 0;
    for (int a = 0; a < (1 << VARS); ++a) {
        int b = bit(g, a) ? (a | (1 << v)) : (a & ~(1 << v));
        result |= bit(f, b) ? (1u << a) : 0u;
    }
    return result;
}

// f with variable i replaced by variable permutation[i].
uint32_t permute(uint32_t f, const int* permutation) {
    uint32_t result = 0;
    for (int a = 0; a < (1 << VARS); ++a) {
        // Finds the row of f to read: its bit i is bit permutation[i] of a. With {2, 0, 3, 1} and
        // a = 0100, only i = 0 reads a set bit, so b = 0001.
        int b = 0;
        for (int i = 0; i < VARS; ++i) {
            b |= ((a >> permutation[i]) & 1) << i;
        }
        result |= bit(f, b) ? (1u << a) : 0u;
    }
    return result;
}

// Positive and negative literals of a cube's truth table, as variable masks.
void literals(uint32_t cube, int* positive, int* negative) {
    *positive = 0;
    *negative = 0;
    for (int i = 0; i < VARS; ++i) {
        // The cube has literal i when all its rows agree on variable i. An empty mask passes this
        // test for each variable and comes out as all positive, so callers have to rule out 0
        // themselves.
        if ((cube & ~projection(i) & ALL_ROWS) == 0) {
            *positive |= 1 << i;
        } else if ((cube & projection(i)) == 0) {
            *negative |= 1 << i;
        }
    }
}

// Rebuilds the product from the literals and compares. The rows 9 and 10 (0x0600) agree on
// variable 3 being 1 and variable 2 being 0, but that product is rows 8 to 11 (0x0F00), so they
// form no cube.
bool is_cube(uint32_t cube) {
    int positive;
    int negative;
    literals(cube, &positive, &negative);
    uint32_t expected = ALL_ROWS;
    for (int i = 0; i < VARS; ++i) {
        if ((positive >> i) & 1) {
            expected &= projection(i);
        } else if ((negative >> i) & 1) {
            expected &= ~projection(i) & ALL_ROWS;
        }
    }
    return cube != 0 && cube == expected;
}

// A cube inside f is prime when dropping any one literal takes it outside f. Quantifying a
// variable existentially drops its literal. Single drops are enough, since dropping more only
// makes the cube larger.
bool is_prime_implicant(uint32_t cube, uint32_t f) {
    if (!is_cube(cube) || (cube & ~f) != 0) {
        return false;
    }
    int positive;
    int negative;
    literals(cube, &positive, &negative);
    for (int i = 0; i < VARS; ++i) {
        if (((positive | negative) >> i) & 1) {
            if ((quantify(cube, i, true) & ~f) == 0) {
                return false;
            }
        }
    }
    return true;
}

class DdBddTest : public DdEnv {};

TEST_F(DdBddTest, ConstantsAndProjections) {
    DdNode* t = keep(bdd_true(dd));
    DdNode* f = keep(bdd_false(dd));
    DdNode* not_t = keep(bdd_not(dd, t));
    EXPECT_EQ(not_t, f);
    // There is one constant node; false is the same pointer as true with the lowest bit flipped.
    EXPECT_EQ((uintptr_t)t, (uintptr_t)f ^ 1u);
    EXPECT_TRUE(bdd_is_true(dd, t) && bdd_isnot_false(dd, t) && bdd_is_false(dd, f) &&
                bdd_isnot_true(dd, f));
    EXPECT_TRUE(bdd_isleaf(t) && bdd_isleaf(f));
    EXPECT_EQ(bdd_iscomplement(dd, f), 1);
    // TRUE over three variables has 2^3 = 8 minterms, whatever number of variables the manager
    // has.
    EXPECT_EQ(bdd_count_minterm(dd, t, 3), 8.0);
    for (int i = 0; i < VARS; ++i) {
        EXPECT_EQ(mask_of(var(i), VARS), projection(i)) << i;
    }
    DdNode* x2 = var(2);
    EXPECT_EQ(bdd_index(dd, x2), 2);
    EXPECT_EQ(bdd_readperm(dd, x2), 2);
    // The variable's own node plus the constant node.
    EXPECT_EQ(bdd_size(dd, x2), 2);
    int before = bdd_ref_count(dd, x2);
    keep(bdd_dup(x2));
    EXPECT_EQ(bdd_ref_count(dd, x2), before + 1);
    bdd_ref(x2);
    bdd_deref(x2);
    // The negation shares its node with x2, so both show the same count. It is two above the
    // start: one for the duplicate and one for the reference that bdd_not has just returned. That
    // last one is stored nowhere and is given up through x2 below.
    EXPECT_EQ(bdd_ref_count(dd, bdd_not(dd, x2)), before + 2);
    bdd_deref(x2);
}

TEST_F(DdBddTest, OperationsFollowTruthTables) {
    std::mt19937 rng(20240611);
    DdNode* x[VARS];
    for (int i = 0; i < VARS; ++i) {
        x[i] = var(i);
    }
    DdNode* cube13 = keep(bdd_and(dd, x[1], x[3]));
    int permutation[VARS] = {2, 0, 3, 1};
    // The call needs an entry for each variable in the manager, so those beyond the first four map
    // to themselves.
    std::vector<int> full_permutation((size_t)dd_get_size(dd));
    for (size_t i = 0; i < full_permutation.size(); ++i) {
        full_permutation[i] = (int)i;
    }
    for (int i = 0; i < VARS; ++i) {
        full_permutation[(size_t)i] = permutation[i];
    }
    for (int trial = 0; trial < 40; ++trial) {
        // The first two trials force the constants FALSE and TRUE, which random masks would hardly
        // ever produce.
        uint32_t f = trial == 0 ? 0 : (trial == 1 ? ALL_ROWS : rng() & ALL_ROWS);
        uint32_t g = rng() & ALL_ROWS;
        uint32_t h = rng() & ALL_ROWS;
        SCOPED_TRACE(std::bitset<16>(f).to_string() + " " + std::bitset<16>(g).to_string());
        DdNode* F = from_mask(f, VARS);
        DdNode* G = from_mask(g, VARS);
        DdNode* H = from_mask(h, VARS);
        EXPECT_EQ(mask_of(F, VARS), f);
        EXPECT_EQ(mask_of(keep(bdd_not(dd, F)), VARS), ~f & ALL_ROWS);
        EXPECT_EQ(mask_of(keep(bdd_and(dd, F, G)), VARS), f & g);
        EXPECT_EQ(mask_of(keep(bdd_or(dd, F, G)), VARS), f | g);
        EXPECT_EQ(mask_of(keep(bdd_xor(dd, F, G)), VARS), f ^ g);
        EXPECT_EQ(mask_of(keep(bdd_iff(dd, F, G)), VARS), ~(f ^ g) & ALL_ROWS);
        EXPECT_EQ(mask_of(keep(bdd_imply(dd, F, G)), VARS), (~f | g) & ALL_ROWS);
        EXPECT_EQ(mask_of(keep(bdd_ite(dd, F, G, H)), VARS), (f & g) | (~f & h));
        // Kept first and then changed in its slot, so the list owns the final diagram. The local
        // pointer is out of date after the first accumulation; only kept.back() may be read.
        DdNode* accumulated = keep(bdd_dup(F));
        bdd_and_accumulate(dd, &kept.back(), G);
        EXPECT_EQ(mask_of(kept.back(), VARS), f & g);
        bdd_or_accumulate(dd, &kept.back(), H);
        EXPECT_EQ(mask_of(kept.back(), VARS), (f & g) | h);
        (void)accumulated;

        // Quantifying over the cube of variables 1 and 3 equals quantifying one after the other.
        uint32_t exists13 = quantify(quantify(f, 1, true), 3, true);
        uint32_t forall13 = quantify(quantify(f, 1, false), 3, false);
        EXPECT_EQ(mask_of(keep(bdd_forsome(dd, F, cube13)), VARS), exists13);
        EXPECT_EQ(mask_of(keep(bdd_forall(dd, F, cube13)), VARS), forall13);
        EXPECT_EQ(mask_of(keep(bdd_and_abstract(dd, F, G, cube13)), VARS),
                  quantify(quantify(f & g, 1, true), 3, true));
        EXPECT_EQ(mask_of(keep(bdd_compose(dd, F, G, 2)), VARS), compose(f, g, 2));
        EXPECT_EQ(mask_of(keep(bdd_permute(dd, F, full_permutation.data())), VARS),
                  permute(f, permutation));
        DdNode* xs[2] = {x[0], x[1]};
        DdNode* ys[2] = {x[2], x[3]};
        // Exchanging 0 with 2 and 1 with 3, written as a permutation for the model.
        int swap[VARS] = {2, 3, 0, 1};
        EXPECT_EQ(mask_of(keep(bdd_swap_variables(dd, F, xs, ys, 2)), VARS), permute(f, swap));
        // Each of these may choose freely where G is false, so only the rows of g are compared.
        // With no such rows there would be nothing to check.
        if (g != 0) {
            for (DdNode* r : {keep(bdd_simplify_assuming(dd, F, G)), keep(bdd_minimize(dd, F, G)),
                              keep(bdd_cofactor(dd, F, G))}) {
                EXPECT_EQ((mask_of(r, VARS) ^ f) & g, 0u);
            }
        }
        // F implies G exactly when no row of f lies outside g.
        EXPECT_EQ(bdd_entailed(dd, F, G) != 0, (f & ~g) == 0);
        EXPECT_EQ(bdd_leq(dd, F, G) != 0, (f & ~g) == 0);
        EXPECT_EQ(bdd_intersected(dd, F, G) != 0, (f & g) != 0);

        // The support is a cube of positive literals, one per variable that matters. A constant
        // has none, which leaves ALL_ROWS, the mask of TRUE.
        uint32_t support = ALL_ROWS;
        for (int i = 0; i < VARS; ++i) {
            if (depends_on(f, i)) {
                support &= projection(i);
            }
        }
        EXPECT_EQ(mask_of(keep(bdd_support(dd, F)), VARS), support);
        EXPECT_EQ(bdd_count_minterm(dd, F, VARS), (double)std::bitset<16>(f).count());
        // Counting over one variable fewer halves the number, and the expected value is rounded
        // down: 5 rows give 2.
        EXPECT_EQ(bdd_count_minterm(dd, F, VARS - 1),
                  std::floor((double)std::bitset<16>(f).count() / 2));

        // Picking over all four variables has to leave a single row. The plain version must repeat
        // its choice on a second call, while the random one need only stay inside f.
        DdNode* one = keep(bdd_pick_one_minterm(dd, F, x, VARS));
        uint32_t picked = mask_of(one, VARS);
        DdNode* random_one = keep(bdd_pick_one_minterm_rand(dd, F, x, VARS));
        if (f == 0) {
            EXPECT_TRUE(bdd_is_false(dd, one) && bdd_is_false(dd, random_one));
        } else {
            EXPECT_EQ(std::bitset<16>(picked).count(), 1u);
            EXPECT_EQ(picked & ~f, 0u);
            EXPECT_EQ(keep(bdd_pick_one_minterm(dd, F, x, VARS)), one);
            uint32_t random_picked = mask_of(random_one, VARS);
            EXPECT_EQ(std::bitset<16>(random_picked).count(), 1u);
            EXPECT_EQ(random_picked & ~f, 0u);
        }

        DdNode* sparse = keep(bdd_get_one_sparse_sat(dd, F));
        if (f == 0) {
            EXPECT_TRUE(bdd_is_false(dd, sparse));
            // The checks below need at least one satisfying row, so a false f ends its trial here.
            continue;
        }
        uint32_t sparse_mask = mask_of(sparse, VARS);
        EXPECT_TRUE(is_cube(sparse_mask));
        EXPECT_EQ(sparse_mask & ~f, 0u);
        int length = -1;
        uint32_t largest = mask_of(keep(bdd_largest_cube(dd, F, &length)), VARS);
        EXPECT_TRUE(is_cube(largest));
        EXPECT_EQ(largest & ~f, 0u);
        // Widens the picked minterm to a prime of F that still contains it. The next line reads
        // that same prime from the end of the kept list.
        EXPECT_EQ(mask_of(keep(bdd_make_prime(dd, one, F)), VARS) & picked, picked);
        EXPECT_TRUE(is_prime_implicant(mask_of(kept.back(), VARS), f));

        array_t* primes = bdd_compute_primes(dd, F);
        uint32_t covered = 0;
        for (int i = 0; i < array_n(primes); ++i) {
            // Each prime comes with a reference of its own, which the kept list takes over;
            // freeing the array afterwards releases only the container.
            uint32_t prime = mask_of(keep(array_fetch(DdNode*, primes, i)), VARS);
            EXPECT_TRUE(is_prime_implicant(prime, f));
            covered |= prime;
        }
        array_free(primes);
        // Primes stay inside f, and together they have to reach every row of it.
        EXPECT_EQ(covered, f);

        // A literal is essential when all rows of f agree on it. As f is not empty here, the two
        // branches cannot both apply to one variable.
        uint32_t essentials = ALL_ROWS;
        for (int i = 0; i < VARS; ++i) {
            if ((f & ~projection(i)) == 0) {
                essentials &= projection(i);
            } else if ((f & projection(i)) == 0) {
                essentials &= ~projection(i) & ALL_ROWS;
            }
        }
        EXPECT_EQ(mask_of(keep(bdd_compute_essentials(dd, F)), VARS), essentials);

        DdNode* low = keep(bdd_and(dd, F, G));
        DdNode* high = keep(bdd_or(dd, F, G));
        // The result may be any function from f & g up to f | g, so only the two bounds are
        // checked.
        uint32_t between = mask_of(keep(bdd_between(dd, low, high)), VARS);
        EXPECT_EQ((f & g) & ~between, 0u);
        EXPECT_EQ(between & ~(f | g), 0u);

        // FALSE has already left the trial and TRUE is excluded here, so f depends on some
        // variable and both searches below end.
        if (f != ALL_ROWS) {
            int top = 0;
            // The variables are in index order here, so the first one that matters is the root's
            // and the last is the lowest in the diagram.
            while (!depends_on(f, top)) {
                ++top;
            }
            int lowest = VARS - 1;
            while (!depends_on(f, lowest)) {
                --lowest;
            }
            EXPECT_EQ(bdd_index(dd, F), top);
            EXPECT_EQ(bdd_get_lowest_index(dd, F), lowest);
            EXPECT_FALSE(bdd_isleaf(F));
            // The children of the regular node, the complement applied by hand.
            uint32_t then_mask = mask_of(bdd_then(dd, F), VARS);
            uint32_t else_mask = mask_of(bdd_else(dd, F), VARS);
            if (bdd_iscomplement(dd, F)) {
                then_mask = ~then_mask & ALL_ROWS;
                else_mask = ~else_mask & ALL_ROWS;
            }
            // Putting a constant in place of the top variable gives its cofactor: ALL_ROWS for the
            // then side, 0 for the else side.
            EXPECT_EQ(then_mask, compose(f, ALL_ROWS, top));
            EXPECT_EQ(else_mask, compose(f, 0, top));
        }
    }
    release_kept();
    EXPECT_EQ(dd_checkzeroref(dd), 0);
}

// Every pair of functions of variables 2 and 3 (constants, complemented edges and equal
// children among them), under variable 1 and under variable 0 with level 1 skipped: the node
// built directly is the canonical if-then-else of the variable.
TEST_F(DdBddTest, ABuiltNodeIsTheIfThenElseOfItsVariable) {
    std::vector<DdNode*> low;
    std::vector<uint32_t> masks;
    for (uint32_t g = 0; g < 16; ++g) {
        uint32_t mask = 0;
        for (int a = 0; a < (1 << VARS); ++a) {
            // Bits 2 and 3 of the row select a bit of g, so g runs through all 16 functions of
            // those two variables. For g = 2 the rows 4 to 7 are set, giving 0x00F0.
            mask |= bit(g, (a >> 2) & 3) ? (1u << a) : 0u;
        }
        masks.push_back(mask);
        low.push_back(from_mask(mask, VARS));
    }
    // The children use only variables 2 and 3, which lie below either index, so the node may be
    // built directly.
    for (int index : {1, 0}) {
        DdNode* x = var(index);
        for (size_t t = 0; t < low.size(); ++t) {
            for (size_t e = 0; e < low.size(); ++e) {
                SCOPED_TRACE(std::to_string(index) + " " + std::to_string(t) + " " +
                             std::to_string(e));
                DdNode* built = keep(bdd_build(dd, index, low[t], low[e]));
                uint32_t expected =
                    (projection(index) & masks[t]) | (~projection(index) & ALL_ROWS & masks[e]);
                EXPECT_EQ(mask_of(built, VARS), expected);
                EXPECT_EQ(built, keep(bdd_ite(dd, x, low[t], low[e])));
                // The then edge of a stored node is never complemented; a complement there moves
                // to the edge that leads to the node. So the result carries the sign of its then
                // child, and for equal children it is that child.
                EXPECT_EQ(bdd_iscomplement(dd, built), bdd_iscomplement(dd, low[t]));
            }
        }
    }
}

TEST_F(DdBddTest, ASparseSatisfyingCubeIsFoundWithReorderingPaused) {
    // True on rows 9, 11, 13 and 14.
    DdNode* f = from_mask(0x6A00u, VARS);
    dd_autodyn_enable(dd, REORDER_GROUP_SIFT);
    uint32_t cube = mask_of(keep(bdd_get_one_sparse_sat(dd, f)), VARS);
    EXPECT_NE(cube, 0u);
    EXPECT_EQ(cube & ~0x6A00u, 0u);
    int method = 0;
    // The pause must not outlast the call: reordering has to be enabled again afterwards, with the
    // method chosen above.
    EXPECT_EQ(dd_reordering_status(dd, &method), 1);
    EXPECT_EQ(method, REORDER_GROUP_SIFT);
    dd_autodyn_disable(dd);
}

TEST_F(DdBddTest, CubeOperations) {
    DdNode* x[VARS];
    for (int i = 0; i < VARS; ++i) {
        x[i] = var(i);
    }
    DdNode* c012 = keep(bdd_and(dd, x[0], x[1]));
    // Accumulating replaces the pointer in the list's slot, so c012 is read again from there. This
    // has to happen before the next keep, which makes another slot the last one.
    bdd_and_accumulate(dd, &kept.back(), x[2]);
    c012 = kept.back();
    DdNode* c123 = keep(bdd_and(dd, x[1], x[2]));
    bdd_and_accumulate(dd, &kept.back(), x[3]);
    c123 = kept.back();
    // Cubes are treated as sets of literals: the difference drops variable 1 and leaves 0 and 2.
    EXPECT_EQ(mask_of(keep(bdd_cube_diff(dd, c012, x[1])), VARS), projection(0) & projection(2));
    // The union of the literals is the product of all four variables, so it has fewer rows than
    // either cube. The intersection below keeps the shared literals 1 and 2 and has more.
    EXPECT_EQ(mask_of(keep(bdd_cube_union(dd, c012, c123)), VARS),
              projection(0) & projection(1) & projection(2) & projection(3));
    EXPECT_EQ(mask_of(keep(bdd_cube_intersection(dd, c012, c123)), VARS),
              projection(1) & projection(2));
    release_kept();
    EXPECT_EQ(dd_checkzeroref(dd), 0);
}

TEST_F(DdBddTest, PickAllTermsFillsEveryMintermOrRefuses) {
    DdNode* x[VARS];
    for (int i = 0; i < VARS; ++i) {
        x[i] = var(i);
    }
    // Six rows: 0, 5, 10 and 15 from the first constant, 8 and 9 from the second.
    uint32_t f = 0x8421u | 0x0300u;
    DdNode* F = from_mask(f, VARS);
    std::vector<DdNode*> terms(16, nullptr);
    EXPECT_EQ(bdd_pick_all_terms(dd, F, x, VARS, terms.data(), 16), 0);
    uint32_t seen = 0;
    // Only as many entries as f has rows are read. Six single-row terms that together give f must
    // all be different, so no row is missing or repeated.
    for (size_t i = 0; i < std::bitset<16>(f).count(); ++i) {
        uint32_t term = mask_of(keep(terms[i]), VARS);
        EXPECT_EQ(std::bitset<16>(term).count(), 1u);
        seen |= term;
    }
    EXPECT_EQ(seen, f);

    // True: the minterms of x0 first, those of its negation from the middle on.
    DdNode* t = keep(bdd_true(dd));
    // TRUE has 16 minterms, which fill the array exactly, eight for each value of variable 0.
    std::vector<DdNode*> halves(16, nullptr);
    EXPECT_EQ(bdd_pick_all_terms(dd, t, x, VARS, halves.data(), 16), 0);
    uint32_t first = 0;
    uint32_t second = 0;
    for (int i = 0; i < 8; ++i) {
        first |= mask_of(keep(halves[(size_t)i]), VARS);
        second |= mask_of(keep(halves[(size_t)(8 + i)]), VARS);
    }
    EXPECT_EQ(first, projection(0));
    EXPECT_EQ(second, ~projection(0) & ALL_ROWS);

    // Empties the collected error text, so that each case below sees only its own message.
    take_errors();
    std::vector<DdNode*> small(4, nullptr);
    // Three ways to be refused: six terms for four places, sixteen minterms for fifteen places,
    // and a variable list without variable 3, on which F depends (row 9 is true, row 1 is not).
    struct Case {
        const char* what;
        DdNode* f;
        int n;
        int size;
    } refused[] = {
        {"more terms than the size", F, VARS, 4},
        {"true over halves that do not fit", t, VARS, 15},
        {"f depends on a variable not listed", F, VARS - 1, 16},
    };
    for (const Case& c : refused) {
        std::vector<DdNode*> result((size_t)c.size, nullptr);
        EXPECT_EQ(bdd_pick_all_terms(dd, c.f, x, c.n, result.data(), c.size), 1) << c.what;
        EXPECT_EQ(take_errors(), "Error from Quarl_PickAllTerms.\n") << c.what;
        // A refusal must leave no partial result: each entry is still null, so there is nothing
        // for the caller to release.
        for (DdNode* term : result) {
            EXPECT_EQ(term, nullptr) << c.what;
        }
    }
    release_kept();
    EXPECT_EQ(dd_checkzeroref(dd), 0);
}


TEST_F(DdBddTest, BlifDumpsNameTheModelAndItsSignals) {
    DdNode* f = keep(bdd_and(dd, var(0), var(1)));
    const char* inputs[] = {"a", "b"};
    const char* outputs[] = {"out"};
    // Writes the whole model or only its body to a temporary file and returns the text. Both calls
    // report success with 1.
    auto dump = [&](bool whole) {
        FILE* stream = tmpfile();
        EXPECT_EQ(whole ? bdd_DumpBlif(dd, 1, &f, inputs, outputs, "m", stream)
                        : bdd_DumpBlifBody(dd, 1, &f, inputs, outputs, stream),
                  1);
        // The stream has to be repositioned between writing and reading.
        rewind(stream);
        std::string text;
        // The character stays an int until it has been compared, so that EOF differs from every
        // byte.
        for (int c; (c = fgetc(stream)) != EOF;) {
            text += (char)c;
        }
        fclose(stream);
        return text;
    };
    std::string body = dump(false);
    // The whole dump has to be the body between the header lines and the end mark, with nothing
    // else added.
    EXPECT_EQ(dump(true), ".model m\n.inputs a b\n.outputs out\n" + body + ".end\n");
    EXPECT_NE(body.find(".names a "), std::string::npos);
    // The output is a table with one input that passes its signal on: out is 1 when that signal is
    // 1.
    EXPECT_NE(body.find(" out\n1 1\n"), std::string::npos);
}

} // namespace
