// Variable reordering: random BDDs over twelve variables keep their truth
// tables under every method, tree and imposed order; the group tree, the
// interaction matrix and the driver's rules give their exact texts and values.
#include "tests/quarl/reorder_fixture.h"

#include "quarl/mm.h"
#include "quarl/mtr.h"
#include "tests/support/test_scale.h"

#include <algorithm>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace quarl_test {
namespace {

// Tests the group tree by itself, then the interaction matrix, then whole reorderings of a manager
// with twelve variables. The tree tests compare the text printed by the library with literal texts
// or with one that laminarText computes independently. The reordering tests follow one path: build
// random functions with their truth tables, add groups if wanted, reorder or shuffle, then call
// verify. Random choices come from fixed seeds, so a failing case can be repeated. Tests that
// replace a manager, a stream or an allocator put the old one back before the fixture is torn
// down.
std::string groupsText(VariableGroupTreeNode* root) {
    testing::internal::CaptureStdout();
    Mtr_PrintGroups(root, 0);
    return testing::internal::GetCapturedStdout();
}

// The stream is rewound so that a reader starts at the first character. The caller closes it.
FILE* textStream(const char* text) {
    FILE* stream = tmpfile();
    fputs(text, stream);
    rewind(stream);
    return stream;
}

// The bracket form of a laminar family of intervals (low, size) inside the root's.
std::string laminarText(std::vector<std::pair<unsigned, unsigned>> groups, unsigned size) {
    // An enclosing group must come before the groups inside it. They may share the first level, so
    // the larger size goes first: (2, 3) before (2, 1).
    std::sort(groups.begin(), groups.end(), [](const auto& x, const auto& y) {
        return x.first != y.first ? x.first < y.first : x.second > y.second;
    });
    std::string text;
    std::vector<unsigned> open; // the ends of the groups written and not closed
    // Ends are exclusive, so a group that ends at 5 prints 4 and is already closed when the next
    // one starts at 5.
    auto close_until = [&](unsigned low) {
        while (!open.empty() && open.back() <= low) {
            text += std::to_string(open.back() - 1) + ")";
            open.pop_back();
        }
    };
    text += "(0";
    open.push_back(size);
    for (size_t i = 0; i < groups.size(); ++i) {
        unsigned low = groups[i].first;
        unsigned end = low + groups[i].second;
        close_until(low);
        // After the sort, a group nested in this one can only be the next entry, so one look ahead
        // tells a leaf from a parent. With size 10, the groups (2, 3) and (3, 1) give
        // "(0(2(3,3)4)9)": the first stays open until the final close, the second is written
        // whole.
        bool inner = i + 1 < groups.size() && groups[i + 1].first < end;
        if (inner) {
            text += "(" + std::to_string(low);
            open.push_back(end);
        } else {
            text += "(" + std::to_string(low) + "," + std::to_string(end - 1) + ")";
        }
    }
    // This bound is above the end of every group, so it closes whatever is still open, the root
    // included.
    close_until(UINT32_MAX);
    // The root closes last, after the groups that end with it.
    return text + "\n";
}

// Every node's last child is the end of its list of children.
bool lastChildrenHold(const VariableGroupTreeNode* node) {
    // Starting from null makes the final comparison demand a null last child from a node without
    // children.
    const VariableGroupTreeNode* last = nullptr;
    for (const VariableGroupTreeNode* c = node->first_child; c != nullptr; c = c->next_sibling) {
        // The parent links are checked on the way, because moving children between groups has to
        // update them too.
        if (c->parent != node || !lastChildrenHold(c)) {
            return false;
        }
        last = c;
    }
    return node->last_child == last;
}

TEST(GroupTree, PrintsAndReadsTheBracketForm) {
    VariableGroupTreeNode* root = Mtr_InitGroupTree(0, 6);
    ASSERT_NE(Mtr_MakeGroup(root, 0, 2, GROUP_FIXED), nullptr);
    ASSERT_NE(Mtr_MakeGroup(root, 2, 4, GROUP_DEFAULT), nullptr);
    EXPECT_EQ(groupsText(root), "(0(0,1|F)(2,5)5)\n");
    // A line gives the first level, the size and the flags. "2 4 D" is therefore the group of
    // levels 2 to 5, and the text must match the tree made by calls above.
    FILE* stream = textStream("0 2 F\n2 4 D\n");
    VariableGroupTreeNode* read = Mtr_ReadGroups(stream, 6);
    fclose(stream);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(groupsText(read), "(0(0,1|F)(2,5)5)\n");
    Mtr_FreeTree(read);
    // The factor 2 scales both first level and size: (2, 4) becomes (4, 8), which covers levels 4
    // to 11.
    VariableGroupTreeNode* copy = Mtr_CopyTree(root, 2);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(groupsText(copy), "(0(0,3|F)(4,11)11)\n");
    Mtr_FreeTree(copy);
    Mtr_FreeTree(root);

    // In order: an unknown flag, a flag string that is too long, a group larger than the six
    // levels, a negative first level, an empty group, and a line without flags.
    const char* refused[] = {"0 2 X\n", "0 2 FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF\n",
                             "0 7 D\n", "-1 2 D\n",
                             "1 0 D\n", "0 2\n"};
    for (const char* text : refused) {
        stream = textStream(text);
        EXPECT_EQ(Mtr_ReadGroups(stream, 6), nullptr) << text;
        fclose(stream);
    }
    // Empty input is not an error. It gives the root alone.
    stream = textStream("");
    read = Mtr_ReadGroups(stream, 6);
    fclose(stream);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->first_child, nullptr);
    Mtr_FreeTree(read);
}

