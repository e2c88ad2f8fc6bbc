// Symmetry breaking over interchangeable constants. When the assertions are
// invariant under every permutation of a set C of uninterpreted constants
// (checked exactly, modulo the commutativity of and, or and =), and
// clauses t_i = c for c in C hold for terms t_i free of C, then
//   t_0 = c_0,  t_1 in {c_0, c_1},  ...,  t_k in {c_0, .., c_k}
// (k + 2 <= |C|) keep the assertions satisfiable when they are: a model of
// them is permuted into one of the clauses as well.
#ifndef ZENTROV_PREPROCESS_SYMMETRYBREAKER_H
#define ZENTROV_PREPROCESS_SYMMETRYBREAKER_H

#include "zentrov/terms/termmanager.h"

#include <cstddef>
#include <vector>

namespace zent {

// The clauses for the largest such set, or none. Assertions of more than
// `max_terms` distinct subterms are not looked at.
std::vector<const Term*> symmetry_breaking_clauses(TermManager* mgr,
                                                   const std::vector<const Term*>& assertions,
                                                   std::size_t max_terms = 200000);

} // namespace zent

#endif
