#ifndef CORE_MC_MC_H
#define CORE_MC_MC_H

// BDD-based checking of properties: the evaluation of CTL formulas into the sets of states that
// satisfy them over fair paths of a BDD machine, the fixpoint operators beneath it, the MIN and
// MAX distances, the CTL and COMPUTE checks; invariants by forward, backward and alternating
// reachability (handing over to SAT-based checking under "bdd-bmc") and the AG-only check
// against the reachable states. Checks print a verdict, record it in the property and, for a
// false property, build and register a counterexample (traces from paths: core/mc/mc_trace.h).
//
// Properties, their machines and the rewriter are reached through the entry points of the
// property package. Every BDD returned carries one reference owned by the caller; arguments are
// never consumed. Options: "use_reachable_states" restricts every fixpoint to the reachable
// states, "verbose_level" above 1 logs the approximations.

#include "core/fsm/bdd/BddFsm.h"
#include "core/utils/handles.h"

// Evaluation.

// The states satisfying the formula (TRUE for null) in the context (null at top level).
bdd_ptr eval_ctl_spec(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr n, node_ptr context);
// The value of a MINU or MAXU formula, possibly in CONTEXT nodes: a distance, -1 for infinity,
// -2 for undefined.
int eval_compute(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr n, node_ptr context);
// A tree of the shape of a CONS tree of formulas whose leaves are BDD nodes holding the
// evaluated sets; null for null.
node_ptr eval_formula_list(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr list, node_ptr context);
// Releases the sets of such a tree, walking it along cdr.
void free_formula_list(DDMgr_ptr dd, node_ptr list);

// Fixpoint operators over state sets (and state-input sets for the _si forms), within the fair
// states.

bdd_ptr ex(BddFsm_ptr fsm, bdd_ptr g);
bdd_ptr ef(BddFsm_ptr fsm, bdd_ptr g);
bdd_ptr eg(BddFsm_ptr fsm, bdd_ptr g);
bdd_ptr eu(BddFsm_ptr fsm, bdd_ptr f, bdd_ptr g);
bdd_ptr au(BddFsm_ptr fsm, bdd_ptr f, bdd_ptr g);
bdd_ptr ebu(BddFsm_ptr fsm, bdd_ptr f, bdd_ptr g, int inf, int sup);
bdd_ptr abu(BddFsm_ptr fsm, bdd_ptr f, bdd_ptr g, int inf, int sup);
bdd_ptr ebf(BddFsm_ptr fsm, bdd_ptr g, int inf, int sup);
bdd_ptr ebg(BddFsm_ptr fsm, bdd_ptr g, int inf, int sup);
bdd_ptr ex_si(BddFsm_ptr fsm, bdd_ptr g_si);
bdd_ptr eu_si(BddFsm_ptr fsm, bdd_ptr f_si, bdd_ptr g_si);
// The greatest set of pairs of g_si from which a path inside g_si visits every justice set
// infinitely often.
bdd_ptr eg_si(BddFsm_ptr fsm, bdd_ptr g_si);
// Shortest distance from an f-state to a g-state; -1 when none is reached.
int minu(BddFsm_ptr fsm, bdd_ptr f, bdd_ptr g);
// Longest number of steps from an f-state before a g-state; -1 when a path avoids g forever,
// -2 (after a warning) when the start or the goal is empty.
int maxu(BddFsm_ptr fsm, bdd_ptr f, bdd_ptr g);

// Checks of properties.

// Prints the property's verdict line, "is true" or "is false" with a counterexample, and
// records status and trace in the property.
void Mc_CheckCTLSpec(BrannocEnv_ptr env, Prop_ptr prop);
// Prints "-- the result of <property> is <n>", "is infinity" or "is undefined" and records the
// number.
void Mc_CheckCompute(BrannocEnv_ptr env, Prop_ptr prop);
// The lead-in of a CTL, AG-only or LTL verdict line, the property and a blank.
void print_spec(OStream_ptr stream, Prop_ptr prop, int print_method);
// "the result of " and the property.
void print_compute(OStream_ptr stream, Prop_ptr prop, int print_method);
// Verifies a PSL property under an error handler: 0 when verified, 1 otherwise.
int Mc_check_psl_property(BrannocEnv_ptr env, Prop_ptr prop);
// Every PSL property of the LTL fragment in the database (index -1) or the one at the index:
// 0, or the first non-zero result.
int Mc_check_psl_spec(BrannocEnv_ptr env, int index);

// Verdict lines.

// "invariant " and the property.
void print_invar(OStream_ptr stream, Prop_ptr prop, int print_method);
// "-- invariant <p> is true" or "is false", the counterexample that goes with it, or the line of
// a failed induction; from the verdict stored in the property.
void print_result(BrannocEnv_ptr env, Prop_ptr prop);

// Invariants.

// Options of the invariant check (-1: not set): strategy 0 forward, 1 backward, 2
// forward-backward, 3 bdd-bmc; forward-backward heuristic 0 zigzag, 1 smallest; bdd-bmc heuristic
// 0 steps, 1 size, and its threshold; the bound of bounded model checking.
typedef struct McCheckInvarOpts_TAG {
    int strategy;
    int fb_heuristic;
    int bddbmc_heuristic;
    int bddbmc_threshold;
    int bmc_length;
} McCheckInvarOpts;

void McCheckInvarOpts_init(McCheckInvarOpts* options, BrannocEnv_ptr env);
void McCheckInvarOpts_init_invalid(McCheckInvarOpts* options);
bool McCheckInvarOpts_is_valid(const McCheckInvarOpts* options);

// With the strategy of option "check_invar_strategy": registers the counterexample and prints
// the result.
void Mc_CheckInvar(BrannocEnv_ptr env, Prop_ptr prop);
// Prints nothing. A counterexample goes to *trace_out when it is given; without it
// counterexamples are not built.
void Mc_CheckInvarSilently(BrannocEnv_ptr env, Prop_ptr prop, Trace_ptr* trace_out);
// The symbols of the traces are the property's scalar machine's, or the environment's.
void Mc_CheckInvar_With_Strategy(BrannocEnv_ptr env, Prop_ptr prop, int strategy,
                                 Trace_ptr* trace_out, bool silent);
void Mc_CheckInvar_With_Strategy_And_Symbols(BrannocEnv_ptr env, Prop_ptr prop, int strategy,
                                             Trace_ptr* trace_out, bool silent,
                                             NodeList_ptr symbols);
// Checks the property (every invariant of the database for null) with the five options of the
// record, which are restored afterwards; 1 when an error was caught, else 0.
int Mc_check_invar(BrannocEnv_ptr env, Prop_ptr prop, const McCheckInvarOpts* options);

// AG-only: a conjunction of AG p, p without temporal operators, tested on the reachable states
// with a shortest counterexample. Any other formula is refused with a warning and no verdict.
void Mc_CheckAGOnlySpec(BrannocEnv_ptr env, Prop_ptr prop);

#endif
