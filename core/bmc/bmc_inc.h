#ifndef CORE_BMC_BMC_INC_H
#define CORE_BMC_BMC_INC_H

// Incremental SAT-based bounded model checking: one solver (two for Dual) kept across bounds.
// What must hold for every later question goes into the solver's permanent group, what must be
// withdrawn into a volatile group destroyed afterwards. Each procedure answers 0, or 1 when no
// incremental solver is available (Dual also when the backward closure meets input variables).

#include "core/be/be.h"
#include "core/enc/be/BeEnc.h"
#include "core/fsm/be/BeFsm.h"
#include "core/sat/SatIncSolver.h"
#include "core/utils/handles.h"

#define BMC_DUAL_BACKWARD 0
#define BMC_DUAL_FORWARD 1

// Bounds 0 .. k (only k when must_inc_length is false) with the loopback in its relative form.
int Bmc_GenSolveLtlInc(BrannocEnv_ptr env, Prop_ptr ltlprop, const int k, const int relative_loop,
                       const bool must_inc_length);
// Base case and induction step interleaved in one solver.
int Bmc_GenSolveInvarZigzag(BrannocEnv_ptr env, Prop_ptr invarprop, const int max_k);
// Base case and closure in two solvers; closure BMC_DUAL_BACKWARD or BMC_DUAL_FORWARD.
int Bmc_GenSolveInvarDual(BrannocEnv_ptr env, Prop_ptr invarprop, const int max_k,
                          const int strategy);
// Violations only, step bounds at a time; a step below 1 is a library error.
int Bmc_GenSolveInvarFalsification(BrannocEnv_ptr env, Prop_ptr invarprop, const int max_k,
                                   const int step);

// The state at time `to` differs from each state at times from .. to - 1 over the untimed BE
// variables of the list; true when from >= to.
be_ptr bmc_build_uniqueness(const BeFsm_ptr be_fsm, node_ptr state_vars, int from, int to);
// Asserts the BE (inlined, CNF of polarity 1, literal forced true) in the group.
void bmc_add_be_into_solver_positively(SatIncSolver_ptr solver, SatSolverGroup group, be_ptr prob,
                                       BeEnc_ptr be_enc);

#endif
