#ifndef CORE_ENC_BDD_BDDENCCACHE_H
#define CORE_ENC_BDD_BDDENCCACHE_H

// The private store of a BDD encoding: the leaf ADDs of the encoded constants with use counts,
// the ADD variables of the encoded Boolean variables and bits (and of NEXT of them), and the
// evaluations of expressions and symbols. Evaluations are kept only while the option
// enable_sexp2bdd_caching is set; the in-progress mark of a symbol being evaluated is kept
// whatever the option, so that circular definitions are found with caching off too.

#include "core/enc/utils/AddArray.h"
#include "core/set/set.h"
#include "core/utils/handles.h"
#include "core/utils/node_list.h"

typedef struct BddEncCache_TAG* BddEncCache_ptr;

#define BDD_ENC_CACHE(x) ((BddEncCache_ptr)(x))

// The mark of a key being evaluated: all bits set, neither null nor an array.
#define BDD_ENC_EVALUATING_MARK ((AddArray_ptr)(intptr_t)-1)

BddEncCache_ptr BddEncCache_create(SymbTable_ptr symb_table, DDMgr_ptr dd);
void BddEncCache_destroy(BddEncCache_ptr self);

// Constants are counted: one constant may be committed by several layers.
void BddEncCache_new_constant(BddEncCache_ptr self, node_ptr constant, add_ptr leaf);
void BddEncCache_remove_constant(BddEncCache_ptr self, node_ptr constant);
bool BddEncCache_is_constant_encoded(const BddEncCache_ptr self, node_ptr constant);
// The leaf with one more reference, or null when the constant is not encoded.
add_ptr BddEncCache_lookup_constant(const BddEncCache_ptr self, node_ptr constant);

// The name, or the operand of a NEXT name, must be a declared variable.
void BddEncCache_new_boolean_var(BddEncCache_ptr self, node_ptr name, add_ptr add);
void BddEncCache_remove_boolean_var(BddEncCache_ptr self, node_ptr name);
bool BddEncCache_is_boolean_var_encoded(const BddEncCache_ptr self, node_ptr name);
// The ADD with one more reference, or null.
add_ptr BddEncCache_lookup_boolean_var(const BddEncCache_ptr self, node_ptr name);

// Takes over the array (or stores the mark, or null).
void BddEncCache_set_evaluation(BddEncCache_ptr self, node_ptr key, AddArray_ptr value);
// A duplicate the caller owns, the mark, or null.
AddArray_ptr BddEncCache_get_evaluation(BddEncCache_ptr self, node_ptr key);
// Whether the key holds the in-progress mark.
bool BddEncCache_is_evaluating(const BddEncCache_ptr self, node_ptr key);
void BddEncCache_remove_evaluation(BddEncCache_ptr self, node_ptr key);
void BddEncCache_clean_evaluation(BddEncCache_ptr self);
// Removes the evaluations that depend on any symbol of the list.
void BddEncCache_clean_evaluation_about(BddEncCache_ptr self, NodeList_ptr symbols);

#endif
