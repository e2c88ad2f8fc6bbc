#ifndef CORE_LTL_LTL2SMV_LTL2SMV_H
#define CORE_LTL_LTL2SMV_LTL2SMV_H

// Translation of an LTL formula with future and past operators into a tableau module: Boolean
// variables and definitions that track the temporal subformulas along a path, transition
// constraints that keep them consistent, and justice constraints that force every eventuality to
// be fulfilled. Composed with a model, a fair path of the product is a path of the model on
// which the formula holds.
//
// Names of spec n are prefix, n, suffix and a running counter ("LTL_0_SPECF_0", ...); the
// module is named module prefix and n ("ltl_spec_0"). The operators V and T are refused through
// the error manager.

#include "core/utils/handles.h"

// The module with one JUSTICE per eventuality.
node_ptr ltl2smv(BrannocEnv_ptr env, unsigned int spec_number, node_ptr formula);
// The module with all eventualities folded into one JUSTICE.
node_ptr ltl2smv_single_justice(BrannocEnv_ptr env, unsigned int spec_number, node_ptr formula);
// Null texts take the defaults "LTL_", "_SPECF_" and "ltl_spec_".
node_ptr ltl2smv_core(BrannocEnv_ptr env, unsigned int spec_number, node_ptr formula,
                      bool single_justice, const char* prefix, const char* suffix,
                      const char* module_prefix);

#endif
