#ifndef CORE_WFF_WFF_PRIVATE_H
#define CORE_WFF_WFF_PRIVATE_H

// The environment's memo of negation normal forms: CONS(formula, polarity) -> normal form, with
// polarity 1 positive and 0 negative stored as the child word.
#define WFF_NNF_HASH "ewnh"

#include "core/node/node_types.h"

// NUMBER and the word, fractional, real and exponential literals.
inline bool wff_is_number_literal(int type) {
    return type == NUMBER || (type >= NUMBER_UNSIGNED_WORD && type <= NUMBER_EXP);
}

// The atoms of a formula in negation normal form: symbols, relations and set membership.
inline bool wff_is_atom(int type) {
    switch (type) {
    case ARRAY:
    case EQUAL:
    case NOTEQUAL:
    case LT:
    case GT:
    case LE:
    case GE:
    case SETIN:
    case DOT:
    case BIT:
        return true;
    default:
        return false;
    }
}

#endif
