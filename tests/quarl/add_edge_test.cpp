// Exact texts, values and edge cases of the ADD, conversion, cube and
// counting operations, and leaf callbacks that throw.
#include "tests/quarl/quarl_fixture.h"

#include "quarl/mm.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace quarl_test {
namespace {

// The failure test installed in SetUp knows this leaf by its address; the value -1 plays no part
// there.
Expression failureExpr{-1};
Expression numberFour{4};

// Sends the manager's error and output streams to temporary files so that tests can compare exact
// texts. Two kinds of variable are at hand: x, y and z go into the bdd operations, while addVar
// builds a diagram with the leaves TRUE and FALSE for the add operations.
class AddEdgeTest : public QuarlTest {
protected:
    void SetUp() override {
        QuarlTest::SetUp();
        err = tmpfile();
        out = tmpfile();
        Quarl_SetStderr(manager, err);
        Quarl_SetStdout(manager, out);
        Quarl_SetFailureTest([](void* e) { return (int)(e == &failureExpr); });
        x = var(0);
        y = var(1);
        z = var(2);
    }
    void TearDown() override {
        // The standard streams go back in before the files are closed, so that nothing written
        // later in tear-down goes to a closed file.
        Quarl_SetStderr(manager, stderr);
        Quarl_SetStdout(manager, stdout);
        fclose(err);
        fclose(out);
        // The failure test is set without naming a manager, so it would outlast this one and be
        // asked about the leaves of later tests.
        Quarl_SetFailureTest(nullptr);
        QuarlTest::TearDown();
    }
    DdNode* leaf(void* expression) { return Quarl_addConst(manager, expression); }
    DdNode* T() { return Quarl_ReadTrue(manager); }
    DdNode* F() { return Quarl_ReadFalse(manager); }
    // The node comes back already kept, so a caller pairs it with a release.
    DdNode* addVar(int i) { return keep(quarlUniqueInter(manager, i, T(), F())); }

    FILE* err = nullptr;
    FILE* out = nullptr;
    DdNode *x, *y, *z;
};

TEST_F(AddEdgeTest, LeafRulesOfTheBooleanOperations) {
    DdNode* failure = keep(leaf(&failureExpr));
    DdNode* a = addVar(0);
    // An absorbing leaf beats a failure on either side, so FALSE & FAILURE is FALSE, while a
    // neutral leaf lets it through, so TRUE & FAILURE is FAILURE. Equal diagrams are the same
    // node, which is why results are compared by address.
    struct Case {
        const char* name;
        DdNode* result;
        DdNode* expected;
    } cases[] = {
        {"And(FALSE, FAILURE)", Quarl_addAnd(manager, F(), failure), F()},
        {"And(TRUE, FAILURE)", Quarl_addAnd(manager, T(), failure), failure},
        {"And(FAILURE, FALSE)", Quarl_addAnd(manager, failure, F()), F()},
        {"Or(TRUE, FAILURE)", Quarl_addOr(manager, T(), failure), T()},
        {"Xor(a, a)", Quarl_addXor(manager, a, a), F()},
        {"Not(FAILURE)", Quarl_addNot(manager, failure), failure},
        {"IfThen(c, FAILURE)", Quarl_addIfThen(manager, a, failure), failure},
        {"Ite(a, TRUE, FALSE)", Quarl_addIte(manager, a, T(), F()), a},
        {"Ite(a, a, a)", Quarl_addIte(manager, a, a, a), a},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, c.expected) << c.name;
    }
    DdNode* notA = keep(Quarl_addNot(manager, a));
    EXPECT_EQ(Quarl_addNot(manager, notA), a);
    release(notA);
    // A FALSE condition selects nothing, so the whole diagram is the undefined leaf, and asking
    // for its value gives the undefined value as well.
    DdNode* undefined = Quarl_addIfThen(manager, F(), a);
    ASSERT_NE(undefined, nullptr);
    EXPECT_EQ(undefined->leaf_value, Quarl_UndefinedValue);
    EXPECT_EQ(Quarl_add_value(undefined), Quarl_UndefinedValue);
    release(a);
    release(failure);
}

