#ifndef CORE_MC_MC_ELFWD_H
#define CORE_MC_MC_ELFWD_H

// The library options that forward Emerson-Lei needs, selected by the bits of a mask: 1
// "forward_search" on, 2 "ltl_tableau_forward_search" on, 4 "use_reachable_states" on, 8
// "counter_examples" off. A forward check saves and sets them before and restores them after.

#include "core/utils/handles.h"

enum BddElfwdOption {
    BDD_ELFWD_OPT_FORWARD_SEARCH = 1,
    BDD_ELFWD_OPT_LTL_TABLEAU_FORWARD_SEARCH = 2,
    BDD_ELFWD_OPT_USE_REACHABLE_STATES = 4,
    BDD_ELFWD_OPT_COUNTER_EXAMPLES = 8,
    BDD_ELFWD_OPT_ALL = 15,
};

// The options' saved values, one per bit in bit order.
typedef struct BddElfwdSavedOptions_TAG* BddElfwdSavedOptions_ptr;

// Whether every selected option is as required; each one that is not is named on the error
// stream when print_errors is set.
bool Bdd_elfwd_check_options(BrannocEnv_ptr env, unsigned int mask, bool print_errors);
// Saves the selected options and sets them as required (with a note on the error stream when
// some were not and the verbosity is above 0); the caller owns the saved values.
BddElfwdSavedOptions_ptr Bdd_elfwd_check_set_and_save_options(BrannocEnv_ptr env,
                                                              unsigned int mask);
// Sets the selected options back and frees the saved values.
void Bdd_elfwd_restore_options(BrannocEnv_ptr env, unsigned int mask,
                               BddElfwdSavedOptions_ptr saved);

#endif