TEST(GroupTree, MakesFindsDissolvesAndSwapsGroups) {
    VariableGroupTreeNode* root = Mtr_InitGroupTree(0, 10);
    // A group with exactly the root's interval makes no new node: the root itself comes back with
    // the new flags. They are reset below so that the later texts show none.
    EXPECT_EQ(Mtr_MakeGroup(root, 0, 10, GROUP_SOFT), root);
    EXPECT_EQ(root->flags, GROUP_SOFT);
    root->flags = GROUP_DEFAULT;
    VariableGroupTreeNode* middle = Mtr_MakeGroup(root, 2, 3, GROUP_DEFAULT);
    ASSERT_NE(middle, nullptr);
    ASSERT_NE(Mtr_MakeGroup(root, 0, 2, GROUP_DEFAULT), nullptr);
    ASSERT_NE(Mtr_MakeGroup(root, 5, 1, GROUP_DEFAULT), nullptr);
    VariableGroupTreeNode* inner = Mtr_MakeGroup(root, 3, 1, GROUP_DEFAULT);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->parent, middle);
    // Levels 1 to 3 would take one level from (0, 2) and two from (2, 3). A group may contain
    // another or lie beside it, but not cut it.
    EXPECT_EQ(Mtr_MakeGroup(root, 1, 3, GROUP_DEFAULT), nullptr) << "cuts (2, 3)";
    EXPECT_EQ(Mtr_MakeGroup(root, 0, 0, GROUP_DEFAULT), nullptr);
    // The group would end at 11, past the root's end of 10.
    EXPECT_EQ(Mtr_MakeGroup(root, 8, 3, GROUP_DEFAULT), nullptr);
    EXPECT_EQ(groupsText(root), "(0(0,1)(2(3,3)4)(5,5)9)\n");
    EXPECT_EQ(Mtr_FindGroup(root, 3, 1), inner);
    EXPECT_EQ(Mtr_FindGroup(root, 2, 3), middle);
    EXPECT_EQ(Mtr_FindGroup(root, 6, 2), nullptr);
    // Levels 2 to 7 cover two existing siblings whole, so the new node goes between them and the
    // root and adopts both, with their own children.
    VariableGroupTreeNode* outer = Mtr_MakeGroup(root, 2, 6, GROUP_DEFAULT);
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(groupsText(root), "(0(0,1)(2(2(3,3)4)(5,5)7)9)\n");
    // Dissolving returns the parent, which takes over the children in place. The root has no
    // parent to take them, so it gives null.
    EXPECT_EQ(Mtr_DissolveGroup(outer), root);
    EXPECT_EQ(Mtr_DissolveGroup(root), nullptr);
    EXPECT_EQ(Mtr_DissolveGroup(inner), middle);
    EXPECT_EQ(groupsText(root), "(0(0,1)(2,4)(5,5)9)\n");
    Mtr_FreeTree(root);

    root = Mtr_InitGroupTree(0, 5);
    VariableGroupTreeNode* a = Mtr_MakeGroup(root, 0, 2, GROUP_DEFAULT);
    VariableGroupTreeNode* b = Mtr_MakeGroup(root, 2, 3, GROUP_DEFAULT);
    ASSERT_NE(Mtr_MakeGroup(root, 2, 1, GROUP_DEFAULT), nullptr);
    // Neighbours of different size trade places, so both first levels change: b moves from 2 to 0,
    // and a starts after it at 3. Together they still cover levels 0 to 4.
    ASSERT_EQ(Mtr_SwapGroups(a, b), 1);
    EXPECT_TRUE(lastChildrenHold(root));
    EXPECT_EQ(b->first_level, 0u);
    EXPECT_EQ(b->size, 3u);
    EXPECT_EQ(a->first_level, 3u);
    EXPECT_EQ(a->size, 2u);
    EXPECT_EQ(b->first_child->first_level, 0u) << "descendants shift too";
    EXPECT_EQ(root->first_child, b);
    // The root and its own child are not neighbours, so there is nothing to exchange.
    EXPECT_EQ(Mtr_SwapGroups(root, a), 0);
    Mtr_FreeTree(root);
}

