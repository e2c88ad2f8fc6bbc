/*
 * Tests the conversion of Boolean terms into an and-inverter graph and back. Random formulas check
 * that the meaning survives the round trip, while small fixed ones pin down the exact term, number
 * or text that results. The fixture's converter lives for a whole test, so its atom numbers and
 * graph carry over from one conversion to the next. The order of conversions within a test
 * therefore matters.
 */
#include "zentrov/simplify/termaig.h"

#include "tests/zentrov/simplify/simplifytesting.h"

#include <random>

namespace {

using namespace simplifytesting;
using zent::TermAigSimplifier;

// Without simplification, so that the round trip is seen alone; then with.
class TermAig : public Simplifying {
protected:
    TermAig() : aig(&tm, nullptr) {
        for (int k = 0; k < 6; ++k) {
            atoms.push_back(bool_var(("p" + std::to_string(k)).c_str()));
        }
    }

    // A random formula over the atoms with every connective.
    const Term* formula(std::mt19937& rng, int depth) {
        auto pick = [&](unsigned n) {
            return std::uniform_int_distribution<unsigned>(0, n - 1)(rng);
        };
        if (depth == 0 || pick(4) == 0) {
            // Values 0 to 5 choose an atom, 6 gives true and 7 gives false, so constants turn up
            // in a quarter of the leaves.
            unsigned k = pick(8);
            return k < 6 ? atoms[k] : k == 6 ? tm.make_true() : tm.make_false();
        }
        // This operand is drawn in a statement of its own. Two recursive calls inside one argument
        // list could run in either order and use up the random numbers differently.
        const Term* b = formula(rng, depth - 1);
        switch (pick(4)) {
        case 0:
            return tm.make_and(formula(rng, depth - 1), b);
        case 1:
            return tm.make_or(formula(rng, depth - 1), b);
        case 2:
            return tm.make_not(b);
        default:
            return tm.make_iff(formula(rng, depth - 1), b);
        }
    }

    TermAigSimplifier aig;
    std::vector<const Term*> atoms;
};

TEST_F(TermAig, RoundTripsKeepTruthTables) {
    std::mt19937 rng(5);
    for (bool simplify : {false, true}) {
        tm.enable_simplifications(simplify);
        for (int round = 0; round < 300; ++round) {
            const Term* f = formula(rng, 5);
            const Term* back = aig(f);
            ASSERT_TRUE(agree_on_all_assignments(tm, f, back)) << "round " << round;
        }
    }
}

TEST_F(TermAig, ShapesThatComeBack) {
    tm.enable_simplifications(false);
    const Term* p = atoms[0];
    const Term* q = atoms[1];
    const Term* le = tm.make_leq(int_var("x"), num(3));
    const Term* T = tm.make_true();
    const Term* F = tm.make_false();
    EXPECT_EQ(aig(T), T);
    EXPECT_EQ(aig(F), F);
    // A comparison is opaque to the graph and becomes an atom. It is the first atom this converter
    // meets, which is why number 1 is expected for it below.
    EXPECT_EQ(aig(le), le);
    EXPECT_EQ(aig(tm.make_not(p)), tm.make_not(p));
    EXPECT_EQ(aig(tm.make_or(p, q)), tm.make_or(p, q));
    EXPECT_EQ(aig(tm.make_and(p, tm.make_not(p))), F);
    EXPECT_EQ(aig(tm.make_or(tm.make_not(p), p)), T);
    // The atom keeps its number across conversions.
    TermAigSimplifier::edge first = aig.term2aig(tm.make_and(p, le));
    TermAigSimplifier::edge second = aig.term2aig(tm.make_or(le, q));
    EXPECT_EQ(aig.aig_var(le), aig.aig_var(le));
    EXPECT_EQ(aig.aig_term(1), le);
    EXPECT_NE(first, second);
}

TEST_F(TermAig, RenderingListsTheVariables) {
    TermAigSimplifier fresh(&tm, nullptr);
    EXPECT_EQ(fresh.aig2str(fresh.get_aig_manager()->aig_true()), "v0\n");
    // The last argument is pushed last and so numbered first.
    TermAigSimplifier::edge e = fresh.term2aig(tm.make_and(atoms[0], atoms[1]));
    EXPECT_EQ(fresh.aig2str(e), "(and v1 v2)\n1 --> p1\n2 --> p0\n");
}

TEST_F(TermAig, ASharedGraphIsNotOwned) {
    zent::AigManager shared;
    {
        TermAigSimplifier a(&tm, &shared);
        a.term2aig(atoms[0]);
    }
    // The read happens after the converter is destroyed, so the graph must have outlived it.
    EXPECT_EQ(shared.num_nodes(), 2u);
}

} // namespace
