#ifndef CORE_BMC_BMC_TEST_H
#define CORE_BMC_BMC_TEST_H

// A self-test of the LTL tableaux: random (or given) LTL formulas over the state variables of
// the master BE machine, their tableau for a bound and loopback turned back into a formula, and
// SMV files over free Boolean variables p0, p1, ... whose LTLSPECs an outside LTL checker
// confirms: "Bmc_TestTableau.smv" claims that the tableau implies the formula; in
// cross-comparison mode "Bmc_TestTableau_BMC.smv" gets the formula and
// "Bmc_TestTableau_BDD.smv" the loop condition implying it. The files are made by the first
// call after a reset and appended to by later ones.

#include "core/enc/be/BeEnc.h"
#include "core/utils/handles.h"

#include <string>

#define BMC_TEST_TABLEAU_FILE "Bmc_TestTableau.smv"
#define BMC_TEST_TABLEAU_BMC_FILE "Bmc_TestTableau_BMC.smv"
#define BMC_TEST_TABLEAU_BDD_FILE "Bmc_TestTableau_BDD.smv"

// Property classes of generated formulas: 0 random, 1 G f, 2 F f, 3 f U g, 4 f V g, 5 H f,
// 6 O f, 7 f S g, 8 f T g.
int Bmc_Test_test_tableau(BrannocEnv_ptr env, node_ptr wff, int wff_class, int max_depth,
                          int max_conns, bool use_past_operators, bool crossComparison, int k,
                          int l);
node_ptr bmc_test_gen_wff(BeEnc_ptr be_enc, int max_depth, int max_conns, bool use_past_operators);
// X^l G(and over the state variables v of (v <-> X^(k - l) v)).
node_ptr bmc_test_mk_loopback_ltl(BeEnc_ptr be_enc, int k, int l);
// The text of a formula with the state variables written p<index>.
std::string bmc_test_bexpr_output(BeEnc_ptr be_enc, node_ptr wff);
void Bmc_TestReset(void);

#endif
