// ADD operations of the manager wrapper over expression leaves.

#include "tests/core/dd/dd_env.h"

#include "core/wff/const_ops.h"

#include <bitset>
#include <random>
#include <set>

namespace {

// Checks the ADD operations of the manager wrapper against answers worked out with plain integers:
// a Boolean function of four variables is a 16-bit mask with one bit per assignment. Masks are
// turned into diagrams, the operation under test runs, and the result is evaluated back into a
// mask or compared by pointer with an equivalent diagram, since equal functions share one node.
// Results go into the fixture's kept list, and tests that check for leaks release that list first
// and then expect no referenced nodes. The second half compares the pair-skipping apply with the
// plain one on diagrams built from leaf tables.
const int N = 4;
// Covers the 16 rows of four variables. A complement also sets the upper half of the 32-bit word,
// so expected values are cut back with this: for p = 0x00FF, ~p is 0xFFFFFF00 and ~p & ALL is
// 0xFF00.
const uint32_t ALL = 0xFFFFu;

class DdAddTest : public DdEnv {
public:
    node_ptr t() { return ExprMgr_true(exprs); }
    node_ptr f() { return ExprMgr_false(exprs); }
    // The Boolean leaf of the ADD under every assignment, as a mask; FAILURE on another leaf.
    uint32_t add_mask(DdNode* a) {
        // Bit i of x is the value of variable i, so x = 5 sets variables 0 and 2. EXPECT does not
        // stop the loop: a leaf that is neither TRUE nor FALSE is reported and then counts as a 0
        // bit.
        uint32_t mask = 0;
        for (int x = 0; x < (1 << N); ++x) {
            node_ptr leaf = add_eval(a, x);
            EXPECT_TRUE(leaf == t() || leaf == f());
            mask |= leaf == t() ? (1u << x) : 0u;
        }
        return mask;
    }
    DdNode* add_of(uint32_t mask) { return keep(bdd_to_add(dd, from_mask(mask, N))); }
};

// Global because the callback receives only the manager and the leaf, with no argument for a
// result. A test has to clear it before a walk, or leaves of an earlier walk stay in. Being a set,
// it also hides repeated visits to one leaf.
std::set<node_ptr> walked;
void collect_leaf(DDMgr_ptr, node_ptr leaf) {
    walked.insert(leaf);
}

TEST_F(DdAddTest, ConstantsAndLeaves) {
    DdNode* at = keep(add_true(dd));
    DdNode* af = keep(add_false(dd));
    DdNode* one = keep(add_one(dd));
    DdNode* zero = keep(add_zero(dd));
    EXPECT_EQ(add_get_leaf(dd, at), t());
    EXPECT_EQ(add_get_leaf(dd, af), f());
    // The numbers 1 and 0 are checked as leaves of their own kind here, against the TRUE and FALSE
    // expressions just above.
    EXPECT_EQ(add_get_leaf(dd, one), ExprMgr_number(exprs, 1));
    EXPECT_EQ(add_get_leaf(dd, zero), ExprMgr_number(exprs, 0));
    EXPECT_TRUE(add_is_true(dd, at) && add_is_false(dd, af) && add_is_one(dd, one) &&
                add_is_zero(dd, zero));
    EXPECT_FALSE(add_is_true(dd, af) || add_is_one(dd, zero));
    DdNode* seven = keep(add_leaf(dd, ExprMgr_number(exprs, 7)));
    EXPECT_TRUE(add_isleaf(seven));
    // Asking for the same leaf again has to give the same node. The second call still returns a
    // reference of its own, so it is kept, and released, separately.
    EXPECT_EQ(keep(add_leaf(dd, ExprMgr_number(exprs, 7))), seven);
    DdNode* x1 = keep(add_new_var_with_index(dd, 1));
    EXPECT_FALSE(add_isleaf(x1));
    EXPECT_EQ(add_index(dd, x1), 1);
    // A variable as an ADD branches to the Boolean leaves, not to the numbers 1 and 0.
    EXPECT_EQ(add_then(dd, x1), at);
    EXPECT_EQ(add_else(dd, x1), af);
    EXPECT_EQ(keep(add_dup(x1)), x1);
    // The pair cancels out; a reference left over here would show in the zero-reference check
    // below.
    add_ref(x1);
    add_deref(x1);
    // The kept references have to go first, since the check counts nodes that are still
    // referenced.
    release_kept();
    EXPECT_EQ(dd_checkzeroref(dd), 0);
}

TEST_F(DdAddTest, BooleanOperationsFollowTruthTables) {
    // The fixed seed gives the same masks on each run, so a failing trial can be repeated.
    std::mt19937 rng(7);
    for (int trial = 0; trial < 25; ++trial) {
        uint32_t p = rng() & ALL;
        uint32_t q = rng() & ALL;
        uint32_t r = rng() & ALL;
        DdNode* P = add_of(p);
        DdNode* Q = add_of(q);
        DdNode* R = add_of(r);
        EXPECT_EQ(add_mask(P), p);
        EXPECT_EQ(add_mask(keep(add_and(dd, P, Q))), p & q);
        EXPECT_EQ(add_mask(keep(add_or(dd, P, Q))), p | q);
        EXPECT_EQ(add_mask(keep(add_xor(dd, P, Q))), p ^ q);
        EXPECT_EQ(add_mask(keep(add_not(dd, P))), ~p & ALL);
        EXPECT_EQ(add_mask(keep(add_xnor(dd, P, Q))), ~(p ^ q) & ALL);
        EXPECT_EQ(add_mask(keep(add_iff(dd, P, Q))), ~(p ^ q) & ALL);
        EXPECT_EQ(add_mask(keep(add_implies(dd, P, Q))), (~p | q) & ALL);
        // No cut to ALL is needed: q and r have no bits above row 15, and the ANDs clear those of
        // ~p.
        EXPECT_EQ(add_mask(keep(add_ifthenelse(dd, P, Q, R))), (p & q) | (~p & r));
        // The generic applies, given a leaf operator, have to agree with the dedicated calls
        // above.
        EXPECT_EQ(add_mask(keep(add_monadic_apply(dd, node_not, P))), ~p & ALL);
        EXPECT_EQ(add_mask(keep(add_apply(dd, node_and, P, Q))), p & q);
        // The accumulating calls replace the pointer they are given, so the accumulator starts
        // from a duplicate and P keeps its own reference. Working directly in the last slot of the
        // list lets the list hold the final result. Nothing may be kept between these lines, or
        // kept.back() would be another diagram.
        kept.push_back(add_dup(P));
        add_and_accumulate(dd, &kept.back(), Q);
        EXPECT_EQ(add_mask(kept.back()), p & q);
        add_or_accumulate(dd, &kept.back(), R);
        EXPECT_EQ(add_mask(kept.back()), (p & q) | r);
        // Back to BDDs, and the 0-1 form.
        EXPECT_EQ(mask_of(keep(add_to_bdd(dd, P)), N), p);
        // The leaves here are numbers, so they are compared one by one; add_mask accepts only TRUE
        // and FALSE.
        DdNode* counts = keep(bdd_to_01_add(dd, from_mask(p, N)));
        for (int x = 0; x < (1 << N); ++x) {
            EXPECT_EQ(add_eval(counts, x), ExprMgr_number(exprs, ((p >> x) & 1) != 0 ? 1 : 0));
        }
        EXPECT_EQ(add_count_minterm(dd, P, N), (double)std::bitset<16>(p).count());
        // The simplified diagram has to match P only where Q holds. With p = 0110 and q = 0011, a
        // result of 1010 is fine: the XOR with p is 1100, which has no bit in common with q. For q
        // = 0 the comparison would hold for any result, so the call is left out.
        if (q != 0) {
            EXPECT_EQ((add_mask(keep(add_simplify_assuming(dd, P, Q))) ^ p) & q, 0u);
        }
    }
    release_kept();
    EXPECT_EQ(dd_checkzeroref(dd), 0);
}

TEST_F(DdAddTest, ArithmeticLeavesThresholdsAndAbstraction) {
    // p covers rows 4 to 11 and q rows 2 to 5 and 10 to 13. Their sum is therefore 2 on four rows,
    // 1 on eight and 0 on four, so each of the three leaves occurs.
    uint32_t p = 0x0FF0u;
    uint32_t q = 0x3C3Cu;
    DdNode* P = keep(bdd_to_01_add(dd, from_mask(p, N)));
    DdNode* Q = keep(bdd_to_01_add(dd, from_mask(q, N)));
    DdNode* sum = keep(add_apply(dd, node_plus, P, Q));
    for (int x = 0; x < (1 << N); ++x) {
        int expected = (int)((p >> x) & 1) + (int)((q >> x) & 1);
        EXPECT_EQ(add_eval(sum, x), ExprMgr_number(exprs, expected));
    }
    walked.clear();
    add_walkleaves(dd, collect_leaf, sum);
    EXPECT_EQ(walked, (std::set<node_ptr>{ExprMgr_number(exprs, 0), ExprMgr_number(exprs, 1),
                                          ExprMgr_number(exprs, 2)}));
    // The comparison is strict: above 1 only the rows in both masks remain (0x0C30), above 0 the
    // rows in either (0x3FFC).
    EXPECT_EQ(mask_of(keep(add_to_bdd_strict_threshold(dd, sum, 1)), N), p & q);
    EXPECT_EQ(mask_of(keep(add_to_bdd_strict_threshold(dd, sum, 0)), N), p | q);

    DdNode* all_vars = bdd_true(dd);
    for (int i = 0; i < N; ++i) {
        // Each step replaces all_vars, so it is kept only after the loop; keeping it earlier would
        // record a pointer that is out of date.
        bdd_and_accumulate(dd, &all_vars, var(i));
    }
    keep(all_vars);
    // Abstracting a number-valued ADD adds up the values over the cube's variables. With all four
    // gone, a single leaf is left holding the number of ones in p, which is 8.
    DdNode* total = keep(add_exist_abstract(dd, P, all_vars));
    // An assertion, not an expectation, because the next line reads the node as a leaf.
    ASSERT_TRUE(add_isleaf(total));
    EXPECT_EQ(add_get_leaf(dd, total), ExprMgr_number(exprs, (int)std::bitset<16>(p).count()));

    // The undefined leaf where the condition is FALSE; its value is the first defined leaf.
    DdNode* x0 = keep(bdd_to_add(dd, var(0)));
    DdNode* five = keep(add_leaf(dd, ExprMgr_number(exprs, 5)));
    DdNode* partial = keep(add_if_then(dd, x0, five));
    EXPECT_EQ(add_value(dd, partial), ExprMgr_number(exprs, 5));
    // Assignment 1 sets variable 0 alone, so the condition holds and the leaf is 5.
    EXPECT_EQ(add_eval(partial, 1), ExprMgr_number(exprs, 5));

    // Support, permutation, built nodes and cube differences agree with their BDD forms.
    DdNode* B = from_mask(p ^ q, N);
    DdNode* A = keep(bdd_to_add(dd, B));
    EXPECT_EQ(keep(add_support(dd, A)), keep(bdd_to_add(dd, keep(bdd_support(dd, B)))));
    // The permutation needs an entry for each variable of the manager, not only for the four used
    // here; the rest map to themselves.
    std::vector<int> permutation((size_t)dd_get_size(dd));
    for (size_t i = 0; i < permutation.size(); ++i) {
        permutation[i] = (int)i;
    }
    std::swap(permutation[0], permutation[3]);
    EXPECT_EQ(keep(add_permute(dd, A, permutation.data())),
              keep(bdd_to_add(dd, keep(bdd_permute(dd, B, permutation.data())))));
    DdNode* x2 = keep(bdd_to_add(dd, var(2)));
    DdNode* x3 = keep(bdd_to_add(dd, var(3)));
    // Variable 1 is above variables 2 and 3, so the node can be put directly on top of its
    // children, with x2 as the then child and x3 as the else child.
    DdNode* built = keep(add_build(dd, 1, x2, x3));
    EXPECT_EQ(built, keep(add_ifthenelse(dd, keep(add_new_var_with_index(dd, 1)), x2, x3)));
    // With equal children the variable makes no difference, so the child itself has to come back
    // and no node is made.
    EXPECT_EQ(keep(add_build(dd, 1, x2, x2)), x2);
    DdNode* cube = keep(bdd_to_add(dd, all_vars));
    DdNode* c1 = keep(bdd_to_add(dd, var(1)));
    DdNode* expected_diff = keep(bdd_cube_diff(dd, all_vars, var(1)));
    EXPECT_EQ(keep(add_cube_diff(dd, cube, c1)), keep(bdd_to_add(dd, expected_diff)));

    // A new variable at level 1 moves the variables below it.
    int size = dd_get_size(dd);
    // Index and level part ways here: the new variable takes the next free index, which is the old
    // size, but sits at the requested level. Variable 1 keeps its index and is pushed down to
    // level 2.
    DdNode* inserted = keep(add_new_var_at_level(dd, 1));
    EXPECT_EQ(add_index(dd, inserted), size);
    EXPECT_EQ(dd_get_level_at_index(dd, size), 1);
    EXPECT_EQ(dd_get_level_at_index(dd, 1), 2);
    release_kept();
    EXPECT_EQ(dd_checkzeroref(dd), 0);
}

TEST_F(DdAddTest, BuildingANodeIsRepeatedAfterAnInterruptingReordering) {
    // Creates variables 0 to 11, so that the sifting has an order to work on.
    for (int i = 0; i < 12; ++i) {
        var(i);
    }
    DecisionDiagramManager* manager = DDMgr_get_dd_manager(dd);
    dd_autodyn_enable(dd, REORDER_SIFT);
    // Puts the reordering threshold at zero so that reordering falls due during the calls below.
    // The count is read before them and has to rise by exactly one.
    Quarl_SetNextReordering(manager, 0);
    int reorderings = dd_get_reorderings(dd);
    DdNode* seven = keep(add_leaf(dd, ExprMgr_number(exprs, 7)));
    DdNode* nine = keep(add_leaf(dd, ExprMgr_number(exprs, 9)));
    // Both children are leaves, which lie below every variable, so the node stays valid under
    // whatever order the sifting leaves.
    DdNode* built = keep(add_build(dd, 0, seven, nine));
    EXPECT_EQ(dd_get_reorderings(dd), reorderings + 1);
    // The index names the variable and survives reordering, whereas its level may have changed.
    EXPECT_EQ(add_index(dd, built), 0);
    EXPECT_EQ(add_then(dd, built), seven);
    EXPECT_EQ(add_else(dd, built), nine);
    dd_autodyn_disable(dd);
    release_kept();
    EXPECT_EQ(dd_checkzeroref(dd), 0);
}

TEST_F(DdAddTest, LeafProblemsGoThroughTheCallbacks) {
    // The callbacks write to the package's stream: here the library's error stream.
    DecisionDiagramManager* manager = DDMgr_get_dd_manager(dd);
    Quarl_SetStderr(manager, StreamMgr_get_error_stream(streams));
    DdNode* seven = keep(add_leaf(dd, ExprMgr_number(exprs, 7)));
    DdNode* x0 = keep(bdd_to_add(dd, var(0)));
    // The number 7 is no Boolean operand, and the message has to show that value.
    EXPECT_EQ(raised([&] { add_and(dd, x0, seven); }),
              "\nfile stdin: \ntype error: value = 7\nExpected a boolean expression\n\n");
    DdNode* af = keep(add_false(dd));
    // FALSE is not a cube, so the difference refuses it as an operand.
    EXPECT_EQ(raised([&] { add_cube_diff(dd, af, x0); }),
              "\nfile stdin: \nFatal error: quarl_addCubeDiff: f == FALSE || g == FALSE\n\n");
    // Points the package back at the process's stderr, so that it stops writing to the library's
    // stream.
    Quarl_SetStderr(manager, stderr);
}

} // namespace

