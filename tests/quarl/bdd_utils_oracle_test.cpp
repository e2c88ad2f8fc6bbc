// Composition, renaming, generalised cofactors, cube utilities, counting and
// enumeration on random BDDs over eight variables, against truth tables.
#include "tests/quarl/quarl_fixture.h"
#include "tests/quarl/truth_table.h"

#include "quarl/mm.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace quarl_test {
namespace {

// The table of f with variable i replaced by the value of rename(a, i).
template <class Rename> Table substituted(const Table& f, Rename rename) {
    Table result;
    for (unsigned int a = 0; a < ASSIGNMENTS; a++) {
        // b collects the new value of each variable as an assignment for f. With a rename that
        // exchanges variables 0 and 1, a = 1 gives b = 2, so result[1] = f[2].
        unsigned int b = 0;
        for (int i = 0; i < VARS; i++) {
            // rename must yield 0 or 1, because a larger value would spill into the bits of higher
            // variables.
            b |= (unsigned int)rename(a, i) << i;
        }
        result[a] = f[b];
    }
    return result;
}

// Literals of a cube table: bit i of positive or negative when the literal
// occurs. Null when the table is no cube.
bool cubeLiterals(const Table& cube, unsigned int* positive, unsigned int* negative) {
    *positive = *negative = 0;
    // For an empty table each variable would pass the first test below and positive would come
    // back full. Leaving here keeps both masks at 0.
    if (cube.none()) {
        return false;
    }
    // The product of the literals found. It equals the table only for a true cube: for x0 & (x1 |
    // x2) only x0 is found, the product x0 is larger than the table, and the answer is false.
    Table rebuilt;
    rebuilt.set();
    for (int i = 0; i < VARS; i++) {
        // No assignment of the cube has variable i at 0, so the literal is positive. The other
        // branch is the mirror case, and a variable seen with both values adds no literal.
        if ((cube & ~varTable(i)).none()) {
            *positive |= 1u << i;
            rebuilt &= varTable(i);
        } else if ((cube & varTable(i)).none()) {
            *negative |= 1u << i;
            rebuilt &= ~varTable(i);
        }
    }
    return rebuilt == cube;
}

int popcount(unsigned int mask) {
    return __builtin_popcount(mask);
}

// Each test builds random functions as a truth table and a BDD side by side, runs an operation on
// the BDD and recomputes the answer on the table. Nodes gathered in held stay referenced until
// TearDown, so a test need not release them itself.
class BddUtilsTest : public QuarlTest {
protected:
    // The variables are made in index order before any other diagram, so vars[i] is variable i and
    // vars.data() can be passed wherever an array of variables is wanted.
    void SetUp() override {
        QuarlTest::SetUp();
        for (int i = 0; i < VARS; i++) {
            vars.push_back(var(i));
        }
    }
    void TearDown() override {
        releaseHeld();
        // The held nodes must be given back first, or they would be counted here. After that a
        // nonzero result means that a test or an operation left a reference behind.
        EXPECT_EQ(Quarl_CheckZeroRef(manager), 0);
        QuarlTest::TearDown();
    }

    // Returns the BDD and writes its truth table through the pointer, so that both describe the
    // same function. The node goes onto held directly, not through hold().
    DdNode* random(Table* table) {
        *table = randomTable(rng);
        DdNode* f = bddOf(manager, *table);
        held.push_back(f);
        return f;
    }

    // A failed ASSERT leaves only this helper, not the test that called it. The round loops
    // therefore ask HasFatalFailure() before they go on.
    void consistent(const char* operation) {
        ASSERT_EQ(Quarl_DebugCheck(manager), 0) << operation;
        ASSERT_EQ(checkKeysQuietly(manager), 0) << operation;
    }

    // Null is ruled out before the node is touched. The result is held before its table is read,
    // so it is still given back at TearDown when the comparison fails.
    void check(DdNode* result, const Table& expected, const char* operation) {
        ASSERT_NE(result, nullptr) << operation;
        hold(result);
        ASSERT_EQ(tableOf(manager, result), expected) << operation;
        consistent(operation);
    }

    DdNode* positiveCube(unsigned int mask) {
        DdNode* cube = bddOf(manager, cubeTable(mask));
        held.push_back(cube);
        return cube;
    }

