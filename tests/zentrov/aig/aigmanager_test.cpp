/*
 * Exercises a store of signed edges that stand for Boolean formulas: variables, the constant true
 * as variable 0, and conjunctions, with negation carried as a sign on the edge. The fixture tests
 * compare edges directly, because formulas the rewriting recognises as equal must come back as the
 * same edge. A separate test watches the bucket count as the store fills. The last one builds
 * random circuits and evaluates each new edge under all 64 assignments against a truth table kept
 * beside it.
 */
#include "zentrov/aig/aigmanager.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

namespace {

using zent::AigManager;
using edge = AigManager::edge;

// The value of an edge under an assignment of variables 1..n (bit v-1).
bool value_of(edge e, unsigned assignment) {
    // The sign is applied once, after the node below has been evaluated, so leaves and
    // conjunctions share the last step. For not x under assignment 1, n is 1, bit 0 is set, v is
    // true and the sign makes the result false. n must not be negative here, since it sets the
    // shift.
    bool v;
    if (AigManager::aig_is_and(e)) {
        v = value_of(AigManager::aig_first(e), assignment) &&
            value_of(AigManager::aig_second(e), assignment);
    } else {
        int n = AigManager::aig_var_number(e);
        v = n == 0 || ((assignment >> (n - 1)) & 1);
    }
    return v != AigManager::aig_sign(e);
}

class Aig : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so aig must stay declared ahead of the edges
    // built in it. g is in the store from the start, and tests that count nodes or ask for the
    // same conjunction again rely on that.
    Aig() : x(aig.aig_var(1)), y(aig.aig_var(2)), g(aig.aig_and(x, y)) {}
    static edge no(edge e) { return AigManager::aig_not(e); }

    AigManager aig;
    edge x;
    edge y;
    edge g;
};

TEST_F(Aig, ConstantsAndVariables) {
    EXPECT_EQ(aig.aig_var(0), aig.aig_true());
    EXPECT_EQ(aig.aig_false(), no(aig.aig_true()));
    EXPECT_EQ(aig.aig_var(1), x);
    EXPECT_NE(x, y);
    EXPECT_EQ(AigManager::aig_var_number(aig.aig_var(-3)), -3);
}

TEST_F(Aig, ConjunctionsAreRewrittenBeforeTheyAreStored) {
    struct Case {
        const char* what;
        std::function<edge()> make;
        std::function<edge()> expected;
    };
    // The lambdas delay each construction until the loop runs it. In the third case the inner
    // conjunction is false wherever x is true, so its negation adds nothing and x itself must come
    // back.
    const Case cases[] = {
        {"x and not x", [&] { return aig.aig_and(x, no(x)); }, [&] { return aig.aig_false(); }},
        {"g and not g, through substitution", [&] { return aig.aig_and(g, no(g)); },
         [&] { return aig.aig_false(); }},
        {"x and not(not x and y)", [&] { return aig.aig_and(x, no(aig.aig_and(no(x), y))); },
         [&] { return x; }},
        {"(x and y) and x", [&] { return aig.aig_and(g, x); }, [&] { return g; }},
        {"not(x and y) and not(x and not y)",
         [&] { return aig.aig_and(no(g), no(aig.aig_and(x, no(y)))); }, [&] { return no(x); }},
        {"x and true", [&] { return aig.aig_and(x, aig.aig_true()); }, [&] { return x; }},
        {"false and x", [&] { return aig.aig_and(aig.aig_false(), x); },
         [&] { return aig.aig_false(); }},
        {"y and x is x and y", [&] { return aig.aig_and(y, x); }, [&] { return g; }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.make(), c.expected()) << c.what;
    }
}

TEST_F(Aig, ANegatedLeafAgainstANegatedConjunctionMakesANode) {
    std::size_t before = aig.num_nodes();
    // Not x implies not g, so the result is logically just not x, yet this shape is stored as a
    // new node.
    edge r = aig.aig_and(no(x), no(g));
    EXPECT_EQ(aig.num_nodes(), before + 1);
    EXPECT_TRUE(AigManager::aig_is_and(r));
    EXPECT_FALSE(AigManager::aig_sign(r));
    // Children in id order: x is older than g.
    EXPECT_EQ(AigManager::aig_first(r), no(x));
    EXPECT_EQ(AigManager::aig_second(r), no(g));
}

