#ifndef ADDONS_SRC_ADDONS_ZENTROV_BMC_ZENT_BMC_UTILS_H
#define ADDONS_SRC_ADDONS_ZENTROV_BMC_ZENT_BMC_UTILS_H

// Services of SMT-based bounded model checking: encoders that see the Boolean encoding's
// variables, the pure-future test, negation normal form and a listing of theory lemmas.

#include "addons/src/addons/zentrov/enc/ZentEnc.h"
#include "core/utils/handles.h"

ZentEnc_ptr zent_bmc_new_encoder_ext(BddEnc_ptr bdd_enc, bool interpolation,
                                     const char* const (*pairs)[2]);
ZentEnc_ptr zent_bmc_new_encoder(BddEnc_ptr bdd_enc);
bool Zent_Bmc_Utils_is_pure_future(node_ptr formula);
node_ptr zent_bmc_make_nnf(SymbTable_ptr symb_table, node_ptr formula);
// Prints the lemmas (a CONS list of timed expressions) grouped by time span.
void zent_bmc_print_theory_lemmas(SymbTable_ptr symb_table, node_ptr lemmas, int max_time_span);
// Builds a trace of the FSM's symbols from the solver's model over times 0 to k and registers it
// with the trace manager; returns its index.
int Zent_Bmc_Utils_extract_register_trace(SexpFsm_ptr fsm, ZentEnc_ptr enc, int type,
                                          const char* description, int k);

#endif