TEST_F(AddEdgeTest, ValueOfPartialDiagrams) {
    DdNode* four = keep(leaf(&numberFour));
    DdNode* a = addVar(0);
    // The side without a value holds the undefined leaf. With one diagram undefined on the else
    // side and the other on the then side, the value search has to skip it in both positions.
    DdNode* thenOnly = keep(Quarl_addIfThen(manager, a, four));
    DdNode* elseOnly = keep(Quarl_addIfThen(manager, keep(Quarl_addNot(manager, a)), four));
    EXPECT_EQ(Quarl_add_value(thenOnly), &numberFour);
    EXPECT_EQ(Quarl_add_value(elseOnly), &numberFour);
    // Else fills only the undefined part: where a is true the 4 stays, where a is false TRUE goes
    // in, which is the same node that Ite builds.
    EXPECT_EQ(Quarl_addElse(manager, thenOnly, T()), Quarl_addIte(manager, a, four, T()));
    // The callback is a plain function and cannot capture, so the vector travels through the user
    // pointer.
    std::vector<void*> seen;
    Quarl_addWalkLeaves(
        manager, [](void* user, void* e) { static_cast<std::vector<void*>*>(user)->push_back(e); },
        four, &seen);
    EXPECT_EQ(seen, std::vector<void*>{&numberFour});
    release(thenOnly);
    release(elseOnly);
    release(a);
    release(four);
}

int typeErrors = 0;
// Adds 1 for the expected leaf and 100 for another one. A total of 1 therefore says both that the
// callback ran once and that it was given numberFour.
void countingTypeError(DecisionDiagramManager*, FILE*, void* expression, void*) {
    typeErrors += expression == &numberFour ? 1 : 100;
}

TEST_F(AddEdgeTest, WrongLeavesAreReportedAndFail) {
    manager->type_error_fn = countingTypeError;
    typeErrors = 0;
    DdNode* four = keep(leaf(&numberFour));
    EXPECT_EQ(Quarl_addAnd(manager, four, T()), nullptr);
    EXPECT_EQ(typeErrors, 1);
    EXPECT_EQ(Quarl_ReadErrorCode(manager), ERROR_INVALID_ARGUMENT);
    // The undefined value is refused without reaching the callback.
    Quarl_ClearErrorCode(manager);
    DdNode* undefined = keep(Quarl_addIfThen(manager, F(), T()));
    EXPECT_EQ(Quarl_addOr(manager, undefined, F()), nullptr);
    EXPECT_EQ(typeErrors, 1);
    EXPECT_EQ(Quarl_ReadErrorCode(manager), ERROR_INVALID_ARGUMENT);
    release(undefined);
    release(four);
    // A refused operation must not leave references or nodes behind; the check answers 0 when the
    // manager is consistent.
    EXPECT_EQ(Quarl_DebugCheck(manager), 0);
}

TEST_F(AddEdgeTest, MessagesOfRefusedArguments) {
    DdNode* a = addVar(0);
    DdNode* four = keep(leaf(&numberFour));
    // The leaf 4 makes this diagram neither a cube nor a TRUE/FALSE diagram, so the two calls that
    // follow both have to refuse it.
    DdNode* notCube = keep(Quarl_addIte(manager, a, T(), four));
    Quarl_ClearErrorCode(manager);
    // The operator is null, so the cube has to be checked before the operator is used.
    EXPECT_EQ(Quarl_addAbstract(manager, nullptr, a, notCube, nullptr), nullptr);
    EXPECT_EQ(Quarl_addBddBooleanMap(manager, notCube), nullptr);
    // These two refusals write a message but leave the error code alone, unlike the wrong leaves
    // of the previous test.
    EXPECT_EQ(Quarl_ReadErrorCode(manager), ERROR_NONE);
    EXPECT_EQ(Quarl_PickAllTerms(manager, x, &x, 1, nullptr), 1);
    // Only the last message ends with a newline, so the three texts run together in the stream.
    EXPECT_EQ(readStream(err), "Error: Can only abstract cubes"
                               "Error: Can only convert Add with FALSE or TRUE leaves to Bdd."
                               "Quarl_PickAllTerms: result == NULL\n");
    fatalMessages.clear();
    EXPECT_EQ(Quarl_addCubeDiff(manager, a, F()), nullptr);
    EXPECT_EQ(fatalMessages, "quarl_addCubeDiff: f == FALSE || g == FALSE");
    // The constant TRUE is a cube without variables: nothing is abstracted, a comes back unchanged
    // and the null operator is never needed.
    EXPECT_EQ(Quarl_addAbstract(manager, nullptr, a, T(), nullptr), a);
    release(notCube);
    release(four);
    release(a);
}

