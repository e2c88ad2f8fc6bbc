// ADD operations on random diagrams over eight variables, compared point by
// point with tables of leaf expressions. The Boolean operations are checked
// against a second evaluation of the same leaf rules over whole tables,
// splitting on the top variable as the operations do.
#include "tests/quarl/quarl_fixture.h"
#include "tests/quarl/truth_table.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <type_traits>
#include <vector>

namespace quarl_test {
namespace {

using AddTable = std::array<void*, ASSIGNMENTS>;

Expression oracleFailureExpr{-1};
// Leaves are kept by address, and a map never moves its elements, so the pointers given out stay
// valid while further numbers are added.
std::map<int, Expression> numbers;

// Equal values give the same object, so leaves can be compared by address: the sum of 1 and 2 is
// the very pointer that num(3) returns.
Expression* num(int value) {
    Expression& expression = numbers[value];
    expression.value = value;
    return &expression;
}

int valueOf(void* expression) {
    return static_cast<Expression*>(expression)->value;
}

int isFailure(void* expression) {
    return expression == &oracleFailureExpr;
}

void* sumOp(void* a, void* b, void*) {
    return num(valueOf(a) + valueOf(b));
}

// A null return is how a leaf operator says that it failed. Otherwise the two leaves are added.
void* failOnSevens(void* a, void* b, void* user) {
    return valueOf(a) == 7 || valueOf(b) == 7 ? nullptr : sumOp(a, b, user);
}

// These are leaf expressions as they stand in the tables and not diagram nodes; X is the failure
// and U the undefined value.
void* const T = &trueExpr;
void* const F = &falseExpr;
void* const X = &oracleFailureExpr;
void* const U = Quarl_UndefinedValue;

AddTable constTable(void* leaf) {
    AddTable table;
    table.fill(leaf);
    return table;
}

// Null stands for a table that is not constant, which relies on no leaf, the undefined one
// included, being a null pointer.
void* constantOf(const AddTable& table) {
    for (void* leaf : table) {
        if (leaf != table[0]) {
            return nullptr;
        }
    }
    return table[0];
}

// An assignment is a number whose bit i is the value of variable i. Fixing variable 1 to true
// makes entry 5 (binary 101) read entry 7 (binary 111). The result keeps its full length but no
// longer depends on that variable.
AddTable cof(const AddTable& table, int index, bool value) {
    AddTable result;
    for (unsigned int a = 0; a < ASSIGNMENTS; a++) {
        result[a] = table[setBit(a, index, value)];
    }
    return result;
}

bool dependsOn(const AddTable& table, int index) {
    for (unsigned int a = 0; a < ASSIGNMENTS; a++) {
        // Where the bit is already set, both sides are the same entry, so only assignments with
        // the bit clear can show a difference.
        if (table[a] != table[a | (1u << index)]) {
            return true;
        }
    }
    return false;
}

// Puts back together what cof takes apart: merging the two cofactors of a table on a variable
// gives that table again.
AddTable merge(int index, const AddTable& high, const AddTable& low) {
    AddTable result;
    for (unsigned int a = 0; a < ASSIGNMENTS; a++) {
        result[a] = ((a >> index) & 1) ? high[a] : low[a];
    }
    return result;
}

using Terminal = std::function<std::optional<AddTable>(std::vector<AddTable>&)>;

class AddOracleTest : public QuarlTest {
protected:
    void SetUp() override {
        QuarlTest::SetUp();
        Quarl_SetFailureTest(isFailure);
        // Asks for each variable once so that it exists in the manager before nodes with its index
        // are made below.
        for (int i = 0; i < VARS; i++) {
            var(i);
        }
        for (int i = 0; i < VARS; i++) {
            // one() serves as the TRUE leaf here, next to the FALSE leaf on the else side.
            DdNode* node = quarlUniqueInter(manager, i, one(), Quarl_ReadFalse(manager));
            Quarl_Ref(node);
            addVars.push_back(node);
        }
    }
    void TearDown() override {
        // The references of the fixture go first, as the zero-reference check would count them
        // too. What it finds after that was left behind by an operation or a test.
        releaseHeld();
        for (DdNode* node : addVars) {
            release(node);
        }
        EXPECT_EQ(Quarl_CheckZeroRef(manager), 0);
        EXPECT_EQ(Quarl_DebugCheck(manager), 0);
        Quarl_SetFailureTest(nullptr);
        QuarlTest::TearDown();
    }

