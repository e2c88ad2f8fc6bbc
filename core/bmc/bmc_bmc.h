#ifndef CORE_BMC_BMC_BMC_H
#define CORE_BMC_BMC_BMC_H

// Bounded checking of LTL properties by non-incremental SAT: for each bound, a path of that
// length from an initial state on which the negated property holds, solved by a fresh solver.

#include "core/be/be.h"
#include "core/fsm/be/BeFsm.h"
#include "core/utils/handles.h"

// The negated property's tableau for bound k and absolute loopback l conjoined with the path of
// k steps from the initial states; the formula is the negated property in negation normal form.
be_ptr Bmc_Gen_LtlProblem(const BeFsm_ptr be_fsm, const node_ptr ltl_wff, const int k, const int l);

// Checks an unchecked property at bound k (bounds 0 .. k when increase_length is set) with the
// loopback in its relative form; solve false only builds and dumps. 0 normally, 1 when the SAT
// solver is not available.
int Bmc_GenSolveLtl(BrannocEnv_ptr env, Prop_ptr ltlprop, const int k, const int relative_loop,
                    const bool must_inc_length, const bool must_solve, const int dump_type,
                    const char* dump_fname_template);

// A PSL property of the LTL-like fragment goes to the incremental checker (incremental true) or
// to Bmc_GenSolveLtl (dumping in DIMACS form when dump is true); its result is returned. Any other
// property is refused with 1.
int Bmc_Gen_check_psl_property(BrannocEnv_ptr env, Prop_ptr prop, bool dump, bool inc_sat,
                               bool single_prob, int k, int rel_loop);

#endif
