#ifndef CORE_WFF_WFF_H
#define CORE_WFF_WFF_H

// Temporal formulas (wffs): the wff package's start-up (expression manager and master logic
// recognizer), plain constructors of the formula operators, the temporal depth, the
// propositional test and the negation normal form. Formulas must be flattened and Boolean:
// Boolean variables are DOT or BIT names.

#include "core/utils/handles.h"

void wff_pkg_init(BrannocEnv_ptr env);
// Clears the normal-form memo, then destroys the expression manager and the recognizer.
void wff_pkg_quit(BrannocEnv_ptr env);

// Constructors: the plain node of the operator, except for the absorption of the shared TRUE
// and FALSE nodes in and and or.
node_ptr Wff_make_truth(NodeMgr_ptr nodemgr);
node_ptr Wff_make_falsity(NodeMgr_ptr nodemgr);
node_ptr Wff_make_not(NodeMgr_ptr nodemgr, node_ptr arg);
node_ptr Wff_make_and(NodeMgr_ptr nodemgr, node_ptr arg1, node_ptr arg2);
node_ptr Wff_make_or(NodeMgr_ptr nodemgr, node_ptr arg1, node_ptr arg2);
node_ptr Wff_make_implies(NodeMgr_ptr nodemgr, node_ptr arg1, node_ptr arg2);
node_ptr Wff_make_iff(NodeMgr_ptr nodemgr, node_ptr arg1, node_ptr arg2);
node_ptr Wff_make_next(NodeMgr_ptr nodemgr, node_ptr arg);
node_ptr Wff_make_opnext(NodeMgr_ptr nodemgr, node_ptr arg);
node_ptr Wff_make_opprec(NodeMgr_ptr nodemgr, node_ptr arg);
node_ptr Wff_make_opnotprecnot(NodeMgr_ptr nodemgr, node_ptr arg);
// times nested X around arg; 0 gives arg.
node_ptr Wff_make_opnext_times(NodeMgr_ptr nodemgr, node_ptr arg, int times);
node_ptr Wff_make_globally(NodeMgr_ptr nodemgr, node_ptr arg);
node_ptr Wff_make_eventually(NodeMgr_ptr nodemgr, node_ptr arg);
node_ptr Wff_make_historically(NodeMgr_ptr nodemgr, node_ptr arg);
node_ptr Wff_make_once(NodeMgr_ptr nodemgr, node_ptr arg);
node_ptr Wff_make_until(NodeMgr_ptr nodemgr, node_ptr arg1, node_ptr arg2);
node_ptr Wff_make_since(NodeMgr_ptr nodemgr, node_ptr arg1, node_ptr arg2);
node_ptr Wff_make_releases(NodeMgr_ptr nodemgr, node_ptr arg1, node_ptr arg2);
node_ptr Wff_make_triggered(NodeMgr_ptr nodemgr, node_ptr arg1, node_ptr arg2);

// The temporal depth of a formula in negation normal form.
int Wff_get_depth(BrannocEnv_ptr env, node_ptr formula);
// Boolean and free of temporal operators; NEXT only when allow_next is set.
bool Wff_is_propositional(SymbTable_ptr symb_table, node_ptr expr, node_ptr context,
                          bool allow_next);

// The negation normal form: negations only on atoms, AND and OR the only connectives. Memoised
// in the environment until the wff package stops; null for null.
node_ptr Wff2Nnf(BrannocEnv_ptr env, node_ptr formula);

#endif
