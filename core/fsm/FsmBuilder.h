#ifndef CORE_FSM_FSMBUILDER_H
#define CORE_FSM_FSMBUILDER_H

// The builder of an environment's machines (under "+1_fsm_builder"): the scalar and Boolean
// expression machines of a flat hierarchy and the BDD machine of an expression machine, whose
// transition relation it splits into clusters. Every machine it returns is new and owned by the
// caller.

#include "core/compile/FlatHierarchy.h"
#include "core/fsm/bdd/BddFsm.h"
#include "core/fsm/sexp/BoolSexpFsm.h"
#include "core/fsm/sexp/SexpFsm.h"
#include "core/set/set.h"
#include "core/trans/bdd/ClusterList.h"
#include "core/trans/trans.h"
#include "core/utils/handles.h"

typedef struct FsmBuilder_TAG* FsmBuilder_ptr;

#define FSM_BUILDER(x) ((FsmBuilder_ptr)(x))

FsmBuilder_ptr FsmBuilder_create(BrannocEnv_ptr env);
void FsmBuilder_destroy(FsmBuilder_ptr self);

// The machine of the variables over the hierarchy's constraints, split per variable. The
// hierarchy's constraint index is computed anew. The machine has no input constraint.
SexpFsm_ptr FsmBuilder_create_scalar_sexp_fsm(FsmBuilder_ptr self, FlatHierarchy_ptr hierarchy,
                                              const Set_t vars);
// The same machine booleanised through the encoding, new variables going to the layer.
BoolSexpFsm_ptr FsmBuilder_create_boolean_sexp_fsm(FsmBuilder_ptr self, FlatHierarchy_ptr hierarchy,
                                                   const Set_t vars, BddEnc_ptr enc,
                                                   SymbLayer_ptr det_layer);
// Over the encoding's state, input and next-state variables.
BddFsm_ptr FsmBuilder_create_bdd_fsm(FsmBuilder_ptr self, BddEnc_ptr enc,
                                     const SexpFsm_ptr sexp_fsm, TransType trans_type);
// The same, made only to be composed with another machine: no warning of empty sets.
BddFsm_ptr FsmBuilder_create_bdd_fsm_factor(FsmBuilder_ptr self, BddEnc_ptr enc,
                                            const SexpFsm_ptr sexp_fsm, TransType trans_type);
// The relation is clustered from the machine's TRANS followed by the variables' transition
// parts, the variables ordered by the file of option "trans_order_file" or else by the
// encoding's order.
BddFsm_ptr FsmBuilder_create_bdd_fsm_of_vars(FsmBuilder_ptr self, const SexpFsm_ptr sexp_fsm,
                                             TransType trans_type, BddEnc_ptr enc,
                                             bdd_ptr state_vars_cube, bdd_ptr input_vars_cube,
                                             bdd_ptr next_state_vars_cube);
// The conjuncts of the expression as clusters, depth first and left to right, each distinct
// conjunct diagram once, repeated subexpressions dropped first.
ClusterList_ptr FsmBuilder_clusterize_expr(FsmBuilder_ptr self, BddEnc_ptr enc, node_ptr expr);

#endif
