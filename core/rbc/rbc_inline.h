#ifndef CORE_RBC_RBC_INLINE_H
#define CORE_RBC_RBC_INLINE_H

// Inlining of the definitions found in the top-level conjunction of a circuit: every conjunct
// that fixes a variable (a literal, or an equivalence between a variable and a formula) becomes
// an assignment; the assignments are flattened into each other and the variables replaced by
// their formulas. The assignments are kept apart, so a caller can take the inlined formula alone
// (equisatisfiable) or conjoined with them (equivalent).

#include "core/rbc/rbc.h"

#include <cstdio>

typedef struct ConjSet_TAG* ConjSet_ptr;
typedef struct InlineResult_TAG* InlineResult_ptr;

// A new result owned by the caller.
InlineResult_ptr RbcInline_apply_inlining(Rbc_Manager_ptr rbcm, Rbc_ptr f);

InlineResult_ptr InlineResult_create(Rbc_Manager_ptr rbcm, Rbc_ptr f);
// A new result with a copy of the assignments and the same circuits.
InlineResult_ptr InlineResult_copy(InlineResult_ptr self);
void InlineResult_destroy(InlineResult_ptr self);
Rbc_ptr InlineResult_get_original_f(InlineResult_ptr self);
Rbc_ptr InlineResult_get_inlined_f(InlineResult_ptr self);
// The conjunction of the assignments as equivalences (one when there is none); cached.
Rbc_ptr InlineResult_get_c(InlineResult_ptr self);
// The inlined formula and the assignments; cached.
Rbc_ptr InlineResult_get_inlined_f_and_c(InlineResult_ptr self);

// The manager's cache of results by circuit; the cache owns them.
void rbc_inlining_cache_init(Rbc_Manager_ptr rbcm);
void rbc_inlining_cache_quit(Rbc_Manager_ptr rbcm);
InlineResult_ptr rbc_inlining_cache_lookup_result(Rbc_Manager_ptr rbcm, Rbc_ptr f);
// Replaces (and destroys) a different result stored before for f.
void rbc_inlining_cache_add_result(Rbc_Manager_ptr rbcm, Rbc_ptr f, InlineResult_ptr result);

// Sets of variable assignments.
ConjSet_ptr ConjSet_create(Rbc_Manager_ptr rbcm);
// Entries, list and substitution copied; the circuits shared.
ConjSet_ptr ConjSet_copy(ConjSet_ptr self);
void ConjSet_destroy(ConjSet_ptr self);
// Of two assignments of one variable, the one whose formula depends on fewer variables stays
// (the new one on a tie).
void ConjSet_add_var_assign(ConjSet_ptr self, Rbc_ptr var, Rbc_ptr expr);
void ConjSet_inherit_from(ConjSet_ptr self, ConjSet_ptr other);
// Substitutes the assignments into each other, each variable once; in a cycle the variable
// reached again stays itself in the others' formulas.
void ConjSet_flattenize(ConjSet_ptr self);
// f with every assigned variable replaced by its flattened formula; after ConjSet_flattenize.
Rbc_ptr ConjSet_substitute(ConjSet_ptr self, Rbc_ptr f);
// f conjoined with the assignments as equivalences.
Rbc_ptr ConjSet_conjoin(ConjSet_ptr self, Rbc_ptr f);
void ConjSet_print(ConjSet_ptr self, FILE* stream);

#endif
