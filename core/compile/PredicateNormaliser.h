#ifndef CORE_COMPILE_PREDICATENORMALISER_H
#define CORE_COMPILE_PREDICATENORMALISER_H

// Predicate normalisation: every if-then-else inside a non-Boolean term is pushed up until it sits
// directly under a Boolean context, so that each atomic relation of the result compares
// conditional-free terms. (case c : x; TRUE : y; esac) + 1 = 3 becomes
// case c : x + 1 = 3; TRUE : y + 1 = 3; esac. Results are memoised in a hash of the symbol table
// that every normaliser of the table shares and that the table empties when symbols go.

#include "core/set/set.h"
#include "core/utils/handles.h"

#include <cstdio>

typedef struct PredicateNormaliser_TAG* PredicateNormaliser_ptr;

#define PREDICATE_NORMALISER(x) ((PredicateNormaliser_ptr)(x))

PredicateNormaliser_ptr PredicateNormaliser_create(SymbTable_ptr symb_table);
// The memo stays with the symbol table.
void PredicateNormaliser_destroy(PredicateNormaliser_ptr self);

// The normal form with DEFINEs expanded; AND and CONS nodes are split and rebuilt as lists of
// constraints. Null gives null.
node_ptr PredicateNormaliser_normalise_expr(PredicateNormaliser_ptr self, node_ptr expr);
// The same with DEFINE names kept.
node_ptr PredicateNormaliser_normalise_expr_no_expand(PredicateNormaliser_ptr self, node_ptr expr);
// The form without DEFINE expansion that the SMT encoding takes: conditionals over integers and
// reals stay inside arithmetic and comparisons (the solver takes them as terms), so that a chain
// of conditional updates grows linearly; every other conditional is lifted.
node_ptr PredicateNormaliser_normalise_for_solver(PredicateNormaliser_ptr self, node_ptr expr);
// The normal form of a property formula, type-checked as a property.
node_ptr PredicateNormaliser_normalise_specification(PredicateNormaliser_ptr self, node_ptr spec);

// Adds the predicates of a normalised expression to *preds (the caller's pointer is updated).
void PredicateNormaliser_get_predicates_only(const PredicateNormaliser_ptr self, Set_t* preds,
                                             node_ptr expr);
// Writes each predicate followed by a blank line.
void PredicateNormaliser_print_predicates_only(const PredicateNormaliser_ptr self, FILE* stream,
                                               node_ptr expr);

#endif