TEST_F(AddEdgeTest, MintermTexts) {
    // The text has one character per variable in the order x, y, z. For x & !y that is 1, 0 and a
    // dash, as z does not matter, followed by the text of the leaf.
    DdNode* f = keep(Quarl_bddAnd(manager, x, complement(y)));
    int flag = 0;
    char* text = Quarl_PrintMintermString(manager, f, &flag);
    ASSERT_EQ(Quarl_PrintMinterm(manager, f), 1);
    EXPECT_EQ(readStream(out), "10- 3\n");
    EXPECT_EQ(flag, 1);
    EXPECT_STREQ(text, "10- 3\n");
    // The string is allocated for the caller, who frees it with MMfree; this holds for the empty
    // one below too.
    MMfree(text);
    // The constant zero has no minterm to print, so the text is empty and not a null pointer.
    text = Quarl_PrintMintermString(manager, zero(), &flag);
    EXPECT_STREQ(text, "");
    MMfree(text);
    text = Quarl_PrintMintermString(manager, one(), &flag);
    EXPECT_STREQ(text, "--- 3\n");
    MMfree(text);
    // The undefined value is no expression: its text is written here, never
    // asked of the leaf printers.
    manager->sprint_leaf_fn = nullptr;
    DdNode* partial = keep(Quarl_addIfThen(manager, F(), T()));
    text = Quarl_PrintMintermString(manager, partial, &flag);
    EXPECT_STREQ(text, "--- undefined\n");
    MMfree(text);
    release(partial);
    release(f);
}

TEST_F(AddEdgeTest, CubeAndTermOrders) {
    DdNode* f = keep(Quarl_bddOr(manager, x, y));
    int* cube;
    void* value;
    std::vector<std::string> cubes;
    // The first cube is delivered together with the generator, so the loop reads before it
    // advances; starting with Quarl_NextCube would lose it.
    CubeGenerator* gen = Quarl_FirstCube(manager, f, &cube, &value);
    for (; !Quarl_IsGenEmpty(gen); Quarl_NextCube(gen, &cube, &value)) {
        // The codes 0, 1 and 2 pick the characters 0, 1 and dash, with 2 for a variable the cube
        // leaves open. For x | y the else side comes first: "01" is !x & y, then "1-" is x with y
        // open.
        cubes.push_back(std::string() + "01-"[cube[0]] + "01-"[cube[1]]);
    }
    EXPECT_EQ(Quarl_GenFree(gen), 0);
    EXPECT_EQ(cubes, (std::vector<std::string>{"01", "1-"}));
    EXPECT_EQ(Quarl_GenFree(nullptr), 0);

    DdNode* vars[2] = {x, y};
    DdNode* terms[4];
    // x does not mention y, so it splits into two terms over x and y, with the positive literal of
    // y first. Success is 0 here, and the terms arrive referenced, one release for each.
    ASSERT_EQ(Quarl_PickAllTerms(manager, x, vars, 2, terms), 0);
    EXPECT_EQ(terms[0], Quarl_bddAnd(manager, x, y));
    EXPECT_EQ(terms[1], Quarl_bddAnd(manager, x, complement(y)));
    release(terms[0]);
    release(terms[1]);
    // With an empty variable list both terms are the constant one. They are the same node but hold
    // separate references, so both are released.
    ASSERT_EQ(Quarl_PickAllTerms(manager, f, vars, 0, terms), 0);
    EXPECT_EQ(terms[0], one());
    EXPECT_EQ(terms[1], one());
    release(terms[0]);
    release(terms[1]);

    // Holds the raw codes 0, 1 and 2 and not digits, one for each of the three variables, so no
    // room is needed for a terminator. The cube picked from x | y is x with y open.
    char string[3];
    ASSERT_EQ(Quarl_bddPickOneCubeNR(manager, f, string), 1);
    EXPECT_EQ(string[0], 1);
    EXPECT_EQ(string[1], 2);
    // y is free in x, and the minterm picked takes it negated.
    EXPECT_EQ(Quarl_bddPickOneMintermNR(manager, x, vars, 2),
              Quarl_bddAnd(manager, x, complement(y)));
    DdNode* xy = keep(Quarl_bddAnd(manager, x, y));
    // The diagram depends on y, but the list passed holds only x, so no minterm over that list
    // lies inside it and the answer is null.
    EXPECT_EQ(Quarl_bddPickOneMintermNR(manager, xy, vars, 1), nullptr);
    release(xy);

    DdNode* node;
    // Children come before parents: the constant first, then the node of x. After the last node
    // Quarl_NextNode answers 0 and the generator counts as empty.
    gen = Quarl_FirstNode(manager, x, &node);
    EXPECT_EQ(node, one());
    ASSERT_EQ(Quarl_NextNode(gen, &node), 1);
    EXPECT_EQ(node, x);
    EXPECT_EQ(Quarl_NextNode(gen, &node), 0);
    EXPECT_EQ(Quarl_IsGenEmpty(gen), 1);
    Quarl_GenFree(gen);
    release(f);
}

