#ifndef CORE_BMC_BMC_UTILS_H
#define CORE_BMC_BMC_UTILS_H

// Operations that the bounded model checker's algorithms share.

#include "core/utils/handles.h"

// A new CONS list of the members of a fairness list that are propositional, in list order (the
// formulas are shared). Above verbosity 0 the logger is warned of the positions of the others.
node_ptr Bmc_CheckFairnessListForPropositionalFormulae(BrannocEnv_ptr env, node_ptr wffList);

#endif
