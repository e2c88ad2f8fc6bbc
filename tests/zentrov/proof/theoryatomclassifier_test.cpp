/*
 * Checks how terms, atoms and symbols are sorted between two sides, A and B, as local to one,
 * common to both, mixed or unknown. The group tests first put engine variables into groups 0 and 1
 * of the fixture's classifier, then name group 0 as A, and only then wrap it in a
 * TheoryAtomClassifier and feed it atoms or clauses. Other tests hand it atoms with their side
 * directly. Statuses are read back by term, by recorded atom or by symbol. The wrapper also writes
 * sides back into the shared classifier, so the two are checked together.
 */
#include "zentrov/proof/theoryatomclassifier.h"

#include "tests/zentrov/proof/classifiertesting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using classifiertesting::Classifying;
using zent::Term;
using zent::itp::TheoryAtomClassifier;

// The status of something that cannot be placed on a side. It has no name in the class, and to_str
// gives "UNKNOWN" for it as it does for 7.
constexpr int NEITHER = 4;

class TheoryAtomClassifierTest : public Classifying {
protected:
    TheoryAtomClassifierTest() {
        // Two calls, for the groups 0 and 1 that the tests pass to add_atom.
        classifier.new_group_index();
        classifier.new_group_index();
    }

    // A clause of positive literals of the atoms, owned by the test.
    zent::dpll::Clause* clause(const std::vector<const Term*>& atoms) {
        std::vector<zent::dpll::Lit> lits;
        for (const Term* a : atoms) {
            lits.push_back(zent::dpll::make_lit(var(a)));
        }
        // The vector keeps the reference from Clause_new and the destructor releases it, so
        // callers must not release the clause they get.
        clauses.push_back(zent::dpll::Clause_new(false, 0, lits, false, false));
        return clauses.back();
    }
    ~TheoryAtomClassifierTest() override {
        for (zent::dpll::Clause* c : clauses) {
            c->release();
        }
    }

    std::vector<zent::dpll::Clause*> clauses;
};

TEST_F(TheoryAtomClassifierTest, StatusTexts) {
    const std::vector<std::pair<int, std::string>> names = {
        {TheoryAtomClassifier::A_LOCAL, "A_LOCAL"},
        {TheoryAtomClassifier::B_LOCAL, "B_LOCAL"},
        {TheoryAtomClassifier::AB_COMMON, "AB_COMMON"},
        {TheoryAtomClassifier::AB_MIXED, "AB_MIXED"},
        {NEITHER, "UNKNOWN"},
        {7, "UNKNOWN"}};
    for (const auto& [status, name] : names) {
        EXPECT_EQ(TheoryAtomClassifier::to_str(status), name);
        // A common status can take either colour, while mixed and unknown statuses can take
        // neither.
        EXPECT_EQ(TheoryAtomClassifier::is_A_colorable(status),
                  status == TheoryAtomClassifier::A_LOCAL ||
                      status == TheoryAtomClassifier::AB_COMMON);
        EXPECT_EQ(TheoryAtomClassifier::is_B_colorable(status),
                  status == TheoryAtomClassifier::B_LOCAL ||
                      status == TheoryAtomClassifier::AB_COMMON);
    }
}

