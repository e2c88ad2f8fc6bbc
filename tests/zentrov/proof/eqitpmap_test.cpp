/*
 * Checks how a map from an interface equality to its split, an A part, a B part and a common term,
 * passes the halves on to a theory atom classifier. Splits stored before a classifier is attached
 * are handed over on attaching, later ones on insertion. The tests see this through the
 * classifier's colors and through temporary A marks in the atom classifier beneath it, which the
 * theory classifiers of one test share.
 */
#include "zentrov/proof/eqitpmap.h"

#include "zentrov/dpll/iesimplifier.h"
#include "zentrov/proof/theoryatomclassifier.h"

#include "tests/zentrov/proof/classifiertesting.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using classifiertesting::Classifying;
using zent::Term;
using zent::itp::EqItpInfo;
using zent::itp::EqItpMap;
using zent::itp::TheoryAtomClassifier;

class EqItpMapTest : public Classifying {
protected:
    // Keys and halves are both built here, not with the eq of the base class, which makes its
    // equality through make_equal.
    const Term* ieq(const Term* a, const Term* b) {
        return zent::make_interface_equality(&tm, a, b);
    }
    bool of_A(const TheoryAtomClassifier& tc, const Term* t) {
        return TheoryAtomClassifier::is_A_colorable(tc.classify_atom(t));
    }
    bool of_B(const TheoryAtomClassifier& tc, const Term* t) {
        return TheoryAtomClassifier::is_B_colorable(tc.classify_atom(t));
    }

    EqItpMap map{&tm};
    const Term* u = int_var("u");
    const Term* v = int_var("v");
    const Term* c = int_var("c");
    const Term* d = int_var("d");
};

TEST_F(EqItpMapTest, AttachedClassifiersGetEveryHalf) {
    map.insert(ieq(x, y), EqItpInfo{x, y, c});
    map.insert(ieq(u, v), EqItpInfo{u, v, d});
    EXPECT_EQ(map.find(ieq(x, y))->c_part, c);
    EXPECT_EQ(map.find(ieq(x, u)), nullptr);

    TheoryAtomClassifier tc(&classifier);
    // Asked before attaching, this fixes the answer for a half that the classifier has not been
    // given.
    EXPECT_EQ(tc.classify_atom(ieq(x, c)), 4);
    map.set_classifier(&tc);
    for (const auto& [a, b, common] : {std::make_tuple(x, y, c), std::make_tuple(u, v, d)}) {
        EXPECT_TRUE(of_A(tc, ieq(a, common)));
        EXPECT_TRUE(of_B(tc, ieq(b, common)));
        EXPECT_FALSE(of_A(tc, ieq(b, common)));
    }

    // The same classifier again gets nothing: the temporary mark of a half
    // with an engine variable is not made again.
    const int half = var(ieq(x, c));
    // Detaching makes the map forget the classifier, so attaching it again hands the splits over
    // once more. The half now has an engine variable and gets its mark.
    map.set_classifier(nullptr);
    map.set_classifier(&tc);
    EXPECT_TRUE(classifier.atom_is_of_A(half));
    // With the mark cleared and no detaching in between, a repeated attach leaves the half
    // unmarked.
    classifier.clear_temporary_atoms();
    map.set_classifier(&tc);
    EXPECT_FALSE(classifier.atom_is_of_A(half));

    // A different classifier receives all splits, and the mark returns because both stand on the
    // same atom classifier.
    TheoryAtomClassifier other(&classifier);
    map.set_classifier(&other);
    EXPECT_TRUE(of_B(other, ieq(v, d)));
    EXPECT_TRUE(classifier.atom_is_of_A(half));
}

TEST_F(EqItpMapTest, ASecondSplitReplacesTheFirst) {
    const Term* e = ieq(x, y);
    map.insert(e, EqItpInfo{x, y, c});
    // This one is never attached, so the split stored in the map does not reach it.
    TheoryAtomClassifier detached(&classifier);
    EXPECT_EQ(detached.classify_atom(ieq(x, c)), 4);

    TheoryAtomClassifier tc(&classifier);
    map.set_classifier(&tc);
    map.insert(e, EqItpInfo{x, y, d});
    EXPECT_EQ(map.find(e)->c_part, d);
    EXPECT_EQ(map.get_splits().size(), 1u);
    // The halves over c came with attaching and those over d with the second insert. Replacing the
    // entry does not take the earlier colors back.
    for (const Term* common : {c, d}) {
        EXPECT_TRUE(of_A(tc, ieq(x, common)));
        EXPECT_TRUE(of_B(tc, ieq(y, common)));
    }
    EXPECT_TRUE(map.erase(e));
    EXPECT_EQ(map.find(e), nullptr);
}

TEST_F(EqItpMapTest, Dump) {
    testing::internal::CaptureStdout();
    map.debug_dump();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "BEGING EQ ITP MAP\nEND EQ ITP MAP\n");

    // The entry's heading is taken from the term manager, so the test does not fix how an
    // interface equality is printed.
    const Term* e = ieq(x, y);
    map.insert(e, EqItpInfo{x, y, c});
    testing::internal::CaptureStdout();
    map.debug_dump();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "BEGING EQ ITP MAP\n" + tm.to_shallow_str_literal(e) +
                  " ->\n    A: x\n    B: y\n    C: c\nEND EQ ITP MAP\n");
}

} // namespace
