/*
 * Computes a Boolean expression tree by recursion, turning each connective into the matching C++
 * operator and looking any other node up as a bit in the map, where a missing bit records a test
 * failure and counts as false.
 */
#ifndef TESTS_CORE_ENC_BIT_EVAL_H
#define TESTS_CORE_ENC_BIT_EVAL_H

// The value of a Boolean expression over bits under an assignment of the bits (absent bits are
// false and fail the test).

#include "core/node/node.h"

#include <gtest/gtest.h>

#include <map>

namespace enc_test {

inline bool evaluate_bits(node_ptr e, const std::map<node_ptr, bool>& bits) {
    switch (node_get_type(e)) {
    case TRUE:
        return true;
    case FALSE:
        return false;
    case NOT:
        return !evaluate_bits(car(e), bits);
    case AND:
        return evaluate_bits(car(e), bits) && evaluate_bits(cdr(e), bits);
    case OR:
        return evaluate_bits(car(e), bits) || evaluate_bits(cdr(e), bits);
    case IMPLIES:
        return !evaluate_bits(car(e), bits) || evaluate_bits(cdr(e), bits);
    case IFF:
        return evaluate_bits(car(e), bits) == evaluate_bits(cdr(e), bits);
    case XOR:
        return evaluate_bits(car(e), bits) != evaluate_bits(cdr(e), bits);
    case IFTHENELSE:
    case CASE:
        // The condition and the then-branch sit together under car, the else-branch under cdr.
        // Only the chosen branch is evaluated, so bits found only in the other one need no value.
        return evaluate_bits(car(car(e)), bits) ? evaluate_bits(cdr(car(e)), bits)
                                                : evaluate_bits(cdr(e), bits);
    default: {
        auto found = bits.find(e);
        EXPECT_TRUE(found != bits.end()) << "a bit without a value";
        return found != bits.end() && found->second;
    }
    }
}

} // namespace enc_test

#endif
