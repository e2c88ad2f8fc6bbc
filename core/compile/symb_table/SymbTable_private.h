#ifndef CORE_COMPILE_SYMB_TABLE_SYMBTABLE_PRIVATE_H
#define CORE_COMPILE_SYMB_TABLE_SYMBTABLE_PRIVATE_H

// The table's record and what the cache tells the table, for the package's own files.

#include "core/compile/symb_table/SymbTable.h"
#include "core/utils/object.h"

typedef struct SymbTable_TAG {
    EnvObject __parent__;

    OptsHandler_ptr options;
    StreamMgr_ptr streams;
    NodeMgr_ptr nodes;
    MasterPrinter_ptr printer;
    UStringMgr_ptr strings;

    SymbCache_ptr cache;
    hash_ptr categories; // node -> SymbCategory; a 0 reads as absent
    int32_t temp_layer_name_suffix;
    NodeList_ptr layers;
    hash_ptr class_layers;    // interned class name -> array_t of owned char*
    NodeList_ptr class_names; // interned class names, in creation order
    char* default_class_name;
    hash_ptr name_to_layer; // interned layer name -> layer, or null once gone
    uint64_t det_counter;
    TypeChecker_ptr type_checker;
    hash_ptr simplification_hash;
    ResolveSymbol_ptr resolver;
    hash_ptr handled_hashes; // interned key -> Pair (hash, flag)
} SymbTable;

// A symbol was removed, or a state variable became frozen: categories computed over it are
// stale.
void symb_table_symbol_removed(SymbTable_ptr self, node_ptr name);
void symb_table_symbol_changed_kind(SymbTable_ptr self, node_ptr name);

#endif