    // Splits the table by variable index and lets Ite arrange the nodes, so it works under
    // whatever order the manager has at the time. After eight splits the table is constant, so
    // index + 1 is never used past the last variable. Holding each part keeps the high side alive
    // while the low side is built.
    DdNode* addOf(const AddTable& table, int index = 0) {
        void* leaf = constantOf(table);
        if (leaf != nullptr) {
            return hold(quarlUniqueConst(manager, leaf));
        }
        DdNode* high = addOf(cof(table, index, true), index + 1);
        DdNode* low = addOf(cof(table, index, false), index + 1);
        return hold(Quarl_addIte(manager, addVars[index], high, low));
    }

    void* evalAdd(DdNode* f, unsigned int a) {
        while (!quarlIsConstant(f)) {
            // The bit is chosen by the node's variable index and not by its level, so a reordering
            // does not disturb the walk.
            f = ((a >> f->index) & 1) ? f->then_child : f->else_child;
        }
        return f->leaf_value;
    }

    AddTable tableOfAdd(DdNode* f) {
        AddTable table;
        for (unsigned int a = 0; a < ASSIGNMENTS; a++) {
            table[a] = evalAdd(f, a);
        }
        return table;
    }

    AddTable randomAdd(const std::vector<void*>& leaves) {
        // Variables whose mask bit is 0 do not matter to the table. Mask 5 keeps variables 0 and
        // 2, so only the entries 0, 1, 4 and 5 of values are used; mask 0 gives a constant.
        // Operands thus differ in the variables they depend on.
        unsigned int mask = rng() % ASSIGNMENTS;
        AddTable values;
        for (void*& leaf : values) {
            leaf = leaves[rng() % leaves.size()];
        }
        AddTable table;
        for (unsigned int a = 0; a < ASSIGNMENTS; a++) {
            table[a] = values[a & mask];
        }
        return table;
    }

    // The table of a whole-table recursion: terminal cases first, otherwise
    // a split on the operands' top variable.
    AddTable recur(std::vector<AddTable> operands, const Terminal& terminal, int level = 0) {
        // The terminal works on this call's own copy of the operands and may rewrite them, as
        // iteTerminal does; the search and the split below then use the rewritten tables. It has
        // to settle operands that are all constant, since no variable could be found for them.
        std::optional<AddTable> done = terminal(operands);
        if (done) {
            return *done;
        }
        // The top variable: the first level, from this one down, on which an
        // operand depends (the levels above are fixed already).
        int top = -1;
        // The inner break leaves only the operand loop, and level is still advanced before the
        // outer test ends the search. A variable found at level 2 leaves level at 3, where both
        // halves go on.
        for (; level < VARS && top < 0; level++) {
            int index = Quarl_ReadInvPerm(manager, level);
            for (const AddTable& operand : operands) {
                if (dependsOn(operand, index)) {
                    top = index;
                    break;
                }
            }
        }
        std::vector<AddTable> high, low;
        for (const AddTable& operand : operands) {
            high.push_back(cof(operand, top, true));
            low.push_back(cof(operand, top, false));
        }
        return merge(top, recur(high, terminal, level), recur(low, terminal, level));
    }

    // Checks a result against its table (or the table a function gives
    // after the operation, under the order the operation ended with) and the
    // manager's consistency.
    template <class Expected>
    void check(DdNode* result, const Expected& expectation, const char* operation) {
        AddTable expected;
        // The caller's operation has run before this point. A function is called only now, so that
        // recur reads the order that a reordering during the operation may have changed.
        if constexpr (std::is_invocable_v<Expected>) {
            expected = expectation();
        } else {
            expected = expectation;
        }
        ASSERT_NE(result, nullptr) << operation;
        // The result arrives without a reference of its own. It gets one for the walk and the
        // consistency checks, and that one is dropped at the end, so a node needed later must be
        // held by the caller.
        Quarl_Ref(result);
        for (unsigned int a = 0; a < ASSIGNMENTS; a++) {
            ASSERT_EQ(evalAdd(result, a), expected[a]) << operation << " at assignment " << a;
        }
        ASSERT_EQ(Quarl_DebugCheck(manager), 0) << operation;
        ASSERT_EQ(checkKeysQuietly(manager), 0) << operation;
        Quarl_RecursiveDeref(manager, result);
    }

