#ifndef CORE_COMPILE_SYMB_TABLE_NODEANONYMIZERST_H
#define CORE_COMPILE_SYMB_TABLE_NODEANONYMIZERST_H

// The anonymizer of a symbol table's names: identifiers are resolved in the table and get names
// that tell the kind and type of the symbol (sb_1 for a Boolean state variable, iw8_0 for an 8-bit
// input word, dw8_0 for a DEFINE of an 8-bit word, ...). Names the table does not know are left as
// they are.

#include "core/node/anonymizers/NodeAnonymizerBase.h"

typedef struct NodeAnonymizerST_TAG* NodeAnonymizerST_ptr;

#define NODE_ANONYMIZER_ST(x) ((NodeAnonymizerST_ptr)(x))

NodeAnonymizerST_ptr NodeAnonymizerST_create(BrannocEnv_ptr env, const char* default_prefix,
                                             size_t memoization_threshold,
                                             SymbTable_ptr symb_table);
void NodeAnonymizerST_destroy(NodeAnonymizerST_ptr self);

#endif
