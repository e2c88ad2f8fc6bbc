#ifndef CORE_WFF_WFF_PRIVATE_H
#define CORE_WFF_WFF_PRIVATE_H

// The environment's memo of negation normal forms: CONS(formula, polarity) -> normal form, with
// polarity 1 positive and 0 negative stored as the child word.
#define WFF_NNF_HASH "ewnh"

#endif
