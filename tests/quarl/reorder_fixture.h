// A manager with twelve variables and random functions over them whose truth
// tables are checked after each reordering step.
#ifndef TESTS_QUARL_REORDER_FIXTURE_H
#define TESTS_QUARL_REORDER_FIXTURE_H

#include "tests/quarl/quarl_fixture.h"

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace quarl_test {

const int WIDE = 12;
const unsigned int WIDE_ASSIGNMENTS = 1u << WIDE;
using WideTable = std::vector<bool>;

struct Held {
    DdNode* node;
    WideTable table;
};

class ReorderTest : public QuarlTest {
protected:
    void SetUp() override {
        QuarlTest::SetUp();
        err = tmpfile();
        Quarl_SetStderr(manager, err);
        for (int i = 0; i < WIDE; i++) {
            var(i);
        }
    }
    void TearDown() override {
        for (Held& held : functions) {
            release(held.node);
        }
        functions.clear();
        EXPECT_EQ(Quarl_CheckZeroRef(manager), 0);
        Quarl_SetStderr(manager, stderr);
        fclose(err);
        QuarlTest::TearDown();
    }

    bool eval(DdNode* f, unsigned int a) {
        while (!quarlIsConstant(f)) {
            DdNode* node = regular(f);
            DdNode* child = ((a >> node->index) & 1) ? node->then_child : node->else_child;
            f = complement_if(child, is_complement(f));
        }
        return f == one();
    }

    // Random functions built from random clauses and sums, so that the
    // variables interact in an order-dependent way.
    void buildFunctions(int count) {
        for (int k = 0; k < count; k++) {
            DdNode* f = keep(one());
            for (int c = 0; c < 4; c++) {
                DdNode* clause = keep(zero());
                for (int l = 0; l < 3; l++) {
                    DdNode* literal = complement_if(var((int)(rng() % WIDE)), rng() & 1);
                    DdNode* next = keep(Quarl_bddOr(manager, clause, literal));
                    release(clause);
                    clause = next;
                }
                DdNode* pairXor =
                    keep(Quarl_bddXor(manager, var((int)(rng() % WIDE)), var((int)(rng() % WIDE))));
                DdNode* mixed =
                    keep(Quarl_bddIte(manager, var((int)(rng() % WIDE)), clause, pairXor));
                release(clause);
                release(pairXor);
                DdNode* next = keep(Quarl_bddAnd(manager, f, complement_if(mixed, c & 1)));
                release(f);
                release(mixed);
                f = next;
            }
            WideTable table(WIDE_ASSIGNMENTS);
            for (unsigned int a = 0; a < WIDE_ASSIGNMENTS; a++) {
                table[a] = eval(f, a);
            }
            functions.push_back({f, table});
        }
    }

    // Every function keeps its table and the manager stays consistent.
    void verify(const std::string& step) {
        for (const Held& held : functions) {
            for (unsigned int a = 0; a < WIDE_ASSIGNMENTS; a += 7) {
                ASSERT_EQ(eval(held.node, a), (bool)held.table[a]) << step;
            }
        }
        ASSERT_EQ(Quarl_DebugCheck(manager), 0) << step;
        ASSERT_EQ(checkKeysQuietly(manager), 0) << step;
    }

    std::vector<int> order() {
        std::vector<int> levels;
        for (int level = 0; level < Quarl_ReadSize(manager); level++) {
            levels.push_back(Quarl_ReadInvPerm(manager, level));
        }
        return levels;
    }

    int live() { return quarlLiveSize(manager); }

    FILE* err = nullptr;
    std::mt19937 rng{5u};
    std::vector<Held> functions;
};

} // namespace quarl_test

#endif
