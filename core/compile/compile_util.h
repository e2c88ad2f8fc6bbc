#ifndef CORE_COMPILE_COMPILE_UTIL_H
#define CORE_COMPILE_COMPILE_UTIL_H

// Expression utilities of the compiler: simplification of temporal formulas, rewriting of
// bounded LTL operators, names made from expressions and variables ordered by an order file.

#include "core/set/set.h"
#include "core/utils/handles.h"

// Absorbs G G, F F and the like, and distributes G-like operators over conjunctions and F-like
// ones over disjunctions (G p & G q becomes G (p & q)).
node_ptr Compile_pop_distrib_ops(BrannocEnv_ptr env, node_ptr formula);
// Rewrites bounded G, F, H and O into chains of X or Y.
node_ptr Compile_remove_ltl_bop(BrannocEnv_ptr env, node_ptr formula);
// The ATOM prefix + printed expression + suffix; a quoted identifier keeps its quotes outermost.
node_ptr Compile_Util_symbol_from_expr(BrannocEnv_ptr env, node_ptr expr, const char* prefix,
                                       const char* suffix);
// The variables of vars, those named in order first and in that order, then the others in their
// own order; names are resolved with no context.
Set_t Compile_make_sorted_vars_list_from_order(SymbTable_ptr symb_table, NodeList_ptr vars,
                                               NodeList_ptr order);

#endif
