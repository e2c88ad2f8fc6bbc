#ifndef ADDONS_SRC_ADDONS_ZENTROV_BMC_ZENT_BMC_TABLEAU_H
#define ADDONS_SRC_ADDONS_ZENTROV_BMC_ZENT_BMC_TABLEAU_H

// The bounded tableau of a future-time LTL formula in negation normal form, as a timed formula
// over a path of bound k with no loop, a loop back to l, or any loop (the loop-back markers of
// the SAT-based checker). Tableaux at a time are memoised process-wide until
// zent_bmc_quit_tableau_memoization.

#include "addons/src/addons/zentrov/enc/ZentEnc.h"
#include "core/utils/handles.h"

node_ptr ZentBmcInt_Tableau_GetAtTime(ZentEnc_ptr enc, node_ptr formula, int time, int k, int l);
node_ptr ZentBmc_Tableau_GetLtlTableau(SexpFsm_ptr fsm, ZentEnc_ptr enc, node_ptr formula, int k,
                                       int l);
// Null when the formula is not pure future or the past tableau is forced.
node_ptr ZentBmc_Tableau_GetNoLoop(ZentEnc_ptr enc, SexpFsm_ptr fsm, node_ptr formula, int k);
node_ptr ZentBmc_Tableau_GetSingleLoop(ZentEnc_ptr enc, SexpFsm_ptr fsm, node_ptr formula, int k,
                                       int l);
node_ptr ZentBmc_Tableau_GetAllLoops(ZentEnc_ptr enc, SexpFsm_ptr fsm, node_ptr formula, int k,
                                     int first_loopback);
node_ptr ZentBmc_Tableau_GetAllLoopsDepth1(ZentEnc_ptr enc, SexpFsm_ptr fsm, node_ptr formula,
                                           int k);
// The non-frozen state variables equal at l and at k.
node_ptr ZentBmc_Tableau_GetLoopCondition(ZentEnc_ptr enc, SexpFsm_ptr fsm, int k, int l);

#endif
