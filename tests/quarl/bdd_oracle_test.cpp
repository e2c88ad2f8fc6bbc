// Random BDDs over eight variables built by every Boolean operation are
// compared with truth tables over all 256 assignments; the unique table must
// stay consistent after every step and hold no stray reference at the end.
#include "tests/quarl/quarl_fixture.h"
#include "tests/quarl/truth_table.h"

#include <bitset>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace quarl_test {
namespace {

struct Entry {
    DdNode* node;
    Table table;
};

struct OracleConfig {
    const char* name;
    unsigned int numSlots;
    unsigned int cacheSize;
    bool shuffledOrder; // variables inserted at random levels
    bool autoReorder;   // sifting whenever a few nodes have been made
};

class BddOracleTest : public ::testing::TestWithParam<OracleConfig> {
protected:
    void SetUp() override {
        manager = makeManager(0, 0, GetParam().numSlots, GetParam().cacheSize);
        ASSERT_NE(manager, nullptr);
        if (GetParam().shuffledOrder) {
            for (int i = 0; i < VARS; i++) {
                int level = (int)(rng() % (unsigned int)(i + 1));
                ASSERT_NE(Quarl_bddNewVarAtLevel(manager, level), nullptr);
            }
        }
        for (int i = 0; i < VARS; i++) {
            vars.push_back(Quarl_bddIthVar(manager, i));
        }
        ASSERT_EQ(Quarl_ReadSize(manager), VARS);
        if (GetParam().autoReorder) {
            Quarl_AutodynEnable(manager, 4);
            Quarl_SetNextReordering(manager, 40);
        }
    }

    void TearDown() override {
        for (Entry& entry : pool) {
            Quarl_RecursiveDeref(manager, entry.node);
        }
        pool.clear();
        EXPECT_EQ(Quarl_CheckZeroRef(manager), 0);
        EXPECT_EQ(Quarl_DebugCheck(manager), 0);
        Quarl_Quit(manager);
    }

    bool eval(DdNode* f, unsigned int assignment) { return evalBdd(manager, f, assignment); }

    // Checks a fresh result against its truth table and canonicity, then
    // checks the whole table.
    void check(DdNode* node, const Table& table, const char* operation) {
        ASSERT_NE(node, nullptr) << operation;
        for (unsigned int a = 0; a < ASSIGNMENTS; a++) {
            ASSERT_EQ(eval(node, a), (bool)table[a]) << operation << " at assignment " << a;
        }
        auto known = canonical.find(table.to_string());
        if (known != canonical.end()) {
            ASSERT_EQ(known->second, node) << operation << " is not canonical";
        }
        // Referenced while checked: an unreferenced node looks dead to the checks.
        Quarl_Ref(node);
        ASSERT_EQ(Quarl_DebugCheck(manager), 0) << operation;
        ASSERT_EQ(Quarl_CheckKeys(manager), 0) << operation;
        Quarl_Deref(node);
    }

    void add(DdNode* node, const Table& table) {
        Quarl_Ref(node);
        canonical[table.to_string()] = node;
        if (pool.size() < 24) {
            pool.push_back({node, table});
            return;
        }
        Entry& slot = pool[rng() % pool.size()];
        DdNode* old = slot.node;
        slot = {node, table};
        Quarl_RecursiveDeref(manager, old);
        // A released node may be collected and its address reused.
        forgetDead();
    }

    void forgetDead() {
        for (auto it = canonical.begin(); it != canonical.end();) {
            bool live = false;
            for (const Entry& entry : pool) {
                live = live || entry.node == it->second;
            }
            it = live ? std::next(it) : canonical.erase(it);
        }
    }

    const Entry& pick() { return pool[rng() % pool.size()]; }

    unsigned int randomMask() { return (unsigned int)(rng() % ASSIGNMENTS); }

    // A referenced positive cube of the variables in mask.
    DdNode* makeCube(unsigned int mask) {
        DdNode* cube = Quarl_ReadTrue(manager);
        Quarl_Ref(cube);
        for (int i = VARS - 1; i >= 0; i--) {
            if (mask & (1u << i)) {
                DdNode* next = Quarl_bddAnd(manager, cube, vars[i]);
                EXPECT_NE(next, nullptr);
                Quarl_Ref(next);
                Quarl_RecursiveDeref(manager, cube);
                cube = next;
            }
        }
        return cube;
    }

    int lowestIndex(unsigned int supportMask) {
        int deepest = 0;
        for (int i = 0; i < VARS; i++) {
            if (supportMask & (1u << i)) {
                int level = Quarl_ReadPerm(manager, i);
                deepest = level > deepest ? level : deepest;
            }
        }
        return Quarl_ReadInvPerm(manager, deepest);
    }

