#ifndef CORE_NODE_ANONYMIZERS_NODEANONYMIZERBASE_H
#define CORE_NODE_ANONYMIZERS_NODEANONYMIZERBASE_H

// Anonymizers replace the identifiers of expressions by fresh, meaningless names and map
// anonymised expressions back. Each keeps a one-to-one map from original identifiers (normalised
// shared nodes) to anonymous ones, so that every occurrence of an identifier gets the same name,
// and prints that map to a file and reads it back. The base class is abstract (it does not know
// what an identifier is); NodeAnonymizerDot takes ATOM and DOT nodes as identifiers.

#include "core/node/node_walker.h"
#include "core/utils/bimap.h"
#include "core/utils/handles.h"

#include <cstddef>
#include <cstdio>

#define NODE_ANONYMIZER_BASE(x) ((NodeAnonymizerBase_ptr)(x))

typedef struct NodeAnonymizerDot_TAG* NodeAnonymizerDot_ptr;
#define NODE_ANONYMIZER_DOT(x) ((NodeAnonymizerDot_ptr)(x))

// Without a default prefix, "x". The expression caches hold half the memoisation threshold each.
NodeAnonymizerDot_ptr NodeAnonymizerDot_create(BrannocEnv_ptr env, const char* default_prefix,
                                               size_t memoization_threshold);
void NodeAnonymizerDot_destroy(NodeAnonymizerDot_ptr self);
// Frees the map, the caches and the anonymizer; the nodes stay.
void NodeAnonymizerBase_destroy(NodeAnonymizerBase_ptr self);

// The expression with every identifier replaced by its anonymous image.
node_ptr NodeAnonymizerBase_map_expr(NodeAnonymizerBase_ptr self, node_ptr expr);
// The original of an anonymised expression; an identifier that is not an anonymous one gives
// null.
node_ptr NodeAnonymizerBase_map_back(NodeAnonymizerBase_ptr self, node_ptr expr);
// Gives the identifier an anonymous name when it has none; 0.
int NodeAnonymizerBase_map(NodeAnonymizerBase_ptr self, node_ptr id, const char* prefix);
// Records the pair; 0.
int NodeAnonymizerBase_force_map(NodeAnonymizerBase_ptr self, node_ptr id, node_ptr anonymous);
bool NodeAnonymizerBase_is_id_original(NodeAnonymizerBase_ptr self, node_ptr id);
bool NodeAnonymizerBase_is_id_anonymous(NodeAnonymizerBase_ptr self, node_ptr id);
size_t NodeAnonymizerBase_get_map_size(NodeAnonymizerBase_ptr self);
bool NodeAnonymizerBase_is_map_empty(NodeAnonymizerBase_ptr self);

// Map files: the heading "ORIGINAL ID : ANONYMOUS ID", then one line "original:anonymous" per
// pair in the order they were made, the identifiers written so that they read back unambiguously.
// The result of the last write (non-zero on success).
int NodeAnonymizerBase_print_map(NodeAnonymizerBase_ptr self, FILE* file);
// Adds the pairs of a map file: 0 on success, 1 for an empty file, a malformed line or a pair
// that conflicts with the map. Pairs added before a conflict stay.
int NodeAnonymizerBase_read_map_from_stream(NodeAnonymizerBase_ptr self, FILE* file);
// Adds the pairs of the map in its order: 0, or 1 at the first pair that conflicts.
int NodeAnonymizer_read_map_from_bimap(NodeAnonymizerBase_ptr self, BiMap_ptr map);

// The printer walker of map entries: ATOM, NUMBER and DOT nodes (codes 160 to 207) and null.
MasterPrinter_ptr NodeAnonymizer_create_map_printer(BrannocEnv_ptr env);
NodeWalker_ptr PrinterNonAmbiguousDot_create(BrannocEnv_ptr env);

#endif
