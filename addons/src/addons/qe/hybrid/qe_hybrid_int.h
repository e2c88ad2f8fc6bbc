#ifndef ADDONS_SRC_ADDONS_QE_HYBRID_QE_HYBRID_INT_H
#define ADDONS_SRC_ADDONS_QE_HYBRID_QE_HYBRID_INT_H

// The generic parts of the hybrid engine: the Boolean abstraction of theory predicates with its
// refinement, and the walks that project a BDD (or a list of BDDs) while an incremental
// constraint checker keeps the assumed constraints consistent.

#include "addons/src/addons/qe/hybrid/BddArray.h"
#include "addons/src/addons/zentrov/enc/TCCZentEnc.h"
#include "core/utils/bimap.h"
#include "core/utils/handles.h"
#include "core/wff/expr_mgr.h"

// Whether the variable stays in the result (keep test) or is a Boolean atom (atom test).
typedef bool (*QeHybridVarTest)(node_ptr var, void* user);
// The expression assumed in the checker for the variable; null when there is none.
typedef node_ptr (*QeHybridVarToConstraint)(node_ptr var, void* user);
// What stands for an atom in the result.
typedef node_ptr (*QeHybridAtomFun)(node_ptr atom, void* user);

// Every predicate becomes EQUAL or LE (possibly under NOT) over normalised terms and is handed to
// the callback; connectives are rebuilt on the target side.
node_ptr Qe_Hybrid_boolean_abstraction(node_ptr formula, ExprMgr_ptr src_exprs,
                                       SymbTable_ptr src_st, ExprMgr_ptr dst_exprs,
                                       SymbTable_ptr dst_st, QeHybridAtomFun atom, void* user);
// Maps an abstraction back, every atom through the callback.
node_ptr Qe_Hybrid_refinement(node_ptr abstraction, ExprMgr_ptr src_exprs, SymbTable_ptr src_st,
                              ExprMgr_ptr dst_exprs, SymbTable_ptr dst_st, QeHybridAtomFun atom,
                              void* user);

// The walks; each returns a referenced BDD owned by the caller and leaves its input unchanged.
// A branch the checker cannot decide stays in the result.
bdd_ptr Qe_Hybrid_BddThAbstract(bdd_ptr f, BddEnc_ptr enc, TCCZentEnc_ptr tcc, QeHybridVarTest keep,
                                QeHybridVarTest is_atom, QeHybridVarToConstraint constraint,
                                void* user);
bdd_ptr Qe_Hybrid_BddListThAbstract(BddArray_ptr list, BddEnc_ptr enc, TCCZentEnc_ptr tcc,
                                    QeHybridVarTest keep, QeHybridVarTest is_atom,
                                    QeHybridVarToConstraint constraint, bool dagostino, void* user);
bdd_ptr Qe_Hybrid_BddListThAbstract_backjumping(BddArray_ptr list, BddEnc_ptr enc,
                                                TCCZentEnc_ptr tcc, QeHybridVarTest keep,
                                                QeHybridVarTest is_atom,
                                                QeHybridVarToConstraint constraint, bool dagostino,
                                                void* user);
bdd_ptr Qe_Hybrid_BddThAbstract_backjumping(bdd_ptr f, BddEnc_ptr enc, TCCZentEnc_ptr tcc,
                                            QeHybridVarTest keep, QeHybridVarTest is_atom,
                                            QeHybridVarToConstraint constraint, bool dagostino,
                                            void* user);

// The state of one call of the engine, handed to every callback.
typedef struct HybridContext {
    BrannocEnv_ptr env;
    Set_t important; // by node identity
    hash_ptr booleanizable_memo;
    TCCZentEnc_ptr tcc;
    BiMap_ptr predicates; // normalised predicate -> fresh variable, in insertion order
    SymbLayer_ptr layer;  // holds the fresh variables
} HybridContext;

// The callbacks of the engine; user is the HybridContext.
namespace qe_hybrid {
bool is_important_var(node_ptr var, void* user);
bool boolean_atom(node_ptr var, void* user);
node_ptr var_to_constraint(node_ptr var, void* user);
node_ptr backjumping_var_to_constraint(node_ptr var, void* user);
// The predicate itself when the BDD encoding can encode it, else its fresh variable.
node_ptr predicate_to_bool(node_ptr predicate, void* user);
node_ptr bool_to_predicate(node_ptr atom, void* user);
} // namespace qe_hybrid

#endif
