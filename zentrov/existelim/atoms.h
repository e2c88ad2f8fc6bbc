// Arithmetic atoms as quantifier elimination reads and builds them.
#ifndef ZENTROV_EXISTELIM_ATOMS_H
#define ZENTROV_EXISTELIM_ATOMS_H

#include "zentrov/terms/term.h"
#include "zentrov/terms/termmanager.h"

namespace zent {
namespace existelim {

// Whether t is an equality or an Int or Real order atom.
bool is_atom_of_interest(const TermManager* mgr, const Term* t);

// lhs op rhs for a linear-term relation (0 "<", 1 "<=", 2 "=", 3 "!=",
// 4 ">=", 5 ">"), built from leq, equal and not; null for another value.
const Term* make_relation(TermManager* mgr, int op, const Term* lhs, const Term* rhs);

} // namespace existelim
} // namespace zent

#endif