// Random groups, made in any order, give the tree of the laminar family of those accepted, and a
// group that crosses one is refused; the last children follow every change.
TEST(GroupTree, RandomGroupsMakeTheTreeOfTheirIntervals) {
    std::mt19937 random(114);
    const unsigned levels = 40;
    for (int round = 0; round < 30; ++round) {
        VariableGroupTreeNode* root = Mtr_InitGroupTree(0, (int)levels);
        std::vector<std::pair<unsigned, unsigned>> accepted;
        for (int step = 0; step < 60; ++step) {
            unsigned low = random() % levels;
            // The size is bounded by the levels left after low, so a group never runs past the
            // root. A refusal can then not come from the range.
            unsigned size = 1 + random() % std::min(6u, levels - low);
            bool appending = round % 2 == 0;
            if (appending) {
                // Mostly after every group made so far, as encodings make them.
                low = std::min(levels - 1, (unsigned)(step * 2 / 3) % levels);
                size = 1 + random() % std::min(3u, levels - low);
            }
            bool crosses = false;
            bool same = false;
            for (const auto& g : accepted) {
                unsigned end = low + size;
                unsigned g_end = g.first + g.second;
                // Two intervals cross when they overlap and neither contains the other. For (2, 3)
                // and (4, 3), the ends are 5 and 7: they share level 4, but each has levels of its
                // own.
                bool overlap = low < g_end && g.first < end;
                bool nested = (low <= g.first && g_end <= end) || (g.first <= low && end <= g_end);
                crosses = crosses || (overlap && !nested);
                same = same || (g.first == low && g.second == size);
            }
            VariableGroupTreeNode* made = Mtr_MakeGroup(root, low, size, GROUP_DEFAULT);
            bool whole = low == 0 && size == levels;
            if (crosses) {
                EXPECT_EQ(made, nullptr) << round << " " << low << " " << size;
            }
            // The list must hold an interval once, as the tree does. Making a group again adds no
            // node, and the root is already written by laminarText.
            if (made != nullptr && !same && !whole) {
                accepted.emplace_back(low, size);
            }
            ASSERT_TRUE(lastChildrenHold(root)) << round << " " << step;
            // Dropping a group now and then makes room for groups that would have crossed it, and
            // tests the last child links when children move up to the parent.
            if (step % 7 == 6 && !accepted.empty()) {
                size_t drop = random() % accepted.size();
                // The interval identifies the node, so no node pointers are kept that a dissolve
                // could leave dangling.
                VariableGroupTreeNode* group =
                    Mtr_FindGroup(root, accepted[drop].first, accepted[drop].second);
                ASSERT_NE(group, nullptr);
                Mtr_DissolveGroup(group);
                accepted.erase(accepted.begin() + (long)drop);
                ASSERT_TRUE(lastChildrenHold(root)) << round << " " << step;
            }
        }
        EXPECT_EQ(groupsText(root), laminarText(accepted, levels)) << round;
        VariableGroupTreeNode* copy = Mtr_CopyTree(root, 1);
        EXPECT_TRUE(lastChildrenHold(copy));
        Mtr_FreeTree(copy);
        Mtr_FreeTree(root);
    }
}

