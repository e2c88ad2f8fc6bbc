#ifndef ADDONS_SRC_ADDONS_CEGAR_CEGAR_H
#define ADDONS_SRC_ADDONS_CEGAR_CEGAR_H

// The counterexample-guided refinement package: its start and stop, its options, and the
// abstraction of property formulas with the manager's predicates and mirrors.

#include "addons/src/addons/abstraction/AbstractionMgr.h"
#include "addons/src/addons/abstraction/abstraction.h"
#include "core/compile/PredicateNormaliser.h"
#include "core/dd/dd.h"
#include "core/utils/handles.h"

#define CEGAR_REFINEMENT "cegar.refinement"

typedef enum {
    CEGAR_REFINEMENT_ITP = 0,
    CEGAR_REFINEMENT_WP = 1,
    CEGAR_REFINEMENT_UC = 2
} CegarRefinement;

typedef struct CegarOpts {
    AbstractionOpts abstraction;
    int method; // a CegarRefinement
} CegarOpts;

CegarOpts Cegar_get_default(OptsHandler_ptr opts);
CegarOpts Cegar_get_opts(OptsHandler_ptr opts);

// "bdd support = S\n" with the BDD's support as an expression, to the output stream; nothing
// for a null BDD.
void debug_print_bdd_support(BrannocEnv_ptr env, bdd_ptr bdd);

// Whether the property walk takes nodes of the type as leaves (arity 0).
bool cegar_is_leaf(int type);
// The number of arguments the property walk gives the node type (-1 for a list); another type
// is an internal error.
int cegar_arity(BrannocEnv_ptr env, int type);
// The argument of the node at the position, in the walk's order.
node_ptr cegar_argument(BrannocEnv_ptr env, node_ptr node, int position);
// A node of the type over new arguments; arity-0 types are an internal error.
node_ptr make_term(BrannocEnv_ptr env, int type, const node_ptr* args, int count);
// The property formula over the manager's abstract variables: atoms become predicates or
// mirrors of the manager (added when new), operators are rebuilt.
node_ptr abstract_property(AbstractionMgr_ptr mgr, PredicateNormaliser_ptr normaliser,
                           node_ptr expr);

// Checks the property at the index of the concrete property database by abstraction and
// refinement, with at most max_iterations abstract checks: 0 when done (the property is true,
// false, or keeps its status when the maximum is reached or a refinement brings nothing new), 1
// when refused (the FSM's theories for interpolation, a CTL property outside the universal
// fragment or without path counterexamples, an abstract property that does not type check).
int Cegar_loop(AbstractionMgr_ptr mgr, int prop_index, int max_iterations, CegarOpts opts);

void Cegar_init(BrannocEnv_ptr env);
void Cegar_quit(BrannocEnv_ptr env);

#endif