// The apply that skips pairs of sub-diagrams with no element in common gives the plain apply's
// diagram for equality, disequality and inclusion, on random diagrams over numbers, sets and a
// failure (and against single leaves), and on a diagram of many values beside its copy over
// interleaved variables (where it skips most pairs). Its leaves, and a value read under a partial
// assignment, agree with the walk over the leaves and with the restriction of the diagram.
namespace {

class DdApartTest : public DdAddTest {
public:
    // The ADD over variables first, first + step, ... with the leaf table[a] under assignment a.
    DdNode* add_table(const std::vector<node_ptr>& table, int vars, int first, int step) {
        // Starts with one entry per assignment, so the table must have exactly 2^vars leaves. Each
        // entry owns a reference, even where two entries are the same node.
        std::vector<DdNode*> layer;
        for (node_ptr leaf : table) {
            layer.push_back(add_leaf(dd, leaf));
        }
        // Goes from the deepest variable up, since a node needs finished children. Entries i and i
        // + half differ only in bit v, so they become its else and then children. For two
        // variables and table {a, b, c, d}, variable 1 gives the pairs (a, c) and (b, d), and
        // variable 0 joins these two into the root.
        for (int v = vars - 1; v >= 0; --v) {
            std::vector<DdNode*> above;
            size_t half = layer.size() / 2;
            for (size_t i = 0; i < half; ++i) {
                // Bit v is the highest bit of the index still in the layer.
                DdNode* e = layer[i];
                DdNode* t = layer[i + half];
                above.push_back(add_build(dd, first + v * step, t, e));
            }
            // Each entry has been used once as a child, and the nodes above now hold their
            // children, so this layer's own references can be given up.
            for (DdNode* node : layer) {
                add_free(dd, node);
            }
            layer = above;
        }
        return keep(layer[0]);
    }
};

TEST_F(DdApartTest, SkippingDisjointPairsKeepsThePlainResult) {
    std::mt19937 random(114);
    node_ptr failure = ErrorMgr_failure_make(errmgr, "test", FAILURE_DIV_BY_ZERO, 1);
    std::vector<node_ptr> pool;
    for (int i = 0; i < 6; ++i) {
        pool.push_back(num(i));
    }
    // Two sets, {1, 2} and {4, 5}, which overlap the single numbers, so that inclusion can hold as
    // well as fail.
    pool.push_back(find(CONS, num(1), find(CONS, num(2), nullptr)));
    pool.push_back(find(CONS, num(4), find(CONS, num(5), nullptr)));
    // Copied before the failure is added, so pool itself stays free of it.
    std::vector<node_ptr> with_failure = pool;
    with_failure.push_back(failure);
    for (int round = 0; round < 200; ++round) {
        // Every fourth round can draw the failure. These rounds (3, 7, 11, ...) are odd, so they
        // also use interleaved variables.
        const std::vector<node_ptr>& leaves = round % 4 == 3 ? with_failure : pool;
        // Limits the left side to the first few leaves. With spread 1 it is the constant 0, and
        // with small values many pairs of sub-diagrams share no element.
        int spread = 1 + (int)(random() % leaves.size());
        std::vector<node_ptr> left(1 << 4);
        std::vector<node_ptr> right(1 << 4);
        for (size_t a = 0; a < left.size(); ++a) {
            left[a] = leaves[random() % spread];
            right[a] = leaves[random() % leaves.size()];
        }
        // Both over variables 0-3, or interleaved over 0, 2, 4, 6 and 1, 3, 5, 7.
        bool interleaved = round % 2 == 1;
        DdNode* f = add_table(left, 4, 0, interleaved ? 2 : 1);
        DdNode* g = add_table(right, 4, interleaved ? 1 : 0, interleaved ? 2 : 1);
        // Against a single leaf, on either side.
        DdNode* leaf = keep(add_leaf(dd, leaves[random() % leaves.size()]));
        for (AddLeafOperator op : {node_equal, node_not_equal, node_setin}) {
            DdNode* plain = keep(add_apply(dd, op, f, g));
            EXPECT_EQ(keep(add_apply_apart(dd, op, f, g)), plain) << round;
            EXPECT_EQ(keep(add_apply_apart(dd, op, f, leaf)), keep(add_apply(dd, op, f, leaf)))
                << round;
            // Tested on both sides because inclusion is not symmetric.
            EXPECT_EQ(keep(add_apply_apart(dd, op, leaf, g)), keep(add_apply(dd, op, leaf, g)))
                << round;
        }
    }
    // A variable over 64 values and its next-state copy.
    std::vector<node_ptr> values;
    // Sixty-four different numbers fill the table for six variables exactly, so each assignment
    // has its own leaf.
    for (int i = 0; i < 64; ++i) {
        values.push_back(num(100 + i));
    }
    // One copy is over variables 0, 2, ..., 10 and the other over 1, 3, ..., 11. Only 64 of the
    // 4096 pairs of values are equal.
    DdNode* now = add_table(values, 6, 0, 2);
    DdNode* next = add_table(values, 6, 1, 2);
    EXPECT_EQ(keep(add_apply_apart(dd, node_equal, now, next)),
              keep(add_apply(dd, node_equal, now, next)));
    release_kept();
    EXPECT_EQ(dd_checkzeroref(dd), 0);
}

TEST_F(DdApartTest, LeavesAndValuesUnderPartialAssignments) {
    std::mt19937 random(1140);
    std::vector<node_ptr> table(1 << N);
    for (node_ptr& leaf : table) {
        // Five possible values over 16 rows force repeated leaves.
        leaf = num((int)(random() % 5));
    }
    DdNode* f = add_table(table, N, 0, 1);
    walked.clear();
    add_walkleaves(dd, collect_leaf, f);
    std::vector<node_ptr> leaves = add_leaves(dd, f);
    EXPECT_EQ(std::set<node_ptr>(leaves.begin(), leaves.end()), walked);
    // The set comparison alone would miss duplicates; equal sizes show that each leaf is listed
    // once.
    EXPECT_EQ(leaves.size(), walked.size());
    // Every partial assignment (each variable 0, 1 or free) against add_if_then of its cube.
    for (int code = 0; code < 81; ++code) {
        std::vector<signed char> values(dd_get_size(dd), -1);
        DdNode* cube = bdd_true(dd);
        // Digit i of code in base 3 is the state of variable i, with 2 meaning free. Code 5 has
        // the digits 2, 1, 0, 0: variable 0 is free, variable 1 is 1, variables 2 and 3 are 0. The
        // division is in the loop header, so it also runs when a free variable is skipped.
        for (int i = 0, c = code; i < N; ++i, c /= 3) {
            if (c % 3 == 2) {
                continue;
            }
            values[i] = (signed char)(c % 3);
            DdNode* x = bdd_new_var_with_index(dd, i);
            // Either branch yields a reference of its own, so the literal can be freed in the same
            // way for both signs.
            DdNode* literal = c % 3 == 1 ? bdd_dup(x) : bdd_not(dd, x);
            bdd_and_accumulate(dd, &cube, literal);
            bdd_free(dd, literal);
            bdd_free(dd, x);
        }
        keep(cube);
        std::vector<signed char> read(dd_get_size(dd), -1);
        // Reading the cube back has to give the very array it was built from, with -1 for the free
        // variables.
        bdd_cube_values(dd, cube, read.data(), (int)read.size());
        EXPECT_EQ(read, values) << code;
        DdNode* assignment = keep(bdd_to_add(dd, cube));
        DdNode* restricted = keep(add_if_then(dd, assignment, f));
        // The restricted diagram is f inside the cube and undefined outside, so its value is the
        // first leaf of f under the assignment. At code 80 all variables are free and the cube is
        // TRUE, which leaves the whole of f.
        EXPECT_EQ(add_value_at(dd, f, values.data(), (int)values.size()), add_value(dd, restricted))
            << code;
    }
    release_kept();
    EXPECT_EQ(dd_checkzeroref(dd), 0);
}

} // namespace
