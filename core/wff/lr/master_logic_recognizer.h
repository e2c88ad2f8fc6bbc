#ifndef CORE_WFF_LR_MASTER_LOGIC_RECOGNIZER_H
#define CORE_WFF_LR_MASTER_LOGIC_RECOGNIZER_H

// Logic recognizers: which logic an expression belongs to. The master recognizer of an
// environment lives under "+?_master_logic_recognizer" and memoises its answers per
// (expression, context) for its whole life.

#include "core/node/node_walker.h"

typedef struct MasterLogicRecognizer_TAG* MasterLogicRecognizer_ptr;

#define MASTER_LOGIC_RECOGNIZER(x) ((MasterLogicRecognizer_ptr)(x))

// Results; a compound expression takes the greatest result of its parts.
typedef enum LogicType {
    LOGIC_NONE = 0, // no result cached
    LOGIC_PROPOSITIONAL = 1,
    LOGIC_NEXT = 2,
    LOGIC_LTL = 3,
    LOGIC_CTL = 4,
    LOGIC_UNKNOWN = 5, // some sub-expression had no recognizer
} LogicType;

MasterLogicRecognizer_ptr MasterLogicRecognizer_create(BrannocEnv_ptr env);
// With the core recognizer registered.
MasterLogicRecognizer_ptr MasterLogicRecognizer_create_with_default_recognizers(BrannocEnv_ptr env);
void MasterLogicRecognizer_destroy(MasterLogicRecognizer_ptr self);
// The cached result, or the recognizers' answer. The context may be null.
LogicType MasterLogicRecognizer_recognize(MasterLogicRecognizer_ptr self, node_ptr expression,
                                          node_ptr context);

// Dispatch without looking in the cache; LOGIC_UNKNOWN with a warning when no recognizer
// handles the expression.
LogicType master_logic_recognizer_recognize(MasterLogicRecognizer_ptr self, node_ptr expression,
                                            node_ptr context);
LogicType master_logic_recognizer_lookup(MasterLogicRecognizer_ptr self, node_ptr expression,
                                         node_ptr context);
void master_logic_recognizer_insert(MasterLogicRecognizer_ptr self, node_ptr expression,
                                    node_ptr context, LogicType type);
LogicType master_logic_recognizer_merge(MasterLogicRecognizer_ptr self, LogicType type1,
                                        LogicType type2);

#endif
