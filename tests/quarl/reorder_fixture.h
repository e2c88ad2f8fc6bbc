// A manager with twelve variables and random functions over them whose truth
// tables are checked after each reordering step.
#ifndef TESTS_QUARL_REORDER_FIXTURE_H
#define TESTS_QUARL_REORDER_FIXTURE_H

#include "tests/quarl/quarl_fixture.h"
#include "tests/quarl/truth_table.h"

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace quarl_test {

// After linear sifting and a collection: the reference count of every node is
// the number of its live parents, plus one per handle and per projection
// diagram it is the root of, so nothing else holds one. The problems found,
// or "".
inline std::string projectionsHoldEverything(DecisionDiagramManager* manager,
                                             const std::vector<DdNode*>& handles = {}) {
    (void)quarlGarbageCollect(manager, 0);
    std::map<DdNode*, unsigned int> parents;
    for (DdNode* handle : handles) {
        parents[regular(handle)]++;
    }
    // The manager holds each projection diagram, whatever its top variable.
    for (int i = 0; i < manager->size; i++) {
        parents[manager->vars[i]]++;
    }
    auto forEachNode = [&](auto visit) {
        for (int level = 0; level < manager->size; level++) {
            UniqueSubtable* subtable = &manager->subtables[level];
            for (unsigned int j = 0; j < subtable->slots; j++) {
                for (DdNode* node = subtable->buckets[j]; node != &manager->chain_end;
                     node = node->next) {
                    visit(level, node);
                }
            }
        }
    };
    forEachNode([&](int, DdNode* node) {
        if (node->ref_count == 0) {
            return;
        }
        parents[node->then_child]++;
        parents[regular(node->else_child)]++;
    });
    std::string problems;
    forEachNode([&](int level, DdNode* node) {
        unsigned int expected = parents[node];
        if (node->ref_count != expected) {
            problems += "level " + std::to_string(level) + " ref " +
                        std::to_string(node->ref_count) + " expected " + std::to_string(expected) +
                        "\n";
        }
    });
    return problems;
}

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
        if (linearBasis) {
            EXPECT_EQ(projectionsHoldEverything(manager), "");
        } else {
            EXPECT_EQ(Quarl_CheckZeroRef(manager), 0);
        }
        Quarl_SetStderr(manager, stderr);
        fclose(err);
        QuarlTest::TearDown();
    }

    bool eval(DdNode* f, unsigned int a) { return evalBdd(manager, f, a); }

    // Random functions built from random clauses and sums, so that the
    // variables interact in an order-dependent way.
    void buildFunctions(int count) {
        for (int k = 0; k < count; k++) {
            DdNode* f = keep(one());
            for (int c = 0; c < 4; c++) {
                DdNode* clause = keep(zero());
                for (int l = 0; l < 3; l++) {
                    int index = (int)(rng() % WIDE);
                    bool negated = rng() & 1;
                    DdNode* literal = complement_if(var(index), negated);
                    DdNode* next = keep(Quarl_bddOr(manager, clause, literal));
                    release(clause);
                    clause = next;
                }
                int left = (int)(rng() % WIDE);
                int right = (int)(rng() % WIDE);
                DdNode* pairXor = keep(Quarl_bddXor(manager, var(left), var(right)));
                int condition = (int)(rng() % WIDE);
                DdNode* mixed = keep(Quarl_bddIte(manager, var(condition), clause, pairXor));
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

    // The assignment of the original variables that the projection diagrams
    // give under the assignment a of the diagram variables; a itself unless
    // linear sifting changed the basis.
    unsigned int basis(unsigned int a) {
        unsigned int b = 0;
        for (int i = 0; i < WIDE; i++) {
            b |= (unsigned int)eval(manager->vars[i], a) << i;
        }
        return b;
    }

    // Every function keeps its table and the manager stays consistent. After
    // linear sifting a function at a equals its table at basis(a), and row i
    // of the transformation matrix gives diagram variable i as an exclusive
    // or of original variables, up to a constant: the inverse of basis.
    void verify(const std::string& step) {
        for (unsigned int a = 0; a < WIDE_ASSIGNMENTS; a += 7) {
            unsigned int b = basis(a);
            if (!linearBasis) {
                ASSERT_EQ(b, a) << step;
            }
            for (const Held& held : functions) {
                ASSERT_EQ(eval(held.node, a), (bool)held.table[b]) << step;
            }
        }
        if (linearBasis && manager->linear_matrix != nullptr) {
            unsigned int constant = basis(0);
            for (unsigned int a = 0; a < WIDE_ASSIGNMENTS; a += 5) {
                unsigned int original = basis(a) ^ constant;
                for (int row = 0; row < WIDE; row++) {
                    int parity = 0;
                    for (int column = 0; column < WIDE; column++) {
                        parity ^= Quarl_ReadLinear(manager, row, column) &
                                  (int)((original >> column) & 1);
                    }
                    ASSERT_EQ(parity, (int)((a >> row) & 1)) << step << " row " << row;
                }
            }
        }
        ASSERT_EQ(Quarl_DebugCheck(manager), 0) << step;
        if (linearBasis) {
            std::vector<DdNode*> handles;
            for (const Held& held : functions) {
                handles.push_back(held.node);
            }
            ASSERT_EQ(projectionsHoldEverything(manager, handles), "") << step;
        }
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
    bool linearBasis = false;
    std::mt19937 rng{5u};
    std::vector<Held> functions;
};

} // namespace quarl_test

#endif