TEST(InteractionMatrix, SizeAndPairPositions) {
    // One bit for each unordered pair, n(n - 1) / 2 in all. Twelve variables have 66 pairs and
    // need 2 words. For 128 there are 8128 pairs, exactly 127 words, and the expected 128 shows
    // that one word is added even when the division leaves no remainder.
    struct Case {
        unsigned int vars;
        int words;
    } cases[] = {{0, 1}, {1, 1}, {2, 1}, {12, 2}, {128, 128}};
    for (const Case& c : cases) {
        EXPECT_EQ(quarlInteractionWords((int)c.vars), c.words) << c.vars;
    }
    DecisionDiagramManager* manager = makeManager(128);
    manager->interaction_matrix = (uint64_t*)calloc(128, sizeof(uint64_t));
    // The last pair of 128 variables has position 8127, which is 126 * 64 + 63: the top bit of
    // word 126. The first pair, (0, 1), has position 0.
    quarlSetInteract(manager, 126, 127);
    EXPECT_EQ(manager->interaction_matrix[126], (uint64_t)1 << 63);
    quarlSetInteract(manager, 0, 1);
    EXPECT_EQ(manager->interaction_matrix[0], 1u);
    // The pair was set as (126, 127), so this also shows that the order of the arguments does not
    // matter.
    EXPECT_EQ(quarlTestInteract(manager, 127, 126), 1);
    EXPECT_EQ(quarlTestInteract(manager, 1, 2), 0);
    // The test allocated the matrix, so it frees it and clears the pointer before the manager is
    // closed.
    free(manager->interaction_matrix);
    manager->interaction_matrix = nullptr;
    Quarl_Quit(manager);
}

// The name becomes part of the test name, so it may hold letters and digits but no spaces.
struct TreeKind {
    const char* name;
    // Groups as (first index, count, flags).
    std::vector<std::array<unsigned int, 3>> groups;
};

struct MethodCase {
    int method;
    TreeKind kind;
    // The seed of the random functions and shuffles.
    unsigned int seed;
};

// GoogleTest finds this by argument type and uses it to describe a failing case in place of the
// bytes of the struct.
void PrintTo(const MethodCase& c, std::ostream* out) {
    *out << "method " << c.method << " " << c.kind.name << " seed " << c.seed;
}

class ReorderMethods : public ReorderTest, public ::testing::WithParamInterface<MethodCase> {};

