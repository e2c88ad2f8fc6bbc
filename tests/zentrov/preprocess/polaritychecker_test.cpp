#include "zentrov/preprocess/polaritychecker.h"
#include "zentrov/terms/termmanager.h"

#include "tests/zentrov/simplify/simplifytesting.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using zent::POL_BOTH;
using zent::POL_NEGATIVE;
using zent::POL_NONE;
using zent::POL_POSITIVE;
using zent::Polarity;
using zent::Term;

class Probe : public zent::PolarityChecker {
public:
    using PolarityChecker::PolarityChecker;
    using PolarityChecker::undo_;
};

class PolarityTest : public simplifytesting::Simplifying {
protected:
    Probe pc{&tm};
    const Term* a = bool_var("a");
    const Term* b = bool_var("b");
    const Term* p = bool_var("p");
    const Term* q = bool_var("q");

    void expect(const std::vector<std::pair<const Term*, Polarity>>& want) {
        for (const auto& [t, pol] : want) {
            EXPECT_EQ(pc(t), pol) << t->to_str();
        }
    }
};

TEST_F(PolarityTest, PropagatesThroughTheConnectives) {
    const Term* a_and_b = tm.make_and(a, b);
    const Term* f = tm.make_not(a_and_b);
    pc.add_formula(f);
    expect({{f, POL_POSITIVE}, {a_and_b, POL_NEGATIVE}, {a, POL_NEGATIVE}, {b, POL_NEGATIVE}});

    const Term* iff = tm.make_iff(p, q);
    pc.add_formula(iff);
    expect({{iff, POL_POSITIVE}, {p, POL_BOTH}, {q, POL_BOTH}});
}

TEST_F(PolarityTest, ASubformulaMetWithBothSignsPassesBothOn) {
    const Term* x = tm.make_and(p, q);
    pc.add_formula(tm.make_or(a, x));
    expect({{x, POL_POSITIVE}, {p, POL_POSITIVE}, {q, POL_POSITIVE}});
    pc.add_formula(tm.make_not(x));
    expect({{x, POL_BOTH}, {p, POL_BOTH}, {q, POL_BOTH}, {a, POL_POSITIVE}});
}

TEST_F(PolarityTest, UnrecordedAndNonBooleanTerms) {
    EXPECT_EQ(pc(a), POL_NONE);
    const Term* x = int_var("x");
    EXPECT_THROW(pc(x), zent::PolarityChecker::error);
}

TEST_F(PolarityTest, ASecondAdditionOfTheSameFormulaChangesNothing) {
    const Term* f = tm.make_or(a, tm.make_not(b));
    pc.add_formula(f);
    const std::size_t frames = pc.undo_.size();
    EXPECT_EQ(frames, 4u);
    pc.add_formula(f);
    EXPECT_EQ(pc.undo_.size(), frames);
}

TEST_F(PolarityTest, PopsRestoreThePolaritiesOfThePush) {
    pc.push_backtrack_point();
    pc.add_formula(a);
    EXPECT_EQ(pc(a), POL_POSITIVE);
    pc.pop_backtrack_point();
    EXPECT_EQ(pc(a), POL_NONE);

    pc.add_formula(a);
    pc.push_backtrack_point();
    pc.add_formula(tm.make_not(a));
    pc.add_formula(b);
    EXPECT_EQ(pc(a), POL_BOTH);
    pc.push_backtrack_point();
    pc.add_literal(b, true);
    EXPECT_EQ(pc(b), POL_BOTH);
    pc.pop_backtrack_point();
    EXPECT_EQ(pc(b), POL_POSITIVE);
    pc.pop_backtrack_point();
    expect({{a, POL_POSITIVE}, {b, POL_NONE}});
}

TEST_F(PolarityTest, LiteralsRecordTheAtomAlone) {
    const Term* e = tm.make_equal(int_var("x"), int_var("y"));
    pc.add_literal(e, true);
    EXPECT_EQ(pc(e), POL_NEGATIVE);
    pc.add_literal(e, false);
    EXPECT_EQ(pc(e), POL_BOTH);

    const Term* na = tm.make_not(a);
    pc.add_literal(na, false);
    expect({{na, POL_POSITIVE}, {a, POL_NONE}});
}

} // namespace
