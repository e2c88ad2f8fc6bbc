#ifndef CORE_COMPILE_PREDICATEEXTRACTOR_H
#define CORE_COMPILE_PREDICATEEXTRACTOR_H

// Predicate extraction: the atomic relations between non-Boolean terms that a model's constraints
// and assignments contain, with every non-Boolean subterm replaced by each value it can take
// (x = case c : 1; TRUE : y; esac gives x = 1 and x = y), and the clusters of variables that
// occur together in some predicate. Clusters are brought up to date lazily when asked for.

#include "core/set/set.h"
#include "core/utils/handles.h"

#include <cstdio>

#define PREDICATE_EXTRACTOR(x) ((PredicateExtractor_ptr)(x))

// With use_approx set, a combination of operand values larger than 600000 is given up as
// "too many values" and the relations over it count as undecided without predicates.
PredicateExtractor_ptr PredicateExtractor_create(SymbTable_ptr symb_table, bool use_approx);
void PredicateExtractor_destroy(PredicateExtractor_ptr self);

// Adds the predicates of an expression (null does nothing; AND and CONS are split).
void PredicateExtractor_compute_preds(PredicateExtractor_ptr self, node_ptr expr);
// INIT, INVAR, TRANS, input, JUSTICE, COMPASSION, then the assignments of the variables of the
// default layers. Properties are not read.
void PredicateExtractor_compute_preds_from_hierarchy(PredicateExtractor_ptr self,
                                                     FlatHierarchy_ptr hierarchy);

// The sets below belong to the extractor.
Set_t PredicateExtractor_get_all_preds(const PredicateExtractor_ptr self);
// A set of clusters, each a set of variable names.
Set_t PredicateExtractor_get_all_clusters(PredicateExtractor_ptr self);
// Null when no predicate mentions the variable.
Set_t PredicateExtractor_get_var_cluster(PredicateExtractor_ptr self, node_ptr var);
Set_t PredicateExtractor_get_preds_of_a_cluster(const PredicateExtractor_ptr self, Set_t cluster);

// At least one of the two flags must be set (else an error is reported). Only the first cluster
// is written.
void PredicateExtractor_print(PredicateExtractor_ptr self, FILE* stream, bool print_preds,
                              bool print_clusters);

#endif