TEST_P(ReorderMethods, KeepFunctionsGroupsAndNeverGrow) {
    int method = GetParam().method;
    const TreeKind& kind = GetParam().kind;
    // This must be set before the first verify. Methods 18 and 19 may replace variables by
    // exclusive ors, after which the functions match their tables through basis, and TearDown
    // counts references differently.
    linearBasis = method == 18 || method == 19;
    // The seed must be set before the functions are built, since they and the later shuffles draw
    // from the same generator.
    rng.seed(GetParam().seed);
    buildFunctions(6);
    for (const auto& group : kind.groups) {
        ASSERT_NE(Quarl_MakeTreeNode(manager, group[0], group[1], group[2]), nullptr);
    }
    // Group sifting aggregates with the default check (7) in odd rounds.
    for (int round = 0; round < 3 && !HasFatalFailure(); round++) {
        Quarl_SetGroupcheck(manager, round % 2 == 1 ? 7 : 0);
        int before = live();
        // Sifting and exchange return to the best position they saw.
        ASSERT_EQ(Quarl_ReduceHeap(manager, method, 0), 1);
        // Method 20 is not held to this bound, but it still has to pass the checks below.
        if (method != 20) {
            EXPECT_LE(live(), before);
        }
        // An assertion that fails inside verify returns from verify alone. The loop condition
        // therefore asks for fatal failures before another round starts.
        verify(std::string(kind.name) + " round " + std::to_string(round));
        std::vector<int> levels = order();
        for (const auto& group : kind.groups) {
            std::vector<int> positions;
            for (unsigned int i = group[0]; i < group[0] + group[1]; i++) {
                positions.push_back(Quarl_ReadPerm(manager, (int)i));
            }
            auto range = std::minmax_element(positions.begin(), positions.end());
            // Levels are distinct, so a group is whole exactly when its span equals its count:
            // four variables at levels 3 to 6 give 6 - 3 + 1 = 4.
            EXPECT_EQ(*range.second - *range.first + 1, (int)group[1]) << "group split";
            if (group[2] == GROUP_FIXED) {
                EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()))
                    << "fixed group reordered";
            }
        }
        // Shuffle to a random order that keeps the groups whole.
        std::vector<std::vector<int>> blocks;
        // Cuts the current order into blocks. A level where a group starts gives a block of the
        // group's length, any other level a block of one. In the starting order, DefaultGroups
        // gives lengths 3, 1, 1, 1, 4, 1, 1. Shuffling whole blocks keeps the order inside them,
        // as fixed groups need.
        for (int level = 0; level < WIDE;) {
            int length = 1;
            for (const auto& group : kind.groups) {
                int top = WIDE;
                for (unsigned int i = group[0]; i < group[0] + group[1]; i++) {
                    top = std::min(top, Quarl_ReadPerm(manager, (int)i));
                }
                if (top == level) {
                    length = (int)group[1];
                }
            }
            blocks.emplace_back(levels.begin() + level, levels.begin() + level + length);
            level += length;
        }
        std::shuffle(blocks.begin(), blocks.end(), rng);
        std::vector<int> shuffled;
        for (const auto& block : blocks) {
            shuffled.insert(shuffled.end(), block.begin(), block.end());
        }
        // The array gives the variable index wanted at each level, the same form that order
        // returns, so the two can be compared directly.
        ASSERT_EQ(Quarl_ShuffleHeap(manager, shuffled.data()), 1);
        EXPECT_EQ(order(), shuffled);
        verify(std::string(kind.name) + " shuffled");
    }
    Quarl_FreeTree(manager);
}

const TreeKind NO_TREE{"NoTree", {}};
const TreeKind DEFAULT_GROUPS{"DefaultGroups", {{0, 3, GROUP_DEFAULT}, {6, 4, GROUP_DEFAULT}}};
const TreeKind FIXED_GROUPS{"FixedGroups", {{2, 3, GROUP_FIXED}, {8, 2, GROUP_FIXED}}};

