/*
 * Runs zent::ConstraintEncoder on formulas with floor and if-then-else terms and checks which
 * constraints it adds and in what order. Calling the encoder returns the formula joined with its
 * constraints, while encode returns the formula alone and puts the constraints into a vector. Each
 * test must first call encoder(), which creates the object behind enc with the chosen options.
 */
#include "tests/zentrov/preprocess/encodertesting.h"

#include "zentrov/utils/terminationtest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using encodertesting::Encoding;
using zent::Term;

class ConstraintEncoderTest : public Encoding {};

TEST_F(ConstraintEncoderTest, AFormulaWithoutOperatorsIsReturnedAsItIs) {
    encoder();
    const Term* f = tm.make_or(bool_var("a"), tm.make_leq(x, num(3)));
    EXPECT_EQ((*enc)(f), f);
    // Starts with two stale entries to show that encode empties the vector even when it has
    // nothing to add.
    std::vector<const Term*> out{f, f};
    EXPECT_EQ(enc->encode(f, &out), f);
    EXPECT_TRUE(out.empty());
}

TEST_F(ConstraintEncoderTest, ConstraintsFollowTheFirstVisitOfTheirTerms) {
    encoder();
    const Term* r = real_var("r");
    const Term* s = real_var("s");
    const Term* fr = tm.make_floor(r);
    const Term* fs = tm.make_floor(s);
    // Shared by both atoms: encoded once. The root's last argument is
    // walked first.
    const Term* f = tm.make_and(tm.make_leq(fr, fs), tm.make_leq(fs, num(2)));
    std::vector<const Term*> out;
    enc->encode(f, &out);
    // Floor is bounded by fs <= s < fs + 1, with the strict side written as a negated <=. For s =
    // 2.5 and fs = 2 this reads 2 <= 2.5 and not 3 <= 2.5.
    const std::vector<const Term*> want = {
        tm.make_leq(fs, s), tm.make_not(tm.make_leq(tm.make_plus(fs, num(1)), s)),
        tm.make_leq(fr, r), tm.make_not(tm.make_leq(tm.make_plus(fr, num(1)), r))};
    EXPECT_EQ(texts(out), texts(want));

    // Terms are compared by pointer, so the conjunction has to be nested to the left in the order
    // of the constraints.
    const Term* conj = f;
    for (const Term* k : want) {
        conj = tm.make_and(conj, k);
    }
    EXPECT_EQ((*enc)(f), conj);
    // Nothing is remembered from one call to the next.
    EXPECT_EQ((*enc)(f), conj);
}

TEST_F(ConstraintEncoderTest, IteRemovalNamesEachIfThenElseByItsId) {
    encoder(true);
    const Term* ite = tm.make_term_ite(c, x, y);
    const Term* f = tm.make_leq(ite, num(4));
    const std::string name = ".ite" + std::to_string(ite->get_id());

    std::vector<const Term*> out;
    const Term* g = enc->encode(f, &out);
    // Looked up after encode, when the symbol has been declared.
    const Term* k = tm.make_constant(tm.get_signature()->get_symbol(name.c_str()));
    EXPECT_EQ(g, tm.make_leq(k, num(4)));
    // The two clauses say that c implies k = x and that not c implies k = y.
    EXPECT_EQ(texts(out), texts({tm.make_or(tm.make_not(c), tm.make_equal(k, x)),
                                 tm.make_or(c, tm.make_equal(k, y))}));

    const Term* r = (*enc)(f);
    EXPECT_EQ(r, tm.make_and(tm.make_and(g, out[0]), out[1]));
    EXPECT_EQ(enc->make_ite_const(ite), k);
}

TEST_F(ConstraintEncoderTest, AStopRequestEndsOnlyTheRunningCall) {
    struct StopOnce : zent::TerminationTest {
        // Mutable because the call operator is const; only the first call throws.
        mutable int calls = 0;
        void operator()() const override {
            if (calls++ == 0) {
                throw terminated("stop");
            }
        }
    } stop;
    encoder();
    enc->set_termination_test(&stop);
    const Term* r = real_var("r");
    const Term* f = tm.make_leq(tm.make_floor(r), num(0));
    EXPECT_THROW((*enc)(f), zent::TerminationTest::terminated);
    const std::vector<bool>& marks = *tm.get_visit_marks();
    EXPECT_EQ(std::count(marks.begin(), marks.end(), true), 0);
    // The same encoder then completes a full run and yields both floor bounds, so the interrupted
    // call left nothing behind that disturbs it.
    EXPECT_EQ(constraints_of(f).size(), 2u);
}

TEST_F(ConstraintEncoderTest, SimplificationNeedsTheTermManagersSimplification) {
    encoder(false, true);
    // Switched off after the encoder was built, so the condition has to be checked at each call
    // and not at construction.
    tm.enable_simplifications(false);
    const Term* f = bool_var("a");
    // Every call, before the walk.
    EXPECT_THROW((*enc)(f), zent::ConstraintEncoder::error);
    EXPECT_THROW((*enc)(f), zent::ConstraintEncoder::error);
    std::vector<const Term*> out;
    EXPECT_THROW(enc->encode(f, &out), zent::ConstraintEncoder::error);
}

} // namespace