TEST_F(Aig, ComponentsOfLeavesAndConjunctions) {
    bool sign;
    const AigManager::Aig_* node;
    edge first;
    edge second;
    const AigManager::Aig_* first_node;
    const AigManager::Aig_* second_node;
    bool first_sign;
    bool second_sign;
    aig.aig_get_components(no(x), &sign, &node, &first, &first_node, &first_sign, &second,
                           &second_node, &second_sign);
    EXPECT_TRUE(sign);
    EXPECT_EQ(first, no(x));
    EXPECT_TRUE(first_sign);
    // A leaf comes back as its own first component, sign included; 0 and a null node fill the
    // second place.
    EXPECT_EQ(second, 0u);
    EXPECT_EQ(second_node, nullptr);
    edge h = aig.aig_and(no(x), y);
    // The outer negation shows up in sign alone: the children of h are reported as they were
    // stored.
    aig.aig_get_components(no(h), &sign, &node, &first, &first_node, &first_sign, &second,
                           &second_node, &second_sign);
    EXPECT_TRUE(sign);
    EXPECT_EQ(first, no(x));
    EXPECT_TRUE(first_sign);
    EXPECT_EQ(second, y);
    EXPECT_FALSE(second_sign);
    EXPECT_EQ(second_node, AigManager::aig_node(y));
}

TEST_F(Aig, Rendering) {
    AigManager fresh;
    EXPECT_EQ(fresh.aig2str(fresh.aig_true()), "v0");
    EXPECT_EQ(fresh.aig2str(fresh.aig_false()), "(not v0)");
    EXPECT_EQ(fresh.aig2str(fresh.aig_var(7)), "v7");
    edge h = aig.aig_and(no(x), y);
    EXPECT_EQ(aig.aig2str(no(aig.aig_and(h, no(aig.aig_var(3))))),
              "(not (and (and (not v1) v2) (not v3)))");
}

TEST(AigStore, GrowsThroughThePrimesWhenMoreThanSevenTenthsFull) {
    AigManager aig;
    EXPECT_EQ(aig.num_buckets(), 31u);
    for (int v = 1; v <= 21; ++v) {
        aig.aig_var(v);
    }
    // The 21 variables and the constant. Seven tenths of 31 is 21.7 and the last insertion began
    // with 21 nodes, so the store has not grown yet.
    EXPECT_EQ(aig.num_nodes(), 22u);
    EXPECT_EQ(aig.num_buckets(), 31u);
    // The growth check comes before the look-up, so even finding an
    // existing node grows the store.
    aig.aig_var(1);
    EXPECT_EQ(aig.num_buckets(), 73u);
    int v = 22;
    // Seven tenths of 73 is 51.1, so the call that starts with 52 nodes grows the store and then
    // adds the 53rd.
    while (aig.num_buckets() == 73u) {
        aig.aig_var(v++);
    }
    EXPECT_EQ(aig.num_buckets(), 151u);
    EXPECT_EQ(aig.num_nodes(), 53u);
}

// Random circuits over six variables, built with the rewriting
// conjunction and the derived gates, keep the truth table of the formula
// they were built from.
TEST(AigOracle, RewritingKeepsTruthTables) {
    std::mt19937 rng(7);
    auto pick = [&](unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(rng); };
    for (int round = 0; round < 300; ++round) {
        AigManager aig;
        struct Gate {
            edge e;
            std::vector<bool> table;
        };
        std::vector<Gate> gates;
        for (int v = 1; v <= 6; ++v) {
            std::vector<bool> table(64);
            for (unsigned a = 0; a < 64; ++a) {
                // Row a reads variable v from bit v-1, as value_of does, so a row index can be
                // passed as an assignment.
                table[a] = (a >> (v - 1)) & 1;
            }
            gates.push_back({aig.aig_var(v), table});
        }
        gates.push_back({aig.aig_true(), std::vector<bool>(64, true)});
        for (int k = 0; k < 40; ++k) {
            Gate a = gates[pick(gates.size())];
            Gate b = gates[pick(gates.size())];
            Gate c = gates[pick(gates.size())];
            bool na = pick(2);
            bool nb = pick(2);
            edge ea = na ? AigManager::aig_not(a.e) : a.e;
            edge eb = nb ? AigManager::aig_not(b.e) : b.e;
            Gate out;
            out.table.resize(64);
            unsigned kind = pick(3);
            if (kind == 0) {
                out.e = aig.aig_and(ea, eb);
            } else if (kind == 1) {
                out.e = aig.aig_iff(ea, eb);
            } else {
                out.e = aig.aig_ite(c.e, ea, eb);
            }
            for (unsigned s = 0; s < 64; ++s) {
                // Comparing with != flips the row when the operand was negated, matching the sign
                // on its edge; the condition c is used unnegated.
                bool va = a.table[s] != na;
                bool vb = b.table[s] != nb;
                out.table[s] = kind == 0   ? (va && vb)
                               : kind == 1 ? va == vb
                                           : (c.table[s] ? va : vb);
            }
            for (unsigned s = 0; s < 64; ++s) {
                ASSERT_EQ(value_of(out.e, s), out.table[s]) << "round " << round << ", gate " << k;
            }
            gates.push_back(out);
        }
    }
}

} // namespace
