#ifndef CORE_BMC_BMC_TABLEAU_H
#define CORE_BMC_BMC_TABLEAU_H

// Tableaux of LTL formulas in negation normal form for bound k and loopback l: BEs true on a path
// s0 .. sk exactly when the formula holds at s0 of the infinite path the bounded one stands for
// (a loop-free path, or a lasso whose state k equals state l). Pure-future formulas are encoded
// here; formulas with past operators, and every formula when option bmc_force_pltl_tableau is
// set, by the past-LTL tableau, which works on a virtual time line with the loop unrolled once
// per level of past nesting. Every tableau at a time is memoised per symbol table under
// "btlh", shared by both tableaux and emptied when the table removes a layer.

#include "core/be/be.h"
#include "core/enc/be/BeEnc.h"
#include "core/fsm/be/BeFsm.h"
#include "core/utils/handles.h"

#define BMC_TABLEAU_MEMO_KEY BE_ENC_TABLEAU_MEMO_KEY

// l may also be the all-loopbacks value.
be_ptr Bmc_Tableau_GetLtlTableau(const BeFsm_ptr be_fsm, const node_ptr ltl_wff, const int k,
                                 const int l);
be_ptr Bmc_Tableau_GetNoLoop(const BeFsm_ptr be_fsm, const node_ptr ltl_wff, const int k);
be_ptr Bmc_Tableau_GetSingleLoop(const BeFsm_ptr be_fsm, const node_ptr ltl_wff, const int k,
                                 const int l);
be_ptr Bmc_Tableau_GetAllLoops(const BeFsm_ptr be_fsm, const node_ptr ltl_wff, const int k,
                               const int l);
// Formulas of temporal depth 1 without justice constraints, k >= 1.
be_ptr Bmc_Tableau_GetAllLoopsDepth1(const BeFsm_ptr be_fsm, const node_ptr ltl_wff, const int k);
// The conjunction over the state variables v of v[l] iff v[k].
be_ptr Bmc_Tableau_GetLoopCondition(const BeEnc_ptr be_enc, const int k, const int l);
// The disjunction of the loop conditions for l = 0 .. k - 1; false for k = 0.
be_ptr Bmc_Tableau_GetAllLoopsDisjunction(const BeEnc_ptr be_enc, const int k);

// The pure-future encoding of the formula at time t.
be_ptr BmcInt_Tableau_GetAtTime(const BeEnc_ptr be_enc, const node_ptr ltl_wff, const int time,
                                const int k, const int l);
be_ptr bmc_tableauGetNextAtTime(const BeEnc_ptr be_enc, const node_ptr ltl_wff, const int time,
                                const int k, const int l);
be_ptr bmc_tableauGetEventuallyAtTime(const BeEnc_ptr be_enc, const node_ptr ltl_wff,
                                      const int time, const int k, const int l);
be_ptr bmc_tableauGetGloballyAtTime(const BeEnc_ptr be_enc, const node_ptr ltl_wff, const int time,
                                    const int k, const int l);
be_ptr bmc_tableauGetUntilAtTime(const BeEnc_ptr be_enc, const node_ptr p, const node_ptr q,
                                 const int time, const int k, const int l);
be_ptr bmc_tableauGetReleasesAtTime(const BeEnc_ptr be_enc, const node_ptr p, const node_ptr q,
                                    const int time, const int k, const int l);

bool isPureFuture(const node_ptr pltl_wff);

// The tableau memo of the symbol table; any name but "btlh" is unreachable code.
hash_ptr Bmc_Tableau_get_handled_hash(SymbTable_ptr symb_table, const char* hash_str);
node_ptr bmc_tableau_memoization_get_key(NodeMgr_ptr nodemgr, node_ptr wff, int time, int k, int l);
be_ptr bmc_tableau_memoization_lookup(hash_ptr memo, node_ptr key);
void bmc_tableau_memoization_insert(hash_ptr memo, node_ptr key, be_ptr be);

// The past-LTL tableau at time 0, and the conjunction of the formula's tableau at every virtual
// time of loopback 0 (k >= 1).
be_ptr Bmc_TableauPLTL_GetTableau(const BeEnc_ptr be_enc, const node_ptr pltl_wff, const int k,
                                  const int l);
be_ptr Bmc_TableauPLTL_GetAllTimeTableau(const BeEnc_ptr be_enc, const node_ptr pltl_wff,
                                         const int k);
// The past depth: the nesting of past operators.
int Bmc_TableauPLTL_tau(const node_ptr pltl_wff);

// The tableau of the tableau tests: the past-LTL one when the formula is not pure future or
// bmc_force_pltl_tableau is set, else the pure-future one at time 0; no loop or fairness
// condition is added.
be_ptr Bmc_GetTestTableau(const BeEnc_ptr be_enc, const node_ptr ltl_wff, const int k, const int l);

#endif