TEST_F(AddEdgeTest, CountsOfSmallDiagrams) {
    DdNode* xy = keep(Quarl_bddAnd(manager, x, y));
    EXPECT_EQ(Quarl_DagSize(one()), 1);
    // One node for x, one for y and a single one for the constant, which serves both truth values.
    EXPECT_EQ(Quarl_DagSize(xy), 3);
    // Counted over three variables: the constant one covers all 8 assignments, x half of them, and
    // x & y leaves only z free, which gives 2.
    EXPECT_EQ(Quarl_CountMinterm(manager, one(), 3), 8.0);
    EXPECT_EQ(Quarl_CountMinterm(manager, zero(), 3), 0.0);
    EXPECT_EQ(Quarl_CountMinterm(manager, x, 3), 4.0);
    DdNode* add = keep(Quarl_BddToAdd(manager, xy));
    EXPECT_EQ(Quarl_CountMinterm(manager, add, 3), 2.0);
    EXPECT_EQ(Quarl_Support(manager, one()), one());
    int length;
    // There is no cube in the constant zero, yet the length is still written, with the large
    // number expected here. The constant one is a cube without literals and has length 0.
    EXPECT_EQ(Quarl_LargestCube(manager, zero(), &length), zero());
    EXPECT_EQ(length, 1000000);
    EXPECT_EQ(Quarl_LargestCube(manager, one(), &length), one());
    EXPECT_EQ(length, 0);
    // x does not imply y, so it cannot be widened to a prime of y and the answer is null.
    EXPECT_EQ(Quarl_bddMakePrime(manager, x, y), nullptr);
    EXPECT_EQ(Quarl_BddToAdd(manager, one()), Quarl_ReadTrue(manager));
    EXPECT_EQ(Quarl_BddToAdd(manager, zero()), Quarl_ReadFalse(manager));
    // The two conversions differ only in their leaves: this one gives the numbers one and zero,
    // the one above the expressions TRUE and FALSE.
    EXPECT_EQ(Quarl_BddTo01Add(manager, one()), Quarl_ReadOne(manager));
    EXPECT_EQ(Quarl_BddTo01Add(manager, zero()), Quarl_ReadZero(manager));
    release(add);
    release(xy);
}

TEST_F(AddEdgeTest, CompositionEdgeCases) {
    // Valid indices end at the size minus one, so the size itself is the first index to be
    // refused.
    EXPECT_EQ(Quarl_bddCompose(manager, x, y, Quarl_ReadSize(manager)), nullptr);
    EXPECT_EQ(Quarl_bddCompose(manager, x, y, 0), y);
    // Nothing has been mapped yet, so there is no result; the same call further down succeeds once
    // x and y have been paired.
    EXPECT_EQ(Quarl_bddVarMap(manager, x), nullptr);
    DdNode* xs[3] = {x, y, z};
    // With two entries counted nothing is renamed; only with the third does x turn into y.
    EXPECT_EQ(Quarl_bddAdjPermuteX(manager, x, xs, 2), x);
    EXPECT_EQ(Quarl_bddAdjPermuteX(manager, x, xs, 3), y);
    ASSERT_EQ(Quarl_SetVarMap(manager, &x, &y, 1), 1);
    EXPECT_EQ(Quarl_bddVarMap(manager, x), y);
    // Inside the set x the function x is true at each point, so constraining it by itself gives
    // the constant one. In the next line both bounds are x, which leaves no other choice than x.
    EXPECT_EQ(Quarl_bddConstrain(manager, x, x), one());
    EXPECT_EQ(Quarl_bddSqueeze(manager, x, x), x);
    // The array has one entry per variable. The caller owns a reference on each entry as well as
    // the array itself, so the entries are released before the array is freed.
    DdNode** parts = Quarl_bddConstrainDecomp(manager, one());
    ASSERT_NE(parts, nullptr);
    for (int i = 0; i < Quarl_ReadSize(manager); i++) {
        EXPECT_EQ(parts[i], one());
        release(parts[i]);
    }
    MMfree(parts);
}

