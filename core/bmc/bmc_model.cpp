/*
 * Builds the formulas of bounded model checking by taking a machine's untimed INIT, INVAR and
 * TRANS and placing them at concrete times through its encoding. The path functions rest on one
 * unrolling that leaves the initial condition out, so the induction step can start from an
 * arbitrary state while the other paths add it separately. Nothing is solved here: each function
 * returns an expression for a caller to convert and hand to a solver.
 */
#include "core/bmc/bmc_model.h"

#include "core/bmc/bmc_conv.h"
#include "core/bmc/bmc_utils.h"
#include "core/node/node.h"

namespace {

Be_Manager_ptr manager_of(BeFsm_ptr fsm) {
    return BeEnc_get_be_manager(BeFsm_get_be_encoding(fsm));
}

be_ptr at_time(BeFsm_ptr fsm, be_ptr f, int t) {
    return BeEnc_untimed_expr_to_timed(BeFsm_get_be_encoding(fsm), f, t);
}

} // namespace

be_ptr Bmc_Model_GetInit0(const BeFsm_ptr be_fsm) {
    return Bmc_Model_GetInitI(be_fsm, 0);
}

be_ptr Bmc_Model_GetInitI(const BeFsm_ptr be_fsm, const int i) {
    Be_Manager_ptr mgr = manager_of(be_fsm);
    return at_time(be_fsm, Be_And(mgr, BeFsm_get_init(be_fsm), BeFsm_get_invar(be_fsm)), i);
}

be_ptr Bmc_Model_GetInvarAtTime(const BeFsm_ptr be_fsm, const int time) {
    return at_time(be_fsm, BeFsm_get_invar(be_fsm), time);
}

be_ptr Bmc_Model_GetTransAtTime(const BeFsm_ptr be_fsm, const int time) {
    return at_time(be_fsm, BeFsm_get_trans(be_fsm), time);
}

// INVAR is placed at both ends of a step because no step starts in the last state. For j = 0 and k
// = 2, TRANS holds at times 0 and 1, and INVAR at 0, 1 and 2.
be_ptr Bmc_Model_GetUnrolling(const BeFsm_ptr be_fsm, const int j, const int k) {
    BeEnc_ptr enc = BeFsm_get_be_encoding(be_fsm);
    Be_Manager_ptr mgr = manager_of(be_fsm);
    be_ptr invar = BeFsm_get_invar(be_fsm);
    be_ptr step = Be_And(mgr, BeFsm_get_trans(be_fsm),
                         Be_And(mgr, invar, BeEnc_shift_curr_to_next(enc, invar)));
    // The interval ends at k - 1 since the step at that time already reaches state k.
    return BeEnc_untimed_to_timed_and_interval(enc, step, j, k - 1);
}

be_ptr Bmc_Model_GetPathNoInit(const BeFsm_ptr be_fsm, const int k) {
    return Bmc_Model_GetUnrolling(be_fsm, 0, k);
}

// For k = 0 the path is true and only the initial condition remains.
be_ptr Bmc_Model_GetPathWithInit(const BeFsm_ptr be_fsm, const int k) {
    be_ptr path = Bmc_Model_GetPathNoInit(be_fsm, k);
    return Be_And(manager_of(be_fsm), path, Bmc_Model_GetInit0(be_fsm));
}

be_ptr Bmc_Model_GetFairness(const BeFsm_ptr be_fsm, const int k, const int l) {
    Be_Manager_ptr mgr = manager_of(be_fsm);
    node_ptr list = BeFsm_get_fairness_list(be_fsm);
    // This test must precede the loop test: without justice constraints even a path with no loop
    // counts as fair.
    if (list == nullptr) {
        return Be_Truth(mgr);
    }
    if (Bmc_Utils_IsNoLoopback(l)) {
        return Be_Falsity(mgr);
    }
    BeEnc_ptr enc = BeFsm_get_be_encoding(be_fsm);
    be_ptr result = Be_Truth(mgr);
    for (; list != nullptr; list = cdr(list)) {
        // State k closes the lasso on state l, so the window stops before it: l = 1 and k = 4 look
        // at times 1, 2 and 3.
        result = Be_And(mgr, result,
                        BeEnc_untimed_to_timed_or_interval(enc, (be_ptr)car(list), l, k - 1));
    }
    return result;
}

// Conjoining the results for 0 .. i gives a path on which the property holds at 0 .. i - 1.
// Nothing is asserted about it at time i, nor about INIT.
be_ptr Bmc_Model_Invar_Dual_forward_unrolling(const BeFsm_ptr be_fsm, const be_ptr invar, int i) {
    if (i == 0) {
        return Bmc_Model_GetInvarAtTime(be_fsm, 0);
    }
    Be_Manager_ptr mgr = manager_of(be_fsm);
    be_ptr trans = Bmc_Model_GetTransAtTime(be_fsm, i - 1);
    be_ptr step = Be_And(mgr, trans, Bmc_Model_GetInvarAtTime(be_fsm, i));
    return Be_And(mgr, step, at_time(be_fsm, invar, i - 1));
}

be_ptr Bmc_Gen_InvarBaseStep(const BeFsm_ptr be_fsm, const node_ptr wff) {
    Be_Manager_ptr mgr = manager_of(be_fsm);
    be_ptr p = Bmc_Conv_Bexp2Be(BeFsm_get_be_encoding(be_fsm), wff);
    be_ptr init0 = Bmc_Model_GetInit0(be_fsm);
    be_ptr init = Be_And(mgr, init0, Bmc_Model_GetInvarAtTime(be_fsm, 0));
    return Be_Implies(mgr, init, at_time(be_fsm, p, 0));
}

// The premise has no INIT, so a failing step may start in an unreachable state and does not prove
// a violation.
be_ptr Bmc_Gen_InvarInductStep(const BeFsm_ptr be_fsm, const node_ptr wff) {
    Be_Manager_ptr mgr = manager_of(be_fsm);
    be_ptr p = Bmc_Conv_Bexp2Be(BeFsm_get_be_encoding(be_fsm), wff);
    be_ptr path = Bmc_Model_GetPathNoInit(be_fsm, 1);
    be_ptr premise = Be_And(mgr, path, at_time(be_fsm, p, 0));
    return Be_Implies(mgr, premise, at_time(be_fsm, p, 1));
}

// Unsatisfiable means that both implications are valid; a model breaks at least one of them.
be_ptr Bmc_Gen_InvarProblem(const BeFsm_ptr be_fsm, const node_ptr wff) {
    Be_Manager_ptr mgr = manager_of(be_fsm);
    be_ptr base = Bmc_Gen_InvarBaseStep(be_fsm, wff);
    return Be_Not(mgr, Be_And(mgr, base, Bmc_Gen_InvarInductStep(be_fsm, wff)));
}

// Conjoining the fragments for 0 .. k gives an initialised path of k steps; fragment 2 adds
// INVAR[1], TRANS[1] and INVAR[2].
be_ptr Bmc_Gen_UnrollingFragment(const BeFsm_ptr be_fsm, const int i) {
    if (i == 0) {
        return Bmc_Model_GetInit0(be_fsm);
    }
    Be_Manager_ptr mgr = manager_of(be_fsm);
    be_ptr before = Bmc_Model_GetInvarAtTime(be_fsm, i - 1);
    be_ptr trans = Bmc_Model_GetTransAtTime(be_fsm, i - 1);
    return Be_And(mgr, before, Be_And(mgr, trans, Bmc_Model_GetInvarAtTime(be_fsm, i)));
}
