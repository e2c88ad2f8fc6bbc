#ifndef CORE_COMPILE_SYMB_TABLE_SYMBCACHE_PRIVATE_H
#define CORE_COMPILE_SYMB_TABLE_SYMBCACHE_PRIVATE_H

// The cache's records, for the table's package and its tests.

#include "core/compile/symb_table/SymbCache.h"
#include "core/utils/oa_hash.h"
#include "core/utils/stack.h"

typedef struct SymbolInfo_TAG {
    int32_t kind; // one SymbKindMask bit
    void* field1; // type (variables, variable arrays), context, or declaration count
    void* field2; // body, array body, actual value or function type
    void* field3; // memo of the flattened body or actual value
    struct SymbolInfo_TAG* next_free;
    uint32_t position; // in the symbols array
} SymbolInfo;

typedef struct SymbTableTrigger_TAG {
    SymbTableTriggerFun trigger;
    void* arg;
    bool must_free_arg;
    struct SymbTableTrigger_TAG* next;
} SymbTableTrigger;

enum SymbCacheCounter {
    SYMB_CACHE_CONSTANTS,
    SYMB_CACHE_STATE_VARS,
    SYMB_CACHE_INPUT_VARS,
    SYMB_CACHE_FROZEN_VARS,
    SYMB_CACHE_DEFINES,
    SYMB_CACHE_FUNCTIONS,
    SYMB_CACHE_ARRAY_DEFINES,
    SYMB_CACHE_VARIABLE_ARRAYS,
    SYMB_CACHE_PARAMETERS,
    SYMB_CACHE_COUNTERS,
};

typedef struct SymbCache_TAG {
    BrannocEnv_ptr environment;
    OptsHandler_ptr options;
    NodeMgr_ptr nodes;
    MasterPrinter_ptr printer;
    Logger_ptr logger;
    SymbTable_ptr symb_table;

    OAHash_ptr symbol_hash; // symbol -> SymbolInfo, or the removed mark
    SymbolInfo* free_records;
    Stack_ptr record_blocks;

    node_ptr* symbols; // declaration order; a removed symbol leaves a hole (null)
    uint16_t* kinds;   // the kind of the symbol in each slot, so that a walk reads no hash
    uint32_t symbols_allocated;
    uint32_t symbols_index; // slots used
    uint32_t symbols_empty; // holes

    int32_t counters[SYMB_CACHE_COUNTERS];
    int32_t enum_vars; // the state, input and frozen variables whose type is an enum

    // Indexed by SymbTableTriggerAction; null while empty.
    SymbTableTrigger* triggers[3];
} SymbCache;

// Records per block.
enum { SYMB_CACHE_RECORD_BLOCK = 1024, SYMB_CACHE_INITIAL_CAPACITY = 128 };

#endif