    void runStep(int operation) {
        const Entry f = pick();
        const Entry g = pick();
        const Entry h = pick();
        DdNode* result = nullptr;
        Table table;
        switch (operation) {
        case 0:
            result = Quarl_bddAnd(manager, f.node, g.node);
            table = f.table & g.table;
            break;
        case 1:
            result = Quarl_bddOr(manager, f.node, g.node);
            table = f.table | g.table;
            break;
        case 2:
            result = Quarl_bddNand(manager, f.node, g.node);
            table = ~(f.table & g.table);
            break;
        case 3:
            result = Quarl_bddNor(manager, f.node, g.node);
            table = ~(f.table | g.table);
            break;
        case 4:
            result = Quarl_bddXor(manager, f.node, g.node);
            table = f.table ^ g.table;
            break;
        case 5:
            result = Quarl_bddXnor(manager, f.node, g.node);
            table = ~(f.table ^ g.table);
            break;
        case 6:
            result = Quarl_bddIte(manager, f.node, g.node, h.node);
            table = (f.table & g.table) | (~f.table & h.table);
            break;
        case 7:
        case 8:
        case 9:
        case 10: {
            unsigned int mask = randomMask();
            DdNode* cube = makeCube(mask);
            if (operation == 7) {
                result = Quarl_bddExistAbstract(manager, f.node, cube);
                table = exists(f.table, mask);
            } else if (operation == 8) {
                result = Quarl_bddUnivAbstract(manager, f.node, cube);
                table = ~exists(~f.table, mask);
            } else if (operation == 9) {
                result = Quarl_bddAndAbstract(manager, f.node, g.node, cube);
                table = exists(f.table & g.table, mask);
            } else {
                result = Quarl_bddAndAbstractLimit(manager, f.node, g.node, cube, 1000000);
                table = exists(f.table & g.table, mask);
            }
            if (result != nullptr) {
                Quarl_Ref(result);
            }
            Quarl_RecursiveDeref(manager, cube);
            if (result != nullptr) {
                Quarl_Deref(result);
            }
            break;
        }
        case 11: {
            int x = (int)(rng() % VARS);
            result = Quarl_bddBooleanDiff(manager, f.node, x);
            table = cofactor(f.table, x, true) ^ cofactor(f.table, x, false);
            break;
        }
        case 12:
            result = Quarl_bddAndLimit(manager, f.node, g.node, 1000000);
            table = f.table & g.table;
            break;
        case 13: {
            EXPECT_EQ(Quarl_bddLeq(manager, f.node, g.node), (f.table & ~g.table).none());
            EXPECT_EQ(Quarl_BddGetLowestVar(manager, f.node), lowestIndex(support(f.table)));
            ASSERT_EQ(Quarl_DebugCheck(manager), 0);
            return;
        }
        default: {
            unsigned int first = randomMask();
            unsigned int second = randomMask();
            DdNode* a = makeCube(first);
            DdNode* b = makeCube(second);
            result = Quarl_bddCubeDiff(manager, a, b);
            table = cubeTable(first & ~second);
            if (result != nullptr) {
                Quarl_Ref(result);
            }
            Quarl_RecursiveDeref(manager, a);
            Quarl_RecursiveDeref(manager, b);
            if (result != nullptr) {
                Quarl_Deref(result);
            }
            break;
        }
        }
        ASSERT_EQ(Quarl_ReadErrorCode(manager), ERROR_NONE);
        check(result, table, std::to_string(operation).c_str());
        add(result, table);
    }

    DecisionDiagramManager* manager = nullptr;
    std::mt19937 rng{20240611u};
    std::vector<DdNode*> vars;
    std::vector<Entry> pool;
    std::map<std::string, DdNode*> canonical;
};

TEST_P(BddOracleTest, EveryOperationMatchesItsTruthTable) {
    add(Quarl_ReadTrue(manager), ~Table());
    add(Quarl_ReadLogicFalse(manager), Table());
    for (int i = 0; i < VARS; i++) {
        add(vars[i], varTable(i));
        add(complement(vars[i]), ~varTable(i));
    }
    testing::internal::CaptureStdout(); // Quarl_CheckKeys reports list lengths
    const int operations = 15;
    for (int step = 0; step < 600 && !HasFatalFailure(); step++) {
        runStep((int)(rng() % operations));
        if (GetParam().autoReorder) {
            Quarl_SetNextReordering(manager, Quarl_ReadKeys(manager) - Quarl_ReadDead(manager) + 8);
        }
        if (step % 100 == 99) {
            (void)quarlGarbageCollect(manager, 1);
            for (const Entry& entry : pool) {
                for (unsigned int a = 0; a < ASSIGNMENTS; a++) {
                    ASSERT_EQ(eval(entry.node, a), (bool)entry.table[a]) << "after collection";
                }
            }
            ASSERT_EQ(Quarl_CheckKeys(manager), 0);
        }
    }
    testing::internal::GetCapturedStdout();
    if (GetParam().autoReorder) {
        EXPECT_GT(Quarl_ReadReorderings(manager), 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Configurations, BddOracleTest,
                         ::testing::Values(OracleConfig{"LibraryTables", 256, 262144, false, false},
                                           OracleConfig{"TinyTables", 8, 16, false, false},
                                           OracleConfig{"ShuffledOrder", 8, 64, true, false},
                                           OracleConfig{"AutomaticReordering", 8, 64, true, true}),
                         [](const ::testing::TestParamInfo<OracleConfig>& info) {
                             return info.param.name;
                         });

} // namespace
} // namespace quarl_test