    // The seed is fixed and each test gets a new fixture object, so a test draws the same
    // functions whichever other tests run. An extra draw in a test changes all the draws after it.
    std::mt19937 rng{11u};
    std::vector<DdNode*> vars;
};

TEST_F(BddUtilsTest, CompositionAndRenamingMatchSubstitutedTables) {
    for (int round = 0; round < 50 && !HasFatalFailure(); round++) {
        Table f, g;
        DdNode* fb = random(&f);
        DdNode* gb = random(&g);
        int v = (int)(rng() % VARS);
        // Only variable v takes its value from g, the others keep their bit of a. For v = 2 the
        // expected result[a] is f at a with bit 2 set to g[a].
        check(Quarl_bddCompose(manager, fb, gb, v),
              substituted(f, [&](unsigned int a, int i) { return i == v ? g[a] : (a >> i) & 1; }),
              "compose");

        std::vector<Table> vector(VARS);
        std::vector<DdNode*> vectorNodes(VARS);
        for (int i = 0; i < VARS; i++) {
            // About one variable in three is replaced by a random function, the rest by
            // themselves. All replacements are read at the same assignment a, so the expected
            // table is that of a simultaneous substitution, not of one composition after another.
            if (rng() % 3 == 0) {
                vectorNodes[i] = random(&vector[i]);
            } else {
                vector[i] = varTable(i);
                vectorNodes[i] = vars[i];
            }
        }
        check(Quarl_bddVectorCompose(manager, fb, vectorNodes.data()),
              substituted(f, [&](unsigned int a, int i) { return (bool)vector[i][a]; }),
              "vector compose");

        // permutation[i] is the variable that takes the place of variable i. If permutation[0] =
        // 3, the function x0 becomes x3: bit 0 of the looked-up assignment is bit 3 of a. The
        // inverse direction would give another table in general.
        int permutation[VARS];
        for (int i = 0; i < VARS; i++) {
            permutation[i] = i;
        }
        std::shuffle(permutation, permutation + VARS, rng);
        auto permuted =
            substituted(f, [&](unsigned int a, int i) { return (a >> permutation[i]) & 1; });
        check(Quarl_bddPermute(manager, fb, permutation), permuted, "permute");

        // Swaps of disjoint random pairs, the variable map of the same pairs
        // and the adjacent swap of triples.
        int order[VARS];
        for (int i = 0; i < VARS; i++) {
            order[i] = i;
        }
        // A shuffled order has no repeated entry, so the pairs (order[0], order[1]), (order[2],
        // order[3]) and so on are disjoint. With eight variables n lies between 1 and 4, so 2n
        // never runs past the array.
        std::shuffle(order, order + VARS, rng);
        int n = 1 + (int)(rng() % (VARS / 2));
        std::vector<DdNode*> xs, ys;
        int swap[VARS];
        for (int i = 0; i < VARS; i++) {
            swap[i] = i;
        }
        for (int k = 0; k < n; k++) {
            xs.push_back(vars[order[2 * k]]);
            ys.push_back(vars[order[2 * k + 1]]);
            // Both directions are entered, which makes the table an exchange. For the pair (5, 2),
            // swap[5] = 2 and swap[2] = 5, while unpaired variables map to themselves.
            swap[order[2 * k]] = order[2 * k + 1];
            swap[order[2 * k + 1]] = order[2 * k];
        }
        auto swapped = substituted(f, [&](unsigned int a, int i) { return (a >> swap[i]) & 1; });
        check(Quarl_bddSwapVariables(manager, fb, xs.data(), ys.data(), n), swapped, "swap");
        // Quarl_bddVarMap takes no pairs of its own, so the map has to be installed first. It must
        // then give the same function as the direct swap.
        ASSERT_EQ(Quarl_SetVarMap(manager, xs.data(), ys.data(), n), 1);
        check(Quarl_bddVarMap(manager, fb), swapped, "variable map");

        int adjacent[VARS];
        for (int i = 0; i < VARS; i++) {
            adjacent[i] = i;
        }
        std::vector<DdNode*> triple;
        for (int i = 0; i < VARS; i++) {
            triple.push_back(vars[order[i]]);
        }
        // In each group of three the first two variables change places and the third stays. With
        // eight variables i is 0 and 3, so the last two entries of order form no full group and
        // stay put as well.
        for (int i = 0; i < VARS - 2; i += 3) {
            adjacent[order[i]] = order[i + 1];
            adjacent[order[i + 1]] = order[i];
        }
        check(Quarl_bddAdjPermuteX(manager, fb, triple.data(), VARS),
              substituted(f, [&](unsigned int a, int i) { return (a >> adjacent[i]) & 1; }),
              "adjacent permutation");
    }
}

TEST_F(BddUtilsTest, GeneralisedCofactorsAgreeOnTheCareSet) {
    for (int round = 0; round < 80 && !HasFatalFailure(); round++) {
        Table f, c;
        DdNode* fb = random(&f);
        DdNode* cb = random(&c);
        // Under an empty care set both masked sides would be empty and the comparison would say
        // nothing, so the round is left out.
        if (c.none()) {
            continue;
        }
        DdNode* constrained = hold(Quarl_bddConstrain(manager, fb, cb));
        // A cofactor may take any value where c is 0, so both sides are masked with c before they
        // are compared.
        ASSERT_EQ(tableOf(manager, constrained) & c, f & c) << "constrain";
        DdNode* restricted = hold(Quarl_bddRestrict(manager, fb, cb));
        ASSERT_EQ(tableOf(manager, restricted) & c, f & c) << "restrict";
        // The size bound is asked of restrict only. Constrain can return a diagram larger than f.
        EXPECT_LE(Quarl_DagSize(restricted), Quarl_DagSize(fb));
        consistent("cofactors");

        // The array has one function for each variable and their conjunction must be f again. The
        // functions go onto held and the array itself is freed with MMfree, after its last use.
        DdNode** parts = Quarl_bddConstrainDecomp(manager, fb);
        ASSERT_NE(parts, nullptr);
        Table conjunction;
        conjunction.set();
        for (int i = 0; i < VARS; i++) {
            conjunction &= tableOf(manager, parts[i]);
            held.push_back(parts[i]);
        }
        MMfree(parts);
        ASSERT_EQ(conjunction, f) << "decomposition";
        consistent("decomposition");
    }
}

TEST_F(BddUtilsTest, CubeUtilitiesMatchTheirDefinitions) {
    for (int round = 0; round < 80 && !HasFatalFailure(); round++) {
        Table f;
        DdNode* fb = random(&f);
        Table implied;
        implied.set();
        for (int i = 0; i < VARS; i++) {
            // A literal is essential when f has no assignment with the opposite value. The empty
            // function would imply each literal and its opposite; the guards leave implied at
            // constant true, which is the answer expected for it.
            if (!f.none() && (f & ~varTable(i)).none()) {
                implied &= varTable(i);
            } else if (!f.none() && (f & varTable(i)).none()) {
                implied &= ~varTable(i);
            }
        }
        check(Quarl_FindEssential(manager, fb), implied, "essentials");
        for (int i = 0; i < VARS; i++) {
            // f is decreasing in variable i when its cofactor at 1 implies its cofactor at 0. A
            // variable outside the support has equal cofactors and so counts as decreasing.
            bool decreasing = (cofactor(f, i, true) & ~cofactor(f, i, false)).none();
            EXPECT_EQ(Quarl_Decreasing(manager, fb, i), decreasing ? one() : zero());
        }
        if (f.none()) {
            continue;
        }
        int length;
        DdNode* largest = hold(Quarl_LargestCube(manager, fb, &length));
        unsigned int positive, negative;
        Table largestTable = tableOf(manager, largest);
        // The result must be a cube inside f, with length equal to its number of literals. For x0
        // & !x3 length is 2; for constant true no literal is found and length is 0.
        ASSERT_TRUE(cubeLiterals(largestTable, &positive, &negative));
        EXPECT_TRUE((largestTable & ~f).none());
        EXPECT_EQ(length, popcount(positive | negative));

        // A cube picked from f grows into a prime implicant of f.
        char string[VARS];
        // string gets one value per variable, 0 or 1 for a literal and 2 for a variable that does
        // not occur. It is an array of VARS entries, not a terminated string.
        ASSERT_EQ(Quarl_bddPickOneCube(manager, fb, string), 1);
        Table cube;
        cube.set();
        for (int i = 0; i < VARS; i++) {
            if (string[i] != 2) {
                cube &= string[i] ? varTable(i) : ~varTable(i);
            }
        }
        ASSERT_TRUE((cube & ~f).none()) << "picked cube";
        DdNode* cubeNode = bddOf(manager, cube);
        held.push_back(cubeNode);
        DdNode* prime = hold(Quarl_bddMakePrime(manager, cubeNode, fb));
        Table primeTable = tableOf(manager, prime);
        ASSERT_TRUE(cubeLiterals(primeTable, &positive, &negative));
        EXPECT_TRUE((primeTable & ~f).none());
        // Growing a cube only drops literals, so the prime must still cover the cube it started
        // from.
        EXPECT_TRUE((cube & ~primeTable).none());
        // Quantifying a variable away removes its literal. For a prime x0 & x1, removing x1 gives
        // x0, which must reach outside f; if it did not, x1 would be superfluous and the cube not
        // prime.
        for (int i = 0; i < VARS; i++) {
            if ((positive | negative) & (1u << i)) {
                EXPECT_FALSE((exists(primeTable, 1u << i) & ~f).none()) << "not prime";
            }
        }

        Table other;
        DdNode* otherCube = hold(Quarl_LargestCube(manager, random(&other), &length));
        // Constant false is no cube and has no literals to compare, so the round ends without the
        // intersection.
        if (otherCube != zero()) {
            unsigned int p2, n2;
            cubeLiterals(tableOf(manager, otherCube), &p2, &n2);
            Table common;
            common.set();
            for (int i = 0; i < VARS; i++) {
                // positive and negative now describe the prime. A literal is kept when both cubes
                // have it with the same sign: x0 & !x1 & x3 with x0 & x1 & x3 gives x0 & x3.
                // Without a common literal the result is constant true.
                if (positive & p2 & (1u << i)) {
                    common &= varTable(i);
                } else if (negative & n2 & (1u << i)) {
                    common &= ~varTable(i);
                }
            }
            check(Quarl_bddLiteralSetIntersection(manager, prime, otherCube), common,
                  "literal set intersection");
        }
    }
}

TEST_F(BddUtilsTest, CountsAndSupportsMatchBruteForce) {
    for (int round = 0; round < 80 && !HasFatalFailure(); round++) {
        Table f, g;
        DdNode* fb = random(&f);
        DdNode* gb = random(&g);
        EXPECT_EQ(Quarl_CountMinterm(manager, fb, VARS), (double)f.count());
        // Three variables that f does not depend on multiply the count by 2 to the power 3, which
        // is 8. Such small whole numbers are exact in a double, so plain equality is enough.
        EXPECT_EQ(Quarl_CountMinterm(manager, fb, VARS + 3), 8.0 * (double)f.count());

        std::set<DdNode*> nodes;
        std::vector<DdNode*> work = {regular(fb)};
        while (!work.empty()) {
            DdNode* node = work.back();
            work.pop_back();
            // insert() runs first, so the constant node is counted too, but its children are not
            // followed. Nodes are stored without their complement mark, so a node reached by both
            // kinds of edge counts once.
            if (!nodes.insert(node).second || node->index == CONST_INDEX) {
                continue;
            }
            work.push_back(regular(node->then_child));
            work.push_back(regular(node->else_child));
        }
        EXPECT_EQ(Quarl_DagSize(fb), (int)nodes.size());
        int count = 0;
        DdNode* node;
        CubeGenerator* gen = Quarl_FirstNode(manager, fb, &node);
        // Quarl_FirstNode already delivers a node, so emptiness is tested before the body and the
        // step comes after it.
        for (; !Quarl_IsGenEmpty(gen); Quarl_NextNode(gen, &node)) {
            EXPECT_EQ(nodes.count(node), 1u);
            count++;
        }
        Quarl_GenFree(gen);
        EXPECT_EQ(count, (int)nodes.size());

        check(Quarl_Support(manager, fb), cubeTable(support(f)), "support");
        DdNode* both[2] = {fb, gb};
        check(Quarl_VectorSupport(manager, both, 2), cubeTable(support(f) | support(g)),
              "vector support");
        DdNode *common, *onlyF, *onlyG;
        ASSERT_EQ(Quarl_ClassifySupport(manager, fb, gb, &common, &onlyF, &onlyG), 1);
        // All three results are held before any of them is checked. check() holds each one again,
        // and TearDown undoes both.
        hold(common);
        hold(onlyF);
        hold(onlyG);
        check(common, cubeTable(support(f) & support(g)), "common support");
        check(onlyF, cubeTable(support(f) & ~support(g)), "support only in f");
        check(onlyG, cubeTable(support(g) & ~support(f)), "support only in g");
    }
}

TEST_F(BddUtilsTest, EnumerationsCoverTheFunctionExactly) {
    FILE* out = tmpfile();
    // PrintMinterm writes to the manager's stream, which is redirected here so that its text can
    // be read back. At the end the manager gets stdout again before the file is closed.
    Quarl_SetStdout(manager, out);
    for (int round = 0; round < 40 && !HasFatalFailure(); round++) {
        Table f;
        DdNode* fb = random(&f);
        // Cubes of the generator: disjoint, together exactly f.
        Table covered;
        std::vector<std::string> cubes;
        int* cube;
        void* value;
        CubeGenerator* gen = Quarl_FirstCube(manager, fb, &cube, &value);
        for (; !Quarl_IsGenEmpty(gen); Quarl_NextCube(gen, &cube, &value)) {
            EXPECT_EQ(value, &trueExpr);
            Table table;
            table.set();
            std::string text;
            for (int i = 0; i < VARS; i++) {
                // The values 0, 1 and 2 pick the characters 0, 1 and -, so a cube that starts 1,
                // 2, 0 gives the text 1-0.
                text += "01-"[cube[i]];
                if (cube[i] != 2) {
                    table &= cube[i] ? varTable(i) : ~varTable(i);
                }
            }
            // The overlap is tested before the cube is added to covered; afterwards it would
            // always be found.
            EXPECT_TRUE((table & covered).none()) << "cubes overlap";
            covered |= table;
            cubes.push_back(text + " 3");
        }
        Quarl_GenFree(gen);
        EXPECT_EQ(covered, f);

        // The minterm lines are those cubes, in the same order.
        rewind(out);
        // Truncating removes the previous round's text, whose tail would remain when the new one
        // is shorter. Rewinding first makes the new text start at the beginning of the file.
        ASSERT_EQ(ftruncate(fileno(out), 0), 0);
        ASSERT_EQ(Quarl_PrintMinterm(manager, fb), 1);
        std::istringstream lines(readStream(out));
        std::vector<std::string> printed;
        for (std::string line; std::getline(lines, line);) {
            printed.push_back(line);
        }
        EXPECT_EQ(printed, cubes);
        int flag;
        char* text = Quarl_PrintMintermString(manager, fb, &flag);
        ASSERT_EQ(flag, 1);
        std::string expected;
        for (const std::string& line : cubes) {
            expected += line + "\n";
        }
        EXPECT_EQ(std::string(text), expected);
        MMfree(text);

        // All terms over the variables: exactly the minterms of f.
        std::vector<DdNode*> terms(ASSIGNMENTS * 4);
        // Success is 0 here, whereas the printing and cube picking calls return 1. Only the first
        // f.count() entries of terms are read.
        ASSERT_EQ(Quarl_PickAllTerms(manager, fb, vars.data(), VARS, terms.data()), 0);
        Table minterms;
        for (size_t k = 0; k < f.count(); k++) {
            Table term = tableOf(manager, terms[k]);
            ASSERT_EQ(term.count(), 1u);
            // Each term is a single minterm not seen before, so f.count() of them whose union is f
            // are exactly its minterms.
            EXPECT_TRUE((term & minterms).none());
            minterms |= term;
            held.push_back(terms[k]);
        }
        EXPECT_EQ(minterms, f);

        if (f.none()) {
            EXPECT_EQ(Quarl_bddPickOneMinterm(manager, fb, vars.data(), VARS), nullptr);
            continue;
        }
        // Either call may pick any minterm of f, so the test asks only for a single assignment
        // that lies in f, not for a particular one.
        for (DdNode* minterm : {Quarl_bddPickOneMinterm(manager, fb, vars.data(), VARS),
                                Quarl_bddPickOneMintermNR(manager, fb, vars.data(), VARS)}) {
            Table table = tableOf(manager, hold(minterm));
            EXPECT_EQ(table.count(), 1u);
            EXPECT_TRUE((table & ~f).none());
        }
        char string[VARS];
        ASSERT_EQ(Quarl_bddPickOneCubeNR(manager, fb, string), 1);
        Table picked;
        picked.set();
        for (int i = 0; i < VARS; i++) {
            if (string[i] != 2) {
                picked &= string[i] ? varTable(i) : ~varTable(i);
            }
        }
        EXPECT_TRUE((picked & ~f).none());
        consistent("enumeration");
    }
    Quarl_SetStdout(manager, stdout);
    fclose(out);
}

} // namespace
} // namespace quarl_test
