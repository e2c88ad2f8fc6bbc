#ifndef EXPRESSION_API_INTERNAL_H
#define EXPRESSION_API_INTERNAL_H

// Walks over library expression nodes that the expression API needs in its own form.

#include "core/cinit/brannoc_env.h"
#include "core/compile/symb_table/symb_table.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/set/set.h"
#include "core/utils/assoc.h"
#include "core/wff/expr_mgr.h"

#include <cstddef>
#include <ostream>

namespace brannoc_internal {

// Variables (ATOM, DOT, ATTIME) found in the map are replaced by their images; every other node
// is rebuilt through the simplifying constructors. BIT numbers are never substituted.
node_ptr ExprMgr_substitute_variables(ExprMgr_ptr expr_mgr, SymbTable_ptr symb_table,
                                      node_ptr expression, hash_ptr substitution);
// Any non-leaf node found in the map is replaced as a whole.
node_ptr ExprMgr_substitute_expressions(ExprMgr_ptr expr_mgr, SymbTable_ptr symb_table,
                                        node_ptr expression, hash_ptr substitution);
// Drops every ATTIME step and every next.
node_ptr ExprMgr_remove_time(ExprMgr_ptr expr_mgr, SymbTable_ptr symb_table, node_ptr expression);
node_ptr ExprMgr_unprime(ExprMgr_ptr expr_mgr, SymbTable_ptr symb_table, node_ptr expression);

// The atomic Boolean predicates of the expression; the caller releases the set.
Set_t extract_predicates(SymbTable_ptr symb_table, node_ptr expression);

// Gives back the unshared nodes of a parse tree.
void free_parse_tree(NodeMgr_ptr node_mgr, node_ptr tree);

// Prints with the environment's expression printer; 1 on success, 0 on failure.
int print_node_to_stream(BrannocEnv_ptr env, std::ostream& out, node_ptr expression);

size_t node_size(node_ptr expression);
size_t node_tree_size(node_ptr expression);

} // namespace brannoc_internal

#endif