// Every method under every tree with the seed 5, whose functions keep
// transformations that do not commute under linear sifting; one tree in three
// of each method, in turn, also with a seed of its own, and every case with
// eight seeds of its own on request.
std::vector<MethodCase> methodCases() {
    const TreeKind kinds[] = {NO_TREE, DEFAULT_GROUPS, FIXED_GROUPS};
    const unsigned int extra = test_support::sample_size(1u, 8u);
    std::vector<MethodCase> cases;
    // Counts the combinations that are skipped as well, so a combination's seeds do not depend on
    // the sampling. Steps of 8 leave room for eight seeds: index 1 starts at 108 and index 2 at
    // 116.
    unsigned int index = 0;
    for (int method = 2; method <= 21; method++) {
        for (unsigned int kind = 0; kind < 3; kind++, index++) {
            cases.push_back({method, kinds[kind], 5u});
            // Adding the kind to the method shifts the choice from one method to the next, so the
            // extra seeds do not always fall on the same tree.
            if (!test_support::sampled((size_t)method + kind, 3)) {
                continue;
            }
            for (unsigned int k = 0; k < extra; k++) {
                cases.push_back({method, kinds[kind], 100u + 8u * index + k});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(All, ReorderMethods, ::testing::ValuesIn(methodCases()),
                         [](const ::testing::TestParamInfo<MethodCase>& info) {
                             std::string name = "Method" + std::to_string(info.param.method) +
                                                info.param.kind.name;
                             // Names within a suite must be unique. Own seeds start at 100, so
                             // they never meet the plain name of seed 5.
                             if (info.param.seed != 5u) {
                                 name += "Seed" + std::to_string(info.param.seed);
                             }
                             return name;
                         });

TEST_F(ReorderTest, ShufflesAndSingleSwaps) {
    buildFunctions(4);
    for (int round = 0; round < 20 && !HasFatalFailure(); round++) {
        std::vector<int> wanted = order();
        if (round % 2 == 0) {
            std::shuffle(wanted.begin(), wanted.end(), rng);
        } else {
            // Odd rounds exchange just two neighbouring levels, the smallest change of order.
            // Drawing below WIDE - 1 keeps level + 1 in range.
            int level = (int)(rng() % (WIDE - 1));
            std::swap(wanted[level], wanted[level + 1]);
        }
        ASSERT_EQ(Quarl_ShuffleHeap(manager, wanted.data()), 1);
        EXPECT_EQ(order(), wanted);
        verify("shuffle " + std::to_string(round));
    }
    // The same order again collects nothing.
    int collections = Quarl_ReadGarbageCollections(manager);
    std::vector<int> same = order();
    EXPECT_EQ(Quarl_ShuffleHeap(manager, same.data()), 1);
    EXPECT_EQ(Quarl_ReadGarbageCollections(manager), collections);
}

TEST_F(ReorderTest, ShuffleRefusesToSplitAGroup) {
    buildFunctions(2);
    ASSERT_NE(Quarl_MakeTreeNode(manager, 0, 2, GROUP_DEFAULT), nullptr);
    std::vector<int> before = order();
    std::vector<int> wanted = before;
    // Variable 2 would land between 0 and 1, which form the group. A refused order must leave the
    // old one in place, not a half finished shuffle.
    std::swap(wanted[1], wanted[2]);
    EXPECT_EQ(Quarl_ShuffleHeap(manager, wanted.data()), 0);
    EXPECT_EQ(order(), before);
    // An order that names an index twice is no order.
    wanted = before;
    // Index 4 now appears twice and index 5 is missing.
    wanted[5] = wanted[4];
    EXPECT_EQ(Quarl_ShuffleHeap(manager, wanted.data()), 0);
    EXPECT_EQ(order(), before);
    verify("refused shuffle");
    Quarl_FreeTree(manager);
}

void* failingAllocator(size_t) {
    return nullptr;
}
// Stands in for the out of memory hook and simply returns, so the failure reaches the swap as a
// null pointer.
void quietOutOfMemory(size_t) {}

TEST_F(ReorderTest, SwapOutOfMemoryLeavesEverythingAsItWas) {
    buildFunctions(3);
    std::vector<int> before = order();
    // No free slot and no memory: the swap must fail before touching a node.
    (void)quarlGarbageCollect(manager, 1);
    unsigned int keys = Quarl_ReadKeys(manager);
    // The free list is set aside, so that the next node needed has to come from the allocator,
    // which fails.
    DdNode* stash = manager->free_nodes;
    manager->free_nodes = nullptr;
    void* (*savedAllocator)(size_t) = quarlReorderingAllocator;
    MMoutOfMemoryHook savedHook = MMoutOfMemory;
    quarlReorderingAllocator = failingAllocator;
    MMoutOfMemory = quietOutOfMemory;
    std::vector<int> wanted = before;
    int level = 0;
    // Tries neighbouring pairs from the top until one swap fails. A swap that succeeds needed no
    // memory and is undone, so each try starts from the same order. After the loop, wanted still
    // holds the order that failed.
    while (level < WIDE - 1) {
        wanted = before;
        std::swap(wanted[level], wanted[level + 1]);
        // A pair of variables that interact needs new nodes.
        if (Quarl_ShuffleHeap(manager, wanted.data()) == 0) {
            break;
        }
        ASSERT_EQ(Quarl_ShuffleHeap(manager, before.data()), 1);
        level++;
    }
    // The allocator and the hook are globals shared by all managers, so they are put back before
    // the checks that follow.
    quarlReorderingAllocator = savedAllocator;
    MMoutOfMemory = savedHook;
    ASSERT_LT(level, WIDE - 1) << "no swap needed memory";
    EXPECT_NE(readStream(err).find("Error: quarlSwapInPlace out of memory\n"), std::string::npos);
    EXPECT_EQ(Quarl_ReadErrorCode(manager), ERROR_OUT_OF_MEMORY);
    EXPECT_EQ(order(), before);
    EXPECT_EQ(Quarl_ReadKeys(manager), keys);
    // The swaps may have freed nodes into the manager's new list. It is appended to the end of the
    // stash, so neither list is lost. If the stash was empty, the manager's list stays as it is.
    DdNode* last = stash;
    while (last != nullptr && last->next != nullptr) {
        last = last->next;
    }
    if (last != nullptr) {
        last->next = manager->free_nodes;
        manager->free_nodes = stash;
    }
    Quarl_ClearErrorCode(manager);
    verify("after the failed swap");
    // The order that failed must succeed once memory is available, which shows that the failure
    // left nothing behind that blocks a later swap.
    ASSERT_EQ(Quarl_ShuffleHeap(manager, wanted.data()), 1);
    verify("after a later swap");
}

int hookCalls = 0;
// Returning 0 refuses the reordering, and Quarl_ReduceHeap then returns 0 as well.
int refusingReorderHook(DecisionDiagramManager*, const char*, void*) {
    hookCalls++;
    return 0;
}

TEST_F(ReorderTest, DriverRules) {
    buildFunctions(3);
    int reorderings = Quarl_ReadReorderings(manager);
    // The diagram is far below the minimum size of 1000000, so the call succeeds without
    // reordering. Method 1 also succeeds and does nothing, and neither call is counted.
    EXPECT_EQ(Quarl_ReduceHeap(manager, 4, 1000000), 1);
    EXPECT_EQ(Quarl_ReduceHeap(manager, 1, 0), 1);
    EXPECT_EQ(Quarl_ReadReorderings(manager), reorderings);
    // Methods not built here are refused before anything is counted.
    EXPECT_EQ(Quarl_ReduceHeap(manager, 22, 0), 0);
    EXPECT_EQ(Quarl_ReadReorderings(manager), reorderings);
    ASSERT_EQ(Quarl_AddHook(manager, refusingReorderHook, HOOK_PRE_REORDERING), 1);
    EXPECT_EQ(Quarl_ReduceHeap(manager, 4, 0), 0);
    // The hook runs after the count has gone up, so a refused reordering is still counted, unlike
    // an unknown method.
    EXPECT_EQ(Quarl_ReadReorderings(manager), reorderings + 1);
    ASSERT_EQ(Quarl_RemoveHook(manager, refusingReorderHook, HOOK_PRE_REORDERING), 1);

    // The threshold: twice the inner nodes plus one, plus the leaves; from
    // the 20th reordering on it grows by 20 when that is not above it.
    manager->reorderings = 0;
    for (int k = 1; k <= 22; k++) {
        unsigned int previous = Quarl_ReadNextReordering(manager);
        ASSERT_EQ(Quarl_ReduceHeap(manager, 4, 0), 1);
        unsigned int leaves = manager->constants.keys;
        // With 101 keys of which one is a leaf, this gives 2 * (101 - 1 + 1) + 1 = 203.
        unsigned int threshold = 2 * (Quarl_ReadKeys(manager) - leaves + 1) + leaves;
        unsigned int expected = k >= 20 && threshold <= previous ? previous + 20 : threshold;
        EXPECT_EQ(Quarl_ReadNextReordering(manager), expected) << k;
        if (k == 19) {
            // Raising the old threshold far above the computed one forces the other case from k =
            // 20 on, with 1000020, 1000040 and 1000060 expected.
            manager->next_reordering = 1000000;
        }
    }
    // Group check 3 is not known, so method 14 fails and writes its message to the fixture's error
    // stream.
    Quarl_SetGroupcheck(manager, 3);
    EXPECT_EQ(Quarl_ReduceHeap(manager, 14, 0), 0);
    EXPECT_EQ(readStream(err).find("Unknown group ckecking method\n") != std::string::npos, true);
}

TEST_F(ReorderTest, CycleUsesTheAlternateGrowth) {
    // The third reordering of a cycle of three sifts as with growth 2.4.
    bool differed = false;
    for (unsigned int seed = 1; seed < 30 && !differed; seed++) {
        std::vector<std::vector<int>> orders;
        // Variant 0 has bound 1.0 and is the third of its cycle, variant 1 has bound 2.4, and
        // variant 2 has bound 1.0 without a cycle. The first two must agree for every seed tried.
        // That proves something only where the last two differ, so seeds are tried until they do.
        for (int variant = 0; variant < 3; variant++) {
            // The fixture's helpers work on the manager member, so it is exchanged for a fresh one
            // and put back at the end of the variant.
            DecisionDiagramManager* saved = manager;
            manager = makeManager();
            for (int i = 0; i < WIDE; i++) {
                var(i);
            }
            // Seeding again for each variant gives all three the same functions, so just the
            // growth bound can make the orders differ.
            rng.seed(seed);
            buildFunctions(3);
            // A bound of 1.0 stops at the first growth, so that 2.4 shows.
            Quarl_SetMaxGrowth(manager, variant == 1 ? 2.4 : 1.0);
            if (variant == 0) {
                Quarl_SetReorderingCycle(manager, 3);
                // With two reorderings already counted, the next one is the third.
                manager->reorderings = 2;
            }
            ASSERT_EQ(Quarl_ReduceHeap(manager, 4, 0), 1);
            // The alternate growth applies during the reordering alone. The bound that was set
            // must be back afterwards.
            EXPECT_EQ(Quarl_ReadMaxGrowth(manager), variant == 1 ? 2.4 : 1.0);
            orders.push_back(order());
            // The handles belong to the temporary manager, so they are released before it is
            // closed, and the list is emptied so that TearDown does not release them again.
            for (Held& held : functions) {
                release(held.node);
            }
            functions.clear();
            Quarl_Quit(manager);
            manager = saved;
        }
        EXPECT_EQ(orders[0], orders[1]);
        differed = orders[1] != orders[2];
    }
    EXPECT_TRUE(differed) << "no case where the growth bound mattered";
}

TEST_F(ReorderTest, MakeTreeNodeBeforeTheVariablesExist) {
    DecisionDiagramManager* small = makeManager(4);
    VariableGroupTreeNode* group = Quarl_MakeTreeNode(small, 5, 3, GROUP_FIXED);
    ASSERT_NE(group, nullptr);
    VariableGroupTreeNode* root = Quarl_ReadTree(small);
    EXPECT_EQ(root->first_level, 0u);
    // The root is widened to hold the group: 5 + 3 = 8 levels, though no variable exists yet.
    EXPECT_EQ(root->size, 8u);
    EXPECT_EQ(group->first_level, 5u);
    EXPECT_EQ(group->size, 3u);
    EXPECT_EQ(group->first_index, 5u);
    Quarl_Quit(small);
}

TEST_F(ReorderTest, ReportingHookLinesOfARealSifting) {
    buildFunctions(4);
    FILE* out = tmpfile();
    Quarl_SetStdout(manager, out);
    ASSERT_EQ(Quarl_EnableReorderingReporting(manager), 1);
    long before = Quarl_ReadNodeCount(manager);
    ASSERT_EQ(Quarl_ReduceHeap(manager, 4, 0), 1);
    long after = Quarl_ReadNodeCount(manager);
    std::string text = readStream(out);
    // The time varies from run to run, so the text is compared up to it and then at its end.
    std::string head = "BDD reordering with sifting: from " + std::to_string(before) + " to ... " +
                       std::to_string(after) + " nodes in ";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_EQ(text.substr(text.size() - 5), " sec\n");
    // The manager must stop using the stream before it is closed.
    Quarl_SetStdout(manager, stdout);
    fclose(out);
}

} // namespace
} // namespace quarl_test
