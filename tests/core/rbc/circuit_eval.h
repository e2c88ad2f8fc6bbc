#ifndef TESTS_CORE_RBC_CIRCUIT_EVAL_H
#define TESTS_CORE_RBC_CIRCUIT_EVAL_H

// The value of a circuit computed over its vertices, in Booleans or in bit sets (a value per
// assignment), with an explicit work list: each shared vertex once, chains of any length.

#include "core/rbc/rbc.h"

#include <bitset>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace circuit_eval {

inline bool complement(bool b) {
    return !b;
}

template <size_t N> std::bitset<N> complement(const std::bitset<N>& b) {
    return ~b;
}

inline bool both(bool a, bool b) {
    return a && b;
}

template <size_t N> std::bitset<N> both(const std::bitset<N>& a, const std::bitset<N>& b) {
    return a & b;
}

inline bool either(bool a, bool b) {
    return a || b;
}

template <size_t N> std::bitset<N> either(const std::bitset<N>& a, const std::bitset<N>& b) {
    return a | b;
}

// variable(index) gives a variable's value, top the constant's.
template <typename Value>
Value circuit_value(Rbc_ptr f, const std::function<Value(int)>& variable, const Value& top) {
    std::map<Rbc_t*, Value> done;
    std::vector<Rbc_t*> work = {Dag_VertexGetRef(f)};
    while (!work.empty()) {
        Rbc_t* v = work.back();
        if (done.count(v) != 0) {
            work.pop_back();
            continue;
        }
        bool ready = true;
        for (unsigned i = 0; i < v->sonCount; ++i) {
            Rbc_t* son = Dag_VertexGetRef(v->sons[i]);
            if (done.count(son) == 0) {
                work.push_back(son);
                ready = false;
            }
        }
        if (!ready) {
            continue;
        }
        work.pop_back();
        auto son = [&](unsigned i) {
            const Value value = done[Dag_VertexGetRef(v->sons[i])];
            return Dag_VertexIsSet(v->sons[i]) ? complement(value) : value;
        };
        Value value = top;
        switch (v->symbol) {
        case RBCVAR:
            value = variable(Rbc_GetVarIndex(v));
            break;
        case RBCAND:
            value = both(son(0), son(1));
            break;
        case RBCIFF:
            value = complement(Value(son(0) ^ son(1)));
            break;
        case RBCITE:
            value = either(both(son(0), son(1)), both(complement(son(0)), son(2)));
            break;
        default: // the constant
            break;
        }
        done[v] = value;
    }
    const Value value = done[Dag_VertexGetRef(f)];
    return Dag_VertexIsSet(f) ? complement(value) : value;
}

// The value under an assignment of variable indices (absent ones are false).
inline bool circuit_value_under(Rbc_ptr f, const std::map<int, bool>& assignment) {
    std::function<bool(int)> variable = [&assignment](int index) {
        auto it = assignment.find(index);
        return it != assignment.end() && it->second;
    };
    return circuit_value<bool>(f, variable, true);
}

} // namespace circuit_eval

#endif