    void booleanRounds(int rounds);

    // A fixed seed makes a failing round repeat, and as each test has its own fixture object, the
    // numbers do not depend on which tests ran before.
    std::mt19937 rng{7u};
    std::vector<DdNode*> addVars;
};

// Conjunction (absorbing FALSE, neutral TRUE) and disjunction (the reverse).
std::optional<AddTable> connectiveTerminal(std::vector<AddTable>& o, void* absorbing,
                                           void* neutral) {
    void* f = constantOf(o[0]);
    void* g = constantOf(o[1]);
    // Tested before the failure, so that an absorbing operand wins even when the other one is a
    // failure.
    if (f == absorbing || g == absorbing) {
        return constTable(absorbing);
    }
    if (o[0] == o[1] || g == neutral) {
        return o[0];
    }
    if (f == neutral) {
        return o[1];
    }
    // A failure is taken whole against a leaf only: a diagram may absorb it on some paths.
    if (f == X && g != nullptr) {
        return o[0];
    }
    if (g == X && f != nullptr) {
        return o[1];
    }
    return std::nullopt;
}

// The same, point by point: the absorbing value wins over a failure, which wins over the neutral
// one.
AddTable pointwiseConnective(const AddTable& f, const AddTable& g, void* absorbing) {
    AddTable result;
    for (unsigned int a = 0; a < ASSIGNMENTS; a++) {
        // When neither an absorbing value nor a failure is present, both entries are neutral, so
        // the entry of f can stand for the result.
        result[a] = f[a] == absorbing || g[a] == absorbing ? absorbing
                    : f[a] == X || g[a] == X               ? X
                                                           : f[a];
    }
    return result;
}

std::optional<AddTable> andTerminal(std::vector<AddTable>& o) {
    return connectiveTerminal(o, F, T);
}

std::optional<AddTable> orTerminal(std::vector<AddTable>& o) {
    return connectiveTerminal(o, T, F);
}

std::optional<AddTable> xorTerminal(std::vector<AddTable>& o) {
    void* f = constantOf(o[0]);
    void* g = constantOf(o[1]);
    if (f == T && g == T) {
        return constTable(F);
    }
    if (f == F) {
        return o[1];
    }
    if (g == F) {
        return o[0];
    }
    // Equal operands give FALSE at each point, also where the diagram they share holds a failure.
    if (o[0] == o[1]) {
        return constTable(F);
    }
    // A constant failure takes the whole result, even at points where the other operand holds a
    // failure too, although two equal failures give FALSE above. The result therefore depends on
    // where the recursion stops, and so on the variable order.
    if (f == X) {
        return o[0];
    }
    if (g == X) {
        return o[1];
    }
    return std::nullopt;
}

std::optional<AddTable> ifThenTerminal(std::vector<AddTable>& o) {
    void* f = constantOf(o[0]);
    if (f == F) {
        return constTable(U);
    }
    if (f == T || f == X) {
        return f == T ? o[1] : o[0];
    }
    // A failing then-part is returned whole, also for assignments where the condition is FALSE and
    // the result would otherwise be undefined.
    if (constantOf(o[1]) == X) {
        return o[1];
    }
    return std::nullopt;
}

std::optional<AddTable> elseTerminal(std::vector<AddTable>& o) {
    void* f = constantOf(o[0]);
    // A defined leaf, a failure included, stays as it is and only the undefined one gives way. A
    // first operand that is not constant has to be split, as its undefined parts may lie below.
    if (f != nullptr) {
        return f == U ? o[1] : o[0];
    }
    return std::nullopt;
}

std::optional<AddTable> iteTerminal(std::vector<AddTable>& o) {
    void* f = constantOf(o[0]);
    if (f != nullptr) {
        // A constant condition that is neither TRUE nor FALSE is a failure, and it becomes the
        // result itself.
        return f == T ? o[1] : f == F ? o[2] : o[0];
    }
    // The then-part is reached only where the condition is true, so a copy of the condition there
    // can be read as TRUE, and in the else-part as FALSE. The rewriting feeds the tests below:
    // Ite(a, a, a) becomes Ite(a, TRUE, FALSE), which is a.
    if (o[1] == o[0]) {
        o[1] = constTable(T);
    }
    if (o[2] == o[0]) {
        o[2] = constTable(F);
    }
    // With equal branches the condition is not looked at further, so a failure inside it does not
    // show.
    if (o[1] == o[2]) {
        return o[2];
    }
    if (constantOf(o[1]) == T && constantOf(o[2]) == F) {
        return o[0];
    }
    return std::nullopt;
}

TEST_F(AddOracleTest, ApplyAndAbstractionSumIntegerLeaves) {
    std::vector<void*> leaves = {num(0), num(1), num(2), num(5)};
    // A failed ASSERT inside check only leaves check, so the loop itself has to ask whether to go
    // on.
    for (int round = 0; round < 60 && !HasFatalFailure(); round++) {
        AddTable f = randomAdd(leaves);
        AddTable g = randomAdd(leaves);
        DdNode* fa = addOf(f);
        DdNode* ga = addOf(g);
        AddTable sum;
        for (unsigned int a = 0; a < ASSIGNMENTS; a++) {
            sum[a] = num(valueOf(f[a]) + valueOf(g[a]));
        }
        DdNode* applied = Quarl_addApply(manager, sumOp, fa, ga, nullptr);
        check(applied, sum, "apply");
        // The user data is no part of the key: another call finds the same node.
        EXPECT_EQ(hold(Quarl_addApply(manager, sumOp, fa, ga, &rng)), applied);

        unsigned int mask = rng() % ASSIGNMENTS;
        DdNode* cube = one();
        Quarl_Ref(cube);
        // Builds the conjunction of the variables in the mask, last index first. The new cube is
        // referenced before it replaces the old one, and an empty mask leaves the constant one,
        // over which nothing is abstracted.
        for (int i = VARS - 1; i >= 0; i--) {
            if (mask & (1u << i)) {
                DdNode* next = hold(Quarl_addAnd(manager, addVars[i], cube));
                release(cube);
                Quarl_Ref(next);
                cube = next;
            }
        }
        AddTable abstracted;
        for (unsigned int a = 0; a < ASSIGNMENTS; a++) {
            int total = 0;
            for (unsigned int b = 0; b < ASSIGNMENTS; b++) {
                // Only settings of the masked variables count. With mask 5 and a = 2, b takes 0,
                // 1, 4 and 5, so the entries 2, 3, 6 and 7 are added up. A masked variable that f
                // does not depend on still doubles the sum.
                if ((b & ~mask) == 0) {
                    total += valueOf(f[(a & ~mask) | b]);
                }
            }
            abstracted[a] = num(total);
        }
        DdNode* result = Quarl_addAbstract(manager, sumOp, fa, cube, nullptr);
        check(result, abstracted, "abstract");
        release(cube);
    }
}

TEST_F(AddOracleTest, ApplyFailsWhereTheOperatorFails) {
    DdNode* f = addOf(randomAdd({num(1), num(7)}));
    DdNode* g = addOf(randomAdd({num(2), num(3)}));
    Quarl_ClearErrorCode(manager);
    DdNode* result = Quarl_addApply(manager, failOnSevens, f, g, nullptr);
    // Chance decides whether f holds a 7, and g holds only 2 and 3. The test accepts both cases
    // but ties the null result to the one with a 7; a failing operator sets no error code in the
    // manager.
    bool anySeven = false;
    for (void* leaf : tableOfAdd(f)) {
        anySeven = anySeven || leaf == num(7);
    }
    EXPECT_EQ(result == nullptr, anySeven);
    EXPECT_EQ(Quarl_ReadErrorCode(manager), ERROR_NONE);
    EXPECT_EQ(Quarl_DebugCheck(manager), 0);
}

void AddOracleTest::booleanRounds(int rounds) {
    std::vector<void*> boolean = {T, F, X};
    // Values and else-parts may be numbers, whereas the operands used as conditions hold only
    // TRUE, FALSE and the failure.
    std::vector<void*> anyLeaf = {T, F, X, num(4), num(9)};
    for (int round = 0; round < rounds && !HasFatalFailure(); round++) {
        AddTable f = randomAdd(boolean);
        AddTable g = randomAdd(boolean);
        AddTable h = randomAdd(anyLeaf);
        AddTable k = randomAdd(anyLeaf);
        DdNode* fa = addOf(f);
        DdNode* ga = addOf(g);
        DdNode* ha = addOf(h);
        DdNode* ka = addOf(k);
        check(
            Quarl_addAnd(manager, fa, ga),
            [&] {
                return recur({f, g}, andTerminal);
            },
            "and");
        // For the connectives the result at a point depends only on the leaves at that point, so
        // this table needs no recursion and no variable order.
        check(Quarl_addAnd(manager, fa, ga), pointwiseConnective(f, g, F), "and, point by point");
        check(
            Quarl_addOr(manager, fa, ga),
            [&] {
                return recur({f, g}, orTerminal);
            },
            "or");
        check(Quarl_addOr(manager, fa, ga), pointwiseConnective(f, g, T), "or, point by point");
        check(
            Quarl_addXor(manager, fa, ga),
            [&] {
                return recur({f, g}, xorTerminal);
            },
            "xor");
        check(
            Quarl_addNot(manager, fa),
            [&] {
                // Negation follows the rules of Xor with TRUE, so a failure stays a failure.
                return recur({constTable(T), f}, xorTerminal);
            },
            "not");
        // Held because it is an operand and a subject of several checks below, while check drops
        // the reference it takes itself.
        DdNode* partialAdd = hold(Quarl_addIfThen(manager, fa, ha));
        AddTable partial = recur({f, h}, ifThenTerminal);
        check(partialAdd, partial, "if-then");
        check(
            Quarl_addElse(manager, partialAdd, ka),
            [&] {
                return recur({partial, k}, elseTerminal);
            },
            "else");
        check(
            Quarl_addIfThenElse(manager, fa, ha),
            [&] {
                // The form with two operands behaves like if-then followed by else, with the same
                // h in both places.
                return recur({recur({f, h}, ifThenTerminal), h}, elseTerminal);
            },
            "if-then-else");
        check(
            Quarl_addIte(manager, fa, ha, ka),
            [&] {
                return recur({f, h, k}, iteTerminal);
            },
            "ite");
        // The first defined leaf in else-first order.
        void* value = Quarl_add_value(partialAdd);
        // The lambda is stored in a std::function so that it can call itself by name. A diagram
        // with no defined leaf gives the undefined value.
        std::function<void*(DdNode*)> firstDefined = [&](DdNode* node) -> void* {
            if (quarlIsConstant(node)) {
                return node->leaf_value;
            }
            void* low = firstDefined(node->else_child);
            return low != U ? low : firstDefined(node->then_child);
        };
        EXPECT_EQ(value, firstDefined(partialAdd));
        std::vector<void*> seen;
        Quarl_addWalkLeaves(
            manager,
            [](void* user, void* leaf) { static_cast<std::vector<void*>*>(user)->push_back(leaf); },
            partialAdd, &seen);
        std::vector<void*> distinct;
        for (void* leaf : tableOfAdd(partialAdd)) {
            if (std::find(distinct.begin(), distinct.end(), leaf) == distinct.end()) {
                distinct.push_back(leaf);
            }
        }
        // A leaf may be reached on many paths but must be reported once, so the number of calls
        // equals the number of distinct leaves in the table.
        EXPECT_EQ(seen.size(), distinct.size());
        for (void* leaf : distinct) {
            EXPECT_EQ(std::count(seen.begin(), seen.end(), leaf), 1);
        }
    }
}

TEST_F(AddOracleTest, BooleanOperationsFollowTheLeafRules) {
    booleanRounds(25);
}

// The same under automatic sifting whenever a few nodes have been made.
class AddAutoReorderTest : public AddOracleTest {
protected:
    void SetUp() override {
        AddOracleTest::SetUp();
        Quarl_AutodynEnable(manager, 4);
        Quarl_SetNextReordering(manager, 60);
        Quarl_AddHook(manager, lowerThreshold, HOOK_POST_REORDERING);
    }
    // Runs after each reordering and puts the next threshold 40 keys above the present number, so
    // that sifting keeps happening as the rounds add nodes. A hook is called without an object,
    // hence the static function.
    static int lowerThreshold(DecisionDiagramManager* manager, const char*, void*) {
        Quarl_SetNextReordering(manager, Quarl_ReadKeys(manager) + 40);
        return 1;
    }
};

TEST_F(AddAutoReorderTest, BooleanOperationsFollowTheLeafRules) {
    booleanRounds(15);
    // Without this the test could pass although hardly any reordering had taken place.
    EXPECT_GT(Quarl_ReadReorderings(manager), 5);
}

TEST_F(AddOracleTest, ConversionsRoundTrip) {
    for (int round = 0; round < 60 && !HasFatalFailure(); round++) {
        Table table = randomTable(rng);
        DdNode* f = bddOf(manager, table);
        held.push_back(f);
        AddTable boolean, numeric;
        for (unsigned int a = 0; a < ASSIGNMENTS; a++) {
            boolean[a] = table[a] ? T : F;
            numeric[a] = table[a] ? static_cast<void*>(&number1) : &number0;
        }
        DdNode* add = hold(Quarl_BddToAdd(manager, f));
        check(add, boolean, "BddToAdd");
        check(Quarl_BddTo01Add(manager, f), numeric, "BddTo01Add");
        DdNode* back = Quarl_addBddBooleanMap(manager, add);
        // The way back must end at the very same node, since equal functions share one; the next
        // check does the same for the complemented pointer.
        EXPECT_EQ(back, f);
        EXPECT_EQ(Quarl_addBddBooleanMap(manager, hold(Quarl_BddToAdd(manager, complement(f)))),
                  complement(f));
    }
}

TEST_F(AddOracleTest, CompositionPermutationAndRestriction) {
    std::vector<void*> leaves = {num(0), num(1), num(2)};
    for (int round = 0; round < 40 && !HasFatalFailure(); round++) {
        AddTable f = randomAdd(leaves);
        AddTable g = randomAdd({T, F});
        DdNode* fa = addOf(f);
        DdNode* ga = addOf(g);
        int v = (int)(rng() % VARS);
        AddTable composed;
        for (unsigned int a = 0; a < ASSIGNMENTS; a++) {
            // The value of g is taken at the unchanged assignment, even when g depends on v
            // itself, and only then replaces bit v.
            composed[a] = f[setBit(a, v, g[a] == T)];
        }
        check(Quarl_addCompose(manager, fa, ga, v), composed, "compose");

        int permutation[VARS];
        for (int i = 0; i < VARS; i++) {
            permutation[i] = i;
        }
        std::shuffle(permutation, permutation + VARS, rng);
        AddTable permuted;
        for (unsigned int a = 0; a < ASSIGNMENTS; a++) {
            unsigned int b = 0;
            for (int i = 0; i < VARS; i++) {
                // Variable i of f is renamed to permutation[i], so it reads that bit of the
                // assignment. If permutation[0] is 3, assignment 8 sets bit 0 of b.
                b |= ((a >> permutation[i]) & 1u) << i;
            }
            permuted[a] = f[b];
        }
        check(Quarl_addPermute(manager, fa, permutation), permuted, "permute");

        int x = (int)(rng() % VARS);
        // The offset runs from 1 to 7, so y never equals x: with x = 6 and a draw of 3 the sum is
        // 10, which gives y = 2.
        int y = (x + 1 + (int)(rng() % (VARS - 1))) % VARS;
        AddTable swapped;
        for (unsigned int a = 0; a < ASSIGNMENTS; a++) {
            // Both bits are read from the unchanged a, so the first replacement cannot spoil the
            // second.
            swapped[a] = f[setBit(setBit(a, x, (a >> y) & 1), y, (a >> x) & 1)];
        }
        DdNode* xs[1] = {addVars[x]};
        DdNode* ys[1] = {addVars[y]};
        check(Quarl_addSwapVariables(manager, fa, xs, ys, 1), swapped, "swap");

        DdNode* restricted = hold(Quarl_addRestrict(manager, fa, ga));
        AddTable where = tableOfAdd(restricted);
        for (unsigned int a = 0; a < ASSIGNMENTS; a++) {
            // Restriction promises the values of f only where g is TRUE. Elsewhere the result may
            // differ, which is what allows it to be smaller, so only its size is checked beyond
            // that.
            if (g[a] == T) {
                ASSERT_EQ(where[a], f[a]) << "restrict at " << a;
            }
        }
        EXPECT_LE(Quarl_DagSize(restricted), Quarl_DagSize(fa));
        ASSERT_EQ(Quarl_DebugCheck(manager), 0);
    }
}

} // namespace
} // namespace quarl_test
