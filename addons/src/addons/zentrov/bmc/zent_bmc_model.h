#ifndef ADDONS_SRC_ADDONS_ZENTROV_BMC_ZENT_BMC_MODEL_H
#define ADDONS_SRC_ADDONS_ZENTROV_BMC_ZENT_BMC_MODEL_H

// Timed formulas of SMT bounded model checking: an untimed formula at time t is ATTIME(f, t).
// The model pieces come from the s-expression FSM, with the bit masks of the scalar variables
// that the Boolean encoding represents by several bits.

#include "addons/src/addons/zentrov/enc/ZentEnc.h"
#include "core/utils/handles.h"
#include "core/wff/expr_mgr.h"

node_ptr ZentBmc_untimed_expr_to_time(ExprMgr_ptr exprs, node_ptr expr, int time);
node_ptr ZentBmc_shift_curr_to_next(ExprMgr_ptr exprs, node_ptr expr);
// The conjunction (disjunction) of expr at every time from first to last; TRUE (FALSE) when
// last < first.
node_ptr ZentBmc_untimed_to_timed_and_interval(ExprMgr_ptr exprs, node_ptr expr, int first,
                                               int last);
node_ptr ZentBmc_untimed_to_timed_or_interval(ExprMgr_ptr exprs, node_ptr expr, int first,
                                              int last);

node_ptr ZentBmc_Model_GetInit0(ZentEnc_ptr enc, SexpFsm_ptr fsm);
node_ptr ZentBmc_Model_GetInitI(ZentEnc_ptr enc, SexpFsm_ptr fsm, int i);
node_ptr ZentBmc_Model_GetInvarAtTime(ZentEnc_ptr enc, SexpFsm_ptr fsm, int i);
node_ptr ZentBmc_Model_GetTransAtTime(ZentEnc_ptr enc, SexpFsm_ptr fsm, int i);
node_ptr ZentBmc_Model_GetUnrolling(ZentEnc_ptr enc, SexpFsm_ptr fsm, int j, int k);
node_ptr ZentBmc_Model_GetPathNoInit(ZentEnc_ptr enc, SexpFsm_ptr fsm, int k);
node_ptr ZentBmc_Model_GetPathWithInit(ZentEnc_ptr enc, SexpFsm_ptr fsm, int k);
// The fairness of a loop from k back to l: TRUE without JUSTICE, else FALSE for no loop-back.
node_ptr ZentBmc_Model_GetFairness(ZentEnc_ptr enc, SexpFsm_ptr fsm, int k, int l);
// A new list of the FSM's state variables in the FSM's order.
NodeList_ptr Zent_Bmc_Model_GetStateVars(ZentEnc_ptr enc, SexpFsm_ptr fsm);

// The expression manager of the encoder's environment.
ExprMgr_ptr zent_bmc_exprs(ZentEnc_ptr enc);

#endif
