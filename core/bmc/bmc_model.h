#ifndef CORE_BMC_BMC_MODEL_H
#define CORE_BMC_BMC_MODEL_H

// The pieces of bounded problems built from a BE machine: initial condition, invariant and
// transition relation at a time, unrollings, paths, the fairness of a lasso, and the problems
// of the non-incremental invariant check. X[t] is the untimed BE X at time t.

#include "core/be/be.h"
#include "core/fsm/be/BeFsm.h"
#include "core/utils/handles.h"

// (INIT and INVAR)[0], (INIT and INVAR)[i].
be_ptr Bmc_Model_GetInit0(const BeFsm_ptr be_fsm);
be_ptr Bmc_Model_GetInitI(const BeFsm_ptr be_fsm, const int i);
be_ptr Bmc_Model_GetInvarAtTime(const BeFsm_ptr be_fsm, const int time);
be_ptr Bmc_Model_GetTransAtTime(const BeFsm_ptr be_fsm, const int time);
// The conjunction over t = j .. k - 1 of (TRANS and INVAR and next(INVAR))[t]; true when k <= j.
be_ptr Bmc_Model_GetUnrolling(const BeFsm_ptr be_fsm, const int j, const int k);
be_ptr Bmc_Model_GetPathNoInit(const BeFsm_ptr be_fsm, const int k);
be_ptr Bmc_Model_GetPathWithInit(const BeFsm_ptr be_fsm, const int k);
// True without justice; false without a loop; else every justice BE somewhere in l .. k - 1.
be_ptr Bmc_Model_GetFairness(const BeFsm_ptr be_fsm, const int k, const int l);
// INVAR[0] for i = 0, else (TRANS[i - 1] and INVAR[i]) and P[i - 1].
be_ptr Bmc_Model_Invar_Dual_forward_unrolling(const BeFsm_ptr be_fsm, const be_ptr invar, int i);

// The property is a Boolean library expression.
be_ptr Bmc_Gen_InvarBaseStep(const BeFsm_ptr be_fsm, const node_ptr wff);
be_ptr Bmc_Gen_InvarInductStep(const BeFsm_ptr be_fsm, const node_ptr wff);
// not (base and step).
be_ptr Bmc_Gen_InvarProblem(const BeFsm_ptr be_fsm, const node_ptr wff);
be_ptr Bmc_Gen_UnrollingFragment(const BeFsm_ptr be_fsm, const int i);

#endif
