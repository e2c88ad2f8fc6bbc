/*
 * Checks the inlining of definitions found in a conjunction: a conjunct that is a literal or an
 * equivalence with a variable becomes an assignment in a ConjSet, and the rest of the circuit is
 * rewritten with it. The tests compare the parts of an InlineResult by pointer where the exact
 * vertex is known, since equal formulas share one vertex, and by truth table where only the
 * meaning is fixed. A test destroys the results and sets it made, except a result handed to the
 * manager's cache, which then belongs to the manager.
 */
#include "tests/core/rbc/circuit_oracle.h"

#include "core/rbc/rbc_inline.h"
#include "core/rbc/rbc_inline_private.h"

#include <gtest/gtest.h>

namespace {

using circuit_oracle::RandomCircuits;
using circuit_oracle::RbcEnv;
using circuit_oracle::Table;
using circuit_oracle::truth_table;

// Reads the entries of a ConjSet through the private header, so a test can tell the expression
// recorded for a variable from its flattened form, in which the other assignments have been
// substituted.
class RbcInlineTest : public RbcEnv {
public:
    // The assigned formula of a variable, or null.
    Rbc_ptr assigned(ConjSet_ptr set, Rbc_ptr v) {
        // The assignments are keyed by the variable's own vertex, so v must be the plain variable
        // and not its negation.
        ConjSetEntry* entry = (ConjSetEntry*)find_assoc(set->assignments, (node_ptr)v);
        return entry == nullptr ? nullptr : entry->expr;
    }
    // The variable must have an assignment, since the entry is used without a null check, and the
    // set must have been flattened before the field is read.
    Rbc_ptr flat(ConjSet_ptr set, Rbc_ptr v) {
        return ((ConjSetEntry*)find_assoc(set->assignments, (node_ptr)v))->flat;
    }
    std::string print(ConjSet_ptr set) {
        return written([&](FILE* file) { ConjSet_print(set, file); });
    }
};

TEST_F(RbcInlineTest, DefinitionsOfTheTopLevelConjunctionAreInlined) {
    Rbc_ptr x1 = var(1);
    Rbc_ptr x2 = var(2);
    Rbc_ptr x34 = And(var(3), var(4));
    // The conjuncts give x1 := 1 and x2 := x3 & x4. What is left, x5 | x2, becomes x5 | (x3 & x4).
    Rbc_ptr f = And(x1, And(Iff(x2, x34), Or(var(5), x2)));
    InlineResult_ptr result = RbcInline_apply_inlining(rbcm, f);
    EXPECT_EQ(one(), assigned(result->conjSet, x1));
    EXPECT_EQ(x34, assigned(result->conjSet, x2));
    EXPECT_EQ(Or(var(5), x34), InlineResult_get_inlined_f(result));
    EXPECT_EQ(f, InlineResult_get_original_f(result));
    // The inlined formula alone no longer says what x1 and x2 are, so it equals the input only
    // when conjoined with the assignments.
    EXPECT_EQ(truth_table(f), truth_table(InlineResult_get_inlined_f_and_c(result)));
    EXPECT_EQ(InlineResult_get_c(result), InlineResult_get_c(result)); // cached
    EXPECT_EQ(truth_table(And(x1, Iff(x2, x34))), truth_table(InlineResult_get_c(result)));
    InlineResult_destroy(result);
}

TEST_F(RbcInlineTest, ANegatedLiteralAssignsZero) {
    // With x1 := 0 the ITE chooses its last son, so ite(x1, x2, x3) shrinks to x3 and the
    // assignments conjoin to ~x1.
    Rbc_ptr f = And(neg(var(1)), Ite(var(1), var(2), var(3)));
    InlineResult_ptr result = InlineResult_create(rbcm, f);
    EXPECT_EQ(zero(), assigned(result->conjSet, var(1)));
    EXPECT_EQ(var(3), InlineResult_get_inlined_f(result));
    EXPECT_EQ(neg(var(1)), InlineResult_get_c(result));
    InlineResult_destroy(result);
}

TEST_F(RbcInlineTest, OfTwoEquivalencesTheOneWithFewerDependenciesWins) {
    Rbc_ptr x1 = var(1);
    Rbc_ptr small = And(var(4), var(5));
    Rbc_ptr large = And(var(2), And(var(3), var(6)));
    // Both orders are tried so that the winner, with two variables against three, cannot depend on
    // which equivalence is met first.
    for (Rbc_ptr f : {And(Iff(x1, large), Iff(x1, small)), And(Iff(x1, small), Iff(x1, large))}) {
        InlineResult_ptr result = InlineResult_create(rbcm, f);
        EXPECT_EQ(small, assigned(result->conjSet, x1));
        EXPECT_EQ(truth_table(f), truth_table(InlineResult_get_inlined_f_and_c(result)));
        InlineResult_destroy(result);
    }
    // On a tie the later assignment replaces the earlier.
    ConjSet_ptr set = ConjSet_create(rbcm);
    ConjSet_add_var_assign(set, x1, And(var(2), var(3)));
    ConjSet_add_var_assign(set, x1, And(var(4), var(5)));
    EXPECT_EQ(small, assigned(set, x1));
    // Three dependencies lose against the two already recorded, so being later does not help here.
    ConjSet_add_var_assign(set, x1, large);
    EXPECT_EQ(small, assigned(set, x1));
    ConjSet_destroy(set);
}

TEST_F(RbcInlineTest, CyclicEquivalencesAreFlattenedOnceEach) {
    Rbc_ptr x1 = var(1);
    Rbc_ptr x2 = var(2);
    ConjSet_ptr set = ConjSet_create(rbcm);
    // x1 needs x2 and x2 needs x1. While x1 is being flattened its own occurrence inside x2 stays
    // as it is, so x2 gives x1 | x4 and x1 gives (x1 | x4) & ~x3, and the cycle ends.
    ConjSet_add_var_assign(set, x1, And(x2, neg(var(3))));
    ConjSet_add_var_assign(set, x2, Or(x1, var(4)));
    ConjSet_flattenize(set);
    EXPECT_EQ(Or(x1, var(4)), flat(set, x2));
    EXPECT_EQ(And(Or(x1, var(4)), neg(var(3))), flat(set, x1));
    const std::string text = print(set);
    EXPECT_EQ(0u, text.find("ConjSet:\nX1 := "));
    EXPECT_EQ(4u, std::count(text.begin(), text.end(), '=')); // two assignments, each flattened
    EXPECT_NE(std::string::npos, text.find("\n(flat) := "));
    // The copy is independent.
    ConjSet_ptr copy = ConjSet_copy(set);
    EXPECT_EQ(text, print(copy));
    // Destroying the original first shows that the copy still has usable entries of its own.
    ConjSet_destroy(set);
    // The substitution puts in the flat form once; the x1 in the result is not replaced again, or
    // the cycle would never end.
    EXPECT_EQ(Or(x1, var(4)), ConjSet_substitute(copy, x2));
    ConjSet_destroy(copy);
    ConjSet_ptr empty = ConjSet_create(rbcm);
    EXPECT_EQ("ConjSet:\n", print(empty));
    // With no assignments there is nothing to conjoin, and the formula comes back as the same
    // vertex.
    EXPECT_EQ(var(7), ConjSet_conjoin(empty, var(7)));
    ConjSet_destroy(empty);
}

TEST_F(RbcInlineTest, ACircuitWithoutAssignmentsIsReturnedAsItIs) {
    // The top is a disjunction, so none of its parts holds by itself and none may be taken as a
    // definition.
    Rbc_ptr f = Or(var(1), And(var(2), neg(var(3))));
    InlineResult_ptr result = InlineResult_create(rbcm, f);
    EXPECT_EQ(f, InlineResult_get_inlined_f(result));
    EXPECT_EQ(one(), InlineResult_get_c(result));
    EXPECT_EQ(f, InlineResult_get_inlined_f_and_c(result));
    InlineResult_ptr copy = InlineResult_copy(result);
    InlineResult_destroy(result);
    EXPECT_EQ(f, InlineResult_get_inlined_f(copy));
    InlineResult_destroy(copy);
}

// Random conjunctions of literals, equivalences with a variable (cycles among them) and other
// formulas: with the assignments the inlined formula has the input's truth table, and alone it
// is satisfiable exactly when the input is.
TEST_F(RbcInlineTest, InliningKeepsTheMeaningOfRandomConjunctions) {
    for (unsigned seed = 0; seed < 200; ++seed) {
        RandomCircuits random(rbcm, seed, 0, 8);
        Rbc_ptr f = one();
        const int conjuncts = 1 + (int)random.pick(6);
        for (int k = 0; k < conjuncts; ++k) {
            Rbc_ptr conjunct;
            // Two of the four choices build an equivalence. Its right side may mention the
            // variable itself or others defined elsewhere, which is how cycles arise.
            switch (random.pick(4)) {
            case 0:
                conjunct = random.operand();
                break;
            case 1:
            case 2:
                conjunct = Rbc_MakeIff(rbcm, var((int)random.pick(8)), random.circuit(2),
                                       random.coin() ? 1 : 0);
                break;
            default:
                conjunct = random.circuit(3);
            }
            f = And(f, conjunct);
        }
        // Contradictory conjuncts such as x and ~x fold to a constant while f is built, and such
        // an input is left out.
        if (Rbc_IsConstant(rbcm, f)) {
            continue;
        }
        SCOPED_TRACE("seed " + std::to_string(seed));
        const Table input = truth_table(f);
        for (bool addConjuncts : {true, false}) {
            InlineResult_ptr result = RbcInline_apply_inlining(rbcm, f);
            Rbc_ptr inlined = addConjuncts ? InlineResult_get_inlined_f_and_c(result)
                                           : InlineResult_get_inlined_f(result);
            if (addConjuncts) {
                EXPECT_EQ(input, truth_table(inlined));
            } else {
                // Only satisfiability can be compared here: x1 & x2 inlines to the constant one,
                // whose table is full, while the input holds for a quarter of the assignments.
                EXPECT_EQ(input.any(), truth_table(inlined).any());
            }
            InlineResult_destroy(result);
        }
    }
}

TEST_F(RbcInlineTest, CachedResultsAreInheritedAndOwnedByTheManager) {
    Rbc_ptr x1 = var(1);
    Rbc_ptr part = And(Iff(x1, And(var(2), var(3))), var(4));
    InlineResult_ptr cached = InlineResult_create(rbcm, part);
    // From here on the manager owns the result, so the test must not destroy it.
    rbc_inlining_cache_add_result(rbcm, part, cached);
    rbc_inlining_cache_add_result(rbcm, part, cached); // the same result again: nothing
    EXPECT_EQ(cached, rbc_inlining_cache_lookup_result(rbcm, part));
    // The cached circuit is one conjunct of the new one, so its assignments for x1 and x4 must
    // turn up in the new result.
    Rbc_ptr f = And(part, Or(x1, var(5)));
    InlineResult_ptr result = InlineResult_create(rbcm, f);
    EXPECT_EQ(And(var(2), var(3)), assigned(result->conjSet, x1));
    EXPECT_EQ(one(), assigned(result->conjSet, var(4)));
    EXPECT_EQ(truth_table(f), truth_table(InlineResult_get_inlined_f_and_c(result)));
    // A different result for the same circuit replaces (and frees) the first.
    rbc_inlining_cache_add_result(rbcm, part, InlineResult_create(rbcm, part));
    EXPECT_NE(nullptr, rbc_inlining_cache_lookup_result(rbcm, part));
    InlineResult_destroy(result);
}

TEST_F(RbcInlineTest, ChainsOfEquivalencesLongerThanTheMachineStackAreFlattened) {
    const int length = 100000;
    // x(i) <-> x(i + 1) & z: each flattening needs the next one first.
    Rbc_ptr z = var(length + 1);
    // The conjunction is built from the last link back to x(0), so it is as deep as the chain is
    // long, and walking it by recursion would need as many stack frames.
    Rbc_ptr f = one();
    for (int i = length - 1; i >= 0; --i) {
        f = And(Iff(var(i), And(var(i + 1), z)), f);
    }
    InlineResult_ptr result = InlineResult_create(rbcm, f);
    // Each conjunct is a definition, so nothing but the constant remains.
    EXPECT_EQ(one(), InlineResult_get_inlined_f(result));
    // The last link gives x(99999) := x(100000) & z. Put into the link before, it gives (x(100000)
    // & z) & z, where the repeated z is dropped, and so on down to x(0).
    EXPECT_EQ(And(var(length), z), flat(result->conjSet, var(0)));
    InlineResult_destroy(result);
}

} // namespace
