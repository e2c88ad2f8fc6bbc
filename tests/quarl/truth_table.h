// Truth tables over eight variables: the oracle of the decision-diagram
// tests. Bit a of a table is the value under the assignment whose bit i is
// variable i.
#ifndef TESTS_QUARL_TRUTH_TABLE_H
#define TESTS_QUARL_TRUTH_TABLE_H

#include "quarl/quarl_int.h"

#include <array>
#include <bitset>
#include <random>

namespace quarl_test {

const int VARS = 8;
const unsigned int ASSIGNMENTS = 1u << VARS;
using Table = std::bitset<ASSIGNMENTS>;

inline Table varTable(int index) {
    Table table;
    for (unsigned int a = 0; a < ASSIGNMENTS; a++) {
        table[a] = (a >> index) & 1;
    }
    return table;
}

// The assignment a with variable index set to value.
inline unsigned int setBit(unsigned int a, int index, bool value) {
    return value ? (a | (1u << index)) : (a & ~(1u << index));
}

inline Table cofactor(const Table& f, int index, bool value) {
    Table result;
    for (unsigned int a = 0; a < ASSIGNMENTS; a++) {
        result[a] = f[setBit(a, index, value)];
    }
    return result;
}

inline Table exists(Table f, unsigned int mask) {
    for (int i = 0; i < VARS; i++) {
        if (mask & (1u << i)) {
            f = cofactor(f, i, false) | cofactor(f, i, true);
        }
    }
    return f;
}

// The conjunction of the variables in mask.
inline Table cubeTable(unsigned int mask) {
    Table table;
    table.set();
    for (int i = 0; i < VARS; i++) {
        if (mask & (1u << i)) {
            table &= varTable(i);
        }
    }
    return table;
}

inline unsigned int support(const Table& f) {
    unsigned int mask = 0;
    for (int i = 0; i < VARS; i++) {
        if (cofactor(f, i, false) != cofactor(f, i, true)) {
            mask |= 1u << i;
        }
    }
    return mask;
}

// A random table that depends on a random subset of the variables.
inline Table randomTable(std::mt19937& rng) {
    unsigned int mask = rng() % ASSIGNMENTS;
    std::array<bool, ASSIGNMENTS> values;
    for (unsigned int a = 0; a < ASSIGNMENTS; a++) {
        values[a] = rng() & 1;
    }
    Table table;
    for (unsigned int a = 0; a < ASSIGNMENTS; a++) {
        table[a] = values[a & mask];
    }
    return table;
}

inline bool evalBdd(DecisionDiagramManager* manager, DdNode* f, unsigned int assignment) {
    while (!quarlIsConstant(f)) {
        DdNode* node = regular(f);
        DdNode* child = ((assignment >> node->index) & 1) ? node->then_child : node->else_child;
        f = complement_if(child, is_complement(f));
    }
    return f == Quarl_ReadTrue(manager);
}

inline Table tableOf(DecisionDiagramManager* manager, DdNode* f) {
    Table table;
    for (unsigned int a = 0; a < ASSIGNMENTS; a++) {
        table[a] = evalBdd(manager, f, a);
    }
    return table;
}

// The referenced BDD of a table, by expansion on the variables in order.
inline DdNode* bddOf(DecisionDiagramManager* manager, const Table& table, int index = 0) {
    if (table.none() || table.all()) {
        DdNode* leaf = table.all() ? Quarl_ReadTrue(manager) : Quarl_ReadLogicFalse(manager);
        Quarl_Ref(leaf);
        return leaf;
    }
    DdNode* high = bddOf(manager, cofactor(table, index, true), index + 1);
    DdNode* low = bddOf(manager, cofactor(table, index, false), index + 1);
    DdNode* result = Quarl_bddIte(manager, Quarl_bddIthVar(manager, index), high, low);
    Quarl_Ref(result);
    Quarl_RecursiveDeref(manager, high);
    Quarl_RecursiveDeref(manager, low);
    return result;
}

} // namespace quarl_test

#endif
