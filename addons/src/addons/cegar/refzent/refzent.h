#ifndef ADDONS_SRC_ADDONS_CEGAR_REFZENT_REFZENT_H
#define ADDONS_SRC_ADDONS_CEGAR_REFZENT_REFZENT_H

// The SMT refiner of the counterexample-guided loop: it decides whether an abstract
// counterexample can be followed by the concrete model, and when it cannot, proposes new
// predicates by interpolation, weakest preconditions or unsat cores.

#include "addons/src/addons/abstraction/AbstractionMgr.h"
#include "core/utils/handles.h"
#include "core/utils/node_list.h"

#define REFZENT_FAIRNESS_LAYER "__refzent_cslay__"
#define REFZENT_FAIRNESS_VAR_PREFIX "__refzent_cs_"
#define REFZENT_TRACE_DESCRIPTION "REFZENT counterexample"

typedef enum { REFZENT_ITP = 0, REFZENT_WP = 1, REFZENT_UC = 2 } RefzentMethod;

typedef struct RefzentCfg {
    int method; // a RefzentMethod
} RefzentCfg;

typedef struct Refzent_TAG* Refzent_ptr;

void Refzent_cfg_init(RefzentCfg* cfg);

// The property at the index of the concrete property database.
Refzent_ptr Refzent_create(RefzentCfg cfg, AbstractionMgr_ptr mgr, int prop_index);
void Refzent_destroy(Refzent_ptr self);

// Encodes the abstract trace at the index of the abstract trace manager over the concrete model.
void Refzent_make(Refzent_ptr self, int trace_index);
// Whether the counterexample of the last make is real; registers a concrete counterexample when
// the concrete option "counter_examples" is on.
bool Refzent_genuine(Refzent_ptr self);
// New candidate predicates and variables after a spurious counterexample; the caller owns the
// list.
NodeList_ptr Refzent_refinement(Refzent_ptr self);
// Releases what make and genuine built.
void Refzent_unmake(Refzent_ptr self);

// Appends the atoms of the expression to the list, duplicates included.
void cegar_extract_predicates(SymbTable_ptr symb_table, node_ptr expr, NodeList_ptr list);
// The abstract expression over the concrete environment, memoised in memo.
node_ptr cegar_concretization(AbstractionMgr_ptr mgr, hash_ptr memo, node_ptr expr);
// Null when the expression has no precondition (a variable without assignment).
node_ptr weakest_precondition(Refzent_ptr self, node_ptr expr);

#endif
