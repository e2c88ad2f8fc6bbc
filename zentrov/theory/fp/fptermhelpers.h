// Questions about floating-point terms that every floating-point solver asks.
#ifndef ZENTROV_THEORY_FP_FPTERMHELPERS_H
#define ZENTROV_THEORY_FP_FPTERMHELPERS_H

#include "zentrov/terms/term.h"
#include "zentrov/utils/hashmap.h"
#include "zentrov/utils/ieeefloat.h"

namespace zent {

class TermManager;

namespace fp {

// Whether a floating-point solver must treat t as foreign.
bool is_alien(TermManager* mgr, const Term* t);
// Whether t is a leaf of floating-point reasoning.
bool is_terminal(TermManager* mgr, const Term* t);
// Whether t is one of the four rounding-mode constants.
bool is_concrete_rounding(TermManager* mgr, const Term* t);
// The value of t with the model's values at its leaves, folded by the
// manager's simplifier; null when a leaf has no value. The manager's
// simplification switch and visit marks are as before on every exit.
const Term* evaluate_with_model(TermManager* mgr, const hsh::HashMap<const Term*, IEEEFloat>& model,
                                const Term* t);

} // namespace fp
} // namespace zent

#endif
