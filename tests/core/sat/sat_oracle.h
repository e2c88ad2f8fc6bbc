#ifndef TESTS_CORE_SAT_SAT_ORACLE_H
#define TESTS_CORE_SAT_SAT_ORACLE_H

// CNFs made by hand for the solvers, and the brute-force answer over up to 12 variables.

#include "core/be/be.h"
#include "quarl/mm.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>

namespace sat_oracle {

using Clause = std::vector<int>;

// A non-constant CNF of the clauses (formula literal 1 unless given).
inline Be_Cnf_ptr make_cnf(const std::vector<Clause>& clauses, int literal = 1) {
    Be_Cnf_ptr cnf = Be_Cnf_Create(nullptr);
    for (const Clause& c : clauses) {
        int* array = (int*)MMalloc(sizeof(int) * (c.size() + 1));
        for (size_t i = 0; i < c.size(); ++i) {
            array[i] = c[i];
        }
        array[c.size()] = 0;
        Slist_push(Be_Cnf_GetClausesList(cnf), array);
    }
    Be_Cnf_SetFormulaLiteral(cnf, literal);
    return cnf;
}

// The CNFs of the constants: no clause (true) or the empty clause (false), literal INT_MAX.
inline Be_Cnf_ptr constant_cnf(bool value) {
    return make_cnf(value ? std::vector<Clause>{} : std::vector<Clause>{Clause{}}, INT_MAX);
}

inline std::vector<int> literals_of(Slist_ptr list) {
    std::vector<int> literals;
    for (Siter it = Slist_first(list); !Siter_is_end(it); it = Siter_next(it)) {
        literals.push_back((int)(intptr_t)Siter_element(it));
    }
    return literals;
}

inline bool satisfies(unsigned assignment, const Clause& c) {
    for (int literal : c) {
        const bool value = ((assignment >> (std::abs(literal) - 1)) & 1) != 0;
        if (value == (literal > 0)) {
            return true;
        }
    }
    return false;
}

// Whether some assignment of variables 1 .. count satisfies every clause.
inline bool satisfiable(const std::vector<Clause>& clauses, int count) {
    for (unsigned a = 0; a < (1u << count); ++a) {
        bool all = true;
        for (const Clause& c : clauses) {
            if (!satisfies(a, c)) {
                all = false;
                break;
            }
        }
        if (all) {
            return true;
        }
    }
    return false;
}

// A model as a set of literals satisfies a clause when it holds one of its literals.
inline bool model_satisfies(const std::set<int>& model, const Clause& c) {
    for (int literal : c) {
        if (model.count(literal) != 0) {
            return true;
        }
    }
    return false;
}

} // namespace sat_oracle

#endif
