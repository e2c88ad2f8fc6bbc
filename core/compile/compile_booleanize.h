#ifndef CORE_COMPILE_COMPILE_BOOLEANIZE_H
#define CORE_COMPILE_COMPILE_BOOLEANIZE_H

// Booleanisation: an expression over scalar variables (Booleans, enumerations, bounded integers,
// words) becomes a purely Boolean expression over the bits of the encoding's Boolean encoding.
// Scalar sub-expressions are evaluated by the BDD encoding and read back; word sub-expressions
// become vectors of bit expressions that end inside a Boolean context. Values that are undefined
// (a division by zero, a shift amount out of range, a conditional without a default) are FAILURE
// nodes in the result. Every converted sub-expression is memoised in a hash of the symbol table
// that the table empties when symbols are removed.

#include "core/utils/handles.h"

// Non-deterministic sub-expressions choose among their values through fresh Boolean variables
// declared in the layer; the option "boolean_conversion_uses_predicate_normalization" makes the
// conversion normalise its input first. Null gives null.
node_ptr Compile_expr2bexpr(BddEnc_ptr enc, SymbLayer_ptr det_layer, node_ptr expr);
// Without a layer and without normalisation.
node_ptr Compile_detexpr2bexpr(BddEnc_ptr enc, node_ptr expr);
// The same for a conjunction (AND or CONS chain, possibly under next()) of any length, converted
// from its last conjunct to its first without deep recursion, stopping at the first FALSE.
node_ptr Compile_detexpr2bexpr_list(BddEnc_ptr enc, node_ptr expr);

// Whether the expression can be booleanised: it mentions no variable of infinite precision, no
// string or array variable, no function, no real constant and, when words_unbooleanizable is
// set, no word variable. The answers of sub-expressions go into the given hash when there is
// one, so that they serve later calls. A circular DEFINE is reported.
bool Compile_is_expr_booleanizable(SymbTable_ptr symb_table, node_ptr expr,
                                   bool words_unbooleanizable, hash_ptr cache);

#endif
