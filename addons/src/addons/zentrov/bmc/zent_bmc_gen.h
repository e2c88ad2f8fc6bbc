#ifndef ADDONS_SRC_ADDONS_ZENTROV_BMC_ZENT_BMC_GEN_H
#define ADDONS_SRC_ADDONS_ZENTROV_BMC_ZENT_BMC_GEN_H

// The timed formulas that SMT bounded model checking asserts: invariant problems (base and
// induction, simple paths, falsification windows, incremental, dual and zig-zag unrollings),
// fair paths, LTL problems from the tableau and SERE matches over time intervals.

#include "addons/src/addons/zentrov/enc/ZentEnc.h"
#include "core/utils/handles.h"

node_ptr ZentBmc_Gen_InvarBaseStep(ZentEnc_ptr enc, SexpFsm_ptr fsm, node_ptr invar);
node_ptr ZentBmc_Gen_InvarInductStep(ZentEnc_ptr enc, SexpFsm_ptr fsm, node_ptr invar);
node_ptr ZentBmc_Gen_InvarProblem(ZentEnc_ptr enc, SexpFsm_ptr fsm, node_ptr invar);
// Returns the step problem; extra may be null.
node_ptr ZentBmc_Gen_InvarProblem_EenSorensson(SexpFsm_ptr fsm, ZentEnc_ptr enc, node_ptr invar,
                                               int k, node_ptr* base, node_ptr* step,
                                               node_ptr* extra);
node_ptr Zent_Bmc_Gen_InvarProblem_Falsification(ZentEnc_ptr enc, SexpFsm_ptr fsm, node_ptr invar,
                                                 int i, int k);
node_ptr Zent_Bmc_Gen_InvarProblem_Falsification_incremental(ZentEnc_ptr enc, SexpFsm_ptr fsm,
                                                             node_ptr invar, int t);
node_ptr Zent_Bmc_Gen_InvarProblem_Dual_base(ZentEnc_ptr enc, SexpFsm_ptr fsm, node_ptr invar,
                                             int t);
node_ptr Zent_Bmc_Gen_unrolling_fragment(ZentEnc_ptr enc, SexpFsm_ptr fsm, int t);
node_ptr Zent_Bmc_Gen_InvarProblem_Zigzag_base_init(ZentEnc_ptr enc, SexpFsm_ptr fsm);
node_ptr Zent_Bmc_Gen_InvarProblem_Zigzag_common(ZentEnc_ptr enc, SexpFsm_ptr fsm, node_ptr invar,
                                                 int t);
node_ptr Zent_Bmc_Gen_InvarProblem_Zigzag_uniqueness(ZentEnc_ptr enc, SexpFsm_ptr fsm,
                                                     node_ptr invar, int k);
node_ptr Zent_Bmc_Gen_InvarProblem_Dual_step(ZentEnc_ptr enc, SexpFsm_ptr fsm, node_ptr invar,
                                             int k);

node_ptr ZentBmc_GetLoopCondition(SymbTable_ptr symb_table, NodeList_ptr vars, int k, int l);
node_ptr ZentBmc_Gen_FP(SexpFsm_ptr fsm, ZentEnc_ptr enc, int k, node_ptr* out);

node_ptr Zent_Bmc_Gen_LtlProblem(SexpFsm_ptr fsm, ZentEnc_ptr enc, node_ptr ltl, int k, int l);
node_ptr Zent_Bmc_Gen_LtlProblem_nopath(SexpFsm_ptr fsm, ZentEnc_ptr enc, node_ptr ltl, int k,
                                        int l);
node_ptr Zent_Bmc_Gen_LtlProblem_unrolling_step(ZentEnc_ptr enc, SexpFsm_ptr fsm, node_ptr ignored,
                                                int t);
node_ptr Zent_Bmc_Gen_SereProblem(ZentEnc_ptr enc, SexpFsm_ptr fsm, node_ptr sere, node_ptr final,
                                  int k);
// Holds when the SERE matches exactly the steps start up to stop on a path of bound k; null for
// a SERE form that is not supported.
node_ptr Zent_Bmc_Gen_SereSat(BrannocEnv_ptr env, node_ptr sere, int k, int start, int stop);
// TWODOTS(NUMBER min, NUMBER max), max -1 for unbounded; null (with a message on the error
// stream) for a SERE it cannot measure. Memoised until zent_bmc_quit_sere_range_memoization.
node_ptr zent_bmc_gen_seresat_range_compute(BrannocEnv_ptr env, node_ptr sere);

#endif
