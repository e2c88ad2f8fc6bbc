#ifndef CORE_HRC_HRC_PREFIX_UTILS_H
#define CORE_HRC_HRC_PREFIX_UTILS_H

// Names in the hierarchy: qualified names are chains DOT(context, last component), contexts
// wrapped around expressions are CONTEXT(context, expression).

#include "core/set/set.h"
#include "core/utils/handles.h"

// The prefix is the name itself or a node on its chain of left children; none prefixes all.
bool hrc_prefix_utils_is_subprefix(node_ptr prefix, node_ptr name);
// A new set (the caller's) of the symbols whose left child has the prefix.
Set_t hrc_prefix_utils_get_prefix_symbols(Set_t symbols, node_ptr prefix);
node_ptr hrc_prefix_utils_concat_context(BrannocEnv_ptr env, node_ptr context, node_ptr name);
// CONTEXT(context, expression), a context already around the expression joined in; none for
// none.
node_ptr hrc_prefix_utils_contextualize_expr(BrannocEnv_ptr env, node_ptr expr, node_ptr context);
// The full instance name from the root as a DOT chain; none for the root.
node_ptr hrc_prefix_utils_flatten_instance_name(HrcNode_ptr hrc);
// The shared ATOM of the module name joined to the suffix ("%s_%s"), dots and double quotes made
// underscores, a name that began with a double quote quoted again.
node_ptr hrc_prefix_utils_assign_module_name(HrcNode_ptr instance, node_ptr suffix);
// The name re-rooted under the context.
node_ptr hrc_prefix_utils_add_context(NodeMgr_ptr nodemgr, node_ptr context, node_ptr name);
// The name with the context taken off its front, every level above it rebuilt as a DOT.
node_ptr hrc_prefix_utils_remove_context(NodeMgr_ptr nodemgr, node_ptr name, node_ptr context);
// The left child of the first DOT or CONTEXT met down the left children; none when there is none.
node_ptr hrc_prefix_utils_get_first_subcontext(node_ptr symbol);

#endif