TEST_F(TheoryAtomClassifierTest, ClassifiesBySidesAndSymbols) {
    TheoryAtomClassifier tc(&classifier);
    // The constant true counts as common before a single atom has been added, whereas x is still
    // unknown.
    EXPECT_EQ(tc.classify(tm.make_true(), true), TheoryAtomClassifier::AB_COMMON);
    EXPECT_EQ(tc.classify(x, false), NEITHER);

    const Term* five = num(5);
    const Term* a_atom = leq(x, five);
    tc.add_A_atom(a_atom);
    tc.add_B_atom(leq(y, five));
    const Term* sum = tm.make_plus(x, y);
    // With false, the plus symbol itself does not decide: x is known to A only and y to B only, so
    // the sum is mixed. In x + z below, z was recorded nowhere, which makes the whole term unknown
    // rather than mixed.
    EXPECT_EQ(tc.classify(sum, false), TheoryAtomClassifier::AB_MIXED);
    EXPECT_EQ(tc.classify(x, false), TheoryAtomClassifier::A_LOCAL);
    EXPECT_EQ(tc.classify(y, true), TheoryAtomClassifier::B_LOCAL);
    EXPECT_EQ(tc.classify(five, false), TheoryAtomClassifier::AB_COMMON);
    EXPECT_EQ(tc.classify(five, true), TheoryAtomClassifier::AB_COMMON);
    EXPECT_EQ(tc.classify(tm.make_plus(x, z), false), NEITHER);
    // With every symbol deciding, the sum's own symbol was never recorded.
    EXPECT_EQ(tc.classify(sum, true), NEITHER);

    EXPECT_EQ(tc.classify_atom(x), TheoryAtomClassifier::A_LOCAL);
    EXPECT_EQ(tc.classify_atom(a_atom), TheoryAtomClassifier::A_LOCAL);
    EXPECT_EQ(tc.classify_atom(five), TheoryAtomClassifier::AB_COMMON);
    // classify_atom looks up what was recorded and does not work a side out from the symbols.
    // Parts of an added atom such as x and five are recorded, but this sum was in neither atom.
    EXPECT_EQ(tc.classify_atom(sum), NEITHER);
    EXPECT_EQ(tc.classify_symbol(x->get_symbol()), TheoryAtomClassifier::A_LOCAL);
    EXPECT_EQ(tc.classify_symbol(z->get_symbol()), NEITHER);

    // The flipped copy exchanges A and B; common, mixed and unknown stay as they are, and tc
    // itself keeps its sides.
    const TheoryAtomClassifier flipped = tc.flip();
    EXPECT_EQ(flipped.classify(x, false), TheoryAtomClassifier::B_LOCAL);
    EXPECT_EQ(flipped.classify_atom(leq(y, five)), TheoryAtomClassifier::A_LOCAL);
    EXPECT_EQ(flipped.classify(sum, false), TheoryAtomClassifier::AB_MIXED);
    EXPECT_EQ(flipped.classify(five, true), TheoryAtomClassifier::AB_COMMON);
    EXPECT_EQ(flipped.classify(z, false), NEITHER);
    EXPECT_EQ(tc.classify(x, false), TheoryAtomClassifier::A_LOCAL);
}

TEST_F(TheoryAtomClassifierTest, IfThenElseTermsAreOpaque) {
    TheoryAtomClassifier tc(&classifier);
    const Term* c = tm.make_constant(tm.make_symbol("c", tm.get_bool_type()));
    const Term* ite = tm.make_term_ite(c, y, z);
    // The if-then-else is recorded as one unit, so its condition c and its branch y stay unknown.
    // The last check swaps the branches, which makes a different term that was not recorded.
    tc.add_A_atom(leq(ite, num(0)));
    EXPECT_EQ(tc.classify_atom(ite), TheoryAtomClassifier::A_LOCAL);
    EXPECT_EQ(tc.classify(ite, true), TheoryAtomClassifier::A_LOCAL);
    EXPECT_EQ(tc.classify_atom(y), NEITHER);
    EXPECT_EQ(tc.classify_symbol(c->get_symbol()), NEITHER);
    EXPECT_EQ(tc.classify(tm.make_term_ite(c, z, y), false), NEITHER);
}

TEST_F(TheoryAtomClassifierTest, AtomsTakeTheSideOfTheirGroups) {
    classifier.add_atom(var(leq(x, num(0))), 0);
    classifier.add_atom(var(leq(y, num(0))), 1);
    // Group 0 becomes A and group 1 is left as B, so x is known to A and y to B. The atoms made
    // below are in neither group and get their side from these symbols.
    classifier.set_A_groups(std::vector<int>({0}));

    TheoryAtomClassifier tc(&classifier);
    const Term* a_only = leq(x, num(3));
    const Term* b_only = leq(y, num(3));
    const Term* mixed = leq(x, y);
    tc.add_atom(var(a_only));
    tc.add_atom(var(b_only));
    tc.add_atom(var(mixed));
    EXPECT_EQ(tc.classify_atom(a_only), TheoryAtomClassifier::A_LOCAL);
    EXPECT_EQ(tc.classify_atom(b_only), TheoryAtomClassifier::B_LOCAL);
    EXPECT_EQ(tc.classify_atom(mixed), NEITHER);

    // A and B atoms given by term mark the engine's variables; a term
    // without a variable marks nothing.
    tc.add_B_atom(a_only);
    EXPECT_TRUE(classifier.atom_is_of_B(var(a_only)));
    const Term* unproxied = leq(z, num(9));
    // var is first called on this term in the next line, so here it has no engine variable to
    // mark. Calling var earlier would change what is tested.
    tc.add_A_atom(unproxied);
    EXPECT_FALSE(classifier.atom_is_of_A(var(unproxied)));
}

