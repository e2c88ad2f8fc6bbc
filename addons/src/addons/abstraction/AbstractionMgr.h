#ifndef ADDONS_SRC_ADDONS_ABSTRACTION_ABSTRACTIONMGR_H
#define ADDONS_SRC_ADDONS_ABSTRACTION_ABSTRACTIONMGR_H

// The predicate-abstraction manager: a second, complete library environment (the abstract one)
// next to the concrete one, the predicates (concrete expression <-> abstract Boolean variable) and
// mirrors (concrete variable or bit <-> its abstract copy), and the make / unmake of the abstract
// model published in the abstract environment.

#include "addons/src/addons/abstraction/abstraction.h"
#include "core/utils/bimap.h"
#include "core/utils/handles.h"
#include "core/utils/node_list.h"

#define ABSTRACTION_MODEL_CLASS "Model Class"
#define ABSTRACTION_INPUT_BDD 1
#define ABSTRACTION_INPUT_SEXP 2
#define ABSTRACTION_INPUT_BOOLSEXP 4
#define ABSTRACTION_OUTPUT_BDD 1
#define ABSTRACTION_OUTPUT_SEXP 2
#define ABSTRACTION_OUTPUT_BOOLSEXP 4

typedef struct AbstractionMgr_TAG* AbstractionMgr_ptr;

AbstractionMgr_ptr AbstractionMgr_create(BrannocEnv_ptr env);
// Withdraws a published model and quits every package create started.
void AbstractionMgr_destroy(AbstractionMgr_ptr self);

int AbstractionMgr_get_input_mask(AbstractionMgr_ptr self);
void AbstractionMgr_set_input_mask(AbstractionMgr_ptr self, int mask);
int AbstractionMgr_get_output_mask(AbstractionMgr_ptr self);
void AbstractionMgr_set_output_mask(AbstractionMgr_ptr self, int mask);

bool AbstractionMgr_has_predicate(AbstractionMgr_ptr self, node_ptr expr);
// A predicate or mirror added while no model layer is open (after a make) is a library error.
void AbstractionMgr_add_predicate_with_name(AbstractionMgr_ptr self, node_ptr expr,
                                            const char* name);
void AbstractionMgr_add_predicate(AbstractionMgr_ptr self, node_ptr expr);
void AbstractionMgr_add_input_predicate_with_name(AbstractionMgr_ptr self, node_ptr expr,
                                                  const char* name);
void AbstractionMgr_add_input_predicate(AbstractionMgr_ptr self, node_ptr expr);
// Null when the variable stands for no predicate.
node_ptr AbstractionMgr_get_predicate(AbstractionMgr_ptr self, node_ptr var);

// Whether the node is a mirrored concrete variable or the abstract side of a mirror.
bool AbstractionMgr_has_mirror(AbstractionMgr_ptr self, node_ptr var);
// A concrete variable or a BIT node of a concrete scalar variable.
void AbstractionMgr_add_mirror(AbstractionMgr_ptr self, node_ptr var);

BrannocEnv_ptr AbstractionMgr_get_abstract_environment(AbstractionMgr_ptr self);
BrannocEnv_ptr AbstractionMgr_get_concrete_environment(AbstractionMgr_ptr self);

// Build and publish the abstract model; 0. A make while made is a library error.
int AbstractionMgr_make_from_fsm(AbstractionMgr_ptr self, SexpFsm_ptr sexp_fsm, BddFsm_ptr bdd_fsm,
                                 AbstractionOpts options);
int AbstractionMgr_make(AbstractionMgr_ptr self, AbstractionOpts options);
// Withdraws what the last make published and opens the next model layer; 0.
int AbstractionMgr_unmake(AbstractionMgr_ptr self);
bool AbstractionMgr_has_been_made(AbstractionMgr_ptr self);

// Cached until a predicate or mirror is added.
node_ptr AbstractionMgr_get_abstract_expression(AbstractionMgr_ptr self, node_ptr expr,
                                                AbstractionExprOpts options);
// The predicate's abstract variable, else the mirror's abstract side, else null.
node_ptr AbstractionMgr_get_abstract_variable(AbstractionMgr_ptr self, node_ptr expr);

// The concrete sides, in insertion order; the lists belong to the manager.
NodeList_ptr abstractionmgr_get_predicates(AbstractionMgr_ptr self);
NodeList_ptr abstractionmgr_get_mirrors(AbstractionMgr_ptr self);
BiMap_ptr abstractionmgr_get_predicates_map(AbstractionMgr_ptr self);
BiMap_ptr abstractionmgr_get_mirrors_map(AbstractionMgr_ptr self);
// The name of the open model layer, or null after a make.
const char* abstractionmgr_get_current_layer_name(AbstractionMgr_ptr self);

// A new manager over the same concrete environment with the same predicates (new generated names)
// and mirrors.
AbstractionMgr_ptr abstractionmgr_copy(AbstractionMgr_ptr self);

#endif
