// ZDD reordering on families of sets built with the package's table
// functions: every method and the alignment to the BDD order keep the members.
#include "tests/quarl/quarl_fixture.h"

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace quarl_test {
namespace {

using Family = std::set<unsigned int>;

// Holds one manager and two parallel lists: families[k] is a referenced ZDD whose members must
// stay equal to expected[k] through every reordering. A set is a bit mask in which bit i stands
// for variable i, so the comparison does not depend on the variable order.
class ZddReorderTest : public ::testing::Test {
protected:
    // References are released before the zero-reference check, which would otherwise count them.
    // The manager pointer is not cleared after Quarl_Quit, so make has to run before this is
    // called again on the same fixture.
    void TearDown() override {
        if (manager == nullptr) {
            return;
        }
        for (DdNode* f : families) {
            Quarl_RecursiveDerefZdd(manager, f);
        }
        EXPECT_EQ(Quarl_CheckZeroRef(manager), 0);
        Quarl_Quit(manager);
    }

    void make(int bddVars, int zddVars) {
        manager = makeManager((unsigned int)bddVars, (unsigned int)zddVars);
        ASSERT_NE(manager, nullptr);
    }

    // The referenced ZDD of a family, by expansion along the current order.
    DdNode* build(const Family& family, int level = 0) {
        // Tested before the level: a family with no sets is the false leaf even below the last
        // variable. Past the last level a non-empty family can hold only the empty set, which is
        // the true leaf.
        if (family.empty()) {
            Quarl_Ref(manager->false_leaf);
            return manager->false_leaf;
        }
        if (level == manager->zdd_size) {
            Quarl_Ref(manager->true_leaf);
            return manager->true_leaf;
        }
        int index = manager->inv_perm_zdd[level];
        Family with, without;
        for (unsigned int set : family) {
            // Sets with the variable lose its bit and go to the then branch. With index 0 on top,
            // {0x3, 0x4} splits into {0x2} and {0x4}.
            if (set & (1u << index)) {
                with.insert(set & ~(1u << index));
            } else {
                without.insert(set);
            }
        }
        DdNode* T = build(with, level + 1);
        DdNode* E = build(without, level + 1);
        // Zero suppression: a variable that is in no set gets no node. The reference on E passes
        // to the caller.
        if (T == manager->false_leaf) {
            Quarl_RecursiveDerefZdd(manager, T);
            return E;
        }
        // The new node is referenced before the references on T and E are given up, so the
        // children stay held while it is made.
        DdNode* node = quarlUniqueInterZdd(manager, index, T, E);
        Quarl_Ref(node);
        Quarl_RecursiveDerefZdd(manager, T);
        Quarl_RecursiveDerefZdd(manager, E);
        return node;
    }

    void members(DdNode* f, unsigned int set, Family* out) {
        if (f == manager->false_leaf) {
            return;
        }
        if (f == manager->true_leaf) {
            out->insert(set);
            return;
        }
        // A variable skipped on the path is absent from the set, so no level has to be tracked and
        // bits are added only on then branches.
        members(f->then_child, set | (1u << f->index), out);
        members(f->else_child, set, out);
    }

    Family familyOf(DdNode* f) {
        Family result;
        members(f, 0, &result);
        return result;
    }

    Family randomFamily(int vars) {
        Family family;
        // Between 1 and 24 draws; equal draws merge, so a family may be smaller but is never
        // empty. It can contain the empty set, drawn as 0.
        int count = 1 + (int)(rng() % 24);
        for (int i = 0; i < count; i++) {
            family.insert((unsigned int)(rng() % (1u << vars)));
        }
        return family;
    }

    void buildFamilies(int vars, int count) {
        for (int k = 0; k < count; k++) {
            expected.push_back(randomFamily(vars));
            families.push_back(build(expected.back()));
        }
    }

    // Members kept; every level holds nodes of its variable only, above their
    // children, reduced and counted.
    void verify(const std::string& step) {
        // A failed ASSERT leaves only this function, so a caller that should stop has to test
        // HasFatalFailure itself.
        for (size_t k = 0; k < families.size(); k++) {
            ASSERT_EQ(familyOf(families[k]), expected[k]) << step;
        }
        unsigned int total = 0;
        for (int level = 0; level < manager->zdd_size; level++) {
            UniqueSubtable* subtable = &manager->zdd_subtables[level];
            unsigned int keys = 0;
            std::set<std::pair<DdNode*, DdNode*>> seen;
            for (unsigned int j = 0; j < subtable->slots; j++) {
                for (DdNode* f = subtable->buckets[j]; f != nullptr; f = f->next) {
                    keys++;
                    ASSERT_EQ((int)f->index, manager->inv_perm_zdd[level]) << step;
                    ASSERT_NE(f->then_child, manager->false_leaf) << step;
                    // The insertion fails when two nodes of one level share both children, which a
                    // unique table must not allow.
                    ASSERT_TRUE(seen.insert({f->then_child, f->else_child}).second) << step;
                    for (DdNode* child : {f->then_child, f->else_child}) {
                        // Leaves belong to no variable and so have no level to compare.
                        if (!quarlIsConstant(child)) {
                            ASSERT_GT(manager->perm_zdd[child->index], level) << step;
                        }
                    }
                }
            }
            ASSERT_EQ(keys, subtable->keys) << step;
            total += keys;
        }
        ASSERT_EQ(total, manager->zdd_keys) << step;
        // Each universe entry must lead to the entry one level down; the last level is left out
        // because nothing follows it.
        for (int level = 0; level + 1 < manager->zdd_size; level++) {
            ASSERT_EQ(manager->zdd_universe[level]->then_child, manager->zdd_universe[level + 1])
                << step;
        }
    }

    std::vector<int> zddOrder() {
        std::vector<int> order;
        for (int level = 0; level < manager->zdd_size; level++) {
            order.push_back(manager->inv_perm_zdd[level]);
        }
        return order;
    }

    DecisionDiagramManager* manager = nullptr;
    std::vector<DdNode*> families;
    std::vector<Family> expected;
    // The fixed seed gives every test the same families and swaps on each run, so a failure can be
    // repeated.
    std::mt19937 rng{4106};
};

TEST_F(ZddReorderTest, NothingToDoWithoutZddVariables) {
    make(4, 0);
    // The counter is read first to show that the two successful calls below do not count as
    // reorderings.
    int reorderings = Quarl_ReadReorderings(manager);
    EXPECT_EQ(Quarl_zddReduceHeap(manager, 4, 1), 1);
    EXPECT_EQ(Quarl_zddReduceHeap(manager, 1, 0), 1);
    EXPECT_EQ(Quarl_ReadReorderings(manager), reorderings);
    EXPECT_EQ(quarlZddAlignToBdd(manager), 1);
    Quarl_zddRealignEnable(manager);
    EXPECT_EQ(Quarl_ReduceHeap(manager, 4, 0), 1);
}

class ZddMethods : public ZddReorderTest, public ::testing::WithParamInterface<std::tuple<int, int>> {
};

// Every method, with no tree, a default group and a fixed group.
TEST_P(ZddMethods, KeepMembersAndGroups) {
    int method = std::get<0>(GetParam());
    int tree = std::get<1>(GetParam());
    make(0, 8);
    buildFamilies(8, 5);
    if (tree == 1) {
        // Groups variables 2, 3 and 4; the fixed group below holds 4, 5 and 6. The value of first
        // further down has to agree with these.
        ASSERT_NE(Quarl_MakeZddTreeNode(manager, 2, 3, GROUP_DEFAULT), nullptr);
    } else if (tree == 2) {
        ASSERT_NE(Quarl_MakeZddTreeNode(manager, 4, 3, GROUP_FIXED), nullptr);
    }
    for (int round = 0; round < 3 && !HasFatalFailure(); round++) {
        unsigned int before = manager->zdd_keys;
        ASSERT_EQ(Quarl_zddReduceHeap(manager, method, 0), 1);
        verify("method " + std::to_string(method) + " round " + std::to_string(round));
        // The key count may not grow under the other methods; 2 and 3 are exempt from this bound.
        if (method != 2 && method != 3) {
            EXPECT_LE(manager->zdd_keys, before);
        }
        if (tree != 0) {
            int first = tree == 1 ? 2 : 4;
            std::vector<int> levels;
            for (int i = first; i < first + 3; i++) {
                levels.push_back(manager->perm_zdd[i]);
            }
            auto range = std::minmax_element(levels.begin(), levels.end());
            // Three distinct levels are adjacent exactly when their spread is 2: levels 3, 4, 5
            // give 2, while 3, 4, 6 give 3.
            EXPECT_EQ(*range.second - *range.first, 2) << "group split";
            if (tree == 2) {
                // levels was filled in index order, so being sorted means the fixed group kept its
                // inner order as well as its place together.
                EXPECT_TRUE(std::is_sorted(levels.begin(), levels.end()));
            }
        }
        // A fresh random order for the next round, groups kept whole.
        if (tree == 0) {
            for (int k = 0; k < 6; k++) {
                // x runs from 0 to 6, so x + 1 is at most 7, the last of the 8 levels. Single
                // swaps could split a group, so they are done only without a tree.
                int x = (int)(rng() % 7);
                ASSERT_GT(quarlZddSwapInPlace(manager, x, x + 1), 0);
            }
            verify("swaps");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(All, ZddMethods,
                         ::testing::Combine(::testing::Values(2, 3, 4, 5, 6, 7, 14, 18, 19),
                                            ::testing::Values(0, 1, 2)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
                             return "Method" + std::to_string(std::get<0>(info.param)) + "Tree" +
                                    std::to_string(std::get<1>(info.param));
                         });

TEST_F(ZddReorderTest, AnUnknownMethodFails) {
    make(0, 4);
    buildFamilies(4, 2);
    // Refusal is reported as 0, and the diagrams must come through it intact.
    EXPECT_EQ(Quarl_zddReduceHeap(manager, 16, 0), 0);
    verify("refused");
}

TEST_F(ZddReorderTest, AlignmentFollowsTheBddOrder) {
    for (int M : {1, 2}) {
        // Ends the previous round's manager before make replaces it; in the first round there is
        // none and it returns at once. The lists are then cleared because their nodes belonged to
        // that manager.
        TearDown();
        families.clear();
        expected.clear();
        make(4, 4 * M);
        buildFamilies(4 * M, 4);
        std::vector<int> bddOrder = {2, 0, 3, 1};
        ASSERT_EQ(Quarl_ShuffleHeap(manager, bddOrder.data()), 1);
        ASSERT_EQ(quarlZddAlignToBdd(manager), 1);
        verify("aligned M=" + std::to_string(M));
        for (int level = 0; level < 4 * M; level++) {
            // Each BDD variable v owns the M ZDD variables v*M to v*M + M - 1. For M = 2 and BDD
            // variable 2 on top, levels 0 and 1 must hold ZDD variables 4 and 5, in either order,
            // as both divide to 2.
            EXPECT_EQ(manager->inv_perm_zdd[level] / M, bddOrder[(size_t)(level / M)]) << M;
        }
        // Realignment after each BDD reordering.
        Quarl_zddRealignEnable(manager);
        std::vector<int> other = {3, 1, 0, 2};
        ASSERT_EQ(Quarl_ShuffleHeap(manager, other.data()), 1);
        ASSERT_EQ(Quarl_ReduceHeap(manager, 2, 0), 1);
        verify("realigned M=" + std::to_string(M));
        for (int level = 0; level < 4 * M; level++) {
            // Compared with the order read back from the manager, since the reduction after the
            // shuffle may have moved the variables away from other.
            EXPECT_EQ(manager->inv_perm_zdd[level] / M,
                      Quarl_ReadInvPerm(manager, level / M)) << M;
        }
    }
}

TEST_F(ZddReorderTest, SymmetricSiftingAndItsProfile) {
    make(0, 3);
    // The sets {0, 1} and {2}: exchanging variables 0 and 1 leaves the family unchanged, so there
    // is a symmetry to find.
    expected.push_back({0x3u, 0x4u});
    families.push_back(build(expected.back()));
    FILE* out = tmpfile();
    Quarl_SetStdout(manager, out);
    ASSERT_EQ(Quarl_zddReduceHeap(manager, 6, 0), 1);
    verify("symmetric");
    Quarl_zddSymmProfile(manager, 0, 2);
    // Restored before out is closed, so that the manager is not left with a closed stream.
    Quarl_SetStdout(manager, stdout);
    std::string profile = readStream(out);
    fclose(out);
    EXPECT_NE(profile.find("Total Symmetric = "), std::string::npos) << profile;
    EXPECT_NE(profile.find("Total Groups = "), std::string::npos) << profile;
}

} // namespace
} // namespace quarl_test