TEST_F(TheoryAtomClassifierTest, ClausesRecordMixedEqualitiesByTheirSides) {
    classifier.add_atom(var(leq(x, num(0))), 0);
    classifier.add_atom(var(leq(y, num(0))), 1);
    classifier.set_A_groups(std::vector<int>({0}));

    TheoryAtomClassifier tc(&classifier);
    // An equality across the sides: y belongs to B and x + 1 to A. The other one, x = 2, stays
    // within A.
    const Term* interface = eq(y, tm.make_plus(x, num(1)));
    const Term* pure = eq(x, num(2));
    // The label of a backtrack point and a variable without a term are
    // passed over.
    const int label = engine->new_var();
    classifier.add_btpoint_atom(label);
    const int bare = engine->new_var();
    zent::dpll::Clause* c = clause({interface, pure});
    std::vector<zent::dpll::Lit> lits(c->lits(), c->lits() + c->size());
    lits.push_back(zent::dpll::make_lit(label));
    lits.push_back(zent::dpll::make_lit(bare));
    clauses.push_back(zent::dpll::Clause_new(false, 1, lits, false, false));

    // This is the clause of four literals just pushed; c only supplied its first two.
    tc.add_clause(*clauses.back(), false);
    EXPECT_EQ(tc.classify_atom(interface), NEITHER);
    EXPECT_EQ(tc.classify_atom(pure), TheoryAtomClassifier::A_LOCAL);
    // Neither pure and neither both-pure: y is recorded nowhere.
    EXPECT_EQ(tc.classify(y, false), NEITHER);

    // With the flag set, the two sides of the mixed equality are recorded separately, x + 1 for A
    // and y for B, while the equality itself still has no side.
    tc.add_clause(*clauses.back(), true);
    EXPECT_EQ(tc.classify_atom(interface), NEITHER);
    EXPECT_EQ(tc.classify_atom(tm.make_plus(x, num(1))), TheoryAtomClassifier::A_LOCAL);
    EXPECT_EQ(tc.classify_atom(y), TheoryAtomClassifier::B_LOCAL);

    // Both sides of x = x + 4 belong to A, so it is no interface and is refused, as is an atom
    // that is not an equality. The refusal must leave no trace of x + 4.
    EXPECT_FALSE(tc.add_mixed_interface_equality(var(eq(x, tm.make_plus(x, num(4))))));
    EXPECT_FALSE(tc.add_mixed_interface_equality(var(leq(x, num(0)))));
    EXPECT_EQ(tc.classify_atom(tm.make_plus(x, num(4))), NEITHER);
}

TEST_F(TheoryAtomClassifierTest, CommonPartsOfMixedAtomsGoToBothSides) {
    // A knows f and x, B knows y and x.
    const zent::Symbol* f =
        tm.make_symbol("f", tm.get_function_type({tm.get_integer_type()}, tm.get_integer_type()));
    classifier.add_atom(var(leq(tm.make_uninterpreted_function(f, {x}), num(0))), 0);
    classifier.add_atom(var(leq(y, num(0))), 1);
    classifier.add_atom(var(leq(x, num(0))), 1);
    classifier.set_A_groups(std::vector<int>({0}));

    TheoryAtomClassifier tc(&classifier);
    // Neither pure; its subterm x is both A-pure and B-pure.
    const Term* fy = tm.make_uninterpreted_function(f, {y});
    const Term* mixed = leq(fy, x);
    tc.add_clause(*clause({mixed}), false);
    EXPECT_EQ(tc.classify_atom(x), TheoryAtomClassifier::AB_COMMON);
    EXPECT_EQ(tc.classify_atom(fy), NEITHER);
    EXPECT_EQ(tc.classify_atom(mixed), NEITHER);
}

TEST_F(TheoryAtomClassifierTest, DumpOfAFreshClassifier) {
    TheoryAtomClassifier tc(&classifier);
    const Term* t = tm.make_true();
    // Ends in "TERMS OF " so that one string serves both sides; the expected text adds the side's
    // letter. True is the only entry on each side.
    const std::string side = std::string("  ") + t->get_symbol()->get_name() + "\nTERMS OF ";
    const std::string term = "  <" + std::to_string(t->get_id()) + ">  " + t->to_str() + "\n";
    testing::internal::CaptureStdout();
    tc.debug_dump();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "BEGIN TCLASSIFIER DUMP\nSYMBOLS OF A:\n" + side + "A:\n" + term +
                  "\nSYMBOLS OF B:\n" + side + "B:\n" + term + "END TCLASSIFIER DUMP\n");
}

} // namespace
