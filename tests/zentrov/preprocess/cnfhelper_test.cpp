/*
 * Checks on small formulas how zent::CnfHelper recognises clauses and counts the parents of
 * subformulas. check_clause leaves its verdict in a map that the caller owns, and find_parents
 * adds to or takes from a second map. Both maps belong to the fixture, so within one test later
 * calls see what earlier ones left there.
 */
#include "zentrov/preprocess/cnfhelper.h"
#include "zentrov/terms/termmanager.h"

#include "tests/zentrov/simplify/simplifytesting.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using zent::Term;

class CnfHelperTest : public simplifytesting::Simplifying {
protected:
    zent::CnfHelper helper{&tm};
    zent::hsh::HashMap<const Term*, bool> memo;
    zent::hsh::HashMap<const Term*, std::int32_t> counts;
    const Term* a = bool_var("a");
    const Term* b = bool_var("b");
    const Term* c = bool_var("c");

    // Relies on check_clause leaving an entry for f, since the iterator is dereferenced without a
    // test. An entry that exists beforehand decides the answer.
    bool is_clause(const Term* f) {
        helper.check_clause(f, memo);
        return memo.find(f)->second;
    }
    const Term* lnot(const Term* t) {
        return raw([&] { return tm.make_not(t); });
    }
};

TEST_F(CnfHelperTest, RecognisesClauses) {
    const Term* a_and_b = tm.make_and(a, b);
    const Term* x = int_var("x");
    struct Case {
        const char* what;
        const Term* formula;
        bool clause;
    };
    // Negation decides much here: not (a and b) amounts to a disjunction of two literals and
    // counts, while not (a or b) amounts to a conjunction and does not. An equivalence counts only
    // when it stands at the top, negated or not, and both sides are literals.
    const std::vector<Case> cases = {
        {"atom", a, true},
        {"negated atom", tm.make_not(a), true},
        {"doubly negated atom", lnot(lnot(a)), true},
        {"theory atom", tm.make_leq(x, tm.make_number(3)), true},
        {"true", tm.make_true(), false},
        {"false", tm.make_false(), false},
        {"disjunction with a negation", tm.make_or(tm.make_or(a, tm.make_not(b)), c), true},
        {"negated conjunction", tm.make_not(a_and_b), true},
        {"conjunction", a_and_b, false},
        {"negated disjunction", tm.make_not(tm.make_or(a, b)), false},
        {"disjunction with a conjunction", tm.make_or(a_and_b, c), false},
        {"disjunction with an equivalence", tm.make_or(tm.make_iff(a, b), c), false},
        {"equivalence of an atom and a negation", tm.make_iff(a, tm.make_not(b)), true},
        {"negated equivalence", tm.make_not(tm.make_iff(a, b)), true},
        {"equivalence with a disjunction", tm.make_iff(a, tm.make_or(b, c)), false},
        {"non-Boolean term", x, false},
    };
    for (const Case& k : cases) {
        // The cases share subterms such as a_and_b, and a verdict left from one case would be
        // reused in the next.
        memo.clear();
        EXPECT_EQ(is_clause(k.formula), k.clause) << k.what;
    }
}

TEST_F(CnfHelperTest, MemoizedSubformulasDecideByTheirEntry) {
    const Term* d = bool_var("d");
    const Term* inner = tm.make_or(b, c);
    ASSERT_TRUE(is_clause(inner));
    EXPECT_TRUE(is_clause(tm.make_or(a, inner)));
    // The true entry of inner holds for b or c itself; negated it amounts to a conjunction, so the
    // entry must not carry over.
    EXPECT_FALSE(is_clause(tm.make_or(d, tm.make_not(inner))));

    const Term* iff = tm.make_iff(a, b);
    ASSERT_TRUE(is_clause(iff));
    // An equivalence passes on its own but not as a disjunct, although its entry is true.
    EXPECT_FALSE(is_clause(tm.make_or(iff, c)));

    // A false entry is taken as it stands.
    const Term* e = bool_var("e");
    // Without this entry the atom e would count as a clause.
    memo[e] = false;
    EXPECT_FALSE(is_clause(tm.make_or(d, e)));

    // A repeated call must neither add an entry nor correct the false one, although b or c is a
    // clause.
    const std::size_t entries = memo.size();
    memo[inner] = false;
    helper.check_clause(inner, memo);
    EXPECT_EQ(memo.size(), entries);
    EXPECT_FALSE(memo.find(inner)->second);
}

TEST_F(CnfHelperTest, CountsParentOccurrences) {
    const Term* a_or_b = tm.make_or(a, b);
    const Term* f = tm.make_and(a, a_or_b);
    helper.find_parents(f, counts, true);
    // a stands below the conjunction and again below the disjunction, hence 2. The root has no
    // parent and gets no entry, which leaves three.
    EXPECT_EQ(counts.size(), 3u);
    EXPECT_EQ(counts[a], 2);
    EXPECT_EQ(counts[a_or_b], 1);
    EXPECT_EQ(counts[b], 1);
    // Takes the same occurrences away again, and entries that reach zero have to disappear.
    helper.find_parents(f, counts, false);
    EXPECT_TRUE(counts.empty());

    helper.find_parents(a, counts, true);
    EXPECT_TRUE(counts.empty());

    // An argument given twice counts twice; a theory atom is not entered.
    const Term* x = int_var("x");
    const Term* atom = tm.make_leq(x, tm.make_number(1));
    const Term* twice = raw([&] { return tm.make_or(atom, atom); });
    helper.find_parents(twice, counts, true);
    // The single entry is the atom; x and the numeral below it get none.
    EXPECT_EQ(counts.size(), 1u);
    EXPECT_EQ(counts[atom], 2);
}

TEST_F(CnfHelperTest, TheSharedMarksAreLeftClear) {
    // A reference to the manager's own vector, so the count below sees it as the two calls leave
    // it.
    std::vector<bool>& marks = *tm.get_visit_marks();
    const Term* f = tm.make_or(tm.make_and(a, b), tm.make_not(c));
    helper.find_parents(f, counts, true);
    helper.check_clause(f, memo);
    EXPECT_EQ(std::count(marks.begin(), marks.end(), true), 0);
}

} // namespace
