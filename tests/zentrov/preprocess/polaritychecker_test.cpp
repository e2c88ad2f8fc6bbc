// Polarities of Boolean terms in asserted formulas and recorded literals,
// and their undo with backtrack points.
#include "zentrov/preprocess/polaritychecker.h"

#include "zentrov/terms/termmanager.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zent::PolarityChecker;
using zent::Term;

class PolarityTest : public ::testing::Test {
protected:
    const Term* atom(const std::string& name) {
        return tm.make_constant(tm.make_symbol(name, tm.get_bool_type()));
    }

    zent::TermManager tm;
    PolarityChecker pol{&tm};
    const Term* a = atom("a");
    const Term* b = atom("b");
};

TEST_F(PolarityTest, ConnectivesPassThePolarityDown) {
    const Term* na = tm.make_not(tm.make_and(a, b));
    pol.add_formula(na);
    EXPECT_EQ(pol(na), zent::POL_POSITIVE);
    EXPECT_EQ(pol(na->get_child(0)), zent::POL_NEGATIVE);
    EXPECT_EQ(pol(a), zent::POL_NEGATIVE);
    EXPECT_EQ(pol(b), zent::POL_NEGATIVE);

    PolarityChecker iff(&tm);
    const Term* e = tm.make_iff(a, b);
    iff.add_formula(e);
    EXPECT_EQ(iff(e), zent::POL_POSITIVE);
    EXPECT_EQ(iff(a), zent::POL_BOTH);
    EXPECT_EQ(iff(b), zent::POL_BOTH);

    // A subterm that grows to both passes both on.
    PolarityChecker shared(&tm);
    const Term* p = atom("p");
    const Term* q = atom("q");
    const Term* x = tm.make_and(p, q);
    shared.add_formula(tm.make_or(a, x));
    shared.add_formula(tm.make_not(x));
    EXPECT_EQ(shared(x), zent::POL_BOTH);
    EXPECT_EQ(shared(p), zent::POL_BOTH);
    EXPECT_EQ(shared(q), zent::POL_BOTH);
}

TEST_F(PolarityTest, QueriesAndLiterals) {
    EXPECT_EQ(pol(a), zent::POL_NONE);
    const Term* x = tm.make_constant(tm.make_symbol("x", tm.get_integer_type()));
    try {
        pol(x);
        ADD_FAILURE();
    } catch (const PolarityChecker::error& e) {
        EXPECT_STREQ(e.what(), "polarity information is meaningful only for terms of type Bool");
    }
    pol.add_literal(a, true);
    EXPECT_EQ(pol(a), zent::POL_NEGATIVE);
    pol.add_literal(a, false);
    EXPECT_EQ(pol(a), zent::POL_BOTH);
}

TEST_F(PolarityTest, PopsUndoWhatWasRecordedSinceThePush) {
    pol.add_formula(b);
    pol.push_backtrack_point();
    pol.add_formula(a);
    pol.add_formula(tm.make_not(b));
    pol.add_formula(tm.make_not(b)); // nothing new
    EXPECT_EQ(pol(b), zent::POL_BOTH);
    pol.pop_backtrack_point();
    EXPECT_EQ(pol(a), zent::POL_NONE);
    EXPECT_EQ(pol(b), zent::POL_POSITIVE);
}

// The literals of a clause that outlives the pops, such as a theory lemma
// made inside a scope, keep their polarity: a literal recorded before or
// after them is undone down to it, never below.
TEST_F(PolarityTest, LastingLiteralsSurviveThePops) {
    const Term* c = atom("c");
    pol.add_formula(a);
    pol.push_backtrack_point();
    pol.add_lasting_literal(a, true);
    pol.add_lasting_literal(b, true);
    pol.add_formula(tm.make_or(b, c));
    pol.push_backtrack_point();
    pol.add_lasting_literal(c, false);
    pol.add_formula(tm.make_not(c));
    EXPECT_EQ(pol(c), zent::POL_BOTH);
    pol.pop_backtrack_point();
    EXPECT_EQ(pol(c), zent::POL_POSITIVE);
    pol.pop_backtrack_point();
    EXPECT_EQ(pol(a), zent::POL_BOTH);
    EXPECT_EQ(pol(b), zent::POL_NEGATIVE);
    EXPECT_EQ(pol(c), zent::POL_POSITIVE);
    // An ordinary record over a lasting one is undone to the lasting one.
    pol.push_backtrack_point();
    pol.add_literal(b, false);
    EXPECT_EQ(pol(b), zent::POL_BOTH);
    pol.pop_backtrack_point();
    EXPECT_EQ(pol(b), zent::POL_NEGATIVE);
}

} // namespace