TEST_F(AddEdgeTest, RandomNumbersFollowTheirSeeds) {
    // A fresh process that never seeded gets the sequence of seed 1.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In the threadsafe style the child starts the test program anew instead of forking here, so
    // numbers drawn earlier in this process cannot shift its sequence. The verdict comes back as
    // the exit code, 0 when both sequences agree.
    EXPECT_EXIT(
        {
            std::vector<long> fresh;
            for (int i = 0; i < 100; i++) {
                fresh.push_back(Quarl_Random());
            }
            Quarl_Srandom(1);
            bool same = true;
            for (long value : fresh) {
                same = same && Quarl_Random() == value;
            }
            std::exit(same ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // The style is a setting of the whole test program, so it is put back for the tests that
    // follow.
    GTEST_FLAG_SET(death_test_style, "fast");
    auto sequence = [](long seed) {
        Quarl_Srandom(seed);
        std::vector<long> values;
        for (int i = 0; i < 200; i++) {
            values.push_back(Quarl_Random());
            EXPECT_GE(values.back(), 0);
            EXPECT_LE(values.back(), 2147483561);
        }
        return values;
    };
    EXPECT_EQ(sequence(12345), sequence(12345));
    // Seed 0 counts as seed 1, and a negative seed counts as its absolute value.
    EXPECT_EQ(sequence(0), sequence(1));
    EXPECT_EQ(sequence(-7), sequence(7));
    EXPECT_NE(sequence(2), sequence(1));
    Quarl_PrintVersion(out);
    EXPECT_EQ(readStream(out), "1.0.0\n");
}

// Operations on diagrams deeper than the call stack could follow one level per
// frame: each result is checked against the diagram built directly.
TEST(AddDeepDiagramTest, ConnectivesFollowEveryLevelWithoutRecursion) {
    const int levels = 60000;
    DecisionDiagramManager* manager = makeManager(levels, 0, 8, 1 << 16);
    ASSERT_NE(manager, nullptr);
    DdNode* T = Quarl_ReadTrue(manager);
    DdNode* F = Quarl_ReadFalse(manager);
    DdNode* undefined = Quarl_addConst(manager, Quarl_UndefinedValue);
    Quarl_Ref(undefined);
    // A chain over levels 0..n-1: level i goes on to level i+1 when its
    // variable is true, to `other` when false; the last level ends in `last`.
    auto chain = [&](int n, DdNode* other, DdNode* last) {
        DdNode* node = last;
        // Each step of the loop gives up one reference on the node it leaves. Without this one the
        // first step would take away a reference that belongs to the caller.
        Quarl_Ref(node);
        for (int i = n - 1; i >= 0; i--) {
            DdNode* parent = quarlUniqueInter(manager, i, node, other);
            // The parent is referenced before the child's reference is dropped, so the child stays
            // alive through its parent.
            Quarl_Ref(parent);
            Quarl_RecursiveDeref(manager, node);
            node = parent;
        }
        return node;
    };
    // The negated last variable: FALSE on the then side, TRUE on the else side.
    DdNode* lastFalse = quarlUniqueInter(manager, levels - 1, F, T);
    Quarl_Ref(lastFalse);
    DdNode* all = chain(levels, F, T);                         // x0 & ... & x(n-1)
    DdNode* allButLast = chain(levels - 1, F, T);              // x0 & ... & x(n-2)
    DdNode* lastNegated = chain(levels - 1, F, lastFalse);     // ... & !x(n-1)
    DdNode* none = chain(levels, T, F);                        // !(x0 & ... & x(n-1))
    DdNode* partial = chain(levels - 1, undefined, lastFalse); // x0..x(n-2) ? !x(n-1)
    // Equal diagrams are one node, so a single pointer comparison covers all the levels. Taking
    // and dropping a reference gives back a result that nobody else holds.
    auto sameAs = [&](DdNode* result, DdNode* expected) {
        EXPECT_EQ(result, expected);
        if (result != nullptr) {
            Quarl_Ref(result);
            Quarl_RecursiveDeref(manager, result);
        }
    };
    // The operands agree until the last variable, where one wants it true and the other false, so
    // the answer is only found at the bottom.
    sameAs(Quarl_addAnd(manager, all, lastNegated), F);
    sameAs(Quarl_addAnd(manager, all, allButLast), all);
    // x(n-1) | !x(n-1) is TRUE, so the last level vanishes and the shorter chain is left. The same
    // happens for Xor, as exactly one of the two holds there.
    sameAs(Quarl_addOr(manager, all, lastNegated), allButLast);
    sameAs(Quarl_addXor(manager, lastNegated, all), allButLast);
    sameAs(Quarl_addNot(manager, all), none);
    sameAs(Quarl_addIfThen(manager, allButLast, lastFalse), partial);
    sameAs(Quarl_addElse(manager, partial, F), lastNegated);
    // A leaf operator that no shortcut ends early: the conjunction of leaves.
    DdLeafOpFn both = [](void* a, void* b, void*) -> void* {
        return a == &trueExpr && b == &trueExpr ? &trueExpr : &falseExpr;
    };
    // Where lastNegated is TRUE the last variable is false, so none is TRUE as well and the
    // conjunction is lastNegated itself.
    sameAs(Quarl_addApply(manager, both, none, lastNegated, nullptr), lastNegated);
    for (DdNode* node : {all, allButLast, lastNegated, none, partial, lastFalse, undefined}) {
        Quarl_RecursiveDeref(manager, node);
    }
    // The manager was made in this test and not by a fixture, so the test checks it and shuts it
    // down, after its own references are dropped.
    EXPECT_EQ(Quarl_DebugCheck(manager), 0);
    Quarl_Quit(manager);
}

// A type of its own, so that EXPECT_THROW does not accept some other runtime_error.
struct LeafError : std::runtime_error {
    LeafError() : std::runtime_error("leaf") {}
};

void throwingTypeError(DecisionDiagramManager*, FILE*, void*, void*) {
    throw LeafError();
}
void throwingPrint(DecisionDiagramManager*, FILE*, void*, void*) {
    throw LeafError();
}
char* throwingSprint(DecisionDiagramManager*, void*, void*) {
    throw LeafError();
}
void* throwingOp(void*, void*, void*) {
    throw LeafError();
}

TEST_F(AddEdgeTest, ThrowingLeafCallbacksLeaveTheManagerConsistent) {
    manager->type_error_fn = throwingTypeError;
    manager->print_leaf_fn = throwingPrint;
    manager->sprint_leaf_fn = throwingSprint;
    DdNode* four = keep(leaf(&numberFour));
    DdNode* a = addVar(0);
    DdNode* b = addVar(1);
    // Reads as a ? b : 4. The leaf that is not Boolean sits below the root, so the callbacks throw
    // while an operation is already under way.
    DdNode* deep = keep(Quarl_addIte(manager, a, b, four));
    DdNode* cases[] = {a, b};
    EXPECT_THROW(Quarl_addAnd(manager, deep, b), LeafError);
    DdNode* mixed = keep(Quarl_addIte(manager, b, T(), four));
    // mixed chooses by variable 1, which is replaced by deep; the choice then depends on the leaf
    // 4, which is no truth value.
    EXPECT_THROW(Quarl_addCompose(manager, mixed, deep, 1), LeafError);
    EXPECT_THROW(Quarl_addApply(manager, throwingOp, deep, a, nullptr), LeafError);
    EXPECT_THROW(Quarl_addWalkLeaves(
                     manager, [](void*, void*) { throw LeafError(); }, deep, nullptr),
                 LeafError);
    EXPECT_THROW(Quarl_PrintMinterm(manager, deep), LeafError);
    int flag;
    EXPECT_THROW(Quarl_PrintMintermString(manager, deep, &flag), LeafError);
    // An exception that skipped the clean-up of an operation would show here as wrong counts or
    // stray nodes.
    EXPECT_EQ(Quarl_DebugCheck(manager), 0);
    // Later operations give correct results.
    DdNode* both = keep(Quarl_addAnd(manager, cases[0], cases[1]));
    ASSERT_NE(both, nullptr);
    // a & b tests variable 0 first, is FALSE when it is false and goes on to b when it is true.
    EXPECT_EQ(both->index, 0u);
    EXPECT_EQ(both->else_child, F());
    EXPECT_EQ(both->then_child, b);
    EXPECT_EQ(Quarl_DebugCheck(manager), 0);
    release(both);
    release(mixed);
    release(deep);
    release(b);
    release(a);
    release(four);
}

} // namespace
} // namespace quarl_test
