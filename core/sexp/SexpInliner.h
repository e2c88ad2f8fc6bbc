#ifndef CORE_SEXP_SEXPINLINER_H
#define CORE_SEXP_SEXPINLINER_H

// The inliner simplifies a flattened expression over the variables of a symbol table: it finds
// equalities that define a variable (x = e, x <-> e, Boolean literals, assignments), keeps at most
// one definition per variable, drops circular ones, and substitutes the chosen definitions into the
// rest, repeating until nothing changes or an iteration limit is reached. The result carries the
// inlined expression with the equalities it kept and the invariants it extracted, whose conjunction
// is equivalent to the input. Callers can force equivalences and invariants of their own and
// blacklist variables that must stay.

#include "core/set/set.h"
#include "core/utils/assoc.h"
#include "core/utils/handles.h"

#include <cstdint>

typedef struct SexpInliner_TAG* SexpInliner_ptr;
typedef struct InlineRes_TAG* InlineRes_ptr;

#define SEXP_INLINER(x) ((SexpInliner_ptr)(x))

// An iteration limit of 0 means no limit; a limit N allows N + 1 iterations.
SexpInliner_ptr SexpInliner_create(SymbTable_ptr symb_table, uint64_t iteration_limit);
// The same table, limit, forced data and blacklist; empty memos.
SexpInliner_ptr SexpInliner_copy(const SexpInliner_ptr self);
void SexpInliner_destroy(SexpInliner_ptr self);

void SexpInliner_clear_equivalences(SexpInliner_ptr self);
void SexpInliner_clear_invariants(SexpInliner_ptr self);
void SexpInliner_clear_blacklist(SexpInliner_ptr self);

SymbTable_ptr SexpInliner_get_symb_table(const SexpInliner_ptr self);
hash_ptr SexpInliner_get_var2expr_hash(const SexpInliner_ptr self);
hash_ptr SexpInliner_get_var2invar_hash(const SexpInliner_ptr self);

// Refused (false) when the expression is not deterministic or the variable depends on itself
// through it, directly or through what was forced before.
bool SexpInliner_force_equivalence(SexpInliner_ptr self, node_ptr var, node_ptr expr);
// Forces car = cdr of every member in order; true when any was accepted.
bool SexpInliner_force_equivalences(SexpInliner_ptr self, Set_t equivalences);
// Refused as above, and when the value is the one already forced.
bool SexpInliner_force_invariant(SexpInliner_ptr self, node_ptr var, node_ptr expr);
bool SexpInliner_force_invariants(SexpInliner_ptr self, Set_t invariants);
void SexpInliner_blacklist_name(SexpInliner_ptr self, node_ptr var);

// A new result; changed, when given, tells whether some substitution changed the expression.
InlineRes_ptr SexpInliner_inline(SexpInliner_ptr self, node_ptr expr, bool* changed);
// The expression with only the forced equivalences and invariants substituted.
node_ptr SexpInliner_inline_no_learning(SexpInliner_ptr self, node_ptr expr, bool* changed);

// TRUE when the expression is missing.
node_ptr InlineRes_get_original_expr(const InlineRes_ptr self);
node_ptr InlineRes_get_inlined_expr(const InlineRes_ptr self);
// The sets themselves, still owned by the result.
Set_t InlineRes_get_equivalences(const InlineRes_ptr self);
Set_t InlineRes_get_invariants(const InlineRes_ptr self);
node_ptr InlineRes_get_equivalences_expr(const InlineRes_ptr self);
node_ptr InlineRes_get_invariant_expr(const InlineRes_ptr self);
// The inlined expression and the equivalences and invariants.
node_ptr InlineRes_get_result(const InlineRes_ptr self);
// The same with the conjuncts of the equivalences and invariants in a fixed order.
node_ptr InlineRes_get_result_unique(const InlineRes_ptr self);
void InlineRes_destroy(InlineRes_ptr self);

#endif
